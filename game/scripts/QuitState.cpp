// scripts/QuitState: the desktop builds' question before the game closes, over the main menu: the
// localised question above a yes/no list. Yes ends the game; no, or the "quit" button, closes the
// question. The question leaves the stack once only: after its first pop it does nothing more in
// that frame and ignores its options, and its option list is released when it exits.
#include "../Game.h"

namespace
{
// Each call asks the global uiLayoutConfigManager again and nothing is kept here, so a changed
// layout value is picked up at the next call. The constructor already uses this, so the manager
// must exist before a QuitState is made.
RValue QuitState_Layout(const qfl::Frame& frame, const char* name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, qfl::Text(name));
}

// Turns the manager's answer into a plain bool, so callers can chain tests. The names asked for in
// this state are "up", "down", "select" and "quit".
bool QuitState_Pressed(const qfl::Frame& frame, const char* button)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text(button)));
}

// Reads the member afresh on each call. OnUpdate depends on that: it asks before and after running
// an option, whose handler can change the answer in between, so the result must not be held in a
// local.
bool QuitState_Leaving(QFLObject* self)
{
    return qfl::Truth(qfl::Get(self, game::var::mLeaving));
}

// mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
void QuitState_PlaceOptions(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    // The array is fetched and changed but never assigned back to the container, so the placement
    // relies on array_set writing into the array that offset refers to.
    const RValue offset = qfl::Get(qfl::Get(self, var::mOptions), var::offset);
    frame.Call(fn::array_set, offset, qfl::Real(0), QuitState_Layout(frame, "MenuStateContainerX"));
    // With mStartY at 20, the offset ends up as the configured x and 20. The container's Update
    // has to follow, as it does in both callers.
    frame.Call(fn::array_set, offset, qfl::Real(1), qfl::Get(self, var::mStartY));
}
} // namespace

// function QuitState(_menuRevozor = undefined) : GameState() constructor {
//     ... (the methods below)
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.vAnchor = 1;
//     mStartY = 20;
//     mMenuRevozor = _menuRevozor;
//     mLeaving = false;
// }
RValue* game::qfl_Script_QuitState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_QuitState, self, other, result, argc, args);
    cls::QuitState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    // OnDraw reads x, y and width back from this container to centre the question, so the size is
    // given only here.
    const RValue options = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(80));
    qfl::Set(self, var::mOptions, options);
    frame.Line();
    // The anchor is read here and in OnResize, but not in OnUpdate. The offset is left alone until
    // OnEnter places it.
    qfl::Set(qfl::ToObject(options), var::hAnchor, QuitState_Layout(frame, "MenuStateContainerHAnchor"));
    frame.Line();
    qfl::Set(qfl::ToObject(options), var::vAnchor, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mStartY, qfl::Real(20));
    frame.Line();
    // The argument is optional; when the caller gives none, the member stays undefined and OnEvent
    // tests for that.
    qfl::Set(self, var::mMenuRevozor, frame.Arg(0));
    frame.Line();
    // Within this state the flag only ever goes from false to true, so one object serves for one
    // showing of the question. A new showing needs a new QuitState.
    qfl::Set(self, var::mLeaving, qfl::Bool(false));
    return frame.Return();
}

// static OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     mOptions.AddOption("YES", method(self, QuitState_OnYes), "yes");
//     mOptions.AddOption("NO", method(self, QuitState_OnNo), "no");
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_QuitState_40_QuitState(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    // The options are added here without emptying the list first, so the method is meant to run
    // once per object. Position and options are both in place before the closing Update.
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_QuitState_40_QuitState, self, other, result,
                           argc, args);
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    QuitState_PlaceOptions(frame, self);
    frame.Line();
    RValue handler;
    // The handler is bound to this state, so that when the container runs it, self is the
    // QuitState and mLeaving is read from the right object.
    qfl::MakeMethod(&handler, qfl_Script_QuitState_OnYes, self);
    // The last argument is the tag by which OnUpdate finds the option again. The text given here
    // is only a first label, which OnUpdate replaces with the localised one.
    frame.CallMember(options, var::AddOption, qfl::Text("YES"), handler, qfl::Text("yes"));
    frame.Line();
    qfl::MakeMethod(&handler, qfl_Script_QuitState_OnNo, self);
    frame.CallMember(options, var::AddOption, qfl::Text("NO"), handler, qfl::Text("no"));
    frame.Line();
    frame.CallMember(options, var::Update);
    return frame.Return();
}

