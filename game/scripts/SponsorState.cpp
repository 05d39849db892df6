// scripts/SponsorState: the sponsor screen of the manual ad setting, shown between leaving a round
// and the state it was given when an interstitial is due. A title, a prompt and a one-entry menu slide
// in while the player's character runs across the screen chased by rotodiscs; the menu takes input
// once its intro has ended (0.75 s after the room start). Choosing the entry starts the ad: the title
// glides down for 0.25 s, then the interstitial is asked for (74). The screen leaves through the
// closing transition into the next state when the interstitial has closed (75), in any phase.
#include "../Game.h"
#include "SponsorScreen.h"

namespace
{
bool SponsorState_Pressed(const qfl::Frame& frame, const char* button)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text(button)));
}

// A method of a script, as the easing or callback argument of DoTween.
RValue SponsorState_Method(CompiledScriptFunction function, QFLObject* self)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    return method;
}
} // namespace

// function SponsorState(_nextState, _param = undefined) : GameState() constructor {
//     mParam = _param; mElapsed = 0; mNextState = _nextState; mAdTriggered = false;
//     UI_CONTAINER_Y = 65; DESCRIPTION_Y = get_screen_center_y() + 5; mDescriptionY = DESCRIPTION_Y + 30;
//     mUIContainer = new SelectableOptionsContainer(160, 60);
//     mUIContainer.vAnchor = 1; mUIContainer.hAnchor = 1;
//     mUIContainerY = (get_screen_bottom() - get_screen_top()) / 2 + mUIContainer.height / 2 + 10;
//     mUIContainer.offset = [0, mUIContainerY];
//     mIsElementsTweenedIn = false; mPreAdDuration = 1;
//     mLeftButton = new UIButton(spr_btn_left, spr_btn_left_down);
//     mRightButton = new UIButton(spr_btn_right, spr_btn_right_down);
//     mJumpButton = new UIButton(spr_btn_jump, spr_btn_jump_down);
//     mMovementZone = new MovementInputZone(0, 0, mLeftButton, mRightButton);
//     mRunningChar = new RunningCharacter(get_screen_center_y() - 40);
// }
RValue* game::qfl_Script_SponsorState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SponsorState, self, other, result, argc, args);
    cls::SponsorState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mParam, frame.Arg(1));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mNextState, frame.Arg(0));
    qfl::Set(self, var::mAdTriggered, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::UI_CONTAINER_Y, qfl::Real(65));
    qfl::Set(self, var::DESCRIPTION_Y, frame.Call(qfl_Script_get_screen_center_y) + 5);
    qfl::Set(self, var::mDescriptionY, qfl::Get(self, var::DESCRIPTION_Y) + 30);
    frame.Line();
    const RValue container = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(60));
    qfl::Set(self, var::mUIContainer, container);
    QFLObject* box = qfl::ToObject(container);
    qfl::Set(box, var::vAnchor, qfl::Real(1));
    qfl::Set(box, var::hAnchor, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mUIContainerY,
             (frame.Call(qfl_Script_get_screen_bottom) - frame.Call(qfl_Script_get_screen_top)) / 2 +
                 qfl::Get(box, var::height) / 2 + 10);
    const RValue offset = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0));
    frame.Call(fn::array_set, offset, qfl::Real(1), qfl::Get(self, var::mUIContainerY));
    qfl::Set(box, var::offset, offset);
    frame.Line();
    qfl::Set(self, var::mIsElementsTweenedIn, qfl::Bool(false));
    qfl::Set(self, var::mPreAdDuration, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.New(cls::UIButton, spr::spr_btn_left.Ref(), spr::spr_btn_left_down.Ref()));
    qfl::Set(self, var::mRightButton,
             frame.New(cls::UIButton, spr::spr_btn_right.Ref(), spr::spr_btn_right_down.Ref()));
    qfl::Set(self, var::mJumpButton, frame.New(cls::UIButton, spr::spr_btn_jump.Ref(), spr::spr_btn_jump_down.Ref()));
    qfl::Set(self, var::mMovementZone,
             frame.New(cls::MovementInputZone, qfl::Real(0), qfl::Real(0), qfl::Get(self, var::mLeftButton),
                       qfl::Get(self, var::mRightButton)));
    frame.Line();
    qfl::Set(self, var::mRunningChar, frame.New(cls::RunningCharacter, frame.Call(qfl_Script_get_screen_center_y) - 40));
    return frame.Return();
}

