// Shared by the game benchmarks that set a game draw beside the same built-in calls issued from
// C++: the started game with its event frame, and a recorder that swaps the named built-ins for a
// shim that records each call (table index and arguments) and runs the original.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchGame.h"
#include "Code/Code_Function.h"

class BenchDrawGame : public BenchGame
{
  public:
    BenchDrawGame() : BenchGame(5) {}
    bool Ready() const { return Started(); }
    qfl::EventFrame& Frame() { return *m_frame; }
    RValue Keep(const RValue& value)
    {
        RValue copy = value;
        if (QFLObject* object = RValue_ToObject(&copy)) BenchGame::Keep(object);
        return value;
    }
};

// One recorded built-in call: its table index and its arguments.
struct BenchBuiltinCall
{
    int32_t id;
    std::vector<RValue> args;
};

// Swaps the named built-ins for a shim that records each call and runs the original.
class BenchBuiltinRecording
{
  public:
    explicit BenchBuiltinRecording(const std::vector<const char*>& names)
    {
        Active() = this;
        for (const char* name : names)
        {
            int32_t id = -1;
            if (!Code_Function_Find(name, &id)) continue;
            const char* entry = nullptr;
            BuiltinFunction original = nullptr;
            Code_Function_GetEntry(id, &entry, &original, nullptr);
            m_entries.push_back({entry, id, original});
            Code_Function_Replace(entry, Shim);
        }
    }
    ~BenchBuiltinRecording()
    {
        for (const Entry& e : m_entries)
            Code_Function_Replace(e.name, e.original);
        Active() = nullptr;
    }
    std::vector<BenchBuiltinCall> calls;

  private:
    struct Entry
    {
        const char* name;
        int32_t id;
        BuiltinFunction original;
    };
    static BenchBuiltinRecording*& Active()
    {
        static BenchBuiltinRecording* active = nullptr;
        return active;
    }
    static void Shim(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
    {
        BenchBuiltinRecording* r = Active();
        const char* running = Code_Function_GetName(g_pCurrentBuiltin);
        for (const Entry& e : r->m_entries)
            if (std::strcmp(e.name, running) == 0)
            {
                r->calls.push_back({e.id, std::vector<RValue>(args, args + argc)});
                e.original(result, self, other, argc, args);
                return;
            }
    }
    std::vector<Entry> m_entries;
};


// The built-in calls of one `Draw` of `element`, recorded once, issued again from C++ on every
// iteration: the peer a game draw is set beside.
inline void BenchReplayDrawCalls(benchmark::State& state, BenchDrawGame& game, const RValue& element,
                                 const std::vector<const char*>& builtins, const qfl::MemberName& draw)
{
    if (!game.Ready()) return state.SkipWithError("the game did not start");
    std::vector<BenchBuiltinCall> calls;
    {
        BenchBuiltinRecording recording(builtins);
        game.Frame().CallMember(element, draw);
        calls = recording.calls;
    }
    for (auto _ : state)
        for (BenchBuiltinCall& call : calls)
        {
            RValue result;
            Code_Function_Call(call.id, &result, g_pGlobal, g_pGlobal, static_cast<int32_t>(call.args.size()),
                               call.args.data());
        }
    state.counters["calls"] = static_cast<double>(calls.size());
    state.SetItemsProcessed(state.iterations());
}
