// scripts/MenuState: the main menu, the hub of the screens. It moves to the menu room, builds its
// option list once at its first room start and leads to every other screen by pushing or changing
// states; it owns the touch controls (phone and tablet builds) or the mascot (desktop builds) and
// hands them to the screens it opens. UnlockIndicator is the pulsing mark beside the customisation
// option while the player can afford an unlock. Once the menu has pushed or changed to a screen
// that takes it off, no further option of that frame runs.
#include "../Game.h"

namespace
{
constexpr double kMenuReviewScore = 35;

RValue MenuState_Layout(const qfl::Frame& frame, const RValue& name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, name);
}

void MenuState_Post(const qfl::Frame& frame, double event)
{
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(event), qfl::Real(-4));
}

// trigger_event(event, {}).
void MenuState_PostEmpty(const qfl::Frame& frame, double event)
{
    RValue parameters;
    Struct_InitPlain(RValue_NewStruct(&parameters));
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(event), parameters);
}

bool MenuState_Pressed(const qfl::Frame& frame, const RValue& button)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, button));
}

RValue MenuState_Option(const qfl::Frame& frame, QFLObject* self, double index)
{
    using namespace game;
    return frame.Call(fn::ds_list_find_value, qfl::Get(qfl::Get(self, var::mUIContainer), var::elements),
                      qfl::Real(index));
}

// leaderboard != undefined && leaderboard.IsUserAutheticated()
bool MenuState_SignedIn(const qfl::Frame& frame)
{
    using namespace game;
    const RValue& board = qfl::Global(glob::leaderboard);
    return !qfl::IsUndefined(board) && qfl::Truth(frame.CallMember(board, var::IsUserAutheticated));
}

// The leaving latch: set by an option that pushes or changes to a screen that removes the menu or
// covers it, so that a tap and "select" in one frame cannot run two handlers.
bool MenuState_Leaving(QFLObject* self)
{
    return qfl::Truth(qfl::Get(self, game::var::mLeaving));
}
void MenuState_Leave(QFLObject* self)
{
    qfl::Set(self, game::var::mLeaving, qfl::Bool(true));
}

void MenuState_AddOption(const qfl::Frame& frame, QFLObject* self, const RValue& text, CompiledScriptFunction handler)
{
    using namespace game;
    RValue action;
    qfl::MakeMethod(&action, handler, self);
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::AddOption, text, action);
}

// mPaused = true; gameStateManager.PushState(state);
void MenuState_Open(const qfl::Frame& frame, QFLObject* self, const RValue& state)
{
    using namespace game;
    MenuState_Leave(self);
    qfl::Set(self, var::mPaused, qfl::Bool(true));
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, state);
}

RValue MenuState_Text(const qfl::Frame& frame, const char* key)
{
    return frame.Call(game::qfl_Script_get_text, qfl::Text(key));
}
} // namespace

