// The build and device predicates, the screen resizer's fitting of the view to the display and its
// Begin Step refits, the window-size and viewport helpers, and the fitted frames' pixels, in the
// running game with devices and display sizes set through the engine's own setters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "App/ES2Renderer.h"
#include "App/OS_Device.h"
#include "GLTest.h"
#include "GameDevice.h"
#include "GameFixture.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "host/Frame.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Real;

// A template argument needs a named object with linkage, which a string literal is not, so the
// event name passed to LogState is a namespace-scope array.
inline constexpr char kOnResize[] = "OnResize";

// The logging OnResize of test states and listeners ("<mName>:OnResize").
RValue GameDisplayResizeLogger()
{
    // The id only receives the lookup's result and is not used afterwards.
    int32_t id = -1;
    // The function is registered only when its name is not known yet, so a second call in the same
    // process finds the first registration and does not add another.
    if (!Code_Function_Find("test_state_OnResize", &id))
        Code_Function_Add("test_state_OnResize", gamefixture::LogState<kOnResize>, 0);
    return gamefixture::BuiltinId("test_state_OnResize");
}

// Takes instance 0 of the screen resizer object. Each test checks the result for null before it
// reads or sets a member through it.
QFLObject* GameDisplayResizer(gamefixture::Game& game)
{
    return qfl::ToObject(
        game.Call().frame.Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0)));
}

using GameDisplayDevice = gamefixture::GameDevice;

// Calls a script without arguments and reduces its answer to true or false. A check on the raw
// value, such as the number 7 or a text, has to call the script through the frame instead.
bool GameDisplayTruth(gamefixture::Game& game, CompiledScriptFunction predicate)
{
    return qfl::Truth(game.Call().frame.Call(predicate));
}

// What the resizer fitted: the camera of view 0, the port, the application surface and the GUI.
struct GameDisplayFit
{
    // Filled by position, both in GameDisplayRead and in the fit table, so a changed member order
    // must be carried into both. Doubles let one type hold what the engine reports and the
    // unrounded values the table expects.
    double cameraW, cameraH, wport, hport, surfaceW, surfaceH, guiW, guiH;
};
// Reads the values as they stand at the moment of the call. After a refit the surface still has
// its old size until a frame has run, so a caller that compares the surface runs one first.
GameDisplayFit GameDisplayRead(QFLObject* resizer)
{
    const RValue camera = qfl::GetBuiltin(resizer, game::builtin::view_camera, 0);
    const RValue surface = qfl::GetBuiltin(resizer, game::builtin::application_surface);
    return {Real(Builtin("camera_get_view_width", {camera})),
            Real(Builtin("camera_get_view_height", {camera})),
            Real(qfl::GetBuiltin(resizer, game::builtin::view_wport, 0)),
            Real(qfl::GetBuiltin(resizer, game::builtin::view_hport, 0)),
            Real(Builtin("surface_get_width", {surface})),
            Real(Builtin("surface_get_height", {surface})),
            Real(Builtin("display_get_gui_width")),
            Real(Builtin("display_get_gui_height"))};
}
} // namespace

