// scripts/camera_flash: a flash of the screen on every camera object: its strength, the speed at
// which it fades (so that it is gone after `duration` seconds) and, when given, its colour.
#include "../Game.h"

// function camera_flash(alpha, duration, colour) {
//     with (o_CameraMan) {
//         mAlpha = alpha;
//         mFadeSpeed = alpha / duration;
//         if (!is_undefined(colour)) mColor = colour;
//     }
// }
RValue* game::qfl_Script_camera_flash(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_camera_flash, self, other, result, argc, args);
    const RValue alpha = frame.Arg(0), duration = frame.Arg(1), colour = frame.Arg(2);
    frame.Line();
    for (qfl::With with(frame, obj::o_CameraMan.Ref()); with.Next();)
    {
        frame.Line();
        qfl::Set(frame.Self(), var::mAlpha, alpha);
        frame.Line();
        qfl::Set(frame.Self(), var::mFadeSpeed, alpha / duration);
        frame.Line();
        if (!qfl::IsUndefined(colour)) qfl::Set(frame.Self(), var::mColor, colour);
    }
    return frame.Return();
}

// scripts/camera_flash (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_camera_flash(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_camera_flash, self, other, result, argc, args);
    return frame.Return();
}
