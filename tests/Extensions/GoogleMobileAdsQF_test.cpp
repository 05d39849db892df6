// The ads extension class over its local services: the start-up guards, the ad-unit options, event
// conversion and paid events, the three queued full-screen kinds, app-open ads and automatic mode,
// the banner, consent with the consent strings, and targeting.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "AdsFixture.h"
#include "App/RunnerViewController.h"
#include "Extension/Extension_ClassRegistry.h"
#include "Extensions/UserDefaults.h"

namespace
{
// Computes the expected hash straight from OpenSSL, apart from the class under test. The result is
// lowercase hex, two digits per byte, so the 16 bytes of an MD5 give 32 characters. The check
// inside is an EXPECT because an ASSERT returns without a value and would not compile in a
// function that returns a string.
std::string OracleMd5Hex(const std::string& text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), out, &n, EVP_md5(), nullptr), 1);
    std::string hex;
    // Two hex digits and the terminating null. The bytes are unsigned, so %02x cannot print more
    // than two digits, and a small byte keeps its leading zero: 10 becomes "0a".
    char digit[3];
    for (unsigned int i = 0; i < n; ++i)
    {
        std::snprintf(digit, sizeof(digit), "%02x", out[i]);
        hex += digit;
    }
    return hex;
}

using GoogleMobileAds = AdsFixture;
} // namespace

// ---- the class as the extension layer sees it ---------------------------------------------------

TEST_F(GoogleMobileAds, RegistersItsMethodsWithTheirSelectorsAndKinds)
{
    // Registration is an explicit call here, and the registry outlives the test body, which is why
    // the last statement clears it again.
    GoogleMobileAdsQF_Register();
    const ExtensionClass* cls = ExtensionClassRegistry::Find("GoogleMobileAdsQF");
    ASSERT_NE(cls, nullptr);
    // The exact count and the first selector pin the registered table. Adding, removing or
    // reordering methods at its head has to be matched here.
    EXPECT_EQ(cls->methods.size(), 57u);
    EXPECT_EQ(cls->methods.front().selector, "AdMob_Initialize");
    // The encodings are the Objective-C ones: "@" an object, "d" a double, "v" no result. Each
    // colon in a selector stands for one argument, so "AdMob_Banner_Create_Ext:bottom:alignment:"
    // goes with three "d" entries and "onResume" with an empty list.
    const struct
    {
        const char* selector;
        std::vector<std::string> arguments;
        const char* result;
    } cases[] = {
        {"AdMob_Banner_Set_AdUnit:", {"@"}, "v"},
        {"AdMob_Banner_Create_Ext:bottom:alignment:", {"d", "d", "d"}, "d"},
        {"Admob_Interstitial_Max_Instances:", {"d"}, "v"},
        {"AdMob_RewardedVideo_Free_Loaded_Instances:", {"d"}, "v"},
        {"AdMob_ServerSideVerification_Set:customData:", {"@", "@"}, "d"},
        {"AdMob_Consent_GetType", {}, "d"},
        {"onResume", {}, "v"},
    };
    for (const auto& c : cases)
    {
        // Stays null when no selector matches, which the ASSERT below turns into a stop before the
        // pointer is used. It points into the registered method list, which nothing changes during
        // the loop.
        const ExtensionMethod* found = nullptr;
        for (const ExtensionMethod& m : cls->methods)
            if (m.selector == c.selector) found = &m;
        ASSERT_NE(found, nullptr) << c.selector;
        EXPECT_EQ(found->argumentEncodings, c.arguments) << c.selector;
        EXPECT_EQ(found->resultEncoding, c.result) << c.selector;
    }
    // The lifecycle forwarding reaches an object made by name.
    {
        // The inner block ends the object's life before the registry it was made from is cleared.
        std::unique_ptr<ExtensionClassObject> object = ExtensionClassRegistry::Create("GoogleMobileAdsQF");
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->RespondsToSelector("onResume"));
        EXPECT_TRUE(object->RespondsToSelector("onStop"));
        // A static_cast is not checked at run time. It holds because the object was created under
        // this class's own name.
        auto& ads = static_cast<GoogleMobileAdsQF&>(*object);
        // Set by hand, so that finding it false afterwards shows that Perform really reached
        // onResume on this object.
        ads.isShowingAd = true;
        object->Perform("onResume", {});
        EXPECT_FALSE(ads.isShowingAd);
    }
    ExtensionClassRegistry::Clear();
}

// ---- guards ------------------------------------------------------------------------------------

TEST_F(GoogleMobileAds, StartUpGuards)
{
    // With a unit id in place, the -1 below can come only from the missing start-up and not from a
    // missing id, which has its own code, -2.
    m_ads->AdMob_Interstitial_Set_AdUnit("inter");
    EXPECT_EQ(m_ads->AdMob_Interstitial_Load(), -1);
    EXPECT_TRUE(
        m_log.Contains("-[GoogleMobileAdsQF AdMob_Interstitial_Load] :: Extension was not initialized."));
    EXPECT_EQ(m_ads->AdMob_Banner_Show(), -1);
    EXPECT_EQ(m_ads->AdMob_ServerSideVerification_Clear(), -1);

    // A second start-up before the first completed is not refused: the service is asked again.
    EXPECT_EQ(m_ads->AdMob_Initialize(), 0);
    // Both calls return 0 because the guard looks at the completed start-up, not at a pending one.
    // Only after the completion does the same call give -6.
    EXPECT_EQ(m_ads->AdMob_Initialize(), 0);
    EXPECT_EQ(Sdk().Starts(), 2);
    EXPECT_EQ(m_ads->AdMob_SetTestDeviceId(), 0) << "still before the completion";
    EXPECT_EQ(Sdk().IdentifierReads(), 0) << "no test device: no advertising identifier read";

    // The completion sets the flag at once; the event reaches the game at the main queue's turn.
    GoogleMobileAdsQF_TickServices();
    // The services and the main queue are run one after the other here, to show the state between
    // them: the flag is already set while the event still waits in the queue.
    EXPECT_TRUE(m_ads->isInitialized);
    EXPECT_TRUE(Types().empty());
    Drain();
    // One event for each of the two accepted start-ups.
    EXPECT_EQ(Types(), (std::vector<std::string>{"AdMob_OnInitialized", "AdMob_OnInitialized"}));

    m_log.Clear();
    EXPECT_EQ(m_ads->AdMob_SetTestDeviceId(), -6);
    EXPECT_TRUE(m_log.Contains(
        "-[GoogleMobileAdsQF AdMob_SetTestDeviceId] :: Method cannot be called after initialization."));
    EXPECT_EQ(m_ads->AdMob_Initialize(), -6);
    // Still 2: the refused call returned before it reached the service.
    EXPECT_EQ(Sdk().Starts(), 2);
}

