// The debugger's data side: value records byte for byte, container ranges and edits, the state
// replies without an interpreter, and debug_get_callstack.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "ConsoleCapture.h"
#include "Code/Code_Variable.h"
#include "Debug/Debug_Export.h"
#include "EngineReset.h"
#include "Function/Function_Misc.h"
#include "Instance/Instance.h"
#include "Object/JS_Object.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Priority.h"
#include "Support/DS_Tables.h"

namespace
{
// Little-endian bytes of the items a reply should hold.
struct DebugBytes
{
    std::string bytes;
    DebugBytes& Word(uint64_t value, int size)
    {
        // Shifting the value out byte by byte fixes the order whatever the host's own is:
        // Word(0x102, 4) appends 02 01 00 00.
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
        return *this;
    }
    DebugBytes& U32(uint32_t v) { return Word(v, 4); }
    DebugBytes& U64(uint64_t v) { return Word(v, 8); }
    DebugBytes& F64(double d)
    {
        uint64_t bits;
        // memcpy takes the bit pattern of the double; a cast to uint64_t would convert the number
        // instead.
        std::memcpy(&bits, &d, 8);
        return Word(bits, 8);
    }
    DebugBytes& Text(const std::string& text)
    {
        // The length counts the closing zero byte: "hi" is 3 followed by three bytes, and an empty
        // text is 1 followed by one.
        U32(static_cast<uint32_t>(text.size() + 1));
        bytes += text;
        bytes.push_back('\0');
        return *this;
    }
    DebugBytes& Real(double d) { return U32(VALUE_REAL).F64(d); }
};

// A reply buffer and its bytes.
struct DebugReply
{
    IBuffer buffer;
    // The explicit length keeps the zero bytes that replies are full of; building from the pointer
    // alone would stop at the first.
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(buffer.m_data), buffer.m_usedSize); }
};

std::string DebugRecord(const RValue& value)
{
    DebugReply reply;
    Debug_WriteRValue(&value, &reply.buffer);
    return reply.Bytes();
}

// Containers made straight into their tables, destroyed with the fixture.
class DebugContainers : public ::testing::Test
{
  protected:
    // The tables are globals that outlive the fixture, so a container left in them would still be
    // there for the next test.
    ~DebugContainers() override
    {
        Free(&g_DsListTable);
        Free(&g_DsStackTable);
        Free(&g_DsQueueTable);
        Free(&g_DsMapTable);
        Free(&g_DsPriorityTable);
        Free(&g_DsGridTable);
    }
    template <typename T, typename... A> int32_t Make(DsTable<T>* table, A... args)
    {
        const int32_t slot = DsTable_Alloc(table);
        table->items[slot] = new T(args...);
        return slot;
    }
    template <typename T> static void Free(DsTable<T>* table)
    {
        for (int32_t i = 0; i < table->count; ++i)
        {
            delete table->items[i];
            DsTable_Free(table, i);
        }
    }
    // A list of the reals 0..n-1.
    int32_t List(int32_t n)
    {
        const int32_t index = Make(&g_DsListTable);
        for (int32_t i = 0; i < n; ++i)
        {
            RValue v = RValue::MakeReal(i);
            g_DsListTable.items[index]->Add(&v);
        }
        return index;
    }
    // A grid whose cell (x, y) holds x * 1000 + y.
    int32_t Grid(int32_t w, int32_t h)
    {
        const int32_t index = Make(&g_DsGridTable, w, h);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t y = 0; y < h; ++y)
            {
                // The number names its own cell, so swapped axes show up: cell (2, 29) holds 2029
                // and cell (29, 2) holds 29002. It stays unique while the height is at most 1000.
                RValue v = RValue::MakeReal(x * 1000 + y);
                DsGrid_Set(index, x, y, &v);
            }
        return index;
    }
};
} // namespace

