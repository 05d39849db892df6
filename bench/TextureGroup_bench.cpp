// Texture groups and vertex buffers. First: the time to the first frame at which a dynamic group of
// 8 PNG pages of 1024 x 1024 is fetched (read, decoded on the job manager's workers and uploaded by
// the loader's per-frame service; frames counted), beside reading, decoding and uploading the same
// files in one main-thread loop in the same run. Second: a frozen vertex buffer of 10,000 quads
// drawn from its GL buffer, beside the same vertices copied through the vertex batch; microseconds
// per frame, both timed to glFinish. Prints each figure and the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "App/ES2Renderer.h"
#include "Buffer/Buffer_Vertex.h"
#include "DataFile/DataFileWriter.h"
#include "DataFile/ImageEncoders.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/Image_Decode.h"
#include "IO/LoadSave_Files.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "TestGame.h"
#include "TextureGroupGame.h"
#include "host/GLTable.h"

namespace
{
using host::g_GL;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int32_t kPages = 8;
constexpr int32_t kPageSize = 1024;
constexpr int32_t kQuads = 10000;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// A page whose PNG does not compress to nothing.
std::vector<uint8_t> PagePng(int32_t seed)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kPageSize) * kPageSize * 4);
    uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        state = state * 1664525u + 1013904223u;
        const uint32_t x = static_cast<uint32_t>((i / 4) % kPageSize), y = static_cast<uint32_t>((i / 4) / kPageSize);
        rgba[i] = static_cast<uint8_t>(x + (state >> 29));
        rgba[i + 1] = static_cast<uint8_t>(y);
        rgba[i + 2] = static_cast<uint8_t>((x ^ y) + seed * 16);
        rgba[i + 3] = 255;
    }
    return datafile::EncodePNG(rgba, kPageSize, kPageSize);
}

std::string PageName(int32_t i)
{
    return "pages/level_" + std::to_string(i) + ".png";
}

// The loader: the frames until the group is fetched, and their time.
double LoaderSeconds(int32_t* frames)
{
    for (int32_t i = 0; i < kPages; ++i)
        GR_Texture_Free(GR_Texture_PageOfTXTR(i));
    GR_TextureGroup_UpdateStatus(0);
    TextureLoadManager* manager = TextureLoadManager_Get();
    const Clock::time_point start = Clock::now();
    manager->LoadGroup(0, true, true);
    *frames = 0;
    // A frame is the loader's service and a short wait for the rest of a fast frame (1 ms), so the
    // workers' completions do not queue behind a main thread that only spins on the loader's lock.
    while (GR_TextureGroup_GetStatus(0) != TEXTURE_GROUP_STATUS_FETCHED && *frames < 100000)
    {
        manager->Update();
        ++*frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_GL.Finish();
    return Seconds(start);
}

// The same files read, decoded and uploaded one after the other on the main thread.
double MainLoopSeconds()
{
    std::vector<CGLTexture*> textures;
    const Clock::time_point start = Clock::now();
    for (int32_t i = 0; i < kPages; ++i)
    {
        int32_t size = 0;
        uint8_t* bytes = LoadSave_ReadBundleFile(PageName(i).c_str(), &size);
        int32_t w = 0, h = 0;
        uint8_t* pixels = ReadPNG(bytes, static_cast<uint32_t>(size), &w, &h, nullptr);
        CGLTexture* texture =
            CreateTextureFromPixels(pixels, static_cast<uint32_t>(w * h * 4), w, h, nullptr, 6, 0);
        PrefetchTexture(texture);
        textures.push_back(texture);
        MemoryManager::Free(pixels);
        MemoryManager::Free(bytes);
    }
    g_GL.Finish();
    const double seconds = Seconds(start);
    for (CGLTexture* texture : textures)
        DeleteTexture(texture);
    return seconds;
}

struct QuadVertex
{
    float x, y;
    uint32_t colour;
    float u, v;
};

std::vector<QuadVertex> QuadVertices()
{
    std::vector<QuadVertex> v;
    v.reserve(kQuads * 6);
    for (int32_t i = 0; i < kQuads; ++i)
    {
        const float x = static_cast<float>((i * 7) % (kWidth - 4)), y = static_cast<float>((i * 3) % (kHeight - 4));
        for (auto [dx, dy] : {std::pair{0.f, 0.f}, {4.f, 0.f}, {4.f, 4.f}, {4.f, 4.f}, {0.f, 4.f}, {0.f, 0.f}})
            v.push_back({x + dx, y + dy, 0xFFFFFFFFu, dx / 4, dy / 4});
    }
    return v;
}

template <typename Frame> double SecondsPerFrame(Frame frame, int32_t frames)
{
    frame();
    g_GL.Finish();
    const Clock::time_point start = Clock::now();
    for (int32_t i = 0; i < frames; ++i)
        frame();
    g_GL.Finish();
    return Seconds(start) / frames;
}
} // namespace

