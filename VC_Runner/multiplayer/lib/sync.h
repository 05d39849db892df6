// The frame keeper of the rollback library: a ring of the 22 newest saved game states with their
// Fletcher-32 checksums, the frame count, and one input queue per configured player. It asks the
// callbacks to save, load and free states and never looks inside them. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "multiplayer/lib/game_input.h"

class RollbackCallbacks;

constexpr int32_t SYNC_RING_SIZE = 22;

// The Fletcher-32 variant over little-endian signed 16-bit words (blocks of 360), with an odd last
// byte added unsigned.
uint32_t Sync_Checksum(const uint8_t* bytes, int32_t size);

struct SyncConfig
{
    RollbackCallbacks* callbacks = nullptr;
    int32_t predictionFrames = 0;
    int32_t numPlayers = 0;
    int32_t inputSize = 0;
};

struct SavedFrame
{
    uint8_t* state = nullptr;
    int32_t size = 0;
    int32_t* ids = nullptr;
    int32_t idsSize = 0;
    int32_t frame = 0;
    int32_t checksum = 0;
};

class Sync
{
  public:
    Sync() = default;
    // Frees every saved state and id list through the callbacks.
    ~Sync();
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    void Init(const SyncConfig& config);
    void CreateQueues();
    // Saves the current game state as the frame count's entry (freeing what the entry held).
    void SaveCurrentFrame();
    // The frame count plus one, then saved.
    void IncrementFrame();
    // Restores frame F from the ring (the assertion fails when the ring no longer holds it); the
    // frame count and the last saved frame become F.
    void LoadFrame(int32_t frame);
    const SavedFrame& GetLastSavedFrame() const;
    // Moves the arrays saved as `frame` out of the ring (none when the ring holds another frame
    // there): the entry keeps its frame and checksum, and the next save of that frame makes new
    // arrays instead of freeing these. A check that keeps a frame's state while it saves the frame
    // again takes it so rather than copying it.
    SavedFrame TakeFrame(int32_t frame);
    // Ends a TakeFrame: the arrays go back into their entry while it still holds their frame with no
    // arrays (the frame was not saved again), else they are freed through the callbacks.
    void ReturnFrame(const SavedFrame& taken);
    // While set, a save of the frame of `earlier` whose bytes are those of `earlier` takes its
    // checksum instead of summing them again (a check that replays a frame it saved expects the same
    // state); null ends it. The caller keeps `earlier` alive while it is set.
    void ExpectFrame(const SavedFrame* earlier) { m_expected = earlier; }
    const SavedFrame& Entry(int32_t index) const { return m_ring[index]; }

    int32_t frameCount = 0;
    int32_t lastSavedFrame = -1;
    int32_t maxPredictionFrames = 0;

  private:
    RollbackCallbacks* m_callbacks = nullptr;
    SyncConfig m_config;
    SavedFrame m_ring[SYNC_RING_SIZE];
    const SavedFrame* m_expected = nullptr;
    std::vector<std::unique_ptr<InputQueue>> m_queues;
};
