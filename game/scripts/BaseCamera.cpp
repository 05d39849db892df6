// scripts/BaseCamera: where the room's view rests. The camera holds a focus point in room pixels and
// where in the view that point is to appear, and gives the view's top-left corner that puts it
// there; it never moves the view itself.
#include "../Game.h"
#include "EffectKit.h"

// function BaseCamera() constructor {
//     x = 0;
//     y = 0;
//     offset = [0, 0];
//     mTopLeft = [0, 0];
//     Init = function(fx = 0.5, fy = 0.5) { ... };
//     Update = function() {};
//     GetTopLeft = function() { ... };
//     OnDebugDraw = function() {};
// }
RValue* game::qfl_Script_BaseCamera(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BaseCamera, self, other, result, argc, args);
    cls::BaseCamera.Prologue(self);
    frame.Line();
    qfl::Set(self, var::x, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::y, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::offset, effectkit::Pair(frame, qfl::Real(0), qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mTopLeft, effectkit::Pair(frame, qfl::Real(0), qfl::Real(0)));
    frame.Line();
    effectkit::Bind(self, var::Init, qfl_Script_BaseCamera_Init);
    frame.Line();
    effectkit::Bind(self, var::Update, qfl_Script_BaseCamera_Update);
    frame.Line();
    effectkit::Bind(self, var::GetTopLeft, qfl_Script_BaseCamera_GetTopLeft);
    frame.Line();
    effectkit::Bind(self, var::OnDebugDraw, qfl_Script_BaseCamera_OnDebugDraw);
    return frame.Return();
}

// function(fx = 0.5, fy = 0.5) {
//     offset = [fx * camera_get_view_width(view_camera[0]), fy * camera_get_view_height(view_camera[0])];
//     x = offset[0];
//     y = offset[1];
// }
RValue* game::qfl_Script_BaseCamera_Init(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BaseCamera_Init, self, other, result, argc, args);
    const RValue fx = qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(0.5) : frame.Arg(0);
    const RValue fy = qfl::IsUndefined(frame.Arg(1)) ? qfl::Real(0.5) : frame.Arg(1);
    frame.Line();
    const RValue camera = qfl::GetBuiltin(self, builtin::view_camera, 0);
    qfl::Set(self, var::offset,
             effectkit::Pair(frame, fx * frame.Call(fn::camera_get_view_width, camera),
                             fy * frame.Call(fn::camera_get_view_height, camera)));
    frame.Line();
    qfl::Set(self, var::x, effectkit::At(frame, self, var::offset, 0));
    frame.Line();
    qfl::Set(self, var::y, effectkit::At(frame, self, var::offset, 1));
    return frame.Return();
}

// function() {}
RValue* game::qfl_Script_BaseCamera_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BaseCamera_Update, self, other, result, argc, args);
    return frame.Return();
}

// function() {
//     mTopLeft[0] = x - offset[0];
//     mTopLeft[1] = y - offset[1];
//     return mTopLeft;
// }
// The camera's one top-left array, written anew by every call: the camera man reads it at once.
RValue* game::qfl_Script_BaseCamera_GetTopLeft(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BaseCamera_GetTopLeft, self, other, result, argc, args);
    const RValue topLeft = qfl::Get(self, var::mTopLeft);
    frame.Line();
    frame.Call(fn::array_set, topLeft, qfl::Real(0),
               qfl::Get(self, var::x) - effectkit::At(frame, self, var::offset, 0));
    frame.Line();
    frame.Call(fn::array_set, topLeft, qfl::Real(1),
               qfl::Get(self, var::y) - effectkit::At(frame, self, var::offset, 1));
    frame.Line();
    return frame.Return(topLeft);
}

// function() {}
RValue* game::qfl_Script_BaseCamera_OnDebugDraw(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BaseCamera_OnDebugDraw, self, other, result, argc, args);
    return frame.Return();
}

// scripts/BaseCamera (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BaseCamera(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BaseCamera, self, other, result, argc, args);
    return frame.Return();
}
