#include "Support/Support_Various.h"

#include <cstdlib>
#include <cstring>

#include "Code/Code_StrDup.h"
#include "Function/Function_String_UTF8.h"
#include "IO/LoadSave_Files.h"
#include "Platform/MemoryManager.h"

char* Support_GetEnv(const char* name)
{
    if (name == nullptr) return nullptr;
    return VM_StrDup(std::getenv(name));
}

namespace
{
inline uint32_t Rotl32(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

inline uint32_t ScrambleBlock(uint32_t k)
{
    k *= 0xcc9e2d51u;
    k = Rotl32(k, 15);
    k *= 0x1b873593u;
    return k;
}

// Final avalanche: every input bit affects every output bit.
inline uint32_t FinalMix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// A copy of the first n bytes of text (n >= 0) with a terminator.
char* CopyPrefix(const char* text, size_t n)
{
    char* out = static_cast<char*>(MEM_ALLOC(n + 1));
    if (n > 0) std::memcpy(out, text, n);
    out[n] = 0;
    return out;
}

const char* LastSeparator(const char* path)
{
    return UTF8_FindLastOf(path, '/', '\\');
}
} // namespace

uint32_t MurmurHash3_32(const void* data, size_t length, uint32_t seed)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t h = seed;
    size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i)
    {
        const uint8_t* b = bytes + i * 4;
        uint32_t k = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        h ^= ScrambleBlock(k);
        h = Rotl32(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = bytes + blocks * 4;
    uint32_t k = 0;
    switch (length & 3)
    {
        case 3:
            k |= uint32_t(tail[2]) << 16;
            [[fallthrough]];
        case 2:
            k |= uint32_t(tail[1]) << 8;
            [[fallthrough]];
        case 1:
            k |= tail[0];
            h ^= ScrambleBlock(k);
            break;
        default:
            break;
    }
    h ^= static_cast<uint32_t>(length);
    return FinalMix(h);
}

uint32_t NextPowerOfTwo(uint32_t n)
{
    if (n == 0 || n > 0x80000000u) return 0;
    uint32_t v = n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

char* Support_GetDirectory(const char* path, int extra)
{
    const char* sep = LastSeparator(path);
    if (sep == nullptr) return CopyPrefix("", 0);
    long long length = static_cast<long long>(sep - path) + extra;
    if (length <= 0) return CopyPrefix("", 0);
    // An extra larger than 1 never reaches past the end of the text.
    size_t total = std::strlen(path);
    if (static_cast<unsigned long long>(length) > total) length = static_cast<long long>(total);
    return CopyPrefix(path, static_cast<size_t>(length));
}

char* Support_GetFileName(const char* path)
{
    if (path == nullptr) return CopyPrefix("", 0);
    const char* sep = LastSeparator(path);
    return VM_StrDup(sep == nullptr ? path : sep + 1);
}

char* Support_GetExtension(const char* name)
{
    if (name == nullptr) return CopyPrefix("", 0);
    // Only the file-name part can hold an extension: a '.' in a folder name does not count.
    const char* sep = LastSeparator(name);
    const char* file = sep == nullptr ? name : sep + 1;
    const char* dot = UTF8_FindLastOf(file, '.', '.');
    return VM_StrDup(dot == nullptr ? "" : dot);
}

char* Support_GetDrive(const char* name)
{
    return VM_StrDup(name == nullptr ? "" : name);
}

int Support_ReturnZero()
{
    return 0;
}

bool Support_FileExists(const char* name)
{
    if (name == nullptr) return false;
    return LoadSave_SaveFileExists(name, 0) || LoadSave_BundleFileExists(name);
}
