// The physics debug views and the particle drawing, read back from the screen: what each flag
// draws, the kit's colours as colour words, the draw colour kept, one body's outline and joints,
// a whole world with particles written as a PNG, and which particles the particle drawing selects.
#include <cstring>
#include <memory>
#include <vector>

#include "BuiltinCall.h"
#include "DrawTest.h"
#include "EngineReset.h"
#include "Function/Function_Physics.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Physics/Physics_Debug.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Kit.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// Metres per pixel: 10 pixels make one metre, and the drawing goes back to pixels with 1 / kScale.
constexpr float kScale = 0.1f;
// The kit's colour of static bodies, (0.5, 0.9, 0.5), as drawn: 128, 230, 128.
constexpr uint32_t kStaticFill = 0xFF80E680u;
// Pixel words hold red in the lowest byte, then green, blue and alpha, so an opaque red reads
// 0xFF0000FF.
constexpr uint32_t kRedLine = 0xFF0000FFu;
constexpr uint32_t kBlueLine = 0xFFFF0000u;

// Gives each test a world of its own without a room. Bodies are made directly through the world's
// kit, and the fixture owns the records wrapped around them.
class PhysicsDebugDrawTest : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // An untouched pixel must read 0, which Blank and the comparisons with 0u depend on.
        GR_Draw_Clear(0);
        m_world = std::make_unique<PhysicsWorld>(60, kScale);
    }
    void TearDown() override
    {
        // The records hold a pointer to the world and to a body in it, so they go first. Joint
        // records, sprites and textures follow while the base class is still set up.
        m_records.clear();
        m_world.reset();
        PhysicsJoint::FreeAll();
        Sprite_FreeAll();
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }
    // A body of the type at (x, y) pixels with one fixture of the shape.
    PhysicsObject* Body(b2BodyType type, float x, float y, const b2Shape& shape)
    {
        // Callers give pixels, the body definition wants metres: x 50 becomes 5.
        b2BodyDef def;
        def.type = type;
        def.position.Set(x * kScale, y * kScale);
        b2Body* body = m_world->Kit().CreateBody(def);
        b2FixtureDef fixture;
        // The definition only borrows the shape. A temporary such as Box(10) lives until the end
        // of the calling expression, which covers the CreateFixture call.
        fixture.shape = &shape;
        fixture.density = type == b2_dynamicBody ? 1.0f : 0.0f;
        m_world->Kit().CreateFixture(body, fixture, PhysicsKitFilter{});
        // Each record has its own allocation, so the pointer handed out stays valid when the
        // vector grows. The fixture keeps ownership.
        m_records.push_back(std::make_unique<PhysicsObject>(m_world.get(), body));
        return m_records.back().get();
    }
    static b2PolygonShape Box(float halfPixels)
    {
        b2PolygonShape box;
        box.SetAsBox(halfPixels * kScale, halfPixels * kScale);
        return box;
    }
    static bool Blank(const host::FrameImage& frame)
    {
        // Only the three colour bytes count; alpha is masked off.
        for (int32_t y = 0; y < GLTest::kHeight; ++y)
            for (int32_t x = 0; x < GLTest::kWidth; ++x)
                if ((frame.Pixel(x, y) & 0xFFFFFF) != 0) return false;
        return true;
    }

    // Declared before the world and the records, so it is destroyed after them.
    EngineReset m_reset;
    std::unique_ptr<PhysicsWorld> m_world;
    std::vector<std::unique_ptr<PhysicsObject>> m_records;
};

