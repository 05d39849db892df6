// Script access to the sequence family: each class exposes a fixed table of named properties (a
// getter and, where settable, a setter) registered on a class prototype shared by every object of
// the class. The shared rules of those accessors live here:
//
// - a getter receives the element index the script used as argument 0 (an int64 value), a setter
//   the assigned value as argument 0 and the index as argument 1; ARRAY_INDEX_NONE
//   (-2147483648) means no index;
// - scalar properties refuse an index ("trying to index a property which is not an array");
// - list properties read with an index give that element (outside the list: the property's error),
//   without one a new array of the live objects;
// - list properties are written whole: an index raises the property's individual-element error,
//   a value that is not an array (or has no array record) is ignored, every element is tested
//   before anything changes, and with the collector off the replaced objects not in the new list
//   are destroyed.
//
// The curve classes (CurvePoint, AnimationCurveChannel, AnimationCurve), keyframes and keyframe data
// are set up here; sequences, tracks, instances and stores in Sequence_ScriptSequence.cpp, evaluation
// nodes in Sequence_ScriptNode.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Object/QFLObject.h"

// The index argument of a getter (position 0) or a setter (position 1); ARRAY_INDEX_NONE when the
// runtime passed none.
int32_t SequenceScript_Index(RValue** args, int32_t position);
// Rule 1: true (after raising the error) when a scalar property was given an index.
bool SequenceScript_RefuseIndex(int32_t index);
// The object of an object value whose object kind is `kind`; null otherwise.
QFLObject* SequenceScript_ObjectOfKind(const RValue* value, int32_t kind);

// Rule 2 over a list of objects: element `index` (outside the list: `outsideFormat` with the index
// and the count), or the whole list as a new array.
void SequenceScript_ReadList(RValue* result, QFLObject* const* items, int32_t count, int32_t index,
                             const char* outsideFormat);

// Rule 3: the array to replace the list `property` with, or null when the write is refused (the
// error raised: an index, an array that claims elements but has none, an element that is not an
// object of `kind`, raised with `entryFormat` and its position) or ignored (not an array).
const QFLArray* SequenceScript_ListForWrite(const RValue* value, int32_t index, const char* property,
                                            int32_t kind, const char* entryFormat);

// Replaces `list` with the array's objects in array order, each passing the write barrier with the
// container. An object that another container's list holds (its `ownerOf` link) is first taken out
// of that list, and `changed` is told of that container; with the collector off the old objects
// that are not in the new list are destroyed, each once.
template <class T, class Owner, class Changed>
void SequenceScript_ReplaceList(Owner* container, std::vector<T*> Owner::*listOf, Owner* T::*ownerOf,
                                const QFLArray* array, Changed changed)
{
    std::vector<T*>& list = container->*listOf;
    std::vector<T*> next;
    next.reserve(static_cast<size_t>(array->length));
    for (int32_t i = 0; i < array->length; ++i)
        next.push_back(static_cast<T*>(array->items[i].pObj));
    for (T* object : next)
    {
        Owner* previous = object->*ownerOf;
        if (previous == nullptr || previous == container) continue;
        std::vector<T*>& others = previous->*listOf;
        for (size_t i = others.size(); i-- > 0;)
            if (others[i] == object) others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
        object->*ownerOf = nullptr;
        changed(previous);
    }
    for (size_t i = 0; i < list.size(); ++i)
    {
        T* old = list[i];
        bool kept = old == nullptr;
        for (const T* n : next)
            kept = kept || n == old;
        for (size_t j = 0; j < i && !kept; ++j)
            kept = list[j] == old; // listed twice: handled once
        if (kept) continue;
        if (old->*ownerOf == container) old->*ownerOf = nullptr;
        if (!g_GCEnabled) QFLObject::Free(old, false);
    }
    list = std::move(next);
    for (T* object : list)
    {
        object->*ownerOf = container;
        GC_WriteBarrier(container, object);
    }
}

// The curve classes' script set-up (class name, prototype, property table), called by their
// constructors.
void SequenceScript_SetupCurvePoint(QFLObject* point);
void SequenceScript_SetupCurveChannel(QFLObject* channel);
void SequenceScript_SetupCurve(QFLObject* curve);

class SequenceKeyframe;
class SequenceKeyframeData;

// Keyframes: "SequenceKeyframe" with `frame`, `length`, `stretch`, `disabled` and `channels`.
void SequenceScript_SetupKeyframe(SequenceKeyframe* keyframe);
// Keyframe data: the class of the data's kind, each with its own prototype and `channel` first.
void SequenceScript_SetupKeyframeData(SequenceKeyframeData* data);
// Tracks ("SequenceTrack"), sequences ("Sequence") and sequence instances ("SequenceInstance"):
// class name, prototype and property table.
void SequenceScript_SetupTrack(QFLObject* track);
void SequenceScript_SetupSequence(QFLObject* sequence);
void SequenceScript_SetupInstance(QFLObject* instance);
// The property rows of a track class by its type: the ten shared rows, with `mask` and `subject`
// for the clip-mask track and `interpolation` for the real, colour and audio-effect tracks.
const NativeClassProperty* SequenceScript_TrackRows(int32_t trackType, int32_t* count);
// A keyframe store's own `keyframes` member, bound to the store.
// Gives the member's accessor.
QFLObject* SequenceScript_AddStoreMember(QFLObject* store);
// Evaluation nodes: "SequenceEvalNode" with its 52 rows.
void SequenceScript_SetupEvalNode(QFLObject* node);

// A fixed-length list of reals read as a script array (rule 2 with `outsideFormat`, which takes
// the index): element `index`, or the whole list as a new array.
void SequenceScript_ReadReals(RValue* result, const double* values, int32_t count, int32_t index,
                              const char* outsideFormat);
// A colour channel written as a real: the real times 255, truncated towards zero to an unsigned
// number (negative values and NaN give 0), of which the low 8 bits are kept (2.0 gives 254).
uint32_t SequenceScript_ColourByteOfReal(double value);
