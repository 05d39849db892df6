// The play state's per-message path: 10,000 bus messages, half of ids the sound-effect manager
// plays a sound for and half of ids no manager lists, each handed to the in-game music manager,
// the sound-effect manager and an effect manager as the play state hands them on, with
// audio_play_sound replaced by a counter; beside it a plain C++ switch over the same ids that calls
// the same counter through the engine's built-in call. Prints ns per message of both, the ratio
// (aim: at most 3) and the tracked allocations per unlisted message (aim: 0), and the same path
// over 16 messages kept in the cache (what of the cost is reading the 10,000 structs), the same
// messages handed to three classes' empty OnEvent (what the calling layer costs), and the id of
// each message read alone with nothing called (the floor of the path). Also the cloud
// renderer's Update and Draw with all 500 puffs alive, beside the same 515 draw_circle_color calls
// made directly into the same surface (aim: at most 1.3). The game is the generated bundle started
// in this process, headless on EGL's surfaceless platform and on the test clock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchFrameCounts.h"
#include "BenchGame.h"
#include "Game.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int kSoundMessages = 10000;
constexpr double kSoundListed[] = {15, 29, 33, 34, 37, 41, 45, 53};  // one sound each
constexpr double kSoundUnlisted[] = {3, 26, 31, 47, 60, 61, 70, 99}; // in no manager's table

int64_t& SoundBenchPlays()
{
    static int64_t plays = 0;
    return plays;
}
void SoundBenchCountPlay(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    ++SoundBenchPlays();
    *result = qfl::Real(1);
}

class SoundGame : public BenchGame
{
  public:
    SoundGame() : BenchGame(5)
    {
        if (!Started()) return;
        auto& f = *m_frame;
        m_fx = KeepValue(f.New(game::cls::FXManager));
        for (int i = 0; i < kSoundMessages; ++i)
        {
            const double evt = i % 2 == 0 ? kSoundListed[(i / 2) % 8] : kSoundUnlisted[(i / 2) % 8];
            const RValue message = KeepValue(f.New(game::cls::Message));
            qfl::Set(qfl::ToObject(message), game::var::evt, qfl::Real(evt));
            qfl::Set(qfl::ToObject(message), game::var::parameters, qfl::Real(-4));
            (i % 2 == 0 ? m_listed : m_unlisted).push_back(message);
            m_ids.push_back(static_cast<int>(evt));
        }
        m_empty[0] = KeepValue(f.New(game::cls::DebugConsoleState));
        m_empty[1] = KeepValue(f.New(game::cls::PreSplashState));
        m_empty[2] = KeepValue(f.New(game::cls::ScreenCaptureState));
        m_clouds = KeepValue(f.New(game::cls::CloudRenderer));
        const RValue particles = qfl::Get(qfl::ToObject(m_clouds), game::var::particleArray);
        for (int i = 0; i < 500; ++i)
        {
            QFLObject* p = qfl::ToObject(f.Call(game::fn::array_get, particles, qfl::Real(i)));
            qfl::Set(p, game::var::x, qfl::Real(i % 140));
            qfl::Set(p, game::var::y, qfl::Real(i % 80));
            qfl::Set(p, game::var::life, qfl::Real(1e9));
            qfl::Set(p, game::var::radius, qfl::Real(5));
            qfl::Set(p, game::var::shrinkSpeed, qfl::Real(0));
        }
        // The puffs stay alive: the emission runs, but on slots kept alive above.
        qfl::Set(qfl::ToObject(m_clouds), game::var::MIN_LIFE, qfl::Real(1e9));
        qfl::Set(qfl::ToObject(m_clouds), game::var::MAX_LIFE, qfl::Real(1e9));
        Code_Function_Find("draw_circle_color", &m_circle);
        Code_Function_Find("surface_set_target", &m_setTarget);
        Code_Function_Find("surface_reset_target", &m_resetTarget);
        Code_Function_Find("draw_clear_alpha", &m_clear);
        Code_Function_Find("draw_surface_ext", &m_drawSurface);
    }
    bool Ready() const { return Started(); }

