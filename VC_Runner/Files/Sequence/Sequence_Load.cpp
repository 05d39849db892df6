/*
 * Loads sequences from the SEQN chunk and later turns the function names they carry into callable
 * methods. SEQN_Load walks the offset table and gives each entry a cursor; Sequence_ReadFromChunk
 * then reads the header, message events, tracks, event functions and moments in that order. Tracks
 * recurse into their children, and each type's reader passes an entry function to the shared
 * SequenceReadKeyframeList. All of them advance the same cursor, so reads must follow the file's
 * order exactly, and a failed read is recorded on the file and passed up as false or null.
 * Sequence_PrepareAll works on what loading left behind, so it has to run afterwards.
 */
#include "Sequence/Sequence_Load.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Method.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_RangeReader.h"
#include "Sequence/Sequence_Track.h"

namespace
{
// The least space one keyframe can take: key, length, stretch, disabled and channel count, five
// words of 4 bytes. It is given to Count as the size of one entry.
constexpr uint32_t kSequenceKeyframeHeaderBytes = 20;
// Two names, three settings and three counts, eight words of 4 bytes. It serves both as the header
// check and as the least size of a track in a track or child count.
constexpr uint32_t kSequenceTrackHeaderBytes = 32;
// A message-event key this close below the sequence's end is taken as standing on the end.
constexpr float kSequenceEventKeySnap = 0.0002f;

// The checked reads of one record; every failure names the chunk, the sequence and the reason.
struct SequenceReader : SequenceRangeReader<SequenceReader>
{
    explicit SequenceReader(SequenceReadCursor* cursor) : c(cursor) {}

    // Borrowed, not owned. A track and its keyframe list each build their own reader over the same
    // cursor, so the position moves on for both.
    SequenceReadCursor* c;

