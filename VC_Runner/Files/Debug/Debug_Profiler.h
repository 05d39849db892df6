// The frame profiler: a call tree of measured sections (engine sections, code runs, built-in calls
// from byte code) accumulated over frames, reported as a text file every few seconds and at game
// end, and handed to the debugger as binary data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Measurement kinds.
constexpr int32_t PROFILE_KIND_BUILTIN = 0; // a built-in call from byte code; id = built-in index
constexpr int32_t PROFILE_KIND_CODE = 1;    // a run of a code object; id = code index
constexpr int32_t PROFILE_KIND_SECTION = 6; // an engine section; id = ProfileSection

enum ProfileSection : int32_t
{
    PROFILE_HandleCollision = 0,
    PROFILE_Collision_Instance = 1,
    PROFILE_Compute_BoundingBox = 2,
    PROFILE_PreciseCollision = 3,
    PROFILE_HandleStep = 4,
    PROFILE_HandleInstanceMovement = 5,
    PROFILE_PhysicsWorldUpdate = 6,
    PROFILE_UpdateActiveLists = 7,
    PROFILE_HandleAlarm = 8,
    PROFILE_HandleMouse = 9,
    PROFILE_HandleOther = 10,
    PROFILE_ParticleSystem_UpdateAll = 11,
    PROFILE_DrawRoom = 12,
    PROFILE_DrawTheRoom = 13,
    PROFILE_GraphicsFlush = 14,
    PROFILE_SpriteDraw = 15,
    PROFILE_SpriteDrawSimple = 16,
    PROFILE_SoundTick = 17,
    PROFILE_ProcessMessages = 18,
    PROFILE_Mainloop_Process = 19,
    PROFILE_RoomSpeedSync = 20,
    PROFILE_DoAStep = 21,
    PROFILE_RoundTrip = 22,
    PROFILE_ProfileCode = 23,
    PROFILE_TickDebugger = 24,
    PROFILE_Start_Frame = 25,
    PROFILE_End_Frame = 26,
    PROFILE_SECTION_COUNT = 27,
};

// The name of a section id ("" outside 0..26).
const char* Profiler_SectionName(int32_t id);
// The platform name the report prints for an OS_GetPlatform code ("?" outside 0..18).
const char* Profiler_PlatformName(int32_t platform);

// One distinct call path.
struct ProfileNode
{
    uint32_t key = 0; // kind << 28 | id
    int32_t lastChild = -1; // the child the last Push under this node found: tried before the lookup
    uint64_t calls = 0;
    uint64_t total = 0;      // microseconds: the whole ones of totalNanos
    uint64_t totalNanos = 0; // nanoseconds
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
};

// One open section.
struct ProfileStackEntry
{
    int32_t kind = 0;
    int32_t id = 0;
    int32_t node = 0;
    int64_t start = 0; // the clock (ns) less the overhead total when the section opened
};

// What the profiler needs from the layers above it, installed by the runner at start: the game
// file's path, the platform code, and the save-area mapping of a dump path without a folder.
struct ProfilerHost
{
    std::string gameFilePath;
    int32_t platform = 0;
    std::string (*saveFileName)(const char* name) = nullptr;
};

class Profiler
{
  public:
    // Sets up the tables; a dump path (may be null) switches the profiler on and writes the report
    // every `dumpSeconds` seconds (0: only at game end).
    void Init(const char* dumpPath, int32_t dumpSeconds);
    void BeginFrame();
    void EndFrame();
    void BeginStep();
    void EndStep();
    void Push(int32_t kind, int32_t id);
    void Pop();
    // Ignored before Init: the tables exist only after it.
    void SetEnabled(bool enabled);
    // Appends the debugger's profile data to `reply` and resets the accumulation.
    void WriteDebugData(std::vector<uint8_t>& reply);
    void Dump();
    void FinalDump();
    void Free();

    bool IsInitialised() const { return m_initialised; }
    bool IsEnabled() const { return m_enabled; }
    int32_t FrameCount() const { return m_frameCount; }
    const std::vector<ProfileNode>& Nodes() const { return m_nodes; }
    const std::string& DumpPath() const { return m_dumpPath; }

    // The pause of the one profiler: while paused no frame is profiled. The debugger pauses it while
    // the game is stopped, and the byte-code machine when a breakpoint fires.
    static void SetPaused(bool paused);
    static bool IsPaused();

