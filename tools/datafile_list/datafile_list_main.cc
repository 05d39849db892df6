// datafile_list FILE...: lists the chunks of game data files. Exit status 1 when one could not be
// listed, 2 on wrong usage.
#include <cstdio>
#include <iostream>

#include "DataFile_List.h"
#include "Platform/MemoryManager.h"

int main(int argc, char** argv)
{
    MemoryManager_Init();
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (argc > 2) std::cout << argv[i] << ":\n";
        if (!DataFile_List(argv[i], std::cout)) status = 1;
    }
    return status;
}
