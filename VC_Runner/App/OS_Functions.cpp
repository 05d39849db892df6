#include "App/OS_Functions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "App/Display_Functions.h"
#include "App/OS_Device.h"
#include "App/OS_DeviceId.h"
#include "App/OS_Stubs.h"
#include "App/RunnerViewController.h"
#include "App/VideoPlayback.h"
#include "App/VirtualKey_Functions.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_Internal.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "IO/IO_Main.h"
#include "IO/IO_Pause.h"
#include "IO/IO_Record.h"
#include "IO/LoadSave_Files.h"
#include "Networking/Networking.h"
#include "Option/Option.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Room/Room_ApplicationSurface.h"
#include "Runner/Runner_Load.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/Support_Base64.h"
#include "Support/Support_MD5.h"
#include "Support/Support_SHA1.h"
#include "Support/Support_Timing.h"

namespace
{
constexpr int32_t kOSSurfaceRefType = 0x8000004;
constexpr size_t kOSUrlLimit = 1024;

#define OS_BUILTIN(name) void name(RValue* result, QFLObject*, QFLObject*, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

bool OSIsNumber(const RValue& v)
{
    const uint32_t k = v.Kind();
    return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
}

void OSSetString(RValue* result, const std::string& text)
{
    RValue_SetStringLength(result, text.data(), static_cast<int64_t>(text.size()));
}

// ---- Cloud, URLs ---------------------------------------------------------------------------------

// The bytes of a file in the save area, else in the bundle; false when it is in neither.
bool OSReadGameFile(const char* name, std::string* out)
{
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(name)) bytes = LoadSave_ReadSaveFile(name, &length);
    if (bytes == nullptr && LoadSave_BundleFileExists(name)) bytes = LoadSave_ReadBundleFile(name, &length);
    if (bytes == nullptr) return false;
    out->assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    MEM_FREE(bytes);
    return true;
}

OS_BUILTIN(F_CloudFileSave)
{
    result->SetReal(0);
    if (argc != 2)
    {
        KQError("Illegal argument count");
        return;
    }
    if (args[0].Kind() != VALUE_STRING && args[1].Kind() != VALUE_STRING)
    {
        KQError("Illegal argument type");
        return;
    }
    const std::string name = args[0].Kind() == VALUE_STRING ? KQGetString(args, 0) : "";
    std::string data;
    if (!OSReadGameFile(name.c_str(), &data))
    {
        g_ConsoleOutput.Output("ERROR!!! :: Failed to open file: %s\n", name.c_str());
        return;
    }
    // No cloud storage service on this platform: the request is handed to nobody.
    result->SetReal(Http_PeekRequestId());
}

OS_BUILTIN(F_CloudStringSave)
{
    result->SetReal(0);
    if (argc != 2)
    {
        KQError("Illegal argument count");
        return;
    }
    if (args[0].Kind() != VALUE_STRING && args[1].Kind() != VALUE_STRING)
    {
        KQError("Illegal argument type");
        return;
    }
    result->SetReal(Http_PeekRequestId());
}

OS_BUILTIN(F_CloudSynchronise)
{
    result->SetReal(Http_PeekRequestId());
}

bool OSStartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

OS_BUILTIN(F_UrlOpen)
{
    result->SetReal(0);
    if (argc != 1)
    {
        KQError("Illegal argument count");
        return;
    }
    if (args[0].Kind() != VALUE_STRING)
    {
        KQError("Illegal argument type");
        return;
    }
    const std::string text = KQGetString(args, 0);
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 1)
    {
        // A file name (a drive letter's colon included): its path in the save area, else the bundle.
        char path[kOSUrlLimit] = {};
        bool found = false;
        if (LoadSave_SaveFileExists(text.c_str()))
            found = LoadSave_SaveFileName(path, sizeof path, text.c_str());
        else if (LoadSave_BundleFileExists(text.c_str()))
            found = LoadSave_BundleFileName(path, sizeof path, text.c_str());
        if (!found)
        {
            KQError("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
                    "included file.");
            return;
        }
        std::string url = std::string("file:/") + path;
        if (url.size() >= kOSUrlLimit) url.resize(kOSUrlLimit - 1);
        if (path[0] != 0) OS_OpenURL(url.c_str());
        return;
    }
    if (OSStartsWithNoCase(text.c_str(), "file:/") || OSStartsWithNoCase(text.c_str(), "javascript:"))
    {
        KQError("Requested URI protocol is not supported.");
        return;
    }
    OS_OpenURL(text.c_str());
}

