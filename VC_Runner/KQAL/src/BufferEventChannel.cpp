/*
 * Pairs the stops of a source with the plays registered for it and queues the results as events. A
 * play waits in its source's list in starting order, a stop adds the source to the finished list,
 * and Drain matches each such entry with the oldest waiting play. A play must be registered before
 * its stop arrives, because a stop with no unmatched play is dropped. One mutex guards all three
 * containers.
 */
#include "BufferEventChannel.h"

#include "Audio_Main.h"

#include <algorithm>

namespace
{
BufferEventChannel* g_bufferEvents = nullptr;
} // namespace

BufferEventChannel::BufferEventChannel() : m_mutex(Audio_MutexCreate()) {}

BufferEventChannel::~BufferEventChannel()
{
    Audio_MutexDestroy(m_mutex);
}

size_t BufferEventChannel::FinishedCount(uint32_t source) const
{
    // Counts the stops not yet drained; the caller must already hold the mutex.
    return static_cast<size_t>(std::count(m_finished.begin(), m_finished.end(), source));
}

void BufferEventChannel::RegisterPlay(int32_t voiceIndex, int32_t instanceId, int32_t assetId)
{
    const uint32_t source = Audio_SourceName(voiceIndex);
    if (source == 0) return;
    AudioLock lock(m_mutex);
    m_plays[source].push_back({instanceId, assetId, false});
}

void BufferEventChannel::MarkStopped(int32_t voiceIndex)
{
    const uint32_t source = Audio_SourceName(voiceIndex);
    if (source == 0) return;
    AudioLock lock(m_mutex);
    auto it = m_plays.find(source);
    // With one play registered, the first stop finds 0 finishes and is taken; a second report of
    // it finds 1 and is ignored.
    if (it == m_plays.end() || FinishedCount(source) >= it->second.size()) return;
    it->second.back().wasStopped = true;
    m_finished.push_back(source);
}

void BufferEventChannel::ReportStoppedSources(const uint32_t* ids, int count)
{
    AudioLock lock(m_mutex);
    for (int i = 0; i < count; ++i)
    {
        auto it = m_plays.find(ids[i]);
        if (it != m_plays.end() && FinishedCount(ids[i]) < it->second.size()) m_finished.push_back(ids[i]);
    }
}

void BufferEventChannel::Drain()
{
    AudioLock lock(m_mutex);
    while (!m_finished.empty())
    {
        const uint32_t source = m_finished.front();
        m_finished.pop_front();
        auto it = m_plays.find(source);
        if (it == m_plays.end() || it->second.empty()) continue;
        m_events.push_back(it->second.front());
        it->second.pop_front();
        // Dropping the empty list keeps only sources with waiting plays in the map.
        if (it->second.empty()) m_plays.erase(it);
    }
}

void BufferEventChannel::Reset()
{
    AudioLock lock(m_mutex);
    for (auto& [source, records] : m_plays)
    {
        for (PlayRecord record : records)
        {
            record.wasStopped = true;
            m_events.push_back(record);
        }
    }
    m_plays.clear();
    // Stops not yet drained belong to plays just turned into events; left here, they could end
    // later plays on the same source.
    m_finished.clear();
}

bool BufferEventChannel::PopEvent(PlayRecord* out)
{
    AudioLock lock(m_mutex);
    if (m_events.empty()) return false;
    *out = m_events.front();
    m_events.pop_front();
    return true;
}

BufferEventChannel* Audio_GetBufferEvents()
{
    return g_bufferEvents;
}

void Audio_CreateBufferEvents()
{
    if (g_bufferEvents == nullptr) g_bufferEvents = new BufferEventChannel();
}

void Audio_DestroyBufferEvents()
{
    delete g_bufferEvents;
    // The null lets a later create call build a new channel.
    g_bufferEvents = nullptr;
}
