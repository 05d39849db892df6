// The platformer entity and the player on the deterministic play field: standing, running, the
// variable and double jumps, ledges and side walls, jumping over and dying on discs, the landing's
// scoring events, the death sequence, animation ends, sprite sets, the flash and the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "GLTest.h"
#include "GameSurface.h"
#include "PlayerField.h"
#include "Support/DS_Tables.h"

namespace
{
using playerfield::FrameRecord;
using playerfield::kKeyLeft;
using playerfield::kKeyRight;
using playerfield::kKeySpace;
using playerfield::PlayerField;

using Keys = std::set<int32_t>;
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();
constexpr double kTolerance = 1e-4;

// What one frame of a trace is to show; kAny (or "") leaves a field unchecked, events are always
// checked.
struct PlayerExpect
{
    int frame;
    const char* state;
    const char* sprite;
    double x, y, vx, vy, inAir;
    std::vector<int32_t> events;
};

void PlayerCheck(const std::vector<FrameRecord>& trace, const std::vector<PlayerExpect>& expected)
{
    for (const PlayerExpect& e : expected)
    {
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        ASSERT_LE(static_cast<size_t>(e.frame), trace.size());
        const FrameRecord& r = trace[static_cast<size_t>(e.frame - 1)];
        if (*e.state != 0) { EXPECT_EQ(r.state, e.state); }
        if (*e.sprite != 0) { EXPECT_EQ(r.sprite, e.sprite); }
        const std::pair<double, double> numbers[] = {
            {e.x, r.x}, {e.y, r.y}, {e.vx, r.vx}, {e.vy, r.vy}, {e.inAir, r.inAir}};
        for (const auto& [want, got] : numbers)
            if (!std::isnan(want)) { EXPECT_NEAR(got, want, kTolerance); }
        EXPECT_EQ(playerfield::Events(r), e.events);
    }
}

// A scenario run twice on fresh fields: both runs give the same trace, which is returned.
template <typename Setup, typename KeysOf>
std::vector<FrameRecord> PlayerTrace(int frames, Setup setup, KeysOf keysOf)
{
    std::vector<FrameRecord> traces[2];
    for (auto& trace : traces)
    {
        PlayerField field;
        EXPECT_TRUE(field.Ready());
        if (!field.Ready()) return {};
        setup(field);
        trace = field.Run(frames, keysOf);
    }
    EXPECT_EQ(traces[0].size(), traces[1].size());
    for (size_t i = 0; i < traces[0].size() && i < traces[1].size(); ++i)
    {
        const FrameRecord &a = traces[0][i], &b = traces[1][i];
        EXPECT_TRUE(a.state == b.state && a.sprite == b.sprite && a.x == b.x && a.y == b.y && a.vx == b.vx &&
                    a.vy == b.vy && a.inAir == b.inAir && playerfield::Events(a) == playerfield::Events(b))
            << "frame " << i + 1;
    }
    return traces[0];
}

// How many times event `evt` was posted in a trace.
int PlayerCount(const std::vector<FrameRecord>& trace, int32_t evt)
{
    int n = 0;
    for (const FrameRecord& r : trace)
        for (int32_t e : playerfield::Events(r))
            n += e == evt ? 1 : 0;
    return n;
}

void PlayerDefault(PlayerField& field)
{
    field.Player();
}
} // namespace

// Standing still, then Right held from frame 3 and released in frame 9.
TEST(GamePlayer, StandsRunsAndStopsOnTheFloor)
{
    const auto trace =
        PlayerTrace(12, PlayerDefault, [](int i) { return i >= 3 && i < 9 ? Keys{kKeyRight} : Keys{}; });
    PlayerCheck(trace, {
                           {1, "IDLE", "idle", 80, 189.998333, 0, -0.1, 0, {}},
                           {2, "IDLE", "idle", 80, 189.998333, 0, kAny, 0, {}},
                           {3, "RUN", "idle", 80, kAny, 0, kAny, 0, {}},
                           {4, "RUN", "run", 80, kAny, 0, kAny, 0, {9}},
                           {5, "RUN", "run", 81.53333, kAny, 92, kAny, 0, {}},
                           {6, "RUN", "run", 83.37333, kAny, 110.4, kAny, 0, {}},
                           {7, "RUN", "run", 85.27467, 189.998333, 114.08, kAny, 0, {}},
                           {9, "IDLE", "run", kAny, kAny, 22.9632, kAny, 0, {}},
                           {10, "IDLE", "idle", kAny, kAny, kAny, kAny, 0, {}},
                       });
    for (size_t i = 1; i < trace.size(); ++i)
        EXPECT_NEAR(trace[i].vy, 0, 1e-3) << "frame " << i + 1;
    EXPECT_EQ(trace[3].events[0].text, "facing=1 x=80 y=190");
}