// function MenuState() : GameState() constructor {
//     static OnEnter = ...; static OnRoomStart = ...; static OnUpdate = ...; static OnDraw = ...;
//     static OnEvent = ...; static OnPause = ...; static OnResume = ...; static OnExit = ...;
//     static OnResize = ...; static GetGameServicesName = ...; static IsCloudDataLoaded = ...;
//     static UpdateLeaderboardOption = ...;
//     mName = "MenuState";
//     CONTAINER_Y = uiLayoutConfigManager.GetValue("MenuStateContainerY");
//     CONTAINER_X = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mUIContainerY = get_offset_y() + CONTAINER_Y;
//     mUIContainer = new SelectableOptionsContainer(160, 150);
//     mUIContainer.vAnchor = 0;
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mUIContainer.offset = [CONTAINER_X, mUIContainerY];
//     mUIContainer.mOptionSep = 32;
//     mUnlockIndicator = new UnlockIndicator(); mUnlockIndicator.UpdateVisibility();
//     mMenuRevozor = is_targeting_desktop() ? new MenuRevozor() : undefined;
//     mLeftButton = undefined; mRightButton = undefined; mJumpButton = undefined;
//     mMovementZone = undefined; mUIContainerTouchBehavior = undefined; mUIFlickerBehavior = undefined;
//     if (!is_targeting_desktop()) {
//         mLeftButton = new UIButton(spr_btn_left, spr_btn_left_down);
//         mRightButton = new UIButton(spr_btn_right, spr_btn_right_down);
//         mJumpButton = new UIButton(spr_btn_jump, spr_btn_jump_down);
//         mMovementZone = new MovementInputZone(0, 0, mLeftButton, mRightButton);
//         mUIContainerTouchBehavior = new UIContainerTouchBehavior(mUIContainer);
//         mUIFlickerBehavior = new UIFlickerBehavior([mLeftButton, mRightButton, mJumpButton]);
//     }
//     mElapsed = 0; mPaused = false; mAchievementsReported = false; mRoomInitialized = false;
//     mLeaving = false;
// }
RValue* game::qfl_Script_MenuState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState, self, other, result, argc, args);
    cls::MenuState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("MenuState"));
    frame.Line();
    qfl::Set(self, var::CONTAINER_Y, MenuState_Layout(frame, qfl::Literal<"MenuStateContainerY">()));
    qfl::Set(self, var::CONTAINER_X, MenuState_Layout(frame, qfl::Literal<"MenuStateContainerX">()));
    frame.Line();
    qfl::Set(self, var::mUIContainerY, frame.Call(qfl_Script_get_offset_y) + qfl::Get(self, var::CONTAINER_Y));
    frame.Line();
    const RValue container = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(150));
    qfl::Set(self, var::mUIContainer, container);
    QFLObject* list = qfl::ToObject(container);
    frame.Line();
    qfl::Set(list, var::vAnchor, qfl::Real(0));
    qfl::Set(list, var::hAnchor, MenuState_Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()));
    frame.Line();
    const RValue offset = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, offset, qfl::Real(0), qfl::Get(self, var::CONTAINER_X));
    frame.Call(fn::array_set, offset, qfl::Real(1), qfl::Get(self, var::mUIContainerY));
    qfl::Set(list, var::offset, offset);
    qfl::Set(list, var::mOptionSep, qfl::Real(32));
    frame.Line();
    const RValue indicator = frame.New(cls::UnlockIndicator);
    qfl::Set(self, var::mUnlockIndicator, indicator);
    frame.CallMember(indicator, var::UpdateVisibility);
    frame.Line();
    const bool desktop = qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop));
    qfl::Set(self, var::mMenuRevozor, desktop ? frame.New(cls::MenuRevozor) : qfl::Undefined());
    frame.Line();
    for (const qfl::MemberName* member : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton, &var::mMovementZone,
                                          &var::mUIContainerTouchBehavior, &var::mUIFlickerBehavior})
        qfl::Set(self, *member, qfl::Undefined());
    if (!desktop)
    {
        frame.Line();
        qfl::Set(self, var::mLeftButton, frame.New(cls::UIButton, spr::spr_btn_left.Ref(), spr::spr_btn_left_down.Ref()));
        qfl::Set(self, var::mRightButton,
                 frame.New(cls::UIButton, spr::spr_btn_right.Ref(), spr::spr_btn_right_down.Ref()));
        qfl::Set(self, var::mJumpButton, frame.New(cls::UIButton, spr::spr_btn_jump.Ref(), spr::spr_btn_jump_down.Ref()));
        frame.Line();
        qfl::Set(self, var::mMovementZone,
                 frame.New(cls::MovementInputZone, qfl::Real(0), qfl::Real(0), qfl::Get(self, var::mLeftButton),
                           qfl::Get(self, var::mRightButton)));
        frame.Line();
        qfl::Set(self, var::mUIContainerTouchBehavior, frame.New(cls::UIContainerTouchBehavior, container));
        frame.Line();
        const RValue buttons = frame.Call(fn::array_create, qfl::Real(3));
        frame.Call(fn::array_set, buttons, qfl::Real(0), qfl::Get(self, var::mLeftButton));
        frame.Call(fn::array_set, buttons, qfl::Real(1), qfl::Get(self, var::mRightButton));
        frame.Call(fn::array_set, buttons, qfl::Real(2), qfl::Get(self, var::mJumpButton));
        qfl::Set(self, var::mUIFlickerBehavior, frame.New(cls::UIFlickerBehavior, buttons));
    }
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mPaused, qfl::Bool(false));
    qfl::Set(self, var::mAchievementsReported, qfl::Bool(false));
    qfl::Set(self, var::mRoomInitialized, qfl::Bool(false));
    qfl::Set(self, var::mLeaving, qfl::Bool(false));
    return frame.Return();
}

// static OnEnter = function() { room_goto(menu); }
RValue* game::qfl_Script_OnEnter_40_anon_40_120_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_120_40_MenuState_40_MenuState, self, other, result,
                           argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::menu.Ref());
    return frame.Return();
}

