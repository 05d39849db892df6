// The font table: the FONT chunk in both entry layouts, damaged entries, glyph lookup with the
// missing-glyph box, line widths, sprite fonts and the table's slots and names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "FontFixture.h"
#include "Font/Font_Main.h"

namespace
{
using datafile::FontEntry;
using fonttest::Codes;
using fonttest::Glyph;

// Reads a 32-bit value at a byte offset from the start of the file. The copy avoids an unaligned
// read. The offset is not checked, so the caller must keep four bytes available there.
uint32_t FontTableWord(const std::vector<uint8_t>& file, uint32_t at)
{
    uint32_t v;
    std::memcpy(&v, file.data() + at, 4);
    return v;
}

TEST(FontChunk, BothLayoutsReadTheirFieldsByTheFormatByte)
{
    struct Case
    {
        uint8_t version;
        float storedSize;
        int32_t storedLineHeight;
        float size;
        int32_t lineHeight;
        int32_t ascenderOffset;
        bool sdf;
    };
    // The same field values are written for each row apart from the size and line height, so the
    // differences in the expected results come from the format byte and those two.
    const Case cases[] = {
        {17, 11.5f, 0, 11.5f, 14, 3, true},  // line height 0: the tallest glyph
        {17, -9.0f, 30, 9.0f, 30, 3, true},  // a negative size reads positive; a stored height is kept
        {16, 11.7f, 0, 11.0f, 14, 0, false}, // legacy: an integer size, no ascender or spread
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        fonttest::LoadedFonts fonts;
        // The tallest glyph, 14, stands in the middle, so a line height taken from the first or
        // the last glyph would be noticed.
        FontEntry f = fonttest::Font("fnt_a", {Glyph('A', 8, 12), Glyph('B', 9, 14), Glyph('C', 7, 9)});
        f.size = c.storedSize;
        f.bold = 1;
        // The first character sits in the low bits and the anti-alias setting in the top byte.
        // Read without separating them, the first character would be 50331688 instead of 40. The
        // stored 3 is expected as 2 below.
        f.range = 40u | (3u << 24);
        f.last = 90;
        f.scaleX = 2.0f;
        // Written in the legacy case too, where the expected value is 0.
        f.ascenderOffset = 3;
        f.ascender = 11;
        f.sdfSpread = 6;
        f.lineHeight = c.storedLineHeight;
        ASSERT_TRUE(fonts.Load({f}, c.version));
        const CFont* font = Font_Data(0);
        ASSERT_NE(font, nullptr);
        EXPECT_FLOAT_EQ(font->GetSize(), c.size);
        EXPECT_EQ(font->lineHeight, c.lineHeight);
        EXPECT_EQ(font->ascenderOffset, c.ascenderOffset);
        EXPECT_EQ(font->GetSDFEnabled(), c.sdf);
        EXPECT_TRUE(font->GetBold());
        EXPECT_FALSE(font->GetItalic());
        EXPECT_EQ(font->antiAlias, 2);
        EXPECT_EQ(font->GetFirst(), 40);
        EXPECT_EQ(font->GetLast(), 90);
        EXPECT_FLOAT_EQ(font->scaleX, 2.0f);
        // The face name inside the entry and the name the table looks fonts up by are separate
        // strings.
        EXPECT_STREQ(font->GetFontName(), "fnt_a face");
        EXPECT_EQ(font->glyphCount, 3);
        EXPECT_STREQ(Font_GetName(0), "fnt_a");
    }
}

TEST(FontChunk, AnEmptyEntryLeavesItsSlotEmpty)
{
    fonttest::LoadedFonts fonts;
    ASSERT_TRUE(fonts.Load({std::nullopt, fonttest::Font("fnt_b", {Glyph('A', 8)})}));
    // An empty entry still takes up its index, so fnt_b stays font 1 and indices match the file's
    // order. Count includes the empty slot; CountValid does not.
    EXPECT_EQ(Font_GetCount(), 2);
    EXPECT_FALSE(Font_Exists(0));
    EXPECT_EQ(Font_Data(0), nullptr);
    EXPECT_STREQ(Font_GetName(0), "<undefined>");
    // An index past the end gives the same name as an empty slot.
    EXPECT_STREQ(Font_GetName(7), "<undefined>");
    EXPECT_EQ(Font_Find("fnt_b"), 1);
    // The search is case-sensitive.
    EXPECT_EQ(Font_Find("FNT_B"), -1);
    EXPECT_EQ(Font_CountValid(), 1);
    std::vector<int32_t> ids;
    Font_GetIds(&ids);
    EXPECT_EQ(ids, std::vector<int32_t>{1});
}

// Glyph offsets and kerning counts that run past the chunk: the glyph is dropped with a line, the
// rest of the font stays usable.
TEST(FontChunk, GlyphsOutsideTheChunkAreSkippedWithALine)
{
    struct Case
    {
        const char* name;
        void (*patch)(std::vector<uint8_t>& file, const datafile::ChunkInfo& chunk);
    };
    const Case cases[] = {
        {"glyph offset past the chunk",
         [](std::vector<uint8_t>& file, const datafile::ChunkInfo& chunk)
         {
             // The chunk body starts with the font count, and the offsets of the entries follow
             // it, so the first entry's offset is at body + 4.
             const uint32_t entry = FontTableWord(file, chunk.bodyOffset + 4);
             // 64 bytes past the end of the chunk, so the glyph cannot be read from inside it.
             const uint32_t v = chunk.bodyOffset + chunk.size + 64;
             std::memcpy(file.data() + entry + 60, &v, 4); // the first glyph's offset
         }},
        {"kerning count past the chunk",
         [](std::vector<uint8_t>& file, const datafile::ChunkInfo& chunk)
         {
             const uint32_t entry = FontTableWord(file, chunk.bodyOffset + 4);
             // Follows the entry to its first glyph, whose kerning count is at byte 16. A count of
             // 65535 needs far more records than this small chunk holds.
             const uint32_t glyph = FontTableWord(file, entry + 60);
             const uint16_t huge = 0xFFFF;
             std::memcpy(file.data() + glyph + 16, &huge, 2);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        fonttest::LoadedFonts fonts;
        // The byte offsets used by the patches belong to layout 17, so the version given here must
        // stay in step with them.
        ASSERT_TRUE(fonts.Load({fonttest::Font("fnt_c", {Glyph('A', 8), Glyph('B', 9)})}, 17, c.patch));
        CFont* font = Font_Data(0);
        ASSERT_NE(font, nullptr);
        // The table closes up over the dropped glyph: 'B' is the one glyph left, and 'A' finds
        // nothing because the font has no box glyph.
        EXPECT_EQ(font->glyphCount, 1);
        EXPECT_EQ(font->FindGlyph('A', false), nullptr);
        ASSERT_NE(font->FindGlyph('B', false), nullptr);
        EXPECT_TRUE(console.Contains("glyph 0 of font fnt_c face lies outside the chunk and is skipped"))
            << console.Output();
    }
}

TEST(FontChunk, AnEntryOutsideTheChunkIsSkipped)
{
    ConsoleCapture console;
    fonttest::LoadedFonts fonts;
    ASSERT_TRUE(fonts.Load({fonttest::Font("fnt_d", {Glyph('A', 8)})}, 17,
                           [](std::vector<uint8_t>& file, const datafile::ChunkInfo& chunk)
                           {
                               // The entry starts inside the chunk but has just 8 bytes before its
                               // end, less than the fixed fields need. Checking the start offset
                               // alone would let it through.
                               const uint32_t v = chunk.bodyOffset + chunk.size - 8;
                               std::memcpy(file.data() + chunk.bodyOffset + 4, &v, 4);
                           }));
    EXPECT_FALSE(Font_Exists(0));
    EXPECT_TRUE(console.Contains("FONT: font 0 lies outside the chunk and is skipped")) << console.Output();
}

TEST(FontGlyphs, AMissingGlyphIsTheBoxWhenTheFontHasOne)
{
    fonttest::LoadedFonts fonts;
    // 0x25AF is the box character. Having one font with it and one without shows that the fallback
    // depends on the font's own glyphs.
    ASSERT_TRUE(fonts.Load({fonttest::Font("with_box", {Glyph('A', 8), Glyph(0x25AF, 6)}),
                            fonttest::Font("without_box", {Glyph('A', 8)})}));
    CFont* withBox = Font_Data(0);
    CFont* withoutBox = Font_Data(1);
    ASSERT_NE(withBox->FindGlyph('Q', false), nullptr);
    EXPECT_EQ(withBox->FindGlyph('Q', false)->character, 0x25AF);
    // A code point above 0xFFFF must reach the box as well.
    EXPECT_EQ(withBox->FindGlyph(0x1F600, false)->character, 0x25AF);
    EXPECT_EQ(withBox->GetGlyphAdvance('Q'), 6);
    EXPECT_EQ(withoutBox->FindGlyph('Q', false), nullptr);
    EXPECT_EQ(withoutBox->FindGlyph(0x25AF, false), nullptr);
    EXPECT_EQ(withoutBox->GetGlyphAdvance('Q'), 0);
}

// Every code point finds the glyph of its character (or the box, or nothing) in fonts loaded one
// after another into the same slots with as many glyphs each, whose lookups went before: what one
// font's lookups learnt never answers for the next.
TEST(FontGlyphs, EveryCodePointFindsItsOwnGlyphInEachFontLoadedAfterAnother)
{
    // The sets have matching glyph counts, 4 and 2, so a count cannot tell the fonts apart. The
    // answers do change: in slot 0, 'A' has its own glyph and then none, while 'B' goes from the
    // box to its own glyph; slot 1 gains a box in the second set.
    const std::vector<std::vector<FontEntry>> sets = {
        {fonttest::Font("first", {Glyph(' ', 3), Glyph('A', 8), Glyph('z', 6), Glyph(0x25AF, 5)}),
         fonttest::Font("plain", {Glyph('0', 4), Glyph('9', 4)})},
        {fonttest::Font("second", {Glyph('!', 2), Glyph('B', 7), Glyph(0x7F, 1), Glyph(0x100, 9)}),
         fonttest::Font("plain_again", {Glyph('1', 4), Glyph(0x25AF, 4)})},
    };
    for (size_t set = 0; set < sets.size(); ++set)
    {
        SCOPED_TRACE("font set " + std::to_string(set));
        // Declared inside the loop, so one set is unloaded before the next takes slots 0 and 1.
        fonttest::LoadedFonts fonts;
        ASSERT_TRUE(fonts.Load({sets[set][0], sets[set][1]}));
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            CFont* font = Font_Data(slot);
            ASSERT_NE(font, nullptr);
            // A plain scan of the glyph table, independent of FindGlyph and of anything it
            // remembers.
            const auto own = [font](uint32_t c) -> const FontGlyph* {
                for (int32_t i = 0; i < font->glyphCount; ++i)
                    if (font->glyphs[i]->character == c) return font->glyphs[i];
                return nullptr;
            };
            // The first pass may fill whatever the lookups remember; the second asks again and
            // must get the same answers. Going up to 299 takes in 0x7F and 0x100, on either side
            // of the 128 and 256 boundaries.
            for (int pass = 0; pass < 2; ++pass)
                for (uint32_t c = 0; c < 300; ++c)
                {
                    const FontGlyph* expected = own(c) != nullptr ? own(c) : own(0x25AF);
                    ASSERT_EQ(font->FindGlyph(c, false), expected) << "slot " << slot << ", code point " << c;
                }
        }
    }
}

TEST(FontGlyphs, LineWidthsUseScaleAndSpacingButNoKerning)
{
    fonttest::LoadedFonts fonts;
    // The pair of 'A' and 'V' has a kerning of -2, so a width that applied it would come out below
    // the expected 20.
    FontEntry f = fonttest::Font("fnt_w", {Glyph('A', 7), Glyph('V', 7, 10, {{'A', -2}})});
    f.scaleX = 1.5f;
    ASSERT_TRUE(fonts.Load({f}));
    CFont* font = Font_Data(0);
    const std::vector<uint32_t> av = Codes("AV");
    EXPECT_EQ(font->TextWidth(av.data(), 0), 20); // 10.5 truncated to 10, then 10 + 10.5
    // Spacing is added between characters but not after the last: 10.5 + 3 = 13.5 is cut to 13,
    // and 13 + 10.5 = 23.5 is cut to 23.
    EXPECT_EQ(font->TextWidth(av.data(), 3), 23);
    // Nothing is truncated here: 10.5 + 3 + 10.5 = 24.
    EXPECT_FLOAT_EQ(font->MeasureRun(av.data(), 2, 3), 24.0f);
    EXPECT_FLOAT_EQ(font->MeasureRun(av.data(), 1, 3), 13.5f); // spacing: 'V' follows
    EXPECT_EQ(font->TextWidth(Codes("").data(), 0), 0);
    EXPECT_EQ(font->GetLineHeight(), 10);
}

// ---- sprite fonts and the table ----------------------------------------------------------------

class SpriteFonts : public testing::Test
{
  protected:
    void TearDown() override
    {
        // Sprite fonts refer to sprites by index, so the fonts are released before the sprites.
        Font_Free();
        Sprite_FreeAll();
    }
    // Lists the characters in table order. Comparing with a sorted list therefore also checks the
    // order, in which an appended space comes first.
    static std::vector<uint32_t> Characters(const CFont* font)
    {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < font->glyphCount; ++i)
            out.push_back(font->glyphs[i]->character);
        return out;
    }
};

TEST_F(SpriteFonts, TheMapGivesOneGlyphPerFrameAndASpaceWhenItHasNone)
{
    // Three frames of 12 by 16, so a fixed-width glyph advances by 12 plus the separation, and the
    // line height is 16.
    fonttest::CodeSprite sprite(3, 12, 16, 2);
    struct Case
    {
        const char* map;
        bool proportional;
        int32_t separation;
        std::vector<uint32_t> characters;
        int32_t spaceShift;
    };
    const Case cases[] = {
        {"AB", false, 1, {' ', 'A', 'B'}, 13},     // appended space: the larger advance
        {"A B", false, 1, {' ', 'A', 'B'}, 13},    // a space from frame 1, none appended
        {"ABCDE", false, 0, {' ', 'A', 'B', 'C'}, 12}, // frame count characters kept, then a space
        {"AB", true, 2, {' ', 'A', 'B'}, 12},      // proportional: trimmed width + separation
        {"", false, 0, {' '}, 12},                 // an empty map: a space as wide as the sprite
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.map);
        // Each case adds its own font, so a font's index equals the position of its row. The
        // checks after the loop rely on this for fonts 1 and 3; moving rows means changing those
        // numbers.
        const int32_t index = Font_AddSpriteExt(sprite.index, c.map, c.proportional, c.separation);
        ASSERT_GE(index, 0);
        CFont* font = Font_Data(index);
        EXPECT_EQ(Characters(font), c.characters);
        EXPECT_EQ(font->FindGlyph(' ', false)->shift, c.spaceShift);
        EXPECT_EQ(font->lineHeight, 16);
        EXPECT_EQ(font->sprite, sprite.index);
    }
    const CFont* spaced = Font_Data(1);
    EXPECT_EQ(spaced->glyphs[0]->width, 1); // the space is frame 1
    const CFont* proportional = Font_Data(3);
    EXPECT_EQ(proportional->glyphs[1]->offset, -2);
}

