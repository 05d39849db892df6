// The SEQN chunk: the byte layout of sequence records and track entries as the reader walks them
// (key snapping, list order, attributes, owned resources, embedded curves, alignment, links, the
// event-function table), damaged records failing the load with the chunk, the sequence and the
// reason, and the preparation that binds event and moment functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Load.h"
#include "Sequence/Sequence_Track.h"
#include "TestGame.h"

using datafile::SequenceChannelEntry;
using datafile::SequenceEntry;
using datafile::SequenceField;
using datafile::SequenceKeyframeEntry;
using datafile::SequenceTrackEntry;

namespace
{
// Builds one keyframe record for the writer. The channels are taken by value and moved on, so a
// caller can pass a braced list without a second copy of the vector.
SequenceKeyframeEntry SeqKey(float key, float length, std::vector<SequenceChannelEntry> channels)
{
    SequenceKeyframeEntry k;
    k.key = key;
    k.length = length;
    k.channels = std::move(channels);
    return k;
}

// An empty body is enough, since the tests check whether a name is bound to a function and do not
// call it.
void SeqEventFunction(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

// Each test describes sequences as writer entries, has Load turn them into the bytes of a whole
// game file and load that, and then inspects what SequenceManager holds. The collector stays off
// meanwhile, so the objects under inspection cannot be collected between two expectations.
class SequenceChunk : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
        int32_t id = -1;
        // The two names are added together, so finding the first one tells that the second is
        // there as well. The check keeps a later test in the same process from adding them again.
        if (!Code_Function_Find("seqtest_begin", &id))
        {
            Code_Function_Add("seqtest_begin", SeqEventFunction, 0);
            Code_Function_Add("seqtest_moment", SeqEventFunction, 0);
        }
    }
    void TearDown() override
    {
        // The loaded game is removed while the collector is still off; the earlier setting returns
        // after that.
        testgame::Remove();
        GC_SetEnabled(m_wasOn);
    }

    // A game with the SEQN chunk (and whatever `raw` writes into the chunk instead, when given).
    bool Load(const std::vector<std::optional<SequenceEntry>>& sequences,
              const std::function<void(datafile::Writer&)>& raw = nullptr)
    {
        datafile::Writer w;
        // With a raw writer the sequence list is ignored, and the callback must produce everything
        // between the chunk's begin and end: a leading word, the entry count, the offsets and the
        // records.
        if (raw)
        {
            w.BeginChunk("SEQN");
            raw(w);
            w.EndChunk();
        }
        else
        {
            w.SEQN(sequences);
        }
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        datafile::WriteGame(w, game);
        // The bytes are held in a member rather than a local, so they outlive both this call and
        // the removal of the game in TearDown.
        m_file = w.Finish();
        // Curves are loaded along with sequences because some tests look up a track's owned curve
        // in the curve table.
        return testgame::Load(m_file, testgame::Sequences | testgame::Curves);
    }
    // Gives the frames in store order, so comparing with a list checks the sorting as well as the
    // values.
    static std::vector<float> Frames(const SequenceKeyframeStore* store)
    {
        std::vector<float> frames;
        for (const SequenceKeyframe* k : store->keyframes)
            frames.push_back(k->frame);
        return frames;
    }
    // Follows the next links from the given track and does not descend into children. A track
    // without a name yields an empty string, which keeps the positions aligned with the list.
    static std::vector<std::string> Names(SequenceTrack* first)
    {
        std::vector<std::string> names;
        for (SequenceTrack* t = first; t != nullptr; t = t->next)
            names.push_back(t->name != nullptr ? t->name : "");
        return names;
    }

    EngineReset m_reset;
    std::vector<uint8_t> m_file;

  private:
    bool m_wasOn = true;
};
} // namespace

