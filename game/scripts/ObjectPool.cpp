// scripts/ObjectPool: pools of instances of one object, created once, parked deactivated at
// (-1000, -1000) and handed out by Spawn; the global map `pools` of the play states' pools, built
// by init_pools for a game mode and released by destroy_pools.
#include "../Game.h"

namespace
{
// Creates and parks the elements at indices from..to-1 of a pool's array.
void ObjectPool_Fill(const qfl::Frame& frame, QFLObject* pool, const RValue& from, const RValue& to)
{
    const RValue type = qfl::Get(pool, game::var::mType);
    for (RValue i = from; qfl::Less(i, to); i += 1)
    {
        const RValue made =
            frame.Call(game::qfl_Script_instance_create, qfl::Real(-1000), qfl::Real(-1000), type);
        frame.Call(game::fn::array_set, qfl::Get(pool, game::var::mPool), i, made);
        frame.Call(game::fn::instance_deactivate_object, made);
    }
}

// Activates a parked element, runs its Start and gives it back.
RValue ObjectPool_HandOut(const qfl::Frame& frame, const RValue& element)
{
    frame.Call(game::fn::instance_activate_object, element);
    frame.CallMember(element, game::var::Start);
    return element;
}

struct PoolRow
{
    int32_t object;
    int32_t size;
};
// The pools of every mode, then those of each mode (a row for an object already pooled replaces
// its pool in the map).
constexpr PoolRow kCommonPools[] = {
    {game::obj::o_JumpedOverFx, 5},
    {game::obj::o_RunFx, 5},
    {game::obj::o_DoubleJumpFx, 2},
    {game::obj::o_JumpFx, 10},
    {game::obj::o_BurstFx, 15},
    {game::obj::o_LandFx, 5},
    {game::obj::o_RotoFx, 10},
    {game::obj::o_RotoTrail, 50},
    {game::obj::o_TrailFx, 20},
    {game::obj::o_DoriziRazazParticles, 10},
    {game::obj::o_GenericFx, 6},
    {game::obj::o_GenericBgFx, 6},
    {game::obj::o_SpawnCollectibleFx, 10},
    {game::obj::o_CollectibleFx2, 10},
    {game::obj::o_CollectibleFx3, 10},
    {game::obj::o_TimeCollectibleTrail, 10},
};
constexpr PoolRow kClassicPools[] = {
    {game::obj::o_CollectibleFx1, 10},
    {game::obj::o_Roto, 20},
    {game::obj::o_TimeCollectible, 10},
    {game::obj::o_TimeCollectibleTrail, 15},
};
constexpr PoolRow kPhantomPools[] = {
    {game::obj::o_CollectibleFx1, 10},
    {game::obj::o_Roto, 20},
    {game::obj::o_PhantomPlayerFx, 2},
    {game::obj::o_TimeCollectible, 15},
};
constexpr PoolRow kBarragePools[] = {
    {game::obj::o_BarrageCollectibleFx1, 2},
    {game::obj::o_BarrageRoto, 20},
    {game::obj::o_CornerRoto, 3},
    {game::obj::o_RotoRedTrail, 40},
    {game::obj::o_BarrageCollectible, 15},
    {game::obj::o_HypeModeActivateFx, 1},
    {game::obj::o_HypeModeActivateOrb, 12},
    {game::obj::o_DestroyedRotodisc, 10},
    {game::obj::o_SmokeFx, 50},
};

template <size_t N> void ObjectPool_AddRows(const qfl::Frame& frame, const PoolRow (&rows)[N])
{
    for (const PoolRow& row : rows)
    {
        const RValue object = game::Asset<game::AssetKind::Object>{row.object}.Ref();
        const RValue pool = frame.New(game::cls::ObjectPool, object, qfl::Real(row.size));
        frame.Call(game::fn::ds_map_set, qfl::Global(game::glob::pools), object, pool);
    }
}
} // namespace

// function ObjectPool(_type, _size) constructor {
//     mType = _type;
//     mPoolSize = _size;
//     mPool = array_create(mPoolSize);
//     for (var i = 0; i < mPoolSize; i++) {
//         mPool[i] = instance_create(-1000, -1000, mType);
//         instance_deactivate_object(mPool[i]);
//     }
//     static Spawn = function() { ... };
// }
RValue* game::qfl_Script_ObjectPool(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ObjectPool, self, other, result, argc, args);
    cls::ObjectPool.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mType, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mPoolSize, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mPool, frame.Call(fn::array_create, qfl::Get(self, var::mPoolSize)));
    frame.Line();
    ObjectPool_Fill(frame, self, qfl::Real(0), qfl::Get(self, var::mPoolSize));
    return frame.Return();
}

