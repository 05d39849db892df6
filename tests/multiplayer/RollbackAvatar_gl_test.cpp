// The placeholder avatars a created game gives its players: a 64 x 64 frame with a filled circle in
// the draw colour and transparent corners, read back from the sprite (and written as a PNG into the
// build folder), and one sprite per player however often the entry is refreshed.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "DrawTest.h"
#include "Function/Function_Rollback.h"
#include "GLTest.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Sprite/Sprite_Main.h"
#include "multiplayer/Rollback_Events.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Manager.h"

namespace
{
class RollbackAvatar : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        Rollback_RegisterFunctions();
        RollbackInput_Free();
        Rollback_State().created = false;
    }
    void TearDown() override
    {
        Rollback_Reset();
        RollbackInput_Free();
        Sprite_FreeAll();
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }
};

// The sprite's first frame as an image (red in the low byte, alpha in the top byte).
host::FrameImage AvatarImage(int32_t sprite)
{
    host::FrameImage image;
    const CSprite* s = Sprite_Data(sprite);
    const std::unique_ptr<CBitmap32> bitmap(s != nullptr ? s->GetFrameBitmap(0) : nullptr);
    if (bitmap == nullptr || !bitmap->IsValid()) return image;
    image.Resize(bitmap->GetWidth(), bitmap->GetHeight());
    const uint32_t* pixels = bitmap->GetPixelBuffer();
    for (int32_t i = 0; i < image.width * image.height; ++i)
        for (int32_t b = 0; b < 4; ++b) image.rgba[static_cast<size_t>(i) * 4 + b] = static_cast<uint8_t>(pixels[i] >> (8 * b));
    return image;
}

TEST_F(RollbackAvatar, EachPlayerGetsACircleInTheDrawColour)
{
    const uint32_t red = 0x0000FF;
    GR_SetColour(red);
    const int32_t targetBefore = GR_Surface_GetTarget();
    const int32_t surfacesBefore = GR_Surface_Count();
    EXPECT_EQ(ErrorOfCall("rollback_create_game", {R(2)}), "");
    const RollbackManagerState& state = Rollback_State();
    ASSERT_EQ(state.playerInfo.size(), 2u);
    for (int32_t player : {0, 1})
    {
        const RollbackPlayerInfo& info = state.playerInfo.at(player);
        EXPECT_EQ(info.name, "player " + std::to_string(player));
        EXPECT_EQ(info.remote, player == 1);
        const CSprite* sprite = Sprite_Data(info.avatarSprite);
        ASSERT_NE(sprite, nullptr) << player;
        EXPECT_EQ(sprite->width, 64);
        EXPECT_EQ(sprite->height, 64);
        EXPECT_EQ(sprite->frameCount, 1);
        const host::FrameImage image = AvatarImage(info.avatarSprite);
        ASSERT_EQ(image.width, 64) << player;
        GLTest_WritePng(image, "player" + std::to_string(player));
        EXPECT_EQ(image.Pixel(32, 32), 0xFF0000FFu) << player;
        EXPECT_EQ(image.Pixel(0, 0) >> 24, 0u) << "a transparent corner";
        EXPECT_EQ(image.Pixel(63, 63) >> 24, 0u);
    }
    EXPECT_EQ(GR_Surface_GetTarget(), targetBefore) << "the target is restored";
    EXPECT_EQ(GR_Surface_Count(), surfacesBefore) << "the surface is freed";
    // A refreshed entry keeps its sprite.
    const int32_t sprite = state.playerInfo.at(1).avatarSprite;
    Rollback_AddPlayerInfo(1, true);
    EXPECT_EQ(state.playerInfo.at(1).avatarSprite, sprite);
    EXPECT_TRUE(Rollback_PlayersReady()) << "every player has an avatar larger than 1 x 1";
}
} // namespace
