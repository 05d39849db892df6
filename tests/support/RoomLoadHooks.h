// Load hooks for tests that read data files holding only rooms: no built-ins, the room module's
// share of the header and of the chunk pass.
#pragma once

#include "Graphics/Graphics_Camera.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Header.h"
#include "Runner/Runner_Load.h"

// Clears the loaded game data and installs the hooks and the ROOM reader; false when the reader
// cannot be installed.
inline bool InstallRoomLoadHooks()
{
    Runner_ClearGameData();
    RunnerLoadHooks& h = Runner_LoadHooks();
    h = RunnerLoadHooks{};
    h.registerBuiltins = [] {};
    h.beginChunkPass = []
    {
        Room_ResetForLoad();
        CCameraManager::FreeAll();
        Room_CreateDefaultCamera();
        return true;
    };
    h.endChunkPass = [] { return true; };
    h.applyHeader = [](const GameHeader& header) { Room_SetOrder(header.roomOrder); };
    return Room_InstallChunkReader();
}
