// scripts/GameOverState: the result screen of a round, pushed above the play state, which it does not
// block (the play state keeps running and drawing beneath it). On entry it books the round into the
// save data (the mode's rounds, rotodiscs and best score, the tickets earned), reports the score on
// the bus, saves, and tweens its read-outs and options in. Its options restart the mode, open the
// leaderboards (a page of their own when signed in) or quit to the menu, both leaving through the
// cloud transition and a sponsor screen when an interstitial is due. The screen leaves once: after
// its first leaving push it ignores its options and does nothing more in that frame. Both option
// lists are released when it exits.
#include "../Game.h"

namespace
{
// Colour pairs for the leaderboard option: default first, then highlighted.
// UpdateLeaderboardOption picks the available pair while the player is signed in and the
// unavailable pair otherwise. The choice only recolours the entry; it can still be selected when
// greyed, and GameOverState_Leaderboard then takes another route.
constexpr double kGameOverAvailableDefault = 0xABBEA3, kGameOverAvailableHighlight = 0x24CBDD;
constexpr double kGameOverUnavailableDefault = 0x696970, kGameOverUnavailableHighlight = 0x3D319B;

// Reads the latch afresh on every call. Callers must not keep the answer across a container update
// or a handler call, because either may start the leaving push in the middle of a frame.
bool GameOverState_Leaving(QFLObject* self)
{
    return qfl::Truth(qfl::Get(self, game::var::mLeaving));
}

// Asks the input manager by button name, so the text has to match the names it knows: OnUpdate
// passes "up", "down" and "select".
bool GameOverState_Pressed(const qfl::Frame& frame, const char* button)
{
    using namespace game;
    return qfl::Truth(
        frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text(button)));
}

// leaderboard != undefined && leaderboard.IsUserAutheticated()
bool GameOverState_SignedIn(const qfl::Frame& frame)
{
    using namespace game;
    const RValue& board = qfl::Global(glob::leaderboard);
    // The order of the two tests matters: the leaderboard global can be undefined, and the
    // short-circuit keeps the member call from being made on it. An undefined leaderboard
    // therefore counts as signed out.
    return !qfl::IsUndefined(board) && qfl::Truth(frame.CallMember(board, var::IsUserAutheticated));
}

// Sends an event that carries no data. The -4 fills the argument in which GameOverState_ShowBoard
// and the score report in OnEnter pass a struct instead.
void GameOverState_Post(const qfl::Frame& frame, double event)
{
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(event), qfl::Real(-4));
}

// trigger_event(64, { showall: false, index: index, mode: mMode });
void GameOverState_ShowBoard(const qfl::Frame& frame, QFLObject* self, double index)
{
    using namespace game;
    // A new struct is built for each request. The index selects the board: GameOverState_AllTime
    // and GameOverState_Leaderboard pass 0, GameOverState_Daily passes 1. The mode travels along,
    // so the request concerns the mode just played.
    RValue request;
    QFLObject* made = RValue_NewStruct(&request);
    Struct_InitPlain(made);
    qfl::Set(made, var::showall, qfl::Bool(false));
    qfl::Set(made, var::index, qfl::Real(index));
    qfl::Set(made, var::mode, qfl::Get(self, var::mMode));
    frame.Call(qfl_Script_trigger_event, qfl::Real(64), request);
}

// container.AddOption(get_text(key), method(self, handler));
void GameOverState_AddOption(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& container,
                             const char* key, CompiledScriptFunction handler)
{
    using namespace game;
    // The handler is bound to this state, which is why the option callbacks can use self to reach
    // mLeaving, mMode and mPageIndex when the container runs them later. Options are appended, so
    // the order of the calls is the order of the entries; UpdateLeaderboardOption depends on it.
    RValue action;
    qfl::MakeMethod(&action, handler, self);
    frame.CallMember(qfl::Get(self, container), var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text(key)),
                     action);
}

// The container of the page shown.
RValue GameOverState_PageContainer(QFLObject* self)
{
    using namespace game;
    // Whatever is not PAGE_STANDARD counts as the leaderboard page. The result is undefined once
    // OnExit has cleared both fields, so a caller that may run after that has to test it, as
    // OnDraw does.
    return qfl::Equal(qfl::Get(self, var::mPageIndex), qfl::Get(self, var::PAGE_STANDARD))
               ? qfl::Get(self, var::mUIContainer)
               : qfl::Get(self, var::mLeaderboardContainer);
}

// DoTween(self, EaseOutBack, delay, duration, member, from, to, onFinish, onStart);
void GameOverState_Tween(const qfl::Frame& frame, QFLObject* self, double delay, double duration, const char* member,
                         const RValue& from, const RValue& to, const RValue& onFinish = qfl::Undefined(),
                         const RValue& onStart = qfl::Undefined())
{
    using namespace game;
    // The field to animate is named by text, not by a MemberName, so renaming one of the tweened
    // members means changing its string in OnEnter as well. The easing function needs no instance
    // and is bound to none. The two callbacks are optional; undefined stands for no callback.
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(delay), qfl::Real(duration), qfl::Text(member),
               from, to, onFinish, onStart);
}

// The save fields a mode books its round into; barrage keeps no sudden-death count.
struct GameOverStateModeFields
{
    // Each entry points to the name of a save field, not to its value, so the same booking code in
    // OnEnter can read and write whichever field belongs to the mode.
    const qfl::MemberName* rotos;
    const qfl::MemberName* deaths;
    const qfl::MemberName* best;
    // Null when the mode has no such counter, so it must be tested before it is dereferenced.
    const qfl::MemberName* suddenDeaths;
};
const GameOverStateModeFields* GameOverState_Fields(const RValue& mode)
{
    using namespace game;
    // The row number is the mode number: 0 uses the plain fields, 1 the phantom ones, 2 the
    // barrage ones. Reordering rows would book rounds into another mode's records, and a new mode
    // needs both a row here and a higher loop bound below. The table is static, so the returned
    // pointers stay valid.
    static const GameOverStateModeFields kFields[] = {
        {&var::totalRotos, &var::totalDeaths, &var::highscore, &var::suddenDeathCount},
        {&var::phantomTotalRotos, &var::phantomTotalDeaths, &var::phantomHighscore, &var::phantomSuddenDeathCount},
        {&var::barrageTotalRotos, &var::barrageTotalDeaths, &var::barrageHighscore, nullptr}};
    for (int32_t i = 0; i < 3; ++i)
        if (qfl::Equal(mode, qfl::Real(i))) return &kFields[i];
    // An unknown mode gives null. OnEnter then skips the rounds, rotodiscs and best score but
    // still books the tickets, and OnDraw shows a best score of 0.
    return nullptr;
}

// The leaving push: latched first, so that a second handler in this frame does nothing.
void GameOverState_Leave(const qfl::Frame& frame, QFLObject* self, CompiledScriptFunction callback)
{
    using namespace game;
    // The latch is set before anything is built or pushed, so handlers reached during the push
    // already see it. The constructor starts it at false, and each new round's result gets its own
    // new state.
    qfl::Set(self, var::mLeaving, qfl::Bool(true));
    RValue continuation;
    // Binding the callback to this state lets the restart callback still find the round's mMode
    // after the transition has covered the screen.
    qfl::MakeMethod(&continuation, callback, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::TransitOutState, continuation));
}

