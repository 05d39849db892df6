/*
 * Keeps the tables of texture groups and embedded images, fills them from the TGIN and EMBI
 * chunks, and answers questions about load state, page file names and replacement textures. One
 * shared record holds all of it. Sprite, font and tileset lists and image items point into the
 * loaded data file, so that memory has to outlive the tables. A group's page numbers arrive as
 * file indices: they have to be remapped to page ids first, then the pages can be told their
 * group, and only then can a page bring its group's status up to date.
 */
#include "Graphics/Graphics_TextureGroup.h"

#include <cstdio>
#include <cstring>

#include "DebugOverlay/DebugOverlay_ScreenText.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Particle/Particle_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Load.h"
#include "Sprite/Sprite_Main.h"

namespace
{
constexpr uint32_t kTextureGroupEntryBytes = 32;
constexpr uint32_t kEmbeddedImageEntryBytes = 8;

// The item is a place in the loaded file and not a copy, so later changes to its page field show
// through it. It is null when the file gives offset 0.
struct EmbeddedImage
{
    const char* name;
    TPageEntry* item;
};

struct TextureGroupTables
{
    std::vector<TextureGroup> groups;
    std::vector<EmbeddedImage> images;
    // Points at an item in the data file and not into the images vector, so growing or moving that
    // vector does not disturb it.
    TPageEntry* fallback = nullptr;
};
TextureGroupTables g_textureGroups;

bool TextureGroupPageHasOwnTexture(const CTexturePage* page)
{
    // A page marked as substitute has a texture set that is not its own, so a non-null pointer
    // alone does not make it loaded.
    return page->texture != nullptr && !page->substitute;
}

// Handles ASCII letters only, independent of the locale; bytes above 127 are compared as they are.
char TextureGroupLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool TextureGroupNameEquals(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (TextureGroupLower(*a) != TextureGroupLower(*b)) return false;
    // Reached when at least one name has ended, so it is true only if both have: "ab" and "abc"
    // differ.
    return *a == *b;
}

// An in-file list at `offset` (0: empty), all its words inside the file.
bool TextureGroupReadList(const DataFile& file, uint32_t offset, DataList* list)
{
    *list = DataList{};
    if (offset == 0) return true;
    return file.ReadListAt(offset, file.Size(), list);
}

const uint8_t* TextureGroupListBase(const DataFile& file, const DataList& list)
{
    // An empty list has no items to point at, so its base is null and readers have to go by the
    // count.
    return list.count == 0 ? nullptr : file.Base() + list.itemsOffset;
}

// The text of a page file name is relative and stays below its folder.
bool TextureGroupNameIsSafe(const char* name, std::string* why)
{
    // The test for an empty name comes before the look at name[1], which would otherwise lie
    // behind the terminator. The colon rule catches names that begin with a drive letter.
    if (name[0] == '/' || name[0] == '\\' || (name[0] != 0 && name[1] == ':'))
    {
        if (why != nullptr) *why = "the name is not relative";
        return false;
    }
    const char* part = name;
    for (const char* p = name;; ++p)
        if (*p == 0 || *p == '/' || *p == '\\')
        {
            // Only a part that is exactly two dots is refused: "a/../b" fails, while "a..b"
            // passes. The end of the name closes the last part as a slash would.
            if (p - part == 2 && part[0] == '.' && part[1] == '.')
            {
                if (why != nullptr) *why = "the name leaves its folder";
                return false;
            }
            if (*p == 0) break;
            part = p + 1;
        }
    return true;
}
} // namespace

int32_t TextureGroup_Add(const TextureGroup& group)
{
    g_textureGroups.groups.push_back(group);
    return static_cast<int32_t>(g_textureGroups.groups.size()) - 1;
}

TextureGroup* TextureGroup_Get(int32_t index)
{
    if (index < 0 || index >= TextureGroup_Count()) return nullptr;
    // The pointer goes into the vector, so adding a group or loading the chunk again can make it
    // invalid; the index is what can be kept.
    return &g_textureGroups.groups[static_cast<size_t>(index)];
}

