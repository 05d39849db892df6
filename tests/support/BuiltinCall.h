// Calling a registered built-in by its name, as the calling layer does (the current built-in names
// the entry, the arguments padded to its registered count).
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"

inline RValue CallBuiltinNamed(const char* name, std::vector<RValue> args = {})
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    RValue result;
    Code_Function_Call(id, &result, nullptr, nullptr, static_cast<int32_t>(args.size()),
                       args.empty() ? nullptr : args.data());
    return result;
}
