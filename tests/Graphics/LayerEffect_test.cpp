// Layer filters and effects without drawing: definitions from the FEDS chunk, "_info" globals and
// the naming rule; bad descriptions; parameters and their host members; the fx built-ins' checks;
// script effects made by their constructors; the effects of room templates at game start; the
// per-frame step; time modulation.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "TestGame.h"
#include "Code/Code_Function.h"
#include "Code/Code_Script.h"
#include "Function/Function_Internal.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Object/JS_Object.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"

namespace
{
using datafile::EffectDefinitionEntry;

// Returns an optional because the list given to Load may hold empty slots, written as
// std::nullopt.
std::optional<EffectDefinitionEntry> Def(const char* name, std::string description)
{
    return EffectDefinitionEntry{name, std::move(description)};
}

// The sources are placeholders. These tests draw nothing, and what matters to them is whether a
// shader of the given name exists.
datafile::ShaderEntry ShaderNamed(const char* name)
{
    datafile::ShaderEntry s;
    s.name = name;
    s.vertex = "void main() {}\n";
    s.fragment = "void main() {}\n";
    return s;
}

// A host struct whose native "step" counts its calls.
int g_fxSteps = 0;
// Counts in a global because a native method has no context argument. The test that uses it sets
// the counter to 0 first.
void FXTestStep(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    ++g_fxSteps;
}

QFLObject* g_fxConstructedWith = nullptr;
// Notes which instance was passed as `other` and leaves the member "made" on the new struct, so a
// test can tell that the constructor ran and on which struct.
void FXTestConstructor(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue*)
{
    g_fxConstructedWith = other;
    self->SetMemberReal("made", 1, 0);
}

class LayerEffect : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitResourceFunctions();
        m_savedGlobal = g_pGlobal;
        // A fresh global struct per test keeps the "_info" strings and constructors that one test
        // stores there away from the next.
        JS_SetGlobal(NewPlainStruct().pObj);
    }
    void TearDown() override
    {
        // The rooms go while the game data they point into is still there.
        EffectsManager::Shutdown();
        Room_Shutdown();
        testgame::Remove();
        // Restored last, so the shutdown calls above still run with the global object the test was
        // using.
        JS_SetGlobal(m_savedGlobal);
    }
    // Loads a game with these shaders, effect definitions and rooms.
    void Load(std::vector<std::optional<EffectDefinitionEntry>> entries, std::vector<const char*> shaders = {},
              std::vector<std::optional<datafile::RoomEntry>> rooms = {},
              std::optional<uint32_t> firstEntryPatch = std::nullopt)
    {
        datafile::Writer w;
        std::vector<std::optional<datafile::ShaderEntry>> shaderEntries;
        for (const char* name : shaders)
            shaderEntries.push_back(ShaderNamed(name));
        // The SHDR chunk is left out altogether when a test names no shaders.
        if (!shaderEntries.empty()) w.SHDR(shaderEntries);
        const datafile::ChunkInfo feds = w.FEDS(entries);
        // Overwrites the 32-bit value 8 bytes into the chunk body, which locates entry 0. The
        // other entries keep their places, so a test can damage one and watch the rest.
        if (firstEntryPatch) w.PatchU32(feds.bodyOffset + 8, *firstEntryPatch);
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        game.header->roomOrder = {};
        // Room i of the list is written as index i, so the play order is the order in which the
        // test gave the rooms.
        for (size_t i = 0; i < rooms.size(); ++i)
            game.header->roomOrder.push_back(static_cast<int32_t>(i));
        game.objects = std::vector<std::optional<datafile::ObjectEntry>>{};
        if (!rooms.empty()) game.rooms = rooms;
        datafile::WriteGame(w, game);
        m_file = w.Finish();
        // Rooms are requested only when the file has some. The braces turn the flag into an
        // unsigned value, so both arms of the conditional have the same type.
        ASSERT_TRUE(testgame::Load(m_file, testgame::Effects | testgame::Shaders | testgame::Objects |
                                               (rooms.empty() ? 0u : unsigned{testgame::Rooms})));
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it encloses
    // everything a test does.
    EngineReset m_reset;
    QFLObject* m_savedGlobal = nullptr;
    // Holds the file's bytes for the life of the fixture, because loaded rooms point into the game
    // data.
    std::vector<uint8_t> m_file;
    RValue m_effect;
};
} // namespace

