/*
 * Turns the keyframes of value tracks into numbers at a head position and writes them into an
 * evaluation node, an audio bus or an audio effect. ApplyParameterTracks walks a track's children
 * and tries WriteSharedFrameParameter before the general writers. The values come from
 * SequenceValueTrack, which flattens keyframes and curves into rows of frame, value points kept in
 * one array and searches those rows. EvaluateChannel refreshes stale rows by comparing stamps with
 * the global change counter; EvaluateRowsAtSharedFrames and IntegrateChannel read the rows as they
 * stand and need an earlier refresh. The parameter name table, the clip-mask lookups and the
 * sprite-frame timing also live here.
 */
#include "Sequence/Sequence_TrackKinds.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Code/Code_GC.h"
#include "Platform/ConsoleOutput.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Script.h"
#include "Sound/Audio_Bus.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// Rows of at most this many points are searched by counting (see FindPointAtOrBefore).
constexpr int32_t kShortRowPoints = 48;
QFLObject* g_clipMaskTrackPrototype = nullptr;

// The number of points of `p[0..n)` whose frame is at most `head` (a NaN frame or head counts as
// above). Four points a step in SSE2 lanes: their frames are gathered by one shuffle and compared
// at once, and the lanes' -1s are summed at the end.
int32_t SequenceCountPointsAtOrBefore(const SequenceChannelPoint* p, int32_t n, float head)
{
    int32_t i = 0;
    int32_t below = 0;
#if defined(__SSE2__)
    // The loads below treat the points as plain floats, with point i starting at word 2 * i. A
    // field added to the struct would make them read the wrong words, so the build stops here
    // instead.
    static_assert(sizeof(SequenceChannelPoint) == 2 * sizeof(float), "points are frame, value pairs");
    const float* words = &p[0].frame;
    const __m128 h = _mm_set1_ps(head);
    __m128i sum = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4)
    {
        const __m128 first = _mm_loadu_ps(words + 2 * i);
        const __m128 second = _mm_loadu_ps(words + 2 * i + 4);
        // The shuffle keeps words 0 and 2 of both loads, which are the four frames in order. Each
        // lane at or below the head compares to -1, and subtracting that adds one: frames 0, 5,
        // 10, 15 against head 10 add 1, 1, 1, 0.
        const __m128 frames = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        sum = _mm_sub_epi32(sum, _mm_castps_si128(_mm_cmple_ps(frames, h)));
    }
    // Two folds bring the four lane counts into lane 0: lanes 3, 2, 2, 1 become 5, 3, 5, 3 and
    // then 8 in each.
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    below = _mm_cvtsi128_si32(sum);
#endif
    // Takes the points left over from the groups of four (the last two of ten), or all of them in
    // a build without SSE2.
    for (; i < n; ++i)
        below += p[i].frame <= head ? 1 : 0;
    return below;
}
QFLObject* g_realTrackPrototype = nullptr;
QFLObject* g_colourTrackPrototype = nullptr;
QFLObject* g_audioEffectTrackPrototype = nullptr;
// Shared by all value tracks and raised once per row built, so a refresh of four rows adds four.
int64_t g_valueTrackRebuilds = 0;

struct ParameterName
{
    int32_t code;
    const char* name;
};

// Several names may share a code (rotation and image_angle are both 8), and the first match in
// table order wins. No entry uses 0, which is the answer for an unknown name. A code is also a bit
// position in the node's 64-bit masks, so it has to stay below 64.
const ParameterName kParameterNames[] = {
    {5, "gain"},
    {6, "pitch"},
    {7, "falloff"},
    {8, "rotation"},
    {8, "image_angle"},
    {9, "blend_add"},
    {10, "blend_multiply"},
    {10, "image_blend"},
    {12, "mask"},
    {13, "subject"},
    {14, "position"},
    {15, "scale"},
    {16, "origin"},
    {17, "image_speed"},
    {18, "image_index"},
    {20, "frameSize"},
    {20, "frame_size"},
    {21, "characterSpacing"},
    {21, "character_spacing"},
    {22, "lineSpacing"},
    {22, "line_spacing"},
    {23, "paragraphSpacing"},
    {23, "paragraph_spacing"},
    {24, "texteffect_thickness"},
    {25, "texteffect_coreColour"},
    {26, "texteffect_glowStart"},
    {27, "texteffect_glowEnd"},
    {28, "texteffect_glowColour"},
    {29, "texteffect_outlineDist"},
    {30, "texteffect_outlineColour"},
    {31, "textEffect_shadowSoftness"},
    {32, "textEffect_shadowOffset"},
    {33, "textEffect_shadowColour"},
    {34, "audioEffect_bus"},
    {35, "audioEffect_bitcrusher"},
    {36, "audioEffect_compressor"},
    {37, "audioEffect_delay"},
    {38, "audioEffect_gain"},
    {39, "audioEffect_hishelf"},
    {40, "audioEffect_hpf2"},
    {41, "audioEffect_loshelf"},
    {42, "audioEffect_lpf2"},
    {43, "audioEffect_peakeq"},
    {44, "audioEffect_reverb1"},
    {45, "audioEffect_tremolo"},
};

char AsciiLower(char c)
{
    // Plain ASCII arithmetic, independent of the C locale; bytes outside A to Z pass through
    // unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b)) return false;
    // The loop stops at the first terminator, so this is true only when both strings end together:
    // "gain" against "gains" compares '\0' with 's' and fails.
    return *a == *b;
}

bool NamesCurve(const SequenceCurveKeyframeData* data)
{
    // False means the data holds a constant. BuildRow relies on this to choose between its
    // constant and its curve branch.
    return data->curveIndex != -1 || data->embeddedCurve != nullptr;
}

AnimationCurve* CurveOf(const SequenceCurveKeyframeData* data)
{
    // The flag decides, not the pointer: with it set the table index is not looked at. The result
    // can be null, which BuildRow checks for.
    if (data->hasEmbeddedCurve != 0) return data->embeddedCurve;
    return AnimCurveManager::GetCurve(data->curveIndex);
}

// b / 255 for every byte b, worked out once: the same quotients without a division per channel.
struct SequenceByteUnits
{
    // Indexed by a byte value, so callers mask or shift down to 8 bits first.
    float unit[256];
    constexpr SequenceByteUnits() : unit()
    {
        for (int b = 0; b < 256; ++b)
            unit[b] = static_cast<float>(b) / 255.0f;
    }
};
constexpr SequenceByteUnits kSequenceByteUnits;

// Unpacks a packed colour (red in the low byte) into red, green, blue, alpha in 0..1.
void UnpackColour(uint32_t colour, float* out)
{
    // For example 0x80FF0000 gives red 0, green 0, blue 1 and alpha 128 / 255, about 0.502.
    out[0] = kSequenceByteUnits.unit[colour & 0xFF];
    out[1] = kSequenceByteUnits.unit[(colour >> 8) & 0xFF];
    out[2] = kSequenceByteUnits.unit[(colour >> 16) & 0xFF];
    out[3] = kSequenceByteUnits.unit[(colour >> 24) & 0xFF];
}

