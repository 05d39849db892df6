// The records of a sequence: Sequence (length, speed, loop mode, its two keyframe stores, the
// event-function map and the eight event members), SequenceTrack (the track base with the
// track-type table, attributes, owned curves and the child list) and its audio and audio-effect
// classes, SequenceKeyframe with its channel map, and the thirteen keyframe data kinds. Every record
// is a sequence-family script struct (SequenceBaseObject). With the collector off an owner deletes
// what it owns; with it on, Mark keeps the owned objects reachable. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Sequence/Sequence_Manager.h"

class AnimationCurve;
class AudioBus;
class AudioEffectStruct;
class SequenceKeyframeStore;
class SequenceEvalNode;
class SequenceValueTrack;

// ---- Track types -----------------------------------------------------------------------------------

constexpr int32_t SEQUENCE_TRACK_GRAPHIC = 1;
constexpr int32_t SEQUENCE_TRACK_AUDIO = 2;
constexpr int32_t SEQUENCE_TRACK_REAL = 3;
constexpr int32_t SEQUENCE_TRACK_COLOUR = 4;
constexpr int32_t SEQUENCE_TRACK_BOOL = 5;
constexpr int32_t SEQUENCE_TRACK_STRING = 6;
constexpr int32_t SEQUENCE_TRACK_SEQUENCE = 7;
constexpr int32_t SEQUENCE_TRACK_CLIP_MASK = 8;
constexpr int32_t SEQUENCE_TRACK_CLIP_MASK_MASK = 9;
constexpr int32_t SEQUENCE_TRACK_CLIP_MASK_SUBJECT = 10;
constexpr int32_t SEQUENCE_TRACK_GROUP = 11;
constexpr int32_t SEQUENCE_TRACK_SPRITE_FRAMES = 13;
constexpr int32_t SEQUENCE_TRACK_INSTANCE = 14;
constexpr int32_t SEQUENCE_TRACK_TEXT = 17;
constexpr int32_t SEQUENCE_TRACK_PARTICLE = 18;
constexpr int32_t SEQUENCE_TRACK_AUDIO_EFFECT = 19;
// The keyframe kinds of a sequence's own stores; the other kinds are the track types.
constexpr int32_t SEQUENCE_KEYFRAME_MESSAGE_EVENT = 15;
constexpr int32_t SEQUENCE_KEYFRAME_MOMENT = 16;

// The model name of a track type (the name the data file stores for its class), null for a code
// outside the table.
const char* SequenceTrack_ModelName(int32_t type);
// The track type of a model name, in the factory's order of comparison; 0 when none matches.
int32_t SequenceTrack_TypeOfModelName(const char* modelName);
// True for the track types that keep a keyframe store.
bool SequenceTrack_TypeHasKeyframes(int32_t type);

// The audio tracks' bus holds at most this many effects.
constexpr int32_t SEQUENCE_AUDIO_TRACK_MAX_EFFECTS = 8;

// ---- Keyframe data ---------------------------------------------------------------------------------

// The base of the keyframe data kinds (object kind 16): the channel it sits on. Used directly it is
// the data of a moment key: the script function's name until preparation, and an "event" member
// (-1, or the method bound at preparation).
class SequenceKeyframeData : public SequenceBaseObject
{
  public:
    // A moment's data: class "SequenceKeyframeData", member "event" -1.
    SequenceKeyframeData();
    ~SequenceKeyframeData() override;

    // Class name, prototype and property table of the object's class.
    virtual void SetupScriptClass();
    // The keyframe kind (track type, or 15 and 16) the data belongs to.
    int32_t KeyframeKind() const { return m_kind; }
    // Replaces the function name (a copy; null for none).
    void SetFunctionName(const char* text);

    int32_t channel = -1;
    char* functionName = nullptr;

  protected:
    // The base of a kind: no set-up and no "event" member here; the kind's constructor sets up.
    explicit SequenceKeyframeData(int32_t kind);

  private:
    int32_t m_kind = SEQUENCE_KEYFRAME_MOMENT;
};

class SequenceGraphicKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceGraphicKeyframeData();
    void SetupScriptClass() override;
    int32_t spriteIndex = -1;
};

class SequenceInstanceKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceInstanceKeyframeData();
    void SetupScriptClass() override;
    int32_t objectIndex = -1;
};

class SequenceParticleKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceParticleKeyframeData();
    void SetupScriptClass() override;
    int32_t particleSystemIndex = -1;
};

class SequenceSequenceKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceSequenceKeyframeData();
    void SetupScriptClass() override;
    // The sequence the index names is reachable through the data.
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    int32_t sequence = -1;
};

class SequenceAudioKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceAudioKeyframeData();
    void SetupScriptClass() override;
    int32_t soundIndex = -1;
    int32_t emitterIndex = -1;
    int32_t playbackMode = 0;
};

