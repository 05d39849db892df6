// The sprite table: names and lookups, creation, deletion, failed local loads, copies and the end
// of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AsyncEvents.h"
#include "ConsoleCapture.h"
#include "DataFile/ImageEncoders.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Sprite/Sprite_Main.h"
#include "TextureGroupGame.h"

namespace
{
// Each test starts from a fresh table and clears it at the end, so the tests can expect absolute
// indexes counted from 0.
class SpriteTable : public testing::Test
{
  protected:
    void SetUp() override { Sprite_Init(); }
    void TearDown() override
    {
        Sprite_FreeAll();
        GR_Texture_FreeAll();
        // Drops events a test left queued, so a later test that expects an empty queue does not
        // see them.
        TakePostedEvents();
    }
};

// A sprite without bitmaps or a name: the table names it by its index. The width is the marker
// that tells one test sprite from another.
CSprite Plain(int32_t width)
{
    CSprite s;
    s.width = width;
    s.height = 4;
    s.frameCount = 1;
    return s;
}

TEST_F(SpriteTable, NamesFollowCreationAndDeletion)
{
    // Fills indexes 0 to 2, so the next creation must give 3.
    for (int32_t w : {1, 2, 3})
        Sprite_Add(Plain(w));
    const int32_t made = Sprite_CreateNew();
    ASSERT_EQ(made, 3);
    EXPECT_EQ(Sprite_Find("__newsprite3"), 3);
    EXPECT_STREQ(Sprite_GetName(3), "__newsprite3");
    EXPECT_EQ(Sprite_Data(3)->name, Sprite_GetName(3));
    EXPECT_EQ(Sprite_Find("never_added"), -1);
    EXPECT_EQ(Sprite_Find(nullptr), -1);
    // With four slots, 4 is the first index past the end. Out-of-range indexes get the same
    // placeholder as an emptied slot.
    for (int32_t bad : {-1, 4, 1000})
        EXPECT_STREQ(Sprite_GetName(bad), "<undefined>") << bad;

    EXPECT_TRUE(Sprite_Delete(1));
    EXPECT_EQ(Sprite_Find("__newsprite1"), -1);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    // The count covers slots, including the hole at 1, so a loop up to it must expect empty ones.
    // Sprite_CountLoaded leaves the hole out.
    EXPECT_EQ(g_NumberOfSprites, 4) << "deleting empties the slot, the count stays";
    EXPECT_EQ(Sprite_CountLoaded(), 3);
    std::vector<int32_t> ids;
    Sprite_GetIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3}));
    for (int32_t gone : {1, -1, 4})
        EXPECT_FALSE(Sprite_Delete(gone)) << gone;
    // Names of the others are untouched by the removal's shifting.
    EXPECT_EQ(Sprite_Find("__newsprite0"), 0);
    EXPECT_EQ(Sprite_Find("__newsprite2"), 2);
    // Slot 1 is free but not refilled, so an old index 1 does not start to mean another sprite.
    EXPECT_EQ(Sprite_CreateNew(), 4) << "creation always appends";
}

TEST_F(SpriteTable, AFailedLocalAddLeavesNothingAndItsIndexIsReused)
{
    texgroup::Folders folders;
    folders.Bundle("not_an_image.png", {'h', 'e', 'l', 'l', 'o'});
    folders.Bundle("vector.kqs", {1, 2, 3, 4});
    Sprite_Add(Plain(1));
    // One name has no file behind it, the other two have files whose bytes give no sprite.
    for (const char* name : {"missing.png", "not_an_image.png", "vector.kqs"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Sprite_Add(name, 1, false, false, false, 0, 0, false), -1);
        EXPECT_EQ(g_NumberOfSprites, 1);
        EXPECT_EQ(Sprite_Find("__newsprite1"), -1);
        EXPECT_EQ(Sprite_Find(name), -1);
        EXPECT_TRUE(TakePostedEvents().empty()) << "a local failure posts no event";
    }
    EXPECT_EQ(Sprite_Add(nullptr, 1, false, false, false, 0, 0, false), -1);
    // Unlike a deletion, a failed add uses up no slot: after four failures the next index is still
    // 1.
    EXPECT_EQ(Sprite_CreateNew(), 1);
}