uint32_t UnitToColourByte(float value)
{
    const float scaled = value * 255.0f;
    // Written as a negated comparison so that NaN lands here along with zero and negative values;
    // converting NaN to an integer would be undefined.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    // Truncates rather than rounds: 0.5 scales to 127.5 and gives 127.
    return static_cast<uint32_t>(scaled);
}
} // namespace

int32_t SequenceTrack_ParameterCodeOfName(const char* name)
{
    if (name == nullptr || name[0] == '\0') return 0;
    for (const ParameterName& entry : kParameterNames)
        if (EqualIgnoringAsciiCase(name, entry.name)) return entry.code;
    return 0;
}

void SequenceTrack::SetSubTypeFromName(SequenceTrack* track)
{
    // The parameter pass looks at subType and never at the name, so a changed name has no effect
    // on the pass until this has run again.
    if (track != nullptr) track->subType = SequenceTrack_ParameterCodeOfName(track->name);
}

// ---- Clip-mask track --------------------------------------------------------------------------------

SequenceClipMaskTrack::SequenceClipMaskTrack() : SequenceTrack(SEQUENCE_TRACK_CLIP_MASK)
{
    // While the base constructor runs, a virtual call reaches the base version, so the track is
    // first set up as a plain SequenceTrack. Each concrete track class therefore repeats the
    // set-up in its own constructor.
    SequenceClipMaskTrack::SetupScriptClass();
}

void SequenceClipMaskTrack::SetupScriptClass()
{
    int32_t rows = 0;
    const NativeClassProperty* table = SequenceScript_TrackRows(SEQUENCE_TRACK_CLIP_MASK, &rows);
    // The prototype pointer is passed by address and lives at file scope, so all clip-mask tracks
    // hand over the same one.
    QFLObject::SetupClass(this, &g_clipMaskTrackPrototype, "SequenceClipMaskTrack",
                          "SequenceClipMaskTrackPrototype", table, rows);
}

SequenceTrack* SequenceClipMaskTrack::Mask() const
{
    // The first child of the type in list order is the answer and later ones are ignored; null
    // when there is none. Subject() searches the same way.
    for (SequenceTrack* child = firstChild; child != nullptr; child = child->next)
        if (child->type == SEQUENCE_TRACK_CLIP_MASK_MASK) return child;
    return nullptr;
}

SequenceTrack* SequenceClipMaskTrack::Subject() const
{
    for (SequenceTrack* child = firstChild; child != nullptr; child = child->next)
        if (child->type == SEQUENCE_TRACK_CLIP_MASK_SUBJECT) return child;
    return nullptr;
}

// ---- Value tracks -----------------------------------------------------------------------------------

SequenceValueTrack::SequenceValueTrack(int32_t trackType) : SequenceTrack(trackType) {}

int64_t SequenceValueTrack::RebuildCount()
{
    return g_valueTrackRebuilds;
}

bool SequenceValueTrack::KeyframesChangedSince(int32_t stamp)
{
    // A track without a store counts as unchanged, so rows already built stay in use.
    return keyframeStore != nullptr && keyframeStore->HasChangedSince(stamp);
}

int32_t SequenceValueTrack::KeyframesChangeStamp() const
{
    // The -1 is harmless to RefreshRows, which takes the larger of this and its present stamp.
    return keyframeStore != nullptr ? keyframeStore->changeStamp : -1;
}

void SequenceValueTrack::GrowRows(int32_t row)
{
    // The row count only ever grows; a row that loses its keyframes stays in the table with a
    // count of 0.
    if (row < channelRowCount) return;
    channelRowCount = row + 1;
    channelRows.Grow(static_cast<size_t>(channelRowCount));
}

void SequenceValueTrack::StartRow(int32_t row)
{
    // Rows rebuilt one at a time leave their old runs behind; pack the live runs once the gaps
    // outweigh them.
    size_t live = 0;
    for (int32_t i = 0; i < channelRowCount; ++i)
        if (channelRows[static_cast<size_t>(i)].count > 0) live += static_cast<size_t>(channelRows[static_cast<size_t>(i)].count);
    // With 100 live points the array is packed once it holds more than 456. The constant part
    // keeps small tracks from being packed again and again.
    if (channelPoints.size() > 2 * live + 256)
    {
        std::vector<SequenceChannelPoint> packed;
        packed.reserve(live);
        for (int32_t i = 0; i < channelRowCount; ++i)
        {
            ChannelRow& r = channelRows[static_cast<size_t>(i)];
            // The row about to be rebuilt is left out, since its old points are of no more use.
            if (i == row || r.count <= 0) continue;
            // Taken before r.start is overwritten on the next line; the other way round, the copy
            // would begin at the new offset in the old array.
            const auto first = channelPoints.begin() + r.start;
            r.start = static_cast<int32_t>(packed.size());
            packed.insert(packed.end(), first, first + r.count);
        }
        channelPoints.swap(packed);
    }
    ChannelRow& r = channelRows[static_cast<size_t>(row)];
    r.count = 0;
    // Has to come after the packing, which changes the size of the array and so the place where
    // the new run begins.
    r.start = static_cast<int32_t>(channelPoints.size());
    r.ordered = 1;
    // One row rebuilt alone no longer sits in the even layout that the shared evaluation steps
    // through. RefreshRows works the flag out again once all its rows are laid down.
    rowsShareFrames = false;
}

void SequenceValueTrack::AppendPoint(int32_t row, float frame, float value)
{
    // The row being built is always the last run of `channelPoints`.
    ChannelRow& r = channelRows[static_cast<size_t>(row)];
    // The back of the array is this row's previous point as soon as the count is above 0. One step
    // backwards in time clears the flag for the whole row, and the search then gives up its hint
    // and its counting. Equal frames are allowed; they form a jump.
    if (r.count > 0 && frame < channelPoints.back().frame) r.ordered = 0;
    channelPoints.push_back({frame, value});
    ++r.count;
}

SequenceCurveKeyframeData* SequenceValueTrack::RowData(const SequenceKeyframe* k, int32_t row,
                                                       bool constantFallback) const
{
    if (k->channels == nullptr) return nullptr;
    // Data of another kind (a script may put any keyframe data under a channel) is never read as
    // this track's kind.
    auto usable = [this](const SequenceKeyframeData* data) {
        if (data == nullptr) return false;
        const int32_t kind = data->KeyframeKind();
        if (type == SEQUENCE_TRACK_COLOUR) return kind == SEQUENCE_TRACK_COLOUR;
        return kind == SEQUENCE_TRACK_REAL || kind == SEQUENCE_TRACK_AUDIO_EFFECT;
    };
    auto* own = static_cast<SequenceKeyframeData*>(HashMap_FindIntPtr(k->channels, static_cast<uint32_t>(row)));
    // Data on the row's own channel settles the matter: when it is of the wrong kind the row gets
    // nothing from this keyframe, and the first channel is not tried.
    if (own != nullptr) return usable(own) ? static_cast<SequenceCurveKeyframeData*>(own) : nullptr;
    SequenceKeyframeData* first = k->ChannelCount() > 0 ? k->ChannelAt(0) : nullptr;
    if (!usable(first)) return nullptr;
    auto* data = static_cast<SequenceCurveKeyframeData*>(first);
    // The first channel's data may stand in for a missing one. A colour constant serves all four
    // rows, since each row takes its own byte from it. A real constant does not spread to other
    // rows, but a curve does, because BuildRow picks a curve channel by row.
    return constantFallback || NamesCurve(data) ? data : nullptr;
}

