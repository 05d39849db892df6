// The process entry of the engine's main program.
#include <cstdio>
#include <string>

#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "host/Folders.h"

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
    int status = Quillfire_InitEntry();
    return status < 0 ? 0 : status;
}
