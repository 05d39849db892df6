// objects/o_SpawnCollectibleFx: a puff where a new pickup is placed, a foreground effect in game units that
// plays its animation once from the first frame and parks itself at the animation's end (the root's Start,
// Draw and return to the pool).
#include "../Game.h"

// Create
// event_inherited();
void game::qfl_Object_o_SpawnCollectibleFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_SpawnCollectibleFx_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
}