// A tap, a held jump and a double jump.
TEST(GamePlayer, TappedHeldAndDoubleJumps)
{
    const auto tap = PlayerTrace(26, PlayerDefault, [](int i) { return i == 3 ? Keys{kKeySpace} : Keys{}; });
    PlayerCheck(tap, {
                         {3, "JUMP", "idle", kAny, kAny, kAny, kAny, kAny, {}},
                         {4, "JUMP", "jump", 80, 187.08167, 0, -175, 1, {8}},
                         {12, "JUMP", "jump", kAny, 175.74833, kAny, -15, kAny, {}},
                         {13, "FALL", "jump", kAny, kAny, kAny, 5, kAny, {}},
                         {14, "FALL", "fall", kAny, kAny, kAny, kAny, kAny, {}},
                         {22, "FALL", "fall", kAny, 189.998333, kAny, kAny, 0, {}},
                         {23, "IDLE", "fall", kAny, kAny, kAny, kAny, 0, {}},
                         {24, "IDLE", "land", kAny, kAny, kAny, kAny, 0, {16}},
                     });
    EXPECT_EQ(tap[3].events[0].text, "x=80 y=190");
    EXPECT_EQ(tap[23].events[0].text, "rotoCount=0");

    const auto held =
        PlayerTrace(50, PlayerDefault, [](int i) { return i >= 3 && i <= 40 ? Keys{kKeySpace} : Keys{}; });
    PlayerCheck(held, {
                          {4, "JUMP", "jump", kAny, kAny, kAny, -194.1667, kAny, {8}},
                          {27, "JUMP", "jump", kAny, 130.54, kAny, kAny, kAny, {}},
                          {46, "FALL", "fall", kAny, 189.998333, kAny, kAny, 0, {}},
                          {47, "IDLE", "fall", kAny, kAny, kAny, kAny, 0, {}},
                          {48, "IDLE", "land", kAny, kAny, kAny, kAny, 0, {16}},
                      });

    // Space in 3-5 and 12, and again in 20 before the landing, which does nothing.
    const auto twice = PlayerTrace(
        40, PlayerDefault,
        [](int i) { return (i >= 3 && i <= 5) || i == 12 || i == 20 ? Keys{kKeySpace} : Keys{}; });
    PlayerCheck(twice, {
                           {12, "DOUBLEJUMP", "jump", kAny, kAny, kAny, -72.5, kAny, {}},
                           {13, "DOUBLEJUMP", "doublejump", kAny, kAny, kAny, -175, kAny, {13}},
                           {20, "DOUBLEJUMP", "doublejump", kAny, kAny, kAny, kAny, kAny, {}},
                           {21, "DOUBLEJUMP", "doublejump", kAny, kAny, kAny, kAny, kAny, {}},
                           {22, "FALL", "doublejump", kAny, kAny, kAny, kAny, kAny, {}},
                           {38, "IDLE", "land", kAny, kAny, kAny, kAny, 0, {16}},
                       });
    EXPECT_EQ(PlayerCount(twice, 8), 1);
    EXPECT_EQ(PlayerCount(twice, 13), 1);
}

