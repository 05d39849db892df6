/*
 * Feeds the game's sound data to the KQAL library from two sources: chunks met while the game
 * loads, and separate group files loaded on request. The chunk readers unwrap a chunk for the
 * Audio_Load functions, which walk a counted list of offsets and make one library call per
 * position, because ids depend on that order. For a group file, Audio_GroupLoad builds a request,
 * Audio_LoadGroupFile reads the file and lists the request, and Audio_LoadAudioChunk unlists it
 * and binds the entries. Offsets in chunks count from the start of the game file, those in a group
 * file from the start of its own block.
 */
#include <cstdio>
#include <cstring>

#include "IO/LoadSave_Files.h"
#include "KQAL/src/KQAL.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Runner/Runner_Load.h"
#include "Sound/Audio_Interface.h"

// Head of a list linked through `next`, newest first. Audio_LoadGroupFile pushes a request here
// with its block already read; Audio_LoadAudioChunk takes it off and frees it.
AudioGroupLoadRequest* g_AudioGroupRequests = nullptr;

namespace
{
// The last field read is the four-byte duration at 36, so 36 + 4 = 40 bytes must be present.
constexpr size_t kAudioAssetsSoundEntrySize = 40;
constexpr uint32_t kAudioAssetsAudoTag = Runner_Tag("AUDO");
// The group file: 8 ignored bytes, the chunk tag, its size, the entry count, the offsets.
constexpr size_t kAudioAssetsGroupHeader = 16;

// Copies the bytes instead of casting the pointer, as nothing guarantees that `at` is aligned. The
// value is taken in the machine's own byte order, and the caller must have checked that four bytes
// are there.
uint32_t AudioAssetsU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// The number of entries of a counted offset list at `body`, or -1 (with a console line) when the
// list does not fit in `size` bytes.
int64_t AudioAssetsCount(const uint8_t* body, size_t size, const char* what)
{
    if (body == nullptr || size < 4)
    {
        g_ConsoleOutput.Output("%s: the chunk is too short for its count\n", what);
        return -1;
    }
    // Held in 64 bits so that the product below cannot wrap: 0x40000000 times 4 would be 0 in 32
    // bits and would pass. With a size of 12, a count of 2 needs 2 * 4 + 4 = 12 bytes and fits; a
    // count of 3 needs 16 and is refused.
    const uint64_t count = AudioAssetsU32(body);
    if (count * 4 + 4 > size)
    {
        g_ConsoleOutput.Output("%s: %llu entries do not fit in a chunk of %zu bytes\n", what,
                               static_cast<unsigned long long>(count), size);
        return -1;
    }
    return static_cast<int64_t>(count);
}

// Whether the record of `length` bytes at file offset `offset` lies inside the chunk body: a record
// past the body's end would be read from the chunks after it.
bool AudioAssetsInBody(const uint8_t* body, size_t bodySize, const uint8_t* file, uint32_t offset, size_t length)
{
    // Turns the body's position into a file offset, so both pointers must belong to the same
    // block. With a body of 200 bytes at offset 1000, a 40-byte record may start at 1160 at the
    // latest, since 1160 + 40 = 1200.
    const uint64_t start = static_cast<uint64_t>(body - file);
    return offset >= start && static_cast<uint64_t>(offset) + length <= start + bodySize;
}

// The zero-terminated text at `offset` of the file: null for offset 0; false when it does not end
// inside the file.
bool AudioAssetsText(const uint8_t* file, size_t fileSize, uint32_t offset, const char** text)
{
    *text = nullptr;
    if (offset == 0) return true;
    // The search stops at the end of the file, so whoever later reads the text up to its zero
    // stays inside. The text is not copied: the pointer is good only as long as the file's memory.
    if (offset >= fileSize || std::memchr(file + offset, 0, fileSize - offset) == nullptr) return false;
    *text = reinterpret_cast<const char*>(file + offset);
    return true;
}

// The audio entry at `offset` of `base` (null for offset 0 or an entry that runs past `size`, the
// latter with a console line).
const void* AudioAssetsEntry(const uint8_t* base, size_t size, uint32_t offset, int32_t index, const char* what)
{
    if (offset == 0) return nullptr;
    // The first test has to come first, because the second reads the length word it covers. An
    // entry is that word plus as many bytes as it says: at offset 100 with a length of 50 it ends
    // at 154, so `size` must be at least 154.
    if (static_cast<uint64_t>(offset) + 4 > size ||
        static_cast<uint64_t>(offset) + 4 + AudioAssetsU32(base + offset) > size)
    {
        g_ConsoleOutput.Output("%s: audio entry %d lies outside its data\n", what, index);
        return nullptr;
    }
    return base + offset;
}

// Binds every audio entry of a counted offset list (offsets from `base`) to the group.
void AudioAssetsBindEntries(const uint8_t* list, int64_t count, const uint8_t* base, size_t size, int32_t group,
                            const char* what)
{
    for (int64_t i = 0; i < count; ++i)
    {
        // AudioAssetsCount has already shown that the whole list is there. A null entry is still
        // passed to the library under its own number, so one bad offset does not move the entries
        // after it.
        const uint32_t offset = AudioAssetsU32(list + 4 + i * 4);
        const void* entry = AudioAssetsEntry(base, size, offset, static_cast<int32_t>(i), what);
        Audio_CheckResult(KQAL_AssetSetData(group, static_cast<int32_t>(i), entry));
    }
}

// The placeholder of a missing (or unreadable) sound entry: it keeps the numbering of the others.
AudioAssetDesc AudioAssetsPlaceholder()
{
    return AudioAssetDesc{"unused", nullptr, 102, 1.0f, -1, -1, -1.0f};
}

// Fills `desc` from the 40-byte entry at `offset`. On false some fields may already be
// overwritten, so the caller has to reset the description. The name points into the file and the
// path into the caller's buffer; both must outlive the use of `desc`. The words at 8, 16 and 24 of
// the entry are not read.
bool AudioAssetsReadSound(const uint8_t* file, size_t fileSize, uint32_t offset, AudioAssetDesc* desc, char* path,
                          size_t pathSize)
{
    if (static_cast<uint64_t>(offset) + kAudioAssetsSoundEntrySize > fileSize) return false;
    const uint8_t* entry = file + offset;
    const char* fileName = nullptr;
    if (!AudioAssetsText(file, fileSize, AudioAssetsU32(entry), &desc->name)) return false;
    // The library refuses a sound without a name, which would shift the ids of the sounds after it.
    if (desc->name == nullptr) desc->name = "";
    desc->kind = static_cast<int32_t>(AudioAssetsU32(entry + 4));
    std::memcpy(&desc->gain, entry + 20, sizeof(float));
    std::memcpy(&desc->groupId, entry + 28, sizeof(int32_t));
    std::memcpy(&desc->groupIndex, entry + 32, sizeof(int32_t));
    std::memcpy(&desc->duration, entry + 36, sizeof(float));
    desc->path = nullptr;
    // Only this kind gets a path; for the others the word at 12 is ignored. The buffer is shared
    // by all entries of a load, so it is zeroed to keep an earlier path from showing through. A
    // file name offset of 0 therefore gives an empty path, not a null one.
    if (desc->kind == 100)
    {
        if (!AudioAssetsText(file, fileSize, AudioAssetsU32(entry + 12), &fileName)) return false;
        std::memset(path, 0, pathSize);
        if (fileName != nullptr) LoadSave_BundleFileName(path, pathSize, fileName);
        desc->path = path;
    }
    return true;
}

// The chunk readers run while the game loads, outside any script: a library error is reported on
// the console and the load goes on, as for an unreadable entry (a sound whose entry was unreadable
// has no data to bind).
bool AudioAssetsSondReader(const DataChunk& chunk)
{
    AudioResultLogOnlyScope logOnly;
    // With audio disabled the load returns false without reading anything; the second operand
    // turns that into success, so a game without audio does not count the chunk as failed. The
    // other two readers do the same.
    return Audio_LoadSounds(chunk.Body(), chunk.size, chunk.file->Base(), chunk.file->Size()) || g_AudioDisabled;
}

bool AudioAssetsAgrpReader(const DataChunk& chunk)
{
    AudioResultLogOnlyScope logOnly;
    return Audio_LoadGroups(chunk.Body(), chunk.size, chunk.file->Base(), chunk.file->Size()) || g_AudioDisabled;
}

bool AudioAssetsAudoReader(const DataChunk& chunk)
{
    AudioResultLogOnlyScope logOnly;
    // The audio data of the game file belongs to group 0. That group has no file of its own, which
    // is why Audio_GroupLoad turns it down.
    return Audio_LoadAudioData(chunk.Body(), chunk.size, chunk.file->Base(), chunk.file->Size(), 0) ||
           g_AudioDisabled;
}

// Frees the name and the request but not `block`: the caller has either taken the block over or
// never got one.
void AudioAssetsFreeRequest(AudioGroupLoadRequest* request)
{
    MemoryManager::Free(request->fileName);
    delete request;
}
} // namespace

