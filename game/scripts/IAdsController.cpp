// scripts/IAdsController: the game's face of its advertising service, and GameAdsController, the
// one implementation, over the ads extension. The controller asks for consent through the
// extension's consent form, loads and shows interstitials (and rewarded ads when doRewardedAds is
// set, which the game never does), mutes the game while an ad is on screen and posts the ad's close
// on the bus (75, or 77 with the reward flag). An ad the service cannot show is replaced by the house
// ad (o_InternalAds). Consent counts as given only when the service says it is not required or the
// user gave it (type 1 or 2); a show the service refuses or fails ends as a dismissal would, so the
// game is never left muted and a sponsor screen never waits for a close that will not come.
#include "../Game.h"
#include "GameServiceEvents.h"

namespace
{
// show_debug_message(text)
void AdsController_Print(const qfl::Frame& frame, const RValue& text)
{
    frame.Call(game::fn::show_debug_message, text);
}
// audio_master_gain(gain)
void AdsController_Gain(const qfl::Frame& frame, double gain)
{
    frame.Call(game::fn::audio_master_gain, qfl::Real(gain));
}
// instance_create(0, 0, o_InternalAds)
RValue AdsController_HouseAd(const qfl::Frame& frame)
{
    return frame.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_InternalAds.Ref());
}
} // namespace

// function IAdsController() constructor {
//     static Init = function(_appId, _interstitialId, _rewardedId) {};
//     ... (one empty method each; the two "is loaded" queries return false)
// }
RValue* game::qfl_Script_IAdsController(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IAdsController, self, other, result, argc, args);
    cls::IAdsController.Prologue(self);
    return frame.Return();
}

// static Init = function(_appId, _interstitialId, _rewardedId) {}
RValue* game::qfl_Script_Init_40_anon_40_100_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Init_40_anon_40_100_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static LoadInterstitial = function() {}
RValue* game::qfl_Script_LoadInterstitial_40_anon_40_200_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LoadInterstitial_40_anon_40_200_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static LoadRewarded = function() {}
RValue* game::qfl_Script_LoadRewarded_40_anon_40_300_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LoadRewarded_40_anon_40_300_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static AsyncUpdate = function(_map) {}
RValue* game::qfl_Script_AsyncUpdate_40_anon_40_400_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AsyncUpdate_40_anon_40_400_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static ShowInterstitial = function() {}
RValue* game::qfl_Script_ShowInterstitial_40_anon_40_500_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShowInterstitial_40_anon_40_500_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static ShowRewarded = function() {}
RValue* game::qfl_Script_ShowRewarded_40_anon_40_600_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShowRewarded_40_anon_40_600_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static IsInterstitialLoaded = function() { return false; }
RValue* game::qfl_Script_IsInterstitialLoaded_40_anon_40_700_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IsInterstitialLoaded_40_anon_40_700_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// static IsRewardedLoaded = function() { return false; }
RValue* game::qfl_Script_IsRewardedLoaded_40_anon_40_800_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IsRewardedLoaded_40_anon_40_800_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// static OnInterstitialClosed = function() {}
RValue* game::qfl_Script_OnInterstitialClosed_40_anon_40_900_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnInterstitialClosed_40_anon_40_900_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnRewardedClosed = function(_reward) {}
RValue* game::qfl_Script_OnRewardedClosed_40_anon_40_1000_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRewardedClosed_40_anon_40_1000_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static ShouldShowConsent = function() {}
RValue* game::qfl_Script_ShouldShowConsent_40_anon_40_1100_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShouldShowConsent_40_anon_40_1100_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static ShowConsent = function() {}
RValue* game::qfl_Script_ShowConsent_40_anon_40_1200_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShowConsent_40_anon_40_1200_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}

// static UseTestAds = function() {}
RValue* game::qfl_Script_UseTestAds_40_anon_40_1300_40_IAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UseTestAds_40_anon_40_1300_40_IAdsController_40_IAdsController, self, other,
                           result, argc, args);
    return frame.Return();
}
// function GameAdsController() : IAdsController() constructor {
//     mAppID = ""; mInterstitialID = ""; mRewardedID = "";
//     consentLoaded = false; shouldReward = false;
//     consentGranted = is_desktop(); consentType = -1;
//     doRewardedAds = false;
//     ... (the methods below)
// }
RValue* game::qfl_Script_GameAdsController(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameAdsController, self, other, result, argc, args);
    cls::GameAdsController.PrologueFrom(cls::IAdsController, self, other);
    frame.Line();
    qfl::Set(self, var::mAppID, qfl::Text(""));
    qfl::Set(self, var::mInterstitialID, qfl::Text(""));
    qfl::Set(self, var::mRewardedID, qfl::Text(""));
    frame.Line();
    qfl::Set(self, var::consentLoaded, qfl::Bool(false));
    qfl::Set(self, var::shouldReward, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::consentGranted, qfl::Bool(qfl::Truth(frame.Call(qfl_Script_is_desktop))));
    qfl::Set(self, var::consentType, qfl::Real(-1));
    frame.Line();
    qfl::Set(self, var::doRewardedAds, qfl::Bool(false));
    return frame.Return();
}

