/*
 * Builds, links, marks and frees the objects that make up a sequence. A sequence holds a list of
 * tracks, a track holds child tracks and, for the types that take them, a keyframe store, and a
 * keyframe holds a map from channel number to keyframe data. Ownership turns on g_GCEnabled: with
 * the collector on, objects are kept alive through Mark and write barriers, and with it off the
 * destructors and setters free what they hold. Tracks register by id in SequenceManager, and links
 * between tracks are stored as ids and resolved there on use. The last parts place audio effects
 * in bus slots and gather object indices from nested sequences.
 */
#include "Sequence/Sequence_Track.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_StrDup.h"
#include "Code/GC_Bookkeeping.h"
#include "Platform/MemoryManager.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Script.h"
#include "Sequence/Sequence_TrackKinds.h"
#include "Sound/Audio_Bus.h"

// ---- The track-type table ----------------------------------------------------------------------------

namespace
{
// Ties a track type to its model name. The table is read in both directions, and a type without a
// row is unknown to the track factory.
struct SequenceTrackTypeRow
{
    int32_t type;
    const char* modelName;
};
// In the order the factory compares the model names.
constexpr SequenceTrackTypeRow kSequenceTrackTypes[] = {
    {SEQUENCE_TRACK_REAL, "RealTrack"},
    {SEQUENCE_TRACK_GRAPHIC, "GraphicTrack"},
    {SEQUENCE_TRACK_INSTANCE, "InstanceTrack"},
    {SEQUENCE_TRACK_PARTICLE, "ParticleTrack"},
    {SEQUENCE_TRACK_COLOUR, "ColourTrack"},
    {SEQUENCE_TRACK_SPRITE_FRAMES, "SpriteFramesTrack"},
    {SEQUENCE_TRACK_SEQUENCE, "SequenceTrack"},
    {SEQUENCE_TRACK_AUDIO, "AudioTrack"},
    {SEQUENCE_TRACK_TEXT, "TextTrack"},
    {SEQUENCE_TRACK_GROUP, "GroupTrack"},
    {SEQUENCE_TRACK_CLIP_MASK, "ClipMaskTrack"},
    {SEQUENCE_TRACK_CLIP_MASK_MASK, "ClipMask_Mask"},
    {SEQUENCE_TRACK_CLIP_MASK_SUBJECT, "ClipMask_Subject"},
    {SEQUENCE_TRACK_STRING, "StringTrack"},
    {SEQUENCE_TRACK_BOOL, "BoolTrack"},
    {SEQUENCE_TRACK_AUDIO_EFFECT, "AudioEffectTrack"},
};

// Frees an object the caller owns while the collector is off; with it on the collector does.
void SequenceReleaseOwned(QFLObject* object)
{
    if (object != nullptr && !g_GCEnabled) QFLObject::Free(object, false);
}
} // namespace

// Doubles as the test for a known type: SequenceTrack_TypeHasKeyframes and
// SequenceTrack_CreateOfType take a null result to mean that the type does not exist. The string
// belongs to the static table, so a caller must not free it.
const char* SequenceTrack_ModelName(int32_t type)
{
    for (const SequenceTrackTypeRow& row : kSequenceTrackTypes)
        if (row.type == type) return row.modelName;
    return nullptr;
}

// The comparison is exact and case-sensitive, so "realtrack" does not find "RealTrack". A null
// name and an unknown name both give 0.
int32_t SequenceTrack_TypeOfModelName(const char* modelName)
{
    if (modelName == nullptr) return 0;
    for (const SequenceTrackTypeRow& row : kSequenceTrackTypes)
        if (std::strcmp(row.modelName, modelName) == 0) return row.type;
    return 0;
}

// The track constructor uses this answer to decide whether to make a keyframe store, so group and
// clip mask tracks have a null keyframeStore. An unknown type gives false through the name lookup.
bool SequenceTrack_TypeHasKeyframes(int32_t type)
{
    return SequenceTrack_ModelName(type) != nullptr && type != SEQUENCE_TRACK_CLIP_MASK &&
           type != SEQUENCE_TRACK_CLIP_MASK_MASK && type != SEQUENCE_TRACK_CLIP_MASK_SUBJECT &&
           type != SEQUENCE_TRACK_GROUP;
}

// ---- Keyframe data -----------------------------------------------------------------------------------

SequenceKeyframeData::SequenceKeyframeData() : SequenceKeyframeData(SEQUENCE_KEYFRAME_MOMENT)
{
    // This is plain moment data. The delegated constructor sets no script class, so it is done
    // here, and the "event" member starts at -1.
    SetupScriptClass();
    SetMemberReal("event", -1, 0);
}

// Records the kind and leaves the script class to the constructor of the final kind, so that the
// set-up runs for the class being built. The kind must match the class, because other code casts
// on it.
SequenceKeyframeData::SequenceKeyframeData(int32_t kind) : m_kind(kind)
{
    m_objectKind = OBJECT_KIND_SEQUENCE_KEYFRAME_DATA;
}

