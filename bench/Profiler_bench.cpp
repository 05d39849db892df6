// The frame profiler's costs.
// First, a frame of 10,000 script calls each calling 3 built-ins, run unprofiled and profiled in
// alternation, in two shapes: compiled calls measured as the code runner and the byte-code machine
// measure them (a kind-1 measurement around each script call, a kind-0 one around each built-in
// call through the built-in table), and byte-code calls of a script whose code makes the 3 built-in
// calls, measured by the engine's own call sites. Prints the ns per Push/Pop pair, and the profiled
// frame's measured total (the profiler's own time left out) against the unprofiled frame's wall time
// (aim: within 5%), as the median of rounds of one frame of each; and the same measurements holding
// no work, whose measured total is the error of the residual the profiler subtracts.
// Second, the overlay frame with the FPS and Memory windows open (12 timing markers, full
// histories) against the same frame without them, each timed to glFinish, and each single frame's
// own work before the rasteriser. Prints commands, vertices and microseconds (aim: at most 3x).
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "Code/Code_Function.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "DataFile/ByteCodeAssembler.h"
#include "DataFile/ByteCodeLoad.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Profiler.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Object/JS_Object.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Clock.h"
#include "host/GLTable.h"

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int32_t kScriptCalls = 10000;
constexpr int32_t kBuiltinsPerCall = 3;

// Built-ins of a little work each.
void Hypot(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(argc >= 2 ? std::sqrt(args[0].val * args[0].val + args[1].val * args[1].val) : 0.0);
}
void Lerp(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(argc >= 2 ? args[0].val + (args[1].val - args[0].val) * 0.25 : 0.0);
}
void Clamp(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(argc >= 2 ? std::clamp(args[0].val, 0.0, args[1].val) : 0.0);
}

int32_t g_builtins[kBuiltinsPerCall];
volatile double g_sink = 0.0;

// One script call as the code runner measures it, with its built-in calls as the byte-code machine
// measures them.
void ScriptCall(int32_t code, double x)
{
    ProfilerScope run(PROFILE_KIND_CODE, code);
    RValue args[2];
    args[0].SetReal(x);
    args[1].SetReal(x * 0.5 + 1.0);
    double total = 0.0;
    for (int32_t b = 0; b < kBuiltinsPerCall; ++b)
    {
        ProfilerScope call(PROFILE_KIND_BUILTIN, g_builtins[b]);
        RValue result;
        Code_Function_Call(g_builtins[b], &result, nullptr, nullptr, 2, args);
        total += result.val;
    }
    g_sink = g_sink + total;
}

// The byte-code script of the second frame: hypot(3, 4), lerp of that to 2, clamp of that to 10,
// three built-in calls from byte code.
const char* const kProfilerWork = "push.d 4.0\nconv.d.v\npush.d 3.0\nconv.d.v\ncall.i bench_hypot #2\n"
                                  "push.d 2.0\nconv.d.v\ncall.i bench_lerp #2\n"
                                  "push.d 10.0\nconv.d.v\ncall.i bench_clamp #2\n"
                                  "ret.v\n";
int32_t g_workScript = -1;

void RegisterProfilerBuiltins()
{
    Code_Function_Add("bench_hypot", Hypot, 2);
    Code_Function_Add("bench_lerp", Lerp, 2);
    Code_Function_Add("bench_clamp", Clamp, 2);
}

std::vector<uint8_t>& ProfilerGameFile()
{
    static std::vector<uint8_t> file;
    return file;
}

bool LoadProfilerGame()
{
    datafile::AssembledGame game;
    game.functions = {{"qfl_Script_work", kProfilerWork}};
    ProfilerGameFile() = game.Build();
    if (!datafile::LoadByteCodeGame(ProfilerGameFile(), RegisterProfilerBuiltins)) return false;
    const char* names[kBuiltinsPerCall] = {"bench_hypot", "bench_lerp", "bench_clamp"};
    for (int32_t b = 0; b < kBuiltinsPerCall; ++b)
        if (!Code_Function_Find(names[b], &g_builtins[b])) return false;
    g_workScript = Script_FindId("work");
    return g_workScript >= 0;
}

// The compiled shape: each script call and its built-in calls measured where the code runner and
// the byte-code machine measure them.
void CompiledCalls()
{
    for (int32_t i = 0; i < kScriptCalls; ++i)
        ScriptCall(i % 64, static_cast<double>(i));
}

