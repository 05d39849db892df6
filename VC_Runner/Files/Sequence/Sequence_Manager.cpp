#include "Sequence/Sequence_Manager.h"

#include "Runner/Runner_Container.h"

QFLObject* SequenceManager::GetSequence(int32_t)
{
    return nullptr;
}

QFLObject* SequenceManager::GetNewInstance()
{
    return nullptr;
}

void Sequence_AddRoomSequences(CRoom*, const DataList&)
{
    // No index names a sequence asset in this build.
}

void Sequence_CallRoomHooks(CRoom* room, int32_t type, int32_t subtype)
{
    (void)room;
    (void)type;
    (void)subtype;
}

void Sequence_UpdateRoom(CRoom* room)
{
    (void)room;
}

void Sequence_DispatchSpriteMessageEvents()
{
}
