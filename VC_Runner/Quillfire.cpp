#include "Quillfire.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "App/OS_Paths.h"
#include "Code/Code_Error.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Runner/Runner_CommandLine.h"

namespace
{
constexpr unsigned kMainThreadMarker = 0x1337c0de;
thread_local unsigned t_mainThreadMarker = 0;

bool g_firstStart = true;
} // namespace

bool Quillfire_IsFirstStart()
{
    return g_firstStart;
}

const char* Quillfire_GetBundlePath()
{
    return OS_GetBundlePath();
}
const char* Quillfire_GetSavePath()
{
    return OS_GetSavePath();
}

int Quillfire_InitEntry()
{
    g_ConsoleOutput.Output(
        "\n***************************************\n*     Kelquo Games iPad Runner V0.1      "
        "*\n***************************************\t \n");
    // The game path travels as a token of its own, so a path with blanks or quotes arrives whole.
    if (g_firstStart)
        CommandLine_Current() =
            CommandLine_ForGame(std::string(Quillfire_GetBundlePath()) + "games/game.ios");
    g_ConsoleOutput.Output("CommandLine: %s\n", CommandLine_Current().text.c_str());
    g_ConsoleOutput.Output("MemoryManager allocated: %d\n", static_cast<int>(MemoryManager::TotalTracked()));
    CommandLine_ParseTokens(CommandLine_Current().tokens);

    const std::string& game = g_CommandLine.gamePath;
    FILE* f = game.empty() ? nullptr : std::fopen(game.c_str(), "rb");
    if (f == nullptr)
    {
        char message[1200];
        snprintf(message, sizeof(message), "Unable to find game!!: %s", game.c_str());
        ShowErrorMessage(message);
        return 1;
    }
    std::fclose(f);
    g_ConsoleOutput.Output("Error: the game data file was found, but this build cannot load game data yet\n");
    return 1;
}

void Quillfire_MarkMainThread()
{
    t_mainThreadMarker = kMainThreadMarker;
}

bool Quillfire_IsMainThread()
{
    return t_mainThreadMarker == kMainThreadMarker;
}

bool CheckMainThread(const char* what)
{
    if (t_mainThreadMarker == kMainThreadMarker) return true;
    g_ConsoleOutput.Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n",
                           what ? what : "");
    return false;
}
