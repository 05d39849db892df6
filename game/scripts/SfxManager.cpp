// scripts/SfxManager: the manager of the sound effects, which plays the sounds that bus events call
// for, every one at priority 500 and not looped, fire and forget. Start-up makes it (global
// sfxManager); the states hand it their bus messages and the play and tutorial states call its
// Update, which shortens the window within which pickups climb the pickup sequence. The effects
// group's gain is the save data's playSfx, kept within 0..1: the save file is outside input.
#include <array>
#include <cstring>
#include <iterator>

#include "../Game.h"

namespace
{
constexpr double kSfxPriority = 500;

// audio_play_sound(sound, 500, false, gain)
void SfxManager_Play(const qfl::Frame& frame, const RValue& sound, const RValue& gain)
{
    frame.Call(game::fn::audio_play_sound, sound, qfl::Real(kSfxPriority), qfl::Bool(false), gain);
}
void SfxManager_Play(const qfl::Frame& frame, const game::Asset<game::AssetKind::Sound>& sound, double gain)
{
    SfxManager_Play(frame, sound.Ref(), qfl::Real(gain));
}
// audio_play_sound(sound, 500, false, gain, 0, pitch)
void SfxManager_PlayPitched(const qfl::Frame& frame, const RValue& sound, const RValue& gain,
                            const RValue& pitch)
{
    frame.Call(game::fn::audio_play_sound, sound, qfl::Real(kSfxPriority), qfl::Bool(false), gain,
               qfl::Real(0), pitch);
}
// random_range(low, high)
RValue SfxManager_Random(const qfl::Frame& frame, double low, double high)
{
    return frame.Call(game::fn::random_range, qfl::Real(low), qfl::Real(high));
}
// The element an array index of 0..count-1 reads: its whole part (a fraction reads the element
// below it, as an index does).
int32_t SfxManager_Slot(const RValue& index, int32_t count)
{
    for (int32_t slot = count - 1; slot > 0; --slot)
        if (qfl::GreaterEqual(index, qfl::Real(slot))) return slot;
    return 0;
}
// choose(snd_jump_1, snd_jump_2, snd_jump_3, snd_jump_4)
RValue SfxManager_AnyJump(const qfl::Frame& frame)
{
    return frame.Call(game::fn::choose, game::snd::snd_jump_1.Ref(), game::snd::snd_jump_2.Ref(),
                      game::snd::snd_jump_3.Ref(), game::snd::snd_jump_4.Ref());
}
} // namespace

// function SfxManager() constructor {
//     mPickupElapsed = 0;
//     mPickupSfxIndex = 0;
//     static OnEvent = function(message) { ... };
//     static Update = function() { ... };
//     static SetVolume = function() { ... };
//     SetVolume();
// }
RValue* game::qfl_Script_SfxManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SfxManager, self, other, result, argc, args);
    cls::SfxManager.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mPickupElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mPickupSfxIndex, qfl::Real(0));
    frame.Line();
    frame.CallMember(self, var::SetVolume);
    return frame.Return();
}

