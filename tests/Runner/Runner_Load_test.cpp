// The header pass and the chunk pass over files made by the data-file writer, with recording
// readers and hooks in place of the modules that own the other chunks.
#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <string>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Load.h"
#include "Support/Support_FrameRate.h"
#include "host/Log.h"

using datafile::Gen8Header;
using datafile::Writer;

namespace
{
// Loading of a game data file is checked from bytes built in memory: the header pass, the chunk
// pass, and the LoadGame call that follows them. A test writes a file with Writer, runs a pass
// over it and compares g_events, the global game state and the log text. Readers and hooks append
// to the same list, so one comparison covers both what ran and in which order. The reader tables,
// the hooks and the game state are global, so the fixture fills them before a test and empties
// them afterwards.
std::vector<std::string> g_events;
// Copy of the header most recently handed to the applyHeader hook. It lets a test compare what the
// hook received with what g_GameHeader holds.
GameHeader g_applied;

bool RecordChunk(const DataChunk& chunk)
{
    // The size is part of the entry, so a 12-byte OBJT body is logged as "OBJT:12" and a wrong
    // length shows up as a wrong event.
    g_events.push_back(std::string(chunk.TagText().text) + ":" + std::to_string(chunk.size));
    return true;
}
// Fails through the file's own error, which the tests then look for in the log behind "Error in
// game data file: ". It records no event, so g_events shows just what ran around the refusal.
bool RefuseChunk(const DataChunk& chunk)
{
    return chunk.file->Fail("refused by its reader");
}
void RecordRegistration()
{
    g_events.push_back("register");
}
bool RecordBegin()
{
    g_events.push_back("begin");
    return true;
}
bool RecordEnd()
{
    g_events.push_back("end");
    return true;
}
void RecordHeader(const GameHeader& h)
{
    g_applied = h;
    g_events.push_back("apply");
}

// Chunk-pass tags that get RecordChunk. SetUp installs from this list and TearDown removes from
// it, so a tag added here is covered at both ends, but it must be one the table accepts or SetUp
// fails.
const uint32_t kInstalled[] = {Runner_Tag("CODE"), Runner_Tag("FUNC"), Runner_Tag("SCPT"), Runner_Tag("OPTN"),
                               Runner_Tag("LANG"), Runner_Tag("OBJT"), Runner_Tag("TMLN"), Runner_Tag("ROOM"),
                               Runner_Tag("TXTR"), Runner_Tag("SPRT"), Runner_Tag("SOND")};

// Gives a test recording readers, four recording hooks and empty game data. A test that wants
// something missing takes it away after SetUp has run.
class RunnerLoad : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_events.clear();
        g_applied = GameHeader{};
        CommandLine_Clear();
        Runner_ClearGameData();
        RunnerLoadHooks& h = Runner_LoadHooks();
        // Assigning a default-constructed struct first drops hooks left by an earlier test, such
        // as the three that the LoadGame test sets. Only the four below are then filled.
        h = RunnerLoadHooks{};
        h.registerBuiltins = RecordRegistration;
        h.beginChunkPass = RecordBegin;
        h.endChunkPass = RecordEnd;
        h.applyHeader = RecordHeader;
        ASSERT_TRUE(Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("VARI"), RecordChunk));
        ASSERT_TRUE(Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("EXTN"), RecordChunk));
        for (uint32_t tag : kInstalled)
            ASSERT_TRUE(Runner_SetChunkReader(RunnerPass::Chunks, tag, RecordChunk));
    }
    // Also called in mid-test by FreshFile, so it has to work more than once per test and with
    // readers or hooks already removed.
    void TearDown() override
    {
        Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("VARI"), nullptr);
        Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("EXTN"), nullptr);
        for (uint32_t tag : kInstalled)
            Runner_SetChunkReader(RunnerPass::Chunks, tag, nullptr);
        Runner_LoadHooks() = RunnerLoadHooks{};
        Runner_ClearGameData();
        CommandLine_Clear();
        // Some tests turn printing on to see the step lines. Without this the setting would carry
        // over into the next test.
        g_NullOutput.SetPrinting(false);
    }

    // Header and Chunks pass the vector's own storage, not a copy, so a test keeps its vector
    // alive while it reads names and lists back or calls LoadGame.
    bool Header(const std::vector<uint8_t>& f) { return Runner_ReadGameHeader(f.data(), f.size()); }
    bool Chunks(const std::vector<uint8_t>& f) { return Runner_LoadChunks(f.data(), f.size()); }

    // A fresh set-up with one hook taken away (when given) and a file built for it; the log is
    // cleared after building.
    std::vector<uint8_t> FreshFile(const std::function<void()>& unhook,
                                   const std::function<void(Writer&)>& build)
    {
        // Gives each row of a case table the same start as a separate test, so a reader or hook
        // removed by one row is back for the next.
        TearDown();
        SetUp();
        // Has to come after SetUp, which would otherwise install the removed reader or hook again.
        if (unhook) unhook();
        Writer w;
        build(w);
        std::vector<uint8_t> f = w.Finish();
        log.Clear();
        return f;
    }

    // Being a member, it exists before SetUp and until after TearDown. Text from several passes
    // adds up in it until Clear, so tests clear it before they match an exact or repeated message.
    host::LogCollector log;
};

