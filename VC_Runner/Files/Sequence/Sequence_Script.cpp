/*
 * Lets scripts read and write curve points, channels and curves, as well as sequence keyframes and
 * their data, through named properties. Each property is a getter and a setter in a row table, and
 * the Setup functions at the end hand an object, its class's shared prototype slot and that table
 * to QFLObject::SetupClass. A getter finds the array index in args[0]; a setter finds the new
 * value in args[0] and the index in args[1]. Setters test their input before they store anything,
 * then call Touch to mark the change. List properties are read as new script arrays and replaced
 * as a whole.
 */
#include "Sequence/Sequence_Script.h"

#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_ObjectValue.h"
#include "Code/Code_String.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Track.h"

// ---- The shared rules ------------------------------------------------------------------------------

int32_t SequenceScript_Index(RValue** args, int32_t position)
{
    // A missing list or a null slot counts as access without an index. The slot itself is read
    // without an argument count, so a non-null `args` must reach at least to `position`.
    if (args == nullptr || args[position] == nullptr) return ARRAY_INDEX_NONE;
    // Takes the low 32 bits of the integer member without looking at the value's kind, so the slot
    // must already hold an integer.
    return static_cast<int32_t>(args[position]->v64);
}

// For properties that hold a single value. Returns true when the caller must stop, which is the
// case for index 0 as well: only the absence of an index passes.
bool SequenceScript_RefuseIndex(int32_t index)
{
    if (index == ARRAY_INDEX_NONE) return false;
    KQError("trying to index a property which is not an array");
    return true;
}

// The gate before the unchecked casts in the setters: what comes back non-null has exactly the
// wanted kind, so the caller may cast it to that class. A null value, a value that is no object, a
// null object and an object of another kind all give null.
QFLObject* SequenceScript_ObjectOfKind(const RValue* value, int32_t kind)
{
    if (value == nullptr || value->Kind() != VALUE_OBJECT || value->pObj == nullptr) return nullptr;
    return value->pObj->m_objectKind == kind ? value->pObj : nullptr;
}

// Serves both forms of reading a list property. With an index the result is that one item; without
// one it is a new array of all items in list order.
void SequenceScript_ReadList(RValue* result, QFLObject* const* items, int32_t count, int32_t index,
                             const char* outsideFormat)
{
    if (index != ARRAY_INDEX_NONE)
    {
        // With 3 items, indexes 0 to 2 pass, and 3 or a negative index is reported. The result
        // then stays as the caller passed it.
        if (index < 0 || index >= count)
        {
            // The format receives the index first and the count second, so it needs two integer
            // placeholders in that order.
            KQError(outsideFormat, index, count);
            return;
        }
        RValue_SetObjectOrUndefined(result, items[index]);
        return;
    }
    // Each read builds its own array, so a script that overwrites a slot of it does not alter the
    // list behind the property. To change the list, the script has to assign the property.
    QFLArray* array = Array_Create();
    array->owner = g_pArrayOwner;
    result->Clear();
    RValue_SetArray(result, array);
    for (int32_t i = 0; i < count; ++i)
    {
        RValue element;
        RValue_SetObjectOrUndefined(&element, items[i]);
        Array_SetElement(result, &element, nullptr, i);
        element.SetUndefined(); // borrowed
    }
}

// Returns the script's own array, not a copy, once every entry is known to be an object of `kind`.
// Null tells the setter to leave the property as it is, whether or not an error was reported. An
// empty array is valid and comes back non-null, which lets a script empty a list.
const QFLArray* SequenceScript_ListForWrite(const RValue* value, int32_t index, const char* property,
                                            int32_t kind, const char* entryFormat)
{
    if (index != ARRAY_INDEX_NONE)
    {
        KQError("Can't currently set an individual element of the %s property", property);
        return nullptr;
    }
    // Assigning something other than an array is ignored without a message, unlike the refusals
    // around it.
    if (value == nullptr || value->Kind() != VALUE_ARRAY || value->pArray == nullptr) return nullptr;
    const QFLArray* array = value->pArray;
    // An empty array may have no item storage, since the loop below then does not run; with a
    // length above 0 the storage must exist.
    if (array->length > 0 && array->items == nullptr)
    {
        KQError("Invalid array passed to %s property", property);
        return nullptr;
    }
    // All entries are checked before the caller stores any. If entry 2 of 3 is of the wrong kind,
    // the old list stays whole rather than being half replaced.
    for (int32_t i = 0; i < array->length; ++i)
        if (SequenceScript_ObjectOfKind(&array->items[i], kind) == nullptr)
        {
            // Only the position goes into this message, so `entryFormat` takes a single integer.
            KQError(entryFormat, i);
            return nullptr;
        }
    return array;
}

// The counterpart of SequenceScript_ReadList for plain numbers, with the same two forms: one value
// at an index, or a new array of all of them.
void SequenceScript_ReadReals(RValue* result, const double* values, int32_t count, int32_t index,
                              const char* outsideFormat)
{
    if (index != ARRAY_INDEX_NONE)
    {
        if (index < 0 || index >= count)
        {
            // Here the format gets the index alone. A caller that wants the count in its message
            // writes it into the text, as the colour getter does with its 4 elements.
            KQError(outsideFormat, index);
            return;
        }
        *result = RValue::MakeReal(values[index]);
        return;
    }
    QFLArray* array = Array_Create();
    array->owner = g_pArrayOwner;
    result->Clear();
    RValue_SetArray(result, array);
    for (int32_t i = 0; i < count; ++i)
    {
        // A real refers to no object, so nothing has to be dropped after it is stored, in contrast
        // to the element in SequenceScript_ReadList.
        const RValue element = RValue::MakeReal(values[i]);
        Array_SetElement(result, &element, nullptr, i);
    }
}

