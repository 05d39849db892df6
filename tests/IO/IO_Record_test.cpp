// The two input recordings: the raw input file of the command line (every step's whole input
// state, played back in place of the live input) and the input recorder (chosen parts of the state
// saved compressed in the save area, with the random generator's state, played back over the live
// input).
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Buffer/Buffer_Record.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_String.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "IO/IO_Main.h"
#include "IO/IO_Record.h"
#include "Networking/Networking.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Runner/Runner_CommandLine.h"
#include "SaveArea.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "TempDir.h"

namespace
{
using RawImage = std::vector<uint8_t>;

// The vector gets its full size first, because IO_WriteRawFrame is handed only a bare pointer to
// write through. Recording and playback both take their image here, so comparing two images
// compares the whole frame byte for byte.
RawImage RawRecordImage()
{
    RawImage image(IO_RAW_FRAME_BYTES);
    IO_WriteRawFrame(image.data());
    return image;
}

// One step of the scripted run: what the platform hands the input state before the step.
const std::vector<std::function<void()>>& RawRecordScript()
{
    // Static, so the returned reference stays valid and both fixtures run the same steps. After
    // the third step key 65 and device 3's button 2 are still down, while key 66 and device 0's
    // button 1 have gone down in one step and up in a later one. That leaves both held state and
    // release marks to check.
    static const std::vector<std::function<void()>> script = {
        [] {
            IO_PostKeyEvent(0, 65, 65);
            Device_SetRawPosition(0, 17, 29);
            IO_SetDeviceButtonWord(0, 1);
        },
        [] {
            IO_SetDeviceButtonWord(3, 2);
            IO_AddWheelDelta(1.0f);
            IO_PostKeyEvent(0, 66, 66);
        },
        [] {
            IO_SetDeviceButtonWord(0, 0);
            IO_PostKeyEvent(1, 66, 0);
            Device_SetRawPosition(0, 300, 200);
        },
    };
    return script;
}

class RawInputFileTest : public ::testing::Test
{
  protected:
    // The file choice is cleared before the restart, so the IO_Init that ends each test comes up
    // with no raw file selected for the next one.
    void TearDown() override
    {
        IO_SetRawInputFile(false, false, nullptr);
        IO_End();
        IO_Init();
    }
    // The run recorded to the file; each step's image.
    std::vector<RawImage> Record()
    {
        // The choice has to come before IO_Init, which starts the input state with that file in
        // use.
        IO_SetRawInputFile(true, false, m_path.c_str());
        IO_Init();
        std::vector<RawImage> steps;
        for (const auto& step : RawRecordScript())
        {
            step();
            IO_StartStep();
            // Taken after IO_StartStep, so the image includes the pressed and released marks of
            // that step and not just the held state.
            steps.push_back(RawRecordImage());
        }
        // Ends the recording before returning, since callers go on to measure the file, append to
        // it or play it back.
        IO_End();
        return steps;
    }
    void StartPlayback()
    {
        IO_SetRawInputFile(false, true, m_path.c_str());
        IO_Init();
    }
    TempDir m_dir;
    // Declared after m_dir because its initializer calls m_dir, and members are initialized in
    // declaration order.
    std::string m_path = m_dir.File("input.raw");
};

TEST_F(RawInputFileTest, PlaybackReproducesEveryStepAndKeepsTheLastStateAtTheEnd)
{
    const std::vector<RawImage> recorded = Record();
    // The file is nothing but frames: three steps give exactly three times IO_RAW_FRAME_BYTES,
    // with no header or trailer.
    EXPECT_EQ(SaveArea::Contents(m_path).size(), recorded.size() * IO_RAW_FRAME_BYTES);
    // The scripted run did something: key 65 held, the text "AB", device 3's right button.
    StartPlayback();
    for (size_t i = 0; i < recorded.size(); ++i)
    {
        // Live input during playback is ignored.
        IO_PostKeyEvent(0, 90, 90);
        // Neither device 5 nor key 90 occurs in the script, so live input leaking through would
        // change the image and also show in the last checks of the test.
        IO_SetDeviceButtonWord(5, 1);
        IO_StartStep();
        EXPECT_EQ(RawRecordImage(), recorded[i]) << "step " << i;
    }
    EXPECT_TRUE(IO_KeyDown(65));
    EXPECT_STREQ(IO_GetKeyboardString(), "AB");
    EXPECT_TRUE(IO_ButtonDown(2, 3));
    // Key 66 and device 0's button went up in the third step, so their release marks are visible
    // now and must be gone one step later.
    EXPECT_TRUE(IO_KeyReleased(66));
    EXPECT_EQ(Device_GetRawX(0), 300);
    EXPECT_TRUE(IO_ButtonReleased(1, 0));

    // Past the end: the held state and the text stay, the per-step marks are cleared.
    IO_StartStep();
    EXPECT_TRUE(IO_KeyDown(65));
    EXPECT_TRUE(IO_ButtonDown(2, 3));
    EXPECT_STREQ(IO_GetKeyboardString(), "AB");
    EXPECT_FALSE(IO_KeyReleased(66));
    EXPECT_FALSE(IO_ButtonReleased(1, 0));
    EXPECT_FALSE(IO_KeyDown(90));
    EXPECT_FALSE(IO_ButtonDown(1, 5));
}

TEST_F(RawInputFileTest, ALastPartialRecordIsNeverApplied)
{
    const std::vector<RawImage> recorded = Record();
    // Half a record of a different state at the end of the file.
    {
        std::FILE* f = std::fopen(m_path.c_str(), "ab");
        ASSERT_NE(f, nullptr);
        // Half a record can't be a whole frame. Its fill byte, 127, differs from the recorded
        // first byte, so even a partly applied record would show.
        const std::vector<uint8_t> junk(IO_RAW_FRAME_BYTES / 2, 0x7F);
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    StartPlayback();
    // Uses up the whole records first. Of the two steps that follow, the first meets the half
    // record and the second makes sure that it isn't applied late.
    for (size_t i = 0; i < recorded.size(); ++i)
        IO_StartStep();
    for (int step = 0; step < 2; ++step)
    {
        IO_StartStep();
        // The last character sits in the first byte of the frame image, which is where the junk
        // would land first.
        EXPECT_EQ(IO_GetLastChar(), recorded.back()[0]) << step;
        EXPECT_EQ(Device_GetRawX(0), 300) << step;
        EXPECT_STREQ(IO_GetKeyboardString(), "AB") << step;
    }
}

TEST_F(RawInputFileTest, TheCommandLineChoosesTheFile)
{
    CommandLine_Parse(("-game x.ios -record " + m_path).c_str());
    IO_Init();
    IO_PostKeyEvent(0, 65, 65);
    IO_StartStep();
    IO_End();
    // One step was run, so the file holds exactly one record.
    EXPECT_EQ(SaveArea::Contents(m_path).size(), static_cast<size_t>(IO_RAW_FRAME_BYTES));
    // Both switches: the file is played back and not written.
    CommandLine_Parse(("-record " + m_path + " -playback " + m_path).c_str());
    IO_Init();
    EXPECT_FALSE(IO_RawInputRecording());
    IO_StartStep();
    // No key event is posted after the second IO_Init, so this press can only have come from the
    // file.
    EXPECT_TRUE(IO_KeyPressed(65));
    IO_End();
    // Still one record: the played step was neither appended nor written over the file with a
    // different length.
    EXPECT_EQ(SaveArea::Contents(m_path).size(), static_cast<size_t>(IO_RAW_FRAME_BYTES));
    CommandLine_Parse("");
}

TEST_F(RawInputFileTest, AFileThatCannotBeOpenedLeavesTheLiveInput)
{
    // Playback of a missing file: no file, nothing read, and the live update does not run either.
    const std::string missing = m_dir.File("none/input.raw");
    IO_SetRawInputFile(false, true, missing.c_str());
    IO_Init();
    IO_PostKeyEvent(0, 65, 65);
    IO_StartStep();
    EXPECT_FALSE(IO_KeyDown(65));
    // A failed open doesn't cancel the playback mode, which is why the live key above had no
    // effect. Failed recording differs: there the live key still arrives.
    EXPECT_TRUE(IO_RawInputPlaying());
    // Recording into a folder that is not there writes nothing and keeps the live input.
    IO_SetRawInputFile(true, false, missing.c_str());
    IO_Init();
    IO_PostKeyEvent(0, 65, 65);
    IO_StartStep();
    EXPECT_TRUE(IO_KeyDown(65));
    EXPECT_EQ(SaveArea::Contents(missing), "<missing>");
}

// --- Input recorder ---------------------------------------------------------------------------

struct RecorderEvent
{
    int32_t kind;
    // Text stored under the event map's "type" key, or empty when the map, the entry or its string
    // is absent.
    std::string type;
};

// The list is shared by the whole test program and outlives each test, so the fixture clears it in
// SetUp.
std::vector<RecorderEvent>& RecorderEvents()
{
    static std::vector<RecorderEvent> events;
    return events;
}

// Runs when an async event is posted. The text is copied into a std::string while the map lock is
// held, so the stored event doesn't depend on the map's lifetime.
void RecorderObserve(int32_t map, int32_t kind)
{
    DsMutexScope lock;
    CDsMap* m = DS_GetMap(map);
    RValue key;
    RValue_SetString(&key, "type");
    DsMapEntry* entry = m != nullptr ? m->Find(&key) : nullptr;
    const char* text = entry != nullptr ? RValue_StringTextOrNull(&entry->value) : nullptr;
    RecorderEvents().push_back({kind, text != nullptr ? text : ""});
}

// What the recorder keeps of device 0 and the keyboard, as one comparable text.
std::string RecorderObserved()
{
    // Building text instead of comparing structs makes a failed comparison show which value
    // differs, and keeps padding bytes out of it.
    IODeviceImage d;
    IO_GetDeviceImage(0, &d);
    IOKeyboardImage k;
    IO_GetKeyboardImage(&k);
    std::string out = std::to_string(d.rawX) + "," + std::to_string(d.rawY) + " b" + std::to_string(d.button) +
                      "/" + std::to_string(d.lastButton);
    // Three digits per button, in the order held, released, pressed.
    for (int b = 0; b < 5; ++b)
        out += std::to_string(d.held[b]) + std::to_string(d.released[b]) + std::to_string(d.pressed[b]);
    out += d.wheelUp ? " wu" : "";
    out += " k" + std::to_string(k.lastKey) + "/" + std::to_string(k.currentKey);
    // Only keys with some mark are listed, which keeps the text short. With marks of 1, key 65
    // held and newly pressed reads " 65:101": held, not released, pressed.
    for (int key = 0; key < IO_KEY_COUNT; ++key)
        if (k.held[key] || k.released[key] || k.pressed[key])
            out += " " + std::to_string(key) + ":" + std::to_string(k.held[key]) + std::to_string(k.released[key]) +
                   std::to_string(k.pressed[key]);
    out += k.outHeld ? " out+" : "";
    return out;
}

bool SameRandomState(const RandomState& a, const RandomState& b)
{
    // Compares field by field, with memcmp only for the word array, so padding in the struct can't
    // make equal states differ.
    return a.seed == b.seed && a.index == b.index && std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

// The used bytes of a buffer made from the bytes, inflated or deflated.
std::string RecorderTransform(const std::string& bytes, bool inflate)
{
    // The block is handed to the buffer and not freed separately here; Buffer_Free below is the
    // only release on this side.
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC(bytes.size()));
    std::memcpy(copy, bytes.data(), bytes.size());
    const int32_t index = Buffer_CreateFromMemory(copy, static_cast<int32_t>(bytes.size()), true, buffer_fixed, 1);
    int32_t length = 0;
    // Both calls return a block of their own and its length. It is still read after the buffer is
    // freed, and then released with MEM_FREE.
    uint8_t* out = inflate ? Buffer_Data(index)->Decompress(&length) : Buffer_Data(index)->Compress(0, -1, &length);
    Buffer_Free(index);
    std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
    MEM_FREE(out);
    return result;
}

// A recording's decompressed bytes, written in code: the header with the given version, frames and
// flags, the label, then the raw frame bytes.
std::string RecorderFile(int32_t version, int32_t frames, int32_t flags, const std::string& body)
{
    const int32_t index = Buffer_Create(256, buffer_grow, 1);
    BufferRecordWriter w(Buffer_Data(index));
    w.S32(version);
    // Writes 1000 as the seed, 3 as the index, then sixteen words from 1002 to 1017, so the index
    // lies inside the word array.
    for (int i = 0; i < 18; ++i)
        w.U32(static_cast<uint32_t>(i == 1 ? 3 : 1000 + i)); // seed, index 3, the words
    w.S32(0);
    w.S32(frames);
    // The last of 22 four-byte values: version, 18 for the generator, a zero, frames and flags.
    // The label therefore starts at byte 88, which the truncation cases rely on.
    w.S32(flags);
    w.String("label");
    const IBuffer* b = Buffer_Data(index);
    std::string bytes(reinterpret_cast<const char*>(b->m_data), static_cast<size_t>(b->m_usedSize));
    Buffer_Free(index);
    // The body is appended as it is and not checked against the frame count or flags, so tests can
    // build headers that disagree with their data.
    return bytes + body;
}

// Runs the recorder against a scratch save area with console text and async events captured.
// Recorder, input state, random generator and event list are global, so setup and teardown reset
// what the tests touch.
class InputRecorderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        IO_Init();
        InputRecorder_Reset();
        RecorderEvents().clear();
        AsyncEvent_SetPostObserver(RecorderObserve);
    }
    void TearDown() override
    {
        // The observer goes first, so nothing posted during the cleanup reaches the event list.
        AsyncEvent_SetPostObserver(nullptr);
        Http_FreeAll();
        InputRecorder_Reset();
        Buffer_SetDecompressLimit(0);
        IO_End();
        IO_Init();
    }
    // Records the scripted steps with the flags into the save-area file; each step's observation.
    std::vector<std::string> RecordRun(int32_t flags, const std::string& name)
    {
        // No frame is recorded by hand: once recording is on, each IO_StartStep adds one.
        // InputRecorder_Save then writes the file and ends the recording.
        InputRecorder_StartRecording(flags);
        std::vector<std::string> seen;
        for (const auto& step : RawRecordScript())
        {
            step();
            IO_StartStep();
            seen.push_back(RecorderObserved());
        }
        EXPECT_TRUE(InputRecorder_Save(name.c_str()));
        return seen;
    }
    // Takes the plain bytes and deflates them, since InputRecorder_Load expects a compressed file.
    void PutRecording(const std::string& name, const std::string& inflated)
    {
        SaveArea::Put(m_area.SavePath(name), RecorderTransform(inflated, false));
    }
    EngineReset m_reset;
    SaveArea m_area;
    ConsoleCapture m_console;
};

