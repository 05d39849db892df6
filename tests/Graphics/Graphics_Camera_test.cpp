// Cameras: following a target within borders, speeds and the room, the rebuild points, the manager's
// ids and active camera, and the cameras' block of a saved game.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Buffer/IBuffer.h"
#include "EngineReset.h"
#include "Graphics/Graphics_Camera.h"
#include "Instance/Instance.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "ScriptTest.h"

namespace
{
// Gives each test an empty camera manager and a current room of 800 by 600, the size that the
// clamping cases count on.
class Camera : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The manager's cameras are static and would outlive a test; tests that expect ids 0, 1
        // and 2 need the slots empty.
        CCameraManager::FreeAll();
        m_room.m_width = 800;
        m_room.m_height = 600;
        Run_SetRoom(&m_room);
    }
    void TearDown() override
    {
        // The room is a member of the fixture, so the global pointer to it is cleared before the
        // fixture is destroyed.
        Run_SetRoom(nullptr);
        CCameraManager::FreeAll();
    }
    // A camera showing (x, y, w, h) that follows a new instance at (ix, iy).
    CCamera* Following(float x, float y, float w, float h, float border, float speed, float ix, float iy)
    {
        CCamera* camera = CCameraManager::GetCamera(CCameraManager::CreateCamera());
        camera->viewX = x, camera->viewY = y, camera->viewWidth = w, camera->viewHeight = h;
        camera->borderX = camera->borderY = border;
        camera->speedX = camera->speedY = speed;
        // The instance and the camera's target get the same id, and the counter moves on
        // afterwards, so a second call in one test makes a target of its own.
        m_target = new Instance(m_nextId, -1, false, ix, iy);
        m_target->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
        camera->target = m_nextId++;
        // Builds the matrices for the starting position, before any following has taken place.
        camera->Rebuild();
        return camera;
    }
    EngineReset m_reset;
    CRoom m_room;
    Instance* m_target = nullptr;
    int32_t m_nextId = 100001;
};

TEST_F(Camera, FollowingKeepsTheTargetWithinTheBordersAndTheRoom)
{
    struct Case
    {
        const char* what;
        float x, w, border, speed, targetX;
        float expectedX;
    };
    // Speed -1 sets no limit. A view from 100 to 300 with the target at 350.7 moves to 350 - 200 =
    // 150. With a border of 30 the band ends at 270, so a target at 280 pushes the view by 10. A
    // view 1000 wide in the 800 room ends at 800 - 1000 = -200, because the right-hand clamp is
    // applied after the one to 0. At speed 15 the view wants to reach 500 but gets to 115.
    const Case cases[] = {
        {"inside: nothing moves", 100, 200, 0, -1, 150.7f, 100},
        {"past the right edge: floored onto it", 100, 200, 0, -1, 350.7f, 150},
        {"past the left edge", 100, 200, 0, -1, 40.2f, 40},
        {"inside the border band", 100, 200, 30, -1, 280, 110},
        {"twice the border covers the view: centred", 100, 200, 100, -1, 250, 150},
        {"wider than the room: the upper clamp wins", 0, 1000, 0, -1, 500, -200},
        {"speed 0 freezes the view", 100, 200, 0, 0, 700, 100},
        {"speed limits the step", 100, 200, 0, 15, 700, 115},
        {"clamped at the room's left", 100, 200, 0, -1, -50, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Vertically the target sits at 150, the middle of a view from 100 to 200, so y stays at
        // 100 in each case, even where the border makes the view centre itself.
        CCamera* camera = Following(c.x, 100, c.w, 100, c.border, c.speed, c.targetX, 150);
        camera->Update();
        EXPECT_FLOAT_EQ(camera->GetViewX(), c.expectedX);
        EXPECT_FLOAT_EQ(camera->GetViewY(), 100);
        // The matrices follow the new position: the view centre maps to the origin.
        const Matrix vp = camera->GetViewProjMat();
        const float cx = c.expectedX + c.w / 2;
        // The x result of the point (cx, 150, 0) as a row vector: elements 0, 4 and 12 are used,
        // and element 8 drops out because z is 0.
        EXPECT_NEAR(cx * vp[0] + 150 * vp[4] + vp[12], 0, 1e-4);
    }
}

TEST_F(Camera, ADeadOrMissingTargetIsNotFollowed)
{
    CCamera* camera = Following(100, 100, 200, 100, 0, -1, 700, 150);
    // Followed, a target at 700 would pull the view to 500, so an x still at 100 shows that the
    // deactivated instance was passed over. The id 123456 below belongs to no instance made here.
    m_target->m_instanceFlags |= INSTANCE_DEACTIVATED;
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetViewX(), 100);
    camera->target = 123456;
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetViewX(), 100);
}

