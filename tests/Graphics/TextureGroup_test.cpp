// Texture groups and embedded images read from the data file, the names of the files a group's
// pages live in, the debug table's rows, and the sprite-add requests the texture loader steps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AsyncEvents.h"
#include "ConsoleCapture.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Networking/Networking.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "TestGame.h"
#include "TextureGroupGame.h"

namespace
{
class TextureGroupTables : public testing::Test
{
  protected:
    void TearDown() override
    {
        testgame::Remove();
        TextureGroup_Clear();
        GR_Texture_FreeAll();
    }
    bool Load(const texgroup::Game& game)
    {
        m_file = texgroup::Build(game);
        return testgame::Load(m_file, testgame::Textures | testgame::TextureGroups);
    }
    std::vector<uint8_t> m_file;
};

TEST_F(TextureGroupTables, VersionTwoGivesNoGroups)
{
    texgroup::Game game;
    game.groupVersion = 2;
    game.groups = {{"bg", "tex", ".png", 1, {0}, {}, {}, {}}};
    game.pages = {texgroup::External(3)};
    ASSERT_TRUE(Load(game));
    EXPECT_EQ(TextureGroup_Count(), 0);
    int32_t index = 77;
    EXPECT_EQ(GR_TextureGroup_Find("bg", &index), nullptr);
    EXPECT_EQ(index, 77) << "the index is left as it was";
}

TEST_F(TextureGroupTables, GroupsListsAndEmbeddedImagesAreRead)
{
    texgroup::Game game;
    game.groups = {{"Level", "tex", ".png", 1, {1, 0, 9}, {4, 5}, {6}, {7, 8, 9}},
                   {"__KQ__shapes", std::nullopt, std::nullopt, 0, {2}, {}, {}, {}}};
    game.pages = {texgroup::External(3), texgroup::External(4), texgroup::Inside(0xFF0000FFu)};
    game.items = {datafile::TexturePageItem{}, datafile::TexturePageItem{}};
    game.items[0].page = 2;
    game.items[1].page = 2;
    game.images = {{"pt_shape_disk", 1}, {"my_fallbacktexture_2", 0}};
    ASSERT_TRUE(Load(game));
    ASSERT_EQ(TextureGroup_Count(), 2);

    int32_t index = -1;
    TextureGroup* level = GR_TextureGroup_Find("LEVEL", &index);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_STREQ(level->directory, "tex");
    EXPECT_STREQ(level->extension, ".png");
    EXPECT_FALSE(level->loaded) << "a dynamic group starts unloaded";
    EXPECT_TRUE(TextureGroup_Get(1)->loaded) << "a default group starts loaded";
    EXPECT_EQ(TextureGroup_Get(1)->directory, nullptr);
    const int32_t p0 = GR_Texture_PageOfTXTR(0), p1 = GR_Texture_PageOfTXTR(1);
    EXPECT_EQ(level->pages, (std::vector<int32_t>{p1, p0, 9})) << "values past the TXTR entries stay";
    ASSERT_EQ(level->tilesetCount, 3);
    EXPECT_EQ(TextureGroup_ListValue(level->tilesets, 2), 9);
    EXPECT_EQ(level->spriteCount, 2);
    EXPECT_EQ(TextureGroup_ListValue(level->fonts, 0), 6);
    EXPECT_EQ(GR_TextureGroup_FindByPage(GR_Texture_PageOfTXTR(2)), TextureGroup_Get(1));
    EXPECT_TRUE(GR_Texture_Find(GR_Texture_PageOfTXTR(2))->internalGroup);

    EXPECT_EQ(EMBI_Count(), 2);
    EXPECT_NE(EMBI_FindImage("pt_shape_disk", false), nullptr);
    EXPECT_EQ(EMBI_FindImage("shape_disk", false), nullptr) << "without substring the name must be equal";
    EXPECT_EQ(EMBI_FindImage("shape_disk", true), EMBI_FindImage("pt_shape_disk", false));
    EXPECT_EQ(EMBI_FindImage(nullptr, true), nullptr);
    ASSERT_NE(EMBI_GetFallbackTexture(), nullptr) << "found by substring after the last chunk";
    EXPECT_EQ(EMBI_GetFallbackTexture()->texturePage, GR_Texture_PageOfTXTR(2)) << "the item points at its page";

    EXPECT_EQ(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_UNLOADED);
    EXPECT_EQ(GR_TextureGroup_GetStatus(2), TEXTURE_GROUP_STATUS_BAD);
    std::vector<TextureGroupDebugRow> rows = GR_TextureGroup_DebugRows();
    ASSERT_EQ(rows.size(), 1u) << "the internal group is not listed";
    EXPECT_EQ(rows[0].name, "Level");
    EXPECT_STREQ(rows[0].status, "Unloaded");
    EXPECT_STREQ(GR_TextureGroup_StatusName(7), "Unknown");
}

// Counts, entries, strings and lists are checked against the chunk and the file before anything
// is built.
TEST_F(TextureGroupTables, DamagedChunksAreRefusedBeforeAnythingIsBuilt)
{
    struct Case
    {
        const char* what;
        bool embedded;         // patch the EMBI chunk, else TGIN
        uint32_t at;           // body offset of the word
        uint32_t value;
    };
    const Case cases[] = {
        {"group count past the chunk", false, 4, 1000},
        {"group entry outside the file", false, 8, 0xFFFFFF00u},
        {"page list count past the file", false, 12 + 32, 0x10000000u},
        {"group name outside the file", false, 12, 0xFFFFFFF0u},
        {"image count past the chunk", true, 4, 1000},
        {"image item outside the file", true, 12, 0xFFFFFF00u},
        {"image name outside the file", true, 8, 0xFFFFFFF0u},
    };
    for (const Case& c : cases)
    {
        datafile::Writer w;
        w.GEN8({});
        const datafile::ChunkInfo groups = w.TGIN({{"bg", "tex", ".png", 1, {0}, {}, {}, {}}});
        const datafile::ChunkInfo images = w.EMBI({{"fallbacktexture", w.ItemRef(0)}});
        w.TPAG({datafile::TexturePageItem{}});
        w.TXTR({texgroup::Inside(0xFFFFFFFFu)});
        w.PatchU32((c.embedded ? images : groups).bodyOffset + c.at, c.value);
        m_file = w.Finish();
        EXPECT_FALSE(testgame::Load(m_file, testgame::Textures | testgame::TextureGroups)) << c.what;
        EXPECT_EQ(c.embedded ? EMBI_Count() : TextureGroup_Count(), 0) << c.what;
        testgame::Remove();
        GR_Texture_FreeAll();
        TextureGroup_Clear();
    }
}

TEST_F(TextureGroupTables, PageFileNamesAreBuiltFromCheckedParts)
{
    const std::string longFolder(250, 'd');
    texgroup::Game game;
    game.groups = {{"bg", "tex", ".png", 1, {0}, {}, {}, {}},       {"bg", "", ".png", 1, {1}, {}, {}, {}},
                   {"bg", "../up", ".png", 1, {2}, {}, {}, {}},    {"bg", "/abs", ".png", 1, {3}, {}, {}, {}},
                   {"..", "tex", "", 1, {4}, {}, {}, {}},          {"bg", longFolder, ".png", 1, {6}, {}, {}, {}},
                   {"bg", "a\\..\\..\\b", ".png", 1, {7}, {}, {}, {}}, {"bg", "C:", ".png", 1, {8}, {}, {}, {}},
                   {"bg", longFolder + "d", ".png", 1, {9}, {}, {}, {}}};
    for (uint32_t i = 0; i < 10; ++i)
        game.pages.push_back(texgroup::External(3));
    ASSERT_TRUE(Load(game));
    struct Case
    {
        int32_t txtr;
        const char* expected; // null: refused
    };
    const Case cases[] = {
        {0, "tex/bg_3.png"}, {1, "bg_3.png"}, {5, "texture_5.kqtex"}, {2, nullptr},
        {3, nullptr},        {4, "tex/.._3"}, {7, nullptr},            {8, nullptr},
        {9, nullptr}, // one byte more than the buffer holds
    };
    char fits[TEXTURE_GROUP_FILE_NAME_BYTES];
    ASSERT_TRUE(GR_TextureGroup_PageFileName(GR_Texture_PageOfTXTR(6), fits, sizeof fits));
    EXPECT_EQ(std::strlen(fits), TEXTURE_GROUP_FILE_NAME_BYTES - 1) << "a name that just fits";
    for (const Case& c : cases)
    {
        char name[TEXTURE_GROUP_FILE_NAME_BYTES];
        std::string why;
        const bool made = GR_TextureGroup_PageFileName(GR_Texture_PageOfTXTR(c.txtr), name, sizeof name, &why);
        if (c.expected != nullptr)
        {
            EXPECT_TRUE(made) << c.txtr << ": " << why;
            EXPECT_STREQ(name, c.expected) << c.txtr;
        }
        else
        {
            EXPECT_FALSE(made) << c.txtr << " gave " << name;
            EXPECT_STREQ(name, "") << c.txtr;
            EXPECT_FALSE(why.empty()) << c.txtr;
        }
    }
}

// Completions whose request is gone free what they bring (ASan reports a leak otherwise).
TEST(TextureLoadCompletions, AnUnknownRequestTakesNothingAndLeaksNothing)
{
    TextureLoadManager* manager = TextureLoadManager_Create();
    manager->OnFileLoaded(static_cast<uint8_t*>(MemoryManager::Allocate(8, __FILE__, __LINE__, true)), 8, 4242);
    manager->OnImageDecoded(static_cast<uint8_t*>(MemoryManager::Allocate(16, __FILE__, __LINE__, true)), 2, 2, 4242);
    EXPECT_EQ(manager->PageRequestCount(), 0);
    // A posted event that is never delivered takes its map with it.
    AsyncEvent_PostMap(DsMap_CreateFromTriples(1, "status", 1.0, nullptr), TEXTURE_LOAD_IMAGE_EVENT);
    Http_FreeAll();
    TextureLoadManager_Destroy();
}

// --- sprite-add requests ------------------------------------------------------------------------

uint8_t* Block(size_t n)
{
    return static_cast<uint8_t*>(MemoryManager::Allocate(n, __FILE__, __LINE__, true));
}

class SpriteAddRequests : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(g_JobManager, nullptr);
        JobManager_Start();
        m_manager = TextureLoadManager_Create();
        CSprite sprite;
        m_sprite = Sprite_Add(sprite);
    }
    void TearDown() override
    {
        TextureLoadManager_Destroy();
        delete g_JobManager;
        TextureLoadManager_SetSpriteAddHooks({});
        Sprite_FreeAll();
        TakePostedEvents();
    }
    // A request queued as the sprite code queues it, then moved to `state`.
    SpriteAddRequest* Queue(int32_t state, bool withFiles)
    {
        SpriteAddRequest* r = new SpriteAddRequest("pic.png", m_sprite, 1, 0, 0, false);
        if (withFiles) r->fileList = new SpriteAddFileList{{"pic.png"}};
        m_manager->ProcessSpriteRequest(r, true);
        r->state.store(state);
        return r;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            m_manager->Update();
    }
    TextureLoadManager* m_manager = nullptr;
    int32_t m_sprite = -1;
};

