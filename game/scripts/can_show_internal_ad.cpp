// scripts/can_show_internal_ad: whether the house ad may be shown: only where the game has an ad
// object and the device is online, and then while the user gave no consent to the service's ads or
// gave it for non-personalised ones only.
#include "../Game.h"

// function can_show_internal_ad() {
//     if (!instance_exists(o_AdController)) return false;
//     if (!os_is_network_connected()) return false;
//     var ads = o_AdController.mAdController;
//     if (!ads.consentGranted) return true;
//     return ads.consentType == 1;
// }
RValue* game::qfl_Script_can_show_internal_ad(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_can_show_internal_ad, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_AdController.Ref()))) return frame.Return(qfl::Bool(false));
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::os_is_network_connected))) return frame.Return(qfl::Bool(false));
    frame.Line();
    const RValue controller = frame.Call(fn::instance_find, obj::o_AdController.Ref(), qfl::Real(0));
    const RValue ads = qfl::Get(controller, var::mAdController);
    frame.Line();
    if (!qfl::Truth(qfl::Get(ads, var::consentGranted))) return frame.Return(qfl::Bool(true));
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Equal(qfl::Get(ads, var::consentType), qfl::Real(1))));
}

// scripts/can_show_internal_ad (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_can_show_internal_ad(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_can_show_internal_ad, self, other, result, argc, args);
    return frame.Return();
}