// ---- Chunk readers

bool Audio_LoadSounds(const uint8_t* body, size_t bodySize, const uint8_t* file, size_t fileSize)
{
    if (g_AudioDisabled) return false;
    const int64_t count = AudioAssetsCount(body, bodySize, "Audio_LoadSounds");
    if (count < 0) return false;
    char path[1024];
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t offset = AudioAssetsU32(body + 4 + i * 4);
        AudioAssetDesc desc = AudioAssetsPlaceholder();
        // Offset 0 is an intentional gap and keeps the placeholder without a console line.
        // Otherwise the entry must lie in the chunk body before any of it is read, while its texts
        // may be anywhere in the file.
        if (offset != 0 && (!AudioAssetsInBody(body, bodySize, file, offset, kAudioAssetsSoundEntrySize) ||
                            !AudioAssetsReadSound(file, fileSize, offset, &desc, path, sizeof(path))))
        {
            g_ConsoleOutput.Output("Audio_LoadSounds: sound entry %lld lies outside the game data\n",
                                   static_cast<long long>(i));
            // The failed read may have left a half-filled description, so it is replaced as a
            // whole.
            desc = AudioAssetsPlaceholder();
        }
        int32_t index = -1;
        Audio_CheckResult(KQAL_AssetCreate(&desc, &index));
    }
    return true;
}

