// The date functions' clock: the current time broken down in their zone (local time or UTC).
#pragma once

#include <ctime>

// The current time (C time) broken down: local time when the zone is local, else UTC.
std::tm Date_GetCurrentTm();
void Date_SetTimezoneLocal(bool local);
bool Date_GetTimezoneLocal();
