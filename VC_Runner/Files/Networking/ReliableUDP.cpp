/*
 * Numbers outgoing packets, keeps each one until the other end acknowledges it, and resends it
 * meanwhile; on receipt, it drops duplicates and collects numbers to acknowledge. Network_SendUDP
 * hands framed sends of a reliable socket to ReliableUDP_Send, which builds, sends and queues a
 * packet. ReliableUDP_Receive checks an incoming packet, registers its number with the sending
 * peer, and then yields a payload or releases the queued packets that an acknowledgement lists.
 * ReliableUDP_Update has to be called repeatedly, since overdue acknowledgements, resends and peer
 * expiry happen there. All of them share g_reliableUDP, with its list of pending packets, an index
 * by number, and the known peers.
 */
#include "Networking/ReliableUDP.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_StrDup.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/kqServer.h"
#include "Networking/kqSocket.h"
#include "Platform/CRC32.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Timing.h"

// A packet waiting for its acknowledgement.
struct ReliableUDPPending
{
    uint32_t sequence = 0;
    int32_t packet = -1;  // engine buffer holding the whole packet
    char* host = nullptr; // owned copy of the destination
    std::string resolved; // the destination's numeric text, which acknowledgements come from
    int32_t port = 0;
    int32_t socketId = -1;
    // Set at queueing and after each resend, when the record also goes to the tail, so the pending
    // list stays sorted by this time.
    int64_t lastSend = 0;
    ReliableUDPPending* next = nullptr;
    ReliableUDPPending* prev = nullptr;
};

// A source a receiving socket has heard from.
struct ReliableUDPPeer
{
    char* address = nullptr; // owned
    int32_t port = 0;
    int32_t socketId = -1;
    // Numbers stay here after being acknowledged, until their place is reused, so the ring also
    // serves as the memory for spotting duplicates. The two uint8_t indexes can address at most
    // 256 places.
    uint32_t ring[RELIABLE_UDP_RING] = {};
    uint8_t read = 0;  // first sequence not yet acknowledged
    uint8_t write = 0; // next free place
    ReliableUDPPeer* next = nullptr;
    ReliableUDPPeer* prev = nullptr;
    int64_t lastAck = 0;
    // Refreshed by every registered packet, duplicates included, but not by plain packets. It
    // decides both expiry and which peer gives way when the table is full.
    int64_t lastHeard = 0;
};

