// scripts/IngameMusicManager: the manager of the music of play, at 130 beats a minute. Start-up
// makes it (global ingameMusicManager). The play and pause states hand it their bus messages: the
// play room's start plays the in-game track for the classic and barrage modes, the phantom panel
// the phantom track, quitting stops it; its Update posts the track's half beats and beats.
#include "../Game.h"
#include "MusicBeat.h"

// function IngameMusicManager() constructor {
//     mMusicInstance = noone;
//     mBeatInterval = 60 / 130;
//     mCurrBeat = 0;
//     mCurrHalfBeat = 0;
//     mGain = 1;
//     static OnEvent = function(message) { ... };
//     static Update = function() { ... };
//     static SetVolume = function() { ... };
// }
RValue* game::qfl_Script_IngameMusicManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IngameMusicManager, self, other, result, argc, args);
    cls::IngameMusicManager.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mMusicInstance, qfl::Real(VARIABLE_TARGET_NOONE));
    frame.Line();
    qfl::Set(self, var::mBeatInterval, qfl::Real(60) / qfl::Real(130));
    frame.Line();
    qfl::Set(self, var::mCurrBeat, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCurrHalfBeat, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mGain, qfl::Real(1));
    return frame.Return();
}

// The ids of the table, in the order of its cases.
namespace
{
constexpr double kIngameMusicEvents[] = {4, 5, 30};
} // namespace

namespace game
{
namespace
{
// The handler's frame and switch, for every message the entry below does not settle.
[[gnu::noinline]] RValue* IngameMusicManager_OnEventFrame(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_100_40_IngameMusicManager_40_IngameMusicManager, self, other,
        result, argc, args);
    const RValue& message = frame.Arg(0);
    auto start = [&](const game::Asset<game::AssetKind::Sound>& track)
    {
        qfl::Set(self, var::mMusicInstance,
                 frame.Call(fn::audio_play_sound, track.Ref(), qfl::Real(musicbeat::kPriority),
                            qfl::Bool(true), qfl::Get(self, var::mGain), qfl::Real(0), qfl::Real(1)));
    };
    frame.Line();
    switch (qfl::MatchNumber<kIngameMusicEvents>(qfl::View(message, var::evt)))
    {
        case 0: // 4
        {
            frame.Line();
            const RValue mode = qfl::Get(qfl::Get(message, var::parameters), var::mode);
            if ((qfl::Equal(mode, qfl::Real(0)) || qfl::Equal(mode, qfl::Real(2))) &&
                !musicbeat::Playing(frame, self))
                start(snd::snd_music_ingame);
            break;
        }
        case 1: // 5
            frame.Line();
            if (!musicbeat::Playing(frame, self)) start(snd::snd_music_phantom);
            break;
        case 2: // 30
            frame.Line();
            if (musicbeat::Playing(frame, self))
            {
                frame.Call(fn::audio_stop_sound, qfl::Get(self, var::mMusicInstance));
                qfl::Set(self, var::mMusicInstance, qfl::Real(VARIABLE_TARGET_NOONE));
            }
            break;
        default:
            break;
    }
    return frame.Return();
}

// The entry's test with the id searched for in the message's members, for every message the quick
// test of the entry below does not settle.
[[gnu::noinline]] RValue* IngameMusicManager_OnEventSearch(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    result->Clear();
    const RValue& first = qfl::ScriptFrame::ArgOf(argc, args, 0);
    if (qfl::OwnCase<kIngameMusicEvents>(qfl::OwnCell(first, var::evt)) == -1) return result;
    return IngameMusicManager_OnEventFrame(self, other, result, argc, args);
}
} // namespace
} // namespace game

// static OnEvent = function(message) {
//     var playing = mMusicInstance != noone && audio_is_playing(mMusicInstance);
//     switch (message.evt) {
//     case 4:
//         var mode = message.parameters.mode;
//         if ((mode == 0 || mode == 2) && !playing)
//             mMusicInstance = audio_play_sound(snd_music_ingame, 500, true, mGain, 0, 1);
//         break;
//     case 5:
//         if (!playing) mMusicInstance = audio_play_sound(snd_music_phantom, 500, true, mGain, 0, 1);
//         break;
//     case 30:
//         if (playing) {
//             audio_stop_sound(mMusicInstance);
//             mMusicInstance = noone;
//         }
//         break;
//     }
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_IngameMusicManager_40_IngameMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    // An id the switch does not list, read as the message's own real, runs nothing that could raise
    // or call out: the call ends here, its result cleared as its frame would clear it, without the
    // frame's set-up. The id found where the last message held it, and a result that holds no
    // counted reference, end the call without calling anything; a listed id found there goes to the
    // frame (which clears the result and reads the id again), any other message to the search.
    const RValue& first = qfl::ScriptFrame::ArgOf(argc, args, 0);
    const int32_t found = qfl::OwnCaseAtBucket<kIngameMusicEvents>(first, var::evt);
    if (found == -1 && qfl::ClearWithoutRelease(result)) return result;
    if (found >= 0) return IngameMusicManager_OnEventFrame(self, other, result, argc, args);
    return IngameMusicManager_OnEventSearch(self, other, result, argc, args);
}

// static Update = function() { the beat tracking of the tracked voice }
RValue* game::qfl_Script_Update_40_anon_40_200_40_IngameMusicManager_40_IngameMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_IngameMusicManager_40_IngameMusicManager,
                           self, other, result, argc, args);
    musicbeat::Update(frame, self);
    return frame.Return();
}

// static SetVolume = function() { audio_group_set_gain(audiogroup_music, clamp(saveData.playMusic, 0, 1), 0);
// }
RValue* game::qfl_Script_SetVolume_40_anon_40_300_40_IngameMusicManager_40_IngameMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SetVolume_40_anon_40_300_40_IngameMusicManager_40_IngameMusicManager, self, other,
        result, argc, args);
    musicbeat::SetVolume(frame);
    return frame.Return();
}

// scripts/IngameMusicManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_IngameMusicManager(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_IngameMusicManager, self, other, result, argc, args);
    return frame.Return();
}
