/*
 * Turns sequence playback into script calls: lifecycle and step hooks run at once, while message
 * and moment keyframes crossed by a moving head are queued and called later. The queueing
 * functions work out a signed rate and let the keyframe store find the crossed ranges. The
 * dispatching functions then walk a copy of their queue, since a handler can run code that queues
 * more. Sequence messages, moments and sprite messages wait in three separate file-wide queues.
 */
#include "Sequence/Sequence_Events.h"

#include <cmath>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Value.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Tables.h"

namespace
{
// A crossed keyframe waiting for its dispatch, with the element id (messages), the sprite id
// (sprite messages) or the instance (moments).
struct PendingKeyframe
{
    // Borrowed, as is `instance`: a queue entry keeps neither alive, so both must last until the
    // queue is dispatched or cleared.
    SequenceKeyframe* keyframe;
    int64_t id;
    SequenceInstance* instance;
};

std::vector<PendingKeyframe> g_sequenceMessages;
std::vector<PendingKeyframe> g_sequenceMoments;
std::vector<PendingKeyframe> g_spriteMessages;

// Calls a hook member: a method whose bound self is reset first, with the instance as self.
void CallHook(Sequence* sequence, SequenceInstance* instance, const char* name)
{
    if (sequence == nullptr || instance == nullptr || name == nullptr) return;
    RValue* member = sequence->FindMember(name);
    if (member == nullptr || member->Kind() != VALUE_OBJECT || member->pObj == nullptr || !member->pObj->IsMethod())
        return;
    // The reset is made on the method object itself and stays in force after the call.
    static_cast<QFLMethod*>(member->pObj)->m_boundSelf = RValue::MakeReal(0);
    // A copy, because the handler may assign the member again while it runs.
    const RValue callee = *member;
    RValue result;
    KQCallMethod(instance, instance, &result, 0, &callee, nullptr);
}

// The running instances of the room's sequence elements that take step and message hooks.
template <class Visit>
void ForEachRunningInstance(CRoom* room, Visit visit)
{
    if (room == nullptr) return;
    // A copy, because a hook may add or remove elements. Each id is looked up again at its turn,
    // so an element removed meanwhile is passed over and a new one waits for the next pass.
    const std::vector<int32_t> ids = room->m_sequenceElements;
    for (int32_t id : ids)
    {
        CLayerElement* e = Layer_FindElement(room, id, nullptr);
        if (e == nullptr || e->type != LAYER_ELEMENT_SEQUENCE) continue;
        SequenceInstance* instance =
            SequenceManager::GetInstance(static_cast<CLayerSequenceElement*>(e)->instanceIndex);
        // Tested just before the visit, so a hook that pauses a later instance keeps it from being
        // called in the same pass.
        if (instance == nullptr || instance->paused || instance->finished) continue;
        Sequence* sequence = SequenceManager::GetSequence(instance->sequence);
        if (sequence != nullptr) visit(instance, sequence);
    }
}

// Appends the keyframes of `store` crossed between two heads, each range in its own order.
void QueueCrossed(std::vector<PendingKeyframe>* queue, SequenceKeyframeStore* store, const Sequence* sequence,
                  float rate, bool wrapped, float previous, float current, float direction, int64_t id,
                  SequenceInstance* instance)
{
    // The self-comparison fails only for a NaN rate, which would make the search meaningless.
    if (store == nullptr || store->GetCount() == 0 || !(rate == rate)) return;
    int32_t first[2] = {-1, -1}, last[2] = {-1, -1};
    // Size and sign of the rate part here: a rate of -0.5 with direction 1 is searched with
    // reciprocal 2 and direction -1.
    const float reciprocal = 1.0f / std::fabs(rate);
    if (!store->GetKeyframesInRange(sequence->loopmode, first, last, true, wrapped, reciprocal, sequence->length,
                                    previous, current, rate < 0 ? -direction : direction))
        return;
    for (int32_t r = 0; r < 2; ++r)
    {
        if (first[r] == -1 || last[r] == -1) continue;
        // Both ends belong to the range: first 5 and last 3 queue keyframes 5, 4, 3, and equal
        // ends queue one. That is why the exit test stands after the push.
        const int32_t step = last[r] < first[r] ? -1 : 1;
        for (int32_t k = first[r];; k += step)
        {
            if (k >= 0 && k < store->GetCount())
                queue->push_back({store->keyframes[static_cast<size_t>(k)], id, instance});
            if (k == last[r]) break;
        }
    }
}

// One broadcast per message of every queued keyframe: the event map, the room's message hooks,
// then every instance's Broadcast Message event (instances made during it are skipped).
void DispatchMessages(const std::vector<PendingKeyframe>& queue, const char* eventType)
{
    // A copy: a hook or event may queue more (they wait for the next dispatch).
    const std::vector<PendingKeyframe> pending = queue;
    for (const PendingKeyframe& p : pending)
    {
        if (p.keyframe == nullptr || p.keyframe->ChannelCount() == 0) continue;
        // Only channel 0 is read, and its kind has to be checked before the cast below.
        const SequenceKeyframeData* data = p.keyframe->ChannelAt(0);
        if (data == nullptr || data->KeyframeKind() != SEQUENCE_KEYFRAME_MESSAGE_EVENT) continue;
        const auto* messages = static_cast<const SequenceMessageEventKeyframeData*>(data);
        for (int32_t m = 0; m < messages->eventCount; ++m)
        {
            const char* message = messages->events[m] != nullptr ? messages->events[m] : "";
            // Handlers find the message through this global map, so it must exist before the hooks
            // and the object event run. An entry is a key, a number and a text, with 0.0 or null
            // in the place not used. The map serves one message and is destroyed before the next
            // one is made.
            g_EventMaps.eventData = DsMap_CreateFromTriples(3, "event_type", 0.0, eventType, "element_id",
                                                            static_cast<double>(p.id), static_cast<const char*>(nullptr), "message", 0.0,
                                                            message);
            // Without a room the hooks are left out, but the object event below still runs.
            if (Run_Room != nullptr)
                ForEachRunningInstance(Run_Room, [](SequenceInstance* instance, Sequence* sequence) {
                    CallHook(sequence, instance, "event_broadcast_message");
                });
            PerformEventOnListedObjects(EVENT_OTHER, SEQUENCE_EVENT_BROADCAST_MESSAGE);
            if (g_EventMaps.eventData >= 0)
            {
                DsMutexScope lock;
                DsMap_Destroy(g_EventMaps.eventData);
            }
            g_EventMaps.eventData = -1;
        }
    }
}

// Converts the playback speed to a rate per frame. A speed of 30 with a divisor of 60 gives 0.5;
// with speed type 1 it is already per frame and stays 30.
float RateOf(const Sequence* sequence, double perSecondDivisor)
{
    if (sequence->playbackSpeedType == 1) return sequence->playbackSpeed;
    return static_cast<float>(sequence->playbackSpeed / perSecondDivisor);
}
} // namespace

