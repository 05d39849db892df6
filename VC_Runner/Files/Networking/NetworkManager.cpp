/*
 * Keeps one non-blocking TCP link alive and turns its byte stream into JSON messages, with
 * ProcessAt doing the work of a step. The timer part comes first: connect if there is no socket,
 * poll the connect, ping once it is made. Then arriving bytes collect in m_pending, whole messages
 * are cut off its front, and HandleMessage picks a LiveWallpaper hook by each one's type. m_socket
 * and m_pending belong together: DropSocket clears both, so a new connection does not start with
 * the tail of an old one.
 */
#include "Networking/NetworkManager.h"

#include <cerrno>
#include <cstring>

#include <json-c/json.h>

#include "Networking/Sockets/kqSocketM.h"
#include "Networking/kqSocket.h"
#include "Platform/ConsoleOutput.h"
#include "Support/Support_Timing.h"

namespace
{
NetworkManager* g_networkManager = nullptr;

const char kNetworkManagerPing[] = "{\"type\": \"ping\"}";
} // namespace

NetworkManager::NetworkManager(int32_t port) : m_port(port) {}

NetworkManager::~NetworkManager()
{
    DropSocket();
}

void NetworkManager::DropSocket()
{
    // Deleting null does nothing, so the destructor can come here without a link.
    delete m_socket;
    m_socket = nullptr;
    m_pending.clear();
}

void NetworkManager::Connect()
{
    // A socket whose connect is still in progress also counts, so ProcessAt can call this at every
    // interval without starting a second one.
    if (m_socket != nullptr) return;
    kqSocket* socket = new kqSocket(eSocketType_tcp);
    Socket_EnsureInterfaces();
    socket->SetRecvBuffer(static_cast<int32_t>(m_chunkSize));
    socket->Create();
    g_ConsoleOutput.Output("Connecting to %s:%i...\n", m_host.c_str(), m_port);
    // The connect mode is a global, so it is switched on for this one call and then given its old
    // value back; connects made elsewhere keep the mode they had.
    const uint8_t saved = g_network_async_connect;
    g_network_async_connect = 1;
    const int32_t r = socket->Connect(m_host.c_str(), m_port);
    g_network_async_connect = saved;
    if (r < 0)
    {
        g_ConsoleOutput.Output("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n", m_host.c_str(),
                               m_port, r, errno);
        // m_socket does not hold this socket yet, so it is freed here. m_socket stays null, which
        // lets the next interval try again.
        delete socket;
        return;
    }
    m_socket = socket;
    m_pending.clear();
}

int32_t NetworkManager::Send(const void* bytes, int32_t length)
{
    // A null pointer is accepted only with length 0, which sends the four-byte prefix alone.
    if (m_socket == nullptr || length < 0 || (bytes == nullptr && length > 0)) return -1;
    // Prefix and payload share one block so that a single send carries both: the 16-character ping
    // goes out as 20 bytes.
    std::vector<uint8_t> block(4 + static_cast<size_t>(length));
    Socket_PutWord(block.data(), static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(block.data() + 4, bytes, static_cast<size_t>(length));
    const int32_t r = m_socket->Send(block.data(), static_cast<int32_t>(block.size()));
    if (r < 0) g_ConsoleOutput.Output("Error sending packet. Error code: %i!\n", r);
    return r;
}

void NetworkManager::Process()
{
    ProcessAt(Timing_GetTime());
}

void NetworkManager::ProcessAt(int64_t now)
{
    if (now - m_lastAttempt >= m_interval)
    {
        // Stamped before the attempt, so a failed connect also waits a full interval instead of
        // being retried on each step.
        m_lastAttempt = now;
        Connect();
        // The ping waits for the connection: a connect still in progress is not a failure.
        if (m_socket != nullptr)
        {
            // Zero means still connecting: it passes both tests below without a ping or a drop,
            // and is polled again at the next interval.
            const int32_t connected = m_socket->ConnectPoll();
            if (connected < 0)
            {
                g_ConsoleOutput.Output("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n",
                                       m_host.c_str(), m_port, -1, errno);
                DropSocket();
                return;
            }
            if (connected > 0 &&
                Send(kNetworkManagerPing, static_cast<int32_t>(sizeof(kNetworkManagerPing) - 1)) < 0)
            {
                DropSocket();
                return;
            }
        }
    }
    if (m_socket == nullptr || m_socket->m_descriptor < 0) return;
    // Asked before the buffer is made, so a quiet link costs neither an allocation nor a log line.
    if (m_socket->BytesAvailable() <= 0) return;
    std::vector<uint8_t> chunk(m_chunkSize);
    while (true)
    {
        const int32_t got = m_socket->Recv(chunk.data(), static_cast<int32_t>(chunk.size()), 0);
        g_ConsoleOutput.Output("NetworkManager::Process, read %i bytes.\n", got);
        if (got <= 0) break;
        m_pending.insert(m_pending.end(), chunk.data(), chunk.data() + got);
        // `at` marks how far m_pending has been used up; the used bytes are erased once after the
        // loop. With 26 bytes pending and a first message of 16, `at` moves to 20; if the next
        // prefix says 16, only 2 of its bytes are there, so the last 6 stay.
        size_t at = 0;
        while (m_pending.size() - at >= 4)
        {
            // Read as signed, so a prefix of 0xFFFFFFFF becomes -1 and is refused like one that is
            // too long.
            const int32_t length = static_cast<int32_t>(Socket_GetWord(m_pending.data() + at));
            if (length < 0 || length > NETWORK_MANAGER_MAX_MESSAGE)
            {
                g_ConsoleOutput.Output("NetworkManager::Process, message length %i is out of range, dropping "
                                       "the connection.\n",
                                       length);
                // After a bad length the start of the next message is unknown, so the stream
                // cannot be picked up again. The return must follow at once, because the loop's
                // m_pending and m_socket are gone.
                DropSocket();
                return;
            }
            if (m_pending.size() - at - 4 < static_cast<size_t>(length)) break;
            // The copy gives the text the terminator that the log's %s needs.
            const std::string text(reinterpret_cast<const char*>(m_pending.data() + at + 4),
                                   static_cast<size_t>(length));
            at += 4 + static_cast<size_t>(length);
            g_ConsoleOutput.Output("NetworkManager::Process, processing message of %i bytes: %s.\n", length,
                                   text.c_str());
            HandleMessage(text.c_str(), length);
        }
        // Bytes of an unfinished message wait for the next read, in this frame or a later one.
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at));
        if (m_socket->BytesAvailable() <= 0) break;
    }
}

