// Raising a script error from the platform layer: the runtime's error module installs the raiser
// (a script error, thrown or marked in quiet mode); until one is installed the message goes to the
// console output.
#pragma once

// Receives the whole formatted message.
using ErrorRaiser = void (*)(const char* text);
// Null goes back to the console output.
void ErrorRaiser_Install(ErrorRaiser raiser);
// Formats the message (cut at 1023 bytes) and hands it to the installed raiser.
void ErrorRaiser_Raise(const char* format, ...) __attribute__((format(printf, 1, 2)));
