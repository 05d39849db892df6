/*
 * Registers the script array built-ins and implements them on top of the shared array primitives,
 * which do the element reads, element writes and resizing. The usual path resolves the first
 * argument to an array slot, converts the index arguments, clears the pending index error, calls
 * the primitive and then reports or drops the error it left. That error record and the current
 * array owner are globals, so the clear must come directly before the access whose failure is to
 * be reported. Built-ins that remove or insert elements move slots as raw bytes and then overwrite
 * the duplicates left behind, so that one slot holds each value before a length change or store.
 * The range helper and the deep comparison are exported, as are two get and set entry points that
 * run without a calling instance.
 */
#include "Function/Function_Array.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Object/QFLArrayObject.h"

// The new array takes the current global owner before it is put in the result. The returned
// pointer is the same array the result holds, so a caller may fill it through either one.
QFLArray* Array_NewResult(RValue* result)
{
    QFLArray* array = Array_Create();
    array->owner = g_pArrayOwner;
    result->Clear();
    RValue_SetArray(result, array);
    return array;
}

// Turns a script offset and length into a start, a count and a direction. A negative offset counts
// from the end and a negative length walks backwards from the start, which is included. With n =
// 5, o = -2 and l = -3 the start is 3 and the count is min(3, 4) = 3, giving elements 3, 2, 1.
ArrayRange Array_RangeOf(int32_t n, double o, double l)
{
    ArrayRange range;
    if (n <= 0) return range;
    // An offset past the end lands on the last element rather than giving an empty range: n = 5, o
    // = 9, l = 4 yields start 4 and count 1. Clamping while still a double keeps the later
    // narrowing to 32 bits in range.
    const double start = o >= 0.0 ? std::min(o, static_cast<double>(n - 1)) : std::max(o + n, 0.0);
    range.start = static_cast<int32_t>(Real_TruncToInt64(start));
    double count = 0.0;
    if (l >= 0.0)
        count = std::min(l, static_cast<double>(n - range.start));
    else
    {
        // Walking down from start there are start + 1 elements, since index 0 counts too.
        count = std::min(-l, static_cast<double>(range.start) + 1.0);
        range.step = -1;
    }
    range.count = static_cast<int32_t>(Real_TruncToInt64(count));
    if (range.count < 0) range.count = 0;
    return range;
}

// Returns 0 when both arrays match at every depth, otherwise a difference taken as b against a:
// lengths 2 and 5 give 3. Nested arrays go on an explicit stack instead of recursing, so deep
// nesting uses heap memory and not the call stack.
int32_t Array_CompareDeep(const QFLArray* a, const QFLArray* b)
{
    if (a->length != b->length) return b->length - a->length;
    struct Frame
    {
        const QFLArray* a;
        const QFLArray* b;
        // Index of the next element pair to compare. It is advanced before a nested pair is
        // pushed, so the walk resumes after that pair once its frame is popped.
        int32_t next;
    };
    std::vector<Frame> stack{{a, b, 0}};
    // Tells whether this same pair of arrays is already being compared further up the stack.
    // Without it, two arrays that contain themselves would push frames without end.
    auto inProgress = [&](const QFLArray* x, const QFLArray* y)
    { return std::any_of(stack.begin(), stack.end(), [&](const Frame& f) { return f.a == x && f.b == y; }); };
    while (!stack.empty())
    {
        Frame& top = stack.back();
        // Re-read each step: a comparison never changes the arrays, but the frame may move when the
        // stack grows.
        if (top.next >= top.a->length || top.next >= top.b->length)
        {
            stack.pop_back();
            continue;
        }
        const RValue* x = &top.a->items[top.next];
        const RValue* y = &top.b->items[top.next];
        ++top.next;
        if (x->Kind() == VALUE_ARRAY && y->Kind() == VALUE_ARRAY && x->pArray != nullptr && y->pArray != nullptr)
        {
            // A pair already under comparison is taken as equal here; any real difference is still
            // found by the frame that is working on it.
            if (inProgress(x->pArray, y->pArray)) continue;
            if (x->pArray->length != y->pArray->length) return y->pArray->length - x->pArray->length;
            // The push may reallocate the stack and leave `top` dangling, so nothing may use `top`
            // after it in this pass.
            stack.push_back({x->pArray, y->pArray, 0});
            continue;
        }
        // The element of b is passed first, the same order as in the length differences above.
        // Swapping the operands would make the sign depend on whether a length or an element
        // differed.
        const int32_t c = RValue_Compare(y, x, 0, g_MathEpsilon);
        if (c != 0) return c;
    }
    return 0;
}