TEST(DebugRecords, ValueRecordsByKind)
{
    RValue text;
    RValue_SetString(&text, "hi");
    RValue nullString;
    nullString.kind = VALUE_STRING; // a string value without a record
    nullString.pString = nullptr;
    RValue object;
    object.kind = VALUE_OBJECT;
    object.pObj = nullptr;
    RValue real = RValue::MakeReal(1.5), boolean = RValue::MakeBool(true), int32 = RValue::MakeInt32(-3);
    RValue int64 = RValue::MakeInt64(-2), ref = RValue::MakeRef(0x02000001, 7), undefined, unset = RValue::MakeUnset();
    // The kind numbers are written out as literals, so renumbering the constants would fail here.
    // A bool travels as an f64, an int32 as 4 bytes (-3 is 0xFFFFFFFD), a reference with its first
    // number in the high half of 64 bits, and undefined or unset as the kind word alone.
    struct Case
    {
        const char* what;
        const RValue* value;
        std::string bytes;
    } cases[] = {
        {"real", &real, DebugBytes().U32(0).F64(1.5).bytes},
        {"bool", &boolean, DebugBytes().U32(13).F64(1.0).bytes},
        {"string", &text, DebugBytes().U32(1).Text("hi").bytes},
        {"null string", &nullString, DebugBytes().U32(1).Text("<null>").bytes},
        {"int32", &int32, DebugBytes().U32(7).U32(0xFFFFFFFDu).bytes},
        {"int64", &int64, DebugBytes().U32(10).U64(~uint64_t{1}).bytes},
        {"reference", &ref, DebugBytes().U32(15).U64((uint64_t{0x02000001} << 32) | 7).bytes},
        {"null object", &object, DebugBytes().U32(6).U64(0).U32(0).bytes},
        {"undefined", &undefined, DebugBytes().U32(5).bytes},
        {"unset", &unset, DebugBytes().U32(0x00FFFFFF).bytes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebugRecord(*c.value), c.bytes) << c.what;
    // The kinds go back to undefined before the scope ends, so cleanup meets no string or object
    // value that holds a null pointer.
    nullString.kind = VALUE_UNDEFINED;
    object.kind = VALUE_UNDEFINED;

    // An array goes out as its record's address; the flags above the kind stay in the kind word.
    RValue array;
    RValue_SetArray(&array, Array_Create());
    EXPECT_EQ(DebugRecord(array), DebugBytes().U32(2).U64(reinterpret_cast<uintptr_t>(array.pArray)).bytes);
    RValue flagged = RValue::MakeReal(2);
    flagged.kind |= 0x10000000u;
    // VALUE_REAL is 0, so only the flag is left in the word. The f64 after it shows that the
    // payload is chosen by the kind without its flags.
    EXPECT_EQ(DebugRecord(flagged), DebugBytes().U32(0x10000000u).F64(2).bytes);
}

TEST_F(DebugContainers, RangesAnswerAWindowOfAtMostFifty)
{
    const int32_t list = List(60);
    auto listRange = [&](int32_t start, int32_t first, int32_t count) {
        DebugBytes expected;
        // The cast keeps a negative count as its bit pattern, so -10 is expected as 0xFFFFFFF6,
        // and the loop below then adds nothing.
        expected.U32(60).U32(static_cast<uint32_t>(count));
        for (int32_t i = 0; i < count; ++i)
            expected.Real(first + i);
        DebugReply reply;
        Debug_WriteDSRange(&reply.buffer, eDebugDS_List, list, start);
        EXPECT_EQ(reply.Bytes(), expected.bytes) << start;
    };
    // A start of -1 asks for the whole container. Sixty items do not fit the window, so just the
    // total and a count of 0 come back. From 10 there are exactly 50 left, from 55 there are 5,
    // and 70 gives 60 - 70 = -10.
    listRange(-1, 0, 0);
    listRange(10, 10, 50);
    listRange(55, 55, 5);
    listRange(0, 0, 50);
    listRange(70, 0, -10); // beyond the end: the negative count and no items

    const int32_t small = List(3);
    DebugReply whole;
    // The writer for lists gives the same layout as Debug_WriteDSRange, and three items are few
    // enough for -1 to send them all.
    Debug_WriteDSList(&whole.buffer, small, -1);
    EXPECT_EQ(whole.Bytes(), DebugBytes().U32(3).U32(3).Real(0).Real(1).Real(2).bytes);

    // Stack: top first; queue: from the head.
    const int32_t stack = Make(&g_DsStackTable);
    const int32_t queue = Make(&g_DsQueueTable);
    for (int32_t i = 0; i < 4; ++i)
    {
        RValue v = RValue::MakeReal(i);
        g_DsStackTable.items[stack]->Push(&v);
        g_DsQueueTable.items[queue]->Enqueue(&v);
    }
    // Removing 0 moves the head off the first stored element, so the queue reply below shows that
    // positions count from the head: start 1 is the value 2, and the total is 3.
    RValue* gone = g_DsQueueTable.items[queue]->Dequeue();
    (void)gone;
    DebugReply stackReply;
    Debug_WriteDSRange(&stackReply.buffer, eDebugDS_Stack, stack, -1);
    EXPECT_EQ(stackReply.Bytes(), DebugBytes().U32(4).U32(4).Real(3).Real(2).Real(1).Real(0).bytes);
    DebugReply stackFrom;
    Debug_WriteDSStack(&stackFrom.buffer, stack, 1);
    EXPECT_EQ(stackFrom.Bytes(), DebugBytes().U32(4).U32(3).Real(2).Real(1).Real(0).bytes);
    DebugReply queueReply;
    Debug_WriteDSRange(&queueReply.buffer, eDebugDS_Queue, queue, 1);
    EXPECT_EQ(queueReply.Bytes(), DebugBytes().U32(3).U32(2).Real(2).Real(3).bytes);

    // Priority: each value, then its priority as f64.
    const int32_t priority = Make(&g_DsPriorityTable);
    RValue a = RValue::MakeReal(10);
    RValue pa = RValue::MakeReal(0.5);
    RValue b = RValue::MakeReal(20);
    // An int32 priority is still sent as a bare f64 with no kind word, so each pair here takes 12
    // + 8 = 20 bytes and a reader must not expect a second value record.
    RValue pb = RValue::MakeInt32(3);
    g_DsPriorityTable.items[priority]->Add(&a, &pa);
    g_DsPriorityTable.items[priority]->Add(&b, &pb);
    DebugReply priorityReply;
    Debug_WriteDSRange(&priorityReply.buffer, eDebugDS_Priority, priority, -1);
    EXPECT_EQ(priorityReply.Bytes(), DebugBytes().U32(2).U32(2).Real(10).F64(0.5).Real(20).F64(3).bytes);

    // Map: key and value records in bucket-walk order, from the start.
    const int32_t map = Make(&g_DsMapTable);
    for (int32_t i = 0; i < 3; ++i)
    {
        RValue k = RValue::MakeReal(i);
        RValue v = RValue::MakeReal(100 + i);
        g_DsMapTable.items[map]->Add(&k, &v);
    }
    DebugBytes all;
    all.U32(3).U32(3);
    // The order follows the hash table and not insertion, so the expectation is gathered from the
    // table itself: buckets in ascending order, each chain from its first entry along next.
    std::vector<DsMapEntry*> walk;
    for (int32_t bucket = 0; bucket < g_DsMapTable.items[map]->m_table->BucketCount(); ++bucket)
        for (auto* n = g_DsMapTable.items[map]->m_table->BucketAt(bucket).first; n != nullptr; n = n->next)
            walk.push_back(n->value);
    for (DsMapEntry* e : walk)
        all.Real(e->key.val).Real(e->value.val);
    DebugReply mapReply;
    Debug_WriteDSRange(&mapReply.buffer, eDebugDS_Map, map, -1);
    EXPECT_EQ(mapReply.Bytes(), all.bytes);
    DebugReply mapFrom;
    GetDSMap(&mapFrom.buffer, map, 2);
    EXPECT_EQ(mapFrom.Bytes(), DebugBytes().U32(3).U32(1).Real(walk[2]->key.val).Real(walk[2]->value.val).bytes);

    // Missing containers of every kind, and an unknown kind.
    for (int32_t kind = eDebugDS_List; kind <= eDebugDS_Grid + 1; ++kind)
    {
        DebugReply missing;
        Debug_WriteDSRange(&missing.buffer, kind, 999, -1);
        EXPECT_EQ(missing.Bytes(), DebugBytes().U32(0xFFFFFFFFu).bytes) << kind;
    }
}

// The 10 x 10 grid goes out whole for a start of -1, while the 30 x 30 one answers with its size
// and 0 columns and has to be fetched one column at a time by its x.
TEST_F(DebugContainers, GridRangesAreWholeOrOneColumn)
{
    const int32_t small = Grid(10, 10);
    const int32_t large = Grid(30, 30);
    struct Case
    {
        int32_t grid, width, start, columns;
    } cases[] = {
        {small, 10, -1, 10}, {large, 30, -1, 0}, {large, 30, 2, 1}, {large, 30, 29, 1}, {large, 30, 30, 0},
        {large, 30, 1000, 0},
    };
    for (const Case& c : cases)
    {
        DebugBytes expected;
        expected.U32(c.width).U32(c.width).U32(c.columns);
        // A start of -1 begins at column 0. Cells run down a column before moving right, so start
        // 2 of the large grid yields 2000..2029.
        for (int32_t x = std::max(c.start, 0); x < std::max(c.start, 0) + c.columns; ++x)
            for (int32_t y = 0; y < c.width; ++y)
                expected.Real(x * 1000 + y);
        DebugReply reply;
        Debug_WriteDSRange(&reply.buffer, eDebugDS_Grid, c.grid, c.start);
        EXPECT_EQ(reply.Bytes(), expected.bytes) << c.width << " start " << c.start;
    }
}

TEST_F(DebugContainers, EditsStoreInsideTheContainerOnly)
{
    const int32_t list = List(3);
    const int32_t stack = Make(&g_DsStackTable);
    const int32_t queue = Make(&g_DsQueueTable);
    const int32_t priority = Make(&g_DsPriorityTable);
    const int32_t map = Make(&g_DsMapTable);
    const int32_t grid = Grid(2, 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        RValue v = RValue::MakeReal(i);
        RValue p = RValue::MakeReal(10 + i);
        g_DsStackTable.items[stack]->Push(&v);
        g_DsQueueTable.items[queue]->Enqueue(&v);
        g_DsPriorityTable.items[priority]->Add(&v, &p);
        g_DsMapTable.items[map]->Add(&p, &v);
    }
    using Setter = int32_t (*)(int32_t, int32_t, const RValue*);
    struct Case
    {
        const char* kind;
        Setter set;
        int32_t index;
        int32_t inside;    // a position inside
        int32_t outside;   // the first position outside
        std::function<const RValue*()> stored; // the element the inside position names
    } cases[] = {
        {"list", Debug_SetDSList, list, 1, 3, [&] { return g_DsListTable.items[list]->GetItem(1); }},
        {"stack", Debug_SetDSStack, stack, 0, 3, [&] { return g_DsStackTable.items[stack]->Top(); }},
        {"queue", Debug_SetDSQueue, queue, 2, 3, [&] { return g_DsQueueTable.items[queue]->Tail(); }},
        {"priority", Debug_SetDSPriority, priority, 1, 3, [&] { return &g_DsPriorityTable.items[priority]->m_values[1]; }},
        {"map", Debug_SetDSMap, map, 0, 3, [&] {
             // The first position is the first entry of the bucket walk.
             CDsMap* m = g_DsMapTable.items[map];
             // The search needs a map that is not empty: with three entries some bucket has a
             // first one, and without any the loop would have nothing to stop at.
             int32_t bucket = 0;
             while (m->m_table->BucketAt(bucket).first == nullptr)
                 ++bucket;
             return static_cast<const RValue*>(&m->m_table->BucketAt(bucket).first->value->value);
         }},
    };
    RValue text;
    RValue_SetString(&text, "edited");
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.set(c.index, c.inside, &text), 1) << c.kind;
        ASSERT_EQ(c.stored()->kind & KIND_MASK, VALUE_STRING) << c.kind;
        EXPECT_STREQ(RValue_StringText(c.stored()), "edited") << c.kind;
        // Each container has three elements, so 3 is just past the end. A refused edit returns 0
        // and takes no reference, as the count after the loop shows.
        EXPECT_EQ(c.set(c.index, c.outside, &text), 0) << c.kind;
        EXPECT_EQ(c.set(c.index, -1, &text), 0) << c.kind;
        EXPECT_EQ(c.set(999, 0, &text), 0) << c.kind;
    }
    EXPECT_EQ(text.pString->refCount, 1 + 5); // the caller's and one per stored copy
    // A priority edit keeps the priority of the element it changes.
    EXPECT_EQ(g_DsPriorityTable.items[priority]->m_priorities[1].val, 11);
    // Editing again releases the old string.
    RValue two = RValue::MakeReal(2);
    // The overwritten copy gives up its reference, so the count falls from 6 to 5.
    EXPECT_EQ(Debug_SetDSList(list, 1, &two), 1);
    EXPECT_EQ(text.pString->refCount, 1 + 4);

    EXPECT_EQ(Debug_SetDSGrid(grid, 1, 2, &text), 1);
    EXPECT_STREQ(RValue_StringText(g_DsGridTable.items[grid]->Cell(1, 2)), "edited");
    for (auto [x, y] : {std::pair{2, 0}, {0, 3}, {-1, 0}, {0, -1}})
        EXPECT_EQ(Debug_SetDSGrid(grid, x, y, &text), 0) << x << "," << y;
    EXPECT_EQ(Debug_SetDSGrid(999, 0, 0, &text), 0);
}

