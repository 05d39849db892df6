/*
 * Simulates an ad service and a consent service on the local machine, with outcomes, delays and
 * rewards taken from the local settings. Most requests queue a closure, and the Tick of the
 * service that took it runs it later, so time passes only as the ticks are called. The consent
 * service leaves its result in the user defaults as flag strings, the same keys the consent tests
 * read. Live ad services also share one list, from which the overlay finds the banners and the
 * presented ad and paints them as plain rectangles over the frame.
 */
#include "Extensions/LocalAdSdk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "App/EAGLView.h"
#include "Extensions/LocalServices.h"
#include "Extensions/UserDefaults.h"
#include "Graphics/Graphics_Window.h"
#include "host/GLTable.h"

namespace
{
constexpr const char* kLocalAdsUuidKey = "LocalAdvertisingIdentifier";
constexpr const char* kLocalConsentStatusKey = "LocalConsentStatus";
constexpr const char* kLocalAdsFailList = "AdsFail";
constexpr const char* kLocalAdsAdapterName = "LocalAdNetworkAdapter";
// Has to equal the vendor number used by the consent tests, since the strings made here set no
// other vendor's flag.
constexpr int32_t kLocalAdsVendor = 755;
// In the order in which LocalTcfStrings fills its array; PresentForm pairs the two by index.
constexpr const char* kLocalTcfKeys[] = {"IABTCF_PurposeConsents", "IABTCF_VendorConsents",
                                         "IABTCF_VendorLegitimateInterests",
                                         "IABTCF_PurposeLegitimateInterests"};

// The services alive now, for the overlay. The list is never destroyed: a service that the
// extension list still owns at process exit takes itself off it after the exit handlers ran.
std::vector<LocalAdSdk*>& LiveLocalAdSdks()
{
    static std::vector<LocalAdSdk*>* live = new std::vector<LocalAdSdk*>();
    return *live;
}

int32_t LocalAdsFrames(const char* key)
{
    const double frames = LocalServices_Real(key, 1);
    // Negated so that NaN also gives 1. The upper limit keeps the cast within int32_t; 0.5 becomes
    // 1 and 2.9 becomes 2.
    if (!(frames >= 1)) return 1;
    return frames > 100000 ? 100000 : static_cast<int32_t>(frames);
}

AdError LocalAdsError()
{
    AdError e;
    e.code = static_cast<int32_t>(LocalServices_Real("AdsErrorCode", 3));
    e.message = LocalServices_Setting("AdsErrorMessage", "Request Error: No ad to show.");
    return e;
}

AdResponseInfo LocalAdsResponse()
{
    AdResponseInfo info;
    info.adSourceName = "Local";
    info.adapterClassNames.push_back(kLocalAdsAdapterName);
    return info;
}

AdValue LocalAdsRevenue()
{
    AdValue value;
    value.amount = 0;
    value.currencyCode = "USD";
    value.precision = 0;
    return value;
}

// The consent strings of a choice: purpose consents, vendor consents, vendor and purpose legitimate
// interests. Purposes 1..10; the vendor list reaches the ad vendor's number.
void LocalTcfStrings(const std::string& choice, std::string out[4])
{
    // 754 zeros and a one: 755 characters, with the vendor's flag as the last.
    const std::string vendorSet = std::string(kLocalAdsVendor - 1, '0') + "1";
    const std::string vendorClear(kLocalAdsVendor, '0');
    if (choice == "denied")
    {
        out[0] = "0000000000";
        out[1] = vendorClear;
        out[2] = vendorClear;
        out[3] = "0000000000";
    }
    else if (choice == "basic")
    {
        // Purposes 1, 2, 7, 9 and 10: ads, but not personalised ones (3 and 4 refused).
        out[0] = "1100001011";
        out[1] = vendorSet;
        out[2] = vendorSet;
        // No purpose has a legitimate interest, so purposes 2, 7, 9 and 10 pass on consent alone,
        // although the vendor's interest flag is set.
        out[3] = "0000000000";
    }
    else
    {
        // Any choice other than "denied" and "basic" ends here, an unknown word included, and
        // consents to all ten purposes.
        out[0] = "1111111111";
        out[1] = vendorSet;
        out[2] = vendorSet;
        out[3] = "0000000000";
    }
}

std::string NewLocalAdsUuid()
{
    std::random_device device;
    std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device());
    uint64_t high = generator(), low = generator();
    // Bits 12 to 15 of the high half are the first digit of the third group, which therefore reads
    // 4. The line after it sets the top two bits of the low half to 10, so the fourth group starts
    // with 8, 9, A or B.
    high = (high & ~0xF000ull) | 0x4000ull;               // version 4
    low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48); // the RFC variant
    // 32 hex digits, four hyphens and the terminator.
    char text[37];
    std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