// static Init = function(_appId, _interstitialId, _rewardedId) {
//     mAppID = _appId; mInterstitialID = _interstitialId; mRewardedID = _rewardedId;
//     AdMob_Initialize();
//     AdMob_Consent_RequestInfoUpdate(3);
//     AdMob_Interstitial_Init(mInterstitialID);
//     if (doRewardedAds) AdMob_RewardedVideo_Init(mRewardedID);
// }
RValue* game::qfl_Script_Init_40_anon_40_1100_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Init_40_anon_40_1100_40_GameAdsController_40_IAdsController, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mAppID, frame.Arg(0));
    qfl::Set(self, var::mInterstitialID, frame.Arg(1));
    qfl::Set(self, var::mRewardedID, frame.Arg(2));
    frame.Line();
    frame.Call(fn::AdMob_Initialize);
    frame.Line();
    frame.Call(fn::AdMob_Consent_RequestInfoUpdate, qfl::Real(3));
    frame.Line();
    frame.Call(fn::AdMob_Interstitial_Init, qfl::Get(self, var::mInterstitialID));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::doRewardedAds)))
        frame.Call(fn::AdMob_RewardedVideo_Init, qfl::Get(self, var::mRewardedID));
    return frame.Return();
}

// static LoadInterstitial = function() {
//     if (consentGranted) { show_debug_message(">>>>>>>Load Interstitial"); AdMob_Interstitial_Load(); }
// }
RValue* game::qfl_Script_LoadInterstitial_40_anon_40_1200_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LoadInterstitial_40_anon_40_1200_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::consentGranted))) return frame.Return();
    frame.Line();
    AdsController_Print(frame, qfl::Text(">>>>>>>Load Interstitial"));
    frame.Line();
    frame.Call(fn::AdMob_Interstitial_Load);
    return frame.Return();
}

// static LoadRewarded = function() {
//     if (doRewardedAds && consentGranted) { show_debug_message(">>>>>>>Load Rewarded"); AdMob_RewardedVideo_Load(); }
// }
RValue* game::qfl_Script_LoadRewarded_40_anon_40_1300_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LoadRewarded_40_anon_40_1300_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::doRewardedAds)) || !qfl::Truth(qfl::Get(self, var::consentGranted)))
        return frame.Return();
    frame.Line();
    AdsController_Print(frame, qfl::Text(">>>>>>>Load Rewarded"));
    frame.Line();
    frame.Call(fn::AdMob_RewardedVideo_Load);
    return frame.Return();
}

// static UpdateConsent = function() {
//     var status = AdMob_Consent_GetStatus();
//     switch (status) {
//         case 1: consentGranted = true; break;
//         case 3:
//             var type = AdMob_Consent_GetType();
//             show_debug_message("=====CONSENT TYPE====="); show_debug_message(">" + string(type));
//             consentType = type;
//             consentGranted = type == 2 || type == 1;
//             break;
//         default: consentGranted = false; break;
//     }
// }
// Undetermined (0) and required (2) mean the user has not answered: no consent is assumed.
RValue* game::qfl_Script_UpdateConsent_40_anon_40_1400_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UpdateConsent_40_anon_40_1400_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    const RValue status = frame.Call(fn::AdMob_Consent_GetStatus);
    frame.Line();
    if (qfl::Equal(status, qfl::Real(1)))
    {
        qfl::Set(self, var::consentGranted, qfl::Bool(true));
        return frame.Return();
    }
    if (qfl::Equal(status, qfl::Real(3)))
    {
        frame.Line();
        const RValue type = frame.Call(fn::AdMob_Consent_GetType);
        frame.Line();
        AdsController_Print(frame, qfl::Text("=====CONSENT TYPE====="));
        AdsController_Print(frame, qfl::Text(">") + frame.Call(fn::string, type));
        frame.Line();
        qfl::Set(self, var::consentType, type);
        frame.Line();
        qfl::Set(self, var::consentGranted,
                 qfl::Bool(qfl::Equal(type, qfl::Real(2)) || qfl::Equal(type, qfl::Real(1))));
        return frame.Return();
    }
    frame.Line();
    qfl::Set(self, var::consentGranted, qfl::Bool(false));
    return frame.Return();
}