TEST_F(LayerEffect, FEDSEntriesTheLaterOfOneNameWinsAndBadOnesAreSkippedWithAMessage)
{
    // The messages appear while the file loads, so the capture must be in place before Load.
    ConsoleCapture console;
    Load({Def("dup", R"({"name":"dup","type":"filter","displayname":"first"})"),
          Def("dup", R"({"name":"dup","type":"filter","displayname":"second"})"), std::nullopt,
          EffectDefinitionEntry{"no_text", std::nullopt}, EffectDefinitionEntry{std::nullopt, R"({"name":"x"})"},
          Def("bad", R"({"name": )"), Def("nameless", R"({"type":"filter"})"),
          Def("after", R"({"name":"after","type":"effect"})")});
    // Entries 0 and 1 share the name "dup". One definition is left, with the display name of entry
    // 1 and a shader name made of the name and "_shader".
    ASSERT_NE(FX_FindDefinition("dup"), nullptr);
    EXPECT_EQ(FX_FindDefinition("dup")->displayName, "second");
    EXPECT_EQ(FX_FindDefinition("dup")->shaderName, "dup_shader");
    EXPECT_EQ(FX_FindDefinition("no_text"), nullptr);
    EXPECT_EQ(FX_FindDefinition("bad"), nullptr);
    EXPECT_EQ(FX_FindDefinition("nameless"), nullptr) << "a filter without a name has no shader name";
    // Entry 7 follows the empty slot 2, the incomplete entries 3 and 4, the broken text in 5 and
    // the nameless description in 6, so finding it shows that none of them ends the loop.
    ASSERT_NE(FX_FindDefinition("after"), nullptr) << "the pass goes on after the bad entries";
    EXPECT_EQ(FX_FindDefinition("after")->kind, FX_KIND_EFFECT);
    // Positions in the message count from 0 and include the empty slot, so "no_text" is entry 3.
    EXPECT_TRUE(console.Contains("FEDS: entry 3 has no description and is skipped\n"));
    EXPECT_TRUE(console.Contains("FEDS: entry 4 has no name and is skipped\n"));
    EXPECT_TRUE(console.Contains("JSON parse error in filter/effect \"bad\""));
    EXPECT_TRUE(console.Contains("filter \"nameless\" has no \"name\""));
}

TEST_F(LayerEffect, AnEntryOutsideTheFileIsSkipped)
{
    ConsoleCapture console;
    // The patched offset lies close to the top of the 32-bit range: adding 0x100 already wraps to
    // 0. A bounds check that added a size to it in 32 bits could therefore be passed by mistake.
    Load({Def("far", R"({"name":"far","type":"filter"})"), Def("near", R"({"name":"near","type":"filter"})")}, {},
         {}, 0xFFFFFF00u);
    EXPECT_EQ(FX_FindDefinition("far"), nullptr);
    EXPECT_NE(FX_FindDefinition("near"), nullptr);
    EXPECT_TRUE(console.Contains("FEDS: entry 0 lies outside the file and is skipped\n"));
}

