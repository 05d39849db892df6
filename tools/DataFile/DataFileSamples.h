// Small game data files made by the writer: a complete file of the current format, headers of
// older versions, old code formats, and the odd chunks (size 0, skipped and unknown tags). Used as
// fuzz seeds and by tests that want a well-formed file to start from.
#pragma once

#include <string>
#include <vector>

namespace datafile
{
struct SampleFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<SampleFile> SampleFiles();
} // namespace datafile
