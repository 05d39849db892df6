/*
 * Starts and ends rooms and the game, and carries persistent instances from one room to the next.
 * Run_Start leads to StartGame and StartRoom; a later switch is EndRoom followed by StartRoom.
 * EndRoom sets the travelling instances aside in g_runGame with the names of their layers, and the
 * following StartRoom places them in the new room. g_runGame also owns the rooms, one slot per
 * room index: a slot still filled when StartRoom comes marks a room to resume, an empty one is
 * built from the room's data.
 */
#include "Run/Run_Game.h"

#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_GCPass.h"
#include "Code/GC_Bookkeeping.h"
#include "Collision/Collision_Tree.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Debug_Remote.h"
#include "Extension/Extension.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "IO/IO_Main.h"
#include "IO/LoadSave_Files.h"
#include "IO/IO_VirtualKey.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/QFLObject.h"
#include "Option/Option.h"
#include "Particle/Particle_Main.h"
#include "Physics/Physics_World.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Room/Room_Main.h"
#include "Run/Run_Event.h"
#include "Run/Run_Gesture.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Run/Run_TimeSource.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_GameFile.h"
#include "Runner/Runner_Header.h"
#include "Runner/Runner_Load.h"
#include "Sound/Audio_Interface.h"
#include "Support/Support_FrameRate.h"

