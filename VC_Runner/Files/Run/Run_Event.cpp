/*
 * Finds the code an object holds for an event type and subtype, runs it with a self and an other,
 * and turns those two numbers into text for error reports. PerformEvent checks neither the room
 * nor a pending room change, so the other dispatch functions ask Event_Allowed before calling it.
 * It then counts the nesting, publishes the running event and hands the code to Event_Execute.
 * Exceptions unwind through the scope objects, which put the shared state back, and
 * PerformEventOnInstance is the one function that stops a script exception.
 */
#include "Run/Run_Event.h"

#include <cstdio>
#include <string>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Exception.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

// Events in progress, one inside the other; 0 when none runs. DepthScope changes it, so a throw
// cannot leave it too high.
int32_t g_PerformEventDepth = 0;
// Belongs to the event whose code is running: Event_Execute clears it for the new event and gives
// the outer event its own value back.
bool g_ArgumentRelative = false;

void Event_SetArgumentRelative(bool relative)
{
    // A value set by event code lasts until that event's code ends, when ArgumentRelativeScope
    // restores the earlier one.
    g_ArgumentRelative = relative;
}

EventMapIds g_EventMaps;

void Event_SetAsyncLoadMap(int32_t map)
{
    g_EventMaps.asyncLoad = map;
}

namespace
{
// Counts one nesting level for its life.
class DepthScope
{
  public:
    // Keeps the count from before the increment, so the outermost event sees 0 and an event
    // started by its code sees 1.
    DepthScope() : m_before(g_PerformEventDepth++) {}
    ~DepthScope() { --g_PerformEventDepth; }
    // A copy would lower the counter a second time when it is destroyed.
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    int32_t Before() const { return m_before; }

  private:
    int32_t m_before;
};

// Gives the code it surrounds a cleared relative flag and restores the saved one on leaving, by
// return or by exception. Nested events therefore cannot change the flag of the event that started
// them.
class ArgumentRelativeScope
{
  public:
    ArgumentRelativeScope() : m_saved(g_ArgumentRelative) { g_ArgumentRelative = false; }
    ~ArgumentRelativeScope() { g_ArgumentRelative = m_saved; }
    ArgumentRelativeScope(const ArgumentRelativeScope&) = delete;
    ArgumentRelativeScope& operator=(const ArgumentRelativeScope&) = delete;

  private:
    bool m_saved;
};

// Looks a name up in a table with gaps. An index outside the table and a null entry both give the
// same text, so the result can go straight into a %s.
const char* Pick(const char* const* names, int32_t count, int32_t index)
{
    if (index < 0 || index >= count || names[index] == nullptr) return "<unknown>";
    return names[index];
}
} // namespace

// Runs the code of one event and discards its result. The event must have code, since event->code
// is passed on unchecked; PerformEvent tests it first.
void Event_Execute(const CEvent* event, QFLObject* self, QFLObject* other)
{
    ArgumentRelativeScope relative;
    // Receives the return value, which nobody reads but which still has to be released on both
    // ways out.
    RValue scratch;
    try
    {
        Code_ExecuteWrapper(self, other, event->code, &scratch, 1);
    }
    catch (...)
    {
        scratch.Release();
        throw;
    }
    scratch.Release();
}

// Runs the event on self as the object objectIndex, which the caller supplies, so it need not be
// self's own object. A missing object, a missing event and an event without code all do nothing.
void PerformEvent(QFLObject* self, QFLObject* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    const CObject* object = Object_Get(objectIndex);
    if (object == nullptr) return;
    const CEvent* event = object->FindEvent(type, subtype);
    // This return comes before the depth is counted, so asking for an event the object lacks costs
    // no nesting level.
    if (event == nullptr) return;

    DepthScope depth;
    // The outermost event has 0 before it, so exactly EVENT_MAX_DEPTH nested events can run and
    // the next one is refused. The scope already exists here, so the refused level is taken off
    // again as well.
    if (depth.Before() >= EVENT_MAX_DEPTH)
    {
        KQError("PerformEvent recursion depth failure - check for infinite loops, check objects for "
                "parenting");
        return;
    }
    // Starts from the event that is running now, so fields not assigned below keep their outer
    // values.
    RunningEvent context = g_RunningEvent;
    context.type = type;
    context.number = subtype;
    // Taken from the event and not from objectIndex, as the two can differ when the event is
    // inherited.
    context.object = event->owner;
    context.action = 0;
    RunningEventScope running(context);
    if (event->code != nullptr) Event_Execute(event, self, other);
}

