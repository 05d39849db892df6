#include "Networking/Networking_Sockets.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "Buffer/Buffer_Table.h"
#include "Buffer/Buffer_TableInline.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Networking/Networking.h"
#include "Networking/kqServer.h"
#include "Networking/kqSocket.h"
#include "Platform/Assert.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/DS_TablesLock.h"

SocketSlot g_SocketTable[SOCKET_TABLE_SIZE];

namespace
{
Mutex& SocketTableMutex()
{
    // Never destroyed: sockets may still be freed while the process ends.
    static Mutex* mutex = new Mutex("SocketMutex");
    return *mutex;
}

// Closes and deletes a socket whose slot is being freed.
void FreeSocketObject(kqSocket* socket)
{
    socket->Close();
    socket->m_state = eSocketState_closed;
    delete socket;
}

// The socket whose address text and port an event reports for the slot: a server's client reports
// those of its server's listener. Null when there is none.
kqSocket* SocketEventSource(const SocketSlot& slot)
{
    kqSocket* from = slot.socket;
    if (slot.server != nullptr) from = slot.server->m_listener;
    if (slot.owner != nullptr && slot.owner->m_listener != nullptr) from = slot.owner->m_listener;
    return from;
}

void SocketEventAddress(const SocketSlot& slot, const char** ip, int32_t* port)
{
    const kqSocket* from = SocketEventSource(slot);
    *ip = from != nullptr ? from->m_address : "";
    *port = from != nullptr ? from->m_port : 0;
}

// The "ip" value of an event for the socket's address text. On the main thread the socket's kept
// value of its text is shared (string counts go up without atomic steps, so other threads make a
// string of their own).
RValue SocketEventAddressValue(kqSocket* from)
{
    RValue v;
    if (from == nullptr || !Quillfire_IsMainThread())
    {
        RValue_SetString(&v, from != nullptr ? from->m_address : "");
        return v;
    }
    const char* kept = RValue_StringTextOrNull(&from->m_addressValue);
    if (kept == nullptr || std::strcmp(kept, from->m_address) != 0)
    {
        from->m_addressValue.Clear();
        RValue_SetString(&from->m_addressValue, from->m_address);
    }
    v = from->m_addressValue;
    return v;
}

// The keys of the networking events' maps.
enum SocketEventKey
{
    eSocketKey_type,
    eSocketKey_id,
    eSocketKey_socket,
    eSocketKey_port,
    eSocketKey_other_port,
    eSocketKey_ip,
    eSocketKey_succeeded,
    eSocketKey_size,
    eSocketKey_server,
    eSocketKey_buffer,
    eSocketKey_message_type,
    eSocketKey_count
};

constexpr const char* kSocketKeyTexts[eSocketKey_count] = {"type",       "id",     "socket",      "port",
                                                           "other_port", "ip",     "succeeded",   "size",
                                                           "server",     "buffer", "message_type"};

// An event map filled before it is registered: no other thread can reach it yet, so its adds take
// neither the lock nor a table lookup. On the main thread (the per-frame poll) its keys are the
// run's kept records of their texts, shared by every event rather than a record each; another
// thread's events keep records of their own, since string counts go up without atomic steps. Every
// event names each of its keys once, so an add needs no search for a key already present. The
// values wait until the map is registered and go in then in the order of their keys' buckets
// (keys of one bucket in the order they were named), which leaves the map as adding them one by
// one would have left it while each add lands past the buckets already used.
class SocketEventMap
{
  public:
    // The most keys an event has (a data event of a server's WebSocket client): their entries are
    // made with the map in one block.
    static constexpr int32_t kMostKeys = 8;
    // Event maps have the default 256 buckets, which give their keys' iteration order.
    static constexpr int32_t kBuckets = 256;

    SocketEventMap() : m_map(new CDsMap(kBuckets, kMostKeys)), m_keptKeys(Quillfire_IsMainThread()) {}
    ~SocketEventMap()
    {
        for (int32_t i = 0; i < m_count; ++i)
            m_values[i].Clear();
        delete m_map;
    }
    SocketEventMap(const SocketEventMap&) = delete;
    SocketEventMap& operator=(const SocketEventMap&) = delete;

    // Each event names a key once: the entry takes the value as it is, with its reference.
    void Value(SocketEventKey key, RValue value)
    {
        QF_ASSERT(m_count < kMostKeys);
        m_keys[m_count] = key;
        std::memcpy(static_cast<void*>(&m_values[m_count]), &value, sizeof(RValue));
        value.SetUndefined();
        ++m_count;
    }
    void Real(SocketEventKey key, double real) { Value(key, RValue::MakeReal(real)); }
    void Text(SocketEventKey key, const char* text)
    {
        RValue v;
        RValue_SetString(&v, text);
        Value(key, v);
    }
    // The registered map's index, -1 when the table cannot grow; the map is the table's from now on.
    int32_t Register()
    {
        // The few keys sorted by (bucket, place named): an insertion sort of one number per key.
        static_assert(kMostKeys <= 8, "a key's place takes three bits");
        const uint32_t* hashes = KeyHashes();
        uint32_t sorted[kMostKeys];
        for (int32_t i = 0; i < m_count; ++i)
        {
            const uint32_t rank = (hashes[m_keys[i]] & (kBuckets - 1)) << 3 | static_cast<uint32_t>(i);
            int32_t at = i;
            for (; at > 0 && sorted[at - 1] > rank; --at)
                sorted[at] = sorted[at - 1];
            sorted[at] = rank;
        }
        const QFLString* const* kept = m_keptKeys ? KeptKeys() : nullptr;
        RValue names[kMostKeys];
        RValue values[kMostKeys];
        uint32_t sortedHashes[kMostKeys];
        for (int32_t k = 0; k < m_count; ++k)
        {
            const int32_t i = static_cast<int32_t>(sorted[k] & 7);
            const SocketEventKey key = m_keys[i];
            if (const QFLString* record = kept != nullptr ? kept[key] : nullptr)
                RValue_SetKeptString(&names[k], record);
            else
                RValue_SetConstString(&names[k], kSocketKeyTexts[key]);
            // Moved as bytes: the value keeps its reference.
            std::memcpy(static_cast<void*>(&values[k]), &m_values[i], sizeof(RValue));
            m_values[i].SetUndefined();
            sortedHashes[k] = hashes[key];
        }
        m_map->AddNewInOrder(names, sortedHashes, values, m_count);
        m_count = 0;
        CDsMap* map = m_map;
        m_map = nullptr;
        return DsMap_Register(map);
    }

