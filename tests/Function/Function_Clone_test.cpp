// variable_clone: cycles and shared containers, bound methods rebound to the copies, constructed
// structs, depths, shared objects of other kinds, refused static structs, and a chain too long for
// any recursion.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "InstanceGame.h"
#include "ScriptTest.h"

#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Object/WeakRef.h"

namespace
{
void CloneNothing(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

// Adds a fresh function table and one script to the instance set-up of the base class, with
// shortcuts for reading and writing struct members.
class Clones : public instancegame::InstanceTest
{
  protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, so its state is there for as long as
        // the functions and scripts registered here.
        InstanceTest::SetUp();
        Code_Function_Free();
        InitMathFunctions();
        InitMiscFunctions();
        Code_Function_Add("t_nothing", CloneNothing, 0);
        m_nothing = R(Code_Function_Count() - 1);
        Script_Add(new CScript("qfl_Script_m"));
    }
    void TearDown() override
    {
        Script_Free();
        Code_Function_Free();
        MethodCache_Clear();
        Nursery_Reset();
        InstanceTest::TearDown();
    }
    RValue Get(const RValue& s, const char* name) { return Call("struct_get", {s, Str(name)}); }
    void Set(const RValue& s, const char* name, const RValue& v) { Call("struct_set", {s, Str(name), v}); }
    RValue m_nothing;
};

TEST_F(Clones, SharedContainersCyclesAndMethods)
{
    RValue s = NewPlainStruct();
    // Makes the struct a member of itself, so a clone that followed members without remembering
    // what it had copied would not end.
    Set(s, "self", s);
    RValue shared = NewPlainStruct();
    Set(shared, "v", R(1));
    // The same struct twice, to see whether the copy keeps the two elements as one object.
    Set(s, "pair", Arr({shared, shared}));
    RValue bound = Call("method", {s, R(100000)});
    Set(s, "m", bound);
    // A method held by a shared (not cloned) object, bound to the cloned struct.
    Instance* instance = Make(100001, instancegame::kParent);
    // This method can be reached only through the instance, which is not copied, while the struct
    // it is bound to is.
    RValue onInstance = Call("method", {s, R(100000)});
    Call("variable_instance_set", {ObjectValue(instance), Str("held"), onInstance});
    Set(s, "inst", ObjectValue(instance));

    // Has to exist before the clone, since the message about the instance is written during that
    // call.
    ConsoleCapture capture;
    RValue copy = Call("variable_clone", {s});
    ASSERT_EQ(copy.kind, VALUE_OBJECT);
    EXPECT_NE(copy.pObj, s.pObj);
    // The cycle must close on the copy; leading back to s would leave the two structs tied
    // together.
    EXPECT_EQ(Get(copy, "self").pObj, copy.pObj);
    RValue pair = Get(copy, "pair");
    ASSERT_EQ(pair.Kind(), VALUE_ARRAY);
    EXPECT_NE(pair.pArray, Get(s, "pair").pArray);
    EXPECT_NE(pair.pArray->items[0].pObj, shared.pObj);
    // Both elements refer to a single copy, so the shared struct was cloned once and not once for
    // each reference.
    EXPECT_EQ(pair.pArray->items[0].pObj, pair.pArray->items[1].pObj);
    RValue m = Get(copy, "m");
    EXPECT_NE(m.pObj, bound.pObj);
    EXPECT_EQ(static_cast<QFLMethod*>(m.pObj)->m_boundSelf.pObj, copy.pObj);
    // Rebinding applies to the copied method; the original one stays bound to s.
    EXPECT_EQ(static_cast<QFLMethod*>(bound.pObj)->m_boundSelf.pObj, s.pObj);
    EXPECT_EQ(Get(copy, "inst").pObj, instance);
    EXPECT_NE(ConsoleCapture::Text().find(
                  "variable_clone(): Trying to clone unsupported object type - object will only be shallow copied"),
              std::string::npos);
    // The shared instance's method now points at the copy.
    EXPECT_EQ(static_cast<QFLMethod*>(onInstance.pObj)->m_boundSelf.pObj, copy.pObj);

    // Breaks the loop through the self member in the original and in the copy.
    Set(s, "self", R(0));
    Set(copy, "self", R(0));
}

TEST_F(Clones, ConstructedStructsDepthsAndSharedKinds)
{
    // Built by hand in place of a constructor's static struct. The clone must point to this same
    // object, not to a copy of it.
    QFLObject* staticStruct = Method_CreateObject();
    staticStruct->m_className = "qfl_Script_Point";
    RValue point = NewPlainStruct();
    point.pObj->m_prototype = staticStruct;
    point.pObj->m_className = "qfl_Script_Point";
    RValue copy = Call("variable_clone", {point});
    EXPECT_EQ(copy.pObj->m_prototype, staticStruct);
    EXPECT_STREQ(copy.pObj->m_className, "qfl_Script_Point");

    RValue inner = Arr({R(1)});
    RValue outer = NewPlainStruct();
    Set(outer, "a", inner);
    // Depth counts the container levels to copy. At 0 nothing is copied and the argument itself
    // comes back; at 1 the struct is new but the array in it is shared. A negative depth acts like
    // 0.
    EXPECT_EQ(Call("variable_clone", {outer, R(0)}).pObj, outer.pObj);
    RValue depth1 = Call("variable_clone", {outer, R(1)});
    EXPECT_NE(depth1.pObj, outer.pObj);
    EXPECT_EQ(Get(depth1, "a").pArray, inner.pArray);
    EXPECT_NE(Get(Call("variable_clone", {outer}), "a").pArray, inner.pArray);
    EXPECT_EQ(Call("variable_clone", {outer, R(-3)}).pObj, outer.pObj);

    // Ten structs in a chain at depth 3: three copies, the fourth shared.
    std::vector<RValue> chain(10);
    for (RValue& link : chain)
        link = NewPlainStruct();
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        Set(chain[i], "next", chain[i + 1]);
    RValue c = Call("variable_clone", {chain[0], R(3)});
    RValue walk = c;
    // Levels 0 to 2 must be copies. The walk then stands on the next member of the third copy,
    // which still points to the original chain[3].
    for (int level = 0; level < 3; ++level)
    {
        EXPECT_NE(walk.pObj, chain[level].pObj) << level;
        walk = Get(walk, "next");
    }
    EXPECT_EQ(walk.pObj, chain[3].pObj);

    // The default depth is 128: a chain of 130 is copied for 128 links.
    std::vector<RValue> longChain(130);
    for (RValue& link : longChain)
        link = NewPlainStruct();
    for (size_t i = 0; i + 1 < longChain.size(); ++i)
        Set(longChain[i], "next", longChain[i + 1]);
    walk = Call("variable_clone", {longChain[0]});
    // The ASSERT stops at the first link that was not copied, so the level in the message is the
    // depth really reached.
    for (int level = 0; level < 128; ++level)
    {
        ASSERT_NE(walk.pObj, longChain[level].pObj) << level;
        walk = Get(walk, "next");
    }
    // The link at index 128 is the original, so the one after it is not copied either.
    EXPECT_EQ(walk.pObj, longChain[128].pObj);

    // Weak references and data-structure references are shared; null and iterator members are
    // stored unset.
    RValue holder = NewPlainStruct();
    RValue weak = Call("weak_ref_create", {point});
    Set(holder, "w", weak);
    Set(holder, "ref", RValue::MakeRef(0x2000002, 3));
    RValue nothing;
    nothing.kind = VALUE_NULL;
    Set(holder, "n", nothing);
    RValue iterator;
    iterator.kind = VALUE_ITERATOR;
    Set(holder, "it", iterator);
    ConsoleCapture capture;
    RValue held = Call("variable_clone", {holder});
    EXPECT_EQ(Get(held, "w").pObj, weak.pObj);
    // Compares the raw 64 bits, which cover the whole reference.
    EXPECT_EQ(Get(held, "ref").v64, RValue::MakeRef(0x2000002, 3).v64);
    for (const char* name : {"n", "it"})
    {
        // Looks at the stored member directly, because the test is about the kind kept in the
        // struct and not about what struct_get would answer.
        const RValue* member = held.pObj->FindOwnMember(Code_Variable_Find(name));
        ASSERT_NE(member, nullptr) << name;
        EXPECT_EQ(member->kind, VALUE_UNSET) << name;
    }
    EXPECT_NE(ConsoleCapture::Text().find("object will only be shallow copied"), std::string::npos);

    RValue prototype;
    prototype.pObj = Struct_GetPrototype();
    prototype.kind = VALUE_OBJECT;
    EXPECT_EQ(ErrorOf([&] { Call("variable_clone", {prototype}); }), "variable_clone(): Unable to clone a static structure");
    EXPECT_EQ(ErrorOf([&] { Call("variable_clone", {qfl::Unset()}); }), "variable_clone :: argument is unset");
}

// One native call per link would need 100000 nested frames, so the clone has to keep its pending
// work elsewhere.
TEST_F(Clones, ALongChainNeedsNoNativeStack)
{
    constexpr int32_t kLinks = 100000;
    RValue head = NewPlainStruct();
    RValue tail = head;
    // The slot is looked up once and then used directly, which spares a search by name for each of
    // the links.
    const int32_t next = Code_Variable_FindOrAdd("next");
    for (int32_t i = 1; i < kLinks; ++i)
    {
        RValue link = NewPlainStruct();
        tail.pObj->SetMemberValueBySlot(next, &link, 0);
        // Only the end moves on; head keeps the first struct, and with it the whole chain.
        tail = link;
    }
    // The depth has to exceed the chain's length. With the default of 128 the rest of the chain
    // would be shared and hardly anything tested.
    RValue copy = Call("variable_clone", {head, R(kLinks + 1)});
    int32_t length = 0;
    // Walks the copy with a loop as well, and ends at the link without a next member.
    for (QFLObject* o = copy.pObj; o != nullptr; ++length)
    {
        const RValue* n = o->FindOwnSlot(next);
        o = n != nullptr && n->Kind() == VALUE_OBJECT ? n->pObj : nullptr;
    }
    // Each link is counted once, the last one included, so the number must match exactly.
    EXPECT_EQ(length, kLinks);
    EXPECT_NE(copy.pObj, head.pObj);
}
} // namespace
