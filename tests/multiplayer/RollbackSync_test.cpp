// The rollback library's lowest layer: the frame ring's checksum, its 22 entries and the loading of
// a saved frame, the input record's size checks, the library's log and its environment switches.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "RollbackLibFake.h"
#include "multiplayer/lib/game_input.h"
#include "multiplayer/lib/rollback_log.h"
#include "multiplayer/lib/rollback_platform.h"
#include "multiplayer/lib/sync.h"

namespace
{
using rollbacklib::FakeCallbacks;

TEST(RollbackSyncChecksum, WorkedValues)
{
    // Each expected value holds the folded second sum in its upper 16 bits and the folded first
    // sum in its lower 16. For "abc" the word 0x6261 takes the sums from 0xFFFF to 0x16260 and
    // 0x2625F, and both fold to 0x6261. The odd byte 0x63 then makes them 0x62C4 and 0xC525, hence
    // 0xc52562c4.
    struct Case
    {
        std::vector<uint8_t> bytes;
        uint32_t expected;
    };
    const std::vector<uint8_t> zeros721(721, 0);
    const Case cases[] = {
        {{}, 0xffffffffu},
        {{'a', 'b', 'c'}, 0xc52562c4u},
        {{'a', 'b', 'c', 'd'}, 0x2926c6c4u},
        {{0xFF, 0xFF}, 0xfffefffeu},
        // 360 words fill exactly one block; the odd last byte adds nothing.
        {zeros721, 0xffffffffu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sync_Checksum(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.expected)
            << "length " << c.bytes.size();
}

TEST(RollbackSyncChecksum, BlocksFoldAcrossLongInput)
{
    // 64 KB of 0x7F7F words: the sums would overflow without the fold after every block of 360.
    std::vector<uint8_t> bytes(65536, 0x7F);
    const uint32_t a = Sync_Checksum(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Byte 40000 is the low byte of word 20000, so the one-bit change has to survive the folds of
    // all the later blocks to show in the result.
    bytes[40000] ^= 1;
    EXPECT_NE(a, Sync_Checksum(bytes.data(), static_cast<int32_t>(bytes.size())));
}

// The checksum word by word, as its definition reads, with the signed 32-bit sums wrapping as on a
// two's-complement machine (kept in 64 bits and cut to 32 after every step).
uint32_t RollbackSyncReferenceChecksum(const std::vector<uint8_t>& bytes)
{
    // Cuts a 64-bit value to signed 32 bits: 2,152,857,795 becomes -2,142,109,501. Holding the
    // sums in 64 bits means that no addition here overflows a signed type.
    auto wrap = [](int64_t v) { return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))); };
    int64_t sum1 = 0xFFFF;
    int64_t sum2 = 0xFFFF;
    const size_t words = bytes.size() / 2;
    for (size_t k = 0; k < words; ++k)
    {
        // Words are read low byte first and are signed: the bytes FF 7F add 32767, while 00 80
        // subtract 32768.
        sum1 = wrap(sum1 + static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8))));
        sum2 = wrap(sum2 + sum1);
        // The fold comes after each full block and after the last word. When the last word also
        // ends a block, as with 720 bytes, this single condition folds once and not twice.
        if ((k + 1) % 360 == 0 || k + 1 == words)
        {
            sum1 = wrap((sum1 & 0xFFFF) + (sum1 >> 16));
            sum2 = wrap((sum2 & 0xFFFF) + (sum2 >> 16));
        }
    }
    // An odd last byte goes in unsigned and after the last fold, not as half of a word. With a
    // single byte of input the loop never runs, and the byte is added straight to the starting
    // 0xFFFF.
    if (bytes.size() % 2 != 0)
    {
        sum1 = wrap(sum1 + bytes.back());
        sum2 = wrap(sum2 + sum1);
    }
    // The sums can exceed 16 bits again after the odd byte, or after a fold that carried, so both
    // are folded once more before they are packed.
    const int64_t low = (sum1 & 0xFFFF) + (sum1 >> 16);
    const int64_t high = ((sum2 & 0xFFFF) + (sum2 >> 16)) & 0xFFFF;
    return (static_cast<uint32_t>(high) << 16) | static_cast<uint32_t>(low);
}

