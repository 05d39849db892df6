// scripts/SettingsState: the settings hub of phone and tablet builds over the main menu. Its list
// slides up into place on entry and opens the audio, gameplay and controls screens; it switches
// the screen layout (rebuilding the menu and the hub behind a black screen), the menu's backdrop
// tile, cloud saving and the language in place, opens the feedback form and closes. A tap inside
// the list makes the three on-screen buttons blink, since they are what moves and chooses.
#include "../Game.h"
#include "SettingsFrame.h"
#include "SettingsHub.h"

namespace sf = settingsframe;

namespace
{
constexpr double kSettingsHub_StartY = -48;
constexpr double kSettingsHub_RestY = -100;
constexpr double kSettingsHub_SlideTime = 0.2;
constexpr int kSettingsHub_ModeOption = 3;
constexpr double kSettingsHub_SignedInColour = 11255459;    // 0xABBEA3
constexpr double kSettingsHub_SignedInHighlight = 2411485;  // 0x24CBDD
constexpr double kSettingsHub_SignedOutColour = 6908272;    // 0x696970
constexpr double kSettingsHub_SignedOutHighlight = 4010395; // 0x3D319B

// leaderboard != undefined && leaderboard.IsUserAutheticated()
bool SettingsHub_SignedIn(qfl::Frame& frame)
{
    using namespace game;
    const RValue& board = qfl::Global(glob::leaderboard);
    return !qfl::IsUndefined(board) && qfl::Truth(frame.CallMember(board, var::IsUserAutheticated));
}

// inputManager.IsMFiControllerAttached()
bool SettingsHub_Controller(qfl::Frame& frame)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::IsMFiControllerAttached));
}

// get_text("mode") + ": " + (controller ? (saveData.backboneControllerScreenDisplay == 0 ?
// get_text("portrait")
//     : get_text("landscape")) : (saveData.display == 0 ? get_text("phone") : get_text("tablet")))
RValue SettingsHub_ModeCaption(qfl::Frame& frame)
{
    using namespace game;
    QFLObject* save = sf::SaveRecord();
    const bool controller = SettingsHub_Controller(frame);
    const bool first = qfl::Equal(
        qfl::Get(save, controller ? var::backboneControllerScreenDisplay : var::display), qfl::Real(0));
    const char* value = controller ? (first ? "portrait" : "landscape") : (first ? "phone" : "tablet");
    return frame.Call(qfl_Script_get_text, qfl::Text("mode")) + qfl::Text(": ") +
           frame.Call(qfl_Script_get_text, qfl::Text(value));
}

// get_text("cloud_save") + (saveData.cloudSave ? ": ON" : ": OFF")
RValue SettingsHub_CloudCaption(qfl::Frame& frame)
{
    using namespace game;
    const bool on = qfl::Truth(qfl::Get(sf::SaveRecord(), var::cloudSave));
    return frame.Call(qfl_Script_get_text, qfl::Text("cloud_save")) + qfl::Text(on ? ": ON" : ": OFF");
}

// The caption of each option, in the order of the list.
RValue SettingsHub_Caption(qfl::Frame& frame, const char* tag)
{
    using namespace game;
    const std::string_view key = tag;
    if (key == "mode") return SettingsHub_ModeCaption(frame);
    if (key == "background") return settingshub::BackgroundCaption(frame);
    if (key == "cloud_save") return SettingsHub_CloudCaption(frame);
    return frame.Call(qfl_Script_get_text, qfl::Text(tag));
}

struct SettingsHubOption
{
    const char* tag;
    CompiledScriptFunction onSelected;
};

// The nine options; the layout option's callback is chosen on entry.
const SettingsHubOption kSettingsHubOptions[] = {
    {"audio", game::qfl_Script_SettingsState_OnAudio},
    {"gameplay", game::qfl_Script_SettingsState_OnGameplay},
    {"controls", game::qfl_Script_SettingsState_OnControls},
    {"mode", nullptr},
    {"background", game::qfl_Script_SettingsState_OnBackground},
    {"cloud_save", game::qfl_Script_SettingsState_OnCloudSave},
    {"language", game::qfl_Script_SettingsState_OnLanguage},
    {"feedback", game::qfl_Script_SettingsState_OnFeedback},
    {"back", game::qfl_Script_SettingsState_OnBack},
};

