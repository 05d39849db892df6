// The ads of the phone and tablet store builds in the running game (the arcade answer forced off):
// the ads controller's consent, its answers to the ads extension and its shows, the ad object's
// tracking poll and pacing, the two ad predicates, and the house ad's taps. The ads extension's
// calls and the tracking stubs are recorded and answered by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "App/OS_Device.h"
#include "Extensions/LocalServices.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameCenterRecorder.h"
#include "GameFixture.h"
#include "HeldButtons.h"
#include "host/Frame.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

std::vector<std::string>& AdsOpened()
{
    static std::vector<std::string> opened;
    return opened;
}

const std::vector<std::string> kAdsRecorded = {"extension_stubfunc_real", "extension_stubfunc_string",
                                               "show_debug_message"};

// The queries whose answers the tests set; the calls that do something are the others.
bool AdsIsQuery(const std::string& name)
{
    return name == "AdMob_Consent_GetStatus" || name == "AdMob_Consent_GetType" ||
           name == "AdMob_Interstitial_IsLoaded" || name == "AdMob_RewardedVideo_IsLoaded";
}

// The game of a phone store build with the ads extension's calls recorded, run until its start-up
// has made the ad object (a test that needs a fresh one makes it with AdObject).
struct AdsGame
{
    game::build::ForcedBuildAnswer arcade{game::build::Answer::is_targeting_arcade, false};
    gamefixture::Game game;
    std::unique_ptr<BuiltinRecorder> recorder;
    std::unique_ptr<GameCenterRecorder> ads;
    std::map<std::string, RValue> tracking;
    // The frames until the start-up's ad object existed.
    int startupFrames = 0;

    AdsGame()
    {
        EXPECT_TRUE(game.Ready()) << game.BootText();
        if (!game.Ready()) return;
        while (startupFrames < 60 && AdObjects() == 0)
        {
            game.Frames(1);
            ++startupFrames;
        }
        game.LeaveSplash();
        heldbuttons::Install();
        recorder = std::make_unique<BuiltinRecorder>(kAdsRecorded);
        ads = std::make_unique<GameCenterRecorder>(false, "GoogleMobileAdsQF");
        Shows(0);
        recorder->Answer("extension_stubfunc_real",
                         [this](const BuiltinRecorder::Call& call, RValue* result)
                         {
                             auto answer = tracking.find(call.Text(0));
                             if (answer == tracking.end()) return false;
                             *result = answer->second;
                             return true;
                         });
        Status(0);
        Loaded(0, 0);
        Network_SetInternetAvailable(true);
        AdsOpened().clear();
        OS_SetOpenURLObserver([](const char* url) { AdsOpened().emplace_back(url); });
        Drain();
    }
    ~AdsGame()
    {
        OS_SetOpenURLObserver(nullptr);
        Network_SetInternetAvailable(true);
    }

    qfl::Frame& F() { return game.Call().frame; }
    void Status(double status, double type = 0)
    {
        ads->Answer("AdMob_Consent_GetStatus", status);
        ads->Answer("AdMob_Consent_GetType", type);
    }
    void Loaded(double interstitial, double rewarded)
    {
        ads->Answer("AdMob_Interstitial_IsLoaded", interstitial);
        ads->Answer("AdMob_RewardedVideo_IsLoaded", rewarded);
    }
    // What both show calls answer.
    void Shows(double answer)
    {
        ads->Answer("AdMob_Interstitial_Show", answer);
        ads->Answer("AdMob_RewardedVideo_Show", answer);
    }
    void Clear()
    {
        recorder->Clear();
        ads->Clear();
    }
    size_t CallsOf(const std::string& name)
    {
        const std::vector<std::string> names = ads->Names();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    RValue NewController() { return game.Keep(F().New(game::cls::GameAdsController)); }
    // A new ad object, the only one.
    QFLObject* AdObject()
    {
        NoAdObject();
        return qfl::ToObject(
            F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_AdController.Ref()));
    }
    void NoAdObject() { F().Call(game::fn::instance_destroy, game::obj::o_AdController.Ref()); }
    int32_t AdObjects()
    {
        return Number(F().Call(game::fn::instance_number, game::obj::o_AdController.Ref()));
    }
    int32_t HouseAds() { return Number(F().Call(game::fn::instance_number, game::obj::o_InternalAds.Ref())); }
    QFLObject* HouseAd() { return qfl::ToObject(F().Call(game::fn::instance_find, game::obj::o_InternalAds.Ref(), qfl::Real(0))); }
    double Gain() { return Real(Builtin("audio_get_master_gain", {qfl::Real(0)})); }
    // The calls that do something, since the last clear.
    std::vector<std::string> Actions()
    {
        std::vector<std::string> names;
        for (const std::string& name : ads->Names())
            if (!AdsIsQuery(name)) names.push_back(name);
        return names;
    }
    std::vector<std::string> Printed()
    {
        std::vector<std::string> lines;
        for (const BuiltinRecorder::Call& call : recorder->CallsOf("show_debug_message"))
            lines.push_back(call.Text(0));
        return lines;
    }
    std::vector<std::string> Roles()
    {
        std::vector<std::string> roles;
        for (const BuiltinRecorder::Call& call : recorder->Calls())
            if (call.name.rfind("extension_stubfunc", 0) == 0) roles.push_back(call.Text(0));
        return roles;
    }
    // An answer map of the ads extension.
    RValue Map(const char* type)
    {
        const RValue map = Builtin("ds_map_create");
        if (type != nullptr) Builtin("ds_map_add", {map, qfl::Text("type"), qfl::Text(type)});
        Builtin("ds_map_add", {map, qfl::Text("unit_id"), qfl::Text("u")});
        return map;
    }
    // The messages posted since the last drain, as "evt" or "evt{reward=value}".
    static RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    std::string Stack()
    {
        std::string out = "[";
        for (const std::string& name : game.Stack(Manager()))
            out += (out.size() > 1 ? "," : "") + name;
        return out + "]";
    }
    RValue Top()
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        return F().Call(game::fn::ds_list_find_value, states,
                        qfl::Real(Number(F().Call(game::fn::ds_list_size, states)) - 1));
    }
    // The bus events the listener heard since the log was cleared.
    std::vector<int> Heard(const RValue& listener)
    {
        std::vector<int> events;
        const std::string prefix = gamefixture::TextOfValue(listener) + ":";
        for (const std::string& line : gamefixture::Log())
            if (line.rfind(prefix, 0) == 0) events.push_back(std::stoi(line.substr(prefix.size())));
        return events;
    }
    RValue Subscribed()
    {
        const RValue listener = game.Listener();
        F().Call(game::qfl_Script_message_bus_subscribe, listener);
        return listener;
    }
    // A constructor as a value, as the screens hand the next state on.
    static RValue Constructor(CompiledScriptFunction ctor)
    {
        RValue value;
        qfl::MakeMethod(&value, ctor, nullptr);
        return value;
    }
    // Frames until `done` or `limit` frames.
    template <typename Done> void FramesUntil(Done done, int limit = 600)
    {
        for (int i = 0; i < limit && !done(); ++i)
            game.Frames(1);
    }
    std::vector<std::string> Drain()
    {
        std::vector<std::string> out;
        const RValue manager = F().Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
        const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
        while (!qfl::Truth(F().Call(game::fn::ds_queue_empty, queue)))
        {
            const RValue message = F().Call(game::fn::ds_queue_dequeue, queue);
            std::string line = std::to_string(Number(qfl::Get(message, game::var::evt)));
            const RValue parameters = qfl::Get(message, game::var::parameters);
            if (qfl::Truth(Builtin("is_struct", {parameters})))
                line += "{reward=" + std::to_string(Number(gamefixture::Member(parameters, "reward"))) + "}";
            out.push_back(line);
        }
        return out;
    }
    void Room(const game::Asset<game::AssetKind::Room>& room)
    {
        F().Call(game::fn::room_goto, room.Ref());
        game.Frames(2);
    }
};
} // namespace

