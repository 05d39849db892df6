// The clipboard built-ins over the host's in-process clipboard.
#include <gtest/gtest.h>

#include "BuiltinCall.h"

#include "App/OS_Clipboard.h"
#include "Code/Code_Function.h"
#include "host/Clipboard.h"

namespace
{
TEST(Clipboard, TextGoesOnAndComesBack)
{
    host::Clipboard_Clear();
    Code_Function_Free();
    Code_Function_Add("clipboard_has_text", F_ClipboardHasText, 0);
    Code_Function_Add("clipboard_get_text", F_ClipboardGetText, 0);
    Code_Function_Add("clipboard_set_text", F_ClipboardSetText, 1);
    RValue has = Call("clipboard_has_text");
    EXPECT_EQ(has.Kind(), VALUE_BOOL);
    EXPECT_EQ(has.val, 0);
    EXPECT_EQ(Call("clipboard_get_text").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("clipboard_set_text", {Str("caf\xC3\xA9 \xE2\x82\xAC")}).val, 0);
    EXPECT_EQ(Call("clipboard_has_text").val, 1);
    EXPECT_EQ(TextOf(Call("clipboard_get_text")), "caf\xC3\xA9 \xE2\x82\xAC");
    // An empty text is still text on the clipboard; numbers go on as their text.
    Call("clipboard_set_text", {Str("")});
    EXPECT_EQ(Call("clipboard_has_text").val, 1);
    EXPECT_EQ(TextOf(Call("clipboard_get_text")), "");
    Call("clipboard_set_text", {R(12)});
    EXPECT_EQ(host::Clipboard_GetText(), "12");
    host::Clipboard_Clear();
    Code_Function_Free();
}
} // namespace
