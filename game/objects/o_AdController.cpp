// objects/o_AdController: the ad object of phone and tablet store builds, alive for the whole run.
// It asks for tracking authorisation, creates the ads controller and initialises it once the answer
// is known, offers the consent form once in the menu room, hands the platform's answers to the
// controller, asks for an interstitial at every room start, shows an ad when the bus asks for one,
// and paces interstitials: the time spent in the play room since the last request, the count of
// requests and the last round's score. The tracking calls go to the extension stubs with their
// role names, as this platform has no tracking extension.
#include "../Game.h"
#include "../scripts/EffectKit.h"

namespace
{
// extension_stubfunc_real(role): a tracking-authorisation query.
RValue AdObject_Tracking(const qfl::Frame& frame, const char* role)
{
    return frame.Call(game::fn::extension_stubfunc_real, qfl::Text(role));
}
// mAdController.mAppID != "": the controller has been initialised.
bool AdObject_Initialised(QFLObject* self)
{
    return qfl::NotEqual(qfl::Get(qfl::Get(self, game::var::mAdController), game::var::mAppID), qfl::Text(""));
}
bool AdObject_InRoom(QFLObject* self, const game::Asset<game::AssetKind::Room>& room)
{
    return qfl::Equal(qfl::GetBuiltin(self, game::builtin::room), room.Ref());
}
} // namespace

// Create
// mRewardCallback = undefined; attAuthorized = true;
// show_debug_message(">>>>>ATTAvail" + string(extension_stubfunc_real("att_available")));
// if (extension_stubfunc_real("att_available") != 0) {
//     var status = extension_stubfunc_real("att_status");
//     show_debug_message(">>>>STATUS: " + string(status));
//     if (status == 0) {
//         show_debug_message(">>>>Request ATT"); attAuthorized = false; extension_stubfunc_string("att_request");
//     } else if (status == 2) attAuthorized = false;
// }
// mAdController = new GameAdsController(); mConsentShown = false;
// OnEvent = method(id, o_AdController_OnEvent); CanShowInterstitial = ...; CanShowRewarded = ...;
// message_bus_subscribe(id);
// mElapsed = 0; mScore = 0; mAdShownCount = 0;
// OnUpdate = ...; OnCustomEvent = ...; ShouldShowInterstitial = ...;
void game::qfl_Object_o_AdController_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_AdController_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mRewardCallback, qfl::Undefined());
    qfl::SetGlobal(glob::attAuthorized, qfl::Bool(true));
    frame.Line();
    frame.Call(fn::show_debug_message,
               qfl::Text(">>>>>ATTAvail") + frame.Call(fn::string, AdObject_Tracking(frame, "att_available")));
    frame.Line();
    if (qfl::NotEqual(AdObject_Tracking(frame, "att_available"), qfl::Real(0)))
    {
        frame.Line();
        const RValue status = AdObject_Tracking(frame, "att_status");
        frame.Line();
        frame.Call(fn::show_debug_message, qfl::Text(">>>>STATUS: ") + frame.Call(fn::string, status));
        frame.Line();
        if (qfl::Equal(status, qfl::Real(0)))
        {
            frame.Call(fn::show_debug_message, qfl::Text(">>>>Request ATT"));
            qfl::SetGlobal(glob::attAuthorized, qfl::Bool(false));
            frame.Call(fn::extension_stubfunc_string, qfl::Text("att_request"));
        }
        else if (qfl::Equal(status, qfl::Real(2)))
            qfl::SetGlobal(glob::attAuthorized, qfl::Bool(false));
    }
    frame.Line();
    qfl::Set(self, var::mAdController, frame.New(cls::GameAdsController));
    qfl::Set(self, var::mConsentShown, qfl::Bool(false));
    frame.Line();
    effectkit::Bind(self, var::OnEvent, qfl_Script_o_AdController_OnEvent);
    effectkit::Bind(self, var::CanShowInterstitial, qfl_Script_o_AdController_CanShowInterstitial);
    effectkit::Bind(self, var::CanShowRewarded, qfl_Script_o_AdController_CanShowRewarded);
    frame.Line();
    frame.Call(qfl_Script_message_bus_subscribe, qfl::GetBuiltin(self, builtin::id));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mScore, qfl::Real(0));
    qfl::Set(self, var::mAdShownCount, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::OnUpdate, qfl_Script_o_AdController_OnUpdate);
    effectkit::Bind(self, var::OnCustomEvent, qfl_Script_o_AdController_OnCustomEvent);
    effectkit::Bind(self, var::ShouldShowInterstitial, qfl_Script_o_AdController_ShouldShowInterstitial);
}

