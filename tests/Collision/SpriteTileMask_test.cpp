// The tile tests of sprite masks (an instance's mask, rectangles, ellipses and segments against a
// tilemap cell and its tile through the tile's source quad), and what every mask test answers for
// zero scales and for coordinates that are huge or not numbers.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CollisionScene.h"
#include "Sprite/Sprite_Main.h"

namespace
{
using collisionscene::BoxSprite;
using collisionscene::MaskBits;

// A sprite with its masks over its box; the bits stay with it.
struct TileMasked
{
    CSprite sprite;
    // The sprite's mask pointer aims into this vector's heap storage. Moving the whole struct
    // keeps that storage alive, while a copy would still point at the source's bits, so a copy
    // must not outlive its source.
    std::vector<uint8_t> bits;
    TileMasked(CSprite s, std::vector<uint8_t> b) : sprite(s), bits(std::move(b))
    {
        sprite.maskData = bits.data();
        sprite.maskCount = 1;
    }
    const uint8_t* Mask() const { return sprite.GetMaskData(0); }
};

// The tileset sprite: two 8 x 8 tiles side by side; tile 1 (image x 8..15) is solid only in its
// top-left 2 x 2 pixels, so each transform of the quad shows where that corner went.
TileMasked TileSheet()
{
    // Both tiles share one mask, so tile 1 is picked out purely by the quad handed to each call.
    // Its columns 10..15 stay clear.
    return {BoxSprite(16, 8, SPRITE_COLLISION_PRECISE),
            MaskBits(16, 8, [](int32_t x, int32_t y) { return x >= 8 && x < 10 && y < 2; })};
}

// A solid 2 x 2 precise sprite with origin (0, 0).
TileMasked Dot()
{
    return {BoxSprite(2, 2, SPRITE_COLLISION_PRECISE), MaskBits(2, 2, [](int32_t, int32_t) { return true; })};
}

// The cell (100, 50) .. (108, 58).
constexpr SpriteTileCell kCell{{{100, 50}, {108, 50}, {108, 58}, {100, 58}}};

// Tile 1's quad: P0..P3 onto the cell's top-left, top-right, bottom-right and bottom-left.
SpriteTileQuad Quad(SpriteTilePoint p0, SpriteTilePoint p1, SpriteTilePoint p2, SpriteTilePoint p3)
{
    return {{p0, p1, p2, p3}};
}
// Quad points are image coordinates with the far edge one past the last pixel: tile 1 owns columns
// 8..15 and its right edge is 16. Here room point (103, 53) lies 3 right and 3 down in the cell,
// which gives image pixel (11, 3).
const SpriteTileQuad kPlain = Quad({8, 0}, {16, 0}, {16, 8}, {8, 8});

// The room corner of the cell where the tile's solid pixels land.
enum Corner
{
    // The values run 0..3 in the same order as the quad's points P0..P3 and index the two arrays
    // below, so reordering them would pair the wrong coordinates.
    TopLeft,
    TopRight,
    BottomRight,
    BottomLeft
};
// The 2 x 2 room square inside each corner of the cell.
constexpr float kCornerX[] = {100, 106, 106, 100};
constexpr float kCornerY[] = {50, 50, 56, 56};
} // namespace

