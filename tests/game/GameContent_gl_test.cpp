// The game's data file as the engine loads it: the tables of the asset lists read back through the
// engine's own readers and built-ins, the rooms, sounds, text table and shaders, and the pixels of
// sprites and fonts drawn on EGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GLTest.h"
#include "GameFixture.h"
#include "GameSurface.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "host/Png.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Member;
using gamefixture::Number;

// Boots the game on its own data file and compares what the engine answers with the rows in
// content and with fixed numbers. Each test starts its own Game and goes on only when Ready holds.
// Questions go through Builtin, which takes and gives RValues, and the helpers turn those into
// text, array elements and images. Pictures come from gamesurface::Draw, which runs the given
// drawing code at the asked size and hands back an image for pixel reads. Comparing with content
// shows that file and list agree, while literals hold chosen rows to their values.
std::string GameContentText(const RValue& value)
{
    return gamefixture::TextOfValue(value);
}

RValue GameContentAt(const RValue& array, int32_t i)
{
    return Builtin("array_get", {array, qfl::Real(i)});
}

// A sprite frame as stored, drawn at its origin.
host::FrameImage GameContentFrame(int32_t sprite, int32_t frame)
{
    // The surface gets the sprite's own size, so that pixel (x, y) of the image is texel (x, y) of
    // the frame.
    const int32_t w = Number(Builtin("sprite_get_width", {qfl::Real(sprite)}));
    const int32_t h = Number(Builtin("sprite_get_height", {qfl::Real(sprite)}));
    // The offset is used as the position because draw_sprite puts the origin there: a sprite with
    // its origin at (16, 16), drawn at (16, 16), has its top-left texel at (0, 0).
    const RValue x = Builtin("sprite_get_xoffset", {qfl::Real(sprite)});
    const RValue y = Builtin("sprite_get_yoffset", {qfl::Real(sprite)});
    return gamesurface::Draw(
        w, h,
        [&] {
            Builtin("draw_sprite", {qfl::Real(sprite), qfl::Real(frame), x, y});
        },
        "sprite" + std::to_string(sprite) + "-" + std::to_string(frame), true);
}
} // namespace

