// Sequence loading: the SEQN chunk's sequence table, the sequence record reader shared with the
// sprites' own sequences (header, message-event keyframes, the track tree with attributes, owned
// curves, children and keyframes, the event-function table, moments), and the preparation that
// turns the function names read with a sequence into method values once the scripts are known.
//
// Every read is bounds-checked against the data file: a record that does not fit, a count whose
// entries cannot fit, a string offset outside the file, a damaged curve body or a track whose model
// name is missing or unknown fails the load with the file's error naming the chunk, the sequence
// and the reason. Main thread only, during start-up.
#pragma once

#include <cstdint>

class DataFile;
class Sequence;
class SequenceTrack;
struct DataChunk;

// A read position in the data file while one sequence record is read; messages name `chunk` and
// `sequenceIndex` (-1: a sprite's own sequence, named by `owner`).
struct SequenceReadCursor
{
    const DataFile* file = nullptr;
    uint64_t at = 0;
    const char* chunk = "SEQN";
    int32_t sequenceIndex = -1;
    const char* owner = nullptr;
};

// Every sequence entry of the chunk: a sequence in the table filled from its record (offset 0: a
// default one), with `index` the entry's number and `fromDataFile` set. False with the file's error
// when an entry or a record does not read.
bool SEQN_Load(const DataChunk& chunk);
// Installs SEQN_Load for the chunk pass.
bool Sequence_InstallChunkReader();

// Fills the sequence from the record at `cursor->at`. Nothing (true) for a null sequence or cursor.
bool Sequence_ReadFromChunk(Sequence* sequence, SequenceReadCursor* cursor);
// One track entry with its subtree and keyframes; the cursor ends after it. Null (the file's error
// set) when the entry does not read.
SequenceTrack* SequenceTrack_ReadFromChunk(SequenceReadCursor* cursor);

// The keyframe list of a track of each kind, read into the store its link chain ends at.
bool SequenceTrack_ReadGraphicKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadInstanceKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadParticleKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadSequenceKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadSpriteFramesKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadBoolKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadStringKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadAudioKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadTextKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadColourKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadRealKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);
bool SequenceTrack_ReadAudioEffectKeyframes(SequenceTrack* track, SequenceReadCursor* cursor);

// For every sequence of the table, in slot order: the event functions become methods in the event
// members 0 to 6 ("event_create" .. "event_async_system"), and each moment's function name becomes
// a method in its data's "event" member where a function of that name exists; the names are freed.
bool Sequence_PrepareAll();
