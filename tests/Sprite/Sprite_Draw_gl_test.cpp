// The sprite draw entry points on the vertices that reach the batch and on pixels read back: frame
// placement, frame selection, stretching, parts over a trimmed border, draw alpha, the skeleton and
// vector roads, view culling, the numbered failure lines and the nine-slice refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "DrawTest.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Instance/Instance.h"
#include "ProfiledFrame.h"
#include "ScriptTest.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"

namespace
{
// One call of the skeleton road, as the installed draw saw it.
struct SpriteDrawSkeletonCall
{
    const CSprite* sprite;
    uint32_t colour;
    float index, x, y, xscale, yscale, angle, alpha;
    // The global as it stood during the call. It has to be recorded here because the sprite clears
    // it again once the skeleton draw returns.
    Instance* drawingInstance;
};

// The installed draw is a plain function without access to the fixture, so the calls are kept in
// this shared list. SetUp clears it, or calls from an earlier test would be counted.
std::vector<SpriteDrawSkeletonCall>& SpriteDrawSkeletonCalls()
{
    static std::vector<SpriteDrawSkeletonCall> calls;
    return calls;
}

// Only records; it sends no vertices. Anything pending after a skeleton sprite is drawn must
// therefore come from another road.
void SpriteDrawRecordSkeleton(CSprite* sprite, uint32_t colour, float index, float x, float y, float xscale,
                              float yscale, float angle, float alpha)
{
    SpriteDrawSkeletonCalls().push_back(
        {sprite, colour, index, x, y, xscale, yscale, angle, alpha, g_DrawingInstance});
}

void SpriteDrawThrowingSkeleton(CSprite*, uint32_t, float, float, float, float, float, float, float)
{
    // Shows that the instance was set when the error is raised, so that finding null afterwards
    // proves it was given back.
    EXPECT_NE(g_DrawingInstance, nullptr);
    KQErrorText("skeleton draw failed");
}

// The extent of one pending quad (six vertices from `first`) and the u at its left edge.
struct SpriteDrawQuad
{
    float x0, y0, x1, y1, u0;
};

// A 128 x 16 page of four 32 x 16 frames: red, green, blue, white. The sprite "spr_draw" has origin
// (0, 0) unless a case sets one; "spr_broken" has a null entry and "spr_nopage" a missing page.
class SpriteDraw : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        m_gcWasOn = g_GCEnabled;
        // With the collector off, the instance and the nine-slice setting are freed by hand in
        // TearDown.
        GC_SetEnabled(false);
        // Culling compares sprites with the current view, so each test starts from a view whose
        // top-left corner is at (0, 0).
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
        const uint32_t colours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
        std::vector<uint32_t> pixels(128 * 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 128; ++x)
                pixels[static_cast<size_t>(y * 128 + x)] = colours[x / 32];
        m_page = GR_Texture_Create(128, 16, reinterpret_cast<const uint8_t*>(pixels.data()),
                                   static_cast<uint32_t>(pixels.size() * 4), 6, 0);
        ASSERT_GE(m_page, 0);
        // Entry f starts at x = 32 * f of the 128-px page, so the left edge of frame f has u = f /
        // 4. DrawnFrame depends on this to tell the frames apart.
        for (int16_t f = 0; f < 4; ++f)
            m_items[f] = {static_cast<int16_t>(32 * f), 0, 32, 16, 0, 0, 32, 16, 32, 16,
                          static_cast<int16_t>(m_page)};
        sprite = Bitmap("spr_draw");
        // Taken by reference, because the sprite stores the address of each entry. A copy would
        // leave it pointing at a loop variable that is gone.
        for (TPageEntry& item : m_items)
            sprite.frameItems.push_back(&item);
        sprite.frameCount = 4;
        broken = Bitmap("spr_broken");
        // A null entry makes the draws through frameItems fail. The sprite below has no entries
        // but names a page that was never made, which makes the draws through framePages fail.
        broken.frameItems = {nullptr};
        noPage = Bitmap("spr_nopage");
        noPage.framePages = {m_page + 1000};
        pageSprite = Bitmap("spr_page");
        pageSprite.framePages = {m_page};
        instance = new Instance(100001, -1);
        SpriteDrawSkeletonCalls().clear();
        Sprite_SetSkeletonDraw(SpriteDrawRecordSkeleton);
        // Culling is a global switch, so it is set before each test and put back afterwards.
        GR_SetSpriteCullOff(false);
    }
    void TearDown() override
    {
        // The hook and the culling switch are global and would otherwise reach the next test.
        Sprite_SetSkeletonDraw(nullptr);
        GR_SetSpriteCullOff(false);
        // Done before the collector is switched back, while the sprite is still the one that
        // deletes its setting.
        sprite.SetNineSlice(nullptr);
        QFLObject::Free(instance, false);
        Error_ClearMarked();
        GC_SetEnabled(m_gcWasOn);
        GR_Batch_Flush();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }

    // A 32 x 16 sprite with one frame but no image. The caller decides the road it takes by
    // filling either frameItems or framePages.
    static CSprite Bitmap(const char* name)
    {
        CSprite s;
        s.name = name;
        s.width = 32;
        s.height = 16;
        s.frameCount = 1;
        // Comes after the size, since a bounding radius depends on it.
        s.ComputeBoundingRadius();
        return s;
    }
    CNineSliceData* AddNineSlice(CSprite* target)
    {
        auto* nine = new CNineSliceData();
        // Borders of 4 in a 32 x 16 frame leave a centre of 24 x 8, so none of the nine source
        // cells is empty.
        nine->left = nine->top = nine->right = nine->bottom = 4;
        nine->enabled = true;
        target->SetNineSlice(nine);
        return nine;
    }
    static std::vector<GRVertex24> Pending() { return DrawTest_Pending<GRVertex24>(); }
    // Groups the pending vertices by six, the two triangles of a quad. Unlike a list of visible
    // cells it keeps quads without an area, so its size is the number of quads sent.
    static std::vector<SpriteDrawQuad> Quads()
    {
        const std::vector<GRVertex24> v = Pending();
        std::vector<SpriteDrawQuad> quads;
        for (size_t q = 0; q + 6 <= v.size(); q += 6)
        {
            SpriteDrawQuad quad{v[q].x, v[q].y, v[q].x, v[q].y, v[q].u};
            for (size_t k = q; k < q + 6; ++k)
            {
                quad.x0 = std::min(quad.x0, v[k].x);
                quad.y0 = std::min(quad.y0, v[k].y);
                quad.x1 = std::max(quad.x1, v[k].x);
                quad.y1 = std::max(quad.y1, v[k].y);
                quad.u0 = std::min(quad.u0, v[k].u);
            }
            quads.push_back(quad);
        }
        return quads;
    }
    // The frame of the only pending quad, from its texture position; -1 when nothing is pending.
    static int32_t DrawnFrame()
    {
        const std::vector<SpriteDrawQuad> quads = Quads();
        if (quads.empty()) return -1;
        EXPECT_EQ(quads.size(), 1u);
        // The frames begin at u 0, 0.25, 0.5 and 0.75, so u * 4 is the frame number; rounding
        // absorbs small float errors. For frame 3: 0.75 * 4 = 3.
        return static_cast<int32_t>(std::lround(quads[0].u0 * 4));
    }

  public:
    // Public because the case tables use lambdas that take a SpriteDraw&. A test body is a class
    // derived from the fixture, and C++ does not let it reach protected members through a
    // reference to the base.
    CSprite sprite, broken, noPage, pageSprite;
    Instance* instance = nullptr;

  private:
    TPageEntry m_items[4]{};
    int32_t m_page = -1;
    bool m_gcWasOn = false;
};

