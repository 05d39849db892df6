// Asset tags: the TAGS chunk (its version, names stored at two offsets, reloads), and the queries,
// additions, removals and clears of the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "Function/Function_Resource.h"
#include "Tags/TagManager.h"
#include "TestGame.h"

namespace
{
using datafile::TaggedAsset;

// Packs the type into the top 8 bits and the index into the low 24, so TagKeyOf(1, 3) is
// 0x01000003. An index of 0x1000000 or more would spill into the type. The arguments are type
// first, whereas the store's queries take the index first.
uint32_t TagKeyOf(uint32_t type, uint32_t index)
{
    return (type << 24) | index;
}

// Loads a small data file holding the given tags and removes the game after each test. The file
// bytes live in a member, so they outlast Load, and TearDown runs before the fixture and its bytes
// are destroyed.
class AssetTags : public testing::Test
{
  protected:
    void TearDown() override { testgame::Remove(); }
    bool Load(const datafile::TagsChunk& tags)
    {
        // Assigning m_file releases the bytes of an earlier Load before testgame::Load starts, so
        // a reload cannot count on the previous file still being readable.
        datafile::Writer w;
        w.GEN8({});
        w.TAGS(tags);
        m_file = w.Finish();
        return testgame::Load(m_file, testgame::Tags);
    }
    static std::vector<std::string> TagsOf(int32_t index, int32_t type)
    {
        // An asset without an entry and one whose list is empty both give an empty vector; a test
        // that must tell them apart asks TagManager_GetAssetTags itself. Sorting makes the
        // expectations independent of the stored order, and duplicates are kept so that a tag
        // stored twice would show.
        std::vector<std::string> out;
        if (const TagList* list = TagManager_GetAssetTags(index, type))
            for (int32_t i = 0; i < list->count; ++i)
                out.emplace_back(list->tags[i]);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<uint8_t> m_file;
};

TEST_F(AssetTags, AnUnknownVersionLoadsNoTags)
{
    ConsoleCapture console;
    datafile::TagsChunk tags;
    // The reader expects version 1, so the load must report failure and leave asset 3 without an
    // entry, although the rest of the chunk describes one.
    tags.version = 2;
    tags.tags = {"enemy"};
    tags.assets = {TaggedAsset{TagKeyOf(1, 3), {"enemy"}, false}};
    EXPECT_FALSE(Load(tags));
    EXPECT_TRUE(console.Contains("unknown TAGS_VERSION:2 expected:1\n")) << console.Output();
    EXPECT_EQ(TagManager_GetAssetTags(3, 1), nullptr);
}

TEST_F(AssetTags, ANameStoredTwiceIsOneTag)
{
    datafile::TagsChunk tags;
    tags.tags = {"enemy", "boss"};
    tags.assets = {TaggedAsset{TagKeyOf(1, 3), {"enemy"}, false}, TaggedAsset{TagKeyOf(1, 5), {"enemy", "boss"}, true}};
    ASSERT_TRUE(Load(tags));
    const char* enemy[] = {"enemy"};
    // The last argument is the asset type. Both assets must be found through the one name, even
    // though each of them names enemy in its own record; type 6 has no tagged assets and gives
    // nothing.
    std::vector<int32_t> ids = TagManager_GetAssetIds(enemy, 1, 1);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(TagsOf(5, 1), (std::vector<std::string>{"boss", "enemy"}));
    EXPECT_TRUE(TagManager_GetAssetIds(enemy, 1, 6).empty());
}

TEST_F(AssetTags, HasAndAnyWithAnUnknownName)
{
    datafile::TagsChunk tags;
    tags.tags = {"A"};
    tags.assets = {TaggedAsset{TagKeyOf(1, 3), {"A"}, false}};
    ASSERT_TRUE(Load(tags));
    // The last argument of the queries below selects the test: true asks for all the names, false
    // for at least one. Asset 3 has A but not nobody, so the first fails and the second holds.
    const char* both[] = {"A", "nobody"};
    EXPECT_FALSE(TagManager_AssetHasTags(3, 1, both, 2, true));
    EXPECT_TRUE(TagManager_AssetHasTags(3, 1, both, 2, false));
    EXPECT_TRUE(TagManager_AssetHasTags(3, 1, nullptr, 0, true));   // none given, an entry: true
    EXPECT_FALSE(TagManager_AssetHasTags(4, 1, nullptr, 0, true));  // no entry
    EXPECT_FALSE(TagManager_AssetHasTags(3, 1, nullptr, 0, false));
    const char* lower[] = {"a"};
    EXPECT_FALSE(TagManager_AssetHasTags(3, 1, lower, 1, false)); // names are case-sensitive
}

TEST_F(AssetTags, AddRemoveAndClear)
{
    ASSERT_TRUE(Load({}));
    // The same name twice in one call must give one tag. Later calls pass a count of 1 and so use
    // the first element alone.
    const char* twice[] = {"new", "new"};
    EXPECT_TRUE(TagManager_AddAssetTags(3, 1, twice, 2));
    EXPECT_EQ(TagsOf(3, 1), std::vector<std::string>{"new"});
    // The result tells whether anything was added; new is already there, so it is false.
    EXPECT_FALSE(TagManager_AddAssetTags(3, 1, twice, 1));
    const char* cased[] = {"New", ""};
    EXPECT_TRUE(TagManager_AddAssetTags(3, 1, cased, 2)); // the empty name is not a tag
    EXPECT_EQ(TagsOf(3, 1), (std::vector<std::string>{"New", "new"}));
    EXPECT_FALSE(TagManager_AddAssetTags(-1, 1, twice, 1));
    for (int32_t index : {5, 9})
        TagManager_AddAssetTags(index, 1, twice, 1);
    EXPECT_TRUE(TagManager_RemoveAssetTags(5, 1, twice, 1));
    EXPECT_FALSE(TagManager_RemoveAssetTags(5, 1, twice, 1));
    // Type -1 does not restrict the search to one type, so the assets of type 1 are found. Asset 5
    // is absent because its tag was removed above.
    std::vector<int32_t> ids = TagManager_GetAssetIds(twice, 1, -1);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 9}));
    // Clearing empties the list but keeps the entry, so the lookup gives a list with count 0 and
    // not null. Asset 4 has no entry to clear, hence false.
    EXPECT_TRUE(TagManager_ClearAssetTags(3, 1));
    EXPECT_NE(TagManager_GetAssetTags(3, 1), nullptr);
    EXPECT_EQ(TagManager_GetAssetTags(3, 1)->count, 0);
    EXPECT_FALSE(TagManager_ClearAssetTags(4, 1));
    EXPECT_FALSE(TagManager_AssetHasTags(3, 1, twice, 1, false));
}

