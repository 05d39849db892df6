// The "Interaction.." family: the key and button queries with their query codes, every dialog's
// request id and the map its event 63 brings, the notice of a synchronous dialog, and the
// high-score table.
#include "FrameGame.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "App/InputQuery.h"
#include "BuiltinCall.h"
#include "Function/Function_Interaction.h"
#include "IO/IO_Main.h"
#include "Run/Run_Score.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

using namespace framegame;

namespace
{
// Each dialog event's map as sorted "key=value" texts.
std::vector<std::vector<std::string>>& DialogMaps()
{
    // The list outlives the single test, because the event handler is a plain function without
    // access to the fixture; SetUp empties it.
    static std::vector<std::vector<std::string>> maps;
    return maps;
}

// Runs as the object's event handler, while the event's map is still reachable through
// g_EventMaps. The lock is held for the whole walk because the entry pointers lead into the map.
// With no map it still adds an empty list, so the event is counted. Sorting makes the result
// independent of the map's own order.
void RecordDialogMap(Instance*, Instance*)
{
    std::vector<std::string> entries;
    DsMutexScope lock;
    if (const CDsMap* map = DS_GetMap(g_EventMaps.asyncLoad))
        for (const DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key))
            entries.push_back(TextOf(e->key) + "=" + TextOf(e->value));
    std::sort(entries.begin(), entries.end());
    DialogMaps().push_back(entries);
}

class InteractionFunctions : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // One object whose event 63 calls the recorder, and below it a room with one instance of
        // that object: without an instance there would be nobody to receive the dialog events.
        m_game.objects =
            std::vector<std::optional<datafile::ObjectEntry>>{Object("o_dialogs", {{EVENT_OTHER, 63, "dialog", RecordDialogMap}})};
        Rooms({RoomOf("rm", {Placed(0, kFirst)})});
        ASSERT_TRUE(Start());
        // Empties the function table after the game has started and fills it with this family, so
        // the names called in the tests resolve to these entries.
        Code_Function_Free();
        InitInteractionFunctions();
        IO_Init();
        InputQuery_Free();
        DialogMaps().clear();
    }
    void TearDown() override
    {
        Code_Function_Free();
        InputQuery_Free();
        IO_Init();
        // The score table is shared by the whole process, so entries left here would appear in
        // later tests.
        Score_ClearHighscores();
        FrameTest::TearDown();
    }
    // Asks the same query once for each code and returns the answers in the same order, which lets
    // a test compare a whole row at once.
    static std::vector<double> Answers(const char* name, std::vector<double> codes)
    {
        std::vector<double> out;
        for (double code : codes)
            out.push_back(Call(name, {R(code)}).val);
        return out;
    }
};

TEST_F(InteractionFunctions, KeyAndButtonQueriesWithTheirQueryCodes)
{
    // Code 0 asks for "no key" and code 1 for "any key", so with nothing held the first is 1 and
    // the second 0; 256 and -5 lie outside the key range and answer 0.
    EXPECT_EQ(Answers("keyboard_check", {0, 1, 65, 256, -5}), (std::vector<double>{1, 0, 0, 0, 0})) << "nothing held";
    EXPECT_EQ(Answers("keyboard_check_pressed", {0, 1}), (std::vector<double>{1, 0}));
    IO_PostKeyEvent(0, 65, 'A');
    // A posted key is seen by the queries once a step has started; the same holds for the button
    // word below.
    IO_StartStep();
    EXPECT_EQ(Answers("keyboard_check", {0, 1, 65, 256, -5}), (std::vector<double>{0, 1, 1, 0, 0})) << "A held";
    EXPECT_EQ(QFL_keyboard_check(65), 1);

    EXPECT_EQ(Answers("mouse_check_button", {-1, 0, 3, 6}), (std::vector<double>{0, 1, 0, 0})) << "nothing held";
    // Buttons count from 1 and bits from 0, so bit 2 is button 3. Here -1 asks for "any button"
    // and 0 for "no button", while 6 is out of range and answers 0.
    IO_SetDeviceButtonWord(0, 1u << 2);
    IO_StartStep();
    EXPECT_EQ(Answers("mouse_check_button", {-1, 0, 1, 3, 6}), (std::vector<double>{1, 0, 0, 1, 0}))
        << "only the middle button held";

    // A key without a mapping gives itself back, even at 300, and removing the map returns 65 to
    // itself as well.
    EXPECT_EQ(Call("keyboard_get_map", {R(300)}).val, 300);
    Call("keyboard_set_map", {R(65), R(66)});
    EXPECT_EQ(Call("keyboard_get_map", {R(65)}).val, 66);
    Call("keyboard_unset_map");
    EXPECT_EQ(Call("keyboard_get_map", {R(65)}).val, 65);
}

