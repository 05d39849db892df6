// Skeleton sprites over the runtime: the SPRT skeleton block (scrambled texts, page records bound to
// frame entries), the data queries, skeleton instances (frames to animation time, tracks, copies,
// events 58 and 59 and an instance destroyed by its own handler), skins, slots, custom attachments,
// bones, and the bounds, slot search and collision tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelAnimationState.h"
#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelBounds.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Script.h"
#include "Code/GC_Bookkeeping.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_IdMap.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "ObjectGame.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "ScriptTest.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/Support_FrameRate.h"
#include "SkeletonSpriteFixture.h"
#include "TestGame.h"

namespace
{
using skeleton_fixture::kSkeletonSpriteAtlas;
using skeleton_fixture::kSkeletonSpriteJson;
using skeleton_fixture::MakeSkeletonSprite;

// An index with no list behind it gives an empty vector, the same result as an empty list, so a
// test that expects emptiness cannot tell the two apart.
std::vector<std::string> SkeletonListStrings(int32_t list)
{
    std::vector<std::string> out;
    DsMutexScope lock;
    const CDsList* l = DsTable_Get(&g_DsListTable, list);
    for (int32_t i = 0; l != nullptr && i < l->Size(); ++i)
        out.push_back(TextOf(*l->GetItem(i)));
    return out;
}

// The returned id is the slot's index in the list table. Reserving the slot and filling it happen
// under one lock, so no other holder of the lock sees the slot without its list.
int32_t SkeletonNewList()
{
    DsMutexScope lock;
    const int32_t slot = DS_AllocListSlot();
    g_DsListTable.items[slot] = new CDsList();
    return slot;
}

int32_t SkeletonNewMap()
{
    return DsMap_CreateFromTriples(0);
}

// A missing map or key gives NAN, which equals nothing, itself included, so any equality check on
// the result then fails. The value is read as a real without looking at its kind, so ask only for
// numeric keys.
double SkeletonMapReal(int32_t map, const char* key)
{
    DsMutexScope lock;
    const CDsMap* m = DS_GetMap(map);
    RValue k = Str(key);
    const DsMapEntry* e = m != nullptr ? m->Find(&k) : nullptr;
    return e != nullptr ? e->value.val : NAN;
}

// The placeholder text keeps an absent key apart from a key whose value is an empty string.
// SkeletonOnEvent calls this while it already holds the lock, so DsMutexScope has to nest on one
// thread.
std::string SkeletonMapText(int32_t map, const char* key)
{
    DsMutexScope lock;
    const CDsMap* m = DS_GetMap(map);
    RValue k = Str(key);
    const DsMapEntry* e = m != nullptr ? m->Find(&k) : nullptr;
    return e != nullptr ? TextOf(e->value) : "<missing>";
}

// What the skeleton's event handlers saw.
struct SkeletonEventSeen
{
    std::string name, text;
    double track, integer, real;
    // Number of entries in the event map, or -1 when the handler found no map at all.
    int32_t keys;
};
// The handlers are plain functions reached through the compiled table, so they report through
// globals. SetUp resets these before each test.
std::vector<SkeletonEventSeen> g_skeletonEvents;
int32_t g_skeletonUpdates = 0;
// While set, SkeletonOnEvent takes the sprite away from the instance after recording the event.
bool g_skeletonDropSprite = false;

void SkeletonOnAnimationUpdate(QFLObject*, QFLObject*)
{
    ++g_skeletonUpdates;
}

// Copies everything out of the event map while the handler runs, because the id in eventData is
// back at -1 once the update has returned. Only copies are kept, so the tests can read them
// afterwards.
void SkeletonOnEvent(QFLObject* self, QFLObject*)
{
    const int32_t map = g_EventMaps.eventData;
    {
        // This scope ends before the sprite is changed, so the lock is not held while the skeleton
        // state is torn down.
        DsMutexScope lock;
        const CDsMap* m = DS_GetMap(map);
        g_skeletonEvents.push_back({SkeletonMapText(map, "name"), SkeletonMapText(map, "string"),
                                    SkeletonMapReal(map, "track"), SkeletonMapReal(map, "integer"),
                                    SkeletonMapReal(map, "float"), m != nullptr ? m->Size() : -1});
    }
    // Changing the sprite frees the instance's skeleton state in the middle of its update.
    if (g_skeletonDropSprite) Instance_From(self)->SetSpriteIndex(-1);
}

// The object built in SetUp lists event 7/58 with 0 and 7/59 with 1, which are the positions of
// these two rows. Keep the order, the names and the count given to Code_SetCompiledTable in step.
CompiledFunctionEntry g_skeletonEventTable[] = {
    {"qfl_Object_o_skel_Other_58", reinterpret_cast<CompiledFunctionPointer>(SkeletonOnAnimationUpdate),
     nullptr},
    {"qfl_Object_o_skel_Other_59", reinterpret_cast<CompiledFunctionPointer>(SkeletonOnEvent), nullptr},
};

class SkeletonSprite : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Code_ClearLoad();
        Code_SetCompiledTable(g_skeletonEventTable, 2);
        m_file = objectgame::Build({objectgame::Object("o_skel", -1, {{7, 58, 0}, {7, 59, 1}})});
        ASSERT_TRUE(objectgame::Load(m_file));
        Event_InstallNameHooks();
        InstanceIdMap_Init();
        Sprite_Init();
        Run_SetRoom(&m_room);
        Run_SetPendingRoom(ROOM_CODE_NONE);
        Code_SetRunning(true);
        m_savedRate = g_FrameRate.target.load();
        // At 10 frames per second one image frame is 0.1 s of animation time, which the time
        // checks below rely on. The previous rate is saved first so that TearDown can put it back.
        g_FrameRate.Init(10);
        g_skeletonEvents.clear();
        g_skeletonUpdates = 0;
        g_skeletonDropSprite = false;
        g_DrawingInstance = nullptr;
        // A blank record is registered first and then turned into a skeleton sprite through the
        // pointer the sprite table hands back.
        CSprite record;
        m_spriteIndex = Sprite_Add(record);
        m_sprite = Sprite_Data(m_spriteIndex);
        m_sprite->type = SPRITE_TYPE_SKELETON;
        // The loader gives skeleton sprites this same frame count, as the stored block test
        // checks, so the hand-made sprite matches a loaded one.
        m_sprite->frameCount = INT32_MAX;
        m_sprite->playbackSpeedType = 1;
        m_sprite->skeleton = MakeSkeletonSprite();
        ASSERT_TRUE(m_sprite->skeleton->IsValid()) << Skel_GetError();
    }
    void TearDown() override
    {
        g_DrawingInstance = nullptr;
        // The instance goes before the sprites, since its skeleton state was built over the
        // sprite's skeleton data.
        if (m_instance != nullptr) QFLObject::Free(m_instance, false);
        Sprite_FreeAll();
        g_FrameRate.Init(m_savedRate);
        Run_SetRoom(nullptr);
        Code_SetRunning(false);
        Error_ClearMarked();
        ObjectLists_Free();
        Object_FreeAll();
        Code_ClearLoad();
        testgame::Remove();
    }
    // Call it at most once per test: TearDown frees just the one instance held in m_instance.
    Instance* MakeInstance()
    {
        m_instance = new Instance(100001, 0);
        m_instance->SetSpriteIndex(m_spriteIndex);
        return m_instance;
    }
    // A state of the sprite's skeleton, posed once at the origin.
    std::unique_ptr<CSkeletonInstance> State()
    {
        auto state = std::make_unique<CSkeletonInstance>(m_sprite->skeleton);
        // The first update sets the frame that later ones are measured against, here 0. With a
        // null instance there is nobody to receive events. The last five arguments are x, y, the
        // two scales and the angle.
        state->Update(nullptr, nullptr, 0, 0, 0, 1, 1, 0);
        return state;
    }
    // The track must have a current entry, because the pointer is used unchecked.
    static float TrackTime(const CSkeletonInstance& s, int32_t track)
    {
        return s.state->GetCurrent(track)->trackTime;
    }

    std::vector<uint8_t> m_file;
    CRoom m_room;
    double m_savedRate = 0;
    int32_t m_spriteIndex = -1;
    CSprite* m_sprite = nullptr;
    Instance* m_instance = nullptr;
};

