/*
 * Backs the script built-ins for instances, rooms, game end, saving and geometric shape tests,
 * largely by converting script values and handing the work to the command, room, snapshot and
 * collision code. Each F_ handler shares one signature: a result slot, the calling and other
 * object, an argument count and a contiguous argument array. InitGameFunctions binds these
 * handlers to their script names, so it has to run before a script can look them up. The QFL_
 * functions reach the same behaviour without that lookup, through helpers shared with the
 * handlers. The only mutable state kept here is the exit code, which GameEnd stores and the Game_
 * accessors read or reset.
 */
#include "Function/Function_Game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Collision/Collision_Query.h"
#include "Collision/Collision_Tree.h"
#include "Function/Function_GameCollision.h"
#include "Function/Function_Motion.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Destroy.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Snapshot.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Run/Run_SaveGame.h"
#include "Support/Support_Timing.h"
#include "multiplayer/Rollback_State.h"

namespace
{
// Negative targets are selectors rather than ids. They share one int32 with object indexes and
// instance ids, so code taking a target has to test for them before treating the number as either.
constexpr int32_t kGameTargetSelf = -1;
constexpr int32_t kGameTargetOther = -2;
constexpr int32_t kGameTargetAll = -3;
constexpr int32_t kGameTargetNoone = -4;
// Splits the non-negative targets: 99999 is still an object index, 100000 is already an instance
// id.
constexpr int32_t kGameFirstInstanceId = 100000;
// Compared with the upper 32 bits of a reference value in F_InstanceExists, where it is accepted
// beside INSTANCE_REF_TYPE.
constexpr int32_t kGameRefObject = 0x1000000;

struct GameState
{
    int32_t exitCode = 0;
};
// Internal linkage keeps this reachable from elsewhere only through GameEnd's callers,
// Game_GetExitCode and Game_ResetExitCode.
GameState g_game;

// Wraps the number without looking the instance up, so the create functions can also use it to
// hold a negative id as their failure result.
RValue GameInstanceRef(int32_t id)
{
    return RValue::MakeRef(INSTANCE_REF_TYPE, id);
}

// The instance value of a found instance, or the real -4.
void GameSetFound(RValue* result, const Instance* instance)
{
    if (instance != nullptr)
        *result = GameInstanceRef(instance->m_id);
    else
        result->SetReal(kGameTargetNoone);
}

// Calls `f` for each live instance the target yields (self and other only when they are
// instances), stopping when it returns false.
template <typename F> void GameForEachLive(QFLObject* self, QFLObject* other, int32_t target, F&& f)
{
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(target, self, other, false);
    // The step to the next instance runs after the callback, so the iterator has to cope with a
    // callback that changes the instance it stands on, as F_InstanceDeactivateObject does.
    for (QFLObject* object = it.Current(at); object != nullptr; it.Next(&at), object = it.Current(at))
    {
        Instance* instance = Instance_From(object);
        // Liveness is tested at the moment of the visit, so an instance that an earlier callback
        // made non-live is skipped.
        if (instance != nullptr && Instance_IsLive(instance) && !f(instance)) return;
    }
}

// True only when both flags are clear. It says nothing about deactivation, which is why it suits
// callers that are about to activate an instance and would be turned away by a plain liveness
// test.
bool GameNotDeadOrDeferred(const Instance* instance)
{
    return (instance->m_instanceFlags & (INSTANCE_DEAD | INSTANCE_DEFERRED_DESTROY)) == 0;
}

// ---- Finding and counting ------------------------------------------------------------------------

void F_InstanceFind(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t target = KQGetInt32(args, 0);
    const int32_t n = KQGetInt32(args, 1);
    Instance* found = nullptr;
    int32_t count = 0;
    // n counts from zero over the live instances only: with n = 2 the visits compare 0, 1 and 2,
    // and the third instance is taken. A negative n, or one past the end, matches nothing, and the
    // result is the real -4.
    GameForEachLive(self, other, target, [&](Instance* instance) {
        if (count++ != n) return true;
        found = instance;
        return false;
    });
    GameSetFound(result, found);
}

// Arrays and undefined answer 0 before any conversion to a number is tried. Other kinds are
// converted and looked up as a target.
void F_InstanceExists(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    result->SetReal(0.0);
    const uint32_t kind = args[0].Kind();
    if (kind == VALUE_ARRAY || kind == VALUE_UNDEFINED) return;
    if (kind == VALUE_REF)
    {
        // A reference keeps its type in the upper half of the 64-bit value. The cast to unsigned
        // makes the shift bring in zeros, and a reference to anything but an instance or an object
        // answers 0, even if its index would match an existing object.
        const int32_t type = static_cast<int32_t>(static_cast<uint64_t>(args[0].v64) >> 32);
        if (type != INSTANCE_REF_TYPE && type != kGameRefObject) return;
    }
    bool any = false;
    GameForEachLive(self, other, KQGetInt32(args, 0), [&](Instance*) {
        // One live instance settles the answer, so the walk stops at the first.
        any = true;
        return false;
    });
    result->SetReal(any ? 1.0 : 0.0);
}

void F_InstanceNumber(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    result->SetReal(QFL_instance_number(self, other, KQGetInt32(args, 0)));
}

// The nearest (or furthest) live instance of all or of an object, by position.
void GameNearest(RValue* result, RValue* args, bool furthest)
{
    const float x = KQGetFloat(args, 0);
    const float y = KQGetFloat(args, 1);
    const int32_t target = KQGetInt32(args, 2);
    Instance* best = nullptr;
    // Only "all" and object indexes from 0 to 99999 are searched. Self, other, noone and single
    // instance ids skip the search and give the real -4.
    if (target == kGameTargetAll || (target >= 0 && target < kGameFirstInstanceId))
        best = furthest ? Command_InstanceFurthest(target, x, y) : Command_InstanceNearest(target, x, y);
    GameSetFound(result, best);
}

void F_InstanceNearest(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    GameNearest(result, args, false);
}

void F_InstanceFurthest(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    GameNearest(result, args, true);
}

// ---- Creating and copying ------------------------------------------------------------------------

// The create struct of the fifth argument: null without one; a value that is not a struct raises
// "argument 5 needs to be a struct" and the instance is made without it.
QFLObject* GameCreateStruct(int32_t argc, RValue* args)
{
    if (argc < 5) return nullptr;
    // The kind is tested first because pObj is only meaningful for an object value. An object
    // value with a null pointer is reported the same way as a wrong kind.
    if (args[4].Kind() != VALUE_OBJECT || args[4].pObj == nullptr)
    {
        KQError("argument 5 needs to be a struct");
        return nullptr;
    }
    return args[4].pObj;
}

// The result is filled in before any argument is converted and is replaced only when an instance
// comes back. On failure it stays a reference holding -1, whereas the layer form leaves one
// holding -4.
void F_InstanceCreateDepth(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = GameInstanceRef(-1);
    const float x = KQGetFloat(args, 0);
    const float y = KQGetFloat(args, 1);
    const int32_t depth = KQGetInt32(args, 2);
    const int32_t object = KQGetInt32(args, 3);
    QFLObject* createStruct = GameCreateStruct(argc, args);
    if (Instance* instance = Command_InstanceCreateDepth(object, depth, nullptr, createStruct, x, y))
        *result = GameInstanceRef(instance->m_id);
}

void F_InstanceCreateLayer(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = GameInstanceRef(kGameTargetNoone);
    const float x = KQGetFloat(args, 0);
    const float y = KQGetFloat(args, 1);
    const int32_t object = KQGetInt32(args, 3);
    QFLObject* createStruct = GameCreateStruct(argc, args);
    Instance* instance = nullptr;
    // The kind of the third argument picks the lookup: a string is taken as a layer name, any
    // other value is converted to a layer id. A numeric string such as "5" is therefore a name,
    // not id 5.
    if (args[2].Kind() == VALUE_STRING)
        instance = Command_InstanceCreateLayerByName(object, RValue_StringText(&args[2]), nullptr, createStruct, x, y);
    else
        instance = Command_InstanceCreateLayer(object, KQGetInt32(args, 2), nullptr, createStruct, x, y);
    if (instance != nullptr) *result = GameInstanceRef(instance->m_id);
}

// Copies the calling instance, not one named by an argument. Without a current room, or when the
// caller is not an instance, the result is the real -1; otherwise it is a reference to the copy.
void F_InstanceCopy(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(-1.0);
    if (Run_Room == nullptr) return;
    Instance* source = Instance_From(self);
    if (source == nullptr)
    {
        KQError("instance_copy : source is not an instance");
        return;
    }
    const bool performEvents = KQGetBool(args, 0);
    // The counter is raised first and then read, so it holds the last id handed out: from 100005
    // it moves to 100006, and the copy gets 100006. Reading before raising would reuse the id of
    // an earlier instance.
    Room_SetNextInstanceId(Room_GetNextInstanceId() + 1);
    const auto id = static_cast<int32_t>(Room_GetNextInstanceId());
    auto* copy = new Instance(id, source->m_objectIndex, true, source->x, source->y);
    copy->CopyFrom(source, true);
    // Set again after CopyFrom so the copy has its own id whatever the source's fields brought
    // along. It must be in place before AddInstance, which hands the copy to the room.
    copy->m_id = id;
    // The copy's events are its own.
    copy->m_instanceFlags &= ~(INSTANCE_DESTROY_STARTED | INSTANCE_CREATED);
    // From here the room holds the copy; nothing in this function frees it. Room, layer and
    // bounding box are all set up before the events run, so event code sees an instance that is
    // already placed.
    Run_Room->AddInstance(copy);
    Layer_PlaceInstance(Run_Room, copy);
    Instance_UpdateBBoxNow(copy);
    // The copy is both self and other in its events, and INSTANCE_CREATED is set between the two.
    // With events off, the flag stays cleared. The result is built from the local id rather than
    // from the copy, so it does not depend on what the event code did to the instance.
    if (performEvents)
    {
        PerformEventOnInstance(copy, copy, EVENT_PRECREATE, 0);
        copy->m_instanceFlags |= INSTANCE_CREATED;
        PerformEventOnInstance(copy, copy, EVENT_CREATE, 0);
    }
    *result = GameInstanceRef(id);
}

// ---- Destroying and changing ---------------------------------------------------------------------

void GameDestroy(QFLObject* self, QFLObject* other, int32_t target, bool runDestroyEvent)
{
    Instance_DestroyTarget(self, other, target, runDestroyEvent, false);
}

void F_InstanceDestroy(RValue*, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    // With no arguments the caller destroys itself, and the destroy event runs unless a second
    // argument turns it off. QFL_instance_destroy applies the same defaults and has to be kept in
    // step.
    const int32_t target = argc >= 1 ? KQGetInt32(args, 0) : kGameTargetSelf;
    const bool runDestroyEvent = argc >= 2 ? KQGetBool(args, 1) : true;
    GameDestroy(self, other, target, runDestroyEvent);
}

void F_InstanceChange(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const int32_t object = KQGetInt32(args, 0);
    const bool performEvents = KQGetBool(args, 1);
    const Instance* instance = Instance_From(self);
    // A managed instance cannot change object while the read-only depth is above zero. The error
    // carries the stored reason, and the change is not attempted.
    if (instance != nullptr && (instance->m_instanceFlags & INSTANCE_MANAGED) != 0 && g_ManagedReadOnlyDepth > 0)
    {
        KQError("Unable to change managed object: %s", g_ManagedReadOnlyReason);
        return;
    }
    Command_InstanceChange(self, object, performEvents);
}

void F_InstanceIdGet(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t n = KQGetInt32(args, 0);
    result->SetReal(kGameTargetNoone);
    // Range check against the active list's count, so an index outside 0 to count - 1 leaves the
    // -4 set just above.
    if (Run_Room == nullptr || n < 0 || n >= Run_Room->m_activeInstances.count) return;
    const Instance* instance = Run_Room->m_activeInstances.first;
    // The active list is linked, so index n costs n steps, and a script looping over every index
    // does quadratic work. The null test ends the walk if the links run out before n. The id comes
    // back as a plain real, not as an instance reference.
    for (int32_t i = 0; i < n && instance != nullptr; ++i)
        instance = instance->nextActive;
    if (instance != nullptr) result->SetReal(instance->m_id);
}

void F_PositionDestroy(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Command_PositionDestroy(KQGetFloat(args, 0), KQGetFloat(args, 1));
}

void F_PositionChange(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0);
    const float y = KQGetFloat(args, 1);
    const int32_t object = KQGetInt32(args, 2);
    Command_PositionChange(object, KQGetBool(args, 3), x, y);
}

