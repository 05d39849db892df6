// Layer filters and effects read back as pixels: a full-target filter over the application surface,
// a single-layer filter (also in two views), the built-in filter uniforms, a filter drawing into
// the back buffer, a script effect's own hooks with the event variables, the room start and end
// calls, the temporary surfaces' life in the pool and no surface made per frame in steady state.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "DrawTest.h"
#include "EngineReset.h"
#include "ScriptTest.h"
#include "TextureGroupGame.h"
#include "Code/Code_Script.h"
#include "Function/Function_Internal.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Object/JS_Object.h"
#include "Room/Layer.h"
#include "Room/Room_ApplicationSurface.h"
#include "Room/Room_Draw.h"
#include "host/GLRecorder.h"

using namespace framegame;

namespace
{
// Pixels are packed with red in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque
// red. Cyan is that value with its three colour bytes inverted and alpha kept, which is what the
// invert shader makes of the red sprite.
constexpr uint32_t kRed = 0xFF0000FFu, kCyan = 0xFFFFFF00u;
// The room colour carries no alpha, while a pixel read back has alpha 0xFF. The inverted value
// comes from 0xFF - 0x40 = 0xBF in each colour byte.
constexpr uint32_t kRoomColour = 0x404040, kRoomPixel = 0xFF404040u, kInvertedRoomPixel = 0xFFBFBFBFu;

// Vertex stage shared by the filter shaders here. It hands the texture coordinate on and ignores
// in_Colour, so a fragment shader sees only the texture, not a vertex tint.
constexpr const char* kFilterVertex = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 qf_Matrices[5];
varying vec2 v_uv;
void main()
{
    gl_Position = qf_Matrices[4] * vec4(in_Position, 1.0);
    v_uv = in_TextureCoord;
}
)";
// Inverts premultiplied colour: what is transparent stays so.
constexpr const char* kInvertFragment = R"(precision mediump float;
varying vec2 v_uv;
uniform sampler2D qf_BaseTexture;
void main()
{
    vec4 c = texture2D(qf_BaseTexture, v_uv);
    gl_FragColor = vec4((vec3(1.0) - c.rgb) * c.a, c.a);
}
)";
// The size uniforms as colour: dimensions / 2048, texel size × (640, 360).
constexpr const char* kSizeFragment = R"(precision highp float;
varying vec2 v_uv;
uniform sampler2D qf_BaseTexture;
uniform vec2 qf_pSurfaceDimensions;
uniform vec2 qf_pSurfaceTexelSize;
void main()
{
    gl_FragColor = vec4(qf_pSurfaceDimensions / 2048.0, qf_pSurfaceTexelSize.x * 640.0, 1.0) +
                   texture2D(qf_BaseTexture, v_uv) * 0.0 + vec4(0.0, 0.0, qf_pSurfaceTexelSize.y, 0.0) * 0.0;
}
)";

// The attribute names must match those declared in kFilterVertex, so a change there has to be
// repeated in this list.
datafile::ShaderEntry FilterShader(const char* name, const char* fragment)
{
    datafile::ShaderEntry s;
    s.name = name;
    s.vertex = kFilterVertex;
    s.fragment = fragment;
    s.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    return s;
}

// What a script effect's hooks saw: {hook, event_object, event_type, event_number}.
struct FXHookCall
{
    std::string hook;
    int32_t object, type, number;
};
// The hooks are plain functions with no context argument, so they write to this one shared list.
// It outlives a single test, which is why SetUp empties it and tests clear it between phases.
std::vector<FXHookCall>& FXHookCalls()
{
    static std::vector<FXHookCall> calls;
    return calls;
}
// The hook name is a template argument because the native signature has no place for user data.
// Each name thus gives a separate function, which copies g_RunningEvent at the moment of the call.
template <const char* Name> void FXRecordHook(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    FXHookCalls().push_back({Name, g_RunningEvent.object, g_RunningEvent.type, g_RunningEvent.number});
}
// These are named arrays rather than plain literals because a string literal cannot be a template
// argument. The same array serves as member name and as recorded text, so the two cannot drift
// apart.
constexpr char kLayerBegin[] = "layer_begin", kLayerEnd[] = "layer_end", kRoomStart[] = "room_start",
               kRoomEnd[] = "room_end";

