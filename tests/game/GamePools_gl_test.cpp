// The game's instance utilities in the running game: the timers counting with the frame times
// the test sets, the object pools handing out parked instances and growing, the struct pools, the
// play modes' pool maps, the state machine's phase timing, and instance_create without its layer.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Code/Code_GCPass.h"
#include "Code/Code_GCThread.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "Run/Run_Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;

// Answers of the logging built-in by the name of its self.
std::map<std::string, bool>& GamePoolsAnswers()
{
    static std::map<std::string, bool> answers;
    return answers;
}

// Logs the name of its self (a struct's mName, else the instance's id), runs the hook set for it
// and answers what GamePoolsAnswers() holds for it (false when nothing).
void GamePoolsRecord(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    const std::string name = gamefixture::NameOf(self);
    Log().push_back(name);
    auto hook = gamefixture::Hooks().find(name);
    if (hook != gamefixture::Hooks().end() && hook->second) hook->second(self);
    auto answer = GamePoolsAnswers().find(name);
    *result = RValue::MakeBool(answer != GamePoolsAnswers().end() && answer->second);
}

RValue GamePoolsRecorder()
{
    int32_t id = -1;
    if (!Code_Function_Find("test_pools_record", &id))
        Code_Function_Add("test_pools_record", GamePoolsRecord, 0);
    return gamefixture::BuiltinId("test_pools_record");
}

// A method that logs `name` when called: the recorder bound to a struct of that name.
RValue GamePoolsNamedCall(gamefixture::Game& game, const std::string& name)
{
    const RValue holder = game.Keep(game.Call().frame.New(game::cls::Message));
    qfl::Set(qfl::ToObject(holder), game::var::mName, qfl::Text(name.c_str()));
    return game.Keep(Builtin("method", {holder, GamePoolsRecorder()}));
}

bool GamePoolsExists(const RValue& instance)
{
    return qfl::Truth(Builtin("instance_exists", {instance}));
}

RValue GamePoolsCreate(gamefixture::Game& game, int32_t object, double x = 0, double y = 0)
{
    return game.Call().frame.Call(game::qfl_Script_instance_create, qfl::Real(x), qfl::Real(y),
                                  qfl::Real(object));
}

RValue GamePoolsAt(const RValue& pool, int32_t i)
{
    return Builtin("array_get", {qfl::Get(pool, game::var::mPool), qfl::Real(i)});
}

// The frame times, fixed for the length of a case: the frame-time updater's Update is replaced by
// a built-in that sets dt and dt2 to the case's values at every Begin Step, and they are set at
// once for the objects whose Begin Step comes before the game manager's. While it is replaced, the
// updater's own method is reachable from nothing the collector sees but the game's kept roots: a
// C++ copy alone would let a collection free it and the case's end put a freed object back.
struct GamePoolsFixedTimes
{
    static double& Dt()
    {
        static double value = 0;
        return value;
    }
    static double& Dt2()
    {
        static double value = 0;
        return value;
    }
    static void Update(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
    {
        result->Clear();
        qfl::SetGlobal(game::glob::dt, qfl::Real(Dt()));
        qfl::SetGlobal(game::glob::dt2, qfl::Real(Dt2()));
    }
};

class GamePoolsFrameTimes
{
  public:
    GamePoolsFrameTimes(gamefixture::Game& game, double dt, double dt2)
        : m_updater(qfl::ToObject(qfl::Global(game::glob::dtUpdater))),
          m_update(m_updater != nullptr ? game.Keep(qfl::Get(m_updater, game::var::Update)) : RValue())
    {
        int32_t id = -1;
        if (!Code_Function_Find("test_pools_frame_times", &id))
            Code_Function_Add("test_pools_frame_times", GamePoolsFixedTimes::Update, 0);
        GamePoolsFixedTimes::Dt() = dt;
        GamePoolsFixedTimes::Dt2() = dt2;
        qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
        qfl::SetGlobal(game::glob::dt2, qfl::Real(dt2));
        if (m_updater != nullptr) qfl::Set(m_updater, game::var::Update, gamefixture::BuiltinId("test_pools_frame_times"));
    }
    ~GamePoolsFrameTimes()
    {
        if (m_updater != nullptr) qfl::Set(m_updater, game::var::Update, m_update);
    }

