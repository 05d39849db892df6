#include "GameContent.h"

#include "DataFile/CompiledGameLists.h"
#include "DataFile/DataFileWriter.h"
#include "Game.h"

namespace content
{
std::vector<uint8_t> GameDataFile()
{
    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    game.header->gameId = game::kGameId;
    game.header->roomOrder = {0};
    game.header->gameSpeed = 60.0f;
    datafile::RoomEntry room;
    room.name = "rm_start";
    game.rooms = std::vector<std::optional<datafile::RoomEntry>>{room};
    datafile::AddCompiledGame(&game, game::kFunctionList);
    return datafile::Build(game);
}
} // namespace content
