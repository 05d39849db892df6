// Playback of sequences: the loop-mode fold of a play head, the head position of a sprite-frames
// frame, and the advance of a sprite's own frame sequence.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Code/Code_GC.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Playback.h"
#include "Sequence/Sequence_Track.h"

namespace
{
// These sequences are created directly and are not entered in the table of SequenceManager, which
// is enough for functions that take a Sequence pointer. TearDown frees the sequences and has no
// separate list of tracks, so a track must be added to a sequence.
class SequencePlayback : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
    }
    void TearDown() override
    {
        for (Sequence* s : m_sequences)
            QFLObject::Free(s, false);
        GC_SetEnabled(m_wasOn);
    }

    Sequence* Make(int32_t loopmode, float length)
    {
        auto* s = new Sequence();
        s->loopmode = loopmode;
        s->length = length;
        m_sequences.push_back(s);
        return s;
    }

    // A sprite-frames track of keyframes {frame, length, image} at the head of the sequence.
    SequenceTrack* Frames(Sequence* s, const std::vector<std::vector<float>>& keys)
    {
        auto* track = new SequenceTrack(SEQUENCE_TRACK_SPRITE_FRAMES);
        for (const std::vector<float>& k : keys)
        {
            SequenceIntPtrMap* channels = SequenceChannels_New();
            auto* data = new SequenceSpriteFramesKeyframeData();
            data->channel = 0;
            data->imageIndex = static_cast<int32_t>(k[2]);
            SequenceChannels_Insert(channels, data);
            EXPECT_TRUE(track->keyframeStore->AddKeyframe(false, channels, k[0], k[1]));
        }
        // Sequence_SpriteFramesTrack considers the first track of a sequence, so the frames track
        // has to go to the head of the list.
        s->AddTrackAtHead(track);
        return track;
    }

    std::vector<Sequence*> m_sequences;
    bool m_wasOn = false;
};

TEST_F(SequencePlayback, WrapFollowsTheLoopModes)
{
    struct Case
    {
        int32_t loopmode;
        float length, head, direction;
        float wantHead, wantDirection;
        bool finished, wrapped;
        const char* what;
    };
    // With length 10, a loop takes off whole lengths: 32.5 - 30 = 2.5. Ping-pong mirrors at the
    // ends: 12 becomes 20 - 12 = 8 with direction -1, and 25 passes both ends to arrive at 5 with
    // direction 1 again. One-shot clamps to 0 or 10, but finishes only when the direction points
    // to the end that was reached.
    const Case cases[] = {
        {1, 10, 12.5f, 1, 2.5f, 1, false, true, "loop: 9.5 + 3"},
        {1, 10, 32.5f, 1, 2.5f, 1, false, true, "loop: 9.5 + 23 folds every length at once"},
        {1, 10, 10, 1, 0, 1, false, true, "loop: a head of exactly the length becomes 0"},
        {1, 10, -1, 1, 9, 1, false, true, "loop: below 0"},
        {1, 10, 5, 1, 5, 1, false, false, "loop: inside"},
        {2, 10, 12, 1, 8, -1, false, true, "ping-pong: 9 + 3"},
        {2, 10, -2, -1, 2, 1, false, true, "ping-pong: 1 backwards by 3"},
        {2, 10, 10, 1, 10, -1, false, true, "ping-pong: exactly the length turns back"},
        {2, 10, 25, 1, 5, 1, false, true, "ping-pong: two lengths and a half"},
        {0, 10, 10.5f, 1, 10, 1, true, true, "one-shot: reaching the length forwards finishes"},
        {0, 10, 10.5f, -1, 10, -1, false, false, "one-shot: past the length with direction -1"},
        {0, 10, -0.5f, 1, 0, 1, false, false, "one-shot: below 0 travelling forwards (speed scale -1)"},
        {0, 10, -0.5f, -1, 0, -1, true, true, "one-shot: below 0 with direction -1 finishes"},
        {0, 10, 0, 1, 0, 1, false, false, "one-shot: exactly 0 forwards"},
        {7, 10, 12, 1, 12, 1, false, false, "an unknown loop mode leaves the head"},
    };
    for (const Case& c : cases)
    {
        Sequence* s = Make(c.loopmode, c.length);
        float head = c.head, direction = c.direction;
        // Finished starts as true so that the cases expecting false prove that the call clears it.
        bool finished = true, wrapped = false;
        Sequence_WrapHeadPosition(s, &head, &direction, &finished, &wrapped);
        EXPECT_FLOAT_EQ(head, c.wantHead) << c.what;
        EXPECT_EQ(direction, c.wantDirection) << c.what;
        EXPECT_EQ(finished, c.finished) << c.what;
        EXPECT_EQ(wrapped, c.wrapped) << c.what;
    }
    float head = 3, direction = 1;
    bool finished = true;
    Sequence_WrapHeadPosition(nullptr, &head, &direction, &finished, nullptr);
    EXPECT_FALSE(finished) << "a null sequence: finished cleared, nothing else";
    EXPECT_EQ(head, 3);
    Sequence_WrapHeadPosition(Make(1, 10), &head, &direction, nullptr, nullptr); // null flags are allowed
}

