// scripts/TitleMusicManager: the manager of the title and menu music, at 125 beats a minute.
// Start-up makes it (global titleMusicManager). The title and menu screens hand it their bus
// messages: the title room's start plays the title track, the menu's plays it when none is
// tracked, leaving for play stops it, and a change of the music level sets the music group's
// gain; its Update posts the track's half beats and beats. A title start while a voice is tracked
// stops that voice first: it would otherwise loop on untracked for ever.
#include "../Game.h"
#include "MusicBeat.h"

// function TitleMusicManager() constructor {
//     mMusicInstance = noone;
//     mBeatInterval = 0.48;
//     mCurrBeat = 0;
//     mCurrHalfBeat = 0;
//     static OnEvent = function(message) { ... };
//     static Update = function() { ... };
//     static SetVolume = function() { ... };
//     SetVolume();
// }
RValue* game::qfl_Script_TitleMusicManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TitleMusicManager, self, other, result, argc, args);
    cls::TitleMusicManager.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mMusicInstance, qfl::Real(VARIABLE_TARGET_NOONE));
    frame.Line();
    qfl::Set(self, var::mBeatInterval, qfl::Real(0.48));
    frame.Line();
    qfl::Set(self, var::mCurrBeat, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCurrHalfBeat, qfl::Real(0));
    frame.Line();
    frame.CallMember(self, var::SetVolume);
    return frame.Return();
}

// The ids of the table, in the order of its cases.
namespace
{
constexpr double kTitleMusicEvents[] = {57, 0, 2, 3};
} // namespace

// static OnEvent = function(message) {
//     switch (message.evt) {
//     case 57: SetVolume(); break;
//     case 0:
//         if (mMusicInstance != noone) audio_stop_sound(mMusicInstance);
//         mMusicInstance = audio_play_sound(snd_music_title, 500, true);
//         break;
//     case 2: if (mMusicInstance == noone) mMusicInstance = audio_play_sound(snd_music_title, 500, true);
//     break; case 3:
//         audio_stop_sound(mMusicInstance);
//         mMusicInstance = noone;
//         break;
//     }
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_TitleMusicManager_40_TitleMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_100_40_TitleMusicManager_40_TitleMusicManager,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    const RValue noone = qfl::Real(VARIABLE_TARGET_NOONE);
    auto start = [&]
    {
        qfl::Set(self, var::mMusicInstance,
                 frame.Call(fn::audio_play_sound, snd::snd_music_title.Ref(), qfl::Real(musicbeat::kPriority),
                            qfl::Bool(true)));
    };
    frame.Line();
    switch (qfl::MatchNumber<kTitleMusicEvents>(qfl::View(message, var::evt)))
    {
        case 0: // 57
            frame.Line();
            frame.CallMember(self, var::SetVolume);
            break;
        case 1: // 0
            frame.Line();
            if (qfl::NotEqual(qfl::Get(self, var::mMusicInstance), noone))
                frame.Call(fn::audio_stop_sound, qfl::Get(self, var::mMusicInstance));
            frame.Line();
            start();
            break;
        case 2: // 2
            frame.Line();
            if (qfl::Equal(qfl::Get(self, var::mMusicInstance), noone)) start();
            break;
        case 3: // 3
            frame.Line();
            frame.Call(fn::audio_stop_sound, qfl::Get(self, var::mMusicInstance));
            frame.Line();
            qfl::Set(self, var::mMusicInstance, noone);
            break;
        default:
            break;
    }
    return frame.Return();
}

// static Update = function() { the beat tracking of the tracked voice }
RValue* game::qfl_Script_Update_40_anon_40_200_40_TitleMusicManager_40_TitleMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_TitleMusicManager_40_TitleMusicManager,
                           self, other, result, argc, args);
    musicbeat::Update(frame, self);
    return frame.Return();
}

// static SetVolume = function() { audio_group_set_gain(audiogroup_music, clamp(saveData.playMusic, 0, 1), 0);
// }
RValue* game::qfl_Script_SetVolume_40_anon_40_300_40_TitleMusicManager_40_TitleMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SetVolume_40_anon_40_300_40_TitleMusicManager_40_TitleMusicManager, self, other,
        result, argc, args);
    musicbeat::SetVolume(frame);
    return frame.Return();
}

// scripts/TitleMusicManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_TitleMusicManager(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TitleMusicManager, self, other, result, argc, args);
    return frame.Return();
}
