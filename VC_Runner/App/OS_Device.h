// The device and operating-system services: the device model table behind os_device and the
// screen density, the system version, the platform code, the device information map of
// os_get_info, language and region, opening URLs, the rating prompt, the idle timer, the network
// answer, the os_* built-in variables and the small event posters. Main thread.
#pragma once

#include <cstdint>
#include <string>

// One row of the device model table.
struct DeviceModel
{
    const char* identifier; // the machine text ("iPhone10,3", "x86_64" ...)
    int32_t pixelsPerInch;
    int32_t kind;
};

// The machine text: uname's machine unless set (tests); null or "" goes back to uname.
const char* OS_GetMachine();
void OS_SetMachine(const char* machine);
// The user-interface idiom of the set machine (the "uiIdiom" of the device information): 0 for a
// phone or pod ("iPhone...", "iPod..."), 1 for a pad ("iPad...", listed or not), -1 when no machine
// is set (the host's own) or the set one is none of these.
int32_t OS_GetUIIdiom();
// The table row of the machine, null when it is not listed.
const DeviceModel* Device_LookupModel();
// The row's kind, 1 when the machine is not listed.
int32_t Device_GetKind();
// The row's pixels per inch; for an unlisted machine 326 when the device kind is odd, else 163.
float Device_GetDPIX();
float Device_GetDPIY();

// The system version text: uname's release unless set (tests); null or "" goes back to uname.
const char* OS_GetSystemVersion();
void OS_SetSystemVersion(const char* version);
// (major << 24) | ((minor & 0xFFFF) << 12) | (patch & 0xFFF) of the version text's first three
// "."-separated numbers (missing ones 0).
int32_t OS_GetVersion();
// The platform code of this runner: 3.
int32_t OS_GetPlatform();

// The device information map (os_get_info's keys before "udid"): a new ds_map's index.
int32_t OS_GetDeviceInfo();

// The language ("de" of "de_AT.UTF-8") and region ("AT"; "unknown" without one), from LC_ALL,
// LC_MESSAGES and LANG, the first that is set and not empty; computed on first use and kept.
const char* OS_GetLanguage();
const char* OS_GetRegion();
// Forgets the kept language and region (tests, a changed environment).
void OS_ResetLocale();

// Opens a URL with the system. No command line is ever built: every URL is logged and handed to
// the open observer (tests); only when opening is allowed and the scheme is
// http, https or mailto is "xdg-open" started with the URL as its one argument.
void OS_OpenURL(const char* url);
using OSOpenURLObserver = void (*)(const char* url);
void OS_SetOpenURLObserver(OSOpenURLObserver observer);
// Off unless set: a runner that may start the desktop's opener.
void OS_SetOpenURLAllowed(bool allowed);

// The rating prompt of systems before 10.3: the message's '#' become newlines, the address is kept
// for the alert's accept button. On later systems nothing happens.
void OS_ShowRatingPrompt(const char* message, const char* accept, const char* decline, const char* address);
// The kept address, given up (empty when none).
std::string OS_TakeRatingAddress();

// The idle timer (the screen saver) is off while power saving is off.
void OS_SetPowerSave(bool enable);

// Whether the internet is reachable: the set answer, or, until one is set, the routing tables
// (NetAvailability).
bool Network_IsInternetAvailable();
void Network_SetInternetAvailable(bool available);

// The event posters: the map as an event of that kind, as event 70 (social), as event 75 (system).
void AsyncEvent_PostKind(int32_t map, int32_t kind);
void AsyncEvent_PostSocial(int32_t map);
void AsyncEvent_PostSystem(int32_t map);

// Registers os_type, os_device, os_version, os_browser, browser_width, browser_height (read-only).
void Variable_BuiltIn_InitOS();
// The device's kind and density into the engine (the game view does it when made).
void OS_ApplyDeviceModel();
