/*
 * Drives the script array functions with reals, arrays, structs and property accessors, and checks
 * stored values, array identity, owner stamps and reported errors. Write paths are kept as named
 * callables, so one test body can push several of them through the same starting states. The
 * functions under test depend on process-wide state: the current owner, the copy-on-write switch
 * and the pending index error. The fixture resets these, along with the accessor call record,
 * before a test runs. Tests then switch the current owner between building an array and writing to
 * it, which is how they stage a write by somebody else.
 */
#include <gtest/gtest.h>

#include "Code/Code_CompiledValues.h"
#include "ScriptTest.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "ObjectCleanup.h"

namespace
{
using qfl::Real;

// A variable holding a new array with the given reals, stamped with the current owner.
RValue ArrayOf(std::initializer_list<double> items)
{
    // Fills through Array_SetElement, which writes in place and grows the array one element per
    // call, so an empty list gives a valid array of length 0.
    RValue v;
    RValue_SetArray(&v, Array_Create());
    // The stamp is taken at creation, so a later Array_SetOwner makes this array foreign to the
    // new owner without touching it.
    v.pArray->owner = g_pArrayOwner;
    int32_t i = 0;
    for (double d : items)
    {
        RValue item = Real(d);
        Array_SetElement(&v, &item, nullptr, i++);
    }
    return v;
}

// Reads the item block directly with no range check, so the index must be below the array's
// length. A wrong kind fails the test but does not stop it, and the number returned is then
// meaningless.
double At(const RValue& v, int32_t i)
{
    EXPECT_EQ(v.pArray->items[i].kind, VALUE_REAL);
    return v.pArray->items[i].val;
}

// The kind is set by hand because Property_Create returns a bare object. A null owner makes a
// dynamically bound property, and a null function makes that direction fail with an error.
RValue PropertyValue(QFLObject* owner, PropertyFunction getter, PropertyFunction setter)
{
    RValue v;
    v.pObj = Property_Create(owner, getter, setter);
    v.kind = VALUE_OBJECT;
    return v;
}

// What the accessor functions below saw.
struct AccessorCalls
{
    int count = 0;
    QFLObject* self = nullptr;
    int32_t argc = 0;
    int64_t index = 0;
    double value = 0;
} g_calls;

// A read passes the index as args[0], and the recorded value stays 0 to tell it from a write. The
// fixed 42 lets a caller see that its result came from here and not from the accessor object
// itself.
RValue* Getter(QFLObject* self, QFLObject*, RValue* result, int32_t argc, RValue** args)
{
    g_calls = {g_calls.count + 1, self, argc, args[0]->v64, 0};
    *result = Real(42);
    return result;
}

// A write passes the new value as args[0] and the index as args[1]. The tests expect argc to be 1
// here as well, so the index is not counted in it.
RValue* Setter(QFLObject* self, QFLObject*, RValue*, int32_t argc, RValue** args)
{
    g_calls = {g_calls.count + 1, self, argc, args[1]->v64, args[0]->val};
    return nullptr;
}

class ArrayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Array_SetCopyOnWrite(true);
        Array_SetOwner(nullptr);
        Array_ClearIndexError();
        g_calls = {};
    }
    // Tests use addresses of their own local variables as owners, so the global must not keep one
    // after the test's stack frame is gone.
    void TearDown() override { Array_SetOwner(nullptr); }
};

using WriteOp = std::function<void(RValue& variable, const RValue& value, int32_t index)>;

struct NamedWrite
{
    const char* name;
    WriteOp write;
};

// These paths can turn a non-array variable into an array and copy a foreign one. Array_SetElement
// does neither, so tests add it themselves with the expectation that fits.
const NamedWrite kWrites[] = {
    {"Array_SetOrAssign",
     [](RValue& v, const RValue& s, int32_t i) { Array_SetOrAssign(&v, &s, nullptr, i); }},
    {"Array_MakeWritable",
     [](RValue& v, const RValue& s, int32_t i)
     {
         // A refused write, for example to an immutable array in quiet mode, gives null instead of
         // an element.
         if (RValue* element = Array_MakeWritable(&v, i)) *element = s;
     }},
    {"Array_GetElement for write",
     [](RValue& v, const RValue& s, int32_t i)
     {
         RValue handle;
         // With both flags true the call grows the array and hands back a pointer to the element
         // in handle.ptr, so the assignment lands in the array and not in a copy.
         if (Array_GetElement(&handle, &v, nullptr, i, true, true)) *static_cast<RValue*>(handle.ptr) = s;
     }},
};
} // namespace