void F_PositionEmpty(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0);
    const float y = KQGetFloat(args, 1);
    // The target is fixed to "all", so an instance of any object can make the position count as
    // occupied. The caller only supplies the collision class.
    const bool empty = Command_PositionEmpty(CollisionTree_ClassOfCaller(self), kGameTargetAll, x, y);
    result->SetReal(empty ? 1.0 : 0.0);
}

// ---- Activation ----------------------------------------------------------------------------------

void GameActivateAll()
{
    // Works through a snapshot because Activate changes which instances are active while the loop
    // runs. The state is tested again for each item, so one that is no longer purely deactivated
    // by its turn is left alone.
    const InstanceSnapshot& snapshot = Instance_GetDeactivatedSnapshot(nullptr);
    for (int32_t i = 0; i < snapshot.count; ++i)
        if (Instance_IsExactlyDeactivated(snapshot.items[i])) snapshot.items[i]->Activate();
}

void F_InstanceDeactivateAll(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const bool notme = KQGetBool(args, 0);
    const InstanceSnapshot& snapshot = Instance_GetActiveSnapshot(nullptr);
    // Everyone is deactivated here, the caller included; the notme flag is honoured afterwards by
    // activating the caller again.
    for (int32_t i = 0; i < snapshot.count; ++i)
        if (Instance_IsLive(snapshot.items[i])) snapshot.items[i]->Deactivate();
    Instance* caller = Instance_From(self);
    // The test is only that the caller is not dead or awaiting destruction, so a caller that was
    // already inactive before the call is activated too.
    if (notme && caller != nullptr && GameNotDeadOrDeferred(caller)) caller->Activate();
}

