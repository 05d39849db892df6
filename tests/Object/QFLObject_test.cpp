#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <string>
#include <vector>

#include "Code/Code_Nursery.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/WeakRef.h"
#include "ObjectCleanup.h"
#include "Quillfire.h"

namespace
{

QFLObject* NewStruct()
{
    return QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
}

// A native method that counts its calls and remembers its self.
int g_calls = 0;
QFLObject* g_lastSelf = nullptr;
void CountingMethod(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    ++g_calls;
    g_lastSelf = self;
    *result = RValue::MakeReal(1);
}

// A property getter that reads the owner's member "base" and doubles it.
RValue* DoubleBase(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    RValue* base = self->FindMember("base");
    *result = RValue::MakeReal(base ? base->val * 2 : -1);
    return result;
}

RValue* RefOf(WeakRef* weak)
{
    return weak->GetMemberForRead(Code_Variable_FindOrAdd("ref"));
}
} // namespace

TEST(ObjectMembers, HashGrowsAtTheSixthMemberAndCellsStayPut)
{
    QFLObject* o = NewStruct();
    std::vector<RValue*> cells;
    for (int32_t i = 0; i < 6; ++i)
    {
        cells.push_back(o->GetMemberForWrite(VARIABLE_FIRST_USER_SLOT + 50 + i));
        *cells.back() = RValue::MakeReal(i);
        if (i == 4)
        {
            EXPECT_EQ(o->m_members->capacity, 8);
            EXPECT_EQ(o->m_members->threshold, 4);
        }
    }
    EXPECT_EQ(o->m_members->capacity, 16);
    EXPECT_EQ(o->m_members->threshold, 9);
    EXPECT_EQ(o->m_members->count, 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(o->FindOwnMember(VARIABLE_FIRST_USER_SLOT + 50 + i), cells[i]);
        EXPECT_EQ(o->FindOwnSlot(VARIABLE_FIRST_USER_SLOT + 50 + i), cells[i]);
        EXPECT_EQ(cells[i]->val, i);
    }
    QFLObject::Free(o, false);
}

// The inline own lookup reads the entry array the object keeps beside its hash: after the members
// are cleared (a small hash kept for reuse, a grown one freed) it finds none of the old members
// and every new one, and a pooled struct taken again finds only what it is given.
TEST(ObjectMembers, InlineLookupFollowsTheHashThroughClearsAndReuse)
{
    struct Case
    {
        const char* name;
        int32_t members;
        bool keepHash;
    };
    const Case cases[] = {
        {"small hash kept", 3, true},
        {"small hash freed", 3, false},
        {"grown hash freed although kept is asked", 12, true},
    };
    const int32_t first = VARIABLE_FIRST_USER_SLOT + 80;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFLObject* o = NewStruct();
        for (int32_t i = 0; i < c.members; ++i)
            *o->GetMemberForWrite(first + i) = RValue::MakeReal(i);
        o->ClearMembers(c.keepHash, nullptr);
        for (int32_t i = 0; i < c.members; ++i)
            EXPECT_EQ(o->FindOwnSlot(first + i), nullptr) << i;
        for (int32_t i = 0; i < 7; ++i)
            *o->GetMemberForWrite(first + 40 + i) = RValue::MakeReal(100 + i);
        for (int32_t i = 0; i < 7; ++i)
        {
            const RValue* cell = o->FindOwnSlot(first + 40 + i);
            ASSERT_NE(cell, nullptr) << i;
            EXPECT_EQ(cell, o->FindOwnMember(first + 40 + i));
            EXPECT_EQ(cell->val, 100 + i);
        }
        QFLObject::Free(o, c.keepHash);
        QFLObject* again = NewStruct();
        ASSERT_EQ(again, o);
        EXPECT_EQ(again->FindOwnSlot(first + 40), nullptr);
        *again->GetMemberForWrite(first + 41) = RValue::MakeReal(7);
        ASSERT_NE(again->FindOwnSlot(first + 41), nullptr);
        EXPECT_EQ(again->FindOwnSlot(first + 41)->val, 7);
        QFLObject::Free(again, false);
    }
}

