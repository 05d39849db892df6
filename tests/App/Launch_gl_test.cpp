// The launch: the main program headless, with the launch image from the bundle drawn over the
// background colour its Info.json gives and the engine started on the third tick; and in this
// process a fresh engine after the game ended, without the image.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/EAGLView.h"
#include "App/ES2Renderer.h"
#include "BuiltinCall.h"
#include "Code/Code_Method.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "LaunchBundle.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Quillfire.h"
#include "Networking/Networking.h"
#include "Run/Run_Async.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_CommandLine.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_Manager.h"
#include "Support/DS_EventMaps.h"
#include "host/Clock.h"
#include "host/Folders.h"
#include "host/GLHost.h"
#include "RunnerProcess.h"
#include "TempDir.h"
#include "GLTest.h"
#include "host/Png.h"

namespace
{
// No display; and the sanitizer's slow unwinding, which can deadlock against the GL driver's code
// generator registering its frames, is left off (the GL tests check no leaks).
const char* const kLaunchEnvironment = "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0";

} // namespace

TEST(Launch, TheLaunchImageIsDrawnOverTheInfoListBackgroundAndShownUntilTheEngineStartsOnTheThirdTick)
{
    TempDir root;
    const std::string folders = RunnerProcess_WriteSmallGame(root, 32, 64);
    LaunchBundle_WriteImage(root.File("bundle/launchscreen.png"), 4, 4, 0xFF00FF00u);
    LaunchBundle_WriteText(root.File("bundle/Info.json"),
                           R"({"KQLaunchScreenBackgroundRed": 1.0, "KQLaunchScreenBackgroundGreen": 0,
                               "KQLaunchScreenBackgroundBlue": "0.5", "KQLaunchScreenBackgroundFill": 1,
                               "UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait"]})");
    const std::string dump = root.File("frames");
    const RunnerProcessResult r =
        RunnerProcess_Run(folders + " --size 32x64 --virtual-clock --frames 1 --dump-frames " + dump, kLaunchEnvironment);
    ASSERT_EQ(r.status, 0) << r.output;

    // Ticks 1 and 2 show the image fitted into the portrait screen over the background; tick 3
    // starts the engine and finishes no frame, so the image stays; tick 4 is the first engine frame.
    for (const char* name : {"frame_000000.png", "frame_000001.png"})
    {
        host::FrameImage frame;
        std::string error;
        ASSERT_TRUE(host::Png_Read(dump + "/" + name, &frame, &error)) << error;
        ASSERT_EQ(frame.width, 32);
        EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, 32, 14, 0xFF8000FFu)) << name << ": background above";
        EXPECT_TRUE(GLTest_RegionIs(frame, 0, 18, 32, 28, 0xFF00FF00u)) << name << ": the image";
        EXPECT_TRUE(GLTest_RegionIs(frame, 0, 50, 32, 14, 0xFF8000FFu)) << name << ": background below";
    }
    host::FrameImage engine;
    std::string error;
    ASSERT_TRUE(host::Png_Read(dump + "/frame_000002.png", &engine, &error)) << error;
    EXPECT_NE(engine.Pixel(16, 32), 0xFF00FF00u) << "the engine's frame replaces the image";
    EXPECT_FALSE(std::filesystem::exists(dump + "/frame_000003.png"));

    const size_t drawn = r.output.find("ES2 rendering " + root.File("bundle/launchscreen.png"));
    const size_t freed = r.output.find("InitRunner\nFreeSplash\nFreePNGFile()\nFreeSplash - finished\n");
    const size_t banner = r.output.find("Kelquo Games iPad Runner");
    const size_t notShown = r.output.find("Process state called with no flip so not presenting");
    const size_t loop = r.output.find("Entering main loop.");
    ASSERT_NE(drawn, std::string::npos) << r.output;
    EXPECT_LT(drawn, freed) << r.output;
    EXPECT_LT(freed, banner) << r.output;
    EXPECT_LT(loop, notShown) << r.output;
}