// `alignment`: bits 0 to 7 the horizontal alignment, bits 8 and up the vertical one.
class SequenceTextKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceTextKeyframeData();
    ~SequenceTextKeyframeData() override;
    void SetupScriptClass() override;
    void SetText(const char* value);
    int32_t AlignmentH() const { return alignment & 0xFF; }
    int32_t AlignmentV() const { return alignment >> 8; }

    char* text = nullptr;
    bool wrap = false;
    int32_t alignment = 0;
    int32_t fontIndex = -1;
};

class SequenceBoolKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceBoolKeyframeData();
    void SetupScriptClass() override;
    bool value = false;
};

class SequenceStringKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceStringKeyframeData();
    ~SequenceStringKeyframeData() override;
    void SetupScriptClass() override;
    void SetValue(const char* text);
    char* value = nullptr;
};

// The curve-shaped kinds: a table curve by index (`curveIndex`) and, read with the key, a
// free-standing curve (`embeddedCurve`), both reachable through the data. With the collector off the
// embedded curve goes with the data.
class SequenceCurveKeyframeData : public SequenceKeyframeData
{
  public:
    ~SequenceCurveKeyframeData() override;
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // Gives the data its embedded curve (the old one, with the collector off, is deleted).
    void SetEmbeddedCurve(AnimationCurve* curve);

    int32_t hasEmbeddedCurve = 0;
    int32_t curveIndex = -1;
    AnimationCurve* embeddedCurve = nullptr;

  protected:
    explicit SequenceCurveKeyframeData(int32_t kind) : SequenceKeyframeData(kind) {}
};

class SequenceColourKeyframeData : public SequenceCurveKeyframeData
{
  public:
    SequenceColourKeyframeData();
    void SetupScriptClass() override;
    uint32_t colour = 0xFFFFFFFFu;
};

class SequenceRealKeyframeData : public SequenceCurveKeyframeData
{
  public:
    SequenceRealKeyframeData();
    void SetupScriptClass() override;
    float value = 0;

  protected:
    explicit SequenceRealKeyframeData(int32_t kind) : SequenceCurveKeyframeData(kind) {}
};

class SequenceAudioEffectKeyframeData : public SequenceRealKeyframeData
{
  public:
    SequenceAudioEffectKeyframeData();
    void SetupScriptClass() override;
};

class SequenceSpriteFramesKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceSpriteFramesKeyframeData();
    void SetupScriptClass() override;
    int32_t imageIndex = 0;
};

class SequenceMessageEventKeyframeData : public SequenceKeyframeData
{
  public:
    SequenceMessageEventKeyframeData();
    ~SequenceMessageEventKeyframeData() override;
    void SetupScriptClass() override;
    // Replaces the events with copies of `count` names (a null name stays a null entry).
    void SetEvents(const char* const* names, int32_t count);

    int32_t eventCount = 0;
    char** events = nullptr;
};

// The keyframe data of a type code, as `sequence_keyframedata_new` selects it: the track type of the
// kind's track (1, 2, 3, 4, 5, 6, 7, 13, 14, 17, 18), 15 for message events and 16 for moments. Any
// other code raises "Unsupported keyframe type" and gives null.
SequenceKeyframeData* SequenceKeyframeData_CreateOfType(int32_t type);

// ---- Keyframes -------------------------------------------------------------------------------------

// A keyframe (object kind 15) of a store's kind: from which frame, for how long, and its channel
// data by channel number. With the collector off the keyframe deletes its channel data.
class SequenceKeyframe : public SequenceBaseObject
{
  public:
    explicit SequenceKeyframe(int32_t kind);
    ~SequenceKeyframe() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // The keyframe's stamp follows every channel data that changed since it; the real and
    // audio-effect kinds follow the table curves their data names instead.
    void Refresh() override;
    // Class "SequenceKeyframe", prototype "SequenceKeyframePrototype".
    void SetupScriptClass();

    // Takes `map` (keyed by channel, values SequenceKeyframeData) in place of its own; the old map
    // is freed (its data, with the collector off, deleted unless the new map holds it too).
    void ReplaceChannels(SequenceIntPtrMap* map);
    // The channel data in the map's bucket order.
    int32_t ChannelCount() const;
    SequenceKeyframeData* ChannelAt(int32_t position) const;

    int32_t kind;
    float frame = 0;
    float length = 0;
    bool stretch = false;
    bool disabled = false;
    SequenceIntPtrMap* channels = nullptr;
    // The store that lists the keyframe (null when none does); a store that takes the keyframe
    // first takes it out of this one, so that no two stores share it.
    SequenceKeyframeStore* store = nullptr;
};