TEST_F(GoogleMobileAds, TestDeviceIdIsTheMd5OfTheKeptAdvertisingIdentifier)
{
    // Has to come before start-up completes, since afterwards it is refused with -6 and the device
    // would not be listed as a test device.
    EXPECT_EQ(m_ads->AdMob_SetTestDeviceId(), 0);
    EXPECT_EQ(m_ads->AdMob_Initialize(), 0);
    std::string uuid;
    // Read back from the stored defaults, so the expected hash is built from the value that was
    // kept.
    ASSERT_TRUE(UserDefaults_GetString("LocalAdvertisingIdentifier", &uuid));
    ASSERT_EQ(uuid.size(), 36u);
    // The text form groups its digits 8-4-4-4-12. Index 14 is 8 + 1 + 4 + 1, the first digit of
    // the third group, where a UUID carries its version. The length check above makes the index
    // valid.
    EXPECT_EQ(uuid[14], '4') << "a random (version 4) UUID";
    const std::string expected = OracleMd5Hex(uuid);
    EXPECT_EQ(Sdk().Configuration().testDeviceIdentifiers, std::vector<std::string>{expected});
    EXPECT_TRUE(m_log.Contains("Testing on Real Device: " + expected));
    // The identifier for vendor is the same device UUID, kept for the next run.
    EXPECT_EQ(ConsentSdk().IdentifierForVendor(), uuid);
    EXPECT_EQ(LocalAds_DeviceUuid(), uuid);
}

// ---- options -----------------------------------------------------------------------------------

TEST_F(GoogleMobileAds, AdUnitOptionsReplaceOnlyWhenTheyHoldAnId)
{
    // An empty text and the text "undefined" both count as no id, the same as a missing option,
    // and leave the id set by the game in place.
    const struct
    {
        const char* option; // null: the game has no such option
        const char* expected;
    } cases[] = {
        {"from-options", "from-options"},
        {"", "set-earlier"},
        {"undefined", "set-earlier"},
        {nullptr, "set-earlier"},
    };
    for (const auto& c : cases)
    {
        // The package options outlive each ads object. Without this, the last row, which adds
        // none, would still see the options of the row before it.
        Extension_ClearPackages();
        // A new object for each row, because a banner id taken from the options in one row would
        // otherwise remain in the next and hide that the last row sets none.
        GoogleMobileAdsQF ads;
        if (c.option != nullptr)
            AdMobOptions({{"iOS_INTERSTITIAL", c.option}, {"iOS_BANNER", "banner-unit"}});
        // Set before start-up, so the first row shows that an option holding an id wins over the
        // earlier value, and the others show that it survives.
        ads.AdMob_Interstitial_Set_AdUnit("set-earlier");
        ads.AdMob_Initialize();
        Frame();
        EXPECT_EQ(ads.interstitialAdUnitId, c.expected) << (c.option != nullptr ? c.option : "(none)");
        // The banner option is valid in each row that has options, so it is taken even where the
        // interstitial option beside it is passed over.
        EXPECT_EQ(ads.bannerAdUnitId, c.option != nullptr ? "banner-unit" : "");
    }
}

// ---- events ------------------------------------------------------------------------------------

TEST_F(GoogleMobileAds, EventValuesBecomeIntegersRealsOrTexts)
{
    using K = AdEventMapEntry::Kind;
    // Up to this size a double holds every integer exactly. 2^53 + 1 is the first that it cannot
    // hold, so it must travel as text instead of being rounded.
    const int64_t two53 = int64_t(1) << 53;
    // The value, not its declared width, picks the kind: 2147483647 still fits a signed 32-bit
    // integer and stays Int, 2147483648 becomes Real, and 2^53 + 1 becomes hex text between the
    // @i64@ and $i64$ marks. Negative values are written in two's complement, so -(2^53 + 1) reads
    // ffdfffffffffffff. Containers become JSON with the slash escaped, and one that JSON cannot
    // express, such as an array holding NaN, becomes an empty container of its type.
    const struct
    {
        const char* name;
        AdEventValue value;
        K kind;
        double number;
        const char* text;
    } cases[] = {
        {"signed 2^53 + 1", AdEventValue::Int64(two53 + 1), K::Text, 0, "@i64@20000000000001$i64$"},
        {"signed -(2^53 + 1)", AdEventValue::Int64(-(two53 + 1)), K::Text, 0, "@i64@ffdfffffffffffff$i64$"},
        {"signed 2^53", AdEventValue::Int64(two53), K::Real, 9007199254740992.0, ""},
        {"signed 2^31", AdEventValue::Int64(int64_t(1) << 31), K::Real, 2147483648.0, ""},
        {"unsigned 2^31", AdEventValue::UInt64(uint64_t(1) << 31), K::Real, 2147483648.0, ""},
        {"unsigned 2^53 + 1", AdEventValue::UInt64((uint64_t(1) << 53) + 1), K::Text, 0,
         "@i64@20000000000001$i64$"},
        {"signed 2^31 - 1", AdEventValue::Int64((int64_t(1) << 31) - 1), K::Int, 2147483647.0, ""},
        {"signed -2^31", AdEventValue::Int64(-(int64_t(1) << 31)), K::Int, -2147483648.0, ""},
        {"int", AdEventValue::Int32(-7), K::Int, -7, ""},
        {"bool", AdEventValue::Bool(true), K::Int, 1, ""},
        {"double", AdEventValue::Real(0.25), K::Real, 0.25, ""},
        {"text", AdEventValue::Text("x"), K::Text, 0, "x"},
        {"other object", AdEventValue::Other("<Thing: 0x1>"), K::Text, 0, "<Thing: 0x1>"},
        {"dictionary",
         AdEventValue::Dictionary({{"a/b", AdEventValue::Int32(1)}, {"c", AdEventValue::Text("q\"")}}),
         K::Text, 0, "{\"a\\/b\":1,\"c\":\"q\\\"\"}"},
        {"array", AdEventValue::Array({AdEventValue::Real(1.5), AdEventValue::Bool(false)}), K::Text, 0,
         "[1.5,false]"},
        {"unwritable dictionary", AdEventValue::Dictionary({{"o", AdEventValue::Other("<Thing>")}}), K::Text,
         0, "{}"},
        {"unwritable array", AdEventValue::Array({AdEventValue::Real(NAN)}), K::Text, 0, "[]"},
    };
    for (const auto& c : cases)
    {
        const std::vector<AdEventMapEntry> entries = GoogleMobileAds_EventEntries({{"k", c.value}});
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0].key, "k");
        EXPECT_EQ(entries[0].kind, c.kind) << c.name;
        // Only the member that belongs to the kind is compared; the other column of the row is
        // just a filler.
        if (c.kind == K::Text)
        {
            EXPECT_EQ(entries[0].text, c.text) << c.name;
        }
        else
        {
            EXPECT_EQ(entries[0].number, c.number) << c.name;
        }
    }
    // Both unwritable rows use the key "k", so the message names the entry that was replaced by an
    // empty container.
    EXPECT_TRUE(m_log.Contains("JSON serialization failed for key 'k' with error: "));

    // A post without a dictionary holds only "type".
    m_ads->sendAsyncEvent("AdMob_Test", nullptr);
    EXPECT_TRUE(PostedEvents::List().empty()) << "posted at the main queue's turn";
    Drain();
    ASSERT_EQ(PostedEvents::List().size(), 1u);
    const PostedEvent& e = PostedEvents::List()[0];
    EXPECT_EQ(e.kind, 70);
    EXPECT_EQ(e.strings, (std::map<std::string, std::string>{{"type", "AdMob_Test"}}));
    EXPECT_TRUE(e.reals.empty());
}

