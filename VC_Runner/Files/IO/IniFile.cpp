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

inline uint8_t IniKind(char c)
{
    return kIniByteKinds[static_cast<unsigned char>(c)];
}

// The parser's steps take the position they start at and give the one they stop at, so that the
// cursor stays in a register; every read is bounded by the length.

// Past a comment: to its line end, then one CR and one LF.
inline size_t IniSkipComment(const char* t, size_t pos, size_t len)
{
    pos = IniScan<'\r', '\r', '\n', '\n'>(t, pos, len);
    if (pos < len && t[pos] == '\r') ++pos;
    if (pos < len && t[pos] == '\n') ++pos;
    return pos;
}

// Past blanks, tabs, line ends and comments (to the end of their line, the line end with them);
// `passedLine` is set when a LF or a comment was passed.
[[gnu::always_inline]] inline size_t IniSkip(const char* t, size_t pos, size_t len, bool& passedLine)
{
    while (pos < len)
    {
        const uint8_t kind = IniKind(t[pos]);
        if (kind == kIniOther) break;
        if (kind == kIniComment)
        {
            passedLine = true;
            pos = IniSkipComment(t, pos, len);
            continue;
        }
        passedLine |= kind == kIniLineFeed;
        ++pos;
    }
    return pos;
}

// The 32 bytes at a key's start, where its '=' and mostly its whole quoted value are: the bytes
// equal to one byte are found in them as bits, bit k for the byte at k.
struct IniWindow
{
    static constexpr size_t kSize = 32;
#if defined(__SSE2__)
    IniWindow() : low(_mm_setzero_si128()), high(_mm_setzero_si128()) {}
    explicit IniWindow(const char* at)
        : low(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
          high(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)))
    {
    }
    static uint32_t Mask(__m128i lowHits, __m128i highHits)
    {
        return static_cast<uint32_t>(_mm_movemask_epi8(lowHits)) |
               static_cast<uint32_t>(_mm_movemask_epi8(highHits)) << 16;
    }
    uint32_t Bits(char c) const
    {
        const __m128i v = _mm_set1_epi8(c);
        return Mask(_mm_cmpeq_epi8(low, v), _mm_cmpeq_epi8(high, v));
    }
    // The bytes that end a double-quoted value: '"', CR and LF.
    uint32_t QuoteEnds() const
    {
        const __m128i q = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
        auto ends = [&](__m128i v)
        { return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, q), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, lf)); };
        return Mask(ends(low), ends(high));
    }
    __m128i low, high;
#endif
};

#if defined(__SSE2__)
// The four bytes at `at` as one word, the first in its low byte.
inline uint32_t IniWord(const char* at)
{
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}
constexpr uint32_t kIniQuoteLf = '"' | '\n' << 8;
constexpr uint32_t kIniQuoteCrLf = '"' | '\r' << 8 | '\n' << 16;
constexpr uint32_t kIniCrLf = '\r' | '\n' << 8;

