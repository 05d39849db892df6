// The SPRT chunk read into the sprite table: the entry forms, frames, masks, geometry, skeleton
// entries, and damaged entries that are skipped with a console line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelMemory.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"
#include "TestGame.h"

namespace
{
// The reader's error for a skeleton whose "bones" is not a list.
constexpr char kBonesError[] = "\"bones\" is not an array";
using datafile::Ref;
using datafile::SpriteEntry;

// Fixture that builds a data file in memory, loads it and takes the game away after each test. The
// file bytes stay in m_file, so they outlive the Load call and a test can look at sprites made
// from them.
class SpriteChunk : public testing::Test
{
  protected:
    // The damaged-entry test has already called Remove when this runs, so Remove has to accept a
    // game that is gone.
    void TearDown() override { testgame::Remove(); }

    // Loads TPAG items of source widths 10, 20, 30 (so that a frame names its item) and the sprites.
    bool Load(const std::vector<std::optional<SpriteEntry>>& sprites,
              void (*patch)(std::vector<uint8_t>& file, const datafile::ChunkInfo& chunk) = nullptr)
    {
        // Everything is written afresh on each call, so a test may call Load several times,
        // provided it removes the previous game in between.
        datafile::Writer w;
        w.GEN8({});
        std::vector<datafile::TexturePageItem> items(3);
        for (int i = 0; i < 3; ++i)
            items[static_cast<size_t>(i)].sourceWidth = static_cast<int16_t>(10 * (i + 1));
        w.TPAG(items);
        // References to the items exist only once TPAG is written. The tests build their entries
        // before that, which is why they use the placeholders 1 to 3.
        m_items = {w.ItemRef(0), w.ItemRef(1), w.ItemRef(2)};
        // The placeholders are swapped in a copy: Raw(2) becomes m_items[1], the item of width 20.
        // Raw values outside 1 to 3, such as 0x7FFFFFF0, pass through unchanged, which lets a test
        // write a frame pointer that leads nowhere.
        std::vector<std::optional<SpriteEntry>> resolved = sprites;
        for (auto& e : resolved)
            if (e)
                for (Ref& f : e->frames)
                    if (f.kind == Ref::Kind::Raw && f.raw >= 1 && f.raw <= 3) f = m_items[f.raw - 1];
        const datafile::ChunkInfo info = w.SPRT(resolved);
        m_file = w.Finish();
        // The patch works on the finished bytes, after the writer has filled in its offsets, so it
        // can spoil a word that the writer would otherwise get right. The chunk info tells it
        // where the SPRT body starts.
        if (patch != nullptr) patch(m_file, info);
        return testgame::Load(m_file, testgame::Sprites);
    }
    // A null frame reads as -1, so it keeps its place in the list that FrameWidths returns instead
    // of vanishing from it.
    static int32_t WidthOf(const TPageEntry* e) { return e != nullptr ? e->sourceWidth : -1; }
    static std::vector<int32_t> FrameWidths(const CSprite* s)
    {
        std::vector<int32_t> widths;
        for (const TPageEntry* e : s->frameItems)
            widths.push_back(WidthOf(e));
        return widths;
    }
    // Item n (1..3) as the entries name them before the file is written.
    static Ref Item(uint32_t n) { return Ref::Raw(n); }

