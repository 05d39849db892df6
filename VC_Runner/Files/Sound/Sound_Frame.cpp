/*
 * Forwards tick and sub-tick to KQAL; the main bus is always null.
 */
#include "Sound/Sound_Frame.h"

#include "KQAL/src/KQAL.h"

void Audio_Tick()
{
    KQAL_Tick();
}

void Audio_SubTick()
{
    KQAL_SubTick();
}

QFLObject* Audio_BusGetMain()
{
    return nullptr;
}