// Turns a colour component into a byte by scaling with 255, cutting off the fraction and keeping
// the low 8 bits. 1.0 gives 255 and 0.5 gives 127 (from 127.5). Values above 1 wrap instead of
// stopping at 255: 2.0 scales to 510, whose low byte is 254.
uint32_t SequenceScript_ColourByteOfReal(double value)
{
    const double scaled = value * 255.0;
    // Written as a negated comparison so that NaN, which compares false with everything, gives 0
    // along with zero and negative values.
    if (!(scaled > 0)) return 0;
    // The limit is 2 to the power 64. From there on the value does not fit a uint64_t, and C++
    // leaves such a conversion undefined, so it must be caught before the cast.
    if (scaled >= 18446744073709551616.0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(scaled) & 0xFF);
}

namespace
{
// Takes index and then count, the order in which SequenceScript_ReadList and the events getter
// pass them.
constexpr const char* kSequenceScriptEntryOutside = "Trying to access entry %d in an array with %d elements";

// A text for a name: strings as they are, other values in their text form.
const char* SequenceScriptText(RValue** args)
{
    return KQGetString(args[0], 0);
}

// A null text reaches the script as an empty string, so a name that was never set still reads as a
// string. The old content of the result is cleared before the new string goes in.
void SequenceScriptSetText(RValue* result, const char* text)
{
    result->Clear();
    RValue_SetString(result, text != nullptr ? text : "");
}

// Reals are taken directly; only other kinds go through the conversion.
double SequenceScriptReal(const RValue* value)
{
    return value->Kind() == VALUE_REAL ? value->val : RValue_ToReal(value);
}

// ---- CurvePoint --------------------------------------------------------------------------------------

template <float CurvePoint::*Field>
RValue* CurvePointGet(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<CurvePoint*>(self)->*Field);
    return result;
}

// The point is touched: every channel holding it rebuilds before its next evaluation.
template <float CurvePoint::*Field>
RValue* CurvePointSet(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    // No kind is tested here: `self` must be a curve point, which holds as long as these accessors
    // are reached through the point class's own rows.
    auto* point = static_cast<CurvePoint*>(self);
    // Scripts work with doubles but the field is a float, so a written 0.1 reads back as about
    // 0.100000001.
    point->*Field = static_cast<float>(SequenceScriptReal(args[0]));
    point->Touch();
    return result;
}

// Each row instantiates the accessor templates with a pointer to a member, so one body serves both
// fields and a further float field needs only another row.
const NativeClassProperty kCurvePointProperties[] = {
    {"posx", CurvePointGet<&CurvePoint::posx>, CurvePointSet<&CurvePoint::posx>},
    {"value", CurvePointGet<&CurvePoint::value>, CurvePointSet<&CurvePoint::value>},
};
// Handed to SetupClass by address, so that all points can share the one prototype kept here.
QFLObject* g_curvePointPrototype = nullptr;

// ---- AnimationCurveChannel ---------------------------------------------------------------------------

AnimationCurveChannel* CurveChannelOf(QFLObject* self)
{
    // An unchecked cast; the accessors that use it belong only in the channel rows below.
    return static_cast<AnimationCurveChannel*>(self);
}

RValue* CurveChannelGetName(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    SequenceScriptSetText(result, CurveChannelOf(self)->name);
    return result;
}

RValue* CurveChannelSetName(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    AnimationCurveChannel* channel = CurveChannelOf(self);
    // A rename leaves sampleCount alone, unlike the setters for type, iterations and points.
    // BringUpToDate runs before Touch, and therefore before the rename itself is marked as a
    // change.
    channel->SetName(SequenceScriptText(args));
    channel->BringUpToDate();
    channel->Touch();
    return result;
}

// One body for the integer fields of a channel. A double represents every int32 exactly, so the
// script sees the stored number unchanged.
template <int32_t AnimationCurveChannel::*Field>
RValue* CurveChannelGetInt(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(CurveChannelOf(self)->*Field);
    return result;
}

// Stored without a range test; the samples are built again on the next evaluation.
template <int32_t AnimationCurveChannel::*Field>
RValue* CurveChannelSetInt(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    AnimationCurveChannel* channel = CurveChannelOf(self);
    channel->*Field = RValue_ToInt32(args[0]);
    channel->sampleCount = 0;
    // Setting sampleCount to 0 concerns this channel's own samples, while Touch records the change
    // for whatever holds the channel; both are needed.
    channel->Touch();
    return result;
}

RValue* CurveChannelGetPoints(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    AnimationCurveChannel* channel = CurveChannelOf(self);
    // The point pointers are reread as QFLObject pointers without any adjustment. This works only
    // while the QFLObject part lies at the very start of a CurvePoint; another base class in front
    // of it would make scripts receive wrong addresses.
    SequenceScript_ReadList(result, reinterpret_cast<QFLObject* const*>(channel->points.data()),
                            channel->PointCount(), SequenceScript_Index(args, 0),
                            kSequenceScriptEntryOutside);
    return result;
}

