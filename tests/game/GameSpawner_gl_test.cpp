// The spawn phases and the spawner interface's defaults, the game timer (its countdown, warning,
// time up, pickups, shake and drawing, with its pixels on EGL), and the classic spawner in the play
// room on a seeded random generator: spawn timing and counts, phases, sudden death, launch
// directions and speeds, placement, the rotodisc type, its events and its clean-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameSurface.h"
#include "PlayerField.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;
using playerfield::PlayerField;

constexpr double kSpawnDt = 1.0 / 60;

double SpawnNum(const RValue& object, const qfl::MemberName& member)
{
    return Real(qfl::Get(object, member));
}
double SpawnAt(const RValue& array, int32_t i)
{
    return Real(Builtin("array_get", {array, qfl::Real(i)}));
}
std::vector<double> SpawnArray(const RValue& array)
{
    std::vector<double> values;
    const int32_t n = gamefixture::Number(Builtin("array_length", {array}));
    for (int32_t i = 0; i < n; ++i)
        values.push_back(SpawnAt(array, i));
    return values;
}
void SpawnTimes(double dt)
{
    qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(kSpawnDt));
}
// A number array in script form.
RValue SpawnNumbers(std::initializer_list<double> values)
{
    const RValue array = Builtin("array_create", {qfl::Real(0)});
    int32_t i = 0;
    for (double v : values)
        Builtin("array_set", {array, qfl::Real(i++), qfl::Real(v)});
    return array;
}
// The evt numbers of a list of posted messages.
std::vector<int32_t> SpawnEvents(const std::vector<playerfield::PostedMessage>& posted)
{
    std::vector<int32_t> out;
    for (const auto& m : posted)
        out.push_back(m.evt);
    return out;
}

// The classic spawner of a round in the play room: the play state stands in as a record of its
// score and panel scale, and the random generator is seeded.
class SpawnRound
{
  public:
    explicit SpawnRound(double rotodiscIndex = 0, uint32_t seed = 1) : field(game::rm::play.index)
    {
        if (!field.Ready()) return;
        Builtin("random_set_seed", {qfl::Real(seed)});
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::rotodiscIndex,
                 qfl::Real(rotodiscIndex));
        QFLObject* s = RValue_NewStruct(&state);
        qfl::Set(s, game::var::mScore, qfl::Real(0));
        qfl::Set(s, game::var::mPanelScale, qfl::Real(1));
        field.game.Keep(state);
        spawner = field.game.Keep(F().New(game::cls::RotoSpawner, qfl::Real(12), qfl::Real(128), state));
        F().CallMember(spawner, game::var::OnRoomStart);
    }
    bool Ready() const { return field.Ready(); }
    qfl::Frame& F() { return field.game.Call().frame; }
    QFLObject* S() { return qfl::ToObject(spawner); }
    RValue Timer() { return qfl::Get(S(), game::var::mGameTimer); }
    double Count() { return SpawnNum(spawner, game::var::mSpawnCount); }
    double Phase() { return SpawnNum(spawner, game::var::mSpawnStateIndex); }
    void Set(const qfl::MemberName& member, const RValue& value) { qfl::Set(S(), member, value); }
    void SetScore(double score) { qfl::Set(qfl::ToObject(state), game::var::mScore, qfl::Real(score)); }
    // One Update of the spawner on a frame of `dt`; the discs it launched are parked again when
    // `park` is set, so that the field stays empty. Returns how many discs it launched.
    int Update(double dt = kSpawnDt, bool park = true)
    {
        const double before = Count();
        SpawnTimes(dt);
        F().CallMember(spawner, game::var::Update);
        if (park) Park();
        return static_cast<int>(Count() - before);
    }
    void Park()
    {
        for (qfl::With with(F(), game::obj::o_Roto.Ref()); with.Next();)
            F().Call(game::fn::instance_deactivate_object, qfl::GetBuiltin(F().Self(), game::builtin::id));
    }
    // The active discs.
    std::vector<RValue> Discs()
    {
        std::vector<RValue> discs;
        for (qfl::With with(F(), game::obj::o_Roto.Ref()); with.Next();)
            discs.push_back(qfl::GetBuiltin(F().Self(), game::builtin::id));
        return discs;
    }
    // One disc launched alone on an empty field, and left in it.
    RValue Launch()
    {
        Park();
        F().CallMember(spawner, game::var::OnSpawn);
        const auto discs = Discs();
        EXPECT_EQ(discs.size(), 1u);
        return discs.empty() ? RValue() : discs[0];
    }
    // A disc standing at (x, y) with the given vertical velocity (a falling or a rising one).
    RValue Standing(double x, double y, double vy)
    {
        const RValue pool =
            Builtin("ds_map_find_value", {qfl::Global(game::glob::pools), game::obj::o_Roto.Ref()});
        const RValue disc = F().CallMember(pool, game::var::Spawn);
        qfl::SetBuiltin(qfl::ToObject(disc), game::builtin::x, qfl::Real(x));
        qfl::SetBuiltin(qfl::ToObject(disc), game::builtin::y, qfl::Real(y));
        F().CallMember(qfl::Get(qfl::ToObject(disc), game::var::mVel), game::var::Set, qfl::Real(0),
                       qfl::Real(vy));
        return disc;
    }

    PlayerField field;
    RValue state, spawner;
};

