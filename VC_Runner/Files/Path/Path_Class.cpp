// A path's record of the PATH chunk: name offset, kind, closed flag, precision, point count and the
// points (x, y, speed as three floats each).
#include <cstring>
#include <utility>

#include "Path/Path_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Container.h"

namespace
{
constexpr uint32_t kPathRecordHeader = 20;
constexpr uint32_t kPathPointSize = 12;
constexpr int32_t kPathMaxPrecision = 8;
} // namespace

bool CPath::LoadFromChunk(const DataFile& file, uint32_t offset, int32_t index)
{
    int32_t header[5] = {};
    if (!file.ReadBytes(offset, header, kPathRecordHeader))
    {
        file.ClearError();
        return file.Fail("PATH: path %d: its record at offset %u does not lie inside the file", index,
                         offset);
    }
    const int32_t storedKind = header[1], storedPrecision = header[3], count = header[4];
    const uint64_t at = uint64_t{offset} + kPathRecordHeader;
    if (count < 0 || !file.Contains(at, uint64_t{kPathPointSize} * static_cast<uint32_t>(count)))
        return file.Fail("PATH: path %d: its %d points do not lie inside the file", index, count);
    std::vector<PathPoint> loaded(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k)
    {
        float xyz[3];
        std::memcpy(xyz, file.Base() + at + uint64_t{kPathPointSize} * static_cast<uint32_t>(k), sizeof(xyz));
        loaded[static_cast<size_t>(k)] = {xyz[0], xyz[1], xyz[2]};
    }
    // The precision is the subdivision depth: kept to the range the setter allows, so that a
    // damaged value cannot ask for 2^depth points per segment.
    int32_t depth = storedPrecision;
    if (depth < 0 || depth > kPathMaxPrecision)
    {
        depth = depth < 0 ? 0 : kPathMaxPrecision;
        g_ConsoleOutput.Output("PATH: path %d: precision %d is outside 0..%d and was set to %d\n", index,
                               storedPrecision, kPathMaxPrecision, depth);
    }
    kind = storedKind == 1 ? 1u : 0u;
    closed = header[2] != 0;
    points = std::move(loaded);
    SetPrecision(depth);
    return true;
}
