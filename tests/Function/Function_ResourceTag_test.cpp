// The asset-tag built-ins: assets named, indexed with a type or given as references; adding,
// removing, testing and clearing tags; assets by tag; their argument checks and notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Sound/Audio_Interface.h"
#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "Function/Function_Resource.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// Runs the tag built-ins by name and compares their numbers, arrays, error texts and console
// notices with expected ones. The fixture makes two rooms for each test: one receives tags, the
// other stays untagged for contrast. Tags outlive the call that sets them, so statement order
// inside a test matters: later checks count on what earlier calls left behind. Sprites and sounds
// appear only as bare indices with a type, which is enough to carry tags but not to be found by
// name.
constexpr int32_t kTagRefRoom = 0x1000003;
constexpr int32_t kTagRefSprite = 0x1000001;
constexpr int32_t kTagRefSound = 0x1000002;

// GoogleTest builds a new fixture object for each test, so no test sees the rooms of another. The
// members exist before SetUp runs and are destroyed after TearDown.
class ResourceTags : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Must come before the first Call, since the tests reach the built-ins by their script
        // names.
        InitResourceFunctions();
        // No sound takes part: with audio off, the directory's sound lookup finds nothing quietly.
        Audio_SetDisabled(true);
        // Sprites that earlier cases in the process made would be named by the directory.
        Sprite_FreeAll();
        // Rooms are assets the directory finds by name: "__newroom0" and "__newroom1".
        m_tagged = Room_Add();
        m_untagged = Room_Add();
    }
    // The audio switch is global and would outlast the fixture. It is set to enabled outright, not
    // to the value it had before SetUp.
    void TearDown() override { Audio_SetDisabled(false); }
    // Rebuilds the default name from the index, for example 1 gives "__newroom1". It must match
    // what Room_Add assigns, or lookups by name find no asset.
    static std::string Room(int32_t index) { return "__newroom" + std::to_string(index); }
    // The strings of an array result, in order.
    static std::vector<std::string> Texts(const RValue& array)
    {
        std::vector<std::string> texts;
        // EXPECT records the failure and carries on, and ASSERT cannot be used in a function that
        // returns a value. The separate return below therefore keeps pArray from being read on a
        // result that is not an array.
        EXPECT_EQ(array.Kind(), VALUE_ARRAY);
        if (array.Kind() != VALUE_ARRAY) return texts;
        for (int32_t i = 0; i < array.pArray->GetLength(); ++i)
            texts.push_back(TextOf(*array.pArray->GetElement(i)));
        return texts;
    }
    static double Num(const char* name, std::vector<RValue> args)
    {
        // The result needs a name because RValue_ToReal takes a pointer. Going through it lets one
        // helper compare results of different numeric kinds.
        const RValue result = Call(name, std::move(args));
        return RValue_ToReal(&result);
    }

    // Declared first, so it is constructed before the console capture and destroyed after it.
    EngineReset m_reset;
    ConsoleCapture m_console;
    int32_t m_tagged = -1, m_untagged = -1;
};
} // namespace