// The header shared by most tests, whose values they rely on: gameId 77, two entries in the room
// order, a speed of 30, and flags 0x3, of which -inawindow removes the lowest bit.
Gen8Header SomeHeader()
{
    Gen8Header h;
    h.projectName = "Proj";
    h.gameId = 77;
    h.optionFlags = 0x3;
    h.roomOrder = {1, 0};
    h.gameSpeed = 30.0f;
    return h;
}

// Makes a four-byte chunk body, mostly used as a lone count. The bytes are copied in the machine's
// own order, like the form size patched in a test below.
std::vector<uint8_t> Word(uint32_t v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}
} // namespace

// Acceptance depends on the pass as well as the tag: OBJT is refused for the header pass and
// accepted for the chunk pass, while GEN8 is refused by both. A tag that neither pass knows, ZZZZ,
// is refused too.
TEST_F(RunnerLoad, TheTablesAcceptReadersOnlyWhereAnotherModuleOwnsTheChunk)
{
    struct Case
    {
        RunnerPass pass;
        const char* tag;
        bool installable;
    } cases[] = {
        {RunnerPass::Header, "VARI", true},  {RunnerPass::Header, "EXTN", true},
        {RunnerPass::Header, "STRG", false}, {RunnerPass::Header, "GEN8", false},
        {RunnerPass::Header, "OBJT", false}, {RunnerPass::Chunks, "OBJT", true},
        {RunnerPass::Chunks, "PSYS", true},  {RunnerPass::Chunks, "GEN8", false},
        {RunnerPass::Chunks, "GLOB", false}, {RunnerPass::Chunks, "NINE", false},
        {RunnerPass::Chunks, "DAFL", false}, {RunnerPass::Chunks, "ZZZZ", false},
    };
    for (const Case& c : cases)
    {
        // Runner_Tag is otherwise given four-letter literals, which are arrays of five chars. The
        // copy turns the pointer from the table into such an array, terminator included.
        char tag[5];
        std::memcpy(tag, c.tag, 5);
        EXPECT_EQ(Runner_SetChunkReader(c.pass, Runner_Tag(tag), RecordChunk), c.installable) << c.tag;
        // PSYS is not in kInstalled, so TearDown would not remove its reader. Taking it out here
        // keeps it from reaching later tests.
        if (c.installable) Runner_SetChunkReader(c.pass, Runner_Tag(tag), nullptr);
    }
}

