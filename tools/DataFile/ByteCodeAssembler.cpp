/*
 * Turns a text listing of byte code into binary instructions in two passes. Parse fixes each
 * instruction's word and byte size and records the offset of each label; Emit then walks the
 * parsed lines, so a branch may name a label defined further down. Emit also reports variable and
 * function operands by name and offset, and Assembler::Add groups these per name across entries
 * for the VARI and FUNC records. AssembledGame::Build adds its functions first and then writes the
 * chunks through the Writer that collected their strings. The sizes from the first pass must equal
 * the bytes written in the second, or label offsets drift.
 */
#include "DataFile/ByteCodeAssembler.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

namespace datafile
{
namespace
{
// A name matches only as the whole word or with a '.' after it, so "pop" does not swallow "popz".
// Bits of the opcode steer the later steps: 0x40 allows an operand after the word, and 0x20
// without 0x40 marks a branch, as in 0xB7.
struct OpcodeName
{
    const char* name;
    uint8_t opcode;
};
// Longer names first, so that "push.l" is not read as "push" with a suffix.
constexpr OpcodeName kOpcodes[] = {
    {"push.l", 0xC1}, {"push.g", 0xC2}, {"push.b", 0xC3}, {"push.i", 0x84}, {"pushenv", 0xBA}, {"pushv", 0x80},
    {"push", 0xC0},   {"popenv", 0xBB}, {"popv", 0x05},   {"popz", 0x9E},   {"pop", 0x45},     {"dup", 0x86},
    {"conv", 0x07},   {"mul", 0x08},    {"div", 0x09},    {"rem", 0x0A},    {"mod", 0x0B},     {"add", 0x0C},
    {"sub", 0x0D},    {"and", 0x0E},    {"or", 0x0F},     {"xor", 0x10},    {"neg", 0x11},     {"not", 0x12},
    {"shl", 0x13},    {"shr", 0x14},    {"set", 0x15},    {"bt", 0xB7},     {"bf", 0xB8},      {"b", 0xB6},
    {"call", 0xD9},   {"ret", 0x9C},    {"exit", 0x9D},
};
// The position is the encoding: entry i gets the immediate -i, so "break" is 0, "chkindex" is -1
// and "pushref" is -11. Reordering changes the bytes produced, and the loop bound of 12 in Parse
// has to follow the length.
const char* const kBreakNames[] = {"break",     "chkindex",    "pushaf",    "popaf",  "pushac",   "setowner",
                                   "isstaticok", "setstatic", "savearef", "restorearef", "isnullish", "pushref"};

struct Suffix
{
    const char* text;
    uint32_t type;
};
// The first match wins, so ".ds" has to precede ".d", which would otherwise leave a stray "s"
// behind.
constexpr Suffix kSuffixes[] = {{".ds", 7}, {".d", 0}, {".f", 1}, {".i", 2}, {".l", 3}, {".b", 4},
                                {".v", 5},  {".s", 6}, {".~", 8}, {".u", 9}, {".e", 15}};

struct Line
{
    int number;
    std::string label;
    uint32_t word = 0;
    std::string operand; // the operand text
    // Set even for #0, because Emit asks whether an immediate was written, not what its value is.
    bool hasImmediate = false;
    bool branch = false;
    uint32_t rawBits = 0; // a branch form's #bits
    // Selects how Emit reads the operand; 15 when no suffix was written.
    uint32_t firstType = 0;
    // Bytes of the word plus its operand; label offsets are sums of these.
    int32_t size = 4;
};

[[noreturn]] void Fail(const std::string& where, int line, const std::string& why)
{
    throw std::invalid_argument(where + " line " + std::to_string(line) + ": " + why);
}

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Strips a comment (';' outside quotes).
std::string StripComment(const std::string& s)
{
    // An escaped character is skipped only inside quotes, so the \" in "a\";b" does not end the
    // string and its ';' is kept.
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '\\' && quoted)
            ++i;
        else if (s[i] == '"')
            quoted = !quoted;
        else if (s[i] == ';' && !quoted)
            return s.substr(0, i);
    }
    return s;
}

// Doubles (0) and 64-bit integers (3) take 8 bytes, the other types up to 7 take 4, and the rest
// have no operand. So push.d is 12 bytes long, push.v 8 and a .e form 4.
int32_t OperandSize(uint32_t type)
{
    if (type == 0 || type == 3) return 8;
    return type <= 7 ? 4 : 0;
}