// ---- data and loading ------------------------------------------------------------------------------

// A file with TPAG items on texture pages 5 and 6 and one skeleton sprite of three atlas pages over
// its two frame entries and two page records.
std::vector<uint8_t> SkeletonSpriteFile(const std::string& json)
{
    datafile::Writer w;
    w.GEN8({});
    std::vector<datafile::TexturePageItem> items(2);
    items[0].page = 5;
    items[1].page = 6;
    w.TPAG(items);
    datafile::SpriteEntry e;
    e.name = "spr_hero";
    e.type = SPRITE_TYPE_SKELETON;
    e.frames = {w.ItemRef(0), w.ItemRef(1)};
    e.skeletonJson = json;
    // The fixture's atlas supplies the first page and this text two more, so there are three pages
    // for only two frame entries and two records. That shortage is what the binding test looks at.
    e.skeletonAtlas =
        std::string(kSkeletonSpriteAtlas) + "\npage2.png\nsize: 8, 8\n\npage3.png\nsize: 4, 4\n";
    e.skeletonPages = 2;
    // Each record starts with the width and height that the page takes in place of the size
    // written in the atlas text.
    e.skeletonPageRecords = {{64, 32, 0}, {128, 16, 0}};
    w.SPRT({e});
    return w.Finish();
}
} // namespace

