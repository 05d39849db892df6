#include "Runner/Runner_Code.h"

#include <cstdlib>
#include <cstring>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Exception.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Runner/Runner_Load.h"

VariableChunkCounts g_VariableChunkCounts;

namespace
{
constexpr uint32_t kBit30 = 0x40000000u;
constexpr uint32_t kReferenceKindMask = 0xF8000000u; // kept when a variable site is patched
constexpr uint32_t kSlotMask = 0x07FFFFFFu;
constexpr uint32_t kFunctionReferenceBit = 0x5000000u;
constexpr uint32_t kFunctionReferenceImmediate = 0xFFF5u;
constexpr uint8_t kCompareOpcode = 0x15;

// Old opcode (low 5 bits) -> new opcode.
constexpr uint8_t kNewOpcode[32] = {
    0x00, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13,
    0x14, 0x15, 0x15, 0x15, 0x15, 0x15, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1F,
};

uint32_t LoadWord(const uint8_t* image, int64_t at)
{
    uint32_t v;
    std::memcpy(&v, image + at, 4);
    return v;
}
void StoreWord(uint8_t* image, int64_t at, uint32_t v)
{
    std::memcpy(image + at, &v, 4);
}

// The low `bits` bits of the word as a signed number.
int64_t SignedField(uint32_t word, int bits)
{
    const uint32_t mask = (1u << bits) - 1;
    const uint32_t field = word & mask;
    return (field & (1u << (bits - 1))) != 0 ? static_cast<int64_t>(field) - (int64_t{1} << bits)
                                             : static_cast<int64_t>(field);
}

// An unknown name ends the start-up: the script error, then status 1. Once the variables exist
// the error is thrown; nothing can catch it here, so it goes to the uncaught-exception report,
// which ends the process with status 1 as well.
[[noreturn]] void UnknownVariable(const char* name)
{
    try
    {
        KQError("Error on load\nUnable to find variable %s\n", name != nullptr ? name : "");
    }
    catch (const KQQFLException& e)
    {
        Script_ReportUncaughtException(&e.Value());
    }
    std::exit(1);
}
[[noreturn]] void UnknownFunction(const char* name)
{
    try
    {
        KQError("Error on load\nUnable to find function %s\n", name != nullptr ? name : "");
    }
    catch (const KQQFLException& e)
    {
        Script_ReportUncaughtException(&e.Value());
    }
    std::exit(1);
}

// The walk over the reference sites of one chunk's records. Every site's two words must lie in the
// code area on a 4-byte step from its start; the sites of all records together may not outnumber
// the words of the area.
class SiteChains
{
  public:
    SiteChains(const DataChunk& chunk, const CodeSiteArea& area)
        : m_file(chunk.file), m_area(area), m_tag(chunk.TagText()), m_budget((area.end - area.begin) / 4)
    {
    }

    // Takes `count` sites from the budget.
    bool Reserve(const char* name, uint32_t count)
    {
        if (count <= m_budget)
        {
            m_budget -= count;
            return true;
        }
        return m_file->Fail("%s: %s has %u reference sites, more than the code chunk holds", m_tag.text, name,
                            count);
    }

    // The instruction word at `at` and the operand word after it lie in the area.
    bool Check(const char* name, int64_t at, uint32_t site)
    {
        if (m_area.image != nullptr && at >= m_area.begin && at + 8 <= m_area.end &&
            ((at - m_area.begin) & 3) == 0)
            return true;
        return m_file->Fail("%s: reference site %u of %s (file offset %lld) lies outside the code",
                            m_tag.text, site, name, static_cast<long long>(at));
    }

    uint8_t* Image() const { return m_area.image; }

  private:
    const DataFile* m_file;
    const CodeSiteArea& m_area;
    ChunkTagText m_tag;
    uint32_t m_budget;
};

// Variable sites (both formats): the slot goes into the operand word's low 27 bits; the old link,
// the low `linkBits` bits as a signed distance, leads from this instruction to the next.
bool PatchVariableSites(SiteChains& sites, const char* name, int32_t slot, uint32_t count, uint32_t first,
                        int linkBits)
{
    if (!sites.Reserve(name, count)) return false;
    int64_t at = first;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!sites.Check(name, at, i)) return false;
        const uint32_t operand = LoadWord(sites.Image(), at + 4);
        StoreWord(sites.Image(), at + 4,
                  (operand & kReferenceKindMask) | (static_cast<uint32_t>(slot) & kSlotMask));
        const int64_t distance = SignedField(operand, linkBits);
        // A link to itself would visit the patched site again: it is the same site, so done.
        if (distance == 0) break;
        at += distance;
    }
    return true;
}