int32_t TextureGroup_Count()
{
    return static_cast<int32_t>(g_textureGroups.groups.size());
}

void TextureGroup_Clear()
{
    // Replaces the whole record, so the embedded images and the fallback item go together with the
    // groups.
    g_textureGroups = TextureGroupTables{};
}

int32_t TextureGroup_ListValue(const uint8_t* list, int32_t i)
{
    uint32_t v = 0;
    // Copied bytewise because the list lies in the file's bytes and need not be aligned. The index
    // is not tested here: callers keep it below the matching count.
    std::memcpy(&v, list + 4 * static_cast<size_t>(i), 4);
    return static_cast<int32_t>(v);
}

bool TextureGroup_IsInternal(const TextureGroup& group)
{
    return group.name != nullptr && std::strncmp(group.name, "__KQ__", 6) == 0;
}

bool TGIN_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    // The old groups go first and the new ones are built aside, so a failure halfway leaves an
    // empty table, not a partial one.
    g_textureGroups.groups.clear();
    uint32_t version = 0, count = 0;
    if (!chunk.ReadU32(0, &version)) return false;
    // An unknown newer version is not an error: loading goes on with no groups.
    if (version > 1) return true;
    if (!chunk.ReadU32(4, &count)) return false;
    // Dividing the room instead of multiplying the count keeps a huge count from wrapping around
    // in 32 bits, and it bounds the reserve below. A chunk of 48 bytes has room for (48 - 8) / 4 =
    // 10 offsets.
    if (count > (chunk.size - 8) / 4)
        return file.Fail("texture group count %u does not fit its chunk of %u bytes", count, chunk.size);
    std::vector<TextureGroup> groups;
    groups.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t at = 0;
        if (!chunk.ReadU32(8 + 4 * i, &at)) return false;
        if (!file.ResolveRecord(at, kTextureGroupEntryBytes))
            return file.Fail("texture group %u lies outside the file", i);
        TextureGroup g;
        uint32_t offsets[4];
        DataList lists[4];
        if (!file.ReadStringAt(at, &g.name) || !file.ReadStringAt(at + 4, &g.directory) ||
            !file.ReadStringAt(at + 8, &g.extension) || !file.ReadU32(at + 12, &g.loadType))
            return file.Fail("texture group %u: a name, folder or extension lies outside the file", i);
        // The list offsets follow the three strings and the load type, at bytes 16 to 31 of the
        // 32-byte record, in the order pages, sprites, fonts, tilesets.
        for (uint32_t k = 0; k < 4; ++k)
            if (!file.ReadU32(at + 16 + 4 * k, &offsets[k]) || !TextureGroupReadList(file, offsets[k], &lists[k]))
                return file.Fail("texture group %u: list %u lies outside the file", i, k);
        if (g.loadType > TEXTURE_GROUP_DYNAMIC)
            return file.Fail("texture group %u has unknown load type %u", i, g.loadType);
        // Groups of the default load type count as loaded from the start; the others wait for
        // GR_TextureGroup_UpdateStatus.
        g.loaded = g.loadType == TEXTURE_GROUP_DEFAULT;
        g.fetched = g.failed = false;
        g.pages.reserve(lists[0].count);
        // Pages are copied, unlike the other three lists, because TGIN_RemapPages overwrites them.
        for (uint32_t p = 0; p < lists[0].count; ++p)
            g.pages.push_back(static_cast<int32_t>(lists[0].At(p)));
        g.sprites = TextureGroupListBase(file, lists[1]);
        g.spriteCount = static_cast<int32_t>(lists[1].count);
        g.fonts = TextureGroupListBase(file, lists[2]);
        g.fontCount = static_cast<int32_t>(lists[2].count);
        g.tilesets = TextureGroupListBase(file, lists[3]);
        g.tilesetCount = static_cast<int32_t>(lists[3].count);
        groups.push_back(std::move(g));
    }
    g_textureGroups.groups = std::move(groups);
    return true;
}