RValue* CurveChannelSetPoints(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    AnimationCurveChannel* channel = CurveChannelOf(self);
    const QFLArray* array = SequenceScript_ListForWrite(
        args[0], SequenceScript_Index(args, 1), "points", OBJECT_KIND_ANIMCURVE_POINT,
        "Entry %d in array passed to points property is not a point");
    if (array == nullptr) return result;
    // The array has passed the kind check, so its entries can be stored as points. The callback
    // gives a previous channel the same treatment as this one: when a point moves from channel A
    // to channel B, the samples of both are dropped and both are marked as changed.
    SequenceScript_ReplaceList(channel, &AnimationCurveChannel::points, &CurvePoint::channel, array,
                               [](AnimationCurveChannel* previous)
                               {
                                   previous->sampleCount = 0;
                                   previous->Touch();
                               });
    channel->sampleCount = 0;
    channel->Touch();
    return result;
}

// The script name "type" stands for the field curveType; the other names here match their fields.
const NativeClassProperty kCurveChannelProperties[] = {
    {"name", CurveChannelGetName, CurveChannelSetName},
    {"type", CurveChannelGetInt<&AnimationCurveChannel::curveType>,
     CurveChannelSetInt<&AnimationCurveChannel::curveType>},
    {"iterations", CurveChannelGetInt<&AnimationCurveChannel::iterations>,
     CurveChannelSetInt<&AnimationCurveChannel::iterations>},
    {"points", CurveChannelGetPoints, CurveChannelSetPoints},
};
QFLObject* g_curveChannelPrototype = nullptr;

// ---- AnimationCurve ----------------------------------------------------------------------------------

AnimationCurve* CurveOf(QFLObject* self)
{
    return static_cast<AnimationCurve*>(self);
}

RValue* CurveGetName(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    SequenceScriptSetText(result, CurveOf(self)->name);
    return result;
}

RValue* CurveSetName(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    AnimationCurve* curve = CurveOf(self);
    curve->SetName(SequenceScriptText(args));
    // Comes before Touch, as BringUpToDate does for a channel, so it runs against the curve's own
    // stamp before the rename is marked.
    curve->HasChangedSince(curve->changeStamp);
    curve->Touch();
    return result;
}

RValue* CurveGetChannels(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    AnimationCurve* curve = CurveOf(self);
    // The same layout rule as for points applies: a channel must begin with its QFLObject part for
    // this cast to hold.
    SequenceScript_ReadList(result, reinterpret_cast<QFLObject* const*>(curve->channels.data()),
                            curve->ChannelCount(), SequenceScript_Index(args, 0),
                            kSequenceScriptEntryOutside);
    return result;
}

RValue* CurveSetChannels(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    AnimationCurve* curve = CurveOf(self);
    const QFLArray* array = SequenceScript_ListForWrite(
        args[0], SequenceScript_Index(args, 1), "channels", OBJECT_KIND_ANIMCURVE_CHANNEL,
        "Entry %d in array passed to channels property is not an animation curve channel");
    if (array == nullptr) return result;
    // A previous curve is only marked as changed. There is nothing else to drop, because
    // sampleCount belongs to the channels and not to the curve.
    SequenceScript_ReplaceList(curve, &AnimationCurve::channels, &AnimationCurveChannel::curve, array,
                               [](AnimationCurve* previous) { previous->Touch(); });
    curve->HasChangedSince(curve->changeStamp);
    curve->Touch();
    return result;
}

const NativeClassProperty kCurveProperties[] = {
    {"name", CurveGetName, CurveSetName},
    {"channels", CurveGetChannels, CurveSetChannels},
};
QFLObject* g_curvePrototype = nullptr;

// ---- SequenceKeyframe --------------------------------------------------------------------------------

SequenceKeyframe* KeyframeOf(QFLObject* self)
{
    return static_cast<SequenceKeyframe*>(self);
}

template <float SequenceKeyframe::*Field>
RValue* KeyframeGetFloat(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(KeyframeOf(self)->*Field);
    return result;
}

// Serves both `frame` and `length`, so writing either one also marks the keyframe's store.
template <float SequenceKeyframe::*Field>
RValue* KeyframeSetFloat(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    KeyframeOf(self)->*Field = static_cast<float>(SequenceScriptReal(args[0]));
    // The keyframe is not moved within its store: with keys at 10, 20 and 30, setting the first to
    // 25 leaves it in first place. The flag tells the store that a script has written a frame or
    // length. A keyframe that is in no store has nothing to mark.
    if (KeyframeOf(self)->store != nullptr) KeyframeOf(self)->store->scriptOrdered = true;
    KeyframeOf(self)->Touch();
    return result;
}

// Flags reach scripts as the reals 1 and 0.
template <bool SequenceKeyframe::*Field>
RValue* KeyframeGetFlag(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(KeyframeOf(self)->*Field ? 1 : 0);
    return result;
}

template <bool SequenceKeyframe::*Field>
RValue* KeyframeSetFlag(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    KeyframeOf(self)->*Field = RValue_ToBool(args[0]);
    // Stretch and disabled do not affect where a keyframe stands in time, so the store's
    // scriptOrdered flag is left alone.
    KeyframeOf(self)->Touch();
    return result;
}

