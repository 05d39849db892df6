// The skeletal-animation runtime's animations and animation state: every timeline kind at and
// between keys (linear, stepped, Bezier in both key forms), looping, crossfades, the empty
// animation, clearing tracks, rewinding through written times, the mixes set, the listener's
// notifications and listeners that change the state while being notified, entries queued with
// delays, entry listeners, holding the previous entry and the thresholds of an entry mixing out,
// the end of a middle entry of a chain that shows nothing, the keys an entry remembers giving the
// searched pose, and the state's appliers of each bone and colour timeline, and of timelines of the
// same keys together, giving the pose the timelines give applied alone, also on a skeleton that
// lacks some of the bones and slots they key.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelAnimationState.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "SkelRuntimeTest.h"

namespace
{
// What a listener saw, one line per notification: "type animation [event int float string]".
struct StateLog
{
    std::vector<std::string> lines;
    // Run from inside the notification of the event of this name (once).
    const char* actOn = nullptr;
    void (*action)(SkelAnimationState*, SkelTrackEntry*) = nullptr;
    SkelSkeleton* skeleton = nullptr;
};
StateLog g_StateLog;

const char* const kStateTypeNames[] = {"start", "interrupt", "end", "complete", "dispose", "event"};

void StateTestListener(SkelAnimationState* state, SkelEventType type, SkelTrackEntry* entry, SkelEvent* event)
{
    std::string line = std::string(kStateTypeNames[type]) + " " + entry->animation->name;
    if (event != nullptr)
    {
        char values[96];
        std::snprintf(values, sizeof(values), " %s %d %g %s", event->data->name, event->intValue, event->floatValue,
                      event->stringValue != nullptr ? event->stringValue : "-");
        line += values;
    }
    g_StateLog.lines.push_back(line);
    if (event != nullptr && g_StateLog.actOn != nullptr && std::strcmp(event->data->name, g_StateLog.actOn) == 0)
    {
        g_StateLog.actOn = nullptr;
        g_StateLog.action(state, entry);
    }
}

class SkelAnimationStateTest : public SkelRuntimeTest
{
  protected:
    void SetUp() override
    {
        SkelRuntimeTest::SetUp();
        g_StateLog = {};
        Start(skeleton_samples::kSkeleton);
    }
    void Start(const std::string& text)
    {
        Stop();
        ASSERT_NE(ReadData(text), nullptr) << json_->error;
        skeleton_ = SkelSkeleton::Create(data_);
        stateData_ = SkelAnimationStateData::Create(data_);
        state_ = SkelAnimationState::Create(stateData_);
        state_->listener = StateTestListener;
        g_StateLog.skeleton = skeleton_;
    }
    void Stop()
    {
        SkelAnimationState::Dispose(state_);
        SkelAnimationStateData::Dispose(stateData_);
        SkelSkeleton::Dispose(skeleton_);
        state_ = nullptr, stateData_ = nullptr, skeleton_ = nullptr;
    }
    void TearDown() override
    {
        Stop();
        SkelRuntimeTest::TearDown();
    }
    void Step(float seconds)
    {
        state_->Update(seconds);
        state_->Apply(skeleton_);
    }
    SkelBone* Hip() const { return skeleton_->FindBone("hip"); }
    SkelSlot* Slot(const char* name) const { return skeleton_->FindSlot(name); }