  private:
    QFLObject* m_updater;
    RValue m_update;
};
} // namespace

TEST(GamePools, TheTimersCountWithTheirFrameTimeActOnceAndGo)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    const RValue recorder = GamePoolsRecorder();

    // The updater's own Update, set aside while a case replaces it, survives a full collection
    // meanwhile and computes the frame times from the engine's again once the case is over.
    {
        GamePoolsFrameTimes times(game, 0, 1.0 / 60);
        GC_CollectFull();
        GC_WaitForThread();
        GC_FinishFrees();
    }
    g_DeltaTime = 10'000;
    game.Call().frame.CallMember(qfl::Global(game::glob::dtUpdater), game::var::Update);
    EXPECT_NEAR(Real(qfl::Global(game::glob::dt2)), 0.01, 1e-9);

    // The default delayed call fires in its 8th step at dt2 1/30 and in its 15th at 1/60, calling its
    // callback once with itself as self.
    for (const auto& [dt2, step] : {std::pair{1.0 / 30, 8}, std::pair{1.0 / 60, 15}})
    {
        SCOPED_TRACE(step);
        GamePoolsFrameTimes times(game, 0, dt2);
        const RValue timer = GamePoolsCreate(game, game::obj::o_DelayedFunctionCall);
        QFLObject* t = qfl::ToObject(timer);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Real(qfl::Get(t, game::var::mWaitDuration)), 0.25);
        EXPECT_EQ(Real(qfl::Get(t, game::var::mElapsed)), 0);
        game.Call().frame.CallMember(t, game::var::mCallback); // the default does nothing
        qfl::Set(t, game::var::mCallback, recorder);
        Log().clear();
        int fired = 0;
        for (int frame = 1; frame <= 20 && fired == 0; ++frame)
        {
            game.Frames(1);
            if (!GamePoolsExists(timer)) fired = frame;
        }
        EXPECT_EQ(fired, step);
        // The callback's calls among what the states left on the stack log.
        std::vector<std::string> calls;
        for (const std::string& line : Log())
            if (line.find(':') == std::string::npos) calls.push_back(line);
        EXPECT_EQ(calls, std::vector<std::string>{gamefixture::TextOfValue(timer)});
    }

    // With dt 0 (paused) objects 16 and 40 stand still while 18 counts on.
    {
        GamePoolsFrameTimes times(game, 0, 1.0 / 30);
        const RValue delayed = GamePoolsCreate(game, game::obj::o_CreateDelayedObject);
        const RValue once = GamePoolsCreate(game, game::obj::o_OneTimeObject);
        const RValue call = GamePoolsCreate(game, game::obj::o_DelayedFunctionCall);
        EXPECT_EQ(Real(qfl::Get(qfl::ToObject(delayed), game::var::mDuration)), 1);
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(qfl::ToObject(delayed), game::var::mObjType)));
        EXPECT_EQ(Real(qfl::Get(qfl::ToObject(once), game::var::mDuration)), 1);
        game.Frames(40);
        EXPECT_TRUE(GamePoolsExists(delayed));
        EXPECT_TRUE(GamePoolsExists(once));
        EXPECT_FALSE(GamePoolsExists(call));
        EXPECT_EQ(Real(qfl::Get(qfl::ToObject(delayed), game::var::mElapsed)), 0);
        Builtin("instance_destroy", {delayed});
        Builtin("instance_destroy", {once});
    }

    // Object 16 with mObjType undefined goes without creating anything; with 63 it makes one at its
    // own x, y on "Instances". A sum within 0.00001 of the duration counts as reached.
    for (const bool withType : {false, true})
    {
        SCOPED_TRACE(withType);
        GamePoolsFrameTimes times(game, 0.5 - 0.000004, 0);
        const int32_t before = Number(Builtin("instance_number", {qfl::Real(game::obj::o_TitleRoto)}));
        const int32_t all = Number(Builtin("instance_number", {qfl::Real(-3)}));
        const RValue delayed = GamePoolsCreate(game, game::obj::o_CreateDelayedObject, 40, 70);
        if (withType) qfl::Set(qfl::ToObject(delayed), game::var::mObjType, game::obj::o_TitleRoto.Ref());
        game.Frames(1);
        EXPECT_TRUE(GamePoolsExists(delayed));
        game.Frames(1);
        EXPECT_FALSE(GamePoolsExists(delayed));
        const int32_t after = Number(Builtin("instance_number", {qfl::Real(game::obj::o_TitleRoto)}));
        EXPECT_EQ(after, before + (withType ? 1 : 0));
        EXPECT_EQ(Number(Builtin("instance_number", {qfl::Real(-3)})), all + (withType ? 1 : 0));
        if (withType)
        {
            const RValue made =
                Builtin("instance_find", {qfl::Real(game::obj::o_TitleRoto), qfl::Real(after - 1)});
            QFLObject* m = qfl::ToObject(made);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(Real(qfl::GetBuiltin(m, game::builtin::x)), 40);
            EXPECT_EQ(Real(qfl::GetBuiltin(m, game::builtin::y)), 70);
            RValue layer;
            Variable_BuiltIn_Get(m, Variable_BuiltIn_Find("layer"), ARRAY_INDEX_NONE, &layer);
            EXPECT_EQ(gamefixture::TextOfValue(Builtin("layer_get_name", {layer})), "Instances");
            Builtin("instance_destroy", {made});
        }
    }

    // destroy_instance destroys its caller.
    const RValue doomed = GamePoolsCreate(game, game::obj::o_OneTimeObject);
    QFLObject* d = qfl::ToObject(doomed);
    RValue scratch;
    qfl::CallScript(game::qfl_Script_destroy_instance, d, d, &scratch);
    EXPECT_FALSE(GamePoolsExists(doomed));
}