void SequenceValueTrack::AppendCurveSamples(AnimationCurve* curve, int32_t channel, int32_t row, float start,
                                            float duration, float scale)
{
    AnimationCurveChannel* c = curve->channels[static_cast<size_t>(channel)];
    if (c == nullptr) return;
    // Comes before sampleCount and samples are read, as both belong to what is brought up to date.
    c->BringUpToDate();
    for (int32_t i = 0; i < c->sampleCount; ++i)
    {
        const CurveSample& s = c->samples[static_cast<size_t>(i)];
        // A sample's x is stretched over the duration and moved to the start: x 0.5 with duration
        // 20 and start 10 gives frame 20.
        AppendPoint(row, s.x * duration + start, s.y * scale);
    }
}

void SequenceValueTrack::BuildRow(int32_t row, float length, bool colour)
{
    ++g_valueTrackRebuilds;
    // Growing and starting the row come before the test for a store, so that the row exists with a
    // count of 0 even without one. EvaluateChannel indexes the row straight after a refresh and
    // depends on this.
    GrowRows(row);
    StartRow(row);
    const float end = length + 1.0f;
    if (keyframeStore == nullptr) return;
    const std::vector<SequenceKeyframe*>& keys = keyframeStore->keyframes;
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i)
    {
        const SequenceKeyframe* k = keys[i];
        if (k == nullptr) continue;
        // A null entry after this keyframe also makes it the last one, which keeps the reads of
        // keys[i + 1] below valid.
        const bool last = i + 1 == n || keys[i + 1] == nullptr;
        SequenceCurveKeyframeData* data = RowData(k, row, colour);
        if (data == nullptr) continue;
        if (!NamesCurve(data))
        {
            float value;
            if (colour)
            {
                const uint32_t c = static_cast<SequenceColourKeyframeData*>(data)->colour;
                // The rows of a colour track run alpha, red, green, blue, while the packed value
                // holds red in the low byte. SequenceColourTrack::Evaluate puts the bytes back in
                // the same order.
                const int shifts[4] = {24, 0, 8, 16};
                value = row >= 0 && row < 4 ? static_cast<float>((c >> shifts[row]) & 0xFF) / 255.0f : 0.0f;
            }
            else
                value = static_cast<SequenceRealKeyframeData*>(data)->value;
            // A held constant becomes two points. For stretched keys at 0 and 10, a real track
            // gets points at 0, 10 and 10, so the value jumps at frame 10. A colour track gets 0,
            // 9 and 10, so with interpolation it blends during the last frame.
            const float hold = colour ? 1.0f : 0.0f;
            AppendPoint(row, k->frame, value);
            if (k->stretch)
            {
                if (last)
                {
                    // The last stretched key is held up to one frame past the sequence length,
                    // unless it starts within a frame of that end.
                    if (end - k->frame > 1.0f) AppendPoint(row, end, value);
                }
                else if (keys[i + 1]->frame > k->frame + 1.0f)
                    AppendPoint(row, keys[i + 1]->frame - hold, value);
            }
            else if (k->length > 1.0f)
                AppendPoint(row, k->frame + k->length - hold, value);
            continue;
        }
        // Curve spans are cut to whole frames: a length of 7.8 plays the curve over 7. A stretched
        // key whose successor does not start later keeps this span as well.
        float span = static_cast<float>(static_cast<int32_t>(k->length));
        if (k->stretch)
        {
            if (last)
            {
                if (end <= 0.0f) continue;
                // With length 60 and a last key at frame 40, end is 61 and the curve is spread
                // over 21 frames.
                span = static_cast<float>(static_cast<int32_t>(end - k->frame));
            }
            else if (keys[i + 1]->frame - k->frame > 0.0f)
                span = static_cast<float>(static_cast<int32_t>(keys[i + 1]->frame - k->frame));
        }
        AnimationCurve* curve = CurveOf(data);
        if (curve == nullptr)
        {
            g_ConsoleOutput.Output("Could not find anim curve.\n");
            continue;
        }
        const int32_t channels = curve->ChannelCount();
        if (channels == 0) continue;
        // A curve with fewer channels than the track has rows repeats its last channel, so a
        // one-channel curve drives both x and y of a position.
        const int32_t channel = channels > row ? row : channels - 1;
        // Colour constants are stored as 0 to 1, so colour curve values are divided by 255 to
        // share that range within a row.
        AppendCurveSamples(curve, channel, row, k->frame, span, colour ? 1.0f / 255.0f : 1.0f);
    }
}

void SequenceValueTrack::BuildChannel(int32_t row, float length)
{
    BuildRow(row, length, false);
}

inline bool SequenceValueTrack::RowReadyWithoutLooking(int32_t row) const
{
    // True when the row has points and the change counter has not moved since the keyframes were
    // last looked at. An empty row never qualifies, even when it was built a moment ago.
    return row >= 0 && row < channelRowCount && channelRows[static_cast<size_t>(row)].count > 0 &&
           checkStamp >= g_SequenceChangeCounter;
}

inline bool SequenceValueTrack::CanEvaluate(int32_t row) const
{
    if (keyframeStore == nullptr || !IsEnabled()) return false;
    // A ready row already has points, so the store is asked for its count only when the cheap test
    // fails.
    return RowReadyWithoutLooking(row) || keyframeStore->GetCount() != 0;
}

void SequenceValueTrack::RefreshRows(int32_t row, float length)
{
    if (row < channelRowCount)
    {
        const int32_t count = channelRows[static_cast<size_t>(row)].count;
        // 0 is a row built without points and -1 one that is not built; neither may take the early
        // returns below.
        if (count != 0 && count != -1)
        {
            const int32_t now = g_SequenceChangeCounter;
            if (checkStamp >= now) return;
            // The counter covers changes anywhere, so a move of it need not concern this track. If
            // the track's own keyframes are unchanged, the new count is noted and the rows are
            // kept, which lets the next call return one test earlier.
            if (!KeyframesChangedSince(changeStamp))
            {
                checkStamp = now;
                return;
            }
        }
    }
    // Every built row is built again, so the runs are laid out afresh.
    channelPoints.clear();
    // The points are gone, so a positive count left standing would describe a run that no longer
    // exists, and StartRow would reckon it as live. Rows at -1 keep their mark.
    for (int32_t i = 0; i < channelRowCount; ++i)
        if (channelRows[static_cast<size_t>(i)].count > 0) channelRows[static_cast<size_t>(i)].count = 0;
    const int32_t rows = std::max(channelRowCount, row + 1);
    // BuildChannel raises channelRowCount as it goes, so the test is made against the present
    // value. Asking a new track for row 3 builds rows 0, 1, 2 and 3 in order, which gives the even
    // layout that RowsHaveSharedFrames looks for.
    for (int32_t i = 0; i < rows; ++i)
        if (i >= channelRowCount || channelRows[static_cast<size_t>(i)].count != -1 || i == row) BuildChannel(i, length);
    // checkStamp is left alone here. After a rebuild with a stale checkStamp, the next refresh
    // compares the keyframes once more and brings it up to date; until then the shared evaluation
    // declines.
    changeStamp = std::max(changeStamp, KeyframesChangeStamp());
    rowsShareFrames = RowsHaveSharedFrames();
}