namespace
{
// A doubly linked list that runs through the items' own next and prev fields. It owns nothing:
// freeing an item is up to the caller, after Unlink.
template <typename T> struct ReliableUDPList
{
    T* head = nullptr;
    T* tail = nullptr;
    int32_t count = 0;

    void Append(T* item)
    {
        item->next = nullptr;
        item->prev = tail;
        (tail != nullptr ? tail->next : head) = item;
        tail = item;
        ++count;
    }
    // The item must be on this list. One that was already unlinked has two null links, so a second
    // call would set head and tail to null, losing the remaining items, and lower the count twice.
    void Unlink(T* item)
    {
        (item->prev != nullptr ? item->prev->next : head) = item->next;
        (item->next != nullptr ? item->next->prev : tail) = item->prev;
        item->next = item->prev = nullptr;
        --count;
    }
};

struct ReliableUDPState
{
    ReliableUDPList<ReliableUDPPending> pending; // oldest send first
    // The pending packets by sequence number (each number is taken once per process).
    std::unordered_map<uint32_t, ReliableUDPPending*> bySequence;
    ReliableUDPList<ReliableUDPPeer> peers;
    // Starts at 1 because a new peer's ring is filled with zeros, where a packet numbered 0 would
    // look like a duplicate.
    uint32_t nextSequence = 1;
};
ReliableUDPState g_reliableUDP;

// A new fast engine buffer with the header (CRC of the rest, type, the next sequence number) and the
// payload; its sequence into *sequence. -1 when no buffer can be made.
int32_t ReliableUDPBuildPacket(int32_t type, const uint8_t* payload, int32_t size, uint32_t* sequence)
{
    const int32_t index = Buffer_Create(size + RELIABLE_UDP_HEADER, 3, 1);
    IBuffer* packet = Buffer_Data(index);
    // Leaving before the number is taken means a failed build leaves no gap in the sequence.
    if (packet == nullptr) return -1;
    uint8_t* at = packet->m_data;
    *sequence = g_reliableUDP.nextSequence++;
    Socket_PutWord(at, 0);
    Socket_PutWord(at + 4, static_cast<uint32_t>(type));
    Socket_PutWord(at + 8, *sequence);
    if (size > 0) std::memcpy(at + RELIABLE_UDP_HEADER, payload, static_cast<size_t>(size));
    // Has to come last, as the CRC covers the type, the number and the payload, which is
    // everything after its own four bytes.
    Socket_PutWord(at, CRC32_Buffer(at + 4, size + RELIABLE_UDP_HEADER - 4));
    packet->m_usedSize = size + RELIABLE_UDP_HEADER;
    return index;
}

// Takes ownership of the packet buffer, which ReliableUDPFreePending later frees. The host text is
// copied, so the caller's string may go away.
void ReliableUDPQueue(int32_t socketId, const char* host, int32_t port, int32_t packet, uint32_t sequence)
{
    ReliableUDPPending* record = new ReliableUDPPending;
    record->sequence = sequence;
    record->packet = packet;
    record->host = VM_StrDup(host);
    char resolved[SOCKET_ADDRESS_TEXT_SIZE];
    // Acknowledgements arrive with a numeric source address while host may be a name, so the
    // numeric form is kept for comparison. If resolving fails the text stays empty and matches no
    // acknowledgement that carries an address.
    if (Socket_ResolveToString(host, resolved, sizeof(resolved))) record->resolved = resolved;
    record->port = port;
    record->socketId = socketId;
    record->lastSend = Timing_GetTime();
    g_reliableUDP.pending.Append(record);
    g_reliableUDP.bySequence[sequence] = record;
}

void ReliableUDPFreePending(ReliableUDPPending* record)
{
    g_reliableUDP.pending.Unlink(record);
    g_reliableUDP.bySequence.erase(record->sequence);
    Buffer_Free(record->packet);
    MemoryManager::Free(record->host);
    delete record;
}

// Discards numbers still waiting to be acknowledged, so callers that care acknowledge first, as
// ReliableUDPNewPeer does, or free only peers with none waiting, as ReliableUDP_Update does.
void ReliableUDPFreePeer(ReliableUDPPeer* peer)
{
    g_reliableUDP.peers.Unlink(peer);
    MemoryManager::Free(peer->address);
    delete peer;
}

int32_t ReliableUDPWaiting(const ReliableUDPPeer* peer)
{
    // Adding the ring size keeps the difference from going negative after write has wrapped. With
    // a ring of 8, for instance, read 6 and write 1 give (1 - 6 + 8) % 8 = 3, the places 6, 7 and
    // 0. Equal indexes mean none waiting.
    return (peer->write - peer->read + RELIABLE_UDP_RING) % RELIABLE_UDP_RING;
}

bool ReliableUDPIsWaiting(const ReliableUDPPeer* peer, uint32_t sequence)
{
    for (int32_t i = peer->read; i != peer->write; i = (i + 1) % RELIABLE_UDP_RING)
        if (peer->ring[i] == sequence) return true;
    return false;
}

// Sends the peer's waiting numbers (when any) from its receiving socket.
void ReliableUDPAcknowledge(ReliableUDPPeer* peer)
{
    const int32_t acks = ReliableUDP_CollectAcks(peer);
    // With nothing waiting, or no buffer to be had, read stays where it is and the numbers are
    // still there for a later attempt.
    if (acks < 0) return;
    ReliableUDP_SendAck(peer->socketId, peer->address, peer->port, acks);
    Buffer_Free(acks);
    // Marks the numbers as acknowledged without erasing them, so a late resend is still
    // recognised.
    peer->read = peer->write;
    peer->lastAck = Timing_GetTime();
}

ReliableUDPPeer* ReliableUDPFindPeer(int32_t socketId, const char* address, int32_t port)
{
    for (ReliableUDPPeer* p = g_reliableUDP.peers.head; p != nullptr; p = p->next)
        if (p->socketId == socketId && p->port == port && std::strcmp(p->address, address) == 0) return p;
    return nullptr;
}

ReliableUDPPeer* ReliableUDPNewPeer(int32_t socketId, const char* address, int32_t port)
{
    // A full table gives up the peer heard from longest ago, and its waiting numbers are sent
    // first so that its packets are not resent needlessly. A packet it repeats later would be
    // taken as new, since its ring is gone.
    if (g_reliableUDP.peers.count >= RELIABLE_UDP_MAX_PEERS)
    {
        ReliableUDPPeer* quietest = g_reliableUDP.peers.head;
        for (ReliableUDPPeer* p = quietest; p != nullptr; p = p->next)
            if (p->lastHeard < quietest->lastHeard) quietest = p;
        ReliableUDPAcknowledge(quietest);
        ReliableUDPFreePeer(quietest);
    }
    ReliableUDPPeer* peer = new ReliableUDPPeer;
    peer->address = VM_StrDup(address);
    peer->port = port;
    peer->socketId = socketId;
    peer->lastAck = peer->lastHeard = Timing_GetTime();
    g_reliableUDP.peers.Append(peer);
    return peer;
}
} // namespace

