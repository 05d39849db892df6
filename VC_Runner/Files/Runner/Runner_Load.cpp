/*
 * Loads a game in two walks over the same image. Runner_ReadGameHeader resets the shared state,
 * then records the strings, variables, header and code table; LoadGame later runs
 * Runner_LoadChunks, which sends each chunk through g_chunkPass to its reader. Readers and hooks
 * belonging to other modules must be installed before the pass that uses them. Readers may queue
 * work that runs once the walk is over. Bad data stops a pass at once, whereas a missing reader is
 * reported, the walk goes on and the pass fails at its end.
 */
#include "Runner/Runner_Load.h"

#include <cstdarg>
#include <cstdlib>
#include <ctime>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "IO/IO_Gamepad.h"
#include "Object/Object_Main.h"
#include "Option/Option.h"
#include "Platform/CRC32.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_Game.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Code.h"
#include "Runner/Runner_CommandLine.h"
#include "Sequence/Sequence_Load.h"
#include "Sound/Audio_Interface.h"
#include "Support/Support_FrameRate.h"
#include "TimeLine/TimeLine.h"

// Shared by both passes. The header pass clears all of it; the chunk pass clears only the tables
// it fills itself. The lists inside point to its `data` member, so they depend on this object
// staying in place.
RunnerGameData g_RunnerData;

// Takes effect only if called after Runner_LoadChunks has reset its tables, since that reset
// empties the list. A QFEN chunk read later replaces it again.
void Runner_SetGameEndList(const DataList& list)
{
    g_RunnerData.gameEndList = list;
}
GameHeader g_GameHeader;