bool SequenceValueTrack::RowsHaveSharedFrames() const
{
    if (channelRowCount < 1) return false;
    const int32_t n = channelRows[0].count;
    if (n <= 0) return false;
    const SequenceChannelPoint* first = RowPoints(0);
    for (int32_t r = 1; r < channelRowCount; ++r)
    {
        // A refresh lays the rows out one after the other; the evaluation steps from row to row.
        const ChannelRow& row = channelRows[static_cast<size_t>(r)];
        // Equal counts and runs lying back to back let the evaluation reach the same point of the
        // next row by adding n. A single row passes without entering this loop.
        if (row.count != n || row.start != channelRows[0].start + r * n) return false;
        const SequenceChannelPoint* p = RowPoints(r);
        // The same bits, so that the search and the weights are exactly those of the row's own.
        for (int32_t i = 0; i < n; ++i)
            if (std::memcmp(&p[i].frame, &first[i].frame, sizeof(float)) != 0) return false;
    }
    return true;
}

inline int32_t SequenceValueTrack::FindPointAtOrBefore(int32_t row, const SequenceChannelPoint* p, int32_t n,
                                                       float head)
{
    // The hint belongs to the track, not to the row, so it may come from a row of another length
    // or from another head position. It is therefore checked against n and the frames before use.
    const int32_t h = searchHint;
    if (channelRows[static_cast<size_t>(row)].ordered != 0)
    {
        // The next frame must lie above the head, so among points at equal frames the last one is
        // found. For points (10, a) and (10, b), head 10 gives b, the value after the jump.
        if (h < n && p[h].frame <= head && (h == n - 1 || p[h + 1].frame > head)) return h;
        // A short row whose frames never decrease: the points at or below the head are its first
        // ones, counted without a chain of dependent probes (the same answer as the probe below).
        if (n <= kShortRowPoints)
        {
            // None at or below (a NaN head): the first point, as the probe below answers.
            const int32_t below = std::max(SequenceCountPointsAtOrBefore(p, n, head), 1);
            searchHint = below - 1;
            return below - 1;
        }
    }
    // Halves the range until lo and hi are neighbours. This path serves long rows and rows whose
    // frames go backwards, where neither the hint nor a plain count would be valid.
    int32_t lo = 0, hi = n, mid = n / 2;
    while (mid != lo)
    {
        if (p[mid].frame > head)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    searchHint = lo;
    return lo;
}

bool SequenceValueTrack::EvaluateChannel(int32_t row, float* out, float head, float length)
{
    if (out == nullptr || row < 0) return false;
    if (!RowReadyWithoutLooking(row)) RefreshRows(row, length);
    const int32_t n = channelRows[static_cast<size_t>(row)].count;
    // A row without points gives no value; `out` is left untouched, and callers count on keeping
    // their default.
    if (n <= 0) return false;
    const SequenceChannelPoint* p = RowPoints(row);
    float value;
    // Outside its points the row holds its end values, so the search below runs for a head between
    // the first and last frame.
    if (head < p[0].frame)
        value = p[0].value;
    else if (head > p[n - 1].frame)
        value = p[n - 1].value;
    else
    {
        const int32_t lo = FindPointAtOrBefore(row, p, n, head);
        if (interpolation == 0 || lo == n - 1)
            value = p[lo].value;
        else
        {
            const SequenceChannelPoint& a = p[lo];
            const SequenceChannelPoint& b = p[lo + 1];
            // For points (0, 10) and (20, 30) with head 5, t is 0.25 and the value 30 * 0.25 +
            // 0.75 * 10 = 15. The test on the distance avoids a division by zero when two points
            // share a frame.
            const float t = b.frame - a.frame > 0.0f ? (head - a.frame) / (b.frame - a.frame) : 0.0f;
            value = b.value * t + (1.0f - t) * a.value;
        }
    }
    *out = value;
    return true;
}

bool SequenceValueTrack::EvaluateRowsAtSharedFrames(int32_t count, float* out, float head)
{
    // Does not refresh anything: stale rows, a disabled track or rows at different frames give
    // false with `out` untouched, and the caller goes through Evaluate, which does refresh.
    if (!rowsShareFrames || count < 1 || count > channelRowCount || checkStamp < g_SequenceChangeCounter ||
        keyframeStore == nullptr || !IsEnabled())
        return false;
    // The search and the weight of row 0 serve every row, as each row's own would give them.
    const int32_t n = channelRows[0].count;
    const SequenceChannelPoint* p = RowPoints(0);
    int32_t lo = 0;
    float t = 0;
    bool blend = false;
    if (head < p[0].frame)
        lo = 0;
    else if (head > p[n - 1].frame)
        lo = n - 1;
    else
    {
        lo = FindPointAtOrBefore(0, p, n, head);
        if (interpolation != 0 && lo != n - 1)
        {
            const SequenceChannelPoint& a = p[lo];
            const SequenceChannelPoint& b = p[lo + 1];
            t = b.frame - a.frame > 0.0f ? (head - a.frame) / (b.frame - a.frame) : 0.0f;
            blend = true;
        }
    }
    const SequenceChannelPoint* q = p + lo;
    if (blend)
        for (int32_t r = 0; r < count; ++r, q += n)
            out[r] = q[1].value * t + (1.0f - t) * q[0].value;
    else
        for (int32_t r = 0; r < count; ++r, q += n)
            out[r] = q[0].value;
    return true;
}

bool SequenceValueTrack::Evaluate(int32_t row, void* out, float head, float length)
{
    if (!CanEvaluate(row)) return false;
    // Evaluated into a local and copied on success, so a failure leaves the caller's value alone.
    // The caller must supply room for a float here; the colour track writes a packed 32-bit colour
    // through the same pointer.
    float value = 0;
    if (out == nullptr || !EvaluateChannel(row, &value, head, length)) return false;
    std::memcpy(out, &value, sizeof value);
    return true;
}

bool SequenceValueTrack::IntegrateChannel(int32_t row, float* out, float from, float to)
{
    if (out == nullptr || !IsEnabled() || keyframeStore == nullptr || keyframeStore->GetCount() == 0) return false;
    // Works on the rows as they stand and never builds them, so the track has to have been
    // evaluated before; without points the answer is false.
    if (row < 0 || row >= channelRowCount) return false;
    const int32_t n = channelRows[static_cast<size_t>(row)].count;
    if (n <= 0) return false;
    // An empty, reversed or NaN range is a success with area 0, unlike the failures above.
    if (!(from < to))
    {
        *out = 0;
        return true;
    }
    const SequenceChannelPoint* p = RowPoints(row);
    if (n == 1)
    {
        *out = std::max((to - from) * p[0].value, 0.0f);
        return true;
    }
    double sum = 0;
    // Ahead of the first point its value is held, as in evaluation, so that stretch counts as a
    // rectangle. The part past the last point is treated alike at the end.
    const float before = std::min(p[0].frame, to) - from;
    if (before > 0) sum += static_cast<double>(before) * p[0].value;
    for (int32_t i = 0; i + 1 < n; ++i)
    {
        const SequenceChannelPoint& a = p[i];
        const SequenceChannelPoint& b = p[i + 1];
        if (a.frame >= to) break;
        if (b.frame <= from) continue;
        const float x0 = std::max(from, a.frame);
        const float x1 = std::min(b.frame, to);
        if (!(x1 > x0)) continue;
        if (interpolation == 1 && b.frame - a.frame > 0)
        {
            // With interpolation a piece is a trapezoid between its clipped ends. For points (0,
            // 1) and (10, 3) from 5 to 10, the ends are 2 and 3 and the piece adds 5 * 5 * 0.5 =
            // 12.5. Without it the left value counts for the whole piece, here 5 * 1.
            auto at = [&](float x) { return a.value + (b.value - a.value) * (x - a.frame) / (b.frame - a.frame); };
            sum += static_cast<double>(x1 - x0) * (at(x0) + at(x1)) * 0.5;
        }
        else
            sum += static_cast<double>(x1 - x0) * a.value;
    }
    const float after = to - std::max(from, p[n - 1].frame);
    if (after > 0) sum += static_cast<double>(after) * p[n - 1].value;
    *out = static_cast<float>(std::max(sum, 0.0));
    return true;
}

SequenceRealTrack::SequenceRealTrack() : SequenceValueTrack(SEQUENCE_TRACK_REAL)
{
    SequenceRealTrack::SetupScriptClass();
}

void SequenceRealTrack::SetupScriptClass()
{
    int32_t rows = 0;
    const NativeClassProperty* table = SequenceScript_TrackRows(SEQUENCE_TRACK_REAL, &rows);
    QFLObject::SetupClass(this, &g_realTrackPrototype, "SequenceRealTrack", "SequenceRealTrackPrototype",
                          table, rows);
}

SequenceColourTrack::SequenceColourTrack() : SequenceValueTrack(SEQUENCE_TRACK_COLOUR)
{
    SequenceColourTrack::SetupScriptClass();
}

void SequenceColourTrack::SetupScriptClass()
{
    int32_t rows = 0;
    const NativeClassProperty* table = SequenceScript_TrackRows(SEQUENCE_TRACK_COLOUR, &rows);
    QFLObject::SetupClass(this, &g_colourTrackPrototype, "SequenceColourTrack", "SequenceColourPrototype",
                          table, rows);
}

void SequenceColourTrack::BuildChannel(int32_t row, float length)
{
    BuildRow(row, length, true);
}

bool SequenceColourTrack::Evaluate(int32_t, void* out, float head, float length)
{
    // The row argument is ignored: a colour is the result of rows 0 to 3 together, and if one of
    // them has no points the call fails without touching `out`.
    if (out == nullptr || !CanEvaluate(0)) return false;
    float channels[4] = {1, 1, 1, 1};
    if (!EvaluateRowsAtSharedFrames(4, channels, head))
        for (int32_t row = 0; row < 4; ++row)
            if (!SequenceValueTrack::EvaluateChannel(row, &channels[row], head, length)) return false;
    const uint32_t a = UnitToColourByte(channels[0]);
    const uint32_t r = UnitToColourByte(channels[1]);
    const uint32_t g = UnitToColourByte(channels[2]);
    const uint32_t b = UnitToColourByte(channels[3]);
    // Rows of 1, 0.5, 0, 0 give alpha 255, red 127, green 0 and blue 0, packed as 0xFF00007F.
    const uint32_t colour = a << 24 | b << 16 | g << 8 | r;
    std::memcpy(out, &colour, sizeof colour);
    return true;
}

// ---- Audio-effect tracks ----------------------------------------------------------------------------

SequenceAudioEffectTrack::SequenceAudioEffectTrack() : SequenceValueTrack(SEQUENCE_TRACK_AUDIO_EFFECT)
{
    SequenceAudioEffectTrack::SetupScriptClass();
}

void SequenceAudioEffectTrack::SetupScriptClass()
{
    int32_t rows = 0;
    const NativeClassProperty* table = SequenceScript_TrackRows(SEQUENCE_TRACK_AUDIO_EFFECT, &rows);
    QFLObject::SetupClass(this, &g_audioEffectTrackPrototype, "SequenceAudioEffectTrack",
                          "SequenceAudioEffectTrackPrototype", table, rows);
}

bool SequenceAudioEffectTrack::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!SequenceTrack::Mark(bitmap, bits)) return false;
    // The effect is passed on only when the base call answers true; the pointer is this class's
    // own, so the base cannot mark it.
    if (effect != nullptr) GC_MarkDirty(effect, 0);
    return true;
}

