// Console text kept for the remote debugger while console capture is on.
#pragma once

#include <string>

// While the capture flag is set, every console output line is also appended to the console buffer.
void Debug_SetConsoleCapture(bool enabled);
bool Debug_IsConsoleCaptureEnabled();

// Appends the text to the 32768-byte console buffer (made on first use); a text that does not fit
// whole (more than 32766 bytes in all) is dropped.
void Debug_CaptureConsoleText(const char* text);

// The console buffer's capacity: 32768 once made, 0 before.
int32_t Debug_ConsoleBufferCapacity();

// The captured text so far; `clear` empties the buffer after reading.
std::string Debug_TakeConsoleText(bool clear);