double SpawnDiscX(const RValue& disc)
{
    return Real(qfl::GetBuiltin(qfl::ToObject(disc), game::builtin::x));
}
// The disc's speed and its direction in the engine's degrees (counter-clockwise, y down on screen),
// -180..180.
std::pair<double, double> SpawnFlight(const RValue& disc)
{
    const RValue vel = qfl::Get(qfl::ToObject(disc), game::var::mVel);
    const double vx = SpawnNum(vel, game::var::x), vy = SpawnNum(vel, game::var::y);
    return {std::hypot(vx, vy), std::atan2(-vy, vx) * 180 / M_PI};
}
} // namespace

// A phase's defaults, its own default array, the special-spawn test and the correction through
// `rules`.
TEST(GameSpawner, APhaseTakesItsDefaultsAndCorrectsCountsThroughItsRules)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue plain = field.game.Keep(f.New(game::cls::SpawnerState, qfl::Real(1.5)));
    EXPECT_EQ(SpawnNum(plain, game::var::spawnInterval), 1.5);
    EXPECT_EQ(SpawnArray(qfl::Get(plain, game::var::spawnCountArray)), (std::vector<double>{1, 1, 2}));
    EXPECT_EQ(SpawnNum(plain, game::var::maxRotodiscs), 999);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(plain, game::var::rules)));
    const RValue ends = f.CallMember(plain, game::var::ToNextState);
    EXPECT_EQ(ends.Kind(), VALUE_BOOL);
    EXPECT_FALSE(qfl::Truth(ends));

    const RValue capped =
        field.game.Keep(f.New(game::cls::SpawnerState, qfl::Real(1), qfl::Undefined(), qfl::Real(5)));
    EXPECT_EQ(SpawnNum(capped, game::var::maxRotodiscs), 5);
    EXPECT_EQ(SpawnArray(qfl::Get(capped, game::var::spawnCountArray)), (std::vector<double>{1, 1, 2}));
    Builtin("array_set", {qfl::Get(capped, game::var::spawnCountArray), qfl::Real(0), qfl::Real(7)});
    EXPECT_EQ(SpawnArray(qfl::Get(plain, game::var::spawnCountArray)), (std::vector<double>{1, 1, 2}));
    // The functions are the phase's own, not shared.
    EXPECT_NE(qfl::ToObject(qfl::Get(plain, game::var::IsSpecialSpawn)),
              qfl::ToObject(qfl::Get(capped, game::var::IsSpecialSpawn)));

    const std::pair<double, bool> specials[] = {{-1, false}, {0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto& [count, special] : specials)
        EXPECT_EQ(qfl::Truth(f.CallMember(plain, game::var::IsSpecialSpawn, qfl::Real(count))), special)
            << count;

    EXPECT_EQ(Real(f.CallMember(plain, game::var::ValidateSpawn, qfl::Real(3), qfl::Real(0))), 3);
    qfl::Set(qfl::ToObject(plain), game::var::rules, gamefixture::BuiltinId("min"));
    const std::pair<double, double> corrected[] = {{3, 0}, {5, 2}, {1, 4}};
    for (const auto& [count, since] : corrected)
        EXPECT_EQ(Real(f.CallMember(plain, game::var::ValidateSpawn, qfl::Real(count), qfl::Real(since))),
                  std::min(count, since));
}

// The eight defaults of the interface: seven do nothing, ShouldSpawnCollectible answers true, all
// shared by every spawner; a derived spawner's method of the same name takes their place.
TEST(GameSpawner, TheInterfaceDefaultsAnswerOnlyThePickupQuestion)
{
    SpawnRound round;
    ASSERT_TRUE(round.Ready());
    auto& f = round.F();
    const RValue a = round.field.game.Keep(f.New(game::cls::BaseSpawner));
    const RValue b = round.field.game.Keep(f.New(game::cls::BaseSpawner));
    const qfl::MemberName* quiet[] = {&game::var::OnRoomStart, &game::var::Update, &game::var::Cleanup,
                                      &game::var::Draw,        &game::var::DrawUI, &game::var::OnResize,
                                      &game::var::OnEvent};
    for (const qfl::MemberName* method : quiet)
    {
        RValue message;
        QFLObject* m = RValue_NewStruct(&message);
        qfl::Set(m, game::var::evt, qfl::Real(14));
        EXPECT_TRUE(qfl::IsUndefined(f.CallMember(a, *method, message)));
        EXPECT_EQ(qfl::ToObject(qfl::Get(a, *method)), qfl::ToObject(qfl::Get(b, *method)));
        // The classic spawner has its own of every one of them.
        EXPECT_NE(qfl::ToObject(qfl::Get(round.spawner, *method)), qfl::ToObject(qfl::Get(a, *method)));
    }
    const RValue answer = f.CallMember(a, game::var::ShouldSpawnCollectible);
    EXPECT_EQ(answer.Kind(), VALUE_BOOL);
    EXPECT_TRUE(qfl::Truth(answer));

    for (const bool enabled : {true, false})
    {
        qfl::Set(qfl::ToObject(round.Timer()), game::var::enabled, qfl::Bool(enabled));
        EXPECT_EQ(qfl::Truth(f.CallMember(round.spawner, game::var::ShouldSpawnCollectible)), enabled);
    }
    EXPECT_TRUE(qfl::IsUndefined(f.CallMember(round.spawner, game::var::Draw)));
}

