// The skeletal-animation runtime's attachment sequences: a region and a mesh that each show one of
// several atlas images, and the sequence timelines that step a slot through them. The atlas is the
// samples' numbered images ("spark1" to "spark3" 16 wide, then "flame01" and "flame02" 8 wide, on
// one page 64 wide), so an image's first texture coordinate tells which one is shown.
#include <cmath>
#include <string>

#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelAnimationState.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "SkelRuntimeTest.h"

namespace
{
// The spark loops one image a tenth of a second from 0, then holds image 1 from 1; the flame
// starts on its setup image (the second) and plays once from 0.5, a quarter of a second an image.
const std::string kSequenceSkeleton = R"({
"skeleton": {"spine": "4.1.20"},
"bones": [{"name": "root"}],
"slots": [{"name": "fx", "bone": "root", "attachment": "spark"}, {"name": "fire", "bone": "root", "attachment": "flame"}],
"skins": {"default": {
  "fx": {"spark": {"width": 16, "height": 16, "sequence": {"count": 3}},
         "plain": {"path": "spark1", "width": 16, "height": 16}},
  "fire": {"flame": {"type": "mesh", "path": "flame", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                     "vertices": [0, 0, 8, 0, 0, 16], "hull": 3, "sequence": {"count": 2, "digits": 2, "setup": 1}}}
}},
"animations": {"flicker": {"attachments": {"default": {
  "fx": {"spark": {"sequence": [{"time": 0, "mode": "loop", "delay": 0.1}, {"time": 1, "index": 1}]}},
  "fire": {"flame": {"sequence": [{"time": 0.5, "mode": "once", "delay": 0.25}]}}
}}}}})";

class SkelSequenceTest : public SkelRuntimeTest
{
  protected:
    void TearDown() override
    {
        SkelAnimationState::Dispose(state_);
        SkelAnimationStateData::Dispose(stateData_);
        SkelSkeleton::Dispose(skeleton_);
        SkelRuntimeTest::TearDown();
    }
    SkelSkeletonData* Read(const std::string& text)
    {
        if (atlas_ == nullptr) atlas_ = ReadAtlas(skeleton_samples::kAtlasFrames);
        return ReadData(text);
    }
    void PoseAt(float time)
    {
        SkelAnimationState::Dispose(state_);
        SkelAnimationStateData::Dispose(stateData_);
        stateData_ = SkelAnimationStateData::Create(data_);
        state_ = SkelAnimationState::Create(stateData_);
        state_->SetAnimationByName(0, "flicker", false);
        state_->Update(time);
        state_->Apply(skeleton_);
    }
    // The name of the image the slot shows once its sequence is applied.
    const char* Shown(const char* slotName, float* u)
    {
        SkelSlot* slot = skeleton_->FindSlot(slotName);
        SkelAttachment_ApplySequence(slot, slot->attachment);
        if (slot->attachment->type == SKEL_ATTACHMENT_REGION)
        {
            auto* region = static_cast<SkelRegionAttachment*>(slot->attachment);
            *u = region->uvs[0];
            return static_cast<SkelAtlasRegion*>(region->rendererObject)->name;
        }
        auto* mesh = static_cast<SkelMeshAttachment*>(slot->attachment);
        *u = mesh->uvs[0];
        return static_cast<SkelAtlasRegion*>(mesh->rendererObject)->name;
    }

    SkelSkeleton* skeleton_ = nullptr;
    SkelAnimationStateData* stateData_ = nullptr;
    SkelAnimationState* state_ = nullptr;
};

TEST_F(SkelSequenceTest, SequenceTimelinesStepTheImagesASlotShows)
{
    ASSERT_NE(Read(kSequenceSkeleton), nullptr) << json_->error;
    skeleton_ = SkelSkeleton::Create(data_);
    const struct
    {
        float time;
        int sparkIndex;
        const char* spark;
        float sparkU;
        int flameIndex;
        const char* flame;
        float flameU;
    } cases[] = {
        {0, 0, "spark1", 0, -1, "flame02", 56 / 64.0f},
        {0.15f, 1, "spark2", 0.25f, -1, "flame02", 56 / 64.0f},
        {0.25f, 2, "spark3", 0.5f, -1, "flame02", 56 / 64.0f},
        {0.35f, 0, "spark1", 0, -1, "flame02", 56 / 64.0f}, // round again
        {0.6f, 0, "spark1", 0, 0, "flame01", 48 / 64.0f},
        {0.8f, 2, "spark3", 0.5f, 1, "flame02", 56 / 64.0f},
        {0.99f, 0, "spark1", 0, 1, "flame02", 56 / 64.0f},  // played once: stays on the last
        {1, 1, "spark2", 0.25f, 1, "flame02", 56 / 64.0f},  // held at the key's index
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        skeleton_->SetToSetupPose();
        PoseAt(c.time);
        EXPECT_EQ(skeleton_->FindSlot("fx")->sequenceIndex, c.sparkIndex);
        EXPECT_EQ(skeleton_->FindSlot("fire")->sequenceIndex, c.flameIndex);
        float u = -1;
        EXPECT_STREQ(Shown("fx", &u), c.spark);
        EXPECT_FLOAT_EQ(u, c.sparkU);
        EXPECT_STREQ(Shown("fire", &u), c.flame);
        EXPECT_FLOAT_EQ(u, c.flameU);
    }
    // Another attachment, or the setup pose, goes back to the setup image.
    SkelSlot* fx = skeleton_->FindSlot("fx");
    ASSERT_TRUE(skeleton_->SetAttachment("fx", "plain"));
    EXPECT_EQ(fx->sequenceIndex, -1);
    PoseAt(0.25f);
    EXPECT_EQ(fx->sequenceIndex, -1) << "the timeline keys another attachment";
    ASSERT_TRUE(skeleton_->SetAttachment("fx", "spark"));
    PoseAt(0.25f);
    EXPECT_EQ(fx->sequenceIndex, 2);
    skeleton_->SetToSetupPose();
    EXPECT_EQ(fx->sequenceIndex, -1);
}

