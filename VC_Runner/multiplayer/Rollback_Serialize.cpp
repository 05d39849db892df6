#include "multiplayer/Rollback_Serialize.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <iterator>

#include "Buffer/IBuffer.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Method.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Iterator.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/ByteOrder.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Run/Run_Frame.h"
#include "Sequence/AnimCurve.h"
#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/Rollback_Input.h"

namespace
{
constexpr uint32_t kRollbackSavedMask = INSTANCE_MANAGED | INSTANCE_DEFERRED_DESTROY | INSTANCE_DEAD;
constexpr uint32_t kRollbackUnsavedFlags = INSTANCE_ON_LAYER | INSTANCE_IN_TREE;

// The block doubles ahead of the write (a raw write alone grows it to the exact end each time).
bool BlobPutBytesGrowing(IBuffer* buffer, const void* bytes, int32_t count)
{
    const int64_t need = static_cast<int64_t>(buffer->m_position) + count;
    if (need > buffer->m_size && need < INT32_MAX / 2)
        buffer->Resize(static_cast<int32_t>(std::max<int64_t>(need, 2 * static_cast<int64_t>(buffer->m_size))));
    return buffer->WriteRaw(bytes, 1, count) == count;
}

// Most writes are a few bytes into room the block already has: copied straight in, as the raw write
// of a growing buffer copies them (its used size too); the rest take the growing path.
inline bool BlobPutBytes(IBuffer* buffer, const void* bytes, int32_t count)
{
    const int32_t position = buffer->m_position;
    if (count > 0 && bytes != nullptr && buffer->m_kind == buffer_grow && position >= 0 &&
        count <= buffer->m_size - position)
    {
        std::memcpy(buffer->m_data + position, bytes, static_cast<size_t>(count));
        buffer->m_position = position + count;
        if (buffer->m_usedSize < buffer->m_position) buffer->m_usedSize = buffer->m_position;
        return true;
    }
    return BlobPutBytesGrowing(buffer, bytes, count);
}

bool BlobPutU8(IBuffer* buffer, uint8_t v)
{
    return BlobPutBytes(buffer, &v, 1);
}
bool BlobPutU32(IBuffer* buffer, uint32_t v)
{
    uint8_t out[4];
    ByteOrder_StoreLE32(out, v);
    return BlobPutBytes(buffer, out, 4);
}
bool BlobPutS32(IBuffer* buffer, int32_t v)
{
    return BlobPutU32(buffer, static_cast<uint32_t>(v));
}
bool BlobPutU64(IBuffer* buffer, uint64_t v)
{
    uint8_t out[8];
    ByteOrder_StoreLE32(out, static_cast<uint32_t>(v));
    ByteOrder_StoreLE32(out + 4, static_cast<uint32_t>(v >> 32));
    return BlobPutBytes(buffer, out, 8);
}
bool BlobPutF32(IBuffer* buffer, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return BlobPutU32(buffer, bits);
}
bool BlobPutF64(IBuffer* buffer, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return BlobPutU64(buffer, bits);
}
// The text and its zero byte; a missing text is the one-character text 0x04, as the buffer writes it.
bool BlobPutString(IBuffer* buffer, const char* text)
{
    static const char kNullText[] = {4, 0};
    const char* t = text != nullptr ? text : kNullText;
    return BlobPutBytes(buffer, t, static_cast<int32_t>(std::strlen(t)) + 1);
}

void BlobPatchS32(IBuffer* buffer, int32_t at, int32_t v)
{
    if (at >= 0 && at + 4 <= buffer->m_size) ByteOrder_StoreLE(buffer->m_data + at, static_cast<uint32_t>(v), 4);
}

bool BlobPutCurvePoint(IBuffer* buffer, const CurvePoint* p)
{
    bool ok = true;
    for (float v : {p->posx, p->value, p->bezierInX, p->bezierInY, p->bezierOutX, p->bezierOutY}) ok &= BlobPutF32(buffer, v);
    return ok;
}
} // namespace

bool Rollback_IsSavedInstance(const Instance* instance)
{
    return (instance->m_instanceFlags & kRollbackSavedMask) == INSTANCE_MANAGED;
}

