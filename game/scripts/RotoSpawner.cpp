// scripts/RotoSpawner: the rotodisc spawner of the classic and phantom rounds. It throws discs from
// just above the field, one spawn event every phase interval, climbing through five phases as the
// score and the time in a phase grow (and straight to the last one in sudden death, when every disc
// takes the sudden-death look and every tenth flies at the player). It owns the round's countdown:
// it starts, updates, places and draws it, adds time for each time pickup and stops it at the
// player's death.
#include "../Game.h"

namespace
{
// How many positions a new disc is given at most before the last one is kept.
constexpr int32_t kRotoSpawnerPlacementDraws = 100;

// A function of the spawner, bound to it, stored as member `member` of a phase.
void RotoSpawnerBindTo(QFLObject* phase, const qfl::MemberName& member, CompiledScriptFunction function,
                       QFLObject* spawner)
{
    RValue method;
    qfl::MakeMethod(&method, function, spawner);
    qfl::Set(phase, member, method);
}

// mSpawnStates[i]
QFLObject* RotoSpawnerPhase(const qfl::Frame& frame, QFLObject* self, const RValue& i)
{
    return qfl::ToObject(frame.Call(game::fn::array_get, qfl::Get(self, game::var::mSpawnStates), i));
}

// new SpawnerState(interval, [counts...])
RValue RotoSpawnerNewPhase(const qfl::Frame& frame, double interval, std::initializer_list<double> counts)
{
    const RValue array = frame.Call(game::fn::array_create, qfl::Real(static_cast<double>(counts.size())));
    int32_t i = 0;
    for (double c : counts)
        frame.Call(game::fn::array_set, array, qfl::Real(i++), qfl::Real(c));
    return frame.New(game::cls::SpawnerState, qfl::Real(interval), array);
}

// The three lines that place the timer under the panel.
void RotoSpawnerPlaceTimer(const qfl::Frame& frame, QFLObject* self)
{
    const RValue scale = qfl::Get(qfl::Get(self, game::var::mGamePlayState), game::var::mPanelScale);
    QFLObject* timer = qfl::ToObject(qfl::Get(self, game::var::mGameTimer));
    qfl::Set(timer, game::var::x, frame.Call(game::qfl_Script_get_screen_center_x) - qfl::Real(69) * scale);
    qfl::Set(timer, game::var::y,
             qfl::Real(26) + qfl::Real(198) * scale + frame.Call(game::qfl_Script_get_offset_y));
}

// The score of the play state.
RValue RotoSpawnerScore(QFLObject* self)
{
    return qfl::Get(qfl::Get(self, game::var::mGamePlayState), game::var::mScore);
}
} // namespace