TEST(DebugState, FullStateWithoutAnInterpreterState)
{
    // The writer must leave the quiet flag as it found it, so both values are tried. A writer that
    // simply cleared the flag would pass this round and fail the one below that starts from true.
    Error_SetQuiet(false);
    DebugReply reply;
    Debug_WriteFullState(&reply.buffer, 0);
    EXPECT_FALSE(Error_IsQuiet());
    DebugBytes expected;
    // Without an interpreter the reply opens with 8 + 4 + 5 = 17 bytes, the last 5 being an empty
    // text: its length of 1 and the zero byte.
    expected.U64(~uint64_t{0}).U32(0).Text("");
    std::string prefix = expected.bytes;
    // substr throws when it starts past the end, so the size is checked first. The 24 bytes are
    // six 32-bit table sizes, which are stepped over and not compared.
    ASSERT_GE(reply.Bytes().size(), prefix.size() + 24 + 4 + 4);
    EXPECT_EQ(reply.Bytes().substr(0, prefix.size()), prefix);
    // The six table sizes, the empty instance list, the closing 0, the texture list switched off
    // (two zero counts) and the empty pending error.
    EXPECT_EQ(reply.Bytes().substr(prefix.size() + 24), DebugBytes().U32(0).U32(0).U32(0).U32(0).Text("").bytes);

    // With the render block (40, 37 words, colour, alpha) and the texture list (no pages or
    // surfaces here: the same two counts).
    DebugReply more;
    Debug_WriteFullState(&more.buffer, 2 | 4);
    // The render block adds 4 + 148 + 8 = 160 bytes; the texture bit adds none, as its two counts
    // are zero either way.
    EXPECT_EQ(more.Bytes().size(), reply.Bytes().size() + 4 + 37 * 4 + 8);
    EXPECT_EQ(more.Bytes().substr(prefix.size() + 24 + 4, 4), DebugBytes().U32(40).bytes);

    Error_SetQuiet(true);
    Debug_WriteFullState(&more.buffer, 0);
    EXPECT_TRUE(Error_IsQuiet());
    Error_SetQuiet(false);

    DebugReply stack;
    Debug_WriteCallStack(&stack.buffer, true);
    EXPECT_EQ(stack.Bytes(), DebugBytes().U32(0xFFFFFFFFu).bytes);
}

