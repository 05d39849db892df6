// objects/o_ScreenResizer: the persistent screen resizer. It keeps the camera view of view 0, its
// port, the application surface and the GUI size fitted to the display's shape, refitting whenever
// the aspect changes, and then tells its listeners and every game state (OnResize). It holds the
// display-shape facts the predicates read: mIsLongScreen and mTateMode.
#include "../Game.h"

namespace
{
// The aspect of the display as the build reads it, in *aspect; false when a side is 0.
bool ScreenResizer_Aspect(const qfl::Frame& frame, QFLObject* self, RValue* aspect)
{
    RValue width, height;
    if (qfl::Truth(frame.Call(game::qfl_Script_is_mobile)))
    {
        width = frame.Call(game::fn::display_get_width);
        height = frame.Call(game::fn::display_get_height);
    }
    else
    {
        width = frame.CallMember(self, game::var::GetWindowOrDesktopDisplayWidth);
        height = frame.CallMember(self, game::var::GetWindowOrDesktopDisplayHeight);
    }
    if (qfl::Equal(width, qfl::Real(0)) || qfl::Equal(height, qfl::Real(0))) return false;
    *aspect = width / height;
    return true;
}

// Sizes the camera of view 0 and its port, then the application surface and the GUI to the port
// as view 0 keeps it (turned: its height by its width).
void ScreenResizer_Fit(const qfl::Frame& frame, QFLObject* self, const RValue& cameraWidth,
                       const RValue& cameraHeight, const RValue& portWidth, const RValue& portHeight,
                       bool turned)
{
    const RValue camera = qfl::GetBuiltin(self, game::builtin::view_camera, 0);
    frame.Call(game::fn::camera_set_view_size, camera, cameraWidth, cameraHeight);
    qfl::SetBuiltin(self, game::builtin::view_wport, portWidth, 0);
    qfl::SetBuiltin(self, game::builtin::view_hport, portHeight, 0);
    const RValue w = qfl::GetBuiltin(self, game::builtin::view_wport, 0);
    const RValue h = qfl::GetBuiltin(self, game::builtin::view_hport, 0);
    const RValue surface = qfl::GetBuiltin(self, game::builtin::application_surface);
    frame.Call(game::fn::surface_resize, surface, turned ? h : w, turned ? w : h);
    frame.Call(game::fn::display_set_gui_size, turned ? h : w, turned ? w : h);
}
} // namespace

// Create
// mAspect = 0;
// GetWindowOrDesktopDisplayWidth = function() { ... };
// GetWindowOrDesktopDisplayHeight = function() { ... };
// mIsLongScreen = false;
// mTateMode = false;
// mResizeCallbacks = ds_list_create();
// OnResize = function() { ... };
// mAspect = (is_mobile() ? display_get_width() / display_get_height()
//                        : GetWindowOrDesktopDisplayWidth() / GetWindowOrDesktopDisplayHeight());
// A display with a side of 0 leaves mAspect 0 (no division by zero); the first check then fits.
void game::qfl_Object_o_ScreenResizer_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenResizer_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mAspect, qfl::Real(0));
    frame.Line();
    RValue method;
    qfl::MakeMethod(&method, qfl_Script_o_ScreenResizer_GetWindowOrDesktopDisplayWidth, self);
    qfl::Set(self, var::GetWindowOrDesktopDisplayWidth, method);
    frame.Line();
    qfl::MakeMethod(&method, qfl_Script_o_ScreenResizer_GetWindowOrDesktopDisplayHeight, self);
    qfl::Set(self, var::GetWindowOrDesktopDisplayHeight, method);
    frame.Line();
    qfl::Set(self, var::mIsLongScreen, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mTateMode, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mResizeCallbacks, frame.Call(fn::ds_list_create));
    frame.Line();
    qfl::MakeMethod(&method, qfl_Script_o_ScreenResizer_OnResize, self);
    qfl::Set(self, var::OnResize, method);
    frame.Line();
    RValue aspect;
    if (ScreenResizer_Aspect(frame, self, &aspect)) qfl::Set(self, var::mAspect, aspect);
}

// function() {
//     return window_get_fullscreen() ? display_get_width() : window_get_width();
// }
RValue* game::qfl_Script_o_ScreenResizer_GetWindowOrDesktopDisplayWidth(QFLObject* self, QFLObject* other,
                                                                        RValue* result, int32_t argc,
                                                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenResizer_GetWindowOrDesktopDisplayWidth, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::window_get_fullscreen)))
        return frame.Return(frame.Call(fn::display_get_width));
    return frame.Return(frame.Call(fn::window_get_width));
}

// function() {
//     return window_get_fullscreen() ? display_get_height() : window_get_height();
// }
RValue* game::qfl_Script_o_ScreenResizer_GetWindowOrDesktopDisplayHeight(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenResizer_GetWindowOrDesktopDisplayHeight, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::window_get_fullscreen)))
        return frame.Return(frame.Call(fn::display_get_height));
    return frame.Return(frame.Call(fn::window_get_height));
}