    SkelSkeleton* skeleton_ = nullptr;
    SkelAnimationStateData* stateData_ = nullptr;
    SkelAnimationState* state_ = nullptr;
};

TEST_F(SkelAnimationStateTest, EachTimelineKindAtAndBetweenKeys)
{
    SkelAttachment* head = data_->defaultSkin->GetAttachment(1, "head");
    const struct
    {
        float time;
        float rotation, x, y, scaleX, scaleY, armRotation;
        bool headShown;
        float light, darkRed;
    } cases[] = {
        // Setup: hip at (10, 20) turned 30; arm turned 45. Keys: rotate 0 -> 90 (0.5, then stepped)
        // -> 0 (1); translate to (10, -20) and scale to (2, 0.5) over 1; the arm eases 0 -> 40;
        // the head shows nothing from 0.25 to 0.75; colours fade over 1.
        {0, 30, 10, 20, 1, 1, 45, true, 1, 0},
        {0.25f, 75, 12.5f, 15, 1.25f, 0.875f, -1, false, 0.75f, 0.25f},
        {0.5f, 120, 15, 10, 1.5f, 0.75f, 65, false, 0.5f, 0.5f},
        {0.6f, 120, 16, 8, 1.6f, 0.7f, -1, false, 0.4f, 0.6f},
        {0.75f, 120, 17.5f, 5, 1.75f, 0.625f, -1, true, 0.25f, 0.75f},
        {1, 30, 20, 0, 2, 0.5f, 85, true, 0, 1},
    };
    SkelTrackEntry* entry = state_->SetAnimationByName(0, "walk", false);
    ASSERT_NE(entry, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        entry->trackTime = c.time;
        state_->Apply(skeleton_);
        EXPECT_NEAR(Hip()->rotation, c.rotation, 1e-3);
        EXPECT_NEAR(Hip()->x, c.x, 1e-4);
        EXPECT_NEAR(Hip()->y, c.y, 1e-4);
        EXPECT_NEAR(Hip()->scaleX, c.scaleX, 1e-4);
        EXPECT_NEAR(Hip()->scaleY, c.scaleY, 1e-4);
        // The arm's curve eases in and out symmetrically: half way is half the change.
        if (c.armRotation >= 0)
        {
            EXPECT_NEAR(skeleton_->FindBone("arm")->rotation, c.armRotation, 1e-3);
        }
        EXPECT_EQ(Slot("head")->attachment, c.headShown ? head : nullptr);
        EXPECT_NEAR(Slot("body")->color.g, c.light, 1e-4);
        EXPECT_NEAR(Slot("body")->color.a, c.light, 1e-4);
        EXPECT_NEAR(Slot("body")->darkColor.r, c.darkRed, 1e-4);
    }
    // Eased: a quarter of the way in time is less than a quarter of the change.
    entry->trackTime = 0.25f;
    state_->Apply(skeleton_);
    EXPECT_LT(skeleton_->FindBone("arm")->rotation, 45 + 10);
    EXPECT_GT(skeleton_->FindBone("arm")->rotation, 45);
}

// Keys that start late: before the first key the pose returns to the setup; between keys and past
// the last the keyed values mix in by the track's alpha (from the setup pose below full alpha). One
// bone with two-channel and one-channel axes, one slot with a four-channel colour.
TEST_F(SkelAnimationStateTest, BoneAxesAndColourBeforeBetweenAndPastTheKeys)
{
    Start(R"({"skeleton": {"spine": "3.8.99"},
"bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 1, "y": 2, "rotation": 10, "scaleY": 2}],
"slots": [{"name": "s", "bone": "b", "color": "ff0000ff"}],
"animations": {"late": {
  "bones": {"b": {
    "rotate": [{"time": 0.5, "angle": 20}, {"time": 1, "angle": 40}],
    "translate": [{"time": 0.5, "x": 4, "y": 2}, {"time": 1, "x": 8, "y": 6}],
    "scaley": [{"time": 0.5, "value": 2}, {"time": 1, "value": 3}],
    "shearx": [{"time": 0.5, "value": 10, "curve": "stepped"}, {"time": 1, "value": 30}]
  }},
  "slots": {"s": {"color": [{"time": 0.5, "color": "00000000"}, {"time": 1, "color": "ffffff00"}]}}
}}})");
    SkelBone* b = skeleton_->FindBone("b");
    SkelSlot* s = Slot("s");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(s, nullptr);
    struct Pose
    {
        float rotation, x, y, scaleX, scaleY, shearX, red, alpha;
    };
    const Pose moved = {-50, 100, 200, 3, 3, 7, 0.25f, 0.5f};
    const struct
    {
        int track;
        float alpha, time;
        Pose pose;
    } cases[] = {
        {0, 1, 0.25f, {10, 1, 2, 3, 2, 0, 1, 1}},       // back to the setup; no timeline keys scale x
        {0, 1, 0.75f, {40, 7, 6, 3, 5, 10, 0.5f, 0}},    // half way; the shear holds its key
        {0, 1, 1.5f, {50, 9, 8, 3, 6, 30, 1, 0}},        // the last key's values
        {1, 0.5f, 0.25f, {10, 1, 2, 3, 2, 0, 1, 1}},     // a track of its own mixes from the setup
        {1, 0.5f, 0.75f, {25, 4, 4, 3, 3.5f, 5, 0.75f, 0.5f}}, // half the way from the setup
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "track " << c.track << " at " << c.time);
        b->rotation = moved.rotation, b->x = moved.x, b->y = moved.y, b->scaleX = moved.scaleX;
        b->scaleY = moved.scaleY, b->shearX = moved.shearX, s->color.r = moved.red, s->color.a = moved.alpha;
        state_->ClearTracks();
        SkelTrackEntry* entry = state_->SetAnimationByName(c.track, "late", false);
        ASSERT_NE(entry, nullptr);
        entry->alpha = c.alpha;
        entry->trackTime = c.time;
        state_->Apply(skeleton_);
        EXPECT_NEAR(b->rotation, c.pose.rotation, 1e-3);
        EXPECT_NEAR(b->x, c.pose.x, 1e-4);
        EXPECT_NEAR(b->y, c.pose.y, 1e-4);
        EXPECT_NEAR(b->scaleX, c.pose.scaleX, 1e-4);
        EXPECT_NEAR(b->scaleY, c.pose.scaleY, 1e-4);
        EXPECT_NEAR(b->shearX, c.pose.shearX, 1e-4);
        EXPECT_NEAR(s->color.r, c.pose.red, 1e-4);
        EXPECT_NEAR(s->color.a, c.pose.alpha, 1e-4);
    }
}

TEST_F(SkelAnimationStateTest, NewerKeyFormWithAbsoluteCurves)
{
    Start(skeleton_samples::kSkeletonNewer);
    const struct
    {
        float time, rotation, x, scaleY, red, blue;
    } cases[] = {
        {0, 0, 3, 1, 1, 0},
        {0.5f, 50, 5, 1, 0.5f, 0.5f},
        {1, 100, 7, 3, 0, 1},
        {2, 100, 11, 3, 0, 1},
    };
    SkelTrackEntry* entry = state_->SetAnimationByName(0, "wag", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->animation->duration, 2);
    SkelBone* tail = skeleton_->FindBone("tail");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        entry->trackTime = c.time;
        state_->Apply(skeleton_);
        EXPECT_NEAR(tail->rotation, c.rotation, 1e-3);
        EXPECT_NEAR(tail->x, c.x, 1e-4);
        EXPECT_NEAR(tail->scaleY, c.scaleY, 1e-4);
        EXPECT_NEAR(Slot("tip")->color.r, c.red, 1e-4);
        EXPECT_NEAR(Slot("tip")->color.b, c.blue, 1e-4);
        // The alpha timeline keeps the alpha at 1 over the colour's.
        EXPECT_FLOAT_EQ(Slot("tip")->color.a, 1);
    }
    // The curve's control points (0.25, 0) and (0.75, 100) ease the turn at the start.
    entry->trackTime = 0.25f;
    state_->Apply(skeleton_);
    EXPECT_LT(tail->rotation, 25);
}

TEST_F(SkelAnimationStateTest, LoopingAndNonLoopingPastTheDuration)
{
    for (bool loop : {true, false})
    {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        SkelTrackEntry* entry = state_->SetAnimationByName(0, "walk", loop);
        entry->trackTime = 2.25f;
        state_->Apply(skeleton_);
        EXPECT_FLOAT_EQ(entry->AnimationTime(), loop ? 0.25f : 1);
        EXPECT_NEAR(Hip()->rotation, loop ? 75 : 30, 1e-3);
        EXPECT_NEAR(Hip()->x, loop ? 12.5f : 20, 1e-4);
    }
}

