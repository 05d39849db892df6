// A room's layers and elements: order, lookups, moves, destruction, pools, the target room, the
// layer's collector wrapper and effect descriptions; and instances on layers.
#include <gtest/gtest.h>

#include "InstanceGame.h"

#include <string>
#include <vector>

#include "Code/Code_GCPass.h"
#include "Code/Code_StrDup.h"
#include "ConsoleCapture.h"
#include "LayerLists.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Room/Layer_Wrapper.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Game.h"

using instancegame::InstanceTest;
using instancegame::kParent;

namespace
{

// Every test works on the inherited m_room with console output captured, so a test can compare the
// captured text as a whole.
class LayerTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        ConsoleCapture::Text().clear(); // the set-up's own lines
    }
    void TearDown() override
    {
        // The layers go first, so the room holds no elements by the time the base class takes down
        // the rest.
        m_room.ClearLayers();
        InstanceTest::TearDown();
    }

    // The cast holds because the record is asked for by the sprite type. Adding it to the layer
    // also gives it its id and its place in the element list.
    CLayerSpriteElement* AddSprite(CLayer* layer)
    {
        auto* e = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
        Layer_AddElement(&m_room, layer, e, false);
        return e;
    }
    // An instance of o_parent at a depth, placed on a layer by it.
    Instance* Placed(int32_t id, float depth)
    {
        // The depth has to be set before the placing call, which picks or makes the layer from it.
        Instance* i = Make(id, kParent);
        i->depth = depth;
        Layer_PlaceInstance(&m_room, i);
        return i;
    }

    // As a member it is constructed before SetUp runs, so it also catches the set-up's output,
    // which SetUp then clears.
    ConsoleCapture m_console;
};
} // namespace

TEST_F(LayerTest, LayersStayInDepthOrder)
{
    CLayer* a = Layer_Create(&m_room, 100, "a");
    CLayer* b = Layer_Create(&m_room, 50, "b");
    CLayer* c = Layer_Create(&m_room, 100, "c");
    // The list runs from the lowest depth to the highest, and a new layer goes after those already
    // at its depth: 50, then a and c in the order they were made.
    EXPECT_EQ(LayersOf(m_room), (std::vector<CLayer*>{b, a, c}));
    EXPECT_NE(a->id, c->id);

    CLayer* high = Layer_Create(&m_room, 200, "high");
    // A moved layer passes every layer already at its new depth, whichever side it comes from.
    // Here high starts at the end of the list, so it ends up ahead of a and c; low, starting at
    // the front, ends up behind them.
    Layer_SetDepth(&m_room, high, 100, false);
    EXPECT_EQ(LayersOf(m_room), (std::vector<CLayer*>{b, high, a, c})) << "from 200 it goes before the 100s";
    CLayer* low = Layer_Create(&m_room, 0, "low");
    Layer_SetDepth(&m_room, low, 100, false);
    EXPECT_EQ(LayersOf(m_room), (std::vector<CLayer*>{b, high, a, c, low})) << "from 0 it goes after them";

    // Names are matched without regard to case.
    EXPECT_EQ(Layer_FindByName(&m_room, "HIGH"), high);
    EXPECT_EQ(Layer_FindByName(&m_room, "none"), nullptr);
    // Four layers share depth 100 by now, and the first in list order is the answer.
    EXPECT_EQ(Layer_FindByDepth(&m_room, 100, false), high);
    // With true as the last argument only a dynamic layer counts. None of the four at depth 100 is
    // dynamic, so the result is null although the depth exists.
    EXPECT_EQ(Layer_FindByDepth(&m_room, 100, true), nullptr) << "the walk stops at the first deeper layer";
    CLayer* dynamic = Layer_CreateDynamic(&m_room, 300);
    EXPECT_EQ(Layer_FindByDepth(&m_room, 300, true), dynamic);
    // The depth must match exactly: 75 lies between the layers at 50 and 100 and finds neither.
    EXPECT_EQ(Layer_FindByDepth(&m_room, 75, false), nullptr);
    EXPECT_EQ(Layer_GetFromID(&m_room, a->id), a);
}