void NetworkManager::HandleMessage(const char* text, int32_t length)
{
    json_tokener* tokener = json_tokener_new();
    json_object* root = tokener != nullptr ? json_tokener_parse_ex(tokener, text, length) : nullptr;
    // The error must be read before the tokener is freed. Text that stops halfway leaves it at
    // "continue" rather than success, so it is dropped too.
    const bool complete = tokener != nullptr && json_tokener_get_error(tokener) == json_tokener_success;
    if (tokener != nullptr) json_tokener_free(tokener);
    if (root == nullptr || !complete)
    {
        g_ConsoleOutput.Output("NetworkManager: JSON parse error of packet, dropped.\n");
        // json_object_put accepts null, so both ways into this branch end here.
        json_object_put(root);
        return;
    }
    if (!json_object_is_type(root, json_type_object))
    {
        g_ConsoleOutput.Output("NetworkManager: Unsupported structure of packet, dropped.\n");
        json_object_put(root);
        return;
    }
    json_object* typeValue = nullptr;
    std::string type;
    if (json_object_object_get_ex(root, "type", &typeValue) && json_object_is_type(typeValue, json_type_string))
        type = json_object_get_string(typeValue);
    // The type is copied out first, since the string json_object_get_string returns belongs to the
    // tree released here. typeValue is borrowed from root and needs no release of its own.
    json_object_put(root);
    // A message whose type is missing or not a string is recorded as an empty one and matches no
    // branch below.
    m_handled.push_back(type);
    if (type == "config_update")
        LiveWallpaper_ApplyConfig();
    else if (type == "config_reset")
        LiveWallpaper_ResetConfig();
    else if (type == "connected")
    {
        LiveWallpaper_ApplyConfig();
        LiveWallpaper_SendOpeningText();
        LiveWallpaper_SendConfig();
        LiveWallpaper_SendClosingText();
    }
    else if (type == "subscription_data")
        LiveWallpaper_ApplySubscriptionData();
}

void NetworkManager_Create(int32_t port)
{
    if (g_networkManager != nullptr) return;
    g_networkManager = new NetworkManager(port);
    g_networkManager->Connect();
}

NetworkManager* NetworkManager_Get()
{
    return g_networkManager;
}

void NetworkManager_Destroy()
{
    delete g_networkManager;
    // Cleared so that NetworkManager_Create can make a new link afterwards.
    g_networkManager = nullptr;
}

void LiveWallpaper_ApplyConfig() {}
void LiveWallpaper_ApplySubscriptionData() {}
void LiveWallpaper_ResetConfig()
{
    LiveWallpaper_SendConfig();
}
void LiveWallpaper_SendConfig() {}
void LiveWallpaper_SendOpeningText() {}
void LiveWallpaper_SendClosingText() {}