// Whether an ad reports its revenue is settled around its loading and stays with that ad.
// Switching the setting later changes neither an ad that has it nor one that lacks it.
TEST_F(GoogleMobileAds, PaidEventsOnlyForAdsLoadedWhileTheyAreOn)
{
    Initialize();
    // Both ads wait in the queue together, and the default capacity of 1 would refuse the second
    // load.
    m_ads->Admob_Interstitial_Max_Instances(2);
    // The switch turns on at 0.5 itself, while 0.49 turns it off. The consent and targeting
    // switches differ: there 0.5 still means off.
    m_ads->AdMob_Events_OnPaidEvent(0.5);
    m_ads->AdMob_Interstitial_Set_AdUnit("paid");
    EXPECT_EQ(m_ads->AdMob_Interstitial_Load(), 0);
    Frame();
    m_ads->AdMob_Events_OnPaidEvent(0.49);
    m_ads->AdMob_Interstitial_Set_AdUnit("unpaid");
    EXPECT_EQ(m_ads->AdMob_Interstitial_Load(), 0);
    Frame();
    m_ads->AdMob_Events_OnPaidEvent(1); // too late for both
    // Shows come out in load order, "paid" and then "unpaid". Two frames take each ad through its
    // presentation and its dismissal before the next one is shown.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(m_ads->AdMob_Interstitial_Show(), 0);
        Frame(2);
    }
    const std::vector<PostedEvent> paid = Events("AdMob_OnPaidEvent");
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].strings.at("unit_id"), "paid");
    EXPECT_EQ(paid[0].strings.at("ad_type"), "Interstitial");
    EXPECT_EQ(paid[0].strings.at("currency_code"), "USD");
    EXPECT_EQ(paid[0].strings.at("mediation_adapter_class_name"), "LocalAdNetworkAdapter");
    EXPECT_EQ(paid[0].reals.at("micros"), 0);
    EXPECT_EQ(paid[0].reals.at("precision"), 0);
    EXPECT_EQ(paid[0].strings.count("ad_source_id"), 0u) << "absent values leave their keys out";
}

// ---- the queued kinds --------------------------------------------------------------------------

namespace
{
using AdsQF = GoogleMobileAdsQF;
// One row per full-screen kind, holding pointers to the member functions, so that a single test
// body can drive all three kinds through calls such as (ads.*k.load)(). The prefix is completed
// with an event name, for example "AdMob_Interstitial_" + "OnLoaded".
struct QueuedKindRow
{
    const char* name;
    void (AdsQF::*setAdUnit)(std::string);
    void (AdsQF::*maxInstances)(double);
    void (AdsQF::*freeInstances)(double);
    double (AdsQF::*load)();
    double (AdsQF::*show)();
    double (AdsQF::*count)();
    double (AdsQF::*isLoaded)();
    std::string prefix;
    const char* rewardEvent; // null: no reward
};
// load, show, count and isLoaded share one type, as do maxInstances and freeInstances, so entries
// in the wrong order would still compile. Keep each row in the order of the struct. The two
// "Admob_" spellings are the real method names, so the names cannot be built from the prefix.
const QueuedKindRow kQueuedKinds[] = {
    {"interstitial", &AdsQF::AdMob_Interstitial_Set_AdUnit, &AdsQF::Admob_Interstitial_Max_Instances,
     &AdsQF::Admob_Interstitial_Free_Loaded_Instances, &AdsQF::AdMob_Interstitial_Load,
     &AdsQF::AdMob_Interstitial_Show, &AdsQF::AdMob_Interstitial_Instances_Count,
     &AdsQF::AdMob_Interstitial_IsLoaded, "AdMob_Interstitial_", nullptr},
    {"rewarded", &AdsQF::AdMob_RewardedVideo_Set_AdUnit, &AdsQF::AdMob_RewardedVideo_Max_Instances,
     &AdsQF::AdMob_RewardedVideo_Free_Loaded_Instances, &AdsQF::AdMob_RewardedVideo_Load,
     &AdsQF::AdMob_RewardedVideo_Show, &AdsQF::AdMob_RewardedVideo_Instances_Count,
     &AdsQF::AdMob_RewardedVideo_IsLoaded, "AdMob_RewardedVideo_", "AdMob_RewardedVideo_OnReward"},
    {"rewarded interstitial", &AdsQF::AdMob_RewardedInterstitial_Set_AdUnit,
     &AdsQF::AdMob_RewardedInterstitial_Max_Instances,
     &AdsQF::AdMob_RewardedInterstitial_Free_Loaded_Instances, &AdsQF::AdMob_RewardedInterstitial_Load,
     &AdsQF::AdMob_RewardedInterstitial_Show, &AdsQF::AdMob_RewardedInterstitial_Instances_Count,
     &AdsQF::AdMob_RewardedInterstitial_IsLoaded, "AdMob_RewardedInterstitial_",
     "AdMob_RewardedInterstitial_OnReward"},
};
} // namespace

