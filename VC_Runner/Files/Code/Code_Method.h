// Method values: the built-in `method`, which binds a function to a context, and the cache of the
// unbound methods it made. The argument getter KQGetMethod and KQCallMethod make their methods
// through it; the "Math.." family registers it.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;
class QFLMethod;
class CScript;

// `method`(context, function), registered count 2: a method value in the result.
// Context: undefined (or an object value without an object) gives an unbound method; an object
// value binds to its object; anything else is an instance id read with KQGetInt32 (-1 self, -2
// other, -5 the global object, 100000 and above an instance id; -16 gives an unbound method; any
// other id that names nothing reports "Unable to find instance for id %d" and leaves the result
// undefined).
// Function given as a number i: unbound and cached: the cached method. i != -1 and (i & 0xFFFFFF)
// below the built-in count: a new native function object for that built-in (value flags 1), bound
// to the context or, unbound, cached under i as a collector root. Bit 24 of i set: undefined. Else
// the script Method_ScriptOfIndex names: a new method for that script (undefined when there is no
// such script); unbound ones are cached under i.
// Function given as a method object: a native function object is returned itself; one for a script
// gives a new method for the same script (bound to the context when one is given).
void F_Method(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);

// The script a function index names: (index & 0xFFFFFF) below 100000 is a data-file code index
// (the script whose code object has it), larger values script ids (100000 + table index); null
// when none.
CScript* Method_ScriptOfIndex(int32_t index);
// The script record of a method: its script, else the script whose compiled entry is its compiled
// function; null for a native function object.
CScript* Method_ScriptOf(const QFLMethod* method);
// The function index behind a method value: for a script method, 100000 + the index of the last
// script record that matches it (a record with a code object by identity, one without by its
// compiled function); for a native function object, the last built-in table entry with its
// implementation; -1 when nothing matches or the value is no method.
int32_t Method_GetIndex(const RValue* value);

// g_MethodCache: function index -> the unbound method `method` made for it (Robin Hood open
// addressing keyed by Hash_InstanceId). Every cached object is a collector root.
QFLObject* MethodCache_Find(int32_t key);
// Inserts or replaces the entry for `key` (the object is not made a root here).
void MethodCache_Insert(int32_t key, QFLObject* method);
int32_t MethodCache_Count();
// Forgets every entry (the objects stay roots).
void MethodCache_Clear();