// Decides whether an instance may receive an event now. Without a room nothing may run; with a
// room and no pending change everything may; with a change pending only a few types reach
// persistent instances. Clean Up is decided separately, before the pending code is looked at.
bool Event_Allowed(QFLObject* instance, int32_t type)
{
    const Instance* inst = Instance_From(instance);
    if (inst == nullptr)
    {
        KQError("Attempt to dispatch event on non-instance object");
        return false;
    }
    if (Run_Room == nullptr) return false;
    // Clean Up still runs while a room change or the game's end is pending, and is held back only
    // once an error is marked.
    if (type == EVENT_CLEANUP) return !Error_IsMarked();
    if (Run_PendingRoom == ROOM_CODE_NONE) return true;
    // A persistent room counts for all its instances, whether or not they carry the flag
    // themselves.
    const bool persistent = (inst->m_instanceFlags & INSTANCE_PERSISTENT) != 0 || Run_Room->m_persistent;
    // The mask 0x4087 has bits 0, 1, 2, 7 and 14 set. Type 7 shifts it to 0x81, whose low bit is
    // 1, so it is allowed; type 3 gives 0x810 and is refused. The range test comes first because a
    // shift by a negative or too large count is undefined.
    return persistent && type >= 0 && type <= 14 && ((0x4087 >> type) & 1) != 0;
}

// Checks self but takes the event from objectIndex, which lets a caller run another object's event
// on the instance. Unlike PerformEventOnInstance it lets script exceptions through.
void PerformEventForObject(QFLObject* self, QFLObject* other, int32_t objectIndex, int32_t type,
                           int32_t subtype)
{
    if (!Event_Allowed(self, type)) return;
    PerformEvent(self, other, objectIndex, type, subtype);
}

void PerformEventOnInstance(QFLObject* instance, QFLObject* other, int32_t type, int32_t subtype)
{
    if (instance == nullptr) return;
    // An instance whose object has no event of the type has nothing to check or run (a destroy
    // asks for Destroy and Clean Up, which most objects lack).
    if (instance->m_objectKind == OBJECT_KIND_INSTANCE)
    {
        const CObject* object = Object_Get(static_cast<const Instance*>(instance)->m_objectIndex);
        // The type test may say yes without the exact subtype being there; FindEvent in
        // PerformEvent settles that.
        if (object == nullptr || !object->MayHaveEventOfType(type)) return;
    }
    if (!Event_Allowed(instance, type)) return;
    try
    {
        // The cast holds because Event_Allowed returns true only for an instance.
        PerformEvent(instance, other, static_cast<Instance*>(instance)->m_objectIndex, type, subtype);
    }
    catch (KQQFLException& e)
    {
        // The exception ends here and does not return to the code that asked for the event. A
        // destroy or create sequence therefore goes on to its next step if the report returns.
        Script_ReportUncaughtException(&e.Value());
    }
}

// Offers the event to every active instance of the room, each with itself as other. Script
// exceptions are not caught here and end the pass.
void PerformEventOnAll(int32_t type, int32_t subtype)
{
    // A room change that is already pending cancels the whole pass, even for persistent instances.
    if (Run_PendingRoom != ROOM_CODE_NONE || Run_Room == nullptr) return;
    for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr;)
    {
        // Read before the event, whose code may alter the instance's links.
        Instance* next = i->nextActive;
        // Asked again for each instance, because an earlier one may have requested a room change.
        // From then on a type 3 event reaches nobody else, while a type 2 event still reaches
        // persistent instances.
        if ((i->m_instanceFlags & INSTANCE_SKIP_MASK) == 0 && Event_Allowed(i, type))
            PerformEvent(i, i, i->m_objectIndex, type, subtype);
        // Event code can leave the game without a current room, and then the walk must not
        // continue.
        if (Run_Room == nullptr) return;
        i = next;
    }
}