OS_BUILTIN(F_UrlOpenFirst)
{
    F_UrlOpen(result, nullptr, nullptr, argc > 0 ? 1 : 0, args);
}

OS_BUILTIN(F_UrlGetDomain)
{
    OSSetString(result, "localhost");
}

OS_BUILTIN(F_ShopLeaveRating)
{
    result->SetReal(0);
    OS_ShowRatingPrompt(KQGetString(args, 0), KQGetString(args, 1), KQGetString(args, 2), KQGetString(args, 3));
}

// ---- Device and OS -------------------------------------------------------------------------------

OS_BUILTIN(F_GetTimer)
{
    result->SetReal(static_cast<double>(Timing_GetTime()));
}

OS_BUILTIN(F_OsGetConfig)
{
    OSSetString(result, g_GameHeader.configName != nullptr ? g_GameHeader.configName : "");
}

OS_BUILTIN(F_OsGetInfo)
{
    const int32_t map = OS_GetDeviceInfo();
    {
        DsMutexScope lock;
        // The identifier only reaches the script, never the log.
        std::string udid = OS_GetDeviceId();
        if (udid != "NOT YET SUPPORTED")
        {
            if (udid.size() > 2047) udid.resize(2047);
            Ext_DsMapAddString(map, "udid", udid.c_str());
        }
        Ext_DsMapAddReal(map, "is64bit", 1);
    }
    *result = RValue::MakeRef(DS_TYPE_MAP, map);
}

OS_BUILTIN(F_OsGetLanguage)
{
    OSSetString(result, OS_GetLanguage());
}

OS_BUILTIN(F_OsGetRegion)
{
    OSSetString(result, OS_GetRegion());
}

OS_BUILTIN(F_ReturnZero)
{
    result->SetReal(0);
}

OS_BUILTIN(F_ReturnTrue)
{
    *result = RValue::MakeBool(true);
}

OS_BUILTIN(F_ReturnFalse)
{
    *result = RValue::MakeBool(false);
}

OS_BUILTIN(F_ReturnMinusOne)
{
    result->SetReal(-1);
}

OS_BUILTIN(F_ReturnEmptyString)
{
    OSSetString(result, "");
}

OS_BUILTIN(F_DisplayGetDpiX)
{
    result->SetReal(Display_GetDPIX());
}

OS_BUILTIN(F_DisplayGetDpiY)
{
    result->SetReal(Display_GetDPIY());
}

OS_BUILTIN(F_DisplayGetGuiWidth)
{
    result->SetReal(GUI_GetDisplayWidth());
}

OS_BUILTIN(F_DisplayGetGuiHeight)
{
    result->SetReal(GUI_GetDisplayHeight());
}

// device_mouse_check_button*: buttons 1..5, -1 any, 0 none, of one device.
double OSDeviceButton(int32_t device, int32_t button, bool (*table)(int32_t, int32_t))
{
    if (button == -1 || button == 0)
    {
        bool any = false;
        for (int32_t b = 1; b <= 5 && !any; ++b)
            any = table(b, device);
        return (button == -1) == any ? 1.0 : 0.0;
    }
    return table(button, device) ? 1.0 : 0.0;
}

OS_BUILTIN(F_DeviceMouseCheckButton)
{
    result->SetReal(OSDeviceButton(KQGetInt32(args, 0), KQGetInt32(args, 1), IO_ButtonDown));
}

OS_BUILTIN(F_DeviceMouseCheckButtonPressed)
{
    result->SetReal(OSDeviceButton(KQGetInt32(args, 0), KQGetInt32(args, 1), IO_ButtonPressed));
}

OS_BUILTIN(F_DeviceMouseCheckButtonReleased)
{
    result->SetReal(OSDeviceButton(KQGetInt32(args, 0), KQGetInt32(args, 1), IO_ButtonReleased));
}

OS_BUILTIN(F_DeviceMouseX)
{
    result->SetReal(Window_GetDeviceMouseRoomX(KQGetInt32(args, 0)));
}

OS_BUILTIN(F_DeviceMouseY)
{
    result->SetReal(Window_GetDeviceMouseRoomY(KQGetInt32(args, 0)));
}

