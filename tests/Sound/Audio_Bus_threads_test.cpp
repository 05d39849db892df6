// Bus and effect structs over the real audio library (this program does not link the recording
// stand-in), freed by the collector on its own thread.
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "KQAL/src/KQAL.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_GCThread.h"
#include "Code/Code_Variable.h"
#include "Sound/Audio_Bus.h"
#include "Sound/Audio_Interface.h"
#include "Variable/Variable_Access.h"
#include "WaitUntil.h"

namespace
{
bool AudioBusLibraryKnows(int32_t handle)
{
    double gain = 0;
    return KQAL_BusGetParameter(handle, 1, &gain) == KQAL_OK;
}
} // namespace

// A bus with a filter on the silent device: the library holds the effect in the slot with the
// struct's parameters; once nothing refers to the structs, the collector's thread frees them and the
// library bus and effect go at the next audio tick, on the main thread.
TEST(AudioBusLibrary, ABusWithAnEffectLivesUntilCollectedAndGoesAtTheNextTick)
{
    EngineReset reset;
    ConsoleCapture console;
    Audio_SetDisabled(false);
    ASSERT_TRUE(GC_StartThread());
    GC_SetThreadedFree(true);
    GC_SetAutomatic(true);
    GC_SetMarkBudget(1'000'000'000); // automatic passes finish in one step
    GC_CollectFull();
    GC_Reset();
    Audio_Init();
    ASSERT_TRUE(g_AudioInitialised);
    ASSERT_NE(g_AudioMainBus, nullptr);

    AudioBus* bus = Audio_BusCreate();
    ASSERT_NE(bus, nullptr);
    const int32_t handle = bus->GetHandle();
    EXPECT_NE(handle, 0);
    AudioEffectStruct* filter = Audio_EffectStructCreate(4, nullptr);
    ASSERT_NE(filter, nullptr);
    bus->SetEffect(2, filter);
    ASSERT_EQ(filter->GetLibraryEffects().size(), 1u);
    const int32_t effect = filter->GetLibraryEffects()[0];
    int32_t inSlot = -1;
    ASSERT_EQ(KQAL_BusGetEffect(handle, 2, &inSlot), KQAL_OK);
    EXPECT_EQ(inSlot, effect);
    RValue cutoff = RValue::MakeReal(30000);
    Variable_SetValue(filter, Code_Variable_FindOrAdd("cutoff"), ARRAY_INDEX_NONE, &cutoff);
    int32_t rate = 0;
    ASSERT_EQ(KQAL_DeviceGetSampleRate(&rate), KQAL_OK);
    EXPECT_EQ(filter->GetParams()[1], 0.45 * rate);
    EXPECT_EQ(KQAL_EffectSetParam(effect, 1, 1000.0), KQAL_OK) << "the library knows the effect";

    GC_Step(-1);
    EXPECT_TRUE(GC_FreesPending());
    ASSERT_TRUE(WaitUntil([] { return !GC_ThreadBusy(); }));
    GC_FinishFrees();
    // Freed on the collector's thread: nothing of the library was touched there.
    EXPECT_TRUE(AudioBusLibraryKnows(handle));
    EXPECT_EQ(KQAL_EffectSetParam(effect, 1, 1000.0), KQAL_OK);
    EXPECT_EQ(AudioBus_MapCount(), 1);

    Audio_Tick();
    EXPECT_FALSE(AudioBusLibraryKnows(handle));
    EXPECT_NE(KQAL_EffectSetParam(effect, 1, 1000.0), KQAL_OK);
    EXPECT_EQ(AudioBus_MapCount(), 0);
    EXPECT_NE(g_AudioMainBus, nullptr) << "the main bus struct stays";

    GC_SetThreadedFree(false);
    GC_StopThread();
    Audio_Quit();
    EXPECT_EQ(g_AudioMainBus, nullptr);
}
