// The track kinds that carry more than a keyframe store: the clip-mask track with its mask and
// subject children, and the value tracks (real and colour) that answer the value of a channel at a
// head position from a per-row cache of points, rebuilt only when their keyframes, the keyframes'
// data or the curves they name changed. The parameter pass that writes a content track's parameter
// children into its evaluation node, the parameter codes of track names and the image index of a
// sprite-frames track live here too. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Sequence/Sequence_Track.h"

class AnimationCurve;
class SequenceEvalNode;

// Parameter codes (a parameter track's `subType`).
constexpr int32_t SEQUENCE_PARAM_GAIN = 5;
constexpr int32_t SEQUENCE_PARAM_PITCH = 6;
constexpr int32_t SEQUENCE_PARAM_FALLOFF = 7;
constexpr int32_t SEQUENCE_PARAM_ROTATION = 8;
constexpr int32_t SEQUENCE_PARAM_BLEND_ADD = 9;
constexpr int32_t SEQUENCE_PARAM_BLEND_MULTIPLY = 10;
constexpr int32_t SEQUENCE_PARAM_MASK = 12;
constexpr int32_t SEQUENCE_PARAM_SUBJECT = 13;
constexpr int32_t SEQUENCE_PARAM_POSITION = 14;
constexpr int32_t SEQUENCE_PARAM_SCALE = 15;
constexpr int32_t SEQUENCE_PARAM_ORIGIN = 16;
constexpr int32_t SEQUENCE_PARAM_IMAGE_SPEED = 17;
constexpr int32_t SEQUENCE_PARAM_IMAGE_INDEX = 18;
constexpr int32_t SEQUENCE_PARAM_FRAME_SIZE = 20;
constexpr int32_t SEQUENCE_PARAM_CHARACTER_SPACING = 21;
constexpr int32_t SEQUENCE_PARAM_LINE_SPACING = 22;
constexpr int32_t SEQUENCE_PARAM_PARAGRAPH_SPACING = 23;
constexpr int32_t SEQUENCE_PARAM_TEXT_THICKNESS = 24;
constexpr int32_t SEQUENCE_PARAM_TEXT_CORE_COLOUR = 25;
constexpr int32_t SEQUENCE_PARAM_TEXT_GLOW_START = 26;
constexpr int32_t SEQUENCE_PARAM_TEXT_GLOW_END = 27;
constexpr int32_t SEQUENCE_PARAM_TEXT_GLOW_COLOUR = 28;
constexpr int32_t SEQUENCE_PARAM_TEXT_OUTLINE_DIST = 29;
constexpr int32_t SEQUENCE_PARAM_TEXT_OUTLINE_COLOUR = 30;
constexpr int32_t SEQUENCE_PARAM_TEXT_SHADOW_SOFTNESS = 31;
constexpr int32_t SEQUENCE_PARAM_TEXT_SHADOW_OFFSET = 32;
constexpr int32_t SEQUENCE_PARAM_TEXT_SHADOW_COLOUR = 33;
constexpr int32_t SEQUENCE_PARAM_AUDIO_BUS = 34;
constexpr int32_t SEQUENCE_PARAM_AUDIO_FIRST_EFFECT = 35;
constexpr int32_t SEQUENCE_PARAM_AUDIO_LAST_EFFECT = 45;

// The parameter code of a track name, compared without regard to ASCII case; 0 for a null, empty or
// unknown name.
int32_t SequenceTrack_ParameterCodeOfName(const char* name);

// A clip-mask track: no store; its mask and subject are its first children of types 9 and 10.
class SequenceClipMaskTrack : public SequenceTrack
{
  public:
    SequenceClipMaskTrack();
    void SetupScriptClass() override;
    SequenceTrack* Mask() const;
    SequenceTrack* Subject() const;
};

// One cached point of a channel row.
struct SequenceChannelPoint
{
    float frame;
    float value;
};

// The common part of the value tracks. Row n caches the points of channel n of every keyframe; a
// row never built has count -1.
class SequenceValueTrack : public SequenceTrack
{
  public:
    // The value of channel `row` at `head` into `out` (4 bytes: a float, or for the colour track a
    // packed colour); false for a disabled track, a missing or empty store, or a row without points.
    virtual bool Evaluate(int32_t row, void* out, float head, float length);
    virtual bool EvaluateChannel(int32_t row, float* out, float head, float length);
    // Rebuilds one row from the keyframes (growing the row arrays up to it).
    virtual void BuildChannel(int32_t row, float length);
    bool KeyframesChangedSince(int32_t stamp);
    int32_t KeyframesChangeStamp() const;
    // The area under the row's cached points over [from, to] (at least 0); false for a disabled track,
    // a missing or empty store, or an empty or missing row.
    bool IntegrateChannel(int32_t row, float* out, float from, float to);
    // Appends the samples of the curve's channel to the row, x mapped onto [start, start + duration]
    // and y scaled.
    void AppendCurveSamples(AnimationCurve* curve, int32_t channel, int32_t row, float start, float duration,
                            float scale);