namespace
{
// The walk of PerformEventOnListedObjects over a list of objects, a function of its own: an event no
// object has (most asynchronous ones, each network packet's) returns before it.
[[gnu::noinline]] void PerformEventOnObjectList(const ObjectEventList& list, int32_t type, int32_t subtype,
                                                int64_t stamp)
{
    for (int32_t n = 0; n < list.count; ++n)
    {
        // The list holds object indices, so an object that no longer exists is found here and
        // passed over.
        const CObject* object = Object_Get(list.items[n]);
        if (object == nullptr) continue;
        for (auto* node = object->m_instances.first; node != nullptr;)
        {
            // Taken first, since the event may change the instance's object and with it this list.
            auto* next = node->next;
            Instance* i = node->item;
            // An instance created by an event of this pass waits for the next pass; otherwise an
            // event that creates its own object could keep the walk going.
            if ((i->m_instanceFlags & INSTANCE_SKIP_MASK) == 0 && !Instance_CreatedDuringPass(i, stamp) &&
                Event_Allowed(i, type))
                PerformEvent(i, i, i->m_objectIndex, type, subtype);
            node = next;
        }
    }
}
} // namespace

// Reaches only instances of objects listed for this type and subtype, so its cost depends on those
// objects and not on the number of instances in the room. Instances come grouped by object, not in
// the room's active order.
void PerformEventOnListedObjects(int32_t type, int32_t subtype)
{
    // Taken before any event runs, so that whatever the events create can be told apart from what
    // was there before. It is taken even when the list turns out to be empty.
    const int64_t stamp = Instance_TakePassStamp();
    const ObjectEventList& list = ObjectLists_Get(type, subtype);
    if (list.count > 0) PerformEventOnObjectList(list, type, subtype, stamp);
}

// ---- Names ---------------------------------------------------------------------------------------

const char* Event_KeyName(int32_t code)
{
    // One buffer for all calls: a built name is valid until the next call that builds one. Fixed
    // names are literals and stay valid.
    static char s_buffer[64];
    switch (code)
    {
        case 0:
            return "<no key>";
        case 1:
            return "<any key>";
        case 8:
            return "<Backspace>";
        case 9:
            return "<Tab>";
        case 13:
            return "<Enter>";
        case 16:
            return "<Shift>";
        case 17:
            return "<Ctrl>";
        case 18:
            return "<Alt>";
        case 27:
            return "<Escape>";
        case 32:
            return "<Space>";
        case 33:
            return "<Page Up>";
        case 34:
            return "<Page Down>";
        case 35:
            return "<End>";
        case 36:
            return "<Home>";
        case 37:
            return "<Left>";
        case 38:
            return "<Up>";
        case 39:
            return "<Right>";
        case 40:
            return "<Down>";
        case 45:
            return "<Insert>";
        case 46:
            return "<Delete>";
        case 106:
            return "Keypad *";
        case 107:
            return "Keypad +";
        case 109:
            return "Keypad -";
        case 110:
            return "Keypad .";
        case 111:
            return "Keypad /";
        default:
            break;
    }
    // Digits and capital letters use the code itself as the character, so 65 gives "A-key". The
    // other ranges subtract a base: 96 gives "Keypad-0", 105 "Keypad-9", 112 "F1" and 123 "F12".
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90))
        std::snprintf(s_buffer, sizeof(s_buffer), "%c-key", static_cast<char>(code));
    else if (code >= 96 && code <= 105)
        std::snprintf(s_buffer, sizeof(s_buffer), "Keypad-%d", code - 96);
    else if (code >= 112 && code <= 123)
        std::snprintf(s_buffer, sizeof(s_buffer), "F%d", code - 111);
    else
        return "<unknown>";
    return s_buffer;
}

