// Evaluation nodes and the value tracks: node defaults and composed matrices, the cached points of
// real and colour tracks (constant and curve keyframes, holds, stretches, missing curves, data of
// the wrong kind), the cache's rebuilds, integration, the parameter pass into a node, parameter
// codes of track names, and the image index of sprite-frames tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "Code/Code_GC.h"
#include "ConsoleCapture.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_TrackKinds.h"

namespace
{
// One keyframe of a test track. With curveIndex at -1 the keyframe is constant and gives `value`;
// otherwise the curve of that index gives its values.
struct KeySpec
{
    float frame;
    float length;
    float value;
    bool stretch = false;
    int32_t curveIndex = -1;
};

// Tracks and curves made here run with the collector off: each test frees what it made.
class SequenceTrackKinds : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The collector's state is kept and put back, so a test leaves it as it was found.
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
    }
    void TearDown() override
    {
        // Tracks and curves are freed by hand while the collector is still off; its old state
        // comes back last.
        for (SequenceTrack* t : m_tracks)
            QFLObject::Free(t, false);
        for (AnimationCurve* c : m_curves)
            AnimCurveManager::DestroyCurve(c);
        GC_SetEnabled(m_wasOn);
    }

    // Builds a real track with one channel, row 0, and a keyframe for each spec. Nothing is
    // evaluated here, so the row has no cached points until a test asks for a value. Pass own =
    // false for a track that is to hang under a parent: the parent is in m_tracks and takes its
    // children with it, so listing the child too would free it twice.
    SequenceRealTrack* Real(const std::vector<KeySpec>& keys, int32_t interpolation = 0, bool own = true)
    {
        auto* track = new SequenceRealTrack();
        track->interpolation = interpolation;
        for (const KeySpec& k : keys)
        {
            SequenceIntPtrMap* channels = SequenceChannels_New();
            auto* data = new SequenceRealKeyframeData();
            data->channel = 0;
            data->value = k.value;
            data->curveIndex = k.curveIndex;
            SequenceChannels_Insert(channels, data);
            EXPECT_TRUE(track->keyframeStore->AddKeyframe(k.stretch, channels, k.frame, k.length));
        }
        if (own) m_tracks.push_back(track);
        return track;
    }

    // The colour counterpart of Real: the colour comes from the second of the pair, and the spec's
    // value and curveIndex are not read. The track is put in m_tracks in every case, so a test
    // that gives it to a parent must take it off the list again.
    SequenceColourTrack* Colour(const std::vector<std::pair<KeySpec, uint32_t>>& keys, int32_t interpolation)
    {
        auto* track = new SequenceColourTrack();
        track->interpolation = interpolation;
        for (const auto& [k, colour] : keys)
        {
            SequenceIntPtrMap* channels = SequenceChannels_New();
            auto* data = new SequenceColourKeyframeData();
            data->channel = 0;
            data->colour = colour;
            SequenceChannels_Insert(channels, data);
            EXPECT_TRUE(track->keyframeStore->AddKeyframe(k.stretch, channels, k.frame, k.length));
        }
        m_tracks.push_back(track);
        return track;
    }

    // A table curve of one channel of the type through the points.
    AnimationCurve* Curve(int32_t type, const std::vector<std::pair<float, float>>& points)
    {
        // The curve's index, which keyframes refer to it by, comes from the manager; the fixture
        // destroys the curve through the manager as well.
        AnimationCurve* curve = AnimCurveManager::CreateCurve();
        auto* channel = new AnimationCurveChannel();
        channel->curveType = type;
        for (const auto& [x, y] : points)
        {
            auto* p = new CurvePoint();
            p->posx = x;
            p->value = y;
            channel->points.push_back(p);
        }
        curve->channels.push_back(channel);
        m_curves.push_back(curve);
        return curve;
    }

    // Copies a row's cached points as (frame, value) pairs. It does not build them, so a test
    // evaluates the track first; a row the track does not have yet comes back empty.
    static std::vector<std::pair<float, float>> Points(const SequenceValueTrack* track, int32_t row)
    {
        std::vector<std::pair<float, float>> out;
        if (row >= track->channelRowCount) return out;
        const SequenceChannelPoint* p = track->RowPoints(row);
        for (int32_t i = 0; i < track->RowPointCount(row); ++i) out.emplace_back(p[i].frame, p[i].value);
        return out;
    }

    static float At(SequenceValueTrack* track, float head, float length = 100, int32_t row = 0)
    {
        // A value that no test expects. If Evaluate writes nothing, the caller's comparison fails
        // as well as the check here.
        float value = -12345;
        EXPECT_TRUE(track->Evaluate(row, &value, head, length)) << head;
        return value;
    }

    std::vector<SequenceTrack*> m_tracks;
    std::vector<AnimationCurve*> m_curves;
    bool m_wasOn = false;
};

using PointList = std::vector<std::pair<float, float>>;

// Pins the values a node has before any track writes to it. Factors such as gain, scale and
// colormultiply start at 1 and offsets such as coloradd at 0, so an untouched parameter changes
// nothing. The other parameter tests lean on these defaults.
TEST_F(SequenceTrackKinds, FreshNodeHasItsDefaults)
{
    auto* node = new SequenceEvalNode();
    EXPECT_EQ(node->m_objectKind, OBJECT_KIND_SEQUENCE_EVAL_NODE);
    EXPECT_EQ(node->gain, 1);
    EXPECT_EQ(node->pitch, 1);
    EXPECT_EQ(node->falloffRef, 100);
    EXPECT_EQ(node->falloffMax, 10000);
    EXPECT_EQ(node->falloffFactor, 1);
    EXPECT_EQ(node->imagespeed, 1);
    EXPECT_EQ(node->scalex, 1);
    EXPECT_EQ(node->scaley, 1);
    EXPECT_EQ(node->lastHead, -1);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(node->colormultiply[i], 1);
        EXPECT_EQ(node->coloradd[i], 0);
    }
    // The matrix starts as all zeros, not as the identity, so whoever composes into a fresh node's
    // matrix has to set the diagonal first.
    for (float m : node->matrix)
        EXPECT_EQ(m, 0);
    EXPECT_EQ(node->keepMask, 0u);
    EXPECT_EQ(node->setMask, 0u);
    EXPECT_EQ(node->explicitFlags, 0);
    EXPECT_EQ(node->sequence, nullptr);
    EXPECT_EQ(node->sequenceID, 0);
    const SequenceTextEffects* t = node->textEffects;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->glowEnd, 32);
    EXPECT_EQ(t->outlineDistance, 1);
    EXPECT_EQ(t->coreColour, 0xFFFFFFFFu);
    EXPECT_EQ(t->glowColour, 0xFFFFFFFFu);
    EXPECT_EQ(t->outlineColour, 0xFF000000u);
    EXPECT_EQ(t->shadowColour, 0xFF000000u);
    // The alphas start at full although the effects themselves start switched off.
    for (float a : {t->coreAlpha, t->glowAlpha, t->outlineAlpha, t->shadowAlpha})
        EXPECT_EQ(a, 1);
    for (bool e : {t->effectsEnabled, t->glowEnabled, t->outlineEnabled, t->dropShadowEnabled})
        EXPECT_FALSE(e);
    QFLObject::Free(node, false);
}