int main()
{
    MemoryManager_Init();
    std::string error;
    if (!ES2Renderer_CreateSurface(kWidth, kHeight, &error))
    {
        std::fprintf(stderr, "bench_TextureGroup: %s\n", error.c_str());
        return 1;
    }
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0)) return 1;
    JobManager_Start();
    TextureLoadManager_Create();

    {
        texgroup::Folders folders;
        texgroup::Game game;
        game.groups.push_back({"level", "pages", ".png", 1, {}, {}, {}, {}});
        for (int32_t i = 0; i < kPages; ++i)
        {
            game.groups[0].pages.push_back(static_cast<uint32_t>(i));
            game.pages.push_back(texgroup::External(static_cast<uint32_t>(i), kPageSize, kPageSize));
            folders.Bundle(PageName(i), PagePng(i));
        }
        const std::vector<uint8_t> file = texgroup::Build(game);
        if (!testgame::Load(file, testgame::Textures | testgame::TextureGroups)) return 1;
        double loader = 1e9, mainLoop = 1e9;
        int32_t frames = 0;
        for (int32_t run = 0; run < 3; ++run)
        {
            loader = std::min(loader, LoaderSeconds(&frames));
            mainLoop = std::min(mainLoop, MainLoopSeconds());
        }
        std::printf("dynamic group of %d PNG pages of %dx%d (%d workers)\n", kPages, kPageSize, kPageSize,
                    g_JobManager->WorkerCount());
        std::printf("  loader: %.1f ms to the first fetched frame, %d frames\n", loader * 1e3, frames);
        std::printf("  main-thread loop: %.1f ms\n", mainLoop * 1e3);
        std::printf("  ratio loader / main-thread loop: %.2f\n", loader / mainLoop);
        TextureLoadManager_Destroy();
        testgame::Remove();
        TextureGroup_Clear();
        GR_Texture_FreeAll();
    }

    VertexFormat_Begin();
    VertexFormat_Add(VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
    VertexFormat_Add(VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
    VertexFormat_Add(VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
    const uint32_t format = VertexFormat_End();
    const std::vector<QuadVertex> vertices = QuadVertices();
    const uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(QuadVertex));
    CVertexBuffer buffer;
    if (!VertexBuffer_InitGL(&buffer, format, bytes, 0)) return 1;
    VertexBuffer_UploadGL(&buffer, reinterpret_cast<const uint8_t*>(vertices.data()), bytes);
    const int32_t count = static_cast<int32_t>(vertices.size());
    auto frozen = [&] { GR_VertexBuffer_Draw(4, count, 0, format, nullptr, &buffer); };
    auto copied = [&]
    {
        // Unfrozen buffers go through the batch in runs below its limit.
        for (int32_t at = 0; at < count;)
        {
            const int32_t run = std::min(count - at, 16380);
            void* to = GR_Batch_AllocVerts(4, nullptr, format, run);
            std::memcpy(to, vertices.data() + at, static_cast<size_t>(run) * sizeof(QuadVertex));
            at += run;
        }
        GR_Batch_Flush();
    };
    double frozenSeconds = 1e9, copiedSeconds = 1e9;
    for (int32_t run = 0; run < 5; ++run)
    {
        frozenSeconds = std::min(frozenSeconds, SecondsPerFrame(frozen, 20));
        copiedSeconds = std::min(copiedSeconds, SecondsPerFrame(copied, 20));
    }
    std::printf("%d quads of a registered format\n", kQuads);
    std::printf("  frozen vertex buffer: %.1f us per frame\n", frozenSeconds * 1e6);
    std::printf("  copied through the batch: %.1f us per frame\n", copiedSeconds * 1e6);
    std::printf("  ratio frozen / batch: %.2f\n", frozenSeconds / copiedSeconds);
    VertexBuffer_DeleteGL(&buffer);
    VertexFormat_FreeAll();
    delete g_JobManager;
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return 0;
}