    uint64_t End() const { return c->file->Size(); }
    bool Fail(const char* reason) const
    {
        // Sequences from the chunk are named by index; a negative index means the sequence is
        // known by its owner's name instead.
        if (c->sequenceIndex >= 0)
            return c->file->Fail("chunk %s sequence %d: %s", c->chunk, c->sequenceIndex, reason);
        return c->file->Fail("chunk %s sequence of %s: %s", c->chunk, c->owner != nullptr ? c->owner : "?",
                             reason);
    }
};

// Reads one curve body at the cursor (registered in the curve table or free-standing).
AnimationCurve* SequenceReadCurve(SequenceReader& r, bool registerCurve)
{
    // The curve reader has a cursor type of its own, so the position is copied in here and copied
    // back after success. On failure the sequence cursor stays at the start of the curve.
    AnimCurveCursor cursor;
    cursor.file = r.c->file;
    cursor.at = r.c->at;
    cursor.end = r.c->file->Size();
    // The curve cursor keeps a pointer to this buffer, so it must live until the read has
    // returned.
    char what[64];
    std::snprintf(what, sizeof what, "chunk %s sequence", r.c->chunk);
    cursor.what = what;
    cursor.entry = r.c->sequenceIndex;
    AnimationCurve* curve = AnimCurve_ReadFromChunk(&cursor, registerCurve);
    if (curve != nullptr) r.c->at = cursor.at;
    return curve;
}

// The key of a message-event or moment keyframe: snapped onto the end when just below it.
float SequenceSnapEventKey(float key, float length)
{
    // With length 60, a key of 59.9999 becomes 60 while 59.9 and 61 stay as they are. The store's
    // range search compares a frame with the sequence's end exactly, so the key must equal the
    // length and not merely come close.
    if (key < length && key > length - kSequenceEventKeySnap) return length;
    return key;
}

// One channel entry of a kind: reads its fields after the channel number into a new data object;
// null (the error set) when it does not read.
using SequenceChannelReader = SequenceKeyframeData* (*)(SequenceReader& r);

// One reader for the kinds whose entry is a single integer; the member pointer says which field
// receives it. As in the other entry readers, the object is created only after its reads
// succeeded, so a failure has nothing to free.
template <class Data, int32_t Data::*Field> SequenceKeyframeData* SequenceReadIntEntry(SequenceReader& r)
{
    int32_t v = 0;
    if (!r.I32(&v, "a keyframe channel entry")) return nullptr;
    auto* data = new Data();
    data->*Field = v;
    return data;
}

SequenceKeyframeData* SequenceReadBoolEntry(SequenceReader& r)
{
    int32_t v = 0;
    if (!r.I32(&v, "a keyframe channel entry")) return nullptr;
    auto* data = new SequenceBoolKeyframeData();
    // Only the low byte counts: 1 reads as true, 256 as false.
    data->value = (v & 0xFF) != 0;
    return data;
}

SequenceKeyframeData* SequenceReadStringEntry(SequenceReader& r)
{
    const char* text = nullptr;
    if (!r.Text(&text, "a string keyframe's text")) return nullptr;
    auto* data = new SequenceStringKeyframeData();
    data->SetValue(text);
    return data;
}

SequenceKeyframeData* SequenceReadAudioEntry(SequenceReader& r)
{
    int32_t sound = 0, emitter = 0, mode = 0;
    // The reads are chained in file order, and the first failure skips the rest.
    if (!r.I32(&sound, "an audio keyframe") || !r.I32(&emitter, "an audio keyframe") ||
        !r.I32(&mode, "an audio keyframe"))
        return nullptr;
    auto* data = new SequenceAudioKeyframeData();
    data->soundIndex = sound;
    data->emitterIndex = emitter;
    data->playbackMode = mode;
    return data;
}

SequenceKeyframeData* SequenceReadTextEntry(SequenceReader& r)
{
    const char* text = nullptr;
    int32_t wrap = 0, alignment = 0, font = 0;
    if (!r.Text(&text, "a text keyframe's text") || !r.I32(&wrap, "a text keyframe") ||
        !r.I32(&alignment, "a text keyframe") || !r.I32(&font, "a text keyframe"))
        return nullptr;
    auto* data = new SequenceTextKeyframeData();
    data->SetText(text);
    // Exactly 1 turns wrapping on; any other number leaves it off.
    data->wrap = wrap == 1;
    data->alignment = alignment;
    data->fontIndex = font;
    return data;
}

// The curve-shaped kinds: the value word, the embedded-curve flag, the curve index, then the curve
// body when the flag is set.
template <class Data> SequenceKeyframeData* SequenceReadCurveEntry(SequenceReader& r)
{
    uint32_t word = 0;
    int32_t hasCurve = 0, curveIndex = 0;
    if (!r.U32(&word, "a curve keyframe") || !r.I32(&hasCurve, "a curve keyframe") ||
        !r.I32(&curveIndex, "a curve keyframe"))
        return nullptr;
    AnimationCurve* embedded = nullptr;
    // The curve body follows the three words only when the flag is set, and is read free-standing
    // rather than into the curve table. Reading it before the data object exists means a failed
    // curve leaves no half-filled object.
    if (hasCurve != 0 && (embedded = SequenceReadCurve(r, false)) == nullptr) return nullptr;
    auto* data = new Data();
    // The same word is a colour in one kind and the raw bits of `value` in the others. The bits
    // are copied, not converted, so for a float the word 0x3F800000 becomes 1.0 and not a huge
    // number.
    if constexpr (std::is_same_v<Data, SequenceColourKeyframeData>)
        data->colour = word;
    else
        std::memcpy(&data->value, &word, 4);
    data->hasEmbeddedCurve = hasCurve;
    data->curveIndex = curveIndex;
    data->SetEmbeddedCurve(embedded);
    return data;
}

SequenceKeyframeData* SequenceReadMessageEventEntry(SequenceReader& r)
{
    int32_t n = 0;
    if (!r.Count(&n, 4, "a message event's name count")) return nullptr;
    // Collects the text pointers first so that SetEvents gets them as one array. The size comes
    // from `n`, which must not be negative here.
    std::vector<const char*> names(static_cast<size_t>(n), nullptr);
    for (int32_t i = 0; i < n; ++i)
        if (!r.Text(&names[static_cast<size_t>(i)], "a message event's name")) return nullptr;
    auto* data = new SequenceMessageEventKeyframeData();
    data->SetEvents(names.data(), n);
    return data;
}

// A moment names one function; a writer storing more names than that leaves them all in the
// entry, so every offset is consumed and the first name used.
SequenceKeyframeData* SequenceReadMomentEntry(SequenceReader& r)
{
    int32_t n = 0;
    if (!r.Count(&n, 4, "a moment's name count")) return nullptr;
    const char* name = nullptr;
    for (int32_t i = 0; i < n; ++i)
    {
        const char* text = nullptr;
        if (!r.Text(&text, "a moment's function name")) return nullptr;
        // Only entry 0 can supply the name. If it is null the moment stays unnamed, even when
        // later entries have text.
        if (i == 0) name = text;
    }
    if (n > 1)
    {
        if (r.c->sequenceIndex >= 0)
            g_ConsoleOutput.Output("Sequence %d: a moment names %d functions; only the first, %s, is used\n",
                                   r.c->sequenceIndex, n, name != nullptr ? name : "(none)");
        else
            g_ConsoleOutput.Output(
                "Sequence of %s: a moment names %d functions; only the first, %s, is used\n",
                r.c->owner != nullptr ? r.c->owner : "?", n, name != nullptr ? name : "(none)");
    }
    auto* data = new SequenceKeyframeData();
    // Just the name is stored at this point; Sequence_PrepareAll looks the function up and then
    // clears it.
    data->SetFunctionName(name);
    return data;
}

// How a list's keys are taken: as stored (tracks), or snapped onto the end with no length (a
// sequence's message events and moments).
struct SequenceKeyRule
{
    bool eventKeys = false;
    // Read only when `eventKeys` is set, so the default rule used for tracks can leave it at 0.
    float sequenceLength = 0;
};

// Reads a keyframe list into `store` (null: read and dropped). Real keyframes that the store takes
// record the table curves they name against it.
bool SequenceReadKeyframeList(SequenceReader& r, SequenceKeyframeStore* store,
                              SequenceChannelReader readEntry, SequenceKeyRule rule)
{
    int32_t count = 0;
    if (!r.Count(&count, kSequenceKeyframeHeaderBytes, "the keyframe count")) return false;
    for (int32_t k = 0; k < count; ++k)
    {
        float key = 0, length = 0;
        int32_t stretch = 0, disabled = 0, channelCount = 0;
        if (!r.F32(&key, "a keyframe header") || !r.F32(&length, "a keyframe header") ||
            !r.I32(&stretch, "a keyframe header") || !r.I32(&disabled, "a keyframe header") ||
            !r.Count(&channelCount, 8, "a keyframe's channel count"))
            return false;
        if (rule.eventKeys)
        {
            // Two keys can meet on the end this way: 59.9999 and 60 in a sequence of length 60
            // both become 60, and the store then refuses the second.
            key = SequenceSnapEventKey(key, rule.sequenceLength);
            length = 0;
        }
        // The map belongs to this loop until AddKeyframe returns true; each path before that, or
        // after a refusal, has to free it.
        SequenceIntPtrMap* channels = SequenceChannels_New();
        for (int32_t e = 0; e < channelCount; ++e)
        {
            int32_t channel = 0;
            SequenceKeyframeData* data = nullptr;
            if (!r.I32(&channel, "a keyframe channel entry") || (data = readEntry(r)) == nullptr)
            {
                SequenceChannels_Free(channels);
                return false;
            }
            // Insert is given no separate channel number, so the object must carry it before it
            // goes into the map.
            data->channel = channel;
            SequenceChannels_Insert(channels, data);
        }
        // A missing store or an occupied frame is not an error. The keyframe's bytes have been
        // consumed by now, so dropping it leaves the cursor on the next one.
        if (store == nullptr || !store->AddKeyframe(stretch != 0, channels, key, length, disabled != 0))
        {
            SequenceChannels_Free(channels);
            continue;
        }
        // The map now belongs to the keyframe but can still be walked. The cast holds because a
        // store of this kind is filled by the real-track reader, whose entries are
        // SequenceRealKeyframeData. An index without a curve gives null and records nothing.
        if (store->kind == SEQUENCE_TRACK_REAL)
            for (auto& entry : *channels)
                if (AnimationCurve* curve = AnimCurveManager::GetCurve(
                        static_cast<SequenceRealKeyframeData*>(entry.value)->curveIndex))
                    GC_WriteBarrier(store, curve);
    }
    return true;
}

// The store a track's keyframes go into: the store its link chain ends at, when that holds this
// kind of keyframe; otherwise the track's own.
SequenceKeyframeStore* SequenceTrackTargetStore(SequenceTrack* track)
{
    SequenceKeyframeStore* linked = SequenceTrack::GetKeyframeStore(track);
    // The kinds must match because the entry objects are built for this track's type; putting them
    // into another kind's store would break code that casts by the store's kind.
    if (linked != nullptr && linked->kind == track->type) return linked;
    return track->KeyframeStore();
}

bool SequenceReadTrackKeyframes(SequenceTrack* track, SequenceReadCursor* cursor,
                                SequenceChannelReader readEntry)
{
    SequenceReader r{cursor};
    // Rounds the position up to a multiple of 4 before the keyframe count is read: 13 becomes 16,
    // and 16 stays.
    cursor->at = (cursor->at + 3) & ~uint64_t{3};
    return SequenceReadKeyframeList(r, SequenceTrackTargetStore(track), readEntry, {});
}

// The reader of a track type's keyframes; null for the types without keyframes.
using SequenceTrackKeyframeReader = bool (*)(SequenceTrack*, SequenceReadCursor*);
// A type that returns null has no keyframe list read at all. A new type whose entries do store one
// needs a case here, or the cursor would stop short and the next track would be read from the
// wrong place.
SequenceTrackKeyframeReader SequenceKeyframeReaderOf(int32_t type)
{
    switch (type)
    {
        case SEQUENCE_TRACK_GRAPHIC:
            return SequenceTrack_ReadGraphicKeyframes;
        case SEQUENCE_TRACK_INSTANCE:
            return SequenceTrack_ReadInstanceKeyframes;
        case SEQUENCE_TRACK_PARTICLE:
            return SequenceTrack_ReadParticleKeyframes;
        case SEQUENCE_TRACK_SEQUENCE:
            return SequenceTrack_ReadSequenceKeyframes;
        case SEQUENCE_TRACK_SPRITE_FRAMES:
            return SequenceTrack_ReadSpriteFramesKeyframes;
        case SEQUENCE_TRACK_BOOL:
            return SequenceTrack_ReadBoolKeyframes;
        case SEQUENCE_TRACK_STRING:
            return SequenceTrack_ReadStringKeyframes;
        case SEQUENCE_TRACK_AUDIO:
            return SequenceTrack_ReadAudioKeyframes;
        case SEQUENCE_TRACK_TEXT:
            return SequenceTrack_ReadTextKeyframes;
        case SEQUENCE_TRACK_COLOUR:
            return SequenceTrack_ReadColourKeyframes;
        case SEQUENCE_TRACK_REAL:
            return SequenceTrack_ReadRealKeyframes;
        case SEQUENCE_TRACK_AUDIO_EFFECT:
            return SequenceTrack_ReadAudioEffectKeyframes;
        default:
            return nullptr;
    }
}

// A track that failed to read goes at once (with the collector off) or is left to the collector.
void SequenceDropTrack(SequenceTrack* track)
{
    if (!g_GCEnabled) QFLObject::Free(track, false);
}

// A method value of script function `function` with no bound instance in `out`; false when the
// result is not an object.
bool SequenceMakeMethod(int32_t function, RValue* out)
{
    // The null object in the first argument leaves the method unbound, and the function id travels
    // as a real number in the second.
    RValue args[2];
    args[0].kind = VALUE_OBJECT;
    args[0].pObj = nullptr;
    args[1] = RValue::MakeReal(function);
    F_Method(out, nullptr, nullptr, 2, args);
    return out->Kind() == VALUE_OBJECT && out->pObj != nullptr;
}
} // namespace

