// The "Sound.." family: the scripts' interface to audio. Each built-in reads its arguments, calls one
// guarded Audio_ wrapper (which holds every check against the library and the defaults used while
// audio is off) and stores the answer with its fixed result kind. Main thread only.
#pragma once

#include <cstdint>

// Registers the family's 117 built-ins in their fixed order.
void InitSoundFunctions();
