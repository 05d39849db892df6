// The listener and emitter wrappers: their defaults when the library refuses, the maps they build
// and the arguments they pass on.
#include <functional>

#include "AudioPlayTest.h"

using AudioEmitterTest = AudioPlayTest;

// Each query is made for emitter 0, which the fake answers, and for emitter 3, which it refuses.
// The same wrapper thus shows its normal result and its default in one test, with one error line
// for the refusal only.
TEST_F(AudioEmitterTest, AMissingEmitterGivesTheDefaultsAfterTheError)
{
    // Code 5 would be raised with the flag on, and the wrapper would then not get as far as
    // returning its default.
    Audio_SetThrowOnError(false);
    const std::string error = "Index did not map to an existing audio emitter\n";
    for (const char* function : {"KQAL_EmitterGetPitch", "KQAL_EmitterGetListenerMask", "KQAL_EmitterGetPosition",
                                 "KQAL_EmitterGetVelocity", "KQAL_EmitterGetGain", "KQAL_EmitterExists"})
    {
        // The last argument ties the refusal to handle 3, leaving calls for other handles
        // successful.
        KQALFake::SetResult(function, 5, error, 3);
        // A function with several outputs counts up from this value, so a position reads 7, 8, 9.
        // The existence query turns its output into a bool, which is why its found value is 1 and
        // not 7.
        KQALFake::SetOutput(function, 7);
    }
    struct Case
    {
        const char* label;
        std::function<std::vector<float>(int32_t)> query;
        std::vector<float> missing;
        std::vector<float> found;
    };
    const Case cases[] = {
        {"pitch", [](int32_t e) { return std::vector<float>{Audio_EmitterGetPitch(e)}; }, {1}, {7}},
        {"listener mask", [](int32_t e) { return std::vector<float>{float(Audio_EmitterGetListenerMask(e))}; }, {1},
         {7}},
        {"gain", [](int32_t e) { return std::vector<float>{Audio_EmitterGetGain(e)}; }, {0}, {7}},
        {"exists", [](int32_t e) { return std::vector<float>{float(Audio_EmitterExists(e))}; }, {0}, {1}},
        {"position",
         [](int32_t e) {
             // Filled with a value that is neither the default nor an output, so zeros after a
             // refusal prove that the wrapper wrote them.
             std::vector<float> xyz(3, -9.0f);
             Audio_EmitterGetPosition(e, xyz.data());
             return xyz;
         },
         {0, 0, 0},
         {7, 8, 9}},
        {"velocity",
         [](int32_t e) {
             std::vector<float> xyz(3, -9.0f);
             Audio_EmitterGetVelocity(e, xyz.data());
             return xyz;
         },
         {0, 0, 0},
         {7, 8, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ConsoleCapture::Text().clear();
        EXPECT_EQ(c.query(0), c.found);
        EXPECT_EQ(Console(), "");
        EXPECT_EQ(c.query(3), c.missing);
        EXPECT_EQ(Console(), "Error: " + error);
    }
}

TEST_F(AudioEmitterTest, ListenerMapsAreMadeOnlyOnSuccess)
{
    // The fake numbers the outputs from 1 in argument order, which shows where each lands:
    // position 1 to 3, velocity 4 to 6, look-at 7 to 9 and up 10 to 12. A swapped pair would
    // change the text.
    const int32_t data = Audio_ListenerGetData(0);
    EXPECT_EQ(MapOf(data), "lookat_x=7 lookat_y=8 lookat_z=9 up_x=10 up_y=11 up_z=12 vx=4 vy=5 vz=6 x=1 y=2 z=3");
    const int32_t info = Audio_ListenerGetInfo(0);
    EXPECT_EQ(MapOf(info), "index=0 mask=1 name=default");
    // The library gives name and mask only; the index is the one asked for.
    KQALFake::SetTextOutput("KQAL_ListenerGetInfo", "second", 2);
    const int32_t second = Audio_ListenerGetInfo(2);
    EXPECT_EQ(MapOf(second), "index=2 mask=1 name=second");

    // A listener the library does not know: -1 and no map (the next map takes the next slot).
    Audio_SetThrowOnError(false);
    // Refusals for different listeners stand side by side on one function: listener 1 gets code 5
    // here and listener 4 gets code 2 below, each with its own text.
    KQALFake::SetResult("KQAL_ListenerGetData", 5, "Index did not map to an existing audio listener\n", 1);
    KQALFake::SetResult("KQAL_ListenerGetInfo", 5, "Index did not map to an existing audio listener\n", 1);
    KQALFake::SetResult("KQAL_ListenerGetData", 2, "Audio listener has not been initialised\n", 4);
    EXPECT_EQ(Audio_ListenerGetData(1), -1);
    EXPECT_EQ(Audio_ListenerGetInfo(1), -1);
    EXPECT_EQ(Audio_ListenerGetData(4), -1);
    EXPECT_EQ(Console(), "Error: Index did not map to an existing audio listener\n"
                         "Error: Index did not map to an existing audio listener\n"
                         "Error: Audio listener has not been initialised\n");
    const int32_t next = DsMap_CreateFromTriples(0);
    // Three refused calls lie between the two maps. Had one of them made a map, even one it never
    // returned, this index would be higher.
    EXPECT_EQ(next, second + 1);
    DsMap_Destroy(next);
    EXPECT_EQ(Audio_ListenerGetCount(), 1);
}

TEST_F(AudioEmitterTest, ActionsPassTheirArgumentsUnchanged)
{
    // The fractions used, such as 0.25, 1.5 and 3.5, are exact in binary, so passing through float
    // or double does not alter the recorded text.
    struct Case
    {
        std::function<void()> call;
        const char* function;
        const char* args;
    };
    const Case cases[] = {
        {[] { Audio_ListenerSetGain(0, 0.25f); }, "KQAL_ListenerSetGain", "0 0.25"},
        {[] { Audio_ListenerSetPosition(0, 1, -2, 3.5); }, "KQAL_ListenerSetPosition", "0 1 -2 3.5"},
        {[] { Audio_ListenerSetVelocity(0, 4, 5, 6); }, "KQAL_ListenerSetVelocity", "0 4 5 6"},
        {[] { Audio_ListenerSetOrientation(0, 1, 2, 3, 4, 5, 6); }, "KQAL_ListenerSetOrientation", "0 1 2 3 4 5 6"},
        {[] { Audio_ListenerSetGlobalMask(5); }, "KQAL_ListenerSetGlobalMask", "5"},
        {[] { Audio_EmitterFree(2); }, "KQAL_EmitterFree", "2"},
        {[] { Audio_EmitterSetPosition(2, 10, 20, 30); }, "KQAL_EmitterSetPosition", "2 10 20 30"},
        {[] { Audio_EmitterSetVelocity(2, -1, 0, 1); }, "KQAL_EmitterSetVelocity", "2 -1 0 1"},
        {[] { Audio_EmitterSetFalloff(2, 100, 1000, 1.5); }, "KQAL_EmitterSetFalloff", "2 100 1000 1.5"},
        {[] { Audio_EmitterSetGain(2, 0.75); }, "KQAL_EmitterSetGain", "2 0.75"},
        {[] { Audio_EmitterSetPitch(2, 2); }, "KQAL_EmitterSetPitch", "2 2"},
        {[] { Audio_EmitterSetListenerMask(2, 3); }, "KQAL_EmitterSetListenerMask", "2 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.function);
        // Drops the calls of the previous row. The wrappers still get through afterwards, so
        // resetting the fake does not undo the audio start.
        KQALFake::Reset();
        c.call();
        // Comparing with a list of one entry checks the number of calls as well as the arguments.
        EXPECT_EQ(KQALFake::ArgsOf(c.function), std::vector<std::string>{c.args});
    }
    KQALFake::Reset();
    EXPECT_EQ(Audio_EmitterCreate(), 0);
    EXPECT_EQ(Audio_EmitterCreate(), 1);
    // Code 3 is logged and not raised under either setting of the throw flag, so the wrapper
    // returns -1 here without the flag being cleared first.
    KQALFake::SetResult("KQAL_EmitterCreate", 3, "Null argument\n");
    EXPECT_EQ(Audio_EmitterCreate(), -1);
    EXPECT_EQ(Console(), "Error: Null argument\n");
}
