// The engine's doubly linked list of pointers: nodes {next, prev, item} from the memory manager,
// appends at the tail, a count. The list does not own the items. A removed node is kept for the
// next append (an instance deactivated and activated again each frame costs no allocation); Clear
// gives every node back.
#pragma once

#include <cstdint>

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
        while (front != nullptr)
        {
            Node* n = front->item == item ? front : back->item == item ? back : nullptr;
            if (n != nullptr)
            {
                (n->prev != nullptr ? n->prev->next : first) = n->next;
                (n->next != nullptr ? n->next->prev : last) = n->prev;
                // Kept through prev: next and item stay as they were, so that a walk standing on
                // the node when it goes still steps on to what followed it.
                n->prev = spare;
                spare = n;
                --count;
                return true;
            }
            if (front == back || front->next == back) return false;
            front = front->next;
            back = back->prev;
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
        first = last = spare = nullptr;
        count = 0;
    }
};
