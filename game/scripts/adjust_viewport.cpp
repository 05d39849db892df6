// scripts/adjust_viewport: a one-shot fit of view 0 to the display, without the application
// surface: the view keeps its height (or, on a display narrower than 9:16, its width) and the
// other side follows the display's shape; the room takes the view's size.
#include "../Game.h"

// function adjust_viewport() {
//     topOffset = 0;
//     application_surface_enable(false);
//     var a = display_get_width() / display_get_height();
//     var h = camera_get_view_height(view_camera[0]);
//     var w = round(a * h);
//     if (a < 0.5625) {
//         w = camera_get_view_width(view_camera[0]);
//         h = round(display_get_height() / display_get_width() * w);
//         topOffset = (h - 320) / 2;
//         view_set_hport(0, h);
//     }
//     camera_set_view_size(view_camera[0], w, h);
//     view_set_wport(0, w);
//     display_set_gui_size(w, h);
//     surface_resize(application_surface, w, h);
//     room_width = camera_get_view_width(view_camera[0]);
//     room_height = camera_get_view_height(view_camera[0]);
// }
RValue* game::qfl_Script_adjust_viewport(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_adjust_viewport, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::topOffset, qfl::Real(0));
    frame.Line();
    frame.Call(fn::application_surface_enable, qfl::Bool(false));
    frame.Line();
    const RValue a = frame.Call(fn::display_get_width) / frame.Call(fn::display_get_height);
    const RValue camera = qfl::GetBuiltin(self, builtin::view_camera, 0);
    frame.Line();
    RValue h = frame.Call(fn::camera_get_view_height, camera);
    frame.Line();
    RValue w = frame.Call(fn::round, a * h);
    frame.Line();
    if (qfl::Less(a, qfl::Real(0.5625)))
    {
        frame.Line();
        w = frame.Call(fn::camera_get_view_width, camera);
        frame.Line();
        h = frame.Call(fn::round, frame.Call(fn::display_get_height) / frame.Call(fn::display_get_width) * w);
        frame.Line();
        qfl::SetGlobal(glob::topOffset, (h - 320) / qfl::Real(2));
        frame.Line();
        frame.Call(fn::view_set_hport, qfl::Real(0), h);
    }
    frame.Line();
    frame.Call(fn::camera_set_view_size, camera, w, h);
    frame.Line();
    frame.Call(fn::view_set_wport, qfl::Real(0), w);
    frame.Line();
    frame.Call(fn::display_set_gui_size, w, h);
    frame.Line();
    frame.Call(fn::surface_resize, qfl::GetBuiltin(self, builtin::application_surface), w, h);
    frame.Line();
    qfl::SetBuiltin(self, builtin::room_width, frame.Call(fn::camera_get_view_width, camera));
    frame.Line();
    qfl::SetBuiltin(self, builtin::room_height, frame.Call(fn::camera_get_view_height, camera));
    return frame.Return();
}

// scripts/adjust_viewport (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_adjust_viewport(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_adjust_viewport, self, other, result, argc, args);
    return frame.Return();
}