// The same measurements holding no work: the profiled frame's measured total is then the error of
// the residual the profiler subtracts, apart from any work around the pairs.
void EmptyCalls()
{
    for (int32_t i = 0; i < kScriptCalls; ++i)
    {
        ProfilerScope run(PROFILE_KIND_CODE, i % 64);
        for (int32_t b = 0; b < kBuiltinsPerCall; ++b)
        {
            ProfilerScope call(PROFILE_KIND_BUILTIN, g_builtins[b]);
        }
    }
}
// The byte-code shape: each call runs the script's code object, measured by the engine's own call
// sites (the code run and each built-in call from byte code).
void ByteCodeCalls()
{
    for (int32_t i = 0; i < kScriptCalls; ++i)
    {
        RValue result;
        Script_Perform(g_workScript, g_pGlobal, g_pGlobal, 0, &result, nullptr);
        g_sink = g_sink + result.val;
    }
}

// One frame: wall microseconds; the profiler's measured frame total (ms) comes through its data.
double Frame(bool profiled, void (*body)())
{
    g_Profiler.SetEnabled(profiled);
    const auto start = Clock::now();
    g_Profiler.BeginFrame();
    body();
    g_Profiler.EndFrame();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The profiled frame's measured total (us) from the debugger data of one frame; below 0 when the
// data holds another count of frames.
double MeasuredFrameMicros()
{
    std::vector<uint8_t> data;
    g_Profiler.WriteDebugData(data);
    int32_t frames = 0;
    float totalMs = 0.0f;
    std::memcpy(&frames, data.data(), 4);
    if (frames != 1) return -1.0;
    std::memcpy(&totalMs, data.data() + 4, 4);
    return static_cast<double>(totalMs) * 1000.0;
}

constexpr int32_t kProfilerRounds = 41;

void ProfilerFrames(const char* name, void (*body)(), bool holdsWork = true)
{
    for (int32_t i = 0; i < 5; ++i)
    {
        Frame(false, body);
        Frame(true, body);
    }
    std::vector<uint8_t> drained;
    g_Profiler.WriteDebugData(drained);

    // Rounds of one unprofiled and one profiled frame, their order alternating from round to
    // round; each round's ratio compares two frames run under the same load, and the median round
    // is printed.
    std::vector<double> plain, profiledWall, measured, ratios, excess, residuals;
    for (int32_t round = 0; round < kProfilerRounds; ++round)
    {
        double p = 0.0, w = 0.0, m = 0.0;
        if (round % 2 == 0)
        {
            p = Frame(false, body);
            w = Frame(true, body);
            m = MeasuredFrameMicros();
        }
        else
        {
            w = Frame(true, body);
            m = MeasuredFrameMicros();
            p = Frame(false, body);
        }
        residuals.push_back(Profiler::PairResidualNanos());
        if (m < 0.0 || p <= 0.0) continue;
        plain.push_back(p);
        profiledWall.push_back(w);
        measured.push_back(m);
        ratios.push_back(m / p);
        excess.push_back((m - p) * 1000.0 / (static_cast<double>(kScriptCalls) * (1 + kBuiltinsPerCall)));
    }
    const double plainUs = Median(plain), wallUs = Median(profiledWall), measuredUs = Median(measured);
    const double pairs = static_cast<double>(kScriptCalls) * (1 + kBuiltinsPerCall);
    std::vector<double> sortedRatios = ratios;
    std::sort(sortedRatios.begin(), sortedRatios.end());
    const auto quartile = [&](size_t q)
    { return sortedRatios.empty() ? 0.0 : sortedRatios[(sortedRatios.size() - 1) * q / 4]; };
    std::printf(
        "profiler frame, %s: %d script calls x %d built-ins (%.0f Push/Pop pairs), %zu alternating rounds\n",
        name, kScriptCalls, kBuiltinsPerCall, pairs, ratios.size());
    std::printf("  unprofiled frame wall time:    %.1f us (median)\n", plainUs);
    std::printf("  profiled frame wall time:      %.1f us (%.1f ns per Push/Pop pair)\n", wallUs,
                (wallUs - plainUs) * 1000.0 / pairs);
    std::printf(
        "  profiled frame measured total: %.1f us (residual per pair %.1f .. %.1f ns over the rounds, "
        "inner %.1f ns; counter clock %s)\n",
        measuredUs, *std::min_element(residuals.begin(), residuals.end()),
        *std::max_element(residuals.begin(), residuals.end()), Profiler::InnerResidualNanos(),
        host::Clock_CounterInUse() ? "on" : "off");
    std::printf("  measured less unprofiled per pair, median round: %.1f ns (aim: 0)\n", Median(excess));
    if (holdsWork)
        std::printf(
            "  ratio measured / unprofiled, median round: %.3f (quartiles %.3f .. %.3f; aim: within 5%%, "
            "0.95 .. 1.05)\n",
            quartile(2), quartile(1), quartile(3));
}

// The overlay's frame with 12 timing markers (Total and 11 of the frame's own).
void OverlayFrame()
{
    Start_Frame();
    for (int32_t m = 0; m < 11; ++m)
    {
        DebugOverlay_TimingBegin(0xff000000u | static_cast<uint32_t>(m * 0x151515), "Marker");
        g_sink = g_sink + std::sqrt(static_cast<double>(m));
        DebugOverlay_TimingEnd();
    }
    End_Frame(0);
}

struct OverlayFigures
{
    int32_t commands = 0, vertices = 0;
    double micros = 0.0;
    double cpuMicros = 0.0; // the frame's own work, the rasteriser's not waited for
};

OverlayFigures TimeOverlay(uint32_t flags)
{
    g_DebugFlags = flags;
    for (int32_t i = 0; i < 3; ++i)
        OverlayFrame();
    std::vector<double> times, cpuTimes;
    for (int32_t run = 0; run < 25; ++run)
    {
        host::g_GL.Finish();
        const auto start = Clock::now();
        for (int32_t i = 0; i < 10; ++i)
            OverlayFrame();
        host::g_GL.Finish();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 10.0);
        // A single frame's work before the rasteriser: it is not waited for until the next Finish.
        const auto single = Clock::now();
        OverlayFrame();
        cpuTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - single).count());
        host::g_GL.Finish();
    }
    OverlayFigures f;
    f.micros = Median(times);
    f.cpuMicros = Median(cpuTimes);
    if (const ImDrawData* data = ImGui::GetDrawData(); data != nullptr && data->Valid)
    {
        for (int32_t n = 0; n < data->CmdListsCount; ++n)
            f.commands += data->CmdLists[n]->CmdBuffer.Size;
        f.vertices = data->TotalVtxCount;
    }
    return f;
}