TEST_F(SequencePlayback, FrameTimesAndTheSpriteFramesAdvance)
{
    Sequence* s = Make(1, 9);
    // The three keyframes cover the length of 9 without gaps: image 0 from 0 to 2, image 1 from 2
    // to 6 and image 2 from 6 to 9. Their different lengths make a mix-up of keyframe index and
    // head position visible.
    SequenceTrack* frames = Frames(s, {{0, 2, 0}, {2, 4, 1}, {6, 3, 2}});
    ASSERT_EQ(Sequence_SpriteFramesTrack(s), frames);
    // The whole part of 1.5 picks keyframe 1 and the fraction is scaled by its length: 2 + 0.5 * 4
    // = 4. An index of 4.5 has 3 taken off first and gives the same.
    EXPECT_FLOAT_EQ(SequenceTrack::GetFrameTime(frames, 1.5f), 4) << "keyframe 1 at 2, half of its length";
    EXPECT_FLOAT_EQ(SequenceTrack::GetFrameTime(frames, 4.5f), 4) << "wrapped into 3 keyframes";
    EXPECT_FLOAT_EQ(SequenceTrack::GetFrameTime(frames, -1), 6) << "-1 wraps to the last keyframe";
    Sequence* empty = Make(1, 9);
    // Without keyframes there is nothing to wrap the index into, and -1 is returned in place of a
    // position.
    EXPECT_EQ(SequenceTrack::GetFrameTime(Frames(empty, {}), 0), -1);

    float head = 5, direction = 1, image = 0;
    // The return value tells whether the head wrapped: 5 + 1.5 = 6.5 stays below 9, whereas the
    // next step reaches 9.5 and folds to 0.5.
    EXPECT_FALSE(Sequence_AdvanceSpriteFrames(s, 1.5f, &head, &direction, &image));
    EXPECT_FLOAT_EQ(head, 6.5f);
    EXPECT_FLOAT_EQ(image, 2 + 0.5f / 3) << "the last keyframe spreads its image over its length";
    EXPECT_TRUE(Sequence_AdvanceSpriteFrames(s, 3, &head, &direction, &image));
    EXPECT_FLOAT_EQ(head, 0.5f) << "looped";
    // Head 0.5 is a quarter of the way through keyframe 0, which lasts 2, so the image lies a
    // quarter of the way from 0 to 1.
    EXPECT_FLOAT_EQ(image, 0.25f) << "between keyframes 0 (image 0) and 1 (image 1)";
    // The head is set by hand, and the step of 2 is subtracted because the direction is -1: 1 - 2
    // = -1, which the loop folds to 8.
    head = 1, direction = -1;
    Sequence_AdvanceSpriteFrames(s, 2, &head, &direction, &image);
    EXPECT_FLOAT_EQ(head, 8) << "the step follows the direction";

    Sequence* plain = Make(1, 9);
    plain->AddTrackAtHead(new SequenceTrack(SEQUENCE_TRACK_GRAPHIC));
    // Neither value is 0, so it can be seen that the call leaves both alone when there is no
    // frames track.
    head = 1, image = 7;
    EXPECT_EQ(Sequence_SpriteFramesTrack(plain), nullptr) << "the first track is not a frames track";
    EXPECT_FALSE(Sequence_AdvanceSpriteFrames(plain, 2, &head, &direction, &image));
    EXPECT_EQ(head, 1);
    EXPECT_EQ(image, 7);
}
} // namespace

// ---- Instances, the advance and the track walk -------------------------------------------------

#include "Room/Layer.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_TrackKinds.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"

