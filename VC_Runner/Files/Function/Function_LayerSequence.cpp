// The instance, sequence and text element built-ins: sequence elements and the instances that play
// them, text items, and the instance of an instance element.
#include <iterator>

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_StrDup.h"
#include "Code/Code_String.h"
#include "Function/Function_Layer.h"
#include "Function/Function_LayerCommon.h"
#include "Function/Function_LayerFamilies.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"
#include "Font/Font_Main.h"

namespace
{
// Type tags carried by reference values. The instance tag is only put on results, the sequence tag
// is only used to read arguments, and the font tag is used both ways.
constexpr int32_t kSequenceRefInstance = 0x4000001;
constexpr int32_t kSequenceRefFont = 0x1000006;
constexpr int32_t kSequenceRefSequence = 0x1000009;
// Override-mask bits: what the element's own setters took over from the sequence.
constexpr uint64_t kSequenceOverridePosition = 0x4000;
// A setter only ever adds its bit to the mask; no function here takes one out again.
constexpr uint64_t kSequenceOverrideAngle = 0x100;
// Both scales share this bit, as x and y share the position bit. Setting just the x scale
// therefore marks the pair as taken over.
constexpr uint64_t kSequenceOverrideScale = 0x8000;
// This bit lies above the low 32, so the mask and any variable carrying it must stay 64 bits wide.
constexpr uint64_t kSequenceOverrideHead = 0x1000000000000ull;

// Wraps an object pointer as a script value, for the getters that return a sequence or its
// instance itself and not an id.
RValue LayerSequenceObject(QFLObject* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

// Null when argument 0 is not a sequence element of the target room.
CLayerSequenceElement* LayerSequenceElement(const RValue* args)
{
    return LayerFn_Element<CLayerSequenceElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_SEQUENCE);
}

// The element stores only the index of its playing instance, which is resolved anew on each call.
// Null means either that there is no such element or that it has no instance at present, and the
// callers cannot tell which.
SequenceInstance* LayerSequenceInstance(const RValue* args)
{
    const CLayerSequenceElement* e = LayerSequenceElement(args);
    return e != nullptr ? SequenceManager::GetInstance(e->instanceIndex) : nullptr;
}

CLayerTextElement* LayerSequenceText(const RValue* args)
{
    return LayerFn_Element<CLayerTextElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_TEXT);
}

// ---- Sequence elements ---------------------------------------------------------------------------

// The five element setters: a float field and its override bit; a bad element is reported.
void LayerSequencePlacement(RValue* result, int32_t argc, RValue* args, const char* name,
                            float CLayerSequenceElement::*field, uint64_t bit)
{
    // The result is -1 on success too, so scripts learn nothing from it.
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, name)) return;
    CLayerSequenceElement* e = LayerSequenceElement(args);
    if (e == nullptr)
    {
        // This is console output and not a script error, so the game carries on after a bad
        // element id.
        g_ConsoleOutput.Output("%s() - invalid sequence element specified", name);
        return;
    }
    // The pointer to member lets one body serve all five fields.
    e->*field = KQGetFloat(args, 1);
    // Value and bit belong together: the bit records that the field now comes from the script.
    // Storing the one without the other would leave the mask out of step with the field.
    e->overrideMask |= bit;
}

// Reads the element's own field, not the state of the playing instance. Unlike the setter, it says
// nothing about a missing element and just leaves -1.
void LayerSequenceElementGet(RValue* result, int32_t argc, RValue* args, const char* name,
                             float CLayerSequenceElement::*field)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, name)) return;
    if (const CLayerSequenceElement* e = LayerSequenceElement(args)) LayerFn_Real(result, e->*field);
}

// Defines a setter and its getter at once, so the two cannot end up on different fields. The name
// becomes part of both function names and both error texts.
#define LAYER_SEQUENCE_PLACEMENT(name, field, bit)                                                           \
    void F_LayerSequence_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)          \
    {                                                                                                        \
        LayerSequencePlacement(result, argc, args, "layer_sequence_" #name, &CLayerSequenceElement::field,   \
                               bit);                                                                         \
    }                                                                                                        \
    void F_LayerSequence_get_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)      \
    {                                                                                                        \
        LayerSequenceElementGet(result, argc, args, "layer_sequence_get_" #name,                             \
                                &CLayerSequenceElement::field);                                              \
    }