// Step
// OnUpdate();
void game::qfl_Object_o_AdController_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_AdController_Step_0, self, other);
    frame.Line();
    frame.CallMember(self, var::OnUpdate);
}

// Room start
// if (mAdController.mAppID != "" && !mAdController.IsInterstitialLoaded()) mAdController.LoadInterstitial();
void game::qfl_Object_o_AdController_Other_4(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_AdController_Other_4, self, other);
    frame.Line();
    if (!AdObject_Initialised(self)) return;
    const RValue ads = qfl::Get(self, var::mAdController);
    if (!qfl::Truth(frame.CallMember(ads, var::IsInterstitialLoaded))) frame.CallMember(ads, var::LoadInterstitial);
}

// Asynchronous social event
// if (mAdController.mAppID != "") mAdController.AsyncUpdate(async_load);
void game::qfl_Object_o_AdController_Other_70(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_AdController_Other_70, self, other);
    frame.Line();
    if (!AdObject_Initialised(self)) return;
    frame.CallMember(qfl::Get(self, var::mAdController), var::AsyncUpdate, qfl::GetBuiltin(self, builtin::async_load));
}

// function(e) {
//     switch (e.evt) {
//         case 74: mAdController.ShowInterstitial(); break;
//         case 75: if (is_desktop()) audio_master_gain(1); break;
//         case 76: if (CanShowRewarded()) mAdController.ShowRewarded(); break;
//         case 77:
//             if (is_desktop()) audio_master_gain(1);
//             if (mRewardCallback != undefined) mRewardCallback(e.parameters.reward);
//             break;
//     }
//     OnCustomEvent(e);
// }
// The pacing counters of 74 and the score of 62 change in OnCustomEvent alone, once a message.
RValue* game::qfl_Script_o_AdController_OnEvent(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_AdController_OnEvent, self, other, result, argc, args);
    const RValue& e = frame.Arg(0);
    const RValue ads = qfl::Get(self, var::mAdController);
    frame.Line();
    static constexpr double kAdObjectEvents[] = {74, 75, 76, 77};
    switch (qfl::MatchNumber<kAdObjectEvents>(qfl::Get(e, var::evt)))
    {
        case 0:
            frame.Line();
            frame.CallMember(ads, var::ShowInterstitial);
            break;
        case 1:
            frame.Line();
            if (qfl::Truth(frame.Call(qfl_Script_is_desktop))) frame.Call(fn::audio_master_gain, qfl::Real(1));
            break;
        case 2:
            frame.Line();
            if (qfl::Truth(frame.CallMember(self, var::CanShowRewarded))) frame.CallMember(ads, var::ShowRewarded);
            break;
        case 3:
        {
            frame.Line();
            if (qfl::Truth(frame.Call(qfl_Script_is_desktop))) frame.Call(fn::audio_master_gain, qfl::Real(1));
            frame.Line();
            const RValue callback = qfl::Get(self, var::mRewardCallback);
            if (!qfl::IsUndefined(callback))
                frame.CallMethod(callback, qfl::Get(qfl::Get(e, var::parameters), var::reward));
            break;
        }
        default:
            break;
    }
    frame.Line();
    frame.CallMember(self, var::OnCustomEvent, e);
    return frame.Return();
}

// function() { return is_desktop() ? true : mAdController.IsInterstitialLoaded(); }
RValue* game::qfl_Script_o_AdController_CanShowInterstitial(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_AdController_CanShowInterstitial, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_desktop))) return frame.Return(qfl::Bool(true));
    return frame.Return(frame.CallMember(qfl::Get(self, var::mAdController), var::IsInterstitialLoaded));
}

