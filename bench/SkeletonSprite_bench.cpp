// A skeleton sprite's frame: CSkeletonInstance::Update (image frame to animation time, apply, world
// transform and bounds) and CSkeletonSprite::Render (world vertices into the vertex batch) of a
// 50-bone, 30-slot skeleton with one region per slot, animating (a new frame each time) and idle
// (the same pose again), beside the runtime alone doing the same pose's work: advance, apply,
// world transform and every region's world vertices. The batch is emptied undrawn after each frame,
// so both sides measure CPU work only. Prints main-thread CPU microseconds per frame, the ratio
// engine / runtime, and idle updates as a share of animating ones.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAnimationState.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "App/ES2Renderer.h"
#include "Code/Code_GC.h"
#include "DataFile/DataFileWriter.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"

namespace
{
constexpr int kBones = 50;
constexpr int kSlots = 30;
constexpr int kFrames = 20000;
constexpr int kRuns = 5;

double SkeletonBenchThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Bones in a tree (each hangs from the one five before it), a region on every slot, one looping
// 2-second animation turning every bone.
std::string SkeletonBenchJson()
{
    std::string json = "{\"bones\": [{\"name\": \"b0\"}";
    for (int i = 1; i < kBones; ++i)
        json += ", {\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" +
                std::to_string(i < 5 ? 0 : i - 5) +
                "\", \"x\": 3, \"rotation\": " + std::to_string(i * 7 % 90) + "}";
    json += "], \"slots\": [";
    for (int i = 0; i < kSlots; ++i)
        json += std::string(i ? ", " : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" +
                std::to_string(i * kBones / kSlots) + "\", \"attachment\": \"r\"}";
    json += "], \"skins\": [{\"name\": \"default\", \"attachments\": {";
    for (int i = 0; i < kSlots; ++i)
        json += std::string(i ? ", " : "") + "\"s" + std::to_string(i) +
                "\": {\"r\": {\"width\": 8, \"height\": 8}}";
    json += "}}], \"animations\": {\"a\": {\"bones\": {";
    for (int i = 0; i < kBones; ++i)
        json += std::string(i ? ", " : "") + "\"b" + std::to_string(i) +
                "\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 1, \"angle\": " +
                std::to_string(10 + i) + "}, {\"time\": 2, \"angle\": 0}]}";
    return json + "}}}}";
}

constexpr char kSkeletonBenchAtlas[] = "page.png\nsize: 64, 64\nr\n  xy: 0, 0\n  size: 8, 8\n";

CSkeletonSprite* SkeletonBenchSprite(CSprite* sprite)
{
    const std::string json = SkeletonBenchJson();
    const std::string atlas = kSkeletonBenchAtlas;
    std::vector<uint8_t> block = datafile::ScrambleSkeletonText(json, SKELETON_TEXT_SEED);
    const std::vector<uint8_t> a = datafile::ScrambleSkeletonText(atlas, SKELETON_TEXT_SEED);
    block.insert(block.end(), a.begin(), a.end());
    const uint32_t record[3] = {64, 64, 0};
    block.insert(block.end(), reinterpret_cast<const uint8_t*>(record),
                 reinterpret_cast<const uint8_t*>(record + 3));
    return new CSkeletonSprite(block.data(), static_cast<uint32_t>(json.size()),
                               static_cast<uint32_t>(atlas.size()), 1, sprite);
}

// The fastest of the runs, in microseconds per frame.
template <typename Frame> double SkeletonBenchMicros(Frame frame)
{
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run)
    {
        const double start = SkeletonBenchThreadSeconds();
        for (int f = 0; f < kFrames; ++f)
            frame(f);
        best = std::min(best, (SkeletonBenchThreadSeconds() - start) / kFrames * 1e6);
    }
    return best;
}
} // namespace