// The countdown at 1/60 s updates: time up at once before SetTime; from 60 the time after a
// second and the digits drawn; the warning once on update 1334, time up once on update 2000, and
// AddTime ignored after it.
TEST(GameTimer, CountsDownWarnsOnceAndRunsOut)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue early = field.game.Keep(f.New(game::cls::GameTimer, qfl::Real(0), qfl::Real(0)));
    SpawnTimes(kSpawnDt);
    f.CallMember(early, game::var::Update);
    EXPECT_EQ(SpawnEvents(field.DrainBus()), (std::vector<int32_t>{22, 21}));
    EXPECT_FALSE(qfl::Truth(qfl::Get(early, game::var::enabled)));

    const RValue timer = field.game.Keep(f.New(game::cls::GameTimer, qfl::Real(10), qfl::Real(20)));
    f.CallMember(timer, game::var::SetTime, qfl::Real(60));
    const auto digits = [&]
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        f.CallMember(timer, game::var::Draw, qfl::Real(1));
        std::string text;
        for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
            if (call.Text(0) == gamefixture::TextOfValue(game::spr::spr_digits.Ref()))
                text += std::to_string(static_cast<int>(call.Real(1)));
        return text;
    };
    EXPECT_EQ(digits(), "60");
    std::map<int32_t, std::vector<int>> posted;
    for (int update = 1; update <= 2100; ++update)
    {
        f.CallMember(timer, game::var::Update);
        for (int32_t evt : SpawnEvents(field.DrainBus()))
            posted[evt].push_back(update);
        if (update == 60)
        {
            EXPECT_NEAR(SpawnNum(timer, game::var::mTime), 58.2, 1e-9);
            EXPECT_EQ(digits(), "59");
        }
    }
    EXPECT_EQ(posted[21], (std::vector<int>{1334}));
    EXPECT_EQ(posted[22], (std::vector<int>{2000}));
    EXPECT_EQ(posted.size(), 2u);
    f.CallMember(timer, game::var::AddTime, qfl::Real(1));
    EXPECT_EQ(SpawnNum(timer, game::var::mTime), 0);
    EXPECT_EQ(digits(), "");
}

// Pickups lift the time to 25 or more: the blink stops on the next update; a second fall to 20
// starts it again without another warning.
TEST(GameTimer, PickupsLiftingItOutOfTheWarningStopTheBlink)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue timer = field.game.Keep(f.New(game::cls::GameTimer, qfl::Real(0), qfl::Real(0)));
    f.CallMember(timer, game::var::SetTime, qfl::Real(20.5));
    SpawnTimes(kSpawnDt);
    std::vector<int32_t> events;
    const auto update = [&](int n)
    {
        for (int i = 0; i < n; ++i)
        {
            f.CallMember(timer, game::var::Update);
            for (int32_t evt : SpawnEvents(field.DrainBus()))
                events.push_back(evt);
        }
        return qfl::Truth(qfl::Get(timer, game::var::mTimeLimitAnim));
    };
    EXPECT_FALSE(update(16));
    EXPECT_TRUE(update(1));
    for (int i = 0; i < 6; ++i)
        f.CallMember(timer, game::var::AddTime, qfl::Real(1));
    EXPECT_GT(SpawnNum(timer, game::var::mTime), 25);
    EXPECT_FALSE(update(1));
    EXPECT_FALSE(update(100));
    EXPECT_TRUE(update(120));
    EXPECT_EQ(events, (std::vector<int32_t>{21}));
    // AddTime has no upper bound until the next update clamps the time.
    f.CallMember(timer, game::var::SetTime, qfl::Real(59.5));
    f.CallMember(timer, game::var::AddTime, qfl::Real(1));
    EXPECT_EQ(SpawnNum(timer, game::var::mTime), 60.5);
    EXPECT_NEAR(Real(f.CallMember(timer, game::var::GetHeadPosition)), 60.5 / 60 * 100, 1e-9);
    update(1);
    EXPECT_EQ(SpawnNum(timer, game::var::mTime), 60);
}

