#include "Code/Code_Serialise.h"

#include <cstring>

#include "Buffer/IBuffer.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Object/QFLArrayObject.h"
#include "Platform/MemoryManager.h"

namespace
{
// The arrays being written around the current value, innermost first.
struct SerialiseChain
{
    const QFLArray* array;
    const SerialiseChain* outer;
    int32_t depth;
};

bool InChain(const SerialiseChain* chain, const QFLArray* array)
{
    for (; chain != nullptr; chain = chain->outer)
        if (chain->array == array) return true;
    return false;
}

bool SerialiseValue(const RValue* value, IBuffer* buffer, const SerialiseChain* chain)
{
    RValue temporary = RValue::MakeInt64(static_cast<int64_t>(value->kind));
    bool ok = buffer->Write(eBuffer_U32, &temporary) == BUFFER_OK;
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            temporary = RValue::MakeReal(value->val);
            ok &= buffer->Write(eBuffer_F64, &temporary) == BUFFER_OK;
            break;
        case VALUE_STRING:
            // A string without text is written as the empty text, so that the reader finds the
            // string element it expects.
            if (RValue_StringTextOrNull(value) != nullptr)
                ok &= buffer->Write(eBuffer_String, value) == BUFFER_OK;
            else
                ok &= buffer->WriteString("") == BUFFER_OK;
            break;
        case VALUE_ARRAY:
        {
            // A null array is written as an empty one (the reader always reads a length); an
            // array inside itself, or nested deeper than the reader follows, is cut to empty there.
            const QFLArray* array = value->pArray;
            const int32_t depth = chain != nullptr ? chain->depth + 1 : 1;
            const bool cut =
                array != nullptr && (depth > RVALUE_SERIALISE_MAX_DEPTH || InChain(chain, array));
            const int32_t count = (array == nullptr || array->items == nullptr || cut) ? 0 : array->length;
            if (cut) ok = false;
            temporary = RValue::MakeInt32(count);
            ok &= buffer->Write(eBuffer_S32, &temporary) == BUFFER_OK;
            const SerialiseChain inner = {array, chain, depth};
            for (int32_t i = 0; i < count; ++i)
                ok &= SerialiseValue(&array->items[i], buffer, &inner);
            break;
        }
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF:
            temporary = RValue::MakeInt64(value->v64);
            ok &= buffer->Write(eBuffer_U64, &temporary) == BUFFER_OK;
            break;
        case VALUE_INT32:
            temporary = RValue::MakeInt32(value->v32);
            ok &= buffer->Write(eBuffer_S32, &temporary) == BUFFER_OK;
            break;
        default:
            break;
    }
    return ok;
}

enum ReadResult
{
    eRead_Done,
    eRead_Refused,   // a well-formed record whose value is not taken back (the value is undefined)
    eRead_Malformed, // truncated or impossible: reading stops
};

// Bytes a read may still take: to the end of the block (a wrap buffer: one pass over it).
int64_t BytesRemaining(const IBuffer* buffer)
{
    if (buffer->m_kind == buffer_wrap) return buffer->m_size;
    return static_cast<int64_t>(buffer->m_size) - buffer->m_position;
}

ReadResult DeserialiseValue(RValue* value, IBuffer* buffer, int32_t depth)
{
    value->v64 = 0;
    value->kind = VALUE_UNDEFINED;
    RValue element;
    if (buffer->Read(eBuffer_S32, &element) != BUFFER_OK) return eRead_Malformed;
    const uint32_t kind = static_cast<uint32_t>(element.v32);
    switch (kind)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            if (buffer->Read(eBuffer_F64, &element) != BUFFER_OK) return eRead_Malformed;
            value->val = element.val;
            value->kind = kind;
            return eRead_Done;
        case VALUE_STRING:
            if (buffer->Read(eBuffer_String, &element) != BUFFER_OK) return eRead_Malformed;
            // The new record moves from the temporary into the slot.
            value->pString = element.pString;
            value->kind = VALUE_STRING;
            element.SetUndefined();
            return eRead_Done;
        case VALUE_ARRAY:
        {
            if (buffer->Read(eBuffer_S32, &element) != BUFFER_OK) return eRead_Malformed;
            const int32_t count = element.v32;
            // Every element takes at least its 4-byte kind word.
            if (count < 0 || (count > 0 && static_cast<int64_t>(count) * 4 > BytesRemaining(buffer)) ||
                depth >= RVALUE_SERIALISE_MAX_DEPTH)
                return eRead_Malformed;
            QFLArray* array = Array_Create();
            Array_Resize(array, count);
            ReadResult result = eRead_Done;
            {
                GCContextScope context(array->holder);
                for (int32_t i = 0; i < count; ++i)
                {
                    ReadResult r = DeserialiseValue(&array->items[i], buffer, depth + 1);
                    if (r == eRead_Malformed)
                    {
                        result = r;
                        break;
                    }
                    if (r == eRead_Refused) result = r;
                }
            }
            if (result == eRead_Malformed)
            {
                // What was read goes now; the record itself is left to the collector.
                Array_Resize(array, 0);
                return result;
            }
            RValue_SetArray(value, array);
            GC_WriteBarrier(GC_CurrentContext(), array->holder);
            return result;
        }
        case VALUE_PTR:
            // The payload is skipped: an address from a file is never taken.
            if (buffer->Read(eBuffer_U64, &element) != BUFFER_OK) return eRead_Malformed;
            return eRead_Refused;
        case VALUE_INT64:
        case VALUE_REF:
            if (buffer->Read(eBuffer_U64, &element) != BUFFER_OK) return eRead_Malformed;
            value->v64 = element.v64;
            value->kind = kind;
            return eRead_Done;
        case VALUE_INT32:
            if (buffer->Read(eBuffer_S32, &element) != BUFFER_OK) return eRead_Malformed;
            value->v64 = element.v32;
            value->kind = VALUE_INT32;
            return eRead_Done;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
        case VALUE_UNSET:
            value->kind = kind;
            return eRead_Done;
        case VALUE_VEC3:
        case VALUE_OBJECT:
        case VALUE_VEC4:
        case VALUE_VEC44:
        case VALUE_ACCESSOR:
        case VALUE_ITERATOR:
            // Written as the bare kind word: the reference they held cannot come back.
            return eRead_Refused;
        default:
            return eRead_Malformed;
    }
}
} // namespace

bool RValue_Serialise(const RValue* value, IBuffer* buffer)
{
    if (value == nullptr || buffer == nullptr) return false;
    return SerialiseValue(value, buffer, nullptr);
}

bool RValue_Deserialise(RValue* value, IBuffer* buffer)
{
    if (value == nullptr) return false;
    if (buffer == nullptr)
    {
        value->v64 = 0;
        value->kind = VALUE_UNDEFINED;
        return false;
    }
    return DeserialiseValue(value, buffer, 0) == eRead_Done;
}
