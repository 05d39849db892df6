// The music bars and the cloud band in the running game: the three bar visualisers' beat and
// half-beat choreography, their update and draw, the cloud renderer's emission, ageing, beat offset,
// surface and clean-up, and the pictures of bars and clouds read back from a surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameFixture.h"
#include "GameSurface.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

double BarsNum(const RValue& object, const qfl::MemberName& member)
{
    return Real(qfl::Get(object, member));
}
double BarsAt(const RValue& array, int32_t i)
{
    return Real(Builtin("array_get", {array, qfl::Real(i)}));
}
// The heights are copied out, so a returned list is a snapshot that later updates cannot change.
// The fixed 28 matches mBarCount; another bar count would need this loop and the one in
// BarsSetHeights changed together.
std::vector<double> BarsHeights(const RValue& bars)
{
    std::vector<double> heights;
    const RValue array = qfl::Get(bars, game::var::mHeights);
    for (int32_t i = 0; i < 28; ++i)
        heights.push_back(BarsAt(array, i));
    return heights;
}
void BarsSetHeights(const RValue& bars, double value)
{
    const RValue array = qfl::Get(bars, game::var::mHeights);
    for (int32_t i = 0; i < 28; ++i)
        Builtin("array_set", {array, qfl::Real(i), qfl::Real(value)});
}
std::string BarsText(double v)
{
    double r = std::round(v * 1e4) / 1e4;
    // A tiny negative such as -0.00001 rounds to negative zero, which would print as -0 and not
    // match 0. The comparison is true for both zeros, and the assignment leaves the positive one.
    if (r == 0) r = 0;
    char text[48];
    // Ten significant digits keep colours whole: 16777215 stays as it is, while the default six of
    // %g would give 1.67772e+07.
    std::snprintf(text, sizeof text, "%.10g", r);
    return text;
}
// The recorded draw calls of one built-in, their arguments as text.
std::vector<std::string> BarsCalls(const BuiltinRecorder& recorder, const std::string& name)
{
    std::vector<std::string> lines;
    for (const BuiltinRecorder::Call& call : recorder.CallsOf(name))
    {
        std::string line;
        for (size_t k = 0; k < call.args.size(); ++k)
            line += (k ? " " : "") + BarsText(call.Real(k));
        lines.push_back(line);
    }
    return lines;
}
// Rows are packed four bytes to a pixel, so pixel (x, y) starts at (y * width + x) * 4. The mask
// drops alpha and leaves red in the lowest byte, so #F0C030 reads as 0x30C0F0. Nothing checks x
// and y here; they must lie inside the image.
uint32_t BarsPixel(const host::FrameImage& image, int32_t x, int32_t y)
{
    uint32_t rgba = 0;
    std::memcpy(&rgba, &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4], 4);
    return rgba & 0xFFFFFFu;
}
// Each channel within 2.
bool BarsNear(uint32_t a, uint32_t b)
{
    // Channels are compared one at a time, because a difference of 1 in a high channel is a large
    // difference in the whole number. The casts to int matter: an unsigned 3 - 5 would wrap round
    // instead of giving -2.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}
} // namespace

