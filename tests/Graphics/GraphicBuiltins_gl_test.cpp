// The "Graphic.." built-ins: registration, colour arithmetic, clears, pixel reads, primitives,
// sprite drawing with its direct-call forms, surfaces with their saves, the display settings, and
// the window built-ins on a phone and in the desktop mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "DrawTest.h"
#include "FontFixture.h"
#include "PngRead.h"
#include "SaveArea.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Function/Function_Graphic.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Instance/Instance.h"
#include "Option/Option.h"
#include "Room/Room_ApplicationSurface.h"
#include "Room/Room_Draw.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Vector.h"

namespace
{
// Fixture for the graphic built-ins: only their family is registered, and the view covers the
// whole target so that test coordinates are pixel positions.
class GraphicBuiltins : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        // Ids follow the order of registration, so the table must be empty first for the family to
        // start at 0.
        Code_Function_Free();
        InitGraphicFunctions();
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
        g_DrawViewCurrent = 0;
    }
    void TearDown() override
    {
        // Targets are popped before the surfaces are freed; a test that stopped at a failed
        // assertion may have left some on the stack.
        while (GR_Surface_GetStackDepth() > 0)
            GR_Surface_ResetTarget();
        GR_Surface_FreeAll();
        AppSurface_Reset();
        // Clears the error marks that a quiet scope can leave behind, so the next test starts
        // without them.
        Error_ClearMarked();
        Code_Function_Free();
        TextureDrawTest::TearDown();
    }
    // Calls the built-in with `result` kept through a raised error; the error text ("" for none).
    static std::string CallKeeping(const char* name, std::vector<RValue> args, RValue* result,
                                   QFLObject* self = nullptr)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        return ErrorOf(
            [&]
            {
                // The result belongs to the caller, so a value the built-in wrote before raising
                // can still be read. A name that is not registered fails the check above and
                // leaves the id at -1.
                Code_Function_Call(id, result, self, nullptr, static_cast<int32_t>(args.size()),
                                   args.empty() ? nullptr : args.data());
            });
    }
    static double Real(const RValue& v) { return RValue_ToReal(&v); }
};

// A default-built value is undefined, which several built-ins treat as an argument left out.
RValue GraphicUndefined()
{
    return RValue();
}

TEST_F(GraphicBuiltins, RegistersTheFamilyInOrderWithTheMissingRowsRaising)
{
    // Ids are 0-based, so 313 functions end at id 312, which the last lookup confirms.
    EXPECT_EQ(Code_Function_Count(), 313);
    int32_t first = -1, reset = -1, overlay = -1;
    ASSERT_TRUE(Code_Function_Find("display_get_width", &first));
    ASSERT_TRUE(Code_Function_Find("display_reset", &reset));
    ASSERT_TRUE(Code_Function_Find("is_keyboard_used_debug_overlay", &overlay));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(reset, 4);
    EXPECT_EQ(overlay, 312);
    // The overlay's rows have their functions: a value that is no section pointer is no section.
    EXPECT_EQ(ErrorOfCall("dbg_section_exists", {R(0)}), "");
}

