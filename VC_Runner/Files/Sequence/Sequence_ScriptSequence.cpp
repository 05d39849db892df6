// Script access to sequences, tracks, keyframe stores and sequence instances: their property tables
// and the list setters that relink tracks and keyframes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_ObjectValue.h"
#include "Code/Code_String.h"
#include "Code/Code_Variable.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Script.h"
#include "Sequence/Sequence_TrackKinds.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
// The first %d takes the index asked for and the second the list's length, so the two must keep
// this order. The track, keyframe and active-track list reads share this text.
constexpr const char* kSeqScriptIndexOutside = "trying to access index %d from an array with %d elements";

// A value already held as a real is taken from `val` directly; other kinds go through the general
// conversion.
double SeqScriptReal(const RValue* value)
{
    return value->Kind() == VALUE_REAL ? value->val : RValue_ToReal(value);
}

// Clears the result before the new string goes in, and turns a null text into "", so an unnamed
// track reads as an empty string and not as undefined.
void SeqScriptSetText(RValue* result, const char* text)
{
    result->Clear();
    RValue_SetString(result, text != nullptr ? text : "");
}

// Gives scripts -1 for a missing object, so a script tests `mask`, `subject` and `linkedTrack`
// against -1.
void SeqScriptSetObjectOrMinusOne(RValue* result, QFLObject* object)
{
    if (object != nullptr)
        RValue_SetObjectOrUndefined(result, object);
    else
        *result = RValue::MakeReal(-1);
}

// Rule 5: an enumerated code is stored when, as an unsigned number, it is below `codes`; otherwise
// the out-of-bounds line names the value written.
bool SeqScriptCodeInRange(const RValue* value, uint32_t codes, const char* property, const char* owner,
                          int32_t* code)
{
    *code = RValue_ToInt32(value);
    // The cast folds both bounds into one test: with 3 codes, 0 to 2 pass, 3 fails, and -1 becomes
    // 4294967295 and fails too. `*code` has been written by then even for a refused value, so
    // callers must look at the return value before they store it.
    if (static_cast<uint32_t>(*code) < codes) return true;
    g_ConsoleOutput.Output("Trying to set %s property of %s to out-of-bounds value %f\n", property, owner,
                           RValue_ToReal(value));
    return false;
}

// ---- Replacing a track list ---------------------------------------------------------------------

// The tracks of a list in list order.
std::vector<QFLObject*> SeqScriptTrackList(SequenceTrack* first)
{
    // A snapshot of one level: it follows `next` and does not go down into children. Each pointer
    // is converted to QFLObject* as it is pushed, which gives SequenceScript_ReadList the plain
    // array it takes.
    std::vector<QFLObject*> list;
    for (SequenceTrack* t = first; t != nullptr; t = t->next)
        list.push_back(t);
    return list;
}

// Replaces the list that starts at `*first` (a track's children when `parent` is set, else the
// top-level list of `sequence`) with the array's tracks. Every track is first taken out of the
// list it was in, so no two lists share links; a track listed twice is linked once; with the
// collector off the old tracks left out are destroyed, each once.
void SeqScriptReplaceTracks(SequenceBaseObject* container, SequenceTrack* parent, Sequence* sequence,
                            const RValue* value, int32_t index)
{
    // A null list ends the write before any link has been touched, so a refused value leaves the
    // old tracks in place.
    const QFLArray* array =
        SequenceScript_ListForWrite(value, index, "tracks", OBJECT_KIND_SEQUENCE_TRACK,
                                    "Entry %d in array passed to tracks property is not a track");
    if (array == nullptr) return;
    // Runs over the entire array before anything is unlinked, so one bad entry refuses the write
    // as a whole. With B a child of A, writing [A] or [B] to B's tracks stops here. A top-level
    // list needs no such test, because a sequence is not itself a track and cannot end up below
    // one.
    if (parent != nullptr)
        for (int32_t i = 0; i < array->length; ++i)
            if (SequenceTrack::IsSelfOrAncestor(static_cast<SequenceTrack*>(array->items[i].pObj), parent))
            {
                // A track cannot hold itself: the tree would become a cycle.
                KQError("Entry %d in array passed to tracks property is not a track", i);
                return;
            }
    // The array's tracks with repeats dropped, the first occurrence keeping its place: [A, B, A]
    // becomes [A, B]. Linking A twice would overwrite its own `next` and `prev` and break the
    // list.
    std::vector<SequenceTrack*> next;
    for (int32_t i = 0; i < array->length; ++i)
    {
        auto* t = static_cast<SequenceTrack*>(array->items[i].pObj);
        bool listed = false;
        for (const SequenceTrack* n : next)
            listed = listed || n == t;
        if (!listed) next.push_back(t);
    }
    // Must come before the old list is read. It takes kept tracks out of the old list as well, so
    // what remains there is exactly what the script left out. With the list [A, B, C] and the
    // array [C, D], C and D are detached here, `old` becomes [A, B], and the list ends as [C, D].
    // A kept track that sat below a dropped one is also detached before that one is destroyed.
    for (SequenceTrack* t : next)
        SequenceTrack::Unlink(t);
    // Read only now, because the unlinking above may have moved the head of this list.
    SequenceTrack* first = parent != nullptr ? parent->firstChild : sequence->firstTrack;
    // The tracks are collected first and unlinked in a second loop, since unlinking a track while
    // walking the list would disturb the `next` pointer the walk depends on.
    std::vector<SequenceTrack*> old;
    for (SequenceTrack* t = first; t != nullptr; t = t->next)
        old.push_back(t);
    for (SequenceTrack* t : old)
        SequenceTrack::Unlink(t);
    // With the collector on, the detached tracks are left to it, and script variables may still
    // refer to them. With it off, the list owned its tracks, so those left out are freed here,
    // after they have all been unlinked.
    if (!g_GCEnabled)
        for (SequenceTrack* t : old)
            QFLObject::Free(t, false);
    // Each insertion goes to the head, so the array is walked backwards to end in array order: for
    // [A, B, C], C goes in first, then B, then A.
    for (auto it = next.rbegin(); it != next.rend(); ++it)
    {
        if (parent != nullptr)
            parent->AddChildAtHead(*it);
        else
            sequence->AddTrackAtHead(*it);
    }
    // `container` is the same object as `parent` or `sequence`, passed as their common base so
    // that one call stamps either kind.
    container->Touch();
}

