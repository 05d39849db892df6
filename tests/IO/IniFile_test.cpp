// The INI reader: the text rules, damaged and extreme input, and where named files are read from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "IO/IniFile.h"
#include "IO/LoadSave_Files.h"
#include "Platform/MemoryManager.h"
#include "SaveArea.h"
#include "TempDir.h"
#include "host/Folders.h"

namespace
{
// The value of [s] k, or "<none>".
std::string Value(const IniFile& ini, const char* s, const char* k)
{
    const IniKey* key = ini.GetKey(s, k);
    return key == nullptr ? "<none>" : key->value;
}
} // namespace

TEST(IniFile, TextRules)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"plain", "[iOS]\nDebug=1\n", "iOS", "Debug", "1"},
        {"blanks around", "  [iOS]  \r\n  Debug   =   1  \r\n", "iOS", "Debug", "1"},
        {"byte-order mark", "\xEF\xBB\xBF[iOS]\nA=b", "iOS", "A", "b"},
        {"comment after value", "[s]\nk=v ; note\n", "s", "k", "v"},
        {"hash comment line", "[s]\n# k=x\nk=v\n", "s", "k", "v"},
        {"double quotes", "[s]\nk=\" a;b \" rest\n", "s", "k", " a;b "},
        {"single quote to line end", "[s]\nk='open\nj=2\n", "s", "k", "open"},
        {"single quote, next key", "[s]\nk='open\nj=2\n", "s", "j", "2"},
        {"empty at end of text", "[s]\nk=", "s", "k", ""},
        {"nothing after = drops the key", "[s]\nk=\nj=2\n", "s", "k", "<none>"},
        {"the next key survives", "[s]\nk=\nj=2\n", "s", "j", "2"},
        {"first value wins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
        {"second header of a section drops its keys", "[s]\nk=1\n[t]\n[s]\nj=2\n", "s", "j", "<none>"},
        {"keys before any section are dropped", "k=1\n[s]\n", "s", "k", "<none>"},
        {"a line without = joins the next name", "[s]\nbroken\nk=1\n", "s", "broken\nk", "1"},
        {"case matters", "[s]\nKey=1\n", "s", "key", "<none>"},
        {"section name kept whole", "[ a b ]\nk=1\n", " a b ", "k", "1"},
        {"unclosed header", "[s]\nk=1\n[t\nj=2\n", "s", "k", "1"},
        {"unclosed header has no section", "[s]\nk=1\n[t\nj=2\n", "t", "j", "<none>"},
        {"no =, no key", "[s]\njust text", "s", "just text", "<none>"},
        {"NUL inside the text ends it", std::string("[s]\nk=1\0j=2", 11), "s", "j", "<none>"},
        {"LF-only: a key after a comment keeps its first character", "[s]\n; note\nkey=1\n", "s", "key", "1"},
        {"LF-only: a key after a hash comment", "[s]\n#note\nkey=1", "s", "key", "1"},
        {"# ends an unquoted value", "[s]\nk=a#b\n", "s", "k", "a"},
        {"# inside quotes is kept", "[s]\nk=\"a#b\"\n", "s", "k", "a#b"},
        {"a section text without line ends", "[s]k=1 j=2", "s", "k", "1 j=2"},
        {"closing quote at the end of the text", "[s]\nk=\"v\"", "s", "k", "v"},
        {"a key right after a closing quote's line end", "[s]\nk=\"v\"\r\nj=2", "s", "j", "2"},
        {"a comment right after a closing quote", "[s]\nk=\"v\";c\nj=2", "s", "j", "2"},
        {"a tab before a name", "[s]\n\tk=1", "s", "k", "1"},
        {"a tab after a name", "[s]\nk\t=1", "s", "k", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IniFile ini;
        EXPECT_TRUE(ini.LoadFromString(c.text.c_str()));
        EXPECT_EQ(Value(ini, c.section, c.key), c.value);
    }

    IniFile ini;
    EXPECT_FALSE(ini.LoadFromString(nullptr));
    ASSERT_TRUE(ini.LoadFromString("[s]\nn=42abc\nbig=99999999999\n"));
    EXPECT_EQ(ini.ReadInt("s", "n", -1), 42);
    EXPECT_EQ(ini.ReadInt("s", "big", -1), INT32_MAX);
    EXPECT_EQ(ini.ReadInt("s", "missing", -1), -1);
    EXPECT_EQ(ini.ReadInt("missing", "n", -1), -1);
    EXPECT_EQ(ini.GetKey(nullptr, "n"), nullptr);
    EXPECT_EQ(ini.GetKey("s", nullptr), nullptr);
}