void F_InstanceDeactivateObject(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    GameForEachLive(self, other, KQGetInt32(args, 0), [](Instance* instance) {
        instance->Deactivate();
        return true;
    });
}

void F_InstanceDeactivateRegion(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    // The region is shared state that the per-instance function reads, so it must be set before
    // the snapshot call below.
    Instance_SetActivationRegion(KQGetFloat(args, 0), KQGetFloat(args, 1), KQGetFloat(args, 2), KQGetFloat(args, 3),
                                 KQGetBool(args, 4));
    const bool notme = KQGetBool(args, 5);
    // Called for its effect, with the returned snapshot ignored: the function passed in does the
    // deactivating as the instances are gathered.
    Instance_GetActiveSnapshot(Instance_DeactivateInRegion);
    Instance* caller = Instance_From(self);
    // Unlike F_InstanceDeactivateAll, the caller may have been left active because of where it
    // stands, so it is activated only if it really is deactivated now.
    if (notme && caller != nullptr && Instance_IsExactlyDeactivated(caller)) caller->Activate();
}

void F_InstanceActivateAll(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    GameActivateAll();
}

void F_InstanceActivateObject(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    QFL_instance_activate_object(self, other, KQGetInt32(args, 0));
}

void F_InstanceActivateRegion(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Instance_SetActivationRegion(KQGetFloat(args, 0), KQGetFloat(args, 1), KQGetFloat(args, 2), KQGetFloat(args, 3),
                                 KQGetBool(args, 4));
    // The mirror of the deactivating form: the passed function activates matching instances, and
    // the region set above has to be in place first.
    Instance_GetDeactivatedSnapshot(Instance_ActivateInRegion);
}

