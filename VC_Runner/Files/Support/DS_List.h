// The sequence containers of script values: CDsList (a growable array with insertion, deletion,
// search, sort and shuffle, whose entries may be marked as owning a nested map or list), CDsStack
// (last in, first out) and CDsQueue (first in, first out with a moving head and lazy compaction).
//
// Each holds its values in one block from the memory manager; grown slots read as the real 0, and a
// slot that no longer counts as an element (popped, dequeued) keeps its value until it is
// overwritten or the container cleared. Pointers handed out point into the block and stay valid
// until the container next changes. Texts are those of DS_Container.h: versions 303 (list), 103
// (stack) and 203 (queue) are written, the two before each are read too; a text that is refused
// leaves the container as it was.
#pragma once

#include <cstdint>

#include "Support/DS_Container.h"

// The highest index CDsList::Set extends a list to (a list of at most 2^26 values, 1 GiB).
constexpr int32_t DS_LIST_MAX_INDEX = (1 << 26) - 1;

class CDsList
{
  public:
    CDsList() = default;
    // Clear (which destroys marked nested containers), then frees the block.
    virtual ~CDsList();
    CDsList(const CDsList&) = delete;
    CDsList& operator=(const CDsList&) = delete;

    // Appends a copy; the block grows by max(capacity / 8, 16) when full.
    void Add(const RValue* value);
    // 0 <= index <= count: opens slot index and stores the value there; otherwise nothing.
    void Insert(int32_t index, const RValue* value);
    // Sets element index, extending the list (with real 0s) when index >= count; `old`, when given,
    // first receives a copy of the element's old value. A negative index, or one above
    // DS_LIST_MAX_INDEX, raises a script error and changes nothing.
    void Set(int32_t index, const RValue* value, RValue* old = nullptr);
    // Sets an existing element; an index out of range raises a script error.
    void Replace(int32_t index, const RValue* value);
    // 0 <= index < count: removes the element; otherwise nothing.
    void Delete(int32_t index);
    // The slot of element index, null when out of range.
    RValue* GetItem(int32_t index) const { return index >= 0 && index < m_count ? &m_items[index] : nullptr; }
    // The first element equal to the value (the container comparison), else -1.
    int32_t FindIndex(const RValue* value) const;
    // A stable sort in the containers' sort order (RValue_SortCompare); descending is the reverse
    // order, so equal elements keep their order either way. Marks move with their values.
    void Sort(bool ascending);
    // count x 8 swaps of two slots drawn from the engine's random generator.
    void Shuffle();
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Holds nothing and has neither a block nor a holder: a Clear would leave it as it is.
    bool Bare() const { return m_count == 0 && m_items == nullptr && m_holder == nullptr; }
    // Under "DsMutex": destroys the nested containers of marked elements, releases every element
    // and gives up the holder. The block stays.
    void Clear();
    // Becomes a copy of the source (marks included, so nested containers are shared); null clears.
    void Assign(const CDsList* source);
    // *text receives the list's text (freed by the caller with MEM_FREE).
    void Write(char** text) const;
    // True when the text was read (its version and counts accepted).
    bool Read(const char* text, bool legacy);

    // The collector's view: elements 0 to count - 1.
    void MarkValues() const;
    // A clear or destruction of this list is under way.
    bool BeingDestroyed() const { return m_destroyStamp != 0; }

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
    uint32_t m_destroyStamp = 0; // non-zero while a clear or destruction runs
    DsCollectorHolder* m_holder = nullptr;

  private:
    void Reserve(int64_t capacity);
    void Store(RValue* slot, const RValue* value);
};

class CDsStack
{
  public:
    CDsStack() = default;
    virtual ~CDsStack();
    CDsStack(const CDsStack&) = delete;
    CDsStack& operator=(const CDsStack&) = delete;

    void Push(const RValue* value);
    // The removed top element, null when empty.
    RValue* Pop();
    // The top element, null when empty.
    RValue* Top() const;
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Releases every slot, frees the block, gives up the holder.
    void Clear();
    void Assign(const CDsStack* source);
    void Write(char** text) const;
    bool Read(const char* text, bool legacy);

    // The collector's view: every slot up to the capacity.
    void MarkValues() const;

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
    DsCollectorHolder* m_holder = nullptr;
};

class CDsQueue
{
  public:
    CDsQueue() = default;
    virtual ~CDsQueue();
    CDsQueue(const CDsQueue&) = delete;
    CDsQueue& operator=(const CDsQueue&) = delete;

    void Enqueue(const RValue* value);
    // The removed front element, null when empty. Once the old head is at least 16 and at least
    // half the tail, the elements move down to slot 0.
    RValue* Dequeue();
    // The front and the last element, null when empty.
    RValue* Head() const;
    RValue* Tail() const;
    int32_t Size() const { return m_tail - m_head; }
    bool Empty() const { return m_head == m_tail; }
    // Releases every slot and gives up the holder; the block stays with a capacity of 0.
    void Clear();
    void Assign(const CDsQueue* source);
    void Write(char** text) const;
    // Refused unless 0 <= head <= tail <= slot count.
    bool Read(const char* text, bool legacy);

    // The collector's view: every slot up to the capacity.
    void MarkValues() const;

    int32_t m_tail = 0; // the next slot to fill
    int32_t m_head = 0; // the front element
    int32_t m_capacity = 0;
    RValue* m_items = nullptr;
    DsCollectorHolder* m_holder = nullptr;
};
