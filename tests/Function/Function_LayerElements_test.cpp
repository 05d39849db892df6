// The background, sprite and legacy tile element built-ins and the element queries.
#include <gtest/gtest.h>

#include "LayerBuiltinTest.h"

#include <string>
#include <vector>

#include "LayerLists.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "SkeletonSpriteFixture.h"
#include "Sprite/Sprite_Main.h"

using instancegame::kParent;
using layerbuiltins::LayerBuiltinTest;
using layerbuiltins::LayerNum;
using layerbuiltins::LayerRef;

namespace
{
// Every test here starts with one layer, reached through m_layer, so a test needs a layer of its
// own only when it checks moves, dynamic layers or layers without a name.
class LayerElementFunctions : public LayerBuiltinTest
{
  protected:
    void SetUp() override
    {
        LayerBuiltinTest::SetUp();
        m_layer = NewLayer(0, "Things");
    }
    // Puts the layer reference in front of the given arguments, so callers list just what follows
    // the layer. The result is the new element's id as a number. Calls that need a different or
    // missing layer can't go through here and use Call or ErrorOfCall directly.
    double Create(const char* create, std::vector<RValue> args)
    {
        args.insert(args.begin(), LayerRef(m_layer));
        return LayerNum(Call(create, std::move(args)));
    }
    int32_t m_layer = -1;
};

// Turns an array of element ids into plain numbers. The kind is tested in the loop condition
// before pArray is read, so a result that is no array gives an empty vector instead of a bad read.
std::vector<double> LayerElementIds(const RValue& array)
{
    std::vector<double> out;
    for (int32_t n = 0; array.Kind() == VALUE_ARRAY && n < array.pArray->length; ++n)
        out.push_back(LayerNum(array.pArray->items[n]));
    return out;
}
} // namespace

// Asks each getter twice for something it can't find: an id that no element has, then an element
// of the wrong kind. Both must give the same fallback.
TEST_F(LayerElementFunctions, MissingElementsGiveEachGettersDefault)
{
    struct Case
    {
        const char* getter;
        double fallback;
    };
    // The fallbacks belong to the single getter, not to the property. A missing background reads
    // as visible (1) but a missing tile as not visible (0), and a missing background's blend is 0
    // although a new background starts at 4294967295.
    const Case cases[] = {
        {"layer_background_get_visible", 1},
        {"layer_background_get_htiled", 0},
        {"layer_background_get_index", -1},
        {"layer_background_get_xscale", 1},
        {"layer_background_get_blend", 0},
        {"layer_background_get_sprite", -1},
        {"layer_sprite_get_xscale", 1},
        {"layer_sprite_get_index", -1},
        {"layer_sprite_get_x", 0},
        {"layer_tile_get_xscale", 1},
        {"layer_tile_get_x", 0},
        {"layer_tile_get_sprite", -1},
        {"layer_tile_get_visible", 0},
        {"layer_tile_get_alpha", 0},
    };
    const double sprite = Create("layer_sprite_create", {R(0), R(0), R(0)});
    const double background = Create("layer_background_create", {R(0)});
    for (const Case& c : cases)
    {
        EXPECT_EQ(LayerNum(Call(c.getter, {R(9999)})), c.fallback) << c.getter << " of no element";
        // An element of another kind is treated as missing.
        const bool wantsSprite = std::string(c.getter).find("sprite_get") != std::string::npos;
        // The search is for "sprite_get", so layer_background_get_sprite and
        // layer_tile_get_sprite, which hold "get_sprite", count as background and tile getters and
        // receive the sprite element. Only the layer_sprite_get_ names receive the background.
        EXPECT_EQ(LayerNum(Call(c.getter, {R(wantsSprite ? background : sprite)})), c.fallback) << c.getter;
    }
    // These getters fall back without a message, unlike layer_get_element_type, which reports an
    // unknown id.
    EXPECT_EQ(Console(), "");
}