// One record carries nearly every kind of field, because the reader walks it sequentially: a part
// read with the wrong size shifts everything behind it, and the later expectations fail. The
// header values all differ from one another, so two swapped fields are noticed too.
TEST_F(SequenceChunk, RecordsReadTheirHeaderEventKeysAndTrackTree)
{
    SequenceEntry s;
    s.name = "seq_walk";
    s.loopmode = 2;
    s.playbackSpeed = 12;
    s.playbackSpeedType = 1;
    s.length = 100;
    s.xorigin = -3;
    s.yorigin = 7;
    s.volume = 0.5f;
    // The keys test the snapping at the end of a sequence of length 100: a gap of about 0.0001 is
    // closed, a gap of 0.01 is kept. They are also out of order, with 10 last, so the store has to
    // sort them. The length of 4 is there to be dropped.
    for (float key : {99.9999f, 99.99f, 100.0f, 10.0f})
        s.messageEvents.push_back(
            SeqKey(key, 4, {datafile::SequenceMessageChannel(1, {"a", std::nullopt, "b"})}));
    // The children are written x, y, z and read back z, y, x, since each one is put at the head of
    // the list. The top-level tracks are reversed in the same way.
    SequenceTrackEntry group = datafile::SequenceTrackOf("GroupTrack", "G");
    group.children = {datafile::SequenceTrackOf("GroupTrack", "x"),
                      datafile::SequenceTrackOf("GroupTrack", "y"),
                      datafile::SequenceTrackOf("GroupTrack", "z")};
    SequenceTrackEntry hidden = datafile::SequenceTrackOf("GroupTrack", "A");
    // Neither code carries a value. Code 1 makes the track invisible and code 2 disables it; track
    // B below has code 1 without code 2 and is therefore invisible but enabled.
    hidden.attributes = {{1, std::nullopt}, {2, std::nullopt}};
    hidden.subType = 5;
    hidden.traits = 9;
    hidden.exclusiveParameter = 3;
    // Code 0 carries a track id, the others nothing: the fields after them still read.
    SequenceTrackEntry attributes = datafile::SequenceTrackOf(
        "InstanceTrack", "B", {SeqKey(2, 3, {datafile::SequenceIntChannel(0, {42})})});
    // The value of code 0 is the id of the track to link to. No track has the id 1 << 30, so the
    // link leads nowhere and the keyframe must end up in the track's own store.
    attributes.attributes = {{0, 1 << 30}, {1, std::nullopt}, {9, std::nullopt}};
    // A resource of another type is only its name; a curve is registered in the curve table.
    SequenceTrackEntry resources = datafile::SequenceTrackOf(
        "RealTrack", "C",
        {SeqKey(0, 5,
                {datafile::SequenceRealChannel(
                     0, 1.5f, -1, datafile::CurveEntry{"embedded", {{"v", 0, 16, {{0, 0}, {1, 1}}}}}),
                 datafile::SequenceRealChannel(1, 2.5f, 0)})});
    resources.resources = {datafile::SequenceResourceEntry{"Other", std::nullopt},
                           datafile::SequenceResourceEntry{}};
    // This curve has no name of its own, unlike the one embedded in the keyframe, so the reader
    // also meets a curve record with an absent name.
    resources.resources[1].curve = datafile::CurveEntry{std::nullopt, {{"w", 1, 4, {{0, 1}, {1, 0}}}}};
    s.tracks = {hidden, attributes, resources, group};
    // Of the five entries, the null and the empty name are left out of the count, which gives 3.
    // Of those three, no_such_fn resolves to nothing, so the map holds 2, under the keys 0 and 7.
    s.eventFunctions = {
        {0, "seqtest_begin"}, {7, "seqtest_begin"}, {3, std::nullopt}, {4, ""}, {5, "no_such_fn"}};
    SequenceKeyframeEntry moment =
        SeqKey(99.99995f, 8, {datafile::SequenceMomentChannel(0, {"seqtest_moment"})});
    s.moments = {moment};
    // The second entry is empty and is written as offset 0. It still takes up index 1, so the
    // indices of sequences follow their positions in the chunk.
    ASSERT_TRUE(Load({s, std::nullopt}));

    const Sequence* empty = SequenceManager::GetSequence(1);
    ASSERT_NE(empty, nullptr) << "an entry of offset 0 is a default sequence";
    EXPECT_EQ(empty->index, 1);
    EXPECT_TRUE(empty->fromDataFile);
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(empty->firstTrack, nullptr);

    Sequence* q = SequenceManager::GetSequence(0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->index, 0);
    EXPECT_TRUE(q->fromDataFile);
    EXPECT_EQ(q->name, "seq_walk");
    EXPECT_EQ(q->loopmode, 2);
    EXPECT_EQ(q->playbackSpeed, 12);
    EXPECT_EQ(q->playbackSpeedType, 1);
    EXPECT_EQ(q->xorigin, -3);
    EXPECT_EQ(q->yorigin, 7);
    EXPECT_EQ(q->volume, 0.5f);

    // 99.9999 snaps onto the end and meets the key of 100 there: the later one is refused.
    EXPECT_EQ(Frames(q->messageEventKeyframes), (std::vector<float>{10, 99.99f, 100}));
    // The records said 4, but message events are points in time, so the reader stores 0. The
    // moment below, written with length 8, is treated alike.
    for (const SequenceKeyframe* k : q->messageEventKeyframes->keyframes)
        EXPECT_EQ(k->length, 0);
    // Index 0 is the key of frame 10, although it was written last. The cast is valid because a
    // message-event store holds channel data of this type.
    const auto* events =
        static_cast<SequenceMessageEventKeyframeData*>(q->messageEventKeyframes->keyframes[0]->ChannelAt(0));
    ASSERT_EQ(events->eventCount, 3);
    // ChannelAt goes by position and not by channel number: position 0 returns the data whose
    // channel is 1.
    EXPECT_EQ(events->channel, 1);
    EXPECT_STREQ(events->events[0], "a");
    // An absent name keeps its slot as a null pointer, so the count stays 3 and "b" stays at index
    // 2.
    EXPECT_EQ(events->events[1], nullptr);
    EXPECT_STREQ(events->events[2], "b");
    ASSERT_EQ(q->momentKeyframes->GetCount(), 1);
    EXPECT_EQ(q->momentKeyframes->keyframes[0]->frame, 100);
    EXPECT_EQ(q->momentKeyframes->keyframes[0]->length, 0);

    EXPECT_EQ(Names(q->firstTrack), (std::vector<std::string>{"G", "C", "B", "A"}));
    EXPECT_EQ(q->lastTrack->name, std::string("A"));
    SequenceTrack* g = q->firstTrack;
    EXPECT_EQ(Names(g->firstChild), (std::vector<std::string>{"z", "y", "x"}));
    EXPECT_EQ(g->firstChild->parent, g);
    EXPECT_EQ(g->lastChild->name, std::string("x"));

    SequenceTrack* a = q->lastTrack;
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_EQ(a->subType, 5);
    EXPECT_EQ(a->traits, 9);
    EXPECT_TRUE(a->exclusiveParameter);

    // Walking back through prev from the tail checks the reverse links of the list, which Names
    // does not touch.
    SequenceTrack* b = a->prev;
    EXPECT_EQ(b->type, SEQUENCE_TRACK_INSTANCE);
    EXPECT_FALSE(b->IsVisible());
    EXPECT_TRUE(b->IsEnabled());
    EXPECT_FALSE(b->HasAttribute(9)) << "an unknown code is skipped";
    EXPECT_EQ(SequenceTrack::GetLinkedTrack(b), nullptr) << "a link naming no track";
    ASSERT_EQ(b->KeyframeStore()->GetCount(), 1) << "its own store";
    EXPECT_EQ(static_cast<SequenceInstanceKeyframeData*>(b->KeyframeStore()->keyframes[0]->ChannelAt(0))
                  ->objectIndex,
              42);

    SequenceTrack* c = b->prev;
    ASSERT_EQ(c->ownedCurveCount, 1) << "only the QFAnimCurve resource is a curve";
    EXPECT_GE(c->ownedCurves[0]->index, 0) << "registered";
    EXPECT_EQ(AnimCurveManager::GetCurve(c->ownedCurves[0]->index), c->ownedCurves[0]);
    ASSERT_EQ(c->KeyframeStore()->GetCount(), 1);
    const SequenceKeyframe* real = c->KeyframeStore()->keyframes[0];
    // This keyframe has two channels, so they are looked up by channel number in the map and do
    // not depend on its order.
    const auto* withCurve = static_cast<SequenceRealKeyframeData*>(HashMap_FindIntPtr(real->channels, 0));
    const auto* without = static_cast<SequenceRealKeyframeData*>(HashMap_FindIntPtr(real->channels, 1));
    ASSERT_NE(withCurve, nullptr);
    ASSERT_NE(without, nullptr) << "the entry after the curve body";
    EXPECT_EQ(withCurve->value, 1.5f);
    EXPECT_EQ(withCurve->hasEmbeddedCurve, 1);
    ASSERT_NE(withCurve->embeddedCurve, nullptr);
    // An embedded curve belongs to its keyframe and gets no index in the curve table, in contrast
    // to the curve owned by the track, which was checked above for an index of 0 or more.
    EXPECT_EQ(withCurve->embeddedCurve->index, -1) << "free-standing";
    EXPECT_STREQ(withCurve->embeddedCurve->channels[0]->name, "v");
    EXPECT_EQ(without->value, 2.5f);
    EXPECT_EQ(without->hasEmbeddedCurve, 0);
    EXPECT_EQ(without->curveIndex, 0);
    EXPECT_EQ(without->embeddedCurve, nullptr);

    // Index 7 and the names that no function has are counted; the empty names are not.
    EXPECT_EQ(q->eventFunctionCount, 3);
    EXPECT_EQ(q->eventFunctions.Count(), 2);
    EXPECT_NE(q->eventFunctions.Find(0), nullptr);
    EXPECT_NE(q->eventFunctions.Find(7), nullptr);
}

