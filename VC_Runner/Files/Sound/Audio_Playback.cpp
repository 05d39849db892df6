// Starting sounds and controlling them: the play-parameter record and its reader, the check of
// streamed files before a play, and the guarded wrappers of the library's sound operations.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "IO/LoadSave_Files.h"
#include "Object/JS_Object.h"
#include "Platform/HashMap.h"
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_Wrap.h"

namespace
{

constexpr const char* kPlaybackUndefinedName = "<undefined>";

// Streamed sounds whose file is known to be in the bundle (the value is unused).
HashMap<int32_t, uint8_t> g_VerifiedStreamSounds;

// A struct member read through the object's own property hook: borrowed, never released.
struct PlaybackMember
{
    RValue value;
    PlaybackMember(QFLObject* object, const char* name)
    {
        // Marked unset before the hook runs, so Present() is false when the hook writes nothing.
        value.kind = VALUE_UNSET;
        JS_GetOwnPropertyHook(object, &value, name);
    }
    // Runs before the RValue member itself is destroyed, so that destruction finds an unset value
    // and cannot release a reference this object only borrowed.
    ~PlaybackMember()
    {
        value.v64 = 0;
        value.kind = VALUE_UNSET;
    }
    PlaybackMember(const PlaybackMember&) = delete;
    PlaybackMember& operator=(const PlaybackMember&) = delete;

    bool Present() const { return value.kind != VALUE_UNSET; }
    double Real() const { return value.Kind() == VALUE_REAL ? value.val : RValue_ToReal(&value); }
    int32_t Int() const { return RValue_ToInt32(&value); }
    bool Truth() const { return RValue_ToBool(&value); }
    QFLObject* Struct() const { return value.Kind() == VALUE_OBJECT ? value.pObj : nullptr; }
};

// The larger of the two, a NaN value giving the floor.
double PlaybackAtLeast(double value, double floor)
{
    // The order of the comparison matters: a comparison with NaN is false, so the floor is
    // returned. Written as floor > value ? floor : value, it would let NaN through.
    return value > floor ? value : floor;
}

// Overwrites only the fields the struct has; the rest of the record keeps what it held.
void PlaybackReadPosition(QFLObject* position, AudioPlayParams& params)
{
    struct Field
    {
        const char* name;
        float AudioPlayParams::*field;
    };
    // Pairs each script name with a pointer to the record's float member, so one loop serves all
    // six. A further float field needs only a row here.
    static constexpr Field kFields[] = {
        {"x", &AudioPlayParams::x},
        {"y", &AudioPlayParams::y},
        {"z", &AudioPlayParams::z},
        {"falloff_ref", &AudioPlayParams::falloffReference},
        {"falloff_max", &AudioPlayParams::falloffMax},
        {"falloff_fac", &AudioPlayParams::falloffFactor},
    };
    for (const Field& f : kFields)
    {
        PlaybackMember member(position, f.name);
        if (member.Present()) params.*f.field = static_cast<float>(member.Real());
    }
}

} // namespace

double Audio_PlayGain(double gain)
{
    // For example -0.5 becomes 0, while 2.5 stays, as there is no upper limit.
    return PlaybackAtLeast(gain, 0.0);
}

double Audio_PlayOffset(double offset)
{
    // The exact -1 is tested first because the floor would turn "no offset" into a start at 0.
    // Other negatives do become 0: -0.5 and -2 both give 0.
    return offset == -1.0 ? offset : PlaybackAtLeast(offset, 0.0);
}

double Audio_PlayPitch(double pitch)
{
    // min() of a floating type is its smallest positive normal value, not its most negative one,
    // so a pitch of 0 or -1 becomes a tiny positive number and never 0.
    return PlaybackAtLeast(pitch, std::numeric_limits<double>::min());
}

AudioPlayParams Audio_DefaultPlayParams()
{
    return AudioPlayParams{};
}