SequenceKeyframeData::~SequenceKeyframeData()
{
    VM_Free(functionName);
    functionName = nullptr;
}

void SequenceKeyframeData::SetupScriptClass()
{
    SequenceScript_SetupKeyframeData(this);
}

// Keeps its own copy, made with VM_StrDup to pair with the VM_Free here and in the destructor.
// Null clears the name.
void SequenceKeyframeData::SetFunctionName(const char* text)
{
    VM_Free(functionName);
    functionName = text != nullptr ? VM_StrDup(text) : nullptr;
}

// Each kind: its kind number and its own class set-up.
#define SEQUENCE_KEYFRAME_DATA_KIND(Class, Base, kind)                                                       \
    Class::Class() : Base(kind)                                                                              \
    {                                                                                                        \
        Class::SetupScriptClass();                                                                           \
    }                                                                                                        \
    void Class::SetupScriptClass()                                                                           \
    {                                                                                                        \
        SequenceScript_SetupKeyframeData(this);                                                              \
    }

// Colour and real data build on the curve data, and audio effect data builds on real data.
// SequenceKeyframe::Refresh relies on this when it casts real and audio effect data to the curve
// class.
SEQUENCE_KEYFRAME_DATA_KIND(SequenceGraphicKeyframeData, SequenceKeyframeData, SEQUENCE_TRACK_GRAPHIC)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceInstanceKeyframeData, SequenceKeyframeData, SEQUENCE_TRACK_INSTANCE)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceParticleKeyframeData, SequenceKeyframeData, SEQUENCE_TRACK_PARTICLE)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceSequenceKeyframeData, SequenceKeyframeData, SEQUENCE_TRACK_SEQUENCE)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceAudioKeyframeData, SequenceKeyframeData, SEQUENCE_TRACK_AUDIO)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceTextKeyframeData, SequenceKeyframeData, SEQUENCE_TRACK_TEXT)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceBoolKeyframeData, SequenceKeyframeData, SEQUENCE_TRACK_BOOL)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceStringKeyframeData, SequenceKeyframeData, SEQUENCE_TRACK_STRING)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceColourKeyframeData, SequenceCurveKeyframeData, SEQUENCE_TRACK_COLOUR)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceRealKeyframeData, SequenceCurveKeyframeData, SEQUENCE_TRACK_REAL)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceAudioEffectKeyframeData, SequenceRealKeyframeData,
                            SEQUENCE_TRACK_AUDIO_EFFECT)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceSpriteFramesKeyframeData, SequenceKeyframeData,
                            SEQUENCE_TRACK_SPRITE_FRAMES)
SEQUENCE_KEYFRAME_DATA_KIND(SequenceMessageEventKeyframeData, SequenceKeyframeData,
                            SEQUENCE_KEYFRAME_MESSAGE_EVENT)
#undef SEQUENCE_KEYFRAME_DATA_KIND

bool SequenceSequenceKeyframeData::Mark(uint32_t* bitmap, int32_t bits)
{
    // When the base returns false, the references below are not passed on. The other Mark methods
    // here follow the same pattern, and they must, since tracks and their parents mark one
    // another.
    if (!QFLObject::Mark(bitmap, bits)) return false;
    // The keyframe data holds no pointer to the nested sequence, so it is looked up while marking.
    // A lookup that finds nothing marks nothing.
    if (Sequence* s = SequenceManager::GetSequence(sequence)) GC_MarkDirty(s, 0);
    return true;
}

SequenceTextKeyframeData::~SequenceTextKeyframeData()
{
    SetText(nullptr);
}

void SequenceTextKeyframeData::SetText(const char* value)
{
    VM_Free(text);
    text = value != nullptr ? VM_StrDup(value) : nullptr;
}

SequenceStringKeyframeData::~SequenceStringKeyframeData()
{
    SetValue(nullptr);
}

void SequenceStringKeyframeData::SetValue(const char* text)
{
    VM_Free(value);
    value = text != nullptr ? VM_StrDup(text) : nullptr;
}

// The embedded curve is released here when the collector is off. The curve named by curveIndex is
// left alone, since AnimCurveManager is where it is looked up.
SequenceCurveKeyframeData::~SequenceCurveKeyframeData()
{
    SequenceReleaseOwned(embeddedCurve);
    embeddedCurve = nullptr;
}

bool SequenceCurveKeyframeData::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    // The data can refer to a curve in two ways, by index and by pointer, and both must be marked
    // for the curve to outlive this collection.
    if (AnimationCurve* c = AnimCurveManager::GetCurve(curveIndex)) GC_MarkDirty(c, 0);
    if (embeddedCurve != nullptr) GC_MarkDirty(embeddedCurve, 0);
    return true;
}