  private:
    // The kept record of each key (null where the kept table was full), made on first use.
    static const QFLString* const* KeptKeys()
    {
        static const auto keys = []
        {
            std::array<const QFLString*, eSocketKey_count> made{};
            for (int32_t i = 0; i < eSocketKey_count; ++i)
                made[static_cast<size_t>(i)] = String_KeptRecord(kSocketKeyTexts[i]);
            return made;
        }();
        return keys.data();
    }

    // The hash of each key's text, worked out once.
    static const uint32_t* KeyHashes()
    {
        static const auto hashes = []
        {
            std::array<uint32_t, eSocketKey_count> made{};
            for (int32_t i = 0; i < eSocketKey_count; ++i)
            {
                RValue k;
                RValue_SetConstString(&k, kSocketKeyTexts[i]);
                made[static_cast<size_t>(i)] = CDsMap::KeyHash(&k);
            }
            return made;
        }();
        return hashes.data();
    }

    CDsMap* m_map;
    bool m_keptKeys;
    int32_t m_count = 0;
    SocketEventKey m_keys[kMostKeys];
    RValue m_values[kMostKeys];
};
} // namespace

namespace
{
// How often this thread holds "SocketMutex": only its outermost lock and unlock touch the mutex, so
// the poll's posts, which lock again under the poll's own lock, take no second lock.
thread_local constinit int32_t g_socketMutexDepth = 0;
} // namespace

void SocketMutex_Lock()
{
    if (g_socketMutexDepth++ == 0) SocketTableMutex().Lock();
}

void SocketMutex_Unlock()
{
    QF_ASSERT(g_socketMutexDepth > 0);
    if (--g_socketMutexDepth == 0) SocketTableMutex().Unlock();
}

int32_t Socket_AllocSlot()
{
    SocketMutexScope lock;
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
    {
        SocketSlot& slot = g_SocketTable[i];
        if (slot.inUse) continue;
        slot = SocketSlot{};
        slot.inUse = true;
        return i;
    }
    return -1;
}

SocketSlot* Socket_GetSlot(int32_t id)
{
    if (id < 0 || id >= SOCKET_TABLE_SIZE || !g_SocketTable[id].inUse) return nullptr;
    return &g_SocketTable[id];
}

void FreeSocket(int32_t id)
{
    // Negative ids too: they would index before the table.
    if (id < 0 || id >= SOCKET_TABLE_SIZE)
    {
        g_ConsoleOutput.Output("FreeSocket: Specified socket %d invalid\n", id);
        return;
    }
    SocketMutexScope lock;
    SocketSlot& slot = g_SocketTable[id];
    if (!slot.inUse) return;
    slot.inUse = false;
    if (kqServer* server = slot.server)
    {
        for (SocketSlot& client : g_SocketTable)
        {
            if (!client.inUse || client.owner != server) continue;
            if (client.socket != nullptr)
            {
                server->RemoveClient(client.socket);
                FreeSocketObject(client.socket);
            }
            client = SocketSlot{};
        }
        delete server;
    }
    if (kqSocket* socket = slot.socket)
    {
        if (slot.owner != nullptr) slot.owner->RemoveClient(socket);
        FreeSocketObject(socket);
    }
    slot = SocketSlot{};
}

int32_t Socket_FreeForObject(kqSocket* socket)
{
    if (socket == nullptr) return -1;
    SocketMutexScope lock;
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
    {
        if (!g_SocketTable[i].inUse || g_SocketTable[i].socket != socket) continue;
        FreeSocket(i);
        return i;
    }
    return -1;
}

namespace
{
void FreeKeptDataEventMap();
} // namespace

void Socket_FreeAll()
{
    SocketMutexScope lock;
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
        FreeSocket(i);
    if (Quillfire_IsMainThread()) FreeKeptDataEventMap();
}

int32_t Network_MakeDataBuffer(const uint8_t* bytes, int32_t size)
{
    if (size < 0 || (bytes == nullptr && size > 0)) return -1;
    const int32_t index = Buffer_Create(size, 0, 1);
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) return -1;
    if (size > 0) std::memcpy(buffer->m_data, bytes, static_cast<size_t>(size));
    buffer->m_usedSize = size;
    return index;
}

void Network_PostConnectEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                              const char* ip, bool connected)
{
    SocketEventMap event;
    event.Real(eSocketKey_type, connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT);
    event.Real(eSocketKey_id, serverId);
    event.Real(eSocketKey_socket, clientId);
    event.Real(eSocketKey_port, port);
    event.Real(eSocketKey_other_port, otherPort);
    event.Text(eSocketKey_ip, ip != nullptr ? ip : "");
    const int32_t map = event.Register();
    if (map < 0) return;
    AsyncEvent_PostMap(map, NETWORK_EVENT_KIND);
}

bool Network_PostConnectResult(int32_t id, bool succeeded)
{
    SocketMutexScope socketLock;
    const SocketSlot* slot = Socket_GetSlot(id);
    if (slot == nullptr || slot->socket == nullptr) return false;
    const char* ip = "";
    int32_t port = 0;
    SocketEventAddress(*slot, &ip, &port);
    SocketEventMap event;
    event.Real(eSocketKey_type, NETWORK_EVENT_CONNECT_RESULT);
    event.Real(eSocketKey_socket, id);
    event.Real(eSocketKey_id, id);
    event.Real(eSocketKey_succeeded, succeeded ? 1 : 0);
    event.Text(eSocketKey_ip, ip);
    event.Real(eSocketKey_port, port);
    const int32_t map = event.Register();
    if (map < 0) return false;
    AsyncEvent_PostMap(map, NETWORK_EVENT_KIND);
    return true;
}

namespace
{
// What a data event's map holds besides its buffer, read from the socket table when the data
// arrived. The caller holds "SocketMutex".
struct DataEventValues
{
    int32_t id;
    int32_t size;
    int32_t messageType;
    bool fromClient; // a server's client: the map holds "server"
    int32_t server;
    int32_t port;
    RValue ip;

