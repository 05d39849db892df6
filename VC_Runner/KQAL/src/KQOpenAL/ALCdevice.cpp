/*
 * Opens an output, drives the mixer from it and records input. Unless the environment asks for the
 * manual device, opening tries the host output and then the null device, both in the order open,
 * panning set-up, reset, start. From then on each block of sound is one AudioMixer_Mix call
 * followed by one AdvanceSources call for the same frames, whoever asks for it. Capture runs the
 * other way: the input callback writes bytes into a ring, and CaptureSamples reads them back while
 * converting the hardware rate to the recording rate.
 */
#include "ALCdevice.h"

#include "../Audio_Main.h"
#include "host/Audio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The device format of a hardware channel count; 0 for a count the layer does not handle.
ALenum OutputFormatForChannels(int channels)
{
    switch (channels)
    {
    case 1:
        return AL_FORMAT_MONO_FLOAT32;
    case 2:
        return AL_FORMAT_STEREO_FLOAT32;
    case 4:
        return AL_FORMAT_QUAD32;
    case 6:
        return AL_FORMAT_51CHN32;
    case 7:
        return AL_FORMAT_61CHN32;
    case 8:
        return AL_FORMAT_71CHN32;
    default:
        return 0;
    }
}

constexpr int kOutputFrames = 1024;

// Turns the host's byte count into whole frames of the device format: 8192 bytes of float stereo
// are 8192 / (2 × 4) = 1024 frames. The format must match the stream, which resetPlayback sees to
// before the start.
void OutputRenderCallback(void* user, void* data, int bytes)
{
    auto* device = static_cast<ALCdevice_coreaudio*>(user);
    // AudioMixer_Mix returns without writing when there is no context, mixer or main bus, so the
    // buffer has to be silent beforehand.
    memset(data, 0, static_cast<size_t>(bytes));
    const int frameBytes = FormatChannels(device->format) * FormatBytes(device->format);
    const int frames = frameBytes > 0 ? bytes / frameBytes : 0;
    // The advance must follow the mix: mixing reads positions without moving them, and the advance
    // uses the late-start and fade values the mix left on each source.
    AudioMixer_Mix(device, data, frames, 1);
    AdvanceSources(device, frames);
}

// Mixes by the clock: the time since start is turned into frames due, and one pass runs for each
// full updateSize of them. After a delay it catches up: 101 ms at 48000 Hz is about 4848 frames,
// so three passes of 1600 run back to back and start moves on by three periods.
void NullDeviceThread(void* user)
{
    auto* device = static_cast<ALCdevice_null*>(user);
    const KQAL_ThreadFunctions& threads = Audio_Threads();
    int64_t start = device->playbackStart;
    const int64_t period =
        static_cast<int64_t>(static_cast<double>(device->updateSize) / device->frequency * 1000000.0) * 1000;
    while (!threads.ShouldStop(device->thread))
    {
        int64_t due = static_cast<int64_t>(static_cast<double>(Audio_NowNs() - start) / 1e9 * device->frequency);
        if (due < device->updateSize)
        {
            threads.SleepMs(1);
            continue;
        }
        while (due >= device->updateSize)
        {
            AudioMixer_Mix(device, device->mixBuffer, static_cast<int>(device->updateSize), 1);
            AdvanceSources(device, static_cast<int>(device->updateSize));
            device->passes.fetch_add(1, std::memory_order_relaxed);
            due -= device->updateSize;
            start += period;
        }
    }
}

void CaptureInputCallback(void* user, void* data, int bytes)
{
    static_cast<ALCdevice_capture_coreaudio*>(user)->OnInput(data, bytes);
}

int g_captureFakeRate = 0;
// The one capture device, made by the first kqalcCaptureOpenDevice and handed out again by later
// calls.
ALCdevice_capture_coreaudio* g_captureDevice = nullptr;

bool OpenALCOutput(ALCdevice* device)
{
    if (!device->OpenPlayback("null")) return false;
    InitPanning(device);
    return device->resetPlayback() && device->startPlayback();
}
} // namespace

ALCdevice_coreaudio::~ALCdevice_coreaudio()
{
    ClosePlayback();
}

