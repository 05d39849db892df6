// The game options: OPTN chunks made by the data-file writer, read directly and through the chunk
// pass; the options.ini switches of section "iOS" from the bundle and from the save area; the
// embedded resource block.
#include <gtest/gtest.h>

#include "Code/Code_Call.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Debug/Debug_Overlay.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Error.h"
#include "DataFile/DataFileWriter.h"
#include "IO/IniFile.h"
#include "Language/Language.h"
#include "Option/Embedded.h"
#include "Graphics/Graphics_Window.h"
#include "Option/Option.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"
#include "TempDir.h"
#include "host/Folders.h"
#include "host/Log.h"

using datafile::OptionsChunk;
using datafile::Writer;

namespace
{
// The file and its first chunk with the tag.
struct Image
{
    // The buffer is a member because file is set up from its pointer and size, and chunk from
    // file. Keeping the three in one object lets a test go on using the chunk for as long as the
    // Image lives.
    std::vector<uint8_t> bytes;
    DataFile file;
    DataChunk chunk;

    // Walks the chunks in file order and stops at the first whose four tag bytes match, leaving it
    // in chunk. A missing tag is recorded with ADD_FAILURE because gtest's ASSERT macros cannot be
    // used in a constructor, so the test body still runs after such a failure.
    explicit Image(std::vector<uint8_t> b, const char* tag = "OPTN") : bytes(std::move(b))
    {
        // The walk has to run over the member and not a temporary: the tests read file.Error()
        // after OPTN_Load(chunk), so a load error is reported through the file that the chunk came
        // from.
        file = DataFile(bytes.data(), bytes.size());
        DataChunkWalk walk(file);
        while (walk.Next(&chunk))
            if (std::memcmp(chunk.TagText().text, tag, 4) == 0) return;
        ADD_FAILURE() << "no chunk " << tag;
    }
};

// Builds a complete data file whose only requested chunk is OPTN. Tests that need to damage the
// bytes use a Writer of their own, since patching has to happen before Finish.
std::vector<uint8_t> OptionsFile(const OptionsChunk& o)
{
    Writer w;
    w.OPTN(o);
    return w.Finish();
}

class Options : public ::testing::Test
{
  protected:
    // The command line is cleared first because Option_Init takes values from it: a leftover
    // "-sleepmargin 3" would make the starting sleep margin 3 in place of the default.
    void SetUp() override
    {
        CommandLine_Clear();
        Option_Init();
    }
    void TearDown() override
    {
        CommandLine_Clear();
        Option_Init();
        // This has to come after Option_Init, which turns copy-on-write off. The array and
        // number-parsing switches are globals outside g_GameOptions, so they are set here for
        // whatever test runs next.
        Array_SetCopyOnWrite(true);
        Code_SetStrictNumberParsing(true);
        Option_ClearIOSOptions();
    }
    host::LogCollector log;
};
} // namespace

