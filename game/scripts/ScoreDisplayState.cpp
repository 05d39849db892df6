// scripts/ScoreDisplayState: the score display options over the gameplay settings: whether the score
// shows in play, the position and size screen, and the reset of the score's placement, beside a
// reduced preview of the play field with the score where play will draw it. The screen owns the
// preview, lends it to the position screen and feeds it every bus message; it releases it on exit.
// The save file is not written here: the screens that open or follow this one store it.
#include "../Game.h"
#include "SettingsFrame.h"

namespace
{
// get_text("visibility") + (saveData.scoreDisplay ? ": ON" : ": OFF")
RValue ScoreSettings_VisibilityCaption(qfl::Frame& frame)
{
    using namespace game;
    // The flag is read from the save record at each call, never cached, so the caption matches the
    // setting at that moment. OnEnter builds the first text and OnUpdate the later ones through
    // this one function, which keeps their wording the same.
    const bool on = qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::scoreDisplay));
    // Only the key "visibility" goes through get_text; the suffix is joined on as written. With
    // scoreDisplay true the result is the looked-up word followed by ": ON", and both suffixes
    // carry their own colon and space.
    return frame.Call(qfl_Script_get_text, qfl::Text("visibility")) + qfl::Text(on ? ": ON" : ": OFF");
}

// mOptions.AddOption(text, method(self, callback));
void ScoreSettings_Add(qfl::Frame& frame, QFLObject* self, const RValue& text, CompiledScriptFunction callback)
{
    using namespace game;
    RValue handler;
    // The callback is bound to this screen, so when the list runs it, self is the screen and not
    // the list or the option. The four callbacks depend on that: they read mBGPreview, mLeftButton
    // and the other fields from self.
    qfl::MakeMethod(&handler, callback, self);
    frame.CallMember(qfl::Get(self, var::mOptions), var::AddOption, text, handler);
}

// mBGPreview.mShowScore = saveData.scoreDisplay;
void ScoreSettings_ShowScore(QFLObject* self)
{
    using namespace game;
    const RValue held = qfl::Get(self, var::mBGPreview);
    // The undefined test comes before ToObject, so a preview already released by OnExit gives null
    // and the write is skipped. mShowScore is set from the save flag only when this runs, so code
    // that changes scoreDisplay has to call it afterwards, as the visibility and reset callbacks
    // do.
    if (QFLObject* preview = qfl::IsUndefined(held) ? nullptr : qfl::ToObject(held))
        qfl::Set(preview, var::mShowScore, qfl::Get(qfl::Global(glob::saveData), var::scoreDisplay));
}

// The list's and the preview's horizontal placement from the layout values.
void ScoreSettings_Place(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    // The list is used without a test because the constructor fills mOptions and nothing here
    // clears it. The preview further down is tested, since OnExit sets its field to undefined.
    QFLObject* options = qfl::ToObject(qfl::Get(self, var::mOptions));
    frame.Line();
    qfl::Set(options, var::hAnchor, settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()));
    frame.Line();
    // Only element 0, the horizontal offset, is replaced. Element 1 keeps the -100 from the
    // constructor, so a resize moves the list sideways and leaves its height alone.
    frame.Call(fn::array_set, qfl::Get(options, var::offset), qfl::Real(0),
               settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerX">()));
    const RValue held = qfl::Get(self, var::mBGPreview);
    // By this point the list is already placed, so a missing preview costs only its own half of
    // the work.
    if (qfl::IsUndefined(held)) return;
    QFLObject* preview = qfl::ToObject(held);
    frame.Line();
    // List and preview take their anchor from the same layout key, so they hang from the same side
    // of the screen. The distance between them comes from their separate offset keys, and changing
    // one anchor alone would pull them apart.
    qfl::Set(preview, var::hAnchor, settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(preview, var::offset), qfl::Real(0),
               settingsframe::Layout(frame, qfl::Literal<"ScoreDisplayStateBGPreviewOffsetX">()));
}
} // namespace