// angle, xscale and yscale map to the image_ fields of the element; x and y keep their names.
LAYER_SEQUENCE_PLACEMENT(x, x, kSequenceOverridePosition)
LAYER_SEQUENCE_PLACEMENT(y, y, kSequenceOverridePosition)
LAYER_SEQUENCE_PLACEMENT(angle, image_angle, kSequenceOverrideAngle)
LAYER_SEQUENCE_PLACEMENT(xscale, image_xscale, kSequenceOverrideScale)
LAYER_SEQUENCE_PLACEMENT(yscale, image_yscale, kSequenceOverrideScale)
#undef LAYER_SEQUENCE_PLACEMENT

void F_LayerSequence_headpos(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Moves the playhead of the element's instance. Nothing happens, and no error is raised, when
    // the element or its instance is missing.
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_sequence_headpos")) return;
    CLayerSequenceElement* e = LayerSequenceElement(args);
    SequenceInstance* instance = e != nullptr ? SequenceManager::GetInstance(e->instanceIndex) : nullptr;
    if (instance == nullptr) return;
    const float value = KQGetFloat(args, 1);
    // The position is limited to 0 up to the sequence's length, the length included. For a length
    // of 30, a value of 50 becomes 30 and -5 becomes 0. If the sequence cannot be found, only the
    // lower limit applies.
    float p = value > 0 ? value : 0; // NaN gives 0 too
    if (const Sequence* sequence = SequenceManager::GetSequence(instance->sequence))
        if (p > sequence->length) p = sequence->length;
    // When both positions already hold the value, the function leaves before setting the override
    // bit, so a call that changes nothing does not claim the head.
    if (p == instance->headPosition && p == instance->lastHeadPosition) return;
    // Both positions move together, so after the jump the previous position does not still point
    // to where the head used to be.
    instance->headPosition = instance->lastHeadPosition = p;
    // The head position lives on the instance, but its override bit lives on the element, which is
    // why both had to be looked up here.
    e->overrideMask |= kSequenceOverrideHead;
}

// Only the sign counts: 2.5 sets 1 and -0.1 sets -1. Zero and NaN match neither test and leave the
// direction as it was.
void F_LayerSequence_headdir(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_sequence_headdir")) return;
    SequenceInstance* instance = LayerSequenceInstance(args);
    if (instance == nullptr) return;
    const float d = KQGetFloat(args, 1);
    if (d > 0)
        instance->headDirection = 1;
    else if (d < 0)
        instance->headDirection = -1;
}

// The factor is stored as given, without limits, and no override bit is set for it.
void F_LayerSequence_speedscale(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_sequence_speedscale")) return;
    if (SequenceInstance* instance = LayerSequenceInstance(args)) instance->speedScale = KQGetFloat(args, 1);
}

void F_LayerSequence_pause(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_sequence_pause")) return;
    SequenceInstance_Pause(LayerSequenceInstance(args));
}

// Playing a finished sequence restarts it from the end it starts from in its direction.
void F_LayerSequence_play(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_sequence_play")) return;
    SequenceInstance* instance = LayerSequenceInstance(args);
    if (instance == nullptr) return;
    // Resuming comes first and applies to finished and unfinished sequences alike. One that was
    // merely paused returns on the next line and goes on from where its head was.
    SequenceInstance_Resume(instance);
    if (!instance->finished) return;
    // A backward sequence starts at its last frame, so a length of 60 puts the head at 59; a
    // forward one starts at 0. If the sequence cannot be found, a backward head stays where it is.
    if (instance->headDirection < 0)
    {
        if (const Sequence* sequence = SequenceManager::GetSequence(instance->sequence))
            instance->headPosition = instance->lastHeadPosition = sequence->length - 1;
    }
    else
        instance->headPosition = instance->lastHeadPosition = 0;
    // Cleared in either direction and only after the head has moved, so the instance is no longer
    // finished once it is back at its start.
    instance->finished = false;
}