TEST(GameContent, TheTablesReadBackThroughTheEnginesReaders)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());

    // Objects: every slot of 0..67 named once, the list's fields, fillers elsewhere.
    std::set<std::string> objectNames;
    for (int32_t i = 0; i < content::kObjectCount; ++i)
    {
        ASSERT_TRUE(qfl::Truth(Builtin("object_exists", {qfl::Real(i)}))) << i;
        // insert(...).second is false for a name already in the set, so a duplicate is reported at
        // the second slot that carries it.
        EXPECT_TRUE(objectNames.insert(GameContentText(Builtin("object_get_name", {qfl::Real(i)}))).second)
            << i;
    }
    EXPECT_EQ(GameContentText(Builtin("object_get_name", {qfl::Real(34)})), "o_unused_34");
    for (const content::ObjectRow& row : content::Objects())
    {
        SCOPED_TRACE(row.name);
        const RValue i = qfl::Real(row.index);
        EXPECT_EQ(GameContentText(Builtin("object_get_name", {i})), row.name);
        EXPECT_EQ(Number(Builtin("object_get_parent", {i})), row.parent);
        EXPECT_EQ(Number(Builtin("object_get_sprite", {i})), row.sprite);
        EXPECT_EQ(Number(Builtin("object_get_mask", {i})), row.mask);
        EXPECT_EQ(qfl::Truth(Builtin("object_get_visible", {i})), row.visible);
        EXPECT_EQ(qfl::Truth(Builtin("object_get_persistent", {i})), row.persistent);
        // V on every object with a draw event (type 8).
        if (std::string(row.events).find("8/") != std::string::npos)
        {
            // The row can stand for the engine here, because the two visible flags were compared
            // just above.
            EXPECT_TRUE(row.visible);
        }
    }
    struct ObjectCase
    {
        const char* what;
        int32_t object, expected;
    };
    const ObjectCase objectCases[] = {
        {"55 is the screen resizer", Number(Builtin("asset_get_index", {qfl::Text("o_ScreenResizer")})), 55},
        {"63's parent is 43", Number(Builtin("object_get_parent", {qfl::Real(63)})), 43},
        {"25 is the game manager", Number(Builtin("asset_get_index", {qfl::Text("o_GameManager")})), 25},
    };
    for (const ObjectCase& c : objectCases)
        EXPECT_EQ(c.object, c.expected) << c.what;
    // The parent chains.
    const std::vector<std::vector<int32_t>> chains = {{45, 44, 43, 23}, {5, 49, 43}, {15, 49},
                                                      {63, 43},         {67, 43},    {51, 52}};
    // A chain runs from child to ancestor and is checked pair by pair: {45, 44, 43, 23} asks for
    // the parents of 45, 44 and 43. Writing k + 1 < size() instead of k < size() - 1 keeps the
    // unsigned size from wrapping on an empty chain.
    for (const std::vector<int32_t>& chain : chains)
        for (size_t k = 0; k + 1 < chain.size(); ++k)
            EXPECT_EQ(Number(Builtin("object_get_parent", {qfl::Real(chain[k])})), chain[k + 1]) << chain[k];
    for (int32_t p : {1, 10, 17, 19, 25, 29, 38, 46, 53, 55, 60})
        EXPECT_TRUE(qfl::Truth(Builtin("object_get_persistent", {qfl::Real(p)}))) << p;

    // Sprites: 0..1119, each name once, the list's sizes, origins and frame counts.
    std::set<std::string> spriteNames;
    for (const content::SpriteRow& row : content::Sprites())
    {
        SCOPED_TRACE(row.name);
        const RValue i = qfl::Real(row.index);
        const std::string name = GameContentText(Builtin("sprite_get_name", {i}));
        EXPECT_EQ(name, row.name);
        EXPECT_TRUE(spriteNames.insert(name).second);
        // rfind with position 0 can match at the start alone, so this is a prefix test:
        // "s_DeVuziroRun" passes it, "spr_pixel" does not.
        if (name.rfind("s_", 0) == 0)
        {
            EXPECT_NE(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
        }
        EXPECT_EQ(Number(Builtin("sprite_get_number", {i})), row.frames);
        EXPECT_EQ(Number(Builtin("sprite_get_width", {i})), row.width);
        EXPECT_EQ(Number(Builtin("sprite_get_height", {i})), row.height);
        EXPECT_EQ(Number(Builtin("sprite_get_xoffset", {i})), row.xorigin);
        EXPECT_EQ(Number(Builtin("sprite_get_yoffset", {i})), row.yorigin);
        EXPECT_EQ(gamefixture::Real(Builtin("sprite_get_speed", {i})), row.speed);
        EXPECT_EQ(Number(Builtin("sprite_get_speed_type", {i})), row.speedType);
    }
    // Playback speeds the list gives: the rotodisc types and the sparkle stand still (the code picks
    // their frames), the mode panels play at 10 and the figures at 16 frames per second.
    struct SpeedCase
    {
        int32_t sprite;
        double speed;
        int32_t type; // 0 frames per second, 1 frames per game frame
    };
    // The loop above passes when list and data file carry the same wrong speed; these literals
    // would still catch it.
    const SpeedCase speedCases[] = {{476, 0, 1},   {355, 0, 1},   {166, 0, 1},   {1090, 0, 1},
                                    {1102, 10, 0}, {1103, 10, 0}, {1104, 16, 0}, {1105, 16, 0}};
    for (const SpeedCase& c : speedCases)
    {
        EXPECT_EQ(gamefixture::Real(Builtin("sprite_get_speed", {qfl::Real(c.sprite)})), c.speed) << c.sprite;
        EXPECT_EQ(Number(Builtin("sprite_get_speed_type", {qfl::Real(c.sprite)})), c.type) << c.sprite;
    }
    int rotodiscs = 0;
    for (const content::SpriteRow& row : content::Sprites())
        if (row.name.rfind("spr_rototype_", 0) == 0)
        {
            ++rotodiscs;
            EXPECT_EQ(gamefixture::Real(Builtin("sprite_get_speed", {qfl::Real(row.index)})), 0) << row.name;
        }
    // The loop checks nothing if no name matches the prefix, so the number of matches is pinned as
    // well.
    EXPECT_EQ(rotodiscs, 47);
    EXPECT_EQ(GameContentText(Builtin("sprite_get_name", {qfl::Real(394)})), "s_DeVuziroRun");
    EXPECT_EQ(game::spr::spr_machine_outline.index, game::spr::spr_machine.index + 1);
    struct FrameCase
    {
        // Inclusive bounds on the frame count. Equal bounds ask for an exact number, as {87, 10,
        // 10} does for ten frames, while {225, 54, 1000} asks for at least 54 with a wide upper
        // limit.
        int32_t sprite, least, most;
    };
    const FrameCase frameCases[] = {{355, 5, 5},      {372, 4, 4},  {457, 2, 2},    {225, 54, 1000},
                                    {226, 80, 1000},  {87, 10, 10}, {1054, 21, 21}, {1055, 3, 3},
                                    {1114, 15, 1000}, {1040, 3, 3}, {443, 1, 1}};
    for (const FrameCase& c : frameCases)
    {
        const int32_t n = Number(Builtin("sprite_get_number", {qfl::Real(c.sprite)}));
        EXPECT_GE(n, c.least) << c.sprite;
        EXPECT_LE(n, c.most) << c.sprite;
    }
    EXPECT_EQ(Number(Builtin("sprite_get_height", {game::spr::spr_bgfx_holidays.Ref()})),
              Number(Builtin("sprite_get_height", {game::spr::spr_bgfx_starfield.Ref()})));

    // Names by lookup: all 46 x 8 character sprites, no background tiles, room 0 "init".
    for (const std::string& stem : content::CharacterStems())
        for (const char* anim : {"Dead", "DoubleJump", "Fall", "Idle", "Jump", "Land", "LandRun", "Run"})
            EXPECT_NE(Number(Builtin("asset_get_index", {qfl::Text(("s_" + stem + anim).c_str())})), -1)
                << stem << anim;
    // asset_get_index gives -1 for a name it does not know: a failure in the loop above, the
    // wanted answer here.
    EXPECT_EQ(Number(Builtin("asset_get_index", {qfl::Text("s_BackgroundTile1")})), -1);
    EXPECT_EQ(GameContentText(Builtin("room_get_name", {qfl::Real(0)})), "init");

    // Rooms 0..6: 180 x 320 at 60, view 0 with a 180 x 320 camera and a 540 x 960 port, the two layers.
    for (const content::RoomRow& row : content::Rooms())
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GameContentText(Builtin("room_get_name", {qfl::Real(row.index)})), row.name);
        const RValue yes = qfl::Bool(true);
        // The five flags ask room_get_info for its optional parts. The views, instances, layers
        // and layer elements read below are among them, so turning those off would leave members
        // missing.
        const RValue info = Builtin("room_get_info", {qfl::Real(row.index), yes, yes, yes, yes, yes});
        EXPECT_EQ(Number(Member(info, "width")), 180);
        EXPECT_EQ(Number(Member(info, "height")), 320);
        const RValue view = GameContentAt(Member(info, "views"), 0);
        EXPECT_TRUE(qfl::Truth(Member(view, "visible")));
        EXPECT_EQ(Number(Member(view, "wview")), 180);
        EXPECT_EQ(Number(Member(view, "hview")), 320);
        EXPECT_EQ(Number(Member(view, "xview")), 0);
        EXPECT_EQ(Number(Member(view, "yview")), 0);
        // The port is three times the camera in both directions, 3 x 180 = 540 and 3 x 320 = 960,
        // so one room unit covers 3 x 3 pixels.
        EXPECT_EQ(Number(Member(view, "wport")), 540);
        EXPECT_EQ(Number(Member(view, "hport")), 960);
        const RValue layers = Member(info, "layers");
        ASSERT_EQ(Number(Builtin("array_length", {layers})), 2);
        // Layers are told apart by name, so their order in the array does not matter.
        for (int32_t k = 0; k < 2; ++k)
        {
            const RValue layer = GameContentAt(layers, k);
            const std::string name = GameContentText(Member(layer, "name"));
            if (name == "Background")
            {
                EXPECT_EQ(Number(Member(layer, "depth")), 100);
                const RValue element = GameContentAt(Member(layer, "elements"), 0);
                // -1 stands for a background without a sprite, which leaves the plain colour; room
                // 3 is the one that has an image.
                EXPECT_EQ(Number(Member(element, "sprite_index")),
                          row.index == 3 ? game::spr::spr_checkered_purple.index : -1);
                // The mask drops the top byte, so that 0xFF1A1A1A and 0x1A1A1A compare equal. With
                // three equal bytes the order of red and blue makes no difference either.
                EXPECT_EQ(static_cast<uint32_t>(gamefixture::Real(Member(element, "blendColour"))) & 0xFFFFFF,
                          0x1A1A1Au);
            }
            else
            {
                EXPECT_EQ(name, "Instances");
                EXPECT_EQ(Number(Member(layer, "depth")), 0);
            }
        }
        const RValue instances = Member(info, "instances");
        // Rooms with placement 1 hold the player first and three walls after it, in that order; in
        // the others the instance array has to be there and be empty.
        if (row.placement == 1)
        {
            ASSERT_EQ(Number(Builtin("array_length", {instances})), 4);
            const RValue player = GameContentAt(instances, 0);
            EXPECT_EQ(GameContentText(Member(player, "object_index")), "o_Player");
            EXPECT_EQ(Number(Member(player, "x")), 70);
            EXPECT_EQ(Number(Member(player, "y")), 190);
            for (int32_t k = 1; k < 4; ++k)
                EXPECT_EQ(GameContentText(Member(GameContentAt(instances, k), "object_index")), "o_Wall");
        }
        else
            EXPECT_EQ(Number(Builtin("array_length", {instances})), 0);
    }

    // Sounds: the tracks' lengths; group 1 loads from its file a few frames after it is asked for.
    EXPECT_NEAR(gamefixture::Real(Builtin("audio_sound_length", {qfl::Real(2)})), 1.92, 0.01);
    EXPECT_NEAR(gamefixture::Real(Builtin("audio_sound_length", {qfl::Real(0)})), 3.6923, 0.01);
    // The group must still be unloaded here, or the wait below would prove nothing.
    EXPECT_FALSE(qfl::Truth(Builtin("audio_group_is_loaded", {qfl::Real(1)})));
    Builtin("audio_group_load", {qfl::Real(1)});
    int frames = 0;
    // Loading goes on while the game runs, so frames are stepped between the questions. The limit
    // of 120 frames, two seconds at 60 a second, ends the loop if the group never arrives.
    while (!qfl::Truth(Builtin("audio_group_is_loaded", {qfl::Real(1)})) && frames < 120)
    {
        game.Frames(1);
        ++frames;
    }
    EXPECT_TRUE(qfl::Truth(Builtin("audio_group_is_loaded", {qfl::Real(1)})))
        << "after " << frames << " frames";

    // Shaders: every listed uniform and sampler survives linking on llvmpipe.
    for (const content::ShaderRow& row : content::Shaders())
    {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(qfl::Truth(Builtin("shader_is_compiled", {qfl::Real(row.index)})));
        for (const std::string& uniform : content::UniformNames(row))
        {
            // Samplers and plain uniforms are looked up by different built-ins, so the declaration
            // decides: a name that follows "sampler2D " in the row's text is a sampler.
            const bool sampler =
                std::string(row.declarations).find("sampler2D " + uniform) != std::string::npos;
            const RValue handle = Builtin(sampler ? "shader_get_sampler_index" : "shader_get_uniform",
                                          {qfl::Real(row.index), qfl::Text(uniform.c_str())});
            // Both lookups give -1 for a name missing from the linked program. A GLSL compiler may
            // drop a uniform that does not affect the output, so a declared but unused one can
            // fail here.
            EXPECT_NE(Number(handle), -1) << uniform;
        }
    }
}