TEST_F(GraphicBuiltins, ColourArithmeticAndTheDrawAlpha)
{
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // Hue runs over 0 to 255, so 85 is a third of the circle: green. Merging is not clamped: an
    // amount of 2 between 0 and 255 gives 510, whose low byte is 254. make_colour_rgb does not
    // mask either, so a red of 256 carries into green. The value 8421504 is 0x808080, a grey of
    // 128.
    const Case cases[] = {
        {"make_colour_hsv", {85, 255, 255}, 65280},
        {"make_color_hsv", {255, 255, 255}, 255},
        {"make_colour_hsv", {40, 0, 128}, 8421504},
        {"merge_colour", {0, 255, 0.5}, 128},
        {"merge_colour", {0, 255, 2}, 254},
        {"merge_colour", {0, 255, 1e30}, 0},
        {"colour_get_hue", {65280}, 85},
        {"color_get_hue", {16711680}, 170},
        {"colour_get_hue", {255 + 128 * 256 + 64 * 65536}, 14.240839004516602},
        {"colour_get_saturation", {8421504}, 0},
        {"colour_get_value", {8421504}, 128},
        {"make_colour_rgb", {256, 0, 0}, 256},
        {"make_colour_rgb", {255, 255, 255}, 16777215},
        {"colour_get_blue", {0x123456}, 0x12},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (double a : c.args)
            args.push_back(R(a));
        EXPECT_EQ(Real(Call(c.name, args)), c.expected) << c.name << " " << c.args[0];
    }
    // The alpha is clamped to 0..1 and stored as a byte: 0.5 * 255 is 127.5, cut to 127, and reads
    // back as 127 / 255.
    const std::pair<double, double> alphas[] = {{0.5, 0.49803921580314636}, {2, 1}, {-1, 0}};
    for (const auto& [set, read] : alphas)
    {
        Call("draw_set_alpha", {R(set)});
        EXPECT_EQ(Real(Call("draw_get_alpha")), read) << set;
    }
    Call("draw_set_alpha", {R(0.5)});
    Call("draw_set_colour", {R(16777215)});
    EXPECT_EQ(Real(Call("draw_get_colour")), 16777215) << "the alpha byte never shows";
    // The direct-call forms take plain numbers without going through the function table.
    EXPECT_EQ(QFL_make_colour_rgb(1, 2, 3), 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(QFL_colour_get_green(0x00AB00), 0xAB);
}

TEST_F(GraphicBuiltins, ClearsPixelReadsAndPrecision)
{
    // The precision is rounded down to a multiple of 4 and kept within 4 to 64: 63 gives 60, 30
    // gives 28, 3 rises to 4 and 1000 falls to 64.
    const std::pair<double, double> precisions[] = {{3, 4}, {63, 60}, {1000, 64}, {30, 28}};
    for (const auto& [set, read] : precisions)
    {
        Call("draw_set_circle_precision", {R(set)});
        EXPECT_EQ(Real(Call("draw_get_circle_precision")), read) << set;
    }
    // Colour and alpha go together: both given or both undefined, and each half-given pair has its
    // own message.
    EXPECT_EQ(ErrorOfCall("draw_clear_ext", {R(255)}),
              "draw_clear_ext() - argument alpha must be specified if argument col is not undefined");
    EXPECT_EQ(ErrorOfCall("draw_clear_ext", {GraphicUndefined(), R(0.5)}),
              "draw_clear_ext() - argument col must be specified if argument alpha is not undefined");
    EXPECT_EQ(ErrorOfCall("draw_clear_depth", {R(1), R(2)}),
              "draw_clear_depth() - should be passed a single parameter");

    Call("draw_clear", {R(16777215)});
    EXPECT_EQ(Real(Call("draw_getpixel", {R(10), R(10)})), 16777215);
    // The plain read returns three colour bytes, while the _ext form adds alpha on top: 4294967295
    // is 0xFFFFFFFF, so draw_clear wrote full alpha.
    EXPECT_EQ(Real(Call("draw_getpixel_ext", {R(10), R(10)})), 4294967295.0);
    Call("draw_clear_ext", {GraphicUndefined(), GraphicUndefined(), R(1)});
    EXPECT_EQ(Real(Call("draw_getpixel_ext", {R(10), R(10)})), 4294967295.0)
        << "a depth-only clear keeps the colour";
    Call("draw_clear_alpha", {R(255), R(0.5)});
    // An alpha of 0.5 is cut to 127, giving the top byte 0x7F over a red of 0xFF.
    EXPECT_EQ(Real(Call("draw_getpixel_ext", {R(5), R(5)})), 0x7F0000FF);
}

TEST_F(GraphicBuiltins, UserPrimitivesKeep1001VerticesAndCheckTheirTexture)
{
    Call("draw_primitive_begin", {R(4)});
    // Sends four vertices more than are kept; the surplus is dropped without an error.
    for (int32_t i = 0; i < 1005; ++i)
        Call("draw_vertex", {R(i % 50), R(i / 50)});
    Call("draw_primitive_end");
    // The count is of vertices: 333 triangles use 999 of them, and the two left over still sit in
    // the batch.
    EXPECT_EQ(GR_Batch_GetPendingCount(), 1001) << "333 triangles from the first 1001 vertices";
    EXPECT_EQ(GR_Batch_GetType(), 4);
    GR_Batch_Flush();
    // Numbers that name no texture raise the error, whatever their size; -1 is accepted below as
    // drawing without a texture.
    for (double texture : {12345678.0, 20000.0, 3.0})
        EXPECT_EQ(ErrorOfCall("draw_primitive_begin_texture", {R(4), R(texture)}),
                  "Illegal texture supplied.")
            << texture;
    EXPECT_EQ(ErrorOfCall("draw_primitive_begin_texture", {R(4), R(-1)}), "");
    Call("draw_primitive_begin", {R(3)});
    Call("draw_vertex", {R(1), R(1)});
    Call("draw_primitive_end");
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0) << "a line strip of one vertex draws nothing";
}

