// The skeletal-animation runtime's path constraints, path attachments and path timelines. A small
// skeleton is made in code: a chain of bones b1 (length 30, at 5, 5), b2 (30, at 30 along b1) and
// b3 (60, at 30 along b2), with a bone "tip" at b3's end, follows the path the slot "rail" shows.
// The path is an L: a straight curve from (0, 0) to (90, 0), then one up to (90, 60), its handles
// on the thirds so that each curve is travelled at an even pace (150 long in all); closed, a
// straight curve runs from (90, 60) back to (0, 0) (108.1665 long). The expected places below
// were worked out by hand from that.
#include <cmath>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelAnimationState.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "SkelRuntimeTest.h"

namespace
{
constexpr float kPathDeg = 180.0f / 3.14159265f;

// `constraint` is the text of the constraint's extra fields, `rail` the path attachment's.
std::string PathChainSkeleton(const std::string& constraint, const std::string& rail = "", const std::string& more = "")
{
    return R"({
"skeleton": {"spine": "4.1.20"},
"bones": [
  {"name": "root"},
  {"name": "b1", "parent": "root", "x": 5, "y": 5, "length": 30},
  {"name": "b2", "parent": "b1", "x": 30, "length": 30},
  {"name": "b3", "parent": "b2", "x": 30, "length": 60},
  {"name": "tip", "parent": "b3", "x": 60}
],
"slots": [{"name": "rail", "bone": "root", "attachment": "rail"}],
"path": [{"name": "follow", "bones": ["b1", "b2", "b3"], "target": "rail")" +
           constraint + R"(}],
"skins": {"default": {"rail": {"rail": {"type": "path", "vertexCount": 9, "lengths": [90, 150, 258.17],
  "vertices": [30, 20, 0, 0, 30, 0, 60, 0, 90, 0, 90, 20, 90, 40, 90, 60, 60, 40])" +
           rail + R"(}}}})" + more + "}";
}

class SkelPathTest : public SkelRuntimeTest
{
  protected:
    void TearDown() override
    {
        SkelAnimationState::Dispose(state_);
        SkelAnimationStateData::Dispose(stateData_);
        SkelSkeleton::Dispose(skeleton_);
        SkelRuntimeTest::TearDown();
    }
    bool Make(const std::string& text)
    {
        SkelSkeleton::Dispose(skeleton_);
        skeleton_ = nullptr;
        if (ReadData(text) == nullptr) return false;
        skeleton_ = SkelSkeleton::Create(data_);
        return true;
    }
    void PoseAt(const char* animation, float time)
    {
        SkelAnimationState::Dispose(state_);
        SkelAnimationStateData::Dispose(stateData_);
        stateData_ = SkelAnimationStateData::Create(data_);
        state_ = SkelAnimationState::Create(stateData_);
        state_->SetAnimationByName(0, animation, false);
        state_->Update(time);
        state_->Apply(skeleton_);
        skeleton_->UpdateWorldTransform();
    }

    SkelSkeleton* skeleton_ = nullptr;
    SkelAnimationStateData* stateData_ = nullptr;
    SkelAnimationState* state_ = nullptr;
};

struct PathBonePlace
{
    float x, y, rotation;
};

TEST_F(SkelPathTest, PathConstraintsPlaceTheChainAsTheMathSays)
{
    const float closedLength = 150 + std::sqrt(90.0f * 90 + 60 * 60);
    // 20 back from the start of the closed path: 88.17 into its closing curve toward (0, 0).
    const float back = (closedLength - 20 - 150) / (closedLength - 150);
    const float closingTurn = std::atan2(-60.0f, -90.0f) * kPathDeg;
    const struct
    {
        const char* name;
        std::string constraint, rail;
        PathBonePlace bones[3];
        float b1ScaleX;
    } cases[] = {
        // Bones 30, 30 and 60 along from 80: points at 80, 110 and 140 (and b3's end at 200, past
        // the path's end), each bone turned toward the next point.
        {"chain", R"(, "rotateMode": "chain", "positionMode": "fixed", "position": 80)", "",
         {{80, 0, std::atan2(20.0f, 10.0f) * kPathDeg}, {90, 20, 90}, {90, 50, 90}}, 1},
        {"tangent", R"(, "positionMode": "fixed", "position": 80)", "", {{80, 0, 0}, {90, 20, 90}, {90, 50, 90}}, 1},
        // b1 shrinks to the 22.36 between its point and the next.
        {"chain scale", R"(, "rotateMode": "chainScale", "positionMode": "fixed", "position": 80)", "",
         {{80, 0, std::atan2(20.0f, 10.0f) * kPathDeg}, {90, 20, 90}, {90, 50, 90}}, std::sqrt(500.0f) / 30},
        // 0.4 and 0.2 of 150: points at 60, 90, 120 and 150.
        {"percent position and spacing", R"(, "rotateMode": "chain", "position": 0.4, "spacingMode": "percent", "spacing": 0.2)",
         "", {{60, 0, 0}, {90, 0, 90}, {90, 30, 90}}, 1},
        {"fixed spacing", R"(, "positionMode": "fixed", "position": 85, "spacingMode": "fixed", "spacing": 10)", "",
         {{85, 0, 0}, {90, 5, 90}, {90, 15, 90}}, 1},
        // 0.4 of 150 shared 30:30:60 among the bones: 15, 15 and 30 apart.
        {"proportional spacing",
         R"(, "rotateMode": "chain", "positionMode": "fixed", "position": 80, "spacingMode": "proportional", "spacing": 0.4)",
         "", {{80, 0, std::atan2(5.0f, 10.0f) * kPathDeg}, {90, 5, 90}, {90, 20, 90}}, 1},
        {"offset rotation", R"(, "positionMode": "fixed", "position": 80, "rotation": 10)", "",
         {{80, 0, 10}, {90, 20, 100}, {90, 50, 100}}, 1},
        // Half the turn toward the path's 90 degrees, no move (mixY takes mixX's 0).
        {"half the turn alone", R"(, "positionMode": "fixed", "position": 110, "mixRotate": 0.5, "mixX": 0)", "",
         {{5, 5, 45}, {35, 5, 45}, {65, 5, 45}}, 1},
        {"y alone", R"(, "positionMode": "fixed", "position": 80, "mixRotate": 0, "mixX": 0, "mixY": 1)", "",
         {{5, 0, 0}, {35, 20, 0}, {65, 50, 0}}, 1},
        {"every mix 0", R"(, "positionMode": "fixed", "position": 80, "mixRotate": 0, "mixX": 0)", "",
         {{5, 5, 0}, {35, 5, 0}, {65, 5, 0}}, 1},
        // Past the ends: an open path goes straight on, a closed one round again.
        {"open, before the start", R"(, "positionMode": "fixed", "position": -20)", "",
         {{-20, 0, 0}, {10, 0, 0}, {40, 0, 0}}, 1},
        {"closed, before the start", R"(, "positionMode": "fixed", "position": -20)", R"(, "closed": true)",
         {{90 - 90 * back, 60 - 60 * back, closingTurn}, {10, 0, 0}, {40, 0, 0}}, 1},
        {"closed, past the end", R"(, "positionMode": "fixed", "position": 270)", R"(, "closed": true)",
         {{270 - closedLength, 0, 0}, {300 - closedLength, 0, 0}, {330 - closedLength, 0, 0}}, 1},
        // 0.75 of the way: 112.5 along at an even pace; without, 1.5 curves in, the second's middle.
        {"constant speed", R"(, "position": 0.75)", "", {{90, 22.5f, 90}, {90, 52.5f, 90}, {90, 82.5f, 90}}, 1},
        {"not constant speed", R"(, "position": 0.75)", R"(, "constantSpeed": false)",
         {{90, 30, 90}, {90, 54, 90}, {90, 82.5f, 90}}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Make(PathChainSkeleton(c.constraint, c.rail))) << json_->error;
        skeleton_->UpdateWorldTransform();
        const char* names[3] = {"b1", "b2", "b3"};
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(names[i]);
            const SkelBone* bone = skeleton_->FindBone(names[i]);
            EXPECT_NEAR(bone->worldX, c.bones[i].x, 2e-2);
            EXPECT_NEAR(bone->worldY, c.bones[i].y, 2e-2);
            EXPECT_NEAR(bone->WorldRotationX(), c.bones[i].rotation, 2e-2);
        }
        EXPECT_NEAR(skeleton_->FindBone("b1")->WorldScaleX(), c.b1ScaleX, 1e-3);
        // The bone below the chain is placed again from b3: 60 along its x axis.
        const SkelBone* tip = skeleton_->FindBone("tip");
        float r = c.bones[2].rotation / kPathDeg;
        EXPECT_NEAR(tip->worldX, c.bones[2].x + 60 * std::cos(r), 5e-2);
        EXPECT_NEAR(tip->worldY, c.bones[2].y + 60 * std::sin(r), 5e-2);
    }
}

TEST_F(SkelPathTest, PathAttachmentsReadTheirKnotsAndMeasureInTheWorld)
{
    ASSERT_TRUE(Make(PathChainSkeleton("", R"(, "closed": true, "constantSpeed": false, "color": "ff000080")")))
        << json_->error;
    SkelSlot* rail = skeleton_->FindSlot("rail");
    ASSERT_NE(rail->attachment, nullptr);
    ASSERT_EQ(rail->attachment->type, SKEL_ATTACHMENT_PATH);
    auto* path = static_cast<SkelPathAttachment*>(rail->attachment);
    EXPECT_TRUE(path->closed);
    EXPECT_FALSE(path->constantSpeed);
    EXPECT_EQ(path->worldVerticesLength, 18);
    EXPECT_EQ(path->CurveCount(), 3);
    EXPECT_EQ(path->lengths.Size(), 3);
    EXPECT_FLOAT_EQ(path->color.a, 128 / 255.0f);
    // Moved with its bone: the root at (10, 0) turned a quarter (the L then runs up, then left).
    skeleton_->FindBone("root")->x = 10;
    skeleton_->FindBone("root")->rotation = 90;
    skeleton_->UpdateWorldTransform();
    SkelArray<float> world, lengths;
    EXPECT_NEAR(SkelPath_WorldLength(path, rail, &world, &lengths), 150 + std::sqrt(90.0f * 90 + 60 * 60), 1e-2);
    // Points 0, 100 and 130 along: the start (heading up), then on the second curve (heading left).
    const float spaces[3] = {0, 100, 30};
    float points[9];
    path->constantSpeed = true;
    SkelPath_ComputePoints(path, rail, 0, spaces, 3, points, &world, &lengths);
    const float want[9] = {10, 0, 90, 0, 90, 180, -30, 90, 180};
    for (int i = 0; i < 9; ++i)
    {
        // Directions compared the short way round (180 and -180 are one).
        float got = i % 3 == 2 ? want[i] + std::remainder(points[i] * kPathDeg - want[i], 360.0f) : points[i];
        EXPECT_NEAR(got, want[i], 2e-2) << "value " << i;
    }

    // An open path of one knot has no curve: the constraint leaves the pose as it is.
    ASSERT_TRUE(Make(SkelReplaced(SkelReplaced(PathChainSkeleton(R"(, "positionMode": "fixed", "position": 80)"),
                                               R"("vertexCount": 9, "lengths": [90, 150, 258.17])",
                                               R"("vertexCount": 3, "lengths": [0])"),
                                  "[30, 20, 0, 0, 30, 0, 60, 0, 90, 0, 90, 20, 90, 40, 90, 60, 60, 40]", "[1, 0, 2, 0, 3, 0]")))
        << json_->error;
    skeleton_->UpdateWorldTransform();
    EXPECT_NEAR(skeleton_->FindBone("b2")->worldX, 35, 1e-4);
    EXPECT_NEAR(skeleton_->FindBone("b2")->worldY, 5, 1e-4);
}

TEST_F(SkelPathTest, PathTimelinesChangePositionSpacingAndMixes)
{
    const std::string animation = R"(, "animations": {"slide": {"path": {"follow": {
        "position": [{"time": 0, "value": 80}, {"time": 1, "value": 110}],
        "spacing": [{"time": 0}, {"time": 1, "value": 10}],
        "mix": [{"time": 0, "mixRotate": 0, "mixX": 0}, {"time": 1}]}}}})";
    ASSERT_TRUE(Make(PathChainSkeleton(R"(, "positionMode": "fixed", "position": 5, "spacing": 2)", "", animation)))
        << json_->error;
    SkelPathConstraint* follow = skeleton_->FindPathConstraint("follow");
    ASSERT_NE(follow, nullptr);
    ASSERT_EQ(skeleton_->constraints.Size(), 1);
    EXPECT_EQ(skeleton_->constraints[0].path, follow);
    PoseAt("slide", 0.5f);
    EXPECT_NEAR(follow->position, 95, 1e-3);
    EXPECT_NEAR(follow->spacing, 5, 1e-3);
    EXPECT_NEAR(follow->mixRotate, 0.5f, 1e-4);
    EXPECT_NEAR(follow->mixX, 0.5f, 1e-4);
    EXPECT_NEAR(follow->mixY, 0.5f, 1e-4); // mixY takes mixX's value when a key leaves it out
    // b1 half way from (5, 5) to its point (90, 5), half way to the path's 90 degrees there.
    const SkelBone* b1 = skeleton_->FindBone("b1");
    EXPECT_NEAR(b1->worldX, 47.5f, 1e-2);
    EXPECT_NEAR(b1->worldY, 5, 1e-2);
    EXPECT_NEAR(b1->WorldRotationX(), 45, 1e-2);
    PoseAt("slide", 1);
    EXPECT_NEAR(follow->position, 110, 1e-3);
    EXPECT_NEAR(b1->worldX, 90, 1e-2);
    EXPECT_NEAR(b1->worldY, 20, 1e-2);
    // b2 one bone length and the spacing further: 150, the path's end.
    EXPECT_NEAR(skeleton_->FindBone("b2")->worldY, 60, 1e-2);
    skeleton_->SetToSetupPose();
    EXPECT_EQ(follow->position, 5);
    EXPECT_EQ(follow->spacing, 2);
    EXPECT_EQ(follow->mixRotate, 1);
}

