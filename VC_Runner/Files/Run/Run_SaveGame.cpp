/*
 * Writes the running game into a buffer and brings it back in a later step. A load request merely
 * queues a buffer; Run_LoadPending does the work in two passes, first checking the whole save and
 * noting where its parts start, then replacing the running game from those positions. Both passes
 * depend on the exact order in which Run_SaveGame writes its rows. A save that fails the check
 * leaves the game as it was, with the cameras put back from a snapshot. The queue state is shared
 * by the buffer and file forms of loading.
 */
#include "Run/Run_SaveGame.h"

#include <memory>
#include <string>
#include <vector>

#include "Buffer/Buffer_Record.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_GCPass.h"
#include "Code/GC_Bookkeeping.h"
#include "Collision/Collision_Tree.h"
#include "Debug/Debug_Remote.h"
#include "Graphics/Graphics_Camera.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
#include "IO/LoadSave_Files.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Run/Run_State.h"
#include "Runner/Runner_Load.h"
#include "Variable/Variable_Access.h"

namespace
{
// The starting size for a save to file; the buffer is created with buffer_grow, so a larger save
// can extend it.
constexpr int32_t kSaveBufferBytes = 131072;
constexpr const char* kLoadQueuedWarning =
    "WARNING: Load game being ignored due to load game already queued\n";

struct SaveGameState
{
    // Points at a buffer of the buffer table and does not own it. For a file load it is the same
    // buffer that `temporary` names.
    IBuffer* queued = nullptr; // the buffer the next step loads
    // Stays -1 when the game loads from a buffer of its own, which is why that buffer is not freed
    // after the load. A value of 0 or more also makes further load requests fail.
    int32_t temporary = -1;    // the buffer index a file load made
    std::string pendingFile;   // game_load's file name
    bool hasPendingFile = false;
};
SaveGameState g_saveGame;

// Header rows 2 to 18 as read, before they are applied.
struct SaveHeader
{
    int32_t gameId = 0, roomIndex = -1, pendingRoom = -1, transitionKind = 0;
    int32_t score = 0;
    bool showScore = false, scoreMark = false;
    std::string scoreCaption;
    int32_t lives = 0;
    bool showLives = false;
    std::string livesCaption;
    double health = 0;
    bool showHealth = false;
    std::string healthCaption;
    int32_t cursorSprite = -1;
    int32_t drawnFrames = 0;
    bool drawEnabled = true;
};

// The reads must mirror the rows of Run_SaveGame one for one, as the rows carry no names. The
// marker is tested at once; a failure further on shows in r.ok at the end, so the fields may be
// used only when the result is true.
bool ReadSaveHeaderRows(IBuffer* buffer, SaveHeader* h)
{
    BufferRecordReader r(buffer);
    if (r.S32() != RUN_SAVE_MARKER || !r.ok) return false;
    h->gameId = r.S32();
    h->roomIndex = r.S32();
    h->pendingRoom = r.S32();
    h->transitionKind = r.S32();
    h->score = r.S32();
    h->showScore = r.Bool();
    h->scoreMark = r.Bool();
    r.String(&h->scoreCaption);
    h->lives = r.S32();
    h->showLives = r.Bool();
    r.String(&h->livesCaption);
    h->health = r.F64();
    h->showHealth = r.Bool();
    r.String(&h->healthCaption);
    h->cursorSprite = r.S32();
    h->drawnFrames = r.S32();
    h->drawEnabled = r.Bool();
    return r.ok;
}

// The room index and the pending room are left out here; ApplySaveGame sets them once the rooms
// exist.
void ApplySaveHeader(const SaveHeader& h)
{
    RunState& s = g_RunState;
    g_RunTransitionKind = h.transitionKind;
    s.score = h.score;
    s.showScore = h.showScore;
    s.scoreCaptionMark = h.scoreMark;
    Run_SetCaptionText(&s.captionScore, h.scoreCaption.c_str());
    s.lives = h.lives;
    s.showLives = h.showLives;
    Run_SetCaptionText(&s.captionLives, h.livesCaption.c_str());
    s.health = h.health;
    s.showHealth = h.showHealth;
    Run_SetCaptionText(&s.captionHealth, h.healthCaption.c_str());
    s.cursorSprite = h.cursorSprite;
    g_RunCounters.drawnFrames = h.drawnFrames;
    g_RunFrame.drawEnabled = h.drawEnabled;
}

// Where the parts of a checked saved game start.
struct SaveLayout
{
    SaveHeader header;
    // The numbers from here on that mark a part are byte positions in the buffer, which let the
    // second pass read the parts in another order than they were written.
    int32_t globals = 0;
    int32_t slotCount = 0;
    uint32_t firstInstanceId = 0, secondIdCounter = 0;
    std::vector<int32_t> roomStarts; // -1: the slot holds no room
    int32_t input = 0;
};

// The checking pass: every part is read without changing the running game. The cameras are the one
// part read for real here (their reader refuses a damaged block whole); `camerasRead` tells the
// caller to put the old ones back when a later part fails.
bool CheckSaveGame(IBuffer* buffer, SaveLayout* layout, IBuffer* cameraSnapshot, bool* camerasRead)
{
    if (!ReadSaveHeaderRows(buffer, &layout->header)) return false;
    layout->globals = buffer->m_position;
    if (!Variable_Global_Check(buffer)) return false;
    // The snapshot has to come first, since Deserialise overwrites the live cameras.
    CCameraManager::Serialise(cameraSnapshot);
    if (!CCameraManager::Deserialise(buffer)) return false;
    *camerasRead = true;

    BufferRecordReader r(buffer);
    layout->slotCount = r.S32();
    layout->firstInstanceId = r.U32();
    layout->secondIdCounter = r.U32();
    // A slot takes at least its presence word; the saved rooms must be this game's rooms.
    if (!r.Fits(layout->slotCount, 4) || layout->slotCount > Room_GetCount()) return false;
    const int32_t current = layout->header.roomIndex;
    // This index selects the room that will run, so it must name a slot of the save.
    if (current < 0 || current >= layout->slotCount) return false;
    for (int32_t slot = 0; slot < layout->slotCount; ++slot)
    {
        const int32_t present = r.S32();
        if (!r.ok) return false;
        if (present == 0)
        {
            layout->roomStarts.push_back(-1);
            continue;
        }
        // The start is noted after the presence word, right where the room's own data begins. The
        // check then has to pass over the whole room, because the next slot is read from where it
        // stops.
        layout->roomStarts.push_back(buffer->m_position);
        if (!Room_Exists(slot) || !CRoom::CheckSerialised(buffer)) return false;
    }
    // The slot of the current room must hold one: ApplySaveGame uses that room without a null
    // test.
    if (layout->roomStarts[static_cast<size_t>(current)] < 0) return false;
    layout->input = buffer->m_position;
    if (!IO_CheckState(buffer)) return false;
    // The virtual key block: a save made before it had none; one that is there must be whole.
    return buffer->m_position >= buffer->m_usedSize || VirtualKey_CheckSerialised(buffer);
}

// Every instance of the running game goes: the current room's lists are emptied, and each instance
// of the id map leaves its object's lists, the pending lists and the map and is freed (handed to the
// collector while it runs).
void DropRunningInstances()
{
    if (Run_Room != nullptr)
    {
        Run_Room->ClearActiveForLoad();
        Run_Room->ClearInactiveForLoad();
    }
    Layer_DropScriptHost();
    // The instances are gathered first and freed afterwards, because Free takes them out of the
    // map that the first walk goes through.
    std::vector<Instance*> all;
    InstanceIdMap_ForEach(
        [&](QFLObject* object)
        {
            if (Instance* i = Instance_From(object)) all.push_back(i);
        });
    for (Instance* i : all)
    {
        i->Free();
        // Without the collector the object is released here. With it, dropping the root is enough
        // to let the collector take the instance.
        if (!g_GCEnabled)
            QFLObject::Free(i, false);
        else if (GC_IsRoot(i))
            GC_RemoveRoot(i);
    }
    InstanceIdMap_Clear();
}

// Runs only after CheckSaveGame has accepted the buffer, as from here on the old game is gone and
// there is no way back.
void ApplySaveGame(IBuffer* buffer, const SaveLayout& layout)
{
    ApplySaveHeader(layout.header);
    DropRunningInstances();
    // Both counters go back to their saved values, so ids handed out after the load carry on from
    // where the saved game stood.
    Room_SetNextInstanceId(layout.firstInstanceId);
    Room_SetNextTileId(layout.secondIdCounter);
    // The current room is unset before the loop replaces the running rooms, so Run_Room does not
    // point at a room that is being dropped.
    Run_SetRoom(nullptr);
    Run_ResizeRunningRooms(layout.slotCount);
    const int32_t current = layout.header.roomIndex;
    for (int32_t slot = 0; slot < layout.slotCount; ++slot)
    {
        Run_SetRunningRoom(slot, nullptr);
        if (layout.roomStarts[static_cast<size_t>(slot)] < 0) continue;
        // Seeking to the noted start makes each room independent of where the previous reader
        // stopped.
        buffer->Seek(0, layout.roomStarts[static_cast<size_t>(slot)]);
        auto room = std::make_unique<CRoom>();
        const bool isCurrent = slot == current;
        // Run_Room is set before Deserialise, so that code reached while the current room is read
        // finds it. The pointer stays valid when ownership moves to the running rooms below, as
        // moving a unique_ptr does not move the object.
        if (isCurrent) Run_SetRoom(room.get());
        room->Deserialise(buffer, isCurrent);
        Run_SetRunningRoom(slot, std::move(room));
    }
    Run_RoomIndex = current;
    CRoom* room = Run_GetRunningRoom(current);
    Run_SetRoom(room);
    // The tree starts empty, so whatever the instances' flags say about it no longer holds. The
    // loop below clears the tree flag, marks the box as dirty and queues each active instance for
    // a collision update.
    CollisionTree_Reset();
    CCameraManager::StartRoom(room);
    for (Instance* i = room->m_activeInstances.first; i != nullptr; i = i->nextActive)
    {
        // The lookup keeps an instance that is already in the map from being entered a second
        // time.
        if (InstanceIdMap_Find(i->m_id) == nullptr) i->EnterIdMap();
        i->m_instanceFlags &= ~INSTANCE_IN_TREE;
        i->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
        Instance_QueueCollisionUpdate(i);
    }
    // A room change asked for before the save follows the load; any other code is not carried over.
    const int32_t pending = layout.header.pendingRoom;
    // A pending value of 3 stays if room 3 exists; a negative code or a missing room becomes
    // ROOM_CODE_NONE.
    Run_PendingRoom = pending >= 0 && Room_Exists(pending) ? pending : ROOM_CODE_NONE;
    buffer->Seek(0, layout.input);
    IO_Clear();
    // The virtual keys follow the input state; a save without their block keeps the current ones.
    if (IO_LoadState(buffer)) VirtualKey_Deserialise(buffer);
    // Last: a global member count other than the running game's raises "Save game format has
    // changed", and by then the rooms are whole.
    buffer->Seek(0, layout.globals);
    Variable_Global_Load(buffer);
}

// Does nothing to the table when no file load is waiting. Setting the index back to -1 is what
// lets the next load request through.
void FreeTemporaryLoadBuffer()
{
    if (g_saveGame.temporary >= 0) Buffer_Free(g_saveGame.temporary);
    g_saveGame.temporary = -1;
}

void QueueSaveBuffer(IBuffer* buffer)
{
    g_saveGame.queued = buffer;
    if (g_GameHeader.noDebug == 0) Debug_AddMessage(DEBUG_MESSAGE_GAME_FLOW, "Load game");
}
} // namespace

