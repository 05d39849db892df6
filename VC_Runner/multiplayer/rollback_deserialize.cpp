/*
 * Restores the running game from a saved rollback blob. Control runs from
 * RollbackCallbacks::LoadGameState through Rollback_LoadState and Rollback_ReadInstances to
 * DeserializeContext, which takes instance records, members and nested values from one
 * RollbackReader that stays failed after its first short read. One context serves all records of a
 * load, so its RefID table, id mapping and waiting instance references span them, and the waiting
 * references are resolved only after the last record. The blob is applied as it is read, so a
 * false result can leave the game partly restored. A separate walk at the end warns of references
 * to instances the room lacks.
 */
#include "multiplayer/rollback_deserialize.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Method.h"
#include "Code/Code_ObjectValue.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Destroy.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Iterator.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Object/Object_Main.h"
#include "Platform/ByteOrder.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/Random.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Sequence/AnimCurve.h"
#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Serialize.h"

namespace
{
// Used as (own & kept) | (saved & ~kept): these bits describe where the live instance is filed
// now, which can differ from where it was filed when the frame was saved, so the record must not
// overwrite them.
constexpr uint32_t kLoadKeptFlags = INSTANCE_ON_LAYER | INSTANCE_IN_TREE | INSTANCE_IN_INACTIVE_LIST;
// The fewest bytes of one member entry (an empty name's zero byte and a kind word), one array element
// (a kind word), one curve channel and one curve point.
constexpr int64_t kLoadMemberMinBytes = 5;
constexpr int64_t kLoadElementMinBytes = 4;
// An empty name's zero byte plus three 4-byte integers (curve type, iterations, point count): 1 +
// 12 = 13.
constexpr int64_t kLoadChannelMinBytes = 13;
// Six 4-byte floats. Points carry no header and no members inside a channel, so this is their
// exact size and not just a lower bound.
constexpr int64_t kLoadPointBytes = 24;

// The barrier tells the collector that container now refers to object, so it is needed whenever
// the value will live inside another object. Callers pass a null container when the value has no
// owning object at that point.
void SetLoadedObject(RValue* out, QFLObject* object, QFLObject* container)
{
    RValue_SetObjectOrUndefined(out, object);
    if (object != nullptr && container != nullptr) GC_WriteBarrier(container, object);
}

// A second value holding the array (one more reference while they are counted).
void ShareLoadedArray(RValue* out, QFLArray* array)
{
    RValue shared;
    RValue_SetArray(&shared, array);
    *out = shared;
    shared.SetUndefined();
}

// Walks the whole table by capacity, since used entries lie scattered among empty ones; the order
// is the table's, not that in which members were added. The visitor must not add members to the
// object, because a reference into the entries is held across the call.
template <typename F> void ForEachLoadedMember(const QFLObject* object, F&& visit)
{
    const QFLMemberHash* hash = object->m_members;
    if (hash == nullptr) return;
    for (int32_t i = 0; i < hash->capacity; ++i)
    {
        const QFLMemberEntry& e = hash->entries[i];
        if (e.hash != 0 && e.cell != nullptr && e.cell->kind != VALUE_UNSET) visit(static_cast<int32_t>(e.slot), e.cell);
    }
}
} // namespace

// ---- RollbackReader -------------------------------------------------------------------------------

RollbackReader::RollbackReader(IBuffer* buffer)
{
    // A buffer without data, or with a size of zero or less, is read as empty, and the position is
    // clamped into the data. With size 100 and position 140 both pointers land on the end, so the
    // first read that needs a byte fails.
    const int64_t size = buffer->m_data != nullptr && buffer->m_size > 0 ? buffer->m_size : 0;
    const int64_t position = std::clamp<int64_t>(buffer->m_position, 0, size);
    m_at = buffer->m_data + position;
    m_end = buffer->m_data + size;
}

// Logs only on the first failure; once m_failed is set, later calls just answer false, so a caller
// unwinding through several reads produces one message.
bool RollbackReader::TakeFailed()
{
    if (m_failed) return false;
    m_failed = true;
    KQError("Rollback data ends early (malformed input?).");
    return false;
}

// Checks a count from the blob before anything is allocated or looped for it. A count of 1000
// elements at 4 bytes each needs 4000 bytes still unread; a negative count fails too. The product
// is formed in 64 bits, so a 32-bit count times a small record size cannot wrap around and pass.
bool RollbackReader::Fits(int64_t count, int64_t bytesEach)
{
    if (m_failed) return false;
    if (count < 0 || count * bytesEach > Remaining())
    {
        m_failed = true;
        KQError("Rollback data ends early (malformed input?).");
        return false;
    }
    return true;
}

bool RollbackReader::String(std::string* out)
{
    out->clear();
    const char* text = nullptr;
    size_t length = 0;
    if (!Text(&text, &length)) return false;
    out->assign(text, length);
    return true;
}

// Hands out the text in place without copying, so the pointer is good only while the buffer's
// bytes are. The ending zero is stepped over but not counted: the bytes h, p, 0 give length 2 and
// move the reader by 3.
bool RollbackReader::Text(const char** text, size_t* length)
{
    *text = nullptr;
    *length = 0;
    if (m_failed) return false;
    const int64_t left = Remaining();
    const uint8_t* start = m_at;
    const void* end = left > 0 ? std::memchr(start, 0, static_cast<size_t>(left)) : nullptr;
    // There is no ending zero in what is left. Asking for left + 1 bytes can never fit, so this
    // borrows the failure path of Fits, log and flag included, and always yields false.
    if (end == nullptr) return Fits(1, left + 1);
    *length = static_cast<size_t>(static_cast<const uint8_t*>(end) - start);
    *text = reinterpret_cast<const char*>(start);
    m_at += *length + 1;
    return true;
}

// ---- DeserializeContext ----------------------------------------------------------------------------

