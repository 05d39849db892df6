/*
 * Turns the LANG chunk into tables of entry names and languages and answers lookups by index. The
 * reader has to be installed before the chunk pass runs. It builds everything in local vectors and
 * moves them into the shared tables at the end, so a failure part-way changes nothing.
 */
#include "Language/Language.h"

#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"

namespace
{
std::vector<const char*> g_entryNames;
std::vector<LanguageRecord> g_languages;
int32_t g_current = -1;
} // namespace

bool LANG_Load(const DataChunk& chunk)
{
    int32_t languageCount, entryCount;
    if (!chunk.ReadI32(4, &languageCount) || !chunk.ReadI32(8, &entryCount)) return false;
    if (languageCount < 1 || entryCount < 1)
    {
        Language_Free();
        return true;
    }

    // Widened to 64 bits because 4 * e would wrap in 32 bits from 2^30 entries on.
    const uint64_t e = static_cast<uint64_t>(entryCount);
    const uint64_t l = static_cast<uint64_t>(languageCount);
    // With 3 entries the names fill offsets 12 to 23 and a record takes 20 bytes, so the second
    // language starts at 44.
    const uint64_t recordSize = 8 + 4 * e;
    // In two steps, so that the product cannot overflow: the names, then the records after them.
    if (!chunk.Contains(12, 4 * e) || l > (chunk.size - 12 - 4 * e) / recordSize)
        return chunk.file->Fail("chunk LANG: %d languages of %d entries do not fit the %u-byte body",
                                languageCount, entryCount, chunk.size);

    std::vector<const char*> names(e);
    for (uint32_t i = 0; i < e; ++i)
        if (!chunk.ReadStringAt(12 + 4 * i, &names[i])) return false;

    std::vector<LanguageRecord> languages(l);
    for (uint32_t j = 0; j < l; ++j)
    {
        const uint32_t at = static_cast<uint32_t>(12 + 4 * e + j * recordSize);
        LanguageRecord& r = languages[j];
        if (!chunk.ReadStringAt(at, &r.name) || !chunk.ReadStringAt(at + 4, &r.region)) return false;
        r.texts.resize(e);
        for (uint32_t i = 0; i < e; ++i)
            if (!chunk.ReadStringAt(at + 8 + 4 * i, &r.texts[i])) return false;
    }

    g_entryNames = std::move(names);
    g_languages = std::move(languages);
    g_current = 0;
    return true;
}

bool Language_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("LANG"), LANG_Load);
}

void Language_Free()
{
    g_entryNames.clear();
    // clear alone keeps the capacity; this asks the vector to give the memory back.
    g_entryNames.shrink_to_fit();
    g_languages.clear();
    g_languages.shrink_to_fit();
    g_current = -1;
}

int32_t Language_GetCount()
{
    return static_cast<int32_t>(g_languages.size());
}

int32_t Language_GetEntryCount()
{
    return static_cast<int32_t>(g_entryNames.size());
}

const char* Language_GetEntryName(int32_t index)
{
    if (index < 0 || index >= Language_GetEntryCount()) return nullptr;
    return g_entryNames[index];
}

// The pointer goes into the table itself and dangles after the next successful load or
// Language_Free.
const LanguageRecord* Language_Get(int32_t index)
{
    if (index < 0 || index >= Language_GetCount()) return nullptr;
    return &g_languages[index];
}

int32_t Language_GetCurrent()
{
    return g_current;
}
