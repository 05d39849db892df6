// Texture groups: the table of groups (one record per TGIN entry) with their page lists and
// loaded/fetched/failed flags, the page-readiness check drawing asks before it draws a page, and
// the TXTR reader's two steps that tie pages to groups.
#pragma once

#include <cstdint>
#include <vector>

struct TextureGroup
{
    const char* name = nullptr;
    const char* directory = nullptr;
    const char* extension = nullptr;
    uint32_t loadType = 0; // 0 default, 1 dynamic
    bool loaded = true;
    bool fetched = false;
    bool failed = false;
    // The page list: TXTR entry indices as the file has them, page ids after TGIN_RemapPages.
    std::vector<int32_t> pages;
};

// Appends a group record (the TGIN reader's records); returns its index.
int32_t TextureGroup_Add(const TextureGroup& group);
// The group record, null for a bad index.
TextureGroup* TextureGroup_Get(int32_t index);
int32_t TextureGroup_Count();
// Forgets every group (a new game load).
void TextureGroup_Clear();

// Page-list values below the TXTR entry count become the pages made for those entries.
void TGIN_RemapPages();
// Each listed page joins its group (a page in two groups ends in the later); pages of groups whose
// name begins with "__KQ__" are internal.
void TGIN_AssignPageGroups();

// Recompute a group's loaded, fetched and failed flags from its pages; nothing for a bad index or
// a page without group.
void GR_TextureGroup_UpdateStatus(int32_t group);
void GR_TextureGroup_UpdateStatusForPage(int32_t page);

// The page is ready to draw with its own texture (or `force` is set); false for a bad id or a slot
// not in use.
bool GR_Texture_CheckLoaded(int32_t page, int32_t force, int32_t request, int32_t immediate, int32_t groupMode);