// ---- Keyframe readers --------------------------------------------------------------------------------

bool SequenceTrack_ReadGraphicKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    // The readers in this group differ only in the entry function they choose; alignment, the
    // target store and the list loop are shared.
    return SequenceReadTrackKeyframes(
        track, cursor,
        SequenceReadIntEntry<SequenceGraphicKeyframeData, &SequenceGraphicKeyframeData::spriteIndex>);
}

bool SequenceTrack_ReadInstanceKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(
        track, cursor,
        SequenceReadIntEntry<SequenceInstanceKeyframeData, &SequenceInstanceKeyframeData::objectIndex>);
}

bool SequenceTrack_ReadParticleKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(
        track, cursor,
        SequenceReadIntEntry<SequenceParticleKeyframeData,
                             &SequenceParticleKeyframeData::particleSystemIndex>);
}

bool SequenceTrack_ReadSequenceKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(
        track, cursor,
        SequenceReadIntEntry<SequenceSequenceKeyframeData, &SequenceSequenceKeyframeData::sequence>);
}

bool SequenceTrack_ReadSpriteFramesKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(track, cursor,
                                      SequenceReadIntEntry<SequenceSpriteFramesKeyframeData,
                                                           &SequenceSpriteFramesKeyframeData::imageIndex>);
}

