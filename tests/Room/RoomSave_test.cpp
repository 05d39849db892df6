// A running room's record in a saved game: its bytes, what reading it back restores, and the
// records the check refuses before anything is built from them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Buffer/IBuffer.h"
#include "EngineReset.h"
#include "Physics/Physics_World.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"
#include "Room/Room.h"
#include "ScriptTest.h"

namespace
{
// Little-endian bytes of the record, written independently of the buffer's typed writes.
class RoomSaveBytes
{
  public:
    // Copies the value as it lies in memory, which is little-endian on a little-endian host. The
    // writers return the object, so a record can be spelled out as one chain.
    RoomSaveBytes& S32(int32_t v) { return Raw(&v, 4); }
    RoomSaveBytes& F32(float v) { return Raw(&v, 4); }
    // The terminating zero is part of the record: an empty text takes one byte, "Tiles" takes six.
    RoomSaveBytes& Text(const char* text) { return Raw(text, std::strlen(text) + 1); }
    RoomSaveBytes& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// Starts with 64 bytes and lets the buffer grow. Only the used part is returned, since the
// allocation may be larger.
std::vector<uint8_t> SavedRoomBytes(CRoom& room)
{
    IBuffer buffer(64, buffer_grow, 1);
    room.Serialise(&buffer);
    return std::vector<uint8_t>(buffer.m_data, buffer.m_data + buffer.m_usedSize);
}

// A buffer holding a copy of the bytes (the check and the read never write it).
struct RoomSaveInput
{
    // The buffer works directly on this object's copy of the bytes. That memory already holds
    // data, so the used size is set by hand.
    explicit RoomSaveInput(const std::vector<uint8_t>& b)
        : bytes(b), buffer(bytes.data(), static_cast<int32_t>(bytes.size()), buffer_fixed, 1, false)
    {
        buffer.m_usedSize = static_cast<int32_t>(bytes.size());
    }
    // Must be declared before buffer: members are initialised in declaration order, and the buffer
    // takes its pointer from here.
    std::vector<uint8_t> bytes;
    IBuffer buffer;
};

// Tests share one example room and find its layers through the stored ids, which Layer_Create
// hands out and so are not fixed numbers.
class RoomSave : public ::testing::Test
{
  protected:
    // The example room: a background layer at depth 100 and a 3 x 2 tilemap layer at depth 0.
    void BuildExampleRoom(CRoom& room)
    {
        room.m_width = 320;
        room.m_height = 200;
        // Created first but deeper, so it comes second in the layer list and in the record.
        CLayer* back = Layer_Create(&room, 100, "Back");
        auto* bg = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
        bg->background = new CBackgroundBlock();
        bg->background->visible = true;
        bg->background->sprite_index = 3;
        Layer_AddElement(&room, back, bg, false);
        CLayer* tiles = Layer_Create(&room, 0, "Tiles");
        auto* tm = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
        tm->name = "tm_ground";
        tm->tileset_index = 2;
        tm->width = 3;
        tm->height = 2;
        tm->tiles = Tilemap_AllocateCells(3, 2);
        // Cells 10 to 15 are all different, so a wrong order of rows or columns would show.
        for (uint32_t n = 0; n < 6; ++n)
            tm->tiles[n] = 10 + n;
        Layer_AddElement(&room, tiles, tm, false);
        m_tilesLayerId = tiles->id;
        m_backLayerId = back->id;
    }

