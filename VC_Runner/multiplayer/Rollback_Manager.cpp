/*
 * Runs a rollback multiplayer game from a hook called by the engine's frame loop: poll the
 * session, sync the players' inputs, run the update, count the frame, then draw.
 * Rollback_CreateGame starts the session and installs the hook; Rollback_Reset ends the game and
 * removes it. A step is reached in two ways, from the hook through Rollback_RunFrame and from the
 * session through its AdvanceFrame callback, and both end in Rollback_StepFrame. The functions
 * share one RollbackManagerState. Game logic draws from its own random generator, swapped in
 * around the work of a hook call, while drawing uses the engine's.
 */
#include "multiplayer/Rollback_Manager.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/GC_Bookkeeping.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Destroy.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Support/Support_Timing.h"
#include "Variable/Variable_Access.h"
#include "Run/Run_Frame.h"
#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/Rollback_Events.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Prefs.h"
#include "multiplayer/Rollback_State.h"
#include "multiplayer/lib/rollback_session.h"
#include "multiplayer/rollback_deserialize.h"

namespace
{
constexpr int32_t kManagerEventCreate = 0;
constexpr int32_t kManagerEventOther = 7;
constexpr int32_t kManagerEventPreCreate = 14;
// These texts end up as the last sentence of the error that RefuseManagedWrite raises.
constexpr const char* kRollbackReasonBeforeStart = "Managed object can't be changed before the game has started";
constexpr const char* kRollbackReasonDraw = "Managed object can't be changed during the draw event";

// The engine's random state while the rollback one is current.
RandomState g_engineRandomState{};

RollbackManagerState& ManagerState()
{
    // Built on the first call, which Rollback_StaticInit makes on purpose.
    static RollbackManagerState state;
    return state;
}

// The engine's generator state set aside, the rollback one current, the seed locked.
void EnterRollbackRandom()
{
    // Enter and leave must alternate: a second enter without a leave would save the rollback state
    // over the engine's, and the engine's would be lost.
    Random_GetState(g_engineRandomState);
    Random_SetState(ManagerState().randomState);
    Rollback_SetRandomSeedLocked(true);
}

// The rollback generator state kept, the engine's one current again.
void LeaveRollbackRandom()
{
    Rollback_SetRandomSeedLocked(false);
    Random_GetState(ManagerState().randomState);
    Random_SetState(g_engineRandomState);
}

// Event id 0 and {"num_players", "player_id", "first_start", "late_join"}, then subtype 77.
void PostRollbackGameStart(bool firstStart, bool lateJoin)
{
    RollbackManagerState& state = ManagerState();
    RValue param;
    QFLObject* object = Rollback_NewPlainStruct(&param);
    object->SetMemberReal("num_players", state.numPlayers, 0);
    object->SetMemberReal("player_id", state.localPlayerId, 0);
    object->SetMemberBool("first_start", firstStart, 0);
    object->SetMemberBool("late_join", lateJoin, 0);
    // The id and the parameter are in place before the event runs, so its handlers can read both.
    // They stay set afterwards until another event or Rollback_Reset replaces them.
    state.eventId = 0;
    Rollback_SetEventParam(param);
    PerformEventOnAll(kManagerEventOther, ROLLBACK_EVENT_GAME_START);
}

// Runs `phase` with managed instances read-only for `reason`; the depth is lowered also when a
// script error leaves the phase by an exception.
template <typename Phase> void RunManagedReadOnly(const char* reason, Phase phase)
{
    Rollback_SetManagedReadOnlyReason(reason);
    Rollback_EnterManagedReadOnly();
    try
    {
        phase();
    }
    catch (...)
    {
        Rollback_LeaveManagedReadOnly();
        throw;
    }
    Rollback_LeaveManagedReadOnly();
}
// While rollback is active a state load may have moved the engine's rollback frame back: the
// manager's counter follows it. (Without rollback the engine answers its own frame count.)
void SyncRollbackFrameFromLoad()
{
    if (Run_GetRollbackActive()) ManagerState().currentFrame = static_cast<uint64_t>(Run_GetRollbackFrame());
}
// The managed read-only guard on variable writes: while a game is on and the guard is up, a write
// to a managed instance is refused.
bool RefuseManagedWrite(QFLObject* object, const char* name)
{
    // The depth is above 0 inside RunManagedReadOnly, that is, during the draw and during updates
    // before the game runs. In a normal step it is 0 and managed instances can be written.
    if (!g_RollbackGameOn || g_ManagedReadOnlyDepth < 1) return false;
    const Instance* instance = Instance_From(object);
    // An object that is no instance, or an instance without the managed flag, is written as usual
    // even while the guard is up.
    if (instance == nullptr || (instance->m_instanceFlags & INSTANCE_MANAGED) == 0) return false;
    const char* objectName = Object_GetName(instance->m_objectIndex);
    KQError("Writing to variable '%s' in managed object '%s' which is read-only. %s", name,
            objectName != nullptr ? objectName : "<undefined>", g_ManagedReadOnlyReason);
    return true;
}
} // namespace