TEST_F(SkeletonSprite, StoredBlockBindsPagesToFrameEntriesAndReadsAlikeTwice)
{
    const std::vector<uint8_t> file = SkeletonSpriteFile(kSkeletonSpriteJson);
    // The texts are stored scrambled, so a loader that decoded them in place would alter the image
    // and spoil the second pass. This copy shows whether that happened.
    const std::vector<uint8_t> before = file;
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(testgame::Load(file, testgame::Sprites));
        const CSprite* s = Sprite_Data(0);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->skeleton->IsValid()) << Skel_GetError();
        EXPECT_EQ(s->frameCount, INT32_MAX);
        const SkelAtlasPage* page = s->skeleton->atlas->pages;
        // Each row is frame entry, width, height. The third page has no record of its own and
        // takes the last one, so it reads 128 x 16 although its atlas text says 4 x 4.
        const std::vector<std::vector<int32_t>> expected = {{0, 64, 32}, {1, 128, 16}, {1, 128, 16}};
        for (const std::vector<int32_t>& want : expected)
        {
            ASSERT_NE(page, nullptr);
            const auto* record = static_cast<const SkeletonPageTexture*>(page->rendererObject);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->entry, s->frameItems[static_cast<size_t>(want[0])]);
            EXPECT_EQ(page->width, want[1]);
            EXPECT_EQ(page->height, want[2]);
            page = page->next;
        }
        EXPECT_EQ(s->skeleton->GetAtlasPageCount(), 3);
        // A page index out of range on either side gives the first page's texture, 5. Index 2 is
        // in range and is bound to the second frame entry, whose texture is 6.
        EXPECT_EQ(s->skeleton->GetAtlasPageTexture(-3), 5);
        EXPECT_EQ(s->skeleton->GetAtlasPageTexture(99), 5);
        EXPECT_EQ(s->skeleton->GetAtlasPageTexture(2), 6);
        EXPECT_FALSE(s->skeleton->IsPremultiplied());
    }
    EXPECT_EQ(file, before) << "the file image keeps its stored texts";
    EXPECT_EQ(SkeletonAnimation_GetLoadErrorCount(), 0);
}

TEST_F(SkeletonSprite, InvalidJsonKeepsTheSkeletonTypeAndNothingPoses)
{
    ConsoleCapture console;
    // A bone name that is a number makes the skeleton reader reject the whole text, while the
    // sprite itself still loads.
    ASSERT_TRUE(testgame::Load(SkeletonSpriteFile("{\"bones\": [{\"name\": 5}]}"), testgame::Sprites));
    CSprite* s = Sprite_Data(0);
    EXPECT_EQ(s->type, SPRITE_TYPE_SKELETON);
    EXPECT_EQ(s->frameCount, INT32_MAX);
    EXPECT_FALSE(s->skeleton->IsValid());
    EXPECT_NE(console.Text().find("Spine Error Detected: spr_hero - "), std::string::npos) << console.Text();
    EXPECT_EQ(SkeletonAnimation_GetLoadErrorCount(), 1);
    // A state over unusable data can still be built. It has no skeleton, and the calls below
    // answer false or an empty name.
    CSkeletonInstance state(s->skeleton);
    EXPECT_EQ(state.skeleton, nullptr);
    EXPECT_FALSE(state.Update(nullptr, nullptr, 3, 1, 2, 1, 1, 0));
    EXPECT_FALSE(state.SetAnimation("loop", true, nullptr));
    EXPECT_STREQ(state.GetAnimationName(0), "");
    float box[4];
    EXPECT_FALSE(state.GetMinMax(box));
}

TEST_F(SkeletonSprite, DataQueriesFillListsAndSortSlotAttachments)
{
    const CSkeletonSprite* data = m_sprite->skeleton;
    EXPECT_EQ(data->GetSlotAttachmentNames("front"), (std::vector<std::string>{"extra", "small", "square"}));
    EXPECT_TRUE(data->GetSlotAttachmentNames("nope").empty());
    // All four calls add to this one list, so the expected contents also show that each call
    // appends and does not clear: three animations, two skins, two bones, then four slots.
    const int32_t list = SkeletonNewList();
    data->ListAnimationNames(list);
    data->ListSkinNames(list);
    data->ListBoneNames(list);
    data->ListSlotNames(list);
    EXPECT_EQ(SkeletonListStrings(list),
              (std::vector<std::string>{"loop", "idle", "empty", "default", "red", "root", "arm", "back",
                                        "front", "box", "hand"}));
    const int32_t slots = SkeletonNewList();
    data->ListSlotData(slots);
    std::vector<std::string> rows;
    {
        DsMutexScope lock;
        const CDsList* l = DsTable_Get(&g_DsListTable, slots);
        ASSERT_EQ(l->Size(), 4);
        for (int32_t i = 0; i < l->Size(); ++i)
        {
            // Each list item is the id of a map that describes one slot, stored as a real. Rows
            // follow slot order, and a slot with no setup attachment reports "(none)".
            const int32_t map = static_cast<int32_t>(l->GetItem(i)->val);
            rows.push_back(SkeletonMapText(map, "name") + "/" + SkeletonMapText(map, "bone") + "/" +
                           SkeletonMapText(map, "attachment"));
        }
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"back/root/square", "front/root/square", "box/root/box",
                                              "hand/arm/(none)"}));
}

// ---- instances and animation -----------------------------------------------------------------------