bool SequenceTrack_ReadBoolKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(track, cursor, SequenceReadBoolEntry);
}

bool SequenceTrack_ReadStringKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(track, cursor, SequenceReadStringEntry);
}

bool SequenceTrack_ReadAudioKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(track, cursor, SequenceReadAudioEntry);
}

bool SequenceTrack_ReadTextKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(track, cursor, SequenceReadTextEntry);
}

bool SequenceTrack_ReadColourKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(track, cursor, SequenceReadCurveEntry<SequenceColourKeyframeData>);
}

bool SequenceTrack_ReadRealKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    // This data type must stay in step with the cast SequenceReadKeyframeList makes for real
    // stores.
    return SequenceReadTrackKeyframes(track, cursor, SequenceReadCurveEntry<SequenceRealKeyframeData>);
}

bool SequenceTrack_ReadAudioEffectKeyframes(SequenceTrack* track, SequenceReadCursor* cursor)
{
    return SequenceReadTrackKeyframes(track, cursor, SequenceReadCurveEntry<SequenceAudioEffectKeyframeData>);
}

// ---- Tracks ------------------------------------------------------------------------------------------

SequenceTrack* SequenceTrack_ReadFromChunk(SequenceReadCursor* cursor)
{
    SequenceReader r{cursor};
    // Checks the whole fixed header up front. The comma discards Fail's result so that the
    // function can return null.
    if (!r.Fits(kSequenceTrackHeaderBytes)) return r.Fail("a track entry lies outside the file"), nullptr;
    const char* modelName = nullptr;
    if (!r.Text(&modelName, "a track's model name")) return nullptr;
    // The first two characters are a prefix that the type lookup does not want. A null or shorter
    // name goes straight to type 0, which stands for no track class.
    const int32_t type = modelName != nullptr && std::strlen(modelName) >= 2
                             ? SequenceTrack_TypeOfModelName(modelName + 2)
                             : 0;
    if (type == 0)
    {
        char reason[160];
        // Cutting the name at 100 characters keeps the message within the buffer: 44 characters of
        // fixed text plus 100 and the terminator make 145 of 160.
        std::snprintf(reason, sizeof reason, "a track's model name \"%.100s\" is not a track class",
                      modelName != nullptr ? modelName : "");
        r.Fail(modelName != nullptr ? reason : "a track has no model name");
        return nullptr;
    }
    SequenceTrack* track = SequenceTrack_CreateOfType(type);
    const char* name = nullptr;
    int32_t subType = 0, traits = 0, exclusive = 0, attributeCount = 0, resourceCount = 0, childCount = 0;
    // All three counts sit in the header, ahead of the lists they describe. From here on `ok`
    // carries the state: once it is false, each later loop and step is skipped and the failure
    // exit at the end is reached.
    bool ok = r.Text(&name, "a track's name") && r.I32(&subType, "a track header") &&
              r.I32(&traits, "a track header") && r.I32(&exclusive, "a track header") &&
              r.Count(&attributeCount, 4, "a track's attribute count") &&
              r.Count(&resourceCount, 4, "a track's owned resource count") &&
              r.Count(&childCount, kSequenceTrackHeaderBytes, "a track's child count");
    if (ok)
    {
        track->SetName(name);
        track->subType = subType;
        track->traits = traits;
        track->exclusiveParameter = exclusive != 0;
    }
    for (int32_t i = 0; ok && i < attributeCount; ++i)
    {
        int32_t code = 0, linkedId = -1;
        ok = r.I32(&code, "a track attribute");
        if (!ok) break;
        // A link is followed by one more word, the linked id, while hidden and disabled have none.
        // An unknown code takes up just its own word and is ignored, so a new attribute with a
        // payload must be handled here to keep the cursor aligned.
        if (code == SEQUENCE_TRACK_ATTRIBUTE_LINK)
        {
            ok = r.I32(&linkedId, "a track's link attribute");
            if (ok) track->SetAttribute(code, linkedId);
        }
        else if (code == SEQUENCE_TRACK_ATTRIBUTE_HIDDEN || code == SEQUENCE_TRACK_ATTRIBUTE_DISABLED)
            track->SetAttribute(code);
    }
    for (int32_t i = 0; ok && i < resourceCount; ++i)
    {
        const char* typeName = nullptr;
        ok = r.Text(&typeName, "an owned resource's type name");
        // For any other type name only the name itself is consumed. A failed read also lands here,
        // and the loop condition then ends the loop.
        if (!ok || typeName == nullptr || std::strcmp(typeName, "QFAnimCurve") != 0) continue;
        // Owned curves are registered, and they are read before the keyframes, so the keyframe
        // list can already find them in the curve table by index.
        AnimationCurve* curve = SequenceReadCurve(r, true);
        ok = curve != nullptr;
        if (ok) track->AddOwnedCurve(curve);
    }
    for (int32_t i = 0; ok && i < childCount; ++i)
    {
        // The child is read in full, with its own children and keyframes, before the next sibling.
        // A child that fails has dropped itself, and its null makes this track fail in turn.
        SequenceTrack* child = SequenceTrack_ReadFromChunk(cursor);
        ok = child != nullptr;
        if (ok) track->AddChildAtHead(child);
    }
    if (ok)
        if (SequenceTrackKeyframeReader readKeyframes = SequenceKeyframeReaderOf(track->type))
            ok = readKeyframes(track, cursor);
    // The one failure exit once the track object exists. Children and curves read so far are
    // already attached to the track.
    if (!ok)
    {
        SequenceDropTrack(track);
        return nullptr;
    }
    return track;
}

