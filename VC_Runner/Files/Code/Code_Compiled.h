// The helper layer for game code written in the shape of compiled script code. A game function
// reads like its script while doing exactly what compiled code does:
//
//     // function trigger_event(name, amount) { ... }
//     RValue* qfl_Script_trigger_event(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
//                                      RValue** args)
//     {
//         qfl::ScriptFrame frame("qfl_Script_trigger_event", 3, result, argc, args);
//         frame.Line(4);
//         qfl::Call(fn_show_debug_message, self, other, qfl::Temp(), frame.Arg(0));
//         ...
//         return result;
//     }
//
// - ScriptFrame / EventFrame push the function's StackTraceRecord on entry and pop it on every way
//   out; Line() stores the line before each statement. ScriptFrame sets the result to undefined
//   first and reads missing arguments as g_undefinedRV.
// - Built-ins are called through their linked FunctionNameRecord (never a fixed index) with
//   KQCallBuiltin; method values with KQCallMethod; other compiled functions directly.
// - Variables are reached by the slot of their linked VariableNameRecord: members of an object
//   (self, a struct, the global object) through the object's member operations, each store
//   bracketed by GC_PushContext / GC_PopContext; built-in variables of self through the built-in
//   variable table.
// - `with`, `new`, method values, struct classes whose methods are made once and shared, and
//   try/catch with the collector context copy.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Variable/Variable_BuiltIn.h"

namespace qfl
{
// ---- frames --------------------------------------------------------------------------------------

// The frame of a script, method, constructor or script file's top-level code.
class ScriptFrame
{
  public:
    ScriptFrame(const char* name, int32_t line, RValue* result, int32_t argc, RValue** args)
        : m_trace(name, line), m_result(result), m_argc(args != nullptr && argc > 0 ? argc : 0), m_args(args)
    {
        m_result->Clear();
    }
    // The line about to run.
    void Line(int32_t line) { m_trace.SetLine(line); }
    // Argument n; g_undefinedRV when the caller passed fewer.
    const RValue& Arg(int32_t n) const { return n >= 0 && n < m_argc ? *m_args[n] : g_undefinedRV; }
    int32_t ArgCount() const { return m_argc; }
    RValue* Result() const { return m_result; }
    // `return value;`
    RValue* Return(const RValue& value)
    {
        *m_result = value;
        return m_result;
    }

  private:
    StackTraceScope m_trace;
    RValue* m_result;
    int32_t m_argc;
    RValue** m_args;
};

// The frame of an object event (line 0 at entry).
class EventFrame
{
  public:
    explicit EventFrame(const char* name) : m_trace(name, 0) {}
    void Line(int32_t line) { m_trace.SetLine(line); }

