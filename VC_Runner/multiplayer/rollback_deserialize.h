// The reader of the rollback state blob: the load callback, which matches the room's live managed
// instances to the saved records by id (destroying those made after the saved frame, recreating
// listed ones that are gone, under their listed ids), puts every field and member back, rebuilds
// arrays, structs, methods and animation curves with their sharing, and resolves instance values
// once every record is read; the detached read of a blob's records for the printers; and the
// warning pass over references in persistent managed instances. Every read is bounds-checked: a
// blob that ends early, or holds what the writer never writes, raises a script error, leaves the
// value being read undefined and stops the read. Main thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/ByteOrder.h"

struct RValue;
class IBuffer;
class Instance;
class QFLObject;

// A bounds-checked little-endian cursor over a buffer's bytes (its size, from its position; the
// buffer's own position is not moved). A read past the end raises "Rollback data ends early
// (malformed input?)." and fails; every later read fails too. The fixed-size reads are in line:
// a state load makes some fifty of them per instance.
class RollbackReader
{
  public:
    explicit RollbackReader(IBuffer* buffer);
    bool U8(uint8_t* out) { return Bytes(out, 1); }
    bool S16(int16_t* out)
    {
        const uint8_t* at = nullptr;
        if (!Take(2, &at)) return false;
        *out = static_cast<int16_t>(ByteOrder_LoadLE(at, 2));
        return true;
    }
    bool U32(uint32_t* out)
    {
        const uint8_t* at = nullptr;
        if (!Take(4, &at)) return false;
        *out = ByteOrder_LoadLE32(at);
        return true;
    }
    bool S32(int32_t* out)
    {
        uint32_t v = 0;
        if (!U32(&v)) return false;
        *out = static_cast<int32_t>(v);
        return true;
    }
    bool U64(uint64_t* out)
    {
        const uint8_t* at = nullptr;
        if (!Take(8, &at)) return false;
        *out = ByteOrder_LoadLE32(at) | (static_cast<uint64_t>(ByteOrder_LoadLE32(at + 4)) << 32);
        return true;
    }
    bool F32(float* out)
    {
        uint32_t bits = 0;
        if (!U32(&bits)) return false;
        std::memcpy(out, &bits, 4);
        return true;
    }
    bool F64(double* out)
    {
        uint64_t bits = 0;
        if (!U64(&bits)) return false;
        std::memcpy(out, &bits, 8);
        return true;
    }
    bool Bytes(void* out, int32_t count)
    {
        const uint8_t* at = nullptr;
        if (!Take(count, &at)) return false;
        if (count > 0) std::memcpy(out, at, static_cast<size_t>(count));
        return true;
    }
    // The next `count` bytes to be parsed by the caller, null (with the end error) when fewer remain.
    const uint8_t* Block(int32_t count)
    {
        const uint8_t* at = nullptr;
        return Take(count, &at) ? at : nullptr;
    }
    // The next zero-terminated text (the zero byte must lie inside the buffer).
    bool String(std::string* out);
    // The same text in place: its first character and length (its zero byte follows it in the blob).
    bool Text(const char** text, size_t* length);
    // The next `count` bytes without moving past them, or null when fewer remain (or the reader
    // failed); Skip moves past bytes Peek gave.
    const uint8_t* Peek(int64_t count) const { return !m_failed && count <= m_end - m_at ? m_at : nullptr; }
    void Skip(int64_t count) { m_at += count; }
    // True when `count` items of at least `bytesEach` bytes can still follow; else the end error.
    bool Fits(int64_t count, int64_t bytesEach);
    int64_t Remaining() const { return m_end - m_at; }
    bool Failed() const { return m_failed; }
    // Fails the reader without a message (the caller raised its own error).
    bool Fail()
    {
        m_failed = true;
        return false;
    }

  private:
    bool Take(int32_t count, const uint8_t** at)
    {
        if (m_failed || count < 0 || count > m_end - m_at) return TakeFailed();
        *at = m_at;
        m_at += count;
        return true;
    }
    // The end error (raised once) and the failed state.
    bool TakeFailed();
    const uint8_t* m_at = nullptr;
    const uint8_t* m_end = nullptr;
    bool m_failed = false;
};

// An instance value whose instance did not exist yet when it was read.
struct PendingInstanceRef
{
    RValue* slot;
    int32_t id;
    int32_t objectIndex;
};

