/*
 * Implements a growable list, a stack and a queue of script values, each over one resizable block
 * of slots. A store first makes sure the container has a collector holder if the value needs one,
 * then opens a holder scope and assigns, so the assignment runs with the container as its context.
 * Calls that may grow the block first copy the incoming value, since the caller may pass a pointer
 * into that same block. Elements that move within a block move bitwise, which leaves reference
 * counts alone but obliges the code to neutralise the duplicate left behind. The text readers
 * check version and counts before they touch the old contents.
 */
#include "Support/DS_List.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Support/DS_Compare.h"
#include "Support/DS_Tables.h"
#include "Support/DS_TablesLock.h"

namespace
{
// Reads `n` values of a text into slots 0..n-1 of a block that holds n real 0s.
void ReadListValues(DsTextReader& reader, RValue* slots, int32_t n, DsCollectorHolder** holder,
                    int32_t kind, void* container)
{
    // The holder is ensured before the scope opens because this value may be the one that creates
    // it, and the scope must see the new pointer. The temporary drops its own reference at the end
    // of each pass, leaving the slot as owner.
    for (int32_t i = 0; i < n; ++i)
    {
        RValue value;
        ReadValue(&value, &reader.Stream(), reader.Mode());
        DsCollectorHolder_Ensure(holder, DsValue_NeedsHolder(&value), kind, container);
        DsHolderScope scope(*holder);
        DsValue_Assign(&slots[i], &value);
    }
}

// Copies n source slots into the destination's, with the destination's holder as the context.
void CopyListSlots(RValue* destination, const RValue* source, int32_t n, DsCollectorHolder* holder)
{
    // One scope serves the whole loop: the caller has already settled the holder from the
    // source's, so no slot here can create one.
    DsHolderScope scope(holder);
    for (int32_t i = 0; i < n; ++i)
        DsValue_Assign(&destination[i], &source[i]);
}

void MarkListSlots(const RValue* slots, int32_t n)
{
    if (slots == nullptr) return;
    for (int32_t i = 0; i < n; ++i)
        GC_MarkValueDirty(&slots[i]);
}
} // namespace

// ---- CDsList --------------------------------------------------------------------------------------

CDsList::~CDsList()
{
    // This extra count keeps BeingDestroyed true after Clear has undone its own, up to the end of
    // the destructor. Clear leaves the block in place, so it is freed here.
    ++m_destroyStamp;
    Clear();
    MEM_FREE(m_items);
    m_items = nullptr;
    DsCollectorHolder_Release(&m_holder);
}

void CDsList::Reserve(int64_t capacity)
{
    // A request that is not larger does nothing, and a failed resize leaves the capacity as it
    // was. Callers therefore compare the capacity again afterwards instead of reading a result.
    if (capacity <= m_capacity) return;
    if (!DsValue_ResizeBlock(&m_items, m_capacity, capacity)) return;
    m_capacity = static_cast<int32_t>(capacity);
}

void CDsList::Store(RValue* slot, const RValue* value)
{
    DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(value), eDsKind_List, this);
    DsHolderScope scope(m_holder);
    DsValue_Assign(slot, value);
}

void CDsList::Add(const RValue* value)
{
    // A real into a slot that holds a real: nothing to reference or release, no holder needed.
    if (m_count < m_capacity && (value->kind & KIND_MASK) == VALUE_REAL &&
        (m_items[m_count].kind & KIND_MASK) == VALUE_REAL)
    {
        // The whole value is copied, flags included, so marks travel with it; memmove also permits
        // the value to be that very slot.
        std::memmove(static_cast<void*>(&m_items[m_count]), value, sizeof(RValue));
        ++m_count;
        return;
    }
    if (m_count >= m_capacity)
    {
        RValue copy(*value); // the value may live in the block that moves
        // The step stays 16 up to a capacity of 135 and then follows the size: a full list of 16
        // grows to 32, one of 800 to 900.
        const int64_t step = std::max<int64_t>(m_capacity / 8, 16);
        Reserve(std::min<int64_t>(static_cast<int64_t>(m_count) + step, INT32_MAX));
        if (m_count >= m_capacity) return;
        Store(&m_items[m_count], &copy);
    }
    else
        Store(&m_items[m_count], value);
    ++m_count;
}

