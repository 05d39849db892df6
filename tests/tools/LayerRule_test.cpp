// The layer rule: every #include of VC_Runner/, host/ and game/ against the table of layers in
// tests/tools/layers.txt, and the checker itself over small made-up trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A source tree: path (relative to the checkout, with '/') -> file text.
using LayerTree = std::map<std::string, std::string>;

// The include is kept as the source spells it, not as a resolved path, and both parts must match
// exactly. The reason in the table is required by the parser but not stored.
struct LayerException
{
    std::string file;
    std::string include;
};

// A layer's position in `layers` is its rank, and an include may go to the same rank or a lower
// one. The checks make sense only when `errors` is empty, so the tests assert that first or
// compare the errors themselves.
struct LayerTable
{
    std::vector<std::string> layers;                      // lowest first
    std::vector<std::pair<std::string, std::string>> places; // folder or file stem -> layer
    std::map<std::string, std::set<std::string>> only;    // layer -> the only lower files it may include
    std::vector<LayerException> exceptions;
    std::vector<std::string> errors; // lines of the table that do not parse
};

// Sorts each line by its first word and its number of words: a line of two words that is not a
// keyword line places a folder or stem. Lines with "only" for the same layer add up, while a later
// "layers" line replaces the earlier one.
LayerTable ParseLayerTable(const std::string& text)
{
    LayerTable table;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank and comment lines are skipped, so an error names the line as an
        // editor shows it.
        ++number;
        std::string::size_type hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "layers")
            table.layers.assign(w.begin() + 1, w.end());
        else if (w[0] == "only" && w.size() >= 3)
            table.only[w[1]].insert(w.begin() + 2, w.end());
        else if (w[0] == "except" && w.size() >= 4)
            table.exceptions.push_back({w[1], w[2]});
        else if (w.size() == 2 && w[0] != "only" && w[0] != "except")
            table.places.emplace_back(w[0], w[1]);
        else
            table.errors.push_back("line " + std::to_string(number) + ": " + line +
                                   (w[0] == "except" ? " (an exception needs a reason)" : ""));
    }
    // Done after all lines are read, because a place may stand before the "layers" line. These
    // errors therefore come after the ones that carry a line number.
    for (auto& [place, layer] : table.places)
        if (std::find(table.layers.begin(), table.layers.end(), layer) == table.layers.end())
            table.errors.push_back(place + ": unknown layer " + layer);
    return table;
}

// A header and its source share a stem, so one line of the table can place both. A path with
// another ending comes back unchanged, which IsLayerSource uses to tell sources from the rest.
std::string LayerStem(const std::string& path)
{
    for (const char* ext : {".cpp", ".cc", ".h"})
    {
        std::string e = ext;
        if (path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0)
            return path.substr(0, path.size() - e.size());
    }
    return path;
}

// The layer of a file ("" when no line of the table places it): the longest folder or stem match.
std::string LayerOf(const LayerTable& table, const std::string& path)
{
    std::string best;
    size_t bestLength = 0;
    const std::string stem = LayerStem(path);
    for (auto& [place, layer] : table.places)
    {
        bool folder = !place.empty() && place.back() == '/';
        bool match = folder ? path.compare(0, place.size(), place) == 0 : stem == place;
        // Longer means more specific. For VC_Runner/Files/Code/Code_Top.cpp in the small table,
        // the folder matches with 21 characters and the stem with 29, so the file is in top and
        // not in runtime. Among equal lengths the first line of the table wins.
        if (match && place.size() > bestLength)
        {
            best = layer;
            bestLength = place.size();
        }
    }
    return best;
}

// An unknown layer gets the rank after the last one, above all others; a table without errors
// names no such layer in its places.
int LayerRank(const LayerTable& table, const std::string& layer)
{
    auto it = std::find(table.layers.begin(), table.layers.end(), layer);
    return static_cast<int>(it - table.layers.begin());
}

// Works on the text of the path and does not touch the disk, so it serves the made-up trees as
// well. It resolves "." and ".." to match the tree's keys.
std::string LayerNormal(const std::string& path)
{
    return fs::path(path).lexically_normal().generic_string();
}