namespace
{
// Empty until other modules fill it through Runner_LoadHooks. A hook may be null, so each use in
// this module tests it first.
RunnerLoadHooks g_hooks;

// Decides what the chunk pass does with a tag. Only Installed entries can have their reader
// changed or cleared from outside.
enum class Entry
{
    Own,       // read by this module
    Installed, // read by the reader another module installs
    Skip,      // skipped
    NotHandled // reported as not handled, nothing read
};

struct TableEntry
{
    uint32_t tag;
    Entry kind;
    ChunkReader reader; // Own: this module's reader; Installed: null until installed
    const char* owner;  // what reads the chunk, for the message when it is missing
};

// Declared ahead because the table below takes their addresses before they are defined.
bool ReadGlobalInitList(const DataChunk& chunk);
bool ReadGameEndList(const DataChunk& chunk);
bool ReadFeatures(const DataChunk& chunk);
bool ReadTexturePageItems(const DataChunk& chunk);

// Readers that other modules install for the header pass; the pass reads STRG, the header and
// CODE itself and passes over every other tag.
TableEntry g_headerPass[] = {
    {Runner_Tag("VARI"), Entry::Installed, nullptr, "VARI_Load"},
    {Runner_Tag("EXTN"), Entry::Installed, nullptr, "extension records"},
};

// The chunk pass's table; a tag not listed is unknown.
TableEntry g_chunkPass[] = {
    {Runner_Tag("STRG"), Entry::Skip, nullptr, nullptr},
    {Runner_Tag("VARI"), Entry::Skip, nullptr, nullptr},
    {Runner_Tag("EXTN"), Entry::Skip, nullptr, nullptr},
    {Runner_Tag("GEN8"), Entry::Own, GEN8_Load, "GEN8_Load"},
    {Runner_Tag("CODE"), Entry::Installed, nullptr, "Code_PrepareBytecode"},
    {Runner_Tag("FUNC"), Entry::Installed, nullptr, "FUNC_Load"},
    {Runner_Tag("SCPT"), Entry::Installed, nullptr, "SCPT_Load"},
    {Runner_Tag("GLOB"), Entry::Own, ReadGlobalInitList, "global-init list"},
    {Runner_Tag("QFEN"), Entry::Own, ReadGameEndList, "game-end list"},
    {Runner_Tag("FEAT"), Entry::Own, ReadFeatures, "feature list"},
    {Runner_Tag("OPTN"), Entry::Installed, nullptr, "OPTN_Load"},
    {Runner_Tag("LANG"), Entry::Installed, nullptr, "LANG_Load"},
    {Runner_Tag("OBJT"), Entry::Installed, nullptr, "OBJT_Load"},
    {Runner_Tag("TMLN"), Entry::Installed, nullptr, "TMLN_Load"},
    {Runner_Tag("ROOM"), Entry::Installed, nullptr, "room reader"},
    {Runner_Tag("TXTR"), Entry::Installed, nullptr, "TXTR_Load"},
    {Runner_Tag("TPAG"), Entry::Own, ReadTexturePageItems, "texture page items"},
    {Runner_Tag("TGIN"), Entry::Installed, nullptr, "texture group reader"},
    {Runner_Tag("EMBI"), Entry::Installed, nullptr, "embedded image reader"},
    {Runner_Tag("SHDR"), Entry::Installed, nullptr, "shader reader"},
    {Runner_Tag("FEDS"), Entry::Installed, nullptr, "filter and effect reader"},
    {Runner_Tag("BGND"), Entry::Installed, nullptr, "background reader"},
    {Runner_Tag("SPRT"), Entry::Installed, nullptr, "sprite reader"},
    {Runner_Tag("FONT"), Entry::Installed, nullptr, "font reader"},
    {Runner_Tag("TAGS"), Entry::Installed, nullptr, "asset tag reader"},
    {Runner_Tag("SOND"), Entry::Installed, nullptr, "sound reader"},
    {Runner_Tag("AGRP"), Entry::Installed, nullptr, "audio group reader"},
    {Runner_Tag("AUDO"), Entry::Installed, nullptr, "audio data reader"},
    {Runner_Tag("SEQN"), Entry::Installed, nullptr, "sequence reader"},
    {Runner_Tag("ACRV"), Entry::Installed, nullptr, "animation curve reader"},
    {Runner_Tag("PATH"), Entry::Installed, nullptr, "path reader"},
    {Runner_Tag("PSEM"), Entry::Installed, nullptr, "particle emitter reader"},
    {Runner_Tag("PSYS"), Entry::Installed, nullptr, "particle system reader"},
    {Runner_Tag("NINE"), Entry::NotHandled, nullptr, nullptr},
    {Runner_Tag("DAFL"), Entry::Skip, nullptr, nullptr},
    {Runner_Tag("HELP"), Entry::Skip, nullptr, nullptr},
    {Runner_Tag("RASP"), Entry::Skip, nullptr, nullptr},
    {Runner_Tag("PSPS"), Entry::Skip, nullptr, nullptr},
    {Runner_Tag("STAT"), Entry::Skip, nullptr, nullptr},
};

// Returns a pointer into the table itself, not a copy, so Runner_SetChunkReader can write the
// reader through it. Null means the tag is not listed.
template <size_t N> TableEntry* Find(TableEntry (&table)[N], uint32_t tag)
{
    for (TableEntry& e : table)
        if (e.tag == tag) return &e;
    return nullptr;
}

// Set when a pass met work that this build cannot do; the pass then fails.
bool g_incomplete = false;

// Work queued by the readers of the pass now walking (Runner_DeferChunkWork).
struct Deferred
{
    // A copy, because the walk reuses one DataChunk and will have overwritten it by the time the
    // work runs.
    DataChunk chunk;
    DeferredChunkWork work;
};
std::vector<Deferred> g_deferred;

// Runs the work queued during the walk. False when one of them could not read its chunk.
bool RunDeferred()
{
    std::vector<Deferred> work;
    // The queue is emptied before anything runs. Work that defers more work then adds to
    // g_deferred and cannot disturb the vector being looped over.
    work.swap(g_deferred);
    for (const Deferred& d : work)
        if (!d.work(d.chunk))
        {
            // ReportDataError prints the file's error, so a job that failed without recording one
            // gets a general message naming its chunk.
            if (!d.chunk.file->HasError())
                d.chunk.file->Fail("chunk %s could not be read", d.chunk.TagText().text);
            return false;
        }
    return true;
}

// Does not stop the pass. Setting g_incomplete makes the pass return false at its end, so one run
// can list several missing pieces instead of only the first.
__attribute__((format(printf, 1, 2))) void ReportMissing(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    g_ConsoleOutput.OutputV(format, args);
    va_end(args);
    g_incomplete = true;
}

void ReportDataError(const DataFile& file)
{
    g_ConsoleOutput.Output("Error in game data file: %s\n",
                           file.HasError() ? file.Error().c_str() : "unreadable data");
}

void ReportMissingReader(const DataChunk& chunk, const char* owner)
{
    ReportMissing("Chunk %s:%u cannot be read: %s is not part of this build\n", chunk.TagText().text,
                  chunk.size, owner);
}

// Runs an entry's reader. False when the chunk could not be read (the walk stops).
bool RunReader(const TableEntry& entry, const DataChunk& chunk)
{
    // Own entries always have a reader and callers test Installed ones for null, so the pointer is
    // not tested here.
    if (entry.reader(chunk)) return true;
    if (!chunk.file->HasError()) chunk.file->Fail("chunk %s could not be read", chunk.TagText().text);
    return false;
}

// --- header pass readers ------------------------------------------------------------------

bool ReadStrings(const DataChunk& chunk)
{
    g_NullOutput.Output("ID_STRG\n");
    return chunk.ReadList(0, &g_RunnerData.stringTable);
}

// An installed reader of the header pass; a missing one is reported and the pass goes on.
bool RunInstalled(uint32_t tag, const DataChunk& chunk)
{
    // The result is used without a null test: `tag` must be listed in g_headerPass, as VARI and
    // EXTN are. Adding a call for another tag means adding its entry too.
    const TableEntry* e = Find(g_headerPass, tag);
    if (e->reader == nullptr)
    {
        ReportMissingReader(chunk, e->owner);
        return true;
    }
    return RunReader(*e, chunk);
}

bool ReadVariablesHeaderPass(const DataChunk& chunk)
{
    g_NullOutput.Output("VARI_Load()\n");
    if (!RunInstalled(Runner_Tag("VARI"), chunk)) return false;
    // Set even when no VARI reader is installed, as RunInstalled returns true then. The word count
    // rounds down: a 22-byte body gives 5.
    g_RunnerData.variableBodyOffset = chunk.bodyOffset;
    g_RunnerData.variableWords = chunk.size / 4;
    return true;
}

bool ReadHeaderHeaderPass(const DataChunk& chunk)
{
    g_NullOutput.Output("Get Header Information\n");
    // GEN7, GEN8 and GENL all arrive here, and one file may have only one of them. A second would
    // replace the header and register the built-ins again.
    if (g_RunnerData.headerRead)
        return chunk.file->Fail("a second header chunk %s at file offset %u", chunk.TagText().text,
                                chunk.headerOffset);
    GameHeader header;
    // Parsed into a local, so g_GameHeader keeps its defaults if the chunk is bad.
    if (!Runner_ParseGameHeader(chunk, g_CommandLine.inAWindow, &header)) return false;
    Runner_SetGameHeader(header);
    g_RunnerData.headerRead = true;
    g_RunnerData.newCodeFormats = header.version > 14;
    // Only ever switched on: a header without the flag does not undo a value set earlier.
    if (header.SteamFlag()) g_CommandLine.steam = true;

    // The built-in families are registered here, after the chunks before the header and before
    // those that follow it.
    g_NullOutput.Output("InitQFLFunctions\n");
    if (g_hooks.registerBuiltins == nullptr)
        ReportMissing("InitQFLFunctions: the built-in function table is not part of this build\n");
    else
        g_hooks.registerBuiltins();
    return true;
}

bool ReadCodeTable(const DataChunk& chunk)
{
    g_NullOutput.Output("Code_Load()\n");
    // These three are set before the list is checked, so hasCode can be true even though the read
    // then fails.
    g_RunnerData.hasCode = true;
    g_RunnerData.codeBodyOffset = chunk.bodyOffset;
    g_RunnerData.codeBodySize = chunk.size;
    return chunk.ReadList(0, &g_RunnerData.codeTable);
}

// --- chunk pass readers -------------------------------------------------------------------

bool ReadGlobalInitList(const DataChunk& chunk)
{
    return chunk.ReadList(0, &g_RunnerData.globalInitList);
}

bool ReadGameEndList(const DataChunk& chunk)
{
    return chunk.ReadList(0, &g_RunnerData.gameEndList);
}

bool ReadFeatures(const DataChunk& chunk)
{
    DataList list;
    if (!chunk.ReadList(0, &list)) return false;
    std::vector<const char*> features;
    // ReadList has already limited the count to what the body can hold, so a damaged count cannot
    // ask for a huge allocation.
    features.reserve(list.count);
    for (uint32_t i = 0; i < list.count; ++i)
    {
        const char* name;
        if (!list.StringAt(i, &name)) return false;
        // The pointers lead into the file image and may be null, since a zero reference resolves
        // to a null text.
        features.push_back(name);
    }
    // Stored only when every name has resolved; a bad one leaves the stored list as it was.
    g_RunnerData.features = std::move(features);
    return true;
}

bool ReadTexturePageItems(const DataChunk& chunk)
{
    return chunk.ReadList(0, &g_RunnerData.texturePageItems);
}

// Leaves out what the header pass recorded, such as the string and code tables, because the chunk
// pass skips STRG and relies on those earlier results.
void ResetChunkPassTables()
{
    g_RunnerData.headerLoaded = false;
    g_RunnerData.globalInitList = DataList{};
    g_RunnerData.gameEndList = DataList{};
    g_RunnerData.features.clear();
    g_RunnerData.texturePageItems = DataList{};
}
} // namespace