TEST_F(SkelAnimationStateTest, CrossfadeGivesTheBlendedPoseAtHalfTheMix)
{
    ASSERT_TRUE(stateData_->SetMixByName("walk", "jump", 0.2f));
    state_->SetAnimationByName(0, "walk", true);
    Step(0.25f);
    EXPECT_NEAR(Hip()->rotation, 75, 1e-3);
    SkelTrackEntry* jump = state_->SetAnimationByName(0, "jump", true);
    EXPECT_FLOAT_EQ(jump->mixDuration, 0.2f);
    Step(0.1f);
    EXPECT_EQ(jump->mixingFrom->animation, data_->FindAnimation("walk"));
    // Both key the rotation: half of walk at 0.35 (30 + 63) and half of jump (30 + 60).
    EXPECT_NEAR(Hip()->rotation, 0.5f * 93 + 0.5f * 90, 1e-3);
    // Only walk keys the position: half way from walk's (13.5, 13) back to the setup (10, 20).
    EXPECT_NEAR(Hip()->x, 11.75f, 1e-4);
    EXPECT_NEAR(Hip()->y, 16.5f, 1e-4);
    Step(0.1f);
    EXPECT_NEAR(Hip()->rotation, 90, 1e-3);
    EXPECT_NEAR(Hip()->x, 10, 1e-4);
    Step(0.1f);
    EXPECT_EQ(jump->mixingFrom, nullptr);
    EXPECT_EQ(g_StateLog.lines.back(), "dispose walk");
}

TEST_F(SkelAnimationStateTest, EmptyAnimationMixesOutToTheSetupPoseAndEmptiesTheTrack)
{
    state_->SetAnimationByName(0, "walk", false);
    Step(0.25f);
    SkelTrackEntry* empty = state_->SetEmptyAnimation(0, 0.5f);
    ASSERT_NE(empty, nullptr);
    EXPECT_FLOAT_EQ(empty->mixDuration, 0.5f);
    Step(0.25f);
    // Walk at 0.5 keys 90 and x 5: half of each over the setup pose.
    EXPECT_NEAR(Hip()->rotation, 30 + 45, 1e-3);
    EXPECT_NEAR(Hip()->x, 12.5f, 1e-4);
    Step(0.25f);
    EXPECT_NEAR(Hip()->rotation, 30, 1e-3);
    EXPECT_NEAR(Hip()->x, 10, 1e-4);
    for (int i = 0; i < 3 && state_->GetCurrent(0) != nullptr; ++i) Step(0.25f);
    EXPECT_EQ(state_->GetCurrent(0), nullptr);
    EXPECT_NEAR(Hip()->rotation, 30, 1e-3);
    EXPECT_FALSE(state_->Apply(skeleton_));
}

TEST_F(SkelAnimationStateTest, ClearingATrackEndsItsEntriesAndKeepsThePose)
{
    state_->SetAnimationByName(0, "walk", false);
    state_->SetAnimationByName(1, "jump", false);
    Step(0.25f);
    state_->ClearTrack(1);
    state_->ClearTrack(5);
    EXPECT_EQ(state_->GetCurrent(1), nullptr);
    EXPECT_NE(state_->GetCurrent(0), nullptr);
    g_StateLog.lines.clear();
    Step(0.25f);
    EXPECT_EQ(g_StateLog.lines, (std::vector<std::string>{"end jump", "dispose jump"}));
    EXPECT_NEAR(Hip()->rotation, 120, 1e-3);
}

TEST_F(SkelAnimationStateTest, WrittenTimesReapplyTheEarlierPose)
{
    ASSERT_TRUE(stateData_->SetMixByName("walk", "jump", 0.2f));
    SkelTrackEntry* walk = state_->SetAnimationByName(0, "walk", true);
    Step(0.75f);
    EXPECT_NEAR(Hip()->rotation, 120, 1e-3);
    size_t seen = g_StateLog.lines.size();
    walk->trackTime = 0.25f;
    Step(0);
    EXPECT_NEAR(Hip()->rotation, 75, 1e-3);
    // Going back fires nothing.
    EXPECT_EQ(g_StateLog.lines.size(), seen);
    SkelTrackEntry* jump = state_->SetAnimationByName(0, "jump", true);
    Step(0.1f);
    EXPECT_NEAR(Hip()->rotation, 0.5f * 93 + 0.5f * 90, 1e-3);
    jump->mixTime = 0;
    Step(0);
    EXPECT_NEAR(Hip()->rotation, 93, 1e-3);
}

TEST_F(SkelAnimationStateTest, MixWalkGivesEverySetMix)
{
    EXPECT_TRUE(stateData_->SetMixByName("walk", "jump", 0.2f));
    EXPECT_TRUE(stateData_->SetMixByName("jump", "walk", 0.3f));
    EXPECT_TRUE(stateData_->SetMixByName("walk", "jump", 0.25f));
    EXPECT_FALSE(stateData_->SetMixByName("walk", "run", 1));
    std::vector<std::string> mixes;
    for (int i = 0; i < stateData_->MixCount(); ++i)
    {
        const SkelMix& m = stateData_->Mix(i);
        mixes.push_back(std::string(m.from->name) + ">" + m.to->name + " " + std::to_string(m.duration));
    }
    EXPECT_EQ(mixes, (std::vector<std::string>{"walk>jump 0.250000", "jump>walk 0.300000"}));
    stateData_->defaultMix = 0.5f;
    EXPECT_FLOAT_EQ(stateData_->GetMix(data_->FindAnimation("jump"), data_->FindAnimation("jump")), 0.5f);
}

TEST_F(SkelAnimationStateTest, ListenerGetsEachNotificationOncePerCrossing)
{
    state_->SetAnimationByName(0, "walk", true);
    // Steps of an eighth of a second, exact in binary, to 1.375 s: across the loop's end.
    for (int i = 0; i <= 11; ++i) Step(i == 0 ? 0 : 0.125f);
    // One step over the wrap: from 1.375 to 1.875 and on over 2 to 2.25.
    Step(0.5f);
    Step(0.375f);
    state_->SetAnimationByName(0, "jump", false);
    Step(0);
    Step(0);
    EXPECT_EQ(g_StateLog.lines, (std::vector<std::string>{
                                    "start walk",
                                    "event walk step 3 0.5 left",
                                    "event walk step 7 1.5 right",
                                    "event walk shout 0 0 -",
                                    "complete walk",
                                    "event walk step 3 0.5 left",
                                    "event walk step 7 1.5 right",
                                    "event walk shout 0 0 -",
                                    "complete walk",
                                    "event walk step 3 0.5 left",
                                    "interrupt walk",
                                    "start jump",
                                    "end walk",
                                    "dispose walk",
                                }));
}