    // Every message through the three managers, as the play state hands them on.
    void Dispatch(const std::vector<RValue>& messages)
    {
        auto& f = *m_frame;
        const RValue ingame = qfl::Global(game::glob::ingameMusicManager);
        const RValue sfx = qfl::Global(game::glob::sfxManager);
        for (const RValue& message : messages)
        {
            f.CallMember(ingame, game::var::OnEvent, message);
            f.CallMember(sfx, game::var::OnEvent, message);
            f.CallMember(m_fx, game::var::OnEvent, message);
        }
    }
    // Every message handed on three times as above, to states of three classes whose static OnEvent
    // is empty: what the calling layer's hand-offs cost with nothing done in them.
    void DispatchToEmpty(const std::vector<RValue>& messages)
    {
        auto& f = *m_frame;
        for (const RValue& message : messages)
        {
            f.CallMember(m_empty[0], game::var::OnEvent, message);
            f.CallMember(m_empty[1], game::var::OnEvent, message);
            f.CallMember(m_empty[2], game::var::OnEvent, message);
        }
    }
    // Only the first read every manager's entry makes, each message's own id cell found at the
    // name's bucket, summed: what reading the 10,000 structs costs without a call or a switch.
    double ReadIds(const std::vector<RValue>& messages) const
    {
        double sum = 0;
        for (const RValue& message : messages)
            if (const RValue* evt = qfl::OwnCellAtBucket(message, game::var::evt)) sum += evt->val;
        return sum;
    }
    // The same ids through a C++ switch; a listed id calls the counter as the game's code calls a
    // built-in.
    void Switch(int32_t counter)
    {
        RValue args[4] = {qfl::Real(0), qfl::Real(500), qfl::Bool(false), qfl::Real(0.7)};
        for (const int id : m_ids)
        {
            switch (id)
            {
                case 15:
                case 29:
                case 33:
                case 34:
                case 37:
                case 41:
                case 45:
                case 53:
                {
                    RValue result;
                    Code_Function_Call(counter, &result, g_pGlobal, g_pGlobal, 4, args);
                    break;
                }
                default:
                    break;
            }
        }
    }
    const std::vector<RValue>& Unlisted() const { return m_unlisted; }
    std::vector<RValue> All() const
    {
        std::vector<RValue> all;
        for (size_t i = 0; i < m_listed.size(); ++i)
        {
            all.push_back(m_listed[i]);
            all.push_back(m_unlisted[i]);
        }
        return all;
    }

    void CloudFrame()
    {
        auto& f = *m_frame;
        qfl::SetGlobal(game::glob::dt, qfl::Real(1.0 / 60));
        qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
        f.CallMember(m_clouds, game::var::Update);
        f.CallMember(m_clouds, game::var::Draw, qfl::Real(0x3997F2));
    }
    // The band and the 500 puffs drawn straight into the renderer's surface, then the surface.
    void DirectCircles()
    {
        const RValue surface = qfl::Get(qfl::ToObject(m_clouds), game::var::surface);
        RValue result;
        RValue target = surface;
        Code_Function_Call(m_setTarget, &result, g_pGlobal, g_pGlobal, 1, &target);
        RValue clear[2] = {qfl::Real(0), qfl::Real(0)};
        Code_Function_Call(m_clear, &result, g_pGlobal, g_pGlobal, 2, clear);
        for (int i = 0; i < 515; ++i)
        {
            RValue circle[6] = {qfl::Real(i < 15 ? 10 * i : (i - 15) % 140),
                                qfl::Real(i < 15 ? 0 : (i - 15) % 80),
                                qfl::Real(i < 15 ? 10 : 5),
                                qfl::Real(0x3997F2),
                                qfl::Real(0x3997F2),
                                qfl::Bool(false)};
            Code_Function_Call(m_circle, &result, g_pGlobal, g_pGlobal, 6, circle);
        }
        Code_Function_Call(m_resetTarget, &result, g_pGlobal, g_pGlobal, 0, nullptr);
        RValue draw[8] = {surface,      qfl::Real(0), qfl::Real(0),        qfl::Real(3),
                          qfl::Real(3), qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1)};
        Code_Function_Call(m_drawSurface, &result, g_pGlobal, g_pGlobal, 8, draw);
    }

  private:
    RValue KeepValue(const RValue& value)
    {
        RValue copy = value;
        if (QFLObject* object = RValue_ToObject(&copy)) Keep(object);
        return value;
    }

    RValue m_fx, m_clouds;
    RValue m_empty[3];
    std::vector<RValue> m_listed, m_unlisted;
    std::vector<int> m_ids;
    int32_t m_circle = -1, m_setTarget = -1, m_resetTarget = -1, m_clear = -1, m_drawSurface = -1;
};

SoundGame* g_game = nullptr;
double g_unlistedAllocations = -1;
int64_t g_gamePlays = 0, g_switchPlays = 0;

// audio_play_sound counting only, for as long as it lives.
class SoundBenchCounter
{
  public:
    SoundBenchCounter()
    {
        int32_t id = -1;
        Code_Function_Find("audio_play_sound", &id);
        Code_Function_GetEntry(id, nullptr, &m_original, nullptr);
        Code_Function_Replace("audio_play_sound", SoundBenchCountPlay);
        m_id = id;
    }
    ~SoundBenchCounter() { Code_Function_Replace("audio_play_sound", m_original); }
    int32_t Id() const { return m_id; }

  private:
    BuiltinFunction m_original = nullptr;
    int32_t m_id = -1;
};

void BM_SoundMessages(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    SoundBenchCounter counter;
    const std::vector<RValue> all = g_game->All();
    g_game->Dispatch(all);
    const int64_t before = MemoryManager::AllocationCount();
    g_game->Dispatch(g_game->Unlisted());
    g_unlistedAllocations = static_cast<double>(MemoryManager::AllocationCount() - before) /
                            static_cast<double>(g_game->Unlisted().size());
    SoundBenchPlays() = 0;
    for (auto _ : state)
        g_game->Dispatch(all);
    g_gamePlays = SoundBenchPlays() / static_cast<int64_t>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSoundMessages);
}
BENCHMARK(BM_SoundMessages)->Unit(benchmark::kMillisecond);

