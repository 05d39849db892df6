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
#include "scripts/BuildAnswers.h"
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

// ---- post-processing ------------------------------------------------------------------------------

namespace
{
QFLObject* PicPost()
{
    return qfl::ToObject(Builtin("instance_find", {game::obj::o_PostProcessing.Ref(), qfl::Real(0)}));
}
RValue PicPass(QFLObject* post, const qfl::MemberName& pass)
{
    return qfl::Get(post, pass);
}
// mShader = the named passes, in order.
void PicSetPasses(QFLObject* post, const std::vector<const qfl::MemberName*>& passes)
{
    const RValue list = Builtin("array_create", {qfl::Real(0)});
    for (const qfl::MemberName* pass : passes)
        Builtin("array_push", {list, qfl::Get(post, *pass)});
    qfl::Set(post, game::var::mShader, list);
}
// The display turned or not, on a tablet or a phone: the resizer's tate flag and the device
// information's idiom, which is what should_rotate_display and is_ipad read.
void PicSetDisplay(bool tate, bool ipad)
{
    QFLObject* resizer =
        qfl::ToObject(Builtin("instance_find", {game::obj::o_ScreenResizer.Ref(), qfl::Real(0)}));
    qfl::Set(resizer, game::var::mTateMode, qfl::Bool(tate));
    Builtin("ds_map_set", {qfl::Global(game::glob::osInfo), qfl::Text("uiIdiom"), qfl::Real(ipad ? 1 : 0)});
}
} // namespace

// Every frame's begin step keeps both surfaces at the port size and view 0 drawing into mSurface; the
// uniform handles and sampler stages are looked up at create only, and each one is found.
TEST(GamePicture, PostProcessingKeepsItsSurfacesAndLooksUpItsUniformsOnce)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    {
        BuiltinRecorder recorder({"shader_get_uniform", "shader_get_sampler_index"});
        game.Frames(3);
        EXPECT_TRUE(recorder.Calls().empty()) << "no look-up per frame";
    }
    QFLObject* post = PicPost();
    ASSERT_NE(post, nullptr);
    const RValue surface = qfl::Get(post, game::var::mSurface), scratch = qfl::Get(post, game::var::mSurface2);
    const double w = Real(qfl::GetBuiltin(post, game::builtin::view_wport, 0));
    const double h = Real(qfl::GetBuiltin(post, game::builtin::view_hport, 0));
    for (const RValue& s : {surface, scratch})
    {
        EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {s})));
        EXPECT_EQ(Real(Builtin("surface_get_width", {s})), w);
        EXPECT_EQ(Real(Builtin("surface_get_height", {s})), h);
    }
    EXPECT_EQ(Real(Builtin("view_get_surface_id", {qfl::Real(0)})), Real(surface));

    const std::pair<const qfl::MemberName*, const qfl::MemberName*> handles[] = {
        {&game::var::chromaticAbberation, &game::var::samplerId},
        {&game::var::chromaticAbberation, &game::var::uoffset},
        {&game::var::chromaticAbberation, &game::var::uportheight},
        {&game::var::chromaticAbberation, &game::var::ulineinterval},
        {&game::var::screenNoise, &game::var::samplerId},
        {&game::var::screenNoise, &game::var::uaspectratio},
        {&game::var::screenNoise, &game::var::unoiseoffset},
        {&game::var::curveScreen, &game::var::ubgcolor}};
    for (const auto& [pass, handle] : handles)
        EXPECT_NE(Real(qfl::Get(PicPass(post, *pass), *handle)), -1) << pass->name << "." << handle->name;

    // A lost surface of either kind is made again by the next begin step, silently, and the other
    // is kept.
    for (const qfl::MemberName* lost : {&game::var::mSurface, &game::var::mSurface2})
    {
        SCOPED_TRACE(lost->name);
        const qfl::MemberName* kept = lost == &game::var::mSurface ? &game::var::mSurface2 : &game::var::mSurface;
        const RValue keptBefore = qfl::Get(post, *kept);
        Builtin("surface_free", {qfl::Get(post, *lost)});
        game.Frames(1);
        EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {qfl::Get(post, *lost)})));
        EXPECT_EQ(Real(qfl::Get(post, *kept)), Real(keptBefore));
        EXPECT_EQ(Real(Builtin("view_get_surface_id", {qfl::Real(0)})), Real(qfl::Get(post, game::var::mSurface)));
    }
}

