// The lifecycle over the real audio output (SDL's dummy driver): the background closes the output
// once and the return opens it once; an "ended" interruption without a pause opens no second one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "App/iPad_RunnerAppDelegate.h"
#include "EngineReset.h"
#include "KQOpenAL/ALCdevice.h"
#include "KQOpenAL/KQOpenAL.h"
#include "Sound/Audio_Interface.h"

namespace
{
TEST(AppLifecycleAudio, TheOutputFollowsTheBackgroundAndAnEndedInterruptionKeepsIt)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EngineReset reset;
    RunnerApp_SetAudio({});
    Audio_SetDisabled(false);
    Audio_Init();
    ASSERT_TRUE(g_AudioInitialised);
    ALCcontext* context = kqalcGetCurrentContext();
    auto* output = dynamic_cast<ALCdevice_coreaudio*>(context != nullptr ? kqalcGetContextsDevice(context) : nullptr);
    ASSERT_NE(output, nullptr) << "the host output opened";
    host::AudioStream* const first = output->unit;
    ASSERT_NE(first, nullptr);

    iPad_RunnerAppDelegate app;
    app.handleInterruption(0);
    EXPECT_EQ(output->unit, first) << "an ended interruption alone keeps the one output";
    EXPECT_FALSE(output->paused);

    app.applicationDidEnterBackground();
    EXPECT_TRUE(output->paused);
    EXPECT_EQ(output->unit, nullptr);
    app.applicationWillEnterForeground();
    EXPECT_FALSE(output->paused);
    host::AudioStream* const reopened = output->unit;
    EXPECT_NE(reopened, nullptr);
    app.handleInterruption(1);
    app.handleInterruption(0);
    EXPECT_EQ(output->unit, reopened);

    Audio_Quit();
    Audio_SetDisabled(true);
    unsetenv("SDL_AUDIODRIVER");
}
} // namespace
