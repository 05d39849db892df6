// scripts/GooglePlayState: the games-service menu of the Android configuration: three entries that
// ask the leaderboard object for all leaderboards (bus event 64 with showall) or the achievements
// view (66), or go back. It drives the screen's touch controls it is handed, forwards the bus to the
// sound and title music managers, and makes the three buttons flicker when the menu is touched.
#include <utility>

#include "../Game.h"

// function GooglePlayState(_leftButton, _rightButton, _jumpButton, _movementZone) : GameState() constructor {
//     ... (the methods below)
//     mLeftButton = _leftButton;
//     mRightButton = _rightButton;
//     mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = 1;
//     mOptions.vAnchor = 1;
//     mUIContainerTouchBehavior = new UIContainerTouchBehavior(mOptions);
//     mUIFlickerBehavior = new UIFlickerBehavior([mLeftButton, mRightButton, mJumpButton]);
//     mStartY = -18;
// }
RValue* game::qfl_Script_GooglePlayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GooglePlayState, self, other, result, argc, args);
    // The GameState part is set up first, so the fields below are written to a struct that already
    // has its base.
    cls::GooglePlayState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    // The three buttons and the zone come from the caller and are only stored here. OnUpdate
    // passes all four to update_basic_buttons, while OnDraw draws the buttons but not the zone.
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    // The container has to exist before the touch behaviour below, which takes it as its
    // constructor argument. It starts without entries; OnEnter adds them.
    qfl::Set(self, var::mOptions, frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(80)));
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    qfl::Set(qfl::ToObject(options), var::hAnchor, qfl::Real(1));
    qfl::Set(qfl::ToObject(options), var::vAnchor, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mUIContainerTouchBehavior, frame.New(cls::UIContainerTouchBehavior, options));
    frame.Line();
    // The array starts at length 0, so the push leaves exactly left, right and jump at indices 0
    // to 2. These are the same values as the stored button fields, so the flicker acts on the
    // buttons that OnDraw draws.
    const RValue buttons = frame.Call(fn::array_create, qfl::Real(0));
    frame.Call(fn::array_push, buttons, frame.Arg(0), frame.Arg(1), frame.Arg(2));
    qfl::Set(self, var::mUIFlickerBehavior, frame.New(cls::UIFlickerBehavior, buttons));
    frame.Line();
    // Must be set before OnEnter, which reads it as the start of the tween to -40. OnUpdate copies
    // it into the container's offset, so this one number carries the menu's movement.
    qfl::Set(self, var::mStartY, qfl::Real(-18));
    return frame.Return();
}

// static OnEnter = function() {
//     DoTween(self, EaseOutBack, 0, 0.2, "mStartY", mStartY, -40, undefined);
//     mOptions.AddOption(get_text("leaderboard"), method(self, GooglePlayState_OnLeaderboard));
//     mOptions.AddOption(get_text("achievements"), method(self, GooglePlayState_OnAchievements));
//     mOptions.AddOption(get_text("back"), method(self, GooglePlayState_OnBack));
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_GooglePlayState_40_GooglePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_GooglePlayState_40_GooglePlayState,
                           self, other, result, argc, args);
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    RValue ease;
    // The easing function is bound to no instance, unlike the option callbacks below, which are
    // bound to this state.
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    // The tween is given the field by its name as text, so renaming mStartY means changing this
    // string too. The start value is read from the field at this moment: -18 on the first entry
    // after construction.
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(0.2),
               qfl::Text("mStartY"), qfl::Get(self, var::mStartY), qfl::Real(-40), qfl::Undefined());
    // The order of this table is the order in which the entries are added. The first column holds
    // the key looked up through get_text, not the label itself, and the second the handler run on
    // selection.
    const std::pair<const char*, CompiledScriptFunction> entries[] = {
        {"leaderboard", qfl_Script_GooglePlayState_OnLeaderboard},
        {"achievements", qfl_Script_GooglePlayState_OnAchievements},
        {"back", qfl_Script_GooglePlayState_OnBack}};
    for (const auto& [key, onSelected] : entries)
    {
        frame.Line();
        RValue callback;
        // Binding to self makes the handler run as this state, whichever object invokes the
        // callback.
        qfl::MakeMethod(&callback, onSelected, self);
        frame.CallMember(options, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text(key)), callback);
    }
    frame.Line();
    // One update follows the last AddOption, so the container has processed its three entries
    // before the first OnUpdate. Its offset is not written here; it first takes mStartY in
    // OnUpdate.
    frame.CallMember(options, var::Update);
    return frame.Return();
}

// function() { trigger_event(33, -4); trigger_event(64, { showall: true }); }
RValue* game::qfl_Script_GooglePlayState_OnLeaderboard(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GooglePlayState_OnLeaderboard, self, other, result, argc, args);
    frame.Line();
    // Both entries that request a view post 33 before their request, while both ways of leaving
    // the menu post 34.
    frame.Call(qfl_Script_trigger_event, qfl::Real(33), qfl::Real(-4));
    frame.Line();
    RValue request;
    // parameters points at the struct that request holds, so a field set through it is part of
    // what event 64 carries.
    QFLObject* parameters = RValue_NewStruct(&request);
    Struct_InitPlain(parameters);
    qfl::Set(parameters, var::showall, qfl::Bool(true));
    frame.Call(qfl_Script_trigger_event, qfl::Real(64), request);
    return frame.Return();
}