// if (should_show_interstitial_ad()) { saveData.SaveToFile();
//     gameStateManager.ChangeState(saveData.adMode == 0 ? new SponsorState(ctor, arg) : new SponsorAutoState(ctor, arg));
//     return true; } return false;
bool GameOverState_Sponsor(const qfl::Frame& frame, CompiledScriptFunction ctor, const RValue& argument)
{
    using namespace game;
    // Returns true when it has already changed the state; the caller must then return at once, or
    // a second ChangeState would replace the sponsor screen. On false nothing has been saved or
    // changed, and the caller goes on to its own target.
    if (!qfl::Truth(frame.Call(qfl_Script_should_show_interstitial_ad))) return false;
    const RValue save = qfl::Global(glob::saveData);
    // The save file is written before the sponsor screen takes over, so progress is on disk
    // whatever happens while that screen is shown.
    frame.CallMember(save, var::SaveToFile);
    RValue constructor;
    // The next state is handed over as a constructor function plus its argument rather than as a
    // finished object, so it is not created here. GameOverState_RestartCallback passes the mode as
    // the argument; GameOverState_QuitCallback has none to give and passes undefined.
    qfl::MakeMethod(&constructor, ctor, nullptr);
    const RValue sponsor = qfl::Equal(qfl::Get(save, var::adMode), qfl::Real(0))
                               ? frame.New(cls::SponsorState, constructor, argument)
                               : frame.New(cls::SponsorAutoState, constructor, argument);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, sponsor);
    return true;
}
// A ticket count in tenths: t = round(v * 10); string(t div 10), then "." and t mod 10 when not 0.
// Counted in whole tenths, 4.95 reads "5" where floor and round of the fraction would read "4.10".
RValue GameOverState_TicketText(const qfl::Frame& frame, const RValue& value)
{
    using namespace game;
    // Rounding to whole tenths comes first, and the digits are then split from that integer. For
    // 12.3 the tenths are 123, the whole part is floor(12.3) = 12 and the rest is 123 - 120 = 3,
    // which gives "12.3". For 12 the rest is 0 and the text is just "12".
    const RValue tenths = frame.Call(fn::round, value * 10);
    const RValue whole = frame.Call(fn::floor, tenths / 10);
    const RValue tenth = tenths - whole * 10;
    const RValue text = frame.Call(fn::string, whole);
    return qfl::Equal(tenth, qfl::Real(0)) ? text : text + qfl::Text(".") + frame.Call(fn::string, tenth);
}

// draw_text_transformed_color(x, y, text, scale, scale, 0, 0x1A1A1A x4, 0.25);
void GameOverState_Shadow(const qfl::Frame& frame, const RValue& x, const RValue& y, const RValue& text,
                          const RValue& scale)
{
    using namespace game;
    // One colour is passed for all four corners, so the shadow is flat. Font and alignment are not
    // set here; the helper relies on the draw state OnDraw has set up before the shadow pass.
    const RValue shadow = qfl::Real(0x1A1A1A);
    frame.Call(fn::draw_text_transformed_color, x, y, text, scale, scale, qfl::Real(0), shadow, shadow, shadow, shadow,
               qfl::Real(0.25));
}

// draw_outline_text(x, y, text, scale, colour, width);
void GameOverState_Outline(const qfl::Frame& frame, const RValue& x, const RValue& y, const RValue& text,
                           const RValue& scale, double colour, double width)
{
    // Colour and width are plain numbers here, which suits the fixed captions. The flickering
    // "HIGHSCORE" and "NEW" texts get their colour from make_colour_rgb as a script value, so
    // OnDraw calls draw_outline_text directly for them.
    frame.Call(game::qfl_Script_draw_outline_text, x, y, text, scale, qfl::Real(colour), qfl::Real(width));
}
RValue GameOverState_Shade(const qfl::Frame& frame)
{
    // One colour channel between 150 and 210, both ends included. It is drawn anew on each call,
    // so a caption built from three of these changes its tint on every drawn frame.
    return frame.Call(game::fn::irandom_range, qfl::Real(150), qfl::Real(210));
}
} // namespace

// function GameOverState(_score, _jumpOverCount, _isSuddenDeath, _leftButton, _rightButton, _jumpButton, _mode)
//     : GameState() constructor {
//     mMode = _mode; mScore = _score; mJumpOverCount = _jumpOverCount; mIsSuddenDeath = _isSuddenDeath;
//     mBlocking = false;
//     mElapsed = 0;
//     mScoreLabelScale = 0; mScoreScale = 0; mScoreScaleAdditional = 1;
//     mRankLabelScale = 0; mRankScale = 0; mTicketScale = 0;
//     PAGE_STANDARD = 0; PAGE_LEADERBOARDS = 1; mPageIndex = PAGE_STANDARD;
//     mUIContainer = new SelectableOptionsContainer(160, 60);
//     mUIContainer.vAnchor = 1; mUIContainer.hAnchor = 1;
//     mUIContainerY = (get_screen_bottom() - get_screen_top()) / 2 + mUIContainer.height / 2 + 10;
//     mUIContainer.offset = [0, mUIContainerY];
//     mLeaderboardContainer = new SelectableOptionsContainer(160, 60);
//     mLeaderboardContainer.vAnchor = 1; mLeaderboardContainer.hAnchor = 1;
//     mLeaderboardContainer.offset = [0, mUIContainerY];
//     mUIContainerTouchBehavior = new UIContainerTouchBehavior(mUIContainer);
//     mUIFlickerBehavior = new UIFlickerBehavior([_leftButton, _rightButton, _jumpButton]);
//     mIsElementsTweenedIn = false;
//     mConfettiRenderer = undefined;
//     mLeaving = false;
// }
RValue* game::qfl_Script_GameOverState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameOverState, self, other, result, argc, args);
    // The GameState part is set up first, so the assignments below, such as mBlocking, come after
    // the parent's and win over its defaults.
    cls::GameOverState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    // The mode is the last of the seven arguments although it is stored first. Arguments 3 to 5
    // are the on-screen buttons, used further down for the flicker behaviour.
    qfl::Set(self, var::mMode, frame.Arg(6));
    qfl::Set(self, var::mScore, frame.Arg(0));
    qfl::Set(self, var::mJumpOverCount, frame.Arg(1));
    qfl::Set(self, var::mIsSuddenDeath, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mBlocking, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    // With a scale of 0 the read-outs have no size until the tweens of OnEnter raise them. OnDraw
    // can therefore draw all of them from the first frame without testing whether their turn has
    // come.
    qfl::Set(self, var::mScoreLabelScale, qfl::Real(0));
    qfl::Set(self, var::mScoreScale, qfl::Real(0));
    // This factor is multiplied with mScoreScale when drawing, so its resting value is 1, not 0.
    // OnEvent raises it for a short pulse and OnUpdate lets it sink back.
    qfl::Set(self, var::mScoreScaleAdditional, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mRankLabelScale, qfl::Real(0));
    qfl::Set(self, var::mRankScale, qfl::Real(0));
    qfl::Set(self, var::mTicketScale, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::PAGE_STANDARD, qfl::Real(0));
    qfl::Set(self, var::PAGE_LEADERBOARDS, qfl::Real(1));
    qfl::Set(self, var::mPageIndex, qfl::Real(0));
    frame.Line();
    const RValue options = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(60));
    qfl::Set(self, var::mUIContainer, options);
    frame.Line();
    qfl::Set(qfl::ToObject(options), var::vAnchor, qfl::Real(1));
    qfl::Set(qfl::ToObject(options), var::hAnchor, qfl::Real(1));
    frame.Line();
    // The starting height of the options: half the view, plus half the container, plus 10. With a
    // view 180 high and a container height of 60 that is 90 + 30 + 10 = 130. OnEnter tweens from
    // this value to the final position.
    const RValue y = (frame.Call(qfl_Script_get_screen_bottom) - frame.Call(qfl_Script_get_screen_top)) / 2 +
                     qfl::Get(options, var::height) / 2 + 10;
    // The height lives in a field of its own because the tween drives a named member of this
    // state. OnUpdate copies it into both containers' offsets every frame; changing an offset
    // directly would be overwritten there.
    qfl::Set(self, var::mUIContainerY, y);
    frame.Line();
    // The offset is a pair: index 0 stays 0, and index 1 holds the moving vertical part.
    RValue offset = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0));
    frame.Call(fn::array_set, offset, qfl::Real(1), y);
    qfl::Set(qfl::ToObject(options), var::offset, offset);
    frame.Line();
    const RValue boards = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(60));
    qfl::Set(self, var::mLeaderboardContainer, boards);
    frame.Line();
    qfl::Set(qfl::ToObject(boards), var::vAnchor, qfl::Real(1));
    qfl::Set(qfl::ToObject(boards), var::hAnchor, qfl::Real(1));
    frame.Line();
    // The leaderboard container gets a separate array instead of the first one's, so each
    // container has its own offset. Both start at the same height, and a page switch therefore
    // does not make the options jump.
    offset = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0));
    frame.Call(fn::array_set, offset, qfl::Real(1), y);
    qfl::Set(qfl::ToObject(boards), var::offset, offset);
    frame.Line();
    qfl::Set(self, var::mUIContainerTouchBehavior, frame.New(cls::UIContainerTouchBehavior, options));
    frame.Line();
    const RValue buttons = frame.Call(fn::array_create, qfl::Real(0));
    // The list starts empty and receives the left, right and jump buttons in that order.
    frame.Call(fn::array_push, buttons, frame.Arg(3), frame.Arg(4), frame.Arg(5));
    qfl::Set(self, var::mUIFlickerBehavior, frame.New(cls::UIFlickerBehavior, buttons));
    frame.Line();
    // Stays false until the options have arrived. Until then OnUpdate ignores the navigation
    // buttons and holds the confetti back.
    qfl::Set(self, var::mIsElementsTweenedIn, qfl::Bool(false));
    frame.Line();
    // Undefined means that no new best score is being celebrated. OnUpdate and OnDraw test this
    // field, and it also selects the "HIGHSCORE" caption over "SCORE"; DoConfetti fills it.
    qfl::Set(self, var::mConfettiRenderer, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(false));
    return frame.Return();
}

