/*
 * Turns a code index from the data file into an object that can be run, and runs it. The Code_Set
 * functions fill one shared load state; the CCode constructor reads that state once to bind either
 * a compiled function or a checked range of byte code, so the state has to be set before objects
 * are made. Objects chain themselves into a global list, and those made through Code_AddObject are
 * also kept in a growable table that owns them. Code_Execute then picks the way to run from what
 * was bound. Code_Free deletes the table's objects and resets the load state, after which a new
 * game can be loaded.
 */
#include "Code/Code_Code.h"

#include <climits>
#include <cstring>
#include <new>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Running.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/VM_Buffer.h"
#include "Debug/Debug_Profiler.h"
#include "Code/VM_Exec.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Platform/ByteOrder.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

bool g_Running = false;
bool g_RunGameStarted = false;

void Code_SetRunning(bool running)
{
    g_Running = running;
}

void Code_SetGameStarted(bool started)
{
    g_RunGameStarted = started;
}

CodeLoadState g_CodeLoad;
CCode* g_pCodeList = nullptr;
int32_t g_CodeListCount = 0;
CodeTable g_CodeTable = {nullptr, 0, 0};

namespace
{
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(ByteOrder_LoadLE(p, 4));
}

// True when [offset, offset + size) lies inside the loaded data file.
bool InData(int64_t offset, int64_t size)
{
    const int64_t total = static_cast<int64_t>(g_CodeLoad.dataSize);
    // The sum offset + size is never formed, so it cannot overflow; testing offset <= total first
    // keeps total - offset from going negative. With 100 bytes loaded, offset 96 and size 8 fail
    // because 8 > 4, while offset 100 with size 0 passes.
    return g_CodeLoad.data != nullptr && offset >= 0 && size >= 0 && offset <= total &&
           size <= total - offset;
}

// The NUL-terminated text at a string offset of the data file; null for offset 0 and for a text
// that does not end inside the file.
const char* StringAt(uint32_t offset, bool* bad)
{
    // Offset 0 means no text and leaves *bad alone, so an entry without a name is still bound.
    // *bad is only ever set here, never cleared: the caller initialises it.
    if (offset == 0) return nullptr;
    if (!InData(offset, 1))
    {
        *bad = true;
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(g_CodeLoad.data + offset);
    if (std::memchr(text, 0, g_CodeLoad.dataSize - offset) == nullptr)
    {
        *bad = true;
        return nullptr;
    }
    return text;
}

bool HasPrefix(const char* name, const char* prefix)
{
    return name != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}
} // namespace

const CompiledFunctionEntry* Code_GetCompiledEntry(int32_t index)
{
    // The index comes from the data file: only an entry of the table is bound.
    if (g_CodeLoad.compiledTable != nullptr && index >= 0 && index < g_CodeLoad.compiledCount &&
        g_CodeLoad.compiledTable[index].function != nullptr)
        return &g_CodeLoad.compiledTable[index];
    g_ConsoleOutput.Output("Error: code index %d has no compiled function (%d in the table)\n", index,
                           g_CodeLoad.compiledCount);
    return nullptr;
}

