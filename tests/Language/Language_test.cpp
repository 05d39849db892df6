// The language tables of LANG chunks made by the data-file writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "Language/Language.h"
#include "Runner/Runner_Container.h"

using datafile::LanguageChunk;
using datafile::Writer;

namespace
{
struct Image
{
    std::vector<uint8_t> bytes;
    DataFile file;
    DataChunk chunk;

    explicit Image(std::vector<uint8_t> b) : bytes(std::move(b))
    {
        file = DataFile(bytes.data(), bytes.size());
        DataChunkWalk walk(file);
        while (walk.Next(&chunk))
            if (std::memcmp(chunk.TagText().text, "LANG", 4) == 0) return;
        ADD_FAILURE() << "no LANG chunk";
    }
};

const LanguageChunk kTwoLanguages{
    0,
    {"greeting", "farewell"},
    {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo", "Tschuess"}}}};

std::vector<std::string> Texts(int32_t language)
{
    std::vector<std::string> out;
    for (const char* t : Language_Get(language)->texts)
        out.push_back(t);
    return out;
}

class Languages : public ::testing::Test
{
  protected:
    void TearDown() override { Language_Free(); }
};
} // namespace

TEST_F(Languages, TablesHoldEveryLanguageAndEntry)
{
    Writer w;
    w.LANG(kTwoLanguages);
    Image f(w.Finish());
    ASSERT_TRUE(LANG_Load(f.chunk)) << f.file.Error();

    EXPECT_EQ(Language_GetCurrent(), 0);
    ASSERT_EQ(Language_GetCount(), 2);
    ASSERT_EQ(Language_GetEntryCount(), 2);
    EXPECT_STREQ(Language_GetEntryName(1), "farewell");
    EXPECT_EQ(Language_GetEntryName(2), nullptr);
    EXPECT_STREQ(Language_Get(1)->name, "Deutsch");
    EXPECT_STREQ(Language_Get(1)->region, "DE");
    EXPECT_EQ(Texts(0), (std::vector<std::string>{"Hello", "Bye"}));
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"Hallo", "Tschuess"}));
    EXPECT_EQ(Language_Get(2), nullptr);
    EXPECT_EQ(Language_Get(-1), nullptr);
}

TEST_F(Languages, CountsBelowOneEmptyTheTables)
{
    const LanguageChunk cases[] = {
        {0, {}, {{"English", "GB", {}}}}, // no entries
        {0, {"greeting"}, {}},            // no languages
    };
    for (const LanguageChunk& c : cases)
    {
        Writer first;
        first.LANG(kTwoLanguages);
        Image full(first.Finish());
        ASSERT_TRUE(LANG_Load(full.chunk));

        Writer w;
        w.LANG(c);
        Image f(w.Finish());
        EXPECT_TRUE(LANG_Load(f.chunk));
        EXPECT_EQ(Language_GetCount(), 0);
        EXPECT_EQ(Language_GetEntryCount(), 0);
        EXPECT_EQ(Language_GetCurrent(), -1);
    }
    // A negative count is below 1 as well.
    Writer w;
    datafile::ChunkInfo info = w.LANG(kTwoLanguages);
    w.PatchU32(info.bodyOffset + 4, 0xFFFFFFFF);
    Image f(w.Finish());
    EXPECT_TRUE(LANG_Load(f.chunk));
    EXPECT_EQ(Language_GetCurrent(), -1);
}

TEST_F(Languages, CountsAreBoundedByTheChunkBody)
{
    struct Case
    {
        const char* what;
        uint32_t languages, entries; // patched counts
        const char* error;
    } cases[] = {
        {"one language too many", 3, 2, "3 languages of 2 entries do not fit"},
        {"one entry too many", 2, 3, "2 languages of 3 entries do not fit"},
        {"entries past the body", 1, 0x7FFFFFFF, "do not fit"},
        {"a product that would overflow", 0x7FFFFFFF, 0x7FFFFFFF, "do not fit"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Writer good;
        good.LANG(kTwoLanguages);
        Image kept(good.Finish());
        ASSERT_TRUE(LANG_Load(kept.chunk));

        Writer w;
        datafile::ChunkInfo info = w.LANG(kTwoLanguages);
        w.PatchU32(info.bodyOffset + 4, c.languages);
        w.PatchU32(info.bodyOffset + 8, c.entries);
        Image f(w.Finish());
        EXPECT_FALSE(LANG_Load(f.chunk));
        EXPECT_NE(f.file.Error().find(c.error), std::string::npos) << f.file.Error();
        // The tables read before are left as they were.
        EXPECT_EQ(Language_GetCount(), 2);
        EXPECT_EQ(Texts(0), (std::vector<std::string>{"Hello", "Bye"}));
    }

    // A text reference that points outside the file.
    Writer w;
    datafile::ChunkInfo info = w.LANG(kTwoLanguages);
    w.PatchU32(info.bodyOffset + 12 + 8 + 8 + 4, 0x7FFFFFF0);
    Image f(w.Finish());
    EXPECT_FALSE(LANG_Load(f.chunk));
    EXPECT_TRUE(f.file.HasError());

    // A body too short for the counts.
    Writer shortBody;
    shortBody.RawChunk("LANG", std::vector<uint8_t>(8));
    Image s(shortBody.Finish());
    EXPECT_FALSE(LANG_Load(s.chunk));
}