// The ids of the table, in the order of its cases.
namespace
{
constexpr double kSfxEvents[] = {1,  6,  8,  10, 11, 13, 14, 15, 16, 17, 18, 19, 21,
                                 22, 23, 24, 27, 29, 32, 33, 34, 35, 36, 37, 38, 39,
                                 40, 41, 42, 43, 44, 45, 49, 50, 51, 53, 54, 58, 59};

// A case that only plays fixed sounds: its audio_play_sound calls in order, each of one sound at a
// fixed gain, in the three-argument form for kSfxDefaultGain and the six-argument form (offset 0)
// when it has a pitch. `line` is the line of the case's statement in this file, which the frame's
// trace shows while the calls run.
constexpr double kSfxDefaultGain = -1;
constexpr double kSfxNoPitch = -1;
struct SfxPlay
{
    game::Asset<game::AssetKind::Sound> sound;
    double gain;
    double pitch = kSfxNoPitch;
};
struct SfxPlays
{
    int32_t line = 0;
    int32_t count = 0;
    SfxPlay plays[3] = {};
};
template <typename... P> constexpr SfxPlays SfxFixed(qfl::SourceLocation where, P... plays)
{
    return SfxPlays{static_cast<int32_t>(where.line()), static_cast<int32_t>(sizeof...(P)), {plays...}};
}
constexpr qfl::SourceLocation SfxHere(qfl::SourceLocation where = qfl::SourceLocation::current())
{
    return where;
}

// The fixed cases by case number; the others have no plays and run in the frame's switch.
constexpr SfxPlays kSfxFixedCases[] = {
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_title_appear, 0.7}),   // 1
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_phantom_vanish, 0.7}), // 6
    {},                                                               // 8
    {},                                                               // 10
    {},                                                               // 11
    {},                                                               // 13
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_death_hit, 0.8}),      // 14
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_death_hop, 0.5}),      // 15
    {},                                                               // 16
    {},                                                               // 17
    {},                                                               // 18
    {},                                                               // 19
    {},                                                               // 21
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_timeup_sting, 1.2}, SfxPlay{game::snd::snd_timeup_sting, 1.2},
             SfxPlay{game::snd::snd_timeup, 0.8}), // 22
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_hype_start_1, 0.85},
             SfxPlay{game::snd::snd_hype_start_2, 0.7}), // 23
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_cooldown_clear, 1.0},
             SfxPlay{game::snd::snd_barrage_sting, 1.25}, SfxPlay{game::snd::snd_barrage_sting, 1.25}), // 24
    {},                                                                                                 // 27
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_start, 0.65}),                                           // 29
    {},                                                                                                 // 32
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_select, 0.7}),                                           // 33
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_back, 0.7}),                                             // 34
    {},                                                                                                 // 35
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_screen_open, kSfxDefaultGain}),                          // 36
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_confirm_jingle, 0.7}),                                   // 37
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_timeup_sting, 1.2},
             SfxPlay{game::snd::snd_timeup_sting, 1.2}), // 38
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_barrage_sting, 1.25},
             SfxPlay{game::snd::snd_barrage_sting, 1.25}),           // 39
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_back, 1.25}),         // 40
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_unlock_enter, 0.85}), // 41
    {},                                                              // 42
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_unlock_open, 1.0},
             SfxPlay{game::snd::snd_unlock_open, 1.0}), // 43
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_confirm_jingle, 0.7},
             SfxPlay{game::snd::snd_unlock_reveal, 1.25}),             // 44
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_unlock_confirm, 1.25}), // 45
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_confirm_jingle, 1.0},
             SfxPlay{game::snd::snd_unlock_reveal, 1.25}),             // 49
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_checkbox, 0.75, 1.0}),  // 50
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_checkbox, 0.75, 0.85}), // 51
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_select, 0.7}),          // 53
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_tutorial_done, 0.7}),   // 54
    {},                                                                // 58
    SfxFixed(SfxHere(), SfxPlay{game::snd::snd_back, 1.25}),           // 59
};
static_assert(std::size(kSfxFixedCases) == std::size(kSfxEvents), "one entry per case");

// The audio_play_sound calls of the fixed cases, made once from the table above: each call's
// arguments as the bits it passes (the sound's reference, the priority, the flag, then the gain,
// the offset and the pitch as far as its form takes them), none of which owns a reference.
struct SfxFixedCall
{
    int32_t argc = 0;
    alignas(RValue) unsigned char args[6 * sizeof(RValue)] = {};
};
struct SfxFixedCalls
{
    int32_t count = 0;
    SfxFixedCall calls[3];
};
std::array<SfxFixedCalls, std::size(kSfxFixedCases)> SfxManager_MakeFixedCalls()
{
    std::array<SfxFixedCalls, std::size(kSfxFixedCases)> made;
    for (size_t c = 0; c < made.size(); ++c)
    {
        const SfxPlays& fixed = kSfxFixedCases[c];
        made[c].count = fixed.count;
        for (int32_t i = 0; i < fixed.count; ++i)
        {
            const SfxPlay& play = fixed.plays[i];
            const RValue args[6] = {play.sound.Ref(), qfl::Real(kSfxPriority),
                                    qfl::Bool(false), qfl::Real(play.gain),
                                    qfl::Real(0),     qfl::Real(play.pitch)};
            SfxFixedCall& call = made[c].calls[i];
            call.argc = play.gain == kSfxDefaultGain ? 3 : (play.pitch == kSfxNoPitch ? 4 : 6);
            std::memcpy(call.args, static_cast<const void*>(args), sizeof call.args);
        }
    }
    return made;
}
const std::array<SfxFixedCalls, std::size(kSfxFixedCases)> kSfxFixedCalls = SfxManager_MakeFixedCalls();