TEST_F(SkelAnimationStateTest, NonLoopingEntryCompletesOnceAndEventsAtTheStartFire)
{
    Start(SkelReplaced(skeleton_samples::kSkeleton, "{\"time\": 0.2, \"name\": \"step\"}",
                       "{\"time\": 0, \"name\": \"step\"}"));
    state_->SetAnimationByName(0, "walk", false);
    Step(0);
    Step(3);
    Step(1);
    EXPECT_EQ(g_StateLog.lines, (std::vector<std::string>{"start walk", "event walk step 3 0.5 left",
                                                          "event walk step 7 1.5 right", "event walk shout 0 0 -",
                                                          "complete walk"}));
}

// Listeners that change the state or the skeleton from inside an event notification.
void StateSetJump(SkelAnimationState* state, SkelTrackEntry*)
{
    state->SetAnimationByName(0, "jump", false);
}
void StateClear(SkelAnimationState* state, SkelTrackEntry* entry)
{
    state->ClearTrack(entry->trackIndex);
}
void StateHideHead(SkelAnimationState*, SkelTrackEntry*)
{
    g_StateLog.skeleton->SetAttachment("head", nullptr);
    g_StateLog.skeleton->SetSkinByName("red");
}
void StateDispose(SkelAnimationState* state, SkelTrackEntry*)
{
    SkelAnimationState::Dispose(state);
}

