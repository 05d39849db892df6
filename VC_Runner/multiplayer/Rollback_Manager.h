// The rollback manager: its one state record, the frame hook that drives every engine frame of a
// rollback game (poll, body, step on the rollback random state, read-only draw, collection), the
// stepping of one rollback frame (also the replay entry of the sync test), the player objects, the
// reference check over persistent managed instances, and the reset that ends a game. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Code/Code_Value.h"
#include "Platform/Random.h"

struct CLayer;
class RollbackSession;

constexpr int32_t ROLLBACK_SESSION_LOCAL = 0;
constexpr int32_t ROLLBACK_SESSION_SYNC_TEST = 1;
constexpr int32_t ROLLBACK_SESSION_NETWORK = 2;
constexpr int32_t ROLLBACK_SESSION_NONE = 3;

constexpr int32_t ROLLBACK_EVENT_GAME_START = 77;
constexpr int32_t ROLLBACK_EVENT_SESSION = 78;
constexpr int32_t ROLLBACK_PREFS_BYTES = 800;

// A player's preferences as exchanged through the session: length, set flag, encoded bytes.
struct PlayerPrefsRecord
{
    int32_t length = 0;
    uint8_t set = 0;
    uint8_t bytes[ROLLBACK_PREFS_BYTES] = {};
};

// What the scripts know of one player.
struct RollbackPlayerInfo
{
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    std::string status;
    bool remote = false;
    std::string userId;
};

struct RollbackManagerState
{
    bool playersPending = true;
    bool startEventPosted = false;
    bool created = false;
    bool leaving = false;
    bool connected = false;
    bool running = false;
    bool joinedLate = false;
    int32_t numPlayers = 0;
    std::map<int32_t, int32_t> playerObjects;
    std::map<int32_t, RollbackPlayerInfo> playerInfo;
    int32_t localPlayerId = -1;
    int32_t inputFrameDelay = -1;
    int32_t extraNetworkLatency = 0;
    int32_t randomSeed = 0;
    int32_t playerObjectIndex = -1;
    std::string playerLayerName;
    int32_t sessionType = ROLLBACK_SESSION_NONE;
    bool displayEvents = true;
    bool useRandomInput = true;
    bool manualStart = false;
    bool lateJoinAllowed = false;
    bool usePlayerPreferences = false;
    PlayerPrefsRecord defaultPreferences;
    std::map<int32_t, PlayerPrefsRecord> preferences;
    uint64_t currentFrame = 0;
    uint64_t eventId = 0;
    // The struct of the last rollback event (kept as a collector root while held), or undefined.
    RValue eventParam;
    RandomState randomState{};
    // Outside the record proper: the session holder and the wait deadline (Timing_GetTime, 0 none).
    std::unique_ptr<RollbackSession> session;
    int64_t waitDeadline = 0;
    // Set by the sync built-in when the session accepted a sync request: the frame is stepped again.
    uint8_t userSyncMark = 0;
};

RollbackManagerState& Rollback_State();

// The hook installed with Run_SetFrameHook while a game exists.
void Rollback_FrameHook(void* data);
int32_t Rollback_RunFrame();
// Synchronises the inputs, steps, counts and advances one rollback frame; 1 when advanced.
int32_t Rollback_StepFrame();
void Rollback_CreatePlayerObjects();
void Rollback_CreatePlayerObject(CLayer* layer, int32_t playerId);
void Rollback_CheckPersistentReferences();
// Ends the game: the holder deleted, the record reset, the seed lock, game flag, collision
// exclusion and read-only depth cleared, the engine's own frame back.
void Rollback_Reset();
void Rollback_RequestLeave();
const char* Rollback_ShowEventMessage(const char* text);
class RollbackCallbacks;
RollbackCallbacks* Rollback_GetCallbacks();
void Rollback_StaticInit();

// Fills the information record of one player (id, remote) when a game is created.
using RollbackPlayerInfoMaker = void (*)(int32_t id, bool remote);
// Creating a game (the core of the create built-in): session type 0 (single player, one player) or
// 1 (sync test, 1 to 4 players); a holder left from an earlier game is deleted first; the default
// input, the console line, the holder with its back end, the hook, the players with their
// information (through `addPlayerInfo`, else "local player N") and the default preferences. False
// (with a script error) for what it refuses.
bool Rollback_CreateGame(int32_t players, bool syncTest, RollbackPlayerInfoMaker addPlayerInfo = nullptr);
// Replaces the event parameter (undefined: none), keeping the struct alive while held.
void Rollback_SetEventParam(const RValue& param);