TEST_F(SkelPathTest, MalformedPathConstraintsAttachmentsAndTimelinesAreRefused)
{
    const std::string animation = R"(, "animations": {"slide": {"path": {"follow": {"position": [{"time": 0}]}}}})";
    const struct
    {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {R"("target": "rail")", R"("target": "nowhere")", "Path target slot not found: nowhere"},
        {R"("bones": ["b1", "b2", "b3"])", R"("bones": ["b1", "elbow"])", "Path bone not found: elbow"},
        {R"("bones": ["b1", "b2", "b3"])", R"("bones": [])", "has no bones"},
        {R"("target": "rail")", R"("target": "rail", "rotateMode": "sideways")", "Unknown rotateMode: sideways"},
        {R"("target": "rail")", R"("target": "rail", "spacingMode": 3)", "\"spacingMode\" is not a string"},
        {R"("lengths": [90, 150, 258.17])", R"("lengths": [90, 150])", "has 2 lengths for 3 knots"},
        {R"("vertexCount": 9)", R"("vertexCount": 8)", "not whole knots"},
        {R"({"follow": {"position")", R"({"nothing": {"position")", "Path constraint not found: nothing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ReadData(SkelReplaced(PathChainSkeleton("", "", animation), c.from, c.to)), nullptr);
        EXPECT_NE(std::string(json_->error).find(c.error), std::string::npos) << json_->error;
    }
}
} // namespace
