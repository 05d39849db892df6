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
};

class iPad_RunnerAppDelegate
{
  public:
    // The launch sequence: the orientation mask from the information list, the game view and the
    // audio session note. True.
    bool DidFinishLaunchingWithOptions();
    // Runs the ticks: each pass pumps the host events, then the view's draw callback (one tick and
    // the presentation), then waits out the tick source's period (or moves the virtual clock by
    // it). Returns the process exit status.
    int Run(const RunnerAppOptions& options);
};

// The delegate of the process (null before the launch).
iPad_RunnerAppDelegate* RunnerApp_GetDelegate();
