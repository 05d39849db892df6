// Sprite images while the game runs: image files cut into strips, background removal against the
// image's own alpha, ASTC files with a decoded CPU copy, frames from bitmaps, merges, alpha from
// another sprite, and damaged image files that fail without leaving anything behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "DataFile/ImageEncoders.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Platform/TBitmap.h"
#include "ScriptTest.h"
#include "Sprite/Sprite_Main.h"
#include "TextureGroupGame.h"

namespace
{
// Pixel buffers are made in memory, then either encoded as PNG, GIF, JPEG or ASTC and loaded by
// name through Sprite_Add, or handed to a CSprite directly as raw pixels or a bitmap. The results
// are read from the CPU bitmaps, frame entries, boxes and masks, and the expected pixel is looked
// up in the same source buffer by its position. The fixture starts the global sprite table afresh
// for each test and frees sprites and pages afterwards, so slot numbers and counts do not depend
// on test order.
constexpr uint32_t kImageRed = 0xFF0000FFu; // alpha in the top byte, red in the low byte

// The width is that of the whole strip, not of one frame, so a caller looking for a frame's pixel
// adds the frame's first column to x. Copying the bytes avoids reading a uint32_t from a byte
// buffer, and gives the same packing as the bitmaps.
uint32_t ImagePixel(const std::vector<uint8_t>& rgba, int32_t w, int32_t x, int32_t y)
{
    uint32_t p;
    std::memcpy(&p, &rgba[static_cast<size_t>((y * w + x) * 4)], 4);
    return p;
}

// w x h where pixel (x, y) is (x, y, 7, 255): every pixel tells where it came from.
std::vector<uint8_t> ImageRamp(int32_t w, int32_t h)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
            // The casts keep the low eight bits, so a position is unique only while both sides are
            // at most 256. The largest ramp here is 100 wide.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
    return rgba;
}

// The colour is packed as in kImageRed, alpha in the top byte; a colour of 0 gives a fully
// transparent image.
std::vector<uint8_t> ImageFill(int32_t w, int32_t h, uint32_t colour)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < rgba.size(); i += 4)
        std::memcpy(&rgba[i], &colour, 4);
    return rgba;
}

// A 32-bit bitmap as a surface read back gives it.
TBitmap* ImageBitmap(const std::vector<uint8_t>& rgba, int32_t w, int32_t h)
{
    // The caller owns the bitmap and deletes it. Size and format are set before the first ScanLine
    // call, since the rows depend on them.
    auto* b = new TBitmap;
    b->SetWidth(w);
    b->SetHeight(h);
    b->SetPixelFormat(7);
    // Rows are copied one at a time through ScanLine, so the bitmap decides where each row lies
    // and how it is padded.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(b->ScanLine(y), &rgba[static_cast<size_t>(y * w * 4)], static_cast<size_t>(w) * 4);
    return b;
}

// Rows are stepped by the frame's own width, which may differ from the source image's after
// cutting or stretching. Nothing is range checked, so callers assert the bitmap count first where
// it is in doubt.
uint32_t FramePixel(const CSprite* s, int32_t frame, int32_t x, int32_t y)
{
    const CBitmap32* b = s->bitmaps[static_cast<size_t>(frame)];
    return b->GetPixelBuffer()[y * b->GetWidth() + x];
}

class SpriteImages : public testing::Test
{
  protected:
    void SetUp() override { Sprite_Init(); }
    void TearDown() override
    {
        Sprite_FreeAll();
        GR_Texture_FreeAll();
    }
    // A sprite of one frame holding `rgba`, with CPU bitmaps of its own.
    CSprite* FromPixels(const std::vector<uint8_t>& rgba, int32_t w, int32_t h, int32_t frames = 1)
    {
        // Here w is the width of the strip: 12 x 4 with 3 frames gives three frames of 4 x 4.
        CSprite* s = Sprite_Data(Sprite_CreateNew());
        EXPECT_TRUE(s->LoadFromPixels(rgba.data(), w, h, frames, SPRITE_COLLISION_PRECISE, false, false, 0, 0, true));
        return s;
    }
    // googletest builds a new fixture object for each test, so files bundled by one test are not
    // carried over in this member to the next.
    texgroup::Folders m_folders;
};

