// Script error reports, the error box, and exceptions: the exception struct, the thrown value of
// byte code, the unhandled-exception handler and the uncaught-exception report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Exception.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"
#include "Object/QFLObject.h"
#include "Code/GC_Bookkeeping.h"
#include "Run/Run_Frame.h"
#include "host/Log.h"
#include "ObjectCleanup.h"
#include "ScriptTest.h"

namespace
{
const std::string kRule = "\r\n" + std::string(43, '_') + "\r\n";
const std::string kSeparator = std::string(92, '#') + "\n";

const char* TestEventName(int32_t type, int32_t)
{
    return type == 0 ? "Create Event" : "Step Event";
}
const char* TestObjectName(int32_t index)
{
    return index == 3 ? "o_Player" : "<undefined>";
}
const char* TestRoomName(int32_t)
{
    return "rm_title";
}
const char* TestTimelineName(int32_t)
{
    return "tl_intro";
}

void ErrorText(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    RValue_SetString(result, "Error: oops");
}

class ErrorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Error_ClearStackTrace();
        Error_SetRunningEvent(RunningEvent{});
        ErrorNameHooks hooks;
        hooks.eventName = TestEventName;
        hooks.objectName = TestObjectName;
        hooks.roomName = TestRoomName;
        hooks.timelineName = TestTimelineName;
        Error_SetNameHooks(hooks);
        ResetShownState();
    }
    void TearDown() override
    {
        Error_SetNameHooks(ErrorNameHooks{});
        Error_SetHeadless(false);
        Error_SetDisplayEnabled(true);
        Error_SetAbortOption(false);
        ResetShownState();
        if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    }
    static void ResetShownState()
    {
        Error_ClearShown();
        Error_SetOccurred(false);
        Error_SetLastValue(nullptr);
        Run_SetPendingRoom(ROOM_CODE_NONE);
    }

    // The exception struct that KQError throws (fails the test when it throws none).
    static RValue ThrownStruct(const std::function<void()>& raise)
    {
        try
        {
            raise();
        }
        catch (KQQFLException& e)
        {
            return *KQGetThrownValue(e);
        }
        ADD_FAILURE() << "nothing thrown";
        return RValue();
    }
    static std::string Member(const RValue& v, const char* name)
    {
        const RValue* m = v.pObj->FindMember(name);
        return m != nullptr ? TextOf(*m) : "<missing>";
    }
    static std::vector<std::string> StackLines(const RValue& v)
    {
        std::vector<std::string> lines;
        const RValue* trace = v.pObj->FindMember("stacktrace");
        if (trace == nullptr || trace->Kind() != VALUE_ARRAY) return {"<not an array>"};
        for (int32_t i = 0; i < trace->pArray->length; ++i)
            lines.push_back(TextOf(*trace->pArray->GetElement(i)));
        return lines;
    }
};

// ---- Reports -------------------------------------------------------------------------------------

// A mistyped argument in o_Player's create event, two compiled functions and a built-in deep.
TEST_F(ErrorTest, ReportNamesTheEventAndListsTheStackInnermostFirst)
{
    Error_SetRunningEvent(RunningEvent{.type = 0, .number = 0, .action = 0, .object = 3});
    host::LogCollector log;
    StackTraceScope a("qfl_Script_a", 12);
    StackTraceScope b("qfl_Script_b", 40);
    RValue e = ThrownStruct([] { KQError("bad argument %d", 2); });
    ASSERT_TRUE(Exception_IsExceptionStruct(&e));

    EXPECT_EQ(Member(e, "message"), "bad argument 2");
    EXPECT_EQ(Member(e, "longMessage"),
              "ERROR in action number 1\nof Create Event for object o_Player:\nbad argument 2\n");
    EXPECT_EQ(Member(e, "script"), "qfl_Script_b");
    EXPECT_EQ(e.pObj->FindMember("line")->Kind(), VALUE_REAL);
    EXPECT_EQ(e.pObj->FindMember("line")->val, 40.0);
    EXPECT_EQ(StackLines(e), (std::vector<std::string>{"qfl_Script_b (line 40)", "qfl_Script_a (line 12)"}));
    const QFLObject* prototype = e.pObj->m_prototype;
    ASSERT_NE(prototype, nullptr);
    EXPECT_STREQ(prototype->m_className, "[[KQQFLException]]");
    EXPECT_EQ(prototype->m_objectKind, OBJECT_KIND_PROTOTYPE);
    EXPECT_EQ(prototype->m_prototype, nullptr);

    // A built-in called on top is listed by its name alone and names the script.
    {
        StackTraceScope builtin("array_get", -1);
        RValue inner = ThrownStruct([] { KQErrorText("100%s sure"); });
        EXPECT_EQ(Member(inner, "message"), "100%s sure"); // a text, never a format
        EXPECT_EQ(Member(inner, "script"), "array_get");
        EXPECT_EQ(StackLines(inner), (std::vector<std::string>{"array_get", "qfl_Script_b (line 40)",
                                                               "qfl_Script_a (line 12)"}));
    }
    EXPECT_EQ(g_pStackTrace, &b.Record());

    // A thrown report is not shown: catching it decides what happens.
    EXPECT_EQ(log.Text(), "");
    EXPECT_FALSE(Error_GetOccurred());
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_NONE);
}

