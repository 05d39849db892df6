// Writes the game's data file: qf_content FILE (folders on the way are made).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GameContent.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qf_content FILE\n");
        return 2;
    }
    const std::filesystem::path path(argv[1]);
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    const std::vector<uint8_t> bytes = content::GameDataFile();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "qf_content: unable to write %s\n", argv[1]);
        return 1;
    }
    std::printf("qf_content: wrote %s (%zu bytes)\n", argv[1], bytes.size());
    return 0;
}
