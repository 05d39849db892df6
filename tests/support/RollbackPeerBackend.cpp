/*
 * Plays one side of a two-player rollback session over loopback UDP, taking local input from a
 * script. SyncInput hands the game the local input plus the real or predicted remote input, and
 * AdvanceFrame moves the sync's frame count on. DoPoll takes in the peer's datagrams, replays
 * frames whose prediction proved wrong, confirms frames whose inputs are all known, compares their
 * checksums with the peer's and sends what the peer has not acknowledged. Open must succeed before
 * DoPoll does any work. Lost datagrams need no special handling, because inputs and checksums are
 * sent again until an acknowledgement covers them.
 */
#include "RollbackPeerBackend.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "multiplayer/Rollback_Callbacks.h"

namespace
{
// Writes the low `bytes` bytes of v, lowest first, whatever the host's byte order: 0x1234 in 2
// bytes becomes 34 12. GetLE reads them back.
void PutLE(std::vector<uint8_t>* out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t GetLE(const uint8_t* at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}
// Both peers build the name here, so one finds what the other wrote: peer 1, frame 42 gives
// "peer1-frame42.blob" in the folder.
std::string BlobPath(const std::string& folder, int32_t peer, int32_t frame)
{
    return folder + "/peer" + std::to_string(peer) + "-frame" + std::to_string(frame) + ".blob";
}
} // namespace

RollbackPeerBackend::RollbackPeerBackend(RollbackCallbacks* callbacks, const RollbackPeerConfig& config)
    : RollbackBackend(callbacks, false, false), m_config(config)
{
    SyncConfig sync;
    sync.callbacks = callbacks;
    // The same limit at which SyncInput stalls.
    sync.predictionFrames = ROLLBACK_PEER_MAX_PREDICTION;
    sync.numPlayers = 2;
    // Bytes per player; SyncInput fills two of these side by side.
    sync.inputSize = config.inputSize;
    m_sync.Init(sync);
}

RollbackPeerBackend::~RollbackPeerBackend()
{
    if (m_socket >= 0) close(m_socket);
}

bool RollbackPeerBackend::Open()
{
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(m_config.localPort));
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        std::fprintf(stderr, "bind 127.0.0.1:%d: %s\n", m_config.localPort, std::strerror(errno));
        close(m_socket);
        // Back to the no-socket value, so the destructor does not close the descriptor again and
        // DoPoll reports ROLLBACK_NO_BACKEND.
        m_socket = -1;
        return false;
    }
    return true;
}

// Layout: four 4-byte words, the input length at byte 16, the input from byte 17, then three
// 4-byte trailer words. A 2-byte input gives 17 + 2 + 12 = 31 bytes. Accept reads these offsets
// directly, so both must change together.
std::vector<uint8_t> RollbackPeerBackend::Encode(uint32_t magic, int32_t peer, int32_t frame, int32_t ack,
                                                 const std::vector<uint8_t>& input, int32_t checkFrame,
                                                 uint32_t checksum, int32_t checkAck)
{
    std::vector<uint8_t> out;
    PutLE(&out, magic, 4);
    PutLE(&out, static_cast<uint32_t>(peer), 4);
    PutLE(&out, static_cast<uint32_t>(frame), 4);
    PutLE(&out, static_cast<uint32_t>(ack), 4);
    out.push_back(static_cast<uint8_t>(input.size()));
    out.insert(out.end(), input.begin(), input.end());
    PutLE(&out, static_cast<uint32_t>(checkFrame), 4);
    PutLE(&out, checksum, 4);
    PutLE(&out, static_cast<uint32_t>(checkAck), 4);
    return out;
}

// Player numbers 1 and 2 become handles 0 and 1, the numbering m_config.player uses. The handle is
// left unwritten when the number is out of range.
int32_t RollbackPeerBackend::AddPlayer(const RollbackPlayerDesc& desc, int32_t* handle)
{
    if (desc.playerNumber < 1 || desc.playerNumber > 2) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    *handle = desc.playerNumber - 1;
    return ROLLBACK_OK;
}

int32_t RollbackPeerBackend::AddLocalInput(int32_t handle, const uint8_t*, int32_t)
{
    // The scripted input of the frame is played instead of the devices' bytes.
    if (!m_running) return ROLLBACK_NOT_RUNNING;
    return handle == m_config.player ? ROLLBACK_OK : ROLLBACK_PLAYER_OUT_OF_RANGE;
}