bool EMBI_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    g_textureGroups.images.clear();
    g_textureGroups.fallback = nullptr;
    uint32_t version = 0, count = 0;
    if (!chunk.ReadU32(0, &version)) return false;
    // Any version but 1 is passed over without an error and leaves no images and no fallback.
    if (version != 1) return true;
    if (!chunk.ReadU32(4, &count)) return false;
    if (count > (chunk.size - 8) / kEmbeddedImageEntryBytes)
        return file.Fail("embedded image count %u does not fit its chunk of %u bytes", count, chunk.size);
    std::vector<EmbeddedImage> images;
    images.reserve(count);
    // The loaded image is the engine's own copy: the TXTR reader rewrites the items' page fields.
    uint8_t* base = const_cast<uint8_t*>(file.Base());
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t at = 8 + kEmbeddedImageEntryBytes * i;
        EmbeddedImage image{nullptr, nullptr};
        uint32_t item = 0;
        if (!chunk.ReadStringAt(at, &image.name) || !chunk.ReadU32(at + 4, &item))
            return file.Fail("embedded image %u: its name lies outside the file", i);
        if (item != 0)
        {
            if (!file.ResolveRecord(item, sizeof(TPageEntry)))
                return file.Fail("embedded image %u: its item lies outside the file", i);
            image.item = reinterpret_cast<TPageEntry*>(base + item);
        }
        images.push_back(image);
    }
    g_textureGroups.images = std::move(images);
    // The fallback search and the shape binding are queued, not run here. The queued work ignores
    // its chunk and reads the image table just installed above.
    Runner_DeferChunkWork(chunk, [](const DataChunk&)
                          {
                              EMBI_FindFallbackTexture();
                              Particle_BindShapeItems();
                              return true;
                          });
    return true;
}

bool GR_TextureGroup_InstallChunkReaders()
{
    // The first result is stored and the EMBI call stands left of the &&, so both readers are set
    // up even if one of them fails.
    const bool groups = Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("TGIN"), TGIN_Load);
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("EMBI"), EMBI_Load) && groups;
}

TPageEntry* EMBI_FindImage(const char* pattern, bool substring)
{
    if (pattern == nullptr) return nullptr;
    for (const EmbeddedImage& image : g_textureGroups.images)
    {
        if (image.name == nullptr) continue;
        // The first match in file order wins, and case matters. A matching image without an item
        // also gives null, which callers cannot tell from no match.
        if (substring ? std::strstr(image.name, pattern) != nullptr : std::strcmp(image.name, pattern) == 0)
            return image.item;
    }
    return nullptr;
}

void EMBI_FindFallbackTexture()
{
    g_textureGroups.fallback = EMBI_FindImage("fallbacktexture", true);
}

TPageEntry* EMBI_GetFallbackTexture()
{
    return g_textureGroups.fallback;
}

int32_t EMBI_Count()
{
    return static_cast<int32_t>(g_textureGroups.images.size());
}

void TGIN_RemapPages()
{
    const int32_t entries = GR_Texture_GetTXTRCount();
    for (TextureGroup& group : g_textureGroups.groups)
        for (int32_t& page : group.pages)
            if (page >= 0 && page < entries) page = GR_Texture_PageOfTXTR(page);
}

void TGIN_AssignPageGroups()
{
    for (int32_t g = 0; g < TextureGroup_Count(); ++g)
    {
        const TextureGroup& group = g_textureGroups.groups[static_cast<size_t>(g)];
        const bool internal = TextureGroup_IsInternal(group);
        // Looks pages up by id, so the remap has to come first. A page listed in several groups
        // ends up with the last one, whereas GR_TextureGroup_FindByPage returns the first.
        for (int32_t id : group.pages)
            if (CTexturePage* page = GR_Texture_Find(id))
            {
                page->group = g;
                page->internalGroup = internal;
            }
    }
}

