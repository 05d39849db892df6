// The high-score table: the ten best scores with a player name each, kept for the whole run, read
// from "hiscore.dat" in the save area at start-up and written back at the end of a run when an
// entry was added since the last load or save.
//
// "hiscore.dat": the magic "HISC", the file's size (header included), then the ten entries from
// place 1: the name length L, the L name bytes and (4 - L mod 4) mod 4 bytes 0xF0 when L > 0, then
// the value. Every integer is little-endian 32-bit.
#pragma once

#include <cstdint>

constexpr int32_t SCORE_PLACES = 10;
// The longest name a file may give; a larger (or negative) length ends the load.
constexpr int32_t SCORE_MAX_NAME = 256;

// Every place gets the name "<nobody>" and the value 0.
void Score_ClearHighscores();
// Inserts the entry above the first place whose value is strictly below `value` (the place 10 entry
// drops out) and marks the table changed; nothing when no place is below it. A null name is stored
// as no name.
void Score_AddHighscore(const char* name, int32_t value);
// Place 1..10; any other place gives 0 and "". A place without a name gives "".
int32_t Score_GetHighscoreValue(int32_t place);
const char* Score_GetHighscoreName(int32_t place);
// Reads "hiscore.dat": a missing, foreign or short file changes nothing. Always clears the mark.
void Score_LoadHighscores();
// Takes the entries of a "hiscore.dat" image (as the load does, without touching the mark).
void Score_ReadHighscores(const uint8_t* bytes, int64_t length);
// Writes "hiscore.dat" when the table changed since the last load or save. The file is replaced
// whole or not at all; a failed write keeps the table marked changed.
void Score_SaveHighscores();
// True when an entry was added since the last load or save.
bool Score_Changed();