namespace
{
// The pointer form: a pointer value stands for the element slot it names.
RValue* ArraySlotOf(RValue* value)
{
    // A null pointer value is returned as it is, so the caller's array check rejects it instead of
    // dereferencing null.
    if (value->Kind() == VALUE_PTR && value->ptr != nullptr) return static_cast<RValue*>(value->ptr);
    return value;
}

// An array value can carry a null record, so the kind alone is not enough before reading a length
// or items.
bool ArrayHasRecord(const RValue* value)
{
    return value->Kind() == VALUE_ARRAY && value->pArray != nullptr;
}

void ArrayBeginAccess()
{
    // An error left by an earlier access would otherwise be reported under the name of the
    // built-in that runs next.
    g_ArrayIndexError.pending = false;
}

// Reports the pending index error with `format` (index, bound); true when there was one.
bool ArrayReportIndexError(const char* format)
{
    if (!g_ArrayIndexError.pending) return false;
    // Lowered before the report is made, so the flag does not stay set if KQError leaves by
    // another route than a normal return.
    g_ArrayIndexError.pending = false;
    KQError(format, g_ArrayIndexError.index, g_ArrayIndexError.bound);
    return true;
}

// Element i as an index of up to 31 bits (larger positions are refused by the element writes).
int32_t ArrayIndexOf(int64_t i)
{
    return static_cast<int32_t>(std::clamp<int64_t>(i, INT32_MIN, INT32_MAX));
}

void F_ArrayLength(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(argc > 0 && ArrayHasRecord(&args[0]) ? args[0].pArray->length : 0);
}

// Gives the length of row i. A missing argument, an index outside the outer array or an entry that
// is not an array gives 0 without an error.
void F_ArrayLength2D(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(0);
    if (argc < 2 || !ArrayHasRecord(&args[0])) return;
    const QFLArray* array = args[0].pArray;
    const int32_t i = KQGetInt32(args, 1);
    if (i < 0 || i >= array->length) return;
    const RValue& row = array->items[i];
    if (ArrayHasRecord(&row)) result->SetReal(row.pArray->length);
}

void F_ArrayHeight2D(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(argc == 1 && ArrayHasRecord(&args[0]) ? args[0].pArray->length : 0);
}

// Reads one element, through a pointer value if one is given. The optional third argument is
// passed on as the for-write flag of the element read.
void F_ArrayGet(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    RValue* array = ArraySlotOf(&args[0]);
    if (array->Kind() != VALUE_ARRAY)
    {
        KQError("array_get :: argument 0 is not an array %d(%08x)", array->kind, array->kind);
        return;
    }
    if (array->pArray == nullptr)
    {
        KQError("array_get :: takes 2 arguments");
        return;
    }
    const int32_t index = KQGetInt32(args, 1);
    const bool forWrite = argc > 2 && KQGetBool(args, 2);
    ArrayBeginAccess();
    Array_GetElement(result, array, self, index, forWrite, false);
    ArrayReportIndexError("array_get :: Index [%d] out of range [%d]");
}

void F_ArraySet(RValue*, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    RValue* array = ArraySlotOf(&args[0]);
    if (argc != 3 || !ArrayHasRecord(array))
    {
        KQError(args[0].Kind() == VALUE_ARRAY ? "array_set :: takes 3 arguments" : "array_set :: argument 0 is not an array");
        return;
    }
    const int32_t index = KQGetInt32(args, 1);
    ArrayBeginAccess();
    Array_SetElement(array, &args[2], self, index);
    ArrayReportIndexError("array_set :: variable Index [%d] out of range [%d]");
}

// Stores the value and returns the value just stored; after an index error the result is left as
// it was.
void F_ArraySetPre(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    RValue* array = ArraySlotOf(&args[0]);
    if (array->Kind() != VALUE_ARRAY)
    {
        KQError("array_set_pre :: argument 0 is not an array");
        return;
    }
    if (argc != 3 || array->pArray == nullptr)
    {
        KQError("array_set_pre :: takes 3 arguments");
        return;
    }
    const int32_t index = KQGetInt32(args, 1);
    ArrayBeginAccess();
    Array_SetElement(array, &args[2], self, index);
    if (ArrayReportIndexError("array_set_pre :: variable Index [%d] out of range [%d]")) return;
    *result = args[2];
}

// Stores the value and returns what the element held before, so the read has to precede the write.
// If the read leaves an index error, the call ends there and nothing is written.
void F_ArraySetPost(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    RValue* array = ArraySlotOf(&args[0]);
    const int32_t index = KQGetInt32(args, 1);
    ArrayBeginAccess();
    Array_GetElement(result, array, self, index, false, false);
    if (ArrayReportIndexError("array_set_post :: variable Index [%d] out of range [%d]")) return;
    if (!ArrayHasRecord(array)) return;
    Array_SetElement(array, &args[2], self, index);
}

void F_ArrayGet2D(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    RValue* array = ArraySlotOf(&args[0]);
    if (array->Kind() != VALUE_ARRAY)
    {
        KQError("array_get_2D :: argument 0 is not an array");
        return;
    }
    if (argc != 3 || array->pArray == nullptr)
    {
        KQError("array_get_2D :: takes 3 arguments");
        return;
    }
    const int32_t i = KQGetInt32(args, 1);
    const int32_t j = KQGetInt32(args, 2);
    ArrayBeginAccess();
    RValue row;
    {
        // The owner scope is limited to fetching the row; the element read from that row happens
        // after it has ended.
        ArrayOwnerScope owner(array->pArray->owner);
        Array_GetElement(&row, array, self, i, false, false);
    }
    RValue* rowSlot = ArraySlotOf(&row);
    if (!ArrayHasRecord(rowSlot))
    {
        // The failed row fetch may have left its own index error. It is dropped so that only the
        // row message is given.
        g_ArrayIndexError.pending = false;
        KQError("array_get_2D :: first referenced entry is not an array");
        return;
    }
    Array_GetElement(result, rowSlot, self, j, false, false);
    ArrayReportIndexError("array_get_2d :: variable Index [%d] out of range [%d]");
}

// The messages of the three two-dimensional setters.
struct ArraySet2DNames
{
    const char* notArray;
    const char* count;
    const char* rowNotArray;
    const char* index;
};

// Selects what a two-dimensional set returns: nothing, the value written, or the value the element
// held before.
enum class ArraySet2DResult
{
    None,
    Written,
    Old
};

// Shared body of the three two-dimensional setters. It fetches the outer entry as a pointer to its
// slot, so that the store acts on the row inside the outer array and not on a copy of the value.
void ArraySet2D(RValue* result, QFLObject* self, int32_t argc, RValue* args, const ArraySet2DNames& names,
                ArraySet2DResult form)
{
    RValue* array = ArraySlotOf(&args[0]);
    // The plain form checks the argument count before the array, while the other two check the
    // array first; this decides which message appears when both are wrong.
    if (form == ArraySet2DResult::None && argc != 4)
    {
        KQError("%s", names.count);
        return;
    }
    if (array->Kind() != VALUE_ARRAY)
    {
        KQError("%s", names.notArray);
        return;
    }
    if (argc != 4 || array->pArray == nullptr)
    {
        if (form != ArraySet2DResult::None) KQError("%s", names.count);
        return;
    }
    const int32_t i = KQGetInt32(args, 1);
    const int32_t j = KQGetInt32(args, 2);
    const RValue* value = &args[3];
    ArrayBeginAccess();
    // The row slot is handed out as a pointer value; it is used before anything can move it.
    RValue slot;
    {
        ArrayOwnerScope owner(array->pArray->owner);
        Array_GetElement(&slot, array, self, i, true, true);
    }
    // If the fetch did not hand out a pointer, as after a bad row index, row becomes null and the
    // row message below covers it.
    RValue* row = slot.Kind() == VALUE_PTR ? static_cast<RValue*>(slot.ptr) : nullptr;
    if (row == nullptr || !ArrayHasRecord(row))
    {
        g_ArrayIndexError.pending = false;
        KQError("%s", names.rowNotArray);
        return;
    }
    // Must run before the store, which replaces the value being returned.
    if (form == ArraySet2DResult::Old) Array_GetElement(result, row, self, j, false, false);
    Array_SetElement(row, value, self, j);
    if (ArrayReportIndexError(names.index)) return;
    if (form == ArraySet2DResult::Written) *result = *value;
}

void F_ArraySet2D(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    static const ArraySet2DNames names{"array_set_2d :: argument 0 is not an array", "array_set_2d :: takes 4 arguments",
                                       "array_set_2D :: first referenced entry is not an array",
                                       "array_set_2d :: variable Index [%d] out of range [%d]"};
    ArraySet2D(result, self, argc, args, names, ArraySet2DResult::None);
}

void F_ArraySet2DPre(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    static const ArraySet2DNames names{"array_set_2d_pre :: argument 0 is not an array",
                                       "array_set_2d_pre :: takes 4 arguments",
                                       "array_set_2D_pre :: first referenced entry is not an array",
                                       "array_set_2d_pre :: variable Index [%d] out of range [%d]"};
    ArraySet2D(result, self, argc, args, names, ArraySet2DResult::Written);
}

void F_ArraySet2DPost(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    static const ArraySet2DNames names{"array_set_2d_post :: argument 0 is not an array",
                                       "array_set_2d_post :: takes 4 arguments",
                                       "array_set_2D_post :: first referenced entry is not an array",
                                       "array_set_2d_post :: variable Index [%d] out of range [%d]"};
    ArraySet2D(result, self, argc, args, names, ArraySet2DResult::Old);
}

// The result is set to false first, so each early return below leaves a defined answer.
void F_ArrayEquals(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = RValue::MakeBool(false);
    if (argc != 2)
    {
        KQError("array_equals :: takes 2 arguments");
        return;
    }
    const QFLArray* a = KQGetArray(args, 0, false);
    if (a == nullptr) return;
    const QFLArray* b = KQGetArray(args, 1, false);
    if (b == nullptr) return;
    *result = RValue::MakeBool(Array_CompareDeep(a, b) == 0);
}

// A size that is missing, zero or negative yields an empty array. With a second argument each
// element is set to it, otherwise only the size is established.
void F_ArrayCreate(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    Array_NewResult(result);
    if (argc < 1) return;
    const int32_t size = KQGetInt32(args, 0);
    if (size <= 0) return;
    if (argc > 1)
    {
        // Going from the last index down makes the first store reach the full length, so the later
        // ones need no growth: size 3 stores at 2, 1, 0.
        for (int32_t i = size - 1; i >= 0; --i)
            Array_SetElement(result, &args[1], self, i);
        return;
    }
    const RValue zero = RValue::MakeReal(0);
    // One store at the last index is enough to set the length; the slots below it keep what the
    // growth puts there.
    Array_SetElement(result, &zero, self, size - 1);
}

// Copies a range of the source into the destination, growing it where needed. A negative length
// reverses the order: offset 3 and length -3 write source elements 3, 2, 1 to consecutive
// destination slots.
void F_ArrayCopy(RValue*, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    if (argc != 5)
    {
        KQError("array_copy :: takes 5 arguments");
        return;
    }
    QFLArray* dest = KQGetArray(args, 0, true);
    if (dest == nullptr) return;
    const double d = KQGetReal(args, 1);
    const QFLArray* src = KQGetArray(args, 2, false);
    if (src == nullptr) return;
    const double o = KQGetReal(args, 3);
    const double l = KQGetReal(args, 4);
    const ArrayRange range = Array_RangeOf(src->length, o, l);
    if (range.count == 0) return;
    // A negative destination index counts from the end and stops at 0: with length 5, -2 becomes 3
    // and -9 becomes 0. It is worked out once, before the stores can change the length it depends
    // on.
    const int64_t start = d >= 0.0 ? Real_TruncToInt64(d) : std::max<int64_t>(Real_TruncToInt64(d + dest->length), 0);
    // The highest destination index is written first, so any growth happens on the first store.
    for (int32_t m = range.count - 1; m >= 0; --m)
    {
        // Re-read each time: a store may grow the destination, which is the source when both are
        // one array.
        const int64_t from = range.start + static_cast<int64_t>(m) * range.step;
        if (from < 0 || from >= src->length) continue;
        Array_SetElement(&args[0], &src->items[from], self, ArrayIndexOf(start + m));
    }
    // Index errors from the stores are discarded here, not reported; left pending they would
    // outlive this call.
    g_ArrayIndexError.pending = false;
}

void F_ArrayResize(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    QFLArray* array = KQGetArray(args, 0, true);
    if (array == nullptr) return;
    Array_Resize(array, KQGetInt32(args, 1));
}

void F_ArrayPush(RValue*, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    // One real onto a writable array whose block has room and would not be given back smaller
    // (Array_Resize keeps a block while the length is at least a quarter of it): the new element
    // is the real's bits, as the element write gives a real over the zeroed slot.
    if (argc == 2 && (args[0].kind & KIND_MASK) == VALUE_ARRAY && args[0].pArray != nullptr &&
        (args[1].kind & KIND_MASK) == VALUE_REAL)
    {
        QFLArray* array = args[0].pArray;
        const int32_t length = array->length;
        // With a capacity of 16, length 3 passes because 4 * 4 >= 16, while length 2 fails because
        // 12 < 16 and takes the general path. The 64-bit cast keeps the product from overflowing
        // on long arrays.
        if ((array->flags & QFLARRAY_IMMUTABLE) == 0 && array->items != nullptr && length < array->capacity &&
            4 * (static_cast<int64_t>(length) + 1) >= array->capacity)
        {
            RValue* element = &array->items[length];
            element->v64 = args[1].v64;
            element->flags = args[1].flags;
            element->kind = args[1].kind;
            array->length = length + 1;
            g_ArrayIndexError.pending = false;
            return;
        }
    }
    QFLArray* array = KQGetArray(args, 0, true);
    if (array == nullptr) return;
    ArrayOwnerScope owner(array->owner);
    // Taken before the loop, since the first store already changes the length. Pushing three
    // values onto length 4 writes slots 6, 5 and 4, which leaves them in argument order.
    const int64_t n = array->length;
    for (int32_t j = argc - 1; j >= 1; --j)
        Array_SetElement(&args[0], &args[j], self, ArrayIndexOf(n + j - 1));
    g_ArrayIndexError.pending = false;
}

void F_ArrayPop(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    QFLArray* array = KQGetArray(args, 0, true);
    // An empty array leaves the result untouched and is not an error.
    if (array == nullptr || array->length == 0) return;
    *result = array->items[array->length - 1];
    // The value was copied to the result first, because shrinking gives up its slot.
    Array_Resize(array, array->length - 1);
}

void F_ArrayShift(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    QFLArray* array = KQGetArray(args, 0, true);
    if (array == nullptr || array->length == 0) return;
    const int32_t n = array->length;
    *result = array->items[0];
    // The move below overwrites slot 0 as raw bytes and releases nothing, so what the slot holds
    // must be let go here.
    array->items[0].Clear();
    std::memmove(static_cast<void*>(array->items), array->items + 1, static_cast<size_t>(n - 1) * sizeof(RValue));
    // After the move the last slot and the one before it hold the same bits. Marking the last one
    // undefined before the resize keeps the value from being released while its new slot still
    // uses it.
    array->items[n - 1].SetUndefined();
    Array_Resize(array, n - 1);
}

// Inserts the arguments from the third on before position i. With n = 4, i = 1 and two values, the
// length becomes 6, elements 1 to 3 move to 3 to 5, and the values go to slots 1 and 2.
void F_ArrayInsert(RValue*, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    if (argc < 3)
    {
        KQError("array_insert :: takes at least 3 arguments.");
        return;
    }
    QFLArray* array = KQGetArray(args, 0, true);
    if (array == nullptr) return;
    const int32_t i = KQGetInt32(args, 1);
    const int32_t n = array->length;
    const int32_t m = argc - 2;
    // A negative index counts from the end and is held at the front: for n = 4, -1 gives 3 and -10
    // gives 0. An index past the end is kept, so the stores below extend the array up to it.
    const int64_t p = i >= 0 ? i : static_cast<int64_t>(std::max(i, -n)) + n;
    // Both sums are made in 64 bits, so the check itself cannot overflow; past it, n + m and the
    // store indexes fit in an int32_t.
    if (static_cast<int64_t>(n) + m >= INT32_MAX || p + m >= INT32_MAX)
    {
        KQError("array_insert :: index %d is out of range", i);
        return;
    }
    Array_Resize(array, n + m);
    // The move below relies on the enlarged block. If the resize did not reach the wanted length,
    // going on would write past the items.
    if (array->length != n + m) return;
    if (p < n)
    {
        std::memmove(static_cast<void*>(array->items + p + m), array->items + p,
                     static_cast<size_t>(n - p) * sizeof(RValue));
        // The gap still holds the bits of elements that were moved up. They are overwritten with
        // plain zeros so that the stores below do not release values now held by the moved slots.
        for (int64_t k = p; k < p + m; ++k)
            array->items[k].SetReal(0);
    }
    ArrayOwnerScope owner(array->owner);
    for (int32_t j = m; j >= 1; --j)
        Array_SetElement(&args[0], &args[j + 1], self, static_cast<int32_t>(p + j - 1));
    g_ArrayIndexError.pending = false;
}

// Removes a range given as offset and length, either of which may be negative, then closes the gap
// and shrinks the array.
void F_ArrayDelete(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc < 3)
    {
        KQError("array_delete :: takes 3 arguments.");
        return;
    }
    QFLArray* array = KQGetArray(args, 0, true);
    if (array == nullptr) return;
    const double o = KQGetReal(args, 1);
    const double l = KQGetReal(args, 2);
    const int32_t n = array->length;
    if (n == 0) return;
    const ArrayRange range = Array_RangeOf(n, o, l);
    const int32_t k = range.count;
    if (k == 0) return;
    // A backward range is turned into its lowest index, as removal does not depend on direction.
    // For n = 6, offset 4 and length -3 the range starts at 4 with count 3, so first is 2 and
    // elements 2, 3 and 4 go.
    const int32_t first = range.step > 0 ? range.start : range.start - k + 1;
    // The removed values are released before the raw move, which would otherwise overwrite them
    // while they still hold something.
    for (int32_t e = first; e < first + k; ++e)
        array->items[e].Clear();
    std::memmove(static_cast<void*>(array->items + first), array->items + first + k,
                 static_cast<size_t>(n - first - k) * sizeof(RValue));
    // The tail slots were moved down: they hold nothing of their own any more.
    for (int32_t e = n - k; e < n; ++e)
        array->items[e].SetUndefined();
    Array_Resize(array, n - k);
}