// UpdateConsent grants only for "not required" or an obtained consent of type 1 or 2; the type is
// kept only when it was read; a desktop build starts granted and answers both "is loaded" true.
TEST(GameAds, ConsentIsGrantedOnlyWhenNotRequiredOrGiven)
{
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    struct Case
    {
        double status, type;
        bool granted;
        double consentType;
    };
    const Case cases[] = {
        {1, 0, true, -1}, {3, 1, true, 1}, {3, 2, true, 2}, {3, 0, false, 0},
        {3, 3, false, 3}, {0, 0, false, -1}, {2, 0, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.type));
        const RValue ads = g.NewController();
        EXPECT_FALSE(qfl::Truth(qfl::Get(ads, game::var::consentGranted)));
        g.Status(c.status, c.type);
        g.F().CallMember(ads, game::var::UpdateConsent);
        EXPECT_EQ(qfl::Truth(qfl::Get(ads, game::var::consentGranted)), c.granted);
        EXPECT_EQ(Real(qfl::Get(ads, game::var::consentType)), c.consentType);
    }
    game::build::ForcedBuildAnswer desktop(game::build::Answer::is_desktop, true);
    const RValue ads = g.NewController();
    EXPECT_TRUE(qfl::Truth(qfl::Get(ads, game::var::consentGranted)));
    EXPECT_TRUE(qfl::Truth(g.F().CallMember(ads, game::var::IsInterstitialLoaded)));
    EXPECT_TRUE(qfl::Truth(g.F().CallMember(ads, game::var::IsRewardedLoaded)));
}

// Each answer of the extension, as AsyncUpdate handles it: the calls it makes and the bus events.
TEST(GameAds, AsyncUpdateAnswersEachRowOfTheExtension)
{
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    struct Case
    {
        const char* type; // nullptr: a map without "type"
        double status;
        bool att, granted, interstitialLoaded;
        std::vector<std::string> actions, posted;
        bool consentLoaded;
    };
    const Case cases[] = {
        {"AdMob_Consent_OnRequestInfoUpdated", 2, true, false, false, {"AdMob_Consent_Load"}, {}, false},
        {"AdMob_Consent_OnRequestInfoUpdated", 2, false, false, false, {}, {}, false},
        {"AdMob_Consent_OnRequestInfoUpdated", 1, false, false, false, {"AdMob_Interstitial_Load"}, {}, false},
        {"AdMob_Consent_OnRequestInfoUpdated", 0, true, false, false, {}, {}, false},
        {"AdMob_Consent_OnRequestInfoUpdateFailed", 1, true, false, false, {}, {}, false},
        {"AdMob_Consent_OnLoaded", 1, true, false, false, {}, {}, true},
        {"AdMob_Consent_OnLoadFailed", 1, true, false, false, {}, {}, false},
        {"AdMob_Consent_OnShown", 1, true, false, false, {"AdMob_Interstitial_Load"}, {"79"}, false},
        {"AdMob_Consent_OnShown", 1, true, false, true, {}, {"79"}, false},
        {"AdMob_Consent_OnShown", 0, true, false, false, {}, {"79"}, false},
        {"AdMob_Consent_OnShowFailed", 1, true, false, false, {}, {}, false},
        {"AdMob_OnInitialized", 1, true, true, false, {}, {}, false},
        {"AdMob_Interstitial_OnLoaded", 1, true, true, false, {}, {}, false},
        {"AdMob_Interstitial_OnFullyShown", 1, true, true, false, {}, {}, false},
        {"AdMob_Interstitial_OnShowFailed", 1, true, true, false, {"AdMob_Interstitial_Load"}, {"75"}, false},
        {"AdMob_Interstitial_OnShowFailed", 1, true, false, false, {}, {"75"}, false},
        {"AdMob_Interstitial_OnDismissed", 1, true, true, false, {}, {"75"}, false},
        {"AdMob_RewardedVideo_OnLoaded", 1, true, true, false, {}, {}, false},
        {"AdMob_RewardedVideo_OnShowFailed", 1, true, true, false, {}, {"77{reward=0}"}, false},
        {"AdMob_RewardedVideo_OnDismissed", 1, true, true, false, {}, {"77{reward=0}"}, false},
        {"AdMob_RewardedVideo_OnFullyShown", 1, true, true, false, {}, {}, false},
        {"AdMob_Banner_OnLoaded", 1, true, true, false, {}, {}, false},
        {"AdMob_Banner_OnLoadFailed", 1, true, true, false, {}, {}, false},
        {"AdMob_Something_Else", 1, true, true, false, {}, {}, false},
        {nullptr, 1, true, true, false, {}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type ? c.type : "(no type)") + " status " + std::to_string(c.status));
        const RValue ads = g.NewController();
        qfl::SetGlobal(game::glob::attAuthorized, qfl::Bool(c.att));
        qfl::Set(qfl::ToObject(ads), game::var::consentGranted, qfl::Bool(c.granted));
        g.Status(c.status);
        g.Loaded(c.interstitialLoaded ? 1 : 0, 0);
        const RValue map = g.Map(c.type);
        g.Clear();
        g.Drain();
        Builtin("audio_master_gain", {qfl::Real(0)});
        g.F().CallMember(ads, game::var::AsyncUpdate, map);
        EXPECT_EQ(g.Actions(), c.actions);
        EXPECT_EQ(g.Drain(), c.posted);
        EXPECT_EQ(qfl::Truth(qfl::Get(ads, game::var::consentLoaded)), c.consentLoaded);
        if (!c.posted.empty() && c.posted[0] != "79")
        {
            EXPECT_EQ(g.Gain(), 1) << "a close brings the sound back";
        }
        if (c.type == nullptr) { EXPECT_TRUE(g.Printed().empty()); }
        Builtin("ds_map_destroy", {map});
    }
    // The reward earned while the ad was shown goes with its close; a new show clears it.
    const RValue ads = g.NewController();
    const RValue reward = g.Map("AdMob_RewardedVideo_OnReward");
    const RValue dismissed = g.Map("AdMob_RewardedVideo_OnDismissed");
    g.F().CallMember(ads, game::var::AsyncUpdate, reward);
    g.Drain();
    g.F().CallMember(ads, game::var::AsyncUpdate, dismissed);
    EXPECT_EQ(g.Drain(), std::vector<std::string>{"77{reward=1}"});
    g.F().CallMember(ads, game::var::AsyncUpdate, reward);
    g.F().CallMember(ads, game::var::ShowRewarded);
    g.Drain();
    g.F().CallMember(ads, game::var::AsyncUpdate, dismissed);
    EXPECT_EQ(g.Drain(), std::vector<std::string>{"77{reward=0}"});
    // A failed load prints two lines, the second the whole map as JSON, and loads nothing.
    for (const char* type : {"AdMob_Interstitial_OnLoadFailed", "AdMob_RewardedVideo_OnLoadFailed"})
    {
        SCOPED_TRACE(type);
        const RValue failed = g.Map(type);
        g.Clear();
        g.Drain();
        g.F().CallMember(ads, game::var::AsyncUpdate, failed);
        const std::string json = gamefixture::TextOfValue(Builtin("json_encode", {failed}));
        EXPECT_EQ(g.Printed(), (std::vector<std::string>{std::string(">>>>") + type, ">>>>>>>>>" + json}));
        EXPECT_NE(json.find(type), std::string::npos);
        EXPECT_TRUE(g.Actions().empty());
        EXPECT_TRUE(g.Drain().empty());
    }
    // With rewarded ads off nothing rewarded is ever initialised or loaded.
    qfl::Set(qfl::ToObject(ads), game::var::consentGranted, qfl::Bool(true));
    g.Clear();
    g.F().CallMember(ads, game::var::Init, qfl::Text("a"), qfl::Text("i"), qfl::Text("r"));
    g.F().CallMember(ads, game::var::AsyncUpdate, dismissed);
    g.Status(1);
    g.F().CallMember(ads, game::var::AsyncUpdate, g.Map("AdMob_Consent_OnRequestInfoUpdated"));
    for (const std::string& action : g.Actions())
        EXPECT_EQ(action.find("RewardedVideo"), std::string::npos) << action;
    EXPECT_EQ(g.Actions(), (std::vector<std::string>{"AdMob_Initialize", "AdMob_Consent_RequestInfoUpdate",
                                                     "AdMob_Interstitial_Load"}));
}

