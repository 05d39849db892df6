// objects/o_8DirectionEntity: a character seen from above that faces any direction (mAngle, degrees
// counter-clockwise from the right). It has hit points, a body mirrored when it faces left, a head
// with one frame per direction sector, a colour flash drawn through its shader, a blink, and a depth
// that follows its height on the screen so that lower instances draw in front.
#include "../Game.h"

namespace
{
constexpr double kEntity8_Mirrored = -1;

void Entity8_Bind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}

// Argument n, or `fallback` when it is missing or undefined.
RValue Entity8_ArgOr(const qfl::ScriptFrame& frame, int32_t n, const RValue& fallback)
{
    const RValue& value = frame.Arg(n);
    return qfl::IsUndefined(value) ? fallback : value;
}

// while (a < 0) a += 360; while (a >= 360) a -= 360;
RValue Entity8_Wrap(RValue a)
{
    while (qfl::Less(a, qfl::Real(0)))
        a += 360;
    while (qfl::GreaterEqual(a, qfl::Real(360)))
        a -= qfl::Real(360);
    return a;
}
} // namespace

// Create
// event_inherited();
// mHP = 3; mMaxHP = 3;
// var d = layer_get_depth(layer); mDepthRange = [d, d + 99];
// mAngle = 0; mFlashAlpha = 0; mFlashColor = 16709374;
// mFlickerElapsed = 0; mFlickerInterval = 0.075; mFlickerDuration = 0;
// _spriteHead = undefined;
// _spriteBody = { idle_front: undefined, idle_side: undefined, run_front: undefined, run_side: undefined };
// DecrementHP = function(amount) { ... }; Flash = function(alpha = 1) { ... };
// Flicker = function(duration) { ... }; IsFlickering = function() { ... };
// GetImageIndex = function(a) { ... }; DrawSelf = function(yScale, xScale, useFlash, offsetX, offsetY) { ...
// }; _ufColor = shader_get_uniform(sh_Flash8Dir, "u_fColor");
void game::qfl_Object_o_8DirectionEntity_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_8DirectionEntity_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mHP, qfl::Real(3));
    qfl::Set(self, var::mMaxHP, qfl::Real(3));
    frame.Line();
    const RValue d = frame.Call(fn::layer_get_depth, qfl::GetBuiltin(self, builtin::layer));
    qfl::Set(self, var::mDepthRange, frame.Call(fn::array_create, qfl::Real(2), d));
    frame.Call(fn::array_set, qfl::Get(self, var::mDepthRange), qfl::Real(1), d + 99);
    frame.Line();
    qfl::Set(self, var::mAngle, qfl::Real(0));
    qfl::Set(self, var::mFlashAlpha, qfl::Real(0));
    qfl::Set(self, var::mFlashColor, qfl::Real(16709374));
    frame.Line();
    qfl::Set(self, var::mFlickerElapsed, qfl::Real(0));
    qfl::Set(self, var::mFlickerInterval, qfl::Real(0.075));
    qfl::Set(self, var::mFlickerDuration, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::_spriteHead, qfl::Undefined());
    frame.Line();
    RValue body;
    QFLObject* poses = RValue_NewStruct(&body);
    Struct_InitPlain(poses);
    for (const qfl::MemberName* pose : {&var::idle_front, &var::idle_side, &var::run_front, &var::run_side})
        qfl::Set(poses, *pose, qfl::Undefined());
    qfl::Set(self, var::_spriteBody, body);
    frame.Line();
    Entity8_Bind(self, var::DecrementHP, qfl_Script_o_8DirectionEntity_DecrementHP);
    Entity8_Bind(self, var::Flash, qfl_Script_o_8DirectionEntity_Flash);
    Entity8_Bind(self, var::Flicker, qfl_Script_o_8DirectionEntity_Flicker);
    Entity8_Bind(self, var::IsFlickering, qfl_Script_o_8DirectionEntity_IsFlickering);
    Entity8_Bind(self, var::GetImageIndex, qfl_Script_o_8DirectionEntity_GetImageIndex);
    Entity8_Bind(self, var::DrawSelf, qfl_Script_o_8DirectionEntity_DrawSelf);
    frame.Line();
    qfl::Set(self, var::_ufColor,
             frame.Call(fn::shader_get_uniform, sh::sh_Flash8Dir.Ref(), qfl::Text("u_fColor")));
}