// gameStateManager.PushState(state);
void SettingsHub_Push(qfl::Frame& frame, const RValue& state)
{
    using namespace game;
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, state);
}

// The layout switch over the given save field:
// saveData.<field> = (saveData.<field> + 1) % 2;
// set_tate_mode(saveData.<field> != 0);
// trigger_event(33, -4);
// gameStateManager.PopState();
// var menu = new MenuState(); menu.mPaused = true; gameStateManager.ChangeState(menu);
// gameStateManager.PushState(new SettingsState(menu.mLeftButton, menu.mRightButton, menu.mJumpButton,
//                                              menu.mMovementZone, 3, true));
// gameStateManager.PushState(new BlackScreenState());
// o_ScreenResizer.mAspect = 0;
void SettingsHub_SwitchLayout(qfl::Frame& frame, const qfl::MemberName& field)
{
    using namespace game;
    QFLObject* save = sf::SaveRecord();
    frame.Line();
    qfl::Set(save, field, (qfl::Get(save, field) + 1) % 2);
    frame.Line();
    frame.Call(qfl_Script_set_tate_mode, qfl::Bool(qfl::NotEqual(qfl::Get(save, field), qfl::Real(0))));
    frame.Line();
    sf::Post(frame, evt::kConfirm);
    frame.Line();
    sf::Pop(frame);
    frame.Line();
    const RValue menu = frame.New(cls::MenuState);
    QFLObject* m = qfl::ToObject(menu);
    qfl::Set(m, var::mPaused, qfl::Bool(true));
    frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, menu);
    frame.Line();
    SettingsHub_Push(frame, frame.New(cls::SettingsState, qfl::Get(m, var::mLeftButton),
                                      qfl::Get(m, var::mRightButton), qfl::Get(m, var::mJumpButton),
                                      qfl::Get(m, var::mMovementZone), qfl::Real(kSettingsHub_ModeOption),
                                      qfl::Bool(true)));
    frame.Line();
    SettingsHub_Push(frame, frame.New(cls::BlackScreenState));
    frame.Line();
    for (qfl::With with(frame, obj::o_ScreenResizer.Ref()); with.Next();)
        qfl::Set(frame.Self(), var::mAspect, qfl::Real(0));
}
} // namespace

// function SettingsState(_leftButton, _rightButton, _jumpButton, _movementZone, _initialOption = 0,
//                        _ignoreInput = false) : GameState() constructor {
//     ... (the methods below)
//     mName = "SettingsState";
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = 1; mOptions.vAnchor = 1;
//     mUIContainerTouchBehavior = new UIContainerTouchBehavior(mOptions);
//     mUIFlickerBehavior = new UIFlickerBehavior([mLeftButton, mRightButton, mJumpButton]);
//     mIgnoreInput = _ignoreInput;
//     mStartY = -48;
//     mInitialOption = _initialOption;
// }
RValue* game::qfl_Script_SettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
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
    const RValue list = sf::NewList(frame, self, false);
    frame.Line();
    qfl::Set(self, var::mUIContainerTouchBehavior, frame.New(cls::UIContainerTouchBehavior, list));
    frame.Line();
    const RValue buttons = frame.Call(fn::array_create, qfl::Real(3));
    frame.Call(fn::array_set, buttons, qfl::Real(0), qfl::Get(self, var::mLeftButton));
    frame.Call(fn::array_set, buttons, qfl::Real(1), qfl::Get(self, var::mRightButton));
    frame.Call(fn::array_set, buttons, qfl::Real(2), qfl::Get(self, var::mJumpButton));
    qfl::Set(self, var::mUIFlickerBehavior, frame.New(cls::UIFlickerBehavior, buttons));
    frame.Line();
    qfl::Set(self, var::mIgnoreInput, qfl::Bool(qfl::Truth(frame.Arg(5))));
    frame.Line();
    qfl::Set(self, var::mStartY, qfl::Real(kSettingsHub_StartY));
    frame.Line();
    qfl::Set(self, var::mInitialOption, qfl::IsUndefined(frame.Arg(4)) ? qfl::Real(0) : frame.Arg(4));
    return frame.Return();
}

