// scripts/SettingsState: the settings hub of phone and tablet builds over the main menu. So far it keeps the controls it is handed and closes with "quit".
#include "../Game.h"

// function SettingsState(_leftButton, _rightButton, _jumpButton, _movementZone) : GameState() constructor {
//     mName = "SettingsState";
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
// }
RValue* game::qfl_Script_SettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState, self, other, result, argc, args);
    cls::SettingsState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("SettingsState"));
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (inputManager.CheckButtonPressed("quit")) { trigger_event(34, -4); gameStateManager.PopState(); }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_100_40_SettingsState_40_SettingsState(QFLObject* self, QFLObject* other, RValue* result,
                                                              int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_100_40_SettingsState_40_SettingsState, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Literal<"quit">())))
    {
        frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    }
    return frame.Return();
}

// scripts/SettingsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SettingsState, self, other, result, argc, args);
    return frame.Return();
}