// Every write path grows an array to the index written, the new elements real 0; a variable that
// is no array (or a struct) becomes one.
TEST_F(ArrayTest, WritesGrowAndPadWithRealZero)
{
    enum Start
    {
        EmptyArray,
        Undefined,
        Struct
    };
    std::vector<NamedWrite> writes(std::begin(kWrites), std::end(kWrites));
    writes.push_back({"Array_SetElement",
                      [](RValue& v, const RValue& s, int32_t i) { Array_SetElement(&v, &s, nullptr, i); }});
    for (const NamedWrite& op : writes)
    {
        for (Start start : {EmptyArray, Undefined, Struct})
        {
            // The name is a plain char pointer, so it is wrapped in a string to compare the text
            // and not the addresses.
            bool setElement = std::string(op.name) == "Array_SetElement";
            if (setElement && start != EmptyArray) continue; // it writes arrays only
            SCOPED_TRACE(std::string(op.name) + " from start " + std::to_string(start));
            // A default-constructed value is the Undefined start, which is why that case has no
            // branch below.
            RValue variable;
            if (start == EmptyArray) RValue_SetArray(&variable, Array_Create());
            if (start == Struct) RValue_NewStruct(&variable);
            // Index 5 must give length 6 with five padded zeros before the 7. The struct start
            // writes index 0, so it checks the conversion alone, with length 1.
            int32_t index = start == Struct ? 0 : 5;
            op.write(variable, Real(7), index);
            ASSERT_EQ(variable.kind, VALUE_ARRAY);
            ASSERT_EQ(variable.pArray->length, index + 1);
            for (int32_t i = 0; i < index; ++i)
                EXPECT_EQ(At(variable, i), 0.0) << "element " << i;
            EXPECT_EQ(At(variable, index), 7.0);
        }
    }

    // A source inside the array's own items stays valid while the items move.
    RValue array = ArrayOf({5});
    // Growing from 1 to 1001 elements can move the block the source pointer points into, so the
    // value must be secured before the old block is released.
    Array_SetElement(&array, &array.pArray->items[0], nullptr, 1000);
    ASSERT_EQ(array.pArray->length, 1001);
    EXPECT_EQ(At(array, 1000), 5.0);
}

// With copy-on-write on, a write through a variable that shares another owner's array copies it;
// the writer's own array and Array_SetElement write in place.
TEST_F(ArrayTest, CopyOnWriteCopiesArraysOfAnotherOwner)
{
    // Just the addresses matter: they serve as two distinct owner identities and the ints are
    // never read.
    int frameA = 0;
    int frameB = 0;
    std::vector<std::pair<NamedWrite, bool>> rows;
    for (const NamedWrite& op : kWrites)
        rows.push_back({op, true});
    rows.push_back({{"Array_SetElement",
                     [](RValue& v, const RValue& s, int32_t i) { Array_SetElement(&v, &s, nullptr, i); }},
                    false});
    for (const auto& [op, copies] : rows)
    {
        SCOPED_TRACE(op.name);
        Array_SetOwner(&frameA);
        RValue original = ArrayOf({1});
        Array_SetOwner(&frameB);
        // Copying the value shares the array and raises its count to 2. The owner stamp remains
        // frameA while the current owner is already frameB, which is the condition for a copy.
        RValue shared(original);
        ASSERT_EQ(original.pArray->refCount, 2);
        op.write(shared, Real(2), 0);
        if (copies)
        {
            EXPECT_NE(shared.pArray, original.pArray);
            EXPECT_EQ(At(original, 0), 1.0);
            // The written variable let go of the original when it took its copy, so the count
            // falls from 2 to 1.
            EXPECT_EQ(original.pArray->refCount, 1);
            EXPECT_EQ(shared.pArray->owner, &frameB);
        }
        else
            EXPECT_EQ(shared.pArray, original.pArray);
        EXPECT_EQ(At(shared, 0), 2.0);

        // Now the writer's own: written in place.
        QFLArray* own = shared.pArray;
        // Index 1 extends the array from one element to two. The item block may move, but the
        // array record must stay the same, so comparing pArray is enough to detect a copy.
        op.write(shared, Real(3), 1);
        EXPECT_EQ(shared.pArray, own);
        EXPECT_EQ(At(shared, 1), 3.0);
    }
}