// Names of one length that differ in one byte are different keys, whichever byte it is.
TEST(IniFile, NamesDifferingInOneByteAreDifferentKeys)
{
    std::string text = "[s]\n";
    std::vector<std::string> names;
    for (size_t length = 1; length <= 12; ++length)
    {
        names.push_back(std::string(length, 'a'));
        for (size_t at = 0; at < length; ++at)
        {
            names.push_back(std::string(length, 'a'));
            names.back()[at] = 'b';
        }
    }
    for (size_t i = 0; i < names.size(); ++i)
        text += names[i] + "=" + std::to_string(i) + "\n";
    IniFile ini;
    ASSERT_TRUE(ini.LoadFromString(text.c_str()));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Value(ini, "s", names[i].c_str()), std::to_string(i)) << names[i];
    EXPECT_EQ(Value(ini, "s", "aaaaaaaaaaaaa"), "<none>");
}

// Names and values of every length up to 40 bytes, in each form of value: quoted to its closing
// quote, quoted to the line end, unquoted to a comment, and at the very end of the text. Each value
// is read whole and the key after it is found.
TEST(IniFile, NamesAndValuesOfEveryLengthAreReadWhole)
{
    auto bytes = [](size_t length, char first)
    {
        std::string s;
        for (size_t i = 0; i < length; ++i)
            s += static_cast<char>(first + i % 26);
        return s;
    };
    struct Form
    {
        const char* what;
        const char* open;  // before the value
        const char* close; // after the value, before the next key
    } forms[] = {
        {"closed quotes", "\"", "\"\r\n"},
        {"closed quotes, LF only", "\"", "\"\n"},
        {"quote to the line end", "\"", "\r\n"},
        {"single quotes", "'", "'\r\n"},
        {"unquoted, then a comment", "", " ;c\r\n"},
    };
    for (const Form& form : forms)
        for (size_t nameLength = 1; nameLength <= 40; ++nameLength)
            for (size_t valueLength = 0; valueLength <= 40; ++valueLength)
            {
                SCOPED_TRACE(std::string(form.what) + ", name " + std::to_string(nameLength) + ", value " +
                             std::to_string(valueLength));
                const std::string name = bytes(nameLength, 'A'), value = bytes(valueLength, 'a');
                const std::string line = name + "=" + form.open + value;
                IniFile ini;
                ASSERT_TRUE(ini.LoadFromString(("[s]\r\n" + line + form.close + "next=1\r\n").c_str()));
                // An empty unquoted value leaves nothing after '=' on its line: the key is dropped.
                const bool dropped = valueLength == 0 && form.open[0] == 0;
                EXPECT_EQ(Value(ini, "s", name.c_str()), dropped ? "<none>" : value);
                EXPECT_EQ(Value(ini, "s", "next"), "1");
                IniFile atEnd;
                ASSERT_TRUE(atEnd.LoadFromString(("[s]\r\n" + line).c_str()));
                EXPECT_EQ(Value(atEnd, "s", name.c_str()), value);
            }
}