// The result has exactly inputSize bytes: a shorter script entry is padded with zeros, a longer
// one cut, and a frame outside the script gives zeros.
std::vector<uint8_t> RollbackPeerBackend::LocalInput(int32_t frame) const
{
    std::vector<uint8_t> input(static_cast<size_t>(m_config.inputSize), 0);
    if (frame >= 0 && frame < static_cast<int32_t>(m_config.inputs.size()))
    {
        const std::vector<uint8_t>& scripted = m_config.inputs[static_cast<size_t>(frame)];
        std::copy_n(scripted.begin(), std::min(scripted.size(), input.size()), input.begin());
    }
    return input;
}

std::vector<uint8_t> RollbackPeerBackend::RemoteInputFor(int32_t frame)
{
    const auto found = m_remote.find(frame);
    if (found != m_remote.end()) return found->second;
    // Predicted: the last remote input received in order (zeros before the first).
    std::vector<uint8_t> predicted = m_lastRemote;
    predicted.resize(static_cast<size_t>(m_config.inputSize), 0);
    // Kept so that Accept can compare the real input with what was played. A replay comes through
    // here again and replaces the guess for frames still unknown.
    m_predicted[frame] = predicted;
    return predicted;
}

int32_t RollbackPeerBackend::SyncInput(uint8_t* out, int32_t length, int32_t* disconnectFlags)
{
    const int32_t size = m_config.inputSize;
    if (length != 2 * size) return ROLLBACK_PLAYER_OUT_OF_RANGE;
    const int32_t frame = m_sync.frameCount;
    std::vector<uint8_t> local;
    if (m_replaying)
    {
        // A replay must repeat the input first played, which may already have been sent. The
        // limits below were passed when the frame was first played.
        local = m_local[frame];
    }
    else
    {
        // Saves the state before any input, so that a wrong prediction for frame 0 has something
        // to load.
        if (frame == 0 && m_sync.lastSavedFrame < 0) m_sync.SaveCurrentFrame();
        if (frame >= m_config.frames) return ROLLBACK_NOT_ALLOWED;
        // Refuses to run too far ahead of the peer. With a limit of 8 and remote inputs complete
        // through frame 10, frame 18 is played and frame 19 is refused until more input arrives.
        if (frame - m_remoteContiguous > ROLLBACK_PEER_MAX_PREDICTION)
        {
            ++m_counts.stalls;
            return ROLLBACK_NOT_ALLOWED;
        }
        local = LocalInput(frame);
        m_local[frame] = local;
    }
    const std::vector<uint8_t> remote = RemoteInputFor(frame);
    // Player 0's input comes first on both peers; with differing orders the two simulations would
    // diverge.
    const std::vector<uint8_t>& first = m_config.player == 0 ? local : remote;
    const std::vector<uint8_t>& second = m_config.player == 0 ? remote : local;
    std::memcpy(out, first.data(), static_cast<size_t>(size));
    std::memcpy(out + size, second.data(), static_cast<size_t>(size));
    if (disconnectFlags != nullptr) *disconnectFlags = 0;
    return ROLLBACK_OK;
}

int32_t RollbackPeerBackend::AdvanceFrame()
{
    m_sync.IncrementFrame();
    // During a replay confirmation waits; DoPoll calls Confirm once the replay is over.
    if (!m_replaying) Confirm();
    return ROLLBACK_OK;
}

void RollbackPeerBackend::Receive()
{
    uint8_t bytes[512];
    // Bounds the datagrams taken in one poll, so a steady stream cannot hold up the rest of
    // DoPoll. Normally the loop ends when the non-blocking read finds nothing.
    for (int guard = 0; guard < 256; ++guard)
    {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t got =
            recvfrom(m_socket, bytes, sizeof(bytes), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) return;
        if (from.sin_family != AF_INET || from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) ||
            ntohs(from.sin_port) != m_config.remotePort)
        {
            ++m_counts.foreign;
            continue;
        }
        Accept(bytes, static_cast<int32_t>(got));
    }
}

