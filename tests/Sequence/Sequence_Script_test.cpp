// Script access to curves, points and channels: the shared accessor rules (the index argument,
// scalar and list properties, whole-list writes and their object tests) and what the writes do to
// the channel's cached samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_GC.h"
#include "Code/GC_ObjectTable.h"
#include "EngineReset.h"
#include "MemberAccess.h"
#include "ScriptTest.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_Script.h"
#include "Variable/Variable_Access.h"

namespace
{
// Builds the script array that the list properties take. The index of each item becomes its
// position, so the "Entry 1" in the expected errors below is items[1].
RValue CurveScriptArray(const std::vector<RValue>& items)
{
    RValue value;
    QFLArray* array = Array_Create();
    // The array has to be attached first, because Array_SetElement reaches it through the value.
    // An empty list skips the loop and returns an array of length 0.
    RValue_SetArray(&value, array);
    for (size_t i = 0; i < items.size(); ++i)
        Array_SetElement(&value, &items[i], nullptr, static_cast<int32_t>(i));
    return value;
}

// Curves built here run with the collector off: the test frees them.
class CurveScript : public ::testing::Test
{
  protected:
    // Builds one curve with two channels of two points each, at (0, 0) and (1, 10). The lists are
    // filled directly, without the script accessors, so the back links from point to channel and
    // from channel to curve are set by hand.
    void SetUp() override
    {
        // The previous state is saved and the collector switched off before the first object is
        // created, so no collection can take objects that only these raw pointers reach.
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
        m_curve = new AnimationCurve();
        for (int i = 0; i < 2; ++i)
        {
            auto* channel = new AnimationCurveChannel();
            for (float x : {0.0f, 1.0f})
            {
                auto* p = new CurvePoint();
                p->posx = x;
                p->value = x * 10;
                p->channel = channel;
                channel->points.push_back(p);
            }
            channel->curve = m_curve;
            m_curve->channels.push_back(channel);
        }
    }
    void TearDown() override
    {
        // Freeing the curve takes its channels and their points with it while the collector is
        // off, so this must come before the old state is restored. Anything a test leaves outside
        // the curve it has to free itself.
        QFLObject::Free(m_curve, false);
        GC_SetEnabled(m_wasOn);
    }

    // Both helpers read the live lists without a bounds test, so the index must exist at the time
    // of the call. A write that moves or drops an entry changes what the same index returns
    // afterwards.
    AnimationCurveChannel* Channel(int32_t i) { return m_curve->channels[static_cast<size_t>(i)]; }
    CurvePoint* Point(int32_t channel, int32_t i) { return Channel(channel)->points[static_cast<size_t>(i)]; }

    EngineReset m_reset;
    AnimationCurve* m_curve = nullptr;

  private:
    bool m_wasOn = true;
};
} // namespace

TEST_F(CurveScript, ClassesShareTheirPrototypes)
{
    const struct
    {
        QFLObject* object;
        // Null where the fixture holds no second object of the class, as for the curve; the
        // sharing check is then skipped. The point's sibling comes from the other channel, so
        // sharing is tested across channels.
        QFLObject* sibling;
        const char* className;
        const char* prototypeName;
        int32_t kind;
    } cases[] = {
        {m_curve, nullptr, "AnimationCurve", "AnimationCurvePrototype", OBJECT_KIND_ANIMCURVE},
        {Channel(0), Channel(1), "AnimationCurveChannel", "AnimationCurveChannelPrototype",
         OBJECT_KIND_ANIMCURVE_CHANNEL},
        {Point(0, 0), Point(1, 1), "CurvePoint", "CurvePointPrototype", OBJECT_KIND_ANIMCURVE_POINT},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.object->m_className, c.className);
        ASSERT_NE(c.object->m_prototype, nullptr) << c.className;
        EXPECT_STREQ(c.object->m_prototype->m_className, c.prototypeName);
        EXPECT_EQ(c.object->m_prototype->m_objectKind, OBJECT_KIND_PROTOTYPE);
        EXPECT_EQ(c.object->m_objectKind, c.kind);
        if (c.sibling != nullptr)
        {
            EXPECT_EQ(c.sibling->m_prototype, c.object->m_prototype) << c.className;
        }
    }
}