// ---- Replacing keyframes ------------------------------------------------------------------------

// Replaces the store's keyframes with the array's, in array order (neither sorted nor tested for
// duplicate frames). A keyframe that another store lists leaves it first; one listed twice is kept
// once; with the collector off the old keyframes left out are destroyed, each once.
void SeqScriptReplaceKeyframes(SequenceKeyframeStore* store, const RValue* value)
{
    // As with tracks, a null list returns before the store has changed.
    const QFLArray* array =
        SequenceScript_ListForWrite(value, ARRAY_INDEX_NONE, "keyframes", OBJECT_KIND_SEQUENCE_KEYFRAME,
                                    "Invalid value found in keyframe array passed to keyframes property");
    if (array == nullptr) return;
    std::vector<SequenceKeyframe*> next;
    for (int32_t i = 0; i < array->length; ++i)
    {
        auto* k = static_cast<SequenceKeyframe*>(array->items[i].pObj);
        bool listed = false;
        for (const SequenceKeyframe* n : next)
            listed = listed || n == k;
        if (!listed) next.push_back(k);
    }
    // Keyframes already in this store are skipped, since its list is replaced as a whole below.
    // Those of another store must leave it now, or two stores would list the same keyframe while
    // its `store` pointer could name only one of them.
    for (SequenceKeyframe* k : next)
        if (k->store != nullptr && k->store != store)
        {
            std::vector<SequenceKeyframe*>& others = k->store->keyframes;
            // Counts down so that an erase shifts only entries already visited, and carries on
            // after a match so that repeated entries go as well. `i-- > 0` tests before it
            // decrements, which ends the loop properly for an unsigned index and for an empty
            // list.
            for (size_t i = others.size(); i-- > 0;)
                if (others[i] == k) others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
            // The store that lost the keyframe has changed too, so its stamp must move along with
            // that of the store being written.
            k->store->Touch();
        }
    // The old list is moved aside so that it can be compared with the new one after the store
    // already holds its new contents. With old [A, B] and new [B, C], A is released, B stays and C
    // joins.
    std::vector<SequenceKeyframe*> old = std::move(store->keyframes);
    store->keyframes = next;
    // Records that the order of this list was set by a script, since the array order is stored as
    // given.
    store->scriptOrdered = true;
    for (SequenceKeyframe* k : old)
    {
        // Entries become null when a repeat of an already destroyed keyframe is struck out below;
        // they must be skipped before `k` is dereferenced.
        if (k == nullptr) continue;
        bool kept = false;
        for (const SequenceKeyframe* n : next)
            kept = kept || n == k;
        if (kept) continue;
        // Cut before the keyframe is freed or left to the collector, so a dropped keyframe no
        // longer points at a store that does not list it.
        k->store = nullptr;
        if (!g_GCEnabled)
        {
            // A keyframe the old store listed twice is destroyed once.
            for (SequenceKeyframe*& other : old)
                if (other == k) other = nullptr;
            QFLObject::Free(k, false);
        }
    }
    // Sets the back pointer for new and kept keyframes alike, and reports each link to the
    // collector, because the vector was assigned directly.
    for (SequenceKeyframe* k : next)
    {
        k->store = store;
        GC_WriteBarrier(store, k);
    }
    // Value tracks cache their rows against the store's stamp: a list that only lost keyframes
    // must still make them rebuild.
    store->Touch();
}

// The cast reads the keyframe pointers as QFLObject pointers without adjusting them, so QFLObject
// has to stay at the start of SequenceKeyframe. An empty store gives a list of length 0.
void SeqScriptReadKeyframes(RValue* result, const SequenceKeyframeStore* store, int32_t index)
{
    SequenceScript_ReadList(result, reinterpret_cast<QFLObject* const*>(store->keyframes.data()),
                            static_cast<int32_t>(store->keyframes.size()), index, kSeqScriptIndexOutside);
}

