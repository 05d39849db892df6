// The instance, sequence and text element built-ins.
#include <gtest/gtest.h>

#include "LayerBuiltinTest.h"

#include "Code/Code_Method.h"

#include <string>
#include <vector>

using instancegame::kParent;
using layerbuiltins::LayerBuiltinTest;
using layerbuiltins::LayerNum;
using layerbuiltins::LayerRef;
using layerbuiltins::LayerTruth;
using layerbuiltins::RefIndexOf;
using layerbuiltins::RefTypeOf;

namespace
{
// Gives every test a layer, a sequence "seq_walk" of length 60 and a font, so that the text
// elements made with font 0 have one to refer to.
class LayerSequenceFunctions : public LayerBuiltinTest
{
  protected:
    void SetUp() override
    {
        LayerBuiltinTest::SetUp();
        m_layer = NewLayer(0, "Seq");
        m_sequence = NewSequence("seq_walk", 60);
        Font_Append(new CFont());
    }
    // A sequence element of the test sequence in the current room, and its instance.
    double NewElement()
    {
        return LayerNum(Call("layer_sequence_create", {LayerRef(m_layer), R(1), R(2), Str("seq_walk")}));
    }
    // Goes from the element's id to the running instance through instanceIndex. A missing element
    // gives nullptr, but the cast is unchecked, so the id must not belong to an element of another
    // kind.
    SequenceInstance* InstanceOf(double element)
    {
        auto* e = static_cast<CLayerSequenceElement*>(
            Layer_FindElement(&m_room, static_cast<int32_t>(element), nullptr));
        return e != nullptr ? SequenceManager::GetInstance(e->instanceIndex) : nullptr;
    }
    // Reads the bits that record which properties were set on the element. There is no null check
    // here: the id must be that of an existing sequence element.
    uint64_t MaskOf(double element)
    {
        return static_cast<CLayerSequenceElement*>(
                   Layer_FindElement(&m_room, static_cast<int32_t>(element), nullptr))
            ->overrideMask;
    }
    int32_t m_layer = -1;
    int32_t m_sequence = -1;
};

// What the sequence events saw.
std::vector<std::string>& LayerSequenceEvents()
{
    // The list lives as long as the program and is shared by all tests, so a test must clear it
    // before it relies on the contents.
    static std::vector<std::string> events;
    return events;
}
// Set by a test: the element the destroy event removes itself (with a neighbour).
double g_sequenceSelfRemoving = -1;
// These are globals because the event functions have a fixed signature, which leaves no way to
// hand them a test's own values.
double g_sequenceNeighbour = -1;
void LayerSequenceDestroyEvent(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    // The id is noted first, because the calls below remove the element and its instance, and self
    // must not be read after that.
    LayerSequenceEvents().push_back("destroy " + std::to_string(static_cast<SequenceInstance*>(self)->id));
    // This destroys the element whose destroy event is running. The nested call must not start the
    // event again, or the two would call each other without end.
    Call("layer_sequence_destroy", {R(g_sequenceSelfRemoving)});
    Call("layer_text_destroy", {R(g_sequenceNeighbour)});
}
void LayerSequenceCreateEvent(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    LayerSequenceEvents().push_back("create " + std::to_string(static_cast<SequenceInstance*>(self)->id));
}
void LayerSequenceCleanUpEvent(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    LayerSequenceEvents().push_back("clean up " + std::to_string(static_cast<SequenceInstance*>(self)->id));
}
} // namespace

