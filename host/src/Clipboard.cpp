/*
 * Uses the system clipboard through SDL while a window is open and a mutex-guarded text in the
 * process otherwise. Setting a text writes the in-process copy in both cases, so it can still be
 * read after the window has closed.
 */
#include "host/Clipboard.h"

#include <SDL.h>

#include <mutex>

#include "host/Window.h"

namespace host
{
namespace
{
struct ClipboardState
{
    std::mutex lock;
    std::string text;
    bool hasText = false;
};

ClipboardState& TheClipboard()
{
    static ClipboardState state;
    return state;
}
} // namespace

bool Clipboard_HasText()
{
    if (Window_IsOpen()) return SDL_HasClipboardText() == SDL_TRUE;
    ClipboardState& c = TheClipboard();
    std::lock_guard<std::mutex> hold(c.lock);
    return c.hasText;
}

std::string Clipboard_GetText()
{
    if (Window_IsOpen())
    {
        char* text = SDL_GetClipboardText();
        std::string out = text != nullptr ? text : "";
        // SDL hands over an allocated string that must go back through SDL_free, which accepts
        // null.
        SDL_free(text);
        return out;
    }
    ClipboardState& c = TheClipboard();
    std::lock_guard<std::mutex> hold(c.lock);
    return c.text;
}

void Clipboard_SetText(const std::string& text)
{
    if (Window_IsOpen()) SDL_SetClipboardText(text.c_str());
    ClipboardState& c = TheClipboard();
    std::lock_guard<std::mutex> hold(c.lock);
    c.text = text;
    c.hasText = true;
}

void Clipboard_Clear()
{
    ClipboardState& c = TheClipboard();
    std::lock_guard<std::mutex> hold(c.lock);
    c.text.clear();
    c.hasText = false;
}
} // namespace host
