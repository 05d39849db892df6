// objects/o_BurstFx: a burst at a cleared rotodisc or at the player's death, a foreground effect
// that mirrors itself at random each time it is handed out and starts red unless its spawner
// colours it.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// Start = function() {
//     image_blend = 3163848;
//     image_index = 0;
//     image_xscale = choose(-1, 1);
//     image_yscale = choose(-1, 1);
// };
void game::qfl_Object_o_BurstFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_BurstFx_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_BurstFx_Start);
}

// function() {
//     image_blend = 3163848;
//     image_index = 0;
//     image_xscale = choose(-1, 1);
//     image_yscale = choose(-1, 1);
// }
RValue* game::qfl_Script_o_BurstFx_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_BurstFx_Start, self, other, result, argc, args);
    constexpr double kBurstRed = 3163848; // #C84630
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_blend, qfl::Real(kBurstRed));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_xscale, frame.Call(fn::choose, qfl::Real(-1), qfl::Real(1)));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_yscale, frame.Call(fn::choose, qfl::Real(-1), qfl::Real(1)));
    return frame.Return();
}
