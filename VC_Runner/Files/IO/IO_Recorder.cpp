/*
 * Records device and keyboard images frame by frame into a growing buffer, saves it compressed,
 * and plays such a file back over the live input values. Recording goes through StartRecording,
 * RecordFrame and Save; playback goes through Load, StartPlayback and PlayFrame, until less than a
 * whole frame record is left. The header carries the random generator's state, which Load puts
 * back. Both directions share g_recorder, including its flags and frame counts, and neither can be
 * started while the other runs.
 */
#include <string>

#include "Buffer/Buffer_Record.h"
#include "Buffer/Buffer_Table.h"
#include "IO/IO_Main.h"
#include "IO/IO_Record.h"
#include "IO/LoadSave_Files.h"
#include "Networking/Networking.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Support/DS_EventMaps.h"

namespace
{
// The recording's header: version, seed, index, 16 state words, spare, frame count, flags, then the
// label (at least its zero byte).
constexpr int32_t kRecorderHeaderBytes = 22 * 4;
// 4 + 5 * 3 + 2 = 21 values: position and button words, three states for five buttons, two wheel
// flags. It must match what RecorderWriteFrame and RecorderReadFrame handle, since the check for a
// whole record rests on it.
constexpr int32_t kRecorderDeviceValues = 21;
// Two key words, three states a key, and the three out flags.
constexpr int32_t kRecorderKeyboardValues = 2 + 3 * IO_KEY_COUNT + 3;

struct InputRecorderState
{
    std::string label;
    bool hasLabel = false;
    int32_t spare = 0;
    // Both buffer fields hold buffer indexes, -1 for none.
    int32_t recordBuffer = -1;
    int32_t playBuffer = -1;
    // Counted up while recording, or taken from the header by a load.
    int32_t framesRecorded = 0;
    int32_t frameCountPosition = 0;
    // The loaded buffer's used size, against which PlayFrame measures what is left.
    int32_t playLength = 0;
    int32_t flags = 0;
    int32_t framesPlayed = 0;
    bool playing = false;
    bool recording = false;
};
InputRecorderState g_recorder;

// The all-devices flag outranks the device 0 flag, so setting both does not count device 0 twice.
int32_t RecorderDeviceCount(int32_t flags)
{
    if ((flags & INPUT_RECORD_ALL_DEVICES) != 0) return IO_DEVICE_COUNT;
    return (flags & INPUT_RECORD_DEVICE0) != 0 ? 1 : 0;
}

// The bytes of one frame record under the flags.
int32_t RecorderFrameBytes(int32_t flags)
{
    // Device 0 alone gives 21 * 4 = 84 bytes. Flags that select nothing give 0, which PlayFrame
    // takes as the end.
    int32_t values = RecorderDeviceCount(flags) * kRecorderDeviceValues;
    if ((flags & INPUT_RECORD_KEYBOARD) != 0) values += kRecorderKeyboardValues;
    return values * 4;
}

// The order of these writes is the file format: devices from 0 up, then the keyboard, each value
// as 32 bits. RecorderReadFrame has to follow any change made here.
void RecorderWriteFrame(BufferRecordWriter& w, int32_t flags)
{
    for (int32_t device = 0; device < RecorderDeviceCount(flags); ++device)
    {
        IODeviceImage d;
        IO_GetDeviceImage(device, &d);
        w.S32(d.rawX);
        w.S32(d.rawY);
        w.S32(d.lastButton);
        w.S32(d.button);
        for (int32_t b = 0; b < 5; ++b)
        {
            w.S32(d.held[b]);
            w.S32(d.released[b]);
            w.S32(d.pressed[b]);
        }
        w.S32(d.wheelUp ? 1 : 0);
        w.S32(d.wheelDown ? 1 : 0);
    }
    if ((flags & INPUT_RECORD_KEYBOARD) == 0) return;
    IOKeyboardImage k;
    IO_GetKeyboardImage(&k);
    w.S32(k.lastKey);
    w.S32(k.currentKey);
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key)
    {
        w.S32(k.held[key]);
        w.S32(k.released[key]);
        w.S32(k.pressed[key]);
    }
    w.S32(k.outHeld ? 1 : 0);
    w.S32(k.outReleased ? 1 : 0);
    w.S32(k.outPressed ? 1 : 0);
}

