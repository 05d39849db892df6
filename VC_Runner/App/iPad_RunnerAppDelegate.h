// The application: its information list (the bundle's "Info.json"), the launch sequence and the
// frame driver that ticks the game view until the window closes, the frame cap is reached or the
// engine could not start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The information list: "Info.json" in the bundle, read on first use (a missing or unreadable file
// is an empty list). Getters answer false, leaving the output alone, when the key is missing or of
// another type; numbers (and numeric strings) read as floats.
bool InfoList_GetFloat(const char* key, float* out);
bool InfoList_GetString(const char* key, std::string* out);
bool InfoList_GetStrings(const char* key, std::vector<std::string>* out);
// Forgets the list read, so the next getter reads the file again.
void InfoList_Reset();

// The orientation mask folded from "UISupportedInterfaceOrientations": landscape right 1,
// landscape left 2, portrait 4, upside down 8; 0 when the key is missing or empty.
int32_t InfoList_OrientationMask();

struct RunnerAppOptions
{
    long long frameCap = -1;   // engine frames to run; -1: no cap
    bool headless = false;     // keep the window closed even with a display
    bool virtualClock = false; // the host clock runs on test time, moved by one tick's period per tick
    std::string dumpFolder;    // every `every`-th presented frame as a PNG
    long long every = 1;
    std::string windowDumpFolder; // what the window shows after each frame
    std::string contactSheet;     // one presented frame a second, tiled into this PNG at the end
    long long memoryEvery = 0;    // every this many engine frames the memory figures are printed; 0: never
    std::vector<std::string> launchOptions; // what the application was launched with (extensions' onLaunch:)
};

// What the lifecycle does to the audio output, the engine's wrappers unless set otherwise.
struct RunnerAppAudio
{
    void (*devicePause)() = nullptr;  // Audio_DevicePause
    void (*deviceResume)() = nullptr; // Audio_DeviceResume
    void (*interrupted)(bool suspend) = nullptr; // Quillfire_SetInterrupted
    void (*resumed)() = nullptr;                 // Quillfire_Resume
};
// Null members take the engine's wrappers; RunnerAppAudio{} restores them all.
void RunnerApp_SetAudio(const RunnerAppAudio& audio);

// The audio session: its set-up only notes itself on this platform; play-and-record answers 0.
void initAVAudioSession();
int32_t AudioSession_SetPlayAndRecord();

class iPad_RunnerAppDelegate
{
  public:
    // The application's lifecycle, mapped from the window's events by the game view: focus lost,
    // focus gained (also once at launch), minimised, restored, closed. Each handler does its own
    // steps and forwards the call to the extension objects (g_ExtensionObjects).
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    bool openURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation);
    // An audio-session interruption: type 1 began, 0 ended (others only log).
    void handleInterruption(int32_t type);
    // A route change, logged with its reason and the previous route's description.
    void handleRouteChange(int32_t reason, const std::string& previousRoute);
    // The rating alert's button: index 1 opens the kept address.
    void alertViewClickedButtonAtIndex(int32_t index);
    // The application-delegate calls that are only forwarded ("applicationDidReceiveMemoryWarning:"
    // and the others of that kind); false, doing nothing, for a selector that is not one of them.
    bool forwardApplicationCall(const char* selector, const std::vector<std::string>& args);

    // The launch sequence: the orientation mask from the information list, the game view, the
    // audio session note, and the launch options kept for the extensions' onLaunch:. True.
    bool DidFinishLaunchingWithOptions(const std::vector<std::string>& launchOptions = {});
    // Runs the ticks: each pass pumps the host events, then the view's draw callback (one tick and
    // the presentation), then waits out the tick source's period (or moves the virtual clock by
    // it). Returns the process exit status.
    int Run(const RunnerAppOptions& options);
};

// The delegate of the process (null before the launch); the launch sets it, tests too.
iPad_RunnerAppDelegate* RunnerApp_GetDelegate();
void RunnerApp_SetDelegate(iPad_RunnerAppDelegate* delegate);
