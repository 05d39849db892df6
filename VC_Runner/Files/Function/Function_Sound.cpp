/*
 * Script built-ins for audio: playing, controlling and querying sounds, emitters, listeners,
 * groups, queues, recording and sync groups. Many handlers are templates instantiated in
 * InitSoundFunctions, where an Audio_ function is paired with a SoundResult or an argument getter,
 * so adding a simple built-in takes one table line. The positional play handlers start from
 * default AudioPlayParams, fill in the required arguments, let SoundReadOptional override the rest
 * and hand the record to Audio_SoundPlay. Sounds may arrive as tagged references or plain numbers,
 * and the results of several creators carry the same sound tag.
 */
#include "Function/Function_Sound.h"

#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_SoundBus.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_CommandLine.h"
#include "Sound/Audio_Interface.h"

namespace
{
// Type tag of a sound reference. MakeRef puts it on the results of the buffer sound, stream and
// asset functions, and KQGetRefValidated is given it when a sound argument is read, so the two
// sides must use the same value.
constexpr int32_t kSoundRefSound = 0x1000002;
// Type tag put on the map that audio_get_recorder_info returns.
constexpr int32_t kSoundRefDsMap = 0x2000002;

// ---- Results

enum class SoundResult
{
    // Nothing is stored: the result keeps what it held before the call, and a value the wrapper
    // returns is dropped.
    None,
    // Stored as a double. Some yes/no queries, such as audio_is_playing, use this too, so a script
    // gets a number from them and not a bool.
    Real,
    Int32,
    // Stored by SoundSetBool with the bool kind.
    Bool,
};

// A bool value keeps its truth as a double in `val`, 1.0 or 0.0, and differs from a real only by
// its kind.
void SoundSetBool(RValue* result, bool b)
{
    result->val = b ? 1.0 : 0.0;
    result->kind = VALUE_BOOL;
}

// The branch is chosen at compile time from K, so the casts of the other kinds are never
// instantiated for T. None matches no branch and would store nothing.
template <SoundResult K, typename T> void SoundStore(RValue* result, T value)
{
    if constexpr (K == SoundResult::Real)
        result->SetReal(static_cast<double>(value));
    else if constexpr (K == SoundResult::Int32)
        result->SetInt32(static_cast<int32_t>(value));
    else if constexpr (K == SoundResult::Bool)
        SoundSetBool(result, static_cast<bool>(value));
}

// A null text becomes "", so a script asking for a name gets a string in either case.
void SoundSetString(RValue* result, const char* text)
{
    RValue_SetString(result, text != nullptr ? text : "");
}

// A new array of the ids, each as the value `make` gives.
template <typename Make> void SoundSetIdArray(RValue* result, const std::vector<int32_t>& ids, Make make)
{
    // Created even when there are no ids: the loop then starts at -1, does not run, and the script
    // receives an empty array.
    RValue_SetArray(result, Array_Create());
    // The last element first: the array grows once.
    for (int32_t i = static_cast<int32_t>(ids.size()) - 1; i >= 0; --i)
    {
        // For three ids the indices run 2, 1, 0, so the array ends in the same order as the vector
        // although it is filled backwards.
        const RValue element = make(ids[static_cast<size_t>(i)]);
        Array_SetElement(result, &element, nullptr, i);
    }
}

// ---- Arguments

// The sound argument of the play functions: a "sound" reference gives its index; another
// reference, undefined or a struct raises the getter's type error; a number is an index, passed on
// unchecked.
int32_t SoundArgument(const RValue* args, int32_t i)
{
    return KQGetRefValidated(args, i, kSoundRefSound, Audio_SoundExists, true, false);
}

// The mask strips the other bits of the kind field before the comparison. The caller must make
// sure that argument i was given.
bool SoundIsUndefined(const RValue* args, int32_t i)
{
    return (args[i].kind & KIND_MASK) == VALUE_UNDEFINED;
}

// The optional gain, offset, pitch and listener mask that start at `first`: read only when the
// call gives one to four of them (more arguments than that and none is read), from the last one
// back, each undefined one skipped.
void SoundReadOptional(AudioPlayParams& params, const RValue* args, int32_t argc, int32_t first)
{
    // For audio_play_sound, where `first` is 3, five arguments make 2 extras: offset and gain are
    // read, pitch and mask keep their values. Eight arguments make 5 extras, so even the gain is
    // ignored.
    const int32_t extra = argc - first;
    if (extra < 1 || extra > 4) return;
    // Skipping an undefined argument keeps what the caller already put in params. A script can
    // thus give a pitch alone by passing undefined for gain and offset, and an emitter's mask
    // survives an undefined mask.
    if (extra >= 4 && !SoundIsUndefined(args, first + 3)) params.listenerMask = KQGetUint32(args, first + 3);
    if (extra >= 3 && !SoundIsUndefined(args, first + 2)) params.pitch = Audio_PlayPitch(KQGetReal(args, first + 2));
    if (extra >= 2 && !SoundIsUndefined(args, first + 1))
        params.offset = Audio_PlayOffset(KQGetReal(args, first + 1));
    // No count test is needed here, since at least one extra is certain after the check above.
    if (!SoundIsUndefined(args, first)) params.gain = Audio_PlayGain(KQGetReal(args, first));
}

// ---- Playing sounds

void F_AudioPlaySound(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // This built-in is registered with a count of -1, so the handler must check for itself that
    // arguments 0 to 2 exist before reading them.
    if (argc <= 2)
    {
        KQError("audio_play_sound requires at least 3 arguments");
        return;
    }
    // Starts from defaults because the lines below fill only some of the fields; gain, offset,
    // pitch and mask stay as they are here unless the optional arguments replace them.
    AudioPlayParams params = Audio_DefaultPlayParams();
    // The type tells Audio_SoundPlay which form of play this is: 0 here, 1 for a sound at a
    // position, 2 for one on an emitter.
    params.type = 0;
    params.soundId = SoundArgument(args, 0);
    params.priority = KQGetReal(args, 1);
    params.loop = KQGetBool(args, 2);
    SoundReadOptional(params, args, argc, 3);
    result->SetReal(Audio_SoundPlay(params));
}

void F_AudioPlaySoundOn(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc <= 3)
    {
        KQError("audio_play_sound_on requires at least 4 arguments");
        return;
    }
    AudioPlayParams params = Audio_DefaultPlayParams();
    params.type = 2;
    params.emitterIndex = KQGetInt32(args, 0);
    params.soundId = SoundArgument(args, 1);
    // Loop comes before priority here, the reverse of audio_play_sound.
    params.loop = KQGetBool(args, 2);
    params.priority = KQGetReal(args, 3);
    // Must come before SoundReadOptional: the emitter's mask replaces the default, and a mask
    // given as the eighth argument then replaces the emitter's. If the emitter does not exist the
    // default mask stays, and the play call is still made.
    if (Audio_EmitterExists(params.emitterIndex))
        params.listenerMask = Audio_EmitterGetListenerMask(params.emitterIndex);
    SoundReadOptional(params, args, argc, 4);
    result->SetReal(Audio_SoundPlay(params));
}

