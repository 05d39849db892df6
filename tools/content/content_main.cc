// Writes the game's bundle from its lists: qf_content [--flavour shipped|cheats] DIR writes
// DIR/games/game.ios, the bundle files beside it (audio group, text table, credits, splash videos,
// font) and DIR/Info.json. The cheats flavour places the cheat object in the first room.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "GameContent.h"

int main(int argc, char** argv)
{
    content::TestAssets assets;
    int next = 1;
    if (argc == 4 && std::strcmp(argv[1], "--flavour") == 0)
    {
        if (std::strcmp(argv[2], "cheats") == 0)
            assets.flavour = content::Flavour::Cheats;
        else if (std::strcmp(argv[2], "shipped") != 0)
        {
            std::fprintf(stderr, "qf_content: unknown flavour \"%s\" (shipped or cheats)\n", argv[2]);
            return 2;
        }
        next = 3;
    }
    if (argc != next + 1)
    {
        std::fprintf(stderr, "usage: qf_content [--flavour shipped|cheats] DIR\n");
        return 2;
    }
    std::string error;
    if (!content::WriteBundle(argv[next], &error, assets))
    {
        std::fprintf(stderr, "qf_content: %s\n", error.c_str());
        return 1;
    }
    std::printf("qf_content: wrote the game's bundle into %s\n", argv[next]);
    return 0;
}
