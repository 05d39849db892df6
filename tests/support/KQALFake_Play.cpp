// The recording stand-in's entries for playback and sound control, emitters and the listener,
// buffer sounds, play queues, streams and recording (see KQALFake.h). Outputs on success: the
// scripted value when there is one, else what the comment of the entry says.
#include <cstdarg>
#include <cstdio>

#include "KQAL/src/KQAL.h"
#include "KQALFake.h"

using KQALFake::Enter;
using KQALFake::Format;
using KQALFake::kAnyKey;
using KQALFake::Write;

namespace
{
// Puts the key first in the log and uses it to pick the script, so a test can give each id its own
// result. Key 3 with rest "500 0.5" logs "3 500 0.5"; an empty rest logs "3" with no trailing
// space.
int PlayFakeKeyed(const char* function, int32_t key, const std::string& rest = "")
{
    return Enter(function, key, rest.empty() ? Format("%d", key) : Format("%d %s", key, rest.c_str()));
}

// The type of `out` decides how the scripted number is converted: for a bool any non-zero value
// becomes true, for an int32_t the fraction is dropped. On failure, or with no script, the
// caller's preset stays.
template <typename T> int PlayFakeKeyedQuery(const char* function, int32_t key, T* out)
{
    const int code = PlayFakeKeyed(function, key);
    Write(function, key, code, out);
    return code;
}

// A new id on success: the scripted one, else `first` + the number of calls before this one.
int PlayFakeCreate(const char* function, int64_t key, const std::string& args, int32_t first, int32_t* out)
{
    // Enter must come first: it adds this call to the log, and the - 1 below takes it off again.
    // With first = 400001 the first call gives 400001 + 1 - 1 = 400001. Failed calls are counted
    // too, so their ids are skipped.
    const int code = Enter(function, key, args);
    if (code != 0 || out == nullptr) return code;
    double scripted = 0;
    *out = KQALFake::Output(function, key, &scripted) ? static_cast<int32_t>(scripted)
                                                      : first + KQALFake::CallCount(function) - 1;
    return code;
}

// Three floats: the scripted value v gives v, v + 1, v + 2.
int PlayFakeTriple(const char* function, int32_t key, float* out)
{
    const int code = PlayFakeKeyed(function, key);
    double v = 0;
    // With no script all three floats keep the caller's values. A script of 10 gives 10, 11, 12,
    // so swapped or repeated components show up in a test.
    if (code == 0 && out != nullptr && KQALFake::Output(function, key, &v))
        for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(v + i);
    return code;
}
} // namespace

std::string KQALFake::PlayRecordText(const AudioPlayParams& p)
{
    // %g keeps six significant digits, so 1234567 is logged as 1.23457e+06 and a third as
    // 0.333333. Expected strings in tests must follow this rounding, the field order and the
    // single spaces.
    return Format("type=%d sound=%d priority=%g loop=%d gain=%g offset=%g pitch=%g mask=%u x=%g y=%g z=%g ref=%g "
                  "max=%g fac=%g emitter=%d",
                  p.type, p.soundId, p.priority, p.loop ? 1 : 0, p.gain, p.offset, p.pitch, p.listenerMask,
                  double(p.x), double(p.y), double(p.z), double(p.falloffReference), double(p.falloffMax),
                  double(p.falloffFactor), p.emitterIndex);
}

// ---- Playback and sound control

