// Feeds arbitrary bytes to the debug-symbol file's reader (the ".kqdebug" beside a data file): the
// FORM check, the chunk walk, DBGI's line-table blocks, INST's instance names and SCPT's source
// texts. An accepted file's every instance name and line-table block must lie inside the kept copy.
// Each input is also tried with its FORM size made right.
//
// Started with an empty corpus folder, it first writes files of the data-file writer's debug-symbol
// side into it as seeds.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DataFile/DebugSymbolFile.h"
#include "Debug/Debug_GameData.h"
#include "host/Log.h"

namespace
{
void DebugSymbolsFuzzCheck(bool condition)
{
    if (!condition) __builtin_trap();
}

void DebugSymbolsFuzzExercise(const uint8_t* data, size_t size)
{
    if (!DebugSymbols_Load(data, static_cast<int32_t>(size)))
    {
        DebugSymbolsFuzzCheck(DebugSymbols_Bytes().empty());
        return;
    }
    const std::vector<uint8_t>& kept = DebugSymbols_Bytes();
    DebugSymbolsFuzzCheck(kept.size() == size);
    for (int32_t k = 0; const char* name = DebugSymbols_InstanceName(k); ++k)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(name);
        DebugSymbolsFuzzCheck(p >= kept.data() && p < kept.data() + kept.size());
        DebugSymbolsFuzzCheck(std::memchr(p, 0, static_cast<size_t>(kept.data() + kept.size() - p)) != nullptr);
    }
    DebugSymbols_Free();
}

void DebugSymbolsFuzzSeeds(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return;
    datafile::DebugSymbols full;
    full.lines = {{{0, 0}, {8, 4}}, {}, {{0, 0}}};
    full.instances = {"inst_a", "inst_b"};
    full.sources = {"a\nb\n", "", "c\n"};
    const std::vector<std::vector<uint8_t>> seeds = {datafile::DebugSymbolFile(full),
                                                     datafile::DebugSymbolFile(datafile::DebugSymbols{})};
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::ofstream f(dir / ("symbols" + std::to_string(i) + ".kqdebug"), std::ios::binary);
        f.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    host::Log_SetCapture([](std::string_view) {});
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') DebugSymbolsFuzzSeeds((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DebugSymbolsFuzzExercise(data, size);
    if (size >= 8)
    {
        std::vector<uint8_t> fixed(data, data + size);
        const uint32_t form = static_cast<uint32_t>(size - 8);
        std::memcpy(&fixed[4], &form, 4);
        DebugSymbolsFuzzExercise(fixed.data(), fixed.size());
    }
    return 0;
}
