// A set of tracks that start, pause, resume and stop together, sample-aligned through the device
// layer's sync masters: every track's source follows the first track's.
#pragma once

#include <cstdint>
#include <vector>

struct AudioNoise;

enum SyncGroupState : int32_t
{
    SyncGroup_Stopped = 0,
    SyncGroup_Playing = 1,
    SyncGroup_Paused = 2,
    SyncGroup_Stopping = 3,
};

class SyncGroup
{
  public:
    explicit SyncGroup(int32_t loopFlag) : loop(loopFlag) {}
    // A group that still sounds is force-stopped first.
    ~SyncGroup();
    SyncGroup(const SyncGroup&) = delete;
    SyncGroup& operator=(const SyncGroup&) = delete;

    void AddTrack(int32_t assetId);
    void Play();
    void Pause();
    void Resume();
    // Fades every track out; state 3 until the fading sources have stopped.
    void Stop();
    void ForceStop();
    float GetPlaybackPosition() const;
    int32_t GetState() const { return state; }
    int32_t GetTrackCount() const { return static_cast<int32_t>(tracks.size()); }
    // The tick's end detection.
    void Update();

    struct Track
    {
        int32_t assetId;
        AudioNoise* voice;
        int32_t instanceId;
    };
    std::vector<Track> tracks;
    std::vector<uint32_t> sources;
    std::vector<uint8_t> stoppedNow;
    int32_t state = SyncGroup_Stopped;
    int32_t loop;

  private:
    // Tracks back to {asset, none, -1}, bytes cleared, sources emptied, state stopped.
    void ResetTracks();
    bool AnyTrackLive() const;
    // Immediate stop of the voices of `tracks` (failed plays and ForceStop).
    void StopTracksAtOnce(bool markStopped);
};
