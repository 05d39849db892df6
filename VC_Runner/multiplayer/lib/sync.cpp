#include "multiplayer/lib/sync.h"

#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/lib/rollback_log.h"

namespace
{
// The arithmetic shift of a 32-bit sum taken as signed.
uint32_t SyncChecksumHigh(uint32_t sum)
{
    return static_cast<uint32_t>(static_cast<int32_t>(sum) >> 16);
}

// The little-endian signed word at p, widened with its sign, modulo 2^32.
uint32_t SyncChecksumWord(const uint8_t* p)
{
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)))));
}
} // namespace

// The sums are kept modulo 2^32, which is what signed 32-bit sums give on a two's-complement machine
// without the overflow that C++ leaves undefined. Eight words w_0..w_7 at a time add Σw_j to sum1
// and 8·sum1 + Σ(8-j)·w_j to sum2, the same as one word after the other, with an eighth of the
// dependent additions.
uint32_t Sync_Checksum(const uint8_t* bytes, int32_t size)
{
    uint32_t sum1 = 0xFFFF;
    uint32_t sum2 = 0xFFFF;
    int32_t words = size > 0 ? size / 2 : 0;
    const uint8_t* p = bytes;
    while (words > 0)
    {
        const int32_t block = words < 360 ? words : 360;
        words -= block;
        int32_t k = 0;
        for (; k + 8 <= block; k += 8, p += 16)
        {
            uint32_t plain = 0;
            uint32_t weighted = 0;
            for (uint32_t j = 0; j < 8; ++j)
            {
                const uint32_t w = SyncChecksumWord(p + 2 * j);
                plain += w;
                weighted += (8 - j) * w;
            }
            sum2 += 8 * sum1 + weighted;
            sum1 += plain;
        }
        for (; k < block; ++k, p += 2)
        {
            sum1 += SyncChecksumWord(p);
            sum2 += sum1;
        }
        sum1 = (sum1 & 0xFFFF) + SyncChecksumHigh(sum1);
        sum2 = (sum2 & 0xFFFF) + SyncChecksumHigh(sum2);
    }
    if (size > 0 && (size & 1) != 0)
    {
        sum1 += bytes[size - 1];
        sum2 += sum1;
    }
    const uint32_t low = (sum1 & 0xFFFF) + SyncChecksumHigh(sum1);
    const uint32_t high = ((sum2 & 0xFFFF) + SyncChecksumHigh(sum2)) & 0xFFFF;
    return (high << 16) | low;
}

Sync::~Sync()
{
    for (SavedFrame& entry : m_ring)
    {
        if (m_callbacks == nullptr) break;
        if (entry.state != nullptr) m_callbacks->FreeBuffer(entry.state);
        if (entry.ids != nullptr) m_callbacks->FreeBuffer(entry.ids);
        entry = SavedFrame{};
    }
}

void Sync::Init(const SyncConfig& config)
{
    m_config = config;
    m_callbacks = config.callbacks;
    frameCount = 0;
    maxPredictionFrames = config.predictionFrames;
    CreateQueues();
}

void Sync::CreateQueues()
{
    m_queues.clear();
    for (int32_t i = 0; i < m_config.numPlayers; ++i)
    {
        m_queues.push_back(std::make_unique<InputQueue>(4));
        m_queues.back()->Init(i, m_config.inputSize);
    }
}

void Sync::SaveCurrentFrame()
{
    SavedFrame& entry = m_ring[frameCount % SYNC_RING_SIZE];
    if (entry.state != nullptr)
    {
        m_callbacks->FreeBuffer(entry.state);
        entry.state = nullptr;
        entry.size = 0;
    }
    if (entry.ids != nullptr)
    {
        m_callbacks->FreeBuffer(entry.ids);
        entry.ids = nullptr;
        entry.idsSize = 0;
    }
    entry.frame = frameCount;
    m_callbacks->SaveGameState(&entry.state, &entry.size, &entry.ids, &entry.idsSize);
    entry.checksum = static_cast<int32_t>(Sync_Checksum(entry.state, entry.state != nullptr ? entry.size : 0));
    RollbackLib_Log("=== Saved frame info %d (size: %d  checksum: %08x).\n", entry.frame, entry.size,
                    static_cast<uint32_t>(entry.checksum));
    lastSavedFrame = frameCount;
}

void Sync::IncrementFrame()
{
    frameCount += 1;
    SaveCurrentFrame();
}

void Sync::LoadFrame(int32_t frame)
{
    const SavedFrame* state = &m_ring[(frame >= 0 ? frame : 0) % SYNC_RING_SIZE];
    ROLLBACK_ASSERT(state->frame == frame, "state->frame == frame");
    RollbackLib_Log("=== Loading frame info %d (size: %d  checksum: %08x).\n", frame, state->size,
                    static_cast<uint32_t>(state->checksum));
    ROLLBACK_ASSERT(state->state != nullptr && state->size > 0, "state->state && state->state_size");
    m_callbacks->LoadGameState(state->state, state->size, state->ids, state->idsSize);
    frameCount = frame;
    lastSavedFrame = frame;
}

const SavedFrame& Sync::GetLastSavedFrame() const
{
    return m_ring[(lastSavedFrame >= 0 ? lastSavedFrame : 0) % SYNC_RING_SIZE];
}