// Lengths around the block of 360 words and the group of four, and words at both extremes, where
// a block's sum2 passes the signed 32-bit range.
TEST(RollbackSyncChecksum, AgreesWordByWordWithItsDefinition)
{
    struct Case
    {
        const char* name;
        size_t length;
        uint8_t low, high; // 0, 0: pseudo-random bytes
    };
    // 718, 720 and 723 bytes are 359, 360 and 361 words, the last with an odd byte over. 4321
    // bytes are exactly six blocks and an odd byte. With words of 32767 the first block alone
    // takes sum2 to 65535 * 361 + 32767 * 64980 = 2,152,857,795, just past 2,147,483,647.
    const Case cases[] = {
        {"1 byte", 1, 0, 0},          {"7 bytes", 7, 0, 0},         {"718 bytes", 718, 0, 0},
        {"720 bytes", 720, 0, 0},     {"723 bytes", 723, 0, 0},     {"10,001 bytes", 10001, 0, 0},
        {"words 32767", 65536, 0xFF, 0x7F}, {"words -32768", 65536, 0x00, 0x80}, {"words -1", 4321, 0xFF, 0xFF},
    };
    // The fixed seed gives the same bytes on every run. The state carries on from case to case, so
    // adding or reordering cases changes the bytes of those that follow.
    uint32_t x = 99;
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes(c.length);
        for (size_t k = 0; k < bytes.size(); ++k)
        {
            x = x * 1103515245u + 12345u;
            // The byte comes from bits 16 to 23, because the low bits of such a generator repeat
            // after short periods.
            bytes[k] = c.low == 0 && c.high == 0 ? static_cast<uint8_t>(x >> 16) : (k % 2 == 0 ? c.low : c.high);
        }
        EXPECT_EQ(Sync_Checksum(bytes.data(), static_cast<int32_t>(bytes.size())), RollbackSyncReferenceChecksum(bytes))
            << c.name;
    }
}

class RollbackSyncRing : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SyncConfig config;
        config.callbacks = &callbacks;
        config.predictionFrames = 8;
        sync.Init(config);
    }
    // Frames 0 .. last saved, the world's first byte holding the frame.
    void SaveFrames(int32_t last)
    {
        // Frame 0 needs a save of its own, since IncrementFrame saves only the frame it moves to.
        // The byte must be set before each increment, as the save happens inside it. The frame
        // counter has to stand at 0 on entry.
        callbacks.world[0] = 0;
        sync.SaveCurrentFrame();
        for (int32_t f = 1; f <= last; ++f)
        {
            callbacks.world[0] = static_cast<uint8_t>(f);
            sync.IncrementFrame();
        }
    }

    // Declared before sync and so destroyed after it: the ring hands its buffers back through
    // these callbacks when it is destroyed.
    FakeCallbacks callbacks;
    Sync sync;
};

TEST_F(RollbackSyncRing, TwentyThirdFrameTakesEntryZeroAndFreesFrameZero)
{
    callbacks.world[0] = 0;
    sync.SaveCurrentFrame();
    // The addresses are kept now because frame 22 will replace both pointers in this entry.
    void* state0 = sync.Entry(0).state;
    void* ids0 = sync.Entry(0).ids;
    // Frames 0 to 21 fill the 22 entries without reusing one, so nothing may be freed yet. Frame
    // 22 then lands on 22 % 22 = 0.
    for (int32_t f = 1; f <= 21; ++f)
    {
        callbacks.world[0] = static_cast<uint8_t>(f);
        sync.IncrementFrame();
    }
    EXPECT_TRUE(callbacks.freed.empty());
    callbacks.world[0] = 22;
    sync.IncrementFrame();
    EXPECT_EQ(sync.Entry(0).frame, 22);
    EXPECT_EQ(sync.Entry(0).state[0], 22);
    EXPECT_EQ(sync.lastSavedFrame, 22);
    EXPECT_EQ(sync.GetLastSavedFrame().frame, 22);
    // An assertion that stops the test, since the next lines index the list. The state is freed
    // before the ids.
    ASSERT_EQ(callbacks.freed.size(), 2u);
    EXPECT_EQ(callbacks.freed[0], state0);
    EXPECT_EQ(callbacks.freed[1], ids0);
    EXPECT_EQ(sync.Entry(0).checksum,
              static_cast<int32_t>(Sync_Checksum(callbacks.world.data(), static_cast<int32_t>(callbacks.world.size()))));
}

