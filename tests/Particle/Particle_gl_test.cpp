// Particles drawn and read back: built-in shapes in a known colour and place, additive blending,
// the draw order, sprite particles, and a frame of three emitters written as a PNG.
#include <cstdint>
#include <cstring>
#include <vector>

#include "DrawTest.h"
#include "EngineReset.h"
#include "Graphics/Graphics_Embedded.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Particle/Particle_Main.h"
#include "Platform/Random.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// Draws one particle system into the test's render target and checks pixels of the result. A case
// builds types, usually through StillType, puts particles into m_system and calls Drawn, which
// draws the system and hands back the frame. Drawn does not clear first, so a case that draws
// twice and wants a clean picture has to clear in between. The random seed is fixed in SetUp, so
// the cases that draw random values repeat exactly.
class ParticleDraw : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        Random_SetSeed(77);
        Particle_CreateTextures();
        m_system = ParticleSystem_CreateOnLayer(-1, false);
        GR_Draw_Clear(0);
    }
    // Sprites and textures are released while the base fixture is still set up; its own TearDown
    // comes last.
    void TearDown() override
    {
        Particle_FreeAll();
        Sprite_FreeAll();
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }
    // A still type of one colour and shape, drawn `scale` times the 64-pixel image.
    static int32_t StillType(int32_t shape, uint32_t colour, float scale)
    {
        // Equal minimum and maximum for size and life leave nothing to chance, so pixel positions
        // can be worked out by hand.
        const int32_t t = ParticleType_Create();
        ParticleType_Shape(t, shape);
        ParticleType_Colour1(t, colour);
        ParticleType_Size(t, scale, scale, 0, 0);
        ParticleType_Life(t, 100, 100);
        return t;
    }
    host::FrameImage Drawn()
    {
        ParticleSystem_Draw(m_system, 0xFFFFFF, 1);
        return DrawTest_Frame();
    }
    static uint32_t Rgb(const host::FrameImage& frame, int32_t x, int32_t y)
    {
        // The mask drops the top byte. What is left has red in the low byte, so 0x00FF00 is green
        // and 0xFF0000 is blue.
        return frame.Pixel(x, y) & 0xFFFFFF;
    }

    EngineReset m_reset;
    int32_t m_system = -1;
};

TEST_F(ParticleDraw, ADiskOfAKnownColourAtAKnownPlaceAndABadParticleHidesOnlyItself)
{
    ASSERT_EQ(Embedded_ImageCount(), PARTICLE_SHAPE_COUNT + 1) << "the shapes, then the debug font";
    ASSERT_NE(Particle_ShapeTexture(1), -1);
    const int32_t disk = StillType(1, 0x00FF00, 0.25f); // a 16 x 16 quad, a disk of radius 7.5
    ParticleSystem_CreateParticles(m_system, disk, 1, 40, 40);
    ParticleSystem_CreateParticles(m_system, disk, 1, 100, 60);
    // The first particle has no life left: it alone is left out.
    auto* emitter = const_cast<ParticleEmitter*>(ParticleEmitter_Get(m_system, 0));
    // Particles made without naming an emitter land in emitter 0. The getter returns const, hence
    // the cast to spoil one particle in place.
    emitter->particles[0].life = 0;
    const host::FrameImage frame = Drawn();
    EXPECT_EQ(Rgb(frame, 100, 60), 0x00FF00u);
    // Around (100, 60), x 104 is 4 pixels out and inside the radius of 7.5. The point (107, 67) is
    // about 10 out diagonally, inside the 16-pixel quad but off the disk.
    EXPECT_EQ(Rgb(frame, 104, 60), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, 107, 67), 0u) << "the corner of the quad is outside the disk";
    EXPECT_EQ(Rgb(frame, 40, 40), 0u);
}

