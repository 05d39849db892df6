// Room drawing read back as pixels: a generated game (rooms with layers, instances and views,
// texture pages, items and sprites) drawn headless: the room colour, layer and element order, view
// ports, the application surface off and letterboxed, colour and stretched backgrounds, tiles,
// particle elements, the fast path of the event passes, the cursor and the unbalanced surface stack.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DrawTest.h"
#include "EngineReset.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "App/Device_Input.h"
#include "IO/IO_Main.h"
#include "Particle/Particle_Main.h"
#include "Room/Layer.h"
#include "Room/Layer_Draw.h"
#include "Room/Room_ApplicationSurface.h"
#include "Room/Room_Draw.h"
#include "Run/Run_State.h"
#include "Sprite/Sprite_NineSlice.h"
#include "ScriptTest.h"
#include "TextureGroupGame.h"
#include "host/GLRecorder.h"

using namespace framegame;

namespace
{
// Pixels as read back: red in the low byte, alpha in the top byte.
constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u, kGreen = 0xFF00FF00u, kWhite = 0xFFFFFFFFu;
// The room colour as a script colour (0xBBGGRR) and as read back.
constexpr uint32_t kRoomColour = 0x404040, kRoomPixel = 0xFF404040u;

// The frame test's game and log in a GL fixture.
class FrameGameOf : public FrameTest
{
  public:
    // GoogleTest leaves TestBody pure virtual. The empty override makes the class concrete, so
    // that a fixture can hold it as a plain member.
    void TestBody() override {}
    // SetUp and TearDown don't run by themselves for a member, because GoogleTest calls them just
    // for the fixture it creates. The owner must call Up and Down in pairs.
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    // Hands out the game by reference: a test fills in its objects here before Start, which writes
    // the whole game into one data file.
    datafile::GameFile& Game() { return m_game; }
    using FrameTest::TakeLog;
};

// The type numbers as these tests use them: 1 carries a background, 2 a list of instance ids and 3
// assets such as sprites. A greater depth lies further back.
datafile::RoomLayer LayerOf(const char* name, int32_t id, int32_t type, int32_t depth)
{
    datafile::RoomLayer layer;
    layer.name = name;
    layer.id = id;
    layer.type = type;
    layer.depth = depth;
    return layer;
}

datafile::RoomSprite SpriteAt(int32_t sprite, int32_t x, int32_t y)
{
    datafile::RoomSprite s;
    s.spriteIndex = sprite;
    s.x = x, s.y = y;
    return s;
}

class RoomDrawGL : public TextureDrawTest
{
  protected:
    // The graphics side comes up first, then the frame test. The application surface gets the
    // window's size, so a room pixel lands on the window pixel with the same coordinates. The
    // window colour is opaque black, which differs from the grey of the room, so uncovered parts
    // show up in a readback.
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        m_frame.Up();
        AppSurface_Reset();
        AppSurface_SetSize(kWidth, kHeight);
        GR_Window_SetColour(0xFF000000u);
    }
    // The cursor, the pointer positions, the surface stack, the surfaces, the cameras and the
    // textures are global state that would leak into the next test. The stack is reset before the
    // surfaces it may refer to are freed, and the base fixture's TearDown comes last, after the
    // graphics resources are gone.
    void TearDown() override
    {
        g_RunState.cursorSprite = -1;
        Device_ClearPositions();
        GR_Surface_ResetStack();
        m_frame.Down();
        GR_Surface_FreeAll();
        AppSurface_Reset();
        CameraCache_Clear();
        CCameraManager::FreeAll();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }
    datafile::GameFile& Game() { return m_frame.Game(); }
    // A 320 x 180 room of colour kRoomColour.
    datafile::RoomEntry RoomWith(std::vector<datafile::RoomLayer> layers, std::vector<datafile::RoomInstance> placed = {})
    {
        datafile::RoomEntry r;
        r.name = "rm_draw";
        r.width = kWidth, r.height = kHeight;
        r.colour = kRoomColour;
        r.instances = std::move(placed);
        r.layers = std::move(layers);
        return r;
    }
    // Loads the game with three 16 x 16 sprites of one page each: 0 red, 1 blue, 2 green (a second
    // frame of sprite 2 is white), and starts it.
    void Start(datafile::RoomEntry room)
    {
        // Objects set by the test beforehand are kept. A test without any gets an empty list
        // rather than an absent one.
        if (!Game().objects) Game().objects = std::vector<std::optional<datafile::ObjectEntry>>{};
        Game().rooms = std::vector<std::optional<datafile::RoomEntry>>{room};
        // The room order holds the one room at index 0, so this is the room the game starts in.
        Game().header->roomOrder = {0};
        // The game's chunks end with STRG, so the pictures go first.
        datafile::Writer w;
        std::vector<datafile::TexturePageItem> items;
        std::vector<datafile::SpriteEntry> sprites;
        const uint32_t colours[] = {kRed, kBlue, kGreen, kWhite};
        for (int16_t i = 0; i < 4; ++i)
        {
            // One item covers one whole page: item i takes the full 16 x 16 picture of page i,
            // without a border or an offset.
            datafile::TexturePageItem item;
            item.sourceWidth = item.sourceHeight = item.targetWidth = item.targetHeight = 16;
            item.boundingWidth = item.boundingHeight = 16;
            item.page = i;
            items.push_back(item);
        }
        w.TPAG(items);
        for (int32_t i = 0; i < 3; ++i)
        {
            // Sprite i shows item i, so its index is also the index of its colour. Item 3, the
            // white one, goes to sprite 2 as a second frame. The bounding box edges are inclusive:
            // 0 to 15 makes 16 pixels.
            datafile::SpriteEntry s;
            s.name = "spr_" + std::to_string(i);
            s.width = s.height = 16;
            s.bboxRight = s.bboxBottom = 15;
            s.frames = {w.ItemRef(static_cast<uint32_t>(i))};
            if (i == 2) s.frames.push_back(w.ItemRef(3));
            sprites.push_back(s);
        }
        std::vector<std::optional<datafile::SpriteEntry>> optional(sprites.begin(), sprites.end());
        w.SPRT(optional);
        std::vector<datafile::TextureEntry> pages;
        // The pages must follow the order of the colours array, since the items above refer to
        // them by position.
        for (uint32_t c : colours)
        {
            datafile::TextureEntry page;
            page.image = texgroup::Png(c, 16, 16);
            pages.push_back(page);
        }
        w.TXTR(pages);
        datafile::WriteGame(w, Game());
        // The bytes live in the fixture, so they outlast this function and stay valid while the
        // test runs.
        m_file = w.Finish();
        // A fatal assertion in a helper leaves just the helper: after a failed load the test body
        // still goes on behind the call to Start.
        ASSERT_TRUE(testgame::Load(m_file, testgame::Objects | testgame::Rooms | testgame::Textures |
                                               testgame::Sprites));
        // Placed instances have ids from 100001 up. Starting the counter at 200000 keeps the ids
        // of instances made at run time apart from them.
        Room_SetNextInstanceId(200000);
        Run_Start();
    }
    host::FrameImage Drawn()
    {
        DrawRoom();
        return DrawTest_Frame();
    }

