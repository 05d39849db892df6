// scripts/Tutorial1State: the first step of the tutorial, which teaches moving left and right. Two
// waypoints stand near the field's edges; once both are met the step hands over to the second
// step. Until the player first holds left or right, a pulsing hint shows between the touch arrows.
#include "../Game.h"

// function Tutorial1State() : BaseTutorialState() constructor {
//     static OnLateRoomStart = ...; static DrawIntoSurface = ...; static OnPostUpdate = ...;
//     static OnPostDraw = ...;
//     mDrawCloud = false;
//     mInstructionText = is_targeting_desktop() ? get_text("tutorial_1a") : get_text("tutorial_1");
//     mElapsed = 0;
//     mHasMoved = false;
//     mTutorialDone = false;
//     mNextState = Tutorial2State;
//     mPrevTriggered = 0;
// }
RValue* game::qfl_Script_Tutorial1State(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Tutorial1State, self, other, result, argc, args);
    cls::Tutorial1State.PrologueFrom(cls::BaseTutorialState, self, other);
    frame.Line();
    qfl::Set(self, var::mDrawCloud, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mInstructionText,
             frame.Call(qfl_Script_get_text,
                        qfl::Text(qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)) ? "tutorial_1a"
                                                                                          : "tutorial_1")));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mHasMoved, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mTutorialDone, qfl::Bool(false));
    frame.Line();
    RValue next;
    qfl::MakeMethod(&next, qfl_Script_Tutorial2State, nullptr);
    qfl::Set(self, var::mNextState, next);
    frame.Line();
    qfl::Set(self, var::mPrevTriggered, qfl::Real(0));
    return frame.Return();
}

// static OnLateRoomStart = function() {
//     instance_create(30, 180, o_TutorialWaypoint);
//     instance_create(110, 180, o_TutorialWaypoint);
// }
RValue* game::qfl_Script_OnLateRoomStart_40_anon_40_100_40_Tutorial1State_40_Tutorial1State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnLateRoomStart_40_anon_40_100_40_Tutorial1State_40_Tutorial1State, self, other,
        result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(30), qfl::Real(180), obj::o_TutorialWaypoint.Ref());
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(110), qfl::Real(180), obj::o_TutorialWaypoint.Ref());
    return frame.Return();
}

// static DrawIntoSurface = function() { with (o_TutorialWaypoint) Draw(); }
RValue* game::qfl_Script_DrawIntoSurface_40_anon_40_200_40_Tutorial1State_40_Tutorial1State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_DrawIntoSurface_40_anon_40_200_40_Tutorial1State_40_Tutorial1State, self, other,
        result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_TutorialWaypoint.Ref()); with.Next();)
        frame.CallMember(frame.Self(), var::Draw);
    return frame.Return();
}

// static OnPostUpdate = function() {
//     mElapsed += dt2;
//     if (inputManager.CheckButton("left") || inputManager.CheckButton("right")) mHasMoved = true;
//     var n = 0;
//     with (o_TutorialWaypoint) {
//         Update();
//         if (mWaypointMet) n++;
//     }
//     if (n != mPrevTriggered) {
//         mPrevTriggered = n;
//         trigger_event(n == 1 ? 53 : 54, -4);
//     }
//     if (!mTutorialDone && n >= 2) {
//         mTutorialDone = true;
//         ToNextRoom(0.75);
//     }
// }
RValue* game::qfl_Script_OnPostUpdate_40_anon_40_300_40_Tutorial1State_40_Tutorial1State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPostUpdate_40_anon_40_300_40_Tutorial1State_40_Tutorial1State,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    const RValue input = qfl::Global(glob::inputManager);
    if (qfl::Truth(frame.CallMember(input, var::CheckButton, qfl::Text("left"))) ||
        qfl::Truth(frame.CallMember(input, var::CheckButton, qfl::Text("right"))))
        qfl::Set(self, var::mHasMoved, qfl::Bool(true));
    frame.Line();
    RValue n = qfl::Real(0);
    for (qfl::With with(frame, obj::o_TutorialWaypoint.Ref()); with.Next();)
    {
        frame.Line();
        frame.CallMember(frame.Self(), var::Update);
        frame.Line();
        if (qfl::Truth(qfl::Get(frame.Self(), var::mWaypointMet))) ++n;
    }
    frame.Line();
    if (qfl::NotEqual(n, qfl::Get(self, var::mPrevTriggered)))
    {
        frame.Line();
        qfl::Set(self, var::mPrevTriggered, n);
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(qfl::Equal(n, qfl::Real(1)) ? 53 : 54), qfl::Real(-4));
    }
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mTutorialDone)) && qfl::GreaterEqual(n, qfl::Real(2)))
    {
        frame.Line();
        qfl::Set(self, var::mTutorialDone, qfl::Bool(true));
        frame.Line();
        frame.CallMember(self, var::ToNextRoom, qfl::Real(0.75));
    }
    return frame.Return();
}

// static OnPostDraw = function() {
//     if (is_rendering_in_mfi_controller_mode()) return;
//     if (!mHasMoved && mLeftButton != undefined) {
//         var size = buttonConfigManager.GetConfig().buttonSize;
//         draw_sprite_ext(spr_tut_move_hint, 0, (mLeftButton.x + mRightButton.x) * 0.5, mLeftButton.y,
//                         size, size, 0, c_white, sin(mElapsed * 6) * 0.5 + 0.5);
//     }
// }
RValue* game::qfl_Script_OnPostDraw_40_anon_40_400_40_Tutorial1State_40_Tutorial1State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPostDraw_40_anon_40_400_40_Tutorial1State_40_Tutorial1State,
                           self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode))) return frame.Return();
    frame.Line();
    const RValue left = qfl::Get(self, var::mLeftButton);
    if (qfl::Truth(qfl::Get(self, var::mHasMoved)) || qfl::IsUndefined(left)) return frame.Return();
    frame.Line();
    const RValue size =
        qfl::Get(frame.CallMember(qfl::Global(glob::buttonConfigManager), var::GetConfig), var::buttonSize);
    frame.Line();
    const RValue right = qfl::Get(self, var::mRightButton);
    frame.Call(fn::draw_sprite_ext, spr::spr_tut_move_hint.Ref(), qfl::Real(0),
               (qfl::Get(left, var::x) + qfl::Get(right, var::x)) * 0.5, qfl::Get(left, var::y), size, size,
               qfl::Real(0), qfl::Real(0xFFFFFF),
               frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 6) * 0.5 + 0.5);
    return frame.Return();
}

// scripts/Tutorial1State (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_Tutorial1State(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Tutorial1State, self, other, result, argc, args);
    return frame.Return();
}
