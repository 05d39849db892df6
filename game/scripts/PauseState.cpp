// scripts/PauseState: the pause screen of a round, a blocking state pushed above the play state: a
// dark veil over the frozen round, the title "paused" and three options (resume, restart, return to
// menu), with the round's touch controls and pause button drawn above the veil. The pause button
// resumes on its release, the "pause" button on its press. Restart goes through the cloud
// transition (and a sponsor screen when an interstitial is due) to a new round of the same mode;
// return to menu goes through it to a new menu. The screen leaves once: after its first leaving
// push or pop it ignores its options and does nothing more in that frame. A harness that gives no
// mode restarts the classic mode.
#include "../Game.h"

namespace
{
bool PauseState_Leaving(QFLObject* self)
{
    return qfl::Truth(qfl::Get(self, game::var::mLeaving));
}

bool PauseState_Pressed(const qfl::Frame& frame, const char* button)
{
    using namespace game;
    return qfl::Truth(
        frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text(button)));
}

void PauseState_Post(const qfl::Frame& frame, double event)
{
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(event), qfl::Real(-4));
}

void PauseState_ConsumeJump(const qfl::Frame& frame)
{
    using namespace game;
    frame.CallMember(qfl::Global(glob::inputManager), var::ConsumeInput, qfl::Text("jump"));
}

// trigger_event(33, -4); if (consumeJump) inputManager.ConsumeInput("jump"); mLeaving = true;
// gameStateManager.PopState();
void PauseState_Resume(const qfl::Frame& frame, QFLObject* self, bool consumeJump)
{
    using namespace game;
    PauseState_Post(frame, 33);
    if (consumeJump) PauseState_ConsumeJump(frame);
    qfl::Set(self, var::mLeaving, qfl::Bool(true));
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
}

// mLeaving = true; gameStateManager.PushState(new TransitOutState(method(self, callback)));
void PauseState_Leave(const qfl::Frame& frame, QFLObject* self, CompiledScriptFunction callback)
{
    using namespace game;
    qfl::Set(self, var::mLeaving, qfl::Bool(true));
    RValue continuation;
    qfl::MakeMethod(&continuation, callback, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::TransitOutState, continuation));
}

// container.AddOption(get_text(key), method(self, handler));
void PauseState_AddOption(const qfl::Frame& frame, QFLObject* self, const char* key, CompiledScriptFunction handler)
{
    using namespace game;
    RValue action;
    qfl::MakeMethod(&action, handler, self);
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::AddOption,
                     frame.Call(qfl_Script_get_text, qfl::Text(key)), action);
}
} // namespace

// function PauseState(_score, _pauseButton, _leftButton, _rightButton, _jumpButton, _movementZone, _mode = 0)
//     : GameState() constructor {
//     mMode = _mode;
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone; mPauseButton = _pauseButton;
//     mUIContainer = new SelectableOptionsContainer(160, 150);
//     mUIContainer.vAnchor = 1; mUIContainer.hAnchor = 1; mUIContainer.offset = [0, 30];
//     mScore = _score;
//     mLeaving = false;
// }
// A missing or undefined mode is the classic mode, so that a restart always has a mode to start.
RValue* game::qfl_Script_PauseState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PauseState, self, other, result, argc, args);
    cls::PauseState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mMode, qfl::IsUndefined(frame.Arg(6)) ? qfl::Real(0) : frame.Arg(6));
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(2));
    qfl::Set(self, var::mRightButton, frame.Arg(3));
    qfl::Set(self, var::mJumpButton, frame.Arg(4));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(5));
    qfl::Set(self, var::mPauseButton, frame.Arg(1));
    frame.Line();
    const RValue options = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(150));
    qfl::Set(self, var::mUIContainer, options);
    frame.Line();
    qfl::Set(qfl::ToObject(options), var::vAnchor, qfl::Real(1));
    qfl::Set(qfl::ToObject(options), var::hAnchor, qfl::Real(1));
    const RValue offset = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0));
    frame.Call(fn::array_set, offset, qfl::Real(1), qfl::Real(30));
    qfl::Set(qfl::ToObject(options), var::offset, offset);
    frame.Line();
    qfl::Set(self, var::mScore, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(false));
    return frame.Return();
}

// static OnRoomStart = function() {};
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_PauseState_40_PauseState(QFLObject* self, QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_PauseState_40_PauseState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnEnter = function() {
//     trigger_event(34, -4);
//     if (mPauseButton != undefined) {
//         mPauseButton.state = 0; mPauseButton.isDown = false;
//         mPauseButton.isPressed = false; mPauseButton.isReleased = false;
//     }
//     mUIContainer.AddOption(get_text("resume"), function() {...});
//     mUIContainer.AddOption(get_text("restart"), function() {...});
//     mUIContainer.AddOption(get_text("return_to_menu"), function() {...});
//     mUIContainer.Update();
// }
// The finger that opened the screen holds the button down; put back to idle, the button goes down
// again only on a new press, so lifting that finger does not resume.
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_PauseState_40_PauseState(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_PauseState_40_PauseState, self, other,
                           result, argc, args);
    frame.Line();
    PauseState_Post(frame, 34);
    frame.Line();
    const RValue pauseButton = qfl::Get(self, var::mPauseButton);
    if (!qfl::IsUndefined(pauseButton))
    {
        QFLObject* button = qfl::ToObject(pauseButton);
        qfl::Set(button, var::state, qfl::Real(0));
        qfl::Set(button, var::isDown, qfl::Bool(false));
        qfl::Set(button, var::isPressed, qfl::Bool(false));
        qfl::Set(button, var::isReleased, qfl::Bool(false));
    }
    frame.Line();
    PauseState_AddOption(frame, self, "resume", qfl_Script_PauseState_OnResumeSelected);
    PauseState_AddOption(frame, self, "restart", qfl_Script_PauseState_OnRestartSelected);
    PauseState_AddOption(frame, self, "return_to_menu", qfl_Script_PauseState_OnReturnSelected);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::Update);
    return frame.Return();
}