// Compares ComposeMatrix with the product worked out in double precision, over cases that take in
// mirrored axes, unequal scales and an origin away from zero.
TEST_F(SequenceTrackKinds, ComposedMatrixMatchesOneBuiltByHand)
{
    struct Case
    {
        float px, py, sx, sy, rotation, ox, oy;
    } cases[] = {
        {0, 0, 1, 1, 0, 0, 0},   {5, -3, 1, 1, 90, 0, 0}, {10, 20, 2, 3, 45, 0, 0},
        {1, 2, 1, 1, 0, 8, 4},   {7, 7, -1, 2, 90, 3, -2}, {-4, 9, 0.5f, -1.5f, 45, 10, 6},
    };
    for (const Case& c : cases)
    {
        // ComposeMatrix is handed an identity matrix, and the expected values below count on that
        // start.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        SequenceEvalNode::ComposeMatrix(m, c.px, c.py, c.sx, c.sy, c.rotation, c.ox, c.oy);
        // Row vectors: a point moves by minus the origin, is scaled, rotated and moved to the position.
        const double r = c.rotation * 0.017453292;
        const double cs = std::cos(r), sn = std::sin(r);
        // The origin is scaled before it is rotated. With position (1, 2), origin (8, 4), scale 1
        // and no rotation, tx = -8 and ty = -4, so the last row moves by (-7, -2).
        const double tx = -c.ox * c.sx, ty = -c.oy * c.sy;
        const double expected[16] = {c.sx * cs, -c.sx * sn, 0, 0, c.sy * sn, c.sy * cs, 0, 0, 0, 0, 1, 0,
                                     tx * cs + ty * sn + c.px, -tx * sn + ty * cs + c.py, 0, 1};
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], expected[i], 1e-4) << "rotation " << c.rotation << " element " << i;
    }
}

// The cached points of constant keyframes. A keyframe gives a point at its start and, when longer
// than one frame, a second point at its end with the same value: frame 10, length 5 and value 3
// become (10, 3) and (15, 3). Heads before the first point take the first value, and heads after
// the last point take the last.
TEST_F(SequenceTrackKinds, ConstantKeyframesGiveTheirPoints)
{
    struct Case
    {
        const char* what;
        std::vector<KeySpec> keys;
        int32_t interpolation;
        PointList points;
        std::vector<std::pair<float, float>> values; // head, value
    } cases[] = {
        {"one keyframe at 10", {{10, 5, 3}}, 0, {{10, 3}, {15, 3}}, {{0, 3}, {12, 3}, {20, 3}}},
        {"two with interpolation",
         {{0, 10, 0}, {10, 1, 1}},
         1,
         {{0, 0}, {10, 0}, {10, 1}},
         {{9.9f, 0}, {10, 1}, {30, 1}}},
        {"stretched last holds to length + 1", {{2, 1, 4, true}}, 0, {{2, 4}, {101, 4}}, {{50, 4}}},
        {"stretched before another holds to it",
         {{0, 1, 2, true}, {6, 1, 8}},
         1,
         {{0, 2}, {6, 2}, {6, 8}},
         {{3, 2}, {6, 8}}},
        {"length 1 adds no hold", {{4, 1, 5}}, 0, {{4, 5}}, {{0, 5}, {9, 5}}},
    };
    for (const Case& c : cases)
    {
        SequenceRealTrack* track = Real(c.keys, c.interpolation);
        // These evaluations also build the row, which is why the points are compared after them.
        for (const auto& [head, value] : c.values)
            EXPECT_NEAR(At(track, head), value, 1e-5) << c.what << " at " << head;
        EXPECT_EQ(Points(track, 0), c.points) << c.what;
    }
}

// Interpolated rows of every length about the short-row limit (48 points) and its groups of four:
// every head, on a point, between two, on a jump where two points share a frame, and in an order
// that leaves the last search's point of no help, gives the lerp of the points about it.
TEST_F(SequenceTrackKinds, RowsOfEveryLengthFindThePointsAboutTheHead)
{
    // From n = 4 on, the held keyframe adds a point and a row has n + 1 of them, so n = 47 is the
    // length that gives exactly 48. The range goes well past that to reach both sides of the limit
    // and all remainders of a division by four.
    for (int32_t n = 2; n <= 60; ++n)
    {
        // Keyframes 10 frames apart of length 1 (a point each); the one at 30 jumps (a held point
        // of length 10 makes two points at frame 40).
        std::vector<KeySpec> keys;
        for (int32_t k = 0; k < n; ++k)
            keys.push_back(
                {10.0f * static_cast<float>(k), k == 3 ? 10.0f : 1.0f, static_cast<float>(k * k % 7)});
        SequenceRealTrack* track = Real(keys, 1);
        const float length = 10.0f * static_cast<float>(n);
        // Builds the row so that its points can be read; the expected values are then worked out
        // from those same points.
        At(track, 0, length);
        const PointList points = Points(track, 0);
        ASSERT_GE(points.size(), static_cast<size_t>(n)) << n;
        for (int32_t step = 0; step < 4 * n; ++step)
        {
            // Quarter steps of the 10-frame spacing, shuffled by the factor 37. For n = 2 the
            // heads run 0, 12.5, 5, 17.5, 10, 2.5, 15, 7.5, so a search that starts from the last
            // point found has to go back as well as forward.
            const float head = 2.5f * static_cast<float>((step * 37) % (4 * n));
            // The last point at or before the head, and the lerp to the one after it.
            size_t lo = 0;
            // A plain scan over all points serves as the reference. The <= makes the later of two
            // points on one frame win, which is the rule at a jump.
            for (size_t i = 0; i < points.size(); ++i)
                if (points[i].first <= head) lo = i;
            float want = points[lo].second;
            // The frames must differ, as their distance is the divisor. After the last point there
            // is no segment and its value is kept.
            if (lo + 1 < points.size() && points[lo + 1].first > points[lo].first)
                want += (points[lo + 1].second - points[lo].second) * (head - points[lo].first) /
                        (points[lo + 1].first - points[lo].first);
            if (head > points.back().first) want = points.back().second;
            EXPECT_NEAR(At(track, head, length), want, 1e-4) << n << " points, head " << head;
        }
    }
}

// Colour rows are alpha, red, green, blue, held as fractions from 0 to 1. The hold of a keyframe
// ends one frame before its end: frame 0 with length 10 gives points at 0 and 9, where a real
// track has them at 0 and 10. The blend to the next colour therefore takes place between 9 and 10.
TEST_F(SequenceTrackKinds, ColourTrackHoldsOneFrameEarlierAndPacksItsChannels)
{
    SequenceColourTrack* track = Colour({{{0, 10, 0}, 0xFF000000u}, {{10, 1, 0}, 0xFF0000FFu}}, 1);
    uint32_t colour = 0;
    // For a colour track Evaluate gives the whole packed colour, not the one row asked for.
    ASSERT_TRUE(track->Evaluate(0, &colour, 8, 100));
    EXPECT_EQ(colour, 0xFF000000u);
    ASSERT_TRUE(track->Evaluate(0, &colour, 9.5f, 100));
    // Halfway is 127.5, and the fraction is dropped rather than rounded up.
    EXPECT_EQ(colour & 0xFF, 127u); // red halfway between 9 and 10
    EXPECT_EQ(colour >> 24, 255u);
    ASSERT_TRUE(track->Evaluate(0, &colour, 10, 100));
    EXPECT_EQ(colour, 0xFF0000FFu);
    // Row 1 is red; 255 in the packed colour is stored as 1.
    EXPECT_EQ(Points(track, 1), (PointList{{0, 0}, {9, 0}, {10, 1}}));
}

