// What the two music managers share: whether their tracked voice plays, the beat tracking that
// posts the half-beat (56) and beat (55) events from the voice's track position, and the music
// group's gain from the save data's playMusic, kept within 0..1 (the save file is outside input).
#pragma once

#include "../Game.h"

namespace musicbeat
{
inline constexpr double kBeatEvent = 55;
inline constexpr double kHalfBeatEvent = 56;
inline constexpr double kPriority = 500;

// mMusicInstance != noone && audio_is_playing(mMusicInstance)
inline bool Playing(qfl::Frame& frame, QFLObject* self)
{
    const RValue voice = qfl::Get(self, game::var::mMusicInstance);
    if (qfl::Equal(voice, qfl::Real(VARIABLE_TARGET_NOONE))) return false;
    return qfl::Truth(frame.Call(game::fn::audio_is_playing, voice));
}

// if (mMusicInstance == noone || !audio_is_playing(mMusicInstance)) return;
// var p = audio_sound_get_track_position(mMusicInstance);
// var h = floor(p / (mBeatInterval / 2));
// var b = floor(p / mBeatInterval);
// if (h != mCurrHalfBeat) { mCurrHalfBeat = h; trigger_event(56, { halfBeat: h, beat: mCurrBeat }); }
// if (b != mCurrBeat) { mCurrBeat = b; trigger_event(55, { beat: b }); }
inline void Update(qfl::Frame& frame, QFLObject* self)
{
    frame.Line();
    if (!Playing(frame, self)) return;
    frame.Line();
    const RValue p =
        frame.Call(game::fn::audio_sound_get_track_position, qfl::Get(self, game::var::mMusicInstance));
    frame.Line();
    const RValue interval = qfl::Get(self, game::var::mBeatInterval);
    const RValue h = frame.Call(game::fn::floor, p / (interval / qfl::Real(2)));
    frame.Line();
    const RValue b = frame.Call(game::fn::floor, p / interval);
    frame.Line();
    if (qfl::NotEqual(h, qfl::Get(self, game::var::mCurrHalfBeat)))
    {
        qfl::Set(self, game::var::mCurrHalfBeat, h);
        RValue payload;
        QFLObject* fields = RValue_NewStruct(&payload);
        qfl::Set(fields, game::var::halfBeat, h);
        qfl::Set(fields, game::var::beat, qfl::Get(self, game::var::mCurrBeat));
        frame.Call(game::qfl_Script_trigger_event, qfl::Real(kHalfBeatEvent), payload);
    }
    frame.Line();
    if (qfl::NotEqual(b, qfl::Get(self, game::var::mCurrBeat)))
    {
        qfl::Set(self, game::var::mCurrBeat, b);
        RValue payload;
        QFLObject* fields = RValue_NewStruct(&payload);
        qfl::Set(fields, game::var::beat, b);
        frame.Call(game::qfl_Script_trigger_event, qfl::Real(kBeatEvent), payload);
    }
}

// audio_group_set_gain(audiogroup_music, clamp(saveData.playMusic, 0, 1), 0);
inline void SetVolume(qfl::Frame& frame)
{
    frame.Line();
    const RValue level = qfl::Get(qfl::Global(game::glob::saveData), game::var::playMusic);
    frame.Call(game::fn::audio_group_set_gain, qfl::Real(game::snd::audiogroup_music),
               frame.Call(game::fn::clamp, level, qfl::Real(0), qfl::Real(1)), qfl::Real(0));
}
} // namespace musicbeat
