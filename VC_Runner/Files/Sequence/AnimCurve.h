// Animation curves: a curve (AnimationCurve) has a name and channels (AnimationCurveChannel); a
// channel maps a position x in 0..1 to a value through its control points (CurvePoint), sampled
// linearly, as a centripetal Catmull-Rom spline or as cubic Bézier segments. The samples are cached
// per channel and rebuilt only when a point's change stamp says so. Curve assets come from the
// ACRV chunk; the curve table (AnimCurveManager) hands out their indices. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Sequence/Sequence_Manager.h"

class DataFile;
struct DataChunk;

// Channel interpolation types; any other value samples linearly.
constexpr int32_t ANIMCURVE_TYPE_LINEAR = 0;
constexpr int32_t ANIMCURVE_TYPE_CATMULL_ROM = 1;
constexpr int32_t ANIMCURVE_TYPE_BEZIER = 2;

// The most samples one channel builds. A Catmull-Rom or Bézier channel whose points and iterations
// ask for more builds none (one console line) and evaluates as a channel without samples.
constexpr int64_t ANIMCURVE_MAX_SAMPLES = 1 << 20;

// A control point (object kind 13). The handles are offsets from the point; scripts see only `posx`
// and `value`.
class AnimationCurveChannel;
class AnimationCurve;

class CurvePoint : public SequenceBaseObject
{
  public:
    CurvePoint();
    // The channel stays alive with its point.
    bool Mark(uint32_t* bitmap, int32_t bits) override;

    float posx = 0;
    float value = 0;
    float bezierInX = 0; // handle toward the previous point
    float bezierInY = 0;
    float bezierOutX = 0; // handle toward the next point
    float bezierOutY = 0;
    // The channel whose list holds the point (null when none does); a channel that takes the
    // point first takes it out of this one's list, so no two channels share it.
    AnimationCurveChannel* channel = nullptr;
};

struct CurveSample
{
    float x;
    float y;
};

// A channel (object kind 12): its points in their stored order (never sorted) and the cached
// samples (sampleCount 0: not built).
class AnimationCurveChannel : public SequenceBaseObject
{
  public:
    AnimationCurveChannel();
    ~AnimationCurveChannel() override;

    // Every point is reachable through the channel.
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // Rebuilds the samples when a point has changed since the channel's stamp.
    void Refresh() override;

    // The value at position x (clamped to 0..1; a NaN stays NaN): the samples are brought up to
    // date, then searched and interpolated (extrapolated before the first and after the last
    // sample). A channel with one sample gives its value, one without samples 0.
    static float Evaluate(AnimationCurveChannel* channel, float x);
    // Brings the samples up to date: built when there are none, rebuilt (at most once per change
    // of the counter) when a point has changed since the channel's stamp.
    void BringUpToDate();
    // Discards the samples and builds them again by the channel's type; afterwards `changeStamp` is
    // the newest of the channel's and its points' stamps.
    static void RebuildCache(AnimationCurveChannel* channel);
    // Rebuilds made so far by any channel (diagnostics).
    static int64_t RebuildCount();

    // Replaces the name (a copy; null for none).
    void SetName(const char* text);
    int32_t PointCount() const { return static_cast<int32_t>(points.size()); }

    char* name = nullptr;
    int32_t curveType = ANIMCURVE_TYPE_LINEAR;
    int32_t iterations = 16;
    std::vector<CurvePoint*> points;
    int32_t sampleCount = 0;
    std::vector<CurveSample> samples; // its size is the sample capacity
    // The curve whose list holds the channel (null when none does), as for a point's channel.
    AnimationCurve* curve = nullptr;

  private:
    void AppendSample(float x, float y);
    void BuildLinear(const std::vector<const CurvePoint*>& live);
    void BuildCatmullRom(const std::vector<const CurvePoint*>& live);
    void BuildBezier(const std::vector<const CurvePoint*>& live);
};

// A curve (object kind 11). `index` is its slot in the curve table, -1 for a free-standing curve
// (one that a keyframe embeds).
class AnimationCurve : public SequenceBaseObject
{
  public:
    AnimationCurve();
    // With the collector off a curve still in the table leaves it first.
    ~AnimationCurve() override;

    // Every channel is reachable through the curve.
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // Both leave the curve table first.
    void FreeMembers(bool keepHash) override;
    void DetachWeakRefs() override;
    // The curve's stamp follows every channel that changed since it.
    void Refresh() override;

    void SetName(const char* text);
    int32_t ChannelCount() const { return static_cast<int32_t>(channels.size()); }

    int32_t index = -1;
    char* name = nullptr;
    std::vector<AnimationCurveChannel*> channels;
    bool fromDataFile = false; // read from the ACRV chunk
};

// The curve table. Curves in it are collector roots while the collector is on.
class AnimCurveManager
{
  public:
    // A new curve in the first free slot (the table doubles when full, to 1 from 0); null when no
    // slot could be found.
    static AnimationCurve* CreateCurve();
    // The curve in that slot, or null.
    static AnimationCurve* GetCurve(int32_t index);
    // Takes the curve out of its slot: out of the root set (collector on) or deleted (collector
    // off). Nothing for null or a curve no slot holds.
    static void DestroyCurve(AnimationCurve* curve);
    // Live curves and slots.
    static int32_t Count();
    static int32_t Capacity();
    // Destroys every curve of the table and forgets its slots.
    static void FreeAll();
};

bool AnimCurve_Exists(int32_t index);
// The curve's name, or null.
const char* AnimCurve_GetName(int32_t index);
// The index of the first curve, in slot order, named exactly `name` (unnamed curves skipped); -1
// when none.
int32_t AnimCurve_FindIndex(const char* name);
// Appends the slot of every live curve, in slot order.
void AnimCurve_ListIndices(std::vector<int32_t>* out);

// A read position over a bounded range of the data file (for the ACRV chunk: its body; for a
// sequence's embedded curves: the bytes of their record). Offsets are file offsets.
struct AnimCurveCursor
{
    const DataFile* file = nullptr;
    uint64_t at = 0;
    uint64_t end = 0;
    // Names the place in messages: "chunk ACRV curve 3" and the like.
    const char* what = "curve";
    int32_t entry = -1;
};

// Reads one curve body at the cursor (an unread word, the channel count, the channels with their
// points) into a new curve: in the curve table when `registerCurve`, free-standing otherwise. The
// cursor ends after the last point. Null when the body does not fit its range or names a text
// outside the file: the file's error says where, and nothing is left in the table.
AnimationCurve* AnimCurve_ReadFromChunk(AnimCurveCursor* cursor, bool registerCurve);

// The ACRV chunk's reader: every curve entry in entry order, each taking a table slot (an entry of
// offset 0 an empty, nameless one). False, with the file's error naming the chunk and the entry,
// when an offset, a count or a name lies outside the chunk or the file.
bool ACRV_Load(const DataChunk& chunk);
// Installs ACRV_Load for the chunk pass.
bool AnimCurve_InstallChunkReader();
