// The sequence manager: sequence assets, the tracks and keyframes their readers fill, and the
// running sequence instances that sequence layer elements play. Assets join the table through
// SequenceManager::AddSequence (the sequence chunk's reader, when it comes, adds them the same way).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Object/QFLObject.h"

class CRoom;
struct DataList;

// Track types the engine reads.
constexpr int32_t SEQUENCE_TRACK_SPRITE_FRAMES = 13;

// One keyframe: its key (frame position on the sequence) and its length in frames.
struct SequenceKeyframe
{
    float key = 0;
    float length = 1;
};

// A track's keyframes, sorted by key.
struct SequenceKeyframeStore
{
    std::vector<SequenceKeyframe> keyframes;
};

class SequenceTrack
{
  public:
    int32_t type = 0;
    // A track whose keyframes this one uses in place of its own; null when it has its own.
    SequenceTrack* linkedTrack = nullptr;
    SequenceKeyframeStore keyframes;

    // The store after following the linked tracks (a cycle of links ends at the track that closes
    // it); null for a null track.
    static const SequenceKeyframeStore* GetKeyframeStore(const SequenceTrack* track);
    // The number of keyframes of that store; 0 for a null track.
    static int32_t GetKeyframeCount(const SequenceTrack* track);
};

// Sequence event kinds of SequenceInstance_PerformEvent.
constexpr int32_t SEQUENCE_EVENT_CREATE = 0;
constexpr int32_t SEQUENCE_EVENT_DESTROY = 1;
constexpr int32_t SEQUENCE_EVENT_KIND_COUNT = 2;

// A sequence asset: the script-visible sequence object (object kind 8).
class CSequence : public QFLObject
{
  public:
    CSequence();

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    int32_t index = -1;
    std::string name;
    float length = 60;       // frames
    float playbackSpeed = 1; // what a new instance's speed scale starts from
    int32_t playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    // The script id (100000 + script index, or a built-in) each event kind runs with the instance
    // as self; -1 for none.
    int32_t eventScripts[SEQUENCE_EVENT_KIND_COUNT] = {-1, -1};
    // The tracks; a sprite's frame sequence has its frame track first.
    std::vector<std::unique_ptr<SequenceTrack>> tracks;
};

// A running sequence instance (object kind 8 too; the manager tells the two apart).
class CSequenceInstance : public QFLObject
{
  public:
    explicit CSequenceInstance(int32_t id);

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    // Sets `paused` when it is clear; clears it when set. Audio tracks are not part of this build,
    // so no sound is paused or resumed with it.
    void Pause();
    void Play();

    int32_t id = -1;
    int32_t sequence = -1; // the sequence index
    float headPosition = 0;
    float lastHeadPosition = 0; // the position at the last evaluation
    float headDirection = 1;    // 1 or -1
    float speedScale = 1;
    bool paused = false;
    bool finished = false;
    // Set as the destroy event starts: an event that destroys its own element again does not run
    // the event a second time.
    bool destroyEventRun = false;
};

class SequenceManager
{
  public:
    // Appends a sequence to the table (kept alive as a collector root) and gives it its index.
    static int32_t AddSequence(CSequence* sequence);
    // The sequence asset with that index, or null.
    static CSequence* GetSequence(int32_t index);
    // The first sequence whose name equals `name` exactly, or null.
    static CSequence* FindSequence(const char* name);
    static int32_t SequenceCount();
    // A new running instance with the next instance id, or null when none can be made.
    static CSequenceInstance* GetNewInstance();
    // The running instance with that id, or null.
    static CSequenceInstance* GetInstance(int32_t id);
    // Frees the instance with that id (it leaves the table; the collector takes the object).
    static void FreeInstance(int32_t id);
    static int32_t InstanceCount();
    // Empties both tables (a new game's data).
    static void FreeAll();
    // True when the object is a sequence asset of this module.
    static bool IsSequence(const QFLObject* object);
};

// Runs the instance's event of that kind (SEQUENCE_EVENT_CREATE, SEQUENCE_EVENT_DESTROY): the
// script its sequence names for it, with the instance as self and other. Nothing for a null
// instance, a missing sequence or no script; the destroy event runs at most once per instance.
void SequenceInstance_PerformEvent(SequenceManager* manager, CSequenceInstance* instance, int32_t kind);
inline void SequenceInstance_Pause(CSequenceInstance* instance)
{
    if (instance != nullptr && !instance->paused) instance->Pause();
}
inline void SequenceInstance_Resume(CSequenceInstance* instance)
{
    if (instance != nullptr && instance->paused) instance->Play();
}

// A room's sequence list (sequence indices): a "Sequence" layer at depth 0 with one sequence element
// for each index that names an existing sequence; with none existing, nothing is added.
void Sequence_AddRoomSequences(CRoom* room, const DataList& sequences);

// The room's running sequences receive event (type, subtype): the three steps and the
// asynchronous events.
void Sequence_CallRoomHooks(CRoom* room, int32_t type, int32_t subtype);
// The room's running sequences advance by one frame.
void Sequence_UpdateRoom(CRoom* room);
// The broadcast messages that sequences raised in this frame are delivered; the queue empties.
void Sequence_DispatchSpriteMessageEvents();