// The own lookup that starts at a remembered bucket finds what FindOwnSlot finds from any bucket it
// is given (one of another slot, an empty one, one past the hash's mask): for hashes of every size,
// colliding slots, slot 0 beside empty entries (whose slot field is 0 too), a hash cleared and
// refilled in another order, and fixed members with a hash beyond them. Where the slot is in the
// hash the bucket is left on its entry; anything else leaves the bucket as it was.
TEST(ObjectMembers, LookupFromARememberedBucketFindsWhatTheSearchFinds)
{
    const int32_t first = VARIABLE_FIRST_USER_SLOT + 200;
    struct Form
    {
        const char* name;
        void (*fill)(QFLObject* o, int32_t first);
        bool withFixed;
    };
    const Form forms[] = {
        {"no members", [](QFLObject*, int32_t) {}, false},
        {"three members",
         [](QFLObject* o, int32_t f)
         {
             for (int32_t i = 0; i < 3; ++i)
                 *o->GetMemberForWrite(f + i) = RValue::MakeReal(i);
         },
         false},
        {"twenty members, runs of colliding slots",
         [](QFLObject* o, int32_t f)
         {
             for (int32_t i = 0; i < 20; ++i)
                 *o->GetMemberForWrite(f + (i % 4) * 64 + i / 4) = RValue::MakeReal(i);
         },
         false},
        {"slot 0 beside empty entries",
         [](QFLObject* o, int32_t f)
         {
             *o->GetMemberForWrite(f + 7) = RValue::MakeReal(1);
             *o->GetMemberForWrite(0) = RValue::MakeReal(2);
         },
         false},
        {"cleared, the hash kept, refilled in another order",
         [](QFLObject* o, int32_t f)
         {
             for (int32_t i = 0; i < 4; ++i)
                 *o->GetMemberForWrite(f + i) = RValue::MakeReal(i);
             o->ClearMembers(true, nullptr);
             for (int32_t i = 3; i >= 1; --i)
                 *o->GetMemberForWrite(f + i) = RValue::MakeReal(10 + i);
         },
         false},
        {"fixed members and a hash beyond them",
         [](QFLObject* o, int32_t f)
         {
             for (int32_t i = 0; i < 4; ++i)
                 *o->GetMemberForWrite(i) = RValue::MakeReal(i);
             for (int32_t i = 0; i < 6; ++i)
                 *o->GetMemberForWrite(f + i) = RValue::MakeReal(20 + i);
         },
         true},
    };
    std::vector<int32_t> slots = {0, 1, 3, 4};
    for (int32_t i = 0; i < 8; ++i)
        slots.push_back(first + i);
    for (int32_t i = 0; i < 20; ++i)
        slots.push_back(first + (i % 4) * 64 + i / 4);
    slots.push_back(first + 4 * 64 + 9); // in no form
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.name);
        QFLObject* o = QFLObject::AllocPooled(form.withFixed ? 4 : 0, VALUE_UNSET, OBJECT_KIND_STRUCT, form.withFixed);
        form.fill(o, first);
        const uint32_t buckets = o->m_members != nullptr ? 2u * static_cast<uint32_t>(o->m_members->capacity) + 3u : 4u;
        for (const int32_t slot : slots)
            for (uint32_t start = 0; start < buckets; ++start)
            {
                uint32_t bucket = start;
                const RValue* expected = o->FindOwnSlot(slot);
                EXPECT_EQ(o->FindOwnSlotNear(slot, bucket), expected) << slot << " from " << start;
                const bool hashed = expected != nullptr && !(form.withFixed && slot < 4);
                if (hashed)
                {
                    EXPECT_EQ(o->m_memberEntries[bucket & o->m_memberMask].slot, static_cast<uint32_t>(slot))
                        << slot << " from " << start;
                }
                else
                {
                    EXPECT_EQ(bucket, start) << slot;
                }
            }
        QFLObject::Free(o, false);
    }
}