TEST_F(SkeletonSprite, ImageFramesBecomeAnimationTime)
{
    auto s = State();
    ASSERT_EQ(s->GetAnimationFrameCount(nullptr, 0), 10); // 1 s at 10 frames per second
    // The frame only rises here, so the steps add up: 9.5 frames at 10 per second is 0.95 s, and
    // the direction becomes 1.
    for (float f : {3.0f, 6.0f, 9.5f})
        s->Update(nullptr, nullptr, f, 0, 0, 1, 1, 0);
    EXPECT_EQ(s->direction, 1);
    EXPECT_NEAR(TrackTime(*s, 0), 0.95f, 1e-5);
    // The index wrapped forwards: 0.75 frames on, and the jump leaves no direction.
    s->Update(nullptr, nullptr, 0.25f, 0, 0, 1, 1, 0);
    // Going from 9.5 to 0.25 while moving forwards counts as 0.5 frames to the end plus 0.25 after
    // it. That adds 0.075 s to 0.95, and the track time runs past the 1 s length without being
    // folded back.
    EXPECT_NEAR(TrackTime(*s, 0), 1.025f, 1e-5);
    EXPECT_EQ(s->direction, 0);
    // With no direction left there is no wrap to guess: 2.25 - 0.25 is 2 frames, so 0.2 s is added
    // to 1.025.
    s->Update(nullptr, nullptr, 2.25f, 0, 0, 1, 1, 0);
    EXPECT_NEAR(TrackTime(*s, 0), 1.225f, 1e-5) << "after a jump the change is the plain difference";

    // Backwards: a looping track wraps to its end, a one-shot stops at 0.
    for (bool loop : {true, false})
    {
        SCOPED_TRACE(loop);
        auto b = State();
        b->SetAnimation("loop", loop, nullptr);
        // Up 5 frames, then back by 0.5 and by 4, which leaves the track at 0.05 s with a backward
        // direction.
        for (float f : {0.0f, 5.0f, 4.5f, 0.5f})
            b->Update(nullptr, nullptr, f, 0, 0, 1, 1, 0);
        EXPECT_NEAR(TrackTime(*b, 0), 0.05f, 1e-5);
        b->Update(nullptr, nullptr, 9.5f, 0, 0, 1, 1, 0);
        // Moving backwards, 0.5 to 9.5 is read as one frame back, giving 0.05 - 0.1 = -0.05 s. The
        // loop adds its 1 s length to reach 0.95, and the one-shot is held at 0.
        EXPECT_NEAR(TrackTime(*b, 0), loop ? 0.95f : 0.0f, 1e-5);
    }
}

TEST_F(SkeletonSprite, FrameQueriesTracksAndWarnings)
{
    auto s = State();
    // The state was made at 10 frames per second, but the frame queries use the rate in force when
    // they are called.
    g_FrameRate.Init(60);
    s->SetAnimation("idle", true, nullptr);
    s->state->GetCurrent(0)->trackTime = 2.5f;
    // "idle" lasts 2 s, or 120 frames at 60 per second. A track time of 2.5 s folds to 0.5 s in
    // the loop, which is frame 30.
    EXPECT_FLOAT_EQ(s->GetFrame(0), 30);
    EXPECT_EQ(s->GetAnimationFrames("idle"), 120);
    EXPECT_TRUE(s->IsLooping(0));
    EXPECT_FALSE(s->IsFinished(0));
    s->SetAnimationExt("loop", 1, false, nullptr);
    s->state->GetCurrent(1)->trackTime = 1.5f;
    // "loop" lasts 1 s, so a one-shot at 1.5 s has run out. The looping track above is past its
    // length too and still does not count as finished.
    EXPECT_TRUE(s->IsFinished(1));
    EXPECT_FALSE(s->IsLooping(1));
    EXPECT_STREQ(s->GetAnimationName(1), "loop");
    EXPECT_STREQ(s->GetAnimationName(-1), "");

    // Setting the playing animation again starts a new entry from frame 0.
    s->Update(nullptr, nullptr, 7, 0, 0, 1, 1, 0);
    // Kept only to compare addresses; it must not be followed once SetAnimation has replaced the
    // entry.
    const SkelTrackEntry* old = s->state->GetCurrent(0);
    EXPECT_FALSE(s->dirty);
    // The result is false here although a new entry starts, and false for the unknown name below
    // as well, so it does not tell whether the animation was set.
    EXPECT_FALSE(s->SetAnimation("idle", true, nullptr));
    EXPECT_NE(s->state->GetCurrent(0), old);
    EXPECT_EQ(s->frame, 0);
    EXPECT_TRUE(s->dirty);

    ConsoleCapture console;
    EXPECT_FALSE(s->SetAnimation("nope", true, nullptr));
    EXPECT_STREQ(s->GetAnimationName(0), "idle");
    EXPECT_EQ(s->GetAnimationDuration("nope"), 0);
    EXPECT_EQ(s->GetAnimationFrames("nope"), 0);
    // The "step" key lies at 0.5 s, which is frame 30 at 60 per second.
    EXPECT_EQ(s->GetEventFrames("loop", "step"), std::vector<float>{30});
    // Four ways to find nothing: no such animation, an animation without timelines, one with
    // timelines but no events, and one whose events have other names.
    for (const auto& [animation, event] : std::vector<std::pair<const char*, const char*>>{
             {"nope", "step"}, {"empty", "step"}, {"idle", "step"}, {"loop", "shout"}})
        EXPECT_TRUE(s->GetEventFrames(animation, event).empty());
    // The whole text is compared, so an extra or reordered warning fails too. Four calls name
    // "nope" but only three lines are expected, so one of them stays silent.
    EXPECT_EQ(console.Text(), "WARNING: Could not find animation \"nope\"\n"
                              "WARNING: Could not find animation \"nope\"\n"
                              "WARNING: Could not find animation \"nope\"\n"
                              "WARNING: Animation \"empty\" has no timelines\n"
                              "WARNING: Could not find any events in animation \"idle\"\n"
                              "WARNING: Could not find event with name \"shout\" in animation \"loop\"\n");
}

