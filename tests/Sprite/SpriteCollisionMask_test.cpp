// Bounding boxes and collision masks of sprites built in code: the mask kinds and the alpha
// tolerance, the mask layout, the box modes, the scaled box of an instance (plain and nine-slice),
// stored masks against box changes, and the frame-position wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Option/Option.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"

namespace
{
// A bitmap sprite made at run time whose frames are CPU bitmaps with the alpha the functions give
// (colour white); the sprite owns the bitmaps.
struct MaskSpriteFixture
{
    CSprite sprite;

    MaskSpriteFixture(int32_t w, int32_t h,
                      const std::vector<std::function<uint32_t(int32_t, int32_t)>>& frames)
    {
        sprite.width = w;
        sprite.height = h;
        sprite.frameCount = static_cast<int32_t>(frames.size());
        sprite.maskPerFrame = true;
        sprite.collisionKind = SPRITE_COLLISION_PRECISE;
        for (const auto& alpha : frames)
        {
            sprite.bitmaps.push_back(new CBitmap32(w, h, 0xFFFFFF));
            uint32_t* pixels = sprite.bitmaps.back()->GetPixelBuffer();
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    pixels[y * w + x] = 0xFFFFFFu | (alpha(x, y) << 24);
        }
    }
    std::vector<float> Box() const
    {
        return {sprite.bboxLeft, sprite.bboxTop, sprite.bboxRight, sprite.bboxBottom};
    }
    // The mask of a frame as rows of '#' and '.' over the box.
    std::string Picture(int32_t frame) const
    {
        const uint8_t* mask = sprite.GetMaskData(frame);
        if (mask == nullptr) return "none";
        std::string text;
        for (int32_t y = static_cast<int32_t>(sprite.bboxTop); y <= static_cast<int32_t>(sprite.bboxBottom);
             ++y)
        {
            for (int32_t x = static_cast<int32_t>(sprite.bboxLeft);
                 x <= static_cast<int32_t>(sprite.bboxRight); ++x)
                text += sprite.MaskBit(x, y, mask) ? '#' : '.';
            text += '/';
        }
        return text;
    }
};

uint32_t MaskClear(int32_t, int32_t)
{
    return 0;
}

constexpr uint32_t kMaskTolerance1 = 1u << 24;
} // namespace

TEST(SpriteMasks, KindsShapeTheMaskOverTheBox)
{
    // A solid 4 x 4 frame with a manual box over it: the ellipse leaves out the four corners, the
    // diamond keeps the middle four, precise keeps every opaque pixel, the rectangle makes none.
    struct Case
    {
        int32_t kind;
        const char* picture;
        int32_t collisionKind;
    } cases[] = {
        {2, ".##./####/####/.##./", 1}, {3, "..../.##./.##./..../", 1},
        {0, "####/####/####/####/", 1}, {1, "none", 0},
        {4, "..../..../..../..../", 1}, // not a bitmap kind: empty masks
    };
    for (const Case& c : cases)
    {
        MaskSpriteFixture f(4, 4, {[](int32_t, int32_t) { return 255u; }});
        f.sprite.GenerateCollisionMask(true, 2, {0, 0, 3, 3}, c.kind, 0);
        EXPECT_EQ(f.Picture(0), c.picture) << "kind " << c.kind;
        EXPECT_EQ(f.sprite.collisionKind, c.collisionKind) << "kind " << c.kind;
        EXPECT_EQ(f.Box(), (std::vector<float>{0, 0, 3, 3}));
    }
}

TEST(SpriteMasks, ShapesFarLargerThanAnyMaskKeepOnlyTheirBox)
{
    MaskSpriteFixture f(4, 4, {[](int32_t, int32_t) { return 255u; }});
    ConsoleCapture console;
    f.sprite.GenerateCollisionMask(true, 2, {-3e9f, -3e9f, 3e9f, 3e9f}, 2, 0);
    EXPECT_EQ(f.Box(), (std::vector<float>{-3e9f, -3e9f, 3e9f, 3e9f})) << "the ellipse's box as passed";
    EXPECT_TRUE(f.sprite.runtimeMasks.empty());
    EXPECT_EQ(f.sprite.GetMaskData(0), nullptr);
    EXPECT_NE(ConsoleCapture::Text().find("too large for a mask"), std::string::npos);
}

