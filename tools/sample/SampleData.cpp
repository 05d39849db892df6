/*
 * Builds the sample game's data file in memory: three objects, two rooms and their placed
 * instances, joined to the compiled event functions by code index. SampleObject and SamplePlaced
 * fill in the entries, DataFile gathers them in one GameFile, and Build turns that into bytes.
 * Entries refer to each other by position, so the order of objects and rooms is part of the data.
 */
#include <array>

#include "DataFile/CompiledGameLists.h"
#include "DataFile/DataFileWriter.h"
#include "SampleGame.h"

namespace sample
{
namespace
{
// An object with events {type, subtype, code index}.
datafile::ObjectEntry SampleObject(const char* name, std::vector<std::array<int32_t, 3>> events)
{
    datafile::ObjectEntry o;
    o.name = name;
    for (const auto& e : events)
    {
        // The type is the index of the outer list, which grows on demand and leaves unused types
        // empty. For o_director, types 0, 7 and 3 give sizes 1, 8 and 8, so events may come in any
        // order. A type must not be negative, as the cast would make it huge.
        if (o.events.size() <= static_cast<size_t>(e[0])) o.events.resize(static_cast<size_t>(e[0]) + 1);
        o.events[static_cast<size_t>(e[0])].push_back(datafile::SingleActionEvent(e[1], e[2]));
    }
    return o;
}

// A creation code of -1 stands for none; only one placed mover passes its own.
datafile::RoomInstance SamplePlaced(int32_t object, int32_t id, int32_t x, int32_t y, int32_t creationCode = -1)
{
    datafile::RoomInstance i;
    i.objectIndex = object;
    i.id = id;
    i.x = x;
    i.y = y;
    i.creationCode = creationCode;
    return i;
}
} // namespace

std::vector<uint8_t> DataFile()
{
    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    game.header->gameId = kGameId;
    // Indices into game.rooms below: 0 is rm_field, 1 is rm_keep. The director's Step event
    // switches between the same two numbers.
    game.header->roomOrder = {0, 1};
    game.header->gameSpeed = 60.0f;
    // Lies above the ids placed by hand, 100001 to 100012, so that ids counted up from here do not
    // collide with them.
    game.header->firstInstanceId = 100100;

    datafile::ObjectEntry director = SampleObject("o_director", {{0, 0, code::qfl_Object_o_director_Create_0},
                                                                 {7, 4, code::qfl_Object_o_director_Other_4},
                                                                 {3, 0, code::qfl_Object_o_director_Step_0}});
    // The director is placed only in rm_field, yet its Step event also has to run in rm_keep to
    // switch back.
    director.persistent = 1;
    datafile::ObjectEntry mover = SampleObject("o_mover", {{0, 0, code::qfl_Object_o_mover_Create_0},
                                                           {2, 0, code::qfl_Object_o_mover_Alarm_0},
                                                           {7, 0, code::qfl_Object_o_mover_Other_0},
                                                           {8, 0, code::qfl_Object_o_mover_Draw_0}});
    datafile::ObjectEntry spawner = SampleObject("o_spawner", {{0, 0, code::qfl_Object_o_spawner_Create_0},
                                                               {2, 0, code::qfl_Object_o_spawner_Alarm_0}});
    spawner.visible = 0;
    // An object's position here is its index, so the order has to agree with kDirector, kMover and
    // kSpawner used in the placements.
    game.objects = std::vector<std::optional<datafile::ObjectEntry>>{director, mover, spawner};

    datafile::RoomEntry field;
    field.name = "rm_field";
    field.width = 320;
    field.height = 240;
    field.speed = 60;
    field.creationCode = code::qfl_Object_rm_field_Creation_0;
    field.instances = {SamplePlaced(kDirector, 100001, 0, 0), SamplePlaced(kSpawner, 100002, 160, 120),
                       SamplePlaced(kMover, 100003, 40, 40, code::qfl_Object_rm_field_mover_Creation_0),
                       SamplePlaced(kMover, 100004, 280, 60), SamplePlaced(kMover, 100005, 100, 200)};
    datafile::RoomEntry keep;
    keep.name = "rm_keep";
    keep.width = 480;
    keep.height = 320;
    keep.speed = 60;
    keep.persistent = 1;
    keep.instances = {SamplePlaced(kSpawner, 100010, 60, 60), SamplePlaced(kSpawner, 100011, 420, 260),
                      SamplePlaced(kMover, 100012, 240, 160)};
    game.rooms = std::vector<std::optional<datafile::RoomEntry>>{field, keep};
    // Has to run before Build, which only sees what `game` holds by then.
    datafile::AddCompiledGame(&game, kFunctionList);
    return datafile::Build(game);
}
} // namespace sample
