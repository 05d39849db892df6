// Sequence instances and what they own: instance-track channels bound to game instances by their
// track paths (one per keyframe channel, one per path through nested sequences), the active
// keyframe's instance shown and the others hidden but attached, the release that destroys only what
// the sequence made, the object override before and after the first evaluation, and sequence
// tracks that lead back into their own sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerBuiltinTest.h"

#include "Code/Code_GCPass.h"
#include "Function/Function_Resource.h"
#include "Instance/Instance_IdMap.h"
#include "Particle/Particle_Main.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Playback.h"
#include "Sequence/Sequence_Track.h"

using instancegame::EventLog;
using instancegame::kParent;
using instancegame::kSolid;
using layerbuiltins::LayerBuiltinTest;
using layerbuiltins::LayerNum;
using layerbuiltins::LayerRef;

namespace
{
constexpr uint32_t kMadeBySequence =
    INSTANCE_SEQUENCE_OWNED | INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CREATED;

class SequenceTrackInstances : public LayerBuiltinTest
{
  protected:
    void SetUp() override
    {
        LayerBuiltinTest::SetUp();
        InitResourceFunctions();
        m_layer = NewLayer(0, "Seq");
    }
    void TearDown() override
    {
        SequencePath_Clear();
        LayerBuiltinTest::TearDown();
        ParticleSystem_DestroyAll();
        ParticleSystemAsset_FreeAll();
    }

    Sequence* NewSeq(const char* name, float length)
    {
        return SequenceManager::GetSequence(NewSequence(name, length));
    }
    // A keyframe of the track's kind at `frame` whose channel 0 holds `data`.
    static void Key(SequenceTrack* track, SequenceKeyframeData* data, float frame, float length)
    {
        data->channel = 0;
        SequenceIntPtrMap* channels = SequenceChannels_New();
        SequenceChannels_Insert(channels, data);
        ASSERT_TRUE(track->keyframeStore->AddKeyframe(false, channels, frame, length));
    }
    static SequenceInstanceKeyframeData* ObjectData(int32_t object)
    {
        auto* data = new SequenceInstanceKeyframeData();
        data->objectIndex = object;
        return data;
    }
    static SequenceSequenceKeyframeData* NestedData(const Sequence* nested)
    {
        auto* data = new SequenceSequenceKeyframeData();
        data->sequence = nested->index;
        return data;
    }
    // An instance track of `object` with keyframes at the frames given, each 5 frames long.
    static SequenceTrack* InstanceTrack(Sequence* s, int32_t object, std::initializer_list<float> frames)
    {
        auto* track = new SequenceTrack(SEQUENCE_TRACK_INSTANCE);
        for (float f : frames)
            Key(track, ObjectData(object), f, 5);
        s->AddTrackAtHead(track);
        return track;
    }
    // The element showing the sequence on the test layer.
    CLayerSequenceElement* Show(const char* name)
    {
        const double id = LayerNum(Call("layer_sequence_create", {LayerRef(m_layer), R(0), R(0), Str(name)}));
        CLayerElement* e = Layer_FindElement(&m_room, static_cast<int32_t>(id), nullptr);
        EXPECT_NE(e, nullptr);
        return static_cast<CLayerSequenceElement*>(e);
    }
    static SequenceInstance* InstanceOf(const CLayerSequenceElement* e)
    {
        return SequenceManager::GetInstance(e->instanceIndex);
    }
    // The bound game instances (null for a binding without one), in binding order.
    static std::vector<Instance*> Bound(SequenceInstance* instance)
    {
        std::vector<Instance*> out;
        instance->instanceBindings.ForEach([&out](SequenceInstanceBinding& b)
                                           { out.push_back(SequenceInstance::BoundInstance(b)); });
        return out;
    }
    static bool Visible(const Instance* i) { return (i->m_instanceFlags & INSTANCE_VISIBLE) != 0; }
    static bool Attached(const Instance* i) { return (i->m_instanceFlags & INSTANCE_IN_SEQUENCE) != 0; }
    // The particle system the instance binds to the track, -1 for none.
    static int32_t SystemOf(const SequenceInstance* instance, const SequenceTrack* track)
    {
        return SequenceInstance_ParticleSystemOf(instance, track->id);
    }
    // The script's handle of the element's instance.
    static RValue Handle(const CLayerSequenceElement* e)
    {
        return Call("layer_sequence_get_instance", {R(e->id)});
    }

