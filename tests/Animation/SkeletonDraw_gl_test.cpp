// Skeleton drawing on the batch's vertices and on pixels read back: region triangles and uvs, the
// turn by the angle matching the bounds, slot blend modes with the states given back, no tint-black
// flushes without a shader, clipping up to the end slot, meshes beyond one batch, and skeletons
// loaded from atlas and JSON files with their page images in every form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "DataFile/DataFileWriter.h"
#include "DataFile/ImageEncoders.h"
#include "DrawTest.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "SaveArea.h"
#include "Sprite/Sprite_Main.h"
#include "TestGame.h"
#include "host/GLTable.h"

namespace
{
// A 40 x 20 bar centred at (10, 0) with a bounding box on its corners, a clipping triangle ending
// at slot "inside", and two 10 x 10 squares, inside and after the clipped range.
constexpr char kSkeletonDrawJson[] = R"({
"skeleton": {"spine": "3.8.99"},
"bones": [{"name": "root"}],
"slots": [
  {"name": "bar", "bone": "root", "attachment": "bar"},
  {"name": "barbox", "bone": "root", "attachment": "barbox"},
  {"name": "clip", "bone": "root", "attachment": "clip"},
  {"name": "inside", "bone": "root", "attachment": "dot"},
  {"name": "outside", "bone": "root", "attachment": "dot"}
],
"skins": [{"name": "default", "attachments": {
  "bar": {"bar": {"x": 10, "width": 40, "height": 20}},
  "barbox": {"barbox": {"type": "boundingbox", "vertexCount": 4, "vertices": [-10, -10, 30, -10, 30, 10, -10, 10]}},
  "clip": {"clip": {"type": "clipping", "end": "inside", "vertexCount": 3, "vertices": [0, 0, 8, 0, 0, 8]}},
  "inside": {"dot": {"width": 10, "height": 10}},
  "outside": {"dot": {"width": 10, "height": 10}}
}}]
})";

// "bar" covers 32 of the page's 64 pixels from the left edge, so its u runs from 0 to 0.5. The
// skeleton stretches that image to 40 x 20, so texture size and drawn size differ on purpose in
// the checks.
constexpr char kSkeletonDrawAtlas[] = R"(red.png
size: 64, 64
format: RGBA8888
filter: Nearest, Nearest
repeat: none
bar
  rotate: false
  xy: 0, 0
  size: 32, 32
  orig: 32, 32
  offset: 0, 0
  index: -1
dot
  rotate: false
  xy: 32, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
)";

// The lowest byte is red and the highest alpha, the order in which pixels are laid out in memory
// and read back.
constexpr uint32_t kSkeletonRed = 0xFF0000FFu;

// The skeleton block of the texts with one page record, bound to `sprite`'s first frame entry.
CSkeletonSprite* SkeletonDrawSprite(CSprite* sprite, const std::string& json, const std::string& atlas)
{
    // The block is the scrambled JSON, the scrambled atlas and the page record, back to back. The
    // constructor gets the lengths of the plain texts to find the parts, which relies on
    // scrambling keeping the length.
    std::vector<uint8_t> block = datafile::ScrambleSkeletonText(json, SKELETON_TEXT_SEED);
    const std::vector<uint8_t> a = datafile::ScrambleSkeletonText(atlas, SKELETON_TEXT_SEED);
    block.insert(block.end(), a.begin(), a.end());
    const uint32_t record[3] = {64, 64, 0};
    block.insert(block.end(), reinterpret_cast<const uint8_t*>(record),
                 reinterpret_cast<const uint8_t*>(record + 3));
    return new CSkeletonSprite(block.data(), static_cast<uint32_t>(json.size()),
                               static_cast<uint32_t>(atlas.size()), 1, sprite);
}

