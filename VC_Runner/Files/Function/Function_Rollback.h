// The "Multiplayer.." family: the 20 rollback_* built-ins and the six read-only rollback_*
// variables over the rollback manager's state record, and the helpers they share (player
// information with a placeholder avatar, the command-line value lookup, the player-information
// struct) and the API host setting. Networked play is refused. Main thread.
#pragma once

#include <cstdint>
#include <string>

struct RValue;

// Registers the 20 built-ins in their order with their argument counts.
void Rollback_RegisterFunctions();
// Registers rollback_current_frame, rollback_confirmed_frame, rollback_event_id,
// rollback_event_param, rollback_game_running and rollback_api_server (read-only).
void Rollback_RegisterVariables();

// Inserts or refreshes player `id`'s information: "player <id>", no avatar URL or user id, status
// "JOINED", the remote flag, and an avatar sprite (the entry's own when it has one, else a new one)
// holding the 64 x 64 placeholder image.
void Rollback_AddPlayerInfo(int32_t id, bool remote);
// The text after the first '=' of the first parameter (from index 1) that begins with `name` and
// holds a '='; "" when none does.
std::string Rollback_FindCommandLineValue(const char* name);
// A new struct in `out` with player `id`'s information ("Info player_id %d is out of range." for an
// id outside the players, the struct then empty).
void Rollback_GetPlayerInfo(int32_t id, RValue* out);

// The host of the rollback API server ("api_env=" on the command line overrides it for
// rollback_api_server and rollback_create_game).
void Rollback_SetApiHost(const char* host);
const std::string& Rollback_GetApiHost();
