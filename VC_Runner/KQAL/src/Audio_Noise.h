// A voice: the record that plays one sound on one pre-generated device source (entry i of the
// voice list owns source i).
#pragma once

#include <cstdint>

class AudioEmitter;

struct AudioNoise
{
    bool active = false;
    bool stopping = false;
    int32_t sourceIndex = -1;
    int32_t soundInstanceId = -1;
    int32_t assetId = -1;
    AudioEmitter* emitter = nullptr;
};