// The 48 bytes at a line's start, where the whole of most key lines is: the bytes equal to one of
// a few are found in them as bits, bit k for the byte at k.
struct IniLine
{
    static constexpr size_t kSize = 48;
    explicit IniLine(const char* at)
        : a(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
          b(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16))),
          c(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32)))
    {
    }
    // The bits of the bytes found, from the byte at `from` on (bit k for the byte at from + k).
    template <int from = 0> static uint64_t Mask(__m128i x, __m128i y, __m128i z)
    {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(x))) >> from |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(y))) << (16 - from) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(z))) << (32 - from);
    }
    // The 16 bytes at `at`, for the tests below, which take 16 of a line's bytes at a time where only
    // some of the line is needed.
    static __m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    // The '=' bytes of 16.
    static uint32_t Equals(__m128i v)
    {
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('='))));
    }
    // The bytes of 16 that end a double-quoted value ('"', CR and LF), among those of '"' and 8 to 15
    // (one test for CR and LF, which takes a tab or another of those controls for an end as well: the
    // byte after such an end is not the line end that a key of this form needs).
    static uint64_t QuoteEnds(__m128i v)
    {
        const __m128i q = _mm_set1_epi8('"'), low = _mm_set1_epi8(7), controls = _mm_set1_epi8(15);
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, q), _mm_cmpeq_epi8(_mm_or_si128(v, low), controls));
        return static_cast<uint32_t>(_mm_movemask_epi8(ends));
    }
    // The bytes that end an unquoted value: ';', '#', CR and LF, from the line's second byte on.
    uint64_t PlainEndsFrom1() const
    {
        const __m128i semi = _mm_set1_epi8(';'), hash = _mm_set1_epi8('#'), cr = _mm_set1_epi8('\r'),
                      lf = _mm_set1_epi8('\n');
        auto ends = [&](__m128i v)
        {
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, semi), _mm_cmpeq_epi8(v, hash)),
                                _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        };
        return Mask<1>(ends(a), ends(b), ends(c));
    }
    __m128i a, b, c;
};

// Where the keys read by IniQuickKeys go: the end of a table and of its room, kept in locals while
// the keys are stored (a table's own count would be read back after every key that is written).
struct IniRun
{
    explicit IniRun(IniKeys* keys) : keys(keys), end(keys->end()), roomEnd(keys->RoomEnd()) {}
    // Stores a key: its name from `name` to `nameEnd` and its value.
    void Store(const char* t, size_t name, size_t nameEnd, size_t from, size_t to)
    {
        if (end == roomEnd)
        {
            end = keys->MoreRoom(end);
            roomEnd = keys->RoomEnd();
        }
        new (end++) IniEntry{std::string_view(t + name, nameEnd - name), std::string_view(t + from, to - from), 0,
                             nullptr};
    }
    IniKeys* keys;
    IniEntry* end;
    IniEntry* roomEnd;
};

// The same for keys that are dropped.
struct IniNoRun
{
    void Store(const char*, size_t, size_t, size_t, size_t) {}
};

// Whether a key's name can start with the byte: one that IniSkip stops at, other than '['.
constexpr auto kIniNameStarts = []
{
    std::array<bool, 256> starts{};
    for (size_t c = 0; c < starts.size(); ++c)
        starts[c] = kIniByteKinds[c] == kIniOther && c != '[';
    return starts;
}();

