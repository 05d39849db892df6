/*
 * Holds pairs in two parallel blocks: slot i of m_values belongs with slot i of m_priorities, and
 * the first m_count slots are the entries. Searches by value go through FindValue and searches by
 * rank through Best; both scan from slot 0, so the earlier of two equal entries wins. Methods that
 * store new values call DsCollectorHolder_Ensure first and then assign under a DsHolderScope. The
 * pointers that the Find methods return lead into the blocks, so a later change to the container
 * can move or overwrite what they point at.
 */
#include "Support/DS_Priority.h"

#include <cstring>

#include "Code/Code_GC.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Compare.h"

CDsPriority::~CDsPriority()
{
    Clear();
}

void CDsPriority::Add(const RValue* value, const RValue* priority)
{
    // Copies are taken first because the arguments may point into these very blocks, as the result
    // of FindPriority does, and the resize below may move them.
    RValue v(*value);
    RValue p(*priority);
    if (m_count >= m_valueCapacity)
    {
        const int64_t capacity = static_cast<int64_t>(m_count) + 16;
        if (!DsValue_ResizeBlock(&m_values, m_valueCapacity, capacity)) return;
        m_valueCapacity = static_cast<int32_t>(capacity);
        if (!DsValue_ResizeBlock(&m_priorities, m_priorityCapacity, capacity)) return;
        m_priorityCapacity = static_cast<int32_t>(capacity);
    }
    DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(&v) || DsValue_NeedsHolder(&p), eDsKind_Priority,
                             this);
    DsHolderScope scope(m_holder);
    DsValue_Assign(&m_values[m_count], &v);
    DsValue_Assign(&m_priorities[m_count], &p);
    ++m_count;
}

int32_t CDsPriority::FindValue(const RValue* value) const
{
    // Equality is that of RValue_Compare within g_DSPrecision, so reals that differ by less than
    // the precision can match. Of duplicate values only the lowest slot is found.
    for (int32_t i = 0; i < m_count; ++i)
        if (RValue_Compare(&m_values[i], value, 0, g_DSPrecision) == 0) return i;
    return -1;
}

void CDsPriority::ChangePriority(const RValue* value, const RValue* priority)
{
    const int32_t i = FindValue(value);
    // An absent value is ignored, not added. A present one keeps its slot, and so its place among
    // entries of equal priority.
    if (i < 0) return;
    DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(&m_values[i]) || DsValue_NeedsHolder(priority),
                             eDsKind_Priority, this);
    DsHolderScope scope(m_holder);
    DsValue_Assign(&m_priorities[i], priority);
}

RValue* CDsPriority::FindPriority(const RValue* value) const
{
    const int32_t i = FindValue(value);
    return i >= 0 ? &m_priorities[i] : nullptr;
}

void CDsPriority::DeleteValue(const RValue* value)
{
    const int32_t i = FindValue(value);
    if (i < 0) return;
    m_values[i].Clear();
    m_priorities[i].Clear();
    // Removing B from A, B, C, D leaves A, D, C. The order shifts, so if C and D have equal
    // priorities, D now wins.
    const int32_t last = m_count - 1;
    {
        DsHolderScope scope(m_holder);
        DsValue_Assign(&m_values[i], &m_values[last]);
        DsValue_Assign(&m_priorities[i], &m_priorities[last]);
    }
    --m_count;
}

int32_t CDsPriority::Best(int32_t sign) const
{
    if (m_count <= 0) return -1;
    // Only a strictly better priority replaces the candidate. For priorities 3, 1, 1 and sign -1,
    // slot 1 beats slot 0 and slot 2 merely ties, so the result is 1.
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i)
    {
        const int32_t c = RValue_Compare(&m_priorities[i], &m_priorities[best], 0, g_DSPrecision);
        // Not ordered (-2) makes a new minimum, never a new maximum.
        if (sign < 0 ? c < 0 : c > 0) best = i;
    }
    return best;
}

RValue* CDsPriority::FindMin() const
{
    const int32_t i = Best(-1);
    return i >= 0 ? &m_values[i] : nullptr;
}

RValue* CDsPriority::FindMax() const
{
    const int32_t i = Best(1);
    return i >= 0 ? &m_values[i] : nullptr;
}

