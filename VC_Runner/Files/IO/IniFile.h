// INI text: named sections holding named string values. The engine reads the game's options.ini
// with it at start-up; the script INI built-ins read, edit and write one INI at a time through it.
//
// A named file is read from the save area when it exists there, else from the bundle (an absolute
// name is used as it is). The parser works on the text's length, not on line buffers, so lines of
// any length, NUL bytes and malformed lines are read safely: what cannot be read as a section or a
// key is passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/MemoryManager.h"

struct IniKey
{
    std::string name;
    std::string value;
    int32_t id = 0; // insertion order within the section
};

// A key as the INI holds it: name and value are views into a text the INI read, until the key is
// asked for or written, when `record` is made and holds them from then on.
struct IniEntry
{
    std::string_view name;
    std::string_view value;
    int32_t id = 0;
    mutable std::unique_ptr<IniKey> record;

    std::string_view Name() const { return record ? std::string_view(record->name) : name; }
    std::string_view Value() const { return record ? std::string_view(record->value) : value; }
};

// The allocator of an INI's tables: memory-manager blocks that are not cleared first, as every
// element is written before it is read.
template <typename T> struct IniAllocator
{
    using value_type = T;
    IniAllocator() = default;
    template <typename U> IniAllocator(const IniAllocator<U>&) {}
    T* allocate(size_t n)
    {
        void* p = n > SIZE_MAX / sizeof(T) ? nullptr : MEM_ALLOC(n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { MEM_FREE(p); }
    template <typename U> bool operator==(const IniAllocator<U>&) const { return true; }
};

// Blocks of the memory manager's largest pooled size that the sections and the key tables of
// sections read from a text are cut from, so that such a section or table is not a block of its
// own. The cuts are given back with the INI (a table that outgrows its cut or a deleted section
// leaves it unused until then).
class IniArena
{
  public:
    IniArena() = default;
    IniArena(const IniArena&) = delete;
    IniArena& operator=(const IniArena&) = delete;
    ~IniArena();

    // `bytes` (rounded up to eight) from the newest block, or from a new one when they do not fit
    // there; null when they are more than a block holds.
    void* Cut(size_t bytes);

  private:
    static constexpr size_t kBlockBytes = 16384;
    static constexpr size_t kHeadBytes = 16; // the block made before it, in the first word
    char* m_newest = nullptr;
    size_t m_used = kBlockBytes;
};

// A section's keys in insertion order: a memory-manager block of the table's own, or a cut of the
// INI's arena that it was given (moved to a block of its own when it outgrows it).
class IniKeys
{
  public:
    IniKeys() = default;
    IniKeys(const IniKeys&) = delete;
    IniKeys& operator=(const IniKeys&) = delete;
    ~IniKeys();

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    IniEntry& operator[](size_t i) { return m_data[i]; }
    const IniEntry& operator[](size_t i) const { return m_data[i]; }
    IniEntry* begin() { return m_data; }
    IniEntry* end() { return m_data + m_size; }
    const IniEntry* begin() const { return m_data; }
    const IniEntry* end() const { return m_data + m_size; }

    // A new empty key at the end.
    IniEntry& emplace_back()
    {
        if (m_size == m_capacity) Grow(m_capacity < 8 ? 16 : m_capacity * 2);
        return *new (m_data + m_size++) IniEntry();
    }
    // A key read from a text at the end: its name and value, no id and no record yet.
    void Append(std::string_view name, std::string_view value)
    {
        if (m_size == m_capacity) Grow(m_capacity < 8 ? 16 : m_capacity * 2);
        new (m_data + m_size++) IniEntry{name, value, 0, nullptr};
    }
    // For a run of appends that keeps its cursor in a local, not in the table: the end of the
    // table's room, the table made to end at `end`, and more room for a run at `end` (its new end).
    IniEntry* RoomEnd() const { return m_data + m_capacity; }
    void SetEnd(IniEntry* end) { m_size = static_cast<size_t>(end - m_data); }
    IniEntry* MoreRoom(IniEntry* end)
    {
        SetEnd(end);
        Grow(m_capacity < 8 ? 16 : m_capacity * 2);
        return m_data + m_size;
    }
    void reserve(size_t capacity)
    {
        if (capacity > m_capacity) Grow(capacity);
    }
    // Takes `cut` (room for `capacity` keys, not freed by the table) as the table of an empty
    // table that has none yet.
    void Adopt(void* cut, size_t capacity);
    // Removes the key at `at`, the later ones moving down by one.
    void Erase(size_t at);
    // Removes the keys from `count` on.
    void Truncate(size_t count);
    // Notes that a key of the table was given a record (which Truncate frees).
    void NoteRecord() const { m_recorded = true; }

  private:
    void Grow(size_t capacity);

    IniEntry* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_owned = false; // m_data is a block of the table's own
    mutable bool m_recorded = false; // a key was given a record
};

// A table of positions found by the hash of a name (an open-addressed table of indices, -1 for an
// empty slot), over the entries of a section or the sections of a file.
struct IniIndex
{
    std::vector<int32_t, IniAllocator<int32_t>> slots;
};

// A text an INI read, in a memory-manager block that the INI owns.
struct IniText
{
    IniText(char* bytes, size_t length) : bytes(bytes), length(length) {}
    IniText(IniText&& other) noexcept : bytes(other.bytes), length(other.length) { other.bytes = nullptr; }
    IniText(const IniText&) = delete;
    IniText& operator=(const IniText&) = delete;
    ~IniText();

    char* bytes;
    size_t length;
};

struct IniSection
{
    explicit IniSection(std::string_view name) : name(name) {}

    std::string name;
    int32_t nextKeyId = 0;
    int32_t id = 0; // insertion order within the file
    // The keys are as a text gave them: equal names not yet taken out, no index, no ids. Made
    // good when the section is first looked up or the INI written.
    bool unindexed = false;
    bool inArena = false; // cut from the INI's arena, which gives its memory back
    IniKeys keys;
    IniIndex index;
};

// Ends a section: its destructor, and its block freed unless it was cut from the INI's arena.
struct IniSectionEnd
{
    void operator()(IniSection* section) const;
};

class IniFile
{
  public:
    // An unnamed, empty INI (see LoadFromString).
    IniFile() = default;
    // Stores the name and parses the file. Both flag values load the text the same way.
    IniFile(const char* name, bool loadEarly);

    // Copies the text (up to its first NUL) and parses it. False for a null text.
    bool LoadFromString(const char* text);

    const IniSection* GetSection(const char* name) const;
    // The key record, or null when the section or the key is absent (null names included).
    const IniKey* GetKey(const char* section, const char* key) const;
    // The value as a number (IniFile_ToInt), or the default when the key is absent.
    int32_t ReadInt(const char* section, const char* key, int32_t defaultValue) const;

    // Stores the value under section and key (both made when missing, at the end of the write
    // order) and marks the INI dirty. The section "SYSTEM_COMMAND" stores nothing: its key
    // "INI_FILE_FLUSH" with the value "NOW" writes the file at once. A missing section or key
    // name stores nothing. So that the written text reads back as the same sections and keys, a
    // value holding '"', CR or LF, a name holding CR or LF, a section name holding ']', a key name
    // holding '=' or starting with '[', ';' or '#' is refused with a console line. False when
    // nothing was stored (or the flush failed).
    bool SetKey(const char* section, const char* key, const char* value);
    // Removes the key / the section with its keys; true (and dirty) when something was removed.
    // Ids are not reused: a key written again after its deletion goes to the end of its section.
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // The whole INI as text in a new memory-manager block (size + 1 bytes, NUL-terminated, freed
    // with MEM_FREE; its length without the NUL in *length when given): each section as
    // "[name]" CR LF and each key as name="value" CR LF, sections and keys in first-insertion
    // order. When dirty and named, the text is written to the save area under the name; the dirty
    // flag is cleared only when that write succeeded (a failed write keeps it and prints a
    // console line). An unnamed INI is never written and comes out clean. The ordered flag is
    // kept for the callers; the order is always the insertion order.
    char* Serialise(bool ordered, int32_t* length = nullptr);

    bool Dirty() const { return m_dirty; }
    const std::string& Name() const { return m_name; }
    // The path the text was read from; empty when no file was read.
    const std::string& LoadedPath() const { return m_loadedPath; }

  private:
    // Parses the last text of m_texts (kept: the keys read from it are views into it). False when
    // there is no text.
    bool Parse(bool haveText);
    IniSection* FindSection(std::string_view name) const;
    IniSection* AddSection(std::string_view name);
    // The section of the name as it stands (not indexed here), or a new one added at the end when
    // there is none (*made set), found and placed by one probe of the index where it has room.
    IniSection* FindOrAddSection(std::string_view name, bool* made);
    // A new section at the end of m_sections, not yet in the index.
    IniSection* AppendSection(std::string_view name);

    std::string m_name;
    std::string m_loadedPath;
    std::deque<IniText> m_texts;
    bool m_dirty = false;
    int32_t m_nextSectionId = 0;
    IniArena m_arena; // before the sections, which it may hold with their key tables
    std::vector<std::unique_ptr<IniSection, IniSectionEnd>> m_sections; // in insertion order
    IniIndex m_sectionIndex;
};

// A value text as a number, read like atoi (leading blanks, a sign, digits, the rest ignored; 0
// when there are none), with out-of-range numbers held at the int32 limits instead of wrapping.
int32_t IniFile_ToInt(const char* text);