// The general draw rounds the index down: -0.5 becomes -1, which wraps to 3 of 4 frames. The
// untransformed instance draw cuts towards zero, so the same index gives 0. In both, 4 wraps to 0,
// and in the simple draw 7.9 becomes 7 and then 7 - 4 = 3.
TEST_F(SpriteDraw, PlacesSelectsAndStretchesFrames)
{
    struct Case
    {
        const char* what;
        std::function<void(SpriteDraw&)> draw;
        int32_t frame;         // -1: nothing drawn
        SpriteDrawQuad extent; // checked when x1 > x0
    } cases[] = {
        {"index -0.5 floors to frame 3",
         [](SpriteDraw& t) { t.sprite.Draw(0xFFFFFF, -0.5f, 50, 50, 1, 1, 0, 1); },
         3,
         {50, 50, 82, 66, 0}},
        {"index -0.5 truncates to frame 0 untransformed",
         [](SpriteDraw& t)
         {
             t.instance->image_index = -0.5f;
             t.instance->x = t.instance->y = 50;
             t.sprite.DrawInstanceSimple(t.instance);
         },
         0,
         {50, 50, 82, 66, 0}},
        {"index 4 wraps to frame 0",
         [](SpriteDraw& t) { t.sprite.Draw(0xFFFFFF, 4, 50, 50, 1, 1, 0, 1); },
         0,
         {}},
        {"index 4 wraps to frame 0 untransformed",
         [](SpriteDraw& t)
         {
             t.instance->image_index = 4;
             t.sprite.DrawInstanceSimple(t.instance);
         },
         0,
         {}},
        {"index 7.9 gives frame 3", [](SpriteDraw& t) { t.sprite.DrawSimple(7.9f, 50, 50); }, 3, {}},
        {"stretched to 64 x 64 ignores the origin",
         [](SpriteDraw& t)
         {
             // If the origin were applied the quad would begin at (5, 13). The expected extent
             // starts at (10, 20) and ends at 10 + 64 and 20 + 64.
             t.sprite.xOrigin = 5;
             t.sprite.yOrigin = 7;
             t.sprite.DrawStretched(0xFFFFFF, 1, 10, 20, 64, 64, 1);
         },
         1,
         {10, 20, 74, 84, 0}},
        {"stretched to width 0",
         [](SpriteDraw& t) { t.sprite.DrawStretched(0xFFFFFF, 0, 10, 20, 0, 64, 1); },
         -1,
         {}},
        {"stretched to a negative height",
         [](SpriteDraw& t) { t.sprite.DrawStretched(0xFFFFFF, 0, 10, 20, 64, -1, 1); },
         -1,
         {}},
        {"simple subtracts the origin",
         [](SpriteDraw& t)
         {
             // 100 - 16 = 84 and 100 - 8 = 92 give the top-left corner; adding the 32 x 16 frame
             // gives (116, 108).
             t.sprite.xOrigin = 16;
             t.sprite.yOrigin = 8;
             t.sprite.DrawSimple(2, 100, 100);
         },
         2,
         {84, 92, 116, 108, 0}},
        {"instance draw takes the instance's scales",
         [](SpriteDraw& t)
         {
             t.instance->x = 100;
             t.instance->y = 40;
             // The extent grows from the position: 100 + 32 * 2 = 164 across and 40 + 16 * 3 = 88
             // down.
             t.instance->image_xscale = 2;
             t.instance->image_yscale = 3;
             t.instance->image_index = 1;
             t.sprite.DrawInstance(t.instance);
         },
         1,
         {100, 40, 164, 88, 0}},
    };
    for (const Case& c : cases)
    {
        // Cases change the origin, position and scales, so these are put back before each one.
        // image_index is not reset, so a case that draws the instance has to set its own.
        sprite.xOrigin = sprite.yOrigin = 0;
        instance->x = instance->y = 0;
        instance->image_xscale = instance->image_yscale = 1;
        c.draw(*this);
        EXPECT_EQ(DrawnFrame(), c.frame) << c.what;
        // A case with an empty extent checks only the frame. The test for quads keeps Quads()[0]
        // from being read when the draw failed to produce one.
        if (c.extent.x1 > c.extent.x0 && !Quads().empty())
        {
            const SpriteDrawQuad q = Quads()[0];
            EXPECT_EQ(q.x0, c.extent.x0) << c.what;
            EXPECT_EQ(q.y0, c.extent.y0) << c.what;
            EXPECT_EQ(q.x1, c.extent.x1) << c.what;
            EXPECT_EQ(q.y1, c.extent.y1) << c.what;
        }
        // DrawnFrame expects a single pending quad, so each case must leave the batch empty for
        // the next.
        GR_Batch_Flush();
    }
}

