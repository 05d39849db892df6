#include "Code/Code_Exception.h"

#include <cstdlib>
#include <cstring>

#include "Code/Code_Error.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Object/JS_Convert.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr const char* kExceptionClass = "KQQFLException";
constexpr const char* kExceptionPrototypeClass = "[[KQQFLException]]";
constexpr size_t kUncaughtTextSize = 102400;
constexpr size_t kSeparatorLength = 92;

MethodFromIndexHook g_methodFromIndex = nullptr;
bool g_thrown = false;

// Process values made on first use and kept to the end of the process (nothing releases them during
// static destruction).
RValue& UnhandledHandler()
{
    static RValue* handler = new RValue();
    return *handler;
}
RValue& ThrownValue()
{
    static RValue* thrown = new RValue();
    return *thrown;
}

const char* StringOf(const RValue* value)
{
    return (value != nullptr && (value->kind & KIND_MASK) == VALUE_STRING) ? RValue_StringText(value) : "";
}

// The text of a thrown value (JS_ToString); false when it has none: the conversion gave no string
// or raised.
bool ThrownText(const RValue* value, std::string* out)
{
    out->clear();
    bool quiet = Error_IsQuiet();
    bool marked = Error_IsMarked();
    Error_SetQuiet(true);
    Error_ClearMarked();
    RValue text;
    bool ok = false;
    try
    {
        ok = JS_ToString(&text, value) == 0 && (text.kind & KIND_MASK) == VALUE_STRING;
    }
    catch (...)
    {
        ok = false;
    }
    if (Error_IsMarked()) ok = false;
    if (ok) *out = RValue_StringText(&text);
    Error_SetQuiet(quiet);
    Error_SetMarked(marked);
    return ok;
}

// The prototype each exception struct gets: a class prototype with no prototype of its own.
QFLObject* NewExceptionPrototype()
{
    QFLObject* prototype = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    prototype->m_prototype = nullptr;
    prototype->m_className = kExceptionPrototypeClass;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    return prototype;
}

bool IsNumberKind(uint32_t k)
{
    return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL || k == VALUE_REF;
}
} // namespace

void KQQFLException_Create(RValue* out, QFLObject*, QFLObject*, const char* message, const char* longMessage,
                           const char* script, int32_t line, char** stackLines, int32_t count)
{
    out->Clear();
    QFLObject* object = RValue_NewStruct(out);
    Struct_InitPlain(object);
    object->m_className = kExceptionClass;
    object->m_prototype = NewExceptionPrototype();
    GC_WriteBarrier(object, object->m_prototype);

    object->SetMemberString("message", message ? message : "", 0);
    object->SetMemberString("longMessage", longMessage ? longMessage : "", 0);
    object->SetMemberString("script", script ? script : "", 0);
    object->SetMemberReal("line", static_cast<double>(line), 0);

    QFLArray* array = Array_Create();
    if (count > 0) Array_Resize(array, count);
    for (int32_t i = 0; i < count; ++i)
    {
        RValue_SetString(array->GetElement(i), stackLines[i] ? stackLines[i] : "");
        VM_Free(stackLines[i]);
    }
    VM_Free(stackLines);
    RValue trace;
    RValue_SetArray(&trace, array);
    object->SetMemberValue("stacktrace", &trace, 0);
    trace.Clear();
}

bool Exception_IsExceptionStruct(const RValue* value)
{
    if (value == nullptr || (value->kind & KIND_MASK) != VALUE_OBJECT || value->pObj == nullptr) return false;
    const QFLObject* object = value->pObj;
    return object->m_objectKind == OBJECT_KIND_STRUCT && object->m_className != nullptr &&
           std::strcmp(object->m_className, kExceptionClass) == 0;
}

// ---- The uncaught exception ----------------------------------------------------------------------

std::string Script_UncaughtReportText(const RValue* value)
{
    std::string text;
    if (!Exception_IsExceptionStruct(value))
    {
        ThrownText(value, &text);
        text += "\n";
    }
    else
    {
        QFLObject* object = value->pObj;
        const std::string separator = std::string(kSeparatorLength, '#') + "\n";
        text += separator;
        text += StringOf(object->FindMember("longMessage"));
        text += separator;
        const RValue* trace = object->FindMember("stacktrace");
        if (trace != nullptr && (trace->kind & KIND_MASK) == VALUE_ARRAY && trace->pArray != nullptr)
        {
            const QFLArray* array = trace->pArray;
            for (int32_t i = 0; i < array->length && array->items != nullptr; ++i)
            {
                text += StringOf(array->GetElement(i));
                text += "\n";
            }
        }
    }
    if (text.size() >= kUncaughtTextSize) text.resize(kUncaughtTextSize - 1);
    return text;
}