TEST(GamePools, ObjectPoolsHandOutParkedInstancesAndDoubleWhenAllAreInUse)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    auto spawn = [&](const RValue& pool) { return f.CallMember(pool, game::var::Spawn); };
    auto count = [] { return Number(Builtin("instance_number", {qfl::Real(game::obj::o_TitleRoto)})); };
    auto position = [](const RValue& instance)
    {
        QFLObject* i = qfl::ToObject(instance);
        return i == nullptr ? std::pair{0.0, 0.0}
                            : std::pair{Real(qfl::GetBuiltin(i, game::builtin::x)),
                                        Real(qfl::GetBuiltin(i, game::builtin::y))};
    };

    // A pool of 1 in use makes a second instance and grows to 2.
    {
        const int32_t before = count();
        const RValue pool =
            game.Keep(f.New(game::cls::ObjectPool, game::obj::o_TitleRoto.Ref(), qfl::Real(1)));
        EXPECT_EQ(count(), before) << "the element is parked";
        const RValue first = spawn(pool);
        EXPECT_EQ(Number(first), Number(GamePoolsAt(pool, 0)));
        EXPECT_EQ(count(), before + 1);
        const RValue second = spawn(pool);
        EXPECT_NE(Number(second), Number(first));
        EXPECT_EQ(Real(qfl::Get(pool, game::var::mPoolSize)), 2);
        EXPECT_EQ(count(), before + 2);
    }

    // A pool of 5 all in use makes 5 more, parked at (-1000, -1000), hands out the sixth and grows to
    // 10; the next Spawn makes nothing.
    {
        const RValue pool =
            game.Keep(f.New(game::cls::ObjectPool, game::obj::o_TitleRoto.Ref(), qfl::Real(5)));
        for (int i = 0; i < 5; ++i)
            spawn(pool);
        const RValue sixth = spawn(pool);
        EXPECT_EQ(Number(sixth), Number(GamePoolsAt(pool, 5)));
        EXPECT_EQ(Real(qfl::Get(pool, game::var::mPoolSize)), 10);
        EXPECT_EQ(Number(Builtin("array_length", {qfl::Get(pool, game::var::mPool)})), 10);
        for (int i = 6; i < 10; ++i)
            EXPECT_FALSE(GamePoolsExists(GamePoolsAt(pool, i))) << i << " is parked";
        const RValue seventh = spawn(pool);
        EXPECT_EQ(Number(seventh), Number(GamePoolsAt(pool, 6)));
        EXPECT_EQ(Real(qfl::Get(pool, game::var::mPoolSize)), 10);
        EXPECT_EQ(Number(Builtin("array_length", {qfl::Get(pool, game::var::mPool)})), 10);
        for (const RValue& handed : {sixth, seventh})
            EXPECT_EQ(position(handed), (std::pair{-1000.0, -1000.0}));
    }

    // A parked instance is handed out where it parked, with Start run again.
    {
        const RValue pool =
            game.Keep(f.New(game::cls::ObjectPool, game::obj::o_TitleRoto.Ref(), qfl::Real(3)));
        const RValue a = spawn(pool);
        const RValue b = spawn(pool);
        QFLObject* i = qfl::ToObject(a);
        ASSERT_NE(i, nullptr);
        qfl::SetBuiltin(i, game::builtin::x, qfl::Real(50));
        qfl::SetBuiltin(i, game::builtin::y, qfl::Real(60));
        qfl::SetBuiltin(i, game::builtin::image_index, qfl::Real(1));
        Builtin("instance_deactivate_object", {a});
        const RValue again = spawn(pool);
        EXPECT_EQ(Number(again), Number(a)) << "the first free element in array order";
        EXPECT_EQ(position(again), (std::pair{50.0, 60.0}));
        EXPECT_EQ(Real(qfl::GetBuiltin(qfl::ToObject(again), game::builtin::image_index)), 0);
        EXPECT_TRUE(GamePoolsExists(b));
        EXPECT_EQ(Real(qfl::Get(pool, game::var::mPoolSize)), 3);
    }
}

