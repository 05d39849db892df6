// The game of the two-process rollback tests and benchmark (test code only): the engine headless
// with a small game made by the data-file writer (a managed player object per player whose Step
// moves it by its input and draws a random number into a member "score"), played over the UDP peer
// back end on 127.0.0.1 until every frame is confirmed on both peers (or the time runs out).
#pragma once

#include <cstdint>

#include "RollbackPeerBackend.h"

struct RollbackPeerResult
{
    RollbackPeerCounts counts;
    int32_t frames = 0;
    int32_t confirmed = -1;
    int32_t desyncFrame = -1;
    double seconds = 0; // from the first frame until every frame was confirmed on both peers
};

// Plays one peer's game in this process (once per process: the engine's tables stay set up).
// `desyncFrame` >= 0 adds 1 to player 0's "score" at that frame. The exit status the peer program
// gives: 0 done, 3 a desync was seen, 2 timeout or set-up failure.
int RollbackPeerGame_Run(const RollbackPeerConfig& config, int32_t desyncFrame, double timeoutSeconds,
                         RollbackPeerResult* result);