TEST_F(Options, ConstantsSetTheDrawColourSleepMarginAndVersionAndTheRestAreKept)
{
    OptionsChunk o;
    o.windowColour = 0x102030;
    // The "@@" names are mixed with plain ones on purpose. Those with a meaning set a field and
    // leave the table, while LEVEL_NAME and SPEED stay in it in their original order, although
    // settings stood before, between and after them.
    o.constants = {{"@@VersionMajor", "2"},    {"@@DrawColour", "0xFF0000"},
                   {"LEVEL_NAME", "meadow"},   {"@@SleepMargin", "4"},
                   {"@@VersionMinor", "7"},    {"@@VersionBuild", "31"},
                   {"@@VersionRevision", "9"}, {"SPEED", "12"}};
    Image f(OptionsFile(o));
    ASSERT_TRUE(OPTN_Load(f.chunk)) << f.file.Error();

    EXPECT_EQ(g_GameOptions.drawColour, 0xFF0000u);
    EXPECT_EQ(g_GameOptions.currentDrawColour, 0xFF0000u);
    EXPECT_EQ(g_GameOptions.sleepMargin, 4);
    EXPECT_EQ(g_GameOptions.windowColour, 0x102030u);
    EXPECT_EQ(GR_Window_GetColour(), 0x102030u) << "handed to the window";
    // The version array is ordered major, minor, build, revision, and each part is found by its
    // name, with other constants in between.
    EXPECT_EQ(std::vector<int32_t>(g_GameOptions.version, g_GameOptions.version + 4),
              (std::vector<int32_t>{2, 7, 31, 9}));
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(g_GameOptions.constants, (std::vector<Pair>{{"LEVEL_NAME", "meadow"}, {"SPEED", "12"}}));

    // The two settings take their places off the table; the decimal form of the colour reads too.
    o.constants = {{"A", "1"}, {"@@SleepMargin", "2"}, {"B", "x"}};
    // No Option_Init comes between these loads, so a size of 2 also shows that a load replaces the
    // constants of the one before; appending would give 4.
    Image g(OptionsFile(o));
    ASSERT_TRUE(OPTN_Load(g.chunk));
    EXPECT_EQ(g_GameOptions.constants.size(), 2u);
    // Three entries less one setting leave 2. The capacity is checked besides the size because
    // room reserved for the whole table would show up here as 3.
    EXPECT_EQ(g_GameOptions.constants.capacity(), 2u);
    o.constants = {{"@@DrawColour", "255"}};
    Image h(OptionsFile(o));
    ASSERT_TRUE(OPTN_Load(h.chunk));
    EXPECT_EQ(g_GameOptions.drawColour, 255u);
    // A table holding nothing but a setting ends up empty, with no blank entry left in the
    // setting's place.
    EXPECT_TRUE(g_GameOptions.constants.empty());

    // The next chunk pass starts from the defaults.
    Option_Init();
    EXPECT_EQ(g_GameOptions.sleepMargin, OPTION_DEFAULT_SLEEP_MARGIN);
    EXPECT_EQ(g_GameOptions.windowColour, OPTION_DEFAULT_WINDOW_COLOUR);
    EXPECT_TRUE(g_GameOptions.constants.empty());
    CommandLine_ParseTokens({"-sleepmargin", "3"});
    Option_Init();
    EXPECT_EQ(g_GameOptions.sleepMargin, 3); // the switch survives the reset
}