TEST_F(GraphicBuiltins, ShapesTakeTheirDefaultsWhenArgumentsAreMissing)
{
    Call("draw_clear", {R(0)});
    Call("draw_set_colour", {R(0xFF00)});
    // Registered with five, read with seven: the radii and outline take their defaults.
    RValue ignored;
    EXPECT_EQ(CallKeeping("draw_roundrect_ext", {R(10), R(10), R(100), R(60), GraphicUndefined()}, &ignored),
              "");
    EXPECT_EQ(CallKeeping("draw_roundrect_colour_ext", {R(120), R(10), R(200), R(60), R(4)}, &ignored), "");
    const host::FrameImage frame = DrawTest_Frame();
    // The sampled block lies well inside the rectangle from (10, 10) to (100, 60), away from the
    // rounded corners. An outline would leave it black.
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 30, 20, 10, 0xFF00FF00)) << "filled, in the draw colour";
    EXPECT_TRUE(GLTest_RegionIs(frame, 150, 30, 20, 10, 0xFF00FF00));
}

// A 128 x 16 page of four 32 x 16 frames (red, green, blue, white) as sprite 0, a vector sprite as
// sprite 1.
class GraphicSprites : public GraphicBuiltins
{
  protected:
    // Builds the page, both sprites and the calling instance. The tests name the sprites by the
    // literal indices 0 and 1, so the order of the Sprite_Add calls matters.
    void SetUp() override
    {
        GraphicBuiltins::SetUp();
        // Keeps the collector's setting for TearDown to restore. With collection off, the instance
        // held only by a raw pointer stays until it is freed by hand.
        m_gcWasOn = g_GCEnabled;
        GC_SetEnabled(false);
        const uint32_t colours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
        std::vector<uint32_t> pixels(128 * 16);
        // The column picks the colour: column 70 gives 70 / 32 = 2, blue. Values are 0xAABBGGRR,
        // so 0xFF0000FF is red.
        for (int32_t i = 0; i < 128 * 16; ++i)
            pixels[static_cast<size_t>(i)] = colours[(i % 128) / 32];
        m_page = GR_Texture_Create(128, 16, reinterpret_cast<const uint8_t*>(pixels.data()),
                                   static_cast<uint32_t>(pixels.size() * 4), 6, 0);
        ASSERT_GE(m_page, 0);
        CSprite bitmap;
        bitmap.width = 32;
        bitmap.height = 16;
        for (int16_t f = 0; f < 4; ++f)
        {
            // Frame f is cut from the page at x = 32 * f, so frame 3 starts at 96.
            m_items[f] = {static_cast<int16_t>(32 * f), 0, 32, 16, 0, 0, 32, 16, 32, 16,
                          static_cast<int16_t>(m_page)};
            // The sprite stores pointers to these entries, so they are fixture members; entries
            // local to SetUp would be gone by the time a test draws.
            bitmap.frameItems.push_back(&m_items[f]);
        }
        bitmap.frameCount = 4;
        bitmap.ComputeBoundingRadius();
        // Culling is a global switch. It is off here so that no draw is skipped, and TearDown
        // turns it back on.
        GR_SetSpriteCullOff(true);
        ASSERT_EQ(Sprite_Add(bitmap), 0);
        // Differs from the bitmap sprite only in its type and shares the same frame entries, so a
        // refusal can only come from the type check.
        CSprite vector = bitmap;
        vector.type = SPRITE_TYPE_VECTOR;
        ASSERT_EQ(Sprite_Add(vector), 1);
        instance = new Instance(100001, -1);
        Call("draw_clear", {R(0)});
    }
    void TearDown() override
    {
        // The instance goes before the sprites it may name, and the batch is flushed before the
        // page texture is freed. The base fixture comes last because it empties the tables used
        // here.
        QFLObject::Free(instance, false);
        Sprite_FreeAll();
        GR_SetSpriteCullOff(false);
        GC_SetEnabled(m_gcWasOn);
        GR_Batch_Flush();
        GR_Texture_FreeAll();
        GraphicBuiltins::TearDown();
    }
    Instance* instance = nullptr;

  private:
    TPageEntry m_items[4]{};
    int32_t m_page = -1;
    bool m_gcWasOn = false;
};