TEST_F(LayerSequenceFunctions, CreatingFindsTheSequenceByNameObjectOrIndex)
{
    const double byName = NewElement();
    SequenceInstance* instance = InstanceOf(byName);
    // Stops the test here if there is no instance, since the lines below read through the pointer.
    ASSERT_NE(instance, nullptr) << "in the current room the instance is made at once";
    EXPECT_EQ(instance->sequence, m_sequence);
    EXPECT_EQ(LayerNum(Call("layer_sequence_get_x", {R(byName)})), 1);
    EXPECT_EQ(LayerNum(Call("layer_sequence_get_length", {R(byName)})), 60);
    const RValue object = Call("layer_sequence_get_sequence", {R(byName)});
    ASSERT_EQ(object.Kind(), VALUE_OBJECT);
    // The script gets the stored sequence object itself and not a copy, which is why the same
    // value can be passed back to create another element.
    EXPECT_EQ(object.pObj, SequenceManager::GetSequence(m_sequence));
    EXPECT_EQ(Call("layer_sequence_get_instance", {R(byName)}).pObj, instance);

    const double byObject = LayerNum(Call("layer_sequence_create", {LayerRef(m_layer), R(0), R(0), object}));
    const double byIndex =
        LayerNum(Call("layer_sequence_create", {LayerRef(m_layer), R(0), R(0), R(m_sequence)}));
    EXPECT_NE(InstanceOf(byObject), nullptr);
    EXPECT_NE(InstanceOf(byIndex), nullptr);
    // The argument is the index of the sequence, not the id of an instance or element. Three
    // elements play m_sequence by now; none plays the next index.
    EXPECT_TRUE(LayerTruth(Call("sequence_instance_exists", {R(m_sequence)})));
    EXPECT_FALSE(LayerTruth(Call("sequence_instance_exists", {R(m_sequence + 1)})));

    // Layers and elements are found without regard to letter case, but sequences are not, so
    // "SEQ_WALK" fails where "seq_walk" works.
    EXPECT_EQ(ErrorOfCall("layer_sequence_create", {LayerRef(m_layer), R(0), R(0), Str("SEQ_WALK")}),
              "layer_sequence_create() - couldn't find specified sequence\n")
        << "names match exactly";
    // Being an object is not enough: a plain struct is refused with the same message as an unknown
    // name.
    EXPECT_EQ(ErrorOfCall("layer_sequence_create", {LayerRef(m_layer), R(0), R(0), NewPlainStruct()}),
              "layer_sequence_create() - couldn't find specified sequence\n");
    EXPECT_EQ(ErrorOfCall("layer_sequence_create", {R(999), R(0), R(0), Str("seq_walk")}),
              "layer_sequence_create() - could not find specified layer in current room");
}

TEST_F(LayerSequenceFunctions, HeadPositionDirectionAndPlay)
{
    const double e = NewElement();
    SequenceInstance* i = InstanceOf(e);
    ASSERT_NE(i, nullptr);
    struct Case
    {
        double value;
        float head;
    };
    // The position is held between 0 and the length of 60, so -5 gives 0 and 1000 gives 60. The
    // end itself is allowed. lastHeadPosition moves along, which leaves no distance between the
    // two.
    for (const Case& c : {Case{-5, 0}, Case{1000, 60}, Case{12.5, 12.5f}})
    {
        Call("layer_sequence_headpos", {R(e), R(c.value)});
        EXPECT_EQ(i->headPosition, c.head) << c.value;
        EXPECT_EQ(i->lastHeadPosition, c.head) << c.value;
    }
    // This is bit 48, so the mask needs 64 bits all the way through; a 32-bit copy would lose it.
    EXPECT_EQ(MaskOf(e), 0x1000000000000ull);
    // The mask is cleared by hand because the earlier calls already set the bit. Without this, the
    // check below could not tell whether the repeated value set it again.
    static_cast<CLayerSequenceElement*>(Layer_FindElement(&m_room, static_cast<int32_t>(e), nullptr))
        ->overrideMask = 0;
    Call("layer_sequence_headpos", {R(e), R(12.5)});
    EXPECT_EQ(MaskOf(e), 0u) << "the value it already has leaves the mask alone";
    EXPECT_EQ(LayerNum(Call("layer_sequence_get_headpos", {R(e)})), 12.5);

    // Only the sign counts: -3 is stored as -1. 0.001 must give 1, so the sign is taken before any
    // rounding, which would make it 0 and keep the old direction.
    Call("layer_sequence_headdir", {R(e), R(-3)});
    EXPECT_EQ(i->headDirection, -1);
    Call("layer_sequence_headdir", {R(e), R(0)});
    EXPECT_EQ(i->headDirection, -1) << "0 keeps the direction";
    Call("layer_sequence_headdir", {R(e), R(0.001)});
    EXPECT_EQ(LayerNum(Call("layer_sequence_get_headdir", {R(e)})), 1);

    struct PlayCase
    {
        float direction;
        float head;
    };
    // Playing a finished instance starts it over from the end that its direction leaves from: 0
    // when going forward, and 59, one less than the length of 60, when going backward.
    for (const PlayCase& c : {PlayCase{-1, 59}, PlayCase{1, 0}})
    {
        Call("layer_sequence_pause", {R(e)});
        EXPECT_EQ(LayerNum(Call("layer_sequence_is_paused", {R(e)})), 1);
        // The fields are written directly to get a finished instance that stands in the middle, at
        // 30. A head that was not moved would then show up in either direction.
        i->headDirection = c.direction;
        i->headPosition = 30;
        i->finished = true;
        Call("layer_sequence_play", {R(e)});
        EXPECT_EQ(i->headPosition, c.head) << c.direction;
        EXPECT_EQ(i->lastHeadPosition, c.head) << c.direction;
        EXPECT_EQ(LayerNum(Call("layer_sequence_is_finished", {R(e)})), 0);
        EXPECT_EQ(LayerNum(Call("layer_sequence_is_paused", {R(e)})), 0);
    }
    Call("layer_sequence_speedscale", {R(e), R(-2.5)});
    EXPECT_EQ(LayerNum(Call("layer_sequence_get_speedscale", {R(e)})), -2.5) << "no limits";
}

