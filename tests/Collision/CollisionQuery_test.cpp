/*
 * Checks the collision query commands against hand-placed scenes and against a linear walk over
 * the instances. The fixture builds six objects over three sprites of different collision kinds,
 * and each test places instances, asks queries and checks which instance or set comes back. In the
 * fixed scenes the expected answer follows from 16-pixel boxes and their positions. In the random
 * scene the linear functions are the reference, and instances keep moving between rounds so that
 * the trees have to follow. The counting test covers destroyed, changed and deactivated instances,
 * whose state can run ahead of the room's lists.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "Code/Code_Error.h"
#include "Collision/Collision_Query.h"
#include "CollisionScene.h"
#include "Instance/Instance_Collision.h"
#include "Object/Object_Class.h"
#include "ScriptTest.h"
#include "Support/DS_List.h"

namespace
{
enum QueryObject : int32_t
{
    // The values are positions in the Objects list built by SetUp, so the two orders have to
    // change together.
    kQueryCaller = 0,
    kQueryTarget = 1,
    kQueryChild = 2, // child of kQueryTarget
    kQueryEmpty = 3,
    kQueryWall = 4,  // solid
    kQueryMover = 5, // collision event with kQueryWall
};

class CollisionQuery : public collisionscene::CollisionScene
{
  protected:
    void SetUp() override
    {
        CollisionScene::SetUp();
        // Sprites are numbered 0 to 2 in the order added, and the object list refers to them by
        // that number. The mask of sprite 1 leaves out the pixels where x + y divides by 3: (1, 2)
        // is clear and (1, 1) is set.
        AddSprite(collisionscene::BoxSprite(16, 16));
        AddSprite(collisionscene::BoxSprite(16, 16, SPRITE_COLLISION_PRECISE),
                  collisionscene::MaskBits(16, 16, [](int32_t x, int32_t y) { return (x + y) % 3 != 0; }));
        AddSprite(collisionscene::BoxSprite(16, 16, 2));
        Objects({Obj("o_caller", 0), Obj("o_target", 0), Obj("o_child", 1, false, kQueryTarget), Obj("o_empty", 0),
                 Obj("o_wall", 0, true), Obj("o_mover", 2, false, -1, {{4, kQueryWall, -1}})});
    }
    static std::set<Instance*> Hits(const CDsList& list)
    {
        // A set drops the order, since the tree and the linear walk may report the same instances
        // in different sequences. It also folds repeats, so an instance listed twice compares
        // equal to one listed once.
        std::set<Instance*> hits;
        for (int32_t i = 0; i < list.Size(); ++i)
            hits.insert(static_cast<Instance*>(list.GetItem(i)->ptr));
        return hits;
    }
};
} // namespace

TEST_F(CollisionQuery, TargetsEnterTheTreesWhenAQueryFirstNeedsThem)
{
    Instance* caller = Make(kQueryCaller, 0, 0);
    EXPECT_FALSE(Command_PlaceMeeting(caller, kQueryEmpty, 0, 0));
    // With no instance of the object to find, the query puts nothing into tree 0 and leaves the
    // object unmarked.
    EXPECT_EQ(CollisionTree_Get(0)->root->count, 0);
    EXPECT_EQ(Object_Get(kQueryEmpty)->m_flags & OBJECT_COLLISION_TARGET, 0);

    Instance* parent = Make(kQueryTarget, 40, 0);
    Instance* child = Make(kQueryChild, 80, 0);
    EXPECT_FALSE(CollisionTree_Holds(parent));
    // The box asked about spans x 70 to 86: it meets the child at 80 to 96 and not the parent at
    // 40 to 56. Asking for the parent object marks the child object too and brings the instances
    // of both into the trees.
    EXPECT_EQ(Command_InstancePlace(caller, kQueryTarget, nullptr, 70, 0), child);
    EXPECT_NE(Object_Get(kQueryTarget)->m_flags & OBJECT_COLLISION_TARGET, 0);
    EXPECT_NE(Object_Get(kQueryChild)->m_flags & OBJECT_COLLISION_TARGET, 0);
    EXPECT_TRUE(CollisionTree_Holds(parent));
    EXPECT_TRUE(CollisionTree_Holds(child));
    // The query asks about (70, 0) but must not leave the caller there.
    EXPECT_EQ(caller->x, 0);

    // Later queries go through the tree, which follows the instances' moves.
    parent->SetPosition(300, 300);
    EXPECT_EQ(CollisionTree_PrepareTarget(kQueryTarget), CollisionPath::Tree);
    // A caller box at 305 to 321 meets the parent's new place at 300 to 316. The query after it
    // asks at the place the parent left and has to find nothing.
    EXPECT_EQ(Command_InstancePlace(caller, kQueryTarget, nullptr, 305, 305), parent);
    EXPECT_EQ(Command_InstancePlace(caller, kQueryTarget, nullptr, 40, 0), nullptr);
    // The child covers y 0 to 16, so a caller at y 10 overlaps it by 6 rows. At x 120 the caller
    // starts 24 pixels past the child's right edge at 96.
    EXPECT_FALSE(Command_PlaceEmpty(caller, kQueryChild, 80, 10));
    EXPECT_TRUE(Command_PlaceEmpty(caller, kQueryChild, 120, 10));
}

TEST_F(CollisionQuery, ClassesNotmeAndNonInstanceCallers)
{
    Instance* caller = Make(kQueryCaller, 0, 0);
    Instance* gui = Make(kQueryTarget, 40, 0);
    OnLayer(gui, LAYER_PASS_GUI);
    Instance* wall = Make(kQueryWall, 100, 0);
    // The caller is in class 0, while the instance on the GUI layer is found under class 1. The
    // rectangle and line commands take a class and miss it under 0; the point and ellipse commands
    // take none and do find it.
    const int32_t cls = CollisionTree_ClassOfCaller(caller);
    EXPECT_EQ(cls, 0);
    EXPECT_EQ(Command_CollisionRectangle(caller, cls, kQueryTarget, false, false, nullptr, 30, 0, 60, 10), nullptr);
    EXPECT_EQ(Command_CollisionLine(caller, cls, kQueryTarget, false, false, nullptr, 30, 5, 60, 5), nullptr);
    EXPECT_EQ(Command_CollisionPoint(caller, kQueryTarget, false, false, nullptr, 45, 5), gui);
    EXPECT_EQ(Command_CollisionEllipse(caller, kQueryTarget, false, false, nullptr, 38, 0, 50, 10), gui);
    EXPECT_EQ(Command_CollisionRectangle(caller, 1, kQueryTarget, false, false, nullptr, 30, 0, 60, 10), gui);

    // notme with the caller's own id finds nothing; without notme the caller finds itself.
    EXPECT_EQ(Command_CollisionRectangle(caller, cls, caller->m_id, false, true, nullptr, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(Command_CollisionRectangle(caller, cls, caller->m_id, false, false, nullptr, 0, 0, 10, 10), caller);
    EXPECT_EQ(Command_CollisionPoint(caller, -3, false, true, nullptr, 5, 5), nullptr);
    // The box at 95 to 111 runs into the solid wall at 100 to 116.
    EXPECT_FALSE(Command_PlaceFree(caller, 95, 0));
    EXPECT_TRUE(Command_PlaceFree(wall, 100, 0)) << "a solid caller does not block itself";

    struct Case
    {
        const char* name;
        std::function<bool()> neutral;
    } cases[] = {
        {"instance_place", [] { return Command_InstancePlace(nullptr, -3, nullptr, 100, 0) == nullptr; }},
        {"place_empty", [] { return Command_PlaceEmpty(nullptr, -3, 100, 0); }},
        {"place_free", [] { return Command_PlaceFree(nullptr, 100, 0); }},
        {"place_meeting", [] { return !Command_PlaceMeeting(nullptr, -3, 100, 0); }},
    };
    for (const Case& c : cases)
    {
        ErrorQuietScope quiet;
        // Clearing the mark before each call keeps an error left by the previous case from
        // satisfying the check below. A command has to do both things for a null caller: give its
        // no-collision answer and mark an error.
        Error_ClearMarked();
        EXPECT_TRUE(c.neutral()) << c.name;
        EXPECT_TRUE(Error_IsMarked()) << c.name;
    }
    EXPECT_EQ(ErrorOf([] { Command_PlaceFree(nullptr, 0, 0); }), "current self is not an instance");
}

TEST_F(CollisionQuery, TreeAndLinearAnswersAgreeInARandomScene)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(0, 800);
    std::vector<Instance*> all;
    const int32_t objects[] = {kQueryTarget, kQueryChild, kQueryWall, kQueryMover, kQueryCaller};
    for (int32_t n = 0; n < 300; ++n)
    {
        Instance* i = Make(objects[rng() % 5], pos(rng), pos(rng));
        if (rng() % 7 == 0) i->SetImageAngle(static_cast<float>(rng() % 360));
        if (rng() % 11 == 0) OnLayer(i, LAYER_PASS_GUI);
        all.push_back(i);
    }
    Instance* caller = all[0];
    // These sums count the linear results. They need the floors checked at the end, because two
    // searches that both find nothing would agree as well.
    size_t rectangleHits = 0, lineHits = 0, placeHits = 0;
    // The mix holds -3 for every instance, a parent and its child, plain objects, one instance id
    // and an object without instances.
    const int32_t targets[] = {-3, kQueryTarget, kQueryChild, kQueryWall, kQueryMover, all[5]->m_id, kQueryEmpty};
    for (int32_t round = 0; round < 60; ++round)
    {
        // Some instances move between the queries.
        for (int32_t m = 0; m < 10; ++m)
            all[rng() % all.size()]->SetPosition(pos(rng), pos(rng));
        // A quarter of a 0 to 800 draw, less 100, shifts the second corner by -100 to 100, so the
        // corners come in either order: x1 = 400 with a draw of 200 gives x2 = 350.
        const float x1 = pos(rng), y1 = pos(rng), x2 = x1 + pos(rng) / 4 - 100, y2 = y1 + pos(rng) / 4 - 100;
        for (int32_t target : targets)
            for (int32_t cls = 0; cls < 2; ++cls)
                for (bool precise : {false, true})
                {
                    CDsList treeList, linearList;
                    Command_CollisionRectangle(caller, cls, target, precise, true, &treeList, x1, y1, x2, y2);
                    Collision_LinearRectangle(caller, cls, target, precise, true, &linearList, x1, y1, x2, y2);
                    EXPECT_EQ(Hits(treeList), Hits(linearList)) << "rectangle " << round << " " << target;
                    rectangleHits += Hits(linearList).size();
                    // Without a list the command returns one instance or null. Only found or not
                    // found is compared, since which hit comes first depends on the search order.
                    const bool treeFound =
                        Command_CollisionRectangle(caller, cls, target, precise, true, nullptr, x1, y1, x2, y2);
                    EXPECT_EQ(treeFound, !Hits(linearList).empty());

                    CDsList treeLine, linearLine;
                    Command_CollisionLine(caller, cls, target, precise, true, &treeLine, x1, y1, x2, y2);
                    Collision_LinearLine(caller, cls, target, precise, true, &linearLine, x1, y1, x2, y2);
                    EXPECT_EQ(Hits(treeLine), Hits(linearLine)) << "line " << round << " " << target;
                    lineHits += Hits(linearLine).size();
                }
        for (int32_t target : targets)
        {
            CDsList treePlace, linearPlace;
            Command_InstancePlace(caller, target, &treePlace, x1, y1);
            Collision_LinearPlace(caller, target, &linearPlace, x1, y1);
            EXPECT_EQ(Hits(treePlace), Hits(linearPlace)) << "place " << round << " " << target;
            placeHits += Hits(linearPlace).size();
            EXPECT_EQ(Command_PlaceEmpty(caller, target, x1, y1), Hits(linearPlace).empty());
        }
        // place_free on the tree against the walk that rollback play uses.
        const bool treeFree = Command_PlaceFree(caller, x1, y1);
        Rollback_SetGameOn(true);
        const bool linearFree = Command_PlaceFree(caller, x1, y1);
        // Switched off before the next round, whose first place_free has to be the tree's answer
        // again.
        Rollback_SetGameOn(false);
        EXPECT_EQ(treeFree, linearFree) << "place_free " << round;
    }
    // The queries met plenty, and the object targets went through the trees.
    EXPECT_GT(rectangleHits, 200u);
    EXPECT_GT(lineHits, 100u);
    EXPECT_GT(placeHits, 20u);
    for (int32_t target : {-3, static_cast<int32_t>(kQueryTarget), static_cast<int32_t>(kQueryWall)})
        EXPECT_EQ(CollisionTree_PrepareTarget(target), CollisionPath::Tree);
}

TEST_F(CollisionQuery, CountingAndNearest)
{
    Instance* a = Make(kQueryTarget, 0, 0);
    Instance* b = Make(kQueryChild, 10, 0);
    Instance* c = Make(kQueryChild, -10, 0);
    Instance* gone = Make(kQueryTarget, 50, 50);
    Command_InstanceDestroy(gone);
    EXPECT_EQ(Command_InstanceNumber(-3), 3);
    // A parent object counts its children's instances as well: a, b and c. The destroyed instance
    // is already left out.
    EXPECT_EQ(Command_InstanceNumber(kQueryTarget), 3);
    EXPECT_EQ(Command_InstanceNumber(kQueryChild), 2);
    EXPECT_EQ(Command_InstanceNumber(a->m_id), 1);
    EXPECT_EQ(Command_InstanceNumber(gone->m_id), 0);
    EXPECT_EQ(Command_InstanceNumber(-7), 0);

    // Ties keep walk order (b before c); the instance at the point can be the answer; ids find
    // nothing.
    EXPECT_EQ(Command_InstanceNearest(kQueryChild, 0, 0), b);
    // Both children lie 10 pixels from the origin, so the furthest search must keep the first one
    // it met and not replace it with an equal one.
    EXPECT_EQ(Command_InstanceFurthest(kQueryChild, 0, 0), b);
    EXPECT_EQ(Command_InstanceNearest(-3, -10, 0), c);
    EXPECT_EQ(Command_InstanceFurthest(-3, 0, 0), b);
    EXPECT_EQ(Command_InstanceNearest(c->m_id, 0, 0), nullptr);

    // A pending object change counts for the new object at once (and for the old one until the
    // lists follow).
    Command_InstanceChange(a, kQueryWall, false);
    EXPECT_EQ(Command_InstanceNumber(kQueryWall), 1);
    // A deactivated instance no longer counts; once asked back it counts again before the lists move.
    b->Deactivate();
    // This update applies the deactivation. No second update follows the Activate below, so the
    // count of 2 there has to take the pending request into account.
    m_room.UpdateActivation();
    EXPECT_EQ(Command_InstanceNumber(kQueryChild), 1);
    b->Activate();
    EXPECT_EQ(Command_InstanceNumber(kQueryChild), 2);
}