// End Step
// depth = map_range(get_screen_top(), get_screen_bottom() - 1, mDepthRange[1], mDepthRange[0], y);
// mFlashAlpha = max(0, mFlashAlpha - dt * 5);
// if (mFlickerDuration > 0) {
//     mFlickerElapsed += dt; mFlickerDuration -= dt;
//     if (mFlickerElapsed >= mFlickerInterval) {
//         mFlickerElapsed -= mFlickerInterval; image_alpha = 1 - image_alpha;
//     }
//     if (mFlickerDuration <= 0) { mFlickerDuration = 0; image_alpha = 1; }
// }
void game::qfl_Object_o_8DirectionEntity_Step_2(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_8DirectionEntity_Step_2, self, other);
    frame.Line();
    const RValue range = qfl::Get(self, var::mDepthRange);
    qfl::SetBuiltin(self, builtin::depth,
                    frame.Call(qfl_Script_map_range, frame.Call(qfl_Script_get_screen_top),
                               frame.Call(qfl_Script_get_screen_bottom) - 1,
                               frame.Call(fn::array_get, range, qfl::Real(1)),
                               frame.Call(fn::array_get, range, qfl::Real(0)),
                               qfl::GetBuiltin(self, builtin::y)));
    frame.Line();
    const RValue& dt = qfl::Global(glob::dt);
    qfl::Set(self, var::mFlashAlpha,
             frame.Call(fn::max, qfl::Real(0), qfl::Get(self, var::mFlashAlpha) - dt * 5));
    frame.Line();
    if (!qfl::Greater(qfl::Get(self, var::mFlickerDuration), qfl::Real(0))) return;
    frame.Line();
    qfl::Set(self, var::mFlickerElapsed, qfl::Get(self, var::mFlickerElapsed) + dt);
    qfl::Set(self, var::mFlickerDuration, qfl::Get(self, var::mFlickerDuration) - dt);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mFlickerElapsed), qfl::Get(self, var::mFlickerInterval)))
    {
        frame.Line();
        qfl::Set(self, var::mFlickerElapsed,
                 qfl::Get(self, var::mFlickerElapsed) - qfl::Get(self, var::mFlickerInterval));
        qfl::SetBuiltin(self, builtin::image_alpha,
                        qfl::Real(1) - qfl::GetBuiltin(self, builtin::image_alpha));
    }
    frame.Line();
    if (qfl::LessEqual(qfl::Get(self, var::mFlickerDuration), qfl::Real(0)))
    {
        qfl::Set(self, var::mFlickerDuration, qfl::Real(0));
        qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(1));
    }
}

// Draw
// while (mAngle < 0) mAngle += 360; while (mAngle >= 360) mAngle -= 360;
// var xs = is_between(mAngle, 91, 269) ? -1 : 1;
// DrawSelf(1, xs, true);
void game::qfl_Object_o_8DirectionEntity_Draw_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_8DirectionEntity_Draw_0, self, other);
    frame.Line();
    qfl::Set(self, var::mAngle, Entity8_Wrap(qfl::Get(self, var::mAngle)));
    frame.Line();
    const bool mirrored = qfl::Truth(
        frame.Call(qfl_Script_is_between, qfl::Get(self, var::mAngle), qfl::Real(91), qfl::Real(269)));
    frame.Line();
    frame.CallMember(self, var::DrawSelf, qfl::Real(1), qfl::Real(mirrored ? kEntity8_Mirrored : 1),
                     qfl::Bool(true));
}

// function(amount) { mHP -= amount; mHP = max(0, mHP); }
RValue* game::qfl_Script_o_8DirectionEntity_DecrementHP(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_8DirectionEntity_DecrementHP, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mHP, qfl::Get(self, var::mHP) - frame.Arg(0));
    qfl::Set(self, var::mHP, frame.Call(fn::max, qfl::Real(0), qfl::Get(self, var::mHP)));
    return frame.Return();
}

// function(alpha = 1) { mFlashAlpha = alpha; }
RValue* game::qfl_Script_o_8DirectionEntity_Flash(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_8DirectionEntity_Flash, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mFlashAlpha, Entity8_ArgOr(frame, 0, qfl::Real(1)));
    return frame.Return();
}

// function(duration) {
//     if (duration > mFlickerDuration) mFlickerDuration = duration;
//     mFlickerElapsed = 0;
// }
RValue* game::qfl_Script_o_8DirectionEntity_Flicker(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_8DirectionEntity_Flicker, self, other, result, argc, args);
    frame.Line();
    if (qfl::Greater(frame.Arg(0), qfl::Get(self, var::mFlickerDuration)))
        qfl::Set(self, var::mFlickerDuration, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mFlickerElapsed, qfl::Real(0));
    return frame.Return();
}

// function() { return mFlickerDuration > 0; }
RValue* game::qfl_Script_o_8DirectionEntity_IsFlickering(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_8DirectionEntity_IsFlickering, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Greater(qfl::Get(self, var::mFlickerDuration), qfl::Real(0))));
}

