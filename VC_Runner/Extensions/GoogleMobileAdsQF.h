// The ads extension class: a banner, interstitial, rewarded, rewarded interstitial and app-open
// ads, the consent flow, targeting and revenue reports, over the ad service and the consent service
// of AdSdk.h (on this platform their local stand-ins). Script-facing methods start with "AdMob_";
// what completes later reaches the game as social events (kind 70) whose "type" names the event.
// Every event post, presentation and clean-up goes through the main-thread job queue, so the game
// sees them in order at the next frame. Main thread only, but for the loaded-ad queues.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Extension/Extension_ClassRegistry.h"
#include "Extensions/ThreadSafeQueue.h"
#include "Extensions/AdSdk.h"
#include "Extensions/GoogleMobileAds_Consent.h"
#include "Extensions/GoogleMobileAds_Events.h"

// The loaded ads of a queued kind, oldest first.
using LoadedAdQueue = ThreadSafeQueue<std::shared_ptr<FullScreenAd>>;

class GoogleMobileAdsQF : public ExtensionClassObject, private FullScreenAdDelegate, private AdBannerDelegate
{
  public:
    // With the local stand-ins of both services.
    GoogleMobileAdsQF();
    GoogleMobileAdsQF(std::unique_ptr<AdSdk> ads, std::unique_ptr<ConsentSdk> consent);
    ~GoogleMobileAdsQF() override;

    // Set-up, paid events and sound.
    double AdMob_Initialize();
    double AdMob_SetTestDeviceId();
    void AdMob_Events_OnPaidEvent(double enable);
    void AdMob_Settings_SetVolume(double volume);
    void AdMob_Settings_SetMuted(double mute);

    // The banner.
    void AdMob_Banner_Set_AdUnit(std::string adUnitId);
    double AdMob_Banner_Create(double sizeKind, double bottom);
    double AdMob_Banner_Create_Ext(double sizeKind, double bottom, double alignment);
    double AdMob_Banner_GetWidth();
    double AdMob_Banner_GetHeight();
    double AdMob_Banner_Move(double bottom);
    double AdMob_Banner_Show();
    double AdMob_Banner_Hide();
    double AdMob_Banner_Remove();

    // The queued full-screen kinds.
    void AdMob_Interstitial_Set_AdUnit(std::string adUnitId);
    void Admob_Interstitial_Free_Loaded_Instances(double count);
    void Admob_Interstitial_Max_Instances(double maximum);
    double AdMob_Interstitial_Load();
    double AdMob_Interstitial_Show();
    double AdMob_Interstitial_IsLoaded();
    double AdMob_Interstitial_Instances_Count();
    void AdMob_RewardedVideo_Set_AdUnit(std::string adUnitId);
    void AdMob_RewardedVideo_Free_Loaded_Instances(double count);
    void AdMob_RewardedVideo_Max_Instances(double maximum);
    double AdMob_RewardedVideo_Load();
    double AdMob_RewardedVideo_Show();
    double AdMob_RewardedVideo_IsLoaded();
    double AdMob_RewardedVideo_Instances_Count();
    void AdMob_RewardedInterstitial_Set_AdUnit(std::string adUnitId);
    void AdMob_RewardedInterstitial_Free_Loaded_Instances(double count);
    void AdMob_RewardedInterstitial_Max_Instances(double maximum);
    double AdMob_RewardedInterstitial_Load();
    double AdMob_RewardedInterstitial_Show();
    double AdMob_RewardedInterstitial_IsLoaded();
    double AdMob_RewardedInterstitial_Instances_Count();
    double AdMob_ServerSideVerification_Set(std::string userId, std::string customData);
    double AdMob_ServerSideVerification_Clear();

    // App-open ads.
    void AdMob_AppOpenAd_Set_AdUnit(std::string adUnitId);
    double AdMob_AppOpenAd_Enable(double unused);
    void AdMob_AppOpenAd_Disable();
    double AdMob_AppOpenAd_IsEnabled();
    double AdMob_AppOpenAd_IsLoaded();
    double AdMob_AppOpenAd_Load();
    double AdMob_AppOpenAd_Show();

    // Targeting and consent.
    double AdMob_Targeting_COPPA(double flag);
    double AdMob_Targeting_UnderAge(double flag);
    double AdMob_Targeting_MaxAdContentRating(double rating);
    void AdMob_Consent_RequestInfoUpdate(double mode);
    double AdMob_Consent_GetStatus();
    double AdMob_Consent_GetType();
    double AdMob_Consent_IsFormAvailable();
    void AdMob_Consent_Load();
    void AdMob_Consent_Show();
    void AdMob_Consent_Reset();
    void AdMob_Consent_Set_RDP(double flag);

    // The application's lifecycle: it became active; it is about to terminate.
    void onResume();
    void onStop();

    AdSdk& Ads() { return *m_ads; }
    ConsentSdk& Consent() { return *m_consent; }

