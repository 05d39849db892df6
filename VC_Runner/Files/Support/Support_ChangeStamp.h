// The change stamp: the process-wide logical clock that sequence objects use to tell whether their
// derived data is stale. It starts at 1 and only moves forward.
#pragma once

#include <cstdint>

// The current value.
int32_t ChangeStamp_Get();
// Returns the current value and advances the stamp by 1.
int32_t ChangeStamp_Next();