void DeserializeContext::RetargetPending(size_t since, const RValue* from, RValue* to)
{
    // An instance value read into a scratch value waits in the value's final place, not in the scratch.
    for (size_t k = since; k < m_pending.size(); ++k)
        if (m_pending[k].slot == from) m_pending[k].slot = to;
}

// Translates an instance number from the blob into an id. With an empty table the number already
// is the id; otherwise it is an index into the id list, so with the list {100005, 100009} the
// number 1 becomes 100009 and the number 2 is refused.
bool DeserializeContext::MapInstance(int32_t n, int32_t* id)
{
    *id = n;
    if (m_ids.empty()) return true;
    const int32_t size = static_cast<int32_t>(m_ids.size());
    if (n < 0 || n >= size)
    {
        KQError("Instance mapping is enabled but we tried to deserialise an out of range index. %d is not in [0, %d].", n,
                size);
        return false;
    }
    *id = m_ids[static_cast<size_t>(n)];
    return true;
}

// Reads one kind word and the payload that belongs to it. `current` is the instance that self
// references resolve to, and `container` is the object that will own the value, needed for the
// collector's barrier. `out` must not hold anything that needs releasing, because several cases
// write its fields directly; callers pass a fresh value or one just set to undefined. After false,
// the contents of `out` are not to be relied on.
bool DeserializeContext::ReadRValue(RollbackReader& in, Instance* current, QFLObject* container, RValue* out)
{
    uint32_t kindWord = 0;
    if (!in.U32(&kindWord)) return false;
    switch (kindWord & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
        {
            double v = 0;
            if (!in.F64(&v)) return false;
            out->val = v;
            out->kind = kindWord;
            return true;
        }
        case VALUE_STRING:
        {
            std::string text;
            if (!in.String(&text)) return false;
            // The writer stores a string without text as the one-character text 0x04.
            if (text.size() == 1 && text[0] == 4)
            {
                out->pString = nullptr;
                out->kind = VALUE_STRING;
                return true;
            }
            RValue_SetStringLength(out, text.data(), static_cast<int64_t>(text.size()));
            return true;
        }
        case VALUE_ARRAY:
            switch (ReadReferenceHeader(in, current, container, out, OBJECT_KIND_ARRAY))
            {
                case Header::Final:
                    return true;
                case Header::Failed:
                    return false;
                case Header::Dropped:
                    return true;
                case Header::New:
                    return ReadArrayContent(in, current, out);
            }
            return false;
        case VALUE_PTR:
        case VALUE_INT64:
        {
            uint64_t v = 0;
            if (!in.U64(&v)) return false;
            // The eight bytes are consumed before the pointer is dropped, so the next value is
            // read from the right place. A 64-bit integer shares the layout but is kept in both
            // modes.
            if (m_plainOnly && (kindWord & KIND_MASK) == VALUE_PTR)
            {
                out->SetUndefined();
                return true;
            }
            out->v64 = static_cast<int64_t>(v);
            out->kind = kindWord;
            return true;
        }
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            out->kind = kindWord;
            return true;
        case VALUE_OBJECT:
            return ReadObject(in, current, container, out);
        case VALUE_INT32:
        {
            int32_t v = 0;
            if (!in.S32(&v)) return false;
            // Widened with its sign into the 64-bit field, so -1 fills all 64 bits and reads the
            // same through either width.
            out->v64 = v;
            out->kind = kindWord;
            return true;
        }
        case VALUE_REF:
        {
            int32_t n = 0, id = 0;
            if (!in.S32(&n)) return in.Fail();
            // The number is read but not mapped here: MapInstance would fail the whole load for a
            // number outside the list, although the value is going to be undefined anyway.
            if (m_plainOnly)
            {
                out->SetUndefined();
                return true;
            }
            if (!MapInstance(n, &id)) return in.Fail();
            *out = RValue::MakeRef(INSTANCE_REF_TYPE, id);
            return true;
        }
        default:
            KQError("Invalid RValue in deserialisation.");
            return in.Fail();
    }
}

// Fills the array that the reference header has already put into `out`. Elements are owned by the
// array's holder, so the holder, not the object the array sits in, is passed on as their
// container.
bool DeserializeContext::ReadArrayContent(RollbackReader& in, Instance* current, RValue* out)
{
    int32_t length = 0;
    if (!in.S32(&length) || !in.Fits(length, kLoadElementMinBytes))
    {
        out->Clear();
        return false;
    }
    QFLArray* array = out->pArray;
    // Sized once, before any element is read: a waiting instance reference keeps the address of
    // its element, and growing the array step by step could move elements already noted. The
    // length has passed Fits, so it is bounded by the bytes left.
    Array_Resize(array, length);
    for (int32_t i = 0; i < length; ++i)
    {
        RValue* element = &array->items[i];
        element->SetUndefined();
        if (!ReadRValue(in, current, array->holder, element)) return false;
    }
    return true;
}

