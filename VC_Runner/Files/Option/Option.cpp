#include "Option/Option.h"

#include "Extension/Extension_Class.h"

#include "Code/Code_Call.h"
#include "Debug/Debug_Overlay.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "App/OS_Paths.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Error.h"
#include "Code/VM_Exec.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IniFile.h"
#include "Language/Language.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"
#include "Sound/Audio_Interface.h"
#include "Support/Support_JSON.h"

GameOptions g_GameOptions;
IOSOptions g_IOSOptions;

void Option_ClearIOSOptions()
{
    g_IOSOptions = IOSOptions{};
}

namespace
{
constexpr uint32_t kHeaderSize = 64; // the fixed fields before the constants
constexpr uint32_t kConstantCountAt = 60;

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// "True" is true, "False" false, anything else true when it reads as a non-zero number.
bool ReadSwitch(const char* text)
{
    if (std::strcmp(text, "True") == 0) return true;
    if (std::strcmp(text, "False") == 0) return false;
    return IniFile_ToInt(text) != 0;
}

void ReadOrientation(const IniFile* file, const char* key, bool* out)
{
    const IniKey* k = file->GetKey("iOS", key);
    if (k != nullptr) *out = ReadSwitch(k->value.c_str());
}

// The real path, or empty when it cannot be resolved.
std::string RealPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

bool IsInside(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.size() <= folder.size()) return false;
    if (folder == "/") return true;
    return path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}
} // namespace

void Option_Init()
{
    g_GameOptions = GameOptions{};
    if (g_CommandLine.hasSleepMargin) g_GameOptions.sleepMargin = g_CommandLine.sleepMargin;
    Error_SetDisplayEnabled(true);
    Error_SetAbortOption(false);
    g_ArrayCopyOnWrite = false;
    JSON_SetTrailingCheck(true);
    Language_Free();
}

bool OPTN_Load(const DataChunk& chunk)
{
    int32_t marker;
    if (!chunk.ReadI32(0, &marker)) return false;
    // The old format: nothing of it is read.
    if (marker >= 0) return true;

    uint32_t version;
    if (!chunk.ReadU32(4, &version)) return false;
    if (version != 2) return chunk.file->Fail("chunk OPTN: format version %u cannot be read", version);

    uint64_t flags;
    uint32_t windowColour, count;
    if (!chunk.ReadU64(8, &flags) || !chunk.ReadU32(20, &windowColour) ||
        !chunk.ReadU32(kConstantCountAt, &count))
        return false;
    if (!chunk.Contains(kHeaderSize, 8ull * count))
        return chunk.file->Fail("chunk OPTN: %u constants do not fit the %u-byte body", count, chunk.size);

    // Every reference is resolved before anything changes.
    std::vector<std::pair<const char*, const char*>> pairs(count);
    for (uint32_t i = 0; i < count; ++i)
        if (!chunk.ReadStringAt(kHeaderSize + 8 * i, &pairs[i].first) ||
            !chunk.ReadStringAt(kHeaderSize + 8 * i + 4, &pairs[i].second))
            return false;

    GameOptions& o = g_GameOptions;
    o.fullscreen = (flags & OPTION_FULLSCREEN) != 0 && !g_CommandLine.inAWindow;
    o.keptBits = flags & OPTION_KEPT_BITS;
    if (g_CommandLine.wallpaper) o.keptBits &= ~OPTION_WALLPAPER_BIT;
    o.cursor = (flags & OPTION_CURSOR) != 0;
    Error_SetAbortOption((flags & OPTION_ERROR_BOX) != 0);
    o.wholePixelCollisions = (flags & OPTION_WHOLE_PIXEL) != 0;
    g_ArrayCopyOnWrite = (flags & OPTION_COPY_ON_WRITE) != 0;
    o.jsonTrailingCheck = (flags & OPTION_NO_JSON_TRAILING_CHECK) == 0;
    JSON_SetTrailingCheck(o.jsonTrailingCheck);
    g_StrictNumberParsing = (flags & OPTION_LOOSE_NUMBERS) == 0;
    o.methodCallOtherIsSelf = (flags & OPTION_METHOD_CALL) == 0;
    g_MethodCallOption = o.methodCallOtherIsSelf;
    o.audioErrorsThrow = (flags & OPTION_NO_AUDIO_ERRORS) == 0;
    Audio_SetThrowOnError(o.audioErrorsThrow);
    o.windowColour = windowColour;
    GR_Window_SetColour(windowColour);

    // First pass: the two settings; each takes one place off the table.
    size_t tableSize = count;
    for (const auto& [name, value] : pairs)
    {
        if (name == nullptr) continue;
        if (std::strcmp(name, "@@SleepMargin") == 0)
        {
            o.sleepMargin = IniFile_ToInt(OrEmpty(value));
            --tableSize;
        }
        else if (std::strcmp(name, "@@DrawColour") == 0)
        {
            uint32_t colour = static_cast<uint32_t>(std::strtoul(OrEmpty(value), nullptr, 0));
            o.drawColour = colour;
            o.currentDrawColour = colour;
            --tableSize;
        }
    }
    std::vector<std::pair<std::string, std::string>> table;
    table.reserve(tableSize);

    // Second pass: the version numbers, and every other constant in order.
    static const char* const kVersionNames[4] = {"@@VersionMajor", "@@VersionMinor", "@@VersionBuild",
                                                 "@@VersionRevision"};
    for (const auto& [name, value] : pairs)
    {
        const char* n = OrEmpty(name);
        if (std::strcmp(n, "@@SleepMargin") == 0 || std::strcmp(n, "@@DrawColour") == 0) continue;
        bool isVersion = false;
        for (int v = 0; v < 4; ++v)
            if (std::strcmp(n, kVersionNames[v]) == 0)
            {
                o.version[v] = IniFile_ToInt(OrEmpty(value));
                isVersion = true;
            }
        if (!isVersion) table.emplace_back(n, OrEmpty(value));
    }
    o.constants = std::move(table);
    return true;
}