void CDsList::Insert(int32_t index, const RValue* value)
{
    if (index < 0 || index > m_count) return;
    RValue copy(*value); // the value may be an element that the shift moves
    if (m_count >= m_capacity)
    {
        Reserve(static_cast<int64_t>(m_count) + 16);
        if (m_count >= m_capacity) return;
    }
    // With 5 elements and index 2, slots 2 to 4 move to 3 to 5. Slot m_count is overwritten
    // without a release, which relies on spare list slots owning nothing; Delete keeps to that by
    // resetting the slot it vacates.
    std::memmove(static_cast<void*>(&m_items[index + 1]), &m_items[index],
                 static_cast<size_t>(m_count - index) * sizeof(RValue));
    // The opened slot's bytes now belong to its neighbour: it holds nothing to release.
    m_items[index].v64 = 0;
    m_items[index].flags = 0;
    m_items[index].kind = VALUE_UNSET;
    ++m_count;
    Store(&m_items[index], &copy);
}

void CDsList::Set(int32_t index, const RValue* value, RValue* old)
{
    if (index < 0)
    {
        KQError("DS_LIST index is negative (%d)\n", index);
        return;
    }
    if (index > DS_LIST_MAX_INDEX)
    {
        KQError("DS_LIST index is too large (%d)\n", index);
        return;
    }
    // Taken before the block can move and before the old value is written out, as either could
    // change what the pointer refers to.
    RValue copy(*value);
    if (index >= m_count)
    {
        const int32_t count = index + 1;
        // Index 4 on a list without capacity gives a count of 5 and a request for 21 slots. Growth
        // also starts when the count would exactly fill the block; if it then fails, the element
        // still fits, hence the strict comparison after it.
        if (count >= m_capacity)
        {
            Reserve(static_cast<int64_t>(count) + 16);
            if (count > m_capacity) return;
        }
        m_count = count;
    }
    if (old != nullptr) *old = m_items[index];
    Store(&m_items[index], &copy);
}

void CDsList::Replace(int32_t index, const RValue* value)
{
    if (index < 0 || index >= m_count)
    {
        KQError("ds_list_replace :: Trying to access an out-of-bounds index [| %d]", index);
        return;
    }
    Store(&m_items[index], value);
}

void CDsList::Delete(int32_t index)
{
    if (index < 0 || index >= m_count) return;
    // Releases the value before the shift overwrites its bytes. Unlike Clear, this does not call
    // DS_DestroyMarked for the element.
    m_items[index].Clear();
    std::memmove(static_cast<void*>(&m_items[index]), &m_items[index + 1],
                 static_cast<size_t>(m_count - index - 1) * sizeof(RValue));
    --m_count;
    // After the shift this slot still has the bytes of the element now one place lower. Resetting
    // it leaves that reference with a single owner.
    m_items[m_count].SetReal(0.0);
    m_items[m_count].flags = 0;
}

int32_t CDsList::FindIndex(const RValue* value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (RValue_Compare(&m_items[i], value, 0, g_DSPrecision) == 0) return i;
    return -1;
}

