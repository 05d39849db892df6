#include "App/OS_Device.h"
#include "Networking/NetAvailability.h"

#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <thread>

#include "App/OS_Log.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "IO/IO_Main.h"
#include "Networking/Networking.h"
#include "Networking/Sockets/kqSocketM.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Window.h"

extern char** environ;

namespace
{
const DeviceModel kDeviceModels[] = {
    {"iPhone1,1", 163, 0},   {"iPhone1,2", 163, 0},   {"iPhone2,1", 163, 0},   {"iPhone3,1", 326, 1},
    {"iPhone3,2", 326, 1},   {"iPhone3,3", 326, 1},   {"iPhone4,1", 326, 1},   {"iPhone5,1", 326, 4},
    {"iPhone5,2", 326, 4},   {"iPhone5,3", 326, 4},   {"iPhone5,4", 326, 4},   {"iPhone6,1", 326, 4},
    {"iPhone6,2", 326, 4},   {"iPhone7,2", 401, 5},   {"iPhone7,1", 401, 6},   {"iPhone8,1", 326, 7},
    {"iPhone8,2", 401, 8},   {"iPhone8,4", 326, 13},  {"iPhone9,1", 326, 9},   {"iPhone9,3", 326, 9},
    {"iPhone9,2", 401, 10},  {"iPhone9,4", 401, 10},  {"iPhone10,1", 326, 11}, {"iPhone10,2", 401, 12},
    {"iPhone10,4", 326, 11}, {"iPhone10,5", 401, 12}, {"iPhone10,3", 458, 14}, {"iPhone10,6", 458, 14},
    {"iPhone11,2", 458, 15}, {"iPhone11,6", 458, 17}, {"iPhone11,8", 326, 16}, {"iPod1,1", 163, 0},
    {"iPod2,1", 163, 0},     {"iPod3,1", 163, 0},     {"iPod4,1", 326, 1},     {"iPod5,1", 326, 1},
    {"iPod7,1", 326, 1},     {"iPad1,1", 132, 2},     {"iPad2,1", 132, 2},     {"iPad2,2", 132, 2},
    {"iPad2,3", 132, 2},     {"iPad2,4", 132, 2},     {"iPad2,5", 163, 2},     {"iPad2,6", 163, 2},
    {"iPad2,7", 163, 2},     {"iPad3,1", 264, 3},     {"iPad3,2", 264, 3},     {"iPad3,3", 264, 3},
    {"iPad3,4", 264, 3},     {"iPad3,5", 264, 3},     {"iPad3,6", 264, 3},     {"iPad4,1", 264, 3},
    {"iPad4,2", 264, 3},     {"iPad4,3", 264, 3},     {"iPad4,4", 326, 3},     {"iPad4,5", 326, 3},
    {"iPad4,6", 326, 3},     {"iPad4,7", 326, 3},     {"iPad4,8", 326, 3},     {"iPad4,9", 326, 3},
    {"iPad5,1", 326, 3},     {"iPad5,2", 326, 3},     {"iPad5,3", 264, 3},     {"iPad5,4", 264, 3},
    {"iPad6,3", 264, 3},     {"iPad6,4", 264, 3},     {"iPad6,7", 264, 3},     {"iPad6,8", 264, 3},
    {"iPad6,11", 264, 3},    {"iPad6,12", 264, 3},    {"iPad7,1", 264, 3},     {"iPad7,2", 264, 3},
    {"iPad7,3", 264, 3},     {"iPad7,4", 264, 3},     {"iPad7,5", 264, 3},     {"iPad7,6", 264, 3},
    {"iPad8,1", 264, 3},     {"iPad8,2", 264, 3},     {"iPad8,3", 264, 3},     {"iPad8,4", 264, 3},
    {"iPad8,5", 264, 3},     {"iPad8,6", 264, 3},     {"iPad8,7", 264, 3},     {"iPad8,8", 264, 3},
    {"AppleTV2,1", 163, 2},  {"AppleTV3,1", 163, 2},  {"AppleTV3,2", 163, 2},  {"AppleTV5,3", 163, 2},
    {"AppleTV6,2", 264, 3},  {"i386", 163, 18},       {"x86_64", 163, 18},
};

struct OSDeviceState
{
    std::string machine;       // set by tests; empty: uname
    std::string systemVersion; // set by tests; empty: uname
    std::string language, region;
    bool localeRead = false;
    OSOpenURLObserver openObserver = nullptr;
    bool openAllowed = false;
    std::string ratingAddress;
    std::optional<bool> internet; // set: the answer; unset: the routing tables
};
OSDeviceState g_osDevice;

std::string OSUname(bool machine)
{
    struct utsname u{};
    if (uname(&u) != 0) return "";
    return machine ? u.machine : u.release;
}

std::string OSReadFirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// The locale text of the environment: LC_ALL, LC_MESSAGES, LANG, the first set and not empty.
std::string OSLocaleText()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0) return value;
    }
    return "";
}

