#include "App/iPad_RunnerAppDelegate.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "App/EAGLView.h"
#include "App/ES2Renderer.h"
#include "App/InputQuery.h"
#include "App/OS_Device.h"
#include "App/OS_Log.h"
#include "App/OS_Paths.h"
#include "App/RunnerViewController.h"
#include "App/VideoPlayback.h"
#include "Extension/Extension_Class.h"
#include "Run/Run_Frame.h"
#include "Extension/Extension_Objects.h"
#include "IO/IO_Gamepad.h"
#include "IO/IO_Pause.h"
#include "Networking/Networking.h"
#include "Platform/ConsoleOutput.h"
#include "Quillfire.h"
#include "Sound/Audio_Interface.h"
#include "Support/DS_EventMaps.h"
#include "host/Clock.h"
#include "host/Frame.h"
#include "host/Window.h"

namespace
{
json_object* g_infoList = nullptr;
bool g_infoListRead = false;
iPad_RunnerAppDelegate* g_delegate = nullptr;

RunnerAppAudio g_runnerAudio;

RunnerAppAudio RunnerAudio()
{
    RunnerAppAudio a = g_runnerAudio;
    if (a.devicePause == nullptr) a.devicePause = Audio_DevicePause;
    if (a.deviceResume == nullptr) a.deviceResume = Audio_DeviceResume;
    if (a.interrupted == nullptr) a.interrupted = Quillfire_SetInterrupted;
    if (a.resumed == nullptr) a.resumed = Quillfire_Resume;
    return a;
}

// The calls that every extension object answering them hears.
void ForwardToResponders(const char* selector, const std::vector<std::string>& args)
{
    // The list is read again after each object: an object may add or remove others.
    for (size_t i = 0; i < g_ExtensionObjects.size(); ++i)
    {
        ExtensionObject* object = g_ExtensionObjects[i];
        if (object != nullptr && object->RespondsToSelector(selector)) object->Perform(selector, args);
    }
}

// The application-delegate calls: not to objects of the delegate's own class, which get them as
// the delegate.
void ForwardToNonDelegates(const char* selector, const std::vector<std::string>& args)
{
    for (size_t i = 0; i < g_ExtensionObjects.size(); ++i)
    {
        ExtensionObject* object = g_ExtensionObjects[i];
        if (object != nullptr && !object->IsAppDelegateClass() && object->RespondsToSelector(selector))
            object->Perform(selector, args);
    }
}

// The application-delegate calls that only forward.
const char* const kForwardOnlySelectors[] = {
    "applicationProtectedDataDidBecomeAvailable:",
    "applicationProtectedDataWillBecomeUnavailable:",
    "applicationDidReceiveMemoryWarning:",
    "applicationSignificantTimeChange:",
    "application:willEncodeRestorableStateWithCoder:",
    "application:didDecodeRestorableStateWithCoder:",
    "application:didUpdateUserActivity:",
    "application:didFailToContinueUserActivityWithType:error:",
    "application:handleWatchKitExtensionRequest:reply:",
    "applicationShouldRequestHealthAuthorization:",
    "application:userDidAcceptCloudKitShareWithMetadata:",
};

json_object* InfoListValue(const char* key)
{
    if (!g_infoListRead)
    {
        g_infoListRead = true;
        const std::string path = std::string(OS_GetBundlePath()) + "Info.json";
        json_object* list = json_object_from_file(path.c_str());
        if (list != nullptr && !json_object_is_type(list, json_type_object))
        {
            json_object_put(list);
            list = nullptr;
        }
        g_infoList = list;
    }
    json_object* value = nullptr;
    if (g_infoList == nullptr || !json_object_object_get_ex(g_infoList, key, &value)) return nullptr;
    return value;
}

// Shows what the window shows after each frame, written as PNGs (the window sink shows it first).
class RunnerAppWindowReadbackSink : public host::FrameSink
{
  public:
    explicit RunnerAppWindowReadbackSink(const std::string& folder) : m_writer(folder, 1, "window_") {}
    void ShowFrame(const host::FrameImage&) override
    {
        host::FrameImage shown;
        if (host::Window_ReadPixels(&shown)) m_writer.ShowFrame(shown);
    }

