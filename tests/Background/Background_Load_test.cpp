// The BGND chunk read into the tileset table: both entry versions, the tile table, the names, and
// damaged entries that are skipped with a console line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "ConsoleCapture.h"
#include "Function/Function_Layer.h"
#include "Object/QFLObject.h"
#include "DataFile/DataFileWriter.h"
#include "Graphics/Graphics_TexturePage.h"
#include "TestGame.h"

namespace
{
using datafile::TilesetEntry;

// Load builds a complete data file in memory, lets a test damage its bytes, and loads it as a game
// with only the tileset part asked for. The bytes stay in m_file because the loaded tilesets use
// their tile tables in place; TearDown removes the game while the bytes still exist.
class TilesetChunk : public testing::Test
{
  protected:
    void TearDown() override { testgame::Remove(); }

    // One texture item of bounding size 48 x 24; an entry's raw reference 1 names it.
    bool Load(std::vector<std::optional<TilesetEntry>> tilesets,
              const std::function<void(std::vector<uint8_t>&, const datafile::ChunkInfo&)>& patch = nullptr)
    {
        datafile::Writer w;
        w.GEN8({});
        datafile::TexturePageItem item;
        item.boundingWidth = 48;
        item.boundingHeight = 24;
        w.TPAG({item});
        // The item's place is known only once TPAG is written, so a test's raw reference serves as
        // a marker and is exchanged here. Entries without one keep no texture item.
        for (auto& e : tilesets)
            if (e && e->textureItem.kind == datafile::Ref::Kind::Raw) e->textureItem = w.ItemRef(0);
        const datafile::ChunkInfo info = w.BGND(tilesets);
        m_file = w.Finish();
        // Patching comes after Finish, when the bytes are final, and uses the offsets that BGND
        // returned.
        if (patch) patch(m_file, info);
        return testgame::Load(m_file, testgame::Backgrounds);
    }

    std::vector<uint8_t> m_file;
};

// Each table entry holds 100 plus its own index, so a value read back tells which entry was used.
TilesetEntry Tiles(const char* name, int32_t tileCount, int32_t frameCount)
{
    TilesetEntry e;
    e.name = name;
    e.tileCount = tileCount;
    e.frameCount = frameCount;
    for (int32_t i = 0; i < tileCount * frameCount; ++i)
        e.tiles.push_back(static_cast<uint32_t>(100 + i));
    return e;
}

// Copied bytewise, since the offset need not be aligned for a 32-bit word. The caller keeps the
// offset within the file.
void PutWord(std::vector<uint8_t>& file, uint32_t at, uint32_t v)
{
    std::memcpy(file.data() + at, &v, 4);
}
uint32_t Word(const std::vector<uint8_t>& file, uint32_t at)
{
    uint32_t v;
    std::memcpy(&v, file.data() + at, 4);
    return v;
}
} // namespace

TEST_F(TilesetChunk, VersionOneHasNoTileData)
{
    TilesetEntry old;
    old.name = "ts_old";
    old.version = 1;
    old.transparent = 1;
    old.textureItem = datafile::Ref::Raw(1);
    ASSERT_TRUE(Load({old}));
    const CBackground* t = Background_Data(0);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->transparent);
    EXPECT_EQ(t->GetWidth(), 48);
    EXPECT_EQ(t->GetHeight(), 24);
    EXPECT_EQ(t->GetTexture(), reinterpret_cast<intptr_t>(t->textureItem));
    EXPECT_EQ(t->tileWidth, 0);
    EXPECT_EQ(t->tileHeight, 0);
    EXPECT_EQ(t->borderX + t->borderY + t->columns + t->framesPerTile + t->tileCount, 0);
    EXPECT_EQ(t->frameLengthMicros, 0u);
    EXPECT_EQ(t->frames, nullptr);
    EXPECT_EQ(t->collisionSprite, -1);
    // Without a tile table the lookup answers 0 and reads nothing.
    EXPECT_EQ(t->FrameEntry(1, 0), 0u);
}

TEST_F(TilesetChunk, TileTableAndFields)
{
    TilesetEntry e = Tiles("ts_anim", 10, 4);
    e.tileWidth = 8;
    e.tileHeight = 12;
    e.separatorX = 1;
    e.separatorY = 2;
    e.columns = 5;
    e.collisionSprite = 3;
    e.frameLength = 100000;
    // Its size must come out as 0 x 0 and its texture as -1, while the rest of the entry still
    // loads.
    TilesetEntry bare = Tiles("ts_bare", 1, 1); // no texture item
    ASSERT_TRUE(Load({e, bare}));
    const CBackground* t = Background_Data(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tileWidth, 8);
    EXPECT_EQ(t->tileHeight, 12);
    EXPECT_EQ(t->borderX, 1);
    EXPECT_EQ(t->borderY, 2);
    EXPECT_EQ(t->columns, 5);
    EXPECT_EQ(t->framesPerTile, 4);
    EXPECT_EQ(t->tileCount, 10);
    EXPECT_EQ(t->collisionSprite, 3);
    EXPECT_EQ(t->frameLengthMicros, 100000u);
    // 40 entries used in place; tile 3's frame 2 is entry 14.
    EXPECT_EQ(t->FrameEntry(3, 2), 114u);
    // The last entry: 9 * 4 + 3 = 39, so 139. Tile and frame are each checked against their own
    // range; with only the index checked, tile 0 frame 4 would read entry 4 and give 104.
    EXPECT_EQ(t->FrameEntry(9, 3), 139u);
    EXPECT_EQ(t->FrameEntry(10, 0), 0u);
    EXPECT_EQ(t->FrameEntry(0, 4), 0u);
    // The info built-in reports the frame length in milliseconds.
    Code_Function_Free();
    // The built-in table is emptied before and after this call, so only the tilemap family is
    // registered during it and nothing stays for other tests.
    Layer_AddFunctionFamily(LayerFamily::Tilemap);
    RValue info = Call("tileset_get_info", {R(0)});
    ASSERT_EQ(info.Kind(), VALUE_OBJECT);
    const RValue* ms = info.pObj->FindMember("frame_length_ms");
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(RValue_ToReal(ms), 100);
    Code_Function_Free();
    const CBackground* b = Background_Data(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetWidth(), 0);
    EXPECT_EQ(b->GetHeight(), 0);
    EXPECT_EQ(b->GetTexture(), -1);
}

