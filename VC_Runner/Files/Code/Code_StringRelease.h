// The release of a whole block of values at once (a container's cells being freed), with the
// strings cut from one StringBatch block (Code_String.h) given back to it together.
#pragma once

#include <cstdint>

struct RValue;

// Releases every value of a block of `n` values, as Clear would, for a caller that then clears or
// frees the block: the values are left as they were. A string whose last reference goes and whose
// record was cut from a StringBatch block is not written; the strings of one block that come one
// after another (the cells of a table read in one go) take its live count down in one step.
void RValue_ReleaseBlockValues(RValue* values, int64_t n);