TEST_F(LayerTest, ElementsKeepInstancesFirstAndTheNewestSpriteNext)
{
    CLayer* layer = Layer_Create(&m_room, 0, "Background");
    EXPECT_STREQ(Layer_FindByName(&m_room, "BACKGROUND")->name, "Background");
    Instance* one = Make(100001, kParent);
    Instance* two = Make(100002, kParent);
    Layer_AddInstance(&m_room, layer, one);
    Layer_AddInstance(&m_room, layer, two);
    CLayerElement* a = AddSprite(layer);
    CLayerElement* b = AddSprite(layer);
    const std::vector<CLayerElement*> list = ElementsOf(layer);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->type, LAYER_ELEMENT_INSTANCE);
    EXPECT_EQ(list[1]->type, LAYER_ELEMENT_INSTANCE);
    // A new sprite goes ahead of the older sprites but behind the instances, so b comes before a
    // even though a was added first.
    EXPECT_EQ(list[2], b);
    EXPECT_EQ(list[3], a);
    EXPECT_EQ(b->id, a->id + 1);

    CLayer* found = nullptr;
    EXPECT_EQ(Layer_FindElement(&m_room, a->id, &found), a);
    EXPECT_EQ(found, layer);
    // A lookup leaves the element it found in the room's one-entry cache.
    EXPECT_EQ(m_room.m_elementCache, a);
    Layer_RemoveElement(&m_room, a->id, false, false);
    EXPECT_EQ(Layer_FindElement(&m_room, a->id, nullptr), nullptr);
    // Removal has to empty the cache as well. If it kept pointing at the removed element, the next
    // lookup of that id could return a record that is already back in its pool.
    EXPECT_EQ(m_room.m_elementCache, nullptr);
    EXPECT_EQ(layer->elementCount, 3);
}

TEST_F(LayerTest, DestroyingALayerDestroysItsInstancesOnce)
{
    CLayer* layer = Layer_Create(&m_room, 0, "Instances");
    const int32_t id = layer->id;
    Instance* one = Make(100001, kParent);
    Instance* two = Make(100002, kParent);
    Layer_AddInstance(&m_room, layer, one);
    Layer_AddInstance(&m_room, layer, two);
    AddSprite(layer);
    // The hook captures nothing, so the room and the layer id reach it through statics.
    static int32_t s_layerId;
    static CRoom* s_room;
    s_layerId = id;
    s_room = &m_room;
    // Each Destroy event asks again for the destruction of the layer that is already being
    // destroyed. The nested call must neither run the events a second time nor free the layer
    // under the outer call.
    instancegame::DestroyHook() = [](Instance*) { Layer_Destroy(s_room, s_layerId); };

    Layer_Destroy(&m_room, id);
    // Instances are added at the front of the list, so the one added last, 100002, is destroyed
    // first. Each id logs one destroy and one cleanup despite the nested calls.
    EXPECT_EQ(instancegame::EventLog(),
              (std::vector<std::string>{"destroy 100002", "cleanup 100002", "destroy 100001", "cleanup 100001"}));
    EXPECT_EQ(Layer_GetFromID(&m_room, id), nullptr);
    EXPECT_EQ(m_room.m_layerCount, 0);
    EXPECT_EQ(one->layer, -1);
    EXPECT_EQ(one->m_instanceFlags & INSTANCE_ON_LAYER, 0u);
    // Both id maps must be empty too, or a later lookup would reach a freed element.
    EXPECT_EQ(m_room.m_elementMap.Count(), 0);
    EXPECT_EQ(m_room.m_instanceMap.Count(), 0);
}

TEST_F(LayerTest, DestroyEventsMayFreeOtherElementsOfTheLayer)
{
    CLayer* layer = Layer_Create(&m_room, 0, "Instances");
    Layer_AddInstance(&m_room, layer, Make(100001, kParent));
    Layer_AddInstance(&m_room, layer, Make(100002, kParent));
    static CRoom* s_room;
    static int32_t s_layerId;
    s_room = &m_room;
    s_layerId = layer->id;
    // The first Destroy event removes the other instance's element before its turn comes.
    instancegame::DestroyHook() = [](Instance* i)
    {
        // 100002 stands at the front and is destroyed first, so the element removed here is that
        // of 100001, the next one in the list. A walk that had saved its next pointer before the
        // event would now follow a released element.
        const int32_t other = i->m_id == 100002 ? 100001 : 100002;
        Layer_RemoveInstanceById(s_room, Layer_GetFromID(s_room, s_layerId), other);
    };
    Layer_Destroy(&m_room, layer->id);
    // 100001 logs nothing: it was only taken off the layer, and an instance no longer on the layer
    // is not destroyed with it.
    EXPECT_EQ(instancegame::EventLog(), (std::vector<std::string>{"destroy 100002", "cleanup 100002"}));
    EXPECT_EQ(m_room.m_layerCount, 0);
}

