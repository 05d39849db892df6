// The VM code buffer: the byte code of one CODE entry as the interpreter sees it, or a code object's
// line table; its preparation for the fast loop (one handler per instruction and an offset map,
// shared through a cache by buffers on the same byte code), the byte-code listing and the line
// information of error reports. Main thread only.
#pragma once

#include <cstdint>

class ConsoleOutput;

class VMBuffer
{
  public:
    VMBuffer(const uint8_t* code, int32_t length, int32_t localCount, int32_t argumentWord)
        : m_length(length), m_localCount(localCount), m_argumentWord(argumentWord), m_code(code)
    {
    }
    // Frees the prepared arrays when this buffer owns them. The code bytes lie inside the loaded
    // data file (or the debug-symbol file) and are not freed.
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    void* m_reserved = nullptr;
    int32_t m_length;       // byte length
    int32_t m_localCount;   // local-variable count of the CODE entry
    int32_t m_argumentWord; // argument count in bits 0..12, flags in bits 13..15
    const uint8_t* m_code;
    void** m_handlers = nullptr;    // one per instruction plus one; null until prepared
    int32_t* m_offsetMap = nullptr; // instruction index per 4-byte offset; null until prepared
    // Set by a preparation that found the byte code malformed: the buffer never runs.
    bool m_invalid = false;
    // The fast loop's decoded instructions (one per instruction plus the end) and its cache of
    // local-variable cells (VM_Internal.h); null until prepared.
    void* m_decoded = nullptr;
    void* m_cells = nullptr;
    // How a script call enters the code object `m_plainCode` when it needs nothing but a frame: the
    // code runs on locals of its own in frame slots (or has none), is no constructor and asks for no
    // trace. Found by the first such call (VM_Call.cpp) and forgotten with the prepared arrays; a
    // call of another code object on this buffer, or one given fewer than `m_plainArgs` arguments,
    // takes the general entry.
    const void* m_plainCode = nullptr;
    int32_t m_plainPc = 0;    // the entry offset
    int32_t m_plainIndex = 0; // and its instruction
    int32_t m_plainArgs = 0;  // the declared argument count
    int32_t m_plainSlots = 0; // the local slots of a call (0: no locals)
    int32_t m_plainRoom = 0;  // the stack a call needs below its arguments, with the growth margin
    // What the stack holds where a call leaves on a run from the offset `m_endStackStart`
    // (VMBuffer_StackLeft), found the first time a call left with values below its result; null
    // until then.
    void* m_endStack = nullptr;
    int32_t m_endStackStart = -1;
};

// Fills the handler array and the offset map (no-op when done; a buffer on byte code another buffer
// was prepared for takes that buffer's arrays). The byte code is checked first: every instruction
// and its operand inside the code, every branch target inside the code and on an instruction start,
// every push.s string index inside the string table and every built-in call id below the built-in
// count. A malformed buffer is reported ("Error: byte code of <name> ...") and marked invalid; false
// then. `name` names the code in the report (null: "<unknown>").
bool VMBuffer_Prepare(VMBuffer* buffer, const char* name = nullptr);
// What the stack of a run of the prepared buffer from the instruction at offset `start` holds
// before instruction `index` when that instruction leaves the call (`ret`, `exit`, or the end of
// the code: index = the instruction count), on every way there, from the instructions alone: the
// bytes its values take (-1 when the code does not tell: an instruction whose effect depends on
// what runs, ways that leave different values, a `with` block left open, a try block), the number
// of those values that own something, then where each lies (bytes above the stack pointer, times
// 2, plus 1 for a raw string pointer; otherwise a 16-byte value). Found once per start for all
// such instructions and kept with the buffer; null for any other instruction or when the buffer is
// not prepared.
const int32_t* VMBuffer_StackLeft(VMBuffer* buffer, int32_t start, int32_t index);
// True when the address is the start of an instruction inside byte code that some buffer has been
// prepared for (and still holds its arrays).
bool VMBuffer_IsInstructionStart(const uint8_t* address);
// Frees the handler array and offset map when this buffer owns them (another buffer on the same
// byte code keeps them otherwise).
void VMBuffer_FreeDebugInfo(VMBuffer* buffer);

// The size of the operand that follows an instruction word with bit 30 set: 8 for types 0 and 3,
// 4 for types 1, 2, 4, 5, 6 and 7, none above.
inline int32_t VM_OperandSize(uint32_t word)
{
    const uint32_t type = (word >> 16) & 0xF;
    if (type == 0 || type == 3) return 8;
    return type <= 7 ? 4 : 0;
}
// The byte length of the instruction with that word.
inline int32_t VM_InstructionSize(uint32_t word)
{
    return 4 + ((word & 0x40000000u) != 0 ? VM_OperandSize(word) : 0);
}

// The text of string `index` of the game's string table (after its length word), or null when the
// index lies outside it.
const char* VM_GetString(int32_t index);

// Prints one listing line of the instruction at `offset` of `code` (which holds `length` bytes; an
// instruction cut by the end prints the bytes there are); returns the next instruction's offset.
int32_t VM_ListInstruction(const uint8_t* code, int32_t length, int32_t offset, ConsoleOutput* output);
// Lists every instruction of the buffer.
void VM_ListCode(const char* name, const VMBuffer* buffer, ConsoleOutput* output);

// A line table entry: a code offset and the code-point position of its source.
struct VMLineEntry
{
    int32_t offset;
    int32_t position;
};
// The entry of the line table (a buffer in line-table form) for a code offset: the last entry whose
// offset is not above it; null before the first entry or for an empty table.
const VMLineEntry* VM_FindLineEntry(const VMBuffer* table, int32_t offset);
// The mapped line number of the entry's source position in `text` (-1 when unknown); with a name
// given by a "#line" directive and `name` not null, *name is an engine copy of it (freed with
// VM_Free) or null.
int32_t VM_GetLineInfo(const VMLineEntry* entry, const char* text, char** name);
// The source line holding the entry's position (a static buffer of at most 255 bytes).
const char* VM_GetSourceLine(const VMLineEntry* entry, const char* text);
// Forgets the line maps of source texts.
void VM_ClearLineMaps();