TEST(ObjectMembers, ReadsWritesPrototypesAndAccessors)
{
    QFLObject* proto = NewStruct();
    QFLObject* o = NewStruct();
    o->m_prototype = proto;
    const int32_t inherited = Code_Variable_FindOrAdd("inherited");
    const int32_t missing = Code_Variable_FindOrAdd("missing");
    proto->SetMemberRealBySlot(inherited, 5, 7);

    // A read that misses everywhere leaves an own member of the default kind.
    RValue* m = o->GetMemberForRead(missing);
    EXPECT_EQ(m->kind, VALUE_UNSET);
    EXPECT_EQ(o->FindOwnMember(missing), m);
    EXPECT_FALSE(o->HasMember("missing"));

    // Reads fall through to the prototype; a write makes an own member and leaves the prototype.
    EXPECT_EQ(o->GetMemberForRead(inherited), proto->FindOwnMember(inherited));
    RValue* own = o->GetMemberForWrite(inherited);
    EXPECT_NE(own, proto->FindOwnMember(inherited));
    *own = RValue::MakeReal(9);
    EXPECT_EQ(o->GetMemberForRead(inherited)->val, 9);
    EXPECT_EQ(proto->FindOwnMember(inherited)->val, 5);

    // An accessor read gives the computed value, not the accessor.
    o->SetMemberReal("base", 21, 7);
    o->AddProperty("twice", false, DoubleBase, nullptr, 0);
    RValue* twice = o->GetMemberForRead(Code_Variable_FindOrAdd("twice"));
    EXPECT_EQ(twice->kind, VALUE_REAL);
    EXPECT_EQ(twice->val, 42);
    EXPECT_EQ(o->FindMember("twice")->kind, VALUE_OBJECT);

    // Setters do nothing on an object that is not extensible.
    o->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_EQ(o->SetMemberReal("late", 1, 7), nullptr);
    EXPECT_EQ(o->FindMember("late"), nullptr);
    o->m_flags |= OBJECT_FLAG_EXTENSIBLE;

    // Setters store their kinds and flags; a string setter may be given its own old text.
    struct Case
    {
        const char* name;
        std::function<RValue*()> set;
        uint32_t kind;
    } cases[] = {
        {"b", [&] { return o->SetMemberBool("b", true, 1); }, VALUE_BOOL},
        {"i", [&] { return o->SetMemberInt64("i", 1ll << 40, 1); }, VALUE_INT64},
        {"r", [&] { return o->SetMemberRealFromInt("r", 3, 1); }, VALUE_REAL},
        {"p", [&] { return o->SetMemberPtr("p", o, 1); }, VALUE_PTR},
        {"f", [&] { return o->SetMemberRef("f", (0x4000001ll << 32) | 5, 1); }, VALUE_REF},
        {"o", [&] { return o->SetMemberObject("o", proto, 1); }, VALUE_OBJECT},
        {"s", [&] { return o->SetMemberString("s", "first", 1); }, VALUE_STRING},
        {"s", [&] { return o->SetMemberString("s", o->FindMember("s")->pString->text, 1); }, VALUE_STRING},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RValue* cell = c.set();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell, o->FindMember(c.name));
        EXPECT_EQ(cell->kind, c.kind);
        EXPECT_EQ(cell->flags, 1u);
    }
    EXPECT_STREQ(o->FindMember("s")->pString->text, "first");
    EXPECT_EQ(o->FindMember("s")->pString->refCount, 1);

    // A value setter given the member itself only changes the flags.
    RValue* s = o->FindMember("s");
    EXPECT_EQ(o->SetMemberValue("s", s, 6), s);
    EXPECT_EQ(s->pString->refCount, 1);
    EXPECT_EQ(s->flags, 6u);

    QFLObject::Free(o, false);
    QFLObject::Free(proto, false);
}