// The bar's draw calls: a shake draws it 2 px lower and 5 % larger with a white flash that fades
// within a third of a second of dt; Draw without a scale draws as Draw(1).
TEST(GameTimer, AShakeJoltsAndFlashesTheBar)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue timer = field.game.Keep(f.New(game::cls::GameTimer, qfl::Real(10), qfl::Real(20)));
    f.CallMember(timer, game::var::SetTime, qfl::Real(30));
    const auto draw = [&](const RValue& scale)
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        f.CallMember(timer, game::var::Draw, scale);
        std::vector<std::vector<std::string>> calls;
        for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
        {
            std::vector<std::string> args;
            for (size_t i = 0; i < call.args.size(); ++i)
                args.push_back(call.Text(i));
            calls.push_back(args);
        }
        return calls;
    };
    EXPECT_EQ(draw(qfl::Undefined()), draw(qfl::Real(1)));
    EXPECT_NE(draw(qfl::Real(2)), draw(qfl::Real(1)));

    f.CallMember(timer, game::var::Shake);
    BuiltinRecorder recorder({"draw_sprite_ext"});
    f.CallMember(timer, game::var::Draw, qfl::Real(1));
    const auto calls = recorder.CallsOf("draw_sprite_ext");
    ASSERT_EQ(calls.size(), 6u); // shadow, frame, fill, flash, two digits
    const BuiltinRecorder::Call& frame = calls[1];
    EXPECT_NEAR(frame.Real(2), 10 - 2.5, 1e-9);
    EXPECT_NEAR(frame.Real(3), 22, 1e-9);
    EXPECT_NEAR(frame.Real(4), 1.05, 1e-9);
    EXPECT_NEAR(frame.Real(5), 1.05, 1e-9);
    EXPECT_NEAR(calls[2].Real(4), 30.0 / 60 * 100 * 1.05, 1e-9);
    EXPECT_EQ(calls[2].Real(7), 0x24CBDD);
    EXPECT_EQ(calls[3].Real(7), 0xFFFFFF);
    EXPECT_EQ(calls[3].Real(8), 1);
    recorder.Clear();

    SpawnTimes(kSpawnDt);
    for (int i = 0; i < 19; ++i)
        f.CallMember(timer, game::var::Update);
    EXPECT_GT(SpawnNum(timer, game::var::mFlashAmt), 0);
    f.CallMember(timer, game::var::Update);
    EXPECT_LT(SpawnNum(timer, game::var::mFlashAmt), 1e-9);
    EXPECT_LT(SpawnNum(timer, game::var::mOffsetY), 2 * std::pow(1 - 8 * kSpawnDt, 20) + 1e-9);
    SpawnTimes(0);
    const double offset = SpawnNum(timer, game::var::mOffsetY);
    f.CallMember(timer, game::var::Update);
    EXPECT_EQ(SpawnNum(timer, game::var::mOffsetY), offset);
}

// Timers at 60, 0.3 and 0 drawn at (10, 10) on a cleared target: the fill in its colour over
// 100 px at full time, the digits "60" and "1" (each frame's marker where its digit starts, its own
// colour inside), and the empty frame without digits.
TEST(GameTimer, DrawsItsFillDigitsAndEmptyFrame)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const auto tinted = [](uint32_t texel, uint32_t colour)
    {
        uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
            out |= (((texel >> shift) & 0xFF) * ((colour >> shift) & 0xFF) + 127) / 255 << shift;
        return out;
    };
    const auto near = [](uint32_t a, uint32_t b)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    const uint32_t grey = 0xE3E3E3;
    struct PictureCase
    {
        double time;
        std::vector<int> digits;
        int frameIndex;
    };
    const PictureCase cases[] = {{60, {6, 0}, 0}, {0.3, {1}, 0}, {0, {}, 2}};
    for (const PictureCase& c : cases)
    {
        SCOPED_TRACE("time " + std::to_string(c.time));
        const RValue timer = field.game.Keep(f.New(game::cls::GameTimer, qfl::Real(10), qfl::Real(10)));
        f.CallMember(timer, game::var::SetTime, qfl::Real(c.time));
        const host::FrameImage image = gamesurface::Draw(
            140, 40, [&] { f.CallMember(timer, game::var::Draw, qfl::Real(1)); },
            "GameTimer_" + std::to_string(static_cast<int>(c.time * 10)));
        const auto at = [&](int x, int y) { return image.Pixel(x, y); };
        const uint32_t fill = tinted(content::FrameColour(game::spr::spr_timer_fill.index, 0), 0x24CBDD);
        const uint32_t frame =
            content::FrameColour(game::spr::spr_timer_frame.index, c.frameIndex) | 0xFF000000;
        if (c.time == 60)
        {
            EXPECT_TRUE(near(at(60, 12), fill)) << std::hex << at(60, 12);
            EXPECT_TRUE(near(at(109, 12), fill)) << std::hex << at(109, 12);
            EXPECT_TRUE(near(at(111, 12), frame)) << std::hex << at(111, 12);
        }
        else
        {
            EXPECT_TRUE(near(at(60, 12), frame)) << std::hex << at(60, 12);
        }
        for (size_t i = 0; i < c.digits.size(); ++i)
        {
            const int x = 21 + 16 * static_cast<int>(i);
            const uint32_t marker = at(x, 15);
            EXPECT_NEAR(static_cast<int>(marker & 0xFF), c.digits[i] * 0xE3 / 255.0, 1.5)
                << std::hex << marker;
            EXPECT_NEAR(static_cast<int>((marker >> 8) & 0xFF), 0xE3, 1.5) << std::hex << marker;
            EXPECT_TRUE(near(at(x + 4, 20),
                             tinted(content::FrameColour(game::spr::spr_digits.index, c.digits[i]), grey)))
                << "digit " << c.digits[i] << std::hex << " " << at(x + 4, 20);
        }
        // Right of the digits (or where they would stand) the frame's own colour shows, and below
        // the bar only the digits draw.
        const int past = 21 + 16 * static_cast<int>(c.digits.size());
        EXPECT_TRUE(near(at(past + 4, 16), frame)) << std::hex << at(past + 4, 16);
        if (c.digits.empty())
        {
            EXPECT_EQ(at(25, 25) & 0xFFFFFF, 0u) << std::hex << at(25, 25);
        }
    }
}

