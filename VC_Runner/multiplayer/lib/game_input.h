// One player's input of one frame (GameInput, at most 30 bytes) and a player's queue of inputs
// (InputQueue). Main thread.
#pragma once

#include <cstdint>

constexpr int32_t GAMEINPUT_MAX_BYTES = 15;
constexpr int32_t GAMEINPUT_MAX_PLAYERS = 2;
// The input bytes of one GameInput (30); no player's input may be longer.
constexpr int32_t GAMEINPUT_BITS_BYTES = GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS;

struct GameInput
{
    int32_t frame = -1;
    int32_t secondFrame = -1;
    int32_t size = 0;
    uint8_t bits[GAMEINPUT_BITS_BYTES] = {};

    // Frame fields -1, the bits zeroed, then the first `newSize` bytes copied from `bytes` when
    // given. A size of 0 or above 30 fails the library's assertion.
    void Init(const uint8_t* bytes, int32_t newSize);
};

constexpr int32_t INPUTQUEUE_LENGTH = 128;

class InputQueue
{
  public:
    explicit InputQueue(int32_t inputSize);
    ~InputQueue() = default;

    // The player index, first frame set, the bookkeeping reset and every input initialised.
    void Init(int32_t id, int32_t inputSize);

    int32_t id = -1;
    bool firstFrame = false;
    int32_t bookkeeping[7] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t pendingCount = 0;
    bool pendingFlag = false;
    GameInput inputs[INPUTQUEUE_LENGTH];
    GameInput prediction;

  private:
    void ResetInputs(int32_t inputSize);
};