    DataEventValues(const SocketSlot& slot, int32_t socketId, int32_t byteCount, int32_t message)
        : DataEventValues(SocketEventSource(slot), slot, socketId, byteCount, message)
    {
    }
    DataEventValues(const NetworkDataPoster& poster, int32_t byteCount, int32_t message)
        : id(poster.Id()), size(byteCount), messageType(message), fromClient(poster.FromClient()),
          server(poster.FromClient() ? poster.Server() : 0), port(poster.Port()), ip(poster.Ip())
    {
    }
    // The same with the address's bits alone, no reference taken: the caller keeps the text alive
    // while these live and never lets them be destroyed as an owner.
    enum BorrowAddress
    {
        eBorrowAddress
    };
    DataEventValues(const NetworkDataPoster& poster, int32_t byteCount, int32_t message, BorrowAddress)
        : id(poster.Id()), size(byteCount), messageType(message), fromClient(poster.FromClient()),
          server(poster.FromClient() ? poster.Server() : 0), port(poster.Port())
    {
        std::memcpy(static_cast<void*>(&ip), &poster.Ip(), sizeof(RValue));
    }
    // The same from the values given one by one (`serverId` already 0 for a source that is no
    // server's client).
    DataEventValues(int32_t socketId, int32_t byteCount, int32_t message, bool client, int32_t serverId,
                    int32_t portNumber, const RValue& address, BorrowAddress)
        : id(socketId), size(byteCount), messageType(message), fromClient(client), server(serverId),
          port(portNumber)
    {
        std::memcpy(static_cast<void*>(&ip), &address, sizeof(RValue));
    }

