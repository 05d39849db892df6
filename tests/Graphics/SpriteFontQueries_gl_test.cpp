// The sprite, font and texture query built-ins and the sprite and font asset built-ins: UVs and
// textures of frames and texture values, description structs, font distance-field and effect
// settings, the texture scale, the three strictness levels of asset arguments, bounding boxes and
// masks, sprites from surfaces, reloads, saves and run-time fonts; and the registration of both
// families.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "DrawTest.h"
#include "FontFixture.h"
#include "PngRead.h"
#include "SaveArea.h"
#include "SkeletonSpriteFixture.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Variable.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_Layer.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Tileset.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/Image_Decode.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Support/DS_List.h"
#include "Support/DS_Tables.h"
#include "Support/Support_FrameRate.h"
#include "Object/QFLObject.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// The type tag that MakeRef combines with an index. A reference carrying the font tag is what the
// strictness cases pass to sprite built-ins to provoke a wrong-type answer, and the other way
// round.
constexpr int32_t kSpriteRef = 0x1000001;
constexpr int32_t kFontRef = 0x1000006;

// Flattens an array result to doubles so that a whole UV or kerning list can be compared at once.
// A value that is no array gives an empty list, which fails against a non-empty expectation
// instead of crashing the test.
std::vector<double> QueryReals(const RValue& value)
{
    std::vector<double> out;
    if (value.Kind() != VALUE_ARRAY || value.pArray == nullptr) return out;
    for (int32_t i = 0; i < value.pArray->GetLength(); ++i)
        out.push_back(RValue_ToReal(value.pArray->GetElement(i)));
    return out;
}

// The member names of a struct, sorted (the member table keeps no order).
std::vector<std::string> QueryKeys(const RValue& value)
{
    // An empty list means a struct without members, but also a value that is no struct or a struct
    // that has no member table yet.
    std::vector<std::string> keys;
    if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr || value.pObj->m_members == nullptr)
        return keys;
    // The table is walked by capacity, not by member count, because used entries are scattered
    // through it. A hash of 0 marks an unused entry, and the entry's slot is the number that
    // yields the member's name.
    const QFLMemberHash* members = value.pObj->m_members;
    for (int32_t b = 0; b < members->capacity; ++b)
        if (members->entries[b].hash != 0)
            keys.emplace_back(Code_Variable_GetName(static_cast<int32_t>(members->entries[b].slot)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Takes the list by value so that a braced list can be passed straight in. Expected keys can then
// be written in a readable order and still match what QueryKeys returns.
std::vector<std::string> QuerySorted(std::vector<std::string> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Fixture with one sprite of each kind the built-ins tell apart, an instance to act as self, and
// two ways to call a built-in: with errors raised or with errors only marked. Derived setup relies
// on the texture support of the base fixture, so the base is set up first and torn down last.
class SpriteFontQueries : public TextureDrawTest
{
  protected:
    // These values are the sprite indices themselves. SetUp adds the sprites in this order and
    // asserts each index, so a new sprite kind needs a change in both places.
    enum : int32_t
    {
        kPaged = 0,    // three 64 x 32 frames on a 1024 x 1024 page, no CPU bitmaps
        kVector = 1,   // a vector sprite
        kSkeleton = 2, // a skeleton sprite without skeleton data
        kPixels = 3,   // two 16 x 12 frames with CPU bitmaps
        kEmpty = 4,    // no frames
    };

    // Builds the function table, the texture page and the five sprites before the instance. The
    // order of the Sprite_Add and Sprite_CreateNew calls decides the indices.
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        // The table is emptied before the two families are registered, so that the graphics family
        // starts at index 0 and the resource family follows at 313. The registration test depends
        // on these positions.
        Code_Function_Free();
        InitGraphicFunctions();
        InitResourceFunctions();
        // Results live in plain C++ locals during a test, so collection is switched off here. The
        // earlier setting is remembered because TearDown has to put it back.
        m_gcWasOn = g_GCEnabled;
        GC_SetEnabled(false);
        m_page = GR_Texture_CreateBlank(1024, 1024, false, false, 6);
        ASSERT_GE(m_page, 0);
        CSprite paged;
        paged.width = 64;
        paged.height = 32;
        // Frame f sits at x = 64 * f on the page, so frame 2 covers x 128 to 192. The expected UVs
        // are these numbers divided by 1024.
        for (int16_t f = 0; f < 3; ++f)
        {
            m_items[f] = {static_cast<int16_t>(64 * f), 0, 64, 32, 0, 0, 64, 32, 64, 32,
                          static_cast<int16_t>(m_page)};
            // The sprite stores the address of an item that belongs to the fixture. Registering
            // makes the address known as a texture value, and TearDown must unregister it before
            // the fixture's memory goes.
            GR_TPE_Register(&m_items[f]);
            paged.frameItems.push_back(&m_items[f]);
        }
        paged.frameCount = 3;
        ASSERT_EQ(Sprite_Add(paged), kPaged);
        // A copy of the paged sprite with only the type changed. It still holds the three frame
        // items, so a refusal or a missing "frames" key comes from the type and not from absent
        // frames.
        CSprite vector = paged;
        vector.type = SPRITE_TYPE_VECTOR;
        ASSERT_EQ(Sprite_Add(vector), kVector);
        // Has a frame count but neither frame items nor skeleton data. Tests that need data attach
        // it themselves.
        CSprite skeleton;
        skeleton.type = SPRITE_TYPE_SKELETON;
        skeleton.frameCount = 1;
        ASSERT_EQ(Sprite_Add(skeleton), kSkeleton);
        ASSERT_EQ(Sprite_CreateNew(), kPixels);
        // One image of 32 x 12 pixels, which the load below cuts into two frames of 16 x 12 side
        // by side.
        std::vector<uint32_t> rgba(32 * 12);
        // The multiplier is odd, so all 384 pixels differ in their low 24 bits and a shifted row
        // or swapped frame shows up. From i = 255 on the product runs past 24 bits, and the OR
        // still leaves the alpha at 0xFF.
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x10203);
        ASSERT_TRUE(Sprite_Data(kPixels)->LoadFromPixels(reinterpret_cast<const uint8_t*>(rgba.data()), 32,
                                                         12, 2, 0, false, false, 0, 0, true));
        // The source image is kept so that the save tests can compare what was written with what
        // was loaded.
        m_pixels = rgba;
        ASSERT_EQ(Sprite_CreateNew(), kEmpty);
        // The id 100001 is used again by the draw_skeleton_instance checks, which find this
        // instance through the id map.
        instance = new Instance(100001, -1);
    }
    // Undoes SetUp and also the global state that single tests leave behind. The instance goes
    // first, the base fixture last.
    void TearDown() override
    {
        QFLObject::Free(instance, false);
        // The items are members of the fixture and are not freed with the sprites, so their
        // registrations must be taken back by hand.
        for (TPageEntry& item : m_items)
            GR_TPE_Unregister(&item);
        Sprite_FreeAll();
        // The UV test ends with a global scale of 4. Without this reset later tests would run with
        // that scale.
        Texture_SetGlobalScale(1);
        GC_SetEnabled(m_gcWasOn);
        GR_Texture_FreeAll();
        // An error still marked here would otherwise be seen by the next test that asks
        // Error_IsMarked.
        Error_ClearMarked();
        Code_Function_Free();
        TextureDrawTest::TearDown();
    }
    // Calls the built-in with `result` kept through a raised error; the error text ("" for none).
    static std::string CallKeeping(const char* name, std::vector<RValue> args, RValue* result,
                                   QFLObject* self = nullptr)
    {
        // The built-in is looked up by name in the table, so the call also covers its
        // registration. The caller owns the result, which makes a value written before the error
        // readable afterwards.
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        return ErrorOf(
            [&]
            {
                Code_Function_Call(id, result, self, nullptr, static_cast<int32_t>(args.size()),
                                   args.empty() ? nullptr : args.data());
            });
    }
    // The same inside a script `try`: the error is only marked and the built-in goes on.
    static bool CallMarked(const char* name, std::vector<RValue> args, RValue* result,
                           QFLObject* self = nullptr)
    {
        // Inside this scope a raised error is recorded as a mark and does not leave the built-in.
        // The call therefore has to come back with an empty error text, and what the built-in does
        // after the error can be tested through its result.
        ErrorQuietScope quiet;
        // Clearing first keeps an older mark from being taken for this call's error.
        Error_ClearMarked();
        EXPECT_EQ(CallKeeping(name, std::move(args), result, self), "") << name;
        // The mark is read before it is cleared, and cleared before returning so that it does not
        // reach the next call.
        const bool marked = Error_IsMarked();
        Error_ClearMarked();
        return marked;
    }
    static RValue SpriteRef(int32_t index) { return RValue::MakeRef(kSpriteRef, index); }
    static RValue FontRef(int32_t index) { return RValue::MakeRef(kFontRef, index); }
    static double Real(const RValue& v) { return RValue_ToReal(&v); }
    // The address of a frame's page item as an integer, which is the form in which
    // sprite_get_texture identifies a frame's texture.
    intptr_t ItemValue(int32_t frame) const { return reinterpret_cast<intptr_t>(&m_items[frame]); }

    Instance* instance = nullptr;
    int32_t m_page = -1;
    std::vector<uint32_t> m_pixels;

  private:
    // Storage for the paged and vector sprites' frames. The sprites keep pointers into this array,
    // so it must stay in place for the whole test.
    TPageEntry m_items[3]{};
    bool m_gcWasOn = false;
};

TEST_F(SpriteFontQueries, RegistersBothFamiliesInOrderWithTheirCounts)
{
    // 313 graphics built-ins followed by 192 resource built-ins. Adding or removing one in either
    // family changes this sum, and with it the offsets in the rows below.
    EXPECT_EQ(Code_Function_Count(), 313 + 192);
    struct Row
    {
        const char* name;
        int32_t index;
        int32_t argc;
    };
    // Spot checks spread over both families. An entry inserted in the wrong place shifts the rows
    // after it: the last one, asset_clear_tags, must sit at 313 + 191 = 504, the final index of
    // 505 functions.
    const Row rows[] = {
        {"display_get_width", 0, 0},
        {"sprite_get_uvs", 142, 2},
        {"texture_get_uvs", 159, 1},
        {"skeleton_animation_set", 229, 1},
        {"draw_skeleton_instance", 257, 4},
        {"skeleton_find_slot", 282, 3},
        {"is_keyboard_used_debug_overlay", 312, -1},
        {"sprite_exists", 313, 1},
        {"sprite_collision_mask", 325, 9},
        {"font_exists", 313 + 55, 1},
        {"font_delete", 313 + 70, 1},
        {"asset_clear_tags", 313 + 191, 1},
    };
    for (const Row& row : rows)
    {
        int32_t id = -1;
        // Stops the test on an unknown name, because the id is used to index the function table
        // right after.
        ASSERT_TRUE(Code_Function_Find(row.name, &id)) << row.name;
        EXPECT_EQ(id, row.index) << row.name;
        EXPECT_EQ(g_BuiltinFunctions[id].argc, row.argc) << row.name;
    }
    // Names that differ only in colour / color, and the other aliases, share one implementation.
    auto implementation = [](const std::string& name)
    {
        // EXPECT is used because ASSERT cannot return from a lambda that yields a value. Two
        // unknown names would both give null and compare equal, but the lookup has already
        // recorded the failure by then.
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name.c_str(), &id)) << name;
        return id >= 0 ? g_BuiltinFunctions[id].implementation : nullptr;
    };
    int32_t colourPairs = 0;
    // Walks the graphics family only. A name containing "colour" must have a twin spelled "color"
    // that is registered too and runs the same implementation.
    for (int32_t id = 0; id < 313; ++id)
    {
        const std::string name = g_BuiltinFunctions[id].name;
        const size_t at = name.find("colour");
        if (at == std::string::npos) continue;
        std::string color = name;
        // 6 is the length of "colour". Only the first occurrence in a name is replaced.
        color.replace(at, 6, "color");
        // Names starting with dbg_ are still checked for their twin but stay out of the count of
        // 32.
        if (name.rfind("dbg_", 0) != 0) ++colourPairs;
        EXPECT_EQ(implementation(name), implementation(color)) << name;
    }
    EXPECT_EQ(colourPairs, 32);
    EXPECT_EQ(implementation("window_minimise"), implementation("window_minimize"));
    EXPECT_EQ(implementation("skeleton_animation_get"), implementation("skeleton_animation_get_ext"));
    EXPECT_EQ(implementation("room_set_background_color"), implementation("room_set_background_colour"));
    // The debug overlay's rows and the animation curves' have their functions.
    EXPECT_EQ(ErrorOfCall("dbg_view_exists", {R(0)}), "");
    // An error text of the built-in's own shows that the row leads to a working function and not
    // to an empty entry.
    EXPECT_EQ(ErrorOfCall("animcurve_get", {R(0)}),
              "animcurve_get argument 1 invalid reference to (animcurve) - requested 0 max is 0");
    // The effect rows are the layer effects' own.
    EXPECT_NE(implementation("fx_create"), implementation("animcurve_get"));
}