// Returns the payload bytes sent. The result -1 means that nothing was queued; after any other
// result the packet is on the resend list, so a caller that sends again creates a second packet
// with a new number, which the receiver cannot tell is a repeat.
int32_t ReliableUDP_Send(int32_t socketId, const char* host, int32_t port, IBuffer* buffer, int32_t size)
{
    if (buffer == nullptr || size < 0) return -1;
    if (size > buffer->m_size) size = buffer->m_size;
    uint32_t sequence = 0;
    const int32_t packet = ReliableUDPBuildPacket(RELIABLE_UDP_DATA, buffer->m_data, size, &sequence);
    if (packet < 0) return -1;
    const int32_t sent = ReliableUDP_SendRaw(socketId, host, port, packet, -1);
    // Queued even when the first send failed, which leaves the retry to ReliableUDP_Update.
    ReliableUDPQueue(socketId, host, port, packet, sequence);
    if (sent == size + RELIABLE_UDP_HEADER) return size;
    if (sent >= 0 && sent <= RELIABLE_UDP_HEADER) return -4;
    return sent - RELIABLE_UDP_HEADER;
}

// The result points into `bytes` and lives no longer than that buffer. Null means there is nothing
// to deliver: a rejected packet, a duplicate or an acknowledgement. An empty data packet gives a
// non-null pointer with length 0.
const uint8_t* ReliableUDP_Receive(int32_t socketId, const uint8_t* bytes, int32_t length,
                                   const char* address, int32_t port, int32_t* payloadLength)
{
    if (payloadLength != nullptr) *payloadLength = 0;
    if (address == nullptr) address = "";
    auto malformed = [address, port](const char* why)
    {
        g_ConsoleOutput.Output("RELY: malformed packet from %s:%d (%s).  discarding!\n", address, port, why);
        return nullptr;
    };
    // Shorter than the smallest header: there is no type to read, and no payload.
    if (bytes == nullptr || length < RELIABLE_UDP_PLAIN_HEADER) return malformed("too short");
    if (CRC32_Buffer(bytes + 4, length - 4) != Socket_GetWord(bytes))
    {
        g_ConsoleOutput.Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n",
                               address, port);
        return nullptr;
    }
    const int32_t type = bytes[4];
    // Plain packets carry no sequence number, so they are passed on without being registered or
    // acknowledged.
    if (type == RELIABLE_UDP_PLAIN)
    {
        if (payloadLength != nullptr) *payloadLength = length - RELIABLE_UDP_PLAIN_HEADER;
        return bytes + RELIABLE_UDP_PLAIN_HEADER;
    }
    if (type != RELIABLE_UDP_DATA && type != RELIABLE_UDP_ACK) return malformed("unknown type");
    if (length < RELIABLE_UDP_HEADER) return malformed("too short");
    const uint32_t sequence = Socket_GetWord(bytes + 8);
    const int32_t size = length - RELIABLE_UDP_HEADER;
    // Whole words only, so the loop over the acknowledged numbers below cannot read past the end.
    if (type == RELIABLE_UDP_ACK && size % 4 != 0) return malformed("partial sequence number");
    // Comes after the checks, so a malformed packet neither creates a peer nor gets acknowledged.
    // Acknowledgements are registered too, because they carry numbers of their own and are resent
    // like data.
    if (!ReliableUDP_Register(socketId, address, port, sequence)) return nullptr;
    if (type == RELIABLE_UDP_DATA)
    {
        if (payloadLength != nullptr) *payloadLength = size;
        return bytes + RELIABLE_UDP_HEADER;
    }
    // Only packets this socket sent to the acknowledging host and port leave the resend list.
    for (int32_t at = RELIABLE_UDP_HEADER; at < length; at += 4)
    {
        const auto found = g_reliableUDP.bySequence.find(Socket_GetWord(bytes + at));
        // An unknown number is normal here: a packet that was resent can be acknowledged twice,
        // and the first time already removed it.
        if (found == g_reliableUDP.bySequence.end()) continue;
        ReliableUDPPending* record = found->second;
        if (record->socketId != socketId || record->port != port || record->resolved != address) continue;
        ReliableUDPFreePending(record);
    }
    return nullptr;
}