// Key lines among longer texts, where a line's name, '=' and value end are found together in the
// bytes at its start: every form of line, with names of every length up to 36 bytes and values up
// to 52 (across the ends of that span), between two keys of the common form and before enough text that
// the span never runs past the end. Each key reads as the general steps read it, and the keys
// around it are read whole.
TEST(IniFile, KeyLinesAmongLongerTextsReadAsShortOnes)
{
    struct Form
    {
        const char* what;
        const char* beforeEquals; // after the name
        const char* open;         // after the '=', before the value
        const char* close;        // after the value, up to the next line
        bool dropped;             // with an empty value the key is not stored at all
    } forms[] = {
        {"closed quotes, CR LF", "", "\"", "\"\r\n", false},
        {"closed quotes, LF", "", "\"", "\"\n", false},
        {"closed quotes, then text", "", "\"", "\" rest\r\n", false},
        {"closed quotes, then a comment", "", "\"", "\";c\r\n", false},
        {"closed quotes, then a lone CR", "", "\"", "\"\r", false},
        {"quote to the line end", "", "\"", "\r\n", false},
        {"single quotes", "", "'", "'\r\n", false},
        {"unquoted, CR LF", "", "", "\r\n", true},
        {"unquoted, LF", "", "", "\n", true},
        {"unquoted, blanks and tabs, CR LF", "", "", " \t \r\n", true},
        {"unquoted, then a comment", "", "", ";c\r\n", true},
        {"unquoted, then a hash comment", "", "", "#c\n", true},
        {"unquoted, then a lone CR", "", "", "\r", true},
        {"blanks around the '='", " \t", "  \"", "\"\r\n", false},
        {"a blank after the '='", "", " ", "\r\n", true},
        {"blanks before the '=', closed quotes", " \t", "\"", "\"\r\n", false},
        {"a blank before the '=', unquoted", " ", "", "\r\n", true},
    };
    auto bytes = [](size_t length, char first)
    {
        std::string s;
        for (size_t i = 0; i < length; ++i)
            s += static_cast<char>(first + i % 26);
        return s;
    };
    const std::string after = "next=\"" + std::string(60, 'n') + "\"\r\n" + "last=" + std::string(60, 'l') + "\r\n";
    for (const Form& form : forms)
        for (size_t nameLength = 1; nameLength <= 36; ++nameLength)
            for (size_t valueLength = 0; valueLength <= 52; ++valueLength)
            {
                // An empty unquoted value before a lone CR takes the next line as its value.
                if (valueLength == 0 && std::string(form.close) == "\r" && form.open[0] == 0) continue;
                SCOPED_TRACE(std::string(form.what) + ", name " + std::to_string(nameLength) + ", value " +
                             std::to_string(valueLength));
                const std::string name = bytes(nameLength, 'A'), value = bytes(valueLength, 'a');
                const std::string text = "[s]\r\nfirst=\"1\"\r\n" + name + form.beforeEquals + "=" + form.open +
                                         value + form.close + after;
                IniFile ini;
                ASSERT_TRUE(ini.LoadFromString(text.c_str()));
                EXPECT_EQ(Value(ini, "s", "first"), "1");
                EXPECT_EQ(Value(ini, "s", name.c_str()), form.dropped && valueLength == 0 ? "<none>" : value);
                EXPECT_EQ(Value(ini, "s", "next"), std::string(60, 'n'));
                EXPECT_EQ(Value(ini, "s", "last"), std::string(60, 'l'));
            }

    // The same lines under a second header of a section, whose keys are dropped, and then under a
    // new section.
    std::string text = "[s]\r\nk=1\r\n[t]\r\n[s]\r\n";
    for (const Form& form : forms)
        text += std::string("dropped") + form.beforeEquals + "=" + form.open + "v" + form.close;
    text += "[u]\r\n";
    for (const Form& form : forms)
        text += std::string("kept") + form.beforeEquals + "=" + form.open + "v" + form.close;
    text += after;
    IniFile ini;
    ASSERT_TRUE(ini.LoadFromString(text.c_str()));
    EXPECT_EQ(Value(ini, "s", "k"), "1");
    EXPECT_EQ(Value(ini, "s", "dropped"), "<none>");
    EXPECT_EQ(Value(ini, "u", "kept"), "v");
    EXPECT_EQ(Value(ini, "u", "last"), std::string(60, 'l'));

    // A '=' that starts a line names a key of no name, right after a header or after a key line.
    for (const char* before : {"[s]", "[s]\r\n", "[s]\r\nk=\"1\"\r\n", "[s]\r\nk=1\n"})
    {
        SCOPED_TRACE(before);
        const std::string lines = std::string(before) + "=\"e\"\r\n" + after;
        IniFile named;
        ASSERT_TRUE(named.LoadFromString(lines.c_str()));
        EXPECT_EQ(Value(named, "s", ""), "e");
        EXPECT_EQ(Value(named, "s", "last"), std::string(60, 'l'));
    }
}

// Quoted values holding a control byte near CR and LF (backspace, tab, vertical tab, form feed,
// shift out and in) at any place of a line long and short: the byte is part of the value, and the
// keys around it are read whole.
TEST(IniFile, QuotedValuesHoldingControlBytesAreReadWhole)
{
    const std::string after = "next=\"" + std::string(60, 'n') + "\"\r\n" + "last=" + std::string(60, 'l') + "\r\n";
    for (const char control : {'\b', '\t', '\v', '\f', '\x0e', '\x0f'})
        for (size_t length : {1, 20, 45})
            for (size_t at = 0; at < length; ++at)
            {
                SCOPED_TRACE("byte " + std::to_string(control) + ", value " + std::to_string(length) + ", at " +
                             std::to_string(at));
                std::string value(length, 'v');
                value[at] = control;
                const std::string text = "[s]\r\nfirst=\"1\"\r\nkey=\"" + value + "\"\r\n" + after;
                IniFile ini;
                ASSERT_TRUE(ini.LoadFromString(text.c_str()));
                EXPECT_EQ(Value(ini, "s", "first"), "1");
                EXPECT_EQ(Value(ini, "s", "key"), value);
                EXPECT_EQ(Value(ini, "s", "next"), std::string(60, 'n'));
                EXPECT_EQ(Value(ini, "s", "last"), std::string(60, 'l'));
            }
}