TEST_F(RunnerLoad, AFormSizeOneByteOffIsRefusedBeforeAnyBuiltinIsRegistered)
{
    Writer w;
    w.GEN8(SomeHeader());
    std::vector<uint8_t> good = w.Finish();
    for (int delta : {-1, 1})
    {
        std::vector<uint8_t> f = good;
        // The right value is the file size less the 8 bytes of the leading tag and size field. For
        // a 100-byte file that is 92, so the loop writes 91 and then 93.
        uint32_t form = static_cast<uint32_t>(f.size() - 8 + delta);
        std::memcpy(&f[4], &form, 4);
        log.Clear();
        g_events.clear();
        EXPECT_FALSE(Header(f));
        // The file does contain a GEN8 chunk, so an empty list shows that the size check comes
        // before the walk over the chunks.
        EXPECT_TRUE(g_events.empty());
        EXPECT_TRUE(log.Contains("Error attempting to load wad file with unexpected size " +
                                 std::to_string(f.size()) + " szFORM " + std::to_string(form)))
            << log.Text();
        EXPECT_FALSE(g_RunnerData.headerRead);

        // The chunk pass refuses the file too, and reads none of it.
        g_events.clear();
        EXPECT_FALSE(Chunks(f));
        // The begin hook runs before the size is checked, and the end hook is not reached after
        // this refusal. An unknown chunk behaves differently: there the end hook still runs.
        EXPECT_EQ(g_events, std::vector<std::string>{"begin"});
        EXPECT_FALSE(g_RunnerData.headerLoaded);
    }
}

TEST_F(RunnerLoad, HeaderPassRegistersTheBuiltinsWhenItReachesTheHeader)
{
    Writer w(17);
    for (const char* s : {"Proj", "a", "b"}) // the pool comes first, so every text is added before it
        w.AddString(s);
    w.STRG();
    // 32 bytes of body are 8 four-byte words, the figure expected in variableWords below.
    w.RawChunk("VARI", std::vector<uint8_t>(32, 0));
    w.GEN8(SomeHeader());
    w.CODE({{"a", {}, {}, 0, std::nullopt, 0}, {"b", {}, {}, 0, std::nullopt, 0}});
    w.RawChunk("EXTN", Word(0));
    w.RawChunk("OBJT", Word(0)); // not a header-pass chunk
    std::vector<uint8_t> f = w.Finish();

    g_NullOutput.SetPrinting(true);
    ASSERT_TRUE(Header(f)) << log.Text();
    // Registration happens at GEN8 and not at the start of the pass, so VARI, placed before the
    // header, is read first and EXTN after it. OBJT leaves no event although the file has one.
    EXPECT_EQ(g_events, (std::vector<std::string>{"VARI:32", "register", "EXTN:4"}));
    EXPECT_TRUE(g_RunnerData.headerRead);
    EXPECT_TRUE(g_RunnerData.newCodeFormats);
    // Still three after GEN8 and CODE were written, because the texts they use were already in the
    // pool.
    EXPECT_EQ(g_RunnerData.stringTable.count, 3u);
    EXPECT_TRUE(g_RunnerData.hasCode);
    EXPECT_EQ(g_RunnerData.codeTable.count, 2u);
    EXPECT_EQ(g_RunnerData.variableWords, 8u);
    EXPECT_EQ(g_GameHeader.gameId, 77u);
    EXPECT_STREQ(g_GameHeader.projectName, "Proj");
    EXPECT_EQ(g_GameHeader.optionFlags, 0x3u);
    EXPECT_FALSE(g_CommandLine.steam);
    // The silent log's steps, in order.
    std::string text = log.Text();
    // Each search starts where the previous step was found, so a step that is logged too early is
    // not found and the assertion fails.
    size_t at = 0;
    for (const char* step :
         {"ID_STRG", "VARI_Load()", "Get Header Information", "InitQFLFunctions", "Code_Load()"})
    {
        size_t found = text.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << text;
        at = found;
    }
}

