// The score display (its text, pop, beat pulse and drawing state) and the two floating texts (rise
// with overshoot, growth, show times, hue cycle, restart), with their pixels on EGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GLTest.h"
#include "GameFixture.h"
#include "GameSurface.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;

double TextNum(const RValue& object, const qfl::MemberName& member)
{
    return Real(qfl::Get(object, member));
}
void TextTimes(double dt, double dt2)
{
    qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(dt2));
}
// The box of the pixels of one colour (0xBBGGRR) on a picture.
struct TextBox
{
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};
TextBox TextPixels(const host::FrameImage& image, uint32_t colour)
{
    TextBox box;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            if (std::abs(p[0] - static_cast<int>(colour & 0xFF)) > 2 ||
                std::abs(p[1] - static_cast<int>((colour >> 8) & 0xFF)) > 2 ||
                std::abs(p[2] - static_cast<int>((colour >> 16) & 0xFF)) > 2)
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.count;
        }
    return box;
}
} // namespace

// A new display shows "0"; SetDisplay pops it from 1.5 back to 1 over 0.4 s, dipping below 1 on
// the way; the beat pulse relaxes on dt2 (1.225 to 1.206 in one frame at 60 Hz).
TEST(ScoreDisplay, PopsAndRelaxes)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue display = game.Keep(f.New(game::cls::ScoreDisplay));
    EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(display, game::var::mScoreText)), "0");
    EXPECT_EQ(TextNum(display, game::var::mTextColor), 0x3046C8);
    f.CallMember(display, game::var::SetDisplay, qfl::Real(12));
    EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(display, game::var::mScoreText)), "12");
    double lowest = 2, first = 0;
    for (int i = 0; i < 30; ++i)
    {
        game.Frames(1);
        if (i == 0) first = TextNum(display, game::var::_scale);
        lowest = std::min(lowest, TextNum(display, game::var::_scale));
    }
    EXPECT_GT(first, 1.4) << "starts at 1.5";
    EXPECT_LT(lowest, 1);
    EXPECT_DOUBLE_EQ(TextNum(display, game::var::_scale), 1);

    qfl::Set(qfl::ToObject(display), game::var::_additionalScale, qfl::Real(1.225));
    TextTimes(0, 1.0 / 60);
    f.CallMember(display, game::var::Update);
    EXPECT_NEAR(TextNum(display, game::var::_additionalScale), 1.20625, 1e-9);
}

// The rise of FlavorText(70, 158, 134): 138.4 at 0.0625 s, its highest point 131.6 near 0.145 s,
// 134 from 0.25 s; hidden on the update that reaches its show time (1 s, 1.65 s for the points
// text); the hue turns 256 in 0.128 s of showing and stands still while hidden; a second Show
// restarts the rise and the time with the new text and keeps the hue.
TEST(FloatingText, RisesShowsAndRestarts)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    const RValue combo = game.Keep(f.New(game::cls::FlavorText, qfl::Real(70), qfl::Real(158), qfl::Real(134)));
    EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(combo, game::var::mText)), "DEFAULT");
    EXPECT_FALSE(qfl::Truth(qfl::Get(combo, game::var::mIsShowing)));
    f.CallMember(combo, game::var::Show, qfl::Text("NICE"));
    TextTimes(0, 0.0625);
    f.CallMember(combo, game::var::Update);
    EXPECT_NEAR(TextNum(combo, game::var::y), 138.38, 0.02);
    f.CallMember(combo, game::var::Show, qfl::Text("NICE"));
    double peak = 200, peakAt = 0;
    TextTimes(0, 0.001);
    for (int i = 1; i <= 300; ++i)
    {
        f.CallMember(combo, game::var::Update);
        if (TextNum(combo, game::var::y) < peak)
        {
            peak = TextNum(combo, game::var::y);
            peakAt = i * 0.001;
        }
    }
    EXPECT_NEAR(peak, 131.6, 0.05);
    EXPECT_NEAR(peakAt, 0.145, 0.002);
    EXPECT_DOUBLE_EQ(TextNum(combo, game::var::y), 134);

    struct ShowCase
    {
        RValue text;
        double step;
        int shownUpdates;
    };
    const RValue points = game.Keep(f.New(game::cls::ScoreMultiplierText, qfl::Real(70), qfl::Real(166), qfl::Real(154)));
    for (const ShowCase& c : {ShowCase{combo, 1.0 / 64, 63}, ShowCase{points, 0.05, 32}})
    {
        f.CallMember(c.text, game::var::Show, qfl::Text("X"));
        TextTimes(0, c.step);
        int shown = 0;
        while (shown < 200)
        {
            f.CallMember(c.text, game::var::Update);
            if (!qfl::Truth(qfl::Get(c.text, game::var::mIsShowing))) break;
            ++shown;
        }
        EXPECT_EQ(shown, c.shownUpdates);
        const double hue = TextNum(c.text, game::var::mHueShift);
        f.CallMember(c.text, game::var::Update);
        EXPECT_EQ(TextNum(c.text, game::var::mHueShift), hue) << "stands still while hidden";
    }

    const double before = TextNum(combo, game::var::mHueShift);
    f.CallMember(combo, game::var::Show, qfl::Text("GREAT!"));
    TextTimes(0, 0.032);
    for (int i = 0; i < 4; ++i)
        f.CallMember(combo, game::var::Update);
    EXPECT_NEAR(TextNum(combo, game::var::mHueShift) - before, 256, 1e-9) << "a full turn in 0.128 s";
    f.CallMember(combo, game::var::Show, qfl::Text("AWESOME!"));
    EXPECT_EQ(TextNum(combo, game::var::y), 158);
    EXPECT_EQ(TextNum(combo, game::var::mElapsed), 0);
    EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(combo, game::var::mText)), "AWESOME!");
    EXPECT_NEAR(TextNum(combo, game::var::mHueShift) - before, 256, 1e-9);
}