// function() {
//     var a = (is_mobile() ? display_get_width() / display_get_height() : ...);  (none when a side is 0)
//     if (a == mAspect) return;
//     mIsLongScreen = !mTateMode && a < 90 / 161;
//     var k = 3;
//     if (mIsLongScreen) {
//         if (is_targeting_desktop()) k = GetWindowOrDesktopDisplayWidth() / 180;
//         var w = floor(180 * k), h = w / a;
//         camera_set_view_size(view_camera[0], 180, 180 / a);
//         view_wport[0] = w; view_hport[0] = h;
//         surface_resize(application_surface, view_wport[0], view_hport[0]);
//         display_set_gui_size(view_wport[0], view_hport[0]);
//     } else if (should_rotate_display()) {
//         if (is_targeting_desktop()) k = GetWindowOrDesktopDisplayHeight() / 320;
//         var w = floor(320 / a * k), h = 320 * k;
//         camera_set_view_size(view_camera[0], 320 / a, 320);
//         view_wport[0] = w; view_hport[0] = h;
//         surface_resize(application_surface, view_hport[0], view_wport[0]);
//         display_set_gui_size(view_hport[0], view_wport[0]);
//     } else {
//         if (is_targeting_desktop()) k = GetWindowOrDesktopDisplayHeight() / 320;
//         var h = floor(320 * k), w = a * h;
//         camera_set_view_size(view_camera[0], a * 320, 320);
//         view_hport[0] = h; view_wport[0] = w;
//         surface_resize(application_surface, view_wport[0], view_hport[0]);
//         display_set_gui_size(view_wport[0], view_hport[0]);
//     }
//     mAspect = a;
//     for (var i = 0; i < ds_list_size(mResizeCallbacks); i++) mResizeCallbacks[| i].OnResize();
//     var states = gameStateManager.mStates;
//     for (var j = 0; j < ds_list_size(states); j++) states[| j].OnResize();
//     if (is_targeting_desktop() && !window_get_fullscreen()
//         && window_get_width() > 200 && window_get_height() > 200) {
//         videoConfigManager.StoreCurrentWindowSize();
//         videoConfigManager.SaveConfig();
//     }
// }
// The surface and the GUI take the port as view 0 keeps it, in whole pixels (a port computed as
// 1168.6 is 1169), so that the port fills the surface exactly.
RValue* game::qfl_Script_o_ScreenResizer_OnResize(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenResizer_OnResize, self, other, result, argc, args);
    frame.Line();
    RValue a;
    if (!ScreenResizer_Aspect(frame, self, &a)) return frame.Return();
    frame.Line();
    if (qfl::Equal(a, qfl::Get(self, var::mAspect))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mIsLongScreen,
             qfl::Bool(!qfl::Truth(qfl::Get(self, var::mTateMode)) &&
                       qfl::Less(a, qfl::Real(90.0) / qfl::Real(161.0))));
    frame.Line();
    RValue k = qfl::Real(3);
    const bool desktop = qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop));
    if (qfl::Truth(qfl::Get(self, var::mIsLongScreen)))
    {
        frame.Line();
        if (desktop) k = frame.CallMember(self, var::GetWindowOrDesktopDisplayWidth) / qfl::Real(180);
        const RValue w = frame.Call(fn::floor, qfl::Real(180) * k);
        const RValue h = w / a;
        ScreenResizer_Fit(frame, self, qfl::Real(180), qfl::Real(180) / a, w, h, false);
    }
    else if (qfl::Truth(frame.Call(qfl_Script_should_rotate_display)))
    {
        frame.Line();
        if (desktop) k = frame.CallMember(self, var::GetWindowOrDesktopDisplayHeight) / qfl::Real(320);
        const RValue w = frame.Call(fn::floor, qfl::Real(320) / a * k);
        const RValue h = qfl::Real(320) * k;
        ScreenResizer_Fit(frame, self, qfl::Real(320) / a, qfl::Real(320), w, h, true);
    }
    else
    {
        frame.Line();
        if (desktop) k = frame.CallMember(self, var::GetWindowOrDesktopDisplayHeight) / qfl::Real(320);
        const RValue h = frame.Call(fn::floor, qfl::Real(320) * k);
        const RValue w = a * h;
        ScreenResizer_Fit(frame, self, a * qfl::Real(320), qfl::Real(320), w, h, false);
    }
    frame.Line();
    qfl::Set(self, var::mAspect, a);
    frame.Line();
    const RValue callbacks = qfl::Get(self, var::mResizeCallbacks);
    for (RValue i = qfl::Real(0); qfl::Less(i, frame.Call(fn::ds_list_size, callbacks)); i += 1)
        frame.CallMember(frame.Call(fn::ds_list_find_value, callbacks, i), var::OnResize);
    frame.Line();
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    for (RValue j = qfl::Real(0); qfl::Less(j, frame.Call(fn::ds_list_size, states)); j += 1)
        frame.CallMember(frame.Call(fn::ds_list_find_value, states, j), var::OnResize);
    frame.Line();
    if (desktop && !qfl::Truth(frame.Call(fn::window_get_fullscreen)) &&
        qfl::Greater(frame.Call(fn::window_get_width), qfl::Real(200)) &&
        qfl::Greater(frame.Call(fn::window_get_height), qfl::Real(200)))
    {
        frame.Line();
        frame.CallMember(qfl::Global(glob::videoConfigManager), var::StoreCurrentWindowSize);
        frame.Line();
        frame.CallMember(qfl::Global(glob::videoConfigManager), var::SaveConfig);
    }
    return frame.Return();
}

// Begin Step
// OnResize();
void game::qfl_Object_o_ScreenResizer_Step_1(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenResizer_Step_1, self, other);
    frame.Line();
    frame.CallMember(self, var::OnResize);
}

// Alarm 0
// if (window_get_width() < 200 || window_get_height() < 200) videoConfigManager.InitWindow();
void game::qfl_Object_o_ScreenResizer_Alarm_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenResizer_Alarm_0, self, other);
    frame.Line();
    if (qfl::Less(frame.Call(fn::window_get_width), qfl::Real(200)) ||
        qfl::Less(frame.Call(fn::window_get_height), qfl::Real(200)))
        frame.CallMember(qfl::Global(glob::videoConfigManager), var::InitWindow);
}

// Clean Up
// ds_list_destroy(mResizeCallbacks);
void game::qfl_Object_o_ScreenResizer_CleanUp_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenResizer_CleanUp_0, self, other);
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mResizeCallbacks));
}