TEST_F(LayerTest, AnElementOfUnknownKindStillLeavesItsLayer)
{
    CLayer* layer = Layer_Create(&m_room, 0, "L");
    CLayerElement* e = AddSprite(layer);
    // A type that no element kind uses makes the free call take its error path.
    e->type = 42;
    {
        ErrorQuietScope quiet;
        Layer_FreeElement(&m_room, layer, e, false);
        EXPECT_TRUE(Error_IsMarked());
    }
    Error_ClearMarked();
    EXPECT_EQ(layer->elementCount, 0);
    EXPECT_EQ(layer->firstElement, nullptr);
    // The failed free unlinks the element but does not give its record back, so e can still be
    // read here and the release is left to the test.
    EXPECT_EQ(Layer_FindElement(&m_room, e->id, nullptr), nullptr);
    // The release call gets nothing but the element, so the real type is put back first to lead
    // the record to the right pool.
    e->type = LAYER_ELEMENT_SPRITE;
    Layer_ReleaseElement(e);
}

TEST_F(LayerTest, FreedPoolsGiveBackTheBlocksNotInUseAndKeepTheRest)
{
    // Emptying and refilling the pools gives a known start, whatever earlier tests took from them,
    // so the exact counts below hold.
    Layer_FreePools();
    Layer_InitPools();
    ASSERT_EQ(Layer_PoolFreeCount(LAYER_ELEMENT_TEXT), 32);
    CLayerElement* held = Layer_NewElement(LAYER_ELEMENT_TEXT);
    const int64_t before = MemoryManager::TotalTracked();
    Layer_FreePools();
    EXPECT_LT(MemoryManager::TotalTracked(), before);
    EXPECT_FALSE(Layer_PoolsFilled());
    // No layer is in use, so the layer pool loses all its blocks, unlike the text pool with its
    // one held record.
    EXPECT_EQ(Layer_PoolFreeCount(LAYER_POOL_LAYERS), 0);
    // The block of the record in use stays with its other records: the record is still its own
    // memory (ASan) and goes back to its pool.
    EXPECT_EQ(Layer_PoolFreeCount(LAYER_ELEMENT_TEXT), 31);
    static_cast<CLayerTextElement*>(held)->x = 3;
    Layer_ReleaseElement(held);
    EXPECT_EQ(Layer_PoolFreeCount(LAYER_ELEMENT_TEXT), 32);
    Layer_FreePools();
    // With the held record returned, nothing in the block is in use, and this second call can free
    // it.
    EXPECT_EQ(Layer_PoolFreeCount(LAYER_ELEMENT_TEXT), 0);
    // The next use fills them again.
    CLayerElement* again = Layer_NewElement(LAYER_ELEMENT_TEXT);
    EXPECT_TRUE(Layer_PoolsFilled());
    EXPECT_EQ(Layer_PoolFreeCount(LAYER_ELEMENT_TEXT), 31);
    Layer_ReleaseElement(again);
}

