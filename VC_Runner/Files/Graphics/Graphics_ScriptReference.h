// The check that a value names a script for a begin, end or update script slot (cameras, layers).
#pragma once

struct RValue;

// True for a number (real, int32, int64 or bool: a script index or id), a method, or a reference to
// a script asset; anything else raises "%s :: invalid script reference" with `builtinName` and gives
// false (the caller stores nothing then).
bool CheckScriptReference(const RValue* value, const char* builtinName);
