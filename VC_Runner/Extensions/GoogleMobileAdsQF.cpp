/*
 * Runs banner, full-screen and app-open ads and the consent form for a game, on top of an AdSdk
 * and a ConsentSdk, and reports results as async events. AdMob_Initialize comes first: its
 * completion fills in the ad-unit ids and sets isInitialized, which loading and showing require,
 * while the test-device and targeting settings are refused from then on. Interstitial, rewarded
 * and rewarded-interstitial ads share LoadQueued and ShowQueued, with Kind picking the members
 * that belong to the format; the banner and the app-open ad have one slot each. Events and
 * clean-ups run as jobs queued by DispatchMain, and GoogleMobileAdsQF_TickServices drives the SDKs
 * of the live objects.
 */
#include "Extensions/GoogleMobileAdsQF.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "App/OS_Device.h"
#include "App/OS_Log.h"
#include "App/RunnerViewController.h"
#include "Extension/Extension_Package.h"
#include "Extensions/LocalAdSdk.h"
#include "Graphics/Graphics_Window.h"
#include "Platform/JobManager.h"
#include "Support/DS_EventMaps.h"
#include "Support/Support_MD5.h"
#include "host/Clock.h"

// Joins adjacent literals at compile time, so the selector has to be a string literal. The result
// names the method at the head of a log line.
#define ADS_METHOD(selector) "-[GoogleMobileAdsQF " selector "]"
// The same for a message logged from a completion callback and not from the method itself.
#define ADS_BLOCK(selector) "-[GoogleMobileAdsQF " selector "]_block_invoke"

namespace
{
// The extension's name for looking up its options and version string.
constexpr const char* kAdsExtensionName = "AdMob";

// The live ads objects. The list is never destroyed: an ads object that the extension list still
// owns at process exit takes itself off it after the exit handlers ran, whatever their order.
std::vector<GoogleMobileAdsQF*>& LiveAdsObjects()
{
    static std::vector<GoogleMobileAdsQF*>* live = new std::vector<GoogleMobileAdsQF*>();
    return *live;
}

// One piece of work on its way through the job queue. The job is allocated by DispatchMain and
// freed by RunAdsMainQueueJob, or by DispatchMain itself when it could not be queued.
struct AdsMainQueueJob
{
    // Watches the object's m_alive; once the object is destroyed this expires and the work is
    // skipped, so work may capture a plain this.
    std::weak_ptr<int> alive;
    std::function<void()> work;
};

// Takes ownership first, so the job is freed whether or not its work runs.
void RunAdsMainQueueJob(void* data)
{
    std::unique_ptr<AdsMainQueueJob> job(static_cast<AdsMainQueueJob*>(data));
    if (!job->alive.expired()) job->work();
}

// The two error fields shared by the failure events. Events that also carry a unit id put that in
// front and append these.
AdEventDictionary AdsErrorDictionary(const AdError& error)
{
    return {{"errorCode", AdEventValue::Int32(error.code)},
            {"errorMessage", AdEventValue::Text(error.message)}};
}

// Gives the digest as text.
std::string AdsMd5Hex(const std::string& text)
{
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, text.data(), text.size());
    MD5_Final(&context);
    // An MD5 digest is 16 bytes, so 32 hex digits and the terminating zero.
    char hex[33];
    MD5_DigestToHex(context.digest, hex);
    return hex;
}

} // namespace

// ---- the queued kinds --------------------------------------------------------------------------

struct GoogleMobileAdsQF::QueuedKind
{
    // The row that Kind builds for one format, so that the load, show and limit code is written
    // once for the three queued formats.
    AdFormat format;
    // This and the next three are pointers to members of the object that made the row. They see
    // later changes to those members, and the row must not outlive the object.
    std::string* adUnitId;
    int32_t* capacity;
    LoadedAdQueue* queue;
    std::shared_ptr<FullScreenAd>* showing;
    // The clean-up for an ad of this format that is let go.
    AdCleaner cleaner;
    // Sent as "ad_type" with paid events. It has to be a literal, because paid handlers keep the
    // bare pointer.
    const char* typeWord;
    const char* onLoaded;
    const char* onLoadFailed;
    const char* loadCompletion; // the load completion's name in messages
};

// Callers pass the three queued formats only. The default case is the interstitial row, so an
// app-open format given here would get the interstitial members.
GoogleMobileAdsQF::QueuedKind GoogleMobileAdsQF::Kind(AdFormat format)
{
    switch (format)
    {
        case AdFormat::Rewarded:
            return {AdFormat::Rewarded,
                    &rewardedUnitId,
                    &rewardedAdQueueCapacity,
                    &rewardedAdQueue,
                    &rewardedAd,
                    &GoogleMobileAdsQF::cleanUpRewardedAd,
                    "Rewarded",
                    "AdMob_RewardedVideo_OnLoaded",
                    "AdMob_RewardedVideo_OnLoadFailed",
                    ADS_BLOCK("AdMob_RewardedVideo_Load")};
        case AdFormat::RewardedInterstitial:
            return {AdFormat::RewardedInterstitial,
                    &rewardedInterstitialAdUnitId,
                    &rewardedAdInterstitialQueueCapacity,
                    &rewardedInterstitialAdQueue,
                    &rewardedInterstitialAd,
                    &GoogleMobileAdsQF::cleanUpRewardedInterstitialAd,
                    "RewardedInterstitial",
                    "AdMob_RewardedInterstitial_OnLoaded",
                    "AdMob_RewardedInterstitial_OnLoadFailed",
                    ADS_BLOCK("AdMob_RewardedInterstitial_Load")};
        default:
            return {AdFormat::Interstitial,
                    &interstitialAdUnitId,
                    &interstitialAdQueueCapacity,
                    &interstitialAdQueue,
                    &interstitialAd,
                    &GoogleMobileAdsQF::cleanUpInterstitialAd,
                    "Interstitial",
                    "AdMob_Interstitial_OnLoaded",
                    "AdMob_Interstitial_OnLoadFailed",
                    ADS_BLOCK("AdMob_Interstitial_Load")};
    }
}

// ---- creation, validators, requests and events --------------------------------------------------

GoogleMobileAdsQF::GoogleMobileAdsQF()
    : GoogleMobileAdsQF(std::make_unique<LocalAdSdk>(), std::make_unique<LocalConsentSdk>())
{
}

// Takes over both SDKs and joins the live list, which is how GoogleMobileAdsQF_TickServices finds
// the object. The default constructor comes through here too.
GoogleMobileAdsQF::GoogleMobileAdsQF(std::unique_ptr<AdSdk> ads, std::unique_ptr<ConsentSdk> consent)
    : m_ads(std::move(ads)), m_consent(std::move(consent))
{
    LiveAdsObjects().push_back(this);
}

// Leaves the live list first, so that a tick already walking its copy of the list no longer finds
// this object and passes over it.
GoogleMobileAdsQF::~GoogleMobileAdsQF()
{
    auto& live = LiveAdsObjects();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Jobs still queued for this object find it gone and do nothing.
    m_alive.reset();
}

// Queues work to be run later under the guard of m_alive. Code after this call must not count on
// the work having been done.
void GoogleMobileAdsQF::DispatchMain(std::function<void()> work)
{
    // Starts the job manager when none is running yet.
    JobManager* jobs = g_JobManager != nullptr ? g_JobManager : JobManager_Start();
    auto* job = new AdsMainQueueJob{m_alive, std::move(work)};
    // A negative result means the job was not taken, so nobody else will free it; the work is
    // dropped with it.
    if (jobs->AddJob(RunAdsMainQueueJob, job, -1, nullptr, 0, true) < 0) delete job;
}

// The validators return true when the caller may go on and otherwise log the method's name with
// the reason. Callers turn a false from this one into -6.
bool GoogleMobileAdsQF::validateNotInitializedWithCallingMethod(const char* method)
{
    if (!isInitialized) return true;
    OS_LogFormat("%s :: Method cannot be called after initialization.", method);
    return false;
}

// Callers turn a false into -1. It stays false between AdMob_Initialize and the completion of the
// SDK's start.
bool GoogleMobileAdsQF::validateInitializedWithCallingMethod(const char* method)
{
    if (isInitialized) return true;
    OS_LogFormat("%s :: Extension was not initialized.", method);
    return false;
}

// Callers turn a false into -5. It looks at the slot only, so a banner that is hidden or still
// loading counts as active.
bool GoogleMobileAdsQF::validateActiveBannerAdWithCallingMethod(const char* method)
{
    if (bannerView != nullptr) return true;
    OS_LogFormat("%s :: There is no active banner ad.", method);
    return false;
}

// Callers turn an empty id into -2.
bool GoogleMobileAdsQF::validateAdId(const std::string& adUnitId, const char* method)
{
    if (!adUnitId.empty()) return true;
    OS_LogFormat("%s :: Extension was not initialized.", method);
    return false;
}