OS_BUILTIN(F_DeviceMouseRawX)
{
    const int32_t device = KQGetInt32(args, 0);
    result->SetReal(device >= 0 && device <= 9 ? Device_GetRawX(device) : 0);
}

OS_BUILTIN(F_DeviceMouseRawY)
{
    const int32_t device = KQGetInt32(args, 0);
    result->SetReal(device >= 0 && device <= 9 ? Device_GetRawY(device) : 0);
}

OS_BUILTIN(F_DeviceGetTiltX)
{
    result->SetReal(RunnerViewController_GetTilt(0));
}

OS_BUILTIN(F_DeviceGetTiltY)
{
    result->SetReal(RunnerViewController_GetTilt(1));
}

OS_BUILTIN(F_DeviceGetTiltZ)
{
    result->SetReal(RunnerViewController_GetTilt(2));
}

OS_BUILTIN(F_OsIsPaused)
{
    *result = RValue::MakeBool(OS_IsPausedThisFrame());
}

OS_BUILTIN(F_OsIsNetworkConnected)
{
    *result = RValue::MakeBool(false);
    if (argc >= 1)
    {
        const int32_t mode = KQGetInt32(args, 0);
        if (mode < 0 || mode > 3)
        {
            KQError("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n", mode);
            return;
        }
    }
    *result = RValue::MakeBool(Network_IsInternetAvailable());
}

OS_BUILTIN(F_OsPowersaveEnable)
{
    result->SetUndefined();
    OS_SetPowerSave(KQGetReal(args, 0) >= 0.5);
}

OS_BUILTIN(F_OsLockOrientation)
{
    result->SetReal(0);
    if (KQGetReal(args, 0) > 0)
    {
        const int32_t index = OS_GetDisplayOrientation();
        if (index >= 0 && index <= 3)
            OS_SetOrientationMask(index == 0, index == 1, index == 2, index == 3);
        else
            OS_SetOrientationMask(false, false, false, false); // no flag: all four
    }
    else
    {
        const IOSOptions& options = g_IOSOptions;
        OS_SetOrientationMask(options.landscape, options.portrait, options.landscapeFlipped, options.portraitFlipped);
    }
}

OS_BUILTIN(F_OsSetOrientationLock)
{
    result->SetReal(0);
    OS_SetOrientationMask(KQGetReal(args, 0) >= 0.5, KQGetReal(args, 1) >= 0.5, false, false);
}

OS_BUILTIN(F_AnalyticsEventExt)
{
    result->SetUndefined();
    for (int32_t i = 1; i + 1 < argc; i += 2)
        if (args[i].Kind() != VALUE_STRING || !OSIsNumber(args[i + 1]))
        {
            KQError("malformed analytics parameter must be string, number pair");
            return;
        }
}

OS_BUILTIN(F_QflReleaseMode)
{
    result->SetUndefined();
    Quillfire_SetFastVertexFunctions(KQGetReal(args, 0) < 0.5);
}

OS_BUILTIN(F_ApplicationGetPosition)
{
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GR_AppSurface_GetPosition(&x1, &y1, &x2, &y2);
    RValue_SetArray(result, Array_Create());
    const int32_t corners[4] = {x1, y1, x2, y2};
    for (int32_t i = 0; i < 4; ++i)
    {
        const RValue v = RValue::MakeReal(corners[i]);
        Array_SetElement(result, &v, nullptr, i);
    }
}

OS_BUILTIN(F_LmqRecordInputPlayback)
{
    result->SetUndefined();
    InputRecorder_StartRecording(KQGetInt32(args, 0));
}

OS_BUILTIN(F_LmqSaveInputPlayback)
{
    result->SetUndefined();
    InputRecorder_Save(KQGetString(args, 0));
}

OS_BUILTIN(F_LmqInputPlayback)
{
    result->SetUndefined();
    if (InputRecorder_Load(KQGetString(args, 0))) InputRecorder_StartPlayback();
}

// ---- Encodings and hashes ------------------------------------------------------------------------

OS_BUILTIN(F_Base64Encode)
{
    const std::string text = KQGetString(args, 0);
    const int n = static_cast<int>(text.size());
    std::string out(static_cast<size_t>(4 * ((n + 2) / 3) + 1), '\0');
    const int written = base64_encode(reinterpret_cast<const unsigned char*>(text.data()), n, out.data(),
                                      static_cast<int>(out.size()));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    OSSetString(result, out);
}