// Each row goes the whole way: switches, reset, a chunk with the flags, then the globals that the
// flags end up in. Four flags work in reverse: OPTION_LOOSE_NUMBERS, OPTION_METHOD_CALL,
// OPTION_NO_AUDIO_ERRORS and OPTION_NO_JSON_TRAILING_CHECK turn a behaviour off, which is why the
// row with flags 0 expects those four to be true.
TEST_F(Options, FlagsReachTheModulesThatHoldThem)
{
    struct Case
    {
        uint64_t flags;
        // Switches that override the chunk: -inawindow wins over OPTION_FULLSCREEN, as the third
        // row shows, and -wallpaper takes OPTION_WALLPAPER_BIT out of the kept bits, as the last
        // row shows.
        bool inAWindow, wallpaper;
        bool fullscreen, cursor, copyOnWrite, strict, methodSelf, audioThrow, json, wholePixel;
        // The flag bits that are stored without being turned into a field. The fifth row sets bit
        // 2 as well and still expects exactly OPTION_KEPT_BITS.
        uint64_t kept;
    } cases[] = {
        {0, false, false, false, false, false, true, true, true, true, false, 0},
        {OPTION_FULLSCREEN | OPTION_CURSOR | OPTION_COPY_ON_WRITE | OPTION_WHOLE_PIXEL, false, false, true,
         true, true, true, true, true, true, true, 0},
        {OPTION_FULLSCREEN, true, false, false, false, false, true, true, true, true, false, 0},
        {OPTION_LOOSE_NUMBERS | OPTION_METHOD_CALL | OPTION_NO_AUDIO_ERRORS | OPTION_NO_JSON_TRAILING_CHECK,
         false, false, false, false, false, false, false, false, false, false, 0},
        {OPTION_KEPT_BITS | (1ull << 2), false, false, false, false, false, true, true, true, true, false,
         OPTION_KEPT_BITS},
        {OPTION_KEPT_BITS, false, true, false, false, false, true, true, true, true, false,
         OPTION_KEPT_BITS & ~OPTION_WALLPAPER_BIT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        std::vector<std::string> switches;
        if (c.inAWindow) switches.push_back("-inawindow");
        if (c.wallpaper) switches.push_back("-wallpaper");
        // Cleared for each row, or the switches of an earlier row would still be in force. The new
        // ones are parsed before both the reset and the load, so that either can take them into
        // account.
        CommandLine_Clear();
        CommandLine_ParseTokens(switches);
        Option_Init();
        // Confirms that the reset turned copy-on-write off, so a true value further down can only
        // come from this row's chunk and not from the row before.
        EXPECT_FALSE(g_ArrayCopyOnWrite);
        OptionsChunk o;
        o.flags = c.flags;
        Image f(OptionsFile(o));
        ASSERT_TRUE(OPTN_Load(f.chunk));
        EXPECT_EQ(g_GameOptions.fullscreen, c.fullscreen);
        EXPECT_EQ(g_GameOptions.cursor, c.cursor);
        EXPECT_EQ(g_ArrayCopyOnWrite, c.copyOnWrite);
        EXPECT_EQ(g_StrictNumberParsing, c.strict);
        EXPECT_EQ(g_GameOptions.methodCallOtherIsSelf, c.methodSelf);
        // One flag lands in two places, the options struct and the global of the call code, and
        // the two have to agree.
        EXPECT_EQ(g_MethodCallOption, c.methodSelf);
        EXPECT_EQ(g_GameOptions.audioErrorsThrow, c.audioThrow);
        EXPECT_EQ(g_GameOptions.jsonTrailingCheck, c.json);
        EXPECT_EQ(g_GameOptions.wholePixelCollisions, c.wholePixel);
        EXPECT_EQ(g_GameOptions.keptBits, c.kept);
    }
}

TEST_F(Options, OldFormatUnknownVersionAndDamagedChunks)
{
    // The old format is accepted and changes nothing.
    OptionsChunk old;
    old.oldFormat = true;
    old.oldBody = {1, 2, 3, 4, 5, 6, 7, 8};
    Image f(OptionsFile(old));
    EXPECT_TRUE(OPTN_Load(f.chunk));
    // The cursor is on after Option_Init, whereas a new-format chunk with flags 0 turns it off. It
    // still being on shows that the old body was not read as flags.
    EXPECT_TRUE(g_GameOptions.cursor);

    struct Case
    {
        const char* what;
        uint32_t version;
        // 0x20000001 is 536870913. At eight bytes an entry the table would take 0x100000008 bytes,
        // which is 8 when cut to 32 bits and would look like one entry that fits, so the size
        // check must not wrap.
        uint32_t patchedCount; // 0: as written
        const char* error;
    } cases[] = {
        {"unknown version", 3, 0, "format version 3"},
        {"count past the body", 2, 3, "3 constants do not fit"},
        {"count that overflows", 2, 0x20000001, "536870913 constants do not fit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Option_Init();
        OptionsChunk o;
        o.version = c.version;
        o.flags = OPTION_COPY_ON_WRITE;
        o.constants = {{"@@DrawColour", "0xFF0000"}, {"K", "V"}};
        Writer w;
        datafile::ChunkInfo info = w.OPTN(o);
        // The constant count lies 60 bytes into the chunk body. The writer stores the true count
        // of 2, so a wrong one has to be patched in, and before Finish hands out the bytes.
        if (c.patchedCount != 0) w.PatchU32(info.bodyOffset + 60, c.patchedCount);
        Image bad(w.Finish());
        EXPECT_FALSE(OPTN_Load(bad.chunk));
        EXPECT_NE(bad.file.Error().find(c.error), std::string::npos) << bad.file.Error();
        // Nothing was applied.
        EXPECT_EQ(g_GameOptions.drawColour, 0u);
        // The chunk asks for copy-on-write and a draw colour, so finding both unset shows that the
        // format version and the table size are checked before anything is applied.
        EXPECT_FALSE(g_ArrayCopyOnWrite);
        EXPECT_TRUE(g_GameOptions.constants.empty());
    }

    // A body cut before the count.
    Writer w;
    // Eight bytes of body end long before offset 60, where the count would be read, so the loader
    // must check the length before it reads the count.
    w.RawChunk("OPTN", std::vector<uint8_t>{0, 0, 0, 0x80, 2, 0, 0, 0});
    Image cut(w.Finish());
    EXPECT_FALSE(OPTN_Load(cut.chunk));
}

TEST_F(Options, TheChunkPassReadsOptionsAndLanguagesThroughTheInstalledReaders)
{
    ASSERT_TRUE(Option_InstallChunkReader());
    ASSERT_TRUE(Language_InstallChunkReader());
    RunnerLoadHooks& h = Runner_LoadHooks();
    // The pass begins by resetting the options through this hook, so the draw colour checked below
    // comes from the OPTN chunk of this file.
    h.beginChunkPass = []
    {
        Option_Init();
        return true;
    };
    h.endChunkPass = [] { return true; };

    datafile::GameFile game;
    OptionsChunk o;
    o.constants = {{"@@DrawColour", "0xFF0000"}};
    game.options = o;
    game.languages = datafile::LanguageChunk{0, {"greeting"}, {{"English", "GB", {"Hello"}}}};
    std::vector<uint8_t> bytes = datafile::Build(game);
    EXPECT_TRUE(Runner_LoadChunks(bytes.data(), bytes.size())) << log.Text();
    EXPECT_EQ(g_GameOptions.drawColour, 0xFF0000u);
    // An ASSERT, because the next line goes through the pointer that Language_Get(0) returns.
    ASSERT_EQ(Language_GetCount(), 1);
    EXPECT_STREQ(Language_Get(0)->texts[0], "Hello");

    // The hooks, the two readers and the loaded game data are global and would otherwise stay in
    // force for later tests.
    h = RunnerLoadHooks{};
    Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("OPTN"), nullptr);
    Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("LANG"), nullptr);
    Runner_ClearGameData();
}