void SequenceCurveKeyframeData::SetEmbeddedCurve(AnimationCurve* curve)
{
    // Setting the same curve again must not free it, as the pointer is stored again on the next
    // line. With the collector off, a different old curve is freed here, so nothing else may still
    // use it.
    if (embeddedCurve != curve) SequenceReleaseOwned(embeddedCurve);
    embeddedCurve = curve;
    if (curve != nullptr) GC_WriteBarrier(this, curve);
}

// A count of 0 makes SetEvents free the old names and return before it reads the null array.
SequenceMessageEventKeyframeData::~SequenceMessageEventKeyframeData()
{
    SetEvents(nullptr, 0);
}

// Replaces the whole list with copies of the given names; the caller keeps its own array. A count
// of 0 or less just empties the list, and names may then be null. A null entry stays as a null
// entry, so positions are kept: {"a", null, "b"} gives three events.
void SequenceMessageEventKeyframeData::SetEvents(const char* const* names, int32_t count)
{
    for (int32_t i = 0; i < eventCount; ++i)
        VM_Free(events[i]);
    // The strings must go before the array that holds their pointers.
    VM_Free(events);
    events = nullptr;
    eventCount = 0;
    if (count <= 0) return;
    events = static_cast<char**>(MEM_ALLOC_ZERO(sizeof(char*) * static_cast<size_t>(count)));
    for (int32_t i = 0; i < count; ++i)
        events[i] = names[i] != nullptr ? VM_StrDup(names[i]) : nullptr;
    eventCount = count;
}

// Gives a new object that the caller owns until it is put in a channel map. Moment and message
// event data have kind numbers of their own and are made here too, although they are not track
// types.
SequenceKeyframeData* SequenceKeyframeData_CreateOfType(int32_t type)
{
    switch (type)
    {
        case SEQUENCE_TRACK_GRAPHIC:
            return new SequenceGraphicKeyframeData();
        case SEQUENCE_TRACK_AUDIO:
            return new SequenceAudioKeyframeData();
        case SEQUENCE_TRACK_REAL:
            return new SequenceRealKeyframeData();
        case SEQUENCE_TRACK_COLOUR:
            return new SequenceColourKeyframeData();
        case SEQUENCE_TRACK_BOOL:
            return new SequenceBoolKeyframeData();
        case SEQUENCE_TRACK_STRING:
            return new SequenceStringKeyframeData();
        case SEQUENCE_TRACK_SEQUENCE:
            return new SequenceSequenceKeyframeData();
        case SEQUENCE_TRACK_SPRITE_FRAMES:
            return new SequenceSpriteFramesKeyframeData();
        case SEQUENCE_TRACK_INSTANCE:
            return new SequenceInstanceKeyframeData();
        case SEQUENCE_TRACK_TEXT:
            return new SequenceTextKeyframeData();
        case SEQUENCE_TRACK_PARTICLE:
            return new SequenceParticleKeyframeData();
        case SEQUENCE_KEYFRAME_MESSAGE_EVENT:
            return new SequenceMessageEventKeyframeData();
        case SEQUENCE_KEYFRAME_MOMENT:
            return new SequenceKeyframeData();
        default:
            break;
    }
    // An unsupported type is reported, and null is returned if the error call comes back, so a
    // caller has to check the result.
    KQError("Unsupported keyframe type");
    return nullptr;
}

// ---- Channel maps --------------------------------------------------------------------------------------

SequenceIntPtrMap* SequenceChannels_New()
{
    return new SequenceIntPtrMap(1);
}

// The map itself is deleted in both modes, but its data is freed just when the collector is off.
// Null is accepted.
void SequenceChannels_Free(SequenceIntPtrMap* map)
{
    if (map == nullptr) return;
    if (!g_GCEnabled)
        for (auto& entry : *map)
            QFLObject::Free(static_cast<QFLObject*>(entry.value), false);
    delete map;
}

// Puts data under its own channel number, so the channel must be set before the call. The map
// takes over the data, and data already under that channel is released when the collector is off.
void SequenceChannels_Insert(SequenceIntPtrMap* map, SequenceKeyframeData* data)
{
    const auto key = static_cast<uint32_t>(data->channel);
    // The old entry is read before the insert, since afterwards the key leads to the new data.
    // Inserting the same object again leaves it alive, because old and data are then equal.
    auto* old = static_cast<QFLObject*>(HashMap_FindIntPtr(map, key));
    HashMap_InsertIntPtr(map, key, data);
    if (old != data) SequenceReleaseOwned(old);
}

// ---- Keyframes ---------------------------------------------------------------------------------------

SequenceKeyframe::SequenceKeyframe(int32_t keyframeKind)
    : kind(keyframeKind), channels(SequenceChannels_New())
{
    m_objectKind = OBJECT_KIND_SEQUENCE_KEYFRAME;
    SetupScriptClass();
}

SequenceKeyframe::~SequenceKeyframe()
{
    SequenceChannels_Free(channels);
    channels = nullptr;
}