TEST_F(SpriteImages, StripsAreCutIntoFramesOfEqualWidth)
{
    m_folders.Bundle("strip.png", datafile::EncodePNG(ImageRamp(100, 20), 100, 20));
    struct Case
    {
        // The count asked for, then the frames and width expected. 100 / 3 gives 33 and leaves the
        // last column unused, counts below 1 become 1, and 500 is held to 100 so that a frame is
        // at least one pixel wide.
        int32_t n, frames, width;
    } cases[] = {{3, 3, 33}, {0, 1, 100}, {-2, 1, 100}, {500, 100, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        const int32_t index = Sprite_Add("strip.png", c.n, false, false, false, 4, 5, false);
        ASSERT_GE(index, 0);
        const CSprite* s = Sprite_Data(index);
        EXPECT_EQ(s->index, index);
        EXPECT_STREQ(s->name, Sprite_GetName(index));
        EXPECT_EQ(s->frameCount, c.frames);
        EXPECT_EQ(s->width, c.width);
        EXPECT_EQ(s->height, 20);
        EXPECT_EQ(s->xOrigin, 4);
        EXPECT_EQ(s->yOrigin, 5);
        ASSERT_EQ(s->bitmaps.size(), static_cast<size_t>(c.frames));
        ASSERT_EQ(s->frameItems.size(), static_cast<size_t>(c.frames));
        // For three frames the last one starts at column 2 * 33 = 66, so its pixel (0, 19) must be
        // (66, 19, 7, 255). For 500 it starts at column 99.
        const int32_t last = c.frames - 1;
        EXPECT_EQ(s->bitmaps[last]->GetWidth(), c.width);
        // The last frame starts at its own column of the strip, row by row.
        EXPECT_EQ(FramePixel(s, last, 0, 19), ImagePixel(ImageRamp(100, 20), 100, last * c.width, 19));
        // The entry measures one frame rather than the strip, and names the same page as the
        // sprite's page list at that index.
        EXPECT_EQ(s->frameItems[last]->sourceWidth, c.width);
        EXPECT_EQ(s->frameItems[last]->texturePage, s->framePages[last]);
    }
}

TEST_F(SpriteImages, RemoveBackgroundReplacesTheBottomLeftColourAndKeepAlphaKeepsThePNGs)
{
    // Opaque green is the background, blue at alpha 0x80 shows what happens to the file's alpha,
    // and opaque red must come through unchanged.
    const uint32_t back = 0xFF00FF00u, half = 0x80FF0000u, edge = 0xFF0000FFu;
    std::vector<uint8_t> rgba = ImageFill(4, 4, back);
    std::memcpy(&rgba[(1 * 4 + 1) * 4], &half, 4);
    std::memcpy(&rgba[(2 * 4 + 2) * 4], &edge, 4);
    m_folders.Bundle("alpha.png", datafile::EncodePNG(rgba, 4, 4));

    const CSprite* kept = Sprite_Data(Sprite_Add("alpha.png", 1, false, false, false, 0, 0, false));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(FramePixel(kept, 0, 1, 1), half) << "its own alpha";
    EXPECT_EQ(FramePixel(kept, 0, 0, 0), back);
    EXPECT_FALSE(kept->transparent);

    // The same file is loaded again with the precise and background flags on, so any difference
    // from the first sprite comes from those flags.
    const CSprite* removed = Sprite_Data(Sprite_Add("alpha.png", 1, true, true, false, 0, 0, false));
    ASSERT_NE(removed, nullptr);
    // Had the file's alpha been kept, this pixel would still read 0x80. It stays visible because
    // its colour is not that of the bottom-left pixel.
    EXPECT_EQ(FramePixel(removed, 0, 1, 1) >> 24, 255u) << "alpha forced to 255 first";
    EXPECT_EQ(FramePixel(removed, 0, 0, 0) >> 24, 0u) << "the bottom-left colour is cleared everywhere";
    EXPECT_EQ(FramePixel(removed, 0, 0, 3) >> 24, 0u);
    EXPECT_EQ(FramePixel(removed, 0, 2, 2), edge);
    EXPECT_TRUE(removed->transparent);
    EXPECT_EQ(removed->collisionKind, SPRITE_COLLISION_PRECISE);
    // The box covers what stayed, and a precise sprite gets a mask of it.
    EXPECT_EQ(removed->bboxLeft, 1);
    EXPECT_EQ(removed->bboxTop, 1);
    // Box edges are inclusive: the surviving pixels (1, 1) and (2, 2) give 1 to 2, not 1 to 3.
    EXPECT_EQ(removed->bboxRight, 2);
    EXPECT_EQ(removed->bboxBottom, 2);
    ASSERT_EQ(removed->runtimeMasks.size(), 1u);
    EXPECT_TRUE(removed->MaskBit(2, 2, removed->GetMaskData(0)));
    EXPECT_TRUE(removed->MaskBit(1, 1, removed->GetMaskData(0)));
}

TEST_F(SpriteImages, FilesLoadByTheirFirstBytesAndDamagedOnesLeaveNothing)
{
    const std::vector<uint8_t> red = ImageFill(6, 4, kImageRed);
    const std::vector<uint8_t> png = datafile::EncodePNG(red, 6, 4);
    datafile::GifImage gif;
    gif.screenWidth = gif.width = 6;
    gif.screenHeight = gif.height = 4;
    gif.palette = {{255, 0, 0}, {0, 0, 0}};
    // One palette index per pixel, 6 * 4 = 24, all pointing at the red entry.
    gif.indices.assign(24, 0);
    const std::vector<uint8_t> gifBytes = datafile::EncodeGIF(gif);
    const std::vector<uint8_t> jpeg = datafile::EncodeJPEG(red, 6, 4, 3);
    const std::vector<uint8_t> astc = datafile::EncodeASTC(red, 6, 4, 4, 4);
    // Keeps the first n bytes; n must not be larger than the input. The vector is taken by value,
    // so the good file stays whole for the other cases.
    auto cut = [](std::vector<uint8_t> v, size_t n) { return std::vector<uint8_t>(v.begin(), v.begin() + n); };
    std::vector<uint8_t> astcHuge = astc; // a header that claims more blocks than the file has
    // Bytes 7 to 9 of an ASTC header hold the width, lowest byte first. Setting the top one turns
    // 6 into 0x100006, over a million pixels, while the file carries two blocks.
    astcHuge[9] = 0x10;
    std::vector<uint8_t> astcBadBlock = astc; // a zero block size
    // Byte 4 is the block width. The number of blocks is found by dividing by it, so zero has to
    // be refused before that.
    astcBadBlock[4] = 0;
    const std::string text = "{\"not\": \"a skeleton\"}";
    // The cuts stop loaders at different stages: 20 bytes of PNG end after the width in the first
    // chunk, 14 bytes of GIF end just past the 13 bytes of header and screen descriptor, and 16
    // bytes of ASTC are a header with no blocks. Names do not choose the loader, as the PNG called
    // image.json shows.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"a.png", png, true},
        {"a.gif", gifBytes, true},
        {"a.jpg", jpeg, true},
        {"a.astc", astc, true},
        {"image.json", png, true}, // no skeleton: the image road
        {"notskeleton.json", std::vector<uint8_t>(text.begin(), text.end()), false},
        {"short.png", cut(png, png.size() / 2), false},
        {"header.png", cut(png, 20), false},
        {"short.gif", cut(gifBytes, 14), false},
        {"short.jpg", cut(jpeg, 30), false},
        {"ffd8.jpg", {0xFF, 0xD8, 0x00, 0x00, 0x00}, false},
        {"header.astc", cut(astc, 16), false},
        {"short.astc", cut(astc, astc.size() - 1), false},
        {"huge.astc", astcHuge, false},
        {"badblock.astc", astcBadBlock, false},
        {"magic.astc", {0x13, 0xAB, 0xA1, 0x5C}, false},
        {"empty.png", {}, false},
        {"other.bin", {1, 2, 3, 4, 5, 6, 7, 8}, false},
    };
    for (const Case& c : cases)
        m_folders.Bundle(c.name, c.bytes);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Counted before each load, because the cases that succeed keep their slots and the total
        // grows through the loop.
        const int32_t before = g_NumberOfSprites;
        const int32_t index = Sprite_Add(c.name, 1, true, false, false, 0, 0, false);
        if (!c.loads)
        {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(g_NumberOfSprites, before) << "no slot is left behind";
            continue;
        }
        ASSERT_GE(index, 0);
        const CSprite* s = Sprite_Data(index);
        EXPECT_EQ(s->width, 6);
        EXPECT_EQ(s->height, 4);
        ASSERT_EQ(s->bitmaps.size(), 1u);
        EXPECT_EQ(FramePixel(s, 0, 5, 3) >> 24, 255u) << "opaque";
        // JPEG and ASTC are lossy, so red is checked against a threshold instead of for the exact
        // 255.
        EXPECT_GT(FramePixel(s, 0, 5, 3) & 0xFF, 200u) << "red";
        EXPECT_GE(s->framePages[0], 0);
    }
    EXPECT_EQ(Sprite_Add("missing.png", 1, false, false, false, 0, 0, false), -1);

    // A sprite given a file that does not load keeps what it had.
    CSprite* kept = Sprite_Data(Sprite_Add("a.png", 1, true, false, false, 0, 0, false));
    ASSERT_NE(kept, nullptr);
    // The bitmap pointer and page number are remembered, not the pixels, so a reload that replaced
    // the frame with an equal one would normally be caught too.
    const CBitmap32* frame = kept->bitmaps[0];
    const int32_t page = kept->framePages[0];
    for (const Case& c : cases)
        if (!c.loads)
        {
            SCOPED_TRACE(c.name);
            // A failed load must return before it releases anything; freeing the old frames first
            // would leave this sprite empty.
            EXPECT_FALSE(kept->LoadFromFile(c.name, 1, 0, false, false, 0, 0, true));
            EXPECT_EQ(kept->bitmaps[0], frame);
            EXPECT_EQ(kept->framePages[0], page);
            EXPECT_EQ(kept->frameCount, 1);
        }
}

