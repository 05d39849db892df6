// Settings of the local stand-ins for the platform's online services (the game service, ads,
// consent, haptics): the options.ini section "LocalServices", over which a test or a tool may set
// values of its own. Main thread only.
#pragma once

#include <string>

// The setting `key`: an override when one is set, else the options.ini value, else `fallback`.
std::string LocalServices_Setting(const char* key, const char* fallback);
// The setting read as a number (strtod); `fallback` when absent or when it holds no number.
double LocalServices_Real(const char* key, double fallback);
// Whether the comma-separated list in setting `key` holds `item` (blanks around items ignored,
// letter case ignored): GameServiceFail=auth,save.
bool LocalServices_ListHas(const char* key, const char* item);
// Sets an override of `key` (it wins over options.ini until cleared).
void LocalServices_SetOverride(const char* key, const char* value);
// Forgets every override.
void LocalServices_ClearOverrides();