SerializeContext::SerializeContext(const std::vector<Instance*>& instances)
{
    m_instances.reserve(instances.size());
    for (size_t i = 0; i < instances.size(); ++i) m_instances.emplace_back(instances[i]->m_id, static_cast<int32_t>(i));
    // By id, then position: an id listed twice maps to its first record. The instance walk mostly
    // meets the instances in id order already.
    if (!std::is_sorted(m_instances.begin(), m_instances.end())) std::sort(m_instances.begin(), m_instances.end());
}

namespace
{
// A little-endian word: one store of the value on a little-endian machine, where the byte stores
// into a state's array would stay four stores (the array may hold the fields being read).
inline void RollbackStoreLE32(uint8_t* out, uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out, &v, 4);
    else
        ByteOrder_StoreLE32(out, v);
}

// The fields of one instance record are put down in blob order: the record is the bulk of every
// saved frame. The cursor is a plain local of the caller, so that the stores cannot be taken to
// change it.
void PutRecordU32(uint8_t*& out, uint32_t v)
{
    RollbackStoreLE32(out, v);
    out += 4;
}
void PutRecordS32(uint8_t*& out, int32_t v)
{
    PutRecordU32(out, static_cast<uint32_t>(v));
}
void PutRecordF32(uint8_t*& out, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    PutRecordU32(out, bits);
}
// The fields in order, each stored straight from where it is read (a list of them would be gathered
// on the stack first and read back from there).
template <typename... Fields> void PutRecordF32s(uint8_t*& out, Fields... values)
{
    (PutRecordF32(out, values), ...);
}
} // namespace

namespace
{
// Room for `count` more bytes at the write position of a growing buffer, or null when it has not
// that much room (the checked writes then grow it).
inline uint8_t* BlobRoom(IBuffer* buffer, int64_t count)
{
    const int32_t position = buffer->m_position;
    if (buffer->m_kind != buffer_grow || buffer->m_data == nullptr || position < 0 ||
        count > static_cast<int64_t>(buffer->m_size) - position)
        return nullptr;
    return buffer->m_data + position;
}

// Moves the write position past `count` bytes stored into the room BlobRoom gave, as the raw write
// moves it (its used size too).
inline void BlobAdvance(IBuffer* buffer, int32_t count)
{
    buffer->m_position += count;
    if (buffer->m_usedSize < buffer->m_position) buffer->m_usedSize = buffer->m_position;
}

// True when the fields are 4-byte words that follow one another in memory from the first's address
// on, in this order, on a little-endian machine: their bytes are then the record's words, and the
// run is copied as one block. (The layout is fixed when the program is built, so the test folds
// away.)
inline bool RollbackWriteWordsFollow(const uint8_t*)
{
    return std::endian::native == std::endian::little;
}
template <typename Field, typename... Rest>
inline bool RollbackWriteWordsFollow(const uint8_t* expected, const Field& field, const Rest&... rest)
{
    return sizeof(Field) == 4 && reinterpret_cast<const uint8_t*>(&field) == expected &&
           RollbackWriteWordsFollow(expected + 4, rest...);
}
// Puts the fields, as one block when they are such a run.
template <typename Field, typename... Rest>
inline void PutRecordRun(uint8_t*& out, const Field& first, const Rest&... rest)
{
    if (RollbackWriteWordsFollow(reinterpret_cast<const uint8_t*>(&first), first, rest...))
    {
        std::memcpy(out, &first, 4 * (1 + sizeof...(Rest)));
        out += 4 * (1 + sizeof...(Rest));
        return;
    }
    auto put = [&out](const auto& field)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &field, 4);
        PutRecordU32(out, bits);
    };
    put(first);
    (put(rest), ...);
}

using RollbackMemberEntry = SerializeContext::GatheredMember;
// Tables of up to this many set members are gathered on the stack (most instances have a few).
constexpr int32_t kRollbackFewMembers = 16;
} // namespace

