// The animation-curve and sequence built-ins. A curve is a curve struct or a curve reference, a
// sequence a sequence struct, a name or a sequence reference; getters and destroyers read
// references strictly (bad ones raise), the existence tests leniently. Misuse raises a script
// error; unless the text says the built-in goes on, it then gives its default result (-1).
#include "Function/Function_ResourceSequence.h"

#include <cstring>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_ObjectValue.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Object/Object_Main.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"

namespace
{
// Type tags of the script references this code reads and makes. The object tag serves both ways:
// sequence_get_objects stamps it on its results, and sequence_instance_override_object expects it
// on its second argument.
constexpr int32_t kSeqFnRefObject = 0x1000000;
constexpr int32_t kSeqFnRefSequence = 0x1000009;
constexpr int32_t kSeqFnRefCurve = 0x100000a;

// Writes a real as the result. The built-ins here often call it twice, first for the default and
// then for the answer, so the value already held is released before it is overwritten.
void SeqFnReal(RValue* result, double value)
{
    result->Clear();
    *result = RValue::MakeReal(value);
}

// Writes a struct as the result, or the real -1 for null. That lets callers pass a factory's
// return straight in: a null from SequenceTrack_CreateOfType, for example, reaches the script as
// -1.
void SeqFnObject(RValue* result, QFLObject* object)
{
    result->Clear();
    if (object != nullptr)
        RValue_SetObjectOrUndefined(result, object);
    else
        *result = RValue::MakeReal(-1);
}

// Tells the struct form of an argument from the other forms. It looks at the value's kind alone,
// so a null object or a struct of another type also passes; SeqFnStructOfKind has to follow before
// the pointer is used.
bool SeqFnIsStruct(const RValue* args, int32_t i)
{
    return args[i].Kind() == VALUE_OBJECT;
}

// Gives the struct when it has the wanted object kind, else null. The checks run left to right:
// the value must be an object before pObj is read, and pObj must be non-null before its kind is
// read. A match is what makes the callers' static_cast to the concrete class valid.
QFLObject* SeqFnStructOfKind(const RValue* args, int32_t i, int32_t kind)
{
    const RValue& v = args[i];
    return v.Kind() == VALUE_OBJECT && v.pObj != nullptr && v.pObj->m_objectKind == kind ? v.pObj : nullptr;
}

// A curve struct (object kind 11), or a strict curve reference looked up in the table.
AnimationCurve* SeqFnCurveArgument(const RValue* args, int32_t i)
{
    // A struct of the wrong kind ends here as null and does not fall through to the reference
    // lookup below.
    if (SeqFnIsStruct(args, i))
        return static_cast<AnimationCurve*>(SeqFnStructOfKind(args, i, OBJECT_KIND_ANIMCURVE));
    // The range is checked against the table's capacity, not the number of live curves, so an
    // index that passes may still find no curve. Callers therefore test for null as well.
    return AnimCurveManager::GetCurve(
        KQGetRef(args, i, kSeqFnRefCurve, AnimCurveManager::Capacity(), nullptr, false, false));
}

// Reads a reference for the existence tests. They use this form instead of KQGetRef so that a bad
// argument can be answered with 0 and does not stop the script.
int32_t SeqFnLenientIndex(const RValue* args, int32_t i, int32_t type)
{
    return static_cast<int32_t>(KQGetRefRaw(args, i, type, true));
}

// The first channel (in channel order) named exactly `name`, and its index; -1 when none.
int32_t SeqFnChannelNamed(const AnimationCurve* curve, const char* name)
{
    // Empty slots and unnamed channels are passed over but still counted, so the result indexes
    // curve->channels directly. With channels {null, "x", "y"}, the name "y" gives 2.
    for (int32_t i = 0; i < curve->ChannelCount(); ++i)
    {
        const AnimationCurveChannel* channel = curve->channels[static_cast<size_t>(i)];
        if (channel != nullptr && channel->name != nullptr && std::strcmp(channel->name, name) == 0) return i;
    }
    // A missing name is an ordinary answer here, and the two callers turn it into -1 for the
    // script without raising an error.
    return -1;
}

// The keyframe kinds the factories accept: the track types whose tracks keep keyframes, with 15
// (message events) and 16 (moments).
bool SeqFnIsKeyframeType(int32_t type)
{
    // This list guards the SequenceKeyframe constructor. A track type that starts to keep
    // keyframes has to be added here, or sequence_keyframe_new refuses it.
    switch (type)
    {
        case SEQUENCE_TRACK_GRAPHIC:
        case SEQUENCE_TRACK_AUDIO:
        case SEQUENCE_TRACK_REAL:
        case SEQUENCE_TRACK_COLOUR:
        case SEQUENCE_TRACK_BOOL:
        case SEQUENCE_TRACK_STRING:
        case SEQUENCE_TRACK_SEQUENCE:
        case SEQUENCE_TRACK_SPRITE_FRAMES:
        case SEQUENCE_TRACK_INSTANCE:
        case SEQUENCE_KEYFRAME_MESSAGE_EVENT:
        case SEQUENCE_KEYFRAME_MOMENT:
        case SEQUENCE_TRACK_TEXT:
        case SEQUENCE_TRACK_PARTICLE:
            return true;
        default:
            return false;
    }
}

// ---- Curves ---------------------------------------------------------------------------------------

void F_AnimcurveGet(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // The default goes in first, so each early return below leaves a defined result. The other
    // built-ins in this group that can fail follow the same pattern.
    SeqFnReal(result, -1);
    if (argc != 1)
    {
        KQError("animcurve_get() - requires a curve ID");
        return;
    }
    // Null here means a struct that is not a curve, or a reference whose table lookup found
    // nothing.
    AnimationCurve* curve = SeqFnCurveArgument(args, 0);
    if (curve == nullptr)
    {
        KQError("animcurve_get() - specified curve not valid");
        return;
    }
    SeqFnObject(result, curve);
}

// Finds a channel by name or by index. The two lookups fail differently: an unknown name gives -1
// quietly, while a bad index raises an error.
void F_AnimcurveGetChannel(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 2)
    {
        KQError("animcurve_get_channel() - wrong number of arguments");
        return;
    }
    AnimationCurve* curve = nullptr;
    // The struct form is handled here and not through SeqFnCurveArgument, since this built-in has
    // its own message for a wrong struct and reads the other form as a plain integer.
    if (SeqFnIsStruct(args, 0))
    {
        curve = static_cast<AnimationCurve*>(SeqFnStructOfKind(args, 0, OBJECT_KIND_ANIMCURVE));
        if (curve == nullptr)
        {
            KQError("animcurve_get_channel() - invalid object specified as curve object (either null or "
                    "wrong type)");
            return;
        }
    }
    else
    {
        curve = AnimCurveManager::GetCurve(KQGetInt32(args, 0));
        // An index without a curve ends with the default -1 and no error, unlike animcurve_get,
        // which raises one for a null curve.
        if (curve == nullptr) return;
    }
    // The value's kind selects the lookup, so the string "0" is searched for as a channel name and
    // is not converted to index 0.
    if (args[1].Kind() == VALUE_STRING)
    {
        const int32_t found = SeqFnChannelNamed(curve, KQGetString(args, 1));
        if (found >= 0) SeqFnObject(result, curve->channels[static_cast<size_t>(found)]);
        return;
    }
    const int32_t index = KQGetInt32(args, 1);
    // Has to come before the vector access below, which does no checking of its own. For a curve
    // with 3 channels, 0 to 2 pass, while -1 and 3 raise the error.
    if (index < 0 || index >= curve->ChannelCount())
    {
        KQError("animcurve_get_channel() - specified channel index out of range");
        return;
    }
    AnimationCurveChannel* channel = curve->channels[static_cast<size_t>(index)];
    // A slot inside the range can still be empty. The search by name skips such slots, but asking
    // for one by its index is an error.
    if (channel == nullptr)
    {
        KQError("animcurve_get_channel() - specified channel is invalid");
        return;
    }
    SeqFnObject(result, channel);
}

