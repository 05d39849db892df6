// The script object model's property operations and calls on method objects.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

// The built-in shape (result, self, other, argc, args), as BuiltinFunction of Object/QFLObject.h.
using BuiltinFunctionShape = void (*)(RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                      RValue* args);

// The root "Object" prototype (made by JS_CreateObjectPrototype) and the global object.
extern QFLObject* g_pObjectPrototype;
extern QFLObject* g_pGlobal;

// A new root "Object" prototype (object kind 29, extensible, no prototype, the default hooks),
// stored in g_pObjectPrototype and kept as a collector root.
QFLObject* JS_CreateObjectPrototype();

// The default get-own-property hook: copies the own hashed member named `name` into `out` (payload,
// flags and kind, without taking a reference); `out` is unset when there is none.
void JS_DefaultGetOwnProperty(QFLObject* object, RValue* out, const char* name);
// The nearest get-own-property hook from the object up its prototype chain (null when none).
void JS_GetOwnPropertyHook(QFLObject* object, RValue* out, const char* name);
// The first value found along the prototype chain, raw (no getter call, no reference taken: the
// out value borrows the member's payload); unset when none.
void JS_GetProperty(QFLObject* object, RValue* out, const char* name);

// Calls a method object with (self, other). Returns 0 when called (2 is reserved for an exception
// being delivered to byte code).
int32_t JS_CallFunction(QFLObject* self, QFLObject* other, RValue* result, QFLObject* function, int32_t argc,
                        RValue* args);
// Calls when the value is a method object (its bound self when bound, then other = the given self);
// 1 without a call for anything else.
int32_t JS_CallMethodValue(QFLObject* self, QFLObject* other, RValue* result, const RValue* method,
                           int32_t argc, RValue* args);
// JS_CallMethodValue with other = self.
int32_t JS_CallMethod(QFLObject* self, RValue* result, const RValue* method, int32_t argc, RValue* args);

// A new native function object (so far without the has-instance and construct hooks): a method object
// (RValue_NewMethodObject) with the method prototype (write barrier), extensible, class name "Function", the
// default get-own-property hook, native entry `entry` and member "length" = n (attributes 0). The
// has-instance and construct hooks are not set yet (`construct` is ignored).
QFLObject* JS_CreateFunctionObject(BuiltinFunctionShape entry, int32_t n, bool construct);
