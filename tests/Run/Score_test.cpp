// The high-score table: insertion order, the "hiscore.dat" layout, loading of damaged files and
// saves that replace the old file whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Run/Run_Score.h"
#include "SaveArea.h"

namespace
{
std::string ScoreWord(int32_t word)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(static_cast<uint32_t>(word) >> (8 * i));
    return out;
}

// One entry as the file holds it; `length` overrides the name length word.
std::string ScoreEntryBytes(const std::string& name, int32_t value, int32_t length = -1)
{
    std::string out = ScoreWord(length >= 0 || length < -1 ? length : static_cast<int32_t>(name.size())) + name;
    out.append((4 - name.size() % 4) % 4, '\xF0');
    return out + ScoreWord(value);
}

// A file of the given entries; `sizeWord` -1 gives the true size.
std::string ScoreFile(const std::string& entries, int32_t sizeWord = -1)
{
    return "HISC" + ScoreWord(sizeWord >= 0 ? sizeWord : static_cast<int32_t>(entries.size() + 8)) + entries;
}

class HighScores : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Score_ClearHighscores();
        Score_LoadHighscores(); // no file: clears the mark only
    }
    void TearDown() override { Score_ClearHighscores(); }
    std::string FileBytes() const { return SaveArea::Contents(m_area.SavePath("hiscore.dat")); }
    void PutFile(const std::string& bytes) const { SaveArea::Put(m_area.SavePath("hiscore.dat"), bytes); }
    static std::vector<std::pair<std::string, int32_t>> Table()
    {
        std::vector<std::pair<std::string, int32_t>> table;
        for (int32_t place = 1; place <= SCORE_PLACES; ++place)
            table.emplace_back(Score_GetHighscoreName(place), Score_GetHighscoreValue(place));
        return table;
    }
    SaveArea m_area;
};
} // namespace

TEST_F(HighScores, AdditionsFindTheirPlace)
{
    EXPECT_EQ(Score_GetHighscoreName(1), std::string("<nobody>"));
    Score_AddHighscore("zero", 0); // nothing is strictly below 0
    EXPECT_FALSE(Score_Changed());
    EXPECT_EQ(Score_GetHighscoreName(1), std::string("<nobody>"));

    Score_AddHighscore("first", 100);
    Score_AddHighscore("second", 100); // an equal value stays above the new one
    Score_AddHighscore("top", 500);
    EXPECT_TRUE(Score_Changed());
    EXPECT_EQ(Table()[0], std::make_pair(std::string("top"), 500));
    EXPECT_EQ(Table()[1], std::make_pair(std::string("first"), 100));
    EXPECT_EQ(Table()[2], std::make_pair(std::string("second"), 100));
    EXPECT_EQ(Table()[3], std::make_pair(std::string("<nobody>"), 0));

    for (int32_t place : {0, -1, 11, 1000})
    {
        EXPECT_EQ(Score_GetHighscoreValue(place), 0) << place;
        EXPECT_STREQ(Score_GetHighscoreName(place), "") << place;
    }
}

TEST_F(HighScores, SavesTheFileLayoutAndLoadsItBack)
{
    Score_SaveHighscores(); // nothing added since the load
    EXPECT_EQ(FileBytes(), "<missing>");

    Score_AddHighscore("abcde", 7);
    Score_SaveHighscores();
    std::string entries = ScoreEntryBytes("abcde", 7);
    for (int i = 1; i < SCORE_PLACES; ++i)
        entries += ScoreEntryBytes("<nobody>", 0);
    EXPECT_EQ(FileBytes(), ScoreFile(entries));
    EXPECT_EQ(FileBytes().substr(8, 16), ScoreWord(5) + "abcde\xF0\xF0\xF0" + ScoreWord(7));
    EXPECT_FALSE(Score_Changed());

    const auto saved = Table();
    Score_ClearHighscores();
    Score_LoadHighscores();
    EXPECT_EQ(Table(), saved);

    // Saving again without an addition writes nothing.
    PutFile("kept");
    Score_SaveHighscores();
    EXPECT_EQ(FileBytes(), "kept");
}

TEST_F(HighScores, FailedSaveKeepsTheOldFile)
{
    PutFile("old file");
    Score_AddHighscore("someone", 42);
    LoadSave_SetWriteByteLimit(20); // the disk fills after 20 bytes
    Score_SaveHighscores();
    EXPECT_EQ(FileBytes(), "old file");
    EXPECT_TRUE(Score_Changed()); // tried again at the next save
    LoadSave_SetWriteByteLimit(-1);
    Score_SaveHighscores();
    EXPECT_EQ(FileBytes().substr(0, 4), "HISC");
}

// Damaged files: the places before the damage load, the rest keep what they held.
TEST_F(HighScores, DamagedFilesLoadWhatPrecedesTheDamage)
{
    const std::string three = ScoreEntryBytes("a", 3) + ScoreEntryBytes("bb", 2) + ScoreEntryBytes("", 1);
    struct Case
    {
        const char* what;
        std::string file;
        int32_t loaded; // places taken from the file
    } cases[] = {
        {"name length 300 at place 4", ScoreFile(three + ScoreEntryBytes("x", 9, 300)), 3},
        {"negative name length at place 4", ScoreFile(three + ScoreEntryBytes("x", 9, -5)), 3},
        {"name length 256 is taken", ScoreFile(three + ScoreEntryBytes(std::string(256, 'n'), 9)), 4},
        {"file ends inside place 4", ScoreFile(three + ScoreEntryBytes("wxyz", 9).substr(0, 10)), 3},
        {"size word below the bytes", ScoreFile(three, 8), 3},
        {"size word above the bytes", ScoreFile(three, 4000), 0},
        {"foreign magic", "HISK" + ScoreFile(three).substr(4), 0},
        {"only a header", "HISC", 0},
    };
    for (const Case& c : cases)
    {
        Score_ClearHighscores();
        Score_AddHighscore("mine", 1000);
        PutFile(c.file);
        Score_LoadHighscores();
        EXPECT_FALSE(Score_Changed()) << c.what;
        const auto table = Table();
        if (c.loaded == 0)
        {
            EXPECT_EQ(table[0], std::make_pair(std::string("mine"), 1000)) << c.what;
            continue;
        }
        EXPECT_EQ(table[0], std::make_pair(std::string("a"), 3)) << c.what;
        EXPECT_EQ(table[1], std::make_pair(std::string("bb"), 2)) << c.what;
        EXPECT_EQ(table[2], std::make_pair(std::string(""), 1)) << c.what; // length 0: no name
        EXPECT_EQ(table[3].second, c.loaded >= 4 ? 9 : 0) << c.what;
    }
}