// A new channel map (the keyframes' one bucket, which the map rounds up to its least size).
SequenceIntPtrMap* SequenceChannels_New();
// Frees a channel map that no keyframe took; with the collector off its data is deleted too.
void SequenceChannels_Free(SequenceIntPtrMap* map);
// Inserts data under its channel; an earlier data of the same channel is replaced (deleted with the
// collector off).
void SequenceChannels_Insert(SequenceIntPtrMap* map, SequenceKeyframeData* data);

// ---- Tracks ----------------------------------------------------------------------------------------

// An attribute record of a track (values of its attribute map, keyed by code): 0 link, 1 hidden,
// 2 disabled.
constexpr int32_t SEQUENCE_TRACK_ATTRIBUTE_LINK = 0;
constexpr int32_t SEQUENCE_TRACK_ATTRIBUTE_HIDDEN = 1;
constexpr int32_t SEQUENCE_TRACK_ATTRIBUTE_DISABLED = 2;
struct SequenceTrackAttribute
{
    int32_t code = 0;
    int32_t linkedTrackId = -1;
    // The track last found under the id; looked up again on every use so that a freed track is
    // never followed.
    SequenceTrack* linkedTrack = nullptr;
};

// The track base (object kind 10): id from the track-id counter and an entry in the track-id map.
// The track types with keyframes keep a store of their kind for life.
class SequenceTrack : public SequenceBaseObject
{
  public:
    // A track of `type`, with the store of its kind when the type has keyframes; set up as class
    // "SequenceTrack".
    explicit SequenceTrack(int32_t type = 0);
    // Leaves the track-id map; with the collector off deletes the store and the child tracks.
    ~SequenceTrack() override;
    SequenceTrack(const SequenceTrack&) = delete;
    SequenceTrack& operator=(const SequenceTrack&) = delete;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    virtual void SetupScriptClass();
    // The address of the store field and the store; null for the types without keyframes.
    virtual SequenceKeyframeStore** KeyframeStoreField();
    virtual SequenceKeyframeStore* KeyframeStore();
    // The value-track side of the real, colour and audio-effect classes; null for the others.
    virtual SequenceValueTrack* AsValueTrack() { return nullptr; }

    void SetName(const char* text);
    // Appends a curve the track owns (capacity doubling from 1).
    void AddOwnedCurve(AnimationCurve* curve);
    // Puts the child at the head of the child list and makes this track its parent.
    void AddChildAtHead(SequenceTrack* child);
    // Adds (or replaces) an attribute record; the map is made on demand with 8 buckets.
    void SetAttribute(int32_t code, int32_t linkedTrackId = -1);
    void RemoveAttribute(int32_t code);
    // A track without attributes (most) answers without a call.
    bool HasAttribute(int32_t code) const { return attributes != nullptr && HasAttributeInMap(code); }
    bool IsVisible() const { return !HasAttribute(SEQUENCE_TRACK_ATTRIBUTE_HIDDEN); }
    bool IsEnabled() const { return !HasAttribute(SEQUENCE_TRACK_ATTRIBUTE_DISABLED); }
    // Visible (enabled) removes the hidden (disabled) attribute, hidden adds it once.
    static void SetVisible(SequenceTrack* track, bool visible);
    static void SetEnabled(SequenceTrack* track, bool enabled);
    // Takes the track out of the list that holds it (a parent's child list or a sequence's
    // top-level list), mending that list; afterwards it has no parent, owner or siblings.
    static void Unlink(SequenceTrack* track);
    // True when `track` is `of` or one of its ancestors.
    static bool IsSelfOrAncestor(const SequenceTrack* track, const SequenceTrack* of);

    // The track the link attribute names (by id in the track-id map), or null.
    static SequenceTrack* GetLinkedTrack(SequenceTrack* track);
    // The last track of the link chain: the walk stops before a track it has already visited, so a
    // cycle of links ends at the track that closes it. Null for a null track.
    static SequenceTrack* FollowLinks(SequenceTrack* track);
    // The keyframe store of that last track, null when it has none.
    static SequenceKeyframeStore* GetKeyframeStore(SequenceTrack* track);
    // The number of keyframes of that store; 0 without one.
    static int32_t GetKeyframeCount(SequenceTrack* track);
    // Sets `subType` to the parameter code of the track's name (0 for none or an unknown name).
    static void SetSubTypeFromName(SequenceTrack* track);
    // The parameter pass: evaluates the track's parameter children at the head and writes them into
    // the node; `allowed` masks the parameters exclusive tracks may keep across passes.
    static void ApplyParameterTracks(SequenceTrack* track, SequenceEvalNode* node, uint64_t allowed, float head,
                                     float length);
    // The image index a sprite-frames track gives at a position; -1 when no keyframe covers it.
    static float GetSpriteImageAt(SequenceTrack* track, float position);
    // The head position of frame `imageIndex` of a sprite-frames track: the index is wrapped into
    // the keyframe count, keyframe k is its integer part, and the head is k's frame plus the
    // fractional part times k's length; -1 for a track without keyframes or a non-finite index.
    static float GetFrameTime(SequenceTrack* track, float imageIndex);