// One row per (visualiser, call, count): the range, amplitude and descent it leaves, and the height
// every bar gets when each draw of irandom_range gives 40.
TEST(GameBars, EachBeatAndHalfBeatSetsItsMeasuresRangeAmplitudeAndDescent)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    // count runs from 0, and the row names follow from it by whole-number division: four beats or
    // eight half beats make a measure. Beat 319 is in measure 319 / 4 + 1 = 80, half beat 161 in
    // measure 161 / 8 + 1 = 21. height is weight x 40 x amplitude, so beat 0 with weight 0.75
    // gives 0.75 x 40 x 0.75 = 22.5.
    struct BarsCase
    {
        const char* what;
        qfl::StructClass* variant;
        bool beat; // OnBeat, else OnHalfBeat
        double count;
        double low, high, amplitude, descent, height;
    };
    qfl::StructClass* classic = &game::cls::BgMusicBars;
    qfl::StructClass* glitch = &game::cls::BgMusicBarsGlitchMode;
    qfl::StructClass* menu = &game::cls::BgMusicBarsMenu;
    // A row starts from a visualiser whose last beat left range [30, 35], amplitude 0.3, descent 50
    // and heights 7: what a row does not set stays so.
    const BarsCase cases[] = {
        {"classic beat 0: measure 1, weight 0.75", classic, true, 0, 25, 65, 0.75, 50, 0.75 * 40 * 0.75},
        {"classic beat 1: weight 1", classic, true, 1, 25, 65, 0.75, 50, 30},
        {"classic measure 80", classic, true, 319, 25, 65, 0.75, 50, 30},
        {"classic measure 21 keeps the amplitude", classic, true, 80, 25, 65, 0.3, 50, 0.75 * 40 * 0.3},
        {"classic measure 76 keeps the amplitude", classic, true, 301, 25, 65, 0.3, 50, 40 * 0.3},
        {"classic measure 39: weight forced to 1", classic, true, 152, 50, 65, 0.65, 50, 26},
        {"classic measure 50", classic, true, 198, 50, 65, 0.65, 50, 26},
        {"classic measure 17", classic, true, 64, 50, 65, 0.95, 50, 0.75 * 40 * 0.95},
        {"classic measure 70", classic, true, 277, 50, 65, 0.95, 50, 38},
        {"classic measure 31", classic, true, 121, 25, 65, 1, 50, 40},
        {"classic half beat of measure 21", classic, false, 161, 45, 55, 1, 0, 40},
        {"classic half beat of measure 75", classic, false, 592, 45, 55, 1, 0, 40},
        {"classic half beat of measure 5: nothing", classic, false, 33, 30, 35, 0.3, 50, 7},
        {"glitch measure 1", glitch, true, 1, 25, 65, 0.75, 50, 30},
        {"glitch measure 9", glitch, true, 33, 50, 65, 1, 50, 40},
        {"glitch measure 10", glitch, true, 37, 25, 65, 0.5, 50, 20},
        {"glitch measure 17", glitch, true, 65, 50, 55, 1, 50, 40},
        {"glitch measure 19", glitch, true, 73, 25, 65, 1.12, 50, 44.8},
        {"glitch measure 23", glitch, true, 89, 50, 65, 1, 50, 40},
        {"glitch measure 28", glitch, true, 109, 25, 65, 0.75, 50, 30},
        {"glitch measure 36", glitch, true, 141, 50, 65, 1, 50, 40},
        {"glitch measure 54", glitch, true, 213, 25, 65, 0.7, 50, 28},
        {"glitch measure 66", glitch, true, 261, 40, 50, 1, 50, 40},
        {"glitch measure 40", glitch, true, 157, 25, 65, 1, 50, 40},
        {"glitch half beat of measure 9", glitch, false, 65, 45, 55, 0.5, 0, 20},
        {"glitch half beat of measure 18", glitch, false, 137, 50, 55, 1, 0, 40},
        {"glitch half beat of measure 19 keeps the range", glitch, false, 145, 30, 35, 1.12, 0, 44.8},
        {"glitch half beat of measure 25", glitch, false, 193, 45, 55, 0.5, 0, 20},
        {"glitch half beat of measure 22 keeps the range", glitch, false, 169, 30, 35, 0.75, 0, 30},
        {"glitch half beat of measure 30", glitch, false, 233, 50, 65, 1, 0, 40},
        {"glitch half beat of measure 37: nothing", glitch, false, 289, 30, 35, 0.3, 50, 7},
        {"menu beat 6", menu, true, 6, 25, 65, 0.95, 50, 0.75 * 40 * 0.95},
        {"menu beat 157", menu, true, 157, 25, 65, 0.95, 50, 38},
        {"menu half beat: nothing", menu, false, 161, 30, 35, 0.3, 50, 7},
    };
    // The scripted 40 comes back whatever the limits are, even for [50, 65], so the heights prove
    // only weight and amplitude. The range needs its own check through the recorded arguments.
    BuiltinRecorder recorder({"irandom_range"});
    recorder.Script("irandom_range", qfl::Real(40));
    for (const BarsCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue bars = game.Keep(f.New(*c.variant));
        QFLObject* b = qfl::ToObject(bars);
        Builtin("array_set", {qfl::Get(b, game::var::mRange), qfl::Real(0), qfl::Real(30)});
        Builtin("array_set", {qfl::Get(b, game::var::mRange), qfl::Real(1), qfl::Real(35)});
        qfl::Set(b, game::var::mAmplitudeModifier, qfl::Real(0.3));
        // A value other than 0 makes a reset visible: OnBeat puts mElapsed to 0, OnHalfBeat leaves
        // 0.01. The descent is not set here; the 50 in the rows that do nothing is what
        // construction gave.
        qfl::Set(b, game::var::mElapsed, qfl::Real(0.01));
        BarsSetHeights(bars, 7);
        recorder.Clear();
        f.CallMember(bars, c.beat ? game::var::OnBeat : game::var::OnHalfBeat, qfl::Real(c.count));
        // The range is fetched again after the call, so the check holds whether the beat writes
        // into the old array or puts a new one in its place.
        const RValue range = qfl::Get(b, game::var::mRange);
        EXPECT_EQ(BarsAt(range, 0), c.low);
        EXPECT_EQ(BarsAt(range, 1), c.high);
        EXPECT_EQ(BarsNum(bars, game::var::mAmplitudeModifier), c.amplitude);
        EXPECT_EQ(BarsNum(bars, game::var::mDescentSpeed), c.descent);
        for (const double h : BarsHeights(bars))
            EXPECT_NEAR(h, c.height, 1e-9);
        // Height 7 marks untouched bars. This works only while no row that refills them expects
        // exactly 7; such a row would need another starting height.
        const bool refilled = c.height != 7;
        EXPECT_EQ(recorder.CallsOf("irandom_range").size(), refilled ? 28u : 0u);
        if (refilled)
        {
            EXPECT_EQ(recorder.CallsOf("irandom_range")[0].Real(0), c.low);
            EXPECT_EQ(recorder.CallsOf("irandom_range")[0].Real(1), c.high);
        }
        EXPECT_EQ(BarsNum(bars, game::var::mElapsed), c.beat ? 0 : 0.01);
    }
}

