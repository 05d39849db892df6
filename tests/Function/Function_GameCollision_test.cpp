// The tilemap collision tests (cells, masks, the tile word's transforms, empty tiles, tilesets that
// cannot collide) and the collision query built-ins over instances, tilemaps and arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "Code/Code_Function.h"
#include "Collision/Collision_Tree.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_GameCollision.h"
#include "Function/Function_Layer.h"
#include "LayerBuiltinTest.h"
#include "Room/Layer_Tilemap.h"
#include "Support/DS_List.h"
#include "Support/DS_Tables.h"

using namespace layerbuiltins;

namespace
{
// The tileset sprite: four 8 x 8 tiles in a row. Tile 1 is solid in its left half, tile 2 wholly,
// tile 3 in its top half.
std::vector<uint8_t> TileBits()
{
    // One bit per pixel: 32 / 8 = 4 bytes for a row and 8 rows make 32 bytes, all clear to begin
    // with.
    std::vector<uint8_t> bits(32 / 8 * 8, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 32; ++x)
        {
            // Tile 0 (x 0 to 7) meets none of the three conditions and stays clear. Tile 1 is set
            // for x 8 to 11, tile 2 for x 16 to 23, and tile 3 for x 24 to 31 in rows 0 to 3.
            const bool set = (x >= 8 && x < 12) || (x >= 16 && x < 24) || (x >= 24 && y < 4);
            // The leftmost pixel of a byte is its highest bit. Pixel (10, 1) goes to byte 1 * 4 +
            // 10 / 8 = 5, and 0x80 >> 2 gives the bit 0x20.
            if (set) bits[static_cast<size_t>(y * 4 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    return bits;
}

// Builds one small tilemap that the tests below share. They change its tileset, frame, cells and
// masks freely, because SetUp makes a new one for each test. The mask bits and the frame table
// live in members because the sprite description and the tileset are given pointers into them,
// which have to stay valid after SetUp returns.
class GameCollision : public LayerBuiltinTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first. The families are registered before the first Call, since
        // Call reaches the built-ins by their names and SetUp itself already uses
        // layer_tilemap_create and tilemap_set.
        LayerBuiltinTest::SetUp();
        Layer_AddFunctionFamily(LayerFamily::Tilemap);
        Game_RegisterCollisionFunctions();
        InitDSFunctions();
        // Lists and the global tile mask are shared by the whole process, so both are put into a
        // known state here and again in TearDown.
        DS_DestroyAll();
        g_TilemapGlobalMask = TILEMAP_DEFAULT_MASK;
        m_bits = TileBits();
        CSprite sheet;
        sheet.width = 32;
        sheet.height = 8;
        sheet.bboxRight = 31;
        sheet.bboxBottom = 7;
        sheet.frameCount = 1;
        // The precise kind makes the single pixels of a tile count. ShapesAgainstTheMap sets it to
        // 0 later to see whole cells hit instead.
        sheet.collisionKind = SPRITE_COLLISION_PRECISE;
        sheet.maskData = m_bits.data();
        sheet.maskCount = 1;
        m_sheet = Sprite_Add(sheet);
        // Tile t shows image tile t in frame 0; in frame 1 tile 2 shows nothing.
        m_frames = {0, 0, 1, 1, 2, 0, 3, 3};
        m_tileset = new CBackground;
        m_tileset->tileWidth = m_tileset->tileHeight = 8;
        m_tileset->columns = 4;
        m_tileset->tileCount = 4;
        // The frame table holds two entries for each tile, one after the other. Tile 2 therefore
        // owns entries 4 and 5, which are 2 and 0: image tile 2 in frame 0 and the empty tile in
        // frame 1.
        m_tileset->framesPerTile = 2;
        m_tileset->frames = m_frames.data();
        m_tileset->collisionSprite = m_sheet;
        const int32_t index = Background_Add(m_tileset, "ts_collide");
        const int32_t layer = NewLayer(0, "tiles");
        // A 4 x 2 map at (0, 0): plain, mirrored, flipped and turned tiles on the top row.
        m_mapRef = Call("layer_tilemap_create", {R(layer), R(0), R(0), R(index), R(4), R(2)});
        m_map = RefIndexOf(m_mapRef);
        // In room coordinates the top row is solid at x 0 to 4, x 12 to 16 (mirrored), y 4 to 8 of
        // the third cell (flipped) and y 0 to 4 of the fourth (turned). In the bottom row the
        // first and third cells are wholly solid, and the other two are never set, so they stay
        // empty.
        SetCell(0, 0, 1);
        SetCell(1, 0, TILE_MIRROR | 1);
        SetCell(2, 0, TILE_FLIP | 3);
        SetCell(3, 0, TILE_ROTATE | 1);
        SetCell(0, 1, 2);
        SetCell(2, 1, 2);
    }
    void TearDown() override
    {
        DS_DestroyAll();
        // The tileset points into m_frames, so the tilesets go here, while the fixture's members
        // still exist.
        Background_Free();
        g_TilemapGlobalMask = TILEMAP_DEFAULT_MASK;
        LayerBuiltinTest::TearDown();
    }
    void SetCell(int32_t c, int32_t r, uint32_t word)
    {
        // The built-in takes the tile word before the column and the row, the other way round from
        // this helper's parameters.
        Call("tilemap_set", {m_mapRef, R(word), R(c), R(r)});
    }
    CLayerTilemapElement* Map()
    {
        CLayer* layer = nullptr;
        // Looks the element up by its id at each call, so a test can write fields such as frame or
        // tileset_index directly. The cast is not checked: m_map has to name a tilemap element.
        return static_cast<CLayerTilemapElement*>(Layer_FindElement(&m_room, m_map, &layer));
    }
    // An instance of o_solid (the 16 x 16 sprite with origin (8, 8)) in the room and its trees.
    Instance* Solid(int32_t id, float x, float y)
    {
        // The box is computed at once, so a test can read it straight after creation. With the
        // origin at (8, 8), an instance at x = 100 has its left edge at 92.
        Instance* i = Make(id, instancegame::kSolid, x, y);
        Instance_UpdateBBoxNow(i);
        return i;
    }
    RValue NewList() { return Call("ds_list_create"); }
    CDsList* ListOf(const RValue& handle) { return DS_GetList(static_cast<int32_t>(RValue_ToReal(&handle))); }

    std::vector<uint8_t> m_bits;
    std::vector<uint32_t> m_frames;
    CBackground* m_tileset = nullptr;
    int32_t m_sheet = -1;
    RValue m_mapRef;
    int32_t m_map = -1;
};

bool IsTilemap(const RValue& v, int32_t id)
{
    // The kind is tested first, because a query that finds nothing answers with the plain number
    // -4, which has no reference type or index to compare.
    return v.Kind() == VALUE_REF && RefTypeOf(v) == GAME_TILEMAP_REF_TYPE && RefIndexOf(v) == id;
}
bool IsInstance(const RValue& v, int32_t id)
{
    return v.Kind() == VALUE_REF && RefTypeOf(v) == kRefInstance && RefIndexOf(v) == id;
}
} // namespace

TEST_F(GameCollision, PointsReadTheTransformedTilePixel)
{
    // A worked case: (10, 4) lies in cell 1 at the fraction 2 / 8 = 0.25. Mirrored, this reads
    // 0.75, pixel 6 of tile 1, which is clear. The point at x = -0.01 matters because rounding
    // towards zero would put it in column 0, where the pixel is solid; it has to round down and
    // fall outside the map.
    const struct
    {
        const char* name;
        float x, y;
        bool hit;
    } cases[] = {
        {"plain tile at fraction (0.25, 0.5)", 2, 4, true},
        {"plain tile at fraction (0.75, 0.5)", 6, 4, false},
        {"mirrored tile at (0.25, 0.5) reads (0.75, 0.5)", 10, 4, false},
        {"mirrored tile at (0.75, 0.5) reads (0.25, 0.5)", 14, 4, true},
        {"flipped tile at (0.5, 0.25) reads the bottom half", 20, 2, false},
        {"flipped tile at (0.5, 0.75) reads the top half", 20, 6, true},
        {"turned tile at (0.5, 0.25)", 28, 2, true},
        {"turned tile at (0.5, 0.75)", 28, 6, false},
        {"solid tile", 20, 12, true},
        {"empty cell", 12, 12, false},
        {"the map's right edge (u = width)", 32, 12, false},
        {"left of the map", -0.01f, 4, false},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 4, false},
        {"far away", 1e30f, 1e30f, false},
    };
    // The null list asks for a plain yes or no, with no hits collected. The case's name is printed
    // on failure, since the loop has one EXPECT for all rows.
    for (const auto& c : cases)
        EXPECT_EQ(Tilemap_PointPlace(m_map, nullptr, c.x, c.y), c.hit) << c.name;
}

