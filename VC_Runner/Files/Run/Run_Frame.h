// The frame loop's state.
#pragma once

// Set by Run_Start once the game has started.
extern bool g_RunGameStarted;
// The running flag: set when the main loop starts, cleared when the game ends (room codes -100 and
// -400). Code runs only while it is set.
extern bool g_Running;