// At 1/60 s updates the first spawn event comes on update 1 and is a single disc, the next ones on
// updates 90, 180 and 270 (the clock keeps its remainder; update 90 reaches 1.5 s only within the
// comparison's epsilon); however long a frame, it has one spawn event at most.
TEST(GameSpawner, SpawnsOnTheFirstUpdateAndThenEveryPhaseInterval)
{
    SpawnRound round;
    ASSERT_TRUE(round.Ready());
    std::vector<int> at;
    std::vector<int> counts;
    for (int update = 1; update <= 270; ++update)
    {
        const int n = round.Update();
        if (n > 0)
        {
            at.push_back(update);
            counts.push_back(n);
        }
    }
    EXPECT_EQ(at, (std::vector<int>{1, 90, 180, 270}));
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts[0], 1);
    const int events = round.Update(10);
    EXPECT_GE(events, 1);
    EXPECT_LE(events, 2);
    EXPECT_NEAR(SpawnNum(round.spawner, game::var::mElapsed), 10 - 1.5, 1e-9);
}

// Over 1,000 seeded spawn events in each phase: phases 0 and 1 never let two specials follow each
// other nor three singles; phase 2 holds a special until two singles have passed; phase 3 uses
// its counts as drawn. One event per update at the phase's own interval.
TEST(GameSpawner, ThePhaseRulesShapeTheRunOfCounts)
{
    SpawnRound round;
    ASSERT_TRUE(round.Ready());
    const double intervals[] = {1.5, 1.25, 1, 1};
    for (int phase = 0; phase < 4; ++phase)
    {
        SCOPED_TRACE("phase " + std::to_string(phase));
        round.Set(game::var::mSpawnStateIndex, qfl::Real(phase));
        round.Set(game::var::mStateElapsed, qfl::Real(0));
        round.Set(game::var::mElapsed, qfl::Real(0));
        round.Set(game::var::mNumSpawnsSinceLastSpecialSpawn, qfl::Real(0));
        std::string run; // S for a special event, 1 for a single
        std::set<int> seen;
        for (int i = 0; i < 1000; ++i)
        {
            const int n = round.Update(intervals[phase]);
            ASSERT_GE(n, 1);
            seen.insert(n);
            run += n >= 2 ? 'S' : '1';
        }
        EXPECT_EQ(round.Phase(), phase);
        if (phase < 2)
        {
            EXPECT_EQ(run.find("SS"), std::string::npos);
            EXPECT_EQ(run.find("111"), std::string::npos);
        }
        if (phase == 2)
        {
            EXPECT_EQ(run.find("SS"), std::string::npos);
            EXPECT_EQ(run.find("S1S"), std::string::npos);
            EXPECT_NE(run.find("111"), std::string::npos);
        }
        if (phase == 3)
        {
            EXPECT_NE(run.find("SS"), std::string::npos);
        }
        EXPECT_EQ(*seen.rbegin(), phase == 0 ? 2 : (phase == 3 ? 2 : 3));
    }
}

// The phase changes by score and time in phase: each case starts in its phase and runs its time in
// quarter-second updates.
TEST(GameSpawner, MovesOnThroughThePhasesByScoreAndTime)
{
    struct PhaseCase
    {
        double score;
        int from;
        double seconds;
        int to;
    };
    const PhaseCase cases[] = {
        {4, 0, 600, 0}, {5, 0, 14.75, 0}, {5, 0, 15, 1},     {24, 1, 100, 1},   {25, 1, 24.75, 1},
        {25, 1, 25, 2}, {99, 2, 100, 2},  {100, 2, 0.25, 3}, {1000, 3, 100, 3},
    };
    SpawnRound round;
    ASSERT_TRUE(round.Ready());
    for (const PhaseCase& c : cases)
    {
        SCOPED_TRACE("score " + std::to_string(c.score) + " from " + std::to_string(c.from) + " for " +
                     std::to_string(c.seconds) + " s");
        round.SetScore(c.score);
        round.Set(game::var::mSpawnStateIndex, qfl::Real(c.from));
        round.Set(game::var::mStateElapsed, qfl::Real(0));
        for (double t = 0; t < c.seconds - 1e-9; t += 0.25)
            round.Update(0.25);
        EXPECT_EQ(round.Phase(), c.to);
    }
}