TEST_F(SkeletonSprite, IdleUpdateAppliesNothing)
{
    auto s = State();
    s->Update(nullptr, nullptr, 2, 10, 20, 1, 1, 0);
    const uint32_t applies = s->applyCount;
    // 2.000001f is a different float from 2, but the change is too small to count, so Update
    // returns false and the pose is not applied again.
    EXPECT_FALSE(s->Update(nullptr, nullptr, 2.000001f, 10, 20, 1, 1, 0));
    EXPECT_EQ(s->applyCount, applies);
    // Only the angle changes noticeably here, and that alone is enough for one more apply.
    EXPECT_TRUE(s->Update(nullptr, nullptr, 2, 10, 20, 1, 1, 45));
    EXPECT_EQ(s->applyCount, applies + 1);
}

TEST_F(SkeletonSprite, CopyPlaysTheSourcesTracksSkinAttachmentsAndMixes)
{
    auto source = State();
    // Track 2 is used with track 1 left empty, so the copy has to keep the gap and not pack the
    // tracks together.
    source->SetAnimationExt("idle", 2, true, nullptr);
    source->SetSkin("red");
    source->SetMix("loop", "idle", 0.25f);
    source->CreateCustomAttachment("hat", "page", -1, 8, 8, false, 0, 0, 1, 1, 1, 2, 1, 1, 0, 1, 1, 1, 1);
    source->SetAttachment("hand", "hat", false);
    source->Update(nullptr, nullptr, 4, 30, 40, 2, 2, 10);
    std::unique_ptr<CSkeletonInstance> copy(source->Clone());
    EXPECT_STREQ(copy->GetAnimationName(0), "loop");
    EXPECT_STREQ(copy->GetAnimationName(1), "");
    EXPECT_STREQ(copy->GetAnimationName(2), "idle");
    EXPECT_STREQ(copy->GetSkinName(), "red");
    EXPECT_EQ(copy->customCount, 1);
    EXPECT_STREQ(copy->GetAttachment("hand"), "hat");
    // The copy owns separate attachment objects, so destroying or replacing one in the source
    // leaves the copy's intact.
    EXPECT_NE(copy->customAttachments[0], source->customAttachments[0]);
    EXPECT_FLOAT_EQ(copy->stateData->GetMix(copy->skeletonData->FindAnimation("loop"),
                                            copy->skeletonData->FindAnimation("idle")),
                    0.25f);
    EXPECT_EQ(copy->skeleton->x, 30);
    EXPECT_EQ(copy->skeleton->scaleX, 2);
    EXPECT_EQ(copy->angle, 10);
    // The pose is carried over but the direction is not: the copy starts with none, so its next
    // frame change is a plain difference.
    EXPECT_EQ(copy->direction, 0);
    EXPECT_FALSE(copy->dirty);

    SkeletonSkinObject* skin = source->CreateSkin("mix", std::vector<const char*>{"red"}.data(), 1);
    EXPECT_FALSE(GC_IsRoot(skin)) << "made, not yet worn";
    source->SetSkinObject(skin);
    std::unique_ptr<CSkeletonInstance> worn(source->Clone());
    // A skin object is shared between states, unlike custom attachments. Each wearer adds one to
    // useCount, and the skin is a collector root as long as somebody wears it.
    EXPECT_EQ(worn->customSkin, skin);
    EXPECT_EQ(skin->useCount, 2);
    EXPECT_TRUE(GC_IsRoot(skin));
    worn.reset();
    EXPECT_TRUE(GC_IsRoot(skin)) << "still worn by the source";
    // Choosing a skin by name lets go of the worn skin object. That was the last use, so the count
    // reaches 0 and the root is dropped.
    source->SetSkin("red");
    EXPECT_EQ(source->customSkin, nullptr);
    EXPECT_FALSE(GC_IsRoot(skin));
    EXPECT_EQ(skin->useCount, 0);
    // With no wearer and no root left, the test still holds the object and has to free it itself.
    QFLObject::Free(skin, false);
}

