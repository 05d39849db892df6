// The top of the engine: the entry points that the platform layer calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/MainThread.h"

// Starts the engine (first start or restart): the banner, the command line, Quillfire_Setup and
// InitGame. Returns the process exit status the platform layer should end with when the engine
// could not start, or -1 when the game loaded (the running flag tells whether its main loop runs).
int Quillfire_InitEntry();

// The host's own arguments: the first start's command line takes them after its -game switch.
void Quillfire_SetHostArguments(const std::vector<std::string>& arguments);

// The pre-start set-up: the clock, the CRC table, the temporary folder, the locales, the built-in
// variables and the code objects. True; an exception is reported as uncaught.
bool Quillfire_Setup();

// Installs every chunk reader and load hook that this build has into the passes.
void Quillfire_InstallGameLoaders();

// Marks the main thread, makes the job manager and "MemoryManagerMutex", installs the loaders,
// loads the game file (RunnerLoadGame), reads its header and loads the game (LoadGame). Returns -1
// when the game loaded, else the exit status (1).
int InitGame();

// The "Init Graphics" start-up step: "GR_D3D_Init()" on the silent log and the graphics device
// started with the game header's window size and option word. False when the device did not start.
bool Runner_InitGraphics();

// One tick: Run_Tick, unless a step is in progress. Returns Run_Tick's frame rate, 0 when skipped.
double Quillfire_Step();

// Ends a run: the game ends (EndGame: its last room's end events, the rooms freed), every table of
// the run is freed (the high scores written back first), the graphics device shuts down, the
// collector thread and the job workers stop, the next run's command line is built and the run's
// globals are reset, so that the next Quillfire_InitEntry starts a fresh engine.
void Quillfire_EndGame();

// An interruption of the application (an audio-session interruption) begins: every sound pauses,
// and with `suspend` the audio library's background decoding stops too.
void Quillfire_SetInterrupted(bool suspend);
// The interruption has ended: the decoding restarts, then every sound resumes.
void Quillfire_Resume();

// The engine's release-mode switch: with `release` set the grid-check switch goes off and the
// unchecked ds_grid_set and ds_grid_get stand in the built-in table; cleared, the checks and the
// checked accessors return.
void Quillfire_SetFastVertexFunctions(bool release);

// A compiled game linked into the program and the game id of the data files made for it: its
// registration function is called when a file whose header carries that id loads. A file of any
// other id runs its own byte code through the interpreter.
using QuillfireCompiledGameRegister = bool (*)(struct CompiledGameInfo* info);
void Quillfire_AddCompiledGame(uint32_t gameId, QuillfireCompiledGameRegister registerGame);

// The line that ends a run: frames, the current room, the live instances and a checksum of their
// ids and positions.
std::string Quillfire_RunSummary();

// One line of the engine's memory figures: the frame, the memory manager's live bytes and blocks,
// the live instances, the data structures, surfaces and texture pages in use and the sounds
// playing, then the data structures by kind.
std::string Quillfire_MemoryFigures();

// The running flag: the platform layer steps while it is set.
bool Quillfire_IsRunning();

// The platform's bundle resource path and save-area path, each with a trailing '/'.
const char* Quillfire_GetBundlePath();
const char* Quillfire_GetSavePath();

// The first-start flag: set until the renderer ends the first run of the engine; clear on restarts.
bool Quillfire_IsFirstStart();
// The renderer clears it after it ended a run, so the next start reuses the command line built.
void Quillfire_ClearFirstStart();
// Sets it again, as at launch: the next start builds its command line from the bundle path anew
// (a process that launches the engine more than once from fresh bundles, such as a test program).
void Quillfire_ResetFirstStart();
