// The engine's own command line: the switches it parses at every start, the list of the tokens it
// read (the program's parameters for scripts), and the command line kept for the next start.
//
// The engine always starts from a command line: the first start makes one that names the game
// data file in the bundle, a restart reuses the previous one or the one that the end of the run
// built (a game change, or the return to the game named by -exit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// At most this many tokens are kept in the argument list; later ones are parsed but not kept.
constexpr int COMMANDLINE_MAX_ARGUMENTS = 100;
// A token is cut to this many bytes.
constexpr size_t COMMANDLINE_MAX_TOKEN = 4095;

// Debug-overlay flag words that -debug (both words) and -audiodebug (ORed) write into g_DebugFlags.
constexpr uint32_t COMMANDLINE_DEBUG_OVERLAY_FLAGS = 0x40000002;
constexpr uint32_t COMMANDLINE_AUDIO_DEBUG_FLAGS = 0x40000010;

// Crash-dump modes (-minidump, -fullminidump, -headless); kept, without effect on this platform.
enum class CrashDumpMode : int32_t
{
    None = 0,
    Normal = 1,
    Full = 2,
};

// The switch settings. Each parse first resets the few settings marked "reset"; every other
// setting keeps its value from an earlier parse until a switch changes it.
struct CommandLineSettings
{
    std::string gamePath;            // -game: the game data file
    std::string exitPath;            // -exit: the game to start when this one ends
    bool debug = false;              // -debug (reset)
    bool physicsAssertHook = false;  // -debug: the physics world installs its assertion hook
    bool trace = false;              // -trace: script call tracing
    bool vmTrace = false;            // -vmtrace: byte-code tracing
    bool extensionCallsOff = false;  // -ext: extension calls return at once (reset)
    bool noErrors = false;           // -noerrors: error reports hidden until the options reset
    bool oldExec = false;            // -oldexec: the older code execution path (reset)
    bool audioEnabled = true;        // -noaudio clears it (reset)
    bool inAWindow = false;          // -inawindow: the header's fullscreen bit is cleared (reset)
    CrashDumpMode crashDumpMode = CrashDumpMode::None; // -minidump, -fullminidump, -headless
    std::string crashDumpDirectory;                    // -minidumpdir
    std::string directory;                             // -dir
    std::string debugSymbolPath;                       // -kqdebugpath
    bool record = false;                               // -record (reset)
    bool playback = false;                             // -playback (reset)
    std::string recordFile;                            // -record and -playback share it
    bool steam = false;                                // -steam, or the header's option flag 0x1000
    bool software = false;                             // -software
    bool vanillaGraphics = false;                      // -vanillaGFX
    bool multiVertexBuffers = false;                   // -multivb
    bool noVertexBuffers = false;                      // -novb
    bool compressTextures = false;                     // -compresstextures
    bool manualVSync = false;                          // -manualvsync
    bool noDirectInput = false;                        // -nodirectinput
    bool runTest = false;                              // -runTest
    bool intel = false;                                // -intel: graphics work-around
    bool networkDebug = false;                         // -networkdebug: network traffic logging
    std::string outputFile;                            // -output
    bool debugOutput = false;                          // -debugoutput: the silent log prints
    std::string debugOutputFile;                       // -debugoutput's file name
    bool headless = false;                             // -headless
    std::string profileDumpFile;                       // -profiledump file
    int32_t profileDumpSeconds = 0;                     // -profiledump ... seconds
    bool hasSleepMargin = false;                       // -sleepmargin given
    int32_t sleepMargin = 0;                           // -sleepmargin
    bool wallpaper = false;                            // -wallpaper: live-wallpaper mode
    int32_t monitorChoice = 0;                         // -monitor: span 2, main 0, a number 1
    int32_t monitorNumber = 0;                         // -monitor NUMBER
    int32_t debugPort = -1;                            // -debugport: the debugger link's port (-1 none)
    std::string debugAddress;                          // -debugaddr: listen there instead of loopback
    std::string debugAnnounce;                         // -debugannounce HOST:PORT: the UDP announcement
    bool debugWait = false;                            // -debugwait: the game waits for a debugger
};

extern CommandLineSettings g_CommandLine;
// Every setting back to its default (as before any command line was read).
void CommandLine_Clear();

// Reads the token that starts at *cursor, advancing *cursor past it: separators (bytes at or below
// 0x20, compared as signed bytes, so 0x80 to 0xFF too) are skipped, a double quote toggles the
// quoted state and is not copied, inside quotes every byte but NUL belongs to the token, which
// ends at NUL or at a separator outside quotes. The token is cut at COMMANDLINE_MAX_TOKEN bytes
// (the rest of it is read and dropped). False, with an empty token, when no token is left.
bool CommandLine_NextToken(const char** cursor, std::string* token);

// Every token of the text, in order.
std::vector<std::string> CommandLine_Split(const char* text);

// Resets the per-parse settings; a null text ends there. Otherwise reads every token of the text
// and applies the switches (CommandLine_ParseTokens).
void CommandLine_Parse(const char* text);

// The switch table over tokens that are already split: each token, switch or value, goes into the
// argument list (the first COMMANDLINE_MAX_ARGUMENTS of them); a switch with a value takes the next
// token (an empty text when there is none); unknown tokens are ignored. Resets the per-parse
// settings first.
void CommandLine_ParseTokens(const std::vector<std::string>& tokens);

// The argument list of the last parse.
const std::vector<std::string>& CommandLine_Arguments();

// A command line kept for the next start: its tokens, which the next start parses as they are,
// and the text shown in the log. The values travel as tokens of their own, so a value can never
// turn into a switch, whatever characters it holds.
struct CommandLine
{
    std::vector<std::string> tokens;
    std::string text;
};

// -game "PATH"
CommandLine CommandLine_ForGame(const std::string& gamePath);

// The command line of this run (set by the first start, replaced by Quillfire_BuildNextCommandLine).
CommandLine& CommandLine_Current();

// A game change asked for by the running game: the next game file and its optional parameter
// text, handed to the next game as its -exit value.
struct PendingGameChange
{
    bool pending = false;
    std::string file;
    std::string parameters;
};
extern PendingGameChange g_PendingGameChange;
// game_change: the run ends and the next start loads `file` with `parameters`.
void CommandLine_RequestGameChange(const std::string& file, const std::string& parameters);
// No game change pending.
void CommandLine_ClearGameChange();

// At the end of a run: a pending game change makes the command line `-game FILE -exit PARAMETERS`
// (or `-game FILE` without parameters) and is cleared; otherwise, when this run was started with
// a non-empty -exit path, the command line becomes `-game EXIT`, the -exit path is cleared and the
// header's project name becomes the empty text; otherwise the command line stays, so the same game
// starts again.
void Quillfire_BuildNextCommandLine();
