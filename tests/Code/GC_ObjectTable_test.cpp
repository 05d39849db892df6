// The collector's object table: registration grows the table and keeps clear of the range a
// collection is working through; released indexes are handed out again first.
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/GC_ObjectTable.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"

TEST(ObjectTable, RegistrationGrowsAndAvoidsTheCollectedRange)
{
    static char dummies[200];
    auto fake = [](int i) { return reinterpret_cast<QFLObject*>(&dummies[i]); };
    struct Case
    {
        const char* what;
        int capacity;
        int registered;
        int rangeStart;
        int rangeEnd;
        int expectedIndex;
        int expectedCapacity;
    } cases[] = {
        {"full table, no collection", 100, 100, 0, 0, 100, 150},
        {"collection over [10, 30) at count 80", 100, 80, 10, 30, 100, 180},
        {"fresh table skips the collected range", 128, 0, 0, 10, 10, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GCObjectTable table;
        GCObjectTable_Init(&table, c.capacity);
        for (int i = 0; i < c.registered; ++i)
            EXPECT_EQ(GC_RegisterObject(&table, fake(i)), i);
        GC_SetCollectedRange(c.rangeStart, c.rangeEnd);
        EXPECT_EQ(GC_RegisterObject(&table, fake(199)), c.expectedIndex);
        EXPECT_EQ(table.capacity, c.expectedCapacity);
        GC_SetCollectedRange(0, 0);
        // A returned index is handed out again first.
        GC_ReleaseIndex(&table, c.expectedIndex);
        EXPECT_EQ(table.slots[c.expectedIndex], nullptr);
        EXPECT_EQ(table.count, c.registered);
        EXPECT_EQ(GC_RegisterObject(&table, fake(198)), c.expectedIndex);
        GCObjectTable_Free(&table);
    }
}
