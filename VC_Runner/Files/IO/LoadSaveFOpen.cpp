/*
 * Serves stdio-style calls from an IBuffer held by the handle, whose position and used size are
 * the state the calls share. LoadSave_fopen either loads the content at once or leaves an open
 * descriptor in the handle, which LoadSaveMaterialise later swaps for a filled buffer. Code that
 * touches the bytes therefore materialises first and takes file->buffer afterwards, because the
 * swap deletes the old buffer. Writes grow the buffer through LoadSaveReserve, and LoadSave_fclose
 * passes the result to LoadSave_WriteFile.
 */
#include "IO/LoadSaveFOpen.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Buffer/IBuffer.h"
#include "Code/Code_StrDup.h"
#include "IO/LoadSave_Files.h"
#include "Platform/MemoryManager.h"

namespace
{
bool LoadSaveModeHas(const char* mode, char letter)
{
    // A null mode has no letters, so LoadSave_fopen sees neither a read nor a write in it and
    // returns null.
    return mode != nullptr && std::strchr(mode, letter) != nullptr;
}

// The open file of the existing content: the bundle's copy first, then the save area's. A negative
// answer when neither can be read.
int LoadSaveOpenExisting(const char* name, int32_t* length)
{
    const int bundle = LoadSave_OpenBundleFile(name, length);
    // Only LOADSAVE_NO_FILE moves the search on to the save area. A bundle file that is there but
    // unreadable ends it with that negative answer.
    return bundle != LOADSAVE_NO_FILE ? bundle : LoadSave_OpenSaveFile(name, length);
}

// The existing content as a buffer that owns the read block. Null when it cannot be read.
IBuffer* LoadSaveReadExisting(const char* name)
{
    int32_t length = 0;
    const int fd = LoadSaveOpenExisting(name, &length);
    uint8_t* block = fd >= 0 ? LoadSave_ReadOpened(fd, length) : nullptr;
    if (block == nullptr) return nullptr;
    IBuffer* buffer = new IBuffer(block, length, buffer_grow, 1, true);
    buffer->m_usedSize = length;
    return buffer;
}

// A read-only binary handle over the open file of the existing content. Null when it cannot be read.
LoadSaveFile* LoadSaveOpenPending(const char* name)
{
    int32_t length = 0;
    const int fd = LoadSaveOpenExisting(name, &length);
    if (fd < 0) return nullptr;
    LoadSaveFile* file = new LoadSaveFile;
    // The empty buffer gives LoadSave_ftell and LoadSave_feof a position to look at before the
    // bytes are read.
    file->buffer = new IBuffer();
    file->pendingFile = fd;
    file->pendingLength = length;
    return file;
}

// Reads a pending handle's bytes into its buffer (the position kept); nothing for a read handle.
void LoadSaveMaterialise(LoadSaveFile* file)
{
    if (file == nullptr || file->pendingFile < 0) return;
    const int32_t length = file->pendingLength;
    uint8_t* block = LoadSave_ReadOpened(file->pendingFile, length);
    // LoadSave_ReadOpened closes the descriptor on success and on failure alike, so it is
    // forgotten before the result is tested. Otherwise LoadSave_fclose would close the same number
    // a second time.
    file->pendingFile = -1;
    if (block == nullptr) return;
    const int32_t position = file->buffer->m_position;
    delete file->buffer;
    file->buffer = new IBuffer(block, length, buffer_grow, 1, true);
    file->buffer->m_usedSize = length;
    file->buffer->m_position = position;
}

// The end of the data.
int32_t LoadSaveEnd(const LoadSaveFile* file)
{
    // While the handle is pending its buffer holds nothing, so the length measured at the open
    // stands for the end. This lets size and end queries answer without reading.
    return file->pendingFile >= 0 ? file->pendingLength : file->buffer->m_usedSize;
}

// Makes room for `need` bytes, doubling so that byte-wise writers stay linear.
bool LoadSaveReserve(IBuffer* buffer, int64_t need)
{
    if (need <= buffer->m_size) return true;
    if (need > INT32_MAX - 1) return false;
    // The new size is the largest of the need, twice the old size and 256, capped at INT32_MAX -
    // 1. A need of 300 on a size of 256 gives 512; a need of 10 on an empty buffer gives 256.
    const int64_t grown = std::min<int64_t>(std::max<int64_t>({need, static_cast<int64_t>(buffer->m_size) * 2, 256}),
                                            INT32_MAX - 1);
    const int32_t position = buffer->m_position;
    buffer->Resize(static_cast<int32_t>(grown));
    buffer->m_position = position;
    return true;
}
} // namespace

