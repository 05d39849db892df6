/*
 * Builds the list of debug windows once, draws the open ones under a menu bar, and merges queued
 * fonts into the library's atlas. A window's open state is copied from the global debug flags
 * before drawing, may be changed by the menu or its close button, and is written back by a
 * separate store step. That step has to run after the drawing and before the next one, or the
 * user's change is overwritten by the old flags. Fonts wait in their own queue until the drawing
 * backend is ready.
 */
#include "DebugOverlay/DebugOverlay_Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Log.h"
#include "DebugOverlay/DebugOverlay_View.h"
#include "DebugOverlay/imgui_impl_QF.h"
#include "Option/Option.h"
#include "Runner/Runner_Load.h"

namespace
{
// One font waiting to be loaded. It owns its bytes until loading either frees them or moves them
// to keptFonts.
struct FontGlyphRequest
{
    FontGlyphRequest* next = nullptr;
    uint8_t* bytes = nullptr;
    int32_t byteCount = 0;
    int32_t pixelSize = 0;
    int32_t rangeKind = 0;
};

struct WindowState
{
    QFDebugWindow* first = nullptr;
    QFDebugViewWindow* views = nullptr;
    FontGlyphRequest* pending = nullptr;
    // Font bytes the atlas reads again at every rebuild: kept as long as the atlas (the process).
    std::vector<std::unique_ptr<uint8_t, decltype(&std::free)>> keptFonts;
};
WindowState g_windows;

// The text must not be null; the length is taken without a test.
char* CopyName(const char* text)
{
    const size_t n = std::strlen(text);
    char* out = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(out, text, n + 1);
    return out;
}

// Each table is a list of first and last characters ended by 0. The Greek one is static because
// the atlas keeps the pointer and reads it when it builds.
const ImWchar* GlyphRanges(ImFontAtlas* atlas, int32_t kind)
{
    switch (kind)
    {
    case 0:
    {
        // This library version has no Greek table of its own: Basic Latin, Latin-1 and Greek.
        static const ImWchar kGreek[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0};
        return kGreek;
    }
    case 1: return atlas->GetGlyphRangesKorean();
    case 2: return atlas->GetGlyphRangesJapanese();
    case 3: return atlas->GetGlyphRangesChineseFull();
    case 4: return atlas->GetGlyphRangesChineseSimplifiedCommon();
    case 5: return atlas->GetGlyphRangesCyrillic();
    case 6: return atlas->GetGlyphRangesThai();
    case 7: return atlas->GetGlyphRangesVietnamese();
    // Any unknown kind falls back to the library's basic Latin set.
    default: return atlas->GetGlyphRangesDefault();
    }
}

// Whether the bytes hold a font that a font reader can open (the library asserts on any other).
bool FontBytesReadable(const uint8_t* bytes, int32_t count)
{
    // Missing data or fewer than 12 bytes are refused without starting the font reader.
    if (bytes == nullptr || count < 12) return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    // Opening the first face is the whole test. The face is released before the library that made
    // it.
    const bool ok = FT_New_Memory_Face(library, bytes, count, 0, &face) == 0;
    if (ok) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}
} // namespace

QFDebugWindow::QFDebugWindow(const char* name_, int32_t bit_) : name(CopyName(name_)), bit(bit_) {}

QFDebugWindow::~QFDebugWindow()
{
    std::free(name);
}

// A window without a bit keeps its own open state. The shared shown bit is masked out, so showing
// the overlay does not by itself open a window.
void QFDebugWindow::SyncOpen()
{
    if (bit != 0) open = (static_cast<uint32_t>(bit) & g_DebugFlags & ~DEBUG_OVERLAY_SHOWN) != 0 ? 1 : 0;
}

