// The asset directory: names to indices and types, and back, over the kinds whose tables exist.
#include <gtest/gtest.h>

#include <string>

#include "Code/Code_Script.h"
#include "EngineReset.h"
#include "Function/Function_Resource.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "TimeLine/TimeLine.h"

// Makes one asset of each of four kinds, then looks each up by name and turns the index and type
// back into a name. Misses are checked last: unknown or null names, types without a result and a
// negative index.
TEST(AssetDirectory, LookupsOfEachKind)
{
    EngineReset reset;
    const int32_t room = Room_Add();
    const int32_t timeline = TimeLine_Add();
    const int32_t object = Object_AddInternalObject();
    // The script is registered with a prefix but found as "scr_move", and its asset index is the
    // table index plus 100000, so entry 2 would be 100002.
    const int32_t script = Script_Add(new CScript("qfl_Script_scr_move"));

    struct Kind
    {
        std::string name;
        int32_t type;
        int32_t index;
        const char* shownName; // what Asset_GetName gives
    } kinds[] = {
        {"__newroom" + std::to_string(room), eAsset_Room, room, nullptr},
        {"__newtimeline" + std::to_string(timeline), eAsset_Timeline, timeline, nullptr},
        {"__KQInternalObject__" + std::to_string(object), eAsset_Object, object, nullptr},
        {"scr_move", eAsset_Script, 100000 + script, "scr_move"},
    };
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.name);
        // Starts from a value no lookup is expected to give, so a hit must overwrite it.
        int32_t type = -7;
        EXPECT_EQ(Asset_FindByName(k.name.c_str(), &type), k.index);
        EXPECT_EQ(type, k.type);
        const char* name = Asset_GetName(k.index, k.type);
        ASSERT_NE(name, nullptr);
        // A null shownName means the name given back equals the one looked up.
        EXPECT_EQ(std::string(name), k.shownName != nullptr ? k.shownName : k.name);
        // Another kind's index of the same number is not this asset.
        EXPECT_EQ(Asset_GetName(k.index + 1000, k.type), nullptr);
    }

    int32_t type = -7;
    EXPECT_EQ(Asset_FindByName("no_such_asset", &type), -1);
    EXPECT_EQ(type, -7); // left as it was
    EXPECT_EQ(Asset_FindByName(nullptr, &type), -1);
    EXPECT_EQ(Asset_GetName(0, eAsset_Tilemap), nullptr);
    EXPECT_EQ(Asset_GetName(0, 99), nullptr);
    EXPECT_EQ(Asset_GetName(-1, eAsset_Room), nullptr);
}
