// Reliable UDP: datagrams with a 12-byte header (CRC-32 of the rest, type, sequence number) that stay
// queued for resending every 3 s until the peer acknowledges them; receivers check the CRC, drop
// duplicates (by a ring of the last 255 sequence numbers per peer) and acknowledge what arrived at
// least once a second, at once when 254 numbers wait. Packets are little-endian throughout.
// Main thread only, under "SocketMutex".
#pragma once

#include <cstdint>

class IBuffer;

// Packet types and the header sizes: 8 bytes for type 0, 12 for data and acknowledgements.
constexpr int32_t RELIABLE_UDP_PLAIN = 0;
constexpr int32_t RELIABLE_UDP_DATA = 1;
constexpr int32_t RELIABLE_UDP_ACK = 2;
constexpr int32_t RELIABLE_UDP_PLAIN_HEADER = 8;
constexpr int32_t RELIABLE_UDP_HEADER = 12;
// The sequence numbers a peer's ring remembers, and how many may wait for their acknowledgement.
constexpr int32_t RELIABLE_UDP_RING = 255;
constexpr int32_t RELIABLE_UDP_MAX_PENDING = 254;
// Microseconds: an acknowledgement is due after 1 s, a resend after 3 s; a peer not heard from
// for 60 s with nothing to acknowledge is forgotten.
constexpr int64_t RELIABLE_UDP_ACK_INTERVAL = 1000000;
constexpr int64_t RELIABLE_UDP_RESEND_INTERVAL = 3000000;
constexpr int64_t RELIABLE_UDP_PEER_EXPIRY = 60000000;
// The most peers remembered at once; a new peer beyond them takes the place of the one heard from
// least recently (its waiting numbers are acknowledged first).
constexpr int32_t RELIABLE_UDP_MAX_PEERS = 256;

struct ReliableUDPPeer;

// One data packet from the first `size` bytes of the buffer (its size at most), sent and queued for
// resending whether or not it went out: `size` when the whole packet went out, -4 when at most 12
// bytes did, the send's negative code minus 12 when it failed.
int32_t ReliableUDP_Send(int32_t socketId, const char* host, int32_t port, IBuffer* buffer, int32_t size);
// The payload of a received datagram (its length into *payloadLength when given), or null when it
// is dropped: too short for its header, a CRC that does not match, an unknown type, a duplicate,
// or an acknowledgement (which removes the acknowledged packets sent to its sender).
const uint8_t* ReliableUDP_Receive(int32_t socketId, const uint8_t* bytes, int32_t length,
                                   const char* address, int32_t port, int32_t* payloadLength = nullptr);
// Records a received sequence number from the sender; false for a duplicate (which is queued for
// acknowledging again unless it waits already).
bool ReliableUDP_Register(int32_t socketId, const char* address, int32_t port, uint32_t sequence);
// Sends one acknowledgement of the sequence numbers in the engine buffer and queues it for resending.
void ReliableUDP_SendAck(int32_t socketId, const char* address, int32_t port, int32_t buffer);
// A new engine buffer holding the peer's waiting sequence numbers in order; -1 when none wait.
int32_t ReliableUDP_CollectAcks(const ReliableUDPPeer* peer);
// Sends a prepared packet unframed through Network_SendUDP; `length` -1 sends the whole buffer.
int32_t ReliableUDP_SendRaw(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t length);
// The per-frame timers: due acknowledgements, at most one resend, forgotten peers.
void ReliableUDP_Update();
// Frees both lists and starts the sequence counter again (engine shutdown).
void ReliableUDP_FreeAll();

// The packets waiting for their acknowledgement (of one socket and packet type; -1: any) and the
// peers remembered.
int32_t ReliableUDP_PendingCount(int32_t socketId = -1, int32_t type = -1);
int32_t ReliableUDP_PeerCount();

// network_send_udp (framed) and network_send_udp_raw: through the socket of the slot (reliable UDP
// for a framed send on a socket that has it on) or a server's listener; -1 for an id that names no
// slot in use or a null buffer. Sends at most the buffer's size.
int32_t Network_SendUDP(int32_t id, const char* host, int32_t port, IBuffer* buffer, int32_t size,
                        bool framed);
