// Whether the game runs: code executes only while it does.
#pragma once

// The running flag: set when the main loop starts, cleared when the game ends (room codes -100 and
// -400). Code runs only while it is set.
extern bool g_Running;
void Code_SetRunning(bool running);

// Set by Run_Start once the game has started (a struct's "dispose" member runs only after that).
extern bool g_RunGameStarted;
void Code_SetGameStarted(bool started);
