// The frame profiler on a fake clock: the call tree, the overhead that is left out, the timed
// report and its format, the debugger data and its reset, pausing and switching off.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "ConsoleCapture.h"
#include "Debug/Debug_Profiler.h"
#include "TempDir.h"

namespace
{
int64_t g_fakeNow = 0;
// Added to the clock right after its next reading (a Push that takes this long).
int64_t g_advanceAfterRead = 0;

int64_t FakeClock()
{
    const int64_t value = g_fakeNow;
    g_fakeNow += g_advanceAfterRead;
    g_advanceAfterRead = 0;
    return value;
}

void NoBuiltin(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

float F32At(const std::vector<uint8_t>& bytes, size_t at)
{
    float value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

class ProfilerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_fakeNow = 1000;
        g_advanceAfterRead = 0;
        Profiler::SetClock(FakeClock);
        ProfilerHost host;
        host.gameFilePath = "game.win";
        host.platform = 19;
        Profiler::SetHost(host);
    }
    void TearDown() override
    {
        m_profiler.Free();
        Profiler::SetPaused(false);
        Profiler::SetClock(nullptr);
        Profiler::SetHost(ProfilerHost{});
        g_ProfilerActive = false;
    }
    // Opens and closes a section `micros` of fake time apart.
    void Section(int32_t kind, int32_t id, int64_t micros)
    {
        m_profiler.Push(kind, id);
        g_fakeNow += micros;
        m_profiler.Pop();
    }

    Profiler m_profiler;
    TempDir m_dir;
};

TEST_F(ProfilerTest, TreeKeepsPathsApartAndCountsCalls)
{
    m_profiler.Init(nullptr, 0);
    m_profiler.SetEnabled(true);
    m_profiler.BeginFrame();
    ASSERT_TRUE(g_ProfilerActive);
    // Section 4 entered under section 0 and under section 10; section 8 closed three times.
    for (int32_t parent : {PROFILE_HandleCollision, PROFILE_HandleOther})
    {
        m_profiler.Push(PROFILE_KIND_SECTION, parent);
        Section(PROFILE_KIND_SECTION, PROFILE_HandleStep, parent == PROFILE_HandleCollision ? 30 : 70);
        m_profiler.Pop();
    }
    for (int i = 0; i < 3; ++i) Section(PROFILE_KIND_SECTION, PROFILE_HandleAlarm, 10);
    m_profiler.EndFrame();

    const std::vector<ProfileNode>& nodes = m_profiler.Nodes();
    ASSERT_EQ(nodes.size(), 6u);
    int stepNodes = 0;
    for (const ProfileNode& node : nodes)
    {
        if (node.key == (6u << 28 | PROFILE_HandleStep))
        {
            ++stepNodes;
            EXPECT_EQ(node.calls, 1u);
        }
        if (node.key == (6u << 28 | PROFILE_HandleAlarm))
        {
            EXPECT_EQ(node.calls, 3u);
            EXPECT_EQ(node.total, 30u);
        }
    }
    EXPECT_EQ(stepNodes, 2);

    // The report sums the two paths into one line; the alarm line has 3 calls in one frame.
    const std::string path = m_dir.File("tree.txt");
    m_profiler.Init(path.c_str(), 0);
    m_profiler.BeginFrame();
    for (int32_t parent : {PROFILE_HandleCollision, PROFILE_HandleOther})
    {
        m_profiler.Push(PROFILE_KIND_SECTION, parent);
        Section(PROFILE_KIND_SECTION, PROFILE_HandleStep, parent == PROFILE_HandleCollision ? 30 : 70);
        m_profiler.Pop();
    }
    for (int i = 0; i < 3; ++i) Section(PROFILE_KIND_SECTION, PROFILE_HandleAlarm, 10);
    m_profiler.EndFrame();
    m_profiler.FinalDump();
    const std::string report = ReadFile(path);
    EXPECT_NE(report.find("[HandleStep]                                       0.100        0.050        2.000\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("[HandleAlarm]                                      0.030        0.010        3.000\n"),
              std::string::npos)
        << report;

    // The debugger data keeps the two paths as two records.
    std::vector<uint8_t> reply;
    m_profiler.WriteDebugData(reply);
    ASSERT_EQ(reply.size(), 4u + 12u + 4u + 6u * 20u + 4u);
    int stepRecords = 0;
    for (size_t i = 0; i < 6; ++i)
        if (U32At(reply, 20 + 20 * i) == 6u * 100000u + PROFILE_HandleStep) ++stepRecords;
    EXPECT_EQ(stepRecords, 2);
}

TEST_F(ProfilerTest, ReportFormatAndTimedDumps)
{
    Code_Function_Add("qf_profiler_test_builtin", NoBuiltin, 0);
    const int32_t builtin = Code_Function_Count() - 1;
    const std::string path = m_dir.File("prof.txt");
    m_profiler.Init(path.c_str(), 5);
    ASSERT_TRUE(m_profiler.IsEnabled());

    // One frame: a step of 2 ms holding two built-in calls and a code run without a name.
    m_profiler.BeginFrame();
    m_profiler.BeginStep();
    Section(PROFILE_KIND_BUILTIN, builtin, 250);
    Section(PROFILE_KIND_BUILTIN, builtin, 250);
    Section(PROFILE_KIND_CODE, 99999, 100);
    g_fakeNow = 3000;
    m_profiler.EndStep();
    g_fakeNow = 4000;
    m_profiler.EndFrame();
    // The first check only records the time.
    EXPECT_EQ(std::fopen(path.c_str(), "r"), nullptr);

    m_profiler.FinalDump();
    EXPECT_EQ(ReadFile(path), "game.win (?)\n\n"
                              "Frame Count:                   1\n"
                              "Frame total ms:                3\n"
                              "Average frame time(ms):        3.00\n"
                              "Average step time(ms):         2.00\n"
                              "\n"
                              "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n"
                              "[DoAStep]                                          2.000        2.000        1.000\n"
                              "qf_profiler_test_builtin                           0.500        0.250        2.000\n"
                              "<?>                                                0.100        0.100        1.000\n");
    std::remove(path.c_str());

    // Frames ending exactly 5 s after the first one write nothing; the first one after that does.
    struct FrameEnd
    {
        int64_t at;
        bool written;
    };
    const FrameEnd ends[] = {{4000 + 5000000, false}, {4000 + 5000001, true}};
    for (const FrameEnd& end : ends)
    {
        m_profiler.BeginFrame();
        g_fakeNow = end.at;
        m_profiler.EndFrame();
        FILE* file = std::fopen(path.c_str(), "r");
        EXPECT_EQ(file != nullptr, end.written) << end.at;
        if (file != nullptr) std::fclose(file);
    }
    EXPECT_NE(ReadFile(path).find("Frame Count:                   3\n"), std::string::npos);
}

// An interval of 5,000 s is 5e9 us, past 32 bits: wrapped, it would read as about 705 s.
TEST_F(ProfilerTest, ALongDumpIntervalDoesNotWrapAround)
{
    const std::string path = m_dir.File("long.txt");
    m_profiler.Init(path.c_str(), 5000);
    m_profiler.BeginFrame();
    m_profiler.EndFrame(); // records the time: 1000
    struct FrameEnd
    {
        int64_t at;
        bool written;
    };
    const FrameEnd ends[] = {{1000 + 705032705, false}, {1000 + 5000000001, true}};
    for (const FrameEnd& end : ends)
    {
        m_profiler.BeginFrame();
        g_fakeNow = end.at;
        m_profiler.EndFrame();
        FILE* file = std::fopen(path.c_str(), "r");
        EXPECT_EQ(file != nullptr, end.written) << end.at;
        if (file != nullptr) std::fclose(file);
    }
}

TEST_F(ProfilerTest, PushOverheadIsLeftOut)
{
    m_profiler.Init(nullptr, 0);
    m_profiler.SetEnabled(true);
    m_profiler.BeginFrame(); // t = 1000
    m_profiler.Push(PROFILE_KIND_SECTION, PROFILE_HandleStep);
    g_fakeNow += 10;
    g_advanceAfterRead = 7; // the inner Push takes 7 us
    m_profiler.Push(PROFILE_KIND_CODE, 5);
    g_fakeNow += 13;
    m_profiler.Pop();
    g_fakeNow += 20;
    m_profiler.Pop();
    g_fakeNow += 10;
    m_profiler.EndFrame();

    const std::vector<ProfileNode>& nodes = m_profiler.Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].total, 43u); // 50 us open, less the 7 us of the measured Push
    EXPECT_EQ(nodes[2].total, 13u);
    std::vector<uint8_t> reply;
    m_profiler.WriteDebugData(reply);
    EXPECT_FLOAT_EQ(F32At(reply, 4), 0.053f); // 60 us frame less 7 us

