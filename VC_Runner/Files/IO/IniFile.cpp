#include "IO/IniFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <algorithm>

#include "App/OS_Paths.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
bool IniIsAbsolute(const char* name)
{
    return name[0] == '/' || name[0] == '\\';
}

// The whole file, or false when it cannot be read: through the file layer, which refuses paths
// outside the save area, the bundle and the listed locations.
bool ReadWholeFile(const std::string& path, std::string* out)
{
    int32_t length = 0;
    uint8_t* block = LoadSave_ReadSaveFile(path.c_str(), &length);
    if (block == nullptr) return false;
    out->assign(reinterpret_cast<const char*>(block), static_cast<size_t>(length));
    MEM_FREE(block);
    return true;
}

// The parser's cursor over the text. Every read is bounded by the length.
class Parser
{
  public:
    explicit Parser(const std::string& text) : m_t(text.data()), m_len(text.size()) {}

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
    bool Skip(bool lineEndsToo = true)
    {
        bool passedLine = false;
        while (m_pos < m_len)
        {
            char c = m_t[m_pos];
            if (c == ' ' || c == '\t')
                ++m_pos;
            else if (lineEndsToo && (c == '\r' || c == '\n'))
            {
                passedLine |= c == '\n';
                ++m_pos;
            }
            else if (c == ';' || c == '#')
            {
                passedLine = true;
                SkipComment();
            }
            else
                break;
        }
        return passedLine;
    }

    bool ReadSection(std::string* name)
    {
        Skip();
        while (m_pos < m_len && m_t[m_pos] != '[')
            ++m_pos;
        if (m_pos >= m_len) return false;
        size_t start = ++m_pos;
        while (m_pos < m_len && m_t[m_pos] != ']')
            ++m_pos;
        if (m_pos >= m_len) return false;
        name->assign(m_t + start, m_pos - start);
        ++m_pos;
        return true;
    }

    Key ReadKey(std::string* name, std::string* value)
    {
        Skip();
        if (m_pos >= m_len || m_t[m_pos] == '[') return Key::None;
        size_t start = m_pos;
        const void* eq = std::memchr(m_t + m_pos, '=', m_len - m_pos);
        if (eq == nullptr)
        {
            m_pos = m_len;
            return Key::None;
        }
        m_pos = static_cast<size_t>(static_cast<const char*>(eq) - m_t);
        size_t end = m_pos;
        while (end > start && IsNameTrail(m_t[end - 1]))
            --end;
        name->assign(m_t + start, end - start);
        ++m_pos; // the '='

        if (Skip()) return Key::Dropped;
        value->clear();
        if (m_pos >= m_len) return Key::Read;

        char q = m_t[m_pos];
        if (q == '"' || q == '\'')
        {
            size_t from = ++m_pos;
            while (m_pos < m_len && m_t[m_pos] != q && m_t[m_pos] != '\r' && m_t[m_pos] != '\n')
                ++m_pos;
            value->assign(m_t + from, m_pos - from);
            if (m_pos < m_len && m_t[m_pos] == q)
            {
                ++m_pos;
                while (m_pos < m_len && m_t[m_pos] != '\r' && m_t[m_pos] != '\n')
                    ++m_pos;
            }
            return Key::Read;
        }
        size_t from = m_pos;
        while (m_pos < m_len && m_t[m_pos] != ';' && m_t[m_pos] != '#' && m_t[m_pos] != '\r' &&
               m_t[m_pos] != '\n')
            ++m_pos;
        size_t to = m_pos;
        while (to > from && (m_t[to - 1] == ' ' || m_t[to - 1] == '\t'))
            --to;
        value->assign(m_t + from, to - from);
        return Key::Read;
    }

  private:
    static bool IsNameTrail(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == '#';
    }

    void SkipComment()
    {
        while (m_pos < m_len && m_t[m_pos] != '\r' && m_t[m_pos] != '\n')
            ++m_pos;
        if (m_pos < m_len && m_t[m_pos] == '\r') ++m_pos;
        if (m_pos < m_len && m_t[m_pos] == '\n') ++m_pos;
    }

    const char* m_t;
    size_t m_len;
    size_t m_pos = 0;
};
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
    bool read = ReadWholeFile(path, &m_text);
    if (read) m_loadedPath = path;
    Parse(read);
}

bool IniFile::LoadFromString(const char* text)
{
    if (text == nullptr) return Parse(false);
    m_text.assign(text);
    return Parse(true);
}

