// A room's layers from the ROOM chunk, the running room's copies of them, and packed tile words.
#include <gtest/gtest.h>

#include "EngineReset.h"
#include "TestGame.h"

#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "DataFile/DataFileWriter.h"
#include "ConsoleCapture.h"
#include "LayerLists.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"
#include "Room/Layer_Wrapper.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Load.h"

using datafile::RoomEntry;
using datafile::RoomLayer;

namespace
{

// Each test describes rooms with the datafile structs, builds a game file from them and loads it
// through the runner. The image is a member and not a local of Load, so it is still there when a
// test follows the pointers that loaded layers keep into the file.
class RoomLayers : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(testgame::Install(testgame::Rooms));
    }
    void TearDown() override { testgame::Remove(); }

    // Returns the loader's verdict, so a test can also expect a refusal and then read the reason
    // with Error(). Room 0 is the only entry in the room order, even when more rooms are given.
    bool Load(const std::vector<std::optional<RoomEntry>>& rooms)
    {
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        game.header->roomOrder = {0};
        game.rooms = rooms;
        m_file = datafile::Build(game, 17);
        return datafile::LoadGameFile(m_file);
    }
    std::string Error() const { return g_RunnerData.data.Error(); }

    std::vector<uint8_t> m_file;
    ConsoleCapture m_console;
    // Members are destroyed in reverse order, so the reset runs while the console capture and the
    // file bytes still exist.
    EngineReset m_reset;
};

// Fields not set here keep their defaults; tests change them on the returned entry.
RoomEntry Room(std::vector<RoomLayer> layers)
{
    RoomEntry r;
    r.name = "rm";
    r.layers = std::move(layers);
    return r;
}

// Fills only what every layer has. The caller then sets the part that belongs to the type:
// background for 1, instances for 2, assets for 3, tilemap for 4; type 5 has no elements, and 6 is
// used with effectType.
RoomLayer Layer(const char* name, int32_t id, int32_t type, int32_t depth)
{
    RoomLayer l;
    l.name = name;
    l.id = id;
    l.type = type;
    l.depth = depth;
    return l;
}

datafile::RoomSprite Sprite(const char* name, int32_t index)
{
    datafile::RoomSprite s;
    s.name = name;
    s.spriteIndex = index;
    return s;
}

// Builds tile data by hand, so tests can make streams that end too early or run too long.
// Packed({0xA}, {0x83, -1}) gives the bytes 83 0A 00 00 00. There must be at least as many words
// as negative controls, since the word iterator is not checked against the end.
std::vector<uint8_t> Packed(std::initializer_list<uint32_t> words, std::initializer_list<int> controls)
{
    // Control bytes and words in the order given: a negative control marks where a word goes.
    std::vector<uint8_t> out;
    auto w = words.begin();
    for (int c : controls)
    {
        if (c >= 0)
            out.push_back(static_cast<uint8_t>(c));
        else
        {
            // Words are stored low byte first.
            for (int k = 0; k < 4; ++k)
                out.push_back(static_cast<uint8_t>(*w >> (8 * k)));
            ++w;
        }
    }
    return out;
}
} // namespace

