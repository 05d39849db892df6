// The bundle's information list: the orientation mask it folds and the typed key reads, for the
// file's absent, malformed and well-formed forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/RunnerViewController.h"
#include "App/iPad_RunnerAppDelegate.h"
#include "LaunchBundle.h"
#include "TempDir.h"
#include "host/Folders.h"

namespace
{
// Points the bundle folder at a temporary directory and clears the information list before and
// after each test. A test puts its Info.json there through Write, which resets the list after the
// file has changed, so that the following InfoList calls read the new text and not what an earlier
// file gave.
class InfoListTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        host::Folders_Set(host::Folder::Bundle, m_root.File("bundle"));
        InfoList_Reset();
    }
    void TearDown() override
    {
        host::Folders_Set(host::Folder::Bundle, "");
        InfoList_Reset();
        // The first test's delegate stores a mask outside the fixture; without this it would carry
        // over into later tests.
        RunnerViewController_SetOrientationMask(0);
    }
    void Write(const std::string& text)
    {
        LaunchBundle_WriteText(m_root.File("bundle/Info.json"), text);
        InfoList_Reset();
    }
    TempDir m_root;
};
} // namespace

TEST_F(InfoListTest, TheOrientationMaskFoldsTheSupportedOrientations)
{
    struct Case
    {
        const char* file; // null: no Info.json
        int32_t mask;
    };
    // The rows imply one bit per orientation: LandscapeRight 1, LandscapeLeft 2, Portrait 4,
    // PortraitUpsideDown 8. The number 7 and the unknown name add nothing, so that row folds to 2
    // | 8 = 10. A repeated Portrait counts once: 4 | 2 | 1 = 7, where adding would give 11.
    const Case cases[] = {
        {nullptr, 0},
        {"{}", 0},
        {"not json", 0},
        {R"(["UIInterfaceOrientationPortrait"])", 0},
        {R"({"UISupportedInterfaceOrientations": []})", 0},
        {R"({"UISupportedInterfaceOrientations": "UIInterfaceOrientationPortrait"})", 0},
        {R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationLandscapeRight"]})", 1},
        {R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationLandscapeLeft", 7,
             "UIInterfaceOrientationPortraitUpsideDown", "UIInterfaceOrientationUnknown"]})", 10},
        {R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortrait",
             "UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"]})", 7},
    };
    for (const Case& c : cases)
    {
        // The row without a file has to stay first: nothing here deletes Info.json, so later in
        // the table the reset would only lead back to the previous row's text.
        if (c.file != nullptr)
            Write(c.file);
        else
            InfoList_Reset();
        EXPECT_EQ(InfoList_OrientationMask(), c.mask) << (c.file != nullptr ? c.file : "(no file)");
        iPad_RunnerAppDelegate delegate;
        EXPECT_TRUE(delegate.DidFinishLaunchingWithOptions());
        EXPECT_EQ(RunnerViewController_GetOrientationMask(), c.mask);
    }
}

TEST_F(InfoListTest, KeysReadOnlyWhenPresentAndOfTheirType)
{
    Write(R"({"KQLaunchScreenBackgroundRed": 0.25, "KQLaunchScreenBackgroundGreen": 2,
              "KQLaunchScreenBackgroundBlue": "0.75", "KQLaunchScreenBackgroundFill": "one",
              "CFBundleIdentifier": "com.example.game", "KQNumExtensionClasses": [1]})");
    struct Case
    {
        const char* key;
        bool found;
        float value;
    };
    for (const Case& c : {Case{"KQLaunchScreenBackgroundRed", true, 0.25f}, Case{"KQLaunchScreenBackgroundGreen", true, 2.0f},
                          Case{"KQLaunchScreenBackgroundBlue", true, 0.75f},
                          Case{"KQLaunchScreenBackgroundFill", false, -1.0f}, Case{"KQNumExtensionClasses", false, -1.0f},
                          Case{"KQExtensionClass0", false, -1.0f}})
    {
        // The -1 shows that a failed read leaves the output alone. The values found are exact in
        // binary, so comparing floats with EXPECT_EQ holds.
        float value = -1.0f;
        EXPECT_EQ(InfoList_GetFloat(c.key, &value), c.found) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    std::string text = "kept";
    EXPECT_TRUE(InfoList_GetString("CFBundleIdentifier", &text));
    EXPECT_EQ(text, "com.example.game");
    text = "kept";
    // Conversion goes one way: the text "0.75" reads as a float above, but a number is not given
    // as a string.
    EXPECT_FALSE(InfoList_GetString("KQLaunchScreenBackgroundRed", &text));
    EXPECT_EQ(text, "kept");
}
