// The game's asset lists against its function list, the bundle files, and a damaged data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "App/VideoStandIn.h"
#include "ConsoleCapture.h"
#include "Extension/Extension_Package.h"
#include "KQAL/src/KQAL.h"
#include "Game.h"
#include "GameContent.h"
#include "TestGame.h"

// Checks the content lists, the bundle and the data file built from them without stepping a game
// frame. The list tests work on rows and bytes in memory alone. The loading tests hand whole or
// damaged bytes to the engine's own chunk readers and judge them by return value, console text or
// the loaded tables. What a load leaves behind can outlive it, so each load is followed by its
// clean-up, such as testgame::Remove or Path_FreeAll. In the data file a chunk is an 8-byte
// header, tag and body size, followed by the body.
TEST(GameContent, EveryObjectEventWithCodeIsOneTheListGives)
{
    const content::ListCheck check = content::CheckEventsAgainstList();
    // front() is reached only on a failure, when errors has an element: the macro evaluates the
    // streamed text just then.
    EXPECT_TRUE(check.errors.empty()) << check.errors.front();
    // Every event the list gives has its code now: one without is named.
    for (const std::string& note : check.notes)
        ADD_FAILURE() << note;
}

// Indices and names must be unique within a kind, not across kinds: object 55 is o_ScreenResizer
// and sound 55 is snd_select.
TEST(GameContent, NoIndexOrNameTwicePerKind)
{
    struct KindCase
    {
        const char* kind;
        std::vector<std::pair<int32_t, std::string>> rows;
    };
    std::vector<KindCase> kinds(5);
    kinds[0].kind = "object";
    for (const auto& r : content::Objects())
        kinds[0].rows.emplace_back(r.index, r.name);
    kinds[1].kind = "sprite";
    for (const auto& r : content::Sprites())
        kinds[1].rows.emplace_back(r.index, r.name);
    kinds[2].kind = "sound";
    for (const auto& r : content::Sounds())
        kinds[2].rows.emplace_back(r.index, r.name);
    kinds[3].kind = "room";
    for (const auto& r : content::Rooms())
        kinds[3].rows.emplace_back(r.index, r.name);
    kinds[4].kind = "shader";
    for (const auto& r : content::Shaders())
        kinds[4].rows.emplace_back(r.index, r.name);
    for (const KindCase& k : kinds)
    {
        std::set<int32_t> indices;
        std::set<std::string> names;
        for (const auto& [index, name] : k.rows)
        {
            EXPECT_TRUE(indices.insert(index).second) << k.kind << " index " << index;
            EXPECT_TRUE(names.insert(name).second) << k.kind << " name " << name;
        }
    }
    // The reserved prefix: only character sprites start with "s_".
    const std::set<std::string> stems(content::CharacterStems().begin(), content::CharacterStems().end());
    EXPECT_EQ(stems.size(), 46u);
    int characters = 0;
    for (const content::SpriteRow& s : content::Sprites())
        if (s.name.rfind("s_", 0) == 0) ++characters;
    // Eight animations per stem make 46 x 8 = 368; a further sprite with the prefix breaks the
    // count.
    EXPECT_EQ(characters, 46 * 8);
    EXPECT_EQ(content::Sounds().size(), static_cast<size_t>(content::kSoundCount));
    // The asset constants of the code are the list's indices.
    EXPECT_EQ(game::obj::o_GameManager.index, 25);
    EXPECT_EQ(game::spr::spr_pixel.index, 443);
    EXPECT_EQ(game::spr::s_DeVuziroRun.index, 394);
    EXPECT_EQ(game::spr::s_DuzoredOvedezIdle.index, 233);
    EXPECT_EQ(game::spr::s_DuzoredOvedezJump.index, 234);
    EXPECT_EQ(game::spr::spr_rototype_mintydelight.index, 355);
    EXPECT_EQ(game::spr::spr_bg_circus_sd.index, 1013);
    EXPECT_EQ(game::rm::splash.index, 5);
    EXPECT_EQ(game::snd::snd_select.index, 55);
    EXPECT_EQ(game::sh::sh_AfterImage.index, 16);
}

