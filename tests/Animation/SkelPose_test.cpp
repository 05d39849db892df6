// The skeletal-animation runtime's posing: world transforms of a bone chain with y up and y down,
// conversions between world and local space, the world axes' rotations and scales, and the world
// vertices of region, mesh (weighted and not) and bounding-box attachments. Expected values were
// worked out by hand from the sample skeleton (root at (100, 50); hip at (10, 20) turned 30 degrees;
// arm at (5, 0) turned 45 degrees, scaled 2 by 0.5; hand at (4, 1)).
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "SkelRuntimeTest.h"

namespace
{
// The expected placement of one bone, in the order the tables below list it: four matrix entries
// checked against the bone's a, b, c and d, then two numbers checked against worldX and worldY.
struct PoseWorld
{
    float a, b, c, d, x, y;
};

struct PosePoint
{
    float x, y;
};

// Holds one skeleton posed from the sample data. A test calls Pose first, then reads bones or
// attachments; a test that poses more than once in its body releases the skeleton and data between
// rounds.
class SkelPoseTest : public SkelRuntimeTest
{
  protected:
    // Reads the sample skeleton, puts it at (100, 50) and computes its world transforms once. The
    // bones' world values are only meaningful after that last call, so the position is set before
    // it.
    void Pose(bool yDown)
    {
        ASSERT_NE(ReadData(), nullptr) << json_->error;
        // The flag is not passed to a skeleton, so it is set on each call, false as well as true,
        // and before the world transforms that depend on it.
        Skel_SetYDown(yDown);
        skeleton_ = SkelSkeleton::Create(data_);
        skeleton_->x = 100;
        skeleton_->y = 50;
        skeleton_->UpdateWorldTransform();
    }
    // The skeleton was created from data_, so it is released before the base class does its own
    // cleanup.
    void TearDown() override
    {
        SkelSkeleton::Dispose(skeleton_);
        SkelRuntimeTest::TearDown();
    }
    // Compares a flat x, y, x, y list with the wanted points. The size is asserted first, so a
    // result of the wrong length stops here instead of being indexed past its end.
    void ExpectPoints(const std::vector<float>& got, const std::vector<PosePoint>& want)
    {
        ASSERT_EQ(got.size(), want.size() * 2);
        for (size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_NEAR(got[i * 2], want[i].x, 1e-3) << "vertex " << i;
            EXPECT_NEAR(got[i * 2 + 1], want[i].y, 1e-3) << "vertex " << i;
        }
    }
    // Returns the world vertices of whatever the slot shows, packed as x, y pairs. The slot must
    // exist and show a vertex attachment, since the cast does not check. worldVerticesLength
    // counts floats, not vertices, so it serves both as the buffer size and as the count to
    // compute.
    std::vector<float> VertexAttachmentWorld(const char* slotName)
    {
        SkelSlot* slot = skeleton_->FindSlot(slotName);
        auto* a = static_cast<SkelVertexAttachment*>(slot->attachment);
        std::vector<float> out(a->worldVerticesLength);
        a->ComputeWorldVertices(slot, 0, a->worldVerticesLength, out.data(), 0, 2);
        return out;
    }
    SkelSkeleton* skeleton_ = nullptr;
};

// Each bone builds on the one before. With y up, the arm's 30 + 45 = 75 degrees and its scale give
// 2 cos 75 = 0.51764 and 2 sin 75 = 1.93185. The hand at (4, 1) then lands at x = 114.33013 + 4 *
// 0.51764 - 0.48296 = 115.91772. With y down, c and d change sign and heights mirror about the
// skeleton's y of 50: 70 becomes 30.
TEST_F(SkelPoseTest, WorldTransformsOfABoneChain)
{
    const struct
    {
        bool yDown;
        PoseWorld hip, arm, hand;
    } cases[] = {
        {false,
         {0.86603f, -0.5f, 0.5f, 0.86603f, 110, 70},
         {0.51764f, -0.48296f, 1.93185f, 0.12941f, 114.33013f, 72.5f},
         {0.51764f, -0.48296f, 1.93185f, 0.12941f, 115.91772f, 80.35682f}},
        {true,
         {0.86603f, -0.5f, -0.5f, -0.86603f, 110, 30},
         {0.51764f, -0.48296f, -1.93185f, -0.12941f, 114.33013f, 27.5f},
         {0.51764f, -0.48296f, -1.93185f, -0.12941f, 115.91772f, 19.64318f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.yDown ? "y down" : "y up");
        Pose(c.yDown);
        const struct
        {
            const char* name;
            PoseWorld want;
        } bones[] = {{"hip", c.hip}, {"arm", c.arm}, {"hand", c.hand}};
        for (const auto& bone : bones)
        {
            SCOPED_TRACE(bone.name);
            const SkelBone* b = skeleton_->FindBone(bone.name);
            EXPECT_NEAR(b->a, bone.want.a, 1e-4);
            EXPECT_NEAR(b->b, bone.want.b, 1e-4);
            EXPECT_NEAR(b->c, bone.want.c, 1e-4);
            EXPECT_NEAR(b->d, bone.want.d, 1e-4);
            EXPECT_NEAR(b->worldX, bone.want.x, 1e-3);
            EXPECT_NEAR(b->worldY, bone.want.y, 1e-3);
        }
        // Skeleton first, then the data it was made from. Both pointers are cleared so that the
        // next round starts afresh and TearDown does not release the same skeleton again.
        SkelSkeleton::Dispose(skeleton_);
        skeleton_ = nullptr;
        SkelSkeletonData::Dispose(data_);
        data_ = nullptr;
    }
}

TEST_F(SkelPoseTest, WorldAxesRotationAndScale)
{
    Pose(false);
    const SkelBone* arm = skeleton_->FindBone("arm");
    // The x axis is at 30 + 45 = 75 degrees and the y axis a quarter turn further, at 165, as
    // nothing in the chain is sheared or reflected. arotation stays the arm's own 45, without the
    // hip's share.
    EXPECT_NEAR(arm->WorldRotationX(), 75, 1e-3);
    EXPECT_NEAR(arm->WorldRotationY(), 165, 1e-3);
    EXPECT_NEAR(arm->WorldScaleX(), 2, 1e-4);
    EXPECT_NEAR(arm->WorldScaleY(), 0.5, 1e-4);
    EXPECT_FLOAT_EQ(arm->arotation, 45);
}

// Runs with y down, so the inverse has to undo the flipped rows too. The arm and hand also carry
// the uneven 2 by 0.5 scale, which a plain reversed rotation would not undo.
TEST_F(SkelPoseTest, WorldToLocalInvertsLocalToWorld)
{
    Pose(true);
    for (const char* name : {"root", "hip", "arm", "hand"})
    {
        const SkelBone* bone = skeleton_->FindBone(name);
        for (PosePoint p : {PosePoint{0, 0}, PosePoint{12.5f, -3}, PosePoint{-40, 77}})
        {
            float wx, wy, lx, ly;
            bone->LocalToWorld(p.x, p.y, &wx, &wy);
            bone->WorldToLocal(wx, wy, &lx, &ly);
            EXPECT_NEAR(lx, p.x, 1e-3) << name;
            EXPECT_NEAR(ly, p.y, 1e-3) << name;
        }
    }
    // A child's local position is its world position seen from its parent.
    const SkelBone* hand = skeleton_->FindBone("hand");
    float lx, ly;
    // The conversion is done by the parent, the arm, and so must give back the hand's own (4, 1).
    hand->parent->WorldToLocal(hand->worldX, hand->worldY, &lx, &ly);
    EXPECT_NEAR(lx, 4, 1e-3);
    EXPECT_NEAR(ly, 1, 1e-3);
}

TEST_F(SkelPoseTest, RegionCornersOnATurnedBone)
{
    Pose(false);
    SkelSlot* head = skeleton_->FindSlot("head");
    auto* region = static_cast<SkelRegionAttachment*>(head->attachment);
    std::vector<float> out(8);
    // Takes the bone rather than the slot, and fills four corners of two floats each. The top
    // edge, from the second corner to the third, is (-32, 55.4256): 64 long at 120 degrees.
    region->ComputeWorldVertices(head->bone, out.data(), 0, 2);
    // Bottom-left, top-left, top-right, bottom-right of the image, turned 90 degrees on the bone.
    ExpectPoints(out, {{138.9904f, 49.7872f}, {111.2776f, 33.7872f}, {79.2776f, 89.2128f}, {106.9904f, 105.2128f}});
    // The image's corners keep their texture coordinates: "head" lies at (2, 4) 64 x 32 on 256 x 128.
    const float uvs[8] = {2 / 256.f, 36 / 128.f, 2 / 256.f, 4 / 128.f, 66 / 256.f, 4 / 128.f, 66 / 256.f, 36 / 128.f};
    // Texture v grows downward, so the bottom corners have the larger value: (4 + 32) / 128.
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(region->uvs[i], uvs[i]) << i;
}

// The y-up cape values are a 10 by 10 square in the arm's space: its corner (10, 0) gives x =
// 114.3301 + 10 * 0.51764 = 119.5065. The hitbox is a square from -5 to 5 around the hip. Each
// y-down height is 100 minus the y-up one, such as 72.5 and 27.5.
TEST_F(SkelPoseTest, MeshAndBoundingBoxWorldVertices)
{
    const struct
    {
        bool yDown;
        std::vector<PosePoint> cape, flag, hitbox;
    } cases[] = {
        {false,
         {{114.3301f, 72.5f}, {119.5065f, 91.8185f}, {114.6769f, 93.1126f}, {109.5005f, 73.7941f}},
         {{110.2321f, 73.5981f}, {114.7533f, 80.9093f}, {113.5029f, 81.0039f}},
         {{108.1699f, 63.1699f}, {116.8301f, 68.1699f}, {111.8301f, 76.8301f}, {103.1699f, 71.8301f}}},
        {true,
         {{114.3301f, 27.5f}, {119.5065f, 8.1815f}, {114.6769f, 6.8874f}, {109.5005f, 26.2059f}},
         {{110.2321f, 26.4019f}, {114.7533f, 19.0907f}, {113.5029f, 18.9961f}},
         {{108.1699f, 36.8301f}, {116.8301f, 31.8301f}, {111.8301f, 23.1699f}, {103.1699f, 28.1699f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.yDown ? "y down" : "y up");
        Pose(c.yDown);
        {
            SCOPED_TRACE("unweighted mesh");
            ExpectPoints(VertexAttachmentWorld("cape"), c.cape);
        }
        {
            SCOPED_TRACE("weighted mesh");
            ExpectPoints(VertexAttachmentWorld("flag"), c.flag);
        }
        {
            SCOPED_TRACE("bounding box");
            ExpectPoints(VertexAttachmentWorld("hitbox"), c.hitbox);
        }
        SkelSkeleton::Dispose(skeleton_);
        skeleton_ = nullptr;
        SkelSkeletonData::Dispose(data_);
        data_ = nullptr;
    }
}

// The start and count are in floats of the packed result, so 2 skips one vertex and 4 asks for
// two. The stride is in floats of the output: the vertices land at out[0] and out[3].
TEST_F(SkelPoseTest, WeightedVerticesFromAStartVertexWithAStride)
{
    Pose(false);
    SkelSlot* slot = skeleton_->FindSlot("flag");
    auto* flag = static_cast<SkelVertexAttachment*>(slot->attachment);
    float out[6] = {-1, -1, -1, -1, -1, -1};
    // The last two vertices, three floats apart.
    flag->ComputeWorldVertices(slot, 2, 4, out, 0, 3);
    EXPECT_NEAR(out[0], 114.7533f, 1e-3);
    EXPECT_NEAR(out[1], 80.9093f, 1e-3);
    // Still the filler value, so the float between two vertices is left untouched for the caller's
    // own data.
    EXPECT_FLOAT_EQ(out[2], -1);
    EXPECT_NEAR(out[3], 113.5029f, 1e-3);
    EXPECT_NEAR(out[4], 81.0039f, 1e-3);
}
} // namespace

// A child at (1, 0) of a parent turned 90 degrees and scaled (2, 3), or (-2, 3) to reflect it, for
// each way of inheriting the parent's transform: the child's world matrix.
TEST_F(SkelRuntimeTest, BonesInheritThePartsOfTheParentTheirModeNames)
{
    // With scale (2, 3) the parent's matrix is {0, -3, 2, 0}, which "normal" passes on whole. The
    // child's position goes through that full matrix in every mode: (0, 2), or (0, -2) when
    // reflected. In "noRotationOrReflection" the 3 comes first because the turned parent stretches
    // by 3 along world x. With -2, "noScale" keeps the reflection (determinant -1), while
    // "noScaleOrReflection" flips the y axis back (determinant 1).
    const struct
    {
        const char* mode;
        float parentScaleX;
        PoseWorld want;
    } cases[] = {
        {"normal", 2, {0, -3, 2, 0, 0, 2}},
        {"onlyTranslation", 2, {1, 0, 0, 1, 0, 2}},
        {"noRotationOrReflection", 2, {3, 0, 0, 2, 0, 2}},
        {"noScale", 2, {0, -1, 1, 0, 0, 2}},
        {"noScaleOrReflection", 2, {0, -1, 1, 0, 0, 2}},
        {"normal", -2, {0, -3, -2, 0, 0, -2}},
        {"noScale", -2, {0, -1, -1, 0, 0, -2}},
        {"noScaleOrReflection", -2, {0, 1, -1, 0, 0, -2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " parent scale x " << c.parentScaleX);
        std::string text = R"({"bones": [{"name": "root"},
            {"name": "parent", "parent": "root", "rotation": 90, "scaleX": )" +
                           std::to_string(c.parentScaleX) + R"(, "scaleY": 3},
            {"name": "child", "parent": "parent", "x": 1, "transform": ")" +
                           c.mode + R"("}]})";
        ASSERT_NE(ReadData(text), nullptr) << json_->error;
        SkelSkeleton* skeleton = SkelSkeleton::Create(data_);
        skeleton->UpdateWorldTransform();
        const SkelBone* b = skeleton->FindBone("child");
        EXPECT_NEAR(b->a, c.want.a, 1e-4);
        EXPECT_NEAR(b->b, c.want.b, 1e-4);
        EXPECT_NEAR(b->c, c.want.c, 1e-4);
        EXPECT_NEAR(b->d, c.want.d, 1e-4);
        EXPECT_NEAR(b->worldX, c.want.x, 1e-4);
        EXPECT_NEAR(b->worldY, c.want.y, 1e-4);
        SkelSkeleton::Dispose(skeleton);
    }
}

TEST_F(SkelRuntimeTest, PointAttachmentsGiveTheirWorldPositionAndDirection)
{
    ASSERT_NE(ReadData(R"({"bones": [{"name": "root"}, {"name": "gun", "parent": "root", "x": 10, "rotation": 90}],
        "slots": [{"name": "muzzle", "bone": "gun", "attachment": "tip"}],
        "skins": {"default": {"muzzle": {"tip": {"type": "point", "x": 2, "y": 1, "rotation": 30}}}}})"),
              nullptr)
        << json_->error;
    SkelSkeleton* skeleton = SkelSkeleton::Create(data_);
    skeleton->UpdateWorldTransform();
    SkelSlot* slot = skeleton->FindSlot("muzzle");
    ASSERT_NE(slot->attachment, nullptr);
    ASSERT_EQ(slot->attachment->type, SKEL_ATTACHMENT_POINT);
    auto* point = static_cast<SkelPointAttachment*>(slot->attachment);
    float x, y;
    // The gun's quarter turn takes the local (2, 1) to (-1, 2), and adding the gun's (10, 0) gives
    // (9, 2). The direction adds the two rotations, 90 + 30 = 120.
    point->ComputeWorldPosition(slot->bone, &x, &y);
    EXPECT_NEAR(x, 9, 1e-4);
    EXPECT_NEAR(y, 2, 1e-4);
    EXPECT_NEAR(point->ComputeWorldRotation(slot->bone), 120, 1e-3);
    SkelSkeleton::Dispose(skeleton);
}