// static OnRoomStart = function() {
//     if (!instance_exists(o_CameraMan)) instance_create(0, 0, o_CameraMan);
//     if (mRoomInitialized) return;
//     mRoomInitialized = true;
//     if (!saveData.playedTutorial) trigger_event(60, -4);
//     var bg = layer_background_get_id(layer_get_id("Background"));
//     if (saveData.backgroundIndex != -1) change_background_tile_specific(0, saveData.backgroundIndex);
//     layer_background_change(bg, backgroundTile);
//     trigger_event(2, -4);
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mUIContainer.AddOption(get_text("start_game"), method(self, MenuState_Start));
//     mUIContainer.AddOption(get_text("customization"), method(self, MenuState_Customization));
//     mUIContainer.AddOption(GetGameServicesName(), method(self, MenuState_GameServices));
//     mUIContainer.AddOption(get_text("stats"), method(self, MenuState_Stats));
//     mUIContainer.AddOption(get_text("settings"), method(self, MenuState_Settings));
//     mUIContainer.AddOption(get_text("credits"), method(self, MenuState_Credits));
//     if (is_targeting_desktop()) mUIContainer.AddOption(get_text("quit"), method(self, MenuState_Quit));
//     mUIContainer.Update(); UpdateLeaderboardOption(); adjust_button_margin(mMovementZone, mJumpButton);
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_300_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_300_40_MenuState_40_MenuState, self, other,
                           result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_CameraMan.Ref())))
        frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_CameraMan.Ref());
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mRoomInitialized))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mRoomInitialized, qfl::Bool(true));
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    if (!qfl::Truth(qfl::Get(save, var::playedTutorial))) MenuState_Post(frame, 60);
    frame.Line();
    const RValue bg =
        frame.Call(fn::layer_background_get_id, frame.Call(fn::layer_get_id, qfl::Literal<"Background">()));
    frame.Line();
    const RValue index = qfl::Get(save, var::backgroundIndex);
    if (!qfl::Equal(index, qfl::Real(-1)))
        frame.Call(qfl_Script_change_background_tile_specific, qfl::Real(0), index);
    frame.Line();
    frame.Call(fn::layer_background_change, bg, qfl::Global(glob::backgroundTile));
    frame.Line();
    MenuState_Post(frame, 2);
    frame.Line();
    frame.Call(qfl_Script_init_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    MenuState_AddOption(frame, self, MenuState_Text(frame, "start_game"), qfl_Script_MenuState_Start);
    MenuState_AddOption(frame, self, MenuState_Text(frame, "customization"), qfl_Script_MenuState_Customization);
    MenuState_AddOption(frame, self, frame.CallMember(self, var::GetGameServicesName), qfl_Script_MenuState_GameServices);
    MenuState_AddOption(frame, self, MenuState_Text(frame, "stats"), qfl_Script_MenuState_Stats);
    MenuState_AddOption(frame, self, MenuState_Text(frame, "settings"), qfl_Script_MenuState_Settings);
    MenuState_AddOption(frame, self, MenuState_Text(frame, "credits"), qfl_Script_MenuState_Credits);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
        MenuState_AddOption(frame, self, MenuState_Text(frame, "quit"), qfl_Script_MenuState_Quit);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::Update);
    frame.CallMember(self, var::UpdateLeaderboardOption);
    frame.Call(qfl_Script_adjust_button_margin, qfl::Get(self, var::mMovementZone), qfl::Get(self, var::mJumpButton));
    return frame.Return();
}

// function() {   (the "start_game" option, bound to the menu)
//     if (mLeaving) return;
//     with (o_Leaderboard) mSessionHighscore = 0;
//     if (should_unlock_mode(1)) { mLeaving = true; gameStateManager.ChangeState(new PhantomModeUnlockState()); }
//     else if (should_unlock_mode(2)) { mLeaving = true; gameStateManager.ChangeState(new BarrageModeUnlockState()); }
//     else if ((saveData.unlockedModes & 6) == 0) {
//         trigger_event(29, -4); trigger_event(3, -4); mLeaving = true;
//         gameStateManager.PushState(new TransitOutState(method(self, MenuState_StartCallback)));
//     } else {
//         mPaused = true; trigger_event(33, -4); mLeaving = true;
//         gameStateManager.PushState(new ModeSelectionState(mLeftButton, mRightButton, mJumpButton, mMovementZone, mMenuRevozor));
//     }
// }
// "Only classic open" is tested as no other mode's bit: a save holding 0, 4 or 5 must not open the
// mode selection with a locked phantom page, nor one with classic alone.
RValue* game::qfl_Script_MenuState_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState_Start, self, other, result, argc, args);
    frame.Line();
    if (MenuState_Leaving(self)) return frame.Return();
    frame.Line();
    for (qfl::With with(frame, obj::o_Leaderboard.Ref()); with.Next();)
        qfl::Set(frame.Self(), var::mSessionHighscore, qfl::Real(0));
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_should_unlock_mode, qfl::Real(1))))
    {
        MenuState_Leave(self);
        frame.CallMember(states, var::ChangeState, frame.New(cls::PhantomModeUnlockState));
        return frame.Return();
    }
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_should_unlock_mode, qfl::Real(2))))
    {
        MenuState_Leave(self);
        frame.CallMember(states, var::ChangeState, frame.New(cls::BarrageModeUnlockState));
        return frame.Return();
    }
    frame.Line();
    const RValue bits = frame.Call(fn::int64, qfl::Get(qfl::Global(glob::saveData), var::unlockedModes));
    if ((RValue_ToInt64(&bits) & 6) == 0)
    {
        frame.Line();
        MenuState_Post(frame, 29);
        MenuState_Post(frame, 3);
        MenuState_Leave(self);
        RValue callback;
        qfl::MakeMethod(&callback, qfl_Script_MenuState_StartCallback, self);
        frame.CallMember(states, var::PushState, frame.New(cls::TransitOutState, callback));
        return frame.Return();
    }
    frame.Line();
    qfl::Set(self, var::mPaused, qfl::Bool(true));
    MenuState_Post(frame, 33);
    MenuState_Open(frame, self,
                   frame.New(cls::ModeSelectionState, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                             qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone),
                             qfl::Get(self, var::mMenuRevozor)));
    return frame.Return();
}