TEST_F(SequenceChunk, PreparationBindsEventAndMomentFunctions)
{
    SequenceEntry s;
    s.length = 50;
    // Event indices 0 and 4 match members and get methods. Index 7 names an existing function but,
    // as the loop further down shows, gives a method to no member other than those two.
    s.eventFunctions = {{0, "seqtest_begin"}, {4, "seqtest_moment"}, {7, "seqtest_begin"}};
    // The three moments cover a name that resolves, a name that no function has, and a channel
    // with no name at all.
    s.moments = {SeqKey(1, 0, {datafile::SequenceMomentChannel(0, {"seqtest_moment"})}),
                 SeqKey(2, 0, {datafile::SequenceMomentChannel(0, {"no_such_function"})}),
                 SeqKey(3, 0, {datafile::SequenceMomentChannel(0, {})})};
    ASSERT_TRUE(Load({s}));
    Sequence* q = SequenceManager::GetSequence(0);
    ASSERT_NE(q, nullptr);
    auto moment = [&](int32_t i)
    { return q->momentKeyframes->keyframes[static_cast<size_t>(i)]->ChannelAt(0); };
    ASSERT_EQ(q->momentKeyframes->GetCount(), 3);
    // Loading keeps a moment's function as plain text, including one that does not exist. The
    // lookup happens in Sequence_PrepareAll, so the names must still be here and the event members
    // must still be -1.
    EXPECT_STREQ(moment(0)->functionName, "seqtest_moment");
    EXPECT_STREQ(moment(1)->functionName, "no_such_function");
    EXPECT_EQ(moment(2)->functionName, nullptr);
    for (const char* member : SEQUENCE_EVENT_MEMBER_NAMES)
        EXPECT_EQ(q->FindMember(member)->val, -1) << member;

    // A moment naming an unknown function does not make the preparation fail: it returns true and
    // that moment's event stays -1.
    EXPECT_TRUE(Sequence_PrepareAll());
    for (int32_t e = 0; e < SEQUENCE_EVENT_MEMBER_COUNT; ++e)
    {
        const RValue* member = q->FindMember(SEQUENCE_EVENT_MEMBER_NAMES[e]);
        // The kind is tested before the pointer is used, because an unbound member holds the
        // number -1 and has no object to ask.
        const bool bound = e == 0 || e == 4;
        EXPECT_EQ(member->Kind() == VALUE_OBJECT && member->pObj != nullptr && member->pObj->IsMethod(),
                  bound)
            << SEQUENCE_EVENT_MEMBER_NAMES[e];
    }
    const RValue* found = moment(0)->FindMember("event");
    EXPECT_TRUE(found->Kind() == VALUE_OBJECT && found->pObj->IsMethod());
    EXPECT_EQ(moment(1)->FindMember("event")->val, -1) << "no function of that name";
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(moment(i)->functionName, nullptr) << "freed, found or not";
}

