// scripts/camera_flash: a flash of the screen on every camera object: its strength, the speed at
// which it fades (so that it is gone after `duration` seconds) and, when the call gives one, its
// colour; a two-argument flash keeps the colour of the one before. A duration that is not above 0
// would make the fade speed infinite or NaN and leave the alpha NaN for good: such a flash ends at
// once instead.
#include "../Game.h"

// function camera_flash(alpha, duration, colour) {
//     with (o_CameraMan) {
//         if (duration > 0) {
//             mAlpha = alpha;
//             mFadeSpeed = alpha / duration;
//         } else {
//             mAlpha = 0;
//             mFadeSpeed = 0;
//         }
//         if (argument_count == 3) mColor = colour;
//     }
// }
RValue* game::qfl_Script_camera_flash(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_camera_flash, self, other, result, argc, args);
    const RValue alpha = frame.Arg(0), duration = frame.Arg(1), colour = frame.Arg(2);
    const bool coloured = frame.ArgCount() == 3;
    frame.Line();
    for (qfl::With with(frame, obj::o_CameraMan.Ref()); with.Next();)
    {
        frame.Line();
        if (qfl::Greater(duration, qfl::Real(0)))
        {
            frame.Line();
            qfl::Set(frame.Self(), var::mAlpha, alpha);
            frame.Line();
            qfl::Set(frame.Self(), var::mFadeSpeed, alpha / duration);
        }
        else
        {
            frame.Line();
            qfl::Set(frame.Self(), var::mAlpha, qfl::Real(0));
            frame.Line();
            qfl::Set(frame.Self(), var::mFadeSpeed, qfl::Real(0));
        }
        frame.Line();
        if (coloured) qfl::Set(frame.Self(), var::mColor, colour);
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
