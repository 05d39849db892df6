// The sequence manager: sequence assets and their running instances. This build has no sequence
// assets, so there is nothing to instantiate.
#pragma once

#include <cstdint>

class CRoom;
class QFLObject;
struct DataList;

class SequenceManager
{
  public:
    // The sequence asset with that index, or null.
    static QFLObject* GetSequence(int32_t index);
    // A new running instance, or null when none can be made.
    static QFLObject* GetNewInstance();
};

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
