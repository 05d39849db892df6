/*
 * Keeps a sorted array of pointers, shared by all callers, so that a membership test is a binary
 * search. Equal pointers may be stored several times, and each removal takes out one, so a pointer
 * stays visited until its removals match its additions.
 */
#include "Code/Code_Visited.h"

#include <cstring>
#include <functional>

#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
const void** g_visited = nullptr;
int32_t g_visitedCount = 0;
int32_t g_visitedCapacity = 0;
} // namespace

namespace
{
// The first position whose pointer is above p (after any equal ones).
int32_t UpperBound(const void* p)
{
    // For 10, 20, 20, 30 and p = 20 this ends at 3; FindVisited then checks position 2, the last
    // equal entry.
    int32_t lo = 0;
    int32_t hi = g_visitedCount;
    while (lo < hi)
    {
        int32_t mid = (lo + hi) / 2;
        // std::less gives a total order even for unrelated pointers, which a plain < does not
        // promise.
        if (std::less<const void*>()(p, g_visited[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

int32_t FindVisited(const void* p)
{
    int32_t at = UpperBound(p) - 1;
    return (at >= 0 && g_visited[at] == p) ? at : -1;
}
} // namespace

void Code_VisitedAdd(const void* p)
{
    if (g_visitedCount == g_visitedCapacity)
    {
        // Capacity runs 10, 15, 22, 33.
        int32_t capacity = g_visitedCapacity < 10 ? 10 : g_visitedCapacity * 3 / 2;
        g_visited = static_cast<const void**>(MemoryManager::Reallocate(
            g_visited, static_cast<size_t>(capacity) * sizeof(void*), __FILE__, __LINE__));
        g_visitedCapacity = capacity;
    }
    int32_t at = UpperBound(p);
    std::memmove(g_visited + at + 1, g_visited + at,
                 static_cast<size_t>(g_visitedCount - at) * sizeof(void*));
    g_visited[at] = p;
    ++g_visitedCount;
}

void Code_VisitedRemove(const void* p)
{
    int32_t at = FindVisited(p);
    if (at < 0)
    {
        g_ConsoleOutput.Output("This should not happen\n");
        return;
    }
    std::memmove(g_visited + at, g_visited + at + 1,
                 static_cast<size_t>(g_visitedCount - at - 1) * sizeof(void*));
    --g_visitedCount;
}

bool Code_IsVisited(const void* p)
{
    return FindVisited(p) >= 0;
}
