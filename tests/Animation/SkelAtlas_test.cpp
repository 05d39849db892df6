// The skeletal-animation runtime's atlas: reading the atlas text (pages in order, region fields,
// the page hooks and the paths they get), pages and regions made by hand, and malformed texts.
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAttachment.h"
#include "SkelRuntimeTest.h"

namespace
{
struct AtlasHookLog
{
    std::vector<std::string> created;
    std::vector<SkelAtlasPage*> disposed;
    int newWidth = 0; // overwrites each page's width and height when above 0
};
AtlasHookLog g_AtlasHookLog;

void AtlasTestCreated(SkelAtlasPage* page, const char* path)
{
    g_AtlasHookLog.created.push_back(path);
    page->rendererObject = &g_AtlasHookLog;
    if (g_AtlasHookLog.newWidth > 0) page->width = page->height = g_AtlasHookLog.newWidth;
}
void AtlasTestDisposed(SkelAtlasPage* page)
{
    g_AtlasHookLog.disposed.push_back(page);
}

class SkelAtlasTest : public SkelRuntimeTest
{
  protected:
    void SetUp() override
    {
        SkelRuntimeTest::SetUp();
        g_AtlasHookLog = {};
        Skel_SetPageHooks(AtlasTestCreated, AtlasTestDisposed);
    }
};

TEST_F(SkelAtlasTest, ReadsPagesInOrderWithTheirRegions)
{
    atlas_ = ReadAtlas();
    ASSERT_NE(atlas_, nullptr) << Skel_GetError();
    ASSERT_EQ(atlas_->PageCount(), 2);
    SkelAtlasPage* first = atlas_->pages;
    SkelAtlasPage* second = first->next;
    EXPECT_STREQ(first->name, "hero.png");
    EXPECT_EQ(first->width, 256);
    EXPECT_EQ(first->height, 128);
    EXPECT_STREQ(first->format, "RGBA8888");
    EXPECT_STREQ(second->magFilter, "Nearest");
    EXPECT_STREQ(second->name, "hero2.png");

    struct RegionCase
    {
        const char* name;
        SkelAtlasPage* page;
        int x, y, width, height, offsetX, offsetY, originalWidth, originalHeight, index;
        bool rotate;
        float u, v, u2, v2;
    };
    const RegionCase cases[] = {
        {"head", first, 2, 4, 64, 32, 3, 5, 70, 40, -1, false, 2 / 256.f, 4 / 128.f, 66 / 256.f, 36 / 128.f},
        // Stored turned: the rectangle on the page is 40 wide and 20 high.
        {"arm", first, 100, 10, 20, 40, 0, 0, 20, 40, -1, true, 100 / 256.f, 10 / 128.f, 140 / 256.f, 30 / 128.f},
        {"walk", second, 8, 8, 16, 32, 0, 0, 16, 32, 3, true, 8 / 128.f, 8 / 64.f, 40 / 128.f, 24 / 64.f},
        {"body", second, 40, 0, 32, 48, 0, 0, 32, 48, -1, false, 40 / 128.f, 0, 72 / 128.f, 48 / 64.f},
    };
    std::vector<std::string> order;
    for (SkelAtlasRegion* r = atlas_->regions; r != nullptr; r = r->next) order.push_back(r->name);
    EXPECT_EQ(order, (std::vector<std::string>{"head", "arm", "walk", "body"}));
    for (const RegionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SkelAtlasRegion* r = atlas_->FindRegion(c.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->page, c.page);
        EXPECT_EQ(r->x, c.x);
        EXPECT_EQ(r->y, c.y);
        EXPECT_EQ(r->width, c.width);
        EXPECT_EQ(r->height, c.height);
        EXPECT_EQ(r->offsetX, c.offsetX);
        EXPECT_EQ(r->offsetY, c.offsetY);
        EXPECT_EQ(r->originalWidth, c.originalWidth);
        EXPECT_EQ(r->originalHeight, c.originalHeight);
        EXPECT_EQ(r->index, c.index);
        EXPECT_EQ(r->rotate, c.rotate);
        EXPECT_FLOAT_EQ(r->u, c.u);
        EXPECT_FLOAT_EQ(r->v, c.v);
        EXPECT_FLOAT_EQ(r->u2, c.u2);
        EXPECT_FLOAT_EQ(r->v2, c.v2);
    }
    EXPECT_EQ(atlas_->FindRegion("missing"), nullptr);
}

TEST_F(SkelAtlasTest, CreateHookGetsTheJoinedPathOfEachPageInOrder)
{
    const struct
    {
        const char* directory;
        const char* first;
        const char* second;
    } cases[] = {
        {"", "hero.png", "hero2.png"},
        {"a/", "a/hero.png", "a/hero2.png"},
        {"a\\", "a\\hero.png", "a\\hero2.png"},
        {"a", "a/hero.png", "a/hero2.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.directory);
        g_AtlasHookLog = {};
        SkelAtlas* atlas = ReadAtlas(skeleton_samples::kAtlas, c.directory);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(g_AtlasHookLog.created, (std::vector<std::string>{c.first, c.second}));
        SkelAtlas::Dispose(atlas);
    }
}

TEST_F(SkelAtlasTest, CreateHookMaySetThePageSizeAndRendererObject)
{
    g_AtlasHookLog.newWidth = 512;
    atlas_ = ReadAtlas();
    ASSERT_NE(atlas_, nullptr);
    for (SkelAtlasPage* page = atlas_->pages; page != nullptr; page = page->next)
    {
        EXPECT_EQ(page->width, 512);
        EXPECT_EQ(page->height, 512);
        EXPECT_EQ(page->rendererObject, &g_AtlasHookLog);
    }
    // The regions' coordinates follow the size the hook left.
    SkelAtlasRegion* head = atlas_->FindRegion("head");
    EXPECT_FLOAT_EQ(head->u2, 66 / 512.f);
    EXPECT_FLOAT_EQ(head->v2, 36 / 512.f);
}

TEST_F(SkelAtlasTest, DisposeCallsTheDisposeHookOncePerPage)
{
    SkelAtlas* atlas = ReadAtlas();
    ASSERT_NE(atlas, nullptr);
    std::vector<SkelAtlasPage*> pages = {atlas->pages, atlas->pages->next};
    SkelAtlas::Dispose(atlas);
    EXPECT_EQ(g_AtlasHookLog.disposed, pages);
}

TEST_F(SkelAtlasTest, HandMadePageAndRegionServeTheAttachmentLoader)
{
    atlas_ = SkelAtlas::Create();
    SkelAtlasPage* page = atlas_->AddPage("sprite", 64, 32);
    SkelAtlasRegion* region = atlas_->AddRegion("coin", page);
    region->width = region->originalWidth = 16;
    region->height = region->originalHeight = 8;
    region->u = 0.25f, region->v = 0.5f, region->u2 = 0.5f, region->v2 = 0.75f;
    SkelAtlasAttachmentLoader* loader = SkelAtlasAttachmentLoader::Create(atlas_);
    SkelRegionAttachment* coin = loader->NewRegionAttachment(nullptr, "coin", "coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->rendererObject, region);
    coin->width = 16, coin->height = 8;
    coin->UpdateOffset();
    const float uvs[8] = {0.25f, 0.75f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f};
    const float offsets[8] = {-8, -4, -8, 4, 8, 4, 8, -4};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(coin->uvs[i], uvs[i]) << i;
        EXPECT_FLOAT_EQ(coin->offset[i], offsets[i]) << i;
    }
    EXPECT_EQ(loader->NewRegionAttachment(nullptr, "gem", "gem"), nullptr);
    EXPECT_STREQ(loader->error, "Region not found in atlas: gem (region attachment: gem)");
    SkelAttachment_Release(coin);
    SkelAtlasAttachmentLoader::Dispose(loader);
    SkelAtlas::Dispose(atlas_);
    atlas_ = nullptr;
    EXPECT_EQ(g_AtlasHookLog.disposed.size(), 1u);
}

TEST_F(SkelAtlasTest, MalformedTextGivesNoAtlasAndTheErrorText)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "Invalid atlas: no pages"},
        {"size: 4, 4\npage.png\n", "Invalid atlas line 1: a field outside any page or region"},
        {"page.png\nsize: 4\n", "Invalid atlas line 2: 2 values expected"},
        {"page.png\nsize: 4, x\n", "Invalid atlas line 2: not a whole number"},
        {"page.png\nsize: 4, 4\nr\n  xy: 1, 99999999999\n", "Invalid atlas line 4: not a whole number"},
        {"page.png\nsize: 4, 4\nr\n  bounds: 1, 2, 3\n", "Invalid atlas line 4: 4 values expected"},
        {"page.png\nr\n  rotate: maybe\n", "Invalid atlas line 3: not a whole number"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Skel_ClearError();
        EXPECT_EQ(ReadAtlas(c.text), nullptr);
        EXPECT_STREQ(Skel_GetError(), c.error);
    }
    // The pages announced before the fault are disposed again, and only those.
    EXPECT_EQ(g_AtlasHookLog.created.size(), 3u);
    EXPECT_EQ(g_AtlasHookLog.disposed.size(), 3u);
}

TEST_F(SkelAtlasTest, ReadsOnlyTheGivenLength)
{
    std::string text = std::string(skeleton_samples::kAtlas) + "\nthird.png\nsize: 8, 8\n";
    size_t firstTwo = std::strlen(skeleton_samples::kAtlas);
    atlas_ = SkelAtlas::Read(text.data(), firstTwo, "", nullptr);
    ASSERT_NE(atlas_, nullptr);
    EXPECT_EQ(atlas_->PageCount(), 2);
}
} // namespace
