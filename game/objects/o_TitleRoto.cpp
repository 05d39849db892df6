// objects/o_TitleRoto: a rotodisc of the title screen, a physics entity handed out by the title's
// pool. It bounces off walls only, turns through its angle instead of animating, faces the way it
// drifts, goes back to the pool when it has bounced out through the top of the room, and posts the
// rotodisc wall-hit event on each wall contact.
#include "../Game.h"

// Create
// event_inherited();
// make_hitbox(spr_roto_hitbox, id);
// mCollisionTargets = [{ objType: o_Wall }];
// mBounce = true;
// image_speed = 0;
// Start = function() { image_index = 0; };
// Update = function() { ... };
// OnCollision = function(event) { ... };
void game::qfl_Object_o_TitleRoto_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TitleRoto_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    frame.Call(qfl_Script_make_hitbox, spr::spr_roto_hitbox.Ref(), qfl::GetBuiltin(self, builtin::id));
    frame.Line();
    RValue target;
    QFLObject* wall = RValue_NewStruct(&target);
    qfl::Set(wall, var::objType, obj::o_Wall.Ref());
    const RValue targets = frame.Call(fn::array_create, qfl::Real(1));
    frame.Call(fn::array_set, targets, qfl::Real(0), target);
    qfl::Set(self, var::mCollisionTargets, targets);
    frame.Line();
    qfl::Set(self, var::mBounce, qfl::Bool(true));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_speed, qfl::Real(0));
    frame.Line();
    RValue start;
    qfl::MakeMethod(&start, qfl_Script_o_TitleRoto_Start, self);
    qfl::Set(self, var::Start, start);
    frame.Line();
    RValue update;
    qfl::MakeMethod(&update, qfl_Script_o_TitleRoto_Update, self);
    qfl::Set(self, var::Update, update);
    frame.Line();
    RValue onCollision;
    qfl::MakeMethod(&onCollision, qfl_Script_o_TitleRoto_OnCollision, self);
    qfl::Set(self, var::OnCollision, onCollision);
}

namespace
{
// a * b, a + b and a - b in doubles when both are reals, as the value operators compute them.
RValue TitleRotoTimes(const RValue& a, double b)
{
    if (a.Kind() == VALUE_REAL) return qfl::Real(a.val * b);
    return a * b;
}
RValue TitleRotoPlus(const RValue& a, const RValue& b)
{
    if (a.Kind() == VALUE_REAL && b.Kind() == VALUE_REAL) return qfl::Real(a.val + b.val);
    return a + b;
}
RValue TitleRotoMinus(const RValue& a, const RValue& b)
{
    if (a.Kind() == VALUE_REAL && b.Kind() == VALUE_REAL) return qfl::Real(a.val - b.val);
    return a - b;
}
} // namespace

// function() {
//     image_index = 0;
// }
RValue* game::qfl_Script_o_TitleRoto_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TitleRoto_Start, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    return frame.Return();
}

// function() {
//     if (mVel.x > 0) image_angle -= dt * 800; else image_angle += dt * 800;
//     if (mVel.x != 0) image_xscale = sign(mVel.x);
//     if (mVel.y < 0 && y + sprite_height / 2 < 0) instance_deactivate_object(id);
// }
RValue* game::qfl_Script_o_TitleRoto_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TitleRoto_Update, self, other, result, argc, args);
    // The velocity and its x are read in their cells: nothing before their last reads runs script
    // code (the stores are built-in variables', the sign a built-in's).
    const RValue& vel = qfl::Get(self, var::mVel);
    qfl::ViewSpare vxSpare;
    const RValue& vx = qfl::View(vel, var::x, vxSpare);
    const RValue turn = TitleRotoTimes(qfl::Global(glob::dt), 800);
    frame.Line();
    if (qfl::Greater(vx, qfl::Real(0)))
        qfl::SetBuiltin(self, builtin::image_angle,
                        TitleRotoMinus(qfl::GetBuiltin(self, builtin::image_angle), turn));
    else
        qfl::SetBuiltin(self, builtin::image_angle,
                        TitleRotoPlus(qfl::GetBuiltin(self, builtin::image_angle), turn));
    frame.Line();
    // sign() of a real as the built-in computes it; any other value through the built-in.
    if (qfl::NotEqual(vx, qfl::Real(0)))
        qfl::SetBuiltin(self, builtin::image_xscale,
                        vx.Kind() == VALUE_REAL
                            ? qfl::Real(static_cast<double>((vx.val > 0.0) - (vx.val < 0.0)))
                            : frame.Call(fn::sign, vx));
    frame.Line();
    if (qfl::Less(qfl::View(vel, var::y), qfl::Real(0)) &&
        qfl::Less(qfl::GetBuiltin(self, builtin::y) + qfl::GetBuiltin(self, builtin::sprite_height) / 2.0,
                  qfl::Real(0)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
    return frame.Return();
}

// function(event) {
//     var nx = event.contactNormal.x;
//     if (nx == 0) trigger_event(20, { x: x, y: 190, angle: 90 });
//     else trigger_event(20, { x: nx == 1 ? 0 : 140, y: y, angle: nx == 1 ? 0 : 180 });
//     return false;
// }
RValue* game::qfl_Script_o_TitleRoto_OnCollision(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TitleRoto_OnCollision, self, other, result, argc, args);
    frame.Line();
    const RValue nx = qfl::Get(qfl::Get(frame.Arg(0), var::contactNormal), var::x);
    frame.Line();
    RValue payload;
    QFLObject* hit = RValue_NewStruct(&payload);
    if (qfl::Equal(nx, qfl::Real(0)))
    {
        qfl::Set(hit, var::x, qfl::GetBuiltin(self, builtin::x));
        qfl::Set(hit, var::y, qfl::Real(190));
        qfl::Set(hit, var::angle, qfl::Real(90));
    }
    else
    {
        const bool left = qfl::Equal(nx, qfl::Real(1));
        qfl::Set(hit, var::x, qfl::Real(left ? 0 : 140));
        qfl::Set(hit, var::y, qfl::GetBuiltin(self, builtin::y));
        qfl::Set(hit, var::angle, qfl::Real(left ? 0 : 180));
    }
    frame.Call(qfl_Script_trigger_event, qfl::Real(20), payload);
    frame.Line();
    return frame.Return(qfl::Bool(false));
}
