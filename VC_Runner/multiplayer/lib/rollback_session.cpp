/*
 * Runs a rollback game through one of two back ends, held by RollbackSession, which forwards its
 * calls to the current one. A game begins running in a poll, and local input is refused before
 * that. Each frame then goes AddLocalInput, SyncInput, AdvanceFrame: input bits gather, are handed
 * out, and are cleared. The local back end stops there. The sync-test one also loads the last
 * verified state, has the game play the frame again with the same inputs, and compares the two
 * checksums.
 */
#include "multiplayer/lib/rollback_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/lib/rollback_platform.h"

namespace
{
// An input length that fits a GameInput's bytes (longer ones would write past it).
bool InputLengthFits(int32_t length)
{
    return length >= 0 && length <= GAMEINPUT_BITS_BYTES;
}

// Merges instead of overwriting, so several adds within a frame combine: 0x01 and then 0x04 leave
// 0x05. The bits last until AdvanceFrame clears them.
void OrInputBytes(GameInput* input, const uint8_t* bytes, int32_t length)
{
    for (int32_t i = 0; bytes != nullptr && i < length; ++i) input->bits[i] |= bytes[i];
}

// A negative player count gives an empty list instead of a huge size after the cast.
std::vector<GameInput> ZeroedInputs(int32_t count)
{
    return std::vector<GameInput>(static_cast<size_t>(std::max(count, 0)));
}
} // namespace

// ---- shared back-end behaviour ----

void RollbackBackend::PollStart()
{
    if (m_running) return;
    // With neither option set, the first poll starts the game. With a manual start or preferences,
    // polls do nothing until StartGame has set m_started.
    if ((!m_manualStart && !m_usePreferences) || m_started)
    {
        RollbackEvent event;
        event.code = ROLLBACK_EVENT_RUNNING;
        m_callbacks->OnEvent(&event);
        // Set after the callback returns, so AddLocalInput called from inside the running event
        // still gets ROLLBACK_NOT_RUNNING.
        m_running = true;
    }
}

int32_t RollbackBackend::StartGame()
{
    // When preferences are in use, at least one successful post must come before the start. The
    // start itself only sets a flag; the next poll sends the running event.
    if (m_usePreferences && !m_preferencesSet) return ROLLBACK_NOT_ALLOWED;
    m_started = true;
    return ROLLBACK_OK;
}

int32_t RollbackBackend::Chat(const char* text, int32_t recipient)
{
    RollbackEvent event;
    event.code = ROLLBACK_EVENT_CHAT;
    event.chat.sender = 0;
    event.chat.recipient = recipient;
    // The precision cuts the text to ROLLBACK_CHAT_MAX bytes, and null is sent as an empty text.
    std::snprintf(event.chat.text, sizeof(event.chat.text), "%.*s", ROLLBACK_CHAT_MAX, text != nullptr ? text : "");
    m_callbacks->OnEvent(&event);
    return ROLLBACK_OK;
}

int32_t RollbackBackend::PostPreferences(const uint8_t* bytes, uint32_t length, int32_t player)
{
    // Preferences are accepted only before the game runs, and only when the session was created
    // with them.
    if (!m_usePreferences || m_running) return ROLLBACK_NOT_ALLOWED;
    if (length > static_cast<uint32_t>(ROLLBACK_PREFERENCES_MAX)) return ROLLBACK_PREFERENCES_TOO_LONG;
    RollbackEvent event;
    event.code = ROLLBACK_EVENT_PREFERENCES;
    event.preferences.player = player;
    event.preferences.length = static_cast<int32_t>(length);
    // Zeroed first, so the bytes past the given length are the same for every receiver of the
    // event.
    std::memset(event.preferences.bytes, 0, sizeof(event.preferences.bytes));
    if (bytes != nullptr && length > 0) std::memcpy(event.preferences.bytes, bytes, length);
    // Set before the event goes out, so its handler may already call Start. One post from any
    // player is enough.
    m_preferencesSet = true;
    m_callbacks->OnEvent(&event);
    return ROLLBACK_OK;
}

int32_t RollbackBackend::SetPreferences(const uint8_t* bytes, uint32_t length)
{
    return PostPreferences(bytes, length, 0);
}

// ---- the single-player back end ----

RollbackLocalBackend::RollbackLocalBackend(RollbackCallbacks* callbacks, bool manualStart, bool usePreferences)
    : RollbackBackend(callbacks, manualStart, usePreferences)
{
}

