// The application's standard user defaults: text values by key, kept in the save area
// ("userdefaults.ini", section "UserDefaults") so that they last from one run to the next. The consent
// service leaves its consent strings here. Main thread only.
#pragma once

#include <string>

// The value of `key`; false (out untouched) when there is none.
bool UserDefaults_GetString(const char* key, std::string* out);
// Stores the value and writes the file; false when it could not be stored (a value holding '"', CR
// or LF, an empty key) or written.
bool UserDefaults_SetString(const char* key, const char* value);
// Removes the key (and writes the file when there was one).
void UserDefaults_Remove(const char* key);
