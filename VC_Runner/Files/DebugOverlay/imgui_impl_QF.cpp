/*
 * Connects Dear ImGui to the engine in both directions. Once ImGui_ImplQF_Init has made the
 * library's context, each frame ImGui_ImplQF_NewFrame copies window size, time, mouse and keys
 * into the library's state, and ImGui_ImplQF_RenderDrawData later turns the resulting draw lists
 * into engine vertex batches. The font atlas must have been uploaded as a texture for text to
 * draw, and its pointer travels through the draw commands as the texture id. Both halves share
 * g_backEnd, which also holds the matrices and render states saved around a render. Console text
 * takes a separate path into a trimmed log under its own mutex.
 */
#include "DebugOverlay/imgui_impl_QF.h"

#include <cmath>
#include <cstring>

#include "Debug/Debug_Overlay.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "IO/IO_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Run/Run_Frame.h"

DebugOverlayLogText g_ImGuiLog;
Mutex g_ImGuiTextMutex("g_ImGuiTextMutex");

namespace
{
struct BackEndState
{
    bool initialised = false;
    ImGuiQFRendererData renderer;
    // Kept whether or not the back end is initialised, so the clipboard functions can be installed
    // before ImGui_ImplQF_Init.
    DebugOverlayClipboard clipboard;
    // The matrices and render states saved around one render.
    Matrix view{}, projection{};
    // One set only, so a render must not start inside another: the inner one would overwrite what
    // the outer one has to put back.
    uint32_t cull = 0, zEnable = 0, lighting = 0, fog = 0;
};
BackEndState g_backEnd;

// Engine key codes 8..222 to the library's keys of 1.86 (the KeyMap table): -1 for none.
void FillKeyMap(ImGuiIO& io)
{
    // The values on the right are indices into io.KeysDown, which ImGui_ImplQF_NewFrame fills by
    // engine key code. Both must keep the same numbering.
    io.KeyMap[ImGuiKey_Tab] = 9;
    io.KeyMap[ImGuiKey_LeftArrow] = 37;
    io.KeyMap[ImGuiKey_RightArrow] = 39;
    io.KeyMap[ImGuiKey_UpArrow] = 38;
    io.KeyMap[ImGuiKey_DownArrow] = 40;
    io.KeyMap[ImGuiKey_PageUp] = 33;
    io.KeyMap[ImGuiKey_PageDown] = 34;
    io.KeyMap[ImGuiKey_Home] = 36;
    io.KeyMap[ImGuiKey_End] = 35;
    io.KeyMap[ImGuiKey_Insert] = 45;
    io.KeyMap[ImGuiKey_Delete] = 46;
    io.KeyMap[ImGuiKey_Backspace] = 8;
    io.KeyMap[ImGuiKey_Space] = 32;
    io.KeyMap[ImGuiKey_Enter] = 13;
    io.KeyMap[ImGuiKey_Escape] = 27;
    io.KeyMap[ImGuiKey_KeyPadEnter] = -1; // the engine has no code of its own for it
    // Letters use their upper-case character code as key code. These six serve the library's text
    // shortcuts (select all, copy, paste, cut, redo, undo).
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
}

// An absent provider, an empty clipboard and a null text all become "", so the library gets a
// valid string in each case.
const char* ClipboardGet(void*)
{
    const DebugOverlayClipboard& c = g_backEnd.clipboard;
    if (c.hasText == nullptr || c.getText == nullptr || !c.hasText()) return "";
    const char* text = c.getText();
    return text != nullptr ? text : "";
}

void ClipboardSet(void*, const char* text)
{
    if (g_backEnd.clipboard.setText != nullptr) g_backEnd.clipboard.setText(text != nullptr ? text : "");
}

int32_t WindowWidth()
{
    return GR_GetDisplayWidth();
}

int32_t WindowHeight()
{
    return GR_GetDisplayHeight();
}

// Maps window pixels, with y downwards, to the screen. For 1280 x 720 the view moves x by -640 -
// 1/1280 and y by -360 + 1/720, which brings the top left corner to the edge of the centred
// projection. The negative height passed to the projection turns y over.
void ApplyOverlayTransforms(int32_t w, int32_t h)
{
    Matrix view = Matrix_Identity();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    view[12] = -static_cast<float>(w / 2) - 1.0f / fw;
    view[13] = -static_cast<float>(h / 2) + 1.0f / fh;
    // Puts vertices of z 0 about midway between the projection's near and far planes (1 and
    // 32000), so neither cuts them off.
    view[14] = 16000.0f;
    Matrix projection;
    Matrix_BuildOrtho(&projection, fw, -fh, 1.0f, 32000.0f);
    const Matrix world = Matrix_Identity();
    GR_Transform_SetMatrices(&world, &view, &projection);
    RenderStateManager& states = g_RenderStateManager;
    states.SetRenderState(RS_CULLMODE, 0);
    states.SetRenderState(RS_ZTESTENABLE, 0);
    states.SetRenderState(RS_LIGHTING, 0);
    states.SetRenderState(RS_FOGENABLE, 0);
    states.SetRenderState(RS_BLENDENABLE, 1);
}

// Saves the caller's matrices, then applies the overlay's. It runs once per render: a second run
// would save the overlay's own matrices over the caller's.
void SetupRenderState(int32_t w, int32_t h)
{
    GR_Transform_GetMatrix(MATRIX_VIEW, &g_backEnd.view);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &g_backEnd.projection);
    ApplyOverlayTransforms(w, h);
}
} // namespace

