/*
 * Answers name, index and listing questions for the asset kinds by passing each one to the module
 * that owns the kind, and registers the resource built-ins with the script engine. The name search
 * walks one ordered table of finders, while the reverse lookup and the listing switch on the type
 * number. Registration first gathers the implementations supplied by the family's other files into
 * a map, then walks a fixed table of rows, so the table alone decides order and argument counts.
 * Two hooks, one for the tag store and one for the texture code, are installed as a side effect of
 * initializing constants. The reference check reuses the name lookup, so a reference is valid
 * exactly when its asset has a name here.
 */
#include "Function/Function_Resource.h"

#include "Code/Code_RefValid.h"
#include "Function/Function_LayerEffect.h"
#include "Function/Function_ResourceRoom.h"
#include "Function/Function_ResourceSequence.h"
#include "Function/Function_ResourceTag.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Background/Background_Main.h"
#include "Code/Code_Script.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Main.h"
#include "Path/Path_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Room_Main.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_Manager.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_Main.h"
#include "Tags/TagManager.h"
#include "TimeLine/TimeLine.h"

namespace
{
// One kind of the directory: its lookup by name. The kinds are listed in search order.
struct AssetKind
{
    // The AssetType number reported when this row's finder has a hit.
    int32_t type;
    // Must return a negative number when the kind has no such name, because zero and above count
    // as a hit and end the search.
    int32_t (*find)(const char* name);
};

// Row order settles name clashes: if a sprite and a font are both called "menu", the sprite row
// comes first and the font cannot be reached by name. There is no tilemap row, so a name search
// does not report type 12.
const AssetKind kAssetKinds[] = {
    {eAsset_Object, Object_Find},
    {eAsset_Sprite, Sprite_Find},
    {eAsset_Sound, Audio_Find},
    {eAsset_Tileset, Background_Find},
    {eAsset_Path, Path_Find},
    {eAsset_Font, Font_Find},
    {eAsset_Timeline, TimeLine_Find},
    {eAsset_Script, Script_FindId},
    {eAsset_Room, Room_Find},
    {eAsset_Shader, Shader_FindByName},
    {eAsset_Sequence, Sequence_FindIndex},
    {eAsset_AnimCurve, AnimCurve_FindIndex},
    {eAsset_ParticleSystem, ParticleSystemAsset_Find},
};

// The texture code tells of uploads and releases while the debug level is set.
void AssetLogTexture(const CGLTexture* texture, const char* what)
{
    // A texture whose page id is -1 belongs to no page, so there is nothing to name in the log.
    if (texture == nullptr || texture->pageId == -1) return;
    const TextureGroup* group = GR_TextureGroup_FindByPage(texture->pageId);
    // A grouped page is logged without looking at the level here; the caller's own test of the
    // debug level is what keeps this line quiet at level 0.
    if (group != nullptr)
        g_ConsoleOutput.Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what,
                               group->name != nullptr ? group->name : "", texture->pageId, texture->width,
                               texture->height);
    else if (g_TextureDebugMessages >= 2)
        g_ConsoleOutput.Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what,
                               texture->pageId, texture->width, texture->height);
}
} // namespace

// The tag store names the assets it lists through the directory.
const bool kAssetTagNamerInstalled = (TagManager_SetAssetNamer(Asset_GetName), true);
// The comma expression runs the setter for its side effect and yields true, so the hooks are in
// place once this file's globals are initialized. The order of that initialization between source
// files is unspecified, so the setter must not depend on another file's dynamically initialized
// globals.
const bool kAssetTextureLogInstalled = (Texture_SetLogHooks(Texture_LogUnpacked, Texture_LogFlushed), true);

// Tries the finders one after the other and stops at the first hit. For a name that only a path
// has, the object, sprite, sound and tileset finders return a negative number, then Path_Find
// gives the index and the type becomes 4.
int32_t Asset_FindByName(const char* name, int32_t* type)
{
    // Checked once here, so that no finder is called with a null name.
    if (name == nullptr) return -1;
    for (const AssetKind& kind : kAssetKinds)
    {
        const int32_t index = kind.find(name);
        if (index >= 0)
        {
            // Callers that need just the index may pass null for the type.
            if (type != nullptr) *type = kind.type;
            return index;
        }
    }
    return -1;
}

