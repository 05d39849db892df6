// The engine's main thread: a stamp on the thread that runs the game, and the check that
// main-thread-only code makes.
#pragma once

// Stamps the calling thread as the engine's main thread (InitGame does it at start-up).
void Quillfire_MarkMainThread();
// True on the thread stamped by Quillfire_MarkMainThread.
bool Quillfire_IsMainThread();
// Main-thread-only code calls this with a text naming what it does: on any other thread it prints
// "THREAD SAFETY ERROR, this code can only be executed on the main thread:" and the text. Returns
// true on the main thread, so that callers can skip work that must not run elsewhere.
bool CheckMainThread(const char* what);
