// Sequence records: a new sequence's fields and event members, track ids and the track-type
// factory, keyframe data classes and their prototypes, keyframe channels through the script
// properties, link chains with cycles, and audio-effect children placed on their audio track's bus.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AudioFakeTest.h"
#include "Code/Code_Array.h"
#include "Code/Code_GC.h"
#include "EngineReset.h"
#include "MemberAccess.h"
#include "ScriptTest.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Track.h"
#include "Sequence/Sequence_TrackKinds.h"
#include "Sound/Audio_Bus.h"

namespace
{
RValue SequenceTestArray(const std::vector<RValue>& items)
{
    RValue value;
    RValue_SetArray(&value, Array_Create());
    for (size_t i = 0; i < items.size(); ++i)
        Array_SetElement(&value, &items[i], nullptr, static_cast<int32_t>(i));
    return value;
}

// Records made here run with the collector off: each test frees what it made.
class SequenceRecords : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
    }
    void TearDown() override { GC_SetEnabled(m_wasOn); }

    EngineReset m_reset;

  private:
    bool m_wasOn = true;
};
} // namespace

TEST_F(SequenceRecords, ANewSequenceStartsFromTheDefaultsWithEveryEventMemberUnset)
{
    auto* s = new Sequence();
    EXPECT_EQ(s->loopmode, 0);
    EXPECT_EQ(s->playbackSpeed, 30);
    EXPECT_EQ(s->playbackSpeedType, 0);
    EXPECT_EQ(s->length, 0);
    EXPECT_EQ(s->xorigin, 0);
    EXPECT_EQ(s->yorigin, 0);
    EXPECT_EQ(s->volume, 1);
    EXPECT_EQ(s->index, 0) << "a sequence outside the table keeps 0";
    EXPECT_STREQ(s->m_className, "Sequence");
    for (const char* member : SEQUENCE_EVENT_MEMBER_NAMES)
    {
        const RValue value = MemberRead(s, member);
        EXPECT_EQ(value.Kind(), VALUE_REAL) << member;
        EXPECT_EQ(value.val, -1) << member;
    }
    ASSERT_NE(s->messageEventKeyframes, nullptr);
    EXPECT_EQ(s->messageEventKeyframes->kind, SEQUENCE_KEYFRAME_MESSAGE_EVENT);
    EXPECT_EQ(s->momentKeyframes->kind, SEQUENCE_KEYFRAME_MOMENT);
    QFLObject::Free(s, false);
}

TEST_F(SequenceRecords, TrackIdsOnlyGrowAndUnusedTypeCodesMakeNoTrack)
{
    int32_t previous = -1;
    for (int32_t type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 17, 18, 19})
    {
        SequenceTrack* track = SequenceTrack_CreateOfType(type);
        ASSERT_NE(track, nullptr) << type;
        EXPECT_EQ(track->type, type);
        EXPECT_GT(track->id, previous) << type;
        previous = track->id;
        EXPECT_EQ(SequenceManager::FindTrack(track->id), track);
        EXPECT_EQ(track->KeyframeStore() != nullptr, type != 8 && type != 9 && type != 10 && type != 11)
            << type;
        if (track->KeyframeStore() != nullptr)
        {
            EXPECT_EQ(track->KeyframeStore()->kind, type);
        }
        EXPECT_EQ(SequenceTrack_TypeOfModelName(SequenceTrack_ModelName(type)), type);
        const int32_t id = track->id;
        QFLObject::Free(track, false);
        EXPECT_EQ(SequenceManager::FindTrack(id), nullptr);
    }
    for (int32_t type : {0, 12, 15, 16, 20})
        EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(SequenceTrack_CreateOfType(type), nullptr); }),
                  "Unsupported track type")
            << type;
    EXPECT_EQ(ErrorOf([] { EXPECT_EQ(SequenceKeyframeData_CreateOfType(8), nullptr); }),
              "Unsupported keyframe type");
    auto* later = new SequenceTrack();
    EXPECT_GT(later->id, previous) << "a freed track's id is not handed out again";
    QFLObject::Free(later, false);
}