void F_AnimcurveGetChannelIndex(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 2)
    {
        KQError("animcurve_get_channel_index() - wrong number of arguments");
        return;
    }
    AnimationCurve* curve = SeqFnCurveArgument(args, 0);
    if (curve == nullptr)
    {
        KQError("animcurve_get() - specified curve not valid");
        return;
    }
    // Names alone are accepted, so a number is refused here and never reaches the string
    // comparison.
    if (args[1].Kind() != VALUE_STRING)
    {
        KQError("animcurve_get_channel() - second parameter must be channel name");
        return;
    }
    // The helper's -1 for an unknown name is passed on as the result, without an error.
    SeqFnReal(result, SeqFnChannelNamed(curve, KQGetString(args, 1)));
}

void F_AnimcurveChannelEvaluate(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // The default is 0 here, not the -1 of the other curve built-ins, so a refused call yields a
    // number that is also a possible curve value.
    SeqFnReal(result, 0);
    if (argc != 2)
    {
        KQError("animcurvechannel_evaluate() - wrong number of arguments");
        return;
    }
    auto* channel =
        static_cast<AnimationCurveChannel*>(SeqFnStructOfKind(args, 0, OBJECT_KIND_ANIMCURVE_CHANNEL));
    // Covers an argument that is not a struct, a null struct and a struct of another kind alike. A
    // curve itself is refused too; the script must fetch one of its channels first.
    if (channel == nullptr)
    {
        KQError("animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
        return;
    }
    SeqFnReal(result, AnimationCurveChannel::Evaluate(channel, KQGetFloat(args, 1)));
}

void F_AnimcurveCreate(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SeqFnReal(result, -1);
    // The manager creates the curve, which gives it an index in the table. The channels and points
    // made further down are not entered in a table here.
    AnimationCurve* curve = AnimCurveManager::CreateCurve();
    if (curve == nullptr)
    {
        KQError("animcurve_create() - could not create new curve");
        return;
    }
    SeqFnObject(result, curve);
}

void F_AnimcurveDestroy(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 1) KQError("animcurve_destroy() - requires a curve ID or object");
    // Accepts both forms of curve argument. The null test that follows must stay in front of the
    // table comparison, which reads curve->index.
    AnimationCurve* curve = SeqFnCurveArgument(args, 0);
    // A curve struct outside the table (a destroyed one, or one a keyframe embeds) is not the
    // table's to destroy.
    if (curve == nullptr || AnimCurveManager::GetCurve(curve->index) != curve)
    {
        KQError("animcurve_destroy() - specified curve not valid");
        return;
    }
    // Curves that came with the game's data file are refused; those made at run time may go.
    if (curve->fromDataFile)
    {
        KQError("animcurve_destroy() - can't delete a curve created in the IDE");
        return;
    }
    // The result is not rewritten after this, so the script gets -1 from a successful destroy as
    // well and can't use it to tell success from failure.
    AnimCurveManager::DestroyCurve(curve);
}

