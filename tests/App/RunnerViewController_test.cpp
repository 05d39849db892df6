// The view controller: the allowed orientations and their enforcement, the options reader's
// orientation switches, the setting lookup with options.ini as fallback, and the on-screen
// keyboard's status events, height and typed text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "App/RunnerKeyboardController.h"
#include "App/RunnerViewController.h"
#include "App/iPad_RunnerAppDelegate.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "IO/IO_Main.h"
#include "IO/IniFile.h"
#include "LaunchBundle.h"
#include "Option/Option.h"
#include "PostedEvents.h"
#include "Quillfire.h"
#include "Runner/Runner_GameFile.h"
#include "ScriptTest.h"
#include "TempDir.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Folders.h"
#include "host/Input.h"

namespace
{
class ViewControllerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        host::Folders_Set(host::Folder::Bundle, m_root.File("bundle"));
        InfoList_Reset();
        m_width = GR_GetDisplayWidth();
        m_height = GR_GetDisplayHeight();
        m_scale = EAGLView_GetContentScale();
    }
    void TearDown() override
    {
        Keyboard_Free();
        EAGLView_Set(nullptr);
        Runner_SetOptionsFile(nullptr);
        Option_ClearIOSOptions();
        Option_SetFirstStartQuery(Quillfire_IsFirstStart);
        RunnerViewController_SetOrientationMask(-1);
        RunnerViewController_SetTurnedOver(false);
        RunnerViewController_ServeRequests();
        HomeIndicator_SetDefer(false);
        GR_SetDisplaySize(m_width, m_height);
        EAGLView_SetContentScale(m_scale);
        IO_Init();
        host::Folders_Set(host::Folder::Bundle, "");
        InfoList_Reset();
    }
    // options.ini in the bundle with this text, read as the run's options file.
    void Options(const std::string& text)
    {
        const std::string path = m_root.File("bundle/options.ini");
        LaunchBundle_WriteText(path, text);
        Runner_SetOptionsFile(std::make_unique<IniFile>(path.c_str(), true));
    }
    TempDir m_root;
    int32_t m_width = 0, m_height = 0;
    float m_scale = 1;
};
} // namespace

