// objects/o_GameManager: the persistent game manager, where the engine's frame reaches the game's
// flow. It steps input and the frame times in its Begin Step, owns the message bus and its
// listeners, updates the state stack in its Step and delivers the bus after it, draws every state,
// refits the view at each room start and, on phones and tablets, keeps the screen layout in step
// with an attached game controller.
#include "../Game.h"
#include "../GameEvents.h"

namespace
{
// Calls `callback` of every state from the bottom up, whatever their mBlocking; the number of
// states is taken once, and a walk that callbacks' pops have put past the end stops there.
void GameManager_EveryState(const qfl::Frame& frame, const qfl::MemberName& callback)
{
    const RValue states = qfl::Get(qfl::Global(game::glob::gameStateManager), game::var::mStates);
    const RValue count = frame.Call(game::fn::ds_list_size, states);
    for (RValue i = qfl::Real(0);
         qfl::Less(i, count) && qfl::Less(i, frame.Call(game::fn::ds_list_size, states)); i += 1)
        frame.CallMember(frame.Call(game::fn::ds_list_find_value, states, i), callback);
}

// The mName of state `at` of the stack.
RValue GameManager_NameAt(const qfl::Frame& frame, const RValue& states, const RValue& at)
{
    return qfl::Get(frame.Call(game::fn::ds_list_find_value, states, at), game::var::mName);
}
bool GameManager_IsTransit(const RValue& name)
{
    return qfl::Equal(name, qfl::Literal<"TransitInState">()) ||
           qfl::Equal(name, qfl::Literal<"TransitOutState">());
}
// The screen resizer's mAspect set to 0, so that it refits the view at its next check.
void GameManager_ForceRefit(const qfl::Frame& frame)
{
    const RValue resizer = frame.Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0));
    if (QFLObject* instance = qfl::ToObject(resizer)) qfl::Set(instance, game::var::mAspect, qfl::Real(0));
}
// The menu case of the controller check: the tate mode set, the event posted, the whole stack
// rebuilt as a fresh menu under a black screen and the view refit.
void GameManager_RebuildMenu(const qfl::Frame& frame, const RValue& mode, int32_t evt)
{
    const RValue manager = qfl::Global(game::glob::gameStateManager);
    frame.Call(game::qfl_Script_set_tate_mode, mode);
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(evt), qfl::Real(-4));
    const RValue count = frame.Call(game::fn::ds_list_size, qfl::Get(manager, game::var::mStates));
    for (qfl::Repeat r(count); r.Next();)
        frame.CallMember(manager, game::var::PopState);
    frame.CallMember(manager, game::var::ChangeState, frame.New(game::cls::MenuState));
    frame.CallMember(manager, game::var::PushState, frame.New(game::cls::BlackScreenState));
    GameManager_ForceRefit(frame);
}
// The play case: the running game stays, covered by a black screen, and the view is refit.
void GameManager_CoverPlay(const qfl::Frame& frame, const RValue& mode)
{
    frame.Call(game::qfl_Script_set_tate_mode, mode);
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(33), qfl::Real(-4));
    frame.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState,
                     frame.New(game::cls::BlackScreenState));
    GameManager_ForceRefit(frame);
}
} // namespace

// Create
// if (is_targeting_desktop()) set_up_input_desktop(); else set_up_input();
// mMessageBus = new MessageBus();
// mListeners = ds_list_create();
// gameStateManager.ChangeState(new SplashVideoState());
// OnEvent = method(id, function(message) { ... });
// for (var i = 0; i <= 91; i++) mMessageBus.Subscribe(id, i);
void game::qfl_Object_o_GameManager_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Create_0, self, other);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
        frame.Call(qfl_Script_set_up_input_desktop);
    else
        frame.Call(qfl_Script_set_up_input);
    frame.Line();
    qfl::Set(self, var::mMessageBus, frame.New(cls::MessageBus));
    frame.Line();
    qfl::Set(self, var::mListeners, frame.Call(fn::ds_list_create));
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, frame.New(cls::SplashVideoState));
    frame.Line();
    RValue onEvent;
    qfl::MakeMethod(&onEvent, qfl_Script_o_GameManager_OnEvent, self);
    qfl::Set(self, var::OnEvent, onEvent);
    frame.Line();
    const RValue id = qfl::GetBuiltin(self, builtin::id);
    for (int32_t i = evt::kFirst; i <= evt::kLast; ++i)
        frame.CallMember(qfl::Get(self, var::mMessageBus), var::Subscribe, id, qfl::Real(i));
}

