// scripts/SpriteTrailRenderer: the after-image trail of an instance. While a trail runs it drops,
// every `trailUpdateInterval` seconds of game time (at most one per update), one pooled o_TrailFx
// with the traced instance's place, sprite (or the sprite function's), frame, angle and horizontal
// scale; the after-image fades by itself. Switched off (`active` false) it does nothing, not even
// count down. With no pool of after-images to take from, an update drops nothing.
#include "../Game.h"
#include "EffectKit.h"

// function SpriteTrailRenderer(target, interval) constructor {
//     targetObj = target;
//     trailUpdateInterval = interval;
//     displayDuration = false;
//     elapsed = 0;
//     spriteFunc = undefined;
//     active = true;
//     static Start = ...; static Stop = ...; static Update = ...;
// }
RValue* game::qfl_Script_SpriteTrailRenderer(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SpriteTrailRenderer, self, other, result, argc, args);
    cls::SpriteTrailRenderer.Prologue(self);
    frame.Line();
    qfl::Set(self, var::targetObj, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::trailUpdateInterval, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::displayDuration, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::elapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::spriteFunc, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::active, qfl::Bool(true));
    return frame.Return();
}

// static Start = function(duration) {
//     displayDuration = duration;
//     elapsed = 0;
// }
RValue* game::qfl_Script_Start_40_anon_40_100_40_SpriteTrailRenderer_40_SpriteTrailRenderer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Start_40_anon_40_100_40_SpriteTrailRenderer_40_SpriteTrailRenderer, self, other,
        result, argc, args);
    frame.Line();
    qfl::Set(self, var::displayDuration, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::elapsed, qfl::Real(0));
    return frame.Return();
}

// static Stop = function() {
//     displayDuration = 0;
// }
RValue* game::qfl_Script_Stop_40_anon_40_200_40_SpriteTrailRenderer_40_SpriteTrailRenderer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Stop_40_anon_40_200_40_SpriteTrailRenderer_40_SpriteTrailRenderer,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::displayDuration, qfl::Real(0));
    return frame.Return();
}

// static Update = function() {
//     if (!active) return;
//     if (displayDuration > 0) {
//         elapsed += dt;
//         if (elapsed >= trailUpdateInterval) {
//             elapsed -= trailUpdateInterval;
//             var i = pools[? o_TrailFx].Spawn();
//             i.x = targetObj.x;
//             i.y = targetObj.y;
//             i.sprite_index = is_undefined(spriteFunc) ? targetObj.sprite_index : spriteFunc();
//             i.image_index = targetObj.image_index;
//             i.image_angle = targetObj.image_angle;
//             i.image_xscale = targetObj.image_xscale;
//         }
//     }
//     displayDuration -= dt;
// }
RValue* game::qfl_Script_Update_40_anon_40_300_40_SpriteTrailRenderer_40_SpriteTrailRenderer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Update_40_anon_40_300_40_SpriteTrailRenderer_40_SpriteTrailRenderer, self, other,
        result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::active))) return frame.Return();
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::displayDuration), qfl::Real(0)))
    {
        frame.Line();
        qfl::Set(self, var::elapsed, qfl::Get(self, var::elapsed) + dt);
        frame.Line();
        if (qfl::GreaterEqual(qfl::Get(self, var::elapsed), qfl::Get(self, var::trailUpdateInterval)))
        {
            frame.Line();
            qfl::Set(self, var::elapsed,
                     qfl::Get(self, var::elapsed) - qfl::Get(self, var::trailUpdateInterval));
            frame.Line();
            QFLObject* image = effectkit::Instance(effectkit::Spawn(frame, obj::o_TrailFx.Ref()));
            QFLObject* target = qfl::ToObject(qfl::Get(self, var::targetObj));
            if (image != nullptr && target != nullptr)
            {
                frame.Line();
                qfl::SetBuiltin(image, builtin::x, qfl::GetBuiltin(target, builtin::x));
                frame.Line();
                qfl::SetBuiltin(image, builtin::y, qfl::GetBuiltin(target, builtin::y));
                frame.Line();
                const RValue spriteFunc = qfl::Get(self, var::spriteFunc);
                qfl::SetBuiltin(image, builtin::sprite_index,
                                qfl::IsUndefined(spriteFunc) ? qfl::GetBuiltin(target, builtin::sprite_index)
                                                             : frame.CallMethod(spriteFunc));
                frame.Line();
                qfl::SetBuiltin(image, builtin::image_index, qfl::GetBuiltin(target, builtin::image_index));
                frame.Line();
                qfl::SetBuiltin(image, builtin::image_angle, qfl::GetBuiltin(target, builtin::image_angle));
                frame.Line();
                qfl::SetBuiltin(image, builtin::image_xscale, qfl::GetBuiltin(target, builtin::image_xscale));
            }
        }
    }
    frame.Line();
    qfl::Set(self, var::displayDuration, qfl::Get(self, var::displayDuration) - dt);
    return frame.Return();
}

// scripts/SpriteTrailRenderer (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SpriteTrailRenderer(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SpriteTrailRenderer, self, other, result, argc, args);
    return frame.Return();
}
