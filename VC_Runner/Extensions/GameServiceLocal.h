// The local game service's store: the leaderboards, saved games and achievements that stand in for
// the platform's online game service, kept as JSON in "gameservice_local.json" in the save area.
// Every read takes the file as it is now and every write replaces it whole (atomically), so what was
// written outlives a restart. A file that is not the store's JSON reads as an empty store: the
// reason is logged and its bytes are kept aside in "gameservice_local.damaged.json" before anything
// can overwrite them. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr const char* GAME_SERVICE_LOCAL_FILE = "gameservice_local.json";
constexpr const char* GAME_SERVICE_LOCAL_DAMAGED_FILE = "gameservice_local.damaged.json";

// A player as the service describes one; a field the file does not give stays empty.
struct GameServicePlayer
{
    std::optional<std::string> alias;
    std::optional<std::string> displayName;
    std::optional<std::string> gamePlayerID;
    std::optional<std::string> teamPlayerID;
};

// One player's entry on a leaderboard. Dates are seconds since 1970.
struct GameServiceEntry
{
    GameServicePlayer player;
    int64_t score = 0;
    uint64_t context = 0;
    double date = 0;
};

struct GameServiceLeaderboard
{
    std::string id;
    std::string title;
    std::string group;
    std::vector<GameServiceEntry> entries;
};

struct GameServiceSavedGame
{
    std::string name;
    std::string deviceName;
    double modificationDate = 0;
    std::string data;
};

struct GameServiceAchievement
{
    std::string identifier;
    double percentComplete = 0;
    bool showsCompletionBanner = false;
    double lastReportedDate = 0;
};

struct GameServiceStore
{
    std::vector<GameServiceLeaderboard> leaderboards;
    std::vector<GameServiceSavedGame> savedGames;
    std::vector<GameServiceAchievement> achievements;
};

// The store in the save area; empty when there is no file or when it is damaged.
GameServiceStore GameServiceLocal_Read();
// Replaces the file with the store; false (the old file kept whole) when it cannot be written.
bool GameServiceLocal_Write(const GameServiceStore& store);
// The saved games that another writer of the store (the same player on another device: another
// process over the same save area) changed since this process last read or wrote the file: each
// one whose name is new or whose device, date or data differ. Empty when the file is as this
// process last saw it, and at the first look (which only takes note of the file). A missing file
// is noted as an empty store: one that appears later is reported whole.
std::vector<GameServiceSavedGame> GameServiceLocal_TakeOutsideChanges();
// The leaderboard with the id, null when the store has none.
GameServiceLeaderboard* GameServiceLocal_FindLeaderboard(GameServiceStore& store, const std::string& id);