TEST(GamePools, StructPoolsGrowByDoublingAndReturnTheSameStructsAfterReset)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    const RValue type = qfl::Real(game::IdOf(game::code::qfl_Script_Message));
    const RValue pool = game.Keep(f.Call(game::qfl_Script_make_struct_pool, type, qfl::Real(500)));
    ASSERT_STREQ(RValue_ToObject(&const_cast<RValue&>(pool))->m_className, "StructPool");
    const RValue list = qfl::Get(pool, game::var::pool);
    EXPECT_EQ(Number(f.Call(game::fn::ds_list_size, list)), 500);
    std::vector<QFLObject*> first;
    for (int i = 0; i < 501; ++i)
    {
        RValue got = f.CallMember(pool, game::var::Get);
        first.push_back(RValue_ToObject(&got));
    }
    ASSERT_NE(first[0], nullptr);
    EXPECT_STREQ(first[0]->m_className, "Message");
    EXPECT_EQ(Real(qfl::Get(pool, game::var::size)), 1000);
    EXPECT_EQ(Number(f.Call(game::fn::ds_list_size, list)), 1000);
    f.CallMember(pool, game::var::Reset);
    EXPECT_EQ(Real(qfl::Get(pool, game::var::index)), 0);
    EXPECT_EQ(Real(qfl::Get(pool, game::var::size)), 1000);
    std::vector<QFLObject*> second;
    for (int i = 0; i < 501; ++i)
    {
        RValue got = f.CallMember(pool, game::var::Get);
        second.push_back(RValue_ToObject(&got));
    }
    EXPECT_EQ(second, first);
    EXPECT_EQ(Number(f.Call(game::fn::ds_list_size, list)), 1000);
}