TextureGroup* GR_TextureGroup_Find(const char* name, int32_t* index)
{
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < TextureGroup_Count(); ++i)
    {
        TextureGroup& group = g_textureGroups.groups[static_cast<size_t>(i)];
        // Names compare without regard to ASCII case and the first match wins. The index argument
        // is written only on success.
        if (group.name != nullptr && TextureGroupNameEquals(group.name, name))
        {
            if (index != nullptr) *index = i;
            return &group;
        }
    }
    return nullptr;
}

TextureGroup* GR_TextureGroup_FindByPage(int32_t page)
{
    for (TextureGroup& group : g_textureGroups.groups)
        for (int32_t id : group.pages)
            if (id == page) return &group;
    return nullptr;
}

int32_t GR_TextureGroup_GetStatus(int32_t index)
{
    const TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) return TEXTURE_GROUP_STATUS_BAD;
    // Fetched is tested first because a fetched group is also marked loaded, and the other order
    // would never report it.
    if (group->fetched) return TEXTURE_GROUP_STATUS_FETCHED;
    if (group->loaded) return TEXTURE_GROUP_STATUS_LOADED;
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager != nullptr)
    {
        // The manager's request list is searched under its mutex, and only for groups that are not
        // loaded.
        MutexLock lock(manager->GetMutex());
        if (manager->FindGroupRequest(index, false) != nullptr) return TEXTURE_GROUP_STATUS_LOADING;
    }
    return TEXTURE_GROUP_STATUS_UNLOADED;
}

const char* GR_TextureGroup_StatusName(int32_t status)
{
    switch (status)
    {
        case TEXTURE_GROUP_STATUS_UNLOADED:
            return "Unloaded";
        case TEXTURE_GROUP_STATUS_LOADING:
            return "Loading";
        case TEXTURE_GROUP_STATUS_LOADED:
            return "Loaded";
        case TEXTURE_GROUP_STATUS_FETCHED:
            return "Fetched";
        default:
            return "Unknown";
    }
}

void GR_TextureGroup_UpdateStatus(int32_t index)
{
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) return;
    // Starts from the best state and takes it back page by page, so a group without pages ends up
    // fetched.
    group->loaded = true;
    group->fetched = true;
    group->failed = false;
    bool complete = true;
    for (int32_t id : group->pages)
    {
        const CTexturePage* page = GR_Texture_Find(id);
        if (page == nullptr)
        {
            complete = false;
            break;
        }
        // Tested before the texture, so a failed page that has none still marks the group as
        // failed. Pages after the first incomplete one are not looked at.
        if (page->loadFailed != 0) group->failed = true;
        if (!TextureGroupPageHasOwnTexture(page))
        {
            complete = false;
            break;
        }
        // A texture that is present but not uploaded leaves the group loaded without being
        // fetched.
        if ((page->texture->flags & TEXTURE_FLAG_UPLOADED) == 0) group->fetched = false;
    }
    if (!complete) group->loaded = group->fetched = false;
}

void GR_TextureGroup_UpdateStatusForPage(int32_t page)
{
    const CTexturePage* record = GR_Texture_Find(page);
    // A negative group means the page was never assigned to one, and nothing is updated then.
    if (record != nullptr && record->group >= 0) GR_TextureGroup_UpdateStatus(record->group);
}

std::vector<TextureGroupDebugRow> GR_TextureGroup_DebugRows()
{
    std::vector<TextureGroupDebugRow> rows;
    for (int32_t i = 0; i < TextureGroup_Count(); ++i)
    {
        const TextureGroup& group = g_textureGroups.groups[static_cast<size_t>(i)];
        if (TextureGroup_IsInternal(group)) continue;
        rows.push_back({group.name != nullptr ? group.name : "",
                        GR_TextureGroup_StatusName(GR_TextureGroup_GetStatus(i))});
    }
    return rows;
}