// The calls of fixed case `index`, in its order, made by `self` with `other` as the handler's frame
// makes them, each on a copy of its arguments (the built-in may change what it is given).
[[gnu::always_inline]] inline void SfxManager_PlayFixed(QFLObject* self, QFLObject* other, int32_t index)
{
    const SfxFixedCalls& fixed = kSfxFixedCalls[static_cast<size_t>(index)];
    RValue played;
    for (int32_t i = 0; i < fixed.count; ++i)
    {
        alignas(RValue) unsigned char args[sizeof fixed.calls[i].args];
        std::memcpy(args, fixed.calls[i].args, sizeof args);
        qfl::CallWith(game::fn::audio_play_sound, self, other, &played, fixed.calls[i].argc,
                      reinterpret_cast<RValue*>(args));
    }
}
} // namespace

namespace game
{
namespace
{
// The handler's frame and switch, for every message the entry below does not settle but a fixed
// case it found (SfxManager_OnEventFixed). `early` is the case the entry found with `parameters`
// the message's own cell, or kCaseUnread.
[[gnu::noinline]] RValue* SfxManager_OnEventFrame(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args, int32_t early,
                                                  const RValue* parameters)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_100_40_SfxManager_40_SfxManager, self, other,
                           result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // p is read in place: each case that uses it reads its members before it calls anything, and
    // only built-ins run from here to there, so nothing can store into the message meanwhile.
    qfl::ViewSpare spare;
    const RValue& p = early >= 0 ? *parameters : qfl::View(message, var::parameters, spare);
    frame.Line();
    const int32_t chosen = early >= 0 ? early : qfl::MatchNumber<kSfxEvents>(qfl::View(message, var::evt));
    switch (chosen)
    {
        case 2: // 8
        {
            frame.Line();
            const RValue sound = SfxManager_AnyJump(frame);
            SfxManager_PlayPitched(frame, sound, qfl::Real(0.4), SfxManager_Random(frame, 0.95, 1.05));
            break;
        }
        case 3: // 10
        {
            frame.Line();
            const RValue c = qfl::Get(p, var::currentCount);
            const game::Asset<game::AssetKind::Sound> sounds[] = {snd::snd_jump_over_1, snd::snd_jump_over_2,
                                                                  snd::snd_jump_over_3, snd::snd_jump_over_4,
                                                                  snd::snd_jump_over_5};
            const RValue at = frame.Call(fn::clamp, c - 1, qfl::Real(0), qfl::Real(4));
            frame.Line();
            SfxManager_Play(frame, sounds[SfxManager_Slot(at, 5)].Ref(),
                            qfl::Real(0.35) + qfl::Real(0.1) * (c - 1));
            break;
        }
        case 4: // 11
        {
            frame.Line();
            const RValue entries = qfl::Get(p, var::array);
            const RValue n = qfl::Truth(frame.Call(fn::is_array, entries))
                                 ? frame.Call(fn::array_length, entries)
                                 : qfl::Real(0);
            frame.Line();
            const game::Asset<game::AssetKind::Sound> combo =
                qfl::Equal(n, qfl::Real(2))
                    ? snd::snd_combo_2
                    : (qfl::Greater(n, qfl::Real(2)) ? snd::snd_combo_3 : snd::snd_combo_1);
            SfxManager_Play(frame, combo, 0.55);
            frame.Line();
            const RValue hit = frame.Call(fn::choose, snd::snd_combo_hit_1.Ref(), snd::snd_combo_hit_2.Ref(),
                                          snd::snd_combo_hit_3.Ref(), snd::snd_combo_hit_4.Ref());
            SfxManager_PlayPitched(frame, hit, qfl::Real(0.35) + qfl::Real(0.1) * (n - 1),
                                   SfxManager_Random(frame, 0.95, 1.05));
            break;
        }
        case 5: // 13
        {
            frame.Line();
            const RValue sound = SfxManager_AnyJump(frame);
            SfxManager_PlayPitched(frame, sound, qfl::Real(0.45), SfxManager_Random(frame, 1.15, 1.225));
            break;
        }
        case 8: // 16
        {
            frame.Line();
            const RValue sound =
                frame.Call(fn::choose, snd::snd_land_1.Ref(), snd::snd_land_2.Ref(), snd::snd_land_3.Ref());
            SfxManager_PlayPitched(frame, sound, qfl::Real(0.65), SfxManager_Random(frame, 0.95, 1.05));
            break;
        }
        case 9:  // 17
        case 10: // 18
        {
            frame.Line();
            if (qfl::Greater(qfl::Get(self, var::mPickupElapsed), qfl::Real(0)))
                qfl::Set(self, var::mPickupSfxIndex,
                         frame.Call(fn::min, qfl::Get(self, var::mPickupSfxIndex) + 1, qfl::Real(6)));
            else
                qfl::Set(self, var::mPickupSfxIndex, qfl::Real(0));
            frame.Line();
            qfl::Set(self, var::mPickupElapsed, qfl::Real(1));
            frame.Line();
            const game::Asset<game::AssetKind::Sound> run[] = {
                snd::snd_pickup_1, snd::snd_pickup_2, snd::snd_pickup_3, snd::snd_pickup_4,
                snd::snd_pickup_5, snd::snd_pickup_6, snd::snd_pickup_7};
            SfxManager_Play(frame, run[SfxManager_Slot(qfl::Get(self, var::mPickupSfxIndex), 7)], 0.3);
            break;
        }
        case 11: // 19
            frame.Line();
            if (qfl::Equal(qfl::Get(p, var::amt), qfl::Real(15)))
                SfxManager_Play(frame, snd::snd_barrage_bonus, 0.35);
            break;
        case 12: // 21
            frame.Line();
            if (qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::timeupDisplay)))
                SfxManager_Play(frame, snd::snd_time_warning, 0.55);
            break;
        case 16: // 27
            frame.Line();
            SfxManager_PlayPitched(frame, snd::snd_option_move.Ref(), qfl::Real(0.75),
                                   SfxManager_Random(frame, 0.95, 1.1));
            break;
        case 18: // 32
            frame.Line();
            SfxManager_PlayPitched(frame, snd::snd_tick.Ref(), qfl::Real(0.65),
                                   SfxManager_Random(frame, 1.25, 1.3));
            break;
        case 21: // 35
            frame.Line();
            SfxManager_PlayPitched(frame, snd::snd_tick.Ref(), qfl::Real(0.65),
                                   SfxManager_Random(frame, 0.95, 1.05));
            break;
        case 28: // 42
            frame.Line();
            SfxManager_PlayPitched(frame, snd::snd_unlock_tick.Ref(), qfl::Real(0.75),
                                   qfl::Real(1) + qfl::Real(0.225) * qfl::Get(p, var::beat));
            break;
        case 37: // 58
            frame.Line();
            frame.CallMember(self, var::SetVolume);
            frame.Line();
            if (!qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
                SfxManager_Play(frame, snd::snd_tick, 1.0);
            break;
        default:
            if (chosen >= 0)
            {
                frame.Line(kSfxFixedCases[chosen].line);
                SfxManager_PlayFixed(frame.Self(), frame.Other(), chosen);
            }
            break;
    }
    return frame.Return();
}