// function() { trigger_event(33, -4); trigger_event(66, {}); }
RValue* game::qfl_Script_GooglePlayState_OnAchievements(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GooglePlayState_OnAchievements, self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(33), qfl::Real(-4));
    frame.Line();
    // This event needs no parameters, but it still carries a struct, an empty one, rather than the
    // plain number sent with 33.
    RValue request;
    Struct_InitPlain(RValue_NewStruct(&request));
    frame.Call(qfl_Script_trigger_event, qfl::Real(66), request);
    return frame.Return();
}

// function() { trigger_event(34, -4); gameStateManager.PopState(); }
RValue* game::qfl_Script_GooglePlayState_OnBack(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GooglePlayState_OnBack, self, other, result, argc, args);
    frame.Line();
    // Here the event goes out before PopState; the quit branch of OnUpdate does it the other way
    // round. Keep that in mind before folding the two paths into one helper.
    frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mOptions.offset[1] = mStartY;
//     mOptions.Update();
//     mUIContainerTouchBehavior.Update();
//     mUIFlickerBehavior.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     if (inputManager.CheckButtonPressed("quit")) {
//         gameStateManager.PopState();
//         trigger_event(34, -4);
//     }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_GooglePlayState_40_GooglePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_GooglePlayState_40_GooglePlayState,
                           self, other, result, argc, args);
    const RValue options = qfl::Get(self, var::mOptions);
    const RValue input = qfl::Global(glob::inputManager);
    // Each call asks the input manager again, so a button is queried only when its branch is
    // reached: "down" is not checked when "up" was pressed.
    auto pressed = [&](const char* button)
    { return qfl::Truth(frame.CallMember(input, var::CheckButtonPressed, qfl::Text(button))); };
    frame.Line();
    // The touch controls are updated first, so whatever this changes is in place before the menu
    // and the button checks below run.
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton),
               qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
               qfl::Get(self, var::mMovementZone));
    frame.Line();
    // Only index 1 is replaced, and before the container updates, so that update already sees the
    // current tween value: with mStartY at -30, offset[1] is -30 in the same frame. Written after
    // Update, it would lag one frame behind.
    frame.Call(fn::array_set, qfl::Get(options, var::offset), qfl::Real(1), qfl::Get(self, var::mStartY));
    frame.Line();
    frame.CallMember(options, var::Update);
    frame.Line();
    // This behaviour holds the same container as options, so it runs after the container has been
    // updated with the new offset.
    frame.CallMember(qfl::Get(self, var::mUIContainerTouchBehavior), var::Update);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mUIFlickerBehavior), var::Update);
    frame.Line();
    // With both directions pressed in one frame, up wins and the selection moves by -1 only.
    if (pressed("up"))
        frame.CallMember(options, var::NextOption, qfl::Real(-1));
    else if (pressed("down"))
        frame.CallMember(options, var::NextOption, qfl::Real(1));
    frame.Line();
    // A separate test, not part of the chain above: down and select in the same frame first move
    // by 1, then select the entry moved to.
    if (pressed("select")) frame.CallMember(options, var::SelectCurrentOption);
    frame.Line();
    if (pressed("quit"))
    {
        frame.Line();
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
    }
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
//     if (message.evt == 31) mUIFlickerBehavior.Flicker();
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_300_40_GooglePlayState_40_GooglePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_300_40_GooglePlayState_40_GooglePlayState,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // Both managers get every message this state receives, unchanged and before its own test, so
    // 31 reaches them as well.
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    // Flicker only triggers the effect; the Update call in OnUpdate keeps it going. Other event
    // numbers, such as 33 or 34, are forwarded without it.
    if (qfl::Equal(qfl::Get(message, var::evt), qfl::Real(31)))
        frame.CallMember(qfl::Get(self, var::mUIFlickerBehavior), var::Flicker);
    return frame.Return();
}

// static OnDraw = function() {
//     if (!is_rendering_in_mfi_controller_mode()) {
//         mLeftButton.Draw();
//         mRightButton.Draw();
//         mJumpButton.Draw();
//     }
//     mOptions.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_400_40_GooglePlayState_40_GooglePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_400_40_GooglePlayState_40_GooglePlayState, self,
                           other, result, argc, args);
    frame.Line();
    // Controller mode leaves out only the drawing of the touch buttons. OnUpdate still updates
    // them, and the menu below is drawn in either mode.
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
    {
        frame.Line();
        frame.CallMember(qfl::Get(self, var::mLeftButton), var::Draw);
        frame.Line();
        frame.CallMember(qfl::Get(self, var::mRightButton), var::Draw);
        frame.Line();
        frame.CallMember(qfl::Get(self, var::mJumpButton), var::Draw);
    }
    frame.Line();
    // Drawn last, so the entries lie over the buttons where they overlap.
    frame.CallMember(qfl::Get(self, var::mOptions), var::Draw);
    return frame.Return();
}

// scripts/GooglePlayState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GooglePlayState(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GooglePlayState, self, other, result, argc, args);
    return frame.Return();
}
