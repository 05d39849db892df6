/*
 * Keeps animation curves as a tree of curve, channels and points, loads them from the ACRV chunk
 * and evaluates a channel at a position from 0 to 1. Evaluation does not work on the points
 * directly: RebuildCache turns them into a table of samples, and Evaluate searches that table and
 * interpolates linearly. Change stamps decide when the samples are stale, so code that edits a
 * point has to touch it. Registered curves sit in one slot table and, with the collector on, are
 * roots there; with the collector off the destructors free the tree from the top down. The slot
 * table, the spline scratch buffer and the rebuild counter are shared by the whole module.
 */
#include "Sequence/AnimCurve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Code/Code_GC.h"
#include "Code/Code_StrDup.h"
#include "Code/GC_Bookkeeping.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"
#include "Sequence/Sequence_RangeReader.h"
#include "Sequence/Sequence_Script.h"

namespace
{
SequenceSlotTable<AnimationCurve> g_animCurveTable;
// The Catmull-Rom builder's normalised points, shared by every channel; it only grows.
std::vector<CurveSample> g_animCurveScratch;
int64_t g_animCurveRebuilds = 0;

// Takes the curve out of the table; true when a slot held it.
bool AnimCurveLeaveTable(AnimationCurve* curve)
{
    // A curve that is not in the table gives false and its root is left alone, so the several
    // teardown paths may each call this and only the first has an effect.
    if (!g_animCurveTable.Remove(curve)) return false;
    GC_RemoveRoot(curve);
    return true;
}

// Points that are set, in their order.
std::vector<const CurvePoint*> AnimCurveLivePoints(const AnimationCurveChannel* channel)
{
    std::vector<const CurvePoint*> live;
    live.reserve(channel->points.size());
    for (const CurvePoint* p : channel->points)
        if (p != nullptr) live.push_back(p);
    return live;
}

// The samples a spline channel of `pointCount` points asks for, counted in 64 bits; false (with the
// console line) when that is above the limit.
bool AnimCurveSamplesFit(int64_t perSegment, size_t pointCount, const char* kind)
{
    // Each segment gives perSegment samples and the last point adds one: 5 points at 8 per segment
    // give 4 * 8 + 1 = 33. With perSegment at 0 or below only the last point is sampled, hence 1.
    const int64_t total = perSegment > 0 ? (static_cast<int64_t>(pointCount) - 1) * perSegment + 1 : 1;
    if (total <= ANIMCURVE_MAX_SAMPLES) return true;
    g_ConsoleOutput.Output("Cannot evaluate %s animation curve, it needs %lld samples (at most %lld)\n", kind,
                           static_cast<long long>(total), static_cast<long long>(ANIMCURVE_MAX_SAMPLES));
    return false;
}

// The knot gap of centripetal Catmull-Rom: the fourth root of the squared distance (0.0001 for two
// equal points).
double AnimCurveKnotGap(const CurveSample& a, const CurveSample& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    float d2 = dx * dx + dy * dy;
    // Keeps the gap above zero, because the spline divides by knot differences. Equal points get a
    // gap of 0.1; points 0.3 and 0.4 apart in x and y give 0.25 squared and a gap of about 0.707.
    if (d2 == 0.0f) d2 = 0.0001f;
    return std::fabs(std::sqrt(std::sqrt(static_cast<double>(d2))));
}

// wa * a + wb * b, rounded to single precision.
CurveSample AnimCurveBlend(double wa, const CurveSample& a, double wb, const CurveSample& b)
{
    return {static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y)};
}

// A bounds-checked reader over the cursor's range; a failure records where on the file.
struct AnimCurveReader : SequenceRangeReader<AnimCurveReader>
{
    explicit AnimCurveReader(AnimCurveCursor* cursor) : c(cursor) {}

    AnimCurveCursor* c;

    uint64_t End() const { return c->end; }
    bool Fail(const char* what) const
    {
        // A negative entry means the cursor has no entry number, so the message leaves it out.
        if (c->entry >= 0) return c->file->Fail("%s %d: %s lies outside its data", c->what, c->entry, what);
        return c->file->Fail("%s: %s lies outside its data", c->what, what);
    }
};

// A point is six 4-byte floats; a channel head is four 4-byte words: name, type, iterations and
// point count. Count takes these sizes with the counts it reads, so they must change together with
// the fields read below.
constexpr uint64_t kAnimCurvePointBytes = 24;
constexpr uint64_t kAnimCurveChannelHeadBytes = 16;