// Tries six quads with the dot in each of the four corners. The expected corner is the position in
// the quad of image point (8, 0), where the solid pixels begin: one quarter turn has (8, 0) as P1,
// so the hit moves to the top right.
TEST(SpriteTileMask, InstanceMaskMeetsTheTileThroughEachQuadTransform)
{
    const TileMasked sheet = TileSheet();
    const TileMasked dot = Dot();
    const struct
    {
        const char* name;
        SpriteTileQuad quad;
        Corner solid;
    } cases[] = {
        {"plain", kPlain, TopLeft},
        {"mirror", Quad({16, 0}, {8, 0}, {8, 8}, {16, 8}), TopRight},
        {"flip", Quad({8, 8}, {16, 8}, {16, 0}, {8, 0}), BottomLeft},
        {"one quarter turn", Quad({8, 8}, {8, 0}, {16, 0}, {16, 8}), TopRight},
        {"two quarter turns", Quad({16, 8}, {8, 8}, {8, 0}, {16, 0}), BottomRight},
        {"three quarter turns", Quad({16, 0}, {16, 8}, {8, 8}, {8, 0}), BottomLeft},
    };
    for (const auto& c : cases)
        for (int corner = TopLeft; corner <= BottomLeft; ++corner)
        {
            const float x = kCornerX[corner], y = kCornerY[corner];
            const float box[4] = {x, y, x + 2, y + 2};
            EXPECT_EQ(
                dot.sprite.MaskAgainstTile(0, box, kCell, c.quad, sheet.Mask(), &sheet.sprite, x, y, 1, 1, 0),
                corner == c.solid)
                << c.name << " at corner " << corner;
        }
    // Without a tile mask the whole tile is solid.
    const float box[4] = {103, 53, 105, 55};
    // Under the plain quad this box covers image columns 11..12 and rows 3..4, which are clear in
    // the sheet, so the hit can come only from the null tile mask.
    EXPECT_TRUE(dot.sprite.MaskAgainstTile(0, box, kCell, kPlain, nullptr, &sheet.sprite, 103, 53, 1, 1, 0));
    // The instance's own mask takes part: a transparent dot meets nothing.
    const TileMasked hollow{BoxSprite(2, 2, SPRITE_COLLISION_PRECISE),
                            MaskBits(2, 2, [](int32_t, int32_t) { return false; })};
    // This is the corner where the plain tile is solid, so the miss has to come from the hollow
    // sprite's own bits.
    const float corner[4] = {100, 50, 102, 52};
    EXPECT_FALSE(hollow.sprite.MaskAgainstTile(0, corner, kCell, kPlain, sheet.Mask(), &sheet.sprite, 100, 50,
                                               1, 1, 0));
}