TEST_F(GameCollision, EmptyTilesNeverHit)
{
    // Tile 2 at (20, 12) is solid in frame 0 only; frames wrap by the tileset's frame count.
    const struct
    {
        const char* name;
        float frame;
        bool hit;
    } frames[] = {{"frame 0", 0, true},
                  {"frame 1", 1, false},
                  {"frame 2 wraps to 0", 2, true},
                  {"frame 3 wraps to 1", 3, false},
                  {"frame -1 wraps to 1", -1, false},
                  {"frame 1e30", 1e30f, true}};
    for (const auto& f : frames)
    {
        // The frame is written into the element itself, so the next test reads it without the game
        // having to advance. The rectangle (16, 8) to (24, 16) below is exactly the cell that
        // holds the point (20, 12), so both tests must agree.
        Map()->frame = f.frame;
        EXPECT_EQ(Tilemap_PointPlace(m_map, nullptr, 20, 12), f.hit) << f.name;
        EXPECT_EQ(Tilemap_CollisionRect(m_map, nullptr, false, 16, 8, 24, 16), f.hit) << f.name;
    }
    // Back to frame 0, where tile 2 is solid. Otherwise the misses below could come from the frame
    // rather than from the masks.
    Map()->frame = 0;
    // The tilemap's mask and the global mask clear the index.
    Call("tilemap_set_mask", {m_mapRef, R(TILE_FLAGS_MASK)});
    // Only the flag bits of the word survive this mask. The index becomes 0, the empty tile,
    // although the cell itself still holds tile 2.
    EXPECT_FALSE(Tilemap_PointPlace(m_map, nullptr, 20, 12));
    // The map's own mask is restored before the global one is narrowed, so that each is shown to
    // work alone.
    Call("tilemap_set_mask", {m_mapRef, R(TILEMAP_DEFAULT_MASK)});
    Call("tilemap_set_global_mask", {R(TILE_FLAGS_MASK)});
    // The rectangle covers the whole 32 x 16 map, so one cell that ignored the global mask would
    // make it hit.
    EXPECT_FALSE(Tilemap_CollisionRect(m_map, nullptr, false, 0, 0, 32, 16));
    Call("tilemap_set_global_mask", {R(TILEMAP_DEFAULT_MASK)});
    // Indices of the tile count or more are empty.
    m_tileset->tileCount = 2;
    // With a count of 2, index 2 is already out of range while index 1 is still valid. That is why
    // (20, 12) stops hitting and (2, 4), on the solid half of tile 1, goes on hitting.
    EXPECT_FALSE(Tilemap_PointPlace(m_map, nullptr, 20, 12));
    EXPECT_TRUE(Tilemap_PointPlace(m_map, nullptr, 2, 4));
}