// Sets values that the next Begin picks up, so it must run just before Draw. A window without a
// bit is unfolded each time.
void QFDebugWindow::BeforeDraw()
{
    ImGui::SetNextWindowCollapsed((static_cast<uint32_t>(bit) & g_DebugCollapsedFlags & ~DEBUG_OVERLAY_SHOWN) != 0,
                                  ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(DebugOverlayAlpha);
}

// Must be called between Begin and End, as it asks about the current window. With no bit the mask
// is 0 and the flags stay as they are.
void QFDebugWindow::StoreCollapsed()
{
    const uint32_t b = static_cast<uint32_t>(bit) & ~DEBUG_OVERLAY_SHOWN;
    if (ImGui::IsWindowCollapsed())
        g_DebugCollapsedFlags |= b;
    else
        g_DebugCollapsedFlags &= ~b;
}

// The reverse of SyncOpen, with the same mask, so the shared shown bit is not altered.
void QFDebugWindow::StoreOpen()
{
    if (bit == 0) return;
    const uint32_t b = static_cast<uint32_t>(bit) & ~DEBUG_OVERLAY_SHOWN;
    if (open != 0)
        g_DebugFlags |= b;
    else
        g_DebugFlags &= ~b;
}

// Begin's result can be ignored because there is no content to skip.
void QFPlainWindow::Draw()
{
    bool keep = open != 0;
    ImGui::Begin(name, &keep);
    if (!keep) open = 0;
    StoreCollapsed();
    ImGui::End();
}

// Deletes without unlinking, since the whole list goes at once.
QFDebugViewWindow::~QFDebugViewWindow()
{
    for (DbgView* v = firstView; v != nullptr;)
    {
        DbgView* n = static_cast<DbgView*>(v->next);
        delete v;
        v = n;
    }
}

void QFDebugViewWindow::Draw()
{
    for (DbgView* v = firstView; v != nullptr; v = static_cast<DbgView*>(v->next))
        v->Draw();
}

namespace
{
DebugWindowMaker g_flexPanelMaker = nullptr;
} // namespace

// Has an effect only before the windows are first created, because the list is built once.
void DebugOverlay_SetFlexPanelWindowMaker(DebugWindowMaker maker)
{
    g_flexPanelMaker = maker;
}

DebugWindowMaker DebugOverlay_GetFlexPanelWindowMaker()
{
    return g_flexPanelMaker;
}

// Later calls return at once, so callers can use it freely. The order of the list is both the menu
// order and the drawing order.
void DebugOverlay_CreateWindows()
{
    if (g_windows.first != nullptr) return;
    QFDebugWindow* flexPanel = g_flexPanelMaker != nullptr ? g_flexPanelMaker() : nullptr;
    // The plain window stands in when no maker is set or the maker returns null.
    if (flexPanel == nullptr) flexPanel = new QFPlainWindow("FlexPanel", 4096);
    QFDebugViewWindow* views = new QFDebugViewWindow();
    QFDebugWindow* list[] = {new QFFPSWindow(),    new QFLogWindow(),       new QFAudioWindow(), new QFMemoryWindow(),
                             new QFTextureView(), flexPanel, views};
    // With seven windows this stops at i = 5, which links the sixth to the seventh.
    for (size_t i = 0; i + 1 < sizeof list / sizeof list[0]; ++i)
        list[i]->next = list[i + 1];
    g_windows.first = list[0];
    g_windows.views = views;
}

QFDebugWindow* DebugOverlay_GetWindows()
{
    return g_windows.first;
}

// Null until DebugOverlay_CreateWindows has run.
QFDebugViewWindow* DebugOverlay_GetViewWindow()
{
    return g_windows.views;
}

void DebugOverlay_VersionText(char* out, int32_t size)
{
    int32_t n = std::snprintf(out, static_cast<size_t>(size), "Quillfire v%d.%d.%d.%d", 2024, 0, 0, 32908);
    // Leaving when the first part failed or was cut short keeps size - n positive for the second
    // write.
    if (n < 0 || n >= size || !g_GameHeader.loaded) return;
    const int32_t* v = g_GameOptions.version; // major, minor, build, revision
    // The last two numbers are swapped on output: a stored 1, 2, 30, 4 prints as v1.2.4.30.
    std::snprintf(out + n, static_cast<size_t>(size - n), " - v%d.%d.%d.%d %s", v[0], v[1], v[3], v[2],
                  g_GameHeader.projectName != nullptr ? g_GameHeader.projectName : "(null)");
}

// Exact comparison works because the menu assigns these same constants. A scale of 0.25 marks item
// 0, while 1.5 marks none.
bool DebugOverlay_ScaleItemMarked(int32_t item, float scale)
{
    static const float kValues[5] = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
    if (item < 0 || item > 4) return false;
    return scale == kValues[item] || (item == 0 && scale < 0.5f);
}

bool DebugOverlay_AlphaItemMarked(int32_t item, float alpha)
{
    static const float kValues[3] = {0.5f, 0.8f, 1.0f};
    if (item < 0 || item > 2) return false;
    return alpha == kValues[item] || (item == 0 && alpha < 0.5f);
}

// Needs the windows to exist, because the Views menu reads the view window directly. When the bar
// does not begin, nothing may be ended, hence the early return.
void DebugOverlay_DrawMenuBar()
{
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("Debug"))
    {
        for (QFDebugWindow* w = g_windows.first; w != nullptr; w = w->next)
        {
            bool on = w->open != 0;
            // A click flips the local copy. The list is drawn after the menu, so the window
            // appears or vanishes in the same frame.
            if (ImGui::MenuItem(w->name, nullptr, &on)) w->open = on ? 1 : 0;
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Views"))
    {
        for (DbgView* v = g_windows.views->firstView; v != nullptr; v = static_cast<DbgView*>(v->next))
        {
            bool on = v->visible != 0;
            // Views may share a name, so the address serves as the id.
            ImGui::PushID(v);
            if (ImGui::MenuItem(v->name, nullptr, &on)) v->visible = on ? 1 : 0;
            ImGui::PopID();
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("System"))
    {
        if (ImGui::BeginMenu("Scale"))
        {
            static const char* const kLabels[5] = {"x0.5", "x1", "x2", "x3", "x4"};
            static const float kValues[5] = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
            for (int32_t i = 0; i < 5; ++i)
                if (ImGui::MenuItem(kLabels[i], nullptr, DebugOverlay_ScaleItemMarked(i, DebugOverlayScale)))
                    DebugOverlayScale = kValues[i];
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Alpha"))
        {
            static const char* const kLabels[3] = {"0.5", "0.8", "1.0"};
            static const float kValues[3] = {0.5f, 0.8f, 1.0f};
            for (int32_t i = 0; i < 3; ++i)
                if (ImGui::MenuItem(kLabels[i], nullptr, DebugOverlay_AlphaItemMarked(i, DebugOverlayAlpha)))
                    DebugOverlayAlpha = kValues[i];
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    char version[512];
    DebugOverlay_VersionText(version, sizeof version);
    // Starts the version text 400 pixels from the right edge.
    ImGui::SameLine(ImGui::GetWindowWidth() - 400);
    ImGui::TextUnformatted(version);
    ImGui::EndMainMenuBar();
}

// The order matters: syncing after the menu would undo the user's click, and drawing before it
// would show the change a frame late.
void DebugOverlay_DrawWindows()
{
    for (QFDebugWindow* w = g_windows.first; w != nullptr; w = w->next)
        w->SyncOpen();
    DebugOverlay_DrawMenuBar();
    for (QFDebugWindow* w = g_windows.first; w != nullptr; w = w->next)
    {
        if (w->open == 0) continue;
        w->BeforeDraw();
        w->Draw();
        w->AfterDraw();
    }
}

void DebugOverlay_StoreWindows()
{
    for (QFDebugWindow* w = g_windows.first; w != nullptr; w = w->next)
        w->StoreOpen();
}

// Takes over the bytes, which must come from malloc because they are released with free. New
// requests go to the front, so the latest is loaded first.
void DebugOverlay_QueueFontGlyphs(uint8_t* bytes, int32_t byteCount, int32_t pixelSize, int32_t rangeKind)
{
    if (bytes == nullptr) return;
    FontGlyphRequest* r = new FontGlyphRequest();
    r->bytes = bytes;
    r->byteCount = byteCount;
    r->pixelSize = pixelSize;
    r->rangeKind = rangeKind;
    r->next = g_windows.pending;
    g_windows.pending = r;
}

int32_t DebugOverlay_PendingFontCount()
{
    int32_t n = 0;
    for (FontGlyphRequest* r = g_windows.pending; r != nullptr; r = r->next)
        ++n;
    return n;
}

void DebugOverlay_LoadQueuedFonts()
{
    // Until the backend is initialised the requests simply stay queued for a later call.
    if (g_windows.pending == nullptr || !ImGui_ImplQF_IsInitialised()) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    while (FontGlyphRequest* r = g_windows.pending)
    {
        g_windows.pending = r->next;
        if (FontBytesReadable(r->bytes, r->byteCount) && r->pixelSize > 0)
        {
            // Merging adds glyphs to the font before it, so an empty atlas first needs the default
            // font.
            if (atlas->Fonts.Size == 0) atlas->AddFontDefault();
            ImFontConfig config;
            config.MergeMode = true;
            // Keeps the library from taking over the caller's buffer, which is released through
            // keptFonts instead.
            config.FontDataOwnedByAtlas = false;
            atlas->AddFontFromMemoryTTF(r->bytes, r->byteCount, static_cast<float>(r->pixelSize), &config,
                                        GlyphRanges(atlas, r->rangeKind));
            atlas->Build();
            g_windows.keptFonts.emplace_back(r->bytes, &std::free);
            // A texture already made holds the old glyphs and has to be replaced. If there is none
            // yet, nothing is created here.
            if (ImGui_ImplQF_HasFontsTexture())
            {
                ImGui_ImplQF_DestroyFontsTexture();
                ImGui_ImplQF_CreateFontsTexture();
            }
        }
        else
            std::free(r->bytes);
        // Frees just the request; its bytes have been kept or freed by now.
        delete r;
    }
}