// Version 14 keeps the old code formats and 15 has the new ones. With -inawindow the stored flags
// lose bit 0, so 0x3 becomes 0x2. Bit 0x1000 turns steam on, as 0x1001 does in the last row.
TEST_F(RunnerLoad, NewCodeFormatsSteamAndInAWindowComeFromTheHeader)
{
    struct Case
    {
        uint8_t version;
        uint32_t flags;
        bool inAWindow;
        bool newFormats;
        uint32_t stored;
        bool steam;
    } cases[] = {
        {14, 0x3, false, false, 0x3, false},
        {15, 0x3, true, true, 0x2, false},
        {17, 0x1001, false, true, 0x1001, true},
    };
    for (const Case& c : cases)
    {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.version));
        // -inawindow is read by both passes; -steam stays off until the header sets it.
        auto commandLine = [&]
        {
            // Clearing also resets steam, so when it is seen on after the chunk pass, that pass
            // must have set it again from the header.
            CommandLine_Clear();
            if (c.inAWindow) CommandLine_ParseTokens({"-inawindow"});
        };
        commandLine();
        Writer w(c.version);
        Gen8Header h = SomeHeader();
        h.optionFlags = c.flags;
        w.GEN8(h);
        std::vector<uint8_t> f = w.Finish();
        ASSERT_TRUE(Header(f));
        EXPECT_EQ(g_RunnerData.newCodeFormats, c.newFormats);
        EXPECT_EQ(g_GameHeader.optionFlags, c.stored);
        EXPECT_EQ(g_CommandLine.steam, c.steam);
        // The chunk pass reads the header again with the same result.
        Runner_SetGameHeader(GameHeader{});
        commandLine();
        ASSERT_TRUE(Chunks(f)) << log.Text();
        EXPECT_EQ(g_GameHeader.optionFlags, c.stored);
        // The hook receives the flags after the -inawindow change, not the raw value from the
        // file.
        EXPECT_EQ(g_applied.optionFlags, c.stored);
        EXPECT_EQ(g_CommandLine.steam, c.steam);
    }
}

// Two kinds of failure are told apart by the events. Damaged data or a refusing reader stops the
// walk at once, while a missing reader or hook lets it go on and makes the pass return false at
// the end.
TEST_F(RunnerLoad, HeaderPassFailuresAndMissingWork)
{
    struct Case
    {
        const char* what;
        // Plain function pointers are enough because the lambdas in the table capture nothing.
        void (*build)(Writer&);
        void (*unhook)();
        const char* message;
        std::vector<std::string> events; // what ran before the pass gave up
    } cases[] = {
        {"a second header chunk",
         [](Writer& w)
         {
             // The first header is taken normally, so "register" appears once and the second GEN8
             // stops the pass before registering again.
             w.GEN8(SomeHeader());
             w.GEN8(SomeHeader());
         },
         nullptr,
         "a second header chunk GEN8",
         {"register"}},
        {"a string table that does not fit",
         [](Writer& w) { w.RawChunk("STRG", Word(5)); },
         nullptr,
         "count 5 does not fit",
         {}},
        {"a truncated header",
         [](Writer& w) { w.RawChunk("GEN8", std::vector<uint8_t>(40, 0)); },
         nullptr,
         "lies outside its 40-byte body",
         {}},
        {"a reader that refuses its chunk",
         [](Writer& w)
         {
             // VARI stands before the header, so its refusal ends the pass with no registration
             // and the event list stays empty.
             w.RawChunk("VARI", Word(1));
             w.GEN8(SomeHeader());
         },
         [] { Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("VARI"), RefuseChunk); },
         "Error in game data file: refused by its reader",
         {}},
        {"no variable reader",
         [](Writer& w)
         {
             // Same layout as the refusing case, but here nothing reads VARI. The walk still
             // reaches GEN8, which is why "register" is expected although the pass fails.
             w.RawChunk("VARI", Word(1));
             w.GEN8(SomeHeader());
         },
         [] { Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("VARI"), nullptr); },
         "Chunk VARI:4 cannot be read: VARI_Load is not part of this build",
         {"register"}},
        {"no registration",
         [](Writer& w)
         {
             // EXTN follows the header to show that the walk continues past the missing
             // registration: "EXTN:4" is recorded and the result is still false.
             w.GEN8(SomeHeader());
             w.RawChunk("EXTN", Word(0));
         },
         [] { Runner_LoadHooks().registerBuiltins = nullptr; },
         "InitQFLFunctions: the built-in function table is not part of this build",
         {"EXTN:4"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> f = FreshFile(c.unhook, c.build);
        EXPECT_FALSE(Header(f));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(g_events, c.events);
    }
}

