// Typed record writes and reads over a buffer, for the fixed binary records of saved games: each
// value is one typed element at the buffer's position. The writer notes a refused write; the reader
// stops at the first failure (every later read gives 0 or the empty text) so that a caller checks
// once at the end of a record. A string read succeeds only when its zero byte lies inside the
// buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "Buffer/IBuffer.h"
#include "Code/Code_Convert.h"

class BufferRecordWriter
{
  public:
    explicit BufferRecordWriter(IBuffer* buffer) : m_buffer(buffer) {}
    void S16(int16_t v) { Put(eBuffer_S16, RValue::MakeReal(v)); }
    void S32(int32_t v) { Put(eBuffer_S32, RValue::MakeReal(v)); }
    void U32(uint32_t v) { Put(eBuffer_U32, RValue::MakeReal(v)); }
    void F32(float v) { Put(eBuffer_F32, RValue::MakeReal(v)); }
    void F64(double v) { Put(eBuffer_F64, RValue::MakeReal(v)); }
    void Bool(bool v) { S32(v ? 1 : 0); }
    // A null text is written as the one-character text 0x04.
    void String(const char* text)
    {
        if (m_buffer->WriteString(text) != BUFFER_OK) ok = false;
    }
    bool ok = true;

  private:
    void Put(int32_t type, const RValue& v)
    {
        if (m_buffer->Write(type, &v) != BUFFER_OK) ok = false;
    }
    IBuffer* m_buffer;
};

class BufferRecordReader
{
  public:
    explicit BufferRecordReader(IBuffer* buffer) : m_buffer(buffer) {}
    int16_t S16() { return static_cast<int16_t>(Get(eBuffer_S16)); }
    int32_t S32() { return static_cast<int32_t>(Get(eBuffer_S32)); }
    uint32_t U32() { return static_cast<uint32_t>(Get(eBuffer_U32)); }
    float F32() { return static_cast<float>(Get(eBuffer_F32)); }
    double F64() { return Get(eBuffer_F64); }
    bool Bool() { return S32() != 0; }
    // The next string element; false (and the reader failed) when its zero byte is not inside the
    // buffer.
    bool String(std::string* out)
    {
        out->clear();
        if (!ok) return false;
        const int64_t left = Remaining();
        const uint8_t* start = m_buffer->m_data + m_buffer->m_position;
        if (left <= 0 || std::memchr(start, 0, static_cast<size_t>(left)) == nullptr) return Fail();
        out->assign(reinterpret_cast<const char*>(start));
        m_buffer->Seek(1, static_cast<int32_t>(out->size()) + 1);
        return true;
    }
    // The bytes between the position and the end of the buffer's used part (0 when the position is
    // past it): what follows there was never written.
    int64_t Remaining() const
    {
        const int64_t left = static_cast<int64_t>(m_buffer->m_usedSize) - m_buffer->m_position;
        return left > 0 ? left : 0;
    }
    // True when `count` items of at least `bytesEach` bytes can still follow (counted in 64 bits).
    bool Fits(int64_t count, int64_t bytesEach) const
    {
        return ok && count >= 0 && count * bytesEach <= Remaining();
    }
    bool Fail()
    {
        ok = false;
        return false;
    }
    bool ok = true;
    IBuffer* buffer() const { return m_buffer; }

  private:
    double Get(int32_t type)
    {
        if (!ok) return 0;
        RValue v;
        if (m_buffer->Read(type, &v) != BUFFER_OK)
        {
            ok = false;
            return 0;
        }
        return RValue_ToReal(&v);
    }
    IBuffer* m_buffer;
};