// Fills the rectangle (window pixels, y down) with the colour, clipped to the frame.
void FillLocalAdsRect(int32_t frameHeight, double x, double y, double w, double h, uint32_t colour)
{
    const int32_t left = static_cast<int32_t>(std::floor(x)), top = static_cast<int32_t>(std::floor(y));
    const int32_t width = static_cast<int32_t>(std::ceil(w)), height = static_cast<int32_t>(std::ceil(h));
    if (width <= 0 || height <= 0) return;
    // OpenGL counts rows from the bottom, so y is flipped: in a frame 600 high, a box 50 high at
    // top 550 starts at row 0. The rectangle is drawn as a clear limited by the scissor box, which
    // needs no shader or vertex state but does need the scissor test on; without it the whole
    // frame would be filled.
    host::g_GL.Scissor(left, frameHeight - top - height, width, height);
    // The lowest byte is red, then green, blue and alpha.
    host::g_GL.ClearColor((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                          ((colour >> 16) & 0xFF) / 255.0f, ((colour >> 24) & 0xFF) / 255.0f);
    host::g_GL.Clear(GL_COLOR_BUFFER_BIT);
}
} // namespace

// ---- the ad service ----------------------------------------------------------------------------

LocalAdSdk::LocalAdSdk()
{
    LiveLocalAdSdks().push_back(this);
}

