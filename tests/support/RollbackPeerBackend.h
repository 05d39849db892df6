// A two-player session back end for tests over POSIX UDP on 127.0.0.1 (test code only). Each
// engine frame the local player's scripted input goes out in a datagram (held back for `delay`
// frames to simulate latency); a missing remote input is predicted as the last one received; a
// remote input that differs from its prediction rolls the game back to that frame (Sync::LoadFrame)
// and replays up to the present through RollbackCallbacks::AdvanceFrame; no frame runs more than 8
// frames ahead of the last remote input. Frames whose inputs are known on both sides are confirmed;
// their checksums travel to the other peer, which compares them; on the first mismatch both peers
// exchange that frame's state blob through files in a shared folder and print the diff report.
//
// Datagram (little-endian): u32 magic, u32 peer number, s32 frame, s32 ack frame (the last of the
// receiver's inputs the sender holds without a gap), u8 input length (0..30), the input bytes,
// s32 checksum frame (-1 none), u32 checksum of that confirmed frame, s32 checksum ack (the last
// of the receiver's checksums the sender holds without a gap). Datagrams of another length, from
// another address or port than the configured peer, or with a wrong magic or peer number are
// dropped and counted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "multiplayer/lib/rollback_session.h"

struct RollbackPeerConfig
{
    int32_t player = 0;     // 0 or 1
    int32_t localPort = 0;  // on 127.0.0.1
    int32_t remotePort = 0; // on 127.0.0.1
    int32_t delay = 0;      // frames an outgoing datagram is held
    int32_t frames = 0;     // frames to play (inputs 0..frames-1)
    int32_t inputSize = 2;
    std::vector<std::vector<uint8_t>> inputs; // the local input per frame (missing: zeros)
    std::string exchangeFolder;               // where desync blobs are exchanged
    FILE* checksumOut = nullptr;              // "frame checksum" per confirmed frame
};

struct RollbackPeerCounts
{
    int32_t accepted = 0;
    int32_t foreign = 0;   // another address or port
    int32_t malformed = 0; // wrong length (truncated, or input longer than 30 bytes)
    int32_t wrongPeer = 0; // wrong magic or peer number
    int32_t rollbacks = 0;
    int32_t stalls = 0;
};

constexpr uint32_t ROLLBACK_PEER_MAGIC = 0x52424b50; // "PKBR"
constexpr int32_t ROLLBACK_PEER_MAX_PREDICTION = 8;
constexpr int32_t ROLLBACK_PEER_HEADER_BYTES = 17;
constexpr int32_t ROLLBACK_PEER_TRAILER_BYTES = 12;

class RollbackPeerBackend : public RollbackBackend
{
  public:
    RollbackPeerBackend(RollbackCallbacks* callbacks, const RollbackPeerConfig& config);
    ~RollbackPeerBackend() override;

    // False (with errno's text on stderr) when the socket could not be bound.
    bool Open();

    int32_t DoPoll() override;
    int32_t AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t length) override;
    int32_t SyncInput(uint8_t* out, int32_t length, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t Start() override { return StartGame(); }
    int32_t GetConfirmedFrame() override { return m_confirmed; }

    // Every frame played and confirmed here, and the remote peer's confirmations reached the end.
    bool Finished() const;
    bool DesyncSeen() const { return m_desyncFrame >= 0; }
    int32_t DesyncFrame() const { return m_desyncFrame; }
    bool DesyncReported() const { return m_desyncReported; }
    const RollbackPeerCounts& Counts() const { return m_counts; }
    int32_t Frame() const { return m_sync.frameCount; }

    // One datagram's bytes (for tests that send their own).
    static std::vector<uint8_t> Encode(uint32_t magic, int32_t peer, int32_t frame, int32_t ack,
                                       const std::vector<uint8_t>& input, int32_t checkFrame, uint32_t checksum,
                                       int32_t checkAck);

  private:
    void Receive();
    void Accept(const uint8_t* bytes, int32_t length);
    void RollBackIfMispredicted();
    void Confirm();
    void Send();
    void CheckDesync();
    std::vector<uint8_t> LocalInput(int32_t frame) const;
    std::vector<uint8_t> RemoteInputFor(int32_t frame);

    RollbackPeerConfig m_config;
    int m_socket = -1;
    Sync m_sync;
    bool m_replaying = false;
    // Inputs by frame: the local ones played, the remote ones received, the remote ones predicted.
    std::map<int32_t, std::vector<uint8_t>> m_local;
    std::map<int32_t, std::vector<uint8_t>> m_remote;
    std::map<int32_t, std::vector<uint8_t>> m_predicted;
    std::vector<uint8_t> m_lastRemote;
    int32_t m_remoteContiguous = -1; // last remote frame without a gap
    int32_t m_remoteAck = -1;        // last local frame the remote holds without a gap
    int32_t m_firstWrong = -1;
    int32_t m_confirmed = -1;
    // Checksums of confirmed frames, own and remote, and the blobs of the recent confirmed frames.
    std::map<int32_t, uint32_t> m_ownChecks;
    std::map<int32_t, uint32_t> m_remoteChecks;
    std::map<int32_t, std::vector<uint8_t>> m_confirmedBlobs;
    int32_t m_remoteCheckContiguous = -1; // last remote checksum frame held without a gap
    int32_t m_remoteCheckAck = -1;        // last own checksum frame the remote holds
    int32_t m_lastCompared = -1; // last frame whose two checksums were compared
    int32_t m_desyncFrame = -1;
    bool m_desyncReported = false;
    RollbackPeerCounts m_counts;
};