TEST(GameBars, TheBarsShimmerSinkAndDrawTwentyEightColumns)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue bars = game.Keep(f.New(game::cls::BgMusicBars));
    QFLObject* b = qfl::ToObject(bars);
    EXPECT_EQ(BarsNum(bars, game::var::mBarCount), 28);
    EXPECT_EQ(BarsNum(bars, game::var::mColor), 13094852);
    EXPECT_EQ(BarsHeights(bars), std::vector<double>(28, 0));

    // Measures 39-50 at full weight: 50..65 x 0.65, with the real random draws.
    for (double beat = 152; beat < 200; beat += 7)
    {
        // The loop takes beats 152, 159 and so on to 194, a mix of even and odd ones in measures
        // 39 to 49. At weight 0.75 a bar could drop to 50 x 0.65 x 0.75 = 24.4, below the lower
        // limit.
        f.CallMember(bars, game::var::OnBeat, qfl::Real(beat));
        for (const double h : BarsHeights(bars))
        {
            EXPECT_GE(h, 32.5 - 1e-9) << beat;
            EXPECT_LE(h, 42.25 + 1e-9) << beat;
        }
    }

    // Update at the largest dt2 (1/30 s): one shimmer step per call, the descent at 50 units a second,
    // never below 0.
    {
        BuiltinRecorder recorder({"random_range"});
        recorder.Script("random_range", qfl::Real(1.1));
        qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 30));
        qfl::Set(b, game::var::mElapsed, qfl::Real(0));
        BarsSetHeights(bars, 10);
        // Bar 5 starts so low that one step would cross 0: 1 x 1.1 - 50 / 30 is about -0.57. Once
        // held at 0 it stays there, since the shimmer only multiplies.
        Builtin("array_set", {qfl::Get(b, game::var::mHeights), qfl::Real(5), qfl::Real(1)});
        // A step is due every 3/104 s, about 0.0288 s, and a call adds 0.0333 s, so each call
        // makes one step with a little time left over. Four calls are few enough for the
        // remainders not to add up to a fifth: 0.1333 s holds 4.6 intervals.
        for (int call = 1; call <= 4; ++call)
        {
            recorder.Clear();
            f.CallMember(bars, game::var::Update);
            EXPECT_EQ(recorder.CallsOf("random_range").size(), 28u) << "one step, call " << call;
        }
        const std::vector<double> heights = BarsHeights(bars);
        // The shimmer comes before the descent: 10 x 1.1 - 1.667 = 9.333, then 8.6, 7.793 and
        // 6.906. The other order would already differ after one call, at 9.167.
        double expected = 10;
        for (int call = 0; call < 4; ++call)
            expected = expected * 1.1 - 50.0 / 30;
        EXPECT_NEAR(heights[0], expected, 1e-9);
        EXPECT_EQ(heights[5], 0) << "sunk to 0 and held there";
        // At 1/60 s the step comes on every other call or so: never two in one call.
        qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
        size_t steps = 0;
        for (int call = 0; call < 60; ++call)
        {
            recorder.Clear();
            f.CallMember(bars, game::var::Update);
            EXPECT_LE(recorder.CallsOf("random_range").size(), 28u);
            steps += recorder.CallsOf("random_range").size() / 28;
        }
        // The time left after a step has to carry over. One second holds 104 / 3 = 34.7 intervals;
        // if each step threw its remainder away, it would need two whole calls, and 60 calls would
        // make only 30 steps.
        EXPECT_NEAR(static_cast<double>(steps), 35, 1) << "about 1 s / (3/104 s)";
        // With the descent at 0 the bars hold still but for the shimmer.
        qfl::Set(b, game::var::mDescentSpeed, qfl::Real(0));
        BarsSetHeights(bars, 10);
        recorder.Script("random_range", qfl::Real(1));
        f.CallMember(bars, game::var::Update);
        f.CallMember(bars, game::var::Update);
        EXPECT_EQ(BarsHeights(bars), std::vector<double>(28, 10));
    }

    // Draw: 28 sprites at x = 5i on the baseline 190 + offset, y-scale height x scale, in mColor;
    // Draw() is Draw(0). draw_sprite_special gives them to the engine at three times.
    const RValue fresh = game.Keep(f.New(game::cls::BgMusicBarsMenu));
    BuiltinRecorder recorder({"draw_sprite_ext"});
    f.CallMember(fresh, game::var::Draw);
    const std::vector<std::string> none = BarsCalls(recorder, "draw_sprite_ext");
    ASSERT_EQ(none.size(), 28u);
    EXPECT_EQ(none[0], "965 0 0 570 3 0 0 13094852 1") << "a new visualiser's bars have height 0";
    // After sprite and frame come x = 27 x 5 x 3 = 405, y = 190 x 3 = 570, the two scales,
    // rotation, colour and alpha. A bar of height 0 is still sent to the engine, with y-scale 0.
    EXPECT_EQ(none[27], "965 0 405 570 3 0 0 13094852 1");
    recorder.Clear();
    f.CallMember(fresh, game::var::Draw, qfl::Real(0));
    EXPECT_EQ(BarsCalls(recorder, "draw_sprite_ext"), none);
    recorder.Clear();
    BarsSetHeights(fresh, 4);
    qfl::Set(qfl::ToObject(fresh), game::var::mHeightScale, qfl::Real(1.5));
    qfl::Set(qfl::ToObject(fresh), game::var::mColor, qfl::Real(255));
    f.CallMember(fresh, game::var::Draw, qfl::Real(-10));
    const std::vector<std::string> lifted = BarsCalls(recorder, "draw_sprite_ext");
    ASSERT_EQ(lifted.size(), 28u);
    // Bar 3 is at x = 3 x 5 x 3 = 45 and y = (190 - 10) x 3 = 540, with y-scale 4 x 1.5 x 3 = 18.
    // The offset moves the baseline, so a negative one lifts the bars without changing their
    // length.
    EXPECT_EQ(lifted[3], "965 0 45 540 3 18 0 255 1");
}