TEST_F(LayerTest, PoolsHandOutResetRecordsAndDoubleTheirRefill)
{
    Layer_InitPools();
    std::vector<CLayerElement*> taken;
    // The pool is drained completely so that the next request is certain to cause a refill.
    while (Layer_PoolFreeCount(LAYER_ELEMENT_TEXT) > 0)
        taken.push_back(Layer_NewElement(LAYER_ELEMENT_TEXT));
    const int32_t refill = Layer_PoolRefillCount(LAYER_ELEMENT_TEXT);
    taken.push_back(Layer_NewElement(LAYER_ELEMENT_TEXT));
    // The refill adds the count read beforehand and hands one record out at once. With a count of
    // 32, for example, 31 stay free and the next refill would add 64.
    EXPECT_EQ(Layer_PoolFreeCount(LAYER_ELEMENT_TEXT), refill - 1);
    EXPECT_EQ(Layer_PoolRefillCount(LAYER_ELEMENT_TEXT), refill * 2);

    // The record changed here is the last one taken, so the loop below also releases it last.
    auto* text = static_cast<CLayerTextElement*>(taken.back());
    text->x = 5;
    text->font_index = 3;
    text->id = 77;
    for (CLayerElement* e : taken)
        Layer_ReleaseElement(e);
    auto* again = static_cast<CLayerTextElement*>(Layer_NewElement(LAYER_ELEMENT_TEXT));
    EXPECT_EQ(again, text) << "the last record freed is handed out first";
    // None of the values written above survive: a record from the pool comes with its defaults,
    // including -1 for the font, the id and the frame width.
    EXPECT_EQ(again->x, 0.0f);
    EXPECT_EQ(again->font_index, -1);
    EXPECT_EQ(again->id, -1);
    EXPECT_EQ(again->frame_width, -1.0f);
    EXPECT_EQ(again->type, LAYER_ELEMENT_TEXT);
    Layer_ReleaseElement(again);
}

TEST_F(LayerTest, TheTargetRoomIsAPersistentRunningCopyOrTheTemplate)
{
    EXPECT_EQ(Layer_GetTargetRoom(), &m_room);
    // An index without a room must still give a usable room, not null.
    Layer_SetTargetRoom(5);
    EXPECT_EQ(Layer_GetTargetRoom(), &m_room) << "no room 5: the current room";
    Layer_ResetTargetRoom();
    EXPECT_EQ(Layer_GetTargetRoom(), &m_room);
}

// ---- Instances on layers -------------------------------------------------------------------------

TEST_F(LayerTest, InstancesArePlacedByTruncatedDepth)
{
    // Truncation goes toward zero: 10.7 becomes 10 and -10.7 becomes -10, where rounding down
    // would give -11.
    Instance* up = Placed(100001, 10.7f);
    Instance* down = Placed(100002, -10.7f);
    const CLayer* a = Layer_GetFromID(&m_room, up->layer);
    const CLayer* b = Layer_GetFromID(&m_room, down->layer);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->depth, 10);
    EXPECT_EQ(b->depth, -10);
    EXPECT_TRUE(a->dynamic);
    // Placing also writes the layer's whole-number depth back to the instance, so the two agree.
    EXPECT_EQ(up->depth, 10.0f);
    EXPECT_EQ(Layer_GetInstanceLayerID(&m_room, 100001), a->id);

    // An instance placed by depth does not join a layer that is not dynamic, even at exactly its
    // own depth; it gets a new dynamic one there.
    CLayer* fixed = Layer_Create(&m_room, 100, "fixed");
    Instance* beside = Placed(100003, 100);
    CLayer* made = Layer_GetFromID(&m_room, beside->layer);
    ASSERT_NE(made, fixed);
    EXPECT_TRUE(made->dynamic);
    EXPECT_EQ(fixed->next, made) << "the new dynamic layer goes after the layer already at 100";
}

TEST_F(LayerTest, ADepthChangeMovesTheLayerOrThePlace)
{
    Instance* i = Placed(100001, 100);
    CLayer* layer = Layer_GetFromID(&m_room, i->layer);
    const int32_t id = layer->id;
    // Setting the depth alone moves nothing; the layer follows only in the update call.
    i->depth = 110;
    Layer_UpdateInstanceDepth(&m_room, i);
    EXPECT_EQ(i->layer, id) << "the sole instance carries its layer along";
    EXPECT_EQ(layer->depth, 110);

    // It is the same sole instance, but this step is 20 where the last one was 10. This time the
    // instance goes to another layer instead of taking its own along.
    i->depth = 130;
    Layer_UpdateInstanceDepth(&m_room, i);
    EXPECT_NE(i->layer, id);
    EXPECT_EQ(Layer_GetFromID(&m_room, id), nullptr) << "the emptied dynamic layer is destroyed";
    EXPECT_EQ(Layer_GetFromID(&m_room, i->layer)->depth, 130);
    EXPECT_EQ(m_room.m_layerCount, 1);
}

