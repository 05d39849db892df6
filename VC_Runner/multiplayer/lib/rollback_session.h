// The rollback session: the holder RollbackSession, which owns one back end behind RollbackBackend
// and forwards requests to it, the event record the back ends hand to the callbacks, and the two
// back ends of this system, the single-player RollbackLocalBackend and the sync test
// RollbackSyncTestBackend, which plays every frame a second time from the saved state of the frame
// before and compares checksums. Every operation answers a ROLLBACK_* result code. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "multiplayer/lib/game_input.h"
#include "multiplayer/lib/sync.h"

class RollbackCallbacks;

constexpr int32_t ROLLBACK_OK = 0;
constexpr int32_t ROLLBACK_NO_BACKEND = 1;
constexpr int32_t ROLLBACK_PLAYER_OUT_OF_RANGE = 3;
constexpr int32_t ROLLBACK_NOT_SUPPORTED = 5;
constexpr int32_t ROLLBACK_NOT_RUNNING = 6;
constexpr int32_t ROLLBACK_NOT_ALLOWED = 11;
constexpr int32_t ROLLBACK_PREFERENCES_TOO_LONG = 14;

constexpr int32_t ROLLBACK_PREFERENCES_MAX = 800;
constexpr int32_t ROLLBACK_CHAT_MAX = 128;
constexpr int32_t ROLLBACK_ERROR_TEXT_MAX = 256;

// The session event codes (1000 to 1016) the back ends of this system produce.
constexpr int32_t ROLLBACK_EVENT_RUNNING = 1003;
constexpr int32_t ROLLBACK_EVENT_CHAT = 1013;
constexpr int32_t ROLLBACK_EVENT_PREFERENCES = 1014;

struct RollbackPlayerDesc
{
    int32_t type = 0;
    int32_t playerNumber = 0;
};

// A session event; lives on the poster's stack for the duration of the OnEvent call. The fields
// after the code depend on it.
struct RollbackEvent
{
    int32_t code = 0;
    union
    {
        struct
        {
            int32_t first;
            int32_t second;
            int32_t third;
        } numbers;
        struct
        {
            int32_t sender;
            int32_t recipient;
            char text[ROLLBACK_CHAT_MAX + 1];
        } chat;
        struct
        {
            int32_t player;
            int32_t length;
            uint8_t bytes[ROLLBACK_PREFERENCES_MAX];
        } preferences;
        struct
        {
            uint8_t unused;
            char text[ROLLBACK_ERROR_TEXT_MAX + 1];
        } error1011;
        struct
        {
            char text[ROLLBACK_ERROR_TEXT_MAX + 1];
        } error1012;
    };
    RollbackEvent() : numbers{0, 0, 0} {}
};

// The statistics record Poll hands to GetStats.
struct RollbackStats
{
    int32_t stateBytes = 0;
    int32_t instanceCount = 0;
};

class RollbackBackend
{
  public:
    virtual ~RollbackBackend() = default;
    virtual int32_t DoPoll() = 0;
    virtual int32_t AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle) = 0;
    virtual int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) = 0;
    virtual int32_t SyncInput(uint8_t* out, int32_t length, int32_t* disconnectFlags) = 0;
    virtual int32_t AdvanceFrame() = 0;
    virtual int32_t SetFrameDelay(int32_t) { return Unsupported(); }
    virtual int32_t SetRandomInput(bool) { return Unsupported(); }
    virtual int32_t SyncOnFrame(int32_t) { return ROLLBACK_OK; }
    virtual int32_t Start() = 0;
    virtual int32_t Chat(const char* text, int32_t recipient);
    virtual int32_t SetPreferences(const uint8_t* bytes, uint32_t length);
    virtual int32_t SetPlayerPreferences(const uint8_t*, uint32_t, int32_t) { return Unsupported(); }
    virtual int32_t SetExtraLatency(int32_t) { return Unsupported(); }
    virtual int32_t GetConfirmedFrame() = 0;
    virtual void GetStats(RollbackStats*) {}

  protected:
    RollbackBackend(RollbackCallbacks* callbacks, bool manualStart, bool usePreferences)
        : m_callbacks(callbacks), m_manualStart(manualStart), m_usePreferences(usePreferences)
    {
    }
    // The one answer of every operation this back end does not support.
    static int32_t Unsupported() { return ROLLBACK_NOT_SUPPORTED; }
    // Posts 1003 and sets running when not running and allowed to (no manual start and no
    // preferences, or Start succeeded).
    void PollStart();
    int32_t StartGame();
    // The checks of SetPreferences, then 1014 for `player`.
    int32_t PostPreferences(const uint8_t* bytes, uint32_t length, int32_t player);

    RollbackCallbacks* m_callbacks;
    bool m_running = false;
    bool m_manualStart;
    bool m_usePreferences;
    bool m_preferencesSet = false;
    bool m_started = false;
};

