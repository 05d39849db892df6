// The script reference check of the begin, end and update script slots.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "ScriptTest.h"

#include "Graphics/Graphics_ScriptReference.h"

// Runs CheckScriptReference over one value of each listed kind and checks both its answer and the
// error text ErrorOf hands back. Numbers and booleans pass whatever their value, even -1, and so
// do a method and a script reference. References of another kind, a string holding a script's
// name, a struct and undefined fail with the calling function's name in front of the message.
TEST(ScriptReference, NumbersMethodsAndScriptReferencesPass)
{
    struct Case
    {
        const char* what;
        RValue value;
        bool passes;
    };
    const Case cases[] = {
        {"real", RValue::MakeReal(-1), true},
        {"int32", RValue::MakeInt32(4), true},
        {"int64", RValue::MakeInt64(100003), true},
        {"bool", RValue::MakeBool(true), true},
        {"script reference", RValue::MakeRef(kRefScript, 2), true},
        {"method", NewNativeMethod([](RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}), true},
        {"sprite reference", RValue::MakeRef(0x1000001, 2), false},
        {"ds_list reference", RValue::MakeRef(kRefDsList, 0), false},
        {"string", Str("scr_begin"), false},
        {"plain struct", NewPlainStruct(), false},
        {"undefined", RValue(), false},
    };
    for (const Case& c : cases)
    {
        // Starts false so that a check which leaves by its error before the assignment still
        // counts as not passed.
        bool passed = false;
        const std::string error =
            ErrorOf([&] { passed = CheckScriptReference(&c.value, "camera_set_begin_script"); });
        EXPECT_EQ(passed, c.passes) << c.what;
        EXPECT_EQ(error, c.passes ? "" : "camera_set_begin_script :: invalid script reference") << c.what;
    }
}
