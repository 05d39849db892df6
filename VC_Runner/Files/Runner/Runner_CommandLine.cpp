/*
 * Turns command-line text or ready-made tokens into the shared settings in g_CommandLine, and
 * prepares the command line for the following start. Text is split by CommandLine_NextToken, and
 * CommandLine_ParseTokens then applies the switches from left to right, so a later one overrides
 * an earlier one. Some switches also act at once on the audio, debug overlay, script trace and log
 * output. When a run ends, Quillfire_BuildNextCommandLine turns a pending game change or the
 * stored exit path into fresh tokens; this has to happen before the next parse.
 */
#include "Runner/Runner_CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Code/Code_GCPass.h"
#include "Debug/Debug_Overlay.h"
#include "Code/VM_Exec.h"
#include "IO/IO_Record.h"
#include "Physics/Physics_World.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Load.h"
#include "Sound/Audio_Interface.h"

CommandLineSettings g_CommandLine;

void CommandLine_Clear()
{
    g_CommandLine = CommandLineSettings{};
}

PendingGameChange g_PendingGameChange;

// A second request before the run ends replaces the first, file and parameters together.
void CommandLine_RequestGameChange(const std::string& file, const std::string& parameters)
{
    g_PendingGameChange = PendingGameChange{true, file, parameters};
}

void CommandLine_ClearGameChange()
{
    g_PendingGameChange = PendingGameChange{};
}

namespace
{
// The collector skips full collections when the engine runs headless.
const bool kCommandLineHeadlessInstalled =
    (GC_SetHeadlessQuery([] { return g_CommandLine.headless; }), true);

std::vector<std::string> g_arguments;
CommandLine g_current;

// NUL counts as a separator too, so callers test for the end of the text first. The signed compare
// takes in bytes from 0x80: 0xC3 is -61, so a UTF-8 letter outside quotes splits a token.
bool IsSeparator(char c)
{
    return static_cast<signed char>(c) <= 0x20;
}

// A decimal number as atoi reads it, held to the 32-bit range.
int32_t Number(const std::string& text)
{
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    // Clamping instead of truncating keeps the sign and size meaningful: 4294967297 becomes
    // INT_MAX, where a plain cast would give 1. Text without leading digits gives 0.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(v);
}

// Settings left out here survive into the next parse, among them exitPath, recordFile and the
// trace switches. The audio flag and the audio module's own state are reset as a pair so that they
// agree.
void ResetPerParse()
{
    CommandLineSettings& s = g_CommandLine;
    s.debug = false;
    s.extensionCallsOff = false;
    s.record = false;
    s.playback = false;
    s.oldExec = false;
    s.audioEnabled = true;
    Audio_SetDisabled(false);
    s.inAWindow = false;
    g_DebugFlags = 0;
}

// Quotes inside the value are not escaped, so the result is for display; the token list carries
// the exact value.
std::string Quoted(const std::string& value)
{
    return "\"" + value + "\"";
}
} // namespace

bool CommandLine_NextToken(const char** cursor, std::string* token)
{
    token->clear();
    const char* p = *cursor;
    if (p == nullptr) return false;
    while (*p != 0 && IsSeparator(*p))
        ++p;
    if (*p == 0)
    {
        *cursor = p;
        // The cursor rests on the NUL, so further calls keep returning false.
        return false;
    }
    // Quotes may open and close in mid-token: a"b c"d yields the single token ab cd. A pair of
    // quotes with nothing between them yields an empty token and still returns true, while an
    // unclosed quote runs to the end of the text.
    bool quoted = false;
    while (*p != 0)
    {
        char c = *p;
        if (c == '"')
        {
            quoted = !quoted;
            ++p;
            continue;
        }
        if (!quoted && IsSeparator(c)) break;
        // Only the copying stops at the limit; the cursor moves on, so the excess does not come
        // back as another token.
        if (token->size() < COMMANDLINE_MAX_TOKEN) token->push_back(c);
        ++p;
    }
    *cursor = p;
    return true;
}

