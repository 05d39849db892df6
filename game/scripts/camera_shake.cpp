// scripts/camera_shake: a screen shake on every camera object, of a strength (the largest offset as
// a fraction of the camera's shake size) for a time in seconds of real time. Unless forced, it
// leaves a shake that is showing alone.
#include "../Game.h"

// function camera_shake(intensity, duration, force = false) {
//     with (o_CameraMan) {
//         if (!force && (mShakeOffsetX != 0 || mShakeOffsetY != 0)) return;
//         mShakeIntensity = intensity;
//         mShakeDuration = duration;
//         mShakeOffsetX = 0;
//         mShakeOffsetY = 0;
//     }
// }
RValue* game::qfl_Script_camera_shake(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_camera_shake, self, other, result, argc, args);
    const RValue intensity = frame.Arg(0), duration = frame.Arg(1);
    const bool force = !qfl::IsUndefined(frame.Arg(2)) && qfl::Truth(frame.Arg(2));
    frame.Line();
    for (qfl::With with(frame, obj::o_CameraMan.Ref()); with.Next();)
    {
        QFLObject* camera = frame.Self();
        frame.Line();
        if (!force && (qfl::NotEqual(qfl::Get(camera, var::mShakeOffsetX), qfl::Real(0)) ||
                       qfl::NotEqual(qfl::Get(camera, var::mShakeOffsetY), qfl::Real(0))))
            return frame.Return();
        frame.Line();
        qfl::Set(camera, var::mShakeIntensity, intensity);
        frame.Line();
        qfl::Set(camera, var::mShakeDuration, duration);
        frame.Line();
        qfl::Set(camera, var::mShakeOffsetX, qfl::Real(0));
        frame.Line();
        qfl::Set(camera, var::mShakeOffsetY, qfl::Real(0));
    }
    return frame.Return();
}

// scripts/camera_shake (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_camera_shake(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_camera_shake, self, other, result, argc, args);
    return frame.Return();
}