// function() {   (the transition's callback of a classic start, bound to the menu)
//     gameStateManager.PopState();
//     gameStateManager.ChangeState(saveData.playedTutorial ? new GamePlayState() : new Tutorial1State());
// }
// The transition has already taken itself off: the one pop removes the menu.
RValue* game::qfl_Script_MenuState_StartCallback(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState_StartCallback, self, other, result, argc, args);
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    frame.CallMember(states, var::PopState);
    frame.Line();
    const bool played = qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::playedTutorial));
    frame.CallMember(states, var::ChangeState, played ? frame.New(cls::GamePlayState) : frame.New(cls::Tutorial1State));
    return frame.Return();
}

// function() {   (the "customization" option)
//     if (mLeaving) return;
//     mPaused = true;
//     gameStateManager.PushState(new CharactersState(mLeftButton, mRightButton, mJumpButton, mMovementZone, mMenuRevozor));
// }
RValue* game::qfl_Script_MenuState_Customization(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState_Customization, self, other, result, argc, args);
    frame.Line();
    if (MenuState_Leaving(self)) return frame.Return();
    frame.Line();
    MenuState_Open(frame, self,
                   frame.New(cls::CharactersState, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                             qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone),
                             qfl::Get(self, var::mMenuRevozor)));
    return frame.Return();
}

// function() { if (mLeaving) return; trigger_event(72, {}); }   (the game-service option)
RValue* game::qfl_Script_MenuState_GameServices(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState_GameServices, self, other, result, argc, args);
    frame.Line();
    if (MenuState_Leaving(self)) return frame.Return();
    MenuState_PostEmpty(frame, 72);
    return frame.Return();
}

// function() {   (the "stats" option)
//     if (mLeaving) return;
//     mPaused = true;
//     gameStateManager.PushState(new StatsState(mLeftButton, mRightButton, mJumpButton, mMovementZone, mMenuRevozor));
// }
RValue* game::qfl_Script_MenuState_Stats(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState_Stats, self, other, result, argc, args);
    frame.Line();
    if (MenuState_Leaving(self)) return frame.Return();
    frame.Line();
    MenuState_Open(frame, self,
                   frame.New(cls::StatsState, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                             qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone),
                             qfl::Get(self, var::mMenuRevozor)));
    return frame.Return();
}

// function() {   (the "settings" option)
//     if (mLeaving) return;
//     mPaused = true;
//     if (is_targeting_desktop()) gameStateManager.PushState(new DesktopSettingsState(0, mMenuRevozor));
//     else gameStateManager.PushState(new SettingsState(mLeftButton, mRightButton, mJumpButton, mMovementZone));
// }
RValue* game::qfl_Script_MenuState_Settings(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState_Settings, self, other, result, argc, args);
    frame.Line();
    if (MenuState_Leaving(self)) return frame.Return();
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
        MenuState_Open(frame, self, frame.New(cls::DesktopSettingsState, qfl::Real(0), qfl::Get(self, var::mMenuRevozor)));
    else
        MenuState_Open(frame, self,
                       frame.New(cls::SettingsState, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                                 qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone)));
    return frame.Return();
}

// function() {   (the "credits" option)
//     if (mLeaving) return;
//     mPaused = true;
//     gameStateManager.PushState(new CreditsState(mLeftButton, mRightButton, mJumpButton, mMovementZone, mMenuRevozor));
// }
RValue* game::qfl_Script_MenuState_Credits(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState_Credits, self, other, result, argc, args);
    frame.Line();
    if (MenuState_Leaving(self)) return frame.Return();
    frame.Line();
    MenuState_Open(frame, self,
                   frame.New(cls::CreditsState, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                             qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone),
                             qfl::Get(self, var::mMenuRevozor)));
    return frame.Return();
}