  private:
    DataEventValues(kqSocket* from, const SocketSlot& slot, int32_t socketId, int32_t byteCount,
                    int32_t message)
        : id(socketId), size(byteCount), messageType(message), fromClient(slot.owner != nullptr),
          server(slot.owner != nullptr ? slot.owner->m_id : 0), port(from != nullptr ? from->m_port : 0),
          ip(SocketEventAddressValue(from))
    {
    }
};

// Calls sink(key, value) for each key of a data event in the order it names them, with its value.
template <typename Sink>
[[gnu::always_inline]] inline void ForEachDataEventValue(const DataEventValues& values, int32_t buffer,
                                                         Sink&& sink)
{
    sink(eSocketKey_type, RValue::MakeReal(NETWORK_EVENT_DATA));
    sink(eSocketKey_id, RValue::MakeReal(values.id));
    sink(eSocketKey_size, RValue::MakeReal(values.size));
    if (values.fromClient) sink(eSocketKey_server, RValue::MakeReal(values.server));
    sink(eSocketKey_buffer, RValue::MakeRef(BUFFER_REF_TYPE, buffer));
    sink(eSocketKey_ip, values.ip);
    sink(eSocketKey_port, RValue::MakeReal(values.port));
    if (values.messageType != NETWORK_MESSAGE_NONE)
        sink(eSocketKey_message_type, RValue::MakeReal(values.messageType));
}

// The keys of a data event in the order it names them, with their values (into undefined ones);
// their count.
int32_t DataEventEntries(const DataEventValues& values, int32_t buffer, SocketEventKey* keys, RValue* entries)
{
    int32_t n = 0;
    ForEachDataEventValue(values, buffer,
                          [&](SocketEventKey key, const RValue& value)
                          {
                              keys[n] = key;
                              entries[n++] = value;
                          });
    return n;
}

// The data event's map with the buffer's reference: its index, -1 when the table cannot grow.
int32_t MakeDataEventMap(const DataEventValues& values, int32_t buffer)
{
    SocketEventKey keys[SocketEventMap::kMostKeys];
    RValue entries[SocketEventMap::kMostKeys];
    const int32_t n = DataEventEntries(values, buffer, keys, entries);
    SocketEventMap event;
    for (int32_t i = 0; i < n; ++i)
        event.Value(keys[i], entries[i]);
    return event.Register();
}

uint32_t DataEventShape(const DataEventValues& values)
{
    return (values.fromClient ? 1u : 0u) | (values.messageType != NETWORK_MESSAGE_NONE ? 2u : 0u);
}

// One data event map out of the table between events, its keys kept (kept), or lent to the event
// being delivered until its record takes it back (lent): the entry of each key in the order named,
// the map's write count, to see afterwards that it changed nothing, and the bits each entry was
// given, so that the next event writes only the values that differ. The next data event of
// the same keys (`shape`: bit 0 "server", bit 1 "message_type") writes its values into the
// entries and puts the map back into the table at the lowest free index, the index a new map would
// get; its keys are met in the same order as in a new map. Between two events of one record of the
// same keys, where no game code runs, the map taken back stays at its index (held) when that is
// still the lowest free one once it is left, instead of leaving the table and coming back to the
// same place; it leaves as any other when the record's next event is not delivered after all. One
// event at a time is delivered: a record lending a map forgets one lent before and not taken back.
// Main thread only.
struct DataEventMapKeys
{
    enum State
    {
        eNone,
        eKept,
        eLent,
        eHeld
    };
    State state = eNone;
    CDsMap* map = nullptr;
    const void* owner = nullptr; // the record it is lent to or held for
    int32_t index = -1;          // held: its index in the table
    uint64_t serial = 0;
    uint64_t writes = 0; // the map's write count when lent
    uint32_t shape = 0;
    int32_t count = 0;
    DsMapEntry* entries[SocketEventMap::kMostKeys] = {};
    // The bits of the value each entry was given (payload, flags and kind).
    uint64_t given[SocketEventMap::kMostKeys][2] = {};
    // What those values were made from, when known: an event of the same gives the same bits.
    struct Source
    {
        int32_t id, size, server, port, messageType, buffer;
        uint64_t ip[2];
        bool operator==(const Source&) const = default;
    };
    bool sourceKnown = false;
    Source source = {};
};

// The bits of a value, to tell afterwards whether an entry still holds it.
void DataEventValueBits(const RValue& value, uint64_t* bits)
{
    std::memcpy(bits, &value, sizeof(RValue));
}
// The kind of the value of those bits.
uint32_t DataEventBitsKind(const uint64_t* bits)
{
    uint32_t kind;
    std::memcpy(&kind, reinterpret_cast<const uint8_t*>(bits) + offsetof(RValue, kind), sizeof(kind));
    return kind & KIND_MASK;
}
DataEventMapKeys g_dataEventMap;

DataEventMapKeys::Source DataEventSource(const DataEventValues& values, int32_t buffer)
{
    DataEventMapKeys::Source source{.id = values.id,
                                    .size = values.size,
                                    .server = values.server,
                                    .port = values.port,
                                    .messageType = values.messageType,
                                    .buffer = buffer,
                                    .ip = {}};
    DataEventValueBits(values.ip, source.ip);
    return source;
}

// The buffer object of a data event that is over, out of the table (its slot free again), when
// nothing else used it: the next data event builds its buffer anew in the same memory instead of
// allocating one. Main thread only.
IBuffer* g_keptDataEventBuffer = nullptr;

// A map held at its index for the record's next event leaves the table, as after any other
// event, and is kept. "DsMutex" stays held from the take-back to the next event's lend or this
// release, where no game code runs: the held map is read and written under the one lock, given
// back here.
void ReleaseHeldDataEventMap(const void* owner)
{
    DataEventMapKeys& m = g_dataEventMap;
    if (m.state != DataEventMapKeys::eHeld || m.owner != owner) return;
    if (DsTable_Get(&g_DsMapTable, m.index) != m.map)
    {
        m = DataEventMapKeys{}; // no longer the table's: not ours to keep
    }
    else
    {
        DsTable_Free(&g_DsMapTable, m.index);
        m.state = DataEventMapKeys::eKept;
        m.owner = nullptr;
        m.index = -1;
    }
    DsMutex_UnlockInline();
}

void FreeKeptDataEventMap()
{
    ReleaseHeldDataEventMap(g_dataEventMap.owner);
    if (g_dataEventMap.state == DataEventMapKeys::eKept)
    {
        DsMutexScope lock;
        delete g_dataEventMap.map;
    }
    g_dataEventMap = DataEventMapKeys{};
    delete g_keptDataEventBuffer;
    g_keptDataEventBuffer = nullptr;
}

// A fixed buffer over the event's bytes, in the lowest free slot, built as Buffer_CreateFromMemory
// builds it (in the kept object's memory when there is one): its index, -1 when none can be made.
int32_t MakeDataEventBuffer(uint8_t* bytes, int32_t size)
{
    IBuffer* kept = g_keptDataEventBuffer;
    if (kept == nullptr) return Buffer_CreateFromMemory(bytes, size, false, buffer_fixed, 1);
    g_keptDataEventBuffer = nullptr;
    kept->~IBuffer();
    IBuffer* buffer = new (kept) CBuffer(bytes, size, buffer_fixed, 1, false);
    buffer->m_usedSize = buffer->m_size;
    return Buffer_Adopt(buffer);
}

// After its event: the buffer leaves the table; its object is kept for the next event unless one
// is kept already or something still uses it, when it is deleted.
void EndDataEventBuffer(int32_t index)
{
    const IBuffer* buffer = Buffer_Data(index);
    if (g_keptDataEventBuffer != nullptr || buffer->m_users != 0 || !Quillfire_IsMainThread())
    {
        Buffer_Free(index);
        return;
    }
    g_keptDataEventBuffer = Buffer_Detach(index);
}

// The event's values into the lent or kept map's entries, each unless it holds the same already
// (the same type and size, the same socket's address string), and the bits given kept for the check
// after. The entries hold what they were given last (a kept map is nobody else's; a lent one was
// taken back unchanged): a value that owns no reference, given over one that owns none, is its bits
// alone.
[[gnu::noinline]] void WriteChangedDataEventValues(DataEventMapKeys& m, const DataEventValues& values, int32_t buffer)
{
    m.source = DataEventSource(values, buffer);
    m.sourceKnown = true;
    uint64_t given[SocketEventMap::kMostKeys][2];
    int32_t n = 0;
    ForEachDataEventValue(values, buffer,
                          [&](SocketEventKey, const RValue& value)
                          { DataEventValueBits(value, given[n++]); });
    for (int32_t i = 0; i < n; ++i)
    {
        const uint64_t* bits = given[i];
        uint64_t* was = m.given[i];
        if (bits[0] == was[0] && bits[1] == was[1]) continue;
        RValue& value = m.entries[i]->value;
        if (KindIn(DataEventBitsKind(bits), KIND_MASK_OWNS_REF) ||
            KindIn(DataEventBitsKind(was), KIND_MASK_OWNS_REF))
        {
            // The assignment takes the new value's reference and drops the old one's.
            RValue copy;
            std::memcpy(static_cast<void*>(&copy), bits, sizeof(RValue));
            value = copy;
            new (&copy) RValue();
        }
        else
        {
            std::memcpy(static_cast<void*>(&value), bits, sizeof(RValue));
        }
        was[0] = bits[0];
        was[1] = bits[1];
    }
}

// The same, with nothing written when the values are those of the event before.
[[gnu::always_inline]] inline void WriteDataEventValues(DataEventMapKeys& m, const DataEventValues& values,
                                                       int32_t buffer)
{
    const DataEventMapKeys::Source& s = m.source;
    uint64_t ip[2];
    DataEventValueBits(values.ip, ip);
    if (m.sourceKnown && s.id == values.id && s.size == values.size && s.server == values.server &&
        s.port == values.port && s.messageType == values.messageType && s.buffer == buffer && s.ip[0] == ip[0] &&
        s.ip[1] == ip[1])
        return;
    WriteChangedDataEventValues(m, values, buffer);
}

// The event's map, the kept one when its keys fit, else a new one: its index (-1 when the table
// cannot grow), lent to `owner` until it takes it back after the event.
int32_t LendDataEventMap(const DataEventValues& values, int32_t buffer, const void* owner)
{
    const uint32_t shape = DataEventShape(values);
    DataEventMapKeys& m = g_dataEventMap;
    if (m.state == DataEventMapKeys::eHeld && m.owner == owner && m.shape == shape)
    {
        // Still at its index, with no free one below it: the index a new map would take.
        if (DsTable_Get(&g_DsMapTable, m.index) == m.map && g_DsMapTable.firstFree >= m.index)
        {
            WriteDataEventValues(m, values, buffer);
            m.state = DataEventMapKeys::eLent;
            DsMutex_UnlockInline(); // taken by the take-back
            return m.index;
        }
    }
    ReleaseHeldDataEventMap(m.owner);
    if (m.state != DataEventMapKeys::eKept || m.shape != shape) FreeKeptDataEventMap();
    int32_t index;
    if (m.state == DataEventMapKeys::eKept)
    {
        WriteDataEventValues(m, values, buffer);
        index = DsMap_Register(m.map);
        if (index < 0)
        {
            m = DataEventMapKeys{}; // the registration deleted it
            return -1;
        }
        m.state = DataEventMapKeys::eLent;
        m.owner = owner;
        m.serial = m.map->Serial();
        m.writes = m.map->Writes();
        return index;
    }
    SocketEventKey keys[SocketEventMap::kMostKeys];
    RValue entries[SocketEventMap::kMostKeys];
    const int32_t n = DataEventEntries(values, buffer, keys, entries);
    {
        SocketEventMap event;
        for (int32_t i = 0; i < n; ++i)
            event.Value(keys[i], entries[i]);
        index = event.Register();
        if (index < 0) return -1;
        DsMutexScope lock;
        m.map = DS_GetMap(index);
        m.count = n;
        m.shape = shape;
        for (int32_t i = 0; i < n; ++i)
        {
            RValue name;
            RValue_SetConstString(&name, kSocketKeyTexts[keys[i]]);
            m.entries[i] = m.map->Find(&name);
            if (m.entries[i] == nullptr) // never: each key was added
            {
                m = DataEventMapKeys{};
                return index;
            }
        }
    }
    m.state = DataEventMapKeys::eLent;
    m.owner = owner;
    m.serial = m.map->Serial();
    m.writes = m.map->Writes();
    for (int32_t i = 0; i < n; ++i)
        DataEventValueBits(m.entries[i]->value, m.given[i]);
    m.source = DataEventSource(values, buffer);
    m.sourceKnown = true;
    return index;
}

// After the event of `owner`: true when the map at the index is the one lent to it, with no entry
// added or deleted and every value as it was given; it then leaves the table, as a destroyed map
// does, and is kept for the next data event, or with `holdForNext` (the record's next event has the
// same keys) stays at its index for it.
// Whether the map at the index is the lent one, not written since it was lent: every write into a
// map, by the game's code or anything else, counts in its Writes (the record's own writes of the
// values it gives are made between events, on a map nobody else can reach, and leave the count).
// The caller holds "DsMutex".
[[gnu::always_inline]] inline bool DataEventMapUnchanged(const DataEventMapKeys& m, int32_t index)
{
    const CDsMap* map = DsTable_Get(&g_DsMapTable, index);
    return map == m.map && map->Serial() == m.serial && map->Writes() == m.writes;
}

bool TakeBackDataEventMap(int32_t index, const void* owner, bool holdForNext)
{
    DataEventMapKeys& m = g_dataEventMap;
    if (m.state != DataEventMapKeys::eLent || m.owner != owner) return false;
    DsMutex_LockInline();
    if (!DataEventMapUnchanged(m, index))
    {
        m = DataEventMapKeys{};
        DsMutex_UnlockInline();
        return false;
    }
    if (holdForNext)
    {
        // The lock stays held for the next event's lend (ReleaseHeldDataEventMap).
        m.state = DataEventMapKeys::eHeld;
        m.index = index;
        return true;
    }
    DsTable_Free(&g_DsMapTable, index);
    m.state = DataEventMapKeys::eKept;
    m.owner = nullptr;
    DsMutex_UnlockInline();
    return true;
}

// Data events posted on the main thread, waiting as their size, message type and a copy of their
// bytes in chunks of one record (the first chunk in the record's own block), the values the events
// of one source's run share (its ids, port and address) written once before the run's first event:
// the buffer and map of each are
// made only when the asynchronous phase delivers it, and go when it is done, before the next. The
// events a per-frame poll posts one after another, with nothing else appended between them, join
// one record, so that a frame's burst of packets waits as bytes in a few chunks rather than a block
// each; a post outside the poll is a record of its own. One event's map and buffer are alive at a
// time, reusing the memory of the event before. The buffer is a fixed one over the event's bytes
// (a resize moves it to a block of its own), out of the table when the event is done, its object
// built anew for the next event (at once over the next event's bytes when the record holds it,
// Buffer_RebuildFixed, which leaves it in its slot when that is the slot a new buffer would take,
// else by MakeDataEventBuffer); the map is the one the data event before left unchanged when it
// has the same keys (LendDataEventMap), taken back after the event (TakeBackDataEventMap) and held
// at its index for the record's next event. The game sees the same events as ones made at once:
// the keys, values and bytes are those read when the data arrived, and the map and buffer live
// only while the event runs (between two events of the record no game code runs).
class PendingDataEvents : public HTTP_REQ_CONTEXT
{
  public:
    // The event of the bytes from the slot's socket, or from the poster's source.
    static void Post(const SocketSlot& slot, int32_t id, const uint8_t* bytes, int32_t size,
                     int32_t messageType)
    {
        const DataEventValues values(slot, id, size, messageType);
        Place(values.id, values.fromClient, values.server, values.port, values.ip, bytes, size, messageType);
    }
    static void Post(const NetworkDataPoster& poster, const uint8_t* bytes, int32_t size, int32_t messageType)
    {
        Place(poster.Id(), poster.FromClient(), poster.FromClient() ? poster.Server() : 0, poster.Port(),
              poster.Ip(), bytes, size, messageType);
    }
    // The events of the framed packets from `begin` (NetworkDataPoster::PostFramed), one after
    // another in one record and one run: nothing else is appended meanwhile.
    static const uint8_t* PostFramed(const NetworkDataPoster& poster, const uint8_t* begin, const uint8_t* end,
                                     uint64_t maxSize)
    {
        PendingDataEvents* record = nullptr;
        while (end - begin >= NET_PACKET_HEADER_SIZE)
        {
            const uint64_t size = Socket_GetWord(begin + 8);
            if (Socket_GetWord(begin) != NET_PACKET_MAGIC || Socket_GetWord(begin + 4) != NET_PACKET_HEADER_SIZE ||
                size > maxSize || static_cast<uint64_t>(end - begin) - NET_PACKET_HEADER_SIZE < size)
                break;
            const uint8_t* bytes = begin + NET_PACKET_HEADER_SIZE;
            const auto length = static_cast<int32_t>(size);
            if (record == nullptr) [[unlikely]]
                record = Place(poster.Id(), poster.FromClient(), poster.FromClient() ? poster.Server() : 0,
                               poster.Port(), poster.Ip(), bytes, length, NETWORK_MESSAGE_NONE);
            else
                WriteEntry(record->Append(EntrySize(length)), bytes, length, NETWORK_MESSAGE_NONE);
            begin = bytes + size;
        }
        return begin;
    }