bool Option_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("OPTN"), OPTN_Load);
}

namespace
{
OptionPlatformHooks g_optionPlatformHooks;
} // namespace

void Option_SetPlatformHooks(const OptionPlatformHooks& hooks)
{
    g_optionPlatformHooks = hooks;
}

void Runner_ReadSplashOptions(const IniFile* file)
{
    if (file == nullptr) return;
    IOSOptions& s = g_IOSOptions;
    if (const IniKey* k = file->GetKey("tvOS", "halfipad1Textures"))
        s.halfTexturesRequested = k->value == "-1";

    s.splashTime = 500000;
    if (const IniKey* k = file->GetKey("tvOS", "SplashTime"))
        s.splashTime = static_cast<int64_t>(IniFile_ToInt(k->value.c_str())) * 1000000;
    if (const IniKey* k = file->GetKey("iOS", "iosSplashTime"))
        s.splashTime = static_cast<int64_t>(IniFile_ToInt(k->value.c_str())) * 1000000;

    if (const IniKey* k = file->GetKey("iOS", "iosHomeIndicatorDefer"))
    {
        s.homeIndicatorDefer = IniFile_ToInt(k->value.c_str()) != 0;
        if (g_optionPlatformHooks.setHomeIndicatorDefer != nullptr)
            g_optionPlatformHooks.setHomeIndicatorDefer(s.homeIndicatorDefer);
    }
    if (const IniKey* k = file->GetKey("iOS", "BroadcastEnabled")) s.broadcastEnabled = k->value == "True";
}

namespace
{
bool (*g_optionFirstStartQuery)() = nullptr;
} // namespace

void Option_SetWholePixelCollisions(bool wholePixel)
{
    g_GameOptions.wholePixelCollisions = wholePixel;
}

void Option_SetFirstStartQuery(bool (*query)())
{
    g_optionFirstStartQuery = query;
}

void Runner_ReadIOSOptions(const IniFile* file)
{
    Runner_ReadSplashOptions(file);
    SetupExtensions();
    if (file == nullptr) return;

    IOSOptions& s = g_IOSOptions;
    ReadOrientation(file, "OrientLandscape", &s.landscape);
    ReadOrientation(file, "OrientPortrait", &s.portrait);
    ReadOrientation(file, "OrientLandscapeFlipped", &s.landscapeFlipped);
    ReadOrientation(file, "OrientPortraitFlipped", &s.portraitFlipped);
    if (g_optionPlatformHooks.setOrientations != nullptr)
        g_optionPlatformHooks.setOrientations(s.landscape, s.portrait, s.landscapeFlipped, s.portraitFlipped);
    if (g_optionFirstStartQuery != nullptr && !g_optionFirstStartQuery())
    {
        s.applyOrientations = true;
        if (g_optionPlatformHooks.applyOrientations != nullptr) g_optionPlatformHooks.applyOrientations();
    }

    const IniKey* debug = file->GetKey("iOS", "Debug");
    const IniKey* trace = file->GetKey("iOS", "Trace");
    if (debug == nullptr && trace == nullptr) return;
    if (!Option_IsBundleFile(file->LoadedPath()))
    {
        g_ConsoleOutput.Output("Options file %s is not part of the application bundle: its Debug and Trace "
                               "keys are ignored\n",
                               file->LoadedPath().c_str());
        return;
    }
    if (debug != nullptr)
    {
        if (IniFile_ToInt(debug->value.c_str()) != 0)
        {
            g_CommandLine.debug = true;
            g_DebugFlags = COMMANDLINE_DEBUG_OVERLAY_FLAGS;
            g_CommandLine.physicsAssertHook = true;
        }
        else
            g_CommandLine.debug = false;
    }
    if (trace != nullptr) g_CommandLine.trace = IniFile_ToInt(trace->value.c_str()) != 0;
    VM_SetScriptTrace(g_CommandLine.trace);
}

bool Option_IsBundleFile(const std::string& path)
{
    if (path.empty()) return false;
    std::string file = RealPath(path);
    if (file.empty()) return false;
    std::string bundle = RealPath(OS_GetBundlePath());
    std::string save = RealPath(OS_GetSavePath());
    return IsInside(file, bundle) && !IsInside(file, save);
}
