// The game data file's code chunks: CODE (the code entries and their byte code), VARI (every
// variable name code uses) and FUNC (every function name). In the file each reference site of a
// name holds a link to the next site of the same name; loading replaces the links with run-time
// ids (variable slot ids, function ids), in place in the file image. Old-format byte code also gets
// its opcodes renumbered. The formats are the new ones when the header's version is above 14.
//
// Reference sites may only lie inside the CODE chunk's body, on 4-byte steps from its start; a
// chain that leaves it, or a count that the bytes it describes cannot hold, fails the load with the
// reason as the file's error. An unknown name ends the process with status 1.
//
// The image the passes read must be writable memory: these readers patch it.
#pragma once

#include <cstdint>

#include "Runner/Runner_Container.h"

// The counts the new VARI format carries (0 for the old format and for a VARI body under 32
// bytes). The local count sizes the locals of calls through function objects.
struct VariableChunkCounts
{
    int32_t globalCount = 0;
    int32_t instanceCount = 0; // 0 in the file reads as 2
    int32_t localCount = 0;
};
extern VariableChunkCounts g_VariableChunkCounts;
void Runner_ClearVariableChunkCounts();

// The bytes reference sites may patch: the CODE chunk's body (empty when the file has no CODE).
struct CodeSiteArea
{
    uint8_t* image = nullptr; // the file image
    uint32_t begin = 0;       // file offset of the CODE body
    uint32_t end = 0;         // file offset just past it
};

// VARI, both formats. A new-format body under 32 bytes sizes empty variable tables and defines no
// names; an old-format body is read as far as whole 12-byte records remain, however short. The
// slot of each record goes into every site of its chain. False when the chunk is malformed.
bool VARI_Load(const DataChunk& chunk, const CodeSiteArea& code, bool newFormat);
bool VARI_LoadOld(const DataChunk& chunk, const CodeSiteArea& code);

// FUNC, both formats: every name resolved with Code_Function_Find (scripts, extensions,
// built-ins), the id stored in every site of its chain. False when the chunk is malformed.
bool FUNC_Load(const DataChunk& chunk, const CodeSiteArea& code, bool newFormat);
bool FUNC_LoadOld(const DataChunk& chunk, const CodeSiteArea& code);

// CODE: walks every entry's byte code; old-format instruction words get their opcodes renumbered
// (Code_NewOpcode). False when the chunk is malformed.
bool Code_PrepareBytecode(const DataChunk& chunk, bool newFormat);

// An old-format instruction word in the new numbering: the opcode's low 5 bits through the
// old-to-new table (its top 3 bits stay); the old compare opcodes 0x11..0x16 all become 0x15 with
// the compare kind (old opcode - 0x10) in bits 8..15.
uint32_t Code_NewOpcode(uint32_t oldWord);

// Bytes of operand data after an instruction word with bit 30 set, by its first type (bits
// 16..19): 8 for types 0 and 3, 4 for types 1, 2 and 4 to 7, none for the others.
uint32_t Code_OperandSize(uint32_t word);

// Hands the CODE entries the header pass found to the code objects (g_CodeLoad: the entry
// list, its format and the image); nothing without a CODE chunk. Run at the end of the header pass.
void Runner_BindCodeEntries();

// Installs the readers: VARI in the header pass, CODE and FUNC in the chunk pass. VARI waits for
// the end of the header pass's walk (the header, which selects its format, and the CODE body may
// come after it); FUNC for the end of the chunk pass's walk (its names include the scripts).
void Runner_InstallCodeChunkReaders();
