// The frame loop's state.
#pragma once

// Set by Run_Start once the game has started.
extern bool g_RunGameStarted;