TEST_F(GameCollision, ShapesAgainstTheMap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        // The rectangle, ellipse and line tests have the same signature, so one table can drive
        // all three through a function pointer.
        bool (*test)(int32_t, CDsList*, bool, float, float, float, float);
        bool precise;
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {"rect on clear pixels of tile 1", Tilemap_CollisionRect, true, 4.2f, 1, 7.8f, 7, false},
        {"the same rect, not precise", Tilemap_CollisionRect, false, 4.2f, 1, 7.8f, 7, true},
        {"rect on the solid half", Tilemap_CollisionRect, true, 1, 1, 3, 3, true},
        {"rect over empty cells only", Tilemap_CollisionRect, true, 9, 9, 14, 14, false},
        {"rect left of the map", Tilemap_CollisionRect, false, -20, 0, -10, 8, false},
        {"ellipse on clear pixels", Tilemap_CollisionEllipse, true, 5, 2, 7.5f, 6, false},
        {"ellipse on clear pixels, not precise", Tilemap_CollisionEllipse, false, 5, 2, 7.5f, 6, true},
        {"ellipse on the solid tile", Tilemap_CollisionEllipse, true, 17, 9, 23, 15, true},
        {"line through clear pixels", Tilemap_CollisionLine, true, 5, 1.5f, 7, 6.5f, false},
        {"line through clear pixels, not precise", Tilemap_CollisionLine, false, 5, 1.5f, 7, 6.5f, true},
        {"line across the top row", Tilemap_CollisionLine, true, -5, 2, 40, 2, true},
        {"zero-length line on a solid pixel", Tilemap_CollisionLine, true, 2, 4, 2, 4, true},
        {"zero-length line on a clear pixel", Tilemap_CollisionLine, true, 6, 4, 6, 4, false},
        {"NaN rect", Tilemap_CollisionRect, true, nan, nan, nan, nan, false},
        {"huge rect", Tilemap_CollisionRect, true, -1e30f, -1e30f, 1e30f, 1e30f, true},
        {"NaN ellipse", Tilemap_CollisionEllipse, true, nan, 0, 8, nan, false},
        {"far line", Tilemap_CollisionLine, true, 1e30f, 1e30f, -1e30f, 1e30f, false},
    };
    // The pairs that differ only in the precise flag show what it does. The rectangle from x 4.2
    // to 7.8 lies in cell 0, whose solid pixels end at x = 4. By pixels it misses; by cells it
    // hits, since the cell holds a tile.
    for (const auto& c : cases)
        EXPECT_EQ(c.test(m_map, nullptr, c.precise, c.x1, c.y1, c.x2, c.y2), c.hit) << c.name;
    // A tileset whose sprite is not precise: every non-empty cell in range hits.
    Sprite_Data(m_sheet)->collisionKind = 0;
    // The same rectangle missed in the table above with the precise flag set. The flag has no
    // effect once the sprite's own kind is not precise.
    EXPECT_TRUE(Tilemap_CollisionRect(m_map, nullptr, true, 4.2f, 1, 7.8f, 7));
    // The point (6, 4) is on a clear pixel of tile 1 and missed in the point tests, so this hit
    // comes from the cell alone.
    EXPECT_TRUE(Tilemap_PointPlace(m_map, nullptr, 6, 4));
}

