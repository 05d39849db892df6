// scripts/MessageBus: the message bus, a queue of numbered game events delivered once per frame to
// the subscribers of each number, and the two global functions that post to the game manager's bus
// and register its listeners.
#include "../Game.h"

namespace
{
// Whether a registered subscriber or listener still exists: one destroyed while registered is
// skipped (the lists are never pruned).
bool MessageBus_StillThere(const qfl::Frame& frame, const RValue& subscriber)
{
    return qfl::Truth(frame.Call(game::fn::instance_exists, subscriber));
}
} // namespace

// function MessageBus() constructor {
//     mEventQueue = ds_queue_create();
//     mSubscribers = ds_map_create();
//     ... (the methods below)
// }
RValue* game::qfl_Script_MessageBus(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MessageBus, self, other, result, argc, args);
    cls::MessageBus.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mEventQueue, frame.Call(fn::ds_queue_create));
    frame.Line();
    qfl::Set(self, var::mSubscribers, frame.Call(fn::ds_map_create));
    return frame.Return();
}

// static Notify = function(evt, parameters) {
//     ds_queue_enqueue(mEventQueue, new Message(evt, parameters));
// }
RValue* game::qfl_Script_Notify_40_anon_40_120_40_MessageBus_40_MessageBus(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Notify_40_anon_40_120_40_MessageBus_40_MessageBus, self, other,
                           result, argc, args);
    frame.Line();
    const RValue message = frame.New(cls::Message, frame.Arg(0), frame.Arg(1));
    frame.Call(fn::ds_queue_enqueue, qfl::Get(self, var::mEventQueue), message);
    return frame.Return();
}

// static Subscribe = function(subscriber, evt) {
//     if (!variable_instance_exists(subscriber, "OnEvent") || is_undefined(subscriber.OnEvent))
//         throw "Error: OnEvent callback function not implemented.";
//     if (!ds_map_exists(mSubscribers, evt)) ds_map_add(mSubscribers, evt, ds_list_create());
//     ds_list_add(mSubscribers[? evt], subscriber);
// }
RValue* game::qfl_Script_Subscribe_40_anon_40_260_40_MessageBus_40_MessageBus(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Subscribe_40_anon_40_260_40_MessageBus_40_MessageBus, self, other,
                           result, argc, args);
    const RValue& subscriber = frame.Arg(0);
    const RValue& evt = frame.Arg(1);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::variable_instance_exists, subscriber, qfl::Text("OnEvent"))) ||
        qfl::IsUndefined(qfl::Get(subscriber, var::OnEvent)))
        qfl::Throw(qfl::Text("Error: OnEvent callback function not implemented."));
    frame.Line();
    const RValue& subscribers = qfl::Get(self, var::mSubscribers);
    if (!qfl::Truth(frame.Call(fn::ds_map_exists, subscribers, evt)))
        frame.Call(fn::ds_map_add, subscribers, evt, frame.Call(fn::ds_list_create));
    frame.Line();
    frame.Call(fn::ds_list_add, frame.Call(fn::ds_map_find_value, subscribers, evt), subscriber);
    return frame.Return();
}

// static Unsubscribe = function(subscriber, evt) {
//     if (ds_map_exists(mSubscribers, evt)) {
//         var list = mSubscribers[? evt];
//         var at = ds_list_find_index(list, subscriber);
//         if (at >= 0) ds_list_delete(list, at);
//     }
// }
RValue* game::qfl_Script_Unsubscribe_40_anon_40_640_40_MessageBus_40_MessageBus(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Unsubscribe_40_anon_40_640_40_MessageBus_40_MessageBus, self,
                           other, result, argc, args);
    const RValue& subscribers = qfl::Get(self, var::mSubscribers);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::ds_map_exists, subscribers, frame.Arg(1))))
    {
        frame.Line();
        const RValue list = frame.Call(fn::ds_map_find_value, subscribers, frame.Arg(1));
        frame.Line();
        const RValue at = frame.Call(fn::ds_list_find_index, list, frame.Arg(0));
        frame.Line();
        if (qfl::GreaterEqual(at, qfl::Real(0))) frame.Call(fn::ds_list_delete, list, at);
    }
    return frame.Return();
}