// function ScoreDisplayState(_leftButton = undefined, _rightButton = undefined, _jumpButton = undefined,
//                            _movementZone = undefined) : GameState() constructor {
//     ... (the methods below)
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.offset[1] = -100;
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.vAnchor = 1;
//     mBGPreview = new BackgroundDisplay(true);
//     mBGPreview.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mBGPreview.offset[0] = uiLayoutConfigManager.GetValue("ScoreDisplayStateBGPreviewOffsetX");
//     mBGPreview.mPanelOffsetY = 65;
//     mBGPreview.mScale = 0.65;
//     mBGPreview.Update();
// }
RValue* game::qfl_Script_ScoreDisplayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ScoreDisplayState, self, other, result, argc, args);
    cls::ScoreDisplayState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    // All four arguments default to undefined, so the screen can be opened without touch controls.
    // Code that reaches into a button must test for that first, as the visibility callback does.
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    const RValue options = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(80));
    qfl::Set(self, var::mOptions, options);
    // list points to the same object that mOptions now holds, so the settings below act on the
    // screen's own list.
    QFLObject* list = qfl::ToObject(options);
    frame.Line();
    // Together with the next call this makes the offset [MenuStateContainerX, -100]. The vertical
    // part is a constant set once here, while the horizontal part is a layout value that OnResize
    // reads again through ScoreSettings_Place.
    frame.Call(fn::array_set, qfl::Get(list, var::offset), qfl::Real(1), qfl::Real(-100));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(list, var::offset), qfl::Real(0), settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerX">()));
    frame.Line();
    qfl::Set(list, var::hAnchor, settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()));
    frame.Line();
    qfl::Set(list, var::vAnchor, qfl::Real(1));
    frame.Line();
    const RValue previewValue = frame.New(cls::BackgroundDisplay, qfl::Bool(true));
    // The preview lives from here to OnExit, which calls Cleanup on it and clears the field. The
    // position screens are handed this same object, so a new preview must not be put in the field
    // while one of them is open.
    qfl::Set(self, var::mBGPreview, previewValue);
    QFLObject* preview = qfl::ToObject(previewValue);
    frame.Line();
    qfl::Set(preview, var::hAnchor, settingsframe::Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(preview, var::offset), qfl::Real(0),
               settingsframe::Layout(frame, qfl::Literal<"ScoreDisplayStateBGPreviewOffsetX">()));
    frame.Line();
    qfl::Set(preview, var::mPanelOffsetY, qfl::Real(65));
    frame.Line();
    qfl::Set(preview, var::mScale, qfl::Real(0.65));
    frame.Line();
    // The update runs last so that it sees the anchor, offset, panel offset and scale all in
    // place. Moved further up, it would work with whatever values the new object started with.
    frame.CallMember(previewValue, var::Update);
    return frame.Return();
}

// static OnRoomStart = function() {}
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_ScoreDisplayState_40_ScoreDisplayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_ScoreDisplayState_40_ScoreDisplayState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEnter = function() {
//     if (saveData.gameBackgroundIndex > -1) mBGPreview.SetBackground(saveData.gameBackgroundIndex);
//     else mBGPreview.SetBackground(background_get_random_unlocked());
//     mBGPreview.mShowScore = saveData.scoreDisplay;
//     mOptions.AddOption(get_text("visibility") + (saveData.scoreDisplay ? ": ON" : ": OFF"),
//                        method(self, ScoreDisplayState_Visibility));
//     mOptions.AddOption(get_text("pos_size"), method(self, ScoreDisplayState_PosSize));
//     mOptions.AddOption(get_text("reset_displayscore"), method(self, ScoreDisplayState_Reset));
//     mOptions.AddOption(get_text("back"), method(self, ScoreDisplayState_Back));
//     mOptions.Update();
// }
// The random choice is made once per visit: the preview is given a concrete background.
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_ScoreDisplayState_40_ScoreDisplayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_ScoreDisplayState_40_ScoreDisplayState, self,
                           other, result, argc, args);
    // No undefined test is needed on a first entry, because the constructor has just created the
    // preview.
    const RValue preview = qfl::Get(self, var::mBGPreview);
    frame.Line();
    const RValue index = qfl::Get(qfl::Global(glob::saveData), var::gameBackgroundIndex);
    // The comparison is strict, so 0 is a real background index and -1 means a random choice. An
    // index of 0 is passed on as it is; with -1 the preview gets an unlocked background picked
    // now, and the save field stays -1, so the setting itself remains random.
    if (qfl::Greater(index, qfl::Real(-1)))
        frame.CallMember(preview, var::SetBackground, index);
    else
        frame.CallMember(preview, var::SetBackground, frame.Call(qfl_Script_background_get_random_unlocked));
    frame.Line();
    ScoreSettings_ShowScore(self);
    frame.Line();
    // The visibility row must be added first: OnUpdate finds it as element 0 of the list and
    // rewrites its text. A row put ahead of it would have its own caption overwritten.
    ScoreSettings_Add(frame, self, ScoreSettings_VisibilityCaption(frame), qfl_Script_ScoreDisplayState_Visibility);
    frame.Line();
    ScoreSettings_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("pos_size")),
                     qfl_Script_ScoreDisplayState_PosSize);
    frame.Line();
    ScoreSettings_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("reset_displayscore")),
                     qfl_Script_ScoreDisplayState_Reset);
    frame.Line();
    ScoreSettings_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("back")), qfl_Script_ScoreDisplayState_Back);
    frame.Line();
    // The list is updated once after the fourth row is in, so it has processed the full set before
    // the first OnUpdate.
    frame.CallMember(qfl::Get(self, var::mOptions), var::Update);
    return frame.Return();
}