// The file an include names: beside the including file, then in the engine's include folders.
std::string ResolveLayerInclude(const LayerTree& tree, const std::string& from, const std::string& include)
{
    const std::string dir = fs::path(from).parent_path().generic_string();
    // The order decides when several folders have the file. "Code/Code_Value.h" from
    // VC_Runner/Platform/Excepted.cpp is tried as VC_Runner/Platform/Code/Code_Value.h first and
    // then found under VC_Runner/Files.
    for (const std::string& base : {dir, std::string("VC_Runner/Files"), std::string("VC_Runner"),
                                    std::string("host/include")})
    {
        std::string candidate = LayerNormal(base + "/" + include);
        if (tree.count(candidate) != 0) return candidate;
    }
    return "";
}

struct LayerReport
{
    std::vector<std::string> violations;
    std::vector<std::string> staleExceptions;
};

bool IsLayerSource(const std::string& path)
{
    return LayerStem(path) != path;
}

// Takes every source through the same steps: find its layer, resolve its quoted includes, compare
// the layers, then look for an exception. It reads nothing but its arguments, so the real tree and
// the small ones go through the same code. The map is sorted by path, which fixes the order of the
// violations.
LayerReport CheckLayers(const LayerTable& table, const LayerTree& tree)
{
    LayerReport report;
    std::set<std::pair<std::string, std::string>> excepted, used;
    for (auto& e : table.exceptions)
        excepted.insert({e.file, e.include});
    // Matches quoted includes alone, so system headers in angle brackets are left out. The
    // backslash before the last quote is needed: a closing parenthesis directly followed by a
    // quote would end the raw string. To the regex it is still a plain quote.
    static const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (auto& [path, text] : tree)
    {
        // Fragments (.inc) are in the tree so that includes of them resolve, but their own text is
        // not checked.
        if (!IsLayerSource(path)) continue;
        const std::string fromLayer = LayerOf(table, path);
        if (fromLayer.empty())
        {
            report.violations.push_back(path + ": no layer (add its folder to the layer table)");
            continue;
        }
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line))
        {
            ++number;
            std::smatch m;
            // The search for '#' is a cheap filter that spares most lines the regex.
            if (line.find('#') == std::string::npos || !std::regex_search(line, m, includeLine)) continue;
            const std::string include = m[1];
            const std::string where = path + ":" + std::to_string(number) + ": #include \"" + include + "\"";
            const std::string target = ResolveLayerInclude(tree, path, include);
            if (target.empty())
            {
                report.violations.push_back(where + " names no file of the tree");
                continue;
            }
            const std::string toLayer = LayerOf(table, target);
            if (toLayer.empty()) continue; // reported as the target's own violation
            bool upward = LayerRank(table, toLayer) > LayerRank(table, fromLayer);
            auto only = table.only.find(fromLayer);
            // An "only" line narrows what a layer may include below itself; its own layer stays
            // open. In the small table, game including Code_Value.h goes downward from rank 4 to 2
            // but is refused, because the table names just Code_Compiled.h.
            bool outsideOnly = only != table.only.end() && toLayer != fromLayer && only->second.count(target) == 0;
            if (!upward && !outsideOnly) continue;
            if (excepted.count({path, include}) != 0)
            {
                // Marked as used only where the include would break the rule. An exception for an
                // include that is allowed anyway therefore turns up as stale.
                used.insert({path, include});
                continue;
            }
            report.violations.push_back(where + ": " + fromLayer + " may not include " + toLayer +
                                        (outsideOnly && !upward ? " (only the files the table names)" : ""));
        }
    }
    for (auto& e : table.exceptions)
        if (used.count({e.file, e.include}) == 0)
            report.staleExceptions.push_back(e.file + " " + e.include);
    return report;
}

// A file that can't be opened gives an empty text. For the layer table, the test's check that
// there are layers catches this.
std::string ReadLayerFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The checkout's sources under the folders the rule covers, with the list fragments (.inc) that
// sources include, so that those includes name a file of the tree.
LayerTree ReadSourceTree(const fs::path& root)
{
    LayerTree tree;
    for (const char* top : {"VC_Runner", "host", "game"})
    {
        if (!fs::exists(root / top)) continue;
        for (auto& entry : fs::recursive_directory_iterator(root / top))
        {
            if (!entry.is_regular_file()) continue;
            // Relative to the checkout and with '/' on every platform, as the table writes its
            // places.
            std::string relative = fs::relative(entry.path(), root).generic_string();
            if (IsLayerSource(relative) || entry.path().extension() == ".inc")
                tree[relative] = ReadLayerFile(entry.path());
        }
    }
    return tree;
}

