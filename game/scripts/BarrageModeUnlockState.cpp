// scripts/BarrageModeUnlockState: the announcement card of the barrage mode; confirming it opens the mode (bit 4 of the
// save's unlockedModes), saves and goes through the cloud transition to the mode selection.
#include "../Game.h"

// function BarrageModeUnlockState() : NewModeUnlockState("", "", undefined) constructor {
//     static OnSelectPressed = function() { NewModeUnlockState_Confirm(4); };
//     mModeName = get_text("mode_barrage");
//     mModeDescription = get_text("barrage_mode_description");
//     mModePanel = new BarrageModePanel();
// }
RValue* game::qfl_Script_BarrageModeUnlockState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageModeUnlockState, self, other, result, argc, args);
    cls::BarrageModeUnlockState.PrologueFrom(cls::NewModeUnlockState, self, other, qfl::Text(""), qfl::Text(""), qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mModeName, frame.Call(qfl_Script_get_text, qfl::Text("mode_barrage")));
    frame.Line();
    qfl::Set(self, var::mModeDescription, frame.Call(qfl_Script_get_text, qfl::Text("barrage_mode_description")));
    frame.Line();
    qfl::Set(self, var::mModePanel, frame.New(cls::BarrageModePanel));
    return frame.Return();
}

// static OnSelectPressed = function() { NewModeUnlockState_Confirm(4); }
RValue* game::qfl_Script_OnSelectPressed_40_anon_40_100_40_BarrageModeUnlockState_40_BarrageModeUnlockState(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnSelectPressed_40_anon_40_100_40_BarrageModeUnlockState_40_BarrageModeUnlockState, self, other, result, argc,
                           args);
    frame.Line();
    frame.Call(qfl_Script_NewModeUnlockState_Confirm, qfl::Real(4));
    return frame.Return();
}

// scripts/BarrageModeUnlockState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BarrageModeUnlockState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BarrageModeUnlockState, self, other, result, argc, args);
    return frame.Return();
}