TEST_F(ResourceTags, AddRemoveAndTestTheTagsOfANamedAsset)
{
    const RValue name = Str(Room(m_tagged).c_str());
    const RValue other = Str(Room(m_untagged).c_str());
    // The return value tells whether something was added and is not a count: the call below that
    // adds both "b" and "c" also gives 1.
    EXPECT_EQ(Num("asset_add_tags", {name, Arr({Str("a"), Str("a")})}), 1)
        << "one tag added, the repeat is not";
    EXPECT_EQ(Num("asset_add_tags", {name, Str("a")}), 0) << "nothing new";
    EXPECT_EQ(Num("asset_add_tags", {name, Arr({Str("b"), R(3), Str("c")})}), 1) << "non-strings are skipped";
    // Tags come back in the order they were added, with the repeated "a" stored once and the
    // number 3 left out.
    EXPECT_EQ(Texts(Call("asset_get_tags", {name})), (std::vector<std::string>{"a", "b", "c"}));

    // The first built-in needs all listed tags, the second needs one. An empty list is the edge
    // case: it holds for the tagged room, as no tag is lacking, but gives 0 for the other room,
    // which has no tag entry at all.
    struct Case
    {
        const char* builtin;
        RValue asset;
        RValue tags;
        double expected;
    } cases[] = {
        {"asset_has_tags", name, Arr({Str("a"), Str("c")}), 1},
        {"asset_has_tags", name, Arr({Str("a"), Str("never_used")}), 0},
        {"asset_has_tags", name, Str("never_used"), 0},
        {"asset_has_tags", name, Arr({}), 1},
        {"asset_has_tags", other, Arr({}), 0},
        {"asset_has_any_tag", name, Arr({Str("never_used"), Str("b")}), 1},
        {"asset_has_any_tag", name, Arr({Str("never_used")}), 0},
        {"asset_has_any_tag", other, Str("a"), 0},
        {"asset_has_tags", Str("no_such_asset"), Str("a"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Num(c.builtin, {c.asset, c.tags}), c.expected) << c.builtin << " " << TextOf(c.tags);

    // Removing one tag it has and one it has not: the last tag takes the freed place.
    EXPECT_EQ(Num("asset_remove_tags", {name, Arr({Str("a"), Str("zz")})}), 1);
    // Order is not kept on removal: from a, b, c the slot of "a" is filled with "c" and the list
    // shrinks to c, b. Asking for "zz" as well does no harm.
    EXPECT_EQ(Texts(Call("asset_get_tags", {name})), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(Num("asset_remove_tags", {name, Str("a")}), 0);
    // Gives 1 because the room still had an entry to clear; the untagged room below gives 0.
    EXPECT_EQ(Num("asset_clear_tags", {name}), 1);
    EXPECT_TRUE(Texts(Call("asset_get_tags", {name})).empty());
    EXPECT_EQ(Num("asset_has_tags", {name, Arr({})}), 1) << "a cleared asset keeps its entry";
    EXPECT_EQ(Num("asset_clear_tags", {other}), 0);
}

// A bare index is ambiguous, since room 0 and sprite 0 share a number. The type must come from a
// name, a reference or an extra argument.
TEST_F(ResourceTags, IndicesNeedATypeReferencesCarryTheirs)
{
    // ASSERT, because the reads below all look for this tag. It is set by index and type, then
    // read by name, by index and by reference, which shows that the three forms reach the same
    // entry.
    ASSERT_EQ(Num("asset_add_tags", {R(m_tagged), Str("hero"), R(eAsset_Room)}), 1);
    // A name's own type wins over a type argument.
    EXPECT_EQ(Texts(Call("asset_get_tags", {Str(Room(m_tagged).c_str()), R(eAsset_Sprite)})),
              (std::vector<std::string>{"hero"}));
    EXPECT_EQ(Texts(Call("asset_get_tags", {R(m_tagged), R(eAsset_Room)})),
              (std::vector<std::string>{"hero"}));
    EXPECT_EQ(Texts(Call("asset_get_tags", {RValue::MakeRef(kTagRefRoom, m_tagged)})),
              (std::vector<std::string>{"hero"}));
    // The same number under another type is another asset, so the room's tag does not show here.
    EXPECT_TRUE(Texts(Call("asset_get_tags", {R(m_tagged), R(eAsset_Sprite)})).empty());
    EXPECT_EQ(Num("asset_add_tags", {R(-1), Str("hero"), R(eAsset_Room)}), 0) << "no asset below index 0";

    // Rows with an index but no type expect the type error; the others have too few or too many
    // arguments. Texts are matched whole, including the name inside them: asset_has_tags reports
    // itself as asset_has_tag().
    struct Case
    {
        const char* builtin;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"asset_get_tags", {R(m_tagged)}, "asset_get_tags() - asset type argument is required"},
        {"asset_add_tags", {R(m_tagged), Str("x")}, "asset_add_tags() - asset type argument is required"},
        {"asset_remove_tags",
         {R(m_tagged), Str("x")},
         "asset_remove_tags() - asset type argument is required"},
        {"asset_has_tags", {R(m_tagged), Str("x")}, "asset_has_tag() - asset type argument is required"},
        {"asset_has_any_tag",
         {R(m_tagged), Str("x")},
         "asset_has_any_tag() - asset type argument is required"},
        {"asset_clear_tags", {R(m_tagged)}, "asset_clear_tags() - asset type argument is required"},
        {"asset_get_tags", {}, "asset_get_tags() - wrong number of arguments"},
        {"asset_get_tags", {R(0), R(3), R(4)}, "asset_get_tags() - wrong number of arguments"},
        {"asset_add_tags", {R(0)}, "asset_add_tags() - wrong number of arguments"},
        {"asset_has_tags", {R(0), Str("x"), R(3), R(4)}, "asset_has_tag() - wrong number of arguments"},
        {"asset_clear_tags", {R(0), R(3), R(4)}, "asset_clear_tags() - wrong number of arguments"},
        {"tag_get_asset_ids", {Str("x")}, "tag_get_asset_ids() - wrong number of arguments"},
        {"tag_get_assets", {Str("x"), R(1)}, "tag_get_assets() - wrong number of arguments"},
    };
    for (Case& c : cases)
        EXPECT_EQ(ErrorOfCall(c.builtin, c.args), c.error) << c.builtin << " with " << c.args.size();
    // The refused calls included an add of "x" and a clear. Had either taken effect, the list
    // would hold "x" or be empty.
    EXPECT_TRUE(Texts(Call("asset_get_tags", {R(m_tagged), R(eAsset_Room)})) ==
                std::vector<std::string>{"hero"})
        << "a refused call changes nothing";
}

TEST_F(ResourceTags, AssetsByTagFilterByType)
{
    // Tagging by index and type does not require that the asset exists: sprites were all freed in
    // SetUp, yet index 0 is returned by the queries below.
    Call("asset_add_tags", {R(0), Str("loud"), R(eAsset_Sprite)});
    Call("asset_add_tags", {R(4), Arr({Str("loud"), Str("music")}), R(eAsset_Sound)});
    Call("asset_add_tags", {Str(Room(m_tagged).c_str()), Str("quiet")});

    // One matching tag is enough, so the unused "nothing" does not rule the sprite out. Sound 4 is
    // also "loud" but is dropped by the type filter, which leaves one result.
    RValue sprites = Call("tag_get_asset_ids", {Arr({Str("loud"), Str("nothing")}), R(eAsset_Sprite)});
    ASSERT_EQ(sprites.Kind(), VALUE_ARRAY);
    ASSERT_EQ(sprites.pArray->GetLength(), 1);
    const RValue* sprite = sprites.pArray->GetElement(0);
    EXPECT_EQ(sprite->Kind(), VALUE_REF);
    // Comparing the whole 64-bit payload checks type and index together; the kind is checked apart
    // because it is not part of the payload.
    EXPECT_EQ(sprite->v64, RValue::MakeRef(kTagRefSprite, 0).v64);
    EXPECT_EQ(Call("tag_get_asset_ids", {Str("music"), R(eAsset_Sprite)}).pArray->GetLength(), 0);

    // Any type: each asset keeps its own type.
    RValue any = Call("tag_get_asset_ids", {Str("loud"), R(-1)});
    // Guards the reads of elements 0 and 1 that follow.
    ASSERT_EQ(any.pArray->GetLength(), 2);
    std::vector<int64_t> found = {any.pArray->GetElement(0)->v64, any.pArray->GetElement(1)->v64};
    // Sorting keeps the test independent of the order in which assets are returned. The expected
    // list must then be written in ascending order, sprite before sound.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int64_t>{RValue::MakeRef(kTagRefSprite, 0).v64,
                                           RValue::MakeRef(kTagRefSound, 4).v64}));

    // Names: only assets the directory can name (the sprite and the sound here have none).
    EXPECT_EQ(Texts(Call("tag_get_assets", {Arr({Str("quiet"), Str("loud")})})),
              (std::vector<std::string>{Room(m_tagged)}));
}