// One frame record read over the live values; the caller has checked that a whole record is left.
void RecorderReadFrame(BufferRecordReader& r, int32_t flags)
{
    // Any nonzero value becomes 1 before narrowing; a plain cast of 256 to a byte would give 0.
    auto flag = [&r]() { return static_cast<uint8_t>(r.S32() != 0 ? 1 : 0); };
    for (int32_t device = 0; device < RecorderDeviceCount(flags); ++device)
    {
        IODeviceImage d;
        d.rawX = r.S32();
        d.rawY = r.S32();
        d.lastButton = r.S32();
        d.button = r.S32();
        for (int32_t b = 0; b < 5; ++b)
        {
            d.held[b] = flag();
            d.released[b] = flag();
            d.pressed[b] = flag();
        }
        d.wheelUp = flag() != 0;
        d.wheelDown = flag() != 0;
        IO_SetDeviceImage(device, d);
    }
    if ((flags & INPUT_RECORD_KEYBOARD) == 0) return;
    IOKeyboardImage k;
    k.lastKey = r.S32();
    k.currentKey = r.S32();
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key)
    {
        k.held[key] = flag();
        k.released[key] = flag();
        k.pressed[key] = flag();
    }
    k.outHeld = flag() != 0;
    k.outReleased = flag() != 0;
    k.outPressed = flag() != 0;
    IO_SetKeyboardImage(k);
}

void RecorderEndPlayback()
{
    // Playing is cleared before the event is posted. The play buffer stays loaded with its
    // position near the end, and nothing here rewinds it.
    g_ConsoleOutput.Output("Ending playback as we have reached the end of the buffer %d\n", g_recorder.playLength);
    g_recorder.playing = false;
    const int32_t map = DsMap_CreateFromTriples(1, "type", 0.0, "ReplayPlaybackStopped");
    if (map >= 0) AsyncEvent_PostMap(map, INPUT_RECORDER_EVENT_KIND);
}

// The file's bytes (bundle first, then save area), inflated into a new buffer; -1 when the file is
// missing or not a zlib stream.
int32_t RecorderInflateFile(const char* filename)
{
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_BundleFileExists(filename))
        bytes = LoadSave_ReadBundleFile(filename, &length);
    else if (LoadSave_SaveFileExists(filename, 0))
        bytes = LoadSave_ReadSaveFile(filename, &length);
    if (bytes == nullptr)
    {
        g_ConsoleOutput.Output("Unable to load file unable to playback input %s\n", filename);
        return -1;
    }
    // Once made, the buffer owns the bytes and Buffer_Free releases them; only when it cannot be
    // made are they freed here.
    const int32_t packed = Buffer_CreateFromMemory(bytes, length, true, buffer_fixed, 1);
    if (packed < 0)
    {
        MEM_FREE(bytes);
        return -1;
    }
    int32_t inflatedLength = 0;
    uint8_t* inflated = Buffer_Data(packed)->Decompress(&inflatedLength);
    // The packed bytes are done with whether or not inflating worked, so they go before the test.
    Buffer_Free(packed);
    if (inflated == nullptr)
    {
        g_ConsoleOutput.Output("Input playback %s is not a recording\n", filename);
        return -1;
    }
    const int32_t index = Buffer_CreateFromMemory(inflated, inflatedLength, true, buffer_fixed, 1);
    // The same ownership rule: the block is freed here only if no buffer took it.
    if (index < 0) MEM_FREE(inflated);
    return index;
}
} // namespace