void RollbackPeerBackend::Accept(const uint8_t* bytes, int32_t length)
{
    // Must come before the read of bytes[16] below.
    if (length < ROLLBACK_PEER_HEADER_BYTES)
    {
        ++m_counts.malformed;
        return;
    }
    const int32_t inputLength = bytes[16];
    if (inputLength > GAMEINPUT_BITS_BYTES ||
        length != ROLLBACK_PEER_HEADER_BYTES + inputLength + ROLLBACK_PEER_TRAILER_BYTES)
    {
        ++m_counts.malformed;
        return;
    }
    if (GetLE(bytes, 4) != ROLLBACK_PEER_MAGIC || static_cast<int32_t>(GetLE(bytes + 4, 4)) != 1 - m_config.player)
    {
        ++m_counts.wrongPeer;
        return;
    }
    ++m_counts.accepted;
    const int32_t frame = static_cast<int32_t>(GetLE(bytes + 8, 4));
    const int32_t ack = static_cast<int32_t>(GetLE(bytes + 12, 4));
    const uint8_t* trailer = bytes + ROLLBACK_PEER_HEADER_BYTES + inputLength;
    const int32_t checkFrame = static_cast<int32_t>(GetLE(trailer, 4));
    const uint32_t checksum = GetLE(trailer + 4, 4);
    const int32_t checkAck = static_cast<int32_t>(GetLE(trailer + 8, 4));

    // Datagrams can arrive out of order, so an older, lower acknowledgement must not move these
    // back.
    m_remoteAck = std::max(m_remoteAck, ack);
    m_remoteCheckAck = std::max(m_remoteCheckAck, checkAck);
    // A checkFrame of -1 means that no checksum came along. Acknowledgements and checksums are
    // taken before the frame test below, so a datagram without a new input still delivers them.
    if (checkFrame >= 0 && checkFrame < m_config.frames) m_remoteChecks.emplace(checkFrame, checksum);
    while (m_remoteChecks.count(m_remoteCheckContiguous + 1) != 0) ++m_remoteCheckContiguous;

    if (frame < 0 || frame >= m_config.frames || inputLength != m_config.inputSize || m_remote.count(frame) != 0)
        return;
    std::vector<uint8_t> input(trailer - inputLength, trailer);
    const auto predicted = m_predicted.find(frame);
    if (predicted != m_predicted.end())
    {
        // Only a frame already advanced past needs a rollback. The earliest wrong frame is kept,
        // since replaying from it covers the later ones too.
        if (predicted->second != input && frame < m_sync.frameCount)
            m_firstWrong = m_firstWrong < 0 ? frame : std::min(m_firstWrong, frame);
        m_predicted.erase(predicted);
    }
    m_remote[frame] = input;
    while (m_remote.count(m_remoteContiguous + 1) != 0) ++m_remoteContiguous;
    // Predictions repeat the newest input of the gapless run; while that run is empty, the input
    // just received is used. An input beyond a gap does not change the prediction once the run has
    // begun.
    m_lastRemote = m_remote[m_remoteContiguous >= 0 ? m_remoteContiguous : frame];
}

// Loads the state before the first wrong frame and replays up to where the game was: a wrong frame
// 5 at frame count 8 replays 5, 6 and 7. The loop relies on the callback coming back through
// SyncInput and AdvanceFrame, which raises frameCount.
void RollbackPeerBackend::RollBackIfMispredicted()
{
    if (m_firstWrong < 0) return;
    const int32_t from = m_firstWrong;
    m_firstWrong = -1;
    if (from >= m_sync.frameCount) return;
    const int32_t target = m_sync.frameCount;
    ++m_counts.rollbacks;
    m_sync.LoadFrame(from);
    m_replaying = true;
    while (m_sync.frameCount < target)
        if (!m_callbacks->AdvanceFrame(0)) break;
    m_replaying = false;
}

void RollbackPeerBackend::Confirm()
{
    // With a rollback pending, saved states may rest on a wrong prediction, so nothing is
    // confirmed.
    if (m_firstWrong >= 0) return;
    // A frame needs its real remote input and must have been played: remote inputs through 12 at
    // frame count 10 confirm through 9.
    const int32_t newest = std::min({m_remoteContiguous, m_sync.frameCount - 1, m_config.frames - 1});
    while (m_confirmed < newest)
    {
        const int32_t frame = m_confirmed + 1;
        // The state after the frame's inputs.
        const SavedFrame& saved = m_sync.Entry((frame + 1) % SYNC_RING_SIZE);
        // Ring slots are reused, so the entry must be checked to belong to this frame; otherwise
        // confirmation stops here and the next call tries again.
        if (saved.frame != frame + 1 || saved.state == nullptr) return;
        m_confirmed = frame;
        const uint32_t checksum = static_cast<uint32_t>(saved.checksum);
        m_ownChecks[frame] = checksum;
        // Copied because the ring slot will be overwritten, while CheckDesync may need the bytes
        // later. At most 64 copies are kept.
        m_confirmedBlobs[frame].assign(saved.state, saved.state + saved.size);
        while (m_confirmedBlobs.size() > 64) m_confirmedBlobs.erase(m_confirmedBlobs.begin());
        if (m_config.checksumOut != nullptr) std::fprintf(m_config.checksumOut, "%d %08x\n", frame, checksum);
    }
}