RollbackManagerState& Rollback_State()
{
    return ManagerState();
}

void Rollback_SetEventParam(const RValue& param)
{
    RollbackManagerState& state = ManagerState();
    // The parameter outlives the event call, so an object in it is held as a collector root;
    // otherwise Run_CollectGarbage at the end of a hook call could free it. The old root has to go
    // before the assignment overwrites the only pointer to it here.
    const uint32_t oldKind = state.eventParam.kind & KIND_MASK;
    if (oldKind == VALUE_OBJECT && state.eventParam.pObj != nullptr && GC_IsRoot(state.eventParam.pObj))
        GC_RemoveRoot(state.eventParam.pObj);
    state.eventParam = param;
    if ((param.kind & KIND_MASK) == VALUE_OBJECT && param.pObj != nullptr) GC_AddRoot(param.pObj);
}

void Rollback_FrameHook(void*)
{
    RollbackManagerState& state = ManagerState();
    // Rollback_RequestLeave only raises the flag, often from inside an update the session is part
    // of. The teardown waits for the start of a hook call, before this call has used the session
    // that Rollback_Reset destroys.
    if (state.leaving)
    {
        Rollback_Reset();
        RollbackInput_Clear();
        return;
    }
    if (!state.session) return;
    // The swap comes before Poll, so that steps the session runs through its callback while
    // polling also draw from the rollback generator.
    EnterRollbackRandom();
    Run_FrameBegin();
    state.session->Poll();
    bool body = true;
    // A deadline of 0 means no wait. With a deadline of 5000 and a time of 4990 the call still
    // polls and collects garbage, but neither steps nor draws; once the time reaches 5000 the
    // deadline is cleared and the frame runs.
    if (state.waitDeadline >= 1)
    {
        if (Timing_GetTime() < state.waitDeadline)
            body = false;
        else
            state.waitDeadline = 0;
    }
    if (body)
    {
        Rollback_RunFrame();
        // Random numbers used by draw events must not advance the rollback generator, or the game
        // logic would depend on how often a frame is drawn. The second enter restores the pairing
        // for the leave at the end.
        LeaveRollbackRandom();
        RunManagedReadOnly(kRollbackReasonDraw, [] { Run_DrawThunk(); });
        EnterRollbackRandom();
    }
    Run_CollectGarbage();
    LeaveRollbackRandom();
}