void InputRecorder_StartRecording(int32_t flags)
{
    if (g_recorder.playing)
    {
        g_ConsoleOutput.Output("Input already playing back, can't record\n");
        return;
    }
    if (g_recorder.recording)
    {
        g_ConsoleOutput.Output("Input already recording, can't record\n");
        return;
    }
    // A recording whose save failed is still in this buffer. It is not overwritten: a successful
    // save or InputRecorder_Reset has to release it first.
    if (g_recorder.recordBuffer >= 0 && Buffer_Data(g_recorder.recordBuffer) != nullptr)
    {
        g_ConsoleOutput.Output("Record buffer already set, can't record\n");
        return;
    }
    const int32_t index = Buffer_Create(1024, buffer_grow, 1);
    if (index < 0) return;
    g_recorder.recordBuffer = index;
    g_recorder.recording = true;
    g_recorder.flags = flags;
    g_recorder.framesRecorded = 0;
    IBuffer* buffer = Buffer_Data(index);
    BufferRecordWriter w(buffer);
    // The generator's state at the start of the recording, so that a replay can draw the same
    // numbers.
    RandomState random;
    Random_GetState(random);
    w.S32(INPUT_RECORDER_VERSION);
    w.U32(random.seed);
    w.U32(random.index);
    for (uint32_t word : random.words)
        w.U32(word);
    w.S32(g_recorder.spare);
    // The count is not known yet, so its place is kept for InputRecorder_Save to fill in. Twenty
    // 4-byte values come before it, which puts it at byte 80.
    g_recorder.frameCountPosition = buffer->m_position;
    w.S32(0);
    w.S32(flags);
    w.String(g_recorder.hasLabel ? g_recorder.label.c_str() : nullptr);
    g_recorder.framesPlayed = 0;
}

void InputRecorder_RecordFrame()
{
    if (!g_recorder.recording)
    {
        g_ConsoleOutput.Output("Not recording, can't record frame\n");
        return;
    }
    IBuffer* buffer = Buffer_Data(g_recorder.recordBuffer);
    if (buffer == nullptr)
    {
        g_ConsoleOutput.Output("Unable to find RecordBuffer, can't record frame\n");
        return;
    }
    ++g_recorder.framesRecorded;
    // Advances while recording too, so InputRecorder_FramesPlayed moves in both directions.
    ++g_recorder.framesPlayed;
    BufferRecordWriter w(buffer);
    RecorderWriteFrame(w, g_recorder.flags);
}

bool InputRecorder_Save(const char* filename)
{
    // Recording ends here even if the save then fails.
    g_recorder.recording = false;
    IBuffer* buffer = g_recorder.recordBuffer >= 0 ? Buffer_Data(g_recorder.recordBuffer) : nullptr;
    if (buffer == nullptr)
    {
        g_ConsoleOutput.Output("Unable to find RecordBuffer, can't save recording\n");
        return false;
    }
    const RValue frames = RValue::MakeReal(g_recorder.framesRecorded);
    // Replaces the zero that InputRecorder_StartRecording wrote as the frame count.
    buffer->Poke(g_recorder.frameCountPosition, eBuffer_S32, &frames);
    int32_t length = 0;
    uint8_t* packed = buffer->Compress(0, -1, &length);
    if (packed == nullptr)
    {
        g_ConsoleOutput.Output("Unable to Compress buffer\n");
        return false;
    }
    const bool written = filename != nullptr && LoadSave_WriteFile(filename, packed, length);
    // Freed before the result is looked at, so that both outcomes release it.
    MEM_FREE(packed);
    if (!written)
    {
        // The recording stays in its buffer: a later save may still write it.
        g_ConsoleOutput.Output("Unable to save recording %s\n", filename != nullptr ? filename : "");
        return false;
    }
    Buffer_Free(g_recorder.recordBuffer);
    g_recorder.recordBuffer = -1;
    return true;
}