TEST_F(PhysicsDebugDrawTest, EachFlagDrawsOnlyItsPartAndTheDrawColourStays)
{
    // The box covers 40 to 60 pixels in both directions.
    Body(b2_staticBody, 50, 50, Box(10));
    // An arbitrary colour that the debug view does not use here; reading it back shows that
    // DrawDebug restores the draw colour.
    GR_SetColour(0x123456);
    m_world->DrawDebug(1);
    EXPECT_EQ(GR_GetColour() & 0xFFFFFFu, 0x123456u);
    host::FrameImage frame = DrawTest_Frame();
    EXPECT_EQ(frame.Pixel(45, 45), kStaticFill) << "shapes";
    // Two pixels outside the left edge at 40.
    EXPECT_EQ(frame.Pixel(38, 50), 0u);
    // This pixel lies on the x axis that flag 4 draws in red below. With flag 1 alone it must
    // still show the fill.
    EXPECT_EQ(frame.Pixel(52, 50), kStaticFill) << "no centre of mass";

    GR_Draw_Clear(0);
    m_world->DrawDebug(4);
    frame = DrawTest_Frame();
    EXPECT_EQ(frame.Pixel(45, 45), 0u) << "no shapes";
    EXPECT_TRUE(DrawTest_AnyLit(frame, 52, 50, 1));
    EXPECT_EQ(frame.Pixel(52, 50), kRedLine) << "the x axis";
    EXPECT_EQ(frame.Pixel(50, 52), kBlueLine) << "the y axis";

    // The world holds a single static body and no joint, and with these flags the view must leave
    // the screen empty.
    for (uint32_t flags : {16u, 32u, 0u})
    {
        GR_Draw_Clear(0);
        m_world->DrawDebug(flags);
        EXPECT_TRUE(Blank(DrawTest_Frame())) << flags;
    }
}

TEST_F(PhysicsDebugDrawTest, PairsAreLinesBetweenTheBoxesOfFixturesThatMet)
{
    // Two boxes whose boxes overlap, centres (100, 100) and (130, 100), and one far from both.
    Body(b2_staticBody, 100, 100, Box(20));
    Body(b2_staticBody, 250, 200, Box(10));
    b2CircleShape ball;
    ball.m_radius = 1.2f;
    Body(b2_dynamicBody, 130, 100, ball);
    // Contacts come into being during a step, so without one there would be no pair to draw. The
    // first box ends at x 120 and the ball begins at 130 - 12 = 118, so their boxes overlap by 2
    // pixels.
    m_world->Kit().Step(1.0f / 60, 8, 3);
    ASSERT_EQ(m_world->Kit().World().GetContactCount(), 1);
    // (0.3, 0.9, 0.9) x 256: 76, 230, 230.
    constexpr uint32_t kPair = 0xFFE6E64Cu;
    GR_SetColour(0x123456);
    m_world->DrawDebug(64);
    EXPECT_EQ(GR_GetColour() & 0xFFFFFFu, 0x123456u);
    host::FrameImage frame = DrawTest_Frame();
    // Accepts the line one pixel above or below, since the ball may have moved slightly in the
    // step.
    auto pairAt = [&](int32_t x, int32_t y)
    {
        for (int32_t dy = -1; dy <= 1; ++dy)
            if (frame.Pixel(x, y + dy) == kPair) return true;
        return false;
    };
    // All three points lie between the centres at x 100 and x 130.
    for (int32_t x : {104, 115, 126})
        EXPECT_TRUE(pairAt(x, 100)) << x;
    EXPECT_FALSE(DrawTest_AnyLit(frame, 100, 85, 3)) << "no shapes";
    // A line from the first box to the far one would cross this patch: at x 177 it would be at y
    // 100 + 77 * 100 / 150, about 151.
    EXPECT_FALSE(DrawTest_AnyLit(frame, 180, 150, 3));
    EXPECT_FALSE(DrawTest_AnyLit(frame, 250, 200, 3)) << "a box that met nothing has no pair";

    GR_Draw_Clear(0);
    m_world->DrawDebug(1);
    frame = DrawTest_Frame();
    EXPECT_FALSE(pairAt(115, 100)) << "shapes alone draw no pairs";
}

