// scripts/PhantomModeUnlockState: the announcement card of the phantom mode; confirming it opens the mode (bit 2 of the
// save's unlockedModes), saves and goes through the cloud transition to the mode selection.
#include "../Game.h"

// function PhantomModeUnlockState() : NewModeUnlockState("", "", undefined) constructor {
//     static OnSelectPressed = function() { NewModeUnlockState_Confirm(2); };
//     mModeName = get_text("mode_phantom");
//     mModeDescription = get_text("phantom_mode_description");
//     mModePanel = new PhantomModePanel(10);
// }
RValue* game::qfl_Script_PhantomModeUnlockState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PhantomModeUnlockState, self, other, result, argc, args);
    cls::PhantomModeUnlockState.PrologueFrom(cls::NewModeUnlockState, self, other, qfl::Text(""), qfl::Text(""), qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mModeName, frame.Call(qfl_Script_get_text, qfl::Text("mode_phantom")));
    frame.Line();
    qfl::Set(self, var::mModeDescription, frame.Call(qfl_Script_get_text, qfl::Text("phantom_mode_description")));
    frame.Line();
    qfl::Set(self, var::mModePanel, frame.New(cls::PhantomModePanel, qfl::Real(10)));
    return frame.Return();
}

// static OnSelectPressed = function() { NewModeUnlockState_Confirm(2); }
RValue* game::qfl_Script_OnSelectPressed_40_anon_40_100_40_PhantomModeUnlockState_40_PhantomModeUnlockState(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnSelectPressed_40_anon_40_100_40_PhantomModeUnlockState_40_PhantomModeUnlockState, self, other, result, argc,
                           args);
    frame.Line();
    frame.Call(qfl_Script_NewModeUnlockState_Confirm, qfl::Real(2));
    return frame.Return();
}

// scripts/PhantomModeUnlockState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_PhantomModeUnlockState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_PhantomModeUnlockState, self, other, result, argc, args);
    return frame.Return();
}