// The data is reachable through the channel map, which is not itself a collected object, so the
// keyframe marks the entries one by one. The link back to the store keeps the store alive while a
// keyframe is still referenced.
bool SequenceKeyframe::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    for (auto& entry : *channels)
        GC_MarkDirty(static_cast<QFLObject*>(entry.value), 0);
    if (store != nullptr) GC_MarkDirty(store, 0);
    return true;
}

// Raises this keyframe's change stamp to the newest stamp found among its sources. For real and
// audio effect keyframes the source is the curve named by curveIndex, and for other kinds it is
// the data itself. A curve that is not found is passed over.
void SequenceKeyframe::Refresh()
{
    // The comparisons use the stamp from before the loop, so raising changeStamp for one channel
    // does not alter the test for the next.
    const int32_t own = changeStamp;
    const bool followsCurves = kind == SEQUENCE_TRACK_REAL || kind == SEQUENCE_TRACK_AUDIO_EFFECT;
    for (auto& entry : *channels)
    {
        auto* data = static_cast<SequenceKeyframeData*>(entry.value);
        SequenceBaseObject* source = data;
        // Data of another kind under a channel is followed as plain data, never read as curve data.
        const int32_t dataKind = data != nullptr ? data->KeyframeKind() : -1;
        if (followsCurves && (dataKind == SEQUENCE_TRACK_REAL || dataKind == SEQUENCE_TRACK_AUDIO_EFFECT))
            source = AnimCurveManager::GetCurve(static_cast<SequenceCurveKeyframeData*>(data)->curveIndex);
        if (source != nullptr && source->HasChangedSince(own))
            changeStamp = std::max(changeStamp, source->changeStamp);
    }
}

void SequenceKeyframe::SetupScriptClass()
{
    SequenceScript_SetupKeyframe(this);
}

// Takes ownership of the map and drops the old one. With the collector off, data that is also in
// the new map is kept: if the old map holds A and B and the new one holds B, A is freed and B
// lives on.
void SequenceKeyframe::ReplaceChannels(SequenceIntPtrMap* map)
{
    // Passing the current map changes nothing; going on would delete the map that is about to be
    // installed.
    if (map == channels) return;
    if (channels != nullptr && !g_GCEnabled)
        for (auto& entry : *channels)
        {
            bool kept = false;
            if (map != nullptr)
                for (auto& other : *map)
                    kept = kept || other.value == entry.value;
            if (!kept) QFLObject::Free(static_cast<QFLObject*>(entry.value), false);
        }
    delete channels;
    // A null map becomes a fresh empty one, because Mark, Refresh and ChannelCount read channels
    // without a null test.
    channels = map != nullptr ? map : SequenceChannels_New();
    // The new data came in with the map, so the collector is told here that this keyframe now
    // refers to it.
    for (auto& entry : *channels)
        GC_WriteBarrier(this, static_cast<QFLObject*>(entry.value));
}

int32_t SequenceKeyframe::ChannelCount() const
{
    return channels->Count();
}

// The position counts entries in the map's own order and is not a channel number: a keyframe whose
// sole data is on channel 5 has it at position 0. A position outside the count gives null. Each
// call walks from the start.
SequenceKeyframeData* SequenceKeyframe::ChannelAt(int32_t position) const
{
    int32_t i = 0;
    for (auto& entry : *channels)
        if (i++ == position) return static_cast<SequenceKeyframeData*>(entry.value);
    return nullptr;
}

// ---- Tracks ------------------------------------------------------------------------------------------

SequenceTrack::SequenceTrack(int32_t trackType) : id(g_NextSequenceTrackId++), type(trackType)
{
    m_objectKind = OBJECT_KIND_SEQUENCE_TRACK;
    // Makes the track reachable by id for SequenceManager lookups, such as the one in
    // GetLinkedTrack. The destructor takes the entry out again.
    HashMap_InsertIntPtr(&SequenceManager::TracksById(), static_cast<uint32_t>(id), this);
    if (SequenceTrack_TypeHasKeyframes(type))
    {
        keyframeStore = new SequenceKeyframeStore(type);
        GC_WriteBarrier(this, keyframeStore);
    }
    // The call is qualified because a derived class's own set-up cannot run yet while this base
    // constructor is running.
    SequenceTrack::SetupScriptClass();
}