TEST_F(SpriteFontQueries, UvsTexturesAndTextureValues)
{
    // 2.75 tells floor from rounding: floor gives frame 2, while rounding would give 3, which
    // wraps to frame 0 of three.
    instance->image_index = 2.75f;
    struct Case
    {
        const char* what;
        const char* name;
        std::vector<RValue> args;
        QFLObject* self;
        std::vector<double> uvs;
    };
    // Left, top, right and bottom as shares of the page: 64 / 1024 = 0.0625 and 32 / 1024 =
    // 0.03125. The last four values are 0, 0, 1, 1 in all cases of this test.
    const double kFrame0[] = {0, 0, 0.0625, 0.03125, 0, 0, 1, 1};
    const std::vector<double> frame0(std::begin(kFrame0), std::end(kFrame0));
    // Frame 2 starts at 128 / 1024 = 0.125 and ends at 192 / 1024 = 0.1875.
    const std::vector<double> frame2 = {0.125, 0, 0.1875, 0.03125, 0, 0, 1, 1};
    // The answer when no page item can be found. A plain page number also gets it, because it
    // names a whole page and not a part of one.
    const std::vector<double> defaults = {0, 0, 1, 1, 0, 0, 1, 1};
    // Frame numbers wrap by the frame count, so 5 becomes 5 - 3 = 2. The subimage -1 is special
    // and reads the calling instance's image_index, falling back to frame 0 when there is no
    // instance.
    const Case cases[] = {
        {"frame 0 on the page", "sprite_get_uvs", {SpriteRef(kPaged), R(0)}, nullptr, frame0},
        {"subimg -1 uses floor(image_index)", "sprite_get_uvs", {SpriteRef(kPaged), R(-1)}, instance, frame2},
        {"subimg -1 without an instance is 0", "sprite_get_uvs", {SpriteRef(kPaged), R(-1)}, nullptr, frame0},
        {"frames wrap", "sprite_get_uvs", {SpriteRef(kPaged), R(5)}, nullptr, frame2},
        {"an item pointer",
         "texture_get_uvs",
         {RValue::MakePtr(reinterpret_cast<void*>(ItemValue(2)))},
         nullptr,
         frame2},
        {"-1 is no texture", "texture_get_uvs", {R(-1)}, nullptr, defaults},
        {"a page number", "texture_get_uvs", {R(m_page)}, nullptr, defaults},
        {"a number past the pages that names no item", "texture_get_uvs", {R(123456789)}, nullptr, defaults},
        {"sprite without items", "sprite_get_uvs", {SpriteRef(kEmpty), R(0)}, nullptr, defaults},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh value per case, so that a built-in which writes nothing cannot pass on the
        // previous case's array.
        RValue result;
        ASSERT_EQ(CallKeeping(c.name, c.args, &result, c.self), "");
        EXPECT_EQ(QueryReals(result), c.uvs);
    }

    // sprite_get_texture: the frame's item, -1 the last frame; refusals by kind give -1.
    RValue texture;
    // Here -1 without an instance wraps backwards to frame 2 of three, unlike sprite_get_uvs,
    // which gave frame 0 for the same arguments.
    ASSERT_EQ(CallKeeping("sprite_get_texture", {SpriteRef(kPaged), R(-1)}, &texture), "");
    EXPECT_EQ(texture.Kind(), VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<intptr_t>(texture.ptr), ItemValue(2));
    EXPECT_EQ(CallKeeping("sprite_get_texture", {SpriteRef(kSkeleton), R(0)}, &texture),
              "sprite_get_texture: not supported for skeleton based sprites");
    // The same refusal with the error only marked: the built-in must still set its result to -1,
    // so that a script going on after the error holds the "no texture" value.
    EXPECT_TRUE(CallMarked("sprite_get_texture", {SpriteRef(kSkeleton), R(0)}, &texture));
    EXPECT_EQ(Real(texture), -1);
    EXPECT_EQ(CallKeeping("sprite_get_texture", {SpriteRef(kVector), R(0)}, &texture),
              "sprite_get_texture: not supported for vector sprites");
    EXPECT_EQ(ErrorOfCall("sprite_get_uvs", {SpriteRef(kSkeleton), R(0)}),
              "sprite_get_uvs: not supported for vector sprites");
    // Creating and deleting a sprite gives an index whose slot was in use a moment ago and is now
    // empty, a different case from a number past the end.
    const int32_t empty = Sprite_CreateNew();
    Sprite_Delete(empty);
    EXPECT_NE(ErrorOfCall("sprite_get_uvs", {SpriteRef(empty), R(0)}).find("invalid reference"),
              std::string::npos);
    RValue direct;
    // The function is called without its built-in wrapper, so the index is not resolved from an
    // argument first and a missing sprite is met by the function's own error.
    QFL_sprite_get_texture(&direct, kPaged, 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(direct.ptr), ItemValue(1));
    EXPECT_EQ(ErrorOf([&] { QFL_sprite_get_texture(&direct, 99, 0); }),
              "Trying to get texture from non-existing sprite.");

    // The used share of a page; -1, invalid numbers and numbers past the pages give 1.
    const double share = GR_Texture_GetTexelWidth(m_page);
    EXPECT_EQ(Real(Call("texture_get_width", {R(-1)})), 1);
    EXPECT_EQ(Real(Call("texture_get_height", {R(987654321)})), 1);
    EXPECT_EQ(Real(Call("texture_get_width", {R(m_page)})), share);
    EXPECT_EQ(Real(Call("texture_get_width", {RValue::MakePtr(reinterpret_cast<void*>(ItemValue(0)))})),
              share);

    // The global scale takes positive powers of two only.
    for (const int32_t bad : {3, 0, -4})
    {
        EXPECT_EQ(ErrorOfCall("texture_global_scale", {R(bad)}),
                  "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)")
            << bad;
        EXPECT_EQ(Texture_GetGlobalScale(), 1);
    }
    Call("texture_global_scale", {R(4)});
    EXPECT_EQ(Texture_GetGlobalScale(), 4);
}

