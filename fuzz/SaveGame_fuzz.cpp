// Feeds arbitrary bytes to the readers of a saved game's parts: the room record's check and its read
// into a fresh room that is not entered, the cameras' block and the input state. The read of a room
// record must succeed exactly when the check accepted it, and neither may read past the bytes.
//
// Started with an empty corpus folder, it first writes a room record made in code as its seed: two
// layers, a background, a 3 x 2 tilemap, a sprite and a legacy tile.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Graphics/Graphics_Camera.h"
#include "IO/IO_Main.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"
#include "Room/Room.h"
#include "host/Log.h"

namespace
{
void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

// A fixed buffer over a copy of the bytes, all of them used.
struct SaveFuzzInput
{
    SaveFuzzInput(const uint8_t* data, size_t size)
        : bytes(data, data + size), buffer(bytes.data(), static_cast<int32_t>(size), buffer_fixed, 1, false)
    {
        buffer.m_usedSize = static_cast<int32_t>(size);
    }
    std::vector<uint8_t> bytes;
    IBuffer buffer;
};

std::vector<uint8_t> SeedRoomRecord()
{
    CRoom room;
    CLayer* back = Layer_Create(&room, 100, "Back");
    auto* bg = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
    bg->background = new CBackgroundBlock();
    Layer_AddElement(&room, back, bg, false);
    CLayer* front = Layer_Create(&room, 0, "Front");
    auto* tm = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
    tm->name = "tm";
    tm->width = 3;
    tm->height = 2;
    tm->tiles = Tilemap_AllocateCells(3, 2);
    Layer_AddElement(&room, front, tm, false);
    Layer_AddElement(&room, front, Layer_NewElement(LAYER_ELEMENT_SPRITE), false);
    Layer_AddElement(&room, front, Layer_NewElement(LAYER_ELEMENT_TILE), false);
    IBuffer out(256, buffer_grow, 1);
    room.Serialise(&out);
    return std::vector<uint8_t>(out.m_data, out.m_data + out.m_usedSize);
}

void WriteSaveSeeds(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return;
    const std::vector<uint8_t> seed = SeedRoomRecord();
    std::ofstream(dir / "room_record", std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    host::Log_SetCapture([](std::string_view) {});
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') WriteSaveSeeds((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SaveFuzzInput check(data, size);
    const bool accepted = CRoom::CheckSerialised(&check.buffer);
    Check(check.buffer.m_position >= 0);
    {
        SaveFuzzInput read(data, size);
        CRoom room;
        Check(room.Deserialise(&read.buffer, false) == accepted);
    }
    {
        SaveFuzzInput cameras(data, size);
        CCameraManager::Deserialise(&cameras.buffer);
        CCameraManager::FreeAll();
    }
    SaveFuzzInput input(data, size);
    IO_CheckState(&input.buffer);
    return 0;
}
