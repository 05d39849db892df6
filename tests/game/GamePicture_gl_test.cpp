// The game's picture layer in the running game: the framed game panel, the post-processing of the
// view (pass routing, rotation, resizes, the passes' uniforms), the desktop screen border and the
// sun rays, by the calls they make and by the pixels they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameFixture.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

// A number as the expectations write it: at most four decimals, no negative zero.
std::string PicText(double v)
{
    double r = std::round(v * 1e4) / 1e4;
    if (r == 0) r = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.10g", r);
    return text;
}
// "name a b c ..." of a recorded call.
std::string PicCall(const BuiltinRecorder::Call& call)
{
    std::string line = call.name;
    for (size_t i = 0; i < call.args.size(); ++i)
        line += " " + PicText(call.Real(i));
    return line;
}
std::vector<std::string> PicCalls(const BuiltinRecorder& recorder)
{
    std::vector<std::string> lines;
    for (const BuiltinRecorder::Call& call : recorder.Calls())
        lines.push_back(PicCall(call));
    return lines;
}
uint32_t PicPixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    uint32_t rgba = 0;
    std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4], 4);
    return rgba;
}
// Each channel of two 0xAABBGGRR colours within `tolerance`, alpha left out.
bool PicNear(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}
std::string PicHex(uint32_t rgba)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF);
    return text;
}
// #RRGGBB as the 0xAABBGGRR of a read-back pixel.
constexpr uint32_t PicRgb(uint32_t rrggbb)
{
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

// The message of the script error `run` raises ("<no error>" when it raises none).
template <typename F> std::string PicError(F run)
{
    try
    {
        run();
    }
    catch (const KQQFLException& e)
    {
        const RValue* member = e.Value().pObj->FindMember("message");
        return member != nullptr ? gamefixture::TextOfValue(*member) : std::string("<no message>");
    }
    return "<no error>";
}

// The next presented frame.
host::FrameImage PicCapture(gamefixture::Game& game)
{
    host::FrameCapture sink;
    EAGLView_Get()->AddSink(&sink);
    game.Frames(1);
    EAGLView_Get()->RemoveSink(&sink);
    return sink.Last();
}

// A room of the window's size seen 1:1 through view 0, so that room pixels are window pixels.
constexpr int32_t kPicRoom = 24;
content::TestAssets PicRoomAssets()
{
    content::TestAssets assets;
    const auto w = static_cast<int32_t>(content::kWindowWidth), h = static_cast<int32_t>(content::kWindowHeight);
    datafile::RoomEntry room = content::TestRoom("rm_test_picture", w, h);
    room.flags |= 1;
    datafile::RoomView view0;
    view0.enabled = 1;
    view0.viewWidth = w;
    view0.viewHeight = h;
    view0.portWidth = w;
    view0.portHeight = h;
    room.views.push_back(view0);
    assets.rooms.emplace_back(kPicRoom, room);
    return assets;
}
} // namespace

// ---- the game panel -------------------------------------------------------------------------------