// Starts from the defaults and lets each present member overwrite its field. The order counts for
// the listener mask, which two members can set.
AudioPlayParams Audio_ParsePlayParams(QFLObject* object)
{
    AudioPlayParams params = Audio_DefaultPlayParams();
    if (object == nullptr) return params;

    // The member lives only to the end of its if statement, so each borrowed value is dropped
    // before the next one is read.
    if (PlaybackMember m(object, "sound"); m.Present()) params.soundId = m.Int();
    if (PlaybackMember m(object, "priority"); m.Present()) params.priority = m.Real();
    if (PlaybackMember m(object, "loop"); m.Present()) params.loop = m.Truth();
    if (PlaybackMember m(object, "gain"); m.Present()) params.gain = Audio_PlayGain(m.Real());
    if (PlaybackMember m(object, "offset"); m.Present()) params.offset = Audio_PlayOffset(m.Real());
    if (PlaybackMember m(object, "pitch"); m.Present()) params.pitch = Audio_PlayPitch(m.Real());

    // An emitter wins over a position: when both are present, "position" is not even read.
    if (PlaybackMember emitter(object, "emitter"); emitter.Present())
    {
        params.type = 2;
        params.emitterIndex = emitter.Int();
        // Asked first so that an index naming no emitter leaves the default mask and the getter is
        // not called. The type stays 2 and the index is kept either way.
        if (Audio_EmitterExists(params.emitterIndex))
            params.listenerMask = Audio_EmitterGetListenerMask(params.emitterIndex);
    }
    else if (PlaybackMember position(object, "position"); position.Present())
    {
        params.type = 1;
        // A "position" that is no struct still gives type 1, with the coordinates and falloff left
        // at their defaults.
        if (QFLObject* fields = position.Struct()) PlaybackReadPosition(fields, params);
    }

    // Read last so that an explicit mask replaces the one taken from the emitter. The cast keeps
    // the bit pattern: -1 becomes a mask with all 32 bits set.
    if (PlaybackMember m(object, "listener_mask"); m.Present())
        params.listenerMask = static_cast<uint32_t>(m.Int());
    return params;
}

int32_t Audio_SoundPlay(AudioPlayParams& params)
{
    int32_t instance = -1;
    if (!Audio_CallAllowed(__func__)) return instance;

    // Stays null when the library names no file for the sound, and the bundle check is then
    // skipped.
    const char* path = nullptr;
    Audio_CheckResult(KQAL_AssetGetPath(params.soundId, &path));
    if (path != nullptr && g_VerifiedStreamSounds.Find(params.soundId) == nullptr)
    {
        // A file that is found is remembered by sound id, which spares later plays the bundle
        // lookup. A missing one is not recorded, so the next play looks again and can succeed once
        // the file is there.
        if (LoadSave_BundleFileExists(path))
            g_VerifiedStreamSounds.Insert(params.soundId, 1);
        else
            KQError("Failed to find streamed sound with path '%s'\n", path);
    }

    // If the library writes no instance, the -1 set at the top is what the caller gets.
    Audio_CheckResult(KQAL_AudioPlay(&params, &instance));
    return instance;
}

void Audio_ClearVerifiedStreams()
{
    g_VerifiedStreamSounds.Clear();
}

// Vouches for an id without looking in the bundle: Audio_SoundPlay will then skip its file check
// for it.
void Audio_VerifiedStreamAdd(int32_t id)
{
    g_VerifiedStreamSounds.Insert(id, 1);
}

// Makes the next play check the file again. Without this, an id later given to another file would
// still count as verified.
void Audio_VerifiedStreamRemove(int32_t id)
{
    g_VerifiedStreamSounds.Remove(id);
}

bool Audio_VerifiedStreamHas(int32_t id)
{
    return g_VerifiedStreamSounds.Find(id) != nullptr;
}

// ---- Actions -------------------------------------------------------------------------------------

void Audio_SoundStop(int32_t sound)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioStop(sound));
}

void Audio_SoundPause(int32_t sound)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioPause(sound));
}

void Audio_SoundResume(int32_t sound)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioResume(sound));
}

void Audio_SoundStopAll(bool immediate)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioStopAll(immediate));
}

void Audio_SoundPauseAll()
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioPauseAll());
}

void Audio_SoundResumeAll()
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioResumeAll());
}

void Audio_SoundSetGain(int32_t sound, int32_t timeMs, float gain)
{
    // Gain goes on as given; the floor of Audio_PlayGain belongs to the play record and is not
    // applied here. The same holds for the pitch setter below.
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioSetGain(sound, timeMs, gain));
}

void Audio_SoundSetPitch(int32_t sound, float pitch)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioSetPitch(sound, pitch));
}

void Audio_SoundSetPlaybackPosition(int32_t sound, float seconds)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioSetPlaybackPosition(sound, seconds));
}

void Audio_SoundSetListenerMask(int32_t sound, uint32_t mask)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_AudioSetListenerMask(sound, mask));
}

void Audio_LoopSetState(int32_t sound, bool loop)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_LoopSetState(sound, loop));
}

void Audio_LoopSetStart(int32_t sound, double seconds)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_LoopSetStart(sound, seconds));
}

void Audio_LoopSetEnd(int32_t sound, double seconds)
{
    if (Audio_CallAllowed(__func__)) Audio_CheckResult(KQAL_LoopSetEnd(sound, seconds));
}

// ---- Queries -------------------------------------------------------------------------------------