// ---- Sequences ---------------------------------------------------------------------------------------

bool Sequence_ReadFromChunk(Sequence* sequence, SequenceReadCursor* cursor)
{
    // Having nothing to read into or from counts as success, not as a load error.
    if (sequence == nullptr || cursor == nullptr || cursor->file == nullptr) return true;
    SequenceReader r{cursor};
    const char* name = nullptr;
    int32_t loopmode = 0, speedType = 0, x = 0, y = 0;
    float speed = 0, length = 0, volume = 0;
    // Nothing is written to the sequence until the whole header has been read.
    if (!r.Text(&name, "the sequence's name") || !r.I32(&loopmode, "the sequence header") ||
        !r.F32(&speed, "the sequence header") || !r.I32(&speedType, "the sequence header") ||
        !r.F32(&length, "the sequence header") || !r.I32(&x, "the sequence header") ||
        !r.I32(&y, "the sequence header") || !r.F32(&volume, "the sequence header"))
        return false;
    sequence->name = name != nullptr ? name : "";
    sequence->loopmode = loopmode;
    sequence->playbackSpeed = speed;
    sequence->playbackSpeedType = speedType;
    sequence->length = length;
    // The origin is stored as whole numbers in the file and kept as floats.
    sequence->xorigin = static_cast<float>(x);
    sequence->yorigin = static_cast<float>(y);
    sequence->volume = volume;

    // The same rule serves message events and moments; it needs the length, so the header must
    // come first.
    const SequenceKeyRule eventKeys{true, length};
    if (!SequenceReadKeyframeList(r, sequence->messageEventKeyframes, SequenceReadMessageEventEntry,
                                  eventKeys))
        return false;

    int32_t trackCount = 0;
    if (!r.Count(&trackCount, kSequenceTrackHeaderBytes, "the track count")) return false;
    for (int32_t i = 0; i < trackCount; ++i)
    {
        SequenceTrack* track = SequenceTrack_ReadFromChunk(cursor);
        // The tracks added so far stay with the sequence; the false result makes SEQN_Load stop
        // altogether.
        if (track == nullptr) return false;
        sequence->AddTrackAtHead(track);
    }

    int32_t functionCount = 0;
    if (!r.Count(&functionCount, 8, "the event-function count")) return false;
    sequence->eventFunctionCount = 0;
    for (int32_t i = 0; i < functionCount; ++i)
    {
        int32_t event = 0;
        const char* function = nullptr;
        if (!r.I32(&event, "an event-function entry") || !r.Text(&function, "an event function's name"))
            return false;
        if (function == nullptr || function[0] == 0) continue;
        // Counts every entry that has a name, including those whose event is -1 or whose function
        // isn't found; the map holds only resolved ones. Entries (0, "a"), (-1, "b") and (2, no
        // name) give a count of 2 and at most one map entry.
        ++sequence->eventFunctionCount;
        int32_t id = -1;
        if (event != -1 && Code_Function_Find(function, &id))
            sequence->eventFunctions.Insert(static_cast<uint32_t>(event), id);
    }

    return SequenceReadKeyframeList(r, sequence->momentKeyframes, SequenceReadMomentEntry, eventKeys);
}