    // The bytes the first chunk holds.
    struct Room
    {
        size_t bytes;
    };
    // The record and its first chunk are one block, not cleared: every byte used is written first.
    static void* operator new(size_t record, Room room)
    {
        return MemoryManager::Allocate(record + sizeof(Chunk) + room.bytes, __FILE__, __LINE__, false);
    }
    static void operator delete(void* block, Room) { MemoryManager::Free(block); }
    static void operator delete(void* block) { MemoryManager::Free(block); }

    ~PendingDataEvents() override
    {
        if (g_openDataEvents == this) g_openDataEvents = nullptr;
        EndEvent();
        if (m_nextBuffer >= 0) Buffer_Free(m_nextBuffer);
        // Each run's address is taken as the read enters it, and dropped with the next.
        while (Entry* entry = Current())
            Advance(entry);
        for (Chunk* chunk = m_read; chunk != nullptr;)
        {
            Chunk* next = chunk->next;
            if (chunk != m_first) MemoryManager::Free(chunk);
            chunk = next;
        }
    }

  private:
    static constexpr size_t kChunkBytes = 32 * 1024;

    struct Chunk
    {
        Chunk* next;
        size_t used;
        size_t capacity;
        uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
    };
    // The values an event shares with the other events of its run, the events one source posted one
    // after another: written once before the run's first event.
    struct RunValues
    {
        int32_t id;
        int32_t server; // 0 for a source that is no server's client
        int32_t port;
        int32_t fromClient;
        RValue ip; // in a chunk: a reference the read takes when it enters the run
    };
    // An event's size and message type, its bytes after them; or, with the size kRunMark, the
    // values of the run that the next entry begins.
    struct Entry
    {
        int32_t size;
        int32_t messageType;
        uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
        RunValues* Run() { return reinterpret_cast<RunValues*>(this + 1); }
    };
    static constexpr int32_t kRunMark = INT32_MIN;
    static constexpr size_t kRunEntrySize = sizeof(Entry) + sizeof(RunValues);
    static_assert(kRunEntrySize % 8 == 0);