// BeginDraw and EndDraw of a panel at (100, 50): the shadow, the surface made once and cleared
// transparent, the backing only above scale 1, the composite at a third of the scale, the dark
// frame and the bright frame at the flash's posterized level.
TEST(GamePicture, PanelDrawsShadowSurfaceBackingAndFramesInOrder)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue panel =
        game.Keep(f.New(game::cls::GamePanel, qfl::Real(100), qfl::Real(50), qfl::Real(140), qfl::Real(190)));
    EXPECT_EQ(qfl::ToObject(qfl::Global(game::glob::gamePanel)), qfl::ToObject(panel));
    const double shape = game::spr::spr_panel_shape.index, frameSprite = game::spr::spr_panel_frame.index,
                 backing = game::spr::spr_panel_backing.index;
    auto sprite = [](double index, double x, double y, double scale, double colour, double alpha)
    {
        return "draw_sprite_ext " + PicText(index) + " 0 " + PicText(x) + " " + PicText(y) + " " +
               PicText(146.0 / 16 * scale) + " " + PicText(196.0 / 16 * scale) + " 0 " + PicText(colour) + " " +
               PicText(alpha);
    };
    struct Case
    {
        double scale, flash;
        bool backing;
        double brightAlpha;
    };
    const Case cases[] = {{1, 0, false, 0}, {2, 0.5, true, 0}, {2, 1, true, 0.5}, {1.5, 0.75, true, 0.5}};
    double surface = -4;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("scale " + PicText(c.scale) + " flash " + PicText(c.flash));
        qfl::Set(qfl::ToObject(panel), game::var::mBorderFlash, qfl::Real(c.flash));
        BuiltinRecorder recorder({"draw_sprite_ext", "surface_create", "surface_set_target", "draw_clear_alpha",
                                  "surface_reset_target", "draw_surface_ext"});
        f.CallMember(panel, game::var::BeginDraw, qfl::Real(c.scale));
        f.CallMember(panel, game::var::EndDraw, qfl::Real(c.scale));
        const bool first = surface == -4;
        surface = Real(qfl::Get(panel, game::var::mSurface));
        const double s = c.scale, x = 100, y = 50;
        std::vector<std::string> want = {sprite(shape, x + 2 * s, y + 5 * s, s, 0, 0.15)};
        if (first) want.push_back("surface_create 420 570");
        want.push_back("surface_set_target " + PicText(surface));
        want.push_back("draw_clear_alpha 0 0");
        want.push_back("surface_reset_target");
        if (c.backing) want.push_back(sprite(backing, x - 3 * s, y - 3 * s, s, 0x1A1A1A, 1));
        want.push_back("draw_surface_ext " + PicText(surface) + " 100 50 " + PicText(s / 3) + " " +
                       PicText(s / 3) + " 0 16777215 1");
        want.push_back(sprite(frameSprite, x - 3 * s, y - 3 * s, s, 0x1A1A1A, 1));
        want.push_back(sprite(frameSprite, x - 3 * s, y - 3 * s, s, 0xE3E3E3, c.brightAlpha));
        EXPECT_EQ(PicCalls(recorder), want);
    }

    // At scale 2 the frames span (x - 6, y - 6) to (x + 286, y + 386); the shadow is 10, 16 off.
    BuiltinRecorder frames({"draw_sprite_ext"});
    f.CallMember(panel, game::var::BeginDraw, qfl::Real(2));
    f.CallMember(panel, game::var::EndDraw, qfl::Real(2));
    const std::vector<BuiltinRecorder::Call> drawn = frames.CallsOf("draw_sprite_ext");
    ASSERT_EQ(drawn.size(), 4u);
    const BuiltinRecorder::Call& ring = drawn[2];
    EXPECT_EQ(ring.Real(2), 94);
    EXPECT_EQ(ring.Real(3), 44);
    EXPECT_EQ(ring.Real(2) + 16 * ring.Real(4), 386);
    EXPECT_EQ(ring.Real(3) + 16 * ring.Real(5), 436);
    EXPECT_EQ(drawn[0].Real(2) - ring.Real(2), 10);
    EXPECT_EQ(drawn[0].Real(3) - ring.Real(3), 16);
    f.CallMember(panel, game::var::Cleanup);
}

// Update lowers the flash by dt x 100 and never below 0; Cleanup forgets the freed surface; an
// unmatched EndDraw raises the engine's error; a second panel takes over `gamePanel` while the first
// still draws for its owner.
TEST(GamePicture, PanelFlashCleanupPairingAndSecondPanel)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue first =
        game.Keep(f.New(game::cls::GamePanel, qfl::Real(20), qfl::Real(26), qfl::Real(140), qfl::Real(190)));
    QFLObject* p = qfl::ToObject(first);

    struct Step
    {
        double flash, dt, after;
    };
    const RValue savedDt = qfl::Global(game::glob::dt);
    for (const Step& s : {Step{1, 0.004, 0.6}, Step{0.3, 0.01, 0}, Step{0.7, 0, 0.7}, Step{1, 1.0 / 60, 0}})
    {
        qfl::Set(p, game::var::mBorderFlash, qfl::Real(s.flash));
        qfl::SetGlobal(game::glob::dt, qfl::Real(s.dt));
        f.CallMember(first, game::var::Update);
        EXPECT_NEAR(Real(qfl::Get(p, game::var::mBorderFlash)), s.after, 1e-9) << s.flash << " less " << s.dt;
    }
    f.CallMember(first, game::var::Flash);
    EXPECT_EQ(Real(qfl::Get(p, game::var::mBorderFlash)), 1);
    qfl::SetGlobal(game::glob::dt, savedDt);

    // Cleanup frees the surface and forgets it: a surface made after it with the same id is not
    // drawn into nor freed by the panel.
    f.CallMember(first, game::var::BeginDraw);
    f.CallMember(first, game::var::EndDraw);
    const RValue made = qfl::Get(p, game::var::mSurface);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {made})));
    f.CallMember(first, game::var::Cleanup);
    EXPECT_FALSE(qfl::Truth(Builtin("surface_exists", {made})));
    EXPECT_EQ(Real(qfl::Get(p, game::var::mSurface)), -4);
    const RValue other = Builtin("surface_create", {qfl::Real(8), qfl::Real(8)});
    f.CallMember(first, game::var::Cleanup);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {other})));
    Builtin("surface_free", {other});

    EXPECT_EQ(PicError([&] { f.CallMember(first, game::var::EndDraw); }),
              "Unbalanced surface stack. you are trying to pop a surface that has not been set.");

    const RValue second =
        game.Keep(f.New(game::cls::GamePanel, qfl::Real(0), qfl::Real(0), qfl::Real(140), qfl::Real(190)));
    EXPECT_EQ(qfl::ToObject(qfl::Global(game::glob::gamePanel)), qfl::ToObject(second));
    BuiltinRecorder recorder({"draw_surface_ext"});
    f.CallMember(first, game::var::BeginDraw);
    f.CallMember(first, game::var::EndDraw);
    ASSERT_EQ(recorder.CallsOf("draw_surface_ext").size(), 1u);
    EXPECT_EQ(recorder.CallsOf("draw_surface_ext")[0].Real(1), 20) << "the first panel keeps its place";
    f.CallMember(first, game::var::Cleanup);
}

