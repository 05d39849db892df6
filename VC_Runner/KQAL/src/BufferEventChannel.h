// The hand-over of ended plays from the device layer (the mixing thread among it) to the tick,
// which turns them into end-of-playback events. Every play is registered by its source; one stop
// of a source yields exactly one finish per registered play, whether the API stopped it, the
// device stopped it, or both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

struct PlayRecord
{
    int32_t soundInstanceId;
    int32_t assetId;
    bool wasStopped;
};

class BufferEventChannel
{
  public:
    BufferEventChannel();
    ~BufferEventChannel();
    BufferEventChannel(const BufferEventChannel&) = delete;
    BufferEventChannel& operator=(const BufferEventChannel&) = delete;

    // By voice index (its device source through the source-name array); nothing while the voices
    // have no sources.
    void RegisterPlay(int32_t voiceIndex, int32_t instanceId, int32_t assetId);
    void MarkStopped(int32_t voiceIndex);
    // The post-mix step's stopped source ids (mixing thread, context mutex held).
    void ReportStoppedSources(const uint32_t* ids, int count);
    // Moves every finished play into the event queue (tick).
    void Drain();
    // Every registered play becomes an event with was-stopped set (voice-count change).
    void Reset();
    // The oldest event; false when there is none.
    bool PopEvent(PlayRecord* out);

  private:
    size_t FinishedCount(uint32_t source) const;

    std::map<uint32_t, std::deque<PlayRecord>> m_plays;
    std::deque<uint32_t> m_finished;
    std::deque<PlayRecord> m_events;
    void* m_mutex;
};

// The channel of the running library (null outside KQAL_Init .. KQAL_Quit).
BufferEventChannel* Audio_GetBufferEvents();
void Audio_CreateBufferEvents();
void Audio_DestroyBufferEvents();
