// The ROOM chunk reader and the room tables.
#include <gtest/gtest.h>

#include "EngineReset.h"
#include "TestGame.h"

#include <functional>
#include <string>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "Object/Object_Main.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Load.h"

using datafile::RoomEntry;

namespace
{

// Builds small game files in memory, loads them and checks what the room table then holds. Load
// writes the given entries and room order as a file image, keeps it in m_file and runs the loader
// over it; the tests read the result back through the Room_ functions, or the message through
// Error after a refusal. The last test writes its chunk by hand and runs the two loading passes
// itself.
class RoomLoad : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(testgame::Install(testgame::Rooms)); }
    void TearDown() override { testgame::Remove(); }

    // Both passes over a file with the rooms and the room order; the image stays with the test.
    bool Load(const std::vector<std::optional<RoomEntry>>& rooms, std::vector<uint32_t> order = {0},
              uint8_t version = 17)
    {
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        game.header->roomOrder = std::move(order);
        game.rooms = rooms;
        // A second Load in the same test replaces the earlier image, so nothing that refers to the
        // old bytes may be used after it.
        m_file = datafile::Build(game, version);
        return datafile::LoadGameFile(m_file);
    }
    std::string Error() const { return g_RunnerData.data.Error(); }

    std::vector<uint8_t> m_file;
    // Built before SetUp and destroyed after TearDown; as the last member it goes before m_file,
    // so the image still exists while the reset is destroyed.
    EngineReset m_reset;
};

RoomEntry Room(const char* name)
{
    RoomEntry r;
    r.name = name;
    return r;
}
} // namespace

TEST_F(RoomLoad, EntriesGiveTheirFieldsAndAnEmptySlotStaysEmpty)
{
    RoomEntry first = Room("rm_title");
    first.caption = "Title";
    first.width = 1024;
    first.height = 768;
    first.speed = 50;
    first.persistent = 1;
    first.colour = 0x123456;
    first.showColour = 0;
    first.flags = 0x20001; // views on
    datafile::RoomView view;
    view.enabled = 1;
    view.viewX = 10;
    view.portWidth = 320;
    view.object = 4;
    first.views = {view};
    RoomEntry third = Room("Room1");
    third.flags = 0x10004; // an older entry: no layers list; do not clear the display buffer

    // The empty slot still uses up index 1, so the third entry is room 2. The order list is
    // separate and makes room 2 the first room.
    ASSERT_TRUE(Load({first, std::nullopt, third}, {2, 0})) << Error();
    ASSERT_EQ(Room_GetCount(), 3);
    EXPECT_TRUE(Room_Exists(0));
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_FALSE(Room_Exists(3));
    EXPECT_FALSE(Room_Exists(-1));
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(7), "<undefined>");
    EXPECT_EQ(Room_Find("Room1"), 2);
    EXPECT_EQ(Room_Find("room1"), -1);
    EXPECT_EQ(Room_First(), 2);
    EXPECT_EQ(Room_OrderCount(), 2);

    const CRoom* r = Room_Data(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_name, "rm_title");
    EXPECT_EQ(r->m_caption, "Title");
    EXPECT_EQ(r->m_width, 1024);
    EXPECT_EQ(r->m_height, 768);
    EXPECT_EQ(r->m_speed, 50);
    EXPECT_TRUE(r->m_persistent);
    EXPECT_EQ(r->m_colour, 0x123456u);
    EXPECT_FALSE(r->m_showColour);
    EXPECT_TRUE(r->m_enableViews);
    // Bit 0x4 of the flags works in reverse: 0x20001 lacks it and the buffer is cleared, 0x10004
    // in the older entry has it and the buffer is not.
    EXPECT_TRUE(r->m_clearDisplayBuffer);
    EXPECT_EQ(r->m_creationCodeIndex, -1);
    EXPECT_EQ(r->m_codeTableIndex, -1);
    EXPECT_TRUE(r->m_views[0].visible);
    EXPECT_EQ(r->m_views[0].xview, 10.0f);
    EXPECT_EQ(r->m_views[0].wport, 320);
    EXPECT_EQ(r->m_views[0].object, 4);
    // Only one view was written, so view 1 keeps its defaults: not visible and 640 wide.
    EXPECT_FALSE(r->m_views[1].visible);
    EXPECT_EQ(r->m_views[1].wview, 640.0f);

    const CRoom* old = Room_Data(2);
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->m_persistent);
    EXPECT_FALSE(old->m_clearDisplayBuffer);
    // The speed was not set on this entry, so 30 is the default that Room leaves in place.
    EXPECT_EQ(old->m_speed, 30);
}

TEST_F(RoomLoad, InstanceEntriesAreKeptAndCounted)
{
    RoomEntry r = Room("rm_level");
    r.instances.resize(2);
    r.creationCode = 7;
    ASSERT_TRUE(Load({r})) << Error();
    EXPECT_EQ(Room_Data(0)->m_instanceEntryCount, 2u);
    EXPECT_NE(Room_Data(0)->m_instanceListOffset, 0u);
    EXPECT_EQ(Room_Data(0)->m_creationCodeIndex, 7);
}

TEST_F(RoomLoad, LegacyContentIsRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(RoomEntry&)> change;
        uint8_t version;
        const char* error;
    };
    const Case cases[] = {
        {"legacy backgrounds", [](RoomEntry& r) { r.legacyBackgrounds = {0}; }, 17, "Background found"},
        {"legacy tiles", [](RoomEntry& r) { r.legacyTiles = {0}; }, 17, "Room tiles found"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh entry for each case, so the backgrounds set by the first cannot cause the
        // refusal of the second.
        RoomEntry r = Room("rm");
        c.change(r);
        EXPECT_FALSE(Load({r}, {0}, c.version));
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
        EXPECT_EQ(Room_GetCount(), 0) << "a refused chunk leaves no rooms behind";
    }
}

TEST_F(RoomLoad, BeforeVersion6ThePhysicsWordsAreNotRead)
{
    RoomEntry r = Room("rm_old");
    r.physicsWorld = 1; // ignored before version 6
    ASSERT_TRUE(Load({r}, {0}, 5)) << Error();
    EXPECT_EQ(Room_Data(0)->m_name, "rm_old");
    EXPECT_EQ(Room_Data(0)->m_physicsWorld, nullptr);
}

TEST_F(RoomLoad, AnEntryOrListOutsideTheFileFailsTheLoad)
{
    datafile::Writer w;
    datafile::Gen8Header header;
    header.roomOrder = {0};
    w.GEN8(header);
    w.BeginChunk("ROOM");
    w.U32(1);
    // Still positive as a signed 32-bit number, so a check for negative offsets alone would not
    // catch it.
    w.U32(0x7FFFFFF0); // the entry lies far outside the file
    w.EndChunk();
    m_file = w.Finish();
    // The header pass must succeed before the chunk pass runs, and a refusal by either one counts
    // as the failed load.
    EXPECT_FALSE(Runner_ReadGameHeader(m_file.data(), m_file.size()) &&
                 Runner_LoadChunks(m_file.data(), m_file.size()));
    EXPECT_NE(Error().find("outside the file"), std::string::npos) << Error();
    EXPECT_EQ(Room_GetCount(), 0);
}