TEST_F(SequenceRecords, EveryKeyframeDataKindHasItsOwnClassAndPrototype)
{
    const struct
    {
        int32_t type;
        const char* className;
        const char* ownProperty; // null: only `channel`
        const char* foreignProperty;
    } cases[] = {
        {14, "SequenceInstanceKeyframeData", "objectIndex", "particleSystemIndex"},
        {18, "SequenceParticleKeyframeData", "particleSystemIndex", "objectIndex"},
        {1, "SequenceGraphicKeyframeData", "spriteIndex", "objectIndex"},
        {13, "SequenceSpriteFramesKeyframeData", "imageIndex", "spriteIndex"},
        {2, "SequenceAudioKeyframeData", "soundIndex", "imageIndex"},
        {17, "SequenceTextKeyframeData", "alignmentH", "soundIndex"},
        {5, "SequenceBoolKeyframeData", "value", "text"},
        {6, "SequenceStringKeyframeData", "value", "wrap"},
        {3, "SequenceRealKeyframeData", "curve", "color"},
        {4, "SequenceColourKeyframeData", "colour", "value"},
        {7, "SequenceSequenceKeyframeData", "sequence", "value"},
        {15, "SequenceMessageEventKeyframeData", "events", "value"},
        {16, "SequenceKeyframeData", nullptr, "value"},
    };
    std::vector<QFLObject*> prototypes;
    for (const auto& c : cases)
    {
        SequenceKeyframeData* data = SequenceKeyframeData_CreateOfType(c.type);
        ASSERT_NE(data, nullptr) << c.type;
        EXPECT_EQ(data->m_objectKind, OBJECT_KIND_SEQUENCE_KEYFRAME_DATA);
        EXPECT_STREQ(data->m_className, c.className);
        ASSERT_NE(data->m_prototype, nullptr);
        EXPECT_EQ(std::string(data->m_prototype->m_className), std::string(c.className) + "Prototype");
        EXPECT_NE(data->m_prototype->FindMember("channel"), nullptr) << c.className;
        if (c.ownProperty != nullptr)
        {
            EXPECT_NE(data->m_prototype->FindMember(c.ownProperty), nullptr) << c.className;
        }
        EXPECT_EQ(data->m_prototype->FindMember(c.foreignProperty), nullptr) << c.className;
        EXPECT_EQ(MemberRead(data, "channel").val, -1);
        for (QFLObject* p : prototypes)
            EXPECT_NE(p, data->m_prototype) << c.className << " shares a prototype";
        prototypes.push_back(data->m_prototype);
        QFLObject::Free(data, false);
    }
    // A second object of a class takes the same prototype.
    auto* a = new SequenceInstanceKeyframeData();
    auto* b = new SequenceParticleKeyframeData();
    auto* c = new SequenceInstanceKeyframeData();
    EXPECT_EQ(a->m_prototype, c->m_prototype);
    EXPECT_EQ(MemberRead(a, "objectIndex").val, -1);
    EXPECT_EQ(MemberRead(b, "particleSystemIndex").val, -1);
    MemberWrite(a, "objectIndex", RValue::MakeReal(4.7));
    EXPECT_EQ(a->objectIndex, 4);
    auto* moment = new SequenceKeyframeData();
    EXPECT_EQ(MemberRead(moment, "event").val, -1) << "a moment's event member starts at -1";
    for (QFLObject* o : std::vector<QFLObject*>{a, b, c, moment})
        QFLObject::Free(o, false);
}