// An immutable array raises the error and keeps its contents, also in quiet-error mode and also
// when the variable shares it with another owner (copy-on-write would hide the refused write).
TEST_F(ArrayTest, ImmutableArraysAreNeverWritten)
{
    int frameA = 0;
    int frameB = 0;
    std::vector<NamedWrite> writes(std::begin(kWrites), std::end(kWrites));
    writes.push_back({"Array_SetElement",
                      [](RValue& v, const RValue& s, int32_t i) { Array_SetElement(&v, &s, nullptr, i); }});
    for (const NamedWrite& op : writes)
    {
        for (bool shared : {false, true})
        {
            for (bool quiet : {false, true})
            {
                SCOPED_TRACE(std::string(op.name) + (shared ? " shared" : " own") + (quiet ? " quiet" : ""));
                Array_SetOwner(&frameA);
                RValue original = ArrayOf({1});
                // Set after filling, because ArrayOf itself writes through Array_SetElement and
                // would be refused.
                original.pArray->flags |= QFLARRAY_IMMUTABLE;
                // Own and shared differ in the current owner alone: the variable below is a second
                // reference in both cases, so the reference count is 2 either way.
                if (shared) Array_SetOwner(&frameB);
                RValue variable(original);
                std::string message;
                {
                    ErrorQuietScope scope;
                    Error_SetQuiet(quiet);
                    // Clears a mark left by an earlier pass, so the check after the write reflects
                    // this write.
                    Error_ClearMarked();
                    // Index 3 would grow the array to length 4, so the unchanged length below
                    // proves that refusal comes before growth as well as before the store.
                    message = ErrorOf([&] { op.write(variable, Real(9), 3); });
                    // In quiet mode the error is marked and yields no message; otherwise it is
                    // raised with its text and no mark is set.
                    EXPECT_EQ(Error_IsMarked(), quiet);
                }
                EXPECT_EQ(message, quiet ? "" : "Unable to write to immutable array");
                EXPECT_EQ(variable.pArray, original.pArray);
                EXPECT_EQ(original.pArray->length, 1);
                EXPECT_EQ(At(original, 0), 1.0);
            }
        }
    }
}