// A fixed case that the entry found, which reads nothing of the message: its plays alone under
// the trace record of the handler at the line of its table entry, the result cleared as the
// handler's frame clears it.
[[gnu::noinline]] RValue* SfxManager_OnEventFixed(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t index)
{
    const qfl::TraceFrame frame(info::qfl_Script_OnEvent_40_anon_40_100_40_SfxManager_40_SfxManager,
                                kSfxFixedCases[index].line);
    result->Clear();
    SfxManager_PlayFixed(self, other, index);
    return result;
}

// The case `early` that an entry found (0 or more): a fixed one in its short frame, any other in
// the frame's switch.
[[gnu::always_inline]] inline RValue* SfxManager_OnEventCase(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args,
                                                             int32_t early, const RValue* parameters)
{
    if (kSfxFixedCases[early].count > 0) return SfxManager_OnEventFixed(self, other, result, early);
    return SfxManager_OnEventFrame(self, other, result, argc, args, early, parameters);
}

// The entry's test with the two members searched for in the message, for every message the quick
// test of the entry below does not settle.
[[gnu::noinline]] RValue* SfxManager_OnEventSearch(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    result->Clear();
    const RValue& first = qfl::ScriptFrame::ArgOf(argc, args, 0);
    const RValue* parameters = qfl::OwnCell(first, var::parameters);
    const int32_t early =
        parameters != nullptr ? qfl::OwnCase<kSfxEvents>(qfl::OwnCell(first, var::evt)) : qfl::kCaseUnread;
    if (early == -1) return result;
    if (early >= 0) return SfxManager_OnEventCase(self, other, result, argc, args, early, parameters);
    return SfxManager_OnEventFrame(self, other, result, argc, args, early, parameters);
}
} // namespace
} // namespace game

