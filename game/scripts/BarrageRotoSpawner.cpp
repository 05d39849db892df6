// scripts/BarrageRotoSpawner: the rotodisc spawner of the barrage rounds. It throws a barrage disc
// every 1.75 s while fewer are alive than its phase allows (nine phases, five to thirteen discs),
// throws a corner disc across the field at a player who hides by a side wall for ten seconds, owns
// the hype meter (fed by the hype pickups, switching hype mode on and off), pauses spawning for a
// cool-down after a landing in hype mode, and draws the harmless discs as a faint ghost layer.
#include "../Game.h"

namespace
{
// BarrageSpawnState
constexpr double kBarrageSpawning = 0;
// While mSpawnState holds this value, Update only counts mCoolDown down. It advances neither
// mElapsed nor mStateElapsed, so the spawn rhythm and the time limit of a phase stand still and
// resume where they stopped.
constexpr double kBarrageCoolDown = 1;

// A function of the spawner, bound to it, stored as member `member` of a phase.
void BarrageSpawnerBindTo(QFLObject* phase, const qfl::MemberName& member, CompiledScriptFunction function,
                          QFLObject* spawner)
{
    // The bound self is the spawner, not the phase that carries the method. The end tests read
    // mStateElapsed and mGamePlayState through self, and those fields live on the spawner, so an
    // unbound function called through the phase would look them up on the wrong object.
    RValue method;
    qfl::MakeMethod(&method, function, spawner);
    qfl::Set(phase, member, method);
}

// mSpawnStates[i]
QFLObject* BarrageSpawnerPhase(const qfl::Frame& frame, QFLObject* self, const RValue& i)
{
    // The index must stay within 0 to 8. Update keeps it there by clamping after each phase
    // change, and it also tests the result for null before using the phase.
    return qfl::ToObject(frame.Call(game::fn::array_get, qfl::Get(self, game::var::mSpawnStates), i));
}

// The three lines that place the meter under the panel.
void BarrageSpawnerPlaceMeter(const qfl::Frame& frame, QFLObject* self)
{
    // At scale 1 the meter lands at centre - 69 and 26 + 198 = 224 plus the screen offset. At
    // scale 2 it lands at centre - 138 and 26 + 396 = 422 plus the offset. The 26 is a fixed top
    // margin and does not scale with the panel.
    const RValue scale = qfl::Get(qfl::Get(self, game::var::mGamePlayState), game::var::mPanelScale);
    QFLObject* meter = qfl::ToObject(qfl::Get(self, game::var::mHypeMeter));
    qfl::Set(meter, game::var::x, frame.Call(game::qfl_Script_get_screen_center_x) - qfl::Real(69) * scale);
    qfl::Set(meter, game::var::y,
             qfl::Real(26) + qfl::Real(198) * scale + frame.Call(game::qfl_Script_get_offset_y));
}

// The score of the play state.
RValue BarrageSpawnerScore(QFLObject* self)
{
    // The score is read from the play state at each call and never copied into the spawner, so an
    // end test sees points gained earlier in the same frame.
    return qfl::Get(qfl::Get(self, game::var::mGamePlayState), game::var::mScore);
}

// The first player instance, or null when there is none.
QFLObject* BarrageSpawnerPlayer(const qfl::Frame& frame)
{
    // The existence test comes first because the player can be absent. Callers must handle the
    // null: TrackCornerDurations returns early and DrawUI draws nothing.
    if (!qfl::Truth(frame.Call(game::fn::instance_exists, game::obj::o_Player.Ref()))) return nullptr;
    return qfl::ToObject(frame.Call(game::fn::instance_find, game::obj::o_Player.Ref(), qfl::Real(0)));
}

// `pools[? object].Spawn()`
RValue BarrageSpawnerTake(const qfl::Frame& frame, const RValue& object)
{
    // The pools map is keyed by object, so an object taken here needs an entry in it:
    // ds_map_find_value gives undefined for an absent key, and there would be no pool to call
    // Spawn on. The callers set position, sprite and velocity themselves afterwards.
    const RValue pool = frame.Call(game::fn::ds_map_find_value, qfl::Global(game::glob::pools), object);
    return frame.CallMember(pool, game::var::Spawn);
}

// A corner's hiding time after a frame with the player `distance` from its wall.
RValue BarrageSpawnerHide(const qfl::Frame& frame, const RValue& duration, const RValue& distance)
{
    // The distance falls into one of three bands. Up to 30 the time grows by dt, above 30 and up
    // to 55 it drains three times as fast, and beyond 55 it drops to zero at once. Stepping a
    // little away from the wall therefore costs a player some of the time, while crossing the
    // field costs all of it.
    const RValue dt = qfl::Global(game::glob::dt);
    RValue next = qfl::Real(0);
    // Only an upper bound is tested, so a negative distance, with the player past the wall line,
    // still counts as hiding.
    if (qfl::LessEqual(distance, qfl::Real(30)))
        next = duration + dt;
    else if (qfl::LessEqual(distance, qfl::Real(55)))
        next = duration - qfl::Real(3) * dt;
    // The drain can overshoot: 0.02 s left with a dt of 0.016 gives 0.02 - 0.048 = -0.028, which
    // becomes 0. Without the floor a negative rest would delay the next corner disc.
    return frame.Call(game::fn::max, qfl::Real(0), next);
}
} // namespace

