// The debug overlay without a graphics device: the frame and its timing markers, fps_real, views
// and sections, the log's trimming, the console's token and candidate rules, the menu marks, the
// version line and the screen text's widths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <json-c/json.h>

#include "Code/Code_String.h"
#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Log.h"
#include "DebugOverlay/DebugOverlay_ScreenText.h"
#include "DebugOverlay/DebugOverlay_View.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "DebugOverlay/imgui_impl_QF.h"
#include "EngineReset.h"
#include "Graphics/Graphics_Embedded.h"
#include "Object/JS_Object.h"
#include "Option/Option.h"
#include "Runner/Runner_Load.h"
#include "Support/Support_Timing.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
// Fixture that gives each test default switches and no views, and that undoes what the test
// changed in the overlay's global state. The views are deleted again on the way out, so none made
// by one test can become the last view alive that the next test's sections land in.
class DebugOverlayFrame : public testing::Test
{
  protected:
    void SetUp() override
    {
        DebugOverlay_ResetSwitches();
        DbgView_DeleteAll();
    }
    void TearDown() override
    {
        DbgView_DeleteAll();
        DebugOverlay_ResetSwitches();
        DebugOverlay_SetClipboard(m_savedClipboard);
    }
    // Read while the fixture object is built, which comes before SetUp and the test body, so it
    // holds the callbacks from before a test installs its own. TearDown then puts them back even
    // when an ASSERT left the body early.
    DebugOverlayClipboard m_savedClipboard = DebugOverlay_GetClipboard();
};

