// Sounds that scripts make themselves: buffer sounds of raw samples from a script buffer, play
// queues of such blocks on one voice, streamed files from the save area or the bundle, and the
// recording wrappers. The wrappers test their input before the library sees anything.
#include <algorithm>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_Wrap.h"
#include "Support/DS_EventMaps.h"

namespace
{

// What recording captures: 16-bit mono at 16000 Hz.
constexpr int32_t kBufferSoundInputFormat = eBuffer_S16;
constexpr int32_t kBufferSoundInputRate = 16000;
// A channel setting, not a number of channels: mono is reported as 0.
constexpr int32_t kBufferSoundInputChannels = 0;
// The mapped path of a stream.
constexpr size_t kBufferSoundStreamPathSize = 1024;

// Both limits themselves are supported.
bool BufferSoundRateSupported(int32_t rate)
{
    return rate >= AUDIO_BUFFER_MIN_RATE && rate <= AUDIO_BUFFER_MAX_RATE;
}

bool BufferSoundFormatSupported(int32_t format)
{
    return format == eBuffer_U8 || format == eBuffer_S16;
}

// The cast covers negative values with the same comparison: -1 becomes 4294967295 and fails, while
// 0, 1 and 2 pass.
bool BufferSoundChannelsSupported(int32_t channels)
{
    return static_cast<uint32_t>(channels) <= 2u;
}

// Expects a format that BufferSoundFormatSupported has accepted, since anything other than
// eBuffer_U8 counts as two bytes.
int32_t BufferSoundBytesPerSample(int32_t format)
{
    return format == eBuffer_U8 ? 1 : 2;
}

// The tests a buffer must pass before samples are taken from it, in the order both callers make
// them; the first that fails raises its message (prefixed with the caller's built-in name).
// Null when refused.
IBuffer* BufferSoundSource(const char* caller, int32_t index)
{
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr)
    {
        KQError("%s: invalid buffer id: %d\n", caller, index);
        return nullptr;
    }
    if (buffer->m_kind == buffer_grow)
    {
        KQError("%s: unsupported buffer type (buffer_grow)\n", caller);
        return nullptr;
    }
    // Tested on m_usedSize, the same figure that BufferSoundFits measures a range against.
    if (buffer->m_usedSize == 0)
    {
        KQError("%s: buffer with index %d is empty\n", caller, index);
        return nullptr;
    }
    return buffer;
}

bool BufferSoundFits(const IBuffer* buffer, int32_t offset, int32_t length)
{
    // Added in 64 bits because two large values would overflow 32: 2000000000 + 2000000000 is
    // 4000000000. A negative length can pass, as offset 10 with length -5 gives 5, so both callers
    // test the length separately.
    return static_cast<int64_t>(offset) + static_cast<int64_t>(length) <= static_cast<int64_t>(buffer->m_usedSize);
}

} // namespace

// Takes back one user that Audio_BufferSoundCreate or Audio_QueueBuffer added. The buffer is
// looked up again by index, and one that no longer exists is passed over.
void Audio_BufferReleaseUser(int32_t index)
{
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) return;
    // Only a console line: the count goes down all the same, from 0 to -1.
    if (buffer->m_users <= 0) g_ConsoleOutput.Output("Decrementing buffer ref count to less than zero\n");
    --buffer->m_users;
}