// static OnRoomStart = function() {
//     DoTween(self, EaseOutBack, 0.35, 0.25, "mDescriptionY", mDescriptionY, DESCRIPTION_Y);
//     DoTween(self, EaseOutBack, 0.5, 0.25, "mUIContainerY", UI_CONTAINER_Y + 30, UI_CONTAINER_Y, OnTweenFinished);
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mUIContainer.AddOption(get_text("play_ad"), function() { StartAd(); });
//     mUIContainer.Update();
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_SponsorState_40_SponsorState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_SponsorState_40_SponsorState, self, other,
                           result, argc, args);
    const RValue ease = SponsorState_Method(qfl_Script_EaseOutBack, nullptr);
    frame.Line();
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0.35), qfl::Real(0.25), qfl::Text("mDescriptionY"),
               qfl::Get(self, var::mDescriptionY), qfl::Get(self, var::DESCRIPTION_Y));
    frame.Line();
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0.5), qfl::Real(0.25), qfl::Text("mUIContainerY"),
               qfl::Get(self, var::UI_CONTAINER_Y) + 30, qfl::Get(self, var::UI_CONTAINER_Y),
               qfl::Get(self, var::OnTweenFinished));
    frame.Line();
    frame.Call(qfl_Script_init_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    const RValue container = qfl::Get(self, var::mUIContainer);
    frame.CallMember(container, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text("play_ad")),
                     SponsorState_Method(qfl_Script_SponsorState_OnPlayAd, self));
    frame.Line();
    frame.CallMember(container, var::Update);
    return frame.Return();
}

// function() { StartAd(); }
RValue* game::qfl_Script_SponsorState_OnPlayAd(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SponsorState_OnPlayAd, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(self, var::StartAd);
    return frame.Return();
}

// static OnEnter = function() { room_goto(rm_sponsor); }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_SponsorState_40_SponsorState(QFLObject* self, QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_SponsorState_40_SponsorState, self, other,
                           result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::sponsor.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mElapsed += dt;
//     mUIContainer.offset[1] = mUIContainerY; mUIContainer.Update();
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     if (mIsElementsTweenedIn && !mAdTriggered) {
//         if (inputManager.CheckButtonPressed("up")) mUIContainer.NextOption(-1);
//         else if (inputManager.CheckButtonPressed("down")) mUIContainer.NextOption(1);
//         if (inputManager.CheckButtonPressed("select")) mUIContainer.SelectCurrentOption();
//     }
//     mRunningChar.Update();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_SponsorState_40_SponsorState(QFLObject* self, QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_SponsorState_40_SponsorState, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt));
    frame.Line();
    const RValue container = qfl::Get(self, var::mUIContainer);
    frame.Call(fn::array_set, qfl::Get(container, var::offset), qfl::Real(1), qfl::Get(self, var::mUIContainerY));
    frame.CallMember(container, var::Update);
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mIsElementsTweenedIn)) && !qfl::Truth(qfl::Get(self, var::mAdTriggered)))
    {
        frame.Line();
        if (SponsorState_Pressed(frame, "up"))
            frame.CallMember(container, var::NextOption, qfl::Real(-1));
        else if (SponsorState_Pressed(frame, "down"))
            frame.CallMember(container, var::NextOption, qfl::Real(1));
        frame.Line();
        if (SponsorState_Pressed(frame, "select")) frame.CallMember(container, var::SelectCurrentOption);
    }
    frame.Line();
    const RValue runner = qfl::Get(self, var::mRunningChar);
    if (!qfl::IsUndefined(runner)) frame.CallMember(runner, var::Update);
    return frame.Return();
}

// static OnExit = function() { mUIContainer.Cleanup(); mUIContainer = undefined; mRunningChar = undefined; }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_SponsorState_40_SponsorState(QFLObject* self, QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_SponsorState_40_SponsorState, self, other,
                           result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::Cleanup);
    qfl::Set(self, var::mUIContainer, qfl::Undefined());
    qfl::Set(self, var::mRunningChar, qfl::Undefined());
    return frame.Return();
}

// static OnEvent = function(e) { <the sponsor screens' listener> }
RValue* game::qfl_Script_OnEvent_40_anon_40_500_40_SponsorState_40_SponsorState(QFLObject* self, QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_500_40_SponsorState_40_SponsorState, self, other,
                           result, argc, args);
    sponsorscreen::OnEvent(frame, self, frame.Arg(0), qfl_Script_SponsorState_Continue);
    return frame.Return();
}

