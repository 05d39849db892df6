/*
 * Wraps a session's back end so that a test can inject events, observe frame advances and refuse
 * SyncOnFrame while the real back end keeps doing the work. Install swaps the wrapper into the
 * session, which then owns it, and the wrapper owns the back end it replaced. Apart from the hooks
 * in DoPoll, AdvanceFrame and SyncOnFrame, requests pass straight through with their results
 * unchanged.
 */
#include "RollbackScriptedBackend.h"

#include <cstring>

#include "multiplayer/Rollback_Callbacks.h"

// The inner back end must not be null, because the forwarding methods use it unchecked; Install
// ensures this by testing Backend() first.
RollbackScriptedBackend::RollbackScriptedBackend(RollbackCallbacks* callbacks, std::unique_ptr<RollbackBackend> inner)
    : RollbackBackend(callbacks, false, false), m_inner(std::move(inner))
{
}

RollbackScriptedBackend* RollbackScriptedBackend::Install(RollbackSession* session, RollbackCallbacks* callbacks)
{
    if (session == nullptr || session->Backend() == nullptr) return nullptr;
    // The wrapped back end is taken out first, then handed to the new one.
    std::unique_ptr<RollbackBackend> inner = session->StartTest(nullptr);
    auto scripted = std::make_unique<RollbackScriptedBackend>(callbacks, std::move(inner));
    // The session owns the wrapper after the next call; the caller gets a plain pointer for
    // queueing events and setting hooks, and must not delete it.
    RollbackScriptedBackend* result = scripted.get();
    session->StartTest(std::move(scripted));
    return result;
}

int32_t RollbackScriptedBackend::DoPoll()
{
    ++polls;
    const int32_t result = m_inner->DoPoll();
    while (!pending.empty())
    {
        // The event is copied and removed before the callback runs, so a handler may queue more.
        // With A and B queued and A's handler adding C, this same poll delivers A, B, C.
        const RollbackEvent event = pending.front();
        pending.pop_front();
        m_callbacks->OnEvent(&event);
    }
    return result;
}

int32_t RollbackScriptedBackend::AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle) { return m_inner->AddPlayer(desc, handle); }
int32_t RollbackScriptedBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) { return m_inner->AddLocalInput(handle, bytes, length); }
int32_t RollbackScriptedBackend::SyncInput(uint8_t* out, int32_t length, int32_t* flags) { return m_inner->SyncInput(out, length, flags); }
int32_t RollbackScriptedBackend::AdvanceFrame()
{
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (beforeAdvance) beforeAdvance();
    return m_inner->AdvanceFrame();
}
int32_t RollbackScriptedBackend::SetFrameDelay(int32_t frames) { return m_inner->SetFrameDelay(frames); }
int32_t RollbackScriptedBackend::SetRandomInput(bool on) { return m_inner->SetRandomInput(on); }
int32_t RollbackScriptedBackend::SyncOnFrame(int32_t frame)
{
    // Since 0 means "forward", a refusal of 0 cannot be scripted here.
    return syncOnFrameRefusal != 0 ? syncOnFrameRefusal : m_inner->SyncOnFrame(frame);
}
int32_t RollbackScriptedBackend::Start() { return m_inner->Start(); }
int32_t RollbackScriptedBackend::Chat(const char* text, int32_t recipient) { return m_inner->Chat(text, recipient); }
int32_t RollbackScriptedBackend::SetPreferences(const uint8_t* bytes, uint32_t length) { return m_inner->SetPreferences(bytes, length); }
int32_t RollbackScriptedBackend::SetPlayerPreferences(const uint8_t* bytes, uint32_t length, int32_t player) { return m_inner->SetPlayerPreferences(bytes, length, player); }
int32_t RollbackScriptedBackend::SetExtraLatency(int32_t frames) { return m_inner->SetExtraLatency(frames); }
int32_t RollbackScriptedBackend::GetConfirmedFrame() { return m_inner->GetConfirmedFrame(); }
void RollbackScriptedBackend::GetStats(RollbackStats* stats) { m_inner->GetStats(stats); }

// The code is not checked against the fields, so the caller must pick one whose handler reads the
// numbers.
RollbackEvent RollbackScripted_Numbers(int32_t code, int32_t first, int32_t second, int32_t third)
{
    RollbackEvent event;
    event.code = code;
    event.numbers.first = first;
    event.numbers.second = second;
    event.numbers.third = third;
    return event;
}

RollbackEvent RollbackScripted_Text(int32_t code, const char* text)
{
    RollbackEvent event;
    event.code = code;
    std::memset(&event.error1011, 0, sizeof(event.error1011));
    // Only 1011 selects error1011; every other code, not just 1012, puts its text in error1012.
    char* target = code == 1011 ? event.error1011.text : event.error1012.text;
    std::strncpy(target, text, ROLLBACK_ERROR_TEXT_MAX);
    return event;
}