// Loads one room with a layer of each type from 1 to 6 and checks how every kind of record turns
// into list elements. The layers are given in descending depth, so a list kept in data order would
// fail.
TEST_F(RoomLayers, EveryLayerTypeGivesItsRecords)
{
    RoomLayer background = Layer("Background", 10, 1, 300);
    background.background.spriteIndex = 4;
    background.background.htiled = 1;
    // The top byte is the alpha, 0x80 / 255, and the low 24 bits are the blend colour; the checks
    // below expect them split.
    background.background.colour = 0x80112233;
    background.background.imageSpeed = 2;
    RoomLayer instances = Layer("Instances", 11, 2, 200);
    instances.instances = {100001, 100002};
    RoomLayer assets = Layer("Assets", 12, 3, 100);
    datafile::RoomLegacyTile tile;
    tile.x = 32;
    tile.tileset = 2;
    tile.sourceX = 16;
    tile.colour = 0xFF00FF00;
    datafile::RoomSequence sequence;
    sequence.name = "seq";
    sequence.sequenceIndex = 3;
    sequence.headPosition = 5;
    datafile::RoomParticle particle;
    particle.name = "ps";
    particle.systemIndex = 1;
    datafile::RoomText text;
    text.name = "txt";
    text.text = "Hello";
    text.alignment = 0x0102;
    datafile::RoomSprite a = Sprite("A", 1);
    a.imageIndex = 2;
    assets.assets.tiles = std::vector{tile};
    assets.assets.sprites = std::vector{a, Sprite("B", 2)};
    assets.assets.sequences = std::vector{sequence};
    assets.assets.particles = std::vector{particle};
    assets.assets.texts = std::vector{text};
    RoomLayer tilemap = Layer("Tiles", 13, 4, 50);
    // Tileset 7, then 4 x 2 cells, which is why eight words are packed.
    tilemap.tilemap = {7, 4, 2, datafile::PackTiles({1, 1, 1, 1, 2, 3, 4, 5})};
    RoomLayer other = Layer("Other", 14, 5, 40);
    RoomLayer effect = Layer("Effect", 15, 6, 30);
    effect.effectType = "_filter_tintfilter";

    ASSERT_TRUE(Load({Room({background, instances, assets, tilemap, other, effect})})) << Error();
    const CRoom* room = Room_Data(0);
    const std::vector<CLayer*> layers = LayersOf(*room);
    ASSERT_EQ(layers.size(), 6u);
    // The list runs by ascending depth: Effect at 30 is first and Background at 300 last, the
    // reverse of the order in the data.
    EXPECT_STREQ(layers[0]->name, "Effect");
    EXPECT_STREQ(layers[5]->name, "Background");

    const CLayer* bg = layers[5];
    EXPECT_EQ(bg->id, 10);
    EXPECT_EQ(bg->depth, 300);
    ASSERT_EQ(bg->elementCount, 1);
    const auto* bgElement = static_cast<const CLayerBackgroundElement*>(bg->firstElement);
    EXPECT_EQ(bgElement->type, LAYER_ELEMENT_BACKGROUND);
    EXPECT_EQ(bgElement->id, 0) << "the first element id is 0";
    // EXPECT_EQ on two char pointers compares addresses, so the element must share the layer's
    // name string and not hold an equal copy.
    EXPECT_EQ(bgElement->name, bg->name);
    ASSERT_NE(bgElement->background, nullptr);
    EXPECT_EQ(bgElement->background->sprite_index, 4);
    EXPECT_TRUE(bgElement->background->htiled);
    EXPECT_EQ(bgElement->background->blendColour, 0x112233);
    EXPECT_FLOAT_EQ(bgElement->background->blendAlpha, 128.0f / 255.0f);
    EXPECT_EQ(bgElement->background->image_speed, 2.0f);

    const std::vector<CLayerElement*> inst = ElementsOf(layers[4]);
    ASSERT_EQ(inst.size(), 2u);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(inst[0])->inst_id, 100002) << "reverse data order";
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(inst[1])->inst_id, 100001);
    // The loaded room knows only the ids; no instance is attached to the element.
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(inst[0])->instance, nullptr);

    // Each record becomes an element, the newest first: texts, particles, sequences, B, A, tiles.
    const std::vector<CLayerElement*> asset = ElementsOf(layers[3]);
    ASSERT_EQ(asset.size(), 6u);
    const int32_t kinds[] = {LAYER_ELEMENT_TEXT,   LAYER_ELEMENT_PARTICLE, LAYER_ELEMENT_SEQUENCE,
                             LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_SPRITE,   LAYER_ELEMENT_TILE};
    for (size_t i = 0; i < asset.size(); ++i)
        EXPECT_EQ(asset[i]->type, kinds[i]) << i;
    EXPECT_STREQ(asset[3]->name, "B");
    const auto* spriteA = static_cast<const CLayerSpriteElement*>(asset[4]);
    EXPECT_STREQ(spriteA->name, "A");
    EXPECT_EQ(spriteA->image_index, 2.0f);
    // The sprite's start image, 2, goes into both image_index and headPosition.
    EXPECT_EQ(spriteA->headPosition, 2.0f);
    const auto* t = static_cast<const CLayerTileElement*>(asset[5]);
    EXPECT_TRUE(t->visible);
    EXPECT_EQ(t->x, 32.0f);
    // A legacy tile keeps its tileset index in sprite_index and its source position in xo.
    EXPECT_EQ(t->sprite_index, 2);
    EXPECT_EQ(t->xo, 16);
    // 0xFF00FF00 splits like the background colour: 0x00FF00 for the blend and 0xFF / 255 = 1 for
    // the alpha.
    EXPECT_EQ(t->image_blend, 0x00FF00);
    EXPECT_EQ(t->image_alpha, 1.0f);
    EXPECT_EQ(t->name, nullptr);
    EXPECT_EQ(static_cast<const CLayerSequenceElement*>(asset[2])->head_position, 5.0f);
    EXPECT_EQ(static_cast<const CLayerSequenceElement*>(asset[2])->seq_id, 3);
    // The record names system 1, yet systemID stays -1 after loading, so the element is not tied
    // to a particle system here.
    EXPECT_EQ(static_cast<const CLayerParticleElement*>(asset[1])->systemID, -1);
    const auto* txt = static_cast<const CLayerTextElement*>(asset[0]);
    EXPECT_STREQ(txt->text, "Hello");
    // The text is not copied: the element points into the loaded file, so the file data must
    // outlive the room.
    EXPECT_TRUE(WAD_Contains(txt->text));
    EXPECT_EQ(txt->alignment, 0x0102);

    const auto* map = static_cast<const CLayerTilemapElement*>(layers[2]->firstElement);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->tileset_index, 7);
    EXPECT_EQ(map->width, 4);
    EXPECT_EQ(map->height, 2);
    EXPECT_TRUE(WAD_Contains(map->tiles)) << "the template keeps the packed words in the file";

    EXPECT_EQ(layers[1]->elementCount, 0) << "type 5 makes a layer without elements";
    ASSERT_NE(layers[0]->effectInfo, nullptr);
    // False for a layer of type 6. An effect on a layer of another type gives true, as
    // EffectRowsOfOneNameMakeOneParameter checks with type 5.
    EXPECT_FALSE(layers[0]->effectInfo->singleLayerOnly);
    EXPECT_STREQ(layers[0]->effectInfo->name, "_filter_tintfilter");
}