TEST(GameContent, TheBundleHoldsTheTextTableVideosAndTheExtensionClasses)
{
    const auto files = content::BundleFiles();
    // Gives a pointer into files, or null for a path not in the bundle, so it stays usable as long
    // as files does.
    auto find = [&](const std::string& path) -> const std::vector<uint8_t>*
    {
        for (const auto& [p, data] : files)
            if (p == path) return &data;
        return nullptr;
    };
    const std::vector<uint8_t>* csv = find("gameText.csv");
    ASSERT_NE(csv, nullptr);
    const std::string text(csv->begin(), csv->end());
    // The match has to start at 0 and takes in the line break, so a column added before or after
    // the listed languages fails.
    EXPECT_EQ(text.rfind("|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi\n", 0), 0u);
    EXPECT_NE(text.find("|start_game@jp|"), std::string::npos);
    // The line break and the bar enclose the whole key, so a longer key that merely ends in this
    // text does not count.
    EXPECT_NE(text.find("\nname_devuziro|"), std::string::npos);
    EXPECT_NE(text.find("\nrotoname_croissant|"), std::string::npos);
    EXPECT_NE(text.find("\nbarrage_mode_description|"), std::string::npos);

    int videos = 0;
    std::map<int32_t, int> shapes; // long side -> files
    for (const auto& [path, data] : files)
        if (path.rfind("SpashVideos/", 0) == 0)
        {
            ++videos;
            VideoStandInHeader clip;
            ASSERT_TRUE(VideoStandIn_Read(data.data(), data.size(), &clip)) << path;
            EXPECT_EQ(data.size(), VIDEO_STANDIN_HEADER_SIZE) << path;
            EXPECT_EQ(std::min(clip.width, clip.height), 90) << path;
            EXPECT_EQ(clip.frames, 30) << path;
            const bool landscape = path.find("Landscape") != std::string::npos;
            EXPECT_EQ(clip.width > clip.height, landscape) << path;
            // Files are grouped by long side, so 160 x 90 and 90 x 160 both add to 160. With the
            // short side fixed at 90, the long side alone names the shape.
            shapes[std::max(clip.width, clip.height)] += 1;
        }
    EXPECT_EQ(videos, 12);
    // Each of the six shapes has its portrait and its landscape file.
    EXPECT_EQ(shapes, (std::map<int32_t, int>{{120, 2}, {129, 2}, {135, 2}, {144, 2}, {160, 2}, {195, 2}}));
    ASSERT_NE(find("SpashVideos/16x9/1920_1366_1334_1136/16x9_Portrait_1920.mp4"), nullptr);
    for (const char* path : {"audiogroup1.dat", "credits.txt", "testers.txt", "Silver.ttf"})
        EXPECT_NE(find(path), nullptr) << path;
    const std::vector<uint8_t>* credits = find("credits.txt");
    EXPECT_EQ((*credits)[0], '*') << "credits start with a heading";

    const std::string info = content::InfoList();
    EXPECT_NE(info.find("\"KQNumExtensionClasses\": \"4\""), std::string::npos) << info;
    EXPECT_NE(info.find("\"KQExtensionClass0\": \"TapticEngine\""), std::string::npos) << info;
}

// The chunks of a data file: tag, file offset of the header, body size.
struct GameContentChunk
{
    std::string tag;
    size_t at;
    uint32_t size;
};
// Walks the chunks from offset 8, just after the FORM tag and size. A step is the header plus the
// body: a chunk at 8 with size 100 is followed by one at 8 + 8 + 100 = 116. The sizes are taken as
// they stand, so the walk is meant for the intact file.
std::vector<GameContentChunk> GameContentChunks(const std::vector<uint8_t>& file)
{
    std::vector<GameContentChunk> chunks;
    for (size_t at = 8; at + 8 <= file.size();)
    {
        uint32_t size = 0;
        std::memcpy(&size, &file[at + 4], 4);
        chunks.push_back({std::string(file.begin() + at, file.begin() + at + 4), at, size});
        at += 8 + size;
    }
    return chunks;
}