    static size_t EntrySize(int32_t size)
    {
        return sizeof(Entry) + ((static_cast<size_t>(size) + 7) & ~size_t{7});
    }
    static uint32_t Shape(const RunValues& run, const Entry* entry)
    {
        return (run.fromClient != 0 ? 1u : 0u) | (entry->messageType != NETWORK_MESSAGE_NONE ? 2u : 0u);
    }

    // An event's values as the map makers take them, the address's bits borrowed from its run.
    class EventValues
    {
      public:
        EventValues(const RunValues& run, const Entry* entry)
        {
            new (&m_values) DataEventValues(run.id, entry->size, entry->messageType, run.fromClient != 0, run.server,
                                            run.port, run.ip, DataEventValues::eBorrowAddress);
        }
        ~EventValues() {} // borrowed: nothing to release
        EventValues(const EventValues&) = delete;
        EventValues& operator=(const EventValues&) = delete;
        const DataEventValues& operator*() const { return m_values; }

      private:
        union
        {
            DataEventValues m_values;
        };
    };

    explicit PendingDataEvents(size_t room) : HTTP_REQ_CONTEXT(nullptr, -1)
    {
        m_first = reinterpret_cast<Chunk*>(this + 1);
        m_first->next = nullptr;
        m_first->used = 0;
        m_first->capacity = room;
        m_last = m_read = m_first;
        state = HTTP_REQ_FINISHED;
        process = Deliver;
        m_run.id = m_run.server = m_run.port = m_run.fromClient = 0;
    }

    // Whether an event of these values continues the run posted last in the record.
    bool ContinuesRun(int32_t id, bool fromClient, int32_t server, int32_t port, const RValue& ip) const
    {
        uint64_t bits[2];
        DataEventValueBits(ip, bits);
        return m_lastRunKnown && m_lastRun.id == id && m_lastRun.fromClient == (fromClient ? 1 : 0) &&
               m_lastRun.server == server && m_lastRun.port == port && m_lastRun.ip[0] == bits[0] &&
               m_lastRun.ip[1] == bits[1];
    }

    // The event of `size` bytes, which are copied after its entry, in the open record when it is the
    // last of the poll's appends, else in a new record appended now; after the values of a new run
    // when they are not those of the run posted last in the record.
    [[gnu::always_inline]] static PendingDataEvents* Place(int32_t id, bool fromClient, int32_t server,
                                                           int32_t port, const RValue& ip, const uint8_t* bytes,
                                                           int32_t size, int32_t messageType)
    {
        PendingDataEvents* record = g_openDataEvents;
        if (record == nullptr || !Http_IsLastBatchedAppend(record)) record = AppendRecord(size);
        const bool sameRun = record->ContinuesRun(id, fromClient, server, port, ip);
        uint8_t* at = static_cast<uint8_t*>(record->Append(EntrySize(size) + (sameRun ? 0 : kRunEntrySize)));
        if (!sameRun) [[unlikely]]
        {
            record->StartRun(reinterpret_cast<Entry*>(at), id, fromClient, server, port, ip);
            at += kRunEntrySize;
        }
        WriteEntry(at, bytes, size, messageType);
        return record;
    }
    [[gnu::always_inline]] static void WriteEntry(void* at, const uint8_t* bytes, int32_t size, int32_t messageType)
    {
        auto* entry = static_cast<Entry*>(at);
        entry->size = size;
        entry->messageType = messageType;
        if (size > 0) std::memcpy(entry->Bytes(), bytes, static_cast<size_t>(size));
    }

    // A run's values at `mark`, holding a reference to the address; the record remembers them as the
    // last run posted.
    [[gnu::noinline]] void StartRun(Entry* mark, int32_t id, bool fromClient, int32_t server, int32_t port,
                                    const RValue& ip)
    {
        mark->size = kRunMark;
        mark->messageType = NETWORK_MESSAGE_NONE;
        RunValues* run = mark->Run();
        run->id = id;
        run->server = server;
        run->port = port;
        run->fromClient = fromClient ? 1 : 0;
        RValue_CopyConstruct(&run->ip, &ip);
        m_lastRun = LastRun{.id = id, .server = server, .port = port, .fromClient = run->fromClient, .ip = {}};
        DataEventValueBits(ip, m_lastRun.ip);
        m_lastRunKnown = true;
    }

    // A new record for an event of `size` bytes, appended to the request list; open for the next
    // events while the poll's appends are batched.
    [[gnu::noinline]] static PendingDataEvents* AppendRecord(int32_t size)
    {
        const bool batched = Http_AppendsBatched();
        const size_t need = EntrySize(size) + kRunEntrySize;
        const size_t room = batched && need < kChunkBytes ? kChunkBytes : need;
        auto* record = new (Room{room}) PendingDataEvents(room);
        g_openDataEvents = batched ? record : nullptr;
        Http_AddRequest(record);
        return record;
    }