TEST(GameDisplay, ThePredicatesAnswerForTheBuildTheDeviceAndTheResizer)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    QFLObject* resizer = GameDisplayResizer(game);
    ASSERT_NE(resizer, nullptr) << "start-up makes the screen resizer";
    struct DeviceCase
    {
        const char* model;
        int32_t osDevice;
        bool ipad, tablet;
    };
    // The last row separates two answers that agree in the others: an iPad model missing from the
    // table still counts as an iPad, but with os_device 1 it does not count as a tablet.
    const DeviceCase devices[] = {
        {"iPhone10,3", 14, false, false},
        {"iPad7,1", 3, true, true},
        {"iPad13,1", 1, true, false}, // not in the model table
    };
    for (const DeviceCase& d : devices)
    {
        SCOPED_TRACE(d.model);
        // Declared inside the loop, so one model's device object ends before the next one is made.
        GameDisplayDevice device(game, d.model);
        EXPECT_EQ(gamefixture::Number(qfl::GetBuiltin(resizer, game::builtin::os_device)), d.osDevice);
        EXPECT_TRUE(GameDisplayTruth(game, game::qfl_Script_is_mobile));
        EXPECT_FALSE(GameDisplayTruth(game, game::qfl_Script_is_desktop));
        EXPECT_FALSE(GameDisplayTruth(game, game::qfl_Script_is_borderless_window_supported));
        EXPECT_TRUE(GameDisplayTruth(game, game::qfl_Script_is_targeting_arcade));
        EXPECT_FALSE(GameDisplayTruth(game, game::qfl_Script_is_targeting_desktop));
        EXPECT_FALSE(GameDisplayTruth(game, game::qfl_Script_is_targeting_steam));
        EXPECT_EQ(GameDisplayTruth(game, game::qfl_Script_is_ipad), d.ipad);
        EXPECT_EQ(GameDisplayTruth(game, game::qfl_Script_is_tablet), d.tablet);
        for (const bool tate : {false, true})
        {
            game.Call().frame.Call(game::qfl_Script_set_tate_mode, qfl::Bool(tate));
            // The display is turned when exactly one of the two holds. An iPad turns with tate
            // mode off and stays upright with it on, and a phone does the reverse.
            EXPECT_EQ(GameDisplayTruth(game, game::qfl_Script_should_rotate_display), d.ipad != tate)
                << "tate " << tate;
        }
    }

    // The display answers are the resizer's members as they are, whatever their kind.
    qfl::Set(resizer, game::var::mIsLongScreen, qfl::Real(7));
    // A text and the number 7 stand in for booleans here, so a script that converted the member to
    // true or false on its way out would fail the two checks below.
    qfl::Set(resizer, game::var::mTateMode, qfl::Text("sideways"));
    EXPECT_EQ(gamefixture::Number(game.Call().frame.Call(game::qfl_Script_is_long_screen)), 7);
    EXPECT_EQ(gamefixture::TextOfValue(game.Call().frame.Call(game::qfl_Script_is_tate_mode)), "sideways");
    // Both members go back to booleans before the remaining checks run on the same game.
    qfl::Set(resizer, game::var::mIsLongScreen, qfl::Bool(false));
    qfl::Set(resizer, game::var::mTateMode, qfl::Bool(false));

    // The test override forces each build answer until it ends; is_tablet follows a forced desktop.
    using game::build::Answer;
    const std::pair<Answer, CompiledScriptFunction> answers[] = {
        {Answer::is_mobile, game::qfl_Script_is_mobile},
        {Answer::is_desktop, game::qfl_Script_is_desktop},
        {Answer::is_borderless_window_supported, game::qfl_Script_is_borderless_window_supported},
        {Answer::is_targeting_arcade, game::qfl_Script_is_targeting_arcade},
        {Answer::is_targeting_steam, game::qfl_Script_is_targeting_steam},
        {Answer::is_targeting_desktop, game::qfl_Script_is_targeting_desktop},
    };
    for (const auto& [answer, predicate] : answers)
    {
        SCOPED_TRACE(static_cast<int>(answer));
        // The answer is read before anything is forced, so the checks below hold for either value
        // of it and the table needs no expected column.
        const bool built = GameDisplayTruth(game, predicate);
        {
            // Forcing the opposite of the built answer makes an override without effect visible.
            game::build::ForcedBuildAnswer forced(answer, !built);
            EXPECT_EQ(GameDisplayTruth(game, predicate), !built);
            {
                // The inner override forces the built answer again. When it ends, the outer value
                // must return: an override that merely cleared itself would leave the built answer
                // and fail the next check.
                game::build::ForcedBuildAnswer again(answer, built);
                EXPECT_EQ(GameDisplayTruth(game, predicate), built);
            }
            EXPECT_EQ(GameDisplayTruth(game, predicate), !built) << "an inner override gives back the outer";
        }
        EXPECT_EQ(GameDisplayTruth(game, predicate), built);
    }
    {
        GameDisplayDevice device(game, "iPad7,1");
        // The same model answered true to is_tablet in the device table above, so the change comes
        // from the forced desktop answer alone, and is_ipad does not follow it.
        game::build::ForcedBuildAnswer desktop(Answer::is_desktop, true);
        EXPECT_FALSE(GameDisplayTruth(game, game::qfl_Script_is_tablet));
        EXPECT_TRUE(GameDisplayTruth(game, game::qfl_Script_is_ipad));
    }
    {
        // Without an override is_targeting_desktop was false in the device loop. Forcing only the
        // steam answer turns it true, so the two are linked in that direction.
        game::build::ForcedBuildAnswer steam(Answer::is_targeting_steam, true);
        EXPECT_TRUE(GameDisplayTruth(game, game::qfl_Script_is_targeting_desktop))
            << "the desktop answer is the store's";
    }
}

