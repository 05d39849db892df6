// objects/o_TimeCollectible: the time pickup. It moves as every pickup does; touched by the
// living player it posts bus event 17 with its position, once, and goes back to its pool.
#include "../Game.h"

// Collision with o_Player
// if (!(o_Player.mHealth > 0)) exit;
// trigger_event(17, { x: x, y: y });
// instance_deactivate_object(id);
void game::qfl_Object_o_TimeCollectible_Collision_45(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TimeCollectible_Collision_45, self, other);
    frame.Line();
    QFLObject* player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    if (player == nullptr || !qfl::Greater(qfl::Get(player, var::mHealth), qfl::Real(0))) return;
    frame.Line();
    RValue payload;
    QFLObject* at = RValue_NewStruct(&payload);
    qfl::Set(at, var::x, qfl::GetBuiltin(self, builtin::x));
    qfl::Set(at, var::y, qfl::GetBuiltin(self, builtin::y));
    frame.Call(qfl_Script_trigger_event, qfl::Real(17), payload);
    frame.Line();
    frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}