// Reads the channels of a curve body (after its unread word) into the curve.
bool AnimCurveReadChannels(AnimCurveReader& r, AnimationCurve* curve)
{
    int32_t channelCount = 0;
    if (!r.Count(&channelCount, kAnimCurveChannelHeadBytes, "the channel count")) return false;
    curve->channels.reserve(static_cast<size_t>(channelCount));
    curve->Touch();
    for (int32_t i = 0; i < channelCount; ++i)
    {
        const char* name = nullptr;
        int32_t type = 0, iterations = 0, pointCount = 0;
        if (!r.Text(&name, "a channel name") || !r.I32(&type, "a channel type") ||
            !r.I32(&iterations, "a channel's iterations") ||
            !r.Count(&pointCount, kAnimCurvePointBytes, "a channel's point count"))
            return false;
        auto* channel = new AnimationCurveChannel();
        // The channel joins the curve before its points are read, so a failure further on leaves
        // nothing detached: whoever lets the curve go reaches all that was built so far. The
        // points are attached in the same way.
        curve->channels.push_back(channel);
        channel->curve = curve;
        GC_WriteBarrier(curve, channel);
        channel->SetName(name);
        channel->curveType = type;
        channel->iterations = iterations;
        channel->points.reserve(static_cast<size_t>(pointCount));
        channel->Touch();
        for (int32_t p = 0; p < pointCount; ++p)
        {
            auto* point = new CurvePoint();
            channel->points.push_back(point);
            point->channel = channel;
            GC_WriteBarrier(channel, point);
            // The order of this array is the order of the floats in the file.
            float* fields[] = {&point->posx,      &point->value,      &point->bezierInX,
                               &point->bezierInY, &point->bezierOutX, &point->bezierOutY};
            for (float* f : fields)
                if (!r.F32(f, "a point")) return false;
            point->Touch();
        }
    }
    return true;
}

// Takes a curve that failed to read out of the table (when it is there) and lets it go.
void AnimCurveDiscard(AnimationCurve* curve)
{
    // Only a curve that the table really holds goes through DestroyCurve. An unregistered one is
    // freed directly, or left to the collector when that is on.
    if (curve->index >= 0 && AnimCurveManager::GetCurve(curve->index) == curve)
        AnimCurveManager::DestroyCurve(curve);
    else if (!g_GCEnabled)
        QFLObject::Free(curve, false);
}
} // namespace

// ---- Points ----------------------------------------------------------------------------------------

CurvePoint::CurvePoint()
{
    m_objectKind = OBJECT_KIND_ANIMCURVE_POINT;
    SequenceScript_SetupCurvePoint(this);
}

// Marks upwards: a point that is still referenced keeps its channel alive, and the channel's Mark
// in turn keeps the curve and the other points.
bool CurvePoint::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    if (channel != nullptr) GC_MarkDirty(channel, 0);
    return true;
}

// ---- Channels --------------------------------------------------------------------------------------

AnimationCurveChannel::AnimationCurveChannel()
{
    m_objectKind = OBJECT_KIND_ANIMCURVE_CHANNEL;
    SequenceScript_SetupCurveChannel(this);
}

AnimationCurveChannel::~AnimationCurveChannel()
{
    VM_Free(name);
    name = nullptr;
    // With the collector off nothing else frees the points: each one this channel holds, once.
    if (!g_GCEnabled)
        for (size_t i = 0; i < points.size(); ++i)
        {
            CurvePoint* p = points[i];
            const auto before = points.begin() + static_cast<std::ptrdiff_t>(i);
            // A point listed earlier is already freed: compare pointers before reading it.
            if (p == nullptr || std::find(points.begin(), before, p) != before) continue;
            // A point whose back link names another channel is left for that channel to free.
            if (p->channel == nullptr || p->channel == this) QFLObject::Free(p, false);
        }
}

bool AnimationCurveChannel::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    for (CurvePoint* p : points)
        if (p != nullptr) GC_MarkDirty(p, 0);
    // The curve that lists the channel stays alive with it: the back link never dangles.
    if (curve != nullptr) GC_MarkDirty(curve, 0);
    return true;
}

// Unlike BringUpToDate, this ignores checkStamp and does not rebuild an empty cache unless a point
// has changed.
void AnimationCurveChannel::Refresh()
{
    for (CurvePoint* p : points)
        if (p != nullptr && p->HasChangedSince(changeStamp))
        {
            RebuildCache(this);
            return;
        }
}