// Off a ledge (floor 0..100) and into a side wall, both at full running speed from the start.
TEST(GamePlayer, LedgesKeepTheGroundThreeFramesAndSideWallsStopTheRun)
{
    const auto fast = [](PlayerField& field)
    {
        field.Player();
        qfl::Set(qfl::ToObject(field.player), game::var::mTargetSpeed, qfl::Real(115));
    };
    const auto ledge = [&](PlayerField& field)
    {
        field.game.Call().frame.CallMember(PlayerField::Hitbox(field.floor, 0), game::var::Init, qfl::Real(0),
                                           qfl::Real(0), qfl::Real(100), qfl::Real(16));
        fast(field);
    };
    const auto off = PlayerTrace(20, ledge, [](int) { return Keys{kKeyRight}; });
    PlayerCheck(off, {
                         {1, "RUN", "idle", kAny, kAny, 110.4, kAny, 0, {}},
                         {15, "RUN", "run", kAny, kAny, kAny, kAny, 0, {}},
                         {16, "RUN", "run", kAny, kAny, kAny, kAny, 1, {}},
                         {17, "RUN", "run", kAny, kAny, kAny, kAny, 2, {}},
                         {18, "RUN", "run", kAny, kAny, kAny, kAny, 3, {}},
                         {19, "FALL", "run", kAny, kAny, kAny, kAny, 4, {}},
                         {20, "FALL", "fall", kAny, kAny, kAny, kAny, 5, {}},
                     });
    // Space in any of the three frames after the last contact is a ground jump.
    for (int press = 16; press <= 18; ++press)
    {
        SCOPED_TRACE("Space in " + std::to_string(press));
        const auto jump = PlayerTrace(press + 1, ledge,
                                      [press](int i) {
                                          return i == press ? Keys{kKeyRight, kKeySpace} : Keys{kKeyRight};
                                      });
        EXPECT_EQ(jump[static_cast<size_t>(press - 1)].state, "JUMP");
        EXPECT_EQ(playerfield::Events(jump.back()), (std::vector<int32_t>{8}));
    }

    const auto wall = PlayerTrace(
        25,
        [&](PlayerField& field)
        {
            field.Wall(120, 150, 16, 56);
            fast(field);
        },
        [](int) { return Keys{kKeyRight}; });
    PlayerCheck(wall, {{1, "RUN", "idle", 81.84, kAny, 110.4, kAny, 0, {}},
                       {17, "RUN", "run", 111.99833, kAny, kAny, kAny, 0, {}},
                       {25, "RUN", "run", 111.99833, 189.998333, kAny, kAny, 0, {}}});
}

// Running into a harmful disc, and jumping over it instead.
TEST(GamePlayer, DiesOnADiscAndScoresADiscJumpedOver)
{
    const auto disc = [](PlayerField& field)
    {
        field.Disc(100, 184);
        field.Player(40, 190);
    };
    const auto death = PlayerTrace(70, disc, [](int) { return Keys{kKeyRight}; });
    PlayerCheck(death, {
                           {26, "RUN", "run", 85.5208, kAny, 115, kAny, 0, {}},
                           {27, "RUN", "run", 85.5208, kAny, 0, 0, 0, {}},
                           {28, "DEATH", "run", 85.5208, kAny, 0, 0, kAny, {}},
                           {29, "DEATH", "run", kAny, kAny, kAny, kAny, kAny, {14}},
                           {58, "DEATH", "run", kAny, kAny, kAny, kAny, kAny, {}},
                           {59, "DEATH", "death", kAny, kAny, kAny, -350, kAny, {15}},
                       });
    // Collisions are off and the clamp no longer applies: the body goes below the floor line.
    EXPECT_GT(death[28].y, 190);
    EXPECT_EQ(PlayerCount(death, 15), 1);

    const auto over =
        PlayerTrace(56, disc,
                    [](int i) {
                        return i >= 10 && i <= 30 ? Keys{kKeyRight, kKeySpace} : Keys{kKeyRight};
                    });
    PlayerCheck(over, {
                          {11, "JUMP", "jump", kAny, kAny, kAny, kAny, kAny, {8}},
                          {30, "JUMP", "jump", kAny, kAny, kAny, kAny, kAny, {10}},
                          {53, "FALL", "fall", kAny, 189.998333, kAny, kAny, 0, {}},
                          {55, "RUN", "landrun", kAny, kAny, kAny, kAny, 0, {16, 11, 9}},
                      });
    ASSERT_EQ(over[29].events.size(), 1u);
    EXPECT_NE(over[29].events[0].text.find("currentCount=1"), std::string::npos);
    ASSERT_EQ(over[54].events.size(), 3u);
    EXPECT_EQ(over[54].events[0].text, "rotoCount=1");
    EXPECT_EQ(over[54].events[1].text, "array=[ [ 100,184,ref sprite 1050,0 ] ] hypeMode=0");
    EXPECT_EQ(PlayerCount(over, 14), 0);
}

