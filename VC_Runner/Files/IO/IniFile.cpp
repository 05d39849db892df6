#include "IO/IniFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <algorithm>
#include <array>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "App/OS_Paths.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Platform/TextHash.h"

namespace
{
bool IniIsAbsolute(const char* name)
{
    return name[0] == '/' || name[0] == '\\';
}

// The whole file in a memory-manager block (its length in *length), or null when it cannot be read:
// through the file layer, which refuses paths outside the save area, the bundle and the listed
// locations.
char* ReadWholeFile(const std::string& path, size_t* length)
{
    int32_t read = 0;
    uint8_t* block = LoadSave_ReadSaveFile(path.c_str(), &read);
    *length = block == nullptr ? 0 : static_cast<size_t>(read);
    return reinterpret_cast<char*>(block);
}

// The first position at or after `pos` (and before `len`) holding one of the four bytes, or `len`.
// Sixteen bytes are tested at a time where SSE2 is there.
template <char A, char B, char C, char D> size_t IniScan(const char* t, size_t pos, size_t len)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(A), vb = _mm_set1_epi8(B), vc = _mm_set1_epi8(C), vd = _mm_set1_epi8(D);
    for (; pos + 16 <= len; pos += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + pos));
        __m128i hits = _mm_cmpeq_epi8(v, va);
        if constexpr (B != A) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, vb));
        if constexpr (C != A && C != B) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, vc));
        if constexpr (D != A && D != B && D != C) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, vd));
        if (const int mask = _mm_movemask_epi8(hits)) return pos + std::countr_zero(static_cast<unsigned>(mask));
    }
#endif
    while (pos < len && t[pos] != A && t[pos] != B && t[pos] != C && t[pos] != D)
        ++pos;
    return pos;
}

// What Skip makes of a byte: a blank or CR, a LF, the start of a comment, or anything else.
enum : uint8_t
{
    kIniOther,
    kIniBlank,
    kIniLineFeed,
    kIniComment,
};
constexpr auto kIniByteKinds = []
{
    std::array<uint8_t, 256> kinds{};
    kinds[' '] = kinds['\t'] = kinds['\r'] = kIniBlank;
    kinds['\n'] = kIniLineFeed;
    kinds[';'] = kinds['#'] = kIniComment;
    return kinds;
}();

// The parser's cursor over the text. Every read is bounded by the length.
class Parser
{
  public:
    explicit Parser(const IniText& text) : m_t(text.bytes), m_len(text.bytes == nullptr ? 0 : text.length) {}

    enum class Key
    {
        None,    // no key here (end of text, a '[', or no '=' before the end)
        Dropped, // a key without a value on its line
        Read,
    };

    void SkipBom()
    {
        if (m_len > 2 && static_cast<unsigned char>(m_t[0]) == 0xEF &&
            static_cast<unsigned char>(m_t[1]) == 0xBB && static_cast<unsigned char>(m_t[2]) == 0xBF)
            m_pos = 3;
    }
    bool AtEnd() const { return m_pos >= m_len; }
    bool AtSectionStart() const { return m_pos < m_len && m_t[m_pos] == '['; }

    // Blanks, tabs, line ends and comments (to the end of their line, the line end with them).
    // Reports whether a LF or a comment was passed.
    bool Skip()
    {
        bool passedLine = false;
        while (m_pos < m_len)
        {
            const uint8_t kind = kIniByteKinds[static_cast<unsigned char>(m_t[m_pos])];
            if (kind == kIniOther) break;
            if (kind == kIniComment)
            {
                passedLine = true;
                SkipComment();
                continue;
            }
            passedLine |= kind == kIniLineFeed;
            ++m_pos;
        }
        return passedLine;
    }

    bool ReadSection(std::string_view* name)
    {
        Skip();
        while (m_pos < m_len && m_t[m_pos] != '[')
            ++m_pos;
        if (m_pos >= m_len) return false;
        size_t start = ++m_pos;
        while (m_pos < m_len && m_t[m_pos] != ']')
            ++m_pos;
        if (m_pos >= m_len) return false;
        *name = std::string_view(m_t + start, m_pos - start);
        ++m_pos;
        return true;
    }