// Each part sets up a display, calls OnResize directly and reads the result back. OnResize
// compares the display's aspect with mAspect and skips the fit when they agree, so setting mAspect
// to 0 beforehand is what forces one.
TEST(GameDisplay, OnResizeFitsTheViewPortSurfaceAndGuiToTheDisplaysShape)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    QFLObject* resizer = GameDisplayResizer(game);
    ASSERT_NE(resizer, nullptr);
    // Width over height of the three displays: about 0.462 for the portrait phone, 2.164 for the
    // landscape phone and exactly 0.75 for the iPad.
    const double a1 = 1170.0 / 2532.0, a2 = 2532.0 / 1170.0, a3 = 1536.0 / 2048.0;
    struct FitCase
    {
        const char* what;
        const char* model;
        int32_t width, height;
        bool tate;
        bool longScreen;
        GameDisplayFit fit; // the values the Part computes, unrounded
    };
    // An upright portrait view is 180 units wide and the others are 320 units high, with a port of
    // three pixels per unit: 180 / a1 is 389.54 units and 540 / a1 is 1168.6 pixels. In the turned
    // rows the port is wide while surface and GUI are tall. The turned phone's 2077 is written
    // whole because 960 / a1 is 2077.54, which the rounding below would take to 2078, as it does
    // for the landscape phone.
    const FitCase cases[] = {
        {"a portrait phone is a long screen",
         "iPhone10,3",
         1170,
         2532,
         false,
         true,
         {180, 180 / a1, 540, 540 / a1, 540, 540 / a1, 540, 540 / a1}},
        {"a landscape phone",
         "iPhone10,3",
         2532,
         1170,
         false,
         false,
         {a2 * 320, 320, a2 * 960, 960, a2 * 960, 960, a2 * 960, 960}},
        {"a portrait phone in tate mode is turned",
         "iPhone10,3",
         1170,
         2532,
         true,
         false,
         {320 / a1, 320, 2077, 960, 960, 2077, 960, 2077}},
        {"a portrait iPad is turned with tate mode off",
         "iPad7,1",
         1536,
         2048,
         false,
         false,
         {320 / a3, 320, 1280, 960, 960, 1280, 960, 1280}},
    };
    for (const FitCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameDisplayDevice device(game, c.model);
        GameDisplayDevice::SetDisplay(c.width, c.height);
        game.Call().frame.Call(game::qfl_Script_set_tate_mode, qfl::Bool(c.tate));
        // Tate mode is not part of the aspect, so a change of it alone would not refit. The 0 is
        // far from any real aspect and gets past the comparison.
        qfl::Set(resizer, game::var::mAspect, qfl::Real(0));
        game.Call().frame.CallMember(resizer, game::var::OnResize);
        // The application surface takes its new size at the next frame.
        game.Frames(1);
        const GameDisplayFit got = GameDisplayRead(resizer);
        EXPECT_EQ(qfl::Truth(qfl::Get(resizer, game::var::mIsLongScreen)), c.longScreen);
        // mAspect keeps the display's own width over height even when the picture is turned: the
        // tate row expects 0.462, not its inverse.
        EXPECT_NEAR(Real(qfl::Get(resizer, game::var::mAspect)), static_cast<double>(c.width) / c.height,
                    1e-12);
        // Each value exact to what the engine keeps of it: the camera's size as floats, the port in
        // whole pixels (rounded to the nearest), and the surface and GUI the port as kept.
        EXPECT_EQ(got.cameraW, static_cast<float>(c.fit.cameraW));
        EXPECT_EQ(got.cameraH, static_cast<float>(c.fit.cameraH));
        // For example 1168.6 becomes 1169 and 2077.54 becomes 2078.
        EXPECT_EQ(got.wport, std::nearbyint(c.fit.wport));
        EXPECT_EQ(got.hport, std::nearbyint(c.fit.hport));
        EXPECT_EQ(got.surfaceW, std::nearbyint(c.fit.surfaceW));
        EXPECT_EQ(got.surfaceH, std::nearbyint(c.fit.surfaceH));
        EXPECT_EQ(got.guiW, std::nearbyint(c.fit.guiW));
        EXPECT_EQ(got.guiH, std::nearbyint(c.fit.guiH));
    }

    // A display of a side 0 changes nothing, mAspect included; an aspect change under 0.00001 does
    // not refit.
    {
        GameDisplayDevice device(game, "iPhone10,3");
        GameDisplayDevice::SetDisplay(2532, 1170);
        qfl::Set(resizer, game::var::mAspect, qfl::Real(0));
        game.Call().frame.CallMember(resizer, game::var::OnResize);
        // The landscape fit made just above is the baseline for the skipped refit further down.
        const GameDisplayFit before = GameDisplayRead(resizer);
        for (const auto& [w, h] : {std::pair{0, 1170}, std::pair{2532, 0}})
        {
            GR_SetDisplaySize(w, h);
            // The 1.5 is a marker that matches neither the display's real aspect nor a quotient
            // with a side of 0, so any write to mAspect would show.
            qfl::Set(resizer, game::var::mAspect, qfl::Real(1.5));
            game.Call().frame.CallMember(resizer, game::var::OnResize);
            EXPECT_EQ(Real(qfl::Get(resizer, game::var::mAspect)), 1.5) << w << "x" << h;
        }
        GR_SetDisplaySize(2532, 1170);
        // The difference of 0.000009 lies just under the 0.00001 limit, and the 0.00002 used below
        // lies just over it.
        qfl::Set(resizer, game::var::mAspect, qfl::Real(2532.0 / 1170.0 + 0.000009));
        // A refit writes a boolean here, so the surviving text proves that the fit was skipped.
        // The camera width alone could not show it, because refitting the same display gives the
        // same width.
        qfl::Set(resizer, game::var::mIsLongScreen, qfl::Text("kept"));
        game.Call().frame.CallMember(resizer, game::var::OnResize);
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(resizer, game::var::mIsLongScreen)), "kept");
        EXPECT_EQ(GameDisplayRead(resizer).cameraW, before.cameraW);
        qfl::Set(resizer, game::var::mAspect, qfl::Real(2532.0 / 1170.0 + 0.00002));
        game.Call().frame.CallMember(resizer, game::var::OnResize);
        EXPECT_FALSE(qfl::Truth(qfl::Get(resizer, game::var::mIsLongScreen))) << "a larger change refits";
    }

    // After a refit the listeners are told first, in list order, then every state bottom-up, blocking
    // or not.
    {
        GameDisplayDevice device(game, "iPhone10,3");
        const RValue logger = GameDisplayResizeLogger();
        auto& f = game.Call().frame;
        const RValue manager = game.Keep(f.New(game::cls::GameStateManager));
        const RValue saved = qfl::Global(game::glob::gameStateManager);
        // The game's own state manager is swapped for one that holds just the three test states,
        // so the log has no entries from others. The saved one goes back at the end of the block.
        qfl::SetGlobal(game::glob::gameStateManager, manager);
        for (const auto& [name, blocking] :
             {std::pair{"A", true}, std::pair{"B", true}, std::pair{"C", false}})
        {
            const RValue state = game.State(name, blocking);
            qfl::Set(qfl::ToObject(state), game::var::OnResize, logger);
            // The states go straight into the manager's list instead of through PushState, so the
            // list order A, B, C is the bottom-up order the log must show. C on top is the one
            // that does not block.
            f.Call(game::fn::ds_list_add, qfl::Get(manager, game::var::mStates), state);
        }
        const RValue callbacks = qfl::Get(resizer, game::var::mResizeCallbacks);
        for (const char* name : {"L1", "L2"})
        {
            // A Message serves as a plain object here: a listener needs only an mName for the log
            // line and an OnResize to call.
            const RValue listener = game.Keep(f.New(game::cls::Message));
            qfl::Set(qfl::ToObject(listener), game::var::mName, qfl::Text(name));
            qfl::Set(qfl::ToObject(listener), game::var::OnResize, logger);
            f.Call(game::fn::ds_list_add, callbacks, listener);
        }
        // Whatever was logged during the set-up is dropped, so the comparison sees this one refit.
        Log().clear();
        qfl::Set(resizer, game::var::mAspect, qfl::Real(0));
        f.CallMember(resizer, game::var::OnResize);
        EXPECT_EQ(Log(), (std::vector<std::string>{"L1:OnResize", "L2:OnResize", "A:OnResize", "B:OnResize",
                                                   "C:OnResize"}));
        Log().clear();
        // The call before stored the display's aspect in mAspect, so this one stops at the
        // comparison and reaches neither listeners nor states.
        f.CallMember(resizer, game::var::OnResize);
        EXPECT_EQ(Log(), std::vector<std::string>{}) << "no change of aspect, no one told";
        // The list belongs to the resizer and the manager to the game, so both are put back once
        // the checks are done.
        Builtin("ds_list_clear", {callbacks});
        qfl::SetGlobal(game::glob::gameStateManager, saved);
    }
}