// Reads and writes outside an array record the index error (index, 0, bound, -1) instead of raising;
// indexing a value that is no array raises.
TEST_F(ArrayTest, IndexErrorsAreRecordedForTheCaller)
{
    struct Case
    {
        const char* name;
        std::function<bool(RValue& array)> op; // false: the operation failed
        int32_t index;
    } cases[] = {
        {"read at the length",
         [](RValue& a)
         {
             // A failed read still sets the result, to real 0, so a caller that goes on has a
             // defined value.
             RValue out;
             bool ok = Array_GetElement(&out, &a, nullptr, 3, false, false);
             EXPECT_EQ(out.kind, VALUE_REAL);
             EXPECT_EQ(out.val, 0.0);
             return ok;
         },
         3},
        {"negative read",
         [](RValue& a)
         {
             RValue out;
             return Array_GetElement(&out, &a, nullptr, -1, false, false);
         },
         -1},
        {"read past the end without growing",
         [](RValue& a)
         {
             RValue out;
             // Asks for an element handle but forbids growth, so index 7 of a three-element array
             // is an error where the growing form would extend it.
             return Array_GetElement(&out, &a, nullptr, 7, true, false);
         },
         7},
        {"negative element write",
         [](RValue& a)
         {
             RValue v = Real(1);
             Array_SetElement(&a, &v, nullptr, -2);
             // Success is derived from the pending flag, which works because the loop clears it
             // right before the operation.
             return !g_ArrayIndexError.pending;
         },
         -2},
        {"element write at the largest index",
         [](RValue& a)
         {
             RValue v = Real(1);
             // The length needed would be 2147483647 + 1, which does not fit in an int32, so this
             // index must be rejected before any size is computed.
             Array_SetElement(&a, &v, nullptr, INT32_MAX);
             return !g_ArrayIndexError.pending;
         },
         INT32_MAX},
        {"grown read at the largest index",
         [](RValue& a)
         {
             RValue out;
             return Array_GetElement(&out, &a, nullptr, INT32_MAX, true, true);
         },
         INT32_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RValue array = ArrayOf({1, 2, 3});
        // The record stays pending until cleared, so without this a case could pass on the error
        // of the one before it.
        Array_ClearIndexError();
        EXPECT_FALSE(c.op(array));
        EXPECT_TRUE(g_ArrayIndexError.pending);
        EXPECT_EQ(g_ArrayIndexError.index, c.index);
        EXPECT_EQ(g_ArrayIndexError.index2, 0);
        EXPECT_EQ(g_ArrayIndexError.bound, 3);
        EXPECT_EQ(g_ArrayIndexError.extra, -1);
        EXPECT_EQ(array.pArray->length, 3);
    }

    // No element to hand out: null, the array unchanged.
    RValue array = ArrayOf({1});
    // Unlike a read, this has no result to fill, so null is the sign of failure and must be tested
    // before use.
    EXPECT_EQ(Array_MakeWritable(&array, -1), nullptr);
    EXPECT_EQ(Array_MakeWritable(&array, INT32_MAX), nullptr);
    EXPECT_EQ(array.pArray->length, 1);

    RValue number = Real(4);
    RValue out;
    EXPECT_EQ(ErrorOf([&] { Array_GetElement(&out, &number, nullptr, 0, false, false); }),
              "trying to index a variable which is not an array");
    {
        ErrorQuietScope quiet;
        // When the error is quiet the call counts as successful and treats the value as its own
        // element, so the 4 comes back.
        EXPECT_TRUE(Array_GetElement(&out, &number, nullptr, 0, false, false));
        EXPECT_EQ(out.val, 4.0);
    }
    // An unset value is reported with its own message, apart from the one for ordinary non-arrays.
    RValue unset = RValue::MakeUnset();
    EXPECT_EQ(ErrorOf([&] { Array_GetElementPtr(&unset, 0); }), "ARRAY argument is unset");
}

// A property accessor is read through its getter and written through its setter, with the owner
// (or the given self when it has none) as self and the index as an int64 argument.
TEST_F(ArrayTest, PropertyAccessorsGoThroughTheirFunctions)
{
    // Two distinct objects, so the recorded self shows whether the accessor ran on its owner or on
    // the caller's object.
    QFLObject* owner = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    QFLObject* self = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    RValue property = PropertyValue(owner, Getter, Setter);
    RValue ownerless = PropertyValue(nullptr, Getter, Setter);
    RValue seven = Real(7);
    struct Case
    {
        const char* name;
        std::function<void()> op;
        QFLObject* self;
        int64_t index;
        double written; // 0 for a read
    } cases[] = {
        {"whole read",
         [&]
         {
             RValue out;
             Array_GetElement(&out, &property, self, ARRAY_INDEX_NONE, false, false);
             EXPECT_EQ(out.val, 42.0);
         },
         owner, ARRAY_INDEX_NONE, 0},
        {"indexed read",
         [&]
         {
             RValue out;
             Array_GetElement(&out, &property, self, 3, false, false);
             EXPECT_EQ(out.val, 42.0);
         },
         owner, 3, 0},
        {"ownerless read",
         [&]
         {
             RValue out;
             Array_GetElement(&out, &ownerless, self, 1, false, false);
         },
         self, 1, 0},
        {"element holding an accessor",
         [&]
         {
             // Index 1 is used up in picking the element, so the accessor held there is called
             // with ARRAY_INDEX_NONE.
             RValue array = ArrayOf({0, 0});
             Array_SetOrAssign(&array, &property, nullptr, 1);
             RValue out;
             Array_GetElement(&out, &array, self, 1, false, false);
             EXPECT_EQ(out.val, 42.0);
         },
         owner, ARRAY_INDEX_NONE, 0},
        {"whole write", [&] { Array_SetOrAssign(&property, &seven, self, ARRAY_INDEX_NONE); }, owner,
         ARRAY_INDEX_NONE, 7},
        {"indexed write", [&] { Array_SetOrAssign(&property, &seven, self, 2); }, owner, 2, 7},
        {"ownerless write", [&] { Array_SetOrAssign(&ownerless, &seven, self, 0); }, self, 0, 7},
        {"element write",
         [&]
         {
             // The first write meets a plain 0 and stores the accessor. The second meets the
             // accessor and calls its setter with 7, leaving the element in place, so exactly one
             // call is counted.
             RValue array = ArrayOf({0});
             Array_SetOrAssign(&array, &property, nullptr, 0);
             Array_SetElement(&array, &seven, self, 0);
             EXPECT_EQ(array.pArray->items[0].pObj, property.pObj);
         },
         owner, ARRAY_INDEX_NONE, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared per case so the expected count is exactly 1, which also catches an accessor run
        // twice or run while being stored.
        g_calls = {};
        c.op();
        EXPECT_EQ(g_calls.count, 1);
        EXPECT_EQ(g_calls.self, c.self);
        EXPECT_EQ(g_calls.argc, 1);
        EXPECT_EQ(g_calls.index, c.index);
        EXPECT_EQ(g_calls.value, c.written);
    }

    // A prototype owner is not called.
    QFLObject* prototype = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // The kind is changed after allocation; the property's functions and the caller's self are the
    // same as in the cases above, so the owner's kind alone decides that no call is made.
    prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
    RValue onPrototype = PropertyValue(prototype, Getter, Setter);
    RValue out;
    g_calls = {};
    Array_GetElement(&out, &onPrototype, self, 0, false, false);
    EXPECT_EQ(g_calls.count, 0);

    RValue noGetter = PropertyValue(owner, nullptr, nullptr);
    // The first two have neither an owner nor a self to run on; the last two have an owner but no
    // function for that direction.
    struct Failure
    {
        std::function<void()> op;
        const char* message;
    } failures[] = {
        {[&] { Array_GetElement(&out, &ownerless, nullptr, 0, false, false); },
         "Dynamically bound property called with NULL self"},
        {[&] { Array_SetOrAssign(&ownerless, &seven, nullptr, 0); },
         "Dynamically bound property called with NULL self"},
        {[&] { Array_GetElement(&out, &noGetter, self, 0, false, false); }, "Unable to get property"},
        {[&] { Array_SetOrAssign(&noGetter, &seven, self, 0); }, "Unable to set property"},
    };
    for (const Failure& f : failures)
        EXPECT_EQ(ErrorOf(f.op), f.message);
}

// A record pushed to one element at a time, cut to a few elements (its block given back for a
// smaller one) and pushed again keeps every element it was given, and the room it counts on is
// always room its block has.
TEST_F(ArrayTest, PushesAfterGrowthAndShrinkKeepEveryElement)
{
    RValue v = ArrayOf({});
    auto pushTo = [&](int32_t n)
    {
        // Starts at the current length and stores the index as the value, so elements that
        // survived a cut and new ones follow the same pattern and can be checked together.
        for (int32_t i = v.pArray->length; i < n; ++i)
        {
            RValue item = Real(i);
            Array_SetElement(&v, &item, nullptr, i);
            // Capacity may be less than the block could hold but not more, since a push within
            // capacity writes without asking for memory. It is checked after each push to catch
            // the growth step that breaks it.
            ASSERT_LE(static_cast<size_t>(v.pArray->capacity) * sizeof(RValue),
                      MemoryManager::BlockSize(v.pArray->items))
                << "at " << i;
        }
    };
    auto expectCount = [&](int32_t n)
    {
        ASSERT_EQ(v.pArray->length, n);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(At(v, i), i) << "element " << i << " of " << n;
    };
    // Cut to 3, a round goes 5000, 3, 700, 3 elements, and the next begins from those 3. Cutting
    // to 0 covers an emptied array that must accept pushes again.
    for (int32_t cut : {3, 0, 1})
    {
        SCOPED_TRACE("cut to " + std::to_string(cut));
        pushTo(5000);
        expectCount(5000);
        Array_Resize(v.pArray, cut);
        expectCount(cut);
        // A capacity left at its old value after the block shrank would pass the length checks and
        // let the next pushes run past the smaller block.
        EXPECT_LE(static_cast<size_t>(v.pArray->capacity) * sizeof(RValue), MemoryManager::BlockSize(v.pArray->items));
        pushTo(700);
        expectCount(700);
        Array_Resize(v.pArray, cut);
    }
}
