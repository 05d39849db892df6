#include "Networking/kqServer.h"

#include "Networking/kqSocket.h"
#include "Platform/MemoryManager.h"

kqServer::kqServer(bool raw) : m_raw(raw)
{
    m_datagramBuffer =
        static_cast<uint8_t*>(MemoryManager::Allocate(SERVER_DATAGRAM_BUFFER_SIZE, __FILE__, __LINE__, true));
    // The first networking use builds the set of multicast interfaces.
    Socket_EnsureInterfaces();
}

kqServer::~kqServer()
{
    delete m_listener;
    m_listener = nullptr;
    delete m_socketSet;
    m_socketSet = nullptr;
    MemoryManager::Free(m_datagramBuffer);
    m_datagramBuffer = nullptr;
}

void kqServer::SetId(int32_t id)
{
    m_id = id;
    if (m_listener != nullptr) m_listener->m_id = id;
}

bool kqServer::RemoveClient(kqSocket* client)
{
    if (m_socketSet == nullptr || !m_socketSet->Remove(client)) return false;
    --m_clientCount;
    return true;
}
