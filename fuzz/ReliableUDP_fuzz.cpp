// Feeds arbitrary datagrams to the reliable-UDP receive check: the first byte picks the sender
// (one of four ports) and whether the timers run, the rest is the datagram, in a block of exactly
// its size so that any read past its end is caught. Acknowledgements go to a socket id with no
// slot, so nothing is sent; the lists are emptied every 256 inputs to keep memory bounded.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Networking/ReliableUDP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static uint32_t inputs = 0;
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    std::vector<uint8_t> datagram(data + 1, data + size);
    const int32_t length = static_cast<int32_t>(datagram.size());
    int32_t payloadLength = -1;
    const uint8_t* payload = ReliableUDP_Receive(17, datagram.empty() ? nullptr : datagram.data(), length,
                                                 "127.0.0.1", 40000 + (choice & 3), &payloadLength);
    if (payload != nullptr)
    {
        // The payload lies inside the datagram and its length reaches exactly to the end.
        if (payload < datagram.data() || payload + payloadLength != datagram.data() + length)
            __builtin_trap();
        volatile uint8_t sink = 0;
        for (int32_t i = 0; i < payloadLength; ++i)
            sink = sink ^ payload[i];
    }
    if ((choice & 4) != 0) ReliableUDP_Update();
    if (++inputs % 256 == 0) ReliableUDP_FreeAll();
    return 0;
}