TEST_F(SpriteFonts, OnlyBitmapSpritesWithFramesMakeFonts)
{
    fonttest::CodeSprite skeleton(1, 8, 8, 0, SPRITE_TYPE_SKELETON);
    fonttest::CodeSprite noFrames(0, 8, 8);
    // A skeleton sprite, a sprite without frames and an index with no sprite are refused with -1,
    // and the count below shows that none of them took a slot.
    EXPECT_EQ(Font_AddSprite(skeleton.index, 32, false, 0), -1);
    EXPECT_EQ(Font_AddSpriteExt(noFrames.index, "A", false, 0), -1);
    EXPECT_EQ(Font_AddSprite(999, 32, false, 0), -1);
    EXPECT_EQ(Font_GetCount(), 0);
}

TEST_F(SpriteFonts, TheTableGrowsByFiveAndKeepsItsSlots)
{
    fonttest::CodeSprite sprite(4, 8, 8);
    // Six fonts exceed the first block of five, so the last one forces the table to grow.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Font_AddSprite(sprite.index, 65, false, 0), i);
    // Kept to show that deleting and adding fonts elsewhere leaves this font's object where it is.
    const CFont* third = Font_Data(2);
    EXPECT_STREQ(Font_GetName(5), "__newfont5");
    // Four frames starting from character 65 give A to D, and a space is added because the range
    // has none.
    EXPECT_EQ(Characters(Font_Data(5)), (std::vector<uint32_t>{' ', 'A', 'B', 'C', 'D'}));
    EXPECT_EQ(Font_Delete(4), 1);
    EXPECT_EQ(Font_Delete(4), 0);
    // Deleting empties the slot without shortening the table, so the next font gets index 6 and
    // not the free 4.
    EXPECT_EQ(Font_GetCount(), 6);
    EXPECT_EQ(Font_AddSprite(sprite.index, 65, false, 0), 6);
    EXPECT_STREQ(Font_GetName(6), "__newfont6");
    EXPECT_EQ(Font_Data(2), third);
    // Replacing puts new glyphs into the slot but keeps its index and its name.
    EXPECT_EQ(Font_ReplaceSpriteExt(2, sprite.index, "xy", false, 0), 1);
    EXPECT_STREQ(Font_GetName(2), "__newfont2");
    EXPECT_EQ(Characters(Font_Data(2)), (std::vector<uint32_t>{' ', 'x', 'y'}));
    // An invalid sprite, and below it a slot beyond the table, are both answered with 0.
    EXPECT_EQ(Font_ReplaceSpriteExt(2, 999, "xy", false, 0), 0);
    EXPECT_EQ(Font_ReplaceSprite(40, sprite.index, 65, false, 0), 0);
}
} // namespace
