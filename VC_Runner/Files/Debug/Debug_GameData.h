// The debugger's game-data export (every code object, object with its events, script, built-in and
// variable name, room creation code and timeline moment, with the code addresses the debugger
// matches against its paused-state replies), the debug-symbol packet, the debug-symbol file the
// game loads beside its data file, and the bounded reading of debugger requests.
#pragma once

#include <cstdint>
#include <vector>

class IBuffer;
class kqSocket;

// A debugger request being read: every read checks the bytes left; the first short read marks the
// request failed and every read after it gives zeroes.
struct DebugRequest
{
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t at = 0;
    bool failed = false;

    int32_t Left() const { return failed ? 0 : size - at; }
    // The next `count` bytes (null, failing the request, when fewer are left).
    const uint8_t* Take(int32_t count);
    uint32_t U32();
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    double F64();
    // True when `count` items of `itemBytes` each can still follow (false fails the request).
    bool Holds(uint32_t count, int32_t itemBytes);
};

// Reads a counted string (u32 n, then n bytes) into a new memory-manager block of n + 1 bytes,
// always zero-terminated; the caller frees it (MemoryManager::Free). Null, failing the request,
// when n bytes are not left.
char* Debug_ReadCountedString(DebugRequest* request);

// Reply words, little-endian, at the buffer's position.
void Debug_PutU16(IBuffer* buffer, uint16_t value);
void Debug_PutU32(IBuffer* buffer, uint32_t value);
void Debug_PutU64(IBuffer* buffer, uint64_t value);
void Debug_PutF32(IBuffer* buffer, float value);
void Debug_PutF64(IBuffer* buffer, double value);
void Debug_PutBytes(IBuffer* buffer, const void* bytes, int32_t length);
// Writes the u32 at `offset` and returns to the position the buffer had.
void Debug_PatchU32(IBuffer* buffer, int32_t offset, uint32_t value);

// Section tags of the export (u32 values, little-endian on the wire) and its version.
constexpr uint32_t DEBUG_TAG_VERSION = 0x5645525F;
constexpr uint32_t DEBUG_TAG_CODE = 0x434F4445;
constexpr uint32_t DEBUG_TAG_OBJECTS = 0x4F424A5F;
constexpr uint32_t DEBUG_TAG_SCRIPTS = 0x53435254;
constexpr uint32_t DEBUG_TAG_FUNCTIONS = 0x46554E43;
constexpr uint32_t DEBUG_TAG_ROOM_CODE = 0x43434F44;
constexpr uint32_t DEBUG_TAG_TIMELINES = 0x544D4C4E;
constexpr uint32_t DEBUG_EXPORT_VERSION = 18;
constexpr int32_t DEBUG_EVENT_TYPE_COUNT = 15;

// The code address the debugger sees for a code object: the first byte of its byte code, 0 for
// native code and for an empty slot.
uint64_t Debug_CodeAddress(int32_t codeIndex);

// The section writers: each appends its section at the buffer's position.
void Debug_WriteCodeNames(IBuffer* buffer);
void Debug_WriteObjects(IBuffer* buffer);
void Debug_WriteScripts(IBuffer* buffer);
void Debug_WriteFunctionNames(IBuffer* buffer);
void Debug_WriteRoomCode(IBuffer* buffer);
void Debug_WriteTimelines(IBuffer* buffer);

// Builds the game-data packet (command 2) or the debug-symbol packet (command 21) from the reply
// buffer's offset 0 and sends it to the client.
void Debug_SendGameData(kqSocket* client, IBuffer* reply);
void Debug_SendKQDebug(kqSocket* client, IBuffer* reply);

// ---- The debug-symbol file (".kqdebug" beside the data file) ----------------------------------

// The data file's container with DBGI (u32 N, N u32 block indices (one per code index; an index
// outside the blocks: none), u32 M, M u32 block offsets from the file's start; a block is u32 W and
// W u32 words: pairs {code offset, source position}), INST (u32 count, count string references: the
// room instances' names) and SCPT (u32 count, count string references: each code entry's source
// text); other chunks are passed over. Kept whole for command 21.
// Takes a copy of the bytes and checks every chunk, count, offset and string against the file; a
// file that fails is refused whole with "Debug symbols refused: <why>\n" and false (the game runs
// without). Accepted, its line tables and source texts go to the code objects built after this
// (Code_SetDebugBlocks, Code_SetSourceTexts).
bool DebugSymbols_Load(const uint8_t* bytes, int32_t length);
// The file beside the data file: the path from its last '.' replaced by ".kqdebug" (none without a
// '.'); a missing file is no error. True when symbols are loaded afterwards.
bool DebugSymbols_LoadBeside(const char* dataFilePath);
// Forgets the file and takes its tables back from the code load.
void DebugSymbols_Free();
// The file as loaded (empty when none).
const std::vector<uint8_t>& DebugSymbols_Bytes();
// Instance name k of the INST list; null when there is no file or no such entry.
const char* DebugSymbols_InstanceName(int32_t k);