TEST(SpriteTileMask, ShapesAgainstTheCellAndTheTile)
{
    const TileMasked sheet = TileSheet();
    const uint8_t* mask = sheet.Mask();
    // The receiver differs between the calls: RectAgainstTile and its siblings run on the sprite
    // that owns the tile image, while MaskAgainstTile runs on the instance's sprite and takes the
    // tile's sprite as an argument.
    const CSprite& s = sheet.sprite;
    // The ellipse box 92..101 by 42..51 overlaps the cell, but its circle has centre (96.5, 46.5)
    // and radius 4.5, and the cell's corner (100, 50) is about 4.95 away, so nothing meets. The
    // steep segment is at x 101.07 when it reaches y 50, which is image column 9, a solid one.
    const struct
    {
        const char* name;
        bool hit;
        // Zero-length segments treat the cell's edges unevenly: SegmentAgainstCell takes the left
        // edge at 100 and refuses the right edge at 108. SegmentAgainstTile accepts the far corner
        // (108, 58), where the image point would be (16, 8); with a mask it reads pixel (15, 7),
        // which is clear.
        std::function<bool()> test;
    } cases[] = {
        {"rect on the solid corner", true,
         [&] { return s.RectAgainstTile(mask, kCell, kPlain, 100, 50, 101, 51); }},
        {"rect on clear pixels", false,
         [&] { return s.RectAgainstTile(mask, kCell, kPlain, 104, 54, 107, 57); }},
        {"rect on clear pixels, no tile mask", true,
         [&] { return s.RectAgainstTile(nullptr, kCell, kPlain, 104, 54, 107, 57); }},
        {"rect outside the cell", false,
         [&] { return s.RectAgainstTile(nullptr, kCell, kPlain, 0, 0, 10, 10); }},
        {"ellipse around the cell's corner", true,
         [] { return CSprite::EllipseAgainstCell(kCell, 96, 46, 104, 54); }},
        {"ellipse box touching, curve not", false,
         [] { return CSprite::EllipseAgainstCell(kCell, 92, 42, 101, 51); }},
        {"ellipse left of the cell", false,
         [] { return CSprite::EllipseAgainstCell(kCell, 80, 50, 90, 58); }},
        {"point-sized ellipse at a whole pixel", true,
         [] { return CSprite::EllipseAgainstCell(kCell, 103, 53, 103, 53); }},
        {"ellipse on the solid corner", true,
         [&] { return s.EllipseAgainstTile(mask, kCell, kPlain, 100, 50, 102, 52); }},
        {"ellipse on clear pixels", false,
         [&] { return s.EllipseAgainstTile(mask, kCell, kPlain, 105, 55, 107, 57); }},
        {"ellipse on clear pixels, no tile mask", true,
         [&] { return s.EllipseAgainstTile(nullptr, kCell, kPlain, 105, 55, 107, 57); }},
        {"zero-length segment inside the cell", true,
         [] { return CSprite::SegmentAgainstCell(kCell, 100, 50, 100, 50); }},
        {"zero-length segment on the right edge", false,
         [] { return CSprite::SegmentAgainstCell(kCell, 108, 50, 108, 50); }},
        {"horizontal segment across", true,
         [] { return CSprite::SegmentAgainstCell(kCell, 90, 54, 120, 54); }},
        {"horizontal segment below", false,
         [] { return CSprite::SegmentAgainstCell(kCell, 90, 60, 120, 60); }},
        {"vertical segment across", true,
         [] { return CSprite::SegmentAgainstCell(kCell, 104, 40, 104, 70); }},
        {"segment starting past the cell", false,
         [] { return CSprite::SegmentAgainstCell(kCell, 110, 50, 120, 51); }},
        {"segment across a cell at a fractional x", true,
         []
         {
             return CSprite::SegmentAgainstCell({{{100.5f, 50}, {108.5f, 50}, {108.5f, 58}, {100.5f, 58}}},
                                                90, 54, 120, 54);
         }},
        {"zero-length segment on the solid corner", true,
         [&] { return s.SegmentAgainstTile(mask, kCell, kPlain, 100.5f, 50.5f, 100.5f, 50.5f); }},
        {"zero-length segment on a clear pixel", false,
         [&] { return s.SegmentAgainstTile(mask, kCell, kPlain, 105, 55, 105, 55); }},
        {"zero-length segment at the far corner, no mask", true,
         [&] { return s.SegmentAgainstTile(nullptr, kCell, kPlain, 108, 58, 108, 58); }},
        {"zero-length segment at the far corner reads the last pixel", false,
         [&] { return s.SegmentAgainstTile(mask, kCell, kPlain, 108, 58, 108, 58); }},
        {"segment along the solid rows", true,
         [&] { return s.SegmentAgainstTile(mask, kCell, kPlain, 90, 50.5f, 120, 50.5f); }},
        {"segment along clear rows", false,
         [&] { return s.SegmentAgainstTile(mask, kCell, kPlain, 90, 55, 120, 55); }},
        {"steep segment down the solid columns", true,
         [&] { return s.SegmentAgainstTile(mask, kCell, kPlain, 101, 40, 101.2f, 70); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.test(), c.hit) << c.name;
}

TEST(SpriteTileMask, MaskBitsEndAtTheBox)
{
    const TileMasked sheet = TileSheet();
    EXPECT_TRUE(sheet.sprite.MaskBit(9, 1, sheet.Mask()));
    // Rows are packed one after another, so an unchecked read just past the right edge would land
    // in the bytes of the next row.
    EXPECT_FALSE(sheet.sprite.MaskBit(static_cast<int32_t>(sheet.sprite.bboxRight) + 1, 0, sheet.Mask()));
    // A null mask answers solid even outside the box, so callers must bound the coordinates
    // themselves.
    EXPECT_TRUE(sheet.sprite.MaskBit(static_cast<int32_t>(sheet.sprite.bboxRight) + 1, 0, nullptr));
}

// Every test answers false for a scale of 0 and for coordinates of +-1e30 or NaN, and returns
// without reading outside a mask or walking without end.
TEST(SpriteTileMask, ZeroScalesAndWildCoordinatesMeetNothing)
{
    const TileMasked sheet = TileSheet();
    const TileMasked dot = Dot();
    const CSprite& a = dot.sprite;
    const CSprite* tiles = &sheet.sprite;
    const uint8_t* tm = sheet.Mask();
    // Each row puts the shape (or the second instance) at coordinate c and gives the sprite scale
    // s; at c = 0 and s = 1 each row hits, and nothing lies at the wild coordinates.
    const struct
    {
        const char* name;
        // False for the tests that take no scale: their lambdas ignore the second argument, so a
        // scale of 0 would only repeat the hit.
        bool scaled;
        std::function<bool(float c, float s)> test;
    } cases[] = {
        {"PreciseCollision", true,
         [&](float c, float s)
         {
             const float boxA[4] = {0, 0, 2, 2}, boxB[4] = {c, c, c + 2, c + 2};
             return a.PreciseCollision(0, boxA, &a, 0, boxB, 0, 0, 1, 1, 0, c, c, s, s, 0);
         }},
        {"PreciseCollisionCompat", true,
         [&](float c, float s)
         {
             // The whole-pixel form takes boxes with inclusive far edges, so the same 2 x 2 dot
             // ends at 1 here and at 2 above.
             const float boxA[4] = {0, 0, 1, 1}, boxB[4] = {c, c, c + 1, c + 1};
             return a.PreciseCollisionCompat(0, boxA, &a, 0, boxB, 0, 0, 1, 1, 0, c, c, s, s, 0);
         }},
        {"PointInMask", true,
         [&](float c, float s) { return a.PointInMask(0, 0, 0, s, s, 0, c + 0.5f, c + 0.5f); }},
        {"PointInMaskCompat", true,
         [&](float c, float s) { return a.PointInMaskCompat(0, 0, 0, c, c, s, s, 0); }},
        {"RectInMask", true,
         [&](float c, float s)
         {
             const float box[4] = {0, 0, 2, 2};
             return a.RectInMask(0, box, {c, c, c + 1, c + 1}, 0, 0, s, s, 0);
         }},
        {"RectInMaskCompat", true,
         [&](float c, float s)
         {
             const float box[4] = {0, 0, 1, 1};
             return a.RectInMaskCompat(0, box, 0, 0, {c, c, c + 1, c + 1}, s, s, 0);
         }},
        {"EllipseInMask", true,
         [&](float c, float s)
         {
             const float box[4] = {0, 0, 1, 1};
             return a.EllipseInMask(0, box, 0, 0, {c, c, c + 2, c + 2}, s, s, 0);
         }},
        {"LineInMask", true,
         [&](float c, float s)
         {
             const float box[4] = {0, 0, 2, 2};
             return a.LineInMask(0, box, 0, 0, s, s, 0, c, c + 1, c + 2, c + 1);
         }},
        {"LineInMaskCompat", true,
         [&](float c, float s)
         {
             const float box[4] = {0, 0, 1, 1};
             // The second point's y comes last, after the scales and the angle, so this is the
             // diagonal from (c, c) to (c + 1, c + 1).
             return a.LineInMaskCompat(0, box, 0, 0, c, c, c + 1, s, s, 0, c + 1);
         }},
        {"MaskAgainstTile", true,
         [&](float c, float s)
         {
             const float x = 100 + c, y = 50 + c;
             const float box[4] = {x, y, x + 2, y + 2};
             return a.MaskAgainstTile(0, box, kCell, kPlain, tm, tiles, x, y, s, s, 0);
         }},
        {"RectAgainstTile", false,
         [&](float c, float)
         { return tiles->RectAgainstTile(tm, kCell, kPlain, 100 + c, 50 + c, 101 + c, 51 + c); }},
        {"EllipseAgainstCell", false,
         [&](float c, float) { return CSprite::EllipseAgainstCell(kCell, 96 + c, 46 + c, 104 + c, 54 + c); }},
        {"EllipseAgainstTile", false,
         [&](float c, float)
         { return tiles->EllipseAgainstTile(tm, kCell, kPlain, 100 + c, 50 + c, 102 + c, 52 + c); }},
        {"SegmentAgainstCell", false,
         [&](float c, float) { return CSprite::SegmentAgainstCell(kCell, 90 + c, 54 + c, 120 + c, 54 + c); }},
        {"SegmentAgainstTile", false,
         [&](float c, float)
         { return tiles->SegmentAgainstTile(tm, kCell, kPlain, 90 + c, 50.5f + c, 120 + c, 50.5f + c); }},
        {"SegmentAgainstTile, one point", false,
         [&](float c, float) {
             return tiles->SegmentAgainstTile(tm, kCell, kPlain, 100.5f + c, 50.5f + c, 100.5f + c,
                                              50.5f + c);
         }},
    };
    // Ordered comparisons with NaN are false, so a rejection written as left > right lets it
    // through; it takes an explicit check, or a condition that asks whether the shapes do overlap.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& c : cases)
    {
        // This has to hold first: without a hit at the plain values, the misses below would prove
        // nothing about scale or coordinates.
        EXPECT_TRUE(c.test(0, 1)) << c.name;
        if (c.scaled)
        {
            EXPECT_FALSE(c.test(0, 0)) << c.name << " with scale 0";
            EXPECT_FALSE(c.test(0, -0.0f)) << c.name << " with scale -0";
        }
        // 1e30 is a valid float but far beyond int32_t, so converting it to a pixel index without
        // a range check is undefined.
        for (float wild : {1e30f, -1e30f, nan})
            EXPECT_FALSE(c.test(wild, 1)) << c.name << " at " << wild;
    }
    // A cell of no width meets nothing.
    const SpriteTileCell flat{{{100, 50}, {100, 50}, {100, 58}, {100, 58}}};
    // The rectangle encloses the flat cell and no tile mask is given, so only the missing width
    // can cause the miss.
    EXPECT_FALSE(tiles->RectAgainstTile(nullptr, flat, kPlain, 90, 40, 110, 60));
}

// Past 2^24 adding 1 to a float changes nothing: the sample walks are counted, so they end.
TEST(SpriteTileMask, WalksEndWhereFloatsStopCounting)
{
    const TileMasked dot = Dot();
    // Neighbouring floats near 1e8 are 8 apart: x + 1 rounds back to x, while x + 64 and x + 1000
    // are exact. A loop stepping a float by 1 until x + 64 would never finish.
    const float x = 1e8f;
    const float box[4] = {x, x, x + 64, x + 64};
    // The rectangle equals the box, so comparing those two cannot settle the answer; the sprite
    // stands 1000 away on both axes, where no sample finds a set bit.
    EXPECT_FALSE(dot.sprite.RectInMask(0, box, {x, x, x + 64, x + 64}, x + 1000, x + 1000, 1, 1, 0));
    // Both boxes coincide while the sprites are placed 1000 apart on each axis, so again the boxes
    // alone would suggest a hit.
    EXPECT_FALSE(
        dot.sprite.PreciseCollision(0, box, &dot.sprite, 0, box, x + 1000, x, 1, 1, 0, x, x + 1000, 1, 1, 0));
    EXPECT_FALSE(dot.sprite.LineInMask(0, box, x + 1000, x + 1000, 1, 1, 0, x, x, x + 64, x + 64));
}