int32_t RollbackLocalBackend::DoPoll()
{
    PollStart();
    return ROLLBACK_OK;
}

int32_t RollbackLocalBackend::AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle)
{
    if (desc.playerNumber != 1) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    *handle = 0;
    return ROLLBACK_OK;
}

int32_t RollbackLocalBackend::AddLocalInput(int32_t, const uint8_t* bytes, int32_t length)
{
    if (!m_running) return ROLLBACK_NOT_RUNNING;
    if (!InputLengthFits(length)) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    OrInputBytes(&m_input, bytes, length);
    return ROLLBACK_OK;
}

int32_t RollbackLocalBackend::SyncInput(uint8_t* out, int32_t length, int32_t* disconnectFlags)
{
    if (!InputLengthFits(length)) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    if (length > 0) std::memcpy(out, m_input.bits, static_cast<size_t>(length));
    if (disconnectFlags != nullptr) *disconnectFlags = 0;
    return ROLLBACK_OK;
}

// Clears the gathered bits so that a button not added again next frame reads as released.
int32_t RollbackLocalBackend::AdvanceFrame()
{
    m_frame += 1;
    std::memset(m_input.bits, 0, sizeof(m_input.bits));
    return ROLLBACK_OK;
}

int32_t RollbackLocalBackend::Start()
{
    return StartGame();
}

// ---- the sync-test back end ----

RollbackSyncTestBackend::RollbackSyncTestBackend(RollbackCallbacks* callbacks, int32_t numPlayers, int32_t inputSize,
                                                 bool manualStart, bool usePreferences)
    : RollbackBackend(callbacks, manualStart, usePreferences), m_numPlayers(std::max(numPlayers, 0)),
      m_inputSize(inputSize), m_currentInputs(ZeroedInputs(numPlayers)), m_lastInputs(ZeroedInputs(numPlayers))
{
    // The Sync object is used here for saving and loading states. The inputs stay in this class's
    // own vectors, so it is set up with no players and no input bytes.
    SyncConfig config;
    config.callbacks = callbacks;
    config.predictionFrames = 8;
    config.numPlayers = 0;
    config.inputSize = 0;
    m_sync.Init(config);
}

RollbackSyncTestBackend::~RollbackSyncTestBackend() = default;

int32_t RollbackSyncTestBackend::DoPoll()
{
    PollStart();
    return ROLLBACK_OK;
}

int32_t RollbackSyncTestBackend::AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle)
{
    // Player numbers count from 1 and handles from 0: player 2 gets handle 1, its index in the
    // input vectors.
    if (desc.playerNumber < 1 || desc.playerNumber > m_numPlayers) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    *handle = desc.playerNumber - 1;
    return ROLLBACK_OK;
}

int32_t RollbackSyncTestBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length)
{
    if (!m_running) return ROLLBACK_NOT_RUNNING;
    if (handle < 0 || handle >= m_numPlayers || !InputLengthFits(length)) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    OrInputBytes(&m_currentInputs[static_cast<size_t>(handle)], bytes, length);
    return ROLLBACK_OK;
}

int32_t RollbackSyncTestBackend::SyncInput(uint8_t* out, int32_t, int32_t* disconnectFlags)
{
    if (!InputLengthFits(m_inputSize)) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    // During a replay the inputs kept by AdvanceFrame are handed out again; anything added
    // meanwhile is ignored. Different inputs would make the checksums differ even for a
    // deterministic game.
    if (m_rollingBack)
    {
        m_lastInputs = m_keptInputs;
    }
    else
    {
        // The opening state is saved before the first inputs go out, so a replay can start from
        // it.
        if (m_sync.frameCount == 0) m_sync.SaveCurrentFrame();
        // Player 1 (index 0) keeps the real input; the others get random bytes. They are drawn
        // only outside a replay and recorded in m_lastInputs, so the replay sees the same values.
        if (m_randomInput && m_numPlayers >= 2 && m_inputSize >= 1)
        {
            for (int32_t player = 1; player < m_numPlayers; ++player)
                for (int32_t i = 0; i < m_inputSize; ++i)
                    m_currentInputs[static_cast<size_t>(player)].bits[i] = static_cast<uint8_t>(std::rand() & 0xFF);
        }
        m_lastInputs = m_currentInputs;
    }
    // Packs the players one after another: with 4-byte inputs, player index 1 starts at out + 4.
    // The output must have room for all players' inputs, 8 bytes for two such players.
    for (int32_t player = 0; m_inputSize > 0 && player < static_cast<int32_t>(m_lastInputs.size()); ++player)
        std::memcpy(out + static_cast<size_t>(player) * static_cast<size_t>(m_inputSize),
                    m_lastInputs[static_cast<size_t>(player)].bits, static_cast<size_t>(m_inputSize));
    if (disconnectFlags != nullptr) *disconnectFlags = 0;
    return ROLLBACK_OK;
}