TEST_F(LayerElementFunctions, BackgroundsStartWhiteAndSettersKeepToTheirKind)
{
    const double b = Create("layer_background_create", {R(0)});
    // 4294967295 is 0xFFFFFFFF. The colour has to come back as an unsigned value; read as a signed
    // 32-bit integer it would be -1.
    EXPECT_EQ(LayerNum(Call("layer_background_get_blend", {R(b)})), 4294967295.0);
    EXPECT_EQ(LayerNum(Call("layer_background_get_visible", {R(b)})), 1);
    EXPECT_EQ(LayerNum(Call("layer_background_get_speed", {R(b)})), 1);
    Call("layer_background_blend", {R(b), R(255)});
    EXPECT_EQ(LayerNum(Call("layer_background_get_blend", {R(b)})), 255);
    Call("layer_background_htiled", {R(b), RValue::MakeBool(true)});
    Call("layer_background_change", {R(b), R(3)});
    EXPECT_EQ(LayerNum(Call("layer_background_get_htiled", {R(b)})), 1);
    EXPECT_EQ(LayerNum(Call("layer_background_get_sprite", {R(b)})), 3)
        << "change is sprite under a second name";

    const double s = Create("layer_sprite_create", {R(10), R(20), R(0)});
    // A setter checks the element's kind before it writes: it answers -1 here and the sprite's
    // scale stays 1 instead of becoming 5.
    EXPECT_EQ(LayerNum(Call("layer_background_xscale", {R(s), R(5)})), -1);
    EXPECT_EQ(LayerNum(Call("layer_sprite_get_xscale", {R(s)})), 1)
        << "a setter of the other kind changes nothing";
    EXPECT_EQ(LayerNum(Call("layer_sprite_get_x", {R(s)})), 10);
    EXPECT_EQ(LayerNum(Call("layer_sprite_get_blend", {R(s)})), 4294967295.0);

    // Destroy functions remove any kind.
    Call("layer_sprite_destroy", {R(b)});
    EXPECT_EQ(LayerNum(Call("layer_background_exists", {LayerRef(m_layer), R(b)})), 0);
    // The sprite is still there after the background went, so the destroy call took out just the
    // element whose id it was given.
    EXPECT_EQ(LayerNum(Call("layer_sprite_exists", {LayerRef(m_layer), R(s)})), 1);
    Call("layer_background_destroy", {R(s)});
    EXPECT_EQ(LayerNum(Call("layer_sprite_exists", {LayerRef(m_layer), R(s)})), 0);
    // Both elements are gone by now. The next test shows the opposite rule for layers made by
    // Layer_CreateDynamic.
    EXPECT_NE(LayerById(m_layer), nullptr) << "a layer made by layer_create stays when empty";

    // The texts are compared exactly, and they differ at the end: the background message has no
    // line end, the sprite message has one.
    EXPECT_EQ(ErrorOfCall("layer_background_create", {R(999), R(0)}),
              "layer_background_create() - could not find specified layer in current room");
    EXPECT_EQ(ErrorOfCall("layer_sprite_create", {R(999), R(0), R(0), R(0)}),
              "layer_sprite_create() - could not find specified layer in current room\n");
}

TEST_F(LayerElementFunctions, DestroyingTheLastElementOfADynamicLayerDestroysIt)
{
    CLayer* dynamic = Layer_CreateDynamic(&m_room, 70);
    // The id is copied because the layer is destroyed later in the test. From then on the pointer
    // must not be used, and the layer can only be looked up by its id.
    const int32_t id = dynamic->id;
    const double a = LayerNum(Call("layer_sprite_create", {LayerRef(id), R(0), R(0), R(0)}));
    // The second element is of another kind, so the layer must count elements of all kinds and not
    // just those of the kind being destroyed.
    const double b =
        LayerNum(Call("layer_tile_create", {LayerRef(id), R(0), R(0), R(0), R(0), R(0), R(8), R(8)}));
    Call("layer_sprite_destroy", {R(a)});
    ASSERT_NE(LayerById(id), nullptr);
    Call("layer_tile_destroy", {R(b)});
    EXPECT_EQ(LayerById(id), nullptr);
}

