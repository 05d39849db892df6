// Asynchronous buffer saves and loads, the engine's form: one file per request, the file work done
// on the main thread by the asynchronous phase (Run_ProcessAsync), which then calls the requester's
// completion handler. The buffer counts the request as a user while it is pending, so buffer_delete
// refuses it meanwhile. Also the state of an asynchronous buffer group (between
// buffer_async_group_begin and buffer_async_group_end).
#pragma once

#include <cstdint>

// The completion handler: the request id, the buffer index, whether the file was read or written,
// and the requester's data. Runs on the main thread.
using BufferAsyncCallback = void (*)(int32_t requestId, int32_t bufferIndex, bool ok, void* userData);

// Reads the file (save area first, then the bundle) into the buffer from `offset`, `size` bytes of
// it (-1: all); a grow buffer grows. The request id, or -1 (no handler call) when the index names no
// buffer or the name is null.
int32_t Buffer_LoadAsync(int32_t bufferIndex, const char* name, int32_t offset, int32_t size,
                         BufferAsyncCallback callback, void* userData);
// Writes `size` bytes (-1: the used bytes) of the buffer from `offset` to the save-area file. The
// request id, or -1 as above.
int32_t Buffer_SaveAsync(int32_t bufferIndex, const char* name, int32_t offset, int32_t size,
                         BufferAsyncCallback callback, void* userData);

// The group state: true between the group's begin and end.
extern bool g_BufferAsyncGroupActive;
bool Buffer_AsyncGroupOpen();
void Buffer_SetAsyncGroupActive(bool active);