TEST_F(LayerTest, AttachingSetsTheLayerFlagsAndDetachingClearsThem)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
    };
    const Case cases[] = {
        {"plain", INSTANCE_ON_LAYER},
        {"hud_gui_layer", INSTANCE_ON_LAYER | INSTANCE_TREE_1},
        {"gui_gui_layer", INSTANCE_ON_LAYER | INSTANCE_TREE_1 | INSTANCE_TREE_2},
    };
    int32_t id = 100001;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLayer* layer = Layer_Create(&m_room, 0, c.name);
        // The longer name is tested first because gui_gui_layer also contains gui_layer and would
        // otherwise get the wrong mask. The mask is set before the instance is added, since
        // attaching is what sets the flags.
        layer->passMask = std::string(c.name).find("gui_gui_layer") != std::string::npos ? LAYER_PASS_GUI_GUI
                          : std::string(c.name).find("gui_layer") != std::string::npos   ? LAYER_PASS_GUI
                                                                                         : LAYER_PASS_ROOM;
        Instance* i = Make(id++, kParent);
        Layer_AddInstance(&m_room, layer, i);
        EXPECT_EQ(i->m_instanceFlags & (INSTANCE_ON_LAYER | INSTANCE_TREE_1 | INSTANCE_TREE_2), c.flags);
        EXPECT_EQ(i->layer, layer->id);
        Layer_RemoveInstance(&m_room, i);
        // Detaching clears all three flags at once, whichever of them the layer had set.
        EXPECT_EQ(i->m_instanceFlags & (INSTANCE_ON_LAYER | INSTANCE_TREE_1 | INSTANCE_TREE_2), 0u);
        EXPECT_EQ(i->layer, -1);
        EXPECT_EQ(layer->elementCount, 0);
    }
}

TEST_F(LayerTest, ADeactivatedInstanceGoesLast)
{
    CLayer* layer = Layer_Create(&m_room, 0, "L");
    Layer_AddInstance(&m_room, layer, Make(100001, kParent));
    AddSprite(layer);
    Instance* sleeping = Make(100002, kParent);
    // The flags are set before the add, because they decide at which end of the list the element
    // goes.
    sleeping->m_instanceFlags |= INSTANCE_DEACTIVATED | INSTANCE_IN_INACTIVE_LIST;
    Layer_AddInstance(&m_room, layer, sleeping);
    Layer_AddInstance(&m_room, layer, Make(100003, kParent));
    const std::vector<CLayerElement*> list = ElementsOf(layer);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(list[3])->instance, sleeping);
    // The order is now 100003, 100001, the sprite, 100002: active instances still go to the front
    // while the inactive one keeps the end.
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(list[0])->inst_id, 100003);

    sleeping->m_instanceFlags &= ~(INSTANCE_DEACTIVATED | INSTANCE_IN_INACTIVE_LIST);
    // Clearing the flags does not touch the list. This call moves the element to the front, ahead
    // of 100003, and the count stays at 4 because nothing is added.
    Layer_UpdateInstanceActivation(&m_room, sleeping);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(layer->firstElement)->instance, sleeping);
    EXPECT_EQ(layer->elementCount, 4);
}

TEST_F(LayerTest, BindingTakesTheInstanceFromAnotherElement)
{
    CLayer* first = Layer_Create(&m_room, 0, "first");
    CLayer* second = Layer_Create(&m_room, 10, "second");
    Instance* i = Make(100001, kParent);
    Layer_AddInstance(&m_room, first, i);
    // This element is built by hand and knows its instance only by id. Inserting puts it in the
    // layer's list; binding then finds the instance and fills in the pointer.
    auto* element = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
    element->id = Layer_NextElementId();
    element->inst_id = 100001;
    Layer_InsertElement(&m_room, second, element, false);
    Layer_BindInstanceElement(&m_room, second, element);
    EXPECT_EQ(element->instance, i);
    EXPECT_TRUE(element->setUp);
    EXPECT_EQ(i->layer, second->id);
    // Binding removes the old element, so the instance is never on two layers, and the id map now
    // leads to the new element.
    EXPECT_EQ(first->elementCount, 0);
    EXPECT_EQ(m_room.m_instanceMap.Find(100001), element);
    EXPECT_EQ(Layer_GetInstanceLayerID(&m_room, 100001), second->id);
}

