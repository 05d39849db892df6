// Play requests, their validation, the values a voice derives from its asset, emitter and group,
// the configuration of its device source and its loop operations.
#include "Audio_Noise.h"

#include "AudioEngineState.h"
#include "AudioMixer.h"
#include "Audio_Emitter.h"
#include "Audio_Group.h"
#include "Audio_Main.h"
#include "Audio_Sound.h"
#include "KQOpenAL/KQOpenAL.h"

#include <algorithm>

namespace
{
// Turns a play request into the state of a voice and the settings of its device source, and
// handles loop changes on voices that are already live. A request is built from the caller's
// parameters, checked by ValidatePlayRequest, then copied into a picked voice by
// InitNoiseFromRequest, which ends in ConfigureSource. The gain, pitch, offset and bus helpers
// combine voice, asset, emitter and group values at the moment of the call, so the voice fields
// must be filled before the source is configured. Loop setters clip the value, store it in the
// voice, and then send it either to the decoding task or straight to the source.
SoundAsset* NoiseAsset(const AudioNoise* voice)
{
    return Audio_FindAsset(voice->assetId);
}

bool NoiseIsLive(const AudioNoise* voice)
{
    // A fading voice is still active, so the stopping flag must be tested as well. A source name
    // of 0 means the voice has no device source to act on.
    return voice->active && !voice->stopping && Audio_NoiseSource(voice) != 0;
}

double AssetDuration(const AudioNoise* voice)
{
    const SoundAsset* asset = NoiseAsset(voice);
    // With no asset the duration is 0, and ClipLoopStart then pulls a positive loop start down to
    // 0 when the loop end is 0 too.
    return asset != nullptr ? asset->duration : 0.0;
}
} // namespace

// Members are initialised in their order of declaration, where asset comes before assetId. The
// lookups therefore read params directly and not the id members.
AudioPlayRequest::AudioPlayRequest(const AudioPlayParams& params)
    : type(params.type), falloffReference(params.falloffReference), falloffMax(params.falloffMax),
      falloffFactor(params.falloffFactor), asset(Audio_FindAsset(params.soundId)), assetId(params.soundId),
      emitter(Audio_FindEmitter(params.emitterIndex)), emitterIndex(params.emitterIndex),
      priority(static_cast<float>(params.priority)), loop(params.loop), gain(static_cast<float>(params.gain)),
      offset(static_cast<float>(params.offset)), pitch(static_cast<float>(params.pitch)),
      listenerMask(params.listenerMask)
{
    position[0] = params.x;
    position[1] = params.y;
    position[2] = params.z;
    // Audio_FindAsset sends table numbers above 3 to table 0, so instance id 400001 would find the
    // game sound in slot 1. Clearing the pointer makes such a request fail validation.
    if (Audio_IsInstanceId(assetId)) asset = nullptr;
}

// Starts from the member defaults: type 0 (no position), gain and pitch 1, no emitter, and offset
// -1, which selects the asset's own start position.
AudioPlayRequest::AudioPlayRequest(int32_t id, bool loopFlag, float playPriority)
    : asset(Audio_IsInstanceId(id) ? nullptr : Audio_FindAsset(id)), assetId(id), priority(playPriority),
      loop(loopFlag)
{
}

bool ValidatePlayRequest(const AudioPlayRequest& request)
{
    // A missing asset is refused without a log line, unlike the two refusals below.
    if (request.asset == nullptr) return true;
    if (!IsAudioGroupLoaded(request.asset->groupId))
    {
        Audio_Log(2, "Error: Audio group for %s (%d) is not loaded\n", request.asset->name.c_str(),
                  request.asset->groupId);
        return true;
    }
    // ConfigureSource dereferences the emitter for type 2 without a test of its own, so this check
    // is what keeps a null emitter out of it.
    if (request.type == 2 && request.emitter == nullptr)
    {
        Audio_Log(2, "Error: No emitter found for index %d\n", request.emitterIndex);
        return true;
    }
    return false;
}

