#include <gtest/gtest.h>

#include "ObjectCleanup.h"
#include "ScriptTest.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Code/Code_Value.h"
#include "Support/DS_List.h"
#include "Support/DS_Priority.h"

namespace
{
std::string Elements(const CDsList& list)
{
    std::string s;
    for (int32_t i = 0; i < list.Size(); ++i)
        s += (i > 0 ? " " : "") + TextOf(*list.GetItem(i));
    return s;
}

void AddReals(CDsList& list, std::initializer_list<double> values)
{
    for (double d : values)
    {
        RValue v = RValue::MakeReal(d);
        list.Add(&v);
    }
}
} // namespace

// Add grows by 16 up to 144 slots and by an eighth from there; the queue compacts once its head has
// passed 16 and half the tail; the priority queue fills a deleted entry's slot with the last one.
TEST(DsGrowth, CapacitiesCompactionAndHoleFilling)
{
    CDsList list;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 150; ++i)
    {
        RValue v = RValue::MakeReal(i);
        list.Add(&v);
        if (capacities.empty() || capacities.back() != list.m_capacity) capacities.push_back(list.m_capacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162}));

    CDsQueue queue;
    for (int i = 0; i < 20; ++i)
    {
        RValue v = RValue::MakeReal(i);
        queue.Enqueue(&v);
    }
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(queue.Dequeue()->val, i);
    EXPECT_EQ(queue.m_head, 16);
    EXPECT_EQ(queue.m_tail, 20);
    const RValue* seventeenth = queue.Dequeue();
    EXPECT_EQ(seventeenth->val, 16); // the returned slot survives the compaction
    EXPECT_EQ(queue.m_head, 0);
    EXPECT_EQ(queue.m_tail, 3);
    EXPECT_EQ(queue.Head()->val, 17);
    EXPECT_EQ(queue.Tail()->val, 19);

    CDsPriority priority;
    const double priorities[] = {3, 1, 1, 2};
    for (int i = 0; i < 4; ++i)
    {
        RValue value = RValue::MakeReal(10 + i);
        RValue p = RValue::MakeReal(priorities[i]);
        priority.Add(&value, &p);
    }
    EXPECT_EQ(priority.FindMin()->val, 11);
    EXPECT_EQ(priority.FindMax()->val, 10);
    RValue out;
    priority.DeleteMin(&out);
    EXPECT_EQ(out.val, 11);
    ASSERT_EQ(priority.Size(), 3);
    EXPECT_EQ(TextOf(priority.m_priorities[0]) + TextOf(priority.m_priorities[1]) +
                  TextOf(priority.m_priorities[2]),
              "321");
    CDsPriority empty;
    RValue zero = Str("not yet");
    empty.DeleteMax(&zero);
    EXPECT_EQ(zero.kind, VALUE_REAL);
    EXPECT_EQ(zero.val, 0);
}

TEST(DsList, EditingOperations)
{
    CDsList list;
    RValue five = RValue::MakeReal(5);
    list.Set(5, &five);
    EXPECT_EQ(Elements(list), "0 0 0 0 0 5");

    CDsList abc;
    for (const char* t : {"a", "b", "c"})
    {
        RValue v = Str(t);
        abc.Add(&v);
    }
    abc.Delete(0);
    EXPECT_EQ(Elements(abc), "b c");
    EXPECT_EQ(abc.m_items[2].kind, VALUE_REAL);
    RValue d = Str("d");
    abc.Insert(2, &d); // at count: appends
    abc.Insert(4, &d); // beyond: nothing
    EXPECT_EQ(Elements(abc), "b c d");
    RValue old;
    RValue e = Str("e");
    abc.Set(1, &e, &old);
    EXPECT_EQ(TextOf(old), "c");
    EXPECT_EQ(abc.FindIndex(&e), 1);
    EXPECT_EQ(abc.FindIndex(&five), -1);
    // Inserting an element of the list itself copies it before the shift.
    abc.Insert(0, abc.GetItem(2));
    EXPECT_EQ(Elements(abc), "d b e d");

    EXPECT_NE(ErrorOf([&] { abc.Replace(9, &e); }), "");
    EXPECT_NE(ErrorOf([&] { abc.Set(-1, &e); }), "");
    EXPECT_EQ(Elements(abc), "d b e d");

    CDsList copy;
    copy.Assign(&abc);
    copy.Assign(&copy);
    EXPECT_EQ(Elements(copy), "d b e d");
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}

