// Animation curves: channel evaluation over linear, Catmull-Rom and Bézier samples, the sample
// cache, and the ACRV chunk's curves with its damaged forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_GC.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "Runner/Runner_Container.h"
#include "Sequence/AnimCurve.h"
#include "TestGame.h"

namespace
{
// Curve evaluation and curve loading are tested with one fixture each. The first builds channels
// directly from x and y pairs, evaluates them and looks at the cached samples. The second writes
// an ACRV chunk into a small game file, loads it and reads the result through AnimCurveManager,
// while its last test reads a curve body straight from a cursor. Code that builds curve objects by
// hand or reads them through a cursor switches the collector off first and restores its earlier
// setting afterwards.
struct AnimCurvePointSpec
{
    float x, y;
};

// Channels built by hand run with the collector off: the test frees them.
class AnimCurveEval : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The earlier setting is remembered so that TearDown restores it instead of simply
        // switching the collector on.
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
    }
    void TearDown() override
    {
        // The channels are freed while the collector is still off, so it cannot get to them first.
        for (AnimationCurveChannel* c : m_channels)
            QFLObject::Free(c, false);
        GC_SetEnabled(m_wasOn);
    }

    // Builds a new channel with no samples yet and keeps it in m_channels, so callers use the
    // pointer but do not free it. Points are added in the given order, and only position and value
    // are set; the Bézier handles keep their defaults.
    AnimationCurveChannel* Channel(int32_t type, const std::vector<AnimCurvePointSpec>& points,
                                   int32_t iterations = 16)
    {
        auto* c = new AnimationCurveChannel();
        c->curveType = type;
        c->iterations = iterations;
        for (const AnimCurvePointSpec& p : points)
        {
            auto* point = new CurvePoint();
            point->posx = p.x;
            point->value = p.y;
            c->points.push_back(point);
        }
        m_channels.push_back(c);
        return c;
    }

    // Declared before the other members, so it is destroyed after them, and after TearDown has
    // freed the channels.
    EngineReset m_reset;

  private:
    std::vector<AnimationCurveChannel*> m_channels;
    bool m_wasOn = true;
};
} // namespace

// Positions are limited to 0..1 first, so -4 reads as 0 and 7 as 1. Inside that range the nearest
// segment's line is carried on past the end points: from (0,0) and (0.5,5) the slope is 10, which
// gives 10 at x = 1. Where two points share x = 1, the first one's value, 3, is the result.
TEST_F(AnimCurveEval, LinearChannelsInterpolateClampAndExtrapolate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<AnimCurvePointSpec> points;
        float x;
        float expected; // NaN: a NaN result
    } cases[] = {
        {"between two points", {{0, 0}, {1, 10}}, 0.25f, 2.5f},
        {"on a flat middle point", {{0, 0}, {0.5f, 0}, {1, 10}}, 0.5f, 0},
        {"past a flat middle point", {{0, 0}, {0.5f, 0}, {1, 10}}, 0.75f, 5},
        {"below 0 reads as 0", {{0, 3}, {1, 10}}, -4, 3},
        {"above 1 reads as 1", {{0, 3}, {1, 10}}, 7, 10},
        {"before a first point at 0.2", {{0.2f, 2}, {1, 10}}, 0, 0},
        {"between 0 and a first point at 0.2", {{0.2f, 2}, {1, 10}}, 0.1f, 1},
        {"after a last point at 0.5", {{0, 0}, {0.5f, 5}}, 1, 10},
        {"two samples with the same x", {{0, 0}, {1, 3}, {1, 7}}, 1, 3},
        {"a NaN position", {{0, 0}, {1, 10}}, nan, nan},
        {"a NaN position on a last segment of one x", {{0, 0}, {1, 3}, {1, 7}}, nan, 3},
        {"one point: its value", {{0.4f, 6}}, 0.9f, 6},
        {"no points: 0", {}, 0.5f, 0},
        {"an unknown type samples linearly", {{0, 0}, {1, 10}}, 0.5f, 5},
    };
    for (const Case& c : cases)
    {
        // The type depends on the word "unknown" in the case's label, so rewording that label
        // would turn the case into an ordinary linear one. 7 matches none of the types used here.
        AnimationCurveChannel* channel = Channel(
            std::string(c.what).find("unknown") != std::string::npos ? 7 : ANIMCURVE_TYPE_LINEAR, c.points);
        const float got = AnimationCurveChannel::Evaluate(channel, c.x);
        // NaN compares unequal even to itself, so an expected NaN needs its own check.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.what << ": " << got;
        else
            EXPECT_FLOAT_EQ(got, c.expected) << c.what;
    }
}

