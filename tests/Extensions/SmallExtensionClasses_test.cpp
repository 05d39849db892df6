// The store-review, haptics and orientation classes, called as class calls call them: the review
// request is logged and counted and reports nothing, the feedback generators' style and type rules
// and what a missing generator does, the support level, and orientations that stay untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ExtensionMethodCall.h"
#include "PostedEvents.h"
#include "App/RunnerViewController.h"
#include "Extensions/DeviceOrientation.h"
#include "Extensions/Extensions.h"
#include "Extensions/LocalServices.h"
#include "Extensions/MobileReview.h"
#include "Extensions/TapticEngine.h"
#include "host/Log.h"

namespace
{
// Creates extension objects by name through the class registry, calls their methods by selector
// text, and checks the returned number, the object's own counters and the collected log. SetUp
// registers the classes before a test can create one, and clears the setting overrides so that a
// support level set by one test cannot reach the next. The objects outlive the registry's Clear in
// TearDown and are destroyed with the fixture; the log and event members are declared before them
// and so are destroyed after them.
class SmallExtensionClassesTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        LocalServices_ClearOverrides();
        Extensions_RegisterClasses();
    }
    void TearDown() override
    {
        ExtensionClassRegistry::Clear();
        LocalServices_ClearOverrides();
    }
    // A new object of the class, kept by the fixture.
    template <class T> T& Make(const char* name)
    {
        m_objects.push_back(ExtensionClassRegistry::Create(name));
        EXPECT_NE(m_objects.back(), nullptr) << name;
        // The cast is unchecked, so T must be the class registered under this name. The reference
        // stays valid when a later Make grows the vector, because only the owning pointers move.
        return static_cast<T&>(*m_objects.back());
    }

    PostedEvents m_events;
    host::LogCollector m_log;
    std::vector<std::unique_ptr<ExtensionClassObject>> m_objects;
};
} // namespace

TEST_F(SmallExtensionClassesTest, AReviewRequestIsLoggedAndCountedAndReportsNothing)
{
    MobileReview& review = Make<MobileReview>("MobileReview");
    EXPECT_EQ(ExtensionCall(review, "MobileReview_Show").real, 0);
    EXPECT_EQ(ExtensionCall(review, "MobileReview_Show").real, 0);
    // Two calls on one object must give 2, so this is a running count and not a flag.
    EXPECT_EQ(review.Requests(), 2);
    EXPECT_TRUE(m_log.Contains("MobileReview: a store review was requested"));
    EXPECT_TRUE(PostedEvents::List().empty());
}

TEST_F(SmallExtensionClassesTest, TheImpactStyleIsTheTruncatedNamedStyleElseTheDefault)
{
    TapticEngine& taptic = Make<TapticEngine>("TapticEngine");
    // Truncation is toward zero, so -0.5 becomes style 0 while -1 is out of range. NAN and 1e300
    // do not fit an int32_t, so the range has to be settled before any conversion.
    const struct
    {
        double style;
        int32_t used;
    } cases[] = {{2.7, 2},
                 {0, 0},
                 {1.9, 1},
                 {-0.5, 0},
                 {3, TAPTIC_ENGINE_STYLE_DEFAULT},
                 {-1, TAPTIC_ENGINE_STYLE_DEFAULT},
                 {NAN, TAPTIC_ENGINE_STYLE_DEFAULT},
                 {1e300, TAPTIC_ENGINE_STYLE_DEFAULT}};
    for (const auto& c : cases)
    {
        // The same object is initialised again without a release, so each init must replace the
        // style left by the previous case.
        ExtensionCall(taptic, "TapticEngine_ImpactFeedbackGenerator_init:", {c.style});
        EXPECT_TRUE(taptic.HasImpactGenerator()) << c.style;
        EXPECT_EQ(taptic.ImpactStyle(), c.used) << c.style;
    }
    EXPECT_TRUE(m_log.Contains("TapticEngine_ImpactFeedbackGenerator_init"));
}

TEST_F(SmallExtensionClassesTest, GeneratorsDoNothingBeforeInitAndAfterRelease)
{
    TapticEngine& taptic = Make<TapticEngine>("TapticEngine");
    const char* calls[] = {"TapticEngine_ImpactFeedbackGenerator_prepare", "TapticEngine_ImpactFeedbackGenerator_impactOccurred",
                           "TapticEngine_SelectionFeedbackGenerator_prepare",
                           "TapticEngine_SelectionFeedbackGenerator_selectionChanged",
                           "TapticEngine_NotificationFeedbackGenerator_prepare"};
    for (const char* call : calls) ExtensionCall(taptic, call);
    ExtensionCall(taptic, "TapticEngine_NotificationFeedbackGenerator_notificationOccurred:", {1.0});
    // The collector's whole text is compared, so registering and creating the object must be
    // silent too, not just the six calls above.
    EXPECT_EQ(m_log.Text(), "");

    ExtensionCall(taptic, "TapticEngine_ImpactFeedbackGenerator_init:", {2.7});
    ExtensionCall(taptic, "TapticEngine_SelectionFeedbackGenerator_init");
    ExtensionCall(taptic, "TapticEngine_NotificationFeedbackGenerator_init");
    for (const char* call : calls) ExtensionCall(taptic, call);
    // A count of 1 after the second round also proves that the calls made before init were not
    // counted.
    const TapticEngineCounts made = taptic.Counts();
    EXPECT_EQ(made.impactPrepares, 1);
    EXPECT_EQ(made.impacts, 1);
    EXPECT_EQ(made.selectionPrepares, 1);
    EXPECT_EQ(made.selectionChanges, 1);
    EXPECT_EQ(made.notificationPrepares, 1);
    // The 2.7 given to init is logged as the truncated style 2.
    EXPECT_TRUE(m_log.Contains("TapticEngine: impact (style 2)"));

    ExtensionCall(taptic, "TapticEngine_ImpactFeedbackGenerator_release");
    ExtensionCall(taptic, "TapticEngine_SelectionFeedbackGenerator_release");
    ExtensionCall(taptic, "TapticEngine_NotificationFeedbackGenerator_release");
    EXPECT_FALSE(taptic.HasImpactGenerator() || taptic.HasSelectionGenerator() || taptic.HasNotificationGenerator());
    for (const char* call : calls) ExtensionCall(taptic, call);
    // Release keeps the totals: 0 here would mean that they were reset, 2 that a released
    // generator still fired.
    EXPECT_EQ(taptic.Counts().impacts, 1);
    EXPECT_EQ(taptic.Counts().selectionChanges, 1);
    EXPECT_TRUE(m_log.Contains("TapticEngine_NotificationFeedbackGenerator_release"));
}