// A desktop build's start-up makes no ad object; its one delayed call, the window's centring, runs out
// in the splash room.
TEST(GameAds, TheDesktopStartUpMakesNoAdObject)
{
    game::build::ForcedBuildAnswer arcade{game::build::Answer::is_targeting_arcade, false};
    game::build::ForcedBuildAnswer desktop{game::build::Answer::is_targeting_desktop, true};
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();
    EXPECT_EQ(
        Number(game.Call().frame.Call(game::fn::instance_number, game::obj::o_DelayedFunctionCall.Ref())), 1);
    game.Frames(20);
    EXPECT_EQ(Number(qfl::GetBuiltin(game.Call().self, game::builtin::room)), game::rm::splash.index);
    for (const auto& object : {game::obj::o_AdController, game::obj::o_DelayedFunctionCall})
        EXPECT_EQ(Number(game.Call().frame.Call(game::fn::instance_number, object.Ref())), 0) << object.index;
}

// Without consent a show mutes the game and opens the house ad; a show the extension refuses, or
// one the local ad service fails after taking it, ends as a dismissal.
TEST(GameAds, ShowsFallBackToTheHouseAdAndARefusedShowCloses)
{
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    const RValue ads = g.NewController();
    g.Clear();
    g.F().CallMember(ads, game::var::ShowInterstitial);
    EXPECT_EQ(g.Gain(), 0);
    EXPECT_EQ(g.HouseAds(), 1);
    EXPECT_FALSE(qfl::Truth(qfl::Get(g.HouseAd(), game::var::isRewarded)));
    EXPECT_EQ(g.CallsOf("AdMob_Interstitial_Show"), 0u);
    g.F().Call(game::fn::instance_destroy, game::obj::o_InternalAds.Ref());
    g.F().CallMember(ads, game::var::ShowRewarded);
    ASSERT_EQ(g.HouseAds(), 1);
    EXPECT_TRUE(qfl::Truth(qfl::Get(g.HouseAd(), game::var::isRewarded)));
    g.F().Call(game::fn::instance_destroy, game::obj::o_InternalAds.Ref());
    g.Drain();

    // Granted and loaded, but the extension answers the show with an error.
    qfl::Set(qfl::ToObject(ads), game::var::consentGranted, qfl::Bool(true));
    g.Loaded(1, 1);
    g.Shows(-4);
    g.F().CallMember(ads, game::var::ShowInterstitial);
    EXPECT_EQ(g.Gain(), 1);
    EXPECT_EQ(g.Drain(), std::vector<std::string>{"75"});
    g.F().CallMember(ads, game::var::ShowRewarded);
    EXPECT_EQ(g.Gain(), 1);
    EXPECT_EQ(g.Drain(), std::vector<std::string>{"77{reward=0}"});
    EXPECT_EQ(g.HouseAds(), 0);
    // A show the extension takes keeps the sound off until the dismissal.
    g.Shows(0);
    g.F().CallMember(ads, game::var::ShowInterstitial);
    EXPECT_EQ(g.Gain(), 0);
    EXPECT_TRUE(g.Drain().empty());

    // Through the local ad service: the start-up's ad object, initialised on the tracking answer and
    // granted (consent not required), loads an interstitial of the unit the package's options name
    // and asks for a show that the service fails ("AdsFail" naming "show"); the service's answer
    // ends the ad as a dismissal.
    g.ads.reset();
    g.ads = std::make_unique<GameCenterRecorder>(true, "GoogleMobileAdsQF");
    struct FailedShows
    {
        FailedShows() { LocalServices_SetOverride("AdsFail", "show"); }
        ~FailedShows() { LocalServices_ClearOverrides(); }
    } failedShows;
    const RValue listener = g.Subscribed();
    const RValue controller =
        qfl::Get(g.F().Call(game::fn::instance_find, game::obj::o_AdController.Ref(), qfl::Real(0)),
                 game::var::mAdController);
    g.tracking["att_answer"] = qfl::Real(1);
    g.FramesUntil([&] { return qfl::Truth(qfl::Get(controller, game::var::consentGranted)); }, 60);
    ASSERT_TRUE(qfl::Truth(qfl::Get(controller, game::var::consentGranted)));
    g.FramesUntil([&] { return qfl::Truth(g.F().CallMember(controller, game::var::IsInterstitialLoaded)); },
                  30);
    ASSERT_TRUE(qfl::Truth(g.F().CallMember(controller, game::var::IsInterstitialLoaded)));
    gamefixture::Log().clear();
    g.F().Call(game::qfl_Script_trigger_event, qfl::Real(74), qfl::Real(-4));
    g.FramesUntil([&] { return !g.Heard(listener).empty() && g.Heard(listener).back() == 75; }, 30);
    std::vector<int> heard = g.Heard(listener);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 75), 1);
    EXPECT_EQ(g.CallsOf("AdMob_Interstitial_Load"), 2u) << "the grant's, then the failed show's";
    EXPECT_EQ(g.CallsOf("AdMob_Interstitial_Show"), 1u);
    EXPECT_EQ(g.HouseAds(), 0);
    EXPECT_EQ(g.Gain(), 1);
}

