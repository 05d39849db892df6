// The layer built-ins acting on a room that is not running: through its template, until it starts.
#include "FrameGame.h"
#include "LayerBuiltinTest.h"

#include <gtest/gtest.h>

#include "LayerLists.h"

using namespace framegame;
using layerbuiltins::LayerNum;
using layerbuiltins::LayerRef;
using layerbuiltins::RefIndexOf;

namespace
{
// Builds a two-room game: rm_first holds the instance kFirst, and rm_second holds a tilemap layer
// with id 50. Nothing runs until a test calls Start(), so rm_second can be edited as a template
// while rm_first is running.
class LayerTargetRoom : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Code_Function_Free();
        for (LayerFamily family : layerbuiltins::kAllFamilies)
            Layer_AddFunctionFamily(family);
        // The target room outlives a single test, so it is reset here and again in TearDown;
        // otherwise an index set by one test would redirect the layer calls of the next.
        layerbuiltins::ResetLayerModuleState();
        Sprite_Add(Square(4, 1));
        datafile::ObjectEntry o = Object("o_thing", {});
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
        datafile::RoomEntry first;
        first.name = "rm_first";
        first.instances = {Placed(0, kFirst)};
        datafile::RoomEntry second;
        second.name = "rm_second";
        datafile::RoomLayer tiles;
        tiles.name = "Tiles";
        tiles.id = 50;
        tiles.type = 4; // a tilemap layer
        tiles.depth = 100;
        // A 2 x 2 map holding four words. The last one differs, so the unpacking test can tell
        // entry 3 from entry 2.
        tiles.tilemap = {0, 2, 2, datafile::PackTiles({7, 7, 7, 9})};
        second.layers = {tiles};
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{first, second};
        m_game.header->roomOrder = {0, 1};
    }
    void TearDown() override
    {
        layerbuiltins::ResetLayerModuleState();
        FrameTest::TearDown();
        Code_Function_Free();
    }
};
} // namespace

TEST_F(LayerTargetRoom, AnIndexWithoutARoomActsOnTheCurrentRoomSilently)
{
    ASSERT_TRUE(Start());
    // The game has rooms 0 and 1, so 77 names no room. The index is still stored and read back
    // unchanged, while layer_create falls back to Run_Room.
    Call("layer_set_target_room", {R(77)});
    EXPECT_EQ(LayerNum(Call("layer_get_target_room")), 77);
    const int32_t id = RefIndexOf(Call("layer_create", {R(3), Str("Here")}));
    EXPECT_NE(Layer_GetFromID(Run_Room, id), nullptr);
    Call("layer_reset_target_room");
    EXPECT_EQ(LayerNum(Call("layer_get_target_room")), -1);
}