// function BarrageRotoSpawner(_spawnMinX, _spawnMaxX, _gamePlayState) : BaseSpawner() constructor {
//     static OnRoomStart = ...; static UpdateMeter = ...; static TrackCornerDurations = ...;
//     static SpawnCornerRotodisc = ...; static Update = ...; static ShouldSpawnCollectible = ...;
//     static OnSpawn = ...; static Cleanup = ...; static Draw = ...; static DrawUI = ...;
//     static OnResize = ...; static OnEvent = ...;
//     REF_ANGLE_MIN = 25;
//     REF_ANGLE_MAX = 40;
//     SPAWN_MIN_X = _spawnMinX;
//     SPAWN_MAX_X = _spawnMaxX;
//     SPAWN_Y = -12;
//     mElapsed = 2;
//     mEnabled = true;
//     mIsSuddenDeath = false;
//     mStateElapsed = 0;
//     mCornerHideDurationL = 0;
//     mCornerHideDurationR = 0;
//     mCoolDownQueued = false;
//     mCoolDown = 0;
//     mCoolDownClearedRotodiscs = 0;
//     mSpawnState = BarrageSpawnState.SPAWNING;
//     mGamePlayState = _gamePlayState;
//     mHypeMeter = new HypeMeter(0, 0);
//     mSurface = noone;
//     mRotoSpeed = ds_map_create();
//     populate_raveduvar_speed(mRotoSpeed);
//     mSpawnDirs = [-1, 1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1];
//     mSpawnDirsLen = array_length(mSpawnDirs);
//     mSpawnDirsIdx = irandom(mSpawnDirsLen - 1);
//     mSpawnStateIndex = 0;
//     mSpawnStates = [new SpawnerState(1.75, [1], 5), ... new SpawnerState(1.75, [1], 13)];
//     mSpawnStates[0].ToNextState = function() { return mGamePlayState.mScore >= 5 || mStateElapsed >= 15; };
//     ... (phases 1 to 8, see below)
//     mRotodiscIndex = clamp(saveData.rotodiscIndex, 0, 46);
//     if (saveData.rotodiscIndex == -1) mRotodiscIndex = rotodisc_get_random_unlocked();
// }
RValue* game::qfl_Script_BarrageRotoSpawner(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner, self, other, result, argc, args);
    // The parent constructor comes first, as in GML, so the values assigned below replace whatever
    // it stored under the same names.
    cls::BarrageRotoSpawner.PrologueFrom(cls::BaseSpawner, self, other);
    frame.Line();
    // Both reference angles are degrees away from straight down. OnSpawn mirrors them with a sign
    // and then subtracts 90, so they must be given as positive values with the smaller one here.
    qfl::Set(self, var::REF_ANGLE_MIN, qfl::Real(25));
    frame.Line();
    qfl::Set(self, var::REF_ANGLE_MAX, qfl::Real(40));
    frame.Line();
    qfl::Set(self, var::SPAWN_MIN_X, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::SPAWN_MAX_X, frame.Arg(1));
    frame.Line();
    // The field starts at y 0 and y grows downwards, so a disc begins 12 units above the top edge
    // and falls into view.
    qfl::Set(self, var::SPAWN_Y, qfl::Real(-12));
    frame.Line();
    // Starting above the 1.75 s interval makes the first enabled Update throw a disc at once.
    // About 0.25 s is left over after that, so the second disc follows roughly 1.5 s later instead
    // of 1.75 s.
    qfl::Set(self, var::mElapsed, qfl::Real(2));
    frame.Line();
    qfl::Set(self, var::mEnabled, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mIsSuddenDeath, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mStateElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCornerHideDurationL, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCornerHideDurationR, qfl::Real(0));
    frame.Line();
    // A cool-down takes two steps. OnEvent only raises this flag and notes how many discs the
    // landing cleared, then Update picks the length from the number of discs alive and switches
    // the state.
    qfl::Set(self, var::mCoolDownQueued, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mCoolDown, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCoolDownClearedRotodiscs, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mSpawnState, qfl::Real(kBarrageSpawning));
    frame.Line();
    // The spawner keeps this reference and reads mScore and mPanelScale through it each time, so
    // the play state must outlive the spawner's updates and draws.
    qfl::Set(self, var::mGamePlayState, frame.Arg(2));
    frame.Line();
    // The position is only a placeholder. The real one depends on the panel scale and the screen
    // size and is set by OnRoomStart, then again by each UpdateMeter and OnResize.
    qfl::Set(self, var::mHypeMeter, frame.New(cls::HypeMeter, qfl::Real(0), qfl::Real(0)));
    frame.Line();
    // The surface is created on the first Draw rather than here, since surface_exists is false for
    // this value.
    qfl::Set(self, var::mSurface, qfl::Real(-4));
    frame.Line();
    // A ds_map is not garbage collected, so this one belongs to the spawner and lives until
    // Cleanup destroys it. It is keyed by sprite and gives the flight speed that OnSpawn and
    // SpawnCornerRotodisc look up.
    qfl::Set(self, var::mRotoSpeed, frame.Call(fn::ds_map_create));
    frame.Line();
    frame.Call(qfl_Script_populate_raveduvar_speed, qfl::Get(self, var::mRotoSpeed));
    frame.Line();
    // Six throws go to each side and no side comes more than twice in a row, even across the wrap
    // from the last entry to the first. This keeps the opening phase varied but fair, which a
    // plain coin toss would not guarantee. The 12 in the array and loop below must match the
    // length of this list.
    const double dirs[] = {-1, 1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1};
    const RValue spawnDirs = frame.Call(fn::array_create, qfl::Real(12));
    for (int32_t i = 0; i < 12; ++i)
        frame.Call(fn::array_set, spawnDirs, qfl::Real(i), qfl::Real(dirs[i]));
    qfl::Set(self, var::mSpawnDirs, spawnDirs);
    frame.Line();
    qfl::Set(self, var::mSpawnDirsLen, frame.Call(fn::array_length, spawnDirs));
    frame.Line();
    // irandom includes its upper bound, hence the -1: the start index runs from 0 to 11. A random
    // start keeps rounds from opening with the same pattern of sides.
    qfl::Set(self, var::mSpawnDirsIdx, frame.Call(fn::irandom, qfl::Get(self, var::mSpawnDirsLen) - 1));
    frame.Line();
    qfl::Set(self, var::mSpawnStateIndex, qfl::Real(0));
    frame.Line();
    const RValue phases = frame.Call(fn::array_create, qfl::Real(9));
    for (int32_t i = 0; i < 9; ++i)
    {
        // The array lists the possible numbers of discs per throw, and its single entry of 1 means
        // each throw is one disc. Only the limit changes between phases: 5 + i gives 5 for phase 0
        // and 13 for phase 8.
        const RValue counts = frame.Call(fn::array_create, qfl::Real(1), qfl::Real(1));
        frame.Call(fn::array_set, phases, qfl::Real(i),
                   frame.New(cls::SpawnerState, qfl::Real(1.75), counts, qfl::Real(5 + i)));
    }
    // The array must be stored before the binding loop below, because BarrageSpawnerPhase reads it
    // back through self.
    qfl::Set(self, var::mSpawnStates, phases);
    // The position in this list is the phase index, so the order matters. Adding a phase means
    // extending this list, the array size, both loop bounds and the disc limits together.
    const CompiledScriptFunction ends[] = {
        qfl_Script_BarrageRotoSpawner_ToNextState0, qfl_Script_BarrageRotoSpawner_ToNextState1,
        qfl_Script_BarrageRotoSpawner_ToNextState2, qfl_Script_BarrageRotoSpawner_ToNextState3,
        qfl_Script_BarrageRotoSpawner_ToNextState4, qfl_Script_BarrageRotoSpawner_ToNextState5,
        qfl_Script_BarrageRotoSpawner_ToNextState6, qfl_Script_BarrageRotoSpawner_ToNextState7,
        qfl_Script_BarrageRotoSpawner_ToNextState8};
    for (int32_t i = 0; i < 9; ++i)
    {
        frame.Line();
        BarrageSpawnerBindTo(BarrageSpawnerPhase(frame, self, qfl::Real(i)), var::ToNextState, ends[i], self);
    }
    frame.Line();
    const RValue stored = qfl::Get(qfl::Global(glob::saveData), var::rotodiscIndex);
    // The stored index may be negative to ask for a random disc, so it is clamped to a valid table
    // index first. Both -1 and -2 become 0 here, and the special cases then replace that value.
    qfl::Set(self, var::mRotodiscIndex, frame.Call(fn::clamp, stored, qfl::Real(0), qfl::Real(46)));
    frame.Line();
    // With -1 one random unlocked disc is picked here and kept for the life of the spawner. With
    // -2 the index stays 0 for now, and OnSpawn picks a new disc for each throw.
    if (qfl::Equal(stored, qfl::Real(-1)))
        qfl::Set(self, var::mRotodiscIndex, frame.Call(qfl_Script_rotodisc_get_random_unlocked));
    return frame.Return();
}