// function() {
//     if (mLeaving) return;
//     trigger_event(29, -4);
//     mLeaving = true;
//     gameStateManager.PushState(new TransitOutState(method(self, GameOverState_RestartCallback)));
// }
RValue* game::qfl_Script_OnRestartSelected_40_anon_40_100_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRestartSelected_40_anon_40_100_40_GameOverState_40_GameOverState,
                           self, other, result, argc, args);
    frame.Line();
    // Guards against a second selection, for example by button and touch in the same frame, which
    // would otherwise push a second transition and run a callback twice.
    if (GameOverState_Leaving(self)) return frame.Return();
    frame.Line();
    GameOverState_Post(frame, 29);
    frame.Line();
    GameOverState_Leave(frame, self, qfl_Script_GameOverState_RestartCallback);
    return frame.Return();
}

// function() {
//     if (saveData.backgroundIndex == -1) change_background_tile(undefined);
//     else change_background_tile_specific(0, saveData.backgroundIndex);
//     gameStateManager.PopState();
//     if (should_show_interstitial_ad()) {
//         saveData.SaveToFile();
//         if (saveData.adMode == 0) gameStateManager.ChangeState(new SponsorState(GamePlayState, mMode));
//         else gameStateManager.ChangeState(new SponsorAutoState(GamePlayState, mMode));
//     } else gameStateManager.ChangeState(new GamePlayState(mMode));
// }
RValue* game::qfl_Script_GameOverState_RestartCallback(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameOverState_RestartCallback, self, other, result, argc, args);
    const RValue index = qfl::Get(qfl::Global(glob::saveData), var::backgroundIndex);
    frame.Line();
    // A stored index of -1 means no particular background was picked, so undefined is passed and
    // change_background_tile decides. Any other value is applied as it stands.
    if (qfl::Equal(index, qfl::Real(-1)))
        frame.Call(qfl_Script_change_background_tile, qfl::Undefined());
    else
        frame.Call(qfl_Script_change_background_tile_specific, qfl::Real(0), index);
    frame.Line();
    // This pop has to come before the ChangeState below, in the sponsor path as well as in the
    // plain one: the new state then replaces what the pop has uncovered.
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    frame.Line();
    // Reading the mode after the pop works because the callback is bound to this state and OnExit
    // clears only the containers and the touch behaviour. If mMode were cleared there too, the new
    // round would start without its mode.
    const RValue mode = qfl::Get(self, var::mMode);
    if (GameOverState_Sponsor(frame, qfl_Script_GamePlayState, mode)) return frame.Return();
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, frame.New(cls::GamePlayState, mode));
    return frame.Return();
}

// function() {
//     if (mLeaving) return;
//     trigger_event(29, -4); trigger_event(30, -4);
//     mLeaving = true;
//     gameStateManager.PushState(new TransitOutState(method(self, GameOverState_QuitCallback)));
// }
RValue* game::qfl_Script_OnQuitSelected_40_anon_40_200_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnQuitSelected_40_anon_40_200_40_GameOverState_40_GameOverState, self,
                           other, result, argc, args);
    frame.Line();
    if (GameOverState_Leaving(self)) return frame.Return();
    frame.Line();
    GameOverState_Post(frame, 29);
    // Quitting posts one event more than restarting does: 30 follows 29, and both go out before
    // the transition is pushed.
    GameOverState_Post(frame, 30);
    frame.Line();
    GameOverState_Leave(frame, self, qfl_Script_GameOverState_QuitCallback);
    return frame.Return();
}

// function() {
//     gameStateManager.PopState();
//     if (should_show_interstitial_ad()) {
//         saveData.SaveToFile();
//         if (saveData.adMode == 0) gameStateManager.ChangeState(new SponsorState(MenuState));
//         else gameStateManager.ChangeState(new SponsorAutoState(MenuState));
//     } else gameStateManager.ChangeState(new MenuState());
// }
RValue* game::qfl_Script_GameOverState_QuitCallback(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameOverState_QuitCallback, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    frame.Line();
    // MenuState takes no argument, so undefined stands in for it. A true result means that the
    // sponsor screen is already in place, and the plain change to the menu below must not run.
    if (GameOverState_Sponsor(frame, qfl_Script_MenuState, qfl::Undefined())) return frame.Return();
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, frame.New(cls::MenuState));
    return frame.Return();
}

