// Feeds arbitrary client bytes to the socket server's WebSocket frame decoder, in reads whose size
// the first byte picks, keeping undecoded bytes for the next read as the server does. Every message
// must lie inside the socket's message buffer and within the size cap, and the decoder must always
// consume or stop.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Networking/Sockets/kqSocketM.h"
#include "Networking/kqSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t step = 1 + data[0] % 97;
    ++data;
    --size;
    kqSocket client(eSocketType_ws); // no descriptor: its pongs and closes go nowhere
    std::vector<uint8_t> kept;
    for (size_t at = 0; at < size;)
    {
        const size_t n = std::min(step, size - at);
        kept.insert(kept.end(), data + at, data + at + n);
        at += n;
        const uint8_t* begin = kept.data();
        const uint8_t* end = kept.data() + kept.size();
        while (true)
        {
            const uint8_t* before = begin;
            const uint8_t* message = nullptr;
            int32_t length = 0;
            bool text = false;
            const int32_t r = client.ParseWebSocketFrames(begin, end, &message, &length, &text);
            if (begin < before || begin > end) std::abort();
            if (r < 0) return 0; // the connection would be closed
            if (r == 0) break;
            if (length < 0 || length > Socket_MaxPacketSize() + 12) std::abort();
            if (length > 0 && (message < client.m_message || message + length > client.m_message + client.m_messageCapacity))
                std::abort();
            if (begin == before) std::abort();
        }
        kept.erase(kept.begin(), kept.begin() + (begin - kept.data()));
    }
    return 0;
}