OS_BUILTIN(F_Base64Decode)
{
    const std::string text = KQGetString(args, 0);
    std::string out(static_cast<size_t>(base64_decoded_length(text.c_str())) + 1, '\0');
    const int written = base64_decode(text.c_str(), static_cast<int>(out.size()),
                                      reinterpret_cast<unsigned char*>(out.data()), true);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    OSSetString(result, out);
}

// The text's code points as 16-bit little-endian units: one unit below 65536; above, the low 16
// bits, then the value shifted right by 16. A byte that starts no valid sequence stands for itself.
std::string OSUnicodeUnits(const std::string& text)
{
    std::string units;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;)
    {
        uint32_t c = s[i];
        size_t len = 1;
        if (c >= 0xF0 && i + 3 < n)
        {
            c = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            len = 4;
        }
        else if (c >= 0xE0 && i + 2 < n)
        {
            c = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
        }
        else if (c >= 0xC0 && i + 1 < n)
        {
            c = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        }
        i += len;
        auto unit = [&units](uint32_t u) {
            units.push_back(static_cast<char>(u & 0xFF));
            units.push_back(static_cast<char>((u >> 8) & 0xFF));
        };
        if (c < 0x10000)
            unit(c);
        else
        {
            unit(c & 0xFFFF);
            unit(c >> 16);
        }
    }
    return units;
}

std::string OSMd5Hex(const std::string& bytes)
{
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, bytes.data(), bytes.size());
    MD5_Final(&context);
    char hex[33];
    MD5_DigestToHex(context.digest, hex);
    return hex;
}

std::string OSSha1Hex(const std::string& bytes)
{
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, bytes.data(), bytes.size());
    SHA1_Result(&context);
    char hex[41];
    SHA1_DigestToHex(&context, hex);
    return hex;
}

OS_BUILTIN(F_Md5StringUnicode)
{
    OSSetString(result, OSMd5Hex(OSUnicodeUnits(KQGetString(args, 0))));
}

OS_BUILTIN(F_Md5StringUtf8)
{
    OSSetString(result, OSMd5Hex(KQGetString(args, 0)));
}

OS_BUILTIN(F_Md5File)
{
    std::string bytes;
    OSSetString(result, OSReadGameFile(KQGetString(args, 0), &bytes) ? OSMd5Hex(bytes) : "");
}

OS_BUILTIN(F_Sha1StringUnicode)
{
    OSSetString(result, OSSha1Hex(OSUnicodeUnits(KQGetString(args, 0))));
}

OS_BUILTIN(F_Sha1StringUtf8)
{
    OSSetString(result, OSSha1Hex(KQGetString(args, 0)));
}

OS_BUILTIN(F_Sha1File)
{
    std::string bytes;
    OSSetString(result, OSReadGameFile(KQGetString(args, 0), &bytes) ? OSSha1Hex(bytes) : "");
}

// ---- Video ---------------------------------------------------------------------------------------

struct OSVideoSurface
{
    int32_t surface = -1;
    std::vector<uint8_t> pixels;
    int32_t width = -1, height = -1;
};
OSVideoSurface g_osVideoSurface;

void OSVideoFreeSurface()
{
    OSVideoSurface& v = g_osVideoSurface;
    if (v.surface >= 0 && GR_Surface_Exists(v.surface)) GR_Surface_Free(v.surface, true);
    v.surface = -1;
    v.pixels.clear();
}

void OSVideoMakeSurface(int32_t width, int32_t height)
{
    OSVideoSurface& v = g_osVideoSurface;
    const bool depthOff = GR_Surface_GetDepthDisable();
    GR_Surface_SetDepthDisable(true);
    v.surface = GR_Surface_Create(width, height, -1, 6);
    GR_Surface_SetDepthDisable(depthOff);
    v.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    v.width = width;
    v.height = height;
}

void OSVideoResult(RValue* result, double status, int32_t surface)
{
    RValue_SetArray(result, Array_Create());
    const RValue values[3] = {RValue::MakeReal(status), RValue::MakeRef(kOSSurfaceRefType, surface),
                              RValue::MakeRef(kOSSurfaceRefType, -1)};
    for (int32_t i = 0; i < 3; ++i) Array_SetElement(result, &values[i], nullptr, i);
}

