// The two services behind the ads extension: the ad service (start-up, the request configuration,
// requests, banner views, full-screen ads and their presentation, sound settings) and the consent
// service (consent information, its update, consent forms). The extension class talks only to these
// faces; LocalAdSdk.h has the stand-ins that play them on this platform. Completion handlers come
// from the services' own frame tick (Tick), never from inside the call that asked for them; a
// presentation reports to the ad's delegate as it happens. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// An error a service reports: its integer code and its localised description.
struct AdError
{
    int32_t code = 0;
    std::string message;
};

// A revenue report's value: amount in the currency, ISO currency code, precision code.
struct AdValue
{
    double amount = 0;
    std::string currencyCode;
    int32_t precision = 0;
};

// What a loaded ad's response tells of the network that served it.
struct AdResponseInfo
{
    std::string adSourceName, adSourceId, adSourceInstanceName, adSourceInstanceId;
    std::vector<std::string> adapterClassNames; // of the response's ad networks, in order
};

struct AdReward
{
    double amount = 0;
    std::string type;
};

// The request configuration: applies to every request made after it was set.
struct AdRequestConfiguration
{
    std::vector<std::string> testDeviceIdentifiers;
    bool tagForChildDirectedTreatment = false;
    bool tagForUnderAgeOfConsent = false;
    std::string maxAdContentRating; // "" none, else "G", "PG", "T", "MA"
};

// One ad request: its agent text and the additional parameters of each set of network extras
// registered on it, in registration order.
struct AdRequest
{
    std::string requestAgent;
    std::vector<std::map<std::string, std::string>> extras;
    // Copies of the configuration's tags at the moment the request was made.
    bool childDirected = false;
    bool underAgeOfConsent = false;
    std::string maxAdContentRating;
};

enum class AdFormat : int32_t
{
    Interstitial = 0,
    Rewarded = 1,
    RewardedInterstitial = 2,
    AppOpen = 3,
};

using AdPaidEventHandler = std::function<void(const AdValue&)>;

class FullScreenAd;
class AdBannerView;

// The full-screen content callbacks of a shown ad.
class FullScreenAdDelegate
{
  public:
    virtual ~FullScreenAdDelegate() = default;
    virtual void AdDidPresent(FullScreenAd& ad) = 0;
    virtual void AdDidFailToPresent(FullScreenAd& ad, const AdError& error) = 0;
    virtual void AdDidDismiss(FullScreenAd& ad) = 0;
};

// The banner view's callbacks.
class AdBannerDelegate
{
  public:
    virtual ~AdBannerDelegate() = default;
    virtual void BannerDidReceiveAd(AdBannerView& banner) = 0;
    virtual void BannerDidFailToReceiveAd(AdBannerView& banner, const AdError& error) = 0;
};

// A loaded full-screen ad of one format, for one ad-unit id.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd>
{
  public:
    FullScreenAd(AdFormat format, std::string adUnitId, AdRequest request)
        : m_format(format), m_adUnitId(std::move(adUnitId)), m_request(std::move(request))
    {
    }
    AdFormat Format() const { return m_format; }
    const std::string& AdUnitId() const { return m_adUnitId; }
    // The request it was loaded with.
    const AdRequest& Request() const { return m_request; }
    AdResponseInfo responseInfo;
    FullScreenAdDelegate* delegate = nullptr;
    AdPaidEventHandler paidEventHandler;

  private:
    AdFormat m_format;
    std::string m_adUnitId;
    AdRequest m_request;
};