    int32_t m_tilesLayerId = 0, m_backLayerId = 0;
    EngineReset m_reset;
};

// Pins the format itself. A change that the writer and the reader made together would pass the
// round trip below, but not this comparison.
TEST_F(RoomSave, TheExampleRoomWritesItsRecordByteForByte)
{
    CRoom room;
    BuildExampleRoom(room);
    RoomSaveBytes expected;
    expected.Text("").S32(320).S32(200).S32(30).S32(0).S32(0xC0C0C0).S32(1).Text("\x04").S32(0);
    for (int v = 0; v < ROOM_VIEW_COUNT; ++v)
    {
        // A view is 17 fields of four bytes, so 68 bytes; the offset sums in later tests rely on
        // that size.
        expected.S32(0).S32(0).S32(0).S32(640).S32(480).S32(0).S32(0).S32(640).S32(480).F32(0);
        expected.S32(32).S32(32).S32(-1).S32(-1).S32(-1).S32(-1).S32(-1);
    }
    expected.S32(2);
    // Layers in list order: ascending depth.
    expected.S32(m_tilesLayerId).Text("Tiles").S32(0).F32(0).F32(0).F32(0).F32(0).S32(1).S32(0);
    expected.S32(-1).S32(-1).S32(-1).S32(-1);
    // The 0 says this layer has no background and the 1 counts its tilemaps; then come the
    // tileset, name, position and the 3 x 2 size.
    expected.S32(0).S32(1).S32(2).Text("tm_ground").F32(0).F32(0).S32(3).S32(2).F32(0);
    for (int32_t n = 0; n < 6; ++n)
        expected.S32(10 + n);
    expected.S32(0x7FFFFFFF).S32(0).S32(0);
    expected.S32(m_backLayerId).Text("Back").S32(100).F32(0).F32(0).F32(0).F32(0).S32(1).S32(0);
    expected.S32(-1).S32(-1).S32(-1).S32(-1);
    // This leading 1 says that a background follows; the 3 further on is its sprite index.
    expected.S32(1)
        .S32(1)
        .S32(0)
        .S32(3)
        .S32(0)
        .S32(0)
        .F32(1)
        .F32(1)
        .S32(0)
        .S32(0xFFFFFF)
        .F32(1)
        .F32(0)
        .F32(1)
        .S32(0);
    expected.S32(0).S32(0).S32(0);
    // The two instance counts end the record, at 8 and 4 bytes before its end.
    expected.S32(0).S32(0);
    EXPECT_EQ(SavedRoomBytes(room), expected.bytes);
}

TEST_F(RoomSave, AReadBackRoomWritesTheSameRecordWithFreshElementIds)
{
    CRoom room;
    BuildExampleRoom(room);
    auto* sprite = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
    sprite->sprite_index = 4;
    // Not part of the record: the restored sprite has 0 here, yet writes the same bytes.
    sprite->image_index = 3;
    sprite->x = 17;
    auto* tile = static_cast<CLayerTileElement*>(Layer_NewElement(LAYER_ELEMENT_TILE));
    tile->sprite_index = 5;
    tile->xo = 8;
    CLayer* tiles = Layer_GetFromID(&room, m_tilesLayerId);
    Layer_AddElement(&room, tiles, sprite, false);
    Layer_AddElement(&room, tiles, tile, false);
    // The tile was made last, so its id is the highest so far, and every restored element must be
    // above it.
    const int32_t highestOldId = tile->id;
    const std::vector<uint8_t> saved = SavedRoomBytes(room);

    RoomSaveInput input(saved);
    CRoom restored;
    ASSERT_TRUE(restored.Deserialise(&input.buffer, true));
    // The reader has to consume the record exactly, as anything saved after the room starts here.
    EXPECT_EQ(input.buffer.m_position, static_cast<int32_t>(saved.size()));
    // Equal although the element ids differ, so the ids are not in the record.
    EXPECT_EQ(SavedRoomBytes(restored), saved);
    int32_t elements = 0;
    for (CLayer* l = restored.m_firstLayer; l != nullptr; l = l->next)
        for (CLayerElement* e = l->firstElement; e != nullptr; e = e->next, ++elements)
        {
            EXPECT_GT(e->id, highestOldId);
            EXPECT_TRUE(e->setUp);
            if (e->type == LAYER_ELEMENT_SPRITE)
            {
                EXPECT_EQ(static_cast<CLayerSpriteElement*>(e)->image_index, 0);
            }
        }
    // The background, the tilemap, and the sprite and tile added above.
    EXPECT_EQ(elements, 4);
}

TEST_F(RoomSave, AMethodBeginScriptIsSavedAsNoneAndRestoredAsNone)
{
    CRoom room;
    BuildExampleRoom(room);
    CLayer* layer = Layer_GetFromID(&room, m_tilesLayerId);
    // A method value has no script number that could be written, so -1 takes its place; the plain
    // number 7 survives.
    layer->beginScript = NewNativeMethod(nullptr);
    layer->endScript = RValue::MakeReal(7);
    const std::vector<uint8_t> saved = SavedRoomBytes(room);
    // The tilemap layer is the first: its scripts follow id, name, depth, four floats, two flags.
    const size_t scripts = 1 + 6 * 4 + 2 + 4 + ROOM_VIEW_COUNT * 68 + 4 + 4 + 6 + 4 + 16 + 8;
    int32_t begin = 0, end = 0;
    // The offset is odd, so the value is copied out and not read through an int pointer.
    std::memcpy(&begin, &saved[scripts], 4);
    std::memcpy(&end, &saved[scripts + 4], 4);
    EXPECT_EQ(begin, -1);
    EXPECT_EQ(end, 7);

    RoomSaveInput input(saved);
    CRoom restored;
    ASSERT_TRUE(restored.Deserialise(&input.buffer, false));
    const CLayer* back = Layer_GetFromID(&restored, m_tilesLayerId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->beginScript.Kind(), VALUE_REAL);
    EXPECT_EQ(RValue_ToReal(&back->beginScript), -1);
    EXPECT_EQ(RValue_ToReal(&back->endScript), 7);
}

TEST_F(RoomSave, ARoomWithAPhysicsWorldRaisesAndIsStillWrittenInsideATry)
{
    CRoom room;
    BuildExampleRoom(room);
    // Taken before the world exists, to show that the world adds nothing to the record.
    const std::vector<uint8_t> plain = SavedRoomBytes(room);
    room.m_physicsWorld = new PhysicsWorld(60, 0.1f);
    EXPECT_EQ(ErrorOf([&] { SavedRoomBytes(room); }), "ERROR: game_save unavailable for rooms using physics");
    // Within this scope the error is only marked and the writing goes on.
    ErrorQuietScope quiet;
    EXPECT_EQ(SavedRoomBytes(room), plain);
    // Removes the mark, so it does not reach later code.
    Error_ClearMarked();
}

// CheckSerialised and Deserialise must give the same verdict on each damaged record; only the
// untouched one is accepted.
TEST_F(RoomSave, DamagedRecordsAreRefusedBeforeAnythingIsBuilt)
{
    CRoom room;
    BuildExampleRoom(room);
    const std::vector<uint8_t> saved = SavedRoomBytes(room);
    const size_t layerCount = 1 + 6 * 4 + 2 + 4 + ROOM_VIEW_COUNT * 68;
    // Goes on from the layer count: the count and the layer's head, the four -1 fields, the
    // background flag, tilemap count and tileset, the ten-byte name and two floats.
    const size_t tilemapWidth = layerCount + 4 + 4 + 6 + 4 + 16 + 8 + 16 + 4 + 4 + 4 + 10 + 8;
    struct Case
    {
        const char* name;
        size_t at; // the s32 overwritten (npos: none)
        int32_t value;
        size_t keep; // the bytes kept of the record
    };
    const size_t all = saved.size();
    const size_t none = std::string::npos;
    // A width of 0x7FFFFFFF times height 2 is 0xFFFFFFFE, which is -2 as a signed 32-bit number
    // and would pass a plain "too large" test. The tile words start 12 bytes after the width, so
    // keeping 20 leaves two of the six.
    const Case cases[] = {
        {"the whole record", none, 0, all},
        {"cut inside the caption's text", none, 0, 0},
        {"cut inside the views", none, 0, layerCount - 7},
        {"a negative layer count", layerCount, -1, all},
        {"more layers than bytes", layerCount, 1 << 28, all},
        {"a tilemap too wide for the bytes", tilemapWidth, 1 << 20, all},
        {"a tilemap whose cell count overflows 32 bits", tilemapWidth, 0x7FFFFFFF, all},
        {"a negative tilemap width", tilemapWidth, -3, all},
        {"cut inside the tile words", none, 0, tilemapWidth + 20},
        {"more instances than bytes", all - 8, 1000, all},
        {"a negative instance count", all - 4, -2, all},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(c.keep));
        // The cases that overwrite a value keep all bytes, so the offset is inside the vector.
        if (c.at != none) std::memcpy(&bytes[c.at], &c.value, 4);
        const bool whole = c.at == none && c.keep == all;
        RoomSaveInput check(bytes);
        EXPECT_EQ(CRoom::CheckSerialised(&check.buffer), whole);
        // A second input, so the read starts at the beginning wherever the check left its
        // position.
        RoomSaveInput read(bytes);
        CRoom restored;
        EXPECT_EQ(restored.Deserialise(&read.buffer, false), whole);
    }
}
} // namespace
