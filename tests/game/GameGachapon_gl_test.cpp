// The gachapon machine: the capsules' placement, their turned places and depth order, the recorded
// draws of a frame (slices, outline, body, capsules, dome), the angle's wrap, its surface's life and
// clean-up, and its pixels on EGL with the silhouette and hue-shift shaders.
#include <gtest/gtest.h>

#include <algorithm>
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

// The position is written after construction, so the fields the constructor fills do not depend on
// it. With the default (90, 160) the machine's 200 by 256 surface has its corner at (90 - 100, 160
// - 128) = (-10, 32), the numbers the frame test expects.
RValue GachaMachine(gamefixture::Game& game, double x = 90, double y = 160)
{
    const RValue machine = game.Keep(game.Call().frame.New(game::cls::GachaponMachine));
    qfl::Set(qfl::ToObject(machine), game::var::x, qfl::Real(x));
    qfl::Set(qfl::ToObject(machine), game::var::y, qfl::Real(y));
    return machine;
}
RValue GachaCapsule(const RValue& machine, int i)
{
    return qfl::At(qfl::Get(machine, game::var::mCapsules), i);
}
// A capsule is a plain array. Fields 0 and 1 are its place in the floor plane, 2 its height
// (negative is up), 3 the depth that Draw writes, 4 its drawing angle and 5 its colour, which is
// also the subimage.
double GachaField(const RValue& capsule, int i)
{
    return Real(qfl::At(capsule, i));
}
// Overwrites a record in place from field 0 on. Fields past the end of the given values keep what
// they had.
void GachaSetCapsule(const RValue& machine, int i, std::vector<double> values)
{
    const RValue capsule = GachaCapsule(machine, i);
    for (size_t k = 0; k < values.size(); ++k)
        Builtin("array_set", {capsule, qfl::Real(static_cast<double>(k)), qfl::Real(values[k])});
}
} // namespace

// Over 200 seeds: fifty capsules in their ranges, no two nearer than 11 in the floor plane unless
// their heights differ by 8 or more; the fields start as they should.
TEST(GameGachapon, TheCapsulesKeepTheirDistance)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    const RValue first = GachaMachine(game);
    EXPECT_EQ(Real(qfl::Get(first, game::var::mSurfaceW)), 200);
    EXPECT_EQ(Real(qfl::Get(first, game::var::mSurfaceH)), 256);
    // -4 means that no surface is held. The constructor leaves it so, the first Draw makes the
    // surface, and Cleanup puts -4 back.
    EXPECT_EQ(Real(qfl::Get(first, game::var::mSurface)), -4);
    EXPECT_EQ(Real(qfl::Get(first, game::var::mAngle)), 0);
    EXPECT_EQ(Real(qfl::Get(first, game::var::mScale)), 1);
    EXPECT_TRUE(qfl::Truth(qfl::Get(first, game::var::mDrawCapsule)));
    EXPECT_EQ(Real(qfl::Get(first, game::var::mHueOffset)), 0);
    // One tally per colour index, summed over the 200 machines, because fifty capsules alone would
    // be too few to judge the shares.
    std::vector<int> colours(5, 0);
    for (int seed = 0; seed < 200; ++seed)
    {
        // The seed must be set before the machine is made, since the constructor draws the places
        // from the random generator. The seed in a failure message is then enough to repeat the
        // layout.
        Builtin("random_set_seed", {qfl::Real(seed)});
        const RValue machine = GachaMachine(game);
        ASSERT_EQ(Number(Builtin("array_length", {qfl::Get(machine, game::var::mCapsules)})), 50);
        for (int i = 0; i < 50; ++i)
        {
            const RValue a = GachaCapsule(machine, i);
            ASSERT_TRUE(std::abs(GachaField(a, 0)) <= 30 && std::abs(GachaField(a, 1)) <= 30);
            ASSERT_TRUE(GachaField(a, 2) >= -100 && GachaField(a, 2) <= -61);
            ASSERT_EQ(GachaField(a, 3), 0);
            ASSERT_TRUE(std::abs(GachaField(a, 4)) <= 45);
            ++colours[static_cast<int>(GachaField(a, 5))];
            // Comparing only with lower indices meets each pair once: 50 * 49 / 2 = 1225 pairs for
            // a machine.
            for (int j = 0; j < i; ++j)
            {
                const RValue b = GachaCapsule(machine, j);
                // Only the floor distance goes into d. A pair fails when it is close in both
                // measures, so capsules 5 apart at heights -100 and -92 pass, as a height
                // difference of 8 is not below 8.
                const double d = std::hypot(GachaField(a, 0) - GachaField(b, 0), GachaField(a, 1) - GachaField(b, 1));
                ASSERT_FALSE(d < 11 && std::abs(GachaField(a, 2) - GachaField(b, 2)) < 8)
                    << "seed " << seed << ": capsules " << j << " and " << i;
            }
        }
    }
    // Colours 0 to 4 at 4 : 3 : 3 : 1 : 1.
    const double total = 200 * 50;
    // The weights add up to 12, so the expected shares are about 0.333, 0.25, 0.25, 0.083 and
    // 0.083. With 10000 capsules the spread of a share is at most about 0.005, which leaves the
    // 0.02 tolerance roughly four times as wide.
    const double weights[] = {4, 3, 3, 1, 1};
    for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(colours[c] / total, weights[c] / 12, 0.02) << c;
}

