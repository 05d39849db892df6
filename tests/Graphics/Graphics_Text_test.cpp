// The text module without drawing: line breaks, wrapping, measuring, the font selection and the
// layout of text elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "FontFixture.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Platform/MemoryManager.h"

namespace
{
using fonttest::Glyph;

// Font 0: every printable character advances 10 (height 20); font 1: the same at scale x 2.
class TextLayout : public testing::Test
{
  protected:
    // A failed load stops the test through ASSERT_TRUE before its body runs. Fonts take their
    // index from their place in the list, so 0 is the plain font and 1 the scaled one. Each test
    // starts on font 0.
    void SetUp() override
    {
        datafile::FontEntry scaled = fonttest::MonoFont("fnt_scaled", 10, 20);
        scaled.scaleX = 2.0f;
        ASSERT_TRUE(m_fonts.Load({fonttest::MonoFont("fnt_10", 10, 20), scaled}));
        GR_Text_SetFont(0);
    }
    // The built-in font's page record goes with the page table.
    void TearDown() override
    {
        GR_Text_Free();
        GR_Texture_FreeAll();
    }
    // Splits with the selected font and copies the lines out before the list goes out of scope.
    // Each code point is narrowed to one char, so the comparison only holds for ASCII text.
    static std::vector<std::string> Lines(const std::string& text, int32_t wrap)
    {
        TStringList lines;
        GR_Text_SplitLines(text.c_str(), wrap, &lines);
        std::vector<std::string> out;
        for (const TStringLine* line = lines.head; line != nullptr; line = line->next)
        {
            std::string s;
            for (const uint32_t* p = line->text; *p != 0; ++p)
                s += static_cast<char>(*p);
            out.push_back(s);
        }
        return out;
    }
    fonttest::LoadedFonts m_fonts;
};

TEST_F(TextLayout, LinesBreakAtCarriageReturnsAndLineFeeds)
{
    struct Case
    {
        const char* text;
        int32_t wrap;
        std::vector<std::string> lines;
    };
    // A wrap of -1 breaks only at line breaks. A CR and an LF next to each other count as one
    // break in either order, while two of the same kind leave an empty line between them. A
    // leading break gives an empty first line, but a trailing one adds nothing. With advances of
    // 10, a width of 50 has room for "aaa b", so the cut goes back to the space.
    const Case cases[] = {
        {"A\n\nB", -1, {"A", "", "B"}},
        {"A\r\n\r\nB", -1, {"A", "", "B"}},
        {"A\n\rB", -1, {"A", "B"}},
        {"A\r\rB", -1, {"A", "", "B"}},
        {"\nA", -1, {"", "A"}},
        {"A\n", -1, {"A"}},
        {"", -1, {}},
        {"aaa bbb", 50, {"aaa", "bbb"}},
        {"aaa bbb", 20, {"aaa", "bbb"}},      // no space in reach: the word overflows to the next one
        {"aaaa\r\nbb", 20, {"aaaa", "bb"}},   // the overflow cut at a break keeps the pair one break
        {"aa   bb", 30, {"aa", " bb"}},       // only the cut space goes
        {"ab cd ef", 10000000, {"ab cd ef"}}, // that width is no wrapping
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lines(c.text, c.wrap), c.lines);
    }
}

TEST_F(TextLayout, AFirstCodePointWiderThanTheWidthYieldsNoLines)
{
    ConsoleCapture console;
    // The first letter is 10 wide and the limit is 5, so not even one code point fits. The list
    // stays empty and the console gets the message, with the text and the width in it.
    EXPECT_TRUE(Lines("abc", 5).empty());
    EXPECT_TRUE(console.Contains("string \"abc\" with width 5 - unable to fit\ncallstack - \n")) << console.Output();
    console.Text().clear();
    // Giving up ends the whole text: "xyz" after the line break is not tried on its own.
    EXPECT_EQ(Lines("abc def\nxyz", 0), std::vector<std::string>{});
}

TEST_F(TextLayout, WrappingUsesUnscaledAdvancesAndMeasuringScaledOnes)
{
    GR_Text_SetFont(1);
    EXPECT_EQ(Lines("aaa bbb", 50), (std::vector<std::string>{"aaa", "bbb"}));
    // The measured width may exceed the wrap width, because only measuring applies the scale: the
    // widest line is 3 x 10 x 2 = 60, although the text was wrapped at 50.
    EXPECT_EQ(GR_Text_StringWidth("aaa bbb", 50), 60);
    GR_Text_SetFont(0);
    // Measuring gives the widest line, not the sum: 30 for "aaa" over "bbb". Unwrapped, the seven
    // characters with their space make 70.
    EXPECT_EQ(GR_Text_StringWidth("aaa bbb", 50), 30);
    EXPECT_EQ(GR_Text_StringWidth("aaa bbb", -1), 70);
    EXPECT_EQ(GR_Text_StringWidth("", -1), 0);
}