    m_profiler.BeginFrame();
    EXPECT_EQ(g_ProfilerLastOverhead, 7u);
    m_profiler.EndFrame();
    m_profiler.BeginFrame();
    EXPECT_EQ(g_ProfilerLastOverhead, 0u);
    m_profiler.EndFrame();
}

// Each closed pair adds the clock's pair residual (here 500 ns) to the overhead: the enclosing
// section and the frame leave it out, the closed section itself keeps its own time, and an enclosing
// section the residual outweighs counts nothing rather than wrapping around.
TEST_F(ProfilerTest, PairResidualIsLeftOutOfTheEnclosingSectionsAndTheFrame)
{
    Profiler::SetClock(FakeClock, 500.0);
    m_profiler.Init(nullptr, 0);
    m_profiler.SetEnabled(true);
    m_profiler.BeginFrame(); // t = 1000
    m_profiler.Push(PROFILE_KIND_SECTION, PROFILE_HandleStep);
    g_fakeNow += 10;
    for (int i = 0; i < 4; ++i)
        Section(PROFILE_KIND_CODE, 1, 1);
    m_profiler.Pop(); // 14 us open, 4 x 500 ns of residual inside
    m_profiler.Push(PROFILE_KIND_SECTION, PROFILE_HandleAlarm);
    for (int i = 0; i < 3; ++i)
        Section(PROFILE_KIND_CODE, 2, 0);
    m_profiler.Pop(); // 0 us open, 1.5 us of residual inside
    m_profiler.EndFrame();

    const std::vector<ProfileNode>& nodes = m_profiler.Nodes();
    ASSERT_EQ(nodes.size(), 5u);
    const uint64_t totals[5] = {0, 12, 4, 0, 0};
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].total, totals[i]) << i;
    std::vector<uint8_t> reply;
    m_profiler.WriteDebugData(reply);
    // 14 us of frame less 4 us of whole residual (9 pairs; the last half microsecond not yet whole).
    EXPECT_FLOAT_EQ(F32At(reply, 4), 0.010f);
    m_profiler.BeginFrame();
    EXPECT_EQ(g_ProfilerLastOverhead, 4u);
    m_profiler.EndFrame();
}

