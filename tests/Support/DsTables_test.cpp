#include <gtest/gtest.h>

#include "ObjectCleanup.h"
#include "ScriptTest.h"

#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Object/JS_Object.h"
#include "Object/WeakRef.h"
#include "Platform/MemoryManager.h"
#include "Code/GC_Bookkeeping.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

namespace
{
// A list stored in a free slot of the list table.
int32_t NewTableList()
{
    const int32_t slot = DS_AllocListSlot();
    g_DsListTable.items[slot] = new CDsList;
    return slot;
}

int32_t NewTableMap()
{
    DsMutexScope lock;
    const int32_t slot = DS_AllocMapSlot();
    g_DsMapTable.items[slot] = new CDsMap;
    return slot;
}

void AddMarked(CDsList* list, int32_t index, uint32_t mark)
{
    RValue v = RValue::MakeReal(index);
    list->Add(&v);
    list->GetItem(list->Size() - 1)->kind |= mark;
}

// Every table slot empty again, as the end of a game leaves them.
class DsTables : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        for (int32_t i = 0; i < g_DsListTable.count; ++i)
        {
            delete g_DsListTable.items[i];
            DsTable_Free(&g_DsListTable, i);
        }
        for (int32_t i = 0; i < g_DsMapTable.count; ++i)
        {
            delete g_DsMapTable.items[i];
            DsTable_Free(&g_DsMapTable, i);
        }
    }
};

int32_t Pass()
{
    return GC_CollectNext(4, GC_COLLECT_FINISH);
}

bool Alive(QFLObject* weak)
{
    return weak->GetMemberForRead(Code_Variable_FindOrAdd("ref"))->kind == VALUE_OBJECT;
}
} // namespace

// Slots are handed out lowest free first, and the table grows by 16 slots at a time.
TEST_F(DsTables, SlotHandOut)
{
    int32_t highest = 0;
    int32_t count = 0;
    EXPECT_EQ(DS_ListStats(&highest, &count), 0);
    EXPECT_EQ(highest, -1);
    const int32_t first = NewTableList();
    const int32_t second = NewTableList();
    EXPECT_EQ(second, first + 1);
    delete g_DsListTable.items[first];
    DsTable_Free(&g_DsListTable, first);
    EXPECT_EQ(NewTableList(), first);
    for (int i = 0; i < 16; ++i)
        NewTableList();
    EXPECT_EQ(g_DsListTable.capacity, 32);
    EXPECT_EQ(DS_ListStats(&highest, &count), 18);
    EXPECT_EQ(highest, count - 1);

    EXPECT_EQ(DS_GetList(second), g_DsListTable.items[second]);
    EXPECT_EQ(ErrorOf([] { DS_GetList(999); }), "Data structure with index does not exist.");
}

// Clearing a list or a map destroys what its marked values name, each container once, and ends when
// marks lead back; a mark naming a free slot is skipped.
TEST_F(DsTables, ClearDestroysMarkedContainersOnce)
{
    const int32_t a = NewTableList();
    const int32_t b = NewTableList();
    const int32_t c = NewTableList();
    const int32_t freed = NewTableList();
    delete g_DsListTable.items[freed];
    DsTable_Free(&g_DsListTable, freed);
    AddMarked(g_DsListTable.items[a], b, DS_MARK_LIST);
    AddMarked(g_DsListTable.items[a], c, DS_MARK_LIST);
    AddMarked(g_DsListTable.items[a], freed, DS_MARK_LIST);
    AddMarked(g_DsListTable.items[c], a, DS_MARK_LIST);
    AddMarked(g_DsListTable.items[c], b, DS_MARK_LIST); // b is reached twice

    CDsList* listA = g_DsListTable.items[a];
    listA->Clear();
    EXPECT_EQ(g_DsListTable.items[a], listA);
    EXPECT_TRUE(listA->Empty());
    EXPECT_EQ(g_DsListTable.items[b], nullptr);
    EXPECT_EQ(g_DsListTable.items[c], nullptr);

    // A map whose value names a list that names the map back.
    const int32_t m = NewTableMap();
    const int32_t l = NewTableList();
    CDsMap* map = g_DsMapTable.items[m];
    RValue key = Str("list");
    RValue index = RValue::MakeReal(l);
    index.kind |= DS_MARK_LIST;
    map->Add(&key, &index);
    AddMarked(g_DsListTable.items[l], m, DS_MARK_MAP);
    map->Clear();
    EXPECT_EQ(g_DsMapTable.items[m], map);
    EXPECT_EQ(g_DsListTable.items[l], nullptr);

    // A copy shares the nested containers; reading a text brings back the number without its mark.
    const int32_t nested = NewTableList();
    AddMarked(listA, nested, DS_MARK_MAP | DS_MARK_LIST); // the map mark wins: no map there
    char* text = nullptr;
    listA->Write(&text);
    CDsList read;
    EXPECT_TRUE(read.Read(text, false));
    MEM_FREE(text);
    EXPECT_EQ(read.GetItem(0)->kind, VALUE_REAL);
    listA->Clear();
    EXPECT_NE(g_DsListTable.items[nested], nullptr);
}

