// rooms/init: the first room's creation code, the game's start-up. It reads the device
// information, makes the state stack and the frame times, then the screen resizer and the game
// manager, whose Create event puts the first state on the stack.
#include "../Game.h"

// osInfo = os_get_info();
// gameStateManager = new GameStateManager();
// dt2 = 0; dt = 0; dtModifier = 1; pause = false;
// instance_create(0, 0, o_ScreenResizer);
// instance_create(0, 0, o_GameManager);
void game::qfl_Room_init_Create(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Room_init_Create, self, other);
    frame.Line();
    qfl::SetGlobal(glob::osInfo, frame.Call(fn::os_get_info));
    frame.Line();
    qfl::SetGlobal(glob::gameStateManager, frame.New(cls::GameStateManager));
    frame.Line();
    qfl::SetGlobal(glob::dt2, qfl::Real(0));
    frame.Line();
    qfl::SetGlobal(glob::dt, qfl::Real(0));
    frame.Line();
    qfl::SetGlobal(glob::dtModifier, qfl::Real(1));
    frame.Line();
    qfl::SetGlobal(glob::pause, qfl::Bool(false));
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_ScreenResizer.Ref());
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_GameManager.Ref());
}