// The two forms use different orders. An index counts in the order of ChannelAt, while the whole
// array is sorted by channel number. If ChannelAt yields channels 2, 0, 1, then index 0 gives
// channel 2, but the array starts with channel 0.
RValue* KeyframeGetChannels(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    const SequenceKeyframe* keyframe = KeyframeOf(self);
    const int32_t index = SequenceScript_Index(args, 0);
    const int32_t count = keyframe->ChannelCount();
    if (index != ARRAY_INDEX_NONE)
    {
        if (index < 0 || index >= count)
        {
            KQError("trying to access index %d from an array with %d elements", index, count);
            return result;
        }
        RValue_SetObjectOrUndefined(result, keyframe->ChannelAt(index));
        return result;
    }
    // Sorting works on a copy, so the keyframe's own map keeps its order. Channels 3, 1, 2 become
    // 1, 2, 3 in the first pass. The loop bounds add 1 on the left instead of subtracting it on
    // the right, because for an empty list the unsigned size minus 1 would wrap to a huge number.
    std::vector<QFLObject*> sorted;
    for (int32_t i = 0; i < count; ++i)
        sorted.push_back(keyframe->ChannelAt(i));
    // A bubble sort by channel: equal channels keep their bucket order.
    for (size_t pass = 0; pass + 1 < sorted.size(); ++pass)
        for (size_t i = 0; i + 1 < sorted.size() - pass; ++i)
            if (static_cast<SequenceKeyframeData*>(sorted[i])->channel >
                static_cast<SequenceKeyframeData*>(sorted[i + 1])->channel)
                std::swap(sorted[i], sorted[i + 1]);
    // The index was dealt with above, so the whole list is asked for and the format argument is
    // not used.
    SequenceScript_ReadList(result, sorted.data(), count, ARRAY_INDEX_NONE, "");
    return result;
}

RValue* KeyframeSetChannels(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    SequenceKeyframe* keyframe = KeyframeOf(self);
    const QFLArray* array = SequenceScript_ListForWrite(
        args[0], SequenceScript_Index(args, 1), "channels", OBJECT_KIND_SEQUENCE_KEYFRAME_DATA,
        "Entry %d in array passed to channels property is not an keyframe channel");
    if (array == nullptr) return result;
    // The new map is filled completely before the keyframe sees it, so the old channels stay in
    // place until ReplaceChannels swaps them.
    SequenceIntPtrMap* map = SequenceChannels_New();
    for (int32_t i = 0; i < array->length; ++i)
    {
        // This cast relies on SequenceScript_ListForWrite having checked every entry for the
        // keyframe data kind.
        auto* data = static_cast<SequenceKeyframeData*>(array->items[i].pObj);
        // The key is the channel number the data has at this moment, taken as unsigned: channel -1
        // is filed under 4294967295.
        HashMap_InsertIntPtr(map, static_cast<uint32_t>(data->channel), data);
    }
    // The map is handed over to the keyframe here and must not be used or freed by this function
    // afterwards.
    keyframe->ReplaceChannels(map);
    keyframe->Touch();
    return result;
}

const NativeClassProperty kKeyframeProperties[] = {
    {"frame", KeyframeGetFloat<&SequenceKeyframe::frame>, KeyframeSetFloat<&SequenceKeyframe::frame>},
    {"length", KeyframeGetFloat<&SequenceKeyframe::length>, KeyframeSetFloat<&SequenceKeyframe::length>},
    {"stretch", KeyframeGetFlag<&SequenceKeyframe::stretch>, KeyframeSetFlag<&SequenceKeyframe::stretch>},
    {"disabled", KeyframeGetFlag<&SequenceKeyframe::disabled>, KeyframeSetFlag<&SequenceKeyframe::disabled>},
    {"channels", KeyframeGetChannels, KeyframeSetChannels},
};
QFLObject* g_keyframePrototype = nullptr;

// ---- Keyframe data -----------------------------------------------------------------------------------

// An int32 field of a data kind, read as a real and written through RValue_ToInt32.
template <class Data, int32_t Data::*Field>
RValue* KeyframeDataGetInt(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<Data*>(self)->*Field);
    return result;
}

// `Data` is both the class `self` is cast to and the owner of the field. For `channel` it is the
// base class, so a single instantiation serves all kinds of keyframe data.
template <class Data, int32_t Data::*Field>
RValue* KeyframeDataSetInt(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    // The number is stored as given. An index that names no sprite, object, sound or font is not
    // refused here.
    static_cast<Data*>(self)->*Field = RValue_ToInt32(args[0]);
    static_cast<Data*>(self)->Touch();
    return result;
}

template <class Data, bool Data::*Field>
RValue* KeyframeDataGetFlag(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<Data*>(self)->*Field ? 1 : 0);
    return result;
}

// Used for `wrap` and for the value of bool keyframes; any script value is reduced to true or
// false by RValue_ToBool.
template <class Data, bool Data::*Field>
RValue* KeyframeDataSetFlag(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    static_cast<Data*>(self)->*Field = RValue_ToBool(args[0]);
    static_cast<Data*>(self)->Touch();
    return result;
}

RValue* TextDataGetText(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    SequenceScriptSetText(result, static_cast<SequenceTextKeyframeData*>(self)->text);
    return result;
}

RValue* TextDataSetText(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    static_cast<SequenceTextKeyframeData*>(self)->SetText(SequenceScriptText(args));
    static_cast<SequenceTextKeyframeData*>(self)->Touch();
    return result;
}

RValue* TextDataGetAlignmentV(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<SequenceTextKeyframeData*>(self)->AlignmentV());
    return result;
}