// A banner view: its ad size in points, its ad-unit id, its delegate and paid-event handler, and
// what the game view knows of it (a subview or not, hidden, its two constraints).
class AdBannerView
{
  public:
    AdBannerView(double width, double height, std::string adUnitId)
        : m_width(width), m_height(height), m_adUnitId(std::move(adUnitId))
    {
    }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    const std::string& AdUnitId() const { return m_adUnitId; }
    AdBannerDelegate* delegate = nullptr;
    AdPaidEventHandler paidEventHandler;
    AdResponseInfo responseInfo;
    bool hidden = false;
    bool inSuperview = false;
    bool translatesAutoresizingMask = true;
    int32_t positionCode = 3; // 3 top of the safe area, 4 bottom
    int32_t alignment = 1;    // 0 leading, 1 centre, 2 trailing
    int32_t loads = 0;        // load requests made of it
    AdRequest lastRequest;

  private:
    double m_width, m_height;
    std::string m_adUnitId;
};

struct AdapterStatus
{
    std::string name;
    std::string description;
    double latencySeconds = 0;
};

class AdSdk
{
  public:
    virtual ~AdSdk() = default;
    // Starts the service; `done` receives the adapters' states.
    virtual void Start(std::function<void(const std::vector<AdapterStatus>&)> done) = 0;
    virtual AdRequestConfiguration& Configuration() = 0;
    // A new request, with the configuration's tags copied into it.
    virtual AdRequest NewRequest() = 0;
    virtual void LoadBanner(const std::shared_ptr<AdBannerView>& banner, const AdRequest& request) = 0;
    // The banner's view was taken off the game view and is no longer the service's to report on.
    virtual void ForgetBanner(const std::shared_ptr<AdBannerView>& banner) = 0;
    // Loads a full-screen ad; `done` gets the ad, or null and the error.
    virtual void
    LoadFullScreenAd(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                     std::function<void(std::shared_ptr<FullScreenAd>, const AdError*)> done) = 0;
    // Presents the ad over the game view; `reward` (for the rewarded formats) runs when the user
    // earns it. The ad's delegate hears how it went.
    virtual void Present(const std::shared_ptr<FullScreenAd>& ad,
                         std::function<void(const AdReward&)> reward) = 0;
    virtual void SetApplicationVolume(float volume) = 0;
    virtual void SetApplicationMuted(bool muted) = 0;
    // The advertising identifier, as a UUID text.
    virtual std::string AdvertisingIdentifier() = 0;
    // Moves the service on by one frame.
    virtual void Tick() = 0;
};

// Consent statuses, form statuses and debug geographies as the consent service codes them.
constexpr int32_t CONSENT_STATUS_UNKNOWN = 0;
constexpr int32_t CONSENT_STATUS_NOT_REQUIRED = 1;
constexpr int32_t CONSENT_STATUS_REQUIRED = 2;
constexpr int32_t CONSENT_STATUS_OBTAINED = 3;
constexpr int32_t CONSENT_FORM_STATUS_UNKNOWN = 0;
constexpr int32_t CONSENT_FORM_STATUS_AVAILABLE = 1;
constexpr int32_t CONSENT_FORM_STATUS_UNAVAILABLE = 2;

struct ConsentDebugSettings
{
    std::vector<std::string> testDeviceIdentifiers;
    int32_t geography = 0;
};

struct ConsentRequestParameters
{
    bool hasDebugSettings = false;
    ConsentDebugSettings debugSettings;
};

class ConsentForm
{
  public:
    virtual ~ConsentForm() = default;
};

class ConsentSdk
{
  public:
    virtual ~ConsentSdk() = default;
    virtual void RequestInfoUpdate(const ConsentRequestParameters& parameters,
                                   std::function<void(const AdError*)> done) = 0;
    virtual int32_t ConsentStatus() = 0;
    virtual int32_t FormStatus() = 0;
    // Loads a form; `done` gets it, or null and the error.
    virtual void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, const AdError*)> done) = 0;
    // Presents the form; `done` runs when it closes, with the error it reported (null for none).
    virtual void PresentForm(const std::shared_ptr<ConsentForm>& form,
                             std::function<void(const AdError*)> done) = 0;
    virtual void Reset() = 0;
    // The identifier for vendor, as a UUID text.
    virtual std::string IdentifierForVendor() = 0;
    virtual void Tick() = 0;
};