// function(a) {
//     while (a < 0) a += 360; while (a >= 360) a -= 360;
//     if (is_between(a, 22.5, 67.5)) return 1;
//     if (is_between(a, 67.5, 112.5)) return 2;
//     if (is_between(a, 112.5, 157.5)) return 3;
//     if (is_between(a, 157.5, 247.5)) return 4;
//     if (is_between(a, 247.5, 292.5)) return 5;
//     return 0;
// }
RValue* game::qfl_Script_o_8DirectionEntity_GetImageIndex(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_8DirectionEntity_GetImageIndex, self, other, result, argc,
                           args);
    frame.Line();
    const RValue a = Entity8_Wrap(frame.Arg(0));
    constexpr double kSectors[][3] = {
        {22.5, 67.5, 1}, {67.5, 112.5, 2}, {112.5, 157.5, 3}, {157.5, 247.5, 4}, {247.5, 292.5, 5}};
    for (const auto& sector : kSectors)
    {
        frame.Line();
        if (qfl::Truth(frame.Call(qfl_Script_is_between, a, qfl::Real(sector[0]), qfl::Real(sector[1]))))
            return frame.Return(qfl::Real(sector[2]));
    }
    frame.Line();
    return frame.Return(qfl::Real(0));
}

// function(yScale, xScale, useFlash = false, offsetX = 0, offsetY = 0) {
//     if (_spriteHead == undefined) return;
//     if (useFlash) {
//         shader_set(sh_Flash8Dir);
//         shader_set_uniform_f_array(_ufColor, [colour_get_red(mFlashColor) / 255,
//             colour_get_green(mFlashColor) / 255, colour_get_blue(mFlashColor) / 255,
//             posterize([0, 0.5, 1, 1, 1, 1], mFlashAlpha)]);
//     }
//     draw_sprite_ext(sprite_index, image_index, x, y, xScale, yScale, image_angle, image_blend,
//     image_alpha); draw_sprite_ext(_spriteHead, GetImageIndex(mAngle), x + offsetX, y + offsetY, 1, yScale,
//     0, c_white,
//                     image_alpha);
//     if (useFlash) shader_reset();
// }
RValue* game::qfl_Script_o_8DirectionEntity_DrawSelf(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_8DirectionEntity_DrawSelf, self, other, result, argc, args);
    const RValue& yScale = frame.Arg(0);
    const RValue& xScale = frame.Arg(1);
    const bool useFlash = qfl::Truth(Entity8_ArgOr(frame, 2, qfl::Bool(false)));
    const RValue offsetX = Entity8_ArgOr(frame, 3, qfl::Real(0));
    const RValue offsetY = Entity8_ArgOr(frame, 4, qfl::Real(0));
    frame.Line();
    const RValue head = qfl::Get(self, var::_spriteHead);
    if (qfl::IsUndefined(head)) return frame.Return();
    frame.Line();
    if (useFlash)
    {
        frame.Call(fn::shader_set, sh::sh_Flash8Dir.Ref());
        frame.Line();
        const RValue& colour = qfl::Get(self, var::mFlashColor);
        const RValue levels = frame.Call(fn::array_create, qfl::Real(6), qfl::Real(1));
        frame.Call(fn::array_set, levels, qfl::Real(0), qfl::Real(0));
        frame.Call(fn::array_set, levels, qfl::Real(1), qfl::Real(0.5));
        const RValue values = frame.Call(fn::array_create, qfl::Real(4));
        frame.Call(fn::array_set, values, qfl::Real(0), frame.Call(fn::colour_get_red, colour) / 255.0);
        frame.Call(fn::array_set, values, qfl::Real(1), frame.Call(fn::colour_get_green, colour) / 255.0);
        frame.Call(fn::array_set, values, qfl::Real(2), frame.Call(fn::colour_get_blue, colour) / 255.0);
        frame.Call(fn::array_set, values, qfl::Real(3),
                   frame.Call(qfl_Script_posterize, levels, qfl::Get(self, var::mFlashAlpha)));
        frame.Call(fn::shader_set_uniform_f_array, qfl::Get(self, var::_ufColor), values);
    }
    const RValue x = qfl::GetBuiltin(self, builtin::x), y = qfl::GetBuiltin(self, builtin::y);
    const RValue alpha = qfl::GetBuiltin(self, builtin::image_alpha);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, qfl::GetBuiltin(self, builtin::sprite_index),
               qfl::GetBuiltin(self, builtin::image_index), x, y, xScale, yScale,
               qfl::GetBuiltin(self, builtin::image_angle), qfl::GetBuiltin(self, builtin::image_blend),
               alpha);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, head,
               frame.CallMember(self, var::GetImageIndex, qfl::Get(self, var::mAngle)), x + offsetX,
               y + offsetY, qfl::Real(1), yScale, qfl::Real(0), qfl::Real(0xFFFFFF), alpha);
    frame.Line();
    if (useFlash) frame.Call(fn::shader_reset);
    return frame.Return();
}
