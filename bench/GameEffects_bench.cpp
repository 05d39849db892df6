// A busy frame of the effect layer, with the pools of a classic round at their start sizes: 20
// after-images, 15 bursts, 12 generic particles around the player, a jump dust and two landing
// clouds live (stepped, the particles following the player), and 20 bus messages through the effect
// manager that hand out 20 effects, which are then parked again. Beside it the same frame with the
// pools' Spawn scan replaced by a direct reuse of a parked instance (a free list kept in C++, with
// the same activation and Start). The game is the generated bundle started in this process,
// headless on EGL's surfaceless platform and on the test clock. Prints µs per frame of both, the
// ratio (aim: at most 1.5) and the instances created after warm-up (aim: 0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "BenchGame.h"
#include "Game.h"
#include "Instance/Instance.h"

namespace
{
constexpr int32_t kEffectsBenchRoom = 20;
constexpr int kEffectsMessages = 20;

content::TestAssets BenchEffectsAssets()
{
    content::TestAssets assets;
    assets.rooms.emplace_back(kEffectsBenchRoom, content::TestRoom("rm_bench_effects", 256, 256));
    return assets;
}

// The parked instances of each pooled object for the direct form, taken and given back in C++.
std::map<int32_t, std::vector<Instance*>>& BenchEffectsFree()
{
    static std::map<int32_t, std::vector<Instance*>> parked;
    return parked;
}

// Spawn of the direct form: the last parked instance of the pool's object, activated and started.
void BenchEffectsDirectSpawn(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    RValue type = qfl::Get(self, game::var::mType);
    std::vector<Instance*>& parked = BenchEffectsFree()[RValue_ToInt32(&type)];
    if (parked.empty())
    {
        *result = qfl::Real(-4);
        return;
    }
    Instance* instance = parked.back();
    parked.pop_back();
    RValue id = qfl::Real(instance->m_id);
    RValue ignored;
    static int32_t activate = -1;
    if (activate < 0) Code_Function_Find("instance_activate_object", &activate);
    Code_Function_Call(activate, &ignored, self, self, 1, &id);
    qfl::CallMember(instance, game::var::Start, instance, &ignored);
    *result = id;
}

class EffectsGame : public BenchGame
{
  public:
    EffectsGame() : BenchGame(5, BenchEffectsAssets())
    {
        if (!Started()) return;
        EnterRoom(kEffectsBenchRoom);
        auto& f = *m_frame;
        f.Call(game::qfl_Script_init_pools, qfl::Real(0));
        m_player = qfl::ToObject(Create(70, 190, game::obj::o_Player));
        m_manager = KeepValue(f.New(game::cls::FXManager));
        // The live effects.
        for (int i = 0; i < 20; ++i)
            m_live.push_back(Spawn(game::obj::o_TrailFx));
        for (int i = 0; i < 15; ++i)
            m_live.push_back(Spawn(game::obj::o_BurstFx));
        for (const int32_t particle : {game::obj::o_GenericFx.index, game::obj::o_GenericBgFx.index})
            for (int i = 0; i < 6; ++i)
            {
                const RValue p = Spawn(particle);
                qfl::Set(qfl::ToObject(p), game::var::mAnchor, qfl::GetBuiltin(m_player, game::builtin::id));
                m_live.push_back(p);
            }
        m_live.push_back(Spawn(game::obj::o_JumpFx));
        m_live.push_back(Spawn(game::obj::o_LandFx));
        m_live.push_back(Spawn(game::obj::o_LandFx));
        for (const RValue& live : m_live)
            qfl::SetBuiltin(qfl::ToObject(live), game::builtin::image_speed, qfl::Real(0));
        // The messages: jump dust, run dust, disc sparks and pickup sparkles, five of each.
        const double ids[] = {8, 9, 20, 18};
        for (int i = 0; i < kEffectsMessages; ++i)
        {
            RValue payload;
            QFLObject* p = RValue_NewStruct(&payload);
            qfl::Set(p, game::var::x, qfl::Real(20 + i));
            qfl::Set(p, game::var::y, qfl::Real(100));
            qfl::Set(p, game::var::facing, qfl::Real(1));
            qfl::Set(p, game::var::angle, qfl::Real(45));
            const RValue message = KeepValue(f.New(game::cls::Message));
            qfl::Set(qfl::ToObject(message), game::var::evt, qfl::Real(ids[i % 4]));
            qfl::Set(qfl::ToObject(message), game::var::parameters, payload);
            m_messages.push_back(message);
        }
        int32_t id = -1;
        if (!Code_Function_Find("bench_fx_direct_spawn", &id))
            Code_Function_Add("bench_fx_direct_spawn", BenchEffectsDirectSpawn, 0);
    }
    bool Ready() const { return Started() && m_player != nullptr; }