// ---- Tracks -------------------------------------------------------------------------------------

SequenceTrack* SeqTrackOf(QFLObject* self)
{
    // An unchecked cast: the accessors below rely on being installed on tracks only. The same
    // holds for the sequence and instance casts further down.
    return static_cast<SequenceTrack*>(self);
}

// The pattern of the accessors in these tables: a getter receives the array index in args[0], a
// setter receives the value in args[0] and the index in args[1]. Where SequenceScript_RefuseIndex
// returns true, the accessor returns at once, with the result and the object unchanged.
RValue* SeqTrackGetType(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(SeqTrackOf(self)->type);
    return result;
}

RValue* SeqTrackGetName(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    SeqScriptSetText(result, SeqTrackOf(self)->name);
    return result;
}

// The subtype is worked out from the name, so it is refreshed after SetName and before the stamp
// moves. This is the way a script can change `subType`, whose own row has no setter.
RValue* SeqTrackSetName(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    SequenceTrack* track = SeqTrackOf(self);
    track->SetName(KQGetString(args[0], 0));
    SequenceTrack::SetSubTypeFromName(track);
    track->Touch();
    return result;
}

// Goes through uint32_t, so the script sees a non-negative number: a stored -1 would read as
// 4294967295. A real holds every 32-bit value exactly.
RValue* SeqTrackGetSubType(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<uint32_t>(SeqTrackOf(self)->subType));
    return result;
}

// Returned as an int32, unlike `type` and `subType`, which are returned as reals.
RValue* SeqTrackGetTraits(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeInt32(SeqTrackOf(self)->traits);
    return result;
}

RValue* SeqTrackSetTraits(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    SeqTrackOf(self)->traits = RValue_ToInt32(args[0]);
    SeqTrackOf(self)->Touch();
    return result;
}

// Lists direct children only, and builds the list anew on each read. A track without children
// gives an empty list.
RValue* SeqTrackGetTracks(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    const std::vector<QFLObject*> list = SeqScriptTrackList(SeqTrackOf(self)->firstChild);
    SequenceScript_ReadList(result, list.data(), static_cast<int32_t>(list.size()),
                            SequenceScript_Index(args, 0), kSeqScriptIndexOutside);
    return result;
}

// The track is passed twice, as the container to stamp and as the parent whose children are
// replaced; the null sequence is not used when a parent is given.
RValue* SeqTrackSetTracks(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    SeqScriptReplaceTracks(SeqTrackOf(self), SeqTrackOf(self), nullptr, args[0],
                           SequenceScript_Index(args, 1));
    return result;
}

// The track stores the negative attributes, hidden and disabled, while scripts see `visible` and
// `enabled`. The answer is therefore inverted: 1 while the attribute is not set.
template <int32_t Attribute>
RValue* SeqTrackGetShown(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(SeqTrackOf(self)->HasAttribute(Attribute) ? 0 : 1);
    return result;
}

// `on` is the script's sense of the property and is passed on without inversion. Any attribute
// other than HIDDEN goes to SetEnabled, so a third shown property would need a branch of its own.
template <int32_t Attribute>
RValue* SeqTrackSetShown(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    const bool on = RValue_ToBool(args[0]);
    if (Attribute == SEQUENCE_TRACK_ATTRIBUTE_HIDDEN)
        SequenceTrack::SetVisible(SeqTrackOf(self), on);
    else
        SequenceTrack::SetEnabled(SeqTrackOf(self), on);
    SeqTrackOf(self)->Touch();
    return result;
}

// Derived from the linked track at each read and not stored as a flag, so it agrees with
// `linkedTrack`.
RValue* SeqTrackGetLinked(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(SequenceTrack::GetLinkedTrack(SeqTrackOf(self)) != nullptr ? 1 : 0);
    return result;
}

RValue* SeqTrackGetLinkedTrack(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    SeqScriptSetObjectOrMinusOne(result, SequenceTrack::GetLinkedTrack(SeqTrackOf(self)));
    return result;
}

// A track without a keyframe store reads as -1, whatever index was given. Otherwise the whole list
// or one keyframe is read, according to the index.
RValue* SeqTrackGetKeyframes(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    const SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(SeqTrackOf(self));
    if (store == nullptr)
    {
        *result = RValue::MakeReal(-1);
        return result;
    }
    SeqScriptReadKeyframes(result, store, SequenceScript_Index(args, 0));
    return result;
}

// Only the whole list can be written. Both refusals come before SeqScriptReplaceKeyframes, which
// dereferences the store and cannot be given null.
RValue* SeqTrackSetKeyframes(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_Index(args, 1) != ARRAY_INDEX_NONE)
    {
        KQError("Can't currently set an individual element of the keyframes property");
        return result;
    }
    SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(SeqTrackOf(self));
    if (store == nullptr)
    {
        KQError("Track data is corrupted");
        return result;
    }
    SeqScriptReplaceKeyframes(store, args[0]);
    return result;
}

