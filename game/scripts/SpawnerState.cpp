// scripts/SpawnerState: one phase of a spawner: its spawn interval, the counts one of which is drawn
// at each spawn event, a cap on live rotodiscs, and three functions of the phase itself (when the
// phase ends, what a special spawn is, and the correction of a drawn count by the replaceable
// `rules`). Each phase owns its functions; the spawners replace `rules` and `ToNextState` with
// functions of their own right after making the phase.
#include "../Game.h"

namespace
{
void SpawnerStateBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}
} // namespace

// function SpawnerState(_spawnInterval, _spawnCountArray, _maxRotodiscs) constructor {
//     if (_spawnCountArray == undefined) _spawnCountArray = [1, 1, 2];
//     if (_maxRotodiscs == undefined) _maxRotodiscs = 999;
//     spawnInterval = _spawnInterval;
//     spawnCountArray = _spawnCountArray;
//     maxRotodiscs = _maxRotodiscs;
//     rules = undefined;
//     ToNextState = function() { return false; };
//     IsSpecialSpawn = function(count) { return count >= 2; };
//     ValidateSpawn = function(count, spawnsSinceSpecial) { ... };
// }
// The default count array is made anew for every phase, so no two phases share one.
RValue* game::qfl_Script_SpawnerState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SpawnerState, self, other, result, argc, args);
    cls::SpawnerState.Prologue(self);
    RValue counts = frame.Arg(1);
    RValue cap = frame.Arg(2);
    frame.Line();
    if (qfl::IsUndefined(counts))
    {
        counts = frame.Call(fn::array_create, qfl::Real(3), qfl::Real(1));
        frame.Call(fn::array_set, counts, qfl::Real(2), qfl::Real(2));
    }
    frame.Line();
    if (qfl::IsUndefined(cap)) cap = qfl::Real(999);
    frame.Line();
    qfl::Set(self, var::spawnInterval, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::spawnCountArray, counts);
    frame.Line();
    qfl::Set(self, var::maxRotodiscs, cap);
    frame.Line();
    qfl::Set(self, var::rules, qfl::Undefined());
    frame.Line();
    SpawnerStateBind(self, var::ToNextState, qfl_Script_SpawnerState_ToNextState);
    frame.Line();
    SpawnerStateBind(self, var::IsSpecialSpawn, qfl_Script_SpawnerState_IsSpecialSpawn);
    frame.Line();
    SpawnerStateBind(self, var::ValidateSpawn, qfl_Script_SpawnerState_ValidateSpawn);
    return frame.Return();
}

// function() {
//     return false;
// }
RValue* game::qfl_Script_SpawnerState_ToNextState(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SpawnerState_ToNextState, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// function(count) {
//     return count >= 2;
// }
RValue* game::qfl_Script_SpawnerState_IsSpecialSpawn(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SpawnerState_IsSpecialSpawn, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::GreaterEqual(frame.Arg(0), qfl::Real(2))));
}

// function(count, spawnsSinceSpecial) {
//     if (rules != undefined) return rules(count, spawnsSinceSpecial);
//     return count;
// }
RValue* game::qfl_Script_SpawnerState_ValidateSpawn(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SpawnerState_ValidateSpawn, self, other, result, argc, args);
    frame.Line();
    const RValue rules = qfl::Get(self, var::rules);
    if (!qfl::IsUndefined(rules)) return frame.Return(frame.CallMethod(rules, frame.Arg(0), frame.Arg(1)));
    frame.Line();
    return frame.Return(frame.Arg(0));
}

// scripts/SpawnerState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SpawnerState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SpawnerState, self, other, result, argc, args);
    return frame.Return();
}
