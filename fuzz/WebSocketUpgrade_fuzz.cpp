// Feeds arbitrary bytes to the WebSocket client as the server's answer to its upgrade request, in
// reads whose size the first byte picks, then the rest as frames when the upgrade went through. The
// handshake must come to a verdict once the input is used up.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Networking/RawWebSocketClient.h"
#include "Networking/Sockets/kqSocketM.h"

namespace
{
class FuzzUpgradeStream : public RawWebSocketClientStream
{
  public:
    FuzzUpgradeStream(const uint8_t* data, size_t size, size_t step)
        : m_data(data), m_size(size), m_step(step)
    {
    }
    int32_t Connect() override { return 1; }
    int32_t Read(uint8_t* buffer, int32_t size) override
    {
        const size_t n = std::min({m_size - m_at, static_cast<size_t>(size), m_step});
        if (n == 0) return 0;
        std::memcpy(buffer, m_data + m_at, n);
        m_at += n;
        return static_cast<int32_t>(n);
    }
    bool HasData() override { return true; }
    int32_t Write(const uint8_t*, int32_t size) override { return size; }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_step;
    size_t m_at = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    Socket_SetMaxPacketSize(8192);
    const size_t step = 1 + data[0] * 5;
    WebSocketURL url;
    url.host = "fuzz.test";
    RawWebSocketClient client(2, url, new FuzzUpgradeStream(data + 1, size - 1, step), "proto");
    int32_t state = 0;
    for (size_t i = 0; state == 0 && i < size + 4; ++i)
        state = client.ProcessHandshake();
    if (state == 0) __builtin_trap();
    if (state == 1)
        for (size_t calls = 0; calls < size + 4 && !client.IsClosed(); ++calls)
        {
            const uint8_t* bytes = nullptr;
            int32_t length = 0;
            bool text = false;
            if (client.ReceiveMessage(&bytes, &length, &text) == 1)
            {
                volatile uint8_t sink = 0;
                for (int32_t i = 0; i < length; ++i)
                    sink = sink ^ bytes[i];
            }
        }
    Socket_ResetSettings();
    return 0;
}