TEST(GameContent, SpritesFontsAndTheInvertShaderDrawTheirPixels)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    const RValue white = qfl::Real(0xFFFFFF);

    // Sprite 443 stretched to 16 x 16 is white.
    const host::FrameImage pixel = gamesurface::Draw(
        16, 16,
        [&]
        {
            // Scales of 16 blow the sprite up to the surface; white blending, no rotation and
            // alpha 1 leave its colour as stored.
            Builtin("draw_sprite_ext", {qfl::Real(443), qfl::Real(0), qfl::Real(0), qfl::Real(0),
                                        qfl::Real(16), qfl::Real(16), qfl::Real(0), white, qfl::Real(1)});
        },
        "pixel");
    EXPECT_TRUE(GLTest_RegionIs(pixel, 0, 0, 16, 16, 0xFFFFFFFFu));

    // Frames 0-9 of sprite 87: their painted colours, the frame number in the corner pixel.
    for (int32_t f = 0; f < 10; ++f)
    {
        const host::FrameImage digit = gamesurface::Draw(
            16, 16,
            [&] {
                Builtin("draw_sprite", {qfl::Real(87), qfl::Real(f), qfl::Real(0), qfl::Real(0)});
            },
            "digit" + std::to_string(f));
        EXPECT_EQ(digit.Pixel(8, 8), content::FrameColour(87, f)) << f;
        EXPECT_EQ(digit.Pixel(0, 0), content::FrameMarker(f)) << f;
    }

    // "AB" in font 1: glyph pixels where the page holds them, nothing beside.
    const host::FrameImage text = gamesurface::Draw(
        12, 10,
        [&]
        {
            Builtin("draw_set_font", {qfl::Real(1)});
            Builtin("draw_set_colour", {white});
            Builtin("draw_text", {qfl::Real(0), qfl::Real(0), qfl::Text("AB")});
        },
        "text");
    // Only pure white pixels count, so softened edges stay out. Of the 12 x 10 = 120 pixels, 11 to
    // 59 have to be lit.
    int lit = 0;
    for (int32_t y = 0; y < text.height; ++y)
        for (int32_t x = 0; x < text.width; ++x)
            lit += text.Pixel(x, y) == 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GT(lit, 10) << "both glyphs have pixels";
    EXPECT_LT(lit, 12 * 10 / 2) << "the glyphs are outlines, not filled cells";

    // sh_Invert reads back 1 - rgb.
    const host::FrameImage inverted = gamesurface::Draw(
        16, 16,
        [&]
        {
            Builtin("shader_set", {game::sh::sh_Invert.Ref()});
            Builtin("draw_sprite", {qfl::Real(87), qfl::Real(3), qfl::Real(0), qfl::Real(0)});
            // The shader stays set until it is reset; without this, later draws in this game would
            // be inverted too.
            Builtin("shader_reset");
        },
        "invert");
    const uint32_t c = content::FrameColour(87, 3);
    // Inverts the three colour bytes and keeps alpha at 0xFF: 0xFF102030 becomes 0xFFEFDFCF.
    EXPECT_EQ(inverted.Pixel(8, 8), 0xFF000000u | (~c & 0xFFFFFFu));
}