OS_BUILTIN(F_VideoOpen)
{
    result->SetReal(0);
    const char* path = KQGetString(args, 0);
    char bundlePath[1024] = {};
    if (LoadSave_BundleFileExists(path) && LoadSave_BundleFileName(bundlePath, sizeof bundlePath, path))
        Video_Open(bundlePath);
    else
        Video_Open(path);
}

OS_BUILTIN(F_VideoClose)
{
    result->SetReal(0);
    Video_Close();
}

OS_BUILTIN(F_VideoDraw)
{
    OSVideoSurface& v = g_osVideoSurface;
    if (Video_GetState() == 3)
    {
        OSVideoResult(result, Video_GetPlaybackStatus(), v.surface);
        return;
    }
    const int32_t status = Video_GetPlaybackStatus();
    if (status != 0)
    {
        OSVideoFreeSurface();
        v.width = v.height = -1;
        OSVideoResult(result, status, -1);
        return;
    }
    if (v.surface < 0)
    {
        OSVideoFreeSurface();
        OSVideoMakeSurface(1, 1);
    }
    const int32_t width = Video_GetWidth(), height = Video_GetHeight();
    if (width != 0 && height != 0 && (width != v.width || height != v.height))
    {
        OSVideoFreeSurface();
        OSVideoMakeSurface(width, height);
    }
    // The player writes the frame at its own size, which the buffer has once the video's size is
    // known (before that the player copies nothing).
    const bool sized = width == 0 || height == 0 || (v.width == width && v.height == height);
    const int32_t copied = sized ? Video_WriteFrame(v.pixels.data()) : 0;
    if (copied == 0)
    {
        OSVideoResult(result, -1, -1);
        return;
    }
    if (copied == 1)
    {
        CSurface* surface = GR_Surface_Get(v.surface);
        CGLTexture* texture = surface != nullptr ? GR_Texture_GetGLTexture(surface->colourPage) : nullptr;
        if (texture != nullptr && GR_IsDeviceReady())
            GR_Texture_UploadSubImage(v.pixels.data(), texture, 0, 0, v.width, v.height);
    }
    OSVideoResult(result, status, v.surface);
}

OS_BUILTIN(F_VideoSetVolume)
{
    result->SetReal(0);
    Video_SetVolume(KQGetReal(args, 0));
}

OS_BUILTIN(F_VideoPause)
{
    result->SetReal(0);
    Video_Pause();
}

OS_BUILTIN(F_VideoResume)
{
    result->SetReal(0);
    Video_Resume();
}

OS_BUILTIN(F_VideoEnableLoop)
{
    result->SetReal(0);
    Video_SetLoop(KQGetReal(args, 0));
}

OS_BUILTIN(F_VideoSeekTo)
{
    result->SetReal(0);
    Video_SeekTo(KQGetReal(args, 0));
}

OS_BUILTIN(F_VideoGetDuration)
{
    result->SetReal(Video_GetDuration());
}

OS_BUILTIN(F_VideoGetPosition)
{
    result->SetReal(Video_GetPosition());
}

OS_BUILTIN(F_VideoGetStatus)
{
    result->SetReal(Video_GetState());
}

OS_BUILTIN(F_VideoGetFormat)
{
    result->SetReal(Video_GetFormat());
}

OS_BUILTIN(F_VideoIsLooping)
{
    result->SetReal(Video_IsLooping());
}

OS_BUILTIN(F_VideoGetVolume)
{
    result->SetReal(Video_GetVolume());
}

// ---- The other platforms' functions --------------------------------------------------------------

struct OSFunction
{
    const char* name;
    BuiltinFunction function;
    int32_t argc;
};