bool Runner_SetChunkReader(RunnerPass pass, uint32_t tag, ChunkReader reader)
{
    TableEntry* e = pass == RunnerPass::Header ? Find(g_headerPass, tag) : Find(g_chunkPass, tag);
    // Refuses unknown tags and the entries that are built in or skipped. A null reader is accepted
    // and uninstalls the current one.
    if (e == nullptr || e->kind != Entry::Installed) return false;
    e->reader = reader;
    return true;
}

// For readers that depend on chunks which may come later in the file. The queue runs in the order
// it was filled, after the walk has reached the end without an error; a failed pass drops it. A
// null `work` is ignored.
void Runner_DeferChunkWork(const DataChunk& chunk, DeferredChunkWork work)
{
    if (work != nullptr) g_deferred.push_back({chunk, work});
}

RunnerLoadHooks& Runner_LoadHooks()
{
    return g_hooks;
}

// Returns both tables and the hooks to their state before any module installed anything. The kind
// test matters: clearing the Own entries would leave RunReader calling a null pointer.
void Runner_ClearLoadSetUp()
{
    for (TableEntry& e : g_headerPass)
        if (e.kind == Entry::Installed) e.reader = nullptr;
    for (TableEntry& e : g_chunkPass)
        if (e.kind == Entry::Installed) e.reader = nullptr;
    g_hooks = RunnerLoadHooks{};
}