  private:
    StackTraceScope m_trace;
};

// ---- values --------------------------------------------------------------------------------------

inline RValue Real(double d)
{
    return RValue::MakeReal(d);
}
inline RValue Bool(bool b)
{
    return RValue::MakeBool(b);
}
inline RValue Text(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}
inline RValue Object(QFLObject* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}
// A local variable before its first assignment.
inline RValue Unset()
{
    return RValue::MakeUnset();
}
// A scratch result for calls whose value is not used (lives to the end of the statement).
struct Temp
{
    RValue value;
    operator RValue*() { return &value; }
};

// ---- calls ---------------------------------------------------------------------------------------

namespace detail
{
template <typename... A> std::array<RValue*, sizeof...(A)> Pointers(const A&... args)
{
    return {{const_cast<RValue*>(static_cast<const RValue*>(&args))...}};
}
} // namespace detail

// A built-in through its linked name record: KQCallBuiltin(self, other, result, argc, record id, args).
template <typename... A>
RValue* Call(const FunctionNameRecord& function, QFLObject* self, QFLObject* other, RValue* result,
             const A&... args)
{
    auto pointers = detail::Pointers<A...>(args...);
    return KQCallBuiltin(self, other, result, static_cast<int32_t>(sizeof...(A)), function.id,
                         sizeof...(A) > 0 ? pointers.data() : nullptr);
}

// A method value (or a function number) through KQCallMethod.
template <typename... A>
RValue* CallMethod(const RValue& callee, QFLObject* self, QFLObject* other, RValue* result, const A&... args)
{
    auto pointers = detail::Pointers<A...>(args...);
    return KQCallMethod(self, other, result, static_cast<int32_t>(sizeof...(A)), &callee,
                        sizeof...(A) > 0 ? pointers.data() : nullptr);
}

// Another compiled script function, called directly.
template <typename... A>
RValue* CallScript(CompiledScriptFunction function, QFLObject* self, QFLObject* other, RValue* result,
                   const A&... args)
{
    auto pointers = detail::Pointers<A...>(args...);
    return function(self, other, result, static_cast<int32_t>(sizeof...(A)),
                    sizeof...(A) > 0 ? pointers.data() : nullptr);
}

// ---- variables -----------------------------------------------------------------------------------

// Member `variable` of an object for reading (own, else along the prototypes).
inline const RValue& Get(QFLObject* object, const VariableNameRecord& variable)
{
    return *object->GetMemberForRead(variable.slot);
}
// Stores into member `variable` of an object, with the object as the collector's context.
inline void Set(QFLObject* object, const VariableNameRecord& variable, const RValue& value)
{
    GC_PushContext(object);
    *object->GetMemberForWrite(variable.slot) = value;
    GC_PopContext(1);
}
// Stores a computed value into member `variable`, as compiled code stores a call's result: the
// computation writes a temporary (starting as real 0), which is then assigned. The context is pushed
// before the computation and popped after the store without a scope: when the computation throws,
// the catching try restores the context stack from its copy, and the member keeps its old value.
template <typename Compute>
void Store(QFLObject* object, const VariableNameRecord& variable, Compute&& compute)
{
    GC_PushContext(object);
    RValue value = RValue::MakeReal(0);
    compute(&value);
    *object->GetMemberForWrite(variable.slot) = value;
    GC_PopContext(1);
}
// global.<variable>
inline const RValue& Global(const VariableNameRecord& variable)
{
    return Get(g_pGlobal, variable);
}
inline void SetGlobal(const VariableNameRecord& variable, const RValue& value)
{
    Set(g_pGlobal, variable, value);
}
// A built-in variable of self (its slot is the built-in's table index).
inline RValue GetBuiltin(QFLObject* self, const VariableNameRecord& variable,
                         int32_t index = ARRAY_INDEX_NONE)
{
    RValue out;
    Variable_BuiltIn_Get(self, variable.slot, index, &out);
    return out;
}
inline bool SetBuiltin(QFLObject* self, const VariableNameRecord& variable, const RValue& value,
                       int32_t index = ARRAY_INDEX_NONE)
{
    return Variable_BuiltIn_Set(self, variable.slot, index, &value);
}

// ---- with ----------------------------------------------------------------------------------------

// for (qfl::With with(self, other, target); with.Next();) { body }
// self and other are the function's own variables: inside the body they name the current target
// and the previous self; afterwards (also when an exception leaves the body) they are restored and
// the iterator's list is freed.
class With
{
  public:
    With(QFLObject*& self, QFLObject*& other, const RValue& target) : m_self(self), m_other(other)
    {
        m_count = m_iterator.Begin(&self, &other, &target);
    }
    ~With() { m_iterator.End(&m_self, &m_other); }
    With(const With&) = delete;
    With& operator=(const With&) = delete;
    bool Next()
    {
        if (m_first)
        {
            m_first = false;
            return m_count > 0;
        }
        return m_iterator.Next(&m_self);
    }

