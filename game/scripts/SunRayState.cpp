// scripts/SunRayState: the developer state that shows the sun rays alone over a light grey backdrop
// in the play room, turning at 24 degrees per second of unscaled time. The rays are drawn at a
// third of the view's size into a surface of their own, which is stretched over the view; a lost
// surface is made again at the view's size then, and the state frees it when it ends.
#include "../Game.h"

namespace
{
RValue SunRay_ViewSize(const qfl::Frame& frame, QFLObject* self, bool width)
{
    using namespace game;
    const RValue camera = qfl::GetBuiltin(self, builtin::view_camera, 0);
    return frame.Call(width ? fn::camera_get_view_width : fn::camera_get_view_height, camera);
}
} // namespace

// function SunRayState() : GameState() constructor {
//     mName = "SunRayState";
//     mSunnySurface = -4;
//     var vw = camera_get_view_width(view_camera[0]), vh = camera_get_view_height(view_camera[0]);
//     mSunnyBG = new SunnyRays(28, 9092596, vw / 3, vh / 3);
//     static OnEnter = ...; static OnUpdate = ...; static OnDraw = ...; static OnExit = ...;
// }
RValue* game::qfl_Script_SunRayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SunRayState, self, other, result, argc, args);
    cls::SunRayState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("SunRayState"));
    frame.Line();
    qfl::Set(self, var::mSunnySurface, qfl::Real(-4));
    frame.Line();
    const RValue vw = SunRay_ViewSize(frame, self, true), vh = SunRay_ViewSize(frame, self, false);
    frame.Line();
    qfl::Set(self, var::mSunnyBG,
             frame.New(cls::SunnyRays, qfl::Real(28), qfl::Real(9092596), vw / 3, vh / 3));
    return frame.Return();
}

// static OnEnter = function() { room_goto(play); }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_SunRayState_40_SunRayState(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_SunRayState_40_SunRayState, self, other,
                           result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::play.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) { mSunnyBG.mAngle -= dt2 * 24; }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_SunRayState_40_SunRayState(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_SunRayState_40_SunRayState, self,
                           other, result, argc, args);
    frame.Line();
    QFLObject* rays = qfl::ToObject(qfl::Get(self, var::mSunnyBG));
    qfl::Set(rays, var::mAngle, qfl::Get(rays, var::mAngle) - qfl::Global(glob::dt2) * 24);
    return frame.Return();
}

// static OnDraw = function() {
//     draw_fullscreen_quad(14935011, 1);
//     if (mSunnySurface == -4 || !surface_exists(mSunnySurface))
//         mSunnySurface = surface_create(camera_get_view_width(view_camera[0]) / 3,
//                                        camera_get_view_height(view_camera[0]) / 3);
//     surface_set_target(mSunnySurface);
//     draw_clear_alpha(0, 0);
//     mSunnyBG.Draw();
//     surface_reset_target();
//     draw_surface_stretched(mSunnySurface, get_screen_left(), get_screen_top(),
//                            camera_get_view_width(view_camera[0]), camera_get_view_height(view_camera[0]));
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_300_40_SunRayState_40_SunRayState(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_300_40_SunRayState_40_SunRayState, self, other,
                           result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_draw_fullscreen_quad, qfl::Real(14935011), qfl::Real(1));
    frame.Line();
    RValue surface = qfl::Get(self, var::mSunnySurface);
    if (qfl::Equal(surface, qfl::Real(-4)) || !qfl::Truth(frame.Call(fn::surface_exists, surface)))
    {
        surface = frame.Call(fn::surface_create, SunRay_ViewSize(frame, self, true) / 3,
                             SunRay_ViewSize(frame, self, false) / 3);
        qfl::Set(self, var::mSunnySurface, surface);
    }
    frame.Line();
    frame.Call(fn::surface_set_target, surface);
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mSunnyBG), var::Draw);
    frame.Line();
    frame.Call(fn::surface_reset_target);
    frame.Line();
    frame.Call(fn::draw_surface_stretched, surface, frame.Call(qfl_Script_get_screen_left),
               frame.Call(qfl_Script_get_screen_top), SunRay_ViewSize(frame, self, true),
               SunRay_ViewSize(frame, self, false));
    return frame.Return();
}

// static OnExit = function() { if (surface_exists(mSunnySurface)) surface_free(mSunnySurface); }
// The ray surface is the state's own: it goes with the state.
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_SunRayState_40_SunRayState(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_SunRayState_40_SunRayState, self, other,
                           result, argc, args);
    frame.Line();
    const RValue surface = qfl::Get(self, var::mSunnySurface);
    if (qfl::Truth(frame.Call(fn::surface_exists, surface))) frame.Call(fn::surface_free, surface);
    return frame.Return();
}

// static OnEvent = function(message) {}
// Every state of the stack hears the bus messages that reach it.
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_SunRayState_40_SunRayState(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_900_40_SunRayState_40_SunRayState, self, other,
                           result, argc, args);
    return frame.Return();
}

// scripts/SunRayState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SunRayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SunRayState, self, other, result, argc, args);
    return frame.Return();
}