// A profiled frame measures the general and the simple sprite draw as sections of their own.
TEST_F(SpriteDraw, AProfiledFrameMeasuresBothDrawSections)
{
    ProfiledFrame frame;
    sprite.Draw(0xFFFFFFFFu, 0, 10, 10, 1, 1, 0, 1);
    sprite.DrawSimple(1, 50, 50);
    sprite.DrawSimple(2, 90, 50);
    frame.End();
    // The exact 2 also shows that the general draw does not count in the simple section.
    EXPECT_EQ(ProfiledFrame::Calls(PROFILE_KIND_SECTION, PROFILE_SpriteDrawSimple), 2u);
    EXPECT_GE(ProfiledFrame::Calls(PROFILE_KIND_SECTION, PROFILE_SpriteDraw), 1u);
}

TEST_F(SpriteDraw, TurnsCounterClockwiseAboutTheOrigin)
{
    sprite.xOrigin = sprite.yOrigin = 16;
    // The top-left corner lies at (-16, -16) from the origin. With y pointing down, a quarter turn
    // counter-clockwise takes (x, y) to (y, -x), here (-16, 16), which puts the corner at (84,
    // 116).
    sprite.Draw(0xFFFFFF, 0, 100, 100, 1, 1, 90, 1);
    const std::vector<GRVertex24> v = Pending();
    ASSERT_EQ(v.size(), 6u);
    // The frame's top-left corner comes first.
    EXPECT_NEAR(v[0].x, 84, 1e-3);
    EXPECT_NEAR(v[0].y, 116, 1e-3);
    EXPECT_EQ(v[0].u, 0);
    EXPECT_EQ(v[0].v, 0);
}