namespace
{
// Sequences of the table, an instance for each and an element that shows it, at game speed 60.
class SequenceEvaluation : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
        // The target frame rate is a global that decides how far speeds of type 0 move the head,
        // so it is saved here and put back in TearDown.
        m_target = g_FrameRate.target.load();
        g_FrameRate.target = 60;
    }
    void TearDown() override
    {
        // The instance is destroyed first because its id is read from the element. The sequences
        // follow after the loop, when no instance made by Element refers to them any more.
        for (CLayerSequenceElement* e : m_elements)
        {
            SequenceManager::DestroyInstance(e->instanceIndex);
            delete e;
        }
        for (Sequence* s : m_sequences)
            SequenceManager::DestroySequence(s);
        g_FrameRate.target = m_target;
        GC_SetEnabled(m_wasOn);
    }

    Sequence* Make(int32_t loopmode, float length, float speed = 30, int32_t speedType = 0)
    {
        // Unlike in the earlier fixture, the sequence must come from the manager: an instance
        // names its sequence by table index, so one made with plain new could not be found.
        Sequence* s = SequenceManager::CreateSequence();
        s->loopmode = loopmode;
        s->length = length;
        s->playbackSpeed = speed;
        s->playbackSpeedType = speedType;
        m_sequences.push_back(s);
        return s;
    }

    // The chain runs over numbers, not pointers: the element holds the id of the instance, and the
    // instance holds the index of the sequence. Both objects are released in TearDown through the
    // m_elements list.
    CLayerSequenceElement* Element(Sequence* s, float head = 0)
    {
        auto* e = new CLayerSequenceElement();
        e->type = LAYER_ELEMENT_SEQUENCE;
        SequenceInstance* instance = SequenceManager::CreateInstance();
        instance->sequence = s->index;
        instance->headPosition = head;
        e->instanceIndex = instance->id;
        m_elements.push_back(e);
        return e;
    }

    static SequenceInstance* InstanceOf(const CLayerSequenceElement* e)
    {
        return SequenceManager::GetInstance(e->instanceIndex);
    }

    // A real parameter track `name` with one constant keyframe at 0 per row value.
    static SequenceRealTrack* Parameter(const char* name, std::initializer_list<float> rows)
    {
        auto* track = new SequenceRealTrack();
        track->SetName(name);
        // The subtype is derived from the name, so this has to come after SetName.
        SequenceTrack::SetSubTypeFromName(track);
        SequenceIntPtrMap* channels = SequenceChannels_New();
        // The position in the list becomes the channel number: {5, 7} for an origin gives channel
        // 0 the value 5 and channel 1 the value 7. An empty list gives a keyframe without
        // channels.
        int32_t row = 0;
        for (float v : rows)
        {
            auto* data = new SequenceRealKeyframeData();
            data->channel = row++;
            data->value = v;
            SequenceChannels_Insert(channels, data);
        }
        // The key covers heads from 0 up to 100, far longer than the tests run, so the value stays
        // constant. The caller has to add the returned track to a parent, since nothing here keeps
        // it for freeing.
        track->keyframeStore->AddKeyframe(false, channels, 0, 100);
        return track;
    }

    std::vector<Sequence*> m_sequences;
    std::vector<CLayerSequenceElement*> m_elements;
    double m_target = 0;
    bool m_wasOn = false;
};

TEST_F(SequenceEvaluation, TheInstanceTableReusesTheFirstFreeSlot)
{
    SequenceInstance* a = SequenceManager::CreateInstance();
    SequenceInstance* b = SequenceManager::CreateInstance();
    SequenceInstance* c = SequenceManager::CreateInstance();
    // The slot in the middle is freed while its neighbours stay in use, so getting the same id
    // back shows that the gap is filled instead of the table growing.
    const int32_t freed = b->id;
    SequenceManager::DestroyInstance(freed);
    SequenceInstance* d = SequenceManager::CreateInstance();
    EXPECT_EQ(d->id, freed);
    EXPECT_EQ(SequenceManager::GetInstance(freed), d);
    for (SequenceInstance* i : {a, c, d})
        SequenceManager::DestroyInstance(i->id);
}

