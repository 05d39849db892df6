// The skeletal-animation runtime's IK constraints, deform and draw-order timelines. A small leg is
// made in code: root; thigh (length 10) with shin (at x 10, length 10) below it; a goal bone the
// two-bone IK constraint "knee" reaches for. With the goal at (10, 10) and both bones 10 long, the
// law of cosines gives the knee a right angle: the thigh stays along +x, the shin points up, its
// world matrix is [0 -1; 1 0] at (10, 0). World vertices below were worked out by hand from that.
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
// `ik` is the text of the constraint's extra fields; `goal` the goal bone's position.
std::string LegSkeleton(const std::string& ik = "", const std::string& goal = R"("x": 10, "y": 10)")
{
    return R"({
"skeleton": {"spine": "3.8.99"},
"bones": [
  {"name": "root"},
  {"name": "thigh", "parent": "root", "length": 10, "rotation": 20},
  {"name": "shin", "parent": "thigh", "x": 10, "length": 10, "rotation": -10},
  {"name": "goal", "parent": "root", )" +
           goal + R"(}
],
"slots": [
  {"name": "shin", "bone": "shin", "attachment": "shin"},
  {"name": "thigh", "bone": "thigh", "attachment": "pad"},
  {"name": "foot", "bone": "shin"}
],
"ik": [{"name": "knee", "bones": ["thigh", "shin"], "target": "goal")" +
           ik + R"(}],
"skins": {"default": {
  "shin": {"shin": {"type": "mesh", "path": "body", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                    "vertices": [0, 0, 10, 0, 0, 2], "hull": 3}},
  "thigh": {"pad": {"type": "boundingbox", "vertexCount": 2,
                    "vertices": [1, 1, 5, 0, 1, 2, 1, 10, 0, 0.5, 2, 0, 0, 0.5]}}
}},
"animations": {
  "bend": {
    "deform": {"default": {
      "shin": {"shin": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [0, 4]}]},
      "thigh": {"pad": [{"time": 0}, {"time": 1, "vertices": [0, 3, 0, 0, 2, 0]}]}
    }},
    "drawOrder": [
      {"time": 0.25, "offsets": [{"slot": "foot", "offset": -2}]},
      {"time": 0.75}
    ]
  }
}})";
}

class SkelConstraintTest : public SkelRuntimeTest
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
        if (ReadData(text) == nullptr) return false;
        skeleton_ = SkelSkeleton::Create(data_);
        return true;
    }
    // Plays "bend" from its start to `time` through an animation state, then poses the skeleton.
    void PoseAt(float time)
    {
        stateData_ = SkelAnimationStateData::Create(data_);
        state_ = SkelAnimationState::Create(stateData_);
        state_->SetAnimationByName(0, "bend", false);
        state_->Update(time);
        state_->Apply(skeleton_);
        skeleton_->UpdateWorldTransform();
    }
    std::vector<float> World(const char* slotName)
    {
        SkelSlot* slot = skeleton_->FindSlot(slotName);
        auto* a = static_cast<SkelVertexAttachment*>(slot->attachment);
        std::vector<float> out(a->worldVerticesLength);
        a->ComputeWorldVertices(slot, 0, a->worldVerticesLength, out.data(), 0, 2);
        return out;
    }
    std::vector<std::string> DrawOrder()
    {
        std::vector<std::string> names;
        for (SkelSlot* slot : skeleton_->drawOrder) names.push_back(slot->data->name);
        return names;
    }
    static void ExpectNear(const std::vector<float>& got, const std::vector<float>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << "value " << i;
    }

    SkelSkeleton* skeleton_ = nullptr;
    SkelAnimationStateData* stateData_ = nullptr;
    SkelAnimationState* state_ = nullptr;
};