// `mask` (type 9) and `subject` (type 10) of a clip-mask track: its first child of that type.
template <int32_t ChildType>
RValue* SeqClipMaskGetChild(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    auto* clip = static_cast<SequenceClipMaskTrack*>(self);
    SeqScriptSetObjectOrMinusOne(result,
                                 ChildType == SEQUENCE_TRACK_CLIP_MASK_MASK ? clip->Mask() : clip->Subject());
    return result;
}

// Puts a track in as the clip mask's mask or subject. The value must be a track whose type equals
// ChildType, so a mask track cannot be written to `subject`. A refused value leaves the children
// as they were.
template <int32_t ChildType>
RValue* SeqClipMaskSetChild(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    auto* clip = static_cast<SequenceClipMaskTrack*>(self);
    auto* track =
        static_cast<SequenceTrack*>(SequenceScript_ObjectOfKind(args[0], OBJECT_KIND_SEQUENCE_TRACK));
    // A clip-mask track that is the new child's descendant would make the tree a cycle.
    if (track == nullptr || track->type != ChildType || SequenceTrack::IsSelfOrAncestor(track, clip))
    {
        KQError(ChildType == SEQUENCE_TRACK_CLIP_MASK_MASK
                    ? "Attempting to set mask track to an invalid value"
                    : "Attempting to set subject track to an invalid value");
        return result;
    }
    SequenceTrack* old = ChildType == SEQUENCE_TRACK_CLIP_MASK_MASK ? clip->Mask() : clip->Subject();
    // Writing the current child back must stop here: going on would unlink it and then, with the
    // collector off, free the very track being set.
    if (old == track) return result;
    // Has to come before `old->prev` and `old->next` are copied, because the new child may be a
    // sibling of the old one. With children [old, track, S], unlinking first makes `old->next` S
    // and the result [track, S]; copying the links first would leave `track` pointing at itself.
    SequenceTrack::Unlink(track);
    if (old != nullptr)
    {
        // The new child takes the old one's place in the list.
        track->parent = clip;
        track->prev = old->prev;
        track->next = old->next;
        // A missing neighbour means the old child stood at that end of the list, so the clip's own
        // first or last pointer has to move to the new child.
        if (old->prev != nullptr)
            old->prev->next = track;
        else
            clip->firstChild = track;
        if (old->next != nullptr)
            old->next->prev = track;
        else
            clip->lastChild = track;
        // The old child is fully detached before it is freed, so it no longer points at neighbours
        // or a parent that are still in use.
        old->prev = old->next = nullptr;
        old->parent = nullptr;
        if (!g_GCEnabled) QFLObject::Free(old, false);
        // Needed here because the links were written by hand and not through AddChildAtHead.
        GC_WriteBarrier(clip, track);
    }
    else
    {
        // With no child of this type yet there is no place to inherit, so the new one goes to the
        // front.
        clip->AddChildAtHead(track);
    }
    clip->Touch();
    return result;
}

RValue* SeqValueTrackGetInterpolation(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<SequenceValueTrack*>(self)->interpolation);
    return result;
}

// Accepts 0 and 1. Any other value is reported on the console, and the track keeps its setting
// without its stamp moving.
RValue* SeqValueTrackSetInterpolation(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    int32_t code = 0;
    if (!SeqScriptCodeInRange(args[0], 2, "interpolation", "track", &code)) return result;
    static_cast<SequenceValueTrack*>(self)->interpolation = code;
    static_cast<SequenceValueTrack*>(self)->Touch();
    return result;
}

// clang-format off
#define SEQ_TRACK_COMMON_ROWS                                                                                \
    {"type", SeqTrackGetType, nullptr},                                                                      \
    {"name", SeqTrackGetName, SeqTrackSetName},                                                              \
    {"subType", SeqTrackGetSubType, nullptr},                                                                \
    {"traits", SeqTrackGetTraits, SeqTrackSetTraits},                                                        \
    {"tracks", SeqTrackGetTracks, SeqTrackSetTracks},                                                        \
    {"visible", SeqTrackGetShown<SEQUENCE_TRACK_ATTRIBUTE_HIDDEN>,                                           \
     SeqTrackSetShown<SEQUENCE_TRACK_ATTRIBUTE_HIDDEN>},                                                     \
    {"enabled", SeqTrackGetShown<SEQUENCE_TRACK_ATTRIBUTE_DISABLED>,                                         \
     SeqTrackSetShown<SEQUENCE_TRACK_ATTRIBUTE_DISABLED>},                                                   \
    {"linked", SeqTrackGetLinked, nullptr},                                                                  \
    {"linkedTrack", SeqTrackGetLinkedTrack, nullptr},                                                        \
    {"keyframes", SeqTrackGetKeyframes, SeqTrackSetKeyframes}
// clang-format on