TEST_F(SequenceEvaluation, TheHeadAdvancesByTheSpeedAndFollowsTheLoopMode)
{
    struct Case
    {
        const char* what;
        int32_t loopmode;
        float speed;
        int32_t speedType;
        float head, direction, speedScale;
        float wantHead, wantDirection;
        bool finished, wrapped;
    };
    // The step is speed * direction * speed scale, and type 0 also divides by the game speed: 30 /
    // 60 = 0.5. In the case with direction -1 and speed -3 the product is +3, so 9 goes to 12 and
    // is clamped to 10. It does not finish, because the direction points away from that end.
    const Case cases[] = {
        {"30 a second at game speed 60", 1, 30, 0, 0, 1, 1, 0.5f, 1, false, false},
        {"type 1: 2 a game frame", 1, 2, 1, 0, 1, 1, 2, 1, false, false},
        {"speed scale -1 runs backwards", 1, 2, 1, 5, 1, -1, 3, 1, false, false},
        {"loop 9.5 + 3", 1, 3, 1, 9.5f, 1, 1, 2.5f, 1, false, true},
        {"loop 9.5 + 23", 1, 23, 1, 9.5f, 1, 1, 2.5f, 1, false, true},
        {"ping-pong 9 + 3", 2, 3, 1, 9, 1, 1, 8, -1, false, true},
        {"ping-pong 1 backwards by 3", 2, 3, 1, 1, -1, 1, 2, 1, false, true},
        {"one-shot reaching the length", 0, 3, 1, 9, 1, 1, 10, 1, true, true},
        {"one-shot past the length with direction -1", 0, -3, 1, 9, -1, 1, 10, -1, false, false},
        {"one-shot backwards through speed scale -1", 0, 3, 1, 1, 1, -1, 0, 1, false, false},
    };
    for (const Case& c : cases)
    {
        CLayerSequenceElement* e = Element(Make(c.loopmode, 10, c.speed, c.speedType), c.head);
        SequenceInstance* i = InstanceOf(e);
        i->headDirection = c.direction;
        i->speedScale = c.speedScale;
        Sequence_Evaluate(e, 0);
        EXPECT_FLOAT_EQ(i->headPosition, c.wantHead) << c.what;
        EXPECT_EQ(i->headDirection, c.wantDirection) << c.what;
        EXPECT_EQ(i->finished, c.finished) << c.what;
        EXPECT_EQ(i->wrappedThisFrame, c.wrapped) << c.what;
        // The last position is the head before the step and before any folding, so it can be
        // larger than the new head after a wrap.
        EXPECT_FLOAT_EQ(i->lastHeadPosition, c.head) << c.what;
        EXPECT_TRUE(i->initialised) << c.what;
    }
}

TEST_F(SequenceEvaluation, PausedFinishedAndEvaluationOnlyInstancesDoNotAdvance)
{
    Sequence* s = Make(0, 10, 1, 1);
    // A group track gives the evaluation something to build a node for. The lastHead of that node
    // then serves as a probe for whether an evaluation took place.
    s->AddTrackAtHead(new SequenceTrack(SEQUENCE_TRACK_GROUP));
    CLayerSequenceElement* e = Element(s, 4);
    SequenceInstance* i = InstanceOf(e);
    i->paused = true;
    Sequence_Evaluate(e, 0);
    EXPECT_TRUE(i->initialised) << "a paused instance is evaluated once";
    EXPECT_EQ(i->headPosition, 4) << "but not advanced";
    ASSERT_NE(i->activeTracks, nullptr);
    i->activeTracks->lastHead = 99; // a later evaluation would put the head back
    Sequence_Evaluate(e, 0);
    EXPECT_EQ(i->activeTracks->lastHead, 99) << "paused and initialised: not evaluated again";
    // A nonzero override mask marks the element as changed. It makes even a paused, already
    // initialised instance evaluate again, and the evaluation clears the mask, so one change
    // causes one evaluation.
    e->overrideMask = uint64_t{1} << 48; // a script changed the element
    Sequence_Evaluate(e, SEQUENCE_EVALUATE_ONLY);
    EXPECT_EQ(i->activeTracks->lastHead, 4) << "a changed element is evaluated again";
    EXPECT_EQ(e->overrideMask, 0u);
    EXPECT_EQ(i->headPosition, 4);

    i->paused = false;
    Sequence_Evaluate(e, SEQUENCE_EVALUATE_ONLY);
    EXPECT_EQ(i->headPosition, 4) << "evaluation only, unchanged: nothing";
    // With a step of 1 the head would reach 10.5, which passes the length of 10 going forwards, so
    // the one-shot sequence stops at 10 and is marked finished.
    i->headPosition = 9.5f;
    Sequence_Evaluate(e, 0);
    EXPECT_TRUE(i->finished);
    Sequence_Evaluate(e, 0);
    EXPECT_EQ(i->headPosition, 10) << "finished: not advanced";
}

