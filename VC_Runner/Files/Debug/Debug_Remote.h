// What the game tells the remote debugger: messages queued by category until the debugger link
// takes them, and the breakpoints it sets again after every room switch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Message categories.
constexpr int32_t DEBUG_MESSAGE_SCRIPT = 1; // debug output and error notes of scripts
constexpr int32_t DEBUG_MESSAGE_GAME_FLOW = 2;
constexpr int32_t DEBUG_MESSAGE_GRAPHICS = 4;

struct DebugMessage
{
    std::string text;
    int32_t category;
};

// Queues a message for the debugger link; the oldest go once 256 wait.
void Debug_AddMessage(const char* text, int32_t category);
// Takes the queued messages (oldest first) and empties the queue.
std::vector<DebugMessage> Debug_TakeMessages();
// Sets the debugger's breakpoints again in the code of the room just entered; without a debugger
// link there are none.
void Debug_RestoreBreakpointsAfterRestart();