// Unlike a missing type, a tag argument that is neither string nor array raises no error: the call
// prints one line and returns a default.
TEST_F(ResourceTags, ATagArgumentOfAnotherKindIsANotice)
{
    const RValue name = Str(Room(m_tagged).c_str());
    Call("asset_add_tags", {name, Str("a")});
    struct Case
    {
        const char* builtin;
        std::vector<RValue> args;
        const char* notice;
        // Comparing as text covers both defaults in one table: "0" for the numeric built-ins and
        // "[  ]" for an empty array.
        const char* result; // the default result's text
    } cases[] = {
        {"asset_add_tags",
         {name, R(5)},
         "asset_add_tags: parameter 2 should be string or array of strings\n",
         "0"},
        {"asset_remove_tags",
         {name, R(5)},
         "asset_remove_tags: parameter 2 should be string or array of strings\n",
         "0"},
        {"asset_has_tags",
         {name, R(5)},
         "asset_has_tag: parameter 2 should be string or array of strings\n",
         "0"},
        {"asset_has_any_tag",
         {name, R(5)},
         "asset_has_tag: parameter 2 should be string or array of strings\n",
         "0"},
        {"tag_get_asset_ids",
         {R(5), R(3)},
         "tag_get_asset_ids: parameter 1 should be string or array of strings\n",
         "[  ]"},
        {"tag_get_assets",
         {R(5)},
         "tag_get_assets: parameter 1 should be string or array of strings\n",
         "[  ]"},
    };
    for (Case& c : cases)
    {
        // Without this, the output of earlier rows would still be in the capture and the exact
        // comparison below would fail.
        m_console.Text().clear();
        std::string error;
        RValue result;
        // The result is declared outside the lambda so that it can be checked after ErrorOf has
        // returned the error text.
        error = ErrorOf([&] { result = Call(c.builtin, c.args); });
        EXPECT_EQ(error, "") << c.builtin;
        EXPECT_EQ(m_console.Output(), c.notice) << c.builtin;
        EXPECT_EQ(TextOf(result), c.result) << c.builtin;
    }
    // The add and remove calls with a number as tag must have left the one tag in place.
    EXPECT_EQ(Texts(Call("asset_get_tags", {name})), (std::vector<std::string>{"a"}));
}
