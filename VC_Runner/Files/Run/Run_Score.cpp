/*
 * Keeps ten scores with names in one table in memory and converts it to and from a small binary
 * image. An added entry is placed by its value, while entries read from an image fill the places
 * in the order they come, without sorting. Adding sets a changed mark that lets the save write at
 * all; loading and a successful save clear it. Integers pass through one pair of helpers, lowest
 * byte first, so the image does not depend on the machine's byte order.
 */
#include "Run/Run_Score.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "IO/LoadSave_Files.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr const char* kScoreFileName = "hiscore.dat";
constexpr const char* kScoreDefaultName = "<nobody>";
constexpr uint8_t kScorePadding = 0xF0;

struct ScoreEntry
{
    std::string name;
    bool hasName = true;
    int32_t value = 0;
};

ScoreEntry g_scoreTable[SCORE_PLACES] = {{kScoreDefaultName, true, 0}, {kScoreDefaultName, true, 0},
                                         {kScoreDefaultName, true, 0}, {kScoreDefaultName, true, 0},
                                         {kScoreDefaultName, true, 0}, {kScoreDefaultName, true, 0},
                                         {kScoreDefaultName, true, 0}, {kScoreDefaultName, true, 0},
                                         {kScoreDefaultName, true, 0}, {kScoreDefaultName, true, 0}};
bool g_scoreChanged = false;

void ScorePutWord(std::vector<uint8_t>* out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<uint8_t>(word >> shift));
}

// The word at `at`, false when fewer than four bytes remain.
bool ScoreGetWord(const uint8_t* bytes, int64_t length, int64_t at, int32_t* word)
{
    if (at < 0 || at + 4 > length) return false;
    uint32_t w = 0;
    for (int i = 3; i >= 0; --i)
        w = (w << 8) | bytes[at + i];
    *word = static_cast<int32_t>(w);
    return true;
}
} // namespace

void Score_ClearHighscores()
{
    for (ScoreEntry& entry : g_scoreTable)
        entry = {kScoreDefaultName, true, 0};
}

void Score_AddHighscore(const char* name, int32_t value)
{
    // Equal values count as not below, so a tie goes under the older entry: with 50, 30, 30, 0 in
    // front, adding 30 stops at index 3, which is place 4.
    int32_t place = 0;
    while (place < SCORE_PLACES && g_scoreTable[place].value >= value)
        ++place;
    if (place == SCORE_PLACES) return;
    // Moves from the bottom up, so that each entry is taken before the one above it overwrites it.
    for (int32_t i = SCORE_PLACES - 1; i > place; --i)
        g_scoreTable[i] = std::move(g_scoreTable[i - 1]);
    g_scoreTable[place] = {name != nullptr ? name : "", name != nullptr, value};
    g_scoreChanged = true;
}

int32_t Score_GetHighscoreValue(int32_t place)
{
    return place >= 1 && place <= SCORE_PLACES ? g_scoreTable[place - 1].value : 0;
}

const char* Score_GetHighscoreName(int32_t place)
{
    if (place < 1 || place > SCORE_PLACES) return "";
    return g_scoreTable[place - 1].name.c_str();
}

bool Score_Changed()
{
    return g_scoreChanged;
}

void Score_ReadHighscores(const uint8_t* bytes, int64_t length)
{
    int32_t declared = 0;
    // Every read below is bounded by the bytes given; the size word only has to agree with them.
    if (bytes == nullptr || length < 8 || std::memcmp(bytes, "HISC", 4) != 0 ||
        !ScoreGetWord(bytes, length, 4, &declared) || declared < 0 || declared > length)
        return;
    int64_t at = 8;
    for (ScoreEntry& entry : g_scoreTable)
    {
        int32_t nameLength = 0;
        // Leaving the loop keeps the entries already taken; the places from this one on stay as
        // they were.
        if (!ScoreGetWord(bytes, length, at, &nameLength) || nameLength < 0 || nameLength > SCORE_MAX_NAME) break;
        at += 4;
        // Rounds up to whole words: a length of 5 takes 8 bytes, 8 takes 8 and 0 takes none.
        const int64_t padded = (nameLength + 3) / 4 * 4;
        int32_t value = 0;
        // The value lies behind the padded name, so reading it also proves that the name's bytes
        // are there. The entry is written only after that, whole or not at all.
        if (!ScoreGetWord(bytes, length, at + padded, &value)) break;
        if (nameLength > 0)
            entry.name.assign(reinterpret_cast<const char*>(bytes + at), static_cast<size_t>(nameLength));
        else
            entry.name.clear();
        entry.hasName = nameLength > 0;
        entry.value = value;
        at += padded + 4;
    }
}

void Score_LoadHighscores()
{
    g_scoreChanged = false;
    if (!LoadSave_SaveFileExists(kScoreFileName)) return;
    int32_t length = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(kScoreFileName, &length);
    Score_ReadHighscores(bytes, length);
    MemoryManager::Free(bytes);
}

void Score_SaveHighscores()
{
    if (!g_scoreChanged) return;
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C'};
    // Holds the place of the size word, which is known only once all entries are appended and is
    // filled in below.
    ScorePutWord(&out, 0);
    for (const ScoreEntry& entry : g_scoreTable)
    {
        // A longer name would end the next load at its entry: it is kept to the longest a load takes.
        const size_t kept = entry.hasName ? std::min(entry.name.size(), static_cast<size_t>(SCORE_MAX_NAME)) : 0;
        const uint32_t nameLength = static_cast<uint32_t>(kept);
        ScorePutWord(&out, nameLength);
        out.insert(out.end(), entry.name.begin(), entry.name.begin() + nameLength);
        // The outer remainder turns a padding of 4 into 0 when the length is already a multiple of
        // 4.
        out.resize(out.size() + (4 - nameLength % 4) % 4, kScorePadding);
        ScorePutWord(&out, static_cast<uint32_t>(entry.value));
    }
    const uint32_t size = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    // A failed write keeps the mark, so that the next save tries again.
    if (LoadSave_WriteFile(kScoreFileName, out.data(), static_cast<int32_t>(out.size()))) g_scoreChanged = false;
}