TEST(GamePools, InitPoolsBuildsTheModesPoolsAndDestroyPoolsLeavesInstancesInUse)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    auto sizeOf = [&](const game::Asset<game::AssetKind::Object>& object)
    {
        const RValue pool = f.Call(game::fn::ds_map_find_value, qfl::Global(game::glob::pools), object.Ref());
        return qfl::IsUndefined(pool) ? -1.0 : Real(qfl::Get(pool, game::var::mPoolSize));
    };
    struct ModeCase
    {
        const char* what;
        RValue mode;
        int32_t pools;
        double trail62, collectible61;
    };
    const ModeCase modes[] = {
        {"undefined is classic", qfl::Undefined(), 19, 15, 10},
        {"classic", qfl::Real(0), 19, 15, 10},
        {"phantom", qfl::Real(1), 20, 10, 15},
        {"barrage", qfl::Real(2), 25, 10, -1},
        {"another number: the common pools only", qfl::Real(5), 16, 10, -1},
    };
    RValue previous;
    for (const ModeCase& c : modes)
    {
        SCOPED_TRACE(c.what);
        f.Call(game::qfl_Script_init_pools, c.mode);
        const RValue map = qfl::Global(game::glob::pools);
        // The map that the previous init_pools built is released, not leaked (its slot is free, or
        // taken again by the new map).
        if (!qfl::IsUndefined(previous))
        {
            EXPECT_TRUE(Number(map) == Number(previous) ||
                        !qfl::Truth(Builtin("ds_exists", {previous, qfl::Real(1)})))
                << Number(map) << " beside " << Number(previous);
        }
        EXPECT_EQ(Number(f.Call(game::fn::ds_map_size, map)), c.pools);
        EXPECT_EQ(sizeOf(game::obj::o_TimeCollectibleTrail), c.trail62);
        EXPECT_EQ(sizeOf(game::obj::o_TimeCollectible), c.collectible61);
        EXPECT_EQ(sizeOf(game::obj::o_RotoTrail), 50);
        EXPECT_EQ(sizeOf(game::obj::o_RunFx), 5);
        if (std::string(c.what) == "barrage")
        {
            EXPECT_EQ(sizeOf(game::obj::o_SmokeFx), 50);
            EXPECT_EQ(sizeOf(game::obj::o_CornerRoto), 3);
            EXPECT_EQ(sizeOf(game::obj::o_HypeModeActivateFx), 1);
        }
        // Every element is a parked instance of its pool's object.
        const RValue pool = f.Call(game::fn::ds_map_find_value, map, game::obj::o_JumpFx.Ref());
        const RValue element = GamePoolsAt(pool, 9);
        EXPECT_FALSE(GamePoolsExists(element));
        previous = map;
    }

    // destroy_pools frees the map and leaves an instance in use as it is.
    const RValue pool =
        f.Call(game::fn::ds_map_find_value, qfl::Global(game::glob::pools), game::obj::o_JumpFx.Ref());
    const RValue inUse = GamePoolsAt(pool, 0);
    Builtin("instance_activate_object", {inUse});
    ASSERT_TRUE(GamePoolsExists(inUse));
    const RValue map = qfl::Global(game::glob::pools);
    f.Call(game::qfl_Script_destroy_pools);
    EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {map, qfl::Real(1)})));
    EXPECT_TRUE(GamePoolsExists(inUse));
    EXPECT_FALSE(GamePoolsExists(GamePoolsAt(pool, 1))) << "parked ones stay parked";
    // With no live map init_pools builds without releasing anything.
    ConsoleCapture console;
    f.Call(game::qfl_Script_init_pools, qfl::Real(5));
    EXPECT_EQ(Number(f.Call(game::fn::ds_map_size, qfl::Global(game::glob::pools))), 16);
    f.Call(game::qfl_Script_destroy_pools);
    EXPECT_EQ(console.Text().find("ds_map"), std::string::npos) << console.Text();
    Builtin("instance_destroy", {inUse});
}