// One case per outcome of the state table: the event's status, or none.
TEST_F(SpriteAddRequests, EachOutcomePostsItsStatus)
{
    texgroup::Folders folders;
    folders.Bundle("pic.png", texgroup::Png(0xFFFFFFFFu));
    struct Case
    {
        const char* what;
        int32_t state;
        bool withFiles;
        SpriteAddHooks hooks;
        void (*prepare)(SpriteAddRequest*, int32_t sprite);
        std::vector<double> statuses; // the events posted
    };
    auto noop = [](SpriteAddRequest*, int32_t) {};
    SpriteAddHooks building;
    building.build = [](SpriteAddRequest*) { return true; };
    SpriteAddHooks failing;
    failing.build = [](SpriteAddRequest*) { return false; };
    const Case cases[] = {
        {"no file list", SPRITE_REQUEST_READ, false, {}, noop, {-3}},
        {"quiet cancel", SPRITE_REQUEST_READ, true, {}, [](SpriteAddRequest* r, int32_t) { r->quietCancel = true; }, {}},
        {"sprite deleted", SPRITE_REQUEST_READ, true, {}, noop, {-2}},
        {"no wait job", SPRITE_REQUEST_READ, true, {}, noop, {-4}},
        {"no decode job", SPRITE_REQUEST_DECODE, true, {}, noop, {-5}},
        {"sprite gone", SPRITE_REQUEST_BUILD, true, building, [](SpriteAddRequest* r, int32_t) { r->spriteIndex = 99; },
         {-3}},
        {"not built", SPRITE_REQUEST_BUILD, true, failing, noop, {-6}},
        {"built", SPRITE_REQUEST_BUILD, true, building, noop, {0}},
    };
    for (const Case& c : cases)
    {
        TextureLoadManager_SetSpriteAddHooks(c.hooks);
        SpriteAddRequest* r = Queue(c.state, c.withFiles);
        if (c.state == SPRITE_REQUEST_DECODE) r->files = {nullptr};
        c.prepare(r, m_sprite);
        if (std::string(c.what) == "sprite deleted") m_manager->CancelSpriteRequests(m_sprite);
        const bool built = std::string(c.what) == "built";
        uint8_t* kept = nullptr;
        SpriteAddFileList* keptList = nullptr;
        if (built)
        {
            kept = Block(16);
            r->fileBytes.store(kept);
            keptList = r->fileList;
        }
        Frames(4);
        EXPECT_EQ(m_manager->SpriteRequestCount(), 0) << c.what;
        std::vector<PostedEvent> events = TakePostedEvents();
        std::vector<double> statuses;
        for (const PostedEvent& e : events)
        {
            statuses.push_back(e.status);
            EXPECT_EQ(e.kind, TEXTURE_LOAD_IMAGE_EVENT) << c.what;
            EXPECT_EQ(e.file, "pic.png") << c.what;
        }
        EXPECT_EQ(statuses, c.statuses) << c.what;
        // After success the bytes and the file list are the sprite's.
        if (built)
        {
            MemoryManager::Free(kept);
            delete keptList;
        }
    }
}

