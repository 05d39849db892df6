/*
 * Tells scripts what kind of value they hold, calls and inspects method values, and makes and
 * tests weak references. The kind tests compare the value's kind word, while instanceof and
 * is_instanceof branch on the kind of object behind the value and work with class names. Number
 * tests run their conversion under a guard that keeps its errors away from the script. Several
 * functions leave the result unwritten for a value of the wrong sort and raise no error, so the
 * script then sees what the result slot already held.
 */
#include "Function/Function_Types.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Iterator.h"
#include "Object/JS_Convert.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Object/WeakRef.h"
#include "Variable/Variable_Access.h"

namespace
{
constexpr int32_t kTypesRefScript = 0x01000005;
constexpr int32_t kTypesRefInstance = 0x04000001;
constexpr char kTypesLiteralClass[] = "___struct___";

// With no argument the word is that of undefined, so F_IsUndefined answers true and the other
// single-kind tests false.
uint32_t TypesKindWord(int32_t argc, const RValue* args)
{
    return argc > 0 ? args[0].kind : static_cast<uint32_t>(VALUE_UNDEFINED);
}

// Writes the three fields directly and releases nothing, so the slot must not hold a value that
// still needs releasing.
void TypesSetObject(RValue* result, QFLObject* object)
{
    result->pObj = object;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
}

// Masks the kind first, so extra bits in the kind word do not hide an object. An object value can
// carry a null pointer, so null stands for both "not an object" and "no object".
QFLObject* TypesObjectOf(const RValue* v)
{
    return (v->kind & KIND_MASK) == VALUE_OBJECT ? v->pObj : nullptr;
}

// The first instance (or the global object) that a target id names for the call's self and other.
QFLObject* TypesFirstTarget(int32_t id, QFLObject* self, QFLObject* other)
{
    InstanceIterator it;
    it.Init(id, self, other, false);
    return it.Current();
}

// Converts with script errors only marked, then puts the try mode and the error mark back, also
// when the conversion throws.
class TypesQuietConversion
{
  public:
    // Both settings are saved before quiet mode is turned on; in the other order the guard would
    // put back its own value. An outer guard's quiet mode thus outlives an inner guard.
    TypesQuietConversion() : m_quiet(Error_IsQuiet()), m_marked(Error_IsMarked()) { Error_SetQuiet(true); }
    ~TypesQuietConversion()
    {
        // The mark is put back along with the mode, so a conversion that failed in here does not
        // count as a script error afterwards.
        Error_SetQuiet(m_quiet);
        Error_SetMarked(m_marked);
    }
    // A copy would put the saved state back a second time, at whatever later moment it was
    // destroyed.
    TypesQuietConversion(const TypesQuietConversion&) = delete;
    TypesQuietConversion& operator=(const TypesQuietConversion&) = delete;