// Makes a library sound from a range of a script buffer and returns its id, or -1 when refused.
// The tests run in a fixed order and the first failure decides the message, so a bad format is
// reported before a bad rate. All of them come before the library call, so a refused request
// leaves the buffer's user count as it was.
int32_t Audio_BufferSoundCreate(int32_t index, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels)
{
    int32_t id = -1;
    if (!Audio_CallAllowed(__func__)) return id;

    constexpr const char* kCaller = "audio_create_buffer_sound";
    IBuffer* buffer = BufferSoundSource(kCaller, index);
    if (buffer == nullptr) return id;
    if (!BufferSoundFormatSupported(format))
    {
        KQErrorText("audio_create_buffer_sound: unsupported format (use buffer_u8 or buffer_s16)\n");
        return id;
    }
    if (!BufferSoundRateSupported(rate))
    {
        KQErrorText("audio_create_buffer_sound: unsupported sample rate (use a value between 8kHz and 48kHz)\n");
        return id;
    }
    if (offset < 0)
    {
        KQErrorText("audio_create_buffer_sound: offset cannot be a negative value\n");
        return id;
    }
    if (!BufferSoundFits(buffer, offset, length))
    {
        KQError("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d", offset,
                length);
        return id;
    }
    if (!BufferSoundChannelsSupported(channels))
    {
        KQErrorText("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
        return id;
    }
    // This test also stops a negative length that BufferSoundFits let through, so it has to stay
    // ahead of the library call.
    if (length <= 0)
    {
        KQErrorText("audio_create_buffer_sound: length must be greater than zero");
        return id;
    }

    // The library gets the buffer's own data pointer. The index travels with it so that
    // KQAL_BufferSoundFree can name the buffer again when the sound goes.
    Audio_CheckResult(KQAL_BufferSoundCreate(buffer->m_data, index, BufferSoundBytesPerSample(format), rate, offset,
                                             length, channels, &id));
    // One user for each sound made: two sounds from one buffer add 2, and each
    // Audio_BufferSoundFree takes 1 away. Without an id there is nothing to free later, so nothing
    // is counted.
    if (id != -1) ++buffer->m_users;
    return id;
}

bool Audio_BufferSoundFree(int32_t id)
{
    if (!Audio_CallAllowed(__func__)) return false;
    int32_t index = -1;
    Audio_CheckResult(KQAL_BufferSoundFree(id, &index));
    // Without a buffer index no sound was released, and taking a user down would upset the balance
    // of some other sound.
    if (index == -1) return false;
    Audio_BufferReleaseUser(index);
    return true;
}

// No buffer is involved yet; blocks are added by Audio_QueueBuffer. The tests run in another order
// than in Audio_BufferSoundCreate: channels, rate, then format, so a call with a bad rate and a
// bad format reports the rate.
int32_t Audio_QueueCreate(int32_t format, int32_t rate, int32_t channels, bool report)
{
    int32_t id = -1;
    if (!Audio_CallAllowed(__func__)) return id;
    if (!BufferSoundChannelsSupported(channels))
    {
        KQErrorText("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return id;
    }
    if (!BufferSoundRateSupported(rate))
    {
        KQErrorText("audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)\n");
        return id;
    }
    if (!BufferSoundFormatSupported(format))
    {
        KQErrorText("audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)");
        return id;
    }
    Audio_CheckResult(KQAL_QueueCreate(BufferSoundBytesPerSample(format), rate, channels, report, &id));
    return id;
}

bool Audio_QueueFree(int32_t queue)
{
    if (!Audio_CallAllowed(__func__)) return false;
    if (Audio_CheckResult(KQAL_QueueFree(queue)) != KQAL_OK) return false;
    // The blocks released with the queue are reported (and their buffers' users taken down) now.
    Audio_GenerateQueueEvents();
    return true;
}

// Adds a range of a script buffer to a queue and returns the number of the queued block, or -1
// when refused. The queue's number is not tested here; that is left to the library.
int32_t Audio_QueueBuffer(int32_t queue, int32_t index, int32_t offset, int32_t length)
{
    int32_t instance = -1;
    if (!Audio_CallAllowed(__func__)) return instance;

    IBuffer* buffer = BufferSoundSource("audio_queue_sound", index);
    if (buffer == nullptr) return instance;
    if (offset < 0)
    {
        KQErrorText("audio_queue_sound: offset cannot be a negative value\n");
        return instance;
    }
    if (!BufferSoundFits(buffer, offset, length))
    {
        KQError("audio_queue_sound: not enough data in buffer to queue sound with offset %d and length %d", offset,
                length);
        return instance;
    }
    if (length <= 0)
    {
        KQErrorText("audio_queue_sound: length must be greater than zero");
        return instance;
    }

    Audio_CheckResult(KQAL_QueueBuffer(queue, buffer->m_data, index, offset, length, &instance));
    // Counted per block, not per buffer: queueing the same buffer three times adds three users.
    // They are taken down when the blocks are reported as released.
    if (instance != -1) ++buffer->m_users;
    return instance;
}

int32_t Audio_StreamCreate(const char* name)
{
    int32_t id = -1;
    if (!Audio_CallAllowed(__func__)) return id;

    // The save area wins over the bundle. A name whose path does not fit counts as not found.
    char path[kBufferSoundStreamPathSize];
    // The choice is made by existence alone: when the save area has the file but its path does not
    // fit, the bundle is not tried and the stream is refused.
    const bool mapped = LoadSave_SaveFileExists(name) ? LoadSave_SaveFileName(path, sizeof(path), name)
                                                      : LoadSave_BundleFileExists(name) &&
                                                            LoadSave_BundleFileName(path, sizeof(path), name);
    if (!mapped)
    {
        KQError("audio_create_stream: could not find file '%s'\n", name != nullptr ? name : "");
        return id;
    }

    // Only a stream the library accepted is registered. Audio_StreamFree removes it only after the
    // library has let it go, so a failed free leaves the registration in place.
    if (Audio_CheckResult(KQAL_StreamCreate(path, &id)) == KQAL_OK) Audio_VerifiedStreamAdd(id);
    return id;
}

// Returns 1 on success and -1 otherwise, not a truth value: both results are non-zero.
int32_t Audio_StreamFree(int32_t id)
{
    if (!Audio_CallAllowed(__func__)) return -1;
    if (Audio_CheckResult(KQAL_StreamFree(id)) != KQAL_OK) return -1;
    Audio_VerifiedStreamRemove(id);
    return 1;
}

// ---- Recording -----------------------------------------------------------------------------------

int32_t Audio_InputStart(int32_t device)
{
    int32_t handle = -1;
    if (!Audio_CallAllowed(__func__)) return handle;
    const int32_t code = KQAL_InputStart(device, &handle);
    // Reported before the policy, which may raise.
    if (code == KQAL_OK && handle != -1) Audio_InputHandleOpened(handle);
    Audio_CheckResult(code);
    return handle;
}

// Returns 0 on success and -1 otherwise. An invalid handle still gives -1, although its
// registration has been taken back by then.
int32_t Audio_InputStop(int32_t handle)
{
    if (!Audio_CallAllowed(__func__)) return -1;
    const int32_t code = KQAL_InputStop(handle);
    // A handle the library no longer knows is taken back as well: nothing can be read from it.
    // Before the policy, which may raise.
    if (code == KQAL_OK || code == KQAL_ERROR_INVALID_HANDLE) Audio_InputHandleClosed(handle);
    return Audio_CheckResult(code) == KQAL_OK ? 0 : -1;
}

uint32_t Audio_InputGetCount()
{
    const int32_t count = Audio_Query<int32_t>(__func__, 0, [&](int32_t* out) { return KQAL_InputGetCount(out); });
    // A negative count must not reach the cast, where -1 would become 4294967295.
    return count > 0 ? static_cast<uint32_t>(count) : 0u;
}

int32_t Audio_InputGetInfo(int32_t device)
{
    if (!Audio_CallAllowed(__func__)) return -1;
    const char* name = nullptr;
    if (Audio_CheckResult(KQAL_InputGetInfo(device, &name)) != KQAL_OK) return -1;
    // The 5 has to match the number of key, number and text triples that follow. Format, rate and
    // channels are the fixed values of this file and are not asked from the device; only the name
    // comes from the library.
    return DsMap_CreateFromTriples(5, "name", 0.0, name != nullptr ? name : "", "index", double(device), nullptr,
                                   "data_format", double(kBufferSoundInputFormat), nullptr, "sample_rate",
                                   double(kBufferSoundInputRate), nullptr, "channels",
                                   double(kBufferSoundInputChannels), nullptr);
}