TEST_F(SequenceChunk, KeyframeListsOfTracksStartAtTheNextMultipleOfFour)
{
    // The record starts 2 bytes past a multiple of 4: the message-event list is read where it
    // stands and the track's list after the padding.
    SequenceEntry s;
    s.length = 20;
    s.messageEvents = {SeqKey(3, 0, {datafile::SequenceMessageChannel(0, {"m"})})};
    s.tracks = {datafile::SequenceTrackOf("SpriteFramesTrack", "frames",
                                          {SeqKey(0, 2, {datafile::SequenceIntChannel(0, {5})}),
                                           SeqKey(2, 2, {datafile::SequenceIntChannel(0, {6})})})};
    ASSERT_TRUE(Load({},
                     [&](datafile::Writer& w)
                     {
                         // The chunk opens with one word and the entry count, here 1, followed by
                         // an offset for each entry. The label lets that offset be written before
                         // the position of the record is known.
                         w.U32(0);
                         w.U32(1);
                         const datafile::Label record = w.NewLabel();
                         w.RefField(datafile::Ref::To(record));
                         w.Align(4);
                         // Two bytes after the alignment put the record at 4n + 2. At a multiple
                         // of 4 the padding could come out as zero, and a reader that skipped the
                         // alignment might still pass.
                         w.U16(0);
                         w.Place(record);
                         w.SequenceRecord(s);
                     }));
    const Sequence* q = SequenceManager::GetSequence(0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Frames(q->messageEventKeyframes), (std::vector<float>{3}));
    SequenceTrack* frames = q->firstTrack;
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(SequenceTrack::GetKeyframeCount(frames), 2);
    // The second keyframe is the one checked: its image 6 comes out right only if the list started
    // at the correct byte and the first keyframe was consumed completely.
    EXPECT_EQ(
        static_cast<SequenceSpriteFramesKeyframeData*>(frames->KeyframeStore()->keyframes[1]->ChannelAt(0))
            ->imageIndex,
        6);
}