TEST_F(ErrorTest, HeaderByKindOfRunningCode)
{
    struct Case
    {
        const char* name;
        RunningEvent context;
        bool hooks;
        std::string longMessage;
    };
    const Case cases[] = {
        {"object event",
         {8, 0, 2, 3, -1, nullptr, false},
         true,
         "ERROR in action number 3\nof Step Event for object o_Player:\noops\n"},
        {"no name look-ups yet",
         {0, 0, 0, 3, -1, nullptr, false},
         false,
         "ERROR in action number 1\nof <unknown> for object <undefined>:\noops\n"},
        {"timeline moment",
         {RUNNING_EVENT_TIMELINE, 7, 0, 1, -1, nullptr, false},
         true,
         "ERROR in action number 1\nat time step7 of time line tl_intro:\noops\n"},
        {"room creation code",
         {RUNNING_EVENT_ROOM_CREATION, 0, 0, -1, 2, nullptr, false},
         true,
         "FATAL ERROR in Room Creation Code for room rm_title\n\n\noops\n\n"},
        {"vertex shader",
         {RUNNING_EVENT_SHADER, 0, 0, -1, -1, "sh_glow", false},
         true,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\noops\n\n"},
        {"pixel shader",
         {RUNNING_EVENT_SHADER, 0, 0, -1, -1, "sh_glow", true},
         true,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\noops\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.hooks)
            Error_SetNameHooks(ErrorNameHooks{});
        else
            SetUp();
        RunningEventScope running(c.context);
        RValue e = ThrownStruct([] { KQError("oops"); });
        EXPECT_EQ(Member(e, "longMessage"), c.longMessage);
        // Without compiled code on the stack.
        EXPECT_EQ(Member(e, "script"), "unknown");
        EXPECT_EQ(StackLines(e), std::vector<std::string>{});
    }
    EXPECT_EQ(g_RunningEvent.type, 0); // the scopes restored the context
}

TEST_F(ErrorTest, QuietModeOnlyMarks)
{
    host::LogCollector log;
    Code_Variable_Free(); // not even the error box is used
    {
        ErrorQuietScope quiet;
        Error_ClearMarked();
        KQError("ignored %s", "error");
        EXPECT_TRUE(Error_IsMarked());
    }
    Error_ClearMarked();
    EXPECT_EQ(log.Text(), "");
    EXPECT_FALSE(Error_GetOccurred());
    EXPECT_FALSE(Error_IsShown());
}

// Before the data file's variables exist, a report is shown in the error box, once per run, and the
// game loop is asked to end.
TEST_F(ErrorTest, BeforeTheVariablesExistTheReportGoesToTheErrorBoxOnce)
{
    Error_SetRunningEvent(RunningEvent{.object = 3});
    Code_Variable_Free();
    host::LogCollector log;
    EXPECT_EQ(ErrorOf([] { KQError("no game data %d", 1); }), ""); // returns, nothing thrown
    const std::string report =
        "ERROR in action number 1\nof Create Event for object o_Player:\nno game data 1\n";
    EXPECT_EQ(Error_GetLastText(), report);
    EXPECT_TRUE(Error_GetOccurred());
    EXPECT_TRUE(Error_IsShown());
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_ABORT);
    const std::string box =
        kRule + "ERROR in action number 1\r\nof Create Event for object o_Player:\r\nno game data 1\r\n";
    ASSERT_NE(Error_GetForm().text, nullptr);
    EXPECT_EQ(Error_GetForm().text, box);
    EXPECT_FALSE(Error_GetForm().continueAllowed);
    EXPECT_TRUE(log.Contains("Quillfire: " + box)); // the console output
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), box), lines.end()); // the message box's own line
    EXPECT_TRUE(log.Contains("ERROR!!! :: " + report));

    // A second game-ending report in the same run is neither shown nor recorded.
    log.Clear();
    KQError("second");
    EXPECT_EQ(Error_GetLastText(), report);
    EXPECT_EQ(log.Text(), "");

    // The next run shows reports again.
    Error_ClearShown();
    KQError("third");
    EXPECT_TRUE(log.Contains("third"));
}