    FrameGameOf m_frame;
    std::vector<uint8_t> m_file;
};

// The red sprite covers x 10 to 26 and the blue one 18 to 34, so the overlap at 18 to 26 tells
// which layer is in front. In the same way the green instance covers 100 to 116 and the blue
// element 108 to 124, both on the layer of depth 100.
TEST_F(RoomDrawGL, TheRoomColourThenLayersFromTheDeepestAndInstancesUnderTheirLayersElements)
{
    datafile::ObjectEntry green = Object("o_green", {});
    green.sprite = 2;
    Game().objects = std::vector<std::optional<datafile::ObjectEntry>>{green};
    // Layers "front" and "later" share depth 0: the later one is drawn first, behind. "deep" holds
    // an instance and gets a sprite element over it.
    datafile::RoomLayer front = LayerOf("front", 1, 3, 0);
    front.assets.sprites = std::vector<datafile::RoomSprite>{SpriteAt(0, 10, 10)};
    datafile::RoomLayer later = LayerOf("later", 2, 3, 0);
    later.assets.sprites = std::vector<datafile::RoomSprite>{SpriteAt(1, 18, 10)};
    datafile::RoomLayer deep = LayerOf("deep", 3, 2, 100);
    // The layer names the instance by id alone. The object and the position come from the matching
    // Placed entry given to RoomWith.
    deep.instances = {kFirst};
    Start(RoomWith({front, later, deep}, {Placed(0, kFirst, 100, 100)}));
    ASSERT_NE(Run_Room, nullptr);
    // The element is added once the room is running, when the layer already holds its instance.
    // The test hands it to the layer and doesn't delete it.
    auto* over = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
    over->sprite_index = 1;
    over->x = 108, over->y = 100;
    Layer_AddElement(Run_Room, Layer_FindByName(Run_Room, "deep"), over, true);

    const host::FrameImage frame = Drawn();
    GLTest_WritePng(frame, "room");
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, 8, 8, kRoomPixel));
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 10, 8, 16, kRed));
    // This is the overlap. Blue here would mean that layers of equal depth are drawn in file
    // order.
    EXPECT_TRUE(GLTest_RegionIs(frame, 18, 10, 8, 16, kRed)) << "the later layer of equal depth is behind";
    EXPECT_TRUE(GLTest_RegionIs(frame, 26, 10, 8, 16, kBlue));
    EXPECT_TRUE(GLTest_RegionIs(frame, 100, 100, 8, 16, kGreen));
    EXPECT_TRUE(GLTest_RegionIs(frame, 108, 100, 16, 16, kBlue)) << "the instance is under the sprite element";
}