// A getter of the element's sequence instance (default -1, or `fallback`).
template <typename Read>
void LayerSequenceInstanceGet(RValue* result, int32_t argc, RValue* args, const char* name, double fallback,
                              Read read)
{
    // The fallback is stored before any check, and `read` is called only with an existing
    // instance, so the lambdas below need no null test. Wrong count, missing element and missing
    // instance all give the fallback.
    LayerFn_Real(result, fallback);
    if (!LayerFn_Argc(argc, 1, name)) return;
    if (SequenceInstance* instance = LayerSequenceInstance(args)) read(instance);
}

// The position comes from the instance, so it follows playback and is not just the value last set
// by layer_sequence_headpos.
void F_LayerSequence_get_headpos(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerSequenceInstanceGet(result, argc, args, "layer_sequence_get_headpos", -1,
                             [&](SequenceInstance* i) { LayerFn_Real(result, i->headPosition); });
}

// The fallback is 1 here, so a missing instance looks the same as one playing forward.
void F_LayerSequence_get_headdir(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerSequenceInstanceGet(result, argc, args, "layer_sequence_get_headdir", 1,
                             [&](SequenceInstance* i) { LayerFn_Real(result, i->headDirection); });
}

void F_LayerSequence_get_speedscale(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerSequenceInstanceGet(result, argc, args, "layer_sequence_get_speedscale", -1,
                             [&](SequenceInstance* i) { LayerFn_Real(result, i->speedScale); });
}

// There are three answers: 1 or 0 for an existing instance, and -1 when there is none. A script
// testing only for zero would take -1 as paused.
void F_LayerSequence_is_paused(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerSequenceInstanceGet(result, argc, args, "layer_sequence_is_paused", -1,
                             [&](SequenceInstance* i) { LayerFn_Real(result, i->paused ? 1 : 0); });
}

// As with is_paused, -1 means there is no instance to ask and not that playback is over.
void F_LayerSequence_is_finished(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerSequenceInstanceGet(result, argc, args, "layer_sequence_is_finished", -1,
                             [&](SequenceInstance* i) { LayerFn_Real(result, i->finished ? 1 : 0); });
}

// The length belongs to the sequence, not to the instance, hence the second lookup. If that fails,
// -1 stays.
void F_LayerSequence_get_length(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerSequenceInstanceGet(result, argc, args, "layer_sequence_get_length", -1,
                             [&](SequenceInstance* i)
                             {
                                 if (const Sequence* s = SequenceManager::GetSequence(i->sequence))
                                     LayerFn_Real(result, s->length);
                             });
}

// Returns the sequence object itself, so a script that changes it changes what other instances of
// the same sequence use.
void F_LayerSequence_get_sequence(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerSequenceInstanceGet(result, argc, args, "layer_sequence_get_sequence", -1,
                             [&](SequenceInstance* i)
                             {
                                 if (Sequence* s = SequenceManager::GetSequence(i->sequence))
                                     *result = LayerSequenceObject(s);
                             });
}

// Returns the live instance object, not a copy or an index.
void F_LayerSequence_get_instance(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerSequenceInstanceGet(result, argc, args, "layer_sequence_get_instance", -1,
                             [&](SequenceInstance* i) { *result = LayerSequenceObject(i); });
}

// The sequence argument i: a name, a sequence object, or a sequence reference or index.
Sequence* LayerSequenceArgument(const RValue* args, int32_t i)
{
    // Names are looked up first, because a string must not reach the numeric conversion at the
    // end. A null from any of the three routes is for the caller to report.
    if (args[i].Kind() == VALUE_STRING) return SequenceManager::FindSequence(KQGetString(args, i));
    if (args[i].Kind() == VALUE_OBJECT)
    {
        // Only a sequence of the table: a free-standing one (a sprite's frames) has no index.
        if (!SequenceManager::IsSequence(args[i].pObj)) return nullptr;
        // Valid only after IsSequence has accepted the object. Comparing the table entry at its
        // index with the object itself proves that it really is the one registered there; an
        // object merely carrying the same index is refused.
        auto* sequence = static_cast<Sequence*>(args[i].pObj);
        return SequenceManager::GetSequence(sequence->index) == sequence ? sequence : nullptr;
    }
    // All other kinds of value end here and are read as a reference or plain index, bounded by the
    // capacity of the sequence table. GetSequence may still find that slot empty and give null.
    const int32_t index =
        KQGetRef(args, i, kSequenceRefSequence, SequenceManager::SequenceCapacity(), nullptr, false, false);
    return SequenceManager::GetSequence(index);
}

