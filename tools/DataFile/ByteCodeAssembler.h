// Turns readable byte code into CODE entries with their VARI and FUNC reference sites, so that byte
// code reaches the engine through the data file like a game's.
//
// The text is the byte-code listing's, one instruction a line:
//
//     loop:                       a label (a branch target)
//     push.v #-7 $i$              mnemonic, type suffixes (first, second), operand
//     push.i.e 10
//     set.v.i #lt
//     bt loop                     a branch to a label, or to a code offset as 0x%08x
//     call.i show_debug_message #1
//     ret.v                       ; a comment
//
// `#n` sets the instruction's 16-bit immediate (the listing does not print it): a variable's
// instance target (-1 self, -5 global, -7 local ...; without it the target is popped), a call's
// argument count, a comparison kind (also #lt #le #eq #ne #ge #gt), dup's count, pop.e's distances;
// on pushenv and popenv the raw bits above the offset (#0x800000 the value form, #0xF00000 leaving
// the block early, which needs no target).
// Operands by first type: .d .f numbers, .i an integer (for call a function name, resolved through
// FUNC, or a number), .l an integer, .b true or false, .v $name$ (a variable, resolved through VARI;
// "[]" after it pops an array index; $@n$ is slot number n itself), .s a "quoted" string (added to the string table), .e the
// immediate. break's sub-operations are mnemonics of their own (chkindex, pushaf, ...).
//
// Mistakes raise std::invalid_argument naming the function and the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DataFile/DataFileWriter.h"

namespace datafile
{
class Assembler
{
  public:
    // Strings go into `writer`'s pool; labels are the writer's.
    explicit Assembler(Writer& writer) : m_writer(writer) {}

    // Adds a CODE entry named `name` made from `text`; returns its code index. `localCount` and the
    // argument word (count in bits 0..12, flags in bits 13..15) go into the entry.
    size_t Add(const std::string& name, const std::string& text, uint32_t localCount = 0,
               uint32_t argumentWord = 0);

    const std::vector<CodeEntry>& Code() const { return m_code; }
    // The VARI chunk naming every variable used (new format counts left 0).
    VariableChunk Variables() const;
    std::vector<FunctionRecord> Functions() const;

    // The byte code of `text` alone (variable and function operands left as their link fields).
    static std::vector<uint8_t> Bytes(Writer& writer, const std::string& text);

  private:
    Writer& m_writer;
    std::vector<CodeEntry> m_code;
    std::vector<std::pair<std::string, std::vector<Site>>> m_variables;
    std::vector<std::pair<std::string, std::vector<Site>>> m_functions;
};

// A whole game around assembled code: GEN8 (version 17), CODE, VARI, SCPT (one script per entry
// whose name starts with "qfl_Script_", named by the rest), FUNC and STRG.
struct AssembledGame
{
    struct Function
    {
        std::string name;
        std::string text;
        uint32_t localCount = 0;
        uint32_t argumentWord = 0;
    };
    std::vector<Function> functions;
    std::vector<uint8_t> Build() const;
};
} // namespace datafile