std::vector<std::string> CommandLine_Split(const char* text)
{
    std::vector<std::string> tokens;
    std::string token;
    // This advances the local copy of the pointer, not the caller's. A null text gives an empty
    // list.
    while (CommandLine_NextToken(&text, &token))
        tokens.push_back(token);
    return tokens;
}

void CommandLine_Parse(const char* text)
{
    // Null leaves the argument list and the raw input file setting as they were, whereas an empty
    // text goes on to clear the list and set the input file again.
    if (text == nullptr)
    {
        ResetPerParse();
        return;
    }
    CommandLine_ParseTokens(CommandLine_Split(text));
}

void CommandLine_ParseTokens(const std::vector<std::string>& tokens)
{
    ResetPerParse();
    Physics_InstallAssertHook();
    g_arguments.clear();
    CommandLineSettings& s = g_CommandLine;

    size_t next = 0;
    // Every token read, switch or value, goes into the argument list.
    auto read = [&](std::string* out) -> bool
    {
        if (next >= tokens.size())
        {
            out->clear();
            return false;
        }
        *out = tokens[next++].substr(0, COMMANDLINE_MAX_TOKEN);
        if (g_arguments.size() < static_cast<size_t>(COMMANDLINE_MAX_ARGUMENTS)) g_arguments.push_back(*out);
        return true;
    };
    // The next token is consumed without being compared with the switches: after -game, a token
    // -debug becomes the path and does not turn debugging on.
    auto value = [&]()
    {
        std::string v;
        read(&v);
        return v;
    };

    bool gameSeen = false;
    std::string t;
    while (read(&t))
    {
        if (t == "-game")
        {
            s.gamePath = value();
            gameSeen = true;
        }
        else if (t == "-exit")
            s.exitPath = value();
        else if (t == "-debug")
        {
            // The first start's command line is built with -game first, so only a -debug that
            // comes before the game switch counts.
            if (!gameSeen)
            {
                s.debug = true;
                // This assigns where -audiodebug ORs, so order matters: -debug then -audiodebug
                // gives 0x40000012, the reverse order 0x40000002.
                g_DebugFlags = COMMANDLINE_DEBUG_OVERLAY_FLAGS;
                g_DebugCollapsedFlags = COMMANDLINE_DEBUG_OVERLAY_FLAGS;
                s.physicsAssertHook = true;
            }
        }
        else if (t == "-trace")
        {
            s.trace = true;
            VM_SetScriptTrace(true);
        }
        else if (t == "-vmtrace")
            s.vmTrace = true;
        else if (t == "-ext")
            s.extensionCallsOff = true;
        else if (t == "-noerrors")
            s.noErrors = true;
        else if (t == "-oldexec")
            s.oldExec = true;
        else if (t == "-noaudio")
        {
            s.audioEnabled = false;
            Audio_SetDisabled(true);
        }
        else if (t == "-inawindow")
            s.inAWindow = true;
        else if (t == "-minidump")
            s.crashDumpMode = CrashDumpMode::Normal;
        else if (t == "-fullminidump")
            s.crashDumpMode = CrashDumpMode::Full;
        else if (t == "-minidumpdir")
            s.crashDumpDirectory = value();
        else if (t == "-dir")
            s.directory = value();
        else if (t == "-kqdebugpath")
            s.debugSymbolPath = value();
        else if (t == "-record")
        {
            s.record = true;
            s.recordFile = value();
        }
        else if (t == "-playback")
        {
            s.playback = true;
            s.recordFile = value();
        }
        else if (t == "-steam")
            s.steam = true;
        else if (t == "-software")
            s.software = true;
        else if (t == "-vanillaGFX")
            s.vanillaGraphics = true;
        else if (t == "-multivb")
            s.multiVertexBuffers = true;
        else if (t == "-novb")
            s.noVertexBuffers = true;
        else if (t == "-compresstextures")
            s.compressTextures = true;
        else if (t == "-manualvsync")
            s.manualVSync = true;
        else if (t == "-nodirectinput")
            s.noDirectInput = true;
        else if (t == "-runTest")
            s.runTest = true;
        else if (t == "-intel")
            s.intel = true;
        else if (t == "-audiodebug")
            g_DebugFlags |= COMMANDLINE_AUDIO_DEBUG_FLAGS;
        else if (t == "-networkdebug")
            s.networkDebug = true;
        else if (t == "-output")
            s.outputFile = value();
        else if (t == "-debugoutput")
        {
            s.debugOutput = true;
            s.debugOutputFile = value();
            g_NullOutput.SetPrinting(true);
        }
        else if (t == "-headless")
        {
            s.headless = true;
            // The last switch decides the mode: -fullminidump followed by -headless ends as
            // Normal, the other way round as Full.
            s.crashDumpMode = CrashDumpMode::Normal;
        }
        else if (t == "-profiledump")
        {
            // Two tokens are taken in separate statements, which fixes their order: file first,
            // then seconds.
            s.profileDumpFile = value();
            s.profileDumpSeconds = Number(value());
        }
        else if (t == "-sleepmargin")
        {
            s.hasSleepMargin = true;
            s.sleepMargin = Number(value());
        }
        else if (t == "-wallpaper")
            s.wallpaper = true;
        else if (t == "-debugport")
        {
            const std::string port = value();
            const int32_t n = Number(port);
            // The empty test is needed because a missing value would read as 0, which is in range.
            // 65536 gives -1, and so does a huge number, since Number clamps it rather than
            // wrapping it.
            s.debugPort = !port.empty() && n >= 0 && n <= 65535 ? n : -1;
        }
        else if (t == "-debugaddr")
            s.debugAddress = value();
        else if (t == "-debugannounce")
            s.debugAnnounce = value();
        else if (t == "-debugwait")
            s.debugWait = true;
        else if (t == "-monitor")
        {
            std::string m = value();
            if (m == "span")
                s.monitorChoice = 2;
            else if (m == "main")
                s.monitorChoice = 0;
            else
            {
                // Everything except span and main lands here: 2 gives choice 1 with monitor 2, and
                // a missing value gives choice 1 with monitor 0.
                s.monitorChoice = 1;
                s.monitorNumber = Number(m);
            }
        }
    }
    // Called after the loop so that it sees the final values, and on each token parse, so a start
    // without -record or -playback passes both as false.
    IO_SetRawInputFile(s.record, s.playback, s.recordFile.c_str());
}