    // The properties, each with its initial value.
    bool isInitialized = false;
    bool isTestDevice = false;
    bool isRdpEnabled = false;
    bool isShowingAd = false;
    std::string bannerAdUnitId;
    int32_t currentBannerAlignment = 0;
    std::shared_ptr<AdBannerView> bannerView;
    std::string interstitialAdUnitId;
    int32_t interstitialAdQueueCapacity = 1;
    LoadedAdQueue interstitialAdQueue;
    std::shared_ptr<FullScreenAd> interstitialAd;
    std::string rewardedUnitId;
    int32_t rewardedAdQueueCapacity = 1;
    LoadedAdQueue rewardedAdQueue;
    std::shared_ptr<FullScreenAd> rewardedAd;
    std::optional<std::string> serverSideVerificationUserId;
    std::optional<std::string> serverSideVerificationCustomData;
    std::string rewardedInterstitialAdUnitId;
    int32_t rewardedAdInterstitialQueueCapacity = 1;
    LoadedAdQueue rewardedInterstitialAdQueue;
    std::shared_ptr<FullScreenAd> rewardedInterstitialAd;
    std::string appOpenAdUnitId;
    int64_t appOpenAdOrientation = 0;
    int64_t appOpenAdLoadTime = 0; // host clock, microseconds; meaningful while appOpenAd is set
    int32_t appOpenAdExpirationTime = 4;
    std::shared_ptr<FullScreenAd> appOpenAd;
    bool triggerOnPaidEvent = false;
    bool triggerAppOpenAd = false;
    std::shared_ptr<ConsentForm> consentForm;

    // Shared by the ad kinds.
    bool validateNotInitializedWithCallingMethod(const char* method);
    bool validateInitializedWithCallingMethod(const char* method);
    bool validateActiveBannerAdWithCallingMethod(const char* method);
    bool validateAdId(const std::string& adUnitId, const char* method);
    bool validateLoadedAdsLimit(LoadedAdQueue& queue, int32_t maxSize, const char* method);
    void initializeAdUnits();
    AdRequest buildAdRequest();
    // Posts the event at the main queue's next turn (null: only "type").
    void sendAsyncEvent(const char* eventName, const AdEventDictionary* eventData);
    void onPaidEventHandler(const AdValue& value, const std::string& adUnitId, const char* adType,
                            const AdResponseInfo& loadedAdNetworkResponseInfo,
                            const std::string* mediationAdapterClassName);
    bool appOpenAdIsValid(const char* method);

  private:
    struct QueuedKind;
    using AdCleaner = void (GoogleMobileAdsQF::*)(const std::shared_ptr<FullScreenAd>&);

    // Runs `work` at the main queue's next turn, unless the object is gone by then.
    void DispatchMain(std::function<void()> work);
    void cleanAd(std::shared_ptr<FullScreenAd> ad, AdCleaner cleaner);
    void cleanUpInterstitialAd(const std::shared_ptr<FullScreenAd>& ad);
    void cleanUpRewardedAd(const std::shared_ptr<FullScreenAd>& ad);
    void cleanUpRewardedInterstitialAd(const std::shared_ptr<FullScreenAd>& ad);
    void cleanUpAppOpenAd(const std::shared_ptr<FullScreenAd>& ad);
    void cleanUpBannerView(const std::shared_ptr<AdBannerView>& banner);
    void freeLoadedInstances(LoadedAdQueue& queue, double count, AdCleaner cleaner);
    void trimLoadedAdsQueue(LoadedAdQueue& queue, int32_t maxSize, AdCleaner cleaner);
    void configureServerSideVerification(AdRequest& request, const std::optional<std::string>& userId,
                                         const std::optional<std::string>& customData);
    void AttachPaidEventHandler(const std::shared_ptr<FullScreenAd>& ad, const char* adType);

    QueuedKind Kind(AdFormat format);
    double LoadQueued(AdFormat format, const char* method);
    double ShowQueued(AdFormat format, const char* method);
    void MaxInstances(AdFormat format, double maximum);

    double createBannerAdViewWithSize(double sizeKind, double bottom, int32_t alignment, const char* method);
    void addBannerView(const std::shared_ptr<AdBannerView>& banner, int32_t position, int32_t alignment);
    void deleteBannerAdView();

    void AdDidPresent(FullScreenAd& ad) override;
    void AdDidFailToPresent(FullScreenAd& ad, const AdError& error) override;
    void AdDidDismiss(FullScreenAd& ad) override;
    void BannerDidReceiveAd(AdBannerView& banner) override;
    void BannerDidFailToReceiveAd(AdBannerView& banner, const AdError& error) override;
    // The showing property of the ad's kind.
    std::shared_ptr<FullScreenAd>& ShowingProperty(AdFormat format);

    std::unique_ptr<AdSdk> m_ads;
    std::unique_ptr<ConsentSdk> m_consent;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Adds the class to the extension class registry.
void GoogleMobileAdsQF_Register();
// Moves the local ad and consent services of every live object on by one frame.
void GoogleMobileAdsQF_TickServices();