void F_LayerSequence_create(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Arguments are the layer, x, y and the sequence. Returns the id of the new element, or -1
    // after an error.
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 4, "layer_sequence_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerFn_FindLayer(room, args, 0);
    if (layer == nullptr)
    {
        KQError("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    // Layer and sequence are both resolved before the element is allocated, so neither error path
    // leaves an unused element behind.
    const Sequence* sequence = LayerSequenceArgument(args, 3);
    if (sequence == nullptr)
    {
        KQError("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    CLayerSequenceElement* e = Layer_NewSequenceElement();
    e->x = KQGetFloat(args, 1);
    e->y = KQGetFloat(args, 2);
    // The element remembers the sequence by index, which is why LayerSequenceArgument accepts only
    // sequences of the table. No instance is created in this function.
    e->seq_id = sequence->index;
    // Placed only after position and sequence are set, since the set-up done on placing needs
    // them.
    LayerFn_Real(result, LayerFn_PlaceNewElement(room, layer, e));
}

// The instance's destroy event may already remove the element (or others): the element is looked
// up again by its id afterwards.
void F_LayerSequence_destroy(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_sequence_destroy")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    // The id is read up front and kept as a plain number, because the element pointer may be
    // dangling once the destroy event has run.
    const int32_t id = KQGetInt32(args, 0);
    // The event is performed while the element still exists, so its handlers can still reach it.
    // An id that is not a sequence element skips the event but still goes on to the removal.
    if (CLayerSequenceElement* e = LayerSequenceElement(args))
        SequenceInstance_PerformEvent(nullptr, SequenceManager::GetInstance(e->instanceIndex),
                                      SEQUENCE_EVENT_DESTROY);
    // Works from the id alone; the pointer from the block above must not be used here.
    Layer_RemoveElement(room, id, true, false);
}

void F_LayerSequence_exists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 2, "layer_sequence_exists")) return;
    // Undefined is answered with 0 before the id is read, so asking about a variable never given
    // an element does not reach the integer conversion.
    if (args[1].Kind() == VALUE_UNDEFINED) return;
    // The element must be on the given layer. A sequence element elsewhere in the room, or an
    // element of another kind with that id, gives 0.
    const CLayer* layer = LayerFn_FindLayer(Layer_GetTargetRoom(), args, 0);
    const CLayerElement* e = LayerFn_FirstElementWithId(layer, KQGetInt32(args, 1));
    LayerFn_Real(result, e != nullptr && e->type == LAYER_ELEMENT_SEQUENCE ? 1 : 0);
}

// Tells whether some sequence element of the target room uses the given sequence index. It
// compares that index with seq_id, not with the index of a playing instance. The answer is a bool
// value where the other tests here return a real.
void F_SequenceInstanceExists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = RValue::MakeBool(false);
    if (!LayerFn_Argc(argc, 1, "sequence_instance_exists")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    const int32_t sequence = KQGetInt32(args, 0);
    // The room keeps the ids of its sequence elements in a list, so the layers need not be walked.
    for (int32_t id : room->m_sequenceElements)
    {
        // An id in the list may no longer lead to a sequence element, so both null and kind are
        // checked before the cast. The first match ends the search.
        const CLayerElement* e = Layer_FindElement(room, id, nullptr);
        if (e != nullptr && e->type == LAYER_ELEMENT_SEQUENCE &&
            static_cast<const CLayerSequenceElement*>(e)->seq_id == sequence)
        {
            *result = RValue::MakeBool(true);
            return;
        }
    }
}

// Gives the instance behind an instance element as a typed reference, or -4 if there is no such
// element. The instance id is returned as stored; whether that instance still exists is not
// checked.
void F_LayerInstanceGetInstance(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -4);
    if (!LayerFn_Argc(argc, 1, "layer_instance_get_instance")) return;
    if (const auto* e =
            LayerFn_Element<CLayerInstanceElement>(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_INSTANCE))
        *result = RValue::MakeRef(kSequenceRefInstance, e->inst_id);
}

