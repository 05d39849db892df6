#include <gtest/gtest.h>

#include <cstdlib>

#include "host/Clock.h"
#include "host/Folders.h"
#include "host/Log.h"
#include "host/System.h"

TEST(HostClock, TestTimeIsSettableAndSleepIsVirtual)
{
    {
        host::TestClock clock(5'000);
        EXPECT_TRUE(host::Clock_IsTestTime());
        EXPECT_EQ(host::Clock_NowMicros(), 5'000);
        clock.Advance(1'500);
        EXPECT_EQ(host::Clock_NowMicros(), 6'500);
        host::Clock_SleepMicros(10'000'000); // returns at once, test time moves on
        EXPECT_EQ(host::Clock_NowMicros(), 10'006'500);
    }
    EXPECT_FALSE(host::Clock_IsTestTime());
    int64_t a = host::Clock_NowMicros();
    host::Clock_SleepMicros(2'000);
    EXPECT_GE(host::Clock_NowMicros() - a, 2'000);
}

TEST(HostLog, CollectorCapturesLines)
{
    host::LogCollector log;
    host::Log_Write("first");
    host::Log_Write("second line");
    EXPECT_EQ(log.Text(), "first\nsecond line\n");
    EXPECT_TRUE(log.Contains("second"));
}

TEST(HostFolders, SwitchesWinOverEnvironmentAndAreRemovedFromArgv)
{
    setenv("QF_SAVE_DIR", "/env/save", 1);
    host::Folders_Set(host::Folder::Save, "");
    EXPECT_EQ(host::Folders_Get(host::Folder::Save), "/env/save/");

    char a0[] = "prog", a1[] = "--save", a2[] = "/cli/save", a3[] = "-x", a4[] = "--temp=/cli/tmp";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};
    int argc = 5;
    std::string error;
    ASSERT_TRUE(host::Folders_ParseArgs(argc, argv, &error));
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "-x");
    EXPECT_EQ(host::Folders_Get(host::Folder::Save), "/cli/save/");
    EXPECT_EQ(host::Folders_Get(host::Folder::Temp), "/cli/tmp/");

    char b0[] = "prog", b1[] = "--cache";
    char* argv2[] = {b0, b1, nullptr};
    argc = 2;
    EXPECT_FALSE(host::Folders_ParseArgs(argc, argv2, &error));
    EXPECT_NE(error.find("--cache"), std::string::npos);

    host::Folders_Set(host::Folder::Save, "");
    host::Folders_Set(host::Folder::Temp, "");
    unsetenv("QF_SAVE_DIR");
}

TEST(HostSystem, HardwareConcurrencyOverride)
{
    host::System_SetHardwareConcurrency(3);
    EXPECT_EQ(host::System_HardwareConcurrency(), 3);
    host::System_SetHardwareConcurrency(0);
    EXPECT_GE(host::System_HardwareConcurrency(), 1);
}