// Which surfaces the GUI-begin draw targets and draws, by the pass list and the display's turn.
TEST(GamePicture, PostProcessingRoutesThePictureThroughItsPasses)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    game.Frames(1);
    QFLObject* post = PicPost();
    ASSERT_NE(post, nullptr);
    const std::string a = PicText(Real(qfl::Get(post, game::var::mSurface)));
    const std::string b = PicText(Real(qfl::Get(post, game::var::mSurface2)));
    const std::string gw = PicText(Real(Builtin("display_get_gui_width"))),
                      gh = PicText(Real(Builtin("display_get_gui_height")));
    const std::string pw = PicText(Real(qfl::GetBuiltin(post, game::builtin::view_wport, 0))),
                      ph = PicText(Real(qfl::GetBuiltin(post, game::builtin::view_hport, 0)));
    const std::string invert = PicText(game::sh::sh_Invert.index);
    auto pass = [&](const std::string& target, const std::string& source)
    {
        return std::vector<std::string>{"surface_set_target " + target, "shader_set " + invert,
                                        "draw_surface_stretched " + source + " 0 0 " + pw + " " + ph,
                                        "shader_reset", "surface_reset_target"};
    };
    const std::string stretchA = "draw_surface_stretched_ext " + a + " 0 0 " + gw + " " + gh + " 16777215 1";
    const std::string stretchB = "draw_surface_stretched_ext " + b + " 0 0 " + gw + " " + gh + " 16777215 1";
    struct Case
    {
        const char* name;
        int passes;
        bool tate, ipad;
        std::vector<std::string> middle;
    };
    std::vector<Case> cases = {
        {"no pass", 0, false, false, {stretchA}},
        {"one pass", 1, false, false, {"shader_set " + invert, stretchA, "shader_reset"}},
        {"one pass turned on a phone", 1, true, false, {}},
        {"two passes", 2, false, false, {}},
        {"three passes", 3, false, false, {}},
        {"no pass turned on a tablet", 0, false, true,
         {"draw_surface_ext " + a + " 0 " + gh + " 1 1 90 16777215 1"}},
        {"no pass turned on a phone", 0, true, false,
         {"draw_surface_ext " + a + " " + gw + " 0 1 1 -90 16777215 1"}},
    };
    auto append = [](std::vector<std::string>& to, const std::vector<std::string>& more)
    { to.insert(to.end(), more.begin(), more.end()); };
    append(cases[2].middle, pass(b, a));
    cases[2].middle.push_back("draw_surface_ext " + b + " " + gw + " 0 1 1 -90 16777215 1");
    append(cases[3].middle, pass(b, a));
    append(cases[3].middle, pass(a, b));
    cases[3].middle.push_back(stretchA);
    append(cases[4].middle, pass(b, a));
    append(cases[4].middle, pass(a, b));
    append(cases[4].middle, pass(b, a));
    cases[4].middle.push_back(stretchB);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PicSetPasses(post, std::vector<const qfl::MemberName*>(c.passes, &game::var::invert));
        PicSetDisplay(c.tate, c.ipad);
        BuiltinRecorder recorder({"gpu_set_texfilter", "surface_set_target", "surface_reset_target", "shader_set",
                                  "shader_reset", "draw_surface_stretched", "draw_surface_stretched_ext",
                                  "draw_surface_ext"});
        game::qfl_Object_o_PostProcessing_Draw_74(post, post);
        std::vector<std::string> want = {"gpu_set_texfilter 1"};
        append(want, c.middle);
        want.push_back("gpu_set_texfilter 0");
        EXPECT_EQ(PicCalls(recorder), want);
    }
    PicSetDisplay(false, false);
    PicSetPasses(post, {});
}