void Runner_SetGameHeader(const GameHeader& header)
{
    g_GameHeader = header;
}

// Drops the views of the image but does not free it. Runner_FreeGameData calls this before
// releasing the memory, so nothing here still points to it afterwards.
void Runner_ClearGameData()
{
    g_RunnerData = RunnerGameData{};
    Runner_SetGameHeader(GameHeader{});
}

bool Runner_ReadGameHeader(const uint8_t* base, size_t size)
{
    // Starts from nothing, so headerRead is false again and a second game is not refused as having
    // a second header.
    g_RunnerData = RunnerGameData{};
    Runner_SetGameHeader(GameHeader{});
    // The view is stored before the walk because chunks and lists keep the address of this member,
    // not of a temporary.
    g_RunnerData.data = DataFile(base, size);
    const DataFile& file = g_RunnerData.data;
    if (!Runner_CheckForm(file))
    {
        ReportDataError(file);
        return false;
    }

    g_incomplete = false;
    g_deferred.clear();
    DataChunkWalk walk(file);
    DataChunk chunk;
    while (walk.Next(&chunk))
    {
        bool read = true;
        // Chunks are handled in file order, and that order matters: installed VARI and EXTN
        // readers that stand before the header run before the built-ins are registered. Other tags
        // are left to the chunk pass.
        switch (chunk.tag)
        {
            case Runner_Tag("STRG"):
                read = ReadStrings(chunk);
                break;
            case Runner_Tag("VARI"):
                read = ReadVariablesHeaderPass(chunk);
                break;
            case Runner_Tag("GEN7"):
            case Runner_Tag("GEN8"):
            case Runner_Tag("GENL"):
                read = ReadHeaderHeaderPass(chunk);
                break;
            case Runner_Tag("EXTN"):
                read = RunInstalled(Runner_Tag("EXTN"), chunk);
                break;
            case Runner_Tag("CODE"):
                read = ReadCodeTable(chunk);
                break;
            default:
                break;
        }
        if (!read)
        {
            // Queued work refers to this file's chunks, so it is dropped when the pass gives up.
            g_deferred.clear();
            ReportDataError(file);
            return false;
        }
    }
    // Next returns false both at the end and on an error, so Failed tells them apart. The queued
    // work is not run after a broken walk.
    if (walk.Failed() || !RunDeferred())
    {
        g_deferred.clear();
        ReportDataError(file);
        return false;
    }
    // Needs the finished walk, as the code table and the results of deferred work are complete
    // only now. It runs even when something was reported missing; the return value then tells the
    // caller.
    Runner_BindCodeEntries();
    return !g_incomplete;
}