// Function sites. `operandFirst`: the chain runs through the operand words (new format; the
// instruction is the word before) rather than the instruction words (old format; the operand is
// the word after). The old operand word is the signed distance to the next site.
bool PatchFunctionSites(SiteChains& sites, const char* name, int32_t id, uint32_t count, uint32_t first,
                        bool operandFirst)
{
    if (!sites.Reserve(name, count)) return false;
    int64_t at = first;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int64_t instruction = operandFirst ? at - 4 : at;
        if (!sites.Check(name, instruction, i)) return false;
        const uint32_t operand = LoadWord(sites.Image(), instruction + 4);
        uint32_t value = static_cast<uint32_t>(id);
        if (operandFirst && (LoadWord(sites.Image(), instruction) & 0xFFFFu) == kFunctionReferenceImmediate)
            value |= kFunctionReferenceBit;
        StoreWord(sites.Image(), instruction + 4, value);
        const int64_t distance = static_cast<int32_t>(operand);
        if (distance == 0) break;
        at += distance;
    }
    return true;
}

// The code area of the file the header pass recorded.
CodeSiteArea RecordedCodeArea(const DataChunk& chunk)
{
    CodeSiteArea area;
    if (!g_RunnerData.hasCode || chunk.file != &g_RunnerData.data) return area;
    area.image = const_cast<uint8_t*>(chunk.file->Base());
    area.begin = g_RunnerData.codeBodyOffset;
    area.end = g_RunnerData.codeBodyOffset + g_RunnerData.codeBodySize;
    return area;
}

bool ReadVariablesDeferred(const DataChunk& chunk)
{
    g_VariableNamesNewFormat = g_RunnerData.newCodeFormats;
    return VARI_Load(chunk, RecordedCodeArea(chunk), g_RunnerData.newCodeFormats);
}
bool ReadVariables(const DataChunk& chunk)
{
    Runner_DeferChunkWork(chunk, ReadVariablesDeferred);
    return true;
}

bool ReadFunctionsDeferred(const DataChunk& chunk)
{
    return FUNC_Load(chunk, RecordedCodeArea(chunk), g_RunnerData.newCodeFormats);
}
bool ReadFunctions(const DataChunk& chunk)
{
    Runner_DeferChunkWork(chunk, ReadFunctionsDeferred);
    return true;
}

bool ReadCode(const DataChunk& chunk)
{
    return Code_PrepareBytecode(chunk, g_RunnerData.newCodeFormats);
}
} // namespace

void Runner_ClearVariableChunkCounts()
{
    g_VariableChunkCounts = VariableChunkCounts{};
}

bool VARI_Load(const DataChunk& chunk, const CodeSiteArea& code, bool newFormat)
{
    Runner_ClearVariableChunkCounts();
    // Old records are 12 bytes without a header: a short body still holds whole records.
    if (!newFormat) return VARI_LoadOld(chunk, code);
    if (chunk.size < 32)
    {
        Code_Variable_Init(0, 0, 0);
        return true;
    }

    uint32_t globals, instances, locals;
    if (!chunk.ReadU32(0, &globals) || !chunk.ReadU32(4, &instances) || !chunk.ReadU32(8, &locals))
        return false;
    // The global count sizes a name table: it cannot exceed the records the body holds.
    const uint32_t capacity = (chunk.size - 12) / 20;
    if (globals > capacity)
        return chunk.file->Fail("VARI: %u global variables, but the chunk holds only %u records", globals,
                                capacity);
    if (locals > INT32_MAX) return chunk.file->Fail("VARI: local variable count %u out of range", locals);
    if (instances == 0) instances = 2;
    if (instances > INT32_MAX)
        return chunk.file->Fail("VARI: instance variable count %u out of range", instances);
    g_VariableChunkCounts = {static_cast<int32_t>(globals), static_cast<int32_t>(instances),
                             static_cast<int32_t>(locals)};
    Code_Variable_Init(static_cast<int32_t>(globals), static_cast<int32_t>((chunk.size + 7) / 20),
                       static_cast<int32_t>(locals));

    SiteChains sites(chunk, code);
    for (uint32_t at = 12; chunk.size - at >= 20; at += 20)
    {
        uint32_t nameRef, count, first;
        int32_t kind, id;
        if (!chunk.ReadU32(at, &nameRef)) return false;
        if (nameRef == 0) break;
        const char* name;
        if (!chunk.ReadStringAt(at, &name) || !chunk.ReadI32(at + 4, &kind) || !chunk.ReadI32(at + 8, &id) ||
            !chunk.ReadU32(at + 12, &count) || !chunk.ReadU32(at + 16, &first))
            return false;
        const int32_t slot = Code_Variable_FindOrAddGlobal(name, id == -6 ? -6 : kind, id);
        if (slot < 0) UnknownVariable(name);
        if (!PatchVariableSites(sites, name, slot, count, first, 28)) return false;
    }
    return true;
}

bool VARI_LoadOld(const DataChunk& chunk, const CodeSiteArea& code)
{
    SiteChains sites(chunk, code);
    for (uint32_t at = 0; chunk.size - at >= 12; at += 12)
    {
        const char* name;
        uint32_t count, first;
        if (!chunk.ReadStringAt(at, &name) || !chunk.ReadU32(at + 4, &count) ||
            !chunk.ReadU32(at + 8, &first))
            return false;
        const int32_t slot = Code_Variable_FindOrAddLegacy(name);
        if (slot < 0) UnknownVariable(name);
        if (!PatchVariableSites(sites, name, slot, count, first, 29)) return false;
    }
    return true;
}

