/*
 * Checks how variable names turn into integer ids and back, and how the name map and string hash
 * behave. Built-in names resolve to their index in the built-in table, while other names get ids
 * from VARIABLE_FIRST_USER_SLOT up and keep them on repeated lookups. The tables are global, so a
 * test resets what it relies on before it adds names.
 */
#include <gtest/gtest.h>

#include <string>

#include "Code/Code_Variable.h"
#include "Support/Support_Hash.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
bool NoGet(QFLObject*, int32_t, RValue*)
{
    return false;
}
} // namespace

TEST(VariableSlots, NamesGetOneIdEachAndBuiltInsKeepTheirIndex)
{
    // Emptying the table first makes "x" index 0 and "y" index 1, whatever ran earlier.
    Variable_BuiltIn_Free();
    const int32_t builtin = Variable_BuiltIn_Add("x", NoGet, nullptr, false);
    ASSERT_EQ(builtin, 0);
    Variable_BuiltIn_Add("y", NoGet, nullptr, false);
    Code_Variable_Init(0, 0, 0);

    // Instance names outlive Code_Variable_Init, so later counts are compared with this value
    // instead of zero.
    const int32_t before = Code_Variable_InstanceCount();
    const int32_t a = Code_Variable_FindOrAdd("speed_bonus");
    EXPECT_EQ(Code_Variable_FindOrAdd("speed_bonus"), a);
    EXPECT_EQ(Code_Variable_InstanceCount(), before + 1);
    EXPECT_GE(a, VARIABLE_FIRST_USER_SLOT);
    EXPECT_STREQ(Code_Variable_GetName(a), "speed_bonus");

    // Built-in names give their table index and add nothing.
    EXPECT_EQ(Code_Variable_FindOrAdd("x"), builtin);
    EXPECT_EQ(Code_Variable_Find("y"), 1);
    EXPECT_EQ(Code_Variable_InstanceCount(), before + 1);
    EXPECT_STREQ(Code_Variable_GetName(builtin), "x");
    // Only indices 0 and 1 are registered here; 7 gets the built-in fallback text, not the one for
    // user ids.
    EXPECT_STREQ(Code_Variable_GetName(7), "<unknown built-in variable>");

    // Lookups that do not add.
    EXPECT_EQ(Code_Variable_Find("never_seen"), -1);
    EXPECT_EQ(Code_Variable_FindSlot("x"), -1);
    EXPECT_EQ(Code_Variable_FindSlot("speed_bonus"), a);
    EXPECT_EQ(Code_Variable_Lookup("x", 3), builtin);
    EXPECT_EQ(Code_Variable_Lookup("speed_bonus", 1), a);
    EXPECT_EQ(Code_Variable_Lookup("speed_bonus", 3), -1);

    // Ids beyond the highest user id have no name.
    EXPECT_STREQ(Code_Variable_GetName(VARIABLE_FIRST_USER_SLOT + Code_Variable_InstanceCount()),
                 "<unknown variable>");

    // The legacy list: built-ins by index, new names by position.
    const int32_t l1 = Code_Variable_FindOrAddLegacy("old_a");
    const int32_t l2 = Code_Variable_FindOrAddLegacy("old_b");
    EXPECT_NE(l1, l2);
    EXPECT_EQ(Code_Variable_FindOrAddLegacy("old_a"), l1);
    EXPECT_EQ(Code_Variable_FindOrAddLegacy("x"), builtin);
    // With the new format off, GetName resolves l2 through the legacy list. The flag is global and
    // has to be set back afterwards.
    Code_Variable_SetNamesNewFormat(false);
    EXPECT_STREQ(Code_Variable_GetName(l2), "old_b");
    Code_Variable_SetNamesNewFormat(true);

    // An explicit entry.
    Code_Variable_Add("linked", VARIABLE_FIRST_USER_SLOT + 500);
    EXPECT_EQ(Code_Variable_Find("linked"), VARIABLE_FIRST_USER_SLOT + 500);
    Variable_BuiltIn_Free();
}

TEST(VariableSlots, NameMapGrowsWhenItHoldsMoreThanFour)
{
    Code_Variable_Init(0, 0, 0);
    const char* names[] = {"n0", "n1", "n2", "n3", "n4", "n5"};
    for (int i = 0; i < 6; ++i)
    {
        Code_Variable_FindOrAdd(names[i]);
        // Growth depends on the count before the insert: the fifth name finds four entries and
        // stays at 8, the sixth finds five and doubles the capacity to 16.
        EXPECT_EQ(Code_Variable_MapCapacity(), i < 5 ? 8 : 16);
    }
    EXPECT_EQ(Code_Variable_MapCount(), 6);
    // Init starts a new map; the instance names stay until a count is given.
    Code_Variable_Init(0, 0, 0);
    EXPECT_EQ(Code_Variable_MapCount(), 0);
    EXPECT_EQ(Code_Variable_Find("n0"), -1);
}

TEST(VariableSlots, StringHashIsMurmurOfTheBytes)
{
    const char* text = "image_index";
    EXPECT_EQ(Hash_String(text), MurmurHash3_32(text, std::string(text).size(), 0));
    EXPECT_TRUE(Hash_StringEqual("a", "a"));
    EXPECT_FALSE(Hash_StringEqual("a", "b"));
}