    // The room of `need` bytes after the others, in a new chunk when the last one is full.
    void* Append(size_t need)
    {
        if (m_last->capacity - m_last->used < need) [[unlikely]]
        {
            const size_t capacity = need < kChunkBytes ? kChunkBytes : need;
            auto* chunk = static_cast<Chunk*>(
                MemoryManager::Allocate(sizeof(Chunk) + capacity, __FILE__, __LINE__, false));
            chunk->next = nullptr;
            chunk->used = 0;
            chunk->capacity = capacity;
            m_last->next = chunk;
            m_last = chunk;
        }
        void* at = m_last->Bytes() + m_last->used;
        m_last->used += need;
        return at;
    }

    // The read enters the run at `mark`: its values become the record's, with the address's
    // reference, and the previous run's address is dropped.
    void EnterRun(Entry* mark)
    {
        RunValues* run = mark->Run();
        m_run.ip.Release();
        m_run.id = run->id;
        m_run.server = run->server;
        m_run.port = run->port;
        m_run.fromClient = run->fromClient;
        std::memcpy(static_cast<void*>(&m_run.ip), &run->ip, sizeof(RValue));
        m_readAt += kRunEntrySize;
    }

    // The event to deliver next (the values of its run in m_run), null when none is left.
    Entry* Current()
    {
        if (m_read == nullptr || m_readAt >= m_read->used) return nullptr;
        auto* entry = reinterpret_cast<Entry*>(m_read->Bytes() + m_readAt);
        if (entry->size == kRunMark) [[unlikely]]
        {
            // A run's values and its first event are in one chunk.
            EnterRun(entry);
            entry = reinterpret_cast<Entry*>(m_read->Bytes() + m_readAt);
        }
        return entry;
    }
    // Past the entry; a chunk left behind is freed, the first with the record.
    void Advance(const Entry* entry)
    {
        m_readAt += EntrySize(entry->size);
        if (m_readAt < m_read->used) return;
        Chunk* done = m_read;
        m_read = done->next;
        m_readAt = 0;
        if (done != m_first) MemoryManager::Free(done);
    }

    // The buffer, then the map holding its reference; no event when either cannot be made.
    static int32_t Deliver(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId)
    {
        auto* self = static_cast<PendingDataEvents*>(record);
        Entry* entry = self->Current();
        if (entry == nullptr) return 0;
        const int32_t buffer =
            self->m_nextBuffer >= 0 ? self->m_nextBuffer : MakeDataEventBuffer(entry->Bytes(), entry->size);
        self->m_nextBuffer = -1;
        if (buffer < 0)
        {
            ReleaseHeldDataEventMap(self);
            return 0;
        }
        const EventValues values(self->m_run, entry);
        const int32_t map = LendDataEventMap(*values, buffer, self);
        if (map < 0)
        {
            Buffer_Free(buffer);
            return 0;
        }
        self->m_buffer = buffer;
        self->m_data = Buffer_Data(buffer);
        self->m_cell = Buffer_CellOf(buffer);
        *mapId = map;
        return NETWORK_EVENT_KIND;
    }

    // The event after the current one, and the values of its run; a null entry when none. `at` is
    // its place in the chunk being read when it follows there in the same run (0 otherwise): the
    // read then moves on by setting it, with no chunk to leave and no run to enter.
    struct Next
    {
        Entry* entry;
        const RunValues* run;
        size_t at;
    };
    Next Following(const Entry* entry) const
    {
        const size_t at = m_readAt + EntrySize(entry->size);
        Entry* next = nullptr;
        if (at < m_read->used)
            next = reinterpret_cast<Entry*>(m_read->Bytes() + at);
        else if (m_read->next != nullptr && m_read->next->used > 0)
            next = reinterpret_cast<Entry*>(m_read->next->Bytes());
        else
            return Next{nullptr, &m_run, 0};
        if (next->size != kRunMark) return Next{next, &m_run, at < m_read->used ? at : 0};
        return Next{reinterpret_cast<Entry*>(reinterpret_cast<uint8_t*>(next) + kRunEntrySize), next->Run(), 0};
    }

    // After an event: only the buffer made for it ends (one the game deleted in the event may have
    // left its slot to another), and a map still lent to it is forgotten. With the next event's
    // entry given, a buffer nothing else uses is built anew over its bytes at once (the next
    // event's buffer, in the slot a new one would take), instead of leaving the table and being
    // built again when that event is delivered.
    void EndEvent(Entry* next = nullptr)
    {
        if (m_data != nullptr && Buffer_Data(m_buffer) == m_data)
        {
            if (next != nullptr && m_data->m_users == 0 && Quillfire_IsMainThread())
                m_nextBuffer = Buffer_RebuildFixed(m_buffer, next->Bytes(), next->size);
            else
                EndDataEventBuffer(m_buffer);
        }
        m_data = nullptr;
        m_buffer = -1;
        m_cell = nullptr;
        if (g_dataEventMap.state == DataEventMapKeys::eLent && g_dataEventMap.owner == this)
            g_dataEventMap = DataEventMapKeys{};
        // No event of the record follows: a map held for one leaves the table.
        if (next == nullptr) ReleaseHeldDataEventMap(this);
    }

    bool NextEvent() override
    {
        Entry* entry = Current();
        EndEvent(entry != nullptr ? Following(entry).entry : nullptr);
        if (entry == nullptr) return false;
        Advance(entry);
        return Current() != nullptr;
    }

    // From one event to the next of the same keys in one step when the game left the event's map
    // and buffer as they were given (FollowInPlace); else step by step.
    bool FollowEvent(int32_t map, int32_t* subtype, int32_t* mapId) override
    {
        Entry* entry = Current();
        const Next next = entry != nullptr ? Following(entry) : Next{nullptr, nullptr, 0};
        if (next.entry != nullptr && map >= 0 && FollowInPlace(map, entry, next))
        {
            *mapId = map;
            *subtype = NETWORK_EVENT_KIND;
            return true;
        }
        return HTTP_REQ_CONTEXT::FollowEvent(map, subtype, mapId);
    }

