// Reads and writes a script object's member as a script does (through its property accessor when
// the member is a native property), with or without an element index.
#pragma once

#include <cstdint>

#include "Code/Code_Array.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Object/QFLObject.h"
#include "Variable/Variable_Access.h"

inline RValue MemberRead(QFLObject* object, const char* name, int32_t index = ARRAY_INDEX_NONE)
{
    RValue out;
    Variable_GetValue(object, Code_Variable_FindOrAdd(name), index, &out);
    return out;
}

inline void MemberWrite(QFLObject* object, const char* name, const RValue& value,
                        int32_t index = ARRAY_INDEX_NONE)
{
    Variable_SetValue(object, Code_Variable_FindOrAdd(name), index, &value);
}
