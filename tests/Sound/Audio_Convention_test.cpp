/*
 * Checks the rules shared by the audio wrappers against a fake library: when a call is stopped
 * before it, and what becomes of the result code it returns. A test plants a code and text for a
 * library function, calls the wrapper, then compares the console text, the fake's call record and
 * the script error state. One list of wrappers is run under two conditions, audio switched off and
 * audio not yet started. Console text, planted results and the throw flag last from one loop turn
 * to the next, so each table loop that compares exact text clears or replaces what it depends on
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AudioFakeTest.h"
#include "DataFile/DataFileWriter.h"
#include "Option/Option.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Container.h"

namespace
{
using AudioConvention = AudioFakeTest;

struct AudioConventionCall
{
    // Must match the name in the wrapper's warning letter for letter, as the not-started test
    // builds the expected line from it.
    const char* name;
    std::function<void()> call;
};

// Guarded wrappers of every shape, named as their warnings name them.
std::vector<AudioConventionCall> AudioConventionWrappers()
{
    // The checks inside the lambdas run in both guard tests, so each default has to hold for
    // switched off and for not started alike. The arguments are picked to tell a default from a
    // real answer: a gain of 1.0 is 0 dB, yet the guarded call gives minus infinity, and 0 dB is a
    // gain of 1, yet the guarded call gives 0.
    return {
        {"Audio_GroupStopAll", [] { Audio_GroupStopAll(1); }},
        {"Audio_GroupGetName", [] { EXPECT_STREQ(Audio_GroupGetName(1), "<undefined>"); }},
        {"Audio_GroupLoad", [] { EXPECT_FALSE(Audio_GroupLoad(1)); }},
        {"Audio_GroupGetAssetIds", [] { EXPECT_TRUE(Audio_GroupGetAssetIds(1).empty()); }},
        {"Audio_LinToDb", [] { EXPECT_EQ(Audio_LinToDb(1.0), -INFINITY); }},
        {"Audio_DbToLin", [] { EXPECT_EQ(Audio_DbToLin(0.0), 0.0); }},
        {"Audio_SyncGroupCreate", [] { EXPECT_EQ(Audio_SyncGroupCreate(0), -1); }},
        {"Audio_SyncGroupIsPlaying", [] { EXPECT_FALSE(Audio_SyncGroupIsPlaying(0)); }},
        {"Audio_EngineIsAvailable", [] { EXPECT_FALSE(Audio_EngineIsAvailable()); }},
        {"Audio_EngineGetDebugInfo", [] { EXPECT_EQ(Audio_EngineGetDebugInfo(nullptr), nullptr); }},
        {"Audio_BusGetParameter", [] { EXPECT_EQ(Audio_BusGetParameter(1, 1), 0.0); }},
        {"Audio_Tick", [] { Audio_Tick(); }},
        {"Audio_SubTick", [] { Audio_SubTick(); }},
        {"Audio_Suspend", [] { Audio_Suspend(); }},
        {"Audio_DeviceResume", [] { Audio_DeviceResume(); }},
        {"Audio_GenerateQueueEvents", [] { Audio_GenerateQueueEvents(); }},
        {"Audio_Quit", [] { Audio_Quit(); }},
    };
}
} // namespace

TEST_F(AudioConvention, NoAudioReachesNothingAndWritesNothing)
{
    CommandLine_ParseTokens({"-noaudio"});
    ASSERT_TRUE(g_AudioDisabled);
    // Starting while switched off must leave the library unstarted. The wrappers below then meet
    // both guard conditions at once, and the empty console shows that the switched-off guard comes
    // first.
    Audio_Init();
    for (const AudioConventionCall& c : AudioConventionWrappers())
    {
        SCOPED_TRACE(c.name);
        c.call();
    }
    EXPECT_FALSE(g_AudioInitialised);
    EXPECT_TRUE(KQALFake::Calls().empty());
    EXPECT_EQ(Console(), "");
    CommandLine_ParseTokens({});
    EXPECT_FALSE(g_AudioDisabled) << "every parse starts with audio on";
}

TEST_F(AudioConvention, BeforeTheStartEachWrapperWarnsOnceWithItsOwnName)
{
    for (const AudioConventionCall& c : AudioConventionWrappers())
    {
        SCOPED_TRACE(c.name);
        // Cleared per wrapper so that the exact comparison also catches a second warning from the
        // same call.
        ConsoleCapture::Text().clear();
        c.call();
        EXPECT_EQ(Console(), std::string("Warning: Prevented call into an uninitialised kqal from ") + c.name + "\n");
    }
    EXPECT_TRUE(KQALFake::Calls().empty());
}

TEST_F(AudioConvention, ResultPolicyByCode)
{
    // Codes 0 and 8 are silent. Codes 1, 2, 3 and 6 are logged whatever the throw flag says. Codes
    // 4, 5 and 7, and the unknown 9 and -1, are raised with the flag on and logged with it off. A
    // raised code leaves the console empty, and an unknown one is logged with a fixed text in
    // place of the library's.
    struct Case
    {
        int code;
        bool throwOnError;
        bool raised;
        const char* log;
    } cases[] = {
        {0, true, false, ""},
        {8, true, false, ""},
        {1, true, false, "Error: lib text\n"},
        {2, true, false, "Error: lib text\n"},
        {3, true, false, "Error: lib text\n"},
        {6, true, false, "Error: lib text\n"},
        {6, false, false, "Error: lib text\n"},
        {4, true, true, ""},
        {5, true, true, ""},
        {7, true, true, ""},
        {5, false, false, "Error: lib text\n"},
        {7, false, false, "Error: lib text\n"},
        {9, true, true, ""},
        {-1, true, true, ""},
        {9, false, false, "Error: Unknown kqal error - please report this as a bug!\n"},
        {-1, false, false, "Error: Unknown kqal error - please report this as a bug!\n"},
    };
    Started();
    // With quiet errors a raised code is read from the error mark, so the loop needs no catch
    // around the call.
    Error_SetQuiet(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " throw " << c.throwOnError);
        KQALFake::SetResult("KQAL_GroupStopAll", c.code, "lib text\n");
        Audio_SetThrowOnError(c.throwOnError);
        ConsoleCapture::Text().clear();
        // Without this the mark from a raised case, such as code 7, would carry over to the next
        // row, code 5 with the flag off, which expects none.
        Error_ClearMarked();
        Audio_GroupStopAll(2);
        EXPECT_EQ(Error_IsMarked(), c.raised);
        EXPECT_EQ(Console(), c.log);
        // Made after the mark and console were compared, so whatever this second check reports
        // cannot disturb them. It must hand back the code unchanged, raised or not.
        EXPECT_EQ(Audio_CheckResult(c.code), c.code);
    }
}

TEST_F(AudioConvention, ARaisedErrorCarriesTheLibrarysTextOrTheUnknownText)
{
    struct Case
    {
        int code;
        const char* message;
    } cases[] = {
        {5, "Index did not map to an existing audio group\n"},
        {12, "Unknown kqal error - please report this as a bug!\n"},
    };
    Started();
    for (const Case& c : cases)
    {
        // Both rows plant the same text, so the row with code 12 shows that the library's text is
        // dropped for an unknown code.
        KQALFake::SetResult("KQAL_GroupStopAll", c.code, "Index did not map to an existing audio group\n");
        // Stays in place if nothing is thrown, which makes the search below fail with a readable
        // message.
        std::string message = "<no script error>";
        try
        {
            Audio_GroupStopAll(1);
        }
        catch (const KQQFLException& e)
        {
            message = e.Message();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(Console().find("Error: "), std::string::npos) << Console();
    }
}

// The start-up, the frame tick and the shutdown run outside any script: codes that a wrapper
// would raise are only logged there, and the rest of the work still runs.
TEST_F(AudioConvention, StartTickAndShutdownOnlyLogWhatWrappersRaise)
{
    Error_SetQuiet(true);
    KQALFake::SetResult("KQAL_Init", 4, "init refused\n");
    Audio_Init();
    EXPECT_TRUE(g_AudioInitialised) << "set whatever the library's start returned";
    EXPECT_EQ(Console(), "Error: init refused\n");

    ConsoleCapture::Text().clear();
    KQALFake::SetResult("KQAL_Tick", 5, "tick refused\n");
    // One waiting event gives two pops: the first takes it and the second finds the queue empty
    // and ends the loop.
    KQALFake::PushEndOfPlayback(400001, 3, false);
    Audio_Tick();
    EXPECT_EQ(Console(), "Error: tick refused\n");
    EXPECT_EQ(KQALFake::CallCount("KQAL_PopEndOfPlaybackEvent"), 2) << "the tick goes on after the error";

    ConsoleCapture::Text().clear();
    KQALFake::SetResult("KQAL_Quit", 7, "quit refused\n");
    Audio_Quit();
    EXPECT_FALSE(g_AudioInitialised);
    EXPECT_EQ(Console(), "Error: quit refused\n");
    // The mark is not cleared between the three steps, so this one check covers start, tick and
    // shutdown.
    EXPECT_FALSE(Error_IsMarked());
}

// The options chunk's "no audio errors" flag (bit 33) clears the throw flag; a file without it sets
// it again.
TEST_F(AudioConvention, OptionsFlagSetsTheThrowFlag)
{
    for (bool noErrors : {true, false})
    {
        datafile::OptionsChunk options;
        // The constant has to be 64 bits wide, since shifting a 32-bit one by 33 is undefined.
        options.flags = noErrors ? 1ull << 33 : 0;
        datafile::Writer w;
        const datafile::ChunkInfo info = w.OPTN(options);
        std::vector<uint8_t> bytes = w.Finish();
        DataFile file(bytes.data(), bytes.size());
        DataChunk chunk{&file, Runner_Tag("OPTN"), info.headerOffset, info.bodyOffset, info.size};
        Option_Init();
        ASSERT_TRUE(OPTN_Load(chunk));
        EXPECT_EQ(g_AudioThrowOnError, !noErrors);
    }
    // Puts the options back to their initial state after the loaded chunks.
    Option_Init();
}