// Reads how an object or array is referenced and says what follows in the blob. New: `out` holds a
// fresh object whose content comes next. Final: `out` is complete and nothing follows. Dropped:
// `out` is undefined, but the members still follow and must be read past. Failed: no usable value.
// A caller that mixes up Final and Dropped loses its place in the stream.
DeserializeContext::Header DeserializeContext::ReadReferenceHeader(RollbackReader& in, Instance* current,
                                                                   QFLObject* container, RValue* out,
                                                                   int32_t objectKind)
{
    uint8_t kind = 0;
    if (!in.U8(&kind)) return Header::Failed;
    switch (kind)
    {
        case ROLLBACK_REF_NEW:
        {
            int32_t refId = 0;
            if (!in.S32(&refId)) return Header::Failed;
            QFLObject* made = nullptr;
            // In plain mode a method becomes undefined, yet its function, bound flag and bound
            // value are still consumed. Its RefID goes into m_dropped so that a later reference to
            // the same method also becomes undefined instead of being reported as an unknown
            // RefID.
            if (objectKind == OBJECT_KIND_METHOD && m_plainOnly)
            {
                int32_t function = 0, bound = 0;
                RValue self;
                if (!in.S32(&function) || !in.S32(&bound)) return Header::Failed;
                if (bound > 0 && !ReadRValue(in, current, nullptr, &self)) return Header::Failed;
                m_dropped.insert(refId);
                out->SetUndefined();
                return Header::Dropped;
            }
            if (objectKind == OBJECT_KIND_METHOD)
            {
                int32_t function = 0, bound = 0;
                if (!in.S32(&function)) return Header::Failed;
                RValue args[2];
                SetLoadedObject(&args[0], container, nullptr);
                args[1] = RValue::MakeReal(function);
                RValue method;
                F_Method(&method, nullptr, nullptr, 2, args);
                made = method.Kind() == VALUE_OBJECT ? method.pObj : nullptr;
                if (!in.S32(&bound)) return Header::Failed;
                RValue self;
                // Marks where this value's waiting references begin, so that only those added
                // while reading `self` are looked at afterwards.
                const size_t pendingBefore = m_pending.size();
                if (bound > 0 && !ReadRValue(in, current, made, &self)) return Header::Failed;
                // Tested only after the bound value has been read: the reader then stands at the
                // member list, which ReadObject reads past when the reader itself has not failed.
                if (made == nullptr)
                {
                    KQError("No idea how to create OBJECT_KIND=%d.", objectKind);
                    return Header::Failed;
                }
                auto* m = static_cast<QFLMethod*>(made);
                if (bound > 0)
                    m->m_boundSelf = self;
                else
                    m->m_boundSelf = RValue::MakeUnset();
                // `self` is a local that ends with this block. If the bound instance does not
                // exist yet, the waiting entry points at that local and has to be moved to
                // m_boundSelf, or resolving it later would write to dead stack memory.
                RetargetPending(pendingBefore, &self, &m->m_boundSelf);
                SetLoadedObject(out, made, container);
            }
            else
            {
                made = CreateObject(out, objectKind, container);
                if (made == nullptr) return Header::Failed;
            }
            // Entered before the content is read, since the content may refer back. A struct with
            // RefID 7 that has itself as a member is written as new 7 and, inside its members, as
            // seen 7; the second lookup finds the object although it is still being filled.
            m_refs[refId] = made;
            return Header::New;
        }
        case ROLLBACK_REF_SEEN:
        {
            int32_t refId = 0;
            if (!in.S32(&refId)) return Header::Failed;
            // Checked ahead of m_refs, because a dropped method never gets an entry there and
            // would otherwise end the load as malformed input.
            if (m_dropped.count(refId) != 0)
            {
                out->SetUndefined();
                return Header::Final;
            }
            auto found = m_refs.find(refId);
            // A RefID of another sort of thing (an array header naming a struct) is no object either.
            const bool isArray = found != m_refs.end() && found->second->m_objectKind == OBJECT_KIND_ARRAY;
            if (found == m_refs.end() || isArray != (objectKind == OBJECT_KIND_ARRAY))
            {
                KQError("RefID %d has no object (malformed input?).", refId);
                in.Fail();
                return Header::Failed;
            }
            // m_refs stores an array by its holder object, while a value must hold the array
            // itself, so it is taken back out of the holder. The comparison above makes the cast
            // valid: an array header reaches here only with an array's RefID, and an object header
            // only with a non-array's.
            if (isArray)
                ShareLoadedArray(out, static_cast<QFLArrayObject*>(found->second)->m_array);
            else
                SetLoadedObject(out, found->second, container);
            return Header::Final;
        }
        case ROLLBACK_REF_SELF:
            // A self reference carries no further bytes. It means the instance whose record is
            // being read, so it has no meaning for an array or when no instance was given, and
            // gives undefined then.
            if (objectKind == OBJECT_KIND_ARRAY || current == nullptr)
                out->SetUndefined();
            else
                SetLoadedObject(out, current, container);
            return Header::Final;
        case ROLLBACK_REF_NO_ARRAY:
            // No RefID follows in this form, so the new object is not entered in m_refs and no
            // later reference can name it. Its content follows as usual.
            return CreateObject(out, objectKind, container) != nullptr ? Header::New : Header::Failed;
        default:
            KQError("Invalid ReferenceKind %d (malformed input?).", kind);
            in.Fail();
            return Header::Failed;
    }
}

// Makes an empty object of the given kind, stores it in `out` and returns it for the RefID table.
// For an array, `out` holds the array while the returned object is its holder. Methods are not
// made here, because they need the function index from the blob.
QFLObject* DeserializeContext::CreateObject(RValue* out, int32_t objectKind, QFLObject* container)
{
    QFLObject* made = nullptr;
    switch (objectKind)
    {
        case OBJECT_KIND_STRUCT:
            made = Rollback_NewPlainStruct(out);
            if (container != nullptr) GC_WriteBarrier(container, made);
            return made;
        case OBJECT_KIND_ARRAY:
        {
            QFLArray* array = Array_Create();
            RValue_SetArray(out, array);
            if (container != nullptr) GC_WriteBarrier(container, array->holder);
            return array->holder;
        }
        // Curves come back free-standing, owned by the collector like any struct: a curve-table slot
        // per load would grow the table with every replayed frame.
        case OBJECT_KIND_ANIMCURVE:
            made = new AnimationCurve();
            break;
        case OBJECT_KIND_ANIMCURVE_CHANNEL:
            made = new AnimationCurveChannel();
            break;
        case OBJECT_KIND_ANIMCURVE_POINT:
            made = new CurvePoint();
            break;
        default:
            KQError("No idea how to create OBJECT_KIND=%d.", objectKind);
            return nullptr;
    }
    SetLoadedObject(out, made, container);
    return made;
}

