// Every playback, emitter, listener, buffer-sound, queue, stream and recording wrapper makes the two
// guards before anything else: switched off it reaches nothing and writes nothing; before the start
// it writes the one warning naming itself, before its own input checks.
#include <functional>

#include "AudioPlayTest.h"

namespace
{

// Pairs a wrapper with a call that also checks its default where it returns one. The name is both
// the trace label and the end of the expected warning, so it has to be spelled exactly as the
// wrapper reports itself.
struct GuardedWrapper
{
    const char* name;
    std::function<void()> call;
};

// Builds a fresh list on each call. A new wrapper with the same two guards needs one row here, and
// the test then runs it in both states.
std::vector<GuardedWrapper> GuardedWrappers()
{
    // These are static because the lambdas run after this function has returned. A static local
    // can be used without a capture and still exists then, while a reference to an ordinary local
    // would dangle.
    static float xyz[3];
    static std::vector<int32_t> ids;
    static AudioPlayParams params;
    // The defaults are not uniform, so each row states its own. Calls that return an id or handle
    // give -1, gains give 0 and pitches give 1, which leaves a sound's speed unchanged. The
    // listener mask is 0 for a sound but 1 for an emitter.
    return {
        {"Audio_SoundPlay", [] { EXPECT_EQ(Audio_SoundPlay(params), -1); }},
        {"Audio_SoundStop", [] { Audio_SoundStop(1); }},
        {"Audio_SoundPause", [] { Audio_SoundPause(1); }},
        {"Audio_SoundResume", [] { Audio_SoundResume(1); }},
        {"Audio_SoundStopAll", [] { Audio_SoundStopAll(true); }},
        {"Audio_SoundPauseAll", [] { Audio_SoundPauseAll(); }},
        {"Audio_SoundResumeAll", [] { Audio_SoundResumeAll(); }},
        {"Audio_SoundIsPlaying", [] { EXPECT_FALSE(Audio_SoundIsPlaying(1)); }},
        {"Audio_SoundIsPaused", [] { EXPECT_FALSE(Audio_SoundIsPaused(1)); }},
        {"Audio_SoundExists", [] { EXPECT_FALSE(Audio_SoundExists(1)); }},
        {"Audio_Find", [] { EXPECT_EQ(Audio_Find("a"), -1); }},
        {"Audio_SoundList", [] { Audio_SoundList(ids); }},
        {"Audio_SoundGetName", [] { EXPECT_STREQ(Audio_SoundGetName(1), "<undefined>"); }},
        {"Audio_SoundGetType", [] { EXPECT_EQ(Audio_SoundGetType(1), -1); }},
        {"Audio_SoundGetDuration", [] { EXPECT_EQ(Audio_SoundGetDuration(1), -1.0f); }},
        {"Audio_SoundGetGroupId", [] { EXPECT_EQ(Audio_SoundGetGroupId(1), -1); }},
        {"Audio_SoundGetIdFromVoice", [] { EXPECT_EQ(Audio_SoundGetIdFromVoice(1), -1); }},
        {"Audio_SoundGetGain", [] { EXPECT_EQ(Audio_SoundGetGain(1), 0.0f); }},
        {"Audio_SoundSetGain", [] { Audio_SoundSetGain(1, 0, 1); }},
        {"Audio_SoundGetPitch", [] { EXPECT_EQ(Audio_SoundGetPitch(1), 1.0f); }},
        {"Audio_SoundSetPitch", [] { Audio_SoundSetPitch(1, 1); }},
        {"Audio_SoundGetPlaybackPosition", [] { EXPECT_EQ(Audio_SoundGetPlaybackPosition(1), 0.0f); }},
        {"Audio_SoundSetPlaybackPosition", [] { Audio_SoundSetPlaybackPosition(1, 0); }},
        {"Audio_SoundGetListenerMask", [] { EXPECT_EQ(Audio_SoundGetListenerMask(1), 0u); }},
        {"Audio_SoundSetListenerMask", [] { Audio_SoundSetListenerMask(1, 1); }},
        {"Audio_LoopGetState", [] { EXPECT_FALSE(Audio_LoopGetState(1)); }},
        {"Audio_LoopSetState", [] { Audio_LoopSetState(1, true); }},
        {"Audio_LoopGetStart", [] { EXPECT_EQ(Audio_LoopGetStart(1), 0.0); }},
        {"Audio_LoopSetStart", [] { Audio_LoopSetStart(1, 0); }},
        {"Audio_LoopGetEnd", [] { EXPECT_EQ(Audio_LoopGetEnd(1), 0.0); }},
        {"Audio_LoopSetEnd", [] { Audio_LoopSetEnd(1, 0); }},
        {"Audio_ListenerGetGain", [] { EXPECT_EQ(Audio_ListenerGetGain(0), 0.0f); }},
        {"Audio_ListenerSetGain", [] { Audio_ListenerSetGain(0, 1); }},
        {"Audio_ListenerSetPosition", [] { Audio_ListenerSetPosition(0, 1, 2, 3); }},
        {"Audio_ListenerSetVelocity", [] { Audio_ListenerSetVelocity(0, 1, 2, 3); }},
        {"Audio_ListenerSetOrientation", [] { Audio_ListenerSetOrientation(0, 1, 2, 3, 4, 5, 6); }},
        {"Audio_ListenerGetData", [] { EXPECT_EQ(Audio_ListenerGetData(0), -1); }},
        {"Audio_ListenerGetGlobalMask", [] { EXPECT_EQ(Audio_ListenerGetGlobalMask(), 0u); }},
        {"Audio_ListenerSetGlobalMask", [] { Audio_ListenerSetGlobalMask(1); }},
        {"Audio_ListenerGetInfo", [] { EXPECT_EQ(Audio_ListenerGetInfo(0), -1); }},
        {"Audio_ListenerGetCount", [] { EXPECT_EQ(Audio_ListenerGetCount(), 0); }},
        {"Audio_EmitterCreate", [] { EXPECT_EQ(Audio_EmitterCreate(), -1); }},
        {"Audio_EmitterFree", [] { Audio_EmitterFree(0); }},
        {"Audio_EmitterExists", [] { EXPECT_FALSE(Audio_EmitterExists(0)); }},
        {"Audio_EmitterGetPosition", [] { Audio_EmitterGetPosition(0, xyz); }},
        {"Audio_EmitterSetPosition", [] { Audio_EmitterSetPosition(0, 1, 2, 3); }},
        {"Audio_EmitterGetVelocity", [] { Audio_EmitterGetVelocity(0, xyz); }},
        {"Audio_EmitterSetVelocity", [] { Audio_EmitterSetVelocity(0, 1, 2, 3); }},
        {"Audio_EmitterSetFalloff", [] { Audio_EmitterSetFalloff(0, 1, 2, 3); }},
        {"Audio_EmitterGetGain", [] { EXPECT_EQ(Audio_EmitterGetGain(0), 0.0f); }},
        {"Audio_EmitterSetGain", [] { Audio_EmitterSetGain(0, 1); }},
        {"Audio_EmitterGetPitch", [] { EXPECT_EQ(Audio_EmitterGetPitch(0), 1.0f); }},
        {"Audio_EmitterSetPitch", [] { Audio_EmitterSetPitch(0, 1); }},
        {"Audio_EmitterGetListenerMask", [] { EXPECT_EQ(Audio_EmitterGetListenerMask(0), 1u); }},
        {"Audio_EmitterSetListenerMask", [] { Audio_EmitterSetListenerMask(0, 1); }},
        // The input checks come after the guards: these arguments would all be refused.
        {"Audio_BufferSoundCreate", [] { EXPECT_EQ(Audio_BufferSoundCreate(77, 0, 0, -1, 0, 9), -1); }},
        {"Audio_BufferSoundFree", [] { EXPECT_FALSE(Audio_BufferSoundFree(100000)); }},
        {"Audio_QueueCreate", [] { EXPECT_EQ(Audio_QueueCreate(0, 0, 9, true), -1); }},
        {"Audio_QueueFree", [] { EXPECT_FALSE(Audio_QueueFree(200000)); }},
        {"Audio_QueueBuffer", [] { EXPECT_EQ(Audio_QueueBuffer(200000, 77, -1, 0), -1); }},
        {"Audio_StreamCreate", [] { EXPECT_EQ(Audio_StreamCreate("missing.ogg"), -1); }},
        {"Audio_StreamFree", [] { EXPECT_EQ(Audio_StreamFree(300000), -1); }},
        {"Audio_InputStart", [] { EXPECT_EQ(Audio_InputStart(0), -1); }},
        {"Audio_InputStop", [] { EXPECT_EQ(Audio_InputStop(0), -1); }},
        {"Audio_InputGetCount", [] { EXPECT_EQ(Audio_InputGetCount(), 0u); }},
        {"Audio_InputGetInfo", [] { EXPECT_EQ(Audio_InputGetInfo(0), -1); }},
    };
}

} // namespace