// Unlike the test above, nothing here calls OnResize directly: each refit has to come out of a
// running frame. The steps build on each other, since each one starts from the fit and the mAspect
// the previous one left.
TEST(GameDisplay, BeginStepRefitsAfterTheDisplaysShapeOrTateModeAndAspectChange)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    QFLObject* resizer = GameDisplayResizer(game);
    ASSERT_NE(resizer, nullptr);
    GameDisplayDevice device(game, "iPhone10,3");
    GameDisplayDevice::SetDisplay(1170, 2532);
    // Start-up applied the saved layout of the fixture's tablet (a new save's display is 1 there):
    // the phone starts without tate mode.
    game.Call().frame.Call(game::qfl_Script_set_tate_mode, qfl::Bool(false));
    // With mAspect at 0 the coming frame's Begin Step refits, whatever start-up had fitted.
    qfl::Set(resizer, game::var::mAspect, qfl::Real(0));
    game.Frames(1);
    EXPECT_EQ(GameDisplayRead(resizer).cameraW, 180) << "the portrait phone's long screen";

    // The display turns between frames: the next Begin Step refits.
    GameDisplayDevice::SetDisplay(2532, 1170);
    // mAspect is left alone this time, so the change from 0.462 to 2.164 is what triggers the
    // refit.
    game.Frames(1);
    EXPECT_EQ(GameDisplayRead(resizer).cameraW, static_cast<float>(2532.0 / 1170.0 * 320));
    EXPECT_EQ(GameDisplayRead(resizer).cameraH, 320);

    // Back to portrait, then tate mode on: alone it changes nothing; with mAspect 0 the next Begin
    // Step turns the picture.
    GameDisplayDevice::SetDisplay(1170, 2532);
    game.Frames(1);
    game.Call().frame.Call(game::qfl_Script_set_tate_mode, qfl::Bool(true));
    // The display kept its shape, so two Begin Steps pass without a refit and the camera and
    // mIsLongScreen still hold the upright fit.
    game.Frames(2);
    EXPECT_EQ(GameDisplayRead(resizer).cameraW, 180);
    EXPECT_TRUE(qfl::Truth(qfl::Get(resizer, game::var::mIsLongScreen)));
    qfl::Set(resizer, game::var::mAspect, qfl::Real(0));
    game.Frames(1);
    const GameDisplayFit turned = GameDisplayRead(resizer);
    // The long side of the display now carries the view's width: 320 / 0.462 is about 692.5 units,
    // where the upright fit had 180.
    EXPECT_EQ(turned.cameraW, static_cast<float>(320 / (1170.0 / 2532.0)));
    EXPECT_EQ(turned.wport, 2077);
    EXPECT_EQ(turned.surfaceW, 960);
    EXPECT_EQ(turned.surfaceH, 2077);
    EXPECT_FALSE(qfl::Truth(qfl::Get(resizer, game::var::mIsLongScreen)));

    // The Room Start of the game manager refits at once: a room change after a display change.
    game.Call().frame.Call(game::qfl_Script_set_tate_mode, qfl::Bool(false));
    // mAspect already equals the display's aspect, so Begin Step finds nothing to do. The camera
    // still has the turned height of 320, and only a refit at Room Start can bring the 389.5
    // expected below.
    qfl::Set(resizer, game::var::mAspect, qfl::Real(1170.0 / 2532.0));
    Builtin("room_restart");
    game.Frames(1);
    EXPECT_EQ(GameDisplayRead(resizer).cameraH, static_cast<float>(180 / (1170.0 / 2532.0)))
        << "the room's own 180 x 320 view, refitted";
}

