/*
 * Turns requests to create, destroy or change instances into fixed sequences of flag writes and
 * events, while requests about rooms leave a code in Run_PendingRoom. The create functions find
 * their room or layer and hand the new instance to FinishCreate. Destroying one instance and
 * destroying at a point share INSTANCE_DESTROY_STARTED as their guard and end in MarkInstanceDead,
 * which unlinks nothing, so a walk over the active list can go on. The game-end code is guarded by
 * g_gameEnd, which has to be reset before the list can run a second time.
 */
#include "Run/Run_Command.h"

#include <string>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/GC_Bookkeeping.h"
#include "Debug/Debug_Remote.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lists.h"
#include "Object/JS_Object.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_Header.h"
#include "Runner/Runner_Load.h"
#include "Variable/Variable_Access.h"

namespace
{
struct GameEndState
{
    // Set when the list starts and kept after it ends or throws, so a failed run counts as the one
    // run.
    bool ran = false;
    // True only while the list executes; cleared on the normal and on the throwing way out.
    bool running = false;
};
GameEndState g_gameEnd;

// Set together on an instance created with an owner, so testing one of the three bits is enough to
// recognise it.
constexpr uint32_t kOwnedBySequence = INSTANCE_SEQUENCE_OWNED | INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CREATED;

// Steps 3 to 7 of the create protocol on an instance the room made.
Instance* FinishCreate(Instance* instance, QFLObject* owner, QFLObject* createStruct)
{
    // A creation the room refused (inside a try, after its script error).
    if (instance == nullptr) return nullptr;
    // The owner is recorded before the first event, so PreCreate code already runs on an instance
    // marked as the sequence's.
    if (owner != nullptr)
    {
        instance->m_instanceFlags |= kOwnedBySequence;
        instance->sequence_instance = owner;
        // The instance now refers to a second collected object, and the collector has to be told
        // of the new reference.
        GC_WriteBarrier(instance, owner);
    }
    // The order is fixed: PreCreate runs first, so the struct's values overwrite what it assigned,
    // and Create sees the final values with the created flag set.
    PerformEventOnInstance(instance, instance, EVENT_PRECREATE, 0);
    Command_ApplyCreateStruct(instance, createStruct);
    instance->m_instanceFlags |= INSTANCE_CREATED;
    PerformEventOnInstance(instance, instance, EVENT_CREATE, 0);
    // The pointer is returned even if the Create code destroyed the instance; the caller then
    // holds one that carries the dead flag.
    return instance;
}

// KQError comes back when the call is inside a try, so the false result is needed to stop the
// creation there.
bool CreatableObject(int32_t objectIndex)
{
    if (Object_Exists(objectIndex)) return true;
    KQError("Creating instance for non-existing object: %d", objectIndex);
    return false;
}

// The last steps of the destroy protocol: dead, counted, its list marked.
void MarkInstanceDead(Instance* instance)
{
    Instance_SettleWithWalks();
    instance->m_instanceFlags |= INSTANCE_DEAD;
    ++g_InstanceLists.deadCount;
    // The flag is read after the Destroy and Clean Up events, so an instance that was deactivated
    // before or during them marks the list that holds it now.
    if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0)
        g_InstanceLists.inactiveListDirty = true;
    else
        g_InstanceLists.activeListDirty = true;
}

// A method bound to `from`, copied and bound to `to`.
QFLMethod* RebindMethodCopy(const QFLMethod* source, QFLObject* to)
{
    // The copy starts as an empty method and takes over the script, native function, closure and
    // constructor fields one by one; a field added to QFLMethod has to be added here too, or
    // rebound methods lose it.
    auto* method = new QFLMethod(0, VALUE_UNSET);
    method->m_flags = source->m_flags;
    method->m_script = source->m_script;
    method->m_native = source->m_native;
    method->m_extensionIndex = source->m_extensionIndex;
    method->m_compiled = source->m_compiled;
    RValue_CopyConstruct(&method->m_closureScope, &source->m_closureScope);
    method->m_constructPrototype = source->m_constructPrototype;
    method->m_hasInstance = source->m_hasInstance;
    method->m_construct = source->m_construct;
    method->m_boundSelf = RValue::MakeUnset();
    method->m_boundSelf.pObj = to;
    method->m_boundSelf.kind = VALUE_OBJECT;
    // The copy holds references to the new self and perhaps to a prototype, so each of them is
    // reported to the collector.
    GC_WriteBarrier(method, to);
    if (method->m_constructPrototype != nullptr) GC_WriteBarrier(method, method->m_constructPrototype);
    return method;
}