bool SerializeContext::WriteInstance(IBuffer* buffer, Instance* instance)
{
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(instance, true);
    const Instance* i = instance;
    // Stored straight into the buffer when it has the room, else gathered on the stack first.
    uint8_t record[ROLLBACK_RECORD_FIXED_BYTES + ROLLBACK_RECORD_PATH_BYTES];
    uint8_t* const room = BlobRoom(buffer, sizeof record);
    uint8_t* const start = room != nullptr ? room : record;
    uint8_t* o = start;
    PutRecordU32(o, i->m_instanceFlags & ~kRollbackUnsavedFlags);
    PutRecordS32(o, i->m_objectIndex);
    PutRecordRun(o, i->sprite_index, i->sequenceFrame[0], i->sequenceFrame[1], i->sequenceFrame[2],
                 i->image_index);
    PutRecordRun(o, i->image_speed, i->image_xscale, i->image_yscale, i->image_angle, i->image_alpha,
                 i->image_blend);
    PutRecordS32(o, i->mask_index);
    PutRecordF32(o, i->depth);
    PutRecordRun(o, i->x, i->y, i->xstart, i->ystart, i->xprevious, i->yprevious, i->direction, i->speed,
                 i->friction, i->gravity_direction, i->gravity, i->hspeed, i->vspeed);
    PutRecordF32s(o, i->bbox[0], i->bbox[2], i->bbox[1], i->bbox[3]);
    PutRecordS32(o, (i->m_instanceFlags & INSTANCE_PERSISTENT) != 0 ? 1 : 0);
    static_assert(INSTANCE_ALARM_COUNT == 12, "the record holds twelve alarms");
    PutRecordRun(o, i->alarm[0], i->alarm[1], i->alarm[2], i->alarm[3], i->alarm[4], i->alarm[5], i->alarm[6],
                 i->alarm[7], i->alarm[8], i->alarm[9], i->alarm[10], i->alarm[11]);
    PutRecordS32(o, i->pathState != nullptr ? 1 : 0);
    if (const InstancePathState* p = i->pathState)
    {
        PutRecordS32(o, p->path_index);
        PutRecordF32s(o, p->path_position, p->path_positionprevious, p->path_speed, p->path_scale,
                      p->path_orientation);
        PutRecordS32(o, p->path_endaction);
        PutRecordF32(o, p->pathOriginX);
        PutRecordF32(o, p->pathOriginY);
        PutRecordS32(o, p->timeline_index);
        PutRecordF32(o, p->timelinePrevious);
        PutRecordF32(o, p->timeline_position);
        PutRecordF32(o, p->timeline_speed);
    }
    o[0] = static_cast<uint8_t>(static_cast<uint16_t>(i->hoverState));
    o[1] = static_cast<uint8_t>(static_cast<uint16_t>(i->hoverState) >> 8);
    o += 2;
    PutRecordF32(o, i->skeletonFrameCount);
    const int32_t bytes = static_cast<int32_t>(o - start);
    if (room != nullptr)
        BlobAdvance(buffer, bytes);
    else if (!BlobPutBytes(buffer, record, bytes))
        return false;
    return WriteMemberTable(buffer, instance, instance->m_members);
}

namespace
{
// The set entries of a table in slot order into `few`, while there are at most kRollbackFewMembers
// of them (false when there are more). The records have no initialisers, so that their room is not
// cleared at every call (one per instance and saved frame).
bool RollbackGatherFewMembers(const QFLMemberHash* members, RollbackMemberEntry* few, int32_t* count)
{
    int32_t n = 0;
    for (int32_t i = 0; i < members->capacity; ++i)
    {
        const QFLMemberEntry& e = members->entries[i];
        if (e.hash == 0 || e.cell == nullptr || e.cell->kind == VALUE_UNSET) continue;
        if (n == kRollbackFewMembers) return false;
        // A table holds each slot once, so the order by slot is the same for any sort.
        int32_t at = n++;
        for (; at > 0 && few[at - 1].slot > static_cast<int32_t>(e.slot); --at)
            few[at] = few[at - 1];
        few[at] = {static_cast<int32_t>(e.slot), e.cell};
    }
    *count = n;
    return true;
}
} // namespace

