// Whole-array built-ins: sorting and shuffling, searches, the callback built-ins, de-duplication,
// reversal and the set operations.
//
// Callbacks run script code that may change the very array being visited (push, pop, resize,
// sort). Every visit therefore re-reads the element it needs from the record at that moment,
// passes copies, and passes over positions that have fallen past the array's end; the sort works
// on a private copy of the elements.
#include "Function/Function_Array.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Platform/Random.h"
#include "Support/DS_Compare.h"

// Holds one entry for each comparator sort now running, the innermost last.
// Array_SortCompareMethod reads the last entry because the merge hands it two values and nothing
// else. Entries are pushed and popped through AlgoSortEntryScope, so the stack is balanced again
// when a sort ends, also by an exception.
std::vector<ArraySortEntry> g_ArraySortStack;

namespace
{
// The argument positions of the optional offset and length.
struct AlgoRangeArgs
{
    // Both fields are positions in args, not values. They differ between built-ins because the
    // range follows whatever other arguments a built-in takes.
    int32_t offset;
    int32_t length;
};

// The range of `array` from the optional arguments at the given positions (defaults 0 and the
// length).
ArrayRange AlgoRange(const QFLArray* array, int32_t argc, RValue* args, AlgoRangeArgs at)
{
    // argc is tested before each read, so an argument that was not passed is not touched. With
    // five elements, offset -2 and length -3, the range starts at 3 and holds 3 positions going
    // down: 3, 2, 1.
    const double o = argc > at.offset ? KQGetReal(args, at.offset) : 0.0;
    const double l = argc > at.length ? KQGetReal(args, at.length) : static_cast<double>(array->length);
    return Array_RangeOf(array->length, o, l);
}

// For calls of the form (array, callback or value, offset, length).
constexpr AlgoRangeArgs kAlgoRangeAfterF{2, 3};
// For calls of the form (array, offset, length).
constexpr AlgoRangeArgs kAlgoRangeAfterArray{1, 2};

// The visited index number v of a range.
int32_t AlgoIndex(const ArrayRange& range, int32_t v)
{
    // With start 3 and step -1, v = 2 gives index 1. The result lies inside the array as it was
    // when the range was computed; after a callback has run, go through AlgoElement instead of
    // indexing directly.
    return range.start + v * range.step;
}

// The first `count` elements are kept; the rest released.
void AlgoTrim(RValue* result, int32_t count)
{
    // Counterpart of AlgoPresize: built-ins that cannot know their result length size it for the
    // largest case, fill it from the front and cut off the unused zeros here. The result must
    // already hold an array.
    Array_Resize(result->pArray, count);
}

// Sizes a new array to `length` elements at once (all the number 0).
void AlgoPresize(RValue* result, QFLObject* self, int64_t length)
{
    // The length is 64-bit so that callers can pass count + 1 without overflow. A length outside
    // the range leaves the array as it is, which is harmless to the callers because their later
    // writes through Array_SetElement grow it.
    if (length <= 0 || length > INT32_MAX) return;
    const RValue zero = RValue::MakeReal(0);
    // One write to the last position sizes the array once, instead of letting it grow with each
    // element that follows.
    Array_SetElement(result, &zero, self, static_cast<int32_t>(length - 1));
    // Sizing is internal work, so no index error is left pending from it for the code that runs
    // next.
    g_ArrayIndexError.pending = false;
}

// The caller's count is the next free position. It is kept apart from the array's length, which
// AlgoPresize has already made larger than the number of elements stored.
void AlgoAppend(RValue* result, QFLObject* self, int32_t* count, const RValue* value)
{
    Array_SetElement(result, value, self, *count);
    ++*count;
}

// Exchanges the bytes of two slots without running RValue's copy or destructor. Both values
// survive and merely change places, so nothing has to be held or released.
void AlgoSwapSlots(RValue* a, RValue* b)
{
    unsigned char scratch[sizeof(RValue)];
    std::memcpy(scratch, static_cast<void*>(a), sizeof(RValue));
    std::memcpy(static_cast<void*>(a), static_cast<void*>(b), sizeof(RValue));
    std::memcpy(static_cast<void*>(b), scratch, sizeof(RValue));
}

// The callback and the call's self and other. The callback value is held for the whole visit.
class AlgoCallback
{
  public:
    // Copies the method value, since script code may overwrite the argument slot it came from
    // while the visit is running. The self and other pointers are only borrowed from the call.
    AlgoCallback(RValue* method, QFLObject* self, QFLObject* other) : m_method(*method), m_self(self), m_other(other)
    {
    }
    // f(a) / f(a, b) / f(a, b, c) into `result`.
    void Call(RValue* result, std::initializer_list<RValue> arguments)
    {
        // The elements of an initializer list are const, so they are copied into a vector whose
        // storage can be handed on as a plain argument array.
        std::vector<RValue> values(arguments);
        result->Clear();
        JS_CallMethodValue(m_self, m_other, result, &m_method, static_cast<int32_t>(values.size()), values.data());
    }
    // f(element, index) converted with RValue_ToBool.
    bool Test(const RValue& element, int32_t index)
    {
        // A fresh answer for each call, so one element's result cannot carry over to the next.
        RValue answer;
        Call(&answer, {element, RValue::MakeReal(index)});
        return RValue_ToBool(&answer);
    }