// Returns 1 only when a whole step was made. The hook ignores the result and draws in either case.
int32_t Rollback_RunFrame()
{
    RollbackManagerState& state = ManagerState();
    Run_ProcessIO();
    if (!state.running)
    {
        // Until the game runs, updates go on with managed instances read-only, and no input is
        // sent and no rollback frame is counted.
        RunManagedReadOnly(kRollbackReasonBeforeStart, [] { Run_UpdateThunk(); });
        return 0;
    }
    if (!state.startEventPosted)
    {
        // Lowering the chance of a repeat is the reason for setting the flag first: handlers that
        // raise an error or ask for a room do not get the event again.
        state.startEventPosted = true;
        PostRollbackGameStart(true, state.joinedLate);
        // A room requested by a start handler ends the call here, with playersPending still up, so
        // the player objects are left to a later call.
        if (Run_PendingRoom != ROOM_CODE_NONE) return 0;
    }
    if (state.playersPending)
    {
        state.playersPending = false;
        Rollback_CheckPersistentReferences();
        if (!state.joinedLate) Rollback_CreatePlayerObjects();
    }
    // An id of -1 means there is no local player, and the step goes ahead without sending input.
    // If the session does not take the input, the step is skipped and the frame number stays; a
    // later call samples the devices afresh.
    if (state.localPlayerId != -1 && state.session)
    {
        RollbackInputBuffer& local = RollbackInput_SampleLocal();
        if (state.session->AddLocalInput(state.localPlayerId, local.bytes.data(), local.Length()) != 0) return 0;
    }
    return Rollback_StepFrame();
}

// Returns 1 when the frame was completed and the session told so. A 0 does not always mean that
// the counter stood still: the exits after the room switch come when it has already been raised.
int32_t Rollback_StepFrame()
{
    RollbackManagerState& state = ManagerState();
    if (!state.session) return 0;
    RollbackInputBuffer& all = RollbackInput_CurrentAll();
    int32_t disconnectFlags = 0;
    // The order is fixed: SyncInput fills the block of all players, RollbackInput_Advance splits
    // it into the per-player blocks, and only then can the update read this frame's values.
    if (state.session->SyncInput(all.bytes.data(), all.Length(), &disconnectFlags) != 0) return 0;
    RollbackInput_Advance();
    Run_UpdateThunk();
    // Leaving was requested during the update: the frame is not counted and the session does not
    // advance.
    if (state.leaving) return 0;
    // A script asked for the sync itself. The frame is run again, so the counter is not raised,
    // and a room request made in the discarded run is dropped; the rerun can make it again.
    if (state.userSyncMark != 0)
    {
        SyncRollbackFrameFromLoad();
        g_ConsoleOutput.Output("sync_on_frame called from user, so rerun frame: %d.\n",
                               static_cast<int32_t>(state.currentFrame));
        state.userSyncMark = 0;
        Run_SetPendingRoom(ROOM_CODE_NONE);
        return 0;
    }
    // A room change goes ahead only if SyncOnFrame returns 0. Otherwise the request is cancelled
    // and the frame is left uncounted, so that the update runs again and can repeat the request.
    if (Run_PendingRoom != ROOM_CODE_NONE)
    {
        SyncRollbackFrameFromLoad();
        if (state.session->SyncOnFrame(1) != 0)
        {
            g_ConsoleOutput.Output("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun the frame.\n",
                                   static_cast<long>(state.currentFrame), Run_PendingRoom);
            Run_SetPendingRoom(ROOM_CODE_NONE);
            return 0;
        }
        g_ConsoleOutput.Output("Success sync_on_frame: %ld, change room to %d.\n", static_cast<long>(state.currentFrame),
                               Run_PendingRoom);
    }
    // Read again because the sync above may have loaded a state. If rollback is active and the
    // engine now stands at frame 57, the counter becomes 57, then 58, and 58 is written back to
    // the engine.
    SyncRollbackFrameFromLoad();
    state.currentFrame += 1;
    Run_SetRollbackFrame(static_cast<int64_t>(state.currentFrame));
    Run_SetRollbackConfirmedFrame(static_cast<int64_t>(state.session->GetConfirmedFrame()));
    // The switch comes after the count, so the new room's player objects and its game start event
    // already see the new frame number. Here first_start is false, unlike the event posted by
    // Rollback_RunFrame.
    if (Run_PendingRoom != ROOM_CODE_NONE)
    {
        if (Run_SwitchRoomThunk()) return 0;
        Rollback_CheckPersistentReferences();
        Rollback_CreatePlayerObjects();
        PostRollbackGameStart(false, false);
    }
    // Script events have run since the first test, so the session is tested again before it is
    // used.
    if (!state.session) return 0;
    state.session->AdvanceFrame();
    return 1;
}