bool InputRecorder_Load(const char* filename)
{
    // The name is also printed with %s, which needs a real string.
    if (filename == nullptr) filename = "";
    const int32_t index = RecorderInflateFile(filename);
    if (index < 0) return false;
    IBuffer* buffer = Buffer_Data(index);
    BufferRecordReader r(buffer);
    const int32_t version = r.S32();
    // The ok test catches a stream too short to hold even the version.
    if (!r.ok || version != INPUT_RECORDER_VERSION)
    {
        g_ConsoleOutput.Output("Version mismatch in input playback %d to %d \n", version, INPUT_RECORDER_VERSION);
        Buffer_Free(index);
        return false;
    }
    // The header is read into locals first. Neither the generator nor g_recorder changes until
    // every check has passed, so a failed load leaves an earlier one usable.
    RandomState random{};
    random.seed = r.U32();
    random.index = r.U32();
    for (uint32_t& word : random.words)
        word = r.U32();
    r.S32(); // spare
    const int32_t frames = r.S32();
    const int32_t flags = r.S32();
    std::string label;
    // The 22 header values fill 88 bytes; with fewer, some of the reads above ran past the end.
    if (buffer->m_usedSize < kRecorderHeaderBytes || !r.String(&label) || frames < 0)
    {
        g_ConsoleOutput.Output("Input playback %s has a damaged header\n", filename);
        Buffer_Free(index);
        return false;
    }
    Random_SetState(random);
    // A play buffer that is also the record buffer is left alone, as the recording side still
    // refers to it.
    if (g_recorder.playBuffer >= 0 && g_recorder.playBuffer != g_recorder.recordBuffer)
        Buffer_Free(g_recorder.playBuffer);
    g_recorder.playBuffer = index;
    g_recorder.framesRecorded = frames;
    g_recorder.flags = flags;
    g_recorder.label = label;
    // Set even for an empty label; a recording started later writes this label into its own
    // header.
    g_recorder.hasLabel = true;
    // The buffer's position now stands behind the label, where InputRecorder_PlayFrame reads the
    // first record.
    g_recorder.playLength = buffer->m_usedSize;
    g_recorder.framesPlayed = 0;
    g_ConsoleOutput.Output("Found input playback of %d frames \n", frames);
    return true;
}

void InputRecorder_StartPlayback()
{
    if (g_recorder.playing)
    {
        g_ConsoleOutput.Output("Input already playing back\n");
        return;
    }
    if (g_recorder.recording)
    {
        g_ConsoleOutput.Output("Input already recording, can't playback\n");
        return;
    }
    // No buffer is asked for here; InputRecorder_PlayFrame reports a missing one.
    g_recorder.playing = true;
}

void InputRecorder_PlayFrame()
{
    if (g_recorder.recording)
    {
        g_ConsoleOutput.Output("Recording, can't playback frame\n");
        return;
    }
    IBuffer* buffer = g_recorder.playBuffer >= 0 ? Buffer_Data(g_recorder.playBuffer) : nullptr;
    if (buffer == nullptr)
    {
        g_ConsoleOutput.Output("Unable to find PlayBuffer, can't playback frame\n");
        return;
    }
    // Only whole frame records are played; a recording of no recorded parts ends at once.
    const int32_t frameBytes = RecorderFrameBytes(g_recorder.flags);
    // With 84-byte records and 83 bytes left, playback ends without touching the live input.
    const int64_t left = static_cast<int64_t>(g_recorder.playLength) - buffer->m_position;
    // The last test stops playback if the buffer has become smaller since it was loaded.
    if (frameBytes == 0 || left < frameBytes || g_recorder.playLength > buffer->m_usedSize)
    {
        RecorderEndPlayback();
        return;
    }
    ++g_recorder.framesPlayed;
    BufferRecordReader r(buffer);
    RecorderReadFrame(r, g_recorder.flags);
}

bool InputRecorder_IsRecording()
{
    return g_recorder.recording;
}

bool InputRecorder_IsPlaying()
{
    return g_recorder.playing;
}

int32_t InputRecorder_FramesPlayed()
{
    return g_recorder.framesPlayed;
}

int32_t InputRecorder_FramesRecorded()
{
    return g_recorder.framesRecorded;
}

void InputRecorder_Reset()
{
    if (g_recorder.recordBuffer >= 0) Buffer_Free(g_recorder.recordBuffer);
    // Both indexes may name one buffer, which must be freed once only.
    if (g_recorder.playBuffer >= 0 && g_recorder.playBuffer != g_recorder.recordBuffer)
        Buffer_Free(g_recorder.playBuffer);
    g_recorder = InputRecorderState{};
}