TEST_F(GraphicSprites, DrawSpriteTakesTheInstanceFrameAndRefusesByKind)
{
    instance->image_index = 2;
    RValue result;
    // Frame -1 means the calling instance's image_index, here 2. The next call has no instance and
    // names its frame outright.
    EXPECT_EQ(CallKeeping("draw_sprite", {R(0), R(-1), R(10), R(10)}, &result, instance), "");
    EXPECT_EQ(CallKeeping("draw_sprite", {R(0), R(1), R(50), R(10)}, &result), "");
    host::FrameImage frame = DrawTest_Frame();
    // The sprite covers x 10 to 41 and y 10 to 25; the checked block stays one pixel inside every
    // edge.
    EXPECT_TRUE(GLTest_RegionIs(frame, 11, 11, 30, 14, 0xFFFF0000)) << "the instance's frame 2 (blue)";
    EXPECT_TRUE(GLTest_RegionIs(frame, 51, 11, 30, 14, 0xFF00FF00));

    EXPECT_EQ(CallKeeping("draw_sprite_part", {R(1), R(0), R(0), R(0), R(8), R(8), R(0), R(0)}, &result),
              "draw_sprite_part: not supported for vector sprites");
    // Only two arguments are passed, so the kind of sprite must be checked before the rest are
    // read.
    EXPECT_EQ(CallKeeping("draw_sprite_pos", {R(1), R(0)}, &result),
              "draw_sprite_pos: not supported for vector sprites");
    // Reading the frame above left the batch empty, and the refused calls added nothing to it.
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
    EXPECT_NE(
        CallKeeping("draw_sprite", {R(7), R(0), R(0), R(0)}, &result).find("invalid reference to (sprite)"),
        std::string::npos);

    // The tiled forms return early only without a room, so that state is asserted first. The text
    // arguments would raise if they were converted to numbers.
    ASSERT_EQ(Run_Room, nullptr);
    EXPECT_EQ(CallKeeping("draw_sprite_tiled", {Str("x"), Str("y"), Str("z"), Str("w")}, &result), "")
        << "no room: nothing read, nothing reported";
    EXPECT_EQ(CallKeeping("draw_sprite_tiled_ext", {GraphicUndefined()}, &result), "");

    // No sprite means nothing is drawn. The offset is consumed only by a real draw, which is why
    // the second draw_self below brings it to 0.
    instance->sprite_index = -1;
    instance->pendingFrameAdvance = 3;
    EXPECT_EQ(CallKeeping("draw_self", {}, &result, instance), "");
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
    EXPECT_EQ(instance->pendingFrameAdvance, 3) << "the wrap offset stays when nothing was drawn";
    instance->sprite_index = 0;
    instance->image_index = 1;
    Call("draw_self", {}, instance);
    EXPECT_EQ(instance->pendingFrameAdvance, 0);
    // The drawing instance is set only for the length of the call; a pointer left behind could
    // outlive the object.
    EXPECT_EQ(g_DrawingInstance, nullptr);
}

TEST_F(GraphicSprites, DirectCallFormsDrawTheSamePixels)
{
    Call("draw_sprite", {R(0), R(1), R(10), R(10)});
    Call("draw_sprite_ext", {R(0), R(2), R(60), R(10), R(2), R(1), R(0), R(0xFFFFFF), R(1)});
    Call("draw_sprite_part", {R(0), R(3), R(4), R(4), R(16), R(8), R(140), R(10)});
    const host::FrameImage builtins = DrawTest_Frame();
    // Wiped between the two rounds, so the second cannot match just because the first one's pixels
    // are still there.
    Call("draw_clear", {R(0)});
    QFL_draw_sprite(nullptr, 0, 1, 10, 10);
    QFL_draw_sprite_ext(nullptr, 0, 2, 60, 10, 2, 1, 0, 0xFFFFFF, 1);
    QFL_draw_sprite_part(nullptr, 0, 3, 4, 4, 16, 8, 140, 10);
    const host::FrameImage direct = DrawTest_Frame();
    // The compared area of 200 x 40 holds all three sprites: they span x 10 to 155 and end at y
    // 25.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x)
            ASSERT_EQ(builtins.Pixel(x, y), direct.Pixel(x, y)) << x << "," << y;
    // Two blank frames would also be equal, so one known green pixel shows that something was
    // drawn.
    EXPECT_EQ(builtins.Pixel(20, 15), 0xFF00FF00u);
    EXPECT_EQ(ErrorOf([] { QFL_draw_sprite(nullptr, 9, 0, 0, 0); }), "Unable to render sprite 9\n");
}

