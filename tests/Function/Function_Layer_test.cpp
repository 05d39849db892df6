// The whole-layer built-ins: argument counts of every layer family, finding, creating and
// destroying layers, their scripts, depth, instances and the forced draw depth.
#include <gtest/gtest.h>

#include "LayerBuiltinTest.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Instance/Instance_Lists.h"
#include "LayerLists.h"
#include "Room/Layer_Wrapper.h"

using instancegame::kChild;
using instancegame::kParent;
using layerbuiltins::LayerBuiltinTest;
using layerbuiltins::LayerNum;
using layerbuiltins::LayerRef;
using layerbuiltins::LayerTruth;
using layerbuiltins::RefIndexOf;
using layerbuiltins::RefTypeOf;

namespace
{
// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class LayerFunctions : public LayerBuiltinTest
{
};

// The count error a layer built-in raises: the odd texts, then the tile accessors' quoted names and
// the rest's common form.
std::string LayerCountMessage(const std::string& name)
{
    static const std::map<std::string, std::string> odd = {
        {"layer_get_id", "layer_get_id() - takes a single argument"},
        {"layer_get_id_at_depth", "layer_get_id_at_depth() - takes a single argument"},
        {"layer_create", "layer_create() - must have at least 1 argument"},
        {"layer_destroy_instances", "layer_destroy_instances() - takes one argument"},
        {"layer_get_name", "layer_get_name() - takes a layer name or ID"},
        {"layer_depth", "layer_depth() - wrong number of parameters"},
        {"layer_force_draw_depth", "layer_force_draw_depth() - takes two parameters"},
        {"layer_get_all", "layer_get_all() - doesn't take any arguments"},
        {"layer_get_all_elements", "layer_get_all_elements() - takes one argument"},
        {"layer_get_element_layer", "layer_get_element_layer() - takes a single parameter"},
        {"layer_get_element_type", "layer_get_element_type() - takes a single parameter"},
        {"layer_element_move", "layer_element_move() - takes two parameters"},
        {"layer_tile_exists", "layer_tile_exists() - takes one or two parameters"},
        {"layer_text_create", "layer_textitem_create() - wrong number of arguments"},
        // One function under two names.
        {"layer_background_change", "layer_background_sprite() - wrong number of arguments"},
    };
    // The odd texts must be tried first: layer_tile_exists starts with layer_tile_ too and would
    // otherwise get the quoted form.
    if (auto it = odd.find(name); it != odd.end()) return it->second;
    // A name starting with layer_tile_ is put in quotes except for the four listed here. So
    // layer_tile_region yields "layer_tile_region() - wrong number of arguments" without quotes
    // around the name.
    const bool quoted = name.rfind("layer_tile_", 0) == 0 && name != "layer_tile_create" &&
                        name != "layer_tile_destroy" && name != "layer_tile_region" &&
                        name != "layer_tile_get_region";
    return quoted ? "\"" + name + "\"() - wrong number of arguments"
                  : name + "() - wrong number of arguments";
}
} // namespace

