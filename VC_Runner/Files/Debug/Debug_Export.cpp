/*
 * Serialises the running game's state into a byte buffer for the debugger and applies edits to
 * data structures. The stream has no field tags, so the order of the writes is the format; lists
 * start with a count, and a list that is switched off still writes a zero count. Script values go
 * out as a kind word whose value tells the reader which payload follows. Edits number positions as
 * the range writers do, so a position read from a dump names the same slot until the container
 * changes.
 */
#include "Debug/Debug_Export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Buffer/IBuffer.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Variable.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Instance/Instance.h"
#include "Object/JS_Object.h"
#include "Physics/Physics_Object.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Room.h"
#include "Sprite/Sprite_Main.h"
#include "Run/Run_Frame.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Priority.h"
#include "Support/DS_Tables.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
// How many variable names the debugger already has; it decides whether a variable goes out as a
// number or with its name.
int32_t g_debugNamesSent = 0;
DebugInterpreterWalk g_debugWalk;

void DebugPut(IBuffer* buffer, int32_t type, int64_t word)
{
    RValue value = RValue::MakeInt64(word);
    buffer->Write(type, &value);
}
void DebugPutU32(IBuffer* buffer, uint32_t word)
{
    DebugPut(buffer, eBuffer_U32, word);
}
void DebugPutS32(IBuffer* buffer, int32_t word)
{
    DebugPut(buffer, eBuffer_S32, word);
}
// The cast keeps the bit pattern: all ones becomes -1 as a signed word and is still 64 set bits in
// the buffer.
void DebugPutU64(IBuffer* buffer, uint64_t word)
{
    DebugPut(buffer, eBuffer_U64, static_cast<int64_t>(word));
}
void DebugPutF64(IBuffer* buffer, double real)
{
    RValue value = RValue::MakeReal(real);
    buffer->Write(eBuffer_F64, &value);
}

// A counted list: the count word is written as 0 first and patched once the entries are written.
class DebugCountedList
{
  public:
    // Remembers where the count word lies before the placeholder is written. The initialiser of
    // m_at must therefore run ahead of the constructor's body.
    explicit DebugCountedList(IBuffer* buffer) : m_buffer(buffer), m_at(buffer->m_position)
    {
        DebugPutU32(buffer, 0);
    }
    void Add() { ++m_count; }
    // Patching in the destructor covers early returns as well: a writer that leaves at once has a
    // list with count 0. For a list begun at offset 40 with three entries, this goes back to 40,
    // writes 3 and returns to the end, so that later sections follow the last entry.
    ~DebugCountedList()
    {
        const int32_t end = m_buffer->m_position;
        m_buffer->Seek(0, m_at);
        DebugPutU32(m_buffer, m_count);
        m_buffer->Seek(0, end);
    }
    // A copy would patch the same count word a second time with its own count.
    DebugCountedList(const DebugCountedList&) = delete;
    DebugCountedList& operator=(const DebugCountedList&) = delete;

  private:
    IBuffer* m_buffer;
    int32_t m_at;
    uint32_t m_count = 0;
};

// Calls visit(entry) for every used entry of the object's member hash, in index order.
template <typename Visit> void DebugForEachMember(const QFLObject* object, Visit visit)
{
    // A null object, or one without a member table, gives no visits, so callers need no check of
    // their own. The hash is tested as a signed number: zero and values with the top bit set count
    // as unused slots.
    const QFLMemberHash* hash = object != nullptr ? object->m_members : nullptr;
    if (hash == nullptr || hash->entries == nullptr) return;
    for (int32_t i = 0; i < hash->capacity; ++i)
        if (static_cast<int32_t>(hash->entries[i].hash) > 0 && hash->entries[i].cell != nullptr) visit(hash->entries[i]);
}

inline bool DebugIsUnset(const RValue* value)
{
    return (value->kind & KIND_MASK) == VALUE_UNSET;
}

