// The rank titles of a value and the rank ladder of a high score: its recorded draws (rungs,
// colours, marker, the character's place and frame), its character choice, and its pixels on EGL.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "GameSurface.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;
using gamefixture::TextOfValue;

RValue RankArray(const std::vector<double>& values)
{
    const RValue array = Builtin("array_create", {qfl::Real(static_cast<double>(values.size()))});
    for (size_t i = 0; i < values.size(); ++i)
        Builtin("array_set", {array, qfl::Real(static_cast<double>(i)), qfl::Real(values[i])});
    return array;
}
void RankSave(const qfl::MemberName& field, const RValue& value)
{
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), field, value);
}
// A ladder for `highScore` at (x, y) showing character `character`.
RValue RankLadder(gamefixture::Game& game, const RValue& highScore, double x, double y, double character = 0)
{
    RankSave(game::var::characterIndex, qfl::Real(character));
    const RValue ladder = game.Keep(game.Call().frame.New(game::cls::RankDisplay, highScore));
    qfl::Set(qfl::ToObject(ladder), game::var::x, qfl::Real(x));
    qfl::Set(qfl::ToObject(ladder), game::var::y, qfl::Real(y));
    return ladder;
}
} // namespace

// The title of a value: the bands from 5 up with both ends, nothing between bands or below 5.
TEST(GameRank, AValueEarnsTheTitleOfItsBand)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    struct RankCase
    {
        RValue value;
        const char* key;
    };
    const RankCase cases[] = {
        {qfl::Real(4), "rank_none"},           {qfl::Real(-1), "rank_none"},
        {qfl::Real(9.5), "rank_none"},         {qfl::Undefined(), "rank_none"},
        {qfl::Real(5), "rank_first_steps"},    {qfl::Real(9), "rank_first_steps"},
        {qfl::Real(10), "rank_greenhorn"},     {qfl::Real(19.000001), "rank_greenhorn"},
        {qfl::Real(55), "rank_grandmaster"},   {qfl::Real(99), "rank_beyond_godlike"},
        {qfl::Real(100), "rank_ultimate_being"}, {qfl::Real(1000), "rank_ultimate_being"},
    };
    for (const RankCase& c : cases)
        EXPECT_EQ(TextOfValue(f.Call(game::qfl_Script_get_rank, c.value)), std::string(c.key) + "@en")
            << TextOfValue(c.value);
}

// The ladder's draws for high scores below the first rung, in the middle, on the top rung, between
// rungs and not a number: the titles reached with their colours and places, the marker, the
// character's place and idle frame, white afterwards.
TEST(GameRank, TheLadderDrawsTheRungsReachedAndTheCharacterOnTheCurrentOne)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    struct Text
    {
        std::string key;
        double colour;
    };
    struct LadderCase
    {
        const char* what;
        RValue highScore;
        std::vector<Text> titles;
        int current; // the marked rung, -1 for none
    };
    const std::vector<Text> all = {{"rank_first_steps", 0x3074C8},   {"rank_greenhorn", 0x3074C8},
                                   {"rank_hardened", 0x3074C8},      {"rank_veteran", 0x3074C8},
                                   {"rank_expert", 0x3074C8},        {"rank_grandmaster", 0x3074C8},
                                   {"rank_superhuman", 0x3074C8},    {"rank_overlord", 0x3074C8},
                                   {"rank_godlike", 0x3074C8},       {"rank_beyond_godlike", 0x3074C8},
                                   {"rank_ultimate_being", 0x1A1A1A}};
    const LadderCase cases[] = {
        {"3", qfl::Real(3), {}, -1},
        {"25", qfl::Real(25), {{"rank_first_steps", 0x3074C8}, {"rank_greenhorn", 0x3074C8}, {"rank_hardened", 0x1A1A1A}}, 2},
        {"100", qfl::Real(100), all, 10},
        {"1000", qfl::Real(1000), all, 10},
        {"9.5", qfl::Real(9.5), {{"rank_first_steps", 0x1A1A1A}}, 0},
        {"undefined", qfl::Undefined(), {}, -1},
        {"a text", qfl::Text("50"), {}, -1},
    };
    const double x = 40, y = 120;
    for (const LadderCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue ladder = RankLadder(game, c.highScore, x, y, 2);
        qfl::Set(qfl::ToObject(ladder), game::var::mElapsed, qfl::Real(0.75));
        BuiltinRecorder recorder({"draw_sprite", "draw_set_colour", "draw_text_transformed"});
        f.CallMember(ladder, game::var::Draw);
        const auto texts = recorder.CallsOf("draw_text_transformed");
        ASSERT_EQ(texts.size(), c.titles.size());
        const auto colours = recorder.CallsOf("draw_set_colour");
        ASSERT_EQ(colours.size(), c.titles.size() + 1);
        for (size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_EQ(texts[i].Text(2), c.titles[i].key + "@en") << i;
            EXPECT_EQ(colours[i].Real(0), c.titles[i].colour) << i;
            EXPECT_EQ(std::vector<double>({texts[i].Real(0), texts[i].Real(1), texts[i].Real(3), texts[i].Real(4),
                                           texts[i].Real(5)}),
                      std::vector<double>({x + 1 + 10.0 * i, y + 8 - 10.0 * i, 0.225, 0.225, 0}))
                << i;
        }
        EXPECT_EQ(colours.back().Real(0), 0xFFFFFF);
        const auto sprites = recorder.CallsOf("draw_sprite");
        ASSERT_EQ(sprites.size(), c.current >= 0 ? 3u : 2u);
        EXPECT_EQ(Number(sprites[0].args[0]), game::spr::spr_rank_panel.index);
        EXPECT_EQ(std::vector<double>({sprites[0].Real(1), sprites[0].Real(2), sprites[0].Real(3)}),
                  std::vector<double>({0, x, y}));
        if (c.current >= 0)
        {
            EXPECT_EQ(Number(sprites[1].args[0]), game::spr::spr_rank_rung.index);
            EXPECT_EQ(std::vector<double>({sprites[1].Real(1), sprites[1].Real(2), sprites[1].Real(3)}),
                      std::vector<double>({c.current == 10 ? 1.0 : 0.0, x + 10.0 * c.current, y - 10.0 * c.current}));
        }
        const auto& character = sprites.back();
        EXPECT_EQ(Number(character.args[0]), game::spr::s_RevozorIdle.index);
        // floor(0.75 × 10) = 7, modulo the idle's four frames.
        EXPECT_EQ(std::vector<double>({character.Real(1), character.Real(2), character.Real(3)}),
                  std::vector<double>({3, x + 10.0 * c.current + (c.current == 10 ? 18 : 0), y - 10.0 * c.current}));
    }

    // PostUpdate counts dt2, also while dt is 0.
    const RValue ladder = RankLadder(game, qfl::Real(25), x, y);
    qfl::SetGlobal(game::glob::dt, qfl::Real(0));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(0.25));
    f.CallMember(ladder, game::var::PostUpdate);
    f.CallMember(ladder, game::var::PostUpdate);
    EXPECT_EQ(Real(qfl::Get(ladder, game::var::mElapsed)), 0.5);

    // A character without an idle sprite is not drawn; the ladder still is.
    const RValue record = Builtin("array_get", {qfl::Global(game::glob::characters), qfl::Real(3)});
    Builtin("array_set", {record, qfl::Real(0), qfl::Text("Nobody")});
    const RValue nobody = RankLadder(game, qfl::Real(25), x, y, 3);
    BuiltinRecorder recorder({"draw_sprite", "draw_text_transformed"});
    f.CallMember(nobody, game::var::Draw);
    EXPECT_EQ(recorder.CallsOf("draw_sprite").size(), 2u);
    EXPECT_EQ(recorder.CallsOf("draw_text_transformed").size(), 3u);
}

