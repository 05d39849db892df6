// The calling layer for compiled code: built-in calls by table index, calls of method values, and
// the callability test that the argument getters and `method` need. `with` iteration is in
// Code_With.h, the collector context copy of compiled try blocks in Code_TryContext.h.
#pragma once

#include <cstdint>
#include <vector>

#include "Code/Code_Function.h"

struct RValue;
class QFLObject;
class KQQFLException;

// KQCallBuiltin without the pointer form: the copies, then the implementation. Pointer forms end
// here for the calls they do not serve, and it fills the forms' table where an entry has none.
RValue* KQCallBuiltinCopied(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t index,
                            RValue** args);

// Calls built-in `index` (a linked FunctionNameRecord's id; not range-tested) with argc values:
// bit copies of *args[i] on the native stack (no reference taken or released; the built-in must not
// keep them); the result is released and set to undefined first; the current built-in pointer names
// the entry for the call. Returns the result.
// A built-in with a pointer form (Code_Function_SetPointerForm) is handed the call as it is.
// Inline, so that compiled code makes one call: an index inside the forms' table calls its slot
// (the form, or KQCallBuiltinCopied), any other index KQCallBuiltinCopied.
inline RValue* KQCallBuiltin(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t index,
                             RValue** args)
{
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(g_BuiltinPointerFormCount)) [[likely]]
        return g_BuiltinPointerForms[index](self, other, result, argc, index, args);
    return KQCallBuiltinCopied(self, other, result, argc, index, args);
}

// Calls a callee value: a method object, or a number or script reference naming a built-in or a
// script (made into a method first). A number naming neither reports "attempting to call invalid
// function with script index %d"; anything that is then not a method object reports "argument is
// not a method, unable to call" and leaves the result untouched. A bound method runs with self =
// its bound object and other = the caller's self (the caller's other while the method-call option
// is off). Returns the result.
RValue* KQCallMethod(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, const RValue* callee,
                     RValue** args);

// The method-call option: on (the default, OPTN bit 32 clear) a bound method's other is the
// caller's self; off, it stays the caller's other. Set by the options reader.
extern bool g_MethodCallOption;
void Code_SetMethodCallOption(bool otherIsSelf);

// True for an object value whose object is a method object; for a real, int32, int64 or bool, or a
// script reference (type 0x1000005), true when its integer is >= 0 and names a built-in (below the
// built-in count) or an existing script (100000 + the index of a script record); false otherwise.
bool KQIsCallable(const RValue* value);
