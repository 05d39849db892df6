// scripts/HypeModeFx: the hype-mode echoes of the player. A ring of ten samples of the player's pose
// is written one slot every 0.075 s of game time while the effect is active; every echo swells on
// real time from 1 to 1.85 while it fades out, and is drawn through the flat-colour shader, even
// slots in a fixed red-orange, odd ones in a colour that slides from light grey to orange over the
// first ten seconds of hype mode.
#include "../Game.h"

namespace
{
// shader_set_uniform_f_array(u, get_normalized_color_from_hex(colour, alpha)) without the array:
// the four channels it would hold go to the uniform as four numbers, the same values, so the
// echoes make no array every frame (the array would live for this one call).
void HypeModeFx_SetColourUniform(const qfl::Frame& frame, const RValue& u, const RValue& colour,
                                 const RValue& alpha)
{
    const RValue c = RValue::MakeInt64(RValue_ToInt64(&colour));
    frame.Call(game::fn::shader_set_uniform_f, u, frame.Call(game::fn::colour_get_red, c) / 255.0,
               frame.Call(game::fn::colour_get_green, c) / 255.0, frame.Call(game::fn::colour_get_blue, c) / 255.0,
               alpha);
}
} // namespace

// function HypeModeFx() constructor {
//     mIndex = 0;
//     mParticlePositionX = [];
//     mParticlePositionY = [];
//     mParticleScale = [];
//     mParticleSpriteIndex = [];
//     mParticleImgIndex = [];
//     _activeElapsed = 0;
//     _elapsed = 0;
//     _visible = false;
//     _poolSize = 10;
//     _active = false;
//     _maxScale = 1.85;
//     static Init = ...; static SetVisible = ...; static SetActive = ...; static Update = ...;
//     static Draw = ...; static GetFinalSpriteIndex = ...;
// }
RValue* game::qfl_Script_HypeModeFx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_HypeModeFx, self, other, result, argc, args);
    cls::HypeModeFx.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mIndex, qfl::Real(0));
    for (const qfl::MemberName* array :
         {&var::mParticlePositionX, &var::mParticlePositionY, &var::mParticleScale,
          &var::mParticleSpriteIndex, &var::mParticleImgIndex})
    {
        frame.Line();
        qfl::Set(self, *array, frame.Call(fn::array_create, qfl::Real(0)));
    }
    frame.Line();
    qfl::Set(self, var::_activeElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::_elapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::_visible, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::_poolSize, qfl::Real(10));
    frame.Line();
    qfl::Set(self, var::_active, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::_maxScale, qfl::Real(1.85));
    return frame.Return();
}

// static Init = function() {
//     for (var i = 0; i < _poolSize; i++) {
//         mParticlePositionX[i] = -100;
//         mParticlePositionY[i] = -100;
//         mParticleScale[i] = 0;
//         mParticleSpriteIndex[i] = undefined;
//         mParticleImgIndex[i] = 0;
//     }
// }
RValue* game::qfl_Script_Init_40_anon_40_100_40_HypeModeFx_40_HypeModeFx(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Init_40_anon_40_100_40_HypeModeFx_40_HypeModeFx, self, other,
                           result, argc, args);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::_poolSize)); i += 1)
    {
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticlePositionX), i, qfl::Real(-100));
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticlePositionY), i, qfl::Real(-100));
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticleScale), i, qfl::Real(0));
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticleSpriteIndex), i, qfl::Undefined());
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticleImgIndex), i, qfl::Real(0));
    }
    return frame.Return();
}

// static SetActive = function(active) {
//     _active = active;
//     if (active) _activeElapsed = 0;
// }
RValue* game::qfl_Script_SetActive_40_anon_40_200_40_HypeModeFx_40_HypeModeFx(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetActive_40_anon_40_200_40_HypeModeFx_40_HypeModeFx, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::_active, frame.Arg(0));
    frame.Line();
    if (qfl::Truth(frame.Arg(0))) qfl::Set(self, var::_activeElapsed, qfl::Real(0));
    return frame.Return();
}

// static SetVisible = function(visible) { _visible = visible; }
RValue* game::qfl_Script_SetVisible_40_anon_40_300_40_HypeModeFx_40_HypeModeFx(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetVisible_40_anon_40_300_40_HypeModeFx_40_HypeModeFx, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::_visible, frame.Arg(0));
    return frame.Return();
}

// static Update = function(_x, _y, sprite, image) {
//     static interval = 0.075;
//     if (_active) {
//         _elapsed += dt;
//         _activeElapsed += dt;
//     }
//     if (_elapsed >= interval) {
//         _elapsed -= interval;
//         mParticlePositionX[mIndex] = _x + irandom_range(-2, 2);
//         mParticlePositionY[mIndex] = _y;
//         mParticleScale[mIndex] = 1;
//         mParticleSpriteIndex[mIndex] = GetFinalSpriteIndex(sprite);
//         mParticleImgIndex[mIndex] = image;
//         mIndex = (mIndex + 1) % _poolSize;
//     }
//     for (var i = 0; i < _poolSize; i++)
//         mParticleScale[i] = min(mParticleScale[i] + dt2 * 6, _maxScale);
// }
RValue* game::qfl_Script_Update_40_anon_40_400_40_HypeModeFx_40_HypeModeFx(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_400_40_HypeModeFx_40_HypeModeFx, self, other,
                           result, argc, args);
    static const RValue interval = qfl::Real(0.075);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::_active)))
    {
        frame.Line();
        qfl::Set(self, var::_elapsed, qfl::Get(self, var::_elapsed) + dt);
        frame.Line();
        qfl::Set(self, var::_activeElapsed, qfl::Get(self, var::_activeElapsed) + dt);
    }
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::_elapsed), interval))
    {
        frame.Line();
        qfl::Set(self, var::_elapsed, qfl::Get(self, var::_elapsed) - interval);
        const RValue k = qfl::Get(self, var::mIndex);
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticlePositionX), k,
                   frame.Arg(0) + frame.Call(fn::irandom_range, qfl::Real(-2), qfl::Real(2)));
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticlePositionY), k, frame.Arg(1));
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticleScale), k, qfl::Real(1));
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticleSpriteIndex), k,
                   frame.CallMember(qfl::Object(self), var::GetFinalSpriteIndex, frame.Arg(2)));
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mParticleImgIndex), k, frame.Arg(3));
        frame.Line();
        qfl::Set(self, var::mIndex, (k + 1) % qfl::Get(self, var::_poolSize));
    }
    frame.Line();
    const RValue grow = qfl::Global(glob::dt2) * qfl::Real(6);
    const RValue scales = qfl::Get(self, var::mParticleScale);
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::_poolSize)); i += 1)
    {
        frame.Line();
        frame.Call(
            fn::array_set, scales, i,
            frame.Call(fn::min, frame.Call(fn::array_get, scales, i) + grow, qfl::Get(self, var::_maxScale)));
    }
    return frame.Return();
}