TEST_F(GameCollision, TilesetsThatCannotCollide)
{
    const struct
    {
        const char* name;
        int32_t tileWidth, collisionSprite;
    } cases[] = {
        {"tile width 0", 0, 0}, {"sprite narrower than a tile", 64, 0}, {"no collision sprite", 8, -1}};
    // With the fixture's own tileset the point (20, 12) hits a solid tile and the large shapes
    // cover the map. Each miss below is therefore due to the changed field.
    for (const auto& c : cases)
    {
        m_tileset->tileWidth = c.tileWidth;
        // The table's 0 only stands for "has a sprite" and is replaced by the sheet's real index.
        // A negative value means none.
        m_tileset->collisionSprite = c.collisionSprite < 0 ? -1 : m_sheet;
        EXPECT_FALSE(Tilemap_PointPlace(m_map, nullptr, 20, 12)) << c.name;
        EXPECT_FALSE(Tilemap_CollisionRect(m_map, nullptr, false, 0, 0, 100, 100)) << c.name;
        EXPECT_FALSE(Tilemap_CollisionEllipse(m_map, nullptr, false, 0, 0, 100, 100)) << c.name;
        EXPECT_FALSE(Tilemap_CollisionLine(m_map, nullptr, false, 0, 0, 100, 100)) << c.name;
    }
}