void OSReadLocale()
{
    OSDeviceState& s = g_osDevice;
    if (s.localeRead) return;
    s.localeRead = true;
    std::string text = OSLocaleText();
    // language[_REGION][.codeset][@modifier]
    const size_t end = text.find_first_of(".@");
    if (end != std::string::npos) text.resize(end);
    const size_t under = text.find('_');
    const std::string language = text.substr(0, under);
    s.language = language == "C" || language == "POSIX" ? "en" : language.substr(0, 2);
    s.region = under != std::string::npos && under + 1 < text.size() ? text.substr(under + 1) : "unknown";
}

bool OSSchemeIs(const char* url, const char* scheme)
{
    const size_t n = std::strlen(scheme);
    return strncasecmp(url, scheme, n) == 0 && url[n] == ':';
}

bool OSVariableGetter(double value, RValue* out)
{
    out->SetReal(value);
    return true;
}
bool OSTypeGet(QFLObject*, int32_t, RValue* out)
{
    return OSVariableGetter(OS_GetPlatform(), out);
}
bool OSDeviceGet(QFLObject*, int32_t, RValue* out)
{
    return OSVariableGetter(Device_GetKind(), out);
}
bool OSVersionGet(QFLObject*, int32_t, RValue* out)
{
    return OSVariableGetter(OS_GetVersion(), out);
}
bool OSBrowserGet(QFLObject*, int32_t, RValue* out)
{
    return OSVariableGetter(-1, out);
}
bool OSBrowserWidthGet(QFLObject*, int32_t, RValue* out)
{
    return OSVariableGetter(GR_Window_GetWidth(), out);
}
bool OSBrowserHeightGet(QFLObject*, int32_t, RValue* out)
{
    return OSVariableGetter(GR_Window_GetHeight(), out);
}
} // namespace

const char* OS_GetMachine()
{
    static std::string machine;
    machine = g_osDevice.machine.empty() ? OSUname(true) : g_osDevice.machine;
    return machine.c_str();
}

void OS_SetMachine(const char* machine)
{
    g_osDevice.machine = machine != nullptr ? machine : "";
}

int32_t OS_GetUIIdiom()
{
    const std::string_view machine = g_osDevice.machine;
    if (machine.empty()) return -1;
    if (machine.starts_with("iPhone") || machine.starts_with("iPod")) return 0;
    if (machine.starts_with("iPad")) return 1;
    return -1;
}

const DeviceModel* Device_LookupModel()
{
    const char* machine = OS_GetMachine();
    for (const DeviceModel& row : kDeviceModels)
        if (std::strcmp(row.identifier, machine) == 0) return &row;
    return nullptr;
}

int32_t Device_GetKind()
{
    const DeviceModel* row = Device_LookupModel();
    return row != nullptr ? row->kind : 1;
}