// static OnEvent = function(message) {
//     var p = message.parameters;
//     switch (message.evt) {
//     case 1: audio_play_sound(snd_title_appear, 500, false, 0.7); break;
//     case 6: audio_play_sound(snd_phantom_vanish, 500, false, 0.7); break;
//     case 8: audio_play_sound(choose(snd_jump_1, snd_jump_2, snd_jump_3, snd_jump_4), 500, false, 0.4, 0,
//                              random_range(0.95, 1.05)); break;
//     case 10:
//         var c = p.currentCount;
//         var sounds = [snd_jump_over_1, snd_jump_over_2, snd_jump_over_3, snd_jump_over_4, snd_jump_over_5];
//         audio_play_sound(sounds[clamp(c - 1, 0, 4)], 500, false, 0.35 + 0.1 * (c - 1));
//         break;
//     case 11:
//         var n = is_array(p.array) ? array_length(p.array) : 0;
//         audio_play_sound(n == 2 ? snd_combo_2 : (n > 2 ? snd_combo_3 : snd_combo_1), 500, false, 0.55);
//         audio_play_sound(choose(snd_combo_hit_1, snd_combo_hit_2, snd_combo_hit_3, snd_combo_hit_4), 500,
//         false,
//                          0.35 + 0.1 * (n - 1), 0, random_range(0.95, 1.05));
//         break;
//     case 13: audio_play_sound(choose(snd_jump_1, ..., snd_jump_4), 500, false, 0.45, 0,
//     random_range(1.15, 1.225)); break; case 14: audio_play_sound(snd_death_hit, 500, false, 0.8); break;
//     case 15: audio_play_sound(snd_death_hop, 500, false, 0.5); break;
//     case 16: audio_play_sound(choose(snd_land_1, snd_land_2, snd_land_3), 500, false, 0.65, 0,
//                               random_range(0.95, 1.05)); break;
//     case 17: case 18:
//         if (mPickupElapsed > 0) mPickupSfxIndex = min(mPickupSfxIndex + 1, 6); else mPickupSfxIndex = 0;
//         mPickupElapsed = 1;
//         audio_play_sound([snd_pickup_1, ..., snd_pickup_7][mPickupSfxIndex], 500, false, 0.3);
//         break;
//     case 19: if (p.amt == 15) audio_play_sound(snd_barrage_bonus, 500, false, 0.35); break;
//     case 21: if (saveData.timeupDisplay) audio_play_sound(snd_time_warning, 500, false, 0.55); break;
//     case 22: sting twice at 1.2, then snd_timeup at 0.8; break;
//     case 23: snd_hype_start_1 at 0.85, then snd_hype_start_2 at 0.7; break;
//     case 24: snd_cooldown_clear at 1, then snd_barrage_sting twice at 1.25; break;
//     case 27: audio_play_sound(snd_option_move, 500, false, 0.75, 0, random_range(0.95, 1.1)); break;
//     case 29: snd_start at 0.65; case 32: snd_tick at 0.65, pitch random_range(1.25, 1.3);
//     case 33: snd_select at 0.7; case 34: snd_back at 0.7;
//     case 35: snd_tick at 0.65, pitch random_range(0.95, 1.05); case 36: audio_play_sound(snd_screen_open,
//     500, false); case 37: snd_confirm_jingle at 0.7; case 38: snd_timeup_sting twice at 1.2; case 39:
//     snd_barrage_sting twice at 1.25; case 40: case 59: snd_back at 1.25; case 41: snd_unlock_enter at 0.85;
//     case 42: snd_unlock_tick at 0.75, pitch 1 + 0.225 * p.beat; case 43: snd_unlock_open twice at 1; case
//     44: snd_confirm_jingle at 0.7, then snd_unlock_reveal at 1.25; case 45: snd_unlock_confirm at 1.25;
//     case 49: snd_confirm_jingle at 1, then snd_unlock_reveal at 1.25; case 50: snd_checkbox at 0.75, pitch
//     1; case 51: snd_checkbox at 0.75, pitch 0.85; case 53: snd_select at 0.7; case 54: snd_tutorial_done at
//     0.7; case 58: SetVolume(); if (!is_targeting_desktop()) audio_play_sound(snd_tick, 500, false, 1);
//     break;
//     }
// }
// Id 10 clamps its index: a count below 1 would read element -1 (the gain formula is kept).
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_SfxManager_40_SfxManager(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    // The two members the switch reads, found as the message's own plain values, select its case
    // before the frame is made: an id it does not list runs nothing that could raise or call out, so
    // the call ends here, its result cleared as its frame would clear it, without the frame's set-up.
    // Any other message reads them in the frame. Both found where the last message held them, and a
    // result that holds no counted reference, end the call without calling anything; a listed id
    // found so plays its fixed sounds under the handler's trace alone, or enters the frame with its
    // case (either clears the result), and any other message goes on to the search.
    const RValue& first = qfl::ScriptFrame::ArgOf(argc, args, 0);
    const RValue* parameters = qfl::OwnCellAtBucket(first, var::parameters);
    const int32_t early =
        parameters != nullptr ? qfl::OwnCaseAtBucket<kSfxEvents>(first, var::evt) : qfl::kCaseUnread;
    if (early == -1 && qfl::ClearWithoutRelease(result)) return result;
    if (early >= 0) return SfxManager_OnEventCase(self, other, result, argc, args, early, parameters);
    return SfxManager_OnEventSearch(self, other, result, argc, args);
}