    static void SetHost(const ProfilerHost& host);
    static const ProfilerHost& Host();
    // The clock the profiler reads in microseconds (the engine clock, read in nanoseconds off the
    // host's counter clock where it has one, unless replaced; null restores it), and the residuals
    // a replaced clock's pairs take (see PairResidualNanos and InnerResidualNanos).
    static void SetClock(int64_t (*clock)(), double pairResidualNanos = 0.0, double innerResidualNanos = 0.0);
    // The cost, in nanoseconds, of the part of a Push/Pop pair that its own clock readings cannot
    // see: Pop's work, the calls, and the halves of the readings outside their samples. Measured on
    // the real clock by rounds of back-to-back pairs, when the profiler is switched on and again at
    // the start of every profiled frame (the median of the latest rounds); each Pop adds the value
    // taken at its frame's start to the overhead, so that the enclosing sections, the step and the
    // frame leave the profiler's whole cost out.
    static double PairResidualNanos();
    // The part of that residual that lies inside the pair's own section (from Push's last reading
    // to Pop's reading: the end of Push, the call to Pop, the halves of the two readings): each
    // closed section leaves it out of its own time. Measured with the pair residual, as the time
    // of pairs that hold nothing.
    static double InnerResidualNanos();

  private:
    // Where a (parent node, key) pair's child is found without walking the siblings.
    struct ChildSlot
    {
        uint64_t path = 0;
        int32_t node = -1;
    };

    void ResetTree();
    // Takes the process's pair residual, measuring it first when the real clock has not yet.
    void UsePairResidual();
    // Runs `roundCount` calibration rounds on the real clock into the latest rounds and takes their
    // medians as the pair residual and its inner part.
    static void MeasurePairResidual(int32_t roundCount);
    int32_t FindChild(int32_t parent, uint32_t key) const;
    void AddChildSlot(int32_t parent, uint32_t key, int32_t node);
    std::string Label(uint32_t key) const;

    // The profiler's own time in this frame, in nanoseconds.
    uint64_t m_overhead = 0;
    // The calibrated residual of the pairs closed this frame not yet moved into m_overhead (it
    // moves in whole microseconds), in 1/256 ns.
    uint64_t m_residualCarry = 0;
    uint64_t m_pairResidual = 0;  // 1/256 ns
    int64_t m_innerResidual = 0;  // ns
    std::vector<ProfileStackEntry> m_stack;
    std::vector<ProfileNode> m_nodes;
    std::vector<ChildSlot> m_childSlots; // open addressing, a power of two, at most half full
    bool m_initialised = false;
    bool m_enabled = false;
    bool m_inFrame = false;
    bool m_dumpToFile = false;
    std::string m_dumpPath;
    int32_t m_dumpSeconds = 0;
    uint64_t m_lastDumpTime = 0;
    bool m_haveCodeNames = false;
    std::vector<std::string> m_codeNames;
    int32_t m_frameCount = 0;
    // Times and totals in nanoseconds.
    uint64_t m_frameStart = 0;
    uint64_t m_frameTotal = 0;
    uint64_t m_framePeriodTotal = 0;
    uint64_t m_stepStart = 0;
    uint64_t m_stepTotal = 0;
    uint64_t m_lastStepTime = 0;
    int32_t m_current = 0;
};

extern Profiler g_Profiler;
// The current frame is being profiled: every measuring call site tests it first.
extern bool g_ProfilerActive;
// The overhead total of the previous profiled frame (whole microseconds), left out of the frame
// wait.
extern uint64_t g_ProfilerLastOverhead;

// The measuring call sites' helpers: open a section when the frame is profiled (the name is the
// section's, for reading the call site), and close the innermost one when the frame is profiled.
inline bool Profiler_IsOn()
{
    return g_ProfilerActive;
}
void Profiler_BeginScope(int32_t kind, int32_t id, const char* name);
void Profiler_EndScope();

// A measurement that closes on every way out of its block (a script exception included), when the
// frame is still profiled then.
class ProfilerScope
{
  public:
    ProfilerScope(int32_t kind, int32_t id) : m_open(g_ProfilerActive)
    {
        if (m_open) g_Profiler.Push(kind, id);
    }
    ~ProfilerScope()
    {
        if (m_open && g_ProfilerActive) g_Profiler.Pop();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

  private:
    bool m_open;
};
