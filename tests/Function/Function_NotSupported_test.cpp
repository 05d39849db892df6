// The other platform's stubs: 33 win8_* and 21 uwp_* names, each printing its platform's notice once
// per call and returning 0 without reading its arguments.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"

#include <string>

#include "Code/Code_Function.h"
#include "Function/Function_NotSupported.h"

namespace
{
TEST(NotSupported, EveryStubPrintsItsNoticeOnceAndReturnsZero)
{
    Code_Function_Free();
    InitNotSupportedFunctions();
    ASSERT_EQ(Code_Function_Count(), 54);
    int win8 = 0, uwp = 0;
    for (int32_t n = 0; n < Code_Function_Count(); ++n)
    {
        const char* name = nullptr;
        BuiltinFunction implementation = nullptr;
        int32_t argc = 0;
        Code_Function_GetEntry(n, &name, &implementation, &argc);
        SCOPED_TRACE(name);
        const bool isWin8 = std::string(name).rfind("win8_", 0) == 0;
        (isWin8 ? win8 : uwp)++;
        ConsoleCapture console;
        // No argument block at all: a stub that read one would fault here.
        RValue result;
        Code_Function_Call(n, &result, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.val, 0);
        EXPECT_EQ(console.Output(), isWin8 ? "Windows8 functionality not supported\n"
                                           : "Windows UWP functionality not supported\n");
    }
    EXPECT_EQ(win8, 33);
    EXPECT_EQ(uwp, 21);
    ConsoleCapture console;
    EXPECT_EQ(Call("win8_share_url", {R(1), Str("x"), R(3)}).val, 0);
    EXPECT_EQ(console.Output(), "Windows8 functionality not supported\n");
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("uwp_appbar_add_element", &id));
    const char* name = nullptr;
    BuiltinFunction implementation = nullptr;
    int32_t argc = 0;
    Code_Function_GetEntry(id, &name, &implementation, &argc);
    EXPECT_EQ(argc, 7);
    Code_Function_Free();
}
} // namespace
