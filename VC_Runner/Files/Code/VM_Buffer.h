// The VM code buffer: the byte code of one CODE entry as the interpreter sees it, or a code object's
// line table. Preparation for the fast loop (handler array, offset map) is not done in this build.
#pragma once

#include <cstdint>

class VMBuffer
{
  public:
    VMBuffer(const uint8_t* code, int32_t length, int32_t localCount, int32_t argumentWord)
        : m_length(length), m_localCount(localCount), m_argumentWord(argumentWord), m_code(code)
    {
    }
    // The code bytes lie inside the loaded data file (or the debug-symbol file) and are not freed.
    virtual ~VMBuffer() = default;
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    void* m_reserved = nullptr;
    int32_t m_length;       // byte length
    int32_t m_localCount;   // local-variable count of the CODE entry
    int32_t m_argumentWord; // argument count in bits 0..12, flags in bits 13..15
    const uint8_t* m_code;
    void** m_handlers = nullptr;    // one per instruction plus one; null until prepared
    int32_t* m_offsetMap = nullptr; // instruction index per 4-byte offset; null until prepared
};
