/*
 * Reads the rooms of the data file into a table of templates and builds other rooms from them.
 * ROOM_Load fills a new table through CRoom::LoadFromData, and CreateFromTemplate copies a
 * template into a room to be played, duplicated or assigned. The table, the room order and the id
 * counters share one file-level struct, and instance creation draws its ids from there. Instance
 * entries are raw pointers, either into the loaded file image or into a block the room owns, so
 * whichever holds them must outlive their use. Table slots may be empty, so lookups go through
 * Room_Exists or test the slot.
 */
#include "Room/Room_Main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_RefValid.h"
#include "Graphics/Graphics_Camera.h"
#include "Physics/Physics_World.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Room/Room_Draw.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"
#include "Sequence/Sequence_Manager.h"

namespace
{
struct RoomTables
{
    std::vector<std::unique_ptr<CRoom>> rooms; // templates by room index; a slot may be empty
    // Room indices in the order that first, last, next and previous follow; it is separate from
    // the positions in the table.
    std::vector<int32_t> order;
    // Holds the last id given out rather than the next free one: users add 1 first and then take
    // the value.
    uint32_t nextInstanceId = 0;
    uint32_t nextTileId = 0;
    int32_t defaultCamera = -1;
};
RoomTables g_roomTables;

// Entry layout.
constexpr uint32_t kEntryBase = 56;      // name .. legacy tiles list
// These sizes mark where a part ends, to check that it fits before it is read. The last physics
// field starts at 84 and takes 4 bytes, hence 88.
constexpr uint32_t kEntryPhysics = 88;   // .. physics pixels-to-metres (header version 6 on)
constexpr uint32_t kEntryLayers = 92;    // .. layers list (flags 0x20000 on)
constexpr uint32_t kEntrySequences = 96; // .. sequences list (flags 0x30000 on)
constexpr uint32_t kViewRecord = 56;

// The list whose file offset is stored at `field`; an offset of 0 is an empty list.
bool ReadEntryList(const DataFile& file, uint32_t field, DataList* list)
{
    uint32_t at;
    if (!file.ReadU32(field, &at)) return false;
    *list = DataList{};
    // A missing list counts as success, and the caller sees a count of 0 because the list was
    // emptied just before.
    if (at == 0) return true;
    return file.ReadListAt(at, file.Size(), list);
}

// All 14 words, 56 bytes in total, are read before the first field is set, so a failed read leaves
// the view as it was.
bool ReadView(const DataFile& file, uint32_t at, CRoomView* view)
{
    int32_t w[14];
    for (int i = 0; i < 14; ++i)
        if (!file.ReadI32(at + 4u * i, &w[i])) return false;
    view->visible = w[0] != 0;
    view->xview = static_cast<float>(w[1]);
    view->yview = static_cast<float>(w[2]);
    view->wview = static_cast<float>(w[3]);
    view->hview = static_cast<float>(w[4]);
    view->xport = w[5];
    view->yport = w[6];
    view->wport = w[7];
    view->hport = w[8];
    // The record holds no angle, so a view starts unrotated.
    view->angle = 0;
    view->hborder = w[9];
    view->vborder = w[10];
    view->hspeed = w[11];
    view->vspeed = w[12];
    view->object = w[13];
    return true;
}

uint8_t* WritableImage(const DataFile& file)
{
    // The loaded image is the engine's own writable copy; the loader patches a few words in place.
    return const_cast<uint8_t*>(file.Base());
}

// Truncated toward zero; NaN gives 0 and a value outside the 32-bit range saturates.
int32_t TruncateToInt32(float f)
{
    // Only NaN is unequal to itself.
    if (!(f == f)) return 0;
    // The literal has no exact float form and rounds up to 2147483648, so the test catches just
    // the values too large for the cast. The next lower float, 2147483520, passes and converts
    // exactly.
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// An index of -1 means no code and stays -1; other indices are exchanged for what Code_AddObject
// returns.
int32_t CodeTableIndexFor(int32_t codeIndex)
{
    return codeIndex != -1 ? Code_AddObject(codeIndex, 0) : -1;
}
} // namespace

// Copies bytes instead of casting the pointer, since a record in the file image need not be
// aligned for the struct. The struct's layout therefore has to match the record's byte for byte.
RoomInstanceEntry Room_ReadInstanceEntry(const uint8_t* record)
{
    RoomInstanceEntry entry;
    std::memcpy(&entry, record, sizeof(entry));
    return entry;
}

void Room_WriteInstanceEntry(uint8_t* record, const RoomInstanceEntry& entry)
{
    std::memcpy(record, &entry, sizeof(entry));
}

// ---- CRoom ---------------------------------------------------------------------------------------

void CRoom::AddEffectLayer(int32_t layerId)
{
    m_effectLayers.push_back(layerId);
}

// Copies settings, views, layers, entries and listed instances from the source. With clear set,
// the room is emptied even when the source is null. The calls in this file that pass clear as
// false do so on a room just made, which has nothing to empty.
void CRoom::CreateFromTemplate(const CRoom* source, bool clear, bool createInstances)
{
    if (clear) Clear();
    if (source == nullptr) return;
    m_caption = source->m_caption;
    m_speed = source->m_speed;
    m_width = source->m_width;
    m_height = source->m_height;
    m_persistent = source->m_persistent;
    m_colour = source->m_colour;
    m_showColour = source->m_showColour;
    m_enableViews = source->m_enableViews;
    m_clearViewportBackground = source->m_clearViewportBackground;
    m_clearDisplayBuffer = source->m_clearDisplayBuffer;
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
    {
        m_views[v] = source->m_views[v];
        // The surface is not taken over and the camera is cloned, so the new room's view does not
        // share either with the template.
        m_views[v].surfaceId = -1;
        m_views[v].cameraID = CCameraManager::CloneCamera(source->m_views[v].cameraID);
    }
    m_creationCodeIndex = source->m_creationCodeIndex;
    m_codeTableIndex = source->m_codeTableIndex;
    m_name = source->m_name;
    m_physicsWorldFlag = source->m_physicsWorldFlag;
    m_physicsGravityX = source->m_physicsGravityX;
    m_physicsGravityY = source->m_physicsGravityY;
    m_physicsPixToMeters = source->m_physicsPixToMeters;
    // The room needs a world of its own: Clear deletes the pointer, and two rooms holding the same
    // one would delete it twice.
    if (source->m_physicsWorld != nullptr) m_physicsWorld = new PhysicsWorld(*source->m_physicsWorld);
    Layer_BuildRoomLayers(this, source);

    FreeInstanceEntries();
    if (m_runtimeCopy)
    {
        // A run-time copy owns its entries: the template's may go with the template.
        const size_t count = source->m_instanceEntries.size();
        if (count != 0)
        {
            // One zeroed block holds all records at fixed steps. An empty entry stays a null
            // pointer but keeps its place, so entry 2 starts at 2 * ROOM_INSTANCE_RECORD_SIZE even
            // when entry 1 is null.
            m_ownedInstanceRecords.reset(new uint8_t[count * ROOM_INSTANCE_RECORD_SIZE]());
            m_instanceEntries.assign(count, nullptr);
            for (size_t i = 0; i < count; ++i)
            {
                if (source->m_instanceEntries[i] == nullptr) continue;
                m_instanceEntries[i] = m_ownedInstanceRecords.get() + i * ROOM_INSTANCE_RECORD_SIZE;
                std::memcpy(m_instanceEntries[i], source->m_instanceEntries[i], ROOM_INSTANCE_RECORD_SIZE);
            }
        }
        m_instanceEntryCount = static_cast<uint32_t>(m_instanceEntries.size());
        m_dataEntry = 0;
    }
    else
    {
        // Only the pointers are copied here, so the template's records must stay in place as long
        // as this room uses them.
        m_instanceEntries = source->m_instanceEntries;
        m_instanceEntryCount = source->m_instanceEntryCount;
        m_instanceListOffset = source->m_instanceListOffset;
        m_dataEntry = source->m_dataEntry;
    }

    // Instances built from entries come first, so they stand ahead of the copied ones in the
    // active list.
    if (createInstances) CreateEntryInstances();
    CopyTemplateInstances(*source);
}

// Reads the fixed part of the record, then the parts that depend on header version and flags. It
// returns false at the first failure and may leave the room half filled; ROOM_Load then throws the
// room away.
bool CRoom::LoadFromData(const DataChunk& chunk, int32_t index, uint32_t entry)
{
    Clear();
    const DataFile& file = *chunk.file;
    if (!file.ResolveRecord(entry, kEntryBase))
        return file.Fail("room %d: entry at %u does not fit in the file", index, entry);
    const char* name;
    const char* caption;
    int32_t width, height, speed, persistent, showColour, creationCode;
    uint32_t colour, flags;
    if (!file.ReadStringAt(entry + 0, &name) || !file.ReadStringAt(entry + 4, &caption) ||
        !file.ReadI32(entry + 8, &width) || !file.ReadI32(entry + 12, &height) ||
        !file.ReadI32(entry + 16, &speed) || !file.ReadI32(entry + 20, &persistent) ||
        !file.ReadU32(entry + 24, &colour) || !file.ReadI32(entry + 28, &showColour) ||
        !file.ReadI32(entry + 32, &creationCode) || !file.ReadU32(entry + 36, &flags))
        return false;
    m_dataEntry = entry;
    m_name = name ? name : "";
    m_caption = caption ? caption : "";
    m_width = width;
    m_height = height;
    m_speed = speed;
    m_persistent = persistent != 0;
    m_colour = colour;
    m_showColour = showColour != 0;
    m_enableViews = (flags & 1) != 0;
    m_clearViewportBackground = (flags & 2) != 0;
    // This bit works the other way round: set means do not clear. Flags of 5 turn the views on,
    // leave the viewport background uncleared and leave the display buffer uncleared.
    m_clearDisplayBuffer = (flags & 4) == 0;

    // Records under an older header need not reach this far, so the longer size is checked only
    // behind the version test.
    if (g_GameHeader.version >= 6)
    {
        if (!file.ResolveRecord(entry, kEntryPhysics))
            return file.Fail("room %d: entry at %u is too short for its physics fields", index, entry);
        int32_t world;
        float gravityX, gravityY, pixToMeters;
        if (!file.ReadI32(entry + 56, &world) || !file.ReadF32(entry + 76, &gravityX) ||
            !file.ReadF32(entry + 80, &gravityY) || !file.ReadF32(entry + 84, &pixToMeters))
            return false;
        m_physicsWorldFlag = world != 0;
        // The room keeps gravity in whole numbers, and the world gets the same cut values: 9.8
        // becomes 9 and -0.5 becomes 0.
        m_physicsGravityX = TruncateToInt32(gravityX);
        m_physicsGravityY = TruncateToInt32(gravityY);
        m_physicsPixToMeters = pixToMeters;
        if (m_physicsWorldFlag)
        {
            m_physicsWorld = new PhysicsWorld(TruncateToInt32(g_GameHeader.gameSpeed), pixToMeters);
            m_physicsWorld->SetGravity(static_cast<float>(m_physicsGravityX),
                                       static_cast<float>(m_physicsGravityY));
        }
    }

    DataList backgrounds, views, instances, tiles;
    if (!ReadEntryList(file, entry + 40, &backgrounds) || !ReadEntryList(file, entry + 44, &views) ||
        !ReadEntryList(file, entry + 48, &instances) || !ReadEntryList(file, entry + 52, &tiles))
        return false;
    // Entries in this list make the load fail instead of being dropped silently; the tiles list
    // below is treated the same way.
    if (backgrounds.count != 0) return file.Fail("Background found");

    // Views past ROOM_VIEW_COUNT are ignored, and views the file does not list keep the defaults
    // from Clear.
    for (uint32_t v = 0; v < views.count && v < ROOM_VIEW_COUNT; ++v)
    {
        uint32_t at;
        if (!views.RecordAt(v, kViewRecord, &at) || !ReadView(file, at, &m_views[v])) return false;
        m_views[v].cameraID = CCameraManager::CreateFromRoomView(m_views[v]);
    }

    if (instances.count != 0)
    {
        m_instanceEntries.reserve(instances.count);
        for (uint32_t i = 0; i < instances.count; ++i)
        {
            uint32_t at;
            if (!instances.RecordAt(i, ROOM_INSTANCE_RECORD_SIZE, &at)) return false;
            // Points straight into the loaded image, so a write through this pointer changes the
            // image itself.
            m_instanceEntries.push_back(WritableImage(file) + at);
        }
        // The code words become code-table indices where the records stand.
        for (uint8_t* record : m_instanceEntries)
        {
            // All records were located before this loop, so a bad one fails the load before any
            // code word changes. The conversion expects words still in file form and must run once
            // for each record.
            RoomInstanceEntry e = Room_ReadInstanceEntry(record);
            e.creationCode = CodeTableIndexFor(e.creationCode);
            e.preCreationCode = CodeTableIndexFor(e.preCreationCode);
            Room_WriteInstanceEntry(record, e);
        }
        m_instanceListOffset = instances.itemsOffset - 4;
    }
    else
    {
        // Zeroes the stored offset of an empty list, which ReadEntryList takes to mean no list.
        const uint32_t zero = 0;
        std::memcpy(WritableImage(file) + entry + 48, &zero, sizeof(zero));
    }
    m_instanceEntryCount = static_cast<uint32_t>(m_instanceEntries.size());

    if (tiles.count != 0) return file.Fail("Room tiles found");

    // Compared as a number, not tested as a bit, so flags of 0x30000 or more take this branch too
    // and read the layers before the sequences.
    if (flags >= 0x20000)
    {
        if (!file.ResolveRecord(entry, flags >= 0x30000 ? kEntrySequences : kEntryLayers))
            return file.Fail("room %d: entry at %u is too short for its layer lists", index, entry);
        DataList layers;
        if (!ReadEntryList(file, entry + 88, &layers)) return false;
        if (!Layer_LoadRoomLayers(this, file, layers, index)) return false;
        if (flags >= 0x30000)
        {
            DataList sequences;
            if (!ReadEntryList(file, entry + 92, &sequences)) return false;
            Sequence_CreateRoomElements(this, sequences);
        }
    }

    m_creationCodeIndex = creationCode;
    // Both forms are kept: the index as stored in the file and the code-table index made from it.
    m_codeTableIndex = CodeTableIndexFor(creationCode);
    return true;
}

// Drops the pointers and any block the room owns. Records in the loaded image are not freed, since
// the room only points at them.
void CRoom::FreeInstanceEntries()
{
    m_instanceEntries.clear();
    m_ownedInstanceRecords.reset();
    m_instanceEntryCount = 0;
    m_instanceListOffset = 0;
}

// Builds a new block one record longer and copies the old records over, so afterwards the room
// owns all its entries, even those that stood in the file image. Empty slots stay empty, and the
// new entry goes last. Returns the new entry's id.
int32_t CRoom::AddInstanceEntry(int32_t objectIndex, float x, float y)
{
    const size_t count = m_instanceEntries.size();
    std::unique_ptr<uint8_t[]> block(new uint8_t[(count + 1) * ROOM_INSTANCE_RECORD_SIZE]());
    std::vector<uint8_t*> entries(count + 1, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        if (m_instanceEntries[i] == nullptr) continue;
        entries[i] = block.get() + i * ROOM_INSTANCE_RECORD_SIZE;
        std::memcpy(entries[i], m_instanceEntries[i], ROOM_INSTANCE_RECORD_SIZE);
    }
    RoomInstanceEntry e;
    // The entry stores whole positions, cut toward zero: 10.9 becomes 10.
    e.x = static_cast<int32_t>(x);
    e.y = static_cast<int32_t>(y);
    e.objectIndex = objectIndex;
    e.id = static_cast<int32_t>(++g_roomTables.nextInstanceId);
    // No code: -1, since 0 is the first code-table slot.
    e.creationCode = -1;
    e.preCreationCode = -1;
    entries[count] = block.get() + count * ROOM_INSTANCE_RECORD_SIZE;
    Room_WriteInstanceEntry(entries[count], e);
    m_instanceEntries = std::move(entries);
    // Replacing the owned block frees the old one, so this has to wait until its records are
    // copied and the entry pointers lead into the new block.
    m_ownedInstanceRecords = std::move(block);
    m_instanceEntryCount = static_cast<uint32_t>(m_instanceEntries.size());
    // The records are no longer the list in the file, so there is no offset to give.
    m_instanceListOffset = 0;
    return e.id;
}

// ---- The tables ----------------------------------------------------------------------------------

bool ROOM_Load(const DataChunk& chunk)
{
    DataList list;
    if (!chunk.ReadList(0, &list)) return false;
    // Filled apart from the live table and moved in at the end, so a failed load leaves the
    // previous rooms in the table.
    std::vector<std::unique_ptr<CRoom>> rooms(list.count);
    for (uint32_t i = 0; i < list.count; ++i)
    {
        const uint32_t entry = list.At(i);
        // An offset of 0 leaves the slot empty instead of closing the gap, so a room's index stays
        // its position in the file's list.
        if (entry == 0) continue;
        // A record in another part of the file would be read from the chunks around this one (one
        // outside the file is the record reader's to report).
        if (entry < chunk.file->Size() && (entry < chunk.bodyOffset || entry >= chunk.BodyEnd()))
            return chunk.file->Fail("ROOM: room %u entry at %u lies outside the chunk body", i, entry);
        auto room = std::make_unique<CRoom>();
        if (!room->LoadFromData(chunk, static_cast<int32_t>(i), entry)) return false;
        rooms[i] = std::move(room);
    }
    g_roomTables.rooms = std::move(rooms);
    // Called after the loop, once every loaded room has made the cameras for its views.
    CCameraManager::SetFirstUserSlotToLastFound();
    return true;
}

bool Room_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("ROOM"), ROOM_Load);
}

