// The game header chunk GEN8 (also read under the tags GEN7 and GENL by the header pass). The byte
// at offset 1 is the format version V, which gates the header's newer fields and the formats of
// several other chunks.
#pragma once

#include <cstdint>

#include "Runner/Runner_Container.h"

// The header's values. The defaults are those in force before any header is read.
struct GameHeader
{
    bool loaded = false;     // a header chunk was read
    uint32_t bodyOffset = 0; // file offset of the header body (the header reference)
    uint8_t noDebug = 0;     // 0: built for debugging (room-switch reports, profiler, debugger wait)
    uint8_t version = 0;     // V
    const char* configName = "Default";
    uint32_t firstInstanceId = 0;
    uint32_t secondIdCounter = 0;
    uint32_t gameId = 0;
    uint8_t guid[16] = {};
    const char* projectName = nullptr; // null: the engine's own name names the temporary folder
    uint32_t windowWidth = 800;        // V >= 8
    uint32_t windowHeight = 480;       // V >= 8
    uint32_t optionFlags = 2;          // V >= 8; bit 0 (fullscreen) cleared by -inawindow
    uint64_t buildTimestamp = 0;       // V >= 8
    const char* displayName = nullptr; // V >= 10
    uint64_t featureMask = ~0ull;      // V >= 12, else every bit set; bit 57 asks for collision pairs
    uint32_t debuggerPort = 6502;      // V >= 14
    DataList roomOrder;                // room indices in play order
    bool hasGameSpeed = false;         // V >= 14
    float gameSpeed = 0.0f;            // frames per second

    // Read but not used by the engine.
    uint32_t field72 = 0;        // V >= 8
    uint8_t field76[16] = {};    // V >= 8
    uint64_t field104 = 0;       // V >= 11
    uint32_t field120 = 0;       // V >= 13
    uint64_t afterRooms[5] = {}; // V >= 14, between the room order and the game speed

    // Option flag 0x1000 asks for the Steam flag (as -steam does).
    bool SteamFlag() const { return (optionFlags & 0x1000) != 0; }
};

// Option flag bits read by the engine.
constexpr uint32_t GAMEHEADER_OPTION_FULLSCREEN = 0x1;
constexpr uint32_t GAMEHEADER_OPTION_STEAM = 0x1000;

// Reads every header field that the chunk's version V has, into `header` (only on success). With
// `inAWindow` the fullscreen bit of the option flags is cleared. A body too short for the fields
// of its version, a bad string reference or a room count that does not fit in the body fails the
// read with the file's error set.
bool Runner_ParseGameHeader(const DataChunk& chunk, bool inAWindow, GameHeader* header);

// The body offset of the room count for the format version V (V <= 7: 44; 8 and 9: 100; 10: 104;
// 11: 112; 12: 120; 13: 124; from 14 on: 128).
uint32_t Runner_GameHeaderRoomCountOffset(uint8_t version);