// function() { if (mLeaving) return; trigger_event(34, -4); mPageIndex = PAGE_STANDARD; }
RValue* game::qfl_Script_OnBackSelected_40_anon_40_300_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnBackSelected_40_anon_40_300_40_GameOverState_40_GameOverState, self,
                           other, result, argc, args);
    frame.Line();
    if (GameOverState_Leaving(self)) return frame.Return();
    frame.Line();
    GameOverState_Post(frame, 34);
    frame.Line();
    // Only the page index changes; the state stays where it is on the stack and mLeaving remains
    // false, so the standard options can be used again.
    qfl::Set(self, var::mPageIndex, qfl::Get(self, var::PAGE_STANDARD));
    return frame.Return();
}

// function() {
//     if (mLeaving) return;
//     if (is_targeting_steam()) { trigger_event(33, -4); trigger_event(64, { showall: false, index: 0, mode: mMode }); }
//     else if (leaderboard != undefined && leaderboard.IsUserAutheticated()) {
//         trigger_event(33, -4);
//         mPageIndex = PAGE_LEADERBOARDS;
//         mUIContainerTouchBehavior.mUIContainer = mLeaderboardContainer;
//         mLeaderboardContainer.SetOption(0); mLeaderboardContainer.Update();
//     } else trigger_event(64, { showall: false, index: 0, mode: mMode });
// }
RValue* game::qfl_Script_GameOverState_Leaderboard(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameOverState_Leaderboard, self, other, result, argc, args);
    frame.Line();
    if (GameOverState_Leaving(self)) return frame.Return();
    frame.Line();
    // There are three routes. On Steam the board request goes out at once and no page is opened.
    // Elsewhere a signed-in player gets the page with the all-time and daily choices. A signed-out
    // player gets the same request as on Steam, but without event 33 before it.
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_steam)))
    {
        GameOverState_Post(frame, 33);
        GameOverState_ShowBoard(frame, self, 0);
        return frame.Return();
    }
    frame.Line();
    if (GameOverState_SignedIn(frame))
    {
        frame.Line();
        GameOverState_Post(frame, 33);
        frame.Line();
        qfl::Set(self, var::mPageIndex, qfl::Get(self, var::PAGE_LEADERBOARDS));
        frame.Line();
        const RValue boards = qfl::Get(self, var::mLeaderboardContainer);
        qfl::Set(qfl::ToObject(qfl::Get(self, var::mUIContainerTouchBehavior)), var::mUIContainer, boards);
        frame.Line();
        // The page opens on its first entry, not on the one left selected at the last visit. The
        // update right after it matters because this handler can run when OnUpdate has already
        // updated the page shown for this frame; without it, the first draw of the page could show
        // its earlier layout.
        frame.CallMember(boards, var::SetOption, qfl::Real(0));
        frame.CallMember(boards, var::Update);
        return frame.Return();
    }
    frame.Line();
    GameOverState_ShowBoard(frame, self, 0);
    return frame.Return();
}

// function() { if (mLeaving) return; trigger_event(64, { showall: false, index: 0, mode: mMode }); mPageIndex = PAGE_STANDARD; }
RValue* game::qfl_Script_GameOverState_AllTime(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameOverState_AllTime, self, other, result, argc, args);
    frame.Line();
    if (GameOverState_Leaving(self)) return frame.Return();
    frame.Line();
    GameOverState_ShowBoard(frame, self, 0);
    frame.Line();
    // Choosing a board also closes the page, so the player finds the standard options again after
    // the board has been requested. GameOverState_Daily does the same.
    qfl::Set(self, var::mPageIndex, qfl::Get(self, var::PAGE_STANDARD));
    return frame.Return();
}

// function() { if (mLeaving) return; trigger_event(64, { showall: false, index: 1, mode: mMode }); mPageIndex = PAGE_STANDARD; }
RValue* game::qfl_Script_GameOverState_Daily(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameOverState_Daily, self, other, result, argc, args);
    frame.Line();
    if (GameOverState_Leaving(self)) return frame.Return();
    frame.Line();
    // Index 1 asks for the daily board; apart from this number the handler matches
    // GameOverState_AllTime.
    GameOverState_ShowBoard(frame, self, 1);
    frame.Line();
    qfl::Set(self, var::mPageIndex, qfl::Get(self, var::PAGE_STANDARD));
    return frame.Return();
}

// static OnRoomStart = function() {};
RValue* game::qfl_Script_OnRoomStart_40_anon_40_400_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_400_40_GameOverState_40_GameOverState, self,
                           other, result, argc, args);
    return frame.Return();
}

// function() { with (o_ScreenBorder) FadeOut(); }
// The caption's tween starting (1.0 s after entry) fades the screen border out.
RValue* game::qfl_Script_GameOverState_FadeBorders(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameOverState_FadeBorders, self, other, result, argc, args);
    frame.Line();
    // The loop makes each border instance in turn the frame's self, so the member has to be looked
    // up on frame.Self() and not on the self parameter, which is still this state. Instances
    // without a FadeOut are passed over, and with no border at all the body does not run.
    for (qfl::With with(frame, obj::o_ScreenBorder.Ref()); with.Next();)
        if (!qfl::IsUndefined(qfl::Get(frame.Self(), var::FadeOut))) frame.CallMember(frame.Self(), var::FadeOut);
    return frame.Return();
}