TEST_F(LayerTest, MisuseIsReportedAndChangesNothing)
{
    CLayer* layer = Layer_Create(&m_room, 0, "L");
    CLayer* other = Layer_Create(&m_room, 5, "M");
    Instance* i = Make(100001, kParent);
    Layer_AddInstance(&m_room, layer, i);
    Layer_AddInstance(&m_room, layer, i);
    EXPECT_EQ(ConsoleCapture::Text(), "") << "an instance already on a layer is left alone quietly";

    Instance* twin = Make(100002, kParent);
    Layer_AddInstance(&m_room, layer, twin);
    // To reach the duplicate check the record must not be on a layer itself, yet carry an id whose
    // element belongs to another instance. A new instance that borrows the id of twin for one call
    // does both.
    Instance* impostor = new Instance(100003, kParent, true);
    m_room.AddInstance(impostor);
    impostor->m_id = 100002; // a different record under an id whose element is bound
    Layer_AddInstance(&m_room, other, impostor);
    impostor->m_id = 100003;
    EXPECT_EQ(ConsoleCapture::Text(), "Attempting to add instance 100002 multiple times to a layer\n");

    ConsoleCapture::Text().clear();
    // The instance is on layer, not on other. The mismatch is reported, and the element on the
    // real layer stays as it was.
    Layer_RemoveInstanceElement(&m_room, other, i);
    EXPECT_EQ(ConsoleCapture::Text(), "Layer system integrity compromised, instance 100001 not on layer " +
                             std::to_string(other->id) + "\n");
    EXPECT_EQ(i->layer, layer->id);
    EXPECT_EQ(layer->elementCount, 2);
}

// ---- Wrapper and support -------------------------------------------------------------------------

TEST_F(LayerTest, OnlyObjectValuesMakeTheWrapperAndItOutlivesItsLayer)
{
    CLayer* layer = Layer_Create(&m_room, 0, "L");
    const RValue index = RValue::MakeReal(3);
    // A script given as a number needs no wrapper; only an object value creates one.
    Layer_SetBeginScript(layer, &index);
    EXPECT_EQ(layer->scriptStruct, nullptr);

    RValue method;
    method.kind = VALUE_OBJECT;
    method.pObj = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_METHOD, false);
    Layer_SetBeginScript(layer, &method);
    LayerWrapper* wrapper = layer->scriptStruct;
    ASSERT_NE(wrapper, nullptr);
    Layer_SetEndScript(layer, &method);
    EXPECT_EQ(layer->scriptStruct, wrapper) << "a second method reuses the wrapper";
    EXPECT_EQ(wrapper->Layer(), layer);
    // The wrapper is a collector root for as long as its layer exists.
    EXPECT_TRUE(GC_IsRoot(wrapper));
    method = RValue();

    Layer_Destroy(&m_room, layer->id);
    // Destroying the layer clears the wrapper's pointer to it and ends its root status, but the
    // wrapper itself can still be used here.
    EXPECT_EQ(wrapper->Layer(), nullptr);
    EXPECT_FALSE(GC_IsRoot(wrapper));
    // One bit per slot: 4096 words of 32 bits cover the 131072 slots passed as the limit.
    uint32_t bitmap[4096] = {};
    wrapper->Mark(bitmap, 4096 * 32); // touches no layer
}

TEST_F(LayerTest, AnInvalidScriptReferenceIsAScriptError)
{
    CLayer* layer = Layer_Create(&m_room, 0, "L");
    const RValue undefined;
    {
        ErrorQuietScope quiet;
        Layer_SetBeginScript(layer, &undefined);
        EXPECT_TRUE(Error_IsMarked());
    }
    Error_ClearMarked();
    // The rejected value is not stored, and the script reference remains a real.
    EXPECT_EQ(layer->beginScript.Kind(), VALUE_REAL);
}

