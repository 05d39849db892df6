// One skeleton update of the skeletal-animation runtime (advance, apply, world transform) for a
// 50-bone, 30-slot skeleton with two tracks each crossfading between two animations, against a
// plain loop over the same 50 affine compositions (each bone's local transform from its rotation,
// scale and position, composed with its parent's). Prints microseconds per update of each, their
// ratio, and the runtime's allocations per update in steady state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAnimationState.h"
#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/Runtime/SkelJson.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "BenchRatio.h"

namespace
{
constexpr int kBones = 50;
constexpr int kSlots = 30;

long g_SkelBenchAllocations = 0;

void* SkelBenchAllocate(size_t size, const char*, int)
{
    ++g_SkelBenchAllocations;
    return std::malloc(size);
}
void* SkelBenchReallocate(void* block, size_t size, const char*, int)
{
    ++g_SkelBenchAllocations;
    return std::realloc(block, size);
}

std::string SkelBenchKeys(const char* value, int bone, float scale)
{
    std::string keys = "[";
    for (int k = 0; k < 4; ++k)
    {
        char key[160];
        std::snprintf(key, sizeof(key), "%s{\"time\": %g, %s}", k ? ", " : "", k * 0.5,
                      std::string(value).replace(std::string(value).find('#'), 1,
                                                 std::to_string((k * 7 + bone) % 5 * scale)).c_str());
        keys += key;
    }
    return keys + "]";
}

// Bones in a tree (each hangs from the one five before it); each animation turns every bone and
// moves and scales a fifth of them, and fades a third of the slots.
std::string SkelBenchJson()
{
    std::string json = "{\"skeleton\": {\"spine\": \"3.8.99\"}, \"bones\": [{\"name\": \"b0\"}";
    for (int i = 1; i < kBones; ++i)
        json += ", {\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string(i < 5 ? 0 : i - 5) +
                "\", \"x\": 3, \"rotation\": " + std::to_string(i * 7 % 90) + "}";
    json += "], \"slots\": [";
    for (int i = 0; i < kSlots; ++i)
        json += std::string(i ? ", " : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" +
                std::to_string(i * kBones / kSlots) + "\", \"attachment\": \"r\"}";
    json += "], \"skins\": [{\"name\": \"default\", \"attachments\": {";
    for (int i = 0; i < kSlots; ++i)
        json += std::string(i ? ", " : "") + "\"s" + std::to_string(i) + "\": {\"r\": {\"width\": 8, \"height\": 8}}";
    json += "}}], \"animations\": {";
    const char* names[] = {"a", "b", "c", "d"};
    for (int a = 0; a < 4; ++a)
    {
        json += std::string(a ? ", " : "") + "\"" + names[a] + "\": {\"bones\": {";
        for (int i = 0; i < kBones; ++i)
        {
            json += std::string(i ? ", " : "") + "\"b" + std::to_string(i) + "\": {\"rotate\": " +
                    SkelBenchKeys("\"angle\": #", i + a, 20);
            if (i % 5 == a)
                json += ", \"translate\": " + SkelBenchKeys("\"x\": #, \"y\": 1", i, 2) +
                        ", \"scale\": " + SkelBenchKeys("\"x\": 1, \"y\": #", i, 0.1f);
            json += "}";
        }
        json += "}, \"slots\": {";
        for (int i = a; i < kSlots; i += 3)
            json += std::string(i != a ? ", " : "") + "\"s" + std::to_string(i) +
                    "\": {\"color\": [{\"time\": 0, \"color\": \"ffffffff\"}, {\"time\": 1.5, \"color\": \"80808080\"}]}";
        json += "}}";
    }
    return json + "}}";
}

struct SkelBenchScene
{
    SkelAtlas* atlas;
    SkelJson* json;
    SkelSkeletonData* data;
    SkelSkeleton* skeleton;
    SkelAnimationStateData* stateData;
    SkelAnimationState* state;

    SkelBenchScene()
    {
        const char atlasText[] = "page.png\nsize: 64, 64\nr\n  xy: 0, 0\n  size: 8, 8\n";
        atlas = SkelAtlas::Read(atlasText, sizeof(atlasText) - 1, "", nullptr);
        json = SkelJson::Create(atlas);
        std::string text = SkelBenchJson();
        data = json->ReadSkeletonData(text.data(), text.size());
        if (data == nullptr)
        {
            std::fprintf(stderr, "bench skeleton: %s\n", json->error);
            std::exit(1);
        }
        skeleton = SkelSkeleton::Create(data);
        stateData = SkelAnimationStateData::Create(data);
        // Mixes long enough that both tracks crossfade all through the run.
        stateData->defaultMix = 1e6f;
        state = SkelAnimationState::Create(stateData);
        state->SetAnimationByName(0, "a", true);
        state->SetAnimationByName(1, "c", true);
        Step();
        state->SetAnimationByName(0, "b", true);
        state->SetAnimationByName(1, "d", true);
        for (int i = 0; i < 10; ++i) Step();
    }
    ~SkelBenchScene()
    {
        SkelAnimationState::Dispose(state);
        SkelAnimationStateData::Dispose(stateData);
        SkelSkeleton::Dispose(skeleton);
        SkelSkeletonData::Dispose(data);
        SkelJson::Dispose(json);
        SkelAtlas::Dispose(atlas);
    }
    void Step()
    {
        state->Update(1 / 60.0f);
        state->Apply(skeleton);
        skeleton->UpdateWorldTransform();
    }
};

void SkeletonUpdate(benchmark::State& s)
{
    SkelBenchScene scene;
    long before = g_SkelBenchAllocations;
    for (auto _ : s)
    {
        scene.Step();
        benchmark::DoNotOptimize(scene.skeleton->bones[kBones - 1]->worldX);
    }
    s.counters["allocations_per_update"] = static_cast<double>(g_SkelBenchAllocations - before) / s.iterations();
    s.SetItemsProcessed(s.iterations());
}

// The same bones' compositions with nothing else: local rotation, scale and position to a matrix,
// times the parent's.
struct BareBone
{
    int parent;
    float x, y, rotation, scaleX, scaleY;
    float a, b, c, d, worldX, worldY;
};

void BareCompositions(benchmark::State& s)
{
    SkelBenchScene scene;
    std::vector<BareBone> bones;
    for (SkelBone* bone : scene.skeleton->bones)
        bones.push_back({bone->parent ? bone->parent->data->index : -1, bone->x, bone->y, bone->rotation,
                         bone->scaleX, bone->scaleY, 1, 0, 0, 1, 0, 0});
    float turn = 0;
    for (auto _ : s)
    {
        turn += 0.01f;
        for (BareBone& bone : bones)
        {
            // The Y axis is the X axis turned a quarter: (-sin, cos).
            float rx = (bone.rotation + turn) * 0.017453292f, cosine = std::cos(rx), sine = std::sin(rx);
            float la = cosine * bone.scaleX, lb = -sine * bone.scaleY;
            float lc = sine * bone.scaleX, ld = cosine * bone.scaleY;
            if (bone.parent < 0)
            {
                bone.a = la, bone.b = lb, bone.c = lc, bone.d = ld, bone.worldX = bone.x, bone.worldY = bone.y;
                continue;
            }
            const BareBone& p = bones[bone.parent];
            bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
            bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
            bone.a = p.a * la + p.b * lc;
            bone.b = p.a * lb + p.b * ld;
            bone.c = p.c * la + p.d * lc;
            bone.d = p.c * lb + p.d * ld;
        }
        benchmark::DoNotOptimize(bones.back().worldX);
    }
    s.SetItemsProcessed(s.iterations());
}

// Five runs each; the fastest of each is compared, which keeps the ratio steady on a busy machine.
double SkelBenchFastest(const std::vector<double>& rates)
{
    return *std::max_element(rates.begin(), rates.end());
}
BENCHMARK(SkeletonUpdate)->Repetitions(5)->ComputeStatistics("fastest", SkelBenchFastest);
BENCHMARK(BareCompositions)->Repetitions(5)->ComputeStatistics("fastest", SkelBenchFastest);
} // namespace

int main(int argc, char** argv)
{
    Skel_SetAllocator(SkelBenchAllocate, nullptr, SkelBenchReallocate);
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    double update = reporter.NsPerItem("SkeletonUpdate/repeats:5_fastest") / 1000;
    double bare = reporter.NsPerItem("BareCompositions/repeats:5_fastest") / 1000;
    if (update > 0 && bare > 0)
        std::printf("\nSkeleton update (advance, apply, world transform; 50 bones, 30 slots, two crossfading tracks): "
                    "%.2f us; the bare 50 compositions: %.2f us; ratio %.2f (aim: at most 3)\n",
                    update, bare, update / bare);
    return 0;
}