    // One frame: the live effects stepped, the messages dispatched, their effects parked; returns
    // the number parked.
    int32_t Frame(bool direct)
    {
        auto& f = *m_frame;
        QFLObject* self = g_pGlobal;
        QFLObject* other = g_pGlobal;
        // The after-images fade on dt: at 0 they stay live while their colour flickers on.
        qfl::SetGlobal(game::glob::dt, qfl::Real(0));
        for (qfl::With with(self, other, game::obj::o_TrailFx.Ref()); with.Next();)
            game::qfl_Object_o_TrailFx_Step_0(self, other);
        qfl::SetGlobal(game::glob::dt, qfl::Real(1.0 / 60));
        for (qfl::With with(self, other, game::obj::o_GenericFx.Ref()); with.Next();)
            game::qfl_Object_o_GenericFx_Step_2(self, other);
        for (qfl::With with(self, other, game::obj::o_GenericBgFx.Ref()); with.Next();)
            game::qfl_Object_o_GenericBgFx_Step_2(self, other);
        for (const RValue& message : m_messages)
            f.CallMember(m_manager, game::var::OnEvent, message);
        // The parks: every handed-out effect of the messages' objects (the live jump dust stays).
        int32_t parked = 0;
        const RValue keep = qfl::GetBuiltin(qfl::ToObject(m_live[m_live.size() - 3]), game::builtin::id);
        for (const int32_t object : {game::obj::o_JumpFx.index, game::obj::o_RunFx.index,
                                     game::obj::o_RotoFx.index, game::obj::o_CollectibleFx2.index})
        {
            m_parking.clear();
            for (qfl::With with(self, other, qfl::Real(object)); with.Next();)
                if (!qfl::Equal(qfl::GetBuiltin(self, game::builtin::id), keep))
                    m_parking.push_back(static_cast<Instance*>(self));
            parked += static_cast<int32_t>(m_parking.size());
            for (Instance* instance : m_parking)
            {
                f.Call(game::fn::instance_deactivate_object, qfl::Real(instance->m_id));
                if (direct) BenchEffectsFree()[object].push_back(instance);
            }
        }
        return parked;
    }

    // The pools' Spawn replaced by the direct reuse (their parked instances on the free lists), or
    // their own again.
    void UseDirectSpawn(bool direct)
    {
        auto& f = *m_frame;
        const RValue pools = qfl::Global(game::glob::pools);
        BenchEffectsFree().clear();
        for (const int32_t object : {game::obj::o_JumpFx.index, game::obj::o_RunFx.index,
                                     game::obj::o_RotoFx.index, game::obj::o_CollectibleFx2.index})
        {
            const RValue pool = f.Call(game::fn::ds_map_find_value, pools, qfl::Real(object));
            QFLObject* p = qfl::ToObject(pool);
            if (!direct)
            {
                if (m_ownSpawn.count(object) != 0) qfl::Set(p, game::var::Spawn, m_ownSpawn[object]);
                continue;
            }
            if (m_ownSpawn.count(object) == 0) m_ownSpawn[object] = qfl::Get(p, game::var::Spawn);
            qfl::Set(p, game::var::Spawn, qfl::Real(BenchGameBuiltinId("bench_fx_direct_spawn")));
            const RValue elements = qfl::Get(p, game::var::mPool);
            const int32_t n = RValue_ToInt32(&static_cast<const RValue&>(qfl::Get(p, game::var::mPoolSize)));
            for (int32_t i = 0; i < n; ++i)
            {
                Instance* instance = static_cast<Instance*>(
                    qfl::ToObject(f.Call(game::fn::array_get, elements, qfl::Real(i))));
                if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0)
                    BenchEffectsFree()[object].push_back(instance);
            }
        }
    }