// InitPanning calls this last to replace its angle order with the order of channels within a
// frame. The sides come before the back centre with 7 channels and before the backs with 8; the
// base version has these the other way round.
void ALCdevice_coreaudio::SetChannelOrder()
{
    auto set = [this](std::initializer_list<int> order) {
        int k = 0;
        for (int speaker : order) SpeakerOrder[k++] = speaker;
    };
    switch (FormatChannels(format))
    {
    case 7:
        set({AL_SPEAKER_FL, AL_SPEAKER_FR, AL_SPEAKER_FC, AL_SPEAKER_LFE, AL_SPEAKER_SL, AL_SPEAKER_SR,
             AL_SPEAKER_BC});
        break;
    case 8:
        set({AL_SPEAKER_FL, AL_SPEAKER_FR, AL_SPEAKER_FC, AL_SPEAKER_LFE, AL_SPEAKER_SL, AL_SPEAKER_SR,
             AL_SPEAKER_BL, AL_SPEAKER_BR});
        break;
    default:
        ALCdevice_struct::SetChannelOrder();
        break;
    }
}

bool ALCdevice_coreaudio::OpenPlayback(const char*)
{
    host::AudioSpec wanted;
    wanted.rate = 48000;
    wanted.channels = 0; // the host's own channel count
    wanted.type = host::AudioSampleType::Float32;
    wanted.frames = kOutputFrames;
    std::string error;
    host::AudioSpec obtained;
    unit = host::AudioOutput_Open(wanted, true, &obtained, OutputRenderCallback, this, &error);
    if (unit == nullptr)
    {
        Audio_Log(2, "Error: Unable to open the audio output device: %s\n", error.c_str());
        return false;
    }
    // The granted rate is kept, not the one asked for: read steps and late starts are computed
    // from it, so a 44100 Hz grant must not count as 48000.
    frequency = static_cast<uint32_t>(obtained.rate);
    hardwareChannels = obtained.channels;
    return true;
}

void ALCdevice_coreaudio::ClosePlayback()
{
    host::Audio_Close(unit);
    unit = nullptr;
}

// Makes stream, format and panning agree with the granted channel count. With 3 hardware channels
// no format matches, so stereo is chosen, and as 2 differs from 3 the stream is reopened with two
// channels at the rate already held. With 6 the stream stays and only the panning is rebuilt, if
// the set-up before was for stereo.
bool ALCdevice_coreaudio::resetPlayback()
{
    if (unit == nullptr) return false;
    ALenum chosen = OutputFormatForChannels(hardwareChannels);
    if (chosen == 0)
    {
        Audio_Log(3, "Warning: unhandled channel count %d, using Stereo\n", hardwareChannels);
        chosen = AL_FORMAT_STEREO_FLOAT32;
    }
    format = chosen;
    if (FormatChannels(chosen) != hardwareChannels)
    {
        // The host converts from the channel count asked for exactly.
        host::Audio_Close(unit);
        host::AudioSpec wanted;
        wanted.rate = static_cast<int>(frequency);
        wanted.channels = FormatChannels(chosen);
        wanted.frames = kOutputFrames;
        std::string error;
        host::AudioSpec obtained;
        unit = host::AudioOutput_Open(wanted, false, &obtained, OutputRenderCallback, this, &error);
        if (unit == nullptr)
        {
            Audio_Log(2, "Error: resetPlayback : unable to reopen the audio output: %s\n", error.c_str());
            return false;
        }
    }
    // The panning set-up ran for the format held before this reset; a new channel count needs
    // its own layout, or every channel past the old count would stay silent.
    if (FormatChannels(format) != numChan) InitPanning(this);
    return true;
}

bool ALCdevice_coreaudio::startPlayback()
{
    if (unit == nullptr) return false;
    host::Audio_Start(unit);
    return true;
}

void ALCdevice_coreaudio::stopPlayback()
{
    host::Audio_Stop(unit);
}

void ALCdevice_coreaudio::Pause()
{
    if (paused) return;
    ClosePlayback();
    paused = true;
}

// Goes through the whole opening order again, as the host may grant another rate or channel count
// this time. The paused flag is cleared only once the output runs, so after a failure a later
// Resume tries again.
void ALCdevice_coreaudio::Resume()
{
    // A device that was never paused still has its output: a second one would advance every
    // source twice.
    if (!paused) return;
    if (!OpenPlayback("null")) return;
    InitPanning(this);
    if (!resetPlayback() || !startPlayback())
    {
        ClosePlayback();
        return;
    }
    paused = false;
}

ALCdevice_null::~ALCdevice_null()
{
    stopPlayback();
}

// Allocates the buffer of one pass before starting the thread that fills it: 2 channels × 2 bytes
// × 1600 frames make 6400 bytes with the default format. A call while the thread exists changes
// nothing.
bool ALCdevice_null::startPlayback()
{
    if (thread != nullptr) return true;
    const size_t bytes = static_cast<size_t>(FormatChannels(format)) * FormatBytes(format) * updateSize;
    mixBuffer = Audio_Allocate(bytes);
    // Its time runs from the start of playback, not from whenever its thread gets going.
    playbackStart = Audio_NowNs();
    Audio_Threads().Create(&thread, NullDeviceThread, this);
    return true;
}