// static Draw = function(facing) {
//     if (!_visible) return;
//     var u = shader_get_uniform(sh_FlatColor, "u_fColor");
//     shader_set(sh_FlatColor);
//     for (var i = 0; i < _poolSize; i++) {
//         if (is_undefined(mParticleSpriteIndex[i])) continue;
//         var s = mParticleScale[i];
//         var alpha = min(map_range(1.15, _maxScale, 1, 0, s), 1);
//         var colour = i % 2 == 0 ? 3163848 : merge_color(14935011, 4482264, min(_activeElapsed / 10, 1));
//         shader_set_uniform_f_array(u, get_normalized_color_from_hex(colour, 1));
//         draw_sprite_special(mParticleSpriteIndex[i], mParticleImgIndex[i], mParticlePositionX[i],
//                             mParticlePositionY[i], facing * s, s, 0, c_white, alpha);
//     }
//     shader_reset();
// }
RValue* game::qfl_Script_Draw_40_anon_40_500_40_HypeModeFx_40_HypeModeFx(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_500_40_HypeModeFx_40_HypeModeFx, self, other,
                           result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::_visible))) return frame.Return();
    frame.Line();
    const RValue u = frame.Call(fn::shader_get_uniform, sh::sh_FlatColor.Ref(), qfl::Literal<"u_fColor">());
    frame.Line();
    frame.Call(fn::shader_set, sh::sh_FlatColor.Ref());
    const RValue sprites = qfl::Get(self, var::mParticleSpriteIndex);
    const RValue maxScale = qfl::Get(self, var::_maxScale);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::_poolSize)); i += 1)
    {
        frame.Line();
        const RValue sprite = frame.Call(fn::array_get, sprites, i);
        if (qfl::IsUndefined(sprite)) continue;
        frame.Line();
        const RValue s = frame.Call(fn::array_get, qfl::Get(self, var::mParticleScale), i);
        frame.Line();
        const RValue alpha = frame.Call(
            fn::min,
            frame.Call(qfl_Script_map_range, qfl::Real(1.15), maxScale, qfl::Real(1), qfl::Real(0), s),
            qfl::Real(1));
        frame.Line();
        RValue colour = qfl::Real(3163848);
        if (!qfl::Equal(i % 2, qfl::Real(0)))
            colour =
                frame.Call(fn::merge_color, qfl::Real(14935011), qfl::Real(4482264),
                           frame.Call(fn::min, qfl::Get(self, var::_activeElapsed) / 10.0, qfl::Real(1)));
        frame.Line();
        HypeModeFx_SetColourUniform(frame, u, colour, qfl::Real(1));
        frame.Line();
        frame.Call(qfl_Script_draw_sprite_special, sprite,
                   frame.Call(fn::array_get, qfl::Get(self, var::mParticleImgIndex), i),
                   frame.Call(fn::array_get, qfl::Get(self, var::mParticlePositionX), i),
                   frame.Call(fn::array_get, qfl::Get(self, var::mParticlePositionY), i), frame.Arg(0) * s, s,
                   qfl::Real(0), qfl::Real(16777215), alpha);
    }
    frame.Line();
    frame.Call(fn::shader_reset);
    return frame.Return();
}

// static GetFinalSpriteIndex = function(sprite) {
//     static table = [[spr_hype_swap_from_1, spr_hype_swap_to_1], ..., [spr_hype_swap_from_8,
//                     spr_hype_swap_to_8]];
//     for (var i = 0; i < 8; i++) if (sprite == table[i][0]) return table[i][1];
//     return sprite;
// }
// The eight source poses are the run of character 0's sprites that starts at its death pose; the
// eight targets are the run that starts at spr_hype_swap_to_1.
RValue* game::qfl_Script_GetFinalSpriteIndex_40_anon_40_600_40_HypeModeFx_40_HypeModeFx(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetFinalSpriteIndex_40_anon_40_600_40_HypeModeFx_40_HypeModeFx,
                           self, other, result, argc, args);
    const RValue sprite = frame.Arg(0);
    frame.Line();
    for (int32_t i = 0; i < 8; ++i)
    {
        frame.Line();
        if (qfl::Equal(sprite, qfl::Real(spr::s_DuzoredOvedezDead.index + i)))
            return frame.Return(qfl::Real(spr::spr_hype_swap_to_1.index + i));
    }
    frame.Line();
    return frame.Return(sprite);
}

// scripts/HypeModeFx (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_HypeModeFx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_HypeModeFx, self, other, result, argc, args);
    return frame.Return();
}