CCode::CCode(int32_t index, int32_t form)
{
    // The masking is done unsigned: 0x80000005 gives index 5 with bit 31 in the flags. It also
    // leaves m_index non-negative, so the table tests below need just an upper bound; -1 becomes
    // 0x7FFFFFFF, which no count exceeds.
    const uint32_t argument = static_cast<uint32_t>(index);
    m_index = static_cast<int32_t>(argument & ~CODE_INDEX_FLAG);
    m_flags = static_cast<int32_t>(argument & CODE_INDEX_FLAG);
    const char* text = "";
    // The compiled table wins when a CODE chunk is present too. An index without a function leaves
    // m_pCompiled and m_pCode null, and running the object then does nothing.
    if (g_CodeLoad.compiled)
    {
        m_pCompiled = Code_GetCompiledEntry(m_index);
        if (m_pCompiled != nullptr)
        {
            m_pName = m_pCompiled->name;
            // This selects the signature Code_Execute casts the function to, so it must agree with
            // how the function was compiled.
            m_scriptFlag = HasPrefix(m_pName, "qfl_Script") || HasPrefix(m_pName, "qfl_GlobalScript") ? 1 : 0;
        }
    }
    else if (g_CodeLoad.entryOffsets != nullptr && m_index < g_CodeLoad.entryCount)
    {
        const int64_t entry = ReadU32(g_CodeLoad.entryOffsets + 4 * static_cast<size_t>(m_index));
        const bool newFormat = g_CodeLoad.newFormat;
        // A newer entry has five u32 words: name offset, code length, packed counts, relative code
        // offset and the value for m_scriptFlag. An older one has the first two, with the byte
        // code directly after them.
        bool bad = !InData(entry, newFormat ? 20 : 8);
        const char* name = nullptr;
        if (!bad)
        {
            const uint8_t* e = g_CodeLoad.data + entry;
            name = StringAt(ReadU32(e), &bad);
            const uint32_t length = ReadU32(e + 4);
            uint32_t localCount = 0;
            uint32_t argumentWord = 0;
            int64_t code = entry + 8;
            if (newFormat)
            {
                // The low half is the local count, the high half the argument word. 0x20030004
                // gives 4 locals and argument word 0x2003, which splits below into 3 arguments
                // (low 13 bits) and flag value 1 (top 3 bits).
                const uint32_t word2 = ReadU32(e + 8);
                localCount = word2 & 0xFFFFu;
                argumentWord = word2 >> 16;
                // The offset is signed and counts from its own word, so the code may lie before
                // the entry: entry 1000 with offset -200 gives 812. A result below zero is
                // rejected by InData.
                code = entry + 12 + static_cast<int32_t>(ReadU32(e + 12));
            }
            if (!bad && length <= INT32_MAX && InData(code, length))
            {
                m_pName = name;
                m_pCode = new VMBuffer(g_CodeLoad.data + code, static_cast<int32_t>(length),
                                       static_cast<int32_t>(localCount), static_cast<int32_t>(argumentWord));
                // Byte code without a source text gets null here, while compiled code and entries
                // that fail to bind keep "".
                text = g_CodeLoad.sourceTexts != nullptr && m_index < g_CodeLoad.sourceTextCount
                           ? g_CodeLoad.sourceTexts[m_index]
                           : nullptr;
                if (newFormat)
                {
                    m_scriptFlag = static_cast<int32_t>(ReadU32(e + 16));
                    m_localCount = static_cast<int32_t>(localCount);
                    m_argCount = static_cast<int32_t>(argumentWord & 0x1FFFu);
                    // Or-ing keeps the index argument's bit 31 that was stored above.
                    m_flags |= static_cast<int32_t>(argumentWord >> 13);
                }
            }
            else
                bad = true;
        }
        if (bad)
            g_ConsoleOutput.Output("Error: code entry %d lies outside the data file\n", m_index);
        else if (g_CodeLoad.debugBlocks != nullptr && m_index < g_CodeLoad.debugBlockCount &&
                 g_CodeLoad.debugBlocks[m_index] != nullptr)
        {
            const uint8_t* block = g_CodeLoad.debugBlocks[m_index];
            const uint32_t words = ReadU32(block);
            // The byte count must fit an int32_t: the largest accepted count, 536870911 words,
            // makes 2147483644 bytes.
            if (words <= INT32_MAX / 4)
                m_pDebugInfo = new VMBuffer(block + 4, static_cast<int32_t>(words * 4), 0, 0);
        }
    }
    m_pText = text;
    m_pTextCopy = text;
    m_valid = 1;
    m_kind = form != 0 ? CODE_KIND_CODE_FORM2 : CODE_KIND_CODE;
    // Objects are linked even when binding failed, newest first, so the destructor can treat them
    // all alike.
    m_pNext = g_pCodeList;
    g_pCodeList = this;
    ++g_CodeListCount;
}

