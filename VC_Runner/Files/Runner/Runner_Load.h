// The two passes over the game data file's chunks: the header pass (Runner_ReadGameHeader), which
// reads the string table, the variable names, the header with the built-in registration, the
// extensions and the code table, and the chunk pass (Runner_LoadChunks), which hands every chunk
// to its reader. Both share the chunk walk of Runner_Container and dispatch through a table of
// readers by tag.
//
// Chunks owned by other modules are read by the readers those modules install here
// (Runner_SetChunkReader); the work of other subsystems around the passes goes through the hooks
// of RunnerLoadHooks. A chunk whose reader is not installed, or a hook that is not set, makes the
// pass fail with a message naming what is missing: nothing is reported as loaded that was not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runner/Runner_Container.h"
#include "Runner/Runner_Header.h"

// Reads one chunk. False when the chunk cannot be read: the load fails (the reader records the
// reason as the file's error, e.g. through the bounds-checked reads).
using ChunkReader = bool (*)(const DataChunk& chunk);

enum class RunnerPass
{
    Header = 1,
    Chunks = 2,
};

// Installs (or, with null, removes) the reader of a chunk that another module owns. False when the
// pass's table has no installable entry for the tag (tags this module reads itself, skipped tags
// and unknown tags).
bool Runner_SetChunkReader(RunnerPass pass, uint32_t tag, ChunkReader reader);

// Work a reader leaves for the end of its pass's walk: a chunk whose reading needs chunks that may
// come later in the file (the header's format version, the code body, the scripts). Called from a
// reader while its pass walks; the work runs once the walk has ended without error, in the order
// queued, and (chunk pass) before endChunkPass. False fails the pass like a reader that cannot read
// its chunk. A pass that fails first drops the work it queued.
using DeferredChunkWork = bool (*)(const DataChunk& chunk);
void Runner_DeferChunkWork(const DataChunk& chunk, DeferredChunkWork work);

// Work of other subsystems that the passes and LoadGame run at fixed points.
struct RunnerLoadHooks
{
    // Header pass, at the header chunk: InitQFLFunctions, the built-in families in their order.
    void (*registerBuiltins)() = nullptr;
    // Chunk pass, before the walk: reset the asset tables (sprites, backgrounds, paths, scripts,
    // fonts, timelines, objects, rooms), the options (Option_Init) and the cameras with the default
    // camera; then the global object (the variable tables sized for the compiled game's globals,
    // the global object with its object container) and the collector thread.
    bool (*beginChunkPass)() = nullptr;
    // Chunk pass, GEN8_Load: the header's hand-over to the room module (next instance id, room
    // order, default room speed).
    void (*applyHeader)(const GameHeader& header) = nullptr;
    // Chunk pass, after the walk: the fallback texture, the text-effect shaders, and the binding of
    // the compiled game's variable, function and code records to their slots and ids.
    bool (*endChunkPass)() = nullptr;
    // LoadGame, after the chunk pass: Variable_Global_Init, PrepareGame, Run_Start (with the audio
    // system status event).
    void (*variableGlobalInit)() = nullptr;
    bool (*prepareGame)() = nullptr;
    void (*runStart)() = nullptr;

    // The compiled game's link, set by the module that links the compiled game into the engine.
    // Null while no compiled game is linked into this build: then there is no record to fill and
    // no script to prepare.
    //
    // RunnerLoadGame, first step: a zeroed CompiledGameInfo record filled by the compiled game
    // (the number of code entries, the stack-trace head).
    void (*readCompiledGameInfo)() = nullptr;
    // PrepareGame: Script_Prepare, the global initialisation scripts of GLOB. Without it a game
    // with global initialisation scripts cannot be prepared ("Failed to compile the scripts.").
    bool (*scriptPrepare)() = nullptr;
};
RunnerLoadHooks& Runner_LoadHooks();
// Takes every installed chunk reader out of both passes and clears the hooks (the load set-up back
// to what it is before any module installs its share).
void Runner_ClearLoadSetUp();

// The game data as the passes left it. Lists point into the image.
struct RunnerGameData
{
    DataFile data;               // the image both passes read
    bool headerRead = false;     // the header pass met a header chunk
    bool newCodeFormats = false; // V > 14: the new CODE, VARI and FUNC formats
    DataList stringTable;        // STRG: count and offset table
    bool hasCode = false;        // a CODE chunk was met
    DataList codeTable;          // CODE: entry count and entry references
    uint32_t codeBodyOffset = 0; // CODE body: the only bytes the reference sites may patch
    uint32_t codeBodySize = 0;
    uint32_t variableBodyOffset = 0;   // VARI body
    uint32_t variableWords = 0;        // VARI body size in words
    bool headerLoaded = false;         // GEN8_Load ran (read by a built-in variable)
    DataList globalInitList;           // GLOB: code ids of the global initialisation scripts
    DataList gameEndList;              // QFEN: code ids run at game end
    std::vector<const char*> features; // FEAT: feature names
    DataList texturePageItems;         // TPAG: references to texture page items (read by TXTR)
};
extern RunnerGameData g_RunnerData;
// Replaces the list of code ids run at game end (the QFEN chunk gives it at load).
void Runner_SetGameEndList(const DataList& list);
// The header record (both passes fill it).
extern GameHeader g_GameHeader;
// The header record as a header pass leaves it.
void Runner_SetGameHeader(const GameHeader& header);

// Forgets the game data, the header and this module's tables (part of freeing a run's game data).
void Runner_ClearGameData();

// The header pass. False, with the reason on the printing log, when the FORM header is wrong
// ("Error attempting to load wad file with unexpected size %d szFORM %d"), the container or a chunk
// is malformed, a header chunk appears twice, or a reader or hook it needs is missing.
bool Runner_ReadGameHeader(const uint8_t* base, size_t size);

// The chunk pass: every chunk to its reader. False when the data is missing or malformed, when an
// unknown chunk was met ("unknown Chunk %s:%d"; the walk goes on), or when a reader or hook it
// needs is missing.
bool Runner_LoadChunks(const uint8_t* base, size_t size);

// "LoadGameData()", then the chunk pass over the image that the header pass recorded.
bool LoadGameData();

// The chunk pass's header reader: the header record again, the Steam flag, the hand-over to the
// room module, the "loaded" mark, and for V >= 14 the game speed as the frame-rate target.
bool GEN8_Load(const DataChunk& chunk);

// The preparation of the loaded game, each step announced on the printing log ("Game_Prepare()",
// "Script_Prepare() ", "Object_Prepare() ", "Room_Prepare() ", "Finished PrepareGame() "). The
// first failing step shows its message through ShowErrorMessage and gives false.
bool PrepareGame();

// Loads the game after the header pass: the chunk pass ("Failed to load the game" when it fails),
// then Variable_Global_Init, PrepareGame and Run_Start (RunnerLoadHooks). True when the game runs.
bool LoadGame();
