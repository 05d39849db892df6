// The sounds of sequence audio tracks over the audio library's stand-in: one emitter per keyframe
// channel made by the first evaluation, the active keyframe's sound started at its offset (counted
// from the keyframe's end when entered backwards), kept while the head moves in its direction and
// started again when it stands still, stopped outside its keyframe, and paused, resumed and freed
// with the instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFakeTest.h"

#include "Code/Code_GC.h"
#include "Room/Layer.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Playback.h"
#include "Sequence/Sequence_Track.h"
#include "Support/Support_FrameRate.h"

namespace
{
constexpr int32_t kSound = 3;
// The stand-in numbers the first sound instance so.
constexpr int32_t kFirstSound = 400001;

// A sequence of 20 frames at 30 frames per second (0.5 frames a game frame at 60) with one audio
// track: a keyframe at 0 of 10 frames playing kSound.
class SequenceAudio : public AudioFakeTest
{
  protected:
    void SetUp() override
    {
        AudioFakeTest::SetUp();
        Started();
        KQALFake::SetOutput("KQAL_EmitterExists", 1);
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
        m_target = g_FrameRate.target.load();
        g_FrameRate.target = 60;
        m_sequence = SequenceManager::CreateSequence();
        m_sequence->length = 20;
        m_sequence->playbackSpeed = 30;
        auto* track = new SequenceAudioTrack();
        auto* data = new SequenceAudioKeyframeData();
        data->channel = 0;
        data->soundIndex = kSound;
        SequenceIntPtrMap* channels = SequenceChannels_New();
        SequenceChannels_Insert(channels, data);
        track->keyframeStore->AddKeyframe(false, channels, 0, 10);
        m_sequence->AddTrackAtHead(track);
        m_instance = SequenceManager::CreateInstance();
        m_instance->sequence = m_sequence->index;
        m_element.type = LAYER_ELEMENT_SEQUENCE;
        m_element.instanceIndex = m_instance->id;
    }
    void TearDown() override
    {
        SequenceManager::DestroyInstance(m_instance->id);
        SequenceManager::DestroySequence(m_sequence);
        g_FrameRate.target = m_target;
        GC_SetEnabled(m_wasOn);
        AudioFakeTest::TearDown();
    }
    // One frame's advance and evaluation from `head` in `direction`.
    void PlayFrom(float head, float direction)
    {
        m_instance->headPosition = head;
        m_instance->headDirection = direction;
        Sequence_Evaluate(&m_element, 0);
    }
    static std::vector<std::string> Args(const char* function) { return KQALFake::ArgsOf(function); }

    Sequence* m_sequence = nullptr;
    SequenceInstance* m_instance = nullptr;
    CLayerSequenceElement m_element;
    double m_target = 0;
    bool m_wasOn = false;
};
} // namespace

// Forwards the sound starts at head - frame; backwards at frame + length - 1 - head (in frames,
// over 30 frames a second).
TEST_F(SequenceAudio, TheSoundStartsAtItsOffsetInTheDirectionOfPlay)
{
    struct Case
    {
        float head, direction;
        const char* seconds;
    } cases[] = {
        {4.5f, 1, "0.166667"}, // head 5: 5 frames in
        {6.5f, -1, "0.1"},     // head 6: 10 - 1 - 6 = 3 frames before the end
        {10, -1, "0"},         // head 9.5: 10 - 1 - 9.5 is below 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.head);
        KQALFake::Reset();
        KQALFake::SetOutput("KQAL_EmitterExists", 1);
        m_instance->audioBindings.ForEach([](SequenceAudioBinding& b) { b.soundHandle = -1; });
        PlayFrom(c.head, c.direction);
        ASSERT_EQ(Args("KQAL_AudioPlay").size(), 1u);
        EXPECT_NE(Args("KQAL_AudioPlay")[0].find("type=2 sound=3 priority=1 loop=0"), std::string::npos)
            << Args("KQAL_AudioPlay")[0];
        EXPECT_EQ(Args("KQAL_AudioSetPlaybackPosition"),
                  std::vector<std::string>{std::to_string(kFirstSound) + " " + c.seconds});
    }
    EXPECT_EQ(m_instance->audioBindings.Count(), 1u) << "one emitter for the one channel, made once";
}

TEST_F(SequenceAudio, ASoundKeepsPlayingWhileTheHeadMovesOnAndRestartsWhenItStandsStill)
{
    PlayFrom(1, 1);
    PlayFrom(m_instance->headPosition, 1);
    EXPECT_EQ(KQALFake::CallCount("KQAL_AudioPlay"), 1);
    EXPECT_EQ(KQALFake::CallCount("KQAL_AudioStop"), 0);

    // An evaluation that does not advance (the element changed by a script).
    m_element.overrideMask = 1;
    Sequence_Evaluate(&m_element, SEQUENCE_EVALUATE_ONLY);
    EXPECT_EQ(Args("KQAL_AudioStop"), std::vector<std::string>{std::to_string(kFirstSound)});
    EXPECT_EQ(KQALFake::CallCount("KQAL_AudioPlay"), 2);

    // Past the keyframe the sound stops.
    PlayFrom(12, 1);
    EXPECT_EQ(Args("KQAL_AudioStop").back(), std::to_string(kFirstSound + 1));
    EXPECT_EQ(KQALFake::CallCount("KQAL_AudioPlay"), 2);
}

TEST_F(SequenceAudio, PauseAndPlayTouchTheSoundsOnceAndTheInstanceFreesItsEmitter)
{
    PlayFrom(1, 1);
    m_instance->Pause();
    m_instance->Pause();
    EXPECT_EQ(Args("KQAL_AudioPause"), std::vector<std::string>{std::to_string(kFirstSound)});
    KQALFake::SetOutput("KQAL_AudioIsPaused", 1);
    m_instance->Play();
    m_instance->Play();
    EXPECT_EQ(Args("KQAL_AudioResume"), std::vector<std::string>{std::to_string(kFirstSound)});

    SequenceManager::DestroyInstance(m_instance->id);
    EXPECT_EQ(Args("KQAL_AudioStop"), std::vector<std::string>{std::to_string(kFirstSound)});
    EXPECT_EQ(Args("KQAL_EmitterFree"), std::vector<std::string>{"0"});
    m_instance = SequenceManager::CreateInstance(); // for the tear-down
}