TEST_F(LayerEffect, WithoutAnEntryOrAnInfoGlobalTheNamingRuleDecides)
{
    // A name that begins with "effect_" or "_effect_" is an effect, and its constructor has that
    // same name. The other names here are filters and get "_shader" appended, so "blur" becomes
    // "blur_shader".
    struct Case
    {
        const char* name;
        int32_t kind;
        const char* shaderOrConstructor;
    } cases[] = {
        {"effect_blur", FX_KIND_EFFECT, "effect_blur"},
        {"_effect_blur", FX_KIND_EFFECT, "_effect_blur"},
        {"blur", FX_KIND_FILTER, "blur_shader"},
        {"_filter_blur", FX_KIND_FILTER, "_filter_blur_shader"},
    };
    for (const Case& c : cases)
    {
        // Nothing is loaded here, so the definition is made by this call. The lookup below must
        // return the same pointer, which shows it was stored and not built anew.
        const FXDefinition* definition = FX_GetDefinition(c.name);
        ASSERT_NE(definition, nullptr) << c.name;
        EXPECT_EQ(definition->kind, c.kind) << c.name;
        // The field shaderName serves both kinds: for an effect it holds the constructor's name.
        EXPECT_EQ(definition->shaderName, c.shaderOrConstructor) << c.name;
        EXPECT_EQ(FX_FindDefinition(c.name), definition) << "kept in the map";
    }
}

TEST_F(LayerEffect, AnInfoGlobalIsParsedAndPrinted)
{
    const char* text = R"({"name":"glow","type":"filter","displayname":"Glow"})";
    // The global is looked up under the definition's name plus "_info", so "glow" is described by
    // "glow_info".
    g_pGlobal->SetMemberString("glow_info", text, 0);
    ConsoleCapture console;
    const FXDefinition* definition = FX_GetDefinition("glow");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->displayName, "Glow");
    // The whole output is compared, so an additional message would fail the test as well.
    EXPECT_EQ(console.Output(), std::string("Info string found for filter/effect \"glow\":\n") + text + "\n");

    // A broken info string raises a script error, unlike a broken FEDS entry, which is reported on
    // the console and skipped. No definition is left behind under that name.
    g_pGlobal->SetMemberString("broken_info", "{", 0);
    EXPECT_EQ(ErrorOf([] { FX_GetDefinition("broken"); }), "JSON parse error");
    EXPECT_EQ(FX_FindDefinition("broken"), nullptr);
}

