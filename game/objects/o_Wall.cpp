// objects/o_Wall: the static wall of the play field. Its first hitbox covers the whole scaled
// sprite from the instance's position, whatever the sprite's origin and bounding box.
#include "../Game.h"

// Create
// event_inherited();
// mStatic = true;
// mHitboxs[| 0].Init(0, 0, sprite_width, sprite_height);
void game::qfl_Object_o_Wall_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Wall_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mStatic, qfl::Bool(true));
    frame.Line();
    const RValue hitbox = frame.Call(fn::ds_list_find_value, qfl::Get(self, var::mHitboxs), qfl::Real(0));
    frame.CallMember(hitbox, var::Init, qfl::Real(0), qfl::Real(0),
                     qfl::GetBuiltin(self, builtin::sprite_width),
                     qfl::GetBuiltin(self, builtin::sprite_height));
}