// Sets up a sprite whose skeleton draws from one solid red page, plus an instance to pose. A
// typical test calls Pose, then Show to choose the slots, then Render, and looks at the result
// either as queued vertices through Pending or as pixels of the finished frame.
class SkeletonDraw : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        SkeletonAnimation_Install();
        // The view covers the whole target at the origin without a turn, so a position given to
        // Pose is also the pixel to read back.
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
        // With one colour over the whole page, pixel checks do not depend on which texel is
        // sampled. Checks of the texture coordinates use the vertices instead.
        std::vector<uint32_t> pixels(64 * 64, kSkeletonRed);
        m_page = GR_Texture_Create(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()),
                                   static_cast<uint32_t>(pixels.size() * 4), 6, 0);
        ASSERT_GE(m_page, 0);
        m_entry = {0, 0, 64, 64, 0, 0, 64, 64, 64, 64, static_cast<int16_t>(m_page)};
        // The sprite keeps a pointer to m_entry, so the entry must stay in place while the sprite
        // is used. It is set before the skeleton is built, since the skeleton's page is bound to
        // it.
        m_sprite.frameItems = {&m_entry};
        m_sprite.type = SPRITE_TYPE_SKELETON;
        m_sprite.frameCount = INT32_MAX;
        m_sprite.playbackSpeedType = 1;
        m_sprite.skeleton = SkeletonDrawSprite(&m_sprite, kSkeletonDrawJson, kSkeletonDrawAtlas);
        ASSERT_TRUE(m_sprite.skeleton->IsValid()) << Skel_GetError();
        m_state = std::make_unique<CSkeletonInstance>(m_sprite.skeleton);
        // This is a global: it is cleared here and again in TearDown so that a test turning it on
        // does not affect the next one.
        g_SkeletonBlendModes = false;
    }
    void TearDown() override
    {
        g_SkeletonBlendModes = false;
        // The instance was made from the sprite's skeleton, so it goes before the sprite is
        // cleared. Vertices still queued are flushed before the textures they use are freed.
        m_state.reset();
        GR_Batch_Flush();
        m_sprite.Clear();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }
    // Only the named slots show their setup attachments.
    void Show(const std::vector<std::string>& slots)
    {
        // Going back to the setup pose first refills slots that an earlier call emptied, so calls
        // do not add up.
        SkelSkeleton* s = m_state->skeleton;
        s->SetSlotsToSetupPose();
        for (SkelSlot* slot : s->slots)
            if (std::find(slots.begin(), slots.end(), slot->data->name) == slots.end())
                slot->attachment = nullptr;
    }
    void Pose(float x, float y, float angle) { m_state->Update(nullptr, nullptr, 0, x, y, 1, 1, angle); }
    // The angle is passed here as well as to Pose. A test of a turned skeleton must give both the
    // same value, or the drawing and the bounds disagree.
    void Render(uint32_t colour = 0xFFFFFF, float alpha = 1, float angle = 0)
    {
        m_sprite.skeleton->Render(m_state->skeleton, colour, alpha, angle, m_state->skeleton->x,
                                  m_state->skeleton->y);
    }
    // Shows only vertices not yet flushed, so it has to be called before anything submits the
    // batch.
    static std::vector<GRVertex24> Pending() { return DrawTest_Pending<GRVertex24>(); }
    // {min x, min y, max x, max y} of vertices [first, first + count).
    static std::vector<float> Extent(const std::vector<GRVertex24>& v, size_t first, size_t count)
    {
        // Starts from the first vertex rather than zeros, which would pull the minimum to the
        // origin. The range must therefore hold at least one vertex.
        std::vector<float> box = {v[first].x, v[first].y, v[first].x, v[first].y};
        for (size_t i = first; i < first + count; ++i)
        {
            box[0] = std::min(box[0], v[i].x), box[1] = std::min(box[1], v[i].y);
            box[2] = std::max(box[2], v[i].x), box[3] = std::max(box[3], v[i].y);
        }
        return box;
    }

    int32_t m_page = -1;
    TPageEntry m_entry{};
    CSprite m_sprite;
    std::unique_ptr<CSkeletonInstance> m_state;
};
} // namespace