namespace
{
// The end test of a phase: the score first, then the time in the phase (when it has one).
bool BarrageSpawnerPhaseEnds(QFLObject* self, double score, double seconds)
{
    // The score is the running total of the round and not the points gained in this phase, so a
    // high score can end a phase right after it starts.
    if (qfl::GreaterEqual(BarrageSpawnerScore(self), qfl::Real(score))) return true;
    // Zero seconds means the phase has no time limit. Without the first test, mStateElapsed >= 0
    // would hold at once and each untimed phase would end in its first frame.
    return seconds > 0 && qfl::GreaterEqual(qfl::Get(self, game::var::mStateElapsed), qfl::Real(seconds));
}
} // namespace

// function() { return mGamePlayState.mScore >= 5 || mStateElapsed >= 15; }
RValue* game::qfl_Script_BarrageRotoSpawner_ToNextState0(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner_ToNextState0, self, other, result, argc, args);
    frame.Line();
    // The opening phase allows five discs. Its 15 seconds count spawning time only, since
    // mStateElapsed does not advance during a cool-down.
    return frame.Return(qfl::Bool(BarrageSpawnerPhaseEnds(self, 5, 15)));
}

// function() { return mGamePlayState.mScore >= 15 || mStateElapsed >= 15; }
RValue* game::qfl_Script_BarrageRotoSpawner_ToNextState1(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner_ToNextState1, self, other, result, argc, args);
    frame.Line();
    // The clock was reset on entry, so a player who reached this phase by time with a score of 3
    // has a fresh 15 seconds, or needs 12 more points to leave earlier.
    return frame.Return(qfl::Bool(BarrageSpawnerPhaseEnds(self, 15, 15)));
}

// function() { return mGamePlayState.mScore >= 25 || mStateElapsed >= 20; }
RValue* game::qfl_Script_BarrageRotoSpawner_ToNextState2(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner_ToNextState2, self, other, result, argc, args);
    frame.Line();
    // This is the last phase with a time limit. The three limits add up to 15 + 15 + 20 = 50
    // seconds, so after at most about 50 seconds of spawning time the round is in phase 3 with
    // eight discs, whatever the score.
    return frame.Return(qfl::Bool(BarrageSpawnerPhaseEnds(self, 25, 20)));
}

// function() { return mGamePlayState.mScore >= 40; }
RValue* game::qfl_Script_BarrageRotoSpawner_ToNextState3(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner_ToNextState3, self, other, result, argc, args);
    frame.Line();
    // From here on only points move the round forward. A player who stays below 40 keeps the limit
    // of eight discs for as long as they survive.
    return frame.Return(qfl::Bool(BarrageSpawnerPhaseEnds(self, 40, 0)));
}

// function() { return mGamePlayState.mScore >= 60; }
RValue* game::qfl_Script_BarrageRotoSpawner_ToNextState4(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner_ToNextState4, self, other, result, argc, args);
    frame.Line();
    // Update advances one phase per frame at most. If the score jumps from 39 to 62 in phase 3,
    // the next check moves to phase 4 and the one in the following frame moves to phase 5.
    return frame.Return(qfl::Bool(BarrageSpawnerPhaseEnds(self, 60, 0)));
}

// function() { return mGamePlayState.mScore >= 80; }
RValue* game::qfl_Script_BarrageRotoSpawner_ToNextState5(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner_ToNextState5, self, other, result, argc, args);
    frame.Line();
    // This phase allows ten discs, and reaching 80 raises the limit to eleven.
    return frame.Return(qfl::Bool(BarrageSpawnerPhaseEnds(self, 80, 0)));
}

// function() { return mGamePlayState.mScore >= 100; }
RValue* game::qfl_Script_BarrageRotoSpawner_ToNextState6(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner_ToNextState6, self, other, result, argc, args);
    frame.Line();
    // Eleven discs are allowed until the score reaches 100.
    return frame.Return(qfl::Bool(BarrageSpawnerPhaseEnds(self, 100, 0)));
}

// function() { return mGamePlayState.mScore >= 150; }
RValue* game::qfl_Script_BarrageRotoSpawner_ToNextState7(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner_ToNextState7, self, other, result, argc, args);
    frame.Line();
    // The widest gap between two thresholds, 50 points, is spent here with twelve discs before the
    // final limit of thirteen.
    return frame.Return(qfl::Bool(BarrageSpawnerPhaseEnds(self, 150, 0)));
}

// function() { return false; }
RValue* game::qfl_Script_BarrageRotoSpawner_ToNextState8(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageRotoSpawner_ToNextState8, self, other, result, argc, args);
    frame.Line();
    // The last phase never ends. Its limit of thirteen discs holds for the rest of the round.
    return frame.Return(qfl::Bool(false));
}

// static OnRoomStart = function() {
//     <place the meter>
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnRoomStart_40_anon_40_100_40_BarrageRotoSpawner_40_BarrageRotoSpawner, self, other,
        result, argc, args);
    frame.Line();
    // This gives the meter a valid place before the first Update, in case it is drawn earlier than
    // that.
    BarrageSpawnerPlaceMeter(frame, self);
    return frame.Return();
}