TEST_F(Camera, RebuildsHappenAtTheRebuildPointsOnly)
{
    CCamera* camera = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    camera->viewWidth = 200, camera->viewHeight = 100;
    camera->Rebuild();
    const Matrix before = camera->GetViewMat();
    // The setter changes the stored position at once, while the matrices keep their old values
    // until Update or Rebuild runs.
    camera->SetViewX(50);
    camera->SetRebuild();
    EXPECT_FLOAT_EQ(camera->GetViewX(), 50);
    EXPECT_EQ(std::memcmp(camera->GetViewMat().m, before.m, sizeof before.m), 0) << "not rebuilt yet";
    camera->Update();
    EXPECT_FALSE(camera->NeedsRebuild());
    EXPECT_FLOAT_EQ(camera->GetViewMat()[12], -150) << "centre x 150 at the origin";

    // A perspective projection (element 11) is kept by later rebuilds.
    Matrix projection = camera->GetProjMat();
    // A nonzero element 11 makes w depend on z, which is what the camera takes as a perspective
    // projection and so as not 2D.
    projection[11] = 1;
    camera->SetProjMat(projection);
    EXPECT_FALSE(camera->Is2D());
    camera->SetViewX(0);
    camera->Rebuild();
    EXPECT_NE(camera->GetProjMat()[11], 0);
    EXPECT_FLOAT_EQ(camera->GetViewMat()[14], 200) << "the eye stands back by the view width";
    EXPECT_FALSE(camera->Is2D());
}

TEST_F(Camera, ASingularMatrixHasNoInverse)
{
    CCamera* camera = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    Matrix zero;
    std::memset(zero.m, 0, sizeof zero.m);
    // A zero view matrix makes the view-projection product zero too, so neither has an inverse.
    // Reading the inverse still gives a usable matrix, the identity, whose first element is 1 and
    // not 0.
    camera->SetViewMat(zero);
    EXPECT_FALSE(camera->HasInverseView());
    EXPECT_FALSE(camera->HasInverseViewProjection());
    const Matrix inverse = camera->GetInvViewMat();
    EXPECT_EQ(inverse[0], 1) << "the identity, not the matrix itself";
    camera->SetViewMat(Matrix_Identity());
    EXPECT_TRUE(camera->HasInverseView());
}

