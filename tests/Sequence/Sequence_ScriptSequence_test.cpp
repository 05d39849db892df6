// Script access to sequences, tracks, keyframe stores and sequence instances: the shared accessor
// rules over every class, the whole-list setters (order, refusals, relinking and what the collector
// mode destroys), the track, sequence and instance properties.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/GC_ObjectTable.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "MemberAccess.h"
#include "ScriptTest.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Script.h"
#include "Sequence/Sequence_TrackKinds.h"

namespace
{
// Sequence objects built here run with the collector off: the tables and the test free them.
class SequenceScript : public ::testing::Test
{
  protected:
    // Gives each test one sequence, 60 frames long, made while the collector is off. The order
    // matters to the last test in the file, which has to replace this sequence because it is no
    // root.
    void SetUp() override
    {
        // Saved before the switch below; read afterwards it would be false every time and TearDown
        // could not restore the real setting.
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
        m_sequence = SequenceManager::CreateSequence();
        m_sequence->length = 60;
    }
    void TearDown() override
    {
        // Runs while the collector is still off. Objects that are neither in a table nor linked
        // under a sequence are not reached from here, so tests free those themselves.
        SequenceManager::FreeAll();
        GC_SetEnabled(m_wasOn);
    }

    // A track of `type` at the end of the sequence's top-level list.
    SequenceTrack* TopTrack(int32_t type, const char* name)
    {
        SequenceTrack* track = SequenceTrack_CreateOfType(type);
        track->SetName(name);
        // The setter refuses single elements, so adding one track means writing the whole list
        // again: the current tracks in order, then the new one. Each call therefore also runs the
        // whole-list setter on tracks that are already linked.
        MemberWrite(m_sequence, "tracks", Arr(TopList(track)));
        return track;
    }
    // Walks the native links instead of reading the script property, so the tests do not rely on
    // the getter to build input for the setter.
    std::vector<RValue> TopList(SequenceTrack* extra = nullptr)
    {
        std::vector<RValue> items;
        for (SequenceTrack* t = m_sequence->firstTrack; t != nullptr; t = t->next)
            items.push_back(ObjectValue(t));
        if (extra != nullptr) items.push_back(ObjectValue(extra));
        return items;
    }
    // Follows the next links alone; ExpectWellLinked covers prev, parent and the end pointer.
    static std::vector<SequenceTrack*> Children(const SequenceTrack* track)
    {
        std::vector<SequenceTrack*> list;
        for (SequenceTrack* t = track->firstChild; t != nullptr; t = t->next)
            list.push_back(t);
        return list;
    }
    std::vector<SequenceTrack*> Tops() const
    {
        std::vector<SequenceTrack*> list;
        for (SequenceTrack* t = m_sequence->firstTrack; t != nullptr; t = t->next)
            list.push_back(t);
        return list;
    }
    // Whether the object in a collector slot is still alive.
    static bool Alive(int32_t slot) { return GCObjectTable_Get(&g_GCObjectTable, slot) != nullptr; }

    // The list's links agree in both directions and end at first and last.
    static void ExpectWellLinked(SequenceTrack* first, SequenceTrack* last, const SequenceTrack* parent)
    {
        // Null to begin with, so the first track must have no prev, and for an empty list the
        // final check demands that last is null too.
        SequenceTrack* previous = nullptr;
        for (SequenceTrack* t = first; t != nullptr; t = t->next)
        {
            EXPECT_EQ(t->prev, previous);
            EXPECT_EQ(t->parent, parent);
            previous = t;
        }
        EXPECT_EQ(previous, last);
    }

    EngineReset m_reset;
    ConsoleCapture m_console;
    Sequence* m_sequence = nullptr;

  private:
    bool m_wasOn = true;
};

// With length 1 a keyframe at frame 30 covers 30 up to 31, which is why the searches below look at
// 30.5. The caller must give the keyframe to a store, since nothing else keeps it.
SequenceKeyframe* NewKeyframe(int32_t kind, float frame)
{
    auto* k = new SequenceKeyframe(kind);
    k->frame = frame;
    k->length = 1;
    return k;
}
} // namespace