TEST_F(LayerEffect, ParametersGetTheirDefaultsOnTheHost)
{
    ConsoleCapture console;
    Load({Def("_filter_p", R"({"name":"_filter_p","type":"filter","parameters":[
        {"name":"one","type":"float","elements":1,"default":0.5},
        {"name":"four","type":"float","elements":4,"default":0.5},
        {"name":"grid","type":"float","elements":2,"arraysize":3,"defaults":[1,2,3,4]},
        {"name":"on","type":"bool","elements":1,"default":true},
        {"name":"count","type":"int","elements":1,"default":7,"min":1,"max":[9,9]},
        {"name":"tex","type":"sampler","elements":1,"default":"spr_missing","options":"filter|repeat"},
        5,
        {"name":"negative","type":"float","elements":-1},
        {"name":"huge","type":"float","elements":70000},
        {"name":"overflowing","type":"float","elements":1000,"arraysize":1000}]})")},
         {"_filter_p_shader"});
    const FXDefinition* definition = FX_FindDefinition("_filter_p");
    ASSERT_NE(definition, nullptr);
    // Ten entries are given and six remain. The four dropped are the number 5, the negative count,
    // 70000 elements, and 1000 × 1000 = 1000000 elements, where each factor alone looks modest.
    ASSERT_EQ(definition->parameters.size(), 6u) << "the non-object and the malformed counts are skipped";
    // Counts the message by searching repeatedly. Moving one character past each match before the
    // next search is what lets the loop advance and end.
    size_t malformed = 0;
    for (size_t at = 0; (at = console.Output().find("Malformed parameter in filter/effect _filter_p\n", at)) !=
                        std::string::npos;
         ++at)
        ++malformed;
    EXPECT_EQ(malformed, 4u);
    EXPECT_TRUE(definition->parameters[5].repeat && definition->parameters[5].filter);
    // The description gives a single "min" of 1, yet four minimums are stored.
    EXPECT_EQ(definition->parameters[4].minimums.size(), 4u);

    FXObject* object = FX_Create("_filter_p");
    ASSERT_NE(object, nullptr);
    // Holds a reference to the effect while the test works through the raw pointer, and doubles as
    // the first argument of the built-in calls.
    RValue keep = ObjectValue(object);
    EXPECT_EQ(object->m_host->m_objectKind, OBJECT_KIND_FILTER_HOST);
    // Expected defaults: "grid" has 2 × 3 = 6 values, so its four defaults are followed by two
    // zeros. "four" has one default for four elements and gets no member at all. Bool and int
    // parameters are stored as 32-bit integers, and a missing sprite becomes -1.
    struct Case
    {
        const char* member;
        const char* expected; // the value's text, nullptr: no member
        uint32_t kind;
    } cases[] = {
        {"one", "0.50", VALUE_REAL},
        {"four", nullptr, 0},
        {"grid", "[ 1,2,3,4,0,0 ]", VALUE_ARRAY},
        {"on", "1", VALUE_INT32},
        {"count", "7", VALUE_INT32},
        {"tex", "-1", VALUE_INT32},
        {"qfAffectsSingleLayerOnly", "0", VALUE_INT32},
    };
    for (const Case& c : cases)
    {
        const RValue* member = FX_GetHostMember(object, c.member);
        if (c.expected == nullptr)
        {
            EXPECT_EQ(member, nullptr) << c.member;
            continue;
        }
        // Stops the test here on a missing member, since the next lines dereference the pointer.
        ASSERT_NE(member, nullptr) << c.member;
        EXPECT_EQ(member->Kind(), c.kind) << c.member;
        EXPECT_EQ(TextOf(*member), c.expected) << c.member;
    }
    const RValue* grid = FX_GetHostMember(object, "grid");
    // The two zeros that fill up the array must be reals like the four given values, not unset
    // elements.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(grid->pArray->GetElement(i)->Kind(), VALUE_REAL);

    // Setting a name that is no parameter changes nothing; reading a parameter never set makes it.
    const RValue one = R(1);
    EXPECT_FALSE(FX_SetParameter(object, "nothing", &one));
    EXPECT_EQ(FX_GetHostMember(object, "nothing"), nullptr);
    EXPECT_EQ(Call("fx_set_parameter", {keep, Str("nothing"), R(1)}).val, -1);
    EXPECT_EQ(FX_GetHostMember(object, "four"), nullptr);
    // The read has a side effect: before it, "four" has no host member, and afterwards it has one.
    RValue four = Call("fx_get_parameter", {keep, Str("four")});
    EXPECT_NE(FX_GetHostMember(object, "four"), nullptr) << "made empty on the host";
    // More than three arguments set an array.
    Call("fx_set_parameter", {keep, Str("four"), R(1), R(2), R(3), R(4)});
    EXPECT_EQ(TextOf(*FX_GetHostMember(object, "four")), "[ 1,2,3,4 ]");
    // Setting replaces the whole array, so "grid" now has three elements and is not filled up to
    // six again.
    Call("fx_set_parameter", {keep, Str("grid"), R(7), R(8), R(9)});
    EXPECT_EQ(TextOf(Call("fx_get_parameter", {keep, Str("grid")})), "[ 7,8,9 ]");
    // Only parameters are read: a host member that is none, and an unknown name, give -1.
    EXPECT_EQ(TextOf(Call("fx_get_parameter", {keep, Str("qfAffectsSingleLayerOnly")})), "-1");
    EXPECT_EQ(TextOf(Call("fx_get_parameter", {keep, Str("no_such_parameter")})), "-1");
    RValue names = Call("fx_get_parameter_names", {keep});
    // The names follow the order of the description. "four" is listed because the definition has
    // it, and the host member for the single-layer switch is not, as it is no parameter.
    EXPECT_EQ(TextOf(names), "[ \"one\",\"four\",\"grid\",\"on\",\"count\",\"tex\" ]");
    RValue all = Call("fx_get_parameters", {keep});
    ASSERT_EQ(all.Kind(), VALUE_OBJECT);
    // The parameters come back as a struct of its own class, whose members are looked up by
    // parameter name.
    EXPECT_STREQ(all.pObj->m_className, "EffectParameterObject");
    EXPECT_EQ(TextOf(*all.pObj->FindMember("count")), "7");
    EXPECT_EQ(TextOf(Call("fx_get_name", {keep})), "_filter_p");
    Call("fx_set_single_layer", {keep, qfl::Bool(true)});
    EXPECT_EQ(Call("fx_get_single_layer", {keep}).val, 1);
}

