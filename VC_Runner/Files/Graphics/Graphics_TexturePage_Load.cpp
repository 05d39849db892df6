// The TXTR chunk: a texture page per entry, then the TPAG records pointed at their pages.
#include <cstring>
#include <vector>

#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Load.h"

namespace
{
constexpr uint32_t kTxtrEntryBytes = 28;
constexpr uint32_t kTpagRecordBytes = sizeof(TPageEntry);

struct TexturePageLoadState
{
    // Entries are pushed in file order, one per TXTR entry, so the position is the TXTR index
    // while the value is whatever id GR_Texture_AddFromTXTR returned.
    std::vector<int32_t> pageOfTxtr;           // TXTR index -> page id
    // The pointers lead into the loaded file image and own nothing; they are kept so the next load
    // can unregister exactly what this one registered.
    std::vector<const TPageEntry*> liveItems; // the TPAG records registered as items
};
TexturePageLoadState g_texturePageLoad;

struct TxtrEntry
{
    uint32_t flags, mipCount, byteCount, width, height, fileNumber, dataOffset;
};

// Reading stops at the first failing field and leaves the later ones unset, so the entry may be
// used only when this returns true.
bool TxtrReadEntry(const DataFile& file, uint32_t at, TxtrEntry* e)
{
    return file.ReadU32(at, &e->flags) && file.ReadU32(at + 4, &e->mipCount) && file.ReadU32(at + 8, &e->byteCount) &&
           file.ReadU32(at + 12, &e->width) && file.ReadU32(at + 16, &e->height) &&
           file.ReadU32(at + 20, &e->fileNumber) && file.ReadU32(at + 24, &e->dataOffset);
}

void TxtrForgetItems()
{
    for (const TPageEntry* item : g_texturePageLoad.liveItems)
        GR_TPE_Unregister(item);
    g_texturePageLoad.liveItems.clear();
}

// The page field of every TPAG record from the TXTR index to the page id; each record becomes an
// item drawing accepts.
bool TxtrRewriteItems(const DataFile& file)
{
    const DataList& items = g_RunnerData.texturePageItems;
    // The loaded image is the engine's own copy: the records are rewritten where they lie.
    uint8_t* base = const_cast<uint8_t*>(file.Base());
    const int32_t entries = static_cast<int32_t>(g_texturePageLoad.pageOfTxtr.size());
    for (uint32_t i = 0; i < items.count; ++i)
    {
        const uint32_t at = items.At(i);
        // Offset 0 counts as no record and fails the load. Items handled before it stay
        // registered, but they are already in liveItems, so the next TXTR_Load still drops them.
        if (at == 0 || !file.Contains(at, kTpagRecordBytes))
            return file.Fail("texture page item %u lies outside the file", i);
        TPageEntry* item = reinterpret_cast<TPageEntry*>(base + at);
        int16_t index;
        // The field is copied out and back with memcpy, so neither access relies on the record
        // being aligned for a 16-bit value.
        std::memcpy(&index, &item->texturePage, sizeof index);
        if (index < 0 || index >= entries)
            g_ConsoleOutput.Output("what!!!!\n");
        else
        {
            // With pageOfTxtr holding {5, 7}, a record that says 1 now says 7. From here on the
            // field is a page id and can't be read as a TXTR index again.
            const int16_t page = static_cast<int16_t>(g_texturePageLoad.pageOfTxtr[static_cast<size_t>(index)]);
            std::memcpy(&item->texturePage, &page, sizeof page);
        }
        GR_TPE_Register(item);
        g_texturePageLoad.liveItems.push_back(item);
    }
    return true;
}
} // namespace

bool TXTR_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    // The old items go first, while the list that names them is still there.
    TxtrForgetItems();
    g_texturePageLoad.pageOfTxtr.clear();
    DataList list;
    if (!chunk.ReadList(0, &list)) return false;
    for (uint32_t i = 0; i < list.count; ++i)
    {
        const uint32_t at = list.At(i);
        TxtrEntry e;
        if (at == 0 || !file.Contains(at, kTxtrEntryBytes) || !TxtrReadEntry(file, at, &e))
            return file.Fail("texture entry %u lies outside the file", i);
        // A zero data offset means the entry has no image bytes here: the range check is skipped
        // and a null pointer goes on with the entry's byte count.
        if (e.dataOffset != 0 && !file.Contains(e.dataOffset, e.byteCount))
            return file.Fail("texture entry %u: its %u image bytes at %u lie outside the file", i, e.byteCount,
                             e.dataOffset);
        const uint8_t* bytes = e.dataOffset != 0 ? file.Base() + e.dataOffset : nullptr;
        const int32_t id = GR_Texture_AddFromTXTR(bytes, e.byteCount, e.flags & 1);
        g_texturePageLoad.pageOfTxtr.push_back(id);
        CTexturePage* page = GR_Texture_Find(id);
        page->txtrIndex = static_cast<int32_t>(i);
        page->fileNumber = static_cast<int32_t>(e.fileNumber);
        page->mipCount = static_cast<int32_t>(e.mipCount);
        // Without a texture object the page takes its size from the entry. A width of 2048 gives
        // an inverse of 1/2048, and a zero size gives 0 instead of a division by zero.
        if (page->texture == nullptr)
        {
            const uint16_t w = static_cast<uint16_t>(e.width), h = static_cast<uint16_t>(e.height);
            page->width = static_cast<int16_t>(w);
            page->height = static_cast<int16_t>(h);
            page->textureWidth = w;
            page->textureHeight = h;
            page->inverseTextureWidth = w != 0 ? 1.0f / w : 0.0f;
            page->inverseTextureHeight = h != 0 ? 1.0f / h : 0.0f;
        }
        else if (e.mipCount != 0)
        {
            page->texture->mipLevels = static_cast<int32_t>(e.mipCount);
            page->texture->flags |= TEXTURE_FLAG_WANTS_MIPS;
        }
    }
    // This must wait until the loop is done, because a TPAG record may name any TXTR index and
    // pageOfTxtr has to be complete.
    if (!TxtrRewriteItems(file)) return false;
    TGIN_RemapPages();
    TGIN_AssignPageGroups();
    return true;
}

bool GR_Texture_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("TXTR"), TXTR_Load);
}

// An index outside the loaded entries gives -1, so before the first load every index does.
int32_t GR_Texture_PageOfTXTR(int32_t index)
{
    if (index < 0 || index >= GR_Texture_GetTXTRCount()) return -1;
    return g_texturePageLoad.pageOfTxtr[static_cast<size_t>(index)];
}

// After a load that failed partway this counts just the entries added before the failure.
int32_t GR_Texture_GetTXTRCount()
{
    return static_cast<int32_t>(g_texturePageLoad.pageOfTxtr.size());
}