TEST_F(RollbackSyncRing, LoadThenIncrementOverwritesTheNextFrame)
{
    SaveFrames(6);
    // A value that no saved frame holds, so that the 3 read below can only come from the load.
    callbacks.world[0] = 99;
    sync.LoadFrame(3);
    EXPECT_EQ(callbacks.world[0], 3);
    EXPECT_EQ(sync.frameCount, 3);
    EXPECT_EQ(sync.lastSavedFrame, 3);
    EXPECT_EQ(sync.Entry(5).frame, 5) << "loading leaves the other entries";
    callbacks.world[0] = 40;
    // The counter goes from 3 to 4, so the new world replaces the old frame 4. Entry 5 keeps its
    // frame from before the load until the counter reaches it again.
    sync.IncrementFrame();
    EXPECT_EQ(sync.lastSavedFrame, 4);
    EXPECT_EQ(sync.Entry(4).frame, 4);
    EXPECT_EQ(sync.Entry(4).state[0], 40);
}

// A frame saved again while an earlier save of it is expected: the earlier checksum when the bytes
// and the frame are the same, else the bytes' own sum. (The earlier checksum here is not its bytes'
// sum, so that the test sees which one the save took.)
TEST_F(RollbackSyncRing, AnExpectedFrameOfTheSameBytesTakesItsChecksum)
{
    struct Case
    {
        const char* name;
        uint8_t firstByte;
        int32_t frame;
        bool expect;
        bool taken;
    } cases[] = {
        {"same bytes and frame", 4, 4, true, true},
        {"other bytes", 77, 4, true, false},
        {"other frame", 4, 3, true, false},
        {"nothing expected", 4, 4, false, false},
    };
    for (const Case& c : cases)
    {
        // Each round starts with the counter at 0, at first from Init and later from the
        // LoadFrame(0) that ends the round before.
        SaveFrames(3);
        SavedFrame earlier;
        std::vector<uint8_t> bytes(callbacks.world.size(), 0);
        bytes[0] = 4;
        earlier.state = bytes.data();
        earlier.size = static_cast<int32_t>(bytes.size());
        earlier.frame = c.frame;
        earlier.checksum = 12345;
        if (c.expect) sync.ExpectFrame(&earlier);
        callbacks.world[0] = c.firstByte;
        sync.IncrementFrame();
        // The expectation was given the address of a local of this round, so it is withdrawn
        // before that local goes out of scope and before the next round saves anything.
        sync.ExpectFrame(nullptr);
        const int32_t own = static_cast<int32_t>(
            Sync_Checksum(callbacks.world.data(), static_cast<int32_t>(callbacks.world.size())));
        EXPECT_EQ(sync.Entry(4).checksum, c.taken ? 12345 : own) << c.name;
        sync.LoadFrame(0);
    }
}

TEST_F(RollbackSyncRing, DestructionFreesEverySavedBuffer)
{
    auto* callbacksOwn = new FakeCallbacks;
    {
        // The inner scope destroys the ring while its callbacks still live, so that their list can
        // be read afterwards. Three saved frames with a state and an ids buffer each give 6; the
        // unused entries add none.
        Sync local;
        SyncConfig config;
        config.callbacks = callbacksOwn;
        local.Init(config);
        local.SaveCurrentFrame();
        local.IncrementFrame();
        local.IncrementFrame();
    }
    EXPECT_EQ(callbacksOwn->freed.size(), 6u);
    delete callbacksOwn;
}

using RollbackSyncRingDeathTest = RollbackSyncRing;

TEST_F(RollbackSyncRingDeathTest, LostOrEmptyFramesFailTheAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Frame 22 has taken the entry of frame 0, so the load finds 22 where it wants 0.
    SaveFrames(22);
    EXPECT_DEATH(sync.LoadFrame(0), "Assertion: state->frame == frame @ .*sync\\.cpp:[0-9]+ \\(pid:[0-9]+\\)");
    // Nothing was ever saved in this ring, so its entry has no state to load.
    Sync empty;
    SyncConfig config;
    config.callbacks = &callbacks;
    empty.Init(config);
    EXPECT_DEATH(empty.LoadFrame(0), "Assertion: state->state && state->state_size");
}