TEST_F(InteractionFunctions, EachDialogGivesARequestIdAndItsAnswerArrivesAsEvent63)
{
    const int32_t message = static_cast<int32_t>(Call("show_message_async", {Str("hello")}).val);
    const int32_t question = static_cast<int32_t>(Call("show_question_async", {Str("sure?")}).val);
    const int32_t text = static_cast<int32_t>(Call("get_string_async", {Str("name"), Str("bob")}).val);
    const int32_t number = static_cast<int32_t>(Call("get_integer_async", {Str("n"), R(5)}).val);
    const int32_t login = static_cast<int32_t>(Call("get_login_async", {Str("me"), Str("pw")}).val);
    // The ids are compared by order and not by value, since the test doesn't know where the
    // counter starts.
    EXPECT_LT(message, question);
    EXPECT_LT(question, text);
    EXPECT_LT(text, number);
    EXPECT_LT(number, login);

    std::vector<InputQueryDialog> pending = InputQuery_Pending();
    ASSERT_EQ(pending.size(), 5u);
    EXPECT_EQ(InputQuery_CurrentId(), message) << "the oldest is on screen";
    EXPECT_EQ(pending[0].caption, "Made with Quillfire");
    EXPECT_EQ(pending[0].text, "hello");
    // The integer default is kept as text, the form in which a typed answer comes back too.
    EXPECT_EQ(pending[3].defaultText, "5");
    EXPECT_EQ(pending[4].caption, "me") << "a login shows the default user name";
    EXPECT_EQ(pending[4].text, "") << "and never the password";

    // Completing a dialog stores its answer; the next one takes its place on screen after the
    // frame that delivers the event.
    InputQuery_Complete(message, 0, "OK");
    Frames(1);
    EXPECT_EQ(InputQuery_CurrentId(), question) << "the next dialog after the answer's delivery";
    InputQuery_Complete(question, 1, "1");
    // Dialogs still waiting behind the one on screen can be answered as well, and one frame then
    // delivers the four events in the order of the requests.
    InputQuery_Complete(text, 1, "alice");
    InputQuery_Complete(number, 1, "42abc");
    // The text is split at the # into user name and password, and the 3 passed here reaches the
    // script as status 4.
    InputQuery_CompleteLogin(login, 3, "bob#secret");
    Frames(1);
    const auto id = [](int32_t n) { return "id=" + std::to_string(n); };
    // value is the number at the start of the text: "42abc" gives 42 and "alice" gives 0, while
    // result keeps the text whole. A message has neither key.
    EXPECT_EQ(DialogMaps(),
              (std::vector<std::vector<std::string>>{
                  {id(message), "status=0"},
                  {id(question), "result=1", "status=1", "value=1"},
                  {id(text), "result=alice", "status=1", "value=0"},
                  {id(number), "result=42abc", "status=1", "value=42"},
                  {id(login), "password=secret", "status=4", "username=bob"},
              }));
    EXPECT_TRUE(InputQuery_Pending().empty());
    EXPECT_EQ(InputQuery_CurrentId(), -1);
}

TEST_F(InteractionFunctions, TheAutoAnswerTakesTheChoiceThatChangesLeast)
{
    InputQuery_SetAutoAnswer(true);
    const int32_t question = static_cast<int32_t>(Call("show_question_async", {Str("quit?")}).val);
    const int32_t text = static_cast<int32_t>(Call("get_string_async", {Str("name"), Str("bob")}).val);
    const int32_t login = static_cast<int32_t>(Call("get_login_async", {Str("me"), Str("pw")}).val);
    Frames(3);
    const auto id = [](int32_t n) { return "id=" + std::to_string(n); };
    // The question is answered with no, the text request is accepted with its default "bob", and
    // the login is declined with both fields empty, so the defaults "me" and "pw" don't reach the
    // script.
    EXPECT_EQ(DialogMaps(), (std::vector<std::vector<std::string>>{
                                {id(question), "result=0", "status=0", "value=0"},
                                {id(text), "result=bob", "status=1", "value=0"},
                                {id(login), "password=", "status=0", "username="},
                            }));
}

TEST_F(InteractionFunctions, ASynchronousDialogQueuesTheNoticeOfItsReplacement)
{
    EXPECT_EQ(Call("show_message", {Str("ignored")}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    std::vector<InputQueryDialog> pending = InputQuery_Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].kind, INPUTQUERY_KIND_MESSAGE);
    // The notice names the called function and its replacement; the script's own text, "ignored",
    // isn't shown.
    EXPECT_EQ(pending[0].text, "'show_message' has been deprecated on this platform.\nPlease use 'show_message_async' instead.");
    EXPECT_EQ(TextOf(Call("get_open_filename", {Str("*.txt"), Str("a.txt")})), "");
}

TEST_F(InteractionFunctions, HighScoresKeepTheirOrderAndClearToNobody)
{
    Call("highscore_clear");
    Call("highscore_add", {Str("first five"), R(5)});
    Call("highscore_add", {Str("nine"), R(9)});
    Call("highscore_add", {Str("second five"), R(5)});
    std::vector<std::string> names;
    std::vector<double> values;
    for (int place = 1; place <= 3; ++place)
    {
        names.push_back(TextOf(Call("highscore_name", {R(place)})));
        values.push_back(Call("highscore_value", {R(place)}).val);
    }
    // A score equal to an earlier one goes below it, so "first five" stays ahead of "second five".
    // Places count from 1.
    EXPECT_EQ(names, (std::vector<std::string>{"nine", "first five", "second five"}));
    EXPECT_EQ(values, (std::vector<double>{9, 5, 5}));
    Call("highscore_clear");
    EXPECT_EQ(TextOf(Call("highscore_name", {R(1)})), "<nobody>");
    EXPECT_EQ(Call("highscore_value", {R(1)}).val, 0);
}
} // namespace