namespace
{
struct RunGameState
{
    std::vector<std::unique_ptr<CRoom>> runningRooms;
    // The instances travelling to the next room, with the name of the named layer each was on.
    std::vector<Instance*> persistent;
    // These two lists run parallel to persistent: entry n of all three describes one traveller.
    // The name is a copy, because the layer it came from is torn down before the next room starts.
    std::vector<std::string> persistentLayers;
    std::vector<bool> persistentLayerNamed;
    bool roomStarted = false;
};
RunGameState g_runGame;

void ResetPersistentLists()
{
    g_runGame.persistent.clear();
    g_runGame.persistent.reserve(10);
    g_runGame.persistentLayers.clear();
    g_runGame.persistentLayerNamed.clear();
}

// Drops a travelling instance that no room takes: the collector frees it, or it goes now.
void DropTraveller(Instance* instance)
{
    if (g_GCEnabled)
    {
        if (GC_IsRoot(instance)) GC_RemoveRoot(instance);
    }
    else
        delete instance;
}

// Runs a code-table slot's code on self and other (nothing for -1 or an empty slot).
void RunRoomCode(QFLObject* self, int32_t codeTableIndex)
{
    CCode* code = codeTableIndex >= 0 ? Code_GetObject(codeTableIndex) : nullptr;
    if (code == nullptr) return;
    RValue result;
    Code_ExecuteWrapper(self, self, code, &result, 1);
    result.Release();
}

void RemoveDeadOfCurrentRoom()
{
    if (Run_Room != nullptr) Run_Room->RemoveDeadInstances(true);
}

// A persistent room entered again: its instances return to their object lists, the id map and the
// collision bookkeeping.
void ResumeRoomInstances(CRoom* room)
{
    for (Instance* i = room->m_activeInstances.first; i != nullptr; i = i->nextActive)
    {
        // EndRoom took the stored instances out of the object lists and the id map and reset the
        // collision tree. The tree flag is therefore stale and is cleared, and the dirty box and
        // the queue entry have the instance's collision data worked out again.
        i->JoinObjectLists();
        i->EnterIdMap();
        i->m_instanceFlags &= ~INSTANCE_IN_TREE;
        i->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
        Instance_QueueCollisionUpdate(i);
    }
    for (Instance* i = room->m_inactiveInstances.first; i != nullptr; i = i->nextActive)
        i->m_instanceFlags &= ~INSTANCE_IN_TREE;
    room->m_layersStored = false;
}

constexpr uint32_t kTravelClearFlags = INSTANCE_ON_LAYER | INSTANCE_TREE_1 | INSTANCE_TREE_2 | INSTANCE_IN_TREE;

// The layer a traveller joins: its named layer in the new room, else one at its depth (null).
CLayer* TravellerLayer(CRoom* room, size_t n)
{
    if (!g_runGame.persistentLayerNamed[n]) return nullptr;
    return Layer_FindByName(room, g_runGame.persistentLayers[n].c_str());
}

void PlaceTraveller(CRoom* room, Instance* instance, CLayer* layer)
{
    if (layer != nullptr)
    {
        // A traveller on a named layer takes over that layer's depth: leaving a layer at depth 100
        // for one of the same name at 300 makes its depth 300.
        instance->depth = static_cast<float>(layer->depth);
        Layer_AddInstance(room, layer, instance);
    }
    else
        Layer_PlaceInstance(room, instance);
}

// The travellers join the room: a persistent room's copy of the same id takes the traveller's
// state, else the traveller itself joins.
void JoinTravellers(CRoom* room)
{
    for (size_t n = 0; n < g_runGame.persistent.size(); ++n)
    {
        Instance* traveller = g_runGame.persistent[n];
        CLayer* layer = TravellerLayer(room, n);
        // The id map is asked for another instance with the traveller's id, such as one that a
        // resumed room kept. Comparing with the traveller itself guards against taking it for its
        // own copy and dropping it.
        Instance* copy = Instance_From(InstanceIdMap_Find(traveller->m_id));
        if (copy != nullptr && copy != traveller)
        {
            Layer_RemoveInstance(room, copy);
            copy->CopyFrom(traveller, true);
            copy->depth = traveller->depth;
            copy->m_instanceFlags &= ~kTravelClearFlags;
            PlaceTraveller(room, copy, layer);
            copy->m_instanceFlags |= INSTANCE_ROOM_START_PENDING;
            // The copy carries on; the traveller itself is not needed any more.
            DropTraveller(traveller);
            continue;
        }
        traveller->JoinObjectLists();
        traveller->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
        Instance_QueueCollisionUpdate(traveller);
        room->m_activeInstances.Prepend(traveller);
        if (g_GCEnabled && !GC_IsRoot(traveller)) GC_AddRoot(traveller);
        traveller->EnterIdMap();
        traveller->m_instanceFlags &= ~kTravelClearFlags;
        traveller->RebuildPhysicsBody(room);
        PlaceTraveller(room, traveller, layer);
        traveller->m_instanceFlags |= INSTANCE_ROOM_START_PENDING;
        // The object takes on the collision flag from the nearest ancestor that has it: for a
        // child whose parent lacks it and whose grandparent has it, the third pass sets it on the
        // child and the walk stops.
        if (CObject* object = traveller->objectRecord)
            for (const CObject* o = object; o != nullptr; o = o->m_pParent)
                if ((o->m_flags & OBJECT_COLLISION) != 0)
                {
                    object->m_flags |= OBJECT_COLLISION;
                    break;
                }
    }
    ResetPersistentLists();
}

// PreCreate, pre-creation code, created flag, Create and creation code of each instance made from
// the room's entries; a traveller that took an entry's place only loses its pending flag.
void CreateRoomInstances(CRoom* room)
{
    // Events and creation code below may alter m_created, so the walk uses a copy. Instances are
    // looked up by id for a similar reason: one destroyed by an earlier instance's event is then
    // not found, or found dead, and skipped, where a stored pointer could dangle.
    const std::vector<CRoom::CreatedInstance> created = room->m_created;
    for (const CRoom::CreatedInstance& c : created)
    {
        Instance* instance = Instance_From(InstanceIdMap_Find(c.id));
        if (instance == nullptr) continue;
        if ((instance->m_instanceFlags & INSTANCE_ROOM_START_PENDING) != 0)
        {
            instance->m_instanceFlags &= ~INSTANCE_ROOM_START_PENDING;
            continue;
        }
        if ((instance->m_instanceFlags & (INSTANCE_DEAD | INSTANCE_DEFERRED_DESTROY)) != 0) continue;
        PerformEventOnInstance(instance, instance, EVENT_PRECREATE, 0);
        RunRoomCode(instance, c.preCreationCode);
        Instance_SettleWithWalks();
        instance->m_instanceFlags |= INSTANCE_CREATED;
        PerformEventOnInstance(instance, instance, EVENT_CREATE, 0);
        RunRoomCode(instance, c.creationCode);
    }
    room->m_created.clear();
}

// The room's creation code, on a fresh script object, named (-1, -2, -1) in reports.
void RunRoomCreationCode(CRoom* room)
{
    if (room->m_codeTableIndex < 0) return;
    // A copy of the current context, so that the fields not set here, such as the room StartRoom
    // has stored, are kept for reports.
    RunningEvent context = g_RunningEvent;
    context.object = -1;
    context.type = -2;
    context.number = -1;
    RunningEventScope running(context);
    QFLObject* scratch = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // Nothing else refers to this script object when the code starts, so without a root a
    // collection during the code could free it. Both ways out remove the root again; the object is
    // then left to the collector.
    GC_AddRoot(scratch);
    try
    {
        RunRoomCode(scratch, room->m_codeTableIndex);
    }
    catch (...)
    {
        GC_RemoveRoot(scratch);
        throw;
    }
    GC_RemoveRoot(scratch);
}

// The room's end work: instances that travel are set aside with their named layers.
void CollectTravellers(CRoom* room)
{
    ResetPersistentLists();
    for (Instance* i = room->m_activeInstances.first; i != nullptr; i = i->nextActive)
    {
        // Of these four flags persistent must be the one set: a persistent instance that is also
        // deactivated, dead or waiting to be destroyed gives a different value and is not
        // collected.
        if ((i->m_instanceFlags & (INSTANCE_DEFERRED_DESTROY | INSTANCE_PERSISTENT | INSTANCE_DEACTIVATED |
                                    INSTANCE_DEAD)) != INSTANCE_PERSISTENT)
            continue;
        const CLayer* layer = (i->m_instanceFlags & INSTANCE_ON_LAYER) != 0 ? Layer_GetFromID(room, i->layer) : nullptr;
        const bool named = layer != nullptr && !layer->dynamic && layer->name != nullptr;
        g_runGame.persistent.push_back(i);
        g_runGame.persistentLayers.emplace_back(named ? layer->name : "");
        g_runGame.persistentLayerNamed.push_back(named);
    }
}
} // namespace