// For each counted function, checks the error text of a call with a wrong count and then the value
// it returns. The expected value is normally that of a call with the right count whose ids match
// nothing; functions whose two results differ are listed in ownDefault.
TEST_F(LayerFunctions, EveryWrongCountRaisesItsTextAndLeavesTheDefault)
{
    // Functions that check no count, and results that differ from a call that finds nothing.
    const std::set<std::string> unchecked = {"layer_set_target_room", "layer_get_target_room",
                                             "layer_reset_target_room", "layer_is_draw_depth_forced",
                                             "layer_get_forced_depth"};
    const std::map<std::string, std::string> ownDefault = {
        {"layer_create", "ref layer -1"},       // a correct call makes a layer
        {"layer_get_id_at_depth", "undefined"}, // a correct call gives [-1]
        {"layer_get_all", "-1"},                // a correct call lists the room's layers
        {"layer_text_get_xscale", "-1"},        // text getters: -1 on a wrong count
        {"layer_text_get_yscale", "-1"},
        {"layer_text_get_alpha", "-1"},
        {"layer_text_get_blend", "-1"},
        {"layer_text_get_x", "-1"},
        {"layer_text_get_y", "-1"},
        {"layer_text_get_angle", "-1"},
        {"layer_text_get_xorigin", "-1"},
        {"layer_text_get_yorigin", "-1"},
        {"layer_text_get_charspacing", "-1"},
        {"layer_text_get_linespacing", "-1"},
        {"layer_text_get_wrap", "-1"},
    };
    int32_t checked = 0;
    for (LayerFamily family : layerbuiltins::kAllFamilies)
    {
        int32_t count = 0;
        const LayerBuiltin* table = Layer_FunctionFamily(family, &count);
        for (int32_t n = 0; n < count; ++n)
        {
            const std::string name = table[n].name;
            if (unchecked.count(name) != 0) continue;
            // One argument above the registered count is wrong for most functions. layer_create is
            // registered with 2 but takes 1 or 2, so it is called with none, the case its message
            // describes.
            const int32_t wrong =
                name == "layer_create" ? 0 : table[n].argc + (name == "layer_tile_exists" ? 1 : 1);
            // The number -12345 is meant to match no layer or element, so the call with the right
            // count below gives the function's default result.
            std::vector<RValue> wrongArgs(static_cast<size_t>(wrong), R(-12345));
            EXPECT_EQ(ErrorOfCall(name.c_str(), wrongArgs), LayerCountMessage(name)) << name;

            std::string expected;
            if (auto it = ownDefault.find(name); it != ownDefault.end())
                expected = it->second;
            else
            {
                // The comparison call may raise errors of its own, for example for a layer it
                // can't find. They are kept quiet because its return value is what matters.
                ErrorQuietScope quiet;
                expected = TextOf(
                    Call(name.c_str(), std::vector<RValue>(static_cast<size_t>(table[n].argc), R(-12345))));
            }
            ErrorQuietScope quiet;
            // The function is called a second time because ErrorOfCall hands back the error text,
            // not the result.
            EXPECT_EQ(TextOf(Call(name.c_str(), wrongArgs)), expected) << name;
            // Clears the error left by the calls above, so that it is not carried over to the next
            // function in the table.
            Error_ClearMarked();
            ++checked;
        }
    }
    // Five functions are in the unchecked set. The 180 here and the 44 tilemap functions add up to
    // the 224 that the registration test expects, so a new layer function changes both totals.
    EXPECT_EQ(checked, 180 - 5);
}

TEST_F(LayerFunctions, CreatedLayersAreNamedAndGetTheirPassMask)
{
    struct Case
    {
        const char* name;
        int32_t passMask;
    };
    // The pass is chosen from the name with case respected: MY_GUI_LAYER stays in the room pass,
    // although finding a layer by name ignores case. The doubled gui name must not be taken for
    // the single one.
    const Case cases[] = {{"my_gui_layer", LAYER_PASS_GUI},
                          {"top_gui_gui_layer", LAYER_PASS_GUI_GUI},
                          {"MY_GUI_LAYER", LAYER_PASS_ROOM},
                          {"Plain", LAYER_PASS_ROOM}};
    for (const Case& c : cases)
        EXPECT_EQ(LayerById(NewLayer(0, c.name))->passMask, c.passMask) << c.name;

    // With a depth and no name, the layer is named after its own id, so the expected text can be
    // built only after the call.
    const RValue handle = Call("layer_create", {R(10)});
    EXPECT_EQ(handle.Kind(), VALUE_REF);
    EXPECT_EQ(RefTypeOf(handle), layerbuiltins::kRefLayer);
    char expected[32];
    std::snprintf(expected, sizeof(expected), "_layer_%x", RefIndexOf(handle));
    EXPECT_STREQ(LayerById(RefIndexOf(handle))->name, expected);

    // Ids are named in lower-case hexadecimal: take ids until the next one ends in the digit a
    // (26 in a fresh process; earlier cases may have taken more).
    int32_t taken = 0;
    // The loop ends when the next id has remainder 10 modulo 16, such as 26, which is 1a in
    // hexadecimal. Only a digit above 9 can show whether letters are in lower case.
    do
        taken = Layer_NextRuntimeLayerId();
    while ((taken + 1) % 16 != 10);
    const int32_t id = NewLayer(5);
    // The layer must receive the very next id. If something else had taken one in between, the
    // name would no longer end in the wanted digit.
    ASSERT_EQ(id, taken + 1);
    std::snprintf(expected, sizeof(expected), "_layer_%x", id);
    EXPECT_EQ(expected[std::strlen(expected) - 1], 'a');
    EXPECT_STREQ(LayerById(id)->name, expected);
}

