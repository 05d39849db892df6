// The console texts of the state printers: the desync report of two blobs saved from the small game
// with a change between them, and the summary of one blob.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "Code/Code_Variable.h"
#include "ConsoleCapture.h"
#include "Object/QFLArrayObject.h"
#include "Instance/Instance_Destroy.h"
#include "RollbackGame.h"
#include "multiplayer/Rollback_Diff.h"
#include "multiplayer/rollback_deserialize.h"

namespace
{
using namespace rollbackgame;

class RollbackDiff : public RollbackTest
{
  protected:
    // The report of `base` against `rollback`.
    static std::string Report(const std::vector<uint8_t>& base, const std::vector<uint8_t>& rollback)
    {
        // Printing goes to the console, so the capture has to exist before the callback runs and
        // is read before it goes out of scope.
        ConsoleCapture capture;
        g_RollbackCallbacks.DiffStates(base.data(), static_cast<int32_t>(base.size()), rollback.data(),
                                       static_cast<int32_t>(rollback.size()));
        return capture.Output();
    }
    // Builds the complete expected report. An empty body means that a position was printed and no
    // difference lines followed, which lets a test compare for equality instead of searching.
    static std::string Framed(int32_t position, const std::string& body)
    {
        return "============= Diff =============\nDiff at byte position " + std::to_string(position) + "\n" + body +
               "=========== End Diff ===========\n";
    }
};

// The input definition for two players puts input bytes into the blob. A change there moves the
// reported position but has no line of its own.
TEST_F(RollbackDiff, IdenticalBlobsAndALastInputByteGiveOnlyThePosition)
{
    Instance* a = Make(kPlayer, 1, 2);
    Set(a, "rb_hp", RValue::MakeReal(3));
    RValue def;
    QFLObject* d = Rollback_NewPlainStruct(&def);
    RValue jump = RValue::MakeReal(38);
    d->SetMemberValue("jump", &jump, 0);
    RollbackInput_Define(d);
    RollbackInput_Resize(2);
    const std::vector<uint8_t> base = Save().blob;
    // When no byte differs, the reported position is the length of the blob, one past its last
    // byte.
    EXPECT_EQ(Report(base, base), Framed(static_cast<int32_t>(base.size()), ""));
    std::vector<uint8_t> changed = base;
    // The inputs end 72 bytes before the end of the blob, so in a blob of 300 bytes the last input
    // byte would be at 300 - 72 - 1 = 227. If data is added behind the inputs, this number has to
    // change with it.
    const size_t lastInput = base.size() - 72 - 1;
    changed[lastInput] ^= 1;
    EXPECT_EQ(Report(base, changed), Framed(static_cast<int32_t>(lastInput), ""));
}

// Both functions of a case run on the same instance, one after the other, with a save after each.
// The second therefore works on top of what the first one set, and members it leaves alone are
// equal in both blobs.
TEST_F(RollbackDiff, EachDifferencePrintsItsLine)
{
    struct Case
    {
        const char* name;
        std::function<void(Instance*)> base;
        std::function<void(Instance*)> rollback;
        std::vector<std::string> lines;
    };
    // In the first case both blobs hold NaN and a line is still printed, because NaN never
    // compares equal to itself. In the second the kinds differ (0 and 7), yet both are numbers, so
    // a value line follows the kind line. A string or an array against a real is expected to give
    // the kind line.
    const Case cases[] = {
        {"NaN on both sides", [](Instance* a) { a->x = NAN; }, [](Instance* a) { a->x = NAN; },
         {"Instance 0 (o_player) diff in i_x: nan nan\n"}},
        {"real against int32", [](Instance* a) { Set(a, "rb_hp", RValue::MakeReal(3)); },
         [](Instance* a) { Set(a, "rb_hp", RValue::MakeInt32(4)); },
         {"Instance 0 (o_player) diff in kind of rvalues of varMap.rb_hp: 0 7\n",
          "Instance 0 (o_player) diff in varMap.rb_hp: 3.000000 4.000000\n"}},
        {"string against real", [](Instance* a) { Set(a, "rb_hp", Str("three")); },
         [](Instance* a) { Set(a, "rb_hp", RValue::MakeReal(3)); },
         {"Instance 0 (o_player) diff in kind of rvalues of varMap.rb_hp: 1 0\n"}},
        {"array against real", [](Instance* a) { Set(a, "rb_hp", Array({})); },
         [](Instance* a) { Set(a, "rb_hp", RValue::MakeReal(3)); },
         {"Instance 0 (o_player) diff in kind of rvalues of varMap.rb_hp: 2 0\n"}},
        {"shared array",
         [](Instance* a) {
             // Both members hold one array here, while the other side has two separate arrays with
             // equal contents. The values match at each step, so only the record of objects
             // already seen can tell the sides apart: 1 for the base and 0 for the rollback.
             RValue shared = Array({RValue::MakeReal(1)});
             Set(a, "rb_a1", shared);
             Set(a, "rb_a2", shared);
         },
         [](Instance* a) {
             Set(a, "rb_a1", Array({RValue::MakeReal(1)}));
             Set(a, "rb_a2", Array({RValue::MakeReal(1)}));
         },
         {"Instance 0 (o_player) diff in graph structure: orig instance seen: 1 rollback instance seens: 0\n"}},
        {"a path through an array and a struct",
         [](Instance* a) {
             // The first two structs are equal on both sides and the third differs, so the printed
             // path has to carry the index [2] as well as the member names.
             RValue e = Struct();
             Set(e.pObj, "rb_hp", RValue::MakeReal(1));
             Set(a, "rb_enemies", Array({Struct(), Struct(), e}));
         },
         [](Instance* a) {
             RValue e = Struct();
             Set(e.pObj, "rb_hp", RValue::MakeReal(2));
             Set(a, "rb_enemies", Array({Struct(), Struct(), e}));
         },
         {"Instance 0 (o_player) diff in varMap.rb_enemies[2].varMap.rb_hp: 1.000000 2.000000\n"}},
        {"a struct without members against one with",
         [](Instance* a) { Set(a, "rb_s", Struct()); },
         [](Instance* a) {
             RValue s = Struct();
             Set(s.pObj, "rb_hp", RValue::MakeReal(1));
             Set(a, "rb_s", s);
         },
         {"Instance 0 (o_player) diff in varMap.rb_s obj varmaps: 0x0 0x1\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance* a = Make(kPlayer);
        c.base(a);
        const std::vector<uint8_t> base = Save().blob;
        c.rollback(a);
        const std::vector<uint8_t> rollback = Save().blob;
        const std::string report = Report(base, rollback);
        // The lines are joined before the search, so they must appear next to each other and in
        // this order. Other lines may stand before or after them.
        std::string body;
        for (const std::string& line : c.lines) body += line;
        EXPECT_NE(report.find(body), std::string::npos) << report;
        // The closing line is 33 characters long with its newline: 11 + 1 + 8 + 1 + 11 + 1.
        // Finding it at size - 33 means that nothing is printed after it.
        EXPECT_EQ(report.rfind("=========== End Diff ===========\n"), report.size() - 33) << report;
        // Removing the instance lets the next case start with a single one again, which the
        // expected texts call "Instance 0".
        Instance_Destroy(a, false, true);
        m_room.RemoveDeadInstances();
    }
}

TEST_F(RollbackDiff, AnEmptyBaseTableStillShowsTheRollbackEntries)
{
    RValue a = Struct(), b = Struct();
    Set(a.pObj, "rb_gone", RValue::MakeReal(1));
    // The cell must be fetched while the entry still exists, since it cannot be found by name
    // afterwards. Once the entry is gone, the cell is handed to the free list.
    RValue* cell = a.pObj->FindOwnMember(Code_Variable_FindOrAdd("rb_gone"));
    QFLObject::RemoveMemberEntry(a.pObj->m_members, Code_Variable_FindOrAdd("rb_gone"));
    GC_LinkFreeValue(cell);
    Set(b.pObj, "rb_hp", RValue::MakeReal(1));
    // The point of the setup is a table that exists but holds nothing. A null table would be a
    // different case, the one covered by the struct without members above.
    ASSERT_NE(a.pObj->m_members, nullptr);
    ConsoleCapture capture;
    StateDiffContext context;
    // The comparison is called directly on the two tables, so no blobs are involved and the output
    // has no frame around it.
    StateDiff_CompareMembers(&context, 0, "o_player", "varMap", a.pObj->m_members, b.pObj->m_members);
    EXPECT_EQ(capture.Output(), "Diff in number of hashmap elements [0]: orig iter state: 0 rollback iter state: 1\n");
}

TEST_F(RollbackDiff, FrameThenLengthAndVariableIdsAndTheSummaryFrame)
{
    Instance* a = Make(kPlayer, 12, 34);
    Set(a, "rb_first", RValue::MakeReal(1));
    Set(a, "rb_second", RValue::MakeReal(2));
    Run_SetRollbackActive(true);
    Run_SetRollbackFrame(1);
    const std::vector<uint8_t> base = Save().blob;
    // A third member makes the second blob longer, and the new frame number changes it as well, so
    // one report has to show both differences.
    Set(a, "rb_third", RValue::MakeReal(3));
    Run_SetRollbackFrame(2);
    const std::vector<uint8_t> rollback = Save().blob;
    const std::string report = Report(base, rollback);
    const size_t frame = report.find("Diff in current frame: base: 1 rollback: 2\n");
    const size_t length = report.find("Diff in state len: base: " + std::to_string(base.size()) +
                                      " rollback: " + std::to_string(rollback.size()) + "\n");
    ASSERT_NE(frame, std::string::npos) << report;
    ASSERT_NE(length, std::string::npos) << report;
    EXPECT_LT(frame, length);
    // The base runs out after two members while the rollback still has a third. The number in
    // brackets is 0 even so, which means that it does not count table entries.
    EXPECT_NE(report.find("Diff in number of hashmap elements [0]: orig iter state: 0 rollback iter state: 1\n"),
              std::string::npos)
        << report;

    // Another member in the same place of the table: paired by position, not matched by name.
    Instance_Destroy(a, false, true);
    m_room.RemoveDeadInstances();
    Instance* b = Make(kPlayer);
    Set(b, "rb_va", RValue::MakeReal(1));
    const std::vector<uint8_t> first = Save().blob;
    Instance_Destroy(b, false, true);
    m_room.RemoveDeadInstances();
    // This instance stays alive for the summary below, which expects its position 12, 34.
    Instance* c = Make(kPlayer, 12, 34);
    Set(c, "rb_vb", RValue::MakeReal(1));
    const std::vector<uint8_t> second = Save().blob;
    const std::string ids = "Instance 0 (o_player) diff in variable ids varMap.rb_va: " +
                            std::to_string(Code_Variable_FindOrAdd("rb_va")) + " " +
                            std::to_string(Code_Variable_FindOrAdd("rb_vb")) + "\n";
    EXPECT_NE(Report(first, second).find(ids), std::string::npos);

    // The frame 5000000000 is larger than 2^32 = 4294967296, so it only prints correctly if all 64
    // bits are stored, read and formatted.
    Run_SetRollbackFrame(5000000000LL);
    ConsoleCapture capture;
    const std::vector<uint8_t> blob = Save().blob;
    g_RollbackCallbacks.LogGameState("unused", blob.data(), static_cast<int32_t>(blob.size()));
    EXPECT_TRUE(capture.Contains("** state summary **\ncurrent frame: 5000000000, current room: 0\n")) << capture.Output();
    EXPECT_TRUE(capture.Contains("- o_player, x: 12.000000, y: 34.000000\n")) << capture.Output();
    EXPECT_TRUE(capture.Contains("random state:\nseed: 1\nindex: 0\n")) << capture.Output();
    // The hex dump: 32 bytes a line, the blob's first bytes first.
    char firstByte[8];
    // Two hex digits and a space, the form in which the dump prints a byte. Searching for them
    // behind an empty line finds where the dump starts.
    std::snprintf(firstByte, sizeof(firstByte), "%02x ", blob[0]);
    const size_t dump = capture.Output().find("\n\n" + std::string(firstByte));
    ASSERT_NE(dump, std::string::npos);
    // The search begins at dump + 2 to skip the two newlines that were matched. The line is then
    // 32 * 3 = 96 characters long.
    const size_t lineEnd = capture.Output().find('\n', dump + 2);
    EXPECT_EQ(lineEnd - (dump + 2), 32u * 3);
    EXPECT_EQ(capture.Output().substr(capture.Output().size() - 28), "\n--------------------------\n");
}
} // namespace
