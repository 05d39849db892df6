// What the wrapper files of the sound module share: the value-query shape of the call convention
// and the set of streamed sounds whose file has been found.
#pragma once

#include <cstdint>

#include "Sound/Audio_Interface.h"

// The value-query shape: the output preset to the default, the library's value (or what it left
// there) after the result policy; the default alone when the guards refuse the call.
template <typename T, typename Call> T Audio_Query(const char* wrapper, T preset, Call call)
{
    T out = preset;
    if (!Audio_CallAllowed(wrapper)) return preset;
    Audio_CheckResult(call(&out));
    return out;
}

// Stream ids join the set when made (their file was found then) and leave it when freed.
void Audio_VerifiedStreamAdd(int32_t id);
void Audio_VerifiedStreamRemove(int32_t id);
bool Audio_VerifiedStreamHas(int32_t id);