// A curve keyframe maps its own span onto the curve's 0 to 1. It starts at 20 and lasts 10 frames,
// so head 25 reads the curve at 0.5, which is 5 for the linear case, and head 30 reads its end.
TEST_F(SequenceTrackKinds, CurveKeyframesSampleTheirChannel)
{
    struct Case
    {
        const char* what;
        int32_t type;
        std::vector<std::pair<float, float>> points;
    } cases[] = {
        {"linear", ANIMCURVE_TYPE_LINEAR, {{0, 0}, {1, 10}}},
        {"catmull-rom", ANIMCURVE_TYPE_CATMULL_ROM, {{0, 0}, {0.3f, 8}, {0.7f, 2}, {1, 5}}},
        {"bezier", ANIMCURVE_TYPE_BEZIER, {{0, 1}, {0.5f, 9}, {1, 3}}},
    };
    for (const Case& c : cases)
    {
        AnimationCurve* curve = Curve(c.type, c.points);
        SequenceRealTrack* track = Real({{20, 10, 0, false, curve->index}}, 1);
        // The tolerance is wider than for constant keyframes, since the track's answer comes from
        // its cached points and is compared with the curve evaluated directly.
        for (float head : {20.0f, 21.3f, 25.0f, 28.8f, 30.0f})
            EXPECT_NEAR(At(track, head), AnimationCurveChannel::Evaluate(curve->channels[0], (head - 20) / 10), 1e-3)
                << c.what << " at " << head;
        EXPECT_GT(Points(track, 0).size(), 1u) << c.what;
    }
}

// Index 1000 belongs to no curve. That keyframe adds no points, while the ones before and after it
// build as usual: head 22 gives 7.
TEST_F(SequenceTrackKinds, MissingCurveIsReportedOncePerBuildAndOthersStillBuild)
{
    ConsoleCapture console;
    SequenceRealTrack* track = Real({{0, 5, 2}, {10, 5, 0, false, 1000}, {20, 5, 7}});
    EXPECT_EQ(At(track, 3), 2);
    EXPECT_EQ(At(track, 22), 7);
    EXPECT_EQ(Points(track, 0), (PointList{{0, 2}, {5, 2}, {20, 7}, {25, 7}}));
    // Two evaluations and one line: the second reads the row already built and so does not report
    // again. The comparison is with the whole output, so any other console line would fail it too.
    EXPECT_EQ(console.Output(), "Could not find anim curve.\n");
}

// Three ways to have no value: data of the wrong class, a disabled track, and a track without
// keyframes. Evaluate then returns false.
TEST_F(SequenceTrackKinds, DataOfAnotherKindAndDisabledTracksGiveNoValue)
{
    // Text data under a real track's channel: a checked kind test leaves it out of the row.
    auto* track = new SequenceRealTrack();
    m_tracks.push_back(track);
    SequenceIntPtrMap* channels = SequenceChannels_New();
    auto* text = new SequenceTextKeyframeData();
    text->channel = 0;
    SequenceChannels_Insert(channels, text);
    ASSERT_TRUE(track->keyframeStore->AddKeyframe(false, channels, 0, 10));
    float value = -1;
    EXPECT_FALSE(track->Evaluate(0, &value, 5, 100));
    // A failed evaluation leaves the caller's variable alone, so callers can keep a default in it.
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(Points(track, 0).empty());

    SequenceRealTrack* disabled = Real({{0, 5, 3}});
    disabled->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_DISABLED);
    EXPECT_FALSE(disabled->Evaluate(0, &value, 2, 100));
    EXPECT_FALSE(Real({})->Evaluate(0, &value, 2, 100));
}

// The cache follows changes at three depths: a value in the keyframe's data, the data object
// itself, and a point of a curve that a keyframe refers to. Touch is what makes a change visible;
// RebuildCount shows whether work was done.
TEST_F(SequenceTrackKinds, CacheRebuildsOnlyWhenItsDataChanged)
{
    AnimationCurve* curve = Curve(ANIMCURVE_TYPE_LINEAR, {{0, 0}, {1, 10}});
    SequenceRealTrack* track = Real({{0, 10, 4}, {20, 10, 0, false, curve->index}}, 1);
    // Borrowed from the keyframe. It serves for the first change below and is not used again once
    // ReplaceChannels has run.
    auto* constant = static_cast<SequenceRealKeyframeData*>(track->keyframeStore->keyframes[0]->ChannelAt(0));
    EXPECT_EQ(At(track, 5), 4);
    // The counter is static, shared by all value tracks, so tests compare it with an earlier
    // reading and not with a fixed number.
    const int64_t built = SequenceValueTrack::RebuildCount();
    // Eighty heads cross both keyframes, the gap between them and the hold after the last.
    for (float head = 0; head < 40; head += 0.5f)
        At(track, head);
    EXPECT_EQ(SequenceValueTrack::RebuildCount(), built) << "data standing still rebuilds nothing";

    constant->value = 6; // a script's write touches the data and its keyframe
    constant->Touch();
    track->keyframeStore->keyframes[0]->Touch();
    EXPECT_EQ(At(track, 5), 6);
    // Only growth is asked for, not an exact number of rebuilds.
    EXPECT_GT(SequenceValueTrack::RebuildCount(), built);

    SequenceIntPtrMap* channels = SequenceChannels_New();
    auto* replacement = new SequenceRealKeyframeData();
    replacement->channel = 0;
    replacement->value = -2;
    SequenceChannels_Insert(channels, replacement);
    // The whole channel map is exchanged here, so the new data object has to be picked up, not
    // just a new number in the old one. The keyframe is touched afterwards, once the new map is in
    // place.
    track->keyframeStore->keyframes[0]->ReplaceChannels(channels);
    track->keyframeStore->keyframes[0]->Touch();
    EXPECT_EQ(At(track, 5), -2);

    CurvePoint* end = curve->channels[0]->points[1];
    end->value = 20;
    // Neither the track nor its keyframe is touched this time: the change has to reach the cached
    // row by way of the curve.
    end->Touch();
    // The curve now runs from 0 to 20 over frames 20 to 30, so its middle is 10.
    EXPECT_NEAR(At(track, 25), 10, 1e-4);
    // Once the change is taken in the row is settled again, and a further evaluation must not find
    // the curve changed a second time.
    const int64_t settled = SequenceValueTrack::RebuildCount();
    At(track, 26);
    EXPECT_EQ(SequenceValueTrack::RebuildCount(), settled);
}

