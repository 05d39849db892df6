#include "App/InputQuery.h"

#include "App/OS_Log.h"

int32_t InputQuery_ShowMessage(const char* caption, const char* message)
{
    if (caption != nullptr && caption[0] != '\0') OS_Log(caption);
    OS_Log(message != nullptr ? message : "");
    return -1;
}