// OnResize makes both surfaces anew at the new ports, points view 0 at the new one at once, and
// gives the room the view's size, turned when the display is; an empty port makes no surface.
TEST(GamePicture, PostProcessingResizesItsSurfacesAndTheRoom)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    game.Frames(1);
    QFLObject* post = PicPost();
    ASSERT_NE(post, nullptr);
    auto& f = game.Call().frame;
    const RValue camera = qfl::GetBuiltin(post, game::builtin::view_camera, 0);
    const double vw = Real(Builtin("camera_get_view_width", {camera})),
                 vh = Real(Builtin("camera_get_view_height", {camera}));
    struct Case
    {
        double pw, ph;
        bool tate;
        double roomW, roomH;
    };
    for (const Case& c : {Case{300, 500, false, vw, vh}, Case{500, 300, true, vh, vw}})
    {
        SCOPED_TRACE(c.pw);
        PicSetDisplay(c.tate, false);
        const RValue old = qfl::Get(post, game::var::mSurface), oldScratch = qfl::Get(post, game::var::mSurface2);
        Builtin("view_set_wport", {qfl::Real(0), qfl::Real(c.pw)});
        Builtin("view_set_hport", {qfl::Real(0), qfl::Real(c.ph)});
        f.CallMember(post, game::var::OnResize);
        const RValue surface = qfl::Get(post, game::var::mSurface);
        for (const qfl::MemberName* member : {&game::var::mSurface, &game::var::mSurface2})
        {
            const RValue s = qfl::Get(post, *member);
            EXPECT_EQ(Real(Builtin("surface_get_width", {s})), c.pw);
            EXPECT_EQ(Real(Builtin("surface_get_height", {s})), c.ph);
        }
        EXPECT_NE(Real(surface), Real(old));
        EXPECT_FALSE(qfl::Truth(Builtin("surface_exists", {oldScratch})) &&
                     Real(oldScratch) != Real(qfl::Get(post, game::var::mSurface2)) &&
                     Real(oldScratch) != Real(surface))
            << "the old scratch surface is freed";
        EXPECT_EQ(Real(Builtin("view_get_surface_id", {qfl::Real(0)})), Real(surface)) << "at once";
        EXPECT_EQ(Real(qfl::GetBuiltin(post, game::builtin::room_width)), c.roomW);
        EXPECT_EQ(Real(qfl::GetBuiltin(post, game::builtin::room_height)), c.roomH);
    }
    PicSetDisplay(false, false);

    // A minimised window: no surface is made and nothing is drawn, without an error.
    Builtin("view_set_wport", {qfl::Real(0), qfl::Real(0)});
    f.CallMember(post, game::var::OnResize);
    EXPECT_FALSE(qfl::Truth(Builtin("surface_exists", {qfl::Get(post, game::var::mSurface)})));
    {
        BuiltinRecorder recorder({"surface_create", "draw_surface_stretched_ext"});
        game::qfl_Object_o_PostProcessing_Step_1(post, post);
        game::qfl_Object_o_PostProcessing_Draw_74(post, post);
        EXPECT_TRUE(recorder.Calls().empty());
    }
    EXPECT_EQ(Real(Builtin("view_get_surface_id", {qfl::Real(0)})), -1);
}

// A picture of four quadrants (red, green, blue and white from the top left) drawn into view 0
// reaches the screen stretched to the GUI, turned +90 degrees on a tablet with its top-left corner
// at (0, GUI height), turned -90 degrees on a phone with it at (GUI width, 0), and inverted by
// sh_Invert.
TEST(GamePicture, PostProcessingShowsTheViewStretchedTurnedAndInverted)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    game.Frames(1);
    auto& f = game.Call().frame;
    QFLObject* post = PicPost();
    ASSERT_NE(post, nullptr);
    bool flat = false;
    const RValue state = game.State("view");
    gamefixture::Hooks()["view:OnDraw"] = [&](QFLObject*)
    {
        const RValue camera = qfl::GetBuiltin(post, game::builtin::view_camera, 0);
        const double vx = Real(Builtin("camera_get_view_x", {camera})), vy = Real(Builtin("camera_get_view_y", {camera}));
        const double hw = Real(Builtin("camera_get_view_width", {camera})) / 2,
                     hh = Real(Builtin("camera_get_view_height", {camera})) / 2;
        const double colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
        for (int q = 0; q < 4; ++q)
        {
            const double x = vx + (q % 2) * hw, y = vy + (q / 2) * hh;
            const RValue c = qfl::Real(flat ? 0x1E140A : colours[q]);
            f.Call(game::fn::draw_rectangle_color, qfl::Real(x), qfl::Real(y), qfl::Real(x + hw), qfl::Real(y + hh), c,
                   c, c, c, qfl::Bool(false));
        }
    };
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
    const uint32_t quadrant[4] = {PicRgb(0xFF0000), PicRgb(0x00FF00), PicRgb(0x0000FF), PicRgb(0xFFFFFF)};
    struct Case
    {
        const char* name;
        bool tate, ipad;
    };
    for (const Case& c : {Case{"stretched", false, false}, Case{"tablet", false, true}, Case{"phone", true, false}})
    {
        SCOPED_TRACE(c.name);
        PicSetDisplay(c.tate, c.ipad);
        const host::FrameImage frame = PicCapture(game);
        GLTest_WritePng(frame, c.name);
        ASSERT_GT(frame.width, 0);
        const double gw = Real(Builtin("display_get_gui_width")), gh = Real(Builtin("display_get_gui_height"));
        const double w = Real(Builtin("surface_get_width", {qfl::Get(post, game::var::mSurface)}));
        const double h = Real(Builtin("surface_get_height", {qfl::Get(post, game::var::mSurface)}));
        int checked = 0;
        for (int q = 0; q < 4; ++q)
        {
            // The quadrant's centre in the picture, then on the GUI.
            const double u = (q % 2 ? 0.75 : 0.25), v = (q / 2 ? 0.75 : 0.25);
            double gx = u * gw, gy = v * gh;
            if (c.ipad) gx = v * h, gy = gh - u * w;
            if (c.tate) gx = gw - v * h, gy = u * w;
            if (gx < 0 || gy < 0 || gx >= gw || gy >= gh) continue;
            ++checked;
            const uint32_t got = PicPixel(frame, static_cast<int32_t>(gx * frame.width / gw),
                                          static_cast<int32_t>(gy * frame.height / gh));
            EXPECT_TRUE(PicNear(got, quadrant[q])) << "quadrant " << q << ": " << PicHex(got);
        }
        EXPECT_GE(checked, 2);
    }
    PicSetDisplay(false, false);

    flat = true;
    PicSetPasses(post, {&game::var::invert});
    const host::FrameImage inverted = PicCapture(game);
    GLTest_WritePng(inverted, "inverted");
    ASSERT_GT(inverted.width, 0);
    const uint32_t got = PicPixel(inverted, inverted.width / 2, inverted.height / 2);
    EXPECT_TRUE(PicNear(got, PicRgb(0xF5EBE1), 1)) << PicHex(got);
    PicSetPasses(post, {});
}

