// Feeds arbitrary bytes to the readers of stored values: the value serialisation of saved games
// (through a buffer over the bytes) and the containers' value stream in each of its read modes.
#include <cstdint>

#include "Buffer/IBuffer.h"
#include "Code/Code_Serialise.h"
#include "Code/Code_Value.h"
#include "Code/GC_ObjectTable.h"
#include "Object/QFLObject.h"
#include "Quillfire.h"
#include "Support/DS_ValueStream.h"
#include "Support/Support_Stream.h"

namespace
{
// Frees the arrays the readers made, as a full collection would.
void FreeObjects()
{
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
        if (QFLObject* o = g_GCObjectTable.slots[i]) QFLObject::Free(o, false);
    QFLObject::DrainFreeLists();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool marked = (Quillfire_MarkMainThread(), true);
    (void)marked;
    {
        IBuffer buffer(const_cast<uint8_t*>(data), static_cast<int32_t>(size), buffer_fixed, 1, false);
        while (buffer.m_position < buffer.m_size)
        {
            RValue value;
            value.SetUndefined();
            bool read = RValue_Deserialise(&value, &buffer);
            value.Clear();
            if (!read) break;
        }
    }
    for (DSReadMode mode : {eDSRead_Current, eDSRead_Legacy, eDSRead_Version1, eDSRead_Version2})
    {
        SupportStream stream(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        for (int i = 0; i < 4 && stream.position < stream.size; ++i)
        {
            RValue value;
            ReadValue(&value, &stream, mode);
        }
    }
    FreeObjects();
    return 0;
}