const OSFunction kOSFunctions[] = {
    {"cloud_file_save", F_CloudFileSave, 2},
    {"cloud_string_save", F_CloudStringSave, 2},
    {"cloud_synchronise", F_CloudSynchronise, 0},
    {"url_open", F_UrlOpen, 1},
    {"url_open_ext", F_UrlOpenFirst, 2},
    {"url_open_full", F_UrlOpenFirst, 3},
    {"url_get_domain", F_UrlGetDomain, 1},
    {"shop_leave_rating", F_ShopLeaveRating, 4},
    {"get_timer", F_GetTimer, 0},
    {"os_get_config", F_OsGetConfig, 0},
    {"os_get_info", F_OsGetInfo, 0},
    {"os_get_language", F_OsGetLanguage, 0},
    {"os_get_region", F_OsGetRegion, 0},
    {"os_request_permission", F_ReturnZero, 1},
    {"os_check_permission", F_ReturnZero, 1},
    {"code_is_compiled", F_ReturnTrue, 0},
    {"window_has_focus", F_ReturnTrue, 0},
    {"display_get_dpi_x", F_DisplayGetDpiX, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0},
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0},
    {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
    {"Kelquo_IsKeypadOpen", F_ReturnFalse, 0},
    {"device_is_keypad_open", F_ReturnFalse, 0},
    {"device_mouse_check_button", F_DeviceMouseCheckButton, 2},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2},
    {"device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2},
    {"device_mouse_x", F_DeviceMouseX, 1},
    {"device_mouse_y", F_DeviceMouseY, 1},
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1},
    {"device_mouse_raw_y", F_DeviceMouseRawY, 1},
    {"device_get_tilt_x", F_DeviceGetTiltX, 0},
    {"device_get_tilt_y", F_DeviceGetTiltY, 0},
    {"device_get_tilt_z", F_DeviceGetTiltZ, 0},
    {"os_is_paused", F_OsIsPaused, 0},
    {"base64_encode", F_Base64Encode, 1},
    {"base64_decode", F_Base64Decode, 1},
    {"md5_string_unicode", F_Md5StringUnicode, 1},
    {"md5_string_utf8", F_Md5StringUtf8, 1},
    {"md5_file", F_Md5File, 1},
    {"sha1_string_unicode", F_Sha1StringUnicode, 1},
    {"sha1_string_utf8", F_Sha1StringUtf8, 1},
    {"sha1_file", F_Sha1File, 1},
    {"os_is_network_connected", F_OsIsNetworkConnected, 0},
    {"os_powersave_enable", F_OsPowersaveEnable, 1},
    {"os_lock_orientation", F_OsLockOrientation, 1},
    {"os_set_orientation_lock", F_OsSetOrientationLock, 2},
    {"analytics_event", F_ReturnZero, 1},
    {"analytics_event_ext", F_AnalyticsEventExt, -1},
    {"qfl_release_mode", F_QflReleaseMode, 1},
    {"application_get_position", F_ApplicationGetPosition, 0},
    {"extension_stubfunc_string", F_ReturnEmptyString, 0},
    {"lmq_record_input_playback", F_LmqRecordInputPlayback, 1},
    {"lmq_save_input_playback", F_LmqSaveInputPlayback, 1},
    {"lmq_input_playback", F_LmqInputPlayback, 1},
    {"video_open", F_VideoOpen, 1},
    {"video_close", F_VideoClose, 0},
    {"video_draw", F_VideoDraw, 0},
    {"video_set_volume", F_VideoSetVolume, 1},
    {"video_pause", F_VideoPause, 0},
    {"video_resume", F_VideoResume, 0},
    {"video_enable_loop", F_VideoEnableLoop, 1},
    {"video_seek_to", F_VideoSeekTo, 1},
    {"video_get_duration", F_VideoGetDuration, 0},
    {"video_get_position", F_VideoGetPosition, 0},
    {"video_get_status", F_VideoGetStatus, 0},
    {"video_get_format", F_VideoGetFormat, 0},
    {"video_is_looping", F_VideoIsLooping, 0},
    {"video_get_volume", F_VideoGetVolume, 0},
};
} // namespace

void InitKelquoFunctions()
{
    InitVirtualKeyFunctions();
    for (const OSFunction& f : kOSFunctions) Code_Function_Add(f.name, f.function, f.argc);
    // The application surface and the GUI layer.
    InitDisplayFunctions();
    for (size_t i = 0; i < g_OSStubFunctionCount; ++i)
    {
        const OSStubFunction& stub = g_OSStubFunctions[i];
        Code_Function_Add(stub.name, stub.result == 0 ? F_ReturnZero : F_ReturnMinusOne, stub.argc);
    }
    JS_RegisterInternalFunctions();
}

void OS_FunctionsFree()
{
    OSVideoFreeSurface();
    g_osVideoSurface = OSVideoSurface{};
}