using AudioGuardsTest = AudioPlayTest;

// Runs the whole list twice on an unstarted library, first switched off and then switched on. Both
// passes expect the same return values, no library call and no script error, and differ only in
// the console text.
TEST_F(AudioGuardsTest, SwitchedOffOrNotStartedNoWrapperReachesTheLibrary)
{
    // The fixture hands over a started library, so it has to be shut down before the not-started
    // guard can be reached.
    Audio_Quit();
    // In the first pass both guards would apply, as audio is off and also not started. Silence
    // there shows that the switched-off guard is asked first; with the order reversed each wrapper
    // would write its warning.
    for (bool disabled : {true, false})
    {
        Audio_SetDisabled(disabled);
        for (const GuardedWrapper& w : GuardedWrappers())
        {
            // The state is part of the label because the same name comes up once in each pass.
            SCOPED_TRACE(std::string(w.name) + (disabled ? " switched off" : " not started"));
            // Clears the record for each wrapper, so a call found below belongs to this one. The
            // shutdown above reaches the library too, and would otherwise be counted against the
            // first row.
            KQALFake::Reset();
            ConsoleCapture::Text().clear();
            // An empty text means no script error was raised. This is what proves the order for
            // the rows with bad arguments, such as the buffer sound made from buffer 77: an input
            // check running before the guards could show up here as an error.
            EXPECT_EQ(ErrorOf(w.call), "");
            EXPECT_TRUE(KQALFake::Calls().empty());
            // The whole console is compared, so a missing warning, a repeated one or an extra
            // message from an input check fails the row. In the switched-off pass even the warning
            // is too much.
            EXPECT_EQ(Console(), disabled ? std::string() :
                                            "Warning: Prevented call into an uninitialised kqal from " +
                                                std::string(w.name) + "\n");
        }
    }
    // Leaves audio switched on for whatever runs next, without relying on which value the loop
    // happened to end with.
    Audio_SetDisabled(false);
}
