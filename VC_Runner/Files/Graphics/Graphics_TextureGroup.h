// Texture groups: the table of groups (one record per TGIN entry) with their page lists and
// loaded/fetched/failed flags, the embedded images of the EMBI chunk (the fallback texture shown
// while a page loads, the particle shapes), the names of the files a dynamic group's pages live in,
// and the TXTR reader's two steps that tie pages to groups. The loading itself is the texture
// loader's (Graphics_TextureGroupLoad.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DataChunk;
struct TPageEntry;
class CGLTexture;

constexpr uint32_t TEXTURE_GROUP_DEFAULT = 0; // images inside the game data file
constexpr uint32_t TEXTURE_GROUP_DYNAMIC = 1; // each page in a file of its own

// Group status as texturegroup_get_status reports it.
constexpr int32_t TEXTURE_GROUP_STATUS_BAD = -1;
constexpr int32_t TEXTURE_GROUP_STATUS_UNLOADED = 0;
constexpr int32_t TEXTURE_GROUP_STATUS_LOADING = 1;
constexpr int32_t TEXTURE_GROUP_STATUS_LOADED = 2;
constexpr int32_t TEXTURE_GROUP_STATUS_FETCHED = 3;

// Page file names are formatted into a buffer of this size; a name that does not fit is refused.
constexpr size_t TEXTURE_GROUP_FILE_NAME_BYTES = 260;

struct TextureGroup
{
    const char* name = nullptr;
    const char* directory = nullptr;
    const char* extension = nullptr;
    uint32_t loadType = TEXTURE_GROUP_DEFAULT;
    bool loaded = true;
    bool fetched = false;
    bool failed = false;
    // The page list: TXTR entry indices as the file has them, page ids after TGIN_RemapPages.
    std::vector<int32_t> pages;
    // The sprite, font and tileset lists: their u32 asset indices inside the game data file.
    const uint8_t* sprites = nullptr;
    const uint8_t* fonts = nullptr;
    const uint8_t* tilesets = nullptr;
    int32_t spriteCount = 0, fontCount = 0, tilesetCount = 0;
};

// Appends a group record (the TGIN reader's records); returns its index.
int32_t TextureGroup_Add(const TextureGroup& group);
// The group record, null for a bad index.
TextureGroup* TextureGroup_Get(int32_t index);
int32_t TextureGroup_Count();
// Forgets every group and every embedded image (a new game load).
void TextureGroup_Clear();
// Asset index `i` of one of a group's in-file lists (sprites, fonts or tilesets).
int32_t TextureGroup_ListValue(const uint8_t* list, int32_t i);
// True for a group whose name begins with "__KQ__" (internal: left out of the debug table, its
// pages always loaded when first used).
bool TextureGroup_IsInternal(const TextureGroup& group);

// --- the chunks ---------------------------------------------------------------------------------

// TGIN: the group table. A version above 1 builds nothing. Entries, strings and lists are checked
// against the file and the chunk before anything is built; false (the file's error set) otherwise.
bool TGIN_Load(const DataChunk& chunk);
// EMBI: the embedded image table (version 1 only), checked the same way. The fallback texture is
// looked up once the chunk pass has read every chunk.
bool EMBI_Load(const DataChunk& chunk);
// Installs both readers into the chunk pass.
bool GR_TextureGroup_InstallChunkReaders();

// The item of the first embedded image whose name contains the pattern (substring) or equals it;
// null for a null pattern or no match.
TPageEntry* EMBI_FindImage(const char* pattern, bool substring);
// Remembers the first embedded image whose name contains "fallbacktexture" (none when absent).
void EMBI_FindFallbackTexture();
TPageEntry* EMBI_GetFallbackTexture();
int32_t EMBI_Count();

// Page-list values below the TXTR entry count become the pages made for those entries.
void TGIN_RemapPages();
// Each listed page joins its group (a page in two groups ends in the later); pages of groups whose
// name begins with "__KQ__" are internal.
void TGIN_AssignPageGroups();

// --- lookup and status --------------------------------------------------------------------------

// The group whose name equals `name` ignoring ASCII case (first in table order) and its index;
// null, index untouched, for a null or unknown name.
TextureGroup* GR_TextureGroup_Find(const char* name, int32_t* index);
// The first group whose page list holds the page; null when none.
TextureGroup* GR_TextureGroup_FindByPage(int32_t page);
// -1 bad index, 0 unloaded, 1 loading, 2 loaded, 3 fetched.
int32_t GR_TextureGroup_GetStatus(int32_t group);
// "Unloaded", "Loading", "Loaded", "Fetched", else "Unknown".
const char* GR_TextureGroup_StatusName(int32_t status);
// Recompute a group's loaded, fetched and failed flags from its pages; nothing for a bad index or
// a page without group.
void GR_TextureGroup_UpdateStatus(int32_t group);
void GR_TextureGroup_UpdateStatusForPage(int32_t page);

// One row of the debug table: every group but the internal ones, with its status name.
struct TextureGroupDebugRow
{
    std::string name;
    const char* status;
};
std::vector<TextureGroupDebugRow> GR_TextureGroup_DebugRows();
// The texture-group display in screen space (between the debug screen-draw pair): one outlined
// line per row, its name and status, spaced by the debug text's line height.
void TextureGroup_DrawDebugInfo();

// --- page files ---------------------------------------------------------------------------------

// The file a page of a dynamic group lives in: "dir/group_N.ext", "group_N.ext" without a
// directory, "texture_T.kqtex" (T the TXTR index) for a page without group. The parts come from
// the data file and are checked: the name must be relative (no leading '/' or '\\', no drive), no
// component may be "..", and it must fit in TEXTURE_GROUP_FILE_NAME_BYTES. False, with the reason
// in `why` when given, otherwise.
bool GR_TextureGroup_PageFileName(int32_t page, char* out, size_t size, std::string* why = nullptr);

// The texture a page that is not loaded shows meanwhile: the default sprite's first frame when it
// is set and loaded, else the embedded "fallbacktexture" image's page when it is ready; null when
// neither can be had. `force` and `request` are the page lookup's, passed to the checks.
CGLTexture* GR_TextureGroup_ReplacementTexture(int32_t force, int32_t request);

// The page is ready to draw with its own texture (or `force` is set); when it is not and loading
// is wanted (asked for, an internal group's page, or implicit loading on), starts or finds its load
// (the texture loader's). False for a bad id or a slot not in use.
bool GR_Texture_CheckLoaded(int32_t page, int32_t force, int32_t request, int32_t immediate, int32_t groupMode);
