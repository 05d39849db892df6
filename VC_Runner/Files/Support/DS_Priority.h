// CDsPriority: a bag of (value, priority) pairs kept unsorted in insertion order (changed only by
// the way deletions fill holes); every minimum or maximum is a linear scan with the container
// comparison, so priorities may be any comparable values and the first of equal priorities wins.
// Texts: version 503 written, 501 to 503 read (count, the priorities, then the values).
#pragma once

#include <cstdint>

#include "Support/DS_Container.h"

class CDsPriority
{
  public:
    CDsPriority() = default;
    virtual ~CDsPriority();
    CDsPriority(const CDsPriority&) = delete;
    CDsPriority& operator=(const CDsPriority&) = delete;

    // Appends the pair; both blocks grow to count + 16 when full.
    void Add(const RValue* value, const RValue* priority);
    // The first entry whose value compares equal gets the new priority.
    void ChangePriority(const RValue* value, const RValue* priority);
    // The priority of the first entry whose value compares equal, null when none.
    RValue* FindPriority(const RValue* value) const;
    // Removes the first entry whose value compares equal; the last entry fills its slots.
    void DeleteValue(const RValue* value);
    // The value of the lowest (highest) priority entry, null when empty.
    RValue* FindMin() const;
    RValue* FindMax() const;
    // *out becomes the real 0, then, when not empty, the value of the lowest (highest) priority
    // entry, which is removed; the last entry moves into its slots.
    void DeleteMin(RValue* out);
    void DeleteMax(RValue* out);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Releases everything, frees both blocks, gives up the holder.
    void Clear();
    void Assign(const CDsPriority* source);
    void Write(char** text) const;
    bool Read(const char* text, bool legacy);

    // The collector's view: every value and priority slot up to their capacities.
    void MarkValues() const;

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    RValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    RValue* m_priorities = nullptr;
    DsCollectorHolder* m_holder = nullptr;

  private:
    // The entry of the lowest (sign -1) or highest (sign 1) priority; -1 when empty.
    int32_t Best(int32_t sign) const;
    int32_t FindValue(const RValue* value) const;
    void DeleteBest(RValue* out, int32_t sign);
};