// static OnEnter = function() {
//     DoTween(self, EaseOutBack, 1.0, 0.25, "mScoreLabelScale", 0, 0.5, undefined, GameOverState_FadeBorders);
//     DoTween(self, EaseOutBack, 1.2, 0.25, "mScoreScale", 0, 2.5);
//     DoTween(self, EaseOutBack, 1.4, 0.25, "mRankLabelScale", 0, 0.5);
//     DoTween(self, EaseOutBack, 1.6, 0.25, "mRankScale", 0, 0.6);
//     DoTween(self, EaseOutBack, 1.4, 0.45, "mUIContainerY", mUIContainerY,
//             30 + uiLayoutConfigManager.GetValue("GameOverStateStateOffsetY"), OnTweenFinished);
//     DoTween(self, EaseOutBack, 1.8, 0.25, "mTicketScale", 0, 0.25);
//     mUIContainer.AddOption(get_text("restart"), OnRestartSelected);
//     mUIContainer.AddOption(get_text("leaderboard"), GameOverState_Leaderboard);
//     mUIContainer.AddOption(get_text("quit"), OnQuitSelected);
//     mUIContainer.Update(); mUIContainerTouchBehavior.Update(); mUIFlickerBehavior.Update();
//     UpdateLeaderboardOption();
//     mLeaderboardContainer.AddOption(get_text("all_time"), GameOverState_AllTime);
//     mLeaderboardContainer.AddOption(get_text("daily"), GameOverState_Daily);
//     mLeaderboardContainer.AddOption(get_text("back"), OnBackSelected);
//     mLeaderboardContainer.Update();
//     if (mScore > 0 && !is_cheats_enabled()) trigger_event(62, { gameScore: mScore, mode: mMode });
//     switch (mMode) { case 0: case 1: case 2:
//         <rotos> += mJumpOverCount; <deaths> += 1;
//         if (mScore > <best>) { <best> = mScore; DoConfetti(); }
//         if (mMode != 2 && mIsSuddenDeath) <suddenDeaths> += 1; }
//     saveData.tickets = (round(saveData.tickets * 10) + round(get_rewarded_tickets(mScore, mMode) * 10)) / 10;
//     saveData.SaveToFile();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_500_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_500_40_GameOverState_40_GameOverState, self,
                           other, result, argc, args);
    frame.Line();
    RValue fade;
    // The fade is passed as the start callback, the last argument of the tween, so it runs when
    // the 1.0 s delay is over and not when the caption has reached its full size.
    qfl::MakeMethod(&fade, qfl_Script_GameOverState_FadeBorders, self);
    GameOverState_Tween(frame, self, 1.0, 0.25, "mScoreLabelScale", qfl::Real(0), qfl::Real(0.5), qfl::Undefined(),
                        fade);
    frame.Line();
    // The delays are staggered so that the read-outs pop in one after another: caption at 1.0 s,
    // score at 1.2, "RANK" at 1.4, rank title at 1.6, tickets at 1.8. Each of these grows for 0.25
    // s, so neighbouring tweens overlap slightly.
    GameOverState_Tween(frame, self, 1.2, 0.25, "mScoreScale", qfl::Real(0), qfl::Real(2.5));
    frame.Line();
    GameOverState_Tween(frame, self, 1.4, 0.25, "mRankLabelScale", qfl::Real(0), qfl::Real(0.5));
    frame.Line();
    GameOverState_Tween(frame, self, 1.6, 0.25, "mRankScale", qfl::Real(0), qfl::Real(0.6));
    frame.Line();
    const RValue arrived =
        frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue,
                         qfl::Text("GameOverStateStateOffsetY")) +
        30;
    // The options move from 1.4 s to 1.85 s. Only this tween has a finish callback:
    // OnTweenFinished then opens the buttons and starts the confetti, while the ticket read-outs
    // are still growing until 2.05 s.
    GameOverState_Tween(frame, self, 1.4, 0.45, "mUIContainerY", qfl::Get(self, var::mUIContainerY), arrived,
                        qfl::Get(self, var::OnTweenFinished));
    frame.Line();
    GameOverState_Tween(frame, self, 1.8, 0.25, "mTicketScale", qfl::Real(0), qfl::Real(0.25));

    frame.Line();
    // The leaderboard entry must stay second, because UpdateLeaderboardOption finds it by index 1.
    // An option inserted before it would receive its colours instead.
    GameOverState_AddOption(frame, self, var::mUIContainer, "restart", qfl_Script_OnRestartSelected_40_anon_40_100_40_GameOverState_40_GameOverState);
    GameOverState_AddOption(frame, self, var::mUIContainer, "leaderboard", qfl_Script_GameOverState_Leaderboard);
    GameOverState_AddOption(frame, self, var::mUIContainer, "quit", qfl_Script_OnQuitSelected_40_anon_40_200_40_GameOverState_40_GameOverState);
    frame.Line();
    // The containers are updated once here, after their options have been added, so they are laid
    // out before the first regular OnUpdate.
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::Update);
    frame.CallMember(qfl::Get(self, var::mUIContainerTouchBehavior), var::Update);
    frame.CallMember(qfl::Get(self, var::mUIFlickerBehavior), var::Update);
    frame.Line();
    // This may only run after the three options above exist, since it looks one of them up in the
    // list. It gives the leaderboard entry its colours before the first draw.
    frame.CallMember(qfl::Object(self), var::UpdateLeaderboardOption);
    frame.Line();
    GameOverState_AddOption(frame, self, var::mLeaderboardContainer, "all_time", qfl_Script_GameOverState_AllTime);
    GameOverState_AddOption(frame, self, var::mLeaderboardContainer, "daily", qfl_Script_GameOverState_Daily);
    GameOverState_AddOption(frame, self, var::mLeaderboardContainer, "back", qfl_Script_OnBackSelected_40_anon_40_300_40_GameOverState_40_GameOverState);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mLeaderboardContainer), var::Update);

    const RValue score = qfl::Get(self, var::mScore);
    const RValue mode = qfl::Get(self, var::mMode);
    frame.Line();
    // A score of 0 is not reported, nor is a round with cheats enabled. The condition covers the
    // event alone; the booking into the save data below does not depend on it.
    if (qfl::Greater(score, qfl::Real(0)) && !qfl::Truth(frame.Call(qfl_Script_is_cheats_enabled)))
    {
        RValue report;
        QFLObject* made = RValue_NewStruct(&report);
        Struct_InitPlain(made);
        qfl::Set(made, var::gameScore, score);
        qfl::Set(made, var::mode, mode);
        frame.Call(qfl_Script_trigger_event, qfl::Real(62), report);
    }
    const RValue save = qfl::Global(glob::saveData);
    // The same save object in two forms: save is used for reading and member calls, record for
    // writing. A value written through record is therefore seen by the next read through save.
    QFLObject* record = qfl::ToObject(save);
    frame.Line();
    if (const GameOverStateModeFields* fields = GameOverState_Fields(mode))
    {
        qfl::Set(record, *fields->rotos, qfl::Get(save, *fields->rotos) + qfl::Get(self, var::mJumpOverCount));
        qfl::Set(record, *fields->deaths, qfl::Get(save, *fields->deaths) + 1);
        frame.Line();
        // The comparison is strict, so equalling the best score is not a new best. It must read
        // the old value before the assignment below; afterwards the two would be equal and the
        // confetti would never start.
        if (qfl::Greater(score, qfl::Get(save, *fields->best)))
        {
            qfl::Set(record, *fields->best, score);
            // DoConfetti has a threshold of its own. A first best of 3 is stored but brings no
            // confetti, and the screen then keeps the plain "SCORE" caption.
            frame.CallMember(qfl::Object(self), var::DoConfetti);
        }
        frame.Line();
        // The null test has to come first: barrage has no field to count in, so a sudden-death
        // round there adds nothing.
        if (fields->suddenDeaths != nullptr && qfl::Truth(qfl::Get(self, var::mIsSuddenDeath)))
            qfl::Set(record, *fields->suddenDeaths, qfl::Get(save, *fields->suddenDeaths) + 1);
    }
    frame.Line();
    const RValue reward = frame.Call(qfl_Script_get_rewarded_tickets, score, mode);
    // Both amounts are turned into whole tenths before they are added, so binary fractions cannot
    // pile up over many rounds. With 0.1 saved and 0.2 earned this gives (1 + 2) / 10 = 0.3, where
    // adding the fractions directly gives 0.30000000000000004.
    qfl::Set(record, var::tickets,
             (frame.Call(fn::round, qfl::Get(save, var::tickets) * 10) + frame.Call(fn::round, reward * 10)) / 10);
    frame.Line();
    // Saving comes last, when the counters, the best score and the tickets have all been booked,
    // so that one write holds the whole round.
    frame.CallMember(save, var::SaveToFile);
    return frame.Return();
}

// static DoConfetti = function() {
//     if (mScore >= 5) { mConfettiRenderer = new GameOverConfettiRenderer(); mConfettiRenderer.Init(); }
// }
RValue* game::qfl_Script_DoConfetti_40_anon_40_600_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DoConfetti_40_anon_40_600_40_GameOverState_40_GameOverState, self,
                           other, result, argc, args);
    frame.Line();
    // New bests below 5 are not celebrated. The same limit decides in OnDraw between the grey and
    // the coloured rank title.
    if (!qfl::GreaterEqual(qfl::Get(self, var::mScore), qfl::Real(5))) return frame.Return();
    frame.Line();
    const RValue confetti = frame.New(cls::GameOverConfettiRenderer);
    qfl::Set(self, var::mConfettiRenderer, confetti);
    // Init must follow the construction: the constructor leaves the per-piece arrays undefined,
    // and Init creates them for the current view width. Drawing before the first batch is
    // harmless, because the spawn index is still 0.
    frame.CallMember(confetti, var::Init);
    return frame.Return();
}