// function RotoSpawner(_SPAWN_MIN_X, _SPAWN_MAX_X, _gamePlayState) : BaseSpawner() constructor {
//     static OnRoomStart = ...; static UpdateTimer = ...; static Update = ...;
//     static IsRotoOverlapping = ...; static OnSpawn = ...; static Cleanup = ...; static Draw = ...;
//     static DrawUI = ...; static OnResize = ...; static ShouldSpawnCollectible = ...; static OnEvent = ...;
//     REF_ANGLE_MIN = 25;
//     REF_ANGLE_MAX = 50;
//     SPAWN_MIN_X = _SPAWN_MIN_X;
//     SPAWN_MAX_X = _SPAWN_MAX_X;
//     mElapsed = 1.5;
//     mEnabled = true;
//     mGamePlayState = _gamePlayState;
//     mGameTimer = new GameTimer(0, 0);
//     mRotoSpeed = ds_map_create();
//     populate_raveduvar_speed(mRotoSpeed);
//     mIsSuddenDeath = false;
//     mSpawnCount = 0;
//     mStateElapsed = 0;
//     mNumSpawnsSinceLastSpecialSpawn = 0;
//     mSpawnStateIndex = 0;
//     mSpawnStates = [new SpawnerState(1.5, [1, 2]), new SpawnerState(1.25, [1, 1, 1, 2, 2, 2, 3]),
//                     new SpawnerState(1, [1, 1, 1, 2, 2, 2, 3]), new SpawnerState(1, [2, 2, 2, 2, 2, 1]),
//                     new SpawnerState(0.75, [1, 1, 2, 2, 2, 3])];
//     mSpawnStates[0].rules = function(c, n) { ... };  (phases 0 and 1 alike)
//     mSpawnStates[1].rules = function(c, n) { ... };
//     mSpawnStates[2].rules = function(c, n) { if (c >= 2 && n <= 1) return 1; return c; };
//     mSpawnStates[3].rules = function(c, n) { return c; };
//     mSpawnStates[4].rules = function(c, n) { return c; };
//     mSpawnStates[0].ToNextState = function() { return (mGamePlayState.mScore >= 5 && mStateElapsed >= 15)
//     || mIsSuddenDeath; }; mSpawnStates[1].ToNextState = function() { return (mGamePlayState.mScore >= 25 &&
//     mStateElapsed >= 25) || mIsSuddenDeath; }; mSpawnStates[2].ToNextState = function() { return
//     mGamePlayState.mScore >= 100 || mIsSuddenDeath; }; mSpawnStates[3].ToNextState = function() { return
//     mIsSuddenDeath; }; mSpawnStates[4].ToNextState = function() { return false; }; mRotodiscIndex =
//     clamp(saveData.rotodiscIndex, 0, 46); if (saveData.rotodiscIndex == -1) mRotodiscIndex =
//     rotodisc_get_random_unlocked();
// }
RValue* game::qfl_Script_RotoSpawner(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotoSpawner, self, other, result, argc, args);
    cls::RotoSpawner.PrologueFrom(cls::BaseSpawner, self, other);
    frame.Line();
    qfl::Set(self, var::REF_ANGLE_MIN, qfl::Real(25));
    frame.Line();
    qfl::Set(self, var::REF_ANGLE_MAX, qfl::Real(50));
    frame.Line();
    qfl::Set(self, var::SPAWN_MIN_X, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::SPAWN_MAX_X, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(1.5));
    frame.Line();
    qfl::Set(self, var::mEnabled, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mGamePlayState, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mGameTimer, frame.New(cls::GameTimer, qfl::Real(0), qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mRotoSpeed, frame.Call(fn::ds_map_create));
    frame.Line();
    frame.Call(qfl_Script_populate_raveduvar_speed, qfl::Get(self, var::mRotoSpeed));
    frame.Line();
    qfl::Set(self, var::mIsSuddenDeath, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mSpawnCount, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mStateElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mNumSpawnsSinceLastSpecialSpawn, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mSpawnStateIndex, qfl::Real(0));
    frame.Line();
    const RValue phases = frame.Call(fn::array_create, qfl::Real(5));
    frame.Call(fn::array_set, phases, qfl::Real(0), RotoSpawnerNewPhase(frame, 1.5, {1, 2}));
    frame.Call(fn::array_set, phases, qfl::Real(1), RotoSpawnerNewPhase(frame, 1.25, {1, 1, 1, 2, 2, 2, 3}));
    frame.Call(fn::array_set, phases, qfl::Real(2), RotoSpawnerNewPhase(frame, 1, {1, 1, 1, 2, 2, 2, 3}));
    frame.Call(fn::array_set, phases, qfl::Real(3), RotoSpawnerNewPhase(frame, 1, {2, 2, 2, 2, 2, 1}));
    frame.Call(fn::array_set, phases, qfl::Real(4), RotoSpawnerNewPhase(frame, 0.75, {1, 1, 2, 2, 2, 3}));
    qfl::Set(self, var::mSpawnStates, phases);
    const CompiledScriptFunction rules[] = {
        qfl_Script_RotoSpawner_RulesEarly, qfl_Script_RotoSpawner_RulesEarly,
        qfl_Script_RotoSpawner_RulesMiddle, qfl_Script_RotoSpawner_RulesAsDrawn,
        qfl_Script_RotoSpawner_RulesAsDrawn};
    for (int32_t i = 0; i < 5; ++i)
    {
        frame.Line();
        RotoSpawnerBindTo(RotoSpawnerPhase(frame, self, qfl::Real(i)), var::rules, rules[i], self);
    }
    const CompiledScriptFunction ends[] = {
        qfl_Script_RotoSpawner_ToNextState0, qfl_Script_RotoSpawner_ToNextState1,
        qfl_Script_RotoSpawner_ToNextState2, qfl_Script_RotoSpawner_ToNextState3,
        qfl_Script_RotoSpawner_ToNextState4};
    for (int32_t i = 0; i < 5; ++i)
    {
        frame.Line();
        RotoSpawnerBindTo(RotoSpawnerPhase(frame, self, qfl::Real(i)), var::ToNextState, ends[i], self);
    }
    frame.Line();
    const RValue stored = qfl::Get(qfl::Global(glob::saveData), var::rotodiscIndex);
    qfl::Set(self, var::mRotodiscIndex, frame.Call(fn::clamp, stored, qfl::Real(0), qfl::Real(46)));
    frame.Line();
    if (qfl::Equal(stored, qfl::Real(-1)))
        qfl::Set(self, var::mRotodiscIndex, frame.Call(qfl_Script_rotodisc_get_random_unlocked));
    return frame.Return();
}