// Reads the keys of the two common forms, name=value and name="value" with the name right before
// the '=', the value right after it and the line end right after the value, one line after another
// from `pos` (at a name's first byte, inside a section), into `run`, as the general steps of Parse
// read them: the '=' and the value's end are found among the bits of the line's first 48 bytes
// instead of by a scan of each part, and the next line's start follows from the value's end
// without waiting for a test of the bytes between. Gives the position where the general steps go
// on: the start of a line that is not such a key, the end of a value where a comment starts or a
// CR stands alone, or a key too near the text's end.
template <typename Run> size_t IniQuickKeys(const char* t, size_t pos, size_t len, Run& run)
{
    if (len < IniLine::kSize + 4) return pos;
    // The line's start, and the last one whose bytes are all there. The places in a line are
    // counted from its start, so that the next line's start is one addition away from the bits.
    const char* at = t + pos;
    const char* const last = t + (len - (IniLine::kSize + 4));
    while (at <= last)
    {
        if (!kIniNameStarts[static_cast<unsigned char>(*at)]) break;
        // Most names are shorter than 16 bytes and most values end within the line's first 32: the
        // bytes past those are tested only where they are needed.
        const __m128i first = IniLine::Load(at), second = IniLine::Load(at + 16);
        uint32_t equals = IniLine::Equals(first);
        if (equals == 0) [[unlikely]]
        {
            equals = IniLine::Equals(second) << 16;
            if (equals == 0) break;
        }
        const uint32_t e = static_cast<uint32_t>(std::countr_zero(equals));
        // The name's last byte and the value's first, around the '='. A name with blanks before its
        // '=' is left to the general steps, which take them off. For a '=' that starts the line the
        // byte tested is the end of the header or line before it, and the name is empty either way.
        const uint32_t around = IniWord(at + e - 1);
        if (IniKind(static_cast<char>(around)) != kIniOther) break;
        const char q = static_cast<char>(around >> 16);
        if (q == '"')
        {
            // The value's ends past the '=' and the opening quote, bit k for the byte at e + 2 + k.
            uint64_t ends = (IniLine::QuoteEnds(first) | IniLine::QuoteEnds(second) << 16) >> e >> 2;
            if (ends == 0) [[unlikely]]
            {
                ends = IniLine::QuoteEnds(IniLine::Load(at + 32)) << 32 >> e >> 2;
                if (ends == 0) break;
            }
            // The next line's start after a CR LF, one addition away from the closing quote's place.
            const char* const crLfNext = at + e + 5;
            const ptrdiff_t inside = std::countr_zero(ends);
            // The closing quote and the line end, in the high bytes of the word.
            const uint32_t after = IniWord(crLfNext - 3 + inside) << 8;
            const char* next;
            if (after == kIniQuoteCrLf << 8)
                next = crLfNext + inside;
            else if ((after & 0xFFFF00) == kIniQuoteLf << 8)
                next = crLfNext - 1 + inside;
            else
                break;
            run.Store(at, 0, e, e + 2, e + 2 + static_cast<size_t>(inside));
            at = next;
        }
        else
        {
            if (IniKind(q) != kIniOther || q == '\'') break;
            const uint64_t ends = IniLine(at).PlainEndsFrom1() >> e;
            if (ends == 0) break;
            const uint32_t end = e + 1 + static_cast<uint32_t>(std::countr_zero(ends));
            uint32_t to = end;
            while (to > e + 1 && (at[to - 1] == ' ' || at[to - 1] == '\t'))
                --to;
            run.Store(at, 0, e, e + 1, to);
            const uint32_t after = IniWord(at + end);
            if ((after & 0xFFFF) == kIniCrLf)
                at += end + 2;
            else if ((after & 0xFF) == '\n')
                at += end + 1;
            else
                return static_cast<size_t>(at - t) + end;
        }
    }
    return static_cast<size_t>(at - t);
}
#endif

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

// The record of the key at `at`, made from its views when it has none yet.
IniKey* IniRecord(const IniKeys& keys, size_t at)
{
    const IniEntry& entry = keys[at];
    if (!entry.record)
    {
        keys.NoteRecord();
        entry.record = std::make_unique<IniKey>();
        entry.record->name.assign(entry.name);
        entry.record->value.assign(entry.value);
        entry.record->id = entry.id;
    }
    return entry.record.get();
}

