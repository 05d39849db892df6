// The running room: instances made from the room's entries, the layer pass of a frame, the removal
// of dead instances, activation, and run-time copies of templates.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include "Room/Layer.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"

using namespace framegame;

namespace
{
// Starts small games and checks how the running room treats its instances, layers and templates.
// Most tests describe the game with Game, call Start and then work on Run_Room, either through
// whole frames with Frames or by calling one step such as PreStep or RemoveDeadInstances directly,
// so that its effect can be counted exactly. The game data has to be complete before Start.
// Instance ids count up from kFirst, which lets a test find the instance made from a given entry.
constexpr int32_t kFirst = 100001;

class RunningRoom : public FrameTest
{
  protected:
    // Only fills in m_game; the caller still has to call Start. Both rooms get the same entries
    // with the same ids, which is what lets a persistent instance meet its own entry again in the
    // second room.
    void Game(std::vector<datafile::RoomInstance> instances, bool persistentObject = false)
    {
        Sprite_Add(Square(4, 1));
        // The Create event writes to the log, so an empty log shows that no Create ran.
        datafile::ObjectEntry o = Object("o_thing", {{EVENT_CREATE, 0, "create"}});
        o.sprite = 0;
        o.persistent = persistentObject;
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
        datafile::RoomEntry r;
        r.name = "rm_running";
        r.instances = std::move(instances);
        // Copied after the instances were moved into r; copied earlier, the second room would have
        // none.
        datafile::RoomEntry second = r;
        second.name = "rm_second";
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r, second};
        m_game.header->roomOrder = {0, 1};
    }
};

TEST_F(RunningRoom, EntriesWithoutAnObjectOrWithATravellersIdMakeNoInstance)
{
    datafile::RoomInstance none = Placed(-1, kFirst + 1);
    Game({Placed(0, kFirst), none}, /*persistentObject=*/true);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run_Room->m_activeInstances.count, 1);
    EXPECT_EQ(Find(kFirst + 1), nullptr);
    Instance* traveller = Find(kFirst);
    // rm_second lists the same id: the traveller arrives instead of a second instance.
    Log().clear();
    Command_RoomGoto(1);
    Frames(1);
    // Compares the pointer, because a newly made instance with the same id would be found by Find
    // as well.
    EXPECT_EQ(Find(kFirst), traveller);
    EXPECT_EQ(Run_Room->m_activeInstances.count, 1);
    EXPECT_TRUE(TakeLog().empty()) << "no Create for an entry a traveller holds";
}

TEST_F(RunningRoom, TheUntransformedFlagOnlyForAPlainEntry)
{
    struct Case
    {
        const char* what;
        float xscale;
        uint32_t colour;
        float angle;
        bool untransformed;
        float alpha;
    };
    // Each case after the first changes one property of the plain entry, so a failure names the
    // condition that was missed. The alpha comes from the top byte of the colour: 0x80 is 128,
    // giving 128 / 255, while the tinted colour keeps 0xFF and so alpha 1.
    const Case cases[] = {
        {"plain", 1, 0xFFFFFFFF, 0, true, 1},
        {"scaled", 2, 0xFFFFFFFF, 0, false, 1},
        {"tinted", 1, 0xFF00FFFF, 0, false, 1},
        {"turned", 1, 0xFFFFFFFF, 90, false, 1},
        {"half transparent", 1, 0x80FFFFFF, 0, false, 128.0f / 255.0f},
    };
    std::vector<datafile::RoomInstance> entries;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        datafile::RoomInstance e = Placed(0, kFirst + static_cast<int32_t>(i));
        e.xscale = cases[i].xscale;
        e.colour = cases[i].colour;
        e.angle = cases[i].angle;
        entries.push_back(e);
    }
    Game(entries);
    ASSERT_TRUE(Start());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        Instance* instance = Find(kFirst + static_cast<int32_t>(i));
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ((instance->m_instanceFlags & INSTANCE_UNTRANSFORMED) != 0, cases[i].untransformed);
        EXPECT_FLOAT_EQ(instance->image_alpha, cases[i].alpha);
    }
}