// static UpdateMeter = function() {
//     mHypeMeter.Update();
//     var s = mGamePlayState.mPanelScale;
//     mHypeMeter.x = get_screen_center_x() - 69 * s;
//     mHypeMeter.y = 26 + 198 * s + get_offset_y();
// }
RValue* game::qfl_Script_UpdateMeter_40_anon_40_200_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_UpdateMeter_40_anon_40_200_40_BarrageRotoSpawner_40_BarrageRotoSpawner, self, other,
        result, argc, args);
    frame.Line();
    // The meter's own update runs before it is placed, so the position computed from the current
    // scale is the one that stands at the end of the frame.
    frame.CallMember(qfl::Get(self, var::mHypeMeter), var::Update);
    frame.Line();
    BarrageSpawnerPlaceMeter(frame, self);
    return frame.Return();
}

// static TrackCornerDurations = function() {
//     var px = o_Player.x;
//     if (instance_exists(o_CornerRoto)) return;
//     if (px <= 30) mCornerHideDurationL += dt; else if (px <= 55) mCornerHideDurationL -= 3 * dt;
//     else mCornerHideDurationL = 0;
//     mCornerHideDurationL = max(0, mCornerHideDurationL);
//     var d = 140 - px;
//     if (d <= 30) mCornerHideDurationR += dt; else if (d <= 55) mCornerHideDurationR -= 3 * dt;
//     else mCornerHideDurationR = 0;
//     mCornerHideDurationR = max(0, mCornerHideDurationR);
// }
// Without a player the durations stay as they are.
RValue* game::qfl_Script_TrackCornerDurations_40_anon_40_300_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_TrackCornerDurations_40_anon_40_300_40_BarrageRotoSpawner_40_BarrageRotoSpawner,
        self, other, result, argc, args);
    frame.Line();
    QFLObject* player = BarrageSpawnerPlayer(frame);
    // Returning here leaves both durations untouched, and it also protects the read of x below,
    // which needs a live instance.
    if (player == nullptr) return frame.Return();
    const RValue px = qfl::GetBuiltin(player, builtin::x);
    frame.Line();
    // The timers are frozen while a corner disc is alive. SpawnCornerRotodisc has set them to
    // zero, so a second disc needs another full ten seconds of hiding after the first one is gone.
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_CornerRoto.Ref()))) return frame.Return();
    frame.Line();
    // The distance to the left wall is x itself, and to the right wall it is 140 - x. At x = 20
    // the left time grows, while the right distance of 120 resets the other. Both cannot grow in
    // one frame, since that would need x <= 30 and x >= 110 together.
    qfl::Set(self, var::mCornerHideDurationL,
             BarrageSpawnerHide(frame, qfl::Get(self, var::mCornerHideDurationL), px));
    frame.Line();
    qfl::Set(self, var::mCornerHideDurationR,
             BarrageSpawnerHide(frame, qfl::Get(self, var::mCornerHideDurationR), qfl::Real(140) - px));
    return frame.Return();
}

// static SpawnCornerRotodisc = function(side) {
//     mCornerHideDurationL = 0;
//     mCornerHideDurationR = 0;
//     var entry = rotodiscs[0];
//     var inst = pools[? o_CornerRoto].Spawn();
//     inst.sprite_index = spr_roto_corner;
//     inst.mRotationSpeed = entry[4];
//     inst.mToFlipSprite = true;
//     inst.mCustomUpdate = undefined;
//     inst.y = -12;
//     var offset = irandom_range(20, 40);
//     var speed = ds_map_find_value(mRotoSpeed, entry[2]);
//     var dir;
//     if (side > 0) { inst.x = offset; dir = point_direction(inst.x, inst.y, 140, 190); }
//     else { inst.x = 140 - offset; dir = point_direction(inst.x, inst.y, 0, 190); }
//     inst.mVel.Set(lengthdir_x(speed, dir), lengthdir_y(speed, dir));
// }
RValue* game::qfl_Script_SpawnCornerRotodisc_40_anon_40_400_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SpawnCornerRotodisc_40_anon_40_400_40_BarrageRotoSpawner_40_BarrageRotoSpawner, self,
        other, result, argc, args);
    frame.Line();
    // Both times are cleared before the disc is taken, so even when no instance comes back the
    // player gets a fresh ten seconds instead of a new attempt in each frame.
    qfl::Set(self, var::mCornerHideDurationL, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCornerHideDurationR, qfl::Real(0));
    frame.Line();
    // Corner discs use the first table entry for spin and speed, whichever disc the player has
    // selected, and have a sprite of their own.
    const RValue entry = frame.Call(fn::array_get, qfl::Global(glob::rotodiscs), qfl::Real(0));
    frame.Line();
    const RValue instValue = BarrageSpawnerTake(frame, obj::o_CornerRoto.Ref());
    QFLObject* inst = qfl::ToObject(instValue);
    if (inst == nullptr) return frame.Return();
    frame.Line();
    qfl::SetBuiltin(inst, builtin::sprite_index, spr::spr_roto_corner.Ref());
    frame.Line();
    qfl::Set(inst, var::mRotationSpeed, frame.Call(fn::array_get, entry, qfl::Real(4)));
    frame.Line();
    qfl::Set(inst, var::mToFlipSprite, qfl::Bool(true));
    frame.Line();
    // Corner discs fly straight, so no custom update from the disc table is attached to them.
    qfl::Set(inst, var::mCustomUpdate, qfl::Undefined());
    frame.Line();
    qfl::SetBuiltin(inst, builtin::y, qfl::Real(-12));
    frame.Line();
    const RValue offset = frame.Call(fn::irandom_range, qfl::Real(20), qfl::Real(40));
    frame.Line();
    // The speed is looked up by the sprite in the table entry and not by the corner sprite set
    // above, so the map needs a key for that entry.
    const RValue speed = frame.Call(fn::ds_map_find_value, qfl::Get(self, var::mRotoSpeed),
                                    frame.Call(fn::array_get, entry, qfl::Real(2)));
    frame.Line();
    // A positive side means the player hides on the right. The disc then enters on the left and
    // flies to the bottom right corner, crossing the field towards the player, and a side of zero
    // or below mirrors this.
    const bool right = qfl::Greater(frame.Arg(0), qfl::Real(0));
    // x must be set before the direction is computed, because the call below reads the position
    // back from the instance. With an offset of 30 and a player on the right, the path from (30,
    // -12) to (140, 190) points about 61 degrees below the horizontal.
    qfl::SetBuiltin(inst, builtin::x, right ? offset : qfl::Real(140) - offset);
    const RValue dir =
        frame.Call(fn::point_direction, qfl::GetBuiltin(inst, builtin::x), qfl::GetBuiltin(inst, builtin::y),
                   qfl::Real(right ? 140 : 0), qfl::Real(190));
    frame.Line();
    frame.CallMember(qfl::Get(inst, var::mVel), var::Set, frame.Call(fn::lengthdir_x, speed, dir),
                     frame.Call(fn::lengthdir_y, speed, dir));
    return frame.Return();
}