// The waiting time grows by 30 s a request up to 300 s; the score threshold drops to 6 at 20
// deaths; each 74 counts once and resets the timer; only the play room's time counts.
TEST(GameAds, PacingWaitsLongerAfterEachRequest)
{
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
    g.NoAdObject();
    EXPECT_FALSE(qfl::Truth(g.F().Call(game::qfl_Script_should_show_interstitial_ad)));
    EXPECT_FALSE(qfl::Truth(g.F().Call(game::qfl_Script_can_show_internal_ad)));
    QFLObject* ad = g.AdObject();
    ASSERT_NE(ad, nullptr);
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    auto due = [&](double elapsed, double score, double count)
    {
        qfl::Set(ad, game::var::mElapsed, qfl::Real(elapsed));
        qfl::Set(ad, game::var::mScore, qfl::Real(score));
        qfl::Set(ad, game::var::mAdShownCount, qfl::Real(count));
        return qfl::Truth(g.F().Call(game::qfl_Script_should_show_interstitial_ad));
    };
    const double waits[] = {60, 90, 120, 150, 180, 210, 240, 270, 300, 300};
    for (int count = 0; count < 10; ++count)
    {
        SCOPED_TRACE(count);
        EXPECT_FALSE(due(waits[count] - 0.01, 12, count));
        EXPECT_TRUE(due(waits[count], 12, count));
    }
    qfl::Set(save, game::var::totalDeaths, qfl::Real(19));
    EXPECT_FALSE(due(60, 11, 0));
    EXPECT_FALSE(due(60, 6, 0));
    qfl::Set(save, game::var::totalDeaths, qfl::Real(20));
    EXPECT_TRUE(due(60, 6, 0));
    EXPECT_FALSE(due(60, 5, 0));

    // The house ad may stand in while online and without consent, or with non-personalised consent.
    const RValue ads = qfl::Get(ad, game::var::mAdController);
    struct Predicate
    {
        bool online, granted;
        double type;
        bool house;
    };
    for (const Predicate& p : {Predicate{true, false, -1, true}, Predicate{false, false, -1, false},
                               Predicate{true, true, -1, false}, Predicate{true, true, 1, true},
                               Predicate{true, true, 2, false}})
    {
        Network_SetInternetAvailable(p.online);
        qfl::Set(qfl::ToObject(ads), game::var::consentGranted, qfl::Bool(p.granted));
        qfl::Set(qfl::ToObject(ads), game::var::consentType, qfl::Real(p.type));
        EXPECT_EQ(qfl::Truth(g.F().Call(game::qfl_Script_can_show_internal_ad)), p.house)
            << p.online << p.granted << p.type;
        EXPECT_EQ(due(300, 20, 0), p.house) << "nothing loaded: only the house ad";
    }
    Network_SetInternetAvailable(true);
    qfl::Set(qfl::ToObject(ads), game::var::consentGranted, qfl::Bool(false));

    // 74 through the bus: one request counted, the timer reset, the house ad opened.
    qfl::Set(ad, game::var::mElapsed, qfl::Real(100));
    qfl::Set(ad, game::var::mAdShownCount, qfl::Real(2));
    g.F().Call(game::qfl_Script_trigger_event, qfl::Real(74), qfl::Real(-4));
    g.game.Frames(1);
    EXPECT_EQ(Real(qfl::Get(ad, game::var::mAdShownCount)), 3);
    EXPECT_LT(Real(qfl::Get(ad, game::var::mElapsed)), 0.1);
    EXPECT_EQ(g.HouseAds(), 1);
    g.F().Call(game::fn::instance_destroy, game::obj::o_InternalAds.Ref());
    // 62 keeps the round's score.
    const RValue params = Builtin("json_parse", {qfl::Text("{\"gameScore\":15,\"mode\":0}")});
    g.F().Call(game::qfl_Script_trigger_event, qfl::Real(62), params);
    g.game.Frames(1);
    EXPECT_EQ(Real(qfl::Get(ad, game::var::mScore)), 15);

    // Time counts in the play room only.
    g.Room(game::rm::menu);
    qfl::Set(ad, game::var::mElapsed, qfl::Real(0));
    g.game.Frames(60);
    EXPECT_EQ(Real(qfl::Get(ad, game::var::mElapsed)), 0);
    g.Room(game::rm::play);
    qfl::Set(ad, game::var::mElapsed, qfl::Real(0));
    g.game.Frames(60);
    EXPECT_NEAR(Real(qfl::Get(ad, game::var::mElapsed)), 1.0, 0.05);
}

// The start-up of a phone build makes one ad object, at (0, 0), through its delayed call in the
// 15th frame (0.25 s at 1/60 s), although the splash has changed the room before. Without a
// tracking extension its answer is polled and the controller never initialised; an answer
// initialises it once; the consent form opens in the menu room only, once, after 78.
TEST(GameAds, TheTrackingAnswerInitialisesTheControllerOnce)
{
    {
        AdsGame g;
        ASSERT_TRUE(g.game.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
        EXPECT_EQ(g.startupFrames, 15);
        ASSERT_EQ(g.AdObjects(), 1);
        EXPECT_EQ(Number(g.F().Call(game::fn::instance_number, game::obj::o_DelayedFunctionCall.Ref())), 0);
        QFLObject* ad =
            qfl::ToObject(g.F().Call(game::fn::instance_find, game::obj::o_AdController.Ref(), qfl::Real(0)));
        EXPECT_EQ(Real(qfl::GetBuiltin(ad, game::builtin::x)), 0);
        EXPECT_EQ(Real(qfl::GetBuiltin(ad, game::builtin::y)), 0);
        // The ids the answer initialises with: an app id and two unit ids of one publisher.
        const std::string app = gamefixture::TextOfValue(g.F().Call(game::qfl_Script_get_app_id));
        const std::string publisher = app.substr(0, app.find('~'));
        EXPECT_TRUE(std::regex_match(app, std::regex("ca-app-pub-[0-9]{16}~[0-9]{10}"))) << app;
        for (CompiledScriptFunction unit :
             {game::qfl_Script_get_interstitial_id, game::qfl_Script_get_rewarded_id})
        {
            const std::string id = gamefixture::TextOfValue(g.F().Call(unit));
            EXPECT_TRUE(std::regex_match(id, std::regex(publisher + "/[0-9]{10}"))) << id;
        }
        g.game.Frames(600);
        EXPECT_EQ(g.AdObjects(), 1);
        const std::vector<std::string> roles = g.Roles();
        EXPECT_GE(std::count(roles.begin(), roles.end(), "att_answer"), 600);
        EXPECT_EQ(g.CallsOf("AdMob_Initialize"), 0u);
        EXPECT_TRUE(qfl::Truth(qfl::Global(game::glob::attAuthorized)));
    }
    for (double answer : {1.0, 2.0})
    {
        SCOPED_TRACE(answer);
        AdsGame g;
        ASSERT_TRUE(g.game.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
        g.tracking["att_available"] = qfl::Real(1);
        g.tracking["att_status"] = qfl::Real(0);
        QFLObject* ad = g.AdObject();
        EXPECT_FALSE(qfl::Truth(qfl::Global(game::glob::attAuthorized))) << "asked, not answered";
        const std::vector<std::string> asked = g.Roles();
        EXPECT_NE(std::find(asked.begin(), asked.end(), "att_request"), asked.end());
        g.game.Frames(10);
        g.tracking["att_answer"] = qfl::Real(answer);
        g.game.Frames(30);
        EXPECT_EQ(g.CallsOf("AdMob_Initialize"), 1u);
        EXPECT_EQ(qfl::Truth(qfl::Global(game::glob::attAuthorized)), answer == 1);
        const RValue ads = qfl::Get(ad, game::var::mAdController);
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(ads, game::var::mAppID)),
                  gamefixture::TextOfValue(g.F().Call(game::qfl_Script_get_app_id)));
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(ads, game::var::mInterstitialID)),
                  gamefixture::TextOfValue(g.F().Call(game::qfl_Script_get_interstitial_id)));
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(ads, game::var::mRewardedID)),
                  gamefixture::TextOfValue(g.F().Call(game::qfl_Script_get_rewarded_id)));
        if (answer != 1) continue;
        // The form, once loaded, waits for the menu room.
        qfl::Set(qfl::ToObject(ads), game::var::consentLoaded, qfl::Bool(true));
        g.Room(game::rm::play);
        g.game.Frames(10);
        EXPECT_EQ(g.CallsOf("AdMob_Consent_Show"), 0u);
        gamefixture::Log().clear();
        const RValue listener = g.game.Listener();
        g.F().Call(game::qfl_Script_message_bus_subscribe, listener);
        g.Room(game::rm::menu);
        g.game.Frames(30);
        EXPECT_EQ(g.CallsOf("AdMob_Consent_Show"), 1u);
        const std::string heard = gamefixture::TextOfValue(listener) + ":78";
        EXPECT_EQ(std::count(gamefixture::Log().begin(), gamefixture::Log().end(), heard), 1);
    }
}

