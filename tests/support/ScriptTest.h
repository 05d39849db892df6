// Shared helpers for tests of script values and objects.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"
#include "Code/Code_Variable.h"
#include "Quillfire.h"

// Object code runs on the main thread: the test process's first thread is marked as that.
[[maybe_unused]] static const bool g_scriptTestMainThread = (Quillfire_MarkMainThread(), true);

// Scripts run once the game's variables are set up: the variable name map exists, so script errors
// are thrown (before it they go to the error box).
class ScriptTestEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    }
};
[[maybe_unused]] static ::testing::Environment* const g_scriptTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScriptTestEnvironment);

// Value makers. Each returned value owns what it holds.
inline RValue Str(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}

inline RValue ObjectValue(QFLObject* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

// A value of the given kind word with a zero payload.
inline RValue Kind(uint32_t kind)
{
    RValue v;
    v.kind = kind;
    return v;
}

// The error message an operation raises, or "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const KQQFLException& e)
    {
        return e.Message();
    }
    return "";
}

// A value's text as messages show it.
inline std::string TextOf(const RValue& v)
{
    StringBuilder b;
    StringBuilder_AppendValue(&b, &v);
    std::string s = b.Text();
    StringBuilder_Free(&b);
    return s;
}