// Wraps the native function in a method value and stores it on the struct under construction, so
// the hook is an ordinary member of that effect's struct.
void FXSetHook(QFLObject* self, const char* name, BuiltinFunction entry)
{
    RValue method = NewNativeMethod(entry);
    self->SetMemberValue(name, &method, 0);
}
// The constructor of "_effect_hooks": every hook recorded.
void FXHooksConstructor(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    FXSetHook(self, kLayerBegin, FXRecordHook<kLayerBegin>);
    FXSetHook(self, kLayerEnd, FXRecordHook<kLayerEnd>);
    FXSetHook(self, kRoomStart, FXRecordHook<kRoomStart>);
    FXSetHook(self, kRoomEnd, FXRecordHook<kRoomEnd>);
}
// The constructor of "_effect_plain": no hooks.
void FXPlainConstructor(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
}

// Lets LayerEffectGL own a FrameTest as a member while deriving from TextureDrawTest. The empty
// TestBody makes the class instantiable, and Up and Down open the fixture's SetUp and TearDown to
// the owner, which must call them itself.
class FrameGameOf : public FrameTest
{
  public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    datafile::GameFile& Game() { return m_game; }
};

// Builds a layer with no effectType, so any effect it gets comes from its name. The default sprite
// of -1 leaves it without assets; a sprite stands at (x, 10).
datafile::RoomLayer LayerOf(const char* name, int32_t id, int32_t depth, int32_t sprite = -1, int32_t x = 0)
{
    datafile::RoomLayer layer;
    layer.name = name;
    layer.id = id;
    layer.type = 3;
    layer.depth = depth;
    // Index 0 is a real sprite, the only one Start writes, so the test is for negative values
    // rather than for zero.
    if (sprite >= 0)
    {
        datafile::RoomSprite s;
        s.spriteIndex = sprite;
        s.x = x, s.y = 10;
        layer.assets.sprites = std::vector<datafile::RoomSprite>{s};
    }
    return layer;
}