// function(c, n) {
//     if (c >= 2 && n < 1) return 1;
//     else if (c == 1 && n >= 2) return 2;
//     return c;
// }
// After a special event the next one is single, and after two singles a single becomes two.
RValue* game::qfl_Script_RotoSpawner_RulesEarly(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotoSpawner_RulesEarly, self, other, result, argc, args);
    const RValue& c = frame.Arg(0);
    const RValue& n = frame.Arg(1);
    frame.Line();
    if (qfl::GreaterEqual(c, qfl::Real(2)) && qfl::Less(n, qfl::Real(1))) return frame.Return(qfl::Real(1));
    frame.Line();
    if (qfl::Equal(c, qfl::Real(1)) && qfl::GreaterEqual(n, qfl::Real(2))) return frame.Return(qfl::Real(2));
    frame.Line();
    return frame.Return(c);
}

// function(c, n) {
//     if (c >= 2 && n <= 1) return 1;
//     return c;
// }
RValue* game::qfl_Script_RotoSpawner_RulesMiddle(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotoSpawner_RulesMiddle, self, other, result, argc, args);
    const RValue& c = frame.Arg(0);
    frame.Line();
    if (qfl::GreaterEqual(c, qfl::Real(2)) && qfl::LessEqual(frame.Arg(1), qfl::Real(1)))
        return frame.Return(qfl::Real(1));
    frame.Line();
    return frame.Return(c);
}

// function(c, n) {
//     return c;
// }
RValue* game::qfl_Script_RotoSpawner_RulesAsDrawn(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotoSpawner_RulesAsDrawn, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Arg(0));
}

// function() {
//     return (mGamePlayState.mScore >= 5 && mStateElapsed >= 15) || mIsSuddenDeath;
// }
RValue* game::qfl_Script_RotoSpawner_ToNextState0(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotoSpawner_ToNextState0, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool((qfl::GreaterEqual(RotoSpawnerScore(self), qfl::Real(5)) &&
                                   qfl::GreaterEqual(qfl::Get(self, var::mStateElapsed), qfl::Real(15))) ||
                                  qfl::Truth(qfl::Get(self, var::mIsSuddenDeath))));
}

// function() {
//     return (mGamePlayState.mScore >= 25 && mStateElapsed >= 25) || mIsSuddenDeath;
// }
RValue* game::qfl_Script_RotoSpawner_ToNextState1(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotoSpawner_ToNextState1, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool((qfl::GreaterEqual(RotoSpawnerScore(self), qfl::Real(25)) &&
                                   qfl::GreaterEqual(qfl::Get(self, var::mStateElapsed), qfl::Real(25))) ||
                                  qfl::Truth(qfl::Get(self, var::mIsSuddenDeath))));
}

