// Asset lookup (asset_get_index, asset_get_type, asset_get_ids and the directory under them) and the
// texture built-ins that need no GPU: prefetch refusals, nine-slice access and texture-group queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "ObjectGame.h"
#include "ScriptTest.h"
#include "TestGame.h"
#include "TextureGroupGame.h"

#include "Code/Code_Error.h"
#include "Code/Code_Script.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Particle/Particle_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Sequence/AnimCurve.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"

namespace
{
// A reference keeps its type in the upper 32 bits of v64 and its index in the lower 32. Going
// through uint32_t drops the type and keeps the bits, so a lower half of 0xFFFFFFFF reads as -1.
int32_t AssetRefIndex(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v.v64));
}

// The shift is done unsigned so that no sign bits move in. For 0x0100000100000005 this gives type
// 0x1000001, and AssetRefIndex gives 5.
int32_t AssetRefType(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32);
}

class ResourceAsset : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Sprite_FreeAll();
        InitResourceFunctions();
    }
    // The tests raise errors on purpose, so the error marks are cleared before the game, its
    // groups, textures and sprites are removed.
    void TearDown() override
    {
        Error_ClearMarked();
        testgame::Remove();
        TextureGroup_Clear();
        GR_Texture_FreeAll();
        Sprite_FreeAll();
    }
    // As a fixture member it is built before SetUp and destroyed after TearDown, so it encloses
    // the whole of each test.
    EngineReset m_reset;
};

TEST_F(ResourceAsset, LookupByNameTypeAndKind)
{
    // Object 0 shares its name with sprite 0, script 0 with room 0.
    const std::vector<uint8_t> file = objectgame::Build({objectgame::Object("__newsprite0", -1)});
    // The new sprite and the new room name themselves "__newsprite0" and "__newroom0", which is
    // what makes them clash with the object here and the script below. The ids must be 0 for that,
    // hence the two assertions.
    ASSERT_TRUE(objectgame::Load(file));
    ASSERT_EQ(Sprite_CreateNew(), 0);
    ASSERT_EQ(Room_Add(), 0);
    // The script is stored with the prefix "qfl_Script_" but is looked up without it, as
    // "__newroom0".
    const int32_t script = Script_Add(new CScript("qfl_Script___newroom0"));
    const int32_t path = Path_Add();
    ParticleSystemAsset_Add(nullptr); // an asset named "" before the one looked up
    const int32_t particles = ParticleSystemAsset_Add("ps_fire");
    AnimCurveManager::CreateCurve(); // a curve without a name before the one looked up
    AnimationCurve* curve = AnimCurveManager::CreateCurve();
    curve->SetName("ac_ease");

    struct Case
    {
        std::string name;
        int32_t type, index;
    };
    // The first two cases fix who wins a shared name: the object comes before the sprite and the
    // script before the room. A script's index is its id, 100000 plus its slot, not the slot
    // itself.
    for (const Case& c :
         {Case{"__newsprite0", eAsset_Object, 0}, Case{"__newroom0", eAsset_Script, 100000 + script},
          Case{"__newpath" + std::to_string(path), eAsset_Path, path},
          Case{"ps_fire", eAsset_ParticleSystem, particles}, Case{"ac_ease", eAsset_AnimCurve, curve->index}})
    {
        SCOPED_TRACE(c.name);
        const RValue found = Call("asset_get_index", {Str(c.name.c_str())});
        ASSERT_EQ(found.kind, static_cast<uint32_t>(VALUE_REF));
        EXPECT_EQ(AssetRefType(found), 0x1000000 | c.type);
        EXPECT_EQ(AssetRefIndex(found), c.index);
        EXPECT_EQ(Call("asset_get_type", {Str(c.name.c_str())}).val, c.type);
        // The type can be asked for by name or by the reference that asset_get_index returned;
        // both must agree.
        EXPECT_EQ(Call("asset_get_type", {found}).val, c.type);
        const char* name = Asset_GetName(c.index, c.type);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name, c.name);
    }
    const RValue unknown = Call("asset_get_index", {Str("no_such_asset")});
    EXPECT_EQ(unknown.kind, static_cast<uint32_t>(VALUE_REAL)) << "the real -1, not a reference";
    EXPECT_EQ(unknown.val, -1);
    // A reference of a kind that is no asset, here a list, gives -1 just as an unknown name does.
    EXPECT_EQ(Call("asset_get_type", {RValue::MakeRef(kRefDsList, 0)}).val, -1);
    EXPECT_EQ(Call("asset_get_type", {Str("no_such_asset")}).val, -1);
    EXPECT_EQ(Asset_GetName(0, eAsset_Tilemap), nullptr);
    EXPECT_EQ(Asset_GetName(0, eAsset_AnimCurve), nullptr) << "a curve without a name";
    // Two curves exist, 0 and 1, so index 2 is the first one past the end.
    EXPECT_EQ(Asset_GetName(2, eAsset_AnimCurve), nullptr);
    EXPECT_EQ(Asset_GetName(5, eAsset_ParticleSystem), nullptr);

    // Every asset of a kind, as references of that kind; scripts by their ids.
    struct Listed
    {
        int32_t type;
        std::vector<int32_t> indices;
    };
    // The particle system and the curve made without a name are listed too, although a lookup by
    // name cannot give them. A tilemap and the unknown type 99 give an empty array, not an error.
    for (const Listed& l : {Listed{eAsset_Script, {100000 + script}}, Listed{eAsset_Path, {path}},
                            Listed{eAsset_Sprite, {0}}, Listed{eAsset_ParticleSystem, {0, particles}},
                            Listed{eAsset_Tilemap, {}}, Listed{99, {}}, Listed{eAsset_AnimCurve, {0, 1}}})
    {
        SCOPED_TRACE(l.type);
        const RValue ids = Call("asset_get_ids", {R(l.type)});
        ASSERT_EQ(ids.kind, static_cast<uint32_t>(VALUE_ARRAY));
        // The loop below indexes the array directly, so a wrong length has to end the test here.
        ASSERT_EQ(ids.pArray->length, static_cast<int32_t>(l.indices.size()));
        for (size_t i = 0; i < l.indices.size(); ++i)
        {
            EXPECT_EQ(AssetRefType(ids.pArray->items[i]), 0x1000000 | l.type);
            EXPECT_EQ(AssetRefIndex(ids.pArray->items[i]), l.indices[i]);
        }
    }
}