bool OverlayFrames()
{
    constexpr int32_t kWidth = 1024, kHeight = 768;
    std::string error;
    if (!ES2Renderer_CreateSurface(kWidth, kHeight, &error))
    {
        std::fprintf(stderr, "bench_Profiler: %s\n", error.c_str());
        return false;
    }
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0)) return false;
    // Full histories: the FPS window keeps 2000 points per marker, the Memory window 999 samples.
    const uint32_t open = DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_MAIN | DEBUG_OVERLAY_MEMORY;
    g_DebugFlags = open;
    for (int32_t i = 0; i < 2010; ++i)
        OverlayFrame();
    const OverlayFigures with = TimeOverlay(open);
    const OverlayFigures without = TimeOverlay(DEBUG_OVERLAY_SHOWN);
    std::printf("overlay frame, 12 markers, medians of 25 x 10 frames to glFinish (and of 25 single frames' "
                "own work)\n");
    std::printf(
        "  with FPS and Memory (full histories): %d commands, %d vertices, %.1f us (own work %.1f us)\n",
        with.commands, with.vertices, with.micros, with.cpuMicros);
    std::printf(
        "  without them:                         %d commands, %d vertices, %.1f us (own work %.1f us)\n",
        without.commands, without.vertices, without.micros, without.cpuMicros);
    std::printf("  ratio with / without: %.2f (aim: at most 3); own work only: %.2f\n",
                with.micros / without.micros, with.cpuMicros / without.cpuMicros);
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return true;
}
} // namespace

// Arguments: "profiler" runs only the profiler frames, "overlay" only the overlay frames.
int main(int argc, char** argv)
{
    const bool profilerRow = argc < 2 || std::strcmp(argv[1], "overlay") != 0;
    const bool overlayRow = argc < 2 || std::strcmp(argv[1], "profiler") != 0;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    Variable_BuiltIn_Init();
    if (!LoadProfilerGame())
    {
        std::fprintf(stderr, "bench_Profiler: the byte-code game did not load\n");
        return 1;
    }
    g_Profiler.Init(nullptr, 0);
    if (profilerRow)
    {
        ProfilerFrames("compiled calls", CompiledCalls);
        ProfilerFrames("byte-code calls", ByteCodeCalls);
        ProfilerFrames("measurements holding nothing", EmptyCalls, false);
    }
    g_Profiler.Free();
    g_ProfilerActive = false;
    datafile::FreeByteCodeGame();
    return !overlayRow || OverlayFrames() ? 0 : 1;
}
