#include "Function/Function_Date.h"

namespace
{
bool g_dateZoneLocal = true;
} // namespace

std::tm Date_GetCurrentTm()
{
    const std::time_t now = std::time(nullptr);
    std::tm broken{};
    if (g_dateZoneLocal)
        localtime_r(&now, &broken);
    else
        gmtime_r(&now, &broken);
    return broken;
}

void Date_SetTimezoneLocal(bool local)
{
    g_dateZoneLocal = local;
}

bool Date_GetTimezoneLocal()
{
    return g_dateZoneLocal;
}