// ---- the sun rays ---------------------------------------------------------------------------------

// The burst's one triangle list: three vertices per filled wedge from the centre to rim points at the
// half-diagonal, the first wedge from mAngle anticlockwise (y down); an odd count closes the circle
// with a wedge touching the first; any mAngle works.
TEST(GamePicture, SunRaysEmitOneTriangleListOfAlternateWedges)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    struct Case
    {
        double segments, angle;
        size_t wedges;
    };
    for (const Case& c : {Case{28, 0, 14}, Case{7, 0, 4}, Case{28, -400, 14}, Case{28, 725, 14}})
    {
        SCOPED_TRACE(PicText(c.segments) + " at " + PicText(c.angle));
        const RValue rays = game.Keep(
            f.New(game::cls::SunnyRays, qfl::Real(c.segments), qfl::Real(0x8ABDF4), qfl::Real(60), qfl::Real(106)));
        qfl::Set(qfl::ToObject(rays), game::var::mAngle, qfl::Real(c.angle));
        BuiltinRecorder recorder({"draw_primitive_begin", "draw_vertex_color", "draw_primitive_end"});
        f.CallMember(rays, game::var::Draw);
        const std::vector<BuiltinRecorder::Call>& calls = recorder.Calls();
        ASSERT_EQ(calls.size(), 2 + 3 * c.wedges);
        EXPECT_EQ(PicCall(calls.front()), "draw_primitive_begin 4");
        EXPECT_EQ(PicCall(calls.back()), "draw_primitive_end");
        const double r = std::hypot(30, 53), step = 2 * M_PI / c.segments, turn = c.angle * M_PI / 180;
        for (size_t w = 0; w < c.wedges; ++w)
        {
            const double a = turn + 2 * w * step, b = a + step;
            const double want[3][2] = {{30, 53},
                                       {30 + r * std::cos(a), 53 - r * std::sin(a)},
                                       {30 + r * std::cos(b), 53 - r * std::sin(b)}};
            for (size_t k = 0; k < 3; ++k)
            {
                const BuiltinRecorder::Call& vertex = calls[1 + 3 * w + k];
                EXPECT_NEAR(vertex.Real(0), want[k][0], 1e-3) << "wedge " << w << " vertex " << k;
                EXPECT_NEAR(vertex.Real(1), want[k][1], 1e-3) << "wedge " << w << " vertex " << k;
                EXPECT_EQ(vertex.Real(2), 9092596);
                EXPECT_EQ(vertex.Real(3), 1);
            }
        }
        if (c.segments == 7)
        {
            EXPECT_NEAR(calls[calls.size() - 2].Real(0), calls[2].Real(0), 1e-4) << "the last wedge ends where";
            EXPECT_NEAR(calls[calls.size() - 2].Real(1), calls[2].Real(1), 1e-4) << "the first starts";
        }
    }
}