// function() { if (mLeaving) return; mPaused = true; gameStateManager.PushState(new QuitState(mMenuRevozor)); }
RValue* game::qfl_Script_MenuState_Quit(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuState_Quit, self, other, result, argc, args);
    frame.Line();
    if (MenuState_Leaving(self)) return frame.Return();
    frame.Line();
    MenuState_Open(frame, self, frame.New(cls::QuitState, qfl::Get(self, var::mMenuRevozor)));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mLeaving = false;
//     if (!mAchievementsReported && leaderboard != undefined && leaderboard.IsUserAutheticated()
//         && (!saveData.cloudSave || IsCloudDataLoaded())) {
//         mAchievementsReported = true; trigger_event(71, {}); with (o_Leaderboard) alarm[0] = 10;
//     }
//     if (!saveData.askedForRating && saveData.highscore >= 35 && is_mobile()) {
//         MobileReview_Show(); saveData.askedForRating = true; saveData.SaveToFile();
//     }
//     mElapsed += dt2;
//     mUIContainer.offset[1] = mUIContainerY + 2 * sin(2 * mElapsed);
//     UpdateLeaderboardOption();
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mUIContainer.Update();
//     if (mUIContainerTouchBehavior != undefined) mUIContainerTouchBehavior.Update();
//     if (mUIFlickerBehavior != undefined) mUIFlickerBehavior.Update();
//     if (inputManager.CheckButtonPressed("up")) mUIContainer.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mUIContainer.NextOption(1);
//     if (!mLeaving && inputManager.CheckButtonPressed("select")) {
//         if (mUIContainer.mIndex != 0) trigger_event(33, -4);
//         mUIContainer.SelectCurrentOption();
//     }
//     titleMusicManager.Update();
// }
// The latch opens again at the start of each frame the menu runs; an option that a tap ran this
// frame keeps "select" from running a second one.
RValue* game::qfl_Script_OnUpdate_40_anon_40_400_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_400_40_MenuState_40_MenuState, self, other, result,
                           argc, args);
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(false));
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mAchievementsReported)) && MenuState_SignedIn(frame) &&
        (!qfl::Truth(qfl::Get(save, var::cloudSave)) || qfl::Truth(frame.CallMember(self, var::IsCloudDataLoaded))))
    {
        frame.Line();
        qfl::Set(self, var::mAchievementsReported, qfl::Bool(true));
        MenuState_PostEmpty(frame, 71);
        for (qfl::With with(frame, obj::o_Leaderboard.Ref()); with.Next();)
            frame.Call(fn::alarm_set, qfl::Real(0), qfl::Real(10));
    }
    frame.Line();
    if (!qfl::Truth(qfl::Get(save, var::askedForRating)) &&
        qfl::GreaterEqual(qfl::Get(save, var::highscore), qfl::Real(kMenuReviewScore)) &&
        qfl::Truth(frame.Call(qfl_Script_is_mobile)))
    {
        frame.Line();
        frame.Call(fn::MobileReview_Show);
        qfl::Set(qfl::ToObject(save), var::askedForRating, qfl::Bool(true));
        frame.CallMember(save, var::SaveToFile);
    }
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    const RValue container = qfl::Get(self, var::mUIContainer);
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(container, var::offset), qfl::Real(1),
               qfl::Get(self, var::mUIContainerY) + frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 2.0) * 2.0);
    frame.Line();
    frame.CallMember(self, var::UpdateLeaderboardOption);
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    frame.CallMember(container, var::Update);
    for (const qfl::MemberName* member : {&var::mUIContainerTouchBehavior, &var::mUIFlickerBehavior})
    {
        const RValue& behavior = qfl::Get(self, *member);
        if (!qfl::IsUndefined(behavior)) frame.CallMember(behavior, var::Update);
    }
    frame.Line();
    if (MenuState_Pressed(frame, qfl::Literal<"up">()))
        frame.CallMember(container, var::NextOption, qfl::Real(-1));
    else if (MenuState_Pressed(frame, qfl::Literal<"down">()))
        frame.CallMember(container, var::NextOption, qfl::Real(1));
    frame.Line();
    if (!MenuState_Leaving(self) && MenuState_Pressed(frame, qfl::Literal<"select">()))
    {
        if (!qfl::Equal(qfl::Get(container, var::mIndex), qfl::Real(0))) MenuState_Post(frame, 33);
        frame.CallMember(container, var::SelectCurrentOption);
    }
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    return frame.Return();
}