    // What taking back the map, NextEvent and Deliver do when the next event has the same keys and
    // both the map lent to the entry's event and its buffer are unchanged, in the places a new map
    // and buffer would take: the buffer is built anew over the next entry's bytes in its slot, the
    // entry ends, and the map, still at its index, takes the next entry's values. False, nothing
    // changed, otherwise.
    bool FollowInPlace(int32_t map, Entry* entry, const Next& next)
    {
        DataEventMapKeys& m = g_dataEventMap;
        if (m.state != DataEventMapKeys::eLent || m.owner != this || m.shape != Shape(*next.run, next.entry) ||
            m_data == nullptr || m_cell == nullptr || !Quillfire_IsMainThread())
            return false;
        DsMutex_LockInline();
        if (!DataEventMapUnchanged(m, map) || g_DsMapTable.firstFree < map ||
            !Buffer_RebuildFixedInCell(m_cell, m_buffer, m_data, next.entry->Bytes(), next.entry->size))
        {
            DsMutex_UnlockInline();
            return false;
        }
        Entry* now = next.entry;
        if (next.at != 0)
        {
            m_readAt = next.at;
            // The same run: the map holds its ids, port and address already, and the buffer's index.
            const DataEventMapKeys::Source& s = m.source;
            if (m.sourceKnown && s.size == now->size && s.messageType == now->messageType && s.buffer == m_buffer)
            {
                DsMutex_UnlockInline();
                return true;
            }
        }
        else
        {
            Advance(entry);
            now = Current(); // the next entry, its run entered
        }
        const EventValues values(m_run, now);
        WriteDataEventValues(m, *values, m_buffer);
        DsMutex_UnlockInline();
        return true;
    }

    // The map stays at its index when the record's next event has the same keys.
    bool TakeBackEventMap(int32_t map) override
    {
        Entry* entry = Current();
        const Next next = entry != nullptr ? Following(entry) : Next{nullptr, nullptr, 0};
        const bool holdForNext =
            next.entry != nullptr && Shape(*next.run, next.entry) == Shape(m_run, entry);
        return TakeBackDataEventMap(map, this, holdForNext);
    }

    // The events a poll is posting join this record while it is the last of the poll's appends.
    static inline PendingDataEvents* g_openDataEvents = nullptr;

    Chunk* m_first;
    Chunk* m_last;
    Chunk* m_read;
    size_t m_readAt = 0;
    int32_t m_buffer = -1;
    IBuffer* m_data = nullptr;
    BufferCell* m_cell = nullptr; // the cell of m_buffer's slot
    int32_t m_nextBuffer = -1; // the next event's buffer, made when the event before ended
    RunValues m_run;           // the values of the run being delivered, its address held
    // The values of the run posted last, the address as its bits.
    struct LastRun
    {
        int32_t id, server, port, fromClient;
        uint64_t ip[2];
    };
    LastRun m_lastRun = {};
    bool m_lastRunKnown = false;
};
} // namespace

bool Network_PostDataEvent(int32_t id, int32_t buffer, int32_t size, int32_t messageType)
{
    SocketMutexScope socketLock;
    const SocketSlot* slot = Socket_GetSlot(id);
    if (slot == nullptr)
    {
        Buffer_Free(buffer);
        return false;
    }
    DataEventValues values(*slot, id, size, messageType);
    const int32_t map = MakeDataEventMap(values, buffer);
    if (map < 0)
    {
        Buffer_Free(buffer);
        return false;
    }
    AsyncEvent_PostMapWithBuffer(map, NETWORK_EVENT_KIND, buffer);
    return true;
}

bool Network_PostDataBytes(int32_t id, const uint8_t* bytes, int32_t size, int32_t messageType)
{
    if (size < 0 || (bytes == nullptr && size > 0)) return false;
    // Off the main thread, or watched as it is posted: the map and buffer are made now.
    if (!Quillfire_IsMainThread() || AsyncEvent_HasPostObserver())
    {
        const int32_t buffer = Network_MakeDataBuffer(bytes, size);
        return buffer >= 0 && Network_PostDataEvent(id, buffer, size, messageType);
    }
    SocketMutexScope socketLock;
    const SocketSlot* slot = Socket_GetSlot(id);
    if (slot == nullptr) return false;
    PendingDataEvents::Post(*slot, id, bytes, size, messageType);
    return true;
}

NetworkDataPoster::NetworkDataPoster(int32_t id)
{
    SocketMutexScope socketLock;
    const SocketSlot* slot = Socket_GetSlot(id);
    if (slot == nullptr) return;
    kqSocket* from = SocketEventSource(*slot);
    m_valid = true;
    m_id = id;
    m_fromClient = slot->owner != nullptr;
    m_server = m_fromClient ? slot->owner->m_id : -1;
    m_port = from != nullptr ? from->m_port : 0;
    m_ip = SocketEventAddressValue(from);
}

NetworkDataPoster::NetworkDataPoster(int32_t id, int32_t server, int32_t port, const char* ip)
    : m_valid(true), m_fromClient(server >= 0), m_id(id), m_server(server), m_port(port)
{
    RValue_SetString(&m_ip, ip != nullptr ? ip : "");
}

namespace
{
// Off the main thread, or watched as it is posted: the poster's event with its map and buffer made
// now.
[[gnu::noinline]] bool PostDataEventNow(const NetworkDataPoster& poster, const uint8_t* bytes, int32_t size,
                                        int32_t messageType)
{
    const int32_t buffer = Network_MakeDataBuffer(bytes, size);
    if (buffer < 0) return false;
    const int32_t map = MakeDataEventMap(DataEventValues(poster, size, messageType), buffer);
    if (map < 0)
    {
        Buffer_Free(buffer);
        return false;
    }
    AsyncEvent_PostMapWithBuffer(map, NETWORK_EVENT_KIND, buffer);
    return true;
}
} // namespace

bool NetworkDataPoster::Post(const uint8_t* bytes, int32_t size, int32_t messageType)
{
    if (!m_valid || size < 0 || (bytes == nullptr && size > 0)) return false;
    if (!Quillfire_IsMainThread() || AsyncEvent_HasPostObserver())
        return PostDataEventNow(*this, bytes, size, messageType);
    PendingDataEvents::Post(*this, bytes, size, messageType);
    return true;
}

const uint8_t* NetworkDataPoster::PostFramed(const uint8_t* begin, const uint8_t* end, uint64_t maxSize)
{
    if (m_valid && Quillfire_IsMainThread() && !AsyncEvent_HasPostObserver())
        return PendingDataEvents::PostFramed(*this, begin, end, maxSize);
    while (end - begin >= NET_PACKET_HEADER_SIZE)
    {
        const uint64_t size = Socket_GetWord(begin + 8);
        if (Socket_GetWord(begin) != NET_PACKET_MAGIC || Socket_GetWord(begin + 4) != NET_PACKET_HEADER_SIZE ||
            size > maxSize || static_cast<uint64_t>(end - begin) - NET_PACKET_HEADER_SIZE < size)
            break;
        Post(begin + NET_PACKET_HEADER_SIZE, static_cast<int32_t>(size), NETWORK_MESSAGE_NONE);
        begin += NET_PACKET_HEADER_SIZE + size;
    }
    return begin;
}