// --- options.ini -------------------------------------------------------------------------------

namespace
{
class OptionsIni : public Options
{
  protected:
    void SetUp() override
    {
        Options::SetUp();
        // The base SetUp resets the game options but not the iOS ones. They need clearing here
        // because a missing orientation key keeps its previous value, which could come from
        // another test.
        Option_ClearIOSOptions();
        std::filesystem::create_directories(dir.File("bundle/games"));
        std::filesystem::create_directories(dir.File("save/games"));
        host::Folders_Set(host::Folder::Bundle, dir.File("bundle"));
        host::Folders_Set(host::Folder::Save, dir.File("save"));
    }
    void TearDown() override
    {
        // The folders are global while dir is destroyed with the fixture, after TearDown, so they
        // must stop naming the temporary directory before it goes.
        host::Folders_Set(host::Folder::Bundle, "");
        host::Folders_Set(host::Folder::Save, "");
        Options::TearDown();
    }
    // Writes text to a file below the temporary directory, replacing what was there, and returns
    // its full path. The stream is a temporary, so the file is flushed and closed before the
    // caller opens it. The directory must already exist, because ofstream does not create one;
    // SetUp makes the two that are used.
    std::string Write(const std::string& relative, const std::string& text)
    {
        std::string path = dir.File(relative);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    TempDir dir;
};
} // namespace

TEST_F(OptionsIni, KeysOfSectionIOSAreRead)
{
    // The half-texture key appears only under [tvOS], so its check below shows that this section
    // is read as well. SplashTime=3 there competes with iosSplashTime=2; the result is held in
    // microseconds, hence 2000000.
    std::string path = Write("bundle/games/options.ini", "[tvOS]\nSplashTime=3\nhalfipad1Textures=-1\n"
                                                         "[iOS]\niosSplashTime=2\niosHomeIndicatorDefer=1\n"
                                                         "BroadcastEnabled=True\nOrientLandscape=True\n"
                                                         "OrientPortrait=2\nOrientLandscapeFlipped=false\n"
                                                         "Debug=1\nTrace=1\n"
                                                         "[IPAD_OPTIONS]\nCLICK_ON_TAP=1\n");
    IniFile file(path.c_str(), false);
    Runner_ReadIOSOptions(&file);
    // A reference to the global, so the checks after the second and third reads see the updated
    // values.
    const IOSOptions& s = g_IOSOptions;
    EXPECT_TRUE(s.halfTexturesRequested);
    EXPECT_EQ(s.splashTime, 2000000); // the iOS key wins
    EXPECT_TRUE(s.homeIndicatorDefer);
    EXPECT_TRUE(s.broadcastEnabled);
    EXPECT_TRUE(s.landscape);
    EXPECT_TRUE(s.portrait);          // "2" reads as a non-zero number
    EXPECT_FALSE(s.landscapeFlipped); // "false" is not "False", and reads as 0
    EXPECT_FALSE(s.portraitFlipped);  // missing: the previous value
    EXPECT_TRUE(g_CommandLine.debug);
    EXPECT_EQ(g_DebugFlags, COMMANDLINE_DEBUG_OVERLAY_FLAGS);
    EXPECT_TRUE(g_CommandLine.physicsAssertHook);
    EXPECT_TRUE(g_CommandLine.trace);
    ASSERT_NE(file.GetKey("IPAD_OPTIONS", "CLICK_ON_TAP"), nullptr);

    // A second file: missing orientation keys keep their values, 0 turns the switches off, any
    // broadcast text but "True" turns broadcasting off, and the splash time falls back to 0.5 s.
    path = Write("bundle/games/options.ini", "[iOS]\nOrientPortraitFlipped=1\nBroadcastEnabled=true\n"
                                             "Debug=0\nTrace=0\n");
    IniFile second(path.c_str(), false);
    Runner_ReadIOSOptions(&second);
    EXPECT_TRUE(s.landscape);
    EXPECT_TRUE(s.portraitFlipped);
    EXPECT_FALSE(s.broadcastEnabled);
    EXPECT_EQ(s.splashTime, 500000);
    EXPECT_FALSE(g_CommandLine.debug);
    EXPECT_FALSE(g_CommandLine.trace);

    // No file: nothing changes.
    Runner_ReadIOSOptions(nullptr);
    EXPECT_TRUE(s.portraitFlipped);
}

TEST_F(OptionsIni, DebugAndTraceComeFromTheBundleOnly)
{
    const std::string text = "[iOS]\nOrientPortrait=1\nDebug=1\nTrace=1\n";
    std::string save = Write("save/games/options.ini", text);
    // The link's own path lies in the bundle and only following it leads to the save area, so
    // comparing the text of the path is not enough. The same goes for the "bundle/.." case, which
    // starts with the bundle's path.
    std::filesystem::create_symlink(save, dir.File("bundle/games/linked.ini"));
    const std::string cases[] = {
        save,                                         // the save area itself
        dir.File("bundle/../save/games/options.ini"), // a path that only looks like the bundle's
        dir.File("bundle/games/linked.ini"),          // a link from the bundle into the save area
        "games/options.ini",                          // a relative name: the save area's copy wins
    };
    for (const std::string& path : cases)
    {
        SCOPED_TRACE(path);
        CommandLine_Clear();
        // Resets the portrait switch for each path, so that finding it on further down proves that
        // this very file was opened and read; the two checks for false would also pass if nothing
        // had been read.
        Option_ClearIOSOptions();
        log.Clear();
        IniFile file(path.c_str(), false);
        Runner_ReadIOSOptions(&file);
        EXPECT_TRUE(g_IOSOptions.portrait); // the other keys are read
        EXPECT_FALSE(g_CommandLine.debug);
        EXPECT_FALSE(g_CommandLine.trace);
        EXPECT_TRUE(log.Contains("Debug and Trace keys are ignored")) << log.Text();
    }

    // The bundle's own copy (when the save area has none) does turn them on.
    std::filesystem::remove(save);
    // With the save area's copy gone, the same relative name now falls through to the bundle. The
    // text is identical to before, so only the place of the file decides whether Debug and Trace
    // count.
    Write("bundle/games/options.ini", text);
    IniFile bundle("games/options.ini", false);
    Runner_ReadIOSOptions(&bundle);
    EXPECT_TRUE(g_CommandLine.debug);
    EXPECT_TRUE(g_CommandLine.trace);
}

// --- embedded resource block -------------------------------------------------------------------

namespace
{
// Lays out a resource block: a 32-bit count, then one pair of size and offset per image, eight
// bytes each, with offsets counted from the start of the block. The image bytes stay zero. The
// size must be at least 4 + 8 * entries, because the table is copied in without a check.
std::vector<uint8_t> Block(const std::vector<std::pair<uint32_t, uint32_t>>& entries, size_t size)
{
    std::vector<uint8_t> b(size);
    uint32_t n = static_cast<uint32_t>(entries.size());
    std::memcpy(b.data(), &n, 4);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        std::memcpy(b.data() + 4 + 8 * i, &entries[i].first, 4);
        std::memcpy(b.data() + 8 + 8 * i, &entries[i].second, 4);
    }
    return b;
}
} // namespace