// static AsyncUpdate = function(_map) {
//     if (!ds_map_exists(_map, "type")) return;
//     switch (_map[? "type"]) {
//         case "AdMob_Consent_OnRequestInfoUpdated":
//             if (AdMob_Consent_GetStatus() == 2) { if (attAuthorized) AdMob_Consent_Load(); }
//             else { UpdateConsent(); if (consentGranted) { LoadInterstitial(); if (doRewardedAds) LoadRewarded(); } }
//             break;
//         case "AdMob_Consent_OnLoaded": consentLoaded = true; break;
//         case "AdMob_Consent_OnShown":
//             consentLoaded = false; trigger_event(79, -4); UpdateConsent();
//             if (consentGranted) {
//                 if (!IsInterstitialLoaded()) LoadInterstitial();
//                 if (doRewardedAds && !IsRewardedLoaded()) LoadRewarded();
//             }
//             break;
//         case "AdMob_Interstitial_OnLoadFailed":
//             show_debug_message(">>>>AdMob_Interstitial_OnLoadFailed");
//             show_debug_message(">>>>>>>>>" + json_encode(_map)); break;
//         case "AdMob_Interstitial_OnShowFailed":
//             LoadInterstitial(); show_debug_message(">>>>AdMob_Interstitial_OnShowFailed");
//             OnInterstitialClosed(); break;
//         case "AdMob_Interstitial_OnDismissed": OnInterstitialClosed(); break;
//         case "AdMob_RewardedVideo_OnLoadFailed":
//             show_debug_message(">>>>AdMob_RewardedVideo_OnLoadFailed");
//             show_debug_message(">>>>>>>>>" + json_encode(_map)); break;
//         case "AdMob_RewardedVideo_OnShowFailed":
//             if (doRewardedAds) LoadRewarded(); show_debug_message(">>>>AdMob_RewardedVideo_OnShowFailed");
//             OnRewardedClosed(false); break;
//         case "AdMob_RewardedVideo_OnDismissed": OnRewardedClosed(shouldReward); if (doRewardedAds) LoadRewarded(); break;
//         case "AdMob_RewardedVideo_OnReward": shouldReward = true; break;
//         (the other answers of the extension change nothing)
//     }
// }
// A failed show ends as a dismissal does: the game's sound comes back and the screen that asked
// for the ad hears it closed.
RValue* game::qfl_Script_AsyncUpdate_40_anon_40_1500_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AsyncUpdate_40_anon_40_1500_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    const RValue& map = frame.Arg(0);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::ds_map_exists, map, qfl::Text("type")))) return frame.Return();
    frame.Line();
    const RValue type = gameservice::MapValue(frame, map, "type");
    const bool rewarded = qfl::Truth(qfl::Get(self, var::doRewardedAds));
    switch (qfl::Match(type, qfl::Text("AdMob_Consent_OnRequestInfoUpdated"),
                       qfl::Text("AdMob_Consent_OnRequestInfoUpdateFailed"), qfl::Text("AdMob_Consent_OnLoaded"),
                       qfl::Text("AdMob_Consent_OnLoadFailed"), qfl::Text("AdMob_Consent_OnShown"),
                       qfl::Text("AdMob_Consent_OnShowFailed"), qfl::Text("AdMob_OnInitialized"),
                       qfl::Text("AdMob_Banner_OnLoaded"), qfl::Text("AdMob_Banner_OnLoadFailed"),
                       qfl::Text("AdMob_Interstitial_OnLoaded"), qfl::Text("AdMob_Interstitial_OnLoadFailed"),
                       qfl::Text("AdMob_Interstitial_OnFullyShown"), qfl::Text("AdMob_Interstitial_OnShowFailed"),
                       qfl::Text("AdMob_Interstitial_OnDismissed"), qfl::Text("AdMob_RewardedVideo_OnLoaded"),
                       qfl::Text("AdMob_RewardedVideo_OnLoadFailed"), qfl::Text("AdMob_RewardedVideo_OnFullyShown"),
                       qfl::Text("AdMob_RewardedVideo_OnShowFailed"), qfl::Text("AdMob_RewardedVideo_OnDismissed"),
                       qfl::Text("AdMob_RewardedVideo_OnReward")))
    {
        case 0:
            frame.Line();
            if (qfl::Equal(frame.Call(fn::AdMob_Consent_GetStatus), qfl::Real(2)))
            {
                if (qfl::Truth(qfl::Global(glob::attAuthorized))) frame.Call(fn::AdMob_Consent_Load);
                break;
            }
            frame.Line();
            frame.CallMember(self, var::UpdateConsent);
            if (!qfl::Truth(qfl::Get(self, var::consentGranted))) break;
            frame.CallMember(self, var::LoadInterstitial);
            if (rewarded) frame.CallMember(self, var::LoadRewarded);
            break;
        case 2:
            frame.Line();
            qfl::Set(self, var::consentLoaded, qfl::Bool(true));
            break;
        case 4:
            frame.Line();
            qfl::Set(self, var::consentLoaded, qfl::Bool(false));
            frame.Call(qfl_Script_trigger_event, qfl::Real(79), qfl::Real(-4));
            frame.CallMember(self, var::UpdateConsent);
            frame.Line();
            if (!qfl::Truth(qfl::Get(self, var::consentGranted))) break;
            if (!qfl::Truth(frame.CallMember(self, var::IsInterstitialLoaded)))
                frame.CallMember(self, var::LoadInterstitial);
            if (rewarded && !qfl::Truth(frame.CallMember(self, var::IsRewardedLoaded)))
                frame.CallMember(self, var::LoadRewarded);
            break;
        case 10:
            frame.Line();
            AdsController_Print(frame, qfl::Text(">>>>AdMob_Interstitial_OnLoadFailed"));
            AdsController_Print(frame, qfl::Text(">>>>>>>>>") + frame.Call(fn::json_encode, map));
            break;
        case 12:
            frame.Line();
            frame.CallMember(self, var::LoadInterstitial);
            AdsController_Print(frame, qfl::Text(">>>>AdMob_Interstitial_OnShowFailed"));
            frame.Line();
            frame.CallMember(self, var::OnInterstitialClosed);
            break;
        case 13:
            frame.Line();
            frame.CallMember(self, var::OnInterstitialClosed);
            break;
        case 15:
            frame.Line();
            AdsController_Print(frame, qfl::Text(">>>>AdMob_RewardedVideo_OnLoadFailed"));
            AdsController_Print(frame, qfl::Text(">>>>>>>>>") + frame.Call(fn::json_encode, map));
            break;
        case 17:
            frame.Line();
            if (rewarded) frame.CallMember(self, var::LoadRewarded);
            AdsController_Print(frame, qfl::Text(">>>>AdMob_RewardedVideo_OnShowFailed"));
            frame.Line();
            frame.CallMember(self, var::OnRewardedClosed, qfl::Bool(false));
            break;
        case 18:
            frame.Line();
            frame.CallMember(self, var::OnRewardedClosed, qfl::Get(self, var::shouldReward));
            if (rewarded) frame.CallMember(self, var::LoadRewarded);
            break;
        case 19:
            frame.Line();
            qfl::Set(self, var::shouldReward, qfl::Bool(true));
            break;
        default:
            break;
    }
    return frame.Return();
}

