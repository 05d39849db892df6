/*
 * Decodes the game header's body into a GameHeader. The version byte is read first, since it
 * decides which of the later fields exist and where the room list starts. Texts and the room list
 * are not copied: they keep pointing into the file image and are valid only as long as it is.
 */
#include "Runner/Runner_Header.h"

uint32_t Runner_GameHeaderRoomCountOffset(uint8_t version)
{
    // Each step is the size of the fields added before the count: version 10 adds 4 bytes at 100,
    // version 11 adds 8 at 104, version 12 adds 8 at 112.
    if (version <= 7) return 44;
    if (version <= 9) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

bool Runner_ParseGameHeader(const DataChunk& chunk, bool inAWindow, GameHeader* header)
{
    // Filled locally, so a failure half way leaves the caller's header untouched.
    GameHeader h;
    h.bodyOffset = chunk.bodyOffset;
    if (!chunk.ReadU8(0, &h.noDebug) || !chunk.ReadU8(1, &h.version)) return false;
    const uint8_t v = h.version;

    const char* config;
    if (!chunk.ReadStringAt(8, &config) || !chunk.ReadU32(12, &h.firstInstanceId) ||
        !chunk.ReadU32(16, &h.secondIdCounter) || !chunk.ReadU32(20, &h.gameId) ||
        !chunk.ReadBytes(24, h.guid, sizeof(h.guid)) || !chunk.ReadStringAt(40, &h.projectName))
        return false;
    // A null reference keeps the name "Default".
    if (config != nullptr) h.configName = config;

    if (v >= 8)
    {
        if (!chunk.ReadU32(60, &h.windowWidth) || !chunk.ReadU32(64, &h.windowHeight) ||
            !chunk.ReadU32(68, &h.optionFlags) || !chunk.ReadU32(72, &h.field72) ||
            !chunk.ReadBytes(76, h.field76, sizeof(h.field76)) || !chunk.ReadU64(92, &h.buildTimestamp))
            return false;
        if (inAWindow) h.optionFlags &= ~GAMEHEADER_OPTION_FULLSCREEN;
    }
    if (v >= 10 && !chunk.ReadStringAt(100, &h.displayName)) return false;
    if (v >= 11 && !chunk.ReadU64(104, &h.field104)) return false;
    if (v >= 12 && !chunk.ReadU64(112, &h.featureMask)) return false;
    if (v >= 13 && !chunk.ReadU32(120, &h.field120)) return false;
    if (v >= 14 && !chunk.ReadU32(124, &h.debuggerPort)) return false;

    const uint32_t countAt = Runner_GameHeaderRoomCountOffset(v);
    if (!chunk.ReadList(countAt, &h.roomOrder)) return false;

    if (v >= 14)
    {
        // Five unused 64-bit words, then the game speed.
        const uint64_t after = countAt + 4ull + 4ull * h.roomOrder.count;
        // 44 is the 40 bytes of afterRooms plus the 4-byte speed. With version 14 and 3 rooms,
        // after = 128 + 4 + 12 = 144, so the body needs 188 bytes. The sum is done in 64 bits and
        // checked before it is narrowed.
        if (after + 44 > chunk.size)
            return chunk.file->Fail("chunk %s: header of version %u with %u rooms needs %llu bytes, has %u",
                                    chunk.TagText().text, v, h.roomOrder.count,
                                    static_cast<unsigned long long>(after + 44), chunk.size);
        const uint32_t at = static_cast<uint32_t>(after);
        if (!chunk.ReadBytes(at, h.afterRooms, sizeof(h.afterRooms)) || !chunk.ReadF32(at + 40, &h.gameSpeed))
            return false;
        h.hasGameSpeed = true;
    }
    h.loaded = true;
    *header = h;
    return true;
}