// Key lines that start at every byte of an eight-byte step, with the '=' and the value's end up to
// 60 bytes after the line's start, values holding an '=' or a quote, and a line that ends in LF
// alone: each key reads as the general steps read it, and the keys after it are read whole.
TEST(IniFile, KeyLinesReadWhereverTheyStart)
{
    struct Line
    {
        const char* value; // between the quotes
        const char* close; // after the closing quote
        const char* read;  // the value read
    } lines[] = {
        {"", "\r\n", ""}, {"v", "\r\n", "v"}, {"value", "\n", "value"}, {"a=b", "\r\n", "a=b"}, {"a\"b", "\r\n", "a"},
    };
    const std::string after = "next=\"" + std::string(60, 'n') + "\"\r\n" + "last=" + std::string(60, 'l') + "\r\n";
    for (size_t shift = 0; shift < 8; ++shift)
        for (size_t nameLength = 44; nameLength <= 60; ++nameLength)
            for (const Line& line : lines)
            {
                SCOPED_TRACE("shift " + std::to_string(shift) + ", name " + std::to_string(nameLength) + ", value " +
                             line.value);
                const std::string name(nameLength, 'k');
                const std::string text = "[s]\r\nfirst=\"" + std::string(shift, 'x') + "\"\r\n" + name + "=\"" +
                                         line.value + "\"" + line.close + after;
                IniFile ini;
                ASSERT_TRUE(ini.LoadFromString(text.c_str()));
                EXPECT_EQ(Value(ini, "s", "first"), std::string(shift, 'x'));
                EXPECT_EQ(Value(ini, "s", name.c_str()), line.read);
                EXPECT_EQ(Value(ini, "s", "next"), std::string(60, 'n'));
                EXPECT_EQ(Value(ini, "s", "last"), std::string(60, 'l'));
            }
}

// Texts of many key lines, tens of kilobytes long: quoted values of every length up to 50 among
// unquoted ones, and a section of unquoted values before quoted ones. Every key reads whole.
TEST(IniFile, ManyKeyLinesOfLongTextsReadWhole)
{
    auto value = [](int i) { return std::string(static_cast<size_t>(i * 7 % 51), static_cast<char>('a' + i % 26)); };
    std::string text = "[s]\r\n";
    for (int i = 0; i < 2000; ++i)
    {
        const std::string name = "key" + std::to_string(i);
        if (i % 97 == 5)
            text += name + "=plain" + std::to_string(i) + "\r\n";
        else
            text += name + "=\"" + value(i) + "\"" + (i % 3 == 0 ? "\n" : "\r\n");
    }
    text += "[t]\r\n";
    for (int i = 0; i < 300; ++i)
        text += "key" + std::to_string(i) + (i < 20 ? "=plain" + std::to_string(i) : "=\"" + value(i) + "\"") + "\r\n";
    IniFile ini;
    ASSERT_TRUE(ini.LoadFromString(text.c_str()));
    for (int i = 0; i < 2000; ++i)
    {
        const std::string name = "key" + std::to_string(i);
        ASSERT_EQ(Value(ini, "s", name.c_str()), i % 97 == 5 ? "plain" + std::to_string(i) : value(i)) << i;
    }
    for (int i = 0; i < 300; ++i)
    {
        const std::string name = "key" + std::to_string(i);
        ASSERT_EQ(Value(ini, "t", name.c_str()), i < 20 ? "plain" + std::to_string(i) : value(i)) << i;
    }
}