TEST_F(RoomDrawGL, ViewsDrawIntoTheirPorts)
{
    datafile::RoomLayer assets = LayerOf("assets", 1, 3, 0);
    assets.assets.sprites = std::vector<datafile::RoomSprite>{SpriteAt(0, 10, 10)};
    datafile::RoomEntry room = RoomWith({assets});
    // Bit 1 turns the views on. Without it the room would be drawn once and the ports below would
    // have no effect.
    room.flags = 0x20000 | 1;
    datafile::RoomView left, right;
    left.enabled = right.enabled = 1;
    left.viewWidth = right.viewWidth = 160, left.viewHeight = right.viewHeight = 90;
    left.portWidth = right.portWidth = 160, left.portHeight = right.portHeight = 90;
    // A room point lands at port + point - view. For the sprite at (10, 10) that gives 160 + 10 -
    // 5 = 165 and 90 + 10 = 100 in the second port. View and port have equal sizes, so nothing is
    // scaled.
    right.viewX = 5;
    right.portX = 160, right.portY = 90;
    room.views = {left, right};
    Start(room);
    const host::FrameImage frame = Drawn();
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 10, 16, 16, kRed));
    EXPECT_TRUE(GLTest_RegionIs(frame, 165, 100, 16, 16, kRed)) << "the second port, its view 5 to the right";
    float sx = 0, sy = 0;
    Room_GetPortScale(&sx, &sy);
    EXPECT_EQ(sx, 1.0f);
}

TEST_F(RoomDrawGL, WithTheApplicationSurfaceOffTheRoomGoesStraightIntoTheWindow)
{
    datafile::RoomLayer assets = LayerOf("assets", 1, 3, 0);
    assets.assets.sprites = std::vector<datafile::RoomSprite>{SpriteAt(0, 10, 10)};
    Start(RoomWith({assets}));
    // The first frame is drawn with the surface on, so that there is a surface whose removal can
    // be checked after the switch.
    DrawRoom();
    const int32_t surface = g_ApplicationSurface.id;
    ASSERT_TRUE(GR_Surface_Exists(surface));
    AppSurface_Enable(false);
    // Wipes the first frame out of the window. Otherwise its red and grey pixels could satisfy the
    // checks even if the second frame drew nothing.
    GR_Draw_Clear(0xFF000000u);
    // Pending work is sent before the recorder exists, so the counts cover the second frame alone.
    GR_Batch_Flush();
    host::GLRecorder recorder;
    const host::FrameImage frame = Drawn();
    EXPECT_FALSE(GR_Surface_Exists(surface));
    EXPECT_EQ(g_ApplicationSurface.id, APPLICATION_SURFACE_NONE);
    // Pins the bit pattern of the constant too. The id is signed, hence the cast before comparing
    // it with the unsigned literal.
    EXPECT_EQ(static_cast<uint32_t>(g_ApplicationSurface.id), 0xFEEEDEADu);
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 10, 16, 16, kRed));
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 40, 16, 16, kRoomPixel));
    EXPECT_EQ(recorder.Count("BindFramebuffer"), 0u) << "no surface target";
}

