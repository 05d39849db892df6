// scripts/GamePlaySettingsState: the gameplay options over the settings hub: the camera shake and
// score display screens, four visual switches, the ad presentation, the tutorial replay and back.
// The options carry no tag; the ones that show a value are found by the positions kept in the
// *_IDX fields. Switches change the save record at once; the file is written when the screen exits.
// The screen draws only while it is the top of the stack.
#include "../Game.h"
#include "SettingsFrame.h"

namespace
{
// get_text(key) + (value ? ": ON" : ": OFF")
RValue GamePlaySettings_Switch(qfl::Frame& frame, const char* key, const qfl::MemberName& field)
{
    using namespace game;
    // The field is read from the global save record on every call, so the caption shows the
    // current value and not a copy held by the screen. The suffix is joined after get_text has
    // returned, so the lookup never sees it. With key "background_fx" and a false field the result
    // is the looked-up text followed by ": OFF".
    const bool on = qfl::Truth(qfl::Get(qfl::Global(glob::saveData), field));
    return frame.Call(qfl_Script_get_text, qfl::Text(key)) + qfl::Text(on ? ": ON" : ": OFF");
}

// get_text("ad_display") + (saveData.adMode == 0 ? ": MANUAL" : ": AUTO")
RValue GamePlaySettings_AdCaption(qfl::Frame& frame)
{
    using namespace game;
    // Exactly 0 reads as MANUAL and every other value as AUTO. The AdDisplay callback moves a
    // stored 0 or 1 between those two values, so each press changes the caption.
    const bool manual = qfl::Equal(qfl::Get(qfl::Global(glob::saveData), var::adMode), qfl::Real(0));
    return frame.Call(qfl_Script_get_text, qfl::Text("ad_display")) + qfl::Text(manual ? ": MANUAL" : ": AUTO");
}

// mOptions.AddOption(text, method(self, callback));
void GamePlaySettings_Add(qfl::Frame& frame, QFLObject* self, const RValue& text, CompiledScriptFunction callback)
{
    using namespace game;
    RValue handler;
    // The callback is bound to this state, not to the option list, so when the option runs it,
    // self is the screen. The Camera and ScoreDisplay callbacks rely on that to reach mLeftButton
    // and the other controls.
    qfl::MakeMethod(&handler, callback, self);
    frame.CallMember(qfl::Get(self, var::mOptions), var::AddOption, text, handler);
}

// index = ds_list_size(mOptions.elements);
void GamePlaySettings_KeepIndex(qfl::Frame& frame, QFLObject* self, const qfl::MemberName& index)
{
    using namespace game;
    // Call this just before the GamePlaySettings_Add it belongs to. The size of the list before an
    // append is the position the next element will take: with two options already in it, the size
    // is 2 and the third option lands at position 2. Called after the add, it would point one past
    // the option, and the caption would go to the wrong row or to none.
    qfl::Set(self, index, frame.Call(fn::ds_list_size, qfl::Get(qfl::Get(self, var::mOptions), var::elements)));
}

// ds_list_find_value(mOptions.elements, index).mText = text, for an index of 0 or more.
void GamePlaySettings_Caption(qfl::Frame& frame, QFLObject* self, const qfl::MemberName& index,
                              const RValue& text)
{
    using namespace game;
    const RValue at = qfl::Get(self, index);
    // The constructor's -1 is still here when OnEnter left the option out, as with the phantom row
    // while mode 1 is locked. Returning now means no lookup is made with a negative position.
    if (qfl::Less(at, qfl::Real(0))) return;
    const RValue option =
        frame.Call(fn::ds_list_find_value, qfl::Get(qfl::Get(self, var::mOptions), var::elements), at);
    // A lookup that yields undefined or no object changes nothing, so a position that matches no
    // element leaves the list as it was.
    if (QFLObject* found = qfl::IsUndefined(option) ? nullptr : qfl::ToObject(option)) qfl::Set(found, var::mText, text);
}

// saveData.field = !saveData.field;
void GamePlaySettings_Flip(const qfl::MemberName& field)
{
    using namespace game;
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    // Truth reduces whatever is stored to true or false before it is inverted, so a stored 1
    // becomes false and a stored 0 becomes true, and the field holds a boolean from then on. No
    // caption is touched here: OnUpdate rebuilds the captions from the record.
    qfl::Set(save, field, qfl::Bool(!qfl::Truth(qfl::Get(save, field))));
}

} // namespace