// The capacity is checked twice: when a load is asked for, against the ads already queued, and
// again when an ad arrives. The second check is needed because loads under way are not counted by
// the first.
TEST_F(GoogleMobileAds, QueuedKindsKeepToTheirCapacity)
{
    for (const QueuedKindRow& k : kQueuedKinds)
    {
        SCOPED_TRACE(k.name);
        // A new object for each kind begins with an empty queue, the default capacity of 1 and no
        // ad unit.
        GoogleMobileAdsQF ads;
        ads.AdMob_Initialize();
        Frame();
        // Drops the start-up event, so that later checks see only what the ads post.
        PostedEvents::Clear();
        (ads.*k.setAdUnit)("");
        // An empty unit id is refused with -2 before any request is made.
        EXPECT_EQ((ads.*k.load)(), -2);
        (ads.*k.setAdUnit)("unit");

        // Capacity 1 with one ad queued refuses the next load.
        EXPECT_EQ((ads.*k.load)(), 0);
        Frame();
        EXPECT_EQ((ads.*k.count)(), 1);
        EXPECT_EQ((ads.*k.isLoaded)(), 1);
        m_log.Clear();
        EXPECT_EQ((ads.*k.load)(), -3);
        EXPECT_TRUE(m_log.Contains(":: Maximum number of loaded ads reached."));

        // Capacity 2, emptied: three loads in a row all start; the third ad to arrive is dropped.
        (ads.*k.maxInstances)(2);
        (ads.*k.freeInstances)(-1);
        // Freeing is queued too, so the count drops only after this. A negative number frees the
        // whole queue.
        Drain();
        EXPECT_EQ((ads.*k.count)(), 0);
        PostedEvents::Clear();
        m_log.Clear();
        // No frame runs between these calls, so each finds 0 queued ads against a capacity of 2
        // and is accepted. The limit takes effect at arrival, where the third ad finds 2 and is
        // dropped.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((ads.*k.load)(), 0);
        Frame();
        EXPECT_EQ((ads.*k.count)(), 2);
        EXPECT_EQ(Events(k.prefix + "OnLoaded").size(), 2u);
        EXPECT_EQ(PostedEvents::List().size(), 2u) << "the dropped ad posts nothing";
        // The "_block_invoke" part marks the message as written by the load's completion, in
        // contrast to the refusal above, which the method itself logs.
        EXPECT_TRUE(m_log.Contains("_Load]_block_invoke :: Maximum number of loaded ads reached."));

        // Max 0 frees every queued ad and refuses later loads.
        (ads.*k.maxInstances)(0);
        EXPECT_EQ((ads.*k.count)(), 2) << "freed at the main queue's turn";
        Drain();
        EXPECT_EQ((ads.*k.count)(), 0);
        // A capacity of 0 refuses even with an empty queue, as does the negative one below.
        EXPECT_EQ((ads.*k.load)(), -3);
        (ads.*k.maxInstances)(-1);
        EXPECT_EQ((ads.*k.load)(), -3);
    }
}

// The queue is first in, first out for freeing and for showing. Of "first", "second" and "third",
// freeing one removes "first", and the next show presents "second".
TEST_F(GoogleMobileAds, QueuedKindsFreeTheOldestAndShowInOrder)
{
    for (const QueuedKindRow& k : kQueuedKinds)
    {
        SCOPED_TRACE(k.name);
        GoogleMobileAdsQF ads;
        ads.AdMob_Initialize();
        Frame();
        (ads.*k.maxInstances)(3);
        for (const char* unit : {"first", "second", "third"})
        {
            (ads.*k.setAdUnit)(unit);
            EXPECT_EQ((ads.*k.load)(), 0);
            Frame();
        }
        (ads.*k.freeInstances)(1.7);
        Drain();
        EXPECT_EQ((ads.*k.count)(), 2);

        PostedEvents::Clear();
        m_log.Clear();
        EXPECT_EQ((ads.*k.show)(), 0);
        // The flag goes up within the call, before any frame has presented the ad.
        EXPECT_TRUE(ads.isShowingAd);
        EXPECT_EQ((ads.*k.count)(), 1) << "taken out at once";
        Frame(2);
        // The reward, for the kinds that have one, comes after the ad is shown and before it is
        // dismissed. The interstitial row has no reward event and expects just the other two.
        std::vector<std::string> expected = {k.prefix + "OnFullyShown"};
        if (k.rewardEvent != nullptr) expected.push_back(k.rewardEvent);
        expected.push_back(k.prefix + "OnDismissed");
        EXPECT_EQ(Types(), expected);
        // The unit id set last was "third". The events must carry the id the ad was loaded with,
        // not the current one.
        for (const PostedEvent& e : PostedEvents::List())
            EXPECT_EQ(e.strings.at("unit_id"), "second");
        if (k.rewardEvent != nullptr)
        {
            const PostedEvent reward = Events(k.rewardEvent).at(0);
            EXPECT_EQ(reward.reals.at("reward_amount"), 1);
            EXPECT_EQ(reward.strings.at("reward_type"), "reward");
        }

        (ads.*k.freeInstances)(-1);
        Drain();
        PostedEvents::Clear();
        // The queue was emptied just above, so the call returns -4 and presents nothing.
        EXPECT_EQ((ads.*k.show)(), -4);
        EXPECT_FALSE(m_log.Contains("_Show]")) << "an empty queue logs nothing";
        Frame(2);
        EXPECT_TRUE(Types().empty());
    }
}

// The local services fail by unit id: "fail-load" never arrives, while "fail-show" loads normally
// and fails when presented.
TEST_F(GoogleMobileAds, QueuedKindsReportLoadAndShowFailures)
{
    LocalServices_SetOverride("AdsErrorCode", "2");
    LocalServices_SetOverride("AdsErrorMessage", "Network error");
    for (const QueuedKindRow& k : kQueuedKinds)
    {
        SCOPED_TRACE(k.name);
        GoogleMobileAdsQF ads;
        ads.AdMob_Initialize();
        Frame();
        PostedEvents::Clear();
        (ads.*k.setAdUnit)("fail-load");
        // 0 says only that the request went out. The failure arrives later as an event.
        EXPECT_EQ((ads.*k.load)(), 0);
        Frame();
        ASSERT_EQ(Types(), std::vector<std::string>{k.prefix + "OnLoadFailed"});
        // A copy, since the list it comes from is cleared further down.
        const PostedEvent failed = PostedEvents::List()[0];
        EXPECT_EQ(failed.strings.at("unit_id"), "fail-load");
        EXPECT_EQ(failed.reals.at("errorCode"), 2);
        EXPECT_EQ(failed.strings.at("errorMessage"), "Network error");

        PostedEvents::Clear();
        (ads.*k.setAdUnit)("fail-show");
        (ads.*k.load)();
        Frame();
        EXPECT_EQ((ads.*k.show)(), 0);
        Frame();
        // OnLoaded also shows that the failed load took no place in the queue: with the default
        // capacity of 1, an ad left there would have refused this load.
        EXPECT_EQ(Types(), (std::vector<std::string>{k.prefix + "OnLoaded", k.prefix + "OnShowFailed"}));
        EXPECT_FALSE(ads.isShowingAd) << "a failed presentation clears the flag";
    }
}