// function(message) {
//     var count = ds_list_size(mListeners);
//     for (var i = 0; i < count; i++) mListeners[| i].OnEvent(message);
//     var states = gameStateManager.mStates;
//     for (var j = ds_list_size(states) - 1; j >= 0; j--) {
//         var blocking = states[| j].mBlocking;
//         states[| j].OnEvent(message);
//         if (blocking) break;
//     }
// }
// Listeners hear every message first, then the states from the top down as far as the first
// blocking one. A listener destroyed while registered is skipped; walks that callbacks' pops have
// put past the end of their list stop there.
RValue* game::qfl_Script_o_GameManager_OnEvent(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_GameManager_OnEvent, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    const RValue listeners = qfl::Get(self, var::mListeners);
    frame.Line();
    const RValue count = frame.Call(fn::ds_list_size, listeners);
    frame.Line();
    for (RValue i = qfl::Real(0);
         qfl::Less(i, count) && qfl::Less(i, frame.Call(fn::ds_list_size, listeners)); i += 1)
    {
        const RValue listener = frame.Call(fn::ds_list_find_value, listeners, i);
        if (qfl::Truth(frame.Call(fn::instance_exists, listener)))
            frame.CallMember(listener, var::OnEvent, message);
    }
    frame.Line();
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    frame.Line();
    for (RValue j = frame.Call(fn::ds_list_size, states) - 1; qfl::GreaterEqual(j, qfl::Real(0)); j = j - 1)
    {
        if (qfl::GreaterEqual(j, frame.Call(fn::ds_list_size, states))) break;
        frame.Line();
        const RValue state = frame.Call(fn::ds_list_find_value, states, j);
        const bool blocking = qfl::Truth(qfl::Get(state, var::mBlocking));
        frame.Line();
        frame.CallMember(state, var::OnEvent, message);
        frame.Line();
        if (blocking) break;
    }
    return frame.Return();
}

// Begin Step
// inputManager.Update();
// dtUpdater.Update();
// if (instance_exists(o_HitPause)) dt = 0;
// CollisionEventPool.Reset();
// Vec2EventPool.Reset();
void game::qfl_Object_o_GameManager_Step_1(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Step_1, self, other);
    frame.Line();
    frame.CallMember(qfl::Global(glob::inputManager), var::Update);
    frame.Line();
    frame.CallMember(qfl::Global(glob::dtUpdater), var::Update);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_HitPause.Ref()))) qfl::SetGlobal(glob::dt, qfl::Real(0));
    frame.Line();
    frame.CallMember(qfl::Global(glob::CollisionEventPool), var::Reset);
    frame.Line();
    frame.CallMember(qfl::Global(glob::Vec2EventPool), var::Reset);
}

// Step
// gameStateManager.Update(dt);
// mMessageBus.Update();
// inputManager.PostUpdate();
void game::qfl_Object_o_GameManager_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Step_0, self, other);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::Update, qfl::Global(glob::dt));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mMessageBus), var::Update);
    frame.Line();
    frame.CallMember(qfl::Global(glob::inputManager), var::PostUpdate);
}