void Room_SetOrder(const DataList& order)
{
    std::vector<int32_t>& o = g_roomTables.order;
    o.clear();
    o.reserve(order.count);
    for (uint32_t i = 0; i < order.count; ++i)
        o.push_back(static_cast<int32_t>(order.At(i)));
}

int32_t Room_OrderCount()
{
    return static_cast<int32_t>(g_roomTables.order.size());
}

int32_t Room_First()
{
    return g_roomTables.order.empty() ? -1 : g_roomTables.order.front();
}

int32_t Room_Last()
{
    return g_roomTables.order.empty() ? -1 : g_roomTables.order.back();
}

int32_t Room_Previous(int32_t room)
{
    const std::vector<int32_t>& o = g_roomTables.order;
    // Starts at 1 because the first room has none before it. With the order 3, 5, 7, room 5 gives
    // 3, while room 3 gives -1.
    for (size_t i = 1; i < o.size(); ++i)
        if (o[i] == room) return o[i - 1];
    return -1;
}

int32_t Room_Next(int32_t room)
{
    const std::vector<int32_t>& o = g_roomTables.order;
    // Searches backwards from the last but one. The size test keeps the unsigned subtraction from
    // wrapping on an empty order, and with fewer than two rooms the loop does not run. With the
    // order 4, 7, 9 it tests 7 first and then 4, so room 9 gives -1.
    for (size_t i = o.size() >= 2 ? o.size() - 1 : 0; i-- > 0;)
        if (o[i] == room) return o[i + 1];
    return -1;
}

