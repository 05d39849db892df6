#include "host/Clipboard.h"

#include <mutex>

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
    ClipboardState& c = TheClipboard();
    std::lock_guard<std::mutex> hold(c.lock);
    return c.hasText;
}

std::string Clipboard_GetText()
{
    ClipboardState& c = TheClipboard();
    std::lock_guard<std::mutex> hold(c.lock);
    return c.text;
}

void Clipboard_SetText(const std::string& text)
{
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