TEST_F(GraphicBuiltins, SurfacesCheckSizesFormatsAndTheStack)
{
    RValue result;
    EXPECT_EQ(CallKeeping("surface_create", {R(0), R(100)}, &result),
              "Can't create a surface with either a width or height with a value less than or equal to zero");
    // The result is already a real 0 when the error is raised, which only a call that keeps its
    // result can show.
    EXPECT_EQ(Real(result), 0);
    EXPECT_EQ(CallKeeping("surface_create", {R(100), R(100), R(7)}, &result),
              "Surface can't be created with format 7\n");
    const RValue surface = Call("surface_create", {R(16), R(16)});
    EXPECT_EQ(Real(Call("surface_get_format", {surface})), 6);
    EXPECT_EQ(Real(Call("surface_exists", {GraphicUndefined()})), 0);

    // The application surface gets an id that no created surface has, so the resize is answered
    // for the application surface and leaves the real one alone.
    AppSurface_SetId(static_cast<int32_t>(Real(surface)) + 50);
    const RValue app = R(Real(surface) + 50);
    EXPECT_EQ(Real(Call("surface_resize", {app, R(8192), R(8192)})), 1);
    // 8192 is the largest side accepted, and one more is refused even when the other side is
    // small.
    EXPECT_EQ(ErrorOfCall("surface_resize", {app, R(8193), R(10)}), "Invalid surface dimensions");

    ASSERT_EQ(Real(Call("surface_set_target", {surface})), 1);
    // A surface on the stack cannot be freed; the check after it shows that the refused call left
    // it alive.
    EXPECT_EQ(
        ErrorOfCall("surface_free", {surface}),
        "Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
        "surface stack.");
    EXPECT_EQ(Real(Call("surface_exists", {surface})), 1);
    // One target is already set, so the loop fills the stack up to 17 entries, the same surface
    // each time. The next call is the first to be refused.
    for (int32_t depth = 2; depth <= 17; ++depth)
        ASSERT_EQ(Real(Call("surface_set_target", {surface})), 1) << depth;
    result = R(-5);
    EXPECT_EQ(
        CallKeeping("surface_set_target", {surface}, &result),
        "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    {
        // Inside the quiet scope the same failure does not raise, and the built-in returns 0.
        ErrorQuietScope quiet;
        EXPECT_EQ(Real(Call("surface_set_target", {surface})), 0);
    }
    Error_ClearMarked();
    // The stack has to be empty before surface_free below, which refuses a surface still in use.
    while (GR_Surface_GetStackDepth() > 0)
        Call("surface_reset_target");
    EXPECT_EQ(Real(Call("surface_get_target_ext", {R(4)})), -1);
    Call("surface_free", {surface});
    EXPECT_EQ(Real(Call("surface_get_width", {surface})), -1);
}

TEST_F(GraphicBuiltins, SurfacePixelsAndSaves)
{
    SaveArea area;
    const RValue surface = Call("surface_create", {R(8), R(8)});
    Call("surface_set_target", {surface});
    Call("draw_clear", {R(16777215)});
    Call("surface_reset_target");
    EXPECT_EQ(Real(Call("surface_getpixel", {surface, R(2), R(2)})), 16777215);
    EXPECT_EQ(Real(Call("surface_getpixel_ext", {surface, R(2), R(2)})), 4294967295.0);
    // Reads outside the surface give 0 and raise nothing.
    EXPECT_EQ(Real(Call("surface_getpixel_ext", {surface, R(-3), R(200)})), 0) << "outside the surface";

    // Support for formats other than the default depends on the device, so it is asked for before
    // one is created.
    if (Real(Call("surface_format_is_supported", {R(10)})) == 1)
    {
        const RValue floats = Call("surface_create", {R(4), R(4), R(10)});
        const RValue pixel = Call("surface_getpixel", {floats, R(1), R(1)});
        ASSERT_EQ(pixel.Kind(), VALUE_ARRAY);
        // For this format a pixel comes back as an array, and the plain read has three entries,
        // without alpha.
        EXPECT_EQ(pixel.pArray->length, 3);
    }
    if (Real(Call("surface_format_is_supported", {R(12)})) == 1)
    {
        const RValue bytes = Call("surface_create", {R(4), R(4), R(12)});
        EXPECT_EQ(ErrorOfCall("surface_save", {bytes, Str("r8.png")}),
                  "F_SurfaceSave: surface format is surface_r8unorm but must be surface_rgba8unorm");
        // The format is checked before the file is opened, so a refused save leaves nothing on
        // disk.
        EXPECT_EQ(SaveArea::Contents(area.SavePath("r8.png")), "<missing>");
    }
    else
        EXPECT_EQ(ErrorOfCall("surface_create", {R(4), R(4), R(12)}),
                  "Platform doesn't support surface created with format 12\n");

    // Clipped saves: the part of the rectangle inside the surface, nothing for an empty one.
    Call("surface_save_part", {surface, Str("part.png"), R(-4), R(6), R(8), R(8)});
    // The rectangle spans x -4 to 4 and y 6 to 14. Cut to the 8 x 8 surface it leaves x 0 to 4 and
    // y 6 to 8, so 4 x 2.
    const PngPixels part = ReadPngPixels(area.SavePath("part.png"));
    EXPECT_EQ(part.width, 4);
    EXPECT_EQ(part.height, 2);
    Call("surface_save_part", {surface, Str("none.png"), R(20), R(0), R(8), R(8)});
    EXPECT_EQ(SaveArea::Contents(area.SavePath("none.png")), "<missing>");

    Call("draw_clear", {R(255)});
    // Screen saves clip in the same way: x -10 to 10 keeps 10 columns. The later save ends at x
    // -5, so nothing is left to write.
    Call("screen_save_part", {Str("shot.png"), R(-10), R(0), R(20), R(6)});
    const PngPixels shot = ReadPngPixels(area.SavePath("shot.png"));
    EXPECT_EQ(shot.width, 10);
    EXPECT_EQ(shot.height, 6);
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_EQ(shot.pixels[0], 0xFF0000FFu) << "red and opaque";
    Call("screen_save_part", {Str("thin.png"), R(-10), R(0), R(5), R(6)});
    EXPECT_EQ(SaveArea::Contents(area.SavePath("thin.png")), "<missing>");
}