// Answers 1 or 0, and keeps -1 for a wrong argument count. A struct has to be a curve that the
// table still holds; any other value is read as an index and looked up.
void F_AnimcurveExists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 1)
    {
        KQError("animcurve_exists() - requires an animcurve ID or struct");
        return;
    }
    bool exists = false;
    if (SeqFnIsStruct(args, 0))
    {
        // The pointer is compared as well as the index, because a script can hold a struct after
        // its slot has changed hands. If slot 5 now holds another curve, an old struct with index
        // 5 gives 0.
        const QFLObject* curve = SeqFnStructOfKind(args, 0, OBJECT_KIND_ANIMCURVE);
        exists = curve != nullptr &&
                 AnimCurveManager::GetCurve(static_cast<const AnimationCurve*>(curve)->index) == curve;
    }
    else
    {
        exists = AnimCurveManager::GetCurve(SeqFnLenientIndex(args, 0, kSeqFnRefCurve)) != nullptr;
    }
    SeqFnReal(result, exists ? 1 : 0);
}

// Makes an unattached channel. Nothing in this function keeps the pointer apart from the result,
// and the script has to put the channel into a curve itself.
void F_AnimcurveChannelNew(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SeqFnObject(result, new AnimationCurveChannel());
}

// Makes an unattached curve point, handed over in the same way as a new channel.
void F_AnimcurvePointNew(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SeqFnObject(result, new CurvePoint());
}