// An index past the limit is refused before anything is sized from it.
TEST(DsList, SetFarOutIsRefused)
{
    CDsList list;
    RValue v = RValue::MakeReal(1);
    for (int32_t index : {INT_MAX, INT_MAX - 1, DS_LIST_MAX_INDEX + 1})
    {
        SCOPED_TRACE(index);
        EXPECT_NE(ErrorOf([&] { list.Set(index, &v); }), "");
        EXPECT_EQ(list.Size(), 0);
        EXPECT_EQ(list.m_capacity, 0);
    }
}

// Sorts are stable in the containers' sort order, so any mixture of kinds sorts within bounds:
// numbers first (NaN last among them), then strings, then undefined.
TEST(DsList, SortsMixedKinds)
{
    CDsList list;
    const double nan = std::nan("");
    RValue values[] = {Str("b"), RValue::MakeReal(3), RValue(), RValue::MakeReal(nan), Str("a"),
                       RValue::MakeInt32(1), RValue::MakeReal(2), RValue(), RValue::MakeReal(nan)};
    for (int round = 0; round < 40; ++round)
        for (const RValue& v : values)
            list.Add(&v);
    list.Sort(true);
    EXPECT_EQ(TextOf(*list.GetItem(0)), "1");
    EXPECT_EQ(TextOf(*list.GetItem(40)), "2");
    EXPECT_TRUE(std::isnan(list.GetItem(120)->val));
    EXPECT_EQ(TextOf(*list.GetItem(200)), "a");
    EXPECT_EQ(TextOf(*list.GetItem(240)), "b");
    EXPECT_EQ(list.GetItem(list.Size() - 1)->Kind(), VALUE_UNDEFINED);
    list.Sort(false);
    EXPECT_EQ(list.GetItem(0)->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(TextOf(*list.GetItem(list.Size() - 1)), "1");

    CDsList small;
    AddReals(small, {3, 1, 2});
    small.Sort(true);
    EXPECT_EQ(Elements(small), "1 2 3");
    small.Sort(false);
    EXPECT_EQ(Elements(small), "3 2 1");
    small.Shuffle();
    small.Sort(true);
    EXPECT_EQ(Elements(small), "1 2 3");
}

// A clear leaves every list empty with its block kept and cleared and its holder given up, whether
// it takes the short way (nothing held, no block, no holder) or releases what the list has.
TEST(DsList, ClearOfEveryFormLeavesItEmptyWithItsBlockCleared)
{
    struct Form
    {
        const char* name;
        void (*fill)(CDsList& list);
        bool blockKept;
    };
    const Form forms[] = {
        {"never filled", [](CDsList&) {}, false},
        {"reals",
         [](CDsList& list) {
             AddReals(list, {1, 2, 3});
         },
         true},
        {"reals, all deleted",
         [](CDsList& list)
         {
             AddReals(list, {1, 2});
             list.Delete(0);
             list.Delete(0);
         },
         true},
        {"strings",
         [](CDsList& list)
         {
             RValue a = Str("a");
             list.Add(&a);
         },
         true},
        {"a struct, deleted (holder left)",
         [](CDsList& list)
         {
             RValue s;
             RValue_NewStruct(&s);
             list.Add(&s);
             list.Delete(0);
         },
         true},
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.name);
        CDsList list;
        form.fill(list);
        const RValue* block = list.m_items;
        const int32_t capacity = list.m_capacity;
        list.Clear();
        EXPECT_EQ(list.Size(), 0);
        EXPECT_EQ(list.m_items != nullptr, form.blockKept);
        EXPECT_EQ(list.m_items, block);
        EXPECT_EQ(list.m_capacity, capacity);
        EXPECT_EQ(list.m_holder, nullptr);
        EXPECT_FALSE(list.BeingDestroyed());
        for (int32_t i = 0; i < capacity; ++i)
            EXPECT_TRUE(list.m_items[i].kind == 0 && list.m_items[i].v64 == 0 && list.m_items[i].flags == 0)
                << i;
        AddReals(list, {7});
        EXPECT_EQ(Elements(list), "7");
    }
}

TEST(DsStack, PushPopAndClear)
{
    CDsStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    RValue a = Str("a");
    RValue b = Str("b");
    stack.Push(&a);
    stack.Push(&b);
    EXPECT_EQ(TextOf(*stack.Top()), "b");
    EXPECT_EQ(TextOf(*stack.Pop()), "b");
    EXPECT_EQ(stack.Size(), 1);
    EXPECT_EQ(b.pString->refCount, 2); // the popped slot keeps its value until overwritten
    stack.Clear();
    EXPECT_EQ(b.pString->refCount, 1);
    EXPECT_EQ(stack.m_items, nullptr);
}