TEST_F(SkeletonSprite, EventsReachTheDrawingInstanceAndItsHandlerMayDropTheSkeleton)
{
    Instance* instance = MakeInstance();
    CSkeletonInstance* s = instance->GetSkeletonInstance();
    ASSERT_NE(s, nullptr);
    // Not being drawn: the event is dropped, the update event still runs.
    s->Update(instance, nullptr, 0, 0, 0, 1, 1, 0);
    // The event key is at 0.5 s, frame 5 at 10 frames per second, so the steps 0, 4, 8 cross it on
    // the third update.
    s->Update(instance, nullptr, 4, 0, 0, 1, 1, 0);
    s->Update(instance, nullptr, 8, 0, 0, 1, 1, 0);
    EXPECT_TRUE(g_skeletonEvents.empty());
    EXPECT_EQ(g_skeletonUpdates, 3);

    // Starting the animation again puts the track back before the key, so the same three steps
    // cross it once more.
    s->SetAnimation("loop", true, nullptr);
    g_DrawingInstance = instance;
    s->Update(instance, nullptr, 0, 0, 0, 1, 1, 0);
    s->Update(instance, nullptr, 4, 0, 0, 1, 1, 0);
    s->Update(instance, nullptr, 8, 0, 0, 1, 1, 0);
    ASSERT_EQ(g_skeletonEvents.size(), 1u);
    const SkeletonEventSeen& seen = g_skeletonEvents[0];
    // The map holds exactly the name, string, track, integer and float read by the handler.
    EXPECT_EQ(seen.keys, 5);
    EXPECT_EQ(seen.name, "step");
    EXPECT_EQ(seen.track, 0);
    EXPECT_EQ(seen.integer, 3);
    EXPECT_EQ(seen.real, 0.5);
    EXPECT_EQ(seen.text, "left");
    EXPECT_EQ(g_EventMaps.eventData, -1);

    // The handler changes the sprite: the state it fired from lives until its update returns.
    g_skeletonDropSprite = true;
    s->SetAnimation("loop", true, nullptr);
    s->Update(instance, nullptr, 0, 0, 0, 1, 1, 0);
    s->Update(instance, nullptr, 4, 0, 0, 1, 1, 0);
    // The handler runs inside this call and removes the skeleton from the instance, so s must not
    // be used after it returns.
    s->Update(instance, nullptr, 8, 0, 0, 1, 1, 0);
    EXPECT_EQ(instance->skeleton, nullptr);
    EXPECT_EQ(g_skeletonEvents.size(), 2u);
}

// ---- skins, slots, attachments, bones --------------------------------------------------------------

TEST_F(SkeletonSprite, SkinsResetSlotsUnlessAlreadyWorn)
{
    auto s = State();
    const SkelSlot* front = s->skeleton->FindSlot("front");
    s->SetSkin("red");
    EXPECT_STREQ(s->GetSkinName(), "red");
    // Both skins have a "square" for this slot, and width 6 identifies the one from "red". The
    // cast holds only while the slot carries a region attachment.
    EXPECT_EQ(static_cast<const SkelRegionAttachment*>(front->attachment)->width, 6);
    // "small" serves as a marker: it survives if SetSkin leaves the slots alone and turns back
    // into "square" if they are reset.
    s->SetAttachment("front", "small", false);
    s->SetSkin("red");
    EXPECT_STREQ(s->GetAttachment("front"), "small") << "the worn skin changes nothing";
    s->SetSkin("nope");
    EXPECT_STREQ(s->GetSkinName(), "red");
    EXPECT_STREQ(s->GetAttachment("front"), "square") << "an unknown skin still restores the setup pose";
    s->SetAttachment("front", "extra", false);
    EXPECT_STREQ(s->GetAttachment("front"), "extra");
    s->SetAttachment("front", nullptr, false);
    EXPECT_STREQ(s->GetAttachment("front"), "");
    // With true the search is narrower and misses "extra" while "red" is worn, although
    // SetAttachment could put it on the slot.
    EXPECT_EQ(s->FindAttachment("front", "extra", true), nullptr);
    EXPECT_STREQ(s->FindAttachment("front", "extra", false), "extra");
}