// A struct held only by a container lives as long as the container holds it; once the container is
// cleared its holder marks nothing and the struct is collected.
TEST_F(DsTables, ContainersKeepTheirValuesForTheCollector)
{
    const bool enabled = g_GCEnabled;
    GC_SetEnabled(true);
    Pass();
    QFLObject* watchers[3] = {};
    CDsList list;
    CDsMap map;
    CDsQueue queue;
    for (int i = 0; i < 3; ++i)
    {
        QFLObject* item = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_InitPlain(item);
        watchers[i] = WeakRef_Create(item);
        GC_AddRoot(watchers[i]);
        RValue value = ObjectValue(item);
        if (i == 0) list.Add(&value);
        if (i == 1) map.Add(&value, &value);
        if (i == 2) queue.Enqueue(&value);
    }
    queue.Dequeue(); // a dequeued value still occupies its slot
    Pass();
    for (QFLObject* w : watchers)
        EXPECT_TRUE(Alive(w));
    DsCollectorHolder* holder = list.m_holder;
    ASSERT_NE(holder, nullptr);
    list.Clear();
    map.Clear();
    queue.Clear();
    EXPECT_EQ(list.m_holder, nullptr);
    EXPECT_EQ(holder->m_containerKind, eDsKind_None); // a former holder reaches nothing
    EXPECT_EQ(holder->m_container, nullptr);
    EXPECT_FALSE(GC_IsRoot(holder));
    Pass();
    for (QFLObject* w : watchers)
    {
        EXPECT_FALSE(Alive(w));
        GC_RemoveRoot(w);
    }
    GC_SetEnabled(enabled);
}

// A holder given up by a clear serves the next container that needs one: no new collector object,
// a root again, and the new container's values are the ones it keeps alive.
TEST_F(DsTables, AHolderGivenUpByAClearServesTheNextContainer)
{
    const bool enabled = g_GCEnabled;
    GC_SetEnabled(true);
    Pass();
    QFLObject* item = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_InitPlain(item);
    QFLObject* watcher = WeakRef_Create(item);
    GC_AddRoot(watcher);
    RValue value = ObjectValue(item);
    CDsList first, second;
    const RValue number = RValue::MakeReal(1); // a number needs no holder; the list has room after it
    second.Add(&number);
    first.Add(&value);
    DsCollectorHolder* holder = first.m_holder;
    ASSERT_NE(holder, nullptr);
    first.Clear();
    GC_AddRoot(item); // only this test holds the item until the second list does
    Pass();           // the spare holder is not freed while it waits
    const int64_t allocations = MemoryManager::AllocationCount();
    second.Add(&value);
    GC_RemoveRoot(item);
    EXPECT_EQ(MemoryManager::AllocationCount(), allocations);
    EXPECT_EQ(second.m_holder, holder);
    EXPECT_EQ(holder->m_container, &second);
    EXPECT_EQ(holder->m_containerKind, eDsKind_List);
    EXPECT_TRUE(GC_IsRoot(holder));
    value = RValue();
    Pass();
    EXPECT_TRUE(Alive(watcher)) << "the second list keeps its value";
    second.Clear();
    Pass();
    EXPECT_FALSE(Alive(watcher));
    GC_RemoveRoot(watcher);
    GC_SetEnabled(enabled);
}

// A spare holder freed outright (a free of every object, as a game's end makes) leaves the spares:
// the next container gets a holder of its own, never the freed one.
TEST_F(DsTables, ASpareHolderFreedOutrightIsNeverHandedOut)
{
    CDsList first, second;
    RValue value = RValue::MakeReal(1);
    QFLObject* item = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_InitPlain(item);
    GC_AddRoot(item);
    value = ObjectValue(item);
    first.Add(&value);
    DsCollectorHolder* holder = first.m_holder;
    ASSERT_NE(holder, nullptr);
    first.Clear(); // the holder waits among the spares
    QFLObject::Free(holder, false);
    QFLObject::DrainFreeLists();
    second.Add(&value); // under the address sanitizer a freed holder handed out here is a fault
    ASSERT_NE(second.m_holder, nullptr);
    EXPECT_EQ(second.m_holder->m_container, &second);
    EXPECT_TRUE(GC_IsRoot(second.m_holder));
    second.Clear();
    GC_RemoveRoot(item);
}