TEST_F(SequenceChunk, ALinkToAnEarlierTrackFillsThatTracksStore)
{
    // Tracks take their ids in entry order, depth first, after every track made before the load.
    const int32_t first = g_NextSequenceTrackId;
    SequenceEntry s;
    s.length = 30;
    SequenceTrackEntry target = datafile::SequenceTrackOf(
        "GraphicTrack", "target", {SeqKey(0, 1, {datafile::SequenceIntChannel(0, {1})})});
    SequenceTrackEntry group = datafile::SequenceTrackOf("GroupTrack", "group");
    SequenceTrackEntry linked = datafile::SequenceTrackOf(
        "GraphicTrack", "linked", {SeqKey(5, 1, {datafile::SequenceIntChannel(0, {2})})});
    linked.attributes = {{0, first}};
    group.children = {linked};
    // A link to a track of another kind keeps the keyframes in the track's own store.
    SequenceTrackEntry otherKind = datafile::SequenceTrackOf(
        "InstanceTrack", "other", {SeqKey(9, 1, {datafile::SequenceIntChannel(0, {3})})});
    otherKind.attributes = {{0, first}};
    // Two tracks linking each other: the cycle ends where it closes.
    SequenceTrackEntry cycleA = datafile::SequenceTrackOf(
        "GraphicTrack", "cycleA", {SeqKey(1, 1, {datafile::SequenceIntChannel(0, {4})})});
    // Points forward to cycleB, which does not exist yet when cycleA's keyframes are read. The
    // order of the two entries matters: swapped, the stores would fill the other way round.
    cycleA.attributes = {{0, first + 5}};
    SequenceTrackEntry cycleB = datafile::SequenceTrackOf(
        "GraphicTrack", "cycleB", {SeqKey(2, 1, {datafile::SequenceIntChannel(0, {5})})});
    cycleB.attributes = {{0, first + 4}};
    s.tracks = {target, group, otherKind, cycleA, cycleB};
    ASSERT_TRUE(Load({s}));
    SequenceTrack* t = SequenceManager::FindTrack(first);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "target");
    // Frame 0 is the target's own key, and 5 came from the linked track, which wrote into this
    // store instead of its own.
    EXPECT_EQ(Frames(t->KeyframeStore()), (std::vector<float>{0, 5}));
    SequenceTrack* l = SequenceManager::FindTrack(first + 2);
    EXPECT_STREQ(l->name, "linked");
    EXPECT_EQ(l->KeyframeStore()->GetCount(), 0);
    EXPECT_EQ(SequenceTrack::GetKeyframeCount(l), 2) << "its keyframes are the target's";
    // This track also links to the target but is an instance track and the target a graphic one,
    // so the link is not followed and its single key stays with it.
    EXPECT_EQ(SequenceManager::FindTrack(first + 3)->KeyframeStore()->GetCount(), 1);
    // cycleA's link names a track not made yet when its keys are read: its own store. cycleB's
    // chain runs to cycleA, whose link back to cycleB closes the cycle there.
    SequenceTrack* a = SequenceManager::FindTrack(first + 4);
    SequenceTrack* b = SequenceManager::FindTrack(first + 5);
    // Frame 1 is cycleA's own key and 2 is cycleB's, which followed the link to cycleA. Counting
    // through links then gives 2 for b, while a leads to b's empty store and gives 0.
    EXPECT_EQ(Frames(a->KeyframeStore()), (std::vector<float>{1, 2}));
    EXPECT_EQ(b->KeyframeStore()->GetCount(), 0);
    EXPECT_EQ(SequenceTrack::GetKeyframeCount(b), 2);
    EXPECT_EQ(SequenceTrack::GetKeyframeCount(a), 0) << "a's chain ends at b";
}