int64_t ParseInteger(const std::string& where, int line, const std::string& text)
{
    try
    {
        size_t used = 0;
        // Base 0 accepts 0x for hexadecimal and a leading 0 for octal, so "010" is 8.
        const long long v = std::stoll(text, &used, 0);
        // stoll stops quietly at the first character it can't use; comparing lengths rejects
        // "12x".
        if (used != text.size()) Fail(where, line, "not a number: " + text);
        return v;
    }
    catch (const std::logic_error&)
    {
        Fail(where, line, "not a number: " + text);
    }
}

// Names are tried before numbers. Comparison kinds sit in the second byte, so "lt" is 0x100. The
// result is cut to 16 bits when the word is built, which makes -7 0xFFF9.
int32_t ImmediateValue(const std::string& where, int line, const std::string& text)
{
    static const std::map<std::string, int32_t> kNamed = {
        {"lt", 1 << 8}, {"le", 2 << 8}, {"eq", 3 << 8}, {"ne", 4 << 8}, {"ge", 5 << 8}, {"gt", 6 << 8},
        {"self", -1},   {"other", -2},  {"all", -3},    {"noone", -4}, {"global", -5}, {"builtin", -6},
        {"local", -7},  {"argument", -15}};
    auto it = kNamed.find(text);
    if (it != kNamed.end()) return it->second;
    return static_cast<int32_t>(ParseInteger(where, line, text));
}

std::string Unquote(const std::string& where, int line, const std::string& text)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') Fail(where, line, "a string needs quotes");
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i)
    {
        // The limit keeps the closing quote from being taken as an escaped character. Only \n is
        // translated; after any other backslash the next character stands for itself, so \t yields
        // a plain t.
        if (text[i] == '\\' && i + 2 < text.size())
        {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
        }
        else
            out += text[i];
    }
    return out;
}