class LayerEffectGL : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        m_frame.Up();
        AppSurface_Reset();
        // The application surface gets the size of the default room, so the pixel checks can use
        // room coordinates directly.
        AppSurface_SetSize(kWidth, kHeight);
        GR_Window_SetColour(0xFF000000u);
        FXHookCalls().clear();
        // The old global object has to be saved before the next line replaces it. With a fresh
        // struct per test, constructors added by one test are not found by the next.
        m_savedGlobal = g_pGlobal;
        JS_SetGlobal(NewPlainStruct().pObj);
        JS_RegisterInternalFunctions();
    }
    // The base fixture is torn down last, the reverse of SetUp, so the surfaces, cameras and
    // textures are freed while what it set up still exists.
    void TearDown() override
    {
        GR_Surface_ResetStack();
        m_frame.Down();
        JS_SetGlobal(m_savedGlobal);
        GR_Surface_FreeAll();
        AppSurface_Reset();
        CameraCache_Clear();
        CCameraManager::FreeAll();
        GR_Texture_FreeAll();
        FX_FreeDefinitions();
        TextureDrawTest::TearDown();
    }
    // A script effect: the constructor `entry` runs for the script `script` (its record keeps the
    // text), a global `name` holding it.
    void AddEffectConstructor(const char* script, const char* name, BuiltinFunction entry)
    {
        // Callers pass the script name as "qfl_Script_" followed by the global name, so
        // "_effect_hooks" yields the double underscore in "qfl_Script__effect_hooks".
        Script_Add(new CScript(script));
        RValue constructor = NewNativeMethod(entry);
        // The flag marks the method as a constructor. Call this helper before Start, because the
        // room's effects are already made when Start returns.
        constructor.pObj->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
        g_pGlobal->SetMemberValue(name, &constructor, 0);
    }
    datafile::RoomEntry RoomWith(std::vector<datafile::RoomLayer> layers, int32_t width = kWidth,
                                 int32_t height = kHeight)
    {
        datafile::RoomEntry r;
        r.name = "rm_fx";
        r.width = width, r.height = height;
        r.colour = kRoomColour;
        r.layers = std::move(layers);
        return r;
    }
    // Loads the game (one red 16 × 16 sprite, the filter shaders, the descriptions) and starts it.
    void Start(datafile::RoomEntry room, std::vector<std::optional<datafile::EffectDefinitionEntry>> effects = {})
    {
        m_frame.Game().objects = std::vector<std::optional<datafile::ObjectEntry>>{};
        m_frame.Game().rooms = std::vector<std::optional<datafile::RoomEntry>>{room};
        // The order holds the one room, index 0, so Run_Start enters it.
        m_frame.Game().header->roomOrder = {0};
        datafile::Writer w;
        datafile::TexturePageItem item;
        // The item covers the whole 16 × 16 page, so the sprite is a solid red square with no
        // border to allow for in the region checks.
        item.sourceWidth = item.sourceHeight = item.targetWidth = item.targetHeight = 16;
        item.boundingWidth = item.boundingHeight = 16;
        w.TPAG({item});
        datafile::SpriteEntry sprite;
        sprite.name = "spr_red";
        sprite.width = sprite.height = 16;
        // The bounding box edges are inclusive: 0 to 15 spans 16 pixels.
        sprite.bboxRight = sprite.bboxBottom = 15;
        // The frame refers to the texture page item by reference, so TPAG has to be written before
        // the sprite.
        sprite.frames = {w.ItemRef(0)};
        w.SPRT({sprite});
        datafile::TextureEntry page;
        page.image = texgroup::Png(kRed, 16, 16);
        w.TXTR({page});
        // The invert shader is stored under two names because shader names derive from definition
        // names: the layer "filter_invert" leads to "_filter_invert" and "_filter_invert_shader",
        // while the effect type "invert" leads to "invert_shader".
        w.SHDR({FilterShader("_filter_invert_shader", kInvertFragment), FilterShader("invert_shader", kInvertFragment),
                FilterShader("_filter_size_shader", kSizeFragment)});
        // The list is empty unless a test passes one, and then the definitions come from the
        // naming rule alone.
        w.FEDS(effects);
        datafile::WriteGame(w, m_frame.Game());
        // The bytes are kept in a member, so they outlive this function and last as long as the
        // fixture.
        m_file = w.Finish();
        ASSERT_TRUE(testgame::Load(m_file, testgame::Objects | testgame::Rooms | testgame::Textures |
                                               testgame::Sprites | testgame::Shaders | testgame::Effects));
        Room_SetNextInstanceId(200000);
        // The room start hooks run inside this call, so a test that counts hooks finds
        // "room_start" already recorded afterwards.
        Run_Start();
    }
    host::FrameImage Drawn()
    {
        DrawRoom();
        return DrawTest_Frame();
    }

    FrameGameOf m_frame;
    std::vector<uint8_t> m_file;
    QFLObject* m_savedGlobal = nullptr;
};

// Compares byte by byte, alpha included, so a small rounding difference passes in each channel.
// With tolerance 2, 0x7F matches 0x80, while a difference of 3 in a single channel fails.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}
} // namespace

TEST_F(LayerEffectGL, AFullTargetFilterOnTheApplicationSurfaceInvertsTheFrame)
{
    // The filter layer has the lower depth and so is drawn after the sprites at depth 10. By then
    // the target holds both sprite and background, and both come out inverted.
    Start(RoomWith({LayerOf("filter_invert", 1, 0), LayerOf("sprites", 2, 10, 0, 10)}));
    const host::FrameImage frame = Drawn();
    GLTest_WritePng(frame, "inverted");
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 10, 16, 16, kCyan));
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 40, 32, 32, kInvertedRoomPixel));
}

