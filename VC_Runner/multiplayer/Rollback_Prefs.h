// Player preferences as the session exchanges them: one value in the rollback value encoding (an
// empty instance map) held in a PlayerPrefsRecord of at most 800 bytes, and the value read back.
// Main thread.
#pragma once

#include "Code/Code_Value.h"
#include "multiplayer/Rollback_Manager.h"

// Encodes the value into the record (set 1, the length, the bytes). An encoding longer than 800
// bytes raises "Player preferences are larger than 800 bytes." and leaves the record as it was;
// false then, and when the value cannot be encoded.
bool Rollback_EncodePrefs(const RValue& value, PlayerPrefsRecord* record);
// The value of a record's bytes in `out` (undefined when they hold none). With `received` (bytes
// that came through the session), methods, pointers and instance values read as undefined.
void Rollback_DecodePrefs(const PlayerPrefsRecord& record, RValue* out, bool received);