// The part of a pair's residual inside its own section (from Push's last reading to Pop's) is left
// out of the closed section's own time; the enclosing section and the frame leave out the whole
// residual once, the inner part included. An inner part above the residual is taken as the residual.
TEST_F(ProfilerTest, InnerResidualIsLeftOutOfTheClosedSectionItself)
{
    struct Case
    {
        double inner;
        double innerTaken;
        uint64_t childNanos, parentNanos;
    };
    const Case cases[] = {
        {0.0, 0.0, 40000, 38000},
        {200.0, 200.0, 39200, 37800},
        {500.0, 500.0, 38000, 37500},
        {900.0, 500.0, 38000, 37500},
    };
    for (const Case& c : cases)
    {
        g_fakeNow = 1000;
        Profiler::SetClock(FakeClock, 500.0, c.inner);
        EXPECT_DOUBLE_EQ(Profiler::InnerResidualNanos(), c.innerTaken) << c.inner;
        m_profiler.Init(nullptr, 0);
        m_profiler.SetEnabled(true);
        m_profiler.BeginFrame();
        m_profiler.Push(PROFILE_KIND_SECTION, PROFILE_HandleStep);
        for (int i = 0; i < 4; ++i)
            Section(PROFILE_KIND_CODE, 3, 10);
        m_profiler.Pop(); // 40 us open, 4 x 500 ns of residual inside
        m_profiler.EndFrame();

        const std::vector<ProfileNode>& nodes = m_profiler.Nodes();
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(nodes[2].totalNanos, c.childNanos) << c.inner;
        EXPECT_EQ(nodes[2].total, c.childNanos / 1000) << c.inner;
        EXPECT_EQ(nodes[1].totalNanos, c.parentNanos) << c.inner;
        EXPECT_EQ(nodes[1].total, c.parentNanos / 1000) << c.inner;
        std::vector<uint8_t> reply;
        m_profiler.WriteDebugData(reply);
        EXPECT_FLOAT_EQ(F32At(reply, 4), 0.038f) << c.inner; // 40 us less 2 us of whole residual
        m_profiler.Free();
    }
}