TEST(DebugCallstack, RunningScriptFunctionsInnermostFirst)
{
    EngineReset reset;
    InitMiscFunctions();
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find("debug_get_callstack", &id)); // a "Misc.." built-in

    StackTraceScope outer("qfl_Script_outer", 4);
    StackTraceScope builtin("show_debug_message", -1);
    StackTraceScope inner("qfl_Script_inner", 9);
    auto call = [](std::vector<RValue> args) {
        RValue result;
        F_DebugGetCallstack(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        std::vector<std::string> texts;
        const int32_t n = result.pArray != nullptr ? result.pArray->length : 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const RValue& e = result.pArray->items[i];
            // An entry that is not text is put in angle brackets; std::to_string prints six
            // decimals, so the closing real 0 shows as <0.000000>.
            texts.push_back((e.kind & KIND_MASK) == VALUE_STRING ? RValue_StringText(&e) : "<" + std::to_string(e.val) + ">");
        }
        return texts;
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(call({}), (Texts{"qfl_Script_inner:10", "show_debug_message", "qfl_Script_outer:5", "<0.000000>"}));
    // The argument caps the number of calls listed. The closing 0 is not counted against it and is
    // there even when a negative cap leaves nothing else.
    EXPECT_EQ(call({RValue::MakeReal(1)}), (Texts{"qfl_Script_inner:10", "<0.000000>"}));
    EXPECT_EQ(call({RValue::MakeReal(2)}), (Texts{"qfl_Script_inner:10", "show_debug_message", "<0.000000>"}));
    EXPECT_EQ(call({RValue::MakeReal(-4)}), (Texts{"<0.000000>"}));
}