bool SequenceAudioEffectTrack::EvaluateChannel(int32_t row, float* out, float head, float length)
{
    if (out == nullptr || row < 0) return false;
    const AudioParamInfo* info = nullptr;
    // The parameter's description supplies the default and the whole-number rule used below. A bus
    // track has rows 0 and 1 only; any other track needs its effect to exist already, and rows
    // past the parameter count fail.
    if (subType == SEQUENCE_PARAM_AUDIO_BUS)
    {
        if (row < 2) info = AudioBus::GetParamInfo() + row;
    }
    else if (effect != nullptr && row < effect->GetParamCount())
        info = effect->GetParamInfo() + row;
    if (info == nullptr) return false;
    if (!RowReadyWithoutLooking(row)) RefreshRows(row, length);
    const int32_t n = channelRows[static_cast<size_t>(row)].count;
    if (n <= 0) return false;
    const SequenceChannelPoint* p = RowPoints(row);
    const float fallback = static_cast<float>(info->defaultValue);
    float value;
    if (head > p[n - 1].frame)
        value = p[n - 1].value;
    else
    {
        // Before its first point an effect parameter does not hold that point's value as other
        // value tracks do. It starts from the parameter's default, placed at frame 0.
        const bool before = head < p[0].frame;
        const int32_t lo = before ? 0 : FindPointAtOrBefore(row, p, n, head);
        // With interpolation off, or a single point still ahead, the default stays in force right
        // up to the first point.
        if (interpolation == 0 || lo == n - 1)
            value = before ? fallback : p[lo].value;
        else
        {
            const SequenceChannelPoint a = before ? SequenceChannelPoint{0, fallback} : p[lo];
            const SequenceChannelPoint b = before ? p[0] : p[lo + 1];
            // Row 0 is never blended; it keeps the left value until the next point. For the other
            // rows, a default of 4 and a first point (20, 8) give 5 at head 5.
            if (row == 0 || !(b.frame - a.frame > 0.0f))
                value = a.value;
            else
            {
                const float t = (head - a.frame) / (b.frame - a.frame);
                value = b.value * t + (1.0f - t) * a.value;
                // Blending can fall between whole numbers, so parameters marked integer are
                // rounded down: 2.75 gives 2.
                if (info->integer) value = std::floor(value);
            }
        }
    }
    *out = value;
    return true;
}