// Joins before freeing, because the thread writes into mixBuffer until it ends.
void ALCdevice_null::stopPlayback()
{
    if (thread != nullptr)
    {
        Audio_Threads().Join(thread);
        thread = nullptr;
    }
    Audio_Free(mixBuffer);
    mixBuffer = nullptr;
}

void ALCdevice_manual::Render(void* out, int frames)
{
    // A negative count is taken as 0, since it would turn into a huge size_t.
    const size_t bytes = static_cast<size_t>(FormatChannels(format)) * FormatBytes(format) * std::max(frames, 0);
    memset(out, 0, bytes);
    AudioMixer_Mix(this, out, frames, 1);
    AdvanceSources(this, frames);
}

// Returns a device in every case: the null device uses the base open and reset, which return true,
// and its start returns true as well, so its result needs no check.
ALCdevice* kqalcOpenDevice()
{
    const char* kind = getenv("QF_AUDIO_DEVICE");
    if (kind != nullptr && strcmp(kind, "manual") == 0) return kqalcOpenManualDevice(AL_FORMAT_STEREO_FLOAT32, 48000);
    auto* output = new ALCdevice_coreaudio();
    if (OpenALCOutput(output)) return output;
    delete output;
    Audio_Log(3, "Warning: Could not initialize audio output device. Falling back to dummy device.\n");
    Audio_Log(3, "Note: No audio will be heard.\n");
    auto* null = new ALCdevice_null();
    OpenALCOutput(null);
    return null;
}

ALCdevice* kqalcOpenManualDevice(ALenum format, ALuint frequency)
{
    auto* device = new ALCdevice_manual();
    device->format = FormatChannels(format) > 0 ? format : AL_FORMAT_STEREO_FLOAT32;
    device->frequency = frequency > 0 ? frequency : 48000;
    InitPanning(device);
    return device;
}

void kqalcRenderManual(ALCdevice* device, void* out, int frames)
{
    if (auto* manual = dynamic_cast<ALCdevice_manual*>(device); manual != nullptr && out != nullptr)
        manual->Render(out, frames);
}

// The delete comes last, since the null device's thread uses the device until stopPlayback has
// joined it.
bool kqalcCloseDevice(ALCdevice* device)
{
    if (device == nullptr) return false;
    device->stopPlayback();
    device->ClosePlayback();
    delete device;
    return true;
}

void kqalcDevicePause()
{
    ALCcontext* context = kqalcGetCurrentContext();
    if (ALCdevice* device = context != nullptr ? kqalcGetContextsDevice(context) : nullptr) device->Pause();
}

void kqalcDeviceResume()
{
    ALCcontext* context = kqalcGetCurrentContext();
    if (ALCdevice* device = context != nullptr ? kqalcGetContextsDevice(context) : nullptr) device->Resume();
}

void kqalcGetIntegerv(ALCdevice* device, ALenum param, ALsizei size, ALint* out)
{
    if (param != ALC_CAPTURE_SAMPLES)
    {
        Audio_Log(1, "KQOpenAl kqalcGetIntegerv currently does not support parameter %d\n", param);
        return;
    }
    if (size >= 1 && out != nullptr) *out = device != nullptr ? device->AvailableSamples() : 0;
}

const char* kqalcGetString(ALCdevice* device, ALenum param)
{
    switch (param)
    {
    case ALC_DEVICE_SPECIFIER:
        return device != nullptr ? "KQOpenAL Device" : nullptr;
    case ALC_CAPTURE_DEVICE_SPECIFIER:
        // A run of names, each ended by a zero byte, with an empty name at the end.
        if (device == nullptr) return "default\0";
        Audio_Log(1, "KQOpenAl kqalcGetString currently does not support getting the name of a device\n");
        return nullptr;
    default:
        Audio_Log(1, "KQOpenAl kqalcGetIntegerv currently does not support parameter %d\n", param);
        return nullptr;
    }
}

CaptureRing* CaptureRing::Create(int32_t capacity)
{
    auto* ring = new CaptureRing();
    ring->data = static_cast<uint8_t*>(Audio_Allocate(static_cast<size_t>(std::max(capacity, 1))));
    if (ring->data == nullptr)
    {
        delete ring;
        return nullptr;
    }
    ring->capacity = std::max(capacity, 1);
    ring->mutex = Audio_MutexCreate();
    return ring;
}