TEST_F(LayerTest, EffectDescriptionsCopyDeeply)
{
    CLayerEffectInfo source;
    source.name = VM_StrDup("_filter_x");
    source.paramCount = 3;
    source.effectParams = static_cast<CLayerEffectParam*>(MEM_ALLOC_ZERO(sizeof(CLayerEffectParam) * 3));
    // The 8 bytes hold the two floats that the count of 2 announces.
    source.effectParams[0] = {VM_StrDup("f"), LAYER_EFFECT_FLOAT, 2, MEM_ALLOC(8)};
    static_cast<float*>(source.effectParams[0].values)[0] = 1.5f;
    static_cast<float*>(source.effectParams[0].values)[1] = 2.5f;
    char** samplers = static_cast<char**>(MEM_ALLOC(sizeof(char*)));
    samplers[0] = VM_StrDup("tex");
    source.effectParams[1] = {VM_StrDup("s"), LAYER_EFFECT_SAMPLER, 1, samplers};
    // Type 7 is not a known one, so a copy cannot tell how large the three values are.
    source.effectParams[2] = {VM_StrDup("odd"), 7, 3, MEM_ALLOC(12)};
    source.singleLayerOnly = false;

    auto* copy = new CLayerEffectInfo();
    Layer_CopyEffectDesc(copy, &source);
    EXPECT_NE(copy->name, source.name);
    EXPECT_STREQ(copy->name, "_filter_x");
    EXPECT_FALSE(copy->singleLayerOnly);
    ASSERT_EQ(copy->paramCount, 3);
    EXPECT_NE(copy->effectParams[0].values, source.effectParams[0].values);
    EXPECT_EQ(static_cast<float*>(copy->effectParams[0].values)[1], 2.5f);
    // Sampler values are an array of strings, so a deep copy needs a new array and also a new
    // string for each entry. Sharing the strings would free them twice.
    char* const* copied = static_cast<char* const*>(copy->effectParams[1].values);
    EXPECT_NE(copied[0], samplers[0]);
    EXPECT_STREQ(copied[0], "tex");
    EXPECT_STREQ(copy->effectParams[2].name, "odd");
    EXPECT_EQ(copy->effectParams[2].type, 7);
    EXPECT_EQ(copy->effectParams[2].count, 0) << "no values of an unknown type";
    EXPECT_EQ(copy->effectParams[2].values, nullptr);
    Layer_FreeEffectDesc(copy);
    source.effectParams[2].type = LAYER_EFFECT_INT; // freed like 4-byte values
    // The record to be freed must be on the heap, and source is a local. The new record takes over
    // its pointers, and resetting source leaves one holder, so the memory is freed once.
    auto* owned = new CLayerEffectInfo(source);
    source = CLayerEffectInfo{};
    Layer_FreeEffectDesc(owned);
}

// ---- Room tables ---------------------------------------------------------------------------------

TEST_F(LayerTest, RoomTablesAddRoomsAndInstanceEntries)
{
    Room_ResetForLoad();
    EXPECT_EQ(Room_CountExisting(), 0);
    for (int i = 0; i < 12; ++i)
        Room_Add();
    // Indices follow one another from 0: the twelve rooms above took 0 to 11, and the new index
    // also ends the default name.
    EXPECT_EQ(Room_Add(), 12);
    EXPECT_STREQ(Room_GetName(12), "__newroom12");
    EXPECT_EQ(Room_CountExisting(), 13);
    std::vector<int32_t> indices;
    Room_ListIndices(&indices);
    EXPECT_EQ(indices.size(), 13u);

    CRoom* room = Room_Data(3);
    uint8_t record[ROOM_INSTANCE_RECORD_SIZE];
    RoomInstanceEntry loaded;
    loaded.x = 5;
    loaded.objectIndex = 2;
    Room_WriteInstanceEntry(record, loaded);
    // The entry points at a local array that the room does not own, as loaded entries do. Adding
    // an entry therefore has to copy it out before the room may free its entries.
    room->m_instanceEntries = {record};
    Room_SetNextInstanceId(100010);
    // The counter is raised before use, so 100010 gives 100011. The position is cut toward zero:
    // 12.9 becomes 12 and -3.5 becomes -3.
    EXPECT_EQ(room->AddInstanceEntry(1, 12.9f, -3.5f), 100011);
    ASSERT_EQ(room->m_instanceEntries.size(), 2u);
    EXPECT_NE(room->m_instanceEntries[0], record) << "the loaded entries are copied out first";
    EXPECT_EQ(Room_ReadInstanceEntry(room->m_instanceEntries[0]).x, 5);
    const RoomInstanceEntry added = Room_ReadInstanceEntry(room->m_instanceEntries[1]);
    EXPECT_EQ(added.x, 12);
    EXPECT_EQ(added.y, -3);
    EXPECT_EQ(added.objectIndex, 1);
    EXPECT_EQ(added.colour, 0xFFFFFFFFu);
    EXPECT_EQ(added.xscale, 1.0f);
    EXPECT_EQ(added.yscale, 1.0f);
    EXPECT_EQ(added.creationCode, -1);
    EXPECT_EQ(added.preCreationCode, -1);
    room->FreeInstanceEntries();
    EXPECT_EQ(room->m_instanceEntryCount, 0u);

    Room_ResetForLoad();
    EXPECT_EQ(Room_CountExisting(), 0);
}

