// The audio engine's share of the frame: its tick once per frame under the frame lock, and its
// sub-tick after every application of deferred instance changes.
#pragma once

// The audio library's tick, once it runs.
void Audio_Tick();
// The audio library's sub-tick, once it runs.
void Audio_SubTick();