// With a limit of 2, a queue of 0 or 1 passes and a queue of 2 is refused. A limit of 0 or below
// refuses every load. LoadQueued turns a false into -3 and its completion checks once more.
bool GoogleMobileAdsQF::validateLoadedAdsLimit(LoadedAdQueue& queue, int32_t maxSize, const char* method)
{
    if (static_cast<int32_t>(queue.Size()) < maxSize) return true;
    OS_LogFormat("%s :: Maximum number of loaded ads reached.", method);
    return false;
}

// Fills in the ids from the game's options once the SDK has started. A usable option overwrites an
// id given earlier through a Set_AdUnit call; a missing one leaves that id alone.
void GoogleMobileAdsQF::initializeAdUnits()
{
    const std::pair<const char*, std::string*> options[] = {
        {"iOS_BANNER", &bannerAdUnitId},     {"iOS_INTERSTITIAL", &interstitialAdUnitId},
        {"iOS_REWARDED", &rewardedUnitId},   {"iOS_REWARDED_INTERSTITIAL", &rewardedInterstitialAdUnitId},
        {"iOS_OPENAPPAD", &appOpenAdUnitId},
    };
    // The key is the option's name and the property the member it fills, so another ad format
    // needs one more pair in the table.
    for (const auto& [key, property] : options)
    {
        const char* text = Extension_GetOptionString(kAdsExtensionName, key);
        // An option the game does not have may read as "undefined": that is no ad-unit id.
        if (text == nullptr || *text == 0 || std::string(text) == "undefined") continue;
        *property = text;
    }
}

// Made afresh for each load, so it carries the RDP setting as it is at that moment.
AdRequest GoogleMobileAdsQF::buildAdRequest()
{
    AdRequest request = m_ads->NewRequest();
    const char* version = Extension_GetVersionString(kAdsExtensionName);
    // A missing version leaves the bare prefix, because building a std::string from null is not
    // allowed.
    request.requestAgent = std::string("qfext-admob-") + (version != nullptr ? version : "");
    if (isRdpEnabled) request.extras.push_back({{"rdp", "1"}});
    return request;
}

// Both pointers may be null: no name reads as empty text and no data as an event with just its
// type.
void GoogleMobileAdsQF::sendAsyncEvent(const char* eventName, const AdEventDictionary* eventData)
{
    // Name and data are copied because the job runs after this call has returned, when the
    // caller's local dictionary and temporary name are gone.
    std::string name = eventName != nullptr ? eventName : "";
    AdEventDictionary data = eventData != nullptr ? *eventData : AdEventDictionary{};
    DispatchMain(
        [name = std::move(name), data = std::move(data)]
        {
            const int32_t map = Ext_DsMapCreate();
            // Without a map there is nothing to carry the event, so it is dropped.
            if (map < 0) return;
            Ext_DsMapAddString(map, "type", name.c_str());
            for (const AdEventMapEntry& e : GoogleMobileAds_EventEntries(data))
            {
                // Entries are added by kind so that the game gets an integer, a real or a string.
                // Integers travel in the same number field as reals, hence the cast back.
                switch (e.kind)
                {
                    case AdEventMapEntry::Kind::Int:
                        Ext_DsMapAddInt(map, e.key.c_str(), static_cast<int32_t>(e.number));
                        break;
                    case AdEventMapEntry::Kind::Real:
                        Ext_DsMapAddReal(map, e.key.c_str(), e.number);
                        break;
                    case AdEventMapEntry::Kind::Text:
                        Ext_DsMapAddString(map, e.key.c_str(), e.text.c_str());
                        break;
                }
            }
            // Posted last, when the map is complete.
            AsyncEvent_PostSocial(map);
        });
}

// Flattens the value and the response info into one "AdMob_OnPaidEvent". The adapter name may be
// null.
void GoogleMobileAdsQF::onPaidEventHandler(const AdValue& value, const std::string& adUnitId,
                                           const char* adType, const AdResponseInfo& info,
                                           const std::string* mediationAdapterClassName)
{
    AdEventDictionary data;
    // Leaves empty texts out of the event, so the game must not expect each text key to be there;
    // "micros" and "precision" are always sent.
    auto addText = [&data](const char* key, const std::string& text)
    {
        if (!text.empty()) data.emplace_back(key, AdEventValue::Text(text));
    };
    if (mediationAdapterClassName != nullptr)
        addText("mediation_adapter_class_name", *mediationAdapterClassName);
    addText("unit_id", adUnitId);
    addText("ad_type", adType != nullptr ? adType : "");
    // Turns currency units into millionths: an amount of 0.0025 is sent as 2500.
    data.emplace_back("micros", AdEventValue::Real(value.amount * 1000000.0));
    addText("currency_code", value.currencyCode);
    data.emplace_back("precision", AdEventValue::Int32(value.precision));
    addText("ad_source_name", info.adSourceName);
    addText("ad_source_id", info.adSourceId);
    addText("ad_source_instance_name", info.adSourceInstanceName);
    addText("ad_source_instance_id", info.adSourceInstanceId);
    sendAsyncEvent("AdMob_OnPaidEvent", &data);
}

// Called for a queued ad right after it has loaded, and only if paid events are on at that moment.
void GoogleMobileAdsQF::AttachPaidEventHandler(const std::shared_ptr<FullScreenAd>& ad, const char* adType)
{
    const std::weak_ptr<int> alive = m_alive;
    // The handler is stored in the ad itself, so a strong pointer here would make the ad own
    // itself and never be freed.
    const std::weak_ptr<FullScreenAd> weakAd = ad;
    ad->paidEventHandler = [this, alive, weakAd, adType](const AdValue& value)
    {
        // Holds the ad for the length of the call, which keeps the response info and the pointer
        // to its first adapter name valid.
        const std::shared_ptr<FullScreenAd> strong = weakAd.lock();
        if (alive.expired() || strong == nullptr) return;
        // The first adapter class name is the one reported; with no names a null goes on and the
        // key is left out.
        const auto& names = strong->responseInfo.adapterClassNames;
        onPaidEventHandler(value, strong->AdUnitId(), adType, strong->responseInfo,
                           names.empty() ? nullptr : &names[0]);
    };
}

// The job owns a share of the ad, so the caller may clear its own pointer straight away and the ad
// still lives until it has been cleaned.
void GoogleMobileAdsQF::cleanAd(std::shared_ptr<FullScreenAd> ad, AdCleaner cleaner)
{
    if (ad == nullptr) return;
    DispatchMain([this, ad = std::move(ad), cleaner] { (this->*cleaner)(ad); });
}

// Unhooks the ad from this object: no more delegate calls and no more paid events.
// freeLoadedInstances, or cleanAd after a dismissal, reaches it through an AdCleaner pointer.
void GoogleMobileAdsQF::cleanUpInterstitialAd(const std::shared_ptr<FullScreenAd>& ad)
{
    ad->delegate = nullptr;
    ad->paidEventHandler = nullptr;
}

// The rewarded row's clean-up. It does not touch the queue or rewardedAd; callers take the ad out
// of those themselves.
void GoogleMobileAdsQF::cleanUpRewardedAd(const std::shared_ptr<FullScreenAd>& ad)
{
    ad->delegate = nullptr;
    ad->paidEventHandler = nullptr;
}

// The rewarded-interstitial row's clean-up, with the same split: unhooking here, removal from
// queue or slot by the caller.
void GoogleMobileAdsQF::cleanUpRewardedInterstitialAd(const std::shared_ptr<FullScreenAd>& ad)
{
    ad->delegate = nullptr;
    ad->paidEventHandler = nullptr;
}

// Used when an app-open ad is dismissed and from onStop; this format has no queue, so Kind has no
// row for it.
void GoogleMobileAdsQF::cleanUpAppOpenAd(const std::shared_ptr<FullScreenAd>& ad)
{
    ad->delegate = nullptr;
    ad->paidEventHandler = nullptr;
}

// ---- set-up, paid events and sound -------------------------------------------------------------

double GoogleMobileAdsQF::AdMob_Initialize()
{
    // From the completion on, a second call is refused with -6. A return of 0 means only that the
    // start was requested; "AdMob_OnInitialized" tells the game that it is done.
    if (!validateNotInitializedWithCallingMethod(ADS_METHOD("AdMob_Initialize"))) return -6;
    if (isTestDevice)
    {
        // The device is named to the SDK by the MD5 of its advertising identifier. This goes into
        // the configuration before Start.
        const std::string testDeviceId = AdsMd5Hex(m_ads->AdvertisingIdentifier());
        m_ads->Configuration().testDeviceIdentifiers = {testDeviceId};
        OS_LogFormat("Testing on Real Device: %s", testDeviceId.c_str());
    }
    m_ads->Start(
        [this](const std::vector<AdapterStatus>& adapters)
        {
            for (const AdapterStatus& a : adapters)
                OS_LogFormat("Adapter Name: %s, Description: %s, Latency: %f", a.name.c_str(),
                             a.description.c_str(), a.latencySeconds);
            // The ids are filled in before isInitialized opens the load methods, so the first load
            // already finds them.
            initializeAdUnits();
            sendAsyncEvent("AdMob_OnInitialized", nullptr);
            isInitialized = true;
        });
    return 0;
}

