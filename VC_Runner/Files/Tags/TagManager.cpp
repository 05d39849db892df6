/*
 * Keeps the tags of assets in one process-wide state: a map of interned names and a map from a
 * packed asset key to its tag list. The chunk loader fills both maps, and the run-time calls query
 * or edit them. Callers' strings first go through TagManager_ResolveTags, which swaps them for the
 * interned pointers, so that lists can be searched by comparing pointers alone. Loading and
 * freeing release the lists and the names made at run time, so pointers obtained earlier must not
 * be used afterwards.
 */
#include "Tags/TagManager.h"

#include <cstdlib>
#include <cstring>

#include "Code/Code_Variable.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/HashMap.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"

namespace
{
constexpr uint32_t kTagsVersion = 1;

struct TagState
{
    // Each interned name maps to itself: the stored pointer is the one that stands for that name
    // in every tag list.
    HashMap<const char*, const char*, StringHashTraits> names;
    // Keyed by TagKey; the map's lists and their arrays are owned here and are released by hand.
    HashMap<uint32_t, TagList*> assets;
    // Names first met at run time: the map's copies.
    std::vector<char*> ownedNames;
    TagAssetNamer namer = nullptr;
};
TagState& Tags()
{
    // Built on the first call, so the state is ready whenever it is first asked for.
    static TagState state;
    return state;
}

uint32_t TagKey(int32_t index, int32_t type)
{
    // Type 2 with index 5 gives 0x02000005. Only the low 24 bits of the index and the low 8 bits
    // of the type survive, so indices that differ only above bit 23 share a key.
    return (static_cast<uint32_t>(type) << 24) | (static_cast<uint32_t>(index) & 0xFFFFFFu);
}

// Compares pointers, not text, so the tag must already be the interned one; an equal string from
// elsewhere is not found.
bool TagListHas(const TagList* list, const char* tag)
{
    for (int32_t i = 0; i < list->count; ++i)
        if (list->tags[i] == tag) return true;
    return false;
}

// Grows to exactly the requested capacity and never shrinks. The count stays as it is, and the old
// array is freed, so a pointer to it taken before the call is no longer valid.
void TagListReserve(TagList* list, int32_t capacity)
{
    if (list->capacity >= capacity) return;
    const char** tags = static_cast<const char**>(std::malloc(sizeof(const char*) * static_cast<size_t>(capacity)));
    if (list->count > 0) std::memcpy(tags, list->tags, sizeof(const char*) * static_cast<size_t>(list->count));
    std::free(list->tags);
    list->tags = tags;
    list->capacity = capacity;
}

// Stores the caller's pointer without copying the text, so the text has to live as long as the map
// entry. Names from the data file come in this way; names made at run time are copied first in
// TagManager_ResolveTags.
const char* TagIntern(const char* name)
{
    TagState& s = Tags();
    if (const char* const* found = s.names.Find(name)) return *found;
    s.names.Insert(name, name);
    return name;
}

// The text at file offset `at`, null when the file does not hold one there.
const char* TagFileText(const DataFile& file, uint32_t at)
{
    // Offset 0 means no text. The size test comes before the subtraction, which would otherwise
    // wrap, and the search for a terminating zero keeps later string reads inside the file.
    if (at == 0 || at >= file.Size() || std::memchr(file.Base() + at, 0, file.Size() - at) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(file.Base() + at);
}
} // namespace

void TagManager_SetAssetNamer(TagAssetNamer namer)
{
    Tags().namer = namer;
}

// The asset namer is left installed, so a reload does not need to set it again.
void TagManager_Free()
{
    TagState& s = Tags();
    for (const auto& entry : s.assets)
    {
        std::free(entry.value->tags);
        delete entry.value;
    }
    s.assets.Clear();
    s.names.Clear();
    // The copies are freed only after the name map, whose entries point at them, has been emptied.
    for (char* name : s.ownedNames)
        std::free(name);
    s.ownedNames.clear();
}

bool TAGS_Load(const DataChunk& chunk)
{
    TagManager_Free();
    const DataFile& file = *chunk.file;
    uint32_t version = 0, tagCount = 0;
    // A chunk too short to hold a version counts as having no tags, which is not an error. The old
    // maps are already gone by then.
    if (!chunk.ReadU32(0, &version)) return true;
    if (version != kTagsVersion)
    {
        g_ConsoleOutput.Output("unknown TAGS_VERSION:%d expected:%d\n", static_cast<int32_t>(version),
                               static_cast<int32_t>(kTagsVersion));
        return false;
    }
    chunk.ReadU32(4, &tagCount);
    // The fixed 12 bytes are the version, the tag count and the asset count. With 3 names the
    // chunk needs at least 24 bytes, and the asset count sits at 8 + 12 = 20. The 64-bit sum keeps
    // a huge count from wrapping past the test.
    if (static_cast<uint64_t>(tagCount) * 4 + 12 > chunk.size)
    {
        g_ConsoleOutput.Output("TAGS: %u tag names do not fit the chunk\n", tagCount);
        return true;
    }
    for (uint32_t i = 0; i < tagCount; ++i)
    {
        uint32_t at = 0;
        chunk.ReadU32(8 + 4 * i, &at);
        if (const char* name = TagFileText(file, at)) TagIntern(name);
    }
    uint32_t assetCount = 0;
    const uint32_t assetsAt = 8 + 4 * tagCount;
    chunk.ReadU32(assetsAt, &assetCount);
    if (static_cast<uint64_t>(assetCount) * 4 + assetsAt + 4 > chunk.size)
    {
        g_ConsoleOutput.Output("TAGS: %u tagged assets do not fit the chunk\n", assetCount);
        return true;
    }
    for (uint32_t i = 0; i < assetCount; ++i)
    {
        uint32_t entry = 0, key = 0, count = 0;
        chunk.ReadU32(assetsAt + 4 + 4 * i, &entry);
        // An entry is a key, a count and then that many text offsets. The 8-byte header is checked
        // before its count is read, and the count before the offsets are.
        if (!file.Contains(entry, 8) || !file.ReadU32(entry, &key) || !file.ReadU32(entry + 4, &count) ||
            !file.Contains(static_cast<uint64_t>(entry) + 8, static_cast<uint64_t>(count) * 4))
        {
            g_ConsoleOutput.Output("TAGS: tagged asset %u lies outside the file and is skipped\n", i);
            continue;
        }
        TagList* list = new TagList();
        TagListReserve(list, static_cast<int32_t>(count));
        for (uint32_t k = 0; k < count; ++k)
        {
            uint32_t at = 0;
            file.ReadU32(static_cast<uint64_t>(entry) + 8 + 4 * k, &at);
            const char* name = TagFileText(file, at);
            if (name == nullptr) continue;
            const char* tag = TagIntern(name);
            // Repeated names are dropped, so the number stored never exceeds the count reserved
            // above.
            if (!TagListHas(list, tag)) list->tags[list->count++] = tag;
        }
        // When the file lists the same key twice the later entry wins, and the earlier list is
        // freed before its map entry goes.
        if (TagList** old = Tags().assets.Find(key))
        {
            std::free((*old)->tags);
            delete *old;
            Tags().assets.Remove(key);
        }
        Tags().assets.Insert(key, list);
    }
    return true;
}

bool TagManager_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("TAGS"), TAGS_Load);
}