TEST_F(RoomDrawGL, AKeptAspectLetterboxesTheRoom)
{
    // The device from SetUp has the wrong window size and must go before another is started: first
    // the surfaces, then the remaining resources, then the device itself.
    GR_Surface_FreeAll();
    GR_D3D_ReleaseResources();
    GR_D3D_Shutdown();
    StartDevice(480, 180, 0, 0, 0x10);
    // The surface keeps the size of the room while the window is wider. The height allows a scale
    // of 180 / 180 = 1, the width 480 / 320 = 1.5. The smaller one wins, which leaves bars of (480
    // - 320) / 2 = 80 pixels on either side.
    AppSurface_SetSize(320, 180);
    Start(RoomWith({}));
    GR_Window_SetColour(0xFF000000u);
    const host::FrameImage frame = Drawn();
    GLTest_WritePng(frame, "letterbox");
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, 80, 180, 0xFF000000u));
    EXPECT_TRUE(GLTest_RegionIs(frame, 80, 0, 320, 180, kRoomPixel));
    EXPECT_TRUE(GLTest_RegionIs(frame, 400, 0, 80, 180, 0xFF000000u));
}

TEST_F(RoomDrawGL, AColourBackgroundFillsTheViewportInEveryViewAndTheGUIPass)
{
    datafile::RoomLayer back = LayerOf("back", 1, 1, 0);
    // The offsets are there to be ignored: a colour fill that moved with its layer would leave
    // grey at the left and top of the ports, where the checks begin.
    back.xoffset = 50, back.yoffset = 30;
    back.background.colour = 0xFF00FF00u; // green, alpha 1
    datafile::RoomEntry room = RoomWith({back});
    room.flags = 0x20000 | 1;
    datafile::RoomView a, b;
    a.enabled = b.enabled = 1;
    // Both views look at the same 160 x 90 corner of the room, but the second port starts at (160,
    // 90). Green there shows that the fill follows the port and not the room position.
    a.viewWidth = b.viewWidth = a.portWidth = b.portWidth = 160;
    a.viewHeight = b.viewHeight = a.portHeight = b.portHeight = 90;
    b.portX = 160, b.portY = 90;
    room.views = {a, b};
    Start(room);
    host::FrameImage frame = Drawn();
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, 160, 90, kGreen));
    EXPECT_TRUE(GLTest_RegionIs(frame, 160, 90, 160, 90, kGreen));

    // On a GUI-in-GUI layer it covers the whole window in the GUI pass.
    CLayer* layer = Layer_FindByName(Run_Room, "back");
    // With the green layer gone, the blue found below can come just from the GUI layer.
    Layer_Destroy(Run_Room, layer->id);
    CLayer* gui = Layer_Create(Run_Room, 0, "x_gui_gui_layer");
    // The pass is chosen through the mask, set by hand on this layer made at run time. The offset
    // of 70 must again have no effect on the fill.
    gui->passMask = LAYER_PASS_GUI_GUI;
    gui->xoffset = 70;
    auto* e = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
    e->background = new CBackgroundBlock;
    e->background->visible = true;
    // Script colours are 0xBBGGRR, so 0xFF0000 is blue and reads back as kBlue, 0xFFFF0000.
    e->background->blendColour = 0xFF0000; // blue
    Layer_AddElement(Run_Room, gui, e, true);
    frame = Drawn();
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, kWidth, kHeight, kBlue));
}