// The scripted text (streamed sounds), else nothing written.
int KQAL_AssetGetPath(int32_t id, const char** out)
{
    const int code = PlayFakeKeyed("KQAL_AssetGetPath", id);
    if (code == 0 && out != nullptr) KQALFake::TextOutput("KQAL_AssetGetPath", id, out);
    return code;
}
// Instance 400001, 400002, ... unless scripted (-1 for "nothing started").
int KQAL_AudioPlay(const AudioPlayParams* p, int32_t* outInstance)
{
    // A null record has no sound id to use as a key, so it is logged as "null" and outInstance is
    // left alone even when the code is 0.
    if (p == nullptr) return Enter("KQAL_AudioPlay", kAnyKey, "null");
    // Keyed by the sound id, so one sound can be scripted to fail while others play. The instance
    // numbers still run on across all sounds.
    return PlayFakeCreate("KQAL_AudioPlay", p->soundId, KQALFake::PlayRecordText(*p), 400001, outInstance);
}
int KQAL_AudioStop(int32_t id)
{
    // Only logged: no playing state is kept, so KQAL_AudioIsPlaying goes on giving its scripted
    // answer after a stop. Pause and resume work the same way with KQAL_AudioIsPaused.
    return PlayFakeKeyed("KQAL_AudioStop", id);
}
int KQAL_AudioStopAll(bool immediate)
{
    // There is no id to key on, so the flag is the whole argument text: "1" for immediate, "0"
    // otherwise.
    return Enter("KQAL_AudioStopAll", kAnyKey, immediate ? "1" : "0");
}
int KQAL_AudioPause(int32_t id)
{
    return PlayFakeKeyed("KQAL_AudioPause", id);
}
int KQAL_AudioResume(int32_t id)
{
    return PlayFakeKeyed("KQAL_AudioResume", id);
}
int KQAL_AudioPauseAll()
{
    return Enter("KQAL_AudioPauseAll", kAnyKey, "");
}
int KQAL_AudioResumeAll()
{
    return Enter("KQAL_AudioResumeAll", kAnyKey, "");
}
int KQAL_AudioIsPlaying(int32_t id, bool* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioIsPlaying", id, out);
}
int KQAL_AudioIsPaused(int32_t id, bool* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioIsPaused", id, out);
}
int KQAL_AudioExists(int32_t id, bool* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioExists", id, out);
}
int KQAL_Find(const char* name, int32_t* outSlot)
{
    // The name is only logged, not used as a key, so one scripted slot answers every name.
    const int code = Enter("KQAL_Find", kAnyKey, name != nullptr ? name : "null");
    Write("KQAL_Find", kAnyKey, code, outSlot);
    return code;
}
int KQAL_AudioListCount(int32_t* outCount)
{
    const int code = Enter("KQAL_AudioListCount", kAnyKey, "");
    Write("KQAL_AudioListCount", kAnyKey, code, outCount);
    return code;
}
// Ids 0, 1, ... for the scripted count.
int KQAL_AudioList(int32_t* outIds)
{
    const int code = Enter("KQAL_AudioList", kAnyKey, "");
    double count = 0;
    // Reads the script of KQAL_AudioListCount rather than one of its own, so the count and the
    // list agree. A count of 3 writes 0, 1, 2; the caller's array must have room for that many.
    // Without a script nothing is written.
    if (code == 0 && outIds != nullptr && KQALFake::Output("KQAL_AudioListCount", kAnyKey, &count))
        for (int32_t i = 0; i < static_cast<int32_t>(count); ++i) outIds[i] = i;
    return code;
}
int KQAL_AudioGetName(int32_t id, const char** out)
{
    const int code = PlayFakeKeyed("KQAL_AudioGetName", id);
    // The text script is separate from the numeric one: SetTextOutput feeds this, SetOutput does
    // not. A scripted null reaches the caller as a null name.
    if (code == 0 && out != nullptr) KQALFake::TextOutput("KQAL_AudioGetName", id, out);
    return code;
}
int KQAL_AudioGetType(int32_t id, int32_t* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioGetType", id, out);
}
int KQAL_AudioGetDuration(int32_t id, float* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioGetDuration", id, out);
}
int KQAL_AudioGetGroupId(int32_t id, int32_t* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioGetGroupId", id, out);
}
int KQAL_AudioGetIdFromVoice(int32_t id, int32_t* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioGetIdFromVoice", id, out);
}
int KQAL_AudioGetGain(int32_t id, float* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioGetGain", id, out);
}
int KQAL_AudioSetGain(int32_t id, int32_t durationMs, float gain)
{
    // Logged in parameter order, duration before gain: id 5 over 250 ms to 0.5 gives "5 250 0.5".
    return PlayFakeKeyed("KQAL_AudioSetGain", id, Format("%d %g", durationMs, double(gain)));
}
int KQAL_AudioGetPitch(int32_t id, float* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioGetPitch", id, out);
}
int KQAL_AudioSetPitch(int32_t id, float pitch)
{
    return PlayFakeKeyed("KQAL_AudioSetPitch", id, Format("%g", double(pitch)));
}
int KQAL_AudioGetListenerMask(int32_t id, uint32_t* out)
{
    // The script holds a double, which represents every 32-bit mask exactly. Script a full mask as
    // 4294967295 and not as -1, since converting a negative double to an unsigned type is
    // undefined.
    return PlayFakeKeyedQuery("KQAL_AudioGetListenerMask", id, out);
}
int KQAL_AudioSetListenerMask(int32_t id, uint32_t mask)
{
    return PlayFakeKeyed("KQAL_AudioSetListenerMask", id, Format("%u", mask));
}
int KQAL_AudioGetPlaybackPosition(int32_t id, float* out)
{
    return PlayFakeKeyedQuery("KQAL_AudioGetPlaybackPosition", id, out);
}
int KQAL_AudioSetPlaybackPosition(int32_t id, float seconds)
{
    return PlayFakeKeyed("KQAL_AudioSetPlaybackPosition", id, Format("%g", double(seconds)));
}
int KQAL_LoopGetState(int32_t id, bool* out)
{
    return PlayFakeKeyedQuery("KQAL_LoopGetState", id, out);
}
int KQAL_LoopSetState(int32_t id, bool loop)
{
    // The loop flag is not stored; KQAL_LoopGetState answers from its own script.
    return PlayFakeKeyed("KQAL_LoopSetState", id, loop ? "1" : "0");
}
int KQAL_LoopGetStart(int32_t id, double* out)
{
    return PlayFakeKeyedQuery("KQAL_LoopGetStart", id, out);
}
int KQAL_LoopGetEnd(int32_t id, double* out)
{
    return PlayFakeKeyedQuery("KQAL_LoopGetEnd", id, out);
}
int KQAL_LoopSetStart(int32_t id, double seconds)
{
    return PlayFakeKeyed("KQAL_LoopSetStart", id, Format("%g", seconds));
}
int KQAL_LoopSetEnd(int32_t id, double seconds)
{
    return PlayFakeKeyed("KQAL_LoopSetEnd", id, Format("%g", seconds));
}

