// The data-file fuzz's frames mode: every input is played by the main program's own start-up as the
// bundle's games/game.ios, headless on the test clock and without audio, for its first frames. No
// compiled game is linked here, so the code of every input runs on the byte-code interpreter.
//
// The engine ends its process on a game it cannot load or an uncaught script error, as it should,
// so each input runs in a child process: a child that dies by a signal (a crash, a sanitizer report,
// made an abort by the death callback) or outlives its time is a finding, reported as a crash of the
// input; any exit status is the engine's answer to a bad file. The frames are bounded (kFrames) and
// so is the time (kSeconds).
//
// Started with an empty corpus folder, it first writes the data-file writer's sample files into it
// as seeds.
#include <sanitizer/common_interface_defs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "App/iPad_RunnerAppDelegate.h"
#include "DataFile/DataFileSamples.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "host/Folders.h"

namespace
{
constexpr long long kFrames = 3;
constexpr unsigned kSeconds = 60;

std::filesystem::path g_root;

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

void WriteSeeds(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return;
    for (const datafile::SampleFile& s : datafile::SampleFiles())
    {
        std::ofstream f(dir / s.name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
    }
}

// A sanitizer report in the child ends it by a signal, so that the parent tells it from an exit.
void AbortOnReport()
{
    std::abort();
}

// An exit of the engine's own (a script error it reports and ends the game with) leaves the child
// with its status, before the exit handlers: the fuzzer's would take the exit for a finding.
void LeaveChildOnExit(int status, void*)
{
    std::fflush(nullptr);
    _exit(status);
}

// The child: the main program's start-up on the written file, for kFrames frames.
[[noreturn]] void PlayInChild()
{
    // The fuzzer's own handlers would turn a crash of the child into an exit status: the child dies
    // by its signal instead.
    for (int sig :
         {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE, SIGALRM, SIGINT, SIGTERM, SIGXFSZ, SIGUSR1, SIGUSR2})
        std::signal(sig, SIG_DFL);
    __sanitizer_set_death_callback(AbortOnReport);
    // Registered last, so it runs first.
    on_exit(LeaveChildOnExit, nullptr);
    alarm(kSeconds);
    // The engine's console lines would fill the fuzzer's log: only the sanitizers' reports stay.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(0);
    MemoryManager_Init();
    host::Folders_Set(host::Folder::Bundle, (g_root / "bundle").string());
    host::Folders_Set(host::Folder::Save, (g_root / "save").string());
    host::Folders_Set(host::Folder::Temp, (g_root / "temp").string());
    host::Folders_Set(host::Folder::Cache, (g_root / "cache").string());
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Quillfire_SetHostArguments({"-noaudio"});
    RunnerAppOptions options;
    options.frameCap = kFrames;
    options.headless = true;
    options.virtualClock = true;
    iPad_RunnerAppDelegate delegate;
    const int status = delegate.Run(options);
    std::fflush(nullptr);
    // The child leaves without the exit handlers: the parent's fuzzer owns them.
    _exit(status);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The fuzzer's memory watch is a thread, and a fork while it holds a lock leaves the child
    // waiting for good: the watch is off (each child's memory ends with it).
    static std::vector<char*> arguments((*argv), (*argv) + *argc);
    static char noWatch[] = "-rss_limit_mb=0";
    arguments.insert(arguments.begin() + 1, noWatch);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    char folder[] = "/tmp/qf_datafile_frames_XXXXXX";
    Check(mkdtemp(folder) != nullptr);
    g_root = folder;
    std::filesystem::create_directories(g_root / "bundle" / "games");
    std::filesystem::create_directories(g_root / "save");
    std::filesystem::create_directories(g_root / "temp");
    std::filesystem::create_directories(g_root / "cache");
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') WriteSeeds((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream f(g_root / "bundle" / "games" / "game.ios", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    Check(child >= 0);
    if (child == 0) PlayInChild();
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        Check(errno == EINTR);
    if (WIFSIGNALED(status))
    {
        std::fprintf(stderr, "DataFileFrames: the engine died by signal %d on this input\n",
                     WTERMSIG(status));
        __builtin_trap();
    }
    return 0;
}
