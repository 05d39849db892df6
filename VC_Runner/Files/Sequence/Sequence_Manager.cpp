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