CRoom* Run_GetRunningRoom(int32_t index)
{
    return index >= 0 && index < Run_RunningRoomCount() ? g_runGame.runningRooms[index].get() : nullptr;
}

int32_t Run_RunningRoomCount()
{
    return static_cast<int32_t>(g_runGame.runningRooms.size());
}

void Run_ResizeRunningRooms(int32_t count)
{
    g_runGame.runningRooms.resize(static_cast<size_t>(count < 0 ? 0 : count));
}

void Run_SetRunningRoom(int32_t index, std::unique_ptr<CRoom> room)
{
    if (index < 0 || index >= Run_RunningRoomCount()) return;
    // The room held before is destroyed here, and Run_Room is not changed, so it must not point to
    // that room afterwards. With an index out of range the passed room is destroyed instead.
    g_runGame.runningRooms[static_cast<size_t>(index)] = std::move(room);
}

int32_t Run_PersistentCount()
{
    return static_cast<int32_t>(g_runGame.persistent.size());
}

Instance* Run_PersistentAt(int32_t n)
{
    return n >= 0 && n < Run_PersistentCount() ? g_runGame.persistent[n] : nullptr;
}

bool Run_IsPersistentInstanceId(int32_t id)
{
    for (const Instance* i : g_runGame.persistent)
        if (i->m_id == id) return true;
    return false;
}

void Run_FreePersistent()
{
    // Three cases: with the collector off or a negative m_gcIndex the instance is deleted, a
    // rooted one loses its root, and one that is neither is left to the collector.
    for (Instance* i : g_runGame.persistent)
        if (!g_GCEnabled || i->m_gcIndex < 0)
            delete i;
        else if (GC_IsRoot(i))
            GC_RemoveRoot(i);
    ResetPersistentLists();
}