void RollbackPeerBackend::Send()
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(m_config.remotePort));
    // Inputs the remote lacks, once held back for the delay (all of them once every frame is played).
    const bool done = m_sync.frameCount >= m_config.frames;
    std::vector<int32_t> frames;
    // Starts after the peer's last acknowledgement, so unacknowledged inputs go out again with
    // each poll, up to 12. With a delay of 3, frame 5 is first sent at frame count 9, as 5 + 3 <
    // 9.
    for (auto it = m_local.upper_bound(m_remoteAck); it != m_local.end() && frames.size() < 12; ++it)
        if (done || it->first + m_config.delay < m_sync.frameCount) frames.push_back(it->first);
    // With no input due, one datagram with frame -1 still carries the acknowledgements and a
    // checksum.
    if (frames.empty()) frames.push_back(-1);
    // Each datagram takes the next unacknowledged checksum; once none is left, the rest carry -1.
    int32_t checkFrame = m_remoteCheckAck + 1;
    for (int32_t frame : frames)
    {
        std::vector<uint8_t> input;
        if (frame >= 0) input = m_local[frame];
        const auto check = m_ownChecks.find(checkFrame);
        const std::vector<uint8_t> datagram =
            Encode(ROLLBACK_PEER_MAGIC, m_config.player, frame, m_remoteContiguous, input,
                   check != m_ownChecks.end() ? checkFrame : -1, check != m_ownChecks.end() ? check->second : 0,
                   m_remoteCheckContiguous);
        if (check != m_ownChecks.end()) ++checkFrame;
        sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
}

void RollbackPeerBackend::CheckDesync()
{
    if (m_desyncFrame < 0)
    {
        // Up to here both sides' checksums are known. Comparison stops at the first mismatch, as
        // later frames would differ as a consequence.
        const int32_t last = std::min(m_confirmed, m_remoteCheckContiguous);
        for (; m_lastCompared < last && m_desyncFrame < 0; ++m_lastCompared)
        {
            const int32_t frame = m_lastCompared + 1;
            const uint32_t own = m_ownChecks[frame];
            const uint32_t remote = m_remoteChecks[frame];
            if (remote == own) continue;
            m_desyncFrame = frame;
            std::fprintf(stderr, "Desync at frame %d: checksum %08x here, %08x at peer %d\n", frame, own, remote,
                         1 - m_config.player);
            std::fflush(stderr);
            const auto blob = m_confirmedBlobs.find(frame);
            if (blob != m_confirmedBlobs.end() && !m_config.exchangeFolder.empty())
            {
                const std::string path = BlobPath(m_config.exchangeFolder, m_config.player, frame);
                {
                    // Written under a temporary name and renamed after the inner scope has closed
                    // the stream, so the peer does not open a half-written blob.
                    std::ofstream out(path + ".part", std::ios::binary);
                    out.write(reinterpret_cast<const char*>(blob->second.data()),
                              static_cast<std::streamsize>(blob->second.size()));
                }
                std::rename((path + ".part").c_str(), path.c_str());
            }
        }
    }
    if (m_desyncFrame < 0 || m_desyncReported) return;
    const auto own = m_confirmedBlobs.find(m_desyncFrame);
    std::ifstream in(BlobPath(m_config.exchangeFolder, 1 - m_config.player, m_desyncFrame), std::ios::binary);
    // The peer may not have written its blob yet; each later poll tries again until both states
    // are at hand, and the difference is then reported once.
    if (!in || own == m_confirmedBlobs.end()) return;
    const std::vector<uint8_t> remote((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_desyncReported = true;
    m_callbacks->DiffStates(own->second.data(), static_cast<int32_t>(own->second.size()), remote.data(),
                            static_cast<int32_t>(remote.size()));
}

// The order matters: received inputs reveal wrong predictions, the replay corrects the saved
// states, and only then are they confirmed and compared. Sending last passes on the newest
// acknowledgements and checksums.
int32_t RollbackPeerBackend::DoPoll()
{
    PollStart();
    if (m_socket < 0) return ROLLBACK_NO_BACKEND;
    Receive();
    RollBackIfMispredicted();
    Confirm();
    CheckDesync();
    Send();
    return ROLLBACK_OK;
}

// Waits for the peer's acknowledgement of our checksums as well; stopping earlier could leave the
// peer without the last ones and unable to finish.
bool RollbackPeerBackend::Finished() const
{
    const int32_t last = m_config.frames - 1;
    return m_sync.frameCount >= m_config.frames && m_confirmed >= last && m_remoteCheckContiguous >= last &&
           m_remoteCheckAck >= last;
}
