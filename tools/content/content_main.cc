// Writes the game's bundle from its lists: qf_content DIR writes DIR/games/game.ios, the bundle
// files beside it (audio group, text table, credits, splash videos, font) and DIR/Info.json.
#include <cstdio>
#include <filesystem>
#include <string>

#include "GameContent.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qf_content DIR\n");
        return 2;
    }
    std::string error;
    if (!content::WriteBundle(argv[1], &error))
    {
        std::fprintf(stderr, "qf_content: %s\n", error.c_str());
        return 1;
    }
    std::printf("qf_content: wrote the game's bundle into %s\n", argv[1]);
    return 0;
}