// A square filling panel units (10, 10)-(20, 20), surface pixels 30-60, drawn between BeginDraw(1)
// and EndDraw(1) of a panel at (20, 26) shows at (30, 36)-(40, 46) of the room, inside the dark
// #1A1A1A frame ring; around it the panel's surface is clear and shows the grey room under the
// shadow's 0.15 of black.
TEST(GamePicture, PanelContentShowsAtAThirdInsideTheDarkFrame)
{
    gamefixture::Game game(PicRoomAssets());
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    Builtin("room_goto", {qfl::Real(kPicRoom)});
    game.Frames(2);
    auto& f = game.Call().frame;
    const RValue panel =
        game.Keep(f.New(game::cls::GamePanel, qfl::Real(20), qfl::Real(26), qfl::Real(140), qfl::Real(190)));
    const RValue state = game.State("panel");
    gamefixture::Hooks()["panel:OnDraw"] = [&](QFLObject*)
    {
        f.Call(game::fn::draw_clear_alpha, qfl::Real(0x808080), qfl::Real(1));
        f.CallMember(panel, game::var::BeginDraw, qfl::Real(1));
        f.Call(game::fn::draw_rectangle_color, qfl::Real(30), qfl::Real(30), qfl::Real(59), qfl::Real(59),
               qfl::Real(0x0000FF), qfl::Real(0x0000FF), qfl::Real(0x0000FF), qfl::Real(0x0000FF), qfl::Bool(false));
        f.CallMember(panel, game::var::EndDraw, qfl::Real(1));
    };
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
    const host::FrameImage frame = PicCapture(game);
    GLTest_WritePng(frame, "panel");
    ASSERT_GT(frame.width, 0);
    // Room pixels to frame pixels, through the view the screen fitting gave the room.
    const RValue view = Builtin("view_get_camera", {qfl::Real(0)});
    const double vx = Real(Builtin("camera_get_view_x", {view})), vy = Real(Builtin("camera_get_view_y", {view}));
    const double sx = frame.width / Real(Builtin("camera_get_view_width", {view}));
    const double sy = frame.height / Real(Builtin("camera_get_view_height", {view}));
    auto at = [&](double rx, double ry)
    {
        return PicPixel(frame, static_cast<int32_t>((rx - vx) * sx), static_cast<int32_t>((ry - vy) * sy));
    };
    struct Spot
    {
        double x, y;
        uint32_t rrggbb;
    };
    const Spot spots[] = {{30.5, 36.5, 0xFF0000}, {39.5, 45.5, 0xFF0000}, {35, 41, 0xFF0000},
                          {29.5, 41, 0x6D6D6D},   {40.5, 41, 0x6D6D6D},   {35, 35.5, 0x6D6D6D},
                          {35, 46.5, 0x6D6D6D},   {10, 100, 0x808080},   {20, 100, 0x1A1A1A},    {100, 28, 0x1A1A1A},
                          {158, 100, 0x1A1A1A},   {100, 212, 0x1A1A1A}};
    for (const Spot& s : spots)
        EXPECT_TRUE(PicNear(at(s.x, s.y), PicRgb(s.rrggbb))) << s.x << "," << s.y << ": " << PicHex(at(s.x, s.y));
    f.CallMember(panel, game::var::Cleanup);
}