TEST(SpriteMasks, AutomaticBoxFollowsAlphaAboveTheTolerance)
{
    // The only visible pixel of a 3 x 3 frame has alpha 1.
    const auto faint = [](int32_t x, int32_t y) { return x == 2 && y == 1 ? 1u : 0u; };
    struct Case
    {
        std::function<uint32_t(int32_t, int32_t)> alpha;
        uint32_t tolerance;
        std::vector<float> box;
        const char* picture;
    } cases[] = {
        {faint, 0, {2, 1, 2, 1}, "#/"},
        {faint, kMaskTolerance1, {0, 0, 0, 0}, "./"},
        {MaskClear, 0, {0, 0, 0, 0}, "./"},
    };
    for (const Case& c : cases)
    {
        MaskSpriteFixture f(3, 3, {c.alpha});
        f.sprite.GenerateCollisionMask(true, 0, {0, 0, 0, 0}, 0, c.tolerance);
        EXPECT_EQ(f.Box(), c.box) << c.tolerance;
        EXPECT_EQ(f.sprite.bboxMode, 0);
        EXPECT_EQ(f.Picture(0), c.picture) << c.tolerance;
    }
}

TEST(SpriteMasks, RowsArePackedMostSignificantBitFirst)
{
    // 9 px wide: two bytes a row, pixel 8 in bit 7 of the second byte.
    MaskSpriteFixture f(9, 2, {[](int32_t x, int32_t y) { return x == 8 && y == 1 ? 255u : 0u; }});
    f.sprite.GenerateCollisionMask(true, 1, {}, 0, 0);
    EXPECT_EQ(f.sprite.MaskRowBytes(), 2);
    const uint8_t* mask = f.sprite.GetMaskData(0);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 4), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x80}));
}

TEST(SpriteMasks, FramesGetTheirOwnMaskOrOneUnionForAll)
{
    const auto first = [](int32_t x, int32_t y) { return x == 0 && y == 0 ? 255u : 0u; };
    const auto second = [](int32_t x, int32_t y) { return x == 2 && y == 1 ? 255u : 0u; };
    struct Case
    {
        bool separate;
        const char* frame0;
        const char* frame1;
    } cases[] = {
        {true, "#../.../", ".../..#/"},
        {false, "#../..#/", "#../..#/"},
    };
    for (const Case& c : cases)
    {
        MaskSpriteFixture f(3, 2, {first, second});
        f.sprite.GenerateCollisionMask(c.separate, 1, {}, 0, 0);
        EXPECT_EQ(f.Picture(0), c.frame0) << c.separate;
        EXPECT_EQ(f.Picture(1), c.frame1) << c.separate;
        EXPECT_EQ(f.Picture(-1), c.frame1) << "frame -1 is the last";
    }
    // Without one mask per frame every frame reads mask 0.
    MaskSpriteFixture f(3, 2, {first, second});
    f.sprite.GenerateCollisionMask(true, 1, {}, 0, 0);
    f.sprite.maskPerFrame = false;
    EXPECT_EQ(f.Picture(1), "#../.../");
}

TEST(SpriteMasks, AutomaticBoxTrimsOwnFrameEntriesTheSameEveryTime)
{
    MaskSpriteFixture f(
        8, 8,
        {[](int32_t x, int32_t y) { return x >= 2 && x <= 5 && y >= 3 && y <= 4 ? 255u : 0u; }, MaskClear});
    TPageEntry entries[2] = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}, {8, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}};
    f.sprite.frameItems = {&entries[0], &entries[1]};
    f.sprite.ownsFrames = true;
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        f.sprite.GenerateCollisionMask(true, 0, {}, 0, 0);
        EXPECT_EQ(f.Box(), (std::vector<float>{2, 3, 5, 4}));
        const TPageEntry& a = entries[0];
        EXPECT_EQ((std::vector<int16_t>{a.sourceX, a.sourceY, a.sourceWidth, a.sourceHeight, a.targetX,
                                        a.targetY, a.targetWidth, a.targetHeight}),
                  (std::vector<int16_t>{2, 3, 4, 2, 2, 3, 4, 2}))
            << "pass " << pass;
        const TPageEntry& b = entries[1];
        EXPECT_EQ((std::vector<int16_t>{b.sourceX, b.targetX, b.targetY, b.targetWidth, b.targetHeight}),
                  (std::vector<int16_t>{8, 0, 0, 1, 1}))
            << "an empty frame is 1 x 1 at its origin";
    }
    f.sprite.ownsFrames = false; // the entries are the test's, not the sprite's to free
}

