#include "Graphics/Graphics_TextureGroup.h"

#include <cstring>

#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"

namespace
{
std::vector<TextureGroup> g_textureGroups;

bool TextureGroupPageHasOwnTexture(const CTexturePage* page)
{
    return page->texture != nullptr && !page->substitute;
}
} // namespace

int32_t TextureGroup_Add(const TextureGroup& group)
{
    g_textureGroups.push_back(group);
    return static_cast<int32_t>(g_textureGroups.size()) - 1;
}

TextureGroup* TextureGroup_Get(int32_t index)
{
    if (index < 0 || index >= TextureGroup_Count()) return nullptr;
    return &g_textureGroups[static_cast<size_t>(index)];
}

int32_t TextureGroup_Count()
{
    return static_cast<int32_t>(g_textureGroups.size());
}

void TextureGroup_Clear()
{
    g_textureGroups.clear();
}

void TGIN_RemapPages()
{
    const int32_t entries = GR_Texture_GetTXTRCount();
    for (TextureGroup& group : g_textureGroups)
        for (int32_t& page : group.pages)
            if (page >= 0 && page < entries) page = GR_Texture_PageOfTXTR(page);
}

void TGIN_AssignPageGroups()
{
    for (int32_t g = 0; g < TextureGroup_Count(); ++g)
    {
        const TextureGroup& group = g_textureGroups[static_cast<size_t>(g)];
        const bool internal = group.name != nullptr && std::strncmp(group.name, "__KQ__", 6) == 0;
        for (int32_t id : group.pages)
            if (CTexturePage* page = GR_Texture_Find(id))
            {
                page->group = g;
                page->internalGroup = internal;
            }
    }
}

void GR_TextureGroup_UpdateStatus(int32_t index)
{
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr) return;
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
        if (page->loadFailed != 0) group->failed = true;
        if (!TextureGroupPageHasOwnTexture(page))
        {
            complete = false;
            break;
        }
        if ((page->texture->flags & TEXTURE_FLAG_UPLOADED) == 0) group->fetched = false;
    }
    if (!complete) group->loaded = group->fetched = false;
}

void GR_TextureGroup_UpdateStatusForPage(int32_t page)
{
    const CTexturePage* record = GR_Texture_Find(page);
    if (record != nullptr && record->group >= 0) GR_TextureGroup_UpdateStatus(record->group);
}

bool GR_Texture_CheckLoaded(int32_t page, int32_t force, int32_t, int32_t, int32_t)
{
    const CTexturePage* record = GR_Texture_Find(page);
    if (record == nullptr) return false;
    return force != 0 || TextureGroupPageHasOwnTexture(record);
}
