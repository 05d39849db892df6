// The live-wallpaper link: one TCP connection to a companion on the loopback host that exchanges
// length-prefixed JSON messages (a little-endian signed 32-bit length, then that many bytes of
// UTF-8 JSON). The engine pings every 10 seconds while connected and reconnects every 10 seconds
// while not; incoming messages are handled in order, a message split over reads is kept until
// whole. On this platform no wallpaper configuration exists, so messages change nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class kqSocket;

// The companion's port unless set.
constexpr int32_t NETWORK_MANAGER_PORT_DEFAULT = 38183;
// Longest message taken from the companion; a length outside 0 to this drops the connection.
constexpr int32_t NETWORK_MANAGER_MAX_MESSAGE = 1024 * 1024;

class NetworkManager
{
  public:
    explicit NetworkManager(int32_t port = NETWORK_MANAGER_PORT_DEFAULT);
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Starts a non-blocking connect when there is no socket; a failure logs and leaves none.
    void Connect();
    // One message (length and bytes) in one send: the send's value, or -1 without a connection.
    int32_t Send(const void* bytes, int32_t length);
    // The frame's step at the engine clock.
    void Process();
    // The step at `now` (microseconds): every `interval` a connect attempt and a ping (sent only
    // once the connection is made), then every whole message that has arrived.
    void ProcessAt(int64_t now);
    // Acts on one message's text; a text that is not a JSON object is logged and dropped.
    void HandleMessage(const char* text, int32_t length);
    // The types of the messages handled, in order (what the tests watch).
    const std::vector<std::string>& HandledTypes() const { return m_handled; }
    kqSocket* Socket() const { return m_socket; }

    uint32_t m_chunkSize = 65536;
    int64_t m_lastAttempt = 0;
    std::string m_host = "127.0.0.1";
    int32_t m_port = NETWORK_MANAGER_PORT_DEFAULT;
    int64_t m_interval = 10000000;

  private:
    void DropSocket();
    kqSocket* m_socket = nullptr;
    std::vector<uint8_t> m_pending;
    std::vector<std::string> m_handled;
};

// Makes the link once (later calls do nothing) and connects it.
void NetworkManager_Create(int32_t port = NETWORK_MANAGER_PORT_DEFAULT);
// The link, or null.
NetworkManager* NetworkManager_Get();
// Deletes the link (engine resets in tests).
void NetworkManager_Destroy();

// The wallpaper configuration hooks. No configuration object exists on this platform: applying
// and resetting do nothing, and the sends have nothing to send.
void LiveWallpaper_ApplyConfig();
void LiveWallpaper_ApplySubscriptionData();
void LiveWallpaper_ResetConfig();
void LiveWallpaper_SendConfig();
void LiveWallpaper_SendOpeningText();
void LiveWallpaper_SendClosingText();