// The sample with paths and sequences (a fuzz seed) reads and plays: its path keeps the tail on
// finite places, its slots on images they have.
TEST_F(SkelSequenceTest, TheSampleWithPathsAndSequencesReadsAndPlays)
{
    ASSERT_NE(Read(skeleton_samples::kSkeletonPaths), nullptr) << json_->error;
    ASSERT_EQ(data_->pathConstraints.Size(), 1);
    int kinds[4] = {};
    for (const SkelTimeline* t : data_->animations[0]->timelines)
    {
        if (t->type == SKEL_TIMELINE_PATH_POSITION) ++kinds[0];
        if (t->type == SKEL_TIMELINE_PATH_SPACING) ++kinds[1];
        if (t->type == SKEL_TIMELINE_PATH_MIX) ++kinds[2];
        if (t->type == SKEL_TIMELINE_SEQUENCE) ++kinds[3];
    }
    EXPECT_EQ(kinds[0], 1);
    EXPECT_EQ(kinds[1], 1);
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[3], 2);
    skeleton_ = SkelSkeleton::Create(data_);
    stateData_ = SkelAnimationStateData::Create(data_);
    state_ = SkelAnimationState::Create(stateData_);
    state_->SetAnimationByName(0, "swish", true);
    for (int step = 0; step < 30; ++step)
    {
        state_->Update(0.07f);
        state_->Apply(skeleton_);
        skeleton_->UpdateWorldTransform();
        for (SkelBone* bone : skeleton_->bones)
            for (float v : {bone->a, bone->b, bone->c, bone->d, bone->worldX, bone->worldY})
                ASSERT_TRUE(std::isfinite(v)) << bone->data->name << " at step " << step;
        for (const char* slot : {"fx", "fire"})
        {
            float u = -1;
            EXPECT_NE(Shown(slot, &u), nullptr);
            EXPECT_GE(u, 0);
            EXPECT_LT(u, 1);
        }
    }
}

TEST_F(SkelSequenceTest, SequenceModesCountImagesFromTheKey)
{
    // Three images, a key at index 0 and one image a second; the image 0 to 4 seconds after it.
    const struct
    {
        SkelSequenceMode mode;
        int images[5];
    } cases[] = {
        {SKEL_SEQUENCE_HOLD, {0, 0, 0, 0, 0}},
        {SKEL_SEQUENCE_ONCE, {0, 1, 2, 2, 2}},
        {SKEL_SEQUENCE_LOOP, {0, 1, 2, 0, 1}},
        {SKEL_SEQUENCE_PINGPONG, {0, 1, 2, 1, 0}},
        {SKEL_SEQUENCE_ONCE_REVERSE, {2, 1, 0, 0, 0}},
        {SKEL_SEQUENCE_LOOP_REVERSE, {2, 1, 0, 2, 1}},
        {SKEL_SEQUENCE_PINGPONG_REVERSE, {2, 1, 0, 1, 2}},
    };
    for (const auto& c : cases)
        for (int second = 0; second < 5; ++second)
            EXPECT_EQ(SkelSequence_Index(c.mode, 0, 1, static_cast<float>(second), 3), c.images[second])
                << "mode " << c.mode << " at " << second;
    // The key's index starts the count; no delay holds it; one image always shows it.
    EXPECT_EQ(SkelSequence_Index(SKEL_SEQUENCE_LOOP, 2, 0.5f, 0.5f, 3), 0);
    EXPECT_EQ(SkelSequence_Index(SKEL_SEQUENCE_LOOP, 1, 0, 100, 3), 1);
    EXPECT_EQ(SkelSequence_Index(SKEL_SEQUENCE_HOLD, 7, 0, 0, 3), 2);
    EXPECT_EQ(SkelSequence_Index(SKEL_SEQUENCE_PINGPONG, 0, 0.1f, 1e30f, 1), 0);
    EXPECT_EQ(SkelSequence_Index(SKEL_SEQUENCE_PINGPONG_REVERSE, 0, 0.1f, 5, 1), 0);
}

TEST_F(SkelSequenceTest, MalformedSequencesAndSequenceKeysAreRefused)
{
    const struct
    {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {R"("sequence": {"count": 3})", R"("sequence": {"count": 4})", "Region not found in atlas: spark4"},
        {R"("sequence": {"count": 3})", R"("sequence": {"count": 0})", "invalid count"},
        {R"("sequence": {"count": 3})", R"("sequence": {"count": 3, "setup": 3})", "setup image out of range"},
        {R"("sequence": {"count": 3})", R"("sequence": {"count": 3, "digits": -1})", "invalid start or digit count"},
        {R"("sequence": {"count": 3})", R"("sequence": 3)", "\"sequence\" is not an object"},
        {R"("mode": "loop")", R"("mode": "bounce")", "Unknown mode: bounce"},
        {R"({"time": 1, "index": 1})", R"({"time": 1, "index": -1})", "negative index"},
        {R"("fx": {"spark": {"sequence")", R"("fx": {"plain": {"sequence")", "plain, which has no sequence"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Read(SkelReplaced(kSequenceSkeleton, c.from, c.to)), nullptr);
        EXPECT_NE(std::string(json_->error).find(c.error), std::string::npos) << json_->error;
    }
}
} // namespace
