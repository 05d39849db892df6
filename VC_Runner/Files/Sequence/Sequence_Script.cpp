#include "Sequence/Sequence_Script.h"

#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_ObjectValue.h"
#include "Code/Code_String.h"
#include "Sequence/AnimCurve.h"

// ---- The shared rules ------------------------------------------------------------------------------

int32_t SequenceScript_Index(RValue** args, int32_t position)
{
    if (args == nullptr || args[position] == nullptr) return ARRAY_INDEX_NONE;
    return static_cast<int32_t>(args[position]->v64);
}

bool SequenceScript_RefuseIndex(int32_t index)
{
    if (index == ARRAY_INDEX_NONE) return false;
    KQError("trying to index a property which is not an array");
    return true;
}

QFLObject* SequenceScript_ObjectOfKind(const RValue* value, int32_t kind)
{
    if (value == nullptr || value->Kind() != VALUE_OBJECT || value->pObj == nullptr) return nullptr;
    return value->pObj->m_objectKind == kind ? value->pObj : nullptr;
}

void SequenceScript_ReadList(RValue* result, QFLObject* const* items, int32_t count, int32_t index,
                             const char* outsideFormat)
{
    if (index != ARRAY_INDEX_NONE)
    {
        if (index < 0 || index >= count)
        {
            KQError(outsideFormat, index, count);
            return;
        }
        RValue_SetObjectOrUndefined(result, items[index]);
        return;
    }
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

const QFLArray* SequenceScript_ListForWrite(const RValue* value, int32_t index, const char* property,
                                            int32_t kind, const char* entryFormat)
{
    if (index != ARRAY_INDEX_NONE)
    {
        KQError("Can't currently set an individual element of the %s property", property);
        return nullptr;
    }
    if (value == nullptr || value->Kind() != VALUE_ARRAY || value->pArray == nullptr) return nullptr;
    const QFLArray* array = value->pArray;
    if (array->length > 0 && array->items == nullptr)
    {
        KQError("Invalid array passed to %s property", property);
        return nullptr;
    }
    for (int32_t i = 0; i < array->length; ++i)
        if (SequenceScript_ObjectOfKind(&array->items[i], kind) == nullptr)
        {
            KQError(entryFormat, i);
            return nullptr;
        }
    return array;
}

namespace
{
constexpr const char* kSequenceScriptEntryOutside = "Trying to access entry %d in an array with %d elements";

// A text for a name: strings as they are, other values in their text form.
const char* SequenceScriptText(RValue** args)
{
    return KQGetString(args[0], 0);
}

void SequenceScriptSetText(RValue* result, const char* text)
{
    result->Clear();
    RValue_SetString(result, text != nullptr ? text : "");
}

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
    auto* point = static_cast<CurvePoint*>(self);
    point->*Field = static_cast<float>(SequenceScriptReal(args[0]));
    point->Touch();
    return result;
}

const NativeClassProperty kCurvePointProperties[] = {
    {"posx", CurvePointGet<&CurvePoint::posx>, CurvePointSet<&CurvePoint::posx>},
    {"value", CurvePointGet<&CurvePoint::value>, CurvePointSet<&CurvePoint::value>},
};
QFLObject* g_curvePointPrototype = nullptr;

// ---- AnimationCurveChannel ---------------------------------------------------------------------------

AnimationCurveChannel* CurveChannelOf(QFLObject* self)
{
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
    channel->SetName(SequenceScriptText(args));
    channel->BringUpToDate();
    channel->Touch();
    return result;
}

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
    channel->Touch();
    return result;
}

RValue* CurveChannelGetPoints(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    AnimationCurveChannel* channel = CurveChannelOf(self);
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
    SequenceScript_ReplaceList(channel, &channel->points, array);
    channel->sampleCount = 0;
    channel->Touch();
    return result;
}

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
    curve->HasChangedSince(curve->changeStamp);
    curve->Touch();
    return result;
}

RValue* CurveGetChannels(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    AnimationCurve* curve = CurveOf(self);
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
    SequenceScript_ReplaceList(curve, &curve->channels, array);
    curve->HasChangedSince(curve->changeStamp);
    curve->Touch();
    return result;
}

const NativeClassProperty kCurveProperties[] = {
    {"name", CurveGetName, CurveSetName},
    {"channels", CurveGetChannels, CurveSetChannels},
};
QFLObject* g_curvePrototype = nullptr;

template <size_t N> int32_t SequenceScriptRows(const NativeClassProperty (&)[N])
{
    return static_cast<int32_t>(N);
}
} // namespace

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