// One frame's draws: the turned places and depths, the far-to-near order, the slices, the outline
// and body passes, the capsules (none when switched off), the dome; the angle wrapped.
TEST(GameGachapon, AFrameDrawsSlicesOutlineBodyCapsulesAndDome)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue machine = GachaMachine(game);
    QFLObject* m = qfl::ToObject(machine);
    // The drawing angle 7.5 is a tag: Draw sorts the records, so this capsule may leave index 0
    // and is found again by that value, both in the array and among the recorded draws.
    GachaSetCapsule(machine, 0, {10, 0, -80, 0, 7.5, 2});
    // A quarter is exact in single precision too, so the uniform can later be compared without a
    // tolerance.
    qfl::Set(m, game::var::mHueOffset, qfl::Real(0.25));
    // Finds the tagged capsule's draw by sprite and angle. When there is none it hands back a
    // blank call, whose name fails the assertion at the caller before any argument is read.
    auto capsuleDraw = [](const BuiltinRecorder& recorder) {
        for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
            if (Number(call.args[0]) == game::spr::spr_machine_capsule.index && call.Real(6) == 7.5) return call;
        return BuiltinRecorder::Call{};
    };
    struct AngleCase
    {
        // stored is the angle after the wrap, px and py the capsule's place in surface
        // coordinates, and depth its sort key. A negative px marks a case that checks only the
        // wrap and the order.
        double angle, stored, px, py, depth;
    };
    // (10, 0) at height -80: surface (110, 110) at 0 degrees, (100, 100) at 90; on the screen the
    // corner is (90 - 100, 160 - 128) and the rows are squashed to 0.65.
    const AngleCase angles[] = {{0, 0, 110, 110, 0}, {90, 90, 100, 100, -10}, {370, 10, -1, -1, -1},
                                {725, 5, -1, -1, -1}};
    // The wrap takes off whole turns: 370 becomes 10 and 725 becomes 5. The floor's centre is at
    // (100, 190) on the surface, so (10, 0) at height -80 lands on (110, 190 - 80). A quarter turn
    // takes it to (0, -10), hence (100, 100) and a depth of -10.
    for (const AngleCase& c : angles)
    {
        SCOPED_TRACE(c.angle);
        qfl::Set(m, game::var::mAngle, qfl::Real(c.angle));
        // A new recorder for each angle keeps the calls of earlier frames out of the lookups
        // below.
        BuiltinRecorder recorder({"draw_sprite_ext", "draw_surface_ext", "shader_set", "shader_reset",
                                  "shader_set_uniform_f", "surface_set_target", "surface_reset_target"});
        f.CallMember(machine, game::var::Draw);
        EXPECT_EQ(Real(qfl::Get(machine, game::var::mAngle)), c.stored);
        const auto slices = recorder.CallsOf("draw_sprite_ext");
        ASSERT_GT(slices.size(), 0u);
        EXPECT_NEAR(slices[0].Real(6), c.stored, 1e-9) << "the slices turn by the stored angle";
        // Depths ascend through the sorted records (equal within the engine's epsilon in any order).
        for (int i = 1; i < 50; ++i)
            EXPECT_LE(GachaField(GachaCapsule(machine, i - 1), 3), GachaField(GachaCapsule(machine, i), 3) + 1e-5);
        if (c.px < 0) continue;
        // Searched for anew after each Draw, because the sort may have moved the record to another
        // index.
        const RValue theOne = [&] {
            for (int i = 0; i < 50; ++i)
                if (GachaField(GachaCapsule(machine, i), 4) == 7.5) return GachaCapsule(machine, i);
            return RValue();
        }();
        EXPECT_NEAR(GachaField(theOne, 3), c.depth, 1e-9);
        if (c.angle == 0)
        {
            // With no turn the depth is simply the capsule's second floor coordinate, so the two
            // must be equal to the last bit.
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(GachaField(GachaCapsule(machine, i), 3), GachaField(GachaCapsule(machine, i), 1));
        }
        const auto drawn = capsuleDraw(recorder);
        ASSERT_EQ(drawn.name, "draw_sprite_ext");
        EXPECT_EQ(drawn.Real(1), 2);
        // The capsule goes straight to the screen and not onto the surface, so the corner is added
        // and the row squashed for it: at 0 degrees (110, 110) becomes (100, 32 + 71.5), and at 90
        // degrees (100, 100) becomes (90, 97).
        EXPECT_NEAR(drawn.Real(2), -10 + c.px, 1e-9);
        EXPECT_NEAR(drawn.Real(3), 32 + c.py * 0.65, 1e-9);
        // Only the capsule's position is squashed to 0.65; its sprite keeps its full height.
        EXPECT_EQ(std::vector<double>({drawn.Real(4), drawn.Real(5)}), std::vector<double>({1, 1}));
    }

    // The whole frame at angle 0, in order.
    qfl::Set(m, game::var::mAngle, qfl::Real(0));
    // Surface target changes and shader resets are left out of this recording, so the list below
    // holds just the draws, the shader choices and the uniform.
    BuiltinRecorder recorder({"draw_sprite_ext", "draw_surface_ext", "shader_set", "shader_set_uniform_f"});
    f.CallMember(machine, game::var::Draw);
    const auto& calls = recorder.Calls();
    // The lambdas below share this index and move it past the calls they check. That turns the
    // separate checks into one check of the whole list in order, closed by the comparison with the
    // list's size.
    size_t at = 0;
    // Each slice sits one pixel above the one before it: slice 0 at row 190, slice 52 at 138 and
    // slice 79 at 111. This stacking gives the flat sprites their height.
    auto expectSlices = [&](int sprite, int from, int to) {
        for (int i = from; i <= to; ++i, ++at)
        {
            ASSERT_LT(at, calls.size());
            ASSERT_EQ(calls[at].name, "draw_sprite_ext") << i;
            EXPECT_EQ(Number(calls[at].args[0]), sprite);
            EXPECT_EQ(std::vector<double>({calls[at].Real(1), calls[at].Real(2), calls[at].Real(3)}),
                      std::vector<double>({static_cast<double>(i), 100, 190.0 - i}));
        }
    };
    // Two pixels along each axis and one along each diagonal, which makes a ring round the shape.
    // The shift is subtracted from the corner, so the first copy is at (-8, 32); the order matters
    // here.
    const double shifts[8][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    auto expectOutline = [&] {
        ASSERT_EQ(calls[at].name, "shader_set");
        EXPECT_EQ(Number(calls[at++].args[0]), game::sh::sh_Silhouette.index);
        for (const auto& shift : shifts)
        {
            ASSERT_EQ(calls[at].name, "draw_surface_ext");
            EXPECT_EQ(std::vector<double>({calls[at].Real(1), calls[at].Real(2), calls[at].Real(3), calls[at].Real(4),
                                           calls[at].Real(6)}),
                      std::vector<double>({-10 - shift[0], 32 - shift[1], 1, 0.65, 0x1A1A1A}));
            ++at;
        }
    };
    // The hue offset is expected once in a frame, ahead of the first body pass; the second pass
    // selects the shader again without sending it. The white blend colour leaves the surface's own
    // colours to the shader.
    auto expectBody = [&](bool uniform) {
        ASSERT_EQ(calls[at].name, "shader_set");
        EXPECT_EQ(Number(calls[at++].args[0]), game::sh::sh_HueShift.index);
        if (uniform)
        {
            ASSERT_EQ(calls[at].name, "shader_set_uniform_f");
            EXPECT_EQ(calls[at++].Real(1), 0.25);
        }
        ASSERT_EQ(calls[at].name, "draw_surface_ext");
        EXPECT_EQ(std::vector<double>({calls[at].Real(1), calls[at].Real(2), calls[at].Real(6)}),
                  std::vector<double>({-10, 32, 0xFFFFFF}));
        ++at;
    };
    // The lower 53 slices are composed and put on the screen first, then the capsules over them,
    // then the upper 27 slices as the dome in front. Moving the capsules would hide them behind
    // the body or lay them over the dome.
    expectSlices(game::spr::spr_machine.index, 0, 52);
    expectOutline();
    expectBody(true);
    double lastDepth = -1e9;
    // Draw number i must belong to record i, so the capsules are painted in stored order. As the
    // depths rise along it, the nearer ones cover those further back.
    for (int i = 0; i < 50; ++i, ++at)
    {
        ASSERT_EQ(Number(calls[at].args[0]), game::spr::spr_machine_capsule.index);
        const RValue k = GachaCapsule(machine, i);
        EXPECT_EQ(calls[at].Real(6), GachaField(k, 4));
        EXPECT_GE(GachaField(k, 3), lastDepth);
        lastDepth = GachaField(k, 3);
    }
    expectSlices(game::spr::spr_machine_outline.index, 53, 79);
    expectOutline();
    expectSlices(game::spr::spr_machine.index, 53, 79);
    expectBody(false);
    EXPECT_EQ(at, calls.size());
    // Two outlines of eight copies and two body draws.
    EXPECT_EQ(recorder.CallsOf("draw_surface_ext").size(), 18u);

    qfl::Set(m, game::var::mDrawCapsule, qfl::Bool(false));
    recorder.Clear();
    f.CallMember(machine, game::var::Draw);
    for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
        EXPECT_NE(Number(call.args[0]), game::spr::spr_machine_capsule.index);
    // Leaving out the capsule draws must not disturb the order that the records already have.
    for (int i = 1; i < 50; ++i)
        EXPECT_LE(GachaField(GachaCapsule(machine, i - 1), 3), GachaField(GachaCapsule(machine, i), 3));
    f.CallMember(machine, game::var::Cleanup);
}