TEST(GameContent, ThePaintedShapesKeepTheirTransparentTexels)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    // Alpha is the top byte of a pixel, so 0x80FFFFFF gives 0x80.
    auto alpha = [](const host::FrameImage& image, int32_t x, int32_t y) { return image.Pixel(x, y) >> 24; };
    // Counts exact matches: alpha 0x80 falls in neither the count for 0 nor the one for 0xFF,
    // which is how the disc check below finds half-transparent texels.
    auto count = [](const host::FrameImage& image, uint32_t a)
    {
        int n = 0;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                n += (image.Pixel(x, y) >> 24) == a ? 1 : 0;
        return n;
    };

    // The terra disc: frame 0 a disc of its colour, frame 1 an opaque white circle on transparent;
    // every texel fully opaque or fully transparent, the circle's area about pi r^2.
    const int32_t disc = game::spr::spr_bgfx_terra_disc.index;
    for (int32_t f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(f);
        const host::FrameImage image = GameContentFrame(disc, f);
        ASSERT_EQ(image.width, 32);
        EXPECT_EQ(image.Pixel(16, 16), f == 1 ? 0xFFFFFFFFu : content::FrameColour(disc, 0));
        for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
            EXPECT_EQ(alpha(image, x, y), 0u) << x << "," << y;
        const int opaque = count(image, 0xFF), clear = count(image, 0);
        EXPECT_EQ(opaque + clear, 32 * 32) << "no texel between";
        // Pi x 16 x 16 is about 804, so 765 to 844 opaque texels pass; the slack takes up the
        // stepped edge of a circle drawn in whole texels.
        EXPECT_NEAR(opaque, 3.14159 * 16 * 16, 40);
    }

    // The terra surface: both frames hold transparent and opaque texels; its bottom row is ground.
    const int32_t surface = game::spr::spr_bgfx_terra_surface.index;
    for (int32_t f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(f);
        const host::FrameImage image = GameContentFrame(surface, f);
        EXPECT_GT(count(image, 0), 0);
        EXPECT_GT(count(image, 0xFF), image.width * image.height / 2);
        for (int32_t x = 0; x < image.width; ++x)
            EXPECT_EQ(alpha(image, x, image.height - 1), 0xFFu) << x;
    }

    // The android cover has one transparent corner; the panel frame is a 1-texel ring.
    const host::FrameImage cover = GameContentFrame(game::spr::spr_android_cover.index, 0);
    EXPECT_EQ(alpha(cover, 63, 63), 0u);
    for (const auto& [x, y] : {std::pair{1, 1}, {62, 1}, {1, 62}})
        EXPECT_EQ(alpha(cover, x, y), 0xFFu) << x << "," << y;
    const host::FrameImage ring = GameContentFrame(game::spr::spr_panel_frame.index, 0);
    // Along row 8, columns 0 and 15 are opaque and columns 1, 8 and 14 are clear, so the left and
    // right sides are one texel thick.
    EXPECT_EQ(alpha(ring, 0, 8), 0xFFu);
    EXPECT_EQ(alpha(ring, 15, 8), 0xFFu);
    EXPECT_EQ(alpha(ring, 1, 8), 0u);
    EXPECT_EQ(alpha(ring, 14, 8), 0u);
    EXPECT_EQ(alpha(ring, 8, 8), 0u);

    // The screen noise fills a page of its own: the shaders that tile it take the whole texture.
    const RValue uvs = Builtin("sprite_get_uvs", {game::spr::spr_screen_noise.Ref(), qfl::Real(0)});
    // The first four entries are left, top, right and bottom in texture coordinates; 0, 0, 1, 1 is
    // the whole page.
    for (const auto& [i, expected] : {std::pair{0, 0.0}, {1, 0.0}, {2, 1.0}, {3, 1.0}})
        EXPECT_DOUBLE_EQ(gamefixture::Real(Builtin("array_get", {uvs, qfl::Real(i)})), expected) << i;

    // A plain sprite is opaque all over, its frame number in the corner.
    const host::FrameImage digit = GameContentFrame(87, 4);
    EXPECT_EQ(count(digit, 0xFF), 16 * 16);
    EXPECT_EQ(digit.Pixel(0, 0), content::FrameMarker(4));
}