// Integration gives the area under a row between two heads. Outside the points the end values go
// on: from -4 to 2 with a constant 1 gives 6. The ramp from 0 to 10 over 10 frames gives 10 * 10 /
// 2 = 50, an empty range gives 0, and negative values count as 0.
TEST_F(SequenceTrackKinds, IntegrationCoversBeforeBetweenAndAfterThePoints)
{
    struct Case
    {
        std::vector<KeySpec> keys;
        int32_t interpolation;
        float from, to, expected;
    } cases[] = {
        {{{0, 10, 1}}, 0, 12, 20, 8},
        {{{0, 10, 1}}, 0, -4, 2, 6},
        {{{0, 10, 0}, {10, 1, 2}}, 1, 0, 12, 4},     // held 0, then 2 from 10
        {{{0, 1, 0}, {10, 1, 10}}, 1, 0, 10, 50},    // a ramp from 0 to 10
        {{{0, 10, 3}}, 0, 5, 5, 0},
        {{{0, 10, -3}}, 0, 0, 5, 0},                 // never below 0
    };
    for (const Case& c : cases)
    {
        SequenceRealTrack* track = Real(c.keys, c.interpolation);
        // Builds the row. IntegrateChannel reads the cached points without building them, and
        // returns false if there are none, as the last check shows.
        At(track, 0);
        float out = -1;
        ASSERT_TRUE(track->IntegrateChannel(0, &out, c.from, c.to));
        EXPECT_NEAR(out, c.expected, 1e-4) << c.from << ".." << c.to;
    }
    float out = 0;
    EXPECT_FALSE(Real({{0, 10, 1}})->IntegrateChannel(0, &out, 0, 1)) << "no row built yet";
}

// Names match without regard to case, several names may share a code ("rotation" and "image_angle"
// are both 8), and the whole name must match: "gains" and "posit" give 0, as does an empty name.
TEST_F(SequenceTrackKinds, ParameterCodesOfNames)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"Position", 14},          {"IMAGE_ANGLE", 8},       {"rotation", 8},         {"texteffect_glowend", 27},
        {"blend_multiply", 10},    {"image_blend", 10},      {"Frame_Size", 20},      {"paragraphspacing", 23},
        {"audioEffect_tremolo", 45}, {"audioeffect_bus", 34}, {"gains", 0},           {"", 0},
        {"posit", 0},
    };
    for (const auto& [name, code] : cases)
    {
        EXPECT_EQ(SequenceTrack_ParameterCodeOfName(name), code) << name;
        SequenceTrack track(SEQUENCE_TRACK_REAL);
        track.SetName(name);
        // A value no name has, so that the codes of 0 show that the subtype was written and not
        // merely left as it was.
        track.subType = 99;
        SequenceTrack::SetSubTypeFromName(&track);
        EXPECT_EQ(track.subType, code) << name;
    }
    // A track that never got a name is handled like an unknown one: its old subtype is replaced by
    // 0.
    SequenceTrack unnamed(SEQUENCE_TRACK_REAL);
    unnamed.subType = 5;
    SequenceTrack::SetSubTypeFromName(&unnamed);
    EXPECT_EQ(unnamed.subType, 0);
}

// ApplyParameterTracks evaluates the children of a content track at a head and writes the results
// into a node. This test is about two tracks for the same parameter, where the one that comes
// first in sibling order and is not exclusive wins.
TEST_F(SequenceTrackKinds, ParameterPassWritesTheNode)
{
    auto* content = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    m_tracks.push_back(content);
    // Makes a child with its subtype taken from the name, which is how the pass knows its
    // destination. It is left out of m_tracks, as the content track will hold it.
    auto child = [&](const char* name, std::vector<KeySpec> keys, bool exclusive) {
        SequenceRealTrack* t = Real(keys, 0, false);
        t->SetName(name);
        SequenceTrack::SetSubTypeFromName(t);
        t->exclusiveParameter = exclusive;
        return t;
    };
    // Children in sibling order: a non-exclusive position, then an exclusive one.
    SequenceRealTrack* exclusive = child("position", {{0, 10, 50}}, true);
    SequenceRealTrack* plain = child("position", {{0, 10, 7}}, false);
    // Adding at the head reverses the order: the track added last, the plain one, is visited
    // first.
    content->AddChildAtHead(exclusive);
    content->AddChildAtHead(plain);

    SequenceEvalNode node;
    // The mask names the parameters whose exclusive value may be kept from one pass to the next;
    // here that is all of them.
    SequenceTrack::ApplyParameterTracks(content, &node, ~uint64_t{0}, 5, 100);
    EXPECT_EQ(node.posx, 7) << "the exclusive track after a non-exclusive one is skipped";
    // setMask has one bit per parameter written, at the position of its code. keepMask stays empty
    // because the exclusive track was never applied.
    EXPECT_EQ(node.setMask, uint64_t{1} << SEQUENCE_PARAM_POSITION);
    EXPECT_EQ(node.keepMask, 0u);
}

// An exclusive track that does write records its bit in keepMask. As long as the caller allows
// that bit, later passes leave the parameter alone.
TEST_F(SequenceTrackKinds, ExclusiveTrackAloneKeepsItsBit)
{
    auto* content = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    m_tracks.push_back(content);
    SequenceRealTrack* exclusive = Real({{0, 10, 50}}, 0, false);
    exclusive->SetName("position");
    SequenceTrack::SetSubTypeFromName(exclusive);
    exclusive->exclusiveParameter = true;
    content->AddChildAtHead(exclusive);

    SequenceEvalNode node;
    SequenceTrack::ApplyParameterTracks(content, &node, ~uint64_t{0}, 5, 100);
    EXPECT_EQ(node.posx, 50);
    EXPECT_EQ(node.keepMask, uint64_t{1} << SEQUENCE_PARAM_POSITION);
    // A marker put in by hand: if the next pass wrote the position, it would be 50 again.
    node.posx = -1;
    SequenceTrack::ApplyParameterTracks(content, &node, ~uint64_t{0}, 5, 100);
    EXPECT_EQ(node.posx, -1) << "a later pass of a top-level node skips it";
    // setMask tells what the latest pass wrote and does not gather bits over passes, so a skipped
    // parameter leaves it empty.
    EXPECT_EQ(node.setMask, 0u);
    // With an empty mask the bit in keepMask has no effect, and the track is evaluated and written
    // as in the first pass.
    SequenceTrack::ApplyParameterTracks(content, &node, 0, 5, 100);
    EXPECT_EQ(node.posx, 50) << "not allowed to keep: it writes again";
}