// static UpdateLeaderboardOption = function() {
//     var option = mUIContainer.elements[| 1];
//     if (leaderboard != undefined && leaderboard.IsUserAutheticated()) {
//         option.mDefaultColor = 0xABBEA3; option.mHighlightColor = 0x24CBDD;
//     } else { option.mDefaultColor = 0x696970; option.mHighlightColor = 0x3D319B; }
// }
RValue* game::qfl_Script_UpdateLeaderboardOption_40_anon_40_700_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UpdateLeaderboardOption_40_anon_40_700_40_GameOverState_40_GameOverState,
                           self, other, result, argc, args);
    const RValue options = qfl::Get(self, var::mUIContainer);
    // After OnExit the container is undefined, and there is nothing left to recolour.
    if (qfl::IsUndefined(options)) return frame.Return();
    frame.Line();
    QFLObject* option =
        qfl::ToObject(frame.Call(fn::ds_list_find_value, qfl::Get(options, var::elements), qfl::Real(1)));
    if (option == nullptr) return frame.Return();
    frame.Line();
    // The sign-in is asked for again on each call, and OnUpdate calls this every frame. The entry
    // thus changes colour by itself when the player signs in or out while the result is on screen.
    const bool available = GameOverState_SignedIn(frame);
    qfl::Set(option, var::mDefaultColor, qfl::Real(available ? kGameOverAvailableDefault : kGameOverUnavailableDefault));
    qfl::Set(option, var::mHighlightColor,
             qfl::Real(available ? kGameOverAvailableHighlight : kGameOverUnavailableHighlight));
    return frame.Return();
}

// static OnTweenFinished = function() { mIsElementsTweenedIn = true; }
RValue* game::qfl_Script_OnTweenFinished_40_anon_40_800_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnTweenFinished_40_anon_40_800_40_GameOverState_40_GameOverState, self,
                           other, result, argc, args);
    frame.Line();
    // Called by the tween of mUIContainerY at its end. From the next OnUpdate that sees the flag,
    // buttons are read and the confetti advances.
    qfl::Set(self, var::mIsElementsTweenedIn, qfl::Bool(true));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mLeaving) return;
//     if (mIsElementsTweenedIn && mConfettiRenderer != undefined) mConfettiRenderer.Update();
//     UpdateLeaderboardOption();
//     mScoreScaleAdditional += (1 - mScoreScaleAdditional) * dt2;
//     mElapsed += dt2;
//     mUIContainer.offset[1] = mUIContainerY; mLeaderboardContainer.offset[1] = mUIContainerY;
//     if (mPageIndex == PAGE_STANDARD) mUIContainer.Update(); else mLeaderboardContainer.Update();
//     if (mLeaving) return;
//     mUIContainerTouchBehavior.Update(); mUIFlickerBehavior.Update();
//     if (mIsElementsTweenedIn) {
//         var container = mPageIndex == PAGE_STANDARD ? mUIContainer : mLeaderboardContainer;
//         if (inputManager.CheckButtonPressed("up")) container.NextOption(-1);
//         else if (inputManager.CheckButtonPressed("down")) container.NextOption(1);
//         if (inputManager.CheckButtonPressed("select")) container.SelectCurrentOption();
//     }
//     with (o_ScreenBorder) Update();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_900_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_900_40_GameOverState_40_GameOverState, self, other,
                           result, argc, args);
    frame.Line();
    if (GameOverState_Leaving(self)) return frame.Return();
    frame.Line();
    const RValue confetti = qfl::Get(self, var::mConfettiRenderer);
    // The confetti waits for the options to arrive. Its spawn timer starts from 0 at that moment,
    // so the first batch appears 0.4 s of dt2 time later.
    if (qfl::Truth(qfl::Get(self, var::mIsElementsTweenedIn)) && !qfl::IsUndefined(confetti))
        frame.CallMember(confetti, var::Update);
    frame.Line();
    frame.CallMember(qfl::Object(self), var::UpdateLeaderboardOption);
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    const RValue pulse = qfl::Get(self, var::mScoreScaleAdditional);
    // Closes the gap to 1 by the fraction dt2 each frame, which makes the pulse fade out smoothly.
    // From 1.1 with dt2 = 0.02 the next value is 1.1 - 0.1 * 0.02 = 1.098. At exactly 1 the gap is
    // 0 and nothing changes.
    qfl::Set(self, var::mScoreScaleAdditional, pulse + (qfl::Real(1) - pulse) * dt2);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt2);
    frame.Line();
    // The tweened height is copied before the update below, so the container works with this
    // frame's position. Both pages receive it, including the hidden one, so that it is in place
    // when it is opened.
    const RValue y = qfl::Get(self, var::mUIContainerY);
    frame.Call(fn::array_set, qfl::Get(qfl::Get(self, var::mUIContainer), var::offset), qfl::Real(1), y);
    frame.Call(fn::array_set, qfl::Get(qfl::Get(self, var::mLeaderboardContainer), var::offset), qfl::Real(1), y);
    frame.Line();
    frame.CallMember(GameOverState_PageContainer(self), var::Update);
    frame.Line();
    // The latch is tested a second time because the container's update may have run an option
    // handler. If that handler pushed the transition, touch, flicker, buttons and border are all
    // skipped for this frame.
    if (GameOverState_Leaving(self)) return frame.Return();
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mUIContainerTouchBehavior), var::Update);
    frame.CallMember(qfl::Get(self, var::mUIFlickerBehavior), var::Update);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mIsElementsTweenedIn)))
    {
        // The page is looked up again after the touch update, which may have switched it; a
        // container kept from before could be the one no longer shown.
        const RValue container = GameOverState_PageContainer(self);
        frame.Line();
        // Up wins when both directions are pressed in the same frame. Select is tested separately
        // and after the move, so a frame with a direction and select moves first and then selects.
        if (GameOverState_Pressed(frame, "up"))
            frame.CallMember(container, var::NextOption, qfl::Real(-1));
        else if (GameOverState_Pressed(frame, "down"))
            frame.CallMember(container, var::NextOption, qfl::Real(1));
        frame.Line();
        if (GameOverState_Pressed(frame, "select")) frame.CallMember(container, var::SelectCurrentOption);
    }
    frame.Line();
    // As in GameOverState_FadeBorders, self is replaced for each instance, and borders without an
    // Update member are passed over. The borders advance only in frames that get this far, so not
    // once the state is leaving.
    for (qfl::With with(frame, obj::o_ScreenBorder.Ref()); with.Next();)
        if (!qfl::IsUndefined(qfl::Get(frame.Self(), var::Update))) frame.CallMember(frame.Self(), var::Update);
    return frame.Return();
}