  private:
    bool m_quiet;
    bool m_marked;
};

// The guard is destroyed after the return value has been computed, so the whole conversion runs in
// quiet mode.
double TypesQuietReal(const RValue* args)
{
    TypesQuietConversion quiet;
    return KQGetReal(args, 0);
}

// Compares the full kind word without KIND_MASK, so a value with extra bits in that word fails
// these tests. is_numeric and is_handle mask the word first.
#define QF_TYPES_KIND_TEST(fn, kindWord)                                                                     \
    void fn(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)                              \
    {                                                                                                        \
        *result = RValue::MakeBool(TypesKindWord(argc, args) == (kindWord));                                 \
    }

QF_TYPES_KIND_TEST(F_IsBool, VALUE_BOOL)
QF_TYPES_KIND_TEST(F_IsReal, VALUE_REAL)
QF_TYPES_KIND_TEST(F_IsString, VALUE_STRING)
QF_TYPES_KIND_TEST(F_IsArray, VALUE_ARRAY)
QF_TYPES_KIND_TEST(F_IsUndefined, VALUE_UNDEFINED)
QF_TYPES_KIND_TEST(F_IsInt32, VALUE_INT32)
QF_TYPES_KIND_TEST(F_IsInt64, VALUE_INT64)
QF_TYPES_KIND_TEST(F_IsPtr, VALUE_PTR)
#undef QF_TYPES_KIND_TEST

void F_IsNumeric(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Booleans and references count as numeric, although is_real refuses both.
    const uint32_t k = TypesKindWord(argc, args) & KIND_MASK;
    *result = RValue::MakeBool(k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL ||
                               k == VALUE_REF);
}

void F_IsStruct(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Every object kind except an instance passes, so methods and weak references are structs to
    // this test.
    bool yes = argc > 0 && args[0].kind == VALUE_OBJECT && args[0].pObj != nullptr &&
               args[0].pObj->m_objectKind != OBJECT_KIND_INSTANCE;
    *result = RValue::MakeBool(yes);
}

void F_IsCallable(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = RValue::MakeBool(argc > 0 && KQIsCallable(&args[0]));
}

void F_IsHandle(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = RValue::MakeBool((TypesKindWord(argc, args) & KIND_MASK) == VALUE_REF);
}

// Only object values can pass, so a number or a reference is never a method, whatever is_callable
// says of it.
void F_IsMethod(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = RValue::MakeBool(argc > 0 && args[0].kind == VALUE_OBJECT && JS_IsCallable(&args[0]));
}

void F_IsNan(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const uint32_t word = TypesKindWord(argc, args);
    bool nan = false;
    // These kinds have no number to convert, so they are answered directly.
    if (word == VALUE_UNDEFINED || word == VALUE_OBJECT || word == VALUE_ARRAY)
        nan = true;
    else if (word == VALUE_STRING)
    {
        const QFLString* text = args[0].pString;
        double parsed = 0.0;
        // Strings are parsed and not converted: null text, or text that ParseReal refuses, is not
        // a number. A string that parses answers false whatever its value.
        nan = text == nullptr || text->text == nullptr || !ParseReal(text->text, &parsed);
    }
    else
        nan = std::isnan(TypesQuietReal(args));
    *result = RValue::MakeBool(nan);
}

void F_IsInfinity(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    *result = RValue::MakeBool(std::isinf(TypesQuietReal(args)));
}

void F_Typeof(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const RValue* v = argc > 0 ? &args[0] : &g_undefinedRV;
    // Only an unset value is refused. A missing argument has been replaced by undefined above and
    // gets that kind's name.
    if ((v->kind & KIND_MASK) == VALUE_UNSET)
    {
        KQError("typeof : argument is unset");
        return;
    }
    RValue_SetString(result, RValue_KindName(v));
}

// The class name that `instanceof` gives a plain struct.
const char* TypesStructClass(const QFLObject* object)
{
    // With a prototype its name is used even when that is null; the struct's own name counts only
    // when there is no prototype.
    const char* name = object->m_prototype != nullptr ? object->m_prototype->m_className : object->m_className;
    if (name == nullptr) return object == g_pGlobal ? "global" : "<unknown>";
    // The script prefix has to come off before the next test, which looks at the start of the
    // name. The prefix followed by "___struct___7" is cut to "___struct___7" and then answered as
    // "struct", since the text after the marker is not compared.
    if (std::strncmp(name, SCRIPT_NAME_PREFIX, SCRIPT_NAME_PREFIX_LENGTH) == 0) name += SCRIPT_NAME_PREFIX_LENGTH;
    if (std::strncmp(name, kTypesLiteralClass, sizeof(kTypesLiteralClass) - 1) == 0) return "struct";
    return name;
}

void F_Instanceof(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc != 1)
    {
        KQError("too many arguments to instanceof");
        return;
    }
    const QFLObject* object = TypesObjectOf(&args[0]);
    // Values that are not objects leave the result unwritten without an error, as do object kinds
    // that the switch has no case for.
    if (object == nullptr) return;
    const char* name = nullptr;
    switch (object->m_objectKind)
    {
        case OBJECT_KIND_STRUCT:
            name = TypesStructClass(object);
            break;
        case OBJECT_KIND_INSTANCE:
            name = "instance";
            break;
        case OBJECT_KIND_ACCESSOR:
            name = "accessor";
            break;
        case OBJECT_KIND_METHOD:
            name = "function";
            break;
        case OBJECT_KIND_WEAKREF:
            name = "weakref";
            break;
        default:
            return;
    }
    RValue_SetString(result, name);
}

