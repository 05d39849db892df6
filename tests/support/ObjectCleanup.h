// At the end of a test program, frees every collected object that is still registered, as the
// game's final full collection does, so that the leak checker reports only real leaks.
#pragma once

#include <gtest/gtest.h>

#include "Code/GC_ObjectTable.h"
#include "Object/QFLObject.h"

inline void FreeAllObjects()
{
    bool dispose = g_GCState.disposeOnFree;
    g_GCState.disposeOnFree = false;
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
        if (QFLObject* o = g_GCObjectTable.slots[i]) QFLObject::Free(o, false);
    QFLObject::DrainFreeLists();
    g_GCState.disposeOnFree = dispose;
}

class ObjectCleanupEnvironment : public ::testing::Environment
{
  public:
    void TearDown() override { FreeAllObjects(); }
};

inline ::testing::Environment* const g_objectCleanup =
    ::testing::AddGlobalTestEnvironment(new ObjectCleanupEnvironment);
