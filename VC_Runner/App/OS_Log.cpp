#include "App/OS_Log.h"

#include "host/Log.h"

void OS_Log(const char* text)
{
    host::Log_Write(text);
}