// The list holds plain pointers, so an object left on it would be followed by the next overlay
// drawing after its memory is gone.
LocalAdSdk::~LocalAdSdk()
{
    auto& live = LiveLocalAdSdks();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// The delay is counted in calls of Tick: 1 runs at the next one, 3 at the third, and 0 or less
// also at the next.
void LocalAdSdk::After(int32_t frames, std::function<void()> action)
{
    m_pending.push_back(PendingAction{frames, std::move(action)});
}

void LocalAdSdk::Tick()
{
    // What falls due runs after the count, so that what it asks for waits for a later tick.
    std::vector<std::function<void()>> due;
    for (auto it = m_pending.begin(); it != m_pending.end();)
    {
        if (--it->frames <= 0)
        {
            due.push_back(std::move(it->action));
            it = m_pending.erase(it);
        }
        else
            ++it;
    }
    // Actions due in the same tick run in the order they were asked for. They may call After
    // freely, as the walk over the pending list has ended.
    for (auto& action : due)
        action();
}

void LocalAdSdk::Start(std::function<void(const std::vector<AdapterStatus>&)> done)
{
    ++m_starts;
    // Completion is reported at the next tick with an empty adapter list, never from inside Start.
    After(1, [done = std::move(done)] { done({}); });
}

// Copies the targeting as it stands now, so a later change of the configuration does not reach a
// request already made.
AdRequest LocalAdSdk::NewRequest()
{
    AdRequest request;
    request.childDirected = m_configuration.tagForChildDirectedTreatment;
    request.underAgeOfConsent = m_configuration.tagForUnderAgeOfConsent;
    request.maxAdContentRating = m_configuration.maxAdContentRating;
    return request;
}

void LocalAdSdk::LoadBanner(const std::shared_ptr<AdBannerView>& banner, const AdRequest& request)
{
    if (banner == nullptr) return;
    ++banner->loads;
    banner->lastRequest = request;
    // A banner is listed once however often it is loaded; a second entry would have the overlay
    // paint it twice.
    if (std::find_if(m_banners.begin(), m_banners.end(), [&](const auto& b) { return b.lock() == banner; }) ==
        m_banners.end())
        m_banners.push_back(banner);
    // The weak pointer keeps a pending load from holding a removed banner alive. If the banner or
    // its delegate is gone when the load falls due, the result is dropped silently.
    const std::weak_ptr<AdBannerView> weak = banner;
    After(LocalAdsFrames("AdsLoadFrames"),
          [weak]
          {
              const std::shared_ptr<AdBannerView> view = weak.lock();
              if (view == nullptr || view->delegate == nullptr) return;
              if (view->AdUnitId() == "fail-load" || LocalServices_ListHas(kLocalAdsFailList, "load") ||
                  LocalServices_ListHas(kLocalAdsFailList, "banner"))
              {
                  view->delegate->BannerDidFailToReceiveAd(*view, LocalAdsError());
                  return;
              }
              // Set before the delegate is called, so that it can already read the response. The
              // paid event follows the "received" call, and a failed load has none.
              view->responseInfo = LocalAdsResponse();
              view->delegate->BannerDidReceiveAd(*view);
              if (view->paidEventHandler) view->paidEventHandler(LocalAdsRevenue());
          });
}

void LocalAdSdk::ForgetBanner(const std::shared_ptr<AdBannerView>& banner)
{
    // Also sweeps out the entries of banners that no longer exist.
    m_banners.erase(std::remove_if(m_banners.begin(), m_banners.end(),
                                   [&](const auto& b) { return b.expired() || b.lock() == banner; }),
                    m_banners.end());
}

void LocalAdSdk::LoadFullScreenAd(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                                  std::function<void(std::shared_ptr<FullScreenAd>, const AdError*)> done)
{
    // Recorded when asked for, so loads that later fail are in the list too.
    m_loads.push_back(LoadRecord{format, adUnitId, request});
    After(LocalAdsFrames("AdsLoadFrames"),
          [format, adUnitId, request, done = std::move(done)]
          {
              if (adUnitId == "fail-load" || LocalServices_ListHas(kLocalAdsFailList, "load"))
              {
                  // The callback gets either an ad or an error. The error lives only for the
                  // duration of the call, so a receiver that needs it later has to copy it.
                  const AdError error = LocalAdsError();
                  done(nullptr, &error);
                  return;
              }
              auto ad = std::make_shared<FullScreenAd>(format, adUnitId, request);
              ad->responseInfo = LocalAdsResponse();
              done(ad, nullptr);
          });
}

// Success starts inside this call, with the "presented" and paid callbacks, and ends some ticks
// later with the reward and the dismissal. A refusal is also reported before the call returns, so
// the delegate has to be attached beforehand.
void LocalAdSdk::Present(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const AdReward&)> reward)
{
    if (ad == nullptr) return;
    if (m_presented != nullptr || ad->AdUnitId() == "fail-show" ||
        LocalServices_ListHas(kLocalAdsFailList, "show"))
    {
        AdError error = LocalAdsError();
        // An ad already on screen takes precedence over the configured error.
        if (m_presented != nullptr) error = AdError{18, "Another ad is already being presented."};
        if (ad->delegate != nullptr) ad->delegate->AdDidFailToPresent(*ad, error);
        return;
    }
    // Set before the delegate runs, so a second Present made from its callback is refused.
    m_presented = ad;
    if (ad->delegate != nullptr) ad->delegate->AdDidPresent(*ad);
    if (ad->paidEventHandler) ad->paidEventHandler(LocalAdsRevenue());
    // The closure owns the ad, which therefore lives until its dismissal even if the caller lets
    // go of it.
    After(LocalAdsFrames("AdsShowFrames"),
          [this, ad, reward = std::move(reward)]
          {
              // The reward comes before the dismissal, and only if the caller passed a callback
              // for it.
              if (reward)
              {
                  AdReward earned;
                  earned.amount = LocalServices_Real("AdsRewardAmount", 1);
                  earned.type = LocalServices_Setting("AdsRewardType", "reward");
                  reward(earned);
              }
              // Cleared before the delegate hears of the dismissal, so that it can present the
              // next ad straight from that callback.
              if (m_presented == ad) m_presented.reset();
              if (ad->delegate != nullptr) ad->delegate->AdDidDismiss(*ad);
          });
}

std::string LocalAdSdk::AdvertisingIdentifier()
{
    ++m_identifierReads;
    return LocalAds_DeviceUuid();
}