void TextureGroup_DrawDebugInfo()
{
    const float lineHeight = DebugText_LineHeight();
    float y = 4.0f;
    for (const TextureGroupDebugRow& row : GR_TextureGroup_DebugRows())
    {
        DebugText_DrawOutlined(0xff000000u, 0xffffffffu, 4.0f, y, "%s: %s", row.name.c_str(), row.status);
        y += lineHeight;
    }
}

bool GR_TextureGroup_PageFileName(int32_t page, char* out, size_t size, std::string* why)
{
    if (out == nullptr || size == 0) return false;
    // Emptied at once, so after any later failure the caller holds an empty name and not a partial
    // one.
    out[0] = 0;
    const CTexturePage* record = GR_Texture_Find(page);
    if (record == nullptr)
    {
        if (why != nullptr) *why = "no such page";
        return false;
    }
    // A larger buffer does not allow longer names: the limit is the same for all callers.
    if (size > TEXTURE_GROUP_FILE_NAME_BYTES) size = TEXTURE_GROUP_FILE_NAME_BYTES;
    int written;
    if (const TextureGroup* group = TextureGroup_Get(record->group))
    {
        if (group->name == nullptr || group->name[0] == 0)
        {
            if (why != nullptr) *why = "the group has no name";
            return false;
        }
        // The format adds no dot, so the extension has to bring its own: folder "tex", name "ui",
        // file number 2 and ".png" give "tex/ui_2.png".
        const char* extension = group->extension != nullptr ? group->extension : "";
        if (group->directory != nullptr && group->directory[0] != 0)
            written = std::snprintf(out, size, "%s/%s_%d%s", group->directory, group->name, record->fileNumber,
                                    extension);
        else
            written = std::snprintf(out, size, "%s_%d%s", group->name, record->fileNumber, extension);
    }
    else
        written = std::snprintf(out, size, "texture_%d.kqtex", record->txtrIndex);
    // snprintf returns the length it wanted, without the terminator, so a result equal to the size
    // already means the name was cut.
    if (written < 0 || static_cast<size_t>(written) >= size)
    {
        out[0] = 0;
        if (why != nullptr) *why = "the name is too long";
        return false;
    }
    // The finished text is checked, not its parts, because folder, name and extension can each
    // bring in a slash or dots.
    if (!TextureGroupNameIsSafe(out, why))
    {
        out[0] = 0;
        return false;
    }
    return true;
}

CGLTexture* GR_TextureGroup_ReplacementTexture(int32_t force, int32_t request)
{
    const TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager != nullptr && manager->defaultSprite >= 0 && Sprite_Exists(manager->defaultSprite))
    {
        const CSprite* sprite = Sprite_Data(manager->defaultSprite);
        // Stays -1 when the default sprite has neither frame items nor frame pages, and is then
        // passed on like that.
        int32_t page = -1;
        if (!sprite->frameItems.empty() && sprite->frameItems[0] != nullptr)
        {
            int16_t field;
            // The field is read as a signed 16-bit value, so all bits set give -1 and not 65535.
            std::memcpy(&field, &sprite->frameItems[0]->texturePage, sizeof field);
            page = field;
        }
        else if (!sprite->framePages.empty())
            page = sprite->framePages[0];
        if (GR_Texture_CheckLoaded(page, force, request, 0, 0))
        {
            const CTexturePage* record = GR_Texture_Find(page);
            // Asked again after the load check, so that a page showing a substitute is never
            // handed out as the replacement itself.
            if (record != nullptr && TextureGroupPageHasOwnTexture(record)) return record->texture;
        }
    }
    if (const TPageEntry* item = g_textureGroups.fallback)
    {
        int16_t field;
        std::memcpy(&field, &item->texturePage, sizeof field);
        // The caller's force value applies to the default sprite above; the embedded fallback is
        // always asked for with 0.
        if (GR_Texture_CheckLoaded(field, 0, request, 0, 0))
        {
            const CTexturePage* record = GR_Texture_Find(field);
            if (record != nullptr && TextureGroupPageHasOwnTexture(record)) return record->texture;
        }
    }
    return nullptr;
}