// static OnExit = function() {
//     mUIContainer.Cleanup(); mLeaderboardContainer.Cleanup();
//     mUIContainer = undefined; mLeaderboardContainer = undefined; mUIContainerTouchBehavior = undefined;
// }
// Both option lists are released: the leaderboard page's would otherwise stay behind after every round.
RValue* game::qfl_Script_OnExit_40_anon_40_1000_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_1000_40_GameOverState_40_GameOverState, self, other,
                           result, argc, args);
    frame.Line();
    // The test for undefined makes a repeated exit harmless: the first pass clears both fields
    // below, so Cleanup does not run twice on one container.
    for (const qfl::MemberName* member : {&var::mUIContainer, &var::mLeaderboardContainer})
    {
        const RValue container = qfl::Get(self, *member);
        if (!qfl::IsUndefined(container)) frame.CallMember(container, var::Cleanup);
    }
    frame.Line();
    // The references are dropped only after the cleanup, since the loop above still needs them.
    // UpdateLeaderboardOption and OnDraw recognise the undefined value and skip their work on the
    // options.
    qfl::Set(self, var::mUIContainer, qfl::Undefined());
    qfl::Set(self, var::mLeaderboardContainer, qfl::Undefined());
    qfl::Set(self, var::mUIContainerTouchBehavior, qfl::Undefined());
    return frame.Return();
}

// static OnPause = function() {};
RValue* game::qfl_Script_OnPause_40_anon_40_1100_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_1100_40_GameOverState_40_GameOverState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnResume = function() {};
RValue* game::qfl_Script_OnResume_40_anon_40_1200_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_1200_40_GameOverState_40_GameOverState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     if (message.evt == 55) mScoreScaleAdditional = 1.1;
//     else if (message.evt == 31) mUIFlickerBehavior.Flicker();
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_1300_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_1300_40_GameOverState_40_GameOverState, self, other,
                           result, argc, args);
    const RValue evt = qfl::Get(frame.Arg(0), var::evt);
    frame.Line();
    // Event 55 sets the pulse to 1.1 instead of adding to it, so several events in a row restart
    // the pulse and cannot make the score grow further. OnUpdate brings it back to 1.
    if (qfl::Equal(evt, qfl::Real(55)))
        qfl::Set(self, var::mScoreScaleAdditional, qfl::Real(1.1));
    else if (qfl::Equal(evt, qfl::Real(31)))
        frame.CallMember(qfl::Get(self, var::mUIFlickerBehavior), var::Flicker);
    return frame.Return();
}