// Sudden death climbs one phase per update to the last; its discs wear the sudden-death sprite,
// spin and speed, and the tenth, twentieth, ... fly at the player (at a random angle without one);
// regular discs fly at 100 at -65..-40 or -140..-115 degrees.
TEST(GameSpawner, SuddenDeathClimbsDressesAndAims)
{
    {
        SpawnRound round;
        ASSERT_TRUE(round.Ready());
        round.Set(game::var::mIsSuddenDeath, qfl::Bool(true));
        std::vector<double> phases;
        for (int i = 0; i < 5; ++i)
        {
            round.Update();
            phases.push_back(round.Phase());
        }
        EXPECT_EQ(phases, (std::vector<double>{1, 2, 3, 4, 4}));

        QFLObject* player = qfl::ToObject(round.field.player);
        ASSERT_NE(player, nullptr);
        const double px = Real(qfl::GetBuiltin(player, game::builtin::x)),
                     py = Real(qfl::GetBuiltin(player, game::builtin::y));
        round.Set(game::var::mSpawnCount, qfl::Real(0));
        for (int n = 1; n <= 30; ++n)
        {
            SCOPED_TRACE("disc " + std::to_string(n));
            if (n == 30) Builtin("instance_deactivate_object", {round.field.player});
            const RValue disc = round.Launch();
            QFLObject* d = qfl::ToObject(disc);
            EXPECT_EQ(gamefixture::TextOfValue(qfl::GetBuiltin(d, game::builtin::sprite_index)),
                      gamefixture::TextOfValue(game::spr::spr_roto_suddendeath.Ref()));
            EXPECT_EQ(SpawnNum(disc, game::var::mRotationSpeed), 800);
            EXPECT_TRUE(qfl::Truth(qfl::Get(d, game::var::mToFlipSprite)));
            EXPECT_TRUE(qfl::IsUndefined(qfl::Get(d, game::var::mCustomUpdate)));
            const auto [speed, dir] = SpawnFlight(disc);
            EXPECT_NEAR(speed, 125, 1e-4);
            if (n % 10 == 0 && n < 30)
            {
                const double aim = std::atan2(-(py - -12), px - SpawnDiscX(disc)) * 180 / M_PI;
                EXPECT_NEAR(dir, aim, 1e-4);
            }
            else
            {
                EXPECT_TRUE((dir >= -65 - 1e-9 && dir <= -40 + 1e-9) ||
                            (dir >= -140 - 1e-9 && dir <= -115 + 1e-9))
                    << dir;
            }
        }
    }

    SpawnRound regular;
    ASSERT_TRUE(regular.Ready());
    int right = 0, left = 0;
    for (int n = 1; n <= 200; ++n)
    {
        const RValue disc = regular.Launch();
        const auto [speed, dir] = SpawnFlight(disc);
        ASSERT_NEAR(speed, 100, 1e-4);
        if (dir >= -65 - 1e-9 && dir <= -40 + 1e-9)
            ++right;
        else if (dir >= -140 - 1e-9 && dir <= -115 + 1e-9)
            ++left;
        else
            ADD_FAILURE() << "direction " << dir;
        EXPECT_EQ(Real(qfl::GetBuiltin(qfl::ToObject(disc), game::builtin::y)), -12);
        const double x = SpawnDiscX(disc);
        ASSERT_TRUE(x >= 12 && x <= 128 && x == std::floor(x)) << x;
    }
    EXPECT_GT(right, 50);
    EXPECT_GT(left, 50);
}