void CDsList::Sort(bool ascending)
{
    if (m_count < 2) return;
    // Positions are sorted instead of values, so comparing and moving them touches no reference.
    // Values 3, 1, 2 ascending give the order 1, 2, 0, which the loop below uses to gather the
    // slots.
    std::vector<int32_t> order(static_cast<size_t>(m_count));
    for (int32_t i = 0; i < m_count; ++i)
        order[static_cast<size_t>(i)] = i;
    const RValue* items = m_items;
    if (ascending)
        std::stable_sort(order.begin(), order.end(),
                         [items](int32_t a, int32_t b) { return RValue_SortLess(&items[a], &items[b]); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [items](int32_t a, int32_t b) { return RValue_SortLess(&items[b], &items[a]); });
    // A permutation: the slots move bitwise, no reference changes.
    std::vector<RValue> sorted(static_cast<size_t>(m_count));
    for (int32_t i = 0; i < m_count; ++i)
        std::memcpy(static_cast<void*>(&sorted[static_cast<size_t>(i)]), &m_items[order[static_cast<size_t>(i)]],
                    sizeof(RValue));
    std::memcpy(static_cast<void*>(m_items), sorted.data(), static_cast<size_t>(m_count) * sizeof(RValue));
    // The copies own nothing now.
    for (RValue& v : sorted)
        v.SetUndefined();
}

void CDsList::Shuffle()
{
    // Ten elements make 80 swaps and 160 draws; an empty list makes none. Both indices are drawn
    // before either is checked, so a rejected pair uses up its turn and the same number of draws.
    const int64_t swaps = static_cast<int64_t>(m_count) * 8;
    for (int64_t n = 0; n < swaps; ++n)
    {
        const int32_t i = static_cast<int32_t>(Random_NextInt(m_count));
        const int32_t j = static_cast<int32_t>(Random_NextInt(m_count));
        if (i < 0 || i >= m_count)
        {
            g_ConsoleOutput.Output("ind1=%d", i);
            continue;
        }
        if (j < 0 || j >= m_count)
        {
            g_ConsoleOutput.Output("ind2=%d", j);
            continue;
        }
        RValue t;
        std::memcpy(static_cast<void*>(&t), &m_items[i], sizeof(RValue));
        std::memcpy(static_cast<void*>(&m_items[i]), &m_items[j], sizeof(RValue));
        std::memcpy(static_cast<void*>(&m_items[j]), &t, sizeof(RValue));
        // The bytes of t now belong to slot j, so t must forget them or its destructor would
        // release a value the list still holds.
        t.SetUndefined();
    }
}

void CDsList::Clear()
{
    // The lock is taken inline: a clear is often one of a list in hand, under the lock already.
    DsMutexInlineScope lock;
    // A list that holds nothing, has no block and no holder (a list cleared each frame that nothing
    // was added to since) has nothing to release: the clear below would leave it as it is.
    if (Bare()) return;
    // A counter and not a flag, so that a Clear called by the destructor does not end the
    // destructor's own mark.
    ++m_destroyStamp;
    // The nested containers go first, while the slots still hold the values and marks that name
    // them; the release below wipes both.
    for (int32_t i = 0; i < m_count; ++i)
        DS_DestroyMarked(&m_items[i]);
    DsValue_ReleaseBlock(m_items, m_capacity);
    m_count = 0;
    DsCollectorHolder_Release(&m_holder);
    --m_destroyStamp;
}

void CDsList::Assign(const CDsList* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    // The source's holder stands in for a look at its values: if it has one, this list gets its
    // own before the copy.
    DsCollectorHolder_Ensure(&m_holder, source->m_holder != nullptr, eDsKind_List, this);
    if (!DsValue_ResizeBlock(&m_items, m_capacity, source->m_capacity)) return;
    m_capacity = source->m_capacity;
    m_count = source->m_count;
    CopyListSlots(m_items, source->m_items, m_capacity, m_holder);
}

void CDsList::Write(char** text) const
{
    SupportStream stream;
    DsText_Begin(&stream, DS_VERSION_LIST);
    stream.WriteU32(static_cast<uint32_t>(m_count));
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(&stream, &m_items[i]);
    DsText_Finish(&stream, text);
}

bool CDsList::Read(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_VERSION_LIST, legacy);
    if (!reader.Accepted()) return false;
    int32_t n = 0;
    // The text must be able to hold n values before anything is cleared or allocated, so an
    // inflated count is refused with the list intact.
    if (!reader.ReadCount(&n) || !reader.Holds(n)) return false;
    Clear();
    if (!DsValue_ResizeBlock(&m_items, m_capacity, n)) return false;
    m_capacity = n;
    ReadListValues(reader, m_items, n, &m_holder, eDsKind_List, this);
    m_count = n;
    return true;
}