// static Update = function() {
//     UpdateMeter();
//     if (!mEnabled) return;
//     TrackCornerDurations();
//     if (mCornerHideDurationL >= 10) SpawnCornerRotodisc(-1);
//     else if (mCornerHideDurationR >= 10) SpawnCornerRotodisc(1);
//     var phase = mSpawnStates[mSpawnStateIndex];
//     if (mCoolDownQueued) {
//         var remaining = phase.maxRotodiscs - mCoolDownClearedRotodiscs;
//         var count = instance_number(o_BarrageRoto);
//         if (count < 3) { mCoolDown = 2; mSpawnState = BarrageSpawnState.COOL_DOWN; mCoolDownQueued = false;
//         } else if (count >= remaining) { mCoolDown = 5; mSpawnState = BarrageSpawnState.COOL_DOWN;
//         mCoolDownQueued = false; }
//     }
//     if (mSpawnState == BarrageSpawnState.SPAWNING) {
//         mElapsed += dt;
//         mStateElapsed += dt;
//         if (mElapsed >= phase.spawnInterval) {
//             mElapsed -= phase.spawnInterval;
//             if (instance_number(o_BarrageRoto) < phase.maxRotodiscs) {
//                 var n = phase.spawnCountArray[irandom(array_length(phase.spawnCountArray) - 1)];
//                 repeat (n) OnSpawn();
//             }
//         }
//     } else if (mSpawnState == BarrageSpawnState.COOL_DOWN) {
//         mCoolDown -= dt;
//         if (mCoolDown <= 0) mSpawnState = BarrageSpawnState.SPAWNING;
//     }
//     if (mSpawnStates[mSpawnStateIndex].ToNextState()) {
//         mSpawnStateIndex += 1;
//         mStateElapsed = 0;
//         mSpawnStateIndex = min(mSpawnStateIndex, array_length(mSpawnStates) - 1);
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_500_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_500_40_BarrageRotoSpawner_40_BarrageRotoSpawner,
                           self, other, result, argc, args);
    frame.Line();
    // The meter is updated before the enabled test, so it keeps animating and following the panel
    // while spawning is switched off.
    frame.CallMember(self, var::UpdateMeter);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mEnabled))) return frame.Return();
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    // The durations must be brought up to date before the tests below. SpawnCornerRotodisc then
    // clears both, so one stretch of hiding triggers one disc.
    frame.CallMember(self, var::TrackCornerDurations);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mCornerHideDurationL), qfl::Real(10)))
        frame.CallMember(self, var::SpawnCornerRotodisc, qfl::Real(-1));
    else if (qfl::GreaterEqual(qfl::Get(self, var::mCornerHideDurationR), qfl::Real(10)))
        frame.CallMember(self, var::SpawnCornerRotodisc, qfl::Real(1));
    frame.Line();
    // This phase governs the whole frame. A move to the next phase happens at the very end, so new
    // limits first apply in the next Update.
    QFLObject* phase = BarrageSpawnerPhase(frame, self, qfl::Get(self, var::mSpawnStateIndex));
    if (phase == nullptr) return frame.Return();
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mCoolDownQueued)))
    {
        frame.Line();
        // With a limit of 8 and 3 discs cleared by the landing, remaining is 5. Then 2 discs alive
        // give a 2 s pause and 5 or more give 5 s, while 3 or 4 match neither case and leave the
        // request queued for a later frame.
        const RValue remaining =
            qfl::Get(phase, var::maxRotodiscs) - qfl::Get(self, var::mCoolDownClearedRotodiscs);
        frame.Line();
        const RValue count = frame.Call(fn::instance_number, obj::o_BarrageRoto.Ref());
        frame.Line();
        RValue length = qfl::Real(0);
        // The order decides when both tests hold. If 7 of 8 discs were cleared, remaining is 1,
        // and with 2 alive the short pause wins, so a nearly empty field does not stay quiet for
        // long.
        if (qfl::Less(count, qfl::Real(3)))
            length = qfl::Real(2);
        else if (qfl::GreaterEqual(count, remaining))
            length = qfl::Real(5);
        // A length of zero means that neither case matched, and the flag must stay set so that the
        // test is repeated in the next frame.
        if (qfl::Greater(length, qfl::Real(0)))
        {
            qfl::Set(self, var::mCoolDown, length);
            qfl::Set(self, var::mSpawnState, qfl::Real(kBarrageCoolDown));
            qfl::Set(self, var::mCoolDownQueued, qfl::Bool(false));
        }
    }
    frame.Line();
    // The state is read after the queue is handled, so a cool-down that starts in this frame
    // already loses its first dt below and no disc is thrown in between.
    const RValue state = qfl::Get(self, var::mSpawnState);
    if (qfl::Equal(state, qfl::Real(kBarrageSpawning)))
    {
        frame.Line();
        // Both clocks advance only while spawning. mElapsed times the throws and mStateElapsed
        // times the phase.
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
        frame.Line();
        qfl::Set(self, var::mStateElapsed, qfl::Get(self, var::mStateElapsed) + dt);
        frame.Line();
        if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Get(phase, var::spawnInterval)))
        {
            frame.Line();
            // Subtracting the interval instead of resetting to zero keeps the surplus, so 1.76 s
            // leaves 0.01 s and the rhythm does not drift with the frame rate. The interval is
            // spent even when the field is full, so skipped throws do not pile up and come out in
            // a burst later.
            qfl::Set(self, var::mElapsed,
                     qfl::Get(self, var::mElapsed) - qfl::Get(phase, var::spawnInterval));
            frame.Line();
            if (qfl::Less(frame.Call(fn::instance_number, obj::o_BarrageRoto.Ref()),
                          qfl::Get(phase, var::maxRotodiscs)))
            {
                frame.Line();
                const RValue counts = qfl::Get(phase, var::spawnCountArray);
                // A random entry of the list gives the size of this throw. The limit was checked
                // once, before the loop, so an entry above 1 could carry the number of discs past
                // it.
                const RValue n = frame.Call(
                    fn::array_get, counts, frame.Call(fn::irandom, frame.Call(fn::array_length, counts) - 1));
                frame.Line();
                for (qfl::Repeat r(n); r.Next();)
                    frame.CallMember(self, var::OnSpawn);
            }
        }
    }
    else if (qfl::Equal(state, qfl::Real(kBarrageCoolDown)))
    {
        frame.Line();
        qfl::Set(self, var::mCoolDown, qfl::Get(self, var::mCoolDown) - dt);
        frame.Line();
        // Spawning resumes in the next frame because the state for this one has already been read.
        // mElapsed kept its value, so if it stood at 1.0 s when the pause began, the next disc
        // comes 0.75 s after the pause.
        if (qfl::LessEqual(qfl::Get(self, var::mCoolDown), qfl::Real(0)))
            qfl::Set(self, var::mSpawnState, qfl::Real(kBarrageSpawning));
    }
    frame.Line();
    QFLObject* current = BarrageSpawnerPhase(frame, self, qfl::Get(self, var::mSpawnStateIndex));
    // The end test runs in both states, so a score reached during a cool-down still moves the
    // round to its next phase.
    if (current != nullptr && qfl::Truth(frame.CallMember(current, var::ToNextState)))
    {
        frame.Line();
        qfl::Set(self, var::mSpawnStateIndex, qfl::Get(self, var::mSpawnStateIndex) + 1);
        frame.Line();
        qfl::Set(self, var::mStateElapsed, qfl::Real(0));
        frame.Line();
        // The index is capped at the last phase: from 8 it would go to 9, and min(9, 8) brings it
        // back to 8 before anything uses it to read the array.
        qfl::Set(self, var::mSpawnStateIndex,
                 frame.Call(fn::min, qfl::Get(self, var::mSpawnStateIndex),
                            frame.Call(fn::array_length, qfl::Get(self, var::mSpawnStates)) - 1));
    }
    return frame.Return();
}