TEST_F(LayerSequenceFunctions, PlacementSettersSetTheirMaskBitsAndReportBadElements)
{
    const double e = NewElement();
    struct Case
    {
        const char* setter;
        const char* getter;
        uint64_t bit;
    };
    // The two axes share a bit: x and y both set 0x4000, and both scales set 0x8000. The mask
    // alone can't tell which axis was changed.
    const Case cases[] = {{"layer_sequence_x", "layer_sequence_get_x", 0x4000},
                          {"layer_sequence_y", "layer_sequence_get_y", 0x4000},
                          {"layer_sequence_angle", "layer_sequence_get_angle", 0x100},
                          {"layer_sequence_xscale", "layer_sequence_get_xscale", 0x8000},
                          {"layer_sequence_yscale", "layer_sequence_get_yscale", 0x8000}};
    const double text = LayerNum(Call("layer_text_create", {LayerRef(m_layer), R(0), R(0), R(0), Str("t")}));
    for (const Case& c : cases)
    {
        // Cleared for each case, since y would otherwise find the shared bit already set by x and
        // pass without setting anything.
        static_cast<CLayerSequenceElement*>(Layer_FindElement(&m_room, static_cast<int32_t>(e), nullptr))
            ->overrideMask = 0;
        // The setter returns -1 even when it succeeds, so its result can't be used to detect an
        // error.
        EXPECT_EQ(LayerNum(Call(c.setter, {R(e), R(7)})), -1);
        EXPECT_EQ(LayerNum(Call(c.getter, {R(e)})), 7) << c.setter;
        EXPECT_EQ(MaskOf(e), c.bit) << c.setter;
        // Emptied so that the exact comparison below sees just this setter's message.
        ConsoleCapture::Text().clear();
        Call(c.setter, {R(text), R(1)});
        EXPECT_EQ(Console(), std::string(c.setter) + "() - invalid sequence element specified")
            << "no line end";
        EXPECT_EQ(LayerNum(Call(c.getter, {R(text)})), -1);
    }
    // A default-built value in place of the id simply counts as no element; no error is raised.
    EXPECT_EQ(LayerNum(Call("layer_sequence_exists", {LayerRef(m_layer), RValue()})), 0);
    EXPECT_EQ(LayerNum(Call("layer_sequence_exists", {LayerRef(m_layer), R(e)})), 1);
    EXPECT_EQ(LayerNum(Call("layer_sequence_exists", {LayerRef(m_layer), R(text)})), 0);
    EXPECT_EQ(LayerNum(Call("layer_sequence_get_headdir", {R(text)})), 1) << "its default";
}

