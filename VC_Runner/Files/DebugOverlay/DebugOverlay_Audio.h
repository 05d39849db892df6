// Where the audio window reads the mix buses and voices (the audio engine unless replaced), and
// the running range of its plots.
#pragma once

#include <cstdint>
#include <vector>

struct KQAL_BusDebugInfo;
struct KQAL_DebugInfo;

struct DebugAudioSources
{
    bool (*buses)(std::vector<KQAL_BusDebugInfo>* out);
    // A new[] array of count records (freed by the window with delete[]), null for none.
    KQAL_DebugInfo* (*voices)(int32_t* count);
};
// Null restores the audio engine's.
void DebugOverlay_SetAudioSources(const DebugAudioSources* sources);
void DebugOverlay_AudioPlotRange(float* min, float* max);
void DebugOverlay_ResetAudioPlotRange();
