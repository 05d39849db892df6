/*
 * Keeps one SDL window in file-level state and shows frames of RGBA pixels in it through SDL's
 * software renderer. Window_Open creates the window and renderer, Window_Show uploads and presents
 * a frame, and Window_PumpEvents feeds SDL's events to the input code and notes a request to
 * close. That request only sets a flag, and the SDL objects live until Window_Close. Most other
 * calls do nothing or report failure while there is no window, but the screen saver setting is
 * remembered for the next one.
 */
#include "host/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "InputSDL.h"

namespace host
{
namespace
{
struct WindowState
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    bool closed = false;
};
WindowState g_window;
// Kept outside WindowState so that Window_Close doesn't reset it; Window_Open applies it to the
// next window.
bool g_screenSaverEnabled = true;

void WindowApplyScreenSaver()
{
    if (g_window.window == nullptr) return;
    if (g_screenSaverEnabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool WindowError(std::string* error, const char* step)
{
    if (error != nullptr) *error = std::string(step) + " failed: " + SDL_GetError();
    return false;
}
} // namespace

bool Window_DisplayAvailable()
{
    if (g_window.window != nullptr) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as unset.
    if ((x11 == nullptr || *x11 == 0) && (wayland == nullptr || *wayland == 0)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // SDL counts the inits of a subsystem, so this undoes just the probe's own.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

bool Window_Open(int32_t width, int32_t height, const char* title, std::string* error)
{
    // An existing window is kept as it is: the new size and title are ignored, and a closed flag
    // already set stays set until Window_Close.
    if (g_window.window != nullptr) return true;
    // Nothing here may use GL: the engine's context is current on this thread. The window's
    // framebuffer is a plain X image, drawn by the software renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return WindowError(error, "SDL_InitSubSystem(video)");
    g_window.window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    if (g_window.window == nullptr)
    {
        WindowError(error, "SDL_CreateWindow");
        Window_Close();
        return false;
    }
    // The software renderer: a GL renderer would make its own context current on this thread and
    // take the engine's away.
    g_window.renderer = SDL_CreateRenderer(g_window.window, -1, SDL_RENDERER_SOFTWARE);
    if (g_window.renderer == nullptr)
    {
        // The message is taken before Window_Close, whose SDL calls could replace the error text.
        WindowError(error, "SDL_CreateRenderer");
        Window_Close();
        return false;
    }
    g_window.closed = false;
    WindowApplyScreenSaver();
    // Key-downs get their characters from SDL's text events.
    SDL_StartTextInput();
    return true;
}

void Window_SetScreenSaverEnabled(bool enabled)
{
    g_screenSaverEnabled = enabled;
    WindowApplyScreenSaver();
}

bool Window_ScreenSaverEnabled()
{
    return g_screenSaverEnabled;
}

int32_t Window_ShowMessageBox(const char* title, const char* message, const std::vector<std::string>& buttons)
{
    // A box can be shown without a window of ours, as long as a display is there; its parent is
    // then null.
    if (g_window.window == nullptr && !Window_DisplayAvailable()) return -1;
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        SDL_MessageBoxButtonData b{};
        b.flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        // Return picks the first button and Escape the last. With three buttons these are ids 0
        // and 2; a lone button gets Return only.
        if (i + 1 == buttons.size() && i > 0) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        b.buttonid = static_cast<int>(i);
        // Borrows the caller's string, which outlives the blocking call below.
        b.text = buttons[i].c_str();
        data.push_back(b);
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = g_window.window;
    box.title = title != nullptr ? title : "";
    box.message = message != nullptr ? message : "";
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    // Stays -1 unless SDL reports a button, so callers see the same value for no display, a failed
    // box and no choice.
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    return chosen;
}

bool Window_IsOpen()
{
    return g_window.window != nullptr && !g_window.closed;
}

bool Window_GetSize(int32_t* width, int32_t* height)
{
    if (g_window.window == nullptr) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window.window, &w, &h);
    *width = w;
    *height = h;
    return true;
}

void Window_SetFullscreen(bool fullscreen, bool borderless)
{
    if (g_window.window == nullptr) return;
    // The desktop mode covers the screen at the desktop's resolution, while the other may switch
    // the display's mode. Without fullscreen, borderless has no effect.
    const Uint32 mode = !fullscreen ? 0u
                        : borderless ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP)
                                     : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN);
    SDL_SetWindowFullscreen(g_window.window, mode);
}

void Window_SetPosition(int32_t x, int32_t y)
{
    if (g_window.window == nullptr) return;
    SDL_SetWindowPosition(g_window.window, x, y);
}

void Window_SetMinimumSize(int32_t width, int32_t height)
{
    if (g_window.window == nullptr) return;
    SDL_SetWindowMinimumSize(g_window.window, width > 0 ? width : 0, height > 0 ? height : 0);
}

void Window_ShowCursor(bool shown)
{
    if (g_window.window == nullptr) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool Window_GetDisplaySize(int32_t* width, int32_t* height)
{
    if (g_window.window == nullptr) return false;
    const int display = SDL_GetWindowDisplayIndex(g_window.window);
    SDL_DisplayMode mode;
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

// SDL's text input already runs from Window_Open on, so what changes here is whether text events
// are passed on.
void Window_StartTextInput()
{
    if (g_window.window == nullptr) return;
    SDL_StartTextInput();
    Input_SetTextEvents(true);
}

void Window_StopTextInput()
{
    // SDL's text input stays on: the keys' characters come from it.
    Input_SetTextEvents(false);
}

bool Window_SetSize(int32_t width, int32_t height, std::string* error)
{
    if (g_window.window == nullptr) return true;
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window.window, &w, &h);
    if (w == width && h == height) return true;
    // The software renderer draws into the window's surface of the old size: it is made again.
    if (g_window.texture != nullptr) SDL_DestroyTexture(g_window.texture);
    // A texture belongs to its renderer, so it goes first. The null makes the next Window_Show
    // create one in the new renderer even if the frame size is the same.
    g_window.texture = nullptr;
    if (g_window.renderer != nullptr) SDL_DestroyRenderer(g_window.renderer);
    SDL_SetWindowSize(g_window.window, width, height);
    // Lets SDL handle the resize before the new renderer takes the window's surface.
    SDL_PumpEvents();
    g_window.renderer = SDL_CreateRenderer(g_window.window, -1, SDL_RENDERER_SOFTWARE);
    if (g_window.renderer == nullptr) return WindowError(error, "SDL_CreateRenderer");
    return true;
}

// Returns 0 when the rate isn't known: no window, a failed query, or a display that doesn't state
// one.
int32_t Window_RefreshRate()
{
    if (g_window.window == nullptr) return 0;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(g_window.window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

void Window_Show(const FrameImage& frame)
{
    if (!Window_IsOpen() || frame.width <= 0 || frame.height <= 0) return;
    // The texture is reused while frames keep their size. Going from 640x480 to 800x600 replaces
    // it once, and later 800x600 frames only update it.
    if (g_window.texture == nullptr || g_window.textureWidth != frame.width ||
        g_window.textureHeight != frame.height)
    {
        if (g_window.texture != nullptr) SDL_DestroyTexture(g_window.texture);
        g_window.texture = SDL_CreateTexture(g_window.renderer, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        // The pointer is null now, so the next frame tries again whatever the stored sizes say.
        if (g_window.texture == nullptr) return;
        // The window has no alpha: the frame's colour is shown as it is, not blended.
        SDL_SetTextureBlendMode(g_window.texture, SDL_BLENDMODE_NONE);
        g_window.textureWidth = frame.width;
        g_window.textureHeight = frame.height;
    }
    // Rows are packed without padding, 2560 bytes each at width 640, and the frame must hold
    // height such rows because its size isn't checked here.
    SDL_UpdateTexture(g_window.texture, nullptr, frame.rgba.data(), frame.width * 4);
    SDL_RenderClear(g_window.renderer);
    // Null rectangles stretch the whole frame over the whole window, so the two sizes may differ.
    SDL_RenderCopy(g_window.renderer, g_window.texture, nullptr, nullptr);
    SDL_RenderPresent(g_window.renderer);
}

bool Window_PumpEvents()
{
    if (g_window.window == nullptr) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window.window, &w, &h);
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        // The loop goes on after a close request, so events queued behind it still reach the input
        // code and the queue is emptied.
        if (event.type == SDL_QUIT) g_window.closed = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            g_window.closed = true;
        Controllers_TranslateSDLEvent(event);
        // Everything else the user does goes into the input stream.
        Input_TranslateSDLEvent(event, w, h);
    }
    Input_EndSDLEvents();
    return !g_window.closed;
}

bool Window_ReadPixels(FrameImage* out)
{
    // Tests the renderer rather than Window_IsOpen, so pixels can still be read after a close
    // request.
    if (g_window.renderer == nullptr) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(g_window.renderer, &w, &h) != 0) return false;
    // Sizes the buffer before SDL writes h rows of w * 4 bytes into it; the image stays resized
    // even if the read then fails.
    out->Resize(w, h);
    return SDL_RenderReadPixels(g_window.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out->rgba.data(),
                                w * 4) == 0;
}

void Window_Close()
{
    // Destroyed in order of dependence: texture, renderer, window. The null checks let Window_Open
    // call this when only some of them exist.
    if (g_window.texture != nullptr) SDL_DestroyTexture(g_window.texture);
    if (g_window.renderer != nullptr) SDL_DestroyRenderer(g_window.renderer);
    if (g_window.window != nullptr)
    {
        SDL_DestroyWindow(g_window.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Clears the pointers, the closed flag and the texture size together, so a second call
    // destroys nothing and a new window starts afresh.
    g_window = WindowState{};
}
} // namespace host