TEST_F(GoogleMobileAds, LocalServiceTimingAndFailuresFollowTheSettings)
{
    // The load ends on the third frame, so two frames show nothing and one more brings OnLoaded.
    LocalServices_SetOverride("AdsLoadFrames", "3");
    // The ad stays up for two frames. OnFullyShown is posted within them, and the reward and the
    // dismissal follow on the third.
    LocalServices_SetOverride("AdsShowFrames", "2");
    LocalServices_SetOverride("AdsRewardAmount", "5");
    LocalServices_SetOverride("AdsRewardType", "coins");
    Initialize();
    m_ads->AdMob_RewardedVideo_Set_AdUnit("r");
    m_ads->AdMob_RewardedVideo_Load();
    Frame(2);
    EXPECT_TRUE(Types().empty());
    Frame();
    EXPECT_EQ(Types(), std::vector<std::string>{"AdMob_RewardedVideo_OnLoaded"});
    PostedEvents::Clear();
    m_ads->AdMob_RewardedVideo_Show();
    Frame(2);
    EXPECT_EQ(Types(), std::vector<std::string>{"AdMob_RewardedVideo_OnFullyShown"});
    Frame();
    EXPECT_EQ(Types(),
              (std::vector<std::string>{"AdMob_RewardedVideo_OnFullyShown", "AdMob_RewardedVideo_OnReward",
                                        "AdMob_RewardedVideo_OnDismissed"}));
    const PostedEvent reward = Events("AdMob_RewardedVideo_OnReward").at(0);
    EXPECT_EQ(reward.reals.at("reward_amount"), 5);
    EXPECT_EQ(reward.strings.at("reward_type"), "coins");

    // Failures by setting, whatever the unit id.
    LocalServices_SetOverride("AdsLoadFrames", "1");
    LocalServices_SetOverride("AdsFail", "load");
    PostedEvents::Clear();
    // The shown ad has already left the queue, so the default capacity of 1 accepts this load.
    m_ads->AdMob_RewardedVideo_Load();
    m_ads->AdMob_AppOpenAd_Set_AdUnit("open");
    m_ads->AdMob_AppOpenAd_Load();
    Frame();
    // The two failures are posted in the order in which the loads were asked for.
    EXPECT_EQ(Types(),
              (std::vector<std::string>{"AdMob_RewardedVideo_OnLoadFailed", "AdMob_AppOpenAd_OnLoadFailed"}));
    EXPECT_EQ(PostedEvents::List()[1].strings.at("unit_id"), "open");
}

// Each request takes the verification data as it stands at the call. No frame runs after start-up,
// so the test reads the recorded requests and not the ads that would arrive.
TEST_F(GoogleMobileAds, ServerSideVerificationGoesWithRewardedRequestsOnly)
{
    Initialize();
    // An empty user id is left out of the request altogether: the expected extras have
    // "customData" and no "userId" key.
    EXPECT_EQ(m_ads->AdMob_ServerSideVerification_Set("", "data"), 0);
    m_ads->AdMob_Interstitial_Set_AdUnit("i");
    m_ads->AdMob_RewardedVideo_Set_AdUnit("r");
    m_ads->AdMob_RewardedInterstitial_Set_AdUnit("ri");
    m_ads->AdMob_Interstitial_Load();
    m_ads->AdMob_RewardedVideo_Load();
    m_ads->AdMob_RewardedInterstitial_Load();
    EXPECT_EQ(m_ads->AdMob_ServerSideVerification_Set("user", "more"), 0);
    m_ads->AdMob_RewardedVideo_Max_Instances(2);
    m_ads->AdMob_RewardedVideo_Load();
    EXPECT_EQ(m_ads->AdMob_ServerSideVerification_Clear(), 0);
    m_ads->AdMob_RewardedInterstitial_Max_Instances(2);
    m_ads->AdMob_RewardedInterstitial_Load();
    using Extras = std::vector<std::map<std::string, std::string>>;
    // One row per load, in call order: the interstitial without extras, the two rewarded kinds
    // with "data", the rewarded ad with both values, and the rewarded interstitial after the clear
    // with none again.
    const std::vector<Extras> expected = {
        {},
        {{{"customData", "data"}}},
        {{{"customData", "data"}}},
        {{{"customData", "more"}, {"userId", "user"}}},
        {},
    };
    ASSERT_EQ(Sdk().Loads().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(Sdk().Loads()[i].request.extras, expected[i]) << i;
        EXPECT_EQ(Sdk().Loads()[i].request.requestAgent, "qfext-admob-") << "no AdMob package: no version";
    }
}

// ---- app-open ads ------------------------------------------------------------------------------

TEST_F(GoogleMobileAds, AppOpenAdExpiresWithAgeAndOrientation)
{
    // Taller than wide, so the ad is loaded in portrait. Swapping the two numbers further down
    // turns the view to landscape.
    ViewSize(300, 600);
    Initialize();
    m_ads->AdMob_AppOpenAd_Set_AdUnit("open");
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_Load(), 0);
    Frame();
    EXPECT_EQ(Types(), std::vector<std::string>{"AdMob_AppOpenAd_OnLoaded"});
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_IsLoaded(), 1);

    // A load while the ad is valid asks for nothing.
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_Load(), 0);
    // The second load returned 0 as well, so the result does not tell a new request from a skipped
    // one. The request count does.
    EXPECT_EQ(Sdk().Loads().size(), 1u);

    // Four hours, to the microsecond.
    m_clock.Advance(int64_t(4) * 3600 * 1000000 - 1);
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_IsLoaded(), 1);
    m_clock.Advance(1);
    m_log.Clear();
    // An expired ad, a turned view and a missing ad all give -4. Only the log line tells the three
    // apart, so it is cleared before each case.
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_Show(), -4);
    EXPECT_TRUE(m_log.Contains(
        "-[GoogleMobileAdsQF AdMob_AppOpenAd_Show] :: The loaded app open ad expired, reloading..."));

    // Loaded in portrait, invalid in landscape.
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_Load(), 0);
    Frame();
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_IsLoaded(), 1);
    ViewSize(600, 300);
    m_log.Clear();
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_Show(), -4);
    EXPECT_TRUE(m_log.Contains("-[GoogleMobileAdsQF AdMob_AppOpenAd_Show] :: The loaded app open ad has "
                               "incorrect orientation, reloading..."));
    // None of the refused shows may leave the flag set, or the next resume would be taken for the
    // end of an ad.
    EXPECT_FALSE(m_ads->isShowingAd);

    m_ads->appOpenAd = nullptr;
    m_log.Clear();
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_Show(), -4);
    EXPECT_TRUE(
        m_log.Contains("-[GoogleMobileAdsQF AdMob_AppOpenAd_Show] :: There is no app open ad loaded."));
}