// The surface: made by the first frame and kept, made again after it was freed behind the
// machine's back, freed by Cleanup.
TEST(GameGachapon, TheSurfaceIsMadeOnceAndFreedByCleanup)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    // The game may hold surfaces of its own, so later counts are compared with this one and not
    // with zero.
    const int32_t live = GR_Surface_Count();
    const RValue machine = GachaMachine(game);
    BuiltinRecorder recorder({"surface_create"});
    // The first pass makes the surface and the other two must reuse it, which leaves one creation
    // and one more live surface.
    for (int i = 0; i < 3; ++i)
        f.CallMember(machine, game::var::Draw);
    EXPECT_EQ(recorder.CallsOf("surface_create").size(), 1u);
    EXPECT_EQ(GR_Surface_Count(), live + 1);
    // The machine still holds the old id after this, so Draw cannot rely on the field differing
    // from -4; it has to notice that the surface is gone. The first Draw below makes a new one and
    // the second keeps it.
    Builtin("surface_free", {qfl::Get(machine, game::var::mSurface)});
    f.CallMember(machine, game::var::Draw);
    f.CallMember(machine, game::var::Draw);
    EXPECT_EQ(recorder.CallsOf("surface_create").size(), 2u);
    f.CallMember(machine, game::var::Cleanup);
    EXPECT_EQ(Real(qfl::Get(machine, game::var::mSurface)), -4);
    EXPECT_EQ(GR_Surface_Count(), live);
    // A second Cleanup finds -4 and must free nothing, so the count stays where it was.
    f.CallMember(machine, game::var::Cleanup);
    EXPECT_EQ(GR_Surface_Count(), live);
}

