// Feeds arbitrary bytes to the decoders that read outside data: Base64 text, hexadecimal text,
// zlib streams and the stream's typed reads.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Support/Support_Base64.h"
#include "Support/Support_Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back(0);

    // Base64: the decoded length bounds what decoding writes.
    int need = base64_decoded_length(text.data());
    std::vector<unsigned char> out(static_cast<size_t>(need > 0 ? need : 0) + 1);
    int written = base64_decode(text.data(), static_cast<int>(out.size()), out.data(), true);
    if (written > static_cast<int>(out.size())) __builtin_trap();

    // Hexadecimal text.
    {
        SupportStream s;
        s.FromHex(text.data());
        char* hex = nullptr;
        s.position = s.size;
        s.ToHex(&hex);
        MEM_FREE(hex);
    }

    // Typed reads, then inflation of what remains, over the raw bytes.
    {
        SupportStream s(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        s.ReadU32();
        char* str = nullptr;
        s.ReadString(&str);
        MEM_FREE(str);
        s.ReadDouble();
        s.Seek(0, 0);
        SupportStream* inflated = ZDecompressStream(&s);
        delete inflated;
    }
    return 0;
}