// static ShowInterstitial = function() {
//     show_debug_message(">>>>ShowInterstitial");
//     audio_master_gain(0);
//     if (consentGranted && IsInterstitialLoaded()) {
//         if (AdMob_Interstitial_Show() != 0) OnInterstitialClosed();
//         return;
//     }
//     instance_create(0, 0, o_InternalAds);
// }
// A show the extension refuses at once (nothing loaded after all, not initialised) closes as a
// dismissal would.
RValue* game::qfl_Script_ShowInterstitial_40_anon_40_1600_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShowInterstitial_40_anon_40_1600_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    AdsController_Print(frame, qfl::Text(">>>>ShowInterstitial"));
    frame.Line();
    AdsController_Gain(frame, 0);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::consentGranted)) &&
        qfl::Truth(frame.CallMember(self, var::IsInterstitialLoaded)))
    {
        frame.Line();
        if (qfl::NotEqual(frame.Call(fn::AdMob_Interstitial_Show), qfl::Real(0)))
            frame.CallMember(self, var::OnInterstitialClosed);
        return frame.Return();
    }
    frame.Line();
    AdsController_HouseAd(frame);
    return frame.Return();
}

// static ShowRewarded = function() {
//     show_debug_message(">>>>ShowRewarded");
//     shouldReward = false;
//     audio_master_gain(0);
//     if (consentGranted && IsRewardedLoaded()) {
//         if (AdMob_RewardedVideo_Show() != 0) OnRewardedClosed(false);
//         return;
//     }
//     var ad = instance_create(0, 0, o_InternalAds);
//     ad.isRewarded = true;
// }
RValue* game::qfl_Script_ShowRewarded_40_anon_40_1700_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShowRewarded_40_anon_40_1700_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    AdsController_Print(frame, qfl::Text(">>>>ShowRewarded"));
    frame.Line();
    qfl::Set(self, var::shouldReward, qfl::Bool(false));
    frame.Line();
    AdsController_Gain(frame, 0);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::consentGranted)) && qfl::Truth(frame.CallMember(self, var::IsRewardedLoaded)))
    {
        frame.Line();
        if (qfl::NotEqual(frame.Call(fn::AdMob_RewardedVideo_Show), qfl::Real(0)))
            frame.CallMember(self, var::OnRewardedClosed, qfl::Bool(false));
        return frame.Return();
    }
    frame.Line();
    const RValue ad = AdsController_HouseAd(frame);
    frame.Line();
    if (QFLObject* instance = qfl::ToObject(ad)) qfl::Set(instance, var::isRewarded, qfl::Bool(true));
    return frame.Return();
}