// The subtype is the index into the table, so the null entries must stay to keep later names in
// place. Joystick 2 lies 15 places after joystick 1: "Left" is 16 and 31, "Button 1" is 21 and 36.
// The global buttons start at 50.
const char* Event_MouseSubtypeName(int32_t subtype)
{
    static const char* const kNames[62] = {"Left Button",
                                           "Right Button",
                                           "Middle Button",
                                           "No Button",
                                           "Left Pressed",
                                           "Right Pressed",
                                           "Middle Pressed",
                                           "Left Released",
                                           "Right Released",
                                           "Middle Released",
                                           "Mouse Enter",
                                           "Mouse Leave",
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           "Joystick 1 Left",
                                           "Joystick 1 Right",
                                           "Joystick 1 Up",
                                           "Joystick 1 Down",
                                           nullptr,
                                           "Joystick 1 Button 1",
                                           "Joystick 1 Button 2",
                                           "Joystick 1 Button 3",
                                           "Joystick 1 Button 4",
                                           "Joystick 1 Button 5",
                                           "Joystick 1 Button 6",
                                           "Joystick 1 Button 7",
                                           "Joystick 1 Button 8",
                                           nullptr,
                                           nullptr,
                                           "Joystick 2 Left",
                                           "Joystick 2 Right",
                                           "Joystick 2 Up",
                                           "Joystick 2 Down",
                                           nullptr,
                                           "Joystick 2 Button 1",
                                           "Joystick 2 Button 2",
                                           "Joystick 2 Button 3",
                                           "Joystick 2 Button 4",
                                           "Joystick 2 Button 5",
                                           "Joystick 2 Button 6",
                                           "Joystick 2 Button 7",
                                           "Joystick 2 Button 8",
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           "Glob Left Button",
                                           "Glob Right Button",
                                           "Glob Middle Button",
                                           "Glob Left Pressed",
                                           "Glob Right Pressed",
                                           "Glob Middle Pressed",
                                           "Glob Left Released",
                                           "Glob Right Released",
                                           "Glob Middle Released",
                                           nullptr,
                                           "Mouse Wheel Up",
                                           "Mouse Wheel Down"};
    return Pick(kNames, 62, subtype);
}

// Indexed by subtype like the mouse table. User events start at 10, so subtype 12 is "User Defined
// 2"; the outside-view names start at 40 and the boundary-view names at 50, so view 3 is 43 and
// 53.
const char* Event_OtherSubtypeName(int32_t subtype)
{
    static const char* const kNames[59] = {"Outside Room",    "Intersect Boundary",
                                           "Game Start",      "Game End",
                                           "Room Start",      "Room End",
                                           "No More Lives",   "Animation End",
                                           "End Of Path",     "No More Health",
                                           "User Defined 0",  "User Defined 1",
                                           "User Defined 2",  "User Defined 3",
                                           "User Defined 4",  "User Defined 5",
                                           "User Defined 6",  "User Defined 7",
                                           "User Defined 8",  "User Defined 9",
                                           "User Defined 10", "User Defined 11",
                                           "User Defined 12", "User Defined 13",
                                           "User Defined 14", "User Defined 15",
                                           nullptr,           nullptr,
                                           nullptr,           nullptr,
                                           "Close Button",    nullptr,
                                           nullptr,           nullptr,
                                           nullptr,           nullptr,
                                           nullptr,           nullptr,
                                           nullptr,           nullptr,
                                           "Outside View 0",  "Outside View 1",
                                           "Outside View 2",  "Outside View 3",
                                           "Outside View 4",  "Outside View 5",
                                           "Outside View 6",  "Outside View 7",
                                           nullptr,           nullptr,
                                           "Boundary View 0", "Boundary View 1",
                                           "Boundary View 2", "Boundary View 3",
                                           "Boundary View 4", "Boundary View 5",
                                           "Boundary View 6", "Boundary View 7",
                                           "Animation Update"};
    return Pick(kNames, 59, subtype);
}