// Works in place: the write position never passes the read position, so no unread entry is
// overwritten. With "b" unknown and create false, {"a", "b", "c"} becomes the interned "a" and "c"
// and the result is 2; entries from the result onwards are leftovers.
int32_t TagManager_ResolveTags(const char** tags, int32_t count, bool create)
{
    TagState& s = Tags();
    int32_t out = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const char* name = tags[i];
        if (name == nullptr) continue;
        if (const char* const* found = s.names.Find(name))
            tags[out++] = *found;
        else if (create && name[0] != 0)
        {
            const size_t n = std::strlen(name) + 1;
            char* copy = static_cast<char*>(std::malloc(n));
            std::memcpy(copy, name, n);
            // The copy is recorded here because TagManager_Free can't tell from the name map which
            // texts it must free.
            s.ownedNames.push_back(copy);
            s.names.Insert(copy, copy);
            tags[out++] = copy;
        }
    }
    return out;
}

std::vector<int32_t> TagManager_GetAssetIds(const char** tags, int32_t count, int32_t type, std::vector<int32_t>* types)
{
    if (types != nullptr) types->clear();
    std::vector<int32_t> ids;
    // Resolving rewrites its array, so it is given a copy and the caller's tags stay untouched.
    std::vector<const char*> resolved(tags, tags + count);
    const int32_t n = TagManager_ResolveTags(resolved.data(), count, false);
    if (n == 0) return ids;
    ids.reserve(256);
    for (const auto& entry : Tags().assets)
    {
        // The type is taken back from the top 8 bits of the key, so it compares as 0 to 255.
        if (type != -1 && static_cast<int32_t>(entry.key >> 24) != type) continue;
        for (int32_t i = 0; i < n; ++i)
            if (TagListHas(entry.value, resolved[static_cast<size_t>(i)]))
            {
                ids.push_back(static_cast<int32_t>(entry.key & 0xFFFFFFu));
                if (types != nullptr) types->push_back(static_cast<int32_t>(entry.key >> 24));
                // One matching tag is enough; stopping here lists an asset once even when it
                // carries several of the tags.
                break;
            }
    }
    return ids;
}