bool SerializeContext::WriteMemberTable(IBuffer* buffer, Instance* current, const QFLMemberHash* members)
{
    RollbackMemberEntry few[kRollbackFewMembers];
    int32_t n = 0;
    if (members == nullptr || RollbackGatherFewMembers(members, few, &n))
        return BlobPutS32(buffer, n) && WriteGatheredMembers(buffer, current, few, n);
    const int32_t at = buffer->m_position;
    bool ok = BlobPutS32(buffer, 0);
    int32_t count = 0;
    ok &= WriteManyMembers(buffer, current, members, &count);
    BlobPatchS32(buffer, at, count);
    return ok;
}

bool SerializeContext::WriteMembers(IBuffer* buffer, Instance* current, const QFLMemberHash* members, int32_t* count)
{
    *count = 0;
    if (members == nullptr) return true;
    RollbackMemberEntry few[kRollbackFewMembers];
    int32_t n = 0;
    if (!RollbackGatherFewMembers(members, few, &n)) return WriteManyMembers(buffer, current, members, count);
    *count = n;
    return WriteGatheredMembers(buffer, current, few, n);
}

void SerializeContext::LookUpMemberName(int32_t slot, MemberNameEntry* entry)
{
    entry->slot = slot;
    entry->name = Code_Variable_GetName(slot);
    entry->length = entry->name != nullptr ? std::strlen(entry->name) : 0;
}

bool SerializeContext::WriteGatheredMembers(IBuffer* buffer, Instance* current, const GatheredMember* members,
                                            int32_t n)
{
    bool ok = true;
    for (int32_t k = 0; k < n; ++k)
    {
        const RollbackMemberEntry& m = members[k];
        size_t length = 0;
        const char* name = MemberName(m.slot, &length);
        const uint32_t kind = m.cell->kind & KIND_MASK;
        // A real or a flag (the usual member) goes in with its name as one record: the name and its
        // zero byte, the kind word, the eight bytes of the double.
        if (name != nullptr && (kind == VALUE_REAL || kind == VALUE_BOOL))
            if (uint8_t* out = BlobRoom(buffer, static_cast<int64_t>(length) + 13))
            {
                std::memcpy(out, name, length + 1);
                uint64_t bits = 0;
                std::memcpy(&bits, &m.cell->val, 8);
                RollbackStoreLE32(out + length + 1, m.cell->kind);
                RollbackStoreLE32(out + length + 5, static_cast<uint32_t>(bits));
                RollbackStoreLE32(out + length + 9, static_cast<uint32_t>(bits >> 32));
                BlobAdvance(buffer, static_cast<int32_t>(length) + 13);
                continue;
            }
        ok &= BlobPutString(buffer, name);
        ok &= WriteRValue(buffer, current, m.cell);
    }
    return ok;
}

