/*
 * Judges by text alone, without touching the disk, whether a path falls under a listed location.
 * Each query and each entry it is tested against are split into components afresh, and the first
 * matching entry settles the answer. Nodes stay in their singly linked list until both lists are
 * cleared together; a null head is an empty list.
 */
#include "IO/LoadSave_Sandbox.h"

#include <string>
#include <vector>

#include "Code/Code_StrDup.h"
#include "Platform/MemoryManager.h"

AllowedPath* g_ReadablePaths = nullptr;
AllowedPath* g_WritablePaths = nullptr;

namespace
{
struct NormalPath
{
    bool absolute = false;
    std::vector<std::string> parts;
};

// "a/./b\\..\\c" gives the relative parts a, c; "/../x" gives the absolute part x, while "../x"
// keeps its "..".
NormalPath Normalise(const char* path)
{
    NormalPath out;
    out.absolute = path[0] == '/' || path[0] == '\\';
    std::string part;
    auto flush = [&]
    {
        if (part == "..")
        {
            // A kept ".." must not be popped by the next one: "../.." has to stay two levels up.
            if (!out.parts.empty() && out.parts.back() != "..")
                out.parts.pop_back();
            else if (!out.absolute)
                out.parts.push_back(part); // a relative path may climb above its start
            // ".." at the root stays at the root
        }
        else if (!part.empty() && part != ".")
        {
            out.parts.push_back(part);
        }
        part.clear();
    };
    for (const char* p = path; *p; ++p)
    {
        if (*p == '/' || *p == '\\')
            flush();
        else
            part += *p;
    }
    // The last component has no separator after it, so "a/b" would lose its b here.
    flush();
    return out;
}

bool Matches(const AllowedPath& entry, const NormalPath& query)
{
    NormalPath allowed = Normalise(entry.path);
    if (allowed.absolute != query.absolute) return false;
    // The length test also keeps query.parts[i] in range below. Comparing whole components lets
    // the folder "/a/b" cover "/a/b/c" but not "/a/bc".
    if (entry.directory ? query.parts.size() < allowed.parts.size()
                        : query.parts.size() != allowed.parts.size())
        return false;
    // A relative entry that climbs above its start cannot be judged lexically.
    for (size_t i = 0; i < allowed.parts.size(); ++i)
    {
        if (allowed.parts[i] == ".." || allowed.parts[i] != query.parts[i]) return false;
    }
    return true;
}

void FreeList(AllowedPath*& list)
{
    while (list != nullptr)
    {
        // Read before the node that holds it is freed.
        AllowedPath* next = list->next;
        MEM_FREE(list->path);
        MEM_FREE(list);
        list = next;
    }
}
} // namespace

void LoadSave_AddAllowedPath(AllowedPath** list, const char* path, bool directory)
{
    if (list == nullptr || path == nullptr) return;
    AllowedPath* node = static_cast<AllowedPath*>(MEM_ALLOC_ZERO(sizeof(AllowedPath)));
    node->path = VM_StrDup(path);
    node->directory = directory;
    node->next = *list;
    *list = node;
}

bool LoadSave_IsPathAllowed(const AllowedPath* list, const char* path)
{
    if (path == nullptr || *path == 0) return false;
    NormalPath query = Normalise(path);
    // A relative query that climbs above its start is never inside anything listed.
    if (!query.parts.empty() && query.parts.front() == "..") return false;
    for (const AllowedPath* entry = list; entry != nullptr; entry = entry->next)
    {
        // An empty directory entry would have no parts and so match every relative query that gets
        // this far.
        if (entry->path != nullptr && *entry->path != 0 && Matches(*entry, query)) return true;
    }
    return false;
}

void LoadSave_ClearAllowedPaths()
{
    FreeList(g_ReadablePaths);
    FreeList(g_WritablePaths);
}
