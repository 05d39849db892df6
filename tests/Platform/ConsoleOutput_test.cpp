/*
 * Checks where console text ends up: the log collector receives one entry per output call,
 * shortened and without its last newline, while the host callback and the debugger capture receive
 * the text with its newline kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "Debug/Debug_Console.h"
#include "Platform/ConsoleOutput.h"
#include "host/Log.h"

TEST(ConsoleOutput, CutsAt1023BytesAndRemovesOneTrailingNewline)
{
    host::LogCollector log;
    struct Case
    {
        std::string in;
        std::string logged;
    } cases[] = {
        {"hello\n", "hello"},
        {"\n", ""},
        {"two\n\n", "two\n"},
        {"none", "none"},
        {std::string(2000, 'x'), std::string(1023, 'x')},
    };
    for (const auto& c : cases)
    {
        // Emptied for each case, so the count of one also proves that a lone newline still logs an
        // entry, an empty one.
        log.Clear();
        g_ConsoleOutput.Output("%s", c.in.c_str());
        ASSERT_EQ(log.Lines().size(), 1u) << c.in.substr(0, 20);
        EXPECT_EQ(log.Lines()[0], c.logged);
    }
    // The silent output writes nothing.
    log.Clear();
    g_NullOutput.Output("not shown\n");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(g_NullOutput.IsEnabled());
}

namespace
{
std::string g_hostSeen;
void HostCallback(const char* text)
{
    g_hostSeen += text;
}
} // namespace

TEST(ConsoleOutput, HostCallbackAndDebuggerCaptureSeeTheWholeText)
{
    host::LogCollector log;
    // The result is dropped: the exact comparison below needs a capture holding no earlier text.
    Debug_TakeConsoleText(true);
    ConsoleOutput_SetHostCallback(HostCallback);
    Debug_SetConsoleCapture(true);
    g_ConsoleOutput.Output("line %d\n", 1);
    Debug_SetConsoleCapture(false);
    ConsoleOutput_SetHostCallback(nullptr);
    g_ConsoleOutput.Output("line %d\n", 2);
    EXPECT_EQ(g_hostSeen, "line 1\n");
    EXPECT_EQ(Debug_TakeConsoleText(true), "line 1\n");
    EXPECT_EQ(log.Text(), "line 1\nline 2\n");
}