// The same path over the first 16 messages (8 listed, 8 unlisted) 625 times: the messages stay in
// the cache, which shows what of the path above is the reading of 10,000 structs from memory.
void BM_SoundMessagesCached(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    SoundBenchCounter counter;
    const std::vector<RValue> all = g_game->All();
    std::vector<RValue> cached;
    for (int round = 0; round < kSoundMessages / 16; ++round)
        cached.insert(cached.end(), all.begin(), all.begin() + 16);
    g_game->Dispatch(cached);
    for (auto _ : state)
        g_game->Dispatch(cached);
    state.SetItemsProcessed(state.iterations() * kSoundMessages);
}
BENCHMARK(BM_SoundMessagesCached)->Unit(benchmark::kMillisecond);

// The calling layer's floor of the path above: the same 10,000 messages handed to the empty static
// OnEvent of three classes.
void BM_SoundHandOffs(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const std::vector<RValue> all = g_game->All();
    g_game->DispatchToEmpty(all);
    for (auto _ : state)
        g_game->DispatchToEmpty(all);
    state.SetItemsProcessed(state.iterations() * kSoundMessages);
}
BENCHMARK(BM_SoundHandOffs)->Unit(benchmark::kMillisecond);

// The floor of the path above: the id of each of the same 10,000 messages read as the managers'
// entries read it, with nothing called.
void BM_SoundReadIds(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const std::vector<RValue> all = g_game->All();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_game->ReadIds(all));
    state.SetItemsProcessed(state.iterations() * kSoundMessages);
}
BENCHMARK(BM_SoundReadIds)->Unit(benchmark::kMillisecond);

void BM_SoundSwitch(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    SoundBenchCounter counter;
    SoundBenchPlays() = 0;
    for (auto _ : state)
        g_game->Switch(counter.Id());
    g_switchPlays = SoundBenchPlays() / static_cast<int64_t>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSoundMessages);
}
BENCHMARK(BM_SoundSwitch)->Unit(benchmark::kMillisecond);

// Under callgrind (started with --collect-atstart=no): three rounds of the 10,000 messages through
// the managers and three through the switch, each side dumped as a part of its own whose Ir total
// over 30,000 is one message's instructions.
void BM_SoundMessageCounts(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    SoundBenchCounter counter;
    const std::vector<RValue> all = g_game->All();
    for (auto _ : state)
    {
        Bench_CollectInstructions("sound-managers", 3, [&] { g_game->Dispatch(all); });
        Bench_CollectInstructions("sound-switch", 3, [&] { g_game->Switch(counter.Id()); });
    }
}
BENCHMARK(BM_SoundMessageCounts)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CloudFrame(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        g_game->CloudFrame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CloudFrame)->Unit(benchmark::kMicrosecond);

void BM_CloudCircles(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        g_game->DirectCircles();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CloudCircles)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const double managers = reporter.NsPerItem("BM_SoundMessages");
    const double plain = reporter.NsPerItem("BM_SoundSwitch");
    std::printf(
        "\nThe play state's message path (10,000 messages, half listed), three managers against a C++ "
        "switch (aim: ratio at most 3, no allocation for an unlisted message):\n");
    std::printf("  managers %.1f ns, switch %.1f ns per message, ratio %.2f; plays per round %lld and %lld; "
                "allocations per unlisted message %.2f\n",
                managers, plain, plain > 0 ? managers / plain : 0, static_cast<long long>(g_gamePlays),
                static_cast<long long>(g_switchPlays), g_unlistedAllocations);
    const double cached = reporter.NsPerItem("BM_SoundMessagesCached");
    std::printf("  the same path over 16 messages kept in the cache: %.1f ns per message, ratio %.2f\n", cached,
                plain > 0 ? cached / plain : 0);
    const double handOffs = reporter.NsPerItem("BM_SoundHandOffs");
    std::printf(
        "  the same messages handed to three classes' empty OnEvent: %.1f ns per message, ratio %.2f\n",
        handOffs, plain > 0 ? handOffs / plain : 0);
    const double ids = reporter.NsPerItem("BM_SoundReadIds");
    std::printf("  the id of each message read alone, nothing called: %.1f ns per message, ratio %.2f\n", ids,
                plain > 0 ? ids / plain : 0);
    const double clouds = reporter.NsPerItem("BM_CloudFrame") / 1000;
    const double circles = reporter.NsPerItem("BM_CloudCircles") / 1000;
    std::printf(
        "Clouds with 500 puffs alive, Update and Draw against the 515 circles drawn directly (aim: ratio at "
        "most 1.3):\n  renderer %.1f us, direct %.1f us, ratio %.2f\n",
        clouds, circles, circles > 0 ? clouds / circles : 0);
    return 0;
}