// The low byte of the value becomes byte 1 of the word; bytes 2 and 3 become 0.
RValue* TextDataSetAlignmentV(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    auto* data = static_cast<SequenceTextKeyframeData*>(self);
    // The low byte of the word, which holds the horizontal alignment, is kept. Writing 2 to the
    // word 0x0102 gives 0x0202.
    data->alignment = (data->alignment & 0xFF) | ((RValue_ToInt32(args[0]) & 0xFF) << 8);
    data->Touch();
    return result;
}

RValue* TextDataGetAlignmentH(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<SequenceTextKeyframeData*>(self)->AlignmentH());
    return result;
}

// Replaces byte 0 only. In contrast to the vertical setter, bytes 1 to 3 survive: writing 0 to the
// word 0x0102 gives 0x0100.
RValue* TextDataSetAlignmentH(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    auto* data = static_cast<SequenceTextKeyframeData*>(self);
    // The masking is done in unsigned arithmetic so that a word with its top bit set, or a
    // negative argument, is handled as plain bits.
    data->alignment = static_cast<int32_t>((static_cast<uint32_t>(data->alignment) & ~0xFFu) |
                                           (static_cast<uint32_t>(RValue_ToInt32(args[0])) & 0xFFu));
    data->Touch();
    return result;
}

RValue* StringDataGetValue(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    SequenceScriptSetText(result, static_cast<SequenceStringKeyframeData*>(self)->value);
    return result;
}

RValue* StringDataSetValue(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    static_cast<SequenceStringKeyframeData*>(self)->SetValue(SequenceScriptText(args));
    static_cast<SequenceStringKeyframeData*>(self)->Touch();
    return result;
}

// ---- Sequence, colour, real, audio-effect and message-event data ------------------------------------

RValue* SequenceDataGetSequence(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    // The data keeps only an index into the sequence table. It is looked up on each read, so the
    // script gets the sequence that the table holds at that index now.
    Sequence* sequence =
        SequenceManager::GetSequence(static_cast<SequenceSequenceKeyframeData*>(self)->sequence);
    // When the table has nothing at the index, the script gets the number -1 instead of an object.
    if (sequence != nullptr)
        RValue_SetObjectOrUndefined(result, sequence);
    else
        *result = RValue::MakeReal(-1);
    return result;
}

// Accepts either a sequence object or a number used as a table index. The object has to be the one
// the table holds at its own index, because an index is all the data can store.
RValue* SequenceDataSetSequence(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    auto* data = static_cast<SequenceSequenceKeyframeData*>(self);
    Sequence* sequence = nullptr;
    if (QFLObject* object = SequenceScript_ObjectOfKind(args[0], OBJECT_KIND_SEQUENCE))
    {
        // Only a sequence of the table has an index the data can keep.
        Sequence* inTable = SequenceManager::GetSequence(static_cast<Sequence*>(object)->index);
        // A sequence that is not in the table, or whose index belongs to a different sequence,
        // stays refused and ends in the error below.
        if (inTable == object) sequence = inTable;
    }
    else if (args[0]->Kind() != VALUE_OBJECT)
    {
        sequence = SequenceManager::GetSequence(RValue_ToInt32(args[0]));
    }
    // Every failed case meets here: an object of another kind, a sequence outside the table and a
    // number that names no sequence. The old index is kept.
    if (sequence == nullptr)
    {
        KQError("Invalid sequence passed to sequence property of keyframe channel");
        return result;
    }
    data->sequence = sequence->index;
    // The field written above is a plain number, so the new link from the data to the sequence is
    // reported to the garbage collector by hand.
    GC_WriteBarrier(data, sequence);
    data->Touch();
    return result;
}

// The curve the data names: its embedded curve, else the table's curve at its index, else -1.
RValue* CurveDataGetCurve(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    auto* data = static_cast<SequenceCurveKeyframeData*>(self);
    // The flag and the pointer must both be set for the embedded curve to count; otherwise the
    // table index decides.
    AnimationCurve* curve = data->hasEmbeddedCurve && data->embeddedCurve != nullptr
                                ? data->embeddedCurve
                                : AnimCurveManager::GetCurve(data->curveIndex);
    if (curve != nullptr)
        RValue_SetObjectOrUndefined(result, curve);
    else
        *result = RValue::MakeReal(-1);
    return result;
}

// Ends the use of a curve when a script writes a constant value or colour. Flag, index and pointer
// are reset together, so none of the three still names the old curve.
void CurveDataDetach(SequenceCurveKeyframeData* data)
{
    data->hasEmbeddedCurve = 0;
    data->curveIndex = -1;
    data->SetEmbeddedCurve(nullptr);
}