void DebugOverlay_SetClipboard(const DebugOverlayClipboard& clipboard)
{
    g_backEnd.clipboard = clipboard;
}

const DebugOverlayClipboard& DebugOverlay_GetClipboard()
{
    return g_backEnd.clipboard;
}

void ImGui_ImplQF_Init()
{
    // Without a device this returns with nothing marked as done, so a later call can still
    // succeed.
    if (g_backEnd.initialised || !GR_IsDeviceReady()) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "imgui_impl_QF";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.BackendRendererUserData = &g_backEnd.renderer;
    io.BackendRendererName = "imgui_impl_qf_gfx";
    // Tells the library that the renderer honours each command's VtxOffset, which lets one draw
    // list hold more vertices than a 16-bit index can reach. The render loop must keep adding that
    // offset.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    // No settings file: the overlay keeps its windows' state in the flag words.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    FillKeyMap(io);
    io.GetClipboardTextFn = &ClipboardGet;
    io.SetClipboardTextFn = &ClipboardSet;
    g_backEnd.initialised = true;
    // Comes last, when the context and its settings are in place.
    ConsoleOutput_SetHostCallback(&DebugOverlay_LogConsoleText);
}

bool ImGui_ImplQF_IsInitialised()
{
    return g_backEnd.initialised;
}

// Stores the new pointer over the old one without deleting it, so a rebuild has to go through
// ImGui_ImplQF_DestroyFontsTexture first.
void ImGui_ImplQF_CreateFontsTexture()
{
    if (!g_backEnd.initialised) return;
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Builds the atlas if that has not happened yet. The pixels belong to the atlas and take four
    // bytes each, hence the size passed below.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (pixels == nullptr || !GR_IsDeviceReady()) return;
    // Its upload binds it on the active stage: on stage 0, where the overlay draws from, rather
    // than on whatever stage the caller left active.
    Texture_ForceActiveStage(0);
    TextureInfo info;
    CGLTexture* texture = CreateTextureFromPixels(pixels, static_cast<uint32_t>(width * height * 4), width, height,
                                                  &info, 6, 0);
    g_backEnd.renderer.fontTexture = texture;
    io.Fonts->SetTexID(static_cast<ImTextureID>(texture));
}

bool ImGui_ImplQF_HasFontsTexture()
{
    return g_backEnd.renderer.fontTexture != nullptr;
}