// The engine started and restarted in this process through the game view's ticks.
TEST(Launch, AfterTheGameEndedTheNextTickStartsAFreshEngineWithoutTheLaunchImage)
{
    EngineReset reset;
    TempDir root;
    RunnerProcess_WriteSmallGame(root, 32, 64);
    host::Folders_Set(host::Folder::Bundle, root.File("bundle"));
    host::Folders_Set(host::Folder::Save, root.File("save"));
    LaunchBundle_WriteImage(root.File("bundle/launchscreen-landscape.png"), 4, 4, 0xFF00FF00u);
    host::TestClock clock;
    ConsoleCapture console;
    std::string error;
    std::unique_ptr<EAGLView> view = EAGLView::Create(60, &error);
    ASSERT_NE(view, nullptr) << error;
    EAGLView_Set(view.get());
    host::FrameCapture capture;
    view->AddSink(&capture);

    for (int tick = 0; tick < 4; ++tick)
        view->DrawRect();
    EXPECT_EQ(ES2Renderer_GetSceneState(), SCENE_RUNNING);
    EXPECT_EQ(view->Renderer()->EngineFrames(), 1);
    EXPECT_TRUE(Quillfire_IsFirstStart());
    const std::string firstCommandLine = CommandLine_Current().text;

    // What game_end asks for: the game ends in the next frame, and the tick after starts again.
    Run_SetPendingRoom(ROOM_CODE_END);
    view->DrawRect();
    EXPECT_EQ(ES2Renderer_GetSceneState(), SCENE_INIT_RUNNER);
    EXPECT_FALSE(Quillfire_IsRunning());
    EXPECT_FALSE(Quillfire_IsFirstStart());
    const int64_t shown = capture.Count();
    console.Text().clear();
    view->DrawRect();
    EXPECT_EQ(ES2Renderer_GetSceneState(), SCENE_RUNNING);
    EXPECT_TRUE(Quillfire_IsRunning());
    EXPECT_EQ(CommandLine_Current().text, firstCommandLine);
    EXPECT_NE(console.Text().find("InitRunner\nFreeSplash\nFreePNGFile()\nFreeSplash - finished\n"), std::string::npos);
    EXPECT_NE(console.Text().find("Entering main loop."), std::string::npos) << console.Text();
    EXPECT_EQ(console.Text().find("ES2 rendering"), std::string::npos) << "no launch image on a restart";
    view->DrawRect();
    EXPECT_EQ(capture.Count(), shown + 1) << "the fresh engine's frame is presented";
    EXPECT_NE(capture.Last().Pixel(16, 32), 0xFF00FF00u);

    // Records of the physics tables left at the end (a fixture never bound, a joint of no world)
    // are freed with the rest.
    PhysicsFixture::Create();
    PhysicsJoint::Register(nullptr, nullptr, 1);
    ASSERT_GE(PhysicsFixture::Count(), 1);
    ASSERT_GE(PhysicsJoint::Count(), 1);
    Quillfire_EndGame();
    EXPECT_EQ(PhysicsFixture::Count(), 0);
    EXPECT_EQ(PhysicsJoint::Count(), 0);
    view.reset();
    EAGLView_Set(nullptr);
    ES2Renderer_ResetScene();
    host::Folders_Set(host::Folder::Bundle, "");
    host::Folders_Set(host::Folder::Save, "");
    ASSERT_TRUE(host::GLHost_Resize(GLTest::kDrawableWidth, GLTest::kDrawableHeight, &error)) << error;
}

namespace
{
bool& QueuedCallRan()
{
    static bool ran = false;
    return ran;
}
void MarkQueuedCall(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    QueuedCallRan() = true;
    result->SetUndefined();
}
// The named count of debug_event("ResourceCounts").
double ResourceCount(const char* member)
{
    RValue counts = Call("debug_event", {Str("ResourceCounts"), R(1)});
    const RValue* value = counts.pObj != nullptr ? counts.pObj->FindMember(member) : nullptr;
    return value != nullptr ? value->val : -1;
}
} // namespace