// Applies one parameter at a time to a new node and looks at a set of fields, so a value written
// to a wrong destination shows up and not just one that is missing.
TEST_F(SequenceTrackKinds, EachParameterWritesOnlyItsDestination)
{
    // Supplies the defaults that the fields not written are compared with.
    SequenceEvalNode fresh;
    struct Case
    {
        const char* name;
        int32_t type;
        float SequenceEvalNode::*field;
        float expected;
    } cases[] = {
        {"paragraph_spacing", SEQUENCE_TRACK_REAL, &SequenceEvalNode::paragraphSpacing, 6},
        {"line_spacing", SEQUENCE_TRACK_REAL, &SequenceEvalNode::lineSpacing, 6},
        {"gain", SEQUENCE_TRACK_REAL, &SequenceEvalNode::gain, 6},
        {"image_angle", SEQUENCE_TRACK_REAL, &SequenceEvalNode::rotation, 6},
        {"image_index", SEQUENCE_TRACK_REAL, &SequenceEvalNode::imageindex, 6},
        {"image_speed", SEQUENCE_TRACK_REAL, &SequenceEvalNode::imagespeed, 6},
    };
    const float SequenceEvalNode::*watched[] = {
        &SequenceEvalNode::paragraphSpacing, &SequenceEvalNode::lineSpacing, &SequenceEvalNode::gain,
        &SequenceEvalNode::pitch,            &SequenceEvalNode::rotation,    &SequenceEvalNode::imageindex,
        &SequenceEvalNode::imagespeed,       &SequenceEvalNode::posx,        &SequenceEvalNode::scalex,
        &SequenceEvalNode::falloffRef,
    };
    for (const Case& c : cases)
    {
        auto* content = new SequenceTrack(SEQUENCE_TRACK_TEXT);
        m_tracks.push_back(content);
        SequenceRealTrack* t = Real({{0, 10, 6}}, 0, false);
        t->SetName(c.name);
        SequenceTrack::SetSubTypeFromName(t);
        content->AddChildAtHead(t);
        SequenceEvalNode node;
        SequenceTrack::ApplyParameterTracks(content, &node, 0, 5, 100);
        // The parameter's own field must be 6 and the others must equal the fresh node's.
        for (auto field : watched)
            EXPECT_EQ(node.*field, field == c.field ? c.expected : fresh.*field) << c.name;
        EXPECT_EQ(node.setMask, uint64_t{1} << t->subType) << c.name;
        EXPECT_EQ(node.characterSpacing, 0) << c.name;
    }
}

// The pass evaluates a track's rows together while every row has its points at the same frames; a
// row that lacks a keyframe's data has points of its own, found apart, also after a warm pass.
TEST_F(SequenceTrackKinds, PositionRowsInOnePassFollowTheirOwnPoints)
{
    // One position keyframe. With hasY false it carries data for row 0 alone, so row 1 has no
    // point at its frame.
    struct Key
    {
        float frame;
        float x;
        bool hasY;
        float y;
    };
    // Builds a new channel map for each call, since the keyframe it is given to takes it over and
    // a map cannot serve two keyframes.
    auto channels = [](const Key& k) {
        SequenceIntPtrMap* map = SequenceChannels_New();
        for (int32_t row = 0; row < (k.hasY ? 2 : 1); ++row)
        {
            auto* data = new SequenceRealKeyframeData();
            data->channel = row;
            data->value = row == 0 ? k.x : k.y;
            SequenceChannels_Insert(map, data);
        }
        return map;
    };
    // With all three keyframes y goes 100, 80, 0. Without the middle one it is a single line from
    // 100 to 0 over 20 frames, so at frame 10 it is 50 instead of 80, and at 5 it is 75 instead of
    // 90.
    const std::vector<Key> shared = {{0, 0, true, 100}, {10, 10, true, 80}, {20, 40, true, 0}};
    const std::vector<Key> gap = {{0, 0, true, 100}, {10, 10, false, 0}, {20, 40, true, 0}};
    struct Case
    {
        const char* name;
        std::vector<Key> keys;
        // A warm pass over every head first, then the middle keyframe's data is replaced by this.
        const std::vector<Key>* changeTo;
        std::vector<float> y; // at the heads below
    } cases[] = {
        {"every row at every keyframe", shared, nullptr, {100, 100, 90, 80, 40, 0, 0, 95}},
        {"y without the middle keyframe", gap, nullptr, {100, 100, 75, 50, 25, 0, 0, 87.5f}},
        {"y loses the middle keyframe after a warm pass", shared, &gap, {100, 100, 75, 50, 25, 0, 0, 87.5f}},
        {"y gains the middle keyframe after a warm pass", gap, &shared, {100, 100, 90, 80, 40, 0, 0, 95}},
    };
    // Heads before, on, between and after the points. The last one goes back to the first segment,
    // where y is 100 - 20 * 0.25 = 95 or 100 - 100 * 0.125 = 87.5.
    const float heads[] = {-5, 0, 5, 10, 15, 20, 25, 2.5f};
    // One list for all cases: x has data at each keyframe, so it must not change with what y has.
    const float x[] = {0, 0, 5, 10, 25, 40, 40, 2.5f};
    for (const Case& c : cases)
    {
        auto* content = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
        m_tracks.push_back(content);
        auto* position = new SequenceRealTrack();
        position->interpolation = 1;
        position->SetName("position");
        SequenceTrack::SetSubTypeFromName(position);
        for (const Key& k : c.keys)
            ASSERT_TRUE(position->keyframeStore->AddKeyframe(false, channels(k), k.frame, 1));
        content->AddChildAtHead(position);
        SequenceEvalNode node;
        if (c.changeTo != nullptr)
        {
            // Evaluates the rows in their first arrangement, so whatever the pass remembers about
            // shared frames is in place before the data changes.
            for (float head : heads)
                SequenceTrack::ApplyParameterTracks(content, &node, 0, head, 100);
            SequenceKeyframe* middle = position->keyframeStore->keyframes[1];
            // The middle keyframe keeps its frame and length and gets new data, with or without y.
            // Touch then marks the change, which may join the rows or part them.
            middle->ReplaceChannels(channels((*c.changeTo)[1]));
            middle->Touch();
        }
        // Forward, back and forward again, so that the search starts from near and far points.
        for (int32_t round = 0; round < 3; ++round)
            for (size_t i = 0; i < std::size(heads); ++i)
            {
                // The second round takes the heads in reverse, so what was found for one head is
                // followed by a different neighbour.
                const size_t at = round == 1 ? std::size(heads) - 1 - i : i;
                SequenceTrack::ApplyParameterTracks(content, &node, 0, heads[at], 100);
                EXPECT_FLOAT_EQ(node.posx, x[at]) << c.name << " at " << heads[at];
                EXPECT_FLOAT_EQ(node.posy, c.y[at]) << c.name << " at " << heads[at];
            }
    }
}