bool SerializeContext::WriteManyMembers(IBuffer* buffer, Instance* current, const QFLMemberHash* members,
                                        int32_t* count)
{
    *count = 0;
    // Nested tables are written while this one is: each call keeps its own part of the scratch list.
    const size_t base = m_scratch.size();
    for (int32_t i = 0; i < members->capacity; ++i)
    {
        const QFLMemberEntry& e = members->entries[i];
        if (e.hash == 0 || e.cell == nullptr || e.cell->kind == VALUE_UNSET) continue;
        m_scratch.emplace_back(static_cast<int32_t>(e.slot), e.cell);
    }
    // A table holds each slot once, so the order by slot is the same for any sort.
    const auto first = m_scratch.begin() + static_cast<std::ptrdiff_t>(base);
    std::sort(first, m_scratch.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The values written below may add nested tables to the scratch list (and move it): the entries
    // of this table are copied out first, onto the stack when they are few. The stack records have
    // no initialisers, so that the room for them is not cleared at every call (one per instance and
    // saved frame).
    struct MemberEntry
    {
        int32_t slot;
        const RValue* cell;
    };
    const size_t n = m_scratch.size() - base;
    MemberEntry few[16];
    std::vector<MemberEntry> many;
    MemberEntry* pairs = few;
    if (n > std::size(few))
    {
        many.resize(n);
        pairs = many.data();
    }
    for (size_t k = 0; k < n; ++k)
        pairs[k] = {first[static_cast<std::ptrdiff_t>(k)].first,
                    first[static_cast<std::ptrdiff_t>(k)].second};
    m_scratch.resize(base);
    bool ok = true;
    for (size_t k = 0; k < n; ++k)
    {
        ok &= BlobPutString(buffer, Code_Variable_GetName(pairs[k].slot));
        ok &= WriteRValue(buffer, current, pairs[k].cell);
    }
    *count = static_cast<int32_t>(n);
    return ok;
}

bool SerializeContext::WriteRValue(IBuffer* buffer, Instance* current, const RValue* value)
{
    const uint32_t kind = value->kind & KIND_MASK;
    if (kind == VALUE_REF)
    {
        const uint64_t payload = static_cast<uint64_t>(value->v64);
        const int32_t type = static_cast<int32_t>(payload >> 32);
        const int32_t index = static_cast<int32_t>(payload & 0xFFFFFFFFu);
        // Only an instance reference can be carried over: other kinds of reference name assets and
        // data structures whose indices mean nothing in a restored frame.
        if (type != INSTANCE_REF_TYPE) return BlobPutU32(buffer, VALUE_UNDEFINED);
        if (m_instances.empty()) return BlobPutU32(buffer, value->kind) && BlobPutS32(buffer, index);
        const auto found = std::lower_bound(m_instances.begin(), m_instances.end(), std::pair<int32_t, int32_t>(index, INT32_MIN));
        if (found == m_instances.end() || found->first != index) return BlobPutU32(buffer, VALUE_UNDEFINED);
        return BlobPutU32(buffer, value->kind) && BlobPutS32(buffer, found->second);
    }
    bool ok = BlobPutU32(buffer, value->kind);
    switch (kind)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            return ok && BlobPutF64(buffer, value->val);
        case VALUE_STRING:
            return ok && BlobPutString(buffer, RValue_StringTextOrNull(value));
        case VALUE_ARRAY:
        {
            const QFLArray* array = value->pArray;
            if (array == nullptr) return ok && BlobPutU8(buffer, ROLLBACK_REF_NO_ARRAY) && BlobPutS32(buffer, 0);
            if (WriteReferenceHeader(buffer, current, array->holder)) return ok;
            const int32_t length = array->items != nullptr ? array->length : 0;
            ok &= BlobPutS32(buffer, length);
            for (int32_t i = 0; i < length; ++i) ok &= WriteRValue(buffer, current, &array->items[i]);
            return ok;
        }
        case VALUE_PTR:
        case VALUE_INT64:
            return ok && BlobPutU64(buffer, static_cast<uint64_t>(value->v64));
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return ok;
        case VALUE_OBJECT:
            return ok && WriteObject(buffer, current, value);
        case VALUE_INT32:
            return ok && BlobPutS32(buffer, value->v32);
        default:
            KQError("Can't serialize RValue with kind=%d (%s).", static_cast<int32_t>(value->kind), RValue_KindName(value));
            return false;
    }
}

bool SerializeContext::WriteObject(IBuffer* buffer, Instance* current, const RValue* value)
{
    QFLObject* object = value->pObj;
    if (object == nullptr) return BlobPutS32(buffer, 1);
    bool ok = BlobPutS32(buffer, 0) && BlobPutS32(buffer, object->m_objectKind);
    if (object->m_objectKind == OBJECT_KIND_INSTANCE)
    {
        const Instance* instance = static_cast<const Instance*>(object);
        ok &= BlobPutS32(buffer, instance == current ? -1 : instance->m_id);
        return ok && BlobPutS32(buffer, instance->m_objectIndex);
    }
    if (WriteReferenceHeader(buffer, current, object)) return ok;
    return ok && WriteObjectContent(buffer, current, object);
}

