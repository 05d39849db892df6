// The game data file's script list (SCPT) and the start-up of the scripts: the loader fills the
// script table of Code/Code_Script.h from the file, and at game start binds every script and runs
// the global-initialisation list (GLOB).
#pragma once

#include <cstdint>

struct DataChunk;

// SCPT, the script list: resizes the table to the chunk's count and loads every non-empty slot, an
// 8-byte record each: the name and the code index (or, for a game with neither byte code nor
// compiled code, the source text). False when a record or its strings lie outside the file.
bool SCPT_Load(const DataChunk& chunk);
// Installs SCPT_Load as the chunk pass's SCPT reader.
void Script_InstallChunkReaders();
// Game start: binds every script ("COMPILATION ERROR in Script: %s\n%s" and false when one cannot
// be bound), then runs the global-initialisation list (GLOB) in order with self and other = the
// global object, stopping early when the game is ending. True when every script was bound.
bool Script_Prepare();