// With 5 frames, 7 becomes 2, -1 becomes 4, and 3.5 lies in range and keeps its fraction. Sprite
// 777 gives no frame count to wrap by, so 7 and -1 are stored as they are.
TEST_F(LayerElementFunctions, FrameIndicesWrapToTheSpritesFrames)
{
    CSprite five;
    five.frameCount = 5;
    const int32_t fiveFrames = Sprite_Add(five);
    // A skeleton counts the frames of its first animation ("loop", 1 s) at its 30 frames a second.
    CSprite skeleton;
    skeleton.type = SPRITE_TYPE_SKELETON;
    // A count this large would leave 31 unchanged. The expected result of 1 therefore proves that
    // the 30 frames come from the animation: 1 s at 30 frames a second, so 31 wraps to 1 and -1 to
    // 29.
    skeleton.frameCount = INT32_MAX;
    skeleton.playbackSpeed = 30;
    skeleton.playbackSpeedType = 0;
    const int32_t thirtyFrames = Sprite_Add(skeleton);
    // The skeleton is attached through the table's entry after the sprite was added, so the local
    // variable never holds the pointer and there is one owner.
    Sprite_Data(thirtyFrames)->skeleton = skeleton_fixture::MakeSkeletonSprite(); // the table's sprite owns it
    struct Case
    {
        int32_t sprite;
        double index;
        double stored;
    };
    const Case cases[] = {
        {fiveFrames, 7, 2},   {fiveFrames, -1, 4},   {fiveFrames, 3.5, 3.5},       {777, 7, 7},
        {777, -1, -1},       {thirtyFrames, 31, 1}, {thirtyFrames, -1, 29}};
    for (const Case& c : cases)
    {
        const double b = Create("layer_background_create", {R(c.sprite)});
        Call("layer_background_index", {R(b), R(c.index)});
        EXPECT_EQ(LayerNum(Call("layer_background_get_index", {R(b)})), c.stored)
            << c.sprite << " " << c.index;
        const double s = Create("layer_sprite_create", {R(0), R(0), R(c.sprite)});
        EXPECT_EQ(LayerNum(Call("layer_sprite_index", {R(s), R(c.index)})), 0) << "returns 0, not -1";
        // Sprite elements wrap differently from backgrounds: on the sprite with 5 frames, index 7
        // stays 7. The wrap comes in only when the sprite has a frame sequence, as the next test
        // shows.
        EXPECT_EQ(LayerNum(Call("layer_sprite_get_index", {R(s)})), c.index)
            << "no frame sequence: unchanged";
    }
}

TEST_F(LayerElementFunctions, ASpriteWithAFrameSequenceWrapsIntoItsKeyframes)
{
    Sequence* frames = SequenceManager::CreateSequence();
    auto* track = new SequenceTrack(SEQUENCE_TRACK_SPRITE_FRAMES);
    // The pairs are start and length, and the keyframes follow one another without gaps: 0 to 2, 2
    // to 6 and 6 to 7. Unequal lengths make a head position differ from the plain index.
    for (const auto& [frame, length] : {std::pair{0.0f, 2.0f}, {2.0f, 4.0f}, {6.0f, 1.0f}})
        track->keyframeStore->AddKeyframe(false, SequenceChannels_New(), frame, length);
    auto* linked = new SequenceTrack(SEQUENCE_TRACK_SPRITE_FRAMES);
    linked->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_LINK, track->id); // the frame track uses the other's keyframes
    frames->AddTrackAtHead(track);
    // Added last at the head, the linked track comes first. It has no keyframes of its own, so the
    // three keyframes are found only if the link is followed.
    frames->AddTrackAtHead(linked);
    CSprite sprite;
    // Ten frames against three keyframes: wrapping by frameCount would leave 4.5 alone, so a
    // result of 1.5 shows that the keyframe count is used.
    sprite.frameCount = 10;
    sprite.frameSequence = frames;
    const int32_t index = Sprite_Add(sprite);

    const double s = Create("layer_sprite_create", {R(0), R(0), R(index)});
    auto* e = static_cast<CLayerSpriteElement*>(Layer_FindElement(&m_room, static_cast<int32_t>(s), nullptr));
    Call("layer_sprite_index", {R(s), R(4.5)}); // 3 keyframes: 4.5 wraps to 1.5
    EXPECT_FLOAT_EQ(e->image_index, 1.5f);
    // Index 1.5 is halfway through the second keyframe, which starts at 2 and lasts 4, so the head
    // lands on 4.
    EXPECT_FLOAT_EQ(e->headPosition, 2 + 0.5f * 4);
    Call("layer_sprite_index", {R(s), R(-1)});
    EXPECT_FLOAT_EQ(e->image_index, 2);
    // -1 wraps to 2, the third keyframe, and the head goes to its start at 6.
    EXPECT_FLOAT_EQ(e->headPosition, 6);
}