TEST_F(RunnerLoad, ChunkPassHandsEveryChunkToItsReader)
{
    Writer w(17);
    w.GEN8(SomeHeader());
    w.RawChunk("STRG", Word(0)); // read by the header pass only
    w.RawChunk("VARI", Word(0));
    w.RawChunk("EXTN", Word(0));
    w.RawChunk("CODE", Word(0));
    w.RawChunk("OBJT", std::vector<uint8_t>(12, 0));
    w.RawChunk("DAFL", std::vector<uint8_t>(3, 1));
    w.RawChunk("STAT", Word(0));
    w.RawChunk("NINE", Word(0));
    w.RawChunk("SOND", Word(0));
    w.RawChunk("ZERO", {}); // size 0: not dispatched at all
    std::vector<uint8_t> f = w.Finish();

    g_NullOutput.SetPrinting(true);
    ASSERT_TRUE(Chunks(f)) << log.Text();
    // "apply" comes from GEN8. STRG, VARI, EXTN, DAFL, STAT and NINE leave no event: the chunk
    // pass knows these tags but calls no recording reader for them.
    EXPECT_EQ(g_events, (std::vector<std::string>{"begin", "apply", "CODE:4", "OBJT:12", "SOND:4", "end"}));
    EXPECT_TRUE(log.Contains("Nine-slice resource type not handled yet"));
    // The size is shown in bytes and in megabytes, and 12 bytes round to 0.00.
    EXPECT_TRUE(log.Contains("Process Chunk: OBJT   12  (0.00MB)")) << log.Text();
    EXPECT_FALSE(log.Contains("ZERO"));
    // Chunks that are skipped or only noted must not be reported as unknown, since an unknown
    // chunk makes the pass fail.
    EXPECT_FALSE(log.Contains("unknown"));
    EXPECT_TRUE(g_RunnerData.headerLoaded);
}

TEST_F(RunnerLoad, AnUnknownChunkFailsTheChunkPassButTheWalkGoesOn)
{
    for (const char* tag : {"ZZZZ", "GEN7", "GENL"})
    {
        SCOPED_TRACE(tag);
        // This loop does not go through FreshFile, so the events of the previous tag have to be
        // dropped by hand.
        g_events.clear();
        Writer w;
        w.RawChunk(tag, std::vector<uint8_t>(6, 0));
        w.QFEN({3, 4});
        std::vector<uint8_t> f = w.Finish();
        log.Clear();
        EXPECT_FALSE(Chunks(f));
        EXPECT_TRUE(log.Contains(std::string("unknown Chunk ") + tag + ":6")) << log.Text();
        EXPECT_EQ(g_RunnerData.gameEndList.count, 2u); // read after the unknown chunk
        EXPECT_EQ(g_RunnerData.gameEndList.At(1), 4u);
        // The end hook runs even though an unknown chunk has already decided that the pass returns
        // false.
        EXPECT_EQ(g_events, (std::vector<std::string>{"begin", "end"}));
    }
    // GEN7 is a header chunk in the header pass.
    Writer g(12);
    datafile::ChunkInfo info = g.GEN8(SomeHeader());
    std::vector<uint8_t> f = g.Finish();
    // Only the four tag bytes are replaced. Size and body stay as GEN8 wrote them, so the header
    // pass reads the same contents under the other name.
    std::memcpy(&f[info.headerOffset], "GEN7", 4);
    g_events.clear();
    EXPECT_TRUE(Header(f));
    EXPECT_EQ(g_GameHeader.version, 12);
    EXPECT_EQ(g_events, std::vector<std::string>{"register"});
}