TEST_F(PhysicsDebugDrawTest, KitColoursBecomeWordsOfTimes256)
{
    // Each channel is multiplied by 256 and cut to a byte. 0.5 gives 128 (0x80), while 1.0 gives
    // 256, whose low byte is 0, so the red part of this word is 0.
    EXPECT_EQ(PhysicsDebug_ColourWord(b2Color(1.0f, 0.5f, 0.0f)), 0x008000u);
    // 0.999 * 256 is 255.7 and becomes 0xFF; 0.25 gives 64, which is 0x40 in the blue byte.
    EXPECT_EQ(PhysicsDebug_ColourWord(b2Color(0.999f, 0.0f, 0.25f)), 0x4000FFu);
    PhysicsDebugDraw draw(m_world.get());
    const b2Vec2 square[4] = {{2, 2}, {4, 2}, {4, 4}, {2, 4}}; // metres: 20 .. 40 px
    GR_SetColour(0x0000FF);
    // The colour passed in must win over the red draw colour, and red must be back in place
    // afterwards.
    draw.DrawSolidPolygon(square, 4, b2Color(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(GR_GetColour() & 0xFFFFFFu, 0x0000FFu);
    const host::FrameImage frame = DrawTest_Frame();
    // The centre of the square shows the word from the first check with full alpha.
    EXPECT_EQ(frame.Pixel(30, 30), 0xFF008000u);
}

TEST_F(PhysicsDebugDrawTest, OneBodyDrawsItsOutlinesAndJointsInTheDrawColour)
{
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(5, 0));
    PhysicsObject* edgeOnly = Body(b2_staticBody, 100, 100, edge);
    // The second argument is pixels per metre, here 10. An edge shape yields no outline, and since
    // the screen stays blank it need not be cleared before the next drawing.
    PhysicsObject::DrawDebug(edgeOnly, 1 / kScale);
    EXPECT_TRUE(Blank(DrawTest_Frame()));

    PhysicsObject* box = Body(b2_staticBody, 60, 60, Box(10));
    PhysicsObject* wheel = Body(b2_dynamicBody, 120, 60,
                                []
                                {
                                    b2CircleShape c;
                                    c.m_radius = 1;
                                    return c;
                                }());
    // The anchor x 90 lies in the gap between the box, which ends at 70, and the wheel, which
    // begins at 110, so the joint's mark cannot be confused with an outline.
    m_world->CreateRevoluteJoint(box, wheel, 90, 60, 0, 0, false, 0, 0, false, false);
    GR_SetColour(0x00FF00);
    PhysicsObject::DrawDebug(box, 1 / kScale);
    EXPECT_EQ(GR_GetColour() & 0xFFFFFFu, 0x00FF00u);
    const host::FrameImage frame = DrawTest_Frame();
    EXPECT_TRUE(DrawTest_AnyLit(frame, 60, 50, 1)) << "the top edge";
    EXPECT_FALSE(DrawTest_AnyLit(frame, 60, 60, 3)) << "an outline, not filled";
    // One pixel diagonally from the anchor (90, 60), on an arm of the X.
    EXPECT_TRUE(DrawTest_AnyLit(frame, 91, 59, 1)) << "the revolute joint's X at its anchor";
    // The top of the wheel's circle. The joint links the wheel to the drawn box, but only the
    // box's own outline appears.
    EXPECT_FALSE(DrawTest_AnyLit(frame, 120, 50, 2)) << "the other body is not drawn";
}

TEST_F(PhysicsDebugDrawTest, AWorldWithParticlesDrawnThroughTheBuiltIn)
{
    // A white 4 x 4 sprite with its origin in the middle.
    std::vector<uint8_t> rgba(4 * 4 * 4, 0xFF);
    const int32_t sprite = Sprite_CreateNew();
    ASSERT_TRUE(Sprite_Data(sprite)->LoadFromPixels(rgba.data(), 4, 4, 1, 0, false, false, 2, 2, true));

    PhysicsObject* box = Body(b2_staticBody, 160, 150, Box(60));
    PhysicsObject* ball = Body(b2_dynamicBody, 160, 60,
                               []
                               {
                                   b2CircleShape c;
                                   c.m_radius = 2;
                                   return c;
                               }());
    m_world->CreateRevoluteJoint(box, ball, 160, 80, 0, 0, false, 0, 0, false, false);
    // Ten columns from x 20 to 65 and five rows from y 20 to 40. The first 25 particles are red,
    // so the colour changes in the middle of the third row.
    for (int32_t i = 0; i < 50; ++i)
        m_world->CreateParticle(0, 20 + 5.0f * (i % 10), 20 + 5.0f * static_cast<float>(i / 10), 0, 0,
                                i < 25 ? 0x0000FF : 0x0080FF, 1, 0);

    CRoom room;
    // The room only borrows the world, which m_world owns. The pointer is taken out again before
    // the room leaves its scope, and Run_Room is put back so that it does not point at a dead
    // local.
    room.m_physicsWorld = m_world.get();
    CRoom* previous = Run_Room;
    Run_Room = &room;
    // Call finds the built-ins through the function table, so the physics rows must be registered
    // first.
    Code_Function_Free();
    InitPhysicsFunctions();
    Call("physics_world_draw_debug", {R(1 | 2 | 4)});
    // A mask with all bits set and the category 0 select all 50 particles.
    Call("physics_particle_draw", {R(0xFFFFFFFF), R(0), R(sprite), R(0)});
    Code_Function_Free();
    Run_Room = previous;
    room.m_physicsWorld = nullptr;

    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame);
    EXPECT_EQ(frame.Pixel(20, 20), 0xFF0000FFu) << "a red particle";
    // The particle at (45, 40) is number 45, in the orange half. Its centred sprite covers y 38 to
    // 42.
    EXPECT_EQ(frame.Pixel(45, 39), 0xFF0080FFu) << "an orange one";
    // The last column stands at x 65 and its sprites end at 67.
    EXPECT_EQ(frame.Pixel(70, 20), 0u);
    // Inside the box, which covers x 100 to 220, and away from the axes at its centre (160, 150).
    EXPECT_EQ(frame.Pixel(140, 130), kStaticFill);
}
TEST_F(PhysicsDebugDrawTest, DrawingSelectsParticlesByTheirFlagWordsAndCategory)
{
    std::vector<uint8_t> rgba(4 * 4 * 4, 0xFF);
    const int32_t sprite = Sprite_CreateNew();
    // The origin is the top left corner here, so the left edge of a drawn quad equals the
    // particle's x.
    ASSERT_TRUE(Sprite_Data(sprite)->LoadFromPixels(rgba.data(), 4, 4, 1, 0, false, false, 0, 0, true));
    // Particles at x = 10, 20, 30, 40 with the flag words 0, 1, 4, 5 and the categories 7, 7, 8, 8.
    const uint32_t flags[4] = {0, 1, 4, 5};
    for (int32_t i = 0; i < 4; ++i)
        m_world->CreateParticle(flags[i], 10.0f * static_cast<float>(i + 1), 10, 0, 0, 0xFFFFFF, 1,
                                i < 2 ? 7 : 8);
    struct Case
    {
        uint32_t mask;
        int32_t category;
        std::vector<float> drawn; // the left edges of the drawn quads, in index order
    };
    // A particle is drawn if its flag word is 0 or shares a bit with the mask, and if the category
    // is 0 or its own. Mask 1 takes the words 0, 1 and 5, hence 10, 20 and 40; with category 8
    // only the words 4 and 5 remain, and only 5 has bit 1.
    const Case cases[] = {
        {1, 0, {10, 20, 40}},                                          // a word of 0 is drawn for every mask
        {4, 0, {10, 30, 40}}, {8, 0, {10}}, {0xFFFFFFFF, 7, {10, 20}}, // only category 7
        {1, 8, {40}},
    };
    // Both drawing functions must select alike. The extended one gets scale 1, angle 0 and white,
    // so its quads land in the same places.
    for (const Case& k : cases)
        for (bool ext : {false, true})
        {
            // Empties the batch, so the pending vertices read below belong to this case alone.
            GR_Batch_Flush();
            if (ext)
                m_world->DrawParticlesExt(k.mask, k.category, sprite, 0, 1, 1, 0, 0xFFFFFF, 1);
            else
                m_world->DrawParticles(k.mask, k.category, sprite, 0);
            const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
            // A quad is two triangles, so three particles give 18 vertices. The assertion also
            // guards the indexing by 6 * q, whose vertex is the first of its quad and lies on the
            // left edge.
            ASSERT_EQ(v.size(), 6 * k.drawn.size()) << k.mask << " " << k.category << (ext ? " ext" : "");
            for (size_t q = 0; q < k.drawn.size(); ++q)
                EXPECT_NEAR(v[6 * q].x, k.drawn[q], 1e-3)
                    << k.mask << " " << k.category << (ext ? " ext" : "");
        }
    // Flushes the vertices of the last case, which the loop leaves pending.
    GR_Batch_Flush();
}
} // namespace
