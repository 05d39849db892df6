// draw_highscore on the batch: names from the left edge, scores ending at the right edge, one line
// per tenth of the height.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "DrawTest.h"
#include "FontFixture.h"
#include "Function/Function_Interaction.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Run/Run_Score.h"

namespace
{
// Every glyph the table needs advances 7 and draws one 4 x 21 rectangle of the page, one pixel in.
class HighscoreDraw : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
        std::vector<uint8_t> rgba(32 * 32 * 4, 255);
        std::vector<datafile::FontGlyphEntry> glyphs;
        for (char c : std::string("0123456789<>abcdnoy"))
        {
            datafile::FontGlyphEntry g = fonttest::Glyph(static_cast<uint16_t>(c), 7, 21);
            g.x = g.y = 2;
            g.width = 4;
            g.offset = 1;
            glyphs.push_back(g);
        }
        ASSERT_TRUE(m_fonts.LoadOnPage({fonttest::Font("fnt_scores", glyphs)}, rgba, 32, 32));
        GR_Text_SetFont(0);
        GR_Batch_Flush();
        Code_Function_Free();
        InitInteractionFunctions();
        Score_ClearHighscores();
    }
    void TearDown() override
    {
        Code_Function_Free();
        Score_ClearHighscores();
        GR_Batch_Flush();
        GR_Text_Free();
        testgame::Remove();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }
    // The left and top of each glyph quad in the batch, then empties the batch.
    static std::vector<std::pair<float, float>> HighscoreQuads()
    {
        const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
        std::vector<std::pair<float, float>> out;
        for (size_t i = 0; i + 6 <= v.size(); i += 6)
            out.emplace_back(std::min({v[i].x, v[i + 1].x, v[i + 2].x, v[i + 4].x}),
                             std::min({v[i].y, v[i + 1].y, v[i + 2].y, v[i + 4].y}));
        GR_Batch_Reset();
        return out;
    }
    fonttest::LoadedFonts m_fonts;
};

TEST_F(HighscoreDraw, NamesStartAtTheLeftAndScoresEndAtTheRight)
{
    // Where a glyph drawn at (0, 0) lands: the font's own placement, which the table keeps.
    GR_Text_Draw("a", -1, -1, 0, 0);
    const std::pair<float, float> origin = HighscoreQuads().at(0);

    Call("highscore_add", {Str("ab"), R(120)});
    Call("highscore_add", {Str("c"), R(5)});
    Call("draw_highscore", {R(10), R(100), R(200), R(305)});
    const std::vector<std::pair<float, float>> q = HighscoreQuads();
    // "ab" "120", "c" "5", then eight lines of "<nobody>" "0".
    ASSERT_EQ(q.size(), 5u + 2u + 8u * 9u);
    const auto left = [&](float x) { return x + origin.first; };
    EXPECT_FLOAT_EQ(q[0].first, left(10)) << "the name starts at x1";
    EXPECT_FLOAT_EQ(q[1].first, left(17));
    EXPECT_FLOAT_EQ(q[2].first, left(200 - 21)) << "the score is 21 wide and ends at x2";
    EXPECT_FLOAT_EQ(q[4].first, left(200 - 7));
    EXPECT_FLOAT_EQ(q[0].second, 100 + origin.second);
    EXPECT_FLOAT_EQ(q[5].first, left(10));
    EXPECT_FLOAT_EQ(q[6].first, left(200 - 7));
    EXPECT_FLOAT_EQ(q[5].second - q[0].second, 20) << "the step is (305 - 100) / 10 in whole pixels";
    EXPECT_FLOAT_EQ(q.back().first, left(200 - 7));
    EXPECT_FLOAT_EQ(q.back().second - q[0].second, 9 * 20);
}
} // namespace
