// The platformer entity and the player on the deterministic play field: standing, running, the
// variable and double jumps, ledges and side walls, jumping over and dying on discs, the landing's
// scoring events, the death sequence, animation ends, sprite sets, the flash and the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "GLTest.h"
#include "PlayerField.h"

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
        if (*e.state != 0) EXPECT_EQ(r.state, e.state);
        if (*e.sprite != 0) EXPECT_EQ(r.sprite, e.sprite);
        const std::pair<double, double> numbers[] = {{e.x, r.x}, {e.y, r.y}, {e.vx, r.vx}, {e.vy, r.vy}, {e.inAir, r.inAir}};
        for (const auto& [want, got] : numbers)
            if (!std::isnan(want)) EXPECT_NEAR(got, want, kTolerance);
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
    const auto trace = PlayerTrace(12, PlayerDefault, [](int i) { return i >= 3 && i < 9 ? Keys{kKeyRight} : Keys{}; });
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

    const auto held = PlayerTrace(50, PlayerDefault, [](int i) { return i >= 3 && i <= 40 ? Keys{kKeySpace} : Keys{}; });
    PlayerCheck(held, {
                          {4, "JUMP", "jump", kAny, kAny, kAny, -194.1667, kAny, {8}},
                          {27, "JUMP", "jump", kAny, 130.54, kAny, kAny, kAny, {}},
                          {46, "FALL", "fall", kAny, 189.998333, kAny, kAny, 0, {}},
                          {47, "IDLE", "fall", kAny, kAny, kAny, kAny, 0, {}},
                          {48, "IDLE", "land", kAny, kAny, kAny, kAny, 0, {16}},
                      });

    // Space in 3-5 and 12, and again in 20 before the landing, which does nothing.
    const auto twice = PlayerTrace(40, PlayerDefault, [](int i) {
        return (i >= 3 && i <= 5) || i == 12 || i == 20 ? Keys{kKeySpace} : Keys{};
    });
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
    const auto fast = [](PlayerField& field) {
        field.Player();
        qfl::Set(qfl::ToObject(field.player), game::var::mTargetSpeed, qfl::Real(115));
    };
    const auto ledge = [&](PlayerField& field) {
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
        const auto jump = PlayerTrace(press + 1, ledge, [press](int i) {
            return i == press ? Keys{kKeyRight, kKeySpace} : Keys{kKeyRight};
        });
        EXPECT_EQ(jump[static_cast<size_t>(press - 1)].state, "JUMP");
        EXPECT_EQ(playerfield::Events(jump.back()), (std::vector<int32_t>{8}));
    }

    const auto wall = PlayerTrace(25, [&](PlayerField& field) {
        field.Wall(120, 150, 16, 56);
        fast(field);
    }, [](int) { return Keys{kKeyRight}; });
    PlayerCheck(wall, {{1, "RUN", "idle", 81.84, kAny, 110.4, kAny, 0, {}},
                       {17, "RUN", "run", 111.99833, kAny, kAny, kAny, 0, {}},
                       {25, "RUN", "run", 111.99833, 189.998333, kAny, kAny, 0, {}}});
}

// Running into a harmful disc, and jumping over it instead.
TEST(GamePlayer, DiesOnADiscAndScoresADiscJumpedOver)
{
    const auto disc = [](PlayerField& field) {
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

    const auto over = PlayerTrace(56, disc, [](int i) { return i >= 10 && i <= 30 ? Keys{kKeyRight, kKeySpace} : Keys{kKeyRight}; });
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
            if (m.evt == 16) EXPECT_EQ(m.text, "rotoCount=1");
            if (m.evt == 11) EXPECT_EQ(m.text, "array=[ [ 110,184,ref sprite 1050,0 ] ] hypeMode=0");
        }
    const std::string keptId = gamefixture::TextOfValue(qfl::GetBuiltin(qfl::ToObject(kept), game::builtin::id));
    EXPECT_EQ(playerfield::DiscCalls().back(), "OnScored:" + keptId);
}