TEST_F(LayerElementFunctions, NamedElementsAreFoundOnlyByTheirFirstNameMatch)
{
    CLayer* layer = LayerById(m_layer);
    // The elements are built by hand because the create built-ins take no name.
    auto* background = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
    background->background = new CBackgroundBlock();
    background->name = "THINGS"; // room data names a background after its layer
    Layer_AddElement(&m_room, layer, background, true);
    auto* named = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
    named->name = "Star";
    Layer_AddElement(&m_room, layer, named, true);

    // Letter case is ignored: "things" finds the layer "Things", and the background on it is
    // called "THINGS".
    EXPECT_EQ(LayerNum(Call("layer_background_get_id", {Str("things")})), background->id);
    EXPECT_EQ(LayerNum(Call("layer_sprite_get_id", {LayerRef(m_layer), Str("star")})), named->id);
    // The search stops at the first element with the name and only then looks at its kind. A
    // mismatch gives -1; it does not go on to later elements.
    EXPECT_EQ(LayerNum(Call("layer_sprite_get_id", {LayerRef(m_layer), Str("things")})), -1)
        << "the first match is a background";
    const double made = Create("layer_sprite_create", {R(0), R(0), R(0)});
    EXPECT_EQ(LayerNum(Call("layer_sprite_get_id", {LayerRef(m_layer), Str("")})), -1)
        << "an element made at run time has no name";
    EXPECT_NE(made, -1);
    CLayer* unnamed = Layer_Create(&m_room, 0, nullptr);
    EXPECT_EQ(LayerNum(Call("layer_background_get_id", {LayerRef(unnamed->id)})), -1);
}