// Makes the index of a section read from a text, at its size, taking out the later of equal names
// (the first is kept) and numbering the rest in order; nothing for a section already indexed.
void IniIndexKeys(IniSection* section)
{
    if (!section->unindexed) return;
    section->unindexed = false;
    auto& keys = section->keys;
    const int32_t count = static_cast<int32_t>(keys.size());
    auto nameAt = [&keys](int32_t i) { return keys[static_cast<size_t>(i)].name; };
    IniRebuild(&section->index, 0, nameAt, count);
    int32_t* slots = section->index.slots.data();
    int32_t stored = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        IniEntry& key = keys[static_cast<size_t>(i)];
        const size_t slot = IniSlotOf(section->index, key.name, nameAt);
        if (slots[slot] >= 0) continue;
        IniEntry& entry = keys[static_cast<size_t>(stored)];
        if (stored != i)
        {
            entry.name = key.name;
            entry.value = key.value;
        }
        entry.id = section->nextKeyId++;
        slots[slot] = stored++;
    }
    keys.Truncate(static_cast<size_t>(stored));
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
    // A save-area file is opened once, by the mapping that finds it there; otherwise the name is
    // read from the bundle.
    const bool absolute = IniIsAbsolute(name);
    int32_t saveLength = 0;
    const int saveFile = absolute ? LOADSAVE_NO_FILE : LoadSave_OpenSaveFile(name, &saveLength);
    std::string path;
    if (absolute)
        path = name;
    else
        path = std::string(saveFile != LOADSAVE_NO_FILE ? OS_GetSavePath() : OS_GetBundlePath()) + name;
    for (char& c : path)
        if (c == '\\') c = '/';
    size_t length = 0;
    char* text = nullptr;
    if (saveFile >= 0)
    {
        text = reinterpret_cast<char*>(LoadSave_ReadOpened(saveFile, saveLength));
        length = text == nullptr ? 0 : static_cast<size_t>(saveLength);
    }
    else if (saveFile == LOADSAVE_NO_FILE)
        text = ReadWholeFile(path, &length);
    if (text != nullptr)
    {
        m_loadedPath = std::move(path);
        m_texts.emplace_back(text, length);
    }
    Parse(text != nullptr);
}

IniText::~IniText()
{
    MEM_FREE(bytes);
}

IniArena::~IniArena()
{
    while (m_newest != nullptr)
    {
        char* before;
        std::memcpy(&before, m_newest, sizeof before);
        MEM_FREE(m_newest);
        m_newest = before;
    }
}

void* IniArena::Cut(size_t bytes)
{
    bytes = (bytes + 7) & ~static_cast<size_t>(7);
    if (bytes > kBlockBytes - kHeadBytes) return nullptr;
    if (bytes > kBlockBytes - m_used)
    {
        char* block = static_cast<char*>(MEM_ALLOC(kBlockBytes));
        if (block == nullptr) return nullptr;
        std::memcpy(block, &m_newest, sizeof m_newest);
        m_newest = block;
        m_used = kHeadBytes;
    }
    void* cut = m_newest + m_used;
    m_used += bytes;
    return cut;
}

IniKeys::~IniKeys()
{
    Truncate(0);
    if (m_owned) MEM_FREE(m_data);
}

void IniKeys::Adopt(void* cut, size_t capacity)
{
    m_data = static_cast<IniEntry*>(cut);
    m_capacity = capacity;
}

void IniKeys::Erase(size_t at)
{
    for (size_t i = at + 1; i < m_size; ++i)
        m_data[i - 1] = std::move(m_data[i]);
    Truncate(m_size - 1);
}

void IniKeys::Truncate(size_t count)
{
    // Only a key's record needs freeing; the keys read from a text mostly have none, and a table
    // that never had one is not walked.
    IniEntry* const data = m_data;
    const size_t size = m_size;
    m_size = count;
    if (!m_recorded) return;
    for (size_t i = count; i < size; ++i)
        if (data[i].record) data[i].record.reset();
}

void IniKeys::Grow(size_t capacity)
{
    if (capacity > SIZE_MAX / sizeof(IniEntry)) throw std::bad_alloc();
    auto* data = static_cast<IniEntry*>(MEM_ALLOC(capacity * sizeof(IniEntry)));
    if (data == nullptr) throw std::bad_alloc();
    for (size_t i = 0; i < m_size; ++i)
    {
        new (data + i) IniEntry(std::move(m_data[i]));
        m_data[i].~IniEntry();
    }
    if (m_owned) MEM_FREE(m_data);
    m_data = data;
    m_capacity = capacity;
    m_owned = true;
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
    if (at < 0) return nullptr;
    IniSection* section = m_sections[static_cast<size_t>(at)].get();
    IniIndexKeys(section);
    return section;
}

void IniSectionEnd::operator()(IniSection* section) const
{
    if (section->inArena)
        section->~IniSection();
    else
        delete section;
}