// A fatal hit in the frame of a floor contact: the player dies without landing or scoring.
TEST(GamePlayer, AFatalHitAtALandingPostsNoLandingOrScore)
{
    PlayerField field;
    ASSERT_TRUE(field.Ready());
    const RValue scored = field.Disc(60, 150, 12, false);
    field.Player();
    // A tap jump over the harmless disc at x 60 (marked by hand), landing in frame 22; a harmful
    // disc is put where the player will touch down in that frame.
    QFLObject* p = qfl::ToObject(field.player);
    for (int i = 1; i <= 21; ++i)
        field.Frame(i == 3 ? Keys{kKeySpace} : Keys{});
    qfl::Set(qfl::ToObject(scored), game::var::mJumpedOver, qfl::Bool(true));
    field.game.Call().frame.Call(game::fn::ds_list_add, qfl::Get(p, game::var::mJumpedOverList),
                                 qfl::GetBuiltin(qfl::ToObject(scored), game::builtin::id));
    field.Disc(80, 184);
    std::vector<FrameRecord> after;
    for (int i = 22; i <= 26; ++i)
        after.push_back(field.Frame({}));
    EXPECT_LE(gamefixture::Real(qfl::Get(p, game::var::mHealth)), 0);
    EXPECT_EQ(after[1].state, "DEATH");
    for (const FrameRecord& r : after)
        for (int32_t evt : playerfield::Events(r))
            EXPECT_TRUE(evt != 16 && evt != 11 && evt != 8) << evt;
}

// A disc jumped over and then destroyed (or put back into its pool) before the landing is skipped.
TEST(GamePlayer, ADiscGoneBeforeTheLandingIsNotScored)
{
    PlayerField field;
    ASSERT_TRUE(field.Ready());
    const RValue gone = field.Disc(100, 184);
    const RValue kept = field.Disc(110, 184);
    field.Player(40, 190);
    std::vector<FrameRecord> trace;
    for (int i = 1; i <= 56; ++i)
    {
        trace.push_back(field.Frame(i >= 10 && i <= 30 ? Keys{kKeyRight, kKeySpace} : Keys{kKeyRight}));
        if (i == 40) gamefixture::Builtin("instance_destroy", {gone});
    }
    EXPECT_EQ(PlayerCount(trace, 10), 2);
    EXPECT_EQ(PlayerCount(trace, 16), 1);
    for (const FrameRecord& r : trace)
        for (const auto& m : r.events)
        {
            if (m.evt == 16) { EXPECT_EQ(m.text, "rotoCount=1"); }
            if (m.evt == 11) { EXPECT_EQ(m.text, "array=[ [ 110,184,ref sprite 1050,0 ] ] hypeMode=0"); }
        }
    const std::string keptId =
        gamefixture::TextOfValue(qfl::GetBuiltin(qfl::ToObject(kept), game::builtin::id));
    EXPECT_EQ(playerfield::DiscCalls().back(), "OnScored:" + keptId);
}

