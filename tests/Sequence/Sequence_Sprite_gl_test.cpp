// A sprite entry with its own sequence: it loads without a console line, takes its origin from the
// sequence, and the frames its sprite-frames track names are the ones drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "DrawTest.h"
#include "EngineReset.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Main.h"
#include "TestGame.h"
#include "TextureGroupGame.h"

namespace
{
// Packed with alpha in the top byte and red in the lowest, so 0xFF0000FF is opaque red and
// 0xFFFF0000 opaque blue.
constexpr uint32_t kFrameRed = 0xFF0000FFu, kFrameBlue = 0xFFFF0000u, kFrameGreen = 0xFF00FF00u;

// Takes the game out first, then the sprites and textures, and leaves the base fixture's own
// teardown for last.
class SequenceSprite : public TextureDrawTest
{
  protected:
    void TearDown() override
    {
        testgame::Remove();
        Sprite_FreeAll();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }
};

// A keyframe one frame long whose channel 0 holds the image index to show.
datafile::SequenceKeyframeEntry SpriteKey(float key, int32_t image)
{
    datafile::SequenceKeyframeEntry k;
    k.key = key;
    k.length = 1;
    k.channels = {datafile::SequenceIntChannel(0, {image})};
    return k;
}
} // namespace

TEST_F(SequenceSprite, ItsSpriteFramesTrackNamesTheFramesDrawn)
{
    datafile::Writer w;
    w.GEN8({});
    // Item i lies on page i, and each page is one flat colour, so the colour on screen tells which
    // frame was drawn.
    std::vector<datafile::TexturePageItem> items(3);
    for (int16_t i = 0; i < 3; ++i)
    {
        datafile::TexturePageItem& item = items[static_cast<size_t>(i)];
        item.sourceWidth = item.sourceHeight = item.targetWidth = item.targetHeight = 16;
        item.boundingWidth = item.boundingHeight = 16;
        item.page = i;
    }
    w.TPAG(items);
    datafile::SpriteEntry e;
    e.name = "spr_sequenced";
    e.width = e.height = 16;
    e.xOrigin = 9; // the sequence's origin replaces it
    e.frames = {w.ItemRef(0), w.ItemRef(1), w.ItemRef(2)};
    datafile::SequenceEntry own;
    own.length = 3;
    own.xorigin = 2;
    own.yorigin = 1;
    // Keys 0, 1 and 2 name images 2, 0 and 1. No key names the image of its own position, so
    // drawing by position would give the wrong colour in all three places.
    own.tracks = {datafile::SequenceTrackOf("SpriteFramesTrack", "frames",
                                            {SpriteKey(0, 2), SpriteKey(1, 0), SpriteKey(2, 1)})};
    e.sequenceRecord = own;
    w.SPRT({e});
    std::vector<datafile::TextureEntry> pages(3);
    const uint32_t colours[] = {kFrameRed, kFrameBlue, kFrameGreen};
    for (size_t i = 0; i < 3; ++i)
        pages[i].image = texgroup::Png(colours[i], 16, 16);
    w.TXTR(pages);
    const std::vector<uint8_t> file = w.Finish();
    // The capture has to begin before the load, whose output is what the check below searches.
    ConsoleCapture console;
    ASSERT_TRUE(testgame::Load(file, testgame::Textures | testgame::Sprites));
    EXPECT_EQ(console.Output().find("Sprite spr_sequenced"), std::string::npos) << console.Output();

    CSprite* sprite = Sprite_Data(Sprite_Find("spr_sequenced"));
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->frameSequence, nullptr);
    EXPECT_EQ(sprite->xOrigin, 2);
    EXPECT_EQ(sprite->yOrigin, 1);
    SequenceTrack* frames = sprite->frameSequence->firstTrack;
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->type, SEQUENCE_TRACK_SPRITE_FRAMES);
    ASSERT_EQ(SequenceTrack::GetKeyframeCount(frames), 3);

    // Each key's frame drawn side by side: the frame its data names, not the key's position.
    const SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(frames);
    for (int32_t k = 0; k < 3; ++k)
    {
        // Half a frame in is the middle of a keyframe of length 1: 1.5 lies in the one that starts
        // at 1.
        const int32_t at = store->FindKeyframeAt(static_cast<float>(k) + 0.5f, sprite->frameSequence->length);
        ASSERT_EQ(at, k);
        const auto* data = static_cast<SequenceSpriteFramesKeyframeData*>(
            store->keyframes[static_cast<size_t>(at)]->ChannelAt(0));
        // The origin (2, 1) is added to the place wanted, so the image's corner lands on a round
        // number: for k = 1 it is drawn at (42, 21) and covers 16 pixels from (40, 20).
        sprite->Draw(0xFFFFFF, static_cast<float>(data->imageIndex),
                     20.0f + 20.0f * static_cast<float>(k) + 2, 21, 1, 1, 0, 1);
    }
    const host::FrameImage frame = DrawTest_Frame();
    // Images 2, 0 and 1 in that order are green, red and blue.
    EXPECT_TRUE(GLTest_RegionIs(frame, 20, 20, 16, 16, kFrameGreen));
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 20, 16, 16, kFrameRed));
    EXPECT_TRUE(GLTest_RegionIs(frame, 60, 20, 16, 16, kFrameBlue));
}