TEST_F(ParticleDraw, AdditiveParticlesAddAndTheDrawOrderDecidesWhatIsOnTop)
{
    const int32_t red = StillType(2, 0x000080, 0.25f);
    const int32_t green = StillType(2, 0x008000, 0.25f);
    // The two colours use different channels at half strength, so the sum cannot saturate and
    // shows both contributions.
    ParticleType_Blend(red, true);
    ParticleType_Blend(green, true);
    ParticleSystem_CreateParticles(m_system, red, 1, 60, 60);
    ParticleSystem_CreateParticles(m_system, green, 1, 60, 60);
    host::FrameImage frame = Drawn();
    EXPECT_EQ(Rgb(frame, 60, 60), 0x008080u) << "the two add up";
    // The render state manager is global, so a blend mode left behind would carry over into
    // whatever is drawn next.
    EXPECT_EQ(g_RenderStateManager.GetRenderState(6), 5u) << "the blend states are restored";
    EXPECT_EQ(g_RenderStateManager.GetRenderState(7), 6u);

    // The particles already exist. The change still reaches them because drawing takes the blend
    // from the type.
    ParticleType_Blend(red, false);
    ParticleType_Blend(green, false);
    struct Case
    {
        bool oldToNew;
        uint32_t onTop;
    };
    // Both particles cover the same pixel, so the one drawn last wins: green, made second, for old
    // to new, and red for new to old.
    for (const Case c : {Case{true, 0x008000u}, Case{false, 0x000080u}})
    {
        GR_Draw_Clear(0);
        ParticleSystem_SetDrawOrder(m_system, c.oldToNew);
        frame = Drawn();
        EXPECT_EQ(Rgb(frame, 60, 60), c.onTop) << (c.oldToNew ? "old to new" : "new to old");
    }
}

TEST_F(ParticleDraw, ASpriteParticleDrawsItsFrame)
{
    // Two 8 x 8 frames: red, then blue.
    std::vector<uint8_t> rgba(16 * 8 * 4);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            // Copied as little-endian bytes, 0xFF0000FF becomes FF 00 00 FF, which is opaque red
            // in RGBA order.
            const uint32_t colour = x < 8 ? 0xFF0000FFu : 0xFFFF0000u;
            std::memcpy(&rgba[static_cast<size_t>((y * 16 + x) * 4)], &colour, 4);
        }
    const int32_t index = Sprite_CreateNew();
    ASSERT_TRUE(Sprite_Data(index)->LoadFromPixels(rgba.data(), 16, 8, 2, 0, false, false, 0, 0, true));
    // White leaves the sprite's own colours untinted, and scale 1 keeps its 8-pixel size.
    const int32_t t = StillType(1, 0xFFFFFF, 1);
    ParticleType_Sprite(t, index, false, false, false);
    ParticleType_Subimage(t, 1);
    ParticleSystem_CreateParticles(m_system, t, 1, 30, 30);
    const host::FrameImage frame = Drawn();
    EXPECT_EQ(Rgb(frame, 33, 33), 0xFF0000u) << "frame 1, blue";
    // This pixel would be lit if the whole 16-pixel strip were drawn from x 30 instead of one
    // 8-pixel frame.
    EXPECT_EQ(Rgb(frame, 40, 33), 0u);
}

TEST_F(ParticleDraw, AFrameOfThreeEmitters)
{
    const int32_t stars = StillType(4, 0x40C0FF, 0.5f);
    ParticleType_Speed(stars, 0.5f, 1.5f, 0, 0);
    ParticleType_Direction(stars, 0, 360, 0, 0);
    const int32_t rings = StillType(6, 0xFF8040, 0.4f);
    ParticleType_Colour2(rings, 0xFF8040, 0x4040FF);
    ParticleType_Life(rings, 20, 40);
    const int32_t flares = StillType(8, 0xFFFFFF, 0.6f);
    ParticleType_Blend(flares, true);
    ParticleType_Gravity(flares, 0.1f, 270);
    const int32_t types[3] = {stars, rings, flares};
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t e = ParticleEmitter_Create(m_system);
        const float x = 60.0f + 100.0f * static_cast<float>(i);
        ParticleEmitter_SetRegion(m_system, e, x - 30, x + 30, 50, 110, i, 0);
        ParticleEmitter_Stream(m_system, e, types[i], 2);
    }
    for (int32_t frame = 0; frame < 30; ++frame)
        ParticleSystem_Update(m_system);
    // Stars and flares live 100 steps, so 30 updates at 2 a step leave 60 of each, 120 in all. The
    // rings may already be dying and are not needed to pass 100.
    EXPECT_GT(ParticleSystem_CountParticles(m_system), 100);
    const host::FrameImage frame = Drawn();
    GLTest_WritePng(frame, "three-emitters");
    for (int32_t x : {60, 160, 260})
        EXPECT_TRUE(DrawTest_AnyLit(frame, x, 80, 30)) << x;
}
} // namespace