TEST(GamePools, TheStateMachineRunsEachPhaseInTheUpdateItIsDue)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    auto add = [&](const RValue& m, const std::string& s)
    {
        f.CallMember(m, game::var::AddState, qfl::Text(s.c_str()), GamePoolsNamedCall(game, s + ":enter"),
                     GamePoolsNamedCall(game, s + ":update"), GamePoolsNamedCall(game, s + ":exit"));
    };
    auto edge = [&](const RValue& m, const std::string& from, const std::string& to, bool holds)
    {
        GamePoolsAnswers()[from + ">" + to] = holds;
        f.CallMember(m, game::var::AddEdge, qfl::Text(from.c_str()), qfl::Text(to.c_str()),
                     GamePoolsNamedCall(game, from + ">" + to));
    };
    auto change = [&](const RValue& m, const char* to)
    { f.CallMember(m, game::var::ChangeState, qfl::Text(to)); };
    // A hook that runs once.
    auto once = [](std::function<void()> action)
    {
        return [fired = false, action](QFLObject*) mutable
        {
            if (fired) return;
            fired = true;
            action();
        };
    };
    struct FsmCase
    {
        const char* what;
        // Sets the machine up; `between` runs after each Update (its index given).
        std::function<void(const RValue& m)> setup;
        std::function<void(const RValue& m, int after)> between;
        std::vector<std::vector<std::string>> updates; // the calls logged by each Update
    };
    const std::vector<FsmCase> cases = {
        {"a fresh machine enters, updates and tests its edges in its first Update",
         [&](const RValue& m)
         {
             add(m, "A");
             add(m, "B");
             edge(m, "A", "B", false);
         },
         nullptr,
         {{"A:enter", "A:update", "A>B"}, {"A:update", "A>B"}}},
        {"an edge taken: update, test and exit in one Update, the new enter in the next",
         [&](const RValue& m)
         {
             add(m, "A");
             add(m, "B");
             edge(m, "A", "B", true);
         },
         nullptr,
         {{"A:enter", "A:update", "A>B", "A:exit"}, {"B:enter", "B:update"}, {"B:update"}}},
        {"ChangeState between Updates: the next runs only the exit",
         [&](const RValue& m)
         {
             add(m, "A");
             add(m, "B");
         },
         [&](const RValue& m, int after)
         {
             if (after == 0) change(m, "B");
         },
         {{"A:enter", "A:update"}, {"A:exit"}, {"B:enter", "B:update"}}},
        {"ChangeState from an enter function: the exit in the same Update",
         [&](const RValue& m)
         {
             add(m, "A");
             add(m, "B");
             gamefixture::Hooks()["A:enter"] = once([&, m] { change(m, "B"); });
         },
         nullptr,
         {{"A:enter", "A:exit"}, {"B:enter", "B:update"}}},
        {"ChangeState from an update function without edges: the exit one Update later",
         [&](const RValue& m)
         {
             add(m, "A");
             add(m, "B");
             gamefixture::Hooks()["A:update"] = once([&, m] { change(m, "B"); });
         },
         nullptr,
         {{"A:enter", "A:update"}, {"A:exit"}, {"B:enter", "B:update"}}},
        {"ChangeState from an update function with an edge: the edge is tested and the exit runs at once",
         [&](const RValue& m)
         {
             add(m, "A");
             add(m, "B");
             add(m, "C");
             edge(m, "A", "C", false);
             gamefixture::Hooks()["A:update"] = once([&, m] { change(m, "B"); });
         },
         nullptr,
         {{"A:enter", "A:update", "A>C", "A:exit"}, {"B:enter", "B:update"}}},
        {"two ChangeStates keep the last: the first target never runs",
         [&](const RValue& m)
         {
             add(m, "A");
             add(m, "B");
             add(m, "C");
         },
         [&](const RValue& m, int after)
         {
             if (after != 0) return;
             change(m, "B");
             change(m, "C");
         },
         {{"A:enter", "A:update"}, {"A:exit"}, {"C:enter", "C:update"}}},
        {"ChangeState to the current state runs its exit, then its enter again",
         [&](const RValue& m) { add(m, "A"); },
         [&](const RValue& m, int after)
         {
             if (after == 0) change(m, "A");
         },
         {{"A:enter", "A:update"}, {"A:exit"}, {"A:enter", "A:update"}}},
        {"only the first AddState sets the state; adding it again keeps it",
         [&](const RValue& m)
         {
             add(m, "B");
             add(m, "A");
             add(m, "B");
         },
         nullptr,
         {{"B:enter", "B:update"}}},
    };
    for (const FsmCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        gamefixture::Hooks().clear();
        GamePoolsAnswers().clear();
        const RValue machine = game.Keep(f.New(game::cls::FSM, qfl::Real(7)));
        EXPECT_EQ(Number(qfl::Get(machine, game::var::mInstance)), 7);
        c.setup(machine);
        for (size_t u = 0; u < c.updates.size(); ++u)
        {
            Log().clear();
            f.CallMember(machine, game::var::Update);
            EXPECT_EQ(Log(), c.updates[u]) << "Update " << u + 1;
            if (c.between) c.between(machine, static_cast<int>(u));
        }
        f.CallMember(machine, game::var::Destroy);
    }

    // Of two true edges the first in the edge map's iteration order wins, and the other's condition
    // is not called.
    {
        gamefixture::Hooks().clear();
        GamePoolsAnswers().clear();
        const RValue m = game.Keep(f.New(game::cls::FSM));
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(m, game::var::mInstance)));
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(m, game::var::mState)));
        add(m, "IDLE");
        add(m, "JUMP");
        add(m, "FALL");
        edge(m, "IDLE", "JUMP", true);
        edge(m, "IDLE", "FALL", true);
        const RValue edges =
            f.Call(game::fn::ds_map_find_value, qfl::Get(m, game::var::mEdgeFunc), qfl::Text("IDLE"));
        const std::string winner = gamefixture::TextOfValue(f.Call(game::fn::ds_map_find_first, edges));
        Log().clear();
        f.CallMember(m, game::var::Update);
        EXPECT_EQ(Log(),
                  (std::vector<std::string>{"IDLE:enter", "IDLE:update", "IDLE>" + winner, "IDLE:exit"}));
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(m, game::var::mState)), winner)
            << "mState names the new state before its enter runs";
        EXPECT_EQ(Number(qfl::Get(m, game::var::mInnerState)), 0);

        // Destroy frees every map: the three function maps, each edge map and the map of them.
        std::vector<RValue> maps = {qfl::Get(m, game::var::mEnterFunc), qfl::Get(m, game::var::mUpdateFunc),
                                    qfl::Get(m, game::var::mExitFunc), qfl::Get(m, game::var::mEdgeFunc),
                                    edges};
        f.CallMember(m, game::var::Destroy);
        for (const RValue& map : maps)
            EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {map, qfl::Real(1)}))) << Number(map);
    }
}