// Dismissing a full-screen ad also brings a resume. The flag stays set through the dismissal so
// that this resume is spent on clearing it, and only a resume that finds it clear may show the
// app-open ad.
TEST_F(GoogleMobileAds, AutomaticAppOpenAdsWaitOutAnotherAdsResume)
{
    ViewSize(300, 600);
    Initialize();
    m_ads->AdMob_AppOpenAd_Set_AdUnit("open");
    m_ads->AdMob_Interstitial_Set_AdUnit("inter");
    m_ads->onResume(); // automatic mode off: only the flag
    EXPECT_TRUE(Sdk().Loads().empty());
    // The argument is not an off switch: 0 enables the mode too. Enabling also starts a load, as
    // the ad is there after the next frame without a call to AdMob_AppOpenAd_Load.
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_Enable(0), 0);
    EXPECT_EQ(m_ads->AdMob_AppOpenAd_IsEnabled(), 1);
    EXPECT_EQ(m_ads->AdMob_Interstitial_Load(), 0);
    Frame();
    ASSERT_EQ(m_ads->AdMob_AppOpenAd_IsLoaded(), 1);

    // An interstitial is shown and dismissed (the application resigned meanwhile).
    EXPECT_EQ(m_ads->AdMob_Interstitial_Show(), 0);
    Frame(2);
    EXPECT_TRUE(m_ads->isShowingAd) << "dismissal keeps the flag";
    PostedEvents::Clear();

    // The next resume is the end of that ad: no app-open ad, the flag cleared.
    m_ads->onResume();
    EXPECT_FALSE(m_ads->isShowingAd);
    Frame(2);
    EXPECT_TRUE(Events("AdMob_AppOpenAd_OnFullyShown").empty());

    // The one after shows the app-open ad; its dismissal loads the next.
    m_ads->onResume();
    Frame();
    // While it is presented, the ad is still the one held by the class; the dismissal is what
    // clears it.
    EXPECT_EQ(Sdk().Presented(), m_ads->appOpenAd);
    Frame();
    EXPECT_EQ(Types(),
              (std::vector<std::string>{"AdMob_AppOpenAd_OnFullyShown", "AdMob_AppOpenAd_OnDismissed"}));
    EXPECT_EQ(m_ads->appOpenAd, nullptr);
    Frame();
    EXPECT_EQ(Events("AdMob_AppOpenAd_OnLoaded").size(), 1u);
    // One interstitial and two app-open loads, the second of them started by the dismissal. The
    // resumes themselves asked for nothing.
    EXPECT_EQ(Sdk().Loads().size(), 3u);
}

// ---- the banner --------------------------------------------------------------------------------