int32_t SequenceAudioEffect_KindOfCode(int32_t code)
{
    // Indexed by the distance from the first effect code, so the entries must stay in code order
    // and cover every code between the two bounds.
    static const int32_t kinds[] = {0, 11, 1, 2, 8, 3, 9, 4, 7, 5, 6};
    if (code < SEQUENCE_PARAM_AUDIO_FIRST_EFFECT || code > SEQUENCE_PARAM_AUDIO_LAST_EFFECT) return -1;
    return kinds[code - SEQUENCE_PARAM_AUDIO_FIRST_EFFECT];
}

SequenceValueTrack* SequenceValueTrack_Of(SequenceTrack* track)
{
    // Accepts null because FollowLinks may give null; a track that is not a value track gives null
    // as well.
    if (track == nullptr) return nullptr;
    return track->AsValueTrack();
}

// ---- Sprite frames ----------------------------------------------------------------------------------

float SequenceTrack::GetFrameTime(SequenceTrack* track, float imageIndex)
{
    SequenceKeyframeStore* store = GetKeyframeStore(track);
    const int32_t keys = store != nullptr ? store->GetCount() : 0;
    // The finiteness test protects the integer conversion below, which is undefined for NaN and
    // infinity.
    if (keys <= 0 || !std::isfinite(imageIndex)) return -1;
    const float index = WrapFloat(imageIndex, static_cast<float>(keys));
    // With four keys, index 5.5 wraps to 1.5; if key 1 starts at frame 10 with length 4, the
    // answer is 12. The minimum keeps k in range should the wrapped index come out equal to the
    // key count.
    const int32_t k = std::min(static_cast<int32_t>(index), keys - 1);
    const SequenceKeyframe* key = store->keyframes[static_cast<size_t>(k)];
    if (key == nullptr) return -1;
    return key->frame + (index - static_cast<float>(k)) * key->length;
}

float SequenceTrack::GetSpriteImageAt(SequenceTrack* track, float position)
{
    // Reads the track's own store, whereas GetFrameTime goes through GetKeyframeStore and so
    // follows links.
    SequenceKeyframeStore* store = track != nullptr ? track->keyframeStore : nullptr;
    if (store == nullptr || store->GetCount() == 0) return -1;
    const int32_t at = store->FindKeyframeCovering(position);
    if (at < 0) return -1;
    // The first occupied channel's image index, when that data is sprite-frames data.
    auto imageOf = [](const SequenceKeyframe* k, int32_t* image) {
        if (k == nullptr || k->channels == nullptr || k->ChannelCount() == 0) return false;
        const SequenceKeyframeData* data = k->ChannelAt(0);
        if (data == nullptr || data->KeyframeKind() != SEQUENCE_TRACK_SPRITE_FRAMES) return false;
        *image = static_cast<const SequenceSpriteFramesKeyframeData*>(data)->imageIndex;
        return true;
    };
    const SequenceKeyframe* k = store->keyframes[static_cast<size_t>(at)];
    const SequenceKeyframe* n =
        at + 1 < store->GetCount() ? store->keyframes[static_cast<size_t>(at) + 1] : nullptr;
    int32_t i = 0, j = 0;
    const bool hasK = imageOf(k, &i);
    const bool hasN = imageOf(n, &j);
    // Without an image of its own the covering keyframe borrows the next one's, unblended. A true
    // result from imageOf also proves that keyframe non-null, which the arithmetic below relies
    // on.
    if (!hasK) return hasN ? static_cast<float>(j) : -1.0f;
    // Image numbers run evenly towards the next key: image 2 at frame 10 and image 6 at frame 14
    // give 4 at position 12.
    if (hasN && n->frame - k->frame > 0.0f)
        return static_cast<float>(i) +
               (position - k->frame) / (n->frame - k->frame) * static_cast<float>(j - i);
    // With no following image the number advances by one over the key's length: image 5 at frame
    // 20 with length 4 gives 5.5 at position 22. A length of 0 counts as 1 to avoid dividing by
    // zero.
    const float span = k->length != 0.0f ? k->length : 1.0f;
    return static_cast<float>(i) + (position - k->frame) / span;
}

// ---- The parameter pass -----------------------------------------------------------------------------

