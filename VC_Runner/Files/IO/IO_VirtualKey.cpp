#include "IO/IO_VirtualKey.h"

#include <cstring>

namespace
{
PendingTouchRecord g_pendingTouchRecords[VK_PENDING_TOUCH_RECORDS];
} // namespace

void VirtualKey_Draw()
{
}

void VirtualKey_ClearAll()
{
}

PendingTouchRecord* VirtualKey_PendingTouchRecords()
{
    return g_pendingTouchRecords;
}

void VirtualKey_ClearPendingTouches()
{
    std::memset(g_pendingTouchRecords, 0, sizeof g_pendingTouchRecords);
}

void VirtualKey_Process()
{
    for (PendingTouchRecord& r : g_pendingTouchRecords)
        r.state = 0;
}