// static Spawn = function() {
//     for (var i = 0; i < mPoolSize; i++) {
//         if (!instance_exists(mPool[i])) {
//             instance_activate_object(mPool[i]);
//             mPool[i].Start();
//             return mPool[i];
//         }
//     }
//     for (var j = mPoolSize; j < mPoolSize * 2; j++) {
//         mPool[j] = instance_create(-1000, -1000, mType);
//         instance_deactivate_object(mPool[j]);
//     }
//     var inst = mPool[mPoolSize];
//     instance_activate_object(inst);
//     inst.Start();
//     mPoolSize *= 2;
//     return inst;
// }
RValue* game::qfl_Script_Spawn_40_anon_40_420_40_ObjectPool_40_ObjectPool(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Spawn_40_anon_40_420_40_ObjectPool_40_ObjectPool, self, other,
                           result, argc, args);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::mPoolSize)); i += 1)
    {
        frame.Line();
        const RValue element = frame.Call(fn::array_get, qfl::Get(self, var::mPool), i);
        if (!qfl::Truth(frame.Call(fn::instance_exists, element)))
            return frame.Return(ObjectPool_HandOut(frame, element));
    }
    frame.Line();
    const RValue size = qfl::Get(self, var::mPoolSize);
    ObjectPool_Fill(frame, self, size, size * qfl::Real(2));
    frame.Line();
    const RValue element = frame.Call(fn::array_get, qfl::Get(self, var::mPool), size);
    ObjectPool_HandOut(frame, element);
    frame.Line();
    qfl::Set(self, var::mPoolSize, size * qfl::Real(2));
    return frame.Return(element);
}

// function init_pools(mode) {
//     if (is_undefined(mode)) mode = 0;
//     if (_poolsLive && ds_exists(pools, ds_type_map)) destroy_pools();
//     pools = ds_map_create();
//     ... the common rows, then the mode's rows (switch (mode) { case 0: ... case 1: ... case 2: ... })
//     _poolsLive = true;
// }
// A map that an earlier init_pools built and no destroy_pools released is released first, so a
// room change that builds the pools again leaks neither the map nor its pools.
RValue* game::qfl_Script_init_pools(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_init_pools, self, other, result, argc, args);
    RValue mode = frame.Arg(0);
    frame.Line();
    if (qfl::IsUndefined(mode)) mode = qfl::Real(0);
    frame.Line();
    const RValue& live = qfl::Global(glob::_poolsLive);
    if (live.Kind() == VALUE_BOOL && qfl::Truth(live) &&
        qfl::Truth(frame.Call(fn::ds_exists, qfl::Global(glob::pools), qfl::Real(1))))
        frame.Call(qfl_Script_destroy_pools);
    frame.Line();
    qfl::SetGlobal(glob::pools, frame.Call(fn::ds_map_create));
    frame.Line();
    ObjectPool_AddRows(frame, kCommonPools);
    frame.Line();
    switch (qfl::Match(mode, qfl::Real(0), qfl::Real(1), qfl::Real(2)))
    {
        case 0:
            ObjectPool_AddRows(frame, kClassicPools);
            break;
        case 1:
            ObjectPool_AddRows(frame, kPhantomPools);
            break;
        case 2:
            ObjectPool_AddRows(frame, kBarragePools);
            break;
        default:
            break;
    }
    frame.Line();
    qfl::SetGlobal(glob::_poolsLive, qfl::Bool(true));
    return frame.Return();
}

// function destroy_pools() {
//     var key = ds_map_find_first(pools);
//     repeat (ds_map_size(pools)) {
//         pools[? key] = undefined;
//         key = ds_map_find_next(pools, key);
//     }
//     ds_map_destroy(pools);
//     _poolsLive = false;
// }
// The pooled instances stay as they are: one in use stays active until it parks itself.
RValue* game::qfl_Script_destroy_pools(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_destroy_pools, self, other, result, argc, args);
    const RValue map = qfl::Global(glob::pools);
    frame.Line();
    RValue key = frame.Call(fn::ds_map_find_first, map);
    frame.Line();
    for (qfl::Repeat r(frame.Call(fn::ds_map_size, map)); r.Next();)
    {
        frame.Line();
        frame.Call(fn::ds_map_set, map, key, qfl::Undefined());
        frame.Line();
        key = frame.Call(fn::ds_map_find_next, map, key);
    }
    frame.Line();
    frame.Call(fn::ds_map_destroy, map);
    frame.Line();
    qfl::SetGlobal(glob::_poolsLive, qfl::Bool(false));
    return frame.Return();
}

// scripts/ObjectPool (top-level code): no pools yet.
// globalvar _poolsLive = false;
RValue* game::qfl_GlobalScript_ObjectPool(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ObjectPool, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::_poolsLive, qfl::Bool(false));
    return frame.Return();
}