// The first room has a layer and a sequence but flags of 0x10001, and must load with neither. The
// second has no instances, and its raw entry is read to see what stands for the empty list.
TEST_F(RoomLayers, OlderEntriesAndEmptyInstanceLists)
{
    RoomEntry old = Room({Layer("L", 1, 1, 0)});
    old.flags = 0x10001;
    old.sequences = {0};
    RoomEntry empty = Room({});
    ASSERT_TRUE(Load({old, empty})) << Error();
    EXPECT_EQ(Room_Data(0)->m_layerCount, 0);
    EXPECT_TRUE(Room_Data(0)->m_sequenceElements.empty());

    uint32_t word;
    // m_dataEntry is an offset from the file's base, and the list's word lies 48 bytes into the
    // entry. memcpy reads it without needing the address to be aligned.
    std::memcpy(&word, g_RunnerData.data.Base() + Room_Data(1)->m_dataEntry + 48, 4);
    EXPECT_EQ(word, 0u) << "an empty instance list leaves 0 in the entry";
}

// Instance records are not turned into objects at load: the room keeps pointers to them in the
// file and Room_ReadInstanceEntry reads them on demand.
TEST_F(RoomLayers, InstanceRecordsStayInTheFileWithCodeTableIndices)
{
    RoomEntry r = Room({});
    r.instances.resize(2);
    // Only the second record gets creation code; the first keeps its default, which must still
    // read as -1 after the load.
    r.instances[1].creationCode = 3;
    ASSERT_TRUE(Load({r})) << Error();
    const CRoom* room = Room_Data(0);
    ASSERT_EQ(room->m_instanceEntries.size(), 2u);
    EXPECT_TRUE(WAD_Contains(room->m_instanceEntries[0]));
    EXPECT_EQ(Room_ReadInstanceEntry(room->m_instanceEntries[0]).creationCode, -1);
    // Code index 3 became the code-table slot made for it, in the record itself.
    const int32_t slot = Room_ReadInstanceEntry(room->m_instanceEntries[1]).creationCode;
    // The slot depends on what else is in the code table, so only its range is checked.
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, g_CodeTable.count);
    EXPECT_EQ(Room_ReadInstanceEntry(room->m_instanceEntries[1]).preCreationCode, -1);
}

