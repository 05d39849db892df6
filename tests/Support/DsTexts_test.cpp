/*
 * Builds container texts word by word and holds them against what the list, map, queue, stack,
 * priority and grid classes write and read. Small helpers turn a container's content into a plain
 * string, so one comparison covers kinds, values and order. The first test runs a table of named
 * lambdas, each with containers of its own, so the cases share no state. The second makes one text
 * per table row from a version and header words, gives it to the container that the version
 * selects, and checks the refusal, the content afterwards and the peak of tracked memory.
 */
#include <gtest/gtest.h>

#include "DsText.h"
#include "ObjectCleanup.h"
#include "ScriptTest.h"

#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "Code/Code_Value.h"
#include "Object/QFLArrayObject.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Priority.h"

namespace
{
// Write hands its text back through the pointer, which then goes to DsTakeText once and is not
// used again here.
std::string Written(const CDsList& list)
{
    char* text = nullptr;
    list.Write(&text);
    return DsTakeText(text);
}

// A list's elements as text, "kind:value" each.
std::string Elements(const CDsList& list)
{
    // Each element ends in a space, so an expected text such as "0:7 " needs the trailing one too.
    // The kind appears as its number: the cases below show 0 for a real, 1 for a string, 5 for
    // undefined and 13 for a bool.
    std::string s;
    for (int32_t i = 0; i < list.Size(); ++i)
        s += std::to_string(list.GetItem(i)->Kind()) + ":" + TextOf(*list.GetItem(i)) + " ";
    return s;
}

// Entries come out in bucket order, not in the order they were added. A comparison with a fixed
// text is therefore sound for a map of one entry, which is what the cases using this end up with.
std::string MapTextEntries(const CDsMap& map)
{
    std::string s;
    for (int32_t b = 0; b < map.BucketCount(); ++b)
        for (auto* n = map.m_table->BucketAt(b).first; n != nullptr; n = n->next)
            s += TextOf(n->value->key) + "=" + TextOf(n->value->value) + " ";
    return s;
}

// A real record is a kind word and the 8 bytes of the double, 12 bytes in all.
void WriteReal(SupportStream& s, double d)
{
    s.WriteU32(VALUE_REAL);
    s.WriteDouble(d);
}

// A string record is a kind word, a length word and the characters without a terminator: "a" takes
// 4 + 4 + 1 = 9 bytes.
void WriteString(SupportStream& s, const char* text)
{
    s.WriteU32(VALUE_STRING);
    s.WriteString(text);
}
} // namespace