void F_ArraySetOwner(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The script passes the owner as an integer that is reinterpreted as a pointer. It is the
    // value Array_NewResult gives to arrays created afterwards.
    g_pArrayOwner = reinterpret_cast<void*>(static_cast<intptr_t>(KQGetInt64(args, 0)));
}
} // namespace

// Element read without a calling instance. Unlike the script built-in, it answers a value that is
// not an array by clearing the result, with no error.
void QFL_array_get(RValue* result, RValue* value, int32_t index, bool forWrite)
{
    RValue* array = ArraySlotOf(value);
    if (!ArrayHasRecord(array))
    {
        result->Clear();
        return;
    }
    ArrayBeginAccess();
    Array_GetElement(result, array, nullptr, index, forWrite, false);
    ArrayReportIndexError("array_get :: Index [%d] out of range [%d]");
}

// Element write without a calling instance. Here a value that is not an array is reported, unlike
// in the matching read.
void QFL_array_set(RValue* value, int32_t index, const RValue* source)
{
    RValue* array = ArraySlotOf(value);
    if (array->Kind() != VALUE_ARRAY)
    {
        KQError("array_set :: argument 0 is not an array");
        return;
    }
    if (array->pArray == nullptr)
    {
        KQError("array_set :: takes 3 arguments");
        return;
    }
    ArrayBeginAccess();
    Array_SetElement(array, source, nullptr, index);
    ArrayReportIndexError("array_set :: variable Index [%d] out of range [%d]");
}