TEST_F(GraphicBuiltins, DisplayResetFreesEverySurfaceAtTheNextFrame)
{
    const RValue a = Call("surface_create", {R(8), R(8)});
    const RValue b = Call("surface_create", {R(8), R(8)});
    // One surface is made the target, so the reset has to empty the stack as well as free the
    // surfaces.
    Call("surface_set_target", {b});
    Call("display_reset", {R(0)});
    // The built-in only schedules the reset, so a script can go on using its surfaces until the
    // frame ends.
    EXPECT_EQ(g_DeviceResetCountdown, 1);
    EXPECT_EQ(Real(Call("surface_exists", {a})), 1) << "nothing happens before the frame";
    // What the frame tick does on the countdown's last step.
    GR_D3D_ResetDevice();
    // No frame runs in this test, so the countdown is cleared by hand; left at 1 it would carry
    // into later tests.
    g_DeviceResetCountdown = 0;
    EXPECT_EQ(Real(Call("surface_exists", {a})), 0);
    EXPECT_EQ(Real(Call("surface_exists", {b})), 0);
    EXPECT_EQ(GR_Surface_GetStackDepth(), 0);
    EXPECT_EQ(Real(Call("surface_get_target")), -1);
}

TEST_F(GraphicBuiltins, DisplaySettings)
{
    // These settings are global, so a copy is taken here and put back at the end.
    const RunFrameSettings saved = g_RunFrame;
    Call("display_set_timing_method", {R(2)});
    // The values 3 and -1 are ignored rather than clamped, so the method stays at 2.
    Call("display_set_timing_method", {R(3)});
    Call("display_set_timing_method", {R(-1)});
    EXPECT_EQ(Real(Call("display_get_timing_method")), 2);
    EXPECT_EQ(Real(Call("window_get_width")), Real(Call("display_get_width")));
    EXPECT_EQ(Real(Call("window_get_height")), Real(Call("display_get_height")));
    EXPECT_EQ(Real(Call("display_get_frequency")), 60);
    EXPECT_EQ(Real(Call("display_get_orientation")), -1) << "headless";
    // The level loses its fraction and never goes below 0: 1.5 gives 1 and -0.5 gives 0.
    Call("draw_set_swf_aa_level", {R(1.5)});
    EXPECT_EQ(Real(Call("draw_get_swf_aa_level")), 1);
    Call("draw_set_swf_aa_level", {R(-0.5)});
    EXPECT_EQ(Real(Call("draw_get_swf_aa_level")), 0);
    Call("window_set_colour", {R(16777215)});
    EXPECT_EQ(Real(Call("window_get_colour")), 16777215);
    // View 40 does not exist, and the answer is 0 rather than an error.
    EXPECT_EQ(Real(Call("window_view_mouse_get_x", {R(40)})), 0);
    EXPECT_EQ(Real(Call("display_set_ui_visibility", {R(1)})), 0);
    EXPECT_TRUE(GR_Display_GetStatusBarHidden());
    g_RunFrame = saved;
    GR_Display_Reset();
    Vector_ResetSettings();
}
// The desktop mode by configuration name or the test switch; on a phone the window built-ins
// keep their stubs, in the desktop mode the window record answers them.
TEST_F(GraphicBuiltins, TheWindowBuiltinsOnAPhoneAndInTheDesktopMode)
{
    struct Mode
    {
        const char* config;
        int32_t desktopSwitch;
        bool desktop;
    };
    // A switch of 0 or 1 overrides the name, while -1 lets the name decide. The name must begin
    // with "Steam" in that exact case, so "steam" and a null name mean a phone.
    const Mode modes[] = {{"Steam", -1, true},        {"SteamMac", -1, true},  {"SteamDemo", -1, true},
                          {"AppleArcade", -1, false}, {"steam", -1, false},    {nullptr, -1, false},
                          {"Steam", 0, false},        {"AppleArcade", 1, true}};
    for (const Mode& m : modes)
    {
        SCOPED_TRACE(std::string(m.config != nullptr ? m.config : "(none)") + " " +
                     std::to_string(m.desktopSwitch));
        GR_Window_SetDesktopSwitch(m.desktopSwitch);
        GR_Window_ChooseMode(m.config, 640, 480);
        EXPECT_EQ(GR_Window_IsDesktop(), m.desktop);
    }

    // The last row of the table left the switch at 1, which would force the desktop mode for the
    // name below.
    GR_Window_SetDesktopSwitch(-1);
    GR_Window_ChooseMode("AppleArcade", 640, 480);
    GR_Window_SetDisplaySize(1920, 1080);
    // On a phone the setters are accepted but change nothing, as the reads below show.
    Call("window_set_size", {R(1707), R(960)});
    Call("window_center");
    Call("window_set_position", {R(5), R(6)});
    Call("window_set_fullscreen", {R(0)});
    Call("window_enable_borderless_fullscreen", {R(1)});
    EXPECT_EQ(Real(Call("window_get_fullscreen")), 1) << "a phone is always fullscreen";
    EXPECT_EQ(Real(Call("window_get_borderless_fullscreen")), 0);
    EXPECT_EQ(Real(Call("window_get_x")), 0);
    EXPECT_EQ(Real(Call("window_get_y")), 0);
    EXPECT_EQ(Real(Call("window_get_width")), GR_GetDisplayWidth());
    EXPECT_EQ(Real(Call("display_get_width")), GR_GetDisplayWidth()) << "the set display is the desktop's";
    EXPECT_EQ(Real(Call("window_get_cursor")), 0);

    GR_Window_ChooseMode("Steam", 640, 480);
    // Choosing the desktop mode starts the window at the size passed in; the size asked for on the
    // phone is not remembered. The display size set earlier is kept and now takes effect.
    EXPECT_EQ(Real(Call("window_get_width")), 640);
    EXPECT_EQ(Real(Call("window_get_fullscreen")), 0);
    EXPECT_EQ(Real(Call("display_get_width")), 1920);
    EXPECT_EQ(Real(Call("display_get_height")), 1080);
    Call("window_set_min_width", {R(200)});
    Call("window_set_min_height", {R(200)});
    // Each side is held to its own minimum: 150 is raised to 200, while 900 passes unchanged.
    Call("window_set_size", {R(150), R(900)});
    EXPECT_EQ(Real(Call("window_get_width")), 200) << "never below the minimum";
    EXPECT_EQ(Real(Call("window_get_height")), 900);
    Call("window_set_size", {R(1707), R(960)});
    Call("window_center");
    // Centring halves the free space in whole pixels: (1920 - 1707) / 2 is 106.5, cut to 106, and
    // (1080 - 960) / 2 is 60.
    EXPECT_EQ(Real(Call("window_get_x")), 106);
    EXPECT_EQ(Real(Call("window_get_y")), 60);
    Call("window_set_position", {R(106), R(50)});
    EXPECT_EQ(Real(Call("window_get_y")), 50);
    // Borderless is a separate flag: turning it on while windowed does not make the window
    // fullscreen.
    Call("window_enable_borderless_fullscreen", {R(1)});
    EXPECT_EQ(Real(Call("window_get_borderless_fullscreen")), 1);
    EXPECT_EQ(Real(Call("window_get_fullscreen")), 0) << "borderless shows once fullscreen";
    Call("window_set_fullscreen", {R(1)});
    Call("window_set_cursor", {R(-1)});
    EXPECT_EQ(Real(Call("window_get_fullscreen")), 1);
    EXPECT_EQ(Real(Call("window_get_width")), 1920) << "fullscreen: the display's size";
    EXPECT_EQ(Real(Call("window_get_height")), 1080);
    EXPECT_EQ(Real(Call("window_get_cursor")), -1);
    EXPECT_EQ(GR_Window_Desktop().cursor, -1);
    Call("window_set_fullscreen", {R(0)});
    EXPECT_EQ(Real(Call("window_get_width")), 1707) << "the windowed size is kept";

    // A display size of 0 x 0 clears the one set earlier, so the built-in falls back to the
    // device's width.
    GR_Window_SetDisplaySize(0, 0);
    EXPECT_EQ(Real(Call("display_get_width")), GR_GetDisplayWidth()) << "no display set and no window";
    // The window mode and cursor are global, so the test returns to the phone mode and cursor 0.
    GR_Window_ChooseMode(nullptr, 640, 480);
    Call("window_set_cursor", {R(0)});
}