TEST_F(SkeletonDraw, RegionIsTwoTrianglesWithItsUvs)
{
    Pose(100, 50, 0);
    Show({"bar"});
    Render(0xFFFFFF, 0.5f);
    const std::vector<GRVertex24> v = Pending();
    ASSERT_EQ(v.size(), 6u);
    // The bar is 40 x 20 around (10, 0), so with the skeleton at (100, 50) it spans x from 90 to
    // 130 and y from 40 to 60.
    EXPECT_EQ(Extent(v, 0, 6), (std::vector<float>{90, 40, 130, 60}));
    // The two triangles share a diagonal: vertex 3 repeats vertex 2, and vertex 5 repeats vertex
    // 0.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{3, 2}, {5, 0}})
    {
        EXPECT_EQ(v[static_cast<size_t>(a)].x, v[static_cast<size_t>(b)].x);
        EXPECT_EQ(v[static_cast<size_t>(a)].y, v[static_cast<size_t>(b)].y);
    }
    const SkelAtlasRegion* region = m_sprite.skeleton->atlas->FindRegion("bar");
    for (const GRVertex24& p : v)
    {
        EXPECT_TRUE(p.u == region->u || p.u == region->u2) << p.u;
        EXPECT_TRUE(p.v == region->v || p.v == region->v2) << p.v;
        // Alpha 0.5 of 255 is 127.5, cut down to 0x7F in the top byte.
        EXPECT_EQ(p.colour, 0x7FFFFFFFu);
    }
    EXPECT_FLOAT_EQ(region->u2, 0.5f);
}

TEST_F(SkeletonDraw, AngleTurnsTheSkeletonAndItsBoundsAlike)
{
    Pose(100, 50, 90);
    // "barbox" has the bar's corners but adds no vertices, so the first six are the bar's and the
    // bounds can be compared with them directly.
    Show({"bar", "barbox"});
    Render(0xFFFFFF, 1, 90);
    float box[4];
    ASSERT_TRUE(m_state->GetMinMax(box));
    const std::vector<float> drawn = Extent(Pending(), 0, 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(drawn[static_cast<size_t>(i)], box[i], 1e-3) << i;
    // The far end lies 30 from the bone. A turn of 90 degrees puts it straight up, at 50 - 30 =
    // 20.
    EXPECT_NEAR(box[1], 20, 1e-3) << "the bar's far end turns up the screen";
}

TEST_F(SkeletonDraw, SlotBlendModesFollowTheTableAndTheStatesComeBack)
{
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
    // Known factors for both sides of the blend, so the checks at the end of a case can tell that
    // drawing put them back.
    g_RenderStateManager.SetRenderState(RS_SRCBLEND, 5);
    g_RenderStateManager.SetRenderState(RS_DESTBLEND, 6);
    auto* slotData = m_sprite.skeleton->skeletonData->FindSlot("bar");
    struct Case
    {
        bool modes, premultiplied;
        SkelBlendMode mode;
        uint32_t pixel; // over a blue of 128, drawn red at alpha 0.5
    };
    // Red 255 at half alpha adds 0x80, or the full 0xFF when premultiplied, because the source is
    // then not scaled by alpha. The blue of 128 is halved to 0x40 by normal blending and stays
    // 0x80 under additive blending.
    const std::vector<Case> cases = {
        {false, false, SKEL_BLEND_ADDITIVE, 0xFF400080u}, // the current blend, whatever the slot says
        {true, false, SKEL_BLEND_NORMAL, 0xFF400080u},    {true, false, SKEL_BLEND_ADDITIVE, 0xFF800080u},
        {true, true, SKEL_BLEND_NORMAL, 0xFF4000FFu},     {true, true, SKEL_BLEND_ADDITIVE, 0xFF8000FFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.modes << c.premultiplied << c.mode);
        g_SkeletonBlendModes = c.modes;
        m_sprite.skeleton->premultiplied = c.premultiplied;
        // The mode is set on the shared slot data, so the existing instance picks it up without
        // being made again.
        slotData->blendMode = c.mode;
        // Repaints the blue background, or the cases would blend over one another.
        GR_Draw_Clear(0x800000);
        Pose(100, 50, 0);
        Show({"bar"});
        Render(0xFFFFFF, 0.5f);
        const host::FrameImage frame = DrawTest_Frame();
        // (110, 50) is the centre of the bar, well away from its edges.
        const uint32_t p = frame.Pixel(110, 50);
        // Only red, green and blue are compared. The tolerance of 2 takes up the rounding of the
        // half alpha.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((p >> shift) & 0xFF), static_cast<int>((c.pixel >> shift) & 0xFF), 2)
                << std::hex << p;
        EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_SRCBLEND), 5u);
        EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_DESTBLEND), 6u);
    }
}