TEST_F(ViewControllerTest, MaskAnswersAndEnforcement)
{
    struct Case
    {
        int32_t mask;
        int32_t supported;
        bool allowed[4]; // orientations 1..4
    } cases[] = {
        {3, 24, {false, false, true, true}},
        {0, 0, {false, false, false, false}},
        {4, 2, {true, false, false, false}},
        {8 | 16, 4, {false, true, false, false}}, // bits above 15 are ignored
        {15, 30, {true, true, true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        RunnerViewController_SetOrientationMask(c.mask);
        EXPECT_EQ(RunnerViewController_SupportedInterfaceOrientations(), c.supported);
        for (int32_t o = 1; o <= 4; ++o)
            EXPECT_EQ(RunnerViewController_ShouldAutorotateToInterfaceOrientation(o), c.allowed[o - 1]) << o;
        EXPECT_TRUE(RunnerViewController_ShouldAutorotateToInterfaceOrientation(5));
    }

    // A portrait display with landscape only allowed turns to landscape left at the next request.
    GR_SetDisplaySize(768, 1024);
    RunnerViewController_SetOrientationMask(3);
    EXPECT_EQ(RunnerViewController_StatusBarOrientation(), INTERFACE_PORTRAIT);
    EXPECT_FALSE(RunnerViewController_ShouldAutorotate());
    RunnerViewController_ServeRequests(); // nothing requested: nothing turns
    EXPECT_EQ(GR_GetDisplayWidth(), 768);
    OS_RequestEnforceOrientation();
    EXPECT_TRUE(RunnerViewController_EnforcePending());
    RunnerViewController_ServeRequests();
    EXPECT_FALSE(RunnerViewController_EnforcePending());
    EXPECT_EQ(GR_GetDisplayWidth(), 1024);
    EXPECT_EQ(GR_GetDisplayHeight(), 768);
    EXPECT_EQ(RunnerViewController_StatusBarOrientation(), INTERFACE_LANDSCAPE_LEFT);

    // Landscape right only: the same shape, the other side; portrait upside down only: turned.
    RunnerViewController_SetOrientationMask(1);
    EnforceAllowedOrientation();
    EXPECT_EQ(RunnerViewController_StatusBarOrientation(), INTERFACE_LANDSCAPE_RIGHT);
    EXPECT_EQ(GR_GetDisplayWidth(), 1024);
    RunnerViewController_SetOrientationMask(8);
    EnforceAllowedOrientation();
    EXPECT_EQ(RunnerViewController_StatusBarOrientation(), INTERFACE_PORTRAIT_UPSIDE_DOWN);
    EXPECT_EQ(GR_GetDisplayWidth(), 768);
    // No orientation allowed: the current one stays.
    RunnerViewController_SetOrientationMask(0);
    EnforceAllowedOrientation();
    EXPECT_EQ(RunnerViewController_StatusBarOrientation(), INTERFACE_PORTRAIT_UPSIDE_DOWN);
}

TEST_F(ViewControllerTest, OrientationFlagsFromTheBuiltinsAndTheOptions)
{
    struct Case
    {
        bool flags[4];
        int32_t mask;
    } cases[] = {
        {{true, false, false, false}, 2}, {{false, true, false, false}, 4}, {{false, false, true, false}, 1},
        {{false, false, false, true}, 8}, {{false, false, false, false}, 15}, {{true, true, true, true}, 15},
    };
    for (const Case& c : cases)
    {
        RunnerViewController_ServeRequests();
        OS_SetOrientationMask(c.flags[0], c.flags[1], c.flags[2], c.flags[3]);
        EXPECT_EQ(RunnerViewController_GetOrientationMask(), c.mask);
        EXPECT_TRUE(RunnerViewController_BringToFrontPending());
    }

    // The options reader hands the four switches on; a restart also asks for the enforcement, and
    // the home-indicator key defers the edges.
    Option_SetFirstStartQuery([] { return false; });
    RunnerViewController_ServeRequests();
    LaunchBundle_WriteText(m_root.File("bundle/options.ini"), "[iOS]\nOrientLandscape=True\nOrientPortraitFlipped=1\n"
                                                              "iosHomeIndicatorDefer=1\n");
    IniFile file(m_root.File("bundle/options.ini").c_str(), true);
    Runner_ReadIOSOptions(&file);
    EXPECT_EQ(RunnerViewController_GetOrientationMask(), 2 | 8);
    EXPECT_TRUE(RunnerViewController_BringToFrontPending());
    EXPECT_TRUE(RunnerViewController_EnforcePending());
    EXPECT_TRUE(HomeIndicator_GetDefer());
    EXPECT_FALSE(RunnerViewController_PrefersHomeIndicatorAutoHidden());
    EXPECT_EQ(RunnerViewController_PreferredScreenEdgesDeferringSystemGestures(), 15);
    EXPECT_TRUE(RunnerViewController_PrefersStatusBarHidden());

    // A first start asks for no enforcement.
    Option_SetFirstStartQuery([] { return true; });
    RunnerViewController_ServeRequests();
    Runner_ReadIOSOptions(&file);
    EXPECT_FALSE(RunnerViewController_EnforcePending());
}

TEST_F(ViewControllerTest, SettingsFallFromTheInformationListToOptionsIni)
{
    LaunchBundle_WriteText(m_root.File("bundle/Info.json"),
                           R"({"Listed": "fromInfo", "Empty": "", "Quoted": "", "Half": "", "Lone": ""})");
    InfoList_Reset();
    std::string out;
    // Without options.ini the list's value is the answer, empty or not.
    EXPECT_TRUE(Info_GetSetting("Empty", &out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(Info_GetSetting("Missing", &out));

    // The file's reader takes one level of quotes itself; the lookup takes a second pair of double
    // quotes, and leaves a quote at one end only (or a lone one) as it is.
    Options("[iOS]\nListed=fromIni\nEmpty=iniValue\nMissing=iniOnly\nQuoted=\"Name\"\nNested='\"Name\"'\n"
            "Half=Name\"\nHalfNested='\"Name'\nLone='\"'\n[Other]\nOtherOnly=x\n");
    struct Case
    {
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"Listed", true, "fromInfo"}, {"Empty", true, "iniValue"}, {"Missing", true, "iniOnly"},
        {"Quoted", true, "Name"},     {"Nested", true, "Name"},    {"Half", true, "Name\""},
        {"HalfNested", true, "\"Name"}, {"Lone", true, "\""},
        {"OtherOnly", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        std::string value;
        EXPECT_EQ(Info_GetSetting(c.key, &value), c.found);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(ViewControllerTest, KeyboardStatusEventsHeightAndText)
{
    PostedEvents events;
    // Without a game view the entry points do nothing.
    Keyboard_Toggle(true, 0, 0, 0, false, nullptr, 0);
    EXPECT_FALSE(Keyboard_GetStatus());
    EXPECT_TRUE(PostedEvents::List().empty());

    EAGLView view;
    EAGLView_Set(&view);
    Keyboard_Toggle(true, 3, 10, 2, false, nullptr, 0);
    EXPECT_TRUE(Keyboard_GetStatus());
    Keyboard_Toggle(true, 3, 10, 2, false, nullptr, 0); // already shown: no more events
    Keyboard_Toggle(false, 0, 0, 0, false, nullptr, 0);
    EXPECT_FALSE(Keyboard_GetStatus());
    EXPECT_EQ(PostedEvents::Strings("keyboard_status"),
              (std::vector<std::string>{"showing", "visible", "hiding", "hidden"}));
    EXPECT_EQ(PostedEvents::Strings("event_type"), std::vector<std::string>(4, "virtual keyboard status"));
    for (const PostedEvent& e : PostedEvents::List())
    {
        EXPECT_EQ(e.kind, 75);
        EXPECT_EQ(e.reals.at("screen_height"), 0); // no keyboard covers a window here
    }
    RunnerKeyboardController* k = Keyboard_Controller();
    EXPECT_EQ(k->KeyboardType(), 7);    // e-mail address
    EXPECT_EQ(k->ReturnKeyType(), 11);  // continue: 10 and 11 cross
    EXPECT_EQ(k->Capitalization(), 2);
    EXPECT_TRUE(k->PredictiveTextEnabled());

    // A 1000-point window, keyboard from y 700 with height 400, scale 2: 600 pixels; one wholly
    // below the window covers nothing.
    GR_SetDisplaySize(1500, 2000);
    EAGLView_SetContentScale(2);
    struct Case
    {
        KeyboardRect rect;
        int32_t height;
    } cases[] = {{{0, 700, 1500, 400}, 600}, {{0, 1200, 1500, 400}, 0}, {{0, -100, 1500, 400}, 600}, {{0, 0, 0, 0}, 0}};
    for (const Case& c : cases)
    {
        k->SetKeyboardRect(c.rect);
        EXPECT_EQ(Keyboard_GetHeight(), c.height) << c.rect.y;
    }

    // Typed text while shown reaches keyboard_string; while hidden it is dropped.
    host::InputTestScope input;
    IO_Init();
    const uint32_t start[] = {'a', 'b'};
    Keyboard_Toggle(true, 0, 0, 0, true, start, 2);
    host::Input_InjectText("c\xC3\xA9");
    view.DispatchHostEvents();
    IO_ProcessEvents();
    EXPECT_STREQ(IO_GetKeyboardString(), "abc\xC3\xA9");
    // The script's keyboard_string becomes the text field's text, which typing then extends.
    Variable_BuiltIn_Init();
    const RValue text = Str("x\xC3\xA9");
    ASSERT_TRUE(Variable_BuiltIn_Set(nullptr, Variable_BuiltIn_Find("keyboard_string"), ARRAY_INDEX_NONE, &text));
    EXPECT_EQ(k->Text(), (std::vector<uint32_t>{'x', 0xE9}));
    host::Input_InjectText("y");
    view.DispatchHostEvents();
    IO_ProcessEvents();
    EXPECT_STREQ(IO_GetKeyboardString(), "x\xC3\xA9y");
    Variable_BuiltIn_Free();

    Keyboard_Toggle(false, 0, 0, 0, false, nullptr, 0);
    host::Input_InjectText("z");
    view.DispatchHostEvents();
    IO_ProcessEvents();
    EXPECT_STREQ(IO_GetKeyboardString(), "x\xC3\xA9y");
}

TEST_F(ViewControllerTest, ClickOnTapIsReadAndKept)
{
    struct Case
    {
        const char* text;
        bool before, after;
    } cases[] = {
        {"[IPAD_OPTIONS]\nCLICK_ON_TAP=1\n", false, true},
        {"[IPAD_OPTIONS]\nCLICK_ON_TAP=0\n", true, false},
        {"[iOS]\nCLICK_ON_TAP=1\n", false, false}, // another section's key
        {"[IPAD_OPTIONS]\n", true, true},           // no key: the setting stays
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        IO_SetClickOnTap(c.before);
        Options(c.text);
        IO_ReadIniOptions(g_OptionsFile);
        EXPECT_EQ(IO_GetClickOnTap(), c.after);
    }
    IO_ReadIniOptions(nullptr);
    IO_SetClickOnTap(false);
}