TEST(GameDisplay, TheBestWindowSizeAndTheOneShotViewportFit)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    QFLObject* resizer = GameDisplayResizer(game);
    ASSERT_NE(resizer, nullptr);
    GameDisplayDevice device(game, "iPhone10,3");
    auto& f = game.Call().frame;
    struct WindowCase
    {
        int32_t width, height;
        double w, h;
    };
    // In 1920 x 1080 the height 960, three times 320, fits, and its 16:9 width of 1706.67 is given
    // as the whole number 1707. In 800 x 400 the base height of 320 is left, and its width stays
    // the fraction 568.89, which the tolerance of 1e-9 tells apart from 569.
    const WindowCase windows[] = {
        {1920, 1080, 1707, 960}, {800, 400, 320.0 * 16 / 9, 320}, // the 1.5 step (853 x 480) does not fit
    };
    for (const WindowCase& c : windows)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        GameDisplayDevice::SetDisplay(c.width, c.height);
        const RValue dims = f.Call(game::qfl_Script_get_best_window_dim);
        // The length is asserted first because the two reads below index the array.
        ASSERT_EQ(gamefixture::Number(Builtin("array_length", {dims})), 2);
        EXPECT_NEAR(Real(Builtin("array_get", {dims, qfl::Real(0)})), c.w, 1e-9);
        EXPECT_NEAR(Real(Builtin("array_get", {dims, qfl::Real(1)})), c.h, 1e-9);
    }

    // adjust_viewport from the rooms' 180 x 320 view on a portrait phone.
    GameDisplayDevice::SetDisplay(1170, 2532);
    // The display has just changed shape, so a refit is due at the next Begin Step. Left pending,
    // it would run in the frame after adjust_viewport and overwrite the sizes that script had set.
    game.Frames(1); // the resizer's refit first, then the one-shot fit
    const RValue camera = qfl::GetBuiltin(resizer, game::builtin::view_camera, 0);
    // This replaces the size the refit left, so the script starts from a known 180 x 320 view.
    Builtin("camera_set_view_size", {camera, qfl::Real(180), qfl::Real(320)});
    f.Call(game::qfl_Script_adjust_viewport);
    // At a width of 180 the display's shape gives a height of 389.54, taken as 390. That is 70
    // units more than the view's 320, and half of it is 35.
    EXPECT_EQ(Real(qfl::Global(game::glob::topOffset)), 35);
    // The surface is off: its new size applies when it is on again.
    Builtin("application_surface_enable", {qfl::Bool(true)});
    game.Frames(1);
    const GameDisplayFit fit = GameDisplayRead(resizer);
    EXPECT_EQ(fit.cameraW, 180);
    EXPECT_EQ(fit.cameraH, 390);
    // The port is one pixel per view unit here, where the resizer's fit uses three, and GUI,
    // surface and room take the same 180 x 390.
    EXPECT_EQ(fit.wport, 180);
    EXPECT_EQ(fit.hport, 390);
    EXPECT_EQ(fit.guiW, 180);
    EXPECT_EQ(fit.guiH, 390);
    EXPECT_EQ(fit.surfaceW, 180);
    EXPECT_EQ(fit.surfaceH, 390);
    EXPECT_EQ(Real(qfl::GetBuiltin(resizer, game::builtin::room_width)), 180);
    EXPECT_EQ(Real(qfl::GetBuiltin(resizer, game::builtin::room_height)), 390);
}