bool SerializeContext::WriteObjectContent(IBuffer* buffer, Instance* current, QFLObject* object)
{
    bool ok = true;
    switch (object->m_objectKind)
    {
        case OBJECT_KIND_METHOD:
        {
            const QFLMethod* method = static_cast<const QFLMethod*>(object);
            RValue self;
            self.kind = VALUE_OBJECT;
            self.pObj = object;
            ok &= BlobPutS32(buffer, Method_GetIndex(&self));
            self.kind = VALUE_UNDEFINED;
            self.pObj = nullptr;
            const bool bound = method->m_boundSelf.kind != VALUE_UNSET;
            ok &= BlobPutS32(buffer, bound ? 1 : 0);
            if (bound) ok &= WriteRValue(buffer, current, &method->m_boundSelf);
            break;
        }
        case OBJECT_KIND_ANIMCURVE:
        {
            const AnimationCurve* curve = static_cast<const AnimationCurve*>(object);
            ok &= BlobPutString(buffer, curve->name != nullptr ? curve->name : "");
            ok &= BlobPutS32(buffer, curve->ChannelCount());
            ok &= BlobPutS32(buffer, curve->fromDataFile ? 1 : 0);
            for (const AnimationCurveChannel* channel : curve->channels) ok &= WriteCurveChannel(buffer, channel);
            break;
        }
        case OBJECT_KIND_ANIMCURVE_CHANNEL:
            ok &= WriteCurveChannel(buffer, static_cast<const AnimationCurveChannel*>(object));
            break;
        case OBJECT_KIND_ANIMCURVE_POINT:
            ok &= BlobPutCurvePoint(buffer, static_cast<const CurvePoint*>(object));
            break;
        default:
            break;
    }
    return ok && WriteMemberTable(buffer, current, object->m_members);
}

bool SerializeContext::WriteReferenceHeader(IBuffer* buffer, Instance* current, const void* key)
{
    if (current != nullptr && key == static_cast<const QFLObject*>(current))
    {
        BlobPutU8(buffer, ROLLBACK_REF_SELF);
        return true;
    }
    auto found = m_objects.find(key);
    if (found != m_objects.end())
    {
        BlobPutU8(buffer, ROLLBACK_REF_SEEN);
        BlobPutS32(buffer, found->second);
        return true;
    }
    const int32_t id = m_nextRefId++;
    // Entered before the content, so that a structure that reaches itself ends in a seen header.
    m_objects.emplace(key, id);
    BlobPutU8(buffer, ROLLBACK_REF_NEW);
    BlobPutS32(buffer, id);
    return false;
}

bool SerializeContext::WriteCurveChannel(IBuffer* buffer, const AnimationCurveChannel* channel)
{
    bool ok = BlobPutString(buffer, channel->name != nullptr ? channel->name : "");
    ok &= BlobPutS32(buffer, channel->curveType);
    ok &= BlobPutS32(buffer, channel->iterations);
    ok &= BlobPutS32(buffer, channel->PointCount());
    for (const CurvePoint* point : channel->points) ok &= BlobPutCurvePoint(buffer, point);
    return ok;
}

bool Rollback_WriteInstances(IBuffer* buffer, std::vector<int32_t>* ids)
{
    // The list's room is kept from one save to the next (main thread; a write calls no script that
    // could save again).
    static std::vector<Instance*> kept;
    kept.clear();
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(-3, nullptr, nullptr, false);
    for (QFLObject* object = it.Current(at); object != nullptr; it.Next(&at), object = it.Current(at))
        if (Instance* instance = Instance_From(object); instance != nullptr && Rollback_IsSavedInstance(instance))
            kept.push_back(instance);
    ids->clear();
    ids->reserve(kept.size() + 1);
    ids->push_back(static_cast<int32_t>(kept.size()));
    for (const Instance* instance : kept) ids->push_back(instance->m_id);
    SerializeContext context(kept);
    bool ok = BlobPutS32(buffer, static_cast<int32_t>(kept.size()));
    for (Instance* instance : kept) ok &= context.WriteInstance(buffer, instance);
    return ok;
}

