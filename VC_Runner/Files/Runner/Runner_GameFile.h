// The run's game file: finding it (in the bundle, else in the save area), its options.ini and
// reading it whole into memory, which the chunk passes of Runner_Load then read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IniFile;

// Finds and loads the game data file named by -game ("RunnerLoadGame: %s"): the file in the
// bundle when it is there, else in the save area ("not in bundle"); options.ini beside it; the
// whole file into writable memory ("Reading File %s", "Loaded File %s(%d)"), which the passes then
// read. False when no game can be found or read ("Unable to find game!!: %s" through
// ShowErrorMessage): the process must then end with status 1.
bool RunnerLoadGame();
// The game path of this run (the full path RunnerLoadGame loaded), the working directory (the
// -game path's directory part with its trailing '/') and the loaded image; empty before a load.
const std::string& Runner_GamePath();
const std::string& Runner_WorkingDirectory();
const uint8_t* Runner_GameImage();
size_t Runner_GameImageSize();
// The options.ini of this run (null when the game path has no folder separator, or none exists).
const IniFile* Runner_OptionsFile();
// The same file under the name the platform layer reads it by (Info_GetSetting); null without one.
extern const IniFile* g_OptionsFile;
// Replaces the run's options file (tests; null forgets it).
void Runner_SetOptionsFile(std::unique_ptr<IniFile> file);
// Frees the loaded image and the options file and forgets the game data.
void Runner_FreeGameData();
