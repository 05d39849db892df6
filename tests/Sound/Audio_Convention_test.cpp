#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "KQALFake.h"
#include "Sound/Audio_Interface.h"

TEST(AudioConvention, FakeTakesTheLibrarysCalls)
{
    KQALFake::Reset();
    Audio_Init();
    Audio_Tick();
    Audio_Quit();
    EXPECT_EQ(KQALFake::CallCount("KQAL_Init"), 1);
    EXPECT_EQ(KQALFake::CallCount("KQAL_Tick"), 1);
    EXPECT_EQ(KQALFake::CallCount("KQAL_Quit"), 1);
    KQALFake::Reset();
}