    int32_t m_layer = -1;
};
} // namespace

TEST_F(SequenceTrackInstances, EachKeyframeChannelGetsItsOwnInstanceShownOnlyWhileItsKeyframeIsActive)
{
    Sequence* s = NewSeq("s", 20);
    s->playbackSpeed = 0; // the head stays where the test puts it
    InstanceTrack(s, kParent, {0, 10});
    CLayerSequenceElement* e = Show("s");
    SequenceInstance* instance = InstanceOf(e);
    instance->headPosition = 2;
    Sequence_Evaluate(e, 0);
    // A collection keeps the instance's nodes and what it bound.
    GC_CollectFull();

    const std::vector<Instance*> bound = Bound(instance);
    ASSERT_EQ(bound.size(), 2u);
    ASSERT_NE(bound[0], nullptr);
    ASSERT_NE(bound[1], nullptr);
    EXPECT_NE(bound[0], bound[1]);
    for (const Instance* i : bound)
    {
        EXPECT_EQ(i->m_objectIndex, kParent);
        EXPECT_EQ(i->m_instanceFlags & kMadeBySequence, kMadeBySequence);
        EXPECT_EQ(i->sequence_instance, instance);
        EXPECT_EQ(i->layer, m_layer) << "made on the element's layer";
    }
    EXPECT_TRUE(Visible(bound[0]));
    EXPECT_FALSE(Visible(bound[1]));
    EXPECT_EQ(instance->activeTracks->instanceID, bound[0]->m_id);

    // Between the keyframes: both hidden, both still attached; nothing is made again.
    instance->headPosition = 7;
    e->overrideMask = 1;
    Sequence_Evaluate(e, 0);
    EXPECT_EQ(Bound(instance), bound);
    for (const Instance* i : bound)
    {
        EXPECT_FALSE(Visible(i));
        EXPECT_TRUE(Attached(i));
    }
    EXPECT_EQ(instance->activeTracks->instanceID, -4);

    // Destroying the element destroys what the sequence made, Destroy then Clean Up each.
    const int32_t a = bound[0]->m_id, b = bound[1]->m_id;
    Call("layer_sequence_destroy", {R(e->id)});
    EXPECT_EQ(EventLog(),
              (std::vector<std::string>{"destroy " + std::to_string(a), "cleanup " + std::to_string(a),
                                        "destroy " + std::to_string(b), "cleanup " + std::to_string(b)}));
}

TEST_F(SequenceTrackInstances, OneTrackReachedThroughTwoKeyframesOfASequenceTrackHasTwoBindings)
{
    Sequence* inner = NewSeq("inner", 10);
    InstanceTrack(inner, kParent, {0});
    Sequence* outer = NewSeq("outer", 40);
    auto* nesting = new SequenceTrack(SEQUENCE_TRACK_SEQUENCE);
    Key(nesting, NestedData(inner), 0, 10);
    Key(nesting, NestedData(inner), 20, 10);
    outer->AddTrackAtHead(nesting);
    CLayerSequenceElement* e = Show("outer");
    Sequence_Evaluate(e, 0);

    const std::vector<Instance*> bound = Bound(InstanceOf(e));
    ASSERT_EQ(bound.size(), 2u);
    ASSERT_NE(bound[0], nullptr);
    ASSERT_NE(bound[1], nullptr);
    EXPECT_NE(bound[0], bound[1]);
}