// Long runs of key lines, of CR LF lines with quoted values and of short LF lines, with one line of
// another kind put before each of them in turn (before every line of the first run, every fifth of
// the second): a comment, a blank line, blanks around the '=', a name holding a line feed (of 1 to
// 14 bytes before it, as many line starts as there are places in a line), a value ended by a
// comment or by a lone CR, a second key of a name in the middle of the run. Every key reads as it
// is in the text, the first of equal names kept, no other key is read, and the section after the
// run reads whole.
TEST(IniFile, LinesOfEveryKindWithinLongRunsOfKeys)
{
    struct Odd
    {
        const char* name;  // the key it makes, if any; the bytes before a line feed in it are repeated
        const char* line;  // what follows the name
        const char* value; // the key's value
    } odds[] = {
        {nullptr, "; comment\r\n", nullptr},
        {nullptr, "\r\n", nullptr},
        {"odd", " = \"o\"\r\n", "o"},
        {"o\nd", "=\"o\"\r\n", "o"},
        {"odd", "=o;c\r\n", "o"},
        {"odd", "=\"o\"\r", "o"},
        {"k60", "=\"again\"\r\n", "again"},
    };
    struct Shape
    {
        int lines;
        int step;
        bool quoted;
    } shapes[] = {{120, 1, true}, {400, 5, false}};
    auto value = [](const Shape& shape, int i) { return (shape.quoted ? "v" : "") + std::to_string(i); };
    for (const Shape& shape : shapes)
        for (const Odd& odd : odds)
            for (int at = 0; at <= shape.lines; at += shape.step)
            {
                std::string oddName = odd.name != nullptr ? odd.name : "";
                if (oddName.find('\n') != std::string::npos) oddName.insert(0, static_cast<size_t>(at % 14), 'o');
                const std::string oddLine = oddName + odd.line;
                SCOPED_TRACE(oddLine + " before line " + std::to_string(at) + " of " + std::to_string(shape.lines));
                std::string text = "[s]\r\n";
                for (int i = 0; i <= shape.lines; ++i)
                {
                    if (i == at) text += oddLine;
                    if (i == shape.lines) break;
                    const std::string key = "k" + std::to_string(i) + "=";
                    text += shape.quoted ? key + "\"" + value(shape, i) + "\"\r\n" : key + value(shape, i) + "\n";
                }
                text += "[t]\r\nz=\"1\"\r\n";
                IniFile ini;
                ASSERT_TRUE(ini.LoadFromString(text.c_str()));
                for (int i = 0; i < shape.lines; ++i)
                {
                    const std::string name = "k" + std::to_string(i);
                    const bool oddFirst = name == oddName && at <= i;
                    ASSERT_EQ(Value(ini, "s", name.c_str()), oddFirst ? odd.value : value(shape, i)) << i;
                }
                const bool newName = odd.name != nullptr && oddName != "k60";
                if (newName)
                {
                    EXPECT_EQ(Value(ini, "s", oddName.c_str()), odd.value);
                }
                ASSERT_NE(ini.GetSection("s"), nullptr);
                EXPECT_EQ(ini.GetSection("s")->keys.size(), static_cast<size_t>(shape.lines + (newName ? 1 : 0)));
                EXPECT_EQ(Value(ini, "t", "z"), "1");
            }
}

TEST(IniFile, LongAndMalformedTextIsReadWithinItsBounds)
{
    const std::string longValue(1 << 20, 'v');
    const std::string longName(70000, 'n');
    IniFile ini;
    ASSERT_TRUE(ini.LoadFromString(("[s]\n" + longName + "=" + longValue + "\nk=1\n").c_str()));
    EXPECT_EQ(Value(ini, "s", longName.c_str()), longValue);
    EXPECT_EQ(Value(ini, "s", "k"), "1");

    // Texts that end inside every construct; none may read past its end.
    const char* cut[] = {
        "[",      "[s",       "[s]",       "[s]\n",    "[s]\nk",       "[s]\nk=", "[s]\nk=\"", "[s]\nk='x",
        "[s]\n;", "[s]\n#\r", "[s]\nk= ;", "\xEF\xBB", "\xEF\xBB\xBF", "=",       "]=[",       "[]\n=\n"};
    for (const char* text : cut)
    {
        SCOPED_TRACE(text);
        IniFile t;
        EXPECT_TRUE(t.LoadFromString(text));
        EXPECT_EQ(t.GetKey("s", "x"), nullptr);
    }

    // Every byte value, including line ends, brackets and quotes in odd places.
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>(1 + (i * 37 + i / 7) % 255);
    IniFile n;
    EXPECT_TRUE(n.LoadFromString(noise.c_str()));
}

TEST(IniFile, NamedFilesComeFromTheSaveAreaElseTheBundle)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("bundle"));
    std::filesystem::create_directories(dir.File("save"));
    host::Folders_Set(host::Folder::Bundle, dir.File("bundle"));
    host::Folders_Set(host::Folder::Save, dir.File("save"));
    std::ofstream(dir.File("bundle/a.ini")) << "[s]\nfrom=bundle\n";

    IniFile bundle("a.ini", false);
    EXPECT_EQ(Value(bundle, "s", "from"), "bundle");
    EXPECT_EQ(bundle.LoadedPath(), dir.File("bundle/a.ini"));

    std::ofstream(dir.File("save/a.ini")) << "[s]\nfrom=save\n";
    IniFile save("a.ini", true);
    EXPECT_EQ(Value(save, "s", "from"), "save");
    EXPECT_EQ(save.LoadedPath(), dir.File("save/a.ini"));

    IniFile absolute(dir.File("bundle/a.ini").c_str(), false);
    EXPECT_EQ(Value(absolute, "s", "from"), "bundle");

    IniFile missing("none.ini", false);
    EXPECT_EQ(missing.LoadedPath(), "");
    EXPECT_EQ(missing.GetSection("s"), nullptr);
    IniFile folder(dir.File("bundle").c_str(), false);
    EXPECT_EQ(folder.GetSection("s"), nullptr);
    IniFile unnamed(nullptr, false);
    EXPECT_EQ(unnamed.LoadedPath(), "");

    host::Folders_Set(host::Folder::Bundle, "");
    host::Folders_Set(host::Folder::Save, "");
}