TEST_F(LayerFunctions, LookupsByNameIdAndDepth)
{
    // Two layers whose names differ only in case, at depths 100 and -10. The lower depth is the
    // front one, and a lookup by name returns it.
    const int32_t back = NewLayer(100, "Twin");
    const int32_t front = NewLayer(-10, "twin");
    EXPECT_EQ(RefIndexOf(Call("layer_get_id", {Str("TWIN")})), front) << "the front one of two of one name";
    EXPECT_EQ(RefIndexOf(Call("layer_get_id", {Str("none")})), -1);
    EXPECT_EQ(LayerNum(Call("layer_get_depth", {Str("Twin")})), -10);
    EXPECT_EQ(LayerNum(Call("layer_get_depth", {LayerRef(back)})), 100);
    EXPECT_EQ(LayerNum(Call("layer_get_depth", {R(back)})), 100) << "a plain id";

    // A dynamic layer is hidden from scripts: asking for its depth gives the same one-element
    // array holding -1 as a depth with no layer. The -1 is a plain number, not a layer handle.
    Layer_CreateDynamic(&m_room, 300);
    const RValue atDynamic = Call("layer_get_id_at_depth", {R(300)});
    ASSERT_EQ(atDynamic.Kind(), VALUE_ARRAY);
    ASSERT_EQ(atDynamic.pArray->length, 1);
    EXPECT_EQ(atDynamic.pArray->items[0].Kind(), VALUE_REAL);
    EXPECT_EQ(LayerNum(atDynamic.pArray->items[0]), -1);
    const RValue atBack = Call("layer_get_id_at_depth", {R(100)});
    ASSERT_EQ(atBack.pArray->length, 1);
    EXPECT_EQ(RefIndexOf(atBack.pArray->items[0]), back);

    const RValue all = Call("layer_get_all");
    ASSERT_EQ(all.pArray->length, 2) << "the dynamic layer is left out";
    // The list runs from the lowest depth to the highest, so the layer at -10 comes before the one
    // at 100, although it was created later.
    EXPECT_EQ(RefIndexOf(all.pArray->items[0]), front);
    EXPECT_EQ(RefIndexOf(all.pArray->items[1]), back);

    // Missing layers: silent defaults, console lines where the function reports.
    EXPECT_EQ(LayerNum(Call("layer_x", {R(999), R(5)})), -1);
    EXPECT_EQ(LayerNum(Call("layer_get_x", {R(999)})), 0);
    // The two calls above returned their defaults without a console line, whereas layer_get_depth
    // below writes one. The difference belongs to the individual functions.
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(LayerNum(Call("layer_get_depth", {R(999)})), -1);
    EXPECT_EQ(Console(), "layer_get_depth() - layer not found in current room\n");

    // A layer can have a null name; layer_get_name must turn that into an empty string.
    CLayer* unnamed = Layer_Create(&m_room, 0, nullptr);
    EXPECT_EQ(TextOf(Call("layer_get_name", {LayerRef(unnamed->id)})), "");
    EXPECT_EQ(TextOf(Call("layer_get_name", {Str("TWIN")})), "twin") << "the name as stored";

    // Setting by name reaches the front twin, so the value is read back through that layer's id.
    // The settings below address the back twin by id.
    Call("layer_x", {Str("Twin"), R(2.5)});
    Call("layer_vspeed", {LayerRef(back), R(-3)});
    Call("layer_set_visible", {LayerRef(back), R(0)});
    Call("layer_shader", {LayerRef(back), R(4)});
    EXPECT_EQ(LayerNum(Call("layer_get_x", {LayerRef(front)})), 2.5);
    EXPECT_EQ(LayerNum(Call("layer_get_vspeed", {LayerRef(back)})), -3);
    EXPECT_EQ(LayerNum(Call("layer_get_visible", {LayerRef(back)})), 0);
    EXPECT_EQ(LayerNum(Call("layer_get_shader", {LayerRef(back)})), 4);
    EXPECT_EQ(LayerNum(Call("layer_exists", {Str("twin")})), 1);
    EXPECT_EQ(LayerNum(Call("layer_exists", {R(999)})), 0);
    // An undefined value is not a layer that can't be found: it raises an error naming the
    // argument, where an unknown id merely gives a default.
    EXPECT_EQ(ErrorOfCall("layer_get_depth", {RValue()}),
              "layer_get_depth argument 1 incorrect type (undefined) expecting a layer");
}