// static OnDraw = function() {
//     if (mMenuRevozor != undefined) mMenuRevozor.Draw();
//     if (!mPaused) {
//         mUIContainer.Draw();
//         var option = ds_list_find_value(mUIContainer.elements, 1);
//         if (!option.mIsHighlighted)
//             mUnlockIndicator.Draw(option.x + 0.5 * option.GetStringWidth("customization") + 12,
//                                   option.y + 0.5 * option.GetStringHeight("x") + 1);
//     }
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// }
// (Before the first room start the list is empty and there is no option to mark.)
RValue* game::qfl_Script_OnDraw_40_anon_40_500_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_500_40_MenuState_40_MenuState, self, other, result,
                           argc, args);
    frame.Line();
    const RValue& mascot = qfl::Get(self, var::mMenuRevozor);
    if (!qfl::IsUndefined(mascot)) frame.CallMember(mascot, var::Draw);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mPaused)))
    {
        frame.Line();
        frame.CallMember(qfl::Get(self, var::mUIContainer), var::Draw);
        frame.Line();
        const RValue option = MenuState_Option(frame, self, 1);
        const RValue& indicator = qfl::Get(self, var::mUnlockIndicator);
        if (qfl::ToObject(option) != nullptr && !qfl::IsUndefined(indicator) &&
            !qfl::Truth(qfl::Get(option, var::mIsHighlighted)))
        {
            const RValue width = frame.CallMember(option, var::GetStringWidth, qfl::Literal<"customization">());
            const RValue height = frame.CallMember(option, var::GetStringHeight, qfl::Literal<"x">());
            frame.CallMember(indicator, var::Draw, qfl::Get(option, var::x) + width * 0.5 + 12.0,
                             qfl::Get(option, var::y) + height * 0.5 + 1.0);
        }
    }
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
        frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton));
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
//     if (message.evt == 31 && mUIFlickerBehavior != undefined) mUIFlickerBehavior.Flicker();
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_200_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_200_40_MenuState_40_MenuState, self, other, result,
                           argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    const RValue& mascot = qfl::Get(self, var::mMenuRevozor);
    if (!qfl::IsUndefined(mascot)) frame.CallMember(mascot, var::OnEvent, message);
    frame.Line();
    const RValue& flicker = qfl::Get(self, var::mUIFlickerBehavior);
    if (qfl::Equal(qfl::Get(message, var::evt), qfl::Real(31)) && !qfl::IsUndefined(flicker))
        frame.CallMember(flicker, var::Flicker);
    return frame.Return();
}

// static OnPause = function() {
//     if (mUIFlickerBehavior != undefined && mUIFlickerBehavior.IsFlickering()) mUIFlickerBehavior.StopFlickering();
// }
RValue* game::qfl_Script_OnPause_40_anon_40_600_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_600_40_MenuState_40_MenuState, self, other, result,
                           argc, args);
    frame.Line();
    const RValue& flicker = qfl::Get(self, var::mUIFlickerBehavior);
    if (!qfl::IsUndefined(flicker) && qfl::Truth(frame.CallMember(flicker, var::IsFlickering)))
        frame.CallMember(flicker, var::StopFlickering);
    return frame.Return();
}

// static OnResume = function() {
//     mPaused = false;
//     mUIContainer.Update();
//     mUIContainerY = get_offset_y() + CONTAINER_Y;
//     mUIContainer.offset = [CONTAINER_X, mUIContainerY];
//     mUIContainer.Update(0);
//     var texts = [get_text("start_game"), get_text("customization"), GetGameServicesName(),
//                  get_text("stats"), get_text("settings"), get_text("credits")];
//     for (var i = 0; i < 6; i++) ds_list_find_value(mUIContainer.elements, i).mText = texts[i];
//     if (is_targeting_desktop()) ds_list_find_value(mUIContainer.elements, 6).mText = get_text("quit");
//     mUnlockIndicator.UpdateVisibility();
// }
// (A menu resumed before its first room start has no options yet: only the ones there are renamed.)
RValue* game::qfl_Script_OnResume_40_anon_40_700_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_700_40_MenuState_40_MenuState, self, other, result,
                           argc, args);
    frame.Line();
    qfl::Set(self, var::mPaused, qfl::Bool(false));
    const RValue container = qfl::Get(self, var::mUIContainer);
    frame.Line();
    frame.CallMember(container, var::Update);
    frame.Line();
    qfl::Set(self, var::mUIContainerY, frame.Call(qfl_Script_get_offset_y) + qfl::Get(self, var::CONTAINER_Y));
    frame.Line();
    const RValue offset = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, offset, qfl::Real(0), qfl::Get(self, var::CONTAINER_X));
    frame.Call(fn::array_set, offset, qfl::Real(1), qfl::Get(self, var::mUIContainerY));
    qfl::Set(qfl::ToObject(container), var::offset, offset);
    frame.Line();
    frame.CallMember(container, var::Update, qfl::Real(0));
    frame.Line();
    const RValue texts[] = {MenuState_Text(frame, "start_game"), MenuState_Text(frame, "customization"),
                            frame.CallMember(self, var::GetGameServicesName), MenuState_Text(frame, "stats"),
                            MenuState_Text(frame, "settings"), MenuState_Text(frame, "credits")};
    const RValue elements = qfl::Get(container, var::elements);
    const RValue count = frame.Call(fn::ds_list_size, elements);
    for (int32_t i = 0; i < 6 && qfl::Less(qfl::Real(i), count); ++i)
        qfl::Set(qfl::ToObject(MenuState_Option(frame, self, i)), var::mText, texts[i]);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)) && qfl::Greater(count, qfl::Real(6)))
        qfl::Set(qfl::ToObject(MenuState_Option(frame, self, 6)), var::mText, MenuState_Text(frame, "quit"));
    frame.Line();
    const RValue& indicator = qfl::Get(self, var::mUnlockIndicator);
    if (!qfl::IsUndefined(indicator)) frame.CallMember(indicator, var::UpdateVisibility);
    return frame.Return();
}