TEST_F(SpriteDraw, SequenceFramesSkipNegativeIndicesOutsideTheInstanceDraws)
{
    auto* sequence = new Sequence();
    sprite.frameSequence = sequence;
    const std::function<void()> draws[] = {
        [&] { sprite.Draw(0xFFFFFF, -1, 50, 50, 1, 1, 0, 1); },
        [&] { sprite.DrawSimple(-1, 50, 50); },
        [&] { sprite.DrawStretched(0xFFFFFF, -1, 50, 50, 10, 10, 1); },
        [&] { sprite.DrawPart(0xFFFFFF, -1, 0, 0, 8, 8, 50, 50, 1, 1, 1); },
        [&]
        { sprite.DrawGeneral(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, -1, 0, 0, 8, 8, 50, 50, 1, 1, 0, 1); },
        [&] { sprite.DrawPos(0xFFFFFF, -1, 0, 0, 8, 0, 8, 8, 0, 8, 1); },
        [&] { sprite.DrawTiled(true, false, 0xFFFFFF, -1, 0, 0, 1, 1, 0, 0, 320, 180, 1); },
    };
    // Without a sequence an index of -1 would wrap to the last frame. With one, each of these
    // seven draws has to return before any vertex is sent.
    for (const auto& draw : draws)
        draw();
    EXPECT_TRUE(Pending().empty());
    instance->image_index = -1;
    instance->x = instance->y = 50;
    // The two instance draws do not make this check and send one quad each for the same index of
    // -1.
    sprite.DrawInstance(instance);
    sprite.DrawInstanceSimple(instance);
    EXPECT_EQ(Quads().size(), 2u) << "the instance draws take the frame anyway";
    // The sprite lets go of the sequence before it is freed, so it never holds a dangling pointer.
    sprite.frameSequence = nullptr;
    QFLObject::Free(sequence, false);
}

TEST_F(SpriteDraw, PartOverATrimmedBorderDrawsTheStoredPartInPlace)
{
    // The stored image is the frame's columns 8..24 and rows 4..12.
    TPageEntry trimmed = {32, 0, 16, 8, 8, 4, 16, 8, 32, 16, 0};
    trimmed.texturePage = sprite.frameItems[0]->texturePage;
    sprite.frameItems = {&trimmed};
    sprite.frameCount = 1;
    // The part covers columns 0..16 and rows 0..16 of the frame. Its overlap with the stored image
    // is columns 8..16 and rows 4..12, drawn at 50 + 8 = 58 and 60 + 4 = 64 and ending at (66,
    // 72).
    sprite.DrawPart(0xFFFFFF, 0, 0, 0, 16, 16, 50, 60, 1, 1, 1);
    std::vector<SpriteDrawQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].x0, 58);
    EXPECT_EQ(quads[0].y0, 64);
    EXPECT_EQ(quads[0].x1, 66);
    EXPECT_EQ(quads[0].y1, 72);
    GR_Batch_Flush();
    // Columns 0..8 and rows 0..4 only touch the stored image at a corner; the overlap is empty.
    sprite.DrawPart(0xFFFFFF, 0, 0, 0, 8, 4, 50, 60, 1, 1, 1);
    EXPECT_TRUE(Pending().empty()) << "a part wholly in the border draws nothing";
}

TEST_F(SpriteDraw, SimpleDrawUsesTheDrawAlphaButItsNineSliceRoadAlphaOne)
{
    GR_SetAlpha(0.5);
    sprite.DrawSimple(0, 50, 50);
    ASSERT_FALSE(Pending().empty());
    // Alpha is the top byte of the vertex colour: 0.5 * 255 = 127.5, cut to 127.
    EXPECT_EQ(Pending()[0].colour >> 24, 127u);
    GR_Batch_Flush();
    AddNineSlice(&sprite);
    // The draw alpha is still 0.5 here, so fully opaque vertices show that the nine-slice road
    // does not read it.
    sprite.DrawSimple(0, 50, 50);
    const std::vector<GRVertex24> v = Pending();
    ASSERT_FALSE(v.empty());
    for (const GRVertex24& vertex : v)
        EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
}

