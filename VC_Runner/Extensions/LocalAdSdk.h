// The local stand-ins of the ad service and the consent service, with the game view's side of the
// ads (where a banner sits, and the placeholder rectangles drawn over the frame).
//
// The ad service starts at its next frame tick with no adapters. Loads succeed after
// "AdsLoadFrames" ticks (default 1) with ads that carry their ad-unit id; they fail with error
// "AdsErrorCode" (default 3) and "AdsErrorMessage" for the unit id "fail-load" or when the list
// "AdsFail" names "load" (banners also "banner"). A presented ad reports its presentation at once
// (or fails: unit id "fail-show", "AdsFail" naming "show"), then after "AdsShowFrames" ticks
// (default 1) gives the reward of the rewarded formats ("AdsRewardAmount" 1, "AdsRewardType"
// "reward") and is dismissed. An ad with a paid-event handler reports 0 "USD" of precision 0 when
// it is presented, a banner when its ad arrives.
//
// The consent service answers the status of "ConsentStatus" (default 1, not required) until a
// form was shown; the form is available while consent is required. Each step completes at the next
// tick ("AdsFail" items "consent_update", "consent_load", "consent_show" make it fail). A shown form
// makes the status obtained and writes the consent strings of "ConsentChoice" (granted, basic or
// denied) into the user defaults; Reset forgets them. The advertising identifier and the identifier
// for vendor are one random UUID kept in the user defaults.
//
// Settings are those of LocalServices.h. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Extensions/AdSdk.h"

class LocalAdSdk : public AdSdk
{
  public:
    LocalAdSdk();
    ~LocalAdSdk() override;

    void Start(std::function<void(const std::vector<AdapterStatus>&)> done) override;
    AdRequestConfiguration& Configuration() override { return m_configuration; }
    AdRequest NewRequest() override;
    void LoadBanner(const std::shared_ptr<AdBannerView>& banner, const AdRequest& request) override;
    void ForgetBanner(const std::shared_ptr<AdBannerView>& banner) override;
    void LoadFullScreenAd(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                          std::function<void(std::shared_ptr<FullScreenAd>, const AdError*)> done) override;
    void Present(const std::shared_ptr<FullScreenAd>& ad,
                 std::function<void(const AdReward&)> reward) override;
    void SetApplicationVolume(float volume) override { m_volume = volume; }
    void SetApplicationMuted(bool muted) override { m_muted = muted; }
    std::string AdvertisingIdentifier() override;
    void Tick() override;

    // What was asked of it, for inspection.
    struct LoadRecord
    {
        AdFormat format;
        std::string adUnitId;
        AdRequest request;
    };
    int32_t Starts() const { return m_starts; }
    const std::vector<LoadRecord>& Loads() const { return m_loads; }
    int32_t IdentifierReads() const { return m_identifierReads; }
    float Volume() const { return m_volume; }
    bool Muted() const { return m_muted; }
    // The ad being shown, null when none.
    const std::shared_ptr<FullScreenAd>& Presented() const { return m_presented; }
    // The banner views it serves that are on the game view.
    std::vector<std::shared_ptr<AdBannerView>> BannersOnView() const;

  private:
    void After(int32_t frames, std::function<void()> action);

    struct PendingAction
    {
        int32_t frames = 0;
        std::function<void()> action;
    };
    std::vector<PendingAction> m_pending;
    AdRequestConfiguration m_configuration;
    std::vector<std::weak_ptr<AdBannerView>> m_banners;
    std::shared_ptr<FullScreenAd> m_presented;
    std::vector<LoadRecord> m_loads;
    int32_t m_starts = 0;
    int32_t m_identifierReads = 0;
    float m_volume = 1;
    bool m_muted = false;
};

class LocalConsentSdk : public ConsentSdk
{
  public:
    void RequestInfoUpdate(const ConsentRequestParameters& parameters,
                           std::function<void(const AdError*)> done) override;
    int32_t ConsentStatus() override;
    int32_t FormStatus() override;
    void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, const AdError*)> done) override;
    void PresentForm(const std::shared_ptr<ConsentForm>& form,
                     std::function<void(const AdError*)> done) override;
    void Reset() override;
    std::string IdentifierForVendor() override;
    void Tick() override;

    // The parameters of every update asked for, in order.
    const std::vector<ConsentRequestParameters>& Updates() const { return m_updates; }
    int32_t Resets() const { return m_resets; }

  private:
    void After(std::function<void()> action);

    std::vector<std::function<void()>> m_pending;
    std::vector<ConsentRequestParameters> m_updates;
    int32_t m_resets = 0;
};

// The UUID both identifiers give: made at random on first use and kept in the user defaults.
std::string LocalAds_DeviceUuid();

// The game view's bounds in points: the engine window's size over the view's content scale.
void AdGameView_GetBounds(double* width, double* height);
// Where a banner on the game view sits, in points: its constraints (top or bottom of the safe area,
// which has no insets on this platform; leading, centre or trailing edge) over its ad size.
void AdGameView_BannerOrigin(const AdBannerView& banner, double* x, double* y);

// Draws the ads over the finished frame, into `framebuffer` of width x height pixels: each banner on
// the game view that is not hidden as a filled rectangle at its place, and a shown full-screen ad
// over the whole frame.
constexpr uint32_t LOCAL_ADS_BANNER_COLOUR = 0xFFE08020u;     // red in the low byte: blue
constexpr uint32_t LOCAL_ADS_FULLSCREEN_COLOUR = 0xFF30A030u; // green
void LocalAds_DrawOverlay(uint32_t framebuffer, int32_t width, int32_t height);