const NativeClassProperty kSeqTrackProperties[] = {SEQ_TRACK_COMMON_ROWS};
// Adds `mask` and `subject` to the 10 common rows. The accessors cast to SequenceClipMaskTrack, so
// this table fits tracks of that class only.
const NativeClassProperty kSeqClipMaskTrackProperties[] = {
    SEQ_TRACK_COMMON_ROWS,
    {"mask", SeqClipMaskGetChild<SEQUENCE_TRACK_CLIP_MASK_MASK>,
     SeqClipMaskSetChild<SEQUENCE_TRACK_CLIP_MASK_MASK>},
    {"subject", SeqClipMaskGetChild<SEQUENCE_TRACK_CLIP_MASK_SUBJECT>,
     SeqClipMaskSetChild<SEQUENCE_TRACK_CLIP_MASK_SUBJECT>},
};
// Adds `interpolation` to the common rows. Its accessors cast to SequenceValueTrack, so the track
// types given this table in SequenceScript_TrackRows must be of that class.
const NativeClassProperty kSeqValueTrackProperties[] = {
    SEQ_TRACK_COMMON_ROWS,
    {"interpolation", SeqValueTrackGetInterpolation, SeqValueTrackSetInterpolation},
};
#undef SEQ_TRACK_COMMON_ROWS

// ---- Sequences ----------------------------------------------------------------------------------

Sequence* SeqSequenceOf(QFLObject* self)
{
    return static_cast<Sequence*>(self);
}

RValue* SeqSequenceGetName(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    SeqScriptSetText(result, SeqSequenceOf(self)->name.c_str());
    return result;
}

// A null text is stored as "", because assigning a null pointer to the string would be undefined.
RValue* SeqSequenceSetName(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    const char* text = KQGetString(args[0], 0);
    SeqSequenceOf(self)->name = text != nullptr ? text : "";
    SeqSequenceOf(self)->Touch();
    return result;
}

template <int32_t Sequence::*Field, uint32_t Codes>
RValue* SeqSequenceGetCode(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(SeqSequenceOf(self)->*Field);
    return result;
}

// Shared by `loopmode` (codes 0 to 2) and `playbackSpeedType` (0 and 1). The name in the console
// line is chosen by comparing the member pointer, so another field added through this template
// would be reported as playbackSpeedType until the choice is extended.
template <int32_t Sequence::*Field, uint32_t Codes>
RValue* SeqSequenceSetCode(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    int32_t code = 0;
    if (!SeqScriptCodeInRange(args[0], Codes, Field == &Sequence::loopmode ? "loopmode" : "playbackSpeedType",
                              "sequence", &code))
        return result;
    SeqSequenceOf(self)->*Field = code;
    SeqSequenceOf(self)->Touch();
    return result;
}

// How a float field takes a written real: as it is, or with values below 0 stored as 0 (a NaN
// kept or made 0).
enum SeqScriptFloatRule
{
    SEQ_SCRIPT_FLOAT_ANY,
    // Used for `length`. A NaN fails `value < 0` and so passes through to the field.
    SEQ_SCRIPT_FLOAT_NOT_NEGATIVE_KEEP_NAN,
    // Used for `volume`. A NaN fails `value >= 0`, and the negated test turns it into 0.
    SEQ_SCRIPT_FLOAT_NOT_NEGATIVE,
};

// -2.5 becomes 0 under both non-negative rules and stays -2.5 under ANY. The result is narrowed to
// float, so a written 0.1 reads back as about 0.1000000015.
float SeqScriptApplyFloatRule(double value, SeqScriptFloatRule rule)
{
    if (rule == SEQ_SCRIPT_FLOAT_NOT_NEGATIVE && !(value >= 0)) return 0;
    if (rule == SEQ_SCRIPT_FLOAT_NOT_NEGATIVE_KEEP_NAN && value < 0) return 0;
    return static_cast<float>(value);
}

template <class T, float T::*Field>
RValue* SeqScriptGetFloat(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<T*>(self)->*Field);
    return result;
}

// T must provide Touch(), which is called after every accepted write, even when the value is the
// same as before.
template <class T, float T::*Field, SeqScriptFloatRule Rule>
RValue* SeqScriptSetFloat(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    static_cast<T*>(self)->*Field = SeqScriptApplyFloatRule(SeqScriptReal(args[0]), Rule);
    static_cast<T*>(self)->Touch();
    return result;
}

// `messageEventKeyframes` and `momentKeyframes` cannot be indexed at all.
template <SequenceKeyframeStore* Sequence::*Store>
RValue* SeqSequenceGetStore(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    const SequenceKeyframeStore* store = SeqSequenceOf(self)->*Store;
    if (store == nullptr)
        *result = RValue::MakeReal(-1);
    else
        SeqScriptReadKeyframes(result, store, ARRAY_INDEX_NONE);
    return result;
}

// Serves both stores of a sequence. The refusal text says "keyframes" whichever of the two
// properties was written.
template <SequenceKeyframeStore* Sequence::*Store>
RValue* SeqSequenceSetStore(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_Index(args, 1) != ARRAY_INDEX_NONE)
    {
        KQError("Can't currently set an individual element of the keyframes property");
        return result;
    }
    SequenceKeyframeStore* store = SeqSequenceOf(self)->*Store;
    if (store == nullptr)
    {
        KQError("Sequence data is corrupted");
        return result;
    }
    SeqScriptReplaceKeyframes(store, args[0]);
    return result;
}