void Rollback_CreatePlayerObjects()
{
    RollbackManagerState& state = ManagerState();
    g_ConsoleOutput.Output("Creating %d player objects in room.\n", static_cast<int32_t>(state.playerObjects.size()));
    const char* name = state.playerLayerName.empty() ? "Instances" : state.playerLayerName.c_str();
    // With no current room the layer is null too, and the call ends in the same error as a missing
    // layer.
    CLayer* layer = Run_Room != nullptr ? Layer_FindByName(Run_Room, name) : nullptr;
    if (layer == nullptr)
    {
        KQErrorText("Could not get the layer to create players. You should pass layer name to the "
                    "rollback_define_player function or create Instances layer.");
        return;
    }
    // Creating an object writes to playerObjects and runs script events, so the loop walks a copy
    // of the ids and not the map itself.
    std::vector<int32_t> ids;
    for (const auto& [id, instance] : state.playerObjects) ids.push_back(id);
    for (int32_t id : ids) Rollback_CreatePlayerObject(layer, id);
}

void Rollback_CreatePlayerObject(CLayer* layer, int32_t playerId)
{
    RollbackManagerState& state = ManagerState();
    g_ConsoleOutput.Output("Creating player object for player %d.\n", playerId);
    // An index of -1 means no player object was defined; the player's entry in playerObjects then
    // keeps its value.
    if (state.playerObjectIndex == -1)
    {
        g_ConsoleOutput.Output("If player objects are created manually, make sure they are managed or multiplayer "
                               "may not work correctly.\n");
        return;
    }
    if (!Object_Exists(state.playerObjectIndex))
    {
        g_ConsoleOutput.Output("Could not find the provided player object: %d.\n", state.playerObjectIndex);
        return;
    }
    if (Run_Room == nullptr) return;
    // The name is settled before the instance exists, so that its error leaves no half-made object.
    const auto info = state.playerInfo.find(playerId);
    std::string playerName;
    // The session's user info comes first. Without it, a single player game or a sync test makes
    // up a name, such as "local player 0" for id 0; in other games the missing info is an error.
    if (info != state.playerInfo.end())
        playerName = info->second.name;
    else if (state.numPlayers == 1 || state.sessionType == ROLLBACK_SESSION_SYNC_TEST)
        playerName = "local player " + std::to_string(playerId);
    else
        KQError("Failed to get user info for player_id %d.", playerId);
    Instance* instance = Run_Room->CreateInstanceOnLayer(layer, state.playerObjectIndex, 0, 0);
    if (instance == nullptr) return;
    if ((instance->m_instanceFlags & INSTANCE_MANAGED) == 0)
    {
        // No event has run on it yet: it goes without any (not even Clean Up), so nothing half-made
        // stays in the room.
        instance->m_instanceFlags |= INSTANCE_DESTROY_STARTED | INSTANCE_DEAD;
        ++g_InstanceLists.deadCount;
        g_InstanceLists.activeListDirty = true;
        KQErrorText("Player objects must be managed when running multiplayer games.");
        return;
    }
    // Recorded before any event runs on the instance, so its own Create event can already find it
    // by player id.
    state.playerObjects[playerId] = instance->m_id;

    // Stands in for a player without info, so the same set of members is written for every player
    // object. It must live as long as the reference below.
    const RollbackPlayerInfo none;
    const RollbackPlayerInfo& entry = info != state.playerInfo.end() ? info->second : none;
    instance->SetMemberString("player_name", playerName.c_str(), 0);
    instance->SetMemberReal("player_id", playerId, 0);
    instance->SetMemberBool("player_local", playerId == state.localPlayerId, 0);
    instance->SetMemberString("player_avatar_url", entry.avatarUrl.c_str(), 0);
    instance->SetMemberReal("player_avatar_sprite", entry.avatarSprite, 0);
    instance->SetMemberString("player_type", entry.remote ? "Guest" : "User", 0);
    instance->SetMemberString("player_user_id", entry.userId.c_str(), 0);
    // Preferences came through the session (event 1014): read without methods and pointers.
    RValue prefs;
    const auto own = state.preferences.find(playerId);
    if (own != state.preferences.end()) Rollback_DecodePrefs(own->second, &prefs, true);
    // Written even when the player has no preferences, so that scripts find the member. All these
    // members are set before Pre-Create and Create, which may read them.
    instance->SetMemberValue("player_prefs", &prefs, 0);

    PerformEventOnInstance(instance, instance, kManagerEventPreCreate, 0);
    instance->m_instanceFlags |= INSTANCE_CREATED;
    PerformEventOnInstance(instance, instance, kManagerEventCreate, 0);
}