// A packed colour goes into four floats in the order red, green, blue, alpha, each byte divided by
// 255. From 0x80FF0000 come 0, 0, 1 and 128 / 255.
TEST_F(SequenceTrackKinds, ColourParametersUnpackIntoTheNode)
{
    auto* content = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    m_tracks.push_back(content);
    SequenceColourTrack* blend = Colour({{{0, 10, 0}, 0x80FF0000u}}, 0); // blue, half alpha
    // Colour has listed the track for freeing, but the content track takes it over below; leaving
    // it on the list would free it twice.
    m_tracks.pop_back();
    blend->SetName("image_blend");
    SequenceTrack::SetSubTypeFromName(blend);
    content->AddChildAtHead(blend);
    SequenceEvalNode node;
    SequenceTrack::ApplyParameterTracks(content, &node, 0, 5, 100);
    EXPECT_EQ(node.colormultiply[0], 0);
    EXPECT_EQ(node.colormultiply[1], 0);
    EXPECT_EQ(node.colormultiply[2], 1);
    EXPECT_NEAR(node.colormultiply[3], 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(node.setMask, uint64_t{1} << SEQUENCE_PARAM_BLEND_MULTIPLY);
}

// Every parameter that writes plain node fields, between two keyframes that give each row its
// value: once with the rows at one list of frames and once with row 0 alone at a later keyframe,
// whose rows are then evaluated apart. Both write the same fields with the same values.
TEST_F(SequenceTrackKinds, ParametersBetweenKeyframesWriteTheirFields)
{
    using Field = float SequenceEvalNode::*;
    // The fields are listed in row order: entry r is where row r of the parameter must arrive.
    struct Case
    {
        const char* name;
        std::vector<Field> fields;
    } cases[] = {
        {"gain", {&SequenceEvalNode::gain}},
        {"pitch", {&SequenceEvalNode::pitch}},
        {"falloff",
         {&SequenceEvalNode::falloffRef, &SequenceEvalNode::falloffMax, &SequenceEvalNode::falloffFactor}},
        {"rotation", {&SequenceEvalNode::rotation}},
        {"position", {&SequenceEvalNode::posx, &SequenceEvalNode::posy}},
        {"scale", {&SequenceEvalNode::scalex, &SequenceEvalNode::scaley}},
        {"origin", {&SequenceEvalNode::xorigin, &SequenceEvalNode::yorigin}},
        {"frame_size", {&SequenceEvalNode::frameSizeX, &SequenceEvalNode::frameSizeY}},
        {"character_spacing", {&SequenceEvalNode::characterSpacing}},
        {"line_spacing", {&SequenceEvalNode::lineSpacing}},
        {"paragraph_spacing", {&SequenceEvalNode::paragraphSpacing}},
    };
    // Row r goes from 10 * (r + 1) at frame 0 to -20 * (r + 1) at frame 10.
    auto channels = [](int32_t rows, float scale)
    {
        SequenceIntPtrMap* map = SequenceChannels_New();
        for (int32_t row = 0; row < rows; ++row)
        {
            auto* data = new SequenceRealKeyframeData();
            data->channel = row;
            data->value = scale * static_cast<float>(row + 1);
            SequenceChannels_Insert(map, data);
        }
        return map;
    };
    for (const Case& c : cases)
        for (bool apart : {false, true})
        {
            const int32_t rows = static_cast<int32_t>(c.fields.size());
            auto* content = new SequenceTrack(SEQUENCE_TRACK_TEXT);
            m_tracks.push_back(content);
            auto* track = new SequenceRealTrack();
            track->interpolation = 1;
            track->SetName(c.name);
            SequenceTrack::SetSubTypeFromName(track);
            ASSERT_TRUE(track->keyframeStore->AddKeyframe(false, channels(rows, 10), 0, 1));
            ASSERT_TRUE(track->keyframeStore->AddKeyframe(false, channels(rows, -20), 10, 1));
            // Row 0 gets a point at frame 20 that the others lack, so the lists of frames differ.
            // The head used below is 2.5, well before that point, so the values expected stay the
            // same. A parameter with one row has nothing to part from.
            if (apart)
            {
                ASSERT_TRUE(track->keyframeStore->AddKeyframe(false, channels(1, 99), 20, 1));
            }
            content->AddChildAtHead(track);
            SequenceEvalNode node;
            // The first pass builds the rows, the second finds their data unchanged, the third and
            // later read them warm.
            for (int32_t pass = 0; pass < 4; ++pass)
            {
                // Reset before each pass, so a field still right from the pass before cannot hide
                // one that was not written.
                for (Field field : c.fields)
                    node.*field = -1;
                SequenceTrack::ApplyParameterTracks(content, &node, 0, 2.5f, 100);
                // A quarter of the way from 10 to -20 is 10 - 30 * 0.25 = 2.5 for row 0, and row r
                // has r + 1 times that.
                for (int32_t row = 0; row < rows; ++row)
                    EXPECT_FLOAT_EQ(node.*c.fields[static_cast<size_t>(row)],
                                    2.5f * static_cast<float>(row + 1))
                        << c.name << " row " << row << (apart ? ", rows apart" : "") << ", pass " << pass;
                EXPECT_EQ(node.setMask, uint64_t{1} << track->subType) << c.name;
            }
        }
}

// Both colour parameters, their channels blended and each taken to its byte, with the rows at one
// list of frames and apart (alpha alone at a later keyframe).
TEST_F(SequenceTrackKinds, ColourParametersBetweenKeyframesTakeTheirBytes)
{
    for (const char* name : {"image_blend", "blend_add"})
        for (bool apart : {false, true})
        {
            auto* content = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
            m_tracks.push_back(content);
            std::vector<std::pair<KeySpec, uint32_t>> keys = {{{0, 1, 0}, 0x00000000u},
                                                              {{10, 1, 0}, 0xFF804020u}};
            SequenceColourTrack* blend = Colour(keys, 1);
            // The content track takes the colour track over below, so it must not be freed from
            // the list as well.
            m_tracks.pop_back();
            if (apart)
            {
                // Alpha, and red's channel holding data of another kind: red keeps its two points
                // while the other rows gain a third.
                SequenceIntPtrMap* map = SequenceChannels_New();
                auto* data = new SequenceColourKeyframeData();
                data->channel = 0;
                data->colour = 0x11223344u;
                SequenceChannels_Insert(map, data);
                auto* other = new SequenceRealKeyframeData();
                other->channel = 1;
                SequenceChannels_Insert(map, other);
                ASSERT_TRUE(blend->keyframeStore->AddKeyframe(false, map, 20, 1));
            }
            blend->SetName(name);
            SequenceTrack::SetSubTypeFromName(blend);
            content->AddChildAtHead(blend);
            SequenceEvalNode node;
            // Chosen by the subtype, so it has to come after SetSubTypeFromName. The two arrays
            // start from different defaults, 1 and 0, and neither equals a value expected here.
            float* rgba = blend->subType == SEQUENCE_PARAM_BLEND_ADD ? node.coloradd : node.colormultiply;
            for (int32_t pass = 0; pass < 4; ++pass)
            {
                SequenceTrack::ApplyParameterTracks(content, &node, 0, 5, 100);
                // Half way: red 16, green 32, blue 64, alpha 127.5 taken down to 127.
                const float want[4] = {16.0f / 255.0f, 32.0f / 255.0f, 64.0f / 255.0f, 127.0f / 255.0f};
                for (int32_t i = 0; i < 4; ++i)
                    EXPECT_FLOAT_EQ(rgba[i], want[i])
                        << name << " channel " << i << (apart ? ", rows apart" : "");
                EXPECT_EQ(node.setMask, uint64_t{1} << blend->subType) << name;
            }
        }
}

// The image index moves between keyframes. From image 2 at frame 0 to image 6 at frame 10, frame 5
// gives 4.
TEST_F(SequenceTrackKinds, SpriteFramesImageIndex)
{
    auto frames = [&](const std::vector<std::pair<float, int32_t>>& keys, float length) {
        auto* track = new SequenceTrack(SEQUENCE_TRACK_SPRITE_FRAMES);
        m_tracks.push_back(track);
        for (const auto& [frame, image] : keys)
        {
            SequenceIntPtrMap* channels = SequenceChannels_New();
            auto* data = new SequenceSpriteFramesKeyframeData();
            data->channel = 0;
            data->imageIndex = image;
            SequenceChannels_Insert(channels, data);
            EXPECT_TRUE(track->keyframeStore->AddKeyframe(false, channels, frame, length));
        }
        return track;
    };
    SequenceTrack* two = frames({{0, 2}, {10, 6}}, 10);
    EXPECT_FLOAT_EQ(SequenceTrack::GetSpriteImageAt(two, 5), 4);
    SequenceTrack* lone = frames({{0, 2}}, 4);
    // With no keyframe after it, the index runs on towards the next image over the keyframe's own
    // length: 2 + 2 / 4 = 2.5.
    EXPECT_FLOAT_EQ(SequenceTrack::GetSpriteImageAt(lone, 2), 2.5f);
    EXPECT_EQ(SequenceTrack::GetSpriteImageAt(lone, 9), -1) << "no keyframe covers it";
    // A track without keyframes gives -1 too, so callers have one value to test for "no image".
    EXPECT_EQ(SequenceTrack::GetSpriteImageAt(frames({}, 1), 0), -1);
}
} // namespace