TEST_F(SpriteTable, ALocalImageBecomesStripsOfFrames)
{
    texgroup::Folders folders;
    // 10 x 2: opaque columns 2..3 and 7..8 only.
    std::vector<uint8_t> rgba(10 * 2 * 4, 0);
    // Sets only the alpha byte, the fourth of each pixel: x = 7, y = 1 is pixel 17, byte 17 * 4 +
    // 3 = 71.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x : {2, 3, 7, 8})
            rgba[static_cast<size_t>((y * 10 + x) * 4 + 3)] = 255;
    folders.Save("strip.png", datafile::EncodePNG(rgba, 10, 2));
    const int32_t index = Sprite_Add("strip.png", 2, true, false, false, 1, 1, false);
    ASSERT_EQ(index, 0);
    const CSprite* s = Sprite_Data(index);
    EXPECT_EQ(Sprite_Find("__newsprite0"), 0);
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->width, 5);
    EXPECT_EQ(s->height, 2);
    EXPECT_EQ(s->collisionKind, SPRITE_COLLISION_PRECISE);
    ASSERT_EQ(s->bitmaps.size(), 2u);
    // The box is relative to a frame, with inclusive edges. Frame 1 starts at column 5, so its
    // opaque columns 7..8 become 2..3, the same as in frame 0.
    EXPECT_EQ((std::vector<float>{s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom}),
              (std::vector<float>{2, 0, 3, 1}));
    EXPECT_EQ(s->boundingRadius, CSprite::BoundingRadiusOf(5, 2, 1, 1));
    // More frames than columns: one column each.
    EXPECT_EQ(Sprite_Data(Sprite_Add("strip.png", 50, false, false, false, 0, 0, false))->frameCount, 10);
}

TEST_F(SpriteTable, FreeAllEmptiesTheNameMap)
{
    Sprite_CreateNew();
    Sprite_CreateNew();
    Sprite_FreeAll();
    // The map kept no pointer at the freed names (AddressSanitizer would report reading one).
    EXPECT_EQ(Sprite_Find("__newsprite1"), -1);
    // Freeing everything also resets the count, where Sprite_Delete would have kept it at 2.
    EXPECT_EQ(Sprite_CreateNew(), 0);
    EXPECT_EQ(Sprite_Find("__newsprite0"), 0);
}

TEST_F(SpriteTable, AssignCopiesOnlyBitmapSprites)
{
    CSprite source = Plain(8);
    source.bitmaps.push_back(new CBitmap32(8, 4, 0xFF0000));
    source.frameCount = 1;
    source.xOrigin = 3;
    source.boundingRadius = 7;
    const int32_t from = Sprite_Add(source);
    CSprite vector = Plain(2);
    vector.type = SPRITE_TYPE_VECTOR;
    const int32_t vectorIndex = Sprite_Add(vector);
    CSprite skeleton = Plain(3);
    skeleton.type = SPRITE_TYPE_SKELETON;
    const int32_t skeletonIndex = Sprite_Add(skeleton);
    const int32_t to = Sprite_CreateNew();
    // Markers: 11 shows whether a copy took place, 5 whether it reached the playback speed.
    Sprite_Data(to)->xOrigin = 11;
    Sprite_Data(to)->playbackSpeed = 5;

    for (int32_t refused : {vectorIndex, skeletonIndex})
    {
        // True does not mean that something was copied: a refused type still returns it, and only
        // a bad index gives false. Callers cannot detect a refusal from the result.
        ASSERT_TRUE(Sprite_Assign(to, refused));
        const CSprite* d = Sprite_Data(to);
        EXPECT_EQ(d->xOrigin, 11) << "unchanged by a copy from type " << Sprite_Data(refused)->type;
        // The width from Sprite_CreateNew; a partial copy would show 2 or 3 here.
        EXPECT_EQ(d->width, 1);
        EXPECT_EQ(d->type, SPRITE_TYPE_BITMAP);
    }
    ASSERT_TRUE(Sprite_Assign(to, from));
    const CSprite* d = Sprite_Data(to);
    EXPECT_EQ(d->width, 8);
    EXPECT_EQ(d->xOrigin, 3);
    EXPECT_EQ(d->boundingRadius, 7);
    EXPECT_EQ(d->playbackSpeed, 5) << "the playback speed is not copied";
    ASSERT_EQ(d->bitmaps.size(), 1u);
    EXPECT_NE(d->bitmaps[0], Sprite_Data(from)->bitmaps[0]) << "bitmaps are copied, not shared";
    // Name and index belong to the slot, so the copy must not bring over those of the source at 0.
    EXPECT_STREQ(Sprite_GetName(to), "__newsprite3");
    EXPECT_EQ(d->index, to);
    EXPECT_FALSE(Sprite_Assign(to, 99));
    EXPECT_FALSE(Sprite_Assign(99, from));

    // A duplicate is appended like a new sprite and named after its own index, not after its
    // source.
    const int32_t copy = Sprite_Duplicate(from);
    EXPECT_EQ(copy, 4);
    EXPECT_EQ(Sprite_Find("__newsprite4"), 4);
    EXPECT_EQ(Sprite_Data(copy)->width, 8);
    EXPECT_EQ(Sprite_Duplicate(99), -1);
}
} // namespace