TEST_F(SkelAnimationStateTest, ListenersMayChangeTheStateWhileNotified)
{
    const struct
    {
        const char* what;
        void (*action)(SkelAnimationState*, SkelTrackEntry*);
        std::vector<std::string> lines;
    } cases[] = {
        // The step at 0.6 was queued in the same round as the one at 0.2 and still arrives, for a
        // live entry; what the listener did follows.
        {"sets a new animation", StateSetJump,
         {"start walk", "event walk step 3 0.5 left", "event walk step 7 1.5 right", "interrupt walk", "start jump"}},
        {"clears the track", StateClear,
         {"start walk", "event walk step 3 0.5 left", "event walk step 7 1.5 right", "end walk", "dispose walk"}},
        {"changes attachments", StateHideHead,
         {"start walk", "event walk step 3 0.5 left", "event walk step 7 1.5 right"}},
        {"disposes the state", StateDispose,
         {"start walk", "event walk step 3 0.5 left", "event walk step 7 1.5 right"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Start(skeleton_samples::kSkeleton);
        g_StateLog.lines.clear();
        g_StateLog.actOn = "step";
        g_StateLog.action = c.action;
        state_->SetAnimationByName(0, "walk", true);
        Step(0);
        Step(0.7f);
        EXPECT_EQ(g_StateLog.lines, c.lines);
        if (c.action == StateDispose)
        {
            state_ = nullptr;
            continue;
        }
        // The state goes on from what the listener left.
        Step(0.1f);
        Step(0.1f);
        if (c.action == StateSetJump)
        {
            EXPECT_EQ(state_->GetCurrent(0)->animation, data_->FindAnimation("jump"));
        }
        if (c.action == StateClear)
        {
            EXPECT_EQ(state_->GetCurrent(0), nullptr);
        }
        if (c.action == StateHideHead)
        {
            EXPECT_EQ(skeleton_->skin, data_->FindSkin("red"));
        }
    }
}

TEST_F(SkelAnimationStateTest, EveryBlockGoesThroughTheHooks)
{
    long before = g_SkelHookCounts.allocations;
    state_->SetAnimationByName(0, "walk", true);
    state_->SetAnimationByName(1, "jump", true);
    Step(0.5f);
    EXPECT_GT(g_SkelHookCounts.allocations, before);
    Stop();
    SkelJson::Dispose(json_);
    SkelSkeletonData::Dispose(data_);
    SkelAtlas::Dispose(atlas_);
    json_ = nullptr, data_ = nullptr, atlas_ = nullptr;
    EXPECT_EQ(g_SkelHookCounts.live, 0);
}

TEST_F(SkelAnimationStateTest, SteadyUpdatesAllocateNothing)
{
    ASSERT_TRUE(stateData_->SetMixByName("walk", "jump", 10));
    state_->SetAnimationByName(0, "walk", true);
    Step(0.1f);
    state_->SetAnimationByName(0, "jump", true);
    state_->SetAnimationByName(1, "walk", true);
    for (int i = 0; i < 5; ++i) Step(0.1f);
    long before = g_SkelHookCounts.allocations;
    for (int i = 0; i < 50; ++i)
    {
        Step(1 / 60.f);
        skeleton_->UpdateWorldTransform();
    }
    EXPECT_EQ(g_SkelHookCounts.allocations, before);
}
} // namespace

namespace
{
std::vector<std::string> g_EntryLog;

void StateEntryListener(SkelAnimationState*, SkelEventType type, SkelTrackEntry* entry, SkelEvent*)
{
    g_EntryLog.push_back(std::string("entry ") + kStateTypeNames[type] + " " + entry->animation->name);
    g_StateLog.lines.push_back(g_EntryLog.back());
}

// Queued entries: when each starts (delays against the previous entry's track time, or its own on
// an empty track), how far into its time, and what replacing the queue tells the listeners.
TEST_F(SkelAnimationStateTest, AddedEntriesStartAfterTheirDelay)
{
    const struct
    {
        const char* name;
        float delay;
        std::vector<float> steps; // the last one starts jump
        float jumpTime;           // jump's track time after the last step
    } cases[] = {
        // Delay 0: once walk (1 s, no loop) completes.
        {"at completion", 0, {0.5f, 0.5f, 0.25f}, 0.25f},
        // 0.3 s of walk's time: it went 0.05 past the delay before the step of 0.1.
        {"after a delay", 0.3f, {0.25f, 0.1f, 0.1f}, 0.15f},
        // A negative delay starts it that much before walk completes.
        {"before completion", -0.5f, {0.25f, 0.25f, 0.25f}, 0.25f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(skeleton_samples::kSkeleton);
        state_->SetAnimationByName(0, "walk", false);
        SkelTrackEntry* jump = state_->AddAnimationByName(0, "jump", true, c.delay);
        ASSERT_NE(jump, nullptr);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            EXPECT_EQ(state_->GetCurrent(0)->animation, data_->FindAnimation("walk")) << "step " << i;
            Step(c.steps[i]);
        }
        ASSERT_EQ(state_->GetCurrent(0), jump);
        EXPECT_NEAR(jump->trackTime, c.jumpTime, 1e-5);
        EXPECT_NEAR(Hip()->rotation, 90, 1e-3);
    }
    EXPECT_EQ(state_->AddAnimationByName(0, "nothing", false, 0), nullptr);
}

TEST_F(SkelAnimationStateTest, AnAddedEntryOnAnEmptyTrackWaitsItsOwnDelay)
{
    SkelTrackEntry* jump = state_->AddAnimationByName(1, "jump", false, 0.5f);
    ASSERT_EQ(state_->GetCurrent(1), jump);
    Step(0.25f);
    EXPECT_NEAR(jump->delay, 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(jump->trackTime, 0);
    EXPECT_NEAR(Hip()->rotation, 30, 1e-3); // not applied while it waits
    Step(0.5f);
    EXPECT_FLOAT_EQ(jump->delay, 0);
    EXPECT_NEAR(jump->trackTime, 0.25f, 1e-6);
    EXPECT_NEAR(Hip()->rotation, 90, 1e-3);
}

TEST_F(SkelAnimationStateTest, SettingOrClearingDropsTheQueueWithDisposeAlone)
{
    for (bool clear : {false, true})
    {
        SCOPED_TRACE(clear ? "clear" : "set");
        Start(skeleton_samples::kSkeleton);
        state_->SetAnimationByName(0, "walk", false);
        state_->AddAnimationByName(0, "jump", false, 0);
        state_->AddEmptyAnimation(0, 0.2f, 0);
        Step(0.1f);
        g_StateLog.lines.clear();
        if (clear)
            state_->ClearTrack(0);
        else
            state_->SetAnimationByName(0, "walk", true);
        Step(0.1f);
        std::vector<std::string> want = {"dispose jump", "dispose <empty>"};
        if (clear)
            want.insert(want.end(), {"end walk", "dispose walk"});
        else
            want.insert(want.end(), {"interrupt walk", "start walk"});
        EXPECT_EQ(g_StateLog.lines, want);
    }
}

TEST_F(SkelAnimationStateTest, AnEntrysListenerHearsItFirst)
{
    g_EntryLog.clear();
    SkelTrackEntry* walk = state_->SetAnimationByName(0, "walk", false);
    walk->listener = StateEntryListener;
    Step(1);
    state_->ClearTrack(0);
    Step(0);
    EXPECT_EQ(g_EntryLog, (std::vector<std::string>{"entry start walk", "entry event walk", "entry event walk",
                                                     "entry event walk", "entry complete walk", "entry end walk",
                                                     "entry dispose walk"}));
    // Each entry line comes just before the state's line of the same notification.
    for (size_t i = 0; i + 1 < g_StateLog.lines.size(); i += 2)
        EXPECT_EQ(g_StateLog.lines[i].substr(6, 5), g_StateLog.lines[i + 1].substr(0, 5)) << i;
}

// Walk mixing out to jump (0.2 s), half way through the mix at walk's 0.35: what walk still shows
// by its entry's settings. Only walk keys the position and the head's attachment (hidden from 0.25
// to 0.75), and fires "step" at 0.6.
TEST_F(SkelAnimationStateTest, HoldPreviousAndThresholdsOfTheEntryMixingOut)
{
    const struct
    {
        const char* name;
        bool holdPrevious;
        float attachmentThreshold, eventThreshold;
        float x;
        bool headShown;
        bool stepFired;
    } cases[] = {
        {"defaults", false, 0, 0, 11.75f, true, false},
        {"hold previous", true, 0, 0, 13.5f, true, false},
        {"attachment threshold", false, 1, 0, 11.75f, false, false},
        {"event threshold", false, 0, 1, 11.75f, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(skeleton_samples::kSkeleton);
        ASSERT_TRUE(stateData_->SetMixByName("walk", "jump", 0.2f));
        SkelTrackEntry* walk = state_->SetAnimationByName(0, "walk", true);
        walk->attachmentThreshold = c.attachmentThreshold;
        walk->eventThreshold = c.eventThreshold;
        Step(0.25f);
        SkelTrackEntry* jump = state_->SetAnimationByName(0, "jump", true);
        jump->holdPrevious = c.holdPrevious;
        Step(0.1f);
        EXPECT_NEAR(Hip()->x, c.x, 1e-4);
        EXPECT_EQ(Slot("head")->attachment != nullptr, c.headShown);
        g_StateLog.lines.clear();
        walk->trackTime = 0.65f; // past its "step" key while still half way out
        state_->Apply(skeleton_);
        bool fired = false;
        for (const std::string& line : g_StateLog.lines) fired |= line.rfind("event walk step", 0) == 0;
        EXPECT_EQ(fired, c.stepFired);
    }
}

// In a chain of three entries (old mixing out to mid, mid to new), once new has mixed in fully the
// middle entry ends at once when it shows nothing any more (what it keys, new does not: it has
// mixed out to the setup pose), and stays while it still holds a value under new (both key the
// rotation, which mid keys first), until old has mixed out too.
TEST_F(SkelAnimationStateTest, AMiddleEntryThatShowsNothingEndsOnceTheNewestHasMixedIn)
{
    const struct
    {
        const char* name;
        const char* middleKeys;
        bool middleEnds;
    } cases[] = {
        {"mid keys what new does not", R"("scale": [{"time": 0, "x": 2, "y": 2}])", true},
        {"mid holds the rotation under new", R"("rotate": [{"time": 0, "angle": 40}])", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(std::string(R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
"animations": {"old": {"bones": {"b": {"shear": [{"time": 0, "x": 10, "y": 5}]}}},
  "mid": {"bones": {"b": {)") + c.middleKeys + R"(}}},
  "new": {"bones": {"b": {"rotate": [{"time": 0, "angle": -20}]}}}}})");
        ASSERT_TRUE(stateData_->SetMixByName("old", "mid", 8));
        ASSERT_TRUE(stateData_->SetMixByName("mid", "new", 0.5f));
        state_->SetAnimationByName(0, "old", true);
        Step(0.25f);
        SkelTrackEntry* mid = state_->SetAnimationByName(0, "mid", true);
        Step(0.25f);
        SkelTrackEntry* next = state_->SetAnimationByName(0, "new", true);
        // Half way in, then fully in: mid is applied at full mix.
        Step(0.25f);
        Step(0.25f);
        ASSERT_EQ(next->mixingFrom, mid);
        g_StateLog.lines.clear();
        Step(0.25f);
        const bool ended = std::find(g_StateLog.lines.begin(), g_StateLog.lines.end(), "end mid") !=
                           g_StateLog.lines.end();
        EXPECT_EQ(ended, c.middleEnds);
        ASSERT_NE(next->mixingFrom, nullptr);
        // Old still mixes out either way: to new once mid has gone, else to mid.
        EXPECT_STREQ(next->mixingFrom->animation->name, c.middleEnds ? "old" : "mid");
    }
}

// An entry remembers the key each bone and colour timeline used: whatever order the track times
// come in, each pose is the one a fresh search of the keys gives (applied to a second skeleton by
// the timelines alone), bit for bit. Keys out of order or on one time are searched every time.
TEST_F(SkelAnimationStateTest, RememberedKeysGiveTheSearchedPose)
{
    auto keys = [](const std::vector<float>& times, const char* name) {
        std::string text = "[";
        for (size_t k = 0; k < times.size(); ++k)
            text += std::string(k ? ", " : "") + "{\"time\": " + std::to_string(times[k]) + ", \"" + name +
                    "\": " + std::to_string(static_cast<int>(k * 37 % 11) * 3 - 10) + "}";
        return text + "]";
    };
    std::vector<float> many;
    for (int k = 0; k < 20; ++k) many.push_back(0.1f + k * 0.15f);
    const struct
    {
        const char* name;
        std::vector<float> times;
    } cases[] = {
        {"few keys", {0.2f, 0.7f, 1.1f, 2}},
        {"keys searched by halves", many},
        {"keys out of order", {0, 0.9f, 0.4f, 1.3f, 1.8f}},
        {"two keys on one time", {0, 0.5f, 0.5f, 1.2f, 2}},
    };
    // Small steps through two loops, then jumps back and forward over several keys.
    std::vector<float> trackTimes;
    for (float t = 0; t < 6.5f; t += 0.037f) trackTimes.push_back(t);
    for (float t : {2.9f, 0.15f, 1.7f, 1.71f, 0.5f, 4.2f, 0.05f, 3.05f, 3.0f}) trackTimes.push_back(t);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string colours = "[";
        for (size_t k = 0; k < c.times.size(); ++k)
            colours += std::string(k ? ", " : "") + "{\"time\": " + std::to_string(c.times[k]) +
                       ", \"color\": \"" + (k % 2 ? "ff804020" : "2040a0ff") + "\"}";
        Start(R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
"slots": [{"name": "s", "bone": "b"}],
"animations": {"a": {"bones": {"b": {"rotate": )" + keys(c.times, "angle") + R"(, "translatex": )" +
              keys(c.times, "value") + R"(}}, "slots": {"s": {"color": )" + colours + "]}}}}}");
        std::unique_ptr<SkelSkeleton, void (*)(SkelSkeleton*)> searched(SkelSkeleton::Create(data_),
                                                                        SkelSkeleton::Dispose);
        const SkelAnimation* animation = data_->FindAnimation("a");
        ASSERT_NE(animation, nullptr);
        SkelTrackEntry* entry = state_->SetAnimationByName(0, "a", true);
        SkelBone* b = skeleton_->FindBone("b");
        SkelBone* reference = searched->FindBone("b");
        for (float t : trackTimes)
        {
            entry->trackTime = t;
            Step(0);
            for (const SkelTimeline* timeline : animation->timelines)
                SkelTimeline_Apply(timeline, searched.get(), entry->AnimationTime(), 1, SKEL_MIX_FIRST, false);
            ASSERT_EQ(b->rotation, reference->rotation) << "at " << t;
            ASSERT_EQ(b->x, reference->x) << "at " << t;
            ASSERT_EQ(Slot("s")->color.g, searched->FindSlot("s")->color.g) << "at " << t;
        }
    }
}

// Every local value of every bone of `skeleton` equals the one of `alone`, bit for bit.
void ExpectSameBones(const SkelSkeleton* skeleton, const SkelSkeleton* alone, float t)
{
    for (int i = 0; i < skeleton->bones.Size(); ++i)
    {
        const SkelBone* b = skeleton->bones[i];
        const SkelBone* reference = alone->bones[i];
        const float got[] = {b->x, b->y, b->rotation, b->scaleX, b->scaleY, b->shearX, b->shearY};
        const float want[] = {reference->x,      reference->y,      reference->rotation, reference->scaleX,
                              reference->scaleY, reference->shearX, reference->shearY};
        for (int v = 0; v < 7; ++v)
            ASSERT_EQ(got[v], want[v]) << "bone " << i << " value " << v << " at " << t;
    }
}

// The state applies a rotation, both axes and one axis of a translate, scale and shear, and a
// four-channel colour through appliers of their own: each pose is the one the timelines give
// applied alone (to a second skeleton, by the blend and alpha the state uses), bit for bit, from a
// pose away from the setup, before, between and past the keys, on either track at full and part
// alpha.
TEST_F(SkelAnimationStateTest, TimelineKindsGiveThePoseTheyGiveAlone)
{
    Start(R"({"skeleton": {"spine": "3.8.99"},
"bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 1.5, "y": -2, "rotation": 30, "scaleX": 1.25,
  "scaleY": 0.75, "shearX": 4, "shearY": -3}, {"name": "c", "parent": "b", "x": 2, "scaleX": 2, "shearY": 5}],
"slots": [{"name": "s", "bone": "b", "color": "80c040ff"}],
"animations": {"a": {
  "bones": {"b": {
    "rotate": [{"time": 0.3, "angle": 20}, {"time": 0.9, "angle": -170, "curve": "stepped"}, {"time": 1.4, "angle": 95}],
    "translate": [{"time": 0.3, "x": 4, "y": 2}, {"time": 1, "x": -8, "y": 6}],
    "scale": [{"time": 0.3, "x": 0.5, "y": 3}, {"time": 1.2, "x": 2.5, "y": -1}],
    "shear": [{"time": 0.3, "x": 10, "y": -20}, {"time": 1.1, "x": 30, "y": 40}]
  }, "c": {
    "translatey": [{"time": 0.3, "value": 3}, {"time": 1, "value": -5}],
    "scalex": [{"time": 0.3, "value": 1.5}, {"time": 1.3, "value": 0.25}],
    "sheary": [{"time": 0.3, "value": 12}, {"time": 0.8, "value": -7}]
  }},
  "slots": {"s": {"color": [{"time": 0.3, "color": "00000000"}, {"time": 1.25, "color": "ff8020c0"}]}}
}}})");
    std::unique_ptr<SkelSkeleton, void (*)(SkelSkeleton*)> alone(SkelSkeleton::Create(data_), SkelSkeleton::Dispose);
    const SkelAnimation* animation = data_->FindAnimation("a");
    ASSERT_NE(animation, nullptr);
    // A pose away from the setup, which the first and replacing blends mix from.
    auto move = [](SkelSkeleton* skeleton) {
        for (SkelBone* bone : skeleton->bones)
        {
            bone->x = 7, bone->y = -9, bone->rotation = -140, bone->scaleX = 0.5f, bone->scaleY = 4;
            bone->shearX = 25, bone->shearY = -35;
        }
        skeleton->slots[0]->color = {0.2f, 0.9f, 0.4f, 0.6f};
    };
    const struct
    {
        int track;
        float alpha;
    } cases[] = {{0, 1}, {0, 0.5f}, {1, 1}, {1, 0.25f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "track " << c.track << " alpha " << c.alpha);
        state_->ClearTracks();
        SkelTrackEntry* entry = state_->SetAnimationByName(c.track, "a", false);
        ASSERT_NE(entry, nullptr);
        entry->alpha = c.alpha;
        // What the state mixes a timeline by that no other track keys.
        SkelMixBlend blend = c.track == 0 && c.alpha == 1 ? SKEL_MIX_FIRST : SKEL_MIX_SETUP;
        for (float t = 0; t < 1.6f; t += 0.05f)
        {
            move(skeleton_), move(alone.get());
            entry->trackTime = t;
            state_->Apply(skeleton_);
            for (const SkelTimeline* timeline : animation->timelines)
                SkelTimeline_Apply(timeline, alone.get(), entry->AnimationTime(), c.alpha, blend, false);
            ExpectSameBones(skeleton_, alone.get(), t);
            if (HasFatalFailure()) return;
            const SkelColor& got = skeleton_->slots[0]->color;
            const SkelColor& want = alone->slots[0]->color;
            ASSERT_EQ(got.r, want.r) << "at " << t;
            ASSERT_EQ(got.g, want.g) << "at " << t;
            ASSERT_EQ(got.b, want.b) << "at " << t;
            ASSERT_EQ(got.a, want.a) << "at " << t;
        }
    }
}

// The state finds one key for the timelines of an entry whose keys lie at the same times and move
// by the same curves, and applies the bone and colour timelines of one kind and mix together: each
// pose is the one the timelines give applied alone in their order (to a second skeleton), bit for
// bit, moving forward and seeking back, on either track at full and part alpha. Keys at the same
// times but of another curve, a single key, and a bone value and a slot colour that two timelines
// set are among them.
TEST_F(SkelAnimationStateTest, TimelinesOfTheSameKeysGiveThePoseTheyGiveAlone)
{
    // Keys at 0.2, 0.6 and 1.1 of `value` times 10, -30 and 45; the middle key's curve, when not linear.
    auto keyed = [](const char* name, const char* value, const char* curve, float times = 1) {
        std::string text = std::string("\"") + name + "\": [";
        const float values[] = {10, -30, 45};
        const float at[] = {0.2f, 0.6f, 1.1f};
        for (int k = 0; k < 3; ++k)
            text += std::string(k ? ", " : "") + "{\"time\": " + std::to_string(at[k]) + ", \"" + value +
                    "\": " + std::to_string(values[k] * times) + (k == 1 && curve != nullptr ? std::string(", ") + curve : "") +
                    "}";
        return text + "]";
    };
    const std::string bezier = R"("curve": 0.7, "c2": 5, "c3": 0.9, "c4": -40)";
    const std::string colours = R"([{"time": 0.2, "color": "2040a0ff"}, {"time": 0.6, "color": "ff804020"},
{"time": 1.1, "color": "10f0f080"}])";
    const std::string twoColours = R"([{"time": 0.2, "light": "ff0000ff", "dark": "00ff00"},
{"time": 0.6, "light": "00ff0080", "dark": "0000ff"}, {"time": 1.1, "light": "8080ffff", "dark": "ff0000"}])";
    const struct
    {
        const char* name;
        std::string bones;
        std::string slots = "";
    } cases[] = {
        {"rotations and scales of the same keys",
         "\"b\": {" + keyed("rotate", "angle", nullptr) + ", " + keyed("scalex", "value", nullptr) + "}, \"c\": {" +
             keyed("rotate", "angle", nullptr) + ", " + keyed("scale", "x", nullptr) + "}, \"d\": {" +
             keyed("rotate", "angle", nullptr) + "}"},
        {"the same times, other curves",
         "\"b\": {" + keyed("rotate", "angle", "\"curve\": \"stepped\"") + "}, \"c\": {" +
             keyed("rotate", "angle", bezier.c_str()) + ", " + keyed("translate", "x", bezier.c_str()) +
             "}, \"d\": {" + keyed("rotate", "angle", nullptr) + "}"},
        {"a single key beside three",
         R"("b": {"rotate": [{"time": 0.6, "angle": 70}], "shear": [{"time": 0.6, "x": 8, "y": -4}]}, "c": {)" +
             keyed("rotate", "angle", nullptr) + ", " + keyed("shear", "y", nullptr) + "}"},
        // Read in this order: one axis of c, then both axes of b and one axis of b again.
        {"one value set by two timelines",
         "\"c\": {" + keyed("translatex", "value", nullptr) + "}, \"b\": {" + keyed("translate", "x", nullptr) +
             ", " + keyed("translatex", "value", nullptr, -0.5f) + ", " + keyed("rotate", "angle", nullptr) + "}"},
        // The light colour of s set by both, the two-colour timeline first; t's by one.
        {"one colour set by two timelines", "\"b\": {" + keyed("rotate", "angle", nullptr) + "}",
         "\"s\": {\"twoColor\": " + twoColours + ", \"color\": " + colours + "}, \"t\": {\"color\": " + colours + "}"},
    };
    std::vector<float> trackTimes;
    for (float t = 0; t < 1.4f; t += 0.07f) trackTimes.push_back(t);
    for (float t : {0.9f, 0.1f, 0.65f, 0.3f, 1.3f, 0.6f, 0.0f}) trackTimes.push_back(t);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"},
  {"name": "b", "parent": "root", "rotation": 30, "scaleX": 1.25, "shearX": 4},
  {"name": "c", "parent": "b", "x": 2, "scaleY": 0.5}, {"name": "d", "parent": "c", "rotation": -60}],
