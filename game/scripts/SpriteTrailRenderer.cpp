// scripts/SpriteTrailRenderer: the after-image trail of an instance. This form keeps the trail's
// state (target, interval, whether it runs and for how long, the sprite function) and counts its
// updates; it draws no after-images.
#include "../Game.h"

// function SpriteTrailRenderer(_target, _interval) constructor {
//     mTarget = _target;
//     mInterval = _interval;
//     mDuration = 0;
//     mElapsed = 0;
//     mUpdates = 0;
//     active = false;
//     spriteFunc = undefined;
//     static Start = ...; static Stop = ...; static Update = ...;
// }
RValue* game::qfl_Script_SpriteTrailRenderer(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SpriteTrailRenderer, self, other, result, argc, args);
    cls::SpriteTrailRenderer.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mTarget, frame.Arg(0));
    qfl::Set(self, var::mInterval, frame.Arg(1));
    qfl::Set(self, var::mDuration, qfl::Real(0));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mUpdates, qfl::Real(0));
    qfl::Set(self, var::active, qfl::Bool(false));
    qfl::Set(self, var::spriteFunc, qfl::Undefined());
    return frame.Return();
}

// static Start = function(duration) {
//     mDuration = duration;
//     mElapsed = 0;
//     active = true;
// }
RValue* game::qfl_Script_Start_40_anon_40_100_40_SpriteTrailRenderer_40_SpriteTrailRenderer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Start_40_anon_40_100_40_SpriteTrailRenderer_40_SpriteTrailRenderer, self, other,
        result, argc, args);
    frame.Line();
    qfl::Set(self, var::mDuration, frame.Arg(0));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::active, qfl::Bool(true));
    return frame.Return();
}

// static Stop = function() {
//     active = false;
// }
RValue* game::qfl_Script_Stop_40_anon_40_200_40_SpriteTrailRenderer_40_SpriteTrailRenderer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Stop_40_anon_40_200_40_SpriteTrailRenderer_40_SpriteTrailRenderer,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::active, qfl::Bool(false));
    return frame.Return();
}

// static Update = function() {
//     mUpdates += 1;
//     if (!active) return;
//     mElapsed += dt;
//     if (mElapsed >= mDuration) active = false;
// }
RValue* game::qfl_Script_Update_40_anon_40_300_40_SpriteTrailRenderer_40_SpriteTrailRenderer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Update_40_anon_40_300_40_SpriteTrailRenderer_40_SpriteTrailRenderer, self, other,
        result, argc, args);
    frame.Line();
    qfl::Set(self, var::mUpdates, qfl::Get(self, var::mUpdates) + 1);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::active))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt));
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Get(self, var::mDuration)))
        qfl::Set(self, var::active, qfl::Bool(false));
    return frame.Return();
}

// scripts/SpriteTrailRenderer (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SpriteTrailRenderer(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SpriteTrailRenderer, self, other, result, argc, args);
    return frame.Return();
}