void F_AudioPlaySoundAt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc <= 8)
    {
        KQError("audio_play_sound_at requires at least 9 arguments");
        return;
    }
    AudioPlayParams params = Audio_DefaultPlayParams();
    params.type = 1;
    params.soundId = SoundArgument(args, 0);
    // Entry i receives argument i + 1, so the order of this table is the script's argument order:
    // x comes from argument 1 and falloffFactor from argument 6. Moving an entry changes the
    // meaning of the script's arguments.
    float AudioPlayParams::* const kPlace[] = {&AudioPlayParams::x,
                                               &AudioPlayParams::y,
                                               &AudioPlayParams::z,
                                               &AudioPlayParams::falloffReference,
                                               &AudioPlayParams::falloffMax,
                                               &AudioPlayParams::falloffFactor};
    for (int32_t i = 0; i < 6; ++i) params.*kPlace[i] = static_cast<float>(KQGetReal(args, i + 1));
    params.loop = KQGetBool(args, 7);
    params.priority = KQGetReal(args, 8);
    // Nine arguments are required, so the optional ones are 9 to 12: a call with 13 arguments
    // gives all four, one with 14 gives none.
    SoundReadOptional(params, args, argc, 9);
    result->SetReal(Audio_SoundPlay(params));
}

void F_AudioPlaySoundExt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // A null object pointer is refused with the same message, as the parser below is handed that
    // pointer.
    if ((args[0].kind & KIND_MASK) != VALUE_OBJECT || args[0].pObj == nullptr)
    {
        KQError("Error: audio_play_sound_ext -> argument must be a struct");
        return;
    }
    // The whole record, the type included, comes from the struct, so none of the defaults or
    // optional arguments of the other play forms are applied here.
    AudioPlayParams params = Audio_ParsePlayParams(args[0].pObj);
    result->SetReal(Audio_SoundPlay(params));
}