// Fills the voice but leaves active alone; Audio_StartSoundNoise sets that once the sound can
// really play. Until then Audio_FindNoise does not return the new instance id.
void InitNoiseFromRequest(AudioNoise* voice, const AudioPlayRequest& request)
{
    voice->stopping = false;
    voice->soundInstanceId = Audio_NextInstanceId();
    voice->assetId = request.assetId;
    voice->priority = request.priority;
    // A queue's voice is stored as not looping, whatever the request says.
    voice->loop = request.asset != nullptr && request.asset->isQueue ? false : request.loop;
    // A duration of 0 sets the gain at once, so ConfigureSource below reads the requested value.
    voice->gain.Set(0, request.gain);
    voice->offset = request.offset;
    voice->pitch = request.pitch;
    voice->listenerMask = request.listenerMask;
    voice->emitter = request.emitter;
    // The loop points are copied from the asset, so this voice can later be given points of its
    // own without changing the asset.
    voice->loopStart = request.asset != nullptr ? request.asset->loopStart : 0.0;
    voice->loopEnd = request.asset != nullptr ? request.asset->loopEnd : 0.0;
    // The pitch limit of the source configuration depends on it.
    voice->decoded = request.asset != nullptr && request.asset->NeedsDecoding();
    // Joining the emitter's list is undone by Audio_ReleaseNoise, or by Audio_StartSoundNoise when
    // the asset has no buffer.
    if (request.type == 2 && request.emitter != nullptr) request.emitter->AddNoise(voice);
    // Must come last: it calls the helpers that read gain, pitch, offset, emitter and loop points
    // from the voice.
    ConfigureSource(voice, request);
}

float GetEffectiveGain(const AudioNoise* voice)
{
    // A missing asset, emitter or group counts as a factor of 1. With a voice gain of 0.5, an
    // asset gain of 0.8, no emitter and a group gain of 0.5, the source gets 0.5 * 0.8 * 1 * 0.5 =
    // 0.2.
    const SoundAsset* asset = NoiseAsset(voice);
    const float assetGain = asset != nullptr ? asset->gain.GetValue() : 1.0f;
    const float emitterGain = voice->emitter != nullptr ? voice->emitter->gain : 1.0f;
    const AudioGroup* group = asset != nullptr ? FindAudioGroup(asset->groupId) : nullptr;
    const float groupGain = group != nullptr ? group->GetGain() : 1.0f;
    return ((voice->gain.GetValue() * assetGain) * emitterGain) * groupGain;
}

float GetStartOffset(const AudioNoise* voice)
{
    // Exactly -1 means that no offset was requested. An offset of 0 is a real value: it plays from
    // the beginning even if the asset's start position is 3 seconds.
    if (voice->offset != -1.0f) return voice->offset;
    const SoundAsset* asset = NoiseAsset(voice);
    return asset != nullptr ? asset->startPosition : 0.0f;
}

float GetEffectivePitch(const AudioNoise* voice)
{
    const SoundAsset* asset = NoiseAsset(voice);
    const float p = (voice->pitch * (asset != nullptr ? asset->pitch : 1.0f)) *
                    (voice->emitter != nullptr ? voice->emitter->pitch : 1.0f);
    // The product is held between 1/256 and this limit. A voice pitch of 2 on an asset with pitch
    // 3 gives 6: an uncompressed sound plays at 6, a decoded one at 4 with both messages logged.
    const float limit = voice->decoded ? 4.0f : 256.0f;
    const float r = std::min(limit, std::max(p, 1.0f / 256.0f));
    // Clipping affects only the returned value. The stored pitches stay as they were, so a later
    // change to one factor is multiplied from the unclipped values.
    if (r != p)
    {
        Audio_Log(3, "Warning: Source pitch was clipped to %f\n", r);
        if (voice->decoded && r == 4.0f)
            Audio_Log(4, "Note: Compressed sounds have a lower pitch limit than uncompressed sounds\n");
    }
    return r;
}

uint32_t GetListenerMask(const AudioNoise* voice)
{
    return voice->listenerMask;
}

MixerBus* GetVoiceBus(const AudioNoise* voice)
{
    // An emitter's bus wins over the mixer's main bus. Without an emitter and a mixer the result
    // is null, which ConfigureSource passes on as the source's bus.
    if (voice->emitter != nullptr) return voice->emitter->GetBus();
    AudioMixer* mixer = Audio_GetMixer();
    return mixer != nullptr ? mixer->GetMainBus() : nullptr;
}

uint32_t Audio_NoiseSource(const AudioNoise* voice)
{
    return Audio_SourceName(voice->sourceIndex);
}