void CDsPriority::DeleteBest(RValue* out, int32_t sign)
{
    // Set before the search, so an empty container still gives the caller a defined result.
    out->Clear();
    out->SetReal(0.0);
    const int32_t i = Best(sign);
    if (i < 0) return;
    *out = m_values[i];
    m_values[i].Clear();
    m_priorities[i].Clear();
    const int32_t last = m_count - 1;
    // When the best entry is itself the last, clearing its slots was enough and there is nothing
    // to move. Otherwise, with four entries and the best in slot 1, slot 3 moves to slot 1 and
    // three remain.
    if (i != last)
    {
        // Bitwise: the last slots hand their references over and hold nothing afterwards.
        std::memcpy(static_cast<void*>(&m_values[i]), &m_values[last], sizeof(RValue));
        std::memcpy(static_cast<void*>(&m_priorities[i]), &m_priorities[last], sizeof(RValue));
        m_values[last].SetReal(0.0);
        m_priorities[last].SetReal(0.0);
    }
    --m_count;
}

void CDsPriority::DeleteMin(RValue* out)
{
    DeleteBest(out, -1);
}

void CDsPriority::DeleteMax(RValue* out)
{
    DeleteBest(out, 1);
}

void CDsPriority::Clear()
{
    m_count = 0;
    DsValue_FreeBlock(m_values, m_valueCapacity);
    DsValue_FreeBlock(m_priorities, m_priorityCapacity);
    m_values = nullptr;
    m_priorities = nullptr;
    m_valueCapacity = 0;
    m_priorityCapacity = 0;
    // Given up only after the blocks that hold the values are freed. With every field reset, the
    // container can be filled again.
    DsCollectorHolder_Release(&m_holder);
}

void CDsPriority::Assign(const CDsPriority* source)
{
    if (source == this) return;
    if (source == nullptr)
    {
        Clear();
        return;
    }
    // The blocks take the source's capacities, not its count, because the loops below copy every
    // slot up to them.
    if (!DsValue_ResizeBlock(&m_values, m_valueCapacity, source->m_valueCapacity)) return;
    m_valueCapacity = source->m_valueCapacity;
    if (!DsValue_ResizeBlock(&m_priorities, m_priorityCapacity, source->m_priorityCapacity)) return;
    m_priorityCapacity = source->m_priorityCapacity;
    m_count = source->m_count;
    // The source's own holder decides, which spares testing each value.
    DsCollectorHolder_Ensure(&m_holder, source->m_holder != nullptr, eDsKind_Priority, this);
    DsHolderScope scope(m_holder);
    for (int32_t i = 0; i < m_valueCapacity; ++i)
        DsValue_Assign(&m_values[i], &source->m_values[i]);
    for (int32_t i = 0; i < m_priorityCapacity; ++i)
        DsValue_Assign(&m_priorities[i], &source->m_priorities[i]);
}

void CDsPriority::Write(char** text) const
{
    SupportStream stream;
    DsText_Begin(&stream, DS_VERSION_PRIORITY);
    stream.WriteU32(static_cast<uint32_t>(m_count));
    // All priorities come before all values, the order in which Read fills its blocks; changing
    // one side alone would swap the two.
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(&stream, &m_priorities[i]);
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(&stream, &m_values[i]);
    DsText_Finish(&stream, text);
}

bool CDsPriority::Read(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_VERSION_PRIORITY, legacy);
    if (!reader.Accepted()) return false;
    int32_t n = 0;
    // Both tests come before Clear, so a refused text leaves the old entries in place. The product
    // is 64-bit because twice a large count, such as 1500000000, does not fit in 32 bits.
    if (!reader.ReadCount(&n) || !reader.Holds(2 * static_cast<int64_t>(n))) return false;
    Clear();
    if (!DsValue_ResizeBlock(&m_priorities, 0, n) || !DsValue_ResizeBlock(&m_values, 0, n))
    {
        Clear();
        return false;
    }
    // The capacities equal the count exactly, so the next Add finds the blocks full and grows them
    // to n + 16.
    m_priorityCapacity = n;
    m_valueCapacity = n;
    for (RValue* block : {m_priorities, m_values})
        for (int32_t i = 0; i < n; ++i)
        {
            RValue value;
            ReadValue(&value, &reader.Stream(), reader.Mode());
            DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(&value), eDsKind_Priority, this);
            DsHolderScope scope(m_holder);
            DsValue_Assign(&block[i], &value);
        }
    // Set last: the container counts as empty until every slot is filled.
    m_count = n;
    return true;
}

void CDsPriority::MarkValues() const
{
    // Goes by capacity, not count, as slots past the last entry can still hold values: DeleteValue
    // copies the last pair without clearing its old slots.
    for (int32_t i = 0; i < m_valueCapacity; ++i)
        GC_MarkValueDirty(&m_values[i]);
    for (int32_t i = 0; i < m_priorityCapacity; ++i)
        GC_MarkValueDirty(&m_priorities[i]);
}
