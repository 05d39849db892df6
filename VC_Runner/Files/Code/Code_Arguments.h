// The argument getters: the small functions through which every built-in reads its arguments,
// converting each value to the C type it needs and reporting a mistyped argument with the built-in's
// name (the current built-in, "Unknown Function" when none) and the argument's number.
//
// Each takes the pointer to the first argument and the index i. Reports go through KQError; while
// script errors are only being marked (quiet mode) the getter returns the error result given below
// and the built-in goes on with it. An index at or past the argument count of the built-in call in
// progress (Code_Function_Call's block), or a negative one, reads as undefined, so a getter never
// reads past the block it was given.
#pragma once

#include <cstdint>

struct RValue;
struct QFLArray;
class QFLObject;

// Messages (first %s the built-in's name, %d the argument number i + 1, then the received kind as
// RValue_KindName gives it), with the error result in brackets:
//   KQGetReal    "%s argument %d incorrect type (%s) expecting a Number (KQGR)"             [0.0]
//   KQGetFloat   "%s argument %d incorrect type (%s) expecting a Number (KQGF)"             [0.0]
//   KQGetInt32   "%s argument %d incorrect type (%s) expecting a Number (KQGI32)"           [0]
//   KQGetUint32  "%s argument %d incorrect type (%s) expecting a Number (KQGU32)"           [0]
//   KQGetInt64   "%s argument %d incorrect type (%s) expecting a Number"                    [0]
//   KQGetBool    "%s argument %d incorrect type (%s) expecting a Boolean (KQGB)"            [false]
//   KQGetPtr     "%s argument %d incorrect type (%s) expecting a Pointer"                   [null]
//   KQGetPtrOrInt "%s argument %d incorrect type (%s) expecting a Number or Pointer"        [-1]
//   KQGetString  "%s argument %d incorrect type (%s) expecting a String (KQGS)"             [""]
//   KQGetStruct  "%s argument %d incorrect type (%s) needs to be a struct"                  [null]
// A digit-led string (record and text present, first byte '0'..'9') and an object value convert
// through JS_ToNumber and the getter then applies to the number.

// real, bool: the double; int32, ref: the low 32 bits; int64: as double.
double KQGetReal(const RValue* args, int32_t i);
// As KQGetReal, narrowed; a string "-" followed by a digit also converts.
float KQGetFloat(const RValue* args, int32_t i);
// real, bool: truncated toward zero to int64 (saturating), then its low 32 bits; int32, int64, ref:
// the low 32 bits of the payload.
int32_t KQGetInt32(const RValue* args, int32_t i);
// real, bool: a negative value truncated to int32 (saturating) and its bits, a non-negative one
// truncated to uint32 (saturating); int32, int64, ref: the low 32 bits.
uint32_t KQGetUint32(const RValue* args, int32_t i);
// real, bool: truncated toward zero (saturating); int32, ref: sign-extended; int64: the payload.
int64_t KQGetInt64(const RValue* args, int32_t i);
// real: > 0.5; bool: payload != 0.0 (NaN is true); int32, ref: > 0; int64: > 0; ptr, object: non-null;
// undefined: false. Strings, arrays and the rest are refused.
bool KQGetBool(const RValue* args, int32_t i);
// ptr only.
void* KQGetPtr(const RValue* args, int32_t i);
// real: truncated toward zero; ptr, int64: the 64-bit payload; int32, ref: sign-extended. Bool is
// refused.
int64_t KQGetPtrOrInt(const RValue* args, int32_t i);
// string: its own text ("" when the record or text is null); real, array, ptr, undefined, object,
// int32, int64, bool, ref: the value's text in the nursery (valid until the next Nursery_Reset);
// vec3, vec4, vec44, accessor, null, iterator and unset are refused.
const char* KQGetString(const RValue* args, int32_t i);
// A kind word of exactly 6 holding a non-null object that is not an instance.
QFLObject* KQGetStruct(const RValue* args, int32_t i);
// An array value's record; with refuseImmutable an immutable array is refused. Messages (zero-based
// i): "%s :: argument %d is not an array", "%s :: argument %d cannot be an immutable array"; null.
QFLArray* KQGetArray(const RValue* args, int32_t i, bool refuseImmutable);
// A method value for argument i: a method object is returned itself; a function index or script
// reference becomes the shared unbound method of `method` (a nursery value). Not callable:
// "%s :: argument %d is neither a method or a function" (zero-based i) and null.
RValue* KQGetMethod(RValue* args, int32_t i, QFLObject* self, QFLObject* other);
// References: `type` is a reference type id (RefType of the conversions module: the high 32 bits of
// a reference value's payload, named by Ref_TypeName).
// A reference of the expected type: its whole payload. A reference of another type, undefined or an
// object: "%s argument %d incorrect type (%s) expecting a %s" (not when silent) and -1. Anything else:
// KQGetInt32 of it, so a plain number is accepted as an index.
int64_t KQGetRefRaw(const RValue* args, int32_t i, int32_t type, bool silent);
// idx = the low 32 bits of KQGetRefRaw. Unless unchecked, idx < 0, idx >= max or (table non-null and
// table[idx] null) raises "%s argument %d invalid reference to (%s) - requested %d max is %d" and
// gives -1, so a quiet-mode caller never indexes its table with it. Otherwise idx.
int32_t KQGetRef(const RValue* args, int32_t i, int32_t type, int32_t max, void* const* table, bool unchecked,
                 bool silent);
// idx = KQGetRefRaw's index. Unless the validator is null or unchecked, a validator that refuses idx
// raises "%s argument %d invalid reference to (%s) - requested %d" and gives -1. Otherwise idx.
int32_t KQGetRefValidated(const RValue* args, int32_t i, int32_t type, bool (*validator)(int32_t index),
                          bool unchecked, bool silent);