// Into a 60 x 106 target: 20 pixels out from the centre at 6 degrees lies in the first wedge, at 19
// degrees in the empty segment after it.
TEST(GamePicture, SunRaysFillTheirWedgesOnly)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    const RValue rays = game.Keep(
        f.New(game::cls::SunnyRays, qfl::Real(28), qfl::Real(0x8ABDF4), qfl::Real(60), qfl::Real(106)));
    const RValue surface = Builtin("surface_create", {qfl::Real(60), qfl::Real(106)});
    Builtin("surface_set_target", {surface});
    Builtin("draw_clear_alpha", {qfl::Real(0), qfl::Real(0)});
    f.CallMember(rays, game::var::Draw);
    Builtin("surface_reset_target");
    struct Spot
    {
        double degrees;
        uint32_t abgr;
    };
    for (const Spot& s : {Spot{6, 0xFF8ABDF4u}, Spot{19, 0u}, Spot{180 + 6, 0xFF8ABDF4u}})
    {
        const double a = s.degrees * M_PI / 180;
        const double x = std::floor(30 + 20 * std::cos(a)), y = std::floor(53 - 20 * std::sin(a));
        const auto got = static_cast<uint32_t>(
            Real(Builtin("surface_getpixel_ext", {surface, qfl::Real(x), qfl::Real(y)})));
        EXPECT_EQ(got, s.abgr) << s.degrees << " degrees at " << x << "," << y;
    }
    Builtin("surface_free", {surface});
}

// ---- the screen border ----------------------------------------------------------------------------

namespace
{
// A border as the play state makes it on a desktop build.
QFLObject* PicBorder(gamefixture::Game& game)
{
    game::build::ForcedBuildAnswer desktop(game::build::Answer::is_targeting_desktop, true);
    return qfl::ToObject(game.Call().frame.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                                game::obj::o_ScreenBorder.Ref()));
}
void PicSetPort(double w, double h)
{
    Builtin("view_set_wport", {qfl::Real(0), qfl::Real(w)});
    Builtin("view_set_hport", {qfl::Real(0), qfl::Real(h)});
}
bool PicExists(QFLObject* object, const qfl::MemberName& member)
{
    return qfl::Truth(Builtin("surface_exists", {qfl::Get(object, member)}));
}
// The x1 of each multiply ramp (the second rectangle of each composition) among recorded calls.
std::vector<double> PicRampStarts(const BuiltinRecorder& recorder)
{
    std::vector<double> starts;
    const std::vector<BuiltinRecorder::Call> rectangles = recorder.CallsOf("draw_rectangle_color");
    for (size_t i = 1; i < rectangles.size(); i += 2)
        starts.push_back(rectangles[i].Real(0));
    return starts;
}
} // namespace