TEST_F(InputRecorderTest, ARecordingPlaysBackTheStepsAndTheRandomState)
{
    // Five draws after seeding move the generator on, so restoring the seed alone would not
    // reproduce the state.
    Random_SetSeed(4242);
    for (int i = 0; i < 5; ++i)
        Random_NextUInt32();
    RandomState atStart;
    // Read before recording starts, because the file carries the state from the start of the
    // recording and not from the time of the save.
    Random_GetState(atStart);
    const std::vector<std::string> recorded = RecordRun(INPUT_RECORD_DEVICE0 | INPUT_RECORD_KEYBOARD, "run.rec");
    EXPECT_FALSE(InputRecorder_IsRecording());
    EXPECT_EQ(InputRecorder_FramesRecorded(), 3);

    // A different seed and a restarted input state make sure that what is seen later comes from
    // the file and isn't left over from the recording.
    Random_SetSeed(7);
    IO_End();
    IO_Init();
    ConsoleCapture::Text().clear();
    ASSERT_TRUE(InputRecorder_Load("run.rec"));
    EXPECT_EQ(ConsoleCapture::Text(), "Found input playback of 3 frames \n");
    RandomState loaded;
    Random_GetState(loaded);
    EXPECT_TRUE(SameRandomState(loaded, atStart));

    InputRecorder_StartPlayback();
    for (size_t i = 0; i < recorded.size(); ++i)
    {
        IO_StartStep();
        EXPECT_EQ(RecorderObserved(), recorded[i]) << "step " << i;
    }
    // Playing the last frame doesn't end the playback. The end is noticed only when the next step
    // finds no frame left.
    EXPECT_TRUE(RecorderEvents().empty());
    EXPECT_TRUE(InputRecorder_IsPlaying());
    // The step after the last record ends the playback with one event.
    IO_StartStep();
    EXPECT_FALSE(InputRecorder_IsPlaying());
    ASSERT_EQ(RecorderEvents().size(), 1u);
    EXPECT_EQ(RecorderEvents()[0].kind, 75);
    EXPECT_EQ(RecorderEvents()[0].type, "ReplayPlaybackStopped");
    EXPECT_NE(ConsoleCapture::Text().find("Ending playback as we have reached the end of the buffer "), std::string::npos);
}

