// Extension packages as the game data file declares them (the EXTN chunk): a package is a named
// bundle of files with typed options; each file declares the functions game code may call and an
// optional initialisation and finalisation function. The definition pass gives every declared
// function its slot in the call tables (Extension.h). Lookups are by exact, case-sensitive name.
// Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DataChunk;
struct RValue;

constexpr int32_t EXTENSION_OPTION_BOOL = 0;
constexpr int32_t EXTENSION_OPTION_REAL = 1;
constexpr int32_t EXTENSION_OPTION_STRING = 2;

// The argument and result types of a declared function.
constexpr int32_t EXTENSION_TYPE_STRING = 1;
constexpr int32_t EXTENSION_TYPE_REAL = 2;
// The declared argument types kept per function; further arguments read as real.
constexpr int32_t EXTENSION_MAX_ARG_TYPES = 16;
// Function ids above this are refused: the call tables are sized by the highest id.
constexpr int32_t EXTENSION_MAX_FUNCTION_ID = 1000000;
// The maker tag of the engine maker's own packages: their functions get no call slot.
constexpr const char* EXTENSION_MAKER_TAG = "KelquoGames";

struct ExtensionOption
{
    std::string name;
    std::string value; // base64 of the value's text
    int32_t type = EXTENSION_OPTION_BOOL;
};

struct ExtensionPackage;

struct ExtensionFunction
{
    std::string name;         // the name game code uses
    std::string externalName; // the target's name (the method-name prefix of a class call)
    int32_t kind = 0;         // 12: a native definition of call type 0, else call type 1
    int32_t id = 0;           // slot in the call tables; game code sees id + 500000
    int32_t argCount = -1;
    int32_t argTypes[EXTENSION_MAX_ARG_TYPES] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t returnType = EXTENSION_TYPE_REAL;
    const ExtensionPackage* owner = nullptr; // set by the definition pass

    // Declared argument type `i`; 2 (real) beyond the stored ones.
    int32_t ArgType(int32_t i) const { return i >= 0 && i < EXTENSION_MAX_ARG_TYPES ? argTypes[i] : 2; }
    // Sets type `i`; indexes beyond the stored ones are ignored.
    void SetArgType(int32_t i, int32_t type)
    {
        if (i >= 0 && i < EXTENSION_MAX_ARG_TYPES) argTypes[i] = type;
    }
};

struct ExtensionFile
{
    std::string fileName; // only the part after the last '.' matters: "qfl..." marks a script file
    int32_t kind = 0;     // stored only
    std::string initFunction;
    std::string finalFunction;
    std::vector<ExtensionFunction> functions;

    // Whether the name has an extension beginning with "qfl" (a file of compiled scripts).
    bool IsScriptFile() const;
    // Whether the definition pass defines its functions: a name with a '.', not a script file.
    bool IsCallable() const;
};

struct ExtensionPackage
{
    std::string name;
    std::string version;
    std::vector<ExtensionOption> options;
    std::string makerTag;
    std::string className; // the class whose extension object receives the method calls
    std::vector<ExtensionFile> files;

    // The engine maker's own package.
    bool IsMakers() const { return makerTag == EXTENSION_MAKER_TAG; }
};

// Appends a package; its index. (A loaded data file fills the list through EXTN_Load.)
int32_t Extension_AddPackage(const ExtensionPackage& package);
// Replaces the package list (slots may be null). Both forget the call tables, which point into it.
void Extension_SetPackages(std::vector<std::unique_ptr<ExtensionPackage>> packages);
// Forgets every package.
void Extension_ClearPackages();
// The package list: count, and a slot that may be empty (null).
int32_t Extension_PackageCount();
const ExtensionPackage* Extension_PackageAt(int32_t index);

// The EXTN chunk: replaces the package list. False, with a message naming the chunk and the record
// as the file's error, when a count or an offset leaves the file; the list is then empty.
bool EXTN_Load(const DataChunk& chunk);
// Installs EXTN_Load as the header pass's reader of EXTN (followed by Extension_DefineFunctions).
void Extension_InstallChunkReader();

// The id of the first function named exactly `name` whose id is not negative, in package, file and
// function order (every package and file: the maker's and script files too), else -1.
int32_t Extension_FindFunctionId(const char* name);
// The function named `name` among every file of package `package`, else null.
const ExtensionFunction* Extension_FindPackageFunction(const ExtensionPackage& package, const char* name);

// The index of the first package with that name, -1 when none (null included).
int32_t Extension_FindIndex(const char* name);
// The getters leave `out` undefined for an index that names no package (and an option that does not
// exist or has a type outside 0..2). An option's value: bool for type 0 (true exactly when the
// decoded text is "True"), real for type 1 (the decoded text read as a single-precision number),
// string for type 2.
void Extension_GetVersion(int32_t index, RValue* out);
void Extension_GetOptionCount(int32_t index, RValue* out);
void Extension_GetOptionNames(int32_t index, RValue* out);
void Extension_GetOptionValue(int32_t index, const char* option, RValue* out);
// A new plain struct with one member per option.
void Extension_GetOptions(int32_t index, RValue* out);

// The C-level forms for the platform extension classes, by extension name.
void Extension_GetOptionValueByName(RValue* out, const char* extension, const char* option);
// The option's value, or the version, as text in the temporary nursery; "" when there is none.
const char* Extension_GetOptionString(const char* extension, const char* option);
const char* Extension_GetVersionString(const char* extension);