void Script_ReportUncaughtException(const RValue* value)
{
    RValue uncaught(*value);
    RValue handler(UnhandledHandler());
    if (JS_IsCallable(&handler))
    {
        RValue result = RValue::MakeReal(1.0);
        RValue argument(uncaught);
        bool called = true;
        try
        {
            JS_CallMethodValue(g_pGlobal, g_pGlobal, &result, &handler, 1, &argument);
        }
        catch (const KQQFLException& failed)
        {
            // The handler failed itself: its own exception is what gets reported.
            uncaught = failed.Value();
            called = false;
        }
        if (called)
        {
            // Nothing may be raised while the result becomes the exit status.
            Error_SetQuiet(true);
            int status = RValue_ToInt32(&result);
            std::exit(status);
        }
    }
    std::string text = Script_UncaughtReportText(&uncaught);
    Error_Show(text.c_str(), true);
    std::exit(1);
}

// ---- exception_unhandled_handler -----------------------------------------------------------------

void F_ExceptionUnhandledHandler(RValue& result, QFLObject*, QFLObject*, int argc, RValue* args)
{
    RValue handler = argc > 0 ? args[0] : RValue();
    uint32_t k = handler.kind & KIND_MASK;
    if (IsNumberKind(k))
    {
        int32_t index = RValue_ToInt32(&handler);
        RValue method;
        if (index < 0 || g_methodFromIndex == nullptr || !g_methodFromIndex(index, &method))
        {
            KQError("attempting to call invalid function with script index %d", index);
            return;
        }
        handler = method;
    }
    else if (k == VALUE_OBJECT)
    {
        if (handler.pObj == nullptr || handler.pObj->m_objectKind != OBJECT_KIND_METHOD)
        {
            KQError("argument needs to be callable");
            return;
        }
    }
    else if (k == VALUE_STRING || k == VALUE_NULL || k == VALUE_UNSET)
    {
        KQError("argument needs to be callable");
        return;
    }
    else if (k != VALUE_UNDEFINED)
    {
        KQError("unhandled type for JS_IsCallable %d", static_cast<int>(k));
        return;
    }

    RValue& current = UnhandledHandler();
    if ((current.kind & KIND_MASK) == VALUE_OBJECT && current.pObj != nullptr) GC_RemoveRoot(current.pObj);
    if ((handler.kind & KIND_MASK) == VALUE_OBJECT && handler.pObj != nullptr) GC_AddRoot(handler.pObj);
    result = current;
    current = handler;
}

const RValue& Exception_GetUnhandledHandler()
{
    return UnhandledHandler();
}

void Exception_SetMethodFromIndexHook(MethodFromIndexHook hook)
{
    g_methodFromIndex = hook;
}

// ---- Byte code's throw ---------------------------------------------------------------------------

const RValue& VM_GetThrownValue()
{
    return ThrownValue();
}

bool VM_IsThrowing()
{
    return g_thrown;
}

void VM_SetThrownValue(const RValue& value)
{
    ThrownValue() = value;
    g_thrown = true;
}

void Exception_RaiseUnhandled()
{
    RValue thrown(ThrownValue());
    if (Exception_IsExceptionStruct(&thrown)) throw KQQFLException(thrown);
    std::string text;
    if (!ThrownText(&thrown, &text)) return;
    if ((thrown.kind & KIND_MASK) == VALUE_OBJECT && thrown.pObj != nullptr)
    {
        const RValue* callstack = thrown.pObj->FindMember("callstack");
        std::string stack;
        if (callstack != nullptr && (callstack->kind & KIND_MASK) != VALUE_UNSET &&
            ThrownText(callstack, &stack))
        {
            KQError("Unable to find a handler for exception %s\n%s\n", text.c_str(), stack.c_str());
            return;
        }
    }
    KQError("Unable to find a handler for exception %s\n", text.c_str());
}

void F_Throw(RValue&, QFLObject*, QFLObject*, int argc, RValue* args)
{
    ThrownValue() = argc > 0 ? args[0] : RValue();
    g_thrown = true;
    VM_UnwindToHandler();
}

void JS_CreateErrorObject(const char* name, QFLObject* prototype, RValue* out, int32_t argc, const RValue* args)
{
    JS_NewObject(out);
    QFLObject* object = out->pObj;
    object->m_prototype = prototype;
    if (prototype != nullptr) GC_WriteBarrier(object, prototype);
    object->m_className = "Error";
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    const char* message = argc > 0 && args != nullptr ? RValue_StringTextOrNull(&args[0]) : nullptr;
    object->SetMemberString("name", name != nullptr ? name : "", 7);
    object->SetMemberString("message", message != nullptr ? message : "", 7);
    object->SetMemberString("callstack", "", 7);
}

void JS_Error(const char* text)
{
    KQErrorText(text != nullptr ? text : "");
}

void JS_ThrowReferenceError(const char* message)
{
    RValue text;
    RValue_SetString(&text, message != nullptr ? message : "");
    RValue error;
    JS_CreateErrorObject("ReferenceError", nullptr, &error, 1, &text);
    text.Release();
    RValue result;
    F_Throw(result, nullptr, nullptr, 1, &error);
    result.Release();
}

void F_FinishCatch(RValue&, QFLObject*, QFLObject*, int, RValue*)
{
    g_thrown = false;
}

void F_FinishFinally(RValue& result, QFLObject*, QFLObject*, int, RValue*)
{
    if (!g_thrown) return;
    VM_UnwindToHandler();
    result = ThrownValue();
}
