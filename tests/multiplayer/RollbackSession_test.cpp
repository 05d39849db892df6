// The session holder and its two back ends over a fake world: the result codes of every request,
// the start of the game, input merging, and the sync test's rollback and replay with its checksum
// report.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RollbackLibFake.h"
#include "multiplayer/lib/rollback_session.h"

namespace
{
using rollbacklib::FakeCallbacks;

// Chooses the back end a fixture starts. The two differ in what they accept, which is why the
// table below names the kind in each row.
enum class Kind
{
    Local,
    SyncTest,
};

// A holder with a back end of that kind for two players of one input byte.
struct SessionFixture
{
    // Declared before the session, so it is destroyed after it: the session's back end is given a
    // pointer to these callbacks. The two members point at each other, so a fixture must stay
    // where it was built.
    FakeCallbacks callbacks;
    RollbackSession session;
    SessionFixture(Kind kind, bool manualStart, bool usePreferences)
    {
        callbacks.session = &session;
        if (kind == Kind::Local)
            session.StartLocal(&callbacks, manualStart, usePreferences);
        else
            session.StartSyncTest(&callbacks, "game", 2, 1, manualStart, usePreferences);
        // The fake is told one player for the local back end and two for the sync test, matching
        // the count passed to StartSyncTest.
        callbacks.numPlayers = kind == Kind::Local ? 1 : 2;
    }
};

// Each row makes one request on a fresh session and expects one code. In these rows 0 is success,
// 3 an argument out of range, 5 a request the back end does not offer, 6 input before the game
// runs, 11 a request that does not fit the session's setup or stage, and 14 preferences that are
// too long.
TEST(RollbackSessionCodes, TableOfCallsAndCodes)
{
    const uint8_t bytes[40] = {1};
    struct Case
    {
        const char* name;
        Kind kind;
        bool manualStart;
        bool usePreferences;
        // Polls once before the call, which sets the game running in the rows that start
        // automatically.
        bool pollFirst;
        std::function<int32_t(RollbackSession&)> call;
        int32_t expected;
    };
    // Player numbers count from 1: the local back end takes only 1, the sync test 1 up to its two
    // players, so 0 and 3 are refused there.
    auto addPlayer = [](int32_t number) {
        return [number](RollbackSession& s) {
            int32_t handle = -7;
            return s.AddPlayer(RollbackPlayerDesc{0, number}, &handle);
        };
    };
    // The inner lambda copies handle and length, because the outer call's parameters are gone by
    // the time the row runs. The bytes live as long as the test, so a reference to them is enough.
    auto input = [&bytes](int32_t handle, int32_t length) {
        return [&bytes, handle, length](RollbackSession& s) { return s.AddLocalInput(handle, bytes, length); };
    };
    // Builds a buffer that really has the asked length. The limit lies between 800 bytes, accepted
    // in the start test below, and the 801 refused here.
    auto prefs = [&bytes](uint32_t length) {
        return [&bytes, length](RollbackSession& s) {
            std::vector<uint8_t> big(length, 7);
            return s.SetPreferences(big.data(), length);
        };
    };
    const Case cases[] = {
        {"local player 1", Kind::Local, false, false, false, addPlayer(1), 0},
        {"local player 2", Kind::Local, false, false, false, addPlayer(2), 3},
        {"local player 0", Kind::Local, false, false, false, addPlayer(0), 3},
        {"sync player 0", Kind::SyncTest, false, false, false, addPlayer(0), 3},
        {"sync player 2", Kind::SyncTest, false, false, false, addPlayer(2), 0},
        {"sync player n+1", Kind::SyncTest, false, false, false, addPlayer(3), 3},
        {"local input before running", Kind::Local, false, false, false, input(0, 1), 6},
        {"sync input before running", Kind::SyncTest, false, false, false, input(0, 1), 6},
        {"local input 31 bytes", Kind::Local, false, false, true, input(0, 31), 3},
        {"sync input 31 bytes", Kind::SyncTest, false, false, true, input(0, 31), 3},
        {"sync input handle 2", Kind::SyncTest, false, false, true, input(2, 1), 3},
        {"sync input handle -1", Kind::SyncTest, false, false, true, input(-1, 1), 3},
        {"local start without preferences", Kind::Local, true, true, false, [](RollbackSession& s) { return s.Start(); }, 11},
        {"sync start without preferences", Kind::SyncTest, true, true, false, [](RollbackSession& s) { return s.Start(); }, 11},
        {"local start manual", Kind::Local, true, false, false, [](RollbackSession& s) { return s.Start(); }, 0},
        {"local preferences 801", Kind::Local, true, true, false, prefs(801), 14},
        {"local preferences unused", Kind::Local, true, false, false, prefs(10), 11},
        {"local preferences after running", Kind::Local, false, false, true, prefs(10), 11},
        {"local frame delay", Kind::Local, false, false, false, [](RollbackSession& s) { return s.SetFrameDelay(2); }, 5},
        {"local random input", Kind::Local, false, false, false, [](RollbackSession& s) { return s.SetRandomInput(true); }, 5},
        {"sync random input", Kind::SyncTest, false, false, false, [](RollbackSession& s) { return s.SetRandomInput(false); }, 0},
        {"local player preferences", Kind::Local, true, true, false, [&bytes](RollbackSession& s) { return s.SetPlayerPreferences(bytes, 1, 1); }, 5},
        {"local extra latency", Kind::Local, false, false, false, [](RollbackSession& s) { return s.SetExtraLatency(1); }, 5},
        {"local sync on frame", Kind::Local, false, false, false, [](RollbackSession& s) { return s.SyncOnFrame(1); }, 0},
    };
    for (const Case& c : cases)
    {
        // A new fixture for each row keeps one call's effect, such as a started game, out of the
        // next row.
        SessionFixture f(c.kind, c.manualStart, c.usePreferences);
        if (c.pollFirst) f.session.Poll();
        EXPECT_EQ(c.call(f.session), c.expected) << c.name;
    }

    // A holder that has not been given a back end answers these requests with 1 instead of
    // reaching through a null pointer. The confirmed frame is not a result code, so its answer is
    // -1.
    RollbackSession none;
    int32_t handle = 0;
    uint8_t out[4];
    EXPECT_EQ(none.Poll(), 1);
    EXPECT_EQ(none.AddPlayer(RollbackPlayerDesc{0, 1}, &handle), 1);
    EXPECT_EQ(none.AddLocalInput(0, out, 1), 1);
    EXPECT_EQ(none.SyncInput(out, 1, &handle), 1);
    EXPECT_EQ(none.AdvanceFrame(), 1);
    EXPECT_EQ(none.Start(), 1);
    EXPECT_EQ(none.SetPreferences(out, 1), 1);
    EXPECT_EQ(none.GetConfirmedFrame(), -1);
}

TEST(RollbackSessionStart, RunningIsPostedOnceWhenAllowed)
{
    for (Kind kind : {Kind::Local, Kind::SyncTest})
    {
        SessionFixture automatic(kind, false, false);
        automatic.session.Poll();
        // The second poll must add nothing: the running event, 1003, is posted on the change to
        // running and not on each poll.
        automatic.session.Poll();
        ASSERT_EQ(automatic.callbacks.events.size(), 1u);
        EXPECT_EQ(automatic.callbacks.events[0].code, 1003);

        // With manual start and preferences both on, the order is preferences, then Start, then
        // running. Start before the preferences returns 11, as the table above shows.
        SessionFixture manual(kind, true, true);
        manual.session.Poll();
        EXPECT_TRUE(manual.callbacks.events.empty());
        std::vector<uint8_t> prefs(800, 9);
        EXPECT_EQ(manual.session.SetPreferences(prefs.data(), 800), 0);
        ASSERT_EQ(manual.callbacks.events.size(), 1u);
        // Setting the preferences posts them straight away, without a poll, with 0 first, then
        // their length and a copy of the bytes.
        EXPECT_EQ(manual.callbacks.events[0].code, 1014);
        EXPECT_EQ(manual.callbacks.events[0].first, 0);
        EXPECT_EQ(manual.callbacks.events[0].second, 800);
        EXPECT_EQ(manual.callbacks.events[0].bytes, prefs);
        manual.session.Poll();
        EXPECT_EQ(manual.callbacks.events.size(), 1u) << "nothing before Start";
        EXPECT_EQ(manual.session.Start(), 0);
        manual.session.Poll();
        ASSERT_EQ(manual.callbacks.events.size(), 2u);
        EXPECT_EQ(manual.callbacks.events[1].code, 1003);
    }
}

// The session has not been polled, so chat works before the game runs. Of the 200 characters the
// event carries the first 128, and the -1 passed in comes back as its second number.
TEST(RollbackSessionStart, ChatPostsTheTextCutTo128)
{
    SessionFixture f(Kind::SyncTest, false, false);
    const std::string longText(200, 'x');
    EXPECT_EQ(f.session.Chat(longText.c_str(), -1), 0);
    ASSERT_EQ(f.callbacks.events.size(), 1u);
    EXPECT_EQ(f.callbacks.events[0].code, 1013);
    EXPECT_EQ(f.callbacks.events[0].first, 0);
    EXPECT_EQ(f.callbacks.events[0].second, -1);
    EXPECT_EQ(f.callbacks.events[0].text, std::string(128, 'x'));
}

TEST(RollbackLocalBackend, InputIsOredEchoedAndClearedPerFrame)
{
    SessionFixture f(Kind::Local, false, false);
    f.session.Poll();
    EXPECT_EQ(f.session.GetConfirmedFrame(), -1);
    const uint8_t a[2] = {0x01, 0x10};
    const uint8_t b[2] = {0x04, 0x00};
    // Two inputs for one frame are merged bit by bit: 0x01 with 0x04 gives 0x05, and 0x10 with
    // 0x00 stays 0x10.
    EXPECT_EQ(f.session.AddLocalInput(0, a, 2), 0);
    EXPECT_EQ(f.session.AddLocalInput(0, b, 2), 0);
    uint8_t out[2] = {0, 0};
    int32_t flags = -1;
    EXPECT_EQ(f.session.SyncInput(out, 2, &flags), 0);
    EXPECT_EQ(out[0], 0x05);
    EXPECT_EQ(out[1], 0x10);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(f.session.AdvanceFrame(), 0);
    // The confirmed frame goes from -1 to 0 with the first advance.
    EXPECT_EQ(f.session.GetConfirmedFrame(), 0);
    // The buffer still holds 0x05 from the last call, so a 0 here shows that SyncInput wrote it
    // and that the advance dropped the merged input.
    f.session.SyncInput(out, 2, &flags);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(f.callbacks.saves, 0) << "the single-player session never saves a state";
}

// A sync-test game of two players stepped for a number of frames through the fake manager.
struct SyncRun : SessionFixture
{
    explicit SyncRun(bool randomInput) : SessionFixture(Kind::SyncTest, false, false)
    {
        session.SetRandomInput(randomInput);
        session.Poll();
    }
    // The cast is unchecked. It holds because the constructor above passes Kind::SyncTest, so the
    // session's back end is of this type.
    RollbackSyncTestBackend& Backend() { return *static_cast<RollbackSyncTestBackend*>(session.Backend()); }
    // One engine frame: player 0's device input, then a step.
    void Frame(uint8_t device)
    {
        session.AddLocalInput(0, &device, 1);
        callbacks.Step();
    }
};

TEST(RollbackSyncTestBackend, SecondFrameOnIsReplayedFromTheFrameBefore)
{
    SyncRun run(false);
    // Already 0 once polled, while the local back end still reports -1 at this point.
    EXPECT_EQ(run.session.GetConfirmedFrame(), 0);
    run.Frame(3);
    EXPECT_EQ(run.callbacks.steppedInputs.size(), 1u) << "nothing compared on the first advanced frame";
    EXPECT_EQ(run.callbacks.loads, 0);
    EXPECT_EQ(run.Backend().LastVerifiedFrame(), 1);
    EXPECT_EQ(run.session.GetConfirmedFrame(), 0);

    run.Frame(5);
    // One step for the first frame and two for the second, the normal one and its replay.
    ASSERT_EQ(run.callbacks.steppedInputs.size(), 3u) << "the second frame runs twice";
    EXPECT_EQ(run.callbacks.loads, 1);
    EXPECT_EQ(run.callbacks.steppedInputs[1], run.callbacks.steppedInputs[2]) << "the replay uses the kept inputs";
    EXPECT_EQ(run.callbacks.steppedInputs[1][0], 5);
    EXPECT_EQ(run.Backend().FrameKeeper().frameCount, 2);
    EXPECT_EQ(run.Backend().LastVerifiedFrame(), 2);
    EXPECT_FALSE(run.Backend().RollingBack());
    EXPECT_EQ(run.callbacks.world[0], 2) << "the replayed world is current";
    // The world adds up player 0's input: 3 + 5 = 8. A replay that did not start from the state
    // after frame 1 would have counted the 5 twice and given 13.
    EXPECT_EQ(run.callbacks.world[1], 8);
    EXPECT_TRUE(run.callbacks.logged.empty());
    EXPECT_EQ(run.callbacks.diffs, 0);

    run.Frame(0);
    run.Frame(0);
    run.Frame(0);
    EXPECT_EQ(run.Backend().FrameKeeper().frameCount, 5);
    // The confirmed frame stays one behind the frame count, 4 against 5, as it was 0 after the
    // first frame.
    EXPECT_EQ(run.session.GetConfirmedFrame(), 4);
    for (const auto& inputs : run.callbacks.steppedInputs) EXPECT_EQ(inputs[1], 0) << "random input off";
}

TEST(RollbackSyncTestBackend, RandomInputChangesTheOtherPlayersBytes)
{
    SyncRun run(true);
    for (int i = 0; i < 12; ++i) run.Frame(1);
    std::vector<uint8_t> player1;
    for (const auto& inputs : run.callbacks.steppedInputs)
    {
        EXPECT_EQ(inputs[0], 1) << "player 0 keeps its device input";
        player1.push_back(inputs[1]);
    }
    bool changed = false;
    // A replay repeats its frame's byte, so neighbours are often equal. Each byte is therefore
    // compared with the first one and a single difference is enough.
    for (size_t i = 1; i < player1.size(); ++i) changed |= player1[i] != player1[0];
    EXPECT_TRUE(changed);
    // A replay that drew a new random byte would reach another world, and the mismatch would have
    // been logged.
    EXPECT_TRUE(run.callbacks.logged.empty()) << "replays take the kept random input";
}

TEST(RollbackSyncTestBackend, SyncOnFrameSkipsThatFrameAndTheNext)
{
    SyncRun run(false);
    run.Frame(0);
    run.Frame(0);
    // Three steps so far: one for the first frame, two for the second.
    const size_t steps = run.callbacks.steppedInputs.size();
    run.session.SyncOnFrame(1);
    run.Frame(0);
    run.Frame(0);
    // One step for each of the two skipped frames, 5 in all. The frame after them is replayed
    // again and brings the count to 7.
    EXPECT_EQ(run.callbacks.steppedInputs.size(), steps + 2);
    run.Frame(0);
    EXPECT_EQ(run.callbacks.steppedInputs.size(), steps + 4);
}

TEST(RollbackSyncTestBackend, UnsavedStateReportsAChecksumMismatchAndGoesOn)
{
    SyncRun run(false);
    // Makes the world carry something a load does not bring back. The values expected of world[7]
    // count the steps run, replays included: 1 for frame 1, 2 for frame 2, 3 for its replay.
    run.callbacks.copyUnsaved = true;
    run.Frame(0);
    testing::internal::CaptureStderr();
    run.Frame(0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Checksum for frame 2 does not match saved ("), std::string::npos) << err;
    // The state as first saved is logged before the replayed one.
    EXPECT_EQ(run.callbacks.logged, (std::vector<std::string>{"state-original.log", "state-rollback.log"}));
    EXPECT_EQ(run.callbacks.diffs, 1);
    // The report compares the frame as first saved with its replay.
    ASSERT_EQ(run.callbacks.diffedBase.size(), run.callbacks.world.size());
    ASSERT_EQ(run.callbacks.diffedRollback.size(), run.callbacks.world.size());
    EXPECT_EQ(run.callbacks.diffedBase[0], 2);
    EXPECT_EQ(run.callbacks.diffedBase[7], 2);
    EXPECT_EQ(run.callbacks.diffedRollback[0], 2);
    EXPECT_EQ(run.callbacks.diffedRollback[7], 3);
    // A mismatch is only reported: the frame still counts as verified and the back end leaves its
    // rollback, so the next frame is checked as usual.
    EXPECT_EQ(run.Backend().LastVerifiedFrame(), 2);
    EXPECT_FALSE(run.Backend().RollingBack());
    EXPECT_EQ(run.callbacks.world[7], 3) << "the replayed world stays current";
    testing::internal::CaptureStderr();
    run.Frame(0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Checksum for frame 3"), std::string::npos);
    // Frame 3 starts from the replayed world, where the count is 3, so its first run gives 4 and
    // its replay 5.
    EXPECT_EQ(run.callbacks.diffedBase[7], 4);
    EXPECT_EQ(run.callbacks.diffedRollback[7], 5);
}

// A replay that saves nothing (its step returned early) leaves the frame's first state in the ring,
// and the frames after it are checked again.
TEST(RollbackSyncTestBackend, AReplayThatSavesNothingLeavesTheFirstStateInTheRing)
{
    SyncRun run(false);
    run.callbacks.copyUnsaved = true;
    run.Frame(0);
    // Switched off only after frame 1, so that frame 2 runs normally and just its replay does
    // nothing.
    run.callbacks.replaySteps = false;
    testing::internal::CaptureStderr();
    run.Frame(0);
    const std::string err = testing::internal::GetCapturedStderr();
    // The replay did not move the frame number on, so the report is about the number and not about
    // a checksum as in the test above.
    EXPECT_NE(err.find("Frame number 2 does not match"), std::string::npos) << err;
    // Looked at before any more frames run, because the steps below save frame 2 again into this
    // place.
    const SavedFrame& second = run.Backend().FrameKeeper().Entry(2);
    EXPECT_EQ(second.frame, 2);
    ASSERT_NE(second.state, nullptr);
    ASSERT_EQ(second.size, static_cast<int32_t>(run.callbacks.world.size()));
    EXPECT_EQ(second.state[0], 2);
    EXPECT_EQ(second.state[7], 2) << "the state saved first, not the loaded one";
    EXPECT_EQ(run.callbacks.diffedBase[7], 2);
    EXPECT_EQ(run.Backend().LastVerifiedFrame(), 2);

    // The ring's count stayed at the loaded frame: the next frame saves frame 2 again unchecked, the
    // one after is replayed from it.
    run.callbacks.replaySteps = true;
    // With this left on, the replay of frame 3 would differ and write to stderr, which has to stay
    // empty here.
    run.callbacks.copyUnsaved = false;
    testing::internal::CaptureStderr();
    run.Frame(0);
    run.Frame(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // One load came from the failed replay above, so a total of 2 means that only one of these two
    // frames was rolled back.
    EXPECT_EQ(run.callbacks.loads, 2) << "frame 3 is replayed from frame 2";
    EXPECT_EQ(run.Backend().LastVerifiedFrame(), 3);
}
} // namespace