IniSection* IniFile::AddSection(std::string_view name)
{
    IniSection* section = AppendSection(name);
    IniAdd(&m_sectionIndex, static_cast<int32_t>(m_sections.size()),
           [this](int32_t i) { return std::string_view(m_sections[i]->name); });
    return section;
}

IniSection* IniFile::FindOrAddSection(std::string_view name, bool* made)
{
    auto nameAt = [this](int32_t i) { return std::string_view(m_sections[static_cast<size_t>(i)]->name); };
    if (!m_sectionIndex.slots.empty())
    {
        const size_t slot = IniSlotOf(m_sectionIndex, name, nameAt);
        const int32_t at = m_sectionIndex.slots[slot];
        *made = at < 0;
        if (at >= 0) return m_sections[static_cast<size_t>(at)].get();
        // The empty slot takes the new section unless the index grows for it (IniAdd).
        if ((m_sections.size() + 1) * 2 <= m_sectionIndex.slots.size())
        {
            IniSection* section = AppendSection(name);
            m_sectionIndex.slots[slot] = static_cast<int32_t>(m_sections.size()) - 1;
            return section;
        }
    }
    *made = true;
    return AddSection(name);
}

IniSection* IniFile::AppendSection(std::string_view name)
{
    // Cut from the arena beside the key tables, not a block of its own.
    void* cut = m_arena.Cut(sizeof(IniSection));
    std::unique_ptr<IniSection, IniSectionEnd> section(cut != nullptr ? new (cut) IniSection(name)
                                                                      : new IniSection(name));
    section->inArena = cut != nullptr;
    section->id = m_nextSectionId++;
    // Room for the sections of most files at once, instead of a table that grows from one.
    if (m_sections.empty()) m_sections.reserve(16);
    m_sections.push_back(std::move(section));
    return m_sections.back().get();
}