// Returns true only for a number not found in the peer's ring, which tells ReliableUDP_Receive to
// process the packet.
bool ReliableUDP_Register(int32_t socketId, const char* address, int32_t port, uint32_t sequence)
{
    if (address == nullptr) address = "";
    ReliableUDPPeer* peer = ReliableUDPFindPeer(socketId, address, port);
    if (peer == nullptr) peer = ReliableUDPNewPeer(socketId, address, port);
    peer->lastHeard = Timing_GetTime();
    bool duplicate = false;
    for (uint32_t seen : peer->ring)
        if (seen == sequence)
        {
            duplicate = true;
            break;
        }
    if (duplicate)
    {
        g_ConsoleOutput.Output("Already received packet %d from %s:%d\n", static_cast<int32_t>(sequence),
                               address, port);
        // The first acknowledgement was lost (the sender would not resend otherwise): acknowledge
        // it again with the next one.
        if (ReliableUDPIsWaiting(peer, sequence)) return false;
    }
    // A duplicate whose acknowledgement already went out is entered again. If 7 was acknowledged
    // and arrives once more, it takes a new place, goes into the next acknowledgement, and the
    // result is false, so its payload is not delivered twice.
    peer->ring[peer->write] = sequence;
    peer->write = static_cast<uint8_t>((peer->write + 1) % RELIABLE_UDP_RING);
    // A busy peer is acknowledged at once when enough numbers wait; otherwise ReliableUDP_Update
    // does it after the interval.
    if (ReliableUDPWaiting(peer) >= RELIABLE_UDP_MAX_PENDING) ReliableUDPAcknowledge(peer);
    return !duplicate;
}

// Copies the waiting numbers, oldest first, into a new buffer that the caller must free, or
// returns -1 when there are none. The peer is left unchanged; moving read is the caller's job.
int32_t ReliableUDP_CollectAcks(const ReliableUDPPeer* peer)
{
    const int32_t waiting = peer != nullptr ? ReliableUDPWaiting(peer) : 0;
    if (waiting == 0) return -1;
    const int32_t index = Buffer_Create(waiting * 4, 3, 1);
    IBuffer* acks = Buffer_Data(index);
    if (acks == nullptr) return -1;
    int32_t n = 0;
    for (int32_t i = peer->read; i != peer->write; i = (i + 1) % RELIABLE_UDP_RING)
        Socket_PutWord(acks->m_data + 4 * n++, peer->ring[i]);
    acks->m_usedSize = waiting * 4;
    return index;
}

// The numbers are copied into a packet of their own, so `buffer` still belongs to the caller. That
// packet is queued for resending until it is acknowledged in turn.
void ReliableUDP_SendAck(int32_t socketId, const char* address, int32_t port, int32_t buffer)
{
    const IBuffer* acks = Buffer_Data(buffer);
    if (acks == nullptr) return;
    uint32_t sequence = 0;
    const int32_t packet = ReliableUDPBuildPacket(RELIABLE_UDP_ACK, acks->m_data, acks->m_size, &sequence);
    if (packet < 0) return;
    ReliableUDP_SendRaw(socketId, address, port, packet, -1);
    ReliableUDPQueue(socketId, address, port, packet, sequence);
}