"slots": [{"name": "s", "bone": "b", "color": "80c040ff", "dark": "102030"}, {"name": "t", "bone": "c"}],
"animations": {"a": {"bones": {)" + c.bones + "}, \"slots\": {" + c.slots + "}}}}");
        std::unique_ptr<SkelSkeleton, void (*)(SkelSkeleton*)> alone(SkelSkeleton::Create(data_), SkelSkeleton::Dispose);
        const SkelAnimation* animation = data_->FindAnimation("a");
        ASSERT_NE(animation, nullptr);
        for (const auto& mix : {std::pair{0, 1.0f}, std::pair{0, 0.5f}, std::pair{1, 1.0f}, std::pair{1, 0.25f}})
        {
            SCOPED_TRACE(testing::Message() << "track " << mix.first << " alpha " << mix.second);
            state_->ClearTracks();
            SkelTrackEntry* entry = state_->SetAnimationByName(mix.first, "a", true);
            ASSERT_NE(entry, nullptr);
            entry->alpha = mix.second;
            SkelMixBlend blend = mix.first == 0 && mix.second == 1 ? SKEL_MIX_FIRST : SKEL_MIX_SETUP;
            for (float t : trackTimes)
            {
                entry->trackTime = t;
                state_->Apply(skeleton_);
                for (const SkelTimeline* timeline : animation->timelines)
                    SkelTimeline_Apply(timeline, alone.get(), entry->AnimationTime(), mix.second, blend, false);
                ExpectSameBones(skeleton_, alone.get(), t);
                if (HasFatalFailure()) return;
                for (int i = 0; i < skeleton_->slots.Size(); ++i)
                {
                    const SkelSlot* s = skeleton_->slots[i];
                    const SkelSlot* reference = alone->slots[i];
                    const float got[] = {s->color.r,     s->color.g,     s->color.b,    s->color.a,
                                         s->darkColor.r, s->darkColor.g, s->darkColor.b};
                    const float want[] = {reference->color.r,     reference->color.g,     reference->color.b,
                                          reference->color.a,     reference->darkColor.r, reference->darkColor.g,
                                          reference->darkColor.b};
                    for (int v = 0; v < 7; ++v)
                        ASSERT_EQ(got[v], want[v]) << "slot " << i << " value " << v << " at " << t;
                }
            }
        }
    }
}