// The residual is taken again at each frame's start (on the real clock, from calibration rounds run
// under the load of the moment): a residual changed between frames changes the next frame's
// subtraction, for the closed sections, the enclosing one and the frame, and the overhead the frame
// after it reports.
TEST_F(ProfilerTest, EachFrameTakesTheResidualOfItsStart)
{
    struct Case
    {
        double residual, inner;
        uint64_t childNanos, parentNanos;
        float frameMs;
        uint64_t overhead;
    };
    const Case cases[] = {
        {500.0, 0.0, 40000, 38000, 0.038f, 2},   // 5 pairs x 500 ns: 2 us whole
        {0.0, 0.0, 40000, 40000, 0.040f, 0},
        {1500.0, 1000.0, 36000, 33000, 0.033f, 7}, // 6 us inside the step, 7.5 in the frame
        {250.0, 250.0, 39000, 38750, 0.039f, 1},
    };
    m_profiler.Init(nullptr, 0);
    m_profiler.SetEnabled(true);
    const Case* previous = nullptr;
    for (const Case& c : cases)
    {
        Profiler::SetClock(FakeClock, c.residual, c.inner);
        m_profiler.BeginFrame();
        if (previous != nullptr)
        {
            EXPECT_EQ(g_ProfilerLastOverhead, previous->overhead) << previous->residual;
        }
        m_profiler.Push(PROFILE_KIND_SECTION, PROFILE_HandleStep);
        for (int i = 0; i < 4; ++i)
            Section(PROFILE_KIND_CODE, 3, 10);
        m_profiler.Pop(); // 40 us open
        m_profiler.EndFrame();

        const std::vector<ProfileNode>& nodes = m_profiler.Nodes();
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(nodes[2].totalNanos, c.childNanos) << c.residual;
        EXPECT_EQ(nodes[1].totalNanos, c.parentNanos) << c.residual;
        std::vector<uint8_t> reply;
        m_profiler.WriteDebugData(reply);
        EXPECT_FLOAT_EQ(F32At(reply, 4), c.frameMs) << c.residual;
        previous = &c;
    }
}

// Children are found by their parent and key however many a node has; the table that finds them
// grows with the tree and the sibling links keep the order of creation.
TEST_F(ProfilerTest, ManyChildrenKeepTheirPathsAndOrder)
{
    m_profiler.Init(nullptr, 0);
    m_profiler.SetEnabled(true);
    constexpr int32_t kChildren = 300;
    for (int frame = 0; frame < 2; ++frame)
    {
        m_profiler.BeginFrame();
        for (int32_t parent : {PROFILE_HandleStep, PROFILE_HandleOther})
        {
            m_profiler.Push(PROFILE_KIND_SECTION, parent);
            for (int32_t id = 0; id < kChildren; ++id)
                Section(PROFILE_KIND_CODE, id, 1);
            m_profiler.Pop();
        }
        m_profiler.EndFrame();
    }
    const std::vector<ProfileNode>& nodes = m_profiler.Nodes();
    ASSERT_EQ(nodes.size(), 1u + 2u * (1u + kChildren));
    for (int32_t parent = nodes[0].firstChild; parent >= 0; parent = nodes[parent].nextSibling)
    {
        int32_t expected = 0;
        for (int32_t c = nodes[parent].firstChild; c >= 0; c = nodes[c].nextSibling, ++expected)
        {
            EXPECT_EQ(nodes[c].key, (1u << 28) | static_cast<uint32_t>(expected));
            EXPECT_EQ(nodes[c].calls, 2u);
            EXPECT_EQ(nodes[c].total, 2u);
        }
        EXPECT_EQ(expected, kChildren);
    }
}

