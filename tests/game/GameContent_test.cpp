// The game's asset lists against its function list, the bundle files, and a damaged data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "ConsoleCapture.h"
#include "Game.h"
#include "GameContent.h"
#include "TestGame.h"

TEST(GameContent, EveryObjectEventWithCodeIsOneTheListGives)
{
    const content::ListCheck check = content::CheckEventsAgainstList();
    EXPECT_TRUE(check.errors.empty()) << check.errors.front();
    // Listed events without code yet are only reported.
    for (const std::string& note : check.notes)
        std::printf("note: %s\n", note.c_str());
    EXPECT_FALSE(check.notes.empty());
    const std::string creates = "o_GameManager 0/0 has no code yet";
    EXPECT_EQ(std::count(check.notes.begin(), check.notes.end(), creates), 0);
}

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
    auto find = [&](const std::string& path) -> const std::vector<uint8_t>*
    {
        for (const auto& [p, data] : files)
            if (p == path) return &data;
        return nullptr;
    };
    const std::vector<uint8_t>* csv = find("gameText.csv");
    ASSERT_NE(csv, nullptr);
    const std::string text(csv->begin(), csv->end());
    EXPECT_EQ(text.rfind("|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi\n", 0), 0u);
    EXPECT_NE(text.find("|start_game@jp|"), std::string::npos);
    EXPECT_NE(text.find("\nname_devuziro|"), std::string::npos);
    EXPECT_NE(text.find("\nrotoname_croissant|"), std::string::npos);
    EXPECT_NE(text.find("\nbarrage_mode_description|"), std::string::npos);

    int videos = 0;
    for (const auto& [path, data] : files)
        if (path.rfind("SpashVideos/", 0) == 0)
        {
            ++videos;
            ASSERT_EQ(data.size(), 20u) << path;
            EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "FAKEVID1");
        }
    EXPECT_EQ(videos, 12);
    ASSERT_NE(find("SpashVideos/16x9/1920_1366_1334_1136/16x9_Portrait_1920.mp4"), nullptr);
    for (const char* path : {"audiogroup1.dat", "credits.txt", "testers.txt", "Silver.ttf"})
        EXPECT_NE(find(path), nullptr) << path;
    const std::vector<uint8_t>* credits = find("credits.txt");
    EXPECT_EQ((*credits)[0], '*') << "credits start with a heading";

    const std::string info = content::InfoList();
    EXPECT_NE(info.find("\"KQNumExtensionClasses\": \"4\""), std::string::npos) << info;
    EXPECT_NE(info.find("\"KQExtensionClass0\": \"TapticEngine\""), std::string::npos) << info;
}

TEST(GameContent, ATruncatedCopyIsRefusedWithTheReadersOwnErrors)
{
    const std::vector<uint8_t> file = content::GameDataFile();
    ASSERT_GT(file.size(), 1000u);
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
}

// The data file carries the path list's PATH chunk, which the path reader takes whole.
TEST(GameContent, ThePathListLoadsFromTheDataFile)
{
    const std::vector<uint8_t> file = content::GameDataFile();
    const DataFile image(file.data(), file.size());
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
    EXPECT_EQ(Path_Count(), highest + 1);
    EXPECT_EQ(Path_CountLive(), static_cast<int32_t>(content::Paths().size()));
    Path_FreeAll();
}