TEST_F(SequenceScript, ClassesHaveTheirPrototypesAndTables)
{
    // The rows are used by position after the loop: row 1 is the track without interpolation, and
    // rows 0 and 6 belong to the sequence manager. A row added in the middle shifts those numbers.
    const struct
    {
        QFLObject* object;
        const char* prototypeName;
        const char* ownRow;
    } cases[] = {
        {m_sequence, "SequencePrototype", "momentKeyframes"},
        {SequenceTrack_CreateOfType(SEQUENCE_TRACK_GRAPHIC), "SequenceTrackPrototype", "keyframes"},
        {SequenceTrack_CreateOfType(SEQUENCE_TRACK_CLIP_MASK), "SequenceClipMaskTrackPrototype", "subject"},
        {SequenceTrack_CreateOfType(SEQUENCE_TRACK_COLOUR), "SequenceColourPrototype", "interpolation"},
        {SequenceTrack_CreateOfType(SEQUENCE_TRACK_REAL), "SequenceRealTrackPrototype", "interpolation"},
        {SequenceTrack_CreateOfType(SEQUENCE_TRACK_AUDIO_EFFECT), "SequenceAudioEffectTrackPrototype",
         "interpolation"},
        {SequenceManager::CreateInstance(), "SequenceInstancePrototype", "event_data"},
        {new SequenceEvalNode(), "SequenceEvalNodePrototype", "colourmultiply"},
    };
    for (const auto& c : cases)
    {
        // Stops the test on a null prototype, because the next two checks dereference it.
        ASSERT_NE(c.object->m_prototype, nullptr) << c.prototypeName;
        EXPECT_STREQ(c.object->m_prototype->m_className, c.prototypeName);
        EXPECT_NE(c.object->m_prototype->FindMember(c.ownRow), nullptr) << c.prototypeName << "." << c.ownRow;
    }
    EXPECT_EQ(cases[1].object->m_prototype->FindMember("interpolation"), nullptr) << "only value tracks";
    EXPECT_NE(m_sequence->messageEventKeyframes->FindMember("keyframes"), nullptr)
        << "a store's own member, not a prototype's";
    // Frees rows 1 to 5, the tracks, and then row 7, the node. The sequence in row 0 and the
    // instance in row 6 are left for SequenceManager::FreeAll in TearDown.
    for (size_t i = 1; i < 6; ++i)
        QFLObject::Free(cases[i].object, false);
    QFLObject::Free(cases[7].object, false);
}