// Unlike the sequence setter, this one also takes a curve that is not in the table. Such a curve
// is stored as a pointer, a table curve as an index, and each branch resets the other form so that
// the data names one curve only.
RValue* CurveDataSetCurve(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    auto* data = static_cast<SequenceCurveKeyframeData*>(self);
    AnimationCurve* curve = nullptr;
    if (QFLObject* object = SequenceScript_ObjectOfKind(args[0], OBJECT_KIND_ANIMCURVE))
        curve = static_cast<AnimationCurve*>(object);
    else if (args[0]->Kind() != VALUE_OBJECT)
        curve = AnimCurveManager::GetCurve(RValue_ToInt32(args[0]));
    // Reached with null by an object of another kind or a number that names no curve. The data
    // keeps the curve it had.
    if (curve == nullptr)
    {
        KQError("Invalid curve passed to curve property of keyframe channel");
        return result;
    }
    // Having an index is not enough; the table must hold this very object there. A curve with
    // index 4 is embedded when entry 4 of the table is a different curve, since storing the 4
    // would select the wrong one.
    if (curve->index == -1 || AnimCurveManager::GetCurve(curve->index) != curve)
    {
        // A curve outside the table is held by the data itself.
        data->SetEmbeddedCurve(curve);
        data->hasEmbeddedCurve = 1;
        // The index is cleared because it could otherwise still point at the table curve used
        // before.
        data->curveIndex = -1;
    }
    else
    {
        data->curveIndex = curve->index;
        data->hasEmbeddedCurve = 0;
        data->SetEmbeddedCurve(nullptr);
        // In this branch only a number is stored, so the collector is told of the link explicitly,
        // as in the sequence setter.
        GC_WriteBarrier(data, curve);
    }
    data->Touch();
    return result;
}

// Gives the stored constant. When a curve is attached, this is not the curve's value.
RValue* RealDataGetValue(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<SequenceRealKeyframeData*>(self)->value);
    return result;
}

RValue* RealDataSetValue(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    auto* data = static_cast<SequenceRealKeyframeData*>(self);
    data->value = static_cast<float>(SequenceScriptReal(args[0]));
    // Assigning a number replaces an attached curve, so a script that wants both has to set
    // `value` first and `curve` after it.
    CurveDataDetach(data);
    data->Touch();
    return result;
}

// The colour word keeps red in bits 0-7, green 8-15, blue 16-23 and alpha 24-31; scripts see
// [alpha, red, green, blue].
RValue* ColourDataGetColour(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    // All four components are prepared even when one is asked for. The word 0x80FF0000 reads as
    // alpha 128/255 (about 0.502), red 0, green 0 and blue 1, so index 3 gives 1.
    const uint32_t word = static_cast<SequenceColourKeyframeData*>(self)->colour;
    const double argb[4] = {static_cast<double>(word >> 24) / 255.0, static_cast<double>(word & 0xFF) / 255.0,
                            static_cast<double>((word >> 8) & 0xFF) / 255.0,
                            static_cast<double>((word >> 16) & 0xFF) / 255.0};
    SequenceScript_ReadReals(result, argb, 4, SequenceScript_Index(args, 0),
                             "trying to access index %d from an array with 4 elements");
    return result;
}

RValue* ColourDataSetColour(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    // One component can be read by index but not written; a script has to assign the whole colour.
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    auto* data = static_cast<SequenceColourKeyframeData*>(self);
    const RValue* value = args[0];
    if (value->Kind() == VALUE_ARRAY && value->pArray != nullptr)
    {
        // Exactly four entries are required, in the order alpha, red, green, blue. Their kinds are
        // not tested: entries that are not reals are converted.
        if (value->pArray->length != 4 || value->pArray->items == nullptr)
        {
            KQError("Invalid array passed to color property");
            return result;
        }
        const RValue* items = value->pArray->items;
        // The entries are rearranged into the word's layout, which puts blue above green and red.
        // [1, 0.5, 0, 0.25] gives the bytes 255, 127, 0 and 63, and so the word 0xFF3F007F.
        data->colour = SequenceScript_ColourByteOfReal(SequenceScriptReal(&items[0])) << 24 |
                       SequenceScript_ColourByteOfReal(SequenceScriptReal(&items[3])) << 16 |
                       SequenceScript_ColourByteOfReal(SequenceScriptReal(&items[2])) << 8 |
                       SequenceScript_ColourByteOfReal(SequenceScriptReal(&items[1]));
    }
    else
    {
        // A plain number is taken as the finished word, alpha included. 255 sets only the red byte
        // and leaves alpha at 0, so it reads back as [0, 1, 0, 0].
        data->colour = static_cast<uint32_t>(RValue_ToInt32(value));
    }
    CurveDataDetach(data);
    data->Touch();
    return result;
}

// Follows the two forms of SequenceScript_ReadList, but is written out because the items are
// texts, for which script strings have to be made, and not objects.
RValue* MessageDataGetEvents(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    const auto* data = static_cast<SequenceMessageEventKeyframeData*>(self);
    const int32_t index = SequenceScript_Index(args, 0);
    if (index != ARRAY_INDEX_NONE)
    {
        if (index < 0 || index >= data->eventCount)
        {
            KQError(kSequenceScriptEntryOutside, index, data->eventCount);
            return result;
        }
        SequenceScriptSetText(result, data->events[index]);
        return result;
    }
    QFLArray* array = Array_Create();
    array->owner = g_pArrayOwner;
    result->Clear();
    RValue_SetArray(result, array);
    for (int32_t i = 0; i < data->eventCount; ++i)
    {
        RValue name;
        RValue_SetString(&name, data->events[i] != nullptr ? data->events[i] : "");
        Array_SetElement(result, &name, nullptr, i);
        // The local value holds a string made just above, so it is released with Clear. The
        // borrowed objects in SequenceScript_ReadList are merely forgotten with SetUndefined
        // instead.
        name.Clear();
    }
    return result;
}

