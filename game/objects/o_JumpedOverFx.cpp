// objects/o_JumpedOverFx: the mark that rides on a rotodisc the player has cleared. It follows its
// disc after the disc's own step; a disc that has gone back to its pool (or is gone) takes the
// mark with it, which parks itself instead of reading a position that no longer exists.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// mAnchor = noone;
// Start = function() {
//     image_index = 0;
//     mAnchor = noone;
// };
void game::qfl_Object_o_JumpedOverFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_JumpedOverFx_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mAnchor, qfl::Real(VARIABLE_TARGET_NOONE));
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_JumpedOverFx_Start);
}

// function() {
//     image_index = 0;
//     mAnchor = noone;
// }
RValue* game::qfl_Script_o_JumpedOverFx_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_JumpedOverFx_Start, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mAnchor, qfl::Real(VARIABLE_TARGET_NOONE));
    return frame.Return();
}

// End Step
// if (!instance_exists(mAnchor)) {
//     instance_deactivate_object(id);
//     exit;
// }
// x = mAnchor.x;
// y = mAnchor.y;
void game::qfl_Object_o_JumpedOverFx_Step_2(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_JumpedOverFx_Step_2, self, other);
    const RValue anchor = qfl::Get(self, var::mAnchor);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, anchor)))
    {
        frame.Line();
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
        return;
    }
    QFLObject* disc = qfl::ToObject(anchor);
    frame.Line();
    qfl::SetBuiltin(self, builtin::x, qfl::GetBuiltin(disc, builtin::x));
    frame.Line();
    qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(disc, builtin::y));
}
