// Builds RIFF/WAVE images in memory for the audio tests: chunks in any order, odd sizes with their
// pad byte, and images cut short.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class RiffWriter
{
  public:
    // Appends a chunk: identifier, size, body and the pad byte of an odd size. `declaredSize`
    // overrides the size field (a chunk that claims more than the image holds).
    RiffWriter& Chunk(const char* id, const std::vector<uint8_t>& body, int64_t declaredSize = -1)
    {
        m_body.insert(m_body.end(), id, id + 4);
        U32(m_body, static_cast<uint32_t>(declaredSize >= 0 ? declaredSize : static_cast<int64_t>(body.size())));
        m_body.insert(m_body.end(), body.begin(), body.end());
        if (body.size() % 2 == 1) m_body.push_back(0);
        return *this;
    }
    // "fmt ": format tag, channels, rate, bits; block align and byte rate follow from them.
    RiffWriter& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
    {
        std::vector<uint8_t> body;
        U16(body, tag);
        U16(body, channels);
        U32(body, rate);
        U32(body, rate * channels * (bits / 8));
        U16(body, static_cast<uint16_t>(channels * (bits / 8)));
        U16(body, bits);
        return Chunk("fmt ", body);
    }
    RiffWriter& Data(const std::vector<uint8_t>& samples) { return Chunk("data", samples); }
    RiffWriter& Data16(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> bytes(samples.size() * 2);
        memcpy(bytes.data(), samples.data(), bytes.size());
        return Data(bytes);
    }
    // The whole image: "RIFF", size, "WAVE", the chunks.
    std::vector<uint8_t> Image() const
    {
        std::vector<uint8_t> image = {'R', 'I', 'F', 'F'};
        U32(image, static_cast<uint32_t>(m_body.size() + 4));
        image.insert(image.end(), {'W', 'A', 'V', 'E'});
        image.insert(image.end(), m_body.begin(), m_body.end());
        return image;
    }
    // The image as the game data holds it: a uint32 byte count, then the bytes.
    std::vector<uint8_t> Block() const
    {
        const std::vector<uint8_t> image = Image();
        std::vector<uint8_t> block;
        U32(block, static_cast<uint32_t>(image.size()));
        block.insert(block.end(), image.begin(), image.end());
        return block;
    }

    // A 16-bit mono image of `frames` frames of `value` at `rate`.
    static std::vector<uint8_t> Mono16(int frames, int16_t value, uint32_t rate = 48000)
    {
        return RiffWriter().Format(1, 1, rate, 16).Data16(std::vector<int16_t>(static_cast<size_t>(frames), value)).Block();
    }

    static void U16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void U32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

  private:
    std::vector<uint8_t> m_body;
};