// Expects a filled voice and, for type 2, a non-null emitter. The first half sets the source up by
// kind of asset, the second half by kind of position.
void ConfigureSource(AudioNoise* voice, const AudioPlayRequest& request)
{
    const ALuint source = Audio_NoiseSource(voice);
    const SoundAsset* asset = request.asset;
    bool notify = false;
    if (asset != nullptr && asset->NeedsDecoding())
    {
        kqalSourcei(source, AL_SOURCE_TYPE, AL_STREAMING);
        AUDIO_CHECK_AL("Setting source type");
        // Device looping stays off because the decoding task does the looping, and the buffer is
        // detached because the samples come from that task.
        kqalSourcei(source, AL_LOOPING, 0);
        AUDIO_CHECK_AL("Setting source loop state");
        kqalSourcei(source, AL_BUFFER, 0);
        AUDIO_CHECK_AL("Setting source buffer");
    }
    else if (asset != nullptr && asset->isQueue)
    {
        // AL_BUFFER is left untouched here, so buffers already queued on the source are kept. This
        // is also the only kind that turns buffer notifications on.
        kqalSourcei(source, AL_SOURCE_TYPE, AL_STREAMING);
        AUDIO_CHECK_AL("Setting source type");
        notify = true;
    }
    else
    {
        kqalSourcei(source, AL_SOURCE_TYPE, AL_STATIC);
        AUDIO_CHECK_AL("Setting source type");
        // The buffer is attached before the offset and loop points, which are positions in seconds
        // within that buffer.
        kqalSourcei(source, AL_BUFFER, asset != nullptr ? asset->buffer : 0);
        AUDIO_CHECK_AL("Setting source buffer");
        kqalSourcef(source, AL_SEC_OFFSET, GetStartOffset(voice));
        AUDIO_CHECK_AL("Setting source offset");
        kqalSourcei(source, AL_LOOPING, request.loop ? 1 : 0);
        AUDIO_CHECK_AL("Setting source loop state");
        kqalSourced(source, AL_LOOP_START_SECONDS, voice->loopStart);
        AUDIO_CHECK_AL("Setting source loop start");
        kqalSourced(source, AL_LOOP_END_SECONDS, voice->loopEnd);
        AUDIO_CHECK_AL("Setting source loop end");
    }
    // Written for all three kinds, so a source that last served a queue does not keep its
    // notifications when another sound takes it over.
    kqalSourcei(source, AL_BUFFER_NOTIFICATIONS, notify ? 1 : 0);
    AUDIO_CHECK_AL("Setting buffer notifications");
    kqalSourcef(source, AL_GAIN, GetEffectiveGain(voice));
    AUDIO_CHECK_AL("Setting source gain");
    kqalSourcef(source, AL_PITCH, GetEffectivePitch(voice));
    AUDIO_CHECK_AL("Setting source pitch");
    kqalSourcep(source, AL_SOURCE_BUS, GetVoiceBus(voice));
    AUDIO_CHECK_AL("Setting source bus");
    // This call names no source. Audio_StartSoundNoise sets the mask again only for queues, so for
    // other sounds this is the mask in place when the source is played.
    kqalSetPlayMask(GetListenerMask(voice));

    const float* position = request.position;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float* velocity = zero;
    float reference = request.falloffReference;
    float maxDistance = request.falloffMax;
    float factor = request.falloffFactor;
    switch (request.type)
    {
    // Without a position the source is made relative to the listener and put at offset zero. It
    // returns early, so reference distance, rolloff and distance model keep their earlier values.
    case 0:
        kqalSourcef(source, AL_MAX_DISTANCE, 100000.0f);
        AUDIO_CHECK_AL("Setting source max distance");
        kqalSourcei(source, AL_SOURCE_RELATIVE, 1);
        AUDIO_CHECK_AL("Setting source relativity");
        kqalSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        AUDIO_CHECK_AL("Setting source position");
        kqalSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        AUDIO_CHECK_AL("Setting source velocity");
        return;
    // A positioned sound uses the request's own position and falloff values, with zero velocity.
    case 1:
        break;
    case 2:
        // With an emitter, its position, velocity and falloff replace those of the request.
        position = request.emitter->position;
        velocity = request.emitter->velocity;
        reference = request.emitter->falloffReference;
        maxDistance = request.emitter->falloffMax;
        factor = request.emitter->falloffFactor;
        break;
    // Other types leave the source's spatial settings as they are.
    default:
        return;
    }
    kqalSourcef(source, AL_MAX_DISTANCE, maxDistance);
    AUDIO_CHECK_AL("Setting source max distance");
    kqalSourcei(source, AL_SOURCE_RELATIVE, 0);
    AUDIO_CHECK_AL("Setting source relativity");
    kqalSource3f(source, AL_POSITION, position[0], position[1], position[2]);
    AUDIO_CHECK_AL("Setting source position");
    kqalSource3f(source, AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
    AUDIO_CHECK_AL("Setting source velocity");
    kqalSourcef(source, AL_REFERENCE_DISTANCE, reference);
    AUDIO_CHECK_AL("Setting source reference distance");
    kqalSourcef(source, AL_ROLLOFF_FACTOR, factor);
    AUDIO_CHECK_AL("Setting source rolloff factor");
    kqalSourcei(source, AL_DISTANCE_MODEL, Audio_FalloffDeviceModel());
    AUDIO_CHECK_AL("Setting source distance model");
}

bool GetLoopState(const AudioNoise* voice)
{
    return NoiseIsLive(voice) && voice->loop;
}

void SetLoopState(AudioNoise* voice, bool flag)
{
    if (!NoiseIsLive(voice)) return;
    voice->loop = flag;
    // A decoded voice loops in its decoding task.
    if (voice->decoded)
    {
        // The message is addressed by instance id, and the source's own looping is left off as
        // ConfigureSource set it.
        AudioEngineState::Get()->PostDecoderMessage(voice->soundInstanceId, DecodeCommand_LoopState, DecodeFlag(flag));
        return;
    }
    kqalSourcei(Audio_NoiseSource(voice), AL_LOOPING, flag ? 1 : 0);
    AUDIO_CHECK_AL("Setting source loop state");
}

double GetLoopStart(const AudioNoise* voice)
{
    return NoiseIsLive(voice) ? voice->loopStart : 0.0;
}

// An end of 0 is replaced by the duration before the comparison. In a 10 second sound with end 0,
// a start of 12 becomes 10; with end 4 it becomes 4.
double ClipLoopStart(double s, double loopEnd, double duration)
{
    if (s < 0.0)
    {
        Audio_Log(3, "Warning: Loop start was clipped to %f as it cannot be negative (%f)\n", 0.0, s);
        return 0.0;
    }
    const double end = loopEnd > 0.0 ? loopEnd : duration;
    const double a = std::min(s, end);
    if (a != s)
        Audio_Log(3, "Warning: Loop start (%f) was clipped to %f as it cannot be greater than the loop end (%f)\n", s,
                  a, end);
    return a;
}

double ClipLoopEnd(double s, double loopStart, double duration)
{
    // The loop start is a lower bound only for a positive end. With start 3, an end of 2 is raised
    // to 3, while 0 passes through unchanged and keeps its meaning of the end of the sound. A
    // negative end becomes 0.
    const double lower = s > 0.0 ? loopStart : 0.0;
    if (s < lower)
    {
        Audio_Log(3, "Warning: Loop end (%f) was clipped to %f as it cannot be less than the loop start (%f)\n", s,
                  lower, lower);
        return lower;
    }
    const double e = std::min(s, duration);
    if (e != s)
        Audio_Log(3, "Warning: Loop end (%f) was clipped to %f as it cannot be greater than the duration\n", s, e);
    return e;
}

void SetLoopStart(AudioNoise* voice, double s)
{
    if (!NoiseIsLive(voice)) return;
    // Clipping uses the voice's current loop end, so the order of calls matters. To move a loop
    // from 2..4 to 6..8, set the end first; setting the start first would clip it to 4.
    const double a = ClipLoopStart(s, voice->loopEnd, AssetDuration(voice));
    voice->loopStart = a;
    if (voice->decoded)
    {
        AudioEngineState::Get()->PostDecoderMessage(voice->soundInstanceId, DecodeCommand_LoopStart, DecodeSeconds(a));
        return;
    }
    kqalSourced(Audio_NoiseSource(voice), AL_LOOP_START_SECONDS, a);
    AUDIO_CHECK_AL("Setting source loop start");
}

double GetLoopEnd(const AudioNoise* voice)
{
    return NoiseIsLive(voice) ? voice->loopEnd : 0.0;
}

void SetLoopEnd(AudioNoise* voice, double s)
{
    if (!NoiseIsLive(voice)) return;
    // The mirror case of SetLoopStart: to move a loop from 6..8 down to 2..4, set the start first,
    // or the new end is raised to 6.
    const double e = ClipLoopEnd(s, voice->loopStart, AssetDuration(voice));
    voice->loopEnd = e;
    if (voice->decoded)
    {
        AudioEngineState::Get()->PostDecoderMessage(voice->soundInstanceId, DecodeCommand_LoopEnd, DecodeSeconds(e));
        return;
    }
    kqalSourced(Audio_NoiseSource(voice), AL_LOOP_END_SECONDS, e);
    AUDIO_CHECK_AL("Setting source loop end");
}