TEST_F(InputRecorderTest, AllTenDevicesAreRecordedWithFlagTwo)
{
    InputRecorder_StartRecording(INPUT_RECORD_ALL_DEVICES | INPUT_RECORD_DEVICE0);
    IO_SetDeviceButtonWord(3, 2);
    // Device 9 is the last of the ten, so its position shows that the recording reaches the end of
    // the device range.
    Device_SetRawPosition(9, 44, 55);
    IO_StartStep();
    ASSERT_TRUE(InputRecorder_Save("ten.rec"));
    IO_End();
    IO_Init();
    ASSERT_TRUE(InputRecorder_Load("ten.rec"));
    InputRecorder_StartPlayback();
    IO_StartStep();
    EXPECT_TRUE(IO_ButtonPressed(2, 3));
    EXPECT_EQ(Device_GetRawX(9), 44);
    EXPECT_EQ(Device_GetRawY(9), 55);
}

TEST_F(InputRecorderTest, AHeaderOnlyRecordingEndsAtTheFirstPlayedStep)
{
    // With no flags set a frame stores no bytes, yet the header still counts three. Playback ends
    // on running out of data, not on reaching that count.
    RecordRun(0, "empty.rec");
    ASSERT_TRUE(InputRecorder_Load("empty.rec"));
    EXPECT_NE(ConsoleCapture::Text().find("Found input playback of 3 frames \n"), std::string::npos);
    InputRecorder_StartPlayback();
    IO_StartStep();
    EXPECT_FALSE(InputRecorder_IsPlaying());
    ASSERT_EQ(RecorderEvents().size(), 1u);
    EXPECT_EQ(RecorderEvents()[0].type, "ReplayPlaybackStopped");
}