TEST_F(LayerTest, TheRoomOrderHasNoNeighbourPastItsEnds)
{
    datafile::Writer w;
    datafile::Gen8Header header;
    // The order is written to a GEN8 chunk and parsed back, because Room_SetOrder takes the list
    // as the header parser delivers it.
    header.roomOrder = {4, 7, 9};
    w.GEN8(header);
    const std::vector<uint8_t> file = w.Finish();
    GameHeader parsed;
    DataFile data(file.data(), file.size());
    DataChunkWalk walk(data);
    DataChunk chunk;
    ASSERT_TRUE(walk.Next(&chunk));
    ASSERT_TRUE(Runner_ParseGameHeader(chunk, false, &parsed));
    Room_SetOrder(parsed.roomOrder);
    EXPECT_EQ(Room_First(), 4);
    EXPECT_EQ(Room_Last(), 9);
    EXPECT_EQ(Room_Previous(7), 4);
    EXPECT_EQ(Room_Previous(4), -1);
    // Room 5 is not in the order, so it has no neighbour on either side; the nearest index is not
    // used instead.
    EXPECT_EQ(Room_Previous(5), -1);
    EXPECT_EQ(Room_Next(7), 9);
    EXPECT_EQ(Room_Next(9), -1);
    EXPECT_EQ(Room_Next(5), -1);
    // An empty order must answer -1 everywhere, and setting it also drops the list parsed from
    // this test's local bytes.
    Room_SetOrder(DataList{});
    EXPECT_EQ(Room_First(), -1);
    EXPECT_EQ(Room_Last(), -1);
    EXPECT_EQ(Room_Previous(4), -1);
}

TEST_F(LayerTest, ATargetIndexGivesAPersistentRunningCopyElseTheTemplate)
{
    Room_ResetForLoad();
    Room_Add();
    Room_Add();
    // The flag is set on the template before the room starts, so the running copy begins as
    // persistent.
    Room_Data(1)->m_persistent = true;
    Layer_SetTargetRoom(0);
    EXPECT_EQ(Layer_GetTargetRoom(), Room_Data(0)) << "no running copy: the template";
    StartRoom(1, false);
    ASSERT_NE(Run_GetRunningRoom(1), nullptr);
    // With m_room current again, a correct answer for room 1 cannot come from the current room by
    // chance.
    Run_SetRoom(&m_room);
    Layer_SetTargetRoom(1);
    EXPECT_EQ(Layer_GetTargetRoom(), Run_GetRunningRoom(1));
    // The target index is not set again after this, so the flag is checked on each request and not
    // just when the target is chosen.
    Run_GetRunningRoom(1)->m_persistent = false;
    EXPECT_EQ(Layer_GetTargetRoom(), Room_Data(1)) << "a running copy that is not persistent is not the target";
    // The target index and the current room outlast a test, so both are put back before the rooms
    // added here are removed.
    Layer_ResetTargetRoom();
    EndGame();
    Run_SetRoom(&m_room);
    Room_ResetForLoad();
}