// "12" by the score display in its colour inside the predicted box, a Draw without a scale like
// scale 3, white and top left behind; "NICE" by the combo text at its end height: the pale hue
// layer over the dark one, 6 pixels higher.
TEST(ScoreTexts, DrawOnEGL)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    TextTimes(0, 0);
    const RValue display = game.Keep(f.New(game::cls::ScoreDisplay));
    qfl::Set(qfl::ToObject(display), game::var::mScoreText, qfl::Text("12"));
    const host::FrameImage given = gamesurface::Draw(
        260, 240, [&] { f.CallMember(display, game::var::Draw, qfl::Real(40), qfl::Real(40), qfl::Real(3)); },
        "score_display_12");
    const host::FrameImage plain = gamesurface::Draw(
        260, 240, [&] { f.CallMember(display, game::var::Draw, qfl::Real(40), qfl::Real(40)); }, "score_display_12_plain");
    EXPECT_EQ(given.rgba, plain.rgba) << "no scale draws as scale 3";
    EXPECT_EQ(Real(Builtin("draw_get_colour", {})), 0xFFFFFF);
    EXPECT_EQ(Real(Builtin("draw_get_valign", {})), 0);
    EXPECT_EQ(Real(Builtin("draw_get_halign", {})), 1);
    const TextBox score = TextPixels(given, 0x3046C8);
    ASSERT_GT(score.count, 50);
    const double oy = std::sin(0.55 * 1.12) * 3;
    EXPECT_NEAR((score.left + score.right) / 2.0, 129, 4);
    EXPECT_NEAR((score.top + score.bottom) / 2.0, 120 + oy, 6);
    EXPECT_GT(score.right - score.left, 40) << "two digits at 6.75 times the font";

    const RValue combo = game.Keep(f.New(game::cls::FlavorText, qfl::Real(70), qfl::Real(158), qfl::Real(134)));
    f.CallMember(combo, game::var::Show, qfl::Text("NICE"));
    TextTimes(0, 0.5);
    f.CallMember(combo, game::var::Update);
    ASSERT_EQ(TextNum(combo, game::var::y), 134);
    const host::FrameImage nice =
        gamesurface::Draw(420, 480, [&] { f.CallMember(combo, game::var::Draw); }, "flavor_text_nice");
    const double hue = std::fmod(std::floor(TextNum(combo, game::var::mHueShift)), 256);
    const uint32_t colour = static_cast<uint32_t>(Real(Builtin("make_color_hsv", {qfl::Real(hue), qfl::Real(50), qfl::Real(200)})));
    const TextBox dark = TextPixels(nice, 0x313131), pale = TextPixels(nice, colour);
    ASSERT_GT(dark.count, 50);
    ASSERT_GT(pale.count, 50);
    const double dx = std::sin(0.5 * 5) * 3, dy = std::sin(0.5 * 5.25) * 3;
    EXPECT_NEAR((pale.left + pale.right) / 2.0, 210 + dx, 4);
    EXPECT_NEAR((pale.top + pale.bottom) / 2.0, 132 * 3 + dy, 6);
    EXPECT_GE(dark.bottom - pale.bottom, 6) << "the dark layer shows below the pale one";
    EXPECT_LE(dark.top, pale.top);
}