TEST_F(RoomDrawGL, BackgroundSpritesStretchAndRefuseNineSlices)
{
    Start(RoomWith({}));
    Run_Room->m_width = 1024, Run_Room->m_height = 768;
    CSprite* sprite = Sprite_Data(0);
    // Sprite 0 is 16 x 16, so this one value later restores both width and height.
    const int32_t width = sprite->width;
    // Stretching to a 1024 x 768 room now needs the factors 1024 / 256 = 4 and 768 / 256 = 3. The
    // picture itself stays 16 pixels wide and high, so the quad ends at 64 and 48.
    sprite->width = sprite->height = 256;
    CLayer* layer = Layer_Create(Run_Room, 0, "bg");
    CLayerBackgroundElement element;
    CBackgroundBlock block;
    block.visible = true;
    block.sprite_index = 0;
    block.stretch = true;
    element.background = &block;
    // Empties the batch first, so that the pending vertices read below belong to this one draw.
    GR_Batch_Flush();
    Layer_DrawBackground(GRCullRect{0, 0, 1024, 768}, layer, &element);
    const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
    // Without vertices both maxima would stay 0 and the failure would look like a wrong scale.
    ASSERT_FALSE(v.empty());
    float right = 0, bottom = 0;
    for (const GRVertex24& p : v)
        right = std::max(right, p.x), bottom = std::max(bottom, p.y);
    // The scale comes from the sprite's size (256 x 256); the quad from its 16-pixel frame.
    EXPECT_FLOAT_EQ(right, 16 * 4);
    EXPECT_FLOAT_EQ(bottom, 16 * 3);
    GR_Batch_Reset();

    // A sprite of no size is drawn unstretched rather than at an infinite scale.
    sprite->width = 0;
    Layer_DrawBackground(GRCullRect{0, 0, 1024, 768}, layer, &element);
    for (const GRVertex24& p : DrawTest_Pending<GRVertex24>())
        EXPECT_TRUE(std::isfinite(p.x)) << "finite";
    GR_Batch_Reset();
    sprite->width = width, sprite->height = width;

    auto* nine = new CNineSliceData();
    nine->enabled = true;
    sprite->SetNineSlice(nine);
    // An origin other than 0 makes a change visible: if the draw altered it and then left through
    // the error, the 3 would be lost.
    sprite->xOrigin = 3;
    EXPECT_EQ(ErrorOf([&] { Layer_DrawBackground(GRCullRect{0, 0, 1024, 768}, layer, &element); }),
              "Background can't draw sprites that have nine-slice drawing enabled\n");
    EXPECT_EQ(sprite->xOrigin, 3) << "the origin is left as it was";
    sprite->SetNineSlice(nullptr);
    // The block is declared after the element and so destroyed before it. Clearing the pointer
    // keeps the element from holding a dangling one.
    element.background = nullptr;
}

TEST_F(RoomDrawGL, TilesAreCulledByBothEdgesAndParticleElementsByTheirSystem)
{
    Start(RoomWith({}));
    CLayer* layer = Layer_Create(Run_Room, 0, "tiles");
    CLayerTileElement tile;
    tile.visible = true;
    tile.sprite_index = 0;
    tile.width = tile.height = 16;
    const GRCullRect view{90, 0, 200, 100};
    struct Case
    {
        float x, xscale;
        bool drawn;
    };
    // A tile covers x to x + 16 * scale, and the view begins at 90. At 100 with scale -1 it covers
    // 84 to 100 and at 80 with scale 1 it covers 80 to 96, so both reach in. 50 to 66 and 69 to 85
    // lie wholly to the left. The negative scales fail if just x is tested or if the width is
    // taken as positive.
    for (const Case& c : {Case{100, -1, true}, Case{80, 1, true}, Case{50, 1, false}, Case{85, -1, false}})
    {
        GR_Batch_Reset();
        tile.x = c.x, tile.image_xscale = c.xscale;
        Layer_DrawTile(view, layer, &tile);
        EXPECT_EQ(GR_Batch_GetPendingCount() > 0, c.drawn) << c.x << " scale " << c.xscale;
    }
    GR_Batch_Reset();

    CLayerParticleElement particles;
    particles.x = 30, particles.y = 40;
    // Creating the system with the element links the two: the new id is stored in the element, and
    // drawing the element finds the system through it.
    const int32_t system = ParticleSystem_Create(-1, false, &particles);
    ASSERT_EQ(particles.systemID, system);
    ParticleSystem_SetAutomaticDraw(system, false);
    Layer_DrawParticleSystem(&particles);
    EXPECT_EQ(ParticleSystem_Get(system)->matrix[12], 0) << "not drawn: no draw matrix given";
    ParticleSystem_SetAutomaticDraw(system, true);
    // Scaled about the system's position, then moved by the element's.
    ParticleSystem_SetPosition(system, 5, 6);
    particles.xscale = 2;
    Layer_DrawParticleSystem(&particles);
    // With the system at x = 5 and a scale of 2 this is 25. The vertical scale is untouched, so -6
    // + 6 cancels out and 40, the element's y, remains.
    EXPECT_EQ(ParticleSystem_Get(system)->matrix[12], -5 * 2 + 5 + 30);
    EXPECT_EQ(ParticleSystem_Get(system)->matrix[13], 40);
    // The systems go before the local element does, since one of them was created with its
    // address.
    ParticleSystem_DestroyAll();
}