TEST_F(InputRecorderTest, RefusedOperationsLogAndChangeNothing)
{
    RecordRun(INPUT_RECORD_DEVICE0, "one.rec");
    // `before` brings the recorder into a state, `act` is the refused call, and the two flags are
    // the state expected afterwards.
    struct Case
    {
        const char* name;
        std::function<void()> before;
        std::function<void()> act;
        const char* message;
        bool recording, playing;
    };
    const auto load = [] { InputRecorder_Load("one.rec"); };
    // Starting playback with nothing loaded is not refused: the recorder counts as playing, and
    // the missing buffer is reported only when a frame is played.
    const std::vector<Case> cases = {
        {"record while playing", [&] { load(); InputRecorder_StartPlayback(); },
         [] { InputRecorder_StartRecording(1); }, "Input already playing back, can't record\n", false, true},
        {"record while recording", [] { InputRecorder_StartRecording(1); }, [] { InputRecorder_StartRecording(4); },
         "Input already recording, can't record\n", true, false},
        {"play while recording", [] { InputRecorder_StartRecording(1); }, [] { InputRecorder_StartPlayback(); },
         "Input already recording, can't playback\n", true, false},
        {"play while playing", [&] { load(); InputRecorder_StartPlayback(); }, [] { InputRecorder_StartPlayback(); },
         "Input already playing back\n", false, true},
        {"save without recording", [] {}, [] { InputRecorder_Save("x.rec"); },
         "Unable to find RecordBuffer, can't save recording\n", false, false},
        {"load a missing file", [] {}, [] { InputRecorder_Load("nofile.rec"); },
         "Unable to load file unable to playback input nofile.rec\n", false, false},
        {"frame while idle", [] {}, [] { InputRecorder_RecordFrame(); }, "Not recording, can't record frame\n", false,
         false},
        {"play with nothing loaded", [] { InputRecorder_StartPlayback(); }, [] { InputRecorder_PlayFrame(); },
         "Unable to find PlayBuffer, can't playback frame\n", false, true},
        {"play a frame while recording", [] { InputRecorder_StartRecording(1); }, [] { InputRecorder_PlayFrame(); },
         "Recording, can't playback frame\n", true, false},
    };
    for (const Case& c : cases)
    {
        // Each case starts from an idle recorder, whatever state the case before it left.
        InputRecorder_Reset();
        c.before();
        // Counts are taken and the console cleared after `before`, so only the effects of the
        // refused call are measured.
        const int32_t buffers = Buffer_Count();
        const int32_t frames = InputRecorder_FramesPlayed();
        ConsoleCapture::Text().clear();
        c.act();
        EXPECT_EQ(ConsoleCapture::Text(), c.message) << c.name;
        EXPECT_EQ(InputRecorder_IsRecording(), c.recording) << c.name;
        EXPECT_EQ(InputRecorder_IsPlaying(), c.playing) << c.name;
        EXPECT_EQ(Buffer_Count(), buffers) << c.name;
        EXPECT_EQ(InputRecorder_FramesPlayed(), frames) << c.name;
    }
    EXPECT_TRUE(RecorderEvents().empty());
}