// The name that `is_instanceof` looks for: a built-in's or a script's; null when f names neither.
const char* TypesFunctionName(RValue* f)
{
    // An object has to be a method, and the name is that of its script. Any other value is read as
    // an index below.
    if ((f->kind & KIND_MASK) == VALUE_OBJECT)
    {
        if (f->pObj == nullptr || f->pObj->m_objectKind != OBJECT_KIND_METHOD) return nullptr;
        const CScript* record = Method_ScriptOf(static_cast<QFLMethod*>(f->pObj));
        return record != nullptr ? record->m_name : nullptr;
    }
    const int32_t i = KQGetInt32(f, 0);
    // The low 24 bits are tried as a built-in's index before scripts are considered. With 3000
    // built-ins, 12 gives the name of entry 12, while 5000 goes on to the script lookup.
    if (i != -1 && (i & 0xFFFFFF) < Code_Function_Count()) return g_BuiltinFunctions[i & 0xFFFFFF].name;
    // An index with this bit set that matched no built-in is given up here and not tried as a
    // script.
    if ((i & 0x1000000) != 0) return nullptr;
    const CScript* record = Method_ScriptOfIndex(i);
    return record != nullptr ? record->m_name : nullptr;
}

void F_IsInstanceof(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = RValue::MakeBool(false);
    // The answer is already false, so each early return from here on means "no" and raises
    // nothing.
    if (argc < 2) return;
    const char* name = TypesFunctionName(&args[1]);
    if (name == nullptr) return;
    const QFLObject* object = TypesObjectOf(&args[0]);
    if (object == nullptr) return;
    bool yes = false;
    switch (object->m_objectKind)
    {
        case OBJECT_KIND_STRUCT:
            // Climbs from the prototype until a name matches or the chain ends, so a class further
            // up matches as well; the struct's own m_className is not compared. Names are compared
            // whole, without the prefix removal that instanceof does.
            for (const QFLObject* p = object->m_prototype; p != nullptr && !yes; p = p->m_prototype)
                yes = p->m_className != nullptr && std::strcmp(p->m_className, name) == 0;
            break;
        case OBJECT_KIND_INSTANCE:
        {
            // An instance is matched by the name of its object, although instanceof only ever
            // answers "instance" for it. The cases below match the same fixed words that
            // instanceof returns.
            const char* objectName = Instance_ObjectName(static_cast<const Instance*>(object));
            yes = objectName != nullptr && std::strcmp(objectName, name) == 0;
            break;
        }
        case OBJECT_KIND_ACCESSOR:
            yes = std::strcmp(name, "accessor") == 0;
            break;
        case OBJECT_KIND_METHOD:
            yes = std::strcmp(name, "function") == 0;
            break;
        case OBJECT_KIND_WEAKREF:
            yes = std::strcmp(name, "weakref") == 0;
            break;
        default:
            break;
    }
    *result = RValue::MakeBool(yes);
}

void F_MethodGetIndex(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // A value that cannot be called leaves the result unwritten.
    if (argc < 1 || !JS_IsCallable(&args[0])) return;
    *result = RValue::MakeRef(kTypesRefScript, Method_GetIndex(&args[0]));
}