SequenceTrack::~SequenceTrack()
{
    SequenceIntPtrMap& byId = SequenceManager::TracksById();
    // The entry is removed just when it still points to this track. If another track has since
    // been registered under the same id, its entry must stay.
    if (HashMap_FindIntPtr(&byId, static_cast<uint32_t>(id)) == this)
        HashMap_RemoveIntPtr(&byId, static_cast<uint32_t>(id));
    if (!g_GCEnabled)
    {
        SequenceReleaseOwned(keyframeStore);
        for (SequenceTrack* child = firstChild; child != nullptr;)
        {
            // The next link is read before the child is freed, since it lives inside the child.
            SequenceTrack* following = child->next;
            QFLObject::Free(child, false);
            child = following;
        }
    }
    keyframeStore = nullptr;
    firstChild = lastChild = nullptr;
    // Attribute records and their map are plain allocations that the collector does not know, so
    // they are deleted here in both modes.
    if (attributes != nullptr)
    {
        for (auto& entry : *attributes)
            delete static_cast<SequenceTrackAttribute*>(entry.value);
        delete attributes;
        attributes = nullptr;
    }
    MEM_FREE(ownedCurves);
    ownedCurves = nullptr;
    VM_Free(name);
    name = nullptr;
}

bool SequenceTrack::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    if (keyframeStore != nullptr) GC_MarkDirty(keyframeStore, 0);
    // The list a track is in stays alive with it: its parent and owner links never dangle.
    if (parent != nullptr) GC_MarkDirty(parent, 0);
    if (ownerSequence != nullptr) GC_MarkDirty(ownerSequence, 0);
    // Marking goes down to the children as well as up to the parent and owner, so a reference to
    // one track keeps the whole tree around it alive.
    for (SequenceTrack* child = firstChild; child != nullptr; child = child->next)
        GC_MarkDirty(child, 0);
    for (int32_t i = 0; i < ownedCurveCount; ++i)
        if (ownedCurves[i] != nullptr) GC_MarkDirty(ownedCurves[i], 0);
    return true;
}

void SequenceTrack::SetupScriptClass()
{
    SequenceScript_SetupTrack(this);
}

// Gives the address of the pointer, so a caller can put another store in place. A track made
// without a store gives null, so this cannot be used to add one.
SequenceKeyframeStore** SequenceTrack::KeyframeStoreField()
{
    return keyframeStore != nullptr ? &keyframeStore : nullptr;
}

SequenceKeyframeStore* SequenceTrack::KeyframeStore()
{
    return keyframeStore;
}

void SequenceTrack::SetName(const char* text)
{
    VM_Free(name);
    name = text != nullptr ? VM_StrDup(text) : nullptr;
}

// Appends without looking for duplicates. The array doubles when full: capacity goes 1, 2, 4, so
// adding three curves reallocates three times and leaves one place free.
void SequenceTrack::AddOwnedCurve(AnimationCurve* curve)
{
    if (ownedCurveCount >= ownedCurveCapacity)
    {
        ownedCurveCapacity = ownedCurveCapacity == 0 ? 1 : ownedCurveCapacity * 2;
        ownedCurves = static_cast<AnimationCurve**>(
            MEM_REALLOC(ownedCurves, sizeof(AnimationCurve*) * static_cast<size_t>(ownedCurveCapacity)));
    }
    ownedCurves[ownedCurveCount++] = curve;
    GC_WriteBarrier(this, curve);
}

// Moves the child here from wherever it was. The child must not be this track or one of its
// ancestors, or the tree would form a loop; IsSelfOrAncestor can test for that.
void SequenceTrack::AddChildAtHead(SequenceTrack* child)
{
    // This must come first: it repairs the old list through the child's current links, and it
    // clears ownerSequence, so a child has a parent and no owner.
    Unlink(child);
    child->parent = this;
    child->prev = nullptr;
    child->next = firstChild;
    if (firstChild != nullptr) firstChild->prev = child;
    firstChild = child;
    // The tail changes just when the list was empty; otherwise the old last child stays last.
    if (lastChild == nullptr) lastChild = child;
    GC_WriteBarrier(this, child);
}

// The attribute marks the hidden state, so a visible track is one without it. A call that asks for
// the current state touches nothing, which spares a plain track from getting an attribute map.
void SequenceTrack::SetVisible(SequenceTrack* track, bool visible)
{
    const bool hidden = track->HasAttribute(SEQUENCE_TRACK_ATTRIBUTE_HIDDEN);
    if (hidden && visible) track->RemoveAttribute(SEQUENCE_TRACK_ATTRIBUTE_HIDDEN);
    if (!hidden && !visible) track->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_HIDDEN);
}

// Works like SetVisible, with the stored attribute standing for the disabled state.
void SequenceTrack::SetEnabled(SequenceTrack* track, bool enabled)
{
    const bool disabled = track->HasAttribute(SEQUENCE_TRACK_ATTRIBUTE_DISABLED);
    if (disabled && enabled) track->RemoveAttribute(SEQUENCE_TRACK_ATTRIBUTE_DISABLED);
    if (!disabled && !enabled) track->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_DISABLED);
}

