// INI text: named sections holding named string values. Only reading is here: the engine reads the
// game's options.ini with it at start-up.
//
// A named file is read from the save area when it exists there, else from the bundle (an absolute
// name is used as it is). The parser works on the text's length, not on line buffers, so lines of
// any length, NUL bytes and malformed lines are read safely: what cannot be read as a section or a
// key is passed over.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct IniKey
{
    std::string name;
    std::string value;
    int32_t id = 0; // insertion order within the section
};

struct IniSection
{
    std::string name;
    int32_t nextKeyId = 0;
    int32_t id = 0; // insertion order within the file
    std::map<std::string, IniKey, std::less<>> keys;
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

    const std::string& Name() const { return m_name; }
    // The path the text was read from; empty when no file was read.
    const std::string& LoadedPath() const { return m_loadedPath; }

  private:
    // Parses m_text (held only while parsing). False when there is no text.
    bool Parse(bool haveText);

    std::string m_name;
    std::string m_loadedPath;
    std::string m_text;
    int32_t m_nextSectionId = 0;
    std::map<std::string, IniSection, std::less<>> m_sections;
};

// A value text as a number, read like atoi (leading blanks, a sign, digits, the rest ignored; 0
// when there are none), with out-of-range numbers held at the int32 limits instead of wrapping.
int32_t IniFile_ToInt(const char* text);