TEST(GameDisplay, AFittedFrameFillsTheDisplayWithTheViewsCentreAtItsCentre)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    QFLObject* resizer = GameDisplayResizer(game);
    ASSERT_NE(resizer, nullptr);
    GameDisplayDevice device(game, "iPhone10,3");
    // A state that draws sprite 443 as a 10 x 10 block at the view's centre.
    auto& f = game.Call().frame;
    const RValue block = game.State("block", false);
    // The key joins the state's name and its event. The camera is read again on every draw, so the
    // block stays at the centre of the view after each refit instead of at a place worked out
    // once.
    gamefixture::Hooks()["block:OnDraw"] = [&](QFLObject*)
    {
        const RValue camera = qfl::GetBuiltin(resizer, game::builtin::view_camera, 0);
        const double cx = Real(Builtin("camera_get_view_x", {camera})) +
                          Real(Builtin("camera_get_view_width", {camera})) / 2;
        const double cy = Real(Builtin("camera_get_view_y", {camera})) +
                          Real(Builtin("camera_get_view_height", {camera})) / 2;
        Builtin("draw_sprite_ext",
                {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(cx - 5), qfl::Real(cy - 5),
                 qfl::Real(10), qfl::Real(10), qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1)});
    };
    // The state draws only once it is on the manager's stack, so it is pushed before the first
    // captured frame and popped at the end.
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, block);
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    for (const auto& [w, h] : {std::pair{1170, 2532}, std::pair{2532, 1170}})
    {
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(tag);
        GameDisplayDevice::SetDisplay(w, h);
        // The first frame's Begin Step refits, but the surface takes its new size one frame later,
        // so the second frame is the first one drawn wholly at the new fit.
        game.Frames(2);
        const host::FrameImage frame = capture.Last();
        // The picture is written before the checks, so it is there to look at when one of them
        // fails.
        GLTest_WritePng(frame, tag);
        // These are asserts because the pixel reader below uses w as the row length and would read
        // wrong places in a frame of another size.
        ASSERT_EQ(frame.width, w);
        ASSERT_EQ(frame.height, h);
        auto pixel = [&](int32_t x, int32_t y)
        {
            uint32_t rgba = 0;
            std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(y) * w + x) * 4], 4);
            // The mask drops the alpha byte. Both colours compared here have equal channels, so
            // the order of red and blue does not matter.
            return rgba & 0xFFFFFFu;
        };
        // The room's background (0x1A1A1A) reaches every edge.
        for (const auto& [x, y] :
             {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1},
              std::pair{w / 2, 0}, std::pair{w / 2, h - 1}, std::pair{0, h / 2}, std::pair{w - 1, h / 2}})
            EXPECT_EQ(pixel(x, y), 0x1A1A1Au) << x << "," << y;
        // The white block's centre is the frame's.
        double sumX = 0, sumY = 0, count = 0;
        // Averaging the positions of the pure white pixels gives the block's centre without
        // knowing its size in the frame. Blended pixels at its rim are not counted.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (pixel(x, y) == 0xFFFFFFu)
                {
                    sumX += x;
                    sumY += y;
                    count += 1;
                }
        // An invisible block must stop the test here, since the averages below divide by the
        // count.
        ASSERT_GT(count, 0);
        // Pixel indices run from 0 to w - 1, so the middle of 1170 columns is 584.5, not 585.
        EXPECT_NEAR(sumX / count, (w - 1) / 2.0, 1.0);
        EXPECT_NEAR(sumY / count, (h - 1) / 2.0, 1.0);
    }
    // The capture is a local object that the view holds by pointer, so it is taken off before it
    // goes out of scope.
    EAGLView_Get()->RemoveSink(&capture);
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PopState);
}