LoadSaveFile* LoadSave_fopen(const char* name, const char* mode)
{
    if (name == nullptr || *name == 0) return nullptr;
    const bool read = LoadSaveModeHas(mode, 'r'), append = LoadSaveModeHas(mode, 'a');
    const bool writes = append || LoadSaveModeHas(mode, 'w') || LoadSaveModeHas(mode, '+');
    if (read && !writes && !LoadSaveModeHas(mode, 't')) return LoadSaveOpenPending(name);
    // "r+" and "a" start from the existing content, while "w" starts empty. When nothing can be
    // read, "r+" goes on with an empty buffer but "rt" returns null.
    IBuffer* buffer = (read || append) ? LoadSaveReadExisting(name) : nullptr;
    if (buffer == nullptr && !writes) return nullptr;
    LoadSaveFile* file = new LoadSaveFile;
    file->textMode = LoadSaveModeHas(mode, 't');
    if (buffer != nullptr)
    {
        // The mark stays in the data and only the position passes it, so LoadSave_ftell starts at
        // 3 and a write-back keeps the three bytes.
        if (file->textMode && buffer->m_usedSize > 2 && buffer->m_data[0] == 0xEF && buffer->m_data[1] == 0xBB &&
            buffer->m_data[2] == 0xBF)
            buffer->m_position = 3;
        // Set after the mark test so that appending wins over the position 3.
        if (append) buffer->m_position = buffer->m_usedSize;
    }
    else
        buffer = new IBuffer();
    file->buffer = buffer;
    if (writes)
    {
        file->fileName = VM_StrDup(name);
        file->writable = true;
    }
    return file;
}

LoadSaveFile* LoadSave_fopenBytes(const uint8_t* bytes, int32_t length)
{
    LoadSaveFile* file = new LoadSaveFile;
    file->buffer = new IBuffer(std::max(length, 0), buffer_grow, 1);
    if (bytes != nullptr && length > 0) std::memcpy(file->buffer->m_data, bytes, static_cast<size_t>(length));
    file->buffer->m_usedSize = std::max(length, 0);
    return file;
}

bool LoadSave_fclose(LoadSaveFile* file)
{
    if (file == nullptr) return false;
    bool ok = false;
    // The write needs both the name and the buffer, so it comes before they are released. It
    // happens even if nothing was written through the handle.
    if (file->writable && file->fileName != nullptr)
        ok = LoadSave_WriteFile(file->fileName, file->buffer->m_data, file->buffer->m_usedSize);
    if (file->fileName != nullptr) MemoryManager::Free(file->fileName);
    // Still set only if nothing made the handle read its bytes.
    if (file->pendingFile >= 0) close(file->pendingFile);
    delete file->buffer;
    delete file;
    return ok;
}

int32_t LoadSave_ftell(const LoadSaveFile* file)
{
    return file == nullptr ? 0 : file->buffer->m_position;
}

int32_t LoadSave_fseek(LoadSaveFile* file, int32_t offset, int32_t origin)
{
    if (file == nullptr) return 0;
    // Must precede the LoadSaveEnd call: if the read fails, the end changes from the measured
    // length to that of the empty buffer.
    LoadSaveMaterialise(file);
    int64_t p = file->buffer->m_position;
    const int64_t end = LoadSaveEnd(file);
    switch (origin)
    {
        case 0: p = std::max<int64_t>(offset, 0); break;
        case 1: p = std::max<int64_t>(p + offset, 0); break;
        // With an end of 100, an offset of 10 gives 90 and an offset of -5 is held at 100. The
        // other two origins may go past the end.
        case 2: p = std::clamp<int64_t>(end - offset, 0, end); break;
        default: break;
    }
    file->buffer->m_position = static_cast<int32_t>(std::min<int64_t>(p, INT32_MAX - 1));
    return file->buffer->m_position;
}

int32_t LoadSave_fsize(const LoadSaveFile* file)
{
    return file == nullptr ? 0 : LoadSaveEnd(file);
}

bool LoadSave_feof(const LoadSaveFile* file)
{
    return file == nullptr || file->buffer->m_position >= LoadSaveEnd(file);
}

bool LoadSave_feoln(const LoadSaveFile* file)
{
    if (LoadSave_feof(file)) return true;
    // Reading the pending bytes fills the handle's copy; the handle's content stays what it was.
    LoadSaveMaterialise(const_cast<LoadSaveFile*>(file));
    // Asked again because a failed read leaves no byte at the position to look at.
    if (LoadSave_feof(file)) return true;
    const uint8_t c = file->buffer->m_data[file->buffer->m_position];
    return c == '\r' || c == '\n';
}

int32_t LoadSave_fgetc(LoadSaveFile* file)
{
    if (file == nullptr) return -1;
    LoadSaveMaterialise(file);
    IBuffer* b = file->buffer;
    if (b->m_position >= LoadSaveEnd(file))
    {
        // The bound keeps repeated reads at the end from overflowing the position.
        if (b->m_position < INT32_MAX - 1) ++b->m_position;
        return -1;
    }
    return static_cast<int8_t>(b->m_data[b->m_position++]);
}