// static OnExit = function() { mUnlockIndicator = undefined; mUIContainer.Cleanup(); }
// A menu that exits is never entered again (every way back builds a new one): its option list
// gives its two lists back, which each round from the menu would otherwise leave behind.
RValue* game::qfl_Script_OnExit_40_anon_40_800_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_800_40_MenuState_40_MenuState, self, other, result,
                           argc, args);
    frame.Line();
    qfl::Set(self, var::mUnlockIndicator, qfl::Undefined());
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::Cleanup);
    return frame.Return();
}

// static OnResize = function() {
//     CONTAINER_X = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mUIContainer.offset[0] = CONTAINER_X;
// }
RValue* game::qfl_Script_OnResize_40_anon_40_900_40_MenuState_40_MenuState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_900_40_MenuState_40_MenuState, self, other, result,
                           argc, args);
    frame.Line();
    qfl::Set(self, var::CONTAINER_X, MenuState_Layout(frame, qfl::Literal<"MenuStateContainerX">()));
    const RValue container = qfl::Get(self, var::mUIContainer);
    frame.Line();
    qfl::Set(qfl::ToObject(container), var::hAnchor, MenuState_Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(container, var::offset), qfl::Real(0), qfl::Get(self, var::CONTAINER_X));
    return frame.Return();
}

// static GetGameServicesName = function() {
//     return is_targeting_desktop() ? get_text("leaderboard") : get_text("game_center");
// }
RValue* game::qfl_Script_GetGameServicesName_40_anon_40_1000_40_MenuState_40_MenuState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetGameServicesName_40_anon_40_1000_40_MenuState_40_MenuState, self, other,
                           result, argc, args);
    frame.Line();
    const bool desktop = qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop));
    return frame.Return(MenuState_Text(frame, desktop ? "leaderboard" : "game_center"));
}

// static IsCloudDataLoaded = function() {
//     if (instance_exists(o_CloudSaveController)) return o_CloudSaveController.mCloudSaveLoaded;
//     return false;
// }
RValue* game::qfl_Script_IsCloudDataLoaded_40_anon_40_1100_40_MenuState_40_MenuState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IsCloudDataLoaded_40_anon_40_1100_40_MenuState_40_MenuState, self, other,
                           result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_CloudSaveController.Ref()); with.Next();)
        return frame.Return(qfl::Bool(qfl::Truth(qfl::Get(frame.Self(), var::mCloudSaveLoaded))));
    return frame.Return(qfl::Bool(false));
}

// static UpdateLeaderboardOption = function() {
//     var option = ds_list_find_value(mUIContainer.elements, 2);
//     if (leaderboard != undefined && leaderboard.IsUserAutheticated()) {
//         option.mDefaultColor = 0xABBEA3; option.mHighlightColor = 0x24CBDD;
//     } else { option.mDefaultColor = 0x696970; option.mHighlightColor = 0x3D319B; }
// }
RValue* game::qfl_Script_UpdateLeaderboardOption_40_anon_40_1200_40_MenuState_40_MenuState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UpdateLeaderboardOption_40_anon_40_1200_40_MenuState_40_MenuState, self,
                           other, result, argc, args);
    frame.Line();
    QFLObject* option = qfl::ToObject(MenuState_Option(frame, self, 2));
    if (option == nullptr) return frame.Return();
    frame.Line();
    const bool available = MenuState_SignedIn(frame);
    qfl::Set(option, var::mDefaultColor, qfl::Real(available ? 0xABBEA3 : 0x696970));
    qfl::Set(option, var::mHighlightColor, qfl::Real(available ? 0x24CBDD : 0x3D319B));
    return frame.Return();
}