// The range window: the count and the start used for reading.
struct DebugWindow
{
    int32_t count;
    int32_t start;
};
DebugWindow DebugRangeWindow(int32_t size, int32_t start)
{
    // A negative start asks for the whole container: everything when it fits in DEBUG_RANGE_MAX,
    // otherwise no entries at all. The callers write the size as well, so the reader can tell the
    // second case from an empty container and ask again page by page.
    if (start < 0) return {size <= DEBUG_RANGE_MAX ? size : 0, 0};
    // A page from `start`: with size 10 and start 4 it has 6 entries, or DEBUG_RANGE_MAX if that
    // is smaller.
    return {static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(size) - start, DEBUG_RANGE_MAX)), start};
}

// Stores the value in a container slot as a container write.
void DebugStore(RValue* slot, DsCollectorHolder** holder, int32_t kind, void* container, const RValue* value)
{
    // The holder is passed by address because this call may have to make it; it therefore comes
    // before the scope that uses the holder, and the scope stays open across the assignment.
    DsCollectorHolder_Ensure(holder, DsValue_NeedsHolder(value), kind, container);
    DsHolderScope scope(*holder);
    DsValue_Assign(slot, value);
}

// The map entry at the position of the bucket walk; the caller holds "DsMutex".
DsMapEntry* DebugMapEntryAt(CDsMap* map, int32_t position)
{
    // Counts entries in the same bucket order as GetDSMap, which is what ties an edit's position
    // to the pair the debugger was shown. The walk is linear in the position.
    int32_t at = 0;
    for (int32_t b = 0; b < map->m_table->BucketCount(); ++b)
        for (CDsMap::Node* n = map->m_table->BucketAt(b).first; n != nullptr; n = n->next)
            if (at++ == position) return n->value;
    return nullptr;
}
} // namespace

void Debug_SetNamesSent(int32_t count)
{
    g_debugNamesSent = std::max(count, 0);
}

int32_t Debug_NamesSentLimit()
{
    // Slots below this limit have names the debugger knows. With 20 names sent the limit is
    // DEBUG_GLOBAL_SLOT_BASE + 20; with none sent it is the base itself.
    return DEBUG_GLOBAL_SLOT_BASE + g_debugNamesSent;
}

void Debug_WriteRValue(const RValue* value, IBuffer* buffer)
{
    // The kind goes out with its upper bits intact, while the switch below ignores the top four. A
    // reader has to apply the same mask to know how long the payload is. `value` must not be null.
    DebugPutU32(buffer, value->kind);
    switch (value->kind & 0x0FFFFFFFu)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            DebugPutF64(buffer, value->val);
            break;
        case VALUE_STRING:
            IBuffer_WriteCountedString(buffer, value->pString != nullptr ? value->pString->text : nullptr);
            break;
        // These send their raw 64-bit word; for an array that means no elements are written here.
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF:
            DebugPutU64(buffer, static_cast<uint64_t>(value->v64));
            break;
        case VALUE_OBJECT:
            DebugPutU64(buffer, reinterpret_cast<uintptr_t>(value->pObj));
            // The kind word is written for a null object too, so an object's payload stays the
            // same length.
            DebugPutS32(buffer, value->pObj != nullptr ? value->pObj->m_objectKind : 0);
            break;
        case VALUE_INT32:
            DebugPutS32(buffer, value->v32);
            break;
        // Kinds without a case, such as undefined and unset, consist of the kind word alone.
        default:
            break;
    }
}

void Debug_WriteObjectHandle(IBuffer* buffer, QFLObject* object)
{
    // An instance is one word, its id. Anything else is the all-ones word followed by a full
    // value, so the reader must look at the first word before it knows the length. A null object
    // is sent as the marker and an unset value.
    if (object != nullptr && object->m_objectKind == OBJECT_KIND_INSTANCE)
    {
        DebugPutU32(buffer, static_cast<uint32_t>(static_cast<Instance*>(object)->m_id));
        return;
    }
    DebugPutU32(buffer, 0xFFFFFFFFu);
    RValue value = RValue::MakeUnset();
    if (object != nullptr)
    {
        value.kind = VALUE_OBJECT;
        value.pObj = object;
    }
    Debug_WriteRValue(&value, buffer);
    value.kind = VALUE_UNSET; // the handle takes no reference
}