TEST_F(LayerEffect, AnEffectWithoutParametersHasNoParameterNames)
{
    // The description has no "parameters" key at all, and the two calls below answer -1 rather
    // than an empty array or struct.
    Load({Def("_filter_bare", R"({"name":"_filter_bare","type":"filter"})")}, {"_filter_bare_shader"});
    RValue object = Call("fx_create", {Str("_filter_bare")});
    ASSERT_TRUE(FX_IsEffect(&object));
    EXPECT_EQ(Call("fx_get_parameter_names", {object}).val, -1);
    EXPECT_EQ(Call("fx_get_parameters", {object}).val, -1);
    // By the naming rule this is a filter that needs "_filter_without_shader_shader". No such
    // shader was loaded, so creation returns -1 without raising an error.
    EXPECT_EQ(Call("fx_create", {Str("_filter_without_shader")}).val, -1);
}

TEST_F(LayerEffect, TheBuiltinsCheckTheirArguments)
{
    Load({Def("_filter_bare", R"({"name":"_filter_bare","type":"filter"})")}, {"_filter_bare_shader"});
    // Made before the table, because one of its rows passes this effect as an argument to get past
    // the first check and reach the second.
    m_effect = Call("fx_create", {Str("_filter_bare")});
    // Where a row breaks two rules, the expected text shows which check comes first:
    // fx_set_parameter gets a number instead of an effect and one argument too few, and reports
    // the count.
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"fx_create", {}, "fx_create() - wrong number of arguments"},
        {"fx_get_name", {R(3)}, "fx_get_name() - parameter should be an FX object"},
        {"fx_get_parameter", {R(3), Str("a")}, "fx_get_parameter() - first parameter should be an FX object"},
        {"fx_set_parameter", {R(3), Str("a")}, "fx_set_parameter() - wrong number of arguments"},
        {"fx_set_parameters", {NewPlainStruct(), NewPlainStruct()},
         "fx_set_parameters() - first parameter should be an FX object"},
        {"fx_set_parameters", {m_effect, R(2)}, "fx_set_parameters() - second parameter should be a parameter struct"},
        {"layer_set_fx", {R(0), R(1)}, "layer_set_fx() - second parameter should be an FX object"},
        {"layer_enable_fx", {R(0)}, "layer_enable_fx() - wrong number of arguments"},
        {"layer_clear_fx", {}, "layer_get_fx() - wrong number of arguments"},
    };
    for (Case& c : cases)
        EXPECT_EQ(ErrorOfCall(c.name, c.args), c.error) << c.name;
    // An unknown layer name raises no error here and is answered with 1.
    EXPECT_EQ(Call("layer_fx_is_enabled", {Str("no_such_layer")}).val, 1);
}

TEST_F(LayerEffect, AScriptEffectIsMadeByItsConstructorOnTheConstructorInstance)
{
    JS_RegisterInternalFunctions();
    // A script effect needs both parts: a script record named "qfl_Script_" plus the effect's
    // name, and a global of that name holding the constructor.
    Script_Add(new CScript("qfl_Script__effect_wave"));
    RValue constructorValue = NewNativeMethod(FXTestConstructor);
    // Marks the native method as a constructor, which NewNativeMethod is not told to do.
    constructorValue.pObj->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    g_pGlobal->SetMemberValue("_effect_wave", &constructorValue, 0);
    Load({Def("_effect_wave", R"({"name":"_effect_wave","type":"effect","parameters":[
        {"name":"speed","type":"float","elements":1,"default":2}]})")});
    // Init comes after Load and before the effect is made, the same order as at a game start.
    EffectsManager::Init();
    FXObject* object = FX_Create("_effect_wave");
    ASSERT_NE(object, nullptr);
    RValue keep = ObjectValue(object);
    // The constructor saw the manager's own instance as `other`, so script code in a constructor
    // has an instance to refer to even though no room is running.
    EXPECT_EQ(g_fxConstructedWith, EffectsManager::ConstructorInstance());
    EXPECT_EQ(TextOf(*FX_GetHostMember(object, "made")), "1");
    // The default of "speed" lands on the same struct the constructor filled, so "made" and
    // "speed" sit side by side.
    EXPECT_EQ(TextOf(*FX_GetHostMember(object, "speed")), "2");
    int32_t found = 0;
    // The made struct must also carry a "@@Dispose@@" member, which neither the test constructor
    // nor the description adds.
    EXPECT_NE(FX_FindMember(object->m_host, "@@Dispose@@", &found), nullptr);
    EXPECT_EQ(found, 1);
    // The prefix makes this an effect by the naming rule, but no global holds a constructor for
    // it, so the result is -1.
    EXPECT_EQ(Call("fx_create", {Str("effect_without_constructor")}).val, -1);
}