TEST_F(SpriteFontQueries, SpriteInfoHoldsItsKeysAndFrames)
{
    const RValue info = Call("sprite_get_info", {SpriteRef(kPaged)});
    const std::vector<std::string> keys = QueryKeys(info);
    // The full key list, compared exactly once both sides are sorted. A key that is added, dropped
    // or renamed in the built-in fails here.
    const std::vector<std::string> expected = {
        "width",     "height",        "xoffset",     "yoffset",    "transparent", "smooth",
        "preload",   "type",          "bbox_left",   "bbox_top",   "bbox_right",  "bbox_bottom",
        "name",      "num_subimages", "frame_speed", "frame_type", "use_mask",    "rotated_bounds",
        "num_masks", "frames",        "nineslice",   "frame_info", "messages"};
    EXPECT_EQ(keys, QuerySorted(expected));
    // A borrowed pointer: the struct is reached through info, which has to stay alive while its
    // members are read.
    QFLObject* s = info.pObj;
    EXPECT_EQ(Real(*s->FindMember("num_subimages")), 3);
    // The key is present with an undefined value when the sprite has no such data. Scripts can
    // therefore read the member without testing for it first.
    EXPECT_EQ(s->FindMember("frame_info")->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(s->FindMember("messages")->Kind(), VALUE_UNDEFINED);
    RValue* frames = s->FindMember("frames");
    ASSERT_EQ(frames->Kind(), VALUE_ARRAY);
    ASSERT_EQ(frames->pArray->GetLength(), 3);
    // Frame 2 lies at x = 2 * 64 = 128. Its texture member is the page number, not the item
    // pointer that sprite_get_texture returns.
    QFLObject* third = frames->pArray->GetElement(2)->pObj;
    EXPECT_EQ(Real(*third->FindMember("x")), 128);
    EXPECT_EQ(Real(*third->FindMember("texture")), m_page);
    // A vector sprite has no frames; a sprite without a first item counts no subimages.
    const std::vector<std::string> vectorKeys = QueryKeys(Call("sprite_get_info", {SpriteRef(kVector)}));
    // The key is left out altogether, although this sprite was copied with the paged sprite's
    // three frame items.
    EXPECT_EQ(std::count(vectorKeys.begin(), vectorKeys.end(), "frames"), 0);
    EXPECT_EQ(Real(*Call("sprite_get_info", {SpriteRef(kEmpty)}).pObj->FindMember("num_subimages")), 0);
}

TEST_F(SpriteFontQueries, FontInfoSdfAndEffects)
{
    fonttest::LoadedFonts fonts;
    datafile::FontEntry entry =
        fonttest::Font("f", {fonttest::Glyph('A', 7, 10, {{'V', -2}}), fonttest::Glyph('B', 6)});
    ASSERT_TRUE(fonts.Load({entry}));
    // A second font made from the frames of the pixel sprite, starting at the character 'a'. Its
    // glyphs come from sprite frames and not from font data.
    const int32_t spriteFont = Font_AddSprite(kPixels, 'a', true, 1);
    ASSERT_GE(spriteFont, 0);

    // font_get_info: the glyphs keyed by their characters; a sprite font's glyph holds its code.
    const RValue info = Call("font_get_info", {FontRef(0)});
    EXPECT_EQ(QueryKeys(info), QuerySorted({"ascenderOffset", "ascender", "size", "spriteIndex", "texture",
                                            "name", "bold", "italic", "freetype", "sdfSpread", "sdfEnabled",
                                            "effectsEnabled", "effectParams", "glyphs"}));
    // Borrowed from info, as are the glyph structs taken from it below.
    RValue* glyphs = info.pObj->FindMember("glyphs");
    EXPECT_EQ(QueryKeys(*glyphs), (std::vector<std::string>{"A", "B"}));
    QFLObject* a = glyphs->pObj->FindMember("A")->pObj;
    EXPECT_EQ(Real(*a->FindMember("char")), 'A');
    EXPECT_EQ(Real(*a->FindMember("shift")), 7);
    // Kerning is a flat list of character and amount in turn, so one pair gives two elements.
    EXPECT_EQ(QueryReals(*a->FindMember("kerning")), (std::vector<double>{'V', -2}));
    // Without kerning pairs the key is missing, and is not an empty array.
    EXPECT_FALSE(glyphs->pObj->FindMember("B")->pObj->HasMember("kerning"));
    const RValue spriteInfo = Call("font_get_info", {FontRef(spriteFont)});
    QFLObject* first = spriteInfo.pObj->FindMember("glyphs")->pObj->FindMember("a")->pObj;
    EXPECT_EQ(QueryKeys(ObjectValue(first)), (std::vector<std::string>{"char"}));
    EXPECT_EQ(Real(*first->FindMember("char")), 'a') << "the code, not the frame index";

    // SDF switches only for run-time fonts; the spread range is a console notice.
    EXPECT_EQ(
        ErrorOfCall("font_enable_sdf", {FontRef(0), R(1)}),
        "font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for freetype fonts "
        "added using font_add()");
    EXPECT_EQ(
        ErrorOfCall("font_sdf_spread", {FontRef(0), R(8)}),
        "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
    // The index is taken relative to the last font added, so it stays past the end however many
    // fonts were loaded before.
    EXPECT_NE(ErrorOfCall("font_get_sdf_spread", {FontRef(spriteFont + 5)}).find("invalid reference"),
              std::string::npos);
    CFont* font = Font_Data(0);
    FontGlyphCacheCell* fakeCells[1] = {nullptr};
    font->cacheCells = fakeCells; // reads as a run-time font for the settings
    // A known starting value inside the range, so that a refused change can be recognised by the 8
    // that remains.
    font->sdfSpread = 8;
    {
        ConsoleCapture console;
        // 40 lies above the limit: a notice is printed, no error is raised and the old spread
        // stays.
        Call("font_sdf_spread", {FontRef(0), R(40)});
        EXPECT_TRUE(console.Contains(
            "font_sdf_spread() - specified spread value 40 out of range (must be between 2 and 32)\n"));
        EXPECT_EQ(Real(Call("font_get_sdf_spread", {FontRef(0)})), 8);
        // Both ends of the range belong to it, so 2 and 32 must be taken as given.
        for (const int32_t spread : {2, 32})
        {
            Call("font_sdf_spread", {FontRef(0), R(spread)});
            EXPECT_EQ(Real(Call("font_get_sdf_spread", {FontRef(0)})), spread);
        }
    }
    // Put back before the fonts are freed, since the pointer refers to a local array that the font
    // does not own.
    font->cacheCells = nullptr;

    // Effects: the switch first, then only the keys present.
    const FontEffectParams before = font->effects;
    RValue params = NewPlainStruct();
    // Only one effect key is given. Keys that are absent must leave their settings unchanged and
    // not reset them to zero or to a default.
    params.pObj->SetMemberReal("glowColor", 0x123456, 0);
    Call("font_enable_effects", {R(0), R(1), params});
    EXPECT_TRUE(font->effects.enabled);
    // The colour is stored as passed, without its bytes being swapped.
    EXPECT_EQ(font->effects.glowColour, 0x123456u);
    EXPECT_EQ(font->effects.coreColour, before.coreColour);
    EXPECT_EQ(font->effects.glowAlpha, before.glowAlpha);
    EXPECT_EQ(font->effects.outlineColour, before.outlineColour);
    // This built-in takes a plain number and answers an unknown font with its own message, not
    // with the general invalid reference text.
    EXPECT_EQ(ErrorOfCall("font_enable_effects", {R(77), R(1)}), "font_enable_effects() - font not found");

    // The font's texture and UVs: no item gives the defaults.
    EXPECT_EQ(QueryReals(Call("font_get_uvs", {FontRef(0)})), (std::vector<double>{0, 0, 1, 1}));
    // This font has no glyph cache at this point, and the call still answers with a struct holding
    // x and y.
    const RValue glyph = Call("font_cache_glyph", {FontRef(0), R('B')});
    EXPECT_EQ(QueryKeys(glyph), (std::vector<std::string>{"x", "y"}));
}

TEST_F(SpriteFontQueries, AssetArgumentsAtTheirStrictnessLevels)
{
    // The index is built from the current sprite count, so it stays out of range when the fixture
    // gains sprites.
    const RValue past = SpriteRef(g_NumberOfSprites + 3);
    // One call with one argument. If an error text is given, the result is not looked at, so the 0
    // in those rows has no meaning.
    struct Case
    {
        const char* name;
        RValue argument;
        double result;     // when no error
        const char* error; // a part of the error raised, or null
    };
    // The strictness belongs to the built-in, not to the argument: the same out-of-range reference
    // gives -1 from sprite_get_width and an error from sprite_get_height. sprite_get_width still
    // refuses a reference of another kind, while the exists queries turn even an undefined value
    // into 0.
    const Case cases[] = {
        {"sprite_get_width", past, -1, nullptr}, // unchecked range: the index is passed on
        {"sprite_get_number", past, -1, nullptr},
        {"sprite_get_height", past, 0, "invalid reference to (sprite)"},
        {"sprite_get_xoffset", past, 0, "invalid reference to (sprite)"},
        {"sprite_get_width", FontRef(0), 0, "incorrect type"},
        {"sprite_exists", RValue(), 0, nullptr}, // lenient: no error
        {"sprite_exists", FontRef(0), 0, nullptr},
        {"sprite_exists", R(kPaged), 1, nullptr},
        {"sprite_exists", SpriteRef(kPixels), 1, nullptr},
        {"sprite_get_height", SpriteRef(kPixels), 12, nullptr},
        {"font_exists", SpriteRef(0), 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + TextOf(c.argument));
        RValue result;
        // The result is checked only when no error was expected. A part of the text is compared,
        // so the built-in's name and the numbers around it may differ.
        const std::string error = CallKeeping(c.name, {c.argument}, &result);
        if (c.error != nullptr)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
        {
            EXPECT_EQ(error, "");
            EXPECT_EQ(Real(result), c.result);
        }
    }
    EXPECT_EQ(TextOf(Call("sprite_get_name", {past})), "<undefined>");

    // Fonts: strict past the end, -1 for an empty slot in range.
    fonttest::LoadedFonts fonts;
    // Two fonts are loaded and the second is deleted, which leaves index 1 inside the range with
    // nothing in it.
    ASSERT_TRUE(fonts.Load({fonttest::MonoFont("a", 5), fonttest::MonoFont("b", 6)}));
    ASSERT_EQ(Font_Delete(1), 1);
    EXPECT_NE(ErrorOfCall("font_get_first", {FontRef(5)}).find("invalid reference to (font)"),
              std::string::npos);
    EXPECT_EQ(Real(Call("font_get_first", {FontRef(1)})), -1);
    EXPECT_EQ(Real(Call("font_get_first", {FontRef(0)})), 32);
    RValue replaced;
    // The same bad call is made twice: raised, it ends with this text; marked, it goes on and must
    // leave a real 0 and not an undefined result.
    EXPECT_EQ(CallKeeping("font_replace_sprite", {FontRef(0), R(99), R(32), R(1), R(0)}, &replaced),
              "Trying to replace font from non-existing sprite.");
    EXPECT_TRUE(CallMarked("font_replace_sprite", {FontRef(0), R(99), R(32), R(1), R(0)}, &replaced));
    EXPECT_EQ(replaced.Kind(), VALUE_REAL);
    EXPECT_EQ(Real(replaced), 0);
    EXPECT_EQ(Real(Call("font_replace_sprite", {FontRef(0), R(kPixels), R('a'), R(1), R(0)})), 1);
    // The font keeps its index and now draws from the given sprite, so references to font 0 that
    // scripts hold stay usable.
    EXPECT_EQ(Font_Data(0)->sprite, kPixels);
    EXPECT_EQ(ErrorOfCall("font_add_sprite", {R(99), R(32), R(1), R(0)}),
              "Trying to create font from non-existing sprite.");
    RValue deleted;
    // Slot 1 was emptied above, so a second delete is an error, and its result is 0 when the error
    // is only marked.
    EXPECT_TRUE(CallMarked("font_delete", {FontRef(1)}, &deleted));
    EXPECT_EQ(Real(deleted), 0);
}

TEST_F(SpriteFontQueries, BoundingBoxesMasksAndSurfaces)
{
    // The box is put in order; the collision kind follows the mask kind.
    Call("sprite_collision_mask", {SpriteRef(kPixels), R(0), R(2), R(10), R(8), R(2), R(1), R(1), R(0)});
    // The call passed left 10, top 8, right 2 and bottom 1. Both pairs are reversed and must come
    // back as 2 to 10 and 1 to 8. The pointer is kept to watch the same sprite through the calls
    // below.
    const CSprite* pixels = Sprite_Data(kPixels);
    EXPECT_EQ(pixels->bboxLeft, 2);
    EXPECT_EQ(pixels->bboxRight, 10);
    EXPECT_EQ(pixels->bboxTop, 1);
    EXPECT_EQ(pixels->bboxBottom, 8);
    // Pairs of the mask kind passed and the collision kind stored: kind 1 gives 0, while 0, 2 and
    // 3 all give 1.
    const std::pair<int32_t, int32_t> kinds[] = {{1, 0}, {0, 1}, {2, 1}, {3, 1}};
    for (const auto& [kind, collision] : kinds)
    {
        Call("sprite_collision_mask",
             {SpriteRef(kPixels), R(0), R(0), R(0), R(0), R(0), R(0), R(kind), R(0)});
        EXPECT_EQ(pixels->collisionKind, collision) << kind;
    }
    RValue none;
    // Kind 4 is accepted for skeleton sprites further down, but is an error on a bitmap sprite.
    EXPECT_TRUE(CallMarked("sprite_collision_mask",
                           {SpriteRef(kPixels), R(0), R(0), R(0), R(0), R(0), R(0), R(4), R(0)}, &none));
    EXPECT_EQ(pixels->collisionKind, 1) << "goes on as a precise mask";
    EXPECT_EQ(ErrorOfCall("sprite_collision_mask",
                          {SpriteRef(kVector), R(0), R(0), R(0), R(0), R(0), R(0), R(1), R(0)}),
              "sprite_collision_mask: not supported for this sprite type");
    // Mode 0 with an otherwise ordinary kind: this call is refused for its mode. The next one uses
    // the permitted mode 2 and is refused for its kind 0.
    EXPECT_EQ(
        ErrorOfCall("sprite_collision_mask",
                    {SpriteRef(kSkeleton), R(0), R(0), R(0), R(0), R(0), R(0), R(1), R(0)}),
        "sprite_collision_mask: bboxmode must be bboxmode_fullimage or bboxmode_manual for Spine sprites");
    EXPECT_EQ(ErrorOfCall("sprite_collision_mask",
                          {SpriteRef(kSkeleton), R(0), R(2), R(0), R(0), R(0), R(0), R(0), R(0)}),
              "sprite_collision_mask: kind must be bboxkind_rectangular or bboxkind_spine for Spine sprites");
    Call("sprite_collision_mask", {SpriteRef(kSkeleton), R(0), R(2), R(0), R(0), R(0), R(0), R(4), R(0)});
    EXPECT_EQ(Sprite_Data(kSkeleton)->collisionKind, SPRITE_COLLISION_SKELETON);

    // A skeleton sprite takes the full-image and manual modes only.
    EXPECT_EQ(ErrorOfCall("sprite_set_bbox_mode", {SpriteRef(kSkeleton), R(0)}),
              "sprite_set_bbox_mode: bboxmode_automatic cannot be set on Spine sprites (except via the IDE)");
    // The two modes that are allowed must read back as they were set.
    for (const int32_t mode : {1, 2})
    {
        Call("sprite_set_bbox_mode", {SpriteRef(kSkeleton), R(mode)});
        EXPECT_EQ(Real(Call("sprite_get_bbox_mode", {SpriteRef(kSkeleton)})), mode);
    }
    Call("sprite_set_offset", {SpriteRef(kPixels), R(3), R(4)});
    EXPECT_EQ(Real(Call("sprite_get_xoffset", {SpriteRef(kPixels)})), 3);
    // Moving the origin changes the distance to the farthest corner, so the radius has to be
    // worked out again for the 16 x 12 sprite with its origin at (3, 4).
    EXPECT_EQ(pixels->boundingRadius, CSprite::BoundingRadiusOf(16, 12, 3, 4));

    // From a surface: no size makes no sprite; a valid size makes one.
    const int32_t count = g_NumberOfSprites;
    const RValue none0 =
        Call("sprite_create_from_surface", {R(0), R(0), R(0), R(0), R(8), R(0), R(0), R(0), R(0)});
    // The failure value is still a reference. The cast takes the low 32 bits, which hold the
    // index, and gives -1.
    EXPECT_EQ(none0.Kind(), VALUE_REF);
    EXPECT_EQ(static_cast<int32_t>(none0.v64), -1);
    EXPECT_EQ(g_NumberOfSprites, count);
    // The surface is 8 x 8, and the call below takes a region of 8 x 4 from its corner with the
    // origin at (1, 2). The height of 4 shows that the region decides the sprite's size, not the
    // surface.
    const int32_t surface = GR_Surface_Create(8, 8, -1, 6);
    ASSERT_GE(surface, 0);
    const RValue made = Call("sprite_create_from_surface", {RValue::MakeRef(0x8000004, surface), R(0), R(0),
                                                            R(8), R(4), R(0), R(0), R(1), R(2)});
    const CSprite* fromSurface = Sprite_Data(static_cast<int32_t>(made.v64));
    ASSERT_NE(fromSurface, nullptr);
    EXPECT_EQ(fromSurface->width, 8);
    EXPECT_EQ(fromSurface->height, 4);
    EXPECT_EQ(fromSurface->xOrigin, 1);
    // The test frees its own surface. The sprite made from it is left to Sprite_FreeAll in
    // TearDown.
    GR_Surface_Free(surface, false);
}

TEST_F(SpriteFontQueries, ReloadsSavesAndStrips)
{
    SaveArea area;
    std::vector<uint8_t> rgba(6 * 5 * 4, 0x80);
    // An image of 6 x 5, a size no sprite of the fixture has, so a width of 6 can come only from
    // this file.
    const std::vector<uint8_t> png = datafile::EncodePNG(rgba, 6, 5);
    // The string is built from the byte range, so zero bytes inside the PNG do not cut it short.
    SaveArea::Put(area.SavePath("six.png"), std::string(png.begin(), png.end()));

    // sprite_replace reports success as a real, and keeps the slot's name.
    const std::string name = Sprite_GetName(kPixels);
    RValue replaced =
        Call("sprite_replace", {SpriteRef(kEmpty), Str("six.png"), R(1), R(0), R(0), R(0), R(0)});
    EXPECT_EQ(replaced.Kind(), VALUE_REAL);
    EXPECT_EQ(Real(replaced), 1);
    EXPECT_EQ(Sprite_Data(kEmpty)->width, 6);
    EXPECT_EQ(
        Real(Call("sprite_replace", {SpriteRef(kPixels), Str("gone.png"), R(1), R(0), R(0), R(0), R(0)})), 0);
    EXPECT_EQ(Sprite_Data(kPixels)->width, 16) << "a failed reload leaves the sprite";
    EXPECT_EQ(Sprite_GetName(kPixels), name);

    // sprite_save: frame 1's pixels.
    Call("sprite_save", {SpriteRef(kPixels), R(1), Str("frame.png")});
    const PngPixels frame = ReadPngPixels(area.SavePath("frame.png"));
    ASSERT_EQ(frame.width, 16);
    ASSERT_EQ(frame.height, 12);
    // Samples rows 0, 5 and 10 and columns 0, 7 and 14. Frame 1 begins at column 16 of the 32-wide
    // source, so its pixel (7, 5) is compared with source index 5 * 32 + 16 + 7 = 183.
    for (int32_t y = 0; y < 12; y += 5)
        for (int32_t x = 0; x < 16; x += 7)
            EXPECT_EQ(frame.pixels[static_cast<size_t>(y * 16 + x)],
                      m_pixels[static_cast<size_t>(y * 32 + 16 + x)])
                << x << "," << y;
    // The strip puts the frames side by side: the image it was cut from.
    Call("sprite_save_strip", {SpriteRef(kPixels), Str("strip.png")});
    const PngPixels strip = ReadPngPixels(area.SavePath("strip.png"));
    ASSERT_EQ(strip.width, 32);
    // Joining the frames in order undoes the cut made in SetUp, so the whole image can be compared
    // pixel by pixel.
    EXPECT_EQ(strip.pixels, m_pixels);

    // Frames held only on texture pages have no bitmaps to save.
    ConsoleCapture console;
    // These three saves raise no error. The third asks for frame 2 of a sprite with two frames,
    // which must write nothing and not wrap round to frame 0.
    Call("sprite_save_strip", {SpriteRef(kPaged), Str("paged.png")});
    Call("sprite_save", {SpriteRef(kPaged), R(0), Str("paged0.png")});
    Call("sprite_save", {SpriteRef(kPixels), R(2), Str("past.png")});
    EXPECT_TRUE(console.Contains("sprite_save_strip() failed - Missing bitmap data\n"));
    EXPECT_TRUE(console.Contains("sprite_save() failed - no bitmap data available\n"));
    // A failed save must not leave an empty or partial file behind.
    for (const char* file : {"paged.png", "paged0.png", "past.png"})
        EXPECT_FALSE(std::filesystem::exists(area.SavePath(file))) << file;
    EXPECT_EQ(ErrorOfCall("sprite_save", {SpriteRef(kVector), R(0), Str("v.png")}),
              "sprite_save: not supported for vector sprites");
}

TEST_F(SpriteFontQueries, TilesetInfoListsOnlyAnimatedTiles)
{
    // Two entries per tile for three tiles. Here tile 1 has the frames 1 and 0 and tile 2 has 2
    // and 2, and neither counts as animated. In the second table tile 1 changes from 1 to 2, which
    // does. The tables are static because the tileset stores only their address.
    static const uint32_t kStill[] = {0, 0, 1, 0, 2, 2};
    static const uint32_t kAnimated[] = {0, 0, 1, 2, 2, 0};
    // Registers a minimal tileset under a name and returns its index. The object is handed over to
    // the background table and is not deleted here.
    auto add = [](const uint32_t* frames, const char* name)
    {
        auto* tileset = new CBackground();
        tileset->tileCount = 3;
        tileset->framesPerTile = 2;
        tileset->frames = frames;
        // 250000 microseconds, which the info struct reports as 250 milliseconds.
        tileset->frameLengthMicros = 250000;
        return Background_Add(tileset, name);
    };
    const int32_t still = add(kStill, "still"), animated = add(kAnimated, "animated");
    RValue info;
    RValue index = R(still);
    // The function is called directly with a single argument and neither a self nor an other
    // instance.
    F_TilesetGetInfo(&info, nullptr, nullptr, 1, &index);
    ASSERT_EQ(info.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Real(*info.pObj->FindMember("frame_length_ms")), 250);
    EXPECT_EQ(QueryKeys(*info.pObj->FindMember("frames")), std::vector<std::string>{});
    index = R(animated);
    F_TilesetGetInfo(&info, nullptr, nullptr, 1, &index);
    RValue* frames = info.pObj->FindMember("frames");
    // Keys are tile indices written as text, and tile 0, the still tile 1 and tile 2 of the first
    // table show which ones are left out. The value is the tile's list of frames.
    EXPECT_EQ(QueryKeys(*frames), std::vector<std::string>{"1"});
    EXPECT_EQ(QueryReals(*frames->pObj->FindMember("1")), (std::vector<double>{1, 2}));
    // Clears the two tilesets, because the fixture's own TearDown does not touch the background
    // table.
    Background_Reset();
}
TEST_F(SpriteFontQueries, SkeletonBuiltinsCheckTheirCallerAndKeepTheirPresets)
{
    // Outside an instance the instance built-ins refuse; a bitmap sprite's instance has no state.
    EXPECT_EQ(ErrorOfCall("skeleton_animation_set", {Str("run")}),
              "skeleton_animation_set() must be called in an instance context");
    // An instance context exists from here on, but its sprite has no skeleton. The built-ins must
    // then give their preset answers without raising an error.
    instance->sprite_index = kPaged;
    // A fractional value that would be lost if one of the calls restarted the animation.
    instance->image_index = 1.5f;
    struct Preset
    {
        const char* name;
        std::vector<RValue> args;
        const char* text; // the result as text
    };
    // The presets differ from one built-in to the next and scripts can see them:
    // skeleton_animation_set gives 0, while skeleton_animation_set_ext gives -1. The array results
    // keep their usual layout, so skeleton_get_bounds still starts with a point count of 0 and an
    // empty name.
    const Preset presets[] = {
        {"skeleton_animation_set", {Str("run")}, "0"},
        {"skeleton_animation_set_ext", {Str("run"), R(1)}, "-1"},
        {"skeleton_animation_get", {}, ""},
        {"skeleton_animation_get_frame", {R(0)}, "-1"},
        {"skeleton_animation_is_looping", {R(0)}, "0"},
        {"skeleton_animation_get_event_frames", {Str("a"), Str("e")}, "[ -1 ]"},
        {"skeleton_slot_colour_get", {Str("slot")}, "-1"},
        {"skeleton_get_minmax", {}, "[ 0,0,0,0 ]"},
        {"skeleton_get_bounds", {R(3)}, "[ 0,\"\" ]"},
        {"skeleton_skin_get", {}, ""},
    };
    for (const Preset& p : presets)
        EXPECT_EQ(TextOf(Call(p.name, p.args, instance)), p.text) << p.name;
    EXPECT_EQ(instance->image_index, 1.5f) << "nothing changed";
    EXPECT_EQ(Call("skeleton_animation_is_finished", {R(0)}, instance).Kind(), VALUE_BOOL);

    // A skeleton sprite's instance has a state; this build's skeleton data has no animations,
    // slots or bounds.
    Sprite_Data(kSkeleton)->skeleton = new CSkeletonSprite("none.json", -1);
    instance->sprite_index = kSkeleton;
    // The answer is 1 although the data has no animation of that name, so it does not tell whether
    // the animation was found.
    EXPECT_EQ(Real(Call("skeleton_animation_set", {Str("nothing")}, instance)), 1);
    EXPECT_EQ(instance->image_index, 0) << "an animation change without mixing starts over";
    // 4294967295 is 0xFFFFFFFF, opaque white. With a skeleton state a missing slot reads as
    // untinted, where an instance without a state gave -1.
    EXPECT_EQ(Real(Call("skeleton_slot_colour_get", {Str("missing")}, instance)), 4294967295.0);
    EXPECT_EQ(Real(Call("skeleton_slot_alpha_get", {Str("missing")}, instance)), 1);
    EXPECT_EQ(TextOf(Call("skeleton_get_bounds", {R(5)}, instance)), "[ 0,\"\" ]");
    {
        ConsoleCapture console;
        // An unknown animation has the duration 0 and a console warning, but raises no error.
        EXPECT_EQ(Real(Call("skeleton_animation_get_duration", {Str("walk")}, instance)), 0);
        EXPECT_TRUE(console.Contains("WARNING: Could not find animation \"walk\"\n"));
    }

    // skeleton_skin_create takes an array of strings.
    RValue skin;
    EXPECT_EQ(CallKeeping("skeleton_skin_create", {Str("mix"), R(3)}, &skin, instance),
              "skeleton_skin_create argument 2 incorrect type (number) expecting an Array");
    EXPECT_EQ(skin.Kind(), VALUE_UNDEFINED);
    // The message counts arguments from 1 but array elements from 0, so element 1 is the number
    // that follows "a".
    EXPECT_EQ(CallKeeping("skeleton_skin_create", {Str("mix"), Arr({Str("a"), R(2)})}, &skin, instance),
              "skeleton_skin_create argument 2 [array element 1] incorrect type (number) expecting a String");

    // The sprite lists refuse sprites that are not skeletons and lists that do not exist.
    EXPECT_EQ(ErrorOfCall("skeleton_animation_list", {SpriteRef(kPaged), R(0)}),
              "skeleton_animation_list: Sprite is not a Skeleton");
    EXPECT_EQ(ErrorOfCall("skeleton_slot_data", {SpriteRef(kPaged), R(0)}),
              "skeleton_slot_map: Sprite is not a Skeleton");
    // The sprite is a skeleton this time, so the call gets as far as looking up the list.
    EXPECT_EQ(ErrorOfCall("skeleton_bone_list", {SpriteRef(kSkeleton), R(12345)}),
              "Data structure with index does not exist.");

    // draw_skeleton_instance: registered with 4 arguments, the others take their defaults.
    ConsoleCapture console;
    // An instance that cannot be found is only reported on the console, so the empty error text
    // alone would not show that nothing was drawn.
    EXPECT_EQ(ErrorOfCall("draw_skeleton_instance", {R(424242), Str("a"), Str("b"), R(0)}), "");
    EXPECT_TRUE(console.Contains("skeleton_draw_instance: could not find specified instance 424242\n"));
    instance->sprite_index = kPaged;
    // A precondition of the next call: if the instance were missing from the map, the call would
    // print the message for an unknown instance and never reach the skeleton check.
    ASSERT_EQ(InstanceIdMap_Find(100001), instance);
    EXPECT_EQ(ErrorOfCall("draw_skeleton_instance", {R(100001), RValue(), RValue(), RValue()}), "");
    EXPECT_TRUE(
        console.Contains("skeleton_draw_instance: specified instance 100001 does not have skeleton data\n"));
    instance->sprite_index = kSkeleton;
    // With skeleton data in place, undefined values for the animation, skin and frame arguments
    // are accepted.
    EXPECT_EQ(ErrorOfCall("draw_skeleton_instance", {R(100001), RValue(), RValue(), RValue()}), "");

    Call("draw_enable_skeleton_blendmodes", {R(1)});
    EXPECT_EQ(Real(Call("draw_get_enable_skeleton_blendmodes")), 1);
    // The switch outlives the call that sets it, so it is turned off again for the tests that
    // follow.
    Call("draw_enable_skeleton_blendmodes", {R(0)});
}

// Replaces the one `from` in `text`.
void QueriesReplace(std::string* text, const std::string& from, const std::string& to)
{
    // Finds the first occurrence. If the fixture's text has changed and the pattern is gone, the
    // assertion reports the missing piece, which is easier to trace than a wrong skeleton later
    // on. ASSERT needs a void function, hence the result through the pointer.
    const size_t at = text->find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text->replace(at, from.size(), to);
}

// The fixture's skeleton, with one more animation of 1.5 seconds, a dark additive back slot and an
// arm bone that takes no scale, as the data of the skeleton sprite.
void QueriesLoadSkeleton(CSprite* sprite)
{
    // The changes are made to the JSON text and depend on its exact spelling and spacing.
    std::string json = skeleton_fixture::kSkeletonSpriteJson;
    // The single rotation key at 1.5 seconds gives the new animation its length. It is added after
    // "empty", so it comes last in the animation lists.
    QueriesReplace(&json, "\"empty\": {}",
                   R"("empty": {}, "walk": {"bones": {"arm": {"rotate": [{"time": 1.5, "angle": 45}]}}})");
    // The first slot with this attachment text is changed, which is slot 0, "back". "front" keeps
    // its plain colour and normal blending, and so serves as the counter-example in the info test.
    QueriesReplace(&json, R"("attachment": "square"},)",
                   R"("attachment": "square", "dark": "336699", "blend": "additive"},)");
    QueriesReplace(&json, R"("x": 20})", R"("x": 20, "transform": "noScale"})");
    sprite->skeleton = skeleton_fixture::MakeSkeletonSprite(json);
    // Frames per game frame: the skeleton runs at the game's rate.
    sprite->playbackSpeedType = 1;
}

// Puts an empty list into the global table and returns its slot, which is the list index the
// built-ins take. The lock covers both steps, so the slot is not visible to others between being
// taken and being filled.
int32_t QueriesNewList()
{
    DsMutexScope lock;
    const int32_t slot = DS_AllocListSlot();
    g_DsListTable.items[slot] = new CDsList();
    return slot;
}

// Copies a list's entries out as text while holding the lock. A list that does not exist gives an
// empty result.
std::vector<std::string> QueriesListStrings(int32_t list)
{
    std::vector<std::string> out;
    DsMutexScope lock;
    const CDsList* l = DsTable_Get(&g_DsListTable, list);
    for (int32_t i = 0; l != nullptr && i < l->Size(); ++i)
        out.push_back(TextOf(*l->GetItem(i)));
    return out;
}

// The text counterpart of QueryReals: a value that is no array gives an empty list.
std::vector<std::string> QueriesStrings(const RValue& value)
{
    std::vector<std::string> out;
    if (value.Kind() != VALUE_ARRAY || value.pArray == nullptr) return out;
    for (int32_t i = 0; i < value.pArray->GetLength(); ++i)
        out.push_back(TextOf(*value.pArray->GetElement(i)));
    return out;
}

// Keeps the game's frame rate of the test's start.
struct QueriesFrameRateScope
{
    // Saved when the object is created, so it must be declared before the test sets a rate of its
    // own. The destructor also runs when an ASSERT ends the test early.
    double saved = g_FrameRate.target.load();
    ~QueriesFrameRateScope() { g_FrameRate.Init(saved); }
};

TEST_F(SpriteFontQueries, SkeletonBuiltinsReachARealSkeletonAndItsInstance)
{
    QueriesFrameRateScope rate;
    g_FrameRate.Init(40);
    QueriesLoadSkeleton(Sprite_Data(kSkeleton));
    ASSERT_TRUE(Sprite_Data(kSkeleton)->skeleton->IsValid());
    instance->sprite_index = kSkeleton;
    // Owned by the instance. It is used to read the exact frame behind the built-ins.
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    ASSERT_NE(state, nullptr);

    // Track 0 starts with the first animation, "loop" (1 s: 40 frames at 40 frames a second).
    EXPECT_EQ(TextOf(Call("skeleton_animation_get", {}, instance)), "loop");
    EXPECT_EQ(TextOf(Call("skeleton_animation_get_ext", {R(0)}, instance)), "loop");
    // Starting "idle" on track 1 must leave "loop" running on track 0. A track that holds nothing,
    // such as 5, reads as an empty name.
    EXPECT_EQ(Real(Call("skeleton_animation_set_ext", {Str("idle"), R(1)}, instance)), 1);
    EXPECT_EQ(TextOf(Call("skeleton_animation_get_ext", {R(1)}, instance)), "idle");
    EXPECT_EQ(TextOf(Call("skeleton_animation_get_ext", {R(5)}, instance)), "");
    EXPECT_EQ(TextOf(Call("skeleton_animation_get", {}, instance)), "loop") << "no argument reads track 0";
    // Positions are shares of the animation and wrap into it: 1.25 becomes 0.25, frame 10 of 40;
    // -0.25 becomes 0.75, frame 30; and 1.0 is the start again, not frame 40.
    const std::pair<double, float> positions[] = {{1.25, 10}, {-0.25, 30}, {1.0, 0}};
    for (const auto& [position, frame] : positions)
    {
        EXPECT_EQ(Real(Call("skeleton_animation_set_position", {R(0), R(position)}, instance)), 0);
        EXPECT_FLOAT_EQ(state->GetFrame(0), frame) << position;
    }
    // 1.5 seconds at 60 frames a second are 90 frames. The duration is in seconds and does not
    // depend on the rate.
    g_FrameRate.Init(60);
    EXPECT_EQ(Real(Call("skeleton_animation_get_frames", {Str("walk")}, instance)), 90);
    EXPECT_FLOAT_EQ(static_cast<float>(Real(Call("skeleton_animation_get_duration", {Str("walk")}, instance))),
                    1.5f);

    // Slot colours: "front" is set up as ff7f0040; a missing slot reads white.
    EXPECT_EQ(Real(Call("skeleton_slot_colour_get", {Str("front")}, instance)), 0xFF007FFFu);
    EXPECT_NEAR(Real(Call("skeleton_slot_alpha_get", {Str("front")}, instance)), 64.0 / 255, 1e-6);
    EXPECT_EQ(Real(Call("skeleton_slot_colour_set", {Str("front"), R(0x0000FF), R(0.5)}, instance)), 1);
    // The alpha of 0.5 set above does not show in the colour, whose top byte stays FF. It also
    // covers the other spelling of the built-in's name.
    EXPECT_EQ(Real(Call("skeleton_slot_color_get", {Str("front")}, instance)), 0xFF0000FFu);
    EXPECT_EQ(Real(Call("skeleton_slot_alpha_get", {Str("front")}, instance)), 0.5);
    EXPECT_EQ(Real(Call("skeleton_slot_colour_get", {Str("nope")}, instance)), 4294967295.0);

    // Skins and attachments by name (each result a string of its own).
    EXPECT_EQ(TextOf(Call("skeleton_skin_get", {}, instance)), "default");
    EXPECT_EQ(TextOf(Call("skeleton_attachment_get", {Str("front")}, instance)), "square");
    EXPECT_EQ(TextOf(Call("skeleton_attachment_get", {Str("hand")}, instance)), "");

    // The one bounding box, at the instance's place, and none past it.
    EXPECT_EQ(Real(Call("skeleton_get_num_bounds", {}, instance)), 1);
    // The layout is a point count, the box's name and then x and y for each point: 2 + 4 * 2 = 10
    // elements.
    const RValue box = Call("skeleton_get_bounds", {R(0)}, instance);
    ASSERT_EQ(box.Kind(), VALUE_ARRAY);
    ASSERT_EQ(box.pArray->GetLength(), 10);
    EXPECT_EQ(Real(*box.pArray->GetElement(0)), 4);
    EXPECT_EQ(TextOf(*box.pArray->GetElement(1)), "box");
    std::vector<double> xs, ys;
    for (int32_t i = 2; i < 10; i += 2)
    {
        xs.push_back(Real(*box.pArray->GetElement(i)));
        ys.push_back(Real(*box.pArray->GetElement(i + 1)));
    }
    // Comparing the extremes leaves the order of the corners open. The limits must agree with
    // skeleton_get_minmax, which gives left, top, right and bottom.
    EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), -10);
    EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 30);
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), -10);
    EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 10);
    EXPECT_EQ(QueryReals(Call("skeleton_get_minmax", {}, instance)), (std::vector<double>{-10, -10, 30, 10}));
    EXPECT_EQ(TextOf(Call("skeleton_get_bounds", {R(1)}, instance)), "[ 0,\"\" ]");

    // The sprite's lists, in data order, appended to the list given.
    struct ListCase
    {
        const char* name;
        std::vector<std::string> expected;
    };
    const ListCase lists[] = {
        {"skeleton_animation_list", {"loop", "idle", "empty", "walk"}},
        {"skeleton_skin_list", {"default", "red"}},
        {"skeleton_bone_list", {"root", "arm"}},
        {"skeleton_slot_list", {"back", "front", "box", "hand"}},
    };
    for (const ListCase& c : lists)
    {
        // A new list per built-in, since they append and the entries of an earlier call would
        // otherwise still be there.
        const int32_t list = QueriesNewList();
        // The names arrive in the list, and the built-in's own result is -1 even when it succeeds.
        EXPECT_EQ(Real(Call(c.name, {SpriteRef(kSkeleton), R(list)})), -1) << c.name;
        EXPECT_EQ(QueriesListStrings(list), c.expected) << c.name;
    }
}

