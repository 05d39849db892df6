// The dialogs over the scripted back end: one dialog on screen at a time with the events in call
// order, the numbers of a text entry, the question's map, and the login's user name, password and
// status.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "App/InputQuery.h"
#include "BuiltinCall.h"
#include "EngineReset.h"
#include "Function/Function_Interaction.h"
#include "Networking/Networking.h"
#include "Platform/Mutex.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

namespace
{
// One delivered dialog event: its kind and its map's entries as texts ("%g" for numbers).
struct DialogEvent
{
    // What the request's process callback returned; the message and login tests expect 63.
    int32_t kind = 0;
    // "%g" turns 1.0 into "1" but keeps six significant digits, so an id such as 1234567 would
    // come out as 1.23457e+06 and no longer match.
    std::map<std::string, std::string> entries;
};

// The asynchronous phase by hand: the finished requests are processed (which shows the next
// dialog), their maps read, then freed.
std::vector<DialogEvent> DeliverDialogs()
{
    std::vector<HTTP_REQ_CONTEXT*> finished;
    {
        // The lock covers only the walk and the unlinking. The callbacks run after it is released,
        // on requests that are no longer in the shared list.
        MutexLock lock(Http_Mutex());
        // The last request left in the list, which unlinking needs as the predecessor. It does not
        // move when a request is taken out, so two finished neighbours both unlink from the same
        // one.
        HTTP_REQ_CONTEXT* previous = nullptr;
        for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr;)
        {
            HTTP_REQ_CONTEXT* next = r->next;
            if (r->state != HTTP_REQ_FINISHED)
                previous = r;
            else
            {
                Http_UnlinkRequest(previous, r);
                finished.insert(finished.begin(), r); // the list is newest first
            }
            r = next;
        }
    }
    std::vector<DialogEvent> events;
    for (HTTP_REQ_CONTEXT* r : finished)
    {
        int32_t map = -1;
        DialogEvent e;
        // A dialog shown by this call is not in the batch collected above, even if it is answered
        // at once; its event comes with the next DeliverDialogs.
        e.kind = r->process(r, r->buffer, &map);
        {
            // Held for the lookup and the whole walk, and released before the map is destroyed.
            // The entries are copied into strings, so the event outlives its map.
            DsMutexScope lock;
            CDsMap* m = DS_GetMap(map);
            for (DsMapEntry* x = m != nullptr ? m->FindFirst() : nullptr; x != nullptr; x = m->FindNext(&x->key))
            {
                char number[64];
                std::snprintf(number, sizeof number, "%g", x->value.val);
                e.entries[RValue_StringText(&x->key)] =
                    x->value.Kind() == VALUE_STRING ? RValue_StringText(&x->value) : number;
            }
        }
        DsMap_Destroy(map);
        events.push_back(e);
        // Unlinking left this function as the owner of the request.
        delete r;
    }
    return events;
}

RValue Text(const char* s)
{
    RValue v;
    RValue_SetString(&v, s);
    return v;
}

// Registers the interaction functions so that Call finds them by name, then selects the scripted
// back end, where a pushed answer finishes a dialog without a press.
class InputQueryScripted : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitInteractionFunctions();
        InputQuery_SetBackend(InputQueryBackend::Scripted);
    }
    EngineReset m_reset;
};

TEST_F(InputQueryScripted, MessagesOfOneFrameAreShownOneAtATimeInCallOrder)
{
    // With this back end a dialog stays up until InputQuery_AnswerMessage, so all three are still
    // pending below, the one on screen included.
    InputQuery_SetBackend(InputQueryBackend::None);
    const double a = Call("show_message_async", {Text("one")}).val;
    const double b = Call("show_message_async", {Text("two")}).val;
    const double c = Call("show_message_async", {Text("three")}).val;
    EXPECT_EQ(InputQuery_CurrentId(), a) << "the first is shown at once";
    EXPECT_EQ(InputQuery_Pending().size(), 3u);

    std::vector<double> delivered;
    // Three steps are enough; the bound of five ends the loop if a delivery never comes, and the
    // comparison after it then fails.
    for (int step = 0; step < 5 && delivered.size() < 3; ++step)
    {
        const int32_t shown = InputQuery_CurrentId();
        InputQuery_AnswerMessage(0);
        InputQuery_AnswerMessage(0); // a second press finds no dialog
        for (const DialogEvent& e : DeliverDialogs())
        {
            EXPECT_EQ(e.kind, 63);
            EXPECT_EQ(e.entries.at("status"), "0");
            delivered.push_back(std::stod(e.entries.at("id")));
        }
        // After the third delivery there is no next dialog to show.
        if (delivered.size() < 3)
        {
            EXPECT_NE(InputQuery_CurrentId(), shown) << "the next one is shown after delivery";
        }
    }
    EXPECT_EQ(delivered, (std::vector<double>{a, b, c}));
    EXPECT_EQ(InputQuery_CurrentId(), -1);
}