// ---- Rooms and the game --------------------------------------------------------------------------

int32_t GameRoomArg(const RValue* args)
{
    // Callers treat a negative return as "no such room" and do nothing with it.
    return KQGetRef(args, 0, ROOM_REF_TYPE, Room_GetCount(), nullptr, false, false);
}

void F_RoomGoto(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t room = GameRoomArg(args);
    if (room >= 0) Command_RoomGoto(room);
}

void F_RoomGotoPrevious(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    Command_RoomGotoPrevious();
}

void F_RoomGotoNext(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    Command_RoomGotoNext();
}

void F_RoomRestart(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    Command_RoomRestart();
}

// The result has two forms: the real -1 when the room is invalid or has no neighbour on that side,
// and a room reference otherwise.
void GameNeighbourRoom(RValue* result, const RValue* args, bool next)
{
    result->SetReal(-1.0);
    const int32_t room = GameRoomArg(args);
    if (room < 0 || !Room_Exists(room)) return;
    const int32_t neighbour = next ? Room_Next(room) : Room_Previous(room);
    if (neighbour >= 0) *result = RValue::MakeRef(ROOM_REF_TYPE, neighbour);
}

void F_RoomPrevious(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    GameNeighbourRoom(result, args, false);
}

void F_RoomNext(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    GameNeighbourRoom(result, args, true);
}