// Gives the method only when the value is an object, that object is a method and it is bound to
// exactly this self. A null value pointer gives null, so callers can pass the result of a member
// lookup unchecked.
QFLMethod* MethodBoundTo(const RValue* value, const QFLObject* self)
{
    if (value == nullptr || value->kind != VALUE_OBJECT || value->pObj == nullptr || !value->pObj->IsMethod())
        return nullptr;
    auto* method = static_cast<QFLMethod*>(value->pObj);
    return method->m_boundSelf.kind == VALUE_OBJECT && method->m_boundSelf.pObj == self ? method : nullptr;
}

// Either code means the game is on its way out, and Command_RoomGoto must not replace it with a
// room number.
bool GameIsEnding()
{
    return Run_PendingRoom == ROOM_CODE_END || Run_PendingRoom == ROOM_CODE_ABORT;
}

// Walks the current room's active list, the successor read before each visit, calling f on every
// instance containing the point.
template <typename F> void ForEachInstanceAtPoint(float x, float y, F&& f)
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    for (Instance* i = room->m_activeInstances.first; i != nullptr;)
    {
        // The visit may run event code or change the instance's object, so the link is taken
        // before f gets the instance.
        Instance* next = i->nextActive;
        if (Instance_CollidesWithPoint(i, true, x, y)) f(i);
        i = next;
    }
}
} // namespace

Instance* Command_InstanceCreateDepth(int32_t objectIndex, int32_t depth, QFLObject* owner, QFLObject* createStruct,
                                      float x, float y)
{
    // Without a room this returns before the object is checked, so a missing object raises no
    // error here; the two layer functions check the object first and do raise it.
    if (Run_Room == nullptr) return nullptr;
    if (!CreatableObject(objectIndex)) return nullptr;
    return FinishCreate(Run_Room->CreateInstanceAtDepth(depth, objectIndex, x, y), owner, createStruct);
}

Instance* Command_InstanceCreateLayer(int32_t objectIndex, int32_t layerId, QFLObject* owner,
                                      QFLObject* createStruct, float x, float y)
{
    if (!CreatableObject(objectIndex) || Run_Room == nullptr) return nullptr;
    CLayer* layer = Layer_GetFromID(Run_Room, layerId);
    if (layer == nullptr)
    {
        // A missing layer id is only printed and the script goes on, whereas a missing layer name
        // below raises a script error.
        g_ConsoleOutput.Output("Specified layer does not exist\n");
        return nullptr;
    }
    return FinishCreate(Run_Room->CreateInstanceOnLayer(layer, objectIndex, x, y), owner, createStruct);
}

Instance* Command_InstanceCreateLayerByName(int32_t objectIndex, const char* layerName, QFLObject* owner,
                                            QFLObject* createStruct, float x, float y)
{
    if (!CreatableObject(objectIndex) || Run_Room == nullptr) return nullptr;
    // A null name skips the search and is treated like a name that no layer has.
    CLayer* layer = layerName != nullptr ? Layer_FindByName(Run_Room, layerName) : nullptr;
    if (layer == nullptr)
    {
        KQError("instance_create_layer :: specified layer \"%s\" does not exist", layerName != nullptr ? layerName : "");
        return nullptr;
    }
    return FinishCreate(Run_Room->CreateInstanceOnLayer(layer, objectIndex, x, y), owner, createStruct);
}

