// The application's lifecycle: the pause latch after a resignation, the "onResume" event, the audio
// device around the background, interruptions, and which extension objects hear which calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "App/iPad_RunnerAppDelegate.h"
#include "EngineReset.h"
#include "Extension/Extension_Objects.h"
#include "IO/IO_Pause.h"
#include "PostedEvents.h"
#include "host/Input.h"
#include "host/Log.h"

namespace
{
// Calls the application delegate's lifecycle methods directly and checks what comes out of them:
// counted audio callbacks, posted events, log lines and the selectors heard by extension objects.
// The fixture installs counting lambdas as the audio functions before a test and takes them out
// afterwards, so the audio checks read plain integers from one file-wide struct. A pause is seen
// only through a latch that the test has to step by hand. The last test sends the same changes as
// host window events through a view, which needs the delegate registered first.
struct LifecycleAudioCalls
{
    // The first pair counts the calls on the audio device, the second pair the calls that pause
    // and resume the sounds.
    int pauses = 0, resumes = 0, interrupted = 0, resumed = 0;
};
// File-wide because the callbacks are lambdas without captures. SetUp zeroes it, so no count
// carries over into the next test.
LifecycleAudioCalls g_lifecycleAudio;

// An extension object that handles the selectors it is given and records what it hears.
class LifecycleObject : public ExtensionObject
{
  public:
    LifecycleObject(std::vector<std::string> handles, bool delegateClass)
        : m_handles(std::move(handles)), m_delegateClass(delegateClass)
    {
    }
    // Compares text, not addresses, so a selector matches wherever its string is stored. The
    // pointer must not be null.
    bool RespondsToSelector(const char* selector) const override
    {
        for (const std::string& h : m_handles)
            if (h == selector) return true;
        return false;
    }
    bool IsAppDelegateClass() const override { return m_delegateClass; }
    void Perform(const char* selector, const std::vector<std::string>& args) override
    {
        // The selector and its arguments are joined by single spaces, so
        // "applicationDidEnterBackground:" with the argument "application" becomes
        // "applicationDidEnterBackground: application" and one string checks both.
        std::string line = selector;
        for (const std::string& a : args) line += " " + a;
        heard.push_back(line);
    }
    std::vector<std::string> heard;

  private:
    std::vector<std::string> m_handles;
    bool m_delegateClass;
};

class AppLifecycle : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_lifecycleAudio = {};
        RunnerAppAudio audio;
        audio.devicePause = [] { ++g_lifecycleAudio.pauses; };
        audio.deviceResume = [] { ++g_lifecycleAudio.resumes; };
        audio.interrupted = [](bool) { ++g_lifecycleAudio.interrupted; };
        audio.resumed = [] { ++g_lifecycleAudio.resumed; };
        RunnerApp_SetAudio(audio);
    }
    void TearDown() override
    {
        // Empty callbacks replace the counting ones, so later tests do not add to these counters.
        RunnerApp_SetAudio({});
        // The list holds pointers to objects on the test's stack. They are already gone when
        // TearDown runs, so the pointers must not stay behind for a later test.
        g_ExtensionObjects.clear();
    }
    // Members are built in this order and destroyed in reverse: the reset comes before the
    // collectors, and the delegate goes away while both collectors still exist.
    EngineReset m_reset;
    host::LogCollector m_log;
    PostedEvents m_posted;
    iPad_RunnerAppDelegate m_app;
};

// A resignation only requests a pause. The next latch step turns the request into the flag that is
// read here, and the step after that clears it: two requests, then steps reading true, false,
// false.
TEST_F(AppLifecycle, AResignationPausesExactlyTheNextStep)
{
    m_app.applicationWillResignActive();
    m_app.applicationWillResignActive(); // a second one before the step counts once
    EXPECT_FALSE(OS_IsPausedThisFrame()) << "not before the step";
    OS_PauseLatchStep();
    EXPECT_TRUE(OS_IsPausedThisFrame());
    EXPECT_TRUE(OS_IsPausedThisFrame()) << "read twice in the step";
    OS_PauseLatchStep();
    EXPECT_FALSE(OS_IsPausedThisFrame()) << "the step after";
    OS_PauseLatchStep();
    EXPECT_FALSE(OS_IsPausedThisFrame());
}

TEST_F(AppLifecycle, BecomingActivePostsOnResume)
{
    m_app.applicationDidBecomeActive();
    // Stops the test on an empty list, before the element is read below.
    ASSERT_EQ(PostedEvents::List().size(), 1u);
    EXPECT_EQ(PostedEvents::List()[0].kind, 75);
    EXPECT_EQ(PostedEvents::Strings("event_type"), std::vector<std::string>{"onResume"});
}