// static Destroy = function() {
//     var key = ds_map_find_first(mSubscribers);
//     repeat (ds_map_size(mSubscribers)) {
//         ds_list_destroy(mSubscribers[? key]);
//         key = ds_map_find_next(mSubscribers, key);
//     }
//     ds_map_destroy(mSubscribers);
//     ds_queue_destroy(mEventQueue);
// }
RValue* game::qfl_Script_Destroy_40_anon_40_900_40_MessageBus_40_MessageBus(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Destroy_40_anon_40_900_40_MessageBus_40_MessageBus, self, other,
                           result, argc, args);
    const RValue subscribers = qfl::Get(self, var::mSubscribers);
    frame.Line();
    RValue key = frame.Call(fn::ds_map_find_first, subscribers);
    frame.Line();
    for (qfl::Repeat r(frame.Call(fn::ds_map_size, subscribers)); r.Next();)
    {
        frame.Line();
        frame.Call(fn::ds_list_destroy, frame.Call(fn::ds_map_find_value, subscribers, key));
        frame.Line();
        key = frame.Call(fn::ds_map_find_next, subscribers, key);
    }
    frame.Line();
    frame.Call(fn::ds_map_destroy, subscribers);
    frame.Line();
    frame.Call(fn::ds_queue_destroy, qfl::Get(self, var::mEventQueue));
    return frame.Return();
}

// static Update = function() {
//     while (!ds_queue_empty(mEventQueue)) {
//         var message = ds_queue_dequeue(mEventQueue);
//         if (!ds_map_exists(mSubscribers, message.evt)) continue;
//         var list = mSubscribers[? message.evt];
//         var count = ds_list_size(list);
//         for (var i = 0; i < count && i < ds_list_size(list); i++) {
//             var subscriber = list[| i];
//             if (instance_exists(subscriber)) subscriber.OnEvent(message);
//         }
//         delete message;
//     }
// }
// A list that shrinks while it is walked is walked to its current length; a subscriber destroyed
// while registered is skipped.
RValue* game::qfl_Script_Update_40_anon_40_1240_40_MessageBus_40_MessageBus(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_1240_40_MessageBus_40_MessageBus, self, other,
                           result, argc, args);
    const RValue queue = qfl::Get(self, var::mEventQueue);
    const RValue subscribers = qfl::Get(self, var::mSubscribers);
    frame.Line();
    while (!qfl::Truth(frame.Call(fn::ds_queue_empty, queue)))
    {
        frame.Line();
        RValue message = frame.Call(fn::ds_queue_dequeue, queue);
        frame.Line();
        const RValue evt = qfl::Get(message, var::evt);
        if (!qfl::Truth(frame.Call(fn::ds_map_exists, subscribers, evt))) continue;
        frame.Line();
        const RValue list = frame.Call(fn::ds_map_find_value, subscribers, evt);
        frame.Line();
        const RValue count = frame.Call(fn::ds_list_size, list);
        frame.Line();
        for (RValue i = qfl::Real(0); qfl::Less(i, count) && qfl::Less(i, frame.Call(fn::ds_list_size, list));
             i += 1)
        {
            frame.Line();
            const RValue subscriber = frame.Call(fn::ds_list_find_value, list, i);
            frame.Line();
            if (MessageBus_StillThere(frame, subscriber)) frame.CallMember(subscriber, var::OnEvent, message);
        }
    }
    return frame.Return();
}

// function trigger_event(evt, parameters) {
//     if (instance_exists(o_GameManager)) o_GameManager.mMessageBus.Notify(evt, parameters);
// }
RValue* game::qfl_Script_trigger_event(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_trigger_event, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_GameManager.Ref())))
    {
        const RValue manager = frame.Call(fn::instance_find, obj::o_GameManager.Ref(), qfl::Real(0));
        frame.CallMember(qfl::Get(manager, var::mMessageBus), var::Notify, frame.Arg(0), frame.Arg(1));
    }
    return frame.Return();
}

// function message_bus_subscribe(listener) {
//     if (instance_exists(o_GameManager)) ds_list_add(o_GameManager.mListeners, listener);
// }
// Before the game manager exists there is no list to join: the call does nothing then.
RValue* game::qfl_Script_message_bus_subscribe(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_message_bus_subscribe, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_GameManager.Ref())))
    {
        const RValue manager = frame.Call(fn::instance_find, obj::o_GameManager.Ref(), qfl::Real(0));
        frame.Call(fn::ds_list_add, qfl::Get(manager, var::mListeners), frame.Arg(0));
    }
    return frame.Return();
}

// scripts/MessageBus (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_MessageBus(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_MessageBus, self, other, result, argc, args);
    return frame.Return();
}
