// The GEN8 header record, parsed by version from headers the writer made.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "Runner/Runner_Header.h"

namespace
{
// Writes GEN8 headers for versions 0 to 17, parses them back and checks which fields are filled,
// which keep their defaults and which damage is refused. FullHeader() supplies values that differ
// from the defaults, Make() turns them into a one-chunk file, and Runner_ParseGameHeader() reads
// the chunk into a GameHeader. A failed parse returns false and leaves its message on the
// DataFile, which the tests read through the Parsed record.
datafile::Gen8Header FullHeader()
{
    datafile::Gen8Header h;
    h.noDebug = 1;
    h.configName = "Release";
    h.firstInstanceId = 100050;
    h.secondIdCounter = 7;
    h.gameId = 99;
    h.guid[3] = 0x5A;
    h.projectName = "Proj";
    h.windowWidth = 1920;
    h.windowHeight = 1080;
    // SteamFlag() is true for this value and false for the default of 2, so the version table can
    // tell the two apart.
    h.optionFlags = 0x1001;
    h.buildTimestamp = 1700000000;
    h.displayName = "Shown";
    h.featureMask = 0x0200000000000000ull;
    h.debuggerPort = 6600;
    // Out of order on purpose: a read that returned positions instead of stored entries would give
    // 0, 1, 2.
    h.roomOrder = {2, 0, 1};
    h.gameSpeed = 60.0f;
    // Each of these fields holds the number in its name, so a value read from the wrong place
    // shows at once.
    h.field72 = 72;
    h.field76[15] = 76;
    h.field104 = 104;
    h.field120 = 120;
    h.afterRooms[4] = 0xA5;
    return h;
}

// The chunk points at the file member and the file reads the bytes member in place. Make()
// therefore fills the record through a pointer: in a copy, the chunk would still point at the
// first record's file.
struct Parsed
{
    std::vector<uint8_t> bytes;
    DataFile file;
    DataChunk chunk;
};

// The header chunk of a one-chunk file.
void Make(Parsed* p, uint8_t version, const datafile::Gen8Header& h)
{
    datafile::Writer w(version);
    datafile::ChunkInfo info = w.GEN8(h);
    p->bytes = w.Finish();
    p->file = DataFile(p->bytes.data(), p->bytes.size());
    // The chunk is built from the writer's own offsets, so these tests do not depend on the chunk
    // walk.
    p->chunk = DataChunk{&p->file, Runner_Tag("GEN8"), info.headerOffset, info.bodyOffset, info.size};
}
} // namespace

TEST(RunnerHeader, DefaultsBeforeAnyHeader)
{
    // A field that a version does not store keeps its value from here: a version 7 header still
    // reports a window of 800 by 480.
    GameHeader h;
    EXPECT_FALSE(h.loaded);
    EXPECT_EQ(h.windowWidth, 800u);
    EXPECT_EQ(h.windowHeight, 480u);
    EXPECT_EQ(h.optionFlags, 2u);
    EXPECT_EQ(h.debuggerPort, 6502u);
    EXPECT_EQ(h.featureMask, ~0ull);
    EXPECT_STREQ(h.configName, "Default");
}

TEST(RunnerHeader, FieldsByVersion)
{
    struct Case
    {
        uint8_t version;
        // Offset of the room count in the body, which grows with each field put before the list.
        // Version 10 adds 4 bytes for the display name (100 to 104), and version 12 adds 8 for the
        // feature mask (112 to 120).
        uint32_t roomCountAt;
        bool window;
        bool displayName;
        bool featureMask;
        // The port lies before the room list and the speed after it, yet both arrive with version
        // 14.
        bool portAndSpeed;
    } cases[] = {
        {0, 44, false, false, false, false}, {7, 44, false, false, false, false},
        {8, 100, true, false, false, false}, {9, 100, true, false, false, false},
        {10, 104, true, true, false, false}, {11, 112, true, true, false, false},
        {12, 120, true, true, true, false},  {13, 124, true, true, true, false},
        {14, 128, true, true, true, true},   {17, 128, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.version));
        EXPECT_EQ(Runner_GameHeaderRoomCountOffset(c.version), c.roomCountAt);
        Parsed p;
        Make(&p, c.version, FullHeader());
        GameHeader h;
        ASSERT_TRUE(Runner_ParseGameHeader(p.chunk, false, &h)) << p.file.Error();
        EXPECT_TRUE(h.loaded);
        EXPECT_EQ(h.bodyOffset, p.chunk.bodyOffset);
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(h.noDebug, 1);
        EXPECT_STREQ(h.configName, "Release");
        EXPECT_EQ(h.firstInstanceId, 100050u);
        EXPECT_EQ(h.secondIdCounter, 7u);
        EXPECT_EQ(h.gameId, 99u);
        EXPECT_EQ(h.guid[3], 0x5A);
        EXPECT_STREQ(h.projectName, "Proj");

        EXPECT_EQ(h.windowWidth, c.window ? 1920u : 800u);
        EXPECT_EQ(h.windowHeight, c.window ? 1080u : 480u);
        EXPECT_EQ(h.optionFlags, c.window ? 0x1001u : 2u);
        EXPECT_EQ(h.SteamFlag(), c.window);
        EXPECT_EQ(h.buildTimestamp, c.window ? 1700000000u : 0u);
        if (c.displayName)
        {
            EXPECT_STREQ(h.displayName, "Shown");
        }
        else
        {
            // A display name the version lacks is null, not an empty string.
            EXPECT_EQ(h.displayName, nullptr);
        }
        EXPECT_EQ(h.featureMask, c.featureMask ? 0x0200000000000000ull : ~0ull);
        EXPECT_EQ(h.debuggerPort, c.portAndSpeed ? 6600u : 6502u);

        ASSERT_EQ(h.roomOrder.count, 3u);
        // The entries follow the 4-byte count: in version 17 the count is at body offset 128 and
        // the first room at 132.
        EXPECT_EQ(h.roomOrder.itemsOffset, p.chunk.bodyOffset + c.roomCountAt + 4);
        EXPECT_EQ(h.roomOrder.At(0), 2u);
        EXPECT_EQ(h.roomOrder.At(2), 1u);
        EXPECT_EQ(h.hasGameSpeed, c.portAndSpeed);
        EXPECT_EQ(h.gameSpeed, c.portAndSpeed ? 60.0f : 0.0f);
        // The fields read but not used.
        EXPECT_EQ(h.field72, c.window ? 72u : 0u);
        EXPECT_EQ(h.field76[15], c.window ? 76 : 0);
        // These two fields arrive with versions 11 and 13, which no column of the table marks, so
        // the version is compared directly.
        EXPECT_EQ(h.field104, c.version >= 11 ? 104u : 0u);
        EXPECT_EQ(h.field120, c.version >= 13 ? 120u : 0u);
        EXPECT_EQ(h.afterRooms[4], c.portAndSpeed ? 0xA5u : 0u);
    }
}