// function() {
//     return mGamePlayState.mScore >= 100 || mIsSuddenDeath;
// }
RValue* game::qfl_Script_RotoSpawner_ToNextState2(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotoSpawner_ToNextState2, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::GreaterEqual(RotoSpawnerScore(self), qfl::Real(100)) ||
                                  qfl::Truth(qfl::Get(self, var::mIsSuddenDeath))));
}

// function() {
//     return mIsSuddenDeath;
// }
RValue* game::qfl_Script_RotoSpawner_ToNextState3(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotoSpawner_ToNextState3, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Truth(qfl::Get(self, var::mIsSuddenDeath))));
}

// function() {
//     return false;
// }
RValue* game::qfl_Script_RotoSpawner_ToNextState4(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotoSpawner_ToNextState4, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// static OnRoomStart = function() {
//     mGameTimer.SetTime(60);
//     <place the timer>
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_RotoSpawner_40_RotoSpawner(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_RotoSpawner_40_RotoSpawner, self,
                           other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mGameTimer), var::SetTime, qfl::Real(60));
    frame.Line();
    RotoSpawnerPlaceTimer(frame, self);
    return frame.Return();
}

// static UpdateTimer = function() {
//     mGameTimer.Update();
//     var scale = mGamePlayState.mPanelScale;
//     mGameTimer.x = get_screen_center_x() - 69 * scale;
//     mGameTimer.y = 26 + 198 * scale + get_offset_y();
// }
RValue* game::qfl_Script_UpdateTimer_40_anon_40_200_40_RotoSpawner_40_RotoSpawner(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UpdateTimer_40_anon_40_200_40_RotoSpawner_40_RotoSpawner, self,
                           other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mGameTimer), var::Update);
    frame.Line();
    RotoSpawnerPlaceTimer(frame, self);
    return frame.Return();
}

// static Update = function() {
//     UpdateTimer();
//     if (!mEnabled) return;
//     mStateElapsed += dt;
//     mElapsed += dt;
//     var phase = mSpawnStates[mSpawnStateIndex];
//     if (mElapsed >= phase.spawnInterval) {
//         mElapsed -= phase.spawnInterval;
//         var c = phase.spawnCountArray[irandom(array_length(phase.spawnCountArray) - 1)];
//         c = phase.ValidateSpawn(c, mNumSpawnsSinceLastSpecialSpawn);
//         if (phase.IsSpecialSpawn(c)) mNumSpawnsSinceLastSpecialSpawn = 0;
//         else mNumSpawnsSinceLastSpecialSpawn += 1;
//         repeat (c) OnSpawn();
//     }
//     if (mSpawnStates[mSpawnStateIndex].ToNextState()) {
//         mSpawnStateIndex += 1;
//         mStateElapsed = 0;
//         mSpawnStateIndex = min(mSpawnStateIndex, array_length(mSpawnStates) - 1);
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_300_40_RotoSpawner_40_RotoSpawner(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_300_40_RotoSpawner_40_RotoSpawner, self, other,
                           result, argc, args);
    frame.Line();
    frame.CallMember(self, var::UpdateTimer);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mEnabled))) return frame.Return();
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    qfl::Set(self, var::mStateElapsed, qfl::Get(self, var::mStateElapsed) + dt);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
    frame.Line();
    QFLObject* phase = RotoSpawnerPhase(frame, self, qfl::Get(self, var::mSpawnStateIndex));
    frame.Line();
    if (phase != nullptr &&
        qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Get(phase, var::spawnInterval)))
    {
        frame.Line();
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - qfl::Get(phase, var::spawnInterval));
        frame.Line();
        const RValue counts = qfl::Get(phase, var::spawnCountArray);
        RValue c = frame.Call(fn::array_get, counts,
                              frame.Call(fn::irandom, frame.Call(fn::array_length, counts) - 1));
        frame.Line();
        c = frame.CallMember(phase, var::ValidateSpawn, c,
                             qfl::Get(self, var::mNumSpawnsSinceLastSpecialSpawn));
        frame.Line();
        if (qfl::Truth(frame.CallMember(phase, var::IsSpecialSpawn, c)))
            qfl::Set(self, var::mNumSpawnsSinceLastSpecialSpawn, qfl::Real(0));
        else
            qfl::Set(self, var::mNumSpawnsSinceLastSpecialSpawn,
                     qfl::Get(self, var::mNumSpawnsSinceLastSpecialSpawn) + 1);
        frame.Line();
        for (qfl::Repeat r(c); r.Next();)
            frame.CallMember(self, var::OnSpawn);
    }
    frame.Line();
    QFLObject* current = RotoSpawnerPhase(frame, self, qfl::Get(self, var::mSpawnStateIndex));
    if (current != nullptr && qfl::Truth(frame.CallMember(current, var::ToNextState)))
    {
        frame.Line();
        qfl::Set(self, var::mSpawnStateIndex, qfl::Get(self, var::mSpawnStateIndex) + 1);
        frame.Line();
        qfl::Set(self, var::mStateElapsed, qfl::Real(0));
        frame.Line();
        qfl::Set(self, var::mSpawnStateIndex,
                 frame.Call(fn::min, qfl::Get(self, var::mSpawnStateIndex),
                            frame.Call(fn::array_length, qfl::Get(self, var::mSpawnStates)) - 1));
    }
    return frame.Return();
}