TEST_F(LayerSequenceFunctions, DestroyRunsTheEventAndFindsTheElementAgainAfterIt)
{
    // The hooks are methods in the sequence's members.
    Sequence* sequence = SequenceManager::GetSequence(m_sequence);
    struct Hook
    {
        const char* member;
        const char* builtin; // the registry keeps the name
        void (*function)(RValue*, QFLObject*, QFLObject*, int32_t, RValue*);
    };
    const Hook hooks[] = {
        {"event_destroy", "test_sequence_destroy_event", LayerSequenceDestroyEvent},
        {"event_create", "test_sequence_create_event", LayerSequenceCreateEvent},
        {"event_clean_up", "test_sequence_clean_up_event", LayerSequenceCleanUpEvent},
    };
    for (const auto& [name, builtin, function] : hooks)
    {
        Code_Function_Add(builtin, function, 0);
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(builtin, &id));
        // The first argument is an object value with a null pointer, so the method is bound to no
        // one. The events then run with the sequence instance as self, which the casts in the
        // three functions depend on.
        RValue args[2];
        args[0].kind = VALUE_OBJECT;
        args[0].pObj = nullptr;
        args[1] = RValue::MakeReal(id);
        RValue method;
        F_Method(&method, nullptr, nullptr, 2, args);
        ASSERT_EQ(method.Kind(), VALUE_OBJECT);
        sequence->SetMemberValue(name, &method, 0);
    }
    LayerSequenceEvents().clear();

    // The element is made after the hooks are in place; made earlier, its create event would have
    // had nothing to run.
    const double e = NewElement();
    // Kept as a number, because the instance is gone by the time the checks below need its id.
    const int32_t instanceId = InstanceOf(e)->id;
    g_sequenceSelfRemoving = e; // the event removes the element itself, and a text element
    g_sequenceNeighbour =
        LayerNum(Call("layer_text_create", {LayerRef(m_layer), R(0), R(0), R(0), Str("n")}));
    const int32_t before = LayerById(m_layer)->elementCount;
    // The event removes this same element in the middle of the call, so a pointer fetched before
    // the event would dangle. The element has to be looked up again by id afterwards.
    Call("layer_sequence_destroy", {R(e)});
    // Each event appears once and in this order, although layer_sequence_destroy is called twice
    // for the element, once from inside the event.
    EXPECT_EQ(LayerSequenceEvents(), (std::vector<std::string>{"create " + std::to_string(instanceId),
                                                               "destroy " + std::to_string(instanceId),
                                                               "clean up " + std::to_string(instanceId)}));
    // Two fewer: the sequence element and its text neighbour. The nested removal must not be
    // counted a second time.
    EXPECT_EQ(LayerById(m_layer)->elementCount, before - 2);
    EXPECT_EQ(SequenceManager::GetInstance(instanceId), nullptr) << "the instance went with its element";
    // The room keeps its own list of sequence elements, which must not hold on to the one that was
    // deleted.
    EXPECT_TRUE(m_room.m_sequenceElements.empty());

    const double sprite = LayerNum(Call("layer_sprite_create", {LayerRef(m_layer), R(0), R(0), R(0)}));
    Call("layer_sequence_destroy", {R(sprite)});
    EXPECT_EQ(Layer_FindElement(&m_room, static_cast<int32_t>(sprite), nullptr), nullptr) << "any kind goes";
}

TEST_F(LayerSequenceFunctions, InstanceOfAnInstanceElement)
{
    Layer_AddInstance(&m_room, LayerById(m_layer), Make(100001, kParent));
    // The map goes from an instance's id to the layer element that holds it; the element has an id
    // of its own, and the built-in takes that one.
    const int32_t element = static_cast<CLayerElement*>(m_room.m_instanceMap.Find(100001))->id;
    const RValue ref = Call("layer_instance_get_instance", {R(element)});
    EXPECT_EQ(ref.Kind(), VALUE_REF);
    EXPECT_EQ(RefTypeOf(ref), layerbuiltins::kRefInstance);
    EXPECT_EQ(RefIndexOf(ref), 100001);
    const double text = LayerNum(Call("layer_text_create", {LayerRef(m_layer), R(0), R(0), R(0), Str("t")}));
    // An element of another kind gives -4 here, not the -1 that many of the other getters return.
    EXPECT_EQ(LayerNum(Call("layer_instance_get_instance", {R(text)})), -4);
}