TEST_F(SpriteImages, TheSaveAreaComesBeforeTheBundleAndAStripWithoutAnImageSaysSo)
{
    // The two files share a name and differ in size, so the width alone tells which was read: 3
    // for the bundle, 2 for the save area.
    m_folders.Bundle("both.png", datafile::EncodePNG(ImageFill(3, 3, kImageRed), 3, 3));
    m_folders.Save("both.png", datafile::EncodePNG(ImageFill(2, 2, kImageRed), 2, 2));
    const CSprite* s = Sprite_Data(Sprite_Add("both.png", 1, false, false, false, 0, 0, false));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 2);

    CSprite* strip = FromPixels(ImageFill(4, 4, kImageRed), 4, 4);
    ConsoleCapture console;
    // Unlike a file that fails to load, a strip without an image leaves the sprite with no frames,
    // even though it held one before.
    strip->LoadStrip(nullptr, false, false, 2, true);
    EXPECT_EQ(console.Text(), "CSprite::LoadStrip :: Unable to load sprite data\n");
    EXPECT_EQ(strip->frameCount, 0);
    EXPECT_TRUE(strip->bitmaps.empty());
}

TEST_F(SpriteImages, AnASTCSpriteKeepsADecodedCopyForBoxesMasksAndCopies)
{
    // Opaque in the right half only, so the box and the mask show the decode.
    std::vector<uint8_t> rgba = ImageFill(8, 8, 0);
    // The opaque half starts at column 4, which is also a block edge, so each 4 x 4 block is one
    // flat colour and the box edge stays sharp after compression.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 4; x < 8; ++x)
            std::memcpy(&rgba[static_cast<size_t>((y * 8 + x) * 4)], &kImageRed, 4);
    // The encoder fills this with the decoded form of the blocks it wrote. Comparing with that,
    // not with the input, allows for what compression changes.
    std::vector<uint8_t> decoded;
    m_folders.Bundle("half.astc", datafile::EncodeASTC(rgba, 8, 8, 4, 4, &decoded));
    const int32_t index = Sprite_Add("half.astc", 1, true, false, false, 2, 3, false);
    ASSERT_GE(index, 0);
    const CSprite* s = Sprite_Data(index);
    ASSERT_EQ(s->bitmaps.size(), 1u);
    int32_t bytes = 0;
    const uint32_t* pixels = s->bitmaps[0]->GetPixelBuffer(&bytes);
    ASSERT_EQ(bytes, 8 * 8 * 4);
    EXPECT_EQ(std::memcmp(pixels, decoded.data(), decoded.size()), 0) << "libastcenc's decode";
    // Columns 4 to 7 are opaque over the full height. An undecoded or blank copy could not give
    // this box.
    EXPECT_EQ(s->bboxLeft, 4);
    EXPECT_EQ(s->bboxRight, 7);
    EXPECT_EQ(s->bboxTop, 0);
    EXPECT_EQ(s->bboxBottom, 7);
    EXPECT_EQ(s->xOrigin, 2);
    EXPECT_EQ(s->yOrigin, 3);
    ASSERT_EQ(s->runtimeMasks.size(), 1u);
    EXPECT_TRUE(s->MaskBit(5, 5, s->GetMaskData(0)));
    ASSERT_EQ(s->frameItems.size(), 1u);
    EXPECT_EQ(s->frameItems[0]->texturePage, s->framePages[0]);
    EXPECT_EQ(s->frameItems[0]->sourceWidth, 8);

    // Copies, merges and alpha work on the decoded pixels.
    const int32_t copy = Sprite_Duplicate(index);
    ASSERT_GE(copy, 0);
    ASSERT_EQ(Sprite_Data(copy)->bitmaps.size(), 1u);
    EXPECT_EQ(std::memcmp(Sprite_Data(copy)->bitmaps[0]->GetPixelBuffer(), decoded.data(), decoded.size()), 0);
    CSprite* d = Sprite_Data(copy);
    // The copy has one frame and gains the source's one. Both are 8 x 8, so frame 1 matches the
    // source pixel for pixel.
    d->AddFromSprite(s);
    EXPECT_EQ(d->frameCount, 2);
    EXPECT_EQ(FramePixel(d, 1, 6, 6), FramePixel(s, 0, 6, 6));
    d->SetAlphaFromSprite(s);
    EXPECT_EQ(FramePixel(d, 0, 1, 1) >> 24, 0u);
}