TEST_F(SkeletonSprite, SlotColoursAndBoneState)
{
    auto s = State();
    s->skeleton->FindSlot("front")->color = {1, 0.5f, 0, 0.25f};
    // Red is the lowest byte: 1 gives FF, 0.5 x 255 is cut to 7F and blue is 00. The top byte is
    // FF whatever the slot's alpha, which has its own query.
    EXPECT_EQ(s->GetSlotColour("front"), 0xFF007FFFu);
    EXPECT_EQ(s->GetSlotColour("nope"), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(s->GetSlotAlpha("front"), 0.25f);
    s->SetSlotColour("front", 0x0000FF);
    // An alpha above 1 is clamped to 1 and leaves the colour bytes as they were set.
    s->SetSlotAlpha("front", 3);
    EXPECT_EQ(s->GetSlotColour("front"), 0xFF0000FFu);
    EXPECT_FLOAT_EQ(s->GetSlotAlpha("front"), 1);

    s->Update(nullptr, nullptr, 0, 100, 50, 1, 1, 0);
    s->RefreshBounds();
    const int32_t map = SkeletonNewMap();
    ASSERT_TRUE(s->GetBoneState(nullptr, "arm", map));
    // The skeleton stands at x 100 and "arm" sits 20 along from its parent, so its room position
    // is 120.
    EXPECT_FLOAT_EQ(SkeletonMapReal(map, "worldX"), 120);
    EXPECT_FLOAT_EQ(SkeletonMapReal(map, "worldY"), 50);
    EXPECT_EQ(SkeletonMapText(map, "parent"), "root");
    {
        DsMutexScope lock;
        // The map is emptied so that only worldX is given; a leftover worldY would hide whether an
        // absent key keeps its current value.
        DS_GetMap(map)->Clear();
        DS_GetMap(map)->AddKeyValue("worldX", nullptr, 135);
    }
    ASSERT_TRUE(s->SetBoneState(nullptr, "arm", map));
    s->RefreshBounds();
    const SkelBone* arm = s->skeleton->FindBone("arm");
    EXPECT_NEAR(arm->worldX, 135, 1e-4);
    EXPECT_NEAR(arm->worldY, 50, 1e-4) << "the room y is kept";
    EXPECT_FALSE(s->GetBoneState(nullptr, "nope", map));
    ASSERT_TRUE(s->GetBoneData("arm", map));
    // Bone data comes from the setup pose, so x is still 20 although the bone was just moved to
    // 135.
    EXPECT_EQ(SkeletonMapReal(map, "x"), 20);
    EXPECT_EQ(SkeletonMapText(map, "parent"), "root");
}

TEST_F(SkeletonSprite, CustomAttachmentsReplaceAppendAndDestroy)
{
    auto s = State();
    // The false after the size is the replace flag: without it, a name already in use raises an
    // error and nothing is added.
    s->CreateCustomAttachment("hat", "page", -1, 8, 8, false, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    EXPECT_EQ(ErrorOf(
                  [&] {
                      s->CreateCustomAttachment("hat", "page", -1, 8, 8, false, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1,
                                                1, 1, 1);
                  }),
              "Custom attachment with name 'hat' already exists");
    EXPECT_EQ(s->customCount, 1);
    s->CreateCustomAttachment("cap", "page", -1, 4, 4, true, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    EXPECT_EQ(s->customCount, 2) << "replace with an unknown name appends";
    s->SetAttachment("hand", "hat", false);
    s->SetAttachment("back", "hat", false);
    s->CreateCustomAttachment("hat", "page", -1, 2, 2, true, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1);
    EXPECT_EQ(s->customCount, 2);
    // The new object takes over index 0, and the slots wearing the old one are pointed at it, so
    // none keeps the replaced attachment.
    EXPECT_EQ(s->skeleton->FindSlot("hand")->attachment, s->customAttachments[0]) << "replaced in place";
    EXPECT_STREQ(s->FindAttachment("hand", "hat", true), "hat");
    // Every slot wearing the attachment is emptied, "hand" and "back" alike, and the array closes
    // up so that "cap" moves to index 0.
    EXPECT_TRUE(s->DestroyAttachment("hat"));
    EXPECT_STREQ(s->GetAttachment("hand"), "");
    EXPECT_STREQ(s->GetAttachment("back"), "");
    EXPECT_EQ(s->customCount, 1);
    EXPECT_STREQ(s->customAttachments[0]->name, "cap");
    EXPECT_FALSE(s->DestroyAttachment("hat"));
}

// ---- bounds and collision --------------------------------------------------------------------------

TEST_F(SkeletonSprite, BoundsTurnWithTheAngle)
{
    auto s = State();
    float box[4];
    s->Update(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    ASSERT_TRUE(s->GetMinMax(box));
    // Around the origin (100, 100) the pose reaches 10 to the left, 30 to the right and 10 up and
    // down.
    EXPECT_EQ(std::vector<float>(box, box + 4), (std::vector<float>{90, 90, 130, 110}));
    s->Update(nullptr, nullptr, 0, 100, 100, 1, 1, 90);
    ASSERT_TRUE(s->GetMinMax(box));
    // A turn of 90 degrees sends the long side from +30 in x to -30 in y, since room y grows
    // downwards, so the top is 100 - 30 = 70. The turn goes through sine and cosine, hence the
    // tolerance.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(box[i], (std::vector<float>{90, 70, 110, 110})[static_cast<size_t>(i)], 1e-4) << i;
    EXPECT_EQ(s->GetBoundsCount(), 1);
    std::string name;
    int32_t points = 0;
    std::vector<float> xy;
    ASSERT_TRUE(s->GetBounds(0, &name, &points, &xy));
    EXPECT_EQ(name, "box");
    EXPECT_EQ(points, 4);
    // Valid indices run from 0 to GetBoundsCount() - 1, so 1 and -1 are both refused.
    EXPECT_FALSE(s->GetBounds(1, &name, &points, &xy));
    EXPECT_FALSE(s->GetBounds(-1, &name, &points, &xy));
}

TEST_F(SkeletonSprite, SlotSearchListsTheSlotDrawnLastFirst)
{
    Instance* instance = MakeInstance();
    const int32_t list = SkeletonNewList();
    m_sprite->skeleton->FindSlotsAtPoint(instance, nullptr, nullptr, list, 0, 100, 100, 1, 1, 0, 101, 101);
    // Slots are drawn back, front, box, and the list runs the other way. "hand" has no attachment
    // and cannot be hit.
    EXPECT_EQ(SkeletonListStrings(list), (std::vector<std::string>{"box", "front", "back"}));
    m_sprite->skeleton->FindSlotsAtPoint(instance, nullptr, nullptr, list, 0, 100, 100, 1, 1, 0, 108, 101);
    // The same list is reused and holds only the new hits, so each search clears it first. A point
    // 8 to the right of the origin is already outside "front".
    EXPECT_EQ(SkeletonListStrings(list), (std::vector<std::string>{"box", "back"}));
    m_sprite->skeleton->FindSlotsAtPoint(instance, nullptr, nullptr, list, 0, 100, 100, 1, 1, 0, 500, 101);
    EXPECT_TRUE(SkeletonListStrings(list).empty());
    EXPECT_TRUE(m_sprite->FindSkeletonSlots(instance, list, 101, 101));
}

TEST_F(SkeletonSprite, ShapesAgainstTheBoundingPolygons)
{
    auto s = State();
    // Runs each shape test at the same pose: frame 0, position (100, 100), scale 1 and no turn.
    // The polygon then spans x 90 to 130 and y 90 to 110.
    const auto pose = [&](auto test) { return test(0.0f, 100.0f, 100.0f, 1.0f, 1.0f, 0.0f); };
    EXPECT_TRUE(pose([&](float f, float x, float y, float xs, float ys, float a)
                     { return s->CollidePoint(f, x, y, xs, ys, a, 102, 103); }));
    EXPECT_FALSE(pose([&](float f, float x, float y, float xs, float ys, float a)
                      { return s->CollideRectangle(f, x, y, xs, ys, a, 95, 95, 105, 105); }))
        << "a rectangle wholly inside crosses no edge";
    // This rectangle straddles the right edge at x 130, so it crosses the outline and counts as a
    // hit.
    EXPECT_TRUE(pose([&](float f, float x, float y, float xs, float ys, float a)
                     { return s->CollideRectangle(f, x, y, xs, ys, a, 120, 95, 140, 105); }));
    EXPECT_TRUE(pose([&](float f, float x, float y, float xs, float ys, float a)
                     { return s->CollideLine(f, x, y, xs, ys, a, 80, 100, 95, 100); }));
    EXPECT_FALSE(pose([&](float f, float x, float y, float xs, float ys, float a)
                      { return s->CollideEllipse(f, x, y, xs, ys, a, 200, 200, 220, 220); }));
    // An ellipse wholly inside the polygon does count, unlike the rectangle with the same corners
    // above.
    EXPECT_TRUE(pose([&](float f, float x, float y, float xs, float ys, float a)
                     { return s->CollideEllipse(f, x, y, xs, ys, a, 95, 95, 105, 105); }));

    // A bitmap sprite's mask: no bits set, then all.
    CSprite other;
    other.frameCount = 1;
    other.width = other.height = 16;
    // The box edges are inclusive: a 16 pixel side runs from 0 to 15, and likewise 92 to 107 in
    // the room below.
    other.bboxRight = other.bboxBottom = 15;
    std::vector<uint8_t> mask(static_cast<size_t>(other.MaskSize()), 0);
    const float box[4] = {92, 92, 107, 107};
    // The boxes overlap here, so the result depends on the mask bits alone: none set means no hit,
    // all set means a hit.
    EXPECT_FALSE(s->CollideMask(0, 100, 100, 1, 1, 0, &other, mask.data(), box, 0, 92, 92, 1, 1, 0));
    std::fill(mask.begin(), mask.end(), 0xFF);
    EXPECT_TRUE(s->CollideMask(0, 100, 100, 1, 1, 0, &other, mask.data(), box, 0, 92, 92, 1, 1, 0));
    const float far[4] = {300, 300, 315, 315};
    EXPECT_FALSE(s->CollideMask(0, 100, 100, 1, 1, 0, &other, mask.data(), far, 0, 300, 300, 1, 1, 0));

    auto second = State();
    // The second skeleton spans x 115 to 155 and overlaps the first, which ends at 130. Placed at
    // 400 it starts at 390 and is well clear.
    EXPECT_TRUE(s->CollideSkeleton(0, 100, 100, 1, 1, 0, second.get(), 0, 125, 100, 1, 1, 0));
    EXPECT_FALSE(s->CollideSkeleton(0, 100, 100, 1, 1, 0, second.get(), 0, 400, 100, 1, 1, 0));
}

TEST_F(SkeletonSprite, InstancesOfTheSkeletonCollisionKindCollideByTheirAttachments)
{
    m_sprite->collisionKind = SPRITE_COLLISION_SKELETON;
    Instance* a = MakeInstance();
    a->SetPosition(100, 100);
    // The box is worked out from the current position and collision kind, so both are set before
    // the refresh.
    a->RefreshCollisionBox(false);
    EXPECT_EQ(std::vector<float>(a->bbox, a->bbox + 4), (std::vector<float>{90, 90, 130, 110}));
    EXPECT_TRUE(Instance_CollidesWithPoint(a, true, 125, 105));
    EXPECT_FALSE(Instance_CollidesWithPoint(a, true, 135, 105));
    // The edge rule of the rectangle test holds through the instance as well: the box is wholly
    // inside, so it is not a hit.
    EXPECT_FALSE(Instance_CollidesWithRectangle(a, true, 95, 95, 105, 105));
    EXPECT_TRUE(Instance_CollidesWithLine(a, true, 80, 100, 100, 100));
}