void Room_SetNextInstanceId(uint32_t id)
{
    g_roomTables.nextInstanceId = id;
}

uint32_t Room_GetNextInstanceId()
{
    return g_roomTables.nextInstanceId;
}

void Room_InstallRefValidator()
{
    // Accepts any index up to the last id given out, without asking whether the instance still
    // exists. Both sides are widened to 64 bits so that comparing signed with unsigned cannot turn
    // a negative index into a huge one.
    Ref_SetValidator(REF_GROUP_INSTANCE, [](int32_t, int32_t index)
                     { return static_cast<int64_t>(index) <= static_cast<int64_t>(g_roomTables.nextInstanceId); });
}

void Room_SetNextTileId(uint32_t id)
{
    g_roomTables.nextTileId = id;
}

uint32_t Room_GetNextTileId()
{
    return g_roomTables.nextTileId;
}

int32_t Room_GetCount()
{
    return static_cast<int32_t>(g_roomTables.rooms.size());
}

int32_t Room_CountExisting()
{
    int32_t n = 0;
    for (const auto& room : g_roomTables.rooms)
        n += room != nullptr ? 1 : 0;
    return n;
}

bool Room_Exists(int32_t index)
{
    // The range tests come first, as they guard the table access after them.
    return index >= 0 && index < Room_GetCount() && g_roomTables.rooms[index] != nullptr;
}