int main()
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    std::string error;
    if (!ES2Renderer_CreateSurface(320, 180, &error))
    {
        std::fprintf(stderr, "bench_SkeletonSprite: %s\n", error.c_str());
        return 1;
    }
    if (!GR_D3D_Init(nullptr, 320, 180, 0)) return 1;
    GC_SetEnabled(false);
    SkeletonAnimation_Install();
    GR_View_Apply2D(0, 0, 320, 180, 0);
    g_FrameRate.Init(60);
    const std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
    const int32_t page = GR_Texture_Create(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()),
                                           static_cast<uint32_t>(pixels.size() * 4), 6, 0);
    if (page < 0) return 1;
    TPageEntry entry = {0, 0, 64, 64, 0, 0, 64, 64, 64, 64, static_cast<int16_t>(page)};
    CSprite sprite;
    sprite.frameItems = {&entry};
    sprite.skeleton = SkeletonBenchSprite(&sprite);
    if (!sprite.skeleton->IsValid())
    {
        std::fprintf(stderr, "bench_SkeletonSprite: %s\n", Skel_GetError());
        return 1;
    }
    CSkeletonSprite* data = sprite.skeleton;
    const float length = 120; // 2 s at 60 frames per second

    CSkeletonInstance animating(data);
    const auto engineFrame = [&](int f, bool idle, bool render)
    {
        const float frame = idle ? 7.0f : static_cast<float>(f % static_cast<int>(length));
        animating.Update(nullptr, nullptr, frame, 160, 90, 1, 1, 0);
        if (render) data->Render(animating.skeleton, 0xFFFFFF, 1, 0, 160, 90);
        GR_Batch_Reset();
    };
    const double engine = SkeletonBenchMicros([&](int f) { engineFrame(f, false, true); });
    const double engineIdle = SkeletonBenchMicros([&](int f) { engineFrame(f, true, true); });
    const double update = SkeletonBenchMicros([&](int f) { engineFrame(f, false, false); });
    const double updateIdle = SkeletonBenchMicros([&](int f) { engineFrame(f, true, false); });

    // The runtime alone: the same skeleton data, advanced a frame at a time.
    Skel_SetYDown(true);
    SkelSkeleton* skeleton = SkelSkeleton::Create(data->skeletonData);
    SkelAnimationStateData* stateData = SkelAnimationStateData::Create(data->skeletonData);
    SkelAnimationState* state = SkelAnimationState::Create(stateData);
    state->SetAnimationByName(0, "a", true);
    skeleton->x = 160, skeleton->y = 90;
    std::vector<float> world(8 * kSlots);
    const double runtime = SkeletonBenchMicros(
        [&](int)
        {
            state->Update(1 / 60.0f);
            state->Apply(skeleton);
            skeleton->UpdateWorldTransform();
            float* out = world.data();
            for (const SkelSlot* slot : skeleton->drawOrder)
                if (slot->attachment != nullptr && slot->attachment->type == SKEL_ATTACHMENT_REGION)
                    static_cast<const SkelRegionAttachment*>(slot->attachment)
                        ->ComputeWorldVertices(slot->bone, out, 0, 2),
                        out += 8;
            asm volatile("" : : "r"(world.data()) : "memory");
        });

    std::printf("skeleton sprite of %d bones and %d slots (one region each), %d frames x %d runs\n", kBones,
                kSlots, kFrames, kRuns);
    std::printf("  engine Update + Render, animating: %.2f us per frame\n", engine);
    std::printf("  engine Update + Render, idle:      %.2f us per frame\n", engineIdle);
    std::printf("  runtime advance + apply + world transform + world vertices: %.2f us per frame\n", runtime);
    std::printf("  ratio engine / runtime (animating): %.2f\n", engine / runtime);
    std::printf("  engine Update alone: animating %.2f us, idle %.3f us, idle share %.1f%%\n", update,
                updateIdle, 100.0 * updateIdle / update);

    SkelAnimationState::Dispose(state);
    SkelAnimationStateData::Dispose(stateData);
    SkelSkeleton::Dispose(skeleton);
    sprite.Clear();
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return 0;
}