void CDsList::MarkValues() const
{
    MarkListSlots(m_items, m_count);
}

// ---- CDsStack -------------------------------------------------------------------------------------

CDsStack::~CDsStack()
{
    Clear();
}

void CDsStack::Push(const RValue* value)
{
    if (m_count >= m_capacity)
    {
        RValue copy(*value);
        // The new capacity exceeds the count, so the nested Push takes the direct path and the
        // recursion is one level deep. The copy keeps a call such as Push(Top()) valid across the
        // move.
        if (!DsValue_ResizeBlock(&m_items, m_capacity, static_cast<int64_t>(m_count) + 16)) return;
        m_capacity = m_count + 16;
        Push(&copy);
        return;
    }
    DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(value), eDsKind_Stack, this);
    DsHolderScope scope(m_holder);
    DsValue_Assign(&m_items[m_count], value);
    ++m_count;
}

RValue* CDsStack::Pop()
{
    if (m_count <= 0) return nullptr;
    // The slot keeps its value, so the returned pointer can be read until a later Push assigns
    // over it.
    --m_count;
    return &m_items[m_count];
}

RValue* CDsStack::Top() const
{
    return m_count > 0 ? &m_items[m_count - 1] : nullptr;
}

void CDsStack::Clear()
{
    DsValue_FreeBlock(m_items, m_capacity);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
    DsCollectorHolder_Release(&m_holder);
}

void CDsStack::Assign(const CDsStack* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    DsCollectorHolder_Ensure(&m_holder, source->m_holder != nullptr, eDsKind_Stack, this);
    if (!DsValue_ResizeBlock(&m_items, m_capacity, source->m_capacity)) return;
    m_capacity = source->m_capacity;
    m_count = source->m_count;
    CopyListSlots(m_items, source->m_items, m_capacity, m_holder);
}

void CDsStack::Write(char** text) const
{
    SupportStream stream;
    DsText_Begin(&stream, DS_VERSION_STACK);
    stream.WriteU32(static_cast<uint32_t>(m_count));
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(&stream, &m_items[i]);
    DsText_Finish(&stream, text);
}

bool CDsStack::Read(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_VERSION_STACK, legacy);
    if (!reader.Accepted()) return false;
    int32_t n = 0;
    if (!reader.ReadCount(&n) || !reader.Holds(n)) return false;
    Clear();
    // Clear has freed the block, so the old size is 0 here, whereas the list's Read passes the
    // capacity its Clear keeps.
    if (!DsValue_ResizeBlock(&m_items, 0, n)) return false;
    m_capacity = n;
    ReadListValues(reader, m_items, n, &m_holder, eDsKind_Stack, this);
    m_count = n;
    return true;
}

void CDsStack::MarkValues() const
{
    // Popped slots still hold their values, so marking stops at the capacity and not at the count.
    MarkListSlots(m_items, m_capacity);
}

// ---- CDsQueue -------------------------------------------------------------------------------------

CDsQueue::~CDsQueue()
{
    Clear();
    MEM_FREE(m_items);
    m_items = nullptr;
}

void CDsQueue::Enqueue(const RValue* value)
{
    if (m_tail >= m_capacity)
    {
        RValue copy(*value);
        // Growth counts from the tail: slots before the head are not reused here, but become free
        // when Dequeue compacts.
        if (!DsValue_ResizeBlock(&m_items, m_capacity, static_cast<int64_t>(m_tail) + 16)) return;
        m_capacity = m_tail + 16;
        Enqueue(&copy);
        return;
    }
    DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(value), eDsKind_Queue, this);
    DsHolderScope scope(m_holder);
    DsValue_Assign(&m_items[m_tail], value);
    ++m_tail;
}

