// What the game tells the remote debugger: messages queued by category until the debugger's status
// query takes them. The queue is guarded by a lock of its own: call sites may run on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Message categories.
constexpr uint32_t DEBUG_MESSAGE_SCRIPT = 1; // debug output and error notes of scripts
constexpr uint32_t DEBUG_MESSAGE_GAME_FLOW = 2;
constexpr uint32_t DEBUG_MESSAGE_GRAPHICS = 4;
// The most messages kept; the queue's first allocation; the longest text kept (characters).
constexpr int32_t DEBUG_MESSAGE_LIMIT = 4096;
constexpr int32_t DEBUG_MESSAGE_FIRST_CAPACITY = 64;
constexpr int32_t DEBUG_MESSAGE_TEXT_MAX = 511;

struct DebugMessage
{
    uint32_t category;
    std::string text;
};

// Queues a printf-formatted message (cut at 511 characters). Returns the stored copy (valid until
// the queue is taken), or null when 4096 messages wait: the message is then dropped.
const char* Debug_AddMessage(uint32_t category, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Takes the queued messages (oldest first) and empties the queue.
std::vector<DebugMessage> Debug_TakeMessages();
// The queue's count and capacity (0 before the first message).
int32_t Debug_MessageCount();
int32_t Debug_MessageCapacity();
