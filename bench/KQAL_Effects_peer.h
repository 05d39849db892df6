// The effects benchmark's peer: OpenAL Soft's EFX reverb on an auxiliary slot of its loopback
// device (float stereo, 48 kHz), fed by one looping source of the benchmark's input. In a file of
// its own because OpenAL Soft's headers share names with the device layer's.
#pragma once

#include <string>
#include <vector>

struct ReverbPeer;

// `input` is interleaved float stereo; `withReverb` false renders the source alone (the cost of
// the source without the effect).
ReverbPeer* ReverbPeer_Open(const std::vector<float>& input, int rate, bool withReverb, std::string* error);
void ReverbPeer_Render(ReverbPeer* peer, float* out, int frames);
void ReverbPeer_Close(ReverbPeer* peer);