// Null means that the pair has no hook, and the callers stop on it. The subkind matters for step
// and async events only.
const char* Sequence_HookName(int32_t kind, int32_t subkind)
{
    switch (kind)
    {
        case SEQUENCE_EVENT_CREATE: return "event_create";
        case SEQUENCE_EVENT_DESTROY: return "event_destroy";
        case SEQUENCE_EVENT_CLEAN_UP: return "event_clean_up";
        case SEQUENCE_EVENT_STEP:
            return subkind == 0 ? "event_step" : subkind == 1 ? "event_step_begin" : subkind == 2 ? "event_step_end" : nullptr;
        case SEQUENCE_EVENT_ASYNC:
            return subkind == SEQUENCE_EVENT_ASYNC_SYSTEM      ? "event_async_system"
                   : subkind == SEQUENCE_EVENT_BROADCAST_MESSAGE ? "event_broadcast_message"
                                                                 : nullptr;
        default: return nullptr;
    }
}

// Runs the hook of one instance at once, even a paused or finished one. Async kinds are refused
// here; they reach instances through the room-wide calls.
void SequenceInstance_PerformEvent(SequenceManager*, SequenceInstance* instance, int32_t kind, int32_t subkind)
{
    if (instance == nullptr) return;
    const char* name = Sequence_HookName(kind, subkind);
    if (name == nullptr || kind == SEQUENCE_EVENT_ASYNC) return;
    if (kind == SEQUENCE_EVENT_DESTROY)
    {
        if (instance->destroyEventRun) return;
        // Set before the hook runs, so a destroy event raised from inside it does not call it
        // again. It is set even when the sequence has no such hook.
        instance->destroyEventRun = true;
    }
    CallHook(SequenceManager::GetSequence(instance->sequence), instance, name);
}

