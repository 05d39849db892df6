// The calling layer for compiled code. So far only the callability test that the
// argument getters and `method` need.
#pragma once

struct RValue;

// True for an object value whose object is a method object; for a real, int32, int64 or bool, or a
// script reference (type 0x1000005), true when its integer is >= 0 and names a built-in (below the
// built-in count) or an existing script (100000 + the index of a script record); false otherwise.
bool KQIsCallable(const RValue* value);
