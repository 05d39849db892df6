// The mixing benchmark's peer: OpenAL Soft on its loopback device (float stereo, linear resampler
// where offered), in a file of its own because its headers share names with the device layer's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MixPeer;

// One looping source per tone (16-bit mono at `rate`), at `positions` (x, y, z per tone).
MixPeer* MixPeer_Open(const std::vector<std::vector<int16_t>>& tones, const std::vector<float>& positions, int rate,
                      float pitch, float gain, std::string* error);
void MixPeer_Render(MixPeer* peer, float* out, int frames);
const char* MixPeer_Resampler(const MixPeer* peer);
void MixPeer_Close(MixPeer* peer);