// The table keeps ownership. The pointer stays good when rooms are added, but not once Room_Assign
// replaces the room or the table is cleared.
CRoom* Room_Data(int32_t index)
{
    return Room_Exists(index) ? g_roomTables.rooms[index].get() : nullptr;
}

// The text belongs to the room, so the pointer holds only until the name changes or the room goes.
const char* Room_GetName(int32_t index)
{
    return Room_Exists(index) ? g_roomTables.rooms[index]->m_name.c_str() : "<undefined>";
}

// Needs an exact match; if two rooms share a name, the lower index wins.
int32_t Room_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < Room_GetCount(); ++i)
        if (g_roomTables.rooms[i] != nullptr && g_roomTables.rooms[i]->m_name == name) return i;
    return -1;
}

// Appends to the vector without clearing it, so indices already there stay.
void Room_ListIndices(std::vector<int32_t>* indices)
{
    for (int32_t i = 0; i < Room_GetCount(); ++i)
        if (g_roomTables.rooms[i] != nullptr) indices->push_back(i);
}

// The new room takes the slot after the last, so its index is the old count: with 5 slots it
// becomes room 5, named __newroom5. It is not put into the room order.
int32_t Room_Add()
{
    const int32_t index = Room_GetCount();
    char name[32];
    std::snprintf(name, sizeof(name), "__newroom%d", index);
    auto room = std::make_unique<CRoom>();
    room->m_name = name;
    g_roomTables.rooms.insert(g_roomTables.rooms.begin() + index, std::move(room));
    return index;
}