// The reader's state for one load, one detached read or one standalone value.
class DeserializeContext
{
  public:
    explicit DeserializeContext(std::vector<int32_t> ids) : m_ids(std::move(ids)) {}
    DeserializeContext(const DeserializeContext&) = delete;
    DeserializeContext& operator=(const DeserializeContext&) = delete;

    // Values from outside the game (another peer's bytes): methods, pointers and instance values are
    // read past and come back undefined, so that nothing they name is called or followed.
    void SetPlainValuesOnly(bool on) { m_plainOnly = on; }

    bool ReadInstance(RollbackReader& in, Instance* instance, bool create);
    bool ReadInstanceMembers(RollbackReader& in, Instance* instance);
    // One value into `out` (undefined on entry; undefined again when the read fails).
    bool ReadRValue(RollbackReader& in, Instance* current, QFLObject* container, RValue* out);
    bool ReadObject(RollbackReader& in, Instance* current, QFLObject* container, RValue* out);
    // Fills the pending instance values whose instance exists now; with `report`, one that is still
    // missing raises "Couldn't find instance %d of object %d (%s) referenced in rollback data.".
    bool ResolvePendingInstances(bool report);

  private:
    enum class Header
    {
        Final,
        New,
        Failed,
        // A method read past in plain mode: its members follow and are read past too.
        Dropped,
    };
    Header ReadReferenceHeader(RollbackReader& in, Instance* current, QFLObject* container, RValue* out,
                               int32_t objectKind);
    QFLObject* CreateObject(RValue* out, int32_t objectKind, QFLObject* container);
    bool ReadArrayContent(RollbackReader& in, Instance* current, RValue* out);
    bool ReadObjectContent(RollbackReader& in, Instance* current, QFLObject* object);
    bool ReadCurve(RollbackReader& in, QFLObject* object);
    bool ReadCurveChannel(RollbackReader& in, QFLObject* object);
    bool ReadCurvePoint(RollbackReader& in, QFLObject* object);
    // Reads a member table (count and entries) into the object; a null object reads past it.
    bool ReadMembers(RollbackReader& in, Instance* current, QFLObject* object);
    // Pending instance values recorded since `since` into `from` wait in `to` instead (null: dropped).
    void RetargetPending(size_t since, const RValue* from, RValue* to);
    // The stored reference number as an instance id.
    bool MapInstance(int32_t n, int32_t* id);
    // The variable slot of a member name, as a store by name finds it. Every record of a load
    // repeats the member names of its object, so the slots found are kept in a small table keyed by
    // the name's length and end characters (a name keeps its slot while the game runs).
    int32_t MemberSlot(const char* name, size_t length);

    struct NameSlot
    {
        std::string name;
        int32_t slot = -1;
    };
    static constexpr size_t kNameSlots = 16;
    NameSlot m_nameSlots[kNameSlots];

    std::vector<int32_t> m_ids;
    std::unordered_map<int32_t, QFLObject*> m_refs;
    std::vector<PendingInstanceRef> m_pending;
    bool m_plainOnly = false;
    // RefIDs of methods read past in plain mode (a later mention reads as undefined).
    std::unordered_set<int32_t> m_dropped;
};

// Reads the record count and the records into the current room, matching them to the live managed
// instances by the id list (s32 count then the ids; null: a full load, every record a new
// instance). `frame` is the frame being restored.
bool Rollback_ReadInstances(RollbackReader& in, const std::vector<int32_t>* ids, int64_t frame);
// Reads the record count and the records into new instances of no room, appended to `out`; the
// caller frees them with Rollback_FreeDetachedInstances (also after a failed read).
bool Rollback_ReadDetachedInstances(RollbackReader& in, std::vector<Instance*>* out);
void Rollback_FreeDetachedInstances(std::vector<Instance*>* instances);
// Restores a blob (the load callback's work).
bool Rollback_LoadState(const uint8_t* blob, int32_t length, const int32_t* ids, int32_t idsLength);

// A new empty plain struct in `out`.
QFLObject* Rollback_NewPlainStruct(RValue* out);

// The ids of the room's managed instances and the arrays and objects already checked.
struct RoomReferenceCheck
{
    std::unordered_set<int32_t> ids;
    std::unordered_set<const void*> visited;
};
// Warns on the console about every reference in the instance's members (and the structs and arrays
// they reach) that names no managed instance of the room.
void Rollback_CheckRoomReferences(RoomReferenceCheck* check, Instance* instance);
