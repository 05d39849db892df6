// objects/o_DebugConsole: the persistent debug console, made first at start-up. Its commands (among
// them the one that sets and clears the global pause, which stops dt) come with the console
// itself; so far the instance only exists.
#include "../Game.h"

// Create
// (nothing yet)
void game::qfl_Object_o_DebugConsole_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DebugConsole_Create_0, self, other);
}