// Takes a track out of its parent's or sequence's list and clears its links. It frees nothing, so
// with the collector off the caller then owns the track. A parent takes precedence over an owner
// sequence when choosing whose list ends to repair.
void SequenceTrack::Unlink(SequenceTrack* track)
{
    SequenceTrack** first = nullptr;
    SequenceTrack** last = nullptr;
    if (track->parent != nullptr)
    {
        first = &track->parent->firstChild;
        last = &track->parent->lastChild;
    }
    else if (track->ownerSequence != nullptr)
    {
        first = &track->ownerSequence->firstTrack;
        last = &track->ownerSequence->lastTrack;
    }
    // Without a previous track this should be the head, but the list's first pointer is moved just
    // when it really points here. A track that has a parent but is not in its list therefore
    // leaves that list unchanged. The tail is handled the same way.
    if (track->prev != nullptr)
        track->prev->next = track->next;
    else if (first != nullptr && *first == track)
        *first = track->next;
    if (track->next != nullptr)
        track->next->prev = track->prev;
    else if (last != nullptr && *last == track)
        *last = track->prev;
    track->prev = track->next = nullptr;
    track->parent = nullptr;
    track->ownerSequence = nullptr;
}

// Walks up from the second track through its parents, so a track counts as its own ancestor, and a
// null second track gives false. The owner sequence is not followed.
bool SequenceTrack::IsSelfOrAncestor(const SequenceTrack* track, const SequenceTrack* of)
{
    for (const SequenceTrack* t = of; t != nullptr; t = t->parent)
        if (t == track) return true;
    return false;
}

// Creates the map and the record on first use and afterwards overwrites the record, so a code has
// at most one record on a track.
void SequenceTrack::SetAttribute(int32_t code, int32_t linkedTrackId)
{
    if (attributes == nullptr) attributes = new SequenceIntPtrMap(8);
    auto* record =
        static_cast<SequenceTrackAttribute*>(HashMap_FindIntPtr(attributes, static_cast<uint32_t>(code)));
    if (record == nullptr)
    {
        record = new SequenceTrackAttribute();
        HashMap_InsertIntPtr(attributes, static_cast<uint32_t>(code), record);
    }
    record->code = code;
    record->linkedTrackId = linkedTrackId;
    // The cached pointer belongs to the previous id. It is cleared here and filled in by
    // GetLinkedTrack.
    record->linkedTrack = nullptr;
}

// Removing an attribute that is not set does no harm, since deleting null has no effect. An
// emptied map is kept for later use.
void SequenceTrack::RemoveAttribute(int32_t code)
{
    if (attributes == nullptr) return;
    delete static_cast<SequenceTrackAttribute*>(HashMap_FindIntPtr(attributes, static_cast<uint32_t>(code)));
    HashMap_RemoveIntPtr(attributes, static_cast<uint32_t>(code));
}

// Hands the map on without a null test, so it is meant for a track that already has one.
bool SequenceTrack::HasAttributeInMap(int32_t code) const
{
    return HashMap_FindIntPtr(attributes, static_cast<uint32_t>(code)) != nullptr;
}

SequenceTrack* SequenceTrack::GetLinkedTrack(SequenceTrack* track)
{
    if (track == nullptr || track->attributes == nullptr) return nullptr;
    auto* link = static_cast<SequenceTrackAttribute*>(
        HashMap_FindIntPtr(track->attributes, static_cast<uint32_t>(SEQUENCE_TRACK_ATTRIBUTE_LINK)));
    if (link == nullptr) return nullptr;
    // The id is looked up on each call and the stored pointer is not trusted, because the linked
    // track may have been destroyed since. Its destructor removes the id, and the lookup then no
    // longer leads to it.
    link->linkedTrack = SequenceManager::FindTrack(link->linkedTrackId);
    return link->linkedTrack;
}

// Goes from link to link and returns the last track reached; a track without a working link
// returns itself. Loops end the walk: with A linked to B and B linked back to A, starting at A
// gives B.
SequenceTrack* SequenceTrack::FollowLinks(SequenceTrack* track)
{
    if (track == nullptr) return nullptr;
    // Most tracks have no link: no walk to remember.
    if (track->attributes == nullptr || GetLinkedTrack(track) == nullptr) return track;
    std::vector<const SequenceTrack*> visited{track};
    for (;;)
    {
        SequenceTrack* linked = GetLinkedTrack(track);
        if (linked == nullptr || std::find(visited.begin(), visited.end(), linked) != visited.end())
            return track;
        visited.push_back(linked);
        track = linked;
    }
}

// Types with a class of their own are made by the switch, and the other known types share the
// plain SequenceTrack, told apart by their type number.
SequenceTrack* SequenceTrack_CreateOfType(int32_t type)
{
    switch (type)
    {
        case SEQUENCE_TRACK_AUDIO:
            return new SequenceAudioTrack();
        case SEQUENCE_TRACK_AUDIO_EFFECT:
            return new SequenceAudioEffectTrack();
        case SEQUENCE_TRACK_REAL:
            return new SequenceRealTrack();
        case SEQUENCE_TRACK_COLOUR:
            return new SequenceColourTrack();
        case SEQUENCE_TRACK_CLIP_MASK:
            return new SequenceClipMaskTrack();
        default:
            break;
    }
    // This test keeps an unknown number from becoming a plain track. The caller has to allow for a
    // null result.
    if (SequenceTrack_ModelName(type) == nullptr)
    {
        KQError("Unsupported track type");
        return nullptr;
    }
    return new SequenceTrack(type);
}

