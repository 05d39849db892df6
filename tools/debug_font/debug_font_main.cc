// Makes the engine's debug font (embedded image 15): renders the characters 32 to 136 of a
// monospaced font file at 12 pixels into one 256 x 128 alpha image, row by row, and writes the
// image and its 105-entry glyph table (x, y, width, height) as a C++ source.
//
//   qf_debug_font FONT_FILE OUT.cpp
//
// Seven rows of glyphs (32..47, 48..63, 64..79, 80..95, 96..111, 112..127, 128..136), each with
// its own top and height; a glyph's width is also its advance. A few entries are fixed (the space,
// "!", "0", "@", "A", "P", "a", "p" and 136): the others are laid out around them, one pixel apart.
// Characters 128 to 136 are drawn as arrows and marks.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kFirst = 32, kLast = 136, kCount = kLast - kFirst + 1;
constexpr int kWidth = 256, kHeight = 128;
constexpr int kPixelSize = 12;

struct Row
{
    int first, last, top, height, startX;
};
constexpr Row kRows[] = {
    {32, 47, 2, 13, 0}, {48, 63, 17, 13, 0}, {64, 79, 32, 13, 0}, {80, 95, 48, 15, 1},
    {96, 111, 65, 14, 1}, {112, 127, 81, 15, 1}, {128, 136, 103, 13, 0},
};

struct Fixed
{
    int c, x, y, width, height;
};
constexpr Fixed kFixed[] = {
    {32, 255, 2, 7, 13}, {'!', 7, 2, 7, 13},  {'0', 0, 17, 11, 13}, {'@', 0, 32, 13, 13}, {'A', 14, 32, 11, 13},
    {'P', 1, 48, 11, 15}, {'a', 11, 65, 9, 14}, {'p', 1, 81, 10, 15}, {136, 134, 103, 13, 13},
};

// What 128..136 show: arrows left, up, right, down, a filled and an empty square, a filled and an
// empty circle, a check mark (each falls back to "?" when the font lacks it).
constexpr uint32_t kExtra[9] = {0x2190, 0x2191, 0x2192, 0x2193, 0x25A0, 0x25A1, 0x25CF, 0x25CB, 0x2713};

int Fail(const char* what)
{
    std::fprintf(stderr, "qf_debug_font: %s\n", what);
    return 1;
}

const Fixed* FixedOf(int c)
{
    for (const Fixed& f : kFixed)
        if (f.c == c) return &f;
    return nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return Fail("usage: qf_debug_font FONT_FILE OUT.cpp");
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return Fail("FreeType does not start");
    if (FT_New_Face(library, argv[1], 0, &face) != 0) return Fail("the font file cannot be opened");
    if (FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) return Fail("the size cannot be set");
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);

    std::vector<uint8_t> image(kWidth * kHeight, 0);
    int table[kCount][4] = {};
    for (const Row& row : kRows)
    {
        int pen = row.startX;
        for (int c = row.first; c <= row.last; ++c)
        {
            FT_ULong code = static_cast<FT_ULong>(c);
            if (c >= 128) code = kExtra[c - 128];
            if (FT_Get_Char_Index(face, code) == 0) code = '?';
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return Fail("a glyph does not render");
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            const int advance = static_cast<int>(slot->advance.x >> 6);
            int x = pen, y = row.top, width = std::max(advance, slot->bitmap_left + static_cast<int>(bitmap.width));
            int height = row.height;
            if (c >= 128) width = 13;
            if (const Fixed* f = FixedOf(c))
            {
                x = f->x, y = f->y, width = f->width, height = f->height;
            }
            else
                pen = x + width + 1;
            if (FixedOf(c) != nullptr && c != 32) pen = std::max(pen, x + width + 1);
            if (x + width > kWidth && c != 32) return Fail("a row does not fit the image");
            table[c - kFirst][0] = x, table[c - kFirst][1] = y, table[c - kFirst][2] = width,
                              table[c - kFirst][3] = height;
            // The glyph centred in its cell's width, its baseline `ascent` below the cell's top.
            const int left = x + (width - static_cast<int>(bitmap.width)) / 2;
            const int top = y + std::min(ascent, height) - slot->bitmap_top;
            for (unsigned r = 0; r < bitmap.rows; ++r)
                for (unsigned col = 0; col < bitmap.width; ++col)
                {
                    const int px = left + static_cast<int>(col), py = top + static_cast<int>(r);
                    if (px < x || px >= x + width || py < y || py >= y + height || px >= kWidth || py >= kHeight)
                        continue;
                    const uint8_t a = bitmap.buffer[r * static_cast<unsigned>(bitmap.pitch) + col];
                    uint8_t& out = image[static_cast<size_t>(py * kWidth + px)];
                    out = std::max(out, a);
                }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) return Fail("the output cannot be written");
    std::fprintf(out, "// Generated by qf_debug_font from %s: do not edit.\n", argv[1]);
    std::fprintf(out, "#include <cstdint>\n\nextern const uint8_t g_DebugFontImage[%d];\n", kWidth * kHeight);
    std::fprintf(out, "extern const uint8_t g_DebugFontGlyphs[%d][4];\n\n", kCount);
    std::fprintf(out, "const uint8_t g_DebugFontImage[%d] = {", kWidth * kHeight);
    for (size_t i = 0; i < image.size(); ++i)
        std::fprintf(out, "%s%u,", i % 32 == 0 ? "\n    " : "", image[i]);
    std::fprintf(out, "\n};\n\nconst uint8_t g_DebugFontGlyphs[%d][4] = {\n", kCount);
    for (int i = 0; i < kCount; ++i)
        std::fprintf(out, "    {%d, %d, %d, %d}, // %d\n", table[i][0], table[i][1], table[i][2], table[i][3], kFirst + i);
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : Fail("the output cannot be written");
}