// Only sets a flag that AdMob_Initialize reads, so it has to be called before that.
double GoogleMobileAdsQF::AdMob_SetTestDeviceId()
{
    if (!validateNotInitializedWithCallingMethod(ADS_METHOD("AdMob_SetTestDeviceId"))) return -6;
    isTestDevice = true;
    return 0;
}

// The flag is read when a banner is created or an ad finishes loading. Switching it on later does
// not add a handler to ads that are already there.
void GoogleMobileAdsQF::AdMob_Events_OnPaidEvent(double enable)
{
    triggerOnPaidEvent = enable >= 0.5;
}

void GoogleMobileAdsQF::AdMob_Settings_SetVolume(double volume)
{
    m_ads->SetApplicationVolume(static_cast<float>(volume));
}

// Game values are doubles, so 0.5 and above count as true.
void GoogleMobileAdsQF::AdMob_Settings_SetMuted(double mute)
{
    m_ads->SetApplicationMuted(mute >= 0.5);
}

// ---- the banner --------------------------------------------------------------------------------

void GoogleMobileAdsQF::AdMob_Banner_Set_AdUnit(std::string adUnitId)
{
    bannerAdUnitId = std::move(adUnitId);
}

// The short form of AdMob_Banner_Create_Ext with alignment 1, the centre.
double GoogleMobileAdsQF::AdMob_Banner_Create(double sizeKind, double bottom)
{
    return createBannerAdViewWithSize(sizeKind, bottom, 1, ADS_METHOD("AdMob_Banner_Create:bottom:"));
}

// The alignment is passed on unchecked; addBannerView replaces a value outside 0 to 2.
double GoogleMobileAdsQF::AdMob_Banner_Create_Ext(double sizeKind, double bottom, double alignment)
{
    return createBannerAdViewWithSize(sizeKind, bottom, Extension_SaturatedInteger<int32_t>(alignment),
                                      ADS_METHOD("AdMob_Banner_Create_Ext:bottom:alignment:"));
}

namespace
{
// The height the ad service picks for an adaptive banner of that width, in points.
double AdsAdaptiveBannerHeight(double width)
{
    // Widths of 728 and up give 90, 468 to just under 728 give 60, and the rest 50: a width of 768
    // gives 90, 500 gives 60 and 375 gives 50.
    if (width >= 728) return 90;
    if (width >= 468) return 60;
    return 50;
}
} // namespace

// Common path of both create calls. It returns 0 once the request is on its way; the outcome
// arrives through BannerDidReceiveAd or BannerDidFailToReceiveAd.
double GoogleMobileAdsQF::createBannerAdViewWithSize(double sizeKind, double bottom, int32_t alignment,
                                                     const char* method)
{
    if (!validateInitializedWithCallingMethod(method)) return -1;
    if (!validateAdId(bannerAdUnitId, method)) return -2;
    // There is one banner slot, so an earlier banner is let go before the new one takes its place.
    if (bannerView != nullptr) deleteBannerAdView();

    double width = 0, height = 0;
    double viewWidth = 0, viewHeight = 0;
    AdGameView_GetBounds(&viewWidth, &viewHeight);
    // NaN is turned into -1 up front, so it ends in the default case with other unknown kinds.
    // Those are logged and leave both sizes at 0.
    const int32_t kind = std::isnan(sizeKind) ? -1 : Extension_SaturatedInteger<int32_t>(sizeKind);
    switch (kind)
    {
        case 0:
            width = 320, height = 50;
            break;
        case 1:
            width = 320, height = 100;
            break;
        case 2:
            width = 300, height = 250;
            break;
        case 3:
            width = 468, height = 60;
            break;
        case 4:
            width = 728, height = 90;
            break;
        case 5:
        {
            // Orientation 0 counts as portrait. In the other orientations the width is taken from
            // the view's height. The fraction is dropped before the height is chosen, so 727.9
            // becomes 727 and gives 60.
            const int32_t orientation = RunnerViewController_StatusBarOrientation();
            width =
                std::floor(orientation == INTERFACE_PORTRAIT || orientation == 0 ? viewWidth : viewHeight);
            height = AdsAdaptiveBannerHeight(width);
            break;
        }
        case 6:
            // No safe-area insets on this platform.
            width = viewWidth;
            height = AdsAdaptiveBannerHeight(width);
            break;
        default:
            OS_Log("AddBanner illegal banner size type");
            break;
    }

    auto banner = std::make_shared<AdBannerView>(width, height, bannerAdUnitId);
    banner->translatesAutoresizingMask = false;
    // Set before LoadBanner, so the result finds its receiver.
    banner->delegate = this;
    bannerView = banner;
    // Remembered because AdMob_Banner_Move places the banner again without being told an
    // alignment.
    currentBannerAlignment = alignment;
    // As with full-screen ads, the setting counts at this moment; a banner made while it is off
    // gets no handler.
    if (triggerOnPaidEvent)
    {
        const std::weak_ptr<int> alive = m_alive;
        // Weak, because the handler is stored in the banner it refers to.
        const std::weak_ptr<AdBannerView> weakBanner = banner;
        banner->paidEventHandler = [this, alive, weakBanner](const AdValue& value)
        {
            const std::shared_ptr<AdBannerView> strong = weakBanner.lock();
            if (alive.expired() || strong == nullptr) return;
            const auto& names = strong->responseInfo.adapterClassNames;
            onPaidEventHandler(value, strong->AdUnitId(), "Banner", strong->responseInfo,
                               names.empty() ? nullptr : &names[0]);
        };
    }
    // Position 4 stands for the bottom and 3 for the other edge; a bottom of exactly 0.5 still
    // gives 3.
    addBannerView(banner, bottom > 0.5 ? 4 : 3, currentBannerAlignment);
    m_ads->LoadBanner(banner, buildAdRequest());
    return 0;
}

// Places the banner by setting its state. It is used for a new banner and for a move, and it does
// not request an ad.
void GoogleMobileAdsQF::addBannerView(const std::shared_ptr<AdBannerView>& banner, int32_t position,
                                      int32_t alignment)
{
    banner->translatesAutoresizingMask = false;
    banner->inSuperview = true;
    // A position other than 3 becomes 4, so the stored code is one of these two.
    banner->positionCode = position == 3 ? 3 : 4;
    // An alignment of 7, for example, is logged and becomes 1. currentBannerAlignment keeps the 7,
    // so a later move logs it again.
    if (alignment < 0 || alignment > 2)
    {
        OS_Log("Invalid alignment value provided. Defaulting to center alignment.");
        alignment = 1;
    }
    banner->alignment = alignment;
}

// Does nothing when there is no banner.
void GoogleMobileAdsQF::deleteBannerAdView()
{
    // The slot is emptied at once, so the banner methods report no active banner from here on,
    // while the job keeps the old view alive until it has been cleaned up.
    std::shared_ptr<AdBannerView> banner = std::move(bannerView);
    bannerView = nullptr;
    if (banner == nullptr) return;
    DispatchMain([this, banner] { cleanUpBannerView(banner); });
}

// Runs as a job after the slot has been emptied. The callbacks go first, so nothing the SDK does
// while forgetting the banner comes back to this object through them.
void GoogleMobileAdsQF::cleanUpBannerView(const std::shared_ptr<AdBannerView>& banner)
{
    banner->delegate = nullptr;
    banner->paidEventHandler = nullptr;
    banner->inSuperview = false;
    m_ads->ForgetBanner(banner);
}

// Converts the banner's width from view points to window pixels, and gives 0 when there is no
// banner.
double GoogleMobileAdsQF::AdMob_Banner_GetWidth()
{
    if (bannerView == nullptr) return 0;
    double viewWidth = 0, viewHeight = 0;
    AdGameView_GetBounds(&viewWidth, &viewHeight);
    // Written as a negated comparison so that NaN is caught as well as 0 and below; the division
    // needs a positive width.
    if (!(viewWidth > 0)) return 0;
    // The width loses its fraction and the product is made in 64 bits, so it cannot overflow. A
    // 320 point banner in a 960 point view and a 1920 pixel window gives 320 * 1920 / 960 = 640.
    const int64_t product = static_cast<int64_t>(bannerView->Width()) * GR_Window_GetWidth();
    return std::trunc(static_cast<double>(product) / viewWidth);
}