TEST_F(InputQueryScripted, TextEntryAndQuestionMaps)
{
    const struct
    {
        const char* answer;
        const char* result;
        // The value is the number the text starts with, while the result keeps the whole text:
        // "12abc" gives 12. "abc" gives 0 and not the default 5 passed below, and "-3.5" keeps its
        // fraction although an integer was asked for.
        const char* value;
    } entries[] = {{"12abc", "12abc", "12"}, {"abc", "abc", "0"}, {"-3.5", "-3.5", "-3.5"}};
    for (const auto& row : entries)
    {
        InputQueryAnswer answer;
        answer.text = row.answer;
        // The answer has to be queued before the call, as nothing presses a button afterwards: the
        // single delivery below already expects the finished event.
        InputQuery_PushAnswer(answer);
        const double id = Call("get_integer_async", {Text("how many?"), R(5)}).val;
        const std::vector<DialogEvent> events = DeliverDialogs();
        ASSERT_EQ(events.size(), 1u) << row.answer;
        EXPECT_EQ(std::stod(events[0].entries.at("id")), id);
        EXPECT_EQ(events[0].entries.at("result"), row.result);
        EXPECT_EQ(events[0].entries.at("value"), row.value);
        EXPECT_EQ(events[0].entries.at("status"), "1");
    }

    // Answers are used in the order pushed: "yes" goes to the first question and "no" to the
    // second.
    InputQuery_PushAnswerText("yes");
    InputQuery_PushAnswerText("no");
    const double yes = Call("show_question_async", {Text("sure?")}).val;
    std::vector<DialogEvent> events = DeliverDialogs();
    const double no = Call("show_question_async", {Text("really?")}).val;
    for (const DialogEvent& e : DeliverDialogs()) events.push_back(e);
    ASSERT_EQ(events.size(), 2u);
    char id[32];
    // The same format as in DeliverDialogs, so the texts compare equal.
    std::snprintf(id, sizeof id, "%g", yes);
    // Comparing the whole map also proves that it has no entries beyond these four.
    EXPECT_EQ(events[0].entries, (std::map<std::string, std::string>{{"id", id}, {"result", "1"}, {"value", "1"}, {"status", "1"}}));
    EXPECT_EQ(std::stod(events[1].entries.at("id")), no);
    EXPECT_EQ(events[1].entries.at("result"), "0");
    EXPECT_EQ(events[1].entries.at("status"), "0");
    EXPECT_EQ(InputQuery_PendingAnswers(), 0u);
}

TEST_F(InputQueryScripted, LoginAnswers)
{
    // The status follows the user name and not the password: "bob" with an empty password still
    // gives 4, an empty name with a password gives 0.
    const struct
    {
        InputQueryAnswer answer;
        const char* user;
        const char* password;
        const char* status;
    } rows[] = {
        {{"bob", "s3cret", false, false}, "bob", "s3cret", "4"},
        {{"", "s3cret", false, false}, "", "s3cret", "0"}, // no separator to cut: the password follows it
        {{"a#b", "pw", false, false}, "a#b", "pw", "4"},   // the name is cut at its length, not its '#'
        {{"bob", "", false, false}, "bob", "", "4"},
        {{"", "", false, true}, "", "", "0"}, // cancelled
    };
    for (const auto& row : rows)
    {
        InputQuery_PushAnswer(row.answer);
        // The "me" passed here never comes back, not even for an empty name or a cancelled dialog.
        Call("get_login_async", {Text("me"), Text("pw")});
        const std::vector<DialogEvent> events = DeliverDialogs();
        ASSERT_EQ(events.size(), 1u) << row.user;
        EXPECT_EQ(events[0].kind, 63);
        EXPECT_EQ(events[0].entries.at("username"), row.user) << row.user;
        EXPECT_EQ(events[0].entries.at("password"), row.password) << row.user;
        EXPECT_EQ(events[0].entries.at("status"), row.status) << row.user;
    }
}

TEST_F(InputQueryScripted, AutoAnswerTakesOverWhenTheAnswersRunOut)
{
    InputQuery_SetAutoAnswer(true);
    // One answer for two dialogs: the login takes it, cut at the colon into name and password, and
    // the string dialog finds none left.
    InputQuery_PushAnswerText("bob:pw");
    Call("get_login_async", {Text("me"), Text("x")});
    Call("get_string_async", {Text("name?"), Text("default")});
    std::vector<DialogEvent> events = DeliverDialogs();
    // The second dialog waits for the first to be processed, so its event needs a delivery of its
    // own.
    for (const DialogEvent& e : DeliverDialogs()) events.push_back(e);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].entries.at("username"), "bob");
    EXPECT_EQ(events[0].entries.at("password"), "pw");
    EXPECT_EQ(events[1].entries.at("result"), "default") << "the least change: its default";
    EXPECT_EQ(InputQuery_CurrentId(), -1);
}
} // namespace