// static Update = function() {
//     mPickupElapsed = max(0, mPickupElapsed - 1.5 * dt2);
// }
RValue* game::qfl_Script_Update_40_anon_40_200_40_SfxManager_40_SfxManager(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_SfxManager_40_SfxManager, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mPickupElapsed,
             frame.Call(fn::max, qfl::Real(0),
                        qfl::Get(self, var::mPickupElapsed) - qfl::Real(1.5) * qfl::Global(glob::dt2)));
    return frame.Return();
}

// static SetVolume = function() {
//     audio_group_set_gain(audiogroup_sfx, clamp(saveData.playSfx, 0, 1), 0);
// }
RValue* game::qfl_Script_SetVolume_40_anon_40_300_40_SfxManager_40_SfxManager(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetVolume_40_anon_40_300_40_SfxManager_40_SfxManager, self, other,
                           result, argc, args);
    frame.Line();
    const RValue level = qfl::Get(qfl::Global(glob::saveData), var::playSfx);
    frame.Call(fn::audio_group_set_gain, qfl::Real(snd::audiogroup_sfx),
               frame.Call(fn::clamp, level, qfl::Real(0), qfl::Real(1)), qfl::Real(0));
    return frame.Return();
}

// scripts/SfxManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SfxManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SfxManager, self, other, result, argc, args);
    return frame.Return();
}