// function() { if (mLeaving) return; trigger_event(33, -4); inputManager.ConsumeInput("jump"); mLeaving = true;
//     gameStateManager.PopState(); }
// The press that chose the option does not make the player jump in the resumed round.
RValue* game::qfl_Script_PauseState_OnResumeSelected(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PauseState_OnResumeSelected, self, other, result, argc, args);
    frame.Line();
    if (PauseState_Leaving(self)) return frame.Return();
    frame.Line();
    PauseState_Resume(frame, self, true);
    return frame.Return();
}

// function() {
//     if (mLeaving) return;
//     trigger_event(29, -4);
//     if (instance_exists(o_AdController)) o_AdController.mScore = mScore;
//     inputManager.ConsumeInput("jump");
//     gameStateManager.PushState(new TransitOutState(method(self, PauseState_RestartCallback)));
// }
RValue* game::qfl_Script_PauseState_OnRestartSelected(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PauseState_OnRestartSelected, self, other, result, argc, args);
    frame.Line();
    if (PauseState_Leaving(self)) return frame.Return();
    frame.Line();
    PauseState_Post(frame, 29);
    frame.Line();
    const RValue score = qfl::Get(self, var::mScore);
    for (qfl::With with(frame, obj::o_AdController.Ref()); with.Next();)
        qfl::Set(frame.Self(), var::mScore, score);
    frame.Line();
    PauseState_ConsumeJump(frame);
    frame.Line();
    PauseState_Leave(frame, self, qfl_Script_PauseState_RestartCallback);
    return frame.Return();
}

// function() {
//     if (saveData.backgroundIndex == -1) change_background_tile(undefined);
//     else change_background_tile_specific(0, saveData.backgroundIndex);
//     gameStateManager.PopState();
//     if (should_show_interstitial_ad()) {
//         if (saveData.adMode == 0) gameStateManager.ChangeState(new SponsorState(GamePlayState, mMode));
//         else gameStateManager.ChangeState(new SponsorAutoState(GamePlayState, mMode));
//     } else gameStateManager.ChangeState(new GamePlayState(mMode));
// }
RValue* game::qfl_Script_PauseState_RestartCallback(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PauseState_RestartCallback, self, other, result, argc, args);
    const RValue save = qfl::Global(glob::saveData);
    const RValue index = qfl::Get(save, var::backgroundIndex);
    frame.Line();
    if (qfl::Equal(index, qfl::Real(-1)))
        frame.Call(qfl_Script_change_background_tile, qfl::Undefined());
    else
        frame.Call(qfl_Script_change_background_tile_specific, qfl::Real(0), index);
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    frame.CallMember(states, var::PopState);
    const RValue mode = qfl::Get(self, var::mMode);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_should_show_interstitial_ad)))
    {
        RValue constructor;
        qfl::MakeMethod(&constructor, qfl_Script_GamePlayState, nullptr);
        frame.Line();
        frame.CallMember(states, var::ChangeState,
                         qfl::Equal(qfl::Get(save, var::adMode), qfl::Real(0))
                             ? frame.New(cls::SponsorState, constructor, mode)
                             : frame.New(cls::SponsorAutoState, constructor, mode));
        return frame.Return();
    }
    frame.Line();
    frame.CallMember(states, var::ChangeState, frame.New(cls::GamePlayState, mode));
    return frame.Return();
}

// function() {
//     if (mLeaving) return;
//     trigger_event(34, -4); trigger_event(30, -4);
//     inputManager.ConsumeInput("jump");
//     gameStateManager.PushState(new TransitOutState(function() {
//         gameStateManager.PopState(); gameStateManager.ChangeState(new MenuState()); }));
// }
RValue* game::qfl_Script_PauseState_OnReturnSelected(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PauseState_OnReturnSelected, self, other, result, argc, args);
    frame.Line();
    if (PauseState_Leaving(self)) return frame.Return();
    frame.Line();
    PauseState_Post(frame, 34);
    PauseState_Post(frame, 30);
    frame.Line();
    PauseState_ConsumeJump(frame);
    frame.Line();
    PauseState_Leave(frame, self, qfl_Script_PauseState_ReturnCallback);
    return frame.Return();
}