TEST_F(RunnerLoad, ChunkPassListsAndFeatures)
{
    Writer w;
    w.GLOB({5, 6, 7});
    w.QFEN({8});
    w.FEAT({"alpha", "beta"});
    // Written field by field: a count of 2, then the two values that texturePageItems must return.
    w.BeginChunk("TPAG");
    w.U32(2);
    w.U32(100);
    w.U32(200);
    w.EndChunk();
    std::vector<uint8_t> f = w.Finish();
    ASSERT_TRUE(Chunks(f)) << log.Text();
    EXPECT_EQ(g_RunnerData.globalInitList.count, 3u);
    EXPECT_EQ(g_RunnerData.globalInitList.At(2), 7u);
    EXPECT_EQ(g_RunnerData.gameEndList.count, 1u);
    ASSERT_EQ(g_RunnerData.features.size(), 2u);
    EXPECT_STREQ(g_RunnerData.features[1], "beta");
    EXPECT_EQ(g_RunnerData.texturePageItems.count, 2u);
    EXPECT_EQ(g_RunnerData.texturePageItems.At(1), 200u);
    // A second pass starts from empty lists.
    Writer empty;
    std::vector<uint8_t> e = empty.Finish();
    // A file without any chunk still loads, and the lists from the first file are gone afterwards,
    // so they are emptied by the pass itself and not by the chunk that fills them.
    ASSERT_TRUE(Chunks(e));
    EXPECT_EQ(g_RunnerData.globalInitList.count, 0u);
    EXPECT_TRUE(g_RunnerData.features.empty());
}

TEST_F(RunnerLoad, ChunkPassFailures)
{
    // The oversized numbers are picked for their edges. A count of 0x80000000 times 4 bytes is 0
    // in 32 bits, so a check multiplied in that width would let it through. The truncated GLOB
    // declares 100 bytes but has 4.
    struct Case
    {
        const char* what;
        void (*build)(Writer&);
        void (*unhook)();
        const char* message;
    } cases[] = {
        {"a feature name outside the file",
         [](Writer& w)
         {
             w.BeginChunk("FEAT");
             w.U32(1);
             // 0xFFFFFFF0 is the 4294967280 named in the expected message, far past the end of the
             // small file.
             w.U32(0xFFFFFFF0);
             w.EndChunk();
         },
         nullptr, "string reference 4294967280"},
        {"a game-end count past the body", [](Writer& w) { w.RawChunk("QFEN", Word(0x80000000)); }, nullptr,
         "count 2147483648 does not fit"},
        {"an empty global-init body", [](Writer& w) { w.RawChunk("GLOB", std::vector<uint8_t>(3, 0)); },
         nullptr, "no room for its count"},
        {"a truncated chunk", [](Writer& w) { w.RawChunk("GLOB", Word(0), 100); }, nullptr,
         "body size 100 exceeds the 4 bytes left"},
        {"a reader that refuses its chunk", [](Writer& w) { w.RawChunk("OBJT", Word(0)); },
         [] { Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("OBJT"), RefuseChunk); },
         "Error in game data file: refused by its reader"},
        {"no reader for a chunk", [](Writer& w) { w.RawChunk("OBJT", Word(0)); },
         [] { Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("OBJT"), nullptr); },
         "Chunk OBJT:4 cannot be read: OBJT_Load is not part of this build"},
        {"no room module for the header", [](Writer& w) { w.GEN8(SomeHeader()); },
         [] { Runner_LoadHooks().applyHeader = nullptr; },
         "GEN8_Load: the room module that takes the header's values is not part of this build"},
        {"no asset tables", [](Writer&) {}, [] { Runner_LoadHooks().beginChunkPass = nullptr; },
         "the asset tables and the global object are not part of this build"},
        {"no binding of the compiled game", [](Writer&) {}, [] { Runner_LoadHooks().endChunkPass = nullptr; },
         "the binding of the compiled game is not part of this build"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> f = FreshFile(c.unhook, c.build);
        EXPECT_FALSE(Chunks(f));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
    // No buffer at all is an ordinary failure that returns false.
    EXPECT_FALSE(Runner_LoadChunks(nullptr, 0));
}