// ---- Text elements -------------------------------------------------------------------------------

int32_t LayerSequenceFontArgument(const RValue* args, int32_t i)
{
    // Unlike the sequence lookup, this one also passes the table of fonts along with their number.
    return KQGetRef(args, i, kSequenceRefFont, g_NumberOfFonts, reinterpret_cast<void* const*>(g_Fonts),
                    false, false);
}

// Gives the element its own copy of the text; a null text is stored as an empty string. The
// element owns the copy, and the next call of this function frees it.
void LayerSequenceReplaceText(CLayerTextElement* e, const char* text)
{
    // The copy is made before the old text is freed, so passing in the element's present text
    // works too.
    char* copy = VM_StrDup(text != nullptr ? text : "");
    // Text that lies inside the loaded game data was never allocated on its own, and freeing it
    // would corrupt the heap. Only text outside that data is released.
    if (e->text != nullptr && !WAD_Contains(e->text)) VM_Free(const_cast<char*>(e->text));
    e->text = copy;
}

// Arguments are the layer, x, y, the font and the text. Returns the id of the new element, or -1
// after an error.
void F_LayerText_create(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 5, "layer_textitem_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerFn_FindLayer(room, args, 0);
    if (layer == nullptr)
    {
        KQError("layer_textitem_create() - could not find specified layer in current room\n");
        return;
    }
    auto* e = static_cast<CLayerTextElement*>(Layer_NewElement(LAYER_ELEMENT_TEXT));
    e->font_index = LayerSequenceFontArgument(args, 3);
    e->x = KQGetFloat(args, 1);
    e->y = KQGetFloat(args, 2);
    // Goes through the same replacement as layer_text_text, so the element owns its text from the
    // start and a later change can free it.
    LayerSequenceReplaceText(e, KQGetString(args, 4));
    LayerFn_Real(result, LayerFn_PlaceNewElement(room, layer, e));
}

// Any element id is passed on for removal, without a check that it is a text element. The result
// is -1 in each case.
void F_LayerText_destroy(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (LayerFn_Argc(argc, 1, "layer_text_destroy")) LayerFn_RemoveElement(Layer_GetTargetRoom(), args, 0);
}

// Looks on the given layer only and answers 1 just for a text element; the default of 0 also
// covers a wrong count.
void F_LayerText_exists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 2, "layer_text_exists")) return;
    const CLayer* layer = LayerFn_FindLayer(Layer_GetTargetRoom(), args, 0);
    const CLayerElement* e = LayerFn_FirstElementWithId(layer, KQGetInt32(args, 1));
    LayerFn_Real(result, e != nullptr && e->type == LAYER_ELEMENT_TEXT ? 1 : 0);
}

void F_LayerText_get_id(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_text_get_id")) return;
    const CLayer* layer = LayerFn_FindLayer(Layer_GetTargetRoom(), args, 0);
    const CLayerElement* e = LayerFn_FirstElementNamed(layer, KQGetString(args, 1));
    // Only the first element of that name is tested. If it is of another kind the result stays -1,
    // even if a text element of the same name comes later.
    if (e != nullptr && e->type == LAYER_ELEMENT_TEXT) LayerFn_Real(result, e->id);
}

// As with the background and sprite setters, the type of the field selects the overload and with
// it the conversion of the script value.
void LayerTextStore(float* field, const RValue* args)
{
    *field = KQGetFloat(args, 1);
}
void LayerTextStore(int32_t* field, const RValue* args)
{
    *field = KQGetInt32(args, 1);
}
void LayerTextStore(bool* field, const RValue* args)
{
    *field = KQGetBool(args, 1);
}
// These overloads return whole script values and not plain doubles, so the getter macro can assign
// the result directly.
RValue LayerTextShown(float v)
{
    return RValue::MakeReal(v);
}
// The number is given with its sign, colours included.
RValue LayerTextShown(int32_t v)
{
    return RValue::MakeReal(v);
}
// A bool is reported as the real 1 or 0, not as a bool value.
RValue LayerTextShown(bool v)
{
    return RValue::MakeReal(v ? 1 : 0);
}