TEST_F(SpriteDraw, SkeletonSpritesTakeOnlyTheSkeletonRoad)
{
    // A skeleton sprite's entries are its atlas pages.
    sprite.type = SPRITE_TYPE_SKELETON;
    // The sprite keeps its four page entries, so if a draw took them for frames, vertices would
    // appear in the batch.
    sprite.frameCount = 2147483647;
    instance->x = 30;
    instance->y = 40;
    instance->image_index = 1.5f;
    instance->pendingFrameAdvance = 2;
    instance->image_xscale = 2;
    instance->image_blend = 0x123456;
    sprite.DrawInstance(instance);
    ASSERT_EQ(SpriteDrawSkeletonCalls().size(), 1u);
    // A copy and not a reference, since later calls append to the list and may move its elements.
    SpriteDrawSkeletonCall call = SpriteDrawSkeletonCalls()[0];
    // image_index 1.5 plus the pending advance of 2.
    EXPECT_EQ(call.index, 3.5f) << "the wrapped frames join the index";
    EXPECT_EQ(instance->pendingFrameAdvance, 0) << "and are cleared";
    EXPECT_EQ(call.drawingInstance, instance);
    EXPECT_EQ(call.colour, 0x123456u);
    EXPECT_EQ(call.xscale, 2);
    EXPECT_EQ(g_DrawingInstance, nullptr);

    instance->pendingFrameAdvance = -1;
    // The same instance, but only its position and index are passed on: its scale of 2 and its
    // blend colour give way to 1 and white. The index is 1.5 - 1 = 0.5, which also shows that the
    // first draw left image_index itself alone.
    sprite.DrawInstanceSimple(instance);
    ASSERT_EQ(SpriteDrawSkeletonCalls().size(), 2u);
    call = SpriteDrawSkeletonCalls()[1];
    EXPECT_EQ(call.index, 0.5f);
    EXPECT_EQ(call.colour, 0xFFFFFFFFu);
    EXPECT_EQ(call.xscale, 1);
    EXPECT_EQ(call.drawingInstance, instance);

    // A direct draw has no instance, so the global stays null during the call. The index is
    // neither wrapped nor refused, as the skeleton draw is left to interpret it.
    sprite.Draw(0xFF, -3, 5, 6, 1, 1, 0, 1);
    ASSERT_EQ(SpriteDrawSkeletonCalls().size(), 3u);
    EXPECT_EQ(SpriteDrawSkeletonCalls()[2].index, -3) << "the index reaches the skeleton unchanged";
    EXPECT_EQ(SpriteDrawSkeletonCalls()[2].drawingInstance, nullptr);

    // These four draws have no skeleton form. They return without calling the hook, without
    // vertices and without printing a failure line.
    ConsoleCapture console;
    sprite.DrawStretched(0xFFFFFF, 0, 10, 10, 64, 64, 1);
    sprite.DrawTiled(true, true, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 0, 320, 180, 1);
    sprite.DrawPart(0xFFFFFF, 0, 0, 0, 8, 8, 50, 50, 1, 1, 1);
    sprite.DrawPos(0xFFFFFF, 0, 0, 0, 8, 0, 8, 8, 0, 8, 1);
    EXPECT_EQ(SpriteDrawSkeletonCalls().size(), 3u);
    EXPECT_TRUE(Pending().empty()) << "no atlas page is drawn as a frame";
    EXPECT_EQ(console.Output(), "");

    Sprite_SetSkeletonDraw(nullptr);
    sprite.Draw(0xFF, 0, 5, 6, 1, 1, 0, 1);
    EXPECT_TRUE(Pending().empty()) << "without a skeleton draw nothing is drawn";
}

TEST_F(SpriteDraw, DrawingInstanceIsGivenBackWhenTheSkeletonDrawRaises)
{
    sprite.type = SPRITE_TYPE_SKELETON;
    Sprite_SetSkeletonDraw(SpriteDrawThrowingSkeleton);
    // ErrorOf catches the error outside DrawInstance, so the global has to be cleared while the
    // stack unwinds. If it were not, later draws would still see this instance.
    EXPECT_EQ(ErrorOf([&] { sprite.DrawInstance(instance); }), "skeleton draw failed");
    EXPECT_EQ(g_DrawingInstance, nullptr);
}

