// The room built-ins over a room read from a data file: room_get_info's description (views, layers
// with every element kind and their tiles, instances) and its flags, the settings and views, new
// rooms and copies, instance entries, and what each gives for no room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "TestGame.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Camera.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"

namespace
{
// Upper halves of references, as RValue::MakeRef takes them. The asset ones are 0x1000000 combined
// with the asset kind, such as 3 for a room; an instance reference has a value of its own.
constexpr int32_t kRoomRefRoom = 0x1000003;
constexpr int32_t kRoomRefInstance = 0x4000001;
constexpr int32_t kRoomRefObject = 0x1000000;
constexpr int32_t kRoomRefSprite = 0x1000001;
constexpr int32_t kRoomRefTileset = 0x100000D;

// The tilemap's 3 x 2 cells packed as a literal run of two words, a run repeating 7 twice, and a
// run repeating 9 four times where only two cells are left.
const std::vector<uint8_t> kRoomPackedTiles = {2, 5, 0, 0, 0, 6, 0, 0, 0, 0x81, 7, 0, 0, 0, 0x83, 9, 0, 0, 0};

// Fills only what all layers share; the part that belongs to the layer's type keeps its defaults
// until the caller sets it. The types used below are 1 for a background, 2 for instances, 3 for
// assets, 4 for a tilemap and 6 for an effect.
datafile::RoomLayer RoomInfoLayer(const char* name, int32_t id, int32_t type, int32_t depth)
{
    datafile::RoomLayer l;
    l.name = name;
    l.id = id;
    l.type = type;
    l.depth = depth;
    return l;
}

// The fixture room: 8 views, a layer of each kind the file holds (an effect layer, a tilemap, the
// assets with a legacy tile, a sprite, a sequence, a particle system and a text, instances, a
// background) and two instance entries; slot 1 is empty.
std::vector<uint8_t> RoomInfoFile()
{
    datafile::RoomEntry r;
    r.name = "rm_info";
    r.width = 800;
    r.height = 600;
    r.persistent = 1;
    r.colour = 0x123456;
    // The fractions show how each value is read: the gravity loses them, 3.7 becoming 3 and -2.5
    // becoming -2, while pixelsToMetres keeps its 0.25.
    r.gravityX = 3.7f;
    r.gravityY = -2.5f;
    r.pixelsToMetres = 0.25f;
    r.views.resize(8);
    // The values grow with the index and differ from field to field, so a view in the wrong place
    // or two swapped fields show up in the checks. View 3, for example, has viewX 30, portWidth
    // 103, borderH 3 and speedV 6.
    for (int32_t i = 0; i < 8; ++i)
    {
        datafile::RoomView& v = r.views[static_cast<size_t>(i)];
        v.enabled = i == 0;
        v.viewX = 10 * i;
        v.portWidth = 100 + i;
        v.borderH = i;
        v.speedV = 2 * i;
    }
    // View 0 follows an object and view 1 an instance, told apart only by the size of the number.
    // The other views keep the default, which the description reports as object -1.
    r.views[0].object = 0;
    r.views[1].object = 100001;

    datafile::RoomLayer fx = RoomInfoLayer("fx", 14, 6, 0);
    fx.effectType = "_filter_wave";
    // The leading number is the parameter's type. The value is text in the file in both cases, but
    // the first comes out as the number 0.25 and the second as the string "spr_noise".
    fx.params = {{0, "strength", "0.25"}, {2, "noise", "spr_noise"}};
    datafile::RoomLayer tiles = RoomInfoLayer("tiles", 13, 4, 100);
    tiles.tilemap.tileset = 2;
    tiles.tilemap.width = 3;
    tiles.tilemap.height = 2;
    tiles.tilemap.packed = kRoomPackedTiles;
    datafile::RoomLayer assets = RoomInfoLayer("assets", 12, 3, 200);
    datafile::RoomLegacyTile tile;
    tile.x = 4;
    // This is the tile's place in its source image, which the description gives as "xo", apart
    // from the tile's own x of 4.
    tile.sourceX = 16;
    assets.assets.tiles = {tile};
    datafile::RoomSprite sprite;
    sprite.name = "spr_elem";
    sprite.spriteIndex = 3;
    sprite.x = 7;
    // One word carries two members of the description: the top byte 0xFF becomes an image_alpha of
    // 1, and the low 24 bits become the image_blend 0x00FF00.
    sprite.colour = 0xFF00FF00;
    assets.assets.sprites = {sprite};
    datafile::RoomSequence sequence;
    sequence.name = "seq_elem";
    sequence.sequenceIndex = 1;
    sequence.headPosition = 12;
    assets.assets.sequences = {sequence};
    datafile::RoomParticle particle;
    particle.name = "ps_elem";
    particle.systemIndex = 2;
    particle.angle = 45;
    assets.assets.particles = {particle};
    datafile::RoomText text;
    text.name = "txt_elem";
    text.text = "hello";
    // Both alignments are packed into one number: the low byte 1 is the horizontal one, and the
    // next byte 2 the vertical one.
    text.alignment = 0x0201;
    text.wrap = 1;
    assets.assets.texts = {text};
    datafile::RoomLayer instances = RoomInfoLayer("inst", 11, 2, 300);
    // Only the first instance entry is on a layer. Entry 100002 is on none, yet it must still
    // appear in the room's own list of instances.
    instances.instances = {100001};
    datafile::RoomLayer background = RoomInfoLayer("bg", 10, 1, 400);
    background.background.spriteIndex = 5;
    background.background.htiled = 1;
    background.background.colour = 0x00FF0000;
    // The layers are written from depth 400 down to 0, the opposite of the order the loaded room
    // is expected to have, so the test can see that the depth decides and not the place in the
    // file.
    r.layers = {background, instances, assets, tiles, fx};

    r.instances.resize(2);
    r.instances[0].x = 32;
    r.instances[0].y = 48;
    r.instances[0].id = 100001;
    r.instances[0].xscale = 2;
    r.instances[0].angle = 90;
    r.instances[1].id = 100002;
    r.instances[1].objectIndex = 7; // no such object

    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    // The first free instance id lies above the entries' 100001 and 100002, so an id handed out
    // later cannot collide with them.
    game.header->firstInstanceId = 100010;
    game.header->roomOrder = {0};
    datafile::ObjectEntry player;
    player.name = "obj_player";
    game.objects = std::vector<std::optional<datafile::ObjectEntry>>{player};
    // The empty second slot still counts: the room table has a length of 2, although only room 0
    // exists. Several tests below use room 1 as a number in range that has no room behind it.
    game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r, std::nullopt};
    return datafile::Build(game, 17);
}