// Reads the count at offset 4 and the table of offsets from 8, then creates one sequence per
// entry. The first failure ends the load, leaving the sequences created so far in place.
bool SEQN_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    int32_t count = 0;
    if (!chunk.ReadI32(4, &count)) return file.Fail("chunk SEQN: the sequence count lies outside the chunk");
    if (count < 1) return true;
    // The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits
    // and pass the check.
    if (!chunk.Contains(8, 4ull * static_cast<uint64_t>(count)))
        return file.Fail("chunk SEQN: %d sequence entries do not fit the chunk", count);
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        // The result can be ignored because the check above covered the whole table.
        chunk.ReadU32(8 + 4u * static_cast<uint32_t>(i), &offset);
        Sequence* sequence = SequenceManager::CreateSequence();
        if (sequence == nullptr) return file.Fail("chunk SEQN sequence %d: no slot for the sequence", i);
        sequence->index = i;
        sequence->fromDataFile = true;
        // The sequence is created before this test, so an empty entry still uses up its place and
        // later ones keep the index the file gave them.
        if (offset == 0) continue;
        SequenceReadCursor cursor;
        cursor.file = &file;
        // The offset counts from the start of the file, not of the chunk, and the reader's limit
        // is likewise the file's size.
        cursor.at = offset;
        cursor.chunk = "SEQN";
        cursor.sequenceIndex = i;
        if (!Sequence_ReadFromChunk(sequence, &cursor)) return false;
    }
    return true;
}