  private:
    RValue m_method;
    QFLObject* m_self;
    QFLObject* m_other;
};

// Element e as it is now, or null once e is past the array's end.
const RValue* AlgoElement(const QFLArray* array, int32_t e)
{
    // The pointer is good only until script code runs or the array is written to, since either may
    // move or release the elements. Callers copy the value before they call the callback.
    return e >= 0 && e < array->length && array->items != nullptr ? &array->items[e] : nullptr;
}

// ---- Sorting ---------------------------------------------------------------------------------------

// Pops the comparator's entry on every way out.
class AlgoSortEntryScope
{
  public:
    // The entry stores a pointer to the comparator, so the comparator value must outlive this
    // object. F_ArraySort declares its copy in the enclosing block for that reason.
    explicit AlgoSortEntryScope(const ArraySortEntry& entry) { g_ArraySortStack.push_back(entry); }
    ~AlgoSortEntryScope() { g_ArraySortStack.pop_back(); }
    // A copy would pop a second time and remove the entry of an outer sort.
    AlgoSortEntryScope(const AlgoSortEntryScope&) = delete;
    AlgoSortEntryScope& operator=(const AlgoSortEntryScope&) = delete;
};

// Compares two values by calling the script comparator of the innermost sort. Only the sign of the
// answer matters to AlgoMergeSort.
int32_t Array_SortCompareMethod(const RValue* a, const RValue* b)
{
    // This reference must not be used after the call below: a comparator that sorts pushes another
    // entry, and the vector may then move its storage.
    const ArraySortEntry& top = g_ArraySortStack.back();
    // The comparator gets copies, so what it does to its arguments cannot reach the values being
    // sorted.
    RValue first(*a);
    RValue second(*b);
    RValue* pointers[2] = {&first, &second};
    RValue answer = RValue::MakeUnset();
    KQCallMethod(top.self, top.other, &answer, 2, top.method, pointers);
    return RValue_ToInt32(&answer);
}

// A bottom-up merge sort of the values by the comparator: whatever the comparator answers (no
// order at all, exceptions), it only ever looks at values of `values` and stays in bounds.
void AlgoMergeSort(std::vector<RValue>& values)
{
    // Sorts positions instead of values, which keeps the values still while script code runs. Runs
    // of 1, 2, 4 and so on are merged in pairs: for five values the first pass merges 0 with 1 and
    // 2 with 3, the second merges 0-1 with 2-3, and the third adds 4.
    const size_t n = values.size();
    std::vector<size_t> order(n), scratch(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // After the pass for a width, each block of 2 * width positions is in order, so the loop ends
    // once a single run covers the whole input. Zero or one value needs no pass and no comparator
    // call.
    for (size_t width = 1; width < n; width *= 2)
    {
        for (size_t lo = 0; lo < n; lo += 2 * width)
        {
            // Clamping to n handles a short or missing right run. With n = 5, width = 2 and lo =
            // 4, mid and hi are both 5, so the lone run is copied over unchanged.
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            // An answer of 0 takes the left value, which makes the sort stable: values the
            // comparator calls equal keep their earlier order.
            while (i < mid && j < hi)
                scratch[k++] = Array_SortCompareMethod(&values[order[i]], &values[order[j]]) <= 0 ? order[i++]
                                                                                                : order[j++];
            while (i < mid)
                scratch[k++] = order[i++];
            while (j < hi)
                scratch[k++] = order[j++];
        }
        // The blocks of a pass cover 0 to n - 1, so scratch was filled completely and can serve as
        // the input of the next pass.
        order.swap(scratch);
    }
    // order holds each position exactly once whatever the comparator answered, so no value is lost
    // or doubled here.
    std::vector<RValue> sorted;
    sorted.reserve(n);
    for (size_t i : order)
        sorted.push_back(values[i]);
    values.swap(sorted);
}

// The bool orders: RValue_SortCompare (a total preorder that agrees with RValue_Compare wherever
// that is consistent), or its reverse. Nothing is called, so the raw slots are sorted in place.
struct AlgoRawSlot
{
    // Mirrors the memory layout of RValue as plain integers, so that std::sort moves elements as
    // bytes without RValue's copies and destructors. Field order must follow RValue, because kind
    // and payload are read through this struct.
    uint64_t payload;
    uint32_t flags;
    uint32_t kind;
};
// This checks the size only; a reordering of RValue's fields would still compile and has to be
// carried over by hand.
static_assert(sizeof(AlgoRawSlot) == sizeof(RValue));

// Sorts the array's own storage without calling script code. std::sort is not stable, so elements
// that compare equal may change places, unlike in the comparator sort.
void AlgoSortBuiltin(QFLArray* array, bool ascending)
{
    // Also keeps an empty array, whose items may be null, away from the pointer work below.
    if (array->length < 2) return;
    AlgoRawSlot* first = reinterpret_cast<AlgoRawSlot*>(array->items);
    AlgoRawSlot* last = first + array->length;
    // All reals: the same order read straight from the doubles (NaN after every number).
    const bool reals = std::all_of(first, last, [](const AlgoRawSlot& s) { return s.kind == VALUE_REAL; });
    if (reals)
    {
        // The double is read with memcpy because the payload field is declared as an integer.
        auto real = [](const AlgoRawSlot& s)
        {
            double d;
            std::memcpy(&d, &s.payload, sizeof(d));
            return d;
        };
        auto less = [&](const AlgoRawSlot& x, const AlgoRawSlot& y)
        {
            const double a = real(x), b = real(y);
            // std::sort requires a strict weak order, which a plain < does not give once NaN is
            // present. Here less(1, NaN) is true, while less(NaN, 1) and less(NaN, NaN) are false.
            // The descending sort exchanges the operands, so there NaN comes first.
            return std::isnan(b) ? !std::isnan(a) : a < b;
        };
        if (ascending)
            std::sort(first, last, less);
        else
            std::sort(first, last, [&](const AlgoRawSlot& x, const AlgoRawSlot& y) { return less(y, x); });
        return;
    }
    auto compare = [](const AlgoRawSlot& x, const AlgoRawSlot& y)
    { return RValue_SortCompare(reinterpret_cast<const RValue*>(&x), reinterpret_cast<const RValue*>(&y)); };
    // Descending exchanges the operands instead of negating the result: a negated test would be
    // true for equal elements, which std::sort does not allow.
    if (ascending)
        std::sort(first, last, [&](const AlgoRawSlot& x, const AlgoRawSlot& y) { return compare(x, y) < 0; });
    else
        std::sort(first, last, [&](const AlgoRawSlot& x, const AlgoRawSlot& y) { return compare(y, x) < 0; });
}

void F_ArraySort(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    QFLArray* array = KQGetArray(args, 0, true);
    if (array == nullptr) return;
    // Only a value of kind bool selects the built-in orders, true for ascending. Anything else, a
    // number included, is taken as a comparator.
    if (args[1].Kind() == VALUE_BOOL)
    {
        AlgoSortBuiltin(array, KQGetBool(args, 1));
        return;
    }
    RValue* method = KQGetMethod(args, 1, self, other);
    if (method == nullptr) return;
    // The stack entry points at this copy, so the comparator stays valid even if script code
    // changes the argument while the sort runs.
    RValue comparator(*method);
    std::vector<RValue> values(array->items, array->items + array->length);
    {
        // The inner block ends the entry before the write-back, so it is on the stack only while
        // comparisons can happen.
        AlgoSortEntryScope entry({&comparator, self, other});
        AlgoMergeSort(values);
    }
    // Written back over the array as it is now: a comparator that resized it leaves the sorted
    // elements at the front (growing it again where it had shrunk).
    for (size_t i = 0; i < values.size(); ++i)
        Array_SetElement(&args[0], &values[i], self, static_cast<int32_t>(i));
}

// ---- Shuffling, first and last -------------------------------------------------------------------

// The first index of the shuffled range: the k elements from s, or the k elements ending at s.
int32_t AlgoFirstIndex(const ArrayRange& range)
{
    // For start 3 and count 3 going down, the range covers 3, 2 and 1, and this returns 1. A
    // shuffle does not care about direction, so callers can treat both cases as one block going
    // up.
    return range.step > 0 ? range.start : range.start - range.count + 1;
}

// Makes 8 swaps per element, 24 for three elements. Each swap picks two random positions, which
// may be the same one and then change nothing.
void AlgoShuffleSlots(RValue* items, int32_t k)
{
    // The counter is 64-bit because 8 * k no longer fits 32 bits once k passes 268435455.
    for (int64_t swaps = 0; swaps < 8 * static_cast<int64_t>(k); ++swaps)
    {
        const uint32_t i = Random_NextInt(k);
        const uint32_t j = Random_NextInt(k);
        AlgoSwapSlots(&items[i], &items[j]);
    }
}

// Copies the range into the result and shuffles it there, so the source keeps its order. The
// result holds only the range, not the whole array.
void F_ArrayShuffle(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    const QFLArray* array = KQGetArray(args, 0, false);
    if (array == nullptr) return;
    const ArrayRange range = AlgoRange(array, argc, args, kAlgoRangeAfterArray);
    const int32_t first = AlgoFirstIndex(range);
    Array_NewResult(result);
    AlgoPresize(result, self, range.count);
    for (int32_t i = 0; i < range.count; ++i)
        Array_SetElement(result, &array->items[first + i], self, i);
    if (range.count > 0) AlgoShuffleSlots(result->pArray->items, range.count);
}

void F_ArrayShuffleExt(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    QFLArray* array = KQGetArray(args, 0, true);
    if (array == nullptr) return;
    const ArrayRange range = AlgoRange(array, argc, args, kAlgoRangeAfterArray);
    // The in-place form: elements outside the range stay where they are, and an empty range does
    // no arithmetic on items.
    if (range.count >= 1) AlgoShuffleSlots(array->items + AlgoFirstIndex(range), range.count);
}

void F_ArrayFirst(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const QFLArray* array = KQGetArray(args, 0, false);
    // For an empty array the result is left as the caller set it; no error is raised here.
    if (array != nullptr && array->length > 0) *result = array->items[0];
}

void F_ArrayLast(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const QFLArray* array = KQGetArray(args, 0, false);
    if (array != nullptr && array->length > 0) *result = array->items[array->length - 1];
}

// ---- Searches ------------------------------------------------------------------------------------

bool AlgoEqual(const RValue* a, const RValue* b)
{
    // Numbers are compared with the math epsilon, so two reals that differ by less can still
    // match.
    return RValue_Compare(a, b, 0, g_MathEpsilon) == 0;
}

void F_ArrayGetIndex(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Set first, so that each early return below already means "not found".
    result->SetReal(-1);
    const QFLArray* array = KQGetArray(args, 0, false);
    if (array == nullptr) return;
    // Without a second argument the search is for undefined.
    const RValue* value = argc > 1 ? &args[1] : &g_undefinedRV;
    const ArrayRange range = AlgoRange(array, argc, args, kAlgoRangeAfterF);
    for (int32_t v = 0; v < range.count; ++v)
        if (AlgoEqual(&array->items[AlgoIndex(range, v)], value))
        {
            // Reports the index in the array, not the number of the visit. A range going down
            // finds the last match first: in [7, 8, 7] with offset -1 and length -3, a search for
            // 7 gives 2.
            result->SetReal(AlgoIndex(range, v));
            return;
        }
}

void F_ArrayContains(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = RValue::MakeBool(false);
    const QFLArray* array = KQGetArray(args, 0, false);
    if (array == nullptr) return;
    const RValue* value = argc > 1 ? &args[1] : &g_undefinedRV;
    const ArrayRange range = AlgoRange(array, argc, args, kAlgoRangeAfterF);
    for (int32_t v = 0; v < range.count; ++v)
        if (AlgoEqual(&array->items[AlgoIndex(range, v)], value))
        {
            *result = RValue::MakeBool(true);
            return;
        }
}

// Looks for several values at once. Without the third argument, or with false, the first element
// that equals one of the values settles the answer as true.
void F_ArrayContainsExt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = RValue::MakeBool(false);
    const QFLArray* array = KQGetArray(args, 0, false);
    if (array == nullptr) return;
    const QFLArray* values = KQGetArray(args, 1, false);
    if (values == nullptr) return;
    // Tested before the empty-array case below, so an empty list of values gives true even for an
    // empty array.
    if (values->length == 0)
    {
        *result = RValue::MakeBool(true);
        return;
    }
    const bool all = argc >= 3 && KQGetBool(args, 2);
    if (array->length == 0) return;
    // The range starts one position later than in array_contains because argument 2 is the flag.
    const ArrayRange range = AlgoRange(array, argc, args, {3, 4});
    int32_t matched = 0;
    for (int32_t v = 0; v < range.count; ++v)
    {
        const RValue* element = &array->items[AlgoIndex(range, v)];
        bool equals = false;
        for (int32_t i = 0; i < values->length && !equals; ++i)
            equals = AlgoEqual(element, &values->items[i]);
        if (!equals) continue;
        if (!all)
        {
            *result = RValue::MakeBool(true);
            return;
        }
        ++matched;
    }
    *result = RValue::MakeBool(all && matched == values->length);
}

// ---- Callbacks -----------------------------------------------------------------------------------

// The array and the callback of a callback built-in; false (after the getters' messages) when one
// is missing.
struct AlgoVisit
{
    QFLArray* array = nullptr;
    RValue* method = nullptr;
};

// The array is fetched before the method, so when both are wrong the array is the one reported.
// Built-ins that write into the array pass true for refuseImmutable; those that only read it pass
// false.
bool AlgoTake(AlgoVisit* visit, RValue* args, QFLObject* self, QFLObject* other, bool refuseImmutable)
{
    visit->array = KQGetArray(args, 0, refuseImmutable);
    if (visit->array == nullptr) return false;
    visit->method = KQGetMethod(args, 1, self, other);
    return visit->method != nullptr;
}

// Calls test(element, e) for the visited elements until it returns false.
template <typename Visitor>
void AlgoVisitRange(const QFLArray* array, const ArrayRange& range, Visitor&& visitor)
{
    // The range was computed before the first callback and is not recomputed, so elements pushed
    // during the visit do not extend it.
    for (int32_t v = 0; v < range.count; ++v)
    {
        const int32_t e = AlgoIndex(range, v);
        const RValue* now = AlgoElement(array, e);
        // Continues instead of stopping, because later positions may be valid again. A range going
        // down from 9 in an array cut to 4 elements passes over 9 to 4 and resumes at 3.
        if (now == nullptr) continue;
        // The copy keeps the value alive if the callback overwrites or removes the element.
        const RValue element(*now);
        if (!visitor(element, e)) return;
    }
}

void F_ArrayFindIndex(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    AlgoVisit visit;
    if (!AlgoTake(&visit, args, self, other, false)) return;
    const ArrayRange range = AlgoRange(visit.array, argc, args, kAlgoRangeAfterF);
    AlgoCallback f(visit.method, self, other);
    AlgoVisitRange(visit.array, range,
                   [&](const RValue& element, int32_t e)
                   {
                       // Returning true from the visitor means "go on"; the first element that
                       // passes stores its index and ends the visit.
                       if (!f.Test(element, e)) return true;
                       result->SetReal(e);
                       return false;
                   });
}

// Both questions start from the answer for an empty range, false for any and true for all, and
// stop at the first element that overturns it. That start value is also the result when the array
// or the callback is missing.
void AlgoAnyAll(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args, bool any)
{
    *result = RValue::MakeBool(!any);
    AlgoVisit visit;
    if (!AlgoTake(&visit, args, self, other, false)) return;
    const ArrayRange range = AlgoRange(visit.array, argc, args, kAlgoRangeAfterF);
    AlgoCallback f(visit.method, self, other);
    AlgoVisitRange(visit.array, range,
                   [&](const RValue& element, int32_t e)
                   {
                       // For all (any = false), the answers true, true, false go on twice and stop
                       // at the third with false. For any, the first true stops with true.
                       if (f.Test(element, e) != any) return true;
                       *result = RValue::MakeBool(any);
                       return false;
                   });
}

void F_ArrayAny(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    AlgoAnyAll(result, self, other, argc, args, true);
}

void F_ArrayAll(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    AlgoAnyAll(result, self, other, argc, args, false);
}

void F_ArrayForeach(RValue*, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    AlgoVisit visit;
    if (!AlgoTake(&visit, args, self, other, false)) return;
    const ArrayRange range = AlgoRange(visit.array, argc, args, kAlgoRangeAfterF);
    AlgoCallback f(visit.method, self, other);
    AlgoVisitRange(visit.array, range,
                   [&](const RValue& element, int32_t e)
                   {
                       // The callback's return value is dropped, so a callback cannot end the
                       // visit by what it returns.
                       RValue discarded;
                       f.Call(&discarded, {element, RValue::MakeReal(e)});
                       return true;
                   });
}

void F_ArrayReduce(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    AlgoVisit visit;
    if (!AlgoTake(&visit, args, self, other, false)) return;
    // Decided by the argument count, so an undefined passed explicitly still counts as an initial
    // value.
    const bool initial = argc >= 3;
    if (visit.array->length == 0)
    {
        if (initial)
            *result = args[2];
        else
            KQError("array_reduce :: called with both empty array and no initial value");
        return;
    }
    ArrayRange range = AlgoRange(visit.array, argc, args, {3, 4});
    RValue accumulator;
    if (initial)
        accumulator = args[2];
    else
    {
        // Reached when the array has elements but the range is empty, for example with length 0;
        // the result is left as it was.
        if (range.count == 0) return;
        accumulator = visit.array->items[range.start];
        // The first visited element became the accumulator, so the range is shortened by it. For
        // [4, 5, 6] this leaves start 1 and count 2, and the first call is f(4, 5, 1). Stepping by
        // range.step keeps this right for a range going down.
        range.start += range.step;
        --range.count;
    }
    AlgoCallback f(visit.method, self, other);
    AlgoVisitRange(visit.array, range,
                   [&](const RValue& element, int32_t e)
                   {
                       RValue next;
                       // The accumulator is passed ahead of the element and its index, unlike the
                       // other callbacks, which get only the last two.
                       f.Call(&next, {accumulator, element, RValue::MakeReal(e)});
                       accumulator = next;
                       return true;
                   });
    *result = accumulator;
}

// array_filter and array_copy_while: the elements for which f is true, the second stopping at the
// first false.
void AlgoFilterInto(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args, bool whileTrue)
{
    // The new array is made before the arguments are checked, so a missing array or callback
    // yields an empty array.
    Array_NewResult(result);
    AlgoVisit visit;
    if (!AlgoTake(&visit, args, self, other, false)) return;
    const ArrayRange range = AlgoRange(visit.array, argc, args, kAlgoRangeAfterF);
    // Widened before the addition, so count + 1 cannot overflow. The surplus is cut off by
    // AlgoTrim at the end.
    AlgoPresize(result, self, whileTrue ? static_cast<int64_t>(range.count) + 1 : range.count);
    int32_t count = 0;
    AlgoCallback f(visit.method, self, other);
    AlgoVisitRange(visit.array, range,
                   [&](const RValue& element, int32_t e)
                   {
                       // A false answer skips the element for array_filter and ends the visit for
                       // array_copy_while.
                       if (!f.Test(element, e)) return !whileTrue;
                       // Reads the element again after the callback, so a change the callback made
                       // to it is what gets stored. If the callback cut the array below e, nothing
                       // is added.
                       if (const RValue* now = AlgoElement(visit.array, e)) AlgoAppend(result, self, &count, now);
                       return true;
                   });
    AlgoTrim(result, count);
}

void F_ArrayFilter(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    AlgoFilterInto(result, self, other, argc, args, false);
}

void F_ArrayCopyWhile(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    AlgoFilterInto(result, self, other, argc, args, true);
}

// Packs the accepted elements at the front of the range within the array itself and returns how
// many there are; the array is not shortened. Keeping the even numbers of [1, 2, 3, 4] leaves [2,
// 4, 3, 4] and returns 2.
void F_ArrayFilterExt(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    result->SetReal(0);
    AlgoVisit visit;
    if (!AlgoTake(&visit, args, self, other, true)) return;
    const ArrayRange range = AlgoRange(visit.array, argc, args, kAlgoRangeAfterF);
    int32_t kept = 0;
    // The write position moves by the range's step and only for accepted elements, so it never
    // gets ahead of the element being read and cannot overwrite one not yet visited. It is 64-bit
    // so that a step past either end stays representable.
    int64_t write = range.start;
    AlgoCallback f(visit.method, self, other);
    AlgoVisitRange(visit.array, range,
                   [&](const RValue& element, int32_t e)
                   {
                       if (!f.Test(element, e)) return true;
                       if (const RValue* now = AlgoElement(visit.array, e))
                       {
                           // Array_SetElement may move the array's storage, which would leave the
                           // pointer dangling, so the value is copied first.
                           const RValue value(*now);
                           if (write >= 0) Array_SetElement(&args[0], &value, self, static_cast<int32_t>(write));
                       }
                       write += range.step;
                       ++kept;
                       return true;
                   });
    g_ArrayIndexError.pending = false;
    result->SetReal(kept);
}

void F_ArrayCreateExt(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    Array_NewResult(result);
    if (argc < 1) return;
    const int32_t size = KQGetInt32(args, 0);
    RValue* method = KQGetMethod(args, 1, self, other);
    if (method == nullptr || size <= 0) return;
    const RValue unset = RValue::MakeUnset();
    // Sizes the result once with unset values, which the loop then replaces from the front.
    Array_SetElement(result, &unset, self, size - 1);
    g_ArrayIndexError.pending = false;
    AlgoCallback f(method, self, other);
    // The length is read again on each round, so the loop ends early if the result has become
    // shorter in the meantime.
    for (int32_t i = 0; i < size && i < result->pArray->length; ++i)
    {
        RValue made = RValue::MakeUnset();
        f.Call(&made, {RValue::MakeReal(i)});
        Array_SetElement(result, &made, self, i);
    }
}

void F_ArrayMap(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    // Done before the argument checks, so the error paths return an empty array.
    Array_NewResult(result);
    if (argc < 2)
    {
        KQError("array_map : requires at least 2 arguments");
        return;
    }
    AlgoVisit visit;
    if (!AlgoTake(&visit, args, self, other, false)) return;
    const ArrayRange range = AlgoRange(visit.array, argc, args, kAlgoRangeAfterF);
    AlgoPresize(result, self, range.count);
    int32_t i = 0;
    AlgoCallback f(visit.method, self, other);
    // Has its own loop because the position in the result is the visit number, which
    // AlgoVisitRange does not pass on. A range going down therefore gives a reversed result: [1,
    // 2, 3] with offset -1 and length -3 yields f(3), f(2), f(1).
    for (int32_t v = 0; v < range.count; ++v, ++i)
    {
        const int32_t e = AlgoIndex(range, v);
        const RValue* now = AlgoElement(visit.array, e);
        // i still advances here, so later results keep their places and the passed-over position
        // keeps the 0 from AlgoPresize.
        if (now == nullptr) continue;
        const RValue element(*now);
        RValue mapped;
        f.Call(&mapped, {element, RValue::MakeReal(e)});
        Array_SetElement(result, &mapped, self, i);
    }
}

void F_ArrayMapExt(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    result->SetReal(0);
    AlgoVisit visit;
    if (!AlgoTake(&visit, args, self, other, true)) return;
    const ArrayRange range = AlgoRange(visit.array, argc, args, kAlgoRangeAfterF);
    AlgoCallback f(visit.method, self, other);
    AlgoVisitRange(visit.array, range,
                   [&](const RValue& element, int32_t e)
                   {
                       RValue mapped;
                       f.Call(&mapped, {element, RValue::MakeReal(e)});
                       // Writes to the index that was read, so the direction of the range does not
                       // matter. If the callback has shrunk the array, this write grows it again.
                       Array_SetElement(&args[0], &mapped, self, e);
                       return true;
                   });
    // The number of positions in the range, including those passed over because the array had
    // become shorter.
    result->SetReal(range.count);
}

// ---- De-duplication and set operations -----------------------------------------------------------

void F_ArrayUnique(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    Array_NewResult(result);
    const QFLArray* array = KQGetArray(args, 0, false);
    if (array == nullptr) return;
    const ArrayRange range = AlgoRange(array, argc, args, kAlgoRangeAfterArray);
    AlgoPresize(result, self, static_cast<int64_t>(range.count) + 1);
    std::unordered_set<uint64_t> seen;
    int32_t count = 0;
    for (int32_t v = 0; v < range.count; ++v)
    {
        const RValue* element = &array->items[AlgoIndex(range, v)];
        // insert reports true only the first time a hash is seen, so the first visited occurrence
        // is kept and the order preserved. [3, 1, 3, 2] is sized to 5, receives 3, 1, 2 and is
        // trimmed to 3.
        if (seen.insert(RValue_ToHash(element)).second) AlgoAppend(result, self, &count, element);
    }
    AlgoTrim(result, count);
}

void F_ArrayUniqueExt(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(0);
    const QFLArray* array = KQGetArray(args, 0, true);
    if (array == nullptr) return;
    const ArrayRange range = AlgoRange(array, argc, args, kAlgoRangeAfterArray);
    std::unordered_set<uint64_t> seen;
    // The values to keep are collected before the array is written, so the reading loop sees only
    // original elements.
    std::vector<RValue> kept;
    for (int32_t v = 0; v < range.count; ++v)
    {
        const RValue* element = &array->items[AlgoIndex(range, v)];
        if (seen.insert(RValue_ToHash(element)).second) kept.push_back(*element);
    }
    // Written from the start of the range in its direction; what lies behind the kept values is
    // left alone. [3, 1, 3, 2] becomes [3, 1, 2, 2] and 3 is returned.
    for (size_t i = 0; i < kept.size(); ++i)
        Array_SetElement(&args[0], &kept[i], self, range.start + static_cast<int32_t>(i) * range.step);
    result->SetReal(static_cast<double>(kept.size()));
}

// The arguments of a set operation: fewer than two report `message` and leave the result as it is;
// otherwise the result is a new array and every argument must be an array (a non-array stops the
// operation with the result left empty). False when the operation stops.
bool AlgoTakeAll(RValue* result, int32_t argc, RValue* args, const char* message,
                 std::vector<const QFLArray*>* arrays)
{
    // Checked before the result is replaced, which is what leaves it untouched in this case.
    if (argc < 2)
    {
        KQErrorText(message);
        return false;
    }
    Array_NewResult(result);
    for (int32_t i = 0; i < argc; ++i)
    {
        const QFLArray* array = KQGetArray(args, i, false);
        if (array == nullptr) return false;
        arrays->push_back(array);
    }
    return true;
}

void F_ArrayUnion(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    std::vector<const QFLArray*> arrays;
    if (!AlgoTakeAll(result, argc, args, "array_union :: needs at least 2 arguments to operate on", &arrays)) return;
    // One set serves all the arrays, so a value is taken from the first array that has it, and the
    // result follows the order of the arguments.
    std::unordered_set<uint64_t> seen;
    std::vector<RValue> values;
    for (const QFLArray* array : arrays)
        for (int32_t i = 0; i < array->length; ++i)
            if (seen.insert(RValue_ToHash(&array->items[i])).second) values.push_back(array->items[i]);
    // Written from the back, so the first write gives the result its full length and the others
    // fill it in.
    for (size_t i = values.size(); i-- > 0;)
        Array_SetElement(result, &values[i], self, static_cast<int32_t>(i));
}

void F_ArrayIntersection(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    std::vector<const QFLArray*> arrays;
    if (!AlgoTakeAll(result, argc, args, "array_intersection :: needs at least 2 arguments to operate on", &arrays)) return;
    // Maps a hash to the number of arrays, counted from the second one on, that have contained the
    // value without a gap.
    std::unordered_map<uint64_t, int32_t> counters;
    int32_t shortest = INT32_MAX;
    for (size_t a = 1; a < arrays.size(); ++a)
        shortest = std::min(shortest, arrays[a]->length);
    // The result cannot be longer than the shortest argument. The sum is 64-bit, so the extra 1
    // cannot overflow.
    AlgoPresize(result, self, std::min(shortest, arrays[0]->length) + int64_t{1});
    for (int32_t i = 0; i < arrays[1]->length; ++i)
        counters[RValue_ToHash(&arrays[1]->items[i])] = 1;
    for (size_t a = 2; a < arrays.size(); ++a)
        for (int32_t i = 0; i < arrays[a]->length; ++i)
        {
            auto found = counters.find(RValue_ToHash(&arrays[a]->items[i]));
            // Raises the count only if the value was in all the earlier arrays, and at most once
            // per array. For [2, 3] followed by [2, 2], the first 2 goes from 1 to 2 and the
            // second finds 2 instead of 1 and is ignored.
            if (found != counters.end() && found->second == static_cast<int32_t>(a) - 1) ++found->second;
        }
    // The first array is not counted, so a value present in all the others has reached argc - 1.
    const int32_t everywhere = argc - 1;
    int32_t count = 0;
    for (int32_t i = 0; i < arrays[0]->length; ++i)
    {
        auto found = counters.find(RValue_ToHash(&arrays[0]->items[i]));
        if (found == counters.end() || found->second != everywhere) continue;
        AlgoAppend(result, self, &count, &arrays[0]->items[i]);
        // Marks the value as used, so a repeat in the first array is not added again. The result
        // follows the first array's order.
        found->second = -1;
    }
    AlgoTrim(result, count);
}

void F_ArrayConcat(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    std::vector<const QFLArray*> arrays;
    if (!AlgoTakeAll(result, argc, args, "array_concat :: needs at least 2 arguments to operate on", &arrays)) return;
    // Summed in 64 bits, so several long arrays cannot wrap around before the limit is checked.
    int64_t total = 0;
    for (const QFLArray* array : arrays)
        total += array->length;
    if (total >= INT32_MAX)
    {
        KQError("array_concat :: the result would have %lld elements", static_cast<long long>(total));
        return;
    }
    // Filled from the back, so the first write sets the final length. For [1, 2] and [3] the total
    // is 3: 3 goes to index 2, then 2 to index 1 and 1 to index 0.
    int64_t at = total;
    for (size_t a = arrays.size(); a-- > 0;)
        for (int32_t i = arrays[a]->length; i-- > 0;)
            Array_SetElement(result, &arrays[a]->items[i], self, static_cast<int32_t>(--at));
}

void F_ArrayReverse(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    Array_NewResult(result);
    const QFLArray* array = KQGetArray(args, 0, false);
    if (array == nullptr) return;
    const ArrayRange range = AlgoRange(array, argc, args, kAlgoRangeAfterArray);
    // The first visited element goes to the last position, which also sizes the result at once.
    // [1, 2, 3, 4] with offset 1 and length 2 gives [3, 2]: only the range is returned.
    for (int32_t v = 0; v < range.count; ++v)
        Array_SetElement(result, &array->items[AlgoIndex(range, v)], self, range.count - 1 - v);
}

void F_ArrayReverseExt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(0);
    QFLArray* array = KQGetArray(args, 0, true);
    if (array == nullptr) return;
    const ArrayRange range = AlgoRange(array, argc, args, kAlgoRangeAfterArray);
    if (range.count < 1) return;
    // Swaps from both ends towards the middle: five elements take two swaps and the middle one
    // stays. Going on to the full count would swap every pair back.
    for (int32_t j = 0; j < range.count / 2; ++j)
        AlgoSwapSlots(&array->items[AlgoIndex(range, j)], &array->items[AlgoIndex(range, range.count - 1 - j)]);
    result->SetReal(range.count);
}
} // namespace