TEST_F(SmallExtensionClassesTest, NotificationsSendOnlyTheThreeTypes)
{
    TapticEngine& taptic = Make<TapticEngine>("TapticEngine");
    ExtensionCall(taptic, "TapticEngine_NotificationFeedbackGenerator_init");
    // Unlike the impact style, a type out of range has no default to fall back on: 2.9 truncates
    // to 2 and is sent, while 3 is dropped.
    const struct
    {
        double type;
        int32_t sent; // -1: nothing sent
    } cases[] = {{0, 0}, {1, 1}, {2.9, 2}, {5, -1}, {3, -1}, {-1, -1}, {NAN, -1}};
    int32_t notifications = 0;
    for (const auto& c : cases)
    {
        ExtensionCall(taptic, "TapticEngine_NotificationFeedbackGenerator_notificationOccurred:", {c.type});
        if (c.sent >= 0) ++notifications;
        // The expected total climbs to 3 over the first three cases and must stay there for the
        // four rejected ones.
        EXPECT_EQ(taptic.Counts().notifications, notifications) << c.type;
        if (c.sent >= 0) { EXPECT_EQ(taptic.LastNotificationType(), c.sent) << c.type; }
    }
}

TEST_F(SmallExtensionClassesTest, TheSupportLevelCountsOnlyLevelsOneAndTwo)
{
    TapticEngine& taptic = Make<TapticEngine>("TapticEngine");
    EXPECT_EQ(ExtensionCall(taptic, "TapticEngine_isSupported").real, 0);
    // The setting is text read as a number and truncated, so "2.5" answers 2. A level above 2
    // answers 0 and is not lowered to 2, and "lots", which is no number, answers 0 as well.
    const struct
    {
        const char* level;
        double answer;
    } cases[] = {{"1", 1}, {"2", 2}, {"2.5", 2}, {"3", 0}, {"-1", 0}, {"0", 0}, {"lots", 0}};
    for (const auto& c : cases)
    {
        // One object answers every case, so the level has to be read at each call and not kept
        // from creation.
        LocalServices_SetOverride("TapticSupportLevel", c.level);
        EXPECT_EQ(ExtensionCall(taptic, "TapticEngine_isSupported").real, c.answer) << c.level;
    }
}

TEST_F(SmallExtensionClassesTest, OrientationCallsChangeNothingAndTheDelegateAllowsLandscape)
{
    DeviceOrientation& orientation = Make<DeviceOrientation>("DeviceOrientation");
    // The mask lives outside the fixture, so it is saved here and put back below; otherwise the 5
    // would carry over into later tests.
    const int32_t before = RunnerViewController_GetOrientationMask();
    RunnerViewController_SetOrientationMask(5);
    const int32_t display = OS_GetDisplayOrientation();
    ExtensionCall(orientation, "DeviceOrientationLandscape");
    ExtensionCall(orientation, "DeviceOrientationPortrait");
    EXPECT_EQ(RunnerViewController_GetOrientationMask(), 5);
    EXPECT_EQ(OS_GetDisplayOrientation(), display);
    RunnerViewController_SetOrientationMask(before);

    DeviceOrientationAppDelegate& delegate = Make<DeviceOrientationAppDelegate>("DeviceOrientationAppDelegate");
    const ExtensionResult mask =
        ExtensionCall(delegate, "application:supportedInterfaceOrientationsForWindow:", {std::string(), std::string()});
    // In UIKit's mask bits 24 is 8 + 16, the two landscape orientations; the 2 below is the
    // portrait bit.
    EXPECT_EQ(mask.real, 24);
    EXPECT_EQ(DeviceOrientation_MaskForIdiom(true), 2u);
    // An application delegate: the lifecycle calls do not reach it as an extension object.
    EXPECT_TRUE(delegate.IsAppDelegateClass());
    EXPECT_FALSE(orientation.IsAppDelegateClass());
    // Create answers null for this name, so it is called directly here: Make expects an object and
    // dereferences it.
    EXPECT_EQ(ExtensionClassRegistry::Create(EXTENSION_APP_DELEGATE_CLASS), nullptr);
}