// The vertical counterpart of AdMob_Banner_GetWidth: 50 points in a 540 point view and a 1080
// pixel window give 100.
double GoogleMobileAdsQF::AdMob_Banner_GetHeight()
{
    if (bannerView == nullptr) return 0;
    double viewWidth = 0, viewHeight = 0;
    AdGameView_GetBounds(&viewWidth, &viewHeight);
    if (!(viewHeight > 0)) return 0;
    const int64_t product = static_cast<int64_t>(bannerView->Height()) * GR_Window_GetHeight();
    return std::trunc(static_cast<double>(product) / viewHeight);
}

// Takes the banner off and places it again at the other edge with its remembered alignment. The ad
// in it stays and nothing is loaded.
double GoogleMobileAdsQF::AdMob_Banner_Move(double bottom)
{
    const char* method = ADS_METHOD("AdMob_Banner_Move:");
    if (!validateInitializedWithCallingMethod(method)) return -1;
    if (!validateActiveBannerAdWithCallingMethod(method)) return -5;
    bannerView->inSuperview = false;
    addBannerView(bannerView, bottom > 0.5 ? 4 : 3, currentBannerAlignment);
    return 0;
}

// Clears the hidden flag only; a banner that was removed has to be created again.
double GoogleMobileAdsQF::AdMob_Banner_Show()
{
    const char* method = ADS_METHOD("AdMob_Banner_Show");
    if (!validateInitializedWithCallingMethod(method)) return -1;
    if (!validateActiveBannerAdWithCallingMethod(method)) return -5;
    bannerView->hidden = false;
    return 0;
}

// The banner keeps its slot and its ad while hidden, so the size methods go on giving its size.
double GoogleMobileAdsQF::AdMob_Banner_Hide()
{
    const char* method = ADS_METHOD("AdMob_Banner_Hide");
    if (!validateInitializedWithCallingMethod(method)) return -1;
    if (!validateActiveBannerAdWithCallingMethod(method)) return -5;
    bannerView->hidden = true;
    return 0;
}

// Returns 0 as soon as the slot is empty; the view itself is cleaned up by a job.
double GoogleMobileAdsQF::AdMob_Banner_Remove()
{
    const char* method = ADS_METHOD("AdMob_Banner_Remove");
    if (!validateInitializedWithCallingMethod(method)) return -1;
    if (!validateActiveBannerAdWithCallingMethod(method)) return -5;
    deleteBannerAdView();
    return 0;
}

// The unit id is read from the banner and not from bannerAdUnitId, which may have been set anew
// since the request.
void GoogleMobileAdsQF::BannerDidReceiveAd(AdBannerView& banner)
{
    const AdEventDictionary data = {{"unit_id", AdEventValue::Text(banner.AdUnitId())}};
    sendAsyncEvent("AdMob_Banner_OnLoaded", &data);
}

// The event carries the error alone, without a unit id, unlike the failure events of the
// full-screen ads.
void GoogleMobileAdsQF::BannerDidFailToReceiveAd(AdBannerView&, const AdError& error)
{
    const AdEventDictionary data = AdsErrorDictionary(error);
    sendAsyncEvent("AdMob_Banner_OnLoadFailed", &data);
}

// ---- the queued full-screen kinds --------------------------------------------------------------

void GoogleMobileAdsQF::freeLoadedInstances(LoadedAdQueue& queue, double count, AdCleaner cleaner)
{
    // The queue is captured by reference. It is a member of this object, and the job is skipped
    // once the object is gone, so the reference holds whenever the work runs.
    DispatchMain(
        [this, &queue, count, cleaner]
        {
            // A negative count means the whole queue, measured when the job runs and not when it
            // was asked for.
            int32_t n = Extension_SaturatedInteger<int32_t>(count);
            if (n < 0) n = static_cast<int32_t>(queue.Size());
            for (; n > 0; --n)
            {
                const std::shared_ptr<FullScreenAd> ad = queue.Dequeue();
                // An empty queue ends the loop early: a count of 5 with 3 ads waiting frees those
                // 3.
                if (ad == nullptr) break;
                (this->*cleaner)(ad);
            }
        });
}

// Frees just the surplus: with 5 ads and a maximum of 3 it asks for 2.
void GoogleMobileAdsQF::trimLoadedAdsQueue(LoadedAdQueue& queue, int32_t maxSize, AdCleaner cleaner)
{
    const int32_t size = static_cast<int32_t>(queue.Size());
    // The difference is taken in 64 bits because a huge negative maximum saturates to the lowest
    // int32, and subtracting that in 32 bits would overflow.
    if (size > maxSize)
        freeLoadedInstances(queue, static_cast<double>(static_cast<int64_t>(size) - maxSize), cleaner);
}

// The new capacity counts at once for loads; the surplus ads leave the queue later, when the job
// runs.
void GoogleMobileAdsQF::MaxInstances(AdFormat format, double maximum)
{
    const QueuedKind k = Kind(format);
    *k.capacity = Extension_SaturatedInteger<int32_t>(maximum);
    trimLoadedAdsQueue(*k.queue, *k.capacity, k.cleaner);
}

// Adds the user id and custom data as one extra parameter map. Empty texts count as not set, and
// with neither of them the request stays as it was.
void GoogleMobileAdsQF::configureServerSideVerification(AdRequest& request,
                                                        const std::optional<std::string>& userId,
                                                        const std::optional<std::string>& customData)
{
    const bool hasUser = userId.has_value() && !userId->empty();
    const bool hasData = customData.has_value() && !customData->empty();
    if (!hasUser && !hasData) return;
    std::map<std::string, std::string> parameters;
    if (hasUser) parameters["userId"] = *userId;
    if (hasData) parameters["customData"] = *customData;
    request.extras.push_back(std::move(parameters));
}

// Shared load path. The checks run in a fixed order, so the result names the first thing in the
// way: -1 not initialized, -2 no ad-unit id, -3 queue full.
double GoogleMobileAdsQF::LoadQueued(AdFormat format, const char* method)
{
    const QueuedKind k = Kind(format);
    if (!validateInitializedWithCallingMethod(method)) return -1;
    if (!validateAdId(*k.adUnitId, method)) return -2;
    // Counts the ads that have arrived, not the requests under way. With a capacity of 2 and one
    // ad waiting, two loads in a row both pass here; the ad that arrives second then finds the
    // queue full and is dropped with a log line and no event.
    if (!validateLoadedAdsLimit(*k.queue, *k.capacity, method)) return -3;
    AdRequest request = buildAdRequest();
    // Rewarded kinds only, since a plain interstitial earns no reward to verify.
    if (format != AdFormat::Interstitial)
        configureServerSideVerification(request, serverSideVerificationUserId,
                                        serverSideVerificationCustomData);
    // Copied so that the events name the id that was requested, even if the game sets another one
    // before the answer comes.
    const std::string adUnitId = *k.adUnitId;
    m_ads->LoadFullScreenAd(format, adUnitId, request,
                            [this, format, adUnitId](std::shared_ptr<FullScreenAd> ad, const AdError* error)
                            {
                                // Looked up again from the format, so that the completion works
                                // with the members as they are when it runs.
                                const QueuedKind kind = Kind(format);
                                if (ad == nullptr)
                                {
                                    AdEventDictionary data = {{"unit_id", AdEventValue::Text(adUnitId)}};
                                    // A failure without details still gives a complete event, with
                                    // the defaults of AdError.
                                    const AdError failure = error != nullptr ? *error : AdError{};
                                    for (auto& entry : AdsErrorDictionary(failure))
                                        data.push_back(std::move(entry));
                                    sendAsyncEvent(kind.onLoadFailed, &data);
                                    return;
                                }
                                // The queue may have filled up while the ad was on its way.
                                if (!validateLoadedAdsLimit(*kind.queue, *kind.capacity, kind.loadCompletion))
                                    return;
                                // Queued before the loaded event is sent, so a game that shows the
                                // ad in answer to the event finds it.
                                kind.queue->Enqueue(ad);
                                if (triggerOnPaidEvent) AttachPaidEventHandler(ad, kind.typeWord);
                                const AdEventDictionary data = {{"unit_id", AdEventValue::Text(adUnitId)}};
                                sendAsyncEvent(kind.onLoaded, &data);
                            });
    return 0;
}