// Defines a setter and its getter. The getter has two different defaults: a wrong argument count
// leaves -1, while the fallback is stored only after that check and covers a missing element. So
// layer_text_get_xscale gives 1 for an unknown id but -1 when called with two arguments.
#define LAYER_TEXT_PAIR(name, field, fallback)                                                               \
    void F_LayerText_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)              \
    {                                                                                                        \
        LayerFn_Real(result, -1);                                                                            \
        if (!LayerFn_Argc(argc, 2, "layer_text_" #name)) return;                                             \
        if (CLayerTextElement* e = LayerSequenceText(args)) LayerTextStore(&e->field, args);                 \
    }                                                                                                        \
    void F_LayerText_get_##name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)          \
    {                                                                                                        \
        LayerFn_Real(result, -1);                                                                            \
        if (!LayerFn_Argc(argc, 1, "layer_text_get_" #name)) return;                                         \
        LayerFn_Real(result, fallback);                                                                      \
        if (const CLayerTextElement* e = LayerSequenceText(args)) *result = LayerTextShown(e->field);        \
    }
// The last column is what a script reads for a missing element. For blend it is 16777215, which is
// 0xFFFFFF. For the frame sizes the fallback is -1, so there a missing element and a wrong count
// look the same.
LAYER_TEXT_PAIR(x, x, 0)
LAYER_TEXT_PAIR(y, y, 0)
LAYER_TEXT_PAIR(angle, angle, 0)
LAYER_TEXT_PAIR(xscale, xscale, 1)
LAYER_TEXT_PAIR(yscale, yscale, 1)
LAYER_TEXT_PAIR(blend, blend, 16777215)
LAYER_TEXT_PAIR(alpha, alpha, 1)
LAYER_TEXT_PAIR(xorigin, xorigin, 0)
LAYER_TEXT_PAIR(yorigin, yorigin, 0)
LAYER_TEXT_PAIR(charspacing, char_spacing, 0)
LAYER_TEXT_PAIR(linespacing, line_spacing, 0)
LAYER_TEXT_PAIR(framew, frame_width, -1)
LAYER_TEXT_PAIR(frameh, frame_height, -1)
LAYER_TEXT_PAIR(wrap, wrap, 0)
#undef LAYER_TEXT_PAIR

// The font, text and alignment setters return 0; so do their getters by default and on a wrong
// argument count.
template <typename Apply>
void LayerTextSet(RValue* result, int32_t argc, RValue* args, const char* name, Apply apply)
{
    // The lambda runs only for an existing text element and only after the count check, so it may
    // read args[1] freely.
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 2, name)) return;
    if (CLayerTextElement* e = LayerSequenceText(args)) apply(e);
}
template <typename Read>
void LayerTextGet(RValue* result, int32_t argc, RValue* args, const char* name, Read read)
{
    // One default serves both a wrong count and a missing element, unlike in the getters made by
    // the macro above.
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 1, name)) return;
    if (const CLayerTextElement* e = LayerSequenceText(args)) read(e);
}

// Only the font index is stored. The getter below turns it back into a typed font reference.
void F_LayerText_font(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerTextSet(result, argc, args, "layer_text_font",
                 [&](CLayerTextElement* e) { e->font_index = LayerSequenceFontArgument(args, 1); });
}

void F_LayerText_get_font(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerTextGet(result, argc, args, "layer_text_get_font",
                 [&](const CLayerTextElement* e)
                 { *result = RValue::MakeRef(kSequenceRefFont, e->font_index); });
}

// The element takes a copy, so the script's string may change or go away afterwards.
void F_LayerText_text(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerTextSet(result, argc, args, "layer_text_text",
                 [&](CLayerTextElement* e) { LayerSequenceReplaceText(e, KQGetString(args, 1)); });
}

void F_LayerText_get_text(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerTextGet(result, argc, args, "layer_text_get_text",
                 [&](const CLayerTextElement* e)
                 { RValue_SetString(result, e->text != nullptr ? e->text : ""); });
}