CCode::~CCode()
{
    if (!m_detached)
    {
        // Walking the links rather than the objects lets the head be removed like any other
        // element. An object that is not found leaves the count unchanged.
        for (CCode** link = &g_pCodeList; *link != nullptr; link = &(*link)->m_pNext)
        {
            if (*link == this)
            {
                *link = m_pNext;
                --g_CodeListCount;
                break;
            }
        }
    }
    // Just the two buffers belong to the object; its name, texts and compiled entry point into
    // tables owned elsewhere.
    delete m_pCode;
    delete m_pDebugInfo;
}

CCode* Code_Construct(void* storage, int32_t index, int32_t form)
{
    // The object joins the global list, so the storage must stay valid until the destructor has
    // unlinked it.
    return new (storage) CCode(index, form);
}

int32_t Code_AddObject(int32_t index, int32_t form)
{
    CodeTable& table = g_CodeTable;
    if (table.count == table.capacity)
    {
        // The first growth makes room for one slot per CODE entry, later ones add about half: 10
        // becomes 15, and 1 becomes 2.
        int32_t capacity = table.capacity == 0 ? g_CodeLoad.entryCount : (3 * table.capacity + 1) / 2;
        // With no CODE entries counted the first growth would make no room.
        if (capacity <= table.count) capacity = table.count + 1;
        // The result goes into a local first, so a failed allocation leaves the old table and its
        // count usable.
        void* items = MEM_REALLOC(table.items, static_cast<size_t>(capacity) * sizeof(CCode*));
        if (items == nullptr) return -1; // allocation failure, already reported
        table.items = static_cast<CCode**>(items);
        table.capacity = capacity;
    }
    CCode* code = nullptr;
    // A null object still takes a slot, so the caller gets a valid position; Code_GetObject
    // returns null for it and Code_Execute accepts that.
    if (index != -1 && (g_CodeLoad.hasCodeChunk || g_CodeLoad.compiled)) code = new CCode(index, form);
    table.items[table.count] = code;
    return table.count++;
}

CCode* Code_GetObject(int32_t tableIndex)
{
    if (tableIndex < 0 || tableIndex >= g_CodeTable.count) return nullptr;
    return g_CodeTable.items[tableIndex];
}

bool Code_Execute(QFLObject* self, QFLObject* other, CCode* code, RValue* result, int32_t flag)
{
    if (!g_Running) return true;
    Error_ClearMarked();
    if (code == nullptr) return true;
    switch (code->m_kind)
    {
        case CODE_KIND_CODE:
        case CODE_KIND_CODE_FORM2:
        {
            ProfilerScope profile(PROFILE_KIND_CODE, code->m_index);
            // Compiled functions receive no arguments on this path, while byte code gets the
            // machine's current argument count and values.
            if (code->m_pCompiled != nullptr)
            {
                CompiledFunctionPointer function = code->m_pCompiled->function;
                if (function == nullptr) break;
                if (code->m_scriptFlag == 1)
                {
                    // Compiled scripts write through the result pointer (ScriptFrame clears it on
                    // entry), so a caller that wants no result still needs a real value behind it.
                    RValue scratch;
                    reinterpret_cast<CompiledScriptFunction>(function)(
                        self, other, result != nullptr ? result : &scratch, 0, nullptr);
                }
                else
                    reinterpret_cast<CompiledEventFunction>(function)(self, other);
            }
            else if (code->m_pCode != nullptr && code->m_pCode->m_length >= 1)
                VM_ExecuteCode(code, self, other, result, nullptr, g_VMArgumentCount, g_pVMArguments, flag);
            break;
        }
        case CODE_KIND_CONSTANT:
            if (result != nullptr) *result = code->m_constant;
            break;
        default:
            break;
    }
    return true;
}

bool Code_ExecuteWrapper(QFLObject* self, QFLObject* other, CCode* code, RValue* result, int32_t flag)
{
    Code_Execute(self, other, code, result, flag);
    return true;
}

QFLObject* Method_CreateObject()
{
    QFLObject* method = new QFLMethod(0, VALUE_UNSET);
    QFLObject* prototype = g_pObjectPrototype != nullptr ? g_pObjectPrototype : JS_CreateObjectPrototype();
    method->m_className = "[[Method]]";
    method->m_prototype = prototype;
    GC_WriteBarrier(method, prototype);
    method->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    method->m_getOwnProperty = JS_DefaultGetOwnProperty;
    // As a root the object survives without other references, which StructClass::Static relies on
    // for its static structs.
    GC_AddRoot(method);
    return method;
}

