// Comma-separated text files read into grids: one grid row per line that holds anything, one grid
// column per cell of the first row, every cell a string. A double quote outside quotes opens a
// quoted section (and is not part of the cell); inside one, two double quotes stand for one and a
// single one closes it; commas and line breaks inside quotes belong to the cell. A line ends at
// "\n", "\r", "\r\n" or the end of the text.
#pragma once

#include <cstdint>

// The index of a new ds_grid holding the file's cells, read from the save area when the file is
// there, else from the bundle; -1 when it is in neither, cannot be read, holds no row, or its grid
// cannot be made or filled.
int32_t Support_LoadCSV(const char* name);
// Up to `lineCount` pointers to the starts of the text's rows (a new memory-manager block, freed with
// MEM_FREE); every line break outside quotes in the text becomes a terminator. Null for a null or
// empty text or a count below 1.
char** Support_SplitCSVLines(char* text, int32_t lineCount, int64_t textLength);
// Stores the cells of each line (as new strings) in the grid's row of that line, cell j at column j;
// cells beyond the grid are dropped. False when the index names no grid.
bool Support_FillGridFromCSV(char** lines, int32_t lineCount, int32_t gridIndex);
// The number of rows of the text and the number of cells of its first row (0 and 0 for no rows).
void Support_CountCSV(const char* text, int64_t textLength, int32_t* rows, int32_t* columns);
