// The process entry of the engine's main program.
//
// Host switches, taken out before the engine sees the arguments: the folder switches (host
// Folders); --frames N (or --frames=N), which ends the run with status 0 after N frames;
// --headless, which keeps the window closed even when a display is present; --size WxH, the
// display size (else the size the game asks for); --dump-frames DIR [--every N], which writes every
// N-th presented frame as a PNG into DIR; --dump-window DIR, which writes what the window shows
// after each frame; --test-clock, which runs the engine on the host's settable clock (each frame's
// wait advances it by the frame's budget instead of sleeping). A run ends with one summary line:
// frames, current room, live instances and a checksum of their positions. Every other argument is passed to the engine's command line after its -game
// switch.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <memory>

#include "App/EAGLView.h"
#include "App/ES2Renderer.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "host/Clock.h"
#include "host/Folders.h"
#include "host/Window.h"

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

// Writes what the window shows after each frame (the window sink shows it first).
class WindowReadbackSink : public host::FrameSink
{
  public:
    explicit WindowReadbackSink(const std::string& folder) : m_writer(folder, 1, "window_") {}
    void ShowFrame(const host::FrameImage&) override
    {
        host::FrameImage shown;
        if (host::Window_ReadPixels(&shown)) m_writer.ShowFrame(shown);
    }

  private:
    host::FramePngWriter m_writer;
};
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    host::Folders_SetExecutablePath(argv[0]);
    std::string error;
    if (!host::Folders_ParseArgs(argc, argv, &error))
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
    long long every = 1;
    std::vector<std::string> engineArguments;
    for (int i = 1; i < argc; ++i)
    {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--headless") == 0)
        {
            headless = true;
            continue;
        }
        if (std::strcmp(argv[i], "--test-clock") == 0)
        {
            testClock = true;
            continue;
        }
        if (std::strcmp(argv[i], "--size") == 0 || std::strcmp(argv[i], "--dump-frames") == 0 ||
            std::strcmp(argv[i], "--every") == 0 || std::strcmp(argv[i], "--dump-window") == 0)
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
            if (std::strcmp(name, "--dump-frames") == 0) dumpFolder = value;
            if (std::strcmp(name, "--dump-window") == 0) windowDumpFolder = value;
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

    ES2Renderer_SetDisplaySizeOverride(width, height);
    std::unique_ptr<host::FramePngWriter> dumper;
    if (!dumpFolder.empty())
    {
        dumper = std::make_unique<host::FramePngWriter>(dumpFolder, static_cast<int32_t>(every));
        EAGLView_AddSink(dumper.get());
    }

    if (testClock) host::Clock_SetTestTime(0);
    Quillfire_SetHostArguments(engineArguments);
    int status = Quillfire_InitEntry();
    host::WindowSink windowSink;
    std::unique_ptr<WindowReadbackSink> windowDumper;
    if (status < 0)
    {
        // The window opens once the game has said how large its display is.
        if (!headless && host::Window_DisplayAvailable())
        {
            std::string error;
            if (host::Window_Open(GR_GetDisplayWidth(), GR_GetDisplayHeight(), "Quillfire", &error))
            {
                EAGLView_AddSink(&windowSink);
                if (!windowDumpFolder.empty())
                {
                    windowDumper = std::make_unique<WindowReadbackSink>(windowDumpFolder);
                    EAGLView_AddSink(windowDumper.get());
                }
            }
            else
                std::fprintf(stderr, "quillfire: no window (%s), running headless\n", error.c_str());
        }
        EAGLView view;
        Touch_ClearSlots();
        for (long long frame = 0; Quillfire_IsRunning() && (frameCap < 0 || frame < frameCap); ++frame)
        {
            // The user's input first, into the touch slots and the key queue; the slot pass at the
            // start of the tick.
            view.DispatchHostEvents();
            if (view.QuitRequested()) break;
            Touch_ProcessSlots();
            Quillfire_Step();
            EAGLView_Draw();
        }
        status = 0;
        std::printf("%s\n", Quillfire_RunSummary().c_str());
        std::fflush(stdout);
    }
    Quillfire_EndGame();
    EAGLView_RemoveSink(windowDumper.get());
    EAGLView_RemoveSink(&windowSink);
    EAGLView_RemoveSink(dumper.get());
    host::Window_Close();
    ES2Renderer_Shutdown();
    if (dumper != nullptr && !dumper->Error().empty())
    {
        std::fprintf(stderr, "quillfire: %s\n", dumper->Error().c_str());
        if (status == 0) status = 1;
    }
    return status;
}