TEST(SpriteMasks, DataFileSpritesOnlySwitchTheirCollisionKind)
{
    // Borrowed frame entries and stored masks: the box and the masks stay.
    TPageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0};
    const uint8_t stored[2] = {0xA0, 0x50};
    CSprite s;
    s.width = s.height = 4;
    s.frameCount = 1;
    s.frameItems = {&entry};
    s.bboxLeft = 1;
    s.bboxTop = 1;
    s.bboxRight = 3;
    s.bboxBottom = 2;
    s.SetMasksFromChunk(stored, 1, 3, 2);
    for (int32_t kind : {1, 0, 2})
    {
        s.GenerateCollisionMask(true, 1, {0, 0, 3, 3}, kind, 0);
        EXPECT_EQ(s.collisionKind, kind == 1 ? 0 : 1);
        EXPECT_EQ((std::vector<float>{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}),
                  (std::vector<float>{1, 1, 3, 2}));
        EXPECT_EQ(s.GetMaskData(0), stored);
        EXPECT_TRUE(s.runtimeMasks.empty());
    }
}

TEST(SpriteMasks, StoredMasksKeepTheBoxTheyWereMadeFor)
{
    // Two stored masks of a 16 x 2 box at the top of a 16 x 16 frame; the box then grows to the
    // whole frame. The masks are still read as 16 x 2, within their block.
    std::vector<uint8_t> block = {0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00};
    CSprite s;
    s.width = s.height = 16;
    s.frameCount = 2;
    s.bboxRight = 15;
    s.bboxBottom = 1;
    s.SetMasksFromChunk(block.data(), 2, 16, 2);
    s.bboxMode = 2;
    s.SetBoundingBox({0, 0, 15, 15});
    EXPECT_EQ(s.bboxBottom, 15);
    EXPECT_EQ(s.GetMaskData(1), block.data() + 4);
    EXPECT_TRUE(s.MaskBit(0, 0, s.GetMaskData(0)));
    EXPECT_TRUE(s.MaskBit(15, 1, s.GetMaskData(0)));
    EXPECT_TRUE(s.MaskBit(1, 1, s.GetMaskData(1)));
    EXPECT_FALSE(s.MaskBit(0, 5, s.GetMaskData(0))) << "below the masks' box";

    // Run-time masks too: built for an 8 x 1 manual box, read as such after a mode change grew the
    // box to the frame.
    MaskSpriteFixture f(16, 16, {[](int32_t x, int32_t y) { return x == 7 && y == 0 ? 255u : 0u; }});
    f.sprite.bboxMode = 2;
    f.sprite.SetBoundingBox({0, 0, 7, 0});
    ASSERT_EQ(f.sprite.runtimeMasks.size(), 1u);
    EXPECT_EQ(f.sprite.runtimeMasks[0], std::vector<uint8_t>{0x01});
    f.sprite.SetBoundingBoxMode(1);
    EXPECT_EQ(f.Box(), (std::vector<float>{0, 0, 15, 15}));
    EXPECT_TRUE(f.sprite.MaskBit(7, 0, f.sprite.GetMaskData(0)));
    EXPECT_FALSE(f.sprite.MaskBit(7, 9, f.sprite.GetMaskData(0)));
}

TEST(SpriteMasks, ManualBoxesAreOrderedAndKeptInTheFrame)
{
    struct Case
    {
        SpriteRect rect;
        std::vector<float> box;
    } cases[] = {
        {{10, 8, 2, 1}, {2, 1, 10, 8}},     // inverted
        {{-5, -5, 40, 40}, {0, 0, 15, 15}}, // outside the frame
        {{3, 3, 3, 3}, {3, 3, 3, 3}},
    };
    for (const Case& c : cases)
    {
        MaskSpriteFixture f(16, 16, {[](int32_t, int32_t) { return 255u; }});
        f.sprite.transparent = true;
        f.sprite.bboxMode = 2;
        f.sprite.SetBoundingBox(c.rect);
        EXPECT_EQ(f.Box(), c.box);
        ASSERT_EQ(f.sprite.runtimeMasks.size(), 1u);
        const float box[4] = {c.box[0], c.box[1], c.box[2], c.box[3]};
        EXPECT_EQ(f.sprite.runtimeMasks[0].size(), static_cast<size_t>(CSprite::MaskSizeOf(box)));
        EXPECT_TRUE(f.sprite.MaskBit(static_cast<int32_t>(c.box[2]), static_cast<int32_t>(c.box[3]),
                                     f.sprite.GetMaskData(0)));
    }
    // Outside the manual mode the rectangle is not taken.
    MaskSpriteFixture f(16, 16, {MaskClear});
    f.sprite.SetBoundingBox({1, 2, 3, 4});
    EXPECT_EQ(f.Box(), (std::vector<float>{0, 0, 0, 0}));
}