// static IsRotoOverlapping = function(roto) {
//     with (o_Roto) {
//         if (id == roto.id) continue;
//         if (mVel.y < 0) continue;
//         if (point_distance_sq(roto.x, roto.y, x, y) <= 49) return true;
//     }
//     return false;
// }
RValue* game::qfl_Script_IsRotoOverlapping_40_anon_40_400_40_RotoSpawner_40_RotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IsRotoOverlapping_40_anon_40_400_40_RotoSpawner_40_RotoSpawner,
                           self, other, result, argc, args);
    QFLObject* roto = qfl::ToObject(frame.Arg(0));
    if (roto == nullptr) return frame.Return(qfl::Bool(false));
    // The id test compares the instances: no two instances share an id, and a struct standing in
    // for the disc (which the walk never meets) is compared by its id as the script does.
    const bool rotoIsInstance = Variable_IsInstance(roto);
    const RValue rotoId = qfl::GetBuiltin(roto, builtin::id);
    const RValue rx = qfl::GetBuiltin(roto, builtin::x);
    const RValue ry = qfl::GetBuiltin(roto, builtin::y);
    frame.Line();
    for (qfl::With with(frame, obj::o_Roto.Ref()); with.Next();)
    {
        QFLObject* disc = frame.Self();
        frame.Line();
        if (rotoIsInstance ? disc == roto : qfl::Equal(qfl::GetBuiltin(disc, builtin::id), rotoId)) continue;
        frame.Line();
        if (qfl::Less(qfl::Get(qfl::Get(disc, var::mVel), var::y), qfl::Real(0))) continue;
        frame.Line();
        // point_distance_sq's own sum, (x1 - x2)^2 + (y1 - y2)^2 in its order, without a call per disc.
        const RValue dx = rx - qfl::GetBuiltin(disc, builtin::x);
        const RValue dy = ry - qfl::GetBuiltin(disc, builtin::y);
        if (qfl::LessEqual(dx * dx + dy * dy, qfl::Real(49))) return frame.Return(qfl::Bool(true));
    }
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// static OnSpawn = function() {
//     if (saveData.rotodiscIndex == -2) mRotodiscIndex = rotodisc_get_random_unlocked();
//     mSpawnCount += 1;
//     var aimed = false;
//     var roto = pools[? o_Roto].Spawn();
//     roto.x = irandom_range(SPAWN_MIN_X, SPAWN_MAX_X);
//     roto.y = -12;
//     var entry = rotodiscs[mRotodiscIndex];
//     if (mIsSuddenDeath) {
//         roto.sprite_index = entry[2];
//         roto.mRotationSpeed = entry[4];
//         roto.mToFlipSprite = true;
//         roto.mCustomUpdate = undefined;
//         aimed = (mSpawnCount mod 10 == 0);
//     } else {
//         roto.sprite_index = entry[1];
//         roto.mRotationSpeed = entry[3];
//         roto.mToFlipSprite = entry[5];
//         roto.mCustomUpdate = entry[6];
//         if (entry[7] != undefined) entry[7](roto);
//     }
//     var draws = 1;
//     while (IsRotoOverlapping(roto) && draws < 100) {
//         roto.x = irandom_range(SPAWN_MIN_X, SPAWN_MAX_X);
//         draws++;
//     }
//     var sign = choose(1, -1);
//     var lo = min(sign * REF_ANGLE_MIN, sign * REF_ANGLE_MAX);
//     var hi = max(sign * REF_ANGLE_MIN, sign * REF_ANGLE_MAX);
//     var dir = 0;
//     if (aimed && instance_exists(o_Player)) dir = point_direction(roto.x, roto.y, o_Player.x, o_Player.y);
//     else dir = random_range(lo, hi) - 90;
//     var speed = ds_map_find_value(mRotoSpeed, roto.sprite_index);
//     roto.mVel.Set(lengthdir_x(speed, dir), lengthdir_y(speed, dir));
// }
// The placement gives up after 100 positions and keeps the last: a field whose top is crowded
// with falling discs must not hold the frame for good.
RValue* game::qfl_Script_OnSpawn_40_anon_40_500_40_RotoSpawner_40_RotoSpawner(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnSpawn_40_anon_40_500_40_RotoSpawner_40_RotoSpawner, self, other,
                           result, argc, args);
    const RValue stored = qfl::Get(qfl::Global(glob::saveData), var::rotodiscIndex);
    frame.Line();
    if (qfl::Equal(stored, qfl::Real(-2)))
        qfl::Set(self, var::mRotodiscIndex, frame.Call(qfl_Script_rotodisc_get_random_unlocked));
    frame.Line();
    qfl::Set(self, var::mSpawnCount, qfl::Get(self, var::mSpawnCount) + 1);
    frame.Line();
    bool aimed = false;
    frame.Line();
    const RValue pool = frame.Call(fn::ds_map_find_value, qfl::Global(glob::pools), obj::o_Roto.Ref());
    const RValue rotoValue = frame.CallMember(pool, var::Spawn);
    QFLObject* roto = qfl::ToObject(rotoValue);
    if (roto == nullptr) return frame.Return();
    const RValue minX = qfl::Get(self, var::SPAWN_MIN_X);
    const RValue maxX = qfl::Get(self, var::SPAWN_MAX_X);
    frame.Line();
    qfl::SetBuiltin(roto, builtin::x, frame.Call(fn::irandom_range, minX, maxX));
    frame.Line();
    qfl::SetBuiltin(roto, builtin::y, qfl::Real(-12));
    frame.Line();
    const RValue entry =
        frame.Call(fn::array_get, qfl::Global(glob::rotodiscs), qfl::Get(self, var::mRotodiscIndex));
    auto at = [&](int32_t i) { return frame.Call(fn::array_get, entry, qfl::Real(i)); };
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mIsSuddenDeath)))
    {
        frame.Line();
        qfl::SetBuiltin(roto, builtin::sprite_index, at(2));
        frame.Line();
        qfl::Set(roto, var::mRotationSpeed, at(4));
        frame.Line();
        qfl::Set(roto, var::mToFlipSprite, qfl::Bool(true));
        frame.Line();
        qfl::Set(roto, var::mCustomUpdate, qfl::Undefined());
        frame.Line();
        RValue count = qfl::Get(self, var::mSpawnCount);
        count %= qfl::Real(10);
        aimed = qfl::Equal(count, qfl::Real(0));
    }
    else
    {
        frame.Line();
        qfl::SetBuiltin(roto, builtin::sprite_index, at(1));
        frame.Line();
        qfl::Set(roto, var::mRotationSpeed, at(3));
        frame.Line();
        qfl::Set(roto, var::mToFlipSprite, at(5));
        frame.Line();
        qfl::Set(roto, var::mCustomUpdate, at(6));
        frame.Line();
        const RValue onSpawn = at(7);
        if (!qfl::IsUndefined(onSpawn)) frame.CallMethod(onSpawn, rotoValue);
    }
    frame.Line();
    int32_t draws = 1;
    frame.Line();
    while (qfl::Truth(frame.CallMember(self, var::IsRotoOverlapping, rotoValue)) &&
           draws < kRotoSpawnerPlacementDraws)
    {
        frame.Line();
        qfl::SetBuiltin(roto, builtin::x, frame.Call(fn::irandom_range, minX, maxX));
        frame.Line();
        ++draws;
    }
    frame.Line();
    const RValue sign = frame.Call(fn::choose, qfl::Real(1), qfl::Real(-1));
    const RValue angleMin = qfl::Get(self, var::REF_ANGLE_MIN);
    const RValue angleMax = qfl::Get(self, var::REF_ANGLE_MAX);
    frame.Line();
    const RValue lo = frame.Call(fn::min, sign * angleMin, sign * angleMax);
    frame.Line();
    const RValue hi = frame.Call(fn::max, sign * angleMin, sign * angleMax);
    frame.Line();
    RValue dir = qfl::Real(0);
    frame.Line();
    QFLObject* player = nullptr;
    if (aimed && qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref())))
        player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    if (player != nullptr)
        dir = frame.Call(fn::point_direction, qfl::GetBuiltin(roto, builtin::x),
                         qfl::GetBuiltin(roto, builtin::y), qfl::GetBuiltin(player, builtin::x),
                         qfl::GetBuiltin(player, builtin::y));
    else
        dir = frame.Call(fn::random_range, lo, hi) - 90;
    frame.Line();
    const RValue speed = frame.Call(fn::ds_map_find_value, qfl::Get(self, var::mRotoSpeed),
                                    qfl::GetBuiltin(roto, builtin::sprite_index));
    frame.Line();
    frame.CallMember(qfl::Get(roto, var::mVel), var::Set, frame.Call(fn::lengthdir_x, speed, dir),
                     frame.Call(fn::lengthdir_y, speed, dir));
    return frame.Return();
}