std::vector<std::shared_ptr<AdBannerView>> LocalAdSdk::BannersOnView() const
{
    std::vector<std::shared_ptr<AdBannerView>> out;
    // Returns owning pointers, so the banners stay alive while the caller walks them. Hidden ones
    // are included; the overlay skips those itself.
    for (const auto& weak : m_banners)
        if (auto banner = weak.lock(); banner != nullptr && banner->inSuperview) out.push_back(banner);
    return out;
}

// ---- the consent service ------------------------------------------------------------------------

void LocalConsentSdk::After(std::function<void()> action)
{
    m_pending.push_back(std::move(action));
}

void LocalConsentSdk::Tick()
{
    std::vector<std::function<void()>> due;
    // The swap empties the queue before anything runs, so a step requested by a callback waits for
    // the next tick. Every consent step takes one tick.
    due.swap(m_pending);
    for (auto& action : due)
        action();
}

void LocalConsentSdk::RequestInfoUpdate(const ConsentRequestParameters& parameters,
                                        std::function<void(const AdError*)> done)
{
    m_updates.push_back(parameters);
    After(
        [done = std::move(done)]
        {
            if (LocalServices_ListHas(kLocalAdsFailList, "consent_update"))
            {
                const AdError error = LocalAdsError();
                done(&error);
            }
            else
                done(nullptr);
        });
}

int32_t LocalConsentSdk::ConsentStatus()
{
    std::string stored;
    // A completed form outranks the configured status until Reset removes the stored value.
    if (UserDefaults_GetString(kLocalConsentStatusKey, &stored) && stored == "3")
        return CONSENT_STATUS_OBTAINED;
    const double status = LocalServices_Real("ConsentStatus", CONSENT_STATUS_NOT_REQUIRED);
    // NaN and values out of range give the unknown status; a fraction is cut off, so 2.9 counts as
    // 2.
    if (!(status >= 0 && status <= 3)) return CONSENT_STATUS_UNKNOWN;
    return static_cast<int32_t>(status);
}

int32_t LocalConsentSdk::FormStatus()
{
    // A form exists only while consent is required. Once one has been completed the status is
    // "obtained", and a further LoadForm ends with error 7.
    return ConsentStatus() == CONSENT_STATUS_REQUIRED ? CONSENT_FORM_STATUS_AVAILABLE
                                                      : CONSENT_FORM_STATUS_UNAVAILABLE;
}

void LocalConsentSdk::LoadForm(std::function<void(std::shared_ptr<ConsentForm>, const AdError*)> done)
{
    // The status is looked at when the step runs, not when the form is asked for, so a change in
    // between counts.
    After(
        [this, done = std::move(done)]
        {
            if (LocalServices_ListHas(kLocalAdsFailList, "consent_load"))
            {
                const AdError error = LocalAdsError();
                done(nullptr, &error);
            }
            else if (FormStatus() != CONSENT_FORM_STATUS_AVAILABLE)
            {
                const AdError error{7, "No available form can be built."};
                done(nullptr, &error);
            }
            else
                done(std::make_shared<ConsentForm>(), nullptr);
        });
}

void LocalConsentSdk::PresentForm(const std::shared_ptr<ConsentForm>& form,
                                  std::function<void(const AdError*)> done)
{
    // A null form is ignored, and the callback is not called for it.
    if (form == nullptr) return;
    After(
        [done = std::move(done)]
        {
            if (LocalServices_ListHas(kLocalAdsFailList, "consent_show"))
            {
                const AdError error = LocalAdsError();
                done(&error);
                return;
            }
            // The strings and the status are stored before the callback, so consent tests made
            // from it see the new answer. The failure branch above leaves the stored consent as it
            // was.
            std::string strings[4];
            LocalTcfStrings(LocalServices_Setting("ConsentChoice", "granted"), strings);
            for (size_t i = 0; i < 4; ++i)
                UserDefaults_SetString(kLocalTcfKeys[i], strings[i].c_str());
            UserDefaults_SetString(kLocalConsentStatusKey, "3");
            done(nullptr);
        });
}

// Afterwards the status comes from the settings again and the consent tests find no flags. The
// device identifier is kept, and steps already queued still run.
void LocalConsentSdk::Reset()
{
    ++m_resets;
    for (const char* key : kLocalTcfKeys)
        UserDefaults_Remove(key);
    UserDefaults_Remove(kLocalConsentStatusKey);
}

