// The array built-ins of the "Math.." family: element access and mutation (Function_Array.cpp)
// and the whole-array algorithms, searches, callbacks and set operations
// (Function_ArrayAlgorithms.cpp), with the range rule and the deep comparison they share and the
// direct-call forms compiled code uses.
#pragma once

#include <cstdint>
#include <vector>

struct RValue;
struct QFLArray;
class QFLObject;

// Adds the access and mutation built-ins (array_length ... array_delete, "@@array_set_owner@@"),
// then the algorithm built-ins (array_sort ... array_intersection), to the built-in function table.
void InitArrayFunctions();
// The algorithm built-ins alone (called by InitArrayFunctions).
void InitArrayAlgorithmFunctions();

// The range rule of the range-taking array built-ins over an array of length n with offset o and
// length l: start = min(o, n - 1) for o >= 0, else max(o + n, 0); for l >= 0 count =
// min(l, n - start) going up, for l < 0 count = min(-l, start + 1) going down; both truncated
// toward zero (NaN as 0). Empty for n = 0.
struct ArrayRange
{
    int32_t start = 0;
    int32_t count = 0;
    int32_t step = 1;
};
ArrayRange Array_RangeOf(int32_t n, double o, double l);

// Deep comparison: length(b) - length(a) when the lengths differ; otherwise the first non-zero
// RValue_Compare(b[i], a[i]) (math epsilon), nested arrays compared by content the same way, 0
// when all are equal. A pair of arrays already being compared further up counts as equal, so
// arrays that contain themselves compare and end; nesting depth costs no native stack.
int32_t Array_CompareDeep(const QFLArray* a, const QFLArray* b);

// One `array_sort` with a comparator in progress: the comparator and the call's self and other.
// The comparisons use the top entry, so a comparator may sort in turn.
struct ArraySortEntry
{
    RValue* method;
    QFLObject* self;
    QFLObject* other;
};
extern std::vector<ArraySortEntry> g_ArraySortStack;

// Makes the result a new empty array stamped with the current owner (the old value released).
QFLArray* Array_NewResult(RValue* result);

// Direct-call forms for compiled code. The array value may be a pointer value naming an element
// slot (from a for-write read), which stands for that slot.
// Element `index` into `result` (for writing: a pointer value to the element, the element made an
// array); "array_get :: Index [%d] out of range [%d]" on an index error; undefined (no message)
// when the value is no array.
void QFL_array_get(RValue* result, RValue* array, int32_t index, bool forWrite);
// Writes `value` at `index` in place (growing the array); messages as array_set.
void QFL_array_set(RValue* array, int32_t index, const RValue* value);