TEST_F(SpriteDraw, StateGuardRestoresTheStatesAScriptErrorUnwindsThrough)
{
    const uint32_t states[] = {RS_STENCILREF,  RS_STENCILENABLE,    RS_STENCILFUNC,
                               RS_STENCILPASS, RS_COLORWRITEENABLE, RS_ZWRITEENABLE};
    std::vector<uint32_t> before;
    for (uint32_t state : states)
        before.push_back(g_RenderStateManager.GetRenderState(state));
    const uint32_t addressU = g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU);
    const uint32_t addressV = g_RenderStateManager.GetSamplerState(0, SS_ADDRESSV);
    const std::string error = ErrorOf(
        [&]
        {
            // Built before any state is changed, so it holds the old values; its destructor puts
            // them back as the error leaves the lambda.
            SpriteDrawStateGuard guard;
            // Adding 3 makes each value differ from the old one whatever that was, so a state that
            // is not restored cannot pass by chance.
            for (uint32_t state : states)
                g_RenderStateManager.SetRenderState(state, g_RenderStateManager.GetRenderState(state) + 3);
            g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, addressU + 1);
            g_RenderStateManager.SetSamplerState(0, SS_ADDRESSV, addressV + 1);
            // Applies the changed values before the error. Restoring must then do more than undo a
            // request: the next flush has to apply the old values again.
            g_RenderStateManager.Flush();
            KQErrorText("thrown mid-draw");
        });
    EXPECT_EQ(error, "thrown mid-draw");
    g_RenderStateManager.Flush();
    for (size_t i = 0; i < before.size(); ++i)
    {
        // Both values are checked: the one last requested and the one last applied.
        EXPECT_EQ(g_RenderStateManager.GetRenderState(states[i]), before[i]) << "state " << states[i];
        EXPECT_EQ(g_RenderStateManager.GetAppliedRenderState(states[i]), before[i]) << "state " << states[i];
    }
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU), addressU);
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, SS_ADDRESSV), addressV);
}

TEST_F(SpriteDraw, VectorSpritesWithoutShapesDrawNothingSilently)
{
    for (int32_t type : {SPRITE_TYPE_VECTOR, SPRITE_TYPE_SVG})
    {
        // The bitmap entries stay on the sprite, so a pending vertex would mean that a vector type
        // had fallen through to the bitmap road.
        sprite.type = type;
        ConsoleCapture console;
        sprite.Draw(0xFFFFFF, 0, 50, 50, 1, 1, 0, 1);
        sprite.DrawSimple(0, 50, 50);
        sprite.DrawStretched(0xFFFFFF, 0, 50, 50, 10, 10, 1);
        sprite.DrawTiled(true, true, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 0, 320, 180, 1);
        sprite.DrawPart(0xFFFFFF, 0, 0, 0, 8, 8, 50, 50, 1, 1, 1);
        EXPECT_TRUE(Pending().empty()) << "type " << type;
        EXPECT_EQ(console.Output(), "") << "type " << type;
    }
}

// A 32-px sprite at x -200 ends at -168, outside a view that starts at 0, while at -20 it ends at
// 12 and must be drawn. Scaled by 20 it is 640 wide and reaches from -200 to 440. The general
// parts end at -80 + 32 = -48 and -16 + 32 = 16.
TEST_F(SpriteDraw, CullingDropsSpritesOutsideTheViewSilently)
{
    struct Case
    {
        const char* what;
        std::function<void(CSprite&)> draw;
        bool visible;
    } cases[] = {
        {"far left", [](CSprite& s) { s.Draw(0xFFFFFF, 0, -200, 50, 1, 1, 0, 1); }, false},
        {"touching the left edge", [](CSprite& s) { s.Draw(0xFFFFFF, 0, -20, 50, 1, 1, 0, 1); }, true},
        {"scaled into view", [](CSprite& s) { s.Draw(0xFFFFFF, 0, -200, 50, 20, 1, 0, 1); }, true},
        {"below the view", [](CSprite& s) { s.DrawSimple(0, 50, 400); }, false},
        {"general part left of the view",
         [](CSprite& s) { s.DrawGeneral(0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 32, 16, -80, 50, 1, 1, 0, 1); },
         false},
        {"general part reaching into the view",
         [](CSprite& s) { s.DrawGeneral(0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 32, 16, -16, 50, 1, 1, 0, 1); },
         true},
    };
    for (const Case& c : cases)
        for (bool cullOff : {false, true})
        {
            GR_SetSpriteCullOff(cullOff);
            ConsoleCapture console;
            // The broken sprite prints a failure when its entry is looked up. If it prints
            // nothing, the sprite was culled before the lookup, which an empty batch alone could
            // not show.
            c.draw(broken);
            const bool drawn = !console.Output().empty(); // the broken sprite only prints
            c.draw(sprite);
            EXPECT_EQ(!Pending().empty(), c.visible || cullOff) << c.what << ", cull off " << cullOff;
            EXPECT_EQ(drawn, c.visible || cullOff) << c.what << ", cull off " << cullOff;
            GR_Batch_Flush();
        }
    GR_SetSpriteCullOff(false);
    // Far left of the view, with culling on again after the loop.
    instance->x = -500;
    sprite.DrawInstance(instance);
    sprite.DrawInstanceSimple(instance);
    EXPECT_TRUE(Pending().empty()) << "the instance draws cull too";
}

