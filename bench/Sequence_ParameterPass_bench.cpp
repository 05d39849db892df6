// One frame's parameter pass: SequenceTrack::ApplyParameterTracks over 200 parameter tracks (100
// real position tracks and 100 colour blend tracks, 20 keyframes each, interpolated) under 100
// content tracks with warm point caches, at 1,000 head positions, beside a plain binary search and
// lerp over float arrays of the same points in the same run. Prints nanoseconds per track
// evaluation and the ratio pass / plain (aim: at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_GC.h"
#include "Code/Code_Variable.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_TrackKinds.h"

namespace
{
constexpr int32_t kPassContentTracks = 100;
constexpr int32_t kPassKeyframes = 20;
constexpr int32_t kPassHeads = 1000;
// Keyframes start at 0, 10 and so on up to 190, and the length is 200. Heads above 190 therefore
// lie past the last one and get its value without a blend.
constexpr float kPassLength = 10.0f * kPassKeyframes;
// Per content track: a position track (2 rows) and a colour track (4 rows).
constexpr int32_t kPassRowsPerContent = 6;

// Two parallel arrays of equal length, with frames ascending as the binary search in PlainValue
// requires.
struct PlainRow
{
    std::vector<float> frames;
    std::vector<float> values;
};

// g_content and g_nodes are matched by index: node c takes the results of content track c. g_plain
// holds six rows in sequence for each c.
std::vector<SequenceTrack*> g_content;
std::vector<SequenceEvalNode*> g_nodes;
std::vector<PlainRow> g_plain;
std::vector<float> g_heads;

SequenceIntPtrMap* RealChannels(float x, float y)
{
    SequenceIntPtrMap* channels = SequenceChannels_New();
    for (int32_t row = 0; row < 2; ++row)
    {
        auto* data = new SequenceRealKeyframeData();
        data->channel = row;
        data->value = row == 0 ? x : y;
        SequenceChannels_Insert(channels, data);
    }
    return channels;
}

// One channel carries the whole packed colour, yet the track exposes it as four rows, which is why
// kPassRowsPerContent counts 2 + 4.
SequenceIntPtrMap* ColourChannels(uint32_t colour)
{
    SequenceIntPtrMap* channels = SequenceChannels_New();
    auto* data = new SequenceColourKeyframeData();
    data->channel = 0;
    data->colour = colour;
    SequenceChannels_Insert(channels, data);
    return channels;
}

void PassBenchSetUp()
{
    for (int32_t c = 0; c < kPassContentTracks; ++c)
    {
        auto* content = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
        auto* position = new SequenceRealTrack();
        position->SetName("position");
        auto* blend = new SequenceColourTrack();
        blend->SetName("image_blend");
        // The casts give both elements one pointer type, as the braced list needs. The names are
        // already set here, and SetSubTypeFromName depends on them.
        for (SequenceValueTrack* t : {static_cast<SequenceValueTrack*>(position), static_cast<SequenceValueTrack*>(blend)})
        {
            SequenceTrack::SetSubTypeFromName(t);
            t->interpolation = 1;
        }
        for (int32_t k = 0; k < kPassKeyframes; ++k)
        {
            const float frame = 10.0f * static_cast<float>(k);
            // The values grow in a straight line with the frame: keyframe 3 of content track 5 has
            // x = 35 and y = 60. Each keyframe gets a channel map of its own.
            position->keyframeStore->AddKeyframe(false, RealChannels(frame + c, frame * 2), frame, 1);
            // The colours differ by keyframe and track, so there is something to blend: k = 2 and
            // c = 5 give 0xFF00001D. The largest addend is 327, so the top byte stays 0xFF.
            blend->keyframeStore->AddKeyframe(false, ColourChannels(0xFF000000u | static_cast<uint32_t>(k * 12 + c)),
                                              frame, 1);
        }
        content->AddChildAtHead(blend);
        content->AddChildAtHead(position);
        g_content.push_back(content);
        g_nodes.push_back(new SequenceEvalNode());
        // The same points as plain arrays: a position row and a colour row per content track, three
        // times over for the other rows.
        SequenceTrack::ApplyParameterTracks(content, g_nodes.back(), 0, 0, kPassLength);
        // The ApplyParameterTracks call just above must come first: it fills the point caches that
        // RowPoints and RowPointCount read here. It also means the timed pass starts with warm
        // caches.
        for (int32_t row = 0; row < kPassRowsPerContent; ++row)
        {
            // Rows 0 and 1 come from the position track, and rows 2 to 5 are rows 0 to 3 of the
            // colour track: row 4 reads colour row 2.
            SequenceValueTrack* source = row < 2 ? static_cast<SequenceValueTrack*>(position) : blend;
            const int32_t r = row < 2 ? row : row - 2;
            PlainRow plain;
            const SequenceChannelPoint* points = source->RowPoints(r);
            for (int32_t i = 0; i < source->RowPointCount(r); ++i)
            {
                plain.frames.push_back(points[i].frame);
                plain.values.push_back(points[i].value);
            }
            g_plain.push_back(std::move(plain));
        }
    }
    // 7919 shares no factor with 1,000, so the heads are all the multiples of 0.2 from 0 to 199.8,
    // each once. They jump about, 0, then 183.8, then 167.6, so a search gains little from the
    // position before it.
    for (int32_t i = 0; i < kPassHeads; ++i)
        g_heads.push_back(kPassLength * static_cast<float>((i * 7919) % kPassHeads) / kPassHeads);
}

void ParameterPass(benchmark::State& state)
{
    for (auto _ : state)
    {
        // All tracks are evaluated at one head before the next head is taken, as a game frame
        // would do it.
        for (float head : g_heads)
            for (size_t c = 0; c < g_content.size(); ++c)
                SequenceTrack::ApplyParameterTracks(g_content[c], g_nodes[c], 0, head, kPassLength);
        benchmark::DoNotOptimize(g_nodes[0]->posx);
    }
    // The 2 stands for the position and the colour track under each content track, so one
    // iteration counts 200,000 track evaluations.
    state.SetItemsProcessed(state.iterations() * kPassHeads * kPassContentTracks * 2);
}
BENCHMARK(ParameterPass);

float PlainValue(const PlainRow& row, float head)
{
    const std::vector<float>& f = row.frames;
    // Both early returns hold the end values and also protect the indexing below: strictly between
    // first and last frame, hi is at least 1 and at most size - 1. The row must have at least one
    // point, since front() on an empty vector is undefined.
    if (head <= f.front()) return row.values.front();
    if (head >= f.back()) return row.values.back();
    const size_t hi = static_cast<size_t>(std::upper_bound(f.begin(), f.end(), head) - f.begin());
    const size_t lo = hi - 1;
    // The search guarantees f[lo] <= head < f[hi], so the divisor is never 0. For head 37 the
    // neighbours are 30 and 40 and t is 0.7; the x row of content track 0 then gives 30 + 10 * 0.7
    // = 37.
    const float t = (head - f[lo]) / (f[hi] - f[lo]);
    return row.values[lo] + (row.values[hi] - row.values[lo]) * t;
}

void PlainSearchAndLerp(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0;
        for (float head : g_heads)
            for (const PlainRow& row : g_plain)
                sum += PlainValue(row, head);
        benchmark::DoNotOptimize(sum);
    }
    // Counts 200 tracks per head although 600 rows are searched, so the figure is per track, three
    // rows on average, and compares directly with ParameterPass.
    state.SetItemsProcessed(state.iterations() * kPassHeads * kPassContentTracks * 2);
}
BENCHMARK(PlainSearchAndLerp);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    // Turned off before the tracks are built, so that no collection runs during the set-up or the
    // timed passes.
    GC_SetEnabled(false);
    PassBenchSetUp();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    // The two names must equal the benchmark functions' names, by which the reporter looks up the
    // times.
    const double pass = reporter.NsPerItem("ParameterPass");
    const double plain = reporter.NsPerItem("PlainSearchAndLerp");
    std::printf("\nParameter pass over %d tracks of %d keyframes: %.2f ns per track, plain search and lerp %.2f ns; "
                "ratio %.2f (aim <= 2)\n",
                kPassContentTracks * 2, kPassKeyframes, pass, plain, plain > 0 ? pass / plain : 0.0);
    return 0;
}