// What one run made goes with it: after a game end and a fresh start no data structure, surface,
// sequence, curve or queued call of the first run is left.
TEST(Launch, ARestartLeavesNothingOfThePreviousRun)
{
    EngineReset reset;
    TempDir root;
    RunnerProcess_WriteSmallGame(root, 32, 64);
    host::Folders_Set(host::Folder::Bundle, root.File("bundle"));
    host::Folders_Set(host::Folder::Save, root.File("save"));
    host::TestClock clock;
    ConsoleCapture console;
    std::string error;
    std::unique_ptr<EAGLView> view = EAGLView::Create(60, &error);
    ASSERT_NE(view, nullptr) << error;
    EAGLView_Set(view.get());
    for (int tick = 0; tick < 4; ++tick)
        view->DrawRect();
    ASSERT_TRUE(Quillfire_IsRunning());

    // The application surface is there in every run.
    const double surfaces = ResourceCount("surfaceCount");
    const char* const kinds[][2] = {{"ds_list_create", "listCount"},   {"ds_map_create", "mapCount"},
                                    {"ds_stack_create", "stackCount"}, {"ds_queue_create", "queueCount"},
                                    {"ds_priority_create", "priorityCount"}};
    for (const auto& kind : kinds)
        Call(kind[0]);
    Call("ds_grid_create", {R(2), R(2)});
    Call("surface_create", {R(8), R(8)});
    const int32_t sequences = SequenceManager::SequenceCount();
    const int32_t curves = AnimCurveManager::Count();
    Call("sequence_create");
    Call("animcurve_create");
    EXPECT_EQ(SequenceManager::SequenceCount(), sequences + 1);
    EXPECT_EQ(AnimCurveManager::Count(), curves + 1);
    for (const auto& kind : kinds)
        EXPECT_EQ(ResourceCount(kind[1]), 1) << kind[0];
    EXPECT_EQ(ResourceCount("gridCount"), 1);
    EXPECT_EQ(ResourceCount("surfaceCount"), surfaces + 1);
    RValue method;
    static_cast<QFLMethod*>(RValue_NewMethodObject(&method))->m_native = MarkQueuedCall;
    Run_QueueMethodCall(&method, "left over");
    QueuedCallRan() = false;
    // An asynchronous event posted in the last frame is never delivered in this run.
    const int32_t postedMap = DsMap_CreateFromTriples(1, "event_type", 0.0, "left over", nullptr);
    AsyncEvent_PostMap(postedMap, 75);

    Run_SetPendingRoom(ROOM_CODE_END);
    view->DrawRect();
    ASSERT_FALSE(Quillfire_IsRunning());
    // Its record went with the run: delivered in the next run, it would hand that run's map of the
    // same number to the event and destroy it after.
    EXPECT_EQ(Http_RequestListHead(), nullptr);
    method.SetUndefined();
    for (int tick = 0; tick < 3; ++tick)
        view->DrawRect();
    ASSERT_TRUE(Quillfire_IsRunning());
    for (const auto& kind : kinds)
        EXPECT_EQ(ResourceCount(kind[1]), 0) << kind[0];
    EXPECT_EQ(ResourceCount("gridCount"), 0);
    EXPECT_EQ(ResourceCount("surfaceCount"), surfaces);
    EXPECT_FALSE(QueuedCallRan()) << "the first run's queued call never runs in the second";
    EXPECT_EQ(SequenceManager::SequenceCount(), sequences) << "the first run's sequence went with it";
    EXPECT_EQ(AnimCurveManager::Count(), curves);

    Quillfire_EndGame();
    view.reset();
    EAGLView_Set(nullptr);
    ES2Renderer_ResetScene();
    host::Folders_Set(host::Folder::Bundle, "");
    host::Folders_Set(host::Folder::Save, "");
    ASSERT_TRUE(host::GLHost_Resize(GLTest::kDrawableWidth, GLTest::kDrawableHeight, &error)) << error;
}