TEST_F(AssetTags, TaggedAssetsAreListedByName)
{
    ASSERT_TRUE(Load({}));
    const char* tag[] = {"loot"};
    for (int32_t index : {3, 4})
        TagManager_AddAssetTags(index, 1, tag, 1);
    // Gives a name to asset 3 and null to asset 4. The lambda captures nothing, and the returned
    // literal stays valid after the namer is replaced.
    TagManager_SetAssetNamer([](int32_t index, int32_t) -> const char* { return index == 3 ? "spr_three" : nullptr; });
    const std::vector<const char*> names = TagManager_GetAssets(tag, 1);
    // Put back before the ASSERT below, which returns from the test when it fails and would leave
    // the lambda installed for later tests.
    TagManager_SetAssetNamer(Asset_GetName);
    ASSERT_EQ(names.size(), 1u); // an asset without a name is left out
    EXPECT_STREQ(names[0], "spr_three");
}

// A second load replaces the maps; the names made at run time and the lists go (LeakSanitizer).
TEST_F(AssetTags, AReloadFreesTheEarlierMaps)
{
    datafile::TagsChunk tags;
    tags.tags = {"first"};
    tags.assets = {TaggedAsset{TagKeyOf(1, 1), {"first"}, false}};
    ASSERT_TRUE(Load(tags));
    // This name is not in the file, so the store has to make its own copy or record for it, which
    // the second load must release with the lists.
    const char* made[] = {"made_at_run_time"};
    TagManager_AddAssetTags(1, 1, made, 1);
    tags.tags = {"second"};
    tags.assets = {TaggedAsset{TagKeyOf(1, 2), {"second"}, false}};
    ASSERT_TRUE(Load(tags));
    // The new file tags asset 2 alone. Asset 1 must lose both its loaded tag and the one added at
    // run time, rather than having the two files' tags merged.
    EXPECT_EQ(TagManager_GetAssetTags(1, 1), nullptr);
    EXPECT_EQ(TagsOf(2, 1), std::vector<std::string>{"second"});
    EXPECT_FALSE(TagManager_AssetHasTags(1, 1, made, 1, false));
}
} // namespace
