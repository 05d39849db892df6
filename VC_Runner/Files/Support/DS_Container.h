// What the six data-structure containers share: the collector holder that lets the collector reach
// the values a container stores, the value store every container uses, and the framing of their
// texts (version word and header counts over the value stream, as hexadecimal text).
//
// Containers store values by value assignment: the slot's old value is released and the new one
// gains a reference. A container gets its holder the first time it stores a value the collector has
// to see (an array, a struct or an accessor), and its stores run with the holder as the collector's
// current container.
#pragma once

#include <cstdint>

#include "Object/QFLObject.h"
#include "Support/DS_ValueStream.h"
#include "Support/Support_Stream.h"

// The container a holder serves.
enum DsContainerKind : int32_t
{
    eDsKind_None = -1, // given up
    eDsKind_Map = 1,
    eDsKind_List = 2,
    eDsKind_Stack = 3,
    eDsKind_Queue = 4,
    eDsKind_Grid = 5,
    eDsKind_Priority = 6,
};

// Marks of a value stored in a list or a map: the value is the index of a nested map (bit 31) or
// list (bit 30) that the container owns. They never leave the container.
constexpr uint32_t DS_MARK_MAP = 0x80000000u;
constexpr uint32_t DS_MARK_LIST = 0x40000000u;
constexpr uint32_t DS_MARKS = DS_MARK_MAP | DS_MARK_LIST;

// The collected object through which the collector sees a container's values. It is a root while
// its container keeps it; a container that is cleared or destroyed gives it up, after which it marks
// nothing and is no root: the collector frees it, or it waits among a few spares for the next
// container that needs a holder.
class DsCollectorHolder : public QFLObject
{
  public:
    // Registers the holder with the collector and adds it to the root set.
    DsCollectorHolder(int32_t containerKind, void* container);

    // Marks the holder and, when that marked it, the values of its container.
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // Clear the (empty) members and delete the holder.
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    // Leaves the root set and forgets the container (kind -1).
    void GiveUp();

    int32_t m_containerKind;
    void* m_container;
};

// Gives up *holder, if any, and nulls it. DsCollectorHolder_Ensure hands out a spare before it makes
// a new holder.
void DsCollectorHolder_Release(DsCollectorHolder** holder);

// Copies the payload of a string, array or struct value with the reference the copy needs (the
// destination's kind word and flags are already the source's): a string gains a reference count,
// a struct goes through the write barrier against the current collector container, an array gains
// a count and an owner stamp while copy-on-write is on and goes through the barrier.
void RValue_CopyPayload(RValue* destination, const RValue* source);

// True when storing the value needs the container's holder.
inline bool DsValue_NeedsHolder(const RValue* value)
{
    const uint32_t k = value->kind & KIND_MASK;
    return k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR;
}

// The slot becomes a copy of the value (kind word, marks and flags included); the old value is
// released after the copy is taken, so a value that lives in the slot itself, or is held only by
// it, survives.
void DsValue_Assign(RValue* slot, const RValue* value);

// Pushes a holder as the collector's current container for the life of the scope (nothing for a
// null holder).
class DsHolderScope
{
  public:
    explicit DsHolderScope(DsCollectorHolder* holder);
    ~DsHolderScope();
    DsHolderScope(const DsHolderScope&) = delete;
    DsHolderScope& operator=(const DsHolderScope&) = delete;

  private:
    bool m_pushed;
};

// Makes *holder for the container when it has none and `needed` is true.
void DsCollectorHolder_Ensure(DsCollectorHolder** holder, bool needed, int32_t containerKind,
                              void* container);

// Releases every value of a block of n slots and zeroes it (the real 0).
void DsValue_ReleaseBlock(RValue* block, int64_t n);
// Releases every value of a block of n slots and frees the block (null: nothing).
void DsValue_FreeBlock(RValue* block, int64_t n);
// Resizes *block from `oldCount` to `newCount` slots through the memory manager; the values beyond
// the new size are released first and grown slots read as the real 0; a count of 0 frees it (null).
// False, with the block as it was, when it cannot grow.
bool DsValue_ResizeBlock(RValue** block, int64_t oldCount, int64_t newCount);

// ---- Texts ----------------------------------------------------------------------------------------

// The version words of each kind: written x03, read x01 to x03.
constexpr uint32_t DS_VERSION_STACK = 103;
constexpr uint32_t DS_VERSION_QUEUE = 203;
constexpr uint32_t DS_VERSION_LIST = 303;
constexpr uint32_t DS_VERSION_MAP = 403;
constexpr uint32_t DS_VERSION_PRIORITY = 503;
constexpr uint32_t DS_VERSION_GRID = 603;

// The smallest value record in any read mode (its kind word): a count of records in a text is never
// taken beyond the bytes that remain divided by this.
constexpr int64_t DS_TEXT_MIN_RECORD_BYTES = 4;

// A container text being read: the decoded bytes and the read mode of its version.
class DsTextReader
{
  public:
    // Decodes the text's leading run of hexadecimal pairs and reads the version word. Accepted when
    // it is one of the three versions of `currentVersion` (current - 2 .. current).
    DsTextReader(const char* text, uint32_t currentVersion, bool legacy);

    bool Accepted() const { return m_accepted; }
    DSReadMode Mode() const { return m_mode; }
    SupportStream& Stream() { return m_stream; }
    // The next header word as a count: false (and a count of 0) when it is 2^31 or more.
    bool ReadCount(int32_t* count);
    // True when the bytes that remain can hold `records` value records.
    bool Holds(int64_t records) const;

  private:
    SupportStream m_stream;
    DSReadMode m_mode = eDSRead_Current;
    bool m_accepted = false;
};

// Starts the stream of a container text with its version word.
void DsText_Begin(SupportStream* stream, uint32_t version);
// *text receives the stream as hexadecimal text (a new block the caller frees with MEM_FREE).
void DsText_Finish(const SupportStream* stream, char** text);