// Both spline kinds are turned into a table of samples with a fixed number per segment. The test
// checks the size of the table, that each segment begins on its point, and that x stays ordered
// and inside the segment.
TEST_F(AnimCurveEval, SplineChannelsSampleTheirSegments)
{
    const std::vector<AnimCurvePointSpec> rising = {{0, 0}, {0.2f, 8}, {0.7f, 3}, {1, 10}};
    const std::vector<AnimCurvePointSpec> negative = {{0, -10}, {0.3f, -20}, {0.6f, -15}, {1, -30}};
    struct Case
    {
        const char* what;
        int32_t type;
        std::vector<AnimCurvePointSpec> points;
        int32_t iterations;
        // Segments times samples per segment, plus one for the final point. Four points make three
        // segments, so 5 iterations give 16 samples. Bézier uses twice its iterations, so 4 give 3
        // * 8 + 1 = 25. Without iterations only the final sample is left.
        int32_t samples;
    } cases[] = {
        {"catmull-rom", ANIMCURVE_TYPE_CATMULL_ROM, rising, 5, 3 * 5 + 1},
        {"catmull-rom, all negative", ANIMCURVE_TYPE_CATMULL_ROM, negative, 16, 3 * 16 + 1},
        {"catmull-rom, no iterations", ANIMCURVE_TYPE_CATMULL_ROM, rising, 0, 1},
        {"bezier", ANIMCURVE_TYPE_BEZIER, rising, 4, 3 * 8 + 1},
        {"bezier, no iterations", ANIMCURVE_TYPE_BEZIER, negative, -2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationCurveChannel* channel = Channel(c.type, c.points, c.iterations);
        // Evaluate is what builds the samples, so it must run before sampleCount and samples are
        // read.
        const float last = AnimationCurveChannel::Evaluate(channel, 1);
        // An assertion rather than an expectation, because the loops below index the samples by
        // this count.
        ASSERT_EQ(channel->sampleCount, c.samples);
        EXPECT_FLOAT_EQ(last, c.points.back().y) << "the last sample is the last point";
        // With a single sample there are no segments to walk through.
        if (c.iterations < 1) continue;
        const int32_t perSegment = c.type == ANIMCURVE_TYPE_BEZIER ? 2 * c.iterations : c.iterations;
        for (size_t s = 0; s + 1 < c.points.size(); ++s)
        {
            const AnimCurvePointSpec& a = c.points[s];
            const AnimCurvePointSpec& b = c.points[s + 1];
            // Neighbouring segments share a point, stored once as the start of the later one. With
            // 5 samples each, the segments start at 0, 5 and 10, and the last point is sample 15.
            const CurveSample* first = &channel->samples[s * static_cast<size_t>(perSegment)];
            EXPECT_NEAR(first->x, a.x, 1e-4) << "segment " << s << " starts on its point";
            // The negative curve matters here: its values must come back at their real size and
            // sign, for example -20 at the start of the second segment.
            EXPECT_NEAR(first->y, a.y, 1e-3) << "segment " << s << ", in the curve's units";
            for (int32_t j = 0; j < perSegment; ++j)
            {
                const CurveSample& p = first[j];
                if (j > 0)
                {
                    EXPECT_GE(p.x, first[j - 1].x) << "x never goes back inside a segment";
                }
                // The small margin allows for float rounding at both ends of the segment.
                EXPECT_GE(p.x, a.x - 1e-5f);
                EXPECT_LE(p.x, b.x + 1e-5f);
                if (c.type == ANIMCURVE_TYPE_BEZIER) // zero handles: the straight segment
                {
                    // On the first rising segment, from (0,0) to (0.2,8), a sample at x = 0.05
                    // must have y = 8 * 0.05 / 0.2 = 2. Catmull-Rom bends between its points, so
                    // it is not held to this line.
                    EXPECT_NEAR(p.y, a.y + (b.y - a.y) * (p.x - a.x) / (b.x - a.x), 1e-3) << j;
                }
            }
        }
    }
}

// A refused channel evaluates to 0, stores no samples and prints one line giving the reason. Too
// few points and too many samples are both refused.
TEST_F(AnimCurveEval, ChannelsThatCannotBeSampledBuildNothing)
{
    ConsoleCapture console;
    struct Case
    {
        const char* what;
        int32_t type;
        std::vector<AnimCurvePointSpec> points;
        int32_t iterations;
        // The expected counts are larger than a 32-bit int can hold. Two segments of INT32_MAX
        // make 2 * 2147483647 + 1 = 4294967295, and one Bézier segment makes 2 * (2^30 + 1) + 1 =
        // 2147483651. The sum must be done in a wider type, or the limit check would see a wrapped
        // number.
        const char* line;
    } cases[] = {
        {"catmull-rom of one point",
         ANIMCURVE_TYPE_CATMULL_ROM,
         {{0, 4}},
         16,
         "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n"},
        {"bezier without points",
         ANIMCURVE_TYPE_BEZIER,
         {},
         16,
         "Cannot evaluate bezier animation curve, a minimum of 2 points is required\n"},
        {"catmull-rom past the sample limit",
         ANIMCURVE_TYPE_CATMULL_ROM,
         {{0, 0}, {0.5f, 1}, {1, 0}},
         INT32_MAX,
         "Cannot evaluate catmull-rom animation curve, it needs 4294967295 samples (at most 1048576)\n"},
        {"bezier whose doubled iterations overflow",
         ANIMCURVE_TYPE_BEZIER,
         {{0, 0}, {1, 1}},
         (1 << 30) + 1,
         "Cannot evaluate bezier animation curve, it needs 2147483651 samples (at most 1048576)\n"},
    };
    for (const Case& c : cases)
    {
        // One capture serves all cases, so the previous line is removed before the exact
        // comparison.
        console.Text().clear();
        AnimationCurveChannel* channel = Channel(c.type, c.points, c.iterations);
        EXPECT_EQ(AnimationCurveChannel::Evaluate(channel, 0.5f), 0.0f) << c.what;
        EXPECT_EQ(channel->sampleCount, 0) << c.what;
        // The count is refused, not lowered to fit, so the channel keeps the value it was given.
        EXPECT_EQ(channel->iterations, c.iterations) << c.what << ": the stored iterations stay";
        EXPECT_EQ(console.Output(), c.line) << c.what;
    }
}

TEST_F(AnimCurveEval, SamplesAreRebuiltOnlyWhenAPointChanged)
{
    AnimationCurveChannel* channel = Channel(ANIMCURVE_TYPE_CATMULL_ROM, {{0, 0}, {1, 10}}, 4);
    // The counter is shared by all channels and keeps growing, so the test compares against its
    // starting value.
    const int64_t start = AnimationCurveChannel::RebuildCount();
    const float first = AnimationCurveChannel::Evaluate(channel, 0.5f);
    EXPECT_EQ(AnimationCurveChannel::RebuildCount(), start + 1);
    EXPECT_EQ(AnimationCurveChannel::Evaluate(channel, 0.5f), first);
    // The touched channel is unrelated to the one being tested. Its change makes the cache check
    // run again, and that check must find the old samples still valid.
    Channel(ANIMCURVE_TYPE_LINEAR, {})->Touch(); // the counter moves on: the points are asked again
    EXPECT_EQ(AnimationCurveChannel::Evaluate(channel, 0.5f), first);
    EXPECT_EQ(AnimationCurveChannel::RebuildCount(), start + 1) << "no rebuild without a change";

    channel->points.back()->value = 20;
    // Follows the write to value, so the next Evaluate notices the change and samples the new
    // number.
    channel->points.back()->Touch();
    EXPECT_NEAR(AnimationCurveChannel::Evaluate(channel, 1), 20, 1e-4);
    EXPECT_EQ(AnimationCurveChannel::RebuildCount(), start + 2) << "a touched point rebuilds once";
    // A different x reads the same table; only a changed point leads to new samples, not a new
    // position.
    AnimationCurveChannel::Evaluate(channel, 0.25f);
    EXPECT_EQ(AnimationCurveChannel::RebuildCount(), start + 2);
}

// ---- The ACRV chunk ------------------------------------------------------------------------------

namespace
{
// Loads a complete small game around the curves, so they go through the normal loading path. The
// game is removed after each test, and a test that loads several games removes each one itself.
class AnimCurveChunk : public ::testing::Test
{
  protected:
    void TearDown() override { testgame::Remove(); }

    // A game with the curves (and whatever `extra` writes into the chunk instead, when given).
    bool Load(const std::vector<std::optional<datafile::CurveEntry>>& curves,
              const std::function<void(datafile::Writer&)>& raw = nullptr)
    {
        datafile::Writer w;
        // With raw given, curves is ignored and the callback writes the whole chunk body. This
        // makes bodies possible that ACRV would not produce, such as a count with no entries
        // behind it.
        if (raw)
        {
            w.BeginChunk("ACRV");
            raw(w);
            w.EndChunk();
        }
        else
        {
            w.ACRV(curves);
        }
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        datafile::WriteGame(w, game);
        // Kept in a member so that the bytes outlive this call and stay available while the test
        // looks at the loaded curves.
        m_file = w.Finish();
        return testgame::Load(m_file, testgame::Curves);
    }

    EngineReset m_reset;
    std::vector<uint8_t> m_file;
};
} // namespace

TEST_F(AnimCurveChunk, CurvesLoadInEntryOrderAsTableSlots)
{
    using datafile::CurveChannelEntry;
    using datafile::CurveEntry;
    CurveChannelEntry line{"x", 0, 16, {{0, 0}, {1, 10}}};
    // Unusual on purpose: no name, a type of 7, negative iterations, and a point with six
    // different values, so that swapped or corrected fields would be noticed.
    CurveChannelEntry odd{std::nullopt, 7, -3, {{0.5f, 1, 0.1f, 0.2f, 0.3f, 0.4f}}};
    ASSERT_TRUE(Load({CurveEntry{"ac_twice", {line}}, std::nullopt, CurveEntry{std::nullopt, {odd, line}},
                      CurveEntry{"ac_twice", {}}, CurveEntry{"ac_last", {line}}}));

    ASSERT_EQ(AnimCurveManager::Count(), 5);
    // Includes slot 1, whose entry was absent from the file: it must still be a real curve with
    // its own index, not a null pointer.
    for (int32_t i = 0; i < 5; ++i)
    {
        const AnimationCurve* curve = AnimCurveManager::GetCurve(i);
        ASSERT_NE(curve, nullptr) << i;
        EXPECT_EQ(curve->index, i);
        EXPECT_TRUE(curve->fromDataFile);
    }
    const AnimationCurve* empty = AnimCurveManager::GetCurve(1);
    EXPECT_EQ(empty->name, nullptr) << "an entry of offset 0 keeps its slot, empty and nameless";
    EXPECT_TRUE(empty->channels.empty());
    EXPECT_EQ(AnimCurve_FindIndex("ac_twice"), 0) << "the lower slot";
    EXPECT_EQ(AnimCurve_FindIndex("ac_last"), 4) << "the later curves keep their positions";
    // "x" is the name of a channel, and the lookup goes by curve names only.
    EXPECT_EQ(AnimCurve_FindIndex("x"), -1);
    EXPECT_EQ(AnimCurve_GetName(2), nullptr);
    std::vector<int32_t> live;
    AnimCurve_ListIndices(&live);
    // The empty slot 1 is listed as well, so the indices have no gap.
    EXPECT_EQ(live, (std::vector<int32_t>{0, 1, 2, 3, 4}));

    const AnimationCurve* nameless = AnimCurveManager::GetCurve(2);
    ASSERT_EQ(nameless->ChannelCount(), 2);
    const AnimationCurveChannel* stored = nameless->channels[0];
    EXPECT_EQ(stored->name, nullptr);
    EXPECT_EQ(stored->curveType, 7) << "as read";
    EXPECT_EQ(stored->iterations, -3) << "as read";
    ASSERT_EQ(stored->PointCount(), 1);
    const CurvePoint* p = stored->points[0];
    // All six values are compared at once in the order of the entry: position, value, incoming
    // handle, outgoing handle.
    EXPECT_EQ(
        (std::vector<float>{p->posx, p->value, p->bezierInX, p->bezierInY, p->bezierOutX, p->bezierOutY}),
        (std::vector<float>{0.5f, 1, 0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_STREQ(nameless->channels[1]->name, "x");
    // The channel runs straight from (0,0) to (1,10), so 0.3 gives 3 and shows that loaded points
    // can be evaluated.
    EXPECT_FLOAT_EQ(AnimationCurveChannel::Evaluate(AnimCurveManager::GetCurve(4)->channels[0], 0.3f), 3);
}

// Each damaged form must make the load return false, with a message that names the chunk, the
// entry's index and the part that did not fit.
TEST_F(AnimCurveChunk, DamagedChunksFailTheLoadNamingTheEntry)
{
    using datafile::CurveChannelEntry;
    using datafile::CurveEntry;
    CurveChannelEntry line{"x", 0, 16, {{0, 0}, {1, 10}}};
    CurveChannelEntry tooManyPoints = line;
    // Only the declared count changes; the entry still writes its two points, so the count claims
    // far more than the chunk holds.
    tooManyPoints.declaredPointCount = 100000;
    CurveChannelEntry negativePoints = line;
    // A negative count must end in the same message as one that is too large, not pass as a small
    // number.
    negativePoints.declaredPointCount = -1;
    // Used as the second entry behind an intact one, so the message has to say curve 1 and not
    // curve 0.
    CurveEntry tooManyChannels{"c", {line}};
    tooManyChannels.declaredChannelCount = 1 << 28;
    struct Case
    {
        const char* what;
        std::vector<std::optional<CurveEntry>> curves;
        std::function<void(datafile::Writer&)> raw;
        const char* message;
    } cases[] = {
        {"more entries than the chunk holds",
         {},
         [](datafile::Writer& w)
         {
             w.U32(0);
             // The count says 1000 but no offsets follow it, so it is refused before any entry is
             // looked up.
             w.I32(1000);
         },
         "chunk ACRV: 1000 curve entries do not fit the chunk"},
        {"an entry outside the chunk",
         {},
         [](datafile::Writer& w)
         {
             w.U32(0);
             w.I32(1);
             w.U32(0x7FFFFFF0);
         },
         "chunk ACRV curve 0: the curve record lies outside its data"},
        {"an entry before the chunk",
         {},
         [](datafile::Writer& w)
         {
             w.U32(0);
             w.I32(1);
             // Offset 4 lies inside the file but ahead of the chunk, so being within the file is
             // not enough for a record.
             w.U32(4);
         },
         "chunk ACRV curve 0: the curve record lies outside its data"},
        {"a name outside the file",
         {},
         [](datafile::Writer& w)
         {
             w.U32(0);
             w.I32(1);
             // The label gives the entry a correct offset to a record inside the chunk. This way
             // the reader gets past the record check and fails on the name.
             datafile::Label record = w.NewLabel();
             w.RefField(datafile::Ref::To(record));
             w.Place(record);
             w.U32(0x7FFFFFF0);
             w.U32(0);
             w.I32(0);
         },
         "chunk ACRV curve 0: the curve name lies outside its data"},
        {"a channel count past the chunk",
         {CurveEntry{"a", {line}}, tooManyChannels},
         nullptr,
         "chunk ACRV curve 1: the channel count lies outside its data"},
        {"a point count past the chunk",
         {CurveEntry{"a", {tooManyPoints}}},
         nullptr,
         "chunk ACRV curve 0: a channel's point count lies outside its data"},
        {"a negative point count",
         {CurveEntry{"a", {negativePoints}}},
         nullptr,
         "chunk ACRV curve 0: a channel's point count lies outside its data"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so a message from an earlier case cannot satisfy this one.
        ConsoleCapture console;
        EXPECT_FALSE(Load(c.curves, c.raw)) << c.what;
        EXPECT_TRUE(console.Contains(c.message)) << c.what << ": " << console.Output();
        testgame::Remove();
    }
}

// The same reader serves curves embedded in other data. The flag decides whether the result gets a
// table slot or stays free-standing with index -1, and that decides how it must be released.
TEST_F(AnimCurveChunk, EmbeddedCurveBodiesReadFreeStandingOrIntoTheTable)
{
    datafile::Writer w;
    w.BeginChunk("SEQX");
    // The position in the writer is later used as the cursor's offset into the finished file.
    const uint32_t at = w.Position();
    w.CurveBody(
        datafile::CurveEntry{std::nullopt, {datafile::CurveChannelEntry{"c", 1, 3, {{0, 1}, {1, 2}}}}});
    const uint32_t end = w.Position();
    // A word behind the body that is not part of the curve. Reading too far would move the cursor
    // past end and fail the check below.
    w.U32(0xDEADBEEF);
    w.EndChunk();
    const std::vector<uint8_t> bytes = w.Finish();
    DataFile file(bytes.data(), bytes.size());

    // A free-standing curve is in no table and is freed by the test itself, so the collector stays
    // off while the curves are in use.
    const bool wasOn = g_GCEnabled;
    GC_SetEnabled(false);
    for (bool registerCurve : {false, true})
    {
        // The limit is the end of the file, not of the curve, so the reader has to find the end
        // from the counts in the body.
        AnimCurveCursor cursor{&file, at, bytes.size(), "sequence curve", 0};
        AnimationCurve* curve = AnimCurve_ReadFromChunk(&cursor, registerCurve);
        ASSERT_NE(curve, nullptr) << file.Error();
        EXPECT_EQ(cursor.at, end) << "the cursor ends after the last point";
        EXPECT_EQ(curve->name, nullptr);
        EXPECT_FALSE(curve->fromDataFile);
        ASSERT_EQ(curve->ChannelCount(), 1);
        EXPECT_EQ(curve->channels[0]->PointCount(), 2);
        if (registerCurve)
        {
            EXPECT_EQ(AnimCurveManager::GetCurve(curve->index), curve);
            // A registered curve is released through the manager, which also empties the table for
            // the final count check.
            AnimCurveManager::DestroyCurve(curve);
        }
        else
        {
            EXPECT_EQ(curve->index, -1) << "free-standing";
            QFLObject::Free(curve, false);
        }
    }
    // Four bytes short, so the two declared points no longer fit. The text and the number 2 in the
    // cursor come back as the start of the error message.
    AnimCurveCursor cut{&file, at, end - 4, "sequence curve", 2};
    EXPECT_EQ(AnimCurve_ReadFromChunk(&cut, true), nullptr);
    EXPECT_EQ(file.Error(), "sequence curve 2: a channel's point count lies outside its data");
    // Registration was asked for in the failed read, so this shows that a curve which breaks off
    // halfway does not keep a slot.
    EXPECT_EQ(AnimCurveManager::Count(), 0) << "nothing is left in the table";
    GC_SetEnabled(wasOn);
}