// A saved choice of random or everything gives a random unlocked character, kept for the ladder's
// life; a saved character is used as it is.
TEST(GameRank, TheLadderChoosesItsCharacterOnce)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    RankSave(game::var::unlockedCharacters, RankArray({0, 1, 2, 3, 4, 5}));
    RankSave(game::var::excludedCharacters, RankArray({}));
    RankSave(game::var::excludedPremiumCharacters, RankArray({0, 1}));
    for (double choice : {-1.0, -2.0})
    {
        const RValue ladder = RankLadder(game, qfl::Real(25), 40, 120, choice);
        const double chosen = Real(qfl::Get(ladder, game::var::mCharIndex));
        EXPECT_TRUE(chosen >= 0 && chosen <= 5) << chosen;
        BuiltinRecorder recorder({"draw_sprite"});
        for (int i = 0; i < 5; ++i)
        {
            f.CallMember(ladder, game::var::Draw);
            f.Call(game::qfl_Script_character_get_random_unlocked);
        }
        for (const auto& call : recorder.CallsOf("draw_sprite"))
            if (Number(call.args[0]) != game::spr::spr_rank_panel.index &&
                Number(call.args[0]) != game::spr::spr_rank_rung.index)
            {
                EXPECT_EQ(TextOfValue(Builtin("sprite_get_name", {call.args[0]})),
                          "s_" + TextOfValue(f.Call(game::qfl_Script_get_character_asset_name, qfl::Real(chosen))) +
                              "Idle");
            }
        EXPECT_EQ(Real(qfl::Get(ladder, game::var::mCharIndex)), chosen);
    }
    EXPECT_EQ(Real(qfl::Get(RankLadder(game, qfl::Real(25), 40, 120, 7), game::var::mCharIndex)), 7);
}

// Pixels of the ladder for 25 at (40, 120): the panel's colour at its origin, the marker at rung 2,
// and the title glyphs in the two title colours only.
TEST(GameRank, TheLadderShowsItsPanelMarkerAndTitles)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue ladder = RankLadder(game, qfl::Real(25), 40, 120);
    const host::FrameImage image = gamesurface::Draw(160, 200, [&] { f.CallMember(ladder, game::var::Draw); }, "ladder25");
    auto at = [&](int px, int py) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(py) * image.width + px) * 4];
        return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    };
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    const uint32_t panel = content::FrameColour(game::spr::spr_rank_panel.index, 0);
    EXPECT_TRUE(near(at(40, 120), panel)) << std::hex << at(40, 120);
    // The marker (8 x 8 about its centre) at rung 2's place (60, 100), below the character's feet.
    EXPECT_TRUE(near(at(60, 102), content::FrameColour(game::spr::spr_rank_rung.index, 0))) << std::hex << at(60, 102);

    // The three title rows: every pixel that is not the panel's is one of the two title colours,
    // and both are there.
    int passed = 0, current = 0, other = 0;
    for (int i = 0; i < 3; ++i)
        for (int py = 128 - 10 * i - 4; py <= 128 - 10 * i + 4; ++py)
            for (int px = 41 + 10 * i; px < 72; ++px)
            {
                const uint32_t c = at(px, py);
                if (near(c, panel)) continue;
                if (near(c, 0x3074C8))
                    ++passed;
                else if (near(c, 0x1A1A1A))
                    ++current;
                else
                    ++other;
            }
    EXPECT_GT(passed, 0);
    EXPECT_GT(current, 0);
    EXPECT_EQ(other, 0);
}