TEST_F(SequenceChunk, MomentsWithSeveralNamesConsumeThemAllAndUseTheFirst)
{
    SequenceEntry s;
    s.length = 10;
    s.moments = {SeqKey(1, 0, {datafile::SequenceMomentChannel(0, {"seqtest_moment", "second", "third"})}),
                 SeqKey(2, 0, {datafile::SequenceMomentChannel(0, {"seqtest_begin"})})};
    // The capture has to exist before the load, since the warning is printed while the record is
    // read.
    ConsoleCapture console;
    ASSERT_TRUE(Load({s}));
    const Sequence* q = SequenceManager::GetSequence(0);
    ASSERT_EQ(q->momentKeyframes->GetCount(), 2) << "the next moment reads from the right place";
    EXPECT_STREQ(q->momentKeyframes->keyframes[0]->ChannelAt(0)->functionName, "seqtest_moment");
    EXPECT_STREQ(q->momentKeyframes->keyframes[1]->ChannelAt(0)->functionName, "seqtest_begin");
    EXPECT_TRUE(
        console.Contains("Sequence 0: a moment names 3 functions; only the first, seqtest_moment, is used\n"))
        << console.Output();
}

// Each case loads a file with a single defect and expects two things: that the load fails, and
// that the console text names the place and the cause. The counts are far larger than the data
// behind them, so they have to be rejected by comparing them with the space left.
TEST_F(SequenceChunk, DamagedRecordsFailTheLoadNamingTheSequenceAndTheReason)
{
    // A sound entry stands at index 0, so the damaged one is index 1, and a message that always
    // named sequence 0 would not match.
    SequenceEntry good;
    good.length = 5;
    auto withTrack = [](SequenceTrackEntry track)
    {
        SequenceEntry e;
        e.tracks = {std::move(track)};
        return e;
    };
    SequenceEntry tooManyTracks;
    // The declared count replaces the one derived from the list: the sequence has no tracks and
    // claims 1 << 26 of them. The other declared counts below work in the same way.
    tooManyTracks.declaredTrackCount = 1 << 26;
    SequenceTrackEntry unknown = datafile::SequenceTrackOf("WobbleTrack", "w");
    SequenceTrackEntry unnamed = datafile::SequenceTrackOf("GroupTrack", "u");
    unnamed.modelName = std::nullopt;
    SequenceTrackEntry tooManyKeys = datafile::SequenceTrackOf("GraphicTrack", "k");
    tooManyKeys.declaredKeyframeCount = 1 << 27;
    SequenceTrackEntry tooManyChildren = datafile::SequenceTrackOf("GroupTrack", "c");
    tooManyChildren.declaredChildCount = 1 << 27;
    datafile::CurveEntry badCurve{"bad", {{"v", 0, 16, {{0, 0}}}}};
    badCurve.declaredChannelCount = 1 << 28;
    SequenceTrackEntry badEmbedded = datafile::SequenceTrackOf(
        "RealTrack", "r", {SeqKey(0, 1, {datafile::SequenceRealChannel(0, 1, -1, badCurve)})});
    SequenceTrackEntry badOwned = datafile::SequenceTrackOf("GroupTrack", "o");
    badOwned.resources = {datafile::SequenceResourceEntry{}};
    // The same damaged curve is used inside a keyframe and as a track's resource, because the
    // reader reaches it by two different paths. Both must pass the curve's failure on with the
    // same text.
    badOwned.resources[0].curve = badCurve;
    SequenceKeyframeEntry manyNames = SeqKey(0, 0, {datafile::SequenceMessageChannel(0, {"a"})});
    // The first field of a message channel is its number of names, so overwriting it leaves one
    // real name behind a count of 1 << 28.
    manyNames.channels[0].fields[0] = SequenceField::Int(1 << 28);
    SequenceEntry badEvents;
    badEvents.messageEvents = {manyNames};
    SequenceKeyframeEntry manyChannels = SeqKey(0, 0, {});
    manyChannels.declaredChannelCount = 1 << 28;
    SequenceEntry badMoments;
    badMoments.moments = {manyChannels};
    // A case damages either the second sequence or the chunk itself. When raw is set, Load does
    // not use the sequences at all, which is why those messages speak of the chunk or of sequence
    // 0.
    struct Case
    {
        const char* what;
        std::optional<SequenceEntry> second;
        std::function<void(datafile::Writer&)> raw;
        const char* message;
    } cases[] = {
        {"more entries than the chunk holds", std::nullopt,
         [](datafile::Writer& w)
         {
             w.U32(0);
             w.I32(1000);
         },
         "chunk SEQN: 1000 sequence entries do not fit the chunk"},
        {"a record outside the file", std::nullopt,
         [](datafile::Writer& w)
         {
             w.U32(0);
             w.I32(1);
             w.U32(0x7FFFFFF0u);
         },
         "chunk SEQN sequence 0: the sequence's name"},
        {"a name outside the file", std::nullopt,
         [](datafile::Writer& w)
         {
             w.U32(0);
             w.I32(1);
             const datafile::Label record = w.NewLabel();
             w.RefField(datafile::Ref::To(record));
             w.Place(record);
             // Here the record lies inside the file and its first field, the reference to the
             // name, points outside. The reason is the same as for a record outside the file,
             // since the name is the first thing read in both.
             w.U32(0x7FFFFFF0u);
         },
         "chunk SEQN sequence 0: the sequence's name"},
        {"too many tracks", tooManyTracks, nullptr, "chunk SEQN sequence 1: the track count"},
        {"an unknown model name", withTrack(unknown), nullptr,
         "chunk SEQN sequence 1: a track's model name \"QFWobbleTrack\" is not a track class"},
        {"no model name", withTrack(unnamed), nullptr, "chunk SEQN sequence 1: a track has no model name"},
        {"too many keyframes", withTrack(tooManyKeys), nullptr, "chunk SEQN sequence 1: the keyframe count"},
        {"too many children", withTrack(tooManyChildren), nullptr,
         "chunk SEQN sequence 1: a track's child count"},
        {"a damaged embedded curve", withTrack(badEmbedded), nullptr,
         "chunk SEQN sequence 1: the channel count lies outside its data"},
        {"a damaged owned curve", withTrack(badOwned), nullptr,
         "chunk SEQN sequence 1: the channel count lies outside its data"},
        {"too many message names", badEvents, nullptr, "chunk SEQN sequence 1: a message event's name count"},
        {"too many moment channels", badMoments, nullptr,
         "chunk SEQN sequence 1: a keyframe's channel count"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the message of an earlier one from satisfying this
        // one.
        ConsoleCapture console;
        EXPECT_FALSE(Load({good, c.second}, c.raw)) << c.what;
        EXPECT_TRUE(console.Contains(c.message)) << c.what << ": " << console.Output();
        // What a failed load left behind is removed before the next case loads its own file.
        testgame::Remove();
    }
}