// Names the subtypes from 60 up. Those without a case, such as 64 and 66, give "<unknown>".
const char* Event_AsyncSubtypeName(int32_t subtype)
{
    switch (subtype)
    {
        case 60:
            return "Image Loaded";
        case 61:
            return "Sound Loaded";
        case 62:
            return "HTTP";
        case 63:
            return "Dialog";
        case 67:
            return "Cloud";
        case 68:
            return "Networking";
        case 69:
            return "Steam";
        case 70:
            return "Social";
        case 71:
            return "Push";
        case 72:
            return "Save-Load";
        case 73:
            return "Audio Recording";
        case 74:
            return "Audio Playback";
        case 75:
            return "System Event";
        case 80:
            return "Audio Playback Ended";
        default:
            return "<unknown>";
    }
}

// Builds the text for a type and subtype. Types with a fixed name ignore the subtype; for the
// others it is an alarm number, an object index, a key code or a table index.
const char* Event_GetName(int32_t type, int32_t subtype)
{
    // Separate from the buffer in Event_KeyName, so a key name can be formatted into it without
    // the source and target overlapping. The next call overwrites the text, so a caller that keeps
    // it has to copy it.
    static char s_buffer[512];
    switch (type)
    {
        case EVENT_CREATE:
            return "Create Event";
        case EVENT_DESTROY:
            return "Destroy Event";
        case EVENT_DRAW:
            return "Draw Event";
        case EVENT_PRECREATE:
            return "PreCreate Event";
        case EVENT_ALARM:
            std::snprintf(s_buffer, sizeof(s_buffer), "Alarm Event for alarm %d", subtype);
            break;
        case EVENT_STEP:
            std::snprintf(s_buffer, sizeof(s_buffer), " Step Event%d", subtype);
            break;
        // For a collision the subtype is the index of the other object, hence the lookup of its
        // name.
        case EVENT_COLLISION:
            std::snprintf(s_buffer, sizeof(s_buffer), "Collision Event with %s", Object_GetName(subtype));
            break;
        // The key name is placed inside the sentence as it is: code 65 gives "Keyboard Event for
        // A-key Key".
        case EVENT_KEYBOARD:
            std::snprintf(s_buffer, sizeof(s_buffer), "Keyboard Event for %s Key", Event_KeyName(subtype));
            break;
        case EVENT_KEYPRESS:
            std::snprintf(s_buffer, sizeof(s_buffer), "Key Press Event for %s Key", Event_KeyName(subtype));
            break;
        case EVENT_KEYRELEASE:
            std::snprintf(s_buffer, sizeof(s_buffer), "Key Release Event for %s Key", Event_KeyName(subtype));
            break;
        case EVENT_MOUSE:
            std::snprintf(s_buffer, sizeof(s_buffer), "Mouse Event for %s", Event_MouseSubtypeName(subtype));
            break;
        case EVENT_OTHER:
            // Splits the type at 60, where the asynchronous subtypes begin: 62 becomes "Async
            // Event: HTTP" and 7 becomes "Other Event: Animation End". Subtype 59 goes to the
            // other table, lies just past its last index 58 and gives "<unknown>".
            if (subtype > 59)
                std::snprintf(s_buffer, sizeof(s_buffer), "Async Event: %s", Event_AsyncSubtypeName(subtype));
            else
                std::snprintf(s_buffer, sizeof(s_buffer), "Other Event: %s", Event_OtherSubtypeName(subtype));
            break;
        default:
            return "<Unknown Event>";
    }
    return s_buffer;
}

// Hands the name functions to the error code as pointers. Until this has run, error reports do not
// get their event and object names from here.
void Event_InstallNameHooks()
{
    // The current hooks are read first and only two are replaced, so hooks installed elsewhere
    // survive the write back.
    ErrorNameHooks hooks = Error_GetNameHooks();
    hooks.eventName = Event_GetName;
    hooks.objectName = Object_GetName;
    Error_SetNameHooks(hooks);
}