    std::vector<Ref> m_items;
    std::vector<uint8_t> m_file;
};

uint32_t Word(const std::vector<uint8_t>& file, uint32_t at)
{
    // Copying the four bytes avoids a misaligned read, as the offset comes from the file and need
    // not suit a uint32_t pointer.
    uint32_t v;
    std::memcpy(&v, file.data() + at, 4);
    return v;
}

void PutWord(std::vector<uint8_t>& file, uint32_t at, uint32_t v)
{
    std::memcpy(file.data() + at, &v, 4);
}

// Sets just the name and frames; the other fields keep the defaults of SpriteEntry, and the tests
// change the ones they are about.
SpriteEntry Entry(const char* name, std::vector<Ref> frames)
{
    SpriteEntry e;
    e.name = name;
    e.frames = std::move(frames);
    return e;
}

TEST_F(SpriteChunk, EachEntryFormFindsItsFramesAndTheTableItsNames)
{
    // Two legacy layouts are covered: this one has its frame count at offset 60, while the next
    // leaves that flag unset. Its second frame is a null reference, which must survive as a frame.
    SpriteEntry legacy = Entry("spr_legacy", {Item(1), Ref::None()});
    legacy.legacy = true;
    legacy.legacyCountAt60 = true;
    SpriteEntry legacy56 = Entry("spr_legacy56", {Item(3)});
    legacy56.legacy = true;
    struct Version
    {
        uint32_t version;
        std::vector<int32_t> widths;
    };
    std::vector<std::optional<SpriteEntry>> sprites = {legacy, legacy56, std::nullopt};
    // The widths serve as both input and expected result: 30 / 10 gives Item(3), whose width is 30
    // again. Orders such as {20, 30, 10} differ from the file order, so a reader that just took
    // the items in sequence would fail.
    const std::vector<Version> versions = {{0, {10}}, {1, {20, 30, 10}}, {2, {30, 20}}, {3, {10, 20, 30}}};
    for (const Version& v : versions)
    {
        std::vector<Ref> frames;
        for (int32_t w : v.widths)
            frames.push_back(Item(static_cast<uint32_t>(w / 10)));
        SpriteEntry e = Entry(("spr_v" + std::to_string(v.version)).c_str(), frames);
        e.version = v.version;
        e.playbackSpeed = 12.5f;
        e.playbackSpeedType = 1;
        sprites.push_back(e);
    }
    ASSERT_TRUE(Load(sprites));
    // Three fixed slots and four versions make seven; the empty slot counts, so that later sprites
    // keep their index.
    ASSERT_EQ(g_NumberOfSprites, 7);

    const CSprite* l60 = Sprite_Data(0);
    ASSERT_NE(l60, nullptr);
    EXPECT_EQ(FrameWidths(l60), (std::vector<int32_t>{10, -1})) << "count at 60, frames from 64, a null frame";
    EXPECT_EQ(l60->frameCount, 2);
    // No speed was set on the legacy entry, and the sprite still ends up with 30.
    EXPECT_EQ(l60->playbackSpeed, 30.0f);
    EXPECT_TRUE(l60->fromDataFile);
    // The frames belong to the loaded file's item table, so the sprite must not claim them;
    // sprites made at run time do own theirs.
    EXPECT_FALSE(l60->ownsFrames);
    EXPECT_EQ(FrameWidths(Sprite_Data(1)), (std::vector<int32_t>{30}));

    // The empty slot: no sprite, no name, and nothing to find.
    EXPECT_FALSE(Sprite_Exists(2));
    EXPECT_STREQ(Sprite_GetName(2), "<undefined>");
    // The text returned for a nameless slot is not a name: looking it up must not lead back to
    // slot 2.
    EXPECT_EQ(Sprite_Find("<undefined>"), -1);

    for (size_t k = 0; k < versions.size(); ++k)
    {
        // The versioned entries follow the three fixed ones, so version 2 sits in slot 5.
        const int32_t index = static_cast<int32_t>(3 + k);
        const CSprite* s = Sprite_Data(index);
        ASSERT_NE(s, nullptr) << "version " << versions[k].version;
        EXPECT_EQ(FrameWidths(s), versions[k].widths) << "version " << versions[k].version;
        EXPECT_EQ(s->playbackSpeed, 12.5f);
        EXPECT_EQ(s->playbackSpeedType, 1);
        const std::string name = "spr_v" + std::to_string(versions[k].version);
        EXPECT_EQ(Sprite_Find(name.c_str()), index);
        EXPECT_EQ(Sprite_GetName(index), name);
        // Both sides are character pointers here, so this compares addresses, whereas the check
        // above compares the text.
        EXPECT_EQ(s->name, Sprite_GetName(index)) << "the sprite points at the table's name";
    }
    // Frame -1 of three frames is the last one.
    const CSprite* three = Sprite_Data(4);
    EXPECT_EQ(three->GetTexture(-1), reinterpret_cast<intptr_t>(three->frameItems[2]));
    // Frame numbers wrap at both ends: with three frames, 3 comes back to 0.
    EXPECT_EQ(three->GetTexture(3), reinterpret_cast<intptr_t>(three->frameItems[0]));
}

TEST_F(SpriteChunk, GeometryBoxRadiusAndMasks)
{
    SpriteEntry box = Entry("spr_box", {Item(1)});
    box.width = 64;
    box.height = 32;
    // Box edges are inclusive: 1 to 9 is 9 columns and 2 to 7 is 6 rows. Each mask row is padded
    // to whole bytes, which gives the 12 bytes below.
    box.bboxLeft = 1;
    box.bboxRight = 9;
    box.bboxBottom = 7;
    box.bboxTop = 2;
    box.masks = {std::vector<uint8_t>(12, 0x80)}; // 9 columns: 2 bytes by 6 rows
    SpriteEntry centred = Entry("spr_centred", {Item(1), Item(2), Item(3), Item(1), Item(2)});
    centred.width = centred.height = 32;
    centred.xOrigin = centred.yOrigin = 16;
    centred.bboxRight = 7;
    centred.bboxBottom = 1;
    centred.masks = {{0xFF, 0xFF}}; // one mask for five frames
    // Four masks for four frames make the masks per frame. Each is a single byte holding its own
    // number, so the byte read back tells which mask was chosen.
    SpriteEntry perFrame = Entry("spr_per_frame", {Item(1), Item(2), Item(3), Item(1)});
    perFrame.bboxRight = 7;
    for (uint8_t m = 0; m < 4; ++m)
        perFrame.masks.push_back({m});
    ASSERT_TRUE(Load({box, centred, perFrame}));

    const CSprite* b = Sprite_Data(0);
    EXPECT_EQ((std::vector<float>{b->bboxLeft, b->bboxTop, b->bboxRight, b->bboxBottom}),
              (std::vector<float>{1, 2, 9, 7}))
        << "read left, right, bottom, top; kept left, top, right, bottom";
    // With the origin at the corner, the farthest corner is sqrt(64 * 64 + 32 * 32), about 71.6
    // away, kept as 72.
    EXPECT_EQ(b->boundingRadius, 72);
    EXPECT_EQ(b->maskCount, 1);
    EXPECT_EQ(b->MaskSize(), 12);

    const CSprite* c = Sprite_Data(1);
    // The origin is in the middle here, so the distance is sqrt(16 * 16 + 16 * 16), about 22.6,
    // kept as 23.
    EXPECT_EQ(c->boundingRadius, 23);
    EXPECT_FALSE(c->maskPerFrame);
    // A single mask serves every frame: the pointers must be equal, not just the bytes behind
    // them.
    for (int32_t frame = 0; frame < 5; ++frame)
        EXPECT_EQ(c->GetMaskData(frame), c->maskData) << "frame " << frame;

    const CSprite* p = Sprite_Data(2);
    EXPECT_TRUE(p->maskPerFrame);
    ASSERT_NE(p->GetMaskData(-1), nullptr);
    EXPECT_EQ(*p->GetMaskData(-1), 3) << "frame -1 uses the last mask";
    EXPECT_EQ(*p->GetMaskData(1), 1);
}

TEST_F(SpriteChunk, SkeletonAndOtherTypesKeepTheirTypeAndReportWhatIsMissing)
{
    SpriteEntry skeleton = Entry("spr_hero", {Item(1)});
    skeleton.type = SPRITE_TYPE_SKELETON;
    // Valid JSON with a number where the list of bones belongs, so the failure comes from the
    // skeleton reader and the entry itself is intact.
    skeleton.skeletonJson = "{\"bones\": 5}";
    skeleton.skeletonAtlas = "hero.png\n";
    skeleton.skeletonPages = 1;
    skeleton.skeletonPageRecords = {{16, 16, 0}};
    SpriteEntry oldSkeleton = skeleton;
    oldSkeleton.name = "spr_old";
    // The same broken skeleton in the older skeleton version, which must fail in the same way and
    // report under its own name.
    oldSkeleton.skeletonVersion = 0;
    SpriteEntry unknown = Entry("spr_unknown", {});
    unknown.type = 7;
    SpriteEntry nine = Entry("spr_nine", {Item(1)});
    // The first four numbers are the left, top, right and bottom borders, the fifth switches the
    // setting on, and the last five are tile modes. In nineOff the fifth is 0.
    nine.nineSlice = std::array<int32_t, 10>{3, 5, 7, 9, 1, 1, 2, 0, 0, 4};
    SpriteEntry nineOff = nine;
    nineOff.name = "spr_nine_off";
    nineOff.nineSlice = std::array<int32_t, 10>{4, 4, 4, 4, 0, 0, 0, 0, 0, 0};
    SpriteEntry sequenced = Entry("spr_sequenced", {Item(1)});
    sequenced.version = 2;
    // Differs from the 7 of the sequence below, so the check on xOrigin shows which of the two
    // won.
    sequenced.xOrigin = 5;
    datafile::SequenceEntry own;
    own.xorigin = 7;
    own.yorigin = -2;
    own.tracks = {datafile::SequenceTrackOf("SpriteFramesTrack", "frames")};
    sequenced.sequenceRecord = own;
    SpriteEntry badSequence = sequenced;
    badSequence.name = "spr_bad_sequence";
    badSequence.sequenceRecord->tracks[0].modelName = std::nullopt;
    ConsoleCapture console;
    // The order in this list fixes the slots used below: the skeletons are 0 and 1, the unknown
    // type 2, the sequenced sprite 3, the nine-slices 4 and 5, and the bad sequence 6.
    ASSERT_TRUE(Load({skeleton, oldSkeleton, unknown, sequenced, nine, nineOff, badSequence}));

    const std::string bar(77, '!');
    for (const char* name : {"spr_hero", "spr_old"})
    {
        const std::string message = std::string("Spine Error Detected: ") + name + " - " + kBonesError + "\n";
        const std::string banner = bar + "\n" + bar + "\n" + message + bar + "\n" + bar + "\n";
        EXPECT_NE(console.Text().find(banner), std::string::npos) << console.Text();
    }
    // The message was formatted from the error text and then became it.
    EXPECT_EQ(std::string(Skel_GetError()),
              std::string("Spine Error Detected: spr_old - ") + kBonesError + "\n");
    EXPECT_EQ(SkeletonAnimation_GetLoadErrorCount(), 2);
    for (int32_t i : {0, 1})
    {
        const CSprite* s = Sprite_Data(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->type, SPRITE_TYPE_SKELETON);
        EXPECT_EQ(s->frameCount, 2147483647);
        // A skeleton that failed to load still leaves an object on the sprite, so code must ask
        // IsValid and not merely test the pointer.
        EXPECT_NE(s->skeleton, nullptr);
        EXPECT_FALSE(s->skeleton->IsValid());
    }
    const CSprite* u = Sprite_Data(2);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->type, 7);
    EXPECT_EQ(u->frameCount, 0);
    // With a frame count of 0 there is nothing to wrap the index into, and the answer is -1.
    EXPECT_EQ(u->GetTexture(0), -1);
    // The sprite's own sequence gives its origin; one that does not read refuses the entry.
    EXPECT_EQ(Sprite_Data(3)->xOrigin, 7);
    EXPECT_EQ(Sprite_Data(3)->yOrigin, -2);
    ASSERT_NE(Sprite_Data(3)->frameSequence, nullptr);
    EXPECT_EQ(Sprite_Data(3)->frameSequence->firstTrack->type, SEQUENCE_TRACK_SPRITE_FRAMES);
    EXPECT_EQ(console.Text().find("Sprite spr_sequenced"), std::string::npos) << console.Text();
    EXPECT_NE(console.Text().find("SPRT: sprite 6 is skipped: its sequence does not read: chunk SPRT sequence of "
                                  "spr_bad_sequence: a track has no model name"),
              std::string::npos)
        << console.Text();
    EXPECT_TRUE(Sprite_Data(4)->NineSliceEnabled());
    EXPECT_FALSE(Sprite_Data(5)->NineSliceEnabled());
    // The stored setting carries the borders and modes of the entry.
    const CNineSliceData* stored = Sprite_Data(4)->m_pNineSlice;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->left, 3);
    EXPECT_EQ(stored->top, 5);
    EXPECT_EQ(stored->right, 7);
    EXPECT_EQ(stored->bottom, 9);
    EXPECT_EQ(stored->tileModes[NINESLICE_LEFT], NINESLICE_REPEAT);
    EXPECT_EQ(stored->tileModes[NINESLICE_TOP], NINESLICE_MIRROR);
    EXPECT_EQ(stored->tileModes[NINESLICE_CENTRE], NINESLICE_HIDE);
    EXPECT_TRUE(stored->geometryChanged);
    ASSERT_NE(Sprite_Data(5)->m_pNineSlice, nullptr) << "a disabled setting is kept too";
}