  private:
    host::FramePngWriter m_writer;
};

// The processor time the main thread spent so far, in microseconds: the frame's own measure for
// the memory figures, which the load of other programs on the machine changes less than the time
// on the wall (the work of the rasteriser's and the collector's threads is left out).
int64_t RunnerAppThreadMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The main thread's processor time the engine frames of the current span took, for the memory
// figures.
struct RunnerAppMemoryReport
{
    int64_t micros = 0;
    long long frames = 0;
};

// Adds one tick's time to the span; when the tick ran the engine frame that ends a span of
// `every` frames, prints the memory figures with the span's mean frame time and starts a new span.
void RunnerAppReportMemory(long long every, long long framesBefore, long long framesAfter, int64_t micros,
                           RunnerAppMemoryReport* report)
{
    if (framesAfter == framesBefore) return;
    report->micros += micros;
    report->frames += framesAfter - framesBefore;
    if (framesAfter % every != 0) return;
    std::printf("%s, frame ms %.3f\n", Quillfire_MemoryFigures().c_str(),
                static_cast<double>(report->micros) / 1000.0 / static_cast<double>(report->frames));
    std::fflush(stdout);
    *report = RunnerAppMemoryReport{};
}
} // namespace

bool InfoList_GetFloat(const char* key, float* out)
{
    json_object* value = InfoListValue(key);
    if (value == nullptr) return false;
    if (json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int))
    {
        *out = static_cast<float>(json_object_get_double(value));
        return true;
    }
    if (json_object_is_type(value, json_type_string))
    {
        const char* text = json_object_get_string(value);
        char* end = nullptr;
        const float number = std::strtof(text, &end);
        if (end == text || *end != 0) return false;
        *out = number;
        return true;
    }
    return false;
}

bool InfoList_GetString(const char* key, std::string* out)
{
    json_object* value = InfoListValue(key);
    if (value == nullptr || !json_object_is_type(value, json_type_string)) return false;
    *out = json_object_get_string(value);
    return true;
}

bool InfoList_GetStrings(const char* key, std::vector<std::string>* out)
{
    json_object* value = InfoListValue(key);
    if (value == nullptr || !json_object_is_type(value, json_type_array)) return false;
    out->clear();
    const size_t count = json_object_array_length(value);
    for (size_t i = 0; i < count; ++i)
    {
        json_object* entry = json_object_array_get_idx(value, i);
        if (entry != nullptr && json_object_is_type(entry, json_type_string))
            out->emplace_back(json_object_get_string(entry));
    }
    return true;
}

void InfoList_Reset()
{
    if (g_infoList != nullptr) json_object_put(g_infoList);
    g_infoList = nullptr;
    g_infoListRead = false;
}

int32_t InfoList_OrientationMask()
{
    std::vector<std::string> entries;
    if (!InfoList_GetStrings("UISupportedInterfaceOrientations", &entries)) return 0;
    int32_t mask = 0;
    for (const std::string& entry : entries)
    {
        if (entry == "UIInterfaceOrientationLandscapeRight") mask |= 1;
        if (entry == "UIInterfaceOrientationLandscapeLeft") mask |= 2;
        if (entry == "UIInterfaceOrientationPortrait") mask |= 4;
        if (entry == "UIInterfaceOrientationPortraitUpsideDown") mask |= 8;
    }
    return mask;
}

iPad_RunnerAppDelegate* RunnerApp_GetDelegate()
{
    return g_delegate;
}

void RunnerApp_SetDelegate(iPad_RunnerAppDelegate* delegate)
{
    g_delegate = delegate;
}

void RunnerApp_SetAudio(const RunnerAppAudio& audio)
{
    g_runnerAudio = audio;
}

void initAVAudioSession()
{
    // No audio session on this platform: the output device is the audio library's own.
    OS_Log("Audio session: the platform has none, the audio output opens directly");
}

int32_t AudioSession_SetPlayAndRecord()
{
    return 0;
}

void iPad_RunnerAppDelegate::applicationWillResignActive()
{
    OS_RaisePause();
    ForwardToResponders("onPause", {});
    Video_OnResignActive();
}

void iPad_RunnerAppDelegate::applicationDidBecomeActive()
{
    const int32_t map = Ext_DsMapCreate();
    Ext_DsMapAddString(map, "event_type", "onResume");
    AsyncEvent_PostMap(map, 75);
    ForwardToResponders("onResume", {});
    Video_OnBecomeActive();
}

void iPad_RunnerAppDelegate::applicationWillTerminate()
{
    OS_Log("appWillTerminate!");
    ForwardToResponders("onStop", {});
}

bool iPad_RunnerAppDelegate::openURL(const std::string& url, const std::string& sourceApplication,
                                     const std::string& annotation)
{
    ForwardToResponders("onOpenURL:sourceApplication:annotation:", {url, sourceApplication, annotation});
    return true;
}

void iPad_RunnerAppDelegate::applicationDidEnterBackground()
{
    ForwardToNonDelegates("applicationDidEnterBackground:", {"application"});
    RunnerAudio().devicePause();
}

