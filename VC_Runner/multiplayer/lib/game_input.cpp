/*
 * Puts input records and a player's queue into their starting state. The queue's constructor and
 * Init both end in ResetInputs, which passes GameInput::Init no bytes, so every slot and the
 * prediction get the given size and zeroed bits.
 */
#include "multiplayer/lib/game_input.h"

#include <cstring>

#include "multiplayer/lib/rollback_log.h"

void GameInput::Init(const uint8_t* bytes, int32_t newSize)
{
    ROLLBACK_ASSERT(newSize != 0, "new_size");
    ROLLBACK_ASSERT(newSize > 0 && newSize <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS,
                    "new_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS");
    const int32_t copied = newSize;
    frame = -1;
    secondFrame = -1;
    size = copied;
    // Clears the whole array, so a 4-byte input leaves bytes 4 to 29 zero.
    std::memset(bits, 0, sizeof(bits));
    if (bytes != nullptr) std::memcpy(bits, bytes, static_cast<size_t>(copied));
}

InputQueue::InputQueue(int32_t inputSize)
{
    ResetInputs(inputSize);
}

void InputQueue::Init(int32_t newId, int32_t inputSize)
{
    id = newId;
    ResetInputs(inputSize);
}

void InputQueue::ResetInputs(int32_t inputSize)
{
    firstFrame = true;
    for (int32_t& field : bookkeeping) field = -1;
    pendingCount = 0;
    pendingFlag = false;
    prediction.Init(nullptr, inputSize);
    for (GameInput& input : inputs)
    {
        input = GameInput{};
        input.Init(nullptr, inputSize);
    }
}
