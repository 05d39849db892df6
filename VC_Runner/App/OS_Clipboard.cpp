#include "App/OS_Clipboard.h"

#include <string>

#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "DebugOverlay/imgui_impl_QF.h"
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

namespace
{
// The debug overlay's Copy and Paste go through the built-ins' own implementations.
bool OverlayHasText()
{
    RValue result;
    F_ClipboardHasText(&result, nullptr, nullptr, 0, nullptr);
    return RValue_ToBool(&result);
}

const char* OverlayGetText()
{
    static std::string kept;
    RValue result;
    F_ClipboardGetText(&result, nullptr, nullptr, 0, nullptr);
    kept = result.Kind() == VALUE_STRING ? RValue_StringText(&result) : "";
    result.Release();
    return kept.c_str();
}

void OverlaySetText(const char* text)
{
    RValue result;
    RValue argument;
    RValue_SetString(&argument, text != nullptr ? text : "");
    F_ClipboardSetText(&result, nullptr, nullptr, 1, &argument);
    argument.Release();
}

const bool kOverlayClipboardInstalled = (DebugOverlay_SetClipboard({&OverlayHasText, &OverlayGetText, &OverlaySetText}),
                                         true);
} // namespace
