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
// Opens (true) or closes (false) the group; closing drops its pending requests, giving back the
// buffers its loads held.
void Buffer_SetAsyncGroupActive(bool active);

// The script's jobs (buffer_save_async, buffer_load_async and the groups). Each request or group
// becomes one job, run at the next asynchronous phase, that posts event 72 {"id", "status" (1: every
// file done, 0: one failed), "error" (0)}. Outside a group a request is a job of its own in the
// group folder "default"; inside one it joins the group (result -1) and the group's end makes the
// job, in the group's folder. A save copies its bytes at once; a load raises the buffer's user count
// until its event. Errors raise script errors and give -1.
int32_t Buffer_SaveAsyncJob(int32_t bufferIndex, const char* name, int32_t offset, int32_t size);
int32_t Buffer_LoadAsyncJob(int32_t bufferIndex, const char* name, int32_t offset, int32_t size);
// Opens the group (script errors for a second open group and for a name that holds blanks, slashes,
// or is "." or "..").
void Buffer_AsyncGroupBegin(const char* name);
// Closes the group into one job; its id, or -1 after a script error (no open group, nothing in it,
// or a load group that mixes bundle and save-area files; that one is dropped, its buffers freed for
// deletion again).
int32_t Buffer_AsyncGroupEnd();
// Adds a folder as a writable location; only a folder inside the save area is taken (false and a
// console line otherwise).
bool Buffer_AsyncAddWritableLocation(const char* folder);
