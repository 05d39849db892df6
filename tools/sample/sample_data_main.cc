// Writes the sample game's data file: qf_sample_data FILE (folders on the way are made).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SampleGame.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qf_sample_data FILE\n");
        return 2;
    }
    const std::filesystem::path path(argv[1]);
    std::error_code error;
    // A bare file name has no parent to create. The error code only keeps this call from throwing;
    // a folder that could not be made shows up later, when the stream fails to open.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    const std::vector<uint8_t> bytes = sample::DataFile();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so the check below also catches a write that fails this
    // late.
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "qf_sample_data: unable to write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
