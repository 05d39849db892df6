// The engine's value comparison, shared by the data-structure containers (searches, map keys, the
// priority queue) and the script runtime's relational operators, and the sort order that the
// containers' sorts use.
#pragma once

#include <cstdint>

struct RValue;

// The data-structure precision (ds_set_precision): every container comparison passes it.
extern double g_DSPrecision;
void DS_SetPrecision(double precision);

// Compares two values: -1 (first less), 0 (equal), 1 (first greater) or -2 (not ordered: undefined
// against a number, a boolean, a struct or a reference). Numbers are equal within `precision`;
// strings compare by their bytes; a string against a number is converted first (a failed
// conversion gives 1). With `raiseErrors`, conversion failures and arrays used as numbers report
// script errors; an unset operand always does.
//
// This is not an order: equality within the precision is not transitive, several pairings give 1
// in both directions (a failed string conversion, two different arrays, a missing text against a
// non-empty one, a string against an array) and numbers compare with numeric strings by value but
// strings with each other by bytes. Sorting uses RValue_SortCompare instead.
int32_t RValue_Compare(const RValue* first, const RValue* second, int32_t raiseErrors, double precision);

// The sort order of the containers: a total preorder over all values (so a strict weak order for
// sorting), -1, 0 or 1, that raises nothing, converts nothing and allocates nothing.
//
// Values are ranked by class first: numbers (real, bool, int32, int64 and reference), then strings,
// arrays, structs and methods, pointers, undefined, and last every other kind by its kind word.
// Within a class:
// - numbers by their exact value (no precision; a reference counts as its index, the low 32 bits),
//   mixed integer and real operands compared exactly, NaN after every other number and equal to
//   NaN; equal values are ordered by the reference type (0 for non-references);
// - strings by their bytes (strcmp), a missing text as the empty text;
// - arrays by record address, a null record first;
// - structs and pointers by address, higher addresses first (as RValue_Compare orders them).
// Wherever RValue_Compare decides "less" or "greater" between two values of one class, this order
// agrees with it (and within the precision it only refines equality); strings holding numbers sort
// with the strings, not with the numbers.
int32_t RValue_SortCompare(const RValue* first, const RValue* second);
// The sort order as a less-than predicate.
inline bool RValue_SortLess(const RValue* first, const RValue* second)
{
    return RValue_SortCompare(first, second) < 0;
}