// static Cleanup = function() {
//     ds_map_destroy(mRotoSpeed);
//     mGameTimer = undefined;
//     for (var i = 0; i < array_length(mSpawnStates); i++) mSpawnStates[i] = undefined;
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_600_40_RotoSpawner_40_RotoSpawner(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_600_40_RotoSpawner_40_RotoSpawner, self, other,
                           result, argc, args);
    frame.Line();
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mRotoSpeed));
    frame.Line();
    qfl::Set(self, var::mGameTimer, qfl::Undefined());
    frame.Line();
    const RValue phases = qfl::Get(self, var::mSpawnStates);
    for (RValue i = qfl::Real(0); qfl::Less(i, frame.Call(fn::array_length, phases)); i += 1)
        frame.Call(fn::array_set, phases, i, qfl::Undefined());
    return frame.Return();
}

// static Draw = function() {};
RValue* game::qfl_Script_Draw_40_anon_40_700_40_RotoSpawner_40_RotoSpawner(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_700_40_RotoSpawner_40_RotoSpawner, self, other,
                           result, argc, args);
    return frame.Return();
}

// static DrawUI = function() {
//     if (instance_exists(o_Player) && o_Player.mHealth > 0) mGameTimer.Draw(mGamePlayState.mPanelScale);
// }
RValue* game::qfl_Script_DrawUI_40_anon_40_800_40_RotoSpawner_40_RotoSpawner(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DrawUI_40_anon_40_800_40_RotoSpawner_40_RotoSpawner, self, other,
                           result, argc, args);
    frame.Line();
    QFLObject* player = nullptr;
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref())))
        player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    if (player != nullptr && qfl::Greater(qfl::Get(player, var::mHealth), qfl::Real(0)))
        frame.CallMember(qfl::Get(self, var::mGameTimer), var::Draw,
                         qfl::Get(qfl::Get(self, var::mGamePlayState), var::mPanelScale));
    return frame.Return();
}

