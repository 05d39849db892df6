#include "Runner/Runner_GameFile.h"

#include <memory>
#include <vector>

#include "Code/Code_Error.h"
#include "Debug/Debug_GameData.h"
#include "IO/IO_Main.h"
#include "IO/IniFile.h"
#include "IO/LoadSave_Files.h"
#include "Option/Option.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Load.h"
#include "Variable/Variable_BuiltIn.h"
#include "TimeLine/TimeLine.h"

namespace
{
// The run's game file.
struct RunnerGameFile
{
    std::string path;
    std::string workingDirectory;
    uint8_t* image = nullptr;
    size_t imageSize = 0;
    std::unique_ptr<IniFile> options;
};
RunnerGameFile g_GameFile;

// The path with everything from its last '/' (else its last '\\') replaced by `tail`; empty when
// it has neither.
std::string ReplaceFromLastSeparator(const std::string& path, const char* tail)
{
    size_t at = path.rfind('/');
    if (at == std::string::npos) at = path.rfind('\\');
    if (at == std::string::npos) return std::string();
    return path.substr(0, at) + tail;
}

void ReadOptionsFile(const std::string& gamePath)
{
    g_GameFile.options.reset();
    const std::string iniPath = ReplaceFromLastSeparator(gamePath, "/options.ini");
    g_NullOutput.Output("KQG Game launching. Game file: %s\n", gamePath.c_str());
    if (!iniPath.empty())
    {
        g_NullOutput.Output("Checking if INIFile exists at %s\n", iniPath.c_str());
        if (LoadSave_SaveFileExists(iniPath.c_str()) || LoadSave_BundleFileExists(iniPath.c_str()))
        {
            g_NullOutput.Output("INIFile %s Exists, loading....\n", iniPath.c_str());
            g_GameFile.options = std::make_unique<IniFile>(iniPath.c_str(), true);
        }
    }
    g_OptionsFile = g_GameFile.options.get();
    // CLICK_ON_TAP of section "IPAD_OPTIONS" is read into a setting that nothing consults.
    IO_ReadIniOptions(g_OptionsFile);
    Runner_ReadIOSOptions(g_OptionsFile);
}

// "Unable to find game!!: %s" through the error message box.
void ShowGameNotFound(const char* path)
{
    std::string message = std::string("Unable to find game!!: ") + path;
    ShowErrorMessage(message.c_str());
}
} // namespace

bool RunnerLoadGame()
{
    const std::string& game = g_CommandLine.gamePath;
    g_NullOutput.Output("RunnerLoadGame: %s\n", game.c_str());

    Runner_FreeGameData();
    if (game.empty())
    {
        // No game to offer on this platform: the process ends.
        ShowGameNotFound("");
        return false;
    }
    g_GameFile.workingDirectory = ReplaceFromLastSeparator(game, "/");
    Variable_GetWorkingDirectory(game.c_str());

    std::vector<char> full(game.size() + 4096);
    const bool inBundle = LoadSave_BundleFileExists(game.c_str());
    bool mapped = inBundle ? LoadSave_BundleFileName(full.data(), full.size(), game.c_str())
                           : LoadSave_SaveFileName(full.data(), full.size(), game.c_str());
    if (!inBundle) g_NullOutput.Output("not in bundle\n");
    if (!mapped)
    {
        g_ConsoleOutput.Output("FAILED to load File %s\n", game.c_str());
        ShowGameNotFound(game.c_str());
        return false;
    }
    g_GameFile.path = full.data();
    g_NullOutput.Output("RunnerLoadGame() - %s\n", g_GameFile.path.c_str());

    ReadOptionsFile(g_GameFile.path);
    // The debug-symbol file beside the game (".kqdebug"): line tables and source texts for the
    // code, instance names and the whole file for the remote debugger. A bad one is refused and
    // the game runs without it.
    DebugSymbols_LoadBeside(g_GameFile.path.c_str());

    g_NullOutput.Output("Reading File %s\n", g_GameFile.path.c_str());
    int32_t length = 0;
    uint8_t* image = LoadSave_ReadFile(g_GameFile.path.c_str(), &length);
    if (image == nullptr)
    {
        g_ConsoleOutput.Output("FAILED to load File %s\n", g_GameFile.path.c_str());
        ShowGameNotFound(g_GameFile.path.c_str());
        return false;
    }
    g_GameFile.image = image;
    g_GameFile.imageSize = static_cast<size_t>(length);
    g_NullOutput.Output("Loaded File %s(%d)\n", g_GameFile.path.c_str(), length);
    // The game's files are looked for beside the data file from now on.
    LoadSave_SetWorkingDirectory(ReplaceFromLastSeparator(g_GameFile.path, "/").c_str());
    // The compiled game may be chosen by what the file says of itself.
    if (Runner_LoadHooks().readCompiledGameInfo != nullptr) Runner_LoadHooks().readCompiledGameInfo();
    return true;
}

const std::string& Runner_GamePath()
{
    return g_GameFile.path;
}

const std::string& Runner_WorkingDirectory()
{
    return g_GameFile.workingDirectory;
}

const uint8_t* Runner_GameImage()
{
    return g_GameFile.image;
}

size_t Runner_GameImageSize()
{
    return g_GameFile.imageSize;
}

const IniFile* g_OptionsFile = nullptr;

const IniFile* Runner_OptionsFile()
{
    return g_GameFile.options.get();
}

void Runner_SetOptionsFile(std::unique_ptr<IniFile> file)
{
    g_GameFile.options = std::move(file);
    g_OptionsFile = g_GameFile.options.get();
}

void Runner_FreeGameData()
{
    TimeLine_FreeAll();
    DebugSymbols_Free();
    Runner_ClearGameData();
    LoadSave_SetWorkingDirectory(nullptr);
    if (g_GameFile.image != nullptr) MEM_FREE(g_GameFile.image);
    g_GameFile.image = nullptr;
    g_GameFile.imageSize = 0;
    g_GameFile.options.reset();
    g_OptionsFile = nullptr;
    g_GameFile.path.clear();
    g_GameFile.workingDirectory.clear();
}