// function() { gameStateManager.ChangeState(new mNextState(mParam)); }
RValue* game::qfl_Script_SponsorState_Continue(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SponsorState_Continue, self, other, result, argc, args);
    frame.Line();
    sponsorscreen::Continue(frame, self);
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_middle);
//     var cx = get_screen_center_x();
//     draw_outline_text_ext_localized(cx, get_screen_center_y() - 100 * mPreAdDuration + 3 * sin(1.75 * mElapsed),
//                                     get_text("sponsor"), 30, 400, 0.425, 0xE3E3E3, 1.5);
//     if (mElapsed > 0 && !mAdTriggered)
//         draw_outline_text_ext_localized(cx, mDescriptionY + 2 * sin(mElapsed) + 1.25 * sin(1.75 * mElapsed),
//                                         get_text("sponsor_prompt"), 30, 600, 0.25, 0xE3E3E3, 1);
//     if (!mAdTriggered && mIsElementsTweenedIn && !is_rendering_in_mfi_controller_mode()) {
//         mLeftButton.Draw(); mRightButton.Draw(); mJumpButton.Draw();
//     }
//     if (!mAdTriggered) { mRunningChar.Draw(); mUIContainer.Draw(); }
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_600_40_SponsorState_40_SponsorState(QFLObject* self, QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_600_40_SponsorState_40_SponsorState, self, other,
                           result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(1));
    const RValue cx = frame.Call(qfl_Script_get_screen_center_x);
    const RValue elapsed = qfl::Get(self, var::mElapsed);
    frame.Line();
    frame.Call(qfl_Script_draw_outline_text_ext_localized, cx,
               frame.Call(qfl_Script_get_screen_center_y) - qfl::Get(self, var::mPreAdDuration) * 100 +
                   frame.Call(fn::sin, elapsed * 1.75) * 3,
               frame.Call(qfl_Script_get_text, qfl::Text("sponsor")), qfl::Real(30), qfl::Real(400), qfl::Real(0.425),
               qfl::Real(0xE3E3E3), qfl::Real(1.5));
    const bool started = qfl::Truth(qfl::Get(self, var::mAdTriggered));
    frame.Line();
    if (qfl::Greater(elapsed, qfl::Real(0)) && !started)
        frame.Call(qfl_Script_draw_outline_text_ext_localized, cx,
                   qfl::Get(self, var::mDescriptionY) + frame.Call(fn::sin, elapsed) * 2 +
                       frame.Call(fn::sin, elapsed * 1.75) * 1.25,
                   frame.Call(qfl_Script_get_text, qfl::Text("sponsor_prompt")), qfl::Real(30), qfl::Real(600),
                   qfl::Real(0.25), qfl::Real(0xE3E3E3), qfl::Real(1));
    frame.Line();
    if (!started && qfl::Truth(qfl::Get(self, var::mIsElementsTweenedIn)) &&
        !qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
    {
        frame.CallMember(qfl::Get(self, var::mLeftButton), var::Draw);
        frame.CallMember(qfl::Get(self, var::mRightButton), var::Draw);
        frame.CallMember(qfl::Get(self, var::mJumpButton), var::Draw);
    }
    frame.Line();
    if (started) return frame.Return();
    frame.CallMember(qfl::Get(self, var::mRunningChar), var::Draw);
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::Draw);
    return frame.Return();
}

// static OnTweenFinished = function() { mIsElementsTweenedIn = true; }
RValue* game::qfl_Script_OnTweenFinished_40_anon_40_700_40_SponsorState_40_SponsorState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnTweenFinished_40_anon_40_700_40_SponsorState_40_SponsorState, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mIsElementsTweenedIn, qfl::Bool(true));
    return frame.Return();
}

// static StartAd = function() {
//     mAdTriggered = true;
//     trigger_event(33, -4);
//     DoTween(self, EaseInOutQuad, 0, 0.25, "mPreAdDuration", mPreAdDuration, 0.5, function() {
//         trigger_event(74, -4);
//         if (is_desktop() && !can_show_internal_ad()) trigger_event(75, -4);
//     });
// }
RValue* game::qfl_Script_StartAd_40_anon_40_800_40_SponsorState_40_SponsorState(QFLObject* self, QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_StartAd_40_anon_40_800_40_SponsorState_40_SponsorState, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mAdTriggered, qfl::Bool(true));
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(33), qfl::Real(-4));
    frame.Line();
    frame.Call(qfl_Script_DoTween, qfl::Object(self), SponsorState_Method(qfl_Script_EaseInOutQuad, nullptr),
               qfl::Real(0), qfl::Real(0.25), qfl::Text("mPreAdDuration"), qfl::Get(self, var::mPreAdDuration),
               qfl::Real(0.5), SponsorState_Method(qfl_Script_SponsorState_OnTitleDown, self));
    return frame.Return();
}

// function() { trigger_event(74, -4); if (is_desktop() && !can_show_internal_ad()) trigger_event(75, -4); }
// Where no ad object exists to answer 74, the close follows at once.
RValue* game::qfl_Script_SponsorState_OnTitleDown(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SponsorState_OnTitleDown, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_desktop)))
    {
        frame.Call(qfl_Script_trigger_event, qfl::Real(74), qfl::Real(-4));
        if (!qfl::Truth(frame.Call(qfl_Script_can_show_internal_ad)))
            frame.Call(qfl_Script_trigger_event, qfl::Real(75), qfl::Real(-4));
    }
    else
        sponsorscreen::RequestAd(frame);
    return frame.Return();
}

// scripts/SponsorState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SponsorState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SponsorState, self, other, result, argc, args);
    return frame.Return();
}