// Takes an ad off the queue and leaves the presenting to a job. 0 means that the show is under
// way; AdDidPresent or AdDidFailToPresent tells how it went.
double GoogleMobileAdsQF::ShowQueued(AdFormat format, const char* method)
{
    const QueuedKind k = Kind(format);
    if (!validateInitializedWithCallingMethod(method)) return -1;
    // The ad leaves the queue here, so it no longer counts towards the limit and the game can load
    // the next one while this one shows.
    std::shared_ptr<FullScreenAd> ad = k.queue->Dequeue();
    if (ad == nullptr) return -4;
    // Set only when the ad is shown, because the delegate calls concern showing; the load has its
    // own completion.
    ad->delegate = this;
    DispatchMain(
        [this, ad, format]
        {
            // Stays empty for a plain interstitial, and is then passed to Present as no reward
            // callback.
            std::function<void(const AdReward&)> reward;
            if (format == AdFormat::Rewarded)
                reward = [this](const AdReward& earned)
                {
                    AdEventDictionary data;
                    // The unit id comes from the slot at the time of the reward. If the slot has
                    // been cleared by then, the event goes out without "unit_id".
                    if (rewardedAd != nullptr)
                        data.emplace_back("unit_id", AdEventValue::Text(rewardedAd->AdUnitId()));
                    data.emplace_back("reward_amount", AdEventValue::Real(earned.amount));
                    data.emplace_back("reward_type", AdEventValue::Text(earned.type));
                    sendAsyncEvent("AdMob_RewardedVideo_OnReward", &data);
                };
            else if (format == AdFormat::RewardedInterstitial)
                reward = [this, unitId = ad->AdUnitId()](const AdReward& earned)
                {
                    // Here the id was captured when the ad was presented, so it is there even if
                    // the slot is already clear.
                    const AdEventDictionary data = {{"unit_id", AdEventValue::Text(unitId)},
                                                    {"reward_amount", AdEventValue::Real(earned.amount)},
                                                    {"reward_type", AdEventValue::Text(earned.type)}};
                    sendAsyncEvent("AdMob_RewardedInterstitial_OnReward", &data);
                };
            m_ads->Present(ad, std::move(reward));
        });
    *k.showing = std::move(ad);
    // Read by onResume, so that coming back from this ad does not bring up an app-open ad on top.
    isShowingAd = true;
    return 0;
}

// Counts for later loads; interstitials already in the queue are left as they are.
void GoogleMobileAdsQF::AdMob_Interstitial_Set_AdUnit(std::string adUnitId)
{
    interstitialAdUnitId = std::move(adUnitId);
}

// A negative count frees them all. The ads leave the queue when the job runs, so the instance
// count may not drop at once.
void GoogleMobileAdsQF::Admob_Interstitial_Free_Loaded_Instances(double count)
{
    freeLoadedInstances(interstitialAdQueue, count, &GoogleMobileAdsQF::cleanUpInterstitialAd);
}

// Lowering the maximum also frees the surplus, see trimLoadedAdsQueue.
void GoogleMobileAdsQF::Admob_Interstitial_Max_Instances(double maximum)
{
    MaxInstances(AdFormat::Interstitial, maximum);
}

// Needs AdMob_Initialize to have completed. The result code covers the request alone; the ad is
// announced by an event.
double GoogleMobileAdsQF::AdMob_Interstitial_Load()
{
    return LoadQueued(AdFormat::Interstitial, ADS_METHOD("AdMob_Interstitial_Load"));
}

// Gives -4 when no interstitial is waiting.
double GoogleMobileAdsQF::AdMob_Interstitial_Show()
{
    return ShowQueued(AdFormat::Interstitial, ADS_METHOD("AdMob_Interstitial_Show"));
}

// Looks at the queue alone, so an ad that is on screen does not count as loaded.
double GoogleMobileAdsQF::AdMob_Interstitial_IsLoaded()
{
    return AdMob_Interstitial_Instances_Count() > 0 ? 1 : 0;
}

// Counts ads that have arrived and not been shown; requests still under way are not included.
double GoogleMobileAdsQF::AdMob_Interstitial_Instances_Count()
{
    return static_cast<int32_t>(interstitialAdQueue.Size());
}

void GoogleMobileAdsQF::AdMob_RewardedVideo_Set_AdUnit(std::string adUnitId)
{
    rewardedUnitId = std::move(adUnitId);
}

// Affects waiting ads only; one being shown is held in rewardedAd and is cleaned when it is
// dismissed.
void GoogleMobileAdsQF::AdMob_RewardedVideo_Free_Loaded_Instances(double count)
{
    freeLoadedInstances(rewardedAdQueue, count, &GoogleMobileAdsQF::cleanUpRewardedAd);
}

// Has its own capacity, independent of the other two queues.
void GoogleMobileAdsQF::AdMob_RewardedVideo_Max_Instances(double maximum)
{
    MaxInstances(AdFormat::Rewarded, maximum);
}

// Unlike the interstitial load, the request carries the server-side verification data if it is
// set.
double GoogleMobileAdsQF::AdMob_RewardedVideo_Load()
{
    return LoadQueued(AdFormat::Rewarded, ADS_METHOD("AdMob_RewardedVideo_Load"));
}

// An earned reward comes as "AdMob_RewardedVideo_OnReward", apart from the shown and dismissed
// events.
double GoogleMobileAdsQF::AdMob_RewardedVideo_Show()
{
    return ShowQueued(AdFormat::Rewarded, ADS_METHOD("AdMob_RewardedVideo_Show"));
}

double GoogleMobileAdsQF::AdMob_RewardedVideo_IsLoaded()
{
    return AdMob_RewardedVideo_Instances_Count() > 0 ? 1 : 0;
}

double GoogleMobileAdsQF::AdMob_RewardedVideo_Instances_Count()
{
    return static_cast<int32_t>(rewardedAdQueue.Size());
}

void GoogleMobileAdsQF::AdMob_RewardedInterstitial_Set_AdUnit(std::string adUnitId)
{
    rewardedInterstitialAdUnitId = std::move(adUnitId);
}

// A negative count empties the queue; a count above the queue's size does the same.
void GoogleMobileAdsQF::AdMob_RewardedInterstitial_Free_Loaded_Instances(double count)
{
    freeLoadedInstances(rewardedInterstitialAdQueue, count,
                        &GoogleMobileAdsQF::cleanUpRewardedInterstitialAd);
}

void GoogleMobileAdsQF::AdMob_RewardedInterstitial_Max_Instances(double maximum)
{
    MaxInstances(AdFormat::RewardedInterstitial, maximum);
}

// Goes through LoadQueued like the other two, with the verification data added to the request.
double GoogleMobileAdsQF::AdMob_RewardedInterstitial_Load()
{
    return LoadQueued(AdFormat::RewardedInterstitial, ADS_METHOD("AdMob_RewardedInterstitial_Load"));
}

// An earned reward comes as "AdMob_RewardedInterstitial_OnReward".
double GoogleMobileAdsQF::AdMob_RewardedInterstitial_Show()
{
    return ShowQueued(AdFormat::RewardedInterstitial, ADS_METHOD("AdMob_RewardedInterstitial_Show"));
}

double GoogleMobileAdsQF::AdMob_RewardedInterstitial_IsLoaded()
{
    return AdMob_RewardedInterstitial_Instances_Count() > 0 ? 1 : 0;
}

double GoogleMobileAdsQF::AdMob_RewardedInterstitial_Instances_Count()
{
    return static_cast<int32_t>(rewardedInterstitialAdQueue.Size());
}

// Kept for the requests of both rewarded kinds that are built from now on. Setting it again
// replaces both texts.
double GoogleMobileAdsQF::AdMob_ServerSideVerification_Set(std::string userId, std::string customData)
{
    if (!validateInitializedWithCallingMethod(ADS_METHOD("AdMob_ServerSideVerification_Set:customData:")))
        return -1;
    serverSideVerificationUserId = std::move(userId);
    serverSideVerificationCustomData = std::move(customData);
    return 0;
}

// Requests built after this carry no verification data.
double GoogleMobileAdsQF::AdMob_ServerSideVerification_Clear()
{
    if (!validateInitializedWithCallingMethod(ADS_METHOD("AdMob_ServerSideVerification_Clear"))) return -1;
    serverSideVerificationUserId.reset();
    serverSideVerificationCustomData.reset();
    return 0;
}

// ---- the full-screen callbacks -----------------------------------------------------------------

std::shared_ptr<FullScreenAd>& GoogleMobileAdsQF::ShowingProperty(AdFormat format)
{
    // Gives a reference so that the callbacks can clear the slot of whatever format they were
    // called for.
    switch (format)
    {
        case AdFormat::Rewarded:
            return rewardedAd;
        case AdFormat::RewardedInterstitial:
            return rewardedInterstitialAd;
        case AdFormat::AppOpen:
            return appOpenAd;
        default:
            return interstitialAd;
    }
}

namespace
{
// Joined with the callback's suffix to make the event name: a rewarded ad that closes gives
// "AdMob_RewardedVideo_" and "OnDismissed".
const char* AdsEventPrefix(AdFormat format)
{
    switch (format)
    {
        case AdFormat::Rewarded:
            return "AdMob_RewardedVideo_";
        case AdFormat::RewardedInterstitial:
            return "AdMob_RewardedInterstitial_";
        case AdFormat::AppOpen:
            return "AdMob_AppOpenAd_";
        default:
            return "AdMob_Interstitial_";
    }
}
} // namespace

