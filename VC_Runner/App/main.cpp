// The process entry of the engine's main program.
//
// Host switches, taken out before the engine sees the arguments: the folder switches (host
// Folders); --frames N (or --frames=N), which ends the run with status 0 after N frames;
// --headless, which keeps the window closed even when a display is present; --size WxH, the
// display size (else the size the game asks for); --dump-frames DIR [--every N], which writes every
// N-th presented frame as a PNG into DIR; --dump-window DIR, which writes what the window shows
// after each frame; --contact-sheet FILE, which keeps one presented frame a second (seconds of
// ticks, which follow the game speed) and writes them tiled as one PNG when the run ends, printing
// "contact sheet: PATH (N frames, one a second)" after the summary line (a sheet that cannot be
// written ends the run with status 1); --virtual-clock (or --test-clock), which runs the host
// clock on test time and moves it by one tick's period per tick instead of sleeping; --test-date
// YYYY-MM-DD, the calendar date that the date built-ins read for the whole run (noon UTC of that
// day, standing still);
// --dialog-answer TEXT (repeatable), the
// answers of the dialogs in the order they are shown when the run has no window (then every dialog
// beyond them is answered with its least change: a message "OK", a question "no", a text entry its
// default, a login cancelled); --open-urls, which lets url_open start the desktop's opener for http,
// https and mailto addresses (without it addresses are only logged); --device MODEL, the device
// model the run plays on (the machine text of the model table, "iPhone10,3"), which gives os_device
// and the device information's "uiIdiom" (without it the host's machine and no idiom);
// --memory-every N, which prints the engine's memory figures after every N engine frames (a line
// "memory: frame F, live bytes B, blocks K, instances I, data structures D, surfaces S, textures T,
// sounds playing P (lists ..., stacks ...), frame ms M", M the mean processor time of the main thread
// over those N frames). Ticks
// follow the game speed. A run that got the engine going ends with one summary line: frames,
// current room, live instances and a checksum of their positions. Every other argument is passed to the engine's command line after
// its -game switch; a -playback file among them that cannot be played back (missing, unreadable, not
// a recording) ends the program at once with status 2, as a bad switch does.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <memory>

#include "App/ES2Renderer.h"
#include "App/InputQuery.h"
#include "App/OS_Device.h"
#include "App/iPad_RunnerAppDelegate.h"
#include "Function/Function_DS_Secure.h"
#include "IO/IO_Record.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "host/Clock.h"
#include "host/Folders.h"

namespace
{
// A frame count: decimal digits only, no more than a 64-bit count holds.
bool ParseFrameCount(const char* text, long long* out)
{
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != 0) return false;
    *out = n;
    return true;
}

// "WxH" with two positive counts.
bool ParseSize(const char* text, int* width, int* height)
{
    char tail = 0;
    return text != nullptr && std::sscanf(text, "%dx%d%c", width, height, &tail) == 2 && *width > 0 &&
           *height > 0;
}

