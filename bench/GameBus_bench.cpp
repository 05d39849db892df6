// The game's message bus: 1,000 messages posted with trigger_event and delivered in one frame by the
// game manager to 4 listener instances and down a 4-deep state stack (three non-blocking states over
// a blocking one) whose states each forward the message to 2 managers, beside a C++ loop that makes
// the same OnEvent calls (the listeners' and the states', which call the managers) over a std::deque
// of the same messages. The game is the generated bundle started in this process, headless on EGL's
// surfaceless platform and on the test clock. Prints µs per message of the bus (the frame less an
// empty frame) and of the loop, and their ratio (aim: at most 2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"

namespace
{
constexpr int kMessages = 1000, kListeners = 4, kStates = 4, kManagersPerState = 2;
constexpr int32_t kListenerObject = 100;
constexpr double kEvent = 10;

// What the OnEvent calls did, so that the work cannot be skipped.
struct Heard
{
    int64_t listeners = 0, states = 0, managers = 0;
    double evtSum = 0;
};
Heard g_heard;
std::vector<QFLObject*> g_managers; // two per state, in the state's order

// A listener's or a manager's OnEvent: counts the call and reads the message's number.
template <int64_t Heard::*Count>
void CountOnEvent(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    ++(g_heard.*Count);
    if (argc > 0)
    {
        RValue evt = qfl::Get(args[0], game::var::evt);
        g_heard.evtSum += RValue_ToReal(&evt);
    }
}
// A state's OnEvent: the managers' OnEvent with the same message (as every state forwards the
// messages that the sound and music managers need).
void StateOnEvent(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    ++g_heard.states;
    RValue number = qfl::Get(self, game::var::mName);
    const int32_t index = RValue_ToInt32(&number);
    for (int m = 0; m < kManagersPerState && argc > 0; ++m)
    {
        RValue ignored;
        qfl::CallMember(g_managers[index * kManagersPerState + m], game::var::OnEvent, self, &ignored,
                        args[0]);
    }
}

RValue BuiltinId(const char* name)
{
    int32_t id = -1;
    Code_Function_Find(name, &id);
    return RValue::MakeReal(id);
}

// The game, started through the game view's ticks, with its listeners, states and managers.
class BusGame : public BenchGame
{
  public:
    BusGame() : BenchGame(4, ListenerAssets())
    {
        if (!Started()) return;
        int32_t id = -1;
        if (!Code_Function_Find("bench_listener_OnEvent", &id))
        {
            Code_Function_Add("bench_listener_OnEvent", CountOnEvent<&Heard::listeners>, 1);
            Code_Function_Add("bench_manager_OnEvent", CountOnEvent<&Heard::managers>, 1);
            Code_Function_Add("bench_state_OnEvent", StateOnEvent, 1);
        }
        for (int l = 0; l < kListeners; ++l)
        {
            RValue listenerId = m_frame->Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                              qfl::Real(kListenerObject));
            QFLObject* instance = qfl::ToObject(listenerId);
            qfl::Set(instance, game::var::OnEvent, BuiltinId("bench_listener_OnEvent"));
            m_frame->Call(game::qfl_Script_message_bus_subscribe, listenerId);
            m_listeners.push_back(instance);
        }
        for (int m = 0; m < kStates * kManagersPerState; ++m)
        {
            RValue manager;
            QFLObject* object = RValue_NewStruct(&manager);
            qfl::Set(object, game::var::OnEvent, BuiltinId("bench_manager_OnEvent"));
            g_managers.push_back(Keep(object));
        }
        // Pushed bottom first: the bottom state blocks, so delivery stops after the fourth state.
        for (int s = 0; s < kStates; ++s)
        {
            RValue state = m_frame->New(game::cls::GameState);
            QFLObject* object = Keep(RValue_ToObject(&state));
            qfl::Set(object, game::var::mName, qfl::Real(s));
            qfl::Set(object, game::var::mBlocking, qfl::Bool(s == 0));
            qfl::Set(object, game::var::OnEvent, BuiltinId("bench_state_OnEvent"));
            m_frame->CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
            m_states.insert(m_states.begin(), object); // top first
        }
        Frames(2);
        m_ready = true;
    }
    ~BusGame() { g_managers.clear(); }

    bool Ready() const { return m_ready; }
    void Post(int n)
    {
        for (int i = 0; i < n; ++i)
            m_frame->Call(game::qfl_Script_trigger_event, qfl::Real(kEvent), qfl::Undefined());
    }
    // The loop: the same messages in a std::deque, each given to the listeners' and the states'
    // OnEvent in the bus's order.
    void Direct(std::deque<RValue>* queue, int n)
    {
        for (int i = 0; i < n; ++i)
            queue->push_back(m_frame->New(game::cls::Message, qfl::Real(kEvent), qfl::Undefined()));
        while (!queue->empty())
        {
            const RValue message = queue->front();
            queue->pop_front();
            for (QFLObject* listener : m_listeners)
                m_frame->CallMember(listener, game::var::OnEvent, message);
            for (QFLObject* state : m_states)
                m_frame->CallMember(state, game::var::OnEvent, message);
        }
    }

  private:
    // The bundle's extra object: the listeners' (invisible, persistent).
    static content::TestAssets ListenerAssets()
    {
        content::TestAssets extra;
        datafile::ObjectEntry listener;
        listener.name = "o_BenchListener";
        listener.visible = 0;
        listener.persistent = 1;
        extra.objects.emplace_back(kListenerObject, listener);
        return extra;
    }

    std::vector<QFLObject*> m_listeners, m_states;
    bool m_ready = false;
};

BusGame* g_game = nullptr;

// A frame with 1,000 messages posted before it.
void BM_BusFrame(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const Heard before = g_heard;
    int64_t frames = 0;
    for (auto _ : state)
    {
        g_game->Post(kMessages);
        g_game->Frames(1);
        ++frames;
    }
    const int64_t expected = frames * kMessages;
    if (g_heard.listeners - before.listeners != expected * kListeners ||
        g_heard.states - before.states != expected * kStates ||
        g_heard.managers - before.managers != expected * kStates * kManagersPerState)
        state.SkipWithError("the bus did not deliver every message to every listener and state");
    state.SetItemsProcessed(expected);
}
BENCHMARK(BM_BusFrame)->Unit(benchmark::kMicrosecond);

// The same frame with no messages: what the frame costs besides the bus's deliveries.
void BM_EmptyFrame(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        g_game->Frames(1);
    // Counted as 1,000 items so that its time per item is the share of each message in a frame.
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// The loop over a std::deque; an untimed frame after each round lets the collector free the
// messages.
void BM_DirectLoop(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    std::deque<RValue> queue;
    for (auto _ : state)
    {
        g_game->Direct(&queue, kMessages);
        state.PauseTiming();
        g_game->Frames(1);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(g_heard);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DirectLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const double bus = reporter.NsPerItem("BM_BusFrame");
    const double empty = reporter.NsPerItem("BM_EmptyFrame");
    const double direct = reporter.NsPerItem("BM_DirectLoop");
    const double net = bus - empty;
    std::printf(
        "\n%d messages in one frame to %d listeners and a %d-deep stack forwarding to %d managers "
        "each, against a C++ loop of the same OnEvent calls over a std::deque (aim: ratio at most 2):\n",
        kMessages, kListeners, kStates, kManagersPerState);
    std::printf("  bus %.3f us per message (frame %.3f less empty frame %.3f); loop %.3f us; ratio %.2f\n",
                net / 1000, bus / 1000, empty / 1000, direct / 1000, direct > 0 ? net / direct : 0);
    return 0;
}