// Repeats the checks of SequenceScript_ListForWrite for strings, since that function accepts only
// objects.
RValue* MessageDataSetEvents(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_Index(args, 1) != ARRAY_INDEX_NONE)
    {
        KQError("Can't currently set an individual element of the events property");
        return result;
    }
    const RValue* value = args[0];
    if (value->Kind() != VALUE_ARRAY || value->pArray == nullptr) return result;
    const QFLArray* array = value->pArray;
    if (array->length > 0 && array->items == nullptr)
    {
        KQError("Invalid array passed to events property");
        return result;
    }
    // Names are collected first and handed over in one call, so a bad entry anywhere in the array
    // leaves the old events untouched.
    std::vector<const char*> names;
    for (int32_t i = 0; i < array->length; ++i)
    {
        // Only real strings are accepted. A number is not turned into text here, as it would be
        // for a name or text property.
        if (array->items[i].Kind() != VALUE_STRING || array->items[i].pString == nullptr)
        {
            KQError("Entry %d in array passed to events property is not a string", i);
            return result;
        }
        names.push_back(KQGetString(array->items, i));
    }
    auto* data = static_cast<SequenceMessageEventKeyframeData*>(self);
    // The list of pointers ends with this function, so SetEvents must not hold on to the address
    // it is given. An empty array passes a count of 0.
    data->SetEvents(names.data(), static_cast<int32_t>(names.size()));
    data->Touch();
    return result;
}

// clang-format off
#define KEYFRAME_DATA_INT(Class, field)                                                                      \
    {#field, KeyframeDataGetInt<Class, &Class::field>, KeyframeDataSetInt<Class, &Class::field>}
// The INT macro above makes the script name out of the field name, so renaming a field such as
// spriteIndex would also rename the property that scripts use.
#define KEYFRAME_DATA_CHANNEL(Class) KEYFRAME_DATA_INT(Class, channel)
// clang-format on

// The `channel` row of every kind reads and writes the base field.
const NativeClassProperty kMomentDataProperties[] = {KEYFRAME_DATA_CHANNEL(SequenceKeyframeData)};
const NativeClassProperty kGraphicDataProperties[] = {
    KEYFRAME_DATA_CHANNEL(SequenceKeyframeData), KEYFRAME_DATA_INT(SequenceGraphicKeyframeData, spriteIndex)};
const NativeClassProperty kInstanceDataProperties[] = {
    KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
    KEYFRAME_DATA_INT(SequenceInstanceKeyframeData, objectIndex)};
const NativeClassProperty kParticleDataProperties[] = {
    KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
    KEYFRAME_DATA_INT(SequenceParticleKeyframeData, particleSystemIndex)};
// `sequence` has its own accessors because its number is checked against the table, whereas
// spriteIndex or objectIndex accept any integer.
const NativeClassProperty kSequenceDataProperties[] = {
    KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
    {"sequence", SequenceDataGetSequence, SequenceDataSetSequence}};
const NativeClassProperty kAudioDataProperties[] = {
    KEYFRAME_DATA_CHANNEL(SequenceKeyframeData), KEYFRAME_DATA_INT(SequenceAudioKeyframeData, soundIndex),
    KEYFRAME_DATA_INT(SequenceAudioKeyframeData, emitterIndex),
    KEYFRAME_DATA_INT(SequenceAudioKeyframeData, playbackMode)};
// alignmentV and alignmentH are two views of the single word `alignment`, hence the separate
// accessors instead of the integer macro.
const NativeClassProperty kTextDataProperties[] = {
    KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
    {"text", TextDataGetText, TextDataSetText},
    {"wrap", KeyframeDataGetFlag<SequenceTextKeyframeData, &SequenceTextKeyframeData::wrap>,
     KeyframeDataSetFlag<SequenceTextKeyframeData, &SequenceTextKeyframeData::wrap>},
    {"alignmentV", TextDataGetAlignmentV, TextDataSetAlignmentV},
    {"alignmentH", TextDataGetAlignmentH, TextDataSetAlignmentH},
    KEYFRAME_DATA_INT(SequenceTextKeyframeData, fontIndex)};
const NativeClassProperty kBoolDataProperties[] = {
    KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
    {"value", KeyframeDataGetFlag<SequenceBoolKeyframeData, &SequenceBoolKeyframeData::value>,
     KeyframeDataSetFlag<SequenceBoolKeyframeData, &SequenceBoolKeyframeData::value>}};
const NativeClassProperty kStringDataProperties[] = {KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
                                                     {"value", StringDataGetValue, StringDataSetValue}};
// Both spellings lead to the same accessors, so a change to one always holds for the other.
const NativeClassProperty kColourDataProperties[] = {KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
                                                     {"color", ColourDataGetColour, ColourDataSetColour},
                                                     {"colour", ColourDataGetColour, ColourDataSetColour},
                                                     {"curve", CurveDataGetCurve, CurveDataSetCurve}};
const NativeClassProperty kRealDataProperties[] = {KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
                                                   {"value", RealDataGetValue, RealDataSetValue},
                                                   {"curve", CurveDataGetCurve, CurveDataSetCurve}};
// Uses the accessors of the real kind, which cast to SequenceRealKeyframeData; audio-effect data
// must therefore be of that class or derive from it. The rows equal those above, but the separate
// table entry gives the kind its own class name and prototype.
const NativeClassProperty kAudioEffectDataProperties[] = {KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
                                                          {"value", RealDataGetValue, RealDataSetValue},
                                                          {"curve", CurveDataGetCurve, CurveDataSetCurve}};
const NativeClassProperty kSpriteFramesDataProperties[] = {
    KEYFRAME_DATA_CHANNEL(SequenceKeyframeData),
    KEYFRAME_DATA_INT(SequenceSpriteFramesKeyframeData, imageIndex)};
const NativeClassProperty kMessageEventDataProperties[] = {
    KEYFRAME_DATA_CHANNEL(SequenceKeyframeData), {"events", MessageDataGetEvents, MessageDataSetEvents}};
#undef KEYFRAME_DATA_CHANNEL
#undef KEYFRAME_DATA_INT

// One class of keyframe data: its kind, names, rows and the prototype its objects share.
struct KeyframeDataClass
{
    // Compared with the data's KeyframeKind() to find the entry. Kinds must be unique in the
    // table, since the first match is used.
    int32_t kind;
    const char* className;
    // The macro joins the class name and "Prototype" as adjacent literals:
    // "SequenceTextKeyframeData" becomes "SequenceTextKeyframeDataPrototype".
    const char* prototypeName;
    // Points to one of the constant tables above and is not owned.
    const NativeClassProperty* rows;
    // Computed by the macro with sizeof, which counts correctly only when it is given the array
    // itself and not a pointer to its rows.
    int32_t rowCount;
    // Starts as null and is passed to SetupClass by address, which is why the table of classes
    // cannot be const.
    QFLObject* prototype;
};

// clang-format off
#define KEYFRAME_DATA_CLASS(kind, name, rows)                                                                \
    {kind, name, name "Prototype", rows, static_cast<int32_t>(sizeof(rows) / sizeof(rows[0])), nullptr}
// clang-format on
KeyframeDataClass g_keyframeDataClasses[] = {
    KEYFRAME_DATA_CLASS(SEQUENCE_KEYFRAME_MOMENT, "SequenceKeyframeData", kMomentDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_GRAPHIC, "SequenceGraphicKeyframeData", kGraphicDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_INSTANCE, "SequenceInstanceKeyframeData", kInstanceDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_PARTICLE, "SequenceParticleKeyframeData", kParticleDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_SEQUENCE, "SequenceSequenceKeyframeData", kSequenceDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_AUDIO, "SequenceAudioKeyframeData", kAudioDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_TEXT, "SequenceTextKeyframeData", kTextDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_BOOL, "SequenceBoolKeyframeData", kBoolDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_STRING, "SequenceStringKeyframeData", kStringDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_COLOUR, "SequenceColourKeyframeData", kColourDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_REAL, "SequenceRealKeyframeData", kRealDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_AUDIO_EFFECT, "SequenceAudioEffectKeyframeData",
                        kAudioEffectDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_TRACK_SPRITE_FRAMES, "SequenceSpriteFramesKeyframeData",
                        kSpriteFramesDataProperties),
    KEYFRAME_DATA_CLASS(SEQUENCE_KEYFRAME_MESSAGE_EVENT, "SequenceMessageEventKeyframeData",
                        kMessageEventDataProperties),
};
#undef KEYFRAME_DATA_CLASS

// The compiler deduces the row count from the array type, so it follows the table when rows are
// added. Passing a pointer instead of an array does not compile.
template <size_t N> int32_t SequenceScriptRows(const NativeClassProperty (&)[N])
{
    return static_cast<int32_t>(N);
}
} // namespace