// Writes the low byte first whatever the host's byte order: 0x840F000A becomes 0A 00 0F 84.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v)
{
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

struct Parsed
{
    std::vector<Line> lines;
    std::map<std::string, int32_t> labels; // label -> code offset
};

Parsed Parse(const std::string& where, const std::string& text)
{
    Parsed p;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // Byte offset of the next instruction. Blank lines, comments and labels do not advance it.
    int32_t offset = 0;
    while (std::getline(in, raw))
    {
        ++number;
        std::string s = Trim(StripComment(raw));
        if (s.empty()) continue;
        // A label needs a line of its own. It names the offset of the instruction that follows, or
        // the end of the code if none does.
        if (s.back() == ':' && s.find(' ') == std::string::npos)
        {
            const std::string label = s.substr(0, s.size() - 1);
            if (!p.labels.emplace(label, offset).second) Fail(where, number, "label " + label + " defined twice");
            continue;
        }
        // The mnemonic and its suffixes are the first word; then #immediate and the operand.
        const size_t space = s.find_first_of(" \t");
        std::string head = s.substr(0, space);
        std::string rest = space == std::string::npos ? "" : Trim(s.substr(space));
        Line line;
        line.number = number;
        uint8_t opcode = 0;
        bool known = false;
        // 1 means "not a break form", since the real sub-operations are 0 and below.
        int16_t breakSub = 1;
        for (int i = 0; i < 12 && !known; ++i)
        {
            const size_t n = std::strlen(kBreakNames[i]);
            if (head.compare(0, n, kBreakNames[i]) == 0 && (head.size() == n || head[n] == '.'))
            {
                opcode = 0xFF;
                breakSub = static_cast<int16_t>(-i);
                known = true;
                head = head.substr(n); // a type suffix gives an operand (pushref.i)
            }
        }
        // "push.l", "push.b" and "push.i" alone are a push of that type; with a type after them
        // they are the local, built-in and immediate pushes.
        if (head == "push.l" || head == "push.b" || head == "push.i")
        {
            // Cutting 4 characters leaves the type suffix: "push.l" becomes opcode 0xC0 with ".l",
            // while "push.l.v" falls through to the table and gets 0xC1 with ".v".
            opcode = 0xC0;
            head = head.substr(4);
            known = true;
        }
        for (const OpcodeName& o : kOpcodes)
        {
            if (known) break;
            const size_t n = std::strlen(o.name);
            if (head.compare(0, n, o.name) == 0 && (head.size() == n || head[n] == '.'))
            {
                opcode = o.opcode;
                head = head.substr(n);
                known = true;
            }
        }
        if (!known) Fail(where, number, "unknown instruction " + head);
        std::vector<uint32_t> types;
        // Peels suffixes off the front one at a time until none are left; ".v.i" gives the types 5
        // and 2.
        while (!head.empty())
        {
            bool matched = false;
            for (const Suffix& x : kSuffixes)
            {
                const size_t n = std::strlen(x.text);
                if (head.compare(0, n, x.text) == 0)
                {
                    types.push_back(x.type);
                    head = head.substr(n);
                    matched = true;
                    break;
                }
            }
            if (!matched) Fail(where, number, "unknown type suffix " + head);
        }
        if (types.size() > 2) Fail(where, number, "more than two type suffixes");
        // Without a suffix the first type is 15, which has no operand, and the second is 0.
        uint32_t first = types.size() > 0 ? types[0] : 15;
        const uint32_t second = types.size() > 1 ? types[1] : 0;
        // call.v has its own opcode. 0x99 lacks the 0x40 bit, so this form is a lone word and Emit
        // rejects an operand on it.
        if (opcode == 0xD9 && first == 5) opcode = 0x99;
        int32_t immediate = breakSub <= 0 ? breakSub : 0;
        // #immediate anywhere in the rest.
        std::string operand;
        {
            std::istringstream words(rest);
            std::string w;
            std::string kept;
            bool quoted = false;
            // Quoted strings may hold blanks: keep the operand text as written when it is quoted.
            if (!rest.empty() && rest.find('"') != std::string::npos)
            {
                // Everything from the first quote to the end of the line is the operand, so an
                // immediate has to stand before the string. Text after the closing quote makes
                // Unquote fail.
                const size_t q = rest.find('"');
                kept = Trim(rest.substr(q));
                std::string before = rest.substr(0, q);
                std::istringstream bw(before);
                while (bw >> w)
                {
                    if (w[0] != '#') Fail(where, number, "unexpected " + w);
                    immediate = ImmediateValue(where, number, w.substr(1));
                    line.hasImmediate = true;
                }
                quoted = true;
            }
            if (!quoted)
                while (words >> w)
                {
                    if (w[0] == '#')
                    {
                        immediate = ImmediateValue(where, number, w.substr(1));
                        line.hasImmediate = true;
                    }
                    else if (kept.empty())
                        kept = w;
                    else
                        Fail(where, number, "unexpected " + w);
                }
            operand = kept;
        }
        const bool branchForm = (opcode & 0x20) != 0 && (opcode & 0x40) == 0;
        line.branch = branchForm && opcode != 0xFF;
        // Kept apart from the word because a branch uses 24 bits here, where other instructions
        // have a 16-bit immediate and the type nibbles.
        if (line.branch) line.rawBits = static_cast<uint32_t>(immediate) & 0xFFFFFFu;
        line.firstType = first;
        if (!line.branch && (opcode == 0x84 || first == 15))
        {
            // push.i and the .e forms keep their value in the immediate.
            if (!operand.empty())
            {
                // "push.i.e 10" ends up as 0x840F000A, with the value in the low 16 bits. Clearing
                // the operand matters, since Emit rejects one on an instruction that is a single
                // word. Names work here too: "push.i.e self" stores 0xFFFF.
                immediate = ImmediateValue(where, number, operand);
                operand.clear();
            }
        }
        if (line.branch)
            line.word = uint32_t{opcode} << 24;
        else
            line.word = uint32_t{opcode} << 24 | (second & 0xF) << 20 | (first & 0xF) << 16 |
                        (static_cast<uint32_t>(immediate) & 0xFFFF);
        line.operand = operand;
        line.size = 4 + ((opcode & 0x40) != 0 && opcode != 0xFF ? OperandSize(first) : 0);
        if (opcode == 0xFF && (opcode & 0x40) != 0) line.size = 4 + OperandSize(first);
        p.lines.push_back(line);
        offset += line.size;
    }
    return p;
}

// One function's bytes; each variable and function site is reported with its offset.
std::vector<uint8_t> Emit(Writer& writer, const std::string& where, const Parsed& p,
                          std::vector<std::pair<std::string, uint32_t>>* variables,
                          std::vector<std::pair<std::string, uint32_t>>* functions)
{
    std::vector<uint8_t> out;
    for (const Line& line : p.lines)
    {
        // Offset of the instruction word, not of the operand behind it. Branch distances and
        // reference sites both count from here.
        const uint32_t at = static_cast<uint32_t>(out.size());
        uint32_t word = line.word;
        const uint8_t opcode = static_cast<uint8_t>(word >> 24);
        if (line.branch)
        {
            // Stays the branch's own offset, a distance of 0, when only raw bits are given.
            int64_t target = at;
            auto it = p.labels.find(line.operand);
            if (it != p.labels.end())
                target = it->second;
            else if (line.operand.empty() && !line.hasImmediate)
                Fail(where, line.number, "a branch needs a target");
            else if (!line.operand.empty())
                target = ParseInteger(where, line.number, line.operand);
            // Counted in 4-byte words from the branch itself and kept in 23 bits. If a loop's
            // label is at 0 and its bt at 16, the distance is -4, stored as 0x7FFFFC, and the word
            // is 0xB77FFFFC.
            const int64_t distance = (target - at) / 4;
            word |= static_cast<uint32_t>(distance) & 0x7FFFFFu;
            // #bits on a branch form: raw bits of the word above the offset (pushenv's 0x800000,
            // the early-leaving popenv's 0xF00000).
            if (line.hasImmediate) word |= line.operand.empty() ? line.rawBits : line.rawBits & 0x800000u;
            Put32(out, word);
            continue;
        }
        const bool operand = (opcode & 0x40) != 0 && line.size > 4;
        if (!operand)
        {
            if (!line.operand.empty()) Fail(where, line.number, "unexpected operand " + line.operand);
            Put32(out, word);
            continue;
        }
        Put32(out, word);
        const std::string& o = line.operand;
        switch (line.firstType)
        {
            case 0:
            {
                const double d = std::stod(o);
                uint64_t bits;
                // Copies the bit pattern; a cast would convert the value to an integer instead.
                std::memcpy(&bits, &d, 8);
                Put64(out, bits);
                break;
            }
            case 1:
            {
                const float f = std::stof(o);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                Put32(out, bits);
                break;
            }
            case 2:
                // A label wins over a function of the same name, except on a call, whose operand
                // is never looked up among the labels.
                if (opcode != 0xD9 && p.labels.count(o) != 0)
                    Put32(out, static_cast<uint32_t>(p.labels.at(o))); // a code offset, e.g. a try target
                else if (!o.empty() && (std::isalpha(static_cast<unsigned char>(o[0])) || o[0] == '_' || o[0] == '@'))
                {
                    // The operand is written as 0 and the name goes to the caller, which ties it
                    // to this offset through a FUNC record.
                    functions->emplace_back(o, at);
                    Put32(out, 0);
                }
                else
                    Put32(out, static_cast<uint32_t>(ParseInteger(where, line.number, o)));
                break;
            case 3: Put64(out, static_cast<uint64_t>(ParseInteger(where, line.number, o))); break;
            case 4:
                if (o != "true" && o != "false") Fail(where, line.number, "a bool is true or false");
                Put32(out, o == "true" ? 1 : 0);
                break;
            case 5:
            {
                // $name$ with "[]" for an index from the stack; the target is the immediate when one
                // was given.
                std::string name = o;
                bool indexed = false;
                // The brackets come off before the $ check, because they stand outside the closing
                // $.
                if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0)
                {
                    indexed = true;
                    name.resize(name.size() - 2);
                }
                if (name.size() < 3 || name.front() != '$' || name.back() != '$')
                    Fail(where, line.number, "a variable is written $name$");
                // Bit 31 means no index is popped, and bit 29 that the instance target is in the
                // immediate. "push.v #-7 $i$" therefore writes 0xA0000000, and "push.v $i$[]"
                // writes 0.
                uint32_t bits = 0;
                if (!indexed) bits |= 0x80000000u;
                if (line.hasImmediate) bits |= 0x20000000u;
                if (name[1] == '@')
                {
                    // $@n$: slot number n as it is (argument and built-in targets), no VARI site.
                    bits |= static_cast<uint32_t>(ParseInteger(where, line.number, name.substr(2, name.size() - 3))) &
                            0x7FFFFFFu;
                    Put32(out, bits);
                    break;
                }
                variables->emplace_back(name.substr(1, name.size() - 2), at);
                Put32(out, bits);
                break;
            }
            case 6: Put32(out, writer.AddString(Unquote(where, line.number, o))); break;
            // Of the types with an operand just 7 (.ds) gets here, written as a plain integer.
            default: Put32(out, static_cast<uint32_t>(ParseInteger(where, line.number, o))); break;
        }
    }
    return out;
}
} // namespace