int32_t Room_Duplicate(int32_t index)
{
    // Stays valid across Room_Add: the vector may move its smart pointers, but the rooms they own
    // stay where they are.
    const CRoom* source = Room_Data(index);
    if (source == nullptr) return -1;
    const int32_t copy = Room_Add();
    CRoom* room = Room_Data(copy);
    // Saved because CreateFromTemplate overwrites the name with the source's.
    const std::string name = room->m_name;
    // Must be set before the copy, since CreateFromTemplate reads it to decide between records of
    // its own and the template's.
    room->m_runtimeCopy = true;
    room->CreateFromTemplate(source, false, false);
    room->m_name = name;
    return copy;
}

// Replaces the room at index with a copy of the source under the old name. The new room is
// complete before the move destroys the old one. Returns 1 on success, and 0 when either index is
// out of range or its slot is empty.
int32_t Room_Assign(int32_t index, int32_t source)
{
    if (index < 0 || source < 0 || index >= Room_GetCount() || source >= Room_GetCount()) return 0;
    const CRoom* from = Room_Data(source);
    if (from == nullptr || Room_Data(index) == nullptr) return 0;
    auto room = std::make_unique<CRoom>();
    room->CreateFromTemplate(from, false, true);
    room->m_name = Room_GetName(index);
    g_roomTables.rooms[static_cast<size_t>(index)] = std::move(room);
    return 1;
}