TEST_F(Camera, TheManagerHandsOutSlotsAndForgetsDestroyedCameras)
{
    const int32_t a = CCameraManager::CreateCamera();
    const int32_t b = CCameraManager::CreateCamera();
    const int32_t c = CCameraManager::CreateCamera();
    EXPECT_EQ((std::vector<int32_t>{a, b, c}), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(CCameraManager::Capacity(), 4) << "the slot array doubles";
    CCameraManager::SetActiveCamera(b);
    // Destroying the active camera also clears the active one, so no pointer to a freed camera is
    // handed out.
    CCameraManager::DestroyCamera(b);
    EXPECT_EQ(CCameraManager::GetActiveCamera(), nullptr);
    EXPECT_EQ(CCameraManager::GetCamera(b), nullptr);
    EXPECT_EQ(CCameraManager::CreateCamera(), b) << "a free slot is taken again";
    CCameraManager::SetActiveCamera(-1);
    EXPECT_EQ(CCameraManager::GetActiveCamera(), nullptr);
    // An id without a camera is ignored; the three left are the first, the third and the one made
    // again in the freed slot.
    CCameraManager::DestroyCamera(99);
    EXPECT_EQ(CCameraManager::Count(), 3);
}

TEST_F(Camera, TheSavedBlockRoundTrips)
{
    CCamera* first = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    // The values differ from one another almost throughout, so two fields swapped between writing
    // and reading would show up below.
    first->viewX = 10, first->viewY = 20, first->viewWidth = 300, first->viewHeight = 200, first->angle = 15;
    first->speedX = 4, first->speedY = -1, first->borderX = 8, first->borderY = 9, first->target = 3;
    first->Rebuild();
    first->SetBeginScript(RValue::MakeReal(5));
    CCameraManager::CreateCamera();
    CCamera* third = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    third->viewWidth = 64, third->viewHeight = 32;
    third->SetRebuild();
    // Leaves a hole at slot 1. The block has to bring the cameras back under ids 0 and 2 and not
    // pack them together, since targets and scripts refer to cameras by id.
    CCameraManager::DestroyCamera(1);

    IBuffer buffer;
    CCameraManager::Serialise(&buffer);
    // Copied before FreeAll, which ends the life of the camera that `first` points to.
    const Matrix view = first->GetViewMat();
    CCameraManager::FreeAll();
    // A camera already standing in slot 0 must give way to the loaded one, so the count afterwards
    // is 2 and not 3.
    CCameraManager::CreateCamera();
    // Writing left the position at the end of the block; reading has to start from its beginning.
    buffer.Seek(0, 0);
    ASSERT_TRUE(CCameraManager::Deserialise(&buffer));

    EXPECT_EQ(CCameraManager::Count(), 2);
    EXPECT_EQ(CCameraManager::GetCamera(1), nullptr);
    const CCamera* a = CCameraManager::GetCamera(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((std::vector<float>{a->viewX, a->viewY, a->viewWidth, a->viewHeight, a->angle, a->speedX, a->speedY,
                                  a->borderX, a->borderY}),
              (std::vector<float>{10, 20, 300, 200, 15, 4, -1, 8, 9}));
    EXPECT_EQ(a->target, 3);
    EXPECT_EQ(a->GetBeginScript().val, 5);
    EXPECT_EQ(a->GetEndScript().val, -1);
    EXPECT_EQ(std::memcmp(a->GetViewMat().m, view.m, sizeof view.m), 0);
    const CCamera* c = CCameraManager::GetCamera(2);
    ASSERT_NE(c, nullptr);
    // The pending rebuild is saved too, so the third camera still gets its matrices at its next
    // rebuild point.
    EXPECT_TRUE(c->NeedsRebuild());
}

TEST_F(Camera, ADamagedSavedBlockIsRefusedAndChangesNothing)
{
    CCameraManager::CreateCamera();
    IBuffer good;
    CCameraManager::Serialise(&good);
    const int32_t size = good.m_usedSize;
    auto word = [](int32_t v)
    {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    const std::vector<uint8_t> whole(good.m_data, good.m_data + size);
    // Returns a copy of the good block with the four bytes at offset `at` replaced, so each
    // damaged case has a single wrong word.
    auto patched = [&](size_t at, int32_t value)
    {
        std::vector<uint8_t> b = whole;
        const std::vector<uint8_t> w = word(value);
        std::copy(w.begin(), w.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The offsets used are 0 for the slot count, 4 for the presence word of the first slot and 8
    // for that camera's id.
    const Case cases[] = {
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 5)},
        {"a slot count beyond the bytes", patched(0, 1000000)},
        {"a negative slot count", patched(0, -3)},
        {"a presence word that is no flag", patched(4, 7)},
        {"a negative id", patched(8, -4)},
        {"an id beyond any capacity", patched(8, 0x7FFFFFF0)},
        {"nothing at all", {}},
    };
    // Made after the block was written, so the manager holds two cameras and the block only one. A
    // load that went through, even in part, would change the count or lose this camera.
    CCamera* kept = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    kept->viewX = 77;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = c.bytes;
        IBuffer buffer(bytes.empty() ? nullptr : bytes.data(), static_cast<int32_t>(bytes.size()), buffer_fixed, 1,
                       false);
        EXPECT_FALSE(CCameraManager::Deserialise(&buffer));
        EXPECT_EQ(CCameraManager::Count(), 2);
        // The same pointer and not merely an equal camera: a block has to be checked in full
        // before any existing camera is freed.
        EXPECT_EQ(CCameraManager::GetCamera(kept->id), kept);
        EXPECT_FLOAT_EQ(kept->viewX, 77);
    }

    // A valid block naming a high id grows the slots to that id + 16.
    std::vector<uint8_t> high = patched(8, 40);
    IBuffer buffer(high.data(), static_cast<int32_t>(high.size()), buffer_fixed, 1, false);
    // The word at offset 8 is the one refused above for -4 and 0x7FFFFFF0; with 40 the block
    // loads, and the capacity becomes 40 + 16 = 56.
    ASSERT_TRUE(CCameraManager::Deserialise(&buffer));
    EXPECT_NE(CCameraManager::GetCamera(40), nullptr);
    EXPECT_EQ(CCameraManager::Capacity(), 56);
}

TEST_F(Camera, ScriptsMustBeScriptReferences)
{
    CCamera* camera = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    // The error text starts with the function name passed in, and the refused value leaves the
    // script at -1.
    EXPECT_EQ(ErrorOf([&] { camera->SetUpdateScript(Str("nope"), "camera_set_update_script"); }),
              "camera_set_update_script :: invalid script reference");
    EXPECT_EQ(camera->GetUpdateScript().val, -1);
    EXPECT_FALSE(camera->CallScript(camera->GetUpdateScript())) << "-1 runs nothing";
    camera->SetUpdateScript(RValue::MakeReal(3));
    // StartRoom has not run in this test, so there is no instance to run the script on; the call
    // still returns true, unlike the one for -1.
    EXPECT_TRUE(camera->CallScript(camera->GetUpdateScript())) << "counts as run without a script instance";
}
} // namespace

namespace
{
TEST_F(Camera, ARoomsEndDestroysItsClonesUnlessKept)
{
    const int32_t dataFile = CCameraManager::CreateCamera();
    // Marks where the cameras made so far end, so the first camera stands for one from the data
    // file and the later ones for cameras made while running.
    CCameraManager::SetFirstUserSlotToLastFound();
    CCameraManager::GetCamera(dataFile)->keep = true;
    const int32_t kept = CCameraManager::CloneCamera(dataFile);
    const int32_t dropped = CCameraManager::CloneCamera(dataFile);
    // Both clones took keep = true from their template; clearing it on this one makes it the only
    // clone that the end of the room may destroy.
    CCameraManager::GetCamera(dropped)->keep = false;
    const int32_t script = CCameraManager::CreateCamera();
    EXPECT_TRUE(CCameraManager::GetCamera(kept)->madeForRoom);
    EXPECT_TRUE(CCameraManager::GetCamera(kept)->keep) << "keep comes from the template camera";
    // Without a camera to copy the result is -1, which is no slot.
    EXPECT_EQ(CCameraManager::CloneCamera(77), -1);

    // The instance that camera scripts run on exists only between StartRoom and EndRoom.
    CCameraManager::StartRoom(&m_room);
    EXPECT_NE(CCameraManager::GetScriptInstance(), nullptr);
    CCameraManager::EndRoom();
    EXPECT_EQ(CCameraManager::GetScriptInstance(), nullptr);
    EXPECT_NE(CCameraManager::GetCamera(dataFile), nullptr);
    EXPECT_NE(CCameraManager::GetCamera(kept), nullptr);
    EXPECT_EQ(CCameraManager::GetCamera(dropped), nullptr);
    EXPECT_NE(CCameraManager::GetCamera(script), nullptr) << "cameras made by scripts live on";
}
} // namespace