bool FUNC_Load(const DataChunk& chunk, const CodeSiteArea& code, bool newFormat)
{
    if (!newFormat) return FUNC_LoadOld(chunk, code);
    uint32_t count;
    if (!chunk.ReadU32(0, &count)) return false;
    if (count > (chunk.size - 4) / 12)
        return chunk.file->Fail("FUNC: %u functions, but the chunk holds only %u records", count,
                                (chunk.size - 4) / 12);
    SiteChains sites(chunk, code);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t at = 4 + 12 * i;
        const char* name;
        uint32_t sitesCount, first;
        if (!chunk.ReadStringAt(at, &name) || !chunk.ReadU32(at + 4, &sitesCount) ||
            !chunk.ReadU32(at + 8, &first))
            return false;
        int32_t id;
        if (!Code_Function_Find(name, &id) || id < 0) UnknownFunction(name);
        if (!PatchFunctionSites(sites, name, id, sitesCount, first, true)) return false;
    }
    return true;
}

bool FUNC_LoadOld(const DataChunk& chunk, const CodeSiteArea& code)
{
    SiteChains sites(chunk, code);
    for (uint32_t at = 0; chunk.size - at >= 12; at += 12)
    {
        const char* name;
        uint32_t count, first;
        if (!chunk.ReadStringAt(at, &name) || !chunk.ReadU32(at + 4, &count) ||
            !chunk.ReadU32(at + 8, &first))
            return false;
        int32_t id;
        if (!Code_Function_Find(name, &id) || id < 0) UnknownFunction(name);
        if (!PatchFunctionSites(sites, name, id, count, first, false)) return false;
    }
    return true;
}

uint32_t Code_NewOpcode(uint32_t oldWord)
{
    const uint32_t opcode = oldWord >> 24;
    const uint32_t mapped = kNewOpcode[opcode & 0x1F];
    uint32_t word = (oldWord & 0x00FFFFFFu) | ((opcode & 0xE0u) | mapped) << 24;
    if (mapped == kCompareOpcode) word = (word & ~0x0000FF00u) | ((opcode & 0x1Fu) - 0x10u) << 8;
    return word;
}

uint32_t Code_OperandSize(uint32_t word)
{
    switch ((word >> 16) & 0xF)
    {
        case 0:
        case 3:
            return 8;
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 7:
            return 4;
        default:
            return 0;
    }
}

bool Code_PrepareBytecode(const DataChunk& chunk, bool newFormat)
{
    DataList entries;
    if (!chunk.ReadList(0, &entries)) return false;
    uint8_t* image = const_cast<uint8_t*>(chunk.file->Base());
    for (uint32_t i = 0; i < entries.count; ++i)
    {
        uint32_t entry;
        if (!entries.RecordAt(i, newFormat ? 20 : 8, &entry)) return false;
        int32_t length;
        if (!chunk.file->ReadI32(entry + 4, &length)) return false;
        int64_t start = entry + 8;
        if (newFormat)
        {
            uint32_t shared;
            int32_t distance;
            if (!chunk.file->ReadI32(entry + 12, &distance) || !chunk.file->ReadU32(entry + 16, &shared))
                return false;
            if (shared != 0) continue;
            start = int64_t{entry} + 12 + distance;
        }
        else if (length <= 0)
            continue;
        if (length < 0 || start < chunk.bodyOffset || start + length > chunk.BodyEnd())
            return chunk.file->Fail(
                "CODE: the byte code of entry %u (file offset %lld, %d bytes) lies outside "
                "the chunk",
                i, static_cast<long long>(start), length);
        for (int64_t at = 0; at + 4 <= length;)
        {
            const uint32_t word = LoadWord(image, start + at);
            if (!newFormat) StoreWord(image, start + at, Code_NewOpcode(word));
            at += 4 + ((word & kBit30) != 0 ? Code_OperandSize(word) : 0);
        }
    }
    return true;
}

void Runner_BindCodeEntries()
{
    if (!g_RunnerData.hasCode) return;
    const DataFile& file = g_RunnerData.data;
    Code_SetCodeChunk(file.Base(), file.Size(), g_RunnerData.newCodeFormats,
                      file.Base() + g_RunnerData.codeTable.itemsOffset,
                      static_cast<int32_t>(g_RunnerData.codeTable.count));
    if (g_RunnerData.stringTable.file == &file)
        Code_SetStringTable(file.Base() + g_RunnerData.stringTable.itemsOffset,
                            static_cast<int32_t>(g_RunnerData.stringTable.count));
}

void Runner_InstallCodeChunkReaders()
{
    Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("VARI"), ReadVariables);
    Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("CODE"), ReadCode);
    Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("FUNC"), ReadFunctions);
}
