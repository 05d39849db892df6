// The remote debugger link: one debug server (a socket server in debugger mode, one client, on the
// loopback address unless told otherwise), the packets it hands over, the commands and queries they
// carry, and the pause loop the byte-code machine enters at a breakpoint. Nothing listens unless
// the debugging switch (-debugport) is given; without a server every entry point changes nothing.
// Main thread only, except the message queue and the console capture (their own locks).
#pragma once

#include <cstdint>
#include <string>

#include "Debug/Debug_Remote.h"

class IBuffer;
class kqSocket;

constexpr uint32_t DEBUG_PACKET_MAGIC = 0xBE11C0DE;
constexpr uint32_t DEBUG_REQUEST_MARKER = 44;
constexpr int32_t DEBUG_REQUEST_HEADER_SIZE = 16;
constexpr int32_t DEBUG_REPLY_HEADER_SIZE = 12;
constexpr int32_t DEBUG_FPS_SAMPLES = 128;
constexpr int64_t DEBUG_ANNOUNCE_INTERVAL_US = 500000;
constexpr int32_t DEBUG_EVAL_STACK_BYTES = 16384;

// How the link starts (from the command line): the port (-1: no link), the address to listen on
// (empty: loopback only), the announcement target "HOST:PORT" (empty: none), wait-for-debugger, and
// the platform code the export reports.
struct DebugLinkSettings
{
    int32_t port = -1;
    std::string address;
    std::string announce;
    bool waitForDebugger = false;
    int32_t platformCode = 3;
};

// Start-up: opens the debug server when settings.port is 0 or more (port 0: the system picks one).
// False when a server was asked for and could not be opened.
bool Debug_InitRemoteInterface(const DebugLinkSettings& settings);
// The port the server listens on (-1 without a server).
int32_t Debug_ServerPort();
// Closes the server and forgets the link's state (game end, tests).
void Debug_FreeRemoteInterface();
int32_t Debug_PlatformCode();

// Per-frame service: packets, the announcement, the frame-rate sample, the quit after command 20.
void Debug_Update();
// A complete debugger packet of a debug client, its reply buffer rewound to 0.
void ProcessDebugPacket(kqSocket* client, IBuffer* reply, const uint8_t* packet, int32_t length);
// The socket server's calls: after a login (DebuggerDestroyIPSocket, then Debug_SetConnected
// (true)), and at a disconnect (Debug_ClearBreakpoints, Debug_SetPaused (false),
// Debug_SetConnected (false)).
void DebuggerDestroyIPSocket();
void Debug_SetConnected(bool connected);
void Debug_SetPaused(bool paused);
void Debug_ClearBreakpoints();
bool Debug_IsConnected();
bool Debug_IsPaused();
// True while the game waits for a debugger (and for its breakpoints) before it starts.
bool Debug_IsWaitingForDebugger();
bool Debug_BreakpointsReceived();
// Called after every room switch: a pending restart's breakpoints go back into the code.
void Debug_RestoreBreakpointsAfterRestart();

// The pause loop: serves the debugger until it resumes; 1 when it resumed with a stop target.
int32_t Debug_PauseLoop();

// The uncaught-error path while a debugger is connected: the report becomes the pending error the
// paused-state reply delivers, and the game pauses until the debugger resumes.
void Debug_ReportErrorAndPause(const char* report);

// Parts of the paused-state reply.
void Debug_WriteConsoleText(IBuffer* buffer);
void Debug_WritePendingError(IBuffer* buffer);
void Debug_WriteTextureList(IBuffer* buffer, bool on);

// Sends bytes to the client (the send hook's when one is installed: tests read replies without a
// socket).
void Debug_SendBytes(kqSocket* client, const uint8_t* bytes, int32_t length);
using DebugSendHook = void (*)(kqSocket* client, const uint8_t* bytes, int32_t length);
void Debug_SetSendHook(DebugSendHook hook);