TEST(GameBars, TheCloudsEmitAgeAndBounceOnTheirOwnClocks)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue clouds = game.Keep(f.New(game::cls::CloudRenderer));
    QFLObject* c = qfl::ToObject(clouds);
    const RValue particles = qfl::Get(c, game::var::particleArray);
    EXPECT_EQ(Number(Builtin("array_length", {particles})), 500);
    auto particle = [&](int32_t i) { return Builtin("array_get", {particles, qfl::Real(i)}); };
    const double weight = BarsNum(particle(0), game::var::_randWeight);
    EXPECT_GE(weight, 0.25);
    EXPECT_LE(weight, 1);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {qfl::Get(c, game::var::surface)})));
    EXPECT_EQ(Real(Builtin("surface_get_width", {qfl::Get(c, game::var::surface)})), 140);
    EXPECT_EQ(Real(Builtin("surface_get_height", {qfl::Get(c, game::var::surface)})), 80);

    BuiltinRecorder recorder({"draw_circle_color", "draw_surface_ext", "surface_create", "surface_free"});
    // Clearing first means that the recorder holds this one Draw and nothing older afterwards.
    // Later lines rely on that when they read raw arguments or count surface_create. 0x3997F2
    // appears as 3774450 in the text.
    auto circles = [&]
    {
        recorder.Clear();
        f.CallMember(clouds, game::var::Draw, qfl::Real(0x3997F2));
        return BarsCalls(recorder, "draw_circle_color");
    };
    // A new renderer draws the band alone: 15 discs of radius 10 on the top edge, 10 units apart,
    // and the surface at three times its size.
    std::vector<std::string> band = circles();
    ASSERT_EQ(band.size(), 15u);
    EXPECT_EQ(band[0], "0 0 10 3774450 3774450 0");
    EXPECT_EQ(band[14], "140 0 10 3774450 3774450 0");
    EXPECT_EQ(
        BarsCalls(recorder, "draw_surface_ext"),
        std::vector<std::string>{BarsText(Real(qfl::Get(c, game::var::surface))) + " 0 0 3 3 0 16777215 1"});
    recorder.Clear();
    f.CallMember(clouds, game::var::Draw, qfl::Real(255), qfl::Real(2));
    EXPECT_EQ(recorder.CallsOf("draw_surface_ext")[0].Real(3), 2);

    // The first two puffs after 0.05 s of dt.
    qfl::SetGlobal(game::glob::dt2, qfl::Real(0.025));
    // Emission and ageing run on dt, the beat offset on dt2. Nothing below runs a game frame, so a
    // value set here lasts until the test sets it again.
    qfl::SetGlobal(game::glob::dt, qfl::Real(0.025));
    f.CallMember(clouds, game::var::Update);
    EXPECT_EQ(circles().size(), 15u);
    f.CallMember(clouds, game::var::Update);
    EXPECT_EQ(circles().size(), 17u);
    EXPECT_EQ(BarsNum(clouds, game::var::index), 2);
    const double interval = BarsNum(clouds, game::var::interval);
    EXPECT_GE(interval, 0.025);
    EXPECT_LE(interval, 0.05);

    // At dt 0 nothing is emitted or ages while the beat offset decays on dt2.
    qfl::SetGlobal(game::glob::dt, qfl::Real(0));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
    qfl::Set(c, game::var::additionalOffset, qfl::Real(6));
    const double life = BarsNum(particle(0), game::var::life), y = BarsNum(particle(0), game::var::y);
    // Each update multiplies the offset by 1 - 10 x dt2, here 5/6, so ten updates leave 6 x 0.1615
    // = 0.969.
    for (int i = 0; i < 10; ++i)
        f.CallMember(clouds, game::var::Update);
    EXPECT_EQ(BarsNum(clouds, game::var::index), 2);
    EXPECT_EQ(BarsNum(particle(0), game::var::life), life);
    EXPECT_EQ(BarsNum(particle(0), game::var::y), y);
    EXPECT_NEAR(BarsNum(clouds, game::var::additionalOffset), 6 * std::pow(1 - 10.0 / 60, 10), 1e-9);
    // The puffs follow the offset by their own weight.
    const std::vector<std::string> shifted = circles();
    const double offset = BarsNum(clouds, game::var::additionalOffset);
    EXPECT_EQ(shifted[15].substr(0, shifted[15].find(' ')), BarsText(BarsNum(particle(0), game::var::x)));
    // Circles 0 to 14 are the band, so circle 15 is the puff in slot 0. The offset is added only
    // while drawing and the stored y stays as it was. The raw argument is read because the text
    // keeps four decimals, too few for 1e-9.
    EXPECT_NEAR(recorder.CallsOf("draw_circle_color")[15].Real(1), y + offset * weight, 1e-9);

    // A puff's radius and life reach 0 together, after which it is not drawn while it keeps falling.
    f.CallMember(clouds, game::var::Emit, qfl::Real(73.5), qfl::Real(0));
    // index was 2, so the puff just emitted sits in slot 2. The band discs stand on multiples of
    // 10, so an x of 73.5 picks this puff out in the recorded text.
    QFLObject* puff = qfl::ToObject(particle(2));
    qfl::Set(puff, game::var::life, qfl::Real(1));
    qfl::Set(puff, game::var::radius, qfl::Real(10));
    qfl::Set(puff, game::var::shrinkSpeed, qfl::Real(10));
    qfl::Set(c, game::var::elapsed, qfl::Real(-100)); // no emission meanwhile
    qfl::SetGlobal(game::glob::dt, qfl::Real(0.25));
    // Each 0.25 s takes 2.5 from the radius and 0.25 from the life. These values are exact in
    // binary, so the checks can ask for equality, down to 0.
    for (const auto& [r, l] :
         std::vector<std::pair<double, double>>{{7.5, 0.75}, {5, 0.5}, {2.5, 0.25}, {0, 0}})
    {
        f.CallMember(clouds, game::var::Update);
        EXPECT_EQ(Real(qfl::Get(puff, game::var::radius)), r);
        EXPECT_EQ(Real(qfl::Get(puff, game::var::life)), l);
    }
    const double fallen = Real(qfl::Get(puff, game::var::y));
    f.CallMember(clouds, game::var::Update);
    EXPECT_GT(Real(qfl::Get(puff, game::var::y)), fallen);
    EXPECT_EQ(Real(qfl::Get(puff, game::var::radius)), 0);
    // rfind from position 0 returns 0 only if the line begins with 73.5, so a y or a radius
    // further along cannot match.
    for (const std::string& circle : circles())
        EXPECT_NE(circle.rfind("73.5 ", 0), 0u) << "the dead puff is not drawn";

    // 500 emissions bring the ring back to slot 0.
    qfl::Set(c, game::var::index, qfl::Real(0));
    for (int i = 0; i < 500; ++i)
        f.CallMember(clouds, game::var::Emit, qfl::Real(1), qfl::Real(2));
    EXPECT_EQ(BarsNum(clouds, game::var::index), 0);
    // Slot 499 was just filled and has not aged, so radius and life are still the starting values.
    // Their quotient as shrink speed is what brings both to 0 at the same moment.
    const double shrink = BarsNum(particle(499), game::var::shrinkSpeed);
    EXPECT_NEAR(shrink, BarsNum(particle(499), game::var::radius) / BarsNum(particle(499), game::var::life),
                1e-12);

    // A lost surface is made again at the next Draw; Cleanup frees it and forgets it, once.
    Builtin("surface_free", {qfl::Get(c, game::var::surface)});
    // The recorder is cleared inside circles, so the single surface_create counted next comes from
    // this Draw, which found its surface gone.
    circles();
    EXPECT_EQ(recorder.CallsOf("surface_create").size(), 1u);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {qfl::Get(c, game::var::surface)})));
    // The handle is copied first, because Cleanup overwrites the member with -4 and the old
    // surface could then no longer be looked up.
    const RValue surface = qfl::Get(c, game::var::surface);
    recorder.Clear();
    f.CallMember(clouds, game::var::Cleanup);
    EXPECT_EQ(recorder.CallsOf("surface_free").size(), 1u);
    EXPECT_FALSE(qfl::Truth(Builtin("surface_exists", {surface})));
    EXPECT_EQ(BarsNum(clouds, game::var::surface), -4);
    EXPECT_TRUE(qfl::IsUndefined(particle(0)));
    recorder.Clear();
    f.CallMember(clouds, game::var::Cleanup);
    EXPECT_TRUE(recorder.CallsOf("surface_free").empty());
}