void F_LayerText_halign(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerTextSet(result, argc, args, "layer_text_halign",
                 [&](CLayerTextElement* e)
                 {
                     // Horizontal alignment is the low byte of the word and the rest is kept:
                     // setting 2 on 0x0201 gives 0x0202. The mask keeps a larger or negative value
                     // from spilling into the vertical byte, so -1 is stored as 255. Working
                     // unsigned avoids trouble with the sign bit.
                     const uint32_t word = static_cast<uint32_t>(e->alignment);
                     const uint32_t h = static_cast<uint32_t>(KQGetInt32(args, 1)) & 0xFFu;
                     e->alignment = static_cast<int32_t>((word & ~0xFFu) | h);
                 });
}

void F_LayerText_valign(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerTextSet(result, argc, args, "layer_text_valign",
                 [&](CLayerTextElement* e)
                 {
                     // Vertical alignment is the second byte. Setting 2 on 0x0101 keeps the low
                     // 0x01 and gives 0x0201. Only the low byte of the old word survives here, so
                     // bits 16 and up become 0, whereas the horizontal setter leaves them alone.
                     const uint32_t word = static_cast<uint32_t>(e->alignment);
                     const uint32_t v = static_cast<uint32_t>(KQGetInt32(args, 1)) & 0xFFu;
                     e->alignment = static_cast<int32_t>((word & 0xFFu) | (v << 8));
                 });
}

// Reads the low byte back as an int32 value, though the default for a missing element is the real
// 0.
void F_LayerText_get_halign(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerTextGet(result, argc, args, "layer_text_get_halign",
                 [&](const CLayerTextElement* e) { *result = RValue::MakeInt32(e->alignment & 0xFF); });
}

// Shifting before masking isolates the second byte: 0x0201 gives 2. The mask also removes the sign
// bits that shifting a negative word would bring in.
void F_LayerText_get_valign(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerTextGet(result, argc, args, "layer_text_get_valign",
                 [&](const CLayerTextElement* e)
                 { *result = RValue::MakeInt32((e->alignment >> 8) & 0xFF); });
}

// Each row ties a script name to its function and argument count, which must match the count that
// function checks. Two rows do not follow the layer_sequence_ naming: the instance lookup at the
// top and the room-wide test at the end.
const LayerBuiltin kLayerSequenceTable[] = {
    {"layer_instance_get_instance", F_LayerInstanceGetInstance, 1},
    {"layer_sequence_create", F_LayerSequence_create, 4},
    {"layer_sequence_destroy", F_LayerSequence_destroy, 1},
    {"layer_sequence_exists", F_LayerSequence_exists, 2},
    {"layer_sequence_x", F_LayerSequence_x, 2},
    {"layer_sequence_y", F_LayerSequence_y, 2},
    {"layer_sequence_angle", F_LayerSequence_angle, 2},
    {"layer_sequence_xscale", F_LayerSequence_xscale, 2},
    {"layer_sequence_yscale", F_LayerSequence_yscale, 2},
    {"layer_sequence_headpos", F_LayerSequence_headpos, 2},
    {"layer_sequence_headdir", F_LayerSequence_headdir, 2},
    {"layer_sequence_pause", F_LayerSequence_pause, 1},
    {"layer_sequence_play", F_LayerSequence_play, 1},
    {"layer_sequence_speedscale", F_LayerSequence_speedscale, 2},
    {"layer_sequence_get_x", F_LayerSequence_get_x, 1},
    {"layer_sequence_get_y", F_LayerSequence_get_y, 1},
    {"layer_sequence_get_angle", F_LayerSequence_get_angle, 1},
    {"layer_sequence_get_xscale", F_LayerSequence_get_xscale, 1},
    {"layer_sequence_get_yscale", F_LayerSequence_get_yscale, 1},
    {"layer_sequence_get_headpos", F_LayerSequence_get_headpos, 1},
    {"layer_sequence_get_headdir", F_LayerSequence_get_headdir, 1},
    {"layer_sequence_get_sequence", F_LayerSequence_get_sequence, 1},
    {"layer_sequence_get_instance", F_LayerSequence_get_instance, 1},
    {"layer_sequence_is_paused", F_LayerSequence_is_paused, 1},
    {"layer_sequence_is_finished", F_LayerSequence_is_finished, 1},
    {"layer_sequence_get_speedscale", F_LayerSequence_get_speedscale, 1},
    {"layer_sequence_get_length", F_LayerSequence_get_length, 1},
    {"sequence_instance_exists", F_SequenceInstanceExists, 1},
};