// On a skeleton of other data that lacks some of the bones and slots the animation keys (here its
// last bones and slot), the state applies the timelines of those it has, whether they go together
// or one by one, and skips the rest: the pose the timelines give applied alone, bit for bit.
TEST_F(SkelAnimationStateTest, TimelinesOfBonesAndSlotsTheSkeletonLacksAreSkipped)
{
    const std::string keys =
        R"([{"time": 0.2, "angle": 10, "x": 3, "y": -2}, {"time": 1.1, "angle": -80, "x": -6, "y": 4}])";
    const std::string colours = R"([{"time": 0.2, "color": "2040a0ff"}, {"time": 1.1, "color": "ff804020"}])";
    // Keyed in this order: bones d, b, c (so a lacking bone comes first and last); slots t, s.
    Start(R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"},
  {"name": "b", "parent": "root", "rotation": 30, "x": 1}, {"name": "c", "parent": "b", "x": 2},
  {"name": "d", "parent": "c", "rotation": -60}],
"slots": [{"name": "s", "bone": "b", "color": "80c040ff"}, {"name": "t", "bone": "c"}],
"animations": {"a": {"bones": {"d": {"rotate": )" + keys + R"(, "translate": )" + keys +
          R"(}, "b": {"rotate": )" + keys + R"(, "translate": )" + keys + R"(}, "c": {"rotate": )" + keys + R"(}},
  "slots": {"t": {"color": )" + colours + R"(}, "s": {"color": )" + colours + "}}}}}");
    const std::string fewer = R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"},
  {"name": "b", "parent": "root", "rotation": 30, "x": 1}],
