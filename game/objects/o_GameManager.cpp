// objects/o_GameManager: the persistent game manager, where the engine's frame reaches the game's
// flow. It owns the message bus and its listeners, updates the state stack in its Step, delivers
// the bus after it, and draws every state.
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
} // namespace

// Create
// mMessageBus = new MessageBus();
// mListeners = ds_list_create();
// gameStateManager.ChangeState(new SplashVideoState());
// OnEvent = method(id, function(message) { ... });
// for (var i = 0; i <= 91; i++) mMessageBus.Subscribe(id, i);
void game::qfl_Object_o_GameManager_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Create_0, self, other);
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

// Step
// gameStateManager.Update(dt);
// mMessageBus.Update();
void game::qfl_Object_o_GameManager_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Step_0, self, other);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::Update, qfl::Global(glob::dt));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mMessageBus), var::Update);
}

// Room Start
// o_ScreenResizer.mAspect = 0;
// o_ScreenResizer.OnResize();
// gameStateManager.OnRoomStart();
void game::qfl_Object_o_GameManager_Other_4(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Other_4, self, other);
    frame.Line();
    const RValue resizer = frame.Call(fn::instance_find, obj::o_ScreenResizer.Ref(), qfl::Real(0));
    if (QFLObject* instance = qfl::ToObject(resizer)) qfl::Set(instance, var::mAspect, qfl::Real(0));
    frame.Line();
    frame.CallMember(resizer, var::OnResize);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::OnRoomStart);
}

// Draw
// var states = gameStateManager.mStates;
// var count = ds_list_size(states);
// for (var i = 0; i < count; i++) states[| i].OnDraw();
void game::qfl_Object_o_GameManager_Draw_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_GameManager_Draw_0, self, other);
    frame.Line();
    GameManager_EveryState(frame, var::OnDraw);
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