// The order of the writes is the save format: header, globals, cameras, slot count and id
// counters, rooms, input, virtual keys. A row added, dropped or moved here needs the same change
// in ReadSaveHeaderRows or CheckSaveGame, and in the apply pass. Returns false, with nothing
// written, when the index names no buffer.
bool Run_SaveGame(int32_t bufferIndex)
{
    IBuffer* buffer = Buffer_Data(bufferIndex);
    if (buffer == nullptr) return false;
    BufferRecordWriter w(buffer);
    const RunState& s = g_RunState;
    w.S32(RUN_SAVE_MARKER);
    w.S32(static_cast<int32_t>(g_GameHeader.gameId));
    w.S32(Run_RoomIndex);
    w.S32(Run_PendingRoom);
    w.S32(g_RunTransitionKind);
    w.S32(s.score);
    w.Bool(s.showScore);
    w.Bool(s.scoreCaptionMark);
    w.String(Run_CaptionText(&s.captionScore));
    w.S32(s.lives);
    w.Bool(s.showLives);
    w.String(Run_CaptionText(&s.captionLives));
    w.F64(s.health);
    w.Bool(s.showHealth);
    w.String(Run_CaptionText(&s.captionHealth));
    w.S32(s.cursorSprite);
    w.S32(static_cast<int32_t>(g_RunCounters.drawnFrames));
    w.Bool(g_RunFrame.drawEnabled);
    Variable_Global_Save(buffer);
    CCameraManager::Serialise(buffer);
    const int32_t slots = Run_RunningRoomCount();
    w.S32(slots);
    w.U32(Room_GetNextInstanceId());
    w.U32(Room_GetNextTileId());
    for (int32_t slot = 0; slot < slots; ++slot)
    {
        CRoom* room = Run_GetRunningRoom(slot);
        // An empty slot still writes its presence word, so that a slot's place in the save remains
        // its room index.
        w.Bool(room != nullptr);
        if (room != nullptr) room->Serialise(buffer);
    }
    IO_SaveState(buffer);
    VirtualKey_Serialise(buffer);
    if (g_GameHeader.noDebug == 0) Debug_AddMessage(DEBUG_MESSAGE_GAME_FLOW, "Save game");
    return true;
}

