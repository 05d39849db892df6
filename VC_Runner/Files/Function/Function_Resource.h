// The asset directory of the resource family: finding an asset by its name, an asset's name, and
// the assets of a kind. Animation curves are not part of this build: they find nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Code/Code_Function.h"

// Asset types, the numbers used by asset references and the asset built-ins.
enum AssetType : int32_t
{
    eAsset_Object = 0,
    eAsset_Sprite = 1,
    eAsset_Sound = 2,
    eAsset_Room = 3,
    eAsset_Path = 4,
    eAsset_Script = 5,
    eAsset_Font = 6,
    eAsset_Timeline = 7,
    eAsset_Shader = 8,
    eAsset_Sequence = 9,
    eAsset_AnimCurve = 10,
    eAsset_ParticleSystem = 11,
    eAsset_Tilemap = 12,
    eAsset_Tileset = 13,
};

// The index of the first asset kind that has an asset of exactly this name, its type written to
// `type`; -1 when none (then `type` is left as it was). Kinds are searched in the order object,
// sprite, sound, tileset, path, font, timeline, script (as script id 100000 + index), room, shader,
// sequence, animation curve, particle system.
int32_t Asset_FindByName(const char* name, int32_t* type);
// The name of the asset of that type and index, when the index names an existing asset of a kind
// in the directory; null otherwise (type 12, tilemaps, always).
const char* Asset_GetName(int32_t index, int32_t type);
// Installs the check of asset references: the directory names an asset of that kind and index.
void Asset_InstallRefValidator();

// Appends the indices of every asset of that type in the kind's list order (scripts as ids 100000 +
// index); nothing for tilemaps and numbers that are no type.
void Asset_ListIds(int32_t type, std::vector<int32_t>* ids);

// The particle-system assets by name: the first filled slot whose name equals `name` (bytes), -1
// when none; and the indices of every filled slot, ascending.
int32_t ParticleSystemAsset_Find(const char* name);
void ParticleSystemAsset_ListIds(std::vector<int32_t>* ids);

class CGLTexture;
// The texture debug log, called by the texture code while g_TextureDebugMessages is set: right
// after a page's texture is uploaded, and right after its GPU copy is released. A texture of a
// page in a group is named with the group; one without a group only from level 2 on.
void Texture_LogUnpacked(CGLTexture* texture);
void Texture_LogFlushed(CGLTexture* texture);

// Registers the 192 built-ins of the "Resource.." family in their fixed order; rows whose
// built-ins are not part of this build raise "<name> is not part of this build".
void InitResourceFunctions();

// A file of the family lists its built-ins by name; the registration takes each row's
// implementation from these lists.
struct ResourceBuiltin
{
    const char* name;
    BuiltinFunction function;
};

struct ResourceBuiltinList
{
    const ResourceBuiltin* items;
    size_t count;
};

template <size_t N> constexpr ResourceBuiltinList ResourceList(const ResourceBuiltin (&items)[N])
{
    return {items, N};
}

// The sprite and font asset built-ins.
ResourceBuiltinList ResourceSprite_Builtins();
// The path, script, timeline and object built-ins.
ResourceBuiltinList ResourceScript_Builtins();
// Asset lookup, sprite prefetch and flush, playback speed, nine-slice, textures and texture groups.
ResourceBuiltinList ResourceAsset_Builtins();
