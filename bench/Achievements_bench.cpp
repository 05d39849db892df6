// The achievements on the bus: 1,000 bus messages in the play state's mix (beats 55 and 56, landings
// over rotodiscs 11, one game start 26 and one game over 62) through the leaderboard object's OnEvent
// with its 28 achievement conditions live (none fulfilled, the player signed out so that nothing is
// submitted), beside a plain C++ loop that calls the same 28 condition bodies over the same messages
// and keeps each one's highest progress and queued flag in C++ arrays. The game is the generated
// bundle started in this process, headless on EGL's surfaceless platform and on the test clock.
// Prints µs per message of both, their ratio and the tracked allocations per message of OnEvent
// once warm (aim: ratio at most 2, no allocation).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int kMessages = 1000, kAchievements = 28;

void SignedOut(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(false);
}

// The game with its leaderboard object, a signed-out manager and the messages made once.
class AchievementsGame : public BenchGame
{
  public:
    AchievementsGame() : BenchGame(4)
    {
        if (!Started()) return;
        int32_t id = -1;
        if (!Code_Function_Find("bench_signed_out", &id)) Code_Function_Add("bench_signed_out", SignedOut, 0);
        Code_Function_Find("bench_signed_out", &id);
        RValue manager = m_frame->New(game::cls::ILeaderboardManager);
        QFLObject* managerObject = Keep(qfl::ToObject(manager));
        qfl::Set(managerObject, game::var::IsUserAutheticated, qfl::Real(id));
        qfl::SetGlobal(game::glob::leaderboard, manager);
        const RValue instance =
            m_frame->Call(game::fn::instance_find, game::obj::o_Leaderboard.Ref(), qfl::Real(0));
        m_object = qfl::ToObject(instance);
        if (m_object == nullptr) return;
        const RValue profiles =
            qfl::Get(qfl::Get(m_object, game::var::mAchievementTracker), game::var::mAchievements);
        for (int k = 0; k < kAchievements; ++k)
            m_conditions.push_back(
                qfl::Get(m_frame->Call(game::fn::array_get, profiles, qfl::Real(k)), game::var::OnEvent));
        for (int i = 0; i < kMessages; ++i)
            m_messages.push_back(Keep(qfl::ToObject(Message(i))));
        m_ready = m_conditions.size() == kAchievements;
    }

    bool Ready() const { return m_ready; }

    // The object's bus handler over every message.
    void OnEvents()
    {
        for (QFLObject* message : m_messages)
        {
            RValue ignored;
            qfl::CallMember(m_object, game::var::OnEvent, g_pGlobal, &ignored, qfl::Object(message));
        }
    }
    // The same condition bodies from a C++ loop, with the tracker's bookkeeping in C++ arrays.
    void Direct()
    {
        for (QFLObject* message : m_messages)
        {
            const RValue value = qfl::Object(message);
            for (int k = 0; k < kAchievements; ++k)
            {
                if (m_fulfilled[k]) continue;
                RValue progress;
                qfl::CallMethod(m_conditions[k], m_object, g_pGlobal, &progress, value);
                const double p = RValue_ToReal(&progress);
                if (p > 0)
                {
                    m_percent[k] = p > m_percent[k] ? p : m_percent[k];
                    m_queued[k] = true;
                }
            }
        }
    }
    int Queued() const
    {
        int n = 0;
        for (bool queued : m_queued)
            n += queued ? 1 : 0;
        return n;
    }

  private:
    // Message i of the mix: a game start first and a game over last; a landing over three rotodiscs
    // every fifth, beats between.
    RValue Message(int i)
    {
        RValue parameters = qfl::Real(-4);
        double evt = i % 2 == 1 ? 55 : 56;
        auto fields = [&](std::initializer_list<std::pair<const qfl::MemberName*, RValue>> members)
        {
            RValue made;
            QFLObject* object = RValue_NewStruct(&made);
            Struct_InitPlain(object);
            for (const auto& [member, value] : members)
                qfl::Set(object, *member, value);
            return made;
        };
        if (i == 0)
        {
            evt = 26;
            parameters = fields({{&game::var::charIndex, qfl::Real(3)},
                                 {&game::var::rotodiscIndex, qfl::Real(5)},
                                 {&game::var::bgIndex, qfl::Real(7)}});
        }
        else if (i == kMessages - 1)
        {
            evt = 62;
            parameters = fields({{&game::var::gameScore, qfl::Real(10)}, {&game::var::mode, qfl::Real(0)}});
        }
        else if (i % 5 == 0)
        {
            evt = 11;
            const RValue jumped = m_frame->Call(game::fn::array_create, qfl::Real(3), qfl::Real(0));
            parameters = fields({{&game::var::array, jumped}, {&game::var::hypeMode, qfl::Bool(false)}});
        }
        return m_frame->New(game::cls::Message, qfl::Real(evt), parameters);
    }

    QFLObject* m_object = nullptr;
    std::vector<RValue> m_conditions;
    std::vector<QFLObject*> m_messages;
    std::array<double, kAchievements> m_percent{};
    std::array<bool, kAchievements> m_queued{};
    std::array<bool, kAchievements> m_fulfilled{};
    bool m_ready = false;
};

AchievementsGame* g_game = nullptr;
double g_allocationsPerMessage = -1;

void BM_OnEvent(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    g_game->OnEvents(); // warm: the queue holds what the mix completes
    const int64_t before = MemoryManager::AllocationCount();
    for (auto _ : state)
        g_game->OnEvents();
    g_allocationsPerMessage = static_cast<double>(MemoryManager::AllocationCount() - before) /
                              static_cast<double>(state.iterations() * kMessages);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_OnEvent)->Unit(benchmark::kMicrosecond);

void BM_DirectLoop(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        g_game->Direct();
    if (g_game->Queued() == 0) state.SkipWithError("the mix completes no achievement");
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DirectLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const double onEvent = reporter.NsPerItem("BM_OnEvent");
    const double direct = reporter.NsPerItem("BM_DirectLoop");
    std::printf(
        "\n%d bus messages (55, 56, 11, one 26 and one 62) through the leaderboard object's OnEvent with "
        "%d live conditions, against the same condition bodies from a C++ loop (aim: ratio at most 2, no "
        "allocation):\n",
        kMessages, kAchievements);
    std::printf("  OnEvent %.3f us per message; loop %.3f us; ratio %.2f; allocations per message %.3f\n",
                onEvent / 1000, direct / 1000, direct > 0 ? onEvent / direct : 0, g_allocationsPerMessage);
    return 0;
}
