// The script object model: property attributes, the three per-object property hooks and their
// default forms, the property operations (get, can-put, put, define, delete, has), the "Array" and
// "Arguments" objects with their element stores, accessor properties, function objects and how
// they are called, the root prototypes, the struct text form and the export of a struct to JSON.
//
// Attributes live in the low bits of a member's flags word: 1 enumerable, 2 configurable,
// 4 writable (VALUE_FLAG_* of Code/Code_Value.h). A descriptor is a plain value: its payload and
// kind are the property's value, its flags word the attributes.
//
// Ownership of out values: the get-own-property hooks, JS_GetOwnPropertyHook and JS_GetProperty
// copy the member's 16-byte cell raw into a raw out slot (no reference taken: the out value
// borrows the member and must not be released); JS_Get, JS_GetElementOrMember and the calls fill
// an owned value (its old contents are released).
//
// Operations return 0 when done, 1 when not possible and 2 when a byte-code exception became
// pending (the caller returns at once); the define operations return 0 (rejected), 1 (done) or 2
// (rejected while the throw flag is set).
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;
struct json_object;

// The built-in shape (result, self, other, argc, args), as BuiltinFunction of Object/QFLObject.h.
using BuiltinFunctionShape = void (*)(RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                      RValue* args);
// The plain entry of a function object's "[[Call_Cpp_Builtin]]" member (a ptr value): called as a
// getter with (object, 0, out value) and as a setter with (object, 0, the new value).
using CppBuiltinAccessor = void (*)(QFLObject* self, int32_t unused, RValue* value);

// The member with this slot id marks a static struct as initialised; the struct text form and the
// JSON export skip it.
constexpr int32_t JS_STATIC_INIT_SLOT = 99999;

// The root "Object" prototype (made by JS_CreateObjectPrototype) and the global object.
extern QFLObject* g_pObjectPrototype;
extern QFLObject* g_pGlobal;
// The global object (start-up makes it; JS_FreePrototypes forgets it).
void JS_SetGlobal(QFLObject* global);

// A new root "Object" prototype: object kind 29, class name "Object", extensible, no prototype, the
// three default hooks, and one member "toString" (attributes 6) holding a native function object
// whose entry is JS_Object_toString. Stored in g_pObjectPrototype and kept as a collector root.
QFLObject* JS_CreateObjectPrototype();
// Game end: forgets the root prototype (no longer a collector root), the global object and the
// cached slot id of "length".
void JS_FreePrototypes();
// The out slot (raw) becomes a new plain struct: the root "Object" prototype (made when missing),
// class name "Object", extensible.
void JS_NewObject(RValue* out);

// ---- Property hooks ------------------------------------------------------------------------------

// Copies the own hashed member named `name` into `out` (raw); `out` is unset when there is none.
// Fixed members are not consulted.
void JS_DefaultGetOwnProperty(QFLObject* object, RValue* out, const char* name);
// Deletes the own property; `out` (raw) becomes a bool. A digit name on an "Array" or "Arguments"
// object names an element (true when it exists; it becomes undefined). A member that is not
// configurable stays and gives false, and with `strict` raises "Trying to delete a non-configurable
// variable in a strict mode script.". A missing member gives true.
void JS_DefaultDeleteProperty(QFLObject* object, RValue* out, const char* name, bool strict);
// Defines or changes the own property with the attribute rules of the object model.
int32_t JS_DefaultDefineOwnProperty(QFLObject* object, const char* name, RValue* descriptor, bool throwFlag);
// The get-own-property hook of "Arguments" objects: a digit name below the element count gives that
// element (raw); anything else the hashed member.
void JS_ArgumentsGetOwnProperty(QFLObject* object, RValue* out, const char* name);
// Definition on an "Array" object: a digit name that fits 31 bits goes to the element store (which
// grows to hold it; attributes 6); another digit name becomes an ordinary member; any other name
// goes through the nearest define hook.
int32_t JS_ArrayDefineOwnProperty(QFLObject* object, const char* name, RValue* descriptor, bool throwFlag);
// Definition on an "Arguments" object: a digit name that fits 31 bits replaces that element, the
// store growing (and filling the gap with undefined) when the index is at or beyond its count; any
// other name goes through the nearest define hook.
int32_t JS_ArgumentsDefineOwnProperty(QFLObject* object, const char* name, RValue* descriptor,
                                      bool throwFlag);

// The object's nearest hook (from the object up its prototype chain), applied to the object itself.
// Get: `out` unset when no hook is found. Delete and define: the default form when none is found.
void JS_GetOwnPropertyHook(QFLObject* object, RValue* out, const char* name);
void JS_DeleteProperty(QFLObject* object, RValue* out, const char* name, bool strict);
int32_t JS_DefineOwnProperty(QFLObject* object, const char* name, RValue* descriptor, bool throwFlag);

// ---- Property operations -------------------------------------------------------------------------