TEST_F(SkeletonDraw, WithoutAShaderTintBlackNeverFlushes)
{
    ASSERT_EQ(Shader_GetCurrent(), nullptr);
    // A dark colour is what could make the slot need a value of its own, and so a flush between
    // the two slots.
    m_sprite.skeleton->skeletonData->FindSlot("outside")->hasDarkColor = true;
    Pose(100, 50, 0);
    Show({"bar", "outside"});
    const int32_t batches = GR_Batch_GetStats().batches;
    Render();
    // Two regions of six vertices are still queued together, and the batch count has not moved
    // since before the draw.
    EXPECT_EQ(GR_Batch_GetPendingCount(), 12);
    EXPECT_EQ(GR_Batch_GetStats().batches, batches);
}

TEST_F(SkeletonDraw, ClippingHoldsUpToItsEndSlot)
{
    Pose(100, 50, 0);
    Show({"clip", "inside", "outside"});
    Render();
    const std::vector<GRVertex24> v = Pending();
    // Besides the six vertices of the unclipped square there must be some from the clipped one.
    // Stopping here also keeps the subtraction below from wrapping round when there are fewer than
    // six.
    ASSERT_GT(v.size(), 6u);
    const size_t clipped = v.size() - 6;
    const std::vector<float> inside = Extent(v, 0, clipped);
    // On screen the clipping triangle has corners (100, 50), (108, 50) and (100, 42), as the
    // skeleton's y points up. The square spans 95 to 105 by 45 to 55, so what is left lies within
    // 100 to 105 by 45 to 50.
    EXPECT_GE(inside[0], 100 - 1e-3);
    EXPECT_LE(inside[2], 105 + 1e-3);
    EXPECT_GE(inside[1], 45 - 1e-3);
    EXPECT_LE(inside[3], 50 + 1e-3) << "the clipping triangle";
    EXPECT_EQ(Extent(v, clipped, 6), (std::vector<float>{95, 45, 105, 55})) << "the slot after the end slot";
}