// Serves step and async kinds; create, destroy and clean-up concern a single instance and go
// through SequenceInstance_PerformEvent.
void Sequence_CallRoomHooks(CRoom* room, int32_t kind, int32_t subkind)
{
    if (room == nullptr || room->m_sequenceElements.empty()) return;
    const char* name = Sequence_HookName(kind, subkind);
    if (name == nullptr || kind == SEQUENCE_EVENT_CREATE || kind == SEQUENCE_EVENT_DESTROY ||
        kind == SEQUENCE_EVENT_CLEAN_UP)
        return;
    ForEachRunningInstance(room, [name](SequenceInstance* instance, Sequence* sequence) {
        CallHook(sequence, instance, name);
    });
}

void Sequence_QueueInstanceMessageEvents(double gameSpeed, SequenceInstance* instance, Sequence* sequence,
                                         int32_t elementId)
{
    if (instance == nullptr || sequence == nullptr) return;
    // A speed scale of 0 counts as 1. With 30 frames per second, a game speed of 60 and scale 2
    // the rate is 30 / 60 * 2 = 1; with scale 0 it is 0.5.
    const float rate = RateOf(sequence, gameSpeed) * (instance->speedScale != 0 ? instance->speedScale : 1.0f);
    // Reads the head fields as this frame's move left them, so it has to run after the head has
    // advanced and before the last position is overwritten.
    QueueCrossed(&g_sequenceMessages, sequence->messageEventKeyframes, sequence, rate, instance->wrappedThisFrame,
                 instance->lastHeadPosition, instance->headPosition, instance->headDirection, elementId, nullptr);
}

void Sequence_QueueMomentEvents(double gameSpeed, SequenceInstance* instance, Sequence* sequence)
{
    if (instance == nullptr || sequence == nullptr) return;
    const float rate = RateOf(sequence, gameSpeed) * (instance->speedScale != 0 ? instance->speedScale : 1.0f);
    // The instance travels with the entry because the moment's method runs with it as self; the id
    // is not read for moments.
    QueueCrossed(&g_sequenceMoments, sequence->momentKeyframes, sequence, rate, instance->wrappedThisFrame,
                 instance->lastHeadPosition, instance->headPosition, instance->headDirection, 0, instance);
}

void Sequence_QueueMessageEvents(Sequence* sequence, int32_t id, double frameRate, float speedFactor,
                                 float direction, float previous, float current)
{
    if (sequence == nullptr) return;
    const float rate = (speedFactor != 0 ? speedFactor : 1.0f) * RateOf(sequence, frameRate);
    // `wrapped` is always false here, since the caller supplies only two positions and a
    // direction.
    QueueCrossed(&g_spriteMessages, sequence->messageEventKeyframes, sequence, rate, false, previous, current,
                 direction, id, nullptr);
}

void Sequence_ClearMessageEvents()
{
    // Drops both sequence queues without calling anything; sprite messages stay queued.
    g_sequenceMessages.clear();
    g_sequenceMoments.clear();
}

void Sequence_DispatchMessageEvents()
{
    // This text becomes the map's `event_type`, by which a handler can tell sequence messages from
    // sprite ones.
    DispatchMessages(g_sequenceMessages, "sequence event");
    g_sequenceMessages.clear();
}

void Sequence_DispatchMomentEvents()
{
    const std::vector<PendingKeyframe> pending = g_sequenceMoments;
    // Emptied before the calls, so a moment queued by a handler is kept for the next dispatch.
    g_sequenceMoments.clear();
    for (const PendingKeyframe& p : pending)
    {
        if (p.keyframe == nullptr || p.instance == nullptr || p.keyframe->ChannelCount() == 0) continue;
        SequenceKeyframeData* data = p.keyframe->ChannelAt(0);
        // The handler is the `event` member of channel 0; a keyframe without a method there is
        // passed over.
        RValue* member = data != nullptr ? data->FindMember("event") : nullptr;
        if (member == nullptr || member->Kind() != VALUE_OBJECT || member->pObj == nullptr ||
            !member->pObj->IsMethod())
            continue;
        static_cast<QFLMethod*>(member->pObj)->m_boundSelf = RValue::MakeReal(0);
        const RValue callee = *member;
        RValue result;
        KQCallMethod(p.instance, p.instance, &result, 0, &callee, nullptr);
    }
}

void Sequence_DispatchSpriteMessageEvents()
{
    // The queue stays filled: a second dispatch before Sequence_ClearSpriteMessageEvents would
    // broadcast the same messages again.
    DispatchMessages(g_spriteMessages, "sprite event");
}

void Sequence_ClearSpriteMessageEvents()
{
    g_spriteMessages.clear();
}
