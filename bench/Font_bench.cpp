// Text drawing into the vertex batch: a page of 2,000 characters drawn with draw_text's core
// (GR_Text_Draw) in a data-file font, in a FreeType font whose glyphs are all cached (a warm
// cache), and in a FreeType font cycling through more distinct glyphs than its cache has cells (so
// every glyph is rendered again). Beside the thrash case, FreeType alone loads and renders the same
// glyphs in the same order. Prints glyphs per second, the FreeType renders each case made, and the
// ratio thrash / FreeType alone (aim: at most 1.3; the warm case makes no FreeType call).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "BenchGL.h"
#include "Code/Code_GC.h"
#include "FontFixture.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_UTF8.h"
#include "TempDir.h"
#include "host/Folders.h"

namespace
{
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int32_t kPageCharacters = 2000;
constexpr int32_t kLine = 80;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A page of `count` characters cycling through `alphabet`, broken into lines of kLine.
std::string FontBenchPage(const std::vector<uint32_t>& alphabet)
{
    std::string page;
    for (int32_t i = 0; i < kPageCharacters; ++i)
    {
        if (i > 0 && i % kLine == 0) page += '\n';
        char bytes[4];
        char* cursor = bytes;
        UTF8_EncodeChar(&cursor, alphabet[static_cast<size_t>(i) % alphabet.size()]);
        page.append(bytes, static_cast<size_t>(cursor - bytes));
    }
    return page;
}

std::vector<uint32_t> FontBenchRange(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> out;
    for (uint32_t c = first; c <= last; ++c)
        out.push_back(c);
    return out;
}

// CPU seconds per page, the best of five runs of `pages` pages, each page a frame of its own.
template <typename Page> double FontBenchSecondsPerPage(Page page, int32_t pages)
{
    double best = 1e9;
    page();
    for (int32_t run = 0; run < 5; ++run)
    {
        const double start = ThreadSeconds();
        for (int32_t i = 0; i < pages; ++i)
            page();
        best = std::min(best, (ThreadSeconds() - start) / pages);
    }
    return best;
}

// One frame: the page drawn into the batch, the batch then dropped (the GL draw is not measured).
void FontBenchDraw(int32_t font, const std::string& page)
{
    Start_Frame();
    GR_Text_SetFont(font);
    GR_Text_Draw(page.c_str(), -1, -1, 0, 0);
    GR_Batch_Reset();
    End_Frame(0);
}

// FreeType alone: each glyph of the page's code points loaded and rendered, as the cache does.
struct FontBenchPeer
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<FT_UInt> indices;
    int64_t sink = 0;

    explicit FontBenchPeer(const std::vector<uint32_t>& codes)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFontFile, 0, &face);
        FT_Set_Char_Size(face, 0, 11 * 64, 96, 96);
        for (int32_t i = 0; i < kPageCharacters; ++i)
            indices.push_back(FT_Get_Char_Index(face, codes[static_cast<size_t>(i) % codes.size()]));
    }
    ~FontBenchPeer()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    void Page()
    {
        for (FT_UInt index : indices)
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
                sink += face->glyph->bitmap.rows;
    }
};
} // namespace

int main()
{
    if (!Bench_StartGL("bench_Font", kWidth, kHeight)) return 1;
    GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    TempDir folder;
    std::filesystem::create_directories(folder.File("save"));
    host::Folders_Set(host::Folder::Save, folder.File("save"));
    std::filesystem::copy_file(kFontFile, folder.File("save") + "/DejaVuSans.ttf");

    // The data-file font: 95 printable characters on one page.
    std::vector<uint8_t> pixels(256 * 64 * 4, 255);
    std::vector<datafile::FontGlyphEntry> glyphs;
    for (uint16_t c = 32; c < 127; ++c)
    {
        datafile::FontGlyphEntry g = fonttest::Glyph(c, 9, 14);
        g.x = static_cast<int16_t>(((c - 32) % 24) * 10 + 1);
        g.y = static_cast<int16_t>(((c - 32) / 24) * 15 + 1);
        g.width = 8;
        glyphs.push_back(g);
    }
    fonttest::LoadedFonts loaded;
    if (!loaded.LoadOnPage({fonttest::Font("fnt_bench", glyphs)}, pixels, 256, 64)) return 1;
    const int32_t dataFont = 0;
    const std::vector<uint32_t> ascii = FontBenchRange(33, 126);
    const std::string asciiPage = FontBenchPage(ascii);

    const int32_t warmFont = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 11);
    // A small cache and more distinct glyphs than it has cells: Latin, Greek and Cyrillic letters.
    GR_Text_SetFontTexturePageSize(128);
    const int32_t thrashFont = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 11);
    GR_Text_SetFontTexturePageSize(GR_FONT_TEXTURE_PAGE_SIZE_DEFAULT);
    if (warmFont < 0 || thrashFont < 0) return 1;
    std::vector<uint32_t> many = FontBenchRange(0x41, 0x5A);
    for (uint32_t c : FontBenchRange(0x61, 0x7A))
        many.push_back(c);
    for (uint32_t c : FontBenchRange(0x391, 0x3A9))
        many.push_back(c);
    for (uint32_t c : FontBenchRange(0x410, 0x44F))
        many.push_back(c);
    const std::string manyPage = FontBenchPage(many);

    const double dataSeconds = FontBenchSecondsPerPage([&] { FontBenchDraw(dataFont, asciiPage); }, 50);
    FontBenchDraw(warmFont, asciiPage);
    const int64_t warmBefore = Font_FreeTypeCallCount();
    const double warmSeconds = FontBenchSecondsPerPage([&] { FontBenchDraw(warmFont, asciiPage); }, 50);
    const int64_t warmCalls = Font_FreeTypeCallCount() - warmBefore;
    const int64_t thrashBefore = Font_FreeTypeCallCount();
    const double thrashSeconds = FontBenchSecondsPerPage([&] { FontBenchDraw(thrashFont, manyPage); }, 5);
    const int64_t thrashCalls = Font_FreeTypeCallCount() - thrashBefore;
    std::printf("thrash font: %d cells for %zu distinct glyphs\n", Font_Data(thrashFont)->cache.CellCount(),
                many.size());
    FontBenchPeer peer(many);
    const double peerSeconds = FontBenchSecondsPerPage([&] { peer.Page(); }, 5);

    auto rate = [](double seconds) { return static_cast<double>(kPageCharacters) / seconds; };
    std::printf("%d-character page, glyphs per second (CPU):\n", kPageCharacters);
    std::printf("  data-file font:            %12.0f\n", rate(dataSeconds));
    std::printf("  FreeType font, warm cache: %12.0f  (FreeType renders in %d pages: %lld)\n", rate(warmSeconds),
                5 * 50 + 1, static_cast<long long>(warmCalls));
    std::printf("  FreeType font, thrashing:  %12.0f  (FreeType renders per page: %lld)\n", rate(thrashSeconds),
                static_cast<long long>(thrashCalls / (5 * 5 + 1)));
    std::printf("  FreeType alone, same glyphs: %10.0f\n", rate(peerSeconds));
    std::printf("ratio thrash / FreeType alone: %.2f (aim: at most 1.3)\n", thrashSeconds / peerSeconds);
    std::printf("ratio warm / data-file font: %.2f\n", warmSeconds / dataSeconds);

    GR_Text_Free();
    Font_Free();
    testgame::Remove();
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    host::Folders_Set(host::Folder::Save, "");
    return peer.sink > 0 ? 0 : 1;
}