// "YYYY-MM-DD" of a real calendar day (the Gregorian calendar's leap years) as microseconds since
// the epoch at noon UTC of that day: noon keeps the day whatever time-zone setting the date
// built-ins apply on top.
bool ParseTestDate(const char* text, int64_t* micros)
{
    int year = 0, month = 0, day = 0;
    char tail = 0;
    if (text == nullptr || std::strlen(text) != 10 || text[4] != '-' || text[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    if (std::sscanf(text, "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) return false;
    if (year < 1970 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > lengths[month - 1]) return false;
    // Days since 1970-01-01 by the civil-calendar count (March-based years).
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    *micros = (days * 86400 + 12 * 3600) * 1'000'000;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    host::Folders_SetExecutablePath(argv[0]);
    std::string error;
    if (!host::Folders_ParseArgs(argc, argv, &error) || !DsMap_ParseSecureKeyArgs(argc, argv, &error))
    {
        std::fprintf(stderr, "quillfire: %s\n", error.c_str());
        return 2;
    }

    long long frameCap = -1; // no cap
    bool headless = false;
    bool testClock = false;
    int width = 0, height = 0;
    std::string dumpFolder;
    std::string windowDumpFolder;
    std::string contactSheet;
    long long every = 1;
    long long memoryEvery = 0;
    std::vector<std::string> engineArguments;
    for (int i = 1; i < argc; ++i)
    {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--headless") == 0)
        {
            headless = true;
            continue;
        }
        if (std::strcmp(argv[i], "--open-urls") == 0)
        {
            OS_SetOpenURLAllowed(true);
            continue;
        }
        if (std::strcmp(argv[i], "--test-clock") == 0 || std::strcmp(argv[i], "--virtual-clock") == 0)
        {
            testClock = true;
            continue;
        }
        if (std::strcmp(argv[i], "--size") == 0 || std::strcmp(argv[i], "--dump-frames") == 0 ||
            std::strcmp(argv[i], "--every") == 0 || std::strcmp(argv[i], "--dump-window") == 0 ||
            std::strcmp(argv[i], "--dialog-answer") == 0 || std::strcmp(argv[i], "--device") == 0 ||
            std::strcmp(argv[i], "--test-date") == 0 || std::strcmp(argv[i], "--contact-sheet") == 0 ||
            std::strcmp(argv[i], "--memory-every") == 0)
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "quillfire: %s needs a value\n", argv[i]);
                return 2;
            }
            const char* name = argv[i];
            value = argv[++i];
            if (std::strcmp(name, "--size") == 0 && !ParseSize(value, &width, &height))
            {
                std::fprintf(stderr, "quillfire: --size needs WIDTHxHEIGHT, not '%s'\n", value);
                return 2;
            }
            if (std::strcmp(name, "--every") == 0 && (!ParseFrameCount(value, &every) || every < 1))
            {
                std::fprintf(stderr, "quillfire: --every needs a count of at least 1, not '%s'\n", value);
                return 2;
            }
            if (std::strcmp(name, "--memory-every") == 0 && (!ParseFrameCount(value, &memoryEvery) || memoryEvery < 1))
            {
                std::fprintf(stderr, "quillfire: --memory-every needs a count of at least 1, not '%s'\n", value);
                return 2;
            }
            if (std::strcmp(name, "--test-date") == 0)
            {
                int64_t micros = 0;
                if (!ParseTestDate(value, &micros))
                {
                    std::fprintf(stderr, "quillfire: --test-date needs a date YYYY-MM-DD, not '%s'\n", value);
                    return 2;
                }
                host::Clock_SetTestDate(micros);
            }
            if (std::strcmp(name, "--dump-frames") == 0) dumpFolder = value;
            if (std::strcmp(name, "--dump-window") == 0) windowDumpFolder = value;
            if (std::strcmp(name, "--contact-sheet") == 0)
            {
                if (*value == 0)
                {
                    std::fprintf(stderr, "quillfire: --contact-sheet needs a file\n");
                    return 2;
                }
                contactSheet = value;
            }
            if (std::strcmp(name, "--dialog-answer") == 0) InputQuery_PushAnswerText(value);
            if (std::strcmp(name, "--device") == 0)
            {
                if (*value == 0)
                {
                    std::fprintf(stderr, "quillfire: --device needs a model\n");
                    return 2;
                }
                OS_SetMachine(value);
            }
            continue;
        }
        if (std::strcmp(argv[i], "--frames") == 0)
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "quillfire: --frames needs a count\n");
                return 2;
            }
            value = argv[++i];
        }
        else if (std::strncmp(argv[i], "--frames=", 9) == 0)
            value = argv[i] + 9;
        else
        {
            engineArguments.emplace_back(argv[i]);
            continue;
        }
        if (!ParseFrameCount(value, &frameCap))
        {
            std::fprintf(stderr, "quillfire: --frames needs a count, not '%s'\n", value);
            return 2;
        }
    }

    // A playback file that cannot be played is a bad switch, not a run without input.
    for (size_t i = 0; i < engineArguments.size(); ++i)
    {
        if (engineArguments[i] != "-playback") continue;
        if (i + 1 >= engineArguments.size())
        {
            std::fprintf(stderr, "quillfire: -playback needs a file\n");
            return 2;
        }
        std::string reason;
        if (!IO_RawInputCheckFile(engineArguments[i + 1].c_str(), &reason))
        {
            std::fprintf(stderr, "quillfire: -playback %s: %s\n", engineArguments[i + 1].c_str(), reason.c_str());
            return 2;
        }
    }

    // On the virtual clock the audio library mixes only when asked (the manual device), unless a
    // device is chosen: a mixer paced in real time waits on the virtual clock too, and each of its
    // waits moves the clock on, so that no two runs would see the same times.
    if (testClock) setenv("QF_AUDIO_DEVICE", "manual", 0);
    ES2Renderer_SetDisplaySizeOverride(width, height);
    Quillfire_SetHostArguments(engineArguments);
    RunnerAppOptions options;
    options.frameCap = frameCap;
    options.headless = headless;
    options.virtualClock = testClock;
    options.dumpFolder = dumpFolder;
    options.every = every;
    options.memoryEvery = memoryEvery;
    options.windowDumpFolder = windowDumpFolder;
    options.contactSheet = contactSheet;
    iPad_RunnerAppDelegate delegate;
    return delegate.Run(options);
}
