// The game options: the options chunk OPTN of the game data file (flags, window colour and named
// constants) and the device switches of options.ini beside the data file.
//
// Options that other modules already hold are set there: copy-on-write arrays
// (g_ArrayCopyOnWrite), strict number parsing (g_StrictNumberParsing), the error box's
// abort-on-error option and error display (Error_SetAbortOption, Error_SetDisplayEnabled), and the
// debug and trace switches (g_CommandLine). Everything else is kept in the records below, where
// the modules that use it (graphics, the calling layer, audio, the JSON reader, the platform
// layer) read it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DataChunk;
class IniFile;

// OPTN flag bits.
constexpr uint64_t OPTION_FULLSCREEN = 1ull << 0;
constexpr uint64_t OPTION_CURSOR = 1ull << 4;
constexpr uint64_t OPTION_ERROR_BOX = 1ull << 21;
constexpr uint64_t OPTION_WHOLE_PIXEL = 1ull << 27;
constexpr uint64_t OPTION_WALLPAPER_BIT = 1ull << 28;
constexpr uint64_t OPTION_COPY_ON_WRITE = 1ull << 29;
constexpr uint64_t OPTION_NO_JSON_TRAILING_CHECK = 1ull << 30;
constexpr uint64_t OPTION_LOOSE_NUMBERS = 1ull << 31;
constexpr uint64_t OPTION_METHOD_CALL = 1ull << 32;
constexpr uint64_t OPTION_NO_AUDIO_ERRORS = 1ull << 33;
// The bits that are kept without a reader here: 1, 3, 5, 9, 15, 20, 22 and 28.
constexpr uint64_t OPTION_KEPT_BITS = (1ull << 1) | (1ull << 3) | (1ull << 5) | (1ull << 9) | (1ull << 15) |
                                      (1ull << 20) | (1ull << 22) | (1ull << 28);

constexpr int32_t OPTION_DEFAULT_SLEEP_MARGIN = 10;
constexpr uint32_t OPTION_DEFAULT_WINDOW_COLOUR = 0xFFFFFF;

struct GameOptions
{
    bool fullscreen = false;       // bit 0, off with -inawindow
    uint64_t keptBits = 1ull << 9; // OPTION_KEPT_BITS as read (bit 28 off in live-wallpaper mode)
    bool cursor = true;            // bit 4: Game_Prepare sets the window cursor to this minus 1
    uint32_t windowColour = OPTION_DEFAULT_WINDOW_COLOUR; // RGB, for the graphics' window colour
    bool wholePixelCollisions = false; // bit 27: read by the bounding-box and collision code
    bool jsonTrailingCheck = true;     // bit 30 clear: the JSON reader rejects trailing text
    bool methodCallOtherIsSelf = true; // bit 32 clear: a bound method's other is the caller's self
    bool audioErrorsThrow = true;      // bit 33 clear: audio errors are script errors
    int32_t sleepMargin = OPTION_DEFAULT_SLEEP_MARGIN; // "@@SleepMargin", -sleepmargin
    // "@@DrawColour": the options' draw colour, which Game_Prepare makes the current draw colour
    // (0 until a chunk sets it). Graphics is not part of this build, so the current draw colour
    // is kept here too.
    uint32_t drawColour = 0;
    uint32_t currentDrawColour = 0;
    // "@@VersionMajor", "@@VersionMinor", "@@VersionBuild", "@@VersionRevision".
    int32_t version[4] = {0, 0, 0, 0};
    // Every other constant, in file order: owned copies of name and value.
    std::vector<std::pair<std::string, std::string>> constants;
};
extern GameOptions g_GameOptions;

// Resets the game options before a chunk pass: the defaults above, no constants, error display on,
// the abort-on-error option and copy-on-write off, and the language tables emptied (they point
// into the previous data image). The sleep margin returns to the -sleepmargin value when that
// switch was given, else to 10.
void Option_Init();

// The OPTN reader. The old format (first word 0 or more) reads nothing and is accepted; the new
// format is read for version 2 only (another version fails the load). A constant count that does
// not fit the chunk body, or a reference that does not resolve, fails the load with the reason as
// the file's error, before any option is changed.
bool OPTN_Load(const DataChunk& chunk);

// Installs OPTN_Load into the chunk pass.
bool Option_InstallChunkReader();

// The device switches of options.ini. They live across restarts (the orientations keep their
// previous values when a key is missing); Option_Init does not touch them.
struct IOSOptions
{
    // "halfipad1Textures" is "-1": images are to be decoded at half size on a device whose type
    // query answers 2. The device query and the image scale belong to the platform layer and the
    // graphics, which are not part of this build; the request is kept here.
    bool halfTexturesRequested = false;
    int64_t splashTime = 500000; // microseconds; kept, without effect
    bool homeIndicatorDefer = false;
    bool broadcastEnabled = false; // UDP broadcast for the network layer
    // Orientation permissions, in the order the platform takes them.
    bool landscape = false;
    bool portrait = false;
    bool landscapeFlipped = false;
    bool portraitFlipped = false;
    // Set on a restart: the platform is to apply the orientations at once.
    bool applyOrientations = false;
};
extern IOSOptions g_IOSOptions;
// The platform options back to their defaults (as before any options file was read).
void Option_ClearIOSOptions();

// The splash, home-indicator and broadcast keys ("tvOS" and "iOS" sections). Null does nothing.
void Runner_ReadSplashOptions(const IniFile* file);

// Runner_ReadSplashOptions, then (with a file) the orientation keys and the "Debug" and "Trace"
// switches of section "iOS". The two switches are read only from a file that lies in the
// application bundle (and not in the save area): a writable options.ini cannot turn debugging or
// tracing on. The extension objects are made (SetupExtensions) between the splash keys and the
// orientations, with or without a file.
void Runner_ReadIOSOptions(const IniFile* file);
// What the platform does with the device switches as they are read; each may be null (the switch
// is then only stored). The orientations go in the order landscape, portrait, landscape flipped,
// portrait flipped; the enforce request follows them on a restart; the home-indicator deferral goes
// when its key is present.
struct OptionPlatformHooks
{
    void (*setOrientations)(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped) = nullptr;
    void (*applyOrientations)() = nullptr;
    void (*setHomeIndicatorDefer)(bool defer) = nullptr;
};
void Option_SetPlatformHooks(const OptionPlatformHooks& hooks);
// Installs the question whether this is the engine's first start (the orientations apply at once
// only on a restart); with none installed every start is the first.
void Option_SetFirstStartQuery(bool (*query)());
// Whether bounding boxes and collisions work in whole pixels (the options chunk's bit 27).
void Option_SetWholePixelCollisions(bool wholePixel);

// True when the file at the path lies in the application bundle and not in the save area, after
// resolving links and "..".
bool Option_IsBundleFile(const std::string& path);