TEST_F(SpriteFontQueries, SpriteInfoOfASkeletonSpriteDescribesItsData)
{
    QueriesLoadSkeleton(Sprite_Data(kSkeleton));
    const RValue info = Call("sprite_get_info", {SpriteRef(kSkeleton)});
    ASSERT_EQ(info.Kind(), VALUE_OBJECT);
    QFLObject* o = info.pObj;
    EXPECT_EQ(Real(*o->FindMember("num_atlas")), 1);
    EXPECT_EQ(QueriesStrings(*o->FindMember("animation_names")),
              (std::vector<std::string>{"loop", "idle", "empty", "walk"}));
    EXPECT_EQ(QueriesStrings(*o->FindMember("skin_names")), (std::vector<std::string>{"default", "red"}));
    // A null from FindMember means that the key does not exist, which is different from a key
    // holding an undefined value.
    EXPECT_EQ(o->FindMember("frames"), nullptr) << "a skeleton sprite lists no frames";

    const RValue* bones = o->FindMember("bones");
    ASSERT_EQ(bones->Kind(), VALUE_ARRAY);
    ASSERT_EQ(bones->pArray->GetLength(), 2);
    QFLObject* root = bones->pArray->GetElement(0)->pObj;
    QFLObject* arm = bones->pArray->GetElement(1)->pObj;
    EXPECT_EQ(QueryKeys(*bones->pArray->GetElement(1)),
              QuerySorted({"parent", "name", "index", "length", "x", "y", "rotation", "scale_x", "scale_y",
                           "shear_x", "shear_y", "transform_mode"}));
    // The root bone has the key with an undefined value, so all bones can be read the same way.
    // Other bones name their parent by text and not by index.
    EXPECT_EQ(root->FindMember("parent")->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(TextOf(*arm->FindMember("parent")), "root");
    EXPECT_EQ(TextOf(*arm->FindMember("name")), "arm");
    EXPECT_EQ(Real(*arm->FindMember("index")), 1);
    EXPECT_EQ(Real(*arm->FindMember("x")), 20);
    EXPECT_EQ(Real(*arm->FindMember("scale_x")), 1);
    // 3 comes from the "noScale" that QueriesLoadSkeleton writes into the arm bone. The root bone
    // has no such entry and keeps 0.
    EXPECT_EQ(Real(*arm->FindMember("transform_mode")), 3);
    EXPECT_EQ(Real(*root->FindMember("transform_mode")), 0);

    const RValue* slots = o->FindMember("slots");
    ASSERT_EQ(slots->Kind(), VALUE_ARRAY);
    ASSERT_EQ(slots->pArray->GetLength(), 4);
    QFLObject* front = slots->pArray->GetElement(1)->pObj;
    EXPECT_EQ(TextOf(*front->FindMember("name")), "front");
    EXPECT_EQ(Real(*front->FindMember("index")), 1);
    EXPECT_EQ(TextOf(*front->FindMember("bone")), "root");
    EXPECT_EQ(TextOf(*front->FindMember("attachment")), "square");
    // Colour channels are given as shares from 0 to 1: ff7f0040 becomes 1, 127 / 255, 0 and 64 /
    // 255.
    EXPECT_EQ(Real(*front->FindMember("red")), 1);
    EXPECT_NEAR(Real(*front->FindMember("green")), 127.0 / 255, 1e-6);
    EXPECT_EQ(Real(*front->FindMember("blue")), 0);
    EXPECT_NEAR(Real(*front->FindMember("alpha")), 64.0 / 255, 1e-6);
    EXPECT_EQ(Real(*front->FindMember("blend_mode")), 0);
    EXPECT_EQ(front->FindMember("dark_red"), nullptr) << "no dark colour";
    // All three attachment names known for the slot are listed, not just "square", the one it is
    // showing.
    EXPECT_EQ(QueriesStrings(*front->FindMember("attachments")),
              (std::vector<std::string>{"extra", "small", "square"}));
    QFLObject* back = slots->pArray->GetElement(0)->pObj;
    EXPECT_EQ(Real(*back->FindMember("blend_mode")), 1);
    // The four dark keys appear only for a slot that has a dark colour, so this list is longer
    // than the one "front" would give.
    EXPECT_EQ(QueryKeys(*slots->pArray->GetElement(0)),
              QuerySorted({"name", "index", "bone", "attachment", "red", "green", "blue", "alpha", "blend_mode",
                           "dark_red", "dark_green", "dark_blue", "dark_alpha", "attachments"}));
    // The dark colour 336699 has red 33 and blue 99, each divided by 255.
    EXPECT_NEAR(Real(*back->FindMember("dark_red")), 0x33 / 255.0, 1e-6);
    EXPECT_NEAR(Real(*back->FindMember("dark_blue")), 0x99 / 255.0, 1e-6);
    QFLObject* hand = slots->pArray->GetElement(3)->pObj;
    EXPECT_EQ(TextOf(*hand->FindMember("bone")), "arm");
    // A slot that shows nothing keeps the key with an undefined value, and its list of attachments
    // is an empty array.
    EXPECT_EQ(hand->FindMember("attachment")->Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(QueriesStrings(*hand->FindMember("attachments")).empty());
}

TEST(SkeletonPosition, PositionsWrapIntoTheAnimation)
{
    // Needs no fixture, as the function works on plain numbers. With 40 frames, 0.999999 gives
    // 39.99996 and must be cut to 39: rounding up would yield 40, a frame that does not exist.
    const std::pair<float, int32_t> cases[] = {{1.25f, 10}, {-0.25f, 30}, {1.0f, 0}, {0.999999f, 39}, {0, 0}};
    for (const auto& [position, frame] : cases)
        EXPECT_EQ(Skeleton_FrameOfPosition(position, 40), frame) << position;
}
} // namespace