size_t Assembler::Add(const std::string& name, const std::string& text, uint32_t localCount, uint32_t argumentWord)
{
    // Parse and Emit run before the lists of this object change, so a mistake in the text leaves
    // its entries and reference sites as they were.
    Parsed p = Parse(name, text);
    std::vector<std::pair<std::string, uint32_t>> variables, functions;
    CodeEntry e;
    e.name = name;
    e.bytecode = Emit(m_writer, name, p, &variables, &functions);
    e.at = m_writer.NewLabel();
    // Local count in the low half, argument word in the high half: 3 locals and an argument word
    // of 2 give 0x00020003.
    e.field8 = (localCount & 0xFFFFu) | (argumentWord << 16);
    for (const auto& site : variables)
    {
        const std::string& var = site.first;
        const uint32_t at = site.second;
        // A linear search over a vector keeps the records in order of first use. The name alone is
        // the key, so $i$ on a local and on a global target shares one record.
        auto it = std::find_if(m_variables.begin(), m_variables.end(), [&](const auto& v) { return v.first == var; });
        if (it == m_variables.end())
        {
            m_variables.emplace_back(var, std::vector<Site>{});
            // emplace_back may move the storage, so the iterator has to be taken again.
            it = m_variables.end() - 1;
        }
        it->second.push_back(Site{e.at, at});
    }
    for (const auto& site : functions)
    {
        const std::string& fn = site.first;
        const uint32_t at = site.second;
        auto it = std::find_if(m_functions.begin(), m_functions.end(), [&](const auto& v) { return v.first == fn; });
        if (it == m_functions.end())
        {
            m_functions.emplace_back(fn, std::vector<Site>{});
            it = m_functions.end() - 1;
        }
        it->second.push_back(Site{e.at, at});
    }
    m_code.push_back(std::move(e));
    return m_code.size() - 1;
}