// The name is matched with regard to case and not only at its start. "ui_gui_layer_top" has
// "gui_layer" in the middle and counts as GUI. "gui_gui_layer" contains that text as well, so the
// longer match must win. "GUI_layer" stays in the room pass.
TEST_F(RoomLayers, PassMasksFollowTheName)
{
    ASSERT_TRUE(Load({Room({Layer("ui_gui_layer_top", 1, 5, 0), Layer("gui_gui_layer", 2, 5, 1),
                            Layer("GUI_layer", 3, 5, 2)})}))
        << Error();
    const std::vector<CLayer*> layers = LayersOf(*Room_Data(0));
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0]->passMask, LAYER_PASS_GUI);
    EXPECT_EQ(layers[1]->passMask, LAYER_PASS_GUI_GUI);
    EXPECT_EQ(layers[2]->passMask, LAYER_PASS_ROOM);
}

TEST_F(RoomLayers, EffectRowsOfOneNameMakeOneParameter)
{
    RoomLayer l = Layer("fx", 1, 5, 0);
    l.effectType = "_filter_colourise";
    // A row is a type, a name and a value text. The two rows named A are joined into one parameter
    // of 2 x 4 floats.
    l.params = {{1, "A", "#FF0000FF"}, {1, "A", "#00FF00FF"}, {0, "B", "0.5"}, {2, "C", "noise.png"},
                {2, "D", std::nullopt}};
    ASSERT_TRUE(Load({Room({l})})) << Error();
    const CLayerEffectInfo* info = Room_Data(0)->m_firstLayer->effectInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->singleLayerOnly);
    ASSERT_EQ(info->paramCount, 2) << "the .png sampler and the row without a value are dropped";
    EXPECT_STREQ(info->effectParams[0].name, "A");
    EXPECT_EQ(info->effectParams[0].type, LAYER_EFFECT_FLOAT);
    ASSERT_EQ(info->effectParams[0].count, 8);
    const float* a = static_cast<const float*>(info->effectParams[0].values);
    // Each colour gives four floats, read from its last pair of digits to its first: "#00FF00FF"
    // becomes FF, 00, FF, 00, so 1, 0, 1, 0. "#FF0000FF" reads the same in both directions, so
    // only the second row tests the order.
    const float expected[] = {1, 0, 0, 1, 1, 0, 1, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(a[i], expected[i]) << i;
    EXPECT_STREQ(info->effectParams[1].name, "B");
    ASSERT_EQ(info->effectParams[1].count, 1);
    EXPECT_FLOAT_EQ(static_cast<const float*>(info->effectParams[1].values)[0], 0.5f);
}