TEST(RollbackGameInputDeathTest, SizeOutsideOneToThirtyFails)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameInput input;
    const uint8_t bytes[30] = {1, 2, 3};
    // 30 is the largest size accepted; 0 and 31 below lie just outside the range, and each fails
    // an assertion of its own.
    input.Init(bytes, 30);
    EXPECT_EQ(input.size, 30);
    EXPECT_EQ(input.frame, -1);
    EXPECT_EQ(input.bits[2], 3);
    EXPECT_DEATH(input.Init(nullptr, 0), "Assertion: new_size @");
    EXPECT_DEATH(input.Init(nullptr, 31), "Assertion: new_size <= GAMEINPUT_MAX_BYTES \\* GAMEINPUT_MAX_PLAYERS");
}

TEST(RollbackInputQueue, ConstructionAndInit)
{
    auto queue = std::make_unique<InputQueue>(4);
    EXPECT_EQ(queue->id, -1);
    queue->Init(2, 3);
    EXPECT_EQ(queue->id, 2);
    EXPECT_TRUE(queue->firstFrame);
    EXPECT_EQ(queue->prediction.size, 3);
    EXPECT_EQ(queue->inputs[127].size, 3);
    EXPECT_EQ(queue->bookkeeping[6], -1);
}

// The environment switches and the log, each case with the log's once-per-process state forgotten.
class RollbackLibLog : public ::testing::Test
{
  protected:
    // Environment variables belong to the whole process, so a switch left set would reach the
    // tests that run later.
    void TearDown() override
    {
        unsetenv("ggpo_log");
        unsetenv("ggpo_log_file");
        RollbackLib_ResetLog();
    }
    static std::string LogToStdout(const char* text)
    {
        // The reset makes the log read its switches again and restart its clock, which is why the
        // first line can be expected at exactly 0.000.
        RollbackLib_ResetLog();
        testing::internal::CaptureStdout();
        RollbackLib_Log("%s", text);
        RollbackLib_Log("second\n");
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(RollbackLibLog, ConfigBoolIsTrueOnlyForTrueInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {{"TRUE", true}, {"true", true}, {"TrUe", true},
                                                  {"1", false},   {"yes", false}, {"", false}};
    for (const auto& [value, expected] : cases)
    {
        setenv("ggpo_log", value, 1);
        EXPECT_EQ(Platform_GetConfigBool("ggpo_log"), expected) << "\"" << value << "\"";
    }
    unsetenv("ggpo_log");
    EXPECT_FALSE(Platform_GetConfigBool("ggpo_log"));
}

TEST_F(RollbackLibLog, SwitchedOnWritesTimedLinesToStdout)
{
    setenv("ggpo_log", "TRUE", 1);
    const std::string out = LogToStdout("first\n");
    // Searching backwards from position 0 can match only there, so this tests how the output
    // starts. The time of the second line depends on the run and is left open.
    EXPECT_EQ(out.rfind("0.000 : first\n", 0), 0u) << out;
    EXPECT_NE(out.find(" : second\n"), std::string::npos);

    unsetenv("ggpo_log");
    setenv("ggpo_log_file", "TRUE", 1);
    EXPECT_EQ(LogToStdout("nothing\n"), "") << "the file switch alone does not turn the log on";
}

TEST_F(RollbackLibLog, FileSwitchWritesTheProcessLogFile)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rblog-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path back = std::filesystem::current_path();
    // The log file is looked for in the directory that is current while logging, so the test moves
    // there first.
    std::filesystem::current_path(dir);
    setenv("ggpo_log", "true", 1);
    setenv("ggpo_log_file", "true", 1);
    EXPECT_EQ(LogToStdout("into the file\n"), "");
    RollbackLib_ResetLog();
    // The old directory is restored before the temporary one is deleted, so the process is never
    // left in a removed directory.
    std::filesystem::current_path(back);
    std::ifstream file(dir / ("log-" + std::to_string(getpid()) + ".log"));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("0.000 : into the file\n", 0), 0u) << text;
    std::filesystem::remove_all(dir);
}

TEST(RollbackPlatform, ClockAndDebugBreakWithoutTracer)
{
    const int32_t a = Platform_GetCurrentTimeMS();
    // Two readings within the same millisecond are equal, so the check allows equality.
    EXPECT_GE(Platform_GetCurrentTimeMS(), a);
    EXPECT_EQ(Platform_GetProcessID(), static_cast<int32_t>(getpid()));
    // Not traced here: the trap would end the process, so it must do nothing.
    if (Platform_TracerAttached()) GTEST_SKIP() << "running under a tracer";
    Platform_DebugBreak();
    SUCCEED();
}
} // namespace
