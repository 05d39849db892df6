#include "App/OS_Clipboard.h"

#include <string>

#include "Code/Code_Arguments.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "host/Clipboard.h"

void F_ClipboardHasText(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = RValue::MakeBool(host::Clipboard_HasText());
}

void F_ClipboardGetText(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    if (!host::Clipboard_HasText()) return;
    const std::string text = host::Clipboard_GetText();
    RValue_SetStringLength(result, text.data(), static_cast<int64_t>(text.size()));
}

void F_ClipboardSetText(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const char* text = KQGetString(args, 0);
    host::Clipboard_SetText(text != nullptr ? text : "");
    result->SetReal(0.0);
}
