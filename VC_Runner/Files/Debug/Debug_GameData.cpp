/*
 * Builds the two large replies that describe the loaded game to the debugger, decodes its
 * requests, and keeps the debug-symbol file. Requests are read through a cursor whose failure flag
 * stays set, so a caller can do several reads and test once. Replies are written front to back
 * into one buffer, and lengths and counts not known in advance go out as 0 and are patched
 * afterwards. The symbol loader keeps its own copy of the file, checks its chunks, and then lends
 * pointers into that copy to the code tables. Those pointers must be withdrawn before the copy is
 * released or replaced, which is why loading starts by freeing.
 */
#include "Debug/Debug_GameData.h"

#include <cstring>
#include <string>

#include "Buffer/IBuffer.h"
#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Buffer.h"
#include "Debug/Debug_Export.h"
#include "Debug/Debug_NetworkInterface.h"
#include "IO/LoadSave_Files.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Container.h"
#include "TimeLine/TimeLine.h"

namespace
{
// Owns the file image and the tables that point into it. The code tables hold the addresses of
// lineBlocks and sources themselves, so neither vector may be resized or destroyed while they are
// installed.
struct DebugSymbolsState
{
    std::vector<uint8_t> bytes;
    // Into `bytes`: the line-table block of each code index, the instance names, the source texts.
    std::vector<const uint8_t*> lineBlocks;
    std::vector<const char*> instanceNames;
    std::vector<const char*> sources;
};
DebugSymbolsState g_debugSymbols;

// Copies the bytes because a position in a request need not be aligned for a 32-bit read.
uint32_t GameDataReadU32(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// Gives 0 both for no code and for code without a byte-code buffer, so callers can pass a null
// pointer.
uint64_t GameDataCodeAddress(const CCode* code)
{
    return code != nullptr && code->m_pCode != nullptr ? reinterpret_cast<uintptr_t>(code->m_pCode->m_code) : 0;
}

// A count written as 0 and patched with the number of entries once they are written.
class GameDataPatchedCount
{
  public:
    explicit GameDataPatchedCount(IBuffer* buffer) : m_buffer(buffer), m_at(buffer->m_position)
    {
        Debug_PutU32(buffer, 0);
    }
    // Patches when the scope ends, which includes leaving it through continue. With no entries the
    // 0 already written is correct.
    ~GameDataPatchedCount()
    {
        if (m_count > 0) Debug_PatchU32(m_buffer, m_at, m_count);
    }
    void Add() { ++m_count; }
    // A copy would patch the same word a second time with its own count.
    GameDataPatchedCount(const GameDataPatchedCount&) = delete;
    GameDataPatchedCount& operator=(const GameDataPatchedCount&) = delete;

  private:
    IBuffer* m_buffer;
    int32_t m_at;
    uint32_t m_count = 0;
};
} // namespace

// ---- Requests

const uint8_t* DebugRequest::Take(int32_t count)
{
    // Comparing with the bytes left avoids the overflow that at + count could have. With size 10
    // and at 8, asking for 4 fails because only 2 are left, and the position stays at 8. Once
    // failed, each later read fails too.
    if (failed || count < 0 || count > size - at)
    {
        failed = true;
        return nullptr;
    }
    const uint8_t* p = data + at;
    at += count;
    return p;
}

// A failed read gives 0, which a genuine value can also be, so test the failed flag before acting
// on it.
uint32_t DebugRequest::U32()
{
    const uint8_t* p = Take(4);
    return p != nullptr ? GameDataReadU32(p) : 0;
}

uint64_t DebugRequest::U64()
{
    const uint8_t* p = Take(8);
    uint64_t v = 0;
    if (p != nullptr) std::memcpy(&v, p, 8);
    return v;
}

double DebugRequest::F64()
{
    const uint8_t* p = Take(8);
    double v = 0;
    if (p != nullptr) std::memcpy(&v, p, 8);
    return v;
}

// Checks an item count taken from the request before its items are read, and consumes nothing. The
// product needs 64 bits: 0x40000000 items of 8 bytes would wrap to 0 in 32 bits and pass.
bool DebugRequest::Holds(uint32_t count, int32_t itemBytes)
{
    if (!failed && static_cast<uint64_t>(count) * static_cast<uint64_t>(itemBytes) <= static_cast<uint64_t>(Left()))
        return true;
    failed = true;
    return false;
}

// Returns a newly allocated, zero-terminated copy that the caller must release, or null when the
// request is too short. A count of 0 gives an empty string, not null.
char* Debug_ReadCountedString(DebugRequest* request)
{
    const uint32_t n = request->U32();
    // Being no larger than the bytes left, n fits the signed cast, and n + 1 cannot wrap.
    if (request->failed || n > static_cast<uint32_t>(request->Left()))
    {
        request->failed = true;
        return nullptr;
    }
    const uint8_t* bytes = request->Take(static_cast<int32_t>(n));
    auto* text = static_cast<char*>(MemoryManager::Allocate(n + 1, __FILE__, __LINE__, true));
    if (n > 0) std::memcpy(text, bytes, n);
    text[n] = 0;
    return text;
}

// ---- Reply words

void Debug_PutBytes(IBuffer* buffer, const void* bytes, int32_t length)
{
    // The bytes are handed on as they lie in memory, so the words below take the byte order of the
    // host.
    if (length > 0) buffer->WriteRaw(bytes, 1, length);
}
void Debug_PutU16(IBuffer* buffer, uint16_t value)
{
    Debug_PutBytes(buffer, &value, 2);
}
void Debug_PutU32(IBuffer* buffer, uint32_t value)
{
    Debug_PutBytes(buffer, &value, 4);
}
void Debug_PutU64(IBuffer* buffer, uint64_t value)
{
    Debug_PutBytes(buffer, &value, 8);
}
void Debug_PutF32(IBuffer* buffer, float value)
{
    Debug_PutBytes(buffer, &value, 4);
}
void Debug_PutF64(IBuffer* buffer, double value)
{
    Debug_PutBytes(buffer, &value, 8);
}
// Overwrites a word written earlier and then returns to the old position. Without the second seek,
// the next write would land on top of data just after the patched word.
void Debug_PatchU32(IBuffer* buffer, int32_t offset, uint32_t value)
{
    const int32_t end = buffer->m_position;
    buffer->Seek(0, offset);
    Debug_PutU32(buffer, value);
    buffer->Seek(0, end);
}

// ---- The export

uint64_t Debug_CodeAddress(int32_t codeIndex)
{
    // Searches by the stored index, not by place in the list. An unknown index and code without a
    // buffer both give 0.
    for (const CCode* c = g_pCodeList; c != nullptr; c = c->m_pNext)
        if (c->m_index == codeIndex) return GameDataCodeAddress(c);
    return 0;
}

void Debug_WriteCodeNames(IBuffer* buffer)
{
    Debug_PutU32(buffer, static_cast<uint32_t>(g_CodeListCount));
    int32_t written = 0;
    // The limit on written keeps the list from running past the count already sent.
    for (const CCode* c = g_pCodeList; c != nullptr && written < g_CodeListCount; c = c->m_pNext, ++written)
    {
        Debug_PutU32(buffer, static_cast<uint32_t>(c->m_index));
        IBuffer_WriteCountedString(buffer, c->m_pName);
    }
    g_ConsoleOutput.Output("%d code buffers added (%d)\n", written, buffer->m_position);
}

void Debug_WriteObjects(IBuffer* buffer)
{
    GameDataPatchedCount objects(buffer);
    std::vector<int32_t> indices;
    Object_GetIndices(indices);
    for (int32_t index : indices)
    {
        CObject* o = Object_Get(index);
        // Indices without an object are skipped, which is why the object count is patched and not
        // taken from the size of the index list.
        if (o == nullptr) continue;
        Debug_PutU32(buffer, static_cast<uint32_t>(o->m_index));
        Debug_PutU32(buffer, static_cast<uint32_t>(o->m_flags));
        Debug_PutU32(buffer, static_cast<uint32_t>(o->m_spriteIndex));
        Debug_PutU32(buffer, static_cast<uint32_t>(o->m_maskIndex));
        Debug_PutU32(buffer, static_cast<uint32_t>(o->m_depth));
        Debug_PutU32(buffer, static_cast<uint32_t>(o->m_parentIndex));
        IBuffer_WriteCountedString(buffer, o->m_pName);
        // Each object carries one counted list per event type, empty ones included, so the reader
        // knows the type from the list's position.
        for (int32_t type = 0; type < DEBUG_EVENT_TYPE_COUNT; ++type)
        {
            GameDataPatchedCount events(buffer);
            for (const auto& entry : o->m_events)
            {
                // The key holds the type in its upper 32 bits and the event's number within it in
                // the lower 32. Key 0x0000000300000001 is number 1 of type 3. The table is scanned
                // again for each type to group the entries.
                if (static_cast<int32_t>(entry.key >> 32) != type || entry.value == nullptr) continue;
                const CCode* code = entry.value->code;
                Debug_PutU32(buffer, static_cast<uint32_t>(entry.key & 0xFFFFFFFFu));
                // An event without code still gets an entry: index -1, address 0 and a null name.
                Debug_PutU32(buffer, static_cast<uint32_t>(code != nullptr ? code->m_index : -1));
                Debug_PutU64(buffer, GameDataCodeAddress(code));
                IBuffer_WriteCountedString(buffer, code != nullptr ? code->m_pName : nullptr);
                events.Add();
            }
        }
        objects.Add();
    }
}

void Debug_WriteScripts(IBuffer* buffer)
{
    const int32_t count = Script_GetCount();
    Debug_PutU32(buffer, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const CScript* s = Script_GetRecord(i);
        const CCode* code = s != nullptr ? s->m_code : nullptr;
        // A script without code sends only this marker and its name, with no addresses between
        // them.
        if (s == nullptr || s->m_codeIndex == -1)
            Debug_PutU32(buffer, 0xFFFFFFFFu);
        else
        {
            const uint64_t address = GameDataCodeAddress(code);
            // Clearing the top bit turns 0x80000005 into 5 and keeps the value from ever equalling
            // the 0xFFFFFFFF marker.
            Debug_PutU32(buffer, static_cast<uint32_t>(s->m_codeIndex) & 0x7FFFFFFFu);
            Debug_PutU64(buffer, address);
            // The second address is the script's own start inside the shared code buffer. A
            // nonzero address implies that code is not null, so reading its offset here is valid.
            Debug_PutU64(buffer, address != 0 ? address + static_cast<uint64_t>(code->m_scriptFlag) : 0);
        }
        IBuffer_WriteCountedString(buffer, s != nullptr ? s->m_name : nullptr);
    }
}

void Debug_WriteFunctionNames(IBuffer* buffer)
{
    const int32_t count = Code_Function_Count();
    Debug_PutU32(buffer, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const char* name = nullptr;
        Code_Function_GetEntry(i, &name, nullptr, nullptr);
        IBuffer_WriteCountedString(buffer, name);
    }
    GameDataPatchedCount variables(buffer);
    const int32_t names = Code_Variable_MapCount();
    for (int32_t i = 0; i < names; ++i)
    {
        const int32_t slot = DEBUG_GLOBAL_SLOT_BASE + i;
        // Skipped slots leave gaps, so each name travels with its slot number.
        if (!Code_Variable_IsUserSlot(slot)) continue;
        Debug_PutU32(buffer, static_cast<uint32_t>(slot));
        IBuffer_WriteCountedString(buffer, Code_Variable_GetName(slot));
        variables.Add();
    }
    // Passes the size of the whole name map, not the number of entries written, because the limit
    // is compared with slot numbers. After 12 names, slots below 100012 go out as bare numbers.
    Debug_SetNamesSent(names);
}

void Debug_WriteRoomCode(IBuffer* buffer)
{
    const int32_t rooms = Room_GetCount();
    Debug_PutU32(buffer, static_cast<uint32_t>(rooms));
    int32_t k = 0; // instance entries written across the whole section
    for (int32_t r = 0; r < rooms; ++r)
    {
        CRoom* room = Room_Data(r);
        IBuffer_WriteCountedString(buffer, room != nullptr ? Room_GetName(r) : nullptr);
        const CCode* code = room != nullptr && room->m_codeTableIndex >= 0 ? Code_GetObject(room->m_codeTableIndex) : nullptr;
        if (code != nullptr)
        {
            Debug_PutU32(buffer, static_cast<uint32_t>(code->m_index));
            Debug_PutU64(buffer, GameDataCodeAddress(code));
        }
        else
            Debug_PutU32(buffer, 0xFFFFFFFFu);
        // Opened before the test for a missing room, so that such a room still sends an entry
        // count of 0.
        GameDataPatchedCount entries(buffer);
        if (room == nullptr) continue;
        for (const uint8_t* record : room->m_instanceEntries)
        {
            const RoomInstanceEntry e = Room_ReadInstanceEntry(record);
            const CCode* creation = e.creationCode >= 0 ? Code_GetObject(e.creationCode) : nullptr;
            // Entries passed over here do not advance k, so the symbol file's names are matched
            // only against entries that have creation code.
            if (e.id < 0 || creation == nullptr) continue;
            Debug_PutU32(buffer, static_cast<uint32_t>(creation->m_index));
            Debug_PutU64(buffer, GameDataCodeAddress(creation));
            IBuffer_WriteCountedString(buffer, DebugSymbols_InstanceName(k++));
            Debug_PutU32(buffer, static_cast<uint32_t>(e.id));
            entries.Add();
        }
    }
}

void Debug_WriteTimelines(IBuffer* buffer)
{
    const int32_t count = TimeLine_Count();
    Debug_PutU32(buffer, static_cast<uint32_t>(count));
    for (int32_t t = 0; t < count; ++t)
    {
        const CTimeLine* line = TimeLine_Data(t);
        IBuffer_WriteCountedString(buffer, line != nullptr ? TimeLine_GetName(t) : nullptr);
        const int32_t moments = line != nullptr ? line->GetMomentCount() : 0;
        Debug_PutU32(buffer, static_cast<uint32_t>(moments));
        for (int32_t m = 0; m < moments; ++m)
        {
            const TimeLineMomentCode c = line->GetMomentCode(m);
            // A moment holds either a script code or the address of an event, and only the second
            // may be dereferenced. Other moments still send their time, with index -1 and address
            // 0.
            const CCode* code = c != 0 && !TimeLine_IsScriptCode(c) ? reinterpret_cast<const CEvent*>(c)->code : nullptr;
            Debug_PutU32(buffer, static_cast<uint32_t>(line->GetMomentTime(m)));
            Debug_PutU32(buffer, static_cast<uint32_t>(code != nullptr ? code->m_index : -1));
            Debug_PutU64(buffer, GameDataCodeAddress(code));
        }
    }
}

void Debug_SendGameData(kqSocket* client, IBuffer* reply)
{
    reply->Seek(0, 0);
    Debug_PutU32(reply, DEBUG_PACKET_MAGIC);
    // Placeholder for the packet length at offset 4. It is patched at the end and counts the whole
    // packet, the magic word included.
    Debug_PutU32(reply, 0);
    Debug_PutU32(reply, 2);
    Debug_PutU32(reply, DEBUG_TAG_VERSION);
    Debug_PutU32(reply, DEBUG_EXPORT_VERSION);
    Debug_PutU32(reply, static_cast<uint32_t>(Debug_PlatformCode()));
    Debug_PutU32(reply, DEBUG_TAG_CODE);
    Debug_WriteCodeNames(reply);
    Debug_PutU32(reply, DEBUG_TAG_OBJECTS);
    Debug_WriteObjects(reply);
    Debug_PutU32(reply, DEBUG_TAG_SCRIPTS);
    Debug_WriteScripts(reply);
    Debug_PutU32(reply, DEBUG_TAG_FUNCTIONS);
    Debug_WriteFunctionNames(reply);
    Debug_PutU32(reply, DEBUG_TAG_ROOM_CODE);
    Debug_WriteRoomCode(reply);
    Debug_PutU32(reply, DEBUG_TAG_TIMELINES);
    Debug_WriteTimelines(reply);
    const int32_t length = reply->m_position;
    Debug_PatchU32(reply, 4, static_cast<uint32_t>(length));
    Debug_SendBytes(client, reply->m_data, length);
}

void Debug_SendKQDebug(kqSocket* client, IBuffer* reply)
{
    reply->Seek(0, 0);
    Debug_PutU32(reply, DEBUG_PACKET_MAGIC);
    Debug_PutU32(reply, 0);
    const std::vector<uint8_t>& file = g_debugSymbols.bytes;
    // The file follows the 8-byte header unchanged, so 100 bytes of symbols make a packet of 108.
    // Without symbols a single 0 word follows, and the packet is 12 bytes.
    if (!file.empty())
        Debug_PutBytes(reply, file.data(), static_cast<int32_t>(file.size()));
    else
        Debug_PutU32(reply, 0);
    const int32_t length = reply->m_position;
    Debug_PatchU32(reply, 4, static_cast<uint32_t>(length));
    g_ConsoleOutput.Output("Debug_SendKQDebug: packet size %d\n", length);
    Debug_SendBytes(client, reply->m_data, length);
}

// ---- The debug-symbol file

namespace
{
// Drops everything read so far. It is called only before the tables are lent to the code side, so
// there is nothing to withdraw. It returns false so that a caller can report and leave in one
// statement.
bool DebugSymbolsRefuse(const std::string& why)
{
    g_ConsoleOutput.Output("Debug symbols refused: %s\n", why.c_str());
    g_debugSymbols = DebugSymbolsState{};
    return false;
}

// A list of string references (INST, SCPT): every text inside the file.
bool DebugSymbolsReadTexts(const DataChunk& chunk, std::vector<const char*>* out)
{
    DataList list;
    if (!chunk.ReadList(0, &list)) return false;
    for (uint32_t i = 0; i < list.count; ++i)
    {
        const char* text = nullptr;
        // On failure the texts already read stay in the output list, so callers pass a local list
        // and discard it.
        if (!list.StringAt(i, &text)) return false;
        out->push_back(text);
    }
    return true;
}
} // namespace

bool DebugSymbols_Load(const uint8_t* bytes, int32_t length)
{
    // Earlier symbols go first, so a refused file leaves none loaded.
    DebugSymbols_Free();
    if (bytes == nullptr || length < 9) return DebugSymbolsRefuse("the file is too short");
    g_debugSymbols.bytes.assign(bytes, bytes + length);
    // Parses the kept copy and not the caller's bytes, so the pointers collected below stay valid
    // after the caller frees its image.
    const DataFile file(g_debugSymbols.bytes.data(), g_debugSymbols.bytes.size());
    if (!Runner_CheckForm(file)) return DebugSymbolsRefuse(file.Error());
    DataChunkWalk walk(file);
    DataChunk chunk;
    std::vector<const char*> sources;
    while (walk.Next(&chunk))
    {
        g_NullOutput.Output("Process Chunk: %s   %d\n", chunk.TagText().text, chunk.size);
        if (chunk.tag == Runner_Tag("DBGI"))
        {
            DataList indices, offsets;
            // The second list starts right after the first, which takes a count word and 4 bytes
            // per entry: with 3 indices it begins at 4 + 12 = 16.
            if (!chunk.ReadList(0, &indices) || !chunk.ReadList(4 + indices.count * 4, &offsets))
                return DebugSymbolsRefuse("DBGI: " + file.Error());
            std::vector<const uint8_t*> blocks(offsets.count);
            for (uint32_t j = 0; j < offsets.count; ++j)
            {
                const uint32_t at = offsets.At(j);
                uint32_t words = 0;
                // A block is a word count followed by that many words, which must be even. At
                // offset 100 with 6 words, bytes 104 to 127 must lie in the file. The 64-bit sums
                // keep a large offset from wrapping past the check.
                if (!file.ReadU32(at, &words) || words % 2 != 0 || !file.Contains(uint64_t{at} + 4, uint64_t{words} * 4))
                    return DebugSymbolsRefuse("DBGI: a line table outside the file");
                blocks[j] = file.Base() + at;
            }
            g_debugSymbols.lineBlocks.assign(indices.count, nullptr);
            // The first list gives a block number for each code index. Numbers 1, 0 and 7 with two
            // blocks give code 0 the second block, code 1 the first, and code 2 none.
            for (uint32_t i = 0; i < indices.count; ++i)
                if (indices.At(i) < offsets.count) g_debugSymbols.lineBlocks[i] = blocks[indices.At(i)];
        }
        else if (chunk.tag == Runner_Tag("INST"))
        {
            std::vector<const char*> names;
            if (!DebugSymbolsReadTexts(chunk, &names)) return DebugSymbolsRefuse("INST: " + file.Error());
            g_debugSymbols.instanceNames.assign(names.begin(), names.end());
        }
        else if (chunk.tag == Runner_Tag("SCPT"))
        {
            if (!DebugSymbolsReadTexts(chunk, &sources)) return DebugSymbolsRefuse("SCPT: " + file.Error());
        }
    }
    // Next returns false at the end and also on a damaged chunk, so the two must be told apart
    // here.
    if (walk.Failed()) return DebugSymbolsRefuse(file.Error());
    g_debugSymbols.sources = std::move(sources);
    // The tables are lent only after the whole file has been accepted, so the code side never
    // holds pointers from a refused file.
    Code_SetDebugBlocks(g_debugSymbols.lineBlocks.data(), static_cast<int32_t>(g_debugSymbols.lineBlocks.size()));
    if (!g_debugSymbols.sources.empty())
        Code_SetSourceTexts(g_debugSymbols.sources.data(), static_cast<int32_t>(g_debugSymbols.sources.size()));
    return true;
}

bool DebugSymbols_LoadBeside(const char* dataFilePath)
{
    DebugSymbols_Free();
    if (dataFilePath == nullptr) return false;
    std::string path = dataFilePath;
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // The dot must belong to the file name. "my.dir/game" is turned down because its only dot
    // comes before the last slash, while "my.dir/game.bin" becomes "my.dir/game.kqdebug".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    path = path.substr(0, dot) + ".kqdebug";
    if (!LoadSave_BundleFileExists(path.c_str()) && !LoadSave_SaveFileExists(path.c_str())) return false;
    int32_t length = 0;
    uint8_t* image = LoadSave_ReadFile(path.c_str(), &length);
    if (image == nullptr) return false;
    const bool loaded = DebugSymbols_Load(image, length);
    // The image can be released whether or not loading succeeded, because the loader works on its
    // own copy.
    MEM_FREE(image);
    return loaded;
}

void DebugSymbols_Free()
{
    // The code side is told to let go first. Clearing the state earlier would leave it with
    // pointers to freed memory.
    if (!g_debugSymbols.lineBlocks.empty()) Code_SetDebugBlocks(nullptr, 0);
    if (!g_debugSymbols.sources.empty()) Code_SetSourceTexts(nullptr, 0);
    g_debugSymbols = DebugSymbolsState{};
}

// The reference stays valid, but loading or freeing symbols changes its contents. It is empty
// while none are loaded.
const std::vector<uint8_t>& DebugSymbols_Bytes()
{
    return g_debugSymbols.bytes;
}

const char* DebugSymbols_InstanceName(int32_t k)
{
    // Also covers the case of no symbols, where the table is empty and each k gives null.
    if (k < 0 || k >= static_cast<int32_t>(g_debugSymbols.instanceNames.size())) return nullptr;
    return g_debugSymbols.instanceNames[static_cast<size_t>(k)];
}