namespace
{
// The u32 (or f32 bits) of item n (1-based) of an instance record's fixed part.
uint32_t DebugItem(const std::string& bytes, int n)
{
    uint32_t word = 0;
    // Item n starts at byte 4 * (n - 1), so item 8 is at byte 28. Copying the bytes avoids reading
    // a char buffer through a uint32_t pointer.
    std::memcpy(&word, bytes.data() + 4 * (n - 1), 4);
    return word;
}
// Comparing bits lets floats and integers share one table and tells -1.0f (0xBF800000) from the
// integer -1 (0xFFFFFFFF).
uint32_t DebugF32Bits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

class DebugObjects : public ::testing::Test
{
  protected:
    // The number of names sent is global state. This body runs before m_reset is destroyed, so the
    // count is already back at 0 when that happens.
    ~DebugObjects() override { Debug_SetNamesSent(0); }
    EngineReset m_reset;
};
} // namespace

TEST_F(DebugObjects, InstanceRecordInOrder)
{
    auto* instance = new Instance(100123, -1);
    instance->x = 1.5f;
    instance->gravity_direction = 90;
    instance->SetAlarm(11, 42);
    instance->mask_index = -1;
    instance->m_instanceFlags = INSTANCE_VISIBLE | INSTANCE_PERSISTENT;
    // The names went out after debug_early was made, before debug_late.
    const int32_t early = Code_Variable_FindOrAdd("debug_early");
    // The call takes a count from DEBUG_GLOBAL_SLOT_BASE, so the + 1 makes debug_early the last
    // name the debugger knows by number.
    Debug_SetNamesSent(early - DEBUG_GLOBAL_SLOT_BASE + 1);
    const int32_t late = Code_Variable_FindOrAdd("debug_late");
    // The second name must lie at or above the limit; with a lower slot it would go out by number
    // and the entry expected below would be wrong.
    ASSERT_GE(late, Debug_NamesSentLimit());
    instance->SetMemberRealBySlot(early, 3, 0);
    instance->SetMemberRealBySlot(late, 4, 0);
    DebugReply reply;
    Debug_WriteInstance(&reply.buffer, instance);
    const std::string bytes = reply.Bytes();
    ASSERT_GE(bytes.size(), 80u * 4 + 4 + 4);
    struct Item
    {
        int n;
        uint32_t word;
    } items[] = {
        {1, 100123},           {2, static_cast<uint32_t>(instance->m_objectIndex)},        {3, DebugF32Bits(1.5f)},  {8, DebugF32Bits(90)},
        {14, 0xFFFFFFFFu},     {15, DebugF32Bits(1)},   {17, 0xFFFFFF},           {34, 42},
        {35, 0xFFFFFFFFu},     {36, 0},                 {39, DebugF32Bits(1)},    {44, 1},
        {46, 1},               {47, 0xFFFFFFFFu},       {48, 0},                  {53, 0},
        {75, 0xFFFFFFFFu},     {76, 0},                 {77, DebugF32Bits(-1)},   {78, DebugF32Bits(-1)},
        {80, DebugF32Bits(-1)},
    };
    for (const Item& item : items)
        EXPECT_EQ(DebugItem(bytes, item.n), item.word) << "item " << item.n;
    for (int n = 57; n <= 74; ++n)
        EXPECT_EQ(DebugItem(bytes, n), 0u) << "physics item " << n;
    // 81: sequence_instance (undefined); 82: the variables, the late one by name.
    const std::string rest = bytes.substr(80 * 4);
    // A known name goes out as its slot number, a late one as 0xFFFFFFFF followed by the name. The
    // number here still includes the slot base, unlike the one in the globals reply.
    const std::string earlyEntry = DebugBytes().U32(static_cast<uint32_t>(early)).Real(3).bytes;
    const std::string lateEntry = DebugBytes().U32(0xFFFFFFFFu).Text("debug_late").Real(4).bytes;
    EXPECT_EQ(rest.substr(0, 4), DebugBytes().U32(VALUE_UNDEFINED).bytes);
    EXPECT_EQ(rest.substr(4, 4), DebugBytes().U32(2).bytes);
    const std::string entries = rest.substr(8);
    EXPECT_TRUE(entries == earlyEntry + lateEntry || entries == lateEntry + earlyEntry) << entries.size();
    delete instance;
}