// The house ad: no input while it fades in; an image tap opens the page and keeps it; a close tap
// posts 75 and ends it without opening the page, even with another finger on the image.
TEST(GameAds, TheHouseAdOpensItsPageAndClosesOnItsButton)
{
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
    const RValue listener = g.game.Listener();
    g.F().Call(game::qfl_Script_message_bus_subscribe, listener);
    auto press = [&](double x, double y, int64_t finger = 1)
    { g.game.Touch(host::HostInputType::FingerDown, x, y, finger); };
    auto lift = [&](double x, double y, int64_t finger = 1)
    { g.game.Touch(host::HostInputType::FingerUp, x, y, finger); };
    const double gui = Real(Builtin("display_get_gui_width"));
    g.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_InternalAds.Ref());
    g.game.Frames(10);
    press(gui - 5, 5);
    g.game.Frames(1);
    lift(gui - 5, 5);
    g.game.Frames(1);
    press(gui / 2, 400, 2); // held through the end of the fade
    g.game.Frames(60);
    EXPECT_EQ(g.HouseAds(), 1) << "taps in the fade do nothing";
    EXPECT_TRUE(AdsOpened().empty()) << "a finger held through the fade counts only after a new press";
    lift(gui / 2, 400, 2);
    g.game.Frames(1);
    press(gui / 2, 400);
    g.game.Frames(1);
    lift(gui / 2, 400);
    g.game.Frames(1);
    ASSERT_EQ(AdsOpened().size(), 1u);
    EXPECT_EQ(AdsOpened()[0], "https://ads.example.com/ios.html");
    EXPECT_EQ(g.HouseAds(), 1);
    // Two fingers on the image in one frame open the page once.
    press(gui / 2, 400);
    press(gui / 3, 600, 3);
    g.game.Frames(1);
    lift(gui / 2, 400);
    lift(gui / 3, 600, 3);
    g.game.Frames(1);
    EXPECT_EQ(AdsOpened().size(), 2u);
    EXPECT_EQ(g.HouseAds(), 1);
    gamefixture::Log().clear();
    press(gui / 2, 400, 2);
    press(gui - 5, 5);
    g.game.Frames(1);
    EXPECT_EQ(g.HouseAds(), 0);
    EXPECT_EQ(AdsOpened().size(), 2u) << "the close tap's frame opens no page";
    EXPECT_EQ(g.Gain(), 1);
    g.game.Frames(1);
    const std::string heard = gamefixture::TextOfValue(listener) + ":75";
    EXPECT_EQ(std::count(gamefixture::Log().begin(), gamefixture::Log().end(), heard), 1);
    lift(gui / 2, 400, 2);
    lift(gui - 5, 5);
    g.game.Frames(1);

    // A rewarded house ad closes with the reward, though its image was never tapped.
    const RValue rewarded = g.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                       game::obj::o_InternalAds.Ref());
    qfl::Set(qfl::ToObject(rewarded), game::var::isRewarded, qfl::Bool(true));
    Builtin("audio_master_gain", {qfl::Real(0)});
    g.game.Frames(50);
    g.Drain();
    press(gui - 5, 5);
    g.game.Frames(1);
    EXPECT_EQ(g.HouseAds(), 0);
    EXPECT_EQ(g.Gain(), 1);
    EXPECT_EQ(g.Drain(), std::vector<std::string>{"77{reward=1}"});
    EXPECT_EQ(AdsOpened().size(), 2u);
}

// The automatic screen asks for the ad once, on the first update after 2 s of game time, and not
// while paused; the close in any phase leaves through the transition into the next state, built
// from the argument (undefined without one); with no ad object the close follows the request.
TEST(GameAds, TheAutomaticSponsorScreenAsksOnceAfterTwoSeconds)
{
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
    g.AdObject();
    const RValue listener = g.Subscribed();
    const RValue next = AdsGame::Constructor(game::qfl_Script_GameState);
    const RValue screen = g.game.Keep(g.F().New(game::cls::SponsorAutoState, next));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(screen, game::var::mParam)));
    g.F().CallMember(AdsGame::Manager(), game::var::ChangeState, screen);
    g.game.Frames(2);
    EXPECT_EQ(Number(qfl::GetBuiltin(g.game.Call().self, game::builtin::room)), game::rm::sponsor.index);
    // Updates by hand: dt is what the game's clock says, 0 while paused.
    QFLObject* s = qfl::ToObject(screen);
    auto update = [&](double dt)
    {
        qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
        g.F().CallMember(screen, game::var::OnUpdate, qfl::Real(dt));
    };
    gamefixture::Log().clear();
    qfl::Set(s, game::var::mElapsed, qfl::Real(0));
    for (int i = 0; i < 200; ++i)
        update(0.01);
    update(0); // paused at exactly 2 s
    EXPECT_FALSE(qfl::Truth(qfl::Get(s, game::var::mAdTriggered)));
    EXPECT_TRUE(g.Drain().empty());
    update(0.01);
    update(0.01);
    EXPECT_EQ(g.Drain(), std::vector<std::string>{"74"}) << "once";
    // Without an ad object nothing would answer: the screen posts the close itself.
    g.NoAdObject();
    qfl::Set(s, game::var::mAdTriggered, qfl::Bool(false));
    update(0.01);
    EXPECT_EQ(g.Drain(), (std::vector<std::string>{"74", "75"}));
    // A close while the screen waits: the transition, then the next state.
    g.F().Call(game::qfl_Script_trigger_event, qfl::Real(75), qfl::Real(-4));
    g.game.Frames(1);
    EXPECT_EQ(g.Stack(), "[SponsorAutoState,TransitOutState]");
    g.FramesUntil([&] { return g.Stack().find("Sponsor") == std::string::npos; });
    EXPECT_EQ(g.Stack().rfind("[GameState", 0), 0u) << g.Stack();
    {
        game::build::ForcedBuildAnswer desktop(game::build::Answer::is_desktop, true);
        const RValue auto2 = g.game.Keep(g.F().New(game::cls::SponsorAutoState, next, qfl::Real(3)));
        EXPECT_EQ(Real(qfl::Get(auto2, game::var::mParam)), 3);
        g.Drain();
        qfl::Set(qfl::ToObject(auto2), game::var::mElapsed, qfl::Real(2.5));
        qfl::SetGlobal(game::glob::dt, qfl::Real(0.01));
        g.F().CallMember(auto2, game::var::OnUpdate, qfl::Real(0.01));
        EXPECT_EQ(g.Drain(), (std::vector<std::string>{"74", "75"})) << "the desktop screen closes itself";
    }
}