TEST_F(ResourceAsset, PrefetchRefusalsAndNineSlice)
{
    ConsoleCapture console;
    EXPECT_NE(ErrorOfCall("sprite_prefetch", {R(3)}), "") << "no such sprite";
    {
        // With errors kept quiet the built-in runs on and returns 0. Its message then names id -1
        // rather than the 3 passed in, because the bad id has already been replaced by that point.
        ErrorQuietScope quiet;
        EXPECT_EQ(Call("sprite_prefetch", {R(3)}).val, 0);
        EXPECT_EQ(Call("sprite_flush", {R(3)}).val, 0);
    }
    EXPECT_TRUE(console.Contains("sprite_prefetch: Sprite id -1 not found\n"));
    EXPECT_TRUE(console.Contains("sprite_flush: Sprite id -1 not found\n"));

    // A skeleton sprite with no skeleton data behind it. The sprite table is empty at this point,
    // so it gets the id 0 that the message below names.
    CSprite skeleton;
    skeleton.type = SPRITE_TYPE_SKELETON;
    const int32_t spine = Sprite_Add(skeleton);
    EXPECT_EQ(Call("sprite_prefetch", {R(spine)}).val, -1);
    EXPECT_TRUE(console.Contains("sprite_prefetch: spine sprite does not have skeleton (sprite id 0)\n"));
    EXPECT_EQ(Call("sprite_prefetch_multi", {R(spine)}).val, -1);
    EXPECT_TRUE(console.Contains("sprite_prefetch_multi: parameter should be array of sprite indices\n"));
    // An array with nothing in it is valid input and succeeds, unlike the plain number above.
    EXPECT_EQ(Call("sprite_prefetch_multi", {Arr({})}).val, 0);

    // Nine-slice: made on first use and attached; -1 removes it; anything else is refused.
    const int32_t sprite = Sprite_CreateNew();
    const RValue made = Call("sprite_get_nineslice", {R(sprite)});
    ASSERT_EQ(made.kind, static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(made.pObj, Sprite_Data(sprite)->m_pNineSlice);
    EXPECT_EQ(made.pObj->m_objectKind, OBJECT_KIND_NINESLICE);
    // Refusing 5 and accepting -1 both return -1, so the result cannot tell them apart. The
    // sprite's pointer can: it stays set after the refusal and is null after the removal.
    EXPECT_EQ(Call("sprite_set_nineslice", {R(sprite), R(5)}).val, -1);
    EXPECT_TRUE(console.Contains(
        "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n"));
    EXPECT_NE(Sprite_Data(sprite)->m_pNineSlice, nullptr);
    EXPECT_NE(ErrorOfCall("sprite_set_nineslice", {R(sprite), Str("x")}), "")
        << "the number getter refuses it";
    EXPECT_EQ(Call("sprite_set_nineslice", {R(sprite), R(-1)}).val, -1);
    EXPECT_EQ(Sprite_Data(sprite)->m_pNineSlice, nullptr);
    // Creating a nine-slice attaches it to no sprite. The set call then stores this very object,
    // not a copy, as the pointer comparison shows.
    const RValue fresh = Call("sprite_nineslice_create");
    Call("sprite_set_nineslice", {R(sprite), fresh});
    EXPECT_EQ(Sprite_Data(sprite)->m_pNineSlice, fresh.pObj);
    EXPECT_EQ(ErrorOfCall("sprite_set_nineslice", {R(sprite)}),
              "Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
    EXPECT_EQ(ErrorOfCall("sprite_get_nineslice", {}),
              "Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");

    // Speed: the sprite's own, or its sequence's.
    Call("sprite_set_speed", {R(sprite), R(12), R(1)});
    EXPECT_EQ(Call("sprite_get_speed", {R(sprite)}).val, 12);
    EXPECT_EQ(Call("sprite_get_speed_type", {R(sprite)}).val, 1);
}

TEST_F(ResourceAsset, TextureGroupQueries)
{
    ConsoleCapture console;
    // Without any groups the result is undefined, not an empty array, so a script has to check the
    // kind before it takes a length.
    EXPECT_EQ(Call("texturegroup_get_names").kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << "no groups";

    texgroup::Game game;
    // Group "main" lists page 0, sprites 3 and 4 and tileset 7. No such sprites or tilesets are
    // loaded: the queries below return the ids as the group lists them.
    game.groups = {{"main", std::nullopt, std::nullopt, 0, {0}, {3, 4}, {}, {7}},
                   {"empty", std::nullopt, std::nullopt, 0, {}, {}, {}, {}}};
    game.pages = {texgroup::Inside(0xFF0000FFu)};
    const std::vector<uint8_t> file = texgroup::Build(game);
    ASSERT_TRUE(testgame::Load(file, testgame::Textures | testgame::TextureGroups));

    const RValue names = Call("texturegroup_get_names");
    ASSERT_EQ(names.kind, static_cast<uint32_t>(VALUE_ARRAY));
    ASSERT_EQ(names.pArray->length, 2);
    EXPECT_EQ(TextOf(names.pArray->items[0]), "main");
    EXPECT_EQ(TextOf(names.pArray->items[1]), "empty");

    EXPECT_EQ(Call("texture_is_ready", {Str("EMPTY")}).val, 1) << "no pages, any case";
    EXPECT_EQ(Call("texture_is_ready", {Str("nothing")}).val, 0);
    EXPECT_TRUE(console.Contains("texture_is_ready(): Texture group nothing not found\n"));
    EXPECT_EQ(Call("texture_is_ready", {Str("main")}).val, 0) << "not uploaded";
    // The result is -1 for a group that was prefetched too, so the console line is the only sign
    // that the name was not found.
    EXPECT_EQ(Call("texture_prefetch", {Str("nothing")}).val, -1);
    EXPECT_TRUE(console.Contains("texture_prefetch(): Texture group nothing not found\n"));
    EXPECT_EQ(Call("texture_flush", {Str("nothing")}).val, -1);
    EXPECT_TRUE(console.Contains("texture_flush(): Texture group nothing not found\n"));

    const RValue sprites = Call("texturegroup_get_sprites", {Str("main")});
    ASSERT_EQ(sprites.pArray->length, 2);
    EXPECT_EQ(sprites.pArray->items[1].val, 4);
    EXPECT_EQ(Call("texturegroup_get_tilesets", {Str("main")}).pArray->length, 1);
    EXPECT_EQ(Call("texturegroup_get_fonts", {Str("main")}).pArray->length, 0);
    // An unknown group gives an empty array, whereas leaving out the name is an error.
    EXPECT_EQ(Call("texturegroup_get_textures", {Str("nothing")}).pArray->length, 0);
    EXPECT_EQ(ErrorOfCall("texturegroup_get_textures", {}),
              "texturegroup_get_textures() - needs the name of the texture group");

    EXPECT_EQ(Call("texturegroup_get_status", {R(0)}).val, -1) << "not a name";
    EXPECT_EQ(Call("texturegroup_get_status", {Str("nothing")}).val, -1);
    EXPECT_EQ(Call("texturegroup_load", {Str("nothing")}).val, -1);
    EXPECT_TRUE(console.Contains("texturegroup_load(): Texture group \"nothing\" not found\n"));

    // The stand-by sprite falls back to none when it does not exist.
    TextureLoadManager* manager = TextureLoadManager_Create();
    // A value other than -1 is put in first, so the check below proves that the call wrote the
    // fallback.
    manager->defaultSprite = 5;
    // A first argument of 1 turns implicit loading off, and 0 turns it on again further down.
    // Sprite 42 does not exist, so the stored sprite becomes -1 and a message says so.
    Call("texturegroup_set_mode", {R(1), R(0), R(42)});
    EXPECT_FALSE(manager->implicitLoading);
    EXPECT_EQ(manager->defaultSprite, -1);
    EXPECT_TRUE(console.Contains(
        "texturegroup_mode: Specified sprite 42 does not exist, switching back to default\n"));
    Call("texturegroup_set_mode", {R(0)});
    EXPECT_TRUE(manager->implicitLoading);
    // TearDown does not destroy the manager, so the test does. The checks since its creation are
    // EXPECTs, which let a failing run still reach this line.
    TextureLoadManager_Destroy();
}
} // namespace