// function() {   (the visibility option)
//     saveData.scoreDisplay = !saveData.scoreDisplay;
//     mBGPreview.mShowScore = saveData.scoreDisplay;
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     if (mLeftButton != undefined) {
//         mLeftButton.state = 0; mLeftButton.isDown = false; mLeftButton.isPressed = false;
//         (the same for mRightButton and mJumpButton)
//     }
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_ScoreDisplayState_Visibility(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ScoreDisplayState_Visibility, self, other, result, argc, args);
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    // The old value is reduced to true or false before it is inverted, and the result is stored as
    // a boolean whatever type the field held. A stored 1 becomes false and a stored 0 becomes
    // true.
    qfl::Set(save, var::scoreDisplay, qfl::Bool(!qfl::Truth(qfl::Get(save, var::scoreDisplay))));
    frame.Line();
    // This has to follow the flip; called before it, the preview would be given the old setting.
    ScoreSettings_ShowScore(self);
    frame.Line();
    // The buttons are set up again before their states are cleared below, so whatever press state
    // this call leaves in them is overwritten.
    frame.Call(qfl_Script_init_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    // The left button alone decides whether there are touch buttons to clear. Inside the loop each
    // one is tested again, so a missing right or jump button is passed over and the others are
    // still reset.
    if (!qfl::IsUndefined(qfl::Get(self, var::mLeftButton)))
        for (const qfl::MemberName* member : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton})
        {
            const RValue held = qfl::Get(self, *member);
            if (qfl::IsUndefined(held)) continue;
            QFLObject* button = qfl::ToObject(held);
            // All three press fields go back to their idle values together, so a touch still
            // recorded in them does not outlive the toggle.
            qfl::Set(button, var::state, qfl::Real(0));
            qfl::Set(button, var::isDown, qfl::Bool(false));
            qfl::Set(button, var::isPressed, qfl::Bool(false));
        }
    frame.Line();
    // The event goes out last, when the save flag, the preview and the buttons already agree on
    // the new setting.
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() {   (the position and size option)
//     if (is_targeting_desktop()) gameStateManager.PushState(new DesktopScoreDisplayConfigState(mBGPreview));
//     else gameStateManager.PushState(new ScoreDisplayConfigState(mLeftButton, mRightButton, mJumpButton, mBGPreview));
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_ScoreDisplayState_PosSize(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ScoreDisplayState_PosSize, self, other, result, argc, args);
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    // The desktop screen takes only the preview, while the touch screen also needs the three
    // buttons, since it hides the side ones and updates and draws the jump button. The argument
    // order must match ScoreDisplayConfigState, which stores them as left, right, jump and
    // preview.
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
        frame.CallMember(states, var::PushState,
                         frame.New(cls::DesktopScoreDisplayConfigState, qfl::Get(self, var::mBGPreview)));
    else
        frame.CallMember(states, var::PushState,
                         frame.New(cls::ScoreDisplayConfigState, qfl::Get(self, var::mLeftButton),
                                   qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
                                   qfl::Get(self, var::mBGPreview)));
    frame.Line();
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() {   (the reset option)
//     saveData.scoreDisplayOffsetX = 0; saveData.scoreDisplayOffsetY = 0; saveData.scoreDisplaySize = 1;
//     saveData.scoreDisplay = true;
//     mBGPreview.mShowScore = saveData.scoreDisplay;
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_ScoreDisplayState_Reset(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ScoreDisplayState_Reset, self, other, result, argc, args);
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    // These are the neutral values, and they lie inside the ranges of the touch sliders. With the
    // linear mapping, X 0 in [-70, 70] puts its slider at 0.5, Y 0 in [-80, 90] at 80/170, about
    // 0.47, and size 1 in [0.2, 1.5] at 0.8/1.3, about 0.62.
    qfl::Set(save, var::scoreDisplayOffsetX, qfl::Real(0));
    qfl::Set(save, var::scoreDisplayOffsetY, qfl::Real(0));
    qfl::Set(save, var::scoreDisplaySize, qfl::Real(1));
    frame.Line();
    // A reset also turns a hidden score back on. The row's text is not touched here, because
    // OnUpdate rebuilds it from the save flag.
    qfl::Set(save, var::scoreDisplay, qfl::Bool(true));
    frame.Line();
    ScoreSettings_ShowScore(self);
    frame.Line();
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() { gameStateManager.PopState(); trigger_event(34, -4); }
RValue* game::qfl_Script_ScoreDisplayState_Back(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ScoreDisplayState_Back, self, other, result, argc, args);
    frame.Line();
    // The same pop and back event make up the "quit" branch of OnUpdate, so a change to how the
    // screen is left belongs in both places.
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    frame.Line();
    settingsframe::Post(frame, game::evt::kBack);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     titleMusicManager.Update();
//     mOptions.Update();
//     mBGPreview.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(34, -4); }
//     ds_list_find_value(mOptions.elements, 0).mText =
//         get_text("visibility") + (saveData.scoreDisplay ? ": ON" : ": OFF");
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_ScoreDisplayState_40_ScoreDisplayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_ScoreDisplayState_40_ScoreDisplayState, self,
                           other, result, argc, args);
    settingsframe::UpdateTouchButtons(frame, self);
    settingsframe::UpdateTitleMusic(frame);
    // The list is held in a local for the whole update. The caption step at the end still uses it
    // after a pop in the same update, so it does not depend on the screen's fields by then.
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    frame.CallMember(options, var::Update);
    frame.Line();
    const RValue preview = qfl::Get(self, var::mBGPreview);
    if (!qfl::IsUndefined(preview)) frame.CallMember(preview, var::Update);
    frame.Line();
    // "up" wins when both directions are pressed in one update, so the highlight gets at most one
    // step request. Moving comes before selecting, so "down" and "select" together act on the
    // option reached by the step.
    if (settingsframe::Pressed(frame, qfl::Literal<"up">()))
        frame.CallMember(options, var::NextOption, qfl::Real(-1));
    else if (settingsframe::Pressed(frame, qfl::Literal<"down">()))
        frame.CallMember(options, var::NextOption, qfl::Real(1));
    frame.Line();
    // "select" is tested first and excludes "quit". If both arrive together while the back option
    // is current, the "quit" branch cannot add a second pop to the one made by that option's
    // callback.
    if (settingsframe::Pressed(frame, qfl::Literal<"select">()))
        frame.CallMember(options, var::SelectCurrentOption);
    else if (settingsframe::Pressed(frame, qfl::Literal<"quit">()))
    {
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        settingsframe::Post(frame, game::evt::kBack);
    }
    frame.Line();
    // Rewriting row 0 on each update lets the callbacks change the flag without knowing about the
    // list. Because it comes after the selection, a toggle shows at once: with the flag true,
    // selecting the row stores false, and this step then writes ": OFF". An empty list gives
    // undefined here.
    const RValue first = frame.Call(fn::ds_list_find_value, qfl::Get(options, var::elements), qfl::Real(0));
    if (QFLObject* option = qfl::IsUndefined(first) ? nullptr : qfl::ToObject(first)) qfl::Set(option, var::mText, ScoreSettings_VisibilityCaption(frame));
    return frame.Return();
}

// static OnExit = function() { mBGPreview.Cleanup(); mBGPreview = undefined; }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_ScoreDisplayState_40_ScoreDisplayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_ScoreDisplayState_40_ScoreDisplayState, self,
                           other, result, argc, args);
    frame.Line();
    const RValue preview = qfl::Get(self, var::mBGPreview);
    // Cleanup must come before the field is cleared, since the call is made on the object held
    // there. The touch position screen borrows the preview and does not clean it up in its own
    // OnExit, so the release is done here.
    if (!qfl::IsUndefined(preview)) frame.CallMember(preview, var::Cleanup);
    frame.Line();
    // Undefined is the mark of a released preview that the update, draw, placement and show-score
    // code test for. Without it they would go on using an object after its Cleanup.
    qfl::Set(self, var::mBGPreview, qfl::Undefined());
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_ScoreDisplayState_40_ScoreDisplayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_ScoreDisplayState_40_ScoreDisplayState, self,
                           other, result, argc, args);
    // Nothing is released on a pause: the preview has to stay alive because a position screen on
    // top may be updating and drawing it.
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_ScoreDisplayState_40_ScoreDisplayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_ScoreDisplayState_40_ScoreDisplayState, self,
                           other, result, argc, args);
    // Nothing needs refreshing on return. The caption is rebuilt in OnUpdate, and the preview is
    // the same object the position screen worked with.
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); mBGPreview.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_ScoreDisplayState_40_ScoreDisplayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_ScoreDisplayState_40_ScoreDisplayState, self,
                           other, result, argc, args);
    const RValue& message = frame.Arg(0);
    settingsframe::Forward(frame, message);
    // The field is read anew for each message, so after OnExit undefined is passed on instead of
    // the cleaned-up preview.
    settingsframe::ForwardTo(frame, qfl::Get(self, var::mBGPreview), message);
    return frame.Return();
}