// IK, deform (plain and weighted) and draw order together, at three times of the animation.
TEST_F(SkelConstraintTest, AnIkLegWithDeformAndDrawOrderPosesAsTheMathSays)
{
    ASSERT_TRUE(Make(LegSkeleton())) << json_->error;
    const struct
    {
        float time;
        std::vector<float> shin, pad;
        std::vector<std::string> order;
    } cases[] = {
        // Setup vertices; the draw order before its first key is the setup order.
        {0, {10, 0, 10, 10, 8, 0}, {5, 0, 10, 0}, {"shin", "thigh", "foot"}},
        // Half way: the shin mesh's vertex 1 up 2 in the shin's space (x -2 in the world); the pad's
        // first weight up 1.5, its second vertex's shin weight along the shin by 1 (up 1, halved).
        {0.5f, {10, 0, 8, 10, 8, 0}, {5, 1.5f, 10, 0.5f}, {"foot", "shin", "thigh"}},
        // Past the last keys: the whole deform, and the setup order again.
        {1, {10, 0, 6, 10, 8, 0}, {5, 3, 10, 1}, {"shin", "thigh", "foot"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        SkelAnimationState::Dispose(state_);
        SkelAnimationStateData::Dispose(stateData_);
        skeleton_->SetToSetupPose();
        PoseAt(c.time);
        SkelBone* thigh = skeleton_->FindBone("thigh");
        SkelBone* shin = skeleton_->FindBone("shin");
        ExpectNear({thigh->a, thigh->b, thigh->c, thigh->d, thigh->worldX, thigh->worldY}, {1, 0, 0, 1, 0, 0});
        ExpectNear({shin->a, shin->b, shin->c, shin->d, shin->worldX, shin->worldY}, {0, -1, 1, 0, 10, 0});
        ExpectNear(World("shin"), c.shin);
        ExpectNear(World("thigh"), c.pad);
        EXPECT_EQ(DrawOrder(), c.order);
    }
}

// A linked mesh takes its parent's shape with its own image; the deform of the parent's timelines
// moves it too unless it keeps its own ("deform": false).
TEST_F(SkelConstraintTest, LinkedMeshesTakeTheirParentsShapeAndItsDeformWhenTheyInheritIt)
{
    const std::string links = R"("hull": 3},
      "copy": {"type": "linkedmesh", "parent": "shin", "path": "body"},
      "own": {"type": "linkedmesh", "parent": "shin", "skin": "default", "path": "body", "deform": false}},)";
    ASSERT_TRUE(Make(SkelReplaced(LegSkeleton(), R"("hull": 3}},)", links))) << json_->error;
    const auto* parent = static_cast<const SkelMeshAttachment*>(skeleton_->GetAttachment("shin", "shin"));
    const auto* copy = static_cast<const SkelMeshAttachment*>(skeleton_->GetAttachment("shin", "copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parentMesh, parent);
    EXPECT_EQ(copy->triangles.Size(), 3);
    EXPECT_EQ(copy->hullLength, 6);
    EXPECT_EQ(copy->worldVerticesLength, 6);
    const struct
    {
        const char* name;
        std::vector<float> world; // at the animation's end
    } cases[] = {{"shin", {10, 0, 6, 10, 8, 0}}, {"copy", {10, 0, 6, 10, 8, 0}}, {"own", {10, 0, 10, 10, 8, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SkelAnimationState::Dispose(state_);
        SkelAnimationStateData::Dispose(stateData_);
        skeleton_->SetToSetupPose();
        ASSERT_TRUE(skeleton_->SetAttachment("shin", c.name));
        PoseAt(1);
        ExpectNear(World("shin"), c.world);
    }

    // A parent that is missing ("pad" is another slot's) or itself linked is refused.
    for (const char* parentName : {"nobody", "pad", "copy"})
    {
        const std::string bad = std::string(R"("hull": 3}, "copy": {"type": "linkedmesh", "parent": "shin", "path": "body"},
          "again": {"type": "linkedmesh", "path": "body", "parent": ")") + parentName + R"("}},)";
        EXPECT_EQ(ReadData(SkelReplaced(LegSkeleton(), R"("hull": 3}},)", bad)), nullptr) << parentName;
        EXPECT_NE(std::string(json_->error).find(std::string("Parent mesh not found: ") + parentName), std::string::npos)
            << json_->error;
    }
}

// The shin's tip (its length along its x axis) in the world.
void Tip(const SkelBone* bone, float* x, float* y)
{
    bone->LocalToWorld(bone->data->length, 0, x, y);
}

TEST_F(SkelConstraintTest, TwoBoneIkReachesBendsAndStretches)
{
    const struct
    {
        const char* name;
        std::string ik, goal;
        float tipX, tipY;           // where the shin's tip ends
        float thighRotation;        // the thigh's world rotation
        float thighScaleX;
    } cases[] = {
        {"bend positive", "", R"("x": 10, "y": 10)", 10, 10, 0, 1},
        // The other bend: thigh up, shin back down to the goal.
        {"bend negative", R"(, "bendPositive": false)", R"("x": 10, "y": 10)", 10, 10, 90, 1},
        // Out of reach: the chain straightens toward the goal.
        {"out of reach", "", R"("x": 30, "y": 0)", 20, 0, 0, 1},
        // Out of reach with stretch: the thigh scales (the shin with it) so the tip reaches.
        {"stretch", R"(, "stretch": true)", R"("x": 30, "y": 0)", 30, 0, 0, 1.5f},
        // Mix 0: the setup pose (thigh 20 degrees, shin -10 more).
        {"mix 0", R"(, "mix": 0)", R"("x": 10, "y": 10)", 10 * std::cos(0.349066f) + 10 * std::cos(0.174533f),
         10 * std::sin(0.349066f) + 10 * std::sin(0.174533f), 20, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SkelSkeleton::Dispose(skeleton_);
        skeleton_ = nullptr;
        ASSERT_TRUE(Make(LegSkeleton(c.ik, c.goal))) << json_->error;
        skeleton_->UpdateWorldTransform();
        SkelBone* thigh = skeleton_->FindBone("thigh");
        float x, y;
        Tip(skeleton_->FindBone("shin"), &x, &y);
        EXPECT_NEAR(x, c.tipX, 1e-3);
        EXPECT_NEAR(y, c.tipY, 1e-3);
        EXPECT_NEAR(thigh->WorldRotationX(), c.thighRotation, 1e-2);
        EXPECT_NEAR(thigh->WorldScaleX(), c.thighScaleX, 1e-3);
    }
}

TEST_F(SkelConstraintTest, OneBoneIkPointsTheBoneAtTheTarget)
{
    ASSERT_TRUE(Make(LegSkeleton()));
    skeleton_->UpdateWorldTransform();
    SkelBone* thigh = skeleton_->FindBone("thigh");
    const struct
    {
        float targetX, targetY, alpha;
        bool compress, stretch;
        float rotation, scaleX;
    } cases[] = {
        {0, 10, 1, false, false, 90, 1},        // straight up
        {-10, 0, 1, false, false, 180, 1},      // behind
        {0, 10, 0.5f, false, false, 55, 1},     // half way from 20 degrees to 90
        {0, 5, 1, true, false, 90, 0.5f},       // compressed to the target's distance
        {0, 5, 1, false, true, 90, 1},          // stretch alone does not shorten
        {0, 40, 1, false, true, 90, 4},         // stretched to it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.targetX << "," << c.targetY << " alpha " << c.alpha);
        thigh->UpdateWorldTransform();
        SkelIk_Apply1(thigh, c.targetX, c.targetY, c.compress, c.stretch, false, c.alpha);
        EXPECT_NEAR(std::fabs(thigh->WorldRotationX()), c.rotation, 1e-2);
        EXPECT_NEAR(thigh->WorldScaleX(), c.scaleX, 1e-3);
        EXPECT_NEAR(thigh->WorldScaleY(), 1, 1e-3);
    }
}

TEST_F(SkelConstraintTest, MalformedConstraintsAndTimelinesAreRefused)
{
    const struct
    {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {R"("bones": ["thigh", "shin"])", R"("bones": ["shin", "thigh"])", "is not a child of"},
        {R"("bones": ["thigh", "shin"])", R"("bones": [])", "has 0 bones"},
        {R"("target": "goal")", R"("target": "nobody")", "IK target bone not found: nobody"},
        {R"("offset": -2)", R"("offset": -5)", "out of place"},
        {R"({"slot": "foot", "offset": -2})", R"({"slot": "foot", "offset": -2}, {"slot": "shin", "offset": 1})",
         "not in slot order"},
        {R"("offset": 2, "vertices": [0, 4])", R"("offset": 5, "vertices": [0, 4])", "do not fit"},
        {R"("shin": {"shin": [{"time": 0})", R"("shin": {"nothing": [{"time": 0})", "Deform attachment not found"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ReadData(SkelReplaced(LegSkeleton(), c.from, c.to)), nullptr);
        EXPECT_NE(std::string(json_->error).find(c.error), std::string::npos) << json_->error;
    }
}

TEST_F(SkelConstraintTest, IkTimelineChangesMixAndBend)
{
    std::string text = SkelReplaced(LegSkeleton(), R"("drawOrder": [)",
                                    R"("ik": {"knee": [{"time": 0, "mix": 0}, {"time": 1, "mix": 1, "bendPositive": false}]},
    "drawOrder": [)");
    ASSERT_TRUE(Make(text)) << json_->error;
    SkelIkConstraint* knee = skeleton_->FindIkConstraint("knee");
    ASSERT_NE(knee, nullptr);
    PoseAt(0.5f);
    EXPECT_NEAR(knee->mix, 0.5f, 1e-4);
    EXPECT_EQ(knee->bendDirection, 1); // held at the first key's until the second
    SkelAnimationState::Dispose(state_);
    SkelAnimationStateData::Dispose(stateData_);
    PoseAt(1);
    EXPECT_NEAR(knee->mix, 1, 1e-4);
    EXPECT_EQ(knee->bendDirection, -1);
    EXPECT_NEAR(skeleton_->FindBone("thigh")->WorldRotationX(), 90, 1e-2);
    skeleton_->SetToSetupPose();
    EXPECT_EQ(knee->bendDirection, 1);
    EXPECT_FLOAT_EQ(knee->mix, 1);
}
} // namespace

namespace
{
// Bone "a" at (10, 0) with child "c" at (5, 0) along it, constrained toward "t" at (0, 20) turned
// 90 degrees and scaled 2 along x: t's world matrix is [0 -1; 2 0].
std::string TransformSkeleton(const std::string& fields)
{
    return R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root", "x": 10},
        {"name": "c", "parent": "a", "x": 5},
        {"name": "t", "parent": "root", "y": 20, "rotation": 90, "scaleX": 2}],
      "transform": [{"name": "follow", "bones": ["a"], "target": "t")" +
           fields + R"(}]})";
}

TEST_F(SkelConstraintTest, TransformConstraintsMoveTheWorldTransformByTheirMixes)
{
    const float h = std::sqrt(0.5f);
    const struct
    {
        const char* name;
        std::string fields;
        float a, b, c, d, x, y; // bone a's world transform
        float childX, childY;
        float appliedRotation, appliedScaleX;
    } cases[] = {
        {"absolute", "", 0, -1, 2, 0, 0, 20, 0, 30, 90, 2},
        {"half the turn alone", R"(, "mixRotate": 0.5, "mixX": 0, "mixScaleX": 0, "mixShearY": 0)", h, -h, h, h, 10, 0,
         10 + 5 * h, 5 * h, 45, 1},
        {"older mix names", R"(, "rotateMix": 0, "translateMix": 1, "scaleMix": 0, "shearMix": 0)", 1, 0, 0, 1, 0, 20,
         5, 20, 0, 1},
        {"relative", R"(, "relative": true)", 0, -1, 2, 0, 10, 20, 10, 30, 90, 2},
        {"offset turn", R"(, "rotation": -90, "mixX": 0, "mixScaleX": 0, "mixShearY": 0)", 1, 0, 0, 1, 10, 0, 15, 0, 0, 1},
        // In local space the local transforms move: the same poses here, the parent being the root.
        {"local", R"(, "local": true)", 0, -1, 2, 0, 0, 20, 0, 30, 90, 2},
        {"local relative", R"(, "local": true, "relative": true)", 0, -1, 2, 0, 10, 20, 10, 30, 90, 2},
        {"local half the turn alone", R"(, "local": true, "mixRotate": 0.5, "mixX": 0, "mixScaleX": 0, "mixShearY": 0)",
         h, -h, h, h, 10, 0, 10 + 5 * h, 5 * h, 45, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SkelSkeleton::Dispose(skeleton_);
        skeleton_ = nullptr;
        ASSERT_TRUE(Make(TransformSkeleton(c.fields))) << json_->error;
        skeleton_->UpdateWorldTransform();
        SkelBone* a = skeleton_->FindBone("a");
        ExpectNear({a->a, a->b, a->c, a->d, a->worldX, a->worldY}, {c.a, c.b, c.c, c.d, c.x, c.y});
        SkelBone* child = skeleton_->FindBone("c");
        EXPECT_NEAR(child->worldX, c.childX, 1e-3);
        EXPECT_NEAR(child->worldY, c.childY, 1e-3);
        EXPECT_NEAR(a->arotation, c.appliedRotation, 1e-2);
        EXPECT_NEAR(a->ascaleX, c.appliedScaleX, 1e-3);
    }
    EXPECT_EQ(ReadData(TransformSkeleton(R"(, "target": "nobody")")), nullptr);
    EXPECT_EQ(ReadData(SkelReplaced(TransformSkeleton(""), R"("bones": ["a"])", R"("bones": [])")), nullptr);
    EXPECT_NE(std::string(json_->error).find("has no bones"), std::string::npos) << json_->error;
}
} // namespace

namespace
{
TEST_F(SkelConstraintTest, TransformTimelinesChangeTheMixes)
{
    const std::string animation = R"(}], "animations": {"bend": {"transform": {"follow": [
        {"time": 0, "mixRotate": 0, "mixX": 0, "mixScaleX": 0, "mixShearY": 0},
        {"time": 1, "mixX": 0, "mixScaleX": 0, "mixShearY": 0}]}}}})";
    ASSERT_TRUE(Make(SkelReplaced(TransformSkeleton(""), "}]}", animation))) << json_->error;
    SkelTransformConstraint* follow = skeleton_->FindTransformConstraint("follow");
    ASSERT_NE(follow, nullptr);
    PoseAt(0.5f);
    // mixY and mixScaleY take mixX's and mixScaleX's values when a key leaves them out.
    EXPECT_NEAR(follow->mixRotate, 0.5f, 1e-4);
    EXPECT_EQ(follow->mixY, 0);
    EXPECT_EQ(follow->mixScaleY, 0);
    const float h = std::sqrt(0.5f);
    SkelBone* a = skeleton_->FindBone("a");
    ExpectNear({a->a, a->b, a->c, a->d, a->worldX, a->worldY}, {h, -h, h, h, 10, 0});
    SkelAnimationState::Dispose(state_);
    SkelAnimationStateData::Dispose(stateData_);
    PoseAt(1);
    ExpectNear({a->a, a->b, a->c, a->d, a->worldX, a->worldY}, {0, -1, 1, 0, 10, 0});
    skeleton_->SetToSetupPose();
    EXPECT_EQ(follow->mixRotate, 1);
    EXPECT_EQ(follow->mixX, 1);

    const std::string unknown = R"(}], "animations": {"bend": {"transform": {"nobody": [{"time": 0}]}}}})";
    EXPECT_EQ(ReadData(SkelReplaced(TransformSkeleton(""), "}]}", unknown)), nullptr);
    EXPECT_NE(std::string(json_->error).find("Transform constraint not found: nobody"), std::string::npos) << json_->error;
}
} // namespace