    Key ReadKey(std::string_view* name, std::string_view* value)
    {
        Skip();
        if (m_pos >= m_len || m_t[m_pos] == '[') return Key::None;
        size_t start = m_pos;
        m_pos = IniScan<'=', '=', '=', '='>(m_t, m_pos, m_len);
        if (m_pos >= m_len) return Key::None;
        size_t end = m_pos;
        while (end > start && IsNameTrail(m_t[end - 1]))
            --end;
        *name = std::string_view(m_t + start, end - start);
        ++m_pos; // the '='

        if (Skip()) return Key::Dropped;
        *value = std::string_view();
        if (m_pos >= m_len) return Key::Read;

        char q = m_t[m_pos];
        if (q == '"' || q == '\'')
        {
            size_t from = ++m_pos;
            m_pos = q == '"' ? IniScan<'"', '"', '\r', '\n'>(m_t, m_pos, m_len)
                             : IniScan<'\'', '\'', '\r', '\n'>(m_t, m_pos, m_len);
            *value = std::string_view(m_t + from, m_pos - from);
            // What follows the closing quote up to the line end is passed over; mostly the line
            // end is right there.
            if (m_pos < m_len && m_t[m_pos] == q && ++m_pos < m_len && m_t[m_pos] != '\r' && m_t[m_pos] != '\n')
                m_pos = IniScan<'\r', '\r', '\n', '\n'>(m_t, m_pos, m_len);
            return Key::Read;
        }
        size_t from = m_pos;
        m_pos = IniScan<';', '#', '\r', '\n'>(m_t, m_pos, m_len);
        size_t to = m_pos;
        while (to > from && (m_t[to - 1] == ' ' || m_t[to - 1] == '\t'))
            --to;
        *value = std::string_view(m_t + from, to - from);
        return Key::Read;
    }

  private:
    // Blanks, line ends and comment starts: the bytes that Skip passes over.
    static bool IsNameTrail(char c) { return kIniByteKinds[static_cast<unsigned char>(c)] != kIniOther; }

    void SkipComment()
    {
        m_pos = IniScan<'\r', '\r', '\n', '\n'>(m_t, m_pos, m_len);
        if (m_pos < m_len && m_t[m_pos] == '\r') ++m_pos;
        if (m_pos < m_len && m_t[m_pos] == '\n') ++m_pos;
    }

    const char* m_t;
    size_t m_len;
    size_t m_pos = 0;
};

// Names are short, so a hash of eight bytes a step is a few steps, not one per byte.
size_t IniHash(std::string_view name)
{
    return Hash_Text(name);
}

// Whether two names are equal; names of four to eight bytes are compared in two overlapping words.
inline bool IniSameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    if (a.size() < 4 || a.size() > 8) return a == b;
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 4);
    std::memcpy(&a1, a.data() + a.size() - 4, 4);
    std::memcpy(&b0, b.data(), 4);
    std::memcpy(&b1, b.data() + b.size() - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// The slot of `name` in the index (holding its position), or the empty slot where it would go.
// `nameAt(i)` is the name at position i.
template <typename NameAt>
[[gnu::always_inline]] inline size_t IniSlotOf(const IniIndex& index, std::string_view name, NameAt nameAt)
{
    const size_t mask = index.slots.size() - 1;
    for (size_t slot = IniHash(name) & mask;; slot = (slot + 1) & mask)
    {
        const int32_t at = index.slots[slot];
        if (at < 0 || IniSameName(nameAt(at), name)) return slot;
    }
}

// The position of `name`, or -1.
template <typename NameAt> int32_t IniFind(const IniIndex& index, std::string_view name, NameAt nameAt)
{
    if (index.slots.empty()) return -1;
    return index.slots[IniSlotOf(index, name, nameAt)];
}

// Makes the index hold positions 0..count-1 (names all different), with at least twice as many
// slots as the larger of `count` and `room`.
template <typename NameAt> void IniRebuild(IniIndex* index, int32_t count, NameAt nameAt, int32_t room)
{
    size_t size = 64;
    while (size < static_cast<size_t>(count > room ? count : room) * 2)
        size *= 2;
    index->slots.assign(size, -1);
    for (int32_t i = 0; i < count; ++i)
        index->slots[IniSlotOf(*index, nameAt(i), nameAt)] = i;
}

// Adds position `at` (the last one, `count` - 1, whose name is not in the index yet).
template <typename NameAt> void IniAdd(IniIndex* index, int32_t count, NameAt nameAt)
{
    if (static_cast<size_t>(count) * 2 > index->slots.size())
        IniRebuild(index, count, nameAt, count * 2);
    else
        index->slots[IniSlotOf(*index, nameAt(count - 1), nameAt)] = count - 1;
}

// The key's record, made from its views when it has none yet.
IniKey* IniRecord(const IniEntry& entry)
{
    if (!entry.record)
    {
        entry.record = std::make_unique<IniKey>();
        entry.record->name.assign(entry.name);
        entry.record->value.assign(entry.value);
        entry.record->id = entry.id;
    }
    return entry.record.get();
}

} // namespace