TEST_F(RoomDrawGL, AnEventPassWithoutCandidatesTouchesNoLayer)
{
    Game().objects = std::vector<std::optional<datafile::ObjectEntry>>{
        Object("o_gui", {{EVENT_DRAW, DRAW_EVENT_GUI, "gui"}})};
    datafile::RoomLayer world = LayerOf("world", 1, 2, 0);
    world.instances = {kFirst};
    // A GUI layer changes the viewport whenever a pass walks it.
    datafile::RoomLayer hud = LayerOf("hud_gui_layer", 2, 2, -5);
    Start(RoomWith({world, hud}, {Placed(0, kFirst)}));
    // A whole frame first, so that work done just once is over before GL calls are counted. Its
    // log entries are dropped below.
    DrawRoom();
    const GRCullRect rect{0, 0, kWidth, kHeight};
    host::GLRecorder recorder;
    m_frame.TakeLog();
    Room_PerformDrawEvent(rect, EVENT_DRAW, DRAW_EVENT_BEGIN, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    EXPECT_EQ(recorder.Total(), 0u) << "no object has Draw Begin";
    Room_PerformDrawEvent(rect, EVENT_DRAW, DRAW_EVENT_GUI, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    EXPECT_EQ(recorder.Count("Viewport"), 0u) << "one instance: only its layer";
    EXPECT_EQ(m_frame.TakeLog(), (std::vector<std::string>{"gui 100001"}));
    // A second instance takes the general path over every layer of the pass.
    Run_Room->CreateInstanceOnLayer(Layer_FindByName(Run_Room, "world"), 0, 0, 0);
    Room_PerformDrawEvent(rect, EVENT_DRAW, DRAW_EVENT_GUI, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    EXPECT_GT(recorder.Count("Viewport"), 0u);
    EXPECT_EQ(m_frame.TakeLog().size(), 2u);
}

TEST_F(RoomDrawGL, TheCursorSpriteComesLastAtTheMouseWithTheFrameCounterAsImage)
{
    Start(RoomWith({}));
    g_RunState.cursorSprite = 2;
    Device_SetRawPosition(0, 100, 50);
    // The image is taken from the counter: 0 gives the green frame, 1 the white one. The test sets
    // it before either draw instead of relying on how frames advance it.
    g_RunCounters.drawnFrames = 0;
    host::FrameImage frame = Drawn();
    EXPECT_TRUE(GLTest_RegionIs(frame, 100, 50, 16, 16, kGreen));
    g_RunCounters.drawnFrames = 1;
    frame = Drawn();
    EXPECT_TRUE(GLTest_RegionIs(frame, 100, 50, 16, 16, kWhite)) << "the second frame";
    // The strip just left of the mouse keeps the room colour: the sprite starts at the pointer and
    // isn't centred on it.
    EXPECT_TRUE(GLTest_RegionIs(frame, 90, 50, 10, 16, kRoomPixel));
}

TEST_F(RoomDrawGL, ASurfaceLeftSetRaisesTheUnbalancedStackAndSkipsTheGUIPass)
{
    for (int32_t subtype : {DRAW_EVENT_PRE, DRAW_EVENT_POST})
    {
        SCOPED_TRACE(subtype);
        // Both rounds load a game of their own. Down closes the Up of SetUp or of the round
        // before, and the last Up is closed by TearDown.
        m_frame.Down();
        m_frame.Up();
        // The event captures this variable by reference and reads it when it runs, so it sees the
        // surface created after Start and not the -1.
        int32_t surface = -1;
        Game().objects = std::vector<std::optional<datafile::ObjectEntry>>{
            Object("o_target", {{EVENT_DRAW, subtype, "set", [&](Instance*, Instance*) { GR_Surface_SetTarget(0, surface, -1); }},
                                {EVENT_DRAW, DRAW_EVENT_GUI, "gui"}})};
        datafile::RoomLayer world = LayerOf("world", 1, 2, 0);
        world.instances = {kFirst};
        Start(RoomWith({world}, {Placed(0, kFirst)}));
        surface = GR_Surface_Create(16, 16, -1, 6);
        m_frame.TakeLog();
        EXPECT_EQ(ErrorOf([] { DrawRoom(); }),
                  "Unbalanced surface stack. You MUST use surface_reset_target() for each set. {1}\n");
        EXPECT_EQ(m_frame.TakeLog(), std::vector<std::string>{"set 100001"}) << "no GUI pass";
        // The target left set must come off the stack before its surface is freed, or the next
        // round would start unbalanced.
        GR_Surface_ResetStack();
        GR_Surface_FreeAll();
    }
}
} // namespace

namespace
{
// Draws one text element directly, with no game or room behind it. The text is far wider than the
// 20 x 12 frame, and even a single word of eight letters doesn't fit, so wrapping can't avoid the
// overflow.
class TextElementDraw : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        // One unit is one pixel with the origin at the top left, so the frame covers x 10 to 30
        // and y 10 to 22 in the image.
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
        m_text.text = "MMMMMMMM MMMMMMMM MMMMMMMM MMMMMMMM MMMMMMMM";
        m_text.x = 10, m_text.y = 10;
        m_text.wrap = true;
        m_text.frame_width = 20, m_text.frame_height = 12;
    }
    void TearDown() override
    {
        GR_Text_Free();
        TextureDrawTest::TearDown();
    }
    // Lit pixels of the frame inside the rectangle.
    static int32_t Lit(const host::FrameImage& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        // The right and bottom edges are exclusive. The mask drops alpha, so the opaque black of
        // the clear counts as unlit and partly covered glyph edges count as lit.
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                n += (frame.Pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
        return n;
    }
    host::FrameImage Draw()
    {
        GR_Clear(0xFF000000u, 0, 7, 1.0);
        Layer_DrawText(&m_text);
        return DrawTest_Frame();
    }
    CLayerTextElement m_text;
};

TEST_F(TextElementDraw, WrappedTextThatFitsTouchesNoStencil)
{
    m_text.text = "hi";
    m_text.frame_width = 200, m_text.frame_height = 100;
    // Draw clears before it draws the text, so the zero below holds for the clear as well.
    host::GLRecorder recorder;
    const host::FrameImage frame = Draw();
    EXPECT_EQ(recorder.Count("StencilFunc") + recorder.Count("StencilOp"), 0u);
    EXPECT_GT(Lit(frame, 10, 10, 60, 40), 0);
    EXPECT_EQ(TextClip_Depth(), 0);
}

TEST_F(TextElementDraw, OverflowingWrappedTextIsClippedToItsFrame)
{
    m_text.wrap = false;
    // The control draw: it proves that the text does reach past x = 40. Without it, the empty
    // regions checked later could just mean that the text was short.
    host::FrameImage frame = Draw();
    EXPECT_GT(Lit(frame, 40, 10, 300, 40), 0) << "without wrap: drawn whole";
    m_text.wrap = true;
    host::GLRecorder recorder;
    frame = Draw();
    EXPECT_GT(recorder.Count("StencilFunc") + recorder.Count("StencilOp"), 0u);
    EXPECT_GT(recorder.Count("ColorMask"), 0u) << "the frame is marked without colour";
    EXPECT_GT(Lit(frame, 10, 10, 31, 23), 0) << "inside the frame";
    // The frame ends at x = 30 and y = 22. The checks outside start at 32 and 24, which leaves a
    // small tolerance at the edge.
    EXPECT_EQ(Lit(frame, 32, 0, kWidth, kHeight), 0) << "right of the frame";
    EXPECT_EQ(Lit(frame, 0, 24, kWidth, kHeight), 0) << "below the frame";
    // Clipping must leave nothing behind: a remaining depth or an enabled stencil test would also
    // clip whatever is drawn next.
    EXPECT_EQ(TextClip_Depth(), 0);
    EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_STENCILENABLE), 0u) << "the saved states are back";
}
} // namespace
