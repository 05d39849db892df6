// scripts/screen_helpers: where the view of camera 0 is, in room units (read from the camera at each
// call, nothing kept), the vertical margin that centres a 320-unit-high design band in it, and a
// fill of the whole visible area.
#include "../Game.h"

namespace
{
// view_camera[0]
RValue ScreenCamera(QFLObject* self)
{
    return qfl::GetBuiltin(self, game::builtin::view_camera, 0);
}
} // namespace

// function get_screen_left() {
//     return camera_get_view_x(view_camera[0]);
// }
RValue* game::qfl_Script_get_screen_left(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_screen_left, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::camera_get_view_x, ScreenCamera(frame.Self())));
}

// function get_screen_top() {
//     return camera_get_view_y(view_camera[0]);
// }
RValue* game::qfl_Script_get_screen_top(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_screen_top, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::camera_get_view_y, ScreenCamera(frame.Self())));
}

// function get_screen_right() {
//     return camera_get_view_x(view_camera[0]) + camera_get_view_width(view_camera[0]);
// }
RValue* game::qfl_Script_get_screen_right(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_screen_right, self, other, result, argc, args);
    frame.Line();
    const RValue camera = ScreenCamera(frame.Self());
    return frame.Return(frame.Call(fn::camera_get_view_x, camera) + frame.Call(fn::camera_get_view_width, camera));
}

// function get_screen_bottom() {
//     return camera_get_view_y(view_camera[0]) + camera_get_view_height(view_camera[0]);
// }
RValue* game::qfl_Script_get_screen_bottom(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_screen_bottom, self, other, result, argc, args);
    frame.Line();
    const RValue camera = ScreenCamera(frame.Self());
    return frame.Return(frame.Call(fn::camera_get_view_y, camera) +
                        frame.Call(fn::camera_get_view_height, camera));
}

// function get_screen_center_x() {
//     return camera_get_view_x(view_camera[0]) + camera_get_view_width(view_camera[0]) * 0.5;
// }
RValue* game::qfl_Script_get_screen_center_x(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_screen_center_x, self, other, result, argc, args);
    frame.Line();
    const RValue camera = ScreenCamera(frame.Self());
    return frame.Return(frame.Call(fn::camera_get_view_x, camera) +
                        frame.Call(fn::camera_get_view_width, camera) * 0.5);
}

// function get_screen_center_y() {
//     return camera_get_view_y(view_camera[0]) + camera_get_view_height(view_camera[0]) * 0.5;
// }
RValue* game::qfl_Script_get_screen_center_y(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_screen_center_y, self, other, result, argc, args);
    frame.Line();
    const RValue camera = ScreenCamera(frame.Self());
    return frame.Return(frame.Call(fn::camera_get_view_y, camera) +
                        frame.Call(fn::camera_get_view_height, camera) * 0.5);
}

// function get_offset_y() {
//     return (get_screen_bottom() - get_screen_top() - 320) / 2;
// }
RValue* game::qfl_Script_get_offset_y(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_offset_y, self, other, result, argc, args);
    frame.Line();
    return frame.Return((frame.Call(qfl_Script_get_screen_bottom) - frame.Call(qfl_Script_get_screen_top) - 320) /
                        2.0);
}

// function draw_fullscreen_quad(colour, alpha) {
//     var width = get_screen_right() - get_screen_left();
//     var height = get_screen_bottom() - get_screen_top();
//     draw_sprite_ext(spr_pixel, 0, get_screen_left(), get_screen_top(), width, height, 0,
//                     int64(colour), real(alpha));
// }
// The sprite is one white pixel with its origin at its top-left corner: scaled to the view's size
// at the view's corner it covers exactly the visible area, wherever the camera has scrolled.
RValue* game::qfl_Script_draw_fullscreen_quad(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_fullscreen_quad, self, other, result, argc, args);
    frame.Line();
    const RValue width = frame.Call(qfl_Script_get_screen_right) - frame.Call(qfl_Script_get_screen_left);
    frame.Line();
    const RValue height = frame.Call(qfl_Script_get_screen_bottom) - frame.Call(qfl_Script_get_screen_top);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), frame.Call(qfl_Script_get_screen_left),
               frame.Call(qfl_Script_get_screen_top), width, height, qfl::Real(0),
               RValue::MakeInt64(RValue_ToInt64(&frame.Arg(0))), qfl::Real(RValue_ToReal(&frame.Arg(1))));
    return frame.Return();
}

// scripts/screen_helpers (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_screen_helpers(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_screen_helpers, self, other, result, argc, args);
    return frame.Return();
}