TEST_F(SequenceEvaluation, TheTrackWalkBuildsReusesAndInheritsNodes)
{
    Sequence* s = Make(1, 100, 1, 1);
    // Top level, in list order: a disabled group (with a child), a group with a parameter track and
    // a graphic child, then a bare group.
    auto* disabled = new SequenceTrack(SEQUENCE_TRACK_GROUP);
    // The disabled track stands first in the list and has a child, so a walk that gave it a node
    // or left an empty slot would show at the very first node.
    disabled->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_DISABLED);
    disabled->AddChildAtHead(new SequenceTrack(SEQUENCE_TRACK_GROUP));
    auto* group = new SequenceTrack(SEQUENCE_TRACK_GROUP);
    auto* child = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    // This parameter has a keyframe without any channel, so the walk also passes a parameter that
    // supplies no value.
    child->AddChildAtHead(Parameter("image_blend", {}));
    child->AddChildAtHead(Parameter("image_index", {2}));
    group->AddChildAtHead(child);
    group->AddChildAtHead(Parameter("image_index", {3}));
    group->AddChildAtHead(Parameter("origin", {5, 7}));
    auto* last = new SequenceTrack(SEQUENCE_TRACK_GROUP);
    // Each track goes in front of the ones before it, so adding them from last to first gives the
    // list order disabled, group, last.
    s->AddTrackAtHead(last);
    s->AddTrackAtHead(group);
    s->AddTrackAtHead(disabled);
    CLayerSequenceElement* e = Element(s);
    Sequence_Evaluate(e, 0);

    SequenceInstance* i = InstanceOf(e);
    SequenceEvalNode* first = i->activeTracks;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->track, group) << "the disabled track takes no node; the next sibling takes the slot";
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->track, last);
    EXPECT_EQ(first->next->next, nullptr);
    SequenceEvalNode* inner = first->activeTracks;
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->track, child) << "parameter tracks take no node";
    EXPECT_EQ(inner->next, nullptr);
    EXPECT_EQ(inner->parent, first);
    EXPECT_EQ(first->parent, nullptr);
    // The child's own image index of 2 and the group's 3 add up to 5.
    EXPECT_FLOAT_EQ(inner->imageindex, 5) << "an image index set on both adds";
    EXPECT_EQ(inner->spriteIndex, -1) << "a graphic track without keyframes has no sprite";
    // Elements 12 and 13 hold the x and y translation. The group's origin of (5, 7) appears with a
    // plus sign in the child's matrix and with a minus sign in the group's own.
    EXPECT_EQ(inner->matrix[12], 5) << "the parent's origin shifts the child";
    EXPECT_EQ(inner->matrix[13], 7);
    EXPECT_EQ(first->matrix[12], -5) << "the origin moves the node's own content back";

    group->traits = 1; // bit 0: the children keep the parent's origin out
    inner->lastHead = -1;
    first->lastHead = -1;
    // The second evaluation must start from the tracks' values again. Adding the parent's 3 to the
    // 5 already in the node would give 8.
    Sequence_Evaluate(e, 0);
    EXPECT_EQ(i->activeTracks, first) << "nodes are reused";
    EXPECT_EQ(first->activeTracks, inner);
    EXPECT_EQ(inner->matrix[12], 0);
    EXPECT_FLOAT_EQ(inner->imageindex, 5) << "inherited again from the fresh values, not accumulated";
}