// Animation end on each of the six sprites of the platformer's map.
TEST(GamePlayer, AnimationEndHoldsTheAirSpritesAndEndsTheLandings)
{
    PlayerField field;
    ASSERT_TRUE(field.Ready());
    QFLObject* p = qfl::ToObject(field.Player());
    const auto sprite = [&](const char* key) {
        return gamefixture::Builtin("ds_map_find_value", {qfl::Get(p, game::var::mSprites), qfl::Text(key)});
    };
    const struct
    {
        const char* shown;
        const char* after;
        double image;
    } cases[] = {{"fall", "fall", 1},   {"jump", "jump", 1},   {"land", "idle", 0},
                 {"landrun", "run", 0}, {"idle", "idle", 0.5}, {"run", "run", 0.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        qfl::SetBuiltin(p, game::builtin::sprite_index, sprite(c.shown));
        qfl::SetBuiltin(p, game::builtin::image_index, qfl::Real(0.5));
        QFLObject* other = p;
        game::qfl_Object_o_PlatformerEntity_Other_7(p, other);
        EXPECT_EQ(field.SpriteKey(), c.after);
        // Two frames each: the held frame is the last one.
        EXPECT_EQ(gamefixture::Real(qfl::GetBuiltin(p, game::builtin::image_index)), c.image);
    }
}

// The sprite set, the trail's sprite function and the flash shader by character, the flash's
// decay, god mode, and the dead player's indifference to input and contacts.
TEST(GamePlayer, SpritesFlashGodModeAndTheDeadPlayer)
{
    {
        PlayerField field;
        ASSERT_TRUE(field.Ready());
        QFLObject* p = qfl::ToObject(field.Player(80, 190, 45));
        const RValue trail = qfl::Get(p, game::var::mTrailRenderer);
        EXPECT_EQ(gamefixture::TextOfValue(
                      gamefixture::Builtin("typeof", {qfl::Get(trail, game::var::spriteFunc)})),
                  "method");
        EXPECT_EQ(gamefixture::Real(qfl::Get(p, game::var::mFlashShader)), game::sh::sh_PlayerFlash);
        // A character whose sprite names do not exist stores -1 under every key.
        gamefixture::Builtin(
            "array_set",
            {gamefixture::Builtin("array_get", {qfl::Global(game::glob::characters), qfl::Real(3)}),
             qfl::Real(0), qfl::Text("NoSuchStem")});
        qfl::Set(p, game::var::mCharIndex, qfl::Real(3));
        field.game.Call().frame.CallMember(p, game::var::SetSprites, qfl::Real(3));
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(trail, game::var::spriteFunc)));
        for (const char* key : {"idle", "run", "jump", "fall", "land", "landrun", "death", "doublejump"})
            EXPECT_EQ(gamefixture::Real(gamefixture::Builtin(
                          "ds_map_find_value", {qfl::Get(p, game::var::mSprites), qfl::Text(key)})),
                      -1)
                << key;
    }
    // characterIndex -2: a random unlocked character, the second shader and a flash of 0.9.
    for (const double setting : {-2.0, 0.0})
    {
        SCOPED_TRACE(setting);
        PlayerField field;
        ASSERT_TRUE(field.Ready());
        field.Disc(100, 184);
        QFLObject* p = qfl::ToObject(field.Player(40, 190, setting));
        EXPECT_EQ(gamefixture::Real(qfl::Get(p, game::var::mCharIndex)), 0);
        EXPECT_EQ(gamefixture::Real(qfl::Get(p, game::var::mFlashShader)),
                  setting == -2 ? game::sh::sh_PlayerFlashRandom : game::sh::sh_PlayerFlash);
        for (int i = 1; i <= 55; ++i)
            field.Frame(i >= 10 && i <= 30 ? Keys{kKeyRight, kKeySpace} : Keys{kKeyRight});
        // Set by the landing in frame 55, then decayed by that frame's 1/60 s at 3 per second.
        EXPECT_NEAR(gamefixture::Real(qfl::Get(p, game::var::mFlashElapsed)),
                    (setting == -2 ? 0.9 : 0.5) - 0.05, 1e-9);
        for (int i = 0; i < 120; ++i)
            field.Frame({});
        EXPECT_EQ(gamefixture::Real(qfl::Get(p, game::var::mFlashElapsed)), 0);
    }
    // God mode: the disc's contact leaves health and velocity alone.
    {
        PlayerField field;
        ASSERT_TRUE(field.Ready());
        const RValue cheats = field.Create(0, 0, game::obj::o_ArcadeCheats);
        qfl::Set(qfl::ToObject(cheats), game::var::mGodModeEnabled, qfl::Bool(true));
        field.Disc(100, 184);
        QFLObject* p = qfl::ToObject(field.Player(40, 190));
        const auto trace = field.Run(40, [](int) { return Keys{kKeyRight}; });
        EXPECT_EQ(gamefixture::Real(qfl::Get(p, game::var::mHealth)), 1);
        EXPECT_EQ(trace.back().state, "RUN");
        EXPECT_NEAR(trace[26].vx, 115, kTolerance);
    }
    // Dead: neither keys nor further contacts change the state.
    {
        PlayerField field;
        ASSERT_TRUE(field.Ready());
        field.Disc(100, 184);
        QFLObject* p = qfl::ToObject(field.Player(40, 190));
        field.Run(30, [](int) { return Keys{kKeyRight}; });
        ASSERT_EQ(field.Record().state, "DEATH");
        const RValue health = qfl::Get(p, game::var::mHealth);
        field.Disc(88, 184);
        const auto dead = field.Run(60,
                                    [](int i) {
                                        return i % 2 == 0 ? Keys{kKeySpace, kKeyLeft} : Keys{};
                                    });
        for (const FrameRecord& r : dead)
        {
            EXPECT_EQ(r.state, "DEATH");
            for (int32_t evt : playerfield::Events(r))
                EXPECT_TRUE(evt == 15) << evt;
        }
        EXPECT_EQ(gamefixture::Real(qfl::Get(p, game::var::mHealth)), gamefixture::Real(health));
    }
}