// static OnDraw = function() {
//     var offset = uiLayoutConfigManager.GetValue("GameOverStateStateOffsetY");
//     var wobbleA = sin(mElapsed * 8), wobbleB = sin((mElapsed + 7.5) * 6.5);
//     var cx = get_screen_center_x(), top = 30 + get_offset_y() + offset;
//     var rank = mScore == 69 ? "nice." : get_rank(mScore);
//     var confetti = mConfettiRenderer != undefined;
//     var shakeX = sin(mElapsed * 20), shakeY = cos(mElapsed * 20.12 + 1.25);
//     draw_set_font(fnt_main); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     <shadow pass>: the caption, the score, "RANK" and the rank title at +3 / +7 / +5, 0x1A1A1A at 0.25
//     <main pass>: "HIGHSCORE" and "NEW" in random shades (confetti) or "SCORE", the score, "RANK", the rank
//     if (mMode == 1 || mMode == 2) <the two mode icons beside the caption>
//     var margin = is_tate_mode() ? 16 : 4;
//     draw_set_halign(fa_right); <tickets earned> ; draw_set_halign(fa_left); <total>;
//     if (!confetti) <the mode's best score>;
//     if (mPageIndex == PAGE_STANDARD) mUIContainer.Draw(); else mLeaderboardContainer.Draw();
//     if (confetti) mConfettiRenderer.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_1400_40_GameOverState_40_GameOverState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_1400_40_GameOverState_40_GameOverState, self, other,
                           result, argc, args);
    const RValue elapsed = qfl::Get(self, var::mElapsed);
    const RValue score = qfl::Get(self, var::mScore);
    const RValue mode = qfl::Get(self, var::mMode);
    frame.Line();
    const RValue offset =
        frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, qfl::Text("GameOverStateStateOffsetY"));
    // The two waves run at different rates, one cycle in about 0.79 s and the other in about 0.97
    // s, so the score drifts instead of tracing a fixed circle. Each stays between -1 and 1, which
    // keeps the movement within one unit either way.
    const RValue wobbleA = frame.Call(fn::sin, elapsed * 8);
    const RValue wobbleB = frame.Call(fn::sin, (elapsed + 7.5) * 6.5);
    const RValue cx = frame.Call(qfl_Script_get_screen_center_x);
    const RValue top = frame.Call(qfl_Script_get_offset_y) + offset + 30;
    // A score of 69 gets its own title and does not ask get_rank; every other score does.
    const RValue rank = qfl::Equal(score, qfl::Real(69)) ? qfl::Text("nice.") : frame.Call(qfl_Script_get_rank, score);
    const RValue confetti = qfl::Get(self, var::mConfettiRenderer);
    const bool confettiOn = !qfl::IsUndefined(confetti);
    // A faster shake for the new-best captions, about three cycles a second. The slightly
    // different rate and the phase of 1.25 keep the two axes from moving in step.
    const RValue shakeX = frame.Call(fn::sin, elapsed * 20);
    const RValue shakeY = frame.Call(fn::cos, elapsed * 20.12 + 1.25);
    const RValue labelScale = qfl::Get(self, var::mScoreLabelScale);
    // The entry tween and the pulse are combined here. At rest the score is drawn at 2.5 * 1 =
    // 2.5, and right after event 55 at 2.5 * 1.1 = 2.75. Before the tween starts the product is 0,
    // whatever the pulse does.
    const RValue scoreScale = qfl::Get(self, var::mScoreScale) * qfl::Get(self, var::mScoreScaleAdditional);
    const RValue rankLabelScale = qfl::Get(self, var::mRankLabelScale);
    const RValue rankScale = qfl::Get(self, var::mRankScale);
    const RValue scoreText = frame.Call(fn::string, score);
    frame.Line();
    frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    // Centred horizontally and anchored at the top, for both text passes below. The corner
    // read-outs change the horizontal alignment later, so centred text has to be drawn before
    // them.
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(0));

    frame.Line();
    // All shadows are drawn before the main texts, so no shadow can cover a neighbouring caption.
    // Each repeats the movement of its text, with a fixed shift added; otherwise it would slide
    // against it.
    if (confettiOn)
        GameOverState_Shadow(frame, cx + 3 + shakeX, top + 3 + shakeY, qfl::Text("HIGHSCORE"), labelScale);
    else
        GameOverState_Shadow(frame, cx + 3, top + 3, qfl::Text("SCORE"), labelScale);
    // The score is the largest text and casts the furthest shadow: 10 to the right and 7 down, and
    // 1.1 times as large as the score itself.
    GameOverState_Shadow(frame, cx + 3 + wobbleA + 7, top + 12 + wobbleB + 7, scoreText, scoreScale * 1.1);
    GameOverState_Shadow(frame, cx + 3, top + 75 + 3, qfl::Text("RANK"), rankLabelScale);
    GameOverState_Shadow(frame, cx - wobbleA * 0.5 + 5, top + 90 - wobbleB * 0.5 + 5, rank, rankScale);

    frame.Line();
    if (confettiOn)
    {
        const RValue red = GameOverState_Shade(frame), green = GameOverState_Shade(frame);
        const RValue blue = GameOverState_Shade(frame);
        frame.Call(qfl_Script_draw_outline_text, cx + shakeX, top + shakeY, qfl::Text("HIGHSCORE"), labelScale,
                   frame.Call(fn::make_colour_rgb, red, green, blue), qfl::Real(1.5));
        const RValue newRed = GameOverState_Shade(frame), newGreen = GameOverState_Shade(frame);
        // Blue is cut to about a third: 150 becomes floor(52.5) = 52 and 210 becomes floor(73.5) =
        // 73. With red and green left at 150 to 210, "NEW" stays in yellowish tones, distinct from
        // the pale "HIGHSCORE" below it.
        const RValue newBlue = frame.Call(fn::floor, GameOverState_Shade(frame) * 0.35);
        // "NEW" sits 13.5 above the caption and shakes against it, with the sign reversed and 0.7
        // of the distance.
        frame.Call(qfl_Script_draw_outline_text, cx - shakeX * 0.7, top - shakeY * 0.7 - 13.5, qfl::Text("NEW"),
                   labelScale, frame.Call(fn::make_colour_rgb, newRed, newGreen, newBlue), qfl::Real(1.5));
    }
    else
        GameOverState_Outline(frame, cx, top, qfl::Text("SCORE"), labelScale, 0x22E3D9, 1.5);
    GameOverState_Outline(frame, cx + wobbleA, top + 12 + wobbleB, scoreText, scoreScale, 0xE3E3E3, 2);
    GameOverState_Outline(frame, cx, top + 75, qfl::Text("RANK"), rankLabelScale, 0x22E3D9, 1.5);
    // The rank title sways at half the score's distance and in the opposite direction. Scores
    // below 5 get the grey colour.
    GameOverState_Outline(frame, cx - wobbleA * 0.5, top + 90 - wobbleB * 0.5, rank, rankScale,
                          qfl::Less(score, qfl::Real(5)) ? 0xAAAAAA : 0x27ABD7, 2);

    frame.Line();
    const bool phantom = qfl::Equal(mode, qfl::Real(1)), barrage = qfl::Equal(mode, qfl::Real(2));
    if (phantom || barrage)
    {
        const RValue iconScale = labelScale * 2;
        // "HIGHSCORE" is wider than "SCORE", so the icons move 14 further out on both sides: from
        // 31 to 45 on the right and from 32 to 46 on the left.
        const double gap = confettiOn ? 14 : 0;
        const RValue iconY = top + 6 + wobbleB * 0.25;
        const RValue right = cx + wobbleA * 0.25 + 31 + gap, left = cx + wobbleA * 0.25 - 32 - gap;
        const RValue white = qfl::Real(0xFFFFFF);
        if (phantom)
        {
            const RValue icon = spr::spr_phantom_icon.Ref();
            frame.Call(fn::draw_sprite_ext, icon, qfl::Real(0), right, iconY, iconScale, iconScale, qfl::Real(0), white,
                       qfl::Real(1));
            frame.Call(fn::draw_sprite_ext, icon, qfl::Real(0), left, iconY, iconScale, iconScale, qfl::Real(0), white,
                       qfl::Real(1));
        }
        else
        {
            const RValue icon = qfl::At(qfl::At(qfl::Global(glob::rotodiscs), 0), 1);
            // The clock is in milliseconds, so this is 200 degrees per second: after 900 ms the
            // icon has turned by 180, and a full turn takes 1.8 s. It follows the running clock
            // and not mElapsed, so the angle does not start from 0 with the screen.
            const RValue spin = qfl::GetBuiltin(self, builtin::current_time) / 1000 * 200;
            // The negative horizontal scale mirrors the right-hand icon, and the left one below
            // gets the negated angle, so the pair turns symmetrically about the caption.
            frame.Call(fn::draw_sprite_ext, icon, qfl::Real(0), right, iconY, qfl::Real(0) - iconScale, iconScale, spin,
                       white, qfl::Real(1));
            frame.Call(fn::draw_sprite_ext, icon, qfl::Real(0), left, iconY, iconScale, iconScale,
                       qfl::Real(0) - spin, white, qfl::Real(1));
        }
    }

    frame.Line();
    const double margin = qfl::Truth(frame.Call(qfl_Script_is_tate_mode)) ? 16 : 4;
    const RValue offsetY = frame.Call(qfl_Script_get_offset_y);
    const RValue ticketScale = qfl::Get(self, var::mTicketScale);
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    // Right alignment lets x mark the right edge of the text, so a longer ticket count grows
    // inwards and keeps its margin.
    frame.Call(fn::draw_set_halign, qfl::Real(2));
    RValue x = frame.Call(qfl_Script_get_screen_right) - margin;
    GameOverState_Outline(frame, x, offsetY + margin, frame.Call(qfl_Script_get_text_ext, qfl::Text("tickets_earned"), qfl::Real(0)),
                          ticketScale, 0x22E3D9, 1);
    // The amount is computed again with the same score and mode that OnEnter booked, and each
    // value is drawn 6 below its label.
    GameOverState_Outline(frame, x, offsetY + margin + 6,
                          GameOverState_TicketText(frame, frame.Call(qfl_Script_get_rewarded_tickets, score, mode)),
                          ticketScale * 1.5, 0xE3E3E3, 1);
    frame.Line();
    // Back to left alignment for the left-hand column, where x is the left edge for the total and
    // the best score.
    frame.Call(fn::draw_set_halign, qfl::Real(0));
    x = frame.Call(qfl_Script_get_screen_left) + margin;
    GameOverState_Outline(frame, x, offsetY + margin, frame.Call(qfl_Script_get_text_ext, qfl::Text("total"), qfl::Real(0)),
                          ticketScale, 0x22E3D9, 1);
    // OnEnter has already added this round's tickets, so the total includes the amount shown on
    // the right.
    GameOverState_Outline(frame, x, offsetY + margin + 6, GameOverState_TicketText(frame, qfl::Get(save, var::tickets)),
                          ticketScale * 1.5, 0xE3E3E3, 1);
    frame.Line();
    // During the celebration the best score is left out, since it is the large score in the
    // middle. Otherwise the stored value is shown, which already counts this round, including a
    // new best too low for confetti.
    if (!confettiOn)
    {
        const GameOverStateModeFields* fields = GameOverState_Fields(mode);
        const RValue best = fields != nullptr ? qfl::Get(save, *fields->best) : qfl::Real(0);
        GameOverState_Outline(frame, x, offsetY + margin + 20,
                              frame.Call(qfl_Script_get_text_ext, qfl::Text("highscore"), qfl::Real(0)), ticketScale,
                              0x22E3D9, 1);
        GameOverState_Outline(frame, x, offsetY + margin + 26, frame.Call(fn::string, frame.Call(fn::floor, best)),
                              ticketScale * 1.5, 0xE3E3E3, 1);
    }

    frame.Line();
    const RValue options = GameOverState_PageContainer(self);
    if (!qfl::IsUndefined(options)) frame.CallMember(options, var::Draw);
    frame.Line();
    // Drawn last, so the pieces fall in front of the texts and the options.
    if (confettiOn) frame.CallMember(confetti, var::Draw);
    return frame.Return();
}

// scripts/GameOverState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GameOverState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GameOverState, self, other, result, argc, args);
    return frame.Return();
}
