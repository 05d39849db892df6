// Feeds arbitrary bytes to the socket server's upgrade-request reader, whole and as every prefix a
// request arriving over several reads would show: it must stay inside the bytes, a key it returns
// must be bounded, and bytes consumed must lie within the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Networking/kqServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(SERVER_UPGRADE_REQUEST_CAP) * 2) size = SERVER_UPGRADE_REQUEST_CAP * 2;
    // Prefixes at a step the first byte picks, so that split requests are read too.
    const size_t step = size > 0 ? 1 + data[0] % 64 : 1;
    for (size_t n = size % step; n <= size; n += step)
    {
        // An exact copy: reading one byte past it is caught.
        std::vector<uint8_t> bytes(data, data + n);
        const UpgradeParseResult r = WebSocketUpgrade_Parse(bytes.data(), static_cast<int32_t>(n));
        if (r.status == eUpgradeParse_ok)
        {
            if (r.key.size() > static_cast<size_t>(SERVER_UPGRADE_KEY_CAP)) std::abort();
            if (r.consumed <= 0 || static_cast<size_t>(r.consumed) > n) std::abort();
        }
        if (r.reason == nullptr) std::abort();
    }
    return 0;
}
