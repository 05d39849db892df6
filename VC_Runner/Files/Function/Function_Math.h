// The "Math.." family: type tests and methods (Function_Types.h), arrays (Function_Array.h),
// numbers, random numbers and geometry, and the string built-ins.
#pragma once

#include <cstdint>
#include <string>

#include "Code/Code_Method.h"

struct RValue;
struct QFLArray;
class QFLObject;

// The "Math.." family's registration: adds the family's built-ins to the built-in function table:
// the type tests and method built-ins (Function_Types.h), the array built-ins (Function_Array.h),
// then this file's numbers, random numbers and geometry, the string values and formatting, and
// the string manipulation built-ins.
void InitMathFunctions();

// The text `string` builds: with two or more arguments and a string first, the first with its {0},
// {1}... placeholders replaced by the other arguments' texts; otherwise the first argument's text.
std::string String_FormatArguments(int32_t argc, const RValue* args);
// The placeholders of `format` replaced by the array's element texts (`string_ext`).
std::string String_FormatArray(const char* format, const QFLArray* array);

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