namespace
{
// The block Rollback_SaveState writes its states into, kept from one save to the next: a game saves
// a state of about the same size every frame, and a new block would be allocated, zeroed and grown
// each time. It is made once and stays reachable for the life of the process. (The callbacks' saves
// write straight into the arrays they hand out.)
IBuffer* RollbackStateBlock()
{
    static IBuffer* block = new IBuffer(1024, buffer_grow, 1);
    block->m_position = 0;
    block->m_usedSize = 0;
    return block;
}

bool WriteRollbackState(IBuffer* buffer, std::vector<int32_t>* ids)
{
    bool ok = BlobPutU64(buffer, static_cast<uint64_t>(Run_GetRollbackFrame()));
    ok &= BlobPutS32(buffer, Run_RoomIndex);
    ok &= Rollback_WriteInstances(buffer, ids);
    const RollbackInputBuffer& inputs = RollbackInput_PreviousAll();
    if (inputs.Length() > 0) ok &= BlobPutBytes(buffer, inputs.bytes.data(), inputs.Length());
    RandomState random;
    Random_GetState(random);
    ok &= BlobPutBytes(buffer, &random, static_cast<int32_t>(sizeof(random)));
    return ok;
}
} // namespace

bool Rollback_SaveState(std::vector<uint8_t>* blob, std::vector<int32_t>* ids)
{
    IBuffer* buffer = RollbackStateBlock();
    const bool ok = WriteRollbackState(buffer, ids);
    blob->assign(buffer->m_data, buffer->m_data + buffer->m_position);
    return ok;
}

RollbackCallbacks g_RollbackCallbacks;

namespace
{
// The arrays of AllocateBuffer start after a header with their capacity, so that a freed array can
// serve a later one: the frame ring frees the state it saved 22 frames before each new state of about
// the same size, and a new array would otherwise be allocated and cleared for every saved frame. A
// few freed arrays are kept (main thread, like every callback); they stay reachable for the life of
// the process.
struct RollbackArrayHeader
{
    uint64_t capacity;
    // Keeps the bytes at the alignment of the allocator's block, which the copies of whole states
    // into them run fastest at.
    uint64_t unused[7];
};
constexpr int32_t kRollbackKeptArrays = 4;
// Larger arrays go back to the allocator at once.
constexpr uint64_t kRollbackKeptArrayBytes = uint64_t{16} << 20;
uint8_t* g_rollbackKeptArrays[kRollbackKeptArrays] = {};
int32_t g_rollbackKeptArrayCount = 0;

RollbackArrayHeader* RollbackArrayHeaderOf(void* array)
{
    return static_cast<RollbackArrayHeader*>(array) - 1;
}

// An array of at least `length` bytes (at least one), its bytes as they come: the smallest kept one
// that holds them, else a new one with room for a state that grows a little from frame to frame.
uint8_t* RollbackNewArray(uint32_t length)
{
    const uint64_t need = length > 0 ? length : 1;
    int32_t best = -1;
    for (int32_t i = 0; i < g_rollbackKeptArrayCount; ++i)
    {
        const uint64_t capacity = RollbackArrayHeaderOf(g_rollbackKeptArrays[i])->capacity;
        if (capacity >= need &&
            (best < 0 || capacity < RollbackArrayHeaderOf(g_rollbackKeptArrays[best])->capacity))
            best = i;
    }
    if (best >= 0)
    {
        uint8_t* array = g_rollbackKeptArrays[best];
        g_rollbackKeptArrays[best] = g_rollbackKeptArrays[--g_rollbackKeptArrayCount];
        return array;
    }
    const uint64_t capacity = (need + need / 8 + 63) & ~uint64_t{63};
    auto* header = static_cast<RollbackArrayHeader*>(MEM_ALLOC(sizeof(RollbackArrayHeader) + capacity));
    header->capacity = capacity;
    return reinterpret_cast<uint8_t*>(header + 1);
}

// Gives an array back without the callbacks (a kept one, or to the allocator).
void RollbackReleaseArray(uint8_t* array)
{
    RollbackArrayHeader* header = RollbackArrayHeaderOf(array);
    if (g_rollbackKeptArrayCount < kRollbackKeptArrays && header->capacity <= kRollbackKeptArrayBytes)
        g_rollbackKeptArrays[g_rollbackKeptArrayCount++] = array;
    else
        MEM_FREE(header);
}

// The length of the last state saved: the next one is written straight into an array with room for
// that and a little more, a game's states being of about the same size from frame to frame.
int32_t g_rollbackLastStateLength = 0;
} // namespace