TEST(GamePools, InstanceCreateInARoomWithoutItsLayerRaisesTheLayerError)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    const RValue back = qfl::Real(Run_RoomIndex);
    // The persistent instances move to a layer of their own first: a room they enter gets a layer
    // of the name of theirs.
    const RValue persist = Builtin("layer_create", {qfl::Real(50), qfl::Text("Persist")});
    std::vector<RValue> persistent;
    const int32_t n = Number(Builtin("instance_number", {qfl::Real(-3)}));
    for (int32_t i = 0; i < n; ++i)
    {
        const RValue instance = Builtin("instance_find", {qfl::Real(-3), qfl::Real(i)});
        QFLObject* object = qfl::ToObject(instance);
        if (object == nullptr) continue;
        RValue index;
        Variable_BuiltIn_Get(object, Variable_BuiltIn_Find("object_index"), ARRAY_INDEX_NONE, &index);
        if (qfl::Truth(Builtin("object_get_persistent", {index}))) persistent.push_back(instance);
    }
    for (const RValue& instance : persistent)
        Builtin("layer_add_instance", {persist, instance});
    const RValue bare = Builtin("room_add");
    Builtin("room_goto", {bare});
    game.Frames(1);
    EXPECT_FALSE(qfl::Truth(Builtin("layer_exists", {qfl::Text("Instances")})));
    ASSERT_EQ(Run_RoomIndex, Number(bare));
    std::string thrown;
    ConsoleCapture console;
    qfl::TryCatch([&] { GamePoolsCreate(game, game::obj::o_OneTimeObject); }, [&](const RValue& e)
                  { thrown = gamefixture::TextOfValue(gamefixture::Member(e, "message")); });
    const std::string text = thrown + console.Text();
    EXPECT_NE(text.find("instance_create_layer :: specified layer \"Instances\" does not exist"),
              std::string::npos)
        << text;
    Builtin("room_goto", {back});
    game.Frames(1);
    EXPECT_EQ(Run_RoomIndex, Number(back));
    const RValue instances = Builtin("layer_get_id", {qfl::Text("Instances")});
    for (const RValue& instance : persistent)
        Builtin("layer_add_instance", {instances, instance});
}
