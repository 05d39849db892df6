// Game data files of objects made by the writer, loaded through TestGame with the object table's
// reader.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "TestGame.h"

namespace objectgame
{
// The file of a game with the objects (and a header of format `version`).
inline std::vector<uint8_t> Build(const std::vector<std::optional<datafile::ObjectEntry>>& objects,
                                  uint8_t version = 17, uint64_t featureMask = 0)
{
    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    game.header->featureMask = featureMask;
    game.objects = objects;
    return datafile::Build(game, version);
}

// Both passes over the file with the object table's reader; true when the game loaded. The image
// must outlive the objects' use.
inline bool Load(const std::vector<uint8_t>& file)
{
    return testgame::Load(file, testgame::Objects);
}

// The file offset of the body of the first chunk tagged `tag` (four letters), 0 when none.
inline uint32_t ChunkBody(const std::vector<uint8_t>& file, const char* tag)
{
    for (size_t i = 8; i + 8 <= file.size(); ++i)
        if (std::memcmp(&file[i], tag, 4) == 0) return static_cast<uint32_t>(i + 8);
    return 0;
}
// The file offset of the OBJT chunk's body.
inline uint32_t ObjtBody(const std::vector<uint8_t>& file)
{
    return ChunkBody(file, "OBJT");
}
inline uint32_t WordAt(const std::vector<uint8_t>& file, uint32_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, &file[at], 4);
    return v;
}
inline void SetWord(std::vector<uint8_t>& file, uint32_t at, uint32_t v)
{
    std::memcpy(&file[at], &v, 4);
}

// An event whose single action runs code `codeIndex` (-1: an action without code).
inline datafile::EventEntry Event(int32_t subtype, int32_t codeIndex)
{
    return datafile::SingleActionEvent(subtype, codeIndex);
}

// An object entry with events: {type, subtype, code index}.
struct EventDef
{
    int32_t type;
    int32_t subtype;
    int32_t code;
};
inline datafile::ObjectEntry Object(const char* name, int32_t parent, std::vector<EventDef> events = {})
{
    datafile::ObjectEntry o;
    o.name = name;
    o.parent = parent;
    for (const EventDef& e : events)
    {
        if (o.events.size() <= static_cast<size_t>(e.type)) o.events.resize(static_cast<size_t>(e.type) + 1);
        o.events[static_cast<size_t>(e.type)].push_back(Event(e.subtype, e.code));
    }
    return o;
}
} // namespace objectgame
