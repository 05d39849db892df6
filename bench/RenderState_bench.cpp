// Render-state churn of one frame: 10,000 states set and set back (which must cost no GL call)
// and 1,000 real blend changes, each flushed by a draw, through the render state manager; beside
// it the same 1,000 blend changes issued straight through the GL call table. Prints the time per
// state set, the GL calls each way and the ratio of the two frame times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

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

template <typename Frame> double NanosPerFrame(Frame frame, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        frame();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / frames;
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
    constexpr int kFrames = 200;
    ManagerFrame();
    DirectFrame();
    const double manager = NanosPerFrame(ManagerFrame, kFrames);
    const double direct = NanosPerFrame(DirectFrame, kFrames);
    host::g_GL.Finish();
    const int sets = kDraws * (kPairsPerDraw * 2 + 1);
    std::printf("render-state churn per frame (%d state sets, %d real blend changes, %d draws)\n", sets,
                kDraws, kDraws);
    std::printf("  manager: %.0f ns per frame, %.2f ns per set, %zu GL calls\n", manager, manager / sets,
                managerCalls);
    std::printf("  direct:  %.0f ns per frame, %zu GL calls (the real changes only)\n", direct, directCalls);
    std::printf("  ratio manager / direct: %.2f\n", manager / direct);
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return managerCalls == static_cast<size_t>(kDraws) ? 0 : 1;
}
