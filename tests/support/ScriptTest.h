// Shared helpers for tests of script values and objects.
#pragma once

#include <functional>
#include <string>

#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Quillfire.h"

// Object code runs on the main thread: the test process's first thread is marked as that.
[[maybe_unused]] static const bool g_scriptTestMainThread = (Quillfire_MarkMainThread(), true);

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
