// scripts/device_mouse_ext: a pointer's room position as the game sees it, turned with the display
// when the display is rotated.
#include "../Game.h"

// function device_mouse_x_ext(device) {
//     if (!should_rotate_display()) return device_mouse_x(device);
//     if (is_ipad()) return room_height - device_mouse_y(device);
//     return device_mouse_y(device);
// }
RValue* game::qfl_Script_device_mouse_x_ext(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_device_mouse_x_ext, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_should_rotate_display)))
        return frame.Return(frame.Call(fn::device_mouse_x, frame.Arg(0)));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_ipad)))
        return frame.Return(qfl::GetBuiltin(self, builtin::room_height) -
                            frame.Call(fn::device_mouse_y, frame.Arg(0)));
    frame.Line();
    return frame.Return(frame.Call(fn::device_mouse_y, frame.Arg(0)));
}

// function device_mouse_y_ext(device) {
//     if (!should_rotate_display()) return device_mouse_y(device);
//     if (is_ipad()) return device_mouse_x(device);
//     return room_width - device_mouse_x(device);
// }
RValue* game::qfl_Script_device_mouse_y_ext(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_device_mouse_y_ext, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_should_rotate_display)))
        return frame.Return(frame.Call(fn::device_mouse_y, frame.Arg(0)));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_ipad)))
        return frame.Return(frame.Call(fn::device_mouse_x, frame.Arg(0)));
    frame.Line();
    return frame.Return(qfl::GetBuiltin(self, builtin::room_width) -
                        frame.Call(fn::device_mouse_x, frame.Arg(0)));
}

// scripts/device_mouse_ext (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_device_mouse_ext(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_device_mouse_ext, self, other, result, argc, args);
    return frame.Return();
}
