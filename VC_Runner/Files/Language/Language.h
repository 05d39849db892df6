// The language tables of the LANG chunk: entry names, and per language a name, a region and one
// text per entry. Every text points into the game data image; the tables are emptied with the
// options (Option_Init) before the next chunk pass.
#pragma once

#include <cstdint>
#include <vector>

struct DataChunk;

struct LanguageRecord
{
    const char* name = nullptr;
    const char* region = nullptr;
    std::vector<const char*> texts; // one per entry name
};

// The LANG reader. Counts below 1 give empty tables and no current language. Counts whose records
// do not fit the chunk body, or a reference that does not resolve, fail the load with the reason
// as the file's error and leave the tables as they were.
bool LANG_Load(const DataChunk& chunk);

// Installs LANG_Load into the chunk pass.
bool Language_InstallChunkReader();

// Empties the tables (no current language).
void Language_Free();

int32_t Language_GetCount();
int32_t Language_GetEntryCount();
// Entry name i, or null when i is out of range.
const char* Language_GetEntryName(int32_t index);
// Language i, or null when i is out of range.
const LanguageRecord* Language_Get(int32_t index);
// The current language: 0 once a chunk with languages was read, else -1.
int32_t Language_GetCurrent();