TEST_F(SequenceRecords, KeyframeChannelsReadInChannelOrderAndRefuseWholeWritesWithOtherValues)
{
    auto* store = new SequenceKeyframeStore(SEQUENCE_TRACK_GRAPHIC);
    SequenceIntPtrMap* channels = SequenceChannels_New();
    std::vector<SequenceGraphicKeyframeData*> data;
    for (int32_t channel : {2, 0, 1})
    {
        auto* d = new SequenceGraphicKeyframeData();
        d->channel = channel;
        d->spriteIndex = 10 + channel;
        SequenceChannels_Insert(channels, d);
        data.push_back(d);
    }
    ASSERT_TRUE(store->AddKeyframe(true, channels, 4, 2));
    SequenceKeyframe* k = store->keyframes[0];
    EXPECT_STREQ(k->m_className, "SequenceKeyframe");

    const RValue all = MemberRead(k, "channels");
    ASSERT_EQ(all.Kind(), VALUE_ARRAY);
    ASSERT_EQ(all.pArray->length, 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<SequenceKeyframeData*>(all.pArray->items[i].pObj)->channel, i);
    EXPECT_EQ(ErrorOf([&] { MemberRead(k, "channels", 3); }),
              "trying to access index 3 from an array with 3 elements");
    EXPECT_EQ(MemberRead(k, "frame").val, 4);
    EXPECT_EQ(MemberRead(k, "length").val, 2);
    EXPECT_EQ(MemberRead(k, "stretch").val, 1);
    EXPECT_EQ(MemberRead(k, "disabled").val, 0);
    EXPECT_EQ(ErrorOf([&] { MemberRead(k, "frame", 0); }),
              "trying to index a property which is not an array");

    const struct
    {
        const char* what;
        RValue value;
        int32_t index;
        const char* error;
    } refused[] = {
        {"a data then a number", SequenceTestArray({ObjectValue(data[0]), RValue::MakeReal(3)}),
         ARRAY_INDEX_NONE, "Entry 1 in array passed to channels property is not an keyframe channel"},
        {"an element write", ObjectValue(data[0]), 0,
         "Can't currently set an individual element of the channels property"},
        {"not an array", RValue::MakeReal(1), ARRAY_INDEX_NONE, ""},
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(ErrorOf([&] { MemberWrite(k, "channels", c.value, c.index); }), c.error) << c.what;
        EXPECT_EQ(k->ChannelCount(), 3) << c.what << ": the old channels stay";
        EXPECT_EQ(HashMap_FindIntPtr(k->channels, 2), data[0]) << c.what;
    }

    // A whole write keeps the data it names and, with the collector off, frees the others.
    auto* fresh = new SequenceGraphicKeyframeData();
    fresh->channel = 5;
    MemberWrite(k, "channels", SequenceTestArray({ObjectValue(data[1]), ObjectValue(fresh)}));
    ASSERT_EQ(k->ChannelCount(), 2);
    EXPECT_EQ(HashMap_FindIntPtr(k->channels, 0), data[1]);
    EXPECT_EQ(HashMap_FindIntPtr(k->channels, 5), fresh);
    MemberWrite(k, "frame", RValue::MakeReal(7.5));
    EXPECT_EQ(k->frame, 7.5f);
    QFLObject::Free(store, false);
}

TEST_F(SequenceRecords, TextAlignmentSplitsIntoItsTwoBytes)
{
    auto* text = new SequenceTextKeyframeData();
    text->alignment = 0x0102;
    EXPECT_EQ(MemberRead(text, "alignmentH").val, 2);
    EXPECT_EQ(MemberRead(text, "alignmentV").val, 1);
    MemberWrite(text, "alignmentV", RValue::MakeReal(0x1FF)); // only the low byte is taken
    EXPECT_EQ(text->alignment, 0xFF02);
    MemberWrite(text, "alignmentH", RValue::MakeReal(7));
    EXPECT_EQ(text->alignment, 0xFF07);
    MemberWrite(text, "text", Str("hello"));
    EXPECT_STREQ(text->text, "hello");
    QFLObject::Free(text, false);
}

TEST_F(SequenceRecords, LinkChainsEndAtTheLastTrackAndACycleEndsWhereItCloses)
{
    auto* a = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    auto* b = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    auto* c = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    auto* group = new SequenceTrack(SEQUENCE_TRACK_GROUP);
    c->KeyframeStore()->AddKeyframe(false, SequenceChannels_New(), 0, 1);
    c->KeyframeStore()->AddKeyframe(false, SequenceChannels_New(), 1, 1);
    a->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_LINK, b->id);
    b->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_LINK, c->id);
    EXPECT_EQ(SequenceTrack::FollowLinks(a), c);
    EXPECT_EQ(SequenceTrack::GetKeyframeStore(a), c->KeyframeStore());
    EXPECT_EQ(SequenceTrack::GetKeyframeCount(a), 2);
    c->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_LINK, b->id); // b -> c -> b, entered from a
    EXPECT_EQ(SequenceTrack::FollowLinks(a), c);
    EXPECT_EQ(SequenceTrack::GetKeyframeCount(b), 2);
    c->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_LINK, c->id); // a link to itself
    EXPECT_EQ(SequenceTrack::FollowLinks(c), c);
    a->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_LINK, 1 << 30); // no such track
    EXPECT_EQ(SequenceTrack::GetLinkedTrack(a), nullptr);
    EXPECT_EQ(SequenceTrack::GetKeyframeCount(a), 0);
    a->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_LINK, group->id);
    EXPECT_EQ(SequenceTrack::GetKeyframeCount(a), 0) << "a group keeps no keyframes";
    EXPECT_TRUE(a->IsVisible());
    a->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(a->IsEnabled());
    const int32_t bId = b->id;
    QFLObject::Free(b, false);
    c->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_LINK, bId);
    EXPECT_EQ(SequenceTrack::GetLinkedTrack(c), nullptr) << "a freed track is not followed";
    for (SequenceTrack* t : {a, c, group})
        QFLObject::Free(t, false);
}