bool Runner_LoadChunks(const uint8_t* base, size_t size)
{
    g_NullOutput.Output("initialise everything! %p, %u\n", static_cast<const void*>(base),
                        static_cast<unsigned>(size));
    ResetChunkPassTables();
    g_incomplete = false;
    g_deferred.clear();
    if (g_hooks.beginChunkPass == nullptr)
    {
        g_ConsoleOutput.Output(
            "Runner_LoadChunks: the asset tables and the global object are not part of this "
            "build\n");
        return false;
    }
    // Runs before the image is looked at, so even a call with a null base has begun the pass by
    // the time it returns false.
    if (!g_hooks.beginChunkPass()) return false;
    if (base == nullptr) return false;

    // The same member is assigned again, so lists kept from the header pass still point to a valid
    // DataFile. This also starts the pass with no error recorded.
    g_RunnerData.data = DataFile(base, size);
    const DataFile& file = g_RunnerData.data;
    if (!Runner_CheckForm(file))
    {
        ReportDataError(file);
        return false;
    }
    // Code index i of the file runs compiled function i: a table of another length is another game's.
    if (!Code_CompiledTableFitsCodeChunk()) return false;

    bool result = true;
    DataChunkWalk walk(file);
    DataChunk chunk;
    while (walk.Next(&chunk))
    {
        g_NullOutput.Output("Process Chunk: %s   %u  (%4.2fMB)\n", chunk.TagText().text, chunk.size,
                            chunk.size / 1048576.0);
        const TableEntry* e = Find(g_chunkPass, chunk.tag);
        // An unknown tag does not end the walk: the remaining chunks are still read and the pass
        // returns false at the end through `result`.
        if (e == nullptr)
        {
            g_ConsoleOutput.Output("unknown Chunk %s:%d\n", chunk.TagText().text,
                                   static_cast<int>(chunk.size));
            result = false;
            continue;
        }
        switch (e->kind)
        {
            case Entry::Skip:
                break;
            case Entry::NotHandled:
                g_ConsoleOutput.Output("Nine-slice resource type not handled yet\n");
                break;
            case Entry::Installed:
                if (e->reader == nullptr)
                {
                    ReportMissingReader(chunk, e->owner);
                    break;
                }
                // An installed reader that is present runs exactly like a built-in one.
                [[fallthrough]];
            case Entry::Own:
                // A reader that fails ends the pass at once, so later chunks are not read and
                // endChunkPass is not called.
                if (!RunReader(*e, chunk))
                {
                    g_deferred.clear();
                    ReportDataError(file);
                    return false;
                }
                break;
        }
    }
    if (walk.Failed() || !RunDeferred())
    {
        g_deferred.clear();
        ReportDataError(file);
        return false;
    }

    if (g_hooks.endChunkPass == nullptr)
    {
        g_ConsoleOutput.Output(
            "Runner_LoadChunks: the binding of the compiled game is not part of this build\n");
        return false;
    }
    // Called even when a chunk was unknown or a reader missing; those cases only turn the final
    // result false on the next line.
    if (!g_hooks.endChunkPass()) return false;
    return result && !g_incomplete;
}