TEST_F(RunningRoom, TheLayerPassMovesLayersAndAnimatesBackgroundsAndTilemaps)
{
    Game({});
    ASSERT_TRUE(Start());
    CRoom* room = Run_Room;
    // This layer has no elements, which shows that a layer's own speed is applied even when there
    // is nothing on it.
    CLayer* empty = Layer_Create(room, 10, "drifting");
    empty->hspeed = 2;
    CLayer* back = Layer_Create(room, 20, "back");
    // The new element comes back as the base type, so the cast has to match the kind that was
    // asked for.
    auto* element = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
    element->background = new CBackgroundBlock;
    element->background->sprite_index = 0;
    element->background->image_speed = 30;
    // With type 0 the speed counts images per second: 30 / 60 gives half an image for each game
    // frame.
    element->background->speed_type = 0;
    Layer_AddElement(room, back, element, true);
    // Tilesets: one animating 4 frames of 1/15 s, one with no frame length, one with no frames.
    auto tileset = [](uint64_t frameLength, int32_t frames)
    {
        auto* t = new CBackground;
        t->frameLengthMicros = frameLength;
        t->framesPerTile = frames;
        return Background_Add(t, "ts");
    };
    const int32_t animated = tileset(66666, 4);
    // The animation rate is 1000000 / frame length, so a length of 0 has no rate and must be left
    // out of the division.
    const int32_t noLength = tileset(0, 4);
    const int32_t noFrames = tileset(66666, 0);
    CLayerTilemapElement* maps[3];
    const int32_t tilesets[3] = {animated, noLength, noFrames};
    for (int k = 0; k < 3; ++k)
    {
        maps[k] = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
        maps[k]->tileset_index = tilesets[k];
        Layer_AddElement(room, back, maps[k], true);
    }

    room->PreStep();
    EXPECT_EQ(empty->xoffset, 2);
    EXPECT_FLOAT_EQ(element->background->image_index, 0.5f) << "30 frames a second at 60 frames a second";
    // Set just below the end to force a wrap: 3.75 + 0.5 = 4.25, which becomes 0.25.
    element->background->image_index = 3.75f;
    room->PreStep();
    EXPECT_FLOAT_EQ(element->background->image_index, 0.25f) << "wrapped once on 4 frames";
    EXPECT_EQ(empty->xoffset, 4);
    // 1000000 / 66666 is about 15 tile frames a second, so about 0.25 for each pass and 0.5 after
    // two.
    EXPECT_NEAR(maps[0]->frame, 2 * (1000000.0 / 66666 / 60), 1e-4);
    EXPECT_EQ(maps[1]->frame, 0) << "no frame length: no animation";
    EXPECT_EQ(maps[2]->frame, 0) << "no animation frames: no animation";
}

TEST_F(RunningRoom, TheLayerPassPlaysASpritesOwnFrameSequenceOnItsElements)
{
    Game({});
    ASSERT_TRUE(Start());
    // Three keyframes at 0, 2 and 6 (images 0, 1, 2) in a sequence of length 9 played at two frames
    // a game frame.
    auto* sequence = new Sequence();
    sequence->loopmode = 1;
    sequence->length = 9;
    auto* track = new SequenceTrack(SEQUENCE_TRACK_SPRITE_FRAMES);
    // Start and length of each keyframe. They join without gaps and fill the sequence: 0 + 2 = 2,
    // 2 + 4 = 6, 6 + 3 = 9.
    const float keys[3][2] = {{0, 2}, {2, 4}, {6, 3}};
    for (int32_t k = 0; k < 3; ++k)
    {
        // Each keyframe gets its own channel map, holding a single entry on channel 0.
        SequenceIntPtrMap* channels = SequenceChannels_New();
        auto* data = new SequenceSpriteFramesKeyframeData();
        data->channel = 0;
        data->imageIndex = k;
        SequenceChannels_Insert(channels, data);
        track->keyframeStore->AddKeyframe(false, channels, keys[k][0], keys[k][1]);
    }
    sequence->AddTrackAtHead(track);
    CSprite* sprite = Sprite_Data(0);
    sprite->SetFrameSequence(sequence);
    sprite->playbackSpeed = 2;
    CLayer* layer = Layer_Create(Run_Room, 10, "sprites");
    auto* element = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
    element->sprite_index = 0;
    Layer_AddElement(Run_Room, layer, element, true);

    Run_Room->PreStep();
    EXPECT_FLOAT_EQ(element->headPosition, 2);
    EXPECT_FLOAT_EQ(element->image_index, 1) << "the frames track's image at the head, not 2 frames on";
    Run_Room->PreStep();
    Run_Room->PreStep();
    // Two frames for each pass: the head has gone 2, 4, 6 and now stands at the start of the third
    // keyframe.
    EXPECT_FLOAT_EQ(element->headPosition, 6);
    EXPECT_FLOAT_EQ(element->image_index, 2);
    Run_Room->PreStep();
    Run_Room->PreStep();
    EXPECT_FLOAT_EQ(element->headPosition, 1) << "10 loops to 1, not wrapped as a frame count";
    // The image is interpolated inside a keyframe: head 1 is halfway through the first, which
    // lasts from 0 to 2, so image 0 plus 1 / 2.
    EXPECT_FLOAT_EQ(element->image_index, 0.5f);
    sprite->SetFrameSequence(nullptr);
}

