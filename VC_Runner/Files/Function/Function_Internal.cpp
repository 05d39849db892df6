#include "Function/Function_Internal.h"

#include <cstring>

#include "Code/Code_Arguments.h"
#include "Code/Code_Code.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Exception.h"
#include "Code/Code_Function.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/VM_Exec.h"
#include "Function/Function_Math.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Access.h"

namespace
{
// Script names begin "qfl_Script_"; the global object knows constructors by the rest.
constexpr size_t kScriptPrefixLength = 11;
// The attributes of a struct literal's members.
constexpr uint32_t kLiteralAttributes = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// Argument i, or undefined past the arguments given.
const RValue* Arg(int32_t argc, const RValue* args, int32_t i)
{
    return (args != nullptr && i >= 0 && i < argc) ? &args[i] : &g_undefinedRV;
}

uint32_t Kind(const RValue* v)
{
    return v->kind & KIND_MASK;
}

// Writes an object value (the object may be null) into a result that holds nothing.
void SetObject(RValue* result, QFLObject* object)
{
    result->pObj = object;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
}

// A new plain struct: the root Object prototype, class name "Object", extensible.
QFLObject* NewPlainObject(RValue* result)
{
    QFLObject* object = RValue_NewStruct(result);
    QFLObject* prototype = g_pObjectPrototype != nullptr ? g_pObjectPrototype : JS_CreateObjectPrototype();
    object->m_prototype = prototype;
    GC_WriteBarrier(object, prototype);
    object->m_className = "Object";
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    return object;
}

// A reference error with `message`.
void ThrowReferenceError(const char* message)
{
    KQErrorText(message);
}

bool IsMethodObject(const RValue* v)
{
    return Kind(v) == VALUE_OBJECT && v->pObj != nullptr && v->pObj->m_objectKind == OBJECT_KIND_METHOD;
}

QFLObject* BoundSelf(const QFLMethod* method)
{
    const RValue& bound = method->m_boundSelf;
    return (bound.kind & KIND_MASK) == VALUE_OBJECT ? bound.pObj : nullptr;
}

// Pointers to `count` consecutive values (on the native stack for small counts).
class ValuePointers
{
  public:
    ValuePointers(RValue* values, int32_t count) : m_pointers(m_local)
    {
        if (count > kLocal)
            m_pointers = static_cast<RValue**>(MEM_ALLOC(static_cast<size_t>(count) * sizeof(RValue*)));
        for (int32_t i = 0; i < count; ++i)
            m_pointers[i] = values + i;
    }
    ~ValuePointers()
    {
        if (m_pointers != m_local) MEM_FREE(m_pointers);
    }
    ValuePointers(const ValuePointers&) = delete;
    ValuePointers& operator=(const ValuePointers&) = delete;
    RValue** Get() const { return m_pointers; }