QFLObject* Locals_Create(int32_t n)
{
    // Locals_Free accepts this null, so a caller can pair the two calls without testing the count.
    if (n <= 0) return nullptr;
    QFLObject* locals = QFLObject::AllocPooled(n, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    locals->m_className = "Locals";
    return locals;
}

void Locals_Free(QFLObject* locals)
{
    if (locals == nullptr) return;
    locals->m_prototype = nullptr;
    // The scope lasts to the end of the function and so covers the free below.
    GCDisposeOffScope disposeOff;
    // The emptied member hash stays with the pooled object: the next call's locals reuse it.
    QFLObject::Free(locals, true);
}

void Code_Init() {}

void Code_ClearLoad()
{
    // This drops the pointers without freeing what they point to.
    g_CodeLoad = CodeLoadState();
}

int32_t Code_BindableIndexCount()
{
    // The entry count matters only with a CODE chunk: 120 entries and 150 compiled functions give
    // 150, but a count set by Code_SetEntryCount alone adds nothing.
    int32_t limit = 0;
    if (g_CodeLoad.hasCodeChunk) limit = g_CodeLoad.entryCount;
    if (g_CodeLoad.compiled && g_CodeLoad.compiledCount > limit) limit = g_CodeLoad.compiledCount;
    return limit;
}

bool Code_CompiledTableFitsCodeChunk()
{
    if (!g_CodeLoad.compiled || !g_CodeLoad.hasCodeChunk || g_CodeLoad.entryCount == g_CodeLoad.compiledCount)
        return true;
    g_ConsoleOutput.Output("The data file has %d code entries, the compiled game %d functions\n", g_CodeLoad.entryCount,
                           g_CodeLoad.compiledCount);
    return false;
}

void Code_SetCodeChunk(const uint8_t* data, size_t dataSize, bool newFormat, const uint8_t* entryOffsets,
                       int32_t entryCount)
{
    // The flag is set even for zero entries. The pointers are kept, not copied, and bound objects
    // take their names from this data, so it must outlive them.
    g_CodeLoad.hasCodeChunk = true;
    g_CodeLoad.newFormat = newFormat;
    g_CodeLoad.data = data;
    g_CodeLoad.dataSize = dataSize;
    g_CodeLoad.entryOffsets = entryOffsets;
    g_CodeLoad.entryCount = entryCount;
}

void Code_SetEntryCount(int32_t entryCount)
{
    g_CodeLoad.entryCount = entryCount;
}

void Code_SetStringTable(const uint8_t* stringOffsets, int32_t count)
{
    g_CodeLoad.stringOffsets = stringOffsets;
    g_CodeLoad.stringCount = count;
}

void Code_SetCompiledTable(const CompiledFunctionEntry* table, int32_t count)
{
    g_CodeLoad.compiled = table != nullptr;
    g_CodeLoad.compiledTable = table;
    // A null table forces the count to zero, whatever the caller passed.
    g_CodeLoad.compiledCount = table != nullptr ? count : 0;
}

void Code_SetSourceTexts(const char* const* texts, int32_t count)
{
    g_CodeLoad.sourceTexts = texts;
    g_CodeLoad.sourceTextCount = count;
}

void Code_SetDebugBlocks(const uint8_t* const* blocks, int32_t count)
{
    g_CodeLoad.debugBlocks = blocks;
    g_CodeLoad.debugBlockCount = count;
}

void Code_Free()
{
    Code_ClearStaticStructs();
    // Empty slots are null, which delete ignores. Each destructor also unlinks its object from the
    // global list; objects made outside the table stay there.
    for (int32_t i = 0; i < g_CodeTable.count; ++i)
        delete g_CodeTable.items[i];
    MEM_FREE(g_CodeTable.items);
    // With the capacity back at zero, the next game's first growth is sized from its own entry
    // count.
    g_CodeTable = {nullptr, 0, 0};
    Code_ClearLoad();
}
