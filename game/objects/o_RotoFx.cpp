// objects/o_RotoFx: the spark where a rotodisc strikes a wall, a foreground effect turned to the
// disc's angle by its spawner; it plays its animation once and parks (the root's protocol).
#include "../Game.h"

// Create
// event_inherited();
void game::qfl_Object_o_RotoFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_RotoFx_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
}