void Run_ClearChangeLists()
{
    g_InstanceLists.objectChanges.Clear();
    g_InstanceLists.layerChanges.Clear();
}

void Run_QueueRoomSwitchMessage(int32_t next)
{
    if (g_GameHeader.noDebug != 0) return;
    char text[512];
    std::snprintf(text, sizeof(text), "Room switch from %s to %s", Room_GetName(Run_RoomIndex), Room_GetName(next));
    Debug_AddMessage(DEBUG_MESSAGE_GAME_FLOW, "%s", text);
}

bool Game_Prepare()
{
    g_GameOptions.currentDrawColour = g_GameOptions.drawColour;
    g_FrameRate.Init(g_GameHeader.hasGameSpeed ? g_GameHeader.gameSpeed : 0.0);
    // A run starts its counters afresh, a restart's too.
    g_RunState.score = 0;
    g_RunState.lives = -1;
    g_RunState.cursorSprite = -1;
    g_RunCounters.drawnFrames = 0;
    g_RunTransitionKind = 0;
    GR_Window_SetCursor(g_GameOptions.cursor ? 0 : -1);
    GR_Texture_SetInterpolation(GR_GetInterpolationOption() ? 1 : 0);
    return true;
}

void StartRoom(int32_t index, bool starting)
{
    // Cleared before any event runs: a code still pending would make PerformEventOnAll skip Game
    // Start and Room Start. A request made by those events is set later and so survives the start.
    Run_PendingRoom = ROOM_CODE_NONE;
    if (starting) IO_Clear();
    const CRoom* source = Room_Data(index);
    if (source == nullptr && Run_GetRunningRoom(index) == nullptr)
    {
        g_ConsoleOutput.Output("StartRoom: there is no room %d\n", index);
        Run_PendingRoom = ROOM_CODE_ABORT;
        return;
    }
    if (index >= Run_RunningRoomCount()) g_runGame.runningRooms.resize(static_cast<size_t>(index) + 1);
    Run_RoomIndex = index;
    g_RunningEvent.room = index;
    std::unique_ptr<CRoom>& slot = g_runGame.runningRooms[index];
    const bool resumed = slot != nullptr;
    if (resumed)
    {
        Run_SetRoom(slot.get());
        ResumeRoomInstances(slot.get());
        // The bodies went when the room ended: its instances get new ones in its world.
        for (Instance* i = slot->m_activeInstances.first; i != nullptr; i = i->nextActive)
            i->RebuildPhysicsBody(slot.get());
    }
    else
    {
        slot = std::make_unique<CRoom>();
        Run_SetRoom(slot.get());
        slot->CreateFromTemplate(source, false, true);
    }
    // The raw pointer stays good as long as the room itself lives, whereas slot refers into the
    // runningRooms vector and would dangle if that vector grew while events run.
    CRoom* room = slot.get();

    CollisionTree_Rebuild(true);
    CCameraManager::StartRoom(room);
    Room_UpdateWindowSize();
    Layer_SetupRoomElements(room);
    ParticleSystem_RoomStart();
    // The layers are set up by now, so named ones can be found, and the room's own creation has
    // not started, so CreateRoomInstances sees the pending flags that JoinTravellers sets.
    JoinTravellers(room);

    if (resumed)
        UpdateActiveLists();
    else
    {
        CreateRoomInstances(room);
        UpdateActiveLists();
    }
    RemoveDeadOfCurrentRoom();

    if (starting)
    {
        PerformEventOnAll(EVENT_OTHER, EVENT_OTHER_GAME_START);
        UpdateActiveLists();
        RemoveDeadOfCurrentRoom();
    }
    // A resumed room had its turn at this code when it was first built. The comparison skips the
    // code if the events above have replaced the current room, since room may then be gone.
    if (!resumed && Run_Room == room) RunRoomCreationCode(room);
    PerformEventOnAll(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    FX_CallRoomMethod("room_start", room);
    UpdateActiveLists();
    RemoveDeadOfCurrentRoom();
    g_runGame.roomStarted = true;
}

void EndRoom(bool endingGame)
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    // Cameras used by the views are marked to be kept if the room is persistent, and this has to
    // be settled before CCameraManager::EndRoom runs.
    for (const CRoomView& view : room->m_views)
        if (view.cameraID != -1)
            if (CCamera* camera = CCameraManager::GetCamera(view.cameraID)) camera->keep = room->m_persistent;
    CCameraManager::EndRoom();
    UpdateActiveLists();
    room->RemoveDeadInstances(true);

    {
        // The pending code would hold back the end events, so it is put aside and restored
        // afterwards. A request made by these events is thereby lost: with 3 pending and an event
        // asking for 5, the switch still goes to 3.
        const int32_t saved = Run_PendingRoom;
        Run_PendingRoom = ROOM_CODE_NONE;
        FX_CallRoomMethod("room_end", room);
        PerformEventOnAll(EVENT_OTHER, EVENT_OTHER_ROOM_END);
        UpdateActiveLists();
        room->RemoveDeadInstances(true);
        if (endingGame)
        {
            PerformEventOnAll(EVENT_OTHER, EVENT_OTHER_GAME_END);
            room->CleanUpPersistentInstances();
            UpdateActiveLists();
            room->RemoveDeadInstances(true);
        }
        Run_PendingRoom = saved;
    }

    VirtualKey_ClearAll();
    room->UpdateActivation();
    g_InstanceLists.activationChanges.Clear();

    // The bodies of the ending room go with it; travellers get new ones in the next room.
    for (Instance* i = room->m_activeInstances.first; i != nullptr; i = i->nextActive)
        PhysicsWorld_DeleteBody(i);
    ParticleSystem_RoomEnd();
    // Done before the layers are torn down, as it reads their names, and after the end events, so
    // that an instance made persistent in Room End travels too.
    CollectTravellers(room);
    Layer_TeardownRoomElements(room);
    // A persistent room outlives this call, so the travellers are taken out of it; otherwise two
    // rooms would list the same instance.
    if (room->m_persistent)
        for (Instance* traveller : g_runGame.persistent)
            room->RemoveKeepingObject(traveller, true);
    UpdateActiveLists();
    room->RemoveDeadInstances(true);

    const bool slotHoldsRoom = Run_RoomIndex >= 0 && Run_RoomIndex < Run_RunningRoomCount() &&
                               g_runGame.runningRooms[Run_RoomIndex].get() == room;
    if (room->m_persistent)
    {
        // The waiting instances leave the object lists and the id map so that lookups in the next
        // room do not find them; ResumeRoomInstances reverses this.
        for (Instance* i = room->m_activeInstances.first; i != nullptr; i = i->nextActive)
        {
            if ((i->m_instanceFlags & (INSTANCE_DEFERRED_DESTROY | INSTANCE_PERSISTENT | INSTANCE_DEACTIVATED |
                                        INSTANCE_DEAD)) != 0)
                continue;
            i->LeaveObjectLists();
            i->LeaveIdMap();
        }
        room->m_layersStored = true;
        CollisionTree_Reset();
    }
    else if (slotHoldsRoom)
        g_runGame.runningRooms[Run_RoomIndex].reset();
    g_InstanceLists.activationChanges.Clear();
    // Cleared at the end because a non-persistent room has just been destroyed with its slot.
    // Run_RoomIndex keeps the old index until the next StartRoom or EndGame.
    Run_SetRoom(nullptr);
}