// A sprite with entries and a sprite with only pages fail in different places, and the number in
// the printed line tells which entry point and which road it was. The general draw prints no
// number on either road.
TEST_F(SpriteDraw, FailuresPrintTheLineOfTheirEntryPointAndRoad)
{
    struct Case
    {
        const char* what;
        bool pageRoad;
        std::function<void(CSprite&, Instance*)> draw;
        // The number with a space after it, set between the fixed text and the name, as in "Error
        // attempting to draw sprite (3) spr_broken".
        const char* line;
    } cases[] = {
        {"draw, entry", false, [](CSprite& s, Instance*) { s.Draw(0xFFFFFF, 0, 9, 9, 1, 1, 0, 1); }, ""},
        {"draw, page", true, [](CSprite& s, Instance*) { s.Draw(0xFFFFFF, 0, 9, 9, 1, 1, 0, 1); }, ""},
        {"instance, entry", false, [](CSprite& s, Instance* i) { s.DrawInstance(i); }, "(3) "},
        {"instance, page", true, [](CSprite& s, Instance* i) { s.DrawInstance(i); }, "(4) "},
        {"pos, entry", false, [](CSprite& s, Instance*) { s.DrawPos(0xFF, 0, 0, 0, 8, 0, 8, 8, 0, 8, 1); },
         "(5) "},
        {"simple, page", true, [](CSprite& s, Instance*) { s.DrawSimple(0, 9, 9); }, "(6) "},
        {"simple, entry", false, [](CSprite& s, Instance*) { s.DrawSimple(0, 9, 9); }, "(7) "},
        {"instance simple, page", true, [](CSprite& s, Instance* i) { s.DrawInstanceSimple(i); }, "(8) "},
        {"instance simple, entry", false, [](CSprite& s, Instance* i) { s.DrawInstanceSimple(i); }, "(9) "},
        {"stretched, entry", false, [](CSprite& s, Instance*) { s.DrawStretched(0xFF, 0, 9, 9, 8, 8, 1); },
         "(10) "},
        {"stretched, page", true, [](CSprite& s, Instance*) { s.DrawStretched(0xFF, 0, 9, 9, 8, 8, 1); },
         "(11) "},
        {"part, entry", false, [](CSprite& s, Instance*) { s.DrawPart(0xFF, 0, 0, 0, 8, 8, 9, 9, 1, 1, 1); },
         "(12) "},
        {"part, page", true, [](CSprite& s, Instance*) { s.DrawPart(0xFF, 0, 0, 0, 8, 8, 9, 9, 1, 1, 1); },
         "(13) "},
        {"general, entry", false,
         [](CSprite& s, Instance*)
         { s.DrawGeneral(0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 8, 8, 9, 9, 1, 1, 0, 1); },
         "(14) "},
        {"general, page", true,
         [](CSprite& s, Instance*)
         { s.DrawGeneral(0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 8, 8, 9, 9, 1, 1, 0, 1); },
         "(15) "},
        {"tiled, entry", false,
         [](CSprite& s, Instance*) { s.DrawTiled(true, true, 0xFF, 0, 0, 0, 1, 1, 0, 0, 320, 180, 1); },
         "(16) "},
        {"tiled, page", true,
         [](CSprite& s, Instance*) { s.DrawTiled(true, true, 0xFF, 0, 0, 0, 1, 1, 0, 0, 320, 180, 1); },
         "(17) "},
    };
    // The position is inside the view; a culled sprite would return before it could print.
    instance->x = instance->y = 9;
    for (const Case& c : cases)
    {
        CSprite& target = c.pageRoad ? noPage : broken;
        ConsoleCapture console;
        c.draw(target, instance);
        // An exact match, so one call must print one line. This matters for the tiled draw, which
        // must stop at the first failure and not report each tile.
        EXPECT_EQ(console.Output(),
                  std::string("Error attempting to draw sprite ") + c.line + target.name + "\n")
            << c.what;
        EXPECT_TRUE(Pending().empty()) << c.what;
    }
}

