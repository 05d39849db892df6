// Feeds arbitrary server bytes to the WebSocket client's frame decoder after a completed upgrade: a
// scripted stream answers the upgrade request with the right accept value and then hands out the
// input in reads whose size the first byte picks. Messages must lie inside the client's message and
// the client must stop asking once the input is used up.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "Networking/RawWebSocketClient.h"
#include "Networking/Sockets/kqSocketM.h"

namespace
{
class FuzzFrameStream : public RawWebSocketClientStream
{
  public:
    FuzzFrameStream(const uint8_t* data, size_t size, size_t step) : m_data(data), m_size(size), m_step(step)
    {
    }
    int32_t Connect() override { return 1; }
    int32_t Read(uint8_t* buffer, int32_t size) override
    {
        if (!m_answer.empty())
        {
            const size_t n = std::min(m_answer.size(), static_cast<size_t>(size));
            std::memcpy(buffer, m_answer.data(), n);
            m_answer.erase(0, n);
            return static_cast<int32_t>(n);
        }
        const size_t n = std::min({m_size - m_at, static_cast<size_t>(size), m_step});
        if (n == 0) return 0;
        std::memcpy(buffer, m_data + m_at, n);
        m_at += n;
        return static_cast<int32_t>(n);
    }
    bool HasData() override { return true; }
    int32_t Write(const uint8_t* bytes, int32_t size) override
    {
        if (!m_answered)
        {
            // The upgrade request: answer it with the accept value of its key.
            const std::string request(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
            const size_t at = request.find("Sec-WebSocket-Key: ");
            const std::string key = at == std::string::npos ? "" : request.substr(at + 19, 24);
            m_answer =
                "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: " + WebSocket_AcceptFor(key) +
                "\r\n\r\n";
            m_answered = true;
        }
        return size;
    }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_step;
    size_t m_at = 0;
    bool m_answered = false;
    std::string m_answer;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    Socket_SetMaxPacketSize(8192);
    const size_t step = 1 + data[0] * 3;
    WebSocketURL url;
    url.host = "fuzz.test";
    RawWebSocketClient client(1, url, new FuzzFrameStream(data + 1, size - 1, step), nullptr);
    int32_t state = 0;
    for (int i = 0; state == 0 && i < 16; ++i)
        state = client.ProcessHandshake();
    if (state != 1) __builtin_trap();
    for (size_t calls = 0; calls < size + 16; ++calls)
    {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        bool text = false;
        if (client.ReceiveMessage(&bytes, &length, &text) == 0)
        {
            if (client.IsClosed()) break;
            continue;
        }
        if (length < 0 || length > 8192) __builtin_trap();
        volatile uint8_t sink = 0;
        for (int32_t i = 0; i < length; ++i)
            sink = sink ^ bytes[i];
    }
    if (!client.IsClosed()) __builtin_trap();
    Socket_ResetSettings();
    return 0;
}
