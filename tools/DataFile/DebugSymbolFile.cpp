#include "DataFile/DebugSymbolFile.h"

#include "DataFile/DataFileWriter.h"

namespace datafile
{
std::vector<uint8_t> DebugSymbolFile(const DebugSymbols& symbols)
{
    Writer w(17);
    // DBGI: the block index of each code entry (0xFFFFFFFF: none), the block offsets, the blocks.
    w.BeginChunk("DBGI");
    w.U32(static_cast<uint32_t>(symbols.lines.size()));
    uint32_t blocks = 0;
    for (const auto& table : symbols.lines)
        w.U32(table.empty() ? 0xFFFFFFFFu : blocks++);
    w.U32(blocks);
    std::vector<Label> labels;
    for (uint32_t i = 0; i < blocks; ++i)
    {
        labels.push_back(w.NewLabel());
        w.RefField(Ref::To(labels.back()));
    }
    size_t next = 0;
    for (const auto& table : symbols.lines)
    {
        if (table.empty()) continue;
        w.Place(labels[next++]);
        w.U32(static_cast<uint32_t>(table.size() * 2));
        for (auto [offset, position] : table)
        {
            w.U32(offset);
            w.U32(position);
        }
    }
    w.EndChunk();
    w.BeginChunk("INST");
    w.U32(static_cast<uint32_t>(symbols.instances.size()));
    for (const std::string& name : symbols.instances)
        w.RefField(w.String(name));
    w.EndChunk();
    w.BeginChunk("SCPT");
    w.U32(static_cast<uint32_t>(symbols.sources.size()));
    for (const std::string& text : symbols.sources)
        w.RefField(w.String(text));
    w.EndChunk();
    return w.Finish();
}
} // namespace datafile