float Device_GetDPIX()
{
    const DeviceModel* row = Device_LookupModel();
    if (row != nullptr) return static_cast<float>(row->pixelsPerInch);
    return (Device_GetKind() & 1) != 0 ? 326.0f : 163.0f;
}

float Device_GetDPIY()
{
    return Device_GetDPIX();
}

const char* OS_GetSystemVersion()
{
    static std::string version;
    version = g_osDevice.systemVersion.empty() ? OSUname(false) : g_osDevice.systemVersion;
    return version.c_str();
}

void OS_SetSystemVersion(const char* version)
{
    g_osDevice.systemVersion = version != nullptr ? version : "";
}

int32_t OS_GetVersion()
{
    // Each component read as a number ("6.8.0-45-generic": 6, 8, 0), missing ones 0.
    const char* at = OS_GetSystemVersion();
    int32_t parts[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3 && at != nullptr && *at != 0; ++i)
    {
        const double value = std::strtod(at, nullptr);
        parts[i] = std::isfinite(value) && std::fabs(value) < 2147483647.0 ? static_cast<int32_t>(value) : 0;
        at = std::strchr(at, '.');
        if (at != nullptr) ++at;
    }
    return static_cast<int32_t>((static_cast<uint32_t>(parts[0]) << 24) |
                                ((static_cast<uint32_t>(parts[1]) & 0xFFFF) << 12) |
                                (static_cast<uint32_t>(parts[2]) & 0xFFF));
}

int32_t OS_GetPlatform()
{
    return 3;
}

int32_t OS_GetDeviceInfo()
{
    struct utsname u{};
    const bool named = uname(&u) == 0;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    std::string hwModel = OSReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
    if (hwModel.empty()) hwModel = OS_GetMachine();
    struct statvfs disk{};
    const char* home = std::getenv("HOME");
    const bool diskKnown = statvfs(home != nullptr && *home != 0 ? home : "/", &disk) == 0;
    const double pageSize = static_cast<double>(sysconf(_SC_PAGESIZE));
    const long pages = sysconf(_SC_PHYS_PAGES), available = sysconf(_SC_AVPHYS_PAGES);
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    // The frequencies in Hz (the kernel gives kHz); sizes in bytes, as reals of their full size.
    const double cpuFrequency = std::atof(OSReadFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq").c_str()) * 1000.0;
    const double socketBuffer = std::atof(OSReadFirstLine("/proc/sys/net/core/rmem_max").c_str());

    const int32_t map = Ext_DsMapCreate();
    {
        DsMutexScope lock;
        Ext_DsMapAddString(map, "name", host);
        Ext_DsMapAddString(map, "systemName", "Linux");
        Ext_DsMapAddString(map, "systemVersion", OS_GetSystemVersion());
        Ext_DsMapAddString(map, "model", "PC");
        Ext_DsMapAddString(map, "localisedModel", "PC");
        Ext_DsMapAddReal(map, "uiIdiom", OS_GetUIIdiom());
        Ext_DsMapAddString(map, "platform", OS_GetMachine());
        Ext_DsMapAddString(map, "hwModel", named ? hwModel.c_str() : "");
        Ext_DsMapAddReal(map, "freeDiskSpace",
                         diskKnown ? static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize) : 0.0);
        Ext_DsMapAddReal(map, "totalDiskSpace",
                         diskKnown ? static_cast<double>(disk.f_blocks) * static_cast<double>(disk.f_frsize) : 0.0);
        Ext_DsMapAddReal(map, "cpuFrequency", cpuFrequency);
        Ext_DsMapAddReal(map, "busFrequency", 0);
        Ext_DsMapAddReal(map, "cpuCount", cpus > 0 ? static_cast<double>(cpus) : 0.0);
        Ext_DsMapAddReal(map, "totalMemory", pages > 0 ? static_cast<double>(pages) * pageSize : 0.0);
        Ext_DsMapAddReal(map, "userMemory", available > 0 ? static_cast<double>(available) * pageSize : 0.0);
        Ext_DsMapAddReal(map, "maxSocketBufferSize", socketBuffer);
        GR_GetDeviceInfo(DS_GetMap(map));
    }
    return map;
}