"slots": [{"name": "s", "bone": "b", "color": "80c040ff"}]})";
    std::unique_ptr<SkelSkeletonData, void (*)(SkelSkeletonData*)> fewerData(
        json_->ReadSkeletonData(fewer.data(), fewer.size()), SkelSkeletonData::Dispose);
    ASSERT_NE(fewerData, nullptr) << json_->error;
    std::unique_ptr<SkelSkeleton, void (*)(SkelSkeleton*)> posed(SkelSkeleton::Create(fewerData.get()),
                                                                 SkelSkeleton::Dispose);
    std::unique_ptr<SkelSkeleton, void (*)(SkelSkeleton*)> alone(SkelSkeleton::Create(fewerData.get()),
                                                                 SkelSkeleton::Dispose);
    const SkelAnimation* animation = data_->FindAnimation("a");
    ASSERT_NE(animation, nullptr);
    for (const auto& mix : {std::pair{0, 1.0f}, std::pair{1, 0.5f}})
    {
        SCOPED_TRACE(testing::Message() << "track " << mix.first << " alpha " << mix.second);
        state_->ClearTracks();
        SkelTrackEntry* entry = state_->SetAnimationByName(mix.first, "a", false);
        ASSERT_NE(entry, nullptr);
        entry->alpha = mix.second;
        SkelMixBlend blend = mix.first == 0 && mix.second == 1 ? SKEL_MIX_FIRST : SKEL_MIX_SETUP;
        for (float t : {0.0f, 0.5f, 1.3f})
        {
            entry->trackTime = t;
            state_->Apply(posed.get());
            for (const SkelTimeline* timeline : animation->timelines)
                SkelTimeline_Apply(timeline, alone.get(), entry->AnimationTime(), mix.second, blend, false);
            ExpectSameBones(posed.get(), alone.get(), t);
            if (HasFatalFailure()) return;
            const SkelColor& got = posed->slots[0]->color;
            const SkelColor& want = alone->slots[0]->color;
            const float values[][2] = {{got.r, want.r}, {got.g, want.g}, {got.b, want.b}, {got.a, want.a}};
            for (const auto& v : values) ASSERT_EQ(v[0], v[1]) << "at " << t;
        }
        // The keyed bone moved off its setup pose: the skipped timelines did not stop the others.
        EXPECT_NE(posed->bones[1]->rotation, 30);
    }
}
} // namespace