void Rollback_CheckPersistentReferences()
{
    std::vector<Instance*> kept;
    RoomReferenceCheck check;
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(-3, nullptr, nullptr, false);
    for (QFLObject* object = it.Current(at); object != nullptr; it.Next(&at), object = it.Current(at))
    {
        Instance* instance = Instance_From(object);
        // The masked flags must equal the managed flag exactly; an instance with another bit of
        // the mask set is passed over.
        if (instance == nullptr || (instance->m_instanceFlags & 0x300001u) != INSTANCE_MANAGED) continue;
        kept.push_back(instance);
        check.ids.insert(instance->m_id);
    }
    // A second pass, because a persistent instance may refer to one that the iterator reaches
    // later: the id set has to be complete before the first check.
    for (Instance* instance : kept)
        if ((instance->m_instanceFlags & INSTANCE_PERSISTENT) != 0) Rollback_CheckRoomReferences(&check, instance);
}

// Ends the game but keeps the settings made for it: the player object and layer, manual start,
// random input and event display are not touched. The input blocks are not cleared here either;
// the hook does that with RollbackInput_Clear.
void Rollback_Reset()
{
    RollbackManagerState& state = ManagerState();
    g_ConsoleOutput.Output("Resetting the game state\n");
    state.session.reset();
    // Raised, not lowered: the next game's first running frame has to create its player objects.
    state.playersPending = true;
    state.startEventPosted = false;
    state.created = false;
    state.leaving = false;
    state.connected = false;
    state.running = false;
    state.joinedLate = false;
    state.numPlayers = 0;
    state.playerObjects.clear();
    state.playerInfo.clear();
    state.preferences.clear();
    state.localPlayerId = -1;
    state.randomSeed = 0;
    state.sessionType = ROLLBACK_SESSION_NONE;
    state.usePlayerPreferences = false;
    state.defaultPreferences = PlayerPrefsRecord{};
    state.currentFrame = 0;
    state.eventId = 0;
    state.userSyncMark = 0;
    // A wait the session asked for belongs to this game: the next one would skip frames for it.
    state.waitDeadline = 0;
    // Setting an empty value also releases the collector root of the last parameter.
    Rollback_SetEventParam(RValue());
    // A game that ends by an event or a failure would otherwise keep the generator locked, managed
    // instances out of the trees and the guard raised.
    Rollback_SetRandomSeedLocked(false);
    if (g_RollbackGameOn)
    {
        Rollback_SetGameOn(false);
        Run_DisableRollbackCollisions();
    }
    Rollback_ResetManagedReadOnly();
    Run_SetFrameHook(nullptr);
    Run_SetRollbackActive(false);
}

void Rollback_RequestLeave()
{
    ManagerState().leaving = true;
    ManagerState().running = false;
}

const char* Rollback_ShowEventMessage(const char* text)
{
    return text;
}

RollbackCallbacks* Rollback_GetCallbacks()
{
    return &g_RollbackCallbacks;
}

// The write check can be installed this early because it lets every write through until a game is
// on and the guard is up.
void Rollback_StaticInit()
{
    ManagerState();
    Variable_SetWriteCheck(RefuseManagedWrite);
}