TEST_F(DebugOverlayFrame, TheFrameEndGivesFpsRealFromTotalWithTheOverlayHidden)
{
    EngineReset reset;
    Variable_BuiltIn_Init();
    // With all flags clear the overlay is hidden, yet the frame must still be timed, because
    // fps_real depends on it.
    g_DebugFlags = 0;
    DebugOverlay_FrameBegin();
    const uint64_t begun = DebugOverlay_GetFrameStart();
    // Spins until at least 2000 timer units have passed, so the marker has a real length and the
    // division below can never be by zero.
    while (static_cast<uint64_t>(Timing_GetTime()) < begun + 2000) {}
    DebugOverlay_FrameEnd();
    int32_t count = 0;
    const DebugTimingMarker* markers = DebugOverlay_GetMarkers(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(markers[0].name, "Total");
    EXPECT_EQ(markers[0].colour, 0xff000080u);
    ASSERT_GT(markers[0].end, markers[0].start);
    // The rate is one million divided by the length of Total, so a frame of 2000 units gives 500.
    // The arithmetic stays in float because the next check compares exactly.
    const float expected = 1000000.0f / static_cast<float>(markers[0].end - markers[0].start);
    EXPECT_EQ(DebugOverlay_GetFpsReal(), expected);
    RValue value;
    // The same figure must come out through the built-in variable, found by name. It travels in
    // the value's val field and is narrowed to float before it is compared.
    ASSERT_TRUE(Variable_BuiltIn_Get(g_pGlobal, Variable_BuiltIn_Find("fps_real"), 0, &value));
    EXPECT_FLOAT_EQ(static_cast<float>(value.val), expected);
    EXPECT_FALSE(DebugOverlay_IsFrameOpen());
}

TEST_F(DebugOverlayFrame, MarkersKeepTheirTableWithinItsBounds)
{
    // The 1,025th marker of a frame is not recorded, and its end closes the enclosing one.
    DebugOverlay_FrameBegin();
    // Starts at 1 because FrameBegin has already put Total in slot 0; the remaining 1,023 pairs
    // fill the table exactly. Each pair closes at once, so the open stack stays shallow and the
    // table's size is the limit under test.
    for (int32_t i = 1; i < DEBUG_TIMING_MARKER_COUNT; ++i)
    {
        DebugOverlay_TimingBegin(1, "m");
        DebugOverlay_TimingEnd();
    }
    int32_t count = 0;
    DebugOverlay_GetMarkers(&count);
    EXPECT_EQ(count, DEBUG_TIMING_MARKER_COUNT);
    // With the table full this begin adds neither a marker nor a level of depth. A matching end
    // here would therefore close Total, which is why the test goes straight to FrameEnd.
    DebugOverlay_TimingBegin(2, "late");
    DebugOverlay_GetMarkers(&count);
    EXPECT_EQ(count, DEBUG_TIMING_MARKER_COUNT);
    EXPECT_EQ(DebugOverlay_GetOpenDepth(), 1) << "only Total is open";
    DebugOverlay_FrameEnd();

    // An end with nothing open changes nothing.
    DebugOverlay_FrameBegin();
    // Total is the one open marker, so this end closes it; the two ends after it are the ones that
    // find nothing open.
    DebugOverlay_TimingEnd();
    const DebugTimingMarker* markers = DebugOverlay_GetMarkers(&count);
    // Keeps the closing time, since the checks read the live table through the pointer and would
    // see a later end overwrite it.
    const uint64_t totalEnd = markers[0].end;
    DebugOverlay_TimingEnd();
    DebugOverlay_TimingEnd();
    EXPECT_EQ(markers[0].end, totalEnd);
    EXPECT_EQ(DebugOverlay_GetOpenDepth(), 0);
    DebugOverlay_FrameEnd();

    // 25 nested pairs: the open stack holds 20, the deeper begins are only counted, and every end
    // closes the marker its begin opened.
    DebugOverlay_FrameBegin();
    for (int32_t i = 0; i < 25; ++i)
        DebugOverlay_TimingBegin(3, "nested");
    // Depth counts begins, recorded or not: Total plus 25 makes 26. The table gets an entry only
    // while the stack has room, so it holds 20 markers, Total and the first 19 nested ones.
    EXPECT_EQ(DebugOverlay_GetOpenDepth(), 26);
    markers = DebugOverlay_GetMarkers(&count);
    EXPECT_EQ(count, DEBUG_TIMING_STACK_DEPTH);
    // The first six ends just bring the depth from 26 down to 20; the next 19 close the recorded
    // markers. If the uncounted begins were forgotten, the surplus ends would close Total too
    // early.
    for (int32_t i = 0; i < 25; ++i)
        DebugOverlay_TimingEnd();
    EXPECT_EQ(DebugOverlay_GetOpenDepth(), 1);
    // An end of 0 marks a marker that is still open.
    EXPECT_EQ(markers[0].end, 0u) << "Total is still open";
    for (int32_t i = 1; i < count; ++i)
        EXPECT_NE(markers[i].end, 0u) << i;
    DebugOverlay_FrameEnd();
    EXPECT_NE(markers[0].end, 0u);

    // A marker opened before the rendered frame begins (which begins the overlay frame early) is
    // dropped when the frame begins.
    DebugOverlay_TimingBegin(0xff804040u, "TimingWait");
    EXPECT_TRUE(DebugOverlay_IsFrameOpen());
    DebugOverlay_TimingEnd();
    // Starts over although a frame is already open: the table goes back to Total alone in slot 0,
    // and TimingWait is gone.
    DebugOverlay_FrameBegin();
    markers = DebugOverlay_GetMarkers(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(markers[0].name, "Total");
    DebugOverlay_FrameEnd();
}

TEST_F(DebugOverlayFrame, TheSevenWindowsInMenuOrder)
{
    DebugOverlay_CreateWindows();
    std::vector<std::pair<std::string, int32_t>> windows;
    // The windows form a linked list, and its order is the menu order. The bits do not follow that
    // order: DebugView has 256 but comes last.
    for (QFDebugWindow* w = DebugOverlay_GetWindows(); w != nullptr; w = w->next)
        windows.emplace_back(w->name, w->bit);
    EXPECT_EQ(windows, (std::vector<std::pair<std::string, int32_t>>{{"FPS", 2},
                                                                      {"Log", 4},
                                                                      {"Audio", 16},
                                                                      {"Memory", 512},
                                                                      {"Texture", 1024},
                                                                      {"FlexPanel", 4096},
                                                                      {"DebugView", 256}}));
    // The protocol's words: bit 30 is never cleared by a window.
    QFDebugWindow* fps = DebugOverlay_GetWindows();
    // Bit 30 together with the FPS window's own bit, 2. SyncOpen takes the open state from the
    // flags and StoreOpen writes it back, touching that window's bit alone, so 0x40000002 becomes
    // 0x40000000.
    g_DebugFlags = 0x40000002u;
    fps->SyncOpen();
    EXPECT_EQ(fps->open, 1);
    fps->open = 0;
    fps->StoreOpen();
    EXPECT_EQ(g_DebugFlags, 0x40000000u);
}

TEST_F(DebugOverlayFrame, MenuMarksAndTheVersionLine)
{
    // One value is put to both menus, with the expected mark for each of the five scale items and
    // the three alpha items.
    struct Case
    {
        float value;
        std::vector<bool> scale, alpha;
    };
    // The menus mark differently for the same value: 1.0 marks the second scale item but the third
    // alpha item, 0.8 marks an alpha item and no scale item, and 4.0 does the reverse. 0.3 and 0.5
    // both mark the first item of each menu, and 0.7 marks nothing at all.
    const Case cases[] = {
        {0.7f, {false, false, false, false, false}, {false, false, false}},
        {0.3f, {true, false, false, false, false}, {true, false, false}},
        {0.5f, {true, false, false, false, false}, {true, false, false}},
        {1.0f, {false, true, false, false, false}, {false, false, true}},
        {0.8f, {false, false, false, false, false}, {false, true, false}},
        {4.0f, {false, false, false, false, true}, {false, false, false}},
    };
    for (const Case& c : cases)
    {
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(DebugOverlay_ScaleItemMarked(i, c.value), c.scale[static_cast<size_t>(i)]) << c.value << " " << i;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(DebugOverlay_AlphaItemMarked(i, c.value), c.alpha[static_cast<size_t>(i)]) << c.value << " " << i;
    }

    char text[256];
    // The header and options are globals shared with other tests, so copies are put back at the
    // end. The checks in between are EXPECTs, which do not leave the function, so a failed one
    // still reaches the restore.
    const GameHeader savedHeader = g_GameHeader;
    const GameOptions savedOptions = g_GameOptions;
    g_GameHeader.loaded = false;
    DebugOverlay_VersionText(text, sizeof text);
    EXPECT_STREQ(text, "Quillfire v2024.0.0.32908");
    g_GameHeader.loaded = true;
    g_GameHeader.projectName = "Game";
    // The array stores build before revision, while the text prints revision first: the stored 1,
    // 2, 4, 3 must read 1.2.3.4.
    g_GameOptions.version[0] = 1, g_GameOptions.version[1] = 2, g_GameOptions.version[2] = 4; // build
    g_GameOptions.version[3] = 3;                                                               // revision
    DebugOverlay_VersionText(text, sizeof text);
    EXPECT_STREQ(text, "Quillfire v2024.0.0.32908 - v1.2.3.4 Game");
    g_GameHeader = savedHeader;
    g_GameOptions = savedOptions;
}

// A control that reads no value and records what it is pasted.
struct RecordingControl : DbgNode
{
    // Stores the key and the value's JSON text, so a string keeps its quotes and the number 1 can
    // be told from the string "1". The text belongs to the JSON object, hence the copy into a
    // std::string.
    void PasteFromJson(const char* key, json_object* value) override
    {
        pasted.push_back(std::string(key) + "=" + json_object_to_json_string(value));
    }
    std::vector<std::string> pasted;
};

// The clipboard callbacks are lambdas without captures, so what they share has to live at
// namespace scope.
std::string g_clipboard;
bool g_clipboardFull = false;

TEST_F(DebugOverlayFrame, ViewsAndSectionsPlaceContentInTheLastOnesAlive)
{
    // A section with no view lands in a "Default" view of 500 x 400; a control without a section
    // in a "Default" section.
    g_DebugFlags = 0;
    DbgSection* first = DbgSection_Create("s", true);
    // 0x40000100 is bit 30 plus 256, the DebugView window's bit.
    EXPECT_EQ(g_DebugFlags, 0x40000100u) << "making content shows the overlay and the views";
    QFDebugViewWindow* views = DebugOverlay_GetViewWindow();
    ASSERT_NE(views->firstView, nullptr);
    EXPECT_STREQ(views->firstView->name, "Default");
    EXPECT_EQ(views->firstView->width, 500);
    EXPECT_EQ(views->firstView->height, 400);
    EXPECT_EQ(views->firstView->x, -1);
    EXPECT_EQ(views->firstView->firstSection, first);
    // Clears the first "Default" view, so the control below has to bring about both a view and a
    // section.
    DbgView_DeleteAll();
    DbgOverlay_AddControl(new RecordingControl());
    ASSERT_NE(views->lastView, nullptr);
    ASSERT_NE(views->lastView->lastSection, nullptr);
    EXPECT_STREQ(views->lastView->lastSection->name, "Default");
    EXPECT_NE(views->lastView->lastSection->firstControl, nullptr);
    DbgView_DeleteAll();

    // Two views of one name are two views; after the last is deleted, the next section goes to the
    // one before.
    DbgView* a = DbgView_Create("same", true, 10, 20, 300, 200);
    DbgView* b = DbgView_Create("same", true, -1, -1, 300, 200);
    EXPECT_NE(a, b);
    // Ids grow with each creation, which tells apart two views that share a name.
    EXPECT_GT(b->id, a->id);
    EXPECT_TRUE(DbgView_Delete(b));
    // The deleted view was the newest, so this section must land in the older one rather than in a
    // new "Default" view.
    DbgSection* later = DbgSection_Create("later", false);
    EXPECT_EQ(a->lastSection, later);
    EXPECT_TRUE(DbgSection_Exists(later));

    // A pointer that is not a view or a section: false, nothing changed.
    DbgView foreign("x", true, -1, -1, 1, 1);
    DbgSection foreignSection("y", true);
    EXPECT_FALSE(DbgView_Exists(&foreign));
    EXPECT_FALSE(DbgView_Delete(&foreign));
    EXPECT_FALSE(DbgSection_Exists(&foreignSection));
    EXPECT_FALSE(DbgSection_Delete(&foreignSection));
    EXPECT_TRUE(DbgView_Exists(a));
    EXPECT_TRUE(DbgSection_Delete(later));
    // The section is gone by now; its address serves purely as a value to look up.
    EXPECT_FALSE(DbgSection_Exists(later));
    EXPECT_EQ(a->lastSection, nullptr);
}

TEST_F(DebugOverlayFrame, CopyAndPasteExchangeAJsonObject)
{
    // The three callbacks say whether there is text, return it and store it. TearDown removes them
    // again.
    DebugOverlay_SetClipboard({[] { return g_clipboardFull; }, [] { return g_clipboard.c_str(); },
                               [](const char* text) {
                                   g_clipboard = text;
                                   g_clipboardFull = true;
                               }});
    DbgSection* section = DbgSection_Create("s", true);
    // The test reads the pasted entries through this pointer later, so the section must hold this
    // very object and keep it alive until then.
    auto* control = new RecordingControl();
    DbgOverlay_AddControl(control);
    // Cleared first, so that finding it set afterwards proves the copy called the storing
    // callback.
    g_clipboardFull = false;
    section->CopyToClipboard();
    ASSERT_TRUE(g_clipboardFull);
    // An exact match on the compact form; json-c's default spaced output would be "{ }".
    EXPECT_EQ(g_clipboard, "{}");
    json_object* copied = json_tokener_parse(g_clipboard.c_str());
    ASSERT_NE(copied, nullptr) << g_clipboard;
    EXPECT_TRUE(json_object_is_type(copied, json_type_object));
    EXPECT_EQ(json_object_object_length(copied), 0) << "no control could read a value";
    // Parsing returned a reference the test owns, and this gives it back.
    json_object_put(copied);

    // Text that is not JSON, valid JSON that is an array, and an object cut off before its brace:
    // none may reach a control, not even the readable "a" of the last.
    for (const char* text : {"not json", "[1, 2]", "{\"a\": 1"})
    {
        g_clipboard = text;
        section->PasteFromClipboard();
        EXPECT_TRUE(control->pasted.empty()) << text;
    }
    g_clipboard = "{\"a\": 1, \"b\": \"x\"}";
    section->PasteFromClipboard();
    EXPECT_EQ(control->pasted, (std::vector<std::string>{"a=1", "b=\"x\""}));
}

// Copies the whole log under its mutex, so callers can compare it without holding the lock.
std::string Log()
{
    MutexLock lock(g_ImGuiTextMutex);
    return std::string(g_ImGuiLog.begin(), g_ImGuiLog.end());
}

// Runs once for each style of line ending, because a two-character ending must go with its line
// and not be split by the trim.
TEST(DebugOverlayLog, PastTheLimitOnlyWholeOldestLinesGo)
{
    for (const char* ending : {"\n", "\r\n", "\n\r", "\r"})
    {
        {
            // The inner scope gives the mutex back before the appends and before Log() takes it.
            MutexLock lock(g_ImGuiTextMutex);
            g_ImGuiLog.Buf.clear();
            g_ImGuiLog.clear();
        }
        // With its four-digit number in front, an entry is 104 or 105 bytes long, and the numbers
        // make every entry unique.
        const std::string line = std::string(99, 'x') + ending;
        std::vector<std::string> sent;
        for (int32_t i = 0; i < 200; ++i)
        {
            std::string text = std::to_string(1000 + i) + line;
            DebugOverlay_LogConsoleText(text.c_str());
            sent.push_back(text);
        }
        const std::string log = Log();
        // The extra 4 is the number's width, so the log may end up at most one entry above or
        // below the limit.
        EXPECT_LE(log.size(), static_cast<size_t>(DEBUG_OVERLAY_LOG_LIMIT) + line.size() + 4);
        EXPECT_GE(log.size(), static_cast<size_t>(DEBUG_OVERLAY_LOG_LIMIT) - line.size() - 4);
        // What is left is exactly the newest whole lines.
        std::string tail;
        // Adds entries from the newest backwards until they are at least as long as the log. Had
        // the trim cut into a line, the tail would come out longer than the log and the comparison
        // would fail.
        for (size_t i = sent.size(); i-- > 0 && tail.size() < log.size();)
            tail = sent[i] + tail;
        EXPECT_EQ(log, tail) << "ending " << static_cast<int>(ending[0]) << (ending[1] ? "+" : "");
    }
}

TEST(DebugOverlayConsole, TokensArgumentsAndCandidateOrder)
{
    char line[] = "show_debug_message \"a b\"  12\t x";
    char** tokens = nullptr;
    const int32_t n = QFLogWindow::SplitCommandLine(line, &tokens);
    ASSERT_EQ(n, 4);
    EXPECT_STREQ(tokens[0], "show_debug_message");
    // A quoted part stays one token despite its blank and keeps its quotes, which ParseArgument
    // needs to recognise a string. Runs of blanks and tabs separate just once.
    EXPECT_STREQ(tokens[1], "\"a b\"");
    EXPECT_STREQ(tokens[2], "12");
    EXPECT_STREQ(tokens[3], "x");
    std::free(tokens);
    char blank[] = "   \t ";
    // The earlier array is already freed, so this call must store a new pointer, or a null one,
    // for the free below to be valid.
    EXPECT_EQ(QFLogWindow::SplitCommandLine(blank, &tokens), 0);
    std::free(tokens);

    RValue v;
    // The text decides the kind: quoted gives a string without its quotes, digits a real, true a
    // bool, and a null pointer undefined.
    QFLogWindow::ParseArgument("\"a b\"", &v);
    EXPECT_EQ(v.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValue_StringText(&v), "a b");
    // Lets go of the string before the value is reused for a number.
    v.Release();
    QFLogWindow::ParseArgument("2.5", &v);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.val, 2.5);
    QFLogWindow::ParseArgument("true", &v);
    EXPECT_EQ(v.Kind(), VALUE_BOOL);
    QFLogWindow::ParseArgument(nullptr, &v);
    EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);

    // Names starting with the word first, then shorter, then bytewise.
    QFLogWindow window;
    std::vector<const char*> names = {"my_draw_sprite", "draw_sprite_ext", "draw_sprite", "draw_sprite_part",
                                      "xdraw_sp", "draw_spz_b", "draw_spa_b"};
    // qsort passes its comparison function nothing but two elements, so the word and its length,
    // 7, must be set beforehand. This call does that; the candidates it gathers are then replaced
    // by the test's own.
    window.CollectCandidates("draw_sp", 7); // the word the order is taken against
    window.candidates.clear();
    for (const char* name : names)
        window.candidates.push_back(name);
    std::qsort(window.candidates.Data, static_cast<size_t>(window.candidates.Size), sizeof(const char*),
               &QFLogWindow::CandidateCompareFunc);
    std::vector<std::string> sorted(window.candidates.begin(), window.candidates.end());
    // Names starting with "draw_sp" come first, by length 10, 10, 11, 15 and 16, with the tie
    // settled by 'a' before 'z'. The others follow by length, so xdraw_sp with 8 goes before
    // my_draw_sprite with 14.
    EXPECT_EQ(sorted, (std::vector<std::string>{"draw_spa_b", "draw_spz_b", "draw_sprite", "draw_sprite_ext",
                                                "draw_sprite_part", "xdraw_sp", "my_draw_sprite"}));
}