TEST(SpriteMasks, BoxModesAreComputedOnceAndUnknownOnesIgnored)
{
    MaskSpriteFixture f(8, 6, {[](int32_t x, int32_t y) { return x == 3 && y == 2 ? 9u : 0u; }});
    f.sprite.bboxMode = 1;
    f.sprite.SetBoundingBoxMode(0);
    EXPECT_EQ(f.Box(), (std::vector<float>{3, 2, 3, 2}));
    f.sprite.bboxLeft = 7; // a box change the mode setter must not undo when the mode stays
    f.sprite.SetBoundingBoxMode(0);
    EXPECT_EQ(f.sprite.bboxLeft, 7);
    f.sprite.SetBoundingBoxMode(3);
    EXPECT_EQ(f.sprite.bboxMode, 0);
    EXPECT_EQ(f.sprite.bboxLeft, 7);
    f.sprite.SetBoundingBoxMode(1);
    EXPECT_EQ(f.Box(), (std::vector<float>{0, 0, 7, 5}));
    // The radius: 32 x 32 about its centre, 64 x 32 from a corner.
    struct Case
    {
        int32_t w, h, ox, oy, radius;
    } radii[] = {{32, 32, 16, 16, 23}, {64, 32, 0, 0, 72}};
    for (const Case& c : radii)
    {
        CSprite s;
        s.width = c.w;
        s.height = c.h;
        s.xOrigin = c.ox;
        s.yOrigin = c.oy;
        s.ComputeBoundingRadius();
        EXPECT_EQ(s.boundingRadius, c.radius);
    }
}

TEST(SpriteBoxes, ScaledBoxesMirrorAndStretchWithNineSlices)
{
    struct Case
    {
        const char* what;
        int32_t width, origin;
        float boxLeft, boxRight, xscale;
        bool nineSlice, wholePixel;
        float left, right;
        bool stretched;
    } cases[] = {
        {"mirrored", 10, 5, 0, 9, -2, false, false, -10, 10, false},
        {"mirrored, whole pixels", 10, 5, 0, 9, -2, false, true, -10, 9, false},
        {"plain", 10, 0, 2, 5, 3, false, false, 6, 18, false},
        // 32 px with borders of 8 at 100 px: the borders keep 8, the centre takes 84.
        {"nine-slice full box", 32, 0, 0, 31, 100.0f / 32, true, false, 0, 100, true},
        {"nine-slice inner box", 32, 0, 4, 27, 100.0f / 32, true, false, 4, 96, true},
        {"nine-slice centre edge", 32, 0, 12, 31, 100.0f / 32, true, false, 8 + 84.0f / 4, 100, true},
        {"nine-slice mirrored", 32, 0, 0, 31, -100.0f / 32, true, false, -100, 0, true},
    };
    for (const Case& c : cases)
    {
        CSprite s;
        s.width = c.width;
        s.height = 4;
        s.xOrigin = c.origin;
        s.bboxLeft = c.boxLeft;
        s.bboxRight = c.boxRight;
        s.bboxBottom = 3;
        std::unique_ptr<CNineSliceData> nine(new CNineSliceData());
        nine->left = nine->right = 8;
        nine->enabled = true;
        if (c.nineSlice) s.m_pNineSlice = nine.get();
        Option_SetWholePixelCollisions(c.wholePixel);
        float l, t, r, b;
        EXPECT_EQ(s.GetScaledBoundingBox(c.xscale, 1, &l, &t, &r, &b), c.stretched) << c.what;
        Option_SetWholePixelCollisions(false);
        EXPECT_FLOAT_EQ(l, c.left) << c.what;
        EXPECT_FLOAT_EQ(r, c.right) << c.what;
        EXPECT_FLOAT_EQ(t, 0) << c.what;
        EXPECT_FLOAT_EQ(b, c.wholePixel ? 3 : 4) << c.what;
        s.m_pNineSlice = nullptr;
    }
}

TEST(SpriteBoxes, FramePositionsWrapIntoThePeriod)
{
    struct Case
    {
        float value, period, wrapped;
    } cases[] = {{-0.5f, 4, 3.5f}, {5, 0, 5}, {5, -3, 5}, {5, 4, 1}, {2, 4, 2}, {-4, 4, 0}, {-1e-8f, 4, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapFloat(c.value, c.period), c.wrapped) << c.value << " " << c.period;
}