TEST_F(SequenceTrackInstances, AnOverrideWithAnInstanceIdBorrowsItAndTheReleaseLeavesItAlive)
{
    Sequence* s = NewSeq("s", 20);
    InstanceTrack(s, kParent, {0});
    Instance* borrowed = Make(100001, kParent);
    CLayerSequenceElement* e = Show("s");
    SequenceInstance* instance = InstanceOf(e);
    Call("sequence_instance_override_object", {Handle(e), R(kParent), R(100001)});
    Sequence_Evaluate(e, 0);

    ASSERT_EQ(Bound(instance), std::vector<Instance*>{borrowed}) << "no instance of the object is made";
    EXPECT_TRUE(Attached(borrowed));
    EXPECT_EQ(borrowed->sequence_instance, instance);

    Call("layer_sequence_destroy", {R(e->id)});
    EXPECT_EQ(Instance_From(InstanceIdMap_Find(100001)), borrowed);
    EXPECT_EQ(borrowed->m_instanceFlags & INSTANCE_DEAD, 0u);
    EXPECT_FALSE(Attached(borrowed));
    EXPECT_EQ(borrowed->sequence_instance, nullptr);
    EXPECT_TRUE(EventLog().empty());
}

// An override before the first evaluation is made by that evaluation; one after it destroys the
// instance the sequence made and makes the replacement at once, on the same layer.
TEST_F(SequenceTrackInstances, AnOverriddenObjectIsReplacedBeforeAndAfterTheFirstEvaluation)
{
    Sequence* s = NewSeq("s", 20);
    InstanceTrack(s, kParent, {0});

    CLayerSequenceElement* early = Show("s");
    Call("sequence_instance_override_object", {Handle(early), R(kParent), R(kSolid)});
    Sequence_Evaluate(early, 0);
    std::vector<Instance*> bound = Bound(InstanceOf(early));
    ASSERT_EQ(bound.size(), 1u);
    ASSERT_NE(bound[0], nullptr);
    EXPECT_EQ(bound[0]->m_objectIndex, kSolid);
    EXPECT_EQ(bound[0]->layer, m_layer);

    CLayerSequenceElement* late = Show("s");
    Sequence_Evaluate(late, 0);
    bound = Bound(InstanceOf(late));
    ASSERT_EQ(bound.size(), 1u);
    ASSERT_NE(bound[0], nullptr);
    const int32_t first = bound[0]->m_id;
    Call("sequence_instance_override_object", {Handle(late), R(kParent), R(kSolid)});
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"destroy " + std::to_string(first),
                                                    "cleanup " + std::to_string(first)}));
    bound = Bound(InstanceOf(late));
    ASSERT_EQ(bound.size(), 1u);
    ASSERT_NE(bound[0], nullptr) << "the replacement is made by the override";
    EXPECT_EQ(bound[0]->m_objectIndex, kSolid);
    EXPECT_EQ(bound[0]->layer, m_layer);
    EXPECT_EQ(bound[0]->m_instanceFlags & kMadeBySequence, kMadeBySequence);
    const Instance* replacement = bound[0];
    Sequence_Evaluate(late, 0);
    EXPECT_EQ(Bound(InstanceOf(late)), std::vector<Instance*>{const_cast<Instance*>(replacement)});
}

// A sequence track naming its own sequence: the bindings walk it once, the evaluation stops at it
// with one console line per element, however often it runs.
TEST_F(SequenceTrackInstances, ASequenceNestedInItselfIsWalkedOnceAndNotEvaluated)
{
    Sequence* s = NewSeq("s", 20);
    auto* self = new SequenceTrack(SEQUENCE_TRACK_SEQUENCE);
    Key(self, NestedData(s), 0, 20);
    s->AddTrackAtHead(self);
    InstanceTrack(s, kParent, {0});
    CLayerSequenceElement* e = Show("s");
    for (int i = 0; i < 3; ++i)
        Sequence_Evaluate(e, 0);

    EXPECT_EQ(Bound(InstanceOf(e)).size(), 1u);
    const SequenceEvalNode* node = InstanceOf(e)->activeTracks;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->track, s->firstTrack);
    EXPECT_EQ(node->activeTracks, nullptr);
    const std::string line =
        "Sequence element " + std::to_string(e->id) +
        ": a sequence track leads back into a sequence it is part of; its content is not played\n";
    EXPECT_EQ(Console(), line);
    EXPECT_TRUE(SequencePath_Current().empty());
}

