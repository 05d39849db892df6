// The system clipboard's text: the desktop's (SDL's) while the window is open, from the main thread;
// without a window a clipboard in the process (it starts empty and is shared by every caller), which
// any thread may use.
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