void GameEnd(bool hasCode, int32_t code)
{
    // The code is stored before the running check, so a nested call can still change it without
    // starting the scripts again. If game_end(3) runs the scripts and one calls game_end(5) while
    // Command_GameEndRunning is true, the inner call stores 5 and returns, and the outer one
    // prints 5. A call without a code keeps the value already stored.
    if (hasCode) g_game.exitCode = code;
    if (Command_GameEndRunning()) return;
    Command_RunGameEndScripts();
    g_ConsoleOutput.Output("###game_end###%d\n", g_game.exitCode);
}

void F_GameEnd(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const bool hasCode = argc >= 1;
    // The 0 only fills the parameter; GameEnd ignores it when hasCode is false.
    GameEnd(hasCode, hasCode ? KQGetInt32(args, 0) : 0);
}

void F_GameRestart(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    Command_GameRestart();
}

void F_GameSave(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Run_SaveGameFile(KQGetString(args, 0));
}

void F_GameSaveBuffer(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Run_SaveGame(KQGetInt32(args, 0));
}

void F_GameLoad(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Run_LoadGameFile(KQGetString(args, 0));
}

void F_GameLoadBuffer(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Run_QueueLoadGame(KQGetInt32(args, 0));
}

void F_GameChange(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    KQGetString(args, 0);
    KQGetString(args, 1);
}

void F_Sleep(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Milliseconds times 1000 in 64 bits: a 32-bit product would wrap above 35 minutes.
    const int64_t milliseconds = KQGetInt32(args, 0);
    // Zero and negative times return at once. An argument of 1500 passes 1500000 on.
    if (milliseconds > 0) Timing_Sleep(milliseconds * 1000);
}

void F_SchedulerResolutionSet(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

void F_SchedulerResolutionGet(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(-1.0);
}

// ---- Shape tests ---------------------------------------------------------------------------------

void F_PointInRectangle(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    float v[6];
    for (int32_t i = 0; i < 6; ++i)
        v[i] = KQGetFloat(args, i);
    // Edges count as inside. The rectangle's corners are used as given, so one with its left value
    // above its right, such as 10 to 0, contains no point.
    const bool inside = v[2] <= v[0] && v[0] <= v[4] && v[3] <= v[1] && v[1] <= v[5];
    result->SetReal(inside ? 1.0 : 0.0);
}

void F_RectangleInRectangle(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    float v[8];
    for (int32_t i = 0; i < 8; ++i)
        v[i] = KQGetFloat(args, i);
    // Sorting each pair lets both rectangles be given by any two opposite corners, in either
    // order.
    const float sl = std::min(v[0], v[2]), sr = std::max(v[0], v[2]);
    const float st = std::min(v[1], v[3]), sb = std::max(v[1], v[3]);
    const float dl = std::min(v[4], v[6]), dr = std::max(v[4], v[6]);
    const float dt = std::min(v[5], v[7]), db = std::max(v[5], v[7]);
    const float corners[4][2] = {{sl, st}, {sr, st}, {sr, sb}, {sl, sb}};
    int32_t inside = 0;
    // The count of source corners inside the destination picks the answer: 1 for all four, 2 for
    // some. Source (0,0)-(10,10) against (5,5)-(20,20) has only (10,10) inside, giving 2. A source
    // that surrounds the destination, or crosses it like a plus sign, has none inside and is
    // caught by the span test.
    for (const auto& c : corners)
        if (dl <= c[0] && c[0] <= dr && dt <= c[1] && c[1] <= db) ++inside;
    if (inside == 4)
        result->SetReal(1.0);
    else if (inside > 0)
        result->SetReal(2.0);
    else
        // Closed rectangles with no source corner inside the destination meet exactly when their
        // spans overlap on both axes.
        result->SetReal(sl <= dr && dl <= sr && st <= db && dt <= sb ? 2.0 : 0.0);
}

// The barycentric rule: inside on the two edges through the first vertex, outside on the third.
bool GamePointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3)
{
    // Solves q = u*e + v*f for the two edges leaving the first vertex. For (0,0), (4,0), (0,4) and
    // point (1,1): ee = ff = 16, ef = 0, ep = fp = 4, so u = v = 64/256 = 0.25 and the point is
    // inside. Point (2,2) gives u + v = 1 and is outside. The order of the vertices, clockwise or
    // not, does not matter.
    const double ex = x2 - x1, ey = y2 - y1;
    const double fx = x3 - x1, fy = y3 - y1;
    const double qx = px - x1, qy = py - y1;
    const double ee = ex * ex + ey * ey, ef = ex * fx + ey * fy, ff = fx * fx + fy * fy;
    const double ep = ex * qx + ey * qy, fp = fx * qx + fy * qy;
    // For a triangle with no area the divisor is 0; the numerators cancel as well, so u and v
    // become NaN, every comparison fails and the point is outside.
    const double inv = 1.0 / (ee * ff - ef * ef);
    const double u = (ff * ep - ef * fp) * inv;
    const double v = (ee * fp - ef * ep) * inv;
    return u >= 0 && v >= 0 && u + v < 1;
}