bool Audio_LoadGroups(const uint8_t* body, size_t bodySize, const uint8_t* file, size_t fileSize)
{
    if (g_AudioDisabled) return false;
    const int64_t count = AudioAssetsCount(body, bodySize, "Audio_LoadGroups");
    if (count < 0) return false;
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t offset = AudioAssetsU32(body + 4 + i * 4);
        const char* name = "unused";
        if (offset != 0)
        {
            // A group record is a single word, the offset of its name. Both range tests stand
            // before the read of that word.
            if (!AudioAssetsInBody(body, bodySize, file, offset, 4) || static_cast<uint64_t>(offset) + 4 > fileSize ||
                !AudioAssetsText(file, fileSize, AudioAssetsU32(file + offset), &name))
            {
                g_ConsoleOutput.Output("Audio_LoadGroups: group entry %lld lies outside the game data\n",
                                       static_cast<long long>(i));
                // AudioAssetsText clears `name` before it can fail, so the default has to be put
                // back.
                name = "unused";
            }
        }
        int32_t index = -1;
        Audio_CheckResult(KQAL_GroupCreate(name, &index));
    }
    return true;
}

bool Audio_LoadAudioData(const uint8_t* body, size_t bodySize, const uint8_t* file, size_t fileSize, int32_t group)
{
    if (g_AudioDisabled) return false;
    const int64_t count = AudioAssetsCount(body, bodySize, "Audio_LoadAudioData");
    if (count < 0) return false;
    AudioAssetsBindEntries(body, count, file, fileSize, group, "Audio_LoadAudioData");
    return true;
}