TEST_F(GameCollision, MissingTilesetRaisesEachTestsText)
{
    // Points the map at an index without a tileset. The map itself is still found, so the tests
    // get as far as looking for its tileset.
    Map()->tileset_index = 7;
    Instance* self = Solid(100001, 8, 8);
    const struct
    {
        const char* text;
        std::function<void()> test;
    } cases[] = {
        {"Tilemap_PointPlace() - could not find tileset for this map",
         [&] { Tilemap_PointPlace(m_map, nullptr, 1, 1); }},
        {"Tilemap_CollisionRect() - could not find tileset for this map",
         [&] { Tilemap_CollisionRect(m_map, nullptr, true, 0, 0, 1, 1); }},
        {"Tilemap_CollisionRect() - could not find tileset for this map",
         [&] { Tilemap_CollisionEllipse(m_map, nullptr, true, 0, 0, 1, 1); }},
        {"Tilemap_CollisionLine() - could not find tileset for this map",
         [&] { Tilemap_CollisionLine(m_map, nullptr, true, 0, 0, 1, 1); }},
        {"Tilemap_InstancePlace() - could not find tileset for this map",
         [&] { Tilemap_InstancePlace(m_map, nullptr, self, true, 4, 4); }},
    };
    // The text is searched for inside the message rather than compared with all of it. The ellipse
    // row expects the rectangle's text, so a change to the rectangle's message affects both rows.
    for (const auto& c : cases)
        EXPECT_NE(ErrorOf(c.test).find(c.text), std::string::npos) << c.text;
    // The last case tried the instance at (4, 4) and raised an error. It must still be at (8, 8).
    EXPECT_EQ(self->x, 8);
    EXPECT_EQ(self->y, 8);
}

TEST_F(GameCollision, InstancePlaceRestoresPositionAndBox)
{
    Instance* self = Solid(100001, 100, 100);
    // Copied before the first call, because Tilemap_InstancePlace tries the instance at another
    // place and the test has to compare with the box from before.
    const float box[4] = {self->bbox[0], self->bbox[1], self->bbox[2], self->bbox[3]};
    const struct
    {
        const char* name;
        float x, y;
        bool precise, hit;
    } cases[] = {
        {"over the top row", 8, 8, true, true},
        {"past the map", 100, 100, true, false},
        {"overlapping the map by half a pixel only", -7.6f, 8, false, false},
        {"overlapping the map by a pixel", -7, 8, false, true},
    };
    // The sprite's right edge is 8 to the right of x. At x = -7.6 it reaches 0.4 into the map,
    // which is too little to hit; at x = -7 it reaches 1, which is enough.
    for (const auto& c : cases)
    {
        EXPECT_EQ(Tilemap_InstancePlace(m_map, nullptr, self, c.precise, c.x, c.y), c.hit) << c.name;
        EXPECT_EQ(self->x, 100) << c.name;
        EXPECT_EQ(self->y, 100) << c.name;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(self->bbox[k], box[k]) << c.name;
    }
    // A position whose box cannot be formed raises the box's error; the instance is put back.
    const std::string error =
        ErrorOf([&] { Tilemap_InstancePlace(m_map, nullptr, self, true, std::nanf(""), 8); });
    // NaN as the position gives a box that cannot be formed. The error leaves the call half-way,
    // so the position and the box are checked again afterwards.
    EXPECT_NE(error.find("invalid bound"), std::string::npos) << error;
    EXPECT_EQ(self->x, 100);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(self->bbox[k], box[k]);
    // Precise: the clear right half of tile 1 and the clear bottom of the flipped tile 3 only.
    Sprite_Data(0)->collisionKind = SPRITE_COLLISION_PRECISE;
    // With the count at 2, the cells holding tiles 2 and 3 become empty. After the edits below,
    // cell (1, 0) is the only one left with a tile: a plain tile 1, solid from x = 8 to 12.
    m_tileset->tileCount = 2;
    SetCell(0, 0, 0);
    SetCell(1, 0, 1);
    SetCell(3, 0, 0);
    // At x = 20.1 the sprite starts at 12.1, just past the solid half that ends at 12. At 19.5 it
    // starts at 11.5 and overlaps it. The box test hits in the clear half too, since the cell is
    // not empty.
    EXPECT_FALSE(Tilemap_InstancePlace(m_map, nullptr, self, true, 20.1f, 8)) << "only the clear half";
    EXPECT_TRUE(Tilemap_InstancePlace(m_map, nullptr, self, false, 20.1f, 8)) << "by the box";
    EXPECT_TRUE(Tilemap_InstancePlace(m_map, nullptr, self, true, 19.5f, 8)) << "a sample on the solid half";
}