void Command_ApplyCreateStruct(Instance* instance, QFLObject* createStruct)
{
    if (createStruct == nullptr || instance == nullptr) return;
    // Members are visited in table order, not in the order they were assigned. Both the pointer
    // and the capacity are tested on each round because the table can be replaced inside the loop.
    for (int32_t e = 0; createStruct->m_members != nullptr && e < createStruct->m_members->capacity; ++e)
    {
        // The table is read again for every entry: a write may grow it.
        const QFLMemberEntry entry = createStruct->m_members->entries[e];
        // Slots with a zero hash or no cell hold no member.
        if (entry.hash == 0 || entry.cell == nullptr) continue;
        const RValue value = *entry.cell;
        // A refused write skips the method handling too, since there is then no new value in the
        // instance to rebind.
        if (!Variable_SetValue(instance, static_cast<int32_t>(entry.slot), ARRAY_INDEX_NONE, &value)) continue;
        // The value is fetched back from the instance, because the copied method has to replace
        // what is stored there and not the local copy.
        RValue* own = instance->GetMemberForWrite(static_cast<int32_t>(entry.slot));
        QFLMethod* method = MethodBoundTo(own, createStruct);
        if (method == nullptr) continue;
        QFLMethod* copy = RebindMethodCopy(method, instance);
        // Only the pointer changes: MethodBoundTo has already proved that the kind is
        // VALUE_OBJECT.
        own->pObj = copy;
        GC_WriteBarrier(instance, copy);
        // From here the struct's method is bound to the instance. If a second member holds the
        // same method object, MethodBoundTo no longer matches the struct and no further copy is
        // made for it.
        method->m_boundSelf.pObj = instance;
        GC_WriteBarrier(method, instance);
    }
}

void Command_InstanceDestroy(QFLObject* object)
{
    Instance* instance = Instance_From(object);
    // The lines the destroy reads or writes are all asked for at once, before the first read of
    // the flags waits for its own.
    if (instance != nullptr) Instance_PrefetchForDestroy(instance);
    if (instance == nullptr)
    {
        KQError("not an instance");
        return;
    }
    if ((instance->m_instanceFlags & INSTANCE_DESTROY_STARTED) != 0) return;
    // Set before the events, so a Destroy event that destroys its own instance returns at the test
    // above instead of running the events again.
    instance->m_instanceFlags |= INSTANCE_DESTROY_STARTED;
    // An object with neither event (most objects) runs nothing, and nothing can change the object
    // between the two: one look at its event types answers both.
    const CObject* record = Object_Get(instance->m_objectIndex);
    if (record != nullptr &&
        (record->MayHaveEventOfType(EVENT_DESTROY) || record->MayHaveEventOfType(EVENT_CLEANUP)))
    {
        PerformEventOnInstance(instance, instance, EVENT_DESTROY, 0);
        PerformEventOnInstance(instance, instance, EVENT_CLEANUP, 0);
    }
    MarkInstanceDead(instance);
}

void Command_InstanceChange(QFLObject* object, int32_t objectIndex, bool performEvents)
{
    // The object is checked before the instance, so when both are bad the error is about the
    // object.
    if (!Object_Exists(objectIndex))
    {
        KQError("Asking to change into non-existing object: %d", objectIndex);
        return;
    }
    Instance* instance = Instance_From(object);
    if (instance != nullptr && instance->m_objectIndex == objectIndex) return;
    if (instance == nullptr)
    {
        KQError("not an instance");
        return;
    }
    // Without events the object is simply swapped, with no PreCreate or Create for the new one.
    if (!performEvents)
    {
        instance->ChangeObject(objectIndex);
        return;
    }
    // A change asked for from inside the instance's own Destroy event must not start that event
    // again.
    if ((instance->m_instanceFlags & INSTANCE_DESTROY_STARTED) == 0)
    {
        PerformEventOnInstance(instance, instance, EVENT_DESTROY, 0);
        PerformEventOnInstance(instance, instance, EVENT_CLEANUP, 0);
    }
    instance->ChangeObject(objectIndex);
    PerformEventOnInstance(instance, instance, EVENT_PRECREATE, 0);
    PerformEventOnInstance(instance, instance, EVENT_CREATE, 0);
}