TEST_F(LayerEffectGL, ASingleLayerFilterChangesOnlyItsLayerInEveryView)
{
    datafile::RoomLayer filtered = LayerOf("filtered", 1, 0, 0, 10);
    // Naming the effect on a layer that also has a sprite makes the filter apply to this layer
    // alone. Outside the sprite the layer's alpha is 0, so the shader yields (1 - rgb) * 0 = 0 and
    // the background shows unchanged.
    filtered.effectType = "invert";
    datafile::RoomEntry room = RoomWith({filtered, LayerOf("plain", 2, 10, 0, 40)});
    room.flags = 0x20000 | 1;
    datafile::RoomView left, right;
    left.enabled = right.enabled = 1;
    left.viewWidth = right.viewWidth = 160, left.viewHeight = right.viewHeight = 90;
    left.portWidth = right.portWidth = 160, left.portHeight = right.portHeight = 90;
    // Both views show the same part of the room, and the second is placed at (160, 90). The sprite
    // at (10, 10) therefore appears again at (170, 100).
    right.portX = 160, right.portY = 90;
    room.views = {left, right};
    Start(room);
    const host::FrameImage frame = Drawn();
    GLTest_WritePng(frame, "single");
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 10, 16, 16, kCyan));
    EXPECT_TRUE(GLTest_RegionIs(frame, 170, 100, 16, 16, kCyan)) << "the second view is filtered too";
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 10, 16, 16, kRed)) << "the other layer is left alone";
    EXPECT_TRUE(GLTest_RegionIs(frame, 60, 40, 32, 32, kRoomPixel));
    EXPECT_TRUE(GLTest_RegionIs(frame, 220, 140, 32, 32, kRoomPixel));
}

// The shader writes the uniforms as colour: 1280 / 2048 gives red 0xA0, 720 / 2048 gives green
// 0x5A and 640 / 1280 gives blue 0x80, each within rounding. Its terms multiplied by zero do not
// change the result.
TEST_F(LayerEffectGL, TheSizeUniformsAreTheApplicationSurfacesWhateverTheWindow)
{
    AppSurface_SetSize(1280, 720);
    Start(RoomWith({LayerOf("filter_size", 1, 0)}, 1280, 720));
    const host::FrameImage frame = Drawn();
    // (1280, 720) / 2048 and 640 / 1280.
    EXPECT_TRUE(Near(frame.Pixel(100, 100), 0xFF805AA0u, 2)) << std::hex << frame.Pixel(100, 100);
    // The layer name "filter_size" has no leading underscore, but the definition found for it
    // does.
    const FXObject* object = static_cast<FXObject*>(Layer_FindByName(Run_Room, "filter_size")->effect.pObj);
    EXPECT_EQ(object->m_definition->name, "_filter_size");
}

TEST_F(LayerEffectGL, AFullTargetFilterDrawingIntoTheBackBufferDoesNothing)
{
    Start(RoomWith({LayerOf("filter_invert", 1, 0), LayerOf("sprites", 2, 10, 0, 10)}));
    AppSurface_Enable(false);
    // The frame that is checked is the second one drawn after the application surface was switched
    // off.
    DrawRoom();
    const host::FrameImage frame = Drawn();
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 10, 16, 16, kRed));
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 40, 32, 32, kRoomPixel));
}

TEST_F(LayerEffectGL, AScriptEffectsOwnHooksRunWithTheEventVariablesAndTheRoomCalls)
{
    // Both constructors must be in the global object before Start, which creates the effects and
    // calls their room start hook.
    AddEffectConstructor("qfl_Script__effect_hooks", "_effect_hooks", FXHooksConstructor);
    AddEffectConstructor("qfl_Script__effect_plain", "_effect_plain", FXPlainConstructor);
    datafile::RoomEntry room = RoomWith({LayerOf("effect_hooks", 7, 0, 0, 10), LayerOf("effect_plain", 8, 5, 0, 40)});
    room.flags = 0x20000 | 1;
    datafile::RoomView left, right;
    left.enabled = right.enabled = 1;
    left.viewWidth = right.viewWidth = 160, left.viewHeight = right.viewHeight = 90;
    left.portWidth = right.portWidth = 160, left.portHeight = right.portHeight = 90;
    right.portX = 160, right.portY = 90;
    room.views = {left, right};
    ConsoleCapture console;
    Start(room);
    EXPECT_TRUE(console.Contains("Done g_EffectsManager.Init()\n"));
    // An effect without hooks is listed as well, so the list shows which layers hold an effect and
    // not which ones react.
    EXPECT_EQ(Run_Room->m_effectLayers, (std::vector<int32_t>{7, 8}));
    ASSERT_EQ(FXHookCalls().size(), 1u);
    EXPECT_EQ(FXHookCalls()[0].hook, "room_start");
    FXHookCalls().clear();

    // Kept to show that drawing puts the running event back once the hooks have returned.
    const RunningEvent before = g_RunningEvent;
    const host::FrameImage frame = Drawn();
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 10, 16, 16, kRed)) << "a script effect draws nothing itself";
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 10, 16, 16, kRed)) << "without hooks nothing happens";
    // Two views times one begin and one end make four calls, alternating, so even indices are
    // "layer_begin". The plain effect adds none.
    ASSERT_EQ(FXHookCalls().size(), 4u) << "once per view";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(FXHookCalls()[i].hook, i % 2 == 0 ? "layer_begin" : "layer_end") << i;
    for (const FXHookCall& call : FXHookCalls())
    {
        EXPECT_EQ(call.object, 7);
        EXPECT_EQ(call.type, 8);
        EXPECT_EQ(call.number, 0);
    }
    EXPECT_EQ(g_RunningEvent.object, before.object);
    EXPECT_EQ(g_RunningEvent.type, before.type);
    EXPECT_EQ(g_RunningEvent.number, before.number);

    FXHookCalls().clear();
    EndRoom(false);
    ASSERT_EQ(FXHookCalls().size(), 1u);
    EXPECT_EQ(FXHookCalls()[0].hook, "room_end");
}

