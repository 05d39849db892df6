// rooms/init: the first room's creation code, the game's start-up. It reads the device
// information, makes the state stack, the frame times, the input manager and the per-frame struct pools, then the screen resizer and the game
// manager, whose Create event puts the first state on the stack.
#include "../Game.h"

// osInfo = os_get_info();
// gameStateManager = new GameStateManager();
// dtUpdater = new DtUpdater();
// inputManager = new InputManager();
// CollisionEventPool = make_struct_pool(method(undefined, CollisionEvent), 500);
// Vec2EventPool = make_struct_pool(method(undefined, Vec2), 1000);
// (The pools get their constructors as method values: a constructor given by its index alone is
// looked up among the global's members, where an earlier game of the same process may have left
// one whose script is gone.)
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
    qfl::SetGlobal(glob::dtUpdater, frame.New(cls::DtUpdater));
    frame.Line();
    qfl::SetGlobal(glob::inputManager, frame.New(cls::InputManager));
    frame.Line();
    qfl::SetGlobal(glob::CollisionEventPool,
                   frame.Call(qfl_Script_make_struct_pool, frame.Call(fn::method, qfl::Undefined(), qfl::Real(IdOf(code::qfl_Script_CollisionEvent))),
                              qfl::Real(500)));
    frame.Line();
    qfl::SetGlobal(glob::Vec2EventPool,
                   frame.Call(qfl_Script_make_struct_pool, frame.Call(fn::method, qfl::Undefined(), qfl::Real(IdOf(code::qfl_Script_Vec2))), qfl::Real(1000)));
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_ScreenResizer.Ref());
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_GameManager.Ref());
}