namespace
{
bool IsParameterTrackType(int32_t type)
{
    return type == SEQUENCE_TRACK_REAL || type == SEQUENCE_TRACK_COLOUR || type == SEQUENCE_TRACK_BOOL ||
           type == SEQUENCE_TRACK_STRING || type == SEQUENCE_TRACK_AUDIO_EFFECT;
}

// Evaluates `count` rows of the value track into `out`; a row without a value leaves its entry. A
// real track's rows at one list of frames take one search together (its class evaluates rows as
// the value track does).
void EvaluateRows(SequenceValueTrack* track, float* const* out, int32_t count, float head, float length)
{
    float values[4];
    // The type test keeps out colour tracks, which pack their rows, and audio-effect tracks, which
    // start from defaults. The shared evaluation fills all values or none, so the loop below can
    // start over.
    if (track->type == SEQUENCE_TRACK_REAL && count <= 4 && track->EvaluateRowsAtSharedFrames(count, values, head))
    {
        for (int32_t row = 0; row < count; ++row) *out[row] = values[row];
        return;
    }
    for (int32_t row = 0; row < count; ++row) track->Evaluate(row, out[row], head, length);
}

// Evaluates the track into a packed colour starting at `start` and unpacks it into `rgba`.
void EvaluateColour(SequenceValueTrack* track, uint32_t start, float* rgba, float head, float length)
{
    // `start` is what remains when the track has no value: 0 unpacks to all zeros for the additive
    // colour, 0xFFFFFFFF to all ones for the multiplied one.
    uint32_t colour = start;
    track->Evaluate(0, &colour, head, length);
    UnpackColour(colour, rgba);
}

// A text-effect colour parameter: the colour and its alpha byte / 255.
void EvaluateTextColour(SequenceValueTrack* track, uint32_t* colour, float* alpha, float head, float length)
{
    uint32_t value = *colour;
    if (track->Evaluate(0, &value, head, length))
    {
        *colour = value;
        *alpha = kSequenceByteUnits.unit[value >> 24];
    }
}

// Writes one parameter track into the node.
void WriteParameter(SequenceTrack* owner, SequenceTrack* child, SequenceEvalNode* node, float head, float length)
{
    // Bool and string children take part in the mask bookkeeping only.
    SequenceValueTrack* valueTrack = child->AsValueTrack();
    if (valueTrack == nullptr) return;
    // A track without attributes has no link to follow.
    SequenceValueTrack* source =
        child->attributes == nullptr ? valueTrack : SequenceValueTrack_Of(SequenceTrack::FollowLinks(child));
    if (source == nullptr) return;
    const bool real = source->type == SEQUENCE_TRACK_REAL;
    const bool colour = source->type == SEQUENCE_TRACK_COLOUR;
    SequenceTextEffects* text = node->textEffects;
    // The code comes from the child even when a link supplies the values, so a linked track of
    // another name still drives this child's parameter.
    const int32_t code = child->subType;
    auto realRows = [&](std::initializer_list<float*> rows) {
        if (!real) return false;
        float* const* out = rows.begin();
        EvaluateRows(source, out, static_cast<int32_t>(rows.size()), head, length);
        return true;
    };
    auto anyRows = [&](std::initializer_list<float*> rows) {
        EvaluateRows(source, rows.begin(), static_cast<int32_t>(rows.size()), head, length);
        return true;
    };
    // Says that the source's kind suits the parameter, not that a row had a value: a real track
    // with no keyframes leaves the field as it was and still sets the bit below.
    bool wrote = false;
    switch (code)
    {
        case SEQUENCE_PARAM_GAIN: wrote = realRows({&node->gain}); break;
        case SEQUENCE_PARAM_PITCH: wrote = realRows({&node->pitch}); break;
        case SEQUENCE_PARAM_FALLOFF:
            wrote = realRows({&node->falloffRef, &node->falloffMax, &node->falloffFactor});
            break;
        case SEQUENCE_PARAM_ROTATION: wrote = anyRows({&node->rotation}); break;
        case SEQUENCE_PARAM_BLEND_ADD:
            EvaluateColour(source, 0u, node->coloradd, head, length);
            wrote = true;
            break;
        case SEQUENCE_PARAM_BLEND_MULTIPLY:
            EvaluateColour(source, 0xFFFFFFFFu, node->colormultiply, head, length);
            wrote = true;
            break;
        case SEQUENCE_PARAM_POSITION: wrote = anyRows({&node->posx, &node->posy}); break;
        case SEQUENCE_PARAM_SCALE: wrote = anyRows({&node->scalex, &node->scaley}); break;
        case SEQUENCE_PARAM_ORIGIN: wrote = anyRows({&node->xorigin, &node->yorigin}); break;
        case SEQUENCE_PARAM_IMAGE_SPEED:
            wrote = realRows({&node->imagespeed});
            if (wrote)
            {
                node->explicitFlags |= SEQUENCE_NODE_EXPLICIT_IMAGE_SPEED;
                // -1 stands for no integrated position. For graphic and instance owners it is
                // replaced by the speed summed from the start of the owner's keyframe to the head:
                // a steady speed of 2 from frame 10 to 15 gives 10.
                node->speedImageIndex = -1;
                if (owner->type == SEQUENCE_TRACK_GRAPHIC || owner->type == SEQUENCE_TRACK_INSTANCE)
                {
                    SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(owner);
                    const int32_t at = store != nullptr ? store->FindKeyframeAt(head, length) : -1;
                    SequenceValueTrack* own = SequenceValueTrack_Of(child);
                    float advanced = 0;
                    if (at >= 0 && own != nullptr &&
                        own->IntegrateChannel(0, &advanced, store->keyframes[static_cast<size_t>(at)]->frame, head))
                        node->speedImageIndex = advanced;
                }
            }
            break;
        case SEQUENCE_PARAM_IMAGE_INDEX:
            wrote = realRows({&node->imageindex});
            if (wrote) node->explicitFlags |= SEQUENCE_NODE_EXPLICIT_IMAGE_INDEX;
            break;
        case SEQUENCE_PARAM_FRAME_SIZE: wrote = realRows({&node->frameSizeX, &node->frameSizeY}); break;
        case SEQUENCE_PARAM_CHARACTER_SPACING: wrote = realRows({&node->characterSpacing}); break;
        case SEQUENCE_PARAM_LINE_SPACING: wrote = realRows({&node->lineSpacing}); break;
        case SEQUENCE_PARAM_PARAGRAPH_SPACING: wrote = realRows({&node->paragraphSpacing}); break;
        case SEQUENCE_PARAM_TEXT_THICKNESS: wrote = realRows({&text->thickness}); break;
        case SEQUENCE_PARAM_TEXT_GLOW_START: wrote = realRows({&text->glowStart}); break;
        case SEQUENCE_PARAM_TEXT_GLOW_END: wrote = realRows({&text->glowEnd}); break;
        case SEQUENCE_PARAM_TEXT_OUTLINE_DIST: wrote = realRows({&text->outlineDistance}); break;
        case SEQUENCE_PARAM_TEXT_SHADOW_SOFTNESS: wrote = realRows({&text->shadowSoftness}); break;
        case SEQUENCE_PARAM_TEXT_SHADOW_OFFSET:
            wrote = realRows({&text->shadowOffsetX, &text->shadowOffsetY});
            break;
        case SEQUENCE_PARAM_TEXT_CORE_COLOUR:
        case SEQUENCE_PARAM_TEXT_GLOW_COLOUR:
        case SEQUENCE_PARAM_TEXT_OUTLINE_COLOUR:
        case SEQUENCE_PARAM_TEXT_SHADOW_COLOUR:
        {
            if (!colour) break;
            uint32_t* c = code == SEQUENCE_PARAM_TEXT_CORE_COLOUR    ? &text->coreColour
                          : code == SEQUENCE_PARAM_TEXT_GLOW_COLOUR  ? &text->glowColour
                          : code == SEQUENCE_PARAM_TEXT_OUTLINE_COLOUR ? &text->outlineColour
                                                                       : &text->shadowColour;
            float* a = code == SEQUENCE_PARAM_TEXT_CORE_COLOUR    ? &text->coreAlpha
                       : code == SEQUENCE_PARAM_TEXT_GLOW_COLOUR  ? &text->glowAlpha
                       : code == SEQUENCE_PARAM_TEXT_OUTLINE_COLOUR ? &text->outlineAlpha
                                                                    : &text->shadowAlpha;
            EvaluateTextColour(source, c, a, head, length);
            wrote = true;
            break;
        }
        default: break;
    }
    // The shift needs a code of 0 to 63, which ApplyParameterTracks checks before calling.
    if (wrote) node->setMask |= uint64_t{1} << code;
}

// Evaluates row i of the source into each parameter of a bus or an effect (a row without a value
// keeps the current one) and sets it.
template <class Target>
void WriteAudioParameters(Target* target, SequenceValueTrack* source, float head, float length)
{
    const std::vector<double>& current = target->GetParams();
    // A separate copy of the present values, so the loop does not depend on the target's vector
    // while SetParam is changing the target.
    std::vector<float> values(current.begin(), current.end());
    for (size_t i = 0; i < values.size(); ++i)
    {
        source->Evaluate(static_cast<int32_t>(i), &values[i], head, length);
        target->SetParam(static_cast<int32_t>(i), values[i]);
    }
}

// The bus and effect parameters of an audio-effect child; nothing when its parent is not an audio
// track or the code names neither.
void WriteAudioEffect(SequenceTrack* child, float head, float length)
{
    auto* track = dynamic_cast<SequenceAudioEffectTrack*>(child);
    auto* parent = track != nullptr ? dynamic_cast<SequenceAudioTrack*>(track->parent) : nullptr;
    if (parent == nullptr) return;
    SequenceValueTrack* source = SequenceValueTrack_Of(SequenceTrack::FollowLinks(child));
    if (source == nullptr) return;
    if (track->subType == SEQUENCE_PARAM_AUDIO_BUS)
    {
        if (parent->bus == nullptr)
        {
            parent->bus = Audio_BusCreate();
            if (parent->bus == nullptr) return;
            // The parent may already have been visited by the collector, so the new reference has
            // to be reported right after it is stored.
            GC_WriteBarrier(parent, parent->bus);
        }
        WriteAudioParameters(parent->bus, source, head, length);
        return;
    }
    const int32_t kind = SequenceAudioEffect_KindOfCode(track->subType);
    if (kind < 0) return;
    // Created before the values are written, because the track's EvaluateChannel takes its
    // defaults and parameter count from the effect. It is made once, on the first pass that
    // reaches the child, and then kept.
    if (track->effect == nullptr)
    {
        track->effect = Audio_EffectStructCreate(kind, nullptr);
        if (track->effect == nullptr) return;
        GC_WriteBarrier(track, track->effect);
        SequenceAudioTrack::PushEffectToBus(parent, track->effect);
    }
    WriteAudioParameters(track->effect, source, head, length);
}

// The node's own fields that rows 0, 1, ... of a real parameter track write, for the codes that
// write nothing else; 0 for any other code.
inline int32_t NodeFieldsOfRealParameter(SequenceEvalNode* node, int32_t code, float** out)
{
    switch (code)
    {
        case SEQUENCE_PARAM_GAIN:
            out[0] = &node->gain;
            return 1;
        case SEQUENCE_PARAM_PITCH:
            out[0] = &node->pitch;
            return 1;
        case SEQUENCE_PARAM_FALLOFF:
            out[0] = &node->falloffRef;
            out[1] = &node->falloffMax;
            out[2] = &node->falloffFactor;
            return 3;
        case SEQUENCE_PARAM_ROTATION:
            out[0] = &node->rotation;
            return 1;
        case SEQUENCE_PARAM_POSITION:
            out[0] = &node->posx;
            out[1] = &node->posy;
            return 2;
        case SEQUENCE_PARAM_SCALE:
            out[0] = &node->scalex;
            out[1] = &node->scaley;
            return 2;
        case SEQUENCE_PARAM_ORIGIN:
            out[0] = &node->xorigin;
            out[1] = &node->yorigin;
            return 2;
        case SEQUENCE_PARAM_FRAME_SIZE:
            out[0] = &node->frameSizeX;
            out[1] = &node->frameSizeY;
            return 2;
        case SEQUENCE_PARAM_CHARACTER_SPACING:
            out[0] = &node->characterSpacing;
            return 1;
        case SEQUENCE_PARAM_LINE_SPACING:
            out[0] = &node->lineSpacing;
            return 1;
        case SEQUENCE_PARAM_PARAGRAPH_SPACING:
            out[0] = &node->paragraphSpacing;
            return 1;
        default:
            // Codes with extra work, such as image speed and image index with their explicit
            // flags, end up here so that WriteParameter deals with them. No case fills more than
            // three pointers, the size of the caller's arrays.
            return 0;
    }
}

// The usual parameter child, written without the general path's steps: a real track into plain
// node fields or a colour track into a node colour, its own track (no links), its rows fresh and at
// one list of frames. The values are those the general path writes; false, with nothing written,
// when the child is not such a track: the general path then writes it.
inline bool WriteSharedFrameParameter(SequenceValueTrack* track, int32_t code, SequenceEvalNode* node,
                                      float head)
{
    if (track->type == SEQUENCE_TRACK_REAL)
    {
        float* out[3];
        const int32_t count = NodeFieldsOfRealParameter(node, code, out);
        float values[3];
        if (count == 0 || !track->EvaluateRowsAtSharedFrames(count, values, head)) return false;
        for (int32_t row = 0; row < count; ++row)
            *out[row] = values[row];
        return true;
    }
    if (track->type != SEQUENCE_TRACK_COLOUR ||
        (code != SEQUENCE_PARAM_BLEND_ADD && code != SEQUENCE_PARAM_BLEND_MULTIPLY))
        return false;
    // Rows alpha, red, green, blue, each to its byte and the byte's unit value, as packing the
    // colour and unpacking it into red, green, blue, alpha gives them.
    float channels[4];
    if (!track->EvaluateRowsAtSharedFrames(4, channels, head)) return false;
    float* rgba = code == SEQUENCE_PARAM_BLEND_ADD ? node->coloradd : node->colormultiply;
    // The detour through a byte looks wasteful but keeps the result equal to the general path: 0.5
    // becomes 127 / 255, not 0.5.
    rgba[0] = kSequenceByteUnits.unit[UnitToColourByte(channels[1])];
    rgba[1] = kSequenceByteUnits.unit[UnitToColourByte(channels[2])];
    rgba[2] = kSequenceByteUnits.unit[UnitToColourByte(channels[3])];
    rgba[3] = kSequenceByteUnits.unit[UnitToColourByte(channels[0])];
    return true;
}
} // namespace