// function() { gameStateManager.PopState(); gameStateManager.ChangeState(new MenuState()); }
RValue* game::qfl_Script_PauseState_ReturnCallback(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PauseState_ReturnCallback, self, other, result, argc, args);
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    frame.CallMember(states, var::PopState);
    frame.Line();
    frame.CallMember(states, var::ChangeState, frame.New(cls::MenuState));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mLeaving) return;
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     with (o_PhysicsEntity) image_speed = 0;
//     if (mPauseButton != undefined) mPauseButton.Update();
//     mUIContainer.Update();
//     if (mLeaving) return;
//     if ((mPauseButton != undefined && mPauseButton.isReleased) || inputManager.CheckButtonPressed("pause")) {
//         trigger_event(33, -4); mLeaving = true; gameStateManager.PopState(); return;
//     }
//     if (inputManager.CheckButtonPressed("up")) mUIContainer.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mUIContainer.NextOption(1);
//     if (inputManager.CheckButtonPressed("select") && (mPauseButton == undefined || !mPauseButton.isDown))
//         mUIContainer.SelectCurrentOption();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_PauseState_40_PauseState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_PauseState_40_PauseState, self, other,
                           result, argc, args);
    frame.Line();
    if (PauseState_Leaving(self)) return frame.Return();
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    for (qfl::With with(frame, obj::o_PhysicsEntity.Ref()); with.Next();)
        qfl::SetBuiltin(frame.Self(), builtin::image_speed, qfl::Real(0));
    const RValue button = qfl::Get(self, var::mPauseButton);
    const bool hasButton = !qfl::IsUndefined(button);
    frame.Line();
    if (hasButton) frame.CallMember(button, var::Update);
    const RValue options = qfl::Get(self, var::mUIContainer);
    frame.Line();
    frame.CallMember(options, var::Update);
    frame.Line();
    if (PauseState_Leaving(self)) return frame.Return();
    frame.Line();
    if ((hasButton && qfl::Truth(qfl::Get(button, var::isReleased))) || PauseState_Pressed(frame, "pause"))
    {
        PauseState_Resume(frame, self, false);
        return frame.Return();
    }
    frame.Line();
    if (PauseState_Pressed(frame, "up"))
        frame.CallMember(options, var::NextOption, qfl::Real(-1));
    else if (PauseState_Pressed(frame, "down"))
        frame.CallMember(options, var::NextOption, qfl::Real(1));
    frame.Line();
    if (PauseState_Pressed(frame, "select") && (!hasButton || !qfl::Truth(qfl::Get(button, var::isDown))))
        frame.CallMember(options, var::SelectCurrentOption);
    return frame.Return();
}

// static OnExit = function() {};
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_PauseState_40_PauseState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_PauseState_40_PauseState, self, other, result,
                           argc, args);
    return frame.Return();
}

// static OnPause = function() {};
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_PauseState_40_PauseState(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_PauseState_40_PauseState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnResume = function() {};
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_PauseState_40_PauseState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_PauseState_40_PauseState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) { sfxManager.OnEvent(message); ingameMusicManager.OnEvent(message); }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_PauseState_40_PauseState(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_PauseState_40_PauseState, self, other,
                           result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, frame.Arg(0));
    frame.Line();
    frame.CallMember(qfl::Global(glob::ingameMusicManager), var::OnEvent, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     draw_sprite_ext(spr_pixel, 0, get_screen_left(), get_screen_top(), get_screen_right() - get_screen_left(),
//                     get_screen_bottom() - get_screen_top(), 0, c_black, 0.65);
//     if (mPauseButton != undefined) mPauseButton.Draw();
//     mUIContainer.Draw();
//     draw_outline_text_localized(get_screen_center_x(), get_offset_y() + 60, get_text("paused"), 0.5, 0xE3E3E3,
//                                 undefined, undefined, undefined);
//     if (!is_rendering_in_mfi_controller_mode() && mPauseButton != undefined)
//         draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_PauseState_40_PauseState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_PauseState_40_PauseState, self, other, result,
                           argc, args);
    frame.Line();
    const RValue left = frame.Call(qfl_Script_get_screen_left), top = frame.Call(qfl_Script_get_screen_top);
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), left, top,
               frame.Call(qfl_Script_get_screen_right) - left, frame.Call(qfl_Script_get_screen_bottom) - top,
               qfl::Real(0), qfl::Real(0), qfl::Real(0.65));
    const RValue button = qfl::Get(self, var::mPauseButton);
    frame.Line();
    if (!qfl::IsUndefined(button)) frame.CallMember(button, var::Draw);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::Draw);
    frame.Line();
    frame.Call(qfl_Script_draw_outline_text_localized, frame.Call(qfl_Script_get_screen_center_x),
               frame.Call(qfl_Script_get_offset_y) + 60, frame.Call(qfl_Script_get_text, qfl::Text("paused")),
               qfl::Real(0.5), qfl::Real(0xE3E3E3), qfl::Undefined(), qfl::Undefined(), qfl::Undefined());
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)) && !qfl::IsUndefined(button))
        frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton));
    return frame.Return();
}

// scripts/PauseState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_PauseState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_PauseState, self, other, result, argc, args);
    return frame.Return();
}
