// The main program of the engine's test executables. What every test of the engine may take for
// granted is set up here once, before the first test, and undone after the last:
// - the process's first thread is the main thread (object code runs there);
// - the variable name map exists, as once the game's variables are set up, so script errors are
//   thrown (before it they go to the error box);
// - at the end every collected object still registered is freed, as the game's final full
//   collection does, so that the leak checker reports only real leaks.
#include <gtest/gtest.h>

#include "Code/Code_Variable.h"
#include "ObjectCleanup.h"
#include "Platform/MainThread.h"

namespace
{
class EngineTestEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    }
    void TearDown() override { FreeAllObjects(); }
};
} // namespace

int main(int argc, char** argv)
{
    Quillfire_MarkMainThread();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment);
    return RUN_ALL_TESTS();
}