// function GamePlaySettingsState(_leftButton = undefined, _rightButton = undefined,
//                                _jumpButton = undefined, _movementZone = undefined) : GameState() constructor {
//     ... (the methods below)
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.offset = [uiLayoutConfigManager.GetValue("MenuStateContainerX"),
//                        uiLayoutConfigManager.GetValue("GamePlaySettingsStateOffsetY")];
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.vAnchor = 1;
//     TIME_UP_IDX = -1; BG_FX_IDX = -1; PHANTOM_FX_IDX = -1; BARRAGE_FX_IDX = -1; AD_DISPLAY_IDX = -1;
// }
RValue* game::qfl_Script_GamePlaySettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState, self, other, result, argc, args);
    // The GameState part comes first, so the assignments below are the ones that stand if both
    // write the same field.
    cls::GamePlaySettingsState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    // The four controls belong to the caller: this screen makes none and releases none. It keeps
    // them to update and draw them and to hand them to the screens it opens. Each may be
    // undefined, as on desktop, where GamePlayState makes no touch buttons.
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    const RValue options = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(80));
    qfl::Set(self, var::mOptions, options);
    // This refers to the same object that mOptions now holds, so the offset and anchors set
    // through it configure the stored list.
    QFLObject* list = qfl::ToObject(options);
    frame.Line();
    // Element 0 is the horizontal offset and element 1 the vertical one. OnResize later overwrites
    // element 0 in this same array, so the array must stay attached to the list and keep this
    // order.
    const RValue offset = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, offset, qfl::Real(0), settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerX">()));
    frame.Call(fn::array_set, offset, qfl::Real(1), settingsframe::Layout(frame, qfl::Literal<"GamePlaySettingsStateOffsetY">()));
    qfl::Set(list, var::offset, offset);
    frame.Line();
    qfl::Set(list, var::hAnchor, settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()));
    frame.Line();
    // The vertical anchor is a constant, unlike the horizontal one, which comes from the layout
    // configuration and is read again in OnResize.
    qfl::Set(list, var::vAnchor, qfl::Real(1));
    frame.Line();
    // The value -1 means that the option is not in the list. Zero could not serve, because it is
    // the position of the first option. The phantom and barrage fields can keep -1 for the whole
    // life of the screen, while OnEnter replaces the other three.
    for (const qfl::MemberName* index :
         {&var::TIME_UP_IDX, &var::BG_FX_IDX, &var::PHANTOM_FX_IDX, &var::BARRAGE_FX_IDX, &var::AD_DISPLAY_IDX})
        qfl::Set(self, *index, qfl::Real(-1));
    return frame.Return();
}

