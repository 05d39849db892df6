// Feeds arbitrary CODE bodies to the byte-code buffer's preparation and to the listing: the checks
// must refuse every malformed body without reading outside it, and the listing must stay inside it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/VM_Buffer.h"
#include "Platform/ConsoleOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_builtins = [] {
        // A few built-in ids exist, so that calls below them pass the checks.
        for (int i = 0; i < 8; ++i)
            Code_Function_Add("fuzz_builtin", nullptr, 0);
        return true;
    }();
    (void)s_builtins;
    // A copy of exactly the body, so that any read past it is caught.
    std::vector<uint8_t> body(data, data + size);
    VMBuffer buffer(body.data(), static_cast<int32_t>(body.size()), 0, 0);
    VMBuffer_Prepare(&buffer, "fuzz");
    VM_ListCode("fuzz", &buffer, &g_NullOutput);
    // The same bytes again share (or redo) the preparation.
    VMBuffer again(body.data(), static_cast<int32_t>(body.size()), 0, 0);
    VMBuffer_Prepare(&again, "fuzz");
    return 0;
}
