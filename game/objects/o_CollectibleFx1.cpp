// objects/o_CollectibleFx1: the sparkle of a taken time pickup. It rises 20 game units per second
// of game time and flickers between two strengths every 0.025 s; it parks 0.25 s after the hand-out
// or at its animation's end, whichever comes first. A reuse keeps its frame and flicker phase.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// mElapsed = 0;
// mFlickerElaspsed = 0;
// mFlickerState = 0;
// Start = function() { mElapsed = 0; mFlickerElaspsed = 0; };
void game::qfl_Object_o_CollectibleFx1_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CollectibleFx1_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFlickerElaspsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFlickerState, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_CollectibleFx1_Start);
}

// function() {
//     mElapsed = 0;
//     mFlickerElaspsed = 0;
// }
RValue* game::qfl_Script_o_CollectibleFx1_Start(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_CollectibleFx1_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFlickerElaspsed, qfl::Real(0));
    return frame.Return();
}

// Step
// mElapsed += dt;
// y -= 20 * dt;
// if (mElapsed > 0.25) instance_deactivate_object(id);
// mFlickerElaspsed += dt;
// if (mFlickerElaspsed > 0.025) {
//     mFlickerElaspsed -= 0.025;
//     mFlickerState = (mFlickerState + 1) % 2;
// }
// image_alpha = mFlickerState == 0 ? 0.45 : 0.9;
void game::qfl_Object_o_CollectibleFx1_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CollectibleFx1_Step_0, self, other);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
    frame.Line();
    qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(self, builtin::y) - qfl::Real(20) * dt);
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mElapsed), qfl::Real(0.25)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
    frame.Line();
    qfl::Set(self, var::mFlickerElaspsed, qfl::Get(self, var::mFlickerElaspsed) + dt);
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mFlickerElaspsed), qfl::Real(0.025)))
    {
        frame.Line();
        qfl::Set(self, var::mFlickerElaspsed, qfl::Get(self, var::mFlickerElaspsed) - qfl::Real(0.025));
        frame.Line();
        qfl::Set(self, var::mFlickerState, (qfl::Get(self, var::mFlickerState) + 1) % 2);
    }
    frame.Line();
    const bool low = qfl::Equal(qfl::Get(self, var::mFlickerState), qfl::Real(0));
    qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(low ? 0.45 : 0.9));
}