// ---- Audio-effect tracks in the parameter pass -----------------------------------------------------

#include "AudioFakeTest.h"
#include "Sound/Audio_Bus.h"

namespace
{
// Runs the parameter pass on an audio track, whose children feed a bus and its effects and not the
// node. The collector is off, so the tracks and the effects they made are freed by hand.
class SequenceAudioEffectPass : public AudioFakeTest
{
  protected:
    void SetUp() override
    {
        AudioFakeTest::SetUp();
        Started();
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
        // Made after the collector is switched off, like the other objects of a test.
        m_audio = new SequenceAudioTrack();
    }
    void TearDown() override
    {
        // The effects are reached through the tracks, so their pointers are gathered before the
        // tracks go. They are freed after the tracks that refer to them.
        std::vector<AudioEffectStruct*> effects;
        for (SequenceTrack* c = m_audio->firstChild; c != nullptr; c = c->next)
            if (auto* e = dynamic_cast<SequenceAudioEffectTrack*>(c); e != nullptr && e->effect != nullptr)
                effects.push_back(e->effect);
        QFLObject::Free(m_audio, false);
        for (SequenceTrack* t : m_others)
            QFLObject::Free(t, false);
        for (AudioEffectStruct* e : effects)
            QFLObject::Free(e, false);
        GC_SetEnabled(m_wasOn);
        AudioFakeTest::TearDown();
    }

    // An audio-effect track named `name` with keyframes of {frame, {row 0 value, row 1 value}}.
    SequenceAudioEffectTrack* EffectTrack(const char* name, int32_t interpolation,
                                          const std::vector<std::pair<float, std::vector<float>>>& keys,
                                          float length = 1)
    {
        // The track goes on no list: the caller hands it to a parent or puts it in m_others, or it
        // is never freed.
        auto* track = new SequenceAudioEffectTrack();
        track->SetName(name);
        SequenceTrack::SetSubTypeFromName(track);
        track->interpolation = interpolation;
        for (const auto& [frame, rows] : keys)
        {
            SequenceIntPtrMap* channels = SequenceChannels_New();
            for (size_t i = 0; i < rows.size(); ++i)
            {
                auto* data = new SequenceAudioEffectKeyframeData();
                data->channel = static_cast<int32_t>(i);
                data->value = rows[i];
                SequenceChannels_Insert(channels, data);
            }
            EXPECT_TRUE(track->keyframeStore->AddKeyframe(false, channels, frame, length));
        }
        return track;
    }

    SequenceAudioTrack* m_audio = nullptr;
    std::vector<SequenceTrack*> m_others;
    bool m_wasOn = true;
};
} // namespace

// Before its first keyframe an effect parameter starts from its default at frame 0. With a gain of
// 0.5 there and 1.5 at frame 10, head 5 gives 1.0 and head 9 gives 1.4. Bypass is not handed on as
// a fraction: it is still 0 at head 9 and becomes 1 at head 10.
TEST_F(SequenceAudioEffectPass, EffectParametersMoveFromTheirDefaults)
{
    // Points (10, v) and (15, v): before the first the segment runs from (0, default).
    SequenceAudioEffectTrack* track = EffectTrack("audioEffect_gain", 1, {{10, {1, 1.5f}}}, 5);
    m_audio->AddChildAtHead(track);
    SequenceEvalNode node;
    struct Step
    {
        float head, bypass, gain;
    } steps[] = {{0, 0, 0.5f}, {5, 0, 1.0f}, {9, 0, 1.4f}, {10, 1, 1.5f}, {30, 1, 1.5f}};
    for (const Step& s : steps)
    {
        SequenceTrack::ApplyParameterTracks(m_audio, &node, 0, s.head, 100);
        // The effect does not exist until the pass has run, so it is checked inside the loop
        // before its parameters are read.
        ASSERT_NE(track->effect, nullptr);
        EXPECT_EQ(track->effect->GetType(), 2);
        EXPECT_NEAR(track->effect->GetParams()[0], s.bypass, 1e-6) << s.head;
        EXPECT_NEAR(track->effect->GetParams()[1], s.gain, 1e-5) << s.head;
    }
    EXPECT_EQ(m_audio->bus->GetEffect(7), track->effect) << "pushed onto the parent's bus";
    EXPECT_EQ(node.setMask, 0u) << "audio parameters set no node bit";

    // The kind is fixed when the effect is first made.
    AudioEffectStruct* first = track->effect;
    // A new name gives the track another subtype, yet the next pass keeps the effect object and
    // its type. Changing the kind of effect needs a new track.
    track->SetName("audioEffect_delay");
    SequenceTrack::SetSubTypeFromName(track);
    SequenceTrack::ApplyParameterTracks(m_audio, &node, 0, 5, 100);
    EXPECT_EQ(track->effect, first);
    EXPECT_EQ(track->effect->GetType(), 2);
}

