// The engine's assertion: a caller's mistake (a broken precondition or invariant, never bad data
// from a file, which fails softly with its message). In test, TSan and fuzz builds a false condition
// prints the file, the line and the condition and traps; in other builds it is not evaluated.
#pragma once

// Prints "<file>:<line>: assertion failed: <condition>" on stderr and traps.
[[noreturn]] void Assert_Fail(const char* file, int line, const char* condition);

#ifdef QF_SANITIZER_BUILD
#define QF_ASSERT(condition)                                                                                 \
    ((condition) ? static_cast<void>(0) : Assert_Fail(__FILE__, __LINE__, #condition))
#else
#define QF_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