// ---- Sequences ------------------------------------------------------------------------------------

bool SeqFnInTable(const Sequence* sequence)
{
    // True when the table holds this very struct at the struct's own index. Null gives false, so
    // callers can pass the outcome of a failed lookup without testing it first.
    return sequence != nullptr && SequenceManager::GetSequence(sequence->index) == sequence;
}

void F_SequenceCreate(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SeqFnReal(result, -1);
    Sequence* sequence = SequenceManager::CreateSequence();
    if (sequence == nullptr)
    {
        KQError("sequence_create() - could not create new sequence");
        return;
    }
    SeqFnObject(result, sequence);
}

void F_SequenceDestroy(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 1) KQError("sequence_destroy() - requires a sequence ID or object");
    // The sequence may be given by name, struct or reference. The table test below then refuses
    // null and also a struct that the table no longer holds.
    Sequence* sequence = Sequence_FromArgument(args, 0);
    if (!SeqFnInTable(sequence))
    {
        KQError("sequence_destroy() - specified sequence not valid");
        return;
    }
    // Tested after the table check, which has already ruled out null, so the field can be read.
    if (sequence->fromDataFile)
    {
        KQError("sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    // As with curves, the result stays at -1 after a successful destroy.
    SequenceManager::DestroySequence(sequence);
}

void F_SequenceGet(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 1) KQError("sequence_get() - requires a sequence ID");
    Sequence* sequence = Sequence_FromArgument(args, 0);
    // Reached with null for an unknown name, a struct that is not a sequence, or an index without
    // a sequence.
    if (sequence == nullptr)
    {
        KQError("sequence_get() - specified sequence not valid");
        return;
    }
    SeqFnObject(result, sequence);
}

// Does not use Sequence_FromArgument, whose strict reading of references would raise an error
// where this test has to answer 0.
void F_SequenceExists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 1)
    {
        KQError("sequence_exists() - requires a sequence ID or struct");
        return;
    }
    bool exists = false;
    // A struct of another kind becomes null, which SeqFnInTable answers with false, so it gives 0
    // and no error.
    if (SeqFnIsStruct(args, 0))
        exists = SeqFnInTable(static_cast<Sequence*>(SeqFnStructOfKind(args, 0, OBJECT_KIND_SEQUENCE)));
    else
        exists = SequenceManager::GetSequence(SeqFnLenientIndex(args, 0, kSeqFnRefSequence)) != nullptr;
    SeqFnReal(result, exists ? 1 : 0);
}

void F_SequenceKeyframeNew(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 1) KQError("sequencekeyframe_new() - requires a type parameter");
    const int32_t type = KQGetInt32(args, 0);
    // The type is checked before the allocation, so a refused type creates no keyframe.
    if (!SeqFnIsKeyframeType(type))
    {
        KQError("Unsupported keyframe type");
        return;
    }
    SeqFnObject(result, new SequenceKeyframe(type));
}

void F_SequenceKeyframedataNew(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 1) KQError("sequencekeyframedata_new() - requires a type parameter");
    // No list of types is checked here: the factory decides, and a null from it becomes -1.
    SeqFnObject(result, SequenceKeyframeData_CreateOfType(KQGetInt32(args, 0)));
}

void F_SequenceTrackNew(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 1) KQError("sequencetrack_new() - requires a type parameter");
    // Works like the keyframe data factory above, with a null track reported as -1.
    SeqFnObject(result, SequenceTrack_CreateOfType(KQGetInt32(args, 0)));
}

// Returns an array of object references in the order the collector gives them. A sequence without
// objects gives an empty array, which a script can tell apart from the -1 for no sequence.
void F_SequenceGetObjects(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    SeqFnReal(result, -1);
    if (argc != 1)
    {
        KQError("sequence_get_objects() - wrong number of arguments");
        return;
    }
    const Sequence* sequence = Sequence_FromArgument(args, 0);
    if (sequence == nullptr) return;
    // The list is complete before the default result is replaced by the array, so the loop below
    // just copies it over.
    const std::vector<int32_t> objects = Sequence_CollectInstanceObjects(sequence);
    result->Clear();
    RValue_SetArray(result, Array_Create());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Each index is wrapped as an object reference, so the indices 4 and 9 become a
        // two-element array of references to objects 4 and 9, not of plain numbers.
        const RValue ref = RValue::MakeRef(kSeqFnRefObject, objects[i]);
        Array_SetElement(result, &ref, nullptr, static_cast<int32_t>(i));
    }
}