// ---- Audio tracks ------------------------------------------------------------------------------------

SequenceAudioTrack::SequenceAudioTrack() : SequenceTrack(SEQUENCE_TRACK_AUDIO) {}

// The bus is released before the base destructor runs, which then frees the child tracks when the
// collector is off.
SequenceAudioTrack::~SequenceAudioTrack()
{
    SequenceReleaseOwned(bus);
    bus = nullptr;
}

bool SequenceAudioTrack::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!SequenceTrack::Mark(bitmap, bits)) return false;
    if (bus != nullptr) GC_MarkDirty(bus, 0);
    return true;
}

namespace
{
// The track's bus, made when it has none; null when the audio system gives none.
AudioBus* SequenceAudioTrackBus(SequenceAudioTrack* track)
{
    if (track->bus == nullptr)
    {
        track->bus = Audio_BusCreate();
        // The bus is attached after the track was constructed, so the collector has to be told of
        // the new reference.
        if (track->bus != nullptr) GC_WriteBarrier(track, track->bus);
    }
    return track->bus;
}
} // namespace

// Puts one effect in the highest empty slot and leaves the filled ones alone. With three slots and
// slot 2 taken, the effect goes to slot 1. The bus is made first if the track has none.
void SequenceAudioTrack::PushEffectToBus(SequenceAudioTrack* track, AudioEffectStruct* effect)
{
    if (track == nullptr) return;
    AudioBus* bus = SequenceAudioTrackBus(track);
    if (bus == nullptr) return;
    for (int32_t slot = AUDIO_BUS_EFFECT_SLOTS - 1; slot >= 0; --slot)
        if (bus->GetEffect(slot) == nullptr)
        {
            bus->SetEffect(slot, effect);
            return;
        }
    KQError("Failed to push effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
            SEQUENCE_AUDIO_TRACK_MAX_EFFECTS);
}

// Lays out the effects of the direct child tracks on the bus, in child order from the highest slot
// down. With three slots and two effects, they go to slots 2 and 1, and slot 0 is cleared.
// Children of other types and effect tracks without an effect take no slot.
void SequenceAudioTrack::AssignEffectsToBus(SequenceAudioTrack* track)
{
    if (track == nullptr) return;
    int32_t nextSlot = AUDIO_BUS_EFFECT_SLOTS - 1;
    bool overflow = false;
    for (SequenceTrack* child = track->firstChild; child != nullptr; child = child->next)
    {
        auto* effectTrack = dynamic_cast<SequenceAudioEffectTrack*>(child);
        if (effectTrack == nullptr) continue;
        AudioEffectStruct* effect = effectTrack->effect;
        if (effect == nullptr) continue;
        // Checked after the skips above, so the overflow is raised by a real effect that has no
        // slot left. The effects already placed stay on the bus.
        if (nextSlot < 0)
        {
            overflow = true;
            break;
        }
        // Asked for inside the loop, so a track without effects does not get a bus just for this
        // call.
        AudioBus* bus = SequenceAudioTrackBus(track);
        if (bus == nullptr) return;
        // An effect already in its slot is not set again, so repeating the call with unchanged
        // children leaves the bus as it is.
        if (bus->GetEffect(nextSlot) != effect) bus->SetEffect(nextSlot, effect);
        --nextSlot;
    }
    // The slots below the last one used are cleared before the error leaves the walk.
    if (track->bus != nullptr)
        for (int32_t slot = nextSlot; slot >= 0; --slot)
            if (track->bus->GetEffect(slot) != nullptr) track->bus->SetEffect(slot, nullptr);
    if (overflow)
        KQError("Failed to assign effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
                SEQUENCE_AUDIO_TRACK_MAX_EFFECTS);
}


// ---- Sequences ---------------------------------------------------------------------------------------

const char* const SEQUENCE_EVENT_MEMBER_NAMES[SEQUENCE_EVENT_MEMBER_COUNT] = {
    "event_create",     "event_destroy",  "event_clean_up",     "event_step",
    "event_step_begin", "event_step_end", "event_async_system", "event_broadcast_message",
};

// The two stores exist from construction on, one for message events and one for moments. Their
// write barriers follow at once, since the sequence is already an object the collector can see.
Sequence::Sequence()
{
    m_objectKind = OBJECT_KIND_SEQUENCE;
    messageEventKeyframes = new SequenceKeyframeStore(SEQUENCE_KEYFRAME_MESSAGE_EVENT);
    GC_WriteBarrier(this, messageEventKeyframes);
    momentKeyframes = new SequenceKeyframeStore(SEQUENCE_KEYFRAME_MOMENT);
    GC_WriteBarrier(this, momentKeyframes);
    SetupScriptClass();
}