TEST_F(SequenceScript, SharedRulesHoldOverEveryClass)
{
    SequenceTrack* group = TopTrack(SEQUENCE_TRACK_GROUP, "group");
    SequenceTrack* real = TopTrack(SEQUENCE_TRACK_REAL, "real");
    TopTrack(SEQUENCE_TRACK_GRAPHIC, "graphic");
    // Three children here and three top-level tracks above give the count of 3 that the error
    // texts below quote.
    for (int i = 0; i < 3; ++i)
        group->AddChildAtHead(new SequenceTrack(SEQUENCE_TRACK_GROUP));
    SequenceInstance* instance = SequenceManager::CreateInstance();
    instance->sequence = m_sequence->index;
    // A single node in the instance's list, so index 1 is the first one out of range.
    auto* node = new SequenceEvalNode();
    instance->activeTracks = node;
    auto* events = new SequenceMessageEventKeyframeData();
    const char* names[] = {"a", "b"};
    events->SetEvents(names, 2);

    const std::string scalar = "trying to index a property which is not an array";
    // Each access is a lambda, so that it runs inside ErrorOf and not while the table is built.
    // The lambdas capture the locals by reference and must be used within this test. The rows
    // cover an index on a value that is no array, an index at the count or below 0, an index on a
    // list that can be written only whole, and a track that has no keyframe store.
    const struct
    {
        const char* what;
        std::function<void()> access;
        std::string error;
    } cases[] = {
        {"track name read with an index", [&] { MemberRead(real, "name", 0); }, scalar},
        {"track traits written with an index", [&] { MemberWrite(real, "traits", R(1), 0); }, scalar},
        {"sequence loopmode read with an index", [&] { MemberRead(m_sequence, "loopmode", 1); }, scalar},
        {"instance head written with an index", [&] { MemberWrite(instance, "headPosition", R(1), 0); },
         scalar},
        {"node posx read with an index", [&] { MemberRead(node, "posx", 0); }, scalar},
        {"message keyframes read with an index", [&] { MemberRead(m_sequence, "messageEventKeyframes", 0); },
         scalar},
        {"track tracks read at the count", [&] { MemberRead(group, "tracks", 3); },
         "trying to access index 3 from an array with 3 elements"},
        {"track tracks read below 0", [&] { MemberRead(group, "tracks", -1); },
         "trying to access index -1 from an array with 3 elements"},
        {"sequence tracks read at the count", [&] { MemberRead(m_sequence, "tracks", 3); },
         "trying to access index 3 from an array with 3 elements"},
        {"instance nodes read at the count", [&] { MemberRead(instance, "activeTracks", 1); },
         "trying to access index 1 from an array with 1 elements"},
        {"keyframes read past the store", [&] { MemberRead(real, "keyframes", 0); },
         "trying to access index 0 from an array with 0 elements"},
        {"tracks written with an index", [&] { MemberWrite(m_sequence, "tracks", Arr({}), 0); },
         "Can't currently set an individual element of the tracks property"},
        {"keyframes written with an index", [&] { MemberWrite(real, "keyframes", Arr({}), 2); },
         "Can't currently set an individual element of the keyframes property"},
        {"moment keyframes written with an index",
         [&] { MemberWrite(m_sequence, "momentKeyframes", Arr({}), 0); },
         "Can't currently set an individual element of the keyframes property"},
        {"events written with an index", [&] { MemberWrite(events, "events", Str("x"), 0); },
         "Can't currently set an individual element of the events property"},
        {"keyframes of a track without a store", [&] { MemberWrite(group, "keyframes", Arr({})); },
         "Track data is corrupted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.access), c.error) << c.what;

    // None of these has a setter that accepts a value, so a harmless 1 gets the same message for
    // numbers, objects and lists.
    const struct
    {
        QFLObject* object;
        const char* property;
    } readOnly[] = {
        {real, "type"},
        {real, "subType"},
        {real, "linked"},
        {real, "linkedTrack"},
        {instance, "paused"},
        {instance, "finished"},
        {instance, "activeTracks"},
        {instance, "elementID"},
        {instance, "async_load"},
        {instance, "event_data"},
    };
    for (const auto& c : readOnly)
        EXPECT_EQ(ErrorOf([&] { MemberWrite(c.object, c.property, R(1)); }), "Unable to set property")
            << c.property;

    EXPECT_EQ(ErrorOf([&] { MemberWrite(m_sequence, "tracks", R(5)); }), "") << "not an array: ignored";
    // The group track has no store, and that is reported even for a string. On the sequence's
    // tracks above, a value that is no array is ignored without an error.
    EXPECT_EQ(ErrorOf([&] { MemberWrite(group, "keyframes", Str("x")); }), "Track data is corrupted");
    // After all the refused and ignored writes, both lists still hold their three tracks.
    EXPECT_EQ(Tops().size(), 3u);
    EXPECT_EQ(Children(group).size(), 3u);

    // Enumerated values: a console line with the value written, nothing stored.
    const struct
    {
        QFLObject* object;
        const char* property;
        double written;
        const char* line; // null: stored
        double reads;
    } codes[] = {
        {m_sequence, "loopmode", 3,
         "Trying to set loopmode property of sequence to out-of-bounds value 3.000000\n", 0},
        {m_sequence, "loopmode", -1,
         "Trying to set loopmode property of sequence to out-of-bounds value -1.000000\n", 0},
        {m_sequence, "loopmode", 2.7, nullptr, 2},
        {m_sequence, "playbackSpeedType", 2,
         "Trying to set playbackSpeedType property of sequence to out-of-bounds value 2.000000\n", 0},
        {real, "interpolation", 2,
         "Trying to set interpolation property of track to out-of-bounds value 2.000000\n", 0},
        {real, "interpolation", 1, nullptr, 1},
    };
    // The order of the rows counts. The two refused loopmode rows expect the starting 0 and so
    // must come before 2.7, which is cut to 2 and stored; likewise the refused interpolation
    // precedes the accepted one.
    for (const auto& c : codes)
    {
        // Console text adds up across writes and the check compares all of it, so each row starts
        // from an empty capture.
        ConsoleCapture::Text().clear();
        // A value out of bounds prints a line but raises no script error, so ErrorOf must return
        // an empty string.
        EXPECT_EQ(ErrorOf([&] { MemberWrite(c.object, c.property, R(c.written)); }), "") << c.property;
        EXPECT_EQ(m_console.Output(), c.line != nullptr ? c.line : "") << c.property << " " << c.written;
        EXPECT_EQ(MemberRead(c.object, c.property).val, c.reads) << c.property << " " << c.written;
    }
    // No store ever took this keyframe data, so the test frees it.
    QFLObject::Free(events, false);
}

TEST_F(SequenceScript, TrackListsAreWrittenWholeInArrayOrder)
{
    SequenceTrack* a = TopTrack(SEQUENCE_TRACK_GROUP, "a");
    SequenceTrack* b = TopTrack(SEQUENCE_TRACK_GROUP, "b");
    SequenceTrack* c = TopTrack(SEQUENCE_TRACK_GROUP, "c");
    ASSERT_EQ(Tops(), (std::vector<SequenceTrack*>{a, b, c}));

    // Every track in the array is already in the list being replaced. The setter has to relink
    // them without destroying any, although the collector is off.
    MemberWrite(m_sequence, "tracks", MemberRead(m_sequence, "tracks"));
    EXPECT_EQ(Tops(), (std::vector<SequenceTrack*>{a, b, c})) << "its own array keeps the order";
    MemberWrite(m_sequence, "tracks", Arr({ObjectValue(c), ObjectValue(a), ObjectValue(b)}));
    EXPECT_EQ(Tops(), (std::vector<SequenceTrack*>{c, a, b}));
    ExpectWellLinked(m_sequence->firstTrack, m_sequence->lastTrack, nullptr);

    EXPECT_EQ(ErrorOf(
                  [&] {
                      // The good entry comes first, so a setter that relinked while checking would
                      // already have moved a by the time it met the number.
                      MemberWrite(m_sequence, "tracks", Arr({ObjectValue(a), R(5)}));
                  }),
              "Entry 1 in array passed to tracks property is not a track");
    EXPECT_EQ(Tops(), (std::vector<SequenceTrack*>{c, a, b})) << "a refused write changes nothing";

    // A track cannot become its own child or its descendant's.
    MemberWrite(a, "tracks", Arr({ObjectValue(b)}));
    EXPECT_EQ(ErrorOf(
                  [&] {
                      // By now b is a child of a. Track c would be a legal child of b, but a is
                      // b's parent and would close a loop, so entry 1 is refused.
                      MemberWrite(b, "tracks", Arr({ObjectValue(c), ObjectValue(a)}));
                  }),
              "Entry 1 in array passed to tracks property is not a track");
    EXPECT_EQ(ErrorOf([&] { MemberWrite(a, "tracks", Arr({ObjectValue(a)})); }),
              "Entry 0 in array passed to tracks property is not a track");
    EXPECT_EQ(Children(a), (std::vector<SequenceTrack*>{b}));
    // The legal c at entry 0 was not moved either: the whole array is checked before any link
    // changes.
    EXPECT_TRUE(Children(b).empty());
}

TEST_F(SequenceScript, ATrackWrittenIntoAnotherListLeavesTheOldOne)
{
    SequenceTrack* a = TopTrack(SEQUENCE_TRACK_GROUP, "a");
    SequenceTrack* b = TopTrack(SEQUENCE_TRACK_GROUP, "b");
    SequenceTrack* c = TopTrack(SEQUENCE_TRACK_GROUP, "c");
    // A second sequence gives the tracks a list to move to outside the one they came from; the
    // manager frees it in TearDown.
    Sequence* other = SequenceManager::CreateSequence();

    MemberWrite(a, "tracks", Arr({ObjectValue(b)}));
    EXPECT_EQ(Tops(), (std::vector<SequenceTrack*>{a, c})) << "b moved from the top level into a";
    EXPECT_EQ(b->parent, a);
    ExpectWellLinked(m_sequence->firstTrack, m_sequence->lastTrack, nullptr);

    // The three entries come from two places: c from the top level of the first sequence, b from
    // the children of a, and c once more. The result is c, b, each at its first position in the
    // array.
    MemberWrite(other, "tracks", Arr({ObjectValue(c), ObjectValue(b), ObjectValue(c)}));
    EXPECT_EQ(Tops(), (std::vector<SequenceTrack*>{a}));
    EXPECT_TRUE(Children(a).empty()) << "b left a";
    EXPECT_EQ(other->firstTrack, c) << "a track listed twice is linked once";
    EXPECT_EQ(other->lastTrack, b);
    ExpectWellLinked(other->firstTrack, other->lastTrack, nullptr);
    ExpectWellLinked(m_sequence->firstTrack, m_sequence->lastTrack, nullptr);
}

TEST_F(SequenceScript, WithTheCollectorOffReplacedChildrenAreDestroyedOnce)
{
    // One track stays, one is replaced, and the replaced one has a child that the new list picks
    // up. Destroying dropped too early would take grandchild along with it.
    SequenceTrack* kept = TopTrack(SEQUENCE_TRACK_GROUP, "kept");
    SequenceTrack* dropped = TopTrack(SEQUENCE_TRACK_GROUP, "dropped");
    auto* grandchild = new SequenceTrack(SEQUENCE_TRACK_GROUP);
    dropped->AddChildAtHead(grandchild);
    // Slots are read now because dropped may not be touched after the write. They stay valid for
    // Alive as long as the collector is off and does not move objects between slots.
    const int32_t droppedSlot = dropped->m_gcIndex;
    const int32_t grandchildSlot = grandchild->m_gcIndex;
    // The grandchild is taken out of the dropped track before that one is destroyed.
    MemberWrite(m_sequence, "tracks", Arr({ObjectValue(kept), ObjectValue(grandchild), ObjectValue(kept)}));
    EXPECT_FALSE(Alive(droppedSlot));
    EXPECT_TRUE(Alive(grandchildSlot));
    EXPECT_EQ(Tops(), (std::vector<SequenceTrack*>{kept, grandchild}));

    SequenceTrack* real = TopTrack(SEQUENCE_TRACK_REAL, "real");
    // Held across the writes below: the setter changes the contents of the track's store, and the
    // checks go on using this pointer.
    SequenceKeyframeStore* store = real->keyframeStore;
    SequenceKeyframe* k1 = NewKeyframe(SEQUENCE_TRACK_REAL, 1);
    SequenceKeyframe* k2 = NewKeyframe(SEQUENCE_TRACK_REAL, 2);
    MemberWrite(real, "keyframes", Arr({ObjectValue(k1), ObjectValue(k2)}));
    const int32_t k1Slot = k1->m_gcIndex;
    // The first keyframe is missing from the new list and is destroyed at once. The second was in
    // the old list and is in the new one, so it has to survive.
    MemberWrite(real, "keyframes", Arr({ObjectValue(k2), ObjectValue(k2)}));
    EXPECT_FALSE(Alive(k1Slot));
    EXPECT_EQ(store->keyframes, (std::vector<SequenceKeyframe*>{k2})) << "listed twice, kept once";
    MemberWrite(real, "keyframes", Arr({}));
    EXPECT_TRUE(store->keyframes.empty());
}

TEST_F(SequenceScript, KeyframeListsKeepTheirOrderAndFollowLinks)
{
    SequenceTrack* target = TopTrack(SEQUENCE_TRACK_REAL, "target");
    SequenceTrack* linked = TopTrack(SEQUENCE_TRACK_REAL, "linked");
    // The link is an attribute holding the id of the target, not a pointer.
    linked->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_LINK, target->id);
    SequenceKeyframe* late = NewKeyframe(SEQUENCE_TRACK_REAL, 30);
    SequenceKeyframe* early = NewKeyframe(SEQUENCE_TRACK_REAL, 10);

    // The frames go in as 30, 10 on purpose: the setter keeps the given order and does not sort.
    MemberWrite(linked, "keyframes", Arr({ObjectValue(late), ObjectValue(early)}));
    EXPECT_EQ(target->keyframeStore->keyframes, (std::vector<SequenceKeyframe*>{late, early}))
        << "written at the end of the link chain, in descending order as given";
    EXPECT_TRUE(linked->keyframeStore->keyframes.empty());
    // Reads follow the link as writes do: index 1 is taken from the target's store, while the
    // linked track's own store is empty.
    EXPECT_EQ(MemberRead(linked, "keyframes", 1).pObj, early);
    EXPECT_EQ(MemberRead(linked, "linked").val, 1);
    EXPECT_EQ(MemberRead(linked, "linkedTrack").pObj, target);
    EXPECT_EQ(MemberRead(target, "linkedTrack").val, -1);

    // The searches stay inside a store that is out of order and has duplicate frames.
    SequenceKeyframe* again = NewKeyframe(SEQUENCE_TRACK_REAL, 30);
    MemberWrite(target, "keyframes", Arr({ObjectValue(late), ObjectValue(early), ObjectValue(again)}));
    const SequenceKeyframeStore* store = target->keyframeStore;
    // The heads lie before the start, at 0, between keyframes, on one, inside one and beyond the
    // length of 60.
    for (float head : {-1.0f, 0.0f, 10.5f, 30.0f, 30.5f, 100.0f})
    {
        // The result is a position in the store, with -1 for none; three keyframes allow -1 to 2.
        const int32_t found = store->FindKeyframeAt(head, 60);
        EXPECT_GE(found, -1);
        EXPECT_LT(found, 3);
        // Filled with -1 beforehand, so an entry the call leaves alone counts as none and not as a
        // stray index.
        int32_t first[2] = {-1, -1};
        int32_t last[2] = {-1, -1};
        store->GetKeyframesInRange(1, first, last, true, false, 1, 60, head, head + 25, 25);
        // What is checked is that the positions are within bounds, not which keyframe is found,
        // since a store out of order has no single right answer here.
        for (int32_t i : {first[0], first[1], last[0], last[1]})
            EXPECT_TRUE(i >= -1 && i < 3) << head;
    }

    // Keyframes at one frame are found in store order.
    SequenceTrack* dups = TopTrack(SEQUENCE_TRACK_REAL, "dups");
    // Both keyframes cover 30 up to 31, so both match a head of 30.5, and the one earlier in the
    // store is expected.
    SequenceKeyframe* first = NewKeyframe(SEQUENCE_TRACK_REAL, 30);
    SequenceKeyframe* twin = NewKeyframe(SEQUENCE_TRACK_REAL, 30);
    MemberWrite(dups, "keyframes", Arr({ObjectValue(first), ObjectValue(twin)}));
    EXPECT_EQ(dups->keyframeStore->FindKeyframeAt(30.5f, 60), 0);
    // With a keyframe at frame 10 put in front, the same pair sits at positions 1 and 2, and the
    // search must now return 1. This rules out a search that simply gives 0.
    MemberWrite(
        dups, "keyframes",
        Arr({ObjectValue(NewKeyframe(SEQUENCE_TRACK_REAL, 10)), ObjectValue(first), ObjectValue(twin)}));
    EXPECT_EQ(dups->keyframeStore->FindKeyframeAt(30.5f, 60), 1);

    // A keyframe written into another store leaves the first.
    SequenceKeyframeStore* moments = m_sequence->momentKeyframes;
    SequenceKeyframe* moment = NewKeyframe(SEQUENCE_KEYFRAME_MOMENT, 5);
    MemberWrite(m_sequence, "momentKeyframes", Arr({ObjectValue(moment)}));
    MemberWrite(moments, "keyframes", MemberRead(moments, "keyframes"));
    EXPECT_EQ(moments->keyframes.size(), 1u) << "the store member writes the store itself";
    // The target store takes a keyframe made with the moment kind, and the write removes it from
    // the moment store, so one keyframe is not held by two stores.
    MemberWrite(m_sequence, "messageEventKeyframes", Arr({ObjectValue(moment)}));
    EXPECT_TRUE(moments->keyframes.empty());
    EXPECT_EQ(m_sequence->messageEventKeyframes->keyframes, (std::vector<SequenceKeyframe*>{moment}));
    // The entry is an object, but a track and not a keyframe, so being an object is not enough to
    // pass.
    EXPECT_EQ(ErrorOf([&] { MemberWrite(moments, "keyframes", Arr({ObjectValue(target)})); }),
              "Invalid value found in keyframe array passed to keyframes property");
    const RValue read = MemberRead(m_sequence, "messageEventKeyframes");
    // Checked with ASSERT because the next line follows pArray. The property gives an array
    // although the field behind it is a store.
    ASSERT_EQ(read.Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    EXPECT_EQ(read.pArray->length, 1);
}

TEST_F(SequenceScript, TrackPropertiesNamesAttributesAndClipMaskChildren)
{
    SequenceTrack* track = TopTrack(SEQUENCE_TRACK_REAL, "x");
    // Names in mixed, upper and lower case are all recognised. An empty or unknown name gives 0,
    // and both come after a recognised one, so a number left over from the previous name would
    // show.
    const struct
    {
        const char* name;
        double subType;
    } names[] = {{"Position", 14}, {"IMAGE_ANGLE", 8}, {"texteffect_glowend", 27}, {"", 0}, {"nothing", 0}};
    for (const auto& c : names)
    {
        MemberWrite(track, "name", Str(c.name));
        EXPECT_EQ(MemberRead(track, "subType").val, c.subType) << c.name;
        const RValue name = MemberRead(track, "name");
        // The text is kept exactly as written, even where the lookup disregards its case.
        EXPECT_STREQ(RValue_StringText(&name), c.name);
    }

    // Written twice so that the count below can tell replacing an attribute from adding a second
    // one.
    MemberWrite(track, "visible", qfl::Bool(false));
    MemberWrite(track, "visible", qfl::Bool(false));
    ASSERT_NE(track->attributes, nullptr);
    EXPECT_EQ(track->attributes->Count(), 1);
    EXPECT_EQ(MemberRead(track, "visible").val, 0);
    // Visible is the state without an attribute: writing true removes the entry, and the count
    // falls from 1 to 0.
    MemberWrite(track, "visible", qfl::Bool(true));
    EXPECT_TRUE(track->IsVisible());
    EXPECT_EQ(track->attributes->Count(), 0);
    // A plain 0 serves as false.
    MemberWrite(track, "enabled", R(0));
    EXPECT_FALSE(track->IsEnabled());
    MemberWrite(track, "traits", R(-7));
    // The kind is checked as well as the sign: traits come back as a 32-bit integer, not as a
    // real.
    EXPECT_EQ(MemberRead(track, "traits").Kind(), static_cast<uint32_t>(VALUE_INT32));

    SequenceTrack* clip = TopTrack(SEQUENCE_TRACK_CLIP_MASK, "clip");
    SequenceTrack* mask = SequenceTrack_CreateOfType(SEQUENCE_TRACK_CLIP_MASK_MASK);
    SequenceTrack* mask2 = SequenceTrack_CreateOfType(SEQUENCE_TRACK_CLIP_MASK_MASK);
    SequenceTrack* subject = SequenceTrack_CreateOfType(SEQUENCE_TRACK_CLIP_MASK_SUBJECT);
    EXPECT_EQ(MemberRead(clip, "mask").val, -1);
    // The type of the track decides: a subject is refused as a mask and the other way round. The
    // refused tracks stay unattached and are used for the valid writes below.
    EXPECT_EQ(ErrorOf([&] { MemberWrite(clip, "mask", ObjectValue(subject)); }),
              "Attempting to set mask track to an invalid value");
    EXPECT_EQ(ErrorOf([&] { MemberWrite(clip, "subject", ObjectValue(mask)); }),
              "Attempting to set subject track to an invalid value");
    EXPECT_EQ(ErrorOf([&] { MemberWrite(clip, "mask", R(3)); }),
              "Attempting to set mask track to an invalid value");
    MemberWrite(clip, "mask", ObjectValue(mask));
    MemberWrite(clip, "subject", ObjectValue(subject));
    // The subject stands ahead of the mask although it was written second, so the order of the
    // writes does not set the order of the children.
    EXPECT_EQ(Children(clip), (std::vector<SequenceTrack*>{subject, mask}));
    // Must be read before the next write, which destroys this mask because the collector is off.
    const int32_t maskSlot = mask->m_gcIndex;
    MemberWrite(clip, "mask", ObjectValue(mask2));
    EXPECT_EQ(Children(clip), (std::vector<SequenceTrack*>{subject, mask2})) << "replaced in place";
    EXPECT_FALSE(Alive(maskSlot)) << "with the collector off the old mask goes";
    EXPECT_EQ(MemberRead(clip, "subject").pObj, subject);
    ExpectWellLinked(clip->firstChild, clip->lastChild, clip);
}

TEST_F(SequenceScript, SequenceAndInstanceValuesAreClampedAsTheyAreStored)
{
    MemberWrite(m_sequence, "length", R(-3));
    EXPECT_EQ(m_sequence->length, 0);
    // Sets the upper limit for the head in the table below, where 55 is stored as 40.
    MemberWrite(m_sequence, "length", R(40));
    MemberWrite(m_sequence, "volume", R(-1));
    EXPECT_EQ(m_sequence->volume, 0);
    MemberWrite(m_sequence, "name", Str("walk"));
    EXPECT_EQ(m_sequence->name, "walk");

    SequenceInstance* instance = SequenceManager::CreateInstance();
    // Without a sequence there would be no length to clamp the head against.
    instance->sequence = m_sequence->index;
    // The field is a pointer to member, so a row can write one property and check another: the
    // 12.5 row writes headPosition and looks at lastHeadPosition.
    const struct
    {
        const char* property;
        double written;
        float SequenceInstance::*field;
        float stored;
    } cases[] = {
        {"headPosition", -5, &SequenceInstance::headPosition, 0},
        {"headPosition", 55, &SequenceInstance::headPosition, 40},
        {"headPosition", 12.5, &SequenceInstance::lastHeadPosition, 12.5f},
        {"headDirection", -0.1, &SequenceInstance::headDirection, -1},
        {"headDirection", 0, &SequenceInstance::headDirection, -1},
        {"headDirection", 3, &SequenceInstance::headDirection, 1},
        {"volume", -2, &SequenceInstance::volume, 0},
        {"speedScale", -2, &SequenceInstance::speedScale, -2},
    };
    // All rows write to the same instance, one after another. Direction is reduced to a sign: -0.1
    // gives -1 and 3 gives 1, and a 0 written after the -1 ends at -1. Volume stops at 0, but
    // speedScale keeps its -2.
    for (const auto& c : cases)
    {
        MemberWrite(instance, c.property, R(c.written));
        EXPECT_EQ(instance->*c.field, c.stored) << c.property << " " << c.written;
    }
    MemberWrite(instance, "headPosition", R(55));
    EXPECT_EQ(instance->lastHeadPosition, 40) << "the last head follows the head";

    Sequence* second = SequenceManager::CreateSequence();
    ConsoleCapture::Text().clear();
    // A number with no sequence behind it prints a line and keeps the old sequence; here that is
    // no script error.
    MemberWrite(instance, "sequence", R(99));
    EXPECT_EQ(m_console.Output(), "sequence property - specified sequence does not exist\n");
    EXPECT_EQ(MemberRead(instance, "sequence").pObj, m_sequence);
    ConsoleCapture::Text().clear();
    MemberWrite(instance, "sequence", ObjectValue(instance));
    EXPECT_EQ(m_console.Output(), "sequence property - specified object is not a sequence\n");
    ConsoleCapture::Text().clear();
    // A successful change prints a line too, so the capture is cleared before each of the three
    // writes.
    MemberWrite(instance, "sequence", ObjectValue(second));
    EXPECT_EQ(m_console.Output(), "setting sequence ID " + std::to_string(second->index) + "!!!\n");
    EXPECT_EQ(instance->sequence, second->index);
    EXPECT_EQ(instance->headPosition, 40) << "the head stays";

    auto* first = new SequenceEvalNode();
    auto* next = new SequenceEvalNode();
    // The nodes form a list through next, and the property turns it into an array in the same
    // order.
    first->next = next;
    instance->activeTracks = first;
    const RValue nodes = MemberRead(instance, "activeTracks");
    // Makes sure there is a second item before the next line reads it.
    ASSERT_EQ(nodes.pArray->length, 2);
    EXPECT_EQ(nodes.pArray->items[1].pObj, next);
    EXPECT_EQ(MemberRead(instance, "elementID").val, -1) << "no element shows it";
}

TEST_F(SequenceScript, ScriptIterationsAreBoundedByTheSampleCap)
{
    auto* channel = new AnimationCurveChannel();
    // The points lie on the line value = x, so the right result for a position is the position
    // itself.
    for (float x : {0.0f, 0.5f, 1.0f})
    {
        auto* p = new CurvePoint();
        p->posx = x;
        p->value = x;
        channel->points.push_back(p);
    }
    MemberWrite(channel, "type", R(ANIMCURVE_TYPE_BEZIER));
    // The largest 32-bit integer, far more samples than the cap allows once the curve is of the
    // Bezier type.
    MemberWrite(channel, "iterations", R(2147483647.0));
    ConsoleCapture::Text().clear();
    // The curve passes through 0.5 at this position, so a 0 can only come from the refusal.
    EXPECT_EQ(AnimationCurveChannel::Evaluate(channel, 0.5f), 0);
    EXPECT_TRUE(m_console.Contains("Cannot evaluate")) << m_console.Output();
    EXPECT_EQ(channel->sampleCount, 0);
    EXPECT_EQ(MemberRead(channel, "iterations").val, 2147483647.0) << "the value is kept";
    MemberWrite(channel, "type", R(7));
    // Halfway between the points at 0 and 0.5, linear interpolation gives 0.25. The huge iteration
    // count is still set but plays no part for this type.
    EXPECT_FLOAT_EQ(AnimationCurveChannel::Evaluate(channel, 0.25f), 0.25f);
    EXPECT_EQ(channel->sampleCount, 3) << "any other type: one sample per point";
    // The channel was never added to a curve, so the test frees it.
    QFLObject::Free(channel, false);
}

namespace
{
// Whether the collector's object table still holds the object (compared by address only: the
// collector moves objects between slots, and a freed object is not read).
bool SequenceScriptRegistered(const QFLObject* object)
{
    // Looks through the whole capacity, because an object's old slot number cannot be relied on
    // once a collection has run.
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
        if (GCObjectTable_Get(&g_GCObjectTable, i) == object) return true;
    return false;
}
} // namespace

TEST_F(SequenceScript, WithTheCollectorOnDroppedChildrenAreLeftToIt)
{
    // The fixture's sequence was made with the collector off, so it is no root: it goes first.
    SequenceManager::DestroySequence(m_sequence);
    // The sequence is gone, so the fixture's pointer must not be used by helpers such as TopList
    // in the rest of this test.
    m_sequence = nullptr;
    GC_SetEnabled(true);
    Sequence* rooted = SequenceManager::CreateSequence(); // made with the collector on: a root
    // Until the next write links them under rooted, nothing that the collector starts from reaches
    // these two, so no collection may run in between.
    auto* kept = new SequenceRealTrack();
    auto* dropped = new SequenceTrack(SEQUENCE_TRACK_GROUP);
    MemberWrite(rooted, "tracks", Arr({ObjectValue(kept), ObjectValue(dropped)}));
    SequenceKeyframe* keyframe = NewKeyframe(SEQUENCE_TRACK_REAL, 0);
    MemberWrite(kept, "keyframes", Arr({ObjectValue(keyframe)}));
    // The same kind of write destroyed the dropped track at once in the collector-off test; here
    // it just unlinks it.
    MemberWrite(rooted, "tracks", Arr({ObjectValue(kept)}));
    EXPECT_TRUE(SequenceScriptRegistered(dropped)) << "nothing is destroyed by the write";
    GC_CollectFull();
    EXPECT_FALSE(SequenceScriptRegistered(dropped)) << "the collector takes what nothing reaches";
    EXPECT_TRUE(SequenceScriptRegistered(kept));
    EXPECT_TRUE(SequenceScriptRegistered(keyframe)) << "reached through the sequence, its track and store";
    EXPECT_EQ(rooted->firstTrack, kept);
    EXPECT_EQ(kept->keyframeStore->keyframes, (std::vector<SequenceKeyframe*>{keyframe}));
    // With its root gone, kept is no longer reachable, and the second collection can take it.
    SequenceManager::DestroySequence(rooted);
    GC_CollectFull();
    EXPECT_FALSE(SequenceScriptRegistered(kept));
    // Off again before TearDown, whose FreeAll expects to do the freeing itself; TearDown then
    // restores the setting from before the test.
    GC_SetEnabled(false);
}
