/*
 * Keeps a process-wide queue of categorised text messages that many threads may fill and one call
 * empties. Debug_AddMessage formats and stores a text, while Debug_TakeMessages moves the waiting
 * texts into a vector and resets the count. Both hold the queue's lock while they touch it, as do
 * the two functions that report its size. The queue owns its texts from strdup until they are
 * taken.
 */
#include "Debug/Debug_Remote.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
struct DebugQueuedMessage
{
    uint32_t category;
    char* text;
};
struct DebugMessageQueue
{
    std::mutex lock;
    DebugQueuedMessage* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
DebugMessageQueue g_debugMessageQueue;

// Grows the queue when count + 1 reaches its capacity; false when no memory was had.
bool DebugMessageQueueRoom(DebugMessageQueue& q)
{
    if (q.entries != nullptr && q.count + 1 < q.capacity) return true;
    // Capacity doubles from 64. One entry stays spare: at count 63 the test 63 + 1 < 64 fails and
    // the queue grows to 128.
    const int32_t grown = q.entries == nullptr ? DEBUG_MESSAGE_FIRST_CAPACITY : q.capacity * 2;
    auto* bigger = static_cast<DebugQueuedMessage*>(std::malloc(sizeof(DebugQueuedMessage) * static_cast<size_t>(grown)));
    if (bigger == nullptr) return false;
    // Copies only the text pointers, so texts already returned to callers stay where they are.
    if (q.count > 0) std::memcpy(bigger, q.entries, sizeof(DebugQueuedMessage) * static_cast<size_t>(q.count));
    std::free(q.entries);
    q.entries = bigger;
    q.capacity = grown;
    return true;
}
} // namespace

const char* Debug_AddMessage(uint32_t category, const char* format, ...)
{
    char text[DEBUG_MESSAGE_TEXT_MAX + 1];
    // A null format therefore queues an empty text.
    text[0] = 0;
    if (format != nullptr)
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    DebugMessageQueue& q = g_debugMessageQueue;
    std::lock_guard<std::mutex> guard(q.lock);
    // Room is made before the text is duplicated, so a failure here has nothing to free.
    if (q.count >= DEBUG_MESSAGE_LIMIT || !DebugMessageQueueRoom(q)) return nullptr;
    char* copy = strdup(text);
    if (copy == nullptr) return nullptr;
    q.entries[q.count++] = {category, copy};
    return copy;
}

std::vector<DebugMessage> Debug_TakeMessages()
{
    DebugMessageQueue& q = g_debugMessageQueue;
    std::lock_guard<std::mutex> guard(q.lock);
    std::vector<DebugMessage> out;
    out.reserve(static_cast<size_t>(q.count));
    for (int32_t i = 0; i < q.count; ++i)
    {
        out.push_back({q.entries[i].category, q.entries[i].text});
        std::free(q.entries[i].text);
    }
    // The array and its capacity are kept for the next messages.
    q.count = 0;
    return out;
}

int32_t Debug_MessageCount()
{
    std::lock_guard<std::mutex> guard(g_debugMessageQueue.lock);
    return g_debugMessageQueue.count;
}

int32_t Debug_MessageCapacity()
{
    std::lock_guard<std::mutex> guard(g_debugMessageQueue.lock);
    return g_debugMessageQueue.capacity;
}