void AnimationCurveChannel::SetName(const char* text)
{
    // The old name is freed before the copy is made, so text must not point at the channel's
    // current name.
    VM_Free(name);
    name = VM_StrDup(text);
}

void AnimationCurveChannel::BringUpToDate()
{
    const int32_t now = g_SequenceChangeCounter;
    // No samples means never built or nothing could be built. A spline channel with fewer than two
    // points stays at zero, so it is rebuilt, and prints its console line, on every call.
    if (sampleCount == 0)
    {
        RebuildCache(this);
        // Replaces the stamp that RebuildCache took from the points. One below the counter means
        // that a point stamped with the current counter value still has a higher stamp than the
        // cache.
        changeStamp = g_SequenceChangeCounter - 1;
        return;
    }
    // The points are scanned at most once per value of the change counter, so repeated evaluations
    // between changes cost only this comparison.
    if (checkStamp >= now) return;
    checkStamp = now;
    for (CurvePoint* p : points)
        if (p != nullptr && p->HasChangedSince(changeStamp))
        {
            RebuildCache(this);
            changeStamp = g_SequenceChangeCounter - 1;
            return;
        }
}

// Brings the samples up to date, clamps x, finds the pair of neighbouring samples around x and
// interpolates between them. The search needs samples in ascending x. A channel without samples
// gives 0, and one with a single sample gives that value everywhere.
float AnimationCurveChannel::Evaluate(AnimationCurveChannel* c, float x)
{
    c->BringUpToDate();

    // NaN compares false both ways and stays NaN.
    if (x < 0.0f) x = 0.0f;
    if (x > 1.0f) x = 1.0f;

    const int32_t n = c->sampleCount;
    if (n == 0) return 0.0f;
    const CurveSample* s = c->samples.data();
    if (n == 1) return s[0].y;
    int32_t lo = 0;
    int32_t hi = n - 1;
    int32_t mid = hi >> 1;
    // Halves the range until hi is lo + 1; mid stays below hi, so lo ends at n - 2 at most and
    // s[lo + 1] exists. With samples at 0, 0.25, 0.5 and 1 and x = 0.3, lo becomes 1, then hi
    // becomes 2, and the pair is 0.25 and 0.5 with t = 0.2.
    while (mid != lo)
    {
        if (s[mid].x > x)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) >> 1;
    }
    const CurveSample& a = s[lo];
    const CurveSample& b = s[lo + 1];
    // Two samples at the same x form a step; returning here avoids dividing by zero.
    if (b.x == a.x) return a.y;
    // t is not clamped, so an x before the first sample or after the last one extends the nearest
    // segment's line.
    const float t = (x - a.x) / (b.x - a.x);
    return a.y + (b.y - a.y) * t;
}

void AnimationCurveChannel::RebuildCache(AnimationCurveChannel* c)
{
    ++g_animCurveRebuilds;
    // Only the count is reset; the vector keeps its size, and the builders overwrite the old
    // samples through AppendSample.
    c->sampleCount = 0;
    const std::vector<const CurvePoint*> live = AnimCurveLivePoints(c);
    switch (c->curveType)
    {
        case ANIMCURVE_TYPE_CATMULL_ROM:
            c->BuildCatmullRom(live);
            break;
        case ANIMCURVE_TYPE_BEZIER:
            c->BuildBezier(live);
            break;
        // Every type other than the two splines is treated as linear.
        default:
            c->BuildLinear(live);
            break;
    }
    // The stamp rises to that of the newest point and is never lowered here.
    for (const CurvePoint* p : live)
        c->changeStamp = std::max(c->changeStamp, p->changeStamp);
}

int64_t AnimationCurveChannel::RebuildCount()
{
    return g_animCurveRebuilds;
}

void AnimationCurveChannel::AppendSample(float x, float y)
{
    // sampleCount, not samples.size(), says how many entries are valid. The vector doubles when
    // full, so 33 samples leave it at 64 entries when it started empty.
    if (sampleCount == static_cast<int32_t>(samples.size()))
        samples.resize(samples.empty() ? 1 : samples.size() * 2);
    samples[static_cast<size_t>(sampleCount++)] = {x, y};
}

// The points themselves are the samples, in list order without sorting, so Evaluate relies on them
// being listed by ascending posx.
void AnimationCurveChannel::BuildLinear(const std::vector<const CurvePoint*>& live)
{
    for (const CurvePoint* p : live)
        AppendSample(p->posx, p->value);
}