// Reads a null flag, the object kind and then, by kind, either an instance's id and object index
// or a reference header with content. Instances met inside a value are only referred to, never
// built here; their state comes from their own records.
bool DeserializeContext::ReadObject(RollbackReader& in, Instance* current, QFLObject* container, RValue* out)
{
    int32_t isNull = 0, kind = 0;
    if (!in.S32(&isNull)) return false;
    if (isNull > 0)
    {
        out->kind = VALUE_OBJECT;
        out->pObj = nullptr;
        return true;
    }
    if (!in.S32(&kind)) return false;
    if (kind == OBJECT_KIND_ARRAY)
    {
        // An array is never written as an object value.
        KQError("No idea how to create OBJECT_KIND=%d.", kind);
        return in.Fail();
    }
    if (kind == OBJECT_KIND_INSTANCE)
    {
        int32_t id = 0, objectIndex = 0;
        if (!in.S32(&id) || !in.S32(&objectIndex)) return false;
        if (m_plainOnly)
        {
            out->SetUndefined();
            return true;
        }
        // The id -1 stands for the instance being read. Any other id may belong to a record
        // further on, so a missing instance is no error yet: the value stays a null object and its
        // address waits in m_pending until all records are read. Whoever then moves the value must
        // call RetargetPending.
        QFLObject* found = id == -1 ? current : InstanceIdMap_Find(id);
        out->kind = VALUE_OBJECT;
        out->pObj = nullptr;
        if (found != nullptr)
            SetLoadedObject(out, found, container);
        else
            m_pending.push_back({out, id, objectIndex});
        return true;
    }
    switch (ReadReferenceHeader(in, current, container, out, kind))
    {
        case Header::Final:
            return true;
        case Header::Failed:
            // The members of an object that could not be made are read past, so that what follows
            // stays in step for a caller that goes on.
            if (!in.Failed()) ReadMembers(in, current, nullptr);
            out->SetUndefined();
            return false;
        case Header::Dropped:
            if (!ReadMembers(in, current, nullptr)) return false;
            out->SetUndefined();
            return true;
        case Header::New:
            break;
    }
    return ReadObjectContent(in, current, out->pObj);
}

// Curve kinds store their own fields ahead of the member list, in this fixed order; for other
// kinds the member list is all there is. A failure in the fields skips the members, since the
// reader no longer stands at their start.
bool DeserializeContext::ReadObjectContent(RollbackReader& in, Instance* current, QFLObject* object)
{
    bool ok = true;
    switch (object->m_objectKind)
    {
        case OBJECT_KIND_ANIMCURVE:
            ok = ReadCurve(in, object);
            break;
        case OBJECT_KIND_ANIMCURVE_CHANNEL:
            ok = ReadCurveChannel(in, object);
            break;
        case OBJECT_KIND_ANIMCURVE_POINT:
            ok = ReadCurvePoint(in, object);
            break;
        default:
            break;
    }
    return ok && ReadMembers(in, current, object);
}

bool DeserializeContext::ReadCurvePoint(RollbackReader& in, QFLObject* object)
{
    auto* p = static_cast<CurvePoint*>(object);
    for (float* v : {&p->posx, &p->value, &p->bezierInX, &p->bezierInY, &p->bezierOutX, &p->bezierOutY})
        if (!in.F32(v)) return false;
    return true;
}

// Reads name, curve type, iterations and point count, then the points. The count is checked
// against the bytes left before the loop allocates anything: 3 points need 72 bytes.
bool DeserializeContext::ReadCurveChannel(RollbackReader& in, QFLObject* object)
{
    auto* channel = static_cast<AnimationCurveChannel*>(object);
    std::string name;
    int32_t count = 0;
    if (!in.String(&name) || !in.S32(&channel->curveType) || !in.S32(&channel->iterations) || !in.S32(&count) ||
        !in.Fits(count, kLoadPointBytes))
        return false;
    channel->SetName(name.c_str());
    for (int32_t i = 0; i < count; ++i)
    {
        auto* point = new CurvePoint();
        // Linked into the channel before its fields are read, so a point whose read fails still
        // belongs to the channel and is not lost. ReadCurve does the same with its channels.
        channel->points.push_back(point);
        GC_WriteBarrier(channel, point);
        if (!ReadCurvePoint(in, point)) return false;
    }
    return true;
}

// The channels are stored inline, without reference headers, RefIDs or member lists of their own,
// so they are read by ReadCurveChannel directly and not through ReadObject.
bool DeserializeContext::ReadCurve(RollbackReader& in, QFLObject* object)
{
    auto* curve = static_cast<AnimationCurve*>(object);
    std::string name;
    int32_t count = 0, asset = 0;
    if (!in.String(&name) || !in.S32(&count) || !in.S32(&asset) || !in.Fits(count, kLoadChannelMinBytes)) return false;
    curve->SetName(name.c_str());
    curve->fromDataFile = asset > 0;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* channel = new AnimationCurveChannel();
        curve->channels.push_back(channel);
        GC_WriteBarrier(curve, channel);
        if (!ReadCurveChannel(in, channel)) return false;
    }
    return true;
}