bool Run_SaveGameFile(const char* name)
{
    if (name == nullptr) return false;
    const int32_t index = Buffer_Create(kSaveBufferBytes, buffer_grow, 1);
    Run_SaveGame(index);
    const IBuffer* buffer = Buffer_Data(index);
    // Writes the used bytes and not the allocated size. The buffer is freed whether or not the
    // write succeeds, and the result tells which it was.
    const bool written = LoadSave_WriteFile(name, buffer->m_data, buffer->m_usedSize);
    Buffer_Free(index);
    return written;
}

bool Run_QueueLoadGame(int32_t bufferIndex)
{
    // Only a waiting file load blocks the request. A buffer queued earlier leaves `temporary` at
    // -1 and is simply replaced by the newer one.
    if (g_saveGame.temporary >= 0)
    {
        g_ConsoleOutput.Output("%s", kLoadQueuedWarning);
        return false;
    }
    IBuffer* buffer = Buffer_Data(bufferIndex);
    if (buffer == nullptr)
    {
        g_ConsoleOutput.Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    QueueSaveBuffer(buffer);
    return true;
}

bool Run_LoadGameFile(const char* name)
{
    if (name == nullptr)
    {
        g_ConsoleOutput.Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    std::vector<char> path(std::string(name).size() + 4096);
    // The save area is asked first and the bundle second, so a saved file hides a bundled one of
    // the same name.
    bool found = LoadSave_SaveFileExists(name, 0) && LoadSave_SaveFileName(path.data(), path.size(), name);
    if (!found)
        found = LoadSave_BundleFileExists(name) && LoadSave_BundleFileName(path.data(), path.size(), name);
    if (!found)
    {
        g_ConsoleOutput.Output("WARNING: Game load failed, %s not found\n", name);
        return false;
    }
    int32_t length = 0;
    uint8_t* bytes = LoadSave_ReadFile(path.data(), &length);
    if (bytes == nullptr)
    {
        g_ConsoleOutput.Output("WARNING: Game load failed, %s not found\n", name);
        return false;
    }
    // This test comes after the file has been read, so the bytes must be released before the
    // request is turned down.
    if (g_saveGame.temporary >= 0)
    {
        MEM_FREE(bytes);
        g_ConsoleOutput.Output("%s", kLoadQueuedWarning);
        return false;
    }
    g_saveGame.temporary = Buffer_CreateFromMemory(bytes, length, true, buffer_grow, 1);
    QueueSaveBuffer(Buffer_Data(g_saveGame.temporary));
    return true;
}

void Run_LoadPending()
{
    IBuffer* buffer = g_saveGame.queued;
    if (buffer == nullptr) return;
    // Cleared before the load starts, so a request is tried once, even when its save turns out to
    // be damaged.
    g_saveGame.queued = nullptr;
    if (buffer->m_position != 0) buffer->Seek(0, 0);

    SaveLayout layout;
    IBuffer cameraSnapshot;
    bool camerasRead = false;
    // Taken before the check, because reading the cameras may change the default slot, and a
    // failed load has to restore that along with them.
    const int32_t defaultCamera = Camera_GetDefaultSlot();
    if (CheckSaveGame(buffer, &layout, &cameraSnapshot, &camerasRead))
        ApplySaveGame(buffer, layout);
    else
    {
        g_ConsoleOutput.Output("Load game: the saved game does not match this game or is damaged\n");
        // False when the failure came before or in the camera block; the live cameras were not
        // replaced then and need no restoring.
        if (camerasRead)
        {
            cameraSnapshot.Seek(0, 0);
            CCameraManager::Deserialise(&cameraSnapshot);
            Camera_SetDefaultSlot(defaultCamera);
        }
    }
    // Reached after success and failure alike, so a file load never leaves its buffer behind to
    // block the next one.
    FreeTemporaryLoadBuffer();
}

// Reads from the buffer's present position and applies the rows only if all of them were read;
// rooms, globals and cameras are not touched.
bool Run_ReadSaveHeader(IBuffer* buffer)
{
    SaveHeader header;
    if (!ReadSaveHeaderRows(buffer, &header)) return false;
    ApplySaveHeader(header);
    return true;
}

void Run_SetPendingLoadFile(const char* name)
{
    // The flag keeps a null name apart from an empty one, as both leave the string empty.
    g_saveGame.hasPendingFile = name != nullptr;
    g_saveGame.pendingFile = name != nullptr ? name : "";
}

// The pointer leads into the stored string, so it holds only until the pending name is set again.
const char* Run_GetPendingLoadFile()
{
    return g_saveGame.hasPendingFile ? g_saveGame.pendingFile.c_str() : nullptr;
}

void Run_ClearQueuedLoad()
{
    // The queued pointer goes first, as it may refer to the temporary buffer freed next.
    g_saveGame.queued = nullptr;
    FreeTemporaryLoadBuffer();
    Run_SetPendingLoadFile(nullptr);
}