TEST_F(LayerEffect, GameStartGivesTemplateLayersTheirEffects)
{
    datafile::RoomEntry room;
    room.name = "rm_fx";
    // Has no effectType. Its name alone leads to the definition "_filter_glow", which has no FEDS
    // entry and so comes from the naming rule.
    datafile::RoomLayer glow;
    glow.name = "filter_glow", glow.id = 1, glow.type = 3;
    datafile::RoomLayer described;
    described.name = "described", described.id = 2, described.type = 3;
    described.effectType = "_filter_p";
    // Uses the same effect type as the layer before it but another layer type, and this decides
    // the single-layer switch: 1 for "described", 0 for "fx_layer".
    datafile::RoomLayer effectLayer;
    effectLayer.name = "fx_layer", effectLayer.id = 3, effectLayer.type = 6;
    effectLayer.effectType = "_filter_p";
    datafile::RoomLayer plain;
    plain.name = "plain", plain.id = 4, plain.type = 3;
    room.layers = {glow, described, effectLayer, plain};
    Load({Def("_filter_p", R"({"name":"_filter_p","type":"filter"})")}, {"_filter_p_shader", "_filter_glow_shader"},
         {room});
    // Effects are attached to the room templates by Init, not while the file loads.
    EffectsManager::Init();
    CRoom* templ = Room_Data(0);
    ASSERT_NE(templ, nullptr);
    struct Case
    {
        int32_t layer;
        const char* definition;
        int32_t single;
    } cases[] = {{1, "_filter_glow", 0}, {2, "_filter_p", 1}, {3, "_filter_p", 0}};
    for (const Case& c : cases)
    {
        CLayer* layer = Layer_GetFromID(templ, c.layer);
        ASSERT_TRUE(FX_IsEffect(&layer->effect)) << c.layer;
        auto* object = static_cast<FXObject*>(layer->effect.pObj);
        EXPECT_EQ(object->m_definition->name, c.definition) << c.layer;
        EXPECT_EQ(TextOf(*FX_GetHostMember(object, "qfAffectsSingleLayerOnly")), std::to_string(c.single)) << c.layer;
    }
    EXPECT_FALSE(FX_IsEffect(&Layer_GetFromID(templ, 4)->effect));
    // The ids are listed in layer order, and layer 4 is absent because it has no effect.
    EXPECT_EQ(templ->m_effectLayers, (std::vector<int32_t>{1, 2, 3}));

    // Running copies share the template's effect objects.
    for (int visit = 0; visit < 2; ++visit)
    {
        // The copy is built and cleared twice. The second round shows that clearing a running room
        // leaves the template's effects in place for the next visit.
        CRoom running;
        running.CreateFromTemplate(templ, false, false);
        EXPECT_EQ(Layer_GetFromID(&running, 1)->effect.pObj, Layer_GetFromID(templ, 1)->effect.pObj);
        EXPECT_EQ(running.m_effectLayers, templ->m_effectLayers);
        running.Clear();
    }
    // Init runs once per game start; game end takes the effects away.
    const QFLObject* first = Layer_GetFromID(templ, 1)->effect.pObj;
    // With no Shutdown in between, the second Init must leave the layer's effect as it is, hence
    // the comparison of object pointers.
    EffectsManager::Init();
    EXPECT_EQ(Layer_GetFromID(templ, 1)->effect.pObj, first);
    // Shutdown empties the templates too, removing both the layers' effects and the list of effect
    // layers.
    EffectsManager::Shutdown();
    EXPECT_FALSE(FX_IsEffect(&Layer_GetFromID(templ, 1)->effect));
    EXPECT_TRUE(templ->m_effectLayers.empty());
    EXPECT_FALSE(EffectsManager::IsInitialised());
}

