// The tilemap built-ins (tile words, cells, sizes, masks, their messages) and the layer
// registration's order and count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "Code/Code_Function.h"
#include "Function/Function_Layer.h"
#include "Function/Function_LayerFamilies.h"
#include "LayerBuiltinTest.h"
#include "Room/Layer_Tilemap.h"

using namespace layerbuiltins;

namespace
{
// The type part expected in a tilemap handle. SetUp compares it before taking the index part as
// the map's id.
constexpr int32_t kRefTilemap = 0x0100000C;

// 16 x 16 tiles, two columns, four tiles (tile 0 the empty one), one frame each.
int32_t AddTileset(int32_t tileCount = 4)
{
    // The tileset keeps a bare pointer to this data, so the vector must outlive the function. A
    // second call refills the same vector, so the helper suits one tileset at a time.
    static std::vector<uint32_t> frames;
    frames.clear();
    for (int32_t i = 0; i < tileCount; ++i)
        frames.push_back(static_cast<uint32_t>(i));
    auto* t = new CBackground;
    t->tileWidth = t->tileHeight = 16;
    t->columns = 2;
    t->tileCount = tileCount;
    t->framesPerTile = 1;
    t->frames = frames.data();
    // Two columns of 16 pixels give a width of 32, and the default four tiles make two rows, which
    // give the same height.
    t->width = t->height = 32;
    return Background_Add(t, "ts_test");
}

// Each test starts with one tileset, one layer at depth 0 and one 4 x 3 tilemap on it, with their
// ids kept in the members below.
class TilemapBuiltins : public LayerBuiltinTest
{
  protected:
    void SetUp() override
    {
        LayerBuiltinTest::SetUp();
        Layer_AddFunctionFamily(LayerFamily::Tilemap);
        // The mask is a global that QueriesAndMasks changes, so it is put back to its default both
        // before and after a test.
        g_TilemapGlobalMask = TILEMAP_DEFAULT_MASK;
        m_tileset = AddTileset();
        m_layer = NewLayer(0, "tiles");
        // A 4 x 3 map at (8, 4).
        const RValue handle = Call("layer_tilemap_create", {R(m_layer), R(8), R(4), R(m_tileset), R(4), R(3)});
        EXPECT_EQ(RefTypeOf(handle), kRefTilemap);
        m_map = RefIndexOf(handle);
    }
    void TearDown() override
    {
        Background_Free();
        g_TilemapGlobalMask = TILEMAP_DEFAULT_MASK;
        LayerBuiltinTest::TearDown();
    }
    double Num(const char* name, std::vector<RValue> args) { return LayerNum(Call(name, std::move(args))); }