bool Room_Prepare()
{
    return true;
}

int32_t Room_CreateDefaultCamera()
{
    g_roomTables.defaultCamera = CCameraManager::CreateCamera();
    return g_roomTables.defaultCamera;
}

int32_t Room_DefaultCamera()
{
    return g_roomTables.defaultCamera;
}

// Empties the rooms and their order; the instance and tile id counters and the default camera are
// not reset here.
void Room_ResetForLoad()
{
    g_roomTables.rooms.clear();
    g_roomTables.order.clear();
    Layer_ResetIds();
    // The room drawing's display state: port scale 1, 1 and the GUI size, maximise, offsets,
    // scales and drawing flag unset.
    Room_ResetPortScale();
    GUI_Reset();
}

void Room_Shutdown()
{
    g_roomTables.rooms.clear();
    // Clearing keeps the vector's capacity, so this asks for the memory to be given back as well.
    g_roomTables.rooms.shrink_to_fit();
    g_roomTables.order.clear();
    g_roomTables.order.shrink_to_fit();
}

bool WAD_Contains(const void* pointer)
{
    const DataFile& data = g_RunnerData.data;
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    // The end is exclusive: a pointer to Base() + Size() is outside. With no data loaded the
    // answer is false.
    return data.Base() != nullptr && p >= data.Base() && p < data.Base() + data.Size();
}

const uint8_t* WAD_End()
{
    const DataFile& data = g_RunnerData.data;
    // One past the last byte, the same limit that WAD_Contains uses, so it must not be read
    // through.
    return data.Base() != nullptr ? data.Base() + data.Size() : nullptr;
}