void iPad_RunnerAppDelegate::applicationWillEnterForeground()
{
    ForwardToNonDelegates("applicationWillEnterForeground:", {"application"});
    RunnerAudio().deviceResume();
}

void iPad_RunnerAppDelegate::handleInterruption(int32_t type)
{
    type &= 0xFF;
    OS_LogFormat("Session interrupted > --- %s ---\n", type == 1 ? "Begin Interruption" : "End Interruption");
    if (type == 1)
    {
        RunnerAudio().interrupted(true);
        OS_Log("AudioPauseAll");
    }
    else if (type == 0)
    {
        RunnerAudio().deviceResume();
        OS_Log("AudioResumeAll");
        RunnerAudio().resumed();
    }
}

void iPad_RunnerAppDelegate::handleRouteChange(int32_t reason, const std::string& previousRoute)
{
    OS_Log("Route change:");
    switch (reason & 0xFF)
    {
    case 1: OS_Log("     NewDeviceAvailable"); break;
    case 2: OS_Log("     OldDeviceUnavailable"); break;
    case 3: OS_Log("     CategoryChange New Category: PlayAndRecord"); break;
    case 4: OS_Log("     Override"); break;
    case 6: OS_Log("     WakeFromSleep"); break;
    case 7: OS_Log("     NoSuitableRouteForCategory"); break;
    default: OS_Log("     ReasonUnknown"); break;
    }
    OS_Log("Previous route:");
    OS_Log(previousRoute.c_str());
}

void iPad_RunnerAppDelegate::alertViewClickedButtonAtIndex(int32_t index)
{
    if (index != 1) return;
    const std::string url = OS_TakeRatingAddress();
    if (!url.empty()) OS_OpenURL(url.c_str());
}

bool iPad_RunnerAppDelegate::forwardApplicationCall(const char* selector, const std::vector<std::string>& args)
{
    for (const char* known : kForwardOnlySelectors)
        if (selector != nullptr && std::strcmp(selector, known) == 0)
        {
            ForwardToNonDelegates(known, args);
            return true;
        }
    return false;
}

bool iPad_RunnerAppDelegate::DidFinishLaunchingWithOptions(const std::vector<std::string>& launchOptions)
{
    g_delegate = this;
    RunnerViewController_SetOrientationMask(InfoList_OrientationMask());
    OS_ApplyDeviceModel();
    g_ConsoleOutput.Output(" * * * * * * Register  audio Interruption callback * * * *\n");
    initAVAudioSession();
    Extension_SetLaunchOptions(launchOptions);
    return true;
}