bool Audio_InstallChunkReaders()
{
    // Each result is kept in its own variable so that all three readers are registered even when
    // one is refused; chaining the calls with && would stop at the first failure.
    const bool sounds = Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SOND"), AudioAssetsSondReader);
    const bool groups = Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("AGRP"), AudioAssetsAgrpReader);
    const bool data = Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("AUDO"), AudioAssetsAudoReader);
    return sounds && groups && data;
}

// ---- Group files

bool Audio_BindGroupFile(const uint8_t* block, size_t size, int32_t group)
{
    // The size test protects the reads at 8 and 12. The chunk size at 12 is only tested for zero;
    // the list is measured against the real block instead. A block of 28 bytes leaves 12 after the
    // header, room for the count and 2 offsets.
    if (block == nullptr || size < kAudioAssetsGroupHeader || AudioAssetsU32(block + 8) != kAudioAssetsAudoTag ||
        AudioAssetsU32(block + 12) == 0)
        return false;
    const uint8_t* list = block + kAudioAssetsGroupHeader;
    const int64_t count = AudioAssetsCount(list, size - kAudioAssetsGroupHeader, "Audio_LoadAudioChunk");
    if (count < 0) return false;
    AudioAssetsBindEntries(list, count, block, size, group, "Audio_LoadAudioChunk");
    return true;
}

// Takes over the request whatever the outcome: it is freed on a failed read, and otherwise by
// Audio_LoadAudioChunk before this returns. The caller must not touch it afterwards. True means
// that the file was read, not that its contents were accepted.
bool Audio_LoadGroupFile(AudioGroupLoadRequest* request)
{
    int32_t length = 0;
    uint8_t* block = LoadSave_ReadBundleFile(request->fileName, &length);
    if (block == nullptr)
    {
        std::printf("Failed to load %s\n", request->fileName);
        AudioAssetsFreeRequest(request);
        return false;
    }
    request->block = block;
    request->blockSize = length;
    request->state = 2;
    request->next = g_AudioGroupRequests;
    g_AudioGroupRequests = request;
    Audio_LoadAudioChunk();
    return true;
}

void Audio_LoadAudioChunk()
{
    // Points at the pointer that leads to the current request, so the head and a middle element
    // are unlinked alike. With A skipped and B ready, `link` addresses A's `next`, which then
    // receives B's `next`; `link` stays where it is, and the request after B is looked at next.
    AudioGroupLoadRequest** link = &g_AudioGroupRequests;
    while (*link != nullptr)
    {
        AudioGroupLoadRequest* request = *link;
        if (request->state != 2)
        {
            link = &request->next;
            continue;
        }
        // The request leaves the list before anything of it is bound: a raised library error must
        // not leave it behind.
        *link = request->next;
        // Everything needed later is copied out first, because the request and its name are freed
        // before the binding. The name is kept for the error message only and is cut at 127
        // characters.
        uint8_t* block = request->block;
        const size_t size = static_cast<size_t>(request->blockSize);
        const int32_t group = request->group;
        char fileName[128];
        std::snprintf(fileName, sizeof(fileName), "%s", request->fileName);
        AudioAssetsFreeRequest(request);
        // The entries are bound in place: from here on the block is the library's.
        if (Audio_BindGroupFile(block, size, group))
            Audio_CheckResult(KQAL_GroupLoadData(group, block));
        else
        {
            // A block too short for its header ends up here as well, so each word is read only if
            // present: a file of 12 bytes shows its id and a size of 0.
            const uint32_t id = size >= 12 ? AudioAssetsU32(block + 8) : 0;
            const uint32_t chunkSize = size >= 16 ? AudioAssetsU32(block + 12) : 0;
            std::printf("Format error loading %s, id=%08x, size=%08x\n", fileName, id, chunkSize);
            // Audio_BindGroupFile returns false only before it binds the first entry, so nothing
            // points into the block and it can be freed here.
            MemoryManager::Free(block);
        }
    }
}