// The loader must reject tilemap sizes that the stored bytes cannot support, and leave a message
// that names the reason.
TEST_F(RoomLayers, BadLayerDataFailsTheLoadWithTheReason)
{
    struct Case
    {
        const char* what;
        RoomLayer layer;
        // A part of the expected message; the rest of the text may vary.
        const char* error;
    };
    RoomLayer huge = Layer("T", 1, 4, 0);
    // 100000 x 100000 is 10^10 cells, more than 32 bits can count, while the data is a single
    // five-byte run.
    huge.tilemap = {0, 100000, 100000, {0x81, 1, 0, 0, 0}};
    RoomLayer negative = Layer("T", 1, 4, 0);
    negative.tilemap = {0, -4, 2, {}};
    const Case cases[] = {
        {"a tilemap larger than its data", huge, "does not fit in the file"},
        {"a negative width", negative, "does not fit in the file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load({Room({c.layer})}));
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
        // Drops what the refused load left behind, so the next case starts from empty game data.
        // The message has to be read before this.
        Runner_ClearGameData();
    }
}

// The writer cannot produce wrong counts, so a valid file is built and one count is overwritten in
// its bytes.
TEST_F(RoomLayers, CountsBeyondTheFileAreRefused)
{
    // A layer entry whose parameter count and instance count are patched past the end of the file.
    RoomLayer l = Layer("I", 1, 2, 0);
    l.instances = {7};
    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    game.header->roomOrder = {0};
    game.rooms = std::vector<std::optional<RoomEntry>>{Room({l})};
    // Byte offsets within the layer entry: 44 is the parameter count, w[11] in the search below,
    // and 48 the instance count, w[12]. The file is built anew for each, so just one count is
    // wrong at a time.
    for (uint32_t field : {44u, 48u})
    {
        SCOPED_TRACE(field);
        m_file = datafile::Build(game, 17);
        // Find the layer entry: the one word "7" after a count 1 at the end of its block.
        const char name[] = "I";
        size_t at = 0;
        // The 60-byte bound keeps the 52 bytes copied into w inside the file.
        for (size_t i = 0; i + 60 <= m_file.size(); i += 4)
        {
            int32_t w[13];
            std::memcpy(w, m_file.data() + i, sizeof(w));
            // Recognises the entry by id 1, type 2, no parameters and one instance. If the layer
            // above changes, this pattern must change with it.
            if (w[1] == 1 && w[2] == 2 && w[11] == 0 && w[12] == 1)
            {
                at = i;
                break;
            }
        }
        (void)name;
        // 0 stands for "not found"; without this stop the patch would land in the file's first
        // bytes.
        ASSERT_NE(at, 0u);
        // 2^30 four-byte entries take 2^32 bytes, a size that becomes 0 in 32-bit arithmetic, so
        // the count must be compared without such a product.
        const uint32_t big = 0x40000000;
        std::memcpy(m_file.data() + at + field, &big, 4);
        // Calls the two load steps directly, because Load would build m_file again and lose the
        // patch. If the header is refused, the chunks are not read.
        EXPECT_FALSE(Runner_ReadGameHeader(m_file.data(), m_file.size()) &&
                     Runner_LoadChunks(m_file.data(), m_file.size()));
        EXPECT_NE(Error().find("more than the file holds"), std::string::npos) << Error();
        Runner_ClearGameData();
    }
}

// A running room is made from the loaded one, the template. Ids must stay equal, while tiles and
// effect values become the running room's own.
TEST_F(RoomLayers, RunningRoomCopiesKeepIdsAndDecodeTilemaps)
{
    RoomLayer assets = Layer("Assets", 5, 3, 10);
    assets.assets.sprites = std::vector{Sprite("A", 1), Sprite("B", 2)};
    RoomLayer tiles = Layer("Tiles", 6, 4, 20);
    // 0x83 repeats the next word four times and 0x04 takes four words as they are, together the
    // eight cells of the 4 x 2 grid.
    tiles.tilemap = {0, 4, 2, Packed({0xA, 0xB, 0xC, 0xD, 0xE}, {0x83, -1, 0x04, -1, -1, -1, -1})};
    tiles.effectType = "_filter_x";
    tiles.params = {{0, "p", "2"}};
    ASSERT_TRUE(Load({Room({assets, tiles})})) << Error();
    const CRoom* source = Room_Data(0);

    CRoom running;
    running.CreateFromTemplate(source, false, false);
    const std::vector<CLayer*> from = LayersOf(*source), to = LayersOf(running);
    ASSERT_EQ(to.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(to[i]->id, from[i]->id);
        // The lookup must give the copy in the running room, not the template's layer with the
        // same id.
        EXPECT_EQ(Layer_GetFromID(&running, to[i]->id), to[i]);
    }
    const std::vector<CLayerElement*> sourceSprites = ElementsOf(from[0]), copies = ElementsOf(to[0]);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_STREQ(sourceSprites[0]->name, "B");
    EXPECT_STREQ(copies[0]->name, "A") << "the copies come out in data order";
    // The template lists B, A and the copy A, B, so the ids are compared crosswise.
    EXPECT_EQ(copies[0]->id, sourceSprites[1]->id);
    EXPECT_EQ(copies[1]->id, sourceSprites[0]->id);
    // Copying alone does not set an element up.
    EXPECT_FALSE(copies[0]->setUp);

    const auto* map = static_cast<const CLayerTilemapElement*>(to[1]->firstElement);
    ASSERT_NE(map, nullptr);
    // The cells are now expanded in memory outside the file, so changing a tile in the running
    // room leaves the packed data alone.
    EXPECT_FALSE(WAD_Contains(map->tiles));
    const uint32_t expected[] = {0xA, 0xA, 0xA, 0xA, 0xB, 0xC, 0xD, 0xE};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(map->tiles[i], expected[i]) << i;

    ASSERT_NE(to[1]->effectInfo, nullptr);
    // Neither the effect block nor its value arrays are shared with the template, so a changed
    // parameter stays in the running room.
    EXPECT_NE(to[1]->effectInfo, from[1]->effectInfo);
    EXPECT_NE(to[1]->effectInfo->effectParams[0].values, from[1]->effectInfo->effectParams[0].values);
    EXPECT_FLOAT_EQ(static_cast<const float*>(to[1]->effectInfo->effectParams[0].values)[0], 2.0f);
    EXPECT_EQ(to[1]->beginScript.Kind(), VALUE_REAL);
}

// Decodes hand-made streams into a grid of eight cells. A control byte with the top bit set
// repeats one word, its low seven bits plus one times; other values give the number of words that
// follow.
TEST(TilemapDecode, GroupsExpandWithinTheGridAndTheInput)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
        std::vector<uint32_t> cells;
        // What the call returns: the cells described by the data, which can exceed the cells
        // written.
        int64_t described;
        const char* console;
    };
    const uint32_t A = 0xA1, B = 0xB2, C = 0xC3, D = 0xD4, E = 0xE5;
    // In the second case 0x89 describes 9 + 1 = 10 cells: eight are written, 10 is returned and 8
    // - 10 = -2 is printed. In the third, 0x05 asks for five words but two are there, so it stops
    // after 2. A run with only two of its word's four bytes writes nothing.
    const Case cases[] = {
        {"a run and literals", Packed({A, B, C, D, E}, {0x83, -1, 0x04, -1, -1, -1, -1}), {A, A, A, A, B, C, D, E},
         8, ""},
        {"a run past the end", Packed({A}, {0x89, -1}), {A, A, A, A, A, A, A, A}, 10,
         "size mismatch got 10 expected 8 - sz=-2\n"},
        {"literals cut short", Packed({A, B}, {0x05, -1, -1}), {A, B, 0, 0, 0, 0, 0, 0}, 2, ""},
        {"a run without its word", {0x83, 1, 2}, {0, 0, 0, 0, 0, 0, 0, 0}, 0, ""},
        {"zero control bytes", {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cells that the data does not reach must keep this 0.
        std::vector<uint32_t> out(8, 0);
        {
            // The capture covers just the decode call; its text is read after the scope has
            // closed.
            ConsoleCapture console;
            EXPECT_EQ(Tilemap_DecodeTiles(c.data.data(), c.data.size(), out.data(), 8), c.described);
        }
        EXPECT_EQ(out, c.cells);
        EXPECT_EQ(ConsoleCapture::Text(), c.console);
    }
}

// Round trip through the writer's packer and the engine's decoder, which must agree on the group
// format.
TEST(TilemapDecode, PackedWordsReadBack)
{
    std::vector<uint32_t> words;
    // Gives 9, 0, 0, 1, 1, 9, 2, 2, 2, 3, 9 and so on: short runs mixed with single words.
    for (int i = 0; i < 700; ++i)
        words.push_back(i % 5 == 0 ? 9u : static_cast<uint32_t>(i / 3));
    // A run's length has seven bits, so one group holds at most 128 words and these 300 need
    // several.
    words.insert(words.end(), 300, 0x40000001u);
    const std::vector<uint8_t> packed = datafile::PackTiles(words);
    std::vector<uint32_t> out(words.size(), 0);
    EXPECT_EQ(Tilemap_DecodeTiles(packed.data(), packed.size(), out.data(), static_cast<int64_t>(out.size())),
              static_cast<int64_t>(words.size()));
    EXPECT_EQ(out, words);
}
