// scripts/camera_recoil: a kick of the view on every camera object, a distance in a direction
// (degrees, 0 right, 90 up), which the camera's end step eases in and lets decay with game time.
#include "../Game.h"

// function camera_recoil(distance, direction) {
//     with (o_CameraMan) {
//         mRecoilX = lengthdir_x(distance, direction);
//         mRecoilY = lengthdir_y(distance, direction);
//     }
// }
RValue* game::qfl_Script_camera_recoil(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_camera_recoil, self, other, result, argc, args);
    const RValue distance = frame.Arg(0), direction = frame.Arg(1);
    frame.Line();
    for (qfl::With with(frame, obj::o_CameraMan.Ref()); with.Next();)
    {
        frame.Line();
        qfl::Set(frame.Self(), var::mRecoilX, frame.Call(fn::lengthdir_x, distance, direction));
        frame.Line();
        qfl::Set(frame.Self(), var::mRecoilY, frame.Call(fn::lengthdir_y, distance, direction));
    }
    return frame.Return();
}

// scripts/camera_recoil (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_camera_recoil(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_camera_recoil, self, other, result, argc, args);
    return frame.Return();
}
