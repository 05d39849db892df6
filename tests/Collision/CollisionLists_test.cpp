#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Error.h"
#include "CollisionScene.h"
#include "Object/Object_Class.h"

namespace
{
enum ListObject : int32_t
{
    kListWall = 0, // solid: always in the trees
    kListPlain = 1,
};

class CollisionLists : public collisionscene::CollisionScene
{
  protected:
    void SetUp() override
    {
        CollisionScene::SetUp();
        AddSprite(collisionscene::BoxSprite(16, 16));
        Objects({Obj("o_wall", 0, true), Obj("o_plain", 0)});
    }
    static int32_t EntriesIn(int32_t tree, const CollisionRect& where)
    {
        CollisionTree* t = CollisionTree_Get(tree);
        int32_t counter = 0;
        RTree_Search(t, t->root, where, &counter, nullptr, nullptr);
        return counter;
    }
};

struct ListSearchContext
{
    Instance* mover;
    int32_t visits = 0;
};

bool MoveDuringListSearch(Instance* found, void* context)
{
    auto* c = static_cast<ListSearchContext*>(context);
    ++c->visits;
    c->mover->SetPosition(500, 500);
    Compute_BoundingBox(c->mover, true);
    return found != nullptr;
}
} // namespace

TEST_F(CollisionLists, AnEntryLeavesTheTreeItWasInsertedInto)
{
    const CollisionRect everywhere{-1e9f, -1e9f, 1e9f, 1e9f};
    Instance* wall = Make(kListWall, 0, 0);
    ASSERT_TRUE(CollisionTree_Holds(wall));
    ASSERT_EQ(EntriesIn(0, everywhere), 1);

    // A layer move changes the class; the next box update moves the entry across.
    OnLayer(wall, LAYER_PASS_GUI);
    EXPECT_EQ(CollisionTree_IndexFor(wall), 1);
    wall->SetPosition(10, 0);
    CollisionTree_FlushPending();
    EXPECT_EQ(EntriesIn(0, everywhere), 0);
    EXPECT_EQ(EntriesIn(1, everywhere), 1);

    // Removal after a layer move but before any box update still finds the old tree's entry.
    OnLayer(wall, LAYER_PASS_ROOM);
    CollisionTree_Remove(wall);
    EXPECT_EQ(EntriesIn(1, everywhere), 0);
    EXPECT_FALSE(CollisionTree_Holds(wall));

    // The destructor's removal leaves nothing behind, whatever the class did meanwhile.
    Instance* other = Make(kListWall, 40, 0);
    OnLayer(other, LAYER_PASS_GUI_GUI);
    m_room.RemoveInstanceFromLists(other);
    delete other;
    for (int32_t t = 0; t < COLLISION_TREE_CLASSES; ++t)
        EXPECT_EQ(EntriesIn(t, everywhere), 0) << "tree " << t;
}

TEST_F(CollisionLists, AnInstanceMovedToNaNIsStillRemoved)
{
    Instance* wall = Make(kListWall, 0, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        ErrorQuietScope quiet;
        wall->SetPosition(nan, nan);
        CollisionTree_FlushPending();
        EXPECT_TRUE(Error_IsMarked()) << "the invalid box is reported";
    }
    ASSERT_TRUE(std::isnan(wall->bbox[0]));
    EXPECT_TRUE(CollisionTree_Holds(wall)) << "the tree keeps the last good box";
    CollisionTree_Remove(wall);
    EXPECT_FALSE(CollisionTree_Holds(wall));
}

TEST_F(CollisionLists, AnUpdateAskedForDuringASearchIsSkipped)
{
    Instance* wall = Make(kListWall, 0, 0);
    CollisionTree* tree = CollisionTree_Get(0);
    ListSearchContext context{wall};
    tree->searching = true;
    RTree_Search(tree, tree->root, {0, 0, 16, 16}, nullptr, MoveDuringListSearch, &context);
    tree->searching = false;
    EXPECT_EQ(context.visits, 1);
    EXPECT_EQ(EntriesIn(0, {0, 0, 16, 16}), 1) << "the entry kept its old box";
    EXPECT_TRUE(CollisionTree_IsPending(wall));
    CollisionTree_FlushPending();
    EXPECT_EQ(EntriesIn(0, {0, 0, 16, 16}), 0);
    EXPECT_EQ(EntriesIn(0, {500, 500, 516, 516}), 1);
}

TEST_F(CollisionLists, AdmissionAndRebuild)
{
    Instance* wall = Make(kListWall, 0, 0);
    Instance* plain = Make(kListPlain, 40, 0);
    EXPECT_TRUE(CollisionTree_Holds(wall));
    EXPECT_FALSE(CollisionTree_Holds(plain)) << "neither solid nor a target";
    EXPECT_FALSE(CollisionTree_IsPending(plain));

    // Deactivation takes an instance out; activation brings it back at the next flush.
    wall->Deactivate();
    EXPECT_FALSE(CollisionTree_Holds(wall));
    wall->Activate();
    CollisionTree_FlushPending();
    EXPECT_TRUE(CollisionTree_Holds(wall));

    // A rebuild clears the target marks and puts every admitted instance back.
    Object_Get(kListPlain)->MarkCollisionTarget();
    plain->SetPosition(41, 0);
    CollisionTree_FlushPending();
    EXPECT_TRUE(CollisionTree_Holds(plain));
    const int32_t rebuilds = CollisionTree_RebuildCount();
    CollisionTree_Rebuild(true);
    EXPECT_EQ(CollisionTree_RebuildCount(), rebuilds + 1);
    EXPECT_TRUE(CollisionTree_Holds(wall));
    EXPECT_FALSE(CollisionTree_Holds(plain));
}

// Each list hands back its own instances, newest first, through their links: the moved list to the
// collision phase, the keep list onto the moved list, the pending list to the box update.
TEST_F(CollisionLists, EachListHandsBackItsOwnInstances)
{
    const CollisionRect farRight{190, -1, 230, 20};
    std::vector<Instance*> made;
    for (int32_t n = 0; n < 4; ++n)
        made.push_back(Make(n % 2 == 0 ? kListWall : kListPlain, 40.0f * static_cast<float>(n), 0));
    CollisionTree_ClearMoved();
    auto drainMoved = []
    {
        std::vector<Instance*> order;
        while (Instance* first = CollisionTree_FirstMoved())
        {
            order.push_back(first);
            CollisionTree_UnlinkMoved(first);
        }
        return order;
    };

    for (Instance* i : made)
        CollisionTree_PushMoved(i);
    EXPECT_EQ(drainMoved(), (std::vector<Instance*>{made[3], made[2], made[1], made[0]}));

    CollisionTree_PushKept(made[1]);
    CollisionTree_PushKept(made[2]);
    CollisionTree_PushMoved(made[0]);
    CollisionTree_RestoreKept();
    EXPECT_EQ(drainMoved(), (std::vector<Instance*>{made[1], made[2], made[0]}));

    // A solid instance moved waits on the pending list; the flush moves its entry.
    made[2]->SetPosition(200, 0);
    EXPECT_TRUE(CollisionTree_IsPending(made[2]));
    EXPECT_EQ(EntriesIn(0, farRight), 0);
    CollisionTree_FlushPending();
    EXPECT_FALSE(CollisionTree_IsPending(made[2]));
    EXPECT_EQ(made[2]->bbox[0], 200);
    EXPECT_EQ(EntriesIn(0, farRight), 1);
}