// static OnEnter = function() {
//     DoTween(self, EaseOutBack, 0, 0.2, "mStartY", mStartY, -100, undefined, undefined);
//     mOptions.AddOption(get_text("audio"), method(self, SettingsState_OnAudio), "audio");
//     ... (gameplay, controls)
//     mOptions.AddOption(<the layout caption>, inputManager.IsMFiControllerAttached()
//         ? method(self, SettingsState_OnControllerMode) : method(self, SettingsState_OnMode), "mode");
//     ... (background, cloud_save, language, feedback, back)
//     mOptions.SetOption(mInitialOption);
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_SettingsState_40_SettingsState(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_SettingsState_40_SettingsState, self,
                           other, result, argc, args);
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(kSettingsHub_SlideTime),
               qfl::Text("mStartY"), qfl::Get(self, var::mStartY), qfl::Real(kSettingsHub_RestY),
               qfl::Undefined(), qfl::Undefined());
    for (const SettingsHubOption& option : kSettingsHubOptions)
    {
        frame.Line();
        CompiledScriptFunction onSelected = option.onSelected;
        if (onSelected == nullptr)
            onSelected = SettingsHub_Controller(frame) ? qfl_Script_SettingsState_OnControllerMode
                                                       : qfl_Script_SettingsState_OnMode;
        RValue callback;
        qfl::MakeMethod(&callback, onSelected, self);
        frame.CallMember(sf::List(self), var::AddOption, SettingsHub_Caption(frame, option.tag), callback,
                         qfl::Text(option.tag));
    }
    frame.Line();
    frame.CallMember(sf::List(self), var::SetOption, qfl::Get(self, var::mInitialOption));
    sf::UpdateList(frame, self);
    return frame.Return();
}

// function() {   ("audio")
//     trigger_event(33, -4);
//     gameStateManager.PushState(new AudioVolumeState(mLeftButton, mRightButton, mJumpButton));
// }
RValue* game::qfl_Script_SettingsState_OnAudio(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnAudio, self, other, result, argc, args);
    frame.Line();
    sf::Post(frame, evt::kConfirm);
    frame.Line();
    SettingsHub_Push(frame, frame.New(cls::AudioVolumeState, qfl::Get(self, var::mLeftButton),
                                      qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton)));
    return frame.Return();
}

// function() {   ("gameplay")
//     trigger_event(33, -4);
//     gameStateManager.PushState(new GamePlaySettingsState(mLeftButton, mRightButton, mJumpButton,
//     mMovementZone));
// }
RValue* game::qfl_Script_SettingsState_OnGameplay(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnGameplay, self, other, result, argc, args);
    frame.Line();
    sf::Post(frame, evt::kConfirm);
    frame.Line();
    SettingsHub_Push(frame, frame.New(cls::GamePlaySettingsState, qfl::Get(self, var::mLeftButton),
                                      qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
                                      qfl::Get(self, var::mMovementZone)));
    return frame.Return();
}

// function() {   ("controls")
//     trigger_event(33, -4);
//     gameStateManager.PushState(new ButtonModeState(mLeftButton, mRightButton, mJumpButton, mMovementZone));
// }
RValue* game::qfl_Script_SettingsState_OnControls(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnControls, self, other, result, argc, args);
    frame.Line();
    sf::Post(frame, evt::kConfirm);
    frame.Line();
    SettingsHub_Push(frame, frame.New(cls::ButtonModeState, qfl::Get(self, var::mLeftButton),
                                      qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
                                      qfl::Get(self, var::mMovementZone)));
    return frame.Return();
}

// function() { <the layout switch over saveData.display> }   ("mode" with no controller attached)
RValue* game::qfl_Script_SettingsState_OnMode(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnMode, self, other, result, argc, args);
    SettingsHub_SwitchLayout(frame, var::display);
    return frame.Return();
}

// function() { <the layout switch over saveData.backboneControllerScreenDisplay> }   ("mode" with a
// controller)
RValue* game::qfl_Script_SettingsState_OnControllerMode(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnControllerMode, self, other, result, argc, args);
    SettingsHub_SwitchLayout(frame, var::backboneControllerScreenDisplay);
    return frame.Return();
}