// Has to be called before the chunk pass runs, or the SEQN chunk would find no reader.
bool Sequence_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SEQN"), SEQN_Load);
}

// ---- Preparation -------------------------------------------------------------------------------------

bool Sequence_PrepareAll()
{
    std::vector<int32_t> slots;
    // The slots are copied into a list first, so the loop does not walk the manager's own storage
    // while method objects are being made.
    Sequence_ListIndices(&slots);
    for (int32_t slot : slots)
    {
        Sequence* sequence = SequenceManager::GetSequence(slot);
        for (auto& entry : sequence->eventFunctions)
        {
            const uint32_t event = entry.key;
            RValue method;
            // The key is unsigned, so a negative event from the file shows up as a very large
            // number, -2 as 4294967294, and is skipped together with everything above 6. This
            // keeps the index into the member names in range.
            if (event > 6 || !SequenceMakeMethod(entry.value, &method)) continue;
            sequence->SetMemberValue(SEQUENCE_EVENT_MEMBER_NAMES[event], &method, 0);
        }
        for (SequenceKeyframe* keyframe : sequence->momentKeyframes->keyframes)
        {
            // A moment's function is looked for on channel 0 alone; data on other channels is left
            // as it is.
            SequenceKeyframeData* data = keyframe != nullptr ? keyframe->ChannelAt(0) : nullptr;
            if (data == nullptr || data->functionName == nullptr) continue;
            int32_t id = -1;
            RValue method;
            // Event functions were looked up while loading, but moments are looked up here by
            // name. A name that isn't found leaves the `event` member unset and does not fail the
            // preparation.
            if (Code_Function_Find(data->functionName, &id) && SequenceMakeMethod(id, &method))
                data->SetMemberValue("event", &method, 0);
            // Cleared whether or not the function was found, so a second run passes over this
            // moment.
            data->SetFunctionName(nullptr);
        }
    }
    return true;
}
