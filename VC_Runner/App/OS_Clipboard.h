// The clipboard built-ins of the "Misc.." family, over the host's clipboard.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

// clipboard_has_text (): a bool.
void F_ClipboardHasText(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
// clipboard_get_text (): the text as a string; undefined when the clipboard holds none.
void F_ClipboardGetText(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
// clipboard_set_text (text): puts the text on the clipboard; 0.
void F_ClipboardSetText(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
