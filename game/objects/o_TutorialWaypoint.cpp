// objects/o_TutorialWaypoint: the marker the first tutorial step places on the field. Untouched it
// bobs with a squash and stretch; the player's first touch meets it for good, and a tick springs up
// from the panel's bottom edge in its place and then hovers. It moves and shows only while a step
// calls its Update and Draw; its collision with the player is the engine's and meets it regardless.
#include "../Game.h"

namespace
{
// The tick's line above the panel's bottom edge, in room units.
constexpr double kWaypointPanelBottom = 190;

void WaypointBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}
} // namespace

// Create
// event_inherited();
// mElapsed = 0;
// mTickElapsed = 0;
// mWaypointMet = false;
// mTickOffset = 28;
// mTickTweenFinished = false;
// Update = function() { ... };
// Draw = function() { ... };
void game::qfl_Object_o_TutorialWaypoint_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TutorialWaypoint_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mTickElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mWaypointMet, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mTickOffset, qfl::Real(28));
    frame.Line();
    qfl::Set(self, var::mTickTweenFinished, qfl::Bool(false));
    frame.Line();
    WaypointBind(self, var::Update, qfl_Script_o_TutorialWaypoint_Update);
    frame.Line();
    WaypointBind(self, var::Draw, qfl_Script_o_TutorialWaypoint_Draw);
}

// function() {
//     mElapsed += dt2;
//     var s = sin(mElapsed * 6);
//     y = ystart + s * 10;
//     image_yscale = map_range(-1, 1, 1, 0.7, s);
//     image_xscale = map_range(-1, 1, 0.9, 1.15, s);
//     if (mTickTweenFinished) mTickElapsed += dt2;
// }
RValue* game::qfl_Script_o_TutorialWaypoint_Update(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TutorialWaypoint_Update, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    const RValue s = frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 6);
    frame.Line();
    qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(self, builtin::ystart) + s * 10);
    frame.Line();
    qfl::SetBuiltin(
        self, builtin::image_yscale,
        frame.Call(qfl_Script_map_range, qfl::Real(-1), qfl::Real(1), qfl::Real(1), qfl::Real(0.7), s));
    frame.Line();
    qfl::SetBuiltin(
        self, builtin::image_xscale,
        frame.Call(qfl_Script_map_range, qfl::Real(-1), qfl::Real(1), qfl::Real(0.9), qfl::Real(1.15), s));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mTickTweenFinished)))
        qfl::Set(self, var::mTickElapsed, qfl::Get(self, var::mTickElapsed) + qfl::Global(glob::dt2));
    return frame.Return();
}

// function() {
//     if (!mWaypointMet)
//         draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//         image_blend, image_alpha);
//     else
//         draw_sprite_special(spr_waypoint_tick, 0, x, 190 - mTickOffset + sin(mTickElapsed * 6), 1, 1, 0,
//         image_blend, image_alpha);
// }
RValue* game::qfl_Script_o_TutorialWaypoint_Draw(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TutorialWaypoint_Draw, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mWaypointMet)))
    {
        frame.Line();
        frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index),
                   qfl::GetBuiltin(self, builtin::image_index), qfl::GetBuiltin(self, builtin::x),
                   qfl::GetBuiltin(self, builtin::y), qfl::GetBuiltin(self, builtin::image_xscale),
                   qfl::GetBuiltin(self, builtin::image_yscale), qfl::GetBuiltin(self, builtin::image_angle),
                   qfl::GetBuiltin(self, builtin::image_blend), qfl::GetBuiltin(self, builtin::image_alpha));
        return frame.Return();
    }
    frame.Line();
    const RValue y = qfl::Real(kWaypointPanelBottom) - qfl::Get(self, var::mTickOffset) +
                     frame.Call(fn::sin, qfl::Get(self, var::mTickElapsed) * 6);
    frame.Call(qfl_Script_draw_sprite_special, spr::spr_waypoint_tick.Ref(), qfl::Real(0),
               qfl::GetBuiltin(self, builtin::x), y, qfl::Real(1), qfl::Real(1), qfl::Real(0),
               qfl::GetBuiltin(self, builtin::image_blend), qfl::GetBuiltin(self, builtin::image_alpha));
    return frame.Return();
}

// Collision with o_Player
// if (mWaypointMet) exit;
// mWaypointMet = true;
// mTickOffset = 8;
// DoTween(self, EaseOutBack, 0, 0.5, "mTickOffset", 8, 28, function() { mTickTweenFinished = true; },
// undefined); The tick takes its low place at once: the tween sets its start value only when it first steps,
// in the next frame, and this frame's draw would show the tick at its final height first.
void game::qfl_Object_o_TutorialWaypoint_Collision_45(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TutorialWaypoint_Collision_45, self, other);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mWaypointMet))) return;
    frame.Line();
    qfl::Set(self, var::mWaypointMet, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mTickOffset, qfl::Real(8));
    frame.Line();
    RValue ease, risen;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    qfl::MakeMethod(&risen, qfl_Script_o_TutorialWaypoint_TickRisen, self);
    frame.Call(qfl_Script_DoTween, qfl::GetBuiltin(self, builtin::id), ease, qfl::Real(0), qfl::Real(0.5),
               qfl::Text("mTickOffset"), qfl::Real(8), qfl::Real(28), risen, qfl::Undefined());
}

// function() { mTickTweenFinished = true; }
RValue* game::qfl_Script_o_TutorialWaypoint_TickRisen(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TutorialWaypoint_TickRisen, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mTickTweenFinished, qfl::Bool(true));
    return frame.Return();
}