// ---- Emitters and the listener

// Emitters 0, 1, ... unless scripted.
int KQAL_EmitterCreate(int32_t* outIndex)
{
    // The count never goes back, so freeing emitter 0 does not make its index available again: the
    // next unscripted create gives 1.
    return PlayFakeCreate("KQAL_EmitterCreate", kAnyKey, "", 0, outIndex);
}
int KQAL_EmitterFree(int32_t index)
{
    return PlayFakeKeyed("KQAL_EmitterFree", index);
}
int KQAL_EmitterExists(int32_t index, bool* out)
{
    // Neither KQAL_EmitterCreate nor KQAL_EmitterFree affects this answer. Without a script the
    // caller's preset stands, even for an emitter just created.
    return PlayFakeKeyedQuery("KQAL_EmitterExists", index, out);
}
int KQAL_EmitterSetPosition(int32_t index, double x, double y, double z)
{
    return PlayFakeKeyed("KQAL_EmitterSetPosition", index, Format("%g %g %g", x, y, z));
}
int KQAL_EmitterSetVelocity(int32_t index, double x, double y, double z)
{
    return PlayFakeKeyed("KQAL_EmitterSetVelocity", index, Format("%g %g %g", x, y, z));
}
int KQAL_EmitterGetPosition(int32_t index, float* outXyz)
{
    // Positions passed to KQAL_EmitterSetPosition are not read back here; the values come from the
    // script as v, v + 1, v + 2.
    return PlayFakeTriple("KQAL_EmitterGetPosition", index, outXyz);
}
int KQAL_EmitterGetVelocity(int32_t index, float* outXyz)
{
    return PlayFakeTriple("KQAL_EmitterGetVelocity", index, outXyz);
}
int KQAL_EmitterSetFalloff(int32_t index, double reference, double maxDistance, double factor)
{
    return PlayFakeKeyed("KQAL_EmitterSetFalloff", index, Format("%g %g %g", reference, maxDistance, factor));
}
int KQAL_EmitterSetGain(int32_t index, double gain)
{
    return PlayFakeKeyed("KQAL_EmitterSetGain", index, Format("%g", gain));
}
int KQAL_EmitterGetGain(int32_t index, float* out)
{
    return PlayFakeKeyedQuery("KQAL_EmitterGetGain", index, out);
}
int KQAL_EmitterSetPitch(int32_t index, double pitch)
{
    return PlayFakeKeyed("KQAL_EmitterSetPitch", index, Format("%g", pitch));
}
int KQAL_EmitterGetPitch(int32_t index, float* out)
{
    return PlayFakeKeyedQuery("KQAL_EmitterGetPitch", index, out);
}
int KQAL_EmitterSetListenerMask(int32_t index, uint32_t mask)
{
    return PlayFakeKeyed("KQAL_EmitterSetListenerMask", index, Format("%u", mask));
}
int KQAL_EmitterGetListenerMask(int32_t index, uint32_t* out)
{
    return PlayFakeKeyedQuery("KQAL_EmitterGetListenerMask", index, out);
}
int KQAL_ListenerSetPosition(int32_t index, double x, double y, double z)
{
    return PlayFakeKeyed("KQAL_ListenerSetPosition", index, Format("%g %g %g", x, y, z));
}
int KQAL_ListenerSetVelocity(int32_t index, double x, double y, double z)
{
    return PlayFakeKeyed("KQAL_ListenerSetVelocity", index, Format("%g %g %g", x, y, z));
}
int KQAL_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX, double upY, double upZ)
{
    // The log has the index, then the three "at" values, then the three "up" values, so a test can
    // tell the two vectors apart by place.
    return PlayFakeKeyed("KQAL_ListenerSetOrientation", index,
                         Format("%g %g %g %g %g %g", atX, atY, atZ, upX, upY, upZ));
}
// 1, 2, ... 12 in order.
int KQAL_ListenerGetData(int32_t index, float* out12)
{
    const int code = PlayFakeKeyed("KQAL_ListenerGetData", index);
    // These values are fixed and SetOutput does not change them. Each place holds a different
    // number, so a caller that mixes up the order is noticed. The array must have room for twelve
    // floats.
    if (code == 0 && out12 != nullptr)
        for (int i = 0; i < 12; ++i) out12[i] = static_cast<float>(i + 1);
    return code;
}
int KQAL_ListenerSetGain(int32_t index, float gain)
{
    return PlayFakeKeyed("KQAL_ListenerSetGain", index, Format("%g", double(gain)));
}
int KQAL_ListenerGetGain(int32_t index, float* out)
{
    return PlayFakeKeyedQuery("KQAL_ListenerGetGain", index, out);
}
int KQAL_ListenerGetCount(int32_t* out)
{
    const int code = Enter("KQAL_ListenerGetCount", kAnyKey, "");
    // The count is fixed at 1 on success; a value set with SetOutput is not consulted. Only the
    // result code can be scripted.
    if (code == 0 && out != nullptr) *out = 1;
    return code;
}
// Name "default" and mask 1 unless scripted.
int KQAL_ListenerGetInfo(int32_t index, KQAL_ListenerInfo* out)
{
    const int code = PlayFakeKeyed("KQAL_ListenerGetInfo", index);
    if (code != 0 || out == nullptr) return code;
    // The defaults go in first so that the scripts can replace them. Name and mask are overridden
    // separately, by SetTextOutput and SetOutput under the same function name, so scripting one
    // keeps the other's default.
    out->name = "default";
    out->mask = 1;
    KQALFake::TextOutput("KQAL_ListenerGetInfo", index, &out->name);
    Write("KQAL_ListenerGetInfo", index, code, &out->mask);
    return code;
}
int KQAL_ListenerGetGlobalMask(uint32_t* out)
{
    const int code = Enter("KQAL_ListenerGetGlobalMask", kAnyKey, "");
    Write("KQAL_ListenerGetGlobalMask", kAnyKey, code, out);
    return code;
}
int KQAL_ListenerSetGlobalMask(uint32_t mask)
{
    return Enter("KQAL_ListenerSetGlobalMask", kAnyKey, Format("%u", mask));
}