TEST(DebugScreenText, WidthsWithoutADevice)
{
    DebugText_Reset();
    EXPECT_EQ(DebugText_LineHeight(), 15.0f);
    const uint8_t (*g)[4] = Embedded_DebugFontGlyphs();
    // The table starts at character 32 and its third byte is the width: 11 for 'A' and 13 for '@'
    // make 24. The count of 10 exceeds the text, so measuring must stop at the terminator.
    EXPECT_EQ(DebugText_Width("A@", 10), g['A' - 32][2] + g['@' - 32][2]);
    EXPECT_EQ(DebugText_Width("A@", 1), g['A' - 32][2]);
    EXPECT_EQ(DebugText_Width("", 4), 0);
    EXPECT_EQ(DebugText_Width("A", 0), 0);
    // Bytes outside 32..136 (0x80 and above read as negative chars) take the space's width.
    EXPECT_EQ(DebugText_Width("\xC3\xA9", 2), 2 * g[0][2]);
    // The telling rows of the table.
    struct Row
    {
        int32_t c, x, y, w, h;
    };
    // Includes the first and last glyphs, 32 and 136, so a shifted or shortened table shows up.
    for (const Row& r : {Row{32, 255, 2, 7, 13}, Row{'!', 7, 2, 7, 13}, Row{'0', 0, 17, 11, 13}, Row{'@', 0, 32, 13, 13},
                         Row{'A', 14, 32, 11, 13}, Row{'P', 1, 48, 11, 15}, Row{'a', 11, 65, 9, 14},
                         Row{'p', 1, 81, 10, 15}, Row{136, 134, 103, 13, 13}})
    {
        const uint8_t* e = g[r.c - 32];
        EXPECT_EQ((std::vector<int32_t>{e[0], e[1], e[2], e[3]}), (std::vector<int32_t>{r.x, r.y, r.w, r.h})) << r.c;
    }
    // Null text must return before anything is drawn, as there is no device here.
    EXPECT_EQ(DebugText_DrawOutlined(0, 0, 0, 0, nullptr), 0);
}
} // namespace