int32_t RollbackSyncTestBackend::AdvanceFrame()
{
    const int32_t before = m_sync.frameCount;
    m_sync.IncrementFrame();
    for (GameInput& input : m_currentInputs) std::memset(input.bits, 0, sizeof(input.bits));
    // The game's replay callback comes back into this method for its own advance. It stops here,
    // so a replay neither starts another one nor replaces the kept values it is checked against.
    if (m_rollingBack) return ROLLBACK_OK;

    const int32_t frame = m_sync.frameCount;
    const SavedFrame& saved = m_sync.GetLastSavedFrame();
    // Taken before the replay changes the frame count and the last saved frame. The checksum is
    // copied by value because the replay may save over what `saved` refers to.
    m_keptFrame = frame;
    m_keptInputs = m_lastInputs;
    m_keptChecksum = saved.checksum;

    // After SyncOnFrame at count 10, the advances that begin at 10 and 11 are accepted without a
    // replay. Moving m_lastVerifiedFrame along makes the next check start from the newer state.
    if (before == m_skipFrame || before == m_skipFrame + 1)
    {
        m_lastVerifiedFrame = frame;
        return ROLLBACK_OK;
    }
    if (frame <= m_lastVerifiedFrame) return ROLLBACK_OK;

    // The frame's state as first saved stays for the report of a mismatch: its arrays are taken out
    // of the ring while the replay saves the frame again, and freed (or given back when the replay
    // did not save it) however the check ends. A replayed state of the same bytes takes its
    // checksum.
    struct KeptFrame
    {
        Sync& sync;
        SavedFrame frame;
        // Runs when AdvanceFrame returns. The expectation points at this frame, so it is dropped
        // before the frame is given back.
        ~KeptFrame()
        {
            sync.ExpectFrame(nullptr);
            sync.ReturnFrame(frame);
        }
    } kept{m_sync, m_sync.TakeFrame(frame)};
    m_sync.ExpectFrame(&kept.frame);
    m_sync.LoadFrame(m_lastVerifiedFrame);
    // Must be set before the callback: it switches SyncInput to the kept inputs and makes the
    // nested AdvanceFrame return early. The callback is expected to play the frames from the
    // loaded state up to the kept one.
    m_rollingBack = true;
    m_callbacks->AdvanceFrame(0);

    // The replay has to end on the frame it set out to reproduce; a callback that advances too few
    // or too many frames is reported here.
    if (m_keptFrame != m_sync.frameCount)
    {
        std::fprintf(stderr, "Frame number %d does not match saved frame number %d\n", m_keptFrame, frame);
        std::fflush(stderr);
        Platform_DebugBreak();
    }
    const SavedFrame& replayed = m_sync.GetLastSavedFrame();
    // Same start and same inputs but another checksum means the game's step isn't deterministic,
    // or the saved state leaves out something the step depends on. Both states are logged and
    // compared to find the difference.
    if (m_keptChecksum != replayed.checksum)
    {
        const SavedFrame& original = kept.frame;
        m_callbacks->LogGameState("state-original.log", original.state, original.size);
        m_callbacks->LogGameState("state-rollback.log", replayed.state, replayed.size);
        m_callbacks->DiffStates(original.state, original.size, replayed.state, replayed.size);
        std::fprintf(stderr, "Checksum for frame %d does not match saved (%d != %d)\n", frame, replayed.checksum,
                     m_keptChecksum);
        std::fflush(stderr);
        Platform_DebugBreak();
    }
    // Moves on after a mismatch too, so the next check starts from this frame and doesn't replay
    // the same span again.
    m_lastVerifiedFrame = frame;
    m_rollingBack = false;
    return ROLLBACK_OK;
}

int32_t RollbackSyncTestBackend::SetRandomInput(bool on)
{
    m_randomInput = on;
    return ROLLBACK_OK;
}

// The argument is unused; the current frame count is what AdvanceFrame later compares with.
int32_t RollbackSyncTestBackend::SyncOnFrame(int32_t)
{
    m_skipFrame = m_sync.frameCount;
    return ROLLBACK_OK;
}

int32_t RollbackSyncTestBackend::Start()
{
    return StartGame();
}