TEST_F(TextLayout, HeightsCountLinesBySeparationOrLineHeight)
{
    // A separation of -1 falls back to the font's line height, 3 x 20 = 60. A given separation
    // counts between lines only and the last line adds its own height: 2 x 30 + 20 = 80. An empty
    // text has no lines and so no height.
    EXPECT_EQ(GR_Text_StringHeight("a\nb\nc", -1, -1), 60);
    EXPECT_EQ(GR_Text_StringHeight("a\nb\nc", 30, -1), 80);
    EXPECT_EQ(GR_Text_StringHeight("", 30, -1), 0);
}

TEST_F(TextLayout, ShortTextsMeasureWithoutAllocatingAndLongOnesSplitTheSame)
{
    // A label is measured (and drawn) every frame: it allocates nothing.
    GR_Text_StringWidth("warm up", -1);
    // The count is read after a first measurement, so that anything allocated once on first use
    // stays out of the comparison.
    const int64_t before = MemoryManager::AllocationCount();
    // The wider line decides: "score: 120" has ten characters, "best: 990" nine.
    EXPECT_EQ(GR_Text_StringWidth("score: 120\nbest: 990", -1), 100);
    EXPECT_EQ(GR_Text_StringHeight("a\nb\nc", -1, -1), 60);
    EXPECT_EQ(MemoryManager::AllocationCount(), before);

    // Past the list's own room, in code points and in lines: the same lines as a short text gives.
    struct Case
    {
        int32_t lines;
        // The pairs strain letters and lines separately: 1 x 600 is one very long line, 9 x 3 many
        // lines with just 27 letters. 8 x 31 comes to 248 letters and 7 breaks, 7 x 37 to 259
        // letters and 6 breaks.
        int32_t width;
    } cases[] = {{1, 600}, {9, 3}, {40, 12}, {8, 31}, {7, 37}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lines) + " x " + std::to_string(c.width));
        std::vector<std::string> expected;
        std::string text;
        for (int32_t i = 0; i < c.lines; ++i)
        {
            // Neighbouring lines use different letters, so a merged, lost or swapped line shows
            // up. After 26 lines the letters start again at 'a'.
            expected.push_back(std::string(static_cast<size_t>(c.width), static_cast<char>('a' + i % 26)));
            text += (i > 0 ? "\n" : "") + expected.back();
        }
        EXPECT_EQ(Lines(text, -1), expected);
        EXPECT_EQ(GR_Text_StringHeight(text.c_str(), -1, -1), 20 * c.lines);
    }
}

TEST_F(TextLayout, AFontThatDoesNotExistSelectsTheBuiltInFont)
{
    GR_Text_SetFont(7);
    // Only fonts 0 and 1 are loaded. An unknown index is not kept: it reads back as -1, and
    // selecting then yields the built-in font.
    EXPECT_EQ(GR_Text_GetFont(), -1);
    CFont* font = GR_Text_SelectFont();
    EXPECT_EQ(font, GR_Text_GetBuiltinFont());
    EXPECT_EQ(font->glyphCount, 96);
    EXPECT_EQ(font->lineHeight, 21);
    EXPECT_STREQ(font->GetFontName(), "Roboto Mono");
    for (int32_t i = 0; i < font->glyphCount; ++i)
    {
        const FontGlyph* g = font->glyphs[i];
        // Glyphs are stored in character order without gaps, from the space (32) up to 127.
        EXPECT_EQ(g->character, 32 + i);
        EXPECT_EQ(g->shift, 9);
        EXPECT_GE(g->height, 8);
        EXPECT_LE(g->height, 21);
        EXPECT_GE(g->offset, 0);
        EXPECT_LE(g->offset, 3);
        EXPECT_EQ(g->kerningCount, 0);
    }
    // Three glyphs with a shift of 9 each.
    EXPECT_EQ(GR_Text_StringWidth("abc", -1), 27);
    // An out-of-range alignment does not stick; the getter still reports 0.
    GR_Text_SetHAlign(5);
    EXPECT_EQ(GR_Text_GetHAlign(), 0);
    GR_Text_SetVAlign(2);
    EXPECT_EQ(GR_Text_GetVAlign(), 2);
    GR_Text_Reset();
    EXPECT_EQ(GR_Text_GetVAlign(), 0);
}

// ---- text elements -----------------------------------------------------------------------------

struct ElementLine
{
    std::string text;
    float x, y, width, spaceExtra;
    bool paragraphEnd;
    int32_t words;
    // Floats are compared exactly here, which works because the expected positions and widths are
    // whole numbers.
    bool operator==(const ElementLine&) const = default;
};
// GoogleTest finds this by its name and the argument's namespace, and prints readable fields when
// a comparison fails.
void PrintTo(const ElementLine& l, std::ostream* os)
{
    *os << "{\"" << l.text << "\" x " << l.x << " y " << l.y << " w " << l.width << " extra " << l.spaceExtra
        << (l.paragraphEnd ? " end" : "") << " words " << l.words << "}";
}