// function() { <the background cycle (SettingsHub.h)> }   ("background")
RValue* game::qfl_Script_SettingsState_OnBackground(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnBackground, self, other, result, argc, args);
    settingshub::CycleBackground(frame);
    return frame.Return();
}

// function() {   ("cloud_save")
//     if (!(leaderboard != undefined && leaderboard.IsUserAutheticated())) {
//         gameStateManager.PushState(new NotSignedInState()); return;
//     }
//     trigger_event(33, -4);
//     saveData.cloudSave = !saveData.cloudSave;
//     if (saveData.cloudSave) { trigger_event(87, -4); gameStateManager.PushState(new WaitingState(3)); }
//     else gameStateManager.PushState(new WaitingState(1));
// }
RValue* game::qfl_Script_SettingsState_OnCloudSave(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnCloudSave, self, other, result, argc, args);
    frame.Line();
    if (!SettingsHub_SignedIn(frame))
    {
        SettingsHub_Push(frame, frame.New(cls::NotSignedInState));
        return frame.Return();
    }
    frame.Line();
    sf::Post(frame, evt::kConfirm);
    QFLObject* save = sf::SaveRecord();
    frame.Line();
    const bool on = !qfl::Truth(qfl::Get(save, var::cloudSave));
    qfl::Set(save, var::cloudSave, qfl::Bool(on));
    frame.Line();
    if (on)
    {
        sf::Post(frame, evt::kCloudSaveOn);
        SettingsHub_Push(frame, frame.New(cls::WaitingState, qfl::Real(3)));
    }
    else
        SettingsHub_Push(frame, frame.New(cls::WaitingState, qfl::Real(1)));
    return frame.Return();
}

// function() { trigger_event(33, -4); textManager.SetToNextLocale(); saveData.locale = textManager.mLocale; }
RValue* game::qfl_Script_SettingsState_OnLanguage(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnLanguage, self, other, result, argc, args);
    settingshub::NextLanguage(frame);
    return frame.Return();
}

// function() {   ("feedback")
//     trigger_event(33, -4);
//     url_open(extension_get_option_value("GameSettings",
//                                         is_targeting_arcade() ? "arcade_feedback_url" : "feedback_url"));
// }
RValue* game::qfl_Script_SettingsState_OnFeedback(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnFeedback, self, other, result, argc, args);
    frame.Line();
    sf::Post(frame, evt::kConfirm);
    frame.Line();
    const bool arcade = qfl::Truth(frame.Call(qfl_Script_is_targeting_arcade));
    frame.Call(fn::url_open, frame.Call(fn::extension_get_option_value, qfl::Text("GameSettings"),
                                        qfl::Text(arcade ? "arcade_feedback_url" : "feedback_url")));
    return frame.Return();
}

// function() { trigger_event(34, -4); gameStateManager.PopState(); }   ("back")
RValue* game::qfl_Script_SettingsState_OnBack(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SettingsState_OnBack, self, other, result, argc, args);
    sf::Back(frame);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mOptions.offset[1] = mStartY;