// The surfaces appear at the first Draw, 7.5% of the port wide and 10 pixels taller; the lattice is
// drawn once; the strip goes out four times by the table, between the border shader and its reset.
// A resize that frees both makes the next Draw build them again; an empty port draws nothing.
TEST(GamePicture, BorderBuildsItsSurfacesLazilyAndDrawsFourCopies)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    QFLObject* border = PicBorder(game);
    ASSERT_NE(border, nullptr);
    EXPECT_FALSE(PicExists(border, game::var::mSurface));
    EXPECT_FALSE(PicExists(border, game::var::mDiamondSurface));
    PicSetPort(1920, 1080);
    const RValue camera = qfl::GetBuiltin(border, game::builtin::view_camera, 0);
    const double s = Real(Builtin("camera_get_view_height", {camera})) / 1080, t = 5 * s;
    const double left = Real(f.Call(game::qfl_Script_get_screen_left)),
                 right = Real(f.Call(game::qfl_Script_get_screen_right)),
                 top = Real(f.Call(game::qfl_Script_get_screen_top));
    auto copy = [&](const std::string& surface, double x, double y, double xs, double alpha)
    {
        return "draw_surface_ext " + surface + " " + PicText(x) + " " + PicText(y) + " " + PicText(xs) + " " +
               PicText(s) + " 0 1710618 " + PicText(alpha);
    };
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first draw" : round == 1 ? "second draw" : "after a resize");
        if (round == 2)
        {
            for (const qfl::MemberName* member : {&game::var::mSurface, &game::var::mDiamondSurface})
            {
                Builtin("surface_free", {qfl::Get(border, *member)});
                qfl::Set(border, *member, qfl::Undefined());
            }
            qfl::Set(border, game::var::mT, qfl::Real(0.5));
            qfl::Set(border, game::var::mTweenDir, qfl::Real(1));
        }
        BuiltinRecorder recorder({"surface_create", "draw_sprite_ext", "shader_set", "shader_reset",
                                  "draw_surface_ext", "draw_rectangle_color"});
        f.CallMember(border, game::var::Draw);
        const bool builds = round != 1;
        const std::vector<BuiltinRecorder::Call> made = recorder.CallsOf("surface_create");
        ASSERT_EQ(made.size(), builds ? 2u : 0u);
        for (const BuiltinRecorder::Call& call : made)
            EXPECT_EQ(PicCall(call), "surface_create 144 1090");
        const std::vector<BuiltinRecorder::Call> diamonds = recorder.CallsOf("draw_sprite_ext");
        ASSERT_EQ(diamonds.size(), builds ? 92u * 13u : 0u) << "92 rows of 13";
        if (builds)
        {
            const std::string d = PicText(game::spr::spr_border_diamond.index);
            EXPECT_EQ(PicCall(diamonds[0]), "draw_sprite_ext " + d + " 0 0 0 0.25 0.25 0 16777215 1");
            EXPECT_EQ(PicCall(diamonds[1]), "draw_sprite_ext " + d + " 0 12 6 0.25 0.25 0 16777215 1");
            EXPECT_EQ(PicCall(diamonds.back()), "draw_sprite_ext " + d + " 0 144 1092 0.25 0.25 0 16777215 1");
            EXPECT_EQ(PicRampStarts(recorder), std::vector<double>{round == 0 ? -100 : -100 + 86 * 0.875 * 2})
                << "the strip at the current fade";
        }
        const std::string surface = PicText(Real(qfl::Get(border, game::var::mSurface)));
        std::vector<std::string> drawn;
        for (const BuiltinRecorder::Call& call : recorder.Calls())
            if (call.name == "shader_set" || call.name == "shader_reset" || call.name == "draw_surface_ext")
                drawn.push_back(PicCall(call));
        EXPECT_EQ(drawn, (std::vector<std::string>{"shader_set " + PicText(game::sh::sh_ScreenBorder.index),
                                                   copy(surface, left + t, top, s, 0.15),
                                                   copy(surface, right + t, top, -s, 0.15),
                                                   copy(surface, left, top - t, s, 1),
                                                   copy(surface, right, top - t, -s, 1), "shader_reset"}));
    }

    // A minimised window: nothing is made or drawn, and nothing raises.
    for (const qfl::MemberName* member : {&game::var::mSurface, &game::var::mDiamondSurface})
    {
        Builtin("surface_free", {qfl::Get(border, *member)});
        qfl::Set(border, *member, qfl::Undefined());
    }
    PicSetPort(0, 1080);
    {
        BuiltinRecorder recorder({"surface_create", "draw_surface_ext"});
        f.CallMember(border, game::var::Draw);
        EXPECT_TRUE(recorder.Calls().empty());
    }
    Builtin("instance_destroy", {qfl::GetBuiltin(border, game::builtin::id)});
}