// The prefix follows the ad's format, so one callback serves the four full-screen kinds. An ad
// without a unit id gives no event.
void GoogleMobileAdsQF::AdDidPresent(FullScreenAd& ad)
{
    const std::string unitId = ad.AdUnitId();
    if (ad.Format() == AdFormat::AppOpen && triggerAppOpenAd) AdMob_AppOpenAd_Load();
    if (unitId.empty()) return;
    const AdEventDictionary data = {{"unit_id", AdEventValue::Text(unitId)}};
    sendAsyncEvent((std::string(AdsEventPrefix(ad.Format())) + "OnFullyShown").c_str(), &data);
}

void GoogleMobileAdsQF::AdDidFailToPresent(FullScreenAd& ad, const AdError& error)
{
    // The ad never covered the game, so the next resume must not be taken for the return from it.
    isShowingAd = false;
    // Unit id and format are copied before the slot is cleared, because that may destroy the ad
    // they come from.
    const std::string unitId = ad.AdUnitId();
    const AdFormat format = ad.Format();
    ShowingProperty(format) = nullptr; // `ad` may go with it
    // Comes after the slot was cleared, so the load finds no ad in place and requests a new one.
    if (format == AdFormat::AppOpen && triggerAppOpenAd) AdMob_AppOpenAd_Load();
    if (unitId.empty()) return;
    AdEventDictionary data = {{"unit_id", AdEventValue::Text(unitId)}};
    for (auto& entry : AdsErrorDictionary(error))
        data.push_back(std::move(entry));
    sendAsyncEvent((std::string(AdsEventPrefix(format)) + "OnShowFailed").c_str(), &data);
}

void GoogleMobileAdsQF::AdDidDismiss(FullScreenAd& ad)
{
    const AdFormat format = ad.Format();
    // An app-open ad is reported under the id set now, the other formats under the id of the ad
    // itself.
    const std::string unitId = format == AdFormat::AppOpen ? appOpenAdUnitId : ad.AdUnitId();
    // Indexed by the numeric value of AdFormat, so the order here must follow the enum:
    // interstitial, rewarded, rewarded interstitial, app open.
    const AdCleaner cleaners[] = {
        &GoogleMobileAdsQF::cleanUpInterstitialAd, &GoogleMobileAdsQF::cleanUpRewardedAd,
        &GoogleMobileAdsQF::cleanUpRewardedInterstitialAd, &GoogleMobileAdsQF::cleanUpAppOpenAd};
    // The clean-up holds the ad until it has run, whatever the property holds by then.
    cleanAd(ad.shared_from_this(), cleaners[static_cast<int32_t>(format)]);
    // isShowingAd is left set on purpose of the next resume: onResume reads it and then clears it.
    ShowingProperty(format) = nullptr;
    // The slot is empty by now, so with app-open ads enabled a replacement is requested straight
    // away.
    if (format == AdFormat::AppOpen && triggerAppOpenAd) AdMob_AppOpenAd_Load();
    if (unitId.empty()) return;
    const AdEventDictionary data = {{"unit_id", AdEventValue::Text(unitId)}};
    sendAsyncEvent((std::string(AdsEventPrefix(format)) + "OnDismissed").c_str(), &data);
}

// ---- app-open ads ------------------------------------------------------------------------------

bool GoogleMobileAdsQF::appOpenAdIsValid(const char* method)
{
    // Three tests in turn: an ad is there, it is young enough and it fits the present orientation.
    // The first that fails is logged. The function only judges; the caller decides whether to load
    // again.
    if (appOpenAd == nullptr)
    {
        OS_LogFormat("%s :: There is no app open ad loaded.", method);
        return false;
    }
    const int64_t elapsed = host::Clock_NowMicros() - appOpenAdLoadTime;
    // The expiration time is in hours and the clock in microseconds. Four hours would be 4 * 3600
    // * 1000000 = 14400000000, more than 32 bits hold, hence the cast before multiplying. An ad
    // exactly that old has expired.
    if (elapsed >= static_cast<int64_t>(appOpenAdExpirationTime) * 3600 * 1000000)
    {
        OS_LogFormat("%s :: The loaded app open ad expired, reloading...", method);
        return false;
    }
    // Compares with the orientation at the time of the request, not at the time the ad arrived.
    if (RunnerViewController_StatusBarOrientation() != appOpenAdOrientation)
    {
        OS_LogFormat("%s :: The loaded app open ad has incorrect orientation, reloading...", method);
        return false;
    }
    return true;
}

void GoogleMobileAdsQF::AdMob_AppOpenAd_Set_AdUnit(std::string adUnitId)
{
    appOpenAdUnitId = std::move(adUnitId);
}

// The argument is not used; calling the method is what enables. Both checks come before the flag,
// so a refused call leaves it as it was.
double GoogleMobileAdsQF::AdMob_AppOpenAd_Enable(double)
{
    const char* method = ADS_METHOD("AdMob_AppOpenAd_Enable:");
    if (!validateInitializedWithCallingMethod(method)) return -1;
    if (!validateAdId(appOpenAdUnitId, method)) return -2;
    triggerAppOpenAd = true;
    // Has an ad ready for the next resume; the result of the load is not passed on to the caller.
    if (!appOpenAdIsValid(method)) AdMob_AppOpenAd_Load();
    return 0;
}

// Stops the automatic loading and showing. An ad already held stays and can still be shown by
// hand.
void GoogleMobileAdsQF::AdMob_AppOpenAd_Disable()
{
    triggerAppOpenAd = false;
}

double GoogleMobileAdsQF::AdMob_AppOpenAd_IsEnabled()
{
    return triggerAppOpenAd ? 1 : 0;
}

// An ad that has expired or no longer fits the orientation counts as not loaded, and the reason is
// logged.
double GoogleMobileAdsQF::AdMob_AppOpenAd_IsLoaded()
{
    return appOpenAdIsValid(ADS_METHOD("AdMob_AppOpenAd_IsLoaded")) ? 1 : 0;
}

// Fills the single app-open slot. 0 means a usable ad is already there or a request was sent; in
// the first case no event follows.
double GoogleMobileAdsQF::AdMob_AppOpenAd_Load()
{
    const char* method = ADS_METHOD("AdMob_AppOpenAd_Load");
    if (!validateInitializedWithCallingMethod(method)) return -1;
    if (!validateAdId(appOpenAdUnitId, method)) return -2;
    if (appOpenAdIsValid(method)) return 0;
    const std::string adUnitId = appOpenAdUnitId;
    // An ad that failed the check is let go now, so the slot is empty until the new one arrives.
    appOpenAd = nullptr;
    const AdRequest request = buildAdRequest();
    // Noted with the request, since appOpenAdIsValid measures the ad against it.
    appOpenAdOrientation = RunnerViewController_StatusBarOrientation();
    m_ads->LoadFullScreenAd(AdFormat::AppOpen, adUnitId, request,
                            [this, adUnitId](std::shared_ptr<FullScreenAd> ad, const AdError* error)
                            {
                                if (ad == nullptr)
                                {
                                    // The slot stays as it is on failure, and nothing is retried
                                    // here; the next resume or load call asks again.
                                    AdEventDictionary data = {{"unit_id", AdEventValue::Text(adUnitId)}};
                                    const AdError failure = error != nullptr ? *error : AdError{};
                                    for (auto& entry : AdsErrorDictionary(failure))
                                        data.push_back(std::move(entry));
                                    sendAsyncEvent("AdMob_AppOpenAd_OnLoadFailed", &data);
                                    return;
                                }
                                // Stored before the event is sent, so the game can show it in
                                // answer. The age counts from this arrival, not from the request.
                                appOpenAd = ad;
                                appOpenAdLoadTime = host::Clock_NowMicros();
                                if (triggerOnPaidEvent)
                                {
                                    const std::weak_ptr<int> alive = m_alive;
                                    // Goes through the slot instead of capturing the ad, which
                                    // would make the ad own itself. Once the slot is empty, a late
                                    // paid event is ignored.
                                    ad->paidEventHandler = [this, alive, adUnitId](const AdValue& value)
                                    {
                                        if (alive.expired() || appOpenAd == nullptr) return;
                                        const AdResponseInfo& info = appOpenAd->responseInfo;
                                        const auto& names = info.adapterClassNames;
                                        onPaidEventHandler(value, adUnitId, "AppOpen", info,
                                                           names.empty() ? nullptr : &names[0]);
                                    };
                                }
                                const AdEventDictionary data = {{"unit_id", AdEventValue::Text(adUnitId)}};
                                sendAsyncEvent("AdMob_AppOpenAd_OnLoaded", &data);
                            });
    return 0;
}

// The ad stays in its slot while it is shown; AdDidDismiss or AdDidFailToPresent clears it. An ad
// that is missing, expired or of the wrong orientation gives -4.
double GoogleMobileAdsQF::AdMob_AppOpenAd_Show()
{
    const char* method = ADS_METHOD("AdMob_AppOpenAd_Show");
    if (!validateInitializedWithCallingMethod(method)) return -1;
    if (!appOpenAdIsValid(method)) return -4;
    appOpenAd->delegate = this;
    DispatchMain(
        [this]
        {
            // Checked again because onStop or a new load may have emptied the slot between the
            // call and this job.
            if (appOpenAd != nullptr) m_ads->Present(appOpenAd, nullptr);
        });
    isShowingAd = true;
    return 0;
}