// Pixels, capsules off: the body's centre in the top slice's colour, turned half a turn at hue
// offset 0.5; the two columns left of the body in the outline colour; the silhouette shader alone
// paints the draw colour on opaque texels only.
TEST(GameGachapon, TheMachineShowsItsBodyOutlineAndHue)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue machine = GachaMachine(game, 100, 150);
    qfl::Set(qfl::ToObject(machine), game::var::mDrawCapsule, qfl::Bool(false));
    // Reads one pixel's red, green and blue from rows of four bytes per pixel; alpha is dropped
    // because the expected colours have none.
    auto at = [](const host::FrameImage& image, int x, int y) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return std::vector<int>({p[0], p[1], p[2]});
    };
    // Engine colours keep red in the lowest byte, so this gives the same channel order as the
    // captured pixels.
    auto channels = [](uint32_t colour) {
        return std::vector<int>({static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                 static_cast<int>((colour >> 16) & 0xFF)});
    };
    auto expectNear = [](const std::vector<int>& got, const std::vector<int>& want, int tolerance) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
    };
    // The surface corner is at (0, 22); surface row 120 (inside the top slice, frame 79, whose
    // square spans rows 79 to 143 and columns 68 to 131) lands on row 22 + 78 = 100.
    const std::vector<int> top = channels(content::FrameColour(game::spr::spr_machine.index, 79));
    for (double hue : {0.0, 0.5})
    {
        SCOPED_TRACE(hue);
        qfl::Set(qfl::ToObject(machine), game::var::mHueOffset, qfl::Real(hue));
        const host::FrameImage image = gamesurface::Draw(
            200, 200, [&] { f.CallMember(machine, game::var::Draw); }, hue == 0 ? "hue0" : "hue05");
        std::vector<int> want = top;
        if (hue == 0.5)
        {
            // Half a turn about the grey axis: each channel becomes 2/3 of the sum less itself.
            const double sum = (top[0] + top[1] + top[2]) / 255.0;
            // A pure red of (255, 0, 0) has the sum 1: red becomes 2/3 - 1, which is clamped to 0,
            // and the other two become 2/3, or 170. Without the clamp, saturated colours would
            // leave the byte range.
            for (int i = 0; i < 3; ++i)
                want[i] = static_cast<int>(std::lround(std::clamp(2.0 / 3 * sum - top[i] / 255.0, 0.0, 1.0) * 255));
        }
        expectNear(at(image, 100, 100), want, 3);
        // The body starts at column 68, and the outline copy shifted two pixels to the left covers
        // 66 and 67. The colour is the same at both hue offsets, since a grey lies on the axis of
        // the turn.
        expectNear(at(image, 66, 100), {0x1A, 0x1A, 0x1A}, 2);
        expectNear(at(image, 67, 100), {0x1A, 0x1A, 0x1A}, 2);
    }
    f.CallMember(machine, game::var::Cleanup);

    const host::FrameImage silhouette = gamesurface::Draw(
        20, 20,
        [&] {
            // The blend colour 0x2040E0 has red in its low byte, so it is read back as E0, 40, 20.
            // The sprite's corner at (2, 2) is opaque and takes that colour whatever its own is;
            // its inside at (10, 10) is transparent and leaves the black ground.
            Builtin("shader_set", {game::sh::sh_Silhouette.Ref()});
            Builtin("draw_sprite_ext", {game::spr::spr_panel_frame.Ref(), qfl::Real(0), qfl::Real(2), qfl::Real(2),
                                        qfl::Real(1), qfl::Real(1), qfl::Real(0), qfl::Real(0x2040E0), qfl::Real(1)});
            Builtin("shader_reset");
        },
        "silhouette");
    expectNear(at(silhouette, 2, 2), {0xE0, 0x40, 0x20}, 2);
    expectNear(at(silhouette, 10, 10), {0, 0, 0}, 2);
}