TEST(Embedded, ImagesAndMembershipCoverTheWholeBlock)
{
    host::LogCollector log;
    // Two images of 8 and 4 bytes after the 20-byte table.
    std::vector<uint8_t> block = Block({{8, 20}, {4, 28}}, 32);
    ASSERT_TRUE(Embedded_Init(block.data(), block.size()));
    EXPECT_EQ(Embedded_GetCount(), 2);
    const uint8_t* data;
    uint32_t size;
    ASSERT_TRUE(Embedded_GetImage(1, &data, &size));
    EXPECT_EQ(data, block.data() + 28);
    EXPECT_EQ(size, 4u);
    EXPECT_FALSE(Embedded_GetImage(2, &data, &size));
    EXPECT_FALSE(Embedded_GetImage(-1, &data, &size));
    // The last image's bytes lie beyond start + sum of sizes, and still belong to the block.
    EXPECT_TRUE(Embedded_Contains(block.data()));
    // Offset 31 is the last byte of the second image, which covers 28 to 31. The sizes add up to
    // only 12, so a limit made from them would wrongly leave this byte out.
    EXPECT_TRUE(Embedded_Contains(block.data() + 31));
    EXPECT_FALSE(Embedded_Contains(block.data() + 32));
    EXPECT_FALSE(Embedded_Contains(&size));

    struct Case
    {
        const char* what;
        // Three bytes cannot hold the count. A one-entry table fills all 12 bytes, so its one-byte
        // image would end at 13. An image of 8 bytes at 28 ends at 36, past 32. The last offset
        // plus 8 is 4 in 32 bits, which would pass a check that wraps.
        std::vector<uint8_t> block;
    } bad[] = {
        {"no table", std::vector<uint8_t>(3)},
        {"count past the end", Block({{1, 12}}, 12)},
        {"image past the end", Block({{8, 20}, {8, 28}}, 32)},
        {"offset that wraps", Block({{8, 0xFFFFFFFC}}, 32)},
    };
    for (Case& c : bad)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Embedded_Init(c.block.data(), c.block.size()));
        EXPECT_EQ(Embedded_GetCount(), 0);
        // The first block was accepted earlier, so this shows that a failed init also drops the
        // block installed before it and does not keep serving the old one.
        EXPECT_FALSE(Embedded_Contains(block.data()));
    }
    std::vector<uint8_t> patched = Block({{1, 12}}, 12);
    // 0x40000000 entries of eight bytes make 0x200000000, which is 0 in 32 bits. A wrapped table
    // size would come to just the 4 bytes of the count and seem to fit the 12-byte block.
    uint32_t count = 0x40000000;
    std::memcpy(patched.data(), &count, 4);
    EXPECT_FALSE(Embedded_Init(patched.data(), patched.size()));
}