TEST_F(SequenceTrackInstances, APausedInstanceIsBoundByItsFirstEvaluationButNotAdvanced)
{
    Sequence* s = NewSeq("s", 20);
    InstanceTrack(s, kParent, {0});
    CLayerSequenceElement* e = Show("s");
    SequenceInstance* instance = InstanceOf(e);
    instance->headPosition = 1;
    instance->paused = true;
    Sequence_Evaluate(e, 0);
    EXPECT_EQ(instance->headPosition, 1);
    ASSERT_EQ(Bound(instance).size(), 1u);
    EXPECT_NE(Bound(instance)[0], nullptr);
    EXPECT_TRUE(instance->initialised);
}

// The track's system follows its active keyframe: a new keyframe's asset replaces the system in
// the same evaluation, a head outside every keyframe leaves none, and the instance's end destroys
// what is left.
TEST_F(SequenceTrackInstances, AParticleTrackMakesTheSystemOfItsActiveKeyframe)
{
    const int32_t first = ParticleSystemAsset_Add("ps_first");
    const int32_t second = ParticleSystemAsset_Add("ps_second");
    Sequence* s = NewSeq("s", 40);
    s->playbackSpeed = 0;
    auto* track = new SequenceTrack(SEQUENCE_TRACK_PARTICLE);
    for (int32_t asset : {first, second})
    {
        auto* data = new SequenceParticleKeyframeData();
        data->particleSystemIndex = asset;
        Key(track, data, asset == first ? 0.0f : 10.0f, 5);
    }
    s->AddTrackAtHead(track);
    CLayerSequenceElement* e = Show("s");
    SequenceInstance* instance = InstanceOf(e);

    instance->headPosition = 2;
    Sequence_Evaluate(e, 0);
    const int32_t a = SystemOf(instance, track);
    ASSERT_TRUE(ParticleSystem_Exists(a));
    EXPECT_EQ(ParticleSystem_Get(a)->assetIndex, first);
    EXPECT_FALSE(ParticleSystem_Get(a)->automaticUpdate);
    EXPECT_FALSE(ParticleSystem_Get(a)->automaticDraw);
    e->overrideMask = 1;
    Sequence_Evaluate(e, 0);
    EXPECT_EQ(SystemOf(instance, track), a) << "the same keyframe keeps its system";

    instance->headPosition = 12;
    e->overrideMask = 1;
    Sequence_Evaluate(e, 0);
    const int32_t b = SystemOf(instance, track);
    EXPECT_EQ(b, a) << "the old system went first: the new one takes its slot";
    EXPECT_FALSE(ParticleSystem_Exists(a + 1));
    ASSERT_TRUE(ParticleSystem_Exists(b));
    EXPECT_EQ(ParticleSystem_Get(b)->assetIndex, second);

    instance->headPosition = 7;
    e->overrideMask = 1;
    Sequence_Evaluate(e, 0);
    EXPECT_EQ(SystemOf(instance, track), -1);
    EXPECT_FALSE(ParticleSystem_Exists(b));

    instance->headPosition = 2;
    e->overrideMask = 1;
    Sequence_Evaluate(e, 0);
    const int32_t c = SystemOf(instance, track);
    ASSERT_TRUE(ParticleSystem_Exists(c));
    Call("layer_sequence_destroy", {R(e->id)});
    EXPECT_FALSE(ParticleSystem_Exists(c));
}

TEST_F(SequenceTrackInstances, AFinishedInstanceDetachesItsInstances)
{
    Sequence* s = NewSeq("s", 20);
    InstanceTrack(s, kParent, {0});
    s->firstTrack->keyframeStore->keyframes[0]->length = 20;
    CLayerSequenceElement* e = Show("s");
    SequenceInstance* instance = InstanceOf(e);
    s->playbackSpeed = 1;
    s->playbackSpeedType = 1; // a frame a game frame
    instance->headPosition = 19.5f;
    Sequence_Evaluate(e, 0);
    ASSERT_TRUE(instance->finished);
    const std::vector<Instance*> bound = Bound(instance);
    ASSERT_EQ(bound.size(), 1u);
    ASSERT_NE(bound[0], nullptr);
    EXPECT_FALSE(Attached(bound[0]));
    EXPECT_EQ(bound[0]->sequence_instance, nullptr);
    EXPECT_EQ(bound[0]->m_instanceFlags & INSTANCE_DEAD, 0u) << "detached, not destroyed";
}
