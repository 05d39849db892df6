// objects/o_Leaderboard: the persistent leaderboard object: it keeps the best scores and submits them to the
// boards. It hears every bus event as a listener of the game manager; what it does with them comes with its
// own subsystem, so far its OnEvent passes them by.
#include "../Game.h"

// Create
// OnEvent = method(id, function(message) {});
// message_bus_subscribe(id);
void game::qfl_Object_o_Leaderboard_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Leaderboard_Create_0, self, other);
    frame.Line();
    RValue onEvent;
    qfl::MakeMethod(&onEvent, qfl_Script_o_Leaderboard_OnEvent, self);
    qfl::Set(self, var::OnEvent, onEvent);
    frame.Line();
    frame.Call(qfl_Script_message_bus_subscribe, qfl::GetBuiltin(self, builtin::id));
}

// function(message) {}
RValue* game::qfl_Script_o_Leaderboard_OnEvent(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Leaderboard_OnEvent, self, other, result, argc, args);
    return frame.Return();
}
