#include "Quillfire.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "App/OS_Paths.h"
#include "Code/Code_Error.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr unsigned kMainThreadMarker = 0x1337c0de;
thread_local unsigned t_mainThreadMarker = 0;

std::string g_commandLine;
bool g_firstStart = true;

// The value of the -game switch: the next token after it, with double quotes toggling a quoted
// run in which blanks belong to the token.
std::string GameSwitchValue(const std::string& line)
{
    size_t i = 0;
    auto nextToken = [&](std::string& out)
    {
        out.clear();
        while (i < line.size() && static_cast<signed char>(line[i]) <= 0x20)
            ++i;
        if (i >= line.size()) return false;
        bool quoted = false;
        while (i < line.size())
        {
            char c = line[i];
            if (c == '"')
            {
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && static_cast<signed char>(c) <= 0x20) break;
            out += c;
            ++i;
        }
        return true;
    };
    std::string token;
    std::string game;
    while (nextToken(token))
    {
        if (token == "-game")
        {
            std::string value;
            nextToken(value);
            game = value;
        }
    }
    return game;
}
} // namespace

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
    if (g_firstStart)
    {
        char buffer[1024];
        snprintf(buffer, sizeof(buffer), "-game \"%sgames/game.ios\"", Quillfire_GetBundlePath());
        g_commandLine = buffer;
    }
    g_ConsoleOutput.Output("CommandLine: %s\n", g_commandLine.c_str());
    g_ConsoleOutput.Output("MemoryManager allocated: %d\n", static_cast<int>(MemoryManager::TotalTracked()));

    std::string game = GameSwitchValue(g_commandLine);
    FILE* f = game.empty() ? nullptr : std::fopen(game.c_str(), "rb");
    if (f == nullptr)
    {
        char message[1200];
        snprintf(message, sizeof(message), "Unable to find game!!: %s", game.c_str());
        g_ConsoleOutput.Output("Quillfire: %s\n", message);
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
