// The WAV image reader: one device buffer over the samples of an in-memory RIFF/WAVE image.
#pragma once

#include <cstddef>
#include <cstdint>

// The buffer's name, or 0 (and no buffer left behind) for an image that is not 8- or 16-bit
// integer PCM in one or two channels. The buffer reads the samples in place: the image must
// outlive it.
uint32_t CreateBufferFromWavImage(const void* data, size_t size);