// function() { if (mLeaving) return; game_end(); }
RValue* game::qfl_Script_QuitState_OnYes(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_QuitState_OnYes, self, other, result, argc, args);
    frame.Line();
    // Once the question has been popped, a late "yes" must not end the game.
    if (QuitState_Leaving(self)) return frame.Return();
    frame.Line();
    // mLeaving stays false and nothing is popped on this path, so when the handler was run from
    // OnUpdate, the rest of that update still runs after it returns.
    frame.Call(fn::game_end);
    return frame.Return();
}

// function() {
//     if (mLeaving) return;
//     trigger_event(34, -4);
//     mLeaving = true;
//     gameStateManager.PopState();
// }
RValue* game::qfl_Script_QuitState_OnNo(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_QuitState_OnNo, self, other, result, argc, args);
    frame.Line();
    if (QuitState_Leaving(self)) return frame.Return();
    frame.Line();
    // The same event and argument are sent by the "quit" button in OnUpdate. Here they go out
    // before the pop, there after it.
    frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
    frame.Line();
    // Set before the pop, so that anything the pop sets off already finds the state marked as
    // leaving.
    qfl::Set(self, var::mLeaving, qfl::Bool(true));
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mLeaving) return;
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     if (mLeaving) return;
//     mOptions.GetOptionByTag("yes").mText = get_text("yes");
//     mOptions.GetOptionByTag("no").mText = get_text("no");
//     if (inputManager.CheckButtonPressed("quit")) {
//         mLeaving = true;
//         gameStateManager.PopState();
//         trigger_event(34, -4);
//         return;
//     }
//     titleMusicManager.Update();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_QuitState_40_QuitState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_QuitState_40_QuitState, self, other, result,
                           argc, args);
    frame.Line();
    // After the pop the option list may already have been released by OnExit, so a further update
    // must not touch it.
    if (QuitState_Leaving(self)) return frame.Return();
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    // Placed anew on every update, before the container's own Update, so that a changed layout
    // value takes effect without a resize.
    QuitState_PlaceOptions(frame, self);
    frame.Line();
    frame.CallMember(options, var::Update);
    frame.Line();
    // At most one move is made per update: if "up" and "down" are both pressed, "up" wins and the
    // step is -1.
    if (QuitState_Pressed(frame, "up"))
        frame.CallMember(options, var::NextOption, qfl::Real(-1));
    else if (QuitState_Pressed(frame, "down"))
        frame.CallMember(options, var::NextOption, qfl::Real(1));
    frame.Line();
    // Comes after the move, so "down" and "select" in the same update first step by 1 and then
    // select. The selection can run OnYes or OnNo before this call returns.
    if (QuitState_Pressed(frame, "select")) frame.CallMember(options, var::SelectCurrentOption);
    frame.Line();
    // OnNo may just have popped the question. Without this second test, "no" and "quit" pressed in
    // the same update would call PopState twice, and the second call could take away the state
    // underneath.
    if (QuitState_Leaving(self)) return frame.Return();
    frame.Line();
    // Each word serves both as the option's tag and as its text key. The labels are fetched on
    // every update, so they follow a change of language while the question is open.
    for (const char* tag : {"yes", "no"})
    {
        const RValue option = frame.CallMember(options, var::GetOptionByTag, qfl::Text(tag));
        // An option that is not found gives a null object and is skipped.
        if (QFLObject* found = qfl::ToObject(option))
            qfl::Set(found, var::mText, frame.Call(qfl_Script_get_text, qfl::Text(tag)));
    }
    frame.Line();
    if (QuitState_Pressed(frame, "quit"))
    {
        frame.Line();
        // Marked first, as in OnNo, so that a handler or update running after the pop returns at
        // once.
        qfl::Set(self, var::mLeaving, qfl::Bool(true));
        frame.Line();
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
        // Returning here leaves out the music update below for this last frame.
        return frame.Return();
    }
    frame.Line();
    // Keeps the title music running while the question is up. It is reached only on updates in
    // which the question stays open or "yes" was chosen.
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    return frame.Return();
}