// static ShouldSpawnCollectible = function() {
//     return !mHypeMeter.IsHypeMode() && mHypeMeter.mAmt < mHypeMeter._maxAmt;
// }
RValue* game::qfl_Script_ShouldSpawnCollectible_40_anon_40_600_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShouldSpawnCollectible_40_anon_40_600_40_BarrageRotoSpawner_40_BarrageRotoSpawner,
        self, other, result, argc, args);
    const RValue meter = qfl::Get(self, var::mHypeMeter);
    frame.Line();
    // A pickup is wanted only when it could add something: not while hype mode runs, and not once
    // the amount has reached its maximum, since the comparison is strict.
    return frame.Return(qfl::Bool(!qfl::Truth(frame.CallMember(meter, var::IsHypeMode)) &&
                                  qfl::Less(qfl::Get(meter, var::mAmt), qfl::Get(meter, var::_maxAmt))));
}

// static OnSpawn = function() {
//     if (saveData.rotodiscIndex == -2) mRotodiscIndex = rotodisc_get_random_unlocked();
//     var inst = pools[? o_BarrageRoto].Spawn();
//     inst.x = irandom_range(SPAWN_MIN_X, SPAWN_MAX_X);
//     inst.y = SPAWN_Y;
//     var entry = rotodiscs[mRotodiscIndex];
//     inst.sprite_index = entry[1];
//     inst.mRotationSpeed = entry[3];
//     inst.mToFlipSprite = entry[5];
//     inst.mCustomUpdate = entry[6];
//     if (entry[7] != undefined) entry[7](inst);
//     var sign = choose(1, -1);
//     if (mSpawnStateIndex == 0) {
//         sign = mSpawnDirs[mSpawnDirsIdx];
//         mSpawnDirsIdx = (mSpawnDirsIdx + 1) mod mSpawnDirsLen;
//     }
//     var lo = min(sign * REF_ANGLE_MIN, sign * REF_ANGLE_MAX);
//     var hi = max(sign * REF_ANGLE_MIN, sign * REF_ANGLE_MAX);
//     var dir = random_range(lo, hi) - 90;
//     var speed = ds_map_find_value(mRotoSpeed, inst.sprite_index);
//     inst.mVel.Set(lengthdir_x(speed, dir), lengthdir_y(speed, dir));
// }
RValue* game::qfl_Script_OnSpawn_40_anon_40_700_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnSpawn_40_anon_40_700_40_BarrageRotoSpawner_40_BarrageRotoSpawner, self, other,
        result, argc, args);
    frame.Line();
    // The value -2 asks for a different disc at each throw, so the index is drawn again before the
    // table is read below. Any other value keeps the disc chosen by the constructor.
    if (qfl::Equal(qfl::Get(qfl::Global(glob::saveData), var::rotodiscIndex), qfl::Real(-2)))
        qfl::Set(self, var::mRotodiscIndex, frame.Call(qfl_Script_rotodisc_get_random_unlocked));
    frame.Line();
    const RValue instValue = BarrageSpawnerTake(frame, obj::o_BarrageRoto.Ref());
    QFLObject* inst = qfl::ToObject(instValue);
    if (inst == nullptr) return frame.Return();
    frame.Line();
    // Both ends are included and the result is a whole number, so a disc can start exactly on
    // either limit given to the constructor.
    qfl::SetBuiltin(
        inst, builtin::x,
        frame.Call(fn::irandom_range, qfl::Get(self, var::SPAWN_MIN_X), qfl::Get(self, var::SPAWN_MAX_X)));
    frame.Line();
    qfl::SetBuiltin(inst, builtin::y, qfl::Get(self, var::SPAWN_Y));
    frame.Line();
    const RValue entry =
        frame.Call(fn::array_get, qfl::Global(glob::rotodiscs), qfl::Get(self, var::mRotodiscIndex));
    auto at = [&](int32_t i) { return frame.Call(fn::array_get, entry, qfl::Real(i)); };
    frame.Line();
    // The sprite must be set before the speed lookup further down, which uses the instance's
    // sprite as its key.
    qfl::SetBuiltin(inst, builtin::sprite_index, at(1));
    frame.Line();
    qfl::Set(inst, var::mRotationSpeed, at(3));
    frame.Line();
    qfl::Set(inst, var::mToFlipSprite, at(5));
    frame.Line();
    qfl::Set(inst, var::mCustomUpdate, at(6));
    frame.Line();
    const RValue onSpawn = at(7);
    // Some table entries carry an extra setup function, which receives the new instance. It runs
    // before the velocity is set, so a velocity it assigned would be overwritten, while a sprite
    // it changed would also change the speed looked up below.
    if (!qfl::IsUndefined(onSpawn)) frame.CallMethod(onSpawn, instValue);
    frame.Line();
    // The coin toss decides the side from phase 1 on. In phase 0 its result is replaced by the
    // fixed pattern, though the random number is still drawn.
    RValue sign = frame.Call(fn::choose, qfl::Real(1), qfl::Real(-1));
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::mSpawnStateIndex), qfl::Real(0)))
    {
        frame.Line();
        sign = frame.Call(fn::array_get, qfl::Get(self, var::mSpawnDirs), qfl::Get(self, var::mSpawnDirsIdx));
        frame.Line();
        // The index wraps around the pattern: after 11 comes 12 mod 12 = 0.
        RValue next = qfl::Get(self, var::mSpawnDirsIdx) + 1;
        next %= qfl::Get(self, var::mSpawnDirsLen);
        qfl::Set(self, var::mSpawnDirsIdx, next);
    }
    const RValue angleMin = qfl::Get(self, var::REF_ANGLE_MIN);
    const RValue angleMax = qfl::Get(self, var::REF_ANGLE_MAX);
    frame.Line();
    // With a negative sign the order of the two angles turns round: -25 and -40 must become a
    // range from -40 to -25. Taking the min and max gives an ordered range for both sides.
    const RValue lo = frame.Call(fn::min, sign * angleMin, sign * angleMax);
    frame.Line();
    const RValue hi = frame.Call(fn::max, sign * angleMin, sign * angleMax);
    frame.Line();
    // In GameMaker -90 degrees points straight down. A positive sign gives -65 to -50, down and to
    // the right, and a negative one gives -130 to -115, down and to the left, so a disc never
    // falls vertically.
    const RValue dir = frame.Call(fn::random_range, lo, hi) - 90;
    frame.Line();
    // ds_map_find_value gives undefined for an absent key, so a sprite used by the disc table also
    // needs a speed in this map.
    const RValue speed = frame.Call(fn::ds_map_find_value, qfl::Get(self, var::mRotoSpeed),
                                    qfl::GetBuiltin(inst, builtin::sprite_index));
    frame.Line();
    frame.CallMember(qfl::Get(inst, var::mVel), var::Set, frame.Call(fn::lengthdir_x, speed, dir),
                     frame.Call(fn::lengthdir_y, speed, dir));
    return frame.Return();
}

