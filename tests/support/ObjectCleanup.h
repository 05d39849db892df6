// Frees every collected object that is still registered, as the game's final full collection does
// (the test programs do it at the end, so that the leak checker reports only real leaks).
#pragma once

#include "Code/GC_ObjectTable.h"
#include "Object/QFLObject.h"

inline void FreeAllObjects()
{
    GCDisposeOffScope disposeOff;
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
        if (QFLObject* o = g_GCObjectTable.slots[i]) QFLObject::Free(o, false);
    QFLObject::DrainFreeLists();
}