void F_MethodGetSelf(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc < 1 || !JS_IsCallable(&args[0])) return;
    const RValue& bound = static_cast<QFLMethod*>(args[0].pObj)->m_boundSelf;
    QFLObject* self = TypesObjectOf(&bound);
    if (self == nullptr) return;
    // A bound instance is answered with a reference to its id, a bound struct with the value
    // itself. A method bound to no object has already returned with the result unwritten.
    if (self->m_objectKind == OBJECT_KIND_INSTANCE)
        *result = RValue::MakeRef(kTypesRefInstance, static_cast<Instance*>(self)->m_id);
    else
        *result = bound;
}

void F_MethodCall(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    if (argc < 1)
    {
        KQError("method_call : wrong number of arguments");
        return;
    }
    // With the method alone there is no array to take apart, so it is called with no arguments.
    if (argc == 1)
    {
        KQCallMethod(self, other, result, 0, &args[0], nullptr);
        return;
    }
    if (args[1].kind != VALUE_ARRAY)
    {
        KQError("method_call : argument 1 must be an array");
        return;
    }
    const QFLArray* array = args[1].pArray;
    const int64_t n = array != nullptr ? array->length : 0;
    const int64_t o = argc >= 3 ? KQGetInt32(args, 2) : 0;
    const int64_t c = argc >= 4 ? KQGetInt32(args, 3) : n;
    // A negative offset counts from the end: with 5 elements, -2 starts at 3. A start past the end
    // is cut to 5, while one too far back, such as -10, stays negative (-5) and is dealt with by
    // the index test in the loop.
    int64_t t = o < 0 ? o + n : o;
    if (t > n) t = n;
    int64_t taken = 0;
    int64_t step = 1;
    // A count that runs past the end is shortened: of 5 elements, start 3 with count 4 takes 2.
    if (c >= 0)
        taken = t + c > n ? n - t : c;
    else
    {
        // A negative count walks backwards from the start: start 1 with count -3 takes elements 1
        // and 0, as t + 1 = 2 are left in that direction.
        taken = t + c < 0 ? t + 1 : -c;
        step = -1;
    }
    // Only elements inside the array are passed: a start before the first element or at the end
    // would otherwise address slots outside it. The callee gets copies, so that it may change the
    // array (even free its elements) while it runs.
    std::vector<RValue> values;
    for (int64_t k = 0, i = t; k < taken; ++k, i += step)
        if (i >= 0 && i < n && array->items != nullptr) values.push_back(array->items[i]);
    // The pointers are taken only once `values` is complete, because push_back may move the
    // elements it already holds.
    std::vector<RValue*> pointers(values.size());
    for (size_t k = 0; k < values.size(); ++k)
        pointers[k] = &values[k];
    // The method is held by a local copy as well, so it outlasts the call even if the argument's
    // value is changed meanwhile.
    RValue callee(args[0]);
    KQCallMethod(self, other, result, static_cast<int32_t>(values.size()), &callee,
                 pointers.empty() ? nullptr : pointers.data());
}

void F_WeakRefCreate(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    if (argc != 1)
    {
        KQError("incorrect number of arguments to weak_ref_create");
        return;
    }
    QFLObject* target = TypesObjectOf(&args[0]);
    // Anything but an object is read as an id and resolved against the caller's self and other; if
    // it names several instances, the first one is taken.
    if (target == nullptr) target = TypesFirstTarget(KQGetInt32(args, 0), self, other);
    if (target == nullptr)
    {
        KQError("invalid argument passed to weak_ref_create");
        return;
    }
    TypesSetObject(result, WeakRef_Create(target));
}

// The weak reference a value holds, null for anything else.
const WeakRef* TypesWeakRefOf(const RValue* v)
{
    const QFLObject* object = TypesObjectOf(v);
    return object != nullptr && object->m_objectKind == OBJECT_KIND_WEAKREF ? static_cast<const WeakRef*>(object)
                                                                            : nullptr;
}