// static OnExit = function() { mOptions.Cleanup(); }
// The option list is released with the question.
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_QuitState_40_QuitState(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_QuitState_40_QuitState, self, other, result,
                           argc, args);
    frame.Line();
    // Both ways of closing the question set mLeaving before they pop, so OnUpdate and the option
    // handlers no longer use the list after this.
    frame.CallMember(qfl::Get(self, var::mOptions), var::Cleanup);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_400_40_QuitState_40_QuitState(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_400_40_QuitState_40_QuitState, self, other, result,
                           argc, args);
    // The message is handed on unchanged and the state does not react to it itself, so sounds,
    // music and the menu's figure keep responding while the question is shown.
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    const RValue mascot = qfl::Get(self, var::mMenuRevozor);
    // Skipped when the state was made without the optional argument.
    if (!qfl::IsUndefined(mascot)) frame.CallMember(mascot, var::OnEvent, message);
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_halign(fa_center);
//     draw_set_font_localized();
//     draw_outline_text_localized(mOptions.x + mOptions.width / 2, mOptions.y - 30, get_text("are_you_sure"),
//                                 0.7, 0xE3E3E3, undefined, undefined, undefined);
//     mOptions.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_500_40_QuitState_40_QuitState(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_500_40_QuitState_40_QuitState, self, other, result,
                           argc, args);
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Line();
    // The x is the middle of the list and relies on the centred alignment set above. For a list at
    // x 240, y 100 and width 160, the question is drawn at 320, 70.
    frame.Call(qfl_Script_draw_outline_text_localized, qfl::Get(options, var::x) + qfl::Get(options, var::width) / 2,
               qfl::Get(options, var::y) - 30, frame.Call(qfl_Script_get_text, qfl::Text("are_you_sure")),
               qfl::Real(0.7), qfl::Real(0xE3E3E3), qfl::Undefined(), qfl::Undefined(), qfl::Undefined());
    frame.Line();
    frame.CallMember(options, var::Draw);
    return frame.Return();
}

// static OnResize = function() {
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnResize_40_anon_40_600_40_QuitState_40_QuitState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_600_40_QuitState_40_QuitState, self, other, result,
                           argc, args);
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    // OnUpdate refreshes the offset but not the anchor, so without this line a resize would leave
    // the list on its old anchor.
    qfl::Set(qfl::ToObject(options), var::hAnchor, QuitState_Layout(frame, "MenuStateContainerHAnchor"));
    frame.Line();
    // Only the x entry is renewed; the y entry keeps the mStartY value written earlier.
    frame.Call(fn::array_set, qfl::Get(options, var::offset), qfl::Real(0),
               QuitState_Layout(frame, "MenuStateContainerX"));
    frame.Line();
    // Applies the new anchor and offset at once instead of waiting for the next OnUpdate.
    frame.CallMember(options, var::Update);
    return frame.Return();
}

// scripts/QuitState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_QuitState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    // No manager is touched at this point; the globals are needed only once a QuitState is
    // constructed.
    qfl::ScriptFrame frame(info::qfl_GlobalScript_QuitState, self, other, result, argc, args);
    return frame.Return();
}