TEST_F(SpriteImages, AFrameFromABitmapIsStretchedToTheSprite)
{
    CSprite* s = Sprite_Data(Sprite_CreateNew());
    std::vector<uint8_t> small = ImageFill(100, 100, 0);
    // A 10 x 10 opaque square on a clear ground gives a box of 10 to 19, well inside the frame, so
    // its later growth is easy to see.
    for (int32_t y = 10; y < 20; ++y)
        for (int32_t x = 10; x < 20; ++x)
            std::memcpy(&small[static_cast<size_t>((y * 100 + x) * 4)], &kImageRed, 4);
    TBitmap* first = ImageBitmap(small, 100, 100);
    ASSERT_TRUE(s->LoadFromBitmap(first, SPRITE_COLLISION_PRECISE, true, false, true, 0, 0, true));
    // Deleted before the checks, which shows that the sprite holds its own copy of the pixels.
    delete first;
    EXPECT_EQ(s->index, 0) << "the slot's index stays";
    EXPECT_EQ(s->bboxLeft, 10);
    EXPECT_EQ(s->bboxRight, 19);

    TBitmap* added = ImageBitmap(ImageRamp(50, 50), 50, 50);
    ASSERT_TRUE(s->AddFrameFromBitmap(added, false, false, true));
    delete added;
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->width, 100);
    ASSERT_EQ(s->bitmaps.size(), 2u);
    // The sprite's size wins: the 50 x 50 bitmap is doubled, and the sprite does not shrink to it.
    // Pixel (41, 99) therefore comes from (20, 49).
    EXPECT_EQ(s->bitmaps[1]->GetWidth(), 100);
    EXPECT_EQ(s->bitmaps[1]->GetHeight(), 100);
    // Nearest-neighbour: column x comes from x * 50 / 100.
    EXPECT_EQ(FramePixel(s, 1, 41, 99), ImagePixel(ImageRamp(50, 50), 50, 20, 49));
    EXPECT_EQ(s->frameItems.size(), 2u);
    EXPECT_EQ(s->framePages.size(), 2u);
    EXPECT_EQ(s->frameItems[1]->texturePage, s->framePages[1]);
    EXPECT_GE(s->framePages[1], 0);
    // Box mode 0 widens the box to the new frame.
    EXPECT_EQ(s->bboxLeft, 0);
    EXPECT_EQ(s->bboxBottom, 99);
    // A precise sprite needs one mask per frame, so appending a frame has to add a mask as well.
    ASSERT_EQ(s->runtimeMasks.size(), 2u);

    // Without CPU bitmaps there is nothing to append to.
    s->bitmaps.Free();
    TBitmap* again = ImageBitmap(ImageRamp(2, 2), 2, 2);
    // The call refuses and leaves the count at 2, although the frame entries and pages are still
    // there.
    EXPECT_FALSE(s->AddFrameFromBitmap(again, false, false, true));
    delete again;
    EXPECT_EQ(s->frameCount, 2);
}

