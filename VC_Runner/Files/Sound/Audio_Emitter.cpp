// The guarded wrappers of the library's listener and emitters: the ears (one listener, index 0)
// and the positioned sound sources that sounds played on them follow.
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_Wrap.h"
#include "Support/DS_EventMaps.h"

// ---- Listeners -----------------------------------------------------------------------------------

float Audio_ListenerGetGain(int32_t listener)
{
    // __func__ is read here, outside the lambda, so a warning about a refused call names this
    // wrapper and not the lambda's operator().
    return Audio_Query<float>(__func__, 0.0f, [&](float* out) { return KQAL_ListenerGetGain(listener, out); });
}

void Audio_ListenerSetGain(int32_t listener, float gain)
{
    // The library call is the argument of Audio_CheckResult, so it runs only once the guard has
    // said yes. The returned code is dropped: a caller learns of a failure only through the log or
    // a raised error.
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_ListenerSetGain(listener, gain));
}

void Audio_ListenerSetPosition(int32_t listener, double x, double y, double z)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_ListenerSetPosition(listener, x, y, z));
}

void Audio_ListenerSetVelocity(int32_t listener, double x, double y, double z)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_ListenerSetVelocity(listener, x, y, z));
}

void Audio_ListenerSetOrientation(int32_t listener, double atX, double atY, double atZ, double upX, double upY,
                                  double upZ)
{
    // Both vectors go on as given; nothing here normalises them or tests for zero length.
    if (Audio_CallAllowed(__func__))
        Audio_CheckResult(KQAL_ListenerSetOrientation(listener, atX, atY, atZ, upX, upY, upZ));
}

int32_t Audio_ListenerGetData(int32_t listener)
{
    if (!Audio_CallAllowed(__func__)) return -1;
    float v[12] = {};
    // Code 8 passes the policy without a message but is still not KQAL_OK, so it gives -1 and no
    // map is made.
    if (Audio_CheckResult(KQAL_ListenerGetData(listener, v)) != KQAL_OK) return -1;
    // The 12 counts the triples that follow, each a key, a number and a text; a null text marks a
    // plain number. The order of v is position, velocity, look-at, up, so v[4] is "vy" and v[9] is
    // "up_x". Nothing here keeps the new map, so freeing it is left to the caller.
    return DsMap_CreateFromTriples(12, "x", double(v[0]), nullptr, "y", double(v[1]), nullptr, "z", double(v[2]),
                                   nullptr, "vx", double(v[3]), nullptr, "vy", double(v[4]), nullptr, "vz",
                                   double(v[5]), nullptr, "lookat_x", double(v[6]), nullptr, "lookat_y",
                                   double(v[7]), nullptr, "lookat_z", double(v[8]), nullptr, "up_x", double(v[9]),
                                   nullptr, "up_y", double(v[10]), nullptr, "up_z", double(v[11]), nullptr);
}

uint32_t Audio_ListenerGetGlobalMask()
{
    return Audio_Query<uint32_t>(__func__, 0u, [&](uint32_t* out) { return KQAL_ListenerGetGlobalMask(out); });
}

void Audio_ListenerSetGlobalMask(uint32_t mask)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_ListenerSetGlobalMask(mask));
}

int32_t Audio_ListenerGetInfo(int32_t listener)
{
    if (!Audio_CallAllowed(__func__)) return -1;
    // Starts empty so that a field the library leaves alone reads as no name or mask 0. The name
    // is tested for null below, since a null text would mark the entry as a number.
    KQAL_ListenerInfo info{nullptr, 0};
    if (Audio_CheckResult(KQAL_ListenerGetInfo(listener, &info)) != KQAL_OK) return -1;
    // The library fills the name and mask only; the index is the one asked for.
    return DsMap_CreateFromTriples(3, "name", 0.0, info.name != nullptr ? info.name : "", "mask",
                                   double(static_cast<uint32_t>(info.mask)), nullptr, "index", double(listener),
                                   nullptr);
}

int32_t Audio_ListenerGetCount()
{
    return Audio_Query<int32_t>(__func__, 0, [&](int32_t* out) { return KQAL_ListenerGetCount(out); });
}

// ---- Emitters ------------------------------------------------------------------------------------

int32_t Audio_EmitterCreate()
{
    // Callers have to test for -1 before they use the id, as it is the answer when no emitter was
    // made.
    return Audio_Query<int32_t>(__func__, -1, [&](int32_t* out) { return KQAL_EmitterCreate(out); });
}

void Audio_EmitterFree(int32_t emitter)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_EmitterFree(emitter));
}

bool Audio_EmitterExists(int32_t emitter)
{
    // False also comes back while audio is off or not started, so it does not prove that the
    // emitter was freed.
    return Audio_Query<bool>(__func__, false, [&](bool* out) { return KQAL_EmitterExists(emitter, out); });
}

void Audio_EmitterGetPosition(int32_t emitter, float xyz[3])
{
    // Cleared before the guard, so a refused call leaves 0, 0, 0 and not whatever the caller's
    // array held.
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_EmitterGetPosition(emitter, xyz));
}

void Audio_EmitterSetPosition(int32_t emitter, double x, double y, double z)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_EmitterSetPosition(emitter, x, y, z));
}

void Audio_EmitterGetVelocity(int32_t emitter, float xyz[3])
{
    // Cleared first for the same reason as in Audio_EmitterGetPosition.
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_EmitterGetVelocity(emitter, xyz));
}

void Audio_EmitterSetVelocity(int32_t emitter, double x, double y, double z)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_EmitterSetVelocity(emitter, x, y, z));
}

void Audio_EmitterSetFalloff(int32_t emitter, double reference, double maximum, double factor)
{
    // The three values are not clamped or compared with each other here.
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_EmitterSetFalloff(emitter, reference, maximum, factor));
}

float Audio_EmitterGetGain(int32_t emitter)
{
    return Audio_Query<float>(__func__, 0.0f, [&](float* out) { return KQAL_EmitterGetGain(emitter, out); });
}

void Audio_EmitterSetGain(int32_t emitter, double gain)
{
    // Takes a double while the getter returns a float, so a gain of 0.1 does not read back as
    // exactly the double 0.1.
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_EmitterSetGain(emitter, gain));
}

float Audio_EmitterGetPitch(int32_t emitter)
{
    // Falls back to 1, unchanged speed, where the gain getter falls back to 0.
    return Audio_Query<float>(__func__, 1.0f, [&](float* out) { return KQAL_EmitterGetPitch(emitter, out); });
}

void Audio_EmitterSetPitch(int32_t emitter, double pitch)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_EmitterSetPitch(emitter, pitch));
}

uint32_t Audio_EmitterGetListenerMask(int32_t emitter)
{
    // The fallback 1 has only bit 0 set, the same mask a default play record carries.
    return Audio_Query<uint32_t>(__func__, 1u,
                                 [&](uint32_t* out) { return KQAL_EmitterGetListenerMask(emitter, out); });
}

void Audio_EmitterSetListenerMask(int32_t emitter, uint32_t mask)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_EmitterSetListenerMask(emitter, mask));
}
