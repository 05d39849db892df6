#include "Support/Support_FileName.h"

#include <cstring>

#include "Code/Code_StrDup.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_UTF8.h"

namespace
{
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
