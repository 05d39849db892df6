// Event dispatch: performing an object's event (type, subtype) on an instance through the
// object's merged event table, with the filter that holds back events while a room change is
// pending and the nesting limit; and the texts that name events, keys and subtypes in reports.
//
// The event that runs now (event_type, event_number, event_object) is the report context
// g_RunningEvent (Code_Error): type, number and object.
#pragma once

#include <cstdint>

class QFLObject;
struct CEvent;

// Other-event subtypes (type 7) that the frame and the room start and end perform.
constexpr int32_t EVENT_OTHER_OUTSIDE_ROOM = 0;
constexpr int32_t EVENT_OTHER_INTERSECT_BOUNDARY = 1;
constexpr int32_t EVENT_OTHER_GAME_START = 2;
constexpr int32_t EVENT_OTHER_GAME_END = 3;
constexpr int32_t EVENT_OTHER_ROOM_START = 4;
constexpr int32_t EVENT_OTHER_ROOM_END = 5;
constexpr int32_t EVENT_OTHER_NO_MORE_LIVES = 6;
constexpr int32_t EVENT_OTHER_ANIMATION_END = 7;
constexpr int32_t EVENT_OTHER_END_OF_PATH = 8;
constexpr int32_t EVENT_OTHER_NO_MORE_HEALTH = 9;
constexpr int32_t EVENT_OTHER_OUTSIDE_VIEW = 40;  // + view
constexpr int32_t EVENT_OTHER_BOUNDARY_VIEW = 50; // + view

// The nesting limit of PerformEvent.
constexpr int32_t EVENT_MAX_DEPTH = 32;

// The ds_map ids that async_load and event_data read while asynchronous, gesture and sequence
// events run; -1 otherwise.
struct EventMapIds
{
    int32_t asyncLoad = -1;
    int32_t eventData = -1;
};
extern EventMapIds g_EventMaps;
// The ds_map async_load reads (-1: none).
void Event_SetAsyncLoadMap(int32_t map);

// The nesting counter of PerformEvent.
extern int32_t g_PerformEventDepth;
// argument_relative: cleared while an event's code runs.
extern bool g_ArgumentRelative;
void Event_SetArgumentRelative(bool relative);

// Performs event (type, subtype) of object `objectIndex` on self: nothing when the object or the
// event does not exist. Beyond 32 nested dispatches it raises "PerformEvent recursion depth
// failure - check for infinite loops, check objects for parenting". While the event runs the
// event context names its type, subtype and owner (the object that defines it); the context and
// the counter are restored however the event ends. Exceptions pass through.
void PerformEvent(QFLObject* self, QFLObject* other, int32_t objectIndex, int32_t type, int32_t subtype);
// The dispatch filter, then PerformEvent with an explicit object index. Exceptions pass through.
void PerformEventForObject(QFLObject* self, QFLObject* other, int32_t objectIndex, int32_t type,
                           int32_t subtype);
// The dispatch filter, then PerformEvent with the instance's own object index; nothing for null.
// An exception that leaves the event is reported as uncaught (which ends the program).
void PerformEventOnInstance(QFLObject* instance, QFLObject* other, int32_t type, int32_t subtype);
// Performs the event on every active instance of the current room (self = other = the instance),
// unless a room change is pending: dead, deactivated and deferred-destroy instances are skipped, the
// filter applies to each, and each instance's successor is read before its event runs, so an event
// may destroy its own instance. Exceptions pass through.
void PerformEventOnAll(int32_t type, int32_t subtype);
// Performs the event on every instance of each object in the event's object list (the objects that
// have it, inherited ones included), skipping instances flagged by the skip mask, those created
// during this pass and those the filter refuses; each instance's successor is read before its event.
void PerformEventOnListedObjects(int32_t type, int32_t subtype);
// Runs one event's code on self and other, with argument_relative cleared.
void Event_Execute(const CEvent* event, QFLObject* self, QFLObject* other);

// The filter: false for a non-instance ("Attempt to dispatch event on non-instance object" is
// raised), with no current room, for Clean Up after a marked error, and while a room change is
// pending unless the instance or the room is persistent and the type is Create, Destroy, Alarm,
// Other or PreCreate.
bool Event_Allowed(QFLObject* instance, int32_t type);

// Texts for reports and the debugger. Formatted names live in one static buffer per function that
// the next call overwrites.
const char* Event_GetName(int32_t type, int32_t subtype);
const char* Event_KeyName(int32_t code);
const char* Event_MouseSubtypeName(int32_t subtype);
const char* Event_OtherSubtypeName(int32_t subtype);
const char* Event_AsyncSubtypeName(int32_t subtype);

// Installs Event_GetName and Object_GetName as the names that error reports use.
void Event_InstallNameHooks();