// function() { return is_desktop() ? true : mAdController.IsRewardedLoaded(); }
RValue* game::qfl_Script_o_AdController_CanShowRewarded(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_AdController_CanShowRewarded, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_desktop))) return frame.Return(qfl::Bool(true));
    return frame.Return(frame.CallMember(qfl::Get(self, var::mAdController), var::IsRewardedLoaded));
}

// function() {
//     if (mAdController.mAppID != "") {
//         if (room == rm_menu && mAdController.ShouldShowConsent() && !mConsentShown) {
//             trigger_event(78, -4); mAdController.ShowConsent(); mConsentShown = true;
//         }
//     } else {
//         var answer = extension_stubfunc_real("att_answer");
//         if (answer != 0) {
//             if (answer == 1) { show_debug_message("AppTrackingTransparency ASYNC: Authorized"); attAuthorized = true; }
//             else { show_debug_message("AppTrackingTransparency ASYNC: Denied"); attAuthorized = false; }
//             mAdController.Init(get_app_id(), get_interstitial_id(), get_rewarded_id());
//         }
//     }
//     if (room == rm_play) mElapsed += dt2;
// }
// The play time counts whether or not the tracking answer has come, so the pacing runs on devices
// that never answer.
RValue* game::qfl_Script_o_AdController_OnUpdate(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_AdController_OnUpdate, self, other, result, argc, args);
    const RValue ads = qfl::Get(self, var::mAdController);
    frame.Line();
    if (AdObject_Initialised(self))
    {
        frame.Line();
        if (AdObject_InRoom(self, rm::menu) && qfl::Truth(frame.CallMember(ads, var::ShouldShowConsent)) &&
            !qfl::Truth(qfl::Get(self, var::mConsentShown)))
        {
            frame.Call(qfl_Script_trigger_event, qfl::Real(78), qfl::Real(-4));
            frame.CallMember(ads, var::ShowConsent);
            qfl::Set(self, var::mConsentShown, qfl::Bool(true));
        }
    }
    else
    {
        frame.Line();
        const RValue answer = AdObject_Tracking(frame, "att_answer");
        frame.Line();
        if (qfl::NotEqual(answer, qfl::Real(0)))
        {
            const bool authorised = qfl::Equal(answer, qfl::Real(1));
            frame.Call(fn::show_debug_message, qfl::Text(authorised ? "AppTrackingTransparency ASYNC: Authorized"
                                                                    : "AppTrackingTransparency ASYNC: Denied"));
            qfl::SetGlobal(glob::attAuthorized, qfl::Bool(authorised));
            frame.Line();
            frame.CallMember(ads, var::Init, frame.Call(qfl_Script_get_app_id), frame.Call(qfl_Script_get_interstitial_id),
                             frame.Call(qfl_Script_get_rewarded_id));
        }
    }
    frame.Line();
    if (AdObject_InRoom(self, rm::play)) qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    return frame.Return();
}

// function(e) {
//     if (e.evt == 74) { mElapsed = 0; mAdShownCount += 1; }
//     else if (e.evt == 62) mScore = e.parameters.gameScore;
// }
RValue* game::qfl_Script_o_AdController_OnCustomEvent(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_AdController_OnCustomEvent, self, other, result, argc, args);
    const RValue evt = qfl::Get(frame.Arg(0), var::evt);
    frame.Line();
    if (qfl::Equal(evt, qfl::Real(74)))
    {
        qfl::Set(self, var::mElapsed, qfl::Real(0));
        qfl::Set(self, var::mAdShownCount, qfl::Get(self, var::mAdShownCount) + 1);
    }
    else if (qfl::Equal(evt, qfl::Real(62)))
        qfl::Set(self, var::mScore, qfl::Get(qfl::Get(frame.Arg(0), var::parameters), var::gameScore));
    return frame.Return();
}

// function() {
//     var threshold = saveData.totalDeaths >= 20 ? 6 : 12;
//     var wait = min(60 + 30 * mAdShownCount, 300);
//     if (mElapsed < wait) return false;
//     if (mScore < threshold) return false;
//     return CanShowInterstitial() ? true : can_show_internal_ad();
// }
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
    if (qfl::Truth(frame.CallMember(self, var::CanShowInterstitial))) return frame.Return(qfl::Bool(true));
    return frame.Return(qfl::Bool(qfl::Truth(frame.Call(qfl_Script_can_show_internal_ad))));
}