// function UnlockIndicator() constructor {
//     static UpdateVisibility = ...; static Draw = ...;
//     visible = false; mElapsed = 0;
// }
RValue* game::qfl_Script_UnlockIndicator(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UnlockIndicator, self, other, result, argc, args);
    cls::UnlockIndicator.Prologue(self);
    frame.Line();
    qfl::Set(self, var::visible, qfl::Bool(false));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    return frame.Return();
}

// static UpdateVisibility = function() {
//     if (!saveData.playedTutorial) { visible = false; return; }
//     var t = saveData.tickets;
//     visible = (get_random_locked_character() != -1 && t >= get_unlock_cost())
//            || (get_random_locked_rotodisc() != -1 && t >= get_rotodisc_unlock_cost())
//            || (get_random_locked_background() != -1 && t >= get_background_unlock_cost());
// }
RValue* game::qfl_Script_UpdateVisibility_40_anon_40_100_40_UnlockIndicator_40_MenuState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UpdateVisibility_40_anon_40_100_40_UnlockIndicator_40_MenuState, self,
                           other, result, argc, args);
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    if (!qfl::Truth(qfl::Get(save, var::playedTutorial)))
    {
        qfl::Set(self, var::visible, qfl::Bool(false));
        return frame.Return();
    }
    frame.Line();
    const RValue tickets = qfl::Get(save, var::tickets);
    const auto affordable = [&](CompiledScriptFunction locked, CompiledScriptFunction cost) {
        return !qfl::Equal(frame.Call(locked), qfl::Real(-1)) && qfl::GreaterEqual(tickets, frame.Call(cost));
    };
    const bool visible = affordable(qfl_Script_get_random_locked_character, qfl_Script_get_unlock_cost) ||
                         affordable(qfl_Script_get_random_locked_rotodisc, qfl_Script_get_rotodisc_unlock_cost) ||
                         affordable(qfl_Script_get_random_locked_background, qfl_Script_get_background_unlock_cost);
    qfl::Set(self, var::visible, qfl::Bool(visible));
    return frame.Return();
}

// static Draw = function(_x, _y) {
//     if (!visible) return;
//     mElapsed += dt2;
//     var dx = 0.25 * sin(20 * mElapsed), dy = 0.25 * cos(20.1 * mElapsed);
//     draw_sprite(spr_unlock_indicator, 0, _x + dx, _y + dy);
//     var src = gpu_get_blendmode_src(), dest = gpu_get_blendmode_dest();
//     var srcalpha = gpu_get_blendmode_srcalpha(), destalpha = gpu_get_blendmode_destalpha();
//     var blending = gpu_get_blendenable();
//     gpu_set_blendmode(bm_add);
//     draw_sprite_ext(spr_unlock_indicator, 0, _x + dx, _y + dy, 1, 1, 0, c_white, 0.25 + 0.25 * sin(6 * mElapsed));
//     gpu_set_blendmode_ext_sepalpha(src, dest, srcalpha, destalpha);
//     gpu_set_blendenable(blending);
// }
// The caller's blend goes back whole: the four factors and the switch (the credits leave custom
// factors set, which a blend mode number cannot name). The factors are read one by one, so that the
// indicator makes no array each frame.
RValue* game::qfl_Script_Draw_40_anon_40_200_40_UnlockIndicator_40_MenuState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_UnlockIndicator_40_MenuState, self, other, result,
                           argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::visible))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    const RValue elapsed = qfl::Get(self, var::mElapsed);
    frame.Line();
    const RValue x = frame.Arg(0) + frame.Call(fn::sin, elapsed * 20.0) * 0.25;
    const RValue y = frame.Arg(1) + frame.Call(fn::cos, elapsed * 20.1) * 0.25;
    frame.Line();
    frame.Call(fn::draw_sprite, spr::spr_unlock_indicator.Ref(), qfl::Real(0), x, y);
    frame.Line();
    const RValue src = frame.Call(fn::gpu_get_blendmode_src);
    const RValue dest = frame.Call(fn::gpu_get_blendmode_dest);
    const RValue srcalpha = frame.Call(fn::gpu_get_blendmode_srcalpha);
    const RValue destalpha = frame.Call(fn::gpu_get_blendmode_destalpha);
    const RValue blending = frame.Call(fn::gpu_get_blendenable);
    frame.Line();
    frame.Call(fn::gpu_set_blendmode, qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_unlock_indicator.Ref(), qfl::Real(0), x, y, qfl::Real(1), qfl::Real(1),
               qfl::Real(0), qfl::Real(0xFFFFFF), frame.Call(fn::sin, elapsed * 6.0) * 0.25 + 0.25);
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, src, dest, srcalpha, destalpha);
    frame.Call(fn::gpu_set_blendenable, blending);
    return frame.Return();
}

// scripts/MenuState (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_MenuState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_MenuState, self, other, result, argc, args);
    return frame.Return();
}