IniFile::IniFile(const char* name, bool /*loadEarly*/)
{
    if (name == nullptr || *name == 0)
    {
        Parse(false);
        return;
    }
    m_name = name;
    std::string path;
    if (IniIsAbsolute(name))
        path = name;
    else if (LoadSave_SaveFileExists(name))
        path = std::string(OS_GetSavePath()) + name;
    else
        path = std::string(OS_GetBundlePath()) + name;
    for (char& c : path)
        if (c == '\\') c = '/';
    size_t length = 0;
    char* text = ReadWholeFile(path, &length);
    if (text != nullptr)
    {
        m_loadedPath = path;
        m_texts.emplace_back(text, length);
    }
    Parse(text != nullptr);
}

IniText::~IniText()
{
    MEM_FREE(bytes);
}

bool IniFile::LoadFromString(const char* text)
{
    if (text == nullptr) return Parse(false);
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    if (copy == nullptr) return Parse(false);
    std::memcpy(copy, text, length + 1);
    m_texts.emplace_back(copy, length);
    return Parse(true);
}

IniSection* IniFile::FindSection(std::string_view name) const
{
    const int32_t at = IniFind(m_sectionIndex, name, [this](int32_t i) { return std::string_view(m_sections[i]->name); });
    return at < 0 ? nullptr : m_sections[static_cast<size_t>(at)].get();
}

IniSection* IniFile::AddSection(std::string_view name)
{
    auto section = std::make_unique<IniSection>();
    section->name.assign(name);
    section->id = m_nextSectionId++;
    m_sections.push_back(std::move(section));
    IniAdd(&m_sectionIndex, static_cast<int32_t>(m_sections.size()),
           [this](int32_t i) { return std::string_view(m_sections[i]->name); });
    return m_sections.back().get();
}

bool IniFile::Parse(bool haveText)
{
    if (!haveText) return false;
    Parser p(m_texts.back());
    p.SkipBom();

    // A section's keys are gathered as they are read and then stored at once, in a table of their
    // number with an index made at its size: the first of equal names is kept.
    IniSection* current = nullptr;
    struct ReadKey
    {
        std::string_view name;
        std::string_view value;
    };
    std::vector<ReadKey, IniAllocator<ReadKey>> read;
    auto endSection = [&]()
    {
        if (current == nullptr || read.empty()) return;
        auto& keys = current->keys;
        auto nameAt = [&keys](int32_t i) { return keys[static_cast<size_t>(i)].Name(); };
        const int32_t count = static_cast<int32_t>(keys.size());
        keys.reserve(keys.size() + read.size());
        IniRebuild(&current->index, count, nameAt, count + static_cast<int32_t>(read.size()));
        int32_t* slots = current->index.slots.data();
        int32_t stored = count;
        for (const ReadKey& key : read)
        {
            const size_t slot = IniSlotOf(current->index, key.name, nameAt);
            if (slots[slot] >= 0) continue;
            IniEntry& entry = keys.emplace_back();
            entry.name = key.name;
            entry.value = key.value;
            entry.id = current->nextKeyId++;
            slots[slot] = stored++;
        }
        read.clear();
    };
    auto startSection = [&](std::string_view name)
    {
        endSection();
        if (FindSection(name) != nullptr)
        {
            // A second header of a known section: the keys under it are dropped.
            ++m_nextSectionId;
            current = nullptr;
            return;
        }
        current = AddSection(name);
    };

    std::string_view name, value;
    if (p.ReadSection(&name)) startSection(name);
    while (!p.AtEnd())
    {
        Parser::Key k = p.ReadKey(&name, &value);
        if (k == Parser::Key::Read)
        {
            if (current != nullptr) read.push_back({name, value});
            continue;
        }
        if (k == Parser::Key::Dropped) continue;
        if (!p.AtSectionStart()) break;
        if (p.ReadSection(&name)) startSection(name);
    }
    endSection();
    return true;
}

const IniSection* IniFile::GetSection(const char* name) const
{
    if (name == nullptr) return nullptr;
    return FindSection(name);
}

const IniKey* IniFile::GetKey(const char* section, const char* key) const
{
    const IniSection* s = GetSection(section);
    if (s == nullptr || key == nullptr) return nullptr;
    const int32_t at =
        IniFind(s->index, key, [s](int32_t i) { return s->keys[static_cast<size_t>(i)].Name(); });
    return at < 0 ? nullptr : IniRecord(s->keys[static_cast<size_t>(at)]);
}

int32_t IniFile::ReadInt(const char* section, const char* key, int32_t defaultValue) const
{
    const IniKey* k = GetKey(section, key);
    return k == nullptr ? defaultValue : IniFile_ToInt(k->value.c_str());
}

