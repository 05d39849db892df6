// scripts/DesktopSettingsState: the settings hub of desktop builds over the main menu. So far it keeps the page and the mascot it is handed and closes with "quit".
#include "../Game.h"

// function DesktopSettingsState(_page, _menuRevozor) : GameState() constructor {
//     mName = "DesktopSettingsState";
//     mPage = _page; mMenuRevozor = _menuRevozor;
// }
RValue* game::qfl_Script_DesktopSettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopSettingsState, self, other, result, argc, args);
    cls::DesktopSettingsState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("DesktopSettingsState"));
    frame.Line();
    qfl::Set(self, var::mPage, frame.Arg(0));
    qfl::Set(self, var::mMenuRevozor, frame.Arg(1));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (inputManager.CheckButtonPressed("quit")) { trigger_event(34, -4); gameStateManager.PopState(); }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_100_40_DesktopSettingsState_40_DesktopSettingsState(QFLObject* self, QFLObject* other, RValue* result,
                                                              int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_100_40_DesktopSettingsState_40_DesktopSettingsState, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Literal<"quit">())))
    {
        frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    }
    return frame.Return();
}

// scripts/DesktopSettingsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DesktopSettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DesktopSettingsState, self, other, result, argc, args);
    return frame.Return();
}