void F_PointInTriangle(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double v[8];
    for (int32_t i = 0; i < 8; ++i)
        v[i] = KQGetReal(args, i);
    result->SetReal(GamePointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1.0 : 0.0);
}

void F_RectangleInTriangle(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double v[10];
    for (int32_t i = 0; i < 10; ++i)
        v[i] = KQGetReal(args, i);
    // The four corners are built from two opposite points, so either order of those points
    // describes the same rectangle.
    const double rect[4][2] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}};
    int32_t inside = 0;
    for (const auto& c : rect)
        if (GamePointInTriangle(c[0], c[1], v[4], v[5], v[6], v[7], v[8], v[9])) ++inside;
    if (inside > 0)
    {
        // The open third edge shows here too: rectangle (0,0)-(2,2) in triangle (0,0), (4,0),
        // (0,4) has three corners inside and (2,2) on the excluded edge, so the answer is 2 rather
        // than 1.
        result->SetReal(inside == 4 ? 1.0 : 2.0);
        return;
    }
    // With no corner inside, the shapes can still overlap, for instance when the triangle lies
    // within the rectangle. A separating-axis test decides that, in float where the corner test
    // used double.
    float tri[3][2];
    float box[4][2];
    for (int32_t i = 0; i < 3; ++i)
        tri[i][0] = static_cast<float>(v[4 + i * 2]), tri[i][1] = static_cast<float>(v[5 + i * 2]);
    for (int32_t i = 0; i < 4; ++i)
        box[i][0] = static_cast<float>(rect[i][0]), box[i][1] = static_cast<float>(rect[i][1]);
    // The first two axes are the rectangle's own; the other three are filled with the normals of
    // the triangle's edges. For two convex shapes these are all the directions that need testing.
    float axes[5][2] = {{0, 1}, {1, 0}};
    for (int32_t i = 0; i < 3; ++i)
    {
        const float* a = tri[i];
        const float* b = tri[(i + 1) % 3];
        // The edge turned by a quarter. It is left at its natural length, since both shapes are
        // projected on the same axis and only compared with each other.
        axes[2 + i][0] = -(b[1] - a[1]);
        axes[2 + i][1] = b[0] - a[0];
    }
    for (const auto& axis : axes)
    {
        float triMin = INFINITY, triMax = -INFINITY, boxMin = INFINITY, boxMax = -INFINITY;
        for (const auto& p : tri)
        {
            const float d = p[0] * axis[0] + p[1] * axis[1];
            triMin = std::min(triMin, d), triMax = std::max(triMax, d);
        }
        for (const auto& p : box)
        {
            const float d = p[0] * axis[0] + p[1] * axis[1];
            boxMin = std::min(boxMin, d), boxMax = std::max(boxMax, d);
        }
        // A gap on one axis proves the shapes apart. Equality counts as a gap, so shapes that
        // merely touch give 0. Rectangle (0,0)-(1,1) and triangle (3,0), (0,3), (3,3) overlap on x
        // and y, but on axis (-3,-3) the triangle spans -18 to -9 and the rectangle -6 to 0, so
        // they are separate.
        if (boxMax <= triMin || triMax <= boxMin)
        {
            result->SetReal(0.0);
            return;
        }
    }
    result->SetReal(2.0);
}