    // Rows 0..count-1 at `head` into out[0..count-1], with one search for them all, when the cached
    // rows need no refresh and every row has its points at the same frames (the usual case: each
    // keyframe gives every channel its value); the values are those EvaluateChannel gives row by
    // row. False, with nothing written, for a disabled track, a missing store, fewer rows or rows
    // that need a refresh or differ in their frames: the caller then evaluates row by row.
    bool EvaluateRowsAtSharedFrames(int32_t count, float* out, float head);

    // Row builds made so far by any value track (diagnostics and tests).
    static int64_t RebuildCount();
    SequenceValueTrack* AsValueTrack() override { return this; }

    // The points of row `row` (RowPointCount of them; -1 for a row never built).
    const SequenceChannelPoint* RowPoints(int32_t row) const
    {
        return channelPoints.data() + channelRows[static_cast<size_t>(row)].start;
    }
    int32_t RowPointCount(int32_t row) const
    {
        return row >= 0 && row < channelRowCount ? channelRows[static_cast<size_t>(row)].count : -1;
    }

    int32_t interpolation = 0;
    int32_t channelRowCount = 0;
    // One row: its point count (-1 for a row never built), where its points start in
    // `channelPoints`, and whether their frames never decrease (the search may then start from a
    // hint).
    struct ChannelRow
    {
        int32_t count = -1;
        int32_t start = 0;
        uint8_t ordered = 1;
    };
    // The rows, the first four kept inside the track (a value track rarely needs more).
    class ChannelRowList
    {
      public:
        ChannelRow& operator[](size_t i) { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
        const ChannelRow& operator[](size_t i) const { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
        // Grows to `n` rows; new rows are never built.
        void Grow(size_t n)
        {
            if (n > kInline) m_more.resize(n - kInline);
        }

      private:
        static constexpr size_t kInline = 4;
        ChannelRow m_inline[kInline];
        std::vector<ChannelRow> m_more;
    };
    // The points of every row, each row's points in one run; a rebuild of all rows lays them out
    // again without gaps. (Kept before the rows: a read then touches few lines of the track.)
    std::vector<SequenceChannelPoint> channelPoints;
    ChannelRowList channelRows;

  protected:
    explicit SequenceValueTrack(int32_t trackType);
    void AppendPoint(int32_t row, float frame, float value);
    void GrowRows(int32_t row);
    // Empties the row and starts its run at the end of `channelPoints`.
    void StartRow(int32_t row);
    // The row's data of keyframe `k` (its own channel, or the first occupied one under the fallback
    // rule of the kind), null when none is usable.
    SequenceCurveKeyframeData* RowData(const SequenceKeyframe* k, int32_t row, bool constantFallback) const;
    // The common build, with the colour kind's differences selected by `colour`.
    void BuildRow(int32_t row, float length, bool colour);
    // True when the row has points and the track has already looked at its stamps since the
    // change counter last moved (its store then cannot have emptied since the row was built).
    bool RowReadyWithoutLooking(int32_t row) const;
    // False when the track cannot give a value for the row: disabled, or a missing or empty store.
    bool CanEvaluate(int32_t row) const;
    // Brings the cached rows up to date for a read of `row` (the rebuild rule of the cache).
    void RefreshRows(int32_t row, float length);
    // The last point of the row (n points, the first at or below `head`) whose frame is not above
    // `head`, by the binary search; an ordered row first tries the point the track's last search
    // found, since the rows of one track and nearby heads mostly share it.
    int32_t FindPointAtOrBefore(int32_t row, const SequenceChannelPoint* p, int32_t n, float head);

  private:
    // Whether the rows' frames are one list (see EvaluateRowsAtSharedFrames), worked out by the
    // refresh that builds them.
    bool RowsHaveSharedFrames() const;

    int32_t searchHint = 0;
    // Set by a refresh whose rows all have points at the same frames; any row build clears it.
    bool rowsShareFrames = false;
};

class SequenceRealTrack : public SequenceValueTrack
{
  public:
    SequenceRealTrack();
    void SetupScriptClass() override;
};

class SequenceColourTrack : public SequenceValueTrack
{
  public:
    SequenceColourTrack();
    void SetupScriptClass() override;
    // Rows 0 to 3 (alpha, red, green, blue) packed as alpha << 24 | blue << 16 | green << 8 | red;
    // the row asked for is ignored.
    bool Evaluate(int32_t row, void* out, float head, float length) override;
    void BuildChannel(int32_t row, float length) override;
};

// The audio-effect child of an audio track: a value track whose row i drives parameter i of its
// parent's bus (`audioEffect_bus`) or of its effect (made by the first parameter pass that reaches
// it, of the kind its parameter code names, and kept for life).
class SequenceAudioEffectTrack : public SequenceValueTrack
{
  public:
    SequenceAudioEffectTrack();
    void SetupScriptClass() override;
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // Before the first point the value comes from the parameter's default; bypass (row 0) never
    // interpolates; integer parameters are rounded down. False when the row has no descriptor.
    bool EvaluateChannel(int32_t row, float* out, float head, float length) override;

    AudioEffectStruct* effect = nullptr;
};

// The effect kind an audio-effect parameter code makes (35 to 45), -1 for any other code.
int32_t SequenceAudioEffect_KindOfCode(int32_t code);

// The value track of a parameter track (real or colour), or null for any other track.
SequenceValueTrack* SequenceValueTrack_Of(SequenceTrack* track);