// Slots beyond an object's fixed members live in its member hash, so every lookup by slot or name
// reaches the same storage and none indexes past the fixed array.
TEST(ObjectMembers, FixedMembersAreBoundChecked)
{
    QFLObject* o = QFLObject::AllocPooled(4, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
    ASSERT_NE(o->m_fixed, nullptr);
    EXPECT_EQ(o->m_fixed[3].kind, VALUE_UNDEFINED);
    EXPECT_EQ(o->GetMemberForWrite(2), &o->m_fixed[2]);
    const int32_t global = Code_Variable_FindOrAdd("fixed_bound_global");
    ASSERT_GE(global, VARIABLE_FIRST_USER_SLOT);
    RValue* cell = o->GetMemberForWrite(global);
    EXPECT_EQ(cell, o->FindOwnMember(global));
    o->SetMemberRealBySlot(global, 8, 7);
    EXPECT_EQ(o->FindMember("fixed_bound_global"), cell);
    EXPECT_EQ(o->GetMemberForRead(global)->val, 8);
    EXPECT_EQ(o->GetMemberByName("fixed_bound_global"), cell);
    EXPECT_TRUE(o->HasMember("fixed_bound_global"));
    QFLObject::Free(o, false);
}

TEST(ObjectRetirement, DisposeRunsOnceWhileTheSettingIsOn)
{
    struct Case
    {
        const char* what;
        bool setting;
        bool fixed;
        int calls;
    } cases[] = {
        {"plain struct", true, false, 1},
        {"setting off", false, false, 0},
        {"struct with fixed members", true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QFLObject* o = QFLObject::AllocPooled(c.fixed ? 2 : 0, VALUE_UNSET, OBJECT_KIND_STRUCT, c.fixed);
        Struct_InitPlain(o);
        RValue dispose = NewNativeMethod(CountingMethod);
        o->SetMemberValue("dispose", &dispose, 7);
        g_calls = 0;
        g_lastSelf = nullptr;
        GC_SetDisposeOnFree(c.setting);
        QFLObject::Free(o, false);
        GC_SetDisposeOnFree(true);
        EXPECT_EQ(g_calls, c.calls);
        if (c.calls)
        {
            EXPECT_EQ(g_lastSelf, o);
        }
        QFLObject::Free(dispose.pObj, false);
    }
}

TEST(ObjectRetirement, PooledStructComesBackClean)
{
    QFLObject* o = NewStruct();
    Struct_InitPlain(o);
    o->m_className = "Used";
    o->SetMemberString("name", "value", 7);
    o->SetMemberReal("x", 1, 7);
    int32_t index = o->m_gcIndex;
    ASSERT_GE(index, 0);
    o->m_lastMarkedEpoch = g_GCState.epoch; // marked in this epoch before it was retired
    QFLObject::Free(o, true);
    EXPECT_EQ(o->m_gcIndex, -1);
    EXPECT_EQ(QFLObject::FreeListHead(OBJECT_KIND_STRUCT), o);

    QFLObject* again = NewStruct();
    ASSERT_EQ(again, o);
    EXPECT_EQ(again->m_prototype, nullptr);
    EXPECT_EQ(again->m_className, nullptr);
    EXPECT_EQ(again->m_flags, OBJECT_FLAG_EXTENSIBLE);
    EXPECT_EQ(again->m_lastMarkedEpoch, 0u);
    EXPECT_EQ(again->m_getOwnProperty, nullptr);
    EXPECT_TRUE(again->m_members == nullptr || again->m_members->count == 0);
    EXPECT_EQ(again->FindMember("name"), nullptr);
    EXPECT_GE(again->m_gcIndex, 0);
    // A method object is deleted, never pooled.
    RValue method = NewNativeMethod(CountingMethod);
    QFLObject::Free(method.pObj, false);
    EXPECT_EQ(QFLObject::FreeListHead(OBJECT_KIND_METHOD), nullptr);
    QFLObject::Free(again, false);
}

void ThrowingMethod(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    KQError("dispose failed");
}

// Retirement finishes whatever a dispose method or a neighbour dying in the same collection does.
TEST(ObjectRetirement, SurvivesDisposeErrorsAndNeighboursDyingTogether)
{
    QFLObject* o = NewStruct();
    Struct_InitPlain(o);
    RValue dispose = NewNativeMethod(ThrowingMethod);
    o->SetMemberValue("dispose", &dispose, 7);
    EXPECT_EQ(ErrorOf([&] { QFLObject::Free(o, false); }), "dispose failed");
    EXPECT_EQ(QFLObject::FreeListHead(OBJECT_KIND_STRUCT), o);
    EXPECT_EQ(o->m_gcIndex, -1);
    QFLObject::Free(dispose.pObj, false);

    // An array holding another array, both dead: either may be freed first.
    for (bool innerFirst : {true, false})
    {
        SCOPED_TRACE(innerFirst ? "inner first" : "outer first");
        RValue outer;
        RValue inner;
        inner.ArrayElementForWrite(0);
        GC_PopContext(1);
        *outer.ArrayElementForWrite(0) = inner;
        GC_PopContext(1);
        QFLObject* outerHolder = outer.pArray->holder;
        QFLObject* innerHolder = inner.pArray->holder;
        outer.SetUndefined(); // the values die with their holders
        inner.SetUndefined();
        QFLObject::Free(innerFirst ? innerHolder : outerHolder, false);
        QFLObject::Free(innerFirst ? outerHolder : innerHolder, false);
    }
}

// Objects of a kind that is not pooled, which delete themselves as they free their members; the
// free must then not delete them again. One is named so that its type name starts with the same
// character as the base's ("9QFLSubObj" beside "9QFLObject"), the other's does not.
namespace
{
int g_selfDeletes = 0;
void FreeMembersAndDelete(QFLObject* object, bool keepHash)
{
    object->QFLObject::FreeMembers(keepHash);
    ++g_selfDeletes;
    delete object;
}

class SelfDeleting final : public QFLObject
{
  public:
    SelfDeleting() { m_objectKind = OBJECT_KIND_HOLDER; }
    void FreeMembers(bool keepHash) override { FreeMembersAndDelete(this, keepHash); }
};
} // namespace

class QFLSubObj final : public QFLObject
{
  public:
    QFLSubObj() { m_objectKind = OBJECT_KIND_HOLDER; }
    void FreeMembers(bool keepHash) override { FreeMembersAndDelete(this, keepHash); }
};

// A plain object of a kind that is not pooled is deleted by the free (the leak check reports it
// otherwise); a subclass is left to its own FreeMembers, whatever its type name (the address
// sanitizer reports a second delete).
TEST(ObjectRetirement, FreeDeletesAPlainObjectAndLeavesSubclassesToThemselves)
{
    auto* plain = new QFLObject(0, VALUE_UNSET);
    plain->m_objectKind = OBJECT_KIND_HOLDER;
    QFLObject::Free(plain, false);

    g_selfDeletes = 0;
    QFLObject* subclasses[] = {new QFLSubObj(), new SelfDeleting()};
    for (QFLObject* object : subclasses)
        QFLObject::Free(object, false);
    EXPECT_EQ(g_selfDeletes, 2);
}

TEST(WeakReferences, RefFollowsTheTargetUntilItIsFreed)
{
    QFLObject* target = NewStruct();
    WeakRef* weak = WeakRef_Create(target);
    EXPECT_STREQ(weak->m_className, "WeakRef");
    for (int i = 0; i < 2; ++i)
    {
        RValue* ref = RefOf(weak);
        EXPECT_EQ(ref->kind, VALUE_OBJECT);
        EXPECT_EQ(ref->pObj, target);
    }
    // Re-pointing at the same target leaves its list as it is.
    weak->SetTarget(target);
    EXPECT_EQ(target->m_weakRefs.Count(), 1);

    QFLObject::Free(target, false);
    EXPECT_EQ(weak->m_target, nullptr);
    EXPECT_EQ(RefOf(weak)->kind, VALUE_UNDEFINED);

    RValue result;
    RValue index = RValue::MakeInt64(0);
    RValue* args[] = {&index};
    EXPECT_EQ(ErrorOf([&] { WeakRef::GetRef(weak, weak, &result, 1, args); }),
              "trying to index a property which is not an array");
    QFLObject::Free(weak, false);
    Nursery_Reset();
}

TEST(WeakReferences, FreeingAWeakRefShortensItsTargetsList)
{
    QFLObject* target = NewStruct();
    WeakRef* first = WeakRef_Create(target);
    WeakRef* second = WeakRef_Create(target);
    WeakRef* third = WeakRef_Create(target);
    ASSERT_EQ(target->m_weakRefs.Count(), 3);
    QFLObject::Free(first, false);
    ASSERT_EQ(target->m_weakRefs.Count(), 2);
    EXPECT_EQ(target->m_weakRefs[0], third); // the last entry took the freed one's place
    EXPECT_EQ(target->m_weakRefs[1], second);
    // Re-pointing elsewhere leaves the old target's list.
    QFLObject* other = NewStruct();
    second->SetTarget(other);
    other->AddWeakRef(second);
    ASSERT_EQ(target->m_weakRefs.Count(), 1);
    EXPECT_EQ(target->m_weakRefs[0], third);
    QFLObject::Free(second, false);
    QFLObject::Free(third, false);
    EXPECT_EQ(target->m_weakRefs.Count(), 0);
    EXPECT_EQ(other->m_weakRefs.Count(), 0);
    QFLObject::Free(target, false);
    QFLObject::Free(other, false);
}

TEST(NativeClasses, ShareOnePrototypeWithItsProperties)
{
    static const NativeClassProperty rows[] = {{"twice", DoubleBase, nullptr}};
    QFLObject* prototype = nullptr;
    QFLObject* a = NewStruct();
    QFLObject* b = NewStruct();
    QFLObject::SetupClass(a, &prototype, "Doubler", "DoublerPrototype", rows, 1);
    QFLObject::SetupClass(b, &prototype, "Doubler", "DoublerPrototype", rows, 1);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(a->m_prototype, prototype);
    EXPECT_EQ(b->m_prototype, prototype);
    EXPECT_EQ(prototype->m_objectKind, OBJECT_KIND_PROTOTYPE);
    EXPECT_EQ(prototype->m_prototype, g_pObjectPrototype);
    EXPECT_TRUE(GC_IsRoot(prototype));
    // The owner-less property reads with the struct it is read through as its owner.
    a->SetMemberReal("base", 4, 7);
    RValue* twice = a->GetMemberForRead(Code_Variable_FindOrAdd("twice"));
    EXPECT_EQ(twice->val, 8);
    EXPECT_EQ(Object_GetDepth(a), 0.0f);
    Nursery_Reset();
}