size_t LoadSave_freadline(LoadSaveFile* file, std::string* out)
{
    if (file == nullptr) return 0;
    LoadSaveMaterialise(file);
    IBuffer* b = file->buffer;
    const int32_t end = LoadSaveEnd(file);
    int32_t at = std::max(b->m_position, 0);
    const int32_t start = at;
    while (at < end && b->m_data[at] != '\r' && b->m_data[at] != '\n')
        ++at;
    // At a line break nothing is taken and the position stays, so the caller has to step over the
    // break. On "ab\r\ncd" the first call takes 2 bytes, and further calls return 0 until CR and
    // LF are consumed.
    if (at <= start) return 0;
    out->append(reinterpret_cast<const char*>(b->m_data) + start, static_cast<size_t>(at - start));
    b->m_position = at;
    return static_cast<size_t>(at - start);
}

int32_t LoadSave_freadreal(LoadSaveFile* file, double* value)
{
    *value = 0.0;
    if (file == nullptr) return 0;
    LoadSaveMaterialise(file);
    IBuffer* b = file->buffer;
    const int32_t end = LoadSaveEnd(file);
    int32_t p = std::max(b->m_position, 0);
    while (p < end && std::isspace(b->m_data[p]))
        ++p;
    // The white space, line breaks included, stays consumed even when no number follows.
    b->m_position = std::max(b->m_position, p);
    if (p >= end) return 0;
    // The conversion works on a terminated copy, so it never reads past the data.
    char text[512];
    // At most 511 characters reach the conversion.
    const size_t n = std::min<size_t>(sizeof text - 1, static_cast<size_t>(end - p));
    std::memcpy(text, b->m_data + p, n);
    text[n] = 0;
    char* stop = text;
    const double v = std::strtod(text, &stop);
    const int32_t used = static_cast<int32_t>(stop - text);
    if (used == 0) return 0;
    *value = v;
    // The skipped blanks move the position but are not in the result: "  12 " read from 0 leaves
    // the position at 4 and returns 2.
    b->m_position = p + used;
    return used;
}

size_t LoadSave_fread(void* destination, size_t size, size_t count, LoadSaveFile* file)
{
    if (file == nullptr || destination == nullptr || size == 0 || count == 0) return 0;
    LoadSaveMaterialise(file);
    IBuffer* b = file->buffer;
    const int64_t end = LoadSaveEnd(file);
    // Also keeps the subtraction below positive; a position past the end would turn into a huge
    // unsigned count.
    if (b->m_position >= end) return 0;
    // Counts bytes, not elements: size 4 and count 10 with 6 bytes left copies 6 and returns 6.
    const size_t n = static_cast<size_t>(
        std::min<unsigned long long>(static_cast<unsigned long long>(size) * count,
                                     static_cast<unsigned long long>(end - b->m_position)));
    std::memcpy(destination, b->m_data + b->m_position, n);
    b->m_position += static_cast<int32_t>(n);
    return n;
}

size_t LoadSave_fwrite(const void* source, size_t size, size_t count, LoadSaveFile* file)
{
    if (file == nullptr || source == nullptr || size == 0 || count == 0) return 0;
    // A read-only handle accepts writes into its own copy. Its pending bytes are loaded first,
    // since a later load would replace the buffer and lose what was written.
    LoadSaveMaterialise(file);
    // Dividing instead of multiplying keeps the product from overflowing before it is checked.
    if (count > static_cast<size_t>(INT32_MAX) / size) return 0;
    IBuffer* b = file->buffer;
    const int64_t n = static_cast<int64_t>(size * count);
    if (!LoadSaveReserve(b, b->m_position + n)) return 0;
    std::memcpy(b->m_data + b->m_position, source, static_cast<size_t>(n));
    b->m_position += static_cast<int32_t>(n);
    // Overwriting inside the data does not shorten it: 4 bytes written at 2 into 10 leave the
    // position at 6 and the end at 10.
    b->m_usedSize = std::max(b->m_usedSize, b->m_position);
    return static_cast<size_t>(n);
}

size_t LoadSave_fputsLength(LoadSaveFile* file, const char* text, size_t length)
{
    if (file == nullptr || text == nullptr || length == 0) return 0;
    size_t needCr = 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++needCr;
    // Text that needs no change is written directly, without a copy.
    if (needCr == 0) return LoadSave_fwrite(text, 1, length, file);
    std::string converted;
    converted.reserve(length + needCr);
    for (size_t i = 0; i < length; ++i)
    {
        // Looks only at this call's text, so a CR that ended the previous call does not count and
        // the LF gets another. "a\nb\r\n" grows from 5 bytes to 6.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted.push_back('\r');
        converted.push_back(text[i]);
    }
    return LoadSave_fwrite(converted.data(), 1, converted.size(), file);
}

size_t LoadSave_fputs(LoadSaveFile* file, const char* text)
{
    return text == nullptr ? 0 : LoadSave_fputsLength(file, text, std::strlen(text));
}