// Alarm 0: the controller screen check.
// if (is_targeting_desktop()) exit;
// alarm_set(0, 60);
// var states = gameStateManager.mStates;
// var n = ds_list_size(states);
// if (n == 0) exit;
// var bottom = states[| 0].mName, top = states[| n - 1].mName;
// if (bottom == "MenuState" && top != "TransitInState" && top != "TransitOutState") {
//     if (should_switch_to_mfi_controller_mode()) rebuild(get_mfi_controller_screen_display_mode(), 33);
//     else if (should_undo_mfi_controller_mode()) rebuild(saveData.display, 34);
//     exit;
// }
// if (bottom == "GamePlayState" && <no transition anywhere on the stack>) {
//     if (should_switch_to_mfi_controller_mode()) cover(get_mfi_controller_screen_display_mode());
//     else if (should_undo_mfi_controller_mode()) cover(saveData.display);
// }
// The play case waits while a cloud transition is anywhere on the stack: a black screen pushed
// beneath a closing transition would be popped by the transition in its place, leaving the
// blocking transition on the stack for ever.
void game::qfl_Object_o_GameManager_Alarm_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Alarm_0, self, other);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop))) return;
    frame.Line();
    frame.Call(fn::alarm_set, qfl::Real(0), qfl::Real(60));
    frame.Line();
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    const RValue n = frame.Call(fn::ds_list_size, states);
    if (qfl::LessEqual(n, qfl::Real(0))) return;
    frame.Line();
    const RValue bottom = GameManager_NameAt(frame, states, qfl::Real(0));
    const RValue top = GameManager_NameAt(frame, states, n - 1);
    if (qfl::Equal(bottom, qfl::Literal<"MenuState">()) && !GameManager_IsTransit(top))
    {
        frame.Line();
        if (qfl::Truth(frame.Call(qfl_Script_should_switch_to_mfi_controller_mode)))
            GameManager_RebuildMenu(frame, frame.Call(qfl_Script_get_mfi_controller_screen_display_mode), 33);
        else if (qfl::Truth(frame.Call(qfl_Script_should_undo_mfi_controller_mode)))
            GameManager_RebuildMenu(frame, qfl::Get(qfl::Global(glob::saveData), var::display), 34);
        return;
    }
    frame.Line();
    if (!qfl::Equal(bottom, qfl::Literal<"GamePlayState">())) return;
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        if (GameManager_IsTransit(GameManager_NameAt(frame, states, i))) return;
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_should_switch_to_mfi_controller_mode)))
        GameManager_CoverPlay(frame, frame.Call(qfl_Script_get_mfi_controller_screen_display_mode));
    else if (qfl::Truth(frame.Call(qfl_Script_should_undo_mfi_controller_mode)))
        GameManager_CoverPlay(frame, qfl::Get(qfl::Global(glob::saveData), var::display));
}

// Asynchronous system event
// inputManager.DetectGamepads(async_load);
void game::qfl_Object_o_GameManager_Other_75(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Other_75, self, other);
    frame.Line();
    frame.CallMember(qfl::Global(glob::inputManager), var::DetectGamepads,
                     qfl::GetBuiltin(self, builtin::async_load));
}

// Destroy
// inputManager.Destroy();
// ds_list_destroy(mListeners);
void game::qfl_Object_o_GameManager_Destroy_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Destroy_0, self, other);
    frame.Line();
    frame.CallMember(qfl::Global(glob::inputManager), var::Destroy);
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mListeners));
}

// Room Start
// o_ScreenResizer.mAspect = 0;
// o_ScreenResizer.OnResize();
// dtModifier = 1;
// gameStateManager.OnRoomStart();
// if (!is_targeting_desktop()) alarm_set(0, 1);
void game::qfl_Object_o_GameManager_Other_4(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Other_4, self, other);
    frame.Line();
    const RValue resizer = frame.Call(fn::instance_find, obj::o_ScreenResizer.Ref(), qfl::Real(0));
    if (QFLObject* instance = qfl::ToObject(resizer)) qfl::Set(instance, var::mAspect, qfl::Real(0));
    frame.Line();
    frame.CallMember(resizer, var::OnResize);
    frame.Line();
    qfl::SetGlobal(glob::dtModifier, qfl::Real(1));
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::OnRoomStart);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop))) frame.Call(fn::alarm_set, qfl::Real(0), qfl::Real(1));
}

// Draw
// var states = gameStateManager.mStates;
// var count = ds_list_size(states);
// for (var i = 0; i < count; i++) states[| i].OnDraw();
// with (o_DesktopButtonPromptHandler) Draw();
void game::qfl_Object_o_GameManager_Draw_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Draw_0, self, other);
    frame.Line();
    GameManager_EveryState(frame, var::OnDraw);
    frame.Line();
    for (qfl::With with(frame, obj::o_DesktopButtonPromptHandler.Ref()); with.Next();)
        frame.CallMember(frame.Self(), var::Draw);
}

// Draw GUI
// var states = gameStateManager.mStates;
// var count = ds_list_size(states);
// for (var i = 0; i < count; i++) states[| i].OnDrawGUI();
void game::qfl_Object_o_GameManager_Draw_64(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Draw_64, self, other);
    frame.Line();
    GameManager_EveryState(frame, var::OnDrawGUI);
}
