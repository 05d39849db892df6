// Starting and controlling sounds: the play-parameter reader, the streamed-file check before a
// play, and the defaults and forwarding of the sound wrappers.
#include <cmath>
#include <functional>
#include <limits>

#include "AudioPlayTest.h"
#include "Run/Run_Game.h"
#include "SaveArea.h"

namespace
{

// The smallest positive normal double. The reader is expected to give it for a pitch of 0 and for
// a NaN pitch, so the pitch handed to the library stays above zero.
constexpr double kSmallestNormal = 2.2250738585072014e-308;

} // namespace

using AudioPlayParamsTest = AudioPlayTest;

// Each case parses a struct of members and compares the whole result, as text, with the defaults
// changed by the case's own function. A member that the struct leaves out must therefore keep its
// default, and reading one member must not disturb another.
TEST_F(AudioPlayParamsTest, MembersAreReadWithTheirLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* label;
        std::vector<std::pair<const char*, RValue>> members;
        std::function<void(AudioPlayParams&)> expect; // the changes from the defaults
    };
    // The out-of-range rows show which way each limit goes. A gain of -2 or NaN becomes 0. An
    // offset of exactly -1 is kept, because it means that no offset was given, while -0.5 is a
    // real offset below the range and is raised to 0. A position that is no struct still sets the
    // type to 1, with its coordinates and falloff left at their defaults.
    const std::vector<Case> cases = {
        {"empty", {}, [](AudioPlayParams&) {}},
        {"sound as text", {{"sound", Str("12")}}, [](AudioPlayParams& p) { p.soundId = 12; }},
        {"priority and loop", {{"priority", RValue::MakeReal(7.5)}, {"loop", RValue::MakeBool(true)}},
         [](AudioPlayParams& p) {
             p.priority = 7.5;
             p.loop = true;
         }},
        {"gain below 0", {{"gain", RValue::MakeReal(-2)}}, [](AudioPlayParams& p) { p.gain = 0; }},
        {"gain NaN", {{"gain", RValue::MakeReal(nan)}}, [](AudioPlayParams& p) { p.gain = 0; }},
        {"offset -1 means none", {{"offset", RValue::MakeReal(-1)}}, [](AudioPlayParams& p) { p.offset = -1; }},
        {"offset -0.5", {{"offset", RValue::MakeReal(-0.5)}}, [](AudioPlayParams& p) { p.offset = 0; }},
        {"offset 2.5", {{"offset", RValue::MakeReal(2.5)}}, [](AudioPlayParams& p) { p.offset = 2.5; }},
        {"pitch 0", {{"pitch", RValue::MakeReal(0)}}, [](AudioPlayParams& p) { p.pitch = kSmallestNormal; }},
        {"pitch NaN", {{"pitch", RValue::MakeReal(nan)}}, [](AudioPlayParams& p) { p.pitch = kSmallestNormal; }},
        {"listener mask", {{"listener_mask", RValue::MakeReal(6)}}, [](AudioPlayParams& p) { p.listenerMask = 6; }},
        {"position without a struct", {{"position", RValue::MakeReal(3)}}, [](AudioPlayParams& p) { p.type = 1; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh set of defaults for each case, so that the changes of one case do not carry over
        // to the next.
        AudioPlayParams expected = Audio_DefaultPlayParams();
        c.expect(expected);
        EXPECT_EQ(KQALFake::PlayRecordText(Audio_ParsePlayParams(Struct(c.members))), KQALFake::PlayRecordText(expected));
    }
    // The cases above take their expected values from Audio_DefaultPlayParams itself, so a changed
    // default would pass them unnoticed. The literal text here pins the defaults.
    AudioPlayParams defaults = Audio_DefaultPlayParams();
    EXPECT_EQ(KQALFake::PlayRecordText(defaults), "type=0 sound=-1 priority=0 loop=0 gain=1 offset=-1 pitch=1 mask=1 x=0 y=0 z=0 "
                                      "ref=0 max=0 fac=1 emitter=-1");
}

// The type in the record tells where the sound gets its place: 0 for neither, 1 for a position, 2
// for an emitter. Each case is parsed and also played, so the record compared is the one that
// reached the library.
TEST_F(AudioPlayParamsTest, AnEmitterWinsOverAPositionAndGivesItsListenerMask)
{
    // No falloff factor is given, so the position case expects its default, fac=1, beside the ref
    // and max that were read.
    QFLObject* position = Struct({{"x", RValue::MakeReal(1)}, {"y", RValue::MakeReal(2)}, {"z", RValue::MakeReal(3)},
                                  {"falloff_ref", RValue::MakeReal(10)}, {"falloff_max", RValue::MakeReal(20)}});
    // The last argument ties both answers to emitter 4. Emitter 9 in the last case is not known to
    // exist and so keeps the default mask of 1.
    KQALFake::SetOutput("KQAL_EmitterExists", 1, 4);
    KQALFake::SetOutput("KQAL_EmitterGetListenerMask", 6, 4);
    struct Case
    {
        const char* label;
        std::vector<std::pair<const char*, RValue>> members;
        const char* record;
    };
    // With an emitter present nothing of the position is kept: x, y, z and the falloff values stay
    // at their defaults. The emitter's mask 6 replaces the default 1, and an explicit
    // listener_mask then replaces the 6, so the emitter has to be read before the mask member. A
    // missing emitter is still recorded as type 2 with its id, which leaves the refusal to the
    // library.
    const Case cases[] = {
        {"position", {{"sound", RValue::MakeReal(3)}, {"position", ObjectValue(position)}},
         "type=1 sound=3 priority=0 loop=0 gain=1 offset=-1 pitch=1 mask=1 x=1 y=2 z=3 ref=10 max=20 fac=1 emitter=-1"},
        {"emitter and position",
         {{"sound", RValue::MakeReal(3)}, {"emitter", RValue::MakeReal(4)}, {"position", ObjectValue(position)}},
         "type=2 sound=3 priority=0 loop=0 gain=1 offset=-1 pitch=1 mask=6 x=0 y=0 z=0 ref=0 max=0 fac=1 emitter=4"},
        {"the mask member comes last",
         {{"sound", RValue::MakeReal(3)}, {"emitter", RValue::MakeReal(4)}, {"listener_mask", RValue::MakeReal(1)}},
         "type=2 sound=3 priority=0 loop=0 gain=1 offset=-1 pitch=1 mask=1 x=0 y=0 z=0 ref=0 max=0 fac=1 emitter=4"},
        {"missing emitter", {{"sound", RValue::MakeReal(3)}, {"emitter", RValue::MakeReal(9)}},
         "type=2 sound=3 priority=0 loop=0 gain=1 offset=-1 pitch=1 mask=1 x=0 y=0 z=0 ref=0 max=0 fac=1 emitter=9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        AudioPlayParams params = Audio_ParsePlayParams(Struct(c.members));
        // Played instances are numbered from 400001 by the calls made so far: the first case has 0
        // calls before it and expects 400001, the second has 1 and expects 400002.
        const int32_t before = KQALFake::CallCount("KQAL_AudioPlay");
        EXPECT_EQ(Audio_SoundPlay(params), 400001 + before);
        // The records of all cases pile up in the list, so only the last one belongs to this case.
        EXPECT_EQ(KQALFake::ArgsOf("KQAL_AudioPlay").back(), c.record);
    }
    // The library refuses a missing emitter: nothing started.
    KQALFake::SetOutput("KQAL_AudioPlay", -1, 3);
    AudioPlayParams params = Audio_ParsePlayParams(Struct({{"sound", RValue::MakeReal(3)}, {"emitter", RValue::MakeReal(9)}}));
    // The library's -1 is handed back as it is, with nothing printed.
    EXPECT_EQ(Audio_SoundPlay(params), -1);
    EXPECT_EQ(Console(), "");
}

// The path is tied to sound 5, so sound 6 further down has none. The steps share the remembered
// state of the file check, so their order matters: missing first, then present, then removed
// again.
TEST_F(AudioPlayParamsTest, AStreamedSoundsFileIsLookedForInTheBundleUntilFound)
{
    SaveArea area;
    KQALFake::SetTextOutput("KQAL_AssetGetPath", "music.ogg", 5);
    AudioPlayParams params = Audio_DefaultPlayParams();
    params.soundId = 5;
    // The throw flag makes no difference here: a missing streamed file is raised with it on and
    // with it off, and the count below shows that the play never reached the library.
    for (bool flag : {true, false})
    {
        SCOPED_TRACE(flag);
        Audio_SetThrowOnError(flag);
        EXPECT_EQ(ErrorOf([&] { Audio_SoundPlay(params); }), "Failed to find streamed sound with path 'music.ogg'\n");
    }
    EXPECT_EQ(KQALFake::CallCount("KQAL_AudioPlay"), 0);

    // Inside a try the play goes on, and the next play looks again.
    Error_SetQuiet(true);
    // This is the first play that reaches the library, hence the first instance number, although
    // two plays were tried before it.
    EXPECT_EQ(Audio_SoundPlay(params), 400001);
    Error_SetQuiet(false);
    Error_ClearMarked();
    // The play that went on in quiet mode must not count as having found the file, so the same
    // error is raised again.
    EXPECT_NE(ErrorOf([&] { Audio_SoundPlay(params); }), "");

    // Once found it is not looked for again: the file may go.
    SaveArea::Put(area.Bundle() + "/music.ogg", "OggS");
    EXPECT_EQ(ErrorOf([&] { Audio_SoundPlay(params); }), "");
    std::filesystem::remove(area.Bundle() + "/music.ogg");
    // The file is gone by now, so this play passes only because the earlier success was
    // remembered.
    EXPECT_EQ(ErrorOf([&] { Audio_SoundPlay(params); }), "");
    // The three calls are the quiet play and the two after the file was put in place. The plays
    // that raised an error add none.
    EXPECT_EQ(KQALFake::CallCount("KQAL_AudioPlay"), 3);

    // A sound in memory has no path and is never looked for.
    params.soundId = 6;
    EXPECT_EQ(ErrorOf([&] { Audio_SoundPlay(params); }), "");
}

// The default parameters carry sound -1, and the path query for it fails with code 5. With the
// throw flag set the library's text is raised; with it off the same text is printed once and the
// play gives -1.
TEST_F(AudioPlayParamsTest, ASoundThatIsNoAssetFailsInThePathQuery)
{
    KQALFake::SetResult("KQAL_AssetGetPath", 5, "Index did not map to an existing audio asset\n", -1);
    KQALFake::SetOutput("KQAL_AudioPlay", -1, -1);
    AudioPlayParams params = Audio_DefaultPlayParams();
    EXPECT_EQ(ErrorOf([&] { Audio_SoundPlay(params); }), "Index did not map to an existing audio asset\n");
    Audio_SetThrowOnError(false);
    EXPECT_EQ(Audio_SoundPlay(params), -1);
    EXPECT_EQ(Console(), "Error: Index did not map to an existing audio asset\n");
}

using AudioSoundWrappersTest = AudioPlayTest;

// Each query runs twice, first with the library answering 3 and then with it failing. Code 6 is
// printed and not raised, although this test leaves the throw flag on; code 5 in the next test is
// raised.
TEST_F(AudioSoundWrappersTest, QueriesGiveTheirDefaultWhenTheLibraryFails)
{
    struct Case
    {
        const char* function;
        std::function<double()> query;
        // What the wrapper returns when the library fails: -1 for ids, type and duration, 1 for
        // the pitch, and 0 for the flags, gain, positions and mask.
        double preset;
        double found = 3; // flags give 1
    };
    const Case cases[] = {
        {"KQAL_AudioIsPlaying", [] { return double(Audio_SoundIsPlaying(400001)); }, 0, 1},
        {"KQAL_AudioIsPaused", [] { return double(Audio_SoundIsPaused(400001)); }, 0, 1},
        {"KQAL_AudioExists", [] { return double(Audio_SoundExists(400001)); }, 0, 1},
        {"KQAL_AudioGetType", [] { return double(Audio_SoundGetType(400001)); }, -1},
        {"KQAL_AudioGetDuration", [] { return double(Audio_SoundGetDuration(400001)); }, -1},
        {"KQAL_AudioGetGroupId", [] { return double(Audio_SoundGetGroupId(400001)); }, -1},
        {"KQAL_AudioGetIdFromVoice", [] { return double(Audio_SoundGetIdFromVoice(400001)); }, -1},
        {"KQAL_AudioGetGain", [] { return double(Audio_SoundGetGain(400001)); }, 0},
        {"KQAL_AudioGetPitch", [] { return double(Audio_SoundGetPitch(400001)); }, 1},
        {"KQAL_AudioGetPlaybackPosition", [] { return double(Audio_SoundGetPlaybackPosition(400001)); }, 0},
        {"KQAL_AudioGetListenerMask", [] { return double(Audio_SoundGetListenerMask(400001)); }, 0},
        {"KQAL_LoopGetState", [] { return double(Audio_LoopGetState(400001)); }, 0, 1},
        {"KQAL_LoopGetStart", [] { return Audio_LoopGetStart(400001); }, 0},
        {"KQAL_LoopGetEnd", [] { return Audio_LoopGetEnd(400001); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.function);
        // The console text is compared as a whole, so the error of the case before has to go
        // first.
        ConsoleCapture::Text().clear();
        KQALFake::SetOutput(c.function, 3);
        EXPECT_EQ(c.query(), c.found) << "the library's value";
        KQALFake::SetResult(c.function, 6, "Invalid sound instance\n");
        EXPECT_EQ(c.query(), c.preset);
        EXPECT_EQ(Console(), "Error: Invalid sound instance\n");
    }
    // There are two ways to have no name, a failed call and a successful call that gives a null
    // pointer. Both must end in the same text, so a caller can print the result without testing
    // for null.
    KQALFake::SetResult("KQAL_AudioGetName", 6, "Invalid sound instance\n");
    EXPECT_STREQ(Audio_SoundGetName(400001), "<undefined>");
    KQALFake::SetResult("KQAL_AudioGetName", 0);
    KQALFake::SetTextOutput("KQAL_AudioGetName", "snd_jump");
    EXPECT_STREQ(Audio_SoundGetName(3), "snd_jump");
    KQALFake::SetTextOutput("KQAL_AudioGetName", nullptr);
    EXPECT_STREQ(Audio_SoundGetName(3), "<undefined>");
}

TEST_F(AudioSoundWrappersTest, ActionsPassTheirArgumentsUnchanged)
{
    struct Case
    {
        std::function<void()> call;
        const char* function;
        const char* args;
    };
    const Case cases[] = {
        {[] { Audio_SoundStop(400002); }, "KQAL_AudioStop", "400002"},
        {[] { Audio_SoundPause(7); }, "KQAL_AudioPause", "7"},
        {[] { Audio_SoundResume(7); }, "KQAL_AudioResume", "7"},
        {[] { Audio_SoundStopAll(true); }, "KQAL_AudioStopAll", "1"},
        {[] { Audio_SoundStopAll(false); }, "KQAL_AudioStopAll", "0"},
        {[] { Audio_SoundPauseAll(); }, "KQAL_AudioPauseAll", ""},
        {[] { Audio_SoundResumeAll(); }, "KQAL_AudioResumeAll", ""},
        {[] { Audio_SoundSetGain(7, 250, 0.5f); }, "KQAL_AudioSetGain", "7 250 0.5"},
        {[] { Audio_SoundSetPitch(7, 1.5f); }, "KQAL_AudioSetPitch", "7 1.5"},
        {[] { Audio_SoundSetPlaybackPosition(7, 2.25f); }, "KQAL_AudioSetPlaybackPosition", "7 2.25"},
        {[] { Audio_SoundSetListenerMask(7, 6); }, "KQAL_AudioSetListenerMask", "7 6"},
        {[] { Audio_LoopSetState(7, true); }, "KQAL_LoopSetState", "7 1"},
        {[] { Audio_LoopSetStart(7, 0.125); }, "KQAL_LoopSetStart", "7 0.125"},
        {[] { Audio_LoopSetEnd(7, 3.5); }, "KQAL_LoopSetEnd", "7 3.5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.function);
        // KQAL_AudioStopAll has two cases. Without the reset, the second would meet the failure
        // set at the end of the first, and would find its calls still on record.
        KQALFake::Reset();
        c.call();
        EXPECT_EQ(KQALFake::ArgsOf(c.function), std::vector<std::string>{c.args});
        // An unknown sound is raised while the flag is set.
        KQALFake::SetResult(c.function, 5, "Index did not map to an existing audio asset\n");
        EXPECT_EQ(ErrorOf(c.call), "Index did not map to an existing audio asset\n");
    }
    // An error that is raised is not printed as well.
    EXPECT_EQ(Console(), "");
}

// Code 7 from the name lookup is an ordinary answer, not an error: it gives -1 and is neither
// raised nor printed.
TEST_F(AudioSoundWrappersTest, FindAndListGiveIds)
{
    KQALFake::SetResult("KQAL_Find", 7, "Name did not map to an existing audio asset\n");
    EXPECT_EQ(Audio_Find("snd_missing"), -1);
    EXPECT_EQ(Console(), "");
    KQALFake::SetResult("KQAL_Find", 0);
    KQALFake::SetOutput("KQAL_Find", 4);
    EXPECT_EQ(Audio_Find("snd_jump"), 4);

    // No sounds: the list stays as it was and the ids are not asked for.
    std::vector<int32_t> ids = {9};
    Audio_SoundList(ids);
    EXPECT_EQ(ids, std::vector<int32_t>{9});
    EXPECT_EQ(KQALFake::CallCount("KQAL_AudioList"), 0);
    // Three sounds: a shorter list grows to three, a longer one keeps its tail.
    KQALFake::SetOutput("KQAL_AudioListCount", 3);
    Audio_SoundList(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2}));
    // The first three places are overwritten and the last two keep their 9, so the size of the
    // list alone does not tell how many sounds there are.
    ids = {9, 9, 9, 9, 9};
    Audio_SoundList(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 9, 9}));
    EXPECT_EQ(Console(), "");
}