TEST_F(GraphicBuiltins, TextStateMeasurementAndDrawing)
{
    fonttest::LoadedFonts fonts;
    // A fixed-width font, 10 wide and 20 high, makes each size below a plain product of characters
    // and lines.
    ASSERT_TRUE(fonts.Load({fonttest::MonoFont("fnt_10", 10, 20)}));
    Call("draw_set_font", {R(0)});
    EXPECT_EQ(Real(Call("string_height", {Str("")})), 0);
    EXPECT_EQ(Real(Call("string_height", {Str("a\nb")})), 40);
    // The separation replaces the line height between lines while the last line keeps its own 20:
    // 5 + 20 = 25. The width of -1 turns wrapping off.
    EXPECT_EQ(Real(Call("string_height_ext", {Str("a\nb"), R(5), R(-1)})), 25);
    // The width is that of the longest line: three characters of 10.
    EXPECT_EQ(Real(Call("string_width", {Str("aaa\nbb")})), 30);
    // The text is 70 wide, so it wraps at the space into two lines of 30.
    EXPECT_EQ(Real(Call("string_width_ext", {Str("aaa bbb"), R(0), R(49.6)})), 30);
    EXPECT_EQ(Real(Call("string_width_ext", {Str("aaa bbb"), R(0), R(-2.5)})), 70) << "-3: no wrapping";
    EXPECT_EQ(ErrorOfCall("draw_set_font", {RValue::MakeRef(0x1000001, 0)}),
              "draw_set_font argument 1 incorrect type (sprite) expecting a font")
        << "the message names the reference's own type";

    // An index naming no font selects the built-in font, read back as index -1.
    Call("draw_set_font", {R(5)});
    const RValue font = Call("draw_get_font");
    EXPECT_EQ(font.Kind(), static_cast<uint32_t>(VALUE_REF));
    // A reference packs the index into its low 32 bits and the type into the high 32, so the index
    // has to be read as signed to give -1.
    EXPECT_EQ(static_cast<int32_t>(font.v64 & 0xFFFFFFFF), -1);
    EXPECT_EQ(static_cast<uint32_t>(static_cast<uint64_t>(font.v64) >> 32), 0x1000006u);

    // An alignment outside the known values reads back as 0, the default.
    Call("draw_set_halign", {R(7)});
    EXPECT_EQ(Real(Call("draw_get_halign")), 0);
    Call("draw_set_valign", {R(2)});
    EXPECT_EQ(Real(Call("draw_get_valign")), 2);
    // Both alignments return to 0 before the drawing below, which expects the text to start at its
    // given position.
    Call("draw_set_valign", {R(0)});
    QFL_draw_set_halign(1);
    EXPECT_EQ(Real(Call("draw_get_halign")), 1);
    QFL_draw_set_halign(0);

    // The built-in font's glyphs reach the pixels through draw_text and its colour form.
    Call("draw_clear", {R(0)});
    Call("draw_set_colour", {R(16777215)});
    Call("draw_text", {R(20), R(30), Str("HI")});
    // The colour form takes its four corner colours from the arguments, so this letter is red
    // although the draw colour is white.
    Call("draw_text_colour", {R(20), R(60), Str("H"), R(255), R(255), R(255), R(255), R(1)});
    GR_Batch_Flush();
    const host::FrameImage frame = DrawTest_Frame();
    int32_t white = 0, red = 0;
    // The boxes cover two glyph cells for "HI" and one for "H". Only a minimum of lit pixels is
    // required, so the exact glyph shapes stay free to change.
    for (int32_t y = 30; y < 51; ++y)
        for (int32_t x = 20; x < 38; ++x)
            white += (frame.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
    for (int32_t y = 60; y < 81; ++y)
        for (int32_t x = 20; x < 29; ++x)
            red += (frame.Pixel(x, y) & 0xFFFFFF) == 0x0000FF ? 1 : 0;
    EXPECT_GT(white, 10);
    EXPECT_GT(red, 5);
    // The area right after "HI" must still be black, so no glyph spills past its cell.
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 30, 20, 21, 0xFF000000));
    GR_Text_Free();
}

} // namespace
