// Runs the engine's main program as a subprocess on a generated game. Header-only: the including
// test target defines QF_RUNNER_PATH and links the data-file writer.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "DataFile/DataFileWriter.h"
#include "TempDir.h"

struct RunnerProcessResult
{
    int status = -1;
    std::string output;
};

// Runs the main program with `args` (stdout and stderr together); `environment` is prefixed to
// the command as given ("env -u DISPLAY" and the like). Under the address sanitizer the program
// unwinds allocation stacks fully, so that the leak suppressions, which name the library a leak
// came from, can see past frames of code built without frame pointers (the GL driver's).
RunnerProcessResult RunnerProcess_Run(const std::string& args, const std::string& environment = "");

// Writes a game of one object and one room whose window is `width` × `height` into
// "<root>/bundle/games/game.ios" and returns the folder switches that point at it.
std::string RunnerProcess_WriteSmallGame(const TempDir& root, int width, int height);

inline RunnerProcessResult RunnerProcess_Run(const std::string& args, const std::string& environment)
{
    RunnerProcessResult r;
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string unwind = std::string("ASAN_OPTIONS='") + (asan != nullptr ? asan : "") +
                               (asan != nullptr && *asan != '\0' ? ":" : "") + "fast_unwind_on_malloc=0' ";
    const std::string cmd = unwind + environment + (environment.empty() ? "" : " ") + QF_RUNNER_PATH +
                            " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

inline std::string RunnerProcess_WriteSmallGame(const TempDir& root, int width, int height)
{
    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    game.header->roomOrder = {0};
    game.header->gameSpeed = 1000.0f;
    game.header->windowWidth = static_cast<uint32_t>(width);
    game.header->windowHeight = static_cast<uint32_t>(height);
    datafile::ObjectEntry player;
    player.name = "obj_player";
    game.objects = std::vector<std::optional<datafile::ObjectEntry>>{player};
    datafile::RoomEntry room;
    room.name = "rm_start";
    game.rooms = std::vector<std::optional<datafile::RoomEntry>>{room};
    const std::string path = root.File("bundle/games/game.ios");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<uint8_t> bytes = datafile::Build(game);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return "--bundle " + root.File("bundle") + " --save " + root.File("save");
}