// Reads a count and then name and value pairs into `object`. With a null object it does the same
// reading and stores nothing, which is how dropped or failed objects are stepped over. Members
// that the list does not name are left untouched.
bool DeserializeContext::ReadMembers(RollbackReader& in, Instance* current, QFLObject* object)
{
    int32_t count = 0;
    if (!in.S32(&count) || !in.Fits(count, kLoadMemberMinBytes)) return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const char* name = nullptr;
        size_t nameLength = 0;
        if (!in.Text(&name, &nameLength)) return false;
        // A real or a flag over a member that holds one: stored straight into its cell, as the
        // general path's assignment stores it (nothing to release, no reference to take, no flags).
        if (const uint8_t* next = in.Peek(12); next != nullptr && object != nullptr && object->IsExtensible())
        {
            const uint32_t kindWord = ByteOrder_LoadLE32(next);
            const uint32_t kind = kindWord & KIND_MASK;
            if (kind == VALUE_REAL || kind == VALUE_BOOL)
            {
                // Only a member that exists and already holds a real or a flag takes the short
                // way. A new member, or one holding a string, array or object, has to go through
                // the general assignment below.
                RValue* cell = object->FindOwnSlot(MemberSlot(name, nameLength));
                const uint32_t held = cell != nullptr ? cell->kind & KIND_MASK : VALUE_UNSET;
                if (held == VALUE_REAL || held == VALUE_BOOL)
                {
                    const uint64_t bits = ByteOrder_LoadLE32(next + 4) |
                                          static_cast<uint64_t>(ByteOrder_LoadLE32(next + 8)) << 32;
                    std::memcpy(&cell->val, &bits, 8);
                    cell->kind = kindWord;
                    cell->flags = 0;
                    // Peek did not move the reader. The 12 bytes, a 4-byte kind word and an 8-byte
                    // number, are consumed only on this path; falling through leaves them for
                    // ReadRValue to read from the start.
                    in.Skip(12);
                    continue;
                }
            }
        }
        RValue value;
        const size_t pendingBefore = m_pending.size();
        const bool ok = ReadRValue(in, current, object, &value);
        RValue* cell = nullptr;
        if (ok && object != nullptr && object->IsExtensible())
            cell = object->SetMemberValueBySlot(MemberSlot(name, nameLength), &value, 0);
        // Runs before the result is tested, because `value` dies at the end of this pass either
        // way. After a failure or with nowhere to store, the cell is null, and
        // ResolvePendingInstances passes over entries without a slot.
        RetargetPending(pendingBefore, &value, cell);
        if (!ok) return false;
    }
    return true;
}

// Turns a member name into its variable slot through a small direct-mapped cache, as the same
// names come up in record after record. The index mixes length, first and last byte: for "hp" it
// is 2 * 5 + 104 + 3 * 112 = 450, modulo kNameSlots. Names that share an index replace one
// another; the full comparison below keeps that from giving a wrong slot, so a clash costs only
// another lookup.
int32_t DeserializeContext::MemberSlot(const char* name, size_t length)
{
    const size_t ends =
        length == 0 ? 0 : static_cast<uint8_t>(name[0]) + 3u * static_cast<uint8_t>(name[length - 1]);
    NameSlot& entry = m_nameSlots[(length * 5u + ends) % kNameSlots];
    if (entry.slot < 0 || entry.name.size() != length || std::memcmp(entry.name.data(), name, length) != 0)
    {
        entry.name.assign(name, length);
        entry.slot = Code_Variable_FindOrAdd(entry.name.c_str());
    }
    return entry.slot;
}

// The instance is passed twice: as the target of self references and as the owner of the members.
bool DeserializeContext::ReadInstanceMembers(RollbackReader& in, Instance* instance)
{
    return ReadMembers(in, instance, instance);
}

namespace
{
// Little-endian fields of a block the reader has already bounds-checked.
struct RollbackRecordCursor
{
    const uint8_t* at;

