// Asset tags: short names given to assets in the TAGS chunk or at run time. Every distinct name is
// interned once (names are case-sensitive) and each asset, keyed by (type << 24) | (index &
// 0xFFFFFF), keeps a list of interned names. Tag arrays are C-string arrays with a count.
#pragma once

#include <cstdint>
#include <vector>

struct DataChunk;

struct TagList
{
    int32_t count = 0;
    int32_t capacity = 0;
    const char** tags = nullptr;
};

// The TAGS chunk: false, with "unknown TAGS_VERSION:%d expected:%d", for a version other than 1.
// Replaces (and frees) whatever the maps held. Each asset's tags are resolved through the name
// map, so a name the file stores twice is still one tag; entries outside the chunk are skipped
// with a console line.
bool TAGS_Load(const DataChunk& chunk);
bool TagManager_InstallChunkReader();
// Frees both maps and the names made at run time.
void TagManager_Free();

// The asset's name by index and type (the asset directory installs it; without it, no names).
using TagAssetNamer = const char* (*)(int32_t index, int32_t type);
void TagManager_SetAssetNamer(TagAssetNamer namer);

// Rewrites the array with the interned names, dropping unknown ones (with `create`, a new name
// that is not empty is interned instead); the number kept.
int32_t TagManager_ResolveTags(const char** tags, int32_t count, bool create);
// The indices of the assets of `type` (-1: any) carrying any of the tags, in the map's order; with
// `types`, each asset's own type beside it.
std::vector<int32_t> TagManager_GetAssetIds(const char** tags, int32_t count, int32_t type,
                                            std::vector<int32_t>* types = nullptr);
// The names of the assets carrying any of the tags (assets without a name left out).
std::vector<const char*> TagManager_GetAssets(const char** tags, int32_t count);
// Null when the asset has no entry.
const TagList* TagManager_GetAssetTags(int32_t index, int32_t type);
bool TagManager_AssetHasTags(int32_t index, int32_t type, const char** tags, int32_t count, bool all);
bool TagManager_AddAssetTags(int32_t index, int32_t type, const char** tags, int32_t count);
bool TagManager_RemoveAssetTags(int32_t index, int32_t type, const char** tags, int32_t count);
bool TagManager_ClearAssetTags(int32_t index, int32_t type);