// Jump buffering: a press in the air held through the landing jumps at once; a jump held through
// its own landing does not repeat.
TEST(GamePlayer, AJumpHeldIntoALandingFiresOnceAndAHeldJumpDoesNotRepeat)
{
    // Tap in 3, double jump in 12, then press in the fall from frame 30 on and hold.
    const auto buffered = PlayerTrace(
        40, PlayerDefault, [](int i) { return i == 3 || i == 12 || i >= 30 ? Keys{kKeySpace} : Keys{}; });
    int landing = 0;
    for (size_t i = 0; i < buffered.size(); ++i)
        if (buffered[i].state == "IDLE" && i > 3 && landing == 0) landing = static_cast<int>(i) + 1;
    ASSERT_GT(landing, 30);
    EXPECT_EQ(buffered[static_cast<size_t>(landing)].state, "JUMP") << "the held press jumps at the landing";
    EXPECT_EQ(PlayerCount(buffered, 8), 2);

    const auto held = PlayerTrace(60, PlayerDefault, [](int i) { return i >= 3 ? Keys{kKeySpace} : Keys{}; });
    EXPECT_EQ(PlayerCount(held, 8), 1);
    EXPECT_EQ(held.back().state, "IDLE");
}

// The player's Draw on EGL: its sprite three times its size, mirrored, flashed and hidden.
TEST(GamePlayer, DrawsItsSpriteMirroredFlashedAndHidden)
{
    PlayerField field;
    ASSERT_TRUE(field.Ready());
    QFLObject* p = qfl::ToObject(field.Player(70, 190));
    const int32_t sprite = gamefixture::Number(qfl::GetBuiltin(p, game::builtin::sprite_index));
    const uint32_t colour = content::FrameColour(sprite, 0);
    const uint32_t marker = content::FrameMarker(0);
    auto draw = [&](const std::string& tag)
    {
        return gamesurface::Draw(
            300, 600, [&] { field.game.Call().frame.CallMember(p, game::var::Draw); }, tag);
    };
    const host::FrameImage plain = draw("plain");
    EXPECT_TRUE(GLTest_RegionIs(plain, 189, 525, 42, 42, colour));
    EXPECT_EQ(plain.Pixel(186, 522), marker);
    EXPECT_EQ(plain.Pixel(185, 540), 0xFF000000u);
    EXPECT_EQ(plain.Pixel(234, 540), 0xFF000000u);
    EXPECT_EQ(plain.Pixel(210, 521), 0xFF000000u);
    EXPECT_EQ(plain.Pixel(210, 570), 0xFF000000u);

    qfl::SetBuiltin(p, game::builtin::image_xscale, qfl::Real(-1));
    const host::FrameImage mirrored = draw("mirrored");
    EXPECT_EQ(mirrored.Pixel(233, 522), marker);
    EXPECT_EQ(mirrored.Pixel(186, 522), colour);

    qfl::SetBuiltin(p, game::builtin::image_xscale, qfl::Real(1));
    qfl::Set(p, game::var::mFlashElapsed, qfl::Real(0.5));
    const host::FrameImage flashed = draw("flashed");
    const uint32_t c = flashed.Pixel(210, 545);
    for (int shift : {0, 8, 16})
    {
        const int want = (static_cast<int>((colour >> shift) & 0xFF) + 255) / 2;
        EXPECT_NEAR(static_cast<int>((c >> shift) & 0xFF), want, 2) << shift;
    }

    qfl::Set(p, game::var::mVisible, qfl::Bool(false));
    const host::FrameImage hidden = draw("hidden");
    EXPECT_TRUE(GLTest_RegionIs(hidden, 180, 510, 60, 70, 0xFF000000u));
}

