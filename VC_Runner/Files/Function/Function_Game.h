// The "Game.." family: instance management (finding, counting, creating, copying, destroying,
// changing, activating and deactivating instances), room and game control and the shape tests.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

// The family's registration, in the family's order.
void InitGameFunctions();

// Direct-call forms for compiled code.
void QFL_instance_destroy(QFLObject* self, QFLObject* other, int32_t argc, RValue** args);
void QFL_instance_activate_object(QFLObject* self, QFLObject* other, int32_t target);
int32_t QFL_instance_number(QFLObject* self, QFLObject* other, int32_t target);
void QFL_game_end(int32_t argc, RValue** args);
void QFL_game_restart();

// The exit code that game_end stored (0 at start); Game_ResetExitCode puts it back.
int32_t Game_GetExitCode();
void Game_ResetExitCode();
