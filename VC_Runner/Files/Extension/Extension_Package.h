// Extension packages as the game declares them: a name, a version and typed options whose values
// are kept as base64 text. Until the EXTN chunk reader builds the list, packages are added with
// Extension_AddPackage. Lookups are by exact, case-sensitive name. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RValue;

constexpr int32_t EXTENSION_OPTION_BOOL = 0;
constexpr int32_t EXTENSION_OPTION_REAL = 1;
constexpr int32_t EXTENSION_OPTION_STRING = 2;

struct ExtensionOption
{
    std::string name;
    std::string value; // base64 of the value's text
    int32_t type = EXTENSION_OPTION_BOOL;
};

struct ExtensionPackage
{
    std::string name;
    std::string version;
    std::vector<ExtensionOption> options;
};

// Appends a package; its index.
int32_t Extension_AddPackage(const ExtensionPackage& package);
void Extension_ClearPackages();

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