// static IsInterstitialLoaded = function() {
//     if (AdMob_Interstitial_IsLoaded() == 1) return true;
//     return is_desktop() ? consentGranted : false;
// }
RValue* game::qfl_Script_IsInterstitialLoaded_40_anon_40_1800_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsInterstitialLoaded_40_anon_40_1800_40_GameAdsController_40_IAdsController, self, other,
        result, argc, args);
    frame.Line();
    if (qfl::Equal(frame.Call(fn::AdMob_Interstitial_IsLoaded), qfl::Real(1))) return frame.Return(qfl::Bool(true));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_desktop))) return frame.Return(qfl::Get(self, var::consentGranted));
    return frame.Return(qfl::Bool(false));
}

// static IsRewardedLoaded = function() {
//     if (AdMob_RewardedVideo_IsLoaded() == 1) return true;
//     return is_desktop() ? consentGranted : false;
// }
RValue* game::qfl_Script_IsRewardedLoaded_40_anon_40_1900_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IsRewardedLoaded_40_anon_40_1900_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    if (qfl::Equal(frame.Call(fn::AdMob_RewardedVideo_IsLoaded), qfl::Real(1))) return frame.Return(qfl::Bool(true));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_desktop))) return frame.Return(qfl::Get(self, var::consentGranted));
    return frame.Return(qfl::Bool(false));
}

// static OnInterstitialClosed = function() {
//     show_debug_message(">>>>>>>Interstitial Closed"); audio_master_gain(1); trigger_event(75, -4);
// }
RValue* game::qfl_Script_OnInterstitialClosed_40_anon_40_2000_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnInterstitialClosed_40_anon_40_2000_40_GameAdsController_40_IAdsController, self, other,
        result, argc, args);
    frame.Line();
    AdsController_Print(frame, qfl::Text(">>>>>>>Interstitial Closed"));
    AdsController_Gain(frame, 1);
    frame.Call(qfl_Script_trigger_event, qfl::Real(75), qfl::Real(-4));
    return frame.Return();
}

// static OnRewardedClosed = function(_reward) {
//     show_debug_message(">>>>>>>Rewarded Closed"); audio_master_gain(1);
//     trigger_event(77, { reward: _reward }); LoadRewarded();
// }
RValue* game::qfl_Script_OnRewardedClosed_40_anon_40_2100_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRewardedClosed_40_anon_40_2100_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    AdsController_Print(frame, qfl::Text(">>>>>>>Rewarded Closed"));
    AdsController_Gain(frame, 1);
    frame.Call(qfl_Script_trigger_event, qfl::Real(77), gameservice::Reward(frame.Arg(0)));
    frame.CallMember(self, var::LoadRewarded);
    return frame.Return();
}

// static ShowConsent = function() { AdMob_Consent_Show(); }
RValue* game::qfl_Script_ShowConsent_40_anon_40_2200_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShowConsent_40_anon_40_2200_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::AdMob_Consent_Show);
    return frame.Return();
}

// static ShouldShowConsent = function() { return consentLoaded && attAuthorized; }
RValue* game::qfl_Script_ShouldShowConsent_40_anon_40_2300_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShouldShowConsent_40_anon_40_2300_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Truth(qfl::Get(self, var::consentLoaded)) &&
                                  qfl::Truth(qfl::Global(glob::attAuthorized))));
}

// static UseTestAds = function() { AdMob_SetTestDeviceId(); }
RValue* game::qfl_Script_UseTestAds_40_anon_40_2400_40_GameAdsController_40_IAdsController(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UseTestAds_40_anon_40_2400_40_GameAdsController_40_IAdsController,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::AdMob_SetTestDeviceId);
    return frame.Return();
}

// scripts/IAdsController (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_IAdsController(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_IAdsController, self, other, result, argc, args);
    return frame.Return();
}
