// What the effect code shares: a hand-out from the pool of an object that skips the spawn when
// there is no pool to take from, the two-element arrays of offsets and velocities, and the
// instance a spawn gave for setting its fields.
#pragma once

#include "../Game.h"

namespace effectkit
{
// var pool = (_poolsLive && ds_exists(pools, ds_type_map)) ? pools[? object] : undefined;
// return is_undefined(pool) ? noone : pool.Spawn();
// The title state owns an effect manager but builds no pools, and a round's end frees the map that
// `pools` names: a spawn then hands out nothing (noone) instead of raising.
inline RValue Spawn(const qfl::Frame& frame, const RValue& object)
{
    const RValue& live = qfl::Global(game::glob::_poolsLive);
    if (live.Kind() != VALUE_BOOL || !qfl::Truth(live)) return qfl::Real(VARIABLE_TARGET_NOONE);
    const RValue& pools = qfl::Global(game::glob::pools);
    if (!qfl::Truth(frame.Call(game::fn::ds_exists, pools, qfl::Real(1))))
        return qfl::Real(VARIABLE_TARGET_NOONE);
    const RValue pool = frame.Call(game::fn::ds_map_find_value, pools, object);
    if (qfl::IsUndefined(pool)) return qfl::Real(VARIABLE_TARGET_NOONE);
    return frame.CallMember(pool, game::var::Spawn);
}

// The instance a spawn handed out; null for noone.
inline QFLObject* Instance(const RValue& spawned)
{
    if (qfl::Equal(spawned, qfl::Real(VARIABLE_TARGET_NOONE))) return nullptr;
    return qfl::ToObject(spawned);
}

// [a, b]
inline RValue Pair(const qfl::Frame& frame, const RValue& a, const RValue& b)
{
    const RValue pair = frame.Call(game::fn::array_create, qfl::Real(2));
    frame.Call(game::fn::array_set, pair, qfl::Real(0), a);
    frame.Call(game::fn::array_set, pair, qfl::Real(1), b);
    return pair;
}

// array[i] of a member array
inline RValue At(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& member, int32_t i)
{
    return frame.Call(game::fn::array_get, qfl::Get(self, member), qfl::Real(i));
}
inline void SetAt(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& member, int32_t i,
                  const RValue& value)
{
    frame.Call(game::fn::array_set, qfl::Get(self, member), qfl::Real(i), value);
}

// A method of `function` bound to `self`, stored as member `member`.
inline void Bind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}
} // namespace effectkit