// The manual screen: a close during its intro leaves through the transition into the next state,
// built from the screen's argument; after the title's glide a desktop build closes the screen itself
// where no house ad can open, and every build does where no ad object exists.
TEST(GameAds, TheManualSponsorScreenClosesWhereNoHouseAdCanOpen)
{
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
    const RValue listener = g.Subscribed();
    // The next state is an automatic sponsor screen, which keeps its first argument in mNextState.
    const RValue argument = AdsGame::Constructor(game::qfl_Script_GameState);
    const RValue screen = g.game.Keep(g.F().New(
        game::cls::SponsorState, AdsGame::Constructor(game::qfl_Script_SponsorAutoState), argument));
    g.F().CallMember(AdsGame::Manager(), game::var::ChangeState, screen);
    g.game.Frames(10);
    EXPECT_FALSE(qfl::Truth(qfl::Get(screen, game::var::mIsElementsTweenedIn)));
    g.F().Call(game::qfl_Script_trigger_event, qfl::Real(75), qfl::Real(-4));
    g.game.Frames(1);
    EXPECT_EQ(g.Stack(), "[SponsorState,TransitOutState]");
    g.FramesUntil([&] { return g.Stack().rfind("[SponsorAutoState", 0) == 0; });
    ASSERT_EQ(g.Stack().rfind("[SponsorAutoState", 0), 0u) << g.Stack();
    const RValue next = g.F().Call(game::fn::ds_list_find_value,
                                   qfl::Get(AdsGame::Manager(), game::var::mStates), qfl::Real(0));
    EXPECT_EQ(qfl::ToObject(qfl::Get(next, game::var::mNextState)), qfl::ToObject(argument));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(next, game::var::mParam)));
    g.F().CallMember(AdsGame::Manager(), game::var::ChangeState, g.game.State("Idle"));

    struct Case
    {
        const char* what;
        bool desktop, adObject, online;
        std::vector<int> heard;
    };
    const Case cases[] = {
        {"desktop, offline", true, true, false, {33, 74, 75}},
        {"desktop, online without consent: the house ad", true, true, true, {33, 74}},
        {"desktop without an ad object", true, false, true, {33, 74, 75}},
        {"phone without an ad object", false, false, true, {33, 74, 75}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::optional<game::build::ForcedBuildAnswer> desktop;
        if (c.desktop) desktop.emplace(game::build::Answer::is_desktop, true);
        if (c.adObject)
            qfl::Set(qfl::ToObject(qfl::Get(g.AdObject(), game::var::mAdController)),
                     game::var::consentGranted, qfl::Bool(false));
        else
            g.NoAdObject();
        Network_SetInternetAvailable(c.online);
        const RValue manual =
            g.game.Keep(g.F().New(game::cls::SponsorState, AdsGame::Constructor(game::qfl_Script_GameState)));
        g.game.Frames(1);
        gamefixture::Log().clear();
        g.F().CallMember(manual, game::var::StartAd);
        g.FramesUntil([&] { return Real(qfl::Get(manual, game::var::mPreAdDuration)) == 0.5; }, 30);
        g.game.Frames(2);
        std::vector<int> heard = g.Heard(listener);
        heard.erase(std::remove_if(heard.begin(), heard.end(),
                                   [](int e) { return e < 33 || (e > 33 && e < 74) || e > 75; }),
                    heard.end());
        EXPECT_EQ(heard, c.heard);
        if (c.online) { EXPECT_EQ(g.HouseAds(), c.adObject ? 1 : 0); }
        g.F().Call(game::fn::instance_destroy, game::obj::o_InternalAds.Ref());
    }
    Network_SetInternetAvailable(true);
}

// The running scene: 50, 60, 70 px/s with 1, 2, 3 discs, a turn (mirrored) once the last disc has
// passed the line, then one disc again; random items for negative saved indices; character 0 where
// the saved one has no run sprite or lies past the table.
TEST(GameAds, TheRunningCharacterTurnsWithOneTwoThreeDiscs)
{
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    qfl::Set(save, game::var::characterIndex, qfl::Real(1));
    qfl::Set(save, game::var::rotodiscIndex, qfl::Real(0));
    const RValue runner = g.game.Keep(g.F().New(game::cls::RunningCharacter, qfl::Real(100)));
    QFLObject* r = qfl::ToObject(runner);
    const double left = Real(qfl::Get(r, game::var::LEFT)), right = Real(qfl::Get(r, game::var::RIGHT));
    EXPECT_EQ(Real(qfl::Get(r, game::var::x)), left);
    EXPECT_EQ(Number(qfl::Get(r, game::var::mSprite)), Number(Builtin("asset_get_index", {qfl::Text("s_SakanaRun")})));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(0.01));
    std::vector<double> speeds;
    std::vector<int> discs, directions;
    for (int turn = 0; turn < 4; ++turn)
    {
        const double x0 = Real(qfl::Get(r, game::var::x));
        g.F().CallMember(runner, game::var::Update);
        speeds.push_back(std::abs(Real(qfl::Get(r, game::var::x)) - x0) / 0.01);
        discs.push_back(Number(qfl::Get(r, game::var::mNumRotos)));
        const int direction = Number(qfl::Get(r, game::var::mDirection));
        directions.push_back(direction);
        for (int i = 0; i < 100000 && Number(qfl::Get(r, game::var::mDirection)) == direction; ++i)
            g.F().CallMember(runner, game::var::Update);
        const double n = discs.back();
        const double last = Real(qfl::Get(r, game::var::x)) - direction * (30 + 20 * (n - 1));
        if (direction == 1)
            EXPECT_GT(last, right);
        else
            EXPECT_LT(last, left);
    }
    EXPECT_NEAR(speeds[0], 50, 1e-6);
    EXPECT_NEAR(speeds[1], 60, 1e-6);
    EXPECT_NEAR(speeds[2], 70, 1e-6);
    EXPECT_NEAR(speeds[3], 50, 1e-6);
    EXPECT_EQ(discs, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(directions, (std::vector<int>{1, -1, 1, -1}));

    const int32_t zeroRun = Number(RValue(g.F().Call(game::fn::asset_get_index,
        qfl::Text("s_") + Builtin("array_get", {Builtin("array_get", {qfl::Global(game::glob::characters), qfl::Real(0)}), qfl::Real(0)}) + qfl::Text("Run"))));
    // The run sprites of the unlocked characters.
    std::set<int32_t> unlockedRuns;
    for (int i = 0; i < 46; ++i)
        if (qfl::Truth(g.F().Call(game::qfl_Script_is_character_unlocked, qfl::Real(i))))
            unlockedRuns.insert(Number(RValue(g.F().Call(
                game::fn::asset_get_index,
                qfl::Text("s_") +
                    Builtin("array_get",
                            {Builtin("array_get", {qfl::Global(game::glob::characters), qfl::Real(i)}),
                             qfl::Real(0)}) +
                    qfl::Text("Run")))));
    for (double index : {-1.0, -2.0, 1000.0})
    {
        SCOPED_TRACE(index);
        qfl::Set(save, game::var::characterIndex, qfl::Real(index));
        qfl::Set(save, game::var::rotodiscIndex, qfl::Real(-1));
        const RValue other = g.F().New(game::cls::RunningCharacter, qfl::Real(100));
        EXPECT_GE(Number(qfl::Get(other, game::var::mSprite)), 0);
        const RValue disc = qfl::Get(other, game::var::mRotodiscIdx);
        EXPECT_TRUE(qfl::Truth(g.F().Call(game::qfl_Script_is_rotodisc_unlocked, disc)))
            << "a random unlocked disc";
        EXPECT_GE(Number(qfl::Get(other, game::var::mRotoSprite)), 0);
        if (index > 0)
            EXPECT_EQ(Number(qfl::Get(other, game::var::mSprite)), zeroRun);
        else
            EXPECT_EQ(unlockedRuns.count(Number(qfl::Get(other, game::var::mSprite))), 1u)
                << "a random unlocked character";
    }
    // A character whose stem names no run sprite runs as character 0.
    const RValue record = Builtin("array_get", {qfl::Global(game::glob::characters), qfl::Real(1)});
    const RValue stem = Builtin("array_get", {record, qfl::Real(0)});
    Builtin("array_set", {record, qfl::Real(0), qfl::Text("NoSuchStem")});
    qfl::Set(save, game::var::characterIndex, qfl::Real(1));
    const RValue stemless = g.F().New(game::cls::RunningCharacter, qfl::Real(100));
    EXPECT_EQ(Number(qfl::Get(stemless, game::var::mSprite)), zeroRun);
    Builtin("array_set", {record, qfl::Real(0), stem});
}

