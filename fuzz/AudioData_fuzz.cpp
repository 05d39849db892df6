// Feeds arbitrary bytes to the audio side's readers of the game data file: the sound list (SOND),
// the audio groups (AGRP), group 0's audio data (AUDO) and the audio group files. Each input is
// read as a whole file and as a chunk body 8 bytes in (after a tag and a size), so that the
// counts, entry offsets, texts and lengths it holds are tried against both ends; nothing may be
// read past the input. The library's sound and group tables are emptied after each input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "KQAL/src/KQAL.h"
#include "Sound/Audio_Interface.h"
#include "host/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    host::Log_SetCapture([](std::string_view) {});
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