  private:
    WithIterator m_iterator;
    QFLObject*& m_self;
    QFLObject*& m_other;
    int32_t m_count = 0;
    bool m_first = true;
};

// ---- method values and struct classes -------------------------------------------------------------

// out := a new method for a compiled function (RValue_NewMethod), bound to `bound` (null:
// unbound), with the method prototype.
inline void MakeMethod(RValue* out, CompiledScriptFunction function, QFLObject* bound)
{
    out->Clear();
    QFLObject* method = RValue_NewMethod(out, function, bound);
    method->m_className = "method";
    method->m_prototype = Method_GetPrototype();
    GC_WriteBarrier(method, method->m_prototype);
}

// A struct "class": the static struct that a constructor gives every struct it builds as their
// prototype. It is made once (on first use) and holds the class's methods, which `setup` stores
// there then, so every instance shares one method object per method.
class StructClass
{
  public:
    using Setup = void (*)(QFLObject* staticStruct);
    StructClass(const char* name, CompiledScriptFunction constructor, Setup setup)
        : m_name(name), m_constructor(constructor), m_setup(setup)
    {
    }
    StructClass(const StructClass&) = delete;
    StructClass& operator=(const StructClass&) = delete;

    CompiledScriptFunction Constructor() const { return m_constructor; }
    const char* Name() const { return m_name; }

    // The static struct (a collector root): the constructor's script record's when it has one
    // (shared with RValue_NewMethod and Code_GetStaticStruct), else one made here. The class's
    // methods are stored on it once.
    QFLObject* Static()
    {
        CScript* record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(m_constructor));
        if (record != nullptr && record->m_staticStruct != nullptr && record->m_staticStruct != m_static)
        {
            m_static = record->m_staticStruct;
            m_setUp = false;
        }
        if (m_static == nullptr)
        {
            m_static = Method_CreateObject();
            m_static->m_className = m_name;
        }
        if (record != nullptr && record->m_staticStruct == nullptr) record->m_staticStruct = m_static;
        if (!m_setUp)
        {
            m_setUp = true;
            if (m_setup != nullptr) m_setup(m_static);
        }
        return m_static;
    }

    // The constructor's first statement (Code_ConstructorPrologue): consumes the pending `new`
    // (a direct call reports "calling a constructor directly - constructors should only be called
    // using new\n"), gives the struct the static struct as its prototype and the class's name.
    void Prologue(QFLObject* self)
    {
        Code_ConstructorPrologue(self, Static());
        QFLObject::SetNameOnce(self, m_name);
    }

  private:
    const char* m_name;
    CompiledScriptFunction m_constructor;
    Setup m_setup;
    QFLObject* m_static = nullptr;
    bool m_setUp = false;
};

// `new Class(args...)`: a new plain struct, built by the constructor (one pending `new` raised just
// before the call) with self = the struct and other = the caller's self, while the struct is the
// collector's context. result := the struct.
template <typename... A> RValue* New(RValue* result, QFLObject* self, StructClass& cls, const A&... args)
{
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    {
        GCContextScope context(object);
        RValue scratch;
        Code_BeginNew();
        CallScript(cls.Constructor(), object, self, &scratch, args...);
    }
    *result = made;
    return result;
}

// object.method(args...): the member read through the prototypes, called with self = the object
// and other = the caller's self.
template <typename... A>
RValue* CallMember(QFLObject* object, const VariableNameRecord& method, QFLObject* self, RValue* result,
                   const A&... args)
{
    RValue callee = Get(object, method);
    return CallMethod(callee, object, self, result, args...);
}

// ---- throw, try and catch ------------------------------------------------------------------------

// `throw value`
[[noreturn]] inline void Throw(const RValue& value)
{
    throw KQQFLException(value);
}

// try { body() } catch (e) { handler(e) }: the collector context stack is copied on entry and
// restored before the handler runs; the handler gets the thrown value.
template <typename Body, typename Handler> void TryCatch(Body&& body, Handler&& handler)
{
    RValue thrown;
    {
        TryContextCopy copy;
        try
        {
            body();
            return;
        }
        catch (KQQFLException& exception)
        {
            copy.Restore();
            thrown = *KQGetThrownValue(exception);
        }
    }
    handler(thrown);
}
} // namespace qfl