// Most kinds are asked whether the index exists before their name is read, so an index taken from
// a script may be stale or out of range. The text belongs to the asset's own module; callers must
// not free it.
const char* Asset_GetName(int32_t index, int32_t type)
{
    switch (type)
    {
        case eAsset_Object: return Object_Exists(index) ? Object_GetName(index) : nullptr;
        case eAsset_Sprite: return Sprite_Exists(index) ? Sprite_GetName(index) : nullptr;
        case eAsset_Sound: return Audio_SoundExists(index) ? Audio_SoundGetName(index) : nullptr;
        case eAsset_Room: return Room_Exists(index) ? Room_GetName(index) : nullptr;
        case eAsset_Path: return Path_Exists(index) ? Path_GetName(index) : nullptr;
        case eAsset_Script: return Script_Exists(index) ? Script_GetName(index) : nullptr;
        case eAsset_Font: return Font_Exists(index) ? Font_GetName(index) : nullptr;
        case eAsset_Timeline: return TimeLine_Exists(index) ? TimeLine_GetName(index) : nullptr;
        case eAsset_Shader: return Shader_Exists(index) ? Shader_GetName(index) : nullptr;
        // Sequences and animation curves have no separate existence test here: what their getter
        // returns for the index is the answer.
        case eAsset_Sequence: return Sequence_GetName(index);
        case eAsset_AnimCurve: return AnimCurve_GetName(index);
        case eAsset_ParticleSystem:
        {
            // The pointer leads into the asset's own string, so it holds until that string is
            // changed or the asset is destroyed.
            const ParticleSystemAsset* asset = ParticleSystemAsset_Get(index);
            return asset != nullptr ? asset->name.c_str() : nullptr;
        }
        case eAsset_Tileset: return Background_Exists(index) ? Background_GetName(index) : nullptr;
        default: return nullptr; // tilemaps, other numbers
    }
}

// Ids are added behind whatever the vector already holds; a caller that wants one kind alone
// passes an empty vector.
void Asset_ListIds(int32_t type, std::vector<int32_t>* ids)
{
    switch (type)
    {
        case eAsset_Object: Object_GetIndices(*ids); break;
        case eAsset_Sprite:
            // Sprite slots can have gaps. With three slots and slot 1 empty, the ids added are 0
            // and 2.
            for (int32_t i = 0; i < g_NumberOfSprites; ++i)
                if (Sprite_Exists(i)) ids->push_back(i);
            break;
        case eAsset_Sound:
        {
            // The sounds go through a vector of their own, so the entries already in ids stay
            // whatever Audio_SoundList does with the one it is given.
            std::vector<int32_t> sounds;
            Audio_SoundList(sounds);
            ids->insert(ids->end(), sounds.begin(), sounds.end());
            break;
        }
        case eAsset_Room: Room_ListIndices(ids); break;
        case eAsset_Path: Path_CollectIds(ids); break;
        case eAsset_Script: Script_ListIds(ids); break;
        case eAsset_Font:
            // Font slots are scanned like the sprite slots, with the empty ones left out.
            for (int32_t i = 0; i < g_NumberOfFonts; ++i)
                if (Font_Exists(i)) ids->push_back(i);
            break;
        case eAsset_Timeline: TimeLine_GetIndices(ids); break;
        case eAsset_Shader: Shader_ListIds(ids); break;
        case eAsset_Sequence: Sequence_ListIndices(ids); break;
        case eAsset_AnimCurve: AnimCurve_ListIndices(ids); break;
        case eAsset_ParticleSystem: ParticleSystemAsset_ListIds(ids); break;
        case eAsset_Tileset: Background_GetIds(ids); break;
        default: break; // tilemaps, other numbers
    }
}

int32_t ParticleSystemAsset_Find(const char* name)
{
    // Comparing a std::string with a null pointer is undefined, so null has to be turned away
    // before the loop.
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < ParticleSystemAsset_Count(); ++i)
    {
        const ParticleSystemAsset* asset = ParticleSystemAsset_Get(i);
        // An empty slot yields null and is passed over. When two assets share a name, the lower
        // slot wins.
        if (asset != nullptr && asset->name == name) return i;
    }
    return -1;
}

void ParticleSystemAsset_ListIds(std::vector<int32_t>* ids)
{
    for (int32_t i = 0; i < ParticleSystemAsset_Count(); ++i)
        if (ParticleSystemAsset_Exists(i)) ids->push_back(i);
}

// The hook's signature has room for the texture alone, so the word for the log line is bound here
// and in the function below.
void Texture_LogUnpacked(CGLTexture* texture)
{
    AssetLogTexture(texture, "unpacked");
}

void Texture_LogFlushed(CGLTexture* texture)
{
    AssetLogTexture(texture, "flushed");
}

