// The engine's main thread: a stamp on the thread that runs the game, and the check that
// main-thread-only code makes.
#pragma once

// The stamp: kQuillfireMainThreadMarker on the main thread, 0 on every other. Constant-initialised,
// so that a read of it is one load from the thread's block, inline where the check is made. Of the
// initial-exec model: the engine's libraries are linked with the program, never loaded later, so
// the stamp lies at a fixed offset in every thread's block, and position-independent code reads it
// with that load instead of a call of the TLS resolver (a call that made every function checking
// the thread keep its arguments in saved registers).
#if defined(__GNUC__) || defined(__clang__)
#define QF_MAIN_THREAD_TLS_MODEL __attribute__((tls_model("initial-exec")))
#else
#define QF_MAIN_THREAD_TLS_MODEL
#endif
constexpr unsigned kQuillfireMainThreadMarker = 0x1337c0de;
extern constinit thread_local unsigned t_quillfireMainThreadMarker QF_MAIN_THREAD_TLS_MODEL;

// Stamps the calling thread as the engine's main thread (InitGame does it at start-up).
void Quillfire_MarkMainThread();
// True on the thread stamped by Quillfire_MarkMainThread.
inline bool Quillfire_IsMainThread()
{
    return t_quillfireMainThreadMarker == kQuillfireMainThreadMarker;
}
// CheckMainThread's report off the main thread; returns false.
bool Quillfire_ReportNotMainThread(const char* what);
// Main-thread-only code calls this with a text naming what it does: on any other thread it prints
// "THREAD SAFETY ERROR, this code can only be executed on the main thread:" and the text. Returns
// true on the main thread, so that callers can skip work that must not run elsewhere.
inline bool CheckMainThread(const char* what)
{
    return Quillfire_IsMainThread() || Quillfire_ReportNotMainThread(what);
}
