// The glue between Dear ImGui and the engine: the platform back end "imgui_impl_QF" (display size,
// time and input written into the library's state each overlay frame) and the renderer back end
// "imgui_impl_qf_gfx" (the library's draw lists through the engine's vertex batch and GPU state
// manager). Also the overlay's log: every console line is appended to g_ImGuiLog.
#pragma once

#include <cstdint>
#include <string>

#include <imgui.h>

#include "Platform/Mutex.h"

class CGLTexture;

// The renderer back end's user data: the font atlas's engine texture (none until made).
struct ImGuiQFRendererData
{
    CGLTexture* fontTexture = nullptr;
};

// Creates the library's context and both back ends and installs the log as the console output's
// host callback; nothing when already done or while there is no graphics device.
void ImGui_ImplQF_Init();
bool ImGui_ImplQF_IsInitialised();
// Display size (window / scale), framebuffer scale, delta time (at least 1e-6 s), mouse, wheel,
// keys and modifiers; before the library's NewFrame.
void ImGui_ImplQF_NewFrame();
// The font atlas as an engine texture, stored as the atlas's texture id.
void ImGui_ImplQF_CreateFontsTexture();
bool ImGui_ImplQF_HasFontsTexture();
// Drops the font texture (the atlas's id too).
void ImGui_ImplQF_DestroyFontsTexture();
// Draws the library's draw data through the batch and puts back every state it changed.
void ImGui_ImplQF_RenderDrawData(ImDrawData* data);
// A typed character, passed to the library once the back end is initialised.
void ImGui_ImplQF_AddInputCharacter(uint32_t c);

// The clipboard the library's Copy and Paste use: installed by the clipboard built-ins.
struct DebugOverlayClipboard
{
    bool (*hasText)() = nullptr;
    // The text (kept by the provider until the next call), null when none.
    const char* (*getText)() = nullptr;
    void (*setText)(const char* text) = nullptr;
};
void DebugOverlay_SetClipboard(const DebugOverlayClipboard& clipboard);
const DebugOverlayClipboard& DebugOverlay_GetClipboard();

// The overlay's log: at most 10,240 characters after an append (then whole oldest lines go);
// guarded by g_ImGuiTextMutex, as console lines come from any thread. Its bytes are held in a
// std::string, not in the UI library's text buffer: that allocates through the library, whose
// allocation counter only the thread running the library may touch.
constexpr int32_t DEBUG_OVERLAY_LOG_LIMIT = 10240;
struct DebugOverlayLogText
{
    std::string Buf;
    void append(const char* text) { Buf.append(text); }
    int32_t size() const { return static_cast<int32_t>(Buf.size()); }
    const char* begin() const { return Buf.c_str(); }
    const char* end() const { return Buf.c_str() + Buf.size(); }
    void clear() { Buf.clear(); }
};
extern DebugOverlayLogText g_ImGuiLog;
extern Mutex g_ImGuiTextMutex;
void DebugOverlay_LogConsoleText(const char* text);