namespace
{
// One registered built-in, without its implementation: that is looked up by name in
// InitResourceFunctions.
struct ResourceRow
{
    const char* name;
    // The argument count given to the registration. Rows with -1 have functions that take a
    // varying number and look at argc themselves, such as texturegroup_load with one or two.
    int32_t argc;
};

// The family in its registration order: a row's place fixes its built-in index.
const ResourceRow kResourceRows[] = {
    {"sprite_exists", 1},
    {"sprite_get_name", 1},
    {"sprite_get_number", 1},
    {"sprite_get_width", 1},
    {"sprite_get_height", 1},
    {"sprite_get_xoffset", 1},
    {"sprite_get_yoffset", 1},
    {"sprite_get_bbox_mode", 1},
    {"sprite_get_bbox_left", 1},
    {"sprite_get_bbox_right", 1},
    {"sprite_get_bbox_top", 1},
    {"sprite_get_bbox_bottom", 1},
    {"sprite_collision_mask", 9},
    {"sprite_set_cache_size", 2},
    {"sprite_set_cache_size_ext", 3},
    {"font_set_cache_size", 2},
    {"sprite_get_tpe", 2},
    {"sprite_set_offset", 3},
    {"sprite_set_bbox_mode", 2},
    {"sprite_set_bbox", 5},
    {"sprite_set_alpha_from_sprite", 2},
    {"sprite_add", 6},
    {"sprite_add_ext", 5},
    {"sprite_create_from_surface", 9},
    {"sprite_add_from_surface", 8},
    {"sprite_replace", 7},
    {"sprite_save_strip", 2},
    {"sprite_delete", 1},
    {"sprite_duplicate", 1},
    {"sprite_assign", 2},
    {"sprite_merge", 2},
    {"sprite_save", 3},
    {"sprite_prefetch", 1},
    {"sprite_prefetch_multi", 1},
    {"sprite_flush", 1},
    {"sprite_flush_multi", 1},
    {"sprite_set_speed", 3},
    {"sprite_get_speed_type", 1},
    {"sprite_get_speed", 1},
    {"sprite_get_nineslice", 1},
    {"sprite_set_nineslice", 2},
    {"sprite_nineslice_create", 0},
    {"texture_is_ready", 1},
    {"texture_prefetch", 1},
    {"texture_flush", 1},
    {"texturegroup_get_textures", 1},
    {"texturegroup_get_sprites", 1},
    {"texturegroup_get_fonts", 1},
    {"texturegroup_get_tilesets", 1},
    {"texturegroup_get_names", 0},
    {"texturegroup_load", -1},
    {"texturegroup_unload", 1},
    {"texturegroup_get_status", 1},
    {"texturegroup_set_mode", -1},
    {"texture_debug_messages", 1},
    {"font_exists", 1},
    {"font_get_name", 1},
    {"font_get_fontname", 1},
    {"font_get_size", 1},
    {"font_get_bold", 1},
    {"font_get_italic", 1},
    {"font_get_first", 1},
    {"font_get_last", 1},
    {"font_add_enable_aa", 1},
    {"font_add_get_enable_aa", 0},
    {"font_add", 6},
    {"font_add_sprite", 4},
    {"font_add_sprite_ext", 4},
    {"font_replace_sprite", 5},
    {"font_replace_sprite_ext", 5},
    {"font_delete", 1},
    {"script_exists", 1},
    {"script_get_name", 1},
    {"script_execute", -1},
    {"script_execute_ext", -1},
    {"path_exists", 1},
    {"path_get_name", 1},
    {"path_get_length", 1},
    {"path_get_kind", 1},
    {"path_get_closed", 1},
    {"path_get_precision", 1},
    {"path_get_number", 1},
    {"path_get_point_x", 2},
    {"path_get_point_y", 2},
    {"path_get_point_speed", 2},
    {"path_get_x", 2},
    {"path_get_y", 2},
    {"path_get_speed", 2},
    {"path_set_kind", 2},
    {"path_set_closed", 2},
    {"path_set_precision", 2},
    {"path_add", 0},
    {"path_duplicate", 1},
    {"path_assign", 2},
    {"path_append", 2},
    {"path_delete", 1},
    {"path_add_point", 4},
    {"path_insert_point", 5},
    {"path_change_point", 5},
    {"path_delete_point", 2},
    {"path_clear_points", 1},
    {"path_reverse", 1},
    {"path_mirror", 1},
    {"path_flip", 1},
    {"path_rotate", 2},
    {"path_rescale", 3},
    {"path_shift", 3},
    {"timeline_exists", 1},
    {"timeline_get_name", 1},
    {"timeline_add", 0},
    {"timeline_delete", 1},
    {"timeline_moment_clear", 2},
    {"timeline_clear", 1},
    {"timeline_moment_add_script", 3},
    {"timeline_size", 1},
    {"timeline_max_moment", 1},
    {"object_exists", 1},
    {"object_get_name", 1},
    {"object_get_sprite", 1},
    {"object_get_solid", 1},
    {"object_get_visible", 1},
    {"object_get_persistent", 1},
    {"object_get_mask", 1},
    {"object_get_parent", 1},
    {"object_get_physics", 1},
    {"object_is_ancestor", 2},
    {"object_set_sprite", 2},
    {"object_set_solid", 2},
    {"object_set_visible", 2},
    {"object_set_persistent", 2},
    {"object_set_mask", 2},
    {"room_exists", 1},
    {"room_get_name", 1},
    {"room_get_info", 1},
    {"room_set_width", 2},
    {"room_set_height", 2},
    {"room_set_persistent", 2},
    {"room_set_background_color", 3},
    {"room_set_background_colour", 3},
    {"room_set_viewport", 7},
    {"room_get_viewport", 2},
    {"room_set_view_enabled", 2},
    {"room_add", 0},
    {"room_duplicate", 1},
    {"room_assign", 2},
    {"room_instance_add", 4},
    {"room_instance_clear", 1},
    {"room_get_camera", 2},
    {"room_set_camera", 3},
    {"asset_get_index", 1},
    {"asset_get_type", 1},
    {"asset_get_ids", 1},
    {"animcurve_get", 1},
    {"animcurve_get_channel", 2},
    {"animcurve_get_channel_index", 2},
    {"animcurve_channel_evaluate", 2},
    {"sequence_create", 0},
    {"sequence_destroy", 1},
    {"sequence_get", 1},
    {"sequence_exists", 1},
    {"animcurve_create", 0},
    {"animcurve_destroy", 1},
    {"animcurve_exists", 1},
    {"animcurve_channel_new", 0},
    {"animcurve_point_new", 0},
    {"sequence_keyframe_new", 1},
    {"sequence_keyframedata_new", 1},
    {"sequence_track_new", 1},
    {"sequence_get_objects", 1},
    {"sequence_instance_override_object", 3},
    {"fx_create", 1},
    {"fx_get_name", 1},
    {"fx_get_parameter_names", 1},
    {"fx_get_parameter", 2},
    {"fx_get_parameters", 1},
    {"fx_get_single_layer", 1},
    {"fx_set_parameter", -1},
    {"fx_set_parameters", 2},
    {"fx_set_single_layer", 2},
    {"layer_set_fx", 2},
    {"layer_get_fx", 1},
    {"layer_clear_fx", 1},
    {"layer_enable_fx", 2},
    {"layer_fx_is_enabled", 1},
    {"tag_get_asset_ids", 2},
    {"tag_get_assets", 1},
    {"asset_get_tags", 1},
    {"asset_add_tags", 2},
    {"asset_remove_tags", 2},
    {"asset_has_tags", 2},
    {"asset_has_any_tag", 2},
    {"asset_clear_tags", 1},
};
// Catches a row added or dropped by accident, which would shift the index of each later built-in.
// It does not notice two rows that swapped places.
static_assert(sizeof kResourceRows / sizeof kResourceRows[0] == 192);
} // namespace