// ---- targeting and consent ---------------------------------------------------------------------

double GoogleMobileAdsQF::AdMob_Targeting_COPPA(double flag)
{
    // Has to come before initialization is complete, otherwise -6.
    if (!validateNotInitializedWithCallingMethod(ADS_METHOD("AdMob_Targeting_COPPA:"))) return -6;
    // Only ever switches the tag on; a flag of 0 leaves the configuration untouched instead of
    // clearing it.
    if (flag > 0.5) m_ads->Configuration().tagForChildDirectedTreatment = true;
    return 0;
}

// Works like AdMob_Targeting_COPPA: refused after initialization, and a flag of 0 changes nothing.
double GoogleMobileAdsQF::AdMob_Targeting_UnderAge(double flag)
{
    if (!validateNotInitializedWithCallingMethod(ADS_METHOD("AdMob_Targeting_UnderAge:"))) return -6;
    if (flag > 0.5) m_ads->Configuration().tagForUnderAgeOfConsent = true;
    return 0;
}

double GoogleMobileAdsQF::AdMob_Targeting_MaxAdContentRating(double rating)
{
    if (!validateNotInitializedWithCallingMethod(ADS_METHOD("AdMob_Targeting_MaxAdContentRating:")))
        return -6;
    static const char* const kRatings[] = {"G", "PG", "T", "MA"};
    // The rating is an index into the table, so 2 selects "T". Below 0 or above 3 the configured
    // rating stays and the call still returns 0.
    const int32_t value = Extension_SaturatedInteger<int32_t>(rating);
    if (value >= 0 && value <= 3) m_ads->Configuration().maxAdContentRating = kRatings[value];
    return 0;
}

// Mode 3 asks without debug settings. Other modes add this device as a test device and pass the
// mode itself on as the geography, so 1 gives geography 1.
void GoogleMobileAdsQF::AdMob_Consent_RequestInfoUpdate(double mode)
{
    ConsentRequestParameters parameters;
    if (mode != 3)
    {
        parameters.hasDebugSettings = true;
        parameters.debugSettings.testDeviceIdentifiers = {m_consent->IdentifierForVendor()};
        parameters.debugSettings.geography = Extension_SaturatedInteger<int32_t>(mode);
    }
    // Exactly one of two events answers the request: updated without data, or failed with the
    // error.
    m_consent->RequestInfoUpdate(parameters,
                                 [this](const AdError* error)
                                 {
                                     if (error != nullptr)
                                     {
                                         const AdEventDictionary data = AdsErrorDictionary(*error);
                                         sendAsyncEvent("AdMob_Consent_OnRequestInfoUpdateFailed", &data);
                                     }
                                     else
                                         sendAsyncEvent("AdMob_Consent_OnRequestInfoUpdated", nullptr);
                                 });
}

// Maps the SDK's constants to the game's own numbers, so that those do not depend on the
// constants' values; an unknown status is 0.
double GoogleMobileAdsQF::AdMob_Consent_GetStatus()
{
    switch (m_consent->ConsentStatus())
    {
        case CONSENT_STATUS_NOT_REQUIRED:
            return 1;
        case CONSENT_STATUS_REQUIRED:
            return 2;
        case CONSENT_STATUS_OBTAINED:
            return 3;
        default:
            return 0;
    }
}

// 0 until consent was obtained, then 3 when no ads are allowed, 2 for personalised ads and 1 for
// the rest. The test for ads at all comes first, because the other one matters only when ads are
// allowed.
double GoogleMobileAdsQF::AdMob_Consent_GetType()
{
    if (m_consent->ConsentStatus() != CONSENT_STATUS_OBTAINED) return 0;
    if (!adsAllowedByConsent()) return 3;
    return personalisedAdsAllowedByConsent() ? 2 : 1;
}

// Tells whether a form can be loaded, not whether AdMob_Consent_Load has already fetched one.
double GoogleMobileAdsQF::AdMob_Consent_IsFormAvailable()
{
    return m_consent->FormStatus() == CONSENT_FORM_STATUS_AVAILABLE ? 1 : 0;
}

// The form is kept in consentForm for AdMob_Consent_Show. A failed load leaves a form from an
// earlier load in place.
void GoogleMobileAdsQF::AdMob_Consent_Load()
{
    m_consent->LoadForm(
        [this](std::shared_ptr<ConsentForm> form, const AdError* error)
        {
            if (form == nullptr)
            {
                const AdEventDictionary data = AdsErrorDictionary(error != nullptr ? *error : AdError{});
                sendAsyncEvent("AdMob_Consent_OnLoadFailed", &data);
                return;
            }
            consentForm = std::move(form);
            sendAsyncEvent("AdMob_Consent_OnLoaded", nullptr);
        });
}

// Without a loaded form nothing happens and no event is sent, so load first and wait for
// "AdMob_Consent_OnLoaded".
void GoogleMobileAdsQF::AdMob_Consent_Show()
{
    if (consentForm == nullptr) return;
    m_consent->PresentForm(
        consentForm,
        [this](const AdError* error)
        {
            // The same event tells both outcomes: it has no error data when consent was obtained.
            // If the form closed without an error but consent is still not obtained, the event has
            // errorCode 0 and no message.
            const int32_t status = m_consent->ConsentStatus();
            if (error != nullptr || status != CONSENT_STATUS_OBTAINED)
            {
                AdEventDictionary data = {
                    {"errorCode", AdEventValue::Int32(error != nullptr ? error->code : 0)}};
                if (error != nullptr) data.emplace_back("errorMessage", AdEventValue::Text(error->message));
                sendAsyncEvent("AdMob_Consent_OnShown", &data);
            }
            else
                sendAsyncEvent("AdMob_Consent_OnShown", nullptr);
        });
}

// Resets the consent SDK only; a form held in consentForm stays.
void GoogleMobileAdsQF::AdMob_Consent_Reset()
{
    m_consent->Reset();
}

// Read by buildAdRequest, so it counts for requests made from now on.
void GoogleMobileAdsQF::AdMob_Consent_Set_RDP(double flag)
{
    isRdpEnabled = flag > 0.5;
}

// ---- the lifecycle -----------------------------------------------------------------------------

void GoogleMobileAdsQF::onResume()
{
    // Does its work only while app-open ads are enabled: a missing or stale ad is requested for a
    // later resume, a usable one is shown at once.
    if (triggerAppOpenAd)
    {
        if (!appOpenAdIsValid(ADS_METHOD("onResume")))
            AdMob_AppOpenAd_Load();
        else if (!isShowingAd)
            AdMob_AppOpenAd_Show();
    }
    // Cleared on each resume, enabled or not, so an ad holds back the app-open ad for one resume
    // and no longer.
    isShowingAd = false;
}

void GoogleMobileAdsQF::onStop()
{
    // Lets go of everything that is loaded. The banner and app-open slots are empty on return,
    // while the queues are emptied by their jobs.
    if (bannerView != nullptr) deleteBannerAdView();
    // A count of -1 frees the whole queue.
    freeLoadedInstances(interstitialAdQueue, -1, &GoogleMobileAdsQF::cleanUpInterstitialAd);
    freeLoadedInstances(rewardedAdQueue, -1, &GoogleMobileAdsQF::cleanUpRewardedAd);
    freeLoadedInstances(rewardedInterstitialAdQueue, -1, &GoogleMobileAdsQF::cleanUpRewardedInterstitialAd);
    if (appOpenAd != nullptr)
    {
        // The job takes its own share of the ad, so the slot can be cleared on the next line.
        cleanAd(appOpenAd, &GoogleMobileAdsQF::cleanUpAppOpenAd);
        appOpenAd = nullptr;
    }
    // The consent form has to be loaded again before it can be shown.
    consentForm = nullptr;
}

// ---- registration and the services' frames ------------------------------------------------------

