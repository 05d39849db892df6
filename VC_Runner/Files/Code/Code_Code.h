// Code objects: the runtime object for one code index of the data file (an event, room or instance
// creation code, a timeline moment, a script, a global or game-end script), bound either to the
// compiled game's function of the same index or to the entry's byte code; the global list of live
// code objects, the code table that room creation code is kept in, running code, and the factories
// of method and locals objects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Code/Code_Value.h"

class QFLObject;
class VMBuffer;
struct CompiledFunctionEntry;

enum CodeKind : int32_t
{
    CODE_KIND_CODE = 1,
    CODE_KIND_CODE_FORM2 = 2, // made with the second-form flag; runs like CODE_KIND_CODE
    CODE_KIND_CONSTANT = 3,   // running it yields the stored constant value
};

// Bit 31 of a code index argument: kept in the flags, removed from the index.
constexpr uint32_t CODE_INDEX_FLAG = 0x80000000u;

class CCode
{
  public:
    // Binds code index `index` (bit 31 removed) by the load state and links the object at the head
    // of the global list. Form non-zero gives kind 2, zero kind 1.
    CCode(int32_t index, int32_t form);
    // Unlinks the object from the global list unless detached; frees its buffers.
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* m_pNext = nullptr; // link of the global list
    int32_t m_kind = CODE_KIND_CODE;
    uint8_t m_valid = 1;
    const char* m_pText = nullptr;           // source text; "" for compiled code
    QFLObject* m_pStaticStruct = nullptr;    // the static struct of the function (made on first use)
    void* m_reserved[6] = {};                // cleared; later users take them
    RValue m_constant = RValue::MakeUnset(); // the value a constant object yields
    VMBuffer* m_pCode = nullptr;             // byte code; null for compiled code
    VMBuffer* m_pDebugInfo = nullptr;        // line table from the debug-symbol file
    const char* m_pTextCopy = nullptr;       // the text again, for the interpreter
    const char* m_pName = nullptr;           // symbol name, owned by the data file or the compiled table
    int32_t m_index = 0;                     // code index
    // The compiled function of this index; null for byte code. Set by whoever binds the object.
    const CompiledFunctionEntry* m_pCompiled = nullptr;
    bool m_detached = false; // when set the destructor leaves the global list alone
    // Compiled code: 1 when the name begins with "qfl_Script" or "qfl_GlobalScript" (called with the
    // script shape), else 0. Byte code of the newer format: the entry offset within the byte code.
    int32_t m_scriptFlag = 0;
    int32_t m_localCount = 0;
    int32_t m_argCount = 0;
    int32_t m_flags = 0; // argument-word flags in bits 0..2, the index argument's bit 31 in bit 31
    void* m_pOwner = nullptr;
};

// What the data-file reader and the compiled game's link tell the code objects. Offsets and sizes
// come from outside data and are checked before use.
struct CodeLoadState
{
    bool hasCodeChunk = false;             // the data file has a CODE chunk
    bool compiled = false;                 // the compiled function table is present
    bool newFormat = false;                // CODE entries of the newer format (header version above 14)
    int32_t entryCount = 0;                // number of CODE entries
    const uint8_t* entryOffsets = nullptr; // entryCount little-endian u32 file offsets of the entries
    const uint8_t* data = nullptr;         // the loaded data file: offsets and names are relative to it
    size_t dataSize = 0;
    const char* const* sourceTexts = nullptr; // source text per code index, or null
    int32_t sourceTextCount = 0;
    const CompiledFunctionEntry* compiledTable = nullptr;
    int32_t compiledCount = 0;
    // Debug-symbol file blocks per code index (null entries for none): a u32 word count, then the
    // line table.
    const uint8_t* const* debugBlocks = nullptr;
    int32_t debugBlockCount = 0;
    // The string table (STRG): stringCount u32 file offsets of the strings' length words.
    const uint8_t* stringOffsets = nullptr;
    int32_t stringCount = 0;
};
extern CodeLoadState g_CodeLoad;
// What the loader and the compiled game's registration give the code module (Code_Free clears it
// all, Code_ClearLoad only this).
void Code_ClearLoad();
// The number of code indices an event or moment of the data file can bind: the CODE entries, or
// the compiled table when it is longer; 0 when the game has neither (its actions make no code).
int32_t Code_BindableIndexCount();
// A compiled game serves a data file only when its table holds one function per CODE entry: with a
// compiled table and a CODE chunk of another count, the two counts are reported ("The data file
// has %d code entries, the compiled game %d functions") and the answer is false. True otherwise.
bool Code_CompiledTableFitsCodeChunk();
// The CODE chunk: its entries' offsets (`entryCount` little-endian u32 offsets into `data`).
void Code_SetCodeChunk(const uint8_t* data, size_t dataSize, bool newFormat, const uint8_t* entryOffsets,
                       int32_t entryCount);
// The number of CODE entries (the compiled game's function count when it has no CODE chunk).
void Code_SetEntryCount(int32_t entryCount);
// The string table: `count` u32 offsets into the data of the strings' length words.
void Code_SetStringTable(const uint8_t* stringOffsets, int32_t count);
// The compiled function table (null: none).
void Code_SetCompiledTable(const CompiledFunctionEntry* table, int32_t count);
// The source text and the debug-symbol block of each code index (null: none).
void Code_SetSourceTexts(const char* const* texts, int32_t count);
void Code_SetDebugBlocks(const uint8_t* const* blocks, int32_t count);

// The global list of live code objects.
extern CCode* g_pCodeList;
extern int32_t g_CodeListCount;

// The code table: room and instance creation code, by table index.
struct CodeTable
{
    CCode** items;
    int32_t count;
    int32_t capacity;
};
extern CodeTable g_CodeTable;

// The compiled function of a code index taken from the data file (SCPT, GLOB, QFEN, TMLN, events):
// the table entry when the index is inside the compiled function table and the entry has a
// function; otherwise the index is reported ("Error: code index %d has no compiled function (%d in
// the table)") and the result is null, which callers treat as no code.
const CompiledFunctionEntry* Code_GetCompiledEntry(int32_t index);

// Constructs a code object in `storage` (sizeof(CCode) bytes from the engine's allocator).
CCode* Code_Construct(void* storage, int32_t index, int32_t form);
// Appends a slot to the code table and returns its position: a new code object when the index is
// not -1 and the game has a CODE chunk or is compiled, else null.
int32_t Code_AddObject(int32_t index, int32_t form);
// The object in a table slot; null outside the table.
CCode* Code_GetObject(int32_t tableIndex);

// Runs a code object on self and other (nothing while the engine is not running): compiled script
// code with (self, other, result, 0, null), compiled event code with (self, other), byte code through
// the machine, a constant into the result. Always true.
bool Code_Execute(QFLObject* self, QFLObject* other, CCode* code, RValue* result, int32_t flag);
// Code_Execute; true.
bool Code_ExecuteWrapper(QFLObject* self, QFLObject* other, CCode* code, RValue* result, int32_t flag);

// A new empty method object: class "[[Method]]", prototype the root "Object" prototype, extensible,
// the plain-struct member hook, kept as a collector root.
QFLObject* Method_CreateObject();
// The locals object of a byte-code call with n local variables (class "Locals"); null for n <= 0.
QFLObject* Locals_Create(int32_t n);
// Frees a call's locals object at once (no dispose call; its prototype link is cut first).
void Locals_Free(QFLObject* locals);

// Module start-up: nothing to do.
void Code_Init();
// Game end or restart: deletes the code table's objects, frees the table and forgets the load state
// (whose data file is freed with the game).
void Code_Free();