TEST_F(LayerEffectGL, TemporarySurfacesAreReusedBySizeAndFreedAtTheThirdStepAfterRelease)
{
    Start(RoomWith({}));
    // A room without effect layers, so that stepping it only moves the frame counter and ages the
    // pool.
    CRoom idle;
    // Brings the counter to 10, so the frame numbers noted at the later steps hold.
    while (EffectsManager::FrameCounter() < 10)
        EffectsManager::Step(&idle);
    const int32_t surface = EffectsManager::GetTempSurface(32, 16);
    const int32_t other = EffectsManager::GetTempSurface(32, 16);
    EXPECT_NE(surface, other) << "one in use is not handed out again";
    EffectsManager::ReleaseTempSurface(other);
    EXPECT_EQ(EffectsManager::GetTempSurface(32, 16), other) << "released, it is taken again";
    EXPECT_NE(EffectsManager::GetTempSurface(16, 32), other) << "only by exact size";
    // Released while the counter is 10. The steps that see 10 and 11 keep the surface, and the one
    // that sees 12 frees it, as 12 - 10 = 2. The surface `other` was taken again and does not age.
    EffectsManager::ReleaseTempSurface(surface);
    EffectsManager::Step(&idle); // sees 10
    EffectsManager::Step(&idle); // sees 11
    EXPECT_TRUE(GR_Surface_Exists(surface));
    EffectsManager::Step(&idle); // sees 12
    EXPECT_FALSE(GR_Surface_Exists(surface));
    EXPECT_TRUE(GR_Surface_Exists(other)) << "still in use";
    idle.Clear();
}

TEST_F(LayerEffectGL, NoSurfaceIsMadePerFrameInSteadyState)
{
    datafile::RoomLayer filtered = LayerOf("filtered", 1, 0, 0, 10);
    filtered.effectType = "invert";
    // Both kinds of filter are present, one for a single layer and one over the full target, so
    // both ways of using temporary surfaces are covered.
    Start(RoomWith({filtered, LayerOf("filter_invert", 2, -10)}));
    // These frames let the pool fill before the counts are taken. Each one steps before it draws,
    // because the step is where unused surfaces are freed.
    for (int i = 0; i < 3; ++i)
    {
        EffectsManager::Step();
        DrawRoom();
    }
    const int32_t surfaces = GR_Surface_Count();
    const size_t pooled = EffectsManager::Pool().size();
    // Created after the warm-up, so it counts only the five frames that follow.
    host::GLRecorder recorder;
    for (int i = 0; i < 5; ++i)
    {
        EffectsManager::Step();
        DrawRoom();
    }
    EXPECT_EQ(GR_Surface_Count(), surfaces);
    EXPECT_EQ(EffectsManager::Pool().size(), pooled);
    // Equal surface counts alone would also fit a surface freed and made again in every frame; the
    // GL calls rule that out.
    EXPECT_EQ(recorder.Count("GenFramebuffers"), 0u);
    EXPECT_EQ(recorder.Count("GenTextures"), 0u);
}