TEST_F(DebugObjects, AnInstanceAsAStructListsItsOwnMembers)
{
    const int32_t own = Code_Variable_FindOrAdd("debug_own");
    const int32_t shared = Code_Variable_FindOrAdd("debug_shared");
    auto* prototype = new QFLObject();
    // A prototype with this class name is left out of the walk: debug_shared is missing from the
    // first reply and appears once the name is "parent".
    prototype->m_className = "[[Instance]]";
    prototype->SetMemberRealBySlot(shared, 9, 0);
    auto* instance = new Instance(100200, -1);
    instance->m_prototype = prototype;
    instance->SetMemberRealBySlot(own, 5, 0);
    DebugReply reply;
    Debug_WriteStruct(&reply.buffer, instance, true);
    EXPECT_EQ(reply.Bytes(), DebugBytes().U32(1).Text("debug_own").Real(5).bytes);

    // A plain prototype is walked after the struct's own members.
    prototype->m_className = "parent";
    DebugReply chain;
    Debug_WriteStruct(&chain.buffer, instance, true);
    EXPECT_EQ(chain.Bytes(), DebugBytes().U32(2).Text("debug_own").Real(5).Text("debug_shared").Real(9).bytes);
    DebugReply cleared;
    Debug_WriteStruct(&cleared.buffer, instance, false);
    EXPECT_EQ(cleared.Bytes(), DebugBytes().U32(0).bytes);
    // Unhooked first, so destroying the instance cannot reach the prototype, which is deleted on
    // its own below.
    instance->m_prototype = nullptr;
    delete instance;
    delete prototype;
}