RValue* SeqSequenceGetTracks(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    const std::vector<QFLObject*> list = SeqScriptTrackList(SeqSequenceOf(self)->firstTrack);
    SequenceScript_ReadList(result, list.data(), static_cast<int32_t>(list.size()),
                            SequenceScript_Index(args, 0), kSeqScriptIndexOutside);
    return result;
}

// Passes a null parent, which makes SeqScriptReplaceTracks work on the sequence's top-level list
// and skip the cycle test.
RValue* SeqSequenceSetTracks(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    SeqScriptReplaceTracks(SeqSequenceOf(self), nullptr, SeqSequenceOf(self), args[0],
                           SequenceScript_Index(args, 1));
    return result;
}

// The number given as `Codes` is the count of allowed values, so 3 permits 0, 1 and 2. A new code
// needs this count raised, or the setter refuses it.
const NativeClassProperty kSeqSequenceProperties[] = {
    {"name", SeqSequenceGetName, SeqSequenceSetName},
    {"loopmode", SeqSequenceGetCode<&Sequence::loopmode, 3>, SeqSequenceSetCode<&Sequence::loopmode, 3>},
    {"playbackSpeed", SeqScriptGetFloat<Sequence, &Sequence::playbackSpeed>,
     SeqScriptSetFloat<Sequence, &Sequence::playbackSpeed, SEQ_SCRIPT_FLOAT_ANY>},
    {"playbackSpeedType", SeqSequenceGetCode<&Sequence::playbackSpeedType, 2>,
     SeqSequenceSetCode<&Sequence::playbackSpeedType, 2>},
    {"length", SeqScriptGetFloat<Sequence, &Sequence::length>,
     SeqScriptSetFloat<Sequence, &Sequence::length, SEQ_SCRIPT_FLOAT_NOT_NEGATIVE_KEEP_NAN>},
    {"xorigin", SeqScriptGetFloat<Sequence, &Sequence::xorigin>,
     SeqScriptSetFloat<Sequence, &Sequence::xorigin, SEQ_SCRIPT_FLOAT_ANY>},
    {"yorigin", SeqScriptGetFloat<Sequence, &Sequence::yorigin>,
     SeqScriptSetFloat<Sequence, &Sequence::yorigin, SEQ_SCRIPT_FLOAT_ANY>},
    {"volume", SeqScriptGetFloat<Sequence, &Sequence::volume>,
     SeqScriptSetFloat<Sequence, &Sequence::volume, SEQ_SCRIPT_FLOAT_NOT_NEGATIVE>},
    {"messageEventKeyframes", SeqSequenceGetStore<&Sequence::messageEventKeyframes>,
     SeqSequenceSetStore<&Sequence::messageEventKeyframes>},
    {"momentKeyframes", SeqSequenceGetStore<&Sequence::momentKeyframes>,
     SeqSequenceSetStore<&Sequence::momentKeyframes>},
    {"tracks", SeqSequenceGetTracks, SeqSequenceSetTracks},
};

// ---- Sequence instances -------------------------------------------------------------------------

SequenceInstance* SeqInstanceOf(QFLObject* self)
{
    return static_cast<SequenceInstance*>(self);
}

// The instance stores an index and not a pointer. The script gets the sequence object when the
// index still finds one, and otherwise the bare number.
RValue* SeqInstanceGetSequence(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    const int32_t index = SeqInstanceOf(self)->sequence;
    Sequence* sequence = SequenceManager::GetSequence(index);
    if (sequence != nullptr)
        RValue_SetObjectOrUndefined(result, sequence);
    else
        *result = RValue::MakeReal(index);
    return result;
}

// Takes a sequence object or a number and reduces both to an index that must find a sequence. Each
// failure prints its own line and leaves the instance as it was. A successful write changes only
// the index: head position, direction and active tracks stay as they are.
RValue* SeqInstanceSetSequence(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    SequenceInstance* instance = SeqInstanceOf(self);
    int32_t index = -1;
    if (args[0]->Kind() == VALUE_OBJECT)
    {
        if (args[0]->pObj == nullptr)
        {
            g_ConsoleOutput.Output("sequence property - invalid sequence specified\n");
            return result;
        }
        if (!SequenceManager::IsSequence(args[0]->pObj))
        {
            g_ConsoleOutput.Output("sequence property - specified object is not a sequence\n");
            return result;
        }
        // The object's index alone is not enough, because that table entry may be empty or hold a
        // different sequence. If an object says 4 while entry 4 holds another one, the index
        // becomes -1 and the write ends in the "does not exist" line below.
        index = static_cast<Sequence*>(args[0]->pObj)->index;
        // A sequence outside the table (a sprite's own, or a destroyed one) has no index to play.
        if (SequenceManager::GetSequence(index) != args[0]->pObj) index = -1;
    }
    else
    {
        index = RValue_ToInt32(args[0]);
    }
    Sequence* sequence = SequenceManager::GetSequence(index);
    if (sequence == nullptr)
    {
        g_ConsoleOutput.Output("sequence property - specified sequence does not exist\n");
        return result;
    }
    instance->sequence = index;
    GC_WriteBarrier(instance, sequence);
    g_ConsoleOutput.Output("setting sequence ID %d!!!\n", index);
    return result;
}

