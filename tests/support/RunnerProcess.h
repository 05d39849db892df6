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
#include "DataFile/ImageEncoders.h"
#include "TempDir.h"

struct RunnerProcessResult
{
    int status = -1;
    std::string output;
};

// Runs the main program with `args` (stdout and stderr together); `environment` is prefixed to
// the command as given ("env -u DISPLAY" and the like). The program runs without the leak check.
RunnerProcessResult RunnerProcess_Run(const std::string& args, const std::string& environment = "");

// Writes a game of one object and one room whose window is `width` × `height` into
// "<root>/bundle/games/game.ios" and returns the folder switches that point at it.
std::string RunnerProcess_WriteSmallGame(const TempDir& root, int width, int height);

// As RunnerProcess_WriteSmallGame, the room of colour RUNNER_DRAWN_ROOM_COLOUR (0xBBGGRR) holding
// a layer with a 16 x 16 sprite of RUNNER_DRAWN_SPRITE_PIXEL at (8, 8).
constexpr uint32_t RUNNER_DRAWN_ROOM_COLOUR = 0x4080C0;
constexpr uint32_t RUNNER_DRAWN_SPRITE_PIXEL = 0xFF0000FFu; // red, alpha in the top byte
std::string RunnerProcess_WriteDrawnGame(const TempDir& root, int width, int height);

inline RunnerProcessResult RunnerProcess_Run(const std::string& args, const std::string& environment)
{
    RunnerProcessResult r;
    // The main program draws through Mesa's software rasteriser, which leaves allocations at exit
    // that the leak checker reports without a usable stack (the driver is unloaded by then): as in
    // the GL tests, its processes run without the leak check. Full stacks for the suppressions are
    // no way out: the slow unwinder deadlocks in the rasteriser's shader compiler, whose code
    // registers unwind tables while the unwinder's lock is held.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = std::string("ASAN_OPTIONS='") + (asan != nullptr ? asan : "") +
                               (asan != nullptr && *asan != '\0' ? ":" : "") + "detect_leaks=0' ";
    const std::string cmd = sanitizer + environment + (environment.empty() ? "" : " ") + QF_RUNNER_PATH +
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

inline std::string RunnerProcess_WriteDrawnGame(const TempDir& root, int width, int height)
{
    datafile::Writer w;
    datafile::TexturePageItem item;
    item.sourceWidth = item.sourceHeight = item.targetWidth = item.targetHeight = 16;
    item.boundingWidth = item.boundingHeight = 16;
    w.TPAG({item});
    datafile::SpriteEntry sprite;
    sprite.name = "spr_block";
    sprite.width = sprite.height = 16;
    sprite.bboxRight = sprite.bboxBottom = 15;
    sprite.frames = {w.ItemRef(0)};
    w.SPRT({sprite});
    datafile::TextureEntry page;
    page.image = datafile::EncodePNG(datafile::SolidRGBA(16, 16, RUNNER_DRAWN_SPRITE_PIXEL), 16, 16);
    w.TXTR({page});
    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    game.header->roomOrder = {0};
    game.header->gameSpeed = 1000.0f;
    game.header->windowWidth = static_cast<uint32_t>(width);
    game.header->windowHeight = static_cast<uint32_t>(height);
    game.objects = std::vector<std::optional<datafile::ObjectEntry>>{};
    datafile::RoomEntry room;
    room.name = "rm_drawn";
    room.width = width, room.height = height;
    room.colour = RUNNER_DRAWN_ROOM_COLOUR;
    datafile::RoomLayer layer;
    layer.name = "blocks";
    layer.id = 1;
    layer.type = 3;
    datafile::RoomSprite block;
    block.spriteIndex = 0;
    block.x = block.y = 8;
    layer.assets.sprites = std::vector<datafile::RoomSprite>{block};
    room.layers = {layer};
    game.rooms = std::vector<std::optional<datafile::RoomEntry>>{room};
    datafile::WriteGame(w, game);
    const std::string path = root.File("bundle/games/game.ios");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<uint8_t> bytes = w.Finish();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return "--bundle " + root.File("bundle") + " --save " + root.File("save");
}