// static OnEnter = function() {
//     var timeUp = saveData.timeupDisplay ? ": ON" : ": OFF";   (and bgFx, phantomFx, barrageFx)
//     mOptions.AddOption(get_text("camera"), method(self, GamePlaySettingsState_Camera));
//     mOptions.AddOption(get_text("score_display"), method(self, GamePlaySettingsState_ScoreDisplay));
//     TIME_UP_IDX = ds_list_size(mOptions.elements);
//     mOptions.AddOption(get_text("timeup_display") + timeUp, method(self, GamePlaySettingsState_TimeUp));
//     BG_FX_IDX = ds_list_size(mOptions.elements);
//     mOptions.AddOption(get_text("background_fx") + bgFx, method(self, GamePlaySettingsState_BgFx));
//     if (is_mode_unlocked(1)) {
//         PHANTOM_FX_IDX = ds_list_size(mOptions.elements);
//         mOptions.AddOption(get_text("phantom_fx") + phantomFx, method(self, GamePlaySettingsState_PhantomFx));
//     }
//     if (is_mode_unlocked(2)) {
//         BARRAGE_FX_IDX = ds_list_size(mOptions.elements);
//         mOptions.AddOption(get_text("barrage_fx") + barrageFx, method(self, GamePlaySettingsState_BarrageFx));
//     }
//     if (saveData.playedTutorial)
//         mOptions.AddOption(get_text("play_tutorial"), method(self, GamePlaySettingsState_PlayTutorial));
//     AD_DISPLAY_IDX = ds_list_size(mOptions.elements);
//     mOptions.AddOption(get_text("ad_display") + (saveData.adMode == 0 ? ": MANUAL" : ": AUTO"),
//                        method(self, GamePlaySettingsState_AdDisplay));
//     mOptions.AddOption(get_text("back"), method(self, GamePlaySettingsState_Back));
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_GamePlaySettingsState_40_GamePlaySettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_GamePlaySettingsState_40_GamePlaySettingsState,
                           self, other, result, argc, args);
    frame.Line();
    // All four switch captions are built before any option is added, including those of modes that
    // may turn out to be locked. A caption for a locked mode is simply not used.
    const RValue timeUp = GamePlaySettings_Switch(frame, "timeup_display", var::timeupDisplay);
    const RValue bgFx = GamePlaySettings_Switch(frame, "background_fx", var::backgroundFX);
    const RValue phantomFx = GamePlaySettings_Switch(frame, "phantom_fx", var::phantomFX);
    const RValue barrageFx = GamePlaySettings_Switch(frame, "barrage_fx", var::barrageFX);
    frame.Line();
    // The camera and score display options open other screens and show no value, so their text is
    // set once and no position is kept for them.
    GamePlaySettings_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("camera")),
                         qfl_Script_GamePlaySettingsState_Camera);
    frame.Line();
    GamePlaySettings_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("score_display")),
                         qfl_Script_GamePlaySettingsState_ScoreDisplay);
    frame.Line();
    // The position is taken before the add. Counting from an empty list, camera is 0 and score
    // display is 1, so the time-up option gets 2 and the background option below gets 3.
    GamePlaySettings_KeepIndex(frame, self, var::TIME_UP_IDX);
    GamePlaySettings_Add(frame, self, timeUp, qfl_Script_GamePlaySettingsState_TimeUp);
    frame.Line();
    GamePlaySettings_KeepIndex(frame, self, var::BG_FX_IDX);
    GamePlaySettings_Add(frame, self, bgFx, qfl_Script_GamePlaySettingsState_BgFx);
    frame.Line();
    // The lock is tested on entry only. With mode 1 locked, no option is added, PHANTOM_FX_IDX
    // stays -1, and the later options move up by one place.
    if (qfl::Truth(frame.Call(qfl_Script_is_mode_unlocked, qfl::Real(1))))
    {
        GamePlaySettings_KeepIndex(frame, self, var::PHANTOM_FX_IDX);
        GamePlaySettings_Add(frame, self, phantomFx, qfl_Script_GamePlaySettingsState_PhantomFx);
    }
    frame.Line();
    // This test does not depend on the one for mode 1. With only mode 2 unlocked the barrage
    // option takes position 4; with both unlocked it takes 5. That is why positions are measured
    // and not written as constants.
    if (qfl::Truth(frame.Call(qfl_Script_is_mode_unlocked, qfl::Real(2))))
    {
        GamePlaySettings_KeepIndex(frame, self, var::BARRAGE_FX_IDX);
        GamePlaySettings_Add(frame, self, barrageFx, qfl_Script_GamePlaySettingsState_BarrageFx);
    }
    frame.Line();
    // The replay is offered only once the save record says the tutorial has been played. Its
    // caption never changes, so no position is kept, but its presence still shifts the options
    // after it.
    if (qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::playedTutorial)))
        GamePlaySettings_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("play_tutorial")),
                             qfl_Script_GamePlaySettingsState_PlayTutorial);
    frame.Line();
    // This option is present on every entry, but its place depends on the three optional ones
    // above. Counting from an empty list it is at 4 when none of them was added and at 7 when all
    // three were.
    GamePlaySettings_KeepIndex(frame, self, var::AD_DISPLAY_IDX);
    GamePlaySettings_Add(frame, self, GamePlaySettings_AdCaption(frame), qfl_Script_GamePlaySettingsState_AdDisplay);
    frame.Line();
    GamePlaySettings_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("back")),
                         qfl_Script_GamePlaySettingsState_Back);
    frame.Line();
    // Update runs once with every option in place and the offset and anchors already set, so the
    // list does not have to wait for the first OnUpdate.
    frame.CallMember(qfl::Get(self, var::mOptions), var::Update);
    return frame.Return();
}