// Making and destroying players leaves as many maps and lists as before.
TEST(GamePlayer, PlayersGiveBackTheirMapsAndLists)
{
    PlayerField field;
    ASSERT_TRUE(field.Ready());
    int32_t highest = 0, maps = 0, lists = 0;
    const int32_t mapsBefore = DS_MapStats(&highest, &maps);
    const int32_t listsBefore = DS_ListStats(&highest, &lists);
    for (int i = 0; i < 100; ++i)
    {
        const RValue player = field.Player();
        field.Frame(i % 3 == 0 ? Keys{kKeySpace} : Keys{kKeyRight});
        gamefixture::Builtin("instance_destroy", {player});
    }
    EXPECT_EQ(DS_MapStats(&highest, &maps), mapsBefore);
    EXPECT_EQ(DS_ListStats(&highest, &lists), listsBefore);
}

// A plain platformer body: a jump pressed in the air and held fires on the landing; a jump held
// through its own landing does not repeat.
TEST(GamePlayer, APlatformerBodyBuffersAJumpHeldIntoItsLanding)
{
    const auto entries = [](const std::vector<FrameRecord>& trace)
    {
        int n = 0;
        for (size_t i = 1; i < trace.size(); ++i)
            n += trace[i].state == "JUMP" && trace[i - 1].state != "JUMP" ? 1 : 0;
        return n;
    };
    const auto body = [](double y) {
        return [y](PlayerField& field) { field.player = field.Create(80, y, game::obj::o_PlatformerEntity); };
    };
    // Dropped from y 150: in the air from the start, Space down from frame 5 on.
    const auto dropped = PlayerTrace(40, body(150), [](int i) { return i >= 5 ? Keys{kKeySpace} : Keys{}; });
    size_t landed = 0;
    for (size_t i = 0; i < dropped.size() && landed == 0; ++i)
        if (dropped[i].state == "IDLE" && i > 0 && dropped[i - 1].state == "FALL") landed = i;
    ASSERT_GT(landed, 0u);
    EXPECT_EQ(dropped[landed + 1].state, "JUMP");
    EXPECT_EQ(entries(dropped), 1);

    const auto held = PlayerTrace(60, body(190), [](int i) { return i >= 3 ? Keys{kKeySpace} : Keys{}; });
    EXPECT_EQ(entries(held), 1);
    EXPECT_EQ(held.back().state, "IDLE");
}

// The player dies from every living state: "DEATH" is chosen in the frame after mHealth drops.
TEST(GamePlayer, DiesFromEveryLivingState)
{
    const struct
    {
        const char* state;
        int frames;
        std::set<int32_t> (*keys)(int);
    } cases[] = {
        {"IDLE", 5, [](int) { return Keys{}; }},
        {"RUN", 6, [](int) { return Keys{kKeyRight}; }},
        {"JUMP", 6, [](int i) { return i == 3 ? Keys{kKeySpace} : Keys{}; }},
        {"FALL", 16, [](int i) { return i == 3 ? Keys{kKeySpace} : Keys{}; }},
        {"DOUBLEJUMP", 9, [](int i) { return i == 3 || i == 7 ? Keys{kKeySpace} : Keys{}; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        PlayerField field;
        ASSERT_TRUE(field.Ready());
        QFLObject* p = qfl::ToObject(field.Player());
        const auto before = field.Run(c.frames, c.keys);
        ASSERT_EQ(before.back().state, c.state);
        qfl::Set(p, game::var::mHealth, qfl::Real(0));
        EXPECT_EQ(field.Frame({}).state, "DEATH");
        EXPECT_EQ(playerfield::Events(field.Frame({kKeySpace})), (std::vector<int32_t>{14}));
    }
}