bool Rollback_CreateGame(int32_t players, bool syncTest, RollbackPlayerInfoMaker addPlayerInfo)
{
    RollbackManagerState& state = ManagerState();
    // A sync test takes 1 to 4 players, a local game exactly 1: a count of 2 passes with syncTest
    // and is refused without it.
    if (players < 1 || players > 4 || (!syncTest && players != 1))
    {
        KQError("Invalid number of players: %d.", players);
        return false;
    }
    // A game made while another one's holder exists replaces it.
    state.session.reset();
    state.sessionType = syncTest ? ROLLBACK_SESSION_SYNC_TEST : ROLLBACK_SESSION_LOCAL;
    state.numPlayers = players;
    state.created = true;
    // Must come before StartSyncTest, which is given the input size: that size depends on the
    // definition being filled.
    RollbackInput_UseDefault();
    const char* message = syncTest ? "Starting in local synctest mode, all events will fire twice."
                                   : "Starting in single player mode.";
    g_ConsoleOutput.Output("%s\n", message);
    if (state.displayEvents) Rollback_ShowEventMessage(message);
    state.session = std::make_unique<RollbackSession>();
    if (syncTest)
    {
        state.session->StartSyncTest(&g_RollbackCallbacks, "quillfire", players, RollbackInput_Size(),
                                     state.manualStart, state.usePlayerPreferences);
        state.session->SetRandomInput(state.useRandomInput);
    }
    else
    {
        state.session->StartLocal(&g_RollbackCallbacks, state.manualStart, state.usePlayerPreferences);
    }
    Variable_SetWriteCheck(RefuseManagedWrite);
    Rollback_SetGameOn(true);
    Run_EnableRollbackCollisions();
    // Only a sync test counts as active rollback. In a local game SyncRollbackFrameFromLoad
    // therefore leaves the manager's counter alone.
    Run_SetRollbackActive(syncTest);
    Run_SetRollbackFrame(0);
    Run_SetRollbackConfirmedFrame(-1);
    Run_SetFrameHook(Rollback_FrameHook);
    state.localPlayerId = 0;
    for (int32_t p = 0; p < players; ++p)
    {
        if (addPlayerInfo != nullptr)
            addPlayerInfo(p, p != 0);
        else
            state.playerInfo[p].name = "local player " + std::to_string(p);
        int32_t handle = 0;
        // Player ids count from 0 but the descriptor's number from 1: p = 2 gives {1, 3}, and the
        // local player 0 gives {0, 1}. The object id stays -1 until the player's object is
        // created.
        state.session->AddPlayer(RollbackPlayerDesc{p == 0 ? 0 : 1, p + 1}, &handle);
        state.playerObjects[p] = -1;
        // A sync test gives the default preferences to each player by id; a local game hands them
        // over once, after the loop.
        if (syncTest && state.defaultPreferences.set == 1 &&
            state.session->SetPlayerPreferences(state.defaultPreferences.bytes,
                                                static_cast<uint32_t>(state.defaultPreferences.length), p) != 0)
        {
            KQError("rollback_create_game failed to set the default player preferences.");
            return false;
        }
    }
    if (!syncTest && state.defaultPreferences.set == 1 &&
        state.session->SetPreferences(state.defaultPreferences.bytes,
                                      static_cast<uint32_t>(state.defaultPreferences.length)) != 0)
    {
        KQError("rollback_create_game failed to set the default player preferences.");
        return false;
    }
    return true;
}

// Steps asked for by the session skip Rollback_RunFrame, so they neither sample the local devices
// nor draw; their input comes from SyncInput alone.
bool RollbackCallbacks::AdvanceFrame(int32_t)
{
    return Rollback_StepFrame() != 0;
}

bool RollbackCallbacks::OnEvent(const RollbackEvent* event)
{
    return Rollback_OnSessionEvent(event) != 0;
}

bool RollbackCallbacks::PlayersReady()
{
    return Rollback_PlayersReady();
}