Sequence::~Sequence()
{
    if (!g_GCEnabled)
    {
        SequenceReleaseOwned(messageEventKeyframes);
        SequenceReleaseOwned(momentKeyframes);
        for (SequenceTrack* track = firstTrack; track != nullptr;)
        {
            // Read before the track is freed, as the link is part of it. Child tracks go with
            // their parent in its own destructor.
            SequenceTrack* following = track->next;
            QFLObject::Free(track, false);
            track = following;
        }
    }
    messageEventKeyframes = momentKeyframes = nullptr;
    firstTrack = lastTrack = nullptr;
}

bool Sequence::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    if (messageEventKeyframes != nullptr) GC_MarkDirty(messageEventKeyframes, 0);
    if (momentKeyframes != nullptr) GC_MarkDirty(momentKeyframes, 0);
    for (SequenceTrack* track = firstTrack; track != nullptr; track = track->next)
        GC_MarkDirty(track, 0);
    return true;
}

void Sequence::SetupScriptClass()
{
    SequenceScript_SetupSequence(this);
    // The event members exist on the sequence from the start with the value -1, so a script can
    // read one that has not been set.
    for (const char* member : SEQUENCE_EVENT_MEMBER_NAMES)
        SetMemberReal(member, -1, 0);
}

// Unlinking first also covers a track that is already in this sequence: in the list A, B, adding B
// gives B, A. The track loses a former parent and becomes a top-level track.
void Sequence::AddTrackAtHead(SequenceTrack* track)
{
    SequenceTrack::Unlink(track);
    track->ownerSequence = this;
    track->prev = nullptr;
    track->next = firstTrack;
    if (firstTrack != nullptr) firstTrack->prev = track;
    firstTrack = track;
    if (lastTrack == nullptr) lastTrack = track;
    GC_WriteBarrier(this, track);
}

namespace
{
// Adds the object indices of instance keyframes to out, going through sibling tracks by loop and
// through child tracks and nested sequences by recursion. walking holds the sequences on the
// current path, from the outermost to the one being read.
void SequenceCollectObjectsOfTracks(const SequenceTrack* track, std::vector<const Sequence*>* walking,
                                    std::vector<int32_t>* out)
{
    for (; track != nullptr; track = track->next)
    {
        const SequenceKeyframeStore* store = track->keyframeStore;
        if (store != nullptr &&
            (track->type == SEQUENCE_TRACK_SEQUENCE || track->type == SEQUENCE_TRACK_INSTANCE))
            for (const SequenceKeyframe* k : store->keyframes)
                for (int32_t c = 0; k != nullptr && c < k->ChannelCount(); ++c)
                {
                    const SequenceKeyframeData* data = k->ChannelAt(c);
                    // Data of another kind may sit under a channel, and the casts below are valid
                    // just when the kind matches the track's type.
                    if (data == nullptr || data->KeyframeKind() != track->type) continue;
                    if (track->type == SEQUENCE_TRACK_INSTANCE)
                    {
                        const int32_t object =
                            static_cast<const SequenceInstanceKeyframeData*>(data)->objectIndex;
                        // An index of -1 is left out, and an index already found is not added
                        // twice, so out keeps the order of first appearance.
                        if (object != -1 && std::find(out->begin(), out->end(), object) == out->end())
                            out->push_back(object);
                        continue;
                    }
                    const Sequence* nested = SequenceManager::GetSequence(
                        static_cast<const SequenceSequenceKeyframeData*>(data)->sequence);
                    // A sequence that is already on the path is skipped, which ends the recursion
                    // when sequences contain one another: with A holding B and B holding A, the
                    // inner A is not entered.
                    if (nested == nullptr ||
                        std::find(walking->begin(), walking->end(), nested) != walking->end())
                        continue;
                    // The sequence is on the path just for the duration of its own walk. One that
                    // is nested in two separate places is therefore read twice, and the duplicate
                    // test on out keeps the result unchanged.
                    walking->push_back(nested);
                    SequenceCollectObjectsOfTracks(nested->firstTrack, walking, out);
                    walking->pop_back();
                }
        // Reached for tracks of other types too, since a group can hold instance or sequence
        // tracks.
        SequenceCollectObjectsOfTracks(track->firstChild, walking, out);
    }
}
} // namespace

std::vector<int32_t> Sequence_CollectInstanceObjects(const Sequence* sequence)
{
    std::vector<int32_t> objects;
    if (sequence == nullptr) return objects;
    // The starting sequence is put on the path at once, so a sequence that contains itself is not
    // walked a second time.
    std::vector<const Sequence*> walking{sequence};
    SequenceCollectObjectsOfTracks(sequence->firstTrack, &walking, &objects);
    return objects;
}