class RollbackLocalBackend : public RollbackBackend
{
  public:
    RollbackLocalBackend(RollbackCallbacks* callbacks, bool manualStart, bool usePreferences);
    int32_t DoPoll() override;
    int32_t AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) override;
    int32_t SyncInput(uint8_t* out, int32_t length, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t Start() override;
    int32_t GetConfirmedFrame() override { return m_frame; }

  private:
    int32_t m_frame = -1;
    GameInput m_input;
};

class RollbackSyncTestBackend : public RollbackBackend
{
  public:
    RollbackSyncTestBackend(RollbackCallbacks* callbacks, int32_t numPlayers, int32_t inputSize, bool manualStart,
                            bool usePreferences);
    ~RollbackSyncTestBackend() override;
    int32_t DoPoll() override;
    int32_t AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) override;
    int32_t SyncInput(uint8_t* out, int32_t length, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetRandomInput(bool on) override;
    int32_t SyncOnFrame(int32_t) override;
    int32_t Start() override;
    int32_t SetPlayerPreferences(const uint8_t* bytes, uint32_t length, int32_t player) override;
    int32_t GetConfirmedFrame() override;

    const Sync& FrameKeeper() const { return m_sync; }
    bool RollingBack() const { return m_rollingBack; }
    int32_t LastVerifiedFrame() const { return m_lastVerifiedFrame; }

  private:
    Sync m_sync;
    int32_t m_numPlayers;
    int32_t m_inputSize;
    int32_t m_lastVerifiedFrame = 0;
    int32_t m_skipFrame = -1;
    bool m_rollingBack = false;
    bool m_randomInput = true;
    std::vector<GameInput> m_currentInputs;
    std::vector<GameInput> m_lastInputs;
    int32_t m_keptFrame = 0;
    int32_t m_keptChecksum = 0;
    std::vector<GameInput> m_keptInputs;
};

class RollbackSession
{
  public:
    RollbackSession() = default;
    int32_t StartLocal(RollbackCallbacks* callbacks, bool manualStart, bool usePreferences);
    int32_t StartSyncTest(RollbackCallbacks* callbacks, const char* gameName, int32_t numPlayers, int32_t inputSize,
                          bool manualStart, bool usePreferences);
    // Installs a back end made by a test in place of the present one, which it hands back (null
    // when there was none).
    std::unique_ptr<RollbackBackend> StartTest(std::unique_ptr<RollbackBackend> backend);
    // DoPoll, then GetStats with the statistics record.
    int32_t Poll();
    int32_t AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle);
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length);
    int32_t SyncInput(uint8_t* out, int32_t length, int32_t* disconnectFlags);
    int32_t AdvanceFrame();
    int32_t SetFrameDelay(int32_t frames);
    int32_t SetRandomInput(bool on);
    int32_t SyncOnFrame(int32_t frame);
    int32_t Start();
    int32_t Chat(const char* text, int32_t recipient);
    int32_t SetPreferences(const uint8_t* bytes, uint32_t length);
    int32_t SetPlayerPreferences(const uint8_t* bytes, uint32_t length, int32_t player);
    int32_t SetExtraLatency(int32_t frames);
    // -1 without a back end.
    int32_t GetConfirmedFrame();

    RollbackBackend* Backend() const { return m_backend.get(); }
    RollbackStats stats;

  private:
    std::unique_ptr<RollbackBackend> m_backend;
};