std::vector<const char*> TagManager_GetAssets(const char** tags, int32_t count)
{
    std::vector<const char*> names;
    std::vector<const char*> resolved(tags, tags + count);
    const int32_t n = TagManager_ResolveTags(resolved.data(), count, false);
    if (n == 0) return names;
    names.reserve(256);
    const TagAssetNamer namer = Tags().namer;
    for (const auto& entry : Tags().assets)
        for (int32_t i = 0; i < n; ++i)
            if (TagListHas(entry.value, resolved[static_cast<size_t>(i)]))
            {
                // Splits the key back into index and type for the namer; without one every asset
                // counts as nameless and the result is empty.
                const char* name = namer != nullptr ? namer(static_cast<int32_t>(entry.key & 0xFFFFFFu),
                                                            static_cast<int32_t>(entry.key >> 24))
                                                    : nullptr;
                if (name != nullptr) names.push_back(name);
                break;
            }
    return names;
}

// The list still belongs to the map: edits to the asset's tags show through the pointer, and a
// reload or TagManager_Free ends its life.
const TagList* TagManager_GetAssetTags(int32_t index, int32_t type)
{
    TagList* const* list = Tags().assets.Find(TagKey(index, type));
    return list != nullptr ? *list : nullptr;
}

bool TagManager_AssetHasTags(int32_t index, int32_t type, const char** tags, int32_t count, bool all)
{
    const TagList* list = TagManager_GetAssetTags(index, type);
    if (list == nullptr) return false;
    std::vector<const char*> resolved(tags, tags + count);
    const int32_t n = TagManager_ResolveTags(resolved.data(), count, false);
    if (all)
    {
        // Fewer resolved names than given means that one was null or was never interned, and no
        // asset can carry such a tag. With a count of 0 this test passes and the answer is true
        // for an asset that has an entry.
        if (n < count) return false;
        for (int32_t i = 0; i < n; ++i)
            if (!TagListHas(list, resolved[static_cast<size_t>(i)])) return false;
        return true;
    }
    for (int32_t i = 0; i < n; ++i)
        if (TagListHas(list, resolved[static_cast<size_t>(i)])) return true;
    return false;
}

bool TagManager_AddAssetTags(int32_t index, int32_t type, const char** tags, int32_t count)
{
    if (index < 0) return false;
    TagState& s = Tags();
    const uint32_t key = TagKey(index, type);
    // The entry is made before the names are resolved, so an asset ends up with an empty list even
    // when no name is usable.
    if (!s.assets.Contains(key)) s.assets.Insert(key, new TagList());
    TagList* list = *s.assets.Find(key);
    std::vector<const char*> resolved(tags, tags + count);
    const int32_t n = TagManager_ResolveTags(resolved.data(), count, true);
    // Reserves for the case that every name is new. A list of 3 given 2 names gets room for 5,
    // though it may end at 4 if one was present already.
    if (list->capacity < list->count + n) TagListReserve(list, list->count + n);
    const int32_t before = list->count;
    for (int32_t i = 0; i < n; ++i)
        if (!TagListHas(list, resolved[static_cast<size_t>(i)])) list->tags[list->count++] = resolved[static_cast<size_t>(i)];
    // True only if the list really grew; adding tags the asset already has gives false.
    return list->count > before;
}

bool TagManager_RemoveAssetTags(int32_t index, int32_t type, const char** tags, int32_t count)
{
    if (index < 0) return false;
    TagList* const* found = Tags().assets.Find(TagKey(index, type));
    if (found == nullptr) return false;
    TagList* list = *found;
    std::vector<const char*> resolved(tags, tags + count);
    const int32_t n = TagManager_ResolveTags(resolved.data(), count, false);
    bool removed = false;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < list->count; ++k)
            if (list->tags[k] == resolved[static_cast<size_t>(i)])
            {
                // The last tag fills the gap, so order is not kept: removing "a" from {"a", "b",
                // "c"} leaves {"c", "b"}. Lists hold no duplicates, so the search can stop after
                // one hit. The entry stays even when its list becomes empty.
                list->tags[k] = list->tags[--list->count];
                removed = true;
                break;
            }
    return removed;
}

bool TagManager_ClearAssetTags(int32_t index, int32_t type)
{
    if (index < 0) return false;
    TagList* const* found = Tags().assets.Find(TagKey(index, type));
    if (found == nullptr) return false;
    (*found)->count = 0;
    // Only the count was reset: the array keeps its capacity for later tags, and the asset keeps
    // its entry. The result is true even if the list was already empty.
    return true;
}
