// The overlay's log under appends from several threads: no line is torn and the trim keeps whole
// lines (the ThreadSanitizer build runs this).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DebugOverlay/imgui_impl_QF.h"

namespace
{
TEST(DebugOverlayLogThreads, FourAppendingThreadsTearNoLine)
{
    {
        MutexLock lock(g_ImGuiTextMutex);
        g_ImGuiLog.Buf.clear();
        g_ImGuiLog.clear();
    }
    // 8,000 lines make roughly 350,000 bytes, far more than the log keeps, so trimming runs again
    // and again while other threads append.
    constexpr int32_t kThreads = 4, kLines = 2000;
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int32_t i = 0; i < kLines; ++i)
            {
                const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                         std::string(static_cast<size_t>(i % 50), 'a' + t) + "\n";
                DebugOverlay_LogConsoleText(line.c_str());
            }
        });
    for (std::thread& th : threads)
        th.join();
    std::string log;
    {
        MutexLock lock(g_ImGuiTextMutex);
        log.assign(g_ImGuiLog.begin(), g_ImGuiLog.end());
    }
    // The longest line is 69 bytes, so 80 leaves room for one line over the limit.
    EXPECT_LE(log.size(), 10240u + 80u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
    std::istringstream lines(log);
    std::string line;
    int32_t count = 0;
    while (std::getline(lines, line))
    {
        int32_t t = -1, i = -1;
        char rest[128] = {};
        // Every fiftieth line has no fill, so two fields are enough here; the full comparison
        // below catches the rest.
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d %127s", &t, &i, rest) >= 2, true) << line;
        const std::string expected = "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                     std::string(static_cast<size_t>(i % 50), static_cast<char>('a' + t));
        EXPECT_EQ(line, expected);
        ++count;
    }
    // A hundred of the longest lines take 6,900 bytes, so a log trimmed too far fails here.
    EXPECT_GT(count, 100);
}
} // namespace