TEST_F(RunningRoom, TheRoomsSequenceListBecomesASequenceLayerWhoseElementsPlay)
{
    // Created before Start, because the room's list names the sequence by index and an index
    // without a sequence gets no element.
    Sequence* sequence = SequenceManager::CreateSequence();
    sequence->loopmode = 1;
    sequence->length = 100;
    sequence->playbackSpeed = 1;
    sequence->playbackSpeedType = 1;
    datafile::RoomEntry r;
    r.name = "rm_sequences";
    r.flags = 0x30000;
    r.sequences = {sequence->index, 999}; // 999 names no sequence
    m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    m_game.header->roomOrder = {0};
    ASSERT_TRUE(Start());
    CLayer* layer = nullptr;
    // The layer comes from the room start, not from the test, so it is looked up by name. A null
    // name is ruled out before a std::string is built from it.
    for (CLayer* l = Run_Room->m_firstLayer; l != nullptr; l = l->next)
        if (l->name != nullptr && std::string(l->name) == "Sequence") layer = l;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->depth, 0);
    ASSERT_EQ(Run_Room->m_sequenceElements.size(), 1u) << "one element for the sequence that exists";
    // The room's list holds element ids, not pointers; the element in turn refers to its playing
    // instance by index.
    auto* e = static_cast<CLayerSequenceElement*>(Layer_FindElement(Run_Room, Run_Room->m_sequenceElements[0], nullptr));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->seq_id, sequence->index);
    SequenceInstance* instance = SequenceManager::GetInstance(e->instanceIndex);
    ASSERT_NE(instance, nullptr) << "the room start made its instance";
    Frames(3);
    EXPECT_FLOAT_EQ(instance->headPosition, 3) << "one frame a game frame";
    EXPECT_TRUE(instance->initialised);
    SequenceManager::DestroySequence(sequence);
}

TEST_F(RunningRoom, ManyDeathsInOneFrameDropAndRebuildTheTrees)
{
    Game({});
    ASSERT_TRUE(Start());
    struct Case
    {
        int deaths;
        int rebuilds;
    };
    // The two counts lie on either side of the limit above which the trees are dropped; its exact
    // value is not fixed here. The second case relies on the first having left all the lists
    // empty.
    for (const Case c : {Case{250, 0}, Case{300, 1}})
    {
        SCOPED_TRACE(c.deaths);
        std::vector<Instance*> made;
        for (int i = 0; i < c.deaths; ++i)
            made.push_back(Run_Room->CreateInstance(0, static_cast<float>(i), 0));
        // The counter is a running total. It is read after the instances are made, so that only
        // rebuilds from the removal are counted.
        const int32_t before = CollisionTree_RebuildCount();
        // Destroying only adds to the dead count; the instances leave the room's list in
        // RemoveDeadInstances.
        for (Instance* i : made)
            Command_InstanceDestroy(i);
        EXPECT_EQ(g_InstanceLists.deadCount, c.deaths);
        Run_Room->RemoveDeadInstances(true);
        EXPECT_EQ(CollisionTree_RebuildCount() - before, c.rebuilds);
        // Holds for both counts: trees that were dropped are built again before the call returns.
        EXPECT_TRUE(CollisionTree_Exists());
        EXPECT_EQ(g_InstanceLists.deadCount, 0);
        EXPECT_EQ(Run_Room->m_activeInstances.count, 0);
    }
}