// function() {   (the "camera" option)
//     if (is_targeting_desktop()) gameStateManager.PushState(new DesktopCameraSettingsState());
//     else gameStateManager.PushState(new CameraSettingsState(mLeftButton, mRightButton, mJumpButton));
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_GamePlaySettingsState_Camera(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_Camera, self, other, result, argc, args);
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    // The desktop screen takes no arguments. The other one receives the three touch buttons so
    // that it can go on using the same objects; the movement zone is not passed, whereas the score
    // display screen does receive it.
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
        frame.CallMember(states, var::PushState, frame.New(cls::DesktopCameraSettingsState));
    else
        frame.CallMember(states, var::PushState,
                         frame.New(cls::CameraSettingsState, qfl::Get(self, var::mLeftButton),
                                   qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton)));
    frame.Line();
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() {   (the "score_display" option)
//     gameStateManager.PushState(new ScoreDisplayState(mLeftButton, mRightButton, mJumpButton, mMovementZone));
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_GamePlaySettingsState_ScoreDisplay(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_ScoreDisplay, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::ScoreDisplayState, qfl::Get(self, var::mLeftButton),
                               qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
                               qfl::Get(self, var::mMovementZone)));
    frame.Line();
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() { saveData.timeupDisplay = !saveData.timeupDisplay; trigger_event(33, -4); }
RValue* game::qfl_Script_GamePlaySettingsState_TimeUp(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_TimeUp, self, other, result, argc, args);
    frame.Line();
    // GamePlayState reads this field at each draw of the time warning. When it is off the text is
    // not drawn, but the warning's timer and position still advance and it ends in the usual way.
    GamePlaySettings_Flip(var::timeupDisplay);
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() { saveData.backgroundFX = !saveData.backgroundFX; trigger_event(33, -4); }
RValue* game::qfl_Script_GamePlaySettingsState_BgFx(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_BgFx, self, other, result, argc, args);
    frame.Line();
    // GamePlayState tests this field on every draw. When it is off, the background effects, music
    // bars, background sprites and clouds are left out, while the plain or tiled backdrop and the
    // play field are still drawn.
    GamePlaySettings_Flip(var::backgroundFX);
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() { saveData.phantomFX = !saveData.phantomFX; trigger_event(33, -4); }
RValue* game::qfl_Script_GamePlaySettingsState_PhantomFx(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_PhantomFx, self, other, result, argc, args);
    frame.Line();
    // GamePlayState hands this value to MonochromePanel when the room of a mode 1 round starts.
    GamePlaySettings_Flip(var::phantomFX);
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() { saveData.barrageFX = !saveData.barrageFX; trigger_event(33, -4); }
RValue* game::qfl_Script_GamePlaySettingsState_BarrageFx(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_BarrageFx, self, other, result, argc, args);
    frame.Line();
    GamePlaySettings_Flip(var::barrageFX);
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() {   (the "play_tutorial" option)
//     trigger_event(29, -4);
//     trigger_event(3, -4);
//     gameStateManager.PushState(new TransitOutState(method(self, GamePlaySettingsState_StartTutorial)));
// }
RValue* game::qfl_Script_GamePlaySettingsState_PlayTutorial(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_PlayTutorial, self, other, result, argc, args);
    frame.Line();
    // Both messages are posted before the transition is pushed. This screen is not popped here: it
    // stays on the stack under the transition, and its removal is left to StartTutorial.
    settingsframe::Post(frame, game::evt::kScreenLeft);
    frame.Line();
    settingsframe::Post(frame, game::evt::kMenusToGame);
    frame.Line();
    RValue callback;
    // StartTutorial is passed as a bound method and not called, so the stack is left alone until
    // the transition runs its callback.
    qfl::MakeMethod(&callback, qfl_Script_GamePlaySettingsState_StartTutorial, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, frame.New(cls::TransitOutState, callback));
    return frame.Return();
}

