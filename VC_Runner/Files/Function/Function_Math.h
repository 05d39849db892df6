// The "Math.." family: type tests and methods (so far the built-in `method` and the shared method
// cache, which the argument getter KQGetMethod needs), numbers, random numbers and geometry, and the
// string built-ins.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

// `method`(context, function), registered count 2: a method value in the result.
// Context: undefined (or an object value without an object) gives an unbound method; an object
// value binds to its object; anything else is an instance id read with KQGetInt32 (-1 self, -2
// other, -5 the global object, 100000 and above an instance id; -16 gives an unbound method; any
// other id that names nothing reports "Unable to find instance for id %d" and leaves the result
// undefined).
// Function given as a number i: unbound and cached: the cached method. i != -1 and (i & 0xFFFFFF)
// below the built-in count: a new native function object for that built-in (value flags 1), bound
// to the context or, unbound, cached under i as a collector root. Bit 24 of i set: undefined. Else
// script id i: a new method for that script (undefined when there is no such script); unbound ones
// are cached under i.
// Function given as a method object: a native function object is returned itself; one for a script
// gives a new method for the same script (bound to the context when one is given).
void F_Method(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);

// The "Math.." family's registration: adds this file's built-ins to the built-in function table:
// `method`, then the numbers, random numbers and geometry, the string values and formatting, and
// the string manipulation built-ins.
void InitMathFunctions();

// Direct-call forms for compiled code: typed arguments, no argument getters; each computes what
// its built-in computes.
double QFL_random(double x);
double QFL_random_range(double a, double b);
double QFL_irandom(int64_t n);
double QFL_irandom_range(int64_t a, int64_t b);
double QFL_abs(double x);
double QFL_sign(double x);
double QFL_cos(double x);
double QFL_degtorad(double x);
// The argument kept whole with its kind (real 0 for no argument).
void QFL_min(RValue* result, int32_t count, RValue** args);
void QFL_max(RValue* result, int32_t count, RValue** args);
void QFL_choose(RValue* result, int32_t count, RValue** args);
double QFL_clamp(double value, double low, double high);
float QFL_point_direction(float x1, float y1, float x2, float y2);
float QFL_lengthdir_x(float length, float direction);
float QFL_lengthdir_y(float length, float direction);
// The byte at 1-based byte position `position` (below 1 the first, past the end the last); 0 for
// the empty text.
double QFL_string_byte_at(const char* text, int32_t position);

// g_MethodCache: function index -> the unbound method `method` made for it (Robin Hood open
// addressing keyed by Hash_InstanceId). Every cached object is a collector root.
QFLObject* MethodCache_Find(int32_t key);
// Inserts or replaces the entry for `key` (the object is not made a root here).
void MethodCache_Insert(int32_t key, QFLObject* method);
int32_t MethodCache_Count();
// Forgets every entry (the objects stay roots).
void MethodCache_Clear();