TEST_F(LayerEffect, TheStepFollowsTheSwitchesAndStepsASharedObjectOncePerFrame)
{
    CRoom room;
    CLayer* a = Layer_Create(&room, 10, "a");
    CLayer* b = Layer_Create(&room, 20, "b");
    RValue host = NewPlainStruct();
    RValue step = NewNativeMethod(FXTestStep);
    host.pObj->SetMemberValue("step", &step, 0);
    // Declared before `effect` because the effect object keeps a pointer to it. Locals are
    // destroyed in reverse order, so the effect value goes first.
    FXDefinition definition;
    RValue effect = ObjectValue(new FXObject(host.pObj, &definition));
    for (CLayer* layer : {a, b})
    {
        FX_SetLayerEffect(layer, &effect);
        // Setting the effect and listing the layer are separate calls here, as this room was built
        // by hand and not from a template.
        room.AddEffectLayer(layer->id);
    }
    g_fxSteps = 0;
    EffectsManager::Step(&room);
    EXPECT_EQ(g_fxSteps, 1) << "shared by two layers, stepped once";
    EffectsManager::Step(&room);
    EXPECT_EQ(g_fxSteps, 2);

    // Off and on again within a frame: nothing changes. Off alone takes effect at the next step.
    a->effectToBeEnabled = false;
    a->effectToBeEnabled = true;
    EXPECT_TRUE(a->effectEnabled);
    b->effectToBeEnabled = false;
    EXPECT_TRUE(b->effectEnabled) << "the on flag follows only at the step";
    EffectsManager::Step(&room);
    EXPECT_FALSE(b->effectEnabled);
    EXPECT_TRUE(a->effectEnabled);
    // The count still rises from 2 to 3, because layer `a` is on and shares the object that `b` no
    // longer runs.
    EXPECT_EQ(g_fxSteps, 3);
    // Now `a` is on but hidden and `b` is visible but off. Each lacks one of the two conditions,
    // so the shared object is not stepped.
    a->visible = false;
    EffectsManager::Step(&room);
    EXPECT_EQ(g_fxSteps, 3) << "neither layer is both visible and on";
    // The counter moved with each of the four Step calls, including the last one, which stepped no
    // effect.
    EXPECT_EQ(EffectsManager::FrameCounter(), 4);
    // Clears the layers while `definition` still exists. `room` was declared first and is
    // destroyed last, so without this call its layers would still hold the effect after the
    // definition had gone.
    room.Clear();
}

// The expected values fit value × seconds / period with the whole part dropped and the sign kept:
// 2 × 0.75 / 1 = 1.5 gives 0.5, -2 gives -0.5, and 1 × 3 / 2 = 1.5 gives 0.5. A period of 0
// returns the value unchanged, so nothing is divided by zero.
TEST_F(LayerEffect, TimeModulation)
{
    struct Case
    {
        double value;
        float period;
        double seconds;
        double expected;
    } cases[] = {
        {2, 1, 0.75, 0.5}, {-2, 1, 0.75, -0.5}, {0, 1, 0.75, 0}, {2, 0, 0.75, 2}, {3.5, 0, 123.0, 3.5}, {1, 2, 3, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FX_TimeModulate(c.value, c.period, c.seconds), c.expected, 1e-12)
            << c.value << " " << c.period << " " << c.seconds;
}
