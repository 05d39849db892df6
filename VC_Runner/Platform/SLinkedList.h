// The engine's doubly linked list of pointers: nodes {next, prev, item} from the memory manager,
// appends at the tail, a count. The list does not own the items. A removed node is kept for the
// next append (an instance deactivated and activated again each frame costs no allocation); Clear
// gives every node back.
//
// Beside the links the list keeps its nodes' order in an array: its first `ordered` entries are the
// list's first nodes, in order, each with the node's item. An append keeps the array whole while it
// is; a removal shortens it to the removed node's place and counts itself; a walk (Walk) steps
// through the array while no removal happened since it started, which is where node->next would
// take it, and lengthens the array as it passes its end. A long walk then reads consecutive memory
// instead of following one link after the other, and reads no node.
#pragma once

#include <cstdint>
#include <cstring>

#include "Platform/MemoryManager.h"

template <typename T> struct SLinkedList
{
    struct Node
    {
        Node* next;
        Node* prev;
        T* item;
    };

    Node* first = nullptr;
    Node* last = nullptr;
    int32_t count = 0;
    Node* spare = nullptr; // removed nodes, linked through prev, for the next appends
    // An entry of the array: a node and its item (a node's item changes only when an append takes
    // it again, which puts it past every entry that may be trusted).
    struct Entry
    {
        Node* node;
        T* item;
    };
    // The nodes in order, room for at least `count`; the first `ordered` are the list's first.
    // Walks of a list they may not change lengthen it too.
    mutable Entry* order = nullptr;
    int32_t orderCapacity = 0;
    mutable int32_t ordered = 0;
    // Removals and clears so far: a walk that started before one no longer trusts the array.
    uint64_t removals = 0;

    // A walk's place: the node it stands on and its item as the step gave it, that node's place in
    // the list and the removal count at its start.
    struct Walk
    {
        Node* node = nullptr;
        T* item = nullptr;
        int32_t place = 0;
        uint64_t removals = 0;
    };

    SLinkedList() = default;
    ~SLinkedList() { Clear(); }
    SLinkedList(const SLinkedList&) = delete;
    SLinkedList& operator=(const SLinkedList&) = delete;

    void Append(T* item)
    {
        Node* node = spare;
        if (node != nullptr)
            spare = node->prev;
        else
            node = static_cast<Node*>(MEM_ALLOC(sizeof(Node)));
        if (count == orderCapacity) GrowOrder();
        if (ordered == count && ordered < orderCapacity) order[ordered++] = Entry{node, item};
        node->next = nullptr;
        node->item = item;
        node->prev = last;
        if (last != nullptr)
            last->next = node;
        else
            first = node;
        last = node;
        ++count;
    }
    // Removes a node holding the item, searching from both ends at once (so the oldest and the newest
    // items go in constant time); false when there is none.
    bool Remove(T* item)
    {
        Node* front = first;
        Node* back = last;
        if (front == nullptr) return false;
        // The first and the last node, the search's first step, unlink knowing which end they are.
        if (front->item == item)
        {
            first = front->next;
            (first != nullptr ? first->prev : last) = nullptr;
            Retire(front, 0);
            return true;
        }
        if (back->item == item)
        {
            last = back->prev;
            last->next = nullptr;
            Retire(back, count - 1);
            return true;
        }
        for (int32_t step = 1; front != back && front->next != back; ++step)
        {
            front = front->next;
            back = back->prev;
            Node* n = front->item == item ? front : back->item == item ? back : nullptr;
            if (n != nullptr)
            {
                n->prev->next = n->next;
                n->next->prev = n->prev;
                Retire(n, n == front ? step : count - 1 - step);
                return true;
            }
        }
        return false;
    }
    bool Contains(const T* item) const
    {
        for (Node* n = first; n != nullptr; n = n->next)
            if (n->item == item) return true;
        return false;
    }
    // Frees every node, the kept ones too.
    void Clear()
    {
        for (Node* n = first; n != nullptr;)
        {
            Node* next = n->next;
            MEM_FREE(n);
            n = next;
        }
        for (Node* n = spare; n != nullptr;)
        {
            Node* next = n->prev;
            MEM_FREE(n);
            n = next;
        }
        MEM_FREE(order);
        order = nullptr;
        first = last = spare = nullptr;
        count = orderCapacity = ordered = 0;
        ++removals;
    }

    // The node after the walk's node where the array holds it (no removal since the walk started
    // and the array reaching past the walk's place); null otherwise, where the link tells.
    Node* OrderedNext(const Walk& walk) const
    {
        const int32_t place = walk.place + 1;
        return InOrder(walk, place) ? order[place].node : nullptr;
    }
    // True when the array's entry `place` is the node there for the walk: no removal since it
    // started, and the array reaching that far.
    bool InOrder(const Walk& walk, int32_t place) const
    {
        return walk.removals == removals && place < ordered;
    }
    // The item `ahead` places past the walk's node where the array holds it (to fetch its memory
    // early); null otherwise.
    T* ItemAhead(const Walk& walk, int32_t ahead) const
    {
        const int32_t place = walk.place + ahead;
        return walk.removals == removals && place < ordered ? order[place].item : nullptr;
    }
    // The item the array holds `ahead` places past the walk's place, only to fetch its memory early:
    // after a removal it may be another node's or one no longer in the list (a fetch of it is
    // harmless), so it is not checked against the removal count. Null past the array's end.
    const T* ItemToFetch(const Walk& walk, int32_t ahead) const
    {
        const int32_t place = walk.place + ahead;
        return place < ordered ? order[place].item : nullptr;
    }
    // Starts a walk at the first node (null for an empty list).
    void StartWalk(Walk* walk) const
    {
        if (ordered == 0 && first != nullptr && orderCapacity > 0)
            order[ordered++] = Entry{first, first->item};
        walk->node = first;
        walk->item = first != nullptr ? first->item : nullptr;
        walk->place = 0;
        walk->removals = removals;
    }
    // The node after the walk's node, as node->next gives it now, taken from the array while the
    // walk may trust it; the walk's item is that node's. The walk's node must not be null.
    Node* StepWalk(Walk* walk) const
    {
        const int32_t place = walk->place + 1;
        if (InOrder(*walk, place))
        {
            const Entry& e = order[place];
            walk->place = place;
            walk->item = e.item;
            return walk->node = e.node;
        }
        Node* next = walk->node->next;
        if (walk->removals == removals)
        {
            // The walk's node ends the array: what follows it is the next entry.
            if (place == ordered && place < orderCapacity && next != nullptr)
                order[ordered++] = Entry{next, next->item};
            walk->place = place;
        }
        walk->item = next != nullptr ? next->item : nullptr;
        return walk->node = next;
    }
    // The item of the walk's node now: the one its step gave while no removal happened since the
    // walk started (the node is then still in the list and holds it), else the node's own.
    T* WalkItem(const Walk& walk) const { return walk.removals == removals ? walk.item : walk.node->item; }

  private:
    // The end of a removal: the unlinked node at `place` goes onto the spare nodes, kept through
    // prev: next and item stay as they were, so that a walk standing on the node when it goes still
    // steps on to what followed it.
    void Retire(Node* n, int32_t place)
    {
        if (place < ordered) ordered = place;
        ++removals;
        n->prev = spare;
        spare = n;
        --count;
    }
    void GrowOrder()
    {
        const int32_t capacity = orderCapacity < 8 ? 8 : orderCapacity * 2;
        Entry* grown = static_cast<Entry*>(MEM_ALLOC(sizeof(Entry) * static_cast<size_t>(capacity)));
        if (grown == nullptr) return; // the array stays as it is; walks follow the links past it
        if (ordered > 0)
            std::memcpy(static_cast<void*>(grown), order, sizeof(Entry) * static_cast<size_t>(ordered));
        MEM_FREE(order);
        order = grown;
        orderCapacity = capacity;
    }
};