TEST_F(LayerElementFunctions, LegacyTilesAndTheirExistenceTests)
{
    // After the layer come the position (4, 5), the sprite 2 and the region 1, 2, 16, 8, which
    // layer_tile_get_region returns in the same order.
    const double tile = Create("layer_tile_create", {R(4), R(5), R(2), R(1), R(2), R(16), R(8)});
    const double sprite = Create("layer_sprite_create", {R(0), R(0), R(0)});
    auto* tilemap = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
    const int32_t map = Layer_AddElement(&m_room, LayerById(m_layer), tilemap, true);

    EXPECT_EQ(LayerNum(Call("layer_tile_get_visible", {R(tile)})), 1);
    EXPECT_EQ(LayerNum(Call("layer_tile_get_blend", {R(tile)})), 4294967295.0);
    EXPECT_EQ(TextOf(Call("layer_tile_get_region", {R(tile)})), "[ 1,2,16,8 ]");
    Call("layer_tile_region", {R(tile), R(3), R(4), R(5), R(6)});
    EXPECT_EQ(TextOf(Call("layer_tile_get_region", {R(tile)})), "[ 3,4,5,6 ]");
    Call("layer_tile_visible", {R(tile), R(0)});
    EXPECT_EQ(LayerNum(Call("layer_tile_get_visible", {R(tile)})), 0);
    // 0.2 would become 0 if it were cut to an integer first, so the value has to be compared with
    // zero as a real.
    Call("layer_tile_visible", {R(tile), R(0.2)});
    EXPECT_EQ(LayerNum(Call("layer_tile_get_visible", {R(tile)})), 1) << "any non-zero value";
    Call("layer_tile_alpha", {R(tile), R(3)});
    EXPECT_EQ(LayerNum(Call("layer_tile_get_alpha", {R(tile)})), 3) << "not clamped";

    // The two forms of layer_tile_exists differ. With an id alone it finds an element of any kind;
    // with a layer in front it also demands a tile.
    for (double id : {sprite, static_cast<double>(map)})
    {
        EXPECT_EQ(LayerNum(Call("layer_tile_exists", {R(id)})), 1) << "one argument: any element";
        EXPECT_EQ(LayerNum(Call("layer_tile_exists", {LayerRef(m_layer), R(id)})), 0)
            << "with its layer: tiles only";
    }
    EXPECT_EQ(LayerNum(Call("layer_tile_exists", {LayerRef(m_layer), R(tile)})), 1);
    EXPECT_EQ(LayerNum(Call("layer_tile_exists", {R(999), R(tile)})), 0) << "a missing layer, silently";
    Call("layer_tile_destroy", {R(sprite)});
    EXPECT_EQ(LayerNum(Call("layer_tile_exists", {R(sprite)})), 0) << "removes any kind";
    Call("layer_tile_create", {R(999), R(0), R(0), R(0), R(0), R(0), R(0), R(0)});
    // This compares everything printed during the test, so it also proves that the existence test
    // on layer 999 printed nothing. The create call prints its message here and lets the test go
    // on.
    EXPECT_EQ(Console(), "layer_tile_create() - could not find specified layer in current room\n");
}

TEST_F(LayerElementFunctions, ElementListsKindsAndMoves)
{
    Instance* dies = Make(100001, kParent);
    Instance* lives = Make(100002, kParent);
    Layer_AddInstance(&m_room, LayerById(m_layer), dies);
    Layer_AddInstance(&m_room, LayerById(m_layer), lives);
    const double sprite = Create("layer_sprite_create", {R(0), R(0), R(0)});
    // The destroyed instance's element stays on the layer for now, so elementCount is still 3,
    // while the list built for the caller leaves it out and has 2 ids.
    Command_InstanceDestroy(dies);

    const std::vector<double> ids = LayerElementIds(Call("layer_get_all_elements", {LayerRef(m_layer)}));
    EXPECT_EQ(LayerById(m_layer)->elementCount, 3);
    ASSERT_EQ(ids.size(), 2u) << "the instance destroyed this step is left out";
    // The sprite was added last, yet index 1 is its place, because instance elements come before
    // the other kinds.
    EXPECT_EQ(ids[1], sprite);

    EXPECT_EQ(LayerNum(Call("layer_get_element_type", {R(sprite)})), LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(LayerNum(Call("layer_get_element_layer", {R(sprite)})), m_layer);
    const int32_t other = NewLayer(10, "Other");
    Call("layer_element_move", {R(sprite), Str("other")});
    EXPECT_EQ(LayerNum(Call("layer_get_element_layer", {R(sprite)})), other);

    // The console text only grows, so cutting off its earlier length leaves just what the calls
    // below print.
    const std::string before = Console();
    Call("layer_get_element_type", {R(999)});
    Call("layer_element_move", {R(sprite), R(999)});
    Call("layer_get_all_elements", {R(999)});
    EXPECT_EQ(Console().substr(before.size()), "layer_get_element_type() - can't find specified element\n"
                                               "layer_element_move() - can't find target layer\n"
                                               "layer_get_all_elements() - can't find specified layer\n");
    // With no current room there is nowhere to look up even a valid element, and the built-in
    // reports the room instead of the element.
    Run_SetRoom(nullptr);
    Call("layer_get_element_layer", {R(sprite)});
    EXPECT_EQ(Console().substr(before.size()).find("layer_get_element_layer() - room is invalid\n") !=
                  std::string::npos,
              true);
    // The test room is made current again, so the rest of the fixture's life does not run without
    // a room.
    Run_SetRoom(&m_room);
}