// function() {   (the transition's callback: this screen, the hub and the menu make way for the tutorial)
//     gameStateManager.PopState();
//     gameStateManager.PopState();
//     gameStateManager.PopState();
//     gameStateManager.ChangeState(new Tutorial1State());
// }
RValue* game::qfl_Script_GamePlaySettingsState_StartTutorial(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_StartTutorial, self, other, result, argc, args);
    const RValue states = qfl::Global(glob::gameStateManager);
    // The count is tied to how deep this screen sits in the stack. If the screen were opened from
    // another place, or another screen came between the menu and this one, three pops would no
    // longer fit. Nothing in this function reads a field of self, so it does not matter that this
    // screen is among those removed.
    for (int pop = 0; pop < 3; ++pop)
    {
        frame.Line();
        frame.CallMember(states, var::PopState);
    }
    frame.Line();
    // Tutorial1State is constructed as an argument of this call, so it is built after the three
    // pops and not while the menus are still on the stack.
    frame.CallMember(states, var::ChangeState, frame.New(cls::Tutorial1State));
    return frame.Return();
}

// function() { saveData.adMode = (saveData.adMode + 1) % 2; trigger_event(33, -4); }
RValue* game::qfl_Script_GamePlaySettingsState_AdDisplay(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_AdDisplay, self, other, result, argc, args);
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    // Adding 1 and taking the remainder by 2 alternates the modes: 0 gives 1, and 1 gives 2 % 2 =
    // 0. A stored value outside that pair is brought back into it, for example 3 gives 4 % 2 = 0.
    qfl::Set(save, var::adMode, (qfl::Get(save, var::adMode) + 1) % 2);
    frame.Line();
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() { trigger_event(34, -4); gameStateManager.PopState(); }
RValue* game::qfl_Script_GamePlaySettingsState_Back(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlaySettingsState_Back, self, other, result, argc, args);
    frame.Line();
    // The message goes out before the pop, while this screen is still on the stack. The file is
    // not written here; that is left to OnExit.
    settingsframe::Post(frame, game::evt::kBack);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     ds_list_find_value(mOptions.elements, TIME_UP_IDX).mText =
//         get_text("timeup_display") + (saveData.timeupDisplay ? ": ON" : ": OFF");
//     ds_list_find_value(mOptions.elements, BG_FX_IDX).mText =
//         get_text("background_fx") + (saveData.backgroundFX ? ": ON" : ": OFF");
//     if (PHANTOM_FX_IDX >= 0) ds_list_find_value(mOptions.elements, PHANTOM_FX_IDX).mText =
//         get_text("phantom_fx") + (saveData.phantomFX ? ": ON" : ": OFF");
//     if (BARRAGE_FX_IDX >= 0) ds_list_find_value(mOptions.elements, BARRAGE_FX_IDX).mText =
//         get_text("barrage_fx") + (saveData.barrageFX ? ": ON" : ": OFF");
//     ds_list_find_value(mOptions.elements, AD_DISPLAY_IDX).mText =
//         get_text("ad_display") + (saveData.adMode == 0 ? ": MANUAL" : ": AUTO");
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(34, -4); }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_GamePlaySettingsState_40_GamePlaySettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_GamePlaySettingsState_40_GamePlaySettingsState,
                           self, other, result, argc, args);
    frame.Line();
    // The captions are rewritten from the save record on every update, whether or not anything
    // changed, so the callbacks need not know about list positions. A switch flipped by a callback
    // during the calls further down shows its new text on the next update, because the captions
    // have been written by then.
    GamePlaySettings_Caption(frame, self, var::TIME_UP_IDX,
                             GamePlaySettings_Switch(frame, "timeup_display", var::timeupDisplay));
    frame.Line();
    GamePlaySettings_Caption(frame, self, var::BG_FX_IDX,
                             GamePlaySettings_Switch(frame, "background_fx", var::backgroundFX));
    frame.Line();
    // For a locked mode the text is still built, but GamePlaySettings_Caption drops it because the
    // position is -1. The same holds for the barrage caption below.
    GamePlaySettings_Caption(frame, self, var::PHANTOM_FX_IDX,
                             GamePlaySettings_Switch(frame, "phantom_fx", var::phantomFX));
    frame.Line();
    GamePlaySettings_Caption(frame, self, var::BARRAGE_FX_IDX,
                             GamePlaySettings_Switch(frame, "barrage_fx", var::barrageFX));
    frame.Line();
    GamePlaySettings_Caption(frame, self, var::AD_DISPLAY_IDX, GamePlaySettings_AdCaption(frame));
    settingsframe::UpdateTouchButtons(frame, self);
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    frame.CallMember(options, var::Update);
    frame.Line();
    // Up is tested first, so if both directions are pressed in one update the selection moves by
    // -1 and down is ignored.
    if (settingsframe::Pressed(frame, qfl::Literal<"up">()))
        frame.CallMember(options, var::NextOption, qfl::Real(-1));
    else if (settingsframe::Pressed(frame, qfl::Literal<"down">()))
        frame.CallMember(options, var::NextOption, qfl::Real(1));
    frame.Line();
    // This is a separate chain from the movement above, so one update can do both: with down and
    // select pressed together, NextOption runs first and SelectCurrentOption acts afterwards.
    // Select also wins over quit, so the screen is not popped by the quit branch when both are
    // pressed.
    if (settingsframe::Pressed(frame, qfl::Literal<"select">()))
        frame.CallMember(options, var::SelectCurrentOption);
    else if (settingsframe::Pressed(frame, qfl::Literal<"quit">()))
    {
        // This branch leaves the screen without going through the back option's callback. It makes
        // the same two calls as that callback, but pops first and posts afterwards.
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        settingsframe::Post(frame, game::evt::kBack);
    }
    return frame.Return();
}

