// Feeds arbitrary reads to the packet cutter: the first byte picks the socket kind (stream or
// datagram), the raw flag and where the input is cut into reads; each read is a block of exactly its
// size so that any read past its end is caught. Every packet found must lie inside the bytes the
// cutter was walking, and the cutter must stop.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Networking/Sockets/kqSocketM.h"
#include "Networking/kqSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    Socket_SetMaxPacketSize(4096);
    static const int32_t kinds[] = {eSocketType_tcp, eSocketType_udp, eSocketType_ws, 3};
    kqSocket socket(kinds[choice & 3]);
    socket.m_raw = (choice & 4) != 0;
    socket.m_id = 5;
    const size_t step = 1 + (choice >> 3) * 7;
    for (size_t at = 1; at < size; at += step)
    {
        const size_t n = at + step <= size ? step : size - at;
        std::vector<uint8_t> read(data + at, data + at + n);
        const uint8_t* begin = read.data();
        const uint8_t* end = read.data() + read.size();
        const uint8_t* packet = nullptr;
        int32_t length = 0;
        for (int32_t calls = 0;; ++calls)
        {
            if (!UnpackQFS(&socket, begin, end, &packet, &length)) break;
            // The packet lies in the read, or in the socket's block of kept bytes joined to it.
            const bool inRead = packet >= read.data() && packet + length <= read.data() + read.size();
            const bool inJoined =
                packet >= socket.m_joined && packet + length <= socket.m_joined + socket.m_joinedCapacity;
            if (length < 0 || (!inRead && !inJoined) || begin > end) __builtin_trap();
            volatile uint8_t sink = 0;
            for (int32_t i = 0; i < length; ++i)
                sink = sink ^ packet[i];
            // Every packet consumes at least one byte: a cutter that stops consuming loops for ever.
            if (calls > static_cast<int32_t>(size) + 1) __builtin_trap();
        }
    }
    Socket_ResetSettings();
    return 0;
}