bool RollbackCallbacks::SaveGameState(uint8_t** blob, int32_t* blobLength, int32_t** ids, int32_t* idsLength)
{
    // The array is given back however the write ends, unless it goes to the caller.
    struct HeldArray
    {
        uint8_t* array;
        ~HeldArray()
        {
            if (array != nullptr) RollbackReleaseArray(array);
        }
    };
    const int64_t room = std::min<int64_t>(static_cast<int64_t>(g_rollbackLastStateLength) * 9 / 8 + 1024, INT32_MAX / 2);
    HeldArray held{RollbackNewArray(static_cast<uint32_t>(room))};
    const int32_t capacity =
        static_cast<int32_t>(std::min<uint64_t>(RollbackArrayHeaderOf(held.array)->capacity, INT32_MAX / 2));
    std::vector<int32_t> list;
    int32_t length = 0;
    {
        IBuffer direct(held.array, capacity, buffer_grow, 1, false);
        WriteRollbackState(&direct, &list);
        length = direct.m_position;
        // A state that outgrew the array was moved into a block of the buffer's own: copied out of it.
        if (direct.m_data != held.array)
        {
            RollbackReleaseArray(held.array);
            held.array = RollbackNewArray(static_cast<uint32_t>(length));
            if (length > 0) std::memcpy(held.array, direct.m_data, static_cast<size_t>(length));
        }
    }
    g_rollbackLastStateLength = length;
    *blob = held.array;
    held.array = nullptr;
    *blobLength = length;
    const uint32_t idBytes = static_cast<uint32_t>(list.size() * sizeof(int32_t));
    uint8_t* idArray = RollbackNewArray(idBytes);
    if constexpr (std::endian::native == std::endian::little)
    {
        if (idBytes > 0) std::memcpy(idArray, list.data(), idBytes);
    }
    else
        for (size_t i = 0; i < list.size(); ++i)
            ByteOrder_StoreLE(idArray + i * 4, static_cast<uint32_t>(list[i]), 4);
    *ids = reinterpret_cast<int32_t*>(idArray);
    *idsLength = static_cast<int32_t>(idBytes);
    return true;
}

namespace
{
// The buffer's zlib work over a copy of the bytes: the result copied into a callbacks array.
bool TransformRollbackState(const uint8_t* bytes, int32_t length, uint8_t** out, uint32_t* outLength, bool compress)
{
    *out = nullptr;
    *outLength = 0;
    if (bytes == nullptr || length <= 0) return false;
    IBuffer buffer(length, buffer_fixed, 1);
    std::memcpy(buffer.m_data, bytes, static_cast<size_t>(length));
    buffer.m_usedSize = length;
    int32_t size = length;
    uint8_t* block = compress ? buffer.Compress(0, -1, &size) : buffer.Decompress(&size);
    if (block == nullptr || size <= 0)
    {
        if (block != nullptr) MEM_FREE(block);
        return false;
    }
    *out = g_RollbackCallbacks.AllocateBuffer(static_cast<uint32_t>(size));
    std::memcpy(*out, block, static_cast<size_t>(size));
    *outLength = static_cast<uint32_t>(size);
    MEM_FREE(block);
    return true;
}
} // namespace

bool RollbackCallbacks::CompressState(const uint8_t* bytes, int32_t length, uint8_t** out, uint32_t* outLength)
{
    return TransformRollbackState(bytes, length, out, outLength, true);
}

bool RollbackCallbacks::DecompressState(const uint8_t* bytes, int32_t length, uint8_t** out, uint32_t* outLength)
{
    return TransformRollbackState(bytes, length, out, outLength, false);
}

uint8_t* RollbackCallbacks::AllocateBuffer(uint32_t length)
{
    uint8_t* array = RollbackNewArray(length);
    std::memset(array, 0, length > 0 ? length : 1);
    return array;
}

void RollbackCallbacks::FreeBuffer(void* array)
{
    if (array != nullptr) RollbackReleaseArray(static_cast<uint8_t*>(array));
}