TEST_F(GoogleMobileAds, BannerSizesPlacesAndAlignments)
{
    ViewSize(1000, 600);
    EXPECT_EQ(m_ads->AdMob_Banner_GetWidth(), 0) << "no banner, before start-up";
    // The start-up check comes first: no unit id is set either, yet the result is -1 and not -2.
    EXPECT_EQ(m_ads->AdMob_Banner_Create(0, 0), -1);
    Initialize();
    EXPECT_EQ(m_ads->AdMob_Banner_Create(0, 0), -2);
    m_ads->AdMob_Banner_Set_AdUnit("banner");

    // In the 1000 x 600 view, alignment 0 is left, 1 center and 2 right. A width of 728 aligned
    // right gives x = 1000 - 728 = 272, and 468 centered gives (1000 - 468) / 2 = 266. Fractions
    // of the alignment are dropped, so 2.9 means 2. A bottom value must exceed 0.5: 0.5 gives y =
    // 0, while 0.51 with a height of 50 gives 600 - 50 = 550. An unknown size still makes a
    // banner, 0 x 0.
    const struct
    {
        double kind, bottom, alignment; // alignment NAN: the create without one
        double width, height, x, y;
        const char* logged;
    } cases[] = {
        {2, 0.5, NAN, 300, 250, 350, 0, nullptr},
        {0, 0.51, 0, 320, 50, 0, 550, nullptr},
        {4, 1, 2.9, 728, 90, 272, 510, nullptr},
        {3, 0, 3, 468, 60, 266, 0, "Invalid alignment value provided. Defaulting to center alignment."},
        {7, 0, 1, 0, 0, 500, 0, "AddBanner illegal banner size type"},
        {-1, 0, 1, 0, 0, 500, 0, "AddBanner illegal banner size type"},
        {6, 1, 0, 1000, 90, 0, 510, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        m_log.Clear();
        // NaN compares unequal even to itself, so the marker has to be tested with isnan. It
        // selects the create without an alignment, which centers the banner.
        const double result = std::isnan(c.alignment)
                                  ? m_ads->AdMob_Banner_Create(c.kind, c.bottom)
                                  : m_ads->AdMob_Banner_Create_Ext(c.kind, c.bottom, c.alignment);
        // Also 0 for an unknown size or alignment, which are reported in the log alone.
        EXPECT_EQ(result, 0);
        ASSERT_NE(m_ads->bannerView, nullptr);
        EXPECT_EQ(m_ads->bannerView->Width(), c.width);
        EXPECT_EQ(m_ads->bannerView->Height(), c.height);
        // Start values that no row expects, so a coordinate that was never written fails the
        // check.
        double x = -1, y = -1;
        AdGameView_BannerOrigin(*m_ads->bannerView, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(m_log.Contains(c.logged));
        }
    }
}

TEST_F(GoogleMobileAds, BannerLifecycle)
{
    ViewSize(1125, 2436, 3); // 375 x 812 points
    Initialize();
    m_ads->AdMob_Banner_Set_AdUnit("banner");
    EXPECT_EQ(m_ads->AdMob_Banner_Create(0, 1), 0);
    // The getters answer in pixels, the banner size times the view's scale: 320 x 3 = 960, and 50
    // x 3 = 150 for the height.
    EXPECT_EQ(m_ads->AdMob_Banner_GetWidth(), 960);
    EXPECT_EQ(m_ads->AdMob_Banner_GetHeight(), 150);
    Frame();
    ASSERT_EQ(Types(), std::vector<std::string>{"AdMob_Banner_OnLoaded"});
    EXPECT_EQ(PostedEvents::List()[0].strings.at("unit_id"), "banner");
    EXPECT_EQ(m_ads->bannerView->loads, 1);

    // Hidden, then moved: it moves and stays hidden, and is not reloaded.
    EXPECT_EQ(m_ads->AdMob_Banner_Hide(), 0);
    EXPECT_EQ(m_ads->AdMob_Banner_Move(0), 0);
    EXPECT_TRUE(m_ads->bannerView->hidden);
    EXPECT_EQ(m_ads->bannerView->positionCode, 3);
    EXPECT_EQ(m_ads->bannerView->loads, 1);
    EXPECT_EQ(m_ads->AdMob_Banner_Show(), 0);
    EXPECT_FALSE(m_ads->bannerView->hidden);

    // A new create replaces the banner at once; the old one leaves the view at the main queue's turn.
    const std::shared_ptr<AdBannerView> old = m_ads->bannerView;
    EXPECT_EQ(m_ads->AdMob_Banner_Create(1, 0), 0);
    EXPECT_NE(m_ads->bannerView, old);
    EXPECT_TRUE(old->inSuperview);
    Drain();
    EXPECT_FALSE(old->inSuperview);
    // With the delegate gone, the replaced banner can no longer report to the class.
    EXPECT_EQ(old->delegate, nullptr);

    // Removed, then shown: no banner.
    EXPECT_EQ(m_ads->AdMob_Banner_Remove(), 0);
    m_log.Clear();
    EXPECT_EQ(m_ads->AdMob_Banner_Show(), -5);
    EXPECT_TRUE(m_log.Contains("-[GoogleMobileAdsQF AdMob_Banner_Show] :: There is no active banner ad."));
    EXPECT_EQ(m_ads->AdMob_Banner_Move(1), -5);
    EXPECT_EQ(m_ads->AdMob_Banner_GetWidth(), 0);
    // The removal is finished at this turn of the queue. It has to run before the frame below,
    // since only a detached banner is sure to stay silent.
    Drain();
    PostedEvents::Clear();
    Frame();
    EXPECT_TRUE(Types().empty()) << "a removed banner, once detached, reports nothing";

    // A failed banner load carries the error and no unit id; the banner stays.
    m_ads->AdMob_Banner_Set_AdUnit("fail-load");
    // Turned on before a load that fails, which shows that a failed banner reports no revenue:
    // OnLoadFailed is the only event.
    m_ads->AdMob_Events_OnPaidEvent(1);
    EXPECT_EQ(m_ads->AdMob_Banner_Create(0, 0), 0);
    Frame();
    ASSERT_EQ(Types(), std::vector<std::string>{"AdMob_Banner_OnLoadFailed"});
    EXPECT_EQ(PostedEvents::List()[0].strings.count("unit_id"), 0u);
    EXPECT_EQ(PostedEvents::List()[0].reals.at("errorCode"), 3);
    EXPECT_NE(m_ads->bannerView, nullptr);

    // With paid events on, an arriving banner reports its revenue.
    PostedEvents::Clear();
    m_ads->AdMob_Banner_Set_AdUnit("paid-banner");
    // The banner whose load failed is still held, and this create replaces it like any other.
    m_ads->AdMob_Banner_Create(0, 0);
    Frame();
    EXPECT_EQ(Types(), (std::vector<std::string>{"AdMob_Banner_OnLoaded", "AdMob_OnPaidEvent"}));
    EXPECT_EQ(Events("AdMob_OnPaidEvent").at(0).strings.at("ad_type"), "Banner");

    // Stopping drops the banner at once, without a separate call to remove it.
    m_ads->onStop();
    EXPECT_EQ(m_ads->bannerView, nullptr);
}

// ---- consent and targeting ---------------------------------------------------------------------

TEST_F(GoogleMobileAds, ConsentTypeFromTheConsentStrings)
{
    // Position n in a vendor string stands for vendor n, counted from 1. With 754 zeros ahead of
    // it, the single "1" grants vendor 755 alone. The string must outlive the table below, which
    // keeps pointers into it.
    const std::string vendorSet = std::string(754, '0') + "1";
    // Purposes are read the same way: "1100001011" grants 1, 2, 7, 9 and 10, is stopped at purpose
    // 3 and gives type 1. In the fourth row purpose 2 has no consent, but legitimate interest from
    // both the purpose and the vendor makes up for it, and the type is 2. A vendor string that
    // ends before position 755 counts as a refusal, giving type 3 even with all purposes granted.
    const struct
    {
        const char* name;
        const char* purposes;
        const char* vendors;
        const char* vendorInterests;
        const char* purposeInterests;
        double type;
        const char* logged;
    } cases[] = {
        {"all granted", "1111111111", vendorSet.c_str(), nullptr, nullptr, 2, nullptr},
        {"only purpose 1", "1000000000", vendorSet.c_str(), nullptr, nullptr, 3,
         "hasConsentOrLegitimateInterestFor: denied for purpose #2"},
        {"no 3 and 4", "1100001011", vendorSet.c_str(), nullptr, nullptr, 1,
         "hasConsentFor: denied for purpose #3"},
        {"2 by legitimate interest", "1011111111", vendorSet.c_str(), vendorSet.c_str(), "0100000000", 2,
         nullptr},
        {"short vendor strings", "1111111111", "1111", "1111", nullptr, 3, nullptr},
        {"no strings", nullptr, nullptr, nullptr, nullptr, 3, "hasConsentFor: denied for purpose #1"},
    };
    // With this status the type is worked out from the stored strings. Start-up is not needed for
    // any of the consent calls here.
    LocalServices_SetOverride("ConsentStatus", "3");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::pair<const char*, const char*> keys[] = {
            {"IABTCF_PurposeConsents", c.purposes},
            {"IABTCF_VendorConsents", c.vendors},
            {"IABTCF_VendorLegitimateInterests", c.vendorInterests},
            {"IABTCF_PurposeLegitimateInterests", c.purposeInterests}};
        // A null column has to remove its key, because the defaults keep the value written by an
        // earlier row.
        for (const auto& [key, value] : keys)
            if (value != nullptr)
                UserDefaults_SetString(key, value);
            else
                UserDefaults_Remove(key);
        m_log.Clear();
        EXPECT_EQ(m_ads->AdMob_Consent_GetType(), c.type);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(m_log.Contains(c.logged));
        }
    }
    // Required: 0, and the strings are not looked at.
    LocalServices_SetOverride("ConsentStatus", "2");
    m_log.Clear();
    EXPECT_EQ(m_ads->AdMob_Consent_GetType(), 0);
    // The last row left no strings stored, so reading them would have logged a refusal for purpose
    // 1.
    EXPECT_FALSE(m_log.Contains("denied"));
    EXPECT_EQ(m_ads->AdMob_Consent_GetStatus(), 2);
}