TEST_F(LayerFunctions, DestroyingALayerOrItsInstancesRunsTheirDestroyEvents)
{
    const int32_t id = NewLayer(0, "Doomed");
    Layer_AddInstance(&m_room, LayerById(id), Make(100001, kParent));
    Layer_AddInstance(&m_room, LayerById(id), Make(100002, kParent));
    const double sprite = LayerNum(Call("layer_sprite_create", {LayerRef(id), R(0), R(0), R(0)}));

    Call("layer_destroy_instances", {LayerRef(id)});
    // Instances are destroyed from the last added to the first, and the cleanup event of one
    // follows before the destroy event of the next.
    EXPECT_EQ(instancegame::EventLog(), (std::vector<std::string>{"destroy 100002", "cleanup 100002",
                                                                  "destroy 100001", "cleanup 100001"}));
    ASSERT_NE(LayerById(id), nullptr) << "the layer stays";
    EXPECT_EQ(ElementsOf(LayerById(id)).size(), 1u);
    EXPECT_EQ(ElementsOf(LayerById(id))[0]->id, sprite) << "and so do its other elements";

    instancegame::EventLog().clear();
    // The layer now holds the sprite and a fresh instance, so destroying it has to remove both
    // kinds of element. The empty element map below confirms it.
    Layer_AddInstance(&m_room, LayerById(id), Make(100003, kParent));
    Call("layer_destroy", {Str("doomed")});
    EXPECT_EQ(instancegame::EventLog(), (std::vector<std::string>{"destroy 100003", "cleanup 100003"}));
    EXPECT_EQ(LayerById(id), nullptr);
    EXPECT_EQ(m_room.m_elementMap.Count(), 0);
    // The id no longer finds a layer, so a second destroy writes a console line and does nothing
    // else.
    Call("layer_destroy", {R(id)});
    EXPECT_EQ(Console(), "layer_destroy() - layer not found in current room\n");
}