TEST_F(LayerSequenceFunctions, TextItemsTheirFieldsAndAlignment)
{
    // SetUp already added one font, so this one can be used as font 1, and a stored index can be
    // told from 0.
    Font_Append(new CFont());
    const double t = LayerNum(Call("layer_text_create", {LayerRef(m_layer), R(3), R(4), R(1), Str("hello")}));
    EXPECT_EQ(TextOf(Call("layer_text_get_text", {R(t)})), "hello");
    const RValue f = Call("layer_text_get_font", {R(t)});
    EXPECT_EQ(RefTypeOf(f), layerbuiltins::kRefFont);
    EXPECT_EQ(RefIndexOf(f), 1);

    struct Case
    {
        const char* getter;
        double fallback;
    };
    // For text, the fallback of a missing element equals the starting value of a new one. The
    // blend is 16777215, or 0xFFFFFF, without the upper eight bits that sprites and backgrounds
    // have set.
    for (const Case& c :
         {Case{"layer_text_get_blend", 16777215}, Case{"layer_text_get_xscale", 1},
          Case{"layer_text_get_framew", -1}, Case{"layer_text_get_alpha", 1}, Case{"layer_text_get_wrap", 0}})
    {
        EXPECT_EQ(LayerNum(Call(c.getter, {R(t)})), c.fallback) << c.getter << " of a new text";
        EXPECT_EQ(LayerNum(Call(c.getter, {R(9999)})), c.fallback) << c.getter << " of no text";
    }

    EXPECT_EQ(LayerNum(Call("layer_text_text", {R(t), Str("bye")})), 0);
    EXPECT_EQ(TextOf(Call("layer_text_get_text", {R(t)})), "bye");
    // Both alignments are kept in one value. 0x1F2 is wider than the alignments read back below,
    // and after the later calls none of its extra bits may remain in either part: they must read 1
    // and 3.
    Call("layer_text_halign", {R(t), R(0x1F2)});
    Call("layer_text_valign", {R(t), R(0x3)});
    Call("layer_text_halign", {R(t), R(0x1)});
    const RValue h = Call("layer_text_get_halign", {R(t)});
    // The alignment comes back as a 32-bit integer value and not as a real.
    EXPECT_EQ(h.Kind(), VALUE_INT32);
    EXPECT_EQ(LayerNum(h), 1);
    EXPECT_EQ(LayerNum(Call("layer_text_get_valign", {R(t)})), 3) << "halign keeps the vertical bits";
    Call("layer_text_valign", {R(t), R(2)});
    EXPECT_EQ(LayerNum(Call("layer_text_get_halign", {R(t)})), 1) << "valign keeps the horizontal bits";

    auto* noFont = static_cast<CLayerTextElement*>(Layer_NewElement(LAYER_ELEMENT_TEXT));
    const int32_t plain = Layer_AddElement(&m_room, LayerById(m_layer), noFont, true);
    const RValue none = Call("layer_text_get_font", {R(plain)});
    EXPECT_EQ(RefTypeOf(none), layerbuiltins::kRefFont);
    // A text without a font still returns a font reference, whose index has all 32 bits set. The
    // cast makes the comparison hold whether the index is read as -1 or as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(RefIndexOf(none)), 0xFFFFFFFFu);

    // The message says layer_textitem_create although the call is layer_text_create, and the text
    // is compared exactly.
    EXPECT_EQ(ErrorOfCall("layer_text_create", {R(999), R(0), R(0), R(0), Str("")}),
              "layer_textitem_create() - could not find specified layer in current room\n");
}

TEST_F(LayerSequenceFunctions, TextIdsGoByTheFirstNameMatch)
{
    CLayer* layer = LayerById(m_layer);
    auto* sprite = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
    sprite->name = "label";
    Layer_AddElement(&m_room, layer, sprite, true);
    auto* text = static_cast<CLayerTextElement*>(Layer_NewElement(LAYER_ELEMENT_TEXT));
    text->name = "Label";
    Layer_AddElement(&m_room, layer, text, true);
    auto* other = static_cast<CLayerTextElement*>(Layer_NewElement(LAYER_ELEMENT_TEXT));
    other->name = "title";
    Layer_AddElement(&m_room, layer, other, true);
    // Elements are inserted at the front of the non-instance run: the newest first.
    EXPECT_EQ(LayerNum(Call("layer_text_get_id", {LayerRef(m_layer), Str("TITLE")})), other->id);
    // The list now runs "title", "Label", "label". The text comes before the sprite of the same
    // name, so the first match has the right kind.
    EXPECT_EQ(LayerNum(Call("layer_text_get_id", {LayerRef(m_layer), Str("label")})), text->id);
    Layer_MoveElement(&m_room, text, Layer_GetFromID(&m_room, NewLayer(5, "elsewhere")));
    Layer_MoveElement(&m_room, text, layer); // back, now before the sprite
    // The sprite must leave the list before it is linked in again. Unlinking does not delete it,
    // so the pointer stays usable, and a null predecessor puts it at the head.
    Layer_UnlinkElement(sprite);
    Layer_LinkElementAfter(layer, sprite, nullptr); // the sprite first
    EXPECT_EQ(LayerNum(Call("layer_text_get_id", {LayerRef(m_layer), Str("label")})), -1)
        << "the first match is a sprite element";
    // Existence goes by id and kind, so the text is still found although its name is now hidden
    // behind the sprite's.
    EXPECT_EQ(LayerNum(Call("layer_text_exists", {LayerRef(m_layer), R(text->id)})), 1);
    EXPECT_EQ(LayerNum(Call("layer_text_exists", {LayerRef(m_layer), R(sprite->id)})), 0);
}
