// Sequence events: the hooks a sequence asset's members name (called with a playing instance as
// self), the queues of message-event and moment keyframes the play head crossed, and their
// dispatch: message broadcasts to the hooks and to every instance's Broadcast Message event, and
// moment methods. Main thread only.
#pragma once

#include <cstdint>

class CRoom;
class Sequence;
class SequenceInstance;
class SequenceManager;

// Hook kinds of SequenceInstance_PerformEvent (the step kind takes subkinds 0 step, 1 begin step,
// 2 end step).
constexpr int32_t SEQUENCE_EVENT_CREATE = 0;
constexpr int32_t SEQUENCE_EVENT_DESTROY = 1;
constexpr int32_t SEQUENCE_EVENT_STEP = 3;
constexpr int32_t SEQUENCE_EVENT_ASYNC = 7;
constexpr int32_t SEQUENCE_EVENT_CLEAN_UP = 12;
constexpr int32_t SEQUENCE_EVENT_ASYNC_SYSTEM = 75;
constexpr int32_t SEQUENCE_EVENT_BROADCAST_MESSAGE = 76;

// The hook member name of (kind, subkind), or null for none.
const char* Sequence_HookName(int32_t kind, int32_t subkind);

// Calls the instance's hook for (kind, subkind): the member of its sequence with the hook's name,
// when that is a method, with the instance as self and other. The destroy hook runs at most once
// per instance. Nothing for a null instance, a missing sequence or a member that is no method.
void SequenceInstance_PerformEvent(SequenceManager* manager, SequenceInstance* instance, int32_t kind,
                                   int32_t subkind = 0);

// The hook of (kind, subkind) on every running instance of the room's sequence elements, in the
// room's list order; paused and finished instances are skipped.
void Sequence_CallRoomHooks(CRoom* room, int32_t kind, int32_t subkind);

// Queue the keyframes of the instance's sequence crossed by its last advance: its message events
// (payload: the element id) and its moments (payload: the instance).
void Sequence_QueueInstanceMessageEvents(double gameSpeed, SequenceInstance* instance, Sequence* sequence,
                                         int32_t elementId);
void Sequence_QueueMomentEvents(double gameSpeed, SequenceInstance* instance, Sequence* sequence);
// Queues a sprite's sequence message keyframes crossed between two positions in its frames as
// sprite messages (payload: `id`).
void Sequence_QueueMessageEvents(Sequence* sequence, int32_t id, double frameRate, float speedFactor,
                                 float direction, float previous, float current);

// Empties the sequence-message and moment queues (the start of the sequence update).
void Sequence_ClearMessageEvents();
// Broadcasts every queued sequence message, in queue order, then empties the queue.
void Sequence_DispatchMessageEvents();
// Calls every queued moment's method with its instance as self, then empties the queue.
void Sequence_DispatchMomentEvents();
// Broadcasts every queued sprite message as a "sprite event" (the queue stays until cleared).
void Sequence_DispatchSpriteMessageEvents();
void Sequence_ClearSpriteMessageEvents();
