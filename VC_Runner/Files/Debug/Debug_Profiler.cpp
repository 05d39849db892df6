#include "Debug/Debug_Profiler.h"

#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Platform/ConsoleOutput.h"
#include "Support/Support_Timing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

Profiler g_Profiler;
bool g_ProfilerActive = false;
uint64_t g_ProfilerLastOverhead = 0;

namespace
{
bool g_profilerPaused = false;
ProfilerHost g_profilerHost;
int64_t (*g_profilerClock)() = nullptr;
double g_profilerClockResidual = 0.0;
double g_profilerClockInner = 0.0;

// The engine clock read off the host's counter where it has one (and not under test time): taken
// again at each frame's start.
bool g_profilerCounterOn = false;
host::ClockCounterFit g_profilerCounterFit;

void UseCounterClock()
{
    g_profilerCounterOn = Timing_GetCounterFit(&g_profilerCounterFit);
}

// The clock in nanoseconds: a replaced clock counts microseconds. Read three times a pair, in the
// callers' own code.
[[gnu::always_inline]] inline uint64_t Now()
{
    if (g_profilerClock != nullptr) return static_cast<uint64_t>(g_profilerClock() * 1000);
    return static_cast<uint64_t>(g_profilerCounterOn ? host::Clock_CounterNanosWith(g_profilerCounterFit)
                                                     : Timing_GetTimeNanos());
}

// Nanoseconds as (fractional) microseconds, and as milliseconds.
double Micros(uint64_t nanos)
{
    return static_cast<double>(nanos) / 1000.0;
}

double Millis(uint64_t nanos)
{
    return Micros(nanos) / 1000.0;
}

// The residual's carry counts 1/256 ns; it moves into the overhead a whole microsecond at a time.
constexpr uint64_t kResidualScale = 256;
constexpr uint64_t kResidualWhole = 1000 * kResidualScale;

constexpr const char* kSectionNames[PROFILE_SECTION_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame",
};

constexpr const char* kPlatformNames[] = {
    "Win32", "MacOSX", "PSP", "iOS", "Android", "Symbian", "Linux", "WindowsPhone", "Tizen", "Windows8Native",
    "WiiU", "3DS", "PSVita", "BB10", "PS4", "XboxOne", "PS3", "Xbox360", "Windows UWP",
};

constexpr size_t kInitialNodes = 128;
constexpr size_t kStackStep = 10;
constexpr size_t kInitialChildSlots = 2 * kInitialNodes;

// The pair residual and its inner part on the real clock, the medians of the latest calibration
// rounds; below 0 until the first rounds.
double g_profilerMeasuredResidual = -1.0;
double g_profilerMeasuredInner = 0.0;
// Many short rounds: a round the machine interrupted reads long, and short ones are seldom hit.
// Switching the profiler on fills the window; each profiled frame adds a few rounds of its own, so
// that the residual follows the machine's load from frame to frame.
constexpr int32_t kCalibrationWindow = 31;
constexpr int32_t kCalibrationRoundsPerFrame = 3;
constexpr int32_t kCalibrationRuns = 16;
constexpr int32_t kCalibrationCallsPerRun = 3;
constexpr int32_t kCalibrationBreadth = 16;

// The latest calibration rounds (oldest replaced first): each round's pair residual and inner part.
struct CalibrationRounds
{
    std::array<double, kCalibrationWindow> pair{};
    std::array<double, kCalibrationWindow> inner{};
    int32_t count = 0;
    int32_t next = 0;
};
CalibrationRounds g_calibrationRounds;

double MedianOfRounds(const std::array<double, kCalibrationWindow>& rounds, int32_t count)
{
    std::array<double, kCalibrationWindow> sorted = rounds;
    std::sort(sorted.begin(), sorted.begin() + count);
    return sorted[static_cast<size_t>(count / 2)];
}

size_t ChildSlotIndex(uint64_t path, size_t slotCount)
{
    return static_cast<size_t>((path * 0x9E3779B97F4A7C15ull) >> 32) & (slotCount - 1);
}

uint64_t ChildPath(int32_t parent, uint32_t key)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(parent)) << 32 | key;
}

