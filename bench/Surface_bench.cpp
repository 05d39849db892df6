// 2-D camera views and surface targets. Room_SetCameraView over eight views that the camera cache
// holds, beside the same views rebuilt every call (rectangle set, orthographic matrices built,
// applied): nanoseconds per call and the ratio rebuilt / cached. Then a surface target round: push
// a 256 x 256 surface, 100 quads into it, pop, draw the surface to the back buffer; microseconds
// per round timed to glFinish, and the GL objects the rounds create once warm (expected none).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "App/ES2Renderer.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_ApplicationSurface.h"
#include "host/GLRecorder.h"
#include "host/GLTable.h"

namespace
{
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int32_t kViews = 8;

float ViewX(int32_t i)
{
    return static_cast<float>((i % kViews) * 37);
}

template <typename Step> double NanosPerCall(Step step, int32_t calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < calls; ++i)
        step(i);
    host::g_GL.Finish();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

void SurfaceRound(int32_t surface)
{
    GR_Surface_SetTarget(0, surface, -1);
    GR_Draw_Clear(0xFF000000u);
    for (int32_t q = 0; q < 100; ++q)
    {
        const float x = static_cast<float>((q * 23) % 240), y = static_cast<float>((q * 11) % 240);
        GR_Draw_Rectangle(false, x, y, x + 12, y + 12);
    }
    GR_Surface_ResetTarget();
    GR_Surface_Draw(surface, 0, 0);
    GR_Batch_Flush();
}

size_t ObjectsCreated(const host::GLRecorder& recorder)
{
    size_t n = 0;
    for (const char* name : {"GenFramebuffers", "GenTextures", "GenRenderbuffers", "CreateProgram", "CreateShader"})
        n += recorder.Count(name);
    return n;
}
} // namespace

int main()
{
    MemoryManager_Init();
    std::string error;
    if (!ES2Renderer_CreateSurface(kWidth, kHeight, &error))
    {
        std::fprintf(stderr, "bench_Surface: %s\n", error.c_str());
        return 1;
    }
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0)) return 1;
    GR_FrameBegin();

    CCamera* camera = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    auto cached = [&](int32_t i) { Room_SetCameraView(camera, ViewX(i), 10, 320, 180, 0); };
    auto rebuilt = [&](int32_t i)
    {
        camera->SetViewX(ViewX(i));
        camera->SetViewY(10);
        camera->SetViewWidth(320);
        camera->SetViewHeight(180);
        camera->SetViewAngle(0);
        camera->BuildOrtho(ViewX(i) + 160, 100);
        camera->Apply();
    };
    constexpr int32_t kCalls = 200000;
    for (int32_t i = 0; i < kViews; ++i)
        cached(i);
    double cachedNs = 1e18, rebuiltNs = 1e18;
    // The machine is shared: the best of five interleaved runs of each.
    for (int32_t run = 0; run < 5; ++run)
    {
        cachedNs = std::min(cachedNs, NanosPerCall(cached, kCalls));
        rebuiltNs = std::min(rebuiltNs, NanosPerCall(rebuilt, kCalls));
    }
    std::printf("Room_SetCameraView, %d views\n", kViews);
    std::printf("  cached:  %.1f ns per call\n", cachedNs);
    std::printf("  rebuilt: %.1f ns per call\n", rebuiltNs);
    std::printf("  ratio rebuilt / cached: %.2f\n", rebuiltNs / cachedNs);

    const int32_t surface = GR_Surface_Create(256, 256, -1, 6);
    if (surface < 0) return 1;
    for (int32_t i = 0; i < 10; ++i)
        SurfaceRound(surface);
    double roundNs = 1e18;
    for (int32_t run = 0; run < 5; ++run)
        roundNs = std::min(roundNs, NanosPerCall([&](int32_t) { SurfaceRound(surface); }, 200));
    size_t created = 0;
    {
        host::GLRecorder recorder;
        for (int32_t i = 0; i < 50; ++i)
            SurfaceRound(surface);
        created = ObjectsCreated(recorder);
    }
    std::printf("surface target round (push, 100 quads into 256x256, pop, draw)\n");
    std::printf("  %.1f us per round\n", roundNs / 1000.0);
    std::printf("  GL objects created in 50 warm rounds: %zu (aim: 0)\n", created);

    GR_Surface_FreeAll();
    GR_FrameEnd();
    GR_D3D_ReleaseResources();
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return 0;
}