// Placement: a disc within 7 px of a falling disc overlaps (7 included), a rising one and the disc
// itself do not; a new disc is placed clear of every falling disc, also three in one event; rising
// discs do not move it; a top full of falling discs gives up after 100 positions.
TEST(GameSpawner, PlacesNewDiscsClearOfFallingOnes)
{
    SpawnRound round;
    ASSERT_TRUE(round.Ready());
    auto& f = round.F();
    const RValue probe = round.Standing(60, -12, 100);
    struct OverlapCase
    {
        double x, y, vy;
        bool overlaps;
    };
    const OverlapCase cases[] = {
        {67, -12, 100, true}, {60, -5, 100, true}, {67, -11, 100, false}, {67, -12, -100, false},
        {60, -12, 0, true},   {53, -12, 1, true},  {52, -12, 100, false},
    };
    for (const OverlapCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " vy " + std::to_string(c.vy));
        const RValue other = round.Standing(c.x, c.y, c.vy);
        EXPECT_EQ(qfl::Truth(f.CallMember(round.spawner, game::var::IsRotoOverlapping, probe)), c.overlaps);
        Builtin("instance_deactivate_object", {other});
    }
    EXPECT_FALSE(qfl::Truth(f.CallMember(round.spawner, game::var::IsRotoOverlapping, probe)));
    round.Park();

    // Falling discs on every whole x of the spawn range but 88..112: a new disc lands in 95..105.
    for (int trial = 0; trial < 20; ++trial)
    {
        round.Park();
        for (int x = 12; x <= 128; ++x)
            if (x < 88 || x > 112) round.Standing(x, -12, 100);
        const auto before = round.Discs();
        f.CallMember(round.spawner, game::var::OnSpawn);
        const auto after = round.Discs();
        ASSERT_EQ(after.size(), before.size() + 1);
        std::set<QFLObject*> old;
        for (const RValue& d : before)
            old.insert(qfl::ToObject(d));
        for (const RValue& d : after)
            if (old.count(qfl::ToObject(d)) == 0)
            {
                const double x = SpawnDiscX(d);
                EXPECT_TRUE(x >= 95 && x <= 105) << x;
            }
    }

    // Three in one event, each clear of the ones before it.
    round.Park();
    QFLObject* first =
        qfl::ToObject(Builtin("array_get", {qfl::Get(round.S(), game::var::mSpawnStates), qfl::Real(0)}));
    qfl::Set(first, game::var::spawnCountArray, SpawnNumbers({3}));
    round.Set(game::var::mSpawnStateIndex, qfl::Real(0));
    round.Set(game::var::mNumSpawnsSinceLastSpecialSpawn, qfl::Real(1));
    round.Set(game::var::mElapsed, qfl::Real(0));
    for (int trial = 0; trial < 10; ++trial)
    {
        round.Park();
        ASSERT_EQ(round.Update(1.5, false), 3);
        const auto discs = round.Discs();
        ASSERT_EQ(discs.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = i + 1; j < 3; ++j)
                EXPECT_GT(std::abs(SpawnDiscX(discs[i]) - SpawnDiscX(discs[j])), 7);
        round.Set(game::var::mNumSpawnsSinceLastSpecialSpawn, qfl::Real(1));
    }

    // Rising discs everywhere: the first position is kept; falling ones everywhere: 100 positions.
    for (const double vy : {-100.0, 100.0})
    {
        SCOPED_TRACE(vy < 0 ? "rising" : "falling");
        round.Park();
        for (int x = 12; x <= 128; ++x)
            round.Standing(x, -12, vy);
        BuiltinRecorder recorder({"irandom_range"});
        f.CallMember(round.spawner, game::var::OnSpawn);
        EXPECT_EQ(recorder.CallsOf("irandom_range").size(), vy < 0 ? 1u : 100u);
        EXPECT_EQ(round.Discs().size(), 118u);
    }
}

// The rotodisc type from the save record: clamped into 0..46, -1 one random unlocked type for the
// round, -2 a random unlocked type for every disc (never the same twice in a row with three).
TEST(GameSpawner, TakesItsRotodiscTypeFromTheSaveRecord)
{
    struct TypeCase
    {
        double stored;
        std::set<double> allowed;
        bool perDisc;
    };
    const TypeCase cases[] = {
        {50, {46}, false}, {-3, {0}, false}, {12, {12}, false}, {-1, {0, 5, 9}, false}, {-2, {0, 5, 9}, true},
    };
    for (const TypeCase& c : cases)
    {
        SCOPED_TRACE("rotodiscIndex " + std::to_string(c.stored));
        SpawnRound round(0);
        ASSERT_TRUE(round.Ready());
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::unlockedRotodiscs,
                 SpawnNumbers({0, 5, 9}));
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::rotodiscIndex,
                 qfl::Real(c.stored));
        const RValue spawner = round.field.game.Keep(
            round.F().New(game::cls::RotoSpawner, qfl::Real(12), qfl::Real(128), round.state));
        round.spawner = spawner;
        const double chosen = SpawnNum(spawner, game::var::mRotodiscIndex);
        EXPECT_EQ(c.allowed.count(chosen), 1u) << chosen;
        std::vector<double> types;
        for (int i = 0; i < 12; ++i)
        {
            const RValue disc = round.Launch();
            const double type = SpawnNum(spawner, game::var::mRotodiscIndex);
            types.push_back(type);
            const RValue entry = Builtin("array_get", {qfl::Global(game::glob::rotodiscs), qfl::Real(type)});
            EXPECT_EQ(
                gamefixture::TextOfValue(qfl::GetBuiltin(qfl::ToObject(disc), game::builtin::sprite_index)),
                gamefixture::TextOfValue(Builtin("array_get", {entry, qfl::Real(1)})));
            EXPECT_NEAR(SpawnFlight(disc).first, 100, 1e-4);
        }
        for (size_t i = 0; i < types.size(); ++i)
        {
            EXPECT_EQ(c.allowed.count(types[i]), 1u) << types[i];
            if (!c.perDisc)
            {
                EXPECT_EQ(types[i], chosen);
            }
            else if (i > 0)
            {
                EXPECT_NE(types[i], types[i - 1]);
            }
        }
    }
}