// Gives a point its script class. The slot, names and rows passed here must stay the same for all
// points, because they share one prototype.
void SequenceScript_SetupCurvePoint(QFLObject* point)
{
    QFLObject::SetupClass(point, &g_curvePointPrototype, "CurvePoint", "CurvePointPrototype",
                          kCurvePointProperties, SequenceScriptRows(kCurvePointProperties));
}

void SequenceScript_SetupCurveChannel(QFLObject* channel)
{
    QFLObject::SetupClass(channel, &g_curveChannelPrototype, "AnimationCurveChannel",
                          "AnimationCurveChannelPrototype", kCurveChannelProperties,
                          SequenceScriptRows(kCurveChannelProperties));
}

void SequenceScript_SetupCurve(QFLObject* curve)
{
    QFLObject::SetupClass(curve, &g_curvePrototype, "AnimationCurve", "AnimationCurvePrototype",
                          kCurveProperties, SequenceScriptRows(kCurveProperties));
}

// The rows cast `self` to SequenceKeyframe without a test, and the parameter type makes sure that
// only keyframes are set up with them.
void SequenceScript_SetupKeyframe(SequenceKeyframe* keyframe)
{
    QFLObject::SetupClass(keyframe, &g_keyframePrototype, "SequenceKeyframe", "SequenceKeyframePrototype",
                          kKeyframeProperties, SequenceScriptRows(kKeyframeProperties));
}

// Picks the class by the data's own kind, so callers need not know which one they hold. A kind
// without an entry in the table falls through the loop and gets no class or properties; a new kind
// therefore needs its own rows and entry.
void SequenceScript_SetupKeyframeData(SequenceKeyframeData* data)
{
    // The loop variable has to be a reference: SetupClass receives the address of `prototype`, and
    // with a copy that would be a temporary slot, lost after each pass, instead of the one in the
    // table.
    for (KeyframeDataClass& c : g_keyframeDataClasses)
        if (c.kind == data->KeyframeKind())
        {
            QFLObject::SetupClass(data, &c.prototype, c.className, c.prototypeName, c.rows, c.rowCount);
            return;
        }
}