TEST(RunnerHeader, NullNamesAndInAWindow)
{
    datafile::Gen8Header src = FullHeader();
    src.configName.reset();
    src.projectName.reset();
    src.displayName.reset();
    src.optionFlags = 0x3;
    Parsed p;
    Make(&p, 17, src);
    GameHeader h;
    ASSERT_TRUE(Runner_ParseGameHeader(p.chunk, true, &h));
    // Only the configuration name has a fallback; the other two names stay null, and a reader has
    // to allow for that.
    EXPECT_STREQ(h.configName, "Default");
    EXPECT_EQ(h.projectName, nullptr);
    EXPECT_EQ(h.displayName, nullptr);
    EXPECT_EQ(h.optionFlags, 0x2u); // the fullscreen bit cleared
    // Parsing again into the same record brings the bit back, since the flags are read anew from
    // the chunk: 0x3 became 0x2 only in the result.
    ASSERT_TRUE(Runner_ParseGameHeader(p.chunk, false, &h));
    EXPECT_EQ(h.optionFlags, 0x3u);
}

TEST(RunnerHeader, TruncatedOrDamagedHeadersFail)
{
    for (uint8_t version : {uint8_t(7), uint8_t(8), uint8_t(10), uint8_t(13), uint8_t(14), uint8_t(17)})
    {
        Parsed p;
        Make(&p, version, FullHeader());
        const uint32_t full = p.chunk.size;
        // Every body shorter than the version's fields fails and leaves the record alone.
        for (uint32_t size = 0; size < full; ++size)
        {
            // Only the chunk's size shrinks while the file keeps all its bytes, so the failure has
            // to come from the body's bound and not from the end of the file.
            DataChunk cut = p.chunk;
            cut.size = size;
            // A file keeps its first error, so without this the check below would pass on the
            // message of an earlier size.
            p.file.ClearError();
            GameHeader h;
            // Differs from the 99 in the file, so a parser that stored fields before it had read
            // them all would be caught.
            h.gameId = 12345;
            ASSERT_FALSE(Runner_ParseGameHeader(cut, false, &h)) << int(version) << " size " << size;
            EXPECT_TRUE(p.file.HasError());
            EXPECT_EQ(h.gameId, 12345u);
        }
    }

    struct Patch
    {
        const char* what;
        // These offsets hold for version 17, the version made below. A count of 1000 fails in the
        // list itself; 12 entries take 48 bytes and still fit, but leave too little for the fields
        // after the list.
        uint32_t at; // body offset
        uint32_t value;
        const char* error;
    } patches[] = {
        {"room count past the body", 128, 1000, "count 1000 does not fit"},
        {"room count that leaves no room for the speed", 128, 12, "needs"},
        {"config name outside the file", 8, 0xFFFFFF00, "length word lies outside"},
        {"display name outside the file", 100, 0x7FFFFFFF, "length word lies outside"},
    };
    for (const Patch& q : patches)
    {
        SCOPED_TRACE(q.what);
        Parsed p;
        Make(&p, 17, FullHeader());
        // The file reads these bytes in place, so a change made after Make() reaches the parser.
        std::memcpy(&p.bytes[p.chunk.bodyOffset + q.at], &q.value, 4);
        GameHeader h;
        EXPECT_FALSE(Runner_ParseGameHeader(p.chunk, false, &h));
        EXPECT_NE(p.file.Error().find(q.error), std::string::npos) << p.file.Error();
    }
}
