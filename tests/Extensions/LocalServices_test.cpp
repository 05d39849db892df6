// The local services' settings: overrides over options.ini, numbers and lists.
#include <gtest/gtest.h>

#include "Extensions/LocalServices.h"

// Sets overrides by key and reads them back as text, as a number and as a comma-separated list,
// with the caller's default standing in where nothing usable is found.
TEST(LocalServicesSettings, OverridesNumbersAndLists)
{
    LocalServices_ClearOverrides();
    EXPECT_EQ(LocalServices_Setting("NoSuchKey", "dflt"), "dflt");
    EXPECT_EQ(LocalServices_Real("NoSuchKey", 3), 3);

    LocalServices_SetOverride("Frames", "2.5");
    LocalServices_SetOverride("Words", "x");
    // Items match whole, with case and surrounding spaces ignored; the empty pieces after "save"
    // do not make "" a listed item.
    LocalServices_SetOverride("GameServiceFail", " Auth ,save,,");
    EXPECT_EQ(LocalServices_Real("Frames", 1), 2.5);
    EXPECT_EQ(LocalServices_Real("Words", 1), 1);
    const struct
    {
        const char* item;
        bool listed;
    } cases[] = {{"auth", true}, {"SAVE", true}, {"load", false}, {"", false}, {"au", false}};
    for (const auto& c : cases) EXPECT_EQ(LocalServices_ListHas("GameServiceFail", c.item), c.listed) << c.item;

    LocalServices_ClearOverrides();
    EXPECT_FALSE(LocalServices_ListHas("GameServiceFail", "auth"));
}
