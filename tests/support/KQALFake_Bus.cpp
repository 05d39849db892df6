// The recording stand-in's entries for buses, effects, an emitter's bus and the device's sample rate
// (see KQALFake.h). New bus and effect handles count up from 1 unless scripted; the bus slots keep
// what KQAL_BusSetEffect put in them, so KQAL_BusGetEffect answers as the library would.
#include <map>
#include <mutex>
#include <utility>

#include "KQAL/src/KQAL.h"
#include "KQALFake.h"

using KQALFake::Enter;
using KQALFake::Format;
using KQALFake::kAnyKey;
using KQALFake::Write;

namespace
{
// Guards g_fakeBusSlots. It is not recursive, so code that holds it must not call BusSlotEffect or
// ResetBusSlots, which both lock it.
std::mutex g_fakeBusLock;
// Keyed by (bus, slot). A missing entry means an empty slot.
std::map<std::pair<int32_t, int32_t>, int32_t> g_fakeBusSlots;

// The parameter count of each effect type, for the log of KQAL_EffectCreate.
constexpr int kFakeBusEffectParams[] = {5, 4, 2, 3, 3, 4, 5, 4, 4, 4, 1, 7};

// Enter logs the call before CallCount runs, so the first handle is 1, not 0. A failed call still
// uses up a number: if the first fails and the second succeeds, the second gets 2.
int FakeBusCreateHandle(const char* function, int64_t key, const std::string& args, int32_t* out)
{
    const int code = Enter(function, key, args);
    if (code != 0 || out == nullptr) return code;
    double scripted = 0;
    *out = KQALFake::Output(function, key, &scripted) ? static_cast<int32_t>(scripted)
                                                      : KQALFake::CallCount(function);
    return code;
}
} // namespace

// Gives -1 for a slot that was never set or has been cleared.
int32_t KQALFake::BusSlotEffect(int32_t bus, int32_t slot)
{
    std::lock_guard<std::mutex> guard(g_fakeBusLock);
    auto at = g_fakeBusSlots.find({bus, slot});
    return at == g_fakeBusSlots.end() ? -1 : at->second;
}

void KQALFake::ResetBusSlots()
{
    std::lock_guard<std::mutex> guard(g_fakeBusLock);
    g_fakeBusSlots.clear();
}

int KQAL_BusCreate(int32_t* outHandle)
{
    return FakeBusCreateHandle("KQAL_BusCreate", kAnyKey, "", outHandle);
}
int KQAL_BusGetEffect(int32_t handle, int32_t slot, int32_t* outEffect)
{
    const int code = Enter("KQAL_BusGetEffect", handle, Format("%d %d", handle, slot));
    // No lock is held here because BusSlotEffect takes it. An empty slot overwrites the caller's
    // preset with -1.
    if (code == 0 && outEffect != nullptr) *outEffect = KQALFake::BusSlotEffect(handle, slot);
    return code;
}
int KQAL_BusSetEffect(int32_t handle, int32_t slot, int32_t effect)
{
    const int code = Enter("KQAL_BusSetEffect", handle, Format("%d %d %d", handle, slot, effect));
    // A scripted failure leaves the slot with the effect it had.
    if (code != 0) return code;
    std::lock_guard<std::mutex> guard(g_fakeBusLock);
    g_fakeBusSlots[{handle, slot}] = effect;
    return code;
}
int KQAL_BusClearEffect(int32_t handle, int32_t slot)
{
    const int code = Enter("KQAL_BusClearEffect", handle, Format("%d %d", handle, slot));
    if (code != 0) return code;
    std::lock_guard<std::mutex> guard(g_fakeBusLock);
    g_fakeBusSlots.erase({handle, slot});
    return code;
}

// Logged as "type=%d" and the parameters in index order.
int KQAL_EffectCreate(int32_t type, const double* params, int32_t* outEffect)
{
    std::string args = Format("type=%d", type);
    // The limit 12 is the length of kFakeBusEffectParams; change them together. The caller must
    // pass at least the table's count of values: type 2 reads two, giving "type=2 0.5 0.25". A
    // null array or another type logs the type alone.
    if (params != nullptr && type >= 0 && type < 12)
        for (int i = 0; i < kFakeBusEffectParams[type]; ++i)
            args += Format(" %.17g", params[i]);
    // Scripts can differ by type, but the handles share one count: a type 0 effect and then a type
    // 3 effect get 1 and 2.
    return FakeBusCreateHandle("KQAL_EffectCreate", type, args, outEffect);
}
int KQAL_EffectDestroy(int32_t effect)
{
    // The slot map is not touched, so a slot goes on reporting this effect until it is cleared or
    // set again.
    return Enter("KQAL_EffectDestroy", effect, Format("%d", effect));
}
int KQAL_EffectSetParam(int32_t effect, int32_t index, double value)
{
    // Seventeen significant digits let the exact double be read back, so 0.1 is logged as
    // 0.10000000000000001.
    return Enter("KQAL_EffectSetParam", effect, Format("%d %d %.17g", effect, index, value));
}
int KQAL_EQEffectSetBand(int32_t eqEffect, int32_t band, int32_t effect)
{
    return Enter("KQAL_EQEffectSetBand", eqEffect, Format("%d %d %d", eqEffect, band, effect));
}

int KQAL_EmitterSetBus(int32_t index, int32_t busHandle)
{
    return Enter("KQAL_EmitterSetBus", index, Format("%d %d", index, busHandle));
}
int KQAL_EmitterGetBus(int32_t index, int32_t* outHandle)
{
    const int code = Enter("KQAL_EmitterGetBus", index, Format("%d", index));
    // The answer comes from the script alone; a bus given to KQAL_EmitterSetBus is logged but not
    // remembered.
    Write("KQAL_EmitterGetBus", index, code, outHandle);
    return code;
}

int KQAL_DeviceGetSampleRate(int32_t* out)
{
    const int code = Enter("KQAL_DeviceGetSampleRate", kAnyKey, "");
    Write("KQAL_DeviceGetSampleRate", kAnyKey, code, out);
    return code;
}
