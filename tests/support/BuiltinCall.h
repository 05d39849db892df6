// Calling a registered built-in by its name, as the calling layer does (the current built-in names
// the entry, the arguments padded to its registered count).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "ScriptTest.h"

// Numbers as the built-in tests pass them.
constexpr auto R = qfl::Real;

// Calls the built-in `name` with exactly these arguments (a block of that size).
inline RValue Call(const char* name, std::vector<RValue> args = {}, QFLObject* self = nullptr,
                   QFLObject* other = nullptr)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    RValue result;
    Code_Function_Call(id, &result, self, other, static_cast<int32_t>(args.size()),
                       args.empty() ? nullptr : args.data());
    return result;
}

// The error text the call raises ("" when none).
inline std::string ErrorOfCall(const char* name, std::vector<RValue> args)
{
    return ErrorOf([&] { Call(name, std::move(args)); });
}

// An array value holding copies of `values`.
inline RValue Arr(std::vector<RValue> values)
{
    RValue array;
    RValue_SetArray(&array, Array_Create());
    for (size_t i = 0; i < values.size(); ++i)
        Array_SetElement(&array, &values[i], nullptr, static_cast<int32_t>(i));
    return array;
}

// A new plain struct value.
inline RValue NewPlainStruct()
{
    RValue s;
    Struct_InitPlain(RValue_NewStruct(&s));
    return s;
}