void StartGame()
{
    ObjectLists();
    g_ConsoleOutput.Output("Done ObjectLists\n");
    EffectsManager::Init();
    g_ConsoleOutput.Output("Done g_EffectsManager.Init()\n");
    // The extensions' initialisation functions; a failing one stops the start here.
    if (!Extension_Initialize()) return;
    g_ConsoleOutput.Output("Done Extension_Initialize\n");
    g_runGame.runningRooms.clear();
    g_runGame.runningRooms.resize(static_cast<size_t>(Room_GetCount()));

    if (!g_runGame.persistent.empty())
    {
        g_ConsoleOutput.Output("Doing Persistent Instances\n");
        for (Instance* i : g_runGame.persistent)
            DropTraveller(i);
        g_ConsoleOutput.Output("Done Persistent Instances\n");
    }
    ResetPersistentLists();

    if (Run_PendingRoom == ROOM_CODE_END || Run_PendingRoom == ROOM_CODE_ABORT)
    {
        g_ConsoleOutput.Output("Game ended before loading first room\n");
        g_Running = false;
        return;
    }
    // A room index asked for before this point is kept and becomes the first room; nothing pending
    // or a restart gives the first of the room order.
    if (Run_PendingRoom == ROOM_CODE_RESTART || Run_PendingRoom == ROOM_CODE_NONE)
        Run_PendingRoom = Room_First();
    if (!Room_Exists(Run_PendingRoom))
    {
        // An empty room order, or one that names no room, leaves nothing to play.
        g_ConsoleOutput.Output("StartGame: the room order names no room to start in (%d)\n", Run_PendingRoom);
        Run_PendingRoom = ROOM_CODE_ABORT;
        return;
    }
    g_ConsoleOutput.Output("About to startroom\n");
    StartRoom(Run_PendingRoom, true);
    // One change asked for during the first start is carried out at once. A further one made while
    // that second room starts stays pending for SwitchRoom after the next frame.
    if (Run_PendingRoom >= 0)
    {
        const int32_t next = Run_PendingRoom;
        Run_QueueRoomSwitchMessage(next);
        EndRoom(false);
        StartRoom(next, false);
    }
}