int iPad_RunnerAppDelegate::Run(const RunnerAppOptions& options)
{
    if (options.virtualClock) host::Clock_SetTestTime(0);
    // On the virtual clock every frame lasts its budget: the clock also moves on with other
    // threads' waits, which would make the frame times, and with them the run, differ from run
    // to run.
    Run_SetFixedFrameTime(0);
    int32_t width = 0, height = 0;
    ES2Renderer_GetInitialDrawableSize(&width, &height);

    host::WindowSink windowSink;
    std::unique_ptr<RunnerAppWindowReadbackSink> windowDumper;
    std::unique_ptr<host::FramePngWriter> dumper;
    std::unique_ptr<host::FrameContactSheet> sheet;
    bool windowOpened = false;
    if (!options.headless && host::Window_DisplayAvailable())
    {
        std::string error;
        windowOpened = host::Window_Open(width, height, "Quillfire", &error);
        if (!windowOpened) std::fprintf(stderr, "quillfire: no window (%s), running headless\n", error.c_str());
    }
    const int32_t refresh = windowOpened ? host::Window_RefreshRate() : 0;
    // With a window the platform's game controllers feed the gamepad slots.
    std::unique_ptr<HostControllerSource> controllers;
    if (windowOpened)
    {
        controllers = std::make_unique<HostControllerSource>();
        Gamepad_SetSource(controllers.get());
    }

    // The splash video plays through the video player's back end.
    ES2Renderer_SetVideoPlayerFactory(Video_MakeSplashPlayer);
    std::string error;
    std::unique_ptr<EAGLView> view = EAGLView::Create(refresh > 0 ? refresh : 60, &error);
    if (view == nullptr)
    {
        g_ConsoleOutput.Output("Create Window: %s\n", error.c_str());
        ES2Renderer_SetVideoPlayerFactory(nullptr);
        Gamepad_SetSource(nullptr);
        controllers.reset();
        host::Window_Close();
        return 1;
    }
    EAGLView_Set(view.get());
    // The dialogs ask the user in the window; without one the scripted answers give them, and the
    // least change once those run out, so that a run without a user never waits.
    InputQuery_SetBackend(windowOpened ? InputQueryBackend::Window : InputQueryBackend::Scripted);
    InputQuery_SetAutoAnswer(!windowOpened);
    DidFinishLaunchingWithOptions(options.launchOptions);
    // The application is active from the start, as a launched application becomes.
    applicationDidBecomeActive();
    if (!options.dumpFolder.empty())
    {
        dumper = std::make_unique<host::FramePngWriter>(options.dumpFolder, static_cast<int32_t>(options.every));
        view->AddSink(dumper.get());
    }
    if (!options.contactSheet.empty())
    {
        sheet = std::make_unique<host::FrameContactSheet>(1'000'000);
        view->AddSink(sheet.get());
    }
    if (windowOpened)
    {
        view->AddSink(&windowSink);
        if (!options.windowDumpFolder.empty())
        {
            windowDumper = std::make_unique<RunnerAppWindowReadbackSink>(options.windowDumpFolder);
            view->AddSink(windowDumper.get());
        }
    }

    if (options.virtualClock) Run_SetFixedFrameTime(view->TickIntervalMicros());
    int status = 0;
    int64_t deadline = host::Clock_NowMicros();
    RunnerAppMemoryReport memoryReport;
    while (true)
    {
        view->DispatchHostEvents();
        if (view->QuitRequested())
        {
            applicationWillTerminate();
            break;
        }
        const long long framesBefore = view->Renderer()->EngineFrames();
        const int64_t drawStart = options.memoryEvery > 0 ? RunnerAppThreadMicros() : 0;
        view->DrawRect();
        if (options.memoryEvery > 0)
            RunnerAppReportMemory(options.memoryEvery, framesBefore, view->Renderer()->EngineFrames(),
                                  RunnerAppThreadMicros() - drawStart, &memoryReport);
        Video_Tick(static_cast<double>(view->TickIntervalMicros()) / 1e6);
        // The sheet counts the run's time in ticks, which follow the game speed, so that the
        // test clock gives the same frames every time.
        if (sheet != nullptr) sheet->Advance(view->TickIntervalMicros());
        if (view->Renderer()->ExitStatus() >= 0)
        {
            status = view->Renderer()->ExitStatus();
            break;
        }
        if (options.frameCap >= 0 && view->Renderer()->EngineFrames() >= options.frameCap) break;
        const int64_t interval = view->TickIntervalMicros();
        if (options.virtualClock)
        {
            host::Clock_AdvanceTestTime(interval);
            continue;
        }
        deadline += interval;
        const int64_t now = host::Clock_NowMicros();
        if (deadline > now)
            host::Clock_SleepMicros(deadline - now);
        else if (now - deadline > interval)
            deadline = now; // far behind: start counting again from now
    }

    Run_SetFixedFrameTime(0);
    const bool running = ES2Renderer_GetSceneState() == SCENE_RUNNING;
    if (running) std::printf("%s\n", Quillfire_RunSummary().c_str());
    // The contact sheet's path stands beside the summary line, where the user looks.
    if (sheet != nullptr)
    {
        view->RemoveSink(sheet.get());
        std::string sheetError;
        if (sheet->Write(options.contactSheet, &sheetError))
        {
            std::error_code ec;
            const std::filesystem::path path = std::filesystem::absolute(options.contactSheet, ec);
            std::printf("contact sheet: %s (%d frame%s, one a second)\n",
                        (ec ? std::filesystem::path(options.contactSheet) : path).c_str(), sheet->Count(),
                        sheet->Count() == 1 ? "" : "s");
        }
        else
        {
            std::fprintf(stderr, "quillfire: %s\n", sheetError.c_str());
            if (status == 0) status = 1;
        }
    }
    std::fflush(stdout);
    if (running) Quillfire_EndGame();
    view->RemoveSink(windowDumper.get());
    view->RemoveSink(&windowSink);
    view->RemoveSink(dumper.get());
    EAGLView_Set(nullptr);
    view.reset();
    if (Gamepad_GetSource() == controllers.get()) Gamepad_SetSource(nullptr);
    controllers.reset();
    host::Window_Close();
    ES2Renderer_Shutdown();
    ES2Renderer_SetVideoPlayerFactory(nullptr);
    InfoList_Reset();
    if (dumper != nullptr && !dumper->Error().empty())
    {
        std::fprintf(stderr, "quillfire: %s\n", dumper->Error().c_str());
        if (status == 0) status = 1;
    }
    return status;
}