// The round's events and its end: without spawning only the timer runs; the player's death stops
// the timer; a time pickup adds time only while it runs, but always shakes it and sends a trail
// from the pickup's room position to the bar's head; the clean-up leaves five empty phases.
TEST(GameSpawner, HandlesTheRoundsEventsAndCleansUp)
{
    SpawnRound round;
    ASSERT_TRUE(round.Ready());
    auto& f = round.F();
    EXPECT_EQ(SpawnNum(round.Timer(), game::var::mTime), 60);
    round.Set(game::var::mEnabled, qfl::Bool(false));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(round.Update(0.1), 0);
    EXPECT_EQ(round.Phase(), 0);
    EXPECT_NEAR(SpawnNum(round.Timer(), game::var::mTime), 60 - 200 * 0.1 * 1.8, 1e-6);
    round.Set(game::var::mEnabled, qfl::Bool(true));

    QFLObject* panel = qfl::ToObject(qfl::Global(game::glob::gamePanel));
    qfl::Set(panel, game::var::x, qfl::Real(20));
    qfl::Set(panel, game::var::y, qfl::Real(30));
    qfl::Set(qfl::ToObject(round.state), game::var::mPanelScale, qfl::Real(3));
    const auto message = [](double evt, double x, double y)
    {
        RValue m, p;
        QFLObject* mm = RValue_NewStruct(&m);
        QFLObject* pp = RValue_NewStruct(&p);
        qfl::Set(pp, game::var::x, qfl::Real(x));
        qfl::Set(pp, game::var::y, qfl::Real(y));
        qfl::Set(mm, game::var::evt, qfl::Real(evt));
        qfl::Set(mm, game::var::parameters, p);
        return m;
    };
    struct PickupCase
    {
        bool running;
        double added;
    };
    for (const PickupCase& c : {PickupCase{true, 1}, PickupCase{false, 0}})
    {
        SCOPED_TRACE(c.running ? "running" : "stopped");
        const RValue timer = round.Timer();
        if (!c.running) f.CallMember(round.spawner, game::var::OnEvent, message(14, 0, 0));
        EXPECT_EQ(qfl::Truth(qfl::Get(timer, game::var::enabled)), c.running);
        for (qfl::With with(f, game::obj::o_TimeCollectibleTrail.Ref()); with.Next();)
            f.Call(game::fn::instance_deactivate_object, qfl::GetBuiltin(f.Self(), game::builtin::id));
        const double before = SpawnNum(timer, game::var::mTime);
        f.CallMember(round.spawner, game::var::OnEvent, message(17, 40, 100));
        EXPECT_EQ(SpawnNum(timer, game::var::mTime), before + c.added);
        EXPECT_EQ(SpawnNum(timer, game::var::mOffsetY), 2);
        EXPECT_EQ(SpawnNum(timer, game::var::mFlashAmt), 1);
        int trails = 0;
        for (qfl::With with(f, game::obj::o_TimeCollectibleTrail.Ref()); with.Next();)
        {
            ++trails;
            QFLObject* t = f.Self();
            EXPECT_EQ(Real(qfl::GetBuiltin(t, game::builtin::x)), 20 + 40 * 3);
            EXPECT_EQ(Real(qfl::GetBuiltin(t, game::builtin::y)), 30 + 100 * 3);
            EXPECT_EQ(SpawnAt(qfl::Get(t, game::var::mPosX), 5), 20 + 40 * 3);
            EXPECT_NEAR(Real(qfl::Get(t, game::var::mTargetX)),
                        SpawnNum(timer, game::var::x) + SpawnNum(timer, game::var::mTime) / 60 * 100 * 3,
                        1e-9);
            EXPECT_EQ(Real(qfl::Get(t, game::var::mTargetY)), SpawnNum(timer, game::var::y));
        }
        EXPECT_EQ(trails, 1);
        EXPECT_EQ(qfl::Truth(f.CallMember(round.spawner, game::var::ShouldSpawnCollectible)), c.running);
    }
    // Other events change nothing.
    const double time = SpawnNum(round.Timer(), game::var::mTime);
    f.CallMember(round.spawner, game::var::OnEvent, message(18, 40, 100));
    EXPECT_EQ(SpawnNum(round.Timer(), game::var::mTime), time);

    const RValue speeds = qfl::Get(round.S(), game::var::mRotoSpeed);
    EXPECT_EQ(Real(Builtin("ds_map_size", {speeds})), 48);
    f.CallMember(round.spawner, game::var::Cleanup);
    EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {speeds, qfl::Real(1)})));
    EXPECT_TRUE(qfl::IsUndefined(round.Timer()));
    const RValue phases = qfl::Get(round.S(), game::var::mSpawnStates);
    ASSERT_EQ(gamefixture::Number(Builtin("array_length", {phases})), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(qfl::IsUndefined(Builtin("array_get", {phases, qfl::Real(i)})));
}