// ---- Group wrappers

bool Audio_GroupLoad(int32_t group)
{
    if (!Audio_CallAllowed("Audio_GroupLoad")) return false;
    int32_t count = 0;
    Audio_CheckResult(KQAL_GroupGetCount(&count));
    if (group == 0 || group >= count) return false;
    int32_t state = 0;
    // A failure has to end the call here: `state` starts at 0, the value that begins a load below.
    if (Audio_CheckResult(KQAL_GroupGetLoadState(group, &state)) != KQAL_OK) return false;
    if (state == 0)
    {
        char name[128];
        std::snprintf(name, sizeof(name), "audiogroup%d.dat", group);
        AudioGroupLoadRequest* request = new AudioGroupLoadRequest();
        // The extra byte is for the closing zero: "audiogroup3.dat" has 15 characters and takes 16
        // bytes. The copy comes from MemoryManager because AudioAssetsFreeRequest gives it back
        // there.
        const size_t length = std::strlen(name) + 1;
        request->fileName = static_cast<char*>(MemoryManager::AllocateBlock(length, false));
        std::memcpy(request->fileName, name, length);
        request->group = group;
        return Audio_LoadGroupFile(request);
    }
    const char* name = "";
    Audio_CheckResult(KQAL_GroupGetName(group, &name));
    const char* what = state == 1   ? "currently loading"
                       : state == 2 ? "already loaded"
                       : state == 3 ? "currently unloading"
                                    : "in an unknown state";
    g_ConsoleOutput.Output("audio_group_load() -> Group '%s' is %s\n", name != nullptr ? name : "", what);
    return false;
}

bool Audio_GroupUnload(int32_t group)
{
    if (!Audio_CallAllowed("Audio_GroupUnload")) return false;
    return Audio_CheckResult(KQAL_GroupUnload(group)) == KQAL_OK;
}

bool Audio_GroupIsLoaded(int32_t group)
{
    if (!Audio_CallAllowed("Audio_GroupIsLoaded")) return false;
    int32_t state = 0;
    Audio_CheckResult(KQAL_GroupGetLoadState(group, &state));
    // Only a finished load counts: a group that is still loading (1) or unloading (3) gives false.
    return state == 2;
}

double Audio_GroupGetLoadProgress(int32_t group)
{
    if (!Audio_CallAllowed("Audio_GroupGetLoadProgress")) return 0.0;
    double progress = 0.0;
    Audio_CheckResult(KQAL_GroupGetLoadProgress(group, &progress));
    return progress;
}

const char* Audio_GroupGetName(int32_t group)
{
    const char* name = "<undefined>";
    if (!Audio_CallAllowed("Audio_GroupGetName")) return name;
    Audio_CheckResult(KQAL_GroupGetName(group, &name));
    // A refused call and a null name end in the same text, so the caller is never handed null.
    return name != nullptr ? name : "<undefined>";
}

void Audio_GroupStopAll(int32_t group)
{
    if (!Audio_CallAllowed("Audio_GroupStopAll")) return;
    Audio_CheckResult(KQAL_GroupStopAll(group));
}

float Audio_GroupGetGain(int32_t group)
{
    if (!Audio_CallAllowed("Audio_GroupGetGain")) return 0.0f;
    float gain = 0.0f;
    Audio_CheckResult(KQAL_GroupGetGain(group, &gain));
    return gain;
}

void Audio_GroupSetGain(int32_t group, int32_t timeMs, float gain)
{
    if (!Audio_CallAllowed("Audio_GroupSetGain")) return;
    Audio_CheckResult(KQAL_GroupSetGain(group, timeMs, gain));
}

std::vector<int32_t> Audio_GroupGetAssetIds(int32_t group)
{
    if (!Audio_CallAllowed("Audio_GroupGetAssetIds")) return {};
    return Audio_ListIds(group, KQAL_GroupGetAssetCount, KQAL_GroupGetAssetIds);
}