// Bus parameters go straight to the parent's bus, with bypass in row 0 and gain in row 1. At head
// 5 the defaults 0 and 1 hold, as nothing is blended towards the keyframe at 10 without
// interpolation.
TEST_F(SequenceAudioEffectPass, BusParametersAndTheirEdges)
{
    // Bus gain: without interpolation the default holds until the first point.
    SequenceAudioEffectTrack* bus = EffectTrack("audioEffect_bus", 0, {{10, {1, 3}}});
    m_audio->AddChildAtHead(bus);
    SequenceEvalNode node;
    SequenceTrack::ApplyParameterTracks(m_audio, &node, 0, 5, 100);
    ASSERT_NE(m_audio->bus, nullptr) << "the bus is made on first use";
    EXPECT_EQ(m_audio->bus->GetParams()[0], 0);
    EXPECT_EQ(m_audio->bus->GetParams()[1], 1);
    SequenceTrack::ApplyParameterTracks(m_audio, &node, 0, 10, 100);
    EXPECT_EQ(m_audio->bus->GetParams()[0], 1);
    EXPECT_EQ(m_audio->bus->GetParams()[1], 3);

    // Two points on one frame (the default's place at frame 0 and a first point there): the earlier.
    float value = -1;
    SequenceAudioEffectTrack* same = EffectTrack("audioEffect_bus", 1, {{0, {1, 4}}}, 5);
    m_others.push_back(same);
    // Row 1 has its default 1 and the keyframe's 4 both at frame 0. A head of -1 lies before both
    // and takes the first of them.
    ASSERT_TRUE(same->Evaluate(1, &value, -1, 100));
    EXPECT_EQ(value, 1) << "the default";

    // An audio-effect track under a graphic track touches no bus and makes no effect.
    auto* graphic = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    // The stray track becomes a child of this one, so listing the graphic track alone is enough to
    // free both.
    m_others.push_back(graphic);
    SequenceAudioEffectTrack* stray = EffectTrack("audioEffect_gain", 1, {{0, {0, 2}}});
    graphic->AddChildAtHead(stray);
    SequenceTrack::ApplyParameterTracks(graphic, &node, 0, 5, 100);
    EXPECT_EQ(stray->effect, nullptr);
}

// ---- Tracks read from the SEQN chunk ---------------------------------------------------------------

#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "Sequence/Sequence_Load.h"
#include "TestGame.h"

namespace
{
// For tracks that come from a game file instead of being built by hand. The loaded sequences are
// removed by testgame::Remove while the collector is still off.
class SequenceTrackKindsLoaded : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
    }
    void TearDown() override
    {
        testgame::Remove();
        GC_SetEnabled(m_wasOn);
    }
    EngineReset m_reset;
    // A member and not a local, so the file's bytes are still there when TearDown removes the
    // game.
    std::vector<uint8_t> m_file;

  private:
    bool m_wasOn = true;
};

// Takes the channels by value and moves them into the entry, so callers can pass a braced list
// without a second copy.
datafile::SequenceKeyframeEntry LoadedKey(float key, float length, std::vector<datafile::SequenceChannelEntry> channels)
{
    datafile::SequenceKeyframeEntry k;
    k.key = key;
    k.length = length;
    k.channels = std::move(channels);
    return k;
}
} // namespace

// Takes the path from file to node: tracks written to SEQN must come back as the classes their
// model names stand for, and then give the same kind of results in the parameter pass as tracks
// made in code.
TEST_F(SequenceTrackKindsLoaded, ReadTracksAreTheirKindsAndFeedTheParameterPass)
{
    datafile::SequenceTrackEntry graphic = datafile::SequenceTrackOf("GraphicTrack", "sprite");
    datafile::SequenceTrackEntry position = datafile::SequenceTrackOf(
        "RealTrack", "position",
        {LoadedKey(0, 10, {datafile::SequenceRealChannel(0, 3), datafile::SequenceRealChannel(1, 4)}),
         LoadedKey(10, 10, {datafile::SequenceRealChannel(0, 30), datafile::SequenceRealChannel(1, 40)})});
    // The subtype is written into the file with the track; the test does not derive it from the
    // name after loading.
    position.subType = SEQUENCE_PARAM_POSITION;
    datafile::SequenceTrackEntry angle =
        datafile::SequenceTrackOf("RealTrack", "image_angle", {LoadedKey(0, 20, {datafile::SequenceRealChannel(0, 90)})});
    angle.subType = SEQUENCE_PARAM_ROTATION;
    graphic.children = {position, angle};
    datafile::SequenceTrackEntry clip = datafile::SequenceTrackOf("ClipMaskTrack", "clip");
    clip.children = {datafile::SequenceTrackOf("ClipMask_Subject", "s"), datafile::SequenceTrackOf("ClipMask_Mask", "m")};

    datafile::SequenceEntry s;
    s.name = "seq_kinds";
    s.length = 20;
    s.tracks = {graphic, clip};
    datafile::Writer w;
    w.SEQN({s});
    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    datafile::WriteGame(w, game);
    m_file = w.Finish();
    ASSERT_TRUE(testgame::Load(m_file, testgame::Sequences | testgame::Curves));

    Sequence* sequence = SequenceManager::FindSequence("seq_kinds");
    ASSERT_NE(sequence, nullptr);
    SequenceTrack* sprite = nullptr;
    SequenceClipMaskTrack* mask = nullptr;
    // Looks for the tracks by type, so the test does not depend on the order in which siblings are
    // linked.
    for (SequenceTrack* t = sequence->firstTrack; t != nullptr; t = t->next)
    {
        if (t->type == SEQUENCE_TRACK_GRAPHIC) sprite = t;
        // If the track had been read as a plain SequenceTrack the cast would give null, and the
        // check on `mask` below would stop the test.
        if (t->type == SEQUENCE_TRACK_CLIP_MASK) mask = dynamic_cast<SequenceClipMaskTrack*>(t);
    }
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(mask, nullptr) << "a clip-mask track is read as its own class";
    ASSERT_NE(mask->Mask(), nullptr);
    ASSERT_NE(mask->Subject(), nullptr);
    EXPECT_STREQ(mask->Mask()->name, "m");
    EXPECT_STREQ(mask->Subject()->name, "s");
    for (SequenceTrack* c = sprite->firstChild; c != nullptr; c = c->next)
        EXPECT_NE(dynamic_cast<SequenceRealTrack*>(c), nullptr) << c->name;

    SequenceEvalNode node;
    // Head 12 lies in the second position keyframe, frames 10 to 20, which gives (30, 40) with no
    // blending from the first. The angle has one keyframe over all 20 frames.
    SequenceTrack::ApplyParameterTracks(sprite, &node, 0, 12, sequence->length);
    EXPECT_EQ(node.posx, 30);
    EXPECT_EQ(node.posy, 40);
    EXPECT_EQ(node.rotation, 90);
    EXPECT_EQ(node.setMask, (uint64_t{1} << SEQUENCE_PARAM_POSITION) | (uint64_t{1} << SEQUENCE_PARAM_ROTATION));
    // A fresh node's matrix is all zeros, and ComposeMatrix needs the identity to start from.
    node.matrix[0] = node.matrix[5] = node.matrix[10] = node.matrix[15] = 1;
    SequenceEvalNode::ComposeMatrix(node.matrix, node.posx, node.posy, node.scalex, node.scaley, node.rotation,
                                    node.xorigin, node.yorigin);
    // The origin is still (0, 0), so the translation is the position itself, whatever the
    // rotation.
    EXPECT_EQ(node.matrix[12], 30);
    EXPECT_EQ(node.matrix[13], 40);
    // Element 1 is minus the x scale times the sine of the angle: -1 at 90 degrees.
    EXPECT_NEAR(node.matrix[1], -1, 1e-6);
}
