// objects/o_GenericFx: a foreground particle that follows an anchor instance. It flies away from its anchor
// at mVel units per second of game time while it moves with the anchor; with no anchor it stays put.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// mAnchor = undefined;
// mOffset = [0, 0];
// mVel = [0, 0];
// mPos = [0, 0];
// Start = function() { ... };
void game::qfl_Object_o_GenericFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GenericFx_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mAnchor, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mOffset, effectkit::Pair(frame, qfl::Real(0), qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mVel, effectkit::Pair(frame, qfl::Real(0), qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mPos, effectkit::Pair(frame, qfl::Real(0), qfl::Real(0)));
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_GenericFx_Start);
}

// function() {
//     mAnchor = undefined;
//     mOffset[0] = 0; mOffset[1] = 0;
//     mVel[0] = 0; mVel[1] = 0;
//     mPos[0] = 0; mPos[1] = 0;
//     image_index = 0;
//     image_blend = c_white;
//     image_angle = 0;
//     image_xscale = 1;
//     image_yscale = 1;
//     image_speed = 1;
// }
RValue* game::qfl_Script_o_GenericFx_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_GenericFx_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mAnchor, qfl::Undefined());
    for (const qfl::MemberName* pair : {&var::mOffset, &var::mVel, &var::mPos})
    {
        frame.Line();
        effectkit::SetAt(frame, self, *pair, 0, qfl::Real(0));
        effectkit::SetAt(frame, self, *pair, 1, qfl::Real(0));
    }
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_blend, qfl::Real(0xFFFFFF));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_angle, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_xscale, qfl::Real(1));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_yscale, qfl::Real(1));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_speed, qfl::Real(1));
    return frame.Return();
}

// End Step
// if (is_undefined(mAnchor)) exit;
// mPos[0] += mVel[0] * dt;
// mPos[1] += mVel[1] * dt;
// x = mAnchor.x + mOffset[0] + mPos[0];
// y = mAnchor.y + mOffset[1] + mPos[1];
void game::qfl_Object_o_GenericFx_Step_2(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GenericFx_Step_2, self, other);
    frame.Line();
    const RValue anchor = qfl::Get(self, var::mAnchor);
    if (qfl::IsUndefined(anchor)) return;
    const RValue dt = qfl::Global(glob::dt);
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        frame.Line();
        effectkit::SetAt(frame, self, var::mPos, axis,
                         effectkit::At(frame, self, var::mPos, axis) +
                             effectkit::At(frame, self, var::mVel, axis) * dt);
    }
    QFLObject* followed = qfl::ToObject(anchor);
    if (followed == nullptr) return;
    frame.Line();
    qfl::SetBuiltin(self, builtin::x,
                    qfl::GetBuiltin(followed, builtin::x) + effectkit::At(frame, self, var::mOffset, 0) +
                        effectkit::At(frame, self, var::mPos, 0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::y,
                    qfl::GetBuiltin(followed, builtin::y) + effectkit::At(frame, self, var::mOffset, 1) +
                        effectkit::At(frame, self, var::mPos, 1));
}