void CaptureRing::Destroy(CaptureRing* ring)
{
    if (ring == nullptr) return;
    Audio_Free(ring->data);
    Audio_MutexDestroy(ring->mutex);
    delete ring;
}

// Positions stay within 0 to capacity − 1, and equal positions mean empty. With capacity 10, read
// 8 and write 3 this gives (10 + 3 − 8) % 10 = 5 bytes.
int32_t CaptureRing::Available()
{
    AudioLock lock(mutex);
    return (capacity + write - read) % capacity;
}

// Copies in up to two pieces. With capacity 10, read 6 and write 8, free is (10 + 6 − 8 − 1) % 10
// = 7; of 4 bytes, 2 go to the end and 2 to the start, and write becomes 2.
int32_t CaptureRing::Write(const void* bytes, int32_t count)
{
    AudioLock lock(mutex);
    // Without the − 1 a full ring would look the same as an empty one.
    const int32_t free = (capacity + read - write - 1) % capacity;
    count = std::clamp(count, 0, free);
    const int32_t first = std::min(count, capacity - write);
    memcpy(data + write, bytes, static_cast<size_t>(first));
    memcpy(data, static_cast<const uint8_t*>(bytes) + first, static_cast<size_t>(count - first));
    write = (write + count) % capacity;
    return count;
}

int32_t CaptureRing::Read(void* out, int32_t count)
{
    AudioLock lock(mutex);
    const int32_t available = (capacity + write - read) % capacity;
    count = std::clamp(count, 0, available);
    const int32_t first = std::min(count, capacity - read);
    memcpy(out, data + read, static_cast<size_t>(first));
    memcpy(static_cast<uint8_t*>(out) + first, data, static_cast<size_t>(count - first));
    read = (read + count) % capacity;
    return count;
}

// With a fake rate set, no host stream is opened and samples arrive through kqalcCaptureFakeFeed.
// Otherwise the rate the host grants is the one that counts.
bool ALCdevice_capture_coreaudio::openRecording(int rate, int requestedBufferSize)
{
    int rateOfHardware = g_captureFakeRate;
    if (rateOfHardware == 0)
    {
        host::AudioSpec wanted;
        wanted.rate = 48000;
        wanted.channels = 1;
        wanted.type = host::AudioSampleType::Int16;
        wanted.frames = 1024;
        host::AudioSpec obtained;
        std::string error;
        unit = host::AudioCapture_Open(wanted, true, &obtained, CaptureInputCallback, this, &error);
        if (unit == nullptr)
        {
            Audio_Log(2, "Error : openRecording : unable to open the audio input device: %s\n", error.c_str());
            return false;
        }
        rateOfHardware = obtained.rate;
    }
    format = AL_FORMAT_MONO16;
    // Input samples per output sample: 48000 / 16000 = 3.
    ratio = static_cast<float>(rateOfHardware) / static_cast<float>(rate);
    frequency = static_cast<uint32_t>(rate);
    bufferSize = requestedBufferSize;
    hardwareRate = rateOfHardware;
    // One second of 16-bit mono at the hardware rate, 96000 bytes at 48000 Hz; the ring gets 32
    // times that.
    conversionBytes = static_cast<int32_t>(static_cast<double>(rateOfHardware) * 2.0);
    conversion = static_cast<int16_t*>(Audio_Allocate(static_cast<size_t>(conversionBytes)));
    ring = conversion != nullptr ? CaptureRing::Create(32 * conversionBytes) : nullptr;
    // Reached when either allocation fails; CloseRecording releases the stream and whatever was
    // allocated.
    if (ring == nullptr)
    {
        Audio_Log(2, "Error : openRecording : unable to allocate the capture buffers\n");
        CloseRecording();
        return false;
    }
    return true;
}

// The stream is closed before the ring is destroyed, because the input callback writes into the
// ring.
void ALCdevice_capture_coreaudio::CloseRecording()
{
    if (recording.load()) StopRecording();
    host::Audio_Close(unit);
    unit = nullptr;
    CaptureRing::Destroy(ring);
    ring = nullptr;
    Audio_Free(conversion);
    conversion = nullptr;
    conversionBytes = 0;
}

// Each start reopens from scratch, which throws away samples not yet read. The rate is fixed here,
// whatever kqalcCaptureOpenDevice was given.
void ALCdevice_capture_coreaudio::startRecording()
{
    CloseRecording();
    if (!openRecording(16000, 32000)) return;
    recording.store(true);
    host::Audio_Start(unit);
}