// A round of 61 s in the play room ends with 15 points while online without consent; quitting from
// the game over screen passes through the sponsor screen (input only after its intro), whose ad
// request opens the house ad; its close tap leads to the menu with the sound back.
TEST(GameAds, AQuitAfterALongRoundPassesThroughTheHouseAd)
{
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
    QFLObject* ad = g.AdObject();
    const RValue listener = g.Subscribed();
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::adMode, qfl::Real(0));
    const RValue play = g.game.State("Play", false);
    g.F().CallMember(AdsGame::Manager(), game::var::ChangeState, play);
    g.Room(game::rm::play);
    qfl::Set(ad, game::var::mElapsed, qfl::Real(0));
    g.game.SetTickMicros(33'334);
    g.game.Frames(61 * 30 + 5);
    g.game.SetTickMicros(16'667);
    EXPECT_GE(Real(qfl::Get(ad, game::var::mElapsed)), 61);
    const RValue over = g.game.Keep(g.F().New(game::cls::GameOverState, qfl::Real(15), qfl::Real(1), qfl::Bool(false),
                                              qfl::Undefined(), qfl::Undefined(), qfl::Undefined(), qfl::Real(0)));
    g.F().CallMember(AdsGame::Manager(), game::var::PushState, over);
    g.game.Frames(2);
    EXPECT_EQ(Real(qfl::Get(ad, game::var::mScore)), 15);
    g.F().CallMember(over, game::var::OnQuitSelected);
    g.FramesUntil([&] { return g.Stack().rfind("[SponsorState", 0) == 0 && g.Stack().find("Transit") == std::string::npos; });
    ASSERT_EQ(g.Stack(), "[SponsorState]");
    const RValue sponsor = g.Top();
    // The menu events heard since the last look: 27 (highlight moved), 33 (chosen), 74 (ad asked).
    auto menuEvents = [&]
    {
        std::vector<int> heard = g.Heard(listener);
        heard.erase(
            std::remove_if(heard.begin(), heard.end(), [](int e) { return e != 27 && e != 33 && e != 74; }),
            heard.end());
        gamefixture::Log().clear();
        return heard;
    };
    auto press = [&](std::set<std::string> buttons)
    {
        heldbuttons::Held() = std::move(buttons);
        g.game.Frames(1);
        heldbuttons::Held().clear();
        return menuEvents();
    };
    // Up, down and select during the intro do nothing.
    gamefixture::Log().clear();
    heldbuttons::Held() = {"up", "down", "select"};
    g.game.Frames(10);
    heldbuttons::Held().clear();
    EXPECT_LT(Real(qfl::Get(sponsor, game::var::mElapsed)), 0.75);
    EXPECT_FALSE(qfl::Truth(qfl::Get(sponsor, game::var::mAdTriggered)));
    EXPECT_TRUE(menuEvents().empty());
    g.game.Frames(60);
    EXPECT_TRUE(qfl::Truth(qfl::Get(sponsor, game::var::mIsElementsTweenedIn)));
    // Then each of up and down moves the highlight (up alone when both are held); select starts the
    // ad, whose request follows the title's 0.25 s glide.
    EXPECT_EQ(press({"up"}), std::vector<int>{27});
    EXPECT_EQ(press({"up", "down"}), std::vector<int>{27});
    EXPECT_EQ(press({"down"}), std::vector<int>{27});
    EXPECT_EQ(press({"select"}), std::vector<int>{33});
    EXPECT_TRUE(qfl::Truth(qfl::Get(sponsor, game::var::mAdTriggered)));
    int glide = 0;
    std::vector<int> heard;
    for (; glide < 30 && heard.empty(); ++glide)
    {
        heard = press({"up", "down", "select"});
        if (glide == 7)
        {
            EXPECT_GT(Real(qfl::Get(sponsor, game::var::mPreAdDuration)), 0.5);
            EXPECT_LT(Real(qfl::Get(sponsor, game::var::mPreAdDuration)), 1);
        }
    }
    EXPECT_EQ(heard, std::vector<int>{74}) << "the menu takes no input once the ad has started";
    EXPECT_NEAR(glide, 15, 1) << "frames of the glide";
    EXPECT_EQ(Real(qfl::Get(sponsor, game::var::mPreAdDuration)), 0.5);
    g.game.Frames(5);
    ASSERT_EQ(g.HouseAds(), 1);
    EXPECT_EQ(g.Gain(), 0);
    g.game.Frames(60);
    const double gui = Real(Builtin("display_get_gui_width"));
    g.game.Touch(host::HostInputType::FingerDown, gui - 5, 5);
    g.game.Frames(1);
    g.game.Touch(host::HostInputType::FingerUp, gui - 5, 5);
    EXPECT_EQ(g.HouseAds(), 0);
    g.FramesUntil([&] { return g.Stack().rfind("[MenuState", 0) == 0; });
    EXPECT_EQ(g.Stack().rfind("[MenuState", 0), 0u) << g.Stack();
    EXPECT_EQ(g.Gain(), 1);
}

// The house ad's picture on the 540 x 960 GUI: at 1 s the image's 8-texel stripes stand 540/128
// times as wide across the whole width and the close button covers the top-right 101 x 101 square
// at alpha 0.75; at 0.4 s the image is half faded in over the room's colour and no button is drawn.
TEST(GameAds, TheHouseAdFillsTheWidthAndShowsItsButtonAfterTheFade)
{
    auto channel = [](uint32_t colour, int i) { return static_cast<double>((colour >> (8 * i)) & 0xFF); };
    auto expectNear = [&](uint32_t actual, const double (&want)[3], const char* what)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(channel(actual, i), want[i], 3) << what << ", channel " << i;
    };
    const uint32_t image = content::FrameColour(game::spr::spr_house_ad, 0);
    const uint32_t button = content::FrameColour(game::spr::spr_ad_close, 0);
    const uint32_t room = 0x1A1A1A;
    for (int frames : {24, 60})
    {
        SCOPED_TRACE(frames);
        AdsGame g;
        ASSERT_TRUE(g.game.Ready());
        ASSERT_EQ(Real(Builtin("display_get_gui_width")), 540);
        g.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_InternalAds.Ref());
        g.game.Frames(frames - 1);
        host::FrameCapture capture;
        EAGLView_Get()->AddSink(&capture);
        g.game.Frames(1);
        EAGLView_Get()->RemoveSink(&capture);
        const host::FrameImage frame = capture.Last();
        GLTest_WritePng(frame, frames == 60 ? "house_ad_shown" : "house_ad_fading");
        ASSERT_EQ(frame.width, 540);
        const double alpha = frames == 60 ? 1 : std::min(1.0, 1.25 * frames / 60.0);
        auto over = [&](uint32_t top, double a, uint32_t under, double (&out)[3])
        {
            for (int i = 0; i < 3; ++i)
                out[i] = a * channel(top, i) + (1 - a) * channel(under, i);
        };
        // Stripe k spans [33.75 k, 33.75 (k + 1)); the odd ones are white.
        const double stripe = 8 * 540.0 / 128;
        double dark[3], white[3];
        over(image, alpha, room, dark);
        over(0xFFFFFFu, alpha, room, white);
        for (int k : {0, 1, 2, 15})
            expectNear(frame.Pixel(static_cast<int32_t>(stripe * (k + 0.5)), 480), k % 2 == 1 ? white : dark, "stripe");
        // The button: its 24 texels at 540/128 reach 101 px left of and below the corner.
        const int32_t inside = 540 - 98, outside = 540 - 104;
        const bool whiteInside = static_cast<int>(inside / stripe) % 2 == 1;
        const bool whiteOutside = static_cast<int>(outside / stripe) % 2 == 1;
        double under[3], shown[3];
        over(whiteInside ? 0xFFFFFFu : image, alpha, room, under);
        const uint32_t underColour = static_cast<uint32_t>(under[0]) | (static_cast<uint32_t>(under[1]) << 8) |
                                     (static_cast<uint32_t>(under[2]) << 16);
        over(button, 0.75, underColour, shown);
        expectNear(frame.Pixel(inside, 98), frames == 60 ? shown : under, "the button's square");
        expectNear(frame.Pixel(inside, 104), under, "below the button");
        expectNear(frame.Pixel(outside, 50), whiteOutside ? white : dark, "left of the button");
        if (frames != 60) continue;
        // The image's marker texel (green) shows where the tiles start: 40 px/s upward scroll puts
        // them at 270 k - 40.7 after 61/60 s.
        EXPECT_GE(channel(frame.Pixel(1, 231), 1), 250);
        EXPECT_LE(channel(frame.Pixel(1, 231), 0), 5);
        EXPECT_NEAR(channel(frame.Pixel(1, 226), 1), channel(image, 1), 3) << "above the marker";
        // A new GUI size: the image fills the new width and the button stands at its corner.
        Builtin("display_set_gui_size", {qfl::Real(270), qfl::Real(480)});
        g.game.Frames(1);
        QFLObject* ad = g.HouseAd();
        ASSERT_NE(ad, nullptr);
        EXPECT_DOUBLE_EQ(Real(qfl::Get(ad, game::var::mAdScale)), 270.0 / 128);
        EXPECT_EQ(Real(qfl::At(qfl::Get(ad, game::var::mCloseBtnPos), 0)), 270);
        EXPECT_EQ(Real(qfl::At(qfl::Get(ad, game::var::mCloseBtnPos), 1)), 0);
    }
}