// static OnResize = function() {
//     <place the timer>
// }
RValue* game::qfl_Script_OnResize_40_anon_40_900_40_RotoSpawner_40_RotoSpawner(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_900_40_RotoSpawner_40_RotoSpawner, self,
                           other, result, argc, args);
    frame.Line();
    RotoSpawnerPlaceTimer(frame, self);
    return frame.Return();
}

// static ShouldSpawnCollectible = function() {
//     return mGameTimer.enabled;
// }
RValue* game::qfl_Script_ShouldSpawnCollectible_40_anon_40_1000_40_RotoSpawner_40_RotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShouldSpawnCollectible_40_anon_40_1000_40_RotoSpawner_40_RotoSpawner, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(qfl::Get(self, var::mGameTimer), var::enabled));
}

// static OnEvent = function(message) {
//     var evt = message.evt;
//     var parameters = message.parameters;
//     switch (evt) {
//         case 14:
//             mGameTimer.enabled = false;
//             break;
//         case 17:
//             mGameTimer.AddTime(1);
//             mGameTimer.Shake();
//             var scale = mGamePlayState.mPanelScale;
//             var trail = pools[? o_TimeCollectibleTrail].Spawn();
//             var p = to_room_space(parameters.x, parameters.y, scale);
//             trail.SetPositions(p[0], p[1], mGameTimer.GetHeadPosition(scale), mGameTimer.y);
//             break;
//     }
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_1100_40_RotoSpawner_40_RotoSpawner(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_1100_40_RotoSpawner_40_RotoSpawner, self,
                           other, result, argc, args);
    frame.Line();
    const RValue evt = qfl::Get(frame.Arg(0), var::evt);
    frame.Line();
    const RValue parameters = qfl::Get(frame.Arg(0), var::parameters);
    const RValue timer = qfl::Get(self, var::mGameTimer);
    frame.Line();
    switch (qfl::Match(evt, qfl::Real(14), qfl::Real(17)))
    {
        case 0:
            frame.Line();
            qfl::Set(qfl::ToObject(timer), var::enabled, qfl::Bool(false));
            break;
        case 1:
        {
            frame.Line();
            frame.CallMember(timer, var::AddTime, qfl::Real(1));
            frame.Line();
            frame.CallMember(timer, var::Shake);
            frame.Line();
            const RValue scale = qfl::Get(qfl::Get(self, var::mGamePlayState), var::mPanelScale);
            frame.Line();
            const RValue pool = frame.Call(fn::ds_map_find_value, qfl::Global(glob::pools),
                                           obj::o_TimeCollectibleTrail.Ref());
            const RValue trail = frame.CallMember(pool, var::Spawn);
            frame.Line();
            const RValue p = frame.Call(qfl_Script_to_room_space, qfl::Get(parameters, var::x),
                                        qfl::Get(parameters, var::y), scale);
            frame.Line();
            frame.CallMember(trail, var::SetPositions, frame.Call(fn::array_get, p, qfl::Real(0)),
                             frame.Call(fn::array_get, p, qfl::Real(1)),
                             frame.CallMember(timer, var::GetHeadPosition, scale), qfl::Get(timer, var::y));
            break;
        }
        default:
            break;
    }
    return frame.Return();
}

// scripts/RotoSpawner (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_RotoSpawner(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_RotoSpawner, self, other, result, argc, args);
    return frame.Return();
}