void Debug_WriteMembers(IBuffer* buffer, QFLObject* object, bool flag)
{
    // The list object exists before the flag test, so a cleared flag still leaves a zero count.
    // Unset members are sent here, unlike in Debug_WriteInstanceVariables.
    DebugCountedList list(buffer);
    if (!flag) return;
    DebugForEachMember(object, [&](const QFLMemberEntry& entry) {
        DebugPutS32(buffer, static_cast<int32_t>(entry.slot));
        Debug_WriteRValue(entry.cell, buffer);
        list.Add();
    });
}

void Debug_WriteInstanceVariables(IBuffer* buffer, QFLObject* object, bool flag)
{
    DebugCountedList list(buffer);
    if (!flag) return;
    const int32_t limit = Debug_NamesSentLimit();
    DebugForEachMember(object, [&](const QFLMemberEntry& entry) {
        if (DebugIsUnset(entry.cell)) return;
        const int32_t slot = static_cast<int32_t>(entry.slot);
        // A known variable is its slot number and value. An unknown one is -1, its name and then
        // the value, so the debugger can show variables whose names it has not received.
        if (slot < limit)
            DebugPutS32(buffer, slot);
        else
        {
            DebugPutS32(buffer, -1);
            IBuffer_WriteCountedString(buffer, Code_Variable_GetName(slot));
        }
        Debug_WriteRValue(entry.cell, buffer);
        list.Add();
    });
}