// Keeps the ring, so what was recorded can still be read after the stop.
void ALCdevice_capture_coreaudio::StopRecording()
{
    recording.store(false);
    host::Audio_Stop(unit);
}

void ALCdevice_capture_coreaudio::OnInput(const void* data, int bytes)
{
    if (recording.load() && ring != nullptr) ring->Write(data, bytes);
}

// Fills all count outputs, with 0 where input is missing. The read position advances by ratio for
// each output, in 14-bit fixed point, and the inputs passed since the last output are folded into
// one value.
void ALCdevice_capture_coreaudio::CaptureSamples(int16_t* out, int count)
{
    if (out == nullptr || count <= 0) return;
    int done = 0;
    if (ring != nullptr && conversion != nullptr && ratio > 0.0f)
    {
        // Converted in chunks whose input fits the conversion buffer; outputs past the bytes read
        // stay 0.
        const int bufferSamples = conversionBytes / 2;
        const int perChunk = std::max(1, static_cast<int>(bufferSamples / ratio));
        const uint32_t step = static_cast<uint32_t>(ratio * AL_FRACTION_ONE);
        while (done < count)
        {
            const int outputs = std::min(perChunk, count - done);
            // Rounded down to whole 16-bit samples: 100 outputs at 44100 / 16000 = 2.75625 take
            // 551.25 bytes, so 550.
            const int wanted =
                std::min(static_cast<int>(static_cast<double>(ratio) * outputs * 2.0) & ~1, conversionBytes);
            const int got = ring->Read(conversion, wanted);
            const int inputs = got / 2;
            uint64_t pos = 0;
            int q = 0;
            for (int k = 0; k < outputs; ++k, pos += step)
            {
                const int end = static_cast<int>(pos >> AL_FRACTION_BITS);
                int32_t value = 0;
                // No input was passed since the last output, as at the start of a chunk or when
                // the hardware rate is below the recording rate; the sample here is used as it is.
                if (q == end)
                    value = q < inputs ? conversion[q] : 0;
                else
                {
                    if (end - 1 < inputs)
                    {
                        int32_t a = conversion[q];
                        // A running average in which later samples weigh more: 100, 200, 300 give
                        // 150 and then 225.
                        for (int x = q + 1; x < end; ++x) a = (a + conversion[x]) >> 1;
                        value = a;
                    }
                    q = end;
                }
                out[done + k] = static_cast<int16_t>(value);
            }
            done += outputs;
            // A short read has drained the ring; the remaining outputs are zeroed below.
            if (got < wanted) break;
        }
    }
    for (; done < count; ++done) out[done] = 0;
}

// Ring bytes as output samples: 96000 bytes at a ratio of 3 are 96000 / (3 × 2) = 16000.
int ALCdevice_capture_coreaudio::AvailableSamples()
{
    if (ring == nullptr || ratio <= 0.0f) return 0;
    return static_cast<int>(ring->Available() / (ratio * 2.0f));
}

void kqalcCaptureUseFakeSource(int hardwareRate)
{
    g_captureFakeRate = std::max(hardwareRate, 0);
}

// Goes through OnInput like real input, so nothing is stored unless recording has been started.
void kqalcCaptureFakeFeed(ALCdevice* device, int16_t first, int16_t step, int count)
{
    auto* capture = dynamic_cast<ALCdevice_capture_coreaudio*>(device);
    if (capture == nullptr || count <= 0) return;
    std::vector<int16_t> ramp(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ramp[static_cast<size_t>(i)] = static_cast<int16_t>(first + i * step);
    capture->OnInput(ramp.data(), count * 2);
}

ALCdevice* kqalcCaptureOpenDevice(const char*, ALuint, ALenum, ALsizei)
{
    if (g_captureDevice == nullptr) g_captureDevice = new ALCdevice_capture_coreaudio();
    return g_captureDevice;
}

// The device object survives, so the pointer stays valid and the next open returns it.
bool kqalcCaptureCloseDevice(ALCdevice* device)
{
    if (device == nullptr) return false;
    device->StopRecording();
    device->CloseRecording();
    return true;
}

void kqalcCaptureStart(ALCdevice* device)
{
    if (device != nullptr) device->startRecording();
}

void kqalcCaptureStop(ALCdevice* device)
{
    if (device != nullptr) device->StopRecording();
}

void kqalcCaptureSamples(ALCdevice* device, int16_t* out, ALsizei count)
{
    if (device != nullptr) device->CaptureSamples(out, count);
}