// True when some object on the prototype chain has the property (each asked through its own
// nearest hook).
bool JS_HasProperty(QFLObject* object, const char* name);
// The first value found along the prototype chain, raw (no getter call); unset when none.
void JS_GetProperty(QFLObject* object, RValue* out, const char* name);
// The property's value along the chain into an owned `out`: an accessor's getter is called with the
// object as self (undefined when it has none); unset when the property is missing.
void JS_Get(QFLObject* object, RValue* out, const char* name);
// Whether a put of `name` may proceed (setters, writable bits, extensibility).
bool JS_CanPut(QFLObject* object, const char* name);
// Assignment: refused when JS_CanPut is false (with `throwFlag` the script error "NoMessage");
// an own data property keeps its attributes, an inherited accessor's setter is called, a new member
// gets attributes 7; "Array" and "Arguments" objects define through their element rules. Returns
// the define result (1 for a setter call, 0 when refused).
int32_t JS_Put(QFLObject* object, const RValue* value, const char* name, bool throwFlag);
// The getter (fixed member 0) or setter (fixed member 1) of an accessor object run on `object`.
// A missing getter gives undefined; a missing setter does nothing.
void JS_CallGetter(QFLObject* object, RValue* out, QFLObject* accessor);
void JS_CallSetter(QFLObject* object, const RValue* value, QFLObject* accessor);
// The interpreter's element-or-member read into an owned `out`: an "Array" object's element (an
// index outside the elements or an undefined key gives undefined), any other object's member named
// by the key's text. Returns 1 when `out` was written, 0 otherwise (not an object, no such member).
int32_t JS_GetElementOrMember(const RValue* value, const RValue* key, RValue* out);

// The element store of an "Array" or "Arguments" object (fixed member 1), null when it has none.
QFLObject* JS_GetElementStore(QFLObject* object);
// Element-store set: grows the store to hold `index` (max(capacity * 3 / 2, index + 1) slots), makes
// the slots between the old count and `index` undefined, and stores a copy of the value with
// `attributes`. A negative index does nothing.
void JS_ElementStoreSet(QFLObject* store, int32_t index, const RValue* value, uint32_t attributes = 6);

// ---- Function objects and calls ------------------------------------------------------------------

// Calls a method object with (self, other): its byte-code script, its native entry or its compiled
// entry. Returns 0, or 2 when the machine's pending-unwind flag is set afterwards.
int32_t JS_CallFunction(QFLObject* self, QFLObject* other, RValue* result, QFLObject* function, int32_t argc,
                        RValue* args);
// Calls when the value is a method object (its bound self when bound, then other = the given self);
// 1 without a call for anything else.
int32_t JS_CallMethodValue(QFLObject* self, QFLObject* other, RValue* result, const RValue* method,
                           int32_t argc, RValue* args);
// JS_CallMethodValue with other = self.
int32_t JS_CallMethod(QFLObject* self, RValue* result, const RValue* method, int32_t argc, RValue* args);

// A new native function object: the method prototype (write barrier), extensible, class name
// "Function", the three default hooks, native entry `entry`, the default has-instance hook, the
// construct hook JS_NewObject when `construct` is set, member "length" = n (attributes 0).
QFLObject* JS_CreateFunctionObject(BuiltinFunctionShape entry, int32_t n, bool construct);
// The default has-instance hook: 0 for a value that is not an object, 2 when the function's fixed
// member 0 is not an object, else 1 when that object is on the value's prototype chain.
int32_t JS_DefaultHasInstance(QFLObject* function, const RValue* value);
// A new "Arguments" object in the out slot (raw) for a call of `function` with `argc` values:
// "length" = argc (attributes 6), an element store (fixed member 1) of max(declared length, argc)
// elements holding copies of the values (attributes 7; the rest undefined), and, unless bit 0 of
// `strict` is set, "callee" = the function (attributes 6).
QFLObject* JS_CreateArgumentsObject(RValue* out, QFLObject* function, int32_t argc, const RValue* args,
                                    int32_t strict);
// The static struct's prototype becomes the parent static struct; self's prototype the static
// struct (every compiled constructor).
void JS_LinkPrototypes(QFLObject* self, QFLObject* staticStruct, QFLObject* parentStaticStruct);

// ---- Text, JSON and value helpers ----------------------------------------------------------------

// The struct text form of self: "{ name : value, ... }" over its own members (member-table order;
// unset members, slot 99999 and names beginning "@@" skipped; strings quoted; a struct being
// printed already gives "\"Warning: recursive struct found\""), then the property accessors of its
// prototypes; "{  }" when there is nothing to print.
void JS_Object_toString(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
// A new json-c object of the struct's members (its own, then each prototype's; a name already
// present is not added again), skipping unset members, slot 99999 and method objects; each value is
// converted by JSON_FromRValue. The caller owns the result (json_object_put).
json_object* JS_StructToJSON(QFLObject* object);
// Calls visit with each member JS_StructToJSON writes, in its order, with its name and whole value.
using JsStructMemberVisitor = void (*)(void* context, const char* name, const RValue* value);
void JS_StructForEachJSONMember(QFLObject* object, JsStructMemberVisitor visit, void* context);
// Equality by kind: numbers and references compare their payloads read as reals (NaN never equal,
// 0 equal to -0), strings by text, undefined and null always, objects by identity; different kinds
// never.
bool JS_SameValue(const RValue* a, const RValue* b);
// Copies the payload and kind of a string, array or object value into the raw destination, taking
// its reference (string and array counts, the array's owner stamp, the write barrier against the
// collector's current context for an object); other kinds are copied without a reference.
void JS_CopyReference(RValue* destination, const RValue* source);