std::string LocalConsentSdk::IdentifierForVendor()
{
    return LocalAds_DeviceUuid();
}

// ---- identity, the game view and the overlay ----------------------------------------------------

std::string LocalAds_DeviceUuid()
{
    std::string uuid;
    // A stored text of any other length is replaced by a new identifier. Otherwise the same one is
    // returned on every call, for advertising and vendor alike.
    if (UserDefaults_GetString(kLocalAdsUuidKey, &uuid) && uuid.size() == 36) return uuid;
    uuid = NewLocalAdsUuid();
    UserDefaults_SetString(kLocalAdsUuidKey, uuid.c_str());
    return uuid;
}

void AdGameView_GetBounds(double* width, double* height)
{
    // Bounds are in points, the window size divided by the content scale: 1334 pixels at scale 2
    // are 667 points. A zero, negative or NaN scale counts as 1, which also avoids a division by
    // zero.
    float scale = EAGLView_GetContentScale();
    if (!(scale > 0)) scale = 1;
    *width = GR_Window_GetWidth() / static_cast<double>(scale);
    *height = GR_Window_GetHeight() / static_cast<double>(scale);
}

void AdGameView_BannerOrigin(const AdBannerView& banner, double* x, double* y)
{
    double viewWidth = 0, viewHeight = 0;
    AdGameView_GetBounds(&viewWidth, &viewHeight);
    *y = banner.positionCode == 3 ? 0 : viewHeight - banner.Height();
    // 0 is left, 2 is right and any other value is centred: a banner 320 wide in a view of 400
    // gets x = 0, 80 or 40.
    switch (banner.alignment)
    {
        case 0:
            *x = 0;
            break;
        case 2:
            *x = viewWidth - banner.Width();
            break;
        default:
            *x = (viewWidth - banner.Width()) / 2;
            break;
    }
}

void LocalAds_DrawOverlay(uint32_t framebuffer, int32_t width, int32_t height)
{
    if (LiveLocalAdSdks().empty() || width <= 0 || height <= 0) return;
    // The overlay draws in the game's own context, so each piece of state changed below is saved
    // first and put back at the end.
    GLint bound = 0, box[4] = {};
    GLfloat clear[4] = {};
    GLint mask[4] = {};
    host::g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    host::g_GL.GetIntegerv(GL_SCISSOR_BOX, box);
    host::g_GL.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    host::g_GL.GetIntegerv(GL_COLOR_WRITEMASK, mask);
    const bool scissor = host::g_GL.IsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    host::g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    host::g_GL.Enable(GL_SCISSOR_TEST);
    // A clear obeys the colour mask, so a channel the game had masked off would be missing from
    // the rectangles.
    host::g_GL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The same fallback as in AdGameView_GetBounds, so that multiplying by the scale here undoes
    // the division there.
    float scale = EAGLView_GetContentScale();
    if (!(scale > 0)) scale = 1;
    for (LocalAdSdk* sdk : LiveLocalAdSdks())
    {
        for (const auto& banner : sdk->BannersOnView())
        {
            if (banner->hidden) continue;
            double x = 0, y = 0;
            AdGameView_BannerOrigin(*banner, &x, &y);
            FillLocalAdsRect(height, x * scale, y * scale, banner->Width() * scale, banner->Height() * scale,
                             LOCAL_ADS_BANNER_COLOUR);
        }
        // Painted after this service's banners, and so over them.
        if (sdk->Presented() != nullptr)
            FillLocalAdsRect(height, 0, 0, width, height, LOCAL_ADS_FULLSCREEN_COLOUR);
    }

    host::g_GL.ColorMask(mask[0] != 0, mask[1] != 0, mask[2] != 0, mask[3] != 0);
    host::g_GL.ClearColor(clear[0], clear[1], clear[2], clear[3]);
    host::g_GL.Scissor(box[0], box[1], box[2], box[3]);
    // The test was switched on above, so it is switched off only if the game had it off.
    if (!scissor) host::g_GL.Disable(GL_SCISSOR_TEST);
    host::g_GL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}
