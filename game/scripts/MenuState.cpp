// scripts/MenuState: the main menu's state; it moves to the menu room when it is entered.
#include "../Game.h"

// function MenuState() : GameState() constructor {
//     static OnEnter = function() { room_goto(menu); }
//     mName = "MenuState";
// }
RValue* game::qfl_Script_MenuState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState, self, other, result, argc, args);
    cls::MenuState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("MenuState"));
    return frame.Return();
}

// static OnEnter = function() { room_goto(menu); }
RValue* game::qfl_Script_OnEnter_40_anon_40_120_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_120_40_MenuState_40_MenuState, self, other, result,
                           argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::menu.Ref());
    return frame.Return();
}

// static OnEvent = function(message) {}
// (The state hears the bus below its overlays; what it forwards comes with the sound managers.)
RValue* game::qfl_Script_OnEvent_40_anon_40_200_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_200_40_MenuState_40_MenuState, self, other, result, argc, args);
    return frame.Return();
}

// scripts/MenuState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_MenuState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_MenuState, self, other, result, argc, args);
    return frame.Return();
}