uint32_t MakeKey(int32_t kind, int32_t id)
{
    return static_cast<uint32_t>(kind) << 28 | (static_cast<uint32_t>(id) & 0x0FFFFFFFu);
}

// One report line, formatted into a 1022-byte buffer and written with a line break.
void DumpLine(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DumpLine(FILE* file, const char* format, ...)
{
    char line[1022];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fputs(line, file);
    fputs("\n", file);
}

// A quotient in double precision rounded to single; 0 for a zero divisor.
float Ratio(double numerator, double denominator)
{
    return denominator == 0.0 ? 0.0f : static_cast<float>(numerator / denominator);
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

struct ProfileEntry
{
    uint32_t key;
    uint64_t calls;
    uint64_t totalNanos;
};

// Larger totals first.
bool ProfileEntry_Compare(const ProfileEntry& a, const ProfileEntry& b)
{
    return a.totalNanos > b.totalNanos;
}
} // namespace

const char* Profiler_SectionName(int32_t id)
{
    return id >= 0 && id < PROFILE_SECTION_COUNT ? kSectionNames[id] : "";
}

const char* Profiler_PlatformName(int32_t platform)
{
    constexpr int32_t count = static_cast<int32_t>(sizeof kPlatformNames / sizeof kPlatformNames[0]);
    return platform >= 0 && platform < count ? kPlatformNames[platform] : "?";
}

void Profiler::SetHost(const ProfilerHost& host)
{
    g_profilerHost = host;
}

const ProfilerHost& Profiler::Host()
{
    return g_profilerHost;
}

void Profiler::SetClock(int64_t (*clock)(), double pairResidualNanos, double innerResidualNanos)
{
    g_profilerClock = clock;
    g_profilerClockResidual = clock != nullptr ? std::max(0.0, pairResidualNanos) : 0.0;
    g_profilerClockInner = clock != nullptr ? std::clamp(innerResidualNanos, 0.0, g_profilerClockResidual) : 0.0;
}

double Profiler::PairResidualNanos()
{
    if (g_profilerClock != nullptr) return g_profilerClockResidual;
    return g_profilerMeasuredResidual < 0.0 ? 0.0 : g_profilerMeasuredResidual;
}

double Profiler::InnerResidualNanos()
{
    if (g_profilerClock != nullptr) return g_profilerClockInner;
    return g_profilerMeasuredResidual < 0.0 ? 0.0 : g_profilerMeasuredInner;
}

void Profiler::ResetTree()
{
    m_stack.clear();
    m_nodes.clear();
    m_nodes.push_back(ProfileNode{});
    if (m_childSlots.empty()) m_childSlots.resize(kInitialChildSlots);
    std::fill(m_childSlots.begin(), m_childSlots.end(), ChildSlot{});
    m_current = 0;
}

int32_t Profiler::FindChild(int32_t parent, uint32_t key) const
{
    const uint64_t path = ChildPath(parent, key);
    const size_t mask = m_childSlots.size() - 1;
    for (size_t at = ChildSlotIndex(path, m_childSlots.size());; at = (at + 1) & mask)
    {
        const ChildSlot& slot = m_childSlots[at];
        if (slot.node < 0) return -1;
        if (slot.path == path) return slot.node;
    }
}

void Profiler::AddChildSlot(int32_t parent, uint32_t key, int32_t node)
{
    if (m_nodes.size() * 2 > m_childSlots.size())
    {
        // Twice the slots, refilled from the tree's own links.
        std::vector<ChildSlot>(m_childSlots.size() * 2).swap(m_childSlots);
        for (size_t p = 0; p < m_nodes.size(); ++p)
            for (int32_t c = m_nodes[p].firstChild; c >= 0; c = m_nodes[static_cast<size_t>(c)].nextSibling)
                if (c != node) AddChildSlot(static_cast<int32_t>(p), m_nodes[static_cast<size_t>(c)].key, c);
    }
    const uint64_t path = ChildPath(parent, key);
    const size_t mask = m_childSlots.size() - 1;
    size_t at = ChildSlotIndex(path, m_childSlots.size());
    while (m_childSlots[at].node >= 0)
        at = (at + 1) & mask;
    m_childSlots[at] = ChildSlot{path, node};
}

void Profiler::Init(const char* dumpPath, int32_t dumpSeconds)
{
    m_initialised = true;
    m_enabled = false;
    g_profilerPaused = false;
    m_inFrame = false;
    m_dumpToFile = dumpPath != nullptr && dumpPath[0] != '\0';
    m_lastDumpTime = 0;
    m_haveCodeNames = false;
    m_codeNames.clear();
    m_dumpSeconds = dumpSeconds;
    m_frameCount = 0;
    m_frameStart = 0;
    m_frameTotal = 0;
    m_framePeriodTotal = 0;
    m_stepStart = 0;
    m_stepTotal = 0;
    m_lastStepTime = 0;
    m_overhead = 0;
    m_residualCarry = 0;
    m_stack.clear();
    m_stack.reserve(kStackStep);
    m_nodes.clear();
    m_nodes.reserve(kInitialNodes);
    std::vector<ChildSlot>(kInitialChildSlots).swap(m_childSlots);
    ResetTree();
    g_ProfilerActive = false;
    m_pairResidual = 0;
    m_innerResidual = 0;
    m_dumpPath.clear();
    if (m_dumpToFile)
    {
        m_enabled = true;
        UsePairResidual();
        const bool hasFolder = std::strchr(dumpPath, '/') != nullptr || std::strchr(dumpPath, '\\') != nullptr;
        if (!hasFolder && g_profilerHost.saveFileName != nullptr)
            m_dumpPath = g_profilerHost.saveFileName(dumpPath);
        else
            m_dumpPath = dumpPath;
    }
}

void Profiler::UsePairResidual()
{
    if (g_profilerClock == nullptr && g_profilerMeasuredResidual < 0.0)
    {
        UseCounterClock();
        MeasurePairResidual(kCalibrationWindow);
    }
    m_pairResidual = static_cast<uint64_t>(std::llround(PairResidualNanos() * kResidualScale));
    m_innerResidual = std::llround(InnerResidualNanos());
}

void Profiler::MeasurePairResidual(int32_t roundCount)
{
    // Pairs that hold no work of their own: all of their time is the profiler's, and what their
    // clock readings leave out of the overhead is the residual. They are laid out as a frame's
    // measurements usually are, runs of code each holding a few built-in calls, over a tree of some
    // breadth. The built-in calls' pairs hold nothing at all: the time they count is the inner part
    // of the residual. The median round of the window is taken, since a round the machine
    // interrupted reads long. They run on a profiler of their own: the one being measured holds a
    // tree already.
    static Profiler scratch;
    if (!scratch.m_initialised)
    {
        scratch.m_initialised = true;
        scratch.m_nodes.reserve(kInitialNodes);
        scratch.ResetTree();
    }
    CalibrationRounds& rounds = g_calibrationRounds;
    for (int32_t round = 0; round < roundCount; ++round)
    {
        scratch.m_overhead = 0;
        for (ProfileNode& node : scratch.m_nodes) node.totalNanos = 0;
        const uint64_t begin = Now();
        for (int32_t run = 0; run < kCalibrationRuns; ++run)
        {
            scratch.Push(PROFILE_KIND_CODE, run % kCalibrationBreadth);
            for (int32_t call = 0; call < kCalibrationCallsPerRun; ++call)
            {
                scratch.Push(PROFILE_KIND_BUILTIN, call);
                scratch.Pop();
            }
            scratch.Pop();
        }
        const uint64_t wall = Now() - begin;
        // A clock that stood still (a test clock) measured nothing: the next start measures again.
        if (wall == 0) continue;
        const double unseen = static_cast<double>(wall) - static_cast<double>(scratch.m_overhead);
        uint64_t empty = 0;
        for (const ProfileNode& node : scratch.m_nodes)
            if (node.key >> 28 == PROFILE_KIND_BUILTIN) empty += node.totalNanos;
        rounds.pair[static_cast<size_t>(rounds.next)] =
            std::max(0.0, unseen / (kCalibrationRuns * (1 + kCalibrationCallsPerRun)));
        rounds.inner[static_cast<size_t>(rounds.next)] =
            static_cast<double>(empty) / (kCalibrationRuns * kCalibrationCallsPerRun);
        rounds.next = (rounds.next + 1) % kCalibrationWindow;
        rounds.count = std::min(rounds.count + 1, kCalibrationWindow);
    }
    if (rounds.count == 0) return;
    g_profilerMeasuredResidual = MedianOfRounds(rounds.pair, rounds.count);
    g_profilerMeasuredInner = std::min(MedianOfRounds(rounds.inner, rounds.count), g_profilerMeasuredResidual);
}

void Profiler::BeginFrame()
{
    if (!m_enabled)
    {
        g_ProfilerActive = false;
        m_frameStart = 0;
        return;
    }
    g_ProfilerActive = !g_profilerPaused;
    if (g_profilerPaused)
    {
        m_frameStart = 0;
        return;
    }
    m_inFrame = true;
    g_ProfilerLastOverhead = m_overhead / 1000;
    m_overhead = 0;
    m_residualCarry = 0;
    m_stack.clear();
    m_current = 0;
    if (g_profilerClock == nullptr) UseCounterClock();
    const uint64_t t = Now();
    if (m_frameStart != 0 && t > m_frameStart) m_framePeriodTotal += t - m_frameStart;
    m_frameStart = t;
    // The residual of this frame's pairs: on the real clock a few calibration rounds run first
    // under the machine's present load, their time the profiler's own.
    if (g_profilerClock == nullptr)
    {
        MeasurePairResidual(kCalibrationRoundsPerFrame);
        m_overhead = Now() - t;
    }
    m_pairResidual = static_cast<uint64_t>(std::llround(PairResidualNanos() * kResidualScale));
    m_innerResidual = std::llround(InnerResidualNanos());
}

void Profiler::Push(int32_t kind, int32_t id)
{
    if (!m_initialised) return;
    const uint64_t t0 = Now();
    const uint32_t key = MakeKey(kind, id);
    // A frame mostly enters the sections under a parent in the order of the frame before: the child
    // the parent's last Push found, then the sibling after it (after the last one, the first), are
    // tried before the lookup table.
    int32_t found = -1;
    const ProfileNode& parent = m_nodes[static_cast<size_t>(m_current)];
    if (parent.lastChild >= 0)
    {
        const ProfileNode& last = m_nodes[static_cast<size_t>(parent.lastChild)];
        const int32_t next = last.nextSibling >= 0 ? last.nextSibling : parent.firstChild;
        if (last.key == key)
            found = parent.lastChild;
        else if (m_nodes[static_cast<size_t>(next)].key == key)
            found = next;
    }
    if (found < 0) found = FindChild(m_current, key);
    if (found < 0)
    {
        // The array doubles when the count reaches capacity - 1.
        if (m_nodes.size() + 1 >= m_nodes.capacity()) m_nodes.reserve(m_nodes.capacity() * 2);
        found = static_cast<int32_t>(m_nodes.size());
        ProfileNode node;
        node.key = key;
        m_nodes.push_back(node);
        int32_t last = m_nodes[m_current].firstChild;
        if (last < 0)
            m_nodes[m_current].firstChild = found;
        else
        {
            while (m_nodes[last].nextSibling >= 0)
                last = m_nodes[last].nextSibling;
            m_nodes[last].nextSibling = found;
        }
        AddChildSlot(m_current, key, found);
    }
    m_nodes[static_cast<size_t>(m_current)].lastChild = found;
    m_current = found;
    if (m_stack.size() == m_stack.capacity()) m_stack.reserve(m_stack.capacity() + kStackStep);
    ProfileStackEntry& entry = m_stack.emplace_back(ProfileStackEntry{kind, id, found, 0});
    const uint64_t t1 = Now();
    m_overhead += t1 - t0;
    entry.start = static_cast<int64_t>(t1 - m_overhead);
}

void Profiler::Pop()
{
    // An unpaired close (the frame stopped being profiled in between) has nothing to close.
    if (m_stack.empty()) return;
    const uint64_t t = Now();
    const ProfileStackEntry entry = m_stack.back();
    m_stack.pop_back();
    // The section's own time leaves out the part of its own pair inside it. Only the calibrated
    // residual can make it negative (by its error): nothing is counted then. The clamp takes no
    // branch: for a section that holds little, which way it goes follows the clock's jitter, and
    // the mispredicted branch would cost the frame's pairs more than the calibration rounds see.
    const int64_t open =
        static_cast<int64_t>(t) - static_cast<int64_t>(m_overhead) - entry.start - m_innerResidual;
    ProfileNode& node = m_nodes[entry.node];
    node.calls += 1;
    node.totalNanos += static_cast<uint64_t>(std::max<int64_t>(open, 0));
    node.total = node.totalNanos / 1000;
    m_current = m_stack.empty() ? 0 : m_stack.back().node;
    // What the clock readings of this pair left out (Pop's own work, the calls and the readings'
    // outer halves) belongs to the enclosing sections' overhead too.
    m_residualCarry += m_pairResidual;
    if (m_residualCarry >= kResidualWhole)
    {
        const uint64_t whole = m_residualCarry / kResidualWhole;
        m_overhead += whole * 1000;
        m_residualCarry -= whole * kResidualWhole;
    }
}

void Profiler::BeginStep()
{
    m_stepStart = Now() - m_overhead;
    m_lastStepTime = 0;
    Push(PROFILE_KIND_SECTION, PROFILE_DoAStep);
}

void Profiler::EndStep()
{
    Pop();
    const uint64_t now = Now() - m_overhead;
    const uint64_t step = now > m_stepStart ? now - m_stepStart : 0;
    m_stepTotal += step;
    m_lastStepTime = step;
}

void Profiler::EndFrame()
{
    m_inFrame = false;
    if (!g_ProfilerActive) return;
    m_frameCount += 1;
    const uint64_t t = Now();
    if (t > m_overhead + m_frameStart) m_frameTotal += t - (m_overhead + m_frameStart);
    if (m_dumpToFile && m_dumpSeconds >= 1)
    {
        if (m_lastDumpTime == 0)
            m_lastDumpTime = t;
        else if (t - m_lastDumpTime > static_cast<uint64_t>(m_dumpSeconds) * 1000000000ull)
        {
            Dump();
            m_lastDumpTime = t;
        }
    }
}

void Profiler::SetPaused(bool paused)
{
    g_profilerPaused = paused;
    if (paused) g_ProfilerActive = false;
}

bool Profiler::IsPaused()
{
    return g_profilerPaused;
}

void Profiler::SetEnabled(bool enabled)
{
    if (!m_initialised) return;
    if (enabled && !m_enabled) UsePairResidual();
    m_enabled = enabled;
    if (!enabled) g_ProfilerActive = false;
}

std::string Profiler::Label(uint32_t key) const
{
    const int32_t kind = static_cast<int32_t>(key >> 28);
    const int32_t id = static_cast<int32_t>(key & 0x0FFFFFFFu);
    if (kind == PROFILE_KIND_BUILTIN)
    {
        if (id < Code_Function_Count())
        {
            const char* name = nullptr;
            Code_Function_GetEntry(id, &name, nullptr, nullptr);
            if (name != nullptr) return name;
        }
    }
    else if (kind == PROFILE_KIND_CODE)
    {
        if (id < static_cast<int32_t>(m_codeNames.size()) && !m_codeNames[id].empty()) return m_codeNames[id];
    }
    else if (kind == PROFILE_KIND_SECTION && id < PROFILE_SECTION_COUNT)
        return std::string("[") + kSectionNames[id] + "]";
    return "<?>";
}

void Profiler::Dump()
{
    FILE* file = std::fopen(m_dumpPath.c_str(), "w");
    g_ConsoleOutput.Output("Dumping profile data to %s\n", m_dumpPath.c_str());
    if (file == nullptr)
    {
        g_ConsoleOutput.Output("...FAILED to open file\n");
        return;
    }
    if (!m_haveCodeNames)
    {
        m_haveCodeNames = true;
        m_codeNames.assign(static_cast<size_t>(std::max(g_CodeListCount, 0)), std::string());
        for (const CCode* code = g_pCodeList; code != nullptr; code = code->m_pNext)
            if (code->m_index >= 0 && code->m_index < g_CodeListCount && code->m_pName != nullptr)
                m_codeNames[code->m_index] = code->m_pName;
    }

    std::vector<ProfileEntry> entries;
    for (size_t i = 1; i < m_nodes.size(); ++i)
    {
        const ProfileNode& node = m_nodes[i];
        auto it = std::find_if(entries.begin(), entries.end(), [&](const ProfileEntry& e) { return e.key == node.key; });
        if (it == entries.end())
            entries.push_back(ProfileEntry{node.key, node.calls, node.totalNanos});
        else
        {
            it->calls += node.calls;
            it->totalNanos += node.totalNanos;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), ProfileEntry_Compare);

    const double frames = m_frameCount;
    DumpLine(file, "%s (%s)\n", g_profilerHost.gameFilePath.c_str(), Profiler_PlatformName(g_profilerHost.platform));
    DumpLine(file, "%-30s %d", "Frame Count:", m_frameCount);
    DumpLine(file, "%-30s %d", "Frame total ms:", static_cast<int32_t>(static_cast<float>(Millis(m_frameTotal))));
    DumpLine(file, "%-30s %.2f", "Average frame time(ms):", Ratio(Millis(m_frameTotal), frames));
    DumpLine(file, "%-30s %.2f", "Average step time(ms):", Ratio(Millis(m_stepTotal), frames));
    DumpLine(file, "%s", "");
    DumpLine(file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const ProfileEntry& entry : entries)
    {
        const double total = Micros(entry.totalNanos);
        DumpLine(file, "%-50s %-12.3f %-12.3f %.3f", Label(entry.key).c_str(),
                 static_cast<double>(Ratio(total * 0.001, frames)), static_cast<double>(Ratio(total * 0.001, static_cast<double>(entry.calls))),
                 static_cast<double>(Ratio(static_cast<double>(entry.calls), frames)));
    }
    std::fclose(file);
}

void Profiler::FinalDump()
{
    if (m_initialised && m_dumpToFile && !m_dumpPath.empty()) Dump();
}

void Profiler::WriteDebugData(std::vector<uint8_t>& reply)
{
    if (m_inFrame || m_frameCount == 0)
    {
        PutU32(reply, 0);
        return;
    }
    PutU32(reply, static_cast<uint32_t>(m_frameCount));
    PutF32(reply, static_cast<float>(Millis(m_frameTotal)));
    PutF32(reply, static_cast<float>(Millis(m_stepTotal)));
    PutF32(reply, static_cast<float>(Millis(m_framePeriodTotal)));
    PutU32(reply, static_cast<uint32_t>(m_nodes.size()));
    if (m_nodes.size() >= 2)
    {
        for (const ProfileNode& node : m_nodes)
        {
            const uint32_t kind = node.key >> 28;
            const uint32_t id = node.key & 0x0FFFFFFFu;
            PutU32(reply, id + kind * 100000u);
            PutU32(reply, static_cast<uint32_t>(node.calls));
            PutU32(reply, static_cast<uint32_t>(node.total));
            PutU32(reply, static_cast<uint32_t>(node.firstChild));
            PutU32(reply, static_cast<uint32_t>(node.nextSibling));
        }
    }
    PutU32(reply, 0);
    m_frameCount = 0;
    m_frameTotal = 0;
    m_framePeriodTotal = 0;
    m_stepTotal = 0;
    ResetTree();
}

void Profiler::Free()
{
    if (!m_initialised) return;
    m_initialised = false;
    m_enabled = false;
    g_ProfilerActive = false;
    std::vector<ProfileStackEntry>().swap(m_stack);
    std::vector<ProfileNode>().swap(m_nodes);
    std::vector<ChildSlot>().swap(m_childSlots);
    std::vector<std::string>().swap(m_codeNames);
    m_haveCodeNames = false;
    m_dumpPath.clear();
    m_dumpPath.shrink_to_fit();
}

void Profiler_BeginScope(int32_t kind, int32_t id, const char*)
{
    if (g_ProfilerActive) g_Profiler.Push(kind, id);
}

void Profiler_EndScope()
{
    if (g_ProfilerActive) g_Profiler.Pop();
}