TEST_F(GameCollision, QueriesOverHandlesAndArrays)
{
    // The wall spans x 12 to 28 and y -4 to 12, so the point (20, 6) is in it and also on the
    // solid half of the flipped tile. The caller stands far from both.
    Instance* wall = Solid(100001, 20, 4);
    Instance* self = Solid(100002, 200, 200);
    // collision_point with an empty array finds nothing.
    RValue none = Call("collision_point", {R(2), R(4), Arr({}), R(1), R(0)});
    // The value -4 means nothing was found. The point (2, 4) is on a solid pixel of the map, so
    // the miss is due to the empty array.
    EXPECT_EQ(RValue_ToReal(&none), -4);
    // Both are hit; the tilemap comes first in the array.
    RValue first =
        Call("collision_point", {R(20), R(6), Arr({m_mapRef, R(instancegame::kSolid)}), R(1), R(0)});
    // The query stops at the first element that hits. The same two elements in reverse order give
    // the instance instead.
    EXPECT_TRUE(IsTilemap(first, m_map));
    RValue second =
        Call("collision_point", {R(20), R(6), Arr({R(instancegame::kSolid), m_mapRef}), R(1), R(0)});
    EXPECT_TRUE(IsInstance(second, wall->m_id));
    // An element that is no number or reference finds nothing, without an error.
    RValue skipped =
        Call("collision_point", {R(20), R(6), Arr({qfl::Text("wall"), R(instancegame::kSolid)}), R(1), R(0)});
    EXPECT_TRUE(IsInstance(skipped, wall->m_id));
    // A tilemap alone on an empty cell.
    RValue empty = Call("instance_position", {R(12), R(12), m_mapRef});
    EXPECT_EQ(RValue_ToReal(&empty), -4);
    // instance_place gives the tilemap handle itself, or the instance.
    RValue placed = Call("instance_place", {R(8), R(8), m_mapRef}, self);
    EXPECT_TRUE(IsTilemap(placed, m_map));
    placed = Call("instance_place", {R(20), R(10), R(instancegame::kSolid)}, self);
    EXPECT_TRUE(IsInstance(placed, wall->m_id));
    // The caller was only tried at the asked places; it still stands at x = 200.
    EXPECT_EQ(self->x, 200);
    // Other reference types raise the built-in's own text; the place cores say "Collision test".
    const RValue sprite = RValue::MakeRef(0x1000001, 0);
    // The reference type 0x1000001 is 16777217 in decimal, the number that both texts end with.
    EXPECT_NE(ErrorOf(
                  [&] {
                      Call("collision_point", {R(0), R(0), sprite, R(1), R(0)});
                  })
                  .find("collision_point being called with handle that isn't a tilemap, instance or object "
                        "16777217\n"),
              std::string::npos);
    EXPECT_NE(ErrorOf(
                  [&] {
                      Call("place_meeting", {R(0), R(0), sprite}, self);
                  })
                  .find("Collision test being called with handle that isn't a tilemap, instance or object "
                        "16777217\n"),
              std::string::npos);
    // A struct caller is no instance.
    RValue st = NewPlainStruct();
    // The map is a valid handle here, so the error can only come from the caller.
    EXPECT_NE(ErrorOf(
                  [&] {
                      Call("place_meeting", {R(0), R(0), m_mapRef}, st.pObj);
                  })
                  .find("current self is not an instance"),
              std::string::npos);
}