// FadeIn brings mT to 1 in 2/3 s of dt2, recomposing the strip only while mT moves; the ramp starts
// by the eased progress; the death event tints the border and the curved screen's edge without
// touching the fade, FadeOut and room start give back the grey; the caller's blend factors survive.
TEST(GamePicture, BorderFadesTintsAndKeepsTheBlendState)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    QFLObject* border = PicBorder(game);
    ASSERT_NE(border, nullptr);
    PicSetPort(540, 960);
    f.CallMember(border, game::var::Draw);
    const RValue savedDt2 = qfl::Global(game::glob::dt2);
    qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 48));
    QFLObject* post = PicPost();
    ASSERT_NE(post, nullptr);
    QFLObject* curve = qfl::ToObject(qfl::Get(post, game::var::curveScreen));
    {
        BuiltinRecorder recorder({"draw_rectangle_color"});
        f.CallMember(border, game::var::FadeIn);
        for (int i = 0; i < 31; ++i)
        {
            f.CallMember(border, game::var::Update);
            if (i == 9)
            {
                const RValue message = Builtin("json_parse", {qfl::Text("{\"evt\":14,\"parameters\":{}}")});
                const double before = Real(qfl::Get(border, game::var::mT));
                f.CallMember(border, game::var::OnEvent, message);
                EXPECT_EQ(Real(qfl::Get(border, game::var::mBorderColor)), 2504864);
                EXPECT_EQ(Real(qfl::Get(curve, game::var::edgeColor)), 2504864);
                EXPECT_EQ(Real(qfl::Get(border, game::var::mT)), before);
                EXPECT_EQ(Real(qfl::Get(border, game::var::mTweenDir)), 1);
            }
        }
        EXPECT_LT(Real(qfl::Get(border, game::var::mT)), 1);
        f.CallMember(border, game::var::Update);
        EXPECT_EQ(Real(qfl::Get(border, game::var::mT)), 1) << "after 2/3 s";
        for (int i = 0; i < 5; ++i)
            f.CallMember(border, game::var::Update);
        EXPECT_EQ(PicRampStarts(recorder).size(), 32u) << "recomposed only while mT moves";
        EXPECT_EQ(PicRampStarts(recorder).back(), 20.5) << "the ramp at w / 2 of the 41-pixel strip";
    }
    qfl::SetGlobal(game::glob::dt2, savedDt2);

    f.CallMember(border, game::var::FadeOut);
    EXPECT_EQ(Real(qfl::Get(border, game::var::mBorderColor)), 1710618);
    EXPECT_EQ(Real(qfl::Get(curve, game::var::edgeColor)), 1710618);
    qfl::Set(curve, game::var::edgeColor, qfl::Real(5));
    game::qfl_Object_o_ScreenBorder_Other_4(border, border);
    EXPECT_EQ(Real(qfl::Get(curve, game::var::edgeColor)), 1710618) << "room start";

    // The ramp's start by the eased progress: ease-out while fading in, ease-in otherwise.
    struct Ease
    {
        double t, dir, x1;
    };
    for (const Ease& e : {Ease{0.5, 1, -100 + 120.5 * 0.875}, Ease{0.5, -1, -100 + 120.5 * 0.25}})
    {
        qfl::Set(border, game::var::mT, qfl::Real(e.t));
        qfl::Set(border, game::var::mTweenDir, qfl::Real(e.dir));
        BuiltinRecorder recorder({"draw_rectangle_color"});
        f.CallMember(border, game::var::DrawToSurface);
        EXPECT_EQ(PicRampStarts(recorder), std::vector<double>{e.x1}) << e.dir;
    }
    {
        BuiltinRecorder recorder({"draw_rectangle_color"});
        f.CallMember(border, game::var::Reset);
        EXPECT_EQ(PicRampStarts(recorder), std::vector<double>{-100}) << "Reset composes with e = 0";
    }

    // The play state's custom factors and enable flag come back after a composition.
    Builtin("gpu_set_blendmode_ext_sepalpha", {qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11)});
    f.CallMember(border, game::var::Reset);
    const RValue factors = Builtin("gpu_get_blendmode_ext_sepalpha");
    std::vector<double> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(Real(Builtin("array_get", {factors, qfl::Real(i)})));
    EXPECT_EQ(got, (std::vector<double>{5, 6, 5, 11}));
    EXPECT_TRUE(qfl::Truth(Builtin("gpu_get_blendenable")));
    Builtin("gpu_set_blendmode", {qfl::Real(0)});
    Builtin("instance_destroy", {qfl::GetBuiltin(border, game::builtin::id)});
}

// After the fade-in the view's first pixel column shows the strip's outer edge in the tint: #1A1A1A,
// then #A03826 after the death event.
TEST(GamePicture, BorderShowsItsTintAtTheViewsEdge)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    game.Frames(1);
    auto& f = game.Call().frame;
    QFLObject* border = PicBorder(game);
    ASSERT_NE(border, nullptr);
    const RValue state = game.State("border");
    gamefixture::Hooks()["border:OnDraw"] = [&](QFLObject*)
    {
        f.Call(game::fn::draw_clear_alpha, qfl::Real(0x808080), qfl::Real(1));
        f.CallMember(border, game::var::Draw);
    };
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
    f.CallMember(border, game::var::FadeIn);
    const RValue savedDt2 = qfl::Global(game::glob::dt2);
    for (int i = 0; i < 50; ++i)
    {
        qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 48));
        f.CallMember(border, game::var::Update);
    }
    qfl::SetGlobal(game::glob::dt2, savedDt2);
    EXPECT_EQ(Real(qfl::Get(border, game::var::mT)), 1);
    for (const double tint : {0x1A1A1A, 0xA03826})
    {
        if (tint == 0xA03826)
            f.CallMember(border, game::var::OnEvent,
                         Builtin("json_parse", {qfl::Text("{\"evt\":14,\"parameters\":{}}")}));
        const host::FrameImage frame = PicCapture(game);
        GLTest_WritePng(frame, tint == 0x1A1A1A ? "grey" : "red");
        ASSERT_GT(frame.width, 0);
        for (const int32_t y : {frame.height / 4, frame.height / 2, frame.height * 3 / 4})
        {
            const uint32_t got = PicPixel(frame, 0, y);
            // The white ramp is 1 - 0.5 / 20.5 at the first pixel's centre: the tint at 97.5%.
            EXPECT_TRUE(PicNear(got, PicRgb(static_cast<uint32_t>(tint)), 5)) << y << ": " << PicHex(got);
        }
    }
    Builtin("instance_destroy", {qfl::GetBuiltin(border, game::builtin::id)});
}

