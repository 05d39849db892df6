// The asynchronous phase: queued method calls, then the request list's finished and in-progress
// records delivered as asynchronous events (7/60..80) with the async_load map.
#pragma once

#include <cstdint>

struct RValue;

// The asynchronous subtypes that are delivered: 60 to 64, 66 to 75 and 80.
constexpr uint32_t RUN_ASYNC_SUBTYPE_MASK = 0x10FFDF;

// The method calls, then the request list. Finished records are taken off the list under
// "HttpMutex" and their events run outside it.
void Run_ProcessAsync();
// Performs 7/subtype on every instance whose object has it (inherited events included); nothing
// for a subtype outside the delivered set.
void Run_PerformAsyncEvent(int32_t subtype);
// Queues a call of the method with one argument: the text as a string, or the number 0 for null.
void Run_QueueMethodCall(const RValue* method, const char* text);
// Frees the queued calls without running them.
void Run_ClearMethodCalls();