// The save area is looked at once, by the opening of the file: a folder there of the file's name is
// no file, so the bundle's file is read; a file there is read from the same opening, also when it
// is empty.
TEST(IniFile, TheSaveAreaFileIsReadWhereItIsFound)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("bundle"));
    std::filesystem::create_directories(dir.File("save/a.ini"));
    host::Folders_Set(host::Folder::Bundle, dir.File("bundle"));
    host::Folders_Set(host::Folder::Save, dir.File("save"));
    std::ofstream(dir.File("bundle/a.ini")) << "[s]\nfrom=bundle\n";
    std::ofstream(dir.File("bundle/b.ini")) << "[s]\nfrom=bundle\n";
    std::ofstream(dir.File("save/b.ini")) << "";

    IniFile folder("a.ini", false);
    EXPECT_EQ(Value(folder, "s", "from"), "bundle");
    EXPECT_EQ(folder.LoadedPath(), dir.File("bundle/a.ini"));
    IniFile empty("b.ini", false);
    EXPECT_EQ(empty.LoadedPath(), dir.File("save/b.ini"));
    EXPECT_EQ(empty.GetSection("s"), nullptr);

    host::Folders_Set(host::Folder::Bundle, "");
    host::Folders_Set(host::Folder::Save, "");
}

namespace
{
// The INI's text, as Serialise gives it (its length checked against the terminator).
std::string Written(IniFile& ini)
{
    int32_t length = -1;
    char* text = ini.Serialise(true, &length);
    std::string s(text, static_cast<size_t>(length));
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(length));
    MEM_FREE(text);
    return s;
}
} // namespace

TEST(IniFile, WritingFollowsInsertionOrderWithQuotedValues)
{
    IniFile example;
    example.LoadFromString("[a]\r\nx=1\r\n; a comment\r\ny = \"two words\" trailing\r\n");
    EXPECT_EQ(Value(example, "a", "y"), "two words");
    EXPECT_EQ(Written(example), "[a]\r\nx=\"1\"\r\ny=\"two words\"\r\n");

    // Keys of one section are written together; a deleted key written again goes last.
    IniFile ini;
    EXPECT_TRUE(ini.SetKey("s", "k", "1"));
    EXPECT_TRUE(ini.SetKey("t", "z", "2"));
    EXPECT_TRUE(ini.SetKey("s", "m", "3"));
    EXPECT_TRUE(ini.SetKey("s", "k", "4"));
    EXPECT_EQ(Written(ini), "[s]\r\nk=\"4\"\r\nm=\"3\"\r\n[t]\r\nz=\"2\"\r\n");
    EXPECT_TRUE(ini.DeleteKey("s", "k"));
    EXPECT_FALSE(ini.DeleteKey("s", "k"));
    EXPECT_TRUE(ini.SetKey("s", "k", nullptr));
    EXPECT_TRUE(ini.DeleteSection("t"));
    EXPECT_FALSE(ini.DeleteSection("t"));
    EXPECT_EQ(Written(ini), "[s]\r\nm=\"3\"\r\nk=\"\"\r\n");
    EXPECT_FALSE(ini.SetKey(nullptr, "k", "v"));
    EXPECT_FALSE(ini.SetKey("s", nullptr, "v"));
    IniFile empty;
    EXPECT_EQ(Written(empty), "");
}

// A text of many sections (more than the section index first has room for), each header met again
// ten sections later: every section keeps the place and the keys of its first header, and the keys
// under a repeated header are dropped.
TEST(IniFile, ManySectionsKeepTheirFirstHeader)
{
    std::string text, written;
    for (int32_t i = 0; i < 100; ++i)
    {
        const std::string section = "[section" + std::to_string(i) + "]\r\nk=\"" + std::to_string(i) + "\"\r\n";
        text += section;
        written += section;
        if (i >= 10) text += "[section" + std::to_string(i - 10) + "]\r\nk=\"again\"\r\nnew=\"again\"\r\n";
    }
    IniFile ini;
    ASSERT_TRUE(ini.LoadFromString(text.c_str()));
    EXPECT_EQ(Written(ini), written);
}