TEST(GameContent, ATruncatedCopyIsRefusedWithTheReadersOwnErrors)
{
    const std::vector<uint8_t> file = content::GameDataFile();
    ASSERT_GT(file.size(), 1000u);
    // Cut short, the file no longer matches its FORM header.
    for (size_t keep : {file.size() / 2, file.size() - 10, static_cast<size_t>(64)})
    {
        SCOPED_TRACE(keep);
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
        ConsoleCapture console;
        EXPECT_FALSE(testgame::Load(cut, testgame::Objects | testgame::Rooms | testgame::Sprites));
        EXPECT_NE(console.Text().find("unexpected size " + std::to_string(keep)), std::string::npos)
            << console.Text();
        testgame::Remove();
    }

    // A chunk cut short inside a file whose frame still holds: the rest of its body becomes a chunk
    // the engine skips, so that only the chunk's own reader can tell. Cut after its count (the list
    // no longer fits), inside its records, and before its last record.
    const unsigned readers = testgame::Objects | testgame::Rooms | testgame::Sprites | testgame::Fonts |
                             testgame::Sounds | testgame::Shaders;
    struct CutCase
    {
        const char* tag;
        std::string countOnly, lastRecord, reader; // what the reader says (lastRecord: "@" is its offset)
    };
    // The counts and the last indices in these texts go together, 56 entries and entry 55 for
    // SOND, so an added asset changes both texts of its row.
    const CutCase cases[] = {
        {"SOND", "Audio_LoadSounds: 56 entries do not fit in a chunk of 4 bytes",
         "Audio_LoadSounds: sound entry 55 lies outside the game data", "Audio_LoadSounds: "},
        {"AGRP", "Audio_LoadGroups: 2 entries do not fit in a chunk of 4 bytes",
         "Audio_LoadGroups: group entry 1 lies outside the game data", "Audio_LoadGroups: "},
        {"SPRT", "SPRT: 1120 sprites do not fit the chunk of 4 bytes",
         "SPRT: sprite 1119 is skipped: its record at @ lies outside the chunk", "SPRT: "},
        {"SHDR", "chunk SHDR: list at body offset 0: count 17 does not fit",
         "SHDR: shader 16 entry at @ lies outside the chunk body", "shader "},
        {"FONT", "FONT: 5 fonts do not fit the chunk of 4 bytes", "FONT: font 4 lies outside the chunk",
         "FONT: "},
        {"OBJT", "chunk OBJT: list at body offset 0: count 68 does not fit",
         "OBJT: object entry at @ lies outside the chunk body", "OBJT: "},
        {"ROOM", "chunk ROOM: list at body offset 0: count 7 does not fit",
         "ROOM: room 6 entry at @ lies outside the chunk body", "ROOM: "},
    };
    const std::vector<GameContentChunk> chunks = GameContentChunks(file);
    for (const CutCase& c : cases)
    {
        const auto chunk =
            std::find_if(chunks.begin(), chunks.end(), [&](const auto& k) { return k.tag == c.tag; });
        ASSERT_NE(chunk, chunks.end()) << c.tag;
        const size_t body = chunk->at + 8;
        // The body opens with the count, followed by that many file offsets; for 56 entries the
        // last offset is at body + 224.
        uint32_t count = 0, last = 0;
        std::memcpy(&count, &file[body], 4);
        ASSERT_GT(count, 0u);
        std::memcpy(&last, &file[body + 4 * count], 4);
        // Record offsets count from the start of the file, so body is taken off for a position in
        // the chunk; this check keeps the subtraction from wrapping.
        ASSERT_GT(last, body);
        const uint32_t lastAt = static_cast<uint32_t>(last - body);
        // (The skipped chunk's header needs 8 bytes: a cut closer to the end is moved to leave them.)
        const uint32_t room = chunk->size - 8;
        // Three lengths: the count alone; halfway between the end of the list and the last record,
        // rounded down to a multiple of 4; and up to the last record. With 7 entries the list ends
        // at 32, so lastAt 1010 gives 521 and then 520.
        const std::pair<uint32_t, std::string> cuts[] = {
            {4, c.countOnly},
            {std::min((4 * count + 4 + lastAt) / 2 & ~3u, room), c.reader},
            {std::min(lastAt, room), c.lastRecord}};
        for (const auto& [keep, expected] : cuts)
        {
            SCOPED_TRACE(std::string(c.tag) + " cut to " + std::to_string(keep));
            std::vector<uint8_t> copy = file;
            auto put = [&](size_t at, uint32_t v) { std::memcpy(&copy[at], &v, 4); };
            // The two sizes must add up to the old one, or later chunks and the FORM size would no
            // longer fit. From 1000 bytes cut to 400, the second chunk gets 592: 400 + 8 + 592 =
            // 1000. As keep is at most size - 8, that second size cannot wrap below zero.
            put(chunk->at + 4, keep);
            std::memcpy(&copy[body + keep], "HELP", 4);
            put(body + keep + 4, chunk->size - keep - 8);
            std::string line = expected;
            if (const size_t at = line.find('@'); at != std::string::npos)
                line.replace(at, 1, std::to_string(last));
            Extension_InstallChunkReader();
            ConsoleCapture console;
            testgame::Load(copy, readers);
            EXPECT_NE(console.Text().find(line), std::string::npos) << console.Text();
            // This text would mean that the outer frame had broken, so that the message did not
            // come from the chunk's own reader alone.
            EXPECT_EQ(console.Text().find("unexpected size"), std::string::npos);
            testgame::Remove();
            Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("EXTN"), nullptr);
            KQAL_Quit(); // the sounds and groups the audio library made
        }
    }
}

// The data file carries the path list's PATH chunk, which the path reader takes whole.
TEST(GameContent, ThePathListLoadsFromTheDataFile)
{
    const std::vector<uint8_t> file = content::GameDataFile();
    const DataFile image(file.data(), file.size());
    // Stays without a file unless the loop finds PATH; that null is what the ASSERT below looks
    // for.
    DataChunk path;
    for (uint32_t at = 8; at + 8 <= file.size();)
    {
        uint32_t size = 0;
        std::memcpy(&size, &file[at + 4], 4);
        if (std::memcmp(&file[at], "PATH", 4) == 0)
            path = DataChunk{&image, Runner_Tag("PATH"), at, at + 8, size};
        at += 8 + size;
    }
    ASSERT_NE(path.file, nullptr) << "no PATH chunk";
    ASSERT_TRUE(PATH_Load(path)) << image.Error();
    int32_t highest = -1;
    for (const content::PathRow& row : content::Paths())
    {
        highest = std::max(highest, row.index);
        EXPECT_EQ(Path_Find(row.name), row.index) << row.name;
    }
    // Path_Count takes in empty slots up to the highest index, Path_CountLive does not: paths 0
    // and 3 alone give 4 and 2.
    EXPECT_EQ(Path_Count(), highest + 1);
    EXPECT_EQ(Path_CountLive(), static_cast<int32_t>(content::Paths().size()));
    Path_FreeAll();
}
