/*
 * Carries out the script object operations (find, read, write, define, delete and call a property)
 * and builds the plain, function and arguments objects they work on. An operation walks the
 * prototype chain for the nearest hook, and the hook reads or changes either the hashed members
 * or, for arrays and arguments objects, the element store in fixed member 1. Property attributes
 * travel in the flags of the value itself, so a descriptor is simply a value with flags. Lookups
 * hand out raw borrowed copies, while the results given to scripts are real assignments. A value
 * is stored into an object while that object is the GC context, and a pointer set directly is
 * followed by a write barrier. The root prototype is shared state, made on first need and dropped
 * by JS_FreePrototypes.
 */
#include "Object/JS_Object.h"

#include <cmath>
#include <cstring>
#include <json-c/json.h>

#include "Code/Code_Visited.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Code.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Support/Support_JSON.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"

// Null until the first object needs it; JS_NewObject and JS_CreateArgumentsObject create it then.
// A GC root keeps it alive until JS_FreePrototypes.
QFLObject* g_pObjectPrototype = nullptr;
QFLObject* g_pGlobal = nullptr;

// Stores the bare pointer; no GC root is registered for it here.
void JS_SetGlobal(QFLObject* global)
{
    g_pGlobal = global;
}

namespace
{
// JS_Put gives a new property all three attributes, and argument elements get them too. The hidden
// set lacks the enumerable flag and serves built-in members such as "toString", "callee" and the
// length of an arguments object.
constexpr uint32_t kAttributesAll = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;
constexpr uint32_t kAttributesHidden = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// The slot id of "length" read by JS_CallFunction (found on first use).
int32_t g_lengthSlot = -1;

// Overwrites the fields without releasing what they held. That makes it right for raw memory and
// borrowed bits, and a leak for a value that owns a reference.
void SetUnset(RValue* out)
{
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNSET;
}

// Copies the bits and takes no reference, so the copy must be forgotten rather than released.
// Callers keep such copies in a Borrowed.
void CopyRaw(RValue* out, const RValue* cell)
{
    std::memcpy(static_cast<void*>(out), cell, sizeof(RValue));
}

// A value slot that only ever borrows: it is forgotten, never released.
struct Borrowed
{
    RValue v;
    Borrowed() { SetUnset(&v); }
    // The body runs before the destructor of v, which therefore finds an unset value and has no
    // reference to give back.
    ~Borrowed() { SetUnset(&v); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
};

// An object kind with a null pointer does not count as an object, so callers may use pObj without
// a further test once this holds.
bool IsObjectValue(const RValue* v)
{
    return (v->kind & KIND_MASK) == VALUE_OBJECT && v->pObj != nullptr;
}

bool IsAccessorValue(const RValue* v)
{
    return IsObjectValue(v) && v->pObj->m_objectKind == OBJECT_KIND_ACCESSOR;
}

bool IsUnset(const RValue* v)
{
    return v->kind == VALUE_UNSET;
}

// Unset means that there is no such property; undefined means that it exists without a useful
// value. JS_HasProperty tells the two apart, while the define and put rules use this test where
// both are handled alike.
bool IsUnsetOrUndefined(const RValue* v)
{
    return v->kind == VALUE_UNSET || (v->kind & KIND_MASK) == VALUE_UNDEFINED;
}

bool HasClass(const QFLObject* object, const char* name)
{
    return object->m_className != nullptr && std::strcmp(object->m_className, name) == 0;
}

bool IsArrayLike(const QFLObject* object)
{
    return HasClass(object, "Array") || HasClass(object, "Arguments");
}

// A name made only of ASCII digits (and not empty). The index saturates at INT64_MAX / 10 so that a
// long name never overflows; callers compare it against their bounds.
bool ParseIndex(const char* name, int64_t* index)
{
    // The index is written only when the result is true. "007" and "7" name the same element; "",
    // "-1" and "1.5" are ordinary property names.
    if (name == nullptr || *name == 0) return false;
    int64_t value = 0;
    for (const char* p = name; *p != 0; ++p)
    {
        if (*p < '0' || *p > '9') return false;
        // INT64_MAX / 100 is 92233720368547758. Once the value reaches it, further digits are
        // checked but no longer added: twenty nines stop at seventeen nines, which is still far
        // above any element bound.
        if (value < INT64_MAX / 100) value = value * 10 + (*p - '0');
    }
    *index = value;
    return true;
}

// Element counts and capacities are int32, so a larger index cannot go to a store and must be
// treated as a plain name.
bool FitsIndex(int64_t index)
{
    return index >= 0 && index <= INT32_MAX;
}

// The fixed member `i` of an object, null when it has no such fixed member.
RValue* FixedMember(QFLObject* object, int32_t i)
{
    if (object == nullptr || object->m_fixed == nullptr || i < 0 || i >= object->m_fixedCount) return nullptr;
    return &object->m_fixed[i];
}

// The number of elements of an element store (0 when it has no fixed array).
int32_t StoreCount(const QFLObject* store)
{
    return store != nullptr && store->m_fixed != nullptr ? store->m_fixedCount : 0;
}

// The function object an accessor-pair member (kind accessor or object) points to; null when unset,
// undefined or not a method object.
QFLMethod* AccessorFunction(QFLObject* accessor, int32_t which)
{
    // Member 0 of the pair is the getter and member 1 the setter.
    const RValue* f = FixedMember(accessor, which);
    if (f == nullptr) return nullptr;
    const uint32_t k = f->kind & KIND_MASK;
    if ((k != VALUE_ACCESSOR && k != VALUE_OBJECT) || f->pObj == nullptr || !f->pObj->IsMethod())
        return nullptr;
    return static_cast<QFLMethod*>(f->pObj);
}

// Tests only that something is set, not that it can be run. AccessorFunction makes the stricter
// test.
bool AccessorHas(QFLObject* accessor, int32_t which)
{
    const RValue* f = FixedMember(accessor, which);
    return f != nullptr && !IsUnsetOrUndefined(f);
}

// The object itself is asked first, then its prototypes, so an object without hooks of its own
// uses those it inherits. Null means that no object on the chain has one.
GetOwnPropertyHook NearestGetHook(QFLObject* object)
{
    for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
        if (p->m_getOwnProperty != nullptr) return p->m_getOwnProperty;
    return nullptr;
}

DefineOwnPropertyHook NearestDefineHook(QFLObject* object)
{
    for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
        if (p->m_defineOwnProperty != nullptr) return p->m_defineOwnProperty;
    return JS_DefaultDefineOwnProperty;
}

// The nearest define hook other than the element rules themselves (they hand non-element names on).
DefineOwnPropertyHook NearestPlainDefineHook(QFLObject* object)
{
    // The element rules call this for names that are not indexes. Returning one of those rules
    // would send the same name back to them and recurse without end, so the default rule takes
    // their place.
    DefineOwnPropertyHook hook = NearestDefineHook(object);
    if (hook == JS_ArrayDefineOwnProperty || hook == JS_ArgumentsDefineOwnProperty)
        hook = JS_DefaultDefineOwnProperty;
    return hook;
}

// Overwrites (or makes) the hashed member `slot` with a copy of the value and the given attributes.
void WriteMember(QFLObject* object, int32_t slot, const RValue* value, uint32_t attributes)
{
    RValue* cell = object->GetOrCreateMember(slot);
    {
        // The assignment must run with the owning object as GC context, because the barrier for a
        // copied object value uses the current context as the holder (see JS_CopyReference).
        GCContextScope context(object);
        *cell = *value;
    }
    // Set after the assignment, so that the requested attributes stand whatever flags the copy
    // brought along.
    cell->flags = attributes;
}

// The payload read as a real (the comparison of numbers and references).
double PayloadAsReal(const RValue* v)
{
    double d;
    // memcpy reads the bits as a double without breaking the aliasing rules; nothing is converted.
    std::memcpy(&d, &v->v64, sizeof(d));
    return d;
}

// Frees an object made for one call (locals), without its dispose step.
void FreeCallObject(QFLObject* object)
{
    Locals_Free(object);
}

// The locals object of a byte-code call of `function` (null when the code has no locals).
QFLObject* MakeLocals(QFLMethod* function, const CCode* code)
{
    // The closure scope becomes the prototype of the locals, so a lookup that follows the chain
    // goes on from the locals into the enclosing scope. The pointer is set directly, hence the
    // explicit barrier.
    QFLObject* locals = Locals_Create(code->m_localCount);
    if (locals != nullptr && IsObjectValue(&function->m_closureScope))
    {
        locals->m_prototype = function->m_closureScope.pObj;
        GC_WriteBarrier(locals, locals->m_prototype);
    }
    return locals;
}

// The code object of a function's script (null when it has none).
CCode* ScriptCode(const QFLMethod* function)
{
    return function->m_script != nullptr ? function->m_script->m_code : nullptr;
}

// Runs an accessor function on `object` with `argc` (0 or 1) arguments into `result`.
void RunAccessor(QFLObject* object, QFLMethod* function, RValue* result, int32_t argc, RValue* args)
{
    // The first form present wins: script code, then the native entry, then the plain C++ entry.
    // IsRunnableAccessor tests the same three and must be kept in step. The object is passed as
    // both self and other.
    if (CCode* code = ScriptCode(function))
    {
        QFLObject* locals = MakeLocals(function, code);
        try
        {
            GCContextScope context(object);
            VM_ExecuteCode(code, object, object, result, locals, argc, args, 0);
        }
        catch (...)
        {
            // Flag 2 means that the locals outlive the call. Without it they are freed here on an
            // exception and below on a normal return, so both exits need the same test.
            if ((code->m_flags & 2) == 0) FreeCallObject(locals);
            throw;
        }
        if ((code->m_flags & 2) == 0) FreeCallObject(locals);
        return;
    }
    if (function->m_native != nullptr)
    {
        GCContextScope context(object);
        function->m_native(result, object, object, argc, args);
        return;
    }
    const RValue* entry = function->FindMember("[[Call_Cpp_Builtin]]");
    if (entry != nullptr && (entry->kind & KIND_MASK) == VALUE_PTR && entry->ptr != nullptr)
    {
        GCContextScope context(object);
        // The plain entry has one value slot for both directions: a setter call passes the
        // argument there, and a getter call passes the result to be filled.
        reinterpret_cast<CppBuiltinAccessor>(entry->ptr)(object, 0, argc > 0 ? args : result);
    }
}

// Can the function be run as an accessor (script, native entry or plain entry)?
bool IsRunnableAccessor(QFLMethod* function)
{
    // JS_CallGetter asks this before it clears its out value, so a function that cannot be run
    // leaves that value as it was.
    if (ScriptCode(function) != nullptr || function->m_native != nullptr) return true;
    const RValue* entry = function->FindMember("[[Call_Cpp_Builtin]]");
    return entry != nullptr && (entry->kind & KIND_MASK) == VALUE_PTR && entry->ptr != nullptr;
}

// ---- Text of the struct form ---------------------------------------------------------------------

// A growing NUL-terminated text in memory-manager memory, in the shape the value writer appends to.
class TextBuffer
{
  public:
    // m_cursor is initialised from m_base, which works because m_base is declared first. The 256
    // bytes must match the starting value of m_capacity.
    TextBuffer() : m_base(static_cast<char*>(MEM_ALLOC(256))), m_cursor(m_base) { m_base[0] = 0; }
    ~TextBuffer() { MEM_FREE(m_base); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    void Append(const char* text) { AppendBytes(text, std::strlen(text)); }
    void AppendBytes(const char* bytes, size_t n)
    {
        // The offset is taken before the buffer can move; after a reallocation the old cursor is
        // no longer valid and is rebuilt from it.
        const int64_t used = m_cursor - m_base;
        // One byte is reserved for the terminator. With 250 bytes used, adding 10 needs 261, so a
        // capacity of 256 doubles to 512. Adding 1000 bytes to an empty buffer needs more than
        // double and gets 1002.
        if (used + static_cast<int64_t>(n) + 1 > m_capacity)
        {
            int64_t capacity = 2 * static_cast<int64_t>(m_capacity);
            if (capacity < used + static_cast<int64_t>(n) + 2) capacity = used + static_cast<int64_t>(n) + 2;
            m_base = static_cast<char*>(MEM_REALLOC(m_base, static_cast<size_t>(capacity)));
            m_capacity = static_cast<int32_t>(capacity);
            m_cursor = m_base + used;
        }
        std::memcpy(m_cursor, bytes, n);
        m_cursor += n;
        *m_cursor = 0;
    }
    // The writer receives the addresses of cursor, base and capacity, so it can grow this same
    // buffer and leave the three members consistent.
    void AppendValue(const RValue* value) { RValue_ToStringBuffer(&m_cursor, &m_base, &m_capacity, value); }
    // The pointer is good only until the next append, which may move the buffer.
    const char* Text() const { return m_base; }

  private:
    char* m_base;
    char* m_cursor;
    int32_t m_capacity = 256;
};

// The text of one member value inside a struct: strings quoted, undefined "undefined", a struct
// that is being printed already the recursion warning, everything else its value text.
void AppendMemberValue(TextBuffer& text, const RValue* value)
{
    // The visited test must come before the general value text: a struct that contains itself
    // would otherwise be printed inside itself again and again.
    const uint32_t k = value->kind & KIND_MASK;
    if (k == VALUE_UNDEFINED)
        text.Append("undefined");
    else if (k == VALUE_OBJECT && value->pObj != nullptr && Code_IsVisited(value->pObj))
        text.Append("\"Warning: recursive struct found\"");
    else if (k == VALUE_STRING)
    {
        // Strings inside a struct print quoted, as at any nesting level of the value writer.
        if (value->pString == nullptr || value->pString->text == nullptr) return;
        text.Append("\"");
        text.AppendBytes(value->pString->text, static_cast<size_t>(value->pString->Length()));
        text.Append("\"");
    }
    else
        text.AppendValue(value);
}

// Names that begin with "@@" are kept out of the struct text.
bool IsInternalName(const char* name)
{
    return name != nullptr && name[0] == '@' && name[1] == '@';
}

bool IsPropertyObject(const RValue* v)
{
    return IsObjectValue(v) && v->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}

// Appends "name : value" (with the separator when it is not the first).
void AppendMember(TextBuffer& text, bool* first, QFLObject* self, int32_t slot, RValue* cell)
{
    // The flag is shared by the own members and those found on prototypes, so the separator is
    // right across both walks, as in { a : "x", b : undefined }.
    if (!*first) text.Append(", ");
    *first = false;
    text.Append(Code_Variable_GetName(slot));
    text.Append(" : ");
    // A property accessor prints the value its getter gives.
    RValue value;
    // The struct being printed is passed, not the object that holds the cell, so a getter found on
    // a prototype reads the values of this struct.
    Array_GetElement(&value, cell, self, ARRAY_INDEX_NONE, false, false);
    AppendMemberValue(text, &value);
}
} // namespace

// ---- Root prototype and plain objects ------------------------------------------------------------

QFLObject* JS_CreateObjectPrototype()
{
    RValue value;
    QFLObject* prototype = RValue_NewStruct(&value);
    // A null prototype ends the chain walks here.
    prototype->m_prototype = nullptr;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
    prototype->m_className = "Object";
    // Objects made by JS_NewObject are given no hooks there; the nearest-hook walk brings them to
    // these three.
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    prototype->m_deleteProperty = JS_DefaultDeleteProperty;
    prototype->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    // Nothing else refers to the root prototype until structs link to it: keep it as a root.
    GC_AddRoot(prototype);
    // Set before the function object below is made, so that code reached from there which needs
    // the root prototype finds this one instead of making a second.
    g_pObjectPrototype = prototype;
    RValue function;
    function.pObj = JS_CreateFunctionObject(JS_Object_toString, 0, false);
    function.kind = VALUE_OBJECT;
    WriteMember(prototype, Code_Variable_FindOrAdd("toString"), &function, kAttributesHidden);
    return prototype;
}

// The prototype is only released as a root, not freed directly. The cached slot of "length" is
// forgotten as well, so that the next call looks the name up again rather than trusting an old
// number.
void JS_FreePrototypes()
{
    if (g_pObjectPrototype != nullptr) GC_RemoveRoot(g_pObjectPrototype);
    g_pObjectPrototype = nullptr;
    g_pGlobal = nullptr;
    g_lengthSlot = -1;
}

// Also serves as the construct step of function objects created with `construct` set.
void JS_NewObject(RValue* out)
{
    QFLObject* object = RValue_NewStruct(out);
    object->m_prototype = g_pObjectPrototype != nullptr ? g_pObjectPrototype : JS_CreateObjectPrototype();
    GC_WriteBarrier(object, object->m_prototype);
    object->m_className = "Object";
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
}

// ---- Default hooks -------------------------------------------------------------------------------

void JS_DefaultGetOwnProperty(QFLObject* object, RValue* out, const char* name)
{
    // Whatever `out` held is overwritten, not released, and the result is borrowed. It must be
    // passed an empty or Borrowed value.
    SetUnset(out);
    // Leaving here also avoids adding a name to the name table for an object that has no hashed
    // members at all.
    if (object->m_members == nullptr) return;
    const RValue* cell = object->FindOwnMember(Code_Variable_FindOrAdd(name));
    if (cell != nullptr) CopyRaw(out, cell);
}

void JS_DefaultDeleteProperty(QFLObject* object, RValue* out, const char* name, bool strict)
{
    // Zero bits read as 0.0, so the answer is false until a branch below sets it to 1.0.
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_BOOL;
    int64_t index = 0;
    if (IsArrayLike(object) && ParseIndex(name, &index))
    {
        QFLObject* store = JS_GetElementStore(object);
        if (index < StoreCount(store))
        {
            GCContextScope context(store);
            // The element becomes undefined and the count stays the same: deleting index 1 of
            // three elements leaves three, and index 2 does not move.
            store->m_fixed[index] = g_undefinedRV;
            out->val = 1.0;
        }
        return;
    }
    // Find is used rather than FindOrAdd: a name that was never registered cannot be a member, and
    // deleting it should not register it.
    const int32_t slot = Code_Variable_Find(name);
    RValue* cell = slot >= 0 ? object->FindOwnMember(slot) : nullptr;
    // Deleting something that is not there counts as success.
    if (cell == nullptr || IsUnset(cell))
    {
        out->val = 1.0;
        return;
    }
    if ((cell->flags & VALUE_FLAG_CONFIGURABLE) == 0)
    {
        if (strict) KQError("Trying to delete a non-configurable variable in a strict mode script.");
        return;
    }
    {
        // The assignment releases the old value under the right GC context; SetUnset alone would
        // drop the reference without giving it back.
        GCContextScope context(object);
        *cell = g_undefinedRV;
    }
    // The entry remains in the hash with an unset cell, which the property lookups read as absent.
    SetUnset(cell);
    out->val = 1.0;
}

int32_t JS_DefaultDefineOwnProperty(QFLObject* object, const char* name, RValue* descriptor, bool throwFlag)
{
    GCContextScope context(object);
    // Results are 1 for done, 0 for refused and 2 for refused when the caller asked for an
    // exception.
    const int32_t reject = throwFlag ? 2 : 0;
    Borrowed current;
    // Read through the nearest hook, so the current value may come from an element store rather
    // than from the hashed members.
    JS_GetOwnPropertyHook(object, &current.v, name);

    if (IsUnsetOrUndefined(&current.v))
    {
        if (!object->IsExtensible()) return reject;
        WriteMember(object, Code_Variable_FindOrAdd(name), descriptor, descriptor->flags);
        return 1;
    }
    // An unset descriptor asks for no change, and an identical one needs none; both succeed even
    // on a read-only property.
    if (IsUnset(descriptor)) return 1;
    if (current.v.kind == descriptor->kind && current.v.flags == descriptor->flags &&
        JS_SameValue(&current.v, descriptor))
        return 1;

    const uint32_t now = current.v.flags;
    uint32_t attributes = descriptor->flags;
    const bool configurable = (now & VALUE_FLAG_CONFIGURABLE) != 0;
    // A non-configurable property cannot become configurable again, nor gain the enumerable flag.
    // One that is only writable therefore refuses a descriptor that is enumerable and writable.
    if (!configurable && ((attributes & VALUE_FLAG_CONFIGURABLE) != 0 ||
                          ((attributes & VALUE_FLAG_ENUMERABLE) != 0 && (now & VALUE_FLAG_ENUMERABLE) == 0)))
        return reject;

    const bool currentAccessor = IsAccessorValue(&current.v);
    const bool newAccessor = IsAccessorValue(descriptor);
    if (currentAccessor != newAccessor)
    {
        if (!configurable) return reject;
        const uint32_t kept = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE;
        // When a property changes between plain value and accessor, the enumerable and
        // configurable flags survive only if both old and new have them. An old property that is
        // just configurable and a descriptor with all three flags give configurable plus writable.
        attributes = (attributes & ~kept) | (attributes & now & kept);
    }
    else if (currentAccessor)
    {
        KQError("these are both accessors i guess??");
        return reject;
    }
    else if ((now & (VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE)) == 0)
    {
        // The property is neither configurable nor writable, so the only definition let through is
        // one that repeats its value and does not ask for the writable flag.
        if ((attributes & VALUE_FLAG_WRITABLE) != 0) return reject;
        if (!JS_SameValue(&current.v, descriptor)) return reject;
    }

    const int32_t slot = Code_Variable_Find(name);
    RValue* cell = slot >= 0 ? object->FindOwnMember(slot) : nullptr;
    if (cell != nullptr)
    {
        *cell = *descriptor;
        // The assignment above may bring the descriptor's own flags, so the attributes worked out
        // here are written last.
        cell->flags = attributes;
        return 1;
    }
    // The property came from another hook's storage: it becomes a hashed member.
    if (!object->IsExtensible()) return reject;
    WriteMember(object, Code_Variable_FindOrAdd(name), descriptor, attributes);
    return 1;
}

void JS_ArgumentsGetOwnProperty(QFLObject* object, RValue* out, const char* name)
{
    GCContextScope context(nullptr);
    SetUnset(out);
    int64_t index = 0;
    if (ParseIndex(name, &index))
    {
        QFLObject* store = JS_GetElementStore(object);
        // ParseIndex gives no negative index, so one upper bound is enough. A missing store counts
        // as zero elements, and the name is then looked for among the hashed members.
        if (index < StoreCount(store))
        {
            CopyRaw(out, &store->m_fixed[index]);
            return;
        }
    }
    if (object->m_members == nullptr) return;
    const RValue* cell = object->FindOwnMember(Code_Variable_FindOrAdd(name));
    if (cell != nullptr) CopyRaw(out, cell);
}

int32_t JS_ArrayDefineOwnProperty(QFLObject* object, const char* name, RValue* descriptor, bool throwFlag)
{
    int64_t index = 0;
    // Names such as "length" are not elements and follow the ordinary define rule.
    if (!ParseIndex(name, &index)) return NearestPlainDefineHook(object)(object, name, descriptor, throwFlag);
    QFLObject* store = JS_GetElementStore(object);
    // An index above INT32_MAX, such as "3000000000", is kept as a hashed member under that text.
    if (FitsIndex(index) && store != nullptr)
    {
        // The attributes argument is left at its default, so the descriptor's flags are not passed
        // on for array elements. JS_ArgumentsDefineOwnProperty does pass them.
        JS_ElementStoreSet(store, static_cast<int32_t>(index), descriptor);
        return 1;
    }
    if (!object->IsExtensible()) return throwFlag ? 2 : 0;
    WriteMember(object, Code_Variable_FindOrAdd(name), descriptor, descriptor->flags);
    return 1;
}

int32_t JS_ArgumentsDefineOwnProperty(QFLObject* object, const char* name, RValue* descriptor, bool throwFlag)
{
    GCContextScope context(object);
    int64_t index = 0;
    QFLObject* store = JS_GetElementStore(object);
    if (ParseIndex(name, &index) && FitsIndex(index) && store != nullptr)
    {
        // An index at or beyond the element count grows the store instead of writing past it.
        JS_ElementStoreSet(store, static_cast<int32_t>(index), descriptor, descriptor->flags);
        return 1;
    }
    return NearestPlainDefineHook(object)(object, name, descriptor, throwFlag);
}

void JS_GetOwnPropertyHook(QFLObject* object, RValue* out, const char* name)
{
    GetOwnPropertyHook hook = NearestGetHook(object);
    if (hook != nullptr)
        hook(object, out, name);
    else
        SetUnset(out);
}

// The hook may be found on a prototype, but it is run on the object the caller named, so nothing
// is deleted from the prototype.
void JS_DeleteProperty(QFLObject* object, RValue* out, const char* name, bool strict)
{
    for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
    {
        if (p->m_deleteProperty != nullptr)
        {
            p->m_deleteProperty(object, out, name, strict);
            return;
        }
    }
    JS_DefaultDeleteProperty(object, out, name, strict);
}

int32_t JS_DefineOwnProperty(QFLObject* object, const char* name, RValue* descriptor, bool throwFlag)
{
    return NearestDefineHook(object)(object, name, descriptor, throwFlag);
}

// ---- Property operations -------------------------------------------------------------------------

bool JS_HasProperty(QFLObject* object, const char* name)
{
    // A property that holds undefined counts as present. An accessor is found without running its
    // getter.
    Borrowed found;
    JS_GetProperty(object, &found.v, name);
    return !IsUnset(&found.v);
}

// The result is borrowed, and an accessor is returned as it stands. JS_Get is the form that runs
// the getter and gives the caller a value of its own.
void JS_GetProperty(QFLObject* object, RValue* out, const char* name)
{
    for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
    {
        JS_GetOwnPropertyHook(p, out, name);
        // Undefined is a find and ends the walk, so an own undefined property hides an inherited
        // one.
        if (!IsUnset(out)) return;
    }
    SetUnset(out);
}

void JS_Get(QFLObject* object, RValue* out, const char* name)
{
    Borrowed found;
    JS_GetProperty(object, &found.v, name);
    if (IsUnset(&found.v))
    {
        // The old value is released first; the kind is then set to unset, so the caller can tell a
        // missing property from a present one.
        out->Clear();
        out->kind = VALUE_UNSET;
        return;
    }
    if (!IsAccessorValue(&found.v))
    {
        *out = found.v;
        return;
    }
    QFLObject* accessor = found.v.pObj;
    if (!AccessorHas(accessor, 0))
    {
        out->Clear();
        return;
    }
    // The getter runs on the object that was asked, even when the accessor was found on a
    // prototype.
    JS_CallGetter(object, out, accessor);
}

bool JS_CanPut(QFLObject* object, const char* name)
{
    Borrowed own;
    JS_GetOwnPropertyHook(object, &own.v, name);
    if (!IsUnsetOrUndefined(&own.v))
    {
        // An accessor has no use for the writable flag: it can be assigned exactly when it has a
        // setter.
        if (IsAccessorValue(&own.v)) return AccessorHas(own.v.pObj, 1);
        return (own.v.flags & VALUE_FLAG_WRITABLE) != 0;
    }
    if (object->m_prototype != nullptr)
    {
        // The walk starts at the object again, so an own property that is undefined is met first
        // and is answered by extensibility. The first property found on the chain decides.
        for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
        {
            Borrowed found;
            JS_GetOwnPropertyHook(p, &found.v, name);
            if (IsUnset(&found.v)) continue;
            if ((found.v.kind & KIND_MASK) == VALUE_UNDEFINED || IsAccessorValue(&found.v))
                return object->IsExtensible();
            // A read-only value on a prototype blocks the assignment, even though the new property
            // would be made on the object itself.
            return (found.v.flags & VALUE_FLAG_WRITABLE) != 0;
        }
    }
    return object->IsExtensible();
}

int32_t JS_Put(QFLObject* object, const RValue* value, const char* name, bool throwFlag)
{
    if (!JS_CanPut(object, name))
    {
        if (throwFlag) KQError("NoMessage");
        return 0;
    }
    Borrowed own;
    JS_GetOwnPropertyHook(object, &own.v, name);
    Borrowed descriptor;
    // A raw copy, so that the flags can be changed below without touching the caller's value or
    // taking a reference.
    CopyRaw(&descriptor.v, value);
    if (!IsUnset(&own.v) && !IsAccessorValue(&own.v))
    {
        // Assigning to an existing property changes its value and keeps its attributes.
        descriptor.v.flags = own.v.flags;
        // Chosen by class and not by hook, because an arguments object is created with only the
        // get hook installed and would otherwise miss the element rules.
        if (HasClass(object, "Array"))
            return JS_ArrayDefineOwnProperty(object, name, &descriptor.v, throwFlag);
        if (HasClass(object, "Arguments"))
            return JS_ArgumentsDefineOwnProperty(object, name, &descriptor.v, throwFlag);
        return NearestDefineHook(object)(object, name, &descriptor.v, throwFlag);
    }
    // Reached when there is no own property or when it is an accessor. A setter found anywhere on
    // the chain takes the value, with the original object as its self.
    for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
    {
        Borrowed found;
        JS_GetOwnPropertyHook(p, &found.v, name);
        if (IsUnset(&found.v)) continue;
        if (IsAccessorValue(&found.v))
        {
            JS_CallSetter(object, value, found.v.pObj);
            return 1;
        }
        // A plain value nearer the object hides any accessor further up, so the search stops here.
        break;
    }
    descriptor.v.flags = kAttributesAll;
    return NearestDefineHook(object)(object, name, &descriptor.v, throwFlag);
}

void JS_CallGetter(QFLObject* object, RValue* out, QFLObject* accessor)
{
    if (!AccessorHas(accessor, 0))
    {
        out->Clear();
        return;
    }
    QFLMethod* function = AccessorFunction(accessor, 0);
    // In this case `out` keeps its old value; a missing getter clears it instead.
    if (function == nullptr || !IsRunnableAccessor(function)) return;
    out->Clear();
    RunAccessor(object, function, out, 0, nullptr);
}

void JS_CallSetter(QFLObject* object, const RValue* value, QFLObject* accessor)
{
    // With no setter function the value is dropped silently, and JS_Put still reports success.
    QFLMethod* function = AccessorFunction(accessor, 1);
    if (function == nullptr) return;
    // The setter works on its own copy, so changing the argument cannot alter the caller's value.
    // The result goes into a scratch value and is discarded.
    RValue argument(*value);
    RValue scratch;
    RunAccessor(object, function, &scratch, 1, &argument);
}

// Returns 1 when `out` was written and 0 when the value is not an object or has no such member, in
// which case `out` is untouched.
int32_t JS_GetElementOrMember(const RValue* value, const RValue* key, RValue* out)
{
    if (!IsObjectValue(value)) return 0;
    QFLObject* object = value->pObj;
    if (!HasClass(object, "Array"))
    {
        RValue* member = nullptr;
        if ((key->kind & KIND_MASK) == VALUE_STRING)
            member = object->FindMember(RValue_StringText(key));
        else
        {
            StringBuilder text;
            StringBuilder_AppendValue(&text, key);
            member = object->FindMember(text.Text());
            // The text can be freed at once, because the found member points into the object and
            // not into the key text.
            StringBuilder_Free(&text);
        }
        if (member == nullptr) return 0;
        *out = *member;
        return 1;
    }
    if ((key->kind & KIND_MASK) == VALUE_UNDEFINED)
    {
        out->Clear();
        return 1;
    }
    const int32_t index =
        (key->kind & KIND_MASK) == VALUE_REAL ? Real_TruncToInt32(key->val) : KQGetInt32(key, 0);
    QFLObject* store = JS_GetElementStore(object);
    // The unsigned comparison catches negative indexes too: -1 becomes 4294967295 and fails.
    // Without a store the count is 0, so the store is not dereferenced below.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(StoreCount(store)))
        out->Clear();
    else
        *out = store->m_fixed[index];
    return 1;
}

QFLObject* JS_GetElementStore(QFLObject* object)
{
    // Null means that the object has no element store. StoreCount accepts that null, but a direct
    // access must test for it.
    const RValue* slot = FixedMember(object, 1);
    if (slot == nullptr || !IsObjectValue(slot)) return nullptr;
    return slot->pObj;
}

void JS_ElementStoreSet(QFLObject* store, int32_t index, const RValue* value, uint32_t attributes)
{
    if (store == nullptr || index < 0) return;
    // The value may live in the store itself, which can move when it grows.
    RValue copy(*value);
    if (index >= store->m_fixedCapacity || store->m_fixed == nullptr)
    {
        // Growth is by half, or to just fit the index: capacity 8 becomes 12 for index 8, but 101
        // for index 100. The sum is done in 64 bits so that tripling a large capacity cannot
        // overflow.
        int64_t capacity = static_cast<int64_t>(store->m_fixedCapacity) * 3 / 2;
        if (capacity < static_cast<int64_t>(index) + 1) capacity = static_cast<int64_t>(index) + 1;
        RValue* grown =
            static_cast<RValue*>(MEM_REALLOC(store->m_fixed, static_cast<size_t>(capacity) * sizeof(RValue)));
        if (grown == nullptr) return; // allocation failure, already reported
        // The added cells are raw memory. They must be made unset before any assignment, which
        // would otherwise try to release random bits.
        for (int64_t i = store->m_fixedCapacity; i < capacity; ++i)
            SetUnset(&grown[i]);
        store->m_fixed = grown;
        store->m_fixedCapacity = static_cast<int32_t>(capacity);
        // The cells may have moved, so cell pointers kept from before are stale. The epoch and the
        // member stamp are moved on to mark the change.
        QFLObject::MoveCellEpoch();
        ++store->m_memberStamp;
    }
    if (index >= store->m_fixedCount)
    {
        // Cells skipped over become undefined. With two elements, setting index 5 makes 2, 3 and 4
        // undefined and brings the count to 6.
        for (int32_t i = store->m_fixedCount; i < index; ++i)
            store->m_fixed[i].SetUndefined();
        // The cell was beyond the count until now; making it unset leaves the assignment below
        // nothing to release.
        SetUnset(&store->m_fixed[index]);
        store->m_fixedCount = index + 1;
        ++store->m_memberStamp;
    }
    {
        GCContextScope context(store);
        store->m_fixed[index] = copy;
    }
    // Written last, since the assignment may carry over the flags of the value.
    store->m_fixed[index].flags = attributes;
}

// ---- Function objects and calls ------------------------------------------------------------------

int32_t JS_CallFunction(QFLObject* self, QFLObject* other, RValue* result, QFLObject* function, int32_t argc,
                        RValue* args)
{
    // Something that is not a method gives 0 with the result untouched. JS_CallMethodValue returns
    // 1 for that case and is the one to use when the caller must know.
    if (function == nullptr || !function->IsMethod()) return 0;
    QFLMethod* method = static_cast<QFLMethod*>(function);
    if (CCode* code = ScriptCode(method))
    {
        QFLObject* locals = MakeLocals(method, code);
        if (g_lengthSlot < 0) g_lengthSlot = Code_Variable_FindOrAdd("length");
        const RValue* lengthCell = method->FindOwnMember(g_lengthSlot);
        int32_t length = 0;
        // The own "length" member is the declared parameter count. If it is missing or not a
        // number it counts as 0, and no padding takes place.
        if (lengthCell != nullptr && lengthCell->IsNumber()) length = RValue_ToInt32(lengthCell);
        // Fewer values than parameters: the missing ones read as undefined.
        RValue* padded = nullptr;
        int32_t count = argc;
        RValue* values = args;
        if (length > argc)
        {
            // The padded array holds borrowed bits of the arguments and is freed as plain memory,
            // because the caller still owns them. With length 3 and one argument it holds that
            // argument and two undefined values. Surplus arguments are passed on unchanged.
            padded = static_cast<RValue*>(MEM_ALLOC(static_cast<size_t>(length) * sizeof(RValue)));
            if (argc > 0)
                std::memcpy(static_cast<void*>(padded), args, static_cast<size_t>(argc) * sizeof(RValue));
            for (int32_t i = argc; i < length; ++i)
                padded[i].SetUndefined();
            count = length;
            values = padded;
        }
        // Either of the two low flag bits keeps the locals alive after the call. The flag is read
        // once, so the exception path and the normal path agree.
        const bool keepLocals = (code->m_flags & 3) != 0;
        try
        {
            VM_ExecuteCode(code, self, other, result, locals, count, values, 0);
        }
        catch (...)
        {
            MEM_FREE(padded);
            if (!keepLocals) FreeCallObject(locals);
            throw;
        }
        MEM_FREE(padded);
        if (!keepLocals) FreeCallObject(locals);
    }
    else if (method->m_native != nullptr)
    {
        GCContextScope context(self);
        method->m_native(result, self, other, argc, args);
    }
    else if (method->m_extensionIndex >= 0)
    {
        GCContextScope context(self);
        VM_CallExtensionFunction(self, other, method->m_extensionIndex, argc, args, result);
    }
    else if (method->m_compiled != nullptr)
    {
        GCContextScope context(self);
        // Compiled functions take an array of pointers to the arguments. Up to eight fit on the
        // stack; nine or more need an allocation, which both exits below must free.
        RValue* stackPointers[8];
        RValue** pointers = stackPointers;
        if (argc > 8)
            pointers = static_cast<RValue**>(MEM_ALLOC(static_cast<size_t>(argc) * sizeof(RValue*)));
        for (int32_t i = 0; i < argc; ++i)
            pointers[i] = &args[i];
        try
        {
            method->m_compiled(self, other, result, argc, argc > 0 ? pointers : nullptr);
        }
        catch (...)
        {
            if (pointers != stackPointers) MEM_FREE(pointers);
            throw;
        }
        if (pointers != stackPointers) MEM_FREE(pointers);
    }
    // A byte-code exception is signalled through this flag and not by a C++ throw, so it is
    // checked after any of the four call forms. On 2 the caller must return at once.
    return g_VMPendingUnwind ? 2 : 0;
}

int32_t JS_CallMethodValue(QFLObject* self, QFLObject* other, RValue* result, const RValue* method,
                           int32_t argc, RValue* args)
{
    if (!IsObjectValue(method) || !method->pObj->IsMethod()) return 1;
    QFLMethod* function = static_cast<QFLMethod*>(method->pObj);
    // A bound method runs on its bound object, and the caller's self moves to the place of other.
    // The `other` passed in is then not used.
    if (IsObjectValue(&function->m_boundSelf))
        return JS_CallFunction(function->m_boundSelf.pObj, self, result, function, argc, args);
    return JS_CallFunction(self, other, result, function, argc, args);
}

int32_t JS_CallMethod(QFLObject* self, RValue* result, const RValue* method, int32_t argc, RValue* args)
{
    return JS_CallMethodValue(self, self, result, method, argc, args);
}

QFLObject* JS_CreateFunctionObject(BuiltinFunctionShape entry, int32_t n, bool construct)
{
    RValue value;
    QFLMethod* function = static_cast<QFLMethod*>(RValue_NewMethodObject(&value));
    function->m_prototype = Method_GetPrototype();
    GC_WriteBarrier(function, function->m_prototype);
    function->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    function->m_className = "Function";
    function->m_getOwnProperty = JS_DefaultGetOwnProperty;
    function->m_deleteProperty = JS_DefaultDeleteProperty;
    function->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    function->m_native = entry;
    function->m_hasInstance = JS_DefaultHasInstance;
    // A null construct step marks a function that makes no object.
    function->m_construct = construct ? JS_NewObject : nullptr;
    RValue length = RValue::MakeReal(static_cast<double>(n));
    // No attributes at all, so scripts cannot assign the parameter count. JS_CallFunction reads it
    // for padding and JS_CreateArgumentsObject for the store size.
    WriteMember(function, Code_Variable_FindOrAdd("length"), &length, 0);
    return function;
}

// Returns 1 for an instance, 0 for none and 2 when fixed member 0 of the function holds no object
// to compare with.
int32_t JS_DefaultHasInstance(QFLObject* function, const RValue* value)
{
    if (!IsObjectValue(value)) return 0;
    const RValue* target = FixedMember(function, 0);
    if (target == nullptr || !IsObjectValue(target)) return 2;
    // The walk starts at the value's prototype, so the target object is not an instance of itself.
    for (QFLObject* p = value->pObj->m_prototype; p != nullptr; p = p->m_prototype)
        if (p == target->pObj) return 1;
    return 0;
}

QFLObject* JS_CreateArgumentsObject(RValue* out, QFLObject* function, int32_t argc, const RValue* args,
                                    int32_t strict)
{
    if (argc < 0) argc = 0;
    // A plain struct with two fixed members: fixed member 1 holds the element store.
    QFLObject* object = QFLObject::AllocPooled(2, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    // The fields are written directly and the previous content of `out` is not released, so the
    // caller must pass an empty value.
    out->pObj = object;
    out->kind = VALUE_OBJECT;
    object->m_prototype = g_pObjectPrototype != nullptr ? g_pObjectPrototype : JS_CreateObjectPrototype();
    GC_WriteBarrier(object, object->m_prototype);
    GCContextScope context(object);
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_className = "Arguments";
    object->m_getOwnProperty = JS_ArgumentsGetOwnProperty;

    // Counts the arguments really passed, even when the store is larger because more parameters
    // were declared.
    RValue length = RValue::MakeReal(static_cast<double>(argc));
    WriteMember(object, Code_Variable_FindOrAdd("length"), &length, kAttributesHidden);

    // The declared parameter count; the store holds at least that many elements.
    int32_t declared = 0;
    if (function != nullptr)
    {
        Borrowed found;
        JS_GetProperty(function, &found.v, "length");
        if (found.v.IsNumber())
        {
            const double d = (found.v.kind & KIND_MASK) == VALUE_INT64   ? static_cast<double>(found.v.v64)
                             : (found.v.kind & KIND_MASK) == VALUE_INT32 ? found.v.v32
                                                                         : found.v.val;
            // A length that is NaN, not positive or above 65535 is ignored, and the store is then
            // sized by the arguments alone.
            if (d > 0 && d <= 65535) declared = static_cast<int32_t>(d);
        }
    }
    // With three declared parameters and one argument the store gets three elements: the first is
    // the argument, and the other two keep the undefined they were allocated with.
    const int32_t count = declared > argc ? declared : argc;
    QFLObject* store = QFLObject::AllocPooled(count, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
    object->m_fixed[1].pObj = store;
    object->m_fixed[1].flags = 0;
    object->m_fixed[1].kind = VALUE_OBJECT;
    GC_WriteBarrier(object, store);
    for (int32_t i = argc - 1; i >= 0; --i)
    {
        {
            GCContextScope storeContext(store);
            // The store is the holder of these values, so it must be the GC context here in place
            // of the arguments object.
            store->m_fixed[i] = args[i];
        }
        store->m_fixed[i].flags = kAttributesAll;
    }
    // Only the lowest bit of `strict` counts. Strict functions get no "callee" member.
    if ((strict & 1) == 0 && function != nullptr)
    {
        Borrowed callee;
        callee.v.pObj = function;
        callee.v.flags = kAttributesHidden;
        callee.v.kind = VALUE_OBJECT;
        NearestDefineHook(object)(object, "callee", &callee.v, false);
    }
    return object;
}

// Builds the chain self, static struct, parent static struct. A null parent ends it, and either of
// the first two may be null to link just the other part.
void JS_LinkPrototypes(QFLObject* self, QFLObject* staticStruct, QFLObject* parentStaticStruct)
{
    if (staticStruct != nullptr)
    {
        staticStruct->m_prototype = parentStaticStruct;
        GC_WriteBarrier(staticStruct, parentStaticStruct);
    }
    if (self != nullptr)
    {
        self->m_prototype = staticStruct;
        GC_WriteBarrier(self, staticStruct);
    }
}

// ---- Text, JSON and value helpers ----------------------------------------------------------------

void JS_Object_toString(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    TextBuffer text;
    text.Append("{ ");
    bool first = true;
    if (self != nullptr)
    {
        // The struct counts as being printed while its members are.
        const bool guard = !Code_IsVisited(self);
        if (guard) Code_VisitedAdd(self);
        try
        {
            if (QFLMemberHash* hash = self->m_members)
            {
                for (int32_t i = 0; i < hash->capacity; ++i)
                {
                    const QFLMemberEntry& e = hash->entries[i];
                    // The table is walked by capacity, so empty entries turn up and have hash 0.
                    // Deleted members still have an entry, but with an unset cell.
                    if (e.hash == 0 || e.cell == nullptr || IsUnset(e.cell)) continue;
                    const int32_t slot = static_cast<int32_t>(e.slot);
                    if (slot == JS_STATIC_INIT_SLOT || IsInternalName(Code_Variable_GetName(slot))) continue;
                    AppendMember(text, &first, self, slot, e.cell);
                }
            }
            // From prototypes only property objects are printed, with the value their getter gives
            // for this struct. Ordinary inherited members are left out.
            for (QFLObject* p = self->m_prototype; p != nullptr; p = p->m_prototype)
            {
                QFLMemberHash* hash = p->m_members;
                if (hash == nullptr) continue;
                for (int32_t i = 0; i < hash->capacity; ++i)
                {
                    const QFLMemberEntry& e = hash->entries[i];
                    if (e.hash == 0 || e.cell == nullptr || !IsPropertyObject(e.cell)) continue;
                    const int32_t slot = static_cast<int32_t>(e.slot);
                    if (IsInternalName(Code_Variable_GetName(slot))) continue;
                    AppendMember(text, &first, self, slot, e.cell);
                }
            }
        }
        catch (...)
        {
            // A mark left behind after an exception would make later prints show the recursion
            // warning for a struct that is not recursive.
            if (guard) Code_VisitedRemove(self);
            throw;
        }
        if (guard) Code_VisitedRemove(self);
    }
    // A null self or a struct without printable members gives "{  }", with two spaces.
    text.Append(" }");
    result->Clear();
    RValue_SetString(result, text.Text());
}

namespace
{
// A member cell JSON text holds: set, not the static-init slot, not a method.
bool JsStructJSONCell(const RValue* cell, int32_t slot)
{
    if (cell == nullptr || IsUnset(cell) || slot == JS_STATIC_INIT_SLOT) return false;
    return !(IsObjectValue(cell) && cell->pObj->IsMethod());
}
} // namespace

void JS_StructForEachJSONMember(QFLObject* object, JsStructMemberVisitor visit, void* context)
{
    for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
    {
        QFLMemberHash* hash = p->m_members;
        if (hash == nullptr) continue;
        for (int32_t i = 0; i < hash->capacity; ++i)
        {
            const QFLMemberEntry& e = hash->entries[i];
            if (e.hash == 0) continue;
            const int32_t slot = static_cast<int32_t>(e.slot);
            if (!JsStructJSONCell(e.cell, slot)) continue;
            // A name an object nearer the struct gave already stands in the text.
            bool given = false;
            // Nearer objects are tested by the same rule as the cell itself, so a method or an
            // unset cell there does not hide an inherited value. If the struct has a and its
            // prototype has a and b, the visitor gets the struct's a and the prototype's b.
            for (QFLObject* q = object; q != p && !given; q = q->m_prototype)
                given = q->m_members != nullptr &&
                        JsStructJSONCell(qfl_object_detail::MemberLookup(q->m_members, slot), slot);
            if (given) continue;
            RValue whole;
            // Getters run on the struct itself. The value lives only until the visitor returns, so
            // a visitor must copy what it wants to keep.
            Array_GetElement(&whole, e.cell, object, ARRAY_INDEX_NONE, false, false);
            visit(context, Code_Variable_GetName(slot), &whole);
        }
    }
}

// The caller owns the returned object and releases it with json_object_put. Members added to it
// belong to it and go with it, which is why the exception path needs just one release.
json_object* JS_StructToJSON(QFLObject* object)
{
    json_object* json = json_object_new_object();
    try
    {
        JS_StructForEachJSONMember(
            object,
            [](void* context, const char* name, const RValue* whole) {
                // The walk gives each name once: the add need not look for it again.
                json_object_object_add_ex(static_cast<json_object*>(context), name, JSON_FromRValue(name, whole),
                                          JSON_C_OBJECT_ADD_KEY_IS_NEW);
            },
            json);
    }
    catch (...)
    {
        json_object_put(json);
        throw;
    }
    return json;
}

bool JS_SameValue(const RValue* a, const RValue* b)
{
    const uint32_t k = a->kind & KIND_MASK;
    // No conversion takes place: a real 1 and an int32 1 are different values.
    if (k != (b->kind & KIND_MASK)) return false;
    switch (k)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_REF:
            return PayloadAsReal(a) == PayloadAsReal(b);
        case VALUE_STRING:
            // Strings are equal by text, even when they are separate string objects.
            return std::strcmp(RValue_StringText(a), RValue_StringText(b)) == 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
        case VALUE_UNSET:
            return true;
        default:
            // Remaining kinds, such as objects and arrays, are compared by payload: the same
            // object is equal, and two objects with equal members are not.
            return a->v64 == b->v64;
    }
}

// Overwrites the destination without releasing it and leaves its flags as they are. The caller
// must have released the old value and set the GC context to the object that holds the
// destination.
void JS_CopyReference(RValue* destination, const RValue* source)
{
    const uint32_t k = source->kind & KIND_MASK;
    destination->v64 = source->v64;
    destination->kind = source->kind;
    if (k == VALUE_STRING)
    {
        if (source->pString != nullptr) ++source->pString->refCount;
    }
    else if (k == VALUE_ARRAY)
    {
        QFLArray* array = source->pArray;
        // Arrays are counted only while copy-on-write is on. An array that has no owner yet gets
        // the current one.
        if (array != nullptr && g_ArrayCopyOnWrite)
        {
            ++array->refCount;
            if (array->owner == nullptr) array->owner = g_pArrayOwner;
        }
    }
    else if (k == VALUE_OBJECT)
    {
        // Objects have no count here; the barrier tells the collector that the current context now
        // refers to this object.
        if (source->pObj != nullptr) GC_WriteBarrier(GC_CurrentContext(), source->pObj);
    }
}