class TextElement : public TextLayout
{
  protected:
    // The low bits of alignment choose the horizontal mode (1 centre, 2 right, 3 justify), 0x100
    // and 0x200 the vertical one (middle, bottom). The widest line is received but not returned.
    std::vector<ElementLine> Layout(const char* text, float frameWidth, uint32_t alignment, bool wrap,
                                    float* height = nullptr, float frameHeight = 100, float lineSpacing = 0,
                                    float paragraphSpacing = 0)
    {
        float widest = 0;
        GR_Text_LayoutElement(text, &m_lines, frameWidth, frameHeight, alignment, wrap, &widest, height, 0,
                              lineSpacing, paragraphSpacing);
        std::vector<ElementLine> out;
        for (const TStringLine* line = m_lines.head; line != nullptr; line = line->next)
        {
            std::string s;
            for (const uint32_t* p = line->text; *p != 0; ++p)
                s += static_cast<char>(*p);
            out.push_back({s, line->x, line->y, line->width, line->spaceExtra, line->paragraphEnd, line->wordCount});
        }
        return out;
    }
    // Shared by the layouts of one test: each call replaces the lines of the call before, so
    // results are copied out at once.
    TStringList m_lines;
};

TEST_F(TextElement, HeightsSumLinesAndSpacingWithAndWithoutWrapping)
{
    float height = 0;
    Layout("a\nb\nc", 100, 0, true, &height, 100, 3, 5);
    EXPECT_FLOAT_EQ(height, 3 * 20 + 2 * 3 + 2 * 5);
    Layout("a\nb\nc", 100, 0, false, &height, 100, 3, 5);
    // Paragraph spacing counts only when wrapping: 60 + 6 = 66 here, against 76 above.
    EXPECT_FLOAT_EQ(height, 3 * 20 + 2 * 3);
    Layout("a\n\nc", 100, 0, true, &height, 100, 3, 5);
    EXPECT_FLOAT_EQ(height, 3 * 20 + 2 * 3 + 2 * 5); // the empty paragraph takes a line and its spacing
    EXPECT_EQ(Layout("a\n\nc", 100, 0, false).size(), 3u);
    // When wrapping, the empty paragraph adds to the height but puts no line in the list; without
    // wrapping it is a line like the others.
    EXPECT_EQ(Layout("a\n\nc", 100, 0, true).size(), 2u);
}

TEST_F(TextElement, WrappingMakesLinesOfWholeWords)
{
    // "aa bb" is 50 wide and adding " cc" would make 80, over the frame's 60, so "cc" moves down
    // by one line height.
    const std::vector<ElementLine> wrapped = Layout("aa   bb cc\ndddddddddddd e", 60, 0, true);
    const std::vector<ElementLine> expected = {
        {"aa bb", 0, 0, 50, 0, false, 2},         // the run of spaces became one
        {"cc", 0, 20, 20, 0, true, 1},
        {"dddddddddddd", 0, 40, 120, 0, false, 1}, // wider than the frame: a line of its own
        {"e", 0, 60, 10, 0, true, 1},
    };
    EXPECT_EQ(wrapped, expected);
    const std::vector<ElementLine> unwrapped = Layout("aa   bb", 60, 0, false);
    // Without wrapping the spaces stay, the line may pass the frame (70 over 60) and words are not
    // counted.
    EXPECT_EQ(unwrapped, (std::vector<ElementLine>{{"aa   bb", 0, 0, 70, 0, true, 0}}));
}

TEST_F(TextElement, JustifySpreadsAllButParagraphEndsAndOneWordLines)
{
    const std::vector<ElementLine> lines = Layout("aa bb cc dd\nxxxxxxxxxxxx yy", 75, 3, true);
    ASSERT_EQ(lines.size(), 4u);
    // The free space is shared among the gaps between words: two words have one gap, which takes
    // all 25.
    EXPECT_FLOAT_EQ(lines[0].spaceExtra, (75.0f - 50.0f) / 1); // "aa bb"
    EXPECT_FLOAT_EQ(lines[1].spaceExtra, 0);                   // "cc dd" ends the paragraph
    EXPECT_FLOAT_EQ(lines[2].spaceExtra, 0);                   // one word
    EXPECT_FLOAT_EQ(lines[3].spaceExtra, 0);
}

TEST_F(TextElement, AlignmentMovesLines)
{
    struct Case
    {
        uint32_t alignment;
        bool wrap;
        float x, y;
    };
    // Centring gives (100 - 20) / 2 = 40. Unwrapped right alignment measures against the widest
    // line, 20 - 20 = 0, where the frame would have given 80. Bottom gives 100 - 20 = 80.
    const Case cases[] = {
        {1, true, 40, 0},             // centred in the frame
        {2, false, 0, 0},             // right, against the widest line (itself)
        {0x100, true, 0, 40},         // middle: (100 - 20) / 2
        {0x200, true, 0, 80},         // bottom
        {0x200, false, 0, 0},         // without wrapping no vertical alignment
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        const std::vector<ElementLine> lines = Layout("ab", 100, c.alignment, c.wrap);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FLOAT_EQ(lines[0].x, c.x);
        EXPECT_FLOAT_EQ(lines[0].y, c.y);
    }
}
} // namespace
