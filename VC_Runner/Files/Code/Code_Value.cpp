/*
 * Holds the parts of RValue that are not inline: the shared constants, operand error reporting,
 * the lookup of a value's object, element access for writing and the argument block. Copies into
 * raw memory set flags and kind first and then call AddRef, which takes the reference;
 * ArgumentArray gives those references back in its destructor.
 */
#include "Code/Code_Value.h"

#include <cstdio>
#include <cstring>

#include "Object/QFLArrayObject.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Access.h"

double g_MathEpsilon = 1e-05;

void Code_SetMathEpsilon(double epsilon)
{
    g_MathEpsilon = epsilon;
}

const RValue g_undefinedRV;
const RValue gs_constTrue = RValue::MakeBool(true);
const RValue gs_constFalse = RValue::MakeBool(false);

void RValue_CopyConstruct(RValue* target, const RValue* source)
{
    std::memset(static_cast<void*>(target), 0, sizeof(RValue));
    target->flags = source->flags;
    target->kind = source->kind;
    // AddRef picks the reference work by the target's own kind and also stores the payload, so the
    // kind must already be set.
    target->AddRef(*source);
}

void RValue_OperatorTypeError(const char* op, const RValue* left, const RValue* right)
{
    StringBuilder lhs;
    StringBuilder rhs;
    char message[1024];
    // StringBuilder has no destructor, so both texts are freed by hand on the throwing path and
    // the normal one.
    try
    {
        StringBuilder_AppendValue(&lhs, left);
        StringBuilder_AppendValue(&rhs, right);
        std::snprintf(message, sizeof(message), "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op,
                      lhs.Text(), static_cast<int>(left->kind & KIND_MASK), rhs.Text(),
                      static_cast<int>(right->kind & KIND_MASK));
    }
    catch (...)
    {
        StringBuilder_Free(&lhs);
        StringBuilder_Free(&rhs);
        throw;
    }
    StringBuilder_Free(&lhs);
    StringBuilder_Free(&rhs);
    KQErrorText(message);
}

QFLObject* RValue_ToObject(const RValue* value)
{
    switch (value->kind)
    {
        case VALUE_OBJECT:
            return value->pObj;
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
            return Instance_FindFirst(RValue_ToInt64(value));
        case VALUE_REF:
        {
            // The type id is the high half: MakeRef(0x1000000, 5) holds 0x0100000000000005, which
            // shifts down to 0x1000000.
            int32_t type = static_cast<int32_t>(static_cast<uint64_t>(value->v64) >> 32);
            if (type == 0x4000001 || type == 0x1000000) return Instance_FindFirst(RValue_ToInt64(value));
            return nullptr;
        }
        default:
            return nullptr;
    }
}

RValue* RValue::ArrayElementForWrite(int index)
{
    RValue* element = Array_MakeWritable(this, index);
    if ((kind & KIND_MASK) == VALUE_ARRAY && pArray != nullptr) GC_PushContext(pArray->holder);
    return element;
}

ArgumentArray::ArgumentArray(int32_t passed, int32_t minimum, RValue** arguments)
    : m_count(passed > minimum ? passed : minimum), m_block(nullptr)
{
    if (m_count <= 0)
    {
        m_count = 0;
        return;
    }
    // One block holds the pointers, then the values: a count of 3 takes 72 bytes, with values from
    // byte 24.
    m_block = MEM_ALLOC(static_cast<size_t>(m_count) * (sizeof(RValue*) + sizeof(RValue)));
    RValue** pointers = static_cast<RValue**>(m_block);
    RValue* values = reinterpret_cast<RValue*>(pointers + m_count);
    for (int32_t i = 0; i < m_count; ++i)
    {
        RValue* v = values + i;
        if (i < passed)
        {
            const RValue* source = arguments[i];
            // The slot is raw memory, so its fields are written directly; operator= would first
            // release whatever garbage it held.
            v->v64 = 0;
            v->flags = source->flags;
            v->kind = source->kind;
            v->AddRef(*source);
        }
        else
        {
            v->SetUndefined();
        }
        pointers[i] = v;
    }
}

ArgumentArray::~ArgumentArray()
{
    if (m_block == nullptr) return;
    RValue* values = reinterpret_cast<RValue*>(static_cast<RValue**>(m_block) + m_count);
    // MEM_FREE runs no destructors, so each value must drop its reference first.
    for (int32_t i = 0; i < m_count; ++i)
        values[i].Clear();
    MEM_FREE(m_block);
}
