// A session back end for tests: it wraps the back end the game was created with (single player or
// sync test) and forwards every request to it, and its poll, after the wrapped back end's own,
// hands the events a test queued to the callbacks one by one, so that codes only a networked
// session would produce reach the manager without sockets.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "multiplayer/lib/rollback_session.h"

class RollbackScriptedBackend : public RollbackBackend
{
  public:
    RollbackScriptedBackend(RollbackCallbacks* callbacks, std::unique_ptr<RollbackBackend> inner);

    // Installs a scripted back end around the session's present one; null when there is none.
    static RollbackScriptedBackend* Install(RollbackSession* session, RollbackCallbacks* callbacks);

    // Posted at the next poll, in order.
    std::deque<RollbackEvent> pending;
    int32_t polls = 0;
    // Called on every AdvanceFrame before it is forwarded (also the nested one of a replay).
    std::function<void()> beforeAdvance;
    // Not 0: SyncOnFrame answers it without asking the wrapped back end.
    int32_t syncOnFrameRefusal = 0;

    int32_t DoPoll() override;
    int32_t AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) override;
    int32_t SyncInput(uint8_t* out, int32_t length, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetFrameDelay(int32_t frames) override;
    int32_t SetRandomInput(bool on) override;
    int32_t SyncOnFrame(int32_t frame) override;
    int32_t Start() override;
    int32_t Chat(const char* text, int32_t recipient) override;
    int32_t SetPreferences(const uint8_t* bytes, uint32_t length) override;
    int32_t SetPlayerPreferences(const uint8_t* bytes, uint32_t length, int32_t player) override;
    int32_t SetExtraLatency(int32_t frames) override;
    int32_t GetConfirmedFrame() override;
    void GetStats(RollbackStats* stats) override;

  private:
    std::unique_ptr<RollbackBackend> m_inner;
};

// Event records by their fields.
RollbackEvent RollbackScripted_Numbers(int32_t code, int32_t first = 0, int32_t second = 0, int32_t third = 0);
RollbackEvent RollbackScripted_Text(int32_t code, const char* text);