TEST_F(CurveScript, PropertiesReadAndWriteTheRecords)
{
    MemberWrite(m_curve, "name", RValue::MakeReal(12));
    EXPECT_STREQ(m_curve->name, "12") << "a number written as a name is its text";
    const RValue name = MemberRead(m_curve, "name");
    EXPECT_STREQ(RValue_StringText(&name), "12");
    MemberWrite(Channel(0), "name", Str("ease"));
    EXPECT_STREQ(Channel(0)->name, "ease");
    // The fraction is cut off, not rounded: 7.9 is stored as 7.
    MemberWrite(Channel(0), "type", RValue::MakeReal(7.9));
    EXPECT_EQ(Channel(0)->curveType, 7) << "no range test";
    EXPECT_EQ(MemberRead(Channel(0), "type").val, 7);
    MemberWrite(Channel(0), "iterations", RValue::MakeReal(-4));
    EXPECT_EQ(Channel(0)->iterations, -4);
    // 0.75 and -2.5 have exact float values, so the comparisons below can be exact although the
    // fields are narrower than the script's reals.
    MemberWrite(Point(0, 1), "posx", RValue::MakeReal(0.75));
    MemberWrite(Point(0, 1), "value", RValue::MakeReal(-2.5));
    EXPECT_EQ(Point(0, 1)->posx, 0.75f);
    EXPECT_EQ(MemberRead(Point(0, 1), "value").val, -2.5);

    // Without an index the read gives the whole list as an array; with one it gives that entry.
    // Both lead to the channel objects themselves, not copies.
    const RValue channels = MemberRead(m_curve, "channels");
    ASSERT_EQ(channels.Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    ASSERT_EQ(channels.pArray->length, 2);
    EXPECT_EQ(channels.pArray->items[1].pObj, Channel(1));
    EXPECT_EQ(MemberRead(m_curve, "channels", 1).pObj, Channel(1));
    EXPECT_EQ(MemberRead(Channel(1), "points", 0).pObj, Point(1, 0));
}

TEST_F(CurveScript, MisusedPropertiesRaiseTheirErrorsAndChangeNothing)
{
    // Belongs to no channel, so TearDown would not reach it. The inner block ends the life of the
    // arrays that refer to it before it is freed at the end of the test.
    auto* stray = new CurvePoint();
    {
        // The valid entry comes first on purpose: the write must test the whole list before it
        // stores anything, or the stray point would already be in the channel when entry 1 is
        // refused.
        const RValue pointThenNumber = CurveScriptArray({ObjectValue(stray), RValue::MakeReal(5)});
        const RValue channelThenPoint = CurveScriptArray({ObjectValue(Channel(1)), ObjectValue(stray)});
        // A copy of the list, not a reference, so it still shows the old contents if a refused
        // write alters the channel.
        const std::vector<CurvePoint*> points = Channel(0)->points;
        const struct
        {
            const char* what;
            std::function<void()> access;
            std::string error;
        } cases[] = {
            {"scalar read with an index", [&] { MemberRead(Point(0, 0), "posx", 0); },
             "trying to index a property which is not an array"},
            {"scalar write with an index", [&] { MemberWrite(Channel(0), "type", RValue::MakeReal(1), 2); },
             "trying to index a property which is not an array"},
            {"name write with an index", [&] { MemberWrite(m_curve, "name", Str("x"), 0); },
             "trying to index a property which is not an array"},
            {"channels read past the end", [&] { MemberRead(m_curve, "channels", 2); },
             "Trying to access entry 2 in an array with 2 elements"},
            {"channels read below 0", [&] { MemberRead(m_curve, "channels", -1); },
             "Trying to access entry -1 in an array with 2 elements"},
            {"points read past the end", [&] { MemberRead(Channel(0), "points", 5); },
             "Trying to access entry 5 in an array with 2 elements"},
            {"channels written with an index",
             [&] { MemberWrite(m_curve, "channels", ObjectValue(Channel(0)), 0); },
             "Can't currently set an individual element of the channels property"},
            {"points written with an index",
             [&] { MemberWrite(Channel(0), "points", ObjectValue(stray), 1); },
             "Can't currently set an individual element of the points property"},
            {"points with an entry that is not a point",
             [&] { MemberWrite(Channel(0), "points", pointThenNumber); },
             "Entry 1 in array passed to points property is not a point"},
            {"channels with an entry that is not a channel",
             [&] { MemberWrite(m_curve, "channels", channelThenPoint); },
             "Entry 1 in array passed to channels property is not an animation curve channel"},
        };
        // The cases share one fixture and run in turn, so the state checks after the loop cover
        // all the refusals together.
        for (const auto& c : cases)
            EXPECT_EQ(ErrorOf(c.access), c.error) << c.what;
        EXPECT_EQ(Channel(0)->points, points) << "refused writes change nothing";
        EXPECT_EQ(m_curve->ChannelCount(), 2);
        EXPECT_EQ(m_curve->name, nullptr);

        // ErrorOf gives an empty text when nothing is raised, which separates this silent case
        // from the refusals above.
        EXPECT_EQ(ErrorOf([&] { MemberWrite(Channel(0), "points", RValue::MakeReal(3)); }), "")
            << "a value that is not an array is ignored silently";
        EXPECT_EQ(Channel(0)->points, points);
    }
    QFLObject::Free(stray, false);
}

TEST_F(CurveScript, WholeListWritesKeepTheirOrderAndDropTheReplacedPoints)
{
    AnimationCurveChannel* channel = Channel(0);
    auto* high = new CurvePoint();
    high->posx = 0.9f;
    auto* low = new CurvePoint();
    low->posx = 0.1f;
    // The slot number is read before the write because the write destroys this point; reading it
    // from the point afterwards would touch freed memory.
    const int32_t droppedSlot = channel->points[1]->m_gcIndex;
    CurvePoint* kept = channel->points[0];
    // The list becomes posx 0.9, 0, 0.1. The two new points now belong to the channel and are
    // freed with the curve, while the old point at posx 1 is left out.
    MemberWrite(channel, "points",
                CurveScriptArray({ObjectValue(high), ObjectValue(kept), ObjectValue(low)}));
    EXPECT_EQ(channel->points, (std::vector<CurvePoint*>{high, kept, low}))
        << "descending posx stays as written";
    EXPECT_EQ(GCObjectTable_Get(&g_GCObjectTable, droppedSlot), nullptr)
        << "with the collector off the point left out is destroyed";
    const RValue read = MemberRead(channel, "points");
    ASSERT_EQ(read.pArray->length, 3);
    EXPECT_EQ(read.pArray->items[0].pObj, high);
    EXPECT_EQ(read.pArray->items[2].pObj, low);
}

TEST_F(CurveScript, WritesMakeTheChannelRebuildOnItsNextEvaluation)
{
    AnimationCurveChannel* channel = Channel(0);
    // Halfway between (0, 0) and (1, 10) gives 5. This call also gets the samples built, so the
    // count taken next is a settled baseline.
    EXPECT_FLOAT_EQ(AnimationCurveChannel::Evaluate(channel, 0.5f), 5);
    int64_t rebuilds = AnimationCurveChannel::RebuildCount();
    AnimationCurveChannel::Evaluate(channel, 0.5f);
    EXPECT_EQ(AnimationCurveChannel::RebuildCount(), rebuilds) << "nothing changed";

    struct Case
    {
        const char* what;
        std::function<void()> write;
        // True where the write itself must empty the samples at once. False means only that
        // sampleCount is not checked; the rebuild on the next evaluation is expected either way.
        bool clearsSamples;
        // The cases build on each other, so their order matters. Value 20 at posx 1 gives 10 at
        // 0.5; moving that point to posx 0.5 then gives 20 there, and the later writes leave the
        // points alone, so 20 stays.
        float atHalf;
    } cases[] = {
        {"a point's value", [&] { MemberWrite(Point(0, 1), "value", RValue::MakeReal(20)); }, false, 10},
        {"a point's posx", [&] { MemberWrite(Point(0, 1), "posx", RValue::MakeReal(0.5)); }, false, 20},
        {"the type", [&] { MemberWrite(channel, "type", RValue::MakeReal(2)); }, true, 20},
        {"the iterations", [&] { MemberWrite(channel, "iterations", RValue::MakeReal(3)); }, true, 20},
        {"the points",
         [&] {
             // Writes back the same two points. Both are still listed, so neither is destroyed,
             // yet the samples must be cleared even though the contents are equal.
             MemberWrite(channel, "points",
                         CurveScriptArray({ObjectValue(Point(0, 0)), ObjectValue(Point(0, 1))}));
         },
         true, 20},
    };
    for (const Case& c : cases)
    {
        c.write();
        if (c.clearsSamples)
        {
            EXPECT_EQ(channel->sampleCount, 0) << c.what;
        }
        EXPECT_NEAR(AnimationCurveChannel::Evaluate(channel, 0.5f), c.atHalf, 1e-4) << c.what;
        EXPECT_EQ(AnimationCurveChannel::RebuildCount(), rebuilds + 1) << c.what << " rebuilds once";
        // The baseline moves on after each case, so the next one is again measured as exactly one
        // rebuild.
        rebuilds = AnimationCurveChannel::RebuildCount();
    }
}

TEST_F(CurveScript, APointOrChannelWrittenIntoASecondListLeavesTheFirst)
{
    CurvePoint* moved = Point(0, 1);
    // The same point is listed twice, so the duplicate must be accepted while the point is taken
    // out of channel 0. That channel keeps just its point at posx 0.
    MemberWrite(Channel(1), "points", CurveScriptArray({ObjectValue(moved), ObjectValue(moved)}));
    EXPECT_EQ(Channel(0)->PointCount(), 1) << "the point left the first channel";
    EXPECT_EQ(Channel(0)->sampleCount, 0) << "which builds its samples again";
    EXPECT_EQ(Channel(1)->points, (std::vector<CurvePoint*>{moved, moved})) << "kept as written";
    EXPECT_EQ(moved->channel, Channel(1));

    auto* other = new AnimationCurve();
    // Held in a local because the write below takes the channel out of m_curve, after which
    // Channel(1) would index past the end of its list.
    AnimationCurveChannel* channel = Channel(1);
    MemberWrite(other, "channels", CurveScriptArray({ObjectValue(channel)}));
    EXPECT_EQ(m_curve->ChannelCount(), 1);
    EXPECT_EQ(channel->curve, other);
    // With the collector off the channel, and the point it lists twice, are freed once each.
    const int32_t pointSlot = moved->m_gcIndex;
    // Frees the moved channel and its point along with the second curve. TearDown later frees
    // m_curve, which by then lists channel 0 alone; a channel left in both lists would be freed
    // twice.
    QFLObject::Free(other, false);
    EXPECT_EQ(GCObjectTable_Get(&g_GCObjectTable, pointSlot), nullptr);
}