// The member names of a struct value, sorted.
std::vector<std::string> RoomInfoKeys(const RValue& value)
{
    // Reads the member table directly, slot by slot up to its capacity, where a hash of 0 marks an
    // unused slot. The table's order means nothing, so the names are sorted before they are
    // returned. A value that is no struct records a failure and gives an empty list; a struct
    // without a member table gives an empty list and no failure.
    std::vector<std::string> keys;
    EXPECT_EQ(value.Kind(), VALUE_OBJECT);
    if (value.Kind() != VALUE_OBJECT || value.pObj->m_members == nullptr) return keys;
    const QFLMemberHash* members = value.pObj->m_members;
    for (int32_t b = 0; b < members->capacity; ++b)
        if (members->entries[b].hash != 0)
            keys.emplace_back(Code_Variable_GetName(static_cast<int32_t>(members->entries[b].slot)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Takes a copy and sorts it, so the expected names can be written in a readable order and still be
// compared with the sorted list from RoomInfoKeys.
std::vector<std::string> RoomSorted(std::vector<std::string> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A missing member records a failure and returns a static placeholder, so nested calls such as
// RoomNum(RoomMember(...)) carry on instead of following a null pointer. Otherwise the reference
// points into the struct, so the value passed in has to outlive it; the tests keep the description
// in a local for this reason.
const RValue& RoomMember(const RValue& value, const char* name)
{
    static const RValue missing;
    const RValue* member = value.Kind() == VALUE_OBJECT ? value.pObj->FindMember(name) : nullptr;
    EXPECT_NE(member, nullptr) << name;
    return member != nullptr ? *member : missing;
}

// Works as RoomMember does, for an array element: a failure and a placeholder in place of a bad
// access. The index must not be negative, as only the upper end is compared.
const RValue& RoomItem(const RValue& array, int32_t i)
{
    static const RValue missing;
    const bool ok = array.Kind() == VALUE_ARRAY && i < array.pArray->GetLength();
    EXPECT_TRUE(ok) << "element " << i;
    return ok ? *array.pArray->GetElement(i) : missing;
}

// Gives -1 for a value that is no array, so that a missing list cannot pass for an empty one with
// length 0.
int32_t RoomLength(const RValue& array)
{
    return array.Kind() == VALUE_ARRAY ? array.pArray->GetLength() : -1;
}

// Converts before comparing, so a bool or an integer member can be checked against a plain number.
// Where the kind itself matters, the tests check Kind() as well, and references are compared
// through v64.
double RoomNum(const RValue& v)
{
    return RValue_ToReal(&v);
}

class RoomBuiltins : public ::testing::Test
{
  protected:
    // The bytes go into a member because they must last as long as the loaded game. If one of the
    // assertions fails, the test body is skipped, so the tests can use m_room without checking it
    // for null.
    void SetUp() override
    {
        InitResourceFunctions();
        m_file = RoomInfoFile();
        ASSERT_TRUE(testgame::Load(m_file, testgame::Objects | testgame::Rooms)) << g_RunnerData.data.Error();
        m_room = Room_Data(0);
        ASSERT_NE(m_room, nullptr);
    }
    // The rooms are shut down first, while the data file they were read from is still loaded.
    void TearDown() override
    {
        Room_Shutdown();
        testgame::Remove();
    }
    CLayer* LayerNamed(const char* name) { return Layer_FindByName(m_room, name); }

    EngineReset m_reset;
    ConsoleCapture m_console;
    std::vector<uint8_t> m_file;
    CRoom* m_room = nullptr;
};
} // namespace

TEST_F(RoomBuiltins, TheInfoDescribesTheRoomItsViewsLayersElementsAndInstances)
{
    // A data block and both layer scripts, which the file does not hold.
    CLayer* assets = LayerNamed("assets");
    ASSERT_NE(assets, nullptr);
    // The block joins the "assets" layer after the elements from the file and is expected in that
    // layer's element list; its id is kept so that it can be recognised there.
    const int32_t blockId =
        Layer_AddElement(m_room, assets, Layer_NewElement(LAYER_ELEMENT_TILE_BLOCK), false);
    int32_t existsIndex = -1;
    BuiltinFunction exists = nullptr;
    ASSERT_TRUE(Code_Function_Find("room_exists", &existsIndex));
    Code_Function_GetEntry(existsIndex, nullptr, &exists, nullptr);
    // The two forms a layer script can take: a script id as a plain number, and a method wrapping
    // a built-in. The description turns both into a number, 100003 for the first and the
    // built-in's index in the function table for the second.
    const RValue begin = R(100003), end = NewNativeMethod(exists);
    Layer_SetBeginScript(assets, &begin);
    Layer_SetEndScript(assets, &end);

    const RValue info = Call("room_get_info", {RValue::MakeRef(kRoomRefRoom, 0)});
    // The complete set of names is compared, so a member too many fails just as a missing one
    // does.
    EXPECT_EQ(RoomInfoKeys(info),
              RoomSorted({"width", "height", "persistent", "colour", "creationCode", "physicsWorld",
                          "physicsGravityX", "physicsGravityY", "physicsPixToMeters", "enableViews",
                          "clearDisplayBuffer", "clearViewportBackground", "views", "layers", "instances"}));
    EXPECT_EQ(RoomNum(RoomMember(info, "width")), 800);
    EXPECT_EQ(RoomMember(info, "persistent").Kind(), VALUE_BOOL);
    EXPECT_EQ(RoomNum(RoomMember(info, "colour")), 0x123456);
    EXPECT_EQ(RoomNum(RoomMember(info, "creationCode")), -1);
    EXPECT_EQ(RoomNum(RoomMember(info, "physicsGravityX")), 3) << "the loader rounds toward zero";
    EXPECT_EQ(RoomNum(RoomMember(info, "physicsGravityY")), -2);
    EXPECT_EQ(RoomNum(RoomMember(info, "physicsPixToMeters")), 0.25);

    // Views: all eight in order; the followed object is an object or, from 100000 on, an instance.
    const RValue& views = RoomMember(info, "views");
    ASSERT_EQ(RoomLength(views), 8);
    const std::vector<std::string> viewKeys =
        RoomSorted({"visible", "xview", "yview", "wview", "hview", "xport", "yport", "wport", "hport",
                    "hborder", "vborder", "hspeed", "vspeed", "object", "cameraID"});
    for (int32_t i = 0; i < 8; ++i)
    {
        const RValue& view = RoomItem(views, i);
        EXPECT_EQ(RoomInfoKeys(view), viewKeys) << i;
        EXPECT_EQ(RoomNum(RoomMember(view, "xview")), 10 * i);
        EXPECT_EQ(RoomNum(RoomMember(view, "wport")), 100 + i);
        EXPECT_EQ(RoomNum(RoomMember(view, "hborder")), i);
        EXPECT_EQ(RoomNum(RoomMember(view, "vspeed")), 2 * i);
        // Camera ids are handed out while the room loads, so the expected value is read from the
        // room instead of being written here.
        EXPECT_EQ(RoomNum(RoomMember(view, "cameraID")), m_room->m_views[i].cameraID);
        EXPECT_EQ(RoomNum(RoomMember(view, "visible")), i == 0 ? 1 : 0);
    }
    // Comparing v64 checks the type and the index of the reference together. An index of 0 gives
    // an object, 100001 an instance, and the default -1 is below 100000 and so stays an object
    // reference.
    EXPECT_EQ(RoomMember(RoomItem(views, 0), "object").v64, RValue::MakeRef(kRoomRefObject, 0).v64);
    EXPECT_EQ(RoomMember(RoomItem(views, 1), "object").v64, RValue::MakeRef(kRoomRefInstance, 100001).v64);
    EXPECT_EQ(RoomMember(RoomItem(views, 2), "object").v64, RValue::MakeRef(kRoomRefObject, -1).v64);

    // Layers in the room's order (ascending depth), each with its elements in the layer's order.
    const RValue& layers = RoomMember(info, "layers");
    ASSERT_EQ(RoomLength(layers), 5);
    const std::vector<std::string> layerKeys = {"id",
                                                "name",
                                                "depth",
                                                "xoffset",
                                                "yoffset",
                                                "hspeed",
                                                "vspeed",
                                                "visible",
                                                "beginScript",
                                                "endScript",
                                                "effect",
                                                "effectEnabled",
                                                "effectToBeEnabled",
                                                "shaderID",
                                                "elements"};
    int32_t at = 0;
    // The room's linked list and the described array are walked side by side, with `at` as the
    // array index. The room itself supplies the expected ids, types and counts, so the added tile
    // block is covered as well.
    for (const CLayer* layer = m_room->m_firstLayer; layer != nullptr; layer = layer->next, ++at)
    {
        const RValue& l = RoomItem(layers, at);
        SCOPED_TRACE(layer->name);
        std::vector<std::string> keys = layerKeys;
        // The "effectInfo" member is there only on a layer that has an effect description; on the
        // others even its name must be absent.
        if (layer->effectInfo != nullptr) keys.push_back("effectInfo");
        EXPECT_EQ(RoomInfoKeys(l), RoomSorted(keys));
        EXPECT_EQ(TextOf(RoomMember(l, "name")), layer->name);
        EXPECT_EQ(RoomNum(RoomMember(l, "id")), layer->id);
        const RValue& elements = RoomMember(l, "elements");
        ASSERT_EQ(RoomLength(elements), layer->elementCount);
        int32_t k = 0;
        for (const CLayerElement* e = layer->firstElement; e != nullptr; e = e->next, ++k)
        {
            EXPECT_EQ(RoomNum(RoomMember(RoomItem(elements, k), "id")), e->id);
            EXPECT_EQ(RoomNum(RoomMember(RoomItem(elements, k), "type")), e->type);
        }
    }
    const std::vector<std::string> names = {"fx", "tiles", "assets", "inst", "bg"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(TextOf(RoomMember(RoomItem(layers, i), "name")), names[static_cast<size_t>(i)]);
    // The "assets" layer is third in depth order, at index 2. A layer without a script reports -1,
    // as the tilemap layer next to it shows.
    EXPECT_EQ(RoomNum(RoomMember(RoomItem(layers, 2), "beginScript")), 100003);
    EXPECT_EQ(RoomNum(RoomMember(RoomItem(layers, 2), "endScript")), existsIndex);
    EXPECT_EQ(RoomNum(RoomMember(RoomItem(layers, 1), "beginScript")), -1);
    // This member is separate from "effectInfo": it reads -1 here even though the same layer
    // describes its effect below.
    EXPECT_EQ(RoomNum(RoomMember(RoomItem(layers, 0), "effect")), -1);

    const RValue& effect = RoomMember(RoomItem(layers, 0), "effectInfo");
    EXPECT_EQ(RoomInfoKeys(effect), RoomSorted({"name", "singleLayerOnly", "effectParams"}));
    EXPECT_EQ(TextOf(RoomMember(effect, "name")), "_filter_wave");
    EXPECT_EQ(RoomNum(RoomMember(effect, "singleLayerOnly")), 0)
        << "an effect layer's effect is not single-layer";
    const RValue& params = RoomMember(effect, "effectParams");
    ASSERT_EQ(RoomLength(params), 2);
    EXPECT_EQ(RoomInfoKeys(RoomItem(params, 0)), RoomSorted({"name", "values"}));
    EXPECT_EQ(TextOf(RoomMember(RoomItem(params, 0), "name")), "strength");
    // The missing quotes show that the value was turned into a number; the second parameter keeps
    // its quotes because it stays a string. Each value sits in an array, even when there is only
    // one.
    EXPECT_EQ(TextOf(RoomMember(RoomItem(params, 0), "values")), "[ 0.25 ]");
    EXPECT_EQ(TextOf(RoomMember(RoomItem(params, 1), "values")), "[ \"spr_noise\" ]");

    // Every element kind with the members of its kind.
    struct Kind
    {
        int32_t type;
        std::vector<std::string> keys; // besides "id" and "type"
    } kinds[] = {
        {LAYER_ELEMENT_BACKGROUND,
         {"name", "visible", "sprite_index", "htiled", "vtiled", "xscale", "yscale", "stretch", "blendColour",
          "blendAlpha", "image_index", "image_speed", "speed_type"}},
        {LAYER_ELEMENT_INSTANCE, {"inst_id"}},
        {LAYER_ELEMENT_TILE_BLOCK, {}},
        {LAYER_ELEMENT_SPRITE,
         {"name", "sprite_index", "image_index", "image_speed", "speed_type", "image_xscale", "image_yscale",
          "image_angle", "image_blend", "image_alpha", "x", "y"}},
        {LAYER_ELEMENT_TILEMAP, {"name", "x", "y", "width", "height", "data_mask", "tileset_index", "tiles"}},
        {LAYER_ELEMENT_PARTICLE, {"name", "x", "y", "ps", "xscale", "yscale", "angle", "blend", "alpha"}},
        {LAYER_ELEMENT_TILE,
         {"visible", "sprite_index", "x", "y", "width", "height", "image_xscale", "image_yscale",
          "image_angle", "image_blend", "image_alpha", "xo", "yo"}},
        {LAYER_ELEMENT_SEQUENCE,
         {"name", "seq_id", "image_speed", "speedType", "image_xscale", "image_yscale", "image_angle",
          "image_blend", "image_alpha", "x", "y", "head_position"}},
        {LAYER_ELEMENT_TEXT,
         {"name", "x", "y", "font_index", "xscale", "yscale", "angle", "blend", "alpha", "xorigin", "yorigin",
          "text", "h_align", "v_align", "char_spacing", "line_spacing", "frame_width", "frame_height",
          "wrap"}},
    };
    // Searches the layers in order and returns the first element of the given type, which is
    // enough because the checks need just one element of each kind. The result refers into `info`,
    // or to a static placeholder after a recorded failure.
    auto elementOf = [&](int32_t type) -> const RValue&
    {
        static const RValue missing;
        for (int32_t i = 0; i < RoomLength(layers); ++i)
        {
            const RValue& elements = RoomMember(RoomItem(layers, i), "elements");
            for (int32_t k = 0; k < RoomLength(elements); ++k)
                if (RoomNum(RoomMember(RoomItem(elements, k), "type")) == type) return RoomItem(elements, k);
        }
        ADD_FAILURE() << "no element of type " << type;
        return missing;
    };
    // "id" and "type" are added here because every element has them. The tile block lists nothing
    // else, so those two must be its only members.
    for (const Kind& kind : kinds)
    {
        std::vector<std::string> keys = kind.keys;
        keys.insert(keys.end(), {"id", "type"});
        EXPECT_EQ(RoomInfoKeys(elementOf(kind.type)), RoomSorted(keys)) << "type " << kind.type;
    }
    EXPECT_EQ(RoomNum(RoomMember(elementOf(LAYER_ELEMENT_TILE_BLOCK), "id")), blockId);
    EXPECT_EQ(RoomMember(elementOf(LAYER_ELEMENT_BACKGROUND), "sprite_index").v64,
              RValue::MakeRef(kRoomRefSprite, 5).v64);
    // The blend colour is the low 24 bits of the 0x00FF0000 in the file; the top byte is not part
    // of it.
    EXPECT_EQ(RoomNum(RoomMember(elementOf(LAYER_ELEMENT_BACKGROUND), "blendColour")), 0xFF0000);
    EXPECT_EQ(RoomMember(elementOf(LAYER_ELEMENT_INSTANCE), "inst_id").v64,
              RValue::MakeRef(kRoomRefInstance, 100001).v64);
    EXPECT_EQ(TextOf(RoomMember(elementOf(LAYER_ELEMENT_SPRITE), "name")), "spr_elem");
    EXPECT_EQ(RoomNum(RoomMember(elementOf(LAYER_ELEMENT_SPRITE), "image_alpha")), 1);
    EXPECT_EQ(RoomNum(RoomMember(elementOf(LAYER_ELEMENT_SPRITE), "image_blend")), 0x00FF00);
    EXPECT_EQ(RoomNum(RoomMember(elementOf(LAYER_ELEMENT_TILE), "xo")), 16);
    EXPECT_EQ(RoomNum(RoomMember(elementOf(LAYER_ELEMENT_SEQUENCE), "head_position")), 12);
    EXPECT_EQ(RoomNum(RoomMember(elementOf(LAYER_ELEMENT_PARTICLE), "angle")), 45);
    EXPECT_EQ(TextOf(RoomMember(elementOf(LAYER_ELEMENT_TEXT), "text")), "hello");
    EXPECT_EQ(RoomNum(RoomMember(elementOf(LAYER_ELEMENT_TEXT), "h_align")), 1);
    EXPECT_EQ(RoomNum(RoomMember(elementOf(LAYER_ELEMENT_TEXT), "v_align")), 2);
    EXPECT_EQ(RoomMember(elementOf(LAYER_ELEMENT_TEXT), "wrap").Kind(), VALUE_BOOL);

    // The tiles, decoded: the overshooting run fills the two cells left and no more.
    const RValue& tilemap = elementOf(LAYER_ELEMENT_TILEMAP);
    EXPECT_EQ(RoomMember(tilemap, "tileset_index").v64, RValue::MakeRef(kRoomRefTileset, 2).v64);
    const RValue& tiles = RoomMember(tilemap, "tiles");
    ASSERT_EQ(RoomLength(tiles), 6);
    // The packed bytes unroll like this: 2 announces two words as they stand, 5 and 6. In 0x81 the
    // top bit marks a repeat and the low bits 1 mean twice, giving 7, 7. In 0x83 the low bits 3
    // mean four times 9, but 3 x 2 cells leave room for only two of them.
    const int64_t expected[] = {5, 6, 7, 7, 9, 9};
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(RoomItem(tiles, i).Kind(), VALUE_INT64) << i;
        EXPECT_EQ(RoomItem(tiles, i).v64, expected[i]) << i;
    }

    // Instances in entry order.
    const RValue& instances = RoomMember(info, "instances");
    ASSERT_EQ(RoomLength(instances), 2);
    const RValue& first = RoomItem(instances, 0);
    EXPECT_EQ(RoomInfoKeys(first),
              RoomSorted({"x", "y", "object_index", "creation_code", "pre_creation_code", "xscale", "yscale",
                          "image_speed", "image_index", "colour", "angle", "id"}));
    EXPECT_EQ(RoomNum(RoomMember(first, "y")), 48);
    // The object is given by name, not by index. The second entry asks for object 7, which does
    // not exist, so its member is there but holds undefined.
    EXPECT_EQ(TextOf(RoomMember(first, "object_index")), "obj_player");
    EXPECT_EQ(RoomNum(RoomMember(first, "xscale")), 2);
    EXPECT_EQ(RoomNum(RoomMember(first, "angle")), 90);
    EXPECT_EQ(RoomNum(RoomMember(first, "creation_code")), -1);
    EXPECT_EQ(RoomMember(first, "id").v64, RValue::MakeRef(kRoomRefInstance, 100001).v64);
    EXPECT_EQ(TextOf(RoomMember(RoomItem(instances, 1), "object_index")), "<undefined>");
}

TEST_F(RoomBuiltins, TheInfoFlagsLeaveOutWhatTheyTurnOff)
{
    const RValue room = RValue::MakeRef(kRoomRefRoom, 0);
    const RValue no = qfl::Bool(false), yes = qfl::Bool(true);
    struct Case
    {
        // The flags after the room stand for views, instances, layers, layer elements and tiles,
        // in that order, and one that is left out counts as true. The bools below follow another
        // order, with layers ahead of instances. In the third case, for instance, the arguments
        // yes, yes, no switch off the layers.
        std::vector<RValue> args;
        bool views, layers, instances, elements, tiles;
    } cases[] = {
        {{room, no}, false, true, true, true, true},
        {{room, yes, no}, true, true, false, true, true},
        {{room, yes, yes, no}, true, false, true, false, false},
        {{room, yes, yes, yes, no}, true, true, true, false, false},
        {{room, yes, yes, yes, yes, no}, true, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        // Each case has a different number of arguments, from 2 to 6, so the count is enough to
        // name the failing one.
        SCOPED_TRACE(c.args.size());
        const RValue info = Call("room_get_info", c.args);
        ASSERT_EQ(info.Kind(), VALUE_OBJECT);
        EXPECT_EQ(info.pObj->FindMember("views") != nullptr, c.views);
        EXPECT_EQ(info.pObj->FindMember("layers") != nullptr, c.layers);
        EXPECT_EQ(info.pObj->FindMember("instances") != nullptr, c.instances);
        // Without layers there is nowhere to look for elements or tiles, so those two columns of
        // the third case are not checked.
        if (!c.layers) continue;
        const RValue& tiles = RoomItem(RoomMember(info, "layers"), 1); // the tilemap layer
        EXPECT_EQ(tiles.pObj->FindMember("elements") != nullptr, c.elements);
        if (c.elements)
        {
            EXPECT_EQ(RoomItem(RoomMember(tiles, "elements"), 0).pObj->FindMember("tiles") != nullptr,
                      c.tiles);
        }
    }
    // No room: the result stays undefined.
    EXPECT_EQ(Call("room_get_info", {R(1)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(RoomBuiltins, SettingsAndViews)
{
    const RValue room = RValue::MakeRef(kRoomRefRoom, 0);
    Call("room_set_width", {room, R(1024)});
    Call("room_set_height", {room, R(768)});
    Call("room_set_persistent", {room, qfl::Bool(false)});
    Call("room_set_background_colour", {room, R(0xABCDEF), qfl::Bool(false)});
    Call("room_set_view_enabled", {room, qfl::Bool(true)});
    Call("room_set_viewport", {room, R(2), qfl::Bool(true), R(1), R(2), R(3), R(4)});
    // Views run from 0 to 7, so 8 is one past the end. The call must change nothing and raise no
    // error, and the read of view 8 below gives zeros.
    Call("room_set_viewport", {room, R(8), qfl::Bool(true), R(9), R(9), R(9), R(9)});
    Call("room_set_camera", {room, R(3), R(42)});
    EXPECT_EQ(m_room->m_width, 1024);
    EXPECT_EQ(m_room->m_height, 768);
    EXPECT_FALSE(m_room->m_persistent);
    EXPECT_EQ(m_room->m_colour, 0xABCDEFu);
    EXPECT_FALSE(m_room->m_showColour);
    EXPECT_TRUE(m_room->m_enableViews);

    struct Case
    {
        // Results are compared as text, so numbers, arrays and undefined fit in one table. A
        // viewport reads as its visible flag followed by the four numbers that were set, hence "[
        // 1,1,2,3,4 ]" for view 2. A missing room or view gives zeros for a viewport and -1 for a
        // camera.
        const char* builtin;
        std::vector<RValue> args;
        const char* result;
    } cases[] = {
        {"room_get_viewport", {room, R(2)}, "[ 1,1,2,3,4 ]"},
        {"room_get_viewport", {room, R(8)}, "[ 0,0,0,0,0 ]"},
        {"room_get_viewport", {R(1), R(0)}, "[ 0,0,0,0,0 ]"},
        {"room_get_camera", {room, R(3)}, "42"},
        {"room_get_camera", {room, R(-1)}, "-1"},
        {"room_get_camera", {R(1), R(0)}, "-1"},
        {"room_exists", {room}, "1"},
        {"room_exists", {R(1)}, "0"},
        {"room_exists", {R(99)}, "0"},
        {"room_exists", {RValue::MakeRef(kRoomRefSprite, 0)}, "0"},
        {"room_get_name", {room}, "rm_info"},
        {"room_get_name", {R(99)}, "<undefined>"},
    };
    for (Case& c : cases)
        EXPECT_EQ(TextOf(Call(c.builtin, c.args)), c.result) << c.builtin << " " << TextOf(c.args[0]);
    // A setter raises an error for a number beyond the table, whereas room_exists above quietly
    // answers 0 for the same 99. The maximum of 2 counts the empty slot.
    EXPECT_EQ(ErrorOfCall("room_set_width", {R(99), R(1)}),
              "room_set_width argument 1 invalid reference to (room) - requested 99 max is 2");
}

TEST_F(RoomBuiltins, NewRoomsCopiesAndInstanceEntries)
{
    // The new room takes index 2 behind the empty slot 1 instead of filling it, and its name
    // carries that index.
    const RValue newRoom = Call("room_add");
    EXPECT_EQ(newRoom.Kind(), VALUE_REAL);
    EXPECT_EQ(TextOf(Call("room_get_name", {newRoom})), "__newroom2");

    const RValue copy = Call("room_duplicate", {RValue::MakeRef(kRoomRefRoom, 0)});
    ASSERT_EQ(copy.Kind(), VALUE_REAL);
    const CRoom* duplicate = Room_Data(static_cast<int32_t>(copy.val));
    ASSERT_NE(duplicate, nullptr);
    // The count makes sure that the check inside the loop really ran: a copy without any cameras
    // would otherwise pass.
    int32_t cameras = 0;
    for (const CRoomView& view : duplicate->m_views)
        if (const CCamera* camera = CCameraManager::GetCamera(view.cameraID))
        {
            ++cameras;
            EXPECT_FALSE(camera->madeForRoom) << "the copy's cameras are the asset's, not a running room's";
        }
    EXPECT_EQ(cameras, 8);
    // The copy owns its tiles unpacked; its description reads them as they are.
    const RValue copyInfo = Call("room_get_info", {copy});
    // The tilemap layer is second in depth order and holds the tilemap as its only element. The
    // original reads its tiles from the packed bytes, and the copy must describe the same six
    // cells.
    const RValue& copyTilemap = RoomItem(RoomMember(RoomItem(RoomMember(copyInfo, "layers"), 1), "elements"), 0);
    EXPECT_EQ(TextOf(RoomMember(copyTilemap, "tiles")), "[ 5,6,7,7,9,9 ]");
    EXPECT_EQ(Call("room_duplicate", {R(1)}).val, -1);

    // Instance entries: added with the next id; on no room an instance reference of -1.
    const RValue entry = Call("room_instance_add", {RValue::MakeRef(kRoomRefRoom, 0), R(5.9), R(6), R(0)});
    EXPECT_EQ(entry.Kind(), VALUE_REF);
    ASSERT_EQ(m_room->m_instanceEntries.size(), 3u);
    // The length is asserted first because the new entry is read at index 2, after the two from
    // the file. The position is cut to a whole number, so 5.9 is stored as 5, not 6.
    const RoomInstanceEntry added = Room_ReadInstanceEntry(m_room->m_instanceEntries[2]);
    EXPECT_EQ(entry.v64, RValue::MakeRef(kRoomRefInstance, added.id).v64);
    EXPECT_EQ(added.x, 5);
    EXPECT_EQ(Call("room_instance_add", {R(1), R(0), R(0), R(0)}).v64,
              RValue::MakeRef(kRoomRefInstance, -1).v64);
    Call("room_instance_clear", {RValue::MakeRef(kRoomRefRoom, 0)});
    // The list must still be there with length 0; if the member were missing, RoomLength would
    // give -1. The room is passed as the plain number 0 here, which works as well as a reference.
    EXPECT_EQ(RoomLength(RoomMember(Call("room_get_info", {R(0)}), "instances")), 0);

    // Slot 1 holds no room, so there is nothing to assign to and the call raises an error. The new
    // room does exist, and it takes over the width of 800 from room 0.
    EXPECT_EQ(ErrorOfCall("room_assign", {R(1), R(0)}), "Error assigning a room.");
    EXPECT_EQ(ErrorOfCall("room_assign", {newRoom, R(0)}), "");
    EXPECT_EQ(Room_Data(static_cast<int32_t>(newRoom.val))->m_width, 800);
}