    int32_t id = -1;
    int32_t type = 0;
    char* name = nullptr;
    int32_t subType = 0;
    int32_t traits = 0;
    bool exclusiveParameter = false;
    int32_t ownedCurveCount = 0;
    int32_t ownedCurveCapacity = 0;
    AnimationCurve** ownedCurves = nullptr;
    SequenceTrack* parent = nullptr;
    // The sequence whose top-level list holds the track (null for a child track or a loose one).
    Sequence* ownerSequence = nullptr;
    SequenceTrack* firstChild = nullptr;
    SequenceTrack* lastChild = nullptr;
    SequenceIntPtrMap* attributes = nullptr;
    SequenceTrack* next = nullptr;
    SequenceTrack* prev = nullptr;
    SequenceKeyframeStore* keyframeStore = nullptr;

  private:
    // HasAttribute's lookup in the attribute map (which exists).
    bool HasAttributeInMap(int32_t code) const;
};

// A sound track: its audio keyframe store and, made when its first effect is placed, the bus its
// audio-effect children play through.
class SequenceAudioTrack : public SequenceTrack
{
  public:
    SequenceAudioTrack();
    // With the collector off the bus goes with the track.
    ~SequenceAudioTrack() override;
    bool Mark(uint32_t* bitmap, int32_t bits) override;

    // Places the effect in the highest free of the bus's eight slots (7 down to 0), making the bus
    // when there is none. All eight taken: "Failed to push effect to bus. Audio tracks cannot hold
    // more than %d audio effect tracks\n" with 8, and nothing changes.
    static void PushEffectToBus(SequenceAudioTrack* track, AudioEffectStruct* effect);
    // Gives each audio-effect child that has an effect the next slot down from 7, in child order;
    // a ninth raises "Failed to assign effect to bus. Audio tracks cannot hold more than %d audio
    // effect tracks\n" with 8 and ends the walk. Afterwards every slot below the last one used that
    // still holds an effect is cleared.
    static void AssignEffectsToBus(SequenceAudioTrack* track);

    AudioBus* bus = nullptr;
};

// The audio-effect child of an audio track (Sequence/Sequence_TrackKinds.h).
class SequenceAudioEffectTrack;

// The track class of a type code, as `sequencetrack_new` makes it; a code outside the table raises
// "Unsupported track type" and gives null.
SequenceTrack* SequenceTrack_CreateOfType(int32_t type);

// ---- Sequences -------------------------------------------------------------------------------------

// The event members of a sequence by event index (0 to 7).
constexpr int32_t SEQUENCE_EVENT_MEMBER_COUNT = 8;
extern const char* const SEQUENCE_EVENT_MEMBER_NAMES[SEQUENCE_EVENT_MEMBER_COUNT];

// An authored animation (object kind 8). One in the sequence table has its slot as `index`; a
// sprite's own sequence keeps 0.
class Sequence : public SequenceBaseObject
{
  public:
    // Both stores, an empty event map and the eight event members (-1).
    Sequence();
    // With the collector off deletes both stores and the track tree.
    ~Sequence() override;
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // Class "Sequence", prototype "SequencePrototype", the event members set to -1.
    void SetupScriptClass();

    // Puts the track at the head of the top-level list (the first one inserted is also the tail).
    void AddTrackAtHead(SequenceTrack* track);

    int32_t index = 0;
    std::string name; // empty: no name
    int32_t loopmode = 0;
    float playbackSpeed = 30;
    int32_t playbackSpeedType = 0;
    float length = 0;
    float xorigin = 0;
    float yorigin = 0;
    float volume = 1;
    bool fromDataFile = false;
    SequenceKeyframeStore* messageEventKeyframes = nullptr;
    SequenceKeyframeStore* momentKeyframes = nullptr;
    SequenceTrack* firstTrack = nullptr;
    SequenceTrack* lastTrack = nullptr;
    int32_t eventFunctionCount = 0;
    // Event index (0 to 6) to the id of a script function.
    HashMap<uint32_t, int32_t> eventFunctions{8};
};

// The object indices the instance tracks of a sequence use, in order of first appearance, each
// once: the tracks are walked depth-first (a sequence track's keyframe channels lead into the
// nested sequences' tracks first, then its own sub-tracks, then its next sibling). A sequence
// nested inside itself is walked once.
std::vector<int32_t> Sequence_CollectInstanceObjects(const Sequence* sequence);