// Binds the instance-track channels of the object (-3: of every object) to the replacement: an
// object index the sequence instantiates, or an instance id from 10000 up that it only borrows.
void F_SequenceInstanceOverrideObject(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // No later line writes the result, so -1 comes back after a successful override too.
    SeqFnReal(result, -1);
    if (argc != 3)
    {
        KQError("sequence_instance_override_object() - wrong number of arguments");
        return;
    }
    auto* instance =
        static_cast<SequenceInstance*>(SeqFnStructOfKind(args, 0, OBJECT_KIND_SEQUENCE_INSTANCE));
    if (instance == nullptr)
    {
        KQError("sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    // The instance names its sequence by index, not by pointer, so the sequence may be gone by
    // now. In that case the call ends quietly with nothing bound.
    Sequence* sequence = SequenceManager::GetSequence(instance->sequence);
    if (sequence == nullptr) return;
    const int32_t object = KQGetRef(args, 1, kSeqFnRefObject, Object_Count, nullptr, false, false);
    // Read as a plain number because it may be an object index or an instance id, and the check
    // against one reference type would not fit both.
    const int32_t replacement = KQGetInt32(args, 2);
    // The level pops also when an error leaves the walk.
    SequencePathLevel level(sequence);
    // The walk runs while the named level object is alive. Written as an unnamed temporary, the
    // level would be popped before this call began.
    instance->BindTrackInstances(sequence->firstTrack, object, replacement, -1);
}

// Ties each script name to its function. A built-in missing from this table is not part of the
// list ResourceSequence_Builtins hands out.
const ResourceBuiltin kSequenceBuiltins[] = {
    {"animcurve_get", F_AnimcurveGet},
    {"animcurve_get_channel", F_AnimcurveGetChannel},
    {"animcurve_get_channel_index", F_AnimcurveGetChannelIndex},
    {"animcurve_channel_evaluate", F_AnimcurveChannelEvaluate},
    {"sequence_create", F_SequenceCreate},
    {"sequence_destroy", F_SequenceDestroy},
    {"sequence_get", F_SequenceGet},
    {"sequence_exists", F_SequenceExists},
    {"animcurve_create", F_AnimcurveCreate},
    {"animcurve_destroy", F_AnimcurveDestroy},
    {"animcurve_exists", F_AnimcurveExists},
    {"animcurve_channel_new", F_AnimcurveChannelNew},
    {"animcurve_point_new", F_AnimcurvePointNew},
    {"sequence_keyframe_new", F_SequenceKeyframeNew},
    {"sequence_keyframedata_new", F_SequenceKeyframedataNew},
    {"sequence_track_new", F_SequenceTrackNew},
    {"sequence_get_objects", F_SequenceGetObjects},
    {"sequence_instance_override_object", F_SequenceInstanceOverrideObject},
};
} // namespace

// Tries the three argument forms in turn. An unknown name or a struct of another kind gives null
// without an error, so callers have to test the result.
Sequence* Sequence_FromArgument(const RValue* args, int32_t i)
{
    if (args[i].Kind() == VALUE_STRING) return SequenceManager::FindSequence(KQGetString(args, i));
    if (SeqFnIsStruct(args, i))
        return static_cast<Sequence*>(SeqFnStructOfKind(args, i, OBJECT_KIND_SEQUENCE));
    // Reached by values that are neither strings nor structs. As with curves, the capacity bounds
    // the index, and the lookup can still come back empty.
    return SequenceManager::GetSequence(
        KQGetRef(args, i, kSeqFnRefSequence, SequenceManager::SequenceCapacity(), nullptr, false, false));
}

// The table has static storage, so the list handed out stays valid while the program runs.
ResourceBuiltinList ResourceSequence_Builtins()
{
    return ResourceList(kSequenceBuiltins);
}