TEST_F(SpriteAddRequests, DeletionWhilePendingPostsMinusTwoAndEndedRequestsFreeWhatTheyHold)
{
    SpriteAddHooks hooks;
    hooks.waitForFiles = [](void*) {};
    TextureLoadManager_SetSpriteAddHooks(hooks);
    SpriteAddRequest* r = Queue(SPRITE_REQUEST_WAIT_DOWNLOAD, true);
    // What the download and the read left: whole-file bytes and per-file bytes (ASan reports them
    // if the end of the request does not free them).
    r->fileBytes.store(Block(64));
    r->files = {Block(32)};
    r->fileSizes = {32};
    r->decoded = {Block(16)};
    EXPECT_EQ(m_manager->FindRequest(r->id), r);
    Frames(2);
    EXPECT_EQ(r->state.load(), SPRITE_REQUEST_WAIT_DOWNLOAD) << "the sprite code moves it on";
    m_manager->CancelSpriteRequests(m_sprite);
    const int32_t id = r->id;
    r->state.store(SPRITE_REQUEST_BUILD);
    Frames(2);
    EXPECT_EQ(m_manager->FindRequest(id), nullptr) << "ended and freed";
    std::vector<PostedEvent> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, -2);
    EXPECT_EQ(events[0].sprite, m_sprite);
}

TEST_F(SpriteAddRequests, FilesAreReadFromTheSaveAreaFirst)
{
    texgroup::Folders folders;
    folders.Bundle("a.png", {1, 2, 3});
    folders.Save("a.png", {9, 9, 9, 9});
    folders.Bundle("b.png", {5});
    SpriteAddHooks hooks;
    hooks.waitForFiles = [](void*) {};
    TextureLoadManager_SetSpriteAddHooks(hooks);
    SpriteAddRequest* r = Queue(SPRITE_REQUEST_READ, false);
    r->fileList = new SpriteAddFileList{{"a.png", "b.png", "missing.png"}};
    Frames(1);
    ASSERT_EQ(r->state.load(), SPRITE_REQUEST_WAIT_FILES);
    EXPECT_EQ(r->fileSizes, (std::vector<uint32_t>{4, 1, 0}));
    EXPECT_EQ(r->pending.load(), 0);
    EXPECT_EQ(r->files[0][0], 9) << "the save-area copy";
    r->quietCancel = true;
    r->state.store(SPRITE_REQUEST_BUILD);
    Frames(2);
    EXPECT_TRUE(TakePostedEvents().empty());
}
} // namespace