std::string JoinLayerLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (auto& l : lines)
        out += l + "\n";
    return out;
}

const fs::path kLayerRoot = QF_SOURCE_DIR;

// Five layers with ranks 0 to 4, and one example of each kind of line. The string starts with a
// line break, so its first line is blank and skipped.
const char kSmallTable[] = R"(
layers host platform runtime top game
host/                 host
VC_Runner/Platform/   platform
VC_Runner/Files/Code/ runtime
VC_Runner/Files/Code/Code_Top top   # a file placed apart from its folder
VC_Runner/Quillfire   top
game/                 game
only game VC_Runner/Files/Code/Code_Compiled.h
except VC_Runner/Platform/Excepted.cpp Code/Code_Value.h reads a value until it moves
)";

// Keeps the small table's rule, with Excepted.cpp as the one upward include, from platform to
// runtime. That include keeps the exception in use, so a case that leaves the file alone sees no
// stale exception.
LayerTree SmallTree()
{
    return {
        {"host/include/host/Log.h", ""},
        {"VC_Runner/Platform/Memory.h", "#include \"host/Log.h\"\n"},
        {"VC_Runner/Platform/Excepted.cpp", "#include \"Code/Code_Value.h\"\n"},
        {"VC_Runner/Files/Code/Code_Value.h", "#include \"Platform/Memory.h\"\n"},
        {"VC_Runner/Files/Code/Code_Compiled.h", "#include \"Code/Code_Value.h\"\n"},
        {"VC_Runner/Files/Code/Code_Top.cpp", "#include \"Code/Code_Value.h\"\n"},
        {"VC_Runner/Quillfire.h", ""},
        {"VC_Runner/Quillfire.cpp", "#include \"Quillfire.h\"\n#include \"Code/Code_Top.h\"\n"},
        {"VC_Runner/Files/Code/Code_Top.h", ""},
        {"game/Game.cpp", "#include \"Code/Code_Compiled.h\"\n"},
    };
}
} // namespace

TEST(LayerRule, TheSourceTreeKeepsTheLayerTable)
{
    const LayerTable table = ParseLayerTable(ReadLayerFile(kLayerRoot / "tests/tools/layers.txt"));
    ASSERT_TRUE(table.errors.empty()) << JoinLayerLines(table.errors);
    ASSERT_FALSE(table.layers.empty());
    const LayerTree tree = ReadSourceTree(kLayerRoot);
    // An empty tree would have no violations, so a wrong root would pass without this.
    ASSERT_GT(tree.size(), 100u);
    const LayerReport report = CheckLayers(table, tree);
    EXPECT_TRUE(report.violations.empty()) << JoinLayerLines(report.violations);
    // An exception that no include needs any more leaves the table.
    EXPECT_TRUE(report.staleExceptions.empty()) << "exceptions no longer needed:\n"
                                                << JoinLayerLines(report.staleExceptions);
}

// A file that includes the top of the engine, dropped into each folder below the top, is caught.
TEST(LayerRule, AnUpwardIncludeInAnyModuleIsNamed)
{
    const LayerTable table = ParseLayerTable(ReadLayerFile(kLayerRoot / "tests/tools/layers.txt"));
    const LayerTree real = ReadSourceTree(kLayerRoot);
    // The layer just below the highest one; the next line confirms that it holds the engine's top
    // header.
    const std::string top = table.layers.size() >= 2 ? table.layers[table.layers.size() - 2] : "";
    ASSERT_EQ(LayerOf(table, "VC_Runner/Quillfire.h"), top);
    int folders = 0;
    for (auto& [place, layer] : table.places)
    {
        // Skips places that are single stems, and folders from which including the top is allowed.
        if (place.back() != '/' || LayerRank(table, layer) >= LayerRank(table, top)) continue;
        ++folders;
        LayerTree tree;
        for (auto& entry : real)
            tree[entry.first] = ""; // the paths alone, for resolving includes
        const std::string file = place + "LayerProbe.cpp";
        tree[file] = "// probe\n#include \"Quillfire.h\"\n";
        const LayerReport report = CheckLayers(table, tree);
        EXPECT_EQ(JoinLayerLines(report.violations),
                  file + ":2: #include \"Quillfire.h\": " + layer + " may not include " + top + "\n");
    }
    // Makes sure that the loop tested something and did not skip nearly all places.
    EXPECT_GE(folders, 10);
}