bool Audio_SoundIsPlaying(int32_t sound)
{
    return Audio_Query<bool>(__func__, false, [&](bool* out) { return KQAL_AudioIsPlaying(sound, out); });
}

bool Audio_SoundIsPaused(int32_t sound)
{
    return Audio_Query<bool>(__func__, false, [&](bool* out) { return KQAL_AudioIsPaused(sound, out); });
}

bool Audio_SoundExists(int32_t sound)
{
    return Audio_Query<bool>(__func__, false, [&](bool* out) { return KQAL_AudioExists(sound, out); });
}

int32_t Audio_Find(const char* name)
{
    if (!Audio_CallAllowed(__func__)) return -1;
    int32_t id = -1;
    // The code bypasses Audio_CheckResult, since the policy could log or raise an error for a name
    // that is merely absent. The id is used only on KQAL_OK.
    return KQAL_Find(name, &id) == KQAL_OK ? id : -1;
}

void Audio_SoundList(std::vector<int32_t>& ids)
{
    if (!Audio_CallAllowed(__func__)) return;
    // Left at 0 if the count call fails without writing, and the caller's list then stays
    // untouched.
    int32_t count = 0;
    Audio_CheckResult(KQAL_AudioListCount(&count));
    if (count <= 0) return;
    // The library writes through a bare pointer, so room for count ids must exist first. A longer
    // list keeps its tail: with 10 entries and a count of 3, the first 3 are overwritten and 7 old
    // ones remain, so size() is not the number of sounds.
    if (ids.size() < static_cast<size_t>(count)) ids.resize(static_cast<size_t>(count), 0);
    Audio_CheckResult(KQAL_AudioList(ids.data()));
}

const char* Audio_SoundGetName(int32_t sound)
{
    const char* name = Audio_Query<const char*>(
        __func__, nullptr, [&](const char** out) { return KQAL_AudioGetName(sound, out); });
    // Covers both a refused call and a null name from the library, so callers can use the text
    // without a null test.
    return name != nullptr ? name : kPlaybackUndefinedName;
}

int32_t Audio_SoundGetType(int32_t sound)
{
    // -1 keeps a failed query apart from 0, which is a real answer: a sound held in memory.
    return Audio_Query<int32_t>(__func__, -1, [&](int32_t* out) { return KQAL_AudioGetType(sound, out); });
}

float Audio_SoundGetDuration(int32_t sound)
{
    return Audio_Query<float>(__func__, -1.0f, [&](float* out) { return KQAL_AudioGetDuration(sound, out); });
}

int32_t Audio_SoundGetGroupId(int32_t sound)
{
    return Audio_Query<int32_t>(__func__, -1, [&](int32_t* out) { return KQAL_AudioGetGroupId(sound, out); });
}

int32_t Audio_SoundGetIdFromVoice(int32_t instance)
{
    return Audio_Query<int32_t>(__func__, -1,
                                  [&](int32_t* out) { return KQAL_AudioGetIdFromVoice(instance, out); });
}

float Audio_SoundGetGain(int32_t sound)
{
    return Audio_Query<float>(__func__, 0.0f, [&](float* out) { return KQAL_AudioGetGain(sound, out); });
}

float Audio_SoundGetPitch(int32_t sound)
{
    // Falls back to 1, normal speed, where a gain that cannot be read falls back to 0.
    return Audio_Query<float>(__func__, 1.0f, [&](float* out) { return KQAL_AudioGetPitch(sound, out); });
}

float Audio_SoundGetPlaybackPosition(int32_t sound)
{
    return Audio_Query<float>(__func__, 0.0f,
                                [&](float* out) { return KQAL_AudioGetPlaybackPosition(sound, out); });
}

uint32_t Audio_SoundGetListenerMask(int32_t sound)
{
    // Falls back to 0, no bits set, unlike Audio_EmitterGetListenerMask, which falls back to 1.
    return Audio_Query<uint32_t>(__func__, 0u,
                                   [&](uint32_t* out) { return KQAL_AudioGetListenerMask(sound, out); });
}

bool Audio_LoopGetState(int32_t sound)
{
    // False means either that the sound does not loop or that the question could not be answered.
    return Audio_Query<bool>(__func__, false, [&](bool* out) { return KQAL_LoopGetState(sound, out); });
}

double Audio_LoopGetStart(int32_t sound)
{
    // A failed query gives the same 0 as a loop that starts at the beginning of the sound; the two
    // cannot be told apart from the result.
    return Audio_Query<double>(__func__, 0.0, [&](double* out) { return KQAL_LoopGetStart(sound, out); });
}

double Audio_LoopGetEnd(int32_t sound)
{
    return Audio_Query<double>(__func__, 0.0, [&](double* out) { return KQAL_LoopGetEnd(sound, out); });
}