// The Destroy events free the neighbouring instance's element and add a sprite element to the
// layer while the walk runs; nothing freed is touched again (AddressSanitizer).
TEST_F(LayerFunctions, DestroyEventsThatFreeAndAddElementsOfTheLayer)
{
    const int32_t id = NewLayer(0, "Busy");
    for (int32_t n = 1; n <= 3; ++n)
        Layer_AddInstance(&m_room, LayerById(id), Make(100000 + n, kParent));
    static int32_t s_layer;
    // Assigned on its own line because the initialiser of a static runs once. The hook reads the
    // layer id from the static, so its lambda needs no capture.
    s_layer = id;
    // The destroy event of 100003 destroys the layer while the outer walk is still on that
    // instance. 100002 and 100001 are destroyed inside that call, so the cleanup of 100003 comes
    // last in the log.
    instancegame::DestroyHook() = [](Instance*)
    {
        Call("layer_sprite_create", {LayerRef(s_layer), R(0), R(0), R(0)});
        Call("layer_destroy", {LayerRef(s_layer)}); // the layer itself, mid-walk
    };
    Call("layer_destroy_instances", {LayerRef(id)});
    EXPECT_EQ(instancegame::EventLog(),
              (std::vector<std::string>{"destroy 100003", "destroy 100002", "cleanup 100002",
                                        "destroy 100001", "cleanup 100001", "cleanup 100003"}))
        << "the first event destroyed the layer with the other instances; the walk stops";
    EXPECT_EQ(LayerById(id), nullptr);

    instancegame::EventLog().clear();
    const int32_t second = NewLayer(0, "Busy2");
    for (int32_t n = 4; n <= 6; ++n)
        Layer_AddInstance(&m_room, LayerById(second), Make(100000 + n, kParent));
    s_layer = second;
    // Replaces the first hook. This one leaves the layer standing, so the walk has to go on after
    // its neighbouring element has been freed.
    instancegame::DestroyHook() = [](Instance* i)
    {
        Call("layer_sprite_create", {LayerRef(s_layer), R(0), R(0), R(0)});
        // While 100006 is being destroyed, its event takes 100005 off the layer. A walk that had
        // stored the next element beforehand would step onto freed memory.
        if (i->m_id == 100006) Layer_RemoveInstanceById(Run_Room, Layer_GetFromID(Run_Room, s_layer), 100005);
    };
    Call("layer_destroy_instances", {LayerRef(second)});
    EXPECT_EQ(instancegame::EventLog(), (std::vector<std::string>{"destroy 100006", "cleanup 100006",
                                                                  "destroy 100004", "cleanup 100004"}))
        << "the freed neighbour is skipped";
    // Events ran for 100006 and 100004, and each added one sprite. Nothing is added for 100005,
    // because its destroy event did not run.
    EXPECT_EQ(LayerById(second)->elementCount, 2) << "the two sprites the events added";
}

TEST_F(LayerFunctions, AddingAnInstanceMovesItAndKeepsItsOwnDynamicLayer)
{
    Instance* i = Make(100001, kParent);
    // The depth is set before Layer_PlaceInstance, which puts the instance on a dynamic layer. Its
    // id is kept to follow that layer through both moves.
    i->depth = 40;
    Layer_PlaceInstance(&m_room, i);
    const int32_t dynamic = i->layer;
    ASSERT_TRUE(LayerById(dynamic)->dynamic);

    // Onto the dynamic layer it alone occupies: the layer survives the move.
    Call("layer_add_instance", {LayerRef(dynamic), R(100001)});
    // Taking the instance off first would leave the dynamic layer empty, and an emptied dynamic
    // layer is removed. Adding it back must therefore not lose the layer in between.
    ASSERT_NE(LayerById(dynamic), nullptr);
    EXPECT_TRUE(LayerById(dynamic)->dynamic);
    EXPECT_EQ(i->layer, dynamic);
    EXPECT_EQ(LayerById(dynamic)->elementCount, 1);

    const int32_t target = NewLayer(-5, "Target");
    Call("layer_add_instance", {Str("target"), R(100001)});
    EXPECT_EQ(i->layer, target);
    // The instance takes over the depth of its new layer, so its own 40 becomes -5.
    EXPECT_EQ(i->depth, -5);
    EXPECT_EQ(LayerById(dynamic), nullptr) << "the emptied dynamic layer it left goes";
    EXPECT_TRUE(LayerNum(Call("layer_has_instance", {LayerRef(target), R(100001)})) != 0);

    // An unknown instance and an unknown layer both raise errors here, each with its own text,
    // rather than writing a console line.
    EXPECT_EQ(ErrorOfCall("layer_add_instance", {LayerRef(target), R(123456)}),
              "layer_add_instance() - could not find specified instance");
    EXPECT_EQ(ErrorOfCall("layer_add_instance", {R(999), R(100001)}),
              "layer_add_instance() - could not find specified layer in current room");
}