// Limits the head to 0 up to the sequence's length: with a length of 60, 75 is stored as 60 and -3
// as 0. A NaN fails `value > 0` and becomes 0. When the instance's index finds no sequence, there
// is no upper limit.
RValue* SeqInstanceSetHead(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    SequenceInstance* instance = SeqInstanceOf(self);
    const double value = SeqScriptReal(args[0]);
    float x = value > 0 ? static_cast<float>(value) : 0.0f;
    if (const Sequence* sequence = SequenceManager::GetSequence(instance->sequence))
        x = std::min(x, sequence->length);
    instance->headPosition = x;
    // Both positions get the same value, so a jump made by a script leaves no distance between the
    // last and the current head position.
    instance->lastHeadPosition = x;
    return result;
}

// Only the sign counts: 5 is stored as 1 and -0.2 as -1. Zero and NaN match neither branch and
// leave the direction unchanged, so this property cannot stop the head.
RValue* SeqInstanceSetDirection(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    const double value = SeqScriptReal(args[0]);
    if (value > 0)
        SeqInstanceOf(self)->headDirection = 1;
    else if (value < 0)
        SeqInstanceOf(self)->headDirection = -1;
    return result;
}

template <bool SequenceInstance::*Field>
RValue* SeqInstanceGetFlag(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(SeqInstanceOf(self)->*Field ? 1 : 0);
    return result;
}

// Follows `next` from the first node, so only nodes of that one level are listed. An instance with
// no active nodes gives an empty list.
RValue* SeqInstanceGetActiveTracks(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    std::vector<QFLObject*> nodes;
    for (SequenceEvalNode* node = SeqInstanceOf(self)->activeTracks; node != nullptr; node = node->next)
        nodes.push_back(node);
    SequenceScript_ReadList(result, nodes.data(), static_cast<int32_t>(nodes.size()),
                            SequenceScript_Index(args, 0), kSeqScriptIndexOutside);
    return result;
}

// The type is tested before the cast, since only a sequence element has an `instanceIndex`. A null
// element, as from a failed lookup, counts as not showing the instance.
bool SeqInstanceShownBy(const CLayerElement* element, const SequenceInstance* instance)
{
    return element != nullptr && element->type == LAYER_ELEMENT_SEQUENCE &&
           static_cast<const CLayerSequenceElement*>(element)->instanceIndex == instance->id;
}

// Tries the remembered element first and searches the room only if that element is gone or no
// longer shows this instance. The getter writes its answer back to `elementID`, so reading the
// property can change the instance. Without a current room the answer, and the remembered id, is
// -1.
RValue* SeqInstanceGetElementId(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    SequenceInstance* instance = SeqInstanceOf(self);
    int32_t found = -1;
    if (Run_Room != nullptr)
    {
        if (instance->elementID != -1 &&
            SeqInstanceShownBy(Layer_FindElement(Run_Room, instance->elementID, nullptr), instance))
            found = instance->elementID;
        // `found == -1` is part of both loop conditions, so the first match ends the inner and the
        // outer walk. If several elements show the instance, the first in layer order wins.
        for (CLayer* layer = Run_Room->m_firstLayer; layer != nullptr && found == -1; layer = layer->next)
            for (CLayerElement* e = layer->firstElement; e != nullptr && found == -1; e = e->next)
                if (SeqInstanceShownBy(e, instance)) found = e->id;
    }
    instance->elementID = found;
    *result = RValue::MakeReal(found);
    return result;
}

// The ids come from the global event maps and not from the instance, so all instances read the
// same number at a given moment.
template <int32_t EventMapIds::*Map>
RValue* SeqInstanceGetEventMap(QFLObject*, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(g_EventMaps.*Map);
    return result;
}

// A null setter marks a property that has no write accessor. `headPosition` and `headDirection`
// share the plain float getter but need setters of their own, as their values are limited or
// reduced to a sign.
const NativeClassProperty kSeqInstanceProperties[] = {
    {"sequence", SeqInstanceGetSequence, SeqInstanceSetSequence},
    {"headPosition", SeqScriptGetFloat<SequenceInstance, &SequenceInstance::headPosition>,
     SeqInstanceSetHead},
    {"headDirection", SeqScriptGetFloat<SequenceInstance, &SequenceInstance::headDirection>,
     SeqInstanceSetDirection},
    {"speedScale", SeqScriptGetFloat<SequenceInstance, &SequenceInstance::speedScale>,
     SeqScriptSetFloat<SequenceInstance, &SequenceInstance::speedScale, SEQ_SCRIPT_FLOAT_ANY>},
    {"volume", SeqScriptGetFloat<SequenceInstance, &SequenceInstance::volume>,
     SeqScriptSetFloat<SequenceInstance, &SequenceInstance::volume, SEQ_SCRIPT_FLOAT_NOT_NEGATIVE>},
    {"paused", SeqInstanceGetFlag<&SequenceInstance::paused>, nullptr},
    {"finished", SeqInstanceGetFlag<&SequenceInstance::finished>, nullptr},
    {"activeTracks", SeqInstanceGetActiveTracks, nullptr},
    {"elementID", SeqInstanceGetElementId, nullptr},
    {"async_load", SeqInstanceGetEventMap<&EventMapIds::asyncLoad>, nullptr},
    {"event_data", SeqInstanceGetEventMap<&EventMapIds::eventData>, nullptr},
};