TEST_F(AppLifecycle, BackgroundAndInterruptionsDriveTheAudioOnce)
{
    m_app.applicationDidEnterBackground();
    m_app.applicationWillEnterForeground();
    EXPECT_EQ(g_lifecycleAudio.pauses, 1);
    EXPECT_EQ(g_lifecycleAudio.resumes, 1);
    // Resigning and becoming active leave the device alone.
    m_app.applicationWillResignActive();
    m_app.applicationDidBecomeActive();
    EXPECT_EQ(g_lifecycleAudio.pauses, 1);
    EXPECT_EQ(g_lifecycleAudio.resumes, 1);

    // An "ended" interruption alone resumes the device and the sounds once; "began" pauses them.
    g_lifecycleAudio = {};
    // Type 0 is the end of an interruption and type 1 its beginning. No beginning was sent before
    // this one, so the resume cannot depend on having seen it.
    m_app.handleInterruption(0);
    EXPECT_EQ(g_lifecycleAudio.resumes, 1);
    EXPECT_EQ(g_lifecycleAudio.resumed, 1);
    EXPECT_EQ(g_lifecycleAudio.interrupted, 0);
    m_app.handleInterruption(1);
    EXPECT_EQ(g_lifecycleAudio.interrupted, 1);
    m_app.handleInterruption(5);
    EXPECT_EQ(g_lifecycleAudio.interrupted, 1) << "other types only log";
    EXPECT_TRUE(m_log.Contains("Session interrupted > --- Begin Interruption ---"));
    EXPECT_TRUE(m_log.Contains("AudioResumeAll"));

    m_app.handleRouteChange(8, "speaker");
    EXPECT_TRUE(m_log.Contains("     ReasonUnknown"));
}

// Plain "on..." calls reach an object that answers the selector. The application-delegate calls
// also ask IsAppDelegateClass and pass over the objects that return true.
TEST_F(AppLifecycle, ExtensionObjectsHearWhatTheyAnswer)
{
    LifecycleObject pauseOnly({"onPause", "applicationDidEnterBackground:"}, false);
    LifecycleObject delegate({"onPause", "onResume", "applicationDidEnterBackground:",
                              "applicationDidReceiveMemoryWarning:"},
                             true);
    LifecycleObject plain({"onStop", "onOpenURL:sourceApplication:annotation:", "applicationDidReceiveMemoryWarning:"},
                          false);
    g_ExtensionObjects = {&pauseOnly, &delegate, &plain};

    m_app.applicationWillResignActive();
    m_app.applicationDidBecomeActive();
    m_app.applicationDidEnterBackground();
    m_app.applicationWillEnterForeground();
    m_app.applicationWillTerminate();
    EXPECT_TRUE(m_app.openURL("myscheme:x", "source", "note"));
    // True because plain takes the call. The selector on the next line is answered by none of the
    // three objects, so nothing was forwarded and the result is false.
    EXPECT_TRUE(m_app.forwardApplicationCall("applicationDidReceiveMemoryWarning:", {"application"}));
    EXPECT_FALSE(m_app.forwardApplicationCall("applicationDidFinishLaunching:", {"application"}));

    // Whole lists are compared, so an extra, missing or reordered call fails as well.
    EXPECT_EQ(pauseOnly.heard, (std::vector<std::string>{"onPause", "applicationDidEnterBackground: application"}));
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"onPause", "onResume"}))
        << "a delegate-class object never gets the application-delegate calls";
    EXPECT_EQ(plain.heard, (std::vector<std::string>{"onStop", "onOpenURL:sourceApplication:annotation: myscheme:x source note",
                                                     "applicationDidReceiveMemoryWarning: application"}));
    EXPECT_TRUE(m_log.Contains("appWillTerminate!"));
}
TEST_F(AppLifecycle, TheWindowsEventsReachTheHandlersOncePerChange)
{
    host::InputTestScope input;
    // The view's events reach the delegate through this registration. It is withdrawn before the
    // fixture's m_app is destroyed.
    RunnerApp_SetDelegate(&m_app);
    EAGLView view;
    using T = host::HostInputType;
    // Traced: the first two events change nothing, the first FocusLost resigns, the first
    // Minimized pauses the audio, the next Restored resumes it, and the last FocusGained activates
    // and posts "onResume". The repeats in between add nothing.
    for (T type : {T::FocusGained, T::Restored, T::FocusLost, T::FocusLost, T::Minimized, T::Minimized, T::Restored,
                   T::Restored, T::FocusGained})
        host::Input_InjectWindowEvent(type);
    // The injected events wait in the host's stream until this call hands them out in order.
    view.DispatchHostEvents();
    RunnerApp_SetDelegate(nullptr);

    EXPECT_EQ(g_lifecycleAudio.pauses, 1) << "one minimise, repeated";
    EXPECT_EQ(g_lifecycleAudio.resumes, 1) << "a restore without a minimise is not a return";
    // The focus came back before this step, yet the pause requested by the loss still takes
    // effect.
    OS_PauseLatchStep();
    EXPECT_TRUE(OS_IsPausedThisFrame()) << "the focus loss resigned";
    EXPECT_EQ(PostedEvents::Strings("event_type"), std::vector<std::string>{"onResume"})
        << "focus gained while active is no activation";
}
} // namespace