bool IniFile::Parse(bool haveText)
{
    if (!haveText) return false;
    const IniText& text = m_texts.back();
    const char* const t = text.bytes;
    const size_t len = t == nullptr ? 0 : text.length;
    size_t pos = 0;
    if (len > 2 && static_cast<unsigned char>(t[0]) == 0xEF && static_cast<unsigned char>(t[1]) == 0xBB &&
        static_cast<unsigned char>(t[2]) == 0xBF)
        pos = 3;

    // A section's keys are stored in its table as they are read, in a table of the previous
    // section's number (the first section's room for 64 keys, under a fifth of a block of the
    // arena, so that a section of a few dozen keys does not outgrow it); its index is made when the
    // section is first looked up (IniIndexKeys).
    IniSection* current = nullptr;
    size_t room = 64;
    auto endSection = [&]()
    {
        if (current == nullptr || current->keys.empty()) return;
        room = std::max<size_t>(current->keys.size(), 16);
        current->unindexed = true;
    };

    // What comes before the first section header is passed over.
    bool passedLine = false;
    pos = IniSkip(t, pos, len, passedLine);
    pos = IniScan<'[', '[', '[', '['>(t, pos, len);
    while (pos < len) // at a '['
    {
        const size_t start = pos + 1;
        pos = IniScan<']', ']', ']', ']'>(t, start, len);
        if (pos >= len) break;
        const std::string_view sectionName(t + start, pos - start);
        ++pos;
        endSection();
        bool made = false;
        IniSection* section = FindOrAddSection(sectionName, &made);
        if (!made)
        {
            // A second header of a known section: the keys under it are dropped.
            ++m_nextSectionId;
            current = nullptr;
        }
        else
        {
            current = section;
            // A key takes at least two bytes of the text ('=' and the byte that makes it kept).
            const size_t capacity = std::min(room, (len - pos) / 2 + 1);
            if (void* cut = m_arena.Cut(capacity * sizeof(IniEntry)))
                current->keys.Adopt(cut, capacity);
            else
                current->keys.reserve(capacity);
        }

        // The section's keys, up to the next header.
        for (;;)
        {
            // Mostly a CR LF is all there is between two keys.
            if (pos + 2 <= len && t[pos] == '\r' && t[pos + 1] == '\n') pos += 2;
            pos = IniSkip(t, pos, len, passedLine);
            if (pos >= len || t[pos] == '[') break;
#if defined(__SSE2__)
            if (current != nullptr)
            {
                IniRun run(&current->keys);
                pos = IniQuickKeys(t, pos, len, run);
                current->keys.SetEnd(run.end);
            }
            else
            {
                IniNoRun run;
                pos = IniQuickKeys(t, pos, len, run);
            }
            if (pos >= len || !kIniNameStarts[static_cast<unsigned char>(t[pos])]) continue;
#endif
            const size_t nameStart = pos;
#if defined(__SSE2__)
            // Where 32 bytes are left, one window holds the '=' of most keys and the end of most
            // quoted values.
            const bool inWindow = pos + IniWindow::kSize <= len;
            IniWindow window;
            if (inWindow)
            {
                window = IniWindow(t + pos);
                const uint32_t equals = window.Bits('=');
                pos = equals != 0 ? pos + static_cast<size_t>(std::countr_zero(equals))
                                  : IniScan<'=', '=', '=', '='>(t, pos + IniWindow::kSize, len);
            }
            else
#endif
                pos = IniScan<'=', '=', '=', '='>(t, pos, len);
            if (pos >= len) break;
            size_t nameEnd = pos;
            while (nameEnd > nameStart && IniKind(t[nameEnd - 1]) != kIniOther)
                --nameEnd;
            ++pos; // the '='

            // A key without a value on its line is dropped.
            passedLine = false;
            pos = IniSkip(t, pos, len, passedLine);
            if (passedLine) continue;
            std::string_view value;
            if (pos < len)
            {
                const char q = t[pos];
                if (q == '"' || q == '\'')
                {
                    const size_t from = ++pos;
#if defined(__SSE2__)
                    const size_t inside = from - nameStart;
                    if (q == '"' && inWindow && inside < IniWindow::kSize)
                    {
                        const uint32_t ends = window.QuoteEnds() >> inside;
                        pos = ends != 0 ? from + static_cast<size_t>(std::countr_zero(ends))
                                        : IniScan<'"', '"', '\r', '\n'>(t, nameStart + IniWindow::kSize, len);
                    }
                    else
#endif
                        pos = q == '"' ? IniScan<'"', '"', '\r', '\n'>(t, pos, len)
                                       : IniScan<'\'', '\'', '\r', '\n'>(t, pos, len);
                    value = std::string_view(t + from, pos - from);
                    // What follows the closing quote up to the line end is passed over; mostly the
                    // line end is right there.
                    if (pos < len && t[pos] == q && ++pos < len && t[pos] != '\r' && t[pos] != '\n')
                        pos = IniScan<'\r', '\r', '\n', '\n'>(t, pos, len);
                }
                else
                {
                    const size_t from = pos;
                    pos = IniScan<';', '#', '\r', '\n'>(t, pos, len);
                    size_t to = pos;
                    while (to > from && (t[to - 1] == ' ' || t[to - 1] == '\t'))
                        --to;
                    value = std::string_view(t + from, to - from);
                }
            }
            if (current != nullptr)
            {
                current->keys.Append(std::string_view(t + nameStart, nameEnd - nameStart), value);
            }
        }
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
    return at < 0 ? nullptr : IniRecord(s->keys, static_cast<size_t>(at));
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
        keys.NoteRecord();
        entry.record->name = key;
        entry.record->id = entry.id = s->nextKeyId++;
        at = static_cast<int32_t>(keys.size()) - 1;
        IniAdd(&s->index, static_cast<int32_t>(keys.size()), nameAt);
    }
    IniRecord(keys, static_cast<size_t>(at))->value = value;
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
    keys.Erase(static_cast<size_t>(at));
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
        IniIndexKeys(section.get());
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