// ---- Audio effects on the audio track's bus --------------------------------------------------------

namespace
{
class SequenceAudioEffects : public AudioFakeTest
{
  protected:
    void SetUp() override
    {
        AudioFakeTest::SetUp();
        Started();
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
        m_track = new SequenceAudioTrack();
    }
    void TearDown() override
    {
        QFLObject::Free(m_track, false);
        for (AudioEffectStruct* e : m_effects)
            QFLObject::Free(e, false);
        GC_SetEnabled(m_wasOn);
        AudioFakeTest::TearDown();
    }
    // `count` audio-effect children with effects, in child order.
    std::vector<SequenceAudioEffectTrack*> AddEffectChildren(int32_t count)
    {
        std::vector<SequenceAudioEffectTrack*> children(static_cast<size_t>(count));
        for (int32_t i = count - 1; i >= 0; --i)
        {
            auto* child = new SequenceAudioEffectTrack();
            child->effect = Audio_EffectStructCreate(2, nullptr);
            m_effects.push_back(child->effect);
            m_track->AddChildAtHead(child);
            children[static_cast<size_t>(i)] = child;
        }
        return children;
    }

    SequenceAudioTrack* m_track = nullptr;
    std::vector<AudioEffectStruct*> m_effects;

  private:
    bool m_wasOn = true;
};
} // namespace

TEST_F(SequenceAudioEffects, ChildrenTakeSlotsFromTheTopAndTheRestAreCleared)
{
    AudioEffectStruct* stale = Audio_EffectStructCreate(2, nullptr);
    m_effects.push_back(stale);
    SequenceAudioTrack::PushEffectToBus(m_track, stale); // the highest free slot
    ASSERT_NE(m_track->bus, nullptr) << "the bus is made on demand";
    EXPECT_EQ(m_track->bus->GetEffect(7), stale);
    m_track->bus->SetEffect(1, stale);

    const std::vector<SequenceAudioEffectTrack*> children = AddEffectChildren(4);
    auto* plain = new SequenceTrack(SEQUENCE_TRACK_REAL); // not an audio-effect track: skipped
    m_track->AddChildAtHead(plain);
    SequenceAudioTrack::AssignEffectsToBus(m_track);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_track->bus->GetEffect(7 - i), children[static_cast<size_t>(i)]->effect) << i;
    for (int32_t slot = 0; slot <= 3; ++slot)
        EXPECT_EQ(m_track->bus->GetEffect(slot), nullptr) << slot;
}

TEST_F(SequenceAudioEffects, ANinthEffectIsRefusedAndTheFirstEightKeepTheirSlots)
{
    const std::vector<SequenceAudioEffectTrack*> children = AddEffectChildren(9);
    EXPECT_EQ(ErrorOf([&] { SequenceAudioTrack::AssignEffectsToBus(m_track); }),
              "Failed to assign effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n");
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(m_track->bus->GetEffect(7 - i), children[static_cast<size_t>(i)]->effect) << i;
    AudioEffectStruct* extra = Audio_EffectStructCreate(2, nullptr);
    m_effects.push_back(extra);
    EXPECT_EQ(ErrorOf([&] { SequenceAudioTrack::PushEffectToBus(m_track, extra); }),
              "Failed to push effect to bus. Audio tracks cannot hold more than 8 audio effect tracks\n");
    EXPECT_EQ(m_track->bus->GetEffect(0), children[7]->effect) << "nothing changes";
}