const std::vector<std::string>& CommandLine_Arguments()
{
    return g_arguments;
}

CommandLine CommandLine_ForGame(const std::string& gamePath)
{
    CommandLine c;
    c.tokens = {"-game", gamePath};
    c.text = "-game " + Quoted(gamePath);
    return c;
}

CommandLine& CommandLine_Current()
{
    return g_current;
}

void Quillfire_BuildNextCommandLine()
{
    // A game change wins over the exit path and leaves that path stored. Without parameters the
    // new line has no -exit, so the old path still applies when the next game ends, unless the
    // settings are cleared or changed first.
    if (g_PendingGameChange.pending)
    {
        CommandLine next = CommandLine_ForGame(g_PendingGameChange.file);
        if (!g_PendingGameChange.parameters.empty())
        {
            next.tokens.push_back("-exit");
            next.tokens.push_back(g_PendingGameChange.parameters);
            next.text += " -exit " + Quoted(g_PendingGameChange.parameters);
            std::printf("%s\n", next.text.c_str());
            std::fflush(stdout);
        }
        g_current = std::move(next);
        // Cleared once its strings are copied; otherwise the end of the next run would make the
        // same change again.
        CommandLine_ClearGameChange();
    }
    else if (!g_CommandLine.exitPath.empty())
    {
        g_current = CommandLine_ForGame(g_CommandLine.exitPath);
        // The path is used once. With -game A -exit B, the end of A builds -game B; when B ends
        // the path is empty, so the line stays and B starts again.
        g_CommandLine.exitPath.clear();
        g_GameHeader.projectName = "";
    }
}
