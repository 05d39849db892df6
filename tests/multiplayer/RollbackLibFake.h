// Callbacks over a tiny fake world for the rollback library's tests: the saved state is the world's
// bytes, a frame steps the world from the synchronised inputs, and every free, event, log and diff
// call is recorded.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/lib/rollback_session.h"

namespace rollbacklib
{
struct RecordedEvent
{
    int32_t code = 0;
    int32_t first = 0;
    int32_t second = 0;
    std::vector<uint8_t> bytes;
    std::string text;
};

class FakeCallbacks : public RollbackCallbacks
{
  public:
    // The saved world: the frames stepped and one byte per player summed from the inputs.
    std::vector<uint8_t> world = std::vector<uint8_t>(8, 0);
    // Not part of the saved state: a step that copies it into the world is not deterministic.
    int32_t unsaved = 0;
    bool copyUnsaved = false;
    RollbackSession* session = nullptr;
    int32_t numPlayers = 1;
    int32_t inputSize = 1;
    std::vector<std::vector<uint8_t>> steppedInputs;
    std::vector<void*> freed;
    std::vector<RecordedEvent> events;
    std::vector<std::string> logged;
    int32_t diffs = 0;
    // The two states of the last desync report.
    std::vector<uint8_t> diffedBase;
    std::vector<uint8_t> diffedRollback;
    // Off: a replay asked for runs no step (as a step that returns early).
    bool replaySteps = true;
    int32_t saves = 0;
    int32_t loads = 0;

    bool SaveGameState(uint8_t** blob, int32_t* blobLength, int32_t** ids, int32_t* idsLength) override
    {
        ++saves;
        *blob = AllocateBuffer(static_cast<uint32_t>(world.size()));
        std::memcpy(*blob, world.data(), world.size());
        *blobLength = static_cast<int32_t>(world.size());
        *ids = reinterpret_cast<int32_t*>(AllocateBuffer(4));
        *idsLength = 4;
        return true;
    }
    bool LoadGameState(const uint8_t* blob, int32_t length, const int32_t*, int32_t) override
    {
        ++loads;
        world.assign(blob, blob + length);
        return true;
    }
    void FreeBuffer(void* array) override
    {
        freed.push_back(array);
        RollbackCallbacks::FreeBuffer(array);
    }
    int32_t LogGameState(const char* name, const uint8_t*, int32_t) override
    {
        logged.emplace_back(name);
        return 0;
    }
    bool DiffStates(const uint8_t* base, int32_t baseLength, const uint8_t* rollback, int32_t rollbackLength) override
    {
        ++diffs;
        diffedBase.assign(base, base + baseLength);
        diffedRollback.assign(rollback, rollback + rollbackLength);
        return true;
    }
    bool OnEvent(const RollbackEvent* event) override
    {
        RecordedEvent e;
        e.code = event->code;
        if (event->code == ROLLBACK_EVENT_PREFERENCES)
        {
            e.first = event->preferences.player;
            e.second = event->preferences.length;
            e.bytes.assign(event->preferences.bytes, event->preferences.bytes + event->preferences.length);
        }
        else if (event->code == ROLLBACK_EVENT_CHAT)
        {
            e.first = event->chat.sender;
            e.second = event->chat.recipient;
            e.text = event->chat.text;
        }
        events.push_back(e);
        return true;
    }
    // One step of the world with the synchronised inputs, as the manager does it.
    void Step()
    {
        std::vector<uint8_t> inputs(static_cast<size_t>(numPlayers * inputSize), 0);
        int32_t flags = -1;
        session->SyncInput(inputs.data(), static_cast<int32_t>(inputs.size()), &flags);
        steppedInputs.push_back(inputs);
        world[0] = static_cast<uint8_t>(world[0] + 1);
        for (int32_t p = 0; p < numPlayers && p + 1 < static_cast<int32_t>(world.size()); ++p)
            world[static_cast<size_t>(p + 1)] =
                static_cast<uint8_t>(world[static_cast<size_t>(p + 1)] + inputs[static_cast<size_t>(p * inputSize)]);
        ++unsaved;
        if (copyUnsaved) world[7] = static_cast<uint8_t>(unsaved);
        session->AdvanceFrame();
    }
    bool AdvanceFrame(int32_t) override
    {
        if (replaySteps) Step();
        return true;
    }
};
} // namespace rollbacklib