void ImGui_ImplQF_DestroyFontsTexture()
{
    if (g_backEnd.renderer.fontTexture == nullptr) return;
    // Vertices still waiting in the batch may refer to this texture, so they are drawn and the
    // state manager drops its record before the texture is deleted.
    GR_Batch_FlushIfUsing(g_backEnd.renderer.fontTexture);
    g_RenderStateManager.ForgetTexture(g_backEnd.renderer.fontTexture);
    DeleteTexture(g_backEnd.renderer.fontTexture);
    g_backEnd.renderer.fontTexture = nullptr;
    if (g_backEnd.initialised) ImGui::GetIO().Fonts->SetTexID(nullptr);
}

void ImGui_ImplQF_NewFrame()
{
    if (!g_backEnd.initialised) return;
    ImGuiIO& io = ImGui::GetIO();
    // A scale of zero or less counts as 1, as the sizes and mouse position below are divided by
    // it.
    const float s = DebugOverlayScale > 0 ? DebugOverlayScale : 1.0f;
    const int32_t w = WindowWidth(), h = WindowHeight();
    // The library works in units of window pixels divided by the scale: a 1280 pixel wide window
    // at scale 2 is 640 units wide, and a mouse at pixel 300 is at unit 150. The render multiplies
    // by the same scale again.
    io.DisplaySize = ImVec2(static_cast<float>(w > 0 ? w : 0) / s, static_cast<float>(h > 0 ? h : 0) / s);
    // Set before the library's frame begins (the render reads it from the frame's draw data).
    io.DisplayFramebufferScale = ImVec2(s, s);
    // The library refuses a frame of no time.
    const double seconds = static_cast<double>(g_DeltaTime) / 1000000.0;
    // g_DeltaTime counts microseconds: 16667 gives about 0.0167 seconds.
    io.DeltaTime = seconds >= 1e-6 ? static_cast<float>(seconds) : 1e-6f;
    io.MousePos = ImVec2(static_cast<float>(Device_GetRawX(0)) / s, static_cast<float>(Device_GetRawY(0)) / s);
    // The library's slots 0, 1 and 2 are the left, right and middle buttons.
    io.MouseDown[0] = IO_ButtonDown(1, 0);
    io.MouseDown[1] = IO_ButtonDown(2, 0);
    io.MouseDown[2] = IO_ButtonDown(3, 0);
    float wheelH = 0, wheelV = 0;
    IO_GetWheelValues(&wheelH, &wheelV);
    io.MouseWheelH = wheelH;
    io.MouseWheel = wheelV;
    io.KeyCtrl = IO_KeyDown(17);
    io.KeyShift = IO_KeyDown(16);
    io.KeyAlt = IO_KeyDown(18);
    io.KeySuper = IO_KeyDown(91) || IO_KeyDown(92);
    for (int32_t k = 0; k < 256; ++k)
        io.KeysDown[k] = IO_KeyDown(k);
}

void ImGui_ImplQF_AddInputCharacter(uint32_t c)
{
    if (!g_backEnd.initialised) return;
    ImGui::GetIO().AddInputCharacter(c);
}