// The texts of the containers as save files hold them: what the writers give, what the readers take
// of the current and older versions, and what they refuse.
TEST(DsTexts, WrittenReadAndRefused)
{
    struct Case
    {
        const char* what;
        // The checks return void, so a failing ASSERT inside one leaves just that lambda and the
        // loop below goes on to the next case.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a list of four kinds writes its stream and reads back equal",
         [] {
             CDsList list;
             RValue one = RValue::MakeReal(1);
             RValue a = Str("a");
             RValue undefined;
             RValue yes = RValue::MakeBool(true);
             for (const RValue* v : {&one, &a, &undefined, &yes})
                 list.Add(v);
             const std::string text = Written(list);
             // Words are stored low byte first, two hex digits per byte: version 303 is 0x12F and
             // gives 2F010000, the count 4 gives 04000000.
             EXPECT_EQ(text.substr(0, 16), "2F01000004000000");
             // 45 bytes at two digits each: 8 for the header, 12 for the real, 9 for the string, 4
             // for undefined and 12 for the bool.
             EXPECT_EQ(text.size(), 90u);
             EXPECT_EQ(text, DsTextOf([](SupportStream& s) {
                           s.WriteU32(303);
                           s.WriteU32(4);
                           WriteReal(s, 1);
                           WriteString(s, "a");
                           // Undefined is a kind word with no value after it, while a bool carries
                           // its value as a double. A reader that took a value for both would lose
                           // its place in the stream.
                           s.WriteU32(VALUE_UNDEFINED);
                           s.WriteU32(VALUE_BOOL);
                           s.WriteDouble(1);
                       }));
             CDsList back;
             ASSERT_TRUE(back.Read(text.c_str(), false));
             EXPECT_EQ(Elements(back), Elements(list));
             EXPECT_EQ(Elements(back), "0:1 1:a 5:undefined 13:1 ");
         }},
        {"a list text of version 304 is refused and the list stays",
         [] {
             CDsList list;
             RValue seven = RValue::MakeReal(7);
             list.Add(&seven);
             const std::string text = DsTextOf([](SupportStream& s) {
                 // The count and the record are well formed, so the version is the only ground for
                 // the refusal.
                 s.WriteU32(304);
                 s.WriteU32(1);
                 WriteReal(s, 1);
             });
             EXPECT_FALSE(list.Read(text.c_str(), false));
             // The 7 is still there, so a refused read must not have cleared the list first.
             EXPECT_EQ(Elements(list), "0:7 ");
         }},
        {"a v302 array record of count 1 is a plain array, of count 3 three rows",
         [] {
             const std::string text = DsTextOf([](SupportStream& s) {
                 s.WriteU32(302);
                 s.WriteU32(2);
                 s.WriteU32(VALUE_ARRAY);
                 // A count of 1 drops the row level: the next word is the length of the array
                 // itself, and the result is [ 10,11 ] rather than [ [ 10,11 ] ].
                 s.WriteU32(1);
                 s.WriteU32(2); // the plain array's length
                 WriteReal(s, 10);
                 WriteReal(s, 11);
                 s.WriteU32(VALUE_ARRAY);
                 s.WriteU32(3); // rows
                 for (int row = 0; row < 3; ++row)
                 {
                     // With three rows, each row brings its own length word. The last one is
                     // length 1 and the real 2, which reads as [ 2 ].
                     s.WriteU32(1);
                     WriteReal(s, row);
                 }
             });
             CDsList list;
             ASSERT_TRUE(list.Read(text.c_str(), false));
             ASSERT_EQ(list.Size(), 2);
             EXPECT_EQ(TextOf(*list.GetItem(0)), "[ 10,11 ]");
             EXPECT_EQ(TextOf(*list.GetItem(1)), "[ [ 0 ],[ 1 ],[ 2 ] ]");
         }},
        {"the legacy map text 3:41:42 gives A = B",
         [] {
             CDsMap map;
             // 41 and 42 are the hexadecimal character codes of "A" and "B".
             EXPECT_TRUE(map.Read("3:41:42", false));
             EXPECT_EQ(MapTextEntries(map), "A=B ");
         }},
        {"a legacy record of numbers reads the double's bytes, most significant first",
         [] {
             CDsMap map;
             // 3FF0 fills the top two bytes of 0x3FF0000000000000, which is 1.0, and 4000 does the
             // same for 2.0. This byte order is the reverse of the one the stream uses for
             // doubles.
             EXPECT_TRUE(map.Read("0:3FF0,4000", false)); // 1.0 and 2.0, missing bytes zero
             EXPECT_EQ(MapTextEntries(map), "1=2 ");
         }},
        {"a v403 map text with a key twice keeps the first value",
         [] {
             const std::string text = DsTextOf([](SupportStream& s) {
                 s.WriteU32(403);
                 // The count is that of the records in the text, not of the entries that result:
                 // both pairs are given, one entry remains and the read still succeeds.
                 s.WriteU32(2);
                 WriteString(s, "k");
                 WriteReal(s, 1);
                 WriteString(s, "k");
                 WriteReal(s, 2);
             });
             CDsMap map;
             EXPECT_TRUE(map.Read(text.c_str(), false));
             EXPECT_EQ(MapTextEntries(map), "k=1 ");
         }},
        {"a map text of version 404 is refused and leaves the map empty",
         [] {
             CDsMap map;
             EXPECT_TRUE(map.AddKeyValue("old", nullptr, 1));
             const std::string text = DsTextOf([](SupportStream& s) {
                 s.WriteU32(404);
                 s.WriteU32(0);
             });
             // Unlike the list, the map loses its old entry even though the read fails, so a
             // caller cannot fall back on the former content.
             EXPECT_FALSE(map.Read(text.c_str(), false));
             EXPECT_TRUE(map.Empty());
         }},
        {"a fresh queue of 3 writes tail 3, head 0 and its 16 slots",
         [] {
             CDsQueue queue;
             for (int i = 1; i <= 3; ++i)
             {
                 RValue v = RValue::MakeReal(i);
                 queue.Enqueue(&v);
             }
             char* text = nullptr;
             queue.Write(&text);
             EXPECT_EQ(DsTakeText(text), DsTextOf([](SupportStream& s) {
                           // The header is version, tail, head and slot count. All 16 slots
                           // follow, used or not: 1, 2, 3 and then thirteen real zeros.
                           s.WriteU32(203);
                           s.WriteU32(3);
                           s.WriteU32(0);
                           s.WriteU32(16);
                           for (int i = 0; i < 16; ++i)
                               WriteReal(s, i < 3 ? i + 1 : 0);
                       }));
         }},
        {"every kind reads back what it wrote",
         [] {
             RValue a = Str("a");
             RValue two = RValue::MakeInt32(2);
             // 2^40 needs more than 32 bits, so a reader or writer that cut the value to its lower
             // half would turn it into 0.
             RValue big = RValue::MakeInt64(int64_t{1} << 40);
             CDsStack stack;
             stack.Push(&a);
             stack.Push(&two);
             CDsQueue queue;
             queue.Enqueue(&big);
             queue.Enqueue(&a);
             // One of the two values is taken off before writing, so the copy must restore the
             // positions and not just the slots: its size has to be 1.
             queue.Dequeue();
             CDsPriority priority;
             priority.Add(&a, &two);
             priority.Add(&big, &a);
             CDsGrid grid(2, 3);
             grid.CellOp(0, eDsGridOp_Set, 1, 2, &a);
             grid.CellOp(0, eDsGridOp_Set, 0, 1, &big);
             CDsMap map;
             map.Add(&a, &two);
             map.Add(&two, &big);

             // The parameters are generic, so one lambda serves all five container classes. It
             // compares the text of the copy with the first text, which covers whatever the format
             // holds; the checks after each call then ask the copy for a value, in case both texts
             // agree but the content is wrong.
             auto roundTrip = [](const auto& original, auto& copy) {
                 char* text = nullptr;
                 original.Write(&text);
                 const std::string first = DsTakeText(text);
                 EXPECT_TRUE(copy.Read(first.c_str(), false));
                 copy.Write(&text);
                 EXPECT_EQ(DsTakeText(text), first);
             };
             CDsStack stack2;
             roundTrip(stack, stack2);
             EXPECT_EQ(TextOf(*stack2.Top()), "2");
             CDsQueue queue2;
             roundTrip(queue, queue2);
             EXPECT_EQ(queue2.Size(), 1);
             CDsPriority priority2;
             roundTrip(priority, priority2);
             EXPECT_EQ(TextOf(*priority2.FindMin()), "a");
             // The copy starts without cells, so cell (1, 2), the last of a 2 x 3 grid, exists
             // only if Read takes the size from the text.
             CDsGrid grid2(0, 0);
             roundTrip(grid, grid2);
             EXPECT_EQ(TextOf(*grid2.Cell(1, 2)), "a");
             CDsMap map2;
             roundTrip(map, map2);
             EXPECT_EQ(TextOf(map2.Find(&two)->value), TextOf(big));
         }},
        {"the legacy flag reads every record as a string",
         [] {
             const std::string text = DsTextOf([](SupportStream& s) {
                 s.WriteU32(103);
                 s.WriteU32(1);
                 // With the flag set, a record holds a kind, a double and a string in that order.
                 // The kind says real and the double is 5, yet the string is the value that
                 // counts.
                 s.WriteU32(VALUE_REAL);
                 s.WriteDouble(5);
                 s.WriteString("five");
             });
             CDsStack stack;
             ASSERT_TRUE(stack.Read(text.c_str(), true));
             EXPECT_EQ(stack.Top()->Kind(), VALUE_STRING);
             EXPECT_EQ(TextOf(*stack.Top()), "five");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

// Header counts come from save files: a count the bytes left cannot hold, a grid too large to make
// and a queue whose positions do not fit its slots are refused without a large allocation, and the
// container keeps what it held (a map is emptied by any read).
TEST(DsTexts, BadHeadersAreRefused)
{
    const uint32_t huge = 0xFFFFFFFFu;
    struct Case
    {
        const char* what;
        uint32_t version;
        // The words after the version, in the order of the format: tail, head and slots for a
        // queue, width and height for a grid, a single count for the others.
        std::vector<uint32_t> header;
    };
    // The values also probe narrow arithmetic: 2^32-1 and 2^31 are negative as signed 32-bit
    // numbers, and 65536 x 65536 is 2^32, which wraps to 0 in 32 bits.
    const Case cases[] = {
        {"stack count 2^32-1", 103, {huge}},
        {"stack count beyond the bytes", 103, {1000}},
        {"queue tail 2^32-1", 203, {huge, 0, huge}},
        {"queue head above tail", 203, {1, 2, 4}},
        {"queue tail above its slots", 203, {5, 0, 4}},
        {"queue slots beyond the bytes", 203, {0, 0, 100000}},
        {"list count 2^32-1", 303, {huge}},
        {"list count 2^31", 303, {0x80000000u}},
        {"map count 2^32-1", 403, {huge}},
        {"map pairs beyond the bytes", 403, {100}},
        {"priority count 2^32-1", 503, {huge}},
        {"priority values beyond the bytes", 503, {100}},
        {"grid 65536 x 65536", 603, {65536, 65536}},
        {"grid 2^32-1 wide", 603, {huge, 1}},
        {"grid cells beyond the bytes", 603, {100, 100}},
    };
    RValue kept = Str("kept");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = DsTextOf([&c](SupportStream& s) {
            s.WriteU32(c.version);
            for (uint32_t word : c.header)
                s.WriteU32(word);
            // Four real records make 48 bytes. They are enough for the 4 slots of the two queue
            // cases with bad positions, so those must fail on the positions and not on missing
            // data.
            for (int i = 0; i < 4; ++i)
                WriteReal(s, i);
        });
        // Both figures are taken once the text exists and before the container does. The peak may
        // already be high from earlier work, so the limit below is the larger of that peak and 1
        // MiB above the current use.
        const int64_t peakBefore = MemoryManager::PeakTracked();
        const int64_t usedBefore = MemoryManager::TotalTracked();
        // The hundreds of the version name the container: 103 / 100 is 1 for the stack, and 603 /
        // 100 is 6, which falls to the default, the grid.
        switch (c.version / 100)
        {
            case 1:
            {
                CDsStack stack;
                stack.Push(&kept);
                EXPECT_FALSE(stack.Read(text.c_str(), false));
                EXPECT_EQ(TextOf(*stack.Top()), "kept");
                break;
            }
            case 2:
            {
                CDsQueue queue;
                queue.Enqueue(&kept);
                EXPECT_FALSE(queue.Read(text.c_str(), false));
                EXPECT_EQ(queue.Size(), 1);
                break;
            }
            case 3:
            {
                CDsList list;
                list.Add(&kept);
                EXPECT_FALSE(list.Read(text.c_str(), false));
                EXPECT_EQ(Elements(list), "1:kept ");
                break;
            }
            case 4:
            {
                CDsMap map;
                map.Add(&kept, &kept);
                EXPECT_FALSE(map.Read(text.c_str(), false));
                EXPECT_TRUE(map.Empty());
                break;
            }
            case 5:
            {
                CDsPriority priority;
                priority.Add(&kept, &kept);
                EXPECT_FALSE(priority.Read(text.c_str(), false));
                EXPECT_EQ(priority.Size(), 1);
                break;
            }
            default:
            {
                CDsGrid grid(1, 1);
                grid.Clear(&kept);
                EXPECT_FALSE(grid.Read(text.c_str(), false));
                EXPECT_EQ(grid.m_width, 1);
                EXPECT_EQ(TextOf(*grid.Cell(0, 0)), "kept");
                break;
            }
        }
        // Nothing was sized from the header.
        EXPECT_LE(MemoryManager::PeakTracked(), std::max(peakBefore, usedBefore + (int64_t{1} << 20)));
    }
}