    uint32_t U32()
    {
        const uint32_t v = ByteOrder_LoadLE32(at);
        at += 4;
        return v;
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float v = 0;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    // The fields in order, each stored straight into its place (a list of their addresses would be
    // gathered on the stack first and read back from there).
    template <typename... Fields> void F32s(Fields&... fields) { ((fields = F32()), ...); }
    // The words into the fields in order: as one block when the fields are 4-byte words that follow
    // one another in memory, on a little-endian machine (the layout is fixed when the program is
    // built, so the test folds away).
    template <typename Field, typename... Rest> void Run(Field& first, Rest&... rest)
    {
        // The block copy needs every field to be 4 bytes wide and to lie directly after the one
        // before: with the first at address A, the second must be at A + 4 and the third at A + 8.
        // If the layout of the instance changes, the word-by-word path below takes over with the
        // same result.
        if (WordsFollow(reinterpret_cast<const uint8_t*>(&first), first, rest...))
        {
            std::memcpy(&first, at, 4 * (1 + sizeof...(Rest)));
            at += 4 * (1 + sizeof...(Rest));
            return;
        }
        auto take = [this](auto& field)
        {
            const uint32_t bits = U32();
            std::memcpy(&field, &bits, 4);
        };
        take(first);
        (take(rest), ...);
    }

  private:
    // Reached when every field lay where it was expected; the byte order then decides, since a raw
    // copy on a big-endian machine would leave the bytes of each word reversed.
    static bool WordsFollow(const uint8_t*) { return std::endian::native == std::endian::little; }
    template <typename Field, typename... Rest>
    static bool WordsFollow(const uint8_t* expected, const Field& field, const Rest&... rest)
    {
        return sizeof(Field) == 4 && reinterpret_cast<const uint8_t*>(&field) == expected &&
               WordsFollow(expected + 4, rest...);
    }
};

// The record's fields before the path state: flags to the path flag.
constexpr int32_t kRecordHeadBytes = 184;
// After the path state: the hover state and the skeleton's frame count.
constexpr int32_t kRecordTailBytes = 6;
// With the member count, the fixed part the writer puts down.
static_assert(kRecordHeadBytes + kRecordTailBytes + 4 == ROLLBACK_RECORD_FIXED_BYTES);
} // namespace

bool DeserializeContext::ReadInstance(RollbackReader& in, Instance* instance, bool create)
{
    Instance* i = instance;
    // The head is checked once as a whole and then read without bounds checks, so the fields taken
    // must add up to 184 bytes: 8 for flags and object, 20 and 24 for the two sprite and image
    // runs, 8 for mask and depth, 52 for motion, 16 for the box, 4 for persistence, 48 for alarms
    // and 4 for the path flag. Adding a field means changing kRecordHeadBytes and the writer too.
    const uint8_t* head = in.Block(kRecordHeadBytes);
    if (head == nullptr) return false;
    RollbackRecordCursor r{head};
    const uint32_t flags = r.U32();
    const int32_t objectIndex = r.S32();
    // The bits that say where the engine has filed this instance stay as they are.
    Instance_SettleWithWalks();
    i->m_instanceFlags = (i->m_instanceFlags & kLoadKeptFlags) | (flags & ~kLoadKeptFlags);
    if (create)
    {
        // The object assignment takes the object's defaults; the saved flags hold over them.
        i->SetObjectIndex(objectIndex, (flags & INSTANCE_DEACTIVATED) == 0);
        i->m_instanceFlags = (i->m_instanceFlags & kLoadKeptFlags) | (flags & ~kLoadKeptFlags);
    }
    r.Run(i->sprite_index, i->sequenceFrame[0], i->sequenceFrame[1], i->sequenceFrame[2], i->image_index);
    r.Run(i->image_speed, i->image_xscale, i->image_yscale, i->image_angle, i->image_alpha, i->image_blend);
    i->mask_index = r.S32();
    i->depth = r.F32();
    r.Run(i->x, i->y, i->xstart, i->ystart, i->xprevious, i->yprevious, i->direction, i->speed, i->friction,
          i->gravity_direction, i->gravity, i->hspeed, i->vspeed);
    // The record holds the box in the index order 0, 2, 1, 3, not in memory order, so it cannot go
    // through the block copy of Run.
    r.F32s(i->bbox[0], i->bbox[2], i->bbox[1], i->bbox[3]);
    // Persistence has its own word, read after the flags, and that word decides over the
    // persistent bit that came with them.
    if (r.S32() > 0)
        i->m_instanceFlags |= INSTANCE_PERSISTENT;
    else
        i->m_instanceFlags &= ~INSTANCE_PERSISTENT;
    static_assert(INSTANCE_ALARM_COUNT == 12, "the record holds twelve alarms");
    r.Run(i->alarm[0], i->alarm[1], i->alarm[2], i->alarm[3], i->alarm[4], i->alarm[5], i->alarm[6],
          i->alarm[7], i->alarm[8], i->alarm[9], i->alarm[10], i->alarm[11]);
    if (r.S32() > 0)
    {
        // Present only when the path flag is positive, hence a second bounds check. Thirteen
        // 4-byte fields, 52 bytes, are taken from the block.
        const uint8_t* path = in.Block(ROLLBACK_RECORD_PATH_BYTES);
        if (path == nullptr) return false;
        RollbackRecordCursor q{path};
        InstancePathState* p = i->EnsurePathState();
        p->path_index = q.S32();
        i->SetPathPosition(q.F32());
        i->SetPathPositionPrevious(q.F32());
        p->path_speed = q.F32();
        p->path_scale = q.F32();
        p->path_orientation = q.F32();
        p->path_endaction = q.S32();
        p->pathOriginX = q.F32();
        p->pathOriginY = q.F32();
        p->timeline_index = q.S32();
        p->timelinePrevious = q.F32();
        p->timeline_position = q.F32();
        p->timeline_speed = q.F32();
    }
    const uint8_t* tail = in.Block(kRecordTailBytes);
    if (tail == nullptr) return false;
    // Two bytes, read as signed 16-bit: FF FF gives -1. The float after them starts at offset 2,
    // which makes up the 6 tail bytes.
    i->hoverState = static_cast<int16_t>(ByteOrder_LoadLE(tail, 2));
    RollbackRecordCursor t{tail + 2};
    i->skeletonFrameCount = t.F32();
    return ReadInstanceMembers(in, instance);
}

// Fills in the references to instances that did not exist when their values were read, so it must
// run after the last record. With `report` the first instance still missing is logged and ends the
// load; without it, such values simply stay null objects. The list is emptied in each case, so no
// slot address outlives the call.
bool DeserializeContext::ResolvePendingInstances(bool report)
{
    for (const PendingInstanceRef& pending : m_pending)
    {
        QFLObject* found = InstanceIdMap_Find(pending.id);
        if (found != nullptr)
        {
            if (pending.slot != nullptr) SetLoadedObject(pending.slot, found, nullptr);
            continue;
        }
        if (report)
        {
            KQError("Couldn't find instance %d of object %d (%s) referenced in rollback data.", pending.id,
                    pending.objectIndex, Object_GetName(pending.objectIndex));
            m_pending.clear();
            return false;
        }
    }
    m_pending.clear();
    return true;
}

// ---- Loads ----------------------------------------------------------------------------------------

QFLObject* Rollback_NewPlainStruct(RValue* out)
{
    QFLObject* object = RValue_NewStruct(out);
    Struct_InitPlain(object);
    return object;
}

namespace
{
// A new instance of the current room for a record, under the listed id when no instance holds it.
Instance* CreateLoadedInstance(CRoom* room, int32_t id)
{
    if (id >= 0 && InstanceIdMap_Find(id) == nullptr) return room->CreateInstanceWithId(id, Object_InternalIndex, 0, 0);
    return room->CreateInstance(Object_InternalIndex, 0, 0);
}

// Puts a restored instance back on its layer when the room's element for it lies elsewhere.
void ReplaceLoadedOnLayer(CRoom* room, Instance* instance)
{
    // Mostly the element is where the instance says: the layer is looked up only when it is not.
    if (instance->layer == -1 || Layer_GetInstanceLayerID(room, instance->m_id) == instance->layer) return;
    CLayer* layer = Layer_GetFromID(room, instance->layer);
    if (layer != nullptr) Layer_AddInstance(room, layer, instance);
}
} // namespace

// Brings the room's managed instances in line with the saved ones. It sorts the live instances
// into listed and surplus, destroys the surplus, then reads the records in the order of `ids`,
// reusing the live instance of an id or making one. Without a list no live instance is matched and
// every record makes a new one. Waiting references are resolved last, and one that cannot be
// resolved makes the result false.
bool Rollback_ReadInstances(RollbackReader& in, const std::vector<int32_t>* ids, int64_t frame)
{
    CRoom* room = Run_Room;
    if (room == nullptr) return false;
    // Sorted lists rather than hashed sets: a load runs every frame of a sync test, over a few dozen
    // instances. `live` pairs a listed id with its live instance (a later one of the same id wins).
    std::vector<int32_t> listed;
    if (ids != nullptr) listed.assign(ids->begin(), ids->end());
    // The instance walk mostly met the instances in id order when they were saved and meets them so
    // now: the lists are sorted only when they are not already.
    if (!std::is_sorted(listed.begin(), listed.end())) std::sort(listed.begin(), listed.end());
    std::vector<std::pair<int32_t, Instance*>> live;
    live.reserve(listed.size());
    std::vector<Instance*> doomed;
    // Whether an id is listed: looked for first just after the last one found, where the walk's
    // next listed id mostly is.
    size_t nextListed = 0;
    // With listed {3, 5, 9} and a walk over 3, 4, 5: 3 matches at once and moves the hint to 5; 4
    // misses there and in the binary search, leaving the hint alone; 5 then matches at once. The
    // hint saves time only and does not change the answer.
    const auto isListed = [&listed, &nextListed](int32_t id)
    {
        if (nextListed < listed.size() && listed[nextListed] == id)
        {
            ++nextListed;
            return true;
        }
        const auto at = std::lower_bound(listed.begin(), listed.end(), id);
        if (at == listed.end() || *at != id) return false;
        nextListed = static_cast<size_t>(at - listed.begin()) + 1;
        return true;
    };
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(-3, nullptr, nullptr, false);
    // Instances are only gathered here and destroyed after the walk, so the walk does not run over
    // instances that vanish under it. An unlisted instance already marked for deferred destruction
    // at or before the loaded frame is left to that: loading frame 10, a mark from frame 8 stays,
    // while one from frame 12 puts it among the doomed.
    for (QFLObject* object = it.Current(at); object != nullptr; it.Next(&at), object = it.Current(at))
    {
        Instance* instance = Instance_From(object);
        if (instance == nullptr || (instance->m_instanceFlags & INSTANCE_MANAGED) == 0) continue;
        if (isListed(instance->m_id))
            live.emplace_back(instance->m_id, instance);
        else if ((instance->m_instanceFlags & INSTANCE_DEFERRED_DESTROY) == 0 || instance->deferredDestroyFrame > frame)
            doomed.push_back(instance);
    }
    const auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
    // The sort has to be stable: instances of equal id must keep the order of the walk, because
    // findLive takes the last of a run as the later one.
    if (!std::is_sorted(live.begin(), live.end(), byId)) std::stable_sort(live.begin(), live.end(), byId);
    // The live instance of an id (the last of its run): looked for first just after the last one
    // found, where the list's next id mostly is.
    size_t nextLive = 0;
    auto findLive = [&live, &nextLive](int32_t id) -> Instance*
    {
        // With live ids 3, 5, 5 and the hint at the first 5, the quick test is refused because the
        // next entry has the same id; upper_bound then lands past the second 5, and the entry
        // before it is the one returned.
        if (nextLive < live.size() && live[nextLive].first == id &&
            (nextLive + 1 == live.size() || live[nextLive + 1].first != id))
            return live[nextLive++].second;
        const auto after = std::upper_bound(live.begin(), live.end(), id,
                                            [](int32_t key, const auto& entry) { return key < entry.first; });
        if (after == live.begin() || (after - 1)->first != id) return nullptr;
        nextLive = static_cast<size_t>(after - live.begin());
        return (after - 1)->second;
    };
    // Made after the saved frame (or destroyed after it and gone from the list): Clean Up, no Destroy.
    for (Instance* instance : doomed)
    {
        Instance_SettleWithWalks();
        instance->m_instanceFlags &= ~(INSTANCE_DEFERRED_DESTROY | INSTANCE_DEFERRED_DESTROY_EVENT);
        Instance_Destroy(instance, false, true);
    }
    // One context for all records, because RefIDs run on from one instance to the next: a struct
    // held by two instances comes back as one shared struct.
    DeserializeContext context(ids != nullptr ? *ids : std::vector<int32_t>{});
    int32_t count = 0;
    if (!in.S32(&count)) return false;
    // With a list, its length and order say which records follow; the stored count governs only
    // the branch without one.
    if (ids != nullptr || count == 0)
    {
        if (ids != nullptr)
            for (int32_t id : *ids)
            {
                if (Instance* found = findLive(id))
                {
                    if (!context.ReadInstance(in, found, false)) return false;
                    ReplaceLoadedOnLayer(room, found);
                    continue;
                }
                if (!context.ReadInstance(in, CreateLoadedInstance(room, id), true)) return false;
            }
    }
    else
    {
        // Rejects a negative or oversized count before the first instance is created.
        if (!in.Fits(count, ROLLBACK_RECORD_FIXED_BYTES)) return false;
        for (int32_t n = 0; n < count; ++n)
            if (!context.ReadInstance(in, room->CreateInstance(Object_InternalIndex, 0, 0), true)) return false;
    }
    return context.ResolvePendingInstances(true);
}

// Builds copies of saved instances that stand outside the room. Each leaves the id map as soon as
// it is made, so id lookups do not find the copy. It joins `out` before its record is read, which
// lets the caller release everything with Rollback_FreeDetachedInstances after a failure as well.
// References to missing instances are tolerated here and stay null.
bool Rollback_ReadDetachedInstances(RollbackReader& in, std::vector<Instance*>* out)
{
    DeserializeContext context({});
    int32_t count = 0;
    if (!in.S32(&count) || !in.Fits(count, ROLLBACK_RECORD_FIXED_BYTES)) return false;
    for (int32_t n = 0; n < count; ++n)
    {
        auto* instance = new Instance(0, Object_InternalIndex, false, 0, 0);
        instance->LeaveIdMap();
        out->push_back(instance);
        if (!context.ReadInstance(in, instance, true)) return false;
    }
    context.ResolvePendingInstances(false);
    return true;
}

void Rollback_FreeDetachedInstances(std::vector<Instance*>* instances)
{
    for (Instance* instance : *instances)
    {
        // Weak references are detached while the object still exists, ahead of the delete. The
        // qualified name calls QFLObject's own version.
        instance->QFLObject::DetachWeakRefs();
        delete instance;
    }
    instances->clear();
}

// The blob holds, in this order, an 8-byte frame number, a 4-byte room index, the instance
// records, the previous inputs and the random state. Each part takes effect as soon as it is read,
// with no undoing if a later one fails.
bool Rollback_LoadState(const uint8_t* blob, int32_t length, const int32_t* ids, int32_t idsLength)
{
    if (length < 0 || (blob == nullptr && length > 0)) return false;
    // The reader only reads: it walks the caller's bytes in place.
    IBuffer buffer(const_cast<uint8_t*>(blob), length, buffer_fixed, 1, false);
    buffer.m_usedSize = length;
    RollbackReader in(&buffer);
    uint64_t frame = 0;
    int32_t roomIndex = 0;
    if (!in.U64(&frame)) return false;
    Run_SetRollbackFrame(static_cast<int64_t>(frame));
    if (!in.S32(&roomIndex)) return false;
    std::vector<int32_t> list;
    if (ids != nullptr)
    {
        // The list's own length bounds its count when the caller gives it.
        const int32_t count = ids[0];
        // The first word of `ids` is the count, so n ids take (n + 1) * 4 bytes: a count of 3
        // needs an idsLength of at least 16. A length below 4 is taken as not given and leaves the
        // count unbounded. The sum is formed in 64 bits so that the largest count cannot overflow.
        if (count < 0 || (idsLength >= 4 && static_cast<int64_t>(count + 1LL) * 4 > idsLength))
        {
            KQError("Rollback data ends early (malformed input?).");
            return false;
        }
        list.assign(ids + 1, ids + 1 + count);
    }
    else
    {
        // Without an id list there is nothing to match live instances against, so the saved room
        // is entered if it is another valid one and its managed instances are freed before the
        // records create new ones.
        if (roomIndex != Run_RoomIndex && roomIndex >= 0 && roomIndex < Room_GetCount()) Run_RollbackRoomSwitch(roomIndex);
        if (Run_Room != nullptr) Run_Room->FreeManagedInstances();
    }
    if (!Rollback_ReadInstances(in, ids != nullptr ? &list : nullptr, static_cast<int64_t>(frame))) return false;
    RollbackInputBuffer& inputs = RollbackInput_PreviousAll();
    if (!in.Bytes(inputs.bytes.data(), inputs.Length())) return false;
    // Read into a local first, so a blob that ends here leaves the generator as it was. The state
    // is stored as raw bytes, so writer and reader must agree on the layout of RandomState.
    RandomState random;
    if (!in.Bytes(&random, static_cast<int32_t>(sizeof(random)))) return false;
    Random_SetState(random);
    return true;
}

// Sync::LoadFrame arrives here through the callbacks with the state and id list of a ring entry.
// The arrays are only read and stay the ring's.
bool RollbackCallbacks::LoadGameState(const uint8_t* blob, int32_t length, const int32_t* ids, int32_t idsLength)
{
    return Rollback_LoadState(blob, length, ids, idsLength);
}

// ---- Room references ------------------------------------------------------------------------------

namespace
{
// Follows one value through nested structs and arrays and warns about each instance reference
// whose id is not in check->ids. It only reports and changes no value.
void CheckRoomReferenceValue(RoomReferenceCheck* check, Instance* instance, int32_t slot, const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REF:
        {
            // Only the low 32 bits of the value are the id: 0x7000186A3 gives 0x186A3, which is
            // 100003.
            const int32_t index = static_cast<int32_t>(static_cast<uint64_t>(value->v64) & 0xFFFFFFFFu);
            if (check->ids.count(index) == 0)
                g_ConsoleOutput.Output("Warning! Object referenced in variable '%s' does not exist in the current room. "
                                       "Likely caused by creating the object in a different room. This reference will "
                                       "be replaced with 'undefined' in Rollback state.\n",
                                       Code_Variable_GetName(slot));
            return;
        }
        case VALUE_OBJECT:
        {
            QFLObject* object = value->pObj;
            // Other instances are not entered, since their members belong to their own check.
            if (object == nullptr || object->m_objectKind == OBJECT_KIND_INSTANCE || object == instance) return;
            // The visited set ends the recursion when structs refer to each other in a circle, and
            // keeps a struct reached by two ways from being reported twice.
            if (!check->visited.insert(object).second) return;
            ForEachLoadedMember(object, [&](int32_t s, const RValue* v) { CheckRoomReferenceValue(check, instance, s, v); });
            return;
        }
        case VALUE_ARRAY:
        {
            const QFLArray* array = value->pArray;
            // The set holds objects, so an array is remembered by its holder. Its elements are
            // checked under the slot of the variable holding the array, which is the name the
            // warning then shows.
            if (array == nullptr || !check->visited.insert(array->holder).second) return;
            for (int32_t i = 0; i < array->length && array->items != nullptr; ++i)
                CheckRoomReferenceValue(check, instance, slot, &array->items[i]);
            return;
        }
        default:
            return;
    }
}
} // namespace

// The visited set lives in `check`, so a caller that uses one check for several instances has a
// struct they share walked only once, under the first of them.
void Rollback_CheckRoomReferences(RoomReferenceCheck* check, Instance* instance)
{
    ForEachLoadedMember(instance, [&](int32_t slot, const RValue* v) { CheckRoomReferenceValue(check, instance, slot, v); });
}