void ImGui_ImplQF_RenderDrawData(ImDrawData* d)
{
    if (d == nullptr || !g_backEnd.initialised) return;
    const ImVec2 scale = d->FramebufferScale;
    // A size that rounds to zero pixels leaves here, before PushStates, so no push stays without
    // its pop.
    if (std::lround(d->DisplaySize.x * scale.x) == 0 || std::lround(d->DisplaySize.y * scale.y) == 0) return;
    RenderStateManager& states = g_RenderStateManager;
    const int32_t w = WindowWidth(), h = WindowHeight();
    states.PushStates();
    BackEndState& b = g_backEnd;
    b.cull = states.GetRenderState(RS_CULLMODE);
    b.zEnable = states.GetRenderState(RS_ZTESTENABLE);
    b.lighting = states.GetRenderState(RS_LIGHTING);
    b.fog = states.GetRenderState(RS_FOGENABLE);
    SetupRenderState(w, h);
    const ImVec2 origin = d->DisplayPos;
    for (int32_t n = 0; n < d->CmdListsCount; ++n)
    {
        const ImDrawList* list = d->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (int32_t c = 0; c < list->CmdBuffer.Size; ++c)
        {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback != nullptr)
            {
                // The library's reset marker is not a function to call. It reapplies the overlay's
                // transforms without saving again, so the caller's matrices stay intact for the
                // end of the render.
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState)
                    ApplyOverlayTransforms(w, h);
                else
                    cmd.UserCallback(list, &cmd);
                continue;
            }
            // Clip rectangles come in library units and the scissor takes pixels: x from 10 to 110
            // at scale 2 becomes 20 to 220, a scissor 200 wide.
            const float left = (cmd.ClipRect.x - origin.x) * scale.x;
            const float top = (cmd.ClipRect.y - origin.y) * scale.y;
            const float right = (cmd.ClipRect.z - origin.x) * scale.x;
            const float bottom = (cmd.ClipRect.w - origin.y) * scale.y;
            if (!(right > left) || !(bottom > top) || cmd.ElemCount == 0) continue;
            // Vertices batched for the previous command must be drawn before the scissor changes,
            // or they would be clipped by this command's rectangle.
            GR_Batch_Flush();
            GR_GL_SetScissor(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                             static_cast<int32_t>(bottom - top));
            const int32_t count = static_cast<int32_t>(cmd.ElemCount);
            // Room for one vertex per index, 24 bytes each: the batch takes no index list, so the
            // loop below writes shared vertices out again. A quad of 4 vertices and 6 indices
            // becomes 6 vertices.
            auto* out = static_cast<GRVertex24*>(
                GR_Batch_AllocVerts(4, static_cast<CGLTexture*>(cmd.TextureId), 24, count));
            // Drops only this command; the rest are still drawn and the states below are still put
            // back.
            if (out == nullptr) continue;
            const ImDrawIdx* idx = indices + cmd.IdxOffset;
            const ImDrawVert* base = vertices + cmd.VtxOffset;
            for (int32_t k = 0; k < count; ++k)
            {
                const ImDrawVert& v = base[idx[k]];
                out[k] = GRVertex24{v.pos.x * scale.x, v.pos.y * scale.y, 0.0f, v.col, v.uv.x, v.uv.y};
            }
        }
    }
    states.SetRenderState(RS_CULLMODE, b.cull);
    states.SetRenderState(RS_ZTESTENABLE, b.zEnable);
    states.SetRenderState(RS_LIGHTING, b.lighting);
    states.SetRenderState(RS_FOGENABLE, b.fog);
    states.SetRenderState(RS_BLENDENABLE, 1);
    GR_Transform_SetMatrices(nullptr, &b.view, &b.projection);
    states.PopStates(0);
    // Flushed while the last command's scissor is still set; only then is the scissor opened to
    // the whole window.
    GR_Batch_Flush();
    GR_GL_SetScissor(0, 0, w, h);
}

void DebugOverlay_LogConsoleText(const char* text)
{
    if (text == nullptr) return;
    // Held through the trimming too, as start points into the string's buffer, which another
    // thread's append could move.
    MutexLock lock(g_ImGuiTextMutex);
    g_ImGuiLog.append(text);
    const int32_t size = g_ImGuiLog.size();
    if (size <= DEBUG_OVERLAY_LOG_LIMIT) return;
    const char* start = g_ImGuiLog.begin();
    // The number of characters over the limit. With 10250 characters e is 10; if lines start at 5
    // and 13, the start at 5 frees too little and the one at 13 is taken, which leaves 10237.
    const int32_t e = size - DEBUG_OVERLAY_LOG_LIMIT;
    // The first line start after e (lines end at "\n", "\r\n", "\n\r" or a lone "\r").
    int32_t i = 0;
    while (i < size)
    {
        const char c = start[i];
        if (c != '\n' && c != '\r')
        {
            ++i;
            continue;
        }
        int32_t next = i + 1;
        // Two different break characters in a row count as one line end, while "\n\n" is two, so
        // an empty line is kept as a line.
        if (next < size && (start[next] == '\n' || start[next] == '\r') && start[next] != c) ++next;
        if (next > e)
        {
            if (next < size || next == size)
                g_ImGuiLog.Buf.erase(g_ImGuiLog.Buf.begin(), g_ImGuiLog.Buf.begin() + next);
            return;
        }
        i = next;
    }
}