void GoogleMobileAdsQF_Register()
{
    using G = GoogleMobileAdsQF;
    // Ties each selector name to its method. The colons follow the number of arguments, so
    // "AdMob_Banner_Create:bottom:" takes two; keep name and signature in step when changing one.
    // The factory uses the default constructor and so the local SDKs.
    ExtensionClassRegistry::Register(ExtensionClass{
        "GoogleMobileAdsQF",
        "",
        [] { return std::unique_ptr<ExtensionClassObject>(std::make_unique<G>()); },
        {
            ExtensionMethodFor<G>("AdMob_Initialize", &G::AdMob_Initialize),
            ExtensionMethodFor<G>("AdMob_SetTestDeviceId", &G::AdMob_SetTestDeviceId),
            ExtensionMethodFor<G>("AdMob_Events_OnPaidEvent:", &G::AdMob_Events_OnPaidEvent),
            ExtensionMethodFor<G>("AdMob_Settings_SetVolume:", &G::AdMob_Settings_SetVolume),
            ExtensionMethodFor<G>("AdMob_Settings_SetMuted:", &G::AdMob_Settings_SetMuted),
            ExtensionMethodFor<G>("AdMob_Banner_Set_AdUnit:", &G::AdMob_Banner_Set_AdUnit),
            ExtensionMethodFor<G>("AdMob_Banner_Create:bottom:", &G::AdMob_Banner_Create),
            ExtensionMethodFor<G>("AdMob_Banner_Create_Ext:bottom:alignment:", &G::AdMob_Banner_Create_Ext),
            ExtensionMethodFor<G>("AdMob_Banner_GetWidth", &G::AdMob_Banner_GetWidth),
            ExtensionMethodFor<G>("AdMob_Banner_GetHeight", &G::AdMob_Banner_GetHeight),
            ExtensionMethodFor<G>("AdMob_Banner_Move:", &G::AdMob_Banner_Move),
            ExtensionMethodFor<G>("AdMob_Banner_Show", &G::AdMob_Banner_Show),
            ExtensionMethodFor<G>("AdMob_Banner_Hide", &G::AdMob_Banner_Hide),
            ExtensionMethodFor<G>("AdMob_Banner_Remove", &G::AdMob_Banner_Remove),
            ExtensionMethodFor<G>("AdMob_Interstitial_Set_AdUnit:", &G::AdMob_Interstitial_Set_AdUnit),
            ExtensionMethodFor<G>("Admob_Interstitial_Free_Loaded_Instances:",
                                  &G::Admob_Interstitial_Free_Loaded_Instances),
            ExtensionMethodFor<G>("Admob_Interstitial_Max_Instances:", &G::Admob_Interstitial_Max_Instances),
            ExtensionMethodFor<G>("AdMob_Interstitial_Load", &G::AdMob_Interstitial_Load),
            ExtensionMethodFor<G>("AdMob_Interstitial_Show", &G::AdMob_Interstitial_Show),
            ExtensionMethodFor<G>("AdMob_Interstitial_IsLoaded", &G::AdMob_Interstitial_IsLoaded),
            ExtensionMethodFor<G>("AdMob_Interstitial_Instances_Count",
                                  &G::AdMob_Interstitial_Instances_Count),
            ExtensionMethodFor<G>("AdMob_RewardedVideo_Set_AdUnit:", &G::AdMob_RewardedVideo_Set_AdUnit),
            ExtensionMethodFor<G>("AdMob_RewardedVideo_Free_Loaded_Instances:",
                                  &G::AdMob_RewardedVideo_Free_Loaded_Instances),
            ExtensionMethodFor<G>("AdMob_RewardedVideo_Max_Instances:",
                                  &G::AdMob_RewardedVideo_Max_Instances),
            ExtensionMethodFor<G>("AdMob_RewardedVideo_Load", &G::AdMob_RewardedVideo_Load),
            ExtensionMethodFor<G>("AdMob_RewardedVideo_Show", &G::AdMob_RewardedVideo_Show),
            ExtensionMethodFor<G>("AdMob_RewardedVideo_IsLoaded", &G::AdMob_RewardedVideo_IsLoaded),
            ExtensionMethodFor<G>("AdMob_RewardedVideo_Instances_Count",
                                  &G::AdMob_RewardedVideo_Instances_Count),
            ExtensionMethodFor<G>("AdMob_RewardedInterstitial_Set_AdUnit:",
                                  &G::AdMob_RewardedInterstitial_Set_AdUnit),
            ExtensionMethodFor<G>("AdMob_RewardedInterstitial_Free_Loaded_Instances:",
                                  &G::AdMob_RewardedInterstitial_Free_Loaded_Instances),
            ExtensionMethodFor<G>("AdMob_RewardedInterstitial_Max_Instances:",
                                  &G::AdMob_RewardedInterstitial_Max_Instances),
            ExtensionMethodFor<G>("AdMob_RewardedInterstitial_Load", &G::AdMob_RewardedInterstitial_Load),
            ExtensionMethodFor<G>("AdMob_RewardedInterstitial_Show", &G::AdMob_RewardedInterstitial_Show),
            ExtensionMethodFor<G>("AdMob_RewardedInterstitial_IsLoaded",
                                  &G::AdMob_RewardedInterstitial_IsLoaded),
            ExtensionMethodFor<G>("AdMob_RewardedInterstitial_Instances_Count",
                                  &G::AdMob_RewardedInterstitial_Instances_Count),
            ExtensionMethodFor<G>("AdMob_ServerSideVerification_Set:customData:",
                                  &G::AdMob_ServerSideVerification_Set),
            ExtensionMethodFor<G>("AdMob_ServerSideVerification_Clear",
                                  &G::AdMob_ServerSideVerification_Clear),
            ExtensionMethodFor<G>("AdMob_AppOpenAd_Set_AdUnit:", &G::AdMob_AppOpenAd_Set_AdUnit),
            ExtensionMethodFor<G>("AdMob_AppOpenAd_Enable:", &G::AdMob_AppOpenAd_Enable),
            ExtensionMethodFor<G>("AdMob_AppOpenAd_Disable", &G::AdMob_AppOpenAd_Disable),
            ExtensionMethodFor<G>("AdMob_AppOpenAd_IsEnabled", &G::AdMob_AppOpenAd_IsEnabled),
            ExtensionMethodFor<G>("AdMob_AppOpenAd_IsLoaded", &G::AdMob_AppOpenAd_IsLoaded),
            ExtensionMethodFor<G>("AdMob_AppOpenAd_Load", &G::AdMob_AppOpenAd_Load),
            ExtensionMethodFor<G>("AdMob_AppOpenAd_Show", &G::AdMob_AppOpenAd_Show),
            ExtensionMethodFor<G>("AdMob_Targeting_COPPA:", &G::AdMob_Targeting_COPPA),
            ExtensionMethodFor<G>("AdMob_Targeting_UnderAge:", &G::AdMob_Targeting_UnderAge),
            ExtensionMethodFor<G>("AdMob_Targeting_MaxAdContentRating:",
                                  &G::AdMob_Targeting_MaxAdContentRating),
            ExtensionMethodFor<G>("AdMob_Consent_RequestInfoUpdate:", &G::AdMob_Consent_RequestInfoUpdate),
            ExtensionMethodFor<G>("AdMob_Consent_GetStatus", &G::AdMob_Consent_GetStatus),
            ExtensionMethodFor<G>("AdMob_Consent_GetType", &G::AdMob_Consent_GetType),
            ExtensionMethodFor<G>("AdMob_Consent_IsFormAvailable", &G::AdMob_Consent_IsFormAvailable),
            ExtensionMethodFor<G>("AdMob_Consent_Load", &G::AdMob_Consent_Load),
            ExtensionMethodFor<G>("AdMob_Consent_Show", &G::AdMob_Consent_Show),
            ExtensionMethodFor<G>("AdMob_Consent_Reset", &G::AdMob_Consent_Reset),
            ExtensionMethodFor<G>("AdMob_Consent_Set_RDP:", &G::AdMob_Consent_Set_RDP),
            ExtensionMethodFor<G>("onResume", &G::onResume),
            ExtensionMethodFor<G>("onStop", &G::onStop),
        }});
}

// Gives the ad and consent SDK of each live object its turn.
void GoogleMobileAdsQF_TickServices()
{
    // A tick may end in a call that makes or drops an object: walk a copy. The copy keeps its
    // storage from frame to frame (a tick reached from inside a tick copies afresh).
    static auto* s_adsTickList = new std::vector<GoogleMobileAdsQF*>();
    static bool s_adsTicking = false;
    std::vector<GoogleMobileAdsQF*> nested;
    // Chosen before the flag is set below: the outermost call takes the kept list, while a call
    // from inside a tick takes its own, so the list the outer loop is walking is not changed under
    // it.
    std::vector<GoogleMobileAdsQF*>& live = s_adsTicking ? nested : *s_adsTickList;
    live.assign(LiveAdsObjects().begin(), LiveAdsObjects().end());
    // Puts the flag back on leaving the function, even by an exception. Only the call that set it
    // clears it; a nested one must not, because the outer walk is still going on.
    struct TickingScope
    {
        bool outer;
        TickingScope() : outer(!s_adsTicking) { s_adsTicking = true; }
        ~TickingScope()
        {
            if (outer) s_adsTicking = false;
        }
    } ticking;
    for (GoogleMobileAdsQF* object : live)
    {
        // An object dropped by an earlier tick in this walk is still in the copy, so it is looked
        // up in the live list before it is touched. Objects made during the walk wait for the next
        // call.
        if (std::find(LiveAdsObjects().begin(), LiveAdsObjects().end(), object) == LiveAdsObjects().end())
            continue;
        object->Ads().Tick();
        object->Consent().Tick();
    }
}
