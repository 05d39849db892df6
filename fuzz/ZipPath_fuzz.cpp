// Feeds arbitrary names to the zip entry path rule, and arbitrary bytes to the extraction core as an
// archive: every accepted name resolves inside the folder, and no archive is read outside its bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "Run/Run_Zip.h"

namespace
{
// Resolves the name's components ('/' and '\\' both separate) below the folder: false when one
// climbs out, or the name is absolute or carries a drive prefix.
bool ZipFuzzStaysInside(const std::string& rest)
{
    if (rest.empty() || rest[0] == '/' || rest[0] == '\\') return false;
    int depth = 0;
    size_t at = 0;
    bool first = true;
    while (at <= rest.size())
    {
        size_t end = rest.find_first_of("/\\", at);
        if (end == std::string::npos) end = rest.size();
        const std::string part = rest.substr(at, end - at);
        if (first && part.size() >= 2 && part[1] == ':') return false;
        first = false;
        if (part == "..")
        {
            if (--depth < 0) return false;
        }
        else if (!part.empty() && part != ".")
            ++depth;
        at = end + 1;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zip_SetSizeLimits(1 << 20, 4 << 20);
    std::string name(reinterpret_cast<const char*>(data), size);
    name = name.substr(0, name.find('\0'));
    const std::string full = "out/" + name;
    if (Zip_IsEntryPathSafe("out", full.c_str()) && !ZipFuzzStaysInside(name)) __builtin_trap();

    ZipEntrySink sink;
    sink.extracted = [](const std::string& path, std::vector<uint8_t>*) {
        if (!Zip_IsEntryPathSafe("out", path.c_str())) __builtin_trap();
    };
    sink.failed = [](const std::string&) {};
    std::vector<uint8_t> archive(data, data + size);
    Zip_ExtractEntries(archive.data(), static_cast<int64_t>(archive.size()), "fuzz.zip", "out", 0, 0, nullptr, sink);
    return 0;
}
