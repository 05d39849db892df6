// The box of a posed skeleton that sprite boxes take: region corners and mesh vertices, truncated
// toward zero; other attachment kinds add nothing.
#include <gtest/gtest.h>

#include <vector>

#include "Animation/Runtime/SkelSkeleton.h"
#include "SkelRuntimeTest.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// A 20 x 10 region on a bone at (10.6, -3.4), a mesh on the root reaching (-30.7, 7.9) and a
// bounding box far away.
constexpr char kSkeletonBoundsJson[] = R"({
"skeleton": {"hash": "b", "spine": "3.8.99"},
"bones": [{"name": "root"}, {"name": "hip", "parent": "root", "x": 10.6, "y": -3.4}],
"slots": [
  {"name": "body", "bone": "hip", "attachment": "body"},
  {"name": "cape", "bone": "root", "attachment": "cape"},
  {"name": "hitbox", "bone": "hip", "attachment": "hitbox"}
],
"skins": [{"name": "default", "attachments": {
  "body": {"body": {"width": 20, "height": 10}},
  "cape": {"cape": {"type": "mesh", "path": "body", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                    "vertices": [-30.7, 0, -25, 0, -25, 7.9], "hull": 3}},
  "hitbox": {"hitbox": {"type": "boundingbox", "vertexCount": 2, "vertices": [1000, 1000, -1000, -1000]}}
}}]
})";
} // namespace

TEST_F(SkelRuntimeTest, SkeletonBoundsTakeRegionsAndMeshesTruncated)
{
    ASSERT_NE(ReadData(kSkeletonBoundsJson), nullptr);
    SkelSkeleton* skeleton = SkelSkeleton::Create(data_);
    skeleton->UpdateWorldTransform();
    float bounds[4];
    ASSERT_TRUE(Skeleton_GetBounds(skeleton, bounds));
    EXPECT_EQ(std::vector<float>(bounds, bounds + 4), (std::vector<float>{-30, -8, 20, 7}));
    // Without attachments nothing contributes.
    for (int i = 0; i < skeleton->slots.Size(); ++i)
        skeleton->slots[i]->attachment = nullptr;
    EXPECT_FALSE(Skeleton_GetBounds(skeleton, bounds));
    EXPECT_FALSE(Skeleton_GetBounds(nullptr, bounds));
    SkelSkeleton::Dispose(skeleton);
}