TEST_F(SpriteImages, MergingAppendsTheSourcesFramesAtThisSize)
{
    CSprite* d = FromPixels(ImageFill(8, 8, kImageRed), 8, 8);
    const CSprite* src = FromPixels(ImageRamp(8, 4), 8, 4, 2); // two 4 x 4 frames
    d->AddFromSprite(src);
    EXPECT_EQ(d->frameCount, 3);
    ASSERT_EQ(d->bitmaps.size(), 3u);
    ASSERT_EQ(d->frameItems.size(), 3u);
    EXPECT_EQ(d->bitmaps[2]->GetWidth(), 8);
    // The destination had one frame, so its frame 2 is source frame 1. Pixel (7, 7) halves to (3,
    // 3), and that frame starts at strip column 4, giving (7, 3) in the ramp.
    EXPECT_EQ(FramePixel(d, 2, 7, 7), ImagePixel(ImageRamp(8, 4), 8, 4 + 3, 3)) << "frame 1, stretched";
    EXPECT_EQ(FramePixel(d, 0, 0, 0), kImageRed);

    // Merging into itself doubles the frames.
    d->AddFromSprite(d);
    // The source count has to be taken before frames are appended, or the loop would chase its own
    // growth. Frame 5 is the copy of frame 2, as 3 + 2 = 5.
    EXPECT_EQ(d->frameCount, 6);
    EXPECT_EQ(FramePixel(d, 5, 7, 7), FramePixel(d, 2, 7, 7));

    CSprite* fromFile = FromPixels(ImageFill(4, 4, kImageRed), 4, 4);
    // The flag is set by hand to stand for a sprite whose images came with the game's data, which
    // a merge must not change.
    fromFile->fromDataFile = true;
    EXPECT_EQ(ErrorOf([&] { fromFile->AddFromSprite(src); }),
              "sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
    // The refusal comes before any frame is added.
    EXPECT_EQ(fromFile->frameCount, 1);
}

TEST_F(SpriteImages, AlphaFromAnotherSpriteTakesItsGreyFrameByFrame)
{
    CSprite* d = FromPixels(ImageFill(12, 4, kImageRed), 12, 4, 3);
    // A 4 x 2 strip becomes two 2 x 2 frames, one white and one black, smaller than the 4 x 4
    // frames they are applied to.
    std::vector<uint8_t> grey = ImageFill(4, 2, 0xFFFFFFFFu); // white, then black
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 2; x < 4; ++x)
            std::memcpy(&grey[static_cast<size_t>((y * 4 + x) * 4)], "\0\0\0\xff", 4);
    const CSprite* src = FromPixels(grey, 4, 2, 2);
    d->SetAlphaFromSprite(src);
    // Source frames repeat by remainder, so frame 2 uses source frame 2 % 2 = 0. The source is not
    // stretched: only the top-left 2 x 2 pixels are touched, and the rest keep alpha 255.
    struct Case
    {
        int32_t frame, x, y;
        uint32_t alpha;
    } cases[] = {
        {0, 1, 1, 255}, {1, 1, 1, 0}, {2, 0, 0, 255}, // source frames 0, 1, 0
        {1, 0, 3, 255},                                   // below the overlap
        {1, 3, 0, 255},                                   // right of it
    };
    for (const Case& c : cases)
    {
        // The trace packs the case into one number: frame 1, x 0, y 3 prints as 103.
        SCOPED_TRACE(c.frame * 100 + c.x * 10 + c.y);
        EXPECT_EQ(FramePixel(d, c.frame, c.x, c.y) >> 24, c.alpha);
    }
    EXPECT_EQ(FramePixel(d, 1, 1, 1) & 0xFFFFFFu, kImageRed & 0xFFFFFFu) << "colour stays";

    const std::string destination =
        "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated";
    const std::string source = "sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated";
    CSprite* borrowed = FromPixels(ImageFill(4, 4, kImageRed), 4, 4);
    borrowed->fromDataFile = true;
    CSprite* texturesOnly = FromPixels(ImageFill(4, 4, kImageRed), 4, 4);
    texturesOnly->bitmaps.Free();
    // The message is held by reference, so the two strings above must outlive this table. Each
    // side is refused for two reasons: coming from the data file, or having no CPU bitmaps.
    struct Refusal
    {
        CSprite* to;
        const CSprite* from;
        const std::string& message;
    } refusals[] = {
        {borrowed, src, destination},
        {texturesOnly, src, destination},
        {d, borrowed, source},
        {d, texturesOnly, source},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(ErrorOf([&] { r.to->SetAlphaFromSprite(r.from); }), r.message);
    // A source without frames changes nothing, even for a destination that would be refused.
    CSprite* empty = Sprite_Data(Sprite_CreateNew());
    // ErrorOf gives an empty string when nothing was raised. The check for an empty source must
    // therefore come before the checks on the destination.
    EXPECT_EQ(ErrorOf([&] { borrowed->SetAlphaFromSprite(empty); }), "");
}
} // namespace
