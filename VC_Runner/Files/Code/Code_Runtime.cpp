#include "Code/Code_Runtime.h"

#include <cstring>

#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"

char* VM_StrDup(const char* text)
{
    if (text == nullptr) return nullptr;
    size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MEM_ALLOC(length));
    if (copy != nullptr) std::memcpy(copy, text, length);
    return copy;
}

void VM_Free(void* p)
{
    MEM_FREE(p);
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