TEST(GameContent, EveryTexturePageGoesToTheBuildFolderAsAPng)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    const int32_t pages = GR_Texture_GetTXTRCount();
    ASSERT_GE(pages, 1);
    for (int32_t i = 0; i < pages; ++i)
    {
        SCOPED_TRACE(i);
        // The position among the TXTR entries and the page's handle are kept apart; the find and
        // draw calls below take the handle.
        const int32_t page = GR_Texture_PageOfTXTR(i);
        const CTexturePage* record = GR_Texture_Find(page);
        ASSERT_NE(record, nullptr);
        const int32_t w = record->width, h = record->height;
        const host::FrameImage image = gamesurface::Draw(
            w, h, [&] { GR_Texture_DrawSimple(page, 0, 0); }, "page" + std::to_string(i), true);
        // The name is put together from the test's name and the label given to Draw, so page 0
        // ends in "-page0.png". Renaming the test or the label has to be followed here.
        const std::string path = GLTest_OutputFolder() +
                                 "/GameContent.EveryTexturePageGoesToTheBuildFolderAsAPng-page" +
                                 std::to_string(i) + ".png";
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        // The page holds what was packed on it: the first item of page 0 is sprite 0's frame.
        if (i == 0)
        {
            EXPECT_EQ(image.Pixel(0, 0), content::FrameColour(0, 0));
        }
        // A sample of one texel in sixteen, every fourth in both directions; a page passes with a
        // single opaque one among them.
        int opaque = 0;
        for (int32_t y = 0; y < h; y += 4)
            for (int32_t x = 0; x < w; x += 4)
                opaque += (image.Pixel(x, y) >> 24) == 0xFF ? 1 : 0;
        EXPECT_GT(opaque, 0) << "the page is not empty";
    }
}