void Command_PositionDestroy(float x, float y)
{
    ForEachInstanceAtPoint(x, y, [](Instance* i) {
        // This return leaves only the current visit; the walk goes on with the next instance.
        if ((i->m_instanceFlags & INSTANCE_DESTROY_STARTED) != 0) return;
        i->m_instanceFlags |= INSTANCE_DESTROY_STARTED;
        PerformEventOnInstance(i, i, EVENT_DESTROY, 0);
        PerformEventOnInstance(i, i, EVENT_CLEANUP, 0);
        MarkInstanceDead(i);
    });
}

void Command_PositionChange(int32_t objectIndex, bool performEvents, float x, float y)
{
    // Checked once before the walk, so a missing object gives one error and not one for each
    // instance at the point.
    if (!Object_Exists(objectIndex))
    {
        KQError("Asking to change into non-existing object: %d", objectIndex);
        return;
    }
    ForEachInstanceAtPoint(x, y, [=](Instance* i) { Command_InstanceChange(i, objectIndex, performEvents); });
}

void Command_RoomGoto(int32_t room)
{
    if (GameIsEnding())
    {
        g_ConsoleOutput.Output("Unable to change room when exiting the game\n");
        return;
    }
    Run_PendingRoom = room;
    // Reset for a missing room as well, because the existence test comes after it.
    g_RunTransitionKind = 0;
    if (Room_Exists(room)) return;
    // The stored room number is replaced before the error, so a script that catches the error does
    // not leave a missing room pending.
    Run_PendingRoom = ROOM_CODE_ABORT;
    KQError("Unexisting room number: %d", room);
}

void Command_RoomGotoPrevious()
{
    if (Run_RoomIndex == Room_First())
    {
        // The code is set first: inside a try the error comes back and the code stays; outside one
        // the report ends the game anyway.
        Run_PendingRoom = ROOM_CODE_ABORT;
        KQError("Moving to previous room before the first room.");
        return;
    }
    Command_RoomGoto(Room_Previous(Run_RoomIndex));
}

void Command_RoomGotoNext()
{
    if (Run_RoomIndex == Room_Last())
    {
        Run_PendingRoom = ROOM_CODE_ABORT;
        KQError("Moving to next room after the last room.");
        return;
    }
    Command_RoomGoto(Room_Next(Run_RoomIndex));
}

void Command_RoomRestart()
{
    // The current room's own index becomes the pending code, which makes it an ordinary room
    // change, refused like the others while the game ends.
    Command_RoomGoto(Run_RoomIndex);
}

bool Command_GameEndRunning()
{
    return g_gameEnd.running;
}

void Command_ResetGameEnd()
{
    g_gameEnd = GameEndState{};
}

void Command_RunGameEndScripts()
{
    // The first test stops game-end code that asks for the game end again; the second stops a
    // later request after the list has finished.
    if (g_gameEnd.running || g_gameEnd.ran) return;
    g_gameEnd.running = true;
    g_gameEnd.ran = true;
    const DataList& list = g_RunnerData.gameEndList;
    try
    {
        for (uint32_t i = 0; i < list.count; ++i)
        {
            CCode code(static_cast<int32_t>(list.At(i)), 0);
            RValue result;
            Code_ExecuteWrapper(g_pGlobal, g_pGlobal, &code, &result, 0);
            result.Release();
        }
    }
    catch (...)
    {
        // The exception goes on to the caller, but the running mark must not outlive the list.
        g_gameEnd.running = false;
        throw;
    }
    g_gameEnd.running = false;
}

void Command_GameRestart()
{
    // Stored without asking GameIsEnding, so a restart replaces whatever code was pending.
    Run_PendingRoom = ROOM_CODE_RESTART;
    if (g_GameHeader.noDebug == 0) Debug_AddMessage(DEBUG_MESSAGE_GAME_FLOW, "Game restarted");
}
