// Legacy effects drawn and read back: an explosion, a ring and rain in the above system, each in a
// colour of its own, lit inside the area its recipe reaches and nowhere else.
#include <cstdint>

#include "DrawTest.h"
#include "EngineReset.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_Main.h"
#include "Platform/Random.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Support/Support_FrameRate.h"

namespace
{
class EffectDraw : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        Random_SetSeed(5);
        Particle_CreateTextures();
        m_room.m_width = kWidth;
        m_room.m_height = kHeight;
        Run_SetRoom(&m_room);
        m_target = g_FrameRate.target;
        m_fps = g_Fps;
        g_FrameRate.target = 30;
        g_Fps = 30;
        GR_Draw_Clear(0);
    }
    void TearDown() override
    {
        g_FrameRate.target = m_target;
        g_Fps = m_fps;
        Particle_FreeAll();
        m_room.ClearLayers();
        Run_SetRoom(nullptr);
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }

    EngineReset m_reset;
    CRoom m_room;
    double m_target = 0;
    int32_t m_fps = 0;
};

struct Box
{
    int32_t left, top, right, bottom;
    bool Holds(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
} // namespace

TEST_F(EffectDraw, ExplosionRingAndRainStayInTheirAreas)
{
    // Rain falls 7 pixels a step from just above the room; after 12 steps it is a band near the top.
    Effect_Init();
    const int32_t above = Effect_AboveSystem();
    Effect_Create(above, EFFECT_RAIN, 2, 0xFF0000, 0, 0); // blue
    for (int32_t n = 0; n < 8; ++n)
        ParticleSystem_Update(above);
    Effect_Create(above, EFFECT_EXPLOSION, 0, 0x0000FF, 60, 110); // red
    Effect_Create(above, EFFECT_RING, 1, 0x00FF00, 220, 110);     // green
    for (int32_t n = 0; n < 4; ++n)
        ParticleSystem_Update(above);
    ParticleSystem_Draw(above, 0xFFFFFF, 1);
    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame, "legacy-effects");

    // The explosion's particles have moved under 8 pixels and grown to 0.3 of 64 pixels; the ring
    // (0.25 a step) is 64 pixels across; the rain is between 23 and 73 pixels down, 19 long at most.
    const Box explosion{60 - 28, 110 - 28, 60 + 28, 110 + 28};
    const Box ring{220 - 34, 110 - 34, 220 + 34, 110 + 34};
    const Box rain{0, 10, kWidth - 1, 85};
    int32_t red = 0, green = 0, blue = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const uint32_t p = frame.Pixel(x, y);
            const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            if (r > 8)
            {
                ++red;
                EXPECT_TRUE(explosion.Holds(x, y)) << "red at " << x << "," << y;
            }
            if (g > 8)
            {
                ++green;
                EXPECT_TRUE(ring.Holds(x, y)) << "green at " << x << "," << y;
            }
            if (b > 8)
            {
                ++blue;
                EXPECT_TRUE(rain.Holds(x, y)) << "blue at " << x << "," << y;
            }
            if (testing::Test::HasFailure()) return;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 50);
    EXPECT_GT(blue, 10);
    // The ring is hollow: its centre stays dark.
    EXPECT_EQ((frame.Pixel(220, 110) >> 8) & 0xFF, 0u);
}