// A text track's effect switches follow the text-effect parameters its keyframe's evaluation set:
// a value that changes nothing (thickness 0, outline distance 0) switches nothing on.
TEST_F(SequenceEvaluation, ATextTrackSwitchesOnTheEffectsItsParametersSet)
{
    // Each row lists parameter tracks and the switches they should turn on. The glow row is
    // written in capitals, so parameter names have to be matched without regard to case. For the
    // shadow, one nonzero component of the offset is enough: {0, 2} switches it on.
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, std::vector<float>>> parameters;
        bool effects, glow, outline, shadow;
    } cases[] = {
        {"none", {}, false, false, false, false},
        {"thickness", {{"texteffect_thickness", {2}}}, true, false, false, false},
        {"zero thickness", {{"texteffect_thickness", {0}}}, false, false, false, false},
        {"glow end", {{"TEXTEFFECT_GLOWEND", {5}}}, true, true, false, false},
        {"zero outline", {{"texteffect_outlineDist", {0}}}, false, false, false, false},
        {"outline", {{"texteffect_outlineDist", {3}}}, true, false, true, false},
        {"shadow offset", {{"textEffect_shadowOffset", {0, 2}}}, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A playback speed of 0 keeps the head at 0, inside the text keyframe and the parameters'
        // keyframes.
        Sequence* s = Make(0, 10, 0);
        auto* text = new SequenceTrack(SEQUENCE_TRACK_TEXT);
        auto* data = new SequenceTextKeyframeData();
        data->channel = 0;
        data->SetText("a");
        SequenceIntPtrMap* channels = SequenceChannels_New();
        SequenceChannels_Insert(channels, data);
        text->keyframeStore->AddKeyframe(false, channels, 0, 10);
        for (const auto& [name, rows] : c.parameters)
        {
            // Parameter takes an initializer_list, which cannot be built from the vector in the
            // table. The track is therefore made without rows, and the values are inserted into
            // the channels of its one keyframe afterwards.
            auto* parameter = Parameter(name, {});
            for (size_t row = 0; row < rows.size(); ++row)
            {
                auto* value = new SequenceRealKeyframeData();
                value->channel = static_cast<int32_t>(row);
                value->value = rows[row];
                SequenceChannels_Insert(parameter->keyframeStore->keyframes[0]->channels, value);
            }
            text->AddChildAtHead(parameter);
        }
        s->AddTrackAtHead(text);
        CLayerSequenceElement* e = Element(s);
        Sequence_Evaluate(e, 0);
        // The text track is the sequence's single top-level track, so its node is the first active
        // one.
        const SequenceTextEffects* effects = InstanceOf(e)->activeTracks->textEffects;
        EXPECT_EQ(effects->effectsEnabled, c.effects);
        EXPECT_EQ(effects->glowEnabled, c.glow);
        EXPECT_EQ(effects->outlineEnabled, c.outline);
        EXPECT_EQ(effects->dropShadowEnabled, c.shadow);
    }
}

TEST_F(SequenceEvaluation, AGraphicTrackTakesTheSpriteOfItsActiveKeyframe)
{
    CSprite sprite;
    sprite.frameCount = 1;
    sprite.xOrigin = 3;
    sprite.yOrigin = 4;
    const int32_t index = Sprite_Add(sprite);
    Sequence* s = Make(1, 20, 1, 1);
    auto* graphic = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    // The keyframe from 0 to 10 names the sprite, and the one from 10 to 20 names none. The heads
    // 3 and 12 used below stay within them after their step of 1.
    for (const auto& [frame, spriteIndex] : {std::pair{0.0f, index}, {10.0f, -1}})
    {
        SequenceIntPtrMap* channels = SequenceChannels_New();
        auto* data = new SequenceGraphicKeyframeData();
        data->channel = 0;
        data->spriteIndex = spriteIndex;
        SequenceChannels_Insert(channels, data);
        graphic->keyframeStore->AddKeyframe(false, channels, frame, 10);
    }
    s->AddTrackAtHead(graphic);
    CLayerSequenceElement* e = Element(s, 3);
    // The element's own position does not enter the node's matrix: the x translation expected
    // below is -3, from the sprite's origin, and not 97.
    e->x = 100;
    Sequence_Evaluate(e, 0);
    SequenceEvalNode* node = InstanceOf(e)->activeTracks;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->spriteIndex, index);
    EXPECT_EQ(node->xorigin, 3) << "the sprite's origin joins the node's";
    EXPECT_EQ(node->yorigin, 4);
    EXPECT_EQ(node->matrix[12], -3);
    // The head is moved straight into the second keyframe. The node from the first evaluation is
    // used again and must lose its sprite instead of keeping the old one.
    InstanceOf(e)->headPosition = 12;
    Sequence_Evaluate(e, 0);
    EXPECT_EQ(node->spriteIndex, -1) << "a keyframe naming no sprite";
    Sprite_Delete(index);
}
} // namespace

// ---- Hooks ---------------------------------------------------------------------------------------

#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Sequence/Sequence_Events.h"