// static Cleanup = function() {
//     ds_map_destroy(mRotoSpeed);
//     surface_free(mSurface);
//     mHypeMeter = undefined;
//     for (var i = 0; i < array_length(mSpawnStates); i++) mSpawnStates[i] = undefined;
// }
// A surface never made (-4) is not freed.
RValue* game::qfl_Script_Cleanup_40_anon_40_800_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Cleanup_40_anon_40_800_40_BarrageRotoSpawner_40_BarrageRotoSpawner, self, other,
        result, argc, args);
    frame.Line();
    // Cleanup must be the last call on a spawner. The destroyed map's id stays in mRotoSpeed and
    // the meter is dropped below, and both Update and OnSpawn depend on them.
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mRotoSpeed));
    frame.Line();
    const RValue surface = qfl::Get(self, var::mSurface);
    if (qfl::Truth(frame.Call(fn::surface_exists, surface))) frame.Call(fn::surface_free, surface);
    frame.Line();
    qfl::Set(self, var::mHypeMeter, qfl::Undefined());
    frame.Line();
    const RValue phases = qfl::Get(self, var::mSpawnStates);
    // The phases hold methods bound to the spawner, and the spawner holds the phases. Overwriting
    // the entries breaks that circle of references.
    for (RValue i = qfl::Real(0); qfl::Less(i, frame.Call(fn::array_length, phases)); i += 1)
        frame.Call(fn::array_set, phases, i, qfl::Undefined());
    return frame.Return();
}

// static Draw = function() {
//     if (!surface_exists(mSurface)) mSurface = surface_create(140, 190);
//     surface_set_target(mSurface);
//     draw_clear_alpha(0, 0);
//     with (o_Roto) {
//         if (!mCollideWithPlayer)
//             draw_sprite_ext(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                             image_blend, image_alpha);
//     }
//     surface_reset_target();
//     draw_surface_stretched_ext(mSurface, 0, 0, 420, 570, c_white, 0.15);
// }
RValue* game::qfl_Script_Draw_40_anon_40_900_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_900_40_BarrageRotoSpawner_40_BarrageRotoSpawner,
                           self, other, result, argc, args);
    frame.Line();
    // GameMaker surfaces are volatile and can vanish, for example when the window is resized or
    // minimised, so the check is repeated at each draw. The size of 140 by 190 matches the field,
    // which lets discs be drawn at their own coordinates.
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface))))
        qfl::Set(self, var::mSurface, frame.Call(fn::surface_create, qfl::Real(140), qfl::Real(190)));
    const RValue surface = qfl::Get(self, var::mSurface);
    frame.Line();
    frame.Call(fn::surface_set_target, surface);
    frame.Line();
    // A surface keeps its old content, so without this clear to full transparency the discs would
    // leave trails from earlier frames.
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.Line();
    for (qfl::With with(frame, obj::o_Roto.Ref()); with.Next();)
    {
        QFLObject* disc = frame.Self();
        frame.Line();
        // Discs that can still hit the player are skipped here, so the faint layer shows only the
        // harmless ones.
        if (qfl::Truth(qfl::Get(disc, var::mCollideWithPlayer))) continue;
        frame.Call(fn::draw_sprite_ext, qfl::GetBuiltin(disc, builtin::sprite_index),
                   qfl::GetBuiltin(disc, builtin::image_index), qfl::GetBuiltin(disc, builtin::x),
                   qfl::GetBuiltin(disc, builtin::y), qfl::GetBuiltin(disc, builtin::image_xscale),
                   qfl::GetBuiltin(disc, builtin::image_yscale), qfl::GetBuiltin(disc, builtin::image_angle),
                   qfl::GetBuiltin(disc, builtin::image_blend), qfl::GetBuiltin(disc, builtin::image_alpha));
    }
    frame.Line();
    // The target must be reset before the surface itself is drawn, since a surface cannot be drawn
    // while it is still the target. A missing reset would also send later drawing into it.
    frame.Call(fn::surface_reset_target);
    frame.Line();
    // The stretch is threefold: 140 x 3 = 420 and 190 x 3 = 570. White leaves the colours
    // unchanged. Fading the finished layer instead of each disc keeps overlapping discs from
    // adding up to a stronger spot.
    frame.Call(fn::draw_surface_stretched_ext, surface, qfl::Real(0), qfl::Real(0), qfl::Real(420),
               qfl::Real(570), qfl::Real(0xFFFFFF), qfl::Real(0.15));
    return frame.Return();
}