int32_t ReliableUDP_SendRaw(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t length)
{
    IBuffer* packet = Buffer_Data(buffer);
    if (packet == nullptr) return -1;
    // Unframed, because the packet already has its header. A framed send on a reliable socket
    // would go back into ReliableUDP_Send and wrap it again without end.
    return Network_SendUDP(socketId, host, port, packet, length < 0 ? packet->m_size : length, false);
}

void ReliableUDP_Update()
{
    const int64_t now = Timing_GetTime();
    for (ReliableUDPPeer* peer = g_reliableUDP.peers.head; peer != nullptr;)
    {
        // Fetched first, since the peer may be freed below.
        ReliableUDPPeer* next = peer->next;
        if (ReliableUDPWaiting(peer) > 0 && now - peer->lastAck > RELIABLE_UDP_ACK_INTERVAL)
            ReliableUDPAcknowledge(peer);
        else if (ReliableUDPWaiting(peer) == 0 && now - peer->lastHeard > RELIABLE_UDP_PEER_EXPIRY)
            ReliableUDPFreePeer(peer);
        peer = next;
    }
    // The head is the packet sent longest ago, so the first one not yet due ends the search. At
    // most one packet is resent successfully per call; those whose send fails are dropped for good
    // and the next one is tried.
    while (ReliableUDPPending* record = g_reliableUDP.pending.head)
    {
        if (now - record->lastSend <= RELIABLE_UDP_RESEND_INTERVAL) break;
        g_reliableUDP.pending.Unlink(record);
        if (ReliableUDP_SendRaw(record->socketId, record->host, record->port, record->packet, -1) < 0)
        {
            // Unlinked already: back on the list for the shared free.
            g_reliableUDP.pending.Append(record);
            ReliableUDPFreePending(record);
            continue;
        }
        record->lastSend = Timing_GetTime();
        g_reliableUDP.pending.Append(record);
        break;
    }
}

// Drops everything without a last resend or acknowledgement. Each free unlinks the head, which is
// what moves these loops forward.
void ReliableUDP_FreeAll()
{
    while (g_reliableUDP.pending.head != nullptr)
        ReliableUDPFreePending(g_reliableUDP.pending.head);
    while (g_reliableUDP.peers.head != nullptr)
        ReliableUDPFreePeer(g_reliableUDP.peers.head);
    g_reliableUDP.bySequence.clear();
    g_reliableUDP.nextSequence = 1;
}

// A negative socketId or type matches any. A record whose buffer is gone has type -1 and is
// counted only when any type is asked for.
int32_t ReliableUDP_PendingCount(int32_t socketId, int32_t type)
{
    int32_t count = 0;
    for (const ReliableUDPPending* r = g_reliableUDP.pending.head; r != nullptr; r = r->next)
    {
        const IBuffer* packet = Buffer_Data(r->packet);
        const int32_t packetType = packet != nullptr ? packet->m_data[4] : -1;
        if ((socketId < 0 || r->socketId == socketId) && (type < 0 || packetType == type)) ++count;
    }
    return count;
}

int32_t ReliableUDP_PeerCount()
{
    return g_reliableUDP.peers.count;
}

int32_t Network_SendUDP(int32_t id, const char* host, int32_t port, IBuffer* buffer, int32_t size,
                        bool framed)
{
    // The reliable path returns here through ReliableUDP_SendRaw while this scope is still held,
    // so the lock must allow its own thread to enter again.
    SocketMutexScope lock;
    const SocketSlot* slot = Socket_GetSlot(id);
    if (slot == nullptr || buffer == nullptr || size < 0) return -1;
    if (size > buffer->m_size) size = buffer->m_size;
    if (slot->socket != nullptr && framed)
    {
        if (slot->socket->m_reliableUDP) return ReliableUDP_Send(id, host, port, buffer, size);
        return slot->socket->SendUDP(host, port, buffer->m_data, size, true);
    }
    kqSocket* socket = slot->socket;
    // A server slot has no socket of its own and sends from its listener, without going through
    // the resend queue.
    if (socket == nullptr && slot->server != nullptr) socket = slot->server->m_listener;
    if (socket == nullptr) return -1;
    return socket->SendUDP(host, port, buffer->m_data, size, framed);
}