TEST_F(RunningRoom, ActivationMovesInstancesBetweenTheListsAndReplacesTheirElements)
{
    Game({Placed(0, kFirst), Placed(0, kFirst + 1)});
    ASSERT_TRUE(Start());
    Instance* a = Find(kFirst);
    Instance* b = Find(kFirst + 1);
    // The checks below compare positions in one layer's element list, so both instances must share
    // that layer.
    ASSERT_EQ(a->layer, b->layer);
    CLayer* layer = Layer_GetFromID(Run_Room, a->layer);
    ASSERT_NE(layer, nullptr);
    // The cast is valid only because this layer holds nothing but instance elements.
    auto elementOf = [](const CLayerElement* e) { return static_cast<const CLayerInstanceElement*>(e)->instance; };
    // Active instances' elements come first, in front of the others.
    b->Deactivate();
    UpdateActiveLists();
    ASSERT_EQ(elementOf(layer->firstElement), a);
    b->Activate();
    UpdateActiveLists();
    // The reactivated instance goes to the front, so the layer's order is now b, a.
    ASSERT_EQ(elementOf(layer->firstElement), b);

    a->Deactivate();
    UpdateActiveLists();
    EXPECT_TRUE(Run_Room->m_inactiveInstances.Contains(a));
    EXPECT_FALSE(Run_Room->m_activeInstances.Contains(a));
    EXPECT_EQ(elementOf(layer->lastElement), a) << "a deactivated instance's element goes to the end";
    EXPECT_EQ(elementOf(layer->firstElement), b);

    a->Activate();
    UpdateActiveLists();
    EXPECT_TRUE(Run_Room->m_activeInstances.Contains(a));
    // The two lists grow at opposite ends: a reactivated instance is appended to the active list,
    // while its element is put at the front of the layer.
    EXPECT_EQ(Run_Room->m_activeInstances.last, a);
    EXPECT_EQ(elementOf(layer->firstElement), a);
}

TEST_F(RunningRoom, DuplicateAndAssignCopyATemplate)
{
    Game({Placed(0, kFirst, 3, 4)});
    ASSERT_TRUE(Start());
    const int32_t copy = Room_Duplicate(0);
    // The game has rooms 0 and 1, so the copy takes index 2, which also ends its generated name.
    ASSERT_EQ(copy, 2);
    EXPECT_STREQ(Room_GetName(copy), "__newroom2");
    CRoom* duplicate = Room_Data(copy);
    EXPECT_TRUE(duplicate->m_runtimeCopy);
    ASSERT_EQ(duplicate->m_instanceEntries.size(), 1u);
    EXPECT_NE(duplicate->m_instanceEntries[0], Room_Data(0)->m_instanceEntries[0]) << "its own copy of the entries";
    EXPECT_EQ(Room_ReadInstanceEntry(duplicate->m_instanceEntries[0]).x, 3);
    EXPECT_EQ(duplicate->m_activeInstances.count, 0) << "a duplicate makes no instances";
    EXPECT_EQ(Room_Duplicate(9), -1);

    // The destination comes first: room 1 takes over the content of room 0 but keeps its own name.
    EXPECT_EQ(Room_Assign(1, 0), 1);
    EXPECT_STREQ(Room_GetName(1), "rm_second");
    EXPECT_EQ(Room_Data(1)->m_instanceEntries.size(), 1u);
    // A bad destination and a bad source both return 0, unlike Room_Duplicate, which reports
    // failure with -1 because 0 is a valid room index.
    EXPECT_EQ(Room_Assign(-1, 0), 0);
    EXPECT_EQ(Room_Assign(1, 9), 0);
}
} // namespace