// Who displays a report, and whether it ends the game.
TEST_F(ErrorTest, ShowDependsOnHeadlessDisplayAndAbort)
{
    struct Case
    {
        const char* name;
        bool headless, display, abort, abortOption;
        bool displayed, ended;
    };
    const Case cases[] = {
        {"abort", false, true, true, false, true, true},
        {"continue allowed, the box still ends the game", false, true, false, false, true, true},
        {"headless", true, true, true, false, false, true},
        {"display off, abort", false, false, true, false, false, true},
        {"display off, continue", false, false, false, false, false, false},
        {"display off, abort option", false, false, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetShownState();
        Error_SetHeadless(c.headless);
        Error_SetDisplayEnabled(c.display);
        Error_SetAbortOption(c.abortOption);
        host::LogCollector log;
        Error_Show("report", c.abort);
        EXPECT_EQ(log.Contains("Quillfire: "), c.displayed);
        EXPECT_TRUE(log.Contains("ERROR!!! :: report"));
        EXPECT_STREQ(Error_GetLastText(), "report");
        EXPECT_EQ(Error_IsShown(), c.ended);
        EXPECT_EQ(Run_PendingRoom, c.ended ? ROOM_CODE_ABORT : ROOM_CODE_NONE);
    }
}

TEST_F(ErrorTest, ErrorBoxLayout)
{
    struct Case
    {
        const char* text;
        std::string shown;
    };
    const Case cases[] = {
        {"a\tb\r\nc", "a       b\r\nc"},
        {"one\ntwo\rthree", "one\r\ntwo\r\nthree"},
        {"x\n\ny\r\n", "x\r\ny\r\n"}, // one line end after another counts once
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        host::LogCollector log;
        EXPECT_TRUE(Error_DisplayText(c.text, true));
        EXPECT_EQ(Error_GetForm().text, kRule + c.shown);
        EXPECT_TRUE(Error_GetForm().continueAllowed);
    }
    // A text of tabs lays out seven times longer than it is.
    std::string tabs(5000, '\t');
    host::LogCollector log;
    Error_DisplayText(tabs.c_str(), false);
    EXPECT_EQ(std::strlen(Error_GetForm().text), kRule.size() + 7 * tabs.size());
}

// Texts are cut at their buffers' sizes, never in the middle of a character.
TEST_F(ErrorTest, LongMessagesAreCut)
{
    std::string longText(5000, 'x');
    EXPECT_EQ(ErrorOf([&] { KQErrorText(longText.c_str()); }), std::string(1023, 'x'));
    std::string straddling = std::string(1022, 'x') + "\xC3\xA9" + "tail"; // 'é' across the cut
    EXPECT_EQ(ErrorOf([&] { KQErrorText(straddling.c_str()); }), std::string(1022, 'x'));
    // Stack-trace lines have no size of their own.
    std::string name(3000, 'n');
    StackTraceScope record(name.c_str(), 5);
    RValue e = ThrownStruct([] { KQError("deep"); });
    EXPECT_EQ(StackLines(e), std::vector<std::string>{name + " (line 5)"});
}

// ---- Exceptions ----------------------------------------------------------------------------------

TEST_F(ErrorTest, ThrownValuesAndTheirMessages)
{
    RValue number = RValue::MakeReal(5);
    RValue text;
    RValue_SetString(&text, "plain");
    KQQFLException fromNumber(number);
    EXPECT_EQ(fromNumber.Message(), "5");
    EXPECT_EQ(KQGetThrownValue(fromNumber)->val, 5.0);
    {
        KQQFLException fromText(text);
        KQQFLException copy(fromText);
        EXPECT_EQ(text.pString->refCount, 3); // each exception holds a reference
        EXPECT_EQ(copy.Message(), "plain");
        EXPECT_STREQ(copy.what(), "plain");
    }
    EXPECT_EQ(text.pString->refCount, 1);
    struct Case
    {
        RValue value;
        const char* message;
    };
    RValue null;
    null.kind = VALUE_NULL;
    const Case texts[] = {
        {RValue::MakeReal(1.5e21), "1500000000000000000000"},
        {RValue::MakeReal(1e21), "1e+21"},
        {RValue::MakeReal(1e-7), "1e-7"},
        {RValue::MakeReal(0.00000123), "0.00000123"},
        {RValue::MakeReal(-0.0), "0"},
        {RValue::MakeReal(0.1), "0.1"},
        {RValue::MakeInt64(1ll << 60), "1152921504606847000"},
        {RValue::MakeBool(true), "true"},
        {RValue(), "undefined"},
        {null, "null"},
        {RValue::MakeUnset(), "[[unknown]]"},
    };
    for (const Case& c : texts)
        EXPECT_EQ(KQQFLException(c.value).Message(), c.message);
    text.Clear();
}

TEST_F(ErrorTest, ThrowWithoutATryRecord)
{
    RValue result;
    auto thrown = [&](RValue value)
    { return ErrorOf([&] { F_Throw(result, nullptr, nullptr, 1, &value); }); };
    EXPECT_EQ(thrown(RValue::MakeReal(5)), "Unable to find a handler for exception 5\n");
    RValue text;
    RValue_SetString(&text, "oops");
    EXPECT_EQ(thrown(text), "Unable to find a handler for exception oops\n");
    EXPECT_TRUE(VM_IsThrowing());

    // A struct converts through its "toString"; a "callstack" member is named on a second line.
    RValue error;
    QFLObject* o = RValue_NewStruct(&error);
    Struct_InitPlain(o);
    RValue toString = NewNativeMethod(ErrorText);
    o->SetMemberValue("toString", &toString, 6);
    o->SetMemberString("callstack", "at step", 0);
    EXPECT_EQ(thrown(error), "Unable to find a handler for exception Error: oops\nat step\n");

    // Values of other kinds have a text; a struct that gives none is dropped.
    EXPECT_EQ(thrown(RValue::MakeUnset()), "Unable to find a handler for exception [[unknown]]\n");
    RValue bare;
    RValue_NewStruct(&bare);
    EXPECT_EQ(thrown(bare), "");

    // An exception struct goes on unchanged at engine level.
    RValue original = ThrownStruct([] { KQError("inner"); });
    try
    {
        F_Throw(result, nullptr, nullptr, 1, &original);
        ADD_FAILURE() << "not thrown";
    }
    catch (KQQFLException& e)
    {
        EXPECT_EQ(KQGetThrownValue(e)->pObj, original.pObj);
        EXPECT_EQ(e.Message(), "inner");
    }

    // A finally block with the value still in flight throws it on and makes it the result.
    {
        ErrorQuietScope quiet;
        F_Throw(result, nullptr, nullptr, 1, &text);
        F_FinishFinally(result, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(TextOf(result), "oops");
        Error_ClearMarked();
    }
    F_FinishCatch(result, nullptr, nullptr, 0, nullptr);
    EXPECT_FALSE(VM_IsThrowing());
    result.Clear();
    F_FinishFinally(result, nullptr, nullptr, 0, nullptr); // nothing in flight: nothing happens
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    text.Clear();
}

int g_handlerCalls = 0;
void ReturnThree(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    ++g_handlerCalls;
    std::fprintf(stderr, "handler %d got \"%s\"\n", g_handlerCalls,
                 argc == 1 && Exception_IsExceptionStruct(&args[0])
                     ? KQQFLException(args[0]).Message().c_str()
                     : "something else");
    *result = RValue::MakeReal(3);
}
void Failing(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    KQError("handler broke");
}
RValue g_indexedMethod;
bool MethodFromIndex(int32_t index, RValue* out)
{
    if (index != 7) return false;
    *out = g_indexedMethod;
    return true;
}

TEST_F(ErrorTest, InstallingTheUnhandledExceptionHandler)
{
    RValue result;
    auto install = [&](RValue value)
    {
        result.Clear();
        return ErrorOf([&] { F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &value); });
    };
    RValue text;
    RValue_SetString(&text, "x");
    RValue plain;
    Struct_InitPlain(RValue_NewStruct(&plain));
    RValue array;
    array.ArrayElementForWrite(0);
    GC_PopContext(1);
    struct Case
    {
        const char* name;
        RValue value;
        std::string error;
    };
    const Case refused[] = {
        {"string", text, "argument needs to be callable"},
        {"null",
         []
         {
             RValue v;
             v.kind = VALUE_NULL;
             return v;
         }(),
         "argument needs to be callable"},
        {"unset", RValue::MakeUnset(), "argument needs to be callable"},
        {"struct", plain, "argument needs to be callable"},
        {"array", array, "unhandled type for JS_IsCallable 2"},
        {"negative index", RValue::MakeReal(-1), "attempting to call invalid function with script index -1"},
        {"index of no function", RValue::MakeInt32(5),
         "attempting to call invalid function with script index 5"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(install(c.value), c.error);
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(Exception_GetUnhandledHandler().Kind(), VALUE_UNDEFINED);
    }

    // A method is installed and kept alive as a collector root; the previous handler is returned.
    RValue first = NewNativeMethod(ReturnThree);
    EXPECT_EQ(install(first), "");
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(GC_IsRoot(first.pObj));
    // A function index becomes a method through the function tables.
    g_indexedMethod = NewNativeMethod(ReturnThree);
    Exception_SetMethodFromIndexHook(MethodFromIndex);
    EXPECT_EQ(install(RValue::MakeReal(7)), "");
    EXPECT_EQ(result.pObj, first.pObj);
    EXPECT_FALSE(GC_IsRoot(first.pObj));
    EXPECT_EQ(Exception_GetUnhandledHandler().pObj, g_indexedMethod.pObj);
    EXPECT_TRUE(GC_IsRoot(g_indexedMethod.pObj));
    Exception_SetMethodFromIndexHook(nullptr);
    // Undefined removes it.
    EXPECT_EQ(install(RValue()), "");
    EXPECT_EQ(result.pObj, g_indexedMethod.pObj);
    EXPECT_FALSE(GC_IsRoot(g_indexedMethod.pObj));
    EXPECT_EQ(Exception_GetUnhandledHandler().Kind(), VALUE_UNDEFINED);
    text.Clear();
    g_indexedMethod.SetUndefined();
}

TEST_F(ErrorTest, UncaughtReportText)
{
    StackTraceScope a("qfl_Script_a", 12);
    StackTraceScope b("qfl_Script_b", 40);
    Error_SetRunningEvent(RunningEvent{.object = 3});
    RValue e = ThrownStruct([] { KQError("boom"); });
    EXPECT_EQ(Script_UncaughtReportText(&e),
              kSeparator + "ERROR in action number 1\nof Create Event for object o_Player:\nboom\n" +
                  kSeparator + "qfl_Script_b (line 40)\nqfl_Script_a (line 12)\n");
    RValue number = RValue::MakeReal(2.5);
    EXPECT_EQ(Script_UncaughtReportText(&number), "2.5\n");
    // The text fits its 102,400-byte buffer.
    std::string huge(200000, 'z');
    e.pObj->SetMemberString("longMessage", huge.c_str(), 0);
    EXPECT_EQ(Script_UncaughtReportText(&e).size(), 102399u);
}

using ErrorDeathTest = ErrorTest;

TEST_F(ErrorDeathTest, UncaughtErrorIsReportedAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            StackTraceScope b("qfl_Script_b", 40);
            try
            {
                KQError("boom");
            }
            catch (KQQFLException& e)
            {
                Script_ReportUncaughtException(KQGetThrownValue(e));
            }
        },
        ::testing::ExitedWithCode(1),
        std::string(92, '#') + ".*boom.*" + std::string(92, '#') + ".*qfl_Script_b \\(line 40\\)");
}

TEST_F(ErrorDeathTest, TheGamesHandlerDecidesTheExitStatus)
{
    RValue result;
    RValue handler = NewNativeMethod(ReturnThree);
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &handler);
    EXPECT_EXIT(
        {
            try
            {
                KQError("boom");
            }
            catch (KQQFLException& e)
            {
                Script_ReportUncaughtException(KQGetThrownValue(e));
            }
        },
        ::testing::ExitedWithCode(3), "handler 1 got \"boom\"");

    // A handler that fails itself: its own error is reported and the status is 1.
    handler = NewNativeMethod(Failing);
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &handler);
    RValue number = RValue::MakeReal(4);
    EXPECT_EXIT(Script_ReportUncaughtException(&number), ::testing::ExitedWithCode(1), "handler broke");
    RValue none;
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &none);
}
} // namespace
