// The process entry of the engine's main program.
//
// Host switches, taken out before the engine sees the arguments: the folder switches (host
// Folders) and --frames N (or --frames=N), which ends the run with status 0 after N frames. Every
// other argument is passed to the engine's command line after its -game switch.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "host/Folders.h"

namespace
{
// A frame count: decimal digits only, no more than a 64-bit count holds.
bool ParseFrameCount(const char* text, long long* out)
{
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != 0) return false;
    *out = n;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    host::Folders_SetExecutablePath(argv[0]);
    std::string error;
    if (!host::Folders_ParseArgs(argc, argv, &error))
    {
        std::fprintf(stderr, "quillfire: %s\n", error.c_str());
        return 2;
    }

    long long frameCap = -1; // no cap
    std::vector<std::string> engineArguments;
    for (int i = 1; i < argc; ++i)
    {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--frames") == 0)
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "quillfire: --frames needs a count\n");
                return 2;
            }
            value = argv[++i];
        }
        else if (std::strncmp(argv[i], "--frames=", 9) == 0)
            value = argv[i] + 9;
        else
        {
            engineArguments.emplace_back(argv[i]);
            continue;
        }
        if (!ParseFrameCount(value, &frameCap))
        {
            std::fprintf(stderr, "quillfire: --frames needs a count, not '%s'\n", value);
            return 2;
        }
    }

    Quillfire_SetHostArguments(engineArguments);
    int status = Quillfire_InitEntry();
    if (status < 0)
    {
        for (long long frame = 0; Quillfire_IsRunning() && (frameCap < 0 || frame < frameCap); ++frame)
            Quillfire_Step();
        status = 0;
    }
    Quillfire_EndGame();
    return status;
}
