// Targets of compiled code on a real room: `with` over all and over an object with a child, reads of
// obj.x and all.x, and the failure that names the object.
#include <gtest/gtest.h>

#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Compiled.h"
#include "Code/Code_Convert.h"
#include "Function/Function_Internal.h"
#include "InstanceGame.h"
#include "Object/JS_Convert.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"

using namespace instancegame;

namespace
{
class InstanceTargets : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        Variable_BuiltIn_Init();
        m_x = Variable_BuiltIn_Find("x");
    }
    void TearDown() override
    {
        Variable_BuiltIn_Free();
        InstanceTest::TearDown();
    }
    // A created instance, as the creation commands leave it.
    Instance* Created(int32_t id, int32_t object, float x)
    {
        Instance* i = Make(id, object, x, 0);
        i->m_instanceFlags |= INSTANCE_CREATED;
        return i;
    }
    std::vector<int32_t> WithIds(int32_t target)
    {
        std::vector<int32_t> ids;
        QFLObject* self = nullptr;
        QFLObject* other = nullptr;
        for (qfl::With with(self, other, qfl::Real(target)); with.Next();)
            ids.push_back(Instance_From(self)->m_id);
        return ids;
    }
    int32_t m_x = -1;
};
} // namespace

TEST_F(InstanceTargets, WithVisitsTheRoomAndTheObjectsLists)
{
    Created(100001, kParent, 1);
    Created(100002, kChild, 2);
    Created(100003, kSolid, 3);
    Instance* dead = Created(100004, kChild, 4);
    dead->m_instanceFlags |= INSTANCE_DEAD;
    Instance* fresh = Make(100005, kParent, 5); // its Create event has not run
    (void)fresh;
    // The last instance found is visited first.
    EXPECT_EQ(WithIds(-3), (std::vector<int32_t>{100003, 100002, 100001}));
    EXPECT_EQ(WithIds(kParent), (std::vector<int32_t>{100002, 100001}));
    EXPECT_EQ(WithIds(kChild), (std::vector<int32_t>{100002}));
    EXPECT_EQ(WithIds(kOther), (std::vector<int32_t>{}));
    // An instance changing into the child is visited once.
    Instance* changing = Created(100006, kParent, 6);
    changing->ChangeObject(kChild);
    EXPECT_EQ(WithIds(kChild), (std::vector<int32_t>{100006, 100002}));
    EXPECT_EQ(WithIds(kParent), (std::vector<int32_t>{100006, 100002, 100001}));
}

TEST_F(InstanceTargets, ReadsThroughObjectsAndAll)
{
    Created(100001, kSolid, 10);
    Created(100002, kChild, 20);
    struct Case
    {
        int32_t target;
        double x;
    } cases[] = {{kSolid, 10}, {kChild, 20}, {kParent, 20}, {-3, 10}, {100002, 20}};
    for (const Case& c : cases)
    {
        RValue out;
        const RValue target = qfl::Real(c.target);
        EXPECT_TRUE(KQGetVariableOfTarget(&target, m_x, ARRAY_INDEX_NONE, &out, nullptr, nullptr)) << c.target;
        EXPECT_EQ(RValue_ToReal(&out), c.x) << c.target;
    }
    EXPECT_STREQ(Variable_GetTargetName(kChild, nullptr, nullptr), "o_child");
    // The internal lookup finds an object's first instance; an instance as a number is its id.
    QFLObject* child = InstanceIdMap_Find(100002);
    EXPECT_EQ(JS_FindInstance(nullptr, nullptr, kChild), child);
    EXPECT_EQ(JS_FindInstance(nullptr, nullptr, kOther), nullptr);
    RValue number;
    const RValue childValue = ObjectValue(child);
    EXPECT_EQ(JS_ToNumber(&number, &childValue, false), 0);
    EXPECT_EQ(RValue_ToReal(&number), 100002);
    EXPECT_EQ(Instance_FindFirst(kParent), InstanceIdMap_Find(100002));

    RValue out;
    const RValue none = qfl::Real(kOther);
    EXPECT_EQ(ErrorOf([&] { KQGetVariableOfTarget(&none, m_x, ARRAY_INDEX_NONE, &out, nullptr, nullptr); }),
              "Unable to find any instance for object index '3' name 'o_other'");
    const RValue missing = qfl::Real(40);
    EXPECT_EQ(ErrorOf([&] { KQGetVariableOfTarget(&missing, m_x, ARRAY_INDEX_NONE, &out, nullptr, nullptr); }),
              "Unable to find any instance for object index '40' name '(null)'");
    // A write to every instance of an object goes through the built-in setter.
    const RValue five = qfl::Real(5);
    EXPECT_TRUE(Variable_SetOfIdChecked(kParent, m_x, ARRAY_INDEX_NONE, &five));
    EXPECT_EQ(Instance_From(InstanceIdMap_Find(100002))->x, 5);
    EXPECT_EQ(Instance_From(InstanceIdMap_Find(100001))->x, 10);
    EXPECT_EQ(ErrorOf([&] { Variable_SetOfIdChecked(kOther, m_x, ARRAY_INDEX_NONE, &five); }),
              "Unable to find any instance for object index '3' name 'o_other'");
}

TEST_F(InstanceTargets, AnInstanceThePendingListsRepeatIsVisitedOnce)
{
    // Children listed under the parent that also wait in the pending object changes (a change within
    // the family keeps them in the parent's list), and one that changes into it from outside.
    std::vector<QFLObject*> listed;
    for (int32_t id = 100001; id <= 100006; ++id)
        listed.push_back(Created(id, id % 2 == 0 ? kChild : kParent, 0));
    Instance* outside = Created(100007, kSolid, 0);
    for (QFLObject* o : listed)
        if (Instance_From(o)->m_objectIndex == kChild) Instance_From(o)->ChangeObject(kParent);
    outside->ChangeObject(kParent);
    Instance_From(listed[4])->SetDeactivated(true); // walked, but not visited by `with`
    std::vector<QFLObject*> expected = listed;
    expected.push_back(outside);

    std::vector<QFLObject*> walked;
    g_VariableInstanceHooks.walk(
        kParent, true,
        [](QFLObject* o, int32_t, void* out)
        {
            static_cast<std::vector<QFLObject*>*>(out)->push_back(o);
            return true;
        },
        &walked);
    EXPECT_EQ(walked, expected);
    // `with` visits the last found first.
    EXPECT_EQ(WithIds(kParent), (std::vector<int32_t>{100007, 100006, 100004, 100003, 100002, 100001}));
}