TEST_F(DebugObjects, GlobalsSkipUnsetValuesMethodsAndLowSlots)
{
    QFLObject* saved = g_pGlobal;
    auto* global = new QFLObject();
    auto* method = new QFLObject();
    method->m_objectKind = OBJECT_KIND_METHOD;
    global->SetMemberRealBySlot(DEBUG_GLOBAL_SLOT_BASE + 7, 70, 0);
    global->SetMemberRealBySlot(12, 1, 0); // below the global slots
    RValue unset = RValue::MakeUnset();
    global->SetMemberValueBySlot(DEBUG_GLOBAL_SLOT_BASE + 8, &unset, 0);
    global->SetMemberObjectBySlot(DEBUG_GLOBAL_SLOT_BASE + 9, method, 0);
    // An object slot holding null is skipped too, so of the five members set here just the first
    // is sent.
    global->SetMemberObjectBySlot(DEBUG_GLOBAL_SLOT_BASE + 10, nullptr, 0);
    JS_SetGlobal(global);
    Debug_SetNamesSent(1000); // every slot here is known by number
    DebugReply reply;
    Debug_WriteGlobals(&reply.buffer, true);
    // The slot is sent less the base: DEBUG_GLOBAL_SLOT_BASE + 7 goes out as 7.
    EXPECT_EQ(reply.Bytes(), DebugBytes().U32(1).U32(7).Real(70).bytes);
    DebugReply cleared;
    Debug_WriteGlobals(&cleared.buffer, false);
    EXPECT_EQ(cleared.Bytes(), DebugBytes().U32(0).bytes);
    // The old global goes back before this one is deleted; in the other order g_pGlobal would
    // point at freed memory in between.
    JS_SetGlobal(saved);
    delete global;
    delete method;
}