TEST_F(GameCollision, ListsCollectCountAndOrder)
{
    Instance* near = Solid(100001, 10, 40);
    Instance* far = Solid(100002, 60, 40);
    Instance* self = Solid(100003, 300, 300);
    const RValue list = NewList();
    CDsList* l = ListOf(list);
    // Stops the test here if the handle names no list, since the lines below use the pointer.
    ASSERT_NE(l, nullptr);
    // The same object named twice is collected twice.
    RValue n =
        Call("instance_place_list",
             {R(10), R(40), Arr({R(instancegame::kSolid), R(instancegame::kSolid)}), list, R(0)}, self);
    // The caller placed at (10, 40) overlaps the instance at x = 10 but not the one at x = 60.
    // Each naming of the object adds that same instance once.
    EXPECT_EQ(RValue_ToReal(&n), 2);
    ASSERT_EQ(l->Size(), 2);
    EXPECT_TRUE(IsInstance(*l->GetItem(1), near->m_id));
    Call("ds_list_clear", {list});
    // Ordered, after what the list held: nearer to the rectangle's centre (50, 40) first.
    const RValue text = qfl::Text("kept");
    l->Add(&text);
    n = Call("collision_rectangle_list",
             {R(0), R(30), R(100), R(50), R(instancegame::kSolid), R(0), R(0), list, R(1)});
    // The result counts what this call added, not the size of the list: 2 are new, while the list
    // holds 3 with the string. Only the new part is ordered.
    EXPECT_EQ(RValue_ToReal(&n), 2);
    ASSERT_EQ(l->Size(), 3);
    EXPECT_EQ(l->GetItem(0)->Kind(), VALUE_STRING);
    // From the centre x = 50, the instance at 60 is 10 away and the one at 10 is 40 away. The
    // names near and far do not follow this query's order.
    EXPECT_TRUE(IsInstance(*l->GetItem(1), far->m_id));
    EXPECT_TRUE(IsInstance(*l->GetItem(2), near->m_id));
    // Centre (30, 40): the other way round.
    Call("ds_list_clear", {list});
    Call("collision_rectangle_list",
         {R(0), R(30), R(60), R(50), R(instancegame::kSolid), R(0), R(0), list, R(1)});
    ASSERT_EQ(l->Size(), 2);
    // From x = 30 the distances are 20 and 30, so the instance at 10 comes first.
    EXPECT_TRUE(IsInstance(*l->GetItem(0), near->m_id));
    EXPECT_TRUE(IsInstance(*l->GetItem(1), far->m_id));
    // A tilemap and an instance in one list; the tilemap given twice is collected twice.
    Call("ds_list_clear", {list});
    n = Call("collision_point_list", {R(20), R(6), Arr({m_mapRef, m_mapRef}), R(1), R(0), list, R(0)});
    EXPECT_EQ(RValue_ToReal(&n), 2);
    EXPECT_TRUE(IsTilemap(*l->GetItem(1), m_map));
    // A bad list index.
    EXPECT_NE(ErrorOf(
                  [&] {
                      Call("collision_point_list", {R(0), R(0), R(-3), R(1), R(0), R(77), R(0)});
                  })
                  .find("Data structure with index does not exist."),
              std::string::npos);
}