TEST_F(TilesetChunk, NamesAndEmptySlots)
{
    // The missing entry still takes index 1, so the tilesets after it keep 2 and 3. Names
    // differing only in case are separate tilesets.
    ASSERT_TRUE(Load({Tiles("ts_a", 1, 1), std::nullopt, Tiles("TS_A", 1, 1), Tiles("ts_b", 1, 1)}));
    EXPECT_EQ(Background_Count(), 4);
    EXPECT_EQ(Background_Find("ts_a"), 0);
    EXPECT_EQ(Background_Find("TS_A"), 2);
    EXPECT_EQ(Background_Find("Ts_a"), -1);
    EXPECT_EQ(Background_Find(""), -1); // the empty slot is not found by its empty name
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_EQ(Background_Data(1), nullptr);
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    // Index 4 is one past the end and gets the same answer as an empty slot.
    EXPECT_STREQ(Background_GetName(4), "<undefined>");
    EXPECT_STREQ(Background_GetName(3), "ts_b");
    std::vector<int32_t> ids;
    Background_GetIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3}));
    // The next chunk pass starts from an empty table.
    ASSERT_TRUE(Load({Tiles("ts_c", 1, 1)}));
    EXPECT_EQ(Background_Count(), 1);
    EXPECT_EQ(Background_Find("ts_a"), -1);
}

// One bad entry must not fail the load: its slot stays in the table, so the count is 1, but it has
// no data, and the console names the reason.
TEST_F(TilesetChunk, DamagedEntriesAreSkipped)
{
    // Offsets of the entry's words from the chunk body: count, one offset, then the entry.
    constexpr uint32_t kEntry = 8;
    // Within an entry, the word at 16 is the texture item reference, at 44 the frame count and at
    // 48 the tile count. The word at 4 of the chunk body is the entry's offset, counted from the
    // start of the file. Set to the body's end less 8, it leaves only 8 bytes for the entry.
    const struct
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&, const datafile::ChunkInfo&)> patch;
        const char* message;
    } cases[] = {
        {"tile table past the chunk",
         [](std::vector<uint8_t>& f, const datafile::ChunkInfo& c)
         { PutWord(f, c.bodyOffset + kEntry + 48, 1000); },
         "tile table of 1000 x 2 words does not fit the chunk"},
        {"tile count x frame count overflowing 32 bits",
         [](std::vector<uint8_t>& f, const datafile::ChunkInfo& c)
         {
             // 0x10000 * 0x10000 is 2^32, which is 0 in 32 bits. A product taken in 32 bits would
             // seem to need no room and pass the size check.
             PutWord(f, c.bodyOffset + kEntry + 44, 0x10000);
             PutWord(f, c.bodyOffset + kEntry + 48, 0x10000);
         },
         "does not fit the chunk"},
        {"negative frame count",
         [](std::vector<uint8_t>& f, const datafile::ChunkInfo& c)
         { PutWord(f, c.bodyOffset + kEntry + 44, 0xFFFFFFFF); },
         "are negative"},
        {"entry offset past the chunk",
         [](std::vector<uint8_t>& f, const datafile::ChunkInfo& c)
         { PutWord(f, c.bodyOffset + 4, c.bodyOffset + c.size - 8); },
         "does not fit the chunk"},
        {"entry offset before the chunk",
         [](std::vector<uint8_t>& f, const datafile::ChunkInfo& c) { PutWord(f, c.bodyOffset + 4, 8); },
         "lies before the chunk"},
        {"texture item outside the file",
         [](std::vector<uint8_t>& f, const datafile::ChunkInfo& c)
         { PutWord(f, c.bodyOffset + kEntry + 16, 0xFFFFFF00); },
         "texture item points outside the file"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so a message from an earlier case cannot satisfy this one.
        ConsoleCapture console;
        ASSERT_TRUE(Load({Tiles("ts_damaged", 2, 2)}, c.patch)) << c.name;
        EXPECT_EQ(Background_Count(), 1) << c.name;
        EXPECT_EQ(Background_Data(0), nullptr) << c.name;
        EXPECT_TRUE(console.Contains("BGND: tileset 0 is skipped: ")) << c.name << ": " << console.Output();
        EXPECT_TRUE(console.Contains(c.message)) << c.name << ": " << console.Output();
    }
    // A count larger than the offsets that follow reads what is there.
    ConsoleCapture console;
    // The count becomes 1001 with a single offset behind it. The load still succeeds and the
    // console reports the tilesets that do not fit.
    ASSERT_TRUE(Load({Tiles("ts_ok", 1, 1)}, [](std::vector<uint8_t>& f, const datafile::ChunkInfo& c)
                     { PutWord(f, c.bodyOffset, Word(f, c.bodyOffset) + 1000); }));
    EXPECT_TRUE(console.Contains("tilesets do not fit the chunk")) << console.Output();
}
