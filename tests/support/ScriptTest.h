// Shared helpers for tests of script values and objects (the set-up they rely on is done once by
// TestMain.cpp).
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Code/Code_CompiledValues.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"
#include "Code/Code_Variable.h"
#include "Quillfire.h"

// Reference values of the tests: ds_list 1, ds_map 2, script 5.
constexpr int32_t kRefDsList = 0x2000001;
constexpr int32_t kRefDsMap = 0x2000002;
constexpr int32_t kRefScript = 0x1000005;

// Value makers: the game code's (qfl::Real, qfl::Text, qfl::Object ...) under the names the tests
// use. Each returned value owns what it holds.
inline RValue Str(const char* text)
{
    return qfl::Text(text);
}

inline RValue ObjectValue(QFLObject* object)
{
    return qfl::Object(object);
}

// A method value whose function is the native `entry`.
inline RValue NewNativeMethod(BuiltinFunction entry)
{
    RValue v;
    QFLObject* m = RValue_NewMethodObject(&v);
    static_cast<QFLMethod*>(m)->m_native = entry;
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