TEST_F(RunnerLoad, TheGameSpeedSetsTheFrameRateFromVersion14)
{
    for (uint8_t version : {uint8_t(13), uint8_t(14)})
    {
        SCOPED_TRACE(static_cast<int>(version));
        // Resets the target so that version 13 is seen to leave it at 0.0. Frame-rate state is not
        // part of what the fixture clears.
        g_FrameRate.Init(0);
        Writer w(version);
        w.GEN8(SomeHeader());
        std::vector<uint8_t> f = w.Finish();
        ASSERT_TRUE(Chunks(f)) << log.Text();
        EXPECT_EQ(g_FrameRate.target.load(), version >= 14 ? 30.0 : 0.0);
        EXPECT_EQ(g_applied.roomOrder.count, 2u);
        EXPECT_EQ(g_applied.hasGameSpeed, version >= 14);
    }
    // Version 14 left a target of 30 behind, which later tests in the same process would otherwise
    // see.
    g_FrameRate.Init(0);
}

TEST_F(RunnerLoad, LoadGameFailsWhenTheChunkPassFails)
{
    int order = 0, initAt = 0, prepareAt = 0, startAt = 0;
    // The hook lambdas capture nothing, so they reach the counters through static pointers. The
    // pointers are set again on each run because the locals they point to last only for that run.
    static int* s_order;
    static int *s_init, *s_prepare, *s_start;
    s_order = &order;
    s_init = &initAt;
    s_prepare = &prepareAt;
    s_start = &startAt;
    RunnerLoadHooks& h = Runner_LoadHooks();
    // Each hook stores the incremented counter, so the first to run gets 1, the second 2, and a
    // value of 0 means the hook never ran.
    h.variableGlobalInit = [] { *s_init = ++*s_order; };
    h.prepareGame = []
    {
        *s_prepare = ++*s_order;
        return true;
    };
    h.runStart = [] { *s_start = ++*s_order; };

    Writer bad;
    bad.RawChunk("ZZZZ", Word(0));
    std::vector<uint8_t> f = bad.Finish();
    // The header pass accepts this file because it passes over ZZZZ. The failure below therefore
    // comes from the chunk pass inside LoadGame.
    ASSERT_TRUE(Header(f));
    EXPECT_FALSE(LoadGame());
    EXPECT_TRUE(log.Contains("unknown Chunk ZZZZ:4"));
    EXPECT_TRUE(log.Contains("Failed to load the game"));
    EXPECT_EQ(order, 0);

    Writer good;
    good.GEN8(SomeHeader());
    std::vector<uint8_t> g = good.Finish();
    // LoadGame takes no file argument and works on what the header pass was last given, so this
    // call has to come first and g has to stay alive.
    ASSERT_TRUE(Header(g));
    log.Clear();
    EXPECT_TRUE(LoadGame()) << log.Text();
    EXPECT_EQ(initAt, 1);
    EXPECT_EQ(prepareAt, 2);
    EXPECT_EQ(startAt, 3);
    // An exact match: apart from these three steps, a successful load writes nothing to the log
    // here.
    EXPECT_EQ(log.Text(), "Variable_Global_Init()\nPrepareGame()\nRun_Start\n");

    // The other two hooks stay in place, so a missing runStart alone is enough to make LoadGame
    // return false.
    h.runStart = nullptr;
    log.Clear();
    EXPECT_FALSE(LoadGame());
    EXPECT_TRUE(log.Contains("not part of this build")) << log.Text();
}