// ---- The keyframe store's member ----------------------------------------------------------------

RValue* SeqStoreGetKeyframes(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    SeqScriptReadKeyframes(result, static_cast<SequenceKeyframeStore*>(self), SequenceScript_Index(args, 0));
    return result;
}

// The same rules as a track's `keyframes`, but `self` is the store itself, so there is no missing
// store to test for.
RValue* SeqStoreSetKeyframes(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_Index(args, 1) != ARRAY_INDEX_NONE)
    {
        KQError("Can't currently set an individual element of the keyframes property");
        return result;
    }
    SeqScriptReplaceKeyframes(static_cast<SequenceKeyframeStore*>(self), args[0]);
    return result;
}

// One pointer for each class, handed by address to QFLObject::SetupClass. They start null and must
// not be shared between classes, since each goes with its own name and property table.
QFLObject* g_seqTrackPrototype = nullptr;
QFLObject* g_seqSequencePrototype = nullptr;
QFLObject* g_seqInstancePrototype = nullptr;

// Takes the table by reference to an array, so the length is deduced at compile time and follows
// the table when rows are added. Passing a plain pointer does not compile.
template <size_t N> int32_t SeqScriptRowCount(const NativeClassProperty (&)[N])
{
    return static_cast<int32_t>(N);
}
} // namespace

// Picks the table by track type: 12 rows for a clip mask, 11 for the value track types, and the 10
// common rows for any other type, unknown ones included. The tables are constants with static
// lifetime, so the caller must not free them; `count` must not be null.
const NativeClassProperty* SequenceScript_TrackRows(int32_t trackType, int32_t* count)
{
    switch (trackType)
    {
        case SEQUENCE_TRACK_CLIP_MASK:
            *count = SeqScriptRowCount(kSeqClipMaskTrackProperties);
            return kSeqClipMaskTrackProperties;
        case SEQUENCE_TRACK_REAL:
        case SEQUENCE_TRACK_COLOUR:
        case SEQUENCE_TRACK_AUDIO_EFFECT:
            *count = SeqScriptRowCount(kSeqValueTrackProperties);
            return kSeqValueTrackProperties;
        default:
            *count = SeqScriptRowCount(kSeqTrackProperties);
            return kSeqTrackProperties;
    }
}

// Hands over the common rows whatever the track's type, since all tracks share one prototype
// pointer. The extra rows for clip masks and value tracks are available through
// SequenceScript_TrackRows.
void SequenceScript_SetupTrack(QFLObject* track)
{
    QFLObject::SetupClass(track, &g_seqTrackPrototype, "SequenceTrack", "SequenceTrackPrototype",
                          kSeqTrackProperties, SeqScriptRowCount(kSeqTrackProperties));
}

void SequenceScript_SetupSequence(QFLObject* sequence)
{
    QFLObject::SetupClass(sequence, &g_seqSequencePrototype, "Sequence", "SequencePrototype",
                          kSeqSequenceProperties, SeqScriptRowCount(kSeqSequenceProperties));
}

void SequenceScript_SetupInstance(QFLObject* instance)
{
    QFLObject::SetupClass(instance, &g_seqInstancePrototype, "SequenceInstance", "SequenceInstancePrototype",
                          kSeqInstanceProperties, SeqScriptRowCount(kSeqInstanceProperties));
}

// Adds `keyframes` to the store and returns the object held in the new member's slot. The property
// has to be added before the lookup, or there would be no member to find. Returns null when the
// name has no slot, the store has no such member, or the member does not hold an object.
QFLObject* SequenceScript_AddStoreMember(QFLObject* store)
{
    // The member's slot as the accessor is added under it: a built-in variable's name first.
    store->AddProperty("keyframes", false, SeqStoreGetKeyframes, SeqStoreSetKeyframes, 0);
    int32_t slot = Variable_BuiltIn_Find("keyframes");
    if (slot < 0) slot = Code_Variable_Find("keyframes");
    const RValue* member = slot >= 0 ? store->FindOwnSlot(slot) : nullptr;
    // The mask strips the extra bits of `kind` before the comparison, so a flagged object value is
    // still recognised.
    return member != nullptr && (member->kind & KIND_MASK) == VALUE_OBJECT ? member->pObj : nullptr;
}