// Each damaged entry is skipped with a line naming it; the good entry after it still loads.
TEST_F(SpriteChunk, DamagedEntriesAreSkippedWithALine)
{
    // One kind of damage: an entry that is bad as written, or a patch for damage made after
    // writing, and a part of the console line it must cause.
    struct Case
    {
        const char* what;
        SpriteEntry bad;
        void (*patch)(std::vector<uint8_t>&, const datafile::ChunkInfo&);
        const char* line;
    };
    auto with = [](void (*change)(SpriteEntry&))
    {
        SpriteEntry e = Entry("spr_bad", {Item(1)});
        // Gives a box of 8 columns by 1 row, hence the mask size of 1 byte named in one of the
        // expected lines.
        e.bboxRight = 7;
        change(e);
        return e;
    };
    const std::vector<Case> cases = {
        {"a frame outside the file", with([](SpriteEntry& e) { e.frames = {Ref::Raw(0x7FFFFFF0u)}; }), nullptr,
         "frame 0 points outside the file"},
        {"more frames than the file holds", with([](SpriteEntry& e) { e.frameCount = 0x40000000u; }), nullptr,
         "frame offsets do not fit the file"},
        {"more masks than the file holds", with([](SpriteEntry& e) { e.maskCount = 0x10000000u; }), nullptr,
         "masks of 1 bytes do not fit the file"},
        {"masks for an inverted box", with([](SpriteEntry& e) {
             // Left 9 lies beyond right 7, so the box has no columns and no mask size can follow
             // from it.
             e.bboxLeft = 9;
             e.masks = {{1}};
         }),
         nullptr, "for an empty bounding box"},
        {"skeleton texts past the end", with([](SpriteEntry& e) {
             e.type = SPRITE_TYPE_SKELETON;
             // A length this close to 2^32 would wrap if added to an offset of 0x100 or more in 32
             // bits and look small, so the bounds check has to withstand that.
             e.skeletonJsonLength = 0xFFFFFF00u;
         }),
         nullptr, "skeleton texts of"},
        {"a nine-slice block outside the file", with([](SpriteEntry& e) { e.nineSlice = std::array<int32_t, 10>{}; }),
         [](std::vector<uint8_t>& file, const datafile::ChunkInfo& info)
         {
             // The nine-slice offset is the last word of the version 3 header, at entry offset 80.
             PutWord(file, Word(file, info.bodyOffset + 4) + 80, 0xFFFFFF00u);
         },
         "its nine-slice data lies outside the file"},
        {"an entry outside the file", with([](SpriteEntry&) {}),
         [](std::vector<uint8_t>& file, const datafile::ChunkInfo& info) { PutWord(file, info.bodyOffset + 4, 0xFFFFFFF0u); },
         "its header lies outside the file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that a line printed by an earlier one cannot satisfy the
        // search.
        ConsoleCapture console;
        SpriteEntry good = Entry("spr_good", {Item(2)});
        ASSERT_TRUE(Load({c.bad, good}, c.patch));
        EXPECT_FALSE(Sprite_Exists(0));
        EXPECT_EQ(Sprite_Find("spr_bad"), -1);
        EXPECT_NE(console.Text().find("SPRT: sprite 0 is skipped: "), std::string::npos) << console.Text();
        EXPECT_NE(console.Text().find(c.line), std::string::npos) << console.Text();
        // The good sprite stays at index 1: a skipped entry leaves its slot empty and nothing
        // moves up.
        ASSERT_EQ(Sprite_Find("spr_good"), 1);
        EXPECT_EQ(FrameWidths(Sprite_Data(1)), (std::vector<int32_t>{20}));
        testgame::Remove();
    }
}

TEST_F(SpriteChunk, ACountBeyondTheChunkReadsTheOffsetsThatFit)
{
    ConsoleCapture console;
    // The first word of the chunk body is the sprite count, followed by the entry offsets. Raising
    // it from 1 to 1000 claims far more offsets than the chunk has room for, yet the real entry
    // must still load into slot 0.
    ASSERT_TRUE(Load({Entry("spr_a", {Item(1)})},
                     [](std::vector<uint8_t>& file, const datafile::ChunkInfo& info) { PutWord(file, info.bodyOffset, 1000); }));
    EXPECT_NE(console.Text().find("SPRT: 1000 sprites do not fit the chunk"), std::string::npos);
    EXPECT_EQ(Sprite_Find("spr_a"), 0);
}
} // namespace