// static OnExit = function() { saveData.SaveToFile(); }
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_GamePlaySettingsState_40_GamePlaySettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_GamePlaySettingsState_40_GamePlaySettingsState,
                           self, other, result, argc, args);
    // However many switches were flipped during the visit, they share this one store. It also runs
    // when nothing was changed, since no change flag is kept.
    settingsframe::Store(frame);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_GamePlaySettingsState_40_GamePlaySettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_400_40_GamePlaySettingsState_40_GamePlaySettingsState,
                           self, other, result, argc, args);
    // Nothing is stored or released when another screen covers this one, so the list, its options
    // and the kept positions remain for the return.
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_GamePlaySettingsState_40_GamePlaySettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_500_40_GamePlaySettingsState_40_GamePlaySettingsState,
                           self, other, result, argc, args);
    // No refresh is needed on return, because OnUpdate rebuilds the value captions by itself. The
    // mode locks are not tested again here, so the set of options stays as OnEnter made it.
    return frame.Return();
}

// static OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_GamePlaySettingsState_40_GamePlaySettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_600_40_GamePlaySettingsState_40_GamePlaySettingsState,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    // The message is passed on unchanged and this screen takes no action of its own on it. Unlike
    // GamePlayState, which forwards to the in-game music manager, it serves the title music.
    settingsframe::Forward(frame, message);
    return frame.Return();
}

// static OnDraw = function() {
//     if (gameStateManager.mStates[| ds_list_size(gameStateManager.mStates) - 1] != self) return;
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
//     mOptions.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_700_40_GamePlaySettingsState_40_GamePlaySettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_700_40_GamePlaySettingsState_40_GamePlaySettingsState,
                           self, other, result, argc, args);
    frame.Line();
    // The camera, score display and transition states are pushed over this one without popping it,
    // so it is still on the stack while they show. Without this test its list could be drawn
    // together with theirs.
    if (!settingsframe::IsTop(frame, self)) return frame.Return();
    frame.Line();
    // The touch buttons are skipped when drawing for a controller. Otherwise they are passed as
    // they are, undefined included, so draw_basic_buttons has to cope with a screen that was given
    // none.
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
        frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mOptions), var::Draw);
    return frame.Return();
}

// static OnResize = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
// }
RValue* game::qfl_Script_OnResize_40_anon_40_800_40_GamePlaySettingsState_40_GamePlaySettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_800_40_GamePlaySettingsState_40_GamePlaySettingsState,
                           self, other, result, argc, args);
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    // The x offset is replaced inside the existing array. The y offset in element 1 and the
    // vertical anchor keep the values set by the constructor, so a resize changes the horizontal
    // placement alone.
    frame.Call(fn::array_set, qfl::Get(options, var::offset), qfl::Real(0),
               settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerX">()));
    frame.Line();
    qfl::Set(qfl::ToObject(options), var::hAnchor, settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()));
    return frame.Return();
}

// scripts/GamePlaySettingsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GamePlaySettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GamePlaySettingsState, self, other, result, argc, args);
    return frame.Return();
}