TEST_F(GoogleMobileAds, ConsentFlowWritesTheChosenStrings)
{
    EXPECT_EQ(m_ads->AdMob_Consent_GetStatus(), 1) << "not required unless set";
    EXPECT_EQ(m_ads->AdMob_Consent_IsFormAvailable(), 0);

    // Debug settings for every mode but exactly 3.
    const struct
    {
        double mode;
        bool debug;
        int32_t geography;
    } modes[] = {{3, false, 0}, {1, true, 1}, {2.7, true, 2}, {3.5, true, 3}};
    for (const auto& m : modes)
        m_ads->AdMob_Consent_RequestInfoUpdate(m.mode);
    ASSERT_EQ(ConsentSdk().Updates().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const ConsentRequestParameters& p = ConsentSdk().Updates()[i];
        EXPECT_EQ(p.hasDebugSettings, modes[i].debug) << modes[i].mode;
        // Without debug settings the geography and the device list have no meaning, so they are
        // not compared.
        if (!modes[i].debug) continue;
        EXPECT_EQ(p.debugSettings.geography, modes[i].geography) << modes[i].mode;
        EXPECT_EQ(p.debugSettings.testDeviceIdentifiers, std::vector<std::string>{LocalAds_DeviceUuid()});
    }
    Frame();
    EXPECT_EQ(Events("AdMob_Consent_OnRequestInfoUpdated").size(), 4u);

    // No form loaded: showing does nothing.
    PostedEvents::Clear();
    m_ads->AdMob_Consent_Show();
    Frame(2);
    EXPECT_TRUE(Types().empty());

    // Not required: the form cannot load.
    m_ads->AdMob_Consent_Load();
    Frame();
    EXPECT_EQ(Types(), std::vector<std::string>{"AdMob_Consent_OnLoadFailed"});

    // Required, which is what makes a form available and lets the load succeed that failed just
    // before.
    LocalServices_SetOverride("ConsentStatus", "2");
    LocalServices_SetOverride("ConsentChoice", "basic");
    EXPECT_EQ(m_ads->AdMob_Consent_IsFormAvailable(), 1);
    PostedEvents::Clear();
    m_ads->AdMob_Consent_Load();
    Frame();
    m_ads->AdMob_Consent_Show();
    Frame();
    EXPECT_EQ(Types(), (std::vector<std::string>{"AdMob_Consent_OnLoaded", "AdMob_Consent_OnShown"}));
    // The one string is "type". An error would have added its message here.
    EXPECT_EQ(PostedEvents::List()[1].strings.size(), 1u) << "no error keys";
    // Finishing the form moved the status from the 2 set above to 3, and the type now comes from
    // the strings the form stored.
    EXPECT_EQ(m_ads->AdMob_Consent_GetStatus(), 3);
    EXPECT_EQ(m_ads->AdMob_Consent_GetType(), 1);
    // Read from the save file itself, which shows that the choice was written out and not just
    // kept in memory. It is the same purpose string that gives type 1 in the table of the test
    // above.
    const std::string saved = SaveArea::Contents(m_save.SavePath("userdefaults.ini"));
    EXPECT_NE(saved.find("IABTCF_PurposeConsents=\"1100001011\""), std::string::npos) << saved;

    // A form that fails to show reports the error.
    LocalServices_SetOverride("AdsFail", "consent_show");
    PostedEvents::Clear();
    // No new load is needed: the form loaded earlier is still held, otherwise the call would post
    // nothing. The failure arrives under the same OnShown event, told apart by its error keys.
    m_ads->AdMob_Consent_Show();
    Frame();
    ASSERT_EQ(Types(), std::vector<std::string>{"AdMob_Consent_OnShown"});
    EXPECT_EQ(PostedEvents::List()[0].reals.at("errorCode"), 3);
    EXPECT_EQ(PostedEvents::List()[0].strings.count("errorMessage"), 1u);

    m_ads->AdMob_Consent_Reset();
    // A reset takes back the choice: consent is required again, so the type is 0.
    EXPECT_EQ(m_ads->AdMob_Consent_GetStatus(), 2);
    EXPECT_EQ(m_ads->AdMob_Consent_GetType(), 0);
}

// Rating, COPPA and age are settings for before start-up and are refused with -6 afterwards. The
// RDP mark may change at any time and goes onto the requests made from then on, banners included.
TEST_F(GoogleMobileAds, TargetingAndRdpMarkLaterRequests)
{
    // The fraction is dropped, so 1.9 selects the rating at 1, "PG".
    EXPECT_EQ(m_ads->AdMob_Targeting_MaxAdContentRating(1.9), 0);
    EXPECT_EQ(Sdk().Configuration().maxAdContentRating, "PG");
    // A value outside the known ratings still returns 0 but leaves the earlier rating in place.
    EXPECT_EQ(m_ads->AdMob_Targeting_MaxAdContentRating(4), 0);
    EXPECT_EQ(Sdk().Configuration().maxAdContentRating, "PG");
    // These switches need more than 0.5. COPPA at 0.5 stays off, the age mark at 0.51 goes on, and
    // RDP at 0.5 adds no extras, as the first request below shows.
    EXPECT_EQ(m_ads->AdMob_Targeting_COPPA(0.5), 0);
    EXPECT_EQ(m_ads->AdMob_Targeting_UnderAge(0.51), 0);
    m_ads->AdMob_Consent_Set_RDP(0.5);
    Initialize();
    m_ads->AdMob_Interstitial_Set_AdUnit("i");
    m_ads->AdMob_Interstitial_Load();
    ASSERT_EQ(Sdk().Loads().size(), 1u);
    EXPECT_FALSE(Sdk().Loads()[0].request.childDirected);
    EXPECT_TRUE(Sdk().Loads()[0].request.underAgeOfConsent);
    EXPECT_EQ(Sdk().Loads()[0].request.maxAdContentRating, "PG");
    EXPECT_TRUE(Sdk().Loads()[0].request.extras.empty());

    m_log.Clear();
    EXPECT_EQ(m_ads->AdMob_Targeting_MaxAdContentRating(0), -6);
    EXPECT_EQ(m_ads->AdMob_Targeting_COPPA(1), -6);
    EXPECT_TRUE(m_log.Contains(
        "-[GoogleMobileAdsQF AdMob_Targeting_COPPA:] :: Method cannot be called after initialization."));
    // The refused call must not have touched the setting.
    EXPECT_EQ(Sdk().Configuration().maxAdContentRating, "PG");

    m_ads->AdMob_Consent_Set_RDP(1);
    m_ads->Admob_Interstitial_Max_Instances(2);
    m_ads->AdMob_Interstitial_Load();
    m_ads->AdMob_Banner_Set_AdUnit("b");
    m_ads->AdMob_Banner_Create(0, 0);
    using Extras = std::vector<std::map<std::string, std::string>>;
    // Only the newest request carries the mark; the first one was recorded without extras before
    // the switch.
    EXPECT_EQ(Sdk().Loads().back().request.extras, (Extras{{{"rdp", "1"}}}));
    EXPECT_EQ(m_ads->bannerView->lastRequest.extras, (Extras{{{"rdp", "1"}}}));

    // A fresh class: COPPA over the threshold marks requests child-directed.
    GoogleMobileAdsQF other;
    EXPECT_EQ(other.AdMob_Targeting_COPPA(0.51), 0);
    EXPECT_TRUE(other.Ads().NewRequest().childDirected);
}
