/*
 * Supports compiled code with new struct and method values, a check that constructors are called
 * through `new`, and a text buffer for formatted output. Code_BeginNew and
 * Code_ConstructorPrologue work as a pair on one shared count. RValue_NewMethod and
 * Code_GetStaticStruct both reach a script's static struct through its record, so they agree on
 * the same object; the map by script index only caches those answers.
 */
#include "Code/Code_Runtime.h"

#include <cstdio>
#include <cstring>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Object/QFLObject.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"

int32_t g_PendingNewCount = 0;

namespace
{
// Static structs by script index (null answers included), made on first use.
IntHashMap<QFLObject*>* g_staticStructs = nullptr;

// A new static struct: an empty method object named after its script, kept as a collector root.
QFLObject* NewStaticStruct(const char* name)
{
    QFLObject* object = Method_CreateObject();
    if (name != nullptr) object->m_className = name;
    return object;
}

// A script record's static struct, made on first use and shared with the record's code object.
QFLObject* RecordStaticStruct(CScript* record)
{
    if (record->m_staticStruct == nullptr) record->m_staticStruct = NewStaticStruct(record->m_name);
    // Tested apart from the record's own pointer, because a code object can be attached to the
    // record after the struct was made.
    if (record->m_code != nullptr && record->m_code->m_pStaticStruct == nullptr)
        record->m_code->m_pStaticStruct = record->m_staticStruct;
    return record->m_staticStruct;
}
} // namespace

QFLObject* Script_GetStaticStruct(CScript* record)
{
    return record != nullptr ? RecordStaticStruct(record) : nullptr;
}

QFLObject* RValue_NewStruct(RValue* value)
{
    QFLObject* object = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    value->pObj = object;
    value->kind = VALUE_OBJECT;
    return object;
}

QFLObject* RValue_NewMethodObject(RValue* value)
{
    QFLObject* object = new QFLMethod(0, VALUE_UNSET);
    value->pObj = object;
    value->kind = VALUE_OBJECT;
    return object;
}

QFLObject* RValue_NewMethod(RValue* value, CompiledScriptFunction function, QFLObject* self)
{
    QFLMethod* method = static_cast<QFLMethod*>(RValue_NewMethodObject(value));
    if (self != nullptr)
    {
        method->m_boundSelf.pObj = self;
        method->m_boundSelf.flags = 0;
        method->m_boundSelf.kind = VALUE_OBJECT;
        GC_WriteBarrier(method, self);
    }
    method->m_compiled = function;
    CScript* record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(function));
    // An entry that no script record names stays a plain method, without constructor flag or
    // construction prototype.
    if (record == nullptr) return method;
    // CScript::Reset copies this bit from the code index: an index of 0x80000005 gives a flag word
    // of 0x80000000.
    if ((static_cast<uint32_t>(record->m_flags) & 0x80000000u) != 0)
        method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    method->m_constructPrototype = RecordStaticStruct(record);
    GC_WriteBarrier(method, method->m_constructPrototype);
    return method;
}

void Code_BeginNew()
{
    ++g_PendingNewCount;
}

void Code_ClearPendingNew()
{
    g_PendingNewCount = 0;
}

void Code_ConstructorPrologue(QFLObject* object, QFLObject* staticStruct)
{
    if (g_PendingNewCount > 0)
        --g_PendingNewCount;
    else
    {
        // The count is reset before the error is raised, since a throw from KQError would skip
        // whatever came after it.
        Code_ClearPendingNew();
        KQError("calling a constructor directly - constructors should only be called using new\n");
    }
    if (object == nullptr) return;
    object->m_prototype = staticStruct;
    GC_WriteBarrier(object, staticStruct);
}

QFLObject* Code_GetStaticStruct(int32_t id)
{
    if (id < FUNCTION_ID_SCRIPT) return nullptr;
    const int32_t index = id - FUNCTION_ID_SCRIPT;
    if (g_staticStructs == nullptr) g_staticStructs = new IntHashMap<QFLObject*>(8);
    // Find gives the address of the stored value, so a cached null counts as a hit and is returned
    // without another search.
    if (QFLObject** cached = g_staticStructs->Find(index)) return *cached;

    QFLObject* result = nullptr;
    if (CScript* record = Script_GetRecord(index))
        result = RecordStaticStruct(record);
    else
    {
        for (CCode* code = g_pCodeList; code != nullptr; code = code->m_pNext)
        {
            if (code->m_index != index) continue;
            if (code->m_pStaticStruct == nullptr) code->m_pStaticStruct = NewStaticStruct(code->m_pName);
            result = code->m_pStaticStruct;
            break;
        }
    }
    g_staticStructs->Insert(index, result);
    return result;
}

void Code_ClearStaticStructs()
{
    // Only the map goes; the structs stay referenced by their records and code objects, and a
    // later look-up finds them there again.
    delete g_staticStructs;
    g_staticStructs = nullptr;
}

// ---- Text buffer output --------------------------------------------------------------------------

BufferOutput::BufferOutput(int32_t capacity) : m_capacity(capacity > 0 ? capacity : 1)
{
    // The zeroed memory already is an empty terminated text, and the minimum capacity of 1 leaves
    // room for that terminator.
    m_buffer = static_cast<char*>(MEM_ALLOC_ZERO(static_cast<size_t>(m_capacity)));
}

BufferOutput::~BufferOutput()
{
    MEM_FREE(m_buffer);
}

void BufferOutput::OutputV(const char* format, va_list args)
{
    if (m_buffer == nullptr) return;
    const int32_t room = m_capacity - m_length; // includes the terminator's byte
    if (room <= 1) return;
    int n = std::vsnprintf(m_buffer + m_length, static_cast<size_t>(room), format, args);
    // A formatting failure may have left partial output, so the text is ended again at its old
    // length.
    if (n < 0)
    {
        m_buffer[m_length] = 0;
        return;
    }
    // vsnprintf returns the length the whole text would have had. With capacity 8 and length 5 the
    // room is 3: "abcd" returns 4, "ab" is stored and the length becomes 7. The next call finds a
    // room of 1 and adds nothing.
    m_length += n < room ? n : room - 1;
}

void BufferOutput::Clear()
{
    m_length = 0;
    if (m_buffer != nullptr) m_buffer[0] = 0;
}
