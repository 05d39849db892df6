/*
 * Runs a set of tracks as one unit by driving their sources through shared device calls. Play
 * claims a voice for each track, collects the sources in track order and starts them in a single
 * call; Pause, Resume and Stop then pass that same array on. Stop may leave sources fading, and
 * Update returns the group to stopped once no voice still carries the group's plays. A transport
 * call in the wrong state logs an error and changes nothing, so the order of calls matters.
 */
#include "SyncGroup.h"

#include "AudioEngineState.h"
#include "Audio_Main.h"
#include "Audio_Noise.h"
#include "Audio_Sound.h"
#include "BufferEventChannel.h"
#include "KQOpenAL/KQOpenAL.h"

#include <algorithm>
#include <memory>

namespace
{
// The largest finite float. Play gives it to both the request and the voice search, so the two
// work with one priority.
constexpr float kSyncGroupPriority = 3.4028235e38f;

// Accepts null because a track has no voice before Play reaches it, as when a failed Play cleans
// up halfway.
void MarkNoiseStopped(const AudioNoise* voice)
{
    if (voice == nullptr) return;
    if (BufferEventChannel* events = Audio_GetBufferEvents()) events->MarkStopped(voice->sourceIndex);
}
} // namespace

SyncGroup::~SyncGroup()
{
    if (state != SyncGroup_Stopped) ForceStop();
}

void SyncGroup::AddTrack(int32_t assetId)
{
    if (state != SyncGroup_Stopped && state != SyncGroup_Stopping)
    {
        Audio_Log(2, "Error: Cannot add assets to a sync group that isn't stopped\n");
        return;
    }
    tracks.push_back({assetId, nullptr, -1});
    // Grows in step with tracks, since Stop writes stoppedNow by track index.
    stoppedNow.push_back(0);
}

// Asset ids stay in place, so the group can be played again without adding its tracks anew.
void SyncGroup::ResetTracks()
{
    for (Track& track : tracks)
    {
        track.voice = nullptr;
        track.instanceId = -1;
    }
    std::fill(stoppedNow.begin(), stoppedNow.end(), 0);
    sources.clear();
    state = SyncGroup_Stopped;
}

bool SyncGroup::AnyTrackLive() const
{
    // The instance id must match as well as the pointer: a voice taken over by a later play is
    // active but no longer belongs to this group.
    for (const Track& track : tracks)
        if (track.voice != nullptr && track.voice->active && track.voice->soundInstanceId == track.instanceId)
            return true;
    return false;
}

void SyncGroup::StopTracksAtOnce(bool markStopped)
{
    // A group already in Stopping had its voices marked by Stop, so ForceStop passes false there
    // to avoid marking them twice.
    if (markStopped)
        for (const Track& track : tracks) MarkNoiseStopped(track.voice);
    kqalSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
    AUDIO_CHECK_AL("Stopping sources");
    // Runs before ResetTracks, which clears the voice pointers this loop reads.
    for (const Track& track : tracks)
        if (track.voice != nullptr) Audio_ReleaseNoise(track.voice);
    ResetTracks();
}