// Sections entered under their parents in changing orders: each path keeps its own node and its
// calls, whether its parent's next child is the one entered last, the sibling after it, the first
// one again, or one that lives only under another parent.
TEST_F(ProfilerTest, ChangingEntryOrdersKeepEachPathsNode)
{
    struct Visit
    {
        int32_t parent;
        std::vector<int32_t> children;
    };
    struct Case
    {
        const char* name;
        std::vector<Visit> visits;
    };
    const Case cases[] = {
        {"same order", {{1, {0, 1, 2}}, {2, {0, 1, 2}}, {1, {0, 1, 2}}}},
        {"reversed", {{1, {0, 1, 2}}, {1, {2, 1, 0}}, {1, {1, 2, 0}}}},
        {"repeated", {{1, {0, 0, 0}}, {1, {1, 1}}, {1, {0}}}},
        {"skipping", {{1, {0, 1, 2, 3}}, {1, {0, 2}}, {1, {3, 1}}, {1, {2, 0}}}},
        {"other parent's child", {{1, {5}}, {2, {6}}, {1, {6}}, {2, {5}}, {1, {5, 6}}}},
    };
    for (const Case& c : cases)
    {
        m_profiler.Init(nullptr, 0);
        m_profiler.SetEnabled(true);
        std::map<std::pair<int32_t, int32_t>, uint64_t> expected;
        std::map<int32_t, uint64_t> parents;
        for (int frame = 0; frame < 2; ++frame)
        {
            m_profiler.BeginFrame();
            for (const Visit& visit : c.visits)
            {
                m_profiler.Push(PROFILE_KIND_SECTION, visit.parent);
                for (int32_t child : visit.children)
                {
                    Section(PROFILE_KIND_CODE, child, 1);
                    ++expected[{visit.parent, child}];
                }
                m_profiler.Pop();
                ++parents[visit.parent];
            }
            m_profiler.EndFrame();
        }
        const std::vector<ProfileNode>& nodes = m_profiler.Nodes();
        EXPECT_EQ(nodes.size(), 1 + parents.size() + expected.size()) << c.name;
        std::map<std::pair<int32_t, int32_t>, uint64_t> found;
        for (int32_t p = nodes[0].firstChild; p >= 0; p = nodes[p].nextSibling)
        {
            const int32_t parent = static_cast<int32_t>(nodes[p].key & 0x0FFFFFFFu);
            EXPECT_EQ(nodes[p].calls, parents[parent]) << c.name << " parent " << parent;
            for (int32_t k = nodes[p].firstChild; k >= 0; k = nodes[k].nextSibling)
            {
                const int32_t child = static_cast<int32_t>(nodes[k].key & 0x0FFFFFFFu);
                EXPECT_EQ(found.count({parent, child}), 0u) << c.name << " twice: " << parent << "/" << child;
                found[{parent, child}] = nodes[k].calls;
                EXPECT_EQ(nodes[k].total, nodes[k].calls) << c.name;
            }
        }
        EXPECT_EQ(found, expected) << c.name;
        m_profiler.Free();
    }
}