    int32_t m_tileset = -1;
    int32_t m_layer = -1;
    int32_t m_map = -1;
};

TEST_F(TilemapBuiltins, TileWordHelpers)
{
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double result;
    };
    // In these words 0x10000000 is mirror, 0x20000000 is flip and 0x40000000 is rotate, with the
    // tile index in the low bits. In the bit 31 case, -2147483648 is the word 0x80000000; adding
    // flip gives 0xA0000000, which read as a signed 32-bit number is -1610612736.
    const Case cases[] = {
        {"tile_set_index", {0, 0x80000}, 524288},                // the index is not masked
        {"tile_set_index", {0x10000005, 7}, 0x10000007},         // flags kept
        {"tile_set_empty", {0x30000005}, 0x30000000},
        {"tile_set_rotate", {5, 0.5}, 5},                        // 0.5 clears
        {"tile_set_rotate", {5, 0.51}, 0x40000005},              // above 0.5 sets
        {"tile_set_rotate", {0x40000005, 0}, 5},
        {"tile_set_mirror", {5, 1}, 0x10000005},
        {"tile_set_flip", {5, 1}, 0x20000005},
        {"tile_set_flip", {static_cast<double>(0x80000000u) - 4294967296.0, 1}, -1610612736}, // bit 31: negative
        {"tile_get_index", {0x70000005}, 5},
        {"tile_get_empty", {0x70000000}, 1},
        {"tile_get_empty", {1}, 0},
        {"tile_get_mirror", {0x10000000}, 1},
        {"tile_get_flip", {0x20000000}, 1},
        {"tile_get_rotate", {0x20000000}, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (double a : c.args)
            args.push_back(R(a));
        EXPECT_EQ(Num(c.name, args), c.result) << c.name << "(" << c.args[0] << ")";
    }
}

// The setter takes the map, the tile and then the cell, while the getter takes the map and the
// cell. The tileset has four tiles, so indices 0 to 3 are accepted.
TEST_F(TilemapBuiltins, SettingCellsChecksTheMapAndTheTileset)
{
    ConsoleCapture::Text().clear();
    EXPECT_TRUE(LayerTruth(Call("tilemap_set", {R(m_map), R(3), R(0), R(0)})));
    EXPECT_EQ(Num("tilemap_get", {R(m_map), R(0), R(0)}), 3);
    // An index equal to the tile count is outside the tileset.
    EXPECT_FALSE(LayerTruth(Call("tilemap_set", {R(m_map), R(4), R(1), R(0)})));
    EXPECT_EQ(Console(), "tilemap_set() - tile index outside tile set size\n");
    // The capture accumulates text, so it is cleared before a part that compares the whole
    // console.
    ConsoleCapture::Text().clear();
    // Outside the map: false, silently.
    EXPECT_FALSE(LayerTruth(Call("tilemap_set", {R(m_map), R(1), R(4), R(0)})));
    EXPECT_FALSE(LayerTruth(Call("tilemap_set", {R(m_map), R(1), R(0), R(-1)})));
    EXPECT_EQ(Console(), "");
    // Reading outside the map gives -1, which differs from the 0 of an empty cell.
    EXPECT_EQ(Num("tilemap_get", {R(m_map), R(4), R(0)}), -1);
    // The stored word keeps its flags; the check uses the masked index.
    EXPECT_TRUE(LayerTruth(Call("tilemap_set", {R(m_map), R(0x70000002), R(1), R(1)})));
    // The word 0x70000002 has three flag bits set and index 2. The check sees 2, which is below 4,
    // and the whole word is stored.
    EXPECT_EQ(Num("tilemap_get", {R(m_map), R(1), R(1)}), 0x70000002);
    EXPECT_FALSE(LayerTruth(Call("tilemap_set", {R(99999), R(1), R(0), R(0)})));
    EXPECT_EQ(Console(), "tilemap_set() - couldn't find specified tilemap\n");

    // Pixels measure from the map's origin (8, 4); the last pixel of the map is cell (3, 2).
    EXPECT_TRUE(LayerTruth(Call("tilemap_set_at_pixel", {R(m_map), R(1), R(8 + 63.9), R(4 + 47.9)})));
    // The pixel lies 63.9 across and 47.9 down from the origin. Divided by 16 these are 3.99 and
    // 2.99, which round down to cell (3, 2).
    EXPECT_EQ(Num("tilemap_get", {R(m_map), R(3), R(2)}), 1);
    EXPECT_EQ(Num("tilemap_get_at_pixel", {R(m_map), R(8 + 63.9), R(4 + 47.9)}), 1);
    EXPECT_EQ(Num("tilemap_get_cell_x_at_pixel", {R(m_map), R(8 + 17), R(4)}), 1);
    EXPECT_EQ(Num("tilemap_get_cell_y_at_pixel", {R(m_map), R(8), R(4 + 33)}), 2);
    // An offset of 64 divided by 16 is column 4, one past the last column of a map four wide.
    EXPECT_EQ(Num("tilemap_get_at_pixel", {R(m_map), R(8 + 64), R(4)}), -1) << "off the map";
    // The offset here is -0.1. Truncating it toward zero would give column 0, so this case needs
    // the position left of the origin to count as outside.
    EXPECT_EQ(Num("tilemap_get_at_pixel", {R(m_map), R(7.9), R(4)}), -1);

    Call("tilemap_clear", {R(m_map), R(2)});
    // The cell held 1 from the pixel test above, so reading 2 shows that the clear overwrote it.
    EXPECT_EQ(Num("tilemap_get", {R(m_map), R(3), R(2)}), 2);

    ConsoleCapture::Text().clear();
    // The first argument of draw_tile is a tileset index, and 77 is not one. The message speaks of
    // a tilemap and is compared as it stands.
    Call("draw_tile", {R(77), R(1), R(0), R(0), R(0)});
    EXPECT_EQ(Console(), "draw_tile() - couldn't find specified tilemap\n");
    ConsoleCapture::Text().clear();
    Call("draw_tile", {R(m_tileset), R(4), R(0), R(0), R(0)});
    EXPECT_EQ(Console(), "draw_tile() - tile index outside tile set count\n");
    ConsoleCapture::Text().clear();
    Call("draw_tilemap", {R(99999), R(0), R(0)});
    EXPECT_EQ(Console(), "draw_tilemap() - couldn't find specified tilemap\n");
}

// Cells (0, 0) and (0, 2) lie in the column that survives the narrowing, and (1, 0) lies outside
// it. The value in row 2 shows that later rows keep their place when the width changes.
TEST_F(TilemapBuiltins, ResizingKeepsTheOverlap)
{
    Call("tilemap_set", {R(m_map), R(1), R(0), R(0)});
    Call("tilemap_set", {R(m_map), R(2), R(0), R(2)});
    Call("tilemap_set", {R(m_map), R(3), R(1), R(0)});
    Call("tilemap_set_width", {R(m_map), R(0)});
    EXPECT_EQ(Num("tilemap_get_width", {R(m_map)}), 1) << "a width of 0 becomes 1";
    EXPECT_EQ(Num("tilemap_get_height", {R(m_map)}), 3);
    EXPECT_EQ(Num("tilemap_get", {R(m_map), R(0), R(0)}), 1) << "column 0 kept";
    EXPECT_EQ(Num("tilemap_get", {R(m_map), R(0), R(2)}), 2);
    Call("tilemap_set_height", {R(m_map), R(5)});
    EXPECT_EQ(Num("tilemap_get", {R(m_map), R(0), R(2)}), 2);
    // The height grew from 3 to 5, so rows 3 and 4 are new and must read as 0.
    EXPECT_EQ(Num("tilemap_get", {R(m_map), R(0), R(4)}), 0) << "new rows are empty";
    // A product no block can hold leaves the map as it was.
    Call("tilemap_set_width", {R(m_map), R(0x7FFFFFFF)});
    // The map is five rows high by now, so the request is for 2147483647 x 5 cells, more than a
    // signed 32-bit count can express. The old width of 1 must remain.
    EXPECT_EQ(Num("tilemap_get_width", {R(m_map)}), 1);
    // A map asked for 0 x 0 is made 1 x 1.
    const int32_t tiny = RefIndexOf(Call("layer_tilemap_create", {R(m_layer), R(0), R(0), R(m_tileset), R(0), R(0)}));
    EXPECT_EQ(Num("tilemap_get_width", {R(tiny)}), 1);
    EXPECT_EQ(Num("tilemap_get_height", {R(tiny)}), 1);
}

TEST_F(TilemapBuiltins, QueriesAndMasks)
{
    EXPECT_EQ(Num("tilemap_get_tileset", {R(m_map)}), m_tileset);
    EXPECT_EQ(Num("tilemap_get_tile_width", {R(m_map)}), 16);
    EXPECT_EQ(Num("tilemap_get_x", {R(m_map)}), 8);
    Call("tilemap_x", {R(m_map), R(10.5)});
    EXPECT_EQ(Num("tilemap_get_x", {R(m_map)}), 10.5);
    // A new map's own mask starts with the low 31 bits set, as the global mask does. The two are
    // stored apart: setting the map's mask leaves the global one unchanged.
    EXPECT_EQ(Num("tilemap_get_mask", {R(m_map)}), 0x7FFFFFFF);
    Call("tilemap_set_mask", {R(m_map), R(0x7FFFF)});
    EXPECT_EQ(Num("tilemap_get_mask", {R(m_map)}), 0x7FFFF);
    EXPECT_EQ(Num("tilemap_get_global_mask", {}), 0x7FFFFFFF);
    // The value -1 becomes the 32-bit word 0xFFFFFFFF, which reads back as 4294967295.
    Call("tilemap_set_global_mask", {R(-1)});
    EXPECT_EQ(Num("tilemap_get_global_mask", {}), 4294967295.0) << "unsigned";
    EXPECT_EQ(RefIndexOf(Call("layer_tilemap_get_id", {R(m_layer)})), m_map);
    EXPECT_EQ(Num("layer_tilemap_exists", {R(m_layer), R(m_map)}), 1);
    // No tileset has index 77, yet the setter accepts it. The failure appears when a query needs
    // the tileset's data.
    Call("tilemap_tileset", {R(m_map), R(77)});
    EXPECT_EQ(ErrorOfCall("tilemap_get_tile_width", {R(m_map)}),
              "tilemap_get_tile_width() - could not find tileset for this map");
    Call("layer_tilemap_destroy", {R(m_map)});
    EXPECT_EQ(Num("layer_tilemap_exists", {R(m_layer), R(m_map)}), 0);
    EXPECT_EQ(ErrorOfCall("layer_tilemap_create", {Str("nowhere"), R(0), R(0), R(0), R(1), R(1)}),
              "layer_tilemap_create() - could not find specified layer in current room\n");
}

// Walks the registered table instead of a list of names, so a function added to the family is
// tested at once. The count of 44 must then be raised as well.
TEST_F(TilemapBuiltins, EveryWrongCountNamesTheFunction)
{
    int32_t count = 0;
    const LayerBuiltin* table = Layer_FunctionFamily(LayerFamily::Tilemap, &count);
    ASSERT_EQ(count, 44);
    for (int32_t n = 0; n < count; ++n)
    {
        const std::string name = table[n].name;
        // The tileset queries and the global-mask getter do not count their arguments.
        if (name.rfind("tileset_", 0) == 0 || name == "tilemap_get_global_mask") continue;
        std::string expected = name + "() - wrong number of arguments";
        // The tile_get_ functions report themselves with a prefix: tile_get_empty raises
        // "tilemap_tile_get_empty() - wrong number of arguments".
        if (name.rfind("tile_get_", 0) == 0) expected = "tilemap_" + expected;
        if (name == "tilemap_set") expected += "\n";
        // One argument more than the registered count is passed, so the check is for too many, not
        // too few.
        EXPECT_EQ(ErrorOfCall(name.c_str(), std::vector<RValue>(static_cast<size_t>(table[n].argc + 1), R(0))),
                  expected);
    }
}

TEST_F(TilemapBuiltins, TilesetQueries)
{
    EXPECT_EQ(TextOf(Call("tileset_get_name", {R(m_tileset)})), "ts_test");
    // An unknown tileset yields a placeholder text for its name, whereas the texture and UV
    // queries below raise an error.
    EXPECT_EQ(TextOf(Call("tileset_get_name", {R(9)})), "<undefined>");
    EXPECT_EQ(ErrorOfCall("tileset_get_texture", {R(9)}), "Trying to get texture from non-existing tileset.");
    EXPECT_EQ(ErrorOfCall("tileset_get_uvs", {R(9)}), "Trying to get texture from non-existing tileset.");
    const RValue uvs = Call("tileset_get_uvs", {R(m_tileset)});
    EXPECT_EQ(TextOf(uvs), "[ 0,0,1,1,0,0,1,1 ]") << "no texture item";
}

TEST(LayerRegistration, AddsTheFamiliesInOrder)
{
    // This is a plain TEST without a fixture, so it empties the function table itself, here and at
    // the end. Leftover entries would spoil the count and the ids.
    Code_Function_Free();
    Layer_RegisterFunctions();
    EXPECT_EQ(Code_Function_Count(), 224);
    // The stretch boundaries: the activation pair, then the tilemaps, then the legacy tiles.
    int32_t id = -1;
    const char* order[] = {"layer_get_id",         "layer_get_forced_depth", "layer_background_get_id",
                           "layer_sprite_get_y",   "instance_deactivate_layer", "layer_tilemap_get_id",
                           "tileset_get_info",     "tile_get_rotate",        "layer_tile_exists",
                           "sequence_instance_exists", "layer_text_get_wrap"};
    // Starting at -1 lets the first function pass even with id 0. After that, ids must strictly
    // rise in the order of the list.
    int32_t previous = -1;
    for (const char* name : order)
    {
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
        EXPECT_GT(id, previous) << name;
        previous = id;
    }
    int32_t change = -1, sprite = -1;
    ASSERT_TRUE(Code_Function_Find("layer_background_change", &change));
    ASSERT_TRUE(Code_Function_Find("layer_background_sprite", &sprite));
    const char* name = nullptr;
    BuiltinFunction changeFn = nullptr, spriteFn = nullptr;
    int32_t changeArgc = 0, spriteArgc = 0;
    Code_Function_GetEntry(change, &name, &changeFn, &changeArgc);
    Code_Function_GetEntry(sprite, &name, &spriteFn, &spriteArgc);
    // One function is registered under two names with separate entries. It therefore reports the
    // same name in its messages whichever way it is called.
    EXPECT_EQ(changeFn, spriteFn);
    // Registered with 2, layer_create and layer_tile_exists take 1 or 2.
    int32_t create = -1;
    ASSERT_TRUE(Code_Function_Find("layer_create", &create));
    Code_Function_GetEntry(create, &name, &changeFn, &changeArgc);
    EXPECT_EQ(changeArgc, 2);
    Code_Function_Free();
}
} // namespace