// ---- The common shapes: an index argument (or none) and one wrapper

template <auto Wrapper, SoundResult K> void F_SoundOfNone(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // A separate branch is needed because a wrapper returning void cannot be passed to SoundStore
    // as a value.
    if constexpr (K == SoundResult::None)
        Wrapper();
    else
        SoundStore<K>(result, Wrapper());
}

// Wrapper is a template constant, so each pairing in the registration table becomes a handler of
// its own with the plain built-in signature, and no pointer or lookup is needed at run time.
template <auto Wrapper, SoundResult K> void F_SoundOfIndex(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if constexpr (K == SoundResult::None)
        Wrapper(KQGetInt32(args, 0));
    else
        SoundStore<K>(result, Wrapper(KQGetInt32(args, 0)));
}

// An index and one value read by `Getter`.
template <auto Wrapper, auto Getter> void F_SoundSetIndexed(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Read into a local first, because C++ leaves open the order in which the arguments of one
    // call are evaluated. This way argument 0 is read, and any error about it raised, before
    // argument 1.
    const int32_t index = KQGetInt32(args, 0);
    Wrapper(index, Getter(args, 1));
}

// A value read by `Getter` alone.
template <auto Wrapper, auto Getter> void F_SoundSet(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Wrapper(Getter(args, 0));
}

// For conversions of one number to another that concern no sound or emitter, such as lin_to_db.
template <auto Wrapper> void F_SoundRealOfReal(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(Wrapper(KQGetReal(args, 0)));
}

// An index, a gain and a fade time in milliseconds; the wrapper takes the time first.
template <auto Wrapper> void F_SoundFade(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The three are read in script order and only then reordered for the wrapper: a script's
    // (index, gain, time) is passed on as (index, time, gain).
    const int32_t index = KQGetInt32(args, 0);
    const float gain = KQGetFloat(args, 1);
    const int32_t timeMs = KQGetInt32(args, 2);
    Wrapper(index, timeMs, gain);
}

// ---- Sound control and queries

void F_AudioStopAll(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // Written out because F_SoundOfNone calls its wrapper with no arguments, while this one is
    // given a flag.
    Audio_SoundStopAll(false);
}

// Reads the argument with a different last flag from the one SoundArgument uses, then tests the
// index it got. The answer is a real, 1 or 0, and not a bool.
void F_AudioExists(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t sound = KQGetRefValidated(args, 0, kSoundRefSound, Audio_SoundExists, true, true);
    result->SetReal(Audio_SoundExists(sound) ? 1.0 : 0.0);
}

void F_AudioGetName(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    SoundSetString(result, Audio_SoundGetName(KQGetInt32(args, 0)));
}

void F_AudioSoundGetAsset(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t asset = Audio_SoundGetIdFromVoice(KQGetInt32(args, 0));
    // Without an asset, signalled by -1, the result is left as it came in and no reference to
    // index -1 is made.
    if (asset != -1) *result = RValue::MakeRef(kSoundRefSound, asset);
}

// ---- Emitters and listeners

template <auto Wrapper> void F_SoundEmitterTriple(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Position, velocity and falloff share this shape, an emitter and three numbers. The locals
    // fix the reading order before the wrapper is called.
    const int32_t emitter = KQGetInt32(args, 0);
    const double a = KQGetReal(args, 1);
    const double b = KQGetReal(args, 2);
    const double c = KQGetReal(args, 3);
    Wrapper(emitter, a, b, c);
}

// Component picks one of the three numbers the wrapper writes, so the x, y and z getters are the
// same code with 0, 1 or 2, and each of them fetches the whole triple.
template <auto Wrapper, int32_t Component>
void F_SoundEmitterComponent(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Zeroed so that the script reads 0 and not stray memory if the wrapper writes nothing.
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    Wrapper(KQGetInt32(args, 0), xyz);
    result->SetReal(xyz[Component]);
}

