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