// static OnDraw = function() {
//     if (gameStateManager.mStates[| ds_list_size(gameStateManager.mStates) - 1] != self) return;
//     gpu_set_blendmode_ext_sepalpha(5, 6, 5, 11);
//     mOptions.Draw();
//     mBGPreview.Draw();
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_ScoreDisplayState_40_ScoreDisplayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_ScoreDisplayState_40_ScoreDisplayState, self,
                           other, result, argc, args);
    frame.Line();
    // A covered screen draws nothing. The touch position screen draws the shared preview itself,
    // so without this test it would be drawn twice, with this screen's list behind it. Leaving
    // before the blend call also means a covered screen does not change the blend mode.
    if (!settingsframe::IsTop(frame, self)) return frame.Return();
    frame.Line();
    // The blend mode affects only what is drawn after it, so it is set ahead of the list and the
    // preview. The first pair of factors applies to colour and the second pair to alpha.
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mOptions), var::Draw);
    frame.Line();
    // The preview is drawn after the list and so lies over it wherever the two overlap; the touch
    // buttons come last, above both.
    const RValue preview = qfl::Get(self, var::mBGPreview);
    if (!qfl::IsUndefined(preview)) frame.CallMember(preview, var::Draw);
    frame.Line();
    // The buttons are skipped only while a controller mode is being rendered; the list and the
    // preview are drawn either way.
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
        frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton));
    return frame.Return();
}

// static OnResize = function() {
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mBGPreview.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mBGPreview.offset[0] = uiLayoutConfigManager.GetValue("ScoreDisplayStateBGPreviewOffsetX");
// }
RValue* game::qfl_Script_OnResize_40_anon_40_900_40_ScoreDisplayState_40_ScoreDisplayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_900_40_ScoreDisplayState_40_ScoreDisplayState, self,
                           other, result, argc, args);
    // Only the horizontal layout values are read again. The preview's scale of 0.65, its panel
    // offset of 65 and the list's vertical offset keep their constructor values, and the next
    // OnUpdate is the first to run the list and preview with the new placement.
    ScoreSettings_Place(frame, self);
    return frame.Return();
}

// scripts/ScoreDisplayState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_ScoreDisplayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ScoreDisplayState, self, other, result, argc, args);
    return frame.Return();
}