void SyncGroup::Play()
{
    // Playing a group that is still fading cuts the fade short and starts afresh.
    if (state == SyncGroup_Stopping) ForceStop();
    if (state != SyncGroup_Stopped)
    {
        Audio_Log(2, "Error: Cannot play a sync group that isn't stopped\n");
        return;
    }
    if (tracks.empty())
    {
        Audio_Log(2, "Error: Cannot play a sync group that contains no tracks\n");
        return;
    }
    for (Track& track : tracks)
    {
        const AudioPlayRequest request(track.assetId, loop != 0, kSyncGroupPriority);
        const char* failure = nullptr;
        AudioNoise* voice = nullptr;
        if (ValidatePlayRequest(request))
            failure = "Error: Failed to play sync group - playback configuration was invalid\n";
        else if ((voice = Audio_GetSoundSourceToPlay(track.assetId, kSyncGroupPriority)) == nullptr)
            failure = "Error: Failed to play sync group - could not acquire voice for channel\n";
        if (failure != nullptr)
        {
            Audio_Log(2, "%s", failure);
            // The tracks prepared so far hold voices and registered plays: give them back now, or
            // they would stay active with plays that never finish.
            StopTracksAtOnce(true);
            return;
        }
        const ALuint source = Audio_NoiseSource(voice);
        sources.push_back(source);
        // The source was pushed just before, so the first one names itself as master. Sources 7, 9
        // and 12 all get 7.
        kqalSourcei(source, AL_SYNC_MASTER, static_cast<ALint>(sources.front()));
        InitNoiseFromRequest(voice, request);
        voice->decoded = request.asset->NeedsDecoding();
        voice->active = true;
        track.voice = voice;
        track.instanceId = voice->soundInstanceId;
        if (voice->decoded)
        {
            AudioEngineState::Get()->AddDecodingTask(new DecodingTask(request.asset, voice));
        }
        else
        {
            kqalBufferSetName(static_cast<ALuint>(request.asset->buffer), request.asset->name.c_str());
            AUDIO_CHECK_AL("Setting source buffer name");
        }
        if (BufferEventChannel* events = Audio_GetBufferEvents())
            events->RegisterPlay(voice->sourceIndex, voice->soundInstanceId, voice->assetId);
    }
    // Starts nothing until the loop has prepared every track; starting inside the loop would let
    // early tracks sound before a later one failed.
    kqalSourcePlayv(static_cast<ALsizei>(sources.size()), sources.data());
    AUDIO_CHECK_AL("Playing sources");
    state = SyncGroup_Playing;
}

void SyncGroup::Pause()
{
    if (state != SyncGroup_Playing)
    {
        Audio_Log(2, "Error: Cannot pause a sync group that isn't playing\n");
        return;
    }
    kqalSourcePausev(static_cast<ALsizei>(sources.size()), sources.data());
    AUDIO_CHECK_AL("Pausing sources");
    state = SyncGroup_Paused;
}

void SyncGroup::Resume()
{
    if (state != SyncGroup_Paused)
    {
        Audio_Log(2, "Error: Cannot resume a sync group that isn't paused\n");
        return;
    }
    kqalSourcePlayv(static_cast<ALsizei>(sources.size()), sources.data());
    AUDIO_CHECK_AL("Playing sources");
    state = SyncGroup_Playing;
}

void SyncGroup::Stop()
{
    if (state != SyncGroup_Playing && state != SyncGroup_Paused)
    {
        Audio_Log(2, "Error: Cannot stop a sync group that isn't playing\n");
        return;
    }
    for (const Track& track : tracks) MarkNoiseStopped(track.voice);
    // A source the fade leaves alone (already stopped) counts as stopped.
    std::unique_ptr<bool[]> flags(new bool[sources.size() + 1]);
    for (size_t i = 0; i <= sources.size(); ++i) flags[i] = true;
    kqalSourceStopFadev(static_cast<ALsizei>(sources.size()), sources.data(), flags.get());
    AUDIO_CHECK_AL("Fading sources");
    bool all = true;
    // Voices whose source stopped at once are released here, while the fading ones keep theirs.
    // With flags {true, false} the first voice is released and the group goes to Stopping; with
    // {true, true} it resets straight away.
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        stoppedNow[i] = i < sources.size() && flags[i] ? 1 : 0;
        if (stoppedNow[i] != 0 && tracks[i].voice != nullptr)
            Audio_ReleaseNoise(tracks[i].voice);
        all = all && stoppedNow[i] != 0;
    }
    if (all)
        ResetTracks();
    else
        state = SyncGroup_Stopping;
}

void SyncGroup::ForceStop()
{
    if (state == SyncGroup_Stopped)
    {
        Audio_Log(2, "Error: Cannot force stop a sync group that is already stopped\n");
        return;
    }
    StopTracksAtOnce(state != SyncGroup_Stopping);
}

float SyncGroup::GetPlaybackPosition() const
{
    if ((state != SyncGroup_Playing && state != SyncGroup_Paused) || sources.empty()) return 0.0f;
    float seconds = 0.0f;
    // The first source is the sync master, so its offset stands for the whole group.
    kqalGetSourcef(sources.front(), AL_SEC_OFFSET, &seconds);
    AUDIO_CHECK_AL("Getting source offset");
    return seconds;
}

void SyncGroup::Update()
{
    if (state == SyncGroup_Stopped) return;
    // Covers a natural end as well as a finished fade. One live track is enough to keep the group
    // in its present state.
    if (!AnyTrackLive()) ResetTracks();
}