    // The instances the pools hold, all together (a pool grows only by creating instances).
    int32_t PooledInstances()
    {
        auto& f = *m_frame;
        const RValue pools = qfl::Global(game::glob::pools);
        int32_t total = 0;
        for (RValue key = f.Call(game::fn::ds_map_find_first, pools); !qfl::IsUndefined(key);
             key = f.Call(game::fn::ds_map_find_next, pools, key))
        {
            RValue size = qfl::Get(f.Call(game::fn::ds_map_find_value, pools, key), game::var::mPoolSize);
            total += RValue_ToInt32(&size);
        }
        return total;
    }
    int32_t HitPauses()
    {
        return RValue_ToInt32(&static_cast<const RValue&>(
            m_frame->Call(game::fn::instance_number, game::obj::o_HitPause.Ref())));
    }

  private:
    static int32_t BenchGameBuiltinId(const char* name)
    {
        int32_t id = -1;
        Code_Function_Find(name, &id);
        return id;
    }
    RValue KeepValue(const RValue& value)
    {
        RValue copy = value;
        if (QFLObject* object = RValue_ToObject(&copy)) Keep(object);
        return value;
    }
    RValue Spawn(int32_t object)
    {
        auto& f = *m_frame;
        return f.CallMember(
            f.Call(game::fn::ds_map_find_value, qfl::Global(game::glob::pools), qfl::Real(object)),
            game::var::Spawn);
    }

    QFLObject* m_player = nullptr;
    RValue m_manager;
    std::vector<RValue> m_live;
    std::vector<RValue> m_messages;
    std::vector<Instance*> m_parking;
    std::map<int32_t, RValue> m_ownSpawn; // the class's Spawn of each pool, read through its prototype
};

EffectsGame* g_game = nullptr;
int32_t g_createdScan = -1, g_createdDirect = -1;

void RunEffectsFrames(benchmark::State& state, bool direct, int32_t* created)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    g_game->UseDirectSpawn(direct);
    for (int i = 0; i < 10; ++i)
        g_game->Frame(direct);
    const int32_t before = g_game->PooledInstances();
    int32_t parked = 0;
    for (auto _ : state)
        parked = g_game->Frame(direct);
    if (parked != kEffectsMessages) state.SkipWithError("a frame did not hand out and park its 20 effects");
    *created = g_game->PooledInstances() - before + g_game->HitPauses();
    g_game->UseDirectSpawn(false);
    state.SetItemsProcessed(state.iterations());
}

void BM_EffectsFrame(benchmark::State& state)
{
    RunEffectsFrames(state, false, &g_createdScan);
}
BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMicrosecond);

void BM_EffectsFrameDirect(benchmark::State& state)
{
    RunEffectsFrames(state, true, &g_createdDirect);
}
BENCHMARK(BM_EffectsFrameDirect)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const double scan = reporter.NsPerItem("BM_EffectsFrame") / 1000;
    const double direct = reporter.NsPerItem("BM_EffectsFrameDirect") / 1000;
    std::printf("\nA busy effects frame (20 messages, 20 spawns, 20 parks, 52 live effects), pools' Spawn "
                "against direct reuse (aim: ratio at most 1.5, no instance created after warm-up):\n");
    std::printf("  Spawn %.1f us, direct %.1f us, ratio %.2f; instances created after warm-up: %d and %d\n",
                scan, direct, direct > 0 ? scan / direct : 0, g_createdScan, g_createdDirect);
    return 0;
}