TEST_F(InputRecorderTest, DamagedFilesAreRefusedWithNothingChanged)
{
    // A device 0 frame is 21 four-byte values, 84 bytes.
    const std::string frame(21 * 4, '\0');
    const std::string good = RecorderFile(INPUT_RECORDER_VERSION, 1, INPUT_RECORD_DEVICE0, frame);
    const std::string packed = RecorderTransform(good, false);
    struct Case
    {
        const char* name;
        std::string fileBytes; // as stored (compressed)
        const char* message;
    };
    // Each case spoils one thing. 0x5150 is 20816, one below the expected 20817. Cutting at 40
    // bytes leaves ten of the 22 header values; cutting at 22 * 4 + 3 = 91 keeps all of them but
    // only "lab" of the label. These cuts are made before compression, so the stream itself still
    // inflates.
    const std::vector<Case> cases = {
        {"another version", RecorderTransform(RecorderFile(0x5150, 1, 1, frame), false),
         "Version mismatch in input playback 20816 to 20817 \n"},
        {"not compressed", good, "Input playback bad.rec is not a recording\n"},
        {"compressed stream cut short", packed.substr(0, packed.size() / 2), "Input playback bad.rec is not a recording\n"},
        {"header cut short", RecorderTransform(good.substr(0, 40), false), "Input playback bad.rec has a damaged header\n"},
        {"label without its end", RecorderTransform(good.substr(0, 22 * 4 + 3), false),
         "Input playback bad.rec has a damaged header\n"},
        {"negative frame count", RecorderTransform(RecorderFile(INPUT_RECORDER_VERSION, -5, 1, frame), false),
         "Input playback bad.rec has a damaged header\n"},
        {"empty file", "", "Input playback bad.rec is not a recording\n"},
    };
    for (const Case& c : cases)
    {
        // The header built by RecorderFile holds other generator values, so a load that restored
        // them before failing would show as a changed state.
        Random_SetSeed(99);
        RandomState before;
        Random_GetState(before);
        const int32_t buffers = Buffer_Count();
        SaveArea::Put(m_area.SavePath("bad.rec"), c.fileBytes);
        ConsoleCapture::Text().clear();
        EXPECT_FALSE(InputRecorder_Load("bad.rec")) << c.name;
        EXPECT_NE(ConsoleCapture::Text().find(c.message), std::string::npos) << c.name << ": " << ConsoleCapture::Text();
        RandomState after;
        Random_GetState(after);
        EXPECT_TRUE(SameRandomState(before, after)) << c.name;
        EXPECT_EQ(Buffer_Count(), buffers) << c.name;
        // Nothing to play: the playback reports the missing buffer.
        InputRecorder_StartPlayback();
        ConsoleCapture::Text().clear();
        InputRecorder_PlayFrame();
        EXPECT_EQ(ConsoleCapture::Text(), "Unable to find PlayBuffer, can't playback frame\n") << c.name;
        InputRecorder_Reset();
    }
}