void F_WeakRefAlive(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc != 1)
    {
        KQError("incorrect number of arguments to weak_ref_alive");
        return;
    }
    // A null target means that the object is gone. A value that is no weak reference gets neither
    // true nor false: the result stays unwritten.
    if (const WeakRef* weak = TypesWeakRefOf(&args[0])) *result = RValue::MakeBool(weak->m_target != nullptr);
}

void F_WeakRefAnyAlive(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc < 1 || argc > 3)
    {
        KQError("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (args[0].kind != VALUE_ARRAY)
    {
        KQError("first argument to weak_ref_any_alive is not an array");
        return;
    }
    const QFLArray* array = args[0].pArray;
    if (array == nullptr || array->items == nullptr)
    {
        KQError("array passed to weak_ref_any_alive is invalid");
        return;
    }
    const int64_t n = array->length;
    const int64_t o = argc > 1 ? KQGetInt32(args, 1) : 0;
    int64_t c = argc > 2 ? KQGetInt32(args, 2) : n;
    // A negative offset does not count from the end as in method_call; it shortens the range.
    // Offset -1 with count 3 leaves a count of 2 and looks at elements 0 and 1.
    const int64_t first = o > 0 ? o : 0;
    if (first >= n) return;
    if (o < 0) c += o;
    // Cuts the range at the end of the array. A range that turns out empty returns before the
    // result is set, so it is not answered with false.
    if (first + c >= n) c = n - first;
    if (c <= 0) return;
    *result = RValue::MakeBool(false);
    for (int64_t i = first; i < first + c; ++i)
    {
        const WeakRef* weak = TypesWeakRefOf(&array->items[i]);
        // One element that is no weak reference makes the whole answer undefined. The kind is not
        // set back, so a living reference found later only changes the number beneath it. Without
        // such an element, one living target is enough for true.
        if (weak == nullptr)
            result->kind = VALUE_UNDEFINED;
        else if (weak->m_target != nullptr)
            result->val = 1.0;
    }
}
} // namespace

// The method_call and weak_ref_any_alive entries have the count -1 because they take a varying
// number of arguments and test argc themselves. F_Method, registered here as `method`, comes from
// Code/Code_Method.h.
void InitTypeFunctions()
{
    Code_Function_Add("is_bool", F_IsBool, 1);
    Code_Function_Add("is_real", F_IsReal, 1);
    Code_Function_Add("is_numeric", F_IsNumeric, 1);
    Code_Function_Add("is_string", F_IsString, 1);
    Code_Function_Add("is_array", F_IsArray, 1);
    Code_Function_Add("is_undefined", F_IsUndefined, 1);
    Code_Function_Add("is_int32", F_IsInt32, 1);
    Code_Function_Add("is_int64", F_IsInt64, 1);
    Code_Function_Add("is_ptr", F_IsPtr, 1);
    Code_Function_Add("is_struct", F_IsStruct, 1);
    Code_Function_Add("is_callable", F_IsCallable, 1);
    Code_Function_Add("is_handle", F_IsHandle, 1);
    Code_Function_Add("method", F_Method, 2);
    Code_Function_Add("method_get_index", F_MethodGetIndex, 1);
    Code_Function_Add("method_get_self", F_MethodGetSelf, 1);
    Code_Function_Add("method_call", F_MethodCall, -1);
    Code_Function_Add("is_method", F_IsMethod, 1);
    Code_Function_Add("is_nan", F_IsNan, 1);
    Code_Function_Add("is_infinity", F_IsInfinity, 1);
    Code_Function_Add("typeof", F_Typeof, 1);
    Code_Function_Add("instanceof", F_Instanceof, 1);
    Code_Function_Add("is_instanceof", F_IsInstanceof, 2);
    Code_Function_Add("weak_ref_create", F_WeakRefCreate, 1);
    Code_Function_Add("weak_ref_alive", F_WeakRefAlive, 1);
    Code_Function_Add("weak_ref_any_alive", F_WeakRefAnyAlive, -1);
}