void EndGame()
{
    EndRoom(true);
    EffectsManager::Shutdown();
    // A room may be left current by a failed start; its instances go with it.
    g_runGame.runningRooms.clear();
    Run_SetRoom(nullptr);
    Run_RoomIndex = -1;
    // The extensions' finalisation functions; a failing one stops the end here.
    if (!Extension_Finalize()) return;
    GR_Window_SetCursor(0);
    Audio_SoundStopAll(true);
    GR_ResetRenderState();
    CollisionTree_Reset();
    Run_FreeGestures();
    TimeSource_DeleteDeferredCalls();
    GC_Step(4);
}

void Run_RollbackRoomSwitch(int32_t index)
{
    // Carries the switch out at once instead of through Run_PendingRoom; a request pending there
    // is dropped, because StartRoom clears the code.
    Run_QueueRoomSwitchMessage(index);
    EndRoom(false);
    StartRoom(index, false);
}

void Run_Start()
{
    if (!g_Running)
    {
        // Set before StartGame, which clears it again when the game ends before its first room.
        g_Running = true;
        g_RunGameStarted = true;
        StartGame();
    }
    g_RunFrame.debuggerPause = false;
    if (Debug_IsWaitingForDebugger())
    {
        Debug_SetPaused(true);
        g_ConsoleOutput.Output("...Waiting for debugger to connect...\n");
    }
    // The profiler: switched on by "-profiledump", unless the game was built without debugging.
    if (g_GameHeader.noDebug == 0)
    {
        ProfilerHost host = Profiler::Host();
        host.gameFilePath = Runner_GamePath();
        host.saveFileName = [](const char* name) {
            char path[4096];
            // The save area's folder may not exist before the game's first save.
            if (!LoadSave_SaveFileName(path, sizeof path, name)) return std::string(name);
            File_CreateParentDirectories(path);
            return std::string(path);
        };
        Profiler::SetHost(host);
        const std::string& dumpFile = g_CommandLine.profileDumpFile;
        // Without a dump file the profiler is initialised with null and 0 seconds, whatever
        // profileDumpSeconds says.
        g_Profiler.Init(dumpFile.empty() ? nullptr : dumpFile.c_str(), dumpFile.empty() ? 0 : g_CommandLine.profileDumpSeconds);
    }
    Run_ResetFrameTiming();
    g_ConsoleOutput.Output("**********************************.\n");
    g_ConsoleOutput.Output("Entering main loop.\n");
    g_ConsoleOutput.Output("**********************************.\n");
}