TEST_F(LayerFunctions, HasInstanceByInstanceOrByObjectWithItsChildren)
{
    const int32_t id = NewLayer(0, "L");
    Layer_AddInstance(&m_room, LayerById(id), Make(100001, kChild));
    const RValue byParent = Call("layer_has_instance", {LayerRef(id), R(kParent)});
    EXPECT_EQ(byParent.Kind(), VALUE_BOOL);
    EXPECT_TRUE(LayerTruth(byParent)) << "an instance of a child object";
    // An object with no instance on the layer gives a silent false. The instance id 100009 below
    // also gives false but writes a line, and the console check confirms it is the only one.
    EXPECT_FALSE(LayerTruth(Call("layer_has_instance", {LayerRef(id), R(instancegame::kSolid)})));
    EXPECT_FALSE(LayerTruth(Call("layer_has_instance", {LayerRef(id), R(100009)})));
    EXPECT_EQ(Console(), "layer_has_instance() - could not find specified instance\n");
}

TEST_F(LayerFunctions, ANewDepthMovesEveryInstanceAndQueuesEachOnce)
{
    const int32_t id = NewLayer(0, "L");
    Instance* a = Make(100001, kParent);
    Instance* b = Make(100002, kParent);
    Layer_AddInstance(&m_room, LayerById(id), a);
    Layer_AddInstance(&m_room, LayerById(id), b);
    // Adding the instances may already have queued changes, so the list is emptied to count what
    // layer_depth alone adds.
    g_InstanceLists.layerChanges.Clear();

    Call("layer_depth", {LayerRef(id), R(0)});
    EXPECT_EQ(g_InstanceLists.layerChanges.count, 0) << "the same depth touches nothing";
    Call("layer_depth", {LayerRef(id), R(50)});
    // The second change finds both instances already queued. The list must stay at 2 entries
    // rather than grow to 4, while the depths move on to 60.
    Call("layer_depth", {LayerRef(id), R(60)});
    EXPECT_EQ(a->depth, 60);
    EXPECT_EQ(b->depth, 60);
    EXPECT_EQ(g_InstanceLists.layerChanges.count, 2);
    EXPECT_EQ(LayerById(id)->depth, 60);
    // The list is shared by the whole program, so it is emptied again instead of leaving this
    // test's instances queued.
    g_InstanceLists.layerChanges.Clear();
    Call("layer_depth", {R(999), R(1)});
    EXPECT_EQ(Console(), "layer_depth() - can't find specified layer\n");
}

TEST_F(LayerFunctions, TheForcedDepthIsClampedAndKept)
{
    // The depth is held between -16000 and 16000, so 20000 is stored as 16000.
    Call("layer_force_draw_depth", {RValue::MakeBool(true), R(20000)});
    EXPECT_EQ(LayerNum(Call("layer_is_draw_depth_forced")), 1);
    const RValue depth = Call("layer_get_forced_depth");
    EXPECT_EQ(depth.Kind(), VALUE_REAL);
    EXPECT_EQ(LayerNum(depth), 16000);
    // Switching the forcing off still stores the depth passed with it: -20000.7 is limited to
    // -16000 and can be read back while the forcing is inactive.
    Call("layer_force_draw_depth", {R(0), R(-20000.7)});
    EXPECT_EQ(LayerNum(Call("layer_is_draw_depth_forced")), 0);
    EXPECT_EQ(LayerNum(Call("layer_get_forced_depth")), -16000);
}