// Joins the two halves of each built-in by name: the row gives position and argument count, the
// lists give the function.
void InitResourceFunctions()
{
    // The keys are views, not copies, so the name strings in the lists must outlive this map,
    // which lasts for this call.
    std::unordered_map<std::string_view, BuiltinFunction> implementations;
    // emplace keeps the entry that is already there, so if two lists offer the same name, the list
    // that stands earlier here supplies the function.
    for (const ResourceBuiltinList list :
         {ResourceSprite_Builtins(), LayerEffect_Builtins(), ResourceScript_Builtins(),
          ResourceAsset_Builtins(), ResourceRoom_Builtins(), ResourceTag_Builtins(),
          ResourceSequence_Builtins()})
        for (size_t i = 0; i < list.count; ++i)
            implementations.emplace(list.items[i].name, list.items[i].function);
    // Walking the table rather than the map keeps the order fixed. A function listed under a name
    // that has no row is not registered at all, so a new built-in needs both entries.
    for (const ResourceRow& row : kResourceRows)
    {
        const auto found = implementations.find(row.name);
        // A row without an implementation still takes its place, so the indices of the rows after
        // it do not move.
        Code_Function_Add(row.name, found != implementations.end() ? found->second : Code_Function_NotInThisBuild, row.argc);
    }
}

void Asset_InstallRefValidator()
{
    // Reference types carry the asset group bit on top of the AssetType: 0x1000001 less 0x1000000
    // is 1, a sprite. 0x100000C gives 12, tilemaps, which have no name here, so such a reference
    // fails the check.
    Ref_SetValidator(REF_GROUP_ASSET, [](int32_t type, int32_t index)
                     { return Asset_GetName(index, type - 0x1000000) != nullptr; });
}