// The setters take 2 arguments, the element and the value, and the getters take 1. A pair made by
// LAYER_TEXT_PAIR still needs both its rows added here by hand.
const LayerBuiltin kLayerTextTable[] = {
    {"layer_text_get_id", F_LayerText_get_id, 2},
    {"layer_text_exists", F_LayerText_exists, 2},
    {"layer_text_create", F_LayerText_create, 5},
    {"layer_text_destroy", F_LayerText_destroy, 1},
    {"layer_text_x", F_LayerText_x, 2},
    {"layer_text_y", F_LayerText_y, 2},
    {"layer_text_angle", F_LayerText_angle, 2},
    {"layer_text_xscale", F_LayerText_xscale, 2},
    {"layer_text_yscale", F_LayerText_yscale, 2},
    {"layer_text_blend", F_LayerText_blend, 2},
    {"layer_text_alpha", F_LayerText_alpha, 2},
    {"layer_text_font", F_LayerText_font, 2},
    {"layer_text_xorigin", F_LayerText_xorigin, 2},
    {"layer_text_yorigin", F_LayerText_yorigin, 2},
    {"layer_text_text", F_LayerText_text, 2},
    {"layer_text_halign", F_LayerText_halign, 2},
    {"layer_text_valign", F_LayerText_valign, 2},
    {"layer_text_charspacing", F_LayerText_charspacing, 2},
    {"layer_text_linespacing", F_LayerText_linespacing, 2},
    {"layer_text_framew", F_LayerText_framew, 2},
    {"layer_text_frameh", F_LayerText_frameh, 2},
    {"layer_text_wrap", F_LayerText_wrap, 2},
    {"layer_text_get_x", F_LayerText_get_x, 1},
    {"layer_text_get_y", F_LayerText_get_y, 1},
    {"layer_text_get_xscale", F_LayerText_get_xscale, 1},
    {"layer_text_get_yscale", F_LayerText_get_yscale, 1},
    {"layer_text_get_angle", F_LayerText_get_angle, 1},
    {"layer_text_get_blend", F_LayerText_get_blend, 1},
    {"layer_text_get_alpha", F_LayerText_get_alpha, 1},
    {"layer_text_get_font", F_LayerText_get_font, 1},
    {"layer_text_get_xorigin", F_LayerText_get_xorigin, 1},
    {"layer_text_get_yorigin", F_LayerText_get_yorigin, 1},
    {"layer_text_get_text", F_LayerText_get_text, 1},
    {"layer_text_get_halign", F_LayerText_get_halign, 1},
    {"layer_text_get_valign", F_LayerText_get_valign, 1},
    {"layer_text_get_charspacing", F_LayerText_get_charspacing, 1},
    {"layer_text_get_linespacing", F_LayerText_get_linespacing, 1},
    {"layer_text_get_framew", F_LayerText_get_framew, 1},
    {"layer_text_get_frameh", F_LayerText_get_frameh, 1},
    {"layer_text_get_wrap", F_LayerText_get_wrap, 1},
};
} // namespace

// The table is static and stays owned by this code. `count` must point to a valid integer, as it
// is written without a test.
const LayerBuiltin* LayerFn_SequenceTable(int32_t* count)
{
    *count = static_cast<int32_t>(std::size(kLayerSequenceTable));
    return kLayerSequenceTable;
}

// The same arrangement for the text built-ins, which are kept in a table of their own although
// they share helpers with the sequence ones.
const LayerBuiltin* LayerFn_TextTable(int32_t* count)
{
    *count = static_cast<int32_t>(std::size(kLayerTextTable));
    return kLayerTextTable;
}
