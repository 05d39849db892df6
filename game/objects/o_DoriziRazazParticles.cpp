// objects/o_DoriziRazazParticles: a sparkle shed by the golden goose character. Each hand-out picks
// a life of 0.3-0.7 s, an upward drift of 3-5 units per second, a mirror on each axis and a frame;
// each draw moves and ages it on game time and draws it at the share of its life that is left. It
// parks in the step after its life is over.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// mLife = 0;
// mMaxLife = 0;
// mSpeedY = 0;
// image_speed = 0;
// Start = function() { ... };
// Draw = function() { ... };
void game::qfl_Object_o_DoriziRazazParticles_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DoriziRazazParticles_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mLife, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mMaxLife, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mSpeedY, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_speed, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_DoriziRazazParticles_Start);
    frame.Line();
    effectkit::Bind(self, var::Draw, qfl_Script_o_DoriziRazazParticles_Draw);
}

// function() {
//     mLife = random_range(0.3, 0.7);
//     mMaxLife = mLife;
//     mSpeedY = random_range(-5, -3);
//     image_xscale = choose(1, -1);
//     image_yscale = choose(1, -1);
//     image_index = irandom(image_number - 1);
// }
RValue* game::qfl_Script_o_DoriziRazazParticles_Start(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DoriziRazazParticles_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mLife, frame.Call(fn::random_range, qfl::Real(0.3), qfl::Real(0.7)));
    frame.Line();
    qfl::Set(self, var::mMaxLife, qfl::Get(self, var::mLife));
    frame.Line();
    qfl::Set(self, var::mSpeedY, frame.Call(fn::random_range, qfl::Real(-5), qfl::Real(-3)));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_xscale, frame.Call(fn::choose, qfl::Real(1), qfl::Real(-1)));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_yscale, frame.Call(fn::choose, qfl::Real(1), qfl::Real(-1)));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index,
                    frame.Call(fn::irandom, qfl::GetBuiltin(self, builtin::image_number) - 1));
    return frame.Return();
}

// function() {
//     y += mSpeedY * dt;
//     mLife -= dt;
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                         image_blend, max(0, mLife / mMaxLife));
// }
// The draw after the life has run out comes before the step that parks the particle; its alpha is
// held at 0 so that it shows nothing.
RValue* game::qfl_Script_o_DoriziRazazParticles_Draw(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DoriziRazazParticles_Draw, self, other, result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(self, builtin::y) + qfl::Get(self, var::mSpeedY) * dt);
    frame.Line();
    qfl::Set(self, var::mLife, qfl::Get(self, var::mLife) - dt);
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index),
               qfl::GetBuiltin(self, builtin::image_index), qfl::GetBuiltin(self, builtin::x),
               qfl::GetBuiltin(self, builtin::y), qfl::GetBuiltin(self, builtin::image_xscale),
               qfl::GetBuiltin(self, builtin::image_yscale), qfl::GetBuiltin(self, builtin::image_angle),
               qfl::GetBuiltin(self, builtin::image_blend),
               frame.Call(fn::max, qfl::Real(0), qfl::Get(self, var::mLife) / qfl::Get(self, var::mMaxLife)));
    return frame.Return();
}

// Step
// if (mLife <= 0) instance_deactivate_object(id);
void game::qfl_Object_o_DoriziRazazParticles_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DoriziRazazParticles_Step_0, self, other);
    frame.Line();
    if (qfl::LessEqual(qfl::Get(self, var::mLife), qfl::Real(0)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}