// static DrawUI = function() {
//     if (instance_exists(o_Player) && o_Player.mHealth > 0) mHypeMeter.Draw(mGamePlayState.mPanelScale);
// }
RValue* game::qfl_Script_DrawUI_40_anon_40_1000_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_DrawUI_40_anon_40_1000_40_BarrageRotoSpawner_40_BarrageRotoSpawner, self, other,
        result, argc, args);
    frame.Line();
    QFLObject* player = BarrageSpawnerPlayer(frame);
    // The null test must come first because the health is read from the instance. The meter
    // disappears as soon as the health reaches zero, even if the player instance still exists.
    if (player != nullptr && qfl::Greater(qfl::Get(player, var::mHealth), qfl::Real(0)))
        frame.CallMember(qfl::Get(self, var::mHypeMeter), var::Draw,
                         qfl::Get(qfl::Get(self, var::mGamePlayState), var::mPanelScale));
    return frame.Return();
}

// static OnResize = function() {
//     <place the meter>
// }
RValue* game::qfl_Script_OnResize_40_anon_40_1100_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResize_40_anon_40_1100_40_BarrageRotoSpawner_40_BarrageRotoSpawner, self, other,
        result, argc, args);
    frame.Line();
    // The screen centre and the vertical offset feed into the position, so it is computed again
    // here instead of waiting for the next Update.
    BarrageSpawnerPlaceMeter(frame, self);
    return frame.Return();
}

// static OnEvent = function(message) {
//     var params = message.parameters;
//     switch (message.evt) {
//         case 18:
//             mHypeMeter.Shake();
//             mHypeMeter.AddHype(1);
//             trigger_event(19, { x: params.x, y: params.y, amt: mHypeMeter.mAmt });
//             var s = mGamePlayState.mPanelScale;
//             var fx = pools[? o_TimeCollectibleTrail].Spawn();
//             var pos = to_room_space(params.x, params.y, s);
//             fx.SetPositions(pos[0], pos[1], mHypeMeter.GetHeadPosition(s), mHypeMeter.y);
//             break;
//         case 23: mHypeMeter.ActivateHype(true); break;
//         case 24: mHypeMeter.ActivateHype(false); break;
//         case 11:
//             if (params.hypeMode) {
//                 mCoolDownQueued = true;
//                 var n = array_length(params.array);
//                 mCoolDownClearedRotodiscs = n;
//                 trigger_event(24, { count: n });
//             }
//             break;
//     }
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_1200_40_BarrageRotoSpawner_40_BarrageRotoSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_1200_40_BarrageRotoSpawner_40_BarrageRotoSpawner, self, other,
        result, argc, args);
    frame.Line();
    const RValue params = qfl::Get(frame.Arg(0), var::parameters);
    const RValue meter = qfl::Get(self, var::mHypeMeter);
    frame.Line();
    // Match turns the event number into its position in this list: 18 gives case 0, 23 case 1, 24
    // case 2 and 11 case 3. Reordering the list without the cases would mix up the reactions, and
    // an unlisted event falls to the default and is ignored.
    switch (qfl::Match(qfl::Get(frame.Arg(0), var::evt), qfl::Real(18), qfl::Real(23), qfl::Real(24),
                       qfl::Real(11)))
    {
        case 0:
        {
            frame.Line();
            frame.CallMember(meter, var::Shake);
            // The hype is added before the payload is built, because event 19 reports the amount
            // that includes this pickup.
            frame.CallMember(meter, var::AddHype, qfl::Real(1));
            frame.Line();
            RValue payload;
            QFLObject* p = RValue_NewStruct(&payload);
            qfl::Set(p, var::x, qfl::Get(params, var::x));
            qfl::Set(p, var::y, qfl::Get(params, var::y));
            qfl::Set(p, var::amt, qfl::Get(meter, var::mAmt));
            frame.Call(qfl_Script_trigger_event, qfl::Real(19), payload);
            frame.Line();
            const RValue scale = qfl::Get(qfl::Get(self, var::mGamePlayState), var::mPanelScale);
            frame.Line();
            const RValue fx = BarrageSpawnerTake(frame, obj::o_TimeCollectibleTrail.Ref());
            frame.Line();
            // The pickup reports its place in field coordinates, while the trail needs room
            // coordinates, so the position is converted with the same panel scale that places the
            // meter.
            const RValue pos = frame.Call(qfl_Script_to_room_space, qfl::Get(params, var::x),
                                          qfl::Get(params, var::y), scale);
            frame.Line();
            // The trail runs from the pickup to the head of the meter. The head position is asked
            // for after AddHype, so it is taken from the meter with the new amount.
            frame.CallMember(fx, var::SetPositions, frame.Call(fn::array_get, pos, qfl::Real(0)),
                             frame.Call(fn::array_get, pos, qfl::Real(1)),
                             frame.CallMember(meter, var::GetHeadPosition, scale), qfl::Get(meter, var::y));
            break;
        }
        case 1:
            frame.Line();
            frame.CallMember(meter, var::ActivateHype, qfl::Bool(true));
            break;
        case 2:
            frame.Line();
            // This is the event that a landing in hype mode raises below, so the landing branch
            // does not need to switch the meter off itself.
            frame.CallMember(meter, var::ActivateHype, qfl::Bool(false));
            break;
        case 3:
            frame.Line();
            // A landing outside hype mode changes nothing here: no cool-down is queued and no
            // event is raised.
            if (qfl::Truth(qfl::Get(params, var::hypeMode)))
            {
                frame.Line();
                qfl::Set(self, var::mCoolDownQueued, qfl::Bool(true));
                frame.Line();
                const RValue n = frame.Call(fn::array_length, qfl::Get(params, var::array));
                // The count is the number of discs in the event's array. Update subtracts it from
                // the phase limit to choose the pause. A second landing before the first request
                // is handled replaces the count instead of adding to it.
                qfl::Set(self, var::mCoolDownClearedRotodiscs, n);
                frame.Line();
                RValue payload;
                qfl::Set(RValue_NewStruct(&payload), var::count, n);
                // The event goes out after the flag and the count are stored, so a listener that
                // reacts at once finds the cool-down already queued.
                frame.Call(qfl_Script_trigger_event, qfl::Real(24), payload);
            }
            break;
        default:
            break;
    }
    return frame.Return();
}

// scripts/BarrageRotoSpawner (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BarrageRotoSpawner(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BarrageRotoSpawner, self, other, result, argc, args);
    return frame.Return();
}