  private:
    static constexpr int32_t kLocal = 16;
    RValue* m_local[kLocal];
    RValue** m_pointers;
};

// ---- new -----------------------------------------------------------------------------------------

// The script name by which the global object knows a constructor: the name after "qfl_Script_".
const char* ConstructorName(const CScript* record)
{
    const char* name = record->m_name != nullptr ? record->m_name : "";
    return std::strlen(name) >= kScriptPrefixLength ? name + kScriptPrefixLength : name;
}

// The constructor value that "@@NewQFLObject@@" calls: argument 0 when it is an object; for a script
// id the global object's member of the script's name (made with `method` when missing, into `made`).
const RValue* FindConstructor(RValue* made, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    if (argc < 1) return &g_undefinedRV;
    const RValue* first = &args[0];
    const uint32_t k = Kind(first);
    if (k == VALUE_OBJECT) return first;
    if (k == VALUE_UNSET)
    {
        ThrowReferenceError("Trying to find a constructor which does not exist");
        return first;
    }
    const int32_t id = KQGetInt32(args, 0);
    if (id < FUNCTION_ID_SCRIPT) return first;
    const CScript* record = Script_GetRecord(id - FUNCTION_ID_SCRIPT);
    if (record == nullptr) return first;
    const char* name = ConstructorName(record);
    if (g_pGlobal != nullptr)
    {
        const int32_t slot = Code_Variable_Find(name);
        if (slot >= 0)
        {
            RValue* member = g_pGlobal->FindOwnSlot(slot);
            if (member != nullptr && member->kind != VALUE_UNSET) return member;
        }
    }
    RValue methodArgs[2];
    SetObject(&methodArgs[0], nullptr);
    methodArgs[1] = RValue::MakeReal(id);
    F_Method(made, self, other, 2, methodArgs);
    if (g_pGlobal != nullptr) g_pGlobal->SetMemberValue(name, made, 0);
    return made;
}

// "@@NewQFLObject@@" (constructor, arguments...): a new struct built by the constructor.
void F_NewQFLObject(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    QFLObject* object = NewPlainObject(result);
    RValue made;
    const RValue* constructor = FindConstructor(&made, self, other, argc, args);
    if (!IsMethodObject(constructor))
    {
        KQError("Trying to construct something that isn't a function");
        return;
    }
    QFLMethod* method = static_cast<QFLMethod*>(constructor->pObj);
    if ((method->m_flags & OBJECT_FLAG_CONSTRUCTOR) == 0)
    {
        KQError("target function for 'new' must be a constructor");
        return;
    }
    object->m_prototype = method->m_constructPrototype;
    if (object->m_prototype != nullptr) GC_WriteBarrier(object, object->m_prototype);
    GCContextScope context(object);
    QFLObject* constructorOther = BoundSelf(method) != nullptr ? BoundSelf(method) : self;
    if (method->m_script != nullptr && method->m_script->m_name != nullptr)
    {
        object->m_className = method->m_script->m_name;
        if (object->m_prototype != nullptr) object->m_prototype->m_className = method->m_script->m_name;
    }
    RValue scratch;
    const int32_t count = argc > 1 ? argc - 1 : 0;
    RValue* rest = count > 0 ? args + 1 : nullptr;
    ValuePointers pointers(rest, count);
    if (method->m_compiled != nullptr)
    {
        // A compiled constructor's prologue consumes one pending `new`, as for compiled code's own
        // `new`; one it left (a compiled function without the prologue) is not kept for a later call.
        const int32_t pending = g_PendingNewCount;
        Code_BeginNew();
        method->m_compiled(object, constructorOther, &scratch, count, count > 0 ? pointers.Get() : nullptr);
        if (g_PendingNewCount > pending) g_PendingNewCount = pending;
    }
    else
    {
        ArgumentArray copies(count, 0, pointers.Get());
        JS_CallFunction(object, constructorOther, &scratch, method, count, count > 0 ? &copies[0] : nullptr);
    }
}

// "@@new@@" (function, arguments...): the construct hook of a native function.
void F_New(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const RValue* function = Arg(argc, args, 0);
    if (argc < 1 || Kind(function) == VALUE_UNSET)
    {
        ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    if (Kind(function) != VALUE_OBJECT)
    {
        KQError("Trying to construct something which isn't an object");
        return;
    }
    if (!IsMethodObject(function))
    {
        KQError("Trying to construct something that isn't a function");
        return;
    }
    QFLMethod* method = static_cast<QFLMethod*>(function->pObj);
    if (method->m_construct == nullptr)
    {
        KQError("Trying to construct something that does not have a constructor");
        return;
    }
    GCContextScope context(method);
    method->m_construct(result);
}

// ---- Literals ------------------------------------------------------------------------------------

// "@@NewObject@@" (name0, value0, name1, value1, ...): a struct literal.
void F_NewObject(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    QFLObject* object = NewPlainObject(result);
    GCContextScope context(object);
    for (int32_t i = 0; i < argc; i += 2)
    {
        const int32_t slot = Code_Variable_FindOrAdd(KQGetString(args, i));
        // A last name without a value gets undefined: nothing is read past the arguments.
        object->SetMemberValueBySlot(slot, Arg(argc, args, i + 1), kLiteralAttributes);
    }
}

// "@@NewQFLArray@@" (values...): an array literal. The last element is written first, so the array
// is sized once.
void F_NewQFLArray(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    RValue_SetArray(result, Array_Create());
    ArrayOwnerScope owner(nullptr);
    GCContextScope context(self);
    for (int32_t i = argc - 1; i >= 0; --i)
        Array_SetElement(result, &args[i], self, i);
}

// Fixed member `index` of an accessor pair := the function object of `function`. Anything else
// leaves the member unset (no function): its payload is never taken for an object.
void SetAccessorFunction(QFLObject* accessor, int32_t index, const RValue* function)
{
    if (Kind(function) != VALUE_OBJECT || function->pObj == nullptr) return;
    RValue& member = accessor->m_fixed[index];
    member.pObj = function->pObj;
    member.flags = 0;
    member.kind = VALUE_ACCESSOR;
    GC_WriteBarrier(accessor, function->pObj);
}

// "@@NewProperty@@" (setter, getter): an accessor pair.
void F_NewProperty(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    QFLObject* accessor = QFLObject::AllocPooled(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    SetObject(result, accessor);
    SetAccessorFunction(accessor, 0, Arg(argc, args, 1));
    SetAccessorFunction(accessor, 1, Arg(argc, args, 0));
}

// ---- typeof, instanceof, delete ------------------------------------------------------------------

void F_TypeOf(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const RValue* v = Arg(argc, args, 0);
    const char* name = "[[unknown]]";
    switch (Kind(v))
    {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_REF:
            name = "number";
            break;
        case VALUE_STRING:
            name = "string";
            break;
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
            name = "undefined";
            break;
        case VALUE_OBJECT:
            name = IsMethodObject(v) ? "function" : "object";
            break;
        case VALUE_NULL:
            name = "object";
            break;
        case VALUE_BOOL:
            name = "boolean";
            break;
        default:
            break;
    }
    RValue_SetConstString(result, name);
}

// "@@instanceof@@" (constructor, value).
void F_InstanceOf(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const RValue* constructor = Arg(argc, args, 0);
    const RValue* value = Arg(argc, args, 1);
    if (Kind(value) == VALUE_UNSET)
    {
        ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (Kind(constructor) == VALUE_UNSET)
    {
        ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    *result = gs_constFalse;
    if (Kind(constructor) != VALUE_OBJECT)
    {
        KQError("Trying to look for instances of something which isn't an object");
        return;
    }
    if (constructor->pObj == nullptr) return;
    if (!IsMethodObject(constructor))
    {
        KQError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    QFLMethod* method = static_cast<QFLMethod*>(constructor->pObj);
    if (method->m_hasInstance == nullptr)
    {
        KQError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    const int32_t answer = method->m_hasInstance(method, value);
    if (answer == 2)
    {
        KQError("Left-hand side of instanceof is not an object");
        return;
    }
    *result = answer == 1 ? gs_constTrue : gs_constFalse;
}

// "@@delete@@" (value): undefined. The argument block is the caller's (bit copies without a
// reference of their own): its owner releases the value.
void F_Delete(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

// ---- self, other, global, null -------------------------------------------------------------------

void F_This(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    SetObject(result, self);
}

void F_Other(RValue* result, QFLObject*, QFLObject* other, int32_t, RValue*)
{
    SetObject(result, other);
}

void F_Global(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SetObject(result, g_pGlobal);
}

void F_Null(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->v64 = 0;
    result->kind = VALUE_NULL;
}

void F_NullObject(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SetObject(result, nullptr);
}

void F_GetInstance(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    SetObject(result, JS_FindInstance(self, other, KQGetInt32(args, 0)));
}

// ---- Output and failure reports ------------------------------------------------------------------

void F_Print(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    g_ConsoleOutput.Output("%s", KQGetString(args, 0));
}

void F_Fail(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    KQErrorText(KQGetString(args, 0));
}

// The exception layer's built-ins, in the table's shape.
void F_ThrowEntry(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    F_Throw(*result, self, other, argc, args);
}

void F_FinishCatchEntry(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    F_FinishCatch(*result, self, other, argc, args);
}

void F_FinishFinallyEntry(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    F_FinishFinally(*result, self, other, argc, args);
}

void F_ExceptionUnhandledHandlerEntry(RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                      RValue* args)
{
    F_ExceptionUnhandledHandler(*result, self, other, argc, args);
}
// "@@CopyStatic@@"(script id): the running byte-code function's static struct (made when missing)
// inherits from the static struct of that script's code, when it has one.
void F_CopyStatic(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    CCode* running = VM_RunningCode();
    if (running == nullptr) return;
    QFLObject* statics = VM_GetStaticStruct(running, true);
    int32_t id = argc > 0 ? KQGetInt32(&args[0], 0) : -1;
    if (id >= FUNCTION_ID_SCRIPT) id -= FUNCTION_ID_SCRIPT;
    CScript* parent = Script_GetRecord(id);
    if (parent == nullptr || parent->m_code == nullptr || parent->m_code->m_pStaticStruct == nullptr) return;
    statics->m_prototype = parent->m_code->m_pStaticStruct;
    GC_WriteBarrier(statics, statics->m_prototype);
}

// "@@SetStatic@@": self's prototype becomes the running byte-code function's static struct.
void F_SetStatic(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    CCode* running = VM_RunningCode();
    if (running == nullptr || self == nullptr) return;
    self->m_prototype = VM_GetStaticStruct(running, true);
    GC_WriteBarrier(self, self->m_prototype);
}

} // namespace

void JS_RegisterInternalFunctions()
{
    Code_Function_Add("@@NewQFLObject@@", F_NewQFLObject, 0, true);
    Code_Function_Add("@@NewQFLArray@@", F_NewQFLArray, 0, true);
    Code_Function_Add("@@This@@", F_This, 0, true);
    Code_Function_Add("@@Global@@", F_Global, 0, true);
    Code_Function_Add("@@try_hook@@", F_TryHook, 2, true);
    Code_Function_Add("@@try_unhook@@", F_TryUnhook, 0, true);
    Code_Function_Add("@@throw@@", F_ThrowEntry, 1, true);
    Code_Function_Add("@@finish_catch@@", F_FinishCatchEntry, 0, true);
    Code_Function_Add("@@finish_finally@@", F_FinishFinallyEntry, 0, true);
    Code_Function_Add("$PRINT", F_Print, 1, true);
    Code_Function_Add("$FAIL", F_Fail, 1, true);
    Code_Function_Add("$ERROR", F_Fail, 1, true);
    Code_Function_Add("ERROR", F_Fail, 1, true);
    Code_Function_Add("testFailed", F_Fail, 1, true);
    Code_Function_Add("@@typeof@@", F_TypeOf, 1, true);
    Code_Function_Add("@@new@@", F_New, 1, true);
    Code_Function_Add("@@delete@@", F_Delete, 1, true);
    Code_Function_Add("exception_unhandled_handler", F_ExceptionUnhandledHandlerEntry, 1, true);
    Code_Function_Add("@@instanceof@@", F_InstanceOf, 2, true);
    Code_Function_Add("@@Null@@", F_Null, 0, true);
    Code_Function_Add("@@NullObject@@", F_NullObject, 0, true);
    Code_Function_Add("@@Other@@", F_Other, 0, true);
    Code_Function_Add("@@GetInstance@@", F_GetInstance, 1, true);
    Code_Function_Add("@@GlobalScope@@", F_Global, 0, true);
    Code_Function_Add("@@NewObject@@", F_NewObject, 0, true);
    Code_Function_Add("@@NewProperty@@", F_NewProperty, 0, true);
    Code_Function_Add("@@CopyStatic@@", F_CopyStatic, 1, true);
    Code_Function_Add("@@SetStatic@@", F_SetStatic, 1, true);
}