TEST_F(SkeletonDraw, MeshLargerThanOneBatchDrawsWhole)
{
    constexpr int kTriangles = 6000;
    std::string triangles;
    // Repeats the same three indices, so the mesh needs only three vertices while its index list
    // grows to 18000.
    for (int i = 0; i < kTriangles; ++i)
        triangles += std::string(i > 0 ? "," : "") + "0,1,2";
    const std::string json =
        R"({"bones": [{"name": "root"}], "slots": [{"name": "m", "bone": "root", "attachment": "m"}],
"skins": [{"name": "default", "attachments": {"m": {"m": {"type": "mesh", "path": "bar", "uvs": [0, 0, 1, 0, 0, 1],
"triangles": [)" +
        triangles + R"(], "vertices": [0, 0, 30, 0, 0, 30], "hull": 3}}}}]})";
    CSprite big;
    big.frameItems = {&m_entry};
    big.skeleton = SkeletonDrawSprite(&big, json, kSkeletonDrawAtlas);
    ASSERT_TRUE(big.skeleton->IsValid()) << Skel_GetError();
    CSkeletonInstance state(big.skeleton);
    state.Update(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    // Empties the queue first, so the difference in the statistics counts this mesh alone.
    GR_Batch_Flush();
    const int32_t before = GR_Batch_GetStats().primitiveVertices;
    big.skeleton->Render(state.skeleton, 0xFFFFFF, 1, 0, 100, 100);
    // Submits the last, partly filled batch. Without it the tail of the mesh would be missing from
    // the count.
    GR_Batch_Flush();
    // 6000 triangles make 18000 vertices: splitting the mesh over batches may neither drop nor
    // repeat one.
    EXPECT_EQ(GR_Batch_GetStats().primitiveVertices - before, 3 * kTriangles);
}

// A region and a mesh with sequences draw the image of their slot's sequence index (the setup
// image while it is -1): "frame1" is the page's first 16 pixels across, "frame2" the next 16.
TEST_F(SkeletonDraw, SequencesDrawTheImageTheSlotShows)
{
    const std::string atlas = R"(red.png
size: 64, 64
format: RGBA8888
filter: Nearest, Nearest
repeat: none
frame1
  bounds: 0, 0, 16, 16
frame2
  bounds: 16, 0, 16, 16
)";
    // The path "frame" is only a stem. The sequence adds the image number counted from 1, so a
    // count of 2 needs "frame1" and "frame2" in the atlas.
    const std::string json = R"({"bones": [{"name": "root"}],
"slots": [{"name": "r", "bone": "root", "attachment": "r"}, {"name": "m", "bone": "root", "attachment": "m"}],
"skins": {"default": {"r": {"r": {"path": "frame", "width": 16, "height": 16, "sequence": {"count": 2}}},
  "m": {"m": {"type": "mesh", "path": "frame", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
              "vertices": [0, 0, 16, 0, 0, 16], "hull": 3, "sequence": {"count": 2}}}}}})";
    CSprite frames;
    frames.frameItems = {&m_entry};
    frames.skeleton = SkeletonDrawSprite(&frames, json, atlas);
    ASSERT_TRUE(frames.skeleton->IsValid()) << Skel_GetError();
    CSkeletonInstance state(frames.skeleton);
    state.Update(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    // Index 1 comes between -1 and 0, so the last round also shows that the first image comes back
    // after the second was drawn.
    for (int index : {-1, 1, 0})
    {
        SCOPED_TRACE(index);
        // Sets the index by hand in place of a sequence timeline, so the test covers the drawing
        // alone.
        for (SkelSlot* slot : state.skeleton->slots) slot->sequenceIndex = index;
        GR_Batch_Flush();
        frames.skeleton->Render(state.skeleton, 0xFFFFFF, 1, 0, 100, 100);
        const std::vector<GRVertex24> v = Pending();
        // Six vertices for the region and three for the mesh.
        ASSERT_EQ(v.size(), 9u);
        // The second image starts at 16 / 64 = 0.25 and both images are 0.25 wide. These fractions
        // are exact in a float, so plain equality is enough.
        const float left = index == 1 ? 0.25f : 0;
        for (const GRVertex24& p : v) EXPECT_TRUE(p.u == left || p.u == left + 0.25f) << p.u;
    }
    GR_Batch_Flush();
}

TEST_F(SkeletonDraw, DrawnSkeletonReadsBack)
{
    GR_Draw_Clear(0);
    // Draw takes the position, scale and angle itself, so neither Pose nor Show is needed and the
    // slots have their setup attachments.
    m_sprite.skeleton->Draw(0xFFFFFF, &m_sprite, 0, 100, 50, 1, 1, 0, 1);
    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame);
    // The bar's 90 to 130 by 40 to 60, one pixel smaller on all sides so that rounding at the
    // edges does not matter. The dots lie inside the bar and have the same red.
    EXPECT_TRUE(GLTest_RegionIs(frame, 91, 41, 38, 18, kSkeletonRed));
    // x 145 is beyond the bar's right end at 130, so it must look like the far-off background
    // pixel.
    EXPECT_FALSE(DrawTest_AnyLit(frame, 145, 50, 3, frame.Pixel(200, 120)));

    // A skeleton whose data did not read draws nothing.
    CSprite broken;
    // "bones" is a number where a list is expected, so the skeleton is made but is not valid.
    broken.skeleton = SkeletonDrawSprite(&broken, "{\"bones\": 1}", kSkeletonDrawAtlas);
    ASSERT_FALSE(broken.skeleton->IsValid());
    broken.skeleton->Draw(0xFFFFFF, &broken, 0, 100, 50, 1, 1, 0, 1);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
}

TEST_F(SkeletonDraw, FilePairsLoadTheirPagesInEveryForm)
{
    SaveArea folders;
    // Repeats one colour over n pixels, lowest byte first, which gives red, green, blue, alpha.
    const auto rgba = [](uint32_t colour, int n)
    {
        std::vector<uint8_t> px;
        for (int i = 0; i < n; ++i)
            for (int s : {0, 8, 16, 24})
                px.push_back(static_cast<uint8_t>(colour >> s));
        return px;
    };
    std::vector<uint8_t> raw = {'R', 'A', 'W', ' ', 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> rawPixels = rgba(kSkeletonRed, 16);
    raw.insert(raw.end(), rawPixels.begin(), rawPixels.end());
    datafile::GifImage gif;
    gif.screenWidth = gif.screenHeight = gif.width = gif.height = 4;
    gif.palette = {{255, 0, 0}, {0, 0, 0}};
    // The 16 pixels all use palette entry 0, which is red.
    gif.indices.assign(16, 0);
    // Copies by range, so zero bytes in the binary data do not cut the string short.
    const auto bytes = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
    SaveArea::Put(folders.Bundle() + "/a/raw.bin", bytes(raw));
    SaveArea::Put(folders.Bundle() + "/a/png.png", bytes(datafile::EncodePNG(rgba(kSkeletonRed, 16), 4, 4)));
    SaveArea::Put(folders.Bundle() + "/a/gif.gif", bytes(datafile::EncodeGIF(gif)));
    SaveArea::Put(folders.Bundle() + "/a/jpg.jpg",
                  bytes(datafile::EncodeJPEG(rgba(kSkeletonRed, 16), 4, 4, 3)));
    // A good image one folder above the atlas. Since it exists and would decode, a page without a
    // texture shows that the path was turned down, not that the file was lacking.
    SaveArea::Put(folders.Bundle() + "/evil.png", bytes(datafile::EncodePNG(rgba(kSkeletonRed, 16), 4, 4)));
    std::string atlas;
    // Only the first page lists regions: the text is still empty when its part is put together.
    // "bar" and "dot" must be there because the skeleton's attachments name them. The blank line
    // ends a page.
    for (const char* page : {"raw.bin", "png.png", "gif.gif", "jpg.jpg", "../evil.png"})
        atlas += std::string(page) + "\nsize: 4, 4\nformat: RGBA8888\n" +
                 (atlas.empty() ? "bar\n  xy: 0, 0\n  size: 2, 2\ndot\n  xy: 2, 2\n  size: 2, 2\n" : "") +
                 "\n";
    // The name has two dots: only the last extension may be swapped to get from the JSON to its
    // atlas, or "b.c.json" would not find "b.c.atlas".
    SaveArea::Put(folders.Bundle() + "/a/b.c.atlas", atlas);
    SaveArea::Put(folders.Bundle() + "/a/b.c.json", kSkeletonDrawJson);
    SaveArea::Put(folders.Bundle() + "/hero.atlas", kSkeletonDrawAtlas);
    SaveArea::Put(folders.Bundle() + "/hero.json", kSkeletonDrawJson);

    // Must be in place before the load, whose messages are compared further down.
    ConsoleCapture console;
    CSkeletonSprite loaded("a/b.c.json", -1);
    ASSERT_TRUE(loaded.IsValid()) << console.Text();
    EXPECT_EQ(loaded.GetAtlasPageCount(), 5);
    const SkelAtlasPage* page = loaded.atlas->pages;
    // Pages are linked in the order of the atlas text, so index 4 is the page outside the folder.
    for (int i = 0; i < 5; ++i, page = page->next)
    {
        SCOPED_TRACE(page->name);
        const auto* record = static_cast<const SkeletonPageTexture*>(page->rendererObject);
        if (i == 4)
        {
            EXPECT_EQ(record, nullptr) << "a page name may not leave the atlas folder";
            continue;
        }
        ASSERT_NE(record, nullptr);
        EXPECT_GE(record->texture, 0);
        EXPECT_FALSE(record->borrowed);
        EXPECT_EQ(page->width, 4) << "the decoded size";
    }
    EXPECT_NE(console.Text().find("First region name: bar, x: 0, y: 0\n"
                                  "First page name: raw.bin, size: 4, 4\n"
                                  "Default skin name: default\n"),
              std::string::npos)
        << console.Text();

    CSkeletonSprite root("hero.json", -1);
    // A pair at the top of the bundle, with no folder in its name. Its page image "red.png" was
    // not written by this test, and the skeleton is valid all the same.
    EXPECT_TRUE(root.IsValid());
    CSkeletonSprite missing("nowhere/hero.json", -1);
    // Files that are not there leave an object that reports itself invalid, so callers have to ask
    // IsValid before using it.
    EXPECT_FALSE(missing.IsValid());
}

namespace
{
constexpr const char* kSkeletonTintVertex = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 qf_Matrices[5];
varying vec4 v_colour;
varying vec2 v_uv;
void main()
{
    gl_Position = qf_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
    v_uv = in_TextureCoord;
}
)";
// The tint is added at a millionth of its value, too little to see. Using it at all keeps the
// uniform active: GLSL compilers may drop one that does not affect the output, and then it has no
// location to read back.
constexpr const char* kSkeletonTintFragment = R"(precision mediump float;
varying vec4 v_colour;
varying vec2 v_uv;
uniform sampler2D qf_BaseTexture;
uniform vec4 qf_SpineTintBlackColour;
void main()
{
    gl_FragColor = texture2D(qf_BaseTexture, v_uv) * v_colour + qf_SpineTintBlackColour * 0.000001;
}
)";
} // namespace

// With a shader that declares the uniform: a slot without a dark colour sends (0, 0, 0, alpha);
// the batch is flushed for it only when the value changes.
TEST_F(SkeletonDraw, TintBlackGoesToTheShaderWhenItChanges)
{
    datafile::ShaderEntry e;
    e.name = "sh_tint";
    e.vertex = kSkeletonTintVertex;
    e.fragment = kSkeletonTintFragment;
    e.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    datafile::Writer w;
    w.GEN8({});
    w.SHDR({e});
    const std::vector<uint8_t> file = w.Finish();
    ASSERT_TRUE(testgame::Load(file, testgame::Shaders));
    Shader_Set(0);
    // Flushes after choosing the shader, so that it is the current one before the check below and
    // before anything is drawn.
    GR_Batch_Flush();
    ASSERT_NE(Shader_GetCurrent(), nullptr);
    // Reads the value back from the GL program, so it sees what was really sent. The -99 is a
    // value no case expects, so a read that fails cannot pass for a right answer.
    const auto uniform = [&]
    {
        const GLProgram* program = ShaderManager_Get(Shader_Data(0)->programIndex);
        std::vector<float> values(4, -99.0f);
        const GLint location = host::g_GL.GetUniformLocation(program->program, "qf_SpineTintBlackColour");
        EXPECT_GE(location, 0);
        host::g_GL.GetUniformfv(program->program, location, values.data());
        return values;
    };
    Pose(100, 50, 0);
    Show({"bar", "inside"});
    Render(0xFFFFFF, 0.5f);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 12) << "one value for both slots: no flush between them";
    // Neither slot has a dark colour, so the colour part is zero and the last component is the
    // drawing alpha.
    EXPECT_EQ(uniform(), (std::vector<float>{0, 0, 0, 0.5f}));
    SkelSlotData* outside = m_sprite.skeleton->skeletonData->FindSlot("outside");
    outside->hasDarkColor = true;
    outside->darkColor = {1, 0.5f, 0, 1};
    Show({"bar", "outside"});
    // Clears the twelve vertices of the first draw, so the next count holds only what the second
    // one leaves behind.
    GR_Batch_Flush();
    Render(0x0000FF, 0.5f);
    // The bar sends the same value as before and causes no flush. The dark slot changes it, which
    // pushes out the bar's six vertices and leaves its own six queued.
    EXPECT_EQ(GR_Batch_GetPendingCount(), 6) << "the dark slot's value flushed the bar";
    // The dark colour is multiplied by the drawing colour. 0x0000FF is pure red, so (1, 0.5, 0)
    // becomes (1, 0, 0).
    EXPECT_EQ(uniform(), (std::vector<float>{1, 0, 0, 0.5f}));
    // Draws the queued vertices while their shader is still set, before it is reset and the loaded
    // data removed.
    GR_Batch_Flush();
    Shader_Reset();
    testgame::Remove();
}
