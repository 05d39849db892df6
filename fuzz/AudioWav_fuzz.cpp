// The WAV image reader over arbitrary bytes: it refuses or builds one buffer, never reads past
// the image.
#include "Audio_Wav.h"
#include "KQAL.h"
#include "KQOpenAL/KQOpenAL.h"

#include <cstdint>
#include <vector>

namespace
{
void QuietLog(int, const char*, ...) {}

// A current context on the manual device, once for the whole run.
bool MakeContext()
{
    static const KQAL_Logger logger = {QuietLog};
    KQAL_SetLogger(&logger);
    ALCdevice* device = kqalcOpenManualDevice(AL_FORMAT_STEREO_FLOAT32, 48000);
    return kqalcMakeContextCurrent(kqalcCreateContext(device));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool kReady = MakeContext();
    (void)kReady;
    // A copy of exactly the input's size, so that any read past the image is caught.
    const std::vector<uint8_t> image(data, data + size);
    const ALuint buffer = CreateBufferFromWavImage(image.data(), image.size());
    if (buffer != 0) kqalDeleteBuffers(1, &buffer);
    kqalGetError();
    return 0;
}