// Listener 0 when `Indexed` is false, else the listener in argument 0; then x, y, z.
template <auto Wrapper, bool Indexed> void F_SoundListenerTriple(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The coordinates are in arguments 0 to 2 without a listener and in 1 to 3 with one. The
    // argument counts in the table, 3 and 4, must match this.
    const int32_t first = Indexed ? 1 : 0;
    const int32_t listener = Indexed ? KQGetInt32(args, 0) : 0;
    const double x = KQGetReal(args, first);
    const double y = KQGetReal(args, first + 1);
    const double z = KQGetReal(args, first + 2);
    Wrapper(listener, x, y, z);
}

// The same indexed and unindexed pair as the position and velocity setters, with six numbers in
// place of three: 6 arguments for listener 0, 7 when argument 0 names the listener.
template <bool Indexed> void F_SoundListenerOrientation(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t first = Indexed ? 1 : 0;
    const int32_t listener = Indexed ? KQGetInt32(args, 0) : 0;
    double v[6];
    for (int32_t i = 0; i < 6; ++i) v[i] = KQGetReal(args, first + i);
    Audio_ListenerSetOrientation(listener, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// Sets the gain of listener 0 only. F_AudioSetMasterGain does the same for a listener the script
// chooses.
void F_AudioMasterGain(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Audio_ListenerSetGain(0, static_cast<float>(KQGetReal(args, 0)));
}

void F_AudioSetMasterGain(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t listener = KQGetInt32(args, 0);
    Audio_ListenerSetGain(listener, static_cast<float>(KQGetReal(args, 1)));
}

// ---- Audio groups

void F_AudioGroupName(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    SoundSetString(result, Audio_GroupGetName(KQGetInt32(args, 0)));
}

void F_AudioGroupGetAssets(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Each id becomes a plain integer, not a tagged reference. SoundArgument takes plain numbers
    // as indices, so the elements can still be passed to the play functions.
    SoundSetIdArray(result, Audio_GroupGetAssetIds(KQGetInt32(args, 0)), RValue::MakeInt32);
}

// ---- Buffer sounds, play queues, streams and recording

void F_AudioCreateBufferSound(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // All six are read into the array first, which keeps the reading order fixed. The new sound
    // comes back as a sound reference, so it can be given straight to the play functions.
    int32_t v[6];
    for (int32_t i = 0; i < 6; ++i) v[i] = KQGetInt32(args, i);
    *result = RValue::MakeRef(kSoundRefSound, Audio_BufferSoundCreate(v[0], v[1], v[2], v[3], v[4], v[5]));
}

void F_AudioCreatePlayQueue(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t format = KQGetInt32(args, 0);
    const int32_t rate = KQGetInt32(args, 1);
    const int32_t channels = KQGetInt32(args, 2);
    // The queue is returned as a plain integer, unlike the tagged references that buffer sounds
    // and streams give.
    result->SetInt32(Audio_QueueCreate(format, rate, channels, true));
}

void F_AudioQueueSound(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    int32_t v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = KQGetInt32(args, i);
    result->SetInt32(Audio_QueueBuffer(v[0], v[1], v[2], v[3]));
}

void F_AudioCreateStream(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    *result = RValue::MakeRef(kSoundRefSound, Audio_StreamCreate(KQGetString(args, 0)));
}

void F_AudioGetRecorderCount(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // A live wallpaper records nothing: the library is not asked.
    result->SetInt32(g_CommandLine.wallpaper ? 0 : static_cast<int32_t>(Audio_InputGetCount()));
}

void F_AudioGetRecorderInfo(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    *result = RValue::MakeRef(kSoundRefDsMap, Audio_InputGetInfo(KQGetInt32(args, 0)));
}

// ---- Sync groups

void F_AudioCreateSyncGroup(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Any number above 0 is passed as 1 and the rest as 0: 5 gives 1, while 0 and -1 give 0.
    result->SetInt32(Audio_SyncGroupCreate(KQGetInt32(args, 0) > 0 ? 1 : 0));
}

void F_AudioPlayInSyncGroup(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t group = KQGetInt32(args, 0);
    // The sound goes through SoundArgument, so a reference works here as it does in the play
    // functions, while the group is a plain number.
    result->SetInt32(Audio_SyncGroupAddSound(group, SoundArgument(args, 1)));
}

// Does nothing, but is registered so that a script calling it still finds the name.
void F_AudioSyncGroupDebug(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

// ---- Engine settings and the older music interface

void F_AudioSystemIsInitialised(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // Answers true without asking the engine. audio_system_is_available is the query that does ask
    // it.
    SoundSetBool(result, true);
}

// Prints a line to the console and raises no error, so a script that calls one of the music
// functions carries on.
void SoundDeprecated(const char* name)
{
    g_ConsoleOutput.Output("%s :: deprecated function\n", name);
}

// Ignores its arguments and leaves the result alone, like the other music functions that return
// nothing.
void F_AudioPlayMusic(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SoundDeprecated("audio_play_music");
}
void F_AudioStopMusic(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SoundDeprecated("audio_stop_music");
}
void F_AudioPauseMusic(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SoundDeprecated("audio_pause_music");
}
void F_AudioResumeMusic(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SoundDeprecated("audio_resume_music");
}
void F_AudioMusicGain(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SoundDeprecated("audio_music_gain");
}
void F_AudioMusicIsPlaying(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SoundDeprecated("audio_music_is_playing");
    // A script tests this answer, so false is stored in addition to the console line.
    SoundSetBool(result, false);
}

using SR = SoundResult;
} // namespace

// The number is the argument count a call must have. The three positional play functions use -1
// and check argc themselves. A handler reads args by fixed index, so a count lowered here without
// changing the handler would let it read past the arguments.
void InitSoundFunctions()
{
    // `false` means listener 0 and no listener argument. The audio_listener_set_ entries further
    // down use the same templates with `true` and one argument more.
    Code_Function_Add("audio_listener_position", F_SoundListenerTriple<Audio_ListenerSetPosition, false>, 3);
    Code_Function_Add("audio_listener_velocity", F_SoundListenerTriple<Audio_ListenerSetVelocity, false>, 3);
    Code_Function_Add("audio_listener_orientation", F_SoundListenerOrientation<false>, 6);
    Code_Function_Add("audio_emitter_create", F_SoundOfNone<Audio_EmitterCreate, SR::Int32>, 0);
    Code_Function_Add("audio_emitter_free", F_SoundOfIndex<Audio_EmitterFree, SR::None>, 1);
    Code_Function_Add("audio_emitter_exists", F_SoundOfIndex<Audio_EmitterExists, SR::Bool>, 1);
    Code_Function_Add("audio_emitter_get_x", F_SoundEmitterComponent<Audio_EmitterGetPosition, 0>, 1);
    Code_Function_Add("audio_emitter_get_y", F_SoundEmitterComponent<Audio_EmitterGetPosition, 1>, 1);
    Code_Function_Add("audio_emitter_get_z", F_SoundEmitterComponent<Audio_EmitterGetPosition, 2>, 1);
    Code_Function_Add("audio_emitter_position", F_SoundEmitterTriple<Audio_EmitterSetPosition>, 4);
    Code_Function_Add("audio_emitter_get_vx", F_SoundEmitterComponent<Audio_EmitterGetVelocity, 0>, 1);
    Code_Function_Add("audio_emitter_get_vy", F_SoundEmitterComponent<Audio_EmitterGetVelocity, 1>, 1);
    Code_Function_Add("audio_emitter_get_vz", F_SoundEmitterComponent<Audio_EmitterGetVelocity, 2>, 1);
    Code_Function_Add("audio_emitter_velocity", F_SoundEmitterTriple<Audio_EmitterSetVelocity>, 4);
    Code_Function_Add("audio_emitter_falloff", F_SoundEmitterTriple<Audio_EmitterSetFalloff>, 4);
    Code_Function_Add("audio_emitter_get_gain", F_SoundOfIndex<Audio_EmitterGetGain, SR::Real>, 1);
    Code_Function_Add("audio_emitter_gain", F_SoundSetIndexed<Audio_EmitterSetGain, KQGetReal>, 2);
    Code_Function_Add("audio_emitter_get_pitch", F_SoundOfIndex<Audio_EmitterGetPitch, SR::Real>, 1);
    Code_Function_Add("audio_emitter_pitch", F_SoundSetIndexed<Audio_EmitterSetPitch, KQGetReal>, 2);
    Code_Function_Add("audio_emitter_get_listener_mask", F_SoundOfIndex<Audio_EmitterGetListenerMask, SR::Int32>, 1);
    // Masks are read as unsigned 32-bit numbers, so that all 32 bits can be given, the top one
    // included.
    Code_Function_Add("audio_emitter_set_listener_mask",
                      F_SoundSetIndexed<Audio_EmitterSetListenerMask, KQGetUint32>, 2);
    Code_Function_Add("audio_emitter_get_bus", F_AudioEmitterGetBus, 1);
    Code_Function_Add("audio_emitter_bus", F_AudioEmitterBus, 2);
    Code_Function_Add("audio_system", F_SoundOfNone<Audio_GetSystem, SR::Int32>, 0);
    Code_Function_Add("audio_play_sound", F_AudioPlaySound, -1);
    Code_Function_Add("audio_play_sound_on", F_AudioPlaySoundOn, -1);
    Code_Function_Add("audio_play_sound_at", F_AudioPlaySoundAt, -1);
    Code_Function_Add("audio_play_sound_ext", F_AudioPlaySoundExt, 1);
    Code_Function_Add("audio_falloff_set_model", F_SoundOfIndex<Audio_EngineSetFalloffModel, SR::None>, 1);
    Code_Function_Add("audio_stop_sound", F_SoundOfIndex<Audio_SoundStop, SR::None>, 1);
    Code_Function_Add("audio_pause_sound", F_SoundOfIndex<Audio_SoundPause, SR::None>, 1);
    Code_Function_Add("audio_resume_sound", F_SoundOfIndex<Audio_SoundResume, SR::None>, 1);
    Code_Function_Add("audio_pause_all", F_SoundOfNone<Audio_SoundPauseAll, SR::None>, 0);
    Code_Function_Add("audio_resume_all", F_SoundOfNone<Audio_SoundResumeAll, SR::None>, 0);
    Code_Function_Add("audio_is_playing", F_SoundOfIndex<Audio_SoundIsPlaying, SR::Real>, 1);
    Code_Function_Add("audio_is_paused", F_SoundOfIndex<Audio_SoundIsPaused, SR::Real>, 1);
    Code_Function_Add("audio_exists", F_AudioExists, 1);
    Code_Function_Add("audio_system_is_available", F_SoundOfNone<Audio_EngineIsAvailable, SR::Bool>, 0);
    Code_Function_Add("audio_system_is_initialised", F_AudioSystemIsInitialised, 0);
    // Asks the same Audio_SoundExists as audio_exists, but reads its argument as a plain integer
    // and not through the reference getter.
    Code_Function_Add("audio_sound_is_playable", F_SoundOfIndex<Audio_SoundExists, SR::Real>, 1);
    Code_Function_Add("audio_master_gain", F_AudioMasterGain, 1);
    Code_Function_Add("audio_get_type", F_SoundOfIndex<Audio_SoundGetType, SR::Real>, 1);
    Code_Function_Add("audio_channel_num", F_SoundOfIndex<Audio_EngineSetNumVoices, SR::None>, 1);
    Code_Function_Add("audio_play_music", F_AudioPlayMusic, 2);
    Code_Function_Add("audio_stop_music", F_AudioStopMusic, 0);
    Code_Function_Add("audio_pause_music", F_AudioPauseMusic, 0);
    Code_Function_Add("audio_resume_music", F_AudioResumeMusic, 0);
    Code_Function_Add("audio_music_is_playing", F_AudioMusicIsPlaying, 0);
    Code_Function_Add("audio_music_gain", F_AudioMusicGain, 2);
    // The fade shape serves both sounds and groups: the script gives index, gain and milliseconds.
    Code_Function_Add("audio_sound_gain", F_SoundFade<Audio_SoundSetGain>, 3);
    Code_Function_Add("audio_sound_pitch", F_SoundSetIndexed<Audio_SoundSetPitch, KQGetFloat>, 2);
    Code_Function_Add("audio_stop_all", F_AudioStopAll, 0);
    Code_Function_Add("audio_sound_length", F_SoundOfIndex<Audio_SoundGetDuration, SR::Real>, 1);
    Code_Function_Add("audio_listener_set_position", F_SoundListenerTriple<Audio_ListenerSetPosition, true>, 4);
    Code_Function_Add("audio_listener_set_velocity", F_SoundListenerTriple<Audio_ListenerSetVelocity, true>, 4);
    Code_Function_Add("audio_listener_set_orientation", F_SoundListenerOrientation<true>, 7);
    Code_Function_Add("audio_listener_get_data", F_SoundOfIndex<Audio_ListenerGetData, SR::Int32>, 1);
    Code_Function_Add("audio_set_master_gain", F_AudioSetMasterGain, 2);
    Code_Function_Add("audio_get_master_gain", F_SoundOfIndex<Audio_ListenerGetGain, SR::Real>, 1);
    Code_Function_Add("audio_sound_get_gain", F_SoundOfIndex<Audio_SoundGetGain, SR::Real>, 1);
    Code_Function_Add("audio_sound_get_pitch", F_SoundOfIndex<Audio_SoundGetPitch, SR::Real>, 1);
    Code_Function_Add("audio_get_name", F_AudioGetName, 1);
    Code_Function_Add("audio_sound_get_asset", F_AudioSoundGetAsset, 1);
    Code_Function_Add("audio_sound_set_track_position",
                      F_SoundSetIndexed<Audio_SoundSetPlaybackPosition, KQGetFloat>, 2);
    Code_Function_Add("audio_sound_get_track_position",
                      F_SoundOfIndex<Audio_SoundGetPlaybackPosition, SR::Real>, 1);
    // The getter decides how argument 1 is converted: a bool here, a real for the loop points
    // below, a float for pitch and track position.
    Code_Function_Add("audio_sound_loop", F_SoundSetIndexed<Audio_LoopSetState, KQGetBool>, 2);
    Code_Function_Add("audio_sound_get_loop", F_SoundOfIndex<Audio_LoopGetState, SR::Bool>, 1);
    Code_Function_Add("audio_sound_loop_start", F_SoundSetIndexed<Audio_LoopSetStart, KQGetReal>, 2);
    Code_Function_Add("audio_sound_get_loop_start", F_SoundOfIndex<Audio_LoopGetStart, SR::Real>, 1);
    Code_Function_Add("audio_sound_loop_end", F_SoundSetIndexed<Audio_LoopSetEnd, KQGetReal>, 2);
    Code_Function_Add("audio_sound_get_loop_end", F_SoundOfIndex<Audio_LoopGetEnd, SR::Real>, 1);
    Code_Function_Add("audio_group_load", F_SoundOfIndex<Audio_GroupLoad, SR::Bool>, 1);
    Code_Function_Add("audio_group_unload", F_SoundOfIndex<Audio_GroupUnload, SR::Bool>, 1);
    Code_Function_Add("audio_group_is_loaded", F_SoundOfIndex<Audio_GroupIsLoaded, SR::Bool>, 1);
    Code_Function_Add("audio_group_load_progress", F_SoundOfIndex<Audio_GroupGetLoadProgress, SR::Real>, 1);
    Code_Function_Add("audio_group_name", F_AudioGroupName, 1);
    Code_Function_Add("audio_group_stop_all", F_SoundOfIndex<Audio_GroupStopAll, SR::None>, 1);
    Code_Function_Add("audio_group_set_gain", F_SoundFade<Audio_GroupSetGain>, 3);
    Code_Function_Add("audio_group_get_gain", F_SoundOfIndex<Audio_GroupGetGain, SR::Real>, 1);
    Code_Function_Add("audio_group_get_assets", F_AudioGroupGetAssets, 1);
    // The group id is returned as an integer, the same form the audio_group_ functions read their
    // argument in.
    Code_Function_Add("audio_sound_get_audio_group", F_SoundOfIndex<Audio_SoundGetGroupId, SR::Int32>, 1);
    Code_Function_Add("audio_create_buffer_sound", F_AudioCreateBufferSound, 6);
    Code_Function_Add("audio_free_buffer_sound", F_SoundOfIndex<Audio_BufferSoundFree, SR::Bool>, 1);
    Code_Function_Add("audio_create_play_queue", F_AudioCreatePlayQueue, 3);
    Code_Function_Add("audio_free_play_queue", F_SoundOfIndex<Audio_QueueFree, SR::Bool>, 1);
    Code_Function_Add("audio_queue_sound", F_AudioQueueSound, 4);
    Code_Function_Add("audio_start_recording", F_SoundOfIndex<Audio_InputStart, SR::Int32>, 1);
    Code_Function_Add("audio_stop_recording", F_SoundOfIndex<Audio_InputStop, SR::Int32>, 1);
    Code_Function_Add("audio_get_recorder_count", F_AudioGetRecorderCount, 0);
    Code_Function_Add("audio_get_recorder_info", F_AudioGetRecorderInfo, 1);
    Code_Function_Add("audio_sound_get_listener_mask", F_SoundOfIndex<Audio_SoundGetListenerMask, SR::Int32>, 1);
    Code_Function_Add("audio_sound_set_listener_mask", F_SoundSetIndexed<Audio_SoundSetListenerMask, KQGetUint32>, 2);
    Code_Function_Add("audio_get_listener_mask", F_SoundOfNone<Audio_ListenerGetGlobalMask, SR::Int32>, 0);
    Code_Function_Add("audio_set_listener_mask", F_SoundSet<Audio_ListenerSetGlobalMask, KQGetUint32>, 1);
    Code_Function_Add("audio_get_listener_info", F_SoundOfIndex<Audio_ListenerGetInfo, SR::Real>, 1);
    Code_Function_Add("audio_get_listener_count", F_SoundOfNone<Audio_ListenerGetCount, SR::Real>, 0);
    Code_Function_Add("audio_create_sync_group", F_AudioCreateSyncGroup, 1);
    Code_Function_Add("audio_destroy_sync_group", F_SoundOfIndex<Audio_SyncGroupFree, SR::None>, 1);
    Code_Function_Add("audio_play_in_sync_group", F_AudioPlayInSyncGroup, 4);
    Code_Function_Add("audio_start_sync_group", F_SoundOfIndex<Audio_SyncGroupPlay, SR::None>, 1);
    Code_Function_Add("audio_pause_sync_group", F_SoundOfIndex<Audio_SyncGroupPause, SR::None>, 1);
    Code_Function_Add("audio_resume_sync_group", F_SoundOfIndex<Audio_SyncGroupResume, SR::None>, 1);
    Code_Function_Add("audio_stop_sync_group", F_SoundOfIndex<Audio_SyncGroupStop, SR::None>, 1);
    Code_Function_Add("audio_sync_group_get_track_pos",
                      F_SoundOfIndex<Audio_SyncGroupGetPlaybackPosition, SR::Real>, 1);
    Code_Function_Add("audio_sync_group_debug", F_AudioSyncGroupDebug, 1);
    Code_Function_Add("audio_sync_group_is_playing", F_SoundOfIndex<Audio_SyncGroupIsPlaying, SR::Bool>, 1);
    Code_Function_Add("audio_sync_group_is_paused", F_SoundOfIndex<Audio_SyncGroupIsPaused, SR::Bool>, 1);
    Code_Function_Add("audio_create_stream", F_AudioCreateStream, 1);
    Code_Function_Add("audio_destroy_stream", F_SoundOfIndex<Audio_StreamFree, SR::Real>, 1);
    Code_Function_Add("audio_bus_create", F_AudioBusCreate, 0);
    Code_Function_Add("audio_effect_create", F_AudioEffectCreate, -1);
    Code_Function_Add("audio_bus_get_emitters", F_AudioBusGetEmitters, 1);
    Code_Function_Add("audio_bus_clear_emitters", F_AudioBusClearEmitters, 1);
    // These two take one bool and no index, hence F_SoundSet, which reads argument 0 as the value.
    Code_Function_Add("audio_debug", F_SoundSet<Audio_EngineDebug, KQGetBool>, 1);
    Code_Function_Add("audio_throw_on_error", F_SoundSet<Audio_SetThrowOnError, KQGetBool>, 1);
    Code_Function_Add("lin_to_db", F_SoundRealOfReal<Audio_LinToDb>, 1);
    Code_Function_Add("db_to_lin", F_SoundRealOfReal<Audio_DbToLin>, 1);
}
