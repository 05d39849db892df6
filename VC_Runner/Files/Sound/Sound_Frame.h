// The audio engine's share of the frame: its tick once per frame under the frame lock, and its
// sub-tick after every application of deferred instance changes.
#pragma once

// The audio library's tick, once it runs.
void Audio_Tick();
// The audio library's sub-tick, once it runs.
void Audio_SubTick();

class QFLObject;
// The struct that wraps the main audio bus; null while the audio engine has made none.
QFLObject* Audio_BusGetMain();
