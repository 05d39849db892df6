// The collector thread's deferred-release batch.
#pragma once

#include <cstdint>

#include "Platform/MemArray.h"

struct RValue;
class QFLObject;

// The deferred-release batch that collector-thread frees fill: freed cells, cells whose string or
// array values the main thread still has to release (flag: recycle the cell), and objects to
// delete once those releases are done.
struct GCFreeBatch
{
    struct PendingCell
    {
        RValue* cell;
        bool recycle;
    };
    RValue* cellHead = nullptr;
    RValue* cellTail = nullptr;
    int32_t cellCount = 0;
    MemArray<PendingCell> pending;
    MemArray<QFLObject*> deleteList;

    void LinkCell(RValue* cell);
    void AddPending(RValue* cell, bool recycle);
    // A string or array value whose release must wait for the main thread: copied into a pool cell
    // that waits in the batch. True when it was (the caller then resets the value without
    // releasing it).
    bool DeferRelease(const RValue* value);
    void AddDelete(QFLObject* object);
    // Main thread: releases the pending values, returns the cells to the free-cell list, deletes the
    // listed objects and empties the batch.
    void Finish();
    void Free();
};
