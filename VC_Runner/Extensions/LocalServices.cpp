/*
 * Resolves a text setting from in-memory overrides first, then the options file, then the caller's
 * fallback. The number and list readers go through that same lookup, so an override reaches them
 * too. Overrides share one process-wide map that has no lock.
 */
#include "Extensions/LocalServices.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "IO/IniFile.h"
#include "Runner/Runner_GameFile.h"

namespace
{
constexpr const char* kLocalServicesSection = "LocalServices";

std::map<std::string, std::string, std::less<>>& LocalServicesOverrides()
{
    // Built on the first call, so the map exists even for a caller that runs during static
    // initialisation.
    static std::map<std::string, std::string, std::less<>> overrides;
    return overrides;
}

std::string TrimmedLowerLocalServicesItem(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string item = text.substr(begin, end - begin);
    for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return item;
}
} // namespace

std::string LocalServices_Setting(const char* key, const char* fallback)
{
    const std::string fallbackText = fallback != nullptr ? fallback : "";
    if (key == nullptr) return fallbackText;
    const auto found = LocalServicesOverrides().find(key);
    // An override holding empty text still wins here, hiding the options.ini value and the
    // fallback.
    if (found != LocalServicesOverrides().end()) return found->second;
    if (g_OptionsFile != nullptr)
        if (const IniKey* entry = g_OptionsFile->GetKey(kLocalServicesSection, key)) return entry->value;
    return fallbackText;
}

double LocalServices_Real(const char* key, double fallback)
{
    const std::string text = LocalServices_Setting(key, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it can't use: "2.5x" gives 2.5, while "x" consumes
    // nothing and gives the fallback.
    return end == text.c_str() ? fallback : value;
}

bool LocalServices_ListHas(const char* key, const char* item)
{
    if (item == nullptr) return false;
    const std::string wanted = TrimmedLowerLocalServicesItem(item);
    const std::string list = LocalServices_Setting(key, "");
    size_t start = 0;
    // With "auth, Save" and item "save", the pass at 0 compares "auth", the pass at 5 compares
    // "save" and matches. Without a match, start would become 11, past the size of 10, and end the
    // loop.
    while (start <= list.size())
    {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (TrimmedLowerLocalServicesItem(list.substr(start, comma - start)) == wanted && !wanted.empty()) return true;
        start = comma + 1;
    }
    return false;
}

void LocalServices_SetOverride(const char* key, const char* value)
{
    if (key == nullptr) return;
    LocalServicesOverrides()[key] = value != nullptr ? value : "";
}

void LocalServices_ClearOverrides()
{
    LocalServicesOverrides().clear();
}