// A section read with many keys, each name met twice (the second value dropped), names of every
// length up to 20 bytes that differ only in their last byte: each key is found with its first value,
// keys written later (to the read section and to new ones) go last in their section, and a second
// text read into the same INI adds its new section only.
TEST(IniFile, ManyKeysOfEveryNameLengthKeepTheirOrder)
{
    auto nameOf = [](int32_t i) { return std::string(static_cast<size_t>(i % 20), 'n') + static_cast<char>('a' + i / 20); };
    std::string text = "[many]\r\n";
    for (int32_t round = 0; round < 2; ++round)
        for (int32_t i = 0; i < 400; ++i)
            text += nameOf(i) + "=\"" + std::to_string(i + round * 1000) + "\"\r\n";
    IniFile ini;
    ASSERT_TRUE(ini.LoadFromString(text.c_str()));
    for (int32_t i = 0; i < 400; ++i)
        ASSERT_EQ(Value(ini, "many", nameOf(i).c_str()), std::to_string(i)) << nameOf(i);
    EXPECT_EQ(Value(ini, "many", std::string(21, 'n').c_str()), "<none>");
    for (int32_t i = 400; i < 500; ++i)
        ASSERT_TRUE(ini.SetKey("many", nameOf(i).c_str(), "later"));
    ASSERT_TRUE(ini.SetKey("other", "k", "v"));
    ASSERT_TRUE(ini.LoadFromString("[many]\nz9=1\n[third]\nk=3\n"));

    std::string expected = "[many]\r\n";
    for (int32_t i = 0; i < 500; ++i)
        expected += nameOf(i) + "=\"" + (i < 400 ? std::to_string(i) : std::string("later")) + "\"\r\n";
    expected += "[other]\r\nk=\"v\"\r\n[third]\r\nk=\"3\"\r\n";
    EXPECT_EQ(Written(ini), expected);
    for (int32_t i = 0; i < 500; ++i)
        ASSERT_NE(ini.GetKey("many", nameOf(i).c_str()), nullptr) << nameOf(i);
    EXPECT_EQ(Value(ini, "many", "z9"), "<none>");
}