TEST_F(InputRecorderTest, PlaybackStopsBeforeALastPartialFrame)
{
    // Two whole device-0 frames, then 16 bytes of a third.
    std::string frames;
    for (int32_t x : {11, 22})
    {
        // The remaining 19 values are zero. The first one is the raw x position, so the steps
        // should show 11 and then 22.
        const int32_t values[21] = {x, x + 1};
        frames.append(reinterpret_cast<const char*>(values), sizeof values);
    }
    // If these 16 of 84 bytes were applied, x would become 999 and the button would no longer be
    // 0.
    const int32_t partial[4] = {999, 999, 5, 5};
    frames.append(reinterpret_cast<const char*>(partial), sizeof partial);
    // The header promises three frames while the data holds two whole ones, so the bytes that
    // remain must decide where playback stops.
    PutRecording("cut.rec", RecorderFile(INPUT_RECORDER_VERSION, 3, INPUT_RECORD_DEVICE0, frames));
    ASSERT_TRUE(InputRecorder_Load("cut.rec"));
    InputRecorder_StartPlayback();
    IO_StartStep();
    EXPECT_EQ(Device_GetRawX(0), 11);
    IO_StartStep();
    EXPECT_EQ(Device_GetRawX(0), 22);
    IO_StartStep();
    EXPECT_FALSE(InputRecorder_IsPlaying());
    EXPECT_EQ(Device_GetRawX(0), 22);
    EXPECT_EQ(IO_GetButton(0), 0);
    EXPECT_EQ(RecorderEvents().size(), 1u);
}

TEST_F(InputRecorderTest, ARecordingThatInflatesPastTheLimitIsRefused)
{
    // A zero-filled body compresses to a few bytes and inflates far past a small limit.
    PutRecording("huge.rec", RecorderFile(INPUT_RECORDER_VERSION, 1, 1, std::string(1 << 20, '\0')));
    // The body alone inflates to 1,048,576 bytes, sixteen times this limit.
    Buffer_SetDecompressLimit(64 * 1024);
    const int32_t buffers = Buffer_Count();
    EXPECT_FALSE(InputRecorder_Load("huge.rec"));
    EXPECT_EQ(Buffer_Count(), buffers);
    Buffer_SetDecompressLimit(0);
    // A limit of 0 lets the same file load, which shows that the size was the only reason for the
    // refusal.
    EXPECT_TRUE(InputRecorder_Load("huge.rec"));
}
} // namespace
