// Feeds arbitrary bytes to the audio side's readers of the game data file: the sound list (SOND),
// the audio groups (AGRP), group 0's audio data (AUDO) and the audio group files. Each input is
// read as a whole file and as a chunk body 8 bytes in (after a tag and a size), so that the
// counts, entry offsets, texts and lengths it holds are tried against both ends; nothing may be
// read past the input. The library's sound and group tables are emptied after each input.
//
// Started with an empty corpus folder, it first writes the data-file writer's audio samples (a game
// file with the three chunks, a group file) into it as seeds.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DataFile/DataFileSamples.h"

#include "KQAL/src/KQAL.h"
#include "Sound/Audio_Interface.h"
#include "host/Log.h"

namespace
{
void WriteAudioSeeds(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return;
    for (const datafile::SampleFile& s : datafile::SampleFiles())
    {
        if (s.name != "sounds" && s.name != "audio_group") continue;
        std::ofstream f(dir / s.name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    host::Log_SetCapture([](std::string_view) {});
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') WriteAudioSeeds((*argv)[i]);
    // Library errors are logged, never raised: no script runs here.
    Audio_SetThrowOnError(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the input is a read past an allocation.
    std::vector<uint8_t> image(data, data + size);
    const uint8_t* file = image.data();
    for (size_t skip : {size_t(0), size_t(8)})
    {
        if (skip > size) continue;
        Audio_LoadGroups(file + skip, size - skip, file, size);
        Audio_LoadSounds(file + skip, size - skip, file, size);
        Audio_LoadAudioData(file + skip, size - skip, file, size, 0);
    }
    Audio_BindGroupFile(file, size, 1);
    KQAL_Quit();
    return 0;
}
