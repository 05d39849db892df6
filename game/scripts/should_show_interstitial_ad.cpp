// scripts/should_show_interstitial_ad: whether an interstitial is due now, as the ad controller's
// pacing answers; false where the build has no ad controller.
#include "../Game.h"

// function should_show_interstitial_ad() {
//     if (!instance_exists(o_AdController)) return false;
//     return o_AdController.ShouldShowInterstitial();
// }
RValue* game::qfl_Script_should_show_interstitial_ad(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_should_show_interstitial_ad, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_AdController.Ref()))) return frame.Return(qfl::Bool(false));
    frame.Line();
    const RValue controller = frame.Call(fn::instance_find, obj::o_AdController.Ref(), qfl::Real(0));
    return frame.Return(qfl::Bool(qfl::Truth(frame.CallMember(controller, var::ShouldShowInterstitial))));
}

// scripts/should_show_interstitial_ad (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_should_show_interstitial_ad(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_should_show_interstitial_ad, self, other, result, argc, args);
    return frame.Return();
}