namespace
{
// Degenerate chains pose to finite numbers: a shin without length, a shin on the thigh's origin,
// a goal on the chain's root, a parent scaled unevenly.
TEST_F(SkelConstraintTest, DegenerateTwoBoneChainsStayFinite)
{
    const struct
    {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = {
        {"shin without length", R"("x": 10, "length": 10, "rotation": -10)", R"("x": 10, "rotation": -10)"},
        {"shin on the thigh's origin", R"("x": 10, "length": 10, "rotation": -10)", R"("length": 10)"},
        {"goal on the root", R"("x": 10, "y": 10)", R"("x": 0, "y": 0)"},
        {"uneven parent scale", R"("length": 10, "rotation": 20)", R"("length": 10, "scaleX": 2, "scaleY": 0.5)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SkelSkeleton::Dispose(skeleton_);
        skeleton_ = nullptr;
        ASSERT_TRUE(Make(SkelReplaced(LegSkeleton(), c.from, c.to))) << json_->error;
        skeleton_->UpdateWorldTransform();
        for (SkelBone* bone : skeleton_->bones)
            for (float v : {bone->a, bone->b, bone->c, bone->d, bone->worldX, bone->worldY})
                EXPECT_TRUE(std::isfinite(v)) << bone->data->name;
    }
}
} // namespace