// Bars with heights set by hand, drawn at the game's pixel scale, and a new cloud band over black.
TEST(GameBars, BarsAndCloudsReadBackFromASurface)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue bars = game.Keep(f.New(game::cls::BgMusicBars));
    const RValue heights = qfl::Get(bars, game::var::mHeights);
    for (int32_t i = 0; i < 28; ++i)
        Builtin("array_set", {heights, qfl::Real(i), qfl::Real(i + 2)});
    const uint32_t colour = 0x30C0F0; // as stored: #F0C030
    qfl::Set(qfl::ToObject(bars), game::var::mColor, qfl::Real(colour));
    const host::FrameImage picture = gamesurface::Draw(
        420, 600, [&] { f.CallMember(bars, game::var::Draw); }, "bars");
    // The bar sprite's own colour tinted by mColor.
    const uint32_t texel = content::FrameColour(game::spr::spr_music_bar, 0);
    // Adding 127 before dividing by 255 rounds to the nearest value: 130 x 192 = 24960 gives 98,
    // where plain division would cut 97.9 down to 97.
    uint32_t tinted = 0;
    for (int shift = 0; shift < 24; shift += 8)
        tinted |= ((((texel >> shift) & 0xFF) * ((colour >> shift) & 0xFF) + 127) / 255) << shift;
    for (const int32_t i : {0, 5, 27})
    {
        SCOPED_TRACE(i);
        // One unit is three pixels. Bar 5 is 7 units high, so it fills rows 549 to 569, and rows
        // 548 and 570 must be empty.
        const int32_t top = 570 - 3 * (i + 2);
        for (const int32_t x : {15 * i + 7, 15 * i + 11})
        {
            EXPECT_TRUE(BarsNear(BarsPixel(picture, x, 569), tinted))
                << x << ": " << BarsPixel(picture, x, 569);
            EXPECT_TRUE(BarsNear(BarsPixel(picture, x, top), tinted)) << x << " at the top";
            EXPECT_EQ(BarsPixel(picture, x, top - 1), 0u) << "above the bar";
            EXPECT_EQ(BarsPixel(picture, x, 570), 0u) << "below the baseline";
        }
        EXPECT_EQ(BarsPixel(picture, 15 * i + 13, 569), 0u) << "the 3 px between bars";
    }

    const RValue clouds = game.Keep(f.New(game::cls::CloudRenderer));
    const uint32_t cloud = 0x3997F2; // #F29739
    const host::FrameImage band = gamesurface::Draw(
        420, 240, [&] { f.CallMember(clouds, game::var::Draw, qfl::Real(cloud)); }, "clouds");
    int wrong = 0;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 420; ++x)
        {
            const uint32_t got = BarsPixel(band, x, y);
            // At scale 3 the discs have radius 30 and stand 30 px apart on the top edge. Halfway
            // between two centres the edge lies at sqrt(900 - 225), about 26, so rows 0 to 25 are
            // filled right across. Rows 26 to 30 hold the curved edge and are left unchecked.
            if (y <= 25 && got != cloud) ++wrong;
            if (y >= 31 && got != 0) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    f.CallMember(clouds, game::var::Cleanup);
}