bool LoadGameData()
{
    g_NullOutput.Output("LoadGameData()\n");
    // Base and Size are passed by value, so Runner_LoadChunks can replace `data` while working
    // from them. Runner_ReadGameHeader must have run first; otherwise the base is null and the
    // load fails.
    return Runner_LoadChunks(g_RunnerData.data.Base(), g_RunnerData.data.Size());
}

// The chunk pass parses the header again, and here its values are also handed to the room module
// and the frame rate. A missing applyHeader hook marks the pass incomplete, yet the rest of the
// header is still applied.
bool GEN8_Load(const DataChunk& chunk)
{
    GameHeader header;
    if (!Runner_ParseGameHeader(chunk, g_CommandLine.inAWindow, &header)) return false;
    Runner_SetGameHeader(header);
    if (header.SteamFlag()) g_CommandLine.steam = true;
    if (g_hooks.applyHeader == nullptr)
        ReportMissing(
            "GEN8_Load: the room module that takes the header's values is not part of this build\n");
    else
        g_hooks.applyHeader(header);
    g_RunnerData.headerLoaded = true;
    // Headers below version 14 carry no speed, so the frame rate is left alone instead of being
    // set to 0.
    if (header.hasGameSpeed) g_FrameRate.Init(header.gameSpeed);
    return true;
}

// Runs the load and the start in a fixed order: data, built-in variables, preparation, game start.
// Each step needs the one before, and a failure returns false before the game starts.
bool LoadGame()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CRC32_InitTable();
    if (!LoadGameData())
    {
        g_ConsoleOutput.Output("Failed to load the game\n");
        return false;
    }
    // All three hooks are tested before the first is called, so a missing one cannot leave the
    // start half done.
    if (g_hooks.variableGlobalInit == nullptr || g_hooks.prepareGame == nullptr ||
        g_hooks.runStart == nullptr)
    {
        g_ConsoleOutput.Output(
            "LoadGame: the built-in variables, game preparation and game start are not part "
            "of this build\n");
        return false;
    }
    g_ConsoleOutput.Output("Variable_Global_Init()\n");
    g_hooks.variableGlobalInit();
    g_ConsoleOutput.Output("PrepareGame()\n");
    if (!g_hooks.prepareGame()) return false;
    g_ConsoleOutput.Output("Run_Start\n");
    g_hooks.runStart();
    Audio_PostSystemStatus();
    return true;
}

// Prepares the loaded tables in order, from scripts through time lines and objects to rooms and
// sequences. The first failure ends it: after the scripts step and the three that follow, an error
// message is shown, while a failed Game_Prepare returns without one here.
bool PrepareGame()
{
    Audio_Init();
    Gamepad_Init();
    g_ConsoleOutput.Output("Game_Prepare()\n");
    if (!Game_Prepare()) return false;

    g_ConsoleOutput.Output("Script_Prepare() \n");
    // Without a scriptPrepare hook the step passes only when there are no global scripts to run:
    // an empty list succeeds, a list of one or more fails.
    const bool scriptsPrepared = g_hooks.scriptPrepare != nullptr
                                     ? g_hooks.scriptPrepare()
                                     : g_RunnerData.globalInitList.count == 0; // nothing to prepare
    if (!scriptsPrepared)
    {
        if (g_hooks.scriptPrepare == nullptr)
            g_ConsoleOutput.Output("Script_Prepare: the global initialisation scripts cannot run: the "
                                   "compiled game's scripts are not part of this build\n");
        ShowErrorMessage("Failed to compile the scripts.");
        return false;
    }
    g_ConsoleOutput.Output("TimeLine_Prepare() \n");
    if (!TimeLine_Prepare())
    {
        ShowErrorMessage("Failed to compile the actions in the time lines.");
        return false;
    }
    g_ConsoleOutput.Output("Object_Prepare() \n");
    if (!Object_Prepare())
    {
        ShowErrorMessage("Failed to compile the actions in the objects.");
        return false;
    }
    g_ConsoleOutput.Output("Room_Prepare() \n");
    if (!Room_Prepare())
    {
        ShowErrorMessage("Failed to compile the actions in the objects.");
        return false;
    }
    // Has no result to test, so once the rooms are prepared PrepareGame succeeds.
    Sequence_PrepareAll();
    g_ConsoleOutput.Output("Finished PrepareGame() \n");
    return true;
}