VariableChunk Assembler::Variables() const
{
    VariableChunk chunk;
    for (const auto& [name, sites] : m_variables)
    {
        VariableRecord r;
        r.name = name;
        r.sites = sites;
        chunk.records.push_back(r);
    }
    return chunk;
}

std::vector<FunctionRecord> Assembler::Functions() const
{
    std::vector<FunctionRecord> out;
    for (const auto& [name, sites] : m_functions)
    {
        FunctionRecord r;
        r.name = name;
        r.sites = sites;
        out.push_back(r);
    }
    return out;
}

// The collected names and offsets are dropped, so a variable operand keeps just its flag bits and
// a function operand stays 0. Strings still enter the writer's pool.
std::vector<uint8_t> Assembler::Bytes(Writer& writer, const std::string& text)
{
    Parsed p = Parse("byte code", text);
    std::vector<std::pair<std::string, uint32_t>> variables, functions;
    return Emit(writer, "byte code", p, &variables, &functions);
}

std::vector<uint8_t> AssembledGame::Build() const
{
    Writer w(17);
    // The assembler holds a reference to the writer, so the writer is declared first and outlives
    // it.
    Assembler a(w);
    std::vector<std::optional<ScriptRecord>> scripts;
    for (const Function& f : functions)
    {
        const size_t index = a.Add(f.name, f.text, f.localCount, f.argumentWord);
        const std::string prefix = "qfl_Script_";
        // A script record carries the index of its code entry: "qfl_Script_foo" as the third
        // function becomes script "foo" with index 2.
        if (f.name.compare(0, prefix.size(), prefix) == 0)
            scripts.push_back(ScriptRecord{f.name.substr(prefix.size()), static_cast<uint32_t>(index)});
    }
    w.GEN8(Gen8Header{});
    w.CODE(a.Code());
    VariableChunk variables = a.Variables();
    variables.instanceCount = 0;
    variables.endRecord = true;
    w.VARI(variables);
    w.SCPT(scripts);
    w.FUNC(a.Functions());
    w.STRG();
    return w.Finish();
}
} // namespace datafile