void F_PointInCircle(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const float dx = KQGetFloat(args, 0) - KQGetFloat(args, 2);
    const float dy = KQGetFloat(args, 1) - KQGetFloat(args, 3);
    const float radius = KQGetFloat(args, 4);
    // The rim counts as inside. A negative radius contains nothing, because the distance is never
    // below zero.
    result->SetReal(std::sqrt(dx * dx + dy * dy) <= radius ? 1.0 : 0.0);
}

void F_RectangleInCircle(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const float x1 = KQGetFloat(args, 0), y1 = KQGetFloat(args, 1);
    const float x2 = KQGetFloat(args, 2), y2 = KQGetFloat(args, 3);
    const float cx = KQGetFloat(args, 4), cy = KQGetFloat(args, 5);
    const float radius = KQGetFloat(args, 6);
    const float r2 = radius * radius;
    // Clamping the centre to the rectangle gives the rectangle's point nearest to it. This relies
    // on x1 <= x2 and y1 <= y2; with x1 above x2 the clamp yields x2 whatever the centre is.
    const float nx = std::min(x2, std::max(cx, x1));
    const float ny = std::min(y2, std::max(cy, y1));
    // If even the nearest point is beyond the radius, nothing overlaps. Squared distances avoid
    // the root, and a point exactly on the rim still counts as touching.
    if ((nx - cx) * (nx - cx) + (ny - cy) * (ny - cy) > r2)
    {
        result->SetReal(0.0);
        return;
    }
    const float corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    // A circle is convex, so all four corners within it mean the whole rectangle is, and one
    // corner outside makes the overlap partial. Rectangle (0,0)-(10,10) with centre (13,5) and
    // radius 4: the nearest point (10,5) gives 9 <= 16, but corner (0,0) gives 194, so the result
    // is 2.
    for (const auto& c : corners)
        if ((c[0] - cx) * (c[0] - cx) + (c[1] - cy) * (c[1] - cy) > r2)
        {
            result->SetReal(2.0);
            return;
        }
    result->SetReal(1.0);
}
} // namespace

// Takes an array of pointers to values, where the script handler gets the values side by side, so
// the arguments are converted here before the shared helper is called.
void QFL_instance_destroy(QFLObject* self, QFLObject* other, int32_t argc, RValue** args)
{
    const int32_t target = argc >= 1 ? RValue_ToInt32(args[0]) : kGameTargetSelf;
    const bool runDestroyEvent = argc >= 2 ? RValue_ToBool(args[1]) : true;
    GameDestroy(self, other, target, runDestroyEvent);
}

void QFL_instance_activate_object(QFLObject* self, QFLObject* other, int32_t target)
{
    if (target == kGameTargetAll)
    {
        GameActivateAll();
        return;
    }
    // Self and other are resolved from the objects passed in, and only dead or destroy-pending
    // ones are refused; an instance that is already active still gets the Activate call.
    if (target == kGameTargetSelf || target == kGameTargetOther)
    {
        Instance* instance = Instance_From(target == kGameTargetSelf ? self : other);
        if (instance != nullptr && GameNotDeadOrDeferred(instance)) instance->Activate();
        return;
    }
    // An instance id is looked up directly in the id map, which avoids building a snapshot for a
    // single instance.
    if (target >= kGameFirstInstanceId)
    {
        Instance* instance = Instance_From(InstanceIdMap_Find(target));
        if (instance != nullptr && Instance_IsExactlyDeactivated(instance)) instance->Activate();
        return;
    }
    // Rejects noone and other negative targets left over from the branches above, as well as
    // indexes with no object behind them.
    if (target < 0 || !Object_Exists(target)) return;
    // GameForEachLive would be no use here, since it passes over instances that are not live. The
    // deactivated snapshot is filtered by object instead.
    const InstanceSnapshot& snapshot = Instance_GetDeactivatedSnapshot(nullptr);
    for (int32_t i = 0; i < snapshot.count; ++i)
    {
        Instance* instance = snapshot.items[i];
        if (Instance_IsExactlyDeactivated(instance) && Instance_IsOfObject(instance, target)) instance->Activate();
    }
}

int32_t QFL_instance_number(QFLObject* self, QFLObject* other, int32_t target)
{
    // Self and other name one instance at most, so the count is 1 or 0. They are settled here
    // because Command_InstanceNumber receives only the target and could not tell which objects are
    // meant.
    if (target == kGameTargetSelf || target == kGameTargetOther)
    {
        const Instance* instance = Instance_From(target == kGameTargetSelf ? self : other);
        return instance != nullptr && Instance_IsLive(instance) ? 1 : 0;
    }
    return Command_InstanceNumber(target);
}

