// objects/o_AdController: the ad controller object, which paces interstitials over the run of the
// game. It keeps the score of the last finished or abandoned round, the time spent in play since
// the last interstitial and the count of interstitials so far; no ad service is attached, so the
// pacing never finds an interstitial that could be shown.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// mElapsed = 0; mScore = 0; mAdShownCount = 0;
// ShouldShowInterstitial = function() {...};
void game::qfl_Object_o_AdController_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_AdController_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mScore, qfl::Real(0));
    qfl::Set(self, var::mAdShownCount, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::ShouldShowInterstitial, qfl_Script_o_AdController_ShouldShowInterstitial);
}

// function() {
//     var threshold = saveData.totalDeaths >= 20 ? 6 : 12;
//     var wait = min(60 + 30 * mAdShownCount, 300);
//     if (mElapsed < wait) return false;
//     if (mScore < threshold) return false;
//     return false;
// }
// Without an ad service attached no interstitial can be shown, whatever the pacing says.
RValue* game::qfl_Script_o_AdController_ShouldShowInterstitial(QFLObject* self, QFLObject* other, RValue* result,
                                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_AdController_ShouldShowInterstitial, self, other, result, argc, args);
    frame.Line();
    const RValue deaths = qfl::Get(qfl::Global(glob::saveData), var::totalDeaths);
    const RValue threshold = qfl::Real(qfl::GreaterEqual(deaths, qfl::Real(20)) ? 6 : 12);
    frame.Line();
    const RValue wait = frame.Call(fn::min, qfl::Get(self, var::mAdShownCount) * 30 + 60, qfl::Real(300));
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mElapsed), wait)) return frame.Return(qfl::Bool(false));
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mScore), threshold)) return frame.Return(qfl::Bool(false));
    frame.Line();
    return frame.Return(qfl::Bool(false));
}
