// The top of the engine: the entry points that the platform layer calls.
#pragma once

// Starts the engine (first start or restart). Returns the process exit status the platform layer
// should end with when the engine could not start, or -1 when it is running.
int Quillfire_InitEntry();

// The platform's bundle resource path and save-area path, each with a trailing '/'.
const char* Quillfire_GetBundlePath();
const char* Quillfire_GetSavePath();

// Stamps the calling thread as the engine's main thread (InitGame does it at start-up).
void Quillfire_MarkMainThread();
// True on the thread stamped by Quillfire_MarkMainThread.
bool Quillfire_IsMainThread();
// Main-thread-only code calls this with a text naming what it does: on any other thread it prints
// "THREAD SAFETY ERROR, this code can only be executed on the main thread:" and the text. Returns
// true on the main thread, so that callers can skip work that must not run elsewhere.
bool CheckMainThread(const char* what);

// The first-start flag: set until the renderer ends the first run of the engine; clear on restarts.
bool Quillfire_IsFirstStart();