// A tile without width could never fill the area to be tiled, so the draw must give up and not
// loop. The number tells the road: 16 for a sprite with entries, 17 for one with pages.
TEST_F(SpriteDraw, TilingAtScaleZeroFailsByRoad)
{
    struct Case
    {
        CSprite* target;
        float xscale;
        const char* line;
    } cases[] = {
        {&sprite, 0, "Error attempting to draw sprite (16) spr_draw\n"},
        {&pageSprite, 0, "Error attempting to draw sprite (17) spr_page\n"},
        {&pageSprite, 0.005f, "Error attempting to draw sprite (17) spr_page\n"}, // a tile below one pixel
        {&sprite, 1, ""},
        {&pageSprite, 1, ""},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        c.target->DrawTiled(true, true, 0xFFFFFF, 0, 0, 0, c.xscale, 1, 0, 0, 320, 180, 1);
        EXPECT_EQ(console.Output(), c.line) << c.target->name << " at " << c.xscale;
        // An empty expected line means success. Output and vertices exclude each other: a draw
        // either prints its failure or sends tiles.
        EXPECT_EQ(Pending().empty(), *c.line != 0) << c.target->name << " at " << c.xscale;
        GR_Batch_Flush();
    }
}

TEST_F(SpriteDraw, NineSliceSpritesAreRefusedWhereThereIsNoNineSliceRoad)
{
    AddNineSlice(&sprite);
    struct Case
    {
        const char* what;
        std::function<void()> draw;
    } cases[] = {
        {"part", [&] { sprite.DrawPart(0xFF, 0, 0, 0, 8, 8, 9, 9, 1, 1, 1); }},
        {"general", [&] { sprite.DrawGeneral(0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 8, 8, 9, 9, 1, 1, 0, 1); }},
        {"pos", [&] { sprite.DrawPos(0xFF, 0, 0, 0, 8, 0, 8, 8, 0, 8, 1); }},
        {"tiled", [&] { sprite.DrawTiled(true, true, 0xFF, 0, 0, 0, 1, 1, 0, 0, 320, 180, 1); }},
    };
    for (const Case& c : cases)
    {
        // The refusal is a raised script error and not a printed line, and it must come before any
        // vertex is sent.
        EXPECT_EQ(ErrorOf(c.draw),
                  "This function can't be used to draw sprites that have nine-slice drawing enabled")
            << c.what;
        EXPECT_TRUE(Pending().empty()) << c.what;
    }
    sprite.DrawStretched(0xFFFFFF, 0, 10, 10, 64, 32, 1);
    EXPECT_EQ(Quads().size(), 9u) << "the stretched draw takes the nine-slice road";
}

TEST_F(SpriteDraw, FramesReachTheDisplay)
{
    sprite.Draw(0xFFFFFF, 0, 20, 20, 1, 1, 0, 1);    // red, 20..52 x 20..36
    sprite.Draw(0xFFFFFF, 1, 100, 100, 1, 1, 90, 1); // green, turned: 100..116 x 68..100
    // Copied before the nine-slice setting is added, so `sprite` stays plain and only the copy
    // takes the nine-slice road.
    CSprite panel = sprite;
    AddNineSlice(&panel);
    panel.Draw(0xFFFFFF, 2, 200, 40, 2, 3, 0, 1); // blue, 200..264 x 40..88
    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame);
    // Each region lies one pixel inside the drawn edges, so the check does not depend on how the
    // border pixels are rasterised.
    EXPECT_TRUE(GLTest_RegionIs(frame, 21, 21, 30, 14, 0xFF0000FF));
    EXPECT_TRUE(GLTest_RegionIs(frame, 101, 69, 14, 30, 0xFF00FF00));
    EXPECT_TRUE(GLTest_RegionIs(frame, 201, 41, 62, 46, 0xFFFF0000));
    // Compared with the bottom-right pixel, where nothing was drawn, so the background colour need
    // not be known here.
    EXPECT_TRUE(GLTest_RegionIs(frame, 53, 20, 10, 16, frame.Pixel(319, 179)))
        << "nothing right of the plain frame";
    // TearDown clears only the setting of `sprite`; the copy's own has to be released here, while
    // the collector is off.
    panel.SetNineSlice(nullptr);
}
} // namespace