// Adds the built-ins under their script names; array_length and array_length_1d share one body.
// The count -1 goes with the bodies that accept a varying number of arguments and work from argc.
void InitArrayFunctions()
{
    Code_Function_Add("array_length", F_ArrayLength, 1);
    Code_Function_Add("array_length_1d", F_ArrayLength, 1);
    Code_Function_Add("array_length_2d", F_ArrayLength2D, 2);
    Code_Function_Add("array_height_2d", F_ArrayHeight2D, 1);
    Code_Function_Add("array_get", F_ArrayGet, 2);
    Code_Function_Add("array_set", F_ArraySet, 3);
    Code_Function_Add("array_set_pre", F_ArraySetPre, 3);
    Code_Function_Add("array_set_post", F_ArraySetPost, 3);
    Code_Function_Add("array_get_2D", F_ArrayGet2D, 2);
    Code_Function_Add("array_set_2D", F_ArraySet2D, 3);
    Code_Function_Add("array_set_2D_pre", F_ArraySet2DPre, 3);
    Code_Function_Add("array_set_2D_post", F_ArraySet2DPost, 3);
    Code_Function_Add("array_equals", F_ArrayEquals, 2);
    Code_Function_Add("array_create", F_ArrayCreate, -1);
    Code_Function_Add("array_copy", F_ArrayCopy, 5);
    Code_Function_Add("array_resize", F_ArrayResize, 2);
    Code_Function_Add("array_push", F_ArrayPush, -1);
    Code_Function_Add("array_pop", F_ArrayPop, 1);
    Code_Function_Add("array_shift", F_ArrayShift, 1);
    Code_Function_Add("array_insert", F_ArrayInsert, -1);
    Code_Function_Add("array_delete", F_ArrayDelete, 3);
    Code_Function_Add("@@array_set_owner@@", F_ArraySetOwner, 1);
    InitArrayAlgorithmFunctions();
}
