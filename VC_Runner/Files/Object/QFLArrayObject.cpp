#include "Object/QFLArrayObject.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Code/Code_GCFreeBatch.h"
#include "Platform/MemoryManager.h"

QFLArrayObject::QFLArrayObject() : QFLObject(0, VALUE_UNSET)
{
    m_array = &m_record;
    Register();
    m_objectKind = OBJECT_KIND_ARRAY;
}

QFLArrayObject::~QFLArrayObject()
{
    if (m_array != nullptr)
    {
        if (m_array->items != nullptr)
        {
            for (int32_t i = 0; i < m_array->length; ++i)
                m_array->items[i].DropForRetire();
            MEM_FREE(m_array->items);
        }
        if (m_array != &m_record) MEM_FREE(m_array);
        m_array = nullptr;
    }
}

bool QFLArrayObject::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    if (m_array != nullptr && m_array->items != nullptr)
        for (int32_t i = 0; i < m_array->length; ++i)
            GC_MarkValueDirty(&m_array->items[i]);
    return true;
}

void QFLArrayObject::FreeMembers(bool keepHash)
{
    ClearMembers(keepHash, nullptr);
    delete this;
}

void QFLArrayObject::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    if (m_array != nullptr && m_array->items != nullptr)
    {
        for (int32_t i = 0; i < m_array->length; ++i)
        {
            RValue* element = &m_array->items[i];
            uint32_t k = element->kind & KIND_MASK;
            if (batch != nullptr && (k == VALUE_STRING || k == VALUE_ARRAY))
                batch->AddPending(element, false);
            else
                element->DropForRetire();
        }
        m_array->length = 0;
    }
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

void Array_Resize(QFLArray* array, int32_t length)
{
    if (length < 0) length = 0;
    int32_t old = array->length;
    if (length == old) return;
    if (length < old)
        for (int32_t i = length; i < old; ++i)
            array->items[i].Clear();
    const size_t need = static_cast<size_t>(length) * sizeof(RValue);
    // The block's size is looked up once per reallocation, not once per resize: a push per call
    // would otherwise ask the memory manager every time.
    const size_t have = array->capacity > 0 ? static_cast<size_t>(array->capacity) * sizeof(RValue)
                                            : MemoryManager::BlockSize(array->items);
    if (length == 0)
    {
        MEM_FREE(array->items);
        array->items = nullptr;
        array->capacity = 0;
    }
    else if (need > have || need < have / 4)
    {
        // Growth leaves room for half as many again, so that growing one element at a time (a
        // push per call) copies the elements a bounded number of times; a block four times too
        // large is given back.
        size_t size = need;
        if (need > have && length > old) size = std::max(need, have + have / 2);
        size = std::min(size, static_cast<size_t>(INT32_MAX) * sizeof(RValue));
        void* items = MemoryManager::Reallocate(array->items, size, __FILE__, __LINE__);
        if (items == nullptr) return; // allocation failure already reported; the array is unchanged
        array->items = static_cast<RValue*>(items);
        // The whole elements the block holds (a tail shorter than an element is never used).
        const size_t block = MemoryManager::BlockSize(items) / sizeof(RValue);
        array->capacity = static_cast<int32_t>(std::min(block, static_cast<size_t>(INT32_MAX)));
    }
    if (length == old + 1)
        std::memset(static_cast<void*>(array->items + old), 0, sizeof(RValue)); // a push: one slot
    else if (length > old)
        std::memset(static_cast<void*>(array->items + old), 0,
                    static_cast<size_t>(length - old) * sizeof(RValue));
    array->length = length;
}