int32_t RollbackSyncTestBackend::SetPlayerPreferences(const uint8_t* bytes, uint32_t length, int32_t player)
{
    return PostPreferences(bytes, length, player);
}

// Posts as player 0; SetPlayerPreferences on the sync-test back end names the player itself.
int32_t RollbackSyncTestBackend::GetConfirmedFrame()
{
    // At count 5 the confirmed frame is 4, or 5 during a replay. At count 0 the result is held at
    // 0.
    const int32_t frame = m_rollingBack ? m_sync.frameCount : m_sync.frameCount - 1;
    return frame < 1 ? 0 : frame;
}

// ---- the holder ----

int32_t RollbackSession::StartLocal(RollbackCallbacks* callbacks, bool manualStart, bool usePreferences)
{
    // Destroys the old back end before the new one is built, so the two never exist side by side.
    // Plain assignment would build the new one first.
    m_backend.reset();
    m_backend = std::make_unique<RollbackLocalBackend>(callbacks, manualStart, usePreferences);
    return ROLLBACK_OK;
}

int32_t RollbackSession::StartSyncTest(RollbackCallbacks* callbacks, const char*, int32_t numPlayers, int32_t inputSize,
                                       bool manualStart, bool usePreferences)
{
    m_backend.reset();
    m_backend = std::make_unique<RollbackSyncTestBackend>(callbacks, numPlayers, inputSize, manualStart, usePreferences);
    return ROLLBACK_OK;
}

// Hands the previous back end to the caller instead of destroying it, so it can be put back later
// with another call.
std::unique_ptr<RollbackBackend> RollbackSession::StartTest(std::unique_ptr<RollbackBackend> backend)
{
    std::unique_ptr<RollbackBackend> previous = std::move(m_backend);
    m_backend = std::move(backend);
    return previous;
}

int32_t RollbackSession::Poll()
{
    if (!m_backend) return ROLLBACK_NO_BACKEND;
    const int32_t result = m_backend->DoPoll();
    // The statistics are refreshed after every poll, whatever its result.
    if (m_backend) m_backend->GetStats(&stats);
    return result;
}

// Both branches return from the enclosing method, so one use is a whole method body. With no back
// end the call reports ROLLBACK_NO_BACKEND and leaves its output arguments untouched.
#define ROLLBACK_FORWARD(call)                                                                                     \
    do                                                                                                             \
    {                                                                                                              \
        if (!m_backend) return ROLLBACK_NO_BACKEND;                                                                \
        return m_backend->call;                                                                                    \
    } while (0)

int32_t RollbackSession::AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle) { ROLLBACK_FORWARD(AddPlayer(desc, handle)); }
int32_t RollbackSession::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) { ROLLBACK_FORWARD(AddLocalInput(handle, bytes, length)); }
int32_t RollbackSession::SyncInput(uint8_t* out, int32_t length, int32_t* flags) { ROLLBACK_FORWARD(SyncInput(out, length, flags)); }
int32_t RollbackSession::AdvanceFrame() { ROLLBACK_FORWARD(AdvanceFrame()); }
int32_t RollbackSession::SetFrameDelay(int32_t frames) { ROLLBACK_FORWARD(SetFrameDelay(frames)); }
int32_t RollbackSession::SetRandomInput(bool on) { ROLLBACK_FORWARD(SetRandomInput(on)); }
int32_t RollbackSession::SyncOnFrame(int32_t frame) { ROLLBACK_FORWARD(SyncOnFrame(frame)); }
int32_t RollbackSession::Start() { ROLLBACK_FORWARD(Start()); }
int32_t RollbackSession::Chat(const char* text, int32_t recipient) { ROLLBACK_FORWARD(Chat(text, recipient)); }
int32_t RollbackSession::SetPreferences(const uint8_t* bytes, uint32_t length) { ROLLBACK_FORWARD(SetPreferences(bytes, length)); }
int32_t RollbackSession::SetPlayerPreferences(const uint8_t* bytes, uint32_t length, int32_t player) { ROLLBACK_FORWARD(SetPlayerPreferences(bytes, length, player)); }
int32_t RollbackSession::SetExtraLatency(int32_t frames) { ROLLBACK_FORWARD(SetExtraLatency(frames)); }

#undef ROLLBACK_FORWARD

int32_t RollbackSession::GetConfirmedFrame()
{
    // The result is a frame number, so a missing back end gives -1, which the sync-test back end
    // doesn't return.
    return m_backend ? m_backend->GetConfirmedFrame() : -1;
}
