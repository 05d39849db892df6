// Playback of sequences: the loop-mode fold of a play head, the head position of a sprite-frames
// frame, and the advance of a sprite's own frame sequence.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Code/Code_GC.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Playback.h"
#include "Sequence/Sequence_Track.h"

namespace
{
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
    SequenceTrack* frames = Frames(s, {{0, 2, 0}, {2, 4, 1}, {6, 3, 2}});
    ASSERT_EQ(Sequence_SpriteFramesTrack(s), frames);
    EXPECT_FLOAT_EQ(SequenceTrack::GetFrameTime(frames, 1.5f), 4) << "keyframe 1 at 2, half of its length";
    EXPECT_FLOAT_EQ(SequenceTrack::GetFrameTime(frames, 4.5f), 4) << "wrapped into 3 keyframes";
    EXPECT_FLOAT_EQ(SequenceTrack::GetFrameTime(frames, -1), 6) << "-1 wraps to the last keyframe";
    Sequence* empty = Make(1, 9);
    EXPECT_EQ(SequenceTrack::GetFrameTime(Frames(empty, {}), 0), -1);

    float head = 5, direction = 1, image = 0;
    EXPECT_FALSE(Sequence_AdvanceSpriteFrames(s, 1.5f, &head, &direction, &image));
    EXPECT_FLOAT_EQ(head, 6.5f);
    EXPECT_FLOAT_EQ(image, 2 + 0.5f / 3) << "the last keyframe spreads its image over its length";
    EXPECT_TRUE(Sequence_AdvanceSpriteFrames(s, 3, &head, &direction, &image));
    EXPECT_FLOAT_EQ(head, 0.5f) << "looped";
    EXPECT_FLOAT_EQ(image, 0.25f) << "between keyframes 0 (image 0) and 1 (image 1)";
    head = 1, direction = -1;
    Sequence_AdvanceSpriteFrames(s, 2, &head, &direction, &image);
    EXPECT_FLOAT_EQ(head, 8) << "the step follows the direction";

    Sequence* plain = Make(1, 9);
    plain->AddTrackAtHead(new SequenceTrack(SEQUENCE_TRACK_GRAPHIC));
    head = 1, image = 7;
    EXPECT_EQ(Sequence_SpriteFramesTrack(plain), nullptr) << "the first track is not a frames track";
    EXPECT_FALSE(Sequence_AdvanceSpriteFrames(plain, 2, &head, &direction, &image));
    EXPECT_EQ(head, 1);
    EXPECT_EQ(image, 7);
}
} // namespace