TEST_F(GameCollision, PlaceMeetingAndSnapping)
{
    Instance* self = Solid(100001, 32.0005f, 7);
    Solid(100002, 300, 300);
    const struct
    {
        float x;
        double snapped;
    } snaps[] = {{32.0005f, 1}, {32.002f, 0}, {31.9995f, 1}, {40, 0}};
    for (const auto& s : snaps)
    {
        // Only x is written and the box is left as it was. SetPosition and the box update after
        // the loop bring the two together again before the collision queries.
        self->x = s.x;
        // A step of 0 switches the vertical test off, so y = 7 does not matter. For the step 16, x
        // = 32 is on the grid: 0.0005 to either side still counts as snapped and 0.002 does not.
        RValue r = Call("place_snapped", {R(16), R(0)}, self);
        EXPECT_EQ(RValue_ToReal(&r), s.snapped) << s.x;
    }
    self->SetPosition(0, 0);
    Instance_UpdateBBoxNow(self);
    // -1 is the caller's own id, tested on a copy: the argument stays -1.
    int32_t id = -1;
    // Called through the function table with the test's own argument array, so that the array can
    // be inspected after the call.
    ASSERT_TRUE(Code_Function_Find("place_meeting", &id));
    std::vector<RValue> args = {R(0), R(0), R(-1)};
    RValue own;
    Code_Function_Call(id, &own, self, nullptr, 3, args.data());
    EXPECT_EQ(RValue_ToReal(&args[2]), -1);
    RValue byId = Call("place_meeting", {R(0), R(0), R(self->m_id)}, self);
    // The two calls are compared with each other and not with a fixed answer: -1 has to behave
    // just as the caller's id does.
    EXPECT_EQ(RValue_ToReal(&own), RValue_ToReal(&byId));
    RValue meets = Call("place_meeting", {R(300), R(300), R(instancegame::kSolid)}, self);
    EXPECT_EQ(RValue_ToReal(&meets), 1);
    RValue free = Call("place_empty", {R(300), R(300), R(instancegame::kSolid)}, self);
    // place_empty answers the opposite of place_meeting. At (300, 300) another instance is in the
    // way; at (600, 600) there is none.
    EXPECT_EQ(RValue_ToReal(&free), 0);
    free = Call("place_empty", {R(600), R(600), R(instancegame::kSolid)}, self);
    EXPECT_EQ(RValue_ToReal(&free), 1);
    // A place whose box cannot be formed raises the box's error; the caller stays where it was.
    for (const char* name : {"place_meeting", "instance_place", "place_empty"})
    {
        const std::string error = ErrorOf(
            [&] {
                Call(name, {R(std::nan("")), R(0), R(instancegame::kSolid)}, self);
            });
        EXPECT_NE(error.find("invalid bound"), std::string::npos) << name << ": " << error;
        EXPECT_EQ(self->x, 0) << name;
        // At x = 0 the left edge is 0 - 8 = -8, so the box was put back together with the
        // position.
        EXPECT_EQ(self->bbox[0], -8) << name;
    }
}

TEST_F(GameCollision, NotMeFromAStructExcludesNothing)
{
    Instance* a = Solid(100001, 50, 50);
    RValue st = NewPlainStruct();
    RValue found = Call("collision_point", {R(50), R(50), R(instancegame::kSolid), R(0), R(1)}, st.pObj);
    // The last argument asks to leave the caller out. A struct is no instance, so there is nothing
    // to leave out and the instance is found.
    EXPECT_TRUE(IsInstance(found, a->m_id));
    found = Call("collision_point", {R(50), R(50), R(instancegame::kSolid), R(0), R(1)}, a);
    // The same query from the instance itself finds nothing, because it is the only one at that
    // point.
    EXPECT_EQ(RValue_ToReal(&found), -4);
}
