// The asset-tag built-ins. An asset argument is a name (found with Asset_FindByName, which gives its
// type too) or an index with an optional type argument; tags are a string or an array of strings.
// Count and type problems are script errors; a tag argument of another kind is a console notice.
// Each built-in gives its default result (an empty array, or 0) unless it gets that far.
#include "Function/Function_ResourceTag.h"

#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_Graphic.h"
#include "Platform/ConsoleOutput.h"
#include "Tags/TagManager.h"

namespace
{
// Asset references carry this group in the top byte of their type and the asset type below it.
constexpr uint32_t kTagAssetRefGroup = 0x1000000;

void TagReal(RValue* result, double value)
{
    result->Clear();
    *result = RValue::MakeReal(value);
}

void TagEmptyArray(RValue* result)
{
    result->Clear();
    RValue_SetArray(result, Array_Create());
}

// The tag list of argument i: a string is one tag, an array its string elements. Anything else is
// reported on the console under `builtin` and gives no list (false).
bool TagsFromArgument(const RValue* args, int32_t i, const char* builtin, std::vector<const char*>* tags)
{
    const RValue& value = args[i];
    if (value.Kind() == VALUE_STRING)
    {
        tags->push_back(RValue_StringText(&value));
        return true;
    }
    if (value.Kind() == VALUE_ARRAY)
    {
        if (value.pArray == nullptr)
        {
            g_ConsoleOutput.Output("%s: array parameter %d invalid\n", builtin, i + 1);
            return false;
        }
        for (int32_t k = 0; k < value.pArray->GetLength(); ++k)
        {
            const RValue* element = value.pArray->GetElement(k);
            if (element->Kind() == VALUE_STRING) tags->push_back(RValue_StringText(element));
        }
        return true;
    }
    g_ConsoleOutput.Output("%s: parameter %d should be string or array of strings\n", builtin, i + 1);
    return false;
}

struct TagAsset
{
    int32_t index = -1;
    int32_t type = -1;
};

// The asset of argument 0; `typeArg` is where the optional type argument sits. A name gives its own
// index and type (the type argument is ignored). An index takes the type argument when given; an
// asset reference without one keeps the type it carries, so that a reference names the asset it
// refers to. A plain real without a type argument raises "<name>() - asset type argument is
// required" (false).
bool TagAssetFromArguments(const RValue* args, int32_t argc, int32_t typeArg, const char* name,
                           TagAsset* asset)
{
    const RValue& value = args[0];
    if (value.Kind() == VALUE_STRING)
    {
        asset->index = Asset_FindByName(RValue_StringText(&value), &asset->type);
        return true;
    }
    if (argc > typeArg)
    {
        asset->index = KQGetInt32(args, 0);
        asset->type = KQGetInt32(args, typeArg);
        return true;
    }
    if (value.Kind() == VALUE_REAL)
    {
        KQError("%s() - asset type argument is required", name);
        return false;
    }
    asset->index = KQGetInt32(args, 0);
    if (value.Kind() == VALUE_REF)
    {
        const uint32_t refType = static_cast<uint32_t>(static_cast<uint64_t>(value.v64) >> 32);
        if ((refType & 0xFF000000u) == kTagAssetRefGroup)
            asset->type = static_cast<int32_t>(refType & 0xFFFFFFu);
    }
    return true;
}

bool TagArgc(int32_t argc, int32_t least, int32_t most, const char* name)
{
    if (argc >= least && argc <= most) return true;
    KQError("%s() - wrong number of arguments", name);
    return false;
}

int32_t TagCount(const std::vector<const char*>& tags)
{
    return static_cast<int32_t>(tags.size());
}

void F_TagGetAssetIds(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    TagEmptyArray(result);
    if (!TagArgc(argc, 2, 2, "tag_get_asset_ids")) return;
    std::vector<const char*> tags;
    if (!TagsFromArgument(args, 0, "tag_get_asset_ids", &tags)) return;
    const int32_t type = KQGetInt32(args, 1);
    std::vector<int32_t> types;
    const std::vector<int32_t> ids = TagManager_GetAssetIds(tags.data(), TagCount(tags), type, &types);
    for (int32_t i = static_cast<int32_t>(ids.size()) - 1; i >= 0; --i)
    {
        // For any type (-1) each asset keeps its own type in its reference.
        const int32_t refType = static_cast<int32_t>(kTagAssetRefGroup) | types[static_cast<size_t>(i)];
        const RValue reference = RValue::MakeRef(refType, ids[static_cast<size_t>(i)]);
        Array_SetElement(result, &reference, nullptr, i);
    }
}

void F_TagGetAssets(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    TagEmptyArray(result);
    if (!TagArgc(argc, 1, 1, "tag_get_assets")) return;
    std::vector<const char*> tags;
    if (!TagsFromArgument(args, 0, "tag_get_assets", &tags)) return;
    for (const char* name : TagManager_GetAssets(tags.data(), TagCount(tags)))
    {
        RValue text;
        RValue_SetString(&text, name);
        Array_PushValue(result, &text);
    }
}

void F_AssetGetTags(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    TagEmptyArray(result);
    TagAsset asset;
    if (!TagArgc(argc, 1, 2, "asset_get_tags") ||
        !TagAssetFromArguments(args, argc, 1, "asset_get_tags", &asset))
        return;
    const TagList* list = TagManager_GetAssetTags(asset.index, asset.type);
    if (list == nullptr) return;
    for (int32_t i = 0; i < list->count; ++i)
    {
        RValue text;
        RValue_SetString(&text, list->tags[i]);
        Array_PushValue(result, &text);
    }
}

// The shape of add, remove and the two tests: asset, tags [, type], a real 1 or 0.
using TagOperation = bool (*)(const TagAsset& asset, std::vector<const char*>& tags);

void TagAssetOperation(RValue* result, int32_t argc, RValue* args, const char* name, const char* listName,
                       TagOperation operation)
{
    TagReal(result, 0);
    TagAsset asset;
    if (!TagArgc(argc, 2, 3, name) || !TagAssetFromArguments(args, argc, 2, name, &asset)) return;
    std::vector<const char*> tags;
    if (!TagsFromArgument(args, 1, listName, &tags)) return;
    TagReal(result, operation(asset, tags) ? 1 : 0);
}

void F_AssetAddTags(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    TagAssetOperation(result, argc, args, "asset_add_tags", "asset_add_tags",
                      [](const TagAsset& a, std::vector<const char*>& tags)
                      { return TagManager_AddAssetTags(a.index, a.type, tags.data(), TagCount(tags)); });
}

void F_AssetRemoveTags(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    TagAssetOperation(result, argc, args, "asset_remove_tags", "asset_remove_tags",
                      [](const TagAsset& a, std::vector<const char*>& tags)
                      { return TagManager_RemoveAssetTags(a.index, a.type, tags.data(), TagCount(tags)); });
}

void F_AssetHasTags(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    TagAssetOperation(result, argc, args, "asset_has_tag", "asset_has_tag",
                      [](const TagAsset& a, std::vector<const char*>& tags) {
                          return TagManager_AssetHasTags(a.index, a.type, tags.data(), TagCount(tags), true);
                      });
}

void F_AssetHasAnyTag(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    TagAssetOperation(result, argc, args, "asset_has_any_tag", "asset_has_tag",
                      [](const TagAsset& a, std::vector<const char*>& tags) {
                          return TagManager_AssetHasTags(a.index, a.type, tags.data(), TagCount(tags), false);
                      });
}

void F_AssetClearTags(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    TagReal(result, 0);
    TagAsset asset;
    if (!TagArgc(argc, 1, 2, "asset_clear_tags") ||
        !TagAssetFromArguments(args, argc, 1, "asset_clear_tags", &asset))
        return;
    TagReal(result, TagManager_ClearAssetTags(asset.index, asset.type) ? 1 : 0);
}

const ResourceBuiltin kResourceTagBuiltins[] = {
    {"tag_get_asset_ids", F_TagGetAssetIds},  {"tag_get_assets", F_TagGetAssets},
    {"asset_get_tags", F_AssetGetTags},       {"asset_add_tags", F_AssetAddTags},
    {"asset_remove_tags", F_AssetRemoveTags}, {"asset_has_tags", F_AssetHasTags},
    {"asset_has_any_tag", F_AssetHasAnyTag},  {"asset_clear_tags", F_AssetClearTags},
};
} // namespace

ResourceBuiltinList ResourceTag_Builtins()
{
    return {kResourceTagBuiltins, sizeof kResourceTagBuiltins / sizeof kResourceTagBuiltins[0]};
}
