// Render-state churn of one frame: 10,000 states set and set back (which must cost no GL call)
// and 1,000 real blend changes, each flushed by a draw, through the render state manager; beside
// it the same 1,000 blend changes issued straight through the GL call table. Prints the time per
// state set, the GL calls each way and the ratio of the two frame times. The two sides run in
// alternating rounds, so a change in the machine's load or clock falls on both; under callgrind
// started with --collect-atstart=no each side's frames are collected into a dump part of their own.
// RENDERSTATE_BENCH_ROUNDS sets the number of rounds (for a profiler that needs a longer run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFrameCounts.h"

#include "App/ES2Renderer.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Platform/MemoryManager.h"
#include "host/GLRecorder.h"

namespace
{
constexpr int kDraws = 1000;
constexpr int kPairsPerDraw = 10;

// Blend factors that alternate, so every draw's change is real.
uint32_t DrawSource(int draw)
{
    return draw % 2 == 0 ? 2u : 5u;
}

void ManagerFrame()
{
    RenderStateManager& states = g_RenderStateManager;
    for (int draw = 0; draw < kDraws; ++draw)
    {
        for (int pair = 0; pair < kPairsPerDraw; ++pair)
        {
            states.SetRenderState(RS_ZTESTENABLE, 1);
            states.SetRenderState(RS_ZTESTENABLE, 0);
        }
        states.SetRenderState(RS_SRCBLEND, DrawSource(draw));
        GR_Batch_Flush();
    }
}

void DirectFrame()
{
    for (int draw = 0; draw < kDraws; ++draw)
        host::g_GL.BlendFuncSeparate(draw % 2 == 0 ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

double RenderStateBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int RenderStateBenchRounds()
{
    const char* text = std::getenv("RENDERSTATE_BENCH_ROUNDS");
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 21;
}

template <typename Frame> size_t GLCallsPerFrame(Frame frame)
{
    host::GLRecorder recorder;
    recorder.SetLogging(false);
    frame();
    return recorder.Total();
}
} // namespace

int main()
{
    MemoryManager_Init();
    std::string error;
    if (!ES2Renderer_CreateSurface(64, 64, &error))
    {
        std::fprintf(stderr, "bench_RenderState: %s\n", error.c_str());
        return 1;
    }
    if (!GR_D3D_Init(nullptr, 64, 64, 0)) return 1;

    const size_t managerCalls = GLCallsPerFrame(ManagerFrame);
    const size_t directCalls = GLCallsPerFrame(DirectFrame);
    Bench_CollectInstructions("manager", 100, ManagerFrame);
    Bench_CollectInstructions("direct", 100, DirectFrame);
    // Rounds of 10 frames, the sides alternating and each round finished by glFinish inside its
    // own timing; each side's figure is the median of its rounds.
    constexpr int kFramesPerRound = 10;
    const int rounds = RenderStateBenchRounds();
    ManagerFrame();
    DirectFrame();
    host::g_GL.Finish();
    std::vector<double> managerRounds;
    std::vector<double> directRounds;
    for (int round = 0; round < rounds; ++round)
    {
        const auto timeRound = [&](void (*frame)())
        {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kFramesPerRound; ++i)
                frame();
            host::g_GL.Finish();
            const auto end = std::chrono::steady_clock::now();
            return std::chrono::duration<double, std::nano>(end - start).count() / kFramesPerRound;
        };
        managerRounds.push_back(timeRound(ManagerFrame));
        directRounds.push_back(timeRound(DirectFrame));
    }
    const double manager = RenderStateBenchMedian(managerRounds);
    const double direct = RenderStateBenchMedian(directRounds);
    const int sets = kDraws * (kPairsPerDraw * 2 + 1);
    std::printf("render-state churn per frame (%d state sets, %d real blend changes, %d draws)\n", sets,
                kDraws, kDraws);
    std::printf("  manager: %.0f ns per frame, %.2f ns per set, %zu GL calls\n", manager, manager / sets,
                managerCalls);
    std::printf("  direct:  %.0f ns per frame, %zu GL calls (the real changes only)\n", direct, directCalls);
    std::printf("  ratio manager / direct: %.2f (aim: at most 1.5; medians of %d alternating rounds)\n",
                manager / direct, rounds);
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return managerCalls == static_cast<size_t>(kDraws) ? 0 : 1;
}