// ---- Buffer sounds, queues, streams and recording

// Logs the first byte it would copy; ids 100000, 100001, ... unless scripted.
int KQAL_BufferSoundCreate(const void* data, int32_t hostBufferId, int32_t bytesPerSample, int32_t sampleRate,
                           int32_t offset, int32_t length, int32_t layout, int32_t* outId)
{
    // The offset counts bytes and must lie inside the block, since this byte is read even when the
    // call is scripted to fail. -1 cannot be a byte value, so it marks null data.
    const int first = data != nullptr ? static_cast<const uint8_t*>(data)[offset] : -1;
    // Keyed by the host buffer, so a result can be scripted for one buffer. Only the first byte
    // goes in the log and the data pointer is not kept, so the caller may free the block
    // afterwards.
    return PlayFakeCreate("KQAL_BufferSoundCreate", hostBufferId,
                          Format("buffer=%d bps=%d rate=%d offset=%d length=%d layout=%d first=%d", hostBufferId,
                                 bytesPerSample, sampleRate, offset, length, layout, first),
                          100000, outId);
}
// The buffer index is the scripted output (keyed by the id); nothing written without one.
int KQAL_BufferSoundFree(int32_t id, int32_t* outHostBufferId)
{
    // The host buffer given at creation is not remembered, so a test that expects it back must
    // script it for this sound id.
    return PlayFakeKeyedQuery("KQAL_BufferSoundFree", id, outHostBufferId);
}
// Queues 200000, 200001, ... unless scripted.
int KQAL_QueueCreate(int32_t bytesPerSample, int32_t sampleRate, int32_t layout, bool queueEvents, int32_t* outId)
{
    // The format and the report flag appear only in the log; the key is kAnyKey, so scripts cannot
    // tell queues apart by format.
    return PlayFakeCreate("KQAL_QueueCreate", kAnyKey,
                          Format("bps=%d rate=%d layout=%d report=%d", bytesPerSample, sampleRate, layout,
                                 queueEvents ? 1 : 0),
                          200000, outId);
}
// The voice's instance 400001, 400002, ... unless scripted.
int KQAL_QueueBuffer(int32_t queueId, const void* data, int32_t hostBufferId, int32_t offset, int32_t length,
                     int32_t* outInstance)
{
    // Read before the call is logged, so a non-null block must hold a byte at this offset whatever
    // the script says.
    const int first = data != nullptr ? static_cast<const uint8_t*>(data)[offset] : -1;
    // Keyed by the queue, but numbered by calls over all queues: a first block on queue 200000 and
    // a first on 200001 give 400001 and 400002. This count is separate from that of
    // KQAL_AudioPlay, which also starts at 400001.
    return PlayFakeCreate("KQAL_QueueBuffer", queueId,
                          Format("%d buffer=%d offset=%d length=%d first=%d", queueId, hostBufferId, offset, length,
                                 first),
                          400001, outInstance);
}
int KQAL_QueueFree(int32_t queueId)
{
    // Logs and returns the code only. It pushes no queue event, so a test that needs one calls
    // PushQueueEvent itself.
    return PlayFakeKeyed("KQAL_QueueFree", queueId);
}
// Streams 300000, 300001, ... unless scripted; logs the path.
int KQAL_StreamCreate(const char* path, int32_t* outId)
{
    // The path is logged as given and no file is opened, so it need not exist. A null path is
    // logged as "null".
    return PlayFakeCreate("KQAL_StreamCreate", kAnyKey, path != nullptr ? path : "null", 300000, outId);
}
int KQAL_StreamFree(int32_t id)
{
    return PlayFakeKeyed("KQAL_StreamFree", id);
}
int KQAL_InputGetCount(int32_t* out)
{
    const int code = Enter("KQAL_InputGetCount", kAnyKey, "");
    Write("KQAL_InputGetCount", kAnyKey, code, out);
    return code;
}
int KQAL_InputGetInfo(int32_t device, const char** outName)
{
    const int code = PlayFakeKeyed("KQAL_InputGetInfo", device);
    // Keyed by the device, so each can have its own name. With no text script the caller's pointer
    // keeps its preset.
    if (code == 0 && outName != nullptr) KQALFake::TextOutput("KQAL_InputGetInfo", device, outName);
    return code;
}
// Handles 0, 1, ... unless scripted.
int KQAL_InputStart(int32_t device, int32_t* outHandle)
{
    // Handles count starts, not devices: starting device 2 and then device 0 gives handles 0 and
    // 1. Scripts are still picked by device.
    return PlayFakeCreate("KQAL_InputStart", device, Format("%d", device), 0, outHandle);
}
int KQAL_InputStop(int32_t handle)
{
    // Takes the handle from KQAL_InputStart, not the device number, so results for it must be
    // scripted by handle.
    return PlayFakeKeyed("KQAL_InputStop", handle);
}