// The passes' own work: the noise offset jumps once after more than 0.1 s of game time and never
// while it stands still; the curved screen's edge colour goes out as four floats; the displacement
// map is made at the camera's size, black, and takes additive discs only while it exists.
TEST(GamePicture, PostProcessingPassesFeedTheirUniformsAndMap)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    game.Frames(1);
    auto& f = game.Call().frame;
    QFLObject* post = PicPost();
    ASSERT_NE(post, nullptr);
    const RValue savedDt = qfl::Global(game::glob::dt);
    const RValue noise = qfl::Get(post, game::var::screenNoise);
    auto offset = [&]
    {
        const RValue pair = qfl::Get(noise, game::var::offset);
        return std::pair<double, double>(Real(Builtin("array_get", {pair, qfl::Real(0)})),
                                         Real(Builtin("array_get", {pair, qfl::Real(1)})));
    };
    auto uniforms = [&](const RValue& pass)
    {
        Builtin("shader_set", {qfl::Get(pass, game::var::type)});
        f.CallMember(pass, game::var::SetUniforms);
        Builtin("shader_reset");
    };
    struct Step
    {
        double dt;
        bool changes;
    };
    for (const Step& s : {Step{0, false}, Step{0, false}, Step{0.05, false}, Step{0.05, false}, Step{0.05, true},
                          Step{0, false}, Step{0.2, true}})
    {
        qfl::SetGlobal(game::glob::dt, qfl::Real(s.dt));
        const auto before = offset();
        uniforms(noise);
        EXPECT_EQ(offset() != before, s.changes) << "dt " << s.dt;
    }
    qfl::SetGlobal(game::glob::dt, savedDt);

    const RValue curve = qfl::Get(post, game::var::curveScreen);
    qfl::Set(qfl::ToObject(curve), game::var::edgeColor, qfl::Real(2504864));
    {
        BuiltinRecorder recorder({"shader_set_uniform_f_array"});
        uniforms(curve);
        ASSERT_EQ(recorder.Calls().size(), 1u);
        const BuiltinRecorder::Call& call = recorder.Calls()[0];
        EXPECT_EQ(call.Real(0), Real(qfl::Get(curve, game::var::ubgcolor)));
        std::vector<double> got;
        for (int i = 0; i < 4; ++i)
            got.push_back(Real(Builtin("array_get", {call.args[1], qfl::Real(i)})));
        EXPECT_EQ(got, (std::vector<double>{160.0 / 255, 56.0 / 255, 38.0 / 255, 1}));
    }
    qfl::Set(qfl::ToObject(curve), game::var::edgeColor, qfl::Real(1710618));

    const RValue chromatic = qfl::Get(post, game::var::chromaticAbberation);
    QFLObject* c = qfl::ToObject(chromatic);
    {
        BuiltinRecorder recorder({"draw_circle_color"});
        f.CallMember(chromatic, game::var::AddToDisplacementMap, qfl::Real(50), qfl::Real(60), qfl::Real(8));
        EXPECT_TRUE(recorder.Calls().empty()) << "no map yet";
    }
    f.CallMember(chromatic, game::var::Prerender);
    const RValue map = qfl::Get(c, game::var::displacementMap);
    ASSERT_TRUE(qfl::Truth(Builtin("surface_exists", {map})));
    const RValue camera = qfl::GetBuiltin(post, game::builtin::view_camera, 0);
    EXPECT_EQ(Real(Builtin("surface_get_width", {map})), Real(Builtin("camera_get_view_width", {camera})));
    EXPECT_EQ(Real(Builtin("surface_get_height", {map})), Real(Builtin("camera_get_view_height", {camera})));
    EXPECT_EQ(static_cast<uint32_t>(Real(Builtin("surface_getpixel_ext", {map, qfl::Real(3), qfl::Real(3)}))),
              0xFF000000u);
    Builtin("camera_set_view_pos", {camera, qfl::Real(10), qfl::Real(20)});
    {
        BuiltinRecorder recorder({"gpu_set_blendmode", "draw_circle_color"});
        f.CallMember(chromatic, game::var::AddToDisplacementMap, qfl::Real(50), qfl::Real(60), qfl::Real(8));
        EXPECT_EQ(PicCalls(recorder), (std::vector<std::string>{"gpu_set_blendmode 1",
                                                                "draw_circle_color 40 40 8 16777215 0 0",
                                                                "gpu_set_blendmode 0"}));
    }
    Builtin("camera_set_view_pos", {camera, qfl::Real(0), qfl::Real(0)});
    // The disc is white at its centre.
    const auto centre = static_cast<uint32_t>(Real(Builtin("surface_getpixel_ext", {map, qfl::Real(40), qfl::Real(40)})));
    EXPECT_GT(centre & 0xFF, 0xC0u) << std::hex << centre;
}
