// The date built-ins of the "Misc.." family and their clock. A date is a real counting days since
// 30 December 1899 00:00, the time of day as the fraction; it is made from seconds t since 1970 as
// (t + 0.5) / 86400 + 25569 and read back by truncation, so dates before 1970 are not supported.
// Dates are broken down and rebuilt in local time (the start) or in UTC (date_set_timezone), with
// the C library deciding daylight saving.
#pragma once

#include <cstdint>
#include <ctime>

// The current time (C time) broken down: local time when the zone is local, else UTC.
std::tm Date_GetCurrentTm();
void Date_SetTimezoneLocal(bool local);
bool Date_GetTimezoneLocal();

// The date of a count of seconds since 1970, and back.
double Date_FromSeconds(int64_t t);
int64_t Date_ToSeconds(double date);

// Registers the date built-ins (part of the "Misc.." family).
void InitDateFunctions();