bool IniFile::Parse(bool haveText)
{
    if (!haveText)
    {
        m_text.clear();
        return false;
    }
    Parser p(m_text);
    p.SkipBom();

    IniSection* current = nullptr;
    auto startSection = [&](std::string name)
    {
        int32_t id = m_nextSectionId++;
        auto [it, inserted] = m_sections.try_emplace(name);
        if (!inserted)
        {
            // A second header of a known section: the keys under it are dropped.
            current = nullptr;
            return;
        }
        it->second.name = std::move(name);
        it->second.id = id;
        current = &it->second;
    };

    std::string name, value;
    if (p.ReadSection(&name)) startSection(name);
    while (!p.AtEnd())
    {
        Parser::Key k = p.ReadKey(&name, &value);
        if (k == Parser::Key::Read)
        {
            if (current != nullptr)
            {
                // Keys often come in order: the end is tried first as the place of a new key.
                const size_t before = current->keys.size();
                auto it = current->keys.try_emplace(current->keys.end(), name);
                if (current->keys.size() != before)
                {
                    // Both are read afresh for the next key: moved, not copied.
                    it->second.name = std::move(name);
                    it->second.value = std::move(value);
                    it->second.id = current->nextKeyId++;
                }
            }
            continue;
        }
        if (k == Parser::Key::Dropped) continue;
        if (!p.AtSectionStart()) break;
        if (p.ReadSection(&name)) startSection(name);
    }
    m_text.clear();
    m_text.shrink_to_fit();
    return true;
}

const IniSection* IniFile::GetSection(const char* name) const
{
    if (name == nullptr) return nullptr;
    auto it = m_sections.find(std::string_view(name));
    return it == m_sections.end() ? nullptr : &it->second;
}

const IniKey* IniFile::GetKey(const char* section, const char* key) const
{
    const IniSection* s = GetSection(section);
    if (s == nullptr || key == nullptr) return nullptr;
    auto it = s->keys.find(std::string_view(key));
    return it == s->keys.end() ? nullptr : &it->second;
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

template <typename Record>
std::vector<const Record*> IniByInsertion(const std::map<std::string, Record, std::less<>>& records)
{
    std::vector<const Record*> ordered;
    ordered.reserve(records.size());
    for (const auto& entry : records)
        ordered.push_back(&entry.second);
    std::sort(ordered.begin(), ordered.end(), [](const Record* a, const Record* b) { return a->id < b->id; });
    return ordered;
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
    auto [sit, newSection] = m_sections.try_emplace(section);
    IniSection& s = sit->second;
    if (newSection)
    {
        s.name = section;
        s.id = m_nextSectionId++;
    }
    auto [kit, newKey] = s.keys.try_emplace(key);
    if (newKey)
    {
        kit->second.name = key;
        kit->second.id = s.nextKeyId++;
    }
    kit->second.value = value;
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    if (section == nullptr || key == nullptr) return false;
    auto sit = m_sections.find(std::string_view(section));
    if (sit == m_sections.end()) return false;
    auto kit = sit->second.keys.find(std::string_view(key));
    if (kit == sit->second.keys.end()) return false;
    sit->second.keys.erase(kit);
    m_dirty = true;
    return true;
}

bool IniFile::DeleteSection(const char* section)
{
    if (section == nullptr) return false;
    auto sit = m_sections.find(std::string_view(section));
    if (sit == m_sections.end()) return false;
    m_sections.erase(sit);
    m_dirty = true;
    return true;
}

char* IniFile::Serialise(bool /*ordered*/, int32_t* length)
{
    size_t size = 0;
    for (const auto& [name, section] : m_sections)
    {
        size += name.size() + 4;
        for (const auto& [keyName, key] : section.keys)
            size += keyName.size() + key.value.size() + 5;
    }
    char* text = static_cast<char*>(MEM_ALLOC(size + 1));
    char* at = text;
    auto put = [&at](const std::string& part)
    {
        std::memcpy(at, part.data(), part.size());
        at += part.size();
    };
    for (const IniSection* section : IniByInsertion(m_sections))
    {
        *at++ = '[';
        put(section->name);
        std::memcpy(at, "]\r\n", 3);
        at += 3;
        for (const IniKey* key : IniByInsertion(section->keys))
        {
            put(key->name);
            *at++ = '=';
            *at++ = '"';
            put(key->value);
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