// The end of the game stops all sounds with the flag set, recorded as 1. An interruption pauses
// the sounds and suspends the library only when asked to, while resuming does both of its steps in
// either case.
TEST_F(AudioSoundWrappersTest, TheGameEndAndInterruptionsReachEverySound)
{
    EndGame();
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_AudioStopAll"), std::vector<std::string>{"1"});

    const auto callNames = [] {
        std::vector<std::string> names;
        for (const KQALFake::Call& call : KQALFake::Calls()) names.push_back(call.name);
        return names;
    };
    for (bool suspend : {false, true})
    {
        SCOPED_TRACE(suspend);
        // Drops the calls of the game end or of the round before, because the full list of calls
        // is compared below.
        KQALFake::Reset();
        Quillfire_SetInterrupted(suspend);
        Quillfire_Resume();
        std::vector<std::string> expected = {"KQAL_AudioPauseAll"};
        if (suspend) expected.push_back("KQAL_Suspend");
        // Resuming mirrors the interruption: the library is unsuspended before the sounds are
        // resumed, just as they were paused before it was suspended. Unsuspend is also called when
        // no suspend came before it.
        expected.insert(expected.end(), {"KQAL_Unsuspend", "KQAL_AudioResumeAll"});
        EXPECT_EQ(callNames(), expected);
    }
}