void QFL_game_end(int32_t argc, RValue** args)
{
    const bool hasCode = argc >= 1;
    GameEnd(hasCode, hasCode ? RValue_ToInt32(args[0]) : 0);
}

void QFL_game_restart()
{
    Command_GameRestart();
}

int32_t Game_GetExitCode()
{
    return g_game.exitCode;
}

void Game_ResetExitCode()
{
    g_game.exitCode = 0;
}

// The collision and motion functions are registered ahead of the ones below. The handlers with a
// fixed number index their arguments without checking argc, so that number has to cover the
// highest index read: F_RectangleInTriangle reads 0 to 9 and registers 10. The two registered with
// -1, instance_destroy and game_end, have optional arguments and test argc themselves.
void InitGameFunctions()
{
    Game_RegisterCollisionFunctions();
    InitMotionFunctions();

    Code_Function_Add("instance_find", F_InstanceFind, 2);
    Code_Function_Add("instance_exists", F_InstanceExists, 1);
    Code_Function_Add("instance_number", F_InstanceNumber, 1);
    Code_Function_Add("instance_nearest", F_InstanceNearest, 3);
    Code_Function_Add("instance_furthest", F_InstanceFurthest, 3);
    Code_Function_Add("instance_create_depth", F_InstanceCreateDepth, 4);
    Code_Function_Add("instance_create_layer", F_InstanceCreateLayer, 4);
    Code_Function_Add("instance_copy", F_InstanceCopy, 1);
    Code_Function_Add("instance_destroy", F_InstanceDestroy, -1);
    Code_Function_Add("instance_change", F_InstanceChange, 2);
    Code_Function_Add("instance_id_get", F_InstanceIdGet, 1);
    Code_Function_Add("position_destroy", F_PositionDestroy, 2);
    Code_Function_Add("position_change", F_PositionChange, 4);
    Code_Function_Add("position_empty", F_PositionEmpty, 2);
    Code_Function_Add("instance_deactivate_all", F_InstanceDeactivateAll, 1);
    Code_Function_Add("instance_deactivate_object", F_InstanceDeactivateObject, 1);
    Code_Function_Add("instance_deactivate_region", F_InstanceDeactivateRegion, 6);
    Code_Function_Add("instance_activate_all", F_InstanceActivateAll, 0);
    Code_Function_Add("instance_activate_object", F_InstanceActivateObject, 1);
    Code_Function_Add("instance_activate_region", F_InstanceActivateRegion, 5);

    Code_Function_Add("room_goto", F_RoomGoto, 1);
    Code_Function_Add("room_goto_previous", F_RoomGotoPrevious, 0);
    Code_Function_Add("room_goto_next", F_RoomGotoNext, 0);
    Code_Function_Add("room_restart", F_RoomRestart, 0);
    Code_Function_Add("room_previous", F_RoomPrevious, 1);
    Code_Function_Add("room_next", F_RoomNext, 1);
    Code_Function_Add("game_end", F_GameEnd, -1);
    Code_Function_Add("game_restart", F_GameRestart, 0);
    Code_Function_Add("game_save", F_GameSave, 1);
    Code_Function_Add("game_save_buffer", F_GameSaveBuffer, 1);
    Code_Function_Add("game_load", F_GameLoad, 1);
    Code_Function_Add("game_load_buffer", F_GameLoadBuffer, 1);
    Code_Function_Add("game_change", F_GameChange, 2);
    Code_Function_Add("sleep", F_Sleep, 1);
    Code_Function_Add("scheduler_resolution_set", F_SchedulerResolutionSet, 1);
    Code_Function_Add("scheduler_resolution_get", F_SchedulerResolutionGet, 0);

    Code_Function_Add("point_in_rectangle", F_PointInRectangle, 6);
    Code_Function_Add("rectangle_in_rectangle", F_RectangleInRectangle, 8);
    Code_Function_Add("point_in_triangle", F_PointInTriangle, 8);
    Code_Function_Add("rectangle_in_triangle", F_RectangleInTriangle, 10);
    Code_Function_Add("point_in_circle", F_PointInCircle, 5);
    Code_Function_Add("rectangle_in_circle", F_RectangleInCircle, 7);
}