void InitArrayAlgorithmFunctions()
{
    // The last argument is -1 for the built-ins whose number of arguments varies. Those test argc
    // themselves before they read an optional argument, so keep such a test when adding one.
    Code_Function_Add("array_sort", F_ArraySort, 2);
    Code_Function_Add("array_shuffle", F_ArrayShuffle, -1);
    Code_Function_Add("array_shuffle_ext", F_ArrayShuffleExt, -1);
    Code_Function_Add("array_first", F_ArrayFirst, 1);
    Code_Function_Add("array_last", F_ArrayLast, 1);
    Code_Function_Add("array_create_ext", F_ArrayCreateExt, 2);
    Code_Function_Add("array_find_index", F_ArrayFindIndex, -1);
    Code_Function_Add("array_get_index", F_ArrayGetIndex, -1);
    Code_Function_Add("array_contains", F_ArrayContains, -1);
    Code_Function_Add("array_contains_ext", F_ArrayContainsExt, -1);
    Code_Function_Add("array_any", F_ArrayAny, -1);
    Code_Function_Add("array_all", F_ArrayAll, -1);
    Code_Function_Add("array_foreach", F_ArrayForeach, -1);
    Code_Function_Add("array_reduce", F_ArrayReduce, -1);
    Code_Function_Add("array_filter", F_ArrayFilter, -1);
    Code_Function_Add("array_filter_ext", F_ArrayFilterExt, -1);
    Code_Function_Add("array_map", F_ArrayMap, -1);
    Code_Function_Add("array_map_ext", F_ArrayMapExt, -1);
    Code_Function_Add("array_copy_while", F_ArrayCopyWhile, -1);
    Code_Function_Add("array_unique", F_ArrayUnique, -1);
    Code_Function_Add("array_unique_ext", F_ArrayUniqueExt, -1);
    Code_Function_Add("array_reverse", F_ArrayReverse, -1);
    Code_Function_Add("array_reverse_ext", F_ArrayReverseExt, -1);
    Code_Function_Add("array_concat", F_ArrayConcat, -1);
    Code_Function_Add("array_union", F_ArrayUnion, -1);
    Code_Function_Add("array_intersection", F_ArrayIntersection, -1);
}
