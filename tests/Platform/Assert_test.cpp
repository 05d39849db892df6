// The engine's assertion stops a test build with the file, the line and the condition.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Assert.h"

namespace
{
int AssertCalls = 0;

bool AssertCounted(bool value)
{
    ++AssertCalls;
    return value;
}
} // namespace

TEST(AssertDeathTest, AFalseConditionStopsWithFileLineAndCondition)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int expectedLine = __LINE__ + 1;
    auto failing = [] { QF_ASSERT(AssertCounted(1 + 1 == 3)); };
    EXPECT_DEATH(failing(), "Assert_test\\.cpp:" + std::to_string(expectedLine) +
                                ": assertion failed: AssertCounted\\(1 \\+ 1 == 3\\)");
}

TEST(AssertDeathTest, ATrueConditionIsEvaluatedOnceAndGoesOn)
{
    AssertCalls = 0;
    QF_ASSERT(AssertCounted(true));
    EXPECT_EQ(AssertCalls, 1);
}
