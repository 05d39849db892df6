// The system clipboard's text. In this build the clipboard lives in the process (it starts empty
// and is shared by every caller); any thread may use it.
#pragma once

#include <string>

namespace host
{
// Whether text is on the clipboard.
bool Clipboard_HasText();
// The clipboard's text ("" when none).
std::string Clipboard_GetText();
// Puts the text on the clipboard, replacing what was there.
void Clipboard_SetText(const std::string& text);
// Empties the clipboard (tests).
void Clipboard_Clear();
} // namespace host
