// The socket server: a listening socket with its clients. What stands here is what the socket table
// needs of it: the server's fields, its construction and destruction, its id and the removal of a
// client from its socket set. Opening, accepting and serving are its module's own operations.
#pragma once

#include <cstdint>

#include "Networking/Sockets/kqSocketM.h"

class kqSocket;

// The datagram buffer a server starts with, the growable buffer of debugger links, and the most
// clients a server may take.
constexpr int32_t SERVER_DATAGRAM_BUFFER_SIZE = 65536;
constexpr int32_t SERVER_DEBUGGER_BUFFER_SIZE = 131072;
constexpr int32_t SERVER_MAX_CLIENTS = 54;

class kqServer
{
  public:
    explicit kqServer(bool raw);
    // Deletes the listener, the socket set and the datagram buffer (the clients are the table's).
    ~kqServer();
    kqServer(const kqServer&) = delete;
    kqServer& operator=(const kqServer&) = delete;

    // Stores the id on the server and on its listener.
    void SetId(int32_t id);
    // Takes the client out of the socket set, counting it down when it was a member; true when it was.
    bool RemoveClient(kqSocket* client);

    kqSocket* m_listener = nullptr;
    SocketSet* m_socketSet = nullptr;
    uint8_t* m_datagramBuffer = nullptr;
    int32_t m_datagramBufferSize = SERVER_DATAGRAM_BUFFER_SIZE;
    int32_t m_debuggerBufferSize = SERVER_DEBUGGER_BUFFER_SIZE;
    int32_t m_id = -1;
    uint8_t m_reserved = 0;
    bool m_raw = false;
    int32_t m_type = 0;
    int32_t m_maxClients = SERVER_MAX_CLIENTS;
    int32_t m_clientCount = 0;
};
