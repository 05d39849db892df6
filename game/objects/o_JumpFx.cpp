// objects/o_JumpFx: the puff of the player's jump, a background effect whose spawner sets its place and
// scales. The root gives it Start (its first frame again), Draw and the return to its pool at the animation's
// end.
#include "../Game.h"

// Create
// event_inherited();
void game::qfl_Object_o_JumpFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_JumpFx_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
}
