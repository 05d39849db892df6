// scripts/Tutorial3State: the third step of the tutorial, which teaches the higher jump. A guide line
// marks the height to reach; reaching it posts event 54, lifts the check mark and hands over to
// Tutorial4State after 1 s. On touch builds the jump button pulses until jump is first held.
#include "../Game.h"
#include "TutorialHeightStep.h"

// function Tutorial3State() : BaseTutorialState() constructor {
//     static OnLateRoomStart = ...; static DrawIntoSurface = ...; static OnPostUpdate = ...;
//     static OnPostDraw = ...;
//     mDrawCloud = false;
//     mInstructionText = get_text("tutorial_3");
//     mElapsed = 0;
//     mHasMoved = false;
//     mTutorialDone = false;
//     mHeightReq = 125;
//     mNextState = Tutorial4State;
//     mTickPosY = 150;
// }
RValue* game::qfl_Script_Tutorial3State(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Tutorial3State, self, other, result, argc, args);
    cls::Tutorial3State.PrologueFrom(cls::BaseTutorialState, self, other);
    frame.Line();
    qfl::Set(self, var::mDrawCloud, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mInstructionText, frame.Call(qfl_Script_get_text, qfl::Text("tutorial_3")));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mHasMoved, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mTutorialDone, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mHeightReq, qfl::Real(125));
    frame.Line();
    RValue next;
    qfl::MakeMethod(&next, qfl_Script_Tutorial4State, nullptr);
    qfl::Set(self, var::mNextState, next);
    frame.Line();
    qfl::Set(self, var::mTickPosY, qfl::Real(150));
    return frame.Return();
}

// static OnLateRoomStart = function() {}
RValue* game::qfl_Script_OnLateRoomStart_40_anon_40_100_40_Tutorial3State_40_Tutorial3State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnLateRoomStart_40_anon_40_100_40_Tutorial3State_40_Tutorial3State, self, other,
        result, argc, args);
    return frame.Return();
}

// static DrawIntoSurface = function() { <the guide line at mHeightReq, then the check mark> }
RValue* game::qfl_Script_DrawIntoSurface_40_anon_40_200_40_Tutorial3State_40_Tutorial3State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_DrawIntoSurface_40_anon_40_200_40_Tutorial3State_40_Tutorial3State, self, other,
        result, argc, args);
    tutorialheight::DrawIntoSurface(frame, self);
    return frame.Return();
}

// static OnPostUpdate = function() { <the jump hint's flag, then the height test and hand-over> }
RValue* game::qfl_Script_OnPostUpdate_40_anon_40_300_40_Tutorial3State_40_Tutorial3State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPostUpdate_40_anon_40_300_40_Tutorial3State_40_Tutorial3State,
                           self, other, result, argc, args);
    tutorialheight::PostUpdate(frame, self);
    return frame.Return();
}

// static OnPostDraw = function() { <the jump button's highlight> }
RValue* game::qfl_Script_OnPostDraw_40_anon_40_400_40_Tutorial3State_40_Tutorial3State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPostDraw_40_anon_40_400_40_Tutorial3State_40_Tutorial3State,
                           self, other, result, argc, args);
    tutorialheight::PostDraw(frame, self);
    return frame.Return();
}

// scripts/Tutorial3State (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_Tutorial3State(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Tutorial3State, self, other, result, argc, args);
    return frame.Return();
}