//     mOptions.Update(); mUIContainerTouchBehavior.Update(); mUIFlickerBehavior.Update();
//     if (!mIgnoreInput) {
//         if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//         else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//         if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     } else if (!mLeftButton.isDown && !mRightButton.isDown && !mJumpButton.isDown) mIgnoreInput = false;
//     <every caption rewritten through GetOptionByTag>
//     if (inputManager.CheckButtonPressed("quit") && <this hub is still the top state>) {
//         gameStateManager.PopState(); trigger_event(34, -4);
//     }
//     UpdateCloudSaveButton();
// }
// "quit" is looked at only while the hub is the top state: an option chosen in the same update may
// have popped the hub or pushed a screen, and a pop then would take the menu or that screen off.
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_SettingsState_40_SettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_SettingsState_40_SettingsState, self,
                           other, result, argc, args);
    sf::UpdateTouchButtons(frame, self);
    sf::PlaceList(frame, self, qfl::Get(self, var::mStartY), false);
    sf::UpdateList(frame, self);
    frame.CallMember(qfl::Get(self, var::mUIContainerTouchBehavior), var::Update);
    frame.CallMember(qfl::Get(self, var::mUIFlickerBehavior), var::Update);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mIgnoreInput)))
    {
        sf::MoveCursor(frame, self);
        sf::Select(frame, self);
    }
    else
    {
        bool held = false;
        for (const qfl::MemberName* member : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton})
        {
            const RValue button = qfl::Get(self, *member);
            held = held || (!qfl::IsUndefined(button) && qfl::Truth(qfl::Get(button, var::isDown)));
        }
        if (!held) qfl::Set(self, var::mIgnoreInput, qfl::Bool(false));
    }
    for (const SettingsHubOption& option : kSettingsHubOptions)
    {
        frame.Line();
        const RValue found = frame.CallMember(sf::List(self), var::GetOptionByTag, qfl::Text(option.tag));
        if (!qfl::IsUndefined(found))
            qfl::Set(qfl::ToObject(found), var::mText, SettingsHub_Caption(frame, option.tag));
    }
    sf::QuitIfTop(frame, self);
    frame.Line();
    frame.CallMember(qfl::Object(self), var::UpdateCloudSaveButton);
    return frame.Return();
}

// static UpdateCloudSaveButton = function() {
//     var option = mOptions.GetOptionByTag("cloud_save");
//     if (leaderboard != undefined && leaderboard.IsUserAutheticated()) {
//         option.mDefaultColor = 11255459; option.mHighlightColor = 2411485;
//     } else { option.mDefaultColor = 6908272; option.mHighlightColor = 4010395; }
// }
RValue* game::qfl_Script_UpdateCloudSaveButton_40_anon_40_800_40_SettingsState_40_SettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_UpdateCloudSaveButton_40_anon_40_800_40_SettingsState_40_SettingsState, self, other,
        result, argc, args);
    frame.Line();
    const RValue option = frame.CallMember(sf::List(self), var::GetOptionByTag, qfl::Literal<"cloud_save">());
    if (qfl::IsUndefined(option)) return frame.Return();
    QFLObject* o = qfl::ToObject(option);
    frame.Line();
    const bool signedIn = SettingsHub_SignedIn(frame);
    qfl::Set(o, var::mDefaultColor,
             qfl::Real(signedIn ? kSettingsHub_SignedInColour : kSettingsHub_SignedOutColour));
    qfl::Set(o, var::mHighlightColor,
             qfl::Real(signedIn ? kSettingsHub_SignedInHighlight : kSettingsHub_SignedOutHighlight));
    return frame.Return();
}

// static OnExit = function() { saveData.SaveToFile(); }
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_SettingsState_40_SettingsState(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_SettingsState_40_SettingsState, self,
                           other, result, argc, args);
    sf::Store(frame);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_SettingsState_40_SettingsState(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_400_40_SettingsState_40_SettingsState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_SettingsState_40_SettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_500_40_SettingsState_40_SettingsState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 31) mUIFlickerBehavior.Flicker();
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_SettingsState_40_SettingsState(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_600_40_SettingsState_40_SettingsState, self,
                           other, result, argc, args);
    sf::Forward(frame, frame.Arg(0));
    frame.Line();
    if (qfl::Equal(qfl::Get(frame.Arg(0), var::evt), qfl::Real(evt::kTouchDragBegan)))
        frame.CallMember(qfl::Get(self, var::mUIFlickerBehavior), var::Flicker);
    return frame.Return();
}

// static OnDraw = function() {
//     var top = ds_list_find_value(gameStateManager.mStates, ds_list_size(gameStateManager.mStates) - 1);
//     if (top != self && !instanceof(top) == "NotSignedInState") return;
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
//     mOptions.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_700_40_SettingsState_40_SettingsState(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_700_40_SettingsState_40_SettingsState, self,
                           other, result, argc, args);
    if (!settingshub::DrawsOnTop(frame, self)) return frame.Return();
    sf::DrawList(frame, self, true);
    return frame.Return();
}

// scripts/SettingsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SettingsState, self, other, result, argc, args);
    return frame.Return();
}
