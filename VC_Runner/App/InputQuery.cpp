#include "App/InputQuery.h"

#include "App/OS_Log.h"
#include "Code/Code_Error.h"

int32_t InputQuery_ShowMessage(const char* caption, const char* message)
{
    if (caption != nullptr && caption[0] != '\0') OS_Log(caption);
    OS_Log(message != nullptr ? message : "");
    return -1;
}

namespace
{
// The error box shows its text in the message box.
const bool kInputQueryErrorHookInstalled = (Error_SetMessageBoxHook(InputQuery_ShowMessage), true);
} // namespace
