#include "Room/Room_Main.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_RefValid.h"
#include "Room/Room.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"

namespace
{
std::vector<std::unique_ptr<CRoom>> g_rooms; // templates by room index; a slot may be empty
std::vector<int32_t> g_order;
uint32_t g_nextInstanceId = 0;
uint32_t g_nextTileId = 0;

// Entry layout.
constexpr uint32_t kEntryBase = 56;      // name .. legacy tiles list
constexpr uint32_t kEntryPhysics = 88;   // .. physics pixels-to-metres (header version 6 on)
constexpr uint32_t kEntryLayers = 92;    // .. layers list (flags 0x20000 on)
constexpr uint32_t kEntrySequences = 96; // .. sequences list (flags 0x30000 on)
constexpr uint32_t kViewRecord = 56;
constexpr uint32_t kInstanceRecord = 48;

// The list whose file offset is stored at `field`; an offset of 0 is an empty list.
bool ReadEntryList(const DataChunk& chunk, uint32_t field, DataList* list)
{
    const DataFile& file = *chunk.file;
    uint32_t at;
    if (!file.ReadU32(field, &at)) return false;
    *list = DataList{};
    if (at == 0) return true;
    return file.ReadListAt(at, file.Size(), list);
}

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
    view->angle = 0;
    view->hborder = w[9];
    view->vborder = w[10];
    view->hspeed = w[11];
    view->vspeed = w[12];
    view->object = w[13];
    return true;
}

bool LoadRoom(const DataChunk& chunk, int32_t index, uint32_t entry, CRoom* room)
{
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
    room->m_dataEntry = entry;
    room->m_name = name ? name : "";
    room->m_caption = caption ? caption : "";
    room->m_width = width;
    room->m_height = height;
    room->m_speed = speed;
    room->m_persistent = persistent != 0;
    room->m_colour = colour;
    room->m_showColour = showColour != 0;
    room->m_enableViews = (flags & 1) != 0;
    room->m_clearViewportBackground = (flags & 2) != 0;
    room->m_clearDisplayBuffer = (flags & 4) == 0;

    if (g_GameHeader.version >= 6 && !file.ResolveRecord(entry, kEntryPhysics))
        return file.Fail("room %d: entry at %u is too short for its physics fields", index, entry);
    if (g_GameHeader.version >= 6)
    {
        int32_t world;
        if (!file.ReadI32(entry + 56, &world)) return false;
        if (world != 0) return file.Fail("room %d: room physics worlds are not part of this build", index);
    }

    DataList backgrounds, views, instances, tiles;
    if (!ReadEntryList(chunk, entry + 40, &backgrounds) || !ReadEntryList(chunk, entry + 44, &views) ||
        !ReadEntryList(chunk, entry + 48, &instances) || !ReadEntryList(chunk, entry + 52, &tiles))
        return false;
    if (backgrounds.count != 0) return file.Fail("Background found");

    for (uint32_t v = 0; v < views.count && v < ROOM_VIEW_COUNT; ++v)
    {
        uint32_t at;
        if (!views.RecordAt(v, kViewRecord, &at) || !ReadView(file, at, &room->m_views[v])) return false;
    }

    for (uint32_t i = 0; i < instances.count; ++i)
    {
        uint32_t at;
        if (!instances.RecordAt(i, kInstanceRecord, &at)) return false;
    }
    room->m_instanceEntryCount = instances.count;
    room->m_instanceListOffset = instances.count != 0 ? instances.itemsOffset - 4 : 0;

    if (tiles.count != 0) return file.Fail("Room tiles found");

    if (flags >= 0x20000)
    {
        if (!file.ResolveRecord(entry, flags >= 0x30000 ? kEntrySequences : kEntryLayers))
            return file.Fail("room %d: entry at %u is too short for its layer lists", index, entry);
        DataList layers;
        if (!ReadEntryList(chunk, entry + 88, &layers)) return false;
        if (layers.count != 0) return file.Fail("room %d: room layers are not part of this build", index);
        if (flags >= 0x30000)
        {
            DataList sequences;
            if (!ReadEntryList(chunk, entry + 92, &sequences)) return false;
            if (sequences.count != 0)
                return file.Fail("room %d: room sequences are not part of this build", index);
        }
    }

    room->m_creationCodeIndex = creationCode;
    room->m_codeTableIndex = creationCode != -1 ? Code_AddObject(creationCode, 0) : -1;
    return true;
}
} // namespace

bool ROOM_Load(const DataChunk& chunk)
{
    DataList list;
    if (!chunk.ReadList(0, &list)) return false;
    std::vector<std::unique_ptr<CRoom>> rooms(list.count);
    for (uint32_t i = 0; i < list.count; ++i)
    {
        const uint32_t entry = list.At(i);
        if (entry == 0) continue;
        auto room = std::make_unique<CRoom>();
        if (!LoadRoom(chunk, static_cast<int32_t>(i), entry, room.get())) return false;
        rooms[i] = std::move(room);
    }
    g_rooms = std::move(rooms);
    return true;
}

bool Room_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("ROOM"), ROOM_Load);
}

void Room_SetOrder(const DataList& order)
{
    g_order.clear();
    g_order.reserve(order.count);
    for (uint32_t i = 0; i < order.count; ++i)
        g_order.push_back(static_cast<int32_t>(order.At(i)));
}

int32_t Room_OrderCount()
{
    return static_cast<int32_t>(g_order.size());
}

int32_t Room_First()
{
    return g_order.empty() ? -1 : g_order.front();
}

void Room_SetNextInstanceId(uint32_t id)
{
    g_nextInstanceId = id;
}

uint32_t Room_GetNextInstanceId()
{
    return g_nextInstanceId;
}

void Room_InstallRefValidator()
{
    Ref_SetValidator(REF_GROUP_INSTANCE, [](int32_t, int32_t index)
                     { return static_cast<int64_t>(index) <= static_cast<int64_t>(g_nextInstanceId); });
}

void Room_SetNextTileId(uint32_t id)
{
    g_nextTileId = id;
}

int32_t Room_GetCount()
{
    return static_cast<int32_t>(g_rooms.size());
}

bool Room_Exists(int32_t index)
{
    return index >= 0 && index < Room_GetCount() && g_rooms[index] != nullptr;
}

CRoom* Room_Data(int32_t index)
{
    return Room_Exists(index) ? g_rooms[index].get() : nullptr;
}

const char* Room_GetName(int32_t index)
{
    return Room_Exists(index) ? g_rooms[index]->m_name.c_str() : "<undefined>";
}

int32_t Room_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < Room_GetCount(); ++i)
        if (g_rooms[i] != nullptr && g_rooms[i]->m_name == name) return i;
    return -1;
}

bool Room_Prepare()
{
    return true;
}

void Room_Shutdown()
{
    g_rooms.clear();
    g_order.clear();
}