void Debug_WriteInstance(IBuffer* buffer, Instance* instance)
{
    auto f32 = [buffer](double value) {
        RValue v = RValue::MakeReal(value);
        buffer->Write(eBuffer_F32, &v);
    };
    // Narrowing to 32 bits lets -1 stand for "none": it arrives as 0xFFFFFFFF.
    auto u32 = [buffer](int64_t value) { DebugPutU32(buffer, static_cast<uint32_t>(value)); };
    auto flag = [instance](uint32_t bit) { return (instance->m_instanceFlags & bit) != 0 ? 1 : 0; };
    const InstancePathState* rec = instance->pathState;
    // From here the fields are told apart only by their order, and a change of order or width
    // shifts whatever comes after. The parts of varying length, the sequence value and the
    // variables, come last.
    u32(instance->m_id);
    u32(instance->m_objectIndex);
    for (float value : {instance->x, instance->y, instance->direction, instance->friction, instance->gravity,
                        instance->gravity_direction, instance->hspeed, instance->vspeed, instance->speed,
                        instance->xprevious, instance->yprevious})
        f32(value);
    u32(instance->sprite_index);
    f32(instance->image_alpha);
    f32(instance->image_angle);
    u32(instance->image_blend);
    f32(instance->GetImageIndex());
    u32(instance->GetImageNumber());
    f32(instance->image_speed);
    f32(instance->image_xscale);
    f32(instance->image_yscale);
    for (int32_t n = 0; n < 12; ++n)
        u32(instance->GetAlarm(n));
    u32(rec != nullptr ? rec->path_index : -1);
    f32(rec != nullptr ? rec->path_position : 0);
    f32(rec != nullptr ? rec->path_positionprevious : 0);
    u32(rec != nullptr ? rec->path_endaction : 0);
    f32(rec != nullptr ? rec->path_scale : 1);
    f32(rec != nullptr ? rec->path_speed : 0);
    f32(rec != nullptr ? rec->path_orientation : 0);
    f32(instance->xstart);
    f32(instance->ystart);
    u32(flag(INSTANCE_PERSISTENT));
    f32(instance->depth);
    u32(flag(INSTANCE_VISIBLE));
    DebugPutS32(buffer, instance->mask_index);
    u32(flag(INSTANCE_SOLID));
    // The box is brought up to date before it is read. The second argument asks for the tree
    // update too, so writing out an instance can move its entry in the collision trees.
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(instance, true);
    f32(instance->bbox[1]); // top, bottom, left, right
    f32(instance->bbox[3]);
    f32(instance->bbox[0]);
    f32(instance->bbox[2]);
    const CSprite* sprite = Sprite_Data(instance->sprite_index);
    // Scaled sizes and origins keep the sign of the scale: a sprite 32 wide at scale -0.5 gives
    // -16. Without a sprite the four words are 0.
    f32(sprite != nullptr ? instance->image_xscale * static_cast<float>(sprite->width) : 0);
    f32(sprite != nullptr ? instance->image_yscale * static_cast<float>(sprite->height) : 0);
    f32(sprite != nullptr ? instance->image_xscale * static_cast<float>(sprite->xOrigin) : 0);
    f32(sprite != nullptr ? instance->image_yscale * static_cast<float>(sprite->yOrigin) : 0);
    // The physics block: the body's flags and values, the world-unit ones as the physics variables
    // read them (0 when they have no value); 18 zero words without a body.
    if (const PhysicsObject* body = instance->physicsObject)
    {
        constexpr float kPi = 3.1415927f;
        auto variable = [instance](const char* name)
        {
            // Reads through the built-in variable so the number matches what a script would see.
            // The value is converted before it is released, and a value that is not a number
            // becomes 0.
            RValue value;
            Variable_BuiltIn_Get(instance, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &value);
            const float number = value.IsNumber() ? static_cast<float>(RValue_ToReal(&value)) : 0.0f;
            value.Release();
            return number;
        };
        // This branch must write exactly 18 four-byte words, the same as the zero filler below, or
        // the timeline fields would be read from the wrong offset. A word added here needs one
        // added there.
        u32(body->IsActive() ? 1 : 0);
        u32(body->IsFixedRotation() ? 1 : 0);
        // Radians to degrees: half of kPi comes out as 90.
        f32(body->GetAngularVelocity() * 180.0f / kPi);
        for (const char* name : {"phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                                 "phy_position_x", "phy_position_y"})
            f32(variable(name));
        f32(body->GetAngle() * 180.0f / kPi);
        u32(body->IsBullet() ? 1 : 0);
        f32(variable("phy_com_x"));
        f32(variable("phy_com_y"));
        // Types 2 and 1 each get a word of their own; for another type both are 0.
        u32(body->GetType() == 2 ? 1 : 0);
        u32(body->GetType() == 1 ? 1 : 0);
        f32(body->GetInertia());
        f32(body->GetMass());
        // Inverted on purpose of the format: 1 means the body is not awake.
        u32(body->IsAwake() ? 0 : 1);
    }
    else
        for (int32_t n = 0; n < 18; ++n)
            u32(0);
    // Without the record the timeline's index, speed and position are all sent as -1.
    u32(rec != nullptr ? rec->timeline_index : -1);
    u32(flag(INSTANCE_TIMELINE_RUNNING));
    f32(rec != nullptr ? rec->timeline_speed : -1);
    f32(rec != nullptr ? rec->timeline_position : -1);
    u32(flag(INSTANCE_TIMELINE_LOOP));
    f32(instance->layer);
    RValue sequence;
    if (instance->sequence_instance != nullptr)
    {
        sequence.kind = VALUE_OBJECT;
        sequence.pObj = instance->sequence_instance;
    }
    Debug_WriteRValue(&sequence, buffer);
    sequence.kind = VALUE_UNDEFINED; // no reference was taken
    Debug_WriteInstanceVariables(buffer, instance, true);
}

void Debug_WriteStruct(IBuffer* buffer, QFLObject* object, bool flag)
{
    DebugCountedList list(buffer);
    if (!flag) return;
    // Walks from the object up its prototype chain and puts the members of each level in one list
    // under one count. A name present on two levels appears twice, the nearer one first.
    for (QFLObject* at = object; at != nullptr; at = at->m_prototype)
    {
        const char* className = at->m_className != nullptr ? at->m_className : "";
        // Skips only this level's members; the loop still goes on to its prototype.
        if (at->m_members == nullptr || std::strcmp(className, "[[Instance]]") == 0 ||
            std::strcmp(className, "[[Method]]") == 0)
            continue;
        DebugForEachMember(at, [&](const QFLMemberEntry& entry) {
            if (DebugIsUnset(entry.cell)) return;
            IBuffer_WriteCountedString(buffer, Code_Variable_GetName(static_cast<int32_t>(entry.slot)));
            if ((entry.cell->kind & KIND_MASK) == VALUE_UNDEFINED)
                Debug_WriteRValue(entry.cell, buffer);
            else
            {
                // Read the way a script reads it (accessors run; errors are only marked).
                RValue read;
                // `object` is passed instead of the level being walked, so an inherited member is
                // read on behalf of the struct that was asked for.
                Array_GetElement(&read, entry.cell, object, ARRAY_INDEX_NONE, false, false);
                Debug_WriteRValue(&read, buffer);
            }
            list.Add();
        });
    }
}

void Debug_WriteGlobals(IBuffer* buffer, bool flag)
{
    DebugCountedList list(buffer);
    if (!flag) return;
    const int32_t limit = Debug_NamesSentLimit();
    DebugForEachMember(g_pGlobal, [&](const QFLMemberEntry& entry) {
        const RValue* value = entry.cell;
        const int32_t slot = static_cast<int32_t>(entry.slot);
        // Slots under the base are left out, which also keeps the difference written below from
        // being negative, so -1 can serve as the mark for a name.
        if (DebugIsUnset(value) || slot < DEBUG_GLOBAL_SLOT_BASE) return;
        // Methods, holders and null objects are not listed among the globals.
        if ((value->kind & KIND_MASK) == VALUE_OBJECT &&
            (value->pObj == nullptr || value->pObj->m_objectKind == OBJECT_KIND_METHOD ||
             value->pObj->m_objectKind == OBJECT_KIND_HOLDER))
            return;
        // The name is looked up only when the debugger does not have it yet. If the lookup yields
        // no real name, the number is sent after all: slot DEBUG_GLOBAL_SLOT_BASE + 5 goes out as
        // 5.
        const char* name = slot >= limit ? Code_Variable_GetName(slot - DEBUG_GLOBAL_SLOT_BASE) : nullptr;
        if (name != nullptr && std::strcmp(name, "<unknown variable>") != 0)
        {
            DebugPutS32(buffer, -1);
            IBuffer_WriteCountedString(buffer, name);
        }
        else
            DebugPutS32(buffer, slot - DEBUG_GLOBAL_SLOT_BASE);
        Debug_WriteRValue(value, buffer);
        list.Add();
    });
}

void Debug_WriteDSCounts(IBuffer* buffer)
{
    // Six words with no count in front; their order (list, stack, map, queue, priority, grid) is
    // all that identifies them.
    for (int32_t count : {g_DsListTable.count, g_DsStackTable.count, g_DsMapTable.count, g_DsQueueTable.count,
                          g_DsPriorityTable.count, g_DsGridTable.count})
        DebugPutU32(buffer, static_cast<uint32_t>(count));
}

void Debug_WriteInstanceList(IBuffer* buffer, bool flag)
{
    DebugCountedList list(buffer);
    if (!flag || Run_Room == nullptr) return;
    for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
    {
        DebugPutU32(buffer, static_cast<uint32_t>(i->m_id));
        DebugPutU32(buffer, static_cast<uint32_t>(i->m_objectIndex));
        list.Add();
    }
}

void Debug_WriteGameState(IBuffer* buffer, int32_t flags)
{
    // Bit 8 selects the globals and bit 1 the instance list. A cleared bit shortens its section to
    // a zero count, so the sections keep their order.
    Debug_WriteGlobals(buffer, (flags & 8) != 0);
    Debug_WriteDSCounts(buffer);
    Debug_WriteInstanceList(buffer, (flags & 1) != 0);
}

void Debug_SetInterpreterWalk(const DebugInterpreterWalk& walk)
{
    g_debugWalk = walk;
}

void Debug_WriteCallStack(IBuffer* buffer, bool flag)
{
    // The frames belong to the interpreter's walk (written with the current state's header); with no
    // state there is nothing to list.
    (void)flag;
    // The all-ones word takes the place of a list here, whatever the flag says.
    DebugPutU32(buffer, 0xFFFFFFFFu);
}

void Debug_WriteFullState(IBuffer* buffer, int32_t flags)
{
    ErrorQuietScope quiet;
    // The callbacks are null until Debug_SetInterpreterWalk has been called. Without them, or with
    // no current state, a 64-bit all-ones word stands where the state would be.
    if (g_debugWalk.hasState != nullptr && g_debugWalk.writeCurrent != nullptr && g_debugWalk.hasState())
        g_debugWalk.writeCurrent(buffer, flags);
    else
        DebugPutU64(buffer, ~uint64_t{0});
    Debug_WriteGlobals(buffer, (flags & 8) != 0);
    Debug_WriteConsoleText(buffer);
    Debug_WriteDSCounts(buffer);
    Debug_WriteInstanceList(buffer, (flags & 1) != 0);
    // Unlike the lists, this section leaves nothing behind when its bit is clear, so the reader
    // must know which flags were asked for.
    if ((flags & 2) != 0)
    {
        DebugPutU32(buffer, 40);
        g_RenderStateManager.WriteStates(buffer);
        // Alpha is clamped before scaling so it fits in one byte: 0.5 gives 127.5, rounded to 128.
        // It then sits above the 24 colour bits, so colour 0x0000FF becomes 0x800000FF.
        const uint32_t alpha = static_cast<uint32_t>(std::lround(std::clamp(GR_GetAlpha(), 0.0, 1.0) * 255.0));
        DebugPutU32(buffer, (GR_GetColour() & 0x00FFFFFFu) | (alpha << 24));
        DebugPutU32(buffer, alpha);
    }
    DebugPutU32(buffer, 0);
    Debug_WriteTextureList(buffer, (flags & 4) != 0);
    Debug_WritePendingError(buffer);
}


// ---- Ranges ---------------------------------------------------------------------------------------

void Debug_WriteDSList(IBuffer* buffer, int32_t index, int32_t start)
{
    // Held until the values are written, so the size, the count and the items describe the same
    // state of the list.
    DsMutexScope lock;
    CDsList* list = DsTable_Get(&g_DsListTable, index);
    // The marker stands where the size would be, so a reader must check the first word before it
    // expects a count.
    if (list == nullptr) return DebugPutU32(buffer, DEBUG_NO_CONTAINER);
    const DebugWindow w = DebugRangeWindow(list->Size(), start);
    DebugPutU32(buffer, static_cast<uint32_t>(list->Size()));
    DebugPutU32(buffer, static_cast<uint32_t>(w.count));
    for (int32_t i = 0; i < w.count; ++i)
        Debug_WriteRValue(list->GetItem(w.start + i), buffer);
}

void Debug_WriteDSStack(IBuffer* buffer, int32_t index, int32_t start)
{
    CDsStack* stack = DsTable_Get(&g_DsStackTable, index);
    if (stack == nullptr) return DebugPutU32(buffer, DEBUG_NO_CONTAINER);
    const DebugWindow w = DebugRangeWindow(stack->Size(), start);
    DebugPutU32(buffer, static_cast<uint32_t>(stack->Size()));
    DebugPutU32(buffer, static_cast<uint32_t>(w.count));
    // Position 0 is the top of the stack, the last item stored. With 5 items and start 2, the
    // items at 2, 1 and 0 are written in that order.
    for (int32_t i = 0; i < w.count; ++i)
        Debug_WriteRValue(&stack->m_items[stack->Size() - 1 - w.start - i], buffer);
}

void Debug_WriteDSQueue(IBuffer* buffer, int32_t index, int32_t start)
{
    CDsQueue* queue = DsTable_Get(&g_DsQueueTable, index);
    if (queue == nullptr) return DebugPutU32(buffer, DEBUG_NO_CONTAINER);
    const DebugWindow w = DebugRangeWindow(queue->Size(), start);
    DebugPutU32(buffer, static_cast<uint32_t>(queue->Size()));
    DebugPutU32(buffer, static_cast<uint32_t>(w.count));
    // Positions count from the queue's front, so m_head is added: with m_head 3 and start 2 the
    // first item written is number 5.
    for (int32_t i = 0; i < w.count; ++i)
        Debug_WriteRValue(&queue->m_items[queue->m_head + w.start + i], buffer);
}

void Debug_WriteDSPriority(IBuffer* buffer, int32_t index, int32_t start)
{
    CDsPriority* priority = DsTable_Get(&g_DsPriorityTable, index);
    if (priority == nullptr) return DebugPutU32(buffer, DEBUG_NO_CONTAINER);
    const DebugWindow w = DebugRangeWindow(priority->Size(), start);
    DebugPutU32(buffer, static_cast<uint32_t>(priority->Size()));
    DebugPutU32(buffer, static_cast<uint32_t>(w.count));
    for (int32_t i = 0; i < w.count; ++i)
    {
        // Each entry is a value followed by its priority as a plain double without a kind word, in
        // the order the arrays hold them.
        Debug_WriteRValue(&priority->m_values[w.start + i], buffer);
        RValue* p = &priority->m_priorities[w.start + i];
        DebugPutF64(buffer, RValue_ToReal(p));
    }
}

void GetDSMap(IBuffer* buffer, int32_t index, int32_t start)
{
    DsMutexScope lock;
    CDsMap* map = DsTable_Get(&g_DsMapTable, index);
    if (map == nullptr) return DebugPutU32(buffer, DEBUG_NO_CONTAINER);
    const int32_t size = map->Size();
    const DebugWindow w = DebugRangeWindow(size, start);
    DebugPutU32(buffer, static_cast<uint32_t>(size));
    DebugPutU32(buffer, static_cast<uint32_t>(w.count));
    int32_t skipped = 0;
    int32_t written = 0;
    for (int32_t b = 0; b < map->m_table->BucketCount() && written < w.count; ++b)
        for (CDsMap::Node* n = map->m_table->BucketAt(b).first; n != nullptr && written < w.count; n = n->next)
        {
            // The buckets cannot be indexed by position, so a later page walks past the earlier
            // pairs first: with start 4 the first four are counted and the fifth is written.
            if (skipped < w.start)
            {
                ++skipped;
                continue;
            }
            Debug_WriteRValue(&n->value->key, buffer);
            Debug_WriteRValue(&n->value->value, buffer);
            ++written;
        }
    // Runs only when the walk ended before the announced count was reached, and prints one line
    // for each pair that is lacking.
    for (; written < w.count; ++written)
        g_ConsoleOutput.Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, start, w.count);
}

void Debug_WriteDSGrid(IBuffer* buffer, int32_t index, int32_t start)
{
    CDsGrid* grid = DsTable_Get(&g_DsGridTable, index);
    if (grid == nullptr) return DebugPutU32(buffer, DEBUG_NO_CONTAINER);
    // `start` is a column here. A valid one sends that single column; a negative one sends the
    // whole grid if its cells are within DEBUG_RANGE_GRID_CELLS, otherwise no columns.
    int32_t columns = 1;
    if (start < 0)
        columns = static_cast<int64_t>(grid->m_width) * grid->m_height <= DEBUG_RANGE_GRID_CELLS ? grid->m_width : 0;
    else if (start >= grid->m_width)
        columns = 0; // no such column
    DebugPutU32(buffer, static_cast<uint32_t>(grid->m_width));
    DebugPutU32(buffer, static_cast<uint32_t>(grid->m_height));
    DebugPutU32(buffer, static_cast<uint32_t>(columns));
    // Values run down each column in turn: in a grid 3 wide and 4 high, start 1 sends (1,0) to
    // (1,3).
    for (int32_t x = std::max(start, 0); x < std::max(start, 0) + columns; ++x)
        for (int32_t y = 0; y < grid->m_height; ++y)
            Debug_WriteRValue(grid->Cell(x, y), buffer);
}

void Debug_WriteDSRange(IBuffer* buffer, int32_t kind, int32_t index, int32_t start)
{
    switch (kind)
    {
        case eDebugDS_List: return Debug_WriteDSList(buffer, index, start);
        case eDebugDS_Map: return GetDSMap(buffer, index, start);
        case eDebugDS_Stack: return Debug_WriteDSStack(buffer, index, start);
        case eDebugDS_Queue: return Debug_WriteDSQueue(buffer, index, start);
        case eDebugDS_Priority: return Debug_WriteDSPriority(buffer, index, start);
        case eDebugDS_Grid: return Debug_WriteDSGrid(buffer, index, start);
        // An unknown kind gets the same answer as a container that does not exist.
        default: return DebugPutU32(buffer, DEBUG_NO_CONTAINER);
    }
}

// ---- Edits ----------------------------------------------------------------------------------------

int32_t Debug_SetDSList(int32_t index, int32_t position, const RValue* value)
{
    DsMutexScope lock;
    CDsList* list = DsTable_Get(&g_DsListTable, index);
    // A missing list or a position outside it changes nothing and returns 0; the other setters
    // here keep the same convention.
    if (list == nullptr || position < 0 || position >= list->Size()) return 0;
    list->Set(position, value);
    return 1;
}

int32_t Debug_SetDSStack(int32_t index, int32_t position, const RValue* value)
{
    CDsStack* stack = DsTable_Get(&g_DsStackTable, index);
    if (stack == nullptr || position < 0 || position >= stack->Size()) return 0;
    // Counts from the top as Debug_WriteDSStack does: position 0 of 5 items is item 4.
    DebugStore(&stack->m_items[stack->Size() - 1 - position], &stack->m_holder, eDsKind_Stack, stack, value);
    return 1;
}

int32_t Debug_SetDSQueue(int32_t index, int32_t position, const RValue* value)
{
    CDsQueue* queue = DsTable_Get(&g_DsQueueTable, index);
    if (queue == nullptr || position < 0 || position >= queue->Size()) return 0;
    // Position 0 is the front, as in Debug_WriteDSQueue.
    DebugStore(&queue->m_items[queue->m_head + position], &queue->m_holder, eDsKind_Queue, queue, value);
    return 1;
}

int32_t Debug_SetDSPriority(int32_t index, int32_t position, const RValue* value)
{
    CDsPriority* priority = DsTable_Get(&g_DsPriorityTable, index);
    if (priority == nullptr || position < 0 || position >= priority->Size()) return 0;
    // Replaces only the value; the entry keeps its priority.
    DebugStore(&priority->m_values[position], &priority->m_holder, eDsKind_Priority, priority, value);
    return 1;
}

int32_t Debug_SetDSMap(int32_t index, int32_t position, const RValue* value)
{
    // One lock spans the lookup and the store, because the entry pointer found below is used for
    // the write.
    DsMutexScope lock;
    CDsMap* map = DsTable_Get(&g_DsMapTable, index);
    if (map == nullptr || position < 0 || position >= map->Size()) return 0;
    DsMapEntry* entry = DebugMapEntryAt(map, position);
    if (entry == nullptr) return 0;
    map->NoteWrite();
    // Only the value changes. The key stays, so the entry keeps its place in the bucket walk and
    // positions already shown remain valid.
    DebugStore(&entry->value, &map->m_holder, eDsKind_Map, map, value);
    return 1;
}

int32_t Debug_SetDSGrid(int32_t index, int32_t column, int32_t row, const RValue* value)
{
    return DsGrid_Set(index, column, row, value) ? 1 : 0;
}

// ---- debug_get_callstack --------------------------------------------------------------------------

void F_DebugGetCallstack(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t maximum = argc > 0 ? KQGetInt32(args, 0) : 100;
    int64_t depth = 0;
    for (const StackTraceRecord* r = g_pStackTrace; r != nullptr; r = r->previous)
        ++depth;
    // Takes the smaller of the depth and the request: 3 frames with the default of 100 give 3, and
    // a negative request gives 0. The upper bound leaves room for one more element after the
    // frames.
    const int32_t named = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(depth, maximum), 0, INT32_MAX - 1));
    result->Clear();
    RValue_SetArray(result, Array_Create());
    RValue zero = RValue::MakeReal(0);
    // The closing 0 is written first, at the index after the last frame. Two frames give
    // [innermost, caller, 0], and an empty trace gives just [0].
    Array_SetElement(result, &zero, nullptr, named);
    const StackTraceRecord* r = g_pStackTrace;
    // `r` needs no null test, since `named` is never more than the number of records counted
    // above.
    for (int32_t j = 0; j < named; ++j, r = r->previous)
    {
        std::string text = r->name != nullptr ? r->name : "";
        // Lines are stored from 0 and shown from 1, so 11 becomes ":12"; a negative line adds no
        // suffix. The sum is done in 64 bits so that the largest line number cannot overflow.
        if (r->line >= 0) text += ":" + std::to_string(static_cast<int64_t>(r->line) + 1);
        RValue element;
        RValue_SetString(&element, text.c_str());
        Array_SetElement(result, &element, nullptr, j);
    }
}