const char* OS_GetLanguage()
{
    OSReadLocale();
    return g_osDevice.language.c_str();
}

const char* OS_GetRegion()
{
    OSReadLocale();
    return g_osDevice.region.c_str();
}

void OS_ResetLocale()
{
    g_osDevice.localeRead = false;
    g_osDevice.language.clear();
    g_osDevice.region.clear();
}

void OS_OpenURL(const char* url)
{
    if (url == nullptr || *url == 0) return;
    // The log shows the address without its query and fragment: they may carry a credential (a
    // download token) that the console must not keep.
    const std::string shown(url, std::strcspn(url, "?#"));
    OS_LogFormat("Opening URL %s", shown.c_str());
    if (g_osDevice.openObserver != nullptr) g_osDevice.openObserver(url);
    if (!g_osDevice.openAllowed) return;
    if (!OSSchemeIs(url, "http") && !OSSchemeIs(url, "https") && !OSSchemeIs(url, "mailto")) return;
    // The URL is the opener's one argument: no shell sees it.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
    {
        OS_Log("Opening URL failed: xdg-open could not be started");
        return;
    }
    // The opener is reaped when it ends, without holding up the frame.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

void OS_SetOpenURLObserver(OSOpenURLObserver observer)
{
    g_osDevice.openObserver = observer;
}

void OS_SetOpenURLAllowed(bool allowed)
{
    g_osDevice.openAllowed = allowed;
}

void OS_ShowRatingPrompt(const char* message, const char* accept, const char* decline, const char* address)
{
    if (std::strtof(OS_GetSystemVersion(), nullptr) >= 10.3f) return;
    std::string text = message != nullptr ? message : "";
    for (char& c : text)
        if (c == '#') c = '\n';
    g_osDevice.ratingAddress = address != nullptr ? address : "";
    // No alert view here: the prompt goes to the log with its two choices.
    OS_LogFormat("%s [%s] [%s]", text.c_str(), decline != nullptr ? decline : "", accept != nullptr ? accept : "");
}

std::string OS_TakeRatingAddress()
{
    std::string address;
    address.swap(g_osDevice.ratingAddress);
    return address;
}

void OS_SetPowerSave(bool enable)
{
    host::Window_SetScreenSaverEnabled(enable);
}

bool Network_IsInternetAvailable()
{
    if (g_osDevice.internet) return *g_osDevice.internet;
    return NetAvailability::isInternetAvailable();
}

void Network_SetInternetAvailable(bool available)
{
    g_osDevice.internet = available;
}

namespace
{
// The socket layer's network status asks the reachability setting.
const bool kNetworkQueryInstalled = (Socket_SetNetworkQuery(Network_IsInternetAvailable), true);
} // namespace

void AsyncEvent_PostKind(int32_t map, int32_t kind)
{
    AsyncEvent_PostMap(map, kind);
}

void AsyncEvent_PostSocial(int32_t map)
{
    AsyncEvent_PostMap(map, 70);
}

void AsyncEvent_PostSystem(int32_t map)
{
    AsyncEvent_PostMap(map, 75);
}

void Variable_BuiltIn_InitOS()
{
    Variable_BuiltIn_Add("os_type", OSTypeGet, nullptr, false);
    Variable_BuiltIn_Add("os_device", OSDeviceGet, nullptr, false);
    Variable_BuiltIn_Add("os_version", OSVersionGet, nullptr, false);
    Variable_BuiltIn_Add("os_browser", OSBrowserGet, nullptr, false);
    Variable_BuiltIn_Add("browser_width", OSBrowserWidthGet, nullptr, false);
    Variable_BuiltIn_Add("browser_height", OSBrowserHeightGet, nullptr, false);
}

void OS_ApplyDeviceModel()
{
    Display_SetDPI(Device_GetDPIX(), Device_GetDPIY());
}