// The manual sponsor screen's picture after 1 s: the title's colour around the centre 100 px up,
// and the run sprite's colour where the running character stands.
TEST(GameAds, TheSponsorScreenShowsItsTitleAndTheRunningCharacter)
{
    auto has = [](const host::FrameImage& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
    {
        for (int32_t y = std::max(0, y0); y < std::min(frame.height, y1); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(frame.width, x1); ++x)
            {
                const uint32_t p = frame.Pixel(x, y);
                bool same = true;
                for (int i = 0; i < 3; ++i)
                    same = same && std::abs(static_cast<int>((p >> (8 * i)) & 0xFF) -
                                            static_cast<int>((colour >> (8 * i)) & 0xFF)) <= 2;
                if (same) return true;
            }
        return false;
    };
    AdsGame g;
    ASSERT_TRUE(g.game.Ready());
    g.AdObject();
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::characterIndex, qfl::Real(1));
    const RValue screen = g.game.Keep(g.F().New(game::cls::SponsorState, AdsGame::Constructor(game::qfl_Script_GameState)));
    g.F().CallMember(AdsGame::Manager(), game::var::ChangeState, screen);
    g.game.Frames(59);
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    g.game.Frames(1);
    EAGLView_Get()->RemoveSink(&capture);
    const host::FrameImage frame = capture.Last();
    GLTest_WritePng(frame, "sponsor");
    const RValue runner = qfl::Get(screen, game::var::mRunningChar);
    const RValue camera = Builtin("view_get_camera", {qfl::Real(0)});
    const double scale = frame.width / Real(Builtin("camera_get_view_width", {camera}));
    const double left = Real(Builtin("camera_get_view_x", {camera})), top = Real(Builtin("camera_get_view_y", {camera}));
    auto wx = [&](double x) { return static_cast<int32_t>((x - left) * scale); };
    auto wy = [&](double y) { return static_cast<int32_t>((y - top) * scale); };
    const double cx = Real(g.F().Call(game::qfl_Script_get_screen_center_x));
    const double cy = Real(g.F().Call(game::qfl_Script_get_screen_center_y));
    EXPECT_TRUE(has(frame, wx(cx - 30), wy(cy - 100 - 12), wx(cx + 30), wy(cy - 100 + 12), 0xE3E3E3)) << "the title";
    EXPECT_FALSE(has(frame, wx(cx - 30), wy(cy - 100 - 12), wx(cx + 30), wy(cy - 100 + 12), 0xFF00FF)) << "sanity";
    const double x = Real(qfl::Get(runner, game::var::x)), y = Real(qfl::Get(runner, game::var::y));
    EXPECT_NEAR(x, Real(qfl::Get(runner, game::var::LEFT)) + 50, 1.5) << "50 px in 1 s";
    const int32_t sprite = Number(qfl::Get(runner, game::var::mSprite));
    const int32_t frames = Number(Builtin("sprite_get_number", {qfl::Real(sprite)}));
    const int32_t image = static_cast<int32_t>(Real(qfl::Get(runner, game::var::mAnimationElapsed))) % frames;
    EXPECT_TRUE(has(frame, wx(x - 4), wy(y - 12), wx(x + 4), wy(y - 4), content::FrameColour(sprite, image)))
        << "the run sprite's frame " << image;
}