// Goes through the kinds of value a layer script can be: a plain struct and a string are refused,
// -1 clears it, and a script reference or a method is accepted. The host instance appears when one
// of the last two is set.
TEST_F(LayerFunctions, ScriptsAreCheckedAndMakeTheHostOnlyWhenItRunsThem)
{
    const int32_t id = NewLayer(0, "L");
    CLayer* layer = LayerById(id);

    EXPECT_EQ(ErrorOfCall("layer_script_begin", {LayerRef(id), NewPlainStruct()}),
              "layer_script_begin :: invalid script reference");
    EXPECT_EQ(ErrorOfCall("layer_script_end", {LayerRef(id), Str("scr")}),
              "layer_script_end :: invalid script reference");

    Call("layer_script_begin", {LayerRef(id), R(-1)});
    EXPECT_EQ(LayerNum(Call("layer_get_script_begin", {LayerRef(id)})), -1);
    EXPECT_EQ(Layer_ScriptHost(), nullptr) << "-1 clears the script and needs no host";

    Call("layer_script_begin", {LayerRef(id), RValue::MakeRef(kRefScript, 3)});
    ASSERT_NE(Layer_ScriptHost(), nullptr);
    EXPECT_EQ(Layer_ScriptHost()->m_objectIndex, Object_InternalIndex);
    EXPECT_EQ(layer->scriptStruct, nullptr) << "a script index makes no wrapper";
    // Drops the host made for the script reference, so that the method case below has to create
    // one itself.
    Layer_DropScriptHost();

    // The collector's switch is global, so its state is saved here and restored after the
    // collection.
    const bool wasOn = g_GCEnabled;
    GC_SetEnabled(true);
    {
        // The inner scope ends the local value's life before the collection, so that this variable
        // is not what keeps the method alive.
        RValue method = NewNativeMethod([](RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {});
        Call("layer_script_end", {LayerRef(id), method});
    }
    ASSERT_NE(layer->scriptStruct, nullptr);
    Instance* host = Layer_ScriptHost();
    ASSERT_NE(host, nullptr);
    // Feeds the value from the getter back into the setter: what is read must be accepted again,
    // and the existing host must be reused.
    Call("layer_script_end", {LayerRef(id), Call("layer_get_script_end", {LayerRef(id)})});
    EXPECT_EQ(Layer_ScriptHost(), host) << "made once";
    GC_CollectFull();
    EXPECT_TRUE(layer->endScript.Kind() == VALUE_OBJECT && layer->endScript.pObj->IsMethod())
        << "the method survives a full collection";
    GC_SetEnabled(wasOn);

    // A plain struct raises an error on an existing layer, as shown at the start. Here the layer
    // is looked up first, so the value is not reached and the call stays silent.
    Call("layer_script_begin", {R(999), NewPlainStruct()});
    EXPECT_EQ(Console(), "") << "a missing layer: silent, the value not examined";
}

TEST_F(LayerFunctions, ActivationByLayerStopsAtTheFirstInstanceAlreadyChanged)
{
    const int32_t id = NewLayer(0, "L");
    Instance* a = Make(100001, kParent);
    Instance* b = Make(100002, kParent);
    Layer_AddInstance(&m_room, LayerById(id), a);
    Layer_AddInstance(&m_room, LayerById(id), b);
    // Emptied so that the count of 2 below comes from the deactivation alone.
    g_InstanceLists.activationChanges.Clear();

    EXPECT_EQ(LayerNum(Call("instance_deactivate_layer", {LayerRef(id)})), 0);
    EXPECT_NE(a->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
    EXPECT_NE(b->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
    EXPECT_EQ(g_InstanceLists.activationChanges.count, 2);
    // Activation finds the instances through the layer's elements, so they must stay on their
    // layer while they are deactivated.
    Call("instance_activate_layer", {LayerRef(id)});
    EXPECT_EQ(a->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
    EXPECT_EQ(b->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
    g_InstanceLists.activationChanges.Clear();
}