TEST(LayerRule, CheckerCases)
{
    struct Case
    {
        const char* name;
        const char* file;     // added or replaced in the small tree ("" adds nothing)
        const char* text;
        const char* expected; // the one violation, or "" for none
    };
    const Case cases[] = {
        {"the small tree keeps the rule", "", "", ""},
        {"upward by one layer", "VC_Runner/Platform/Thread.cpp", "#include \"Code/Code_Value.h\"\n",
         "VC_Runner/Platform/Thread.cpp:1: #include \"Code/Code_Value.h\": platform may not include runtime"},
        {"upward to the top through a file placed apart", "VC_Runner/Files/Code/Code_Call.cpp",
         "#include <vector>\n\n#include \"Code/Code_Top.h\"\n",
         "VC_Runner/Files/Code/Code_Call.cpp:3: #include \"Code/Code_Top.h\": runtime may not include top"},
        {"a sibling include beside the file", "VC_Runner/Platform/Mutex.cpp", "#include \"Memory.h\"\n", ""},
        {"down by any number of layers", "VC_Runner/Files/Code/Code_Log.cpp", "#include \"host/Log.h\"\n", ""},
        {"game beyond the compiled-code header", "game/Enemy.cpp", "#include \"Code/Code_Value.h\"\n",
         "game/Enemy.cpp:1: #include \"Code/Code_Value.h\": game may not include runtime (only the files the "
         "table names)"},
        {"an include of no file", "VC_Runner/Platform/Job.cpp", "#include \"Platform/Gone.h\"\n",
         "VC_Runner/Platform/Job.cpp:1: #include \"Platform/Gone.h\" names no file of the tree"},
        {"a file in no layer", "VC_Runner/Extensions/Ext.cpp", "",
         "VC_Runner/Extensions/Ext.cpp: no layer (add its folder to the layer table)"},
    };
    const LayerTable table = ParseLayerTable(kSmallTable);
    ASSERT_TRUE(table.errors.empty()) << JoinLayerLines(table.errors);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayerTree tree = SmallTree();
        if (*c.file != '\0') tree[c.file] = c.text;
        const LayerReport report = CheckLayers(table, tree);
        if (*c.expected == '\0')
            EXPECT_TRUE(report.violations.empty()) << JoinLayerLines(report.violations);
        else
            EXPECT_EQ(JoinLayerLines(report.violations), std::string(c.expected) + "\n");
        EXPECT_TRUE(report.staleExceptions.empty());
    }
}

TEST(LayerRule, AnExceptionNoLongerNeededIsReported)
{
    const LayerTable table = ParseLayerTable(kSmallTable);
    LayerTree tree = SmallTree();
    // The new include stays within platform, so the rule holds without the exception. The table
    // still lists it, and the report gives its file and include without the reason.
    tree["VC_Runner/Platform/Excepted.cpp"] = "#include \"Platform/Memory.h\"\n";
    const LayerReport report = CheckLayers(table, tree);
    EXPECT_TRUE(report.violations.empty()) << JoinLayerLines(report.violations);
    EXPECT_EQ(report.staleExceptions, std::vector<std::string>{"VC_Runner/Platform/Excepted.cpp Code/Code_Value.h"});
}

TEST(LayerRule, TableLinesThatDoNotParseAreNamed)
{
    const LayerTable table = ParseLayerTable("layers low high\n"
                                             "a/ low\n"
                                             "b/ middle\n"
                                             "except a/x.cpp b/y.h\n");
    EXPECT_EQ(table.errors, (std::vector<std::string>{"line 4: except a/x.cpp b/y.h (an exception needs a reason)",
                                                      "b/: unknown layer middle"}));
}