RValue* CDsQueue::Dequeue()
{
    if (m_head >= m_tail) return nullptr;
    const int32_t front = m_head;
    ++m_head;
    // With tail 33 and front 16, the 16 live slots 17 to 32 move to 0 to 15, leaving head 0 and
    // tail 16. The half-tail condition keeps the live count no greater than front, so the two
    // ranges cannot overlap and memcpy is allowed.
    if (front >= 16 && front >= m_tail / 2)
    {
        // The live elements move to slot 0 onward. Those slots lie below the front slot (which keeps
        // the returned value), so they only hold dequeued values: those are released first.
        const int32_t n = m_tail - m_head;
        for (int32_t i = 0; i < n; ++i)
            m_items[i].Clear();
        std::memcpy(static_cast<void*>(m_items), &m_items[m_head], static_cast<size_t>(n) * sizeof(RValue));
        // The moved values now belong to the low slots; their old places are reset so that no
        // value has two owners.
        for (int32_t i = m_head; i < m_tail; ++i)
        {
            m_items[i].SetReal(0.0);
            m_items[i].flags = 0;
        }
        m_tail -= m_head;
        m_head = 0;
    }
    // After a compaction this slot can lie at or past the new tail, as slot 16 does in the case
    // above, where the next Enqueue would overwrite it. The caller must finish with the value
    // first.
    return &m_items[front];
}

RValue* CDsQueue::Head() const
{
    return m_head < m_tail ? &m_items[m_head] : nullptr;
}

RValue* CDsQueue::Tail() const
{
    return m_head < m_tail ? &m_items[m_tail - 1] : nullptr;
}

void CDsQueue::Clear()
{
    DsValue_ReleaseBlock(m_items, m_capacity);
    m_tail = 0;
    m_head = 0;
    // The block is kept but counts as having no slots, so the next Enqueue goes through the
    // resize.
    m_capacity = 0;
    DsCollectorHolder_Release(&m_holder);
}

void CDsQueue::Assign(const CDsQueue* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    DsCollectorHolder_Ensure(&m_holder, source->m_holder != nullptr, eDsKind_Queue, this);
    if (!DsValue_ResizeBlock(&m_items, m_capacity, source->m_capacity)) return;
    m_capacity = source->m_capacity;
    m_tail = source->m_tail;
    m_head = source->m_head;
    // Copies up to the capacity because the live elements start at the head, not at slot 0, and
    // both positions are taken over unchanged.
    CopyListSlots(m_items, source->m_items, m_capacity, m_holder);
}

void CDsQueue::Write(char** text) const
{
    SupportStream stream;
    DsText_Begin(&stream, DS_VERSION_QUEUE);
    // Tail, head and slot count precede the values, and dequeued and spare slots are written too.
    // Three values enqueued and one dequeued give 3, 1, 16 and then 16 values.
    stream.WriteU32(static_cast<uint32_t>(m_tail));
    stream.WriteU32(static_cast<uint32_t>(m_head));
    stream.WriteU32(static_cast<uint32_t>(m_capacity));
    for (int32_t i = 0; i < m_capacity; ++i)
        WriteValue(&stream, &m_items[i]);
    DsText_Finish(&stream, text);
}

bool CDsQueue::Read(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_VERSION_QUEUE, legacy);
    if (!reader.Accepted()) return false;
    int32_t tail = 0;
    int32_t head = 0;
    int32_t slots = 0;
    if (!reader.ReadCount(&tail) || !reader.ReadCount(&head) || !reader.ReadCount(&slots)) return false;
    if (head > tail || tail > slots || !reader.Holds(slots)) return false;
    DsValue_ReleaseBlock(m_items, m_capacity);
    DsCollectorHolder_Release(&m_holder);
    if (!DsValue_ResizeBlock(&m_items, m_capacity, slots)) return false;
    m_capacity = slots;
    m_tail = tail;
    m_head = head;
    ReadListValues(reader, m_items, slots, &m_holder, eDsKind_Queue, this);
    return true;
}

void CDsQueue::MarkValues() const
{
    MarkListSlots(m_items, m_capacity);
}
