// A first-in first-out queue of objects that any thread may use: one mutex guards the deque for the
// whole of every operation, so two threads never receive the same object and none is lost.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

template <class T> class ThreadSafeQueue
{
  public:
    // Appends the object at the end.
    void Enqueue(T object)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.push_back(std::move(object));
    }
    // Removes the oldest object into *out; false (and *out untouched) when the queue is empty.
    bool Dequeue(T* out)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_items.empty()) return false;
        *out = std::move(m_items.front());
        m_items.pop_front();
        return true;
    }
    // Removes and returns the oldest object; a value-initialised T (nil for a pointer) when empty.
    T Dequeue()
    {
        T object{};
        Dequeue(&object);
        return object;
    }
    size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items.size();
    }

  private:
    mutable std::mutex m_lock;
    std::deque<T> m_items;
};
