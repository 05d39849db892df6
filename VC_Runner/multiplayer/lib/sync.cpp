#include "multiplayer/lib/sync.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The sum of the four lanes, modulo 2^32.
uint32_t SyncChecksumLanes(__m128i v)
{
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

// The groups of eight words of one block, four lanes at a time: each group c adds
// 8·sum1(before c) + Σ(8-j)·w_j to sum2 and Σw_j to sum1. The words are signed and little-endian,
// as the multiply-add of signed 16-bit lanes reads them; every lane sum wraps modulo 2^32 as the
// scalar sums do. `groups` groups from p; the sums are updated in place.
void SyncChecksumGroups(const uint8_t* p, int32_t groups, uint32_t& sum1, uint32_t& sum2)
{
    const __m128i weights = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    const __m128i ones = _mm_set1_epi16(1);
    __m128i plain = _mm_setzero_si128();    // Σw so far, by lane
    __m128i before = _mm_setzero_si128();   // Σ over groups of the Σw before each, by lane
    __m128i weighted = _mm_setzero_si128(); // Σ(8-j)·w_j, by lane
    int32_t c = 0;
    // Two groups a step, each running sum taking one addition of the pair's parts: the second
    // group's "before" is the first's plus the first group's own sum.
    for (; c + 2 <= groups; c += 2, p += 32)
    {
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i s0 = _mm_madd_epi16(w0, ones);
        const __m128i s1 = _mm_madd_epi16(w1, ones);
        before = _mm_add_epi32(before, _mm_add_epi32(_mm_add_epi32(plain, plain), s0));
        plain = _mm_add_epi32(plain, _mm_add_epi32(s0, s1));
        weighted = _mm_add_epi32(weighted, _mm_add_epi32(_mm_madd_epi16(w0, weights), _mm_madd_epi16(w1, weights)));
    }
    for (; c < groups; ++c, p += 16)
    {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        before = _mm_add_epi32(before, plain);
        plain = _mm_add_epi32(plain, _mm_madd_epi16(w, ones));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(w, weights));
    }
    sum2 += 8u * static_cast<uint32_t>(groups) * sum1 + 8u * SyncChecksumLanes(before) + SyncChecksumLanes(weighted);
    sum1 += SyncChecksumLanes(plain);
}
#endif
} // namespace

// The sums are kept modulo 2^32, which is what signed 32-bit sums give on a two's-complement machine
// without the overflow that C++ leaves undefined. Eight words w_0..w_7 at a time add Σw_j to sum1
// and 8·sum1 + Σ(8-j)·w_j to sum2, the same as one word after the other, with an eighth of the
// dependent additions; with SSE2 the groups of a block go through the vector lanes together.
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
#if defined(__SSE2__)
        SyncChecksumGroups(p, block / 8, sum1, sum2);
        k = block / 8 * 8;
        p += 2 * k;
#endif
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
    const SavedFrame* expected = m_expected;
    if (expected != nullptr && expected->frame == entry.frame && expected->state != nullptr &&
        entry.state != nullptr && expected->size == entry.size && entry.size > 0 &&
        std::memcmp(expected->state, entry.state, static_cast<size_t>(entry.size)) == 0)
        entry.checksum = expected->checksum;
    else
        entry.checksum =
            static_cast<int32_t>(Sync_Checksum(entry.state, entry.state != nullptr ? entry.size : 0));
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

SavedFrame Sync::TakeFrame(int32_t frame)
{
    SavedFrame& entry = m_ring[(frame >= 0 ? frame : 0) % SYNC_RING_SIZE];
    if (entry.frame != frame) return SavedFrame{};
    SavedFrame taken = entry;
    entry.state = nullptr;
    entry.size = 0;
    entry.ids = nullptr;
    entry.idsSize = 0;
    return taken;
}

void Sync::ReturnFrame(const SavedFrame& taken)
{
    if (taken.state == nullptr && taken.ids == nullptr) return;
    SavedFrame& entry = m_ring[(taken.frame >= 0 ? taken.frame : 0) % SYNC_RING_SIZE];
    if (entry.frame == taken.frame && entry.state == nullptr && entry.ids == nullptr)
    {
        entry = taken;
        return;
    }
    if (taken.state != nullptr) m_callbacks->FreeBuffer(taken.state);
    if (taken.ids != nullptr) m_callbacks->FreeBuffer(taken.ids);
}