TEST_F(ProfilerTest, DebugDataAndItsReset)
{
    m_profiler.Init(nullptr, 0);
    m_profiler.SetEnabled(true);
    std::vector<uint8_t> reply;
    // No profiled frame yet: s32 0.
    m_profiler.WriteDebugData(reply);
    EXPECT_EQ(reply, std::vector<uint8_t>(4, 0));

    // Inside a frame: s32 0 and nothing reset.
    m_profiler.BeginFrame();
    Section(PROFILE_KIND_SECTION, PROFILE_DrawRoom, 40);
    m_profiler.EndFrame();
    m_profiler.BeginFrame();
    reply.clear();
    m_profiler.WriteDebugData(reply);
    EXPECT_EQ(reply, std::vector<uint8_t>(4, 0));
    g_fakeNow += 100;
    m_profiler.EndFrame();
    EXPECT_EQ(m_profiler.FrameCount(), 2);

    // Two frames, the root and one node.
    reply.clear();
    m_profiler.WriteDebugData(reply);
    ASSERT_EQ(reply.size(), 4u + 12u + 4u + 2u * 20u + 4u);
    EXPECT_EQ(U32At(reply, 0), 2u);
    EXPECT_EQ(U32At(reply, 16), 2u);
    const uint32_t root[5] = {0, 0, 0, 1, 0xFFFFFFFFu};
    const uint32_t room[5] = {6u * 100000u + PROFILE_DrawRoom, 1, 40, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(U32At(reply, 20 + 4 * i), root[i]) << i;
        EXPECT_EQ(U32At(reply, 40 + 4 * i), room[i]) << i;
    }
    EXPECT_EQ(U32At(reply, 60), 0u);
    EXPECT_EQ(m_profiler.FrameCount(), 0);
    EXPECT_EQ(m_profiler.Nodes().size(), 1u);

    // Only the root: s32 1 node, no node records, u32 0.
    m_profiler.BeginFrame();
    m_profiler.EndFrame();
    reply.clear();
    m_profiler.WriteDebugData(reply);
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_EQ(U32At(reply, 0), 1u);
    EXPECT_EQ(U32At(reply, 16), 1u);
    EXPECT_EQ(U32At(reply, 20), 0u);
}

TEST_F(ProfilerTest, PauseDisableAndUnsetTables)
{
    // Enabling a profiler that never ran Init is ignored.
    m_profiler.SetEnabled(true);
    m_profiler.BeginFrame();
    EXPECT_FALSE(g_ProfilerActive);
    EXPECT_FALSE(m_profiler.IsEnabled());

    struct Case
    {
        const char* name;
        void (*stop)(Profiler&);
    };
    const Case cases[] = {
        {"pause", [](Profiler&) { Profiler::SetPaused(true); }},
        {"disable", [](Profiler& p) { p.SetEnabled(false); }},
    };
    for (const Case& c : cases)
    {
        m_profiler.Init(nullptr, 0);
        m_profiler.SetEnabled(true);
        m_profiler.BeginFrame();
        ASSERT_TRUE(g_ProfilerActive) << c.name;
        Profiler_BeginScope(PROFILE_KIND_SECTION, PROFILE_HandleStep, "HandleStep");
        c.stop(m_profiler);
        EXPECT_FALSE(g_ProfilerActive) << c.name;
        Profiler_EndScope();
        m_profiler.EndFrame();
        m_profiler.BeginFrame();
        EXPECT_FALSE(g_ProfilerActive) << c.name;
        m_profiler.EndFrame();
        Profiler::SetPaused(false);
    }
}

TEST_F(ProfilerTest, UnopenableDumpFileIsRetried)
{
    const std::string path = m_dir.File("missing/prof.txt");
    m_profiler.Init(path.c_str(), 1);
    ConsoleCapture console;
    for (int frame = 0; frame < 3; ++frame)
    {
        m_profiler.BeginFrame();
        g_fakeNow += 1000001;
        m_profiler.EndFrame();
    }
    const std::string failure = "Dumping profile data to " + path + "\n...FAILED to open file\n";
    EXPECT_EQ(console.Output(), failure + failure);

    // With no profiled frames the averages print as 0.00.
    const std::string good = m_dir.File("empty.txt");
    m_profiler.Init(good.c_str(), 0);
    m_profiler.FinalDump();
    EXPECT_NE(ReadFile(good).find("Average frame time(ms):        0.00\n"), std::string::npos);
}

TEST(ProfilerNames, SectionsAndPlatforms)
{
    EXPECT_STREQ(Profiler_SectionName(PROFILE_DrawTheRoom), "DrawTheRoom");
    EXPECT_STREQ(Profiler_SectionName(PROFILE_End_Frame), "End_Frame");
    EXPECT_STREQ(Profiler_PlatformName(6), "Linux");
    EXPECT_STREQ(Profiler_PlatformName(18), "Windows UWP");
    EXPECT_STREQ(Profiler_PlatformName(19), "?");
    EXPECT_STREQ(Profiler_PlatformName(-1), "?");
}
} // namespace