int32_t IniFile_ToInt(const char* text)
{
    if (text == nullptr) return 0;
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

namespace
{
bool IniHasAny(const char* text, const char* bytes)
{
    return std::strpbrk(text, bytes) != nullptr;
}

// Why the write would not read back as written; null when it would.
const char* IniRefusal(const char* section, const char* key, const char* value)
{
    if (IniHasAny(section, "]\r\n")) return "section name holds ']', CR or LF";
    if (IniHasAny(key, "=\r\n")) return "key name holds '=', CR or LF";
    if (key[0] == '[' || key[0] == ';' || key[0] == '#') return "key name starts with '[', ';' or '#'";
    if (IniHasAny(value, "\"\r\n")) return "value holds '\"', CR or LF";
    return nullptr;
}

} // namespace

bool IniFile::SetKey(const char* section, const char* key, const char* value)
{
    m_dirty = true;
    if (section != nullptr && std::strcmp(section, "SYSTEM_COMMAND") == 0)
    {
        if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 &&
            std::strcmp(value, "NOW") == 0)
        {
            char* text = Serialise(true);
            MEM_FREE(text);
            return !m_dirty;
        }
        return true;
    }
    if (section == nullptr || key == nullptr) return false;
    if (value == nullptr) value = "";
    if (const char* why = IniRefusal(section, key, value))
    {
        g_ConsoleOutput.Output("INI write refused ([%s] %s): %s\n", section, key, why);
        return false;
    }
    IniSection* s = FindSection(section);
    if (s == nullptr)
    {
        // Room for the keys written after it (a section read from a text gets its keys' number).
        s = AddSection(section);
        s->keys.reserve(16);
    }
    auto& keys = s->keys;
    auto nameAt = [&keys](int32_t i) { return keys[static_cast<size_t>(i)].Name(); };
    int32_t at = IniFind(s->index, key, nameAt);
    if (at < 0)
    {
        IniEntry& entry = keys.emplace_back();
        entry.record = std::make_unique<IniKey>();
        entry.record->name = key;
        entry.record->id = entry.id = s->nextKeyId++;
        at = static_cast<int32_t>(keys.size()) - 1;
        IniAdd(&s->index, static_cast<int32_t>(keys.size()), nameAt);
    }
    IniRecord(keys[static_cast<size_t>(at)])->value = value;
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    if (section == nullptr || key == nullptr) return false;
    IniSection* s = FindSection(section);
    if (s == nullptr) return false;
    auto& keys = s->keys;
    auto nameAt = [&keys](int32_t i) { return keys[static_cast<size_t>(i)].Name(); };
    const int32_t at = IniFind(s->index, key, nameAt);
    if (at < 0) return false;
    keys.erase(keys.begin() + at);
    IniRebuild(&s->index, static_cast<int32_t>(keys.size()), nameAt, static_cast<int32_t>(keys.size()) * 2);
    m_dirty = true;
    return true;
}

bool IniFile::DeleteSection(const char* section)
{
    if (section == nullptr) return false;
    auto nameAt = [this](int32_t i) { return std::string_view(m_sections[static_cast<size_t>(i)]->name); };
    const int32_t at = IniFind(m_sectionIndex, section, nameAt);
    if (at < 0) return false;
    m_sections.erase(m_sections.begin() + at);
    IniRebuild(&m_sectionIndex, static_cast<int32_t>(m_sections.size()), nameAt,
               static_cast<int32_t>(m_sections.size()) * 2);
    m_dirty = true;
    return true;
}

char* IniFile::Serialise(bool /*ordered*/, int32_t* length)
{
    size_t size = 0;
    for (const auto& section : m_sections)
    {
        size += section->name.size() + 4;
        for (const IniEntry& key : section->keys)
            size += key.Name().size() + key.Value().size() + 5;
    }
    char* text = static_cast<char*>(MEM_ALLOC(size + 1));
    char* at = text;
    auto put = [&at](std::string_view part)
    {
        std::memcpy(at, part.data(), part.size());
        at += part.size();
    };
    for (const auto& section : m_sections)
    {
        *at++ = '[';
        put(section->name);
        std::memcpy(at, "]\r\n", 3);
        at += 3;
        for (const IniEntry& key : section->keys)
        {
            put(key.Name());
            *at++ = '=';
            *at++ = '"';
            put(key.Value());
            std::memcpy(at, "\"\r\n", 3);
            at += 3;
        }
    }
    *at = 0;
    if (length != nullptr) *length = static_cast<int32_t>(size);
    if (m_dirty)
    {
        if (m_name.empty())
            m_dirty = false;
        else if (LoadSave_WriteFile(m_name.c_str(), reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(size)))
            m_dirty = false;
        else
            g_ConsoleOutput.Output("INI file %s could not be written; its changes are kept\n", m_name.c_str());
    }
    return text;
}