namespace
{
// RecordHook is a plain function with a fixed signature and cannot capture a local list, so the
// calls are collected in a static one. It lives as long as the process and has to be cleared
// before use.
std::vector<std::string>& HookCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Notes the instance's id and whether self and other are the same object. The cast relies on the
// hook being called with a sequence instance as self.
void RecordHook(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue*)
{
    auto* instance = static_cast<SequenceInstance*>(self);
    HookCalls().push_back(std::to_string(instance->id) + (self == other ? " self" : " other"));
}

TEST_F(SequenceEvaluation, HooksAreMethodMembersCalledWithEachInstanceAsSelf)
{
    // The last three names are in the order of the step subevents 0, 1 and 2, so names[3 + sub]
    // fits the loop below.
    const char* names[] = {"event_create", "event_destroy", "event_clean_up", "event_step",
                           "event_step_begin", "event_step_end"};
    EXPECT_STREQ(Sequence_HookName(SEQUENCE_EVENT_CREATE, 0), names[0]);
    EXPECT_STREQ(Sequence_HookName(SEQUENCE_EVENT_DESTROY, 0), names[1]);
    EXPECT_STREQ(Sequence_HookName(SEQUENCE_EVENT_CLEAN_UP, 0), names[2]);
    for (int32_t sub = 0; sub < 3; ++sub)
        EXPECT_STREQ(Sequence_HookName(SEQUENCE_EVENT_STEP, sub), names[3 + sub]);
    // Subevents without a hook give a null name: 3 is past the last step kind, 62 is not among the
    // async ones, and 5 is not an event with hooks.
    EXPECT_EQ(Sequence_HookName(SEQUENCE_EVENT_STEP, 3), nullptr);
    EXPECT_STREQ(Sequence_HookName(SEQUENCE_EVENT_ASYNC, 75), "event_async_system");
    EXPECT_EQ(Sequence_HookName(SEQUENCE_EVENT_ASYNC, 62), nullptr);
    EXPECT_EQ(Sequence_HookName(5, 0), nullptr);

    Sequence* s = Make(1, 10);
    Code_Function_Add("test_sequence_record_hook", RecordHook, 0);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("test_sequence_record_hook", &id));
    RValue args[2];
    // The method is bound to a null object, so it is tied to no instance. The instance that
    // performs the event becomes self, and one method can serve both.
    args[0].kind = VALUE_OBJECT;
    args[0].pObj = nullptr;
    args[1] = RValue::MakeReal(id);
    RValue method;
    F_Method(&method, nullptr, nullptr, 2, args);
    ASSERT_EQ(method.Kind(), VALUE_OBJECT);
    // The members are set on the sequence and not on an instance, so the two instances made from
    // it share the same hooks.
    s->SetMemberValue("event_step", &method, 0);
    s->SetMemberValue("event_destroy", &method, 0);
    // A plain number in a hook's place must be passed over when the event is performed, not
    // called.
    RValue notAMethod = RValue::MakeReal(3);
    s->SetMemberValue("event_create", &notAMethod, 0);

    SequenceInstance* first = InstanceOf(Element(s));
    SequenceInstance* second = InstanceOf(Element(s));
    // Emptied just before the events, so the list compared at the end holds nothing from the
    // preparation above.
    HookCalls().clear();
    SequenceInstance_PerformEvent(nullptr, first, SEQUENCE_EVENT_STEP, 0);
    SequenceInstance_PerformEvent(nullptr, second, SEQUENCE_EVENT_STEP, 0);
    SequenceInstance_PerformEvent(nullptr, first, SEQUENCE_EVENT_CREATE);     // a member that is no method
    SequenceInstance_PerformEvent(nullptr, first, SEQUENCE_EVENT_STEP, 1);    // no such member
    SequenceInstance_PerformEvent(nullptr, second, SEQUENCE_EVENT_DESTROY);
    SequenceInstance_PerformEvent(nullptr, second, SEQUENCE_EVENT_DESTROY);   // at most once
    SequenceInstance_PerformEvent(nullptr, nullptr, SEQUENCE_EVENT_STEP, 0);
    // Of the seven calls, three get through: the step of each instance and the first destroy of
    // the second one. Each entry ends in "self" because the instance is passed as other as well.
    EXPECT_EQ(HookCalls(), (std::vector<std::string>{std::to_string(first->id) + " self",
                                                     std::to_string(second->id) + " self",
                                                     std::to_string(second->id) + " self"}));
}
} // namespace