// Builds a centripetal Catmull-Rom spline through the points: each segment between two neighbours
// is sampled at evenly spaced knot values, using the points on either side as further controls.
// When it returns early the channel has no samples and evaluates to 0.
void AnimationCurveChannel::BuildCatmullRom(const std::vector<const CurvePoint*>& live)
{
    const size_t n = live.size();
    if (n < 2)
    {
        g_ConsoleOutput.Output(
            "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
        return;
    }
    if (!AnimCurveSamplesFit(iterations, n, "catmull-rom")) return;
    // Two extra entries make room for a copy of the first point in front and of the last point
    // behind.
    if (g_animCurveScratch.size() < n + 2) g_animCurveScratch.resize(n + 2);
    CurveSample* scratch = g_animCurveScratch.data();

    // The values are normalised only to space the knots; the samples are in the curve's units.
    float vmin = FLT_MAX;
    float vmax = FLT_MIN;
    for (const CurvePoint* p : live)
    {
        vmin = std::min(vmin, p->value);
        vmax = std::max(vmax, p->value);
    }
    // A range below 1 counts as 1, which keeps flat curves from dividing by zero. Values 10 to 30
    // are scaled to 0 to 1, while 0.2 to 0.5 are only shifted, to 0 to 0.3.
    const float range = std::max(vmax - vmin, 1.0f);
    const float inverse = 1.0f / range;
    for (size_t k = 0; k < n; ++k)
        scratch[k + 1] = {live[k]->posx, (live[k]->value - vmin) * inverse};
    // The duplicated ends give the first and last segments their four control points.
    // AnimCurveKnotGap turns the zero distance into 0.1, so t1 and t3 - t2 stay above zero there.
    scratch[0] = scratch[1];
    scratch[n + 1] = scratch[n];

    for (size_t s = 0; s + 1 < n; ++s)
    {
        const CurveSample& p0 = scratch[s];
        const CurveSample& p1 = scratch[s + 1];
        const CurveSample& p2 = scratch[s + 2];
        const CurveSample& p3 = scratch[s + 3];
        // The knot of p0 is 0, so t1, t2 and t3 are running sums of the gaps, and the segment
        // being drawn runs from t1 to t2.
        const double t1 = AnimCurveKnotGap(p0, p1);
        const double t2 = t1 + AnimCurveKnotGap(p1, p2);
        const double t3 = t2 + AnimCurveKnotGap(p2, p3);
        float previousX = p1.x;
        for (int32_t j = 0; j < iterations; ++j)
        {
            // t starts at t1, where the blends below reduce to p1, and stops one step short of t2.
            // The point p2 comes from the next segment's first sample or from the final append.
            const double t = t1 + j * (t2 - t1) / iterations;
            const CurveSample a1 = AnimCurveBlend((t1 - t) / t1, p0, t / t1, p1);
            const CurveSample a2 = AnimCurveBlend((t2 - t) / (t2 - t1), p1, (t - t1) / (t2 - t1), p2);
            const CurveSample a3 = AnimCurveBlend((t3 - t) / (t3 - t2), p2, (t - t2) / (t3 - t2), p3);
            const CurveSample b1 = AnimCurveBlend((t2 - t) / t2, a1, t / t2, a2);
            const CurveSample b2 = AnimCurveBlend((t3 - t) / (t3 - t1), a2, (t - t1) / (t3 - t1), a3);
            const CurveSample cPoint = AnimCurveBlend((t2 - t) / (t2 - t1), b1, (t - t1) / (t2 - t1), b2);
            // Holds x between the previous sample and p2.x, so that an overshooting spline cannot
            // step backwards and upset the binary search in Evaluate.
            const float x = std::min(std::max(previousX, cPoint.x), p2.x);
            previousX = x;
            // Undoes the normalisation of the value; x was never scaled.
            AppendSample(x, cPoint.y * range + vmin);
        }
    }
    // Adds the last point exactly, which no segment emits. With iterations at 0 or below it is the
    // only sample, and the channel is constant.
    AppendSample(live[n - 1]->posx, live[n - 1]->value);
}

void AnimationCurveChannel::BuildBezier(const std::vector<const CurvePoint*>& live)
{
    const size_t n = live.size();
    if (n < 2)
    {
        g_ConsoleOutput.Output("Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
        return;
    }
    // The bezier builder takes twice the channel's iterations per segment: 3 points with 4
    // iterations give 2 * 8 + 1 = 17 samples.
    if (!AnimCurveSamplesFit(2 * static_cast<int64_t>(iterations), n, "bezier")) return;
    if (iterations >= 1)
    {
        const int32_t m = 2 * iterations;
        const float step = 1.0f / static_cast<float>(m);
        for (size_t i = 0; i + 1 < n; ++i)
        {
            const CurvePoint& a = *live[i];
            const CurvePoint& b = *live[i + 1];
            const CurveSample p0{a.posx, a.value};
            // The handles are offsets from their own point, not positions: the out handle of a and
            // the in handle of b shape the segment between them.
            const CurveSample p1{a.posx + a.bezierOutX, a.value + a.bezierOutY};
            const CurveSample p2{b.posx + b.bezierInX, b.value + b.bezierInY};
            const CurveSample p3{b.posx, b.value};
            for (int32_t j = 0; j < m; ++j)
            {
                // The steps are even in t, not in x, so the samples may be unevenly spaced along
                // x. At t = 0.5 the four weights are 0.125, 0.375, 0.375 and 0.125. t stays below
                // 1, because b is emitted as the next segment's start or by the final append.
                const float t = static_cast<float>(j) * step;
                const float u = 1.0f - t;
                const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
                AppendSample(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                             w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
            }
        }
    }
    AppendSample(live[n - 1]->posx, live[n - 1]->value);
}

// ---- Curves ----------------------------------------------------------------------------------------

AnimationCurve::AnimationCurve()
{
    m_objectKind = OBJECT_KIND_ANIMCURVE;
    SequenceScript_SetupCurve(this);
}

AnimationCurve::~AnimationCurve()
{
    // With the collector on, the channels are collected objects of their own and must not be freed
    // from here; the name belongs to the curve in both modes.
    if (!g_GCEnabled)
    {
        g_animCurveTable.Remove(this);
        // Nothing else frees the channels: each one this curve holds, once.
        for (size_t i = 0; i < channels.size(); ++i)
        {
            AnimationCurveChannel* c = channels[i];
            const auto before = channels.begin() + static_cast<std::ptrdiff_t>(i);
            // A channel listed twice is freed at its first place only. The search compares
            // pointers, because an earlier entry may already be freed memory.
            if (c == nullptr || std::find(channels.begin(), before, c) != before) continue;
            if (c->curve == nullptr || c->curve == this) QFLObject::Free(c, false);
        }
    }
    VM_Free(name);
    name = nullptr;
}

bool AnimationCurve::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    for (AnimationCurveChannel* c : channels)
        if (c != nullptr) GC_MarkDirty(c, 0);
    return true;
}

void AnimationCurve::FreeMembers(bool keepHash)
{
    // Leaves the table before the members go, so that a lookup by index cannot return a half-freed
    // curve.
    AnimCurveLeaveTable(this);
    SequenceBaseObject::FreeMembers(keepHash);
}

void AnimationCurve::DetachWeakRefs()
{
    AnimCurveLeaveTable(this);
    SequenceBaseObject::DetachWeakRefs();
}

void AnimationCurve::Refresh()
{
    // Every channel is compared with the stamp the curve had on entry, while changeStamp climbs to
    // the newest of them. The channels' own caches are not refreshed here.
    const int32_t own = changeStamp;
    for (AnimationCurveChannel* c : channels)
        if (c != nullptr && c->HasChangedSince(own)) changeStamp = std::max(changeStamp, c->changeStamp);
}

void AnimationCurve::SetName(const char* text)
{
    VM_Free(name);
    name = VM_StrDup(text);
}

// ---- The curve table -------------------------------------------------------------------------------

AnimationCurve* AnimCurveManager::CreateCurve()
{
    auto* curve = new AnimationCurve();
    const int32_t slot = g_animCurveTable.Add(curve);
    // Without a slot the curve is in neither the table nor the roots, so it is freed at once and
    // the caller gets null.
    if (slot < 0)
    {
        QFLObject::Free(curve, false);
        return nullptr;
    }
    curve->index = slot;
    // The root keeps a registered curve alive even when no script refers to it;
    // AnimCurveLeaveTable takes the root away again.
    if (g_GCEnabled) GC_AddRoot(curve);
    return curve;
}

AnimationCurve* AnimCurveManager::GetCurve(int32_t index)
{
    return g_animCurveTable.Get(index);
}

// With the collector on this only unregisters the curve, and the collector frees it once nothing
// refers to it. A curve outside the table is ignored, so destroying one twice in that mode does
// nothing the second time.
void AnimCurveManager::DestroyCurve(AnimationCurve* curve)
{
    if (!AnimCurveLeaveTable(curve)) return;
    if (!g_GCEnabled) QFLObject::Free(curve, false);
}

int32_t AnimCurveManager::Count()
{
    return g_animCurveTable.Count();
}

int32_t AnimCurveManager::Capacity()
{
    return g_animCurveTable.Capacity();
}

void AnimCurveManager::FreeAll()
{
    // The indices are copied out first, because DestroyCurve removes entries from the table during
    // the loop.
    std::vector<int32_t> live;
    g_animCurveTable.ListIndices(&live);
    for (int32_t slot : live)
        DestroyCurve(GetCurve(slot));
    g_animCurveTable.Clear();
}

bool AnimCurve_Exists(int32_t index)
{
    return AnimCurveManager::GetCurve(index) != nullptr;
}

const char* AnimCurve_GetName(int32_t index)
{
    const AnimationCurve* curve = AnimCurveManager::GetCurve(index);
    return curve != nullptr ? curve->name : nullptr;
}

int32_t AnimCurve_FindIndex(const char* name)
{
    const int32_t slot = g_animCurveTable.FindIndex(name, [](const AnimationCurve* c) { return c->name; });
    // The answer is the index stored in the curve found, not the slot it was found in.
    return slot >= 0 ? g_animCurveTable.Get(slot)->index : -1;
}

void AnimCurve_ListIndices(std::vector<int32_t>* out)
{
    g_animCurveTable.ListIndices(out);
}

// ---- Reading ---------------------------------------------------------------------------------------

AnimationCurve* AnimCurve_ReadFromChunk(AnimCurveCursor* cursor, bool registerCurve)
{
    AnimCurveReader r{cursor};
    int32_t unread = 0;
    // Read before the curve is made, so a failure here leaves nothing to discard. The word's value
    // is not used.
    if (!r.I32(&unread, "the curve body")) return nullptr;
    // An unregistered curve has no table slot and is not made a root here, so with the collector
    // on the caller has to keep it reachable.
    AnimationCurve* curve = registerCurve ? AnimCurveManager::CreateCurve() : new AnimationCurve();
    if (curve == nullptr)
    {
        cursor->file->Fail("%s %d: no slot for the curve", cursor->what, cursor->entry);
        return nullptr;
    }
    if (!AnimCurveReadChannels(r, curve))
    {
        AnimCurveDiscard(curve);
        return nullptr;
    }
    return curve;
}

bool ACRV_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    int32_t count = 0;
    // The count is the chunk's second word; the record offsets follow from byte 8, four bytes
    // each.
    if (!chunk.ReadI32(4, &count)) return false;
    if (count < 1) return true;
    // The product is formed in 64 bits, so a huge count cannot wrap round to a small size. A count
    // of 3 needs 12 bytes from offset 8.
    if (!chunk.Contains(8, 4ull * static_cast<uint64_t>(count)))
        return file.Fail("chunk ACRV: %d curve entries do not fit the chunk", count);
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        if (!chunk.ReadU32(8 + 4u * static_cast<uint32_t>(i), &offset)) return false;
        AnimationCurve* curve = AnimCurveManager::CreateCurve();
        if (curve == nullptr) return file.Fail("chunk ACRV curve %d: no slot for the curve", i);
        curve->index = i;
        curve->fromDataFile = true;
        // An empty entry still gets its curve, unnamed and without channels, so that the entries
        // after it keep their numbers.
        if (offset == 0) continue;
        AnimCurveCursor cursor;
        cursor.file = &file;
        cursor.at = offset;
        // Bounds the reads by the chunk's body rather than by the whole file.
        cursor.end = chunk.BodyEnd();
        cursor.what = "chunk ACRV curve";
        cursor.entry = i;
        AnimCurveReader r{&cursor};
        const char* name = nullptr;
        int32_t unread = 0;
        // The start is checked before anything is read at it; the cursor is filled in by then, so
        // the message can name the entry.
        if (offset < chunk.bodyOffset || offset >= chunk.BodyEnd()) return r.Fail("the curve record");
        if (!r.Text(&name, "the curve name") || !r.I32(&unread, "the curve body")) return false;
        curve->SetName(name);
        if (!AnimCurveReadChannels(r, curve)) return false;
    }
    return true;
}

bool AnimCurve_InstallChunkReader()
{
    // Must run before the chunk pass, which fails on a chunk whose reader is not installed.
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("ACRV"), ACRV_Load);
}
