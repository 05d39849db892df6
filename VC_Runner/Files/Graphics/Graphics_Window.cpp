/*
 * Keeps two separate process-wide records and answers plain getters and setters from them: one for
 * the engine window, one for the desktop mode. Nothing here touches a real window; callers store
 * values and read them back. GR_Window_ChooseMode settles whether desktop mode is on and restarts
 * the desktop record, so GR_Window_SetDesktopSwitch has to run before it to have an effect, and
 * changes made through GR_Window_Desktop before it are lost.
 */
#include "Graphics/Graphics_Window.h"

#include <cstring>

namespace
{
// Three sizes live side by side: width and height, the client size, and the created size. They
// differ because each setter writes a different pair of them.
struct WindowRecord
{
    int32_t width = 640;
    int32_t height = 480;
    int32_t clientWidth = 640;
    int32_t clientHeight = 480;
    int32_t createdWidth = 640;
    int32_t createdHeight = 480;
    uint32_t colour = 0xFF000000;
    bool hasCaption = false;
    std::string caption;
    int32_t cursor = 0;
    int32_t minWidth = -1, maxWidth = -1, minHeight = -1, maxHeight = -1;
};
WindowRecord g_windowRecord;

struct DesktopWindowState
{
    int32_t desktopSwitch = -1;
    bool desktop = false;
    GRDesktopWindow record;
    int32_t displayWidth = 0, displayHeight = 0;
};
DesktopWindowState g_desktopWindow;
} // namespace

void GR_Window_Create(int32_t width, int32_t height)
{
    // Leaves width and height as they were; those follow with GR_Window_SetDrawableSize, which in
    // turn leaves the created size alone.
    g_windowRecord.clientWidth = g_windowRecord.createdWidth = width;
    g_windowRecord.clientHeight = g_windowRecord.createdHeight = height;
}

void GR_Window_Release() {}

void GR_Window_SetDrawableSize(int32_t width, int32_t height)
{
    g_windowRecord.width = g_windowRecord.clientWidth = width;
    g_windowRecord.height = g_windowRecord.clientHeight = height;
}

int32_t GR_Window_GetWidth()
{
    return g_windowRecord.width;
}

int32_t GR_Window_GetHeight()
{
    return g_windowRecord.height;
}

int32_t GR_Window_GetClientWidth()
{
    return g_windowRecord.clientWidth;
}

int32_t GR_Window_GetClientHeight()
{
    return g_windowRecord.clientHeight;
}

int32_t GR_Window_GetCreatedWidth()
{
    return g_windowRecord.createdWidth;
}

int32_t GR_Window_GetCreatedHeight()
{
    return g_windowRecord.createdHeight;
}

void GR_Window_SetColour(uint32_t colour)
{
    g_windowRecord.colour = colour | 0xFF000000;
}

uint32_t GR_Window_GetColour()
{
    return g_windowRecord.colour & 0xFFFFFF;
}

void GR_Window_SetCaption(const char* text)
{
    // A std::string must not be built from a null pointer, so null becomes an empty text and still
    // counts as set.
    g_windowRecord.caption = text != nullptr ? text : "";
    g_windowRecord.hasCaption = true;
}

const char* GR_Window_GetCaption()
{
    // The pointer belongs to the stored string, and the next GR_Window_SetCaption can invalidate
    // it.
    return g_windowRecord.hasCaption ? g_windowRecord.caption.c_str() : nullptr;
}

void GR_Window_SetCursor(int32_t value)
{
    g_windowRecord.cursor = value;
}

int32_t GR_Window_GetCursor()
{
    return g_windowRecord.cursor;
}

void GR_Window_SetMinWidth(int32_t value)
{
    g_windowRecord.minWidth = value;
}

void GR_Window_SetMaxWidth(int32_t value)
{
    g_windowRecord.maxWidth = value;
}

void GR_Window_SetMinHeight(int32_t value)
{
    g_windowRecord.minHeight = value;
}

void GR_Window_SetMaxHeight(int32_t value)
{
    g_windowRecord.maxHeight = value;
}

void GR_Window_SetDesktopSwitch(int32_t value)
{
    // Folds the input to three values: -7 becomes -1, 5 becomes 1, and 0 stays 0.
    g_desktopWindow.desktopSwitch = value < 0 ? -1 : (value != 0 ? 1 : 0);
}

void GR_Window_ChooseMode(const char* configName, int32_t width, int32_t height)
{
    bool desktop = false;
    if (g_desktopWindow.desktopSwitch >= 0)
        desktop = g_desktopWindow.desktopSwitch == 1;
    else if (configName != nullptr)
        desktop = std::strcmp(configName, "Steam") == 0 || std::strcmp(configName, "SteamMac") == 0 ||
                  std::strcmp(configName, "SteamDemo") == 0;
    g_desktopWindow.desktop = desktop;
    // The whole record returns to its defaults first, so fullscreen, position, minimum size and
    // cursor don't survive a new start.
    g_desktopWindow.record = GRDesktopWindow{};
    g_desktopWindow.record.width = width;
    g_desktopWindow.record.height = height;
}

bool GR_Window_IsDesktop()
{
    return g_desktopWindow.desktop;
}

GRDesktopWindow& GR_Window_Desktop()
{
    return g_desktopWindow.record;
}

void GR_Window_SetDisplaySize(int32_t width, int32_t height)
{
    // One bad dimension clears both: 1920 × 0 is stored as 0 × 0. That is why the getter can test
    // the width alone.
    const bool clear = width <= 0 || height <= 0;
    g_desktopWindow.displayWidth = clear ? 0 : width;
    g_desktopWindow.displayHeight = clear ? 0 : height;
}

bool GR_Window_GetSetDisplaySize(int32_t* width, int32_t* height)
{
    // The outputs are left unwritten on false.
    if (g_desktopWindow.displayWidth <= 0) return false;
    *width = g_desktopWindow.displayWidth;
    *height = g_desktopWindow.displayHeight;
    return true;
}