void SequenceTrack::ApplyParameterTracks(SequenceTrack* track, SequenceEvalNode* node, uint64_t allowedMask,
                                         float head, float length)
{
    if (track == nullptr || node == nullptr) return;
    // Only the origin is put back to a neutral value; the other fields keep what the node held
    // unless a child writes them.
    node->xorigin = 0;
    node->yorigin = 0;
    node->setMask = 0;
    node->explicitFlags = 0;
    // keepMask survives between passes and marks parameters an exclusive child has already
    // written. The origin is taken out because it was just reset: a kept bit would stop an
    // exclusive origin child from writing it again. Bits 32 and up are dropped too, so those
    // children run on every pass.
    const uint64_t allowed = allowedMask & ~(uint64_t{1} << SEQUENCE_PARAM_ORIGIN) & 0xFFFFFFFFull;
    node->keepMask &= allowed;
    for (SequenceTrack* c = track->firstChild; c != nullptr; c = c->next)
    {
        if (!IsParameterTrackType(c->type) || !c->IsEnabled()) continue;
        // Codes outside 0..63 have no mask bit and drive no parameter.
        if (c->subType < 0 || c->subType > 63) continue;
        const uint64_t bit = uint64_t{1} << c->subType;
        // An ordinary child releases the parameter and writes it, so of several such children the
        // last in the list wins.
        if (!c->exclusiveParameter)
            node->keepMask &= ~bit;
        else
        {
            if ((node->keepMask & bit) != 0) continue;
            // Catches an ordinary child that wrote the parameter earlier in this pass, since it
            // cleared the keep bit tested above.
            if ((node->setMask & bit) != 0) continue;
            node->keepMask |= bit;
        }
        // Without attributes the track has no link, so its own rows are the right source. A
        // refusal, for instance because the rows are stale, writes nothing and falls through to
        // the general path, which refreshes them.
        if (c->attributes == nullptr)
            if (SequenceValueTrack* own = c->AsValueTrack();
                own != nullptr && WriteSharedFrameParameter(own, c->subType, node, head))
            {
                node->setMask |= bit;
                continue;
            }
        // These values go to the parent's bus or the child's effect instead of the node, so no bit
        // is set in setMask.
        if (c->type == SEQUENCE_TRACK_AUDIO_EFFECT && c->subType >= SEQUENCE_PARAM_AUDIO_BUS &&
            c->subType <= SEQUENCE_PARAM_AUDIO_LAST_EFFECT)
            WriteAudioEffect(c, head, length);
        else
            WriteParameter(track, c, node, head, length);
    }
    // Exclusive children may have set bits outside the allowed set during the walk; clearing them
    // here keeps them from being treated as held in the next pass.
    node->keepMask &= allowed;
}
