#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "CollisionScene.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// A sprite with masks over its box from the bits; the bits stay with the fixture.
struct MaskedSprite
{
    CSprite sprite;
    std::vector<uint8_t> bits;
    MaskedSprite(CSprite s, std::vector<uint8_t> b) : sprite(s), bits(std::move(b))
    {
        sprite.maskData = bits.data();
        sprite.maskCount = static_cast<int32_t>(bits.size()) / sprite.MaskSize();
        sprite.maskPerFrame = sprite.maskCount == sprite.frameCount;
    }
};

MaskedSprite MaskSolidSquare()
{
    return {collisionscene::BoxSprite(16, 16, SPRITE_COLLISION_PRECISE),
            collisionscene::MaskBits(16, 16, [](int32_t, int32_t) { return true; })};
}
} // namespace

TEST(SpriteMask, MasksAreFoundAndReadInTheirLayout)
{
    // Two frames of a 10 x 3 box (two bytes a row): frame 0 has only column 9 of row 2, frame 1 only
    // column 0 of row 0.
    CSprite s = collisionscene::BoxSprite(10, 3, SPRITE_COLLISION_PRECISE, 2);
    std::vector<uint8_t> bits = collisionscene::MaskBits(10, 3, [](int32_t x, int32_t y) { return x == 9 && y == 2; });
    const std::vector<uint8_t> second = collisionscene::MaskBits(10, 3, [](int32_t x, int32_t y) { return x == 0 && y == 0; });
    bits.insert(bits.end(), second.begin(), second.end());
    MaskedSprite m(s, bits);
    EXPECT_EQ(m.sprite.MaskRowBytes(), 2);
    EXPECT_EQ(m.sprite.MaskSize(), 6);
    EXPECT_EQ(bits[5], 0x40); // column 9 is bit 6 of the row's second byte

    struct Case
    {
        int32_t frame, x, y;
        bool bit;
    } cases[] = {
        {0, 9, 2, true}, {0, 0, 0, false}, {1, 0, 0, true}, {1, 9, 2, false},
        {-1, 0, 0, true},  // negative frames wrap
        {3, 0, 0, true},   // so do frames past the end
        {0, 10, 2, false}, // outside the box
        {0, -1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.sprite.MaskBit(c.x, c.y, m.sprite.GetMaskData(c.frame)), c.bit) << c.frame << " " << c.x;
    // One mask for several frames serves them all; a null mask is solid.
    m.sprite.maskPerFrame = false;
    EXPECT_TRUE(m.sprite.MaskBit(9, 2, m.sprite.GetMaskData(1)));
    EXPECT_TRUE(m.sprite.MaskBit(3, 1, nullptr));
}

TEST(SpriteMask, TheSpriteTestsCases)
{
    MaskedSprite a = MaskSolidSquare(), b = MaskSolidSquare();
    const CSprite& s = a.sprite;
    struct PairCase
    {
        const char* name;
        bool compat;
        float boxA[4], boxB[4];
        float xA, xB, sxA;
        bool hit;
    } pairs[] = {
        {"boxes 0..16 and 15.5..31.5", false, {0, 0, 16, 16}, {15.5f, 0, 31.5f, 16}, 0, 15.5f, 1, true},
        {"boxes 0..16 and 16..32", false, {0, 0, 16, 16}, {16, 0, 32, 16}, 0, 16, 1, false},
        {"whole pixels at 0 and 15", true, {0, 0, 15, 15}, {15, 0, 30, 15}, 0, 15, 1, true},
        {"whole pixels at 0 and 16", true, {0, 0, 15, 15}, {16, 0, 31, 15}, 0, 16, 1, false},
        {"zero scale", false, {0, 0, 16, 16}, {0, 0, 16, 16}, 0, 0, 0, false},
    };
    for (const PairCase& c : pairs)
    {
        const bool hit = c.compat ? s.PreciseCollisionCompat(0, c.boxA, &b.sprite, 0, c.boxB, c.xA, 0, c.sxA, 1, 0,
                                                             c.xB, 0, 1, 1, 0)
                                  : s.PreciseCollision(0, c.boxA, &b.sprite, 0, c.boxB, c.xA, 0, c.sxA, 1, 0, c.xB, 0,
                                                       1, 1, 0);
        EXPECT_EQ(hit, c.hit) << c.name;
    }

    // Mirrored in whole pixels: at x 10 the 16-pixel sprite covers -6..9 (one pixel back, then
    // mapped), probed with a one-pixel sprite at each column.
    MaskedSprite dot(collisionscene::BoxSprite(1, 1, SPRITE_COLLISION_PRECISE),
                     collisionscene::MaskBits(1, 1, [](int32_t, int32_t) { return true; }));
    const float wide[4] = {-20, 0, 20, 15};
    std::vector<int32_t> covered;
    for (int32_t i = -10; i <= 12; ++i)
    {
        const float probe[4] = {static_cast<float>(i), 0, static_cast<float>(i), 0};
        if (s.PreciseCollisionCompat(0, wide, &dot.sprite, 0, probe, 10, 0, -1, 1, 0, static_cast<float>(i), 0, 1, 1,
                                     0))
            covered.push_back(i);
    }
    ASSERT_FALSE(covered.empty());
    EXPECT_EQ(covered.front(), -6);
    EXPECT_EQ(covered.back(), 9);
    EXPECT_EQ(covered.size(), 16u);

    // Points: u = 0 is inside, u = -0.01 floors to -1 and misses; the whole-pixel form takes the
    // pixel's centre.
    struct PointCase
    {
        const char* name;
        bool compat;
        float px, py;
        bool hit;
    } points[] = {
        {"u 0", false, 0, 5, true},
        {"u -0.01", false, -0.01f, 5, false},
        {"u 15.99", false, 15.99f, 5, true},
        {"u 16", false, 16, 5, false},
        {"whole pixel 0", true, 0, 5, true},
        {"whole pixel -1", true, -1, 5, false},
    };
    for (const PointCase& c : points)
    {
        const bool hit = c.compat ? s.PointInMaskCompat(0, 0, 0, c.px, c.py, 1, 1, 0)
                                  : s.PointInMask(0, 0, 0, 1, 1, 0, c.px, c.py);
        EXPECT_EQ(hit, c.hit) << c.name;
    }
}

TEST(SpriteMask, RectanglesEllipsesAndSegmentsMeetOnlySetBits)
{
    // A ring: the outer pixel border of a 16 x 16 box is set, the inside is clear.
    MaskedSprite ring(collisionscene::BoxSprite(16, 16, SPRITE_COLLISION_PRECISE),
                      collisionscene::MaskBits(16, 16, [](int32_t x, int32_t y) {
                          return x == 0 || y == 0 || x == 15 || y == 15;
                      }));
    const CSprite& s = ring.sprite;
    const float box[4] = {0, 0, 16, 16};
    const float wholeBox[4] = {0, 0, 15, 15};
    const float turned[4] = {0, -16, 16, 0};
    struct Case
    {
        const char* name;
        std::function<bool()> test;
        bool hit;
    } cases[] = {
        {"rectangle over clear pixels", [&] { return s.RectInMask(0, box, {3, 3, 12, 12}, 0, 0, 1, 1, 0); }, false},
        {"rectangle reaching the border", [&] { return s.RectInMask(0, box, {3, 3, 15.5f, 12}, 0, 0, 1, 1, 0); }, true},
        {"whole-pixel rectangle over clear pixels",
         [&] { return s.RectInMaskCompat(0, wholeBox, 0, 0, {1, 1, 14, 14}, 1, 1, 0); }, false},
        {"whole-pixel rectangle on column 15",
         [&] { return s.RectInMaskCompat(0, wholeBox, 0, 0, {15, 5, 15, 5}, 1, 1, 0); }, true},
        {"ellipse inside the ring", [&] { return s.EllipseInMask(0, wholeBox, 0, 0, {3, 3, 12, 12}, 1, 1, 0); }, false},
        {"ellipse over the ring", [&] { return s.EllipseInMask(0, wholeBox, 0, 0, {-4, 3, 8, 12}, 1, 1, 0); }, true},
        {"segment inside", [&] { return s.LineInMask(0, box, 0, 0, 1, 1, 0, 2, 3, 12, 9); }, false},
        {"segment across", [&] { return s.LineInMask(0, box, 0, 0, 1, 1, 0, 2, 3, 15, 9); }, true},
        {"zero-length segment on a clear pixel", [&] { return s.LineInMask(0, box, 0, 0, 1, 1, 0, 5, 5, 5, 5); }, false},
        {"zero-length segment on the border", [&] { return s.LineInMask(0, box, 0, 0, 1, 1, 0, 0.5f, 5, 0.5f, 5); },
         true},
        {"whole-pixel diagonal inside", [&] { return s.LineInMaskCompat(0, wholeBox, 0, 0, 2, 2, 12, 1, 1, 0, 12); },
         false},
        {"whole-pixel diagonal to the corner",
         [&] { return s.LineInMaskCompat(0, wholeBox, 0, 0, 2, 2, 15, 1, 1, 0, 15); }, true},
        {"whole-pixel vertical segment is the rectangle test",
         [&] { return s.LineInMaskCompat(0, wholeBox, 0, 0, 15, 3, 15, 1, 1, 0, 9); }, true},
        // A quarter turn puts the frame at x 0..16, y -16..0, frame column v = room x.
        {"turned a quarter, the clear inside stays clear",
         [&] { return s.RectInMask(0, turned, {3, -13, 12, -4}, 0, 0, 1, 1, 90); }, false},
        {"turned a quarter, frame column 15 is at x 15",
         [&] { return s.RectInMask(0, turned, {3, -13, 15.5f, -4}, 0, 0, 1, 1, 90); }, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(), c.hit) << c.name;

    // Without a mask the box is solid; without frames nothing is.
    CSprite plain = collisionscene::BoxSprite(16, 16, SPRITE_COLLISION_PRECISE);
    EXPECT_TRUE(plain.RectInMask(0, box, {3, 3, 12, 12}, 0, 0, 1, 1, 0));
    plain.frameCount = 0;
    EXPECT_FALSE(plain.PointInMask(0, 0, 0, 1, 1, 0, 5, 5));
}