TEST_F(LayerTargetRoom, ChangesToATemplateAppearWhenTheRoomStarts)
{
    ASSERT_TRUE(Start());
    CRoom* running = Run_Room;
    Call("layer_set_target_room", {R(1)});
    CRoom* target = Layer_GetTargetRoom();
    ASSERT_NE(target, running);
    const int32_t layer = RefIndexOf(Call("layer_create", {R(5), Str("Later")}));
    const double background = LayerNum(Call("layer_background_create", {LayerRef(layer), R(0)}));
    // The layer was created as "Later" and is found here as "later": names are looked up in the
    // target room, ignoring case.
    const double sequenceLayerSprite =
        LayerNum(Call("layer_sprite_create", {Str("later"), R(1), R(2), R(0)}));
    CLayerElement* made = Layer_FindElement(target, static_cast<int32_t>(background), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->setUp) << "no set-up in a room that is not running";
    EXPECT_EQ(Layer_GetFromID(running, layer), nullptr);

    // An instance of the running room added to the other room's layer: an element holding its id.
    Call("layer_add_instance", {LayerRef(layer), R(kFirst)});
    CLayer* templateLayer = Layer_GetFromID(target, layer);
    // The three elements are the background, the sprite and the instance element just added.
    ASSERT_EQ(templateLayer->elementCount, 3);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(target->m_instanceMap.Find(kFirst))->instance, nullptr);
    Call("instance_deactivate_layer", {LayerRef(layer)});
    EXPECT_EQ(Find(kFirst)->m_instanceFlags & INSTANCE_DEACTIVATED, 0u) << "id-only elements are skipped";
    // The flag is set by hand so that activation would have something to undo. Its staying set
    // shows that the walk skipped the element, whose instance pointer is null.
    Find(kFirst)->SetDeactivated(true);
    Call("instance_activate_layer", {LayerRef(layer)});
    EXPECT_NE(Find(kFirst)->m_instanceFlags & INSTANCE_DEACTIVATED, 0u) << "by either walk";
    Find(kFirst)->SetDeactivated(false);
    ConsoleCapture console;
    EXPECT_EQ(ErrorOfCall("layer_add_instance", {LayerRef(layer), R(kFirst)}), "");
    EXPECT_EQ(Layer_GetFromID(target, layer)->elementCount, 3) << "the id's old element is replaced";
    // Onto the dynamic layer whose only element is the id's own: the layer outlives the move.
    const int32_t dynamic = Layer_CreateDynamic(target, 9)->id;
    // The first call takes the element off the named layer, which drops from 3 elements to 2. The
    // second re-adds it to the dynamic layer where it is already alone.
    Call("layer_add_instance", {LayerRef(dynamic), R(kFirst)});
    Call("layer_add_instance", {LayerRef(dynamic), R(kFirst)});
    ASSERT_NE(Layer_GetFromID(target, dynamic), nullptr);
    EXPECT_EQ(Layer_GetFromID(target, dynamic)->elementCount, 1);
    EXPECT_TRUE(Layer_GetFromID(target, dynamic)->dynamic);
    EXPECT_EQ(Layer_GetFromID(target, layer)->elementCount, 2);
    Call("layer_reset_target_room");

    // The room change is a request that the following frame carries out, so Run_RoomIndex is
    // checked after Frames(1).
    Command_RoomGoto(1);
    Frames(1);
    ASSERT_EQ(Run_RoomIndex, 1);
    CLayer* live = Layer_GetFromID(Run_Room, layer);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(LayerNum(Call("layer_get_depth", {Str("LATER")})), 5);
    EXPECT_EQ(LayerNum(Call("layer_sprite_get_x", {R(sequenceLayerSprite)})), 1);
    // Layer and element ids carry over from the template to the started room, so the ids taken
    // before the change still find their copies.
    CLayerElement* copy = Layer_FindElement(Run_Room, static_cast<int32_t>(background), nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->setUp) << "set up when the room started";
}

TEST_F(LayerTargetRoom, ListingATemplateLayerUnpacksItsTilemap)
{
    ASSERT_TRUE(Start());
    Call("layer_set_target_room", {R(1)});
    CLayer* tiles = Layer_GetFromID(Layer_GetTargetRoom(), 50);
    ASSERT_NE(tiles, nullptr);
    const auto* map = static_cast<const CLayerTilemapElement*>(tiles->firstElement);
    ASSERT_NE(map, nullptr);
    // Before the listing, the element still points at the packed words inside the loaded game
    // data.
    EXPECT_TRUE(WAD_Contains(map->tiles));
    const RValue ids = Call("layer_get_all_elements", {Str("tiles")});
    ASSERT_EQ(ids.Kind(), VALUE_ARRAY);
    ASSERT_EQ(ids.pArray->length, 1);
    EXPECT_EQ(LayerNum(ids.pArray->items[0]), map->id);
    // This is an ASSERT because the reads below index the words directly, which makes sense only
    // once they are unpacked.
    ASSERT_FALSE(WAD_Contains(map->tiles)) << "the template's tilemap now owns its words";
    EXPECT_EQ(map->tiles[2], 7u);
    EXPECT_EQ(map->tiles[3], 9u);
}