// A section read from a text has its later equal names taken out when it is first used, whichever
// use that is: each case's first call on the INI is a different one, and what is found and written
// after it is as if every section had been made good as it was read.
TEST(IniFile, ReadSectionsAreTheSameWhicheverCallUsesThemFirst)
{
    const char* text = "[a]\nk=1\nj=2\nk=3\n[b]\nk=4\nk=5\n[a]\nz=9\n";
    const std::string b = "[b]\r\nk=\"4\"\r\n";
    struct Case
    {
        const char* what;
        std::function<void(IniFile&)> first;
        std::string written;
    } cases[] = {
        {"writing", [](IniFile&) {}, "[a]\r\nk=\"1\"\r\nj=\"2\"\r\n" + b},
        {"a key read", [](IniFile& ini) { EXPECT_EQ(Value(ini, "b", "k"), "4"); },
         "[a]\r\nk=\"1\"\r\nj=\"2\"\r\n" + b},
        {"a section asked for", [](IniFile& ini) { EXPECT_NE(ini.GetSection("b"), nullptr); },
         "[a]\r\nk=\"1\"\r\nj=\"2\"\r\n" + b},
        {"a key added", [](IniFile& ini) { EXPECT_TRUE(ini.SetKey("b", "n", "6")); },
         "[a]\r\nk=\"1\"\r\nj=\"2\"\r\n[b]\r\nk=\"4\"\r\nn=\"6\"\r\n"},
        {"a key written over", [](IniFile& ini) { EXPECT_TRUE(ini.SetKey("a", "k", "7")); },
         "[a]\r\nk=\"7\"\r\nj=\"2\"\r\n" + b},
        {"a key deleted", [](IniFile& ini) { EXPECT_TRUE(ini.DeleteKey("a", "k")); },
         "[a]\r\nj=\"2\"\r\n" + b},
        {"a section deleted", [](IniFile& ini) { EXPECT_TRUE(ini.DeleteSection("a")); }, b},
        {"a second text", [](IniFile& ini) { EXPECT_TRUE(ini.LoadFromString("[b]\nk=0\n[c]\nk=8\nk=9\n")); },
         "[a]\r\nk=\"1\"\r\nj=\"2\"\r\n" + b + "[c]\r\nk=\"8\"\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IniFile ini;
        ASSERT_TRUE(ini.LoadFromString(text));
        c.first(ini);
        EXPECT_EQ(Written(ini), c.written);
        EXPECT_EQ(Value(ini, "a", "z"), "<none>");
    }
}

// Sections read from one text share blocks for their keys: a read section that is written past
// its first room, has keys deleted and is deleted itself leaves the others whole.
TEST(IniFile, ReadSectionsKeepTheirKeysThroughWritesAndDeletes)
{
    std::string text;
    for (char s = 'a'; s <= 'e'; ++s)
        text += std::string("[") + s + "]\nx=1\ny=2\n";
    IniFile ini;
    ASSERT_TRUE(ini.LoadFromString(text.c_str()));
    for (int32_t i = 0; i < 40; ++i)
        ASSERT_TRUE(ini.SetKey("b", ("k" + std::to_string(i)).c_str(), "v"));
    EXPECT_TRUE(ini.DeleteKey("b", "x"));
    EXPECT_TRUE(ini.DeleteKey("c", "y"));
    EXPECT_TRUE(ini.DeleteSection("d"));
    EXPECT_TRUE(ini.SetKey("c", "y", "3"));

    std::string expected = "[a]\r\nx=\"1\"\r\ny=\"2\"\r\n[b]\r\ny=\"2\"\r\n";
    for (int32_t i = 0; i < 40; ++i)
        expected += "k" + std::to_string(i) + "=\"v\"\r\n";
    expected += "[c]\r\nx=\"1\"\r\ny=\"3\"\r\n[e]\r\nx=\"1\"\r\ny=\"2\"\r\n";
    EXPECT_EQ(Written(ini), expected);
    EXPECT_EQ(Value(ini, "b", "k39"), "v");
    EXPECT_EQ(Value(ini, "e", "y"), "2");
}

TEST(IniFile, WritesThatWouldNotReadBackAreRefused)
{
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {
        {"s", "k", "say \"hi\""}, {"s", "k", "a\r\n[x]"}, {"s", "k", "a\nb=c"},   {"s]", "k", "v"},
        {"s\n", "k", "v"},       {"s", "k=j", "v"},       {"s", "k\r", "v"},      {"s", "[k", "v"},
        {"s", ";k", "v"},         {"s", "#k", "v"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key + " / " + c.value);
        IniFile ini;
        EXPECT_FALSE(ini.SetKey(c.section, c.key, c.value));
        EXPECT_EQ(ini.GetKey(c.section, c.key), nullptr);
        EXPECT_EQ(Written(ini), "");
    }
    // What is allowed reads back as it was written.
    IniFile ini;
    EXPECT_TRUE(ini.SetKey("a b[", "k ; # x", "v;#'= [x]"));
    IniFile back;
    back.LoadFromString(Written(ini).c_str());
    EXPECT_EQ(Value(back, "a b[", "k ; # x"), "v;#'= [x]");
}

TEST(IniFile, AFailedWriteKeepsTheChanges)
{
    SaveArea area;
    IniFile ini("prefs.ini", false);
    EXPECT_FALSE(ini.Dirty());
    ini.SetKey("s", "k", "v");
    EXPECT_EQ(SaveArea::Contents(area.SavePath("prefs.ini")), "<missing>");

    LoadSave_SetWriteByteLimit(2);
    Written(ini);
    EXPECT_TRUE(ini.Dirty());
    EXPECT_EQ(SaveArea::Contents(area.SavePath("prefs.ini")), "<missing>");
    LoadSave_SetWriteByteLimit(-1);
    Written(ini);
    EXPECT_FALSE(ini.Dirty());
    EXPECT_EQ(SaveArea::Contents(area.SavePath("prefs.ini")), "[s]\r\nk=\"v\"\r\n");

    // The flush command writes at once and stores nothing; other commands store nothing either.
    ini.SetKey("s", "j", "w");
    EXPECT_TRUE(ini.SetKey("SYSTEM_COMMAND", "OTHER", "NOW"));
    EXPECT_TRUE(ini.Dirty());
    EXPECT_TRUE(ini.SetKey("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_FALSE(ini.Dirty());
    EXPECT_EQ(ini.GetSection("SYSTEM_COMMAND"), nullptr);
    EXPECT_EQ(SaveArea::Contents(area.SavePath("prefs.ini")), "[s]\r\nk=\"v\"\r\nj=\"w\"\r\n");
    // A clean INI is not written again.
    std::filesystem::remove(area.SavePath("prefs.ini"));
    Written(ini);
    EXPECT_EQ(SaveArea::Contents(area.SavePath("prefs.ini")), "<missing>");
}
