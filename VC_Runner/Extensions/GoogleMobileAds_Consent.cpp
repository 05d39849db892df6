/*
 * Decides from four flag strings in the user defaults whether ads, and personalised ads, are
 * allowed. Both public answers run the same shared test and differ only in the purposes that need
 * outright consent. The strings are read afresh on each call and nothing is cached, so a changed
 * default shows in the next answer. With no strings stored, both answers are false.
 */
#include "Extensions/GoogleMobileAds_Consent.h"

#include "App/OS_Log.h"
#include "Extensions/UserDefaults.h"

namespace
{
// Flags count from 1, so this is the character at index 754; a vendor string of fewer than 755
// characters counts as a refusal.
constexpr int32_t kAdsVendorId = 755;

std::optional<std::string> AdsUserDefault(const char* key)
{
    std::string value;
    if (!UserDefaults_GetString(key, &value)) return std::nullopt;
    return value;
}

// The consent tests shared by the two "allowed" answers; `purposes` is the consent list.
bool AdsAllowedByConsentFor(const std::vector<int32_t>& purposes)
{
    const std::optional<std::string> purposeConsents = AdsUserDefault("IABTCF_PurposeConsents");
    const std::optional<std::string> vendorConsents = AdsUserDefault("IABTCF_VendorConsents");
    const std::optional<std::string> vendorInterests = AdsUserDefault("IABTCF_VendorLegitimateInterests");
    const std::optional<std::string> purposeInterests = AdsUserDefault("IABTCF_PurposeLegitimateInterests");
    const bool vendorConsent = tcfFlagIsSet(vendorConsents, kAdsVendorId);
    const bool vendorInterest = tcfFlagIsSet(vendorInterests, kAdsVendorId);
    // A failed first test skips the second, so one call logs at most one refused purpose.
    return hasConsentFor(purposes, purposeConsents, vendorConsent) &&
           hasConsentOrLegitimateInterestFor({2, 7, 9, 10}, purposeConsents, purposeInterests, vendorConsent,
                                             vendorInterest);
}
} // namespace

// ---- consent strings ---------------------------------------------------------------------------

bool tcfFlagIsSet(const std::optional<std::string>& flags, int32_t i)
{
    // Presence is tested before the dereference and i > 0 before the unsigned cast. With "101", i
    // = 3 reads index 2 and is set, while i = 4 fails on the length.
    return flags.has_value() && i > 0 && flags->size() >= static_cast<size_t>(i) &&
           (*flags)[static_cast<size_t>(i) - 1] == '1';
}

bool hasConsentFor(const std::vector<int32_t>& purposes, const std::optional<std::string>& purposeConsents,
                   bool vendorConsent)
{
    for (const int32_t purpose : purposes)
        if (!tcfFlagIsSet(purposeConsents, purpose))
        {
            OS_LogFormat("hasConsentFor: denied for purpose #%d", purpose);
            return false;
        }
    // The vendor's flag comes last and its refusal returns false without a log line.
    return vendorConsent;
}

bool hasConsentOrLegitimateInterestFor(const std::vector<int32_t>& purposes,
                                       const std::optional<std::string>& purposeConsents,
                                       const std::optional<std::string>& purposeLegitimateInterests,
                                       bool vendorConsent, bool vendorLegitimateInterest)
{
    for (const int32_t purpose : purposes)
    {
        // The two bases do not mix: a purpose's legitimate interest counts only with the vendor's
        // legitimate interest, and its consent only with the vendor's consent. Different purposes
        // of the list may pass on different bases.
        const bool passes = (tcfFlagIsSet(purposeLegitimateInterests, purpose) && vendorLegitimateInterest) ||
                            (tcfFlagIsSet(purposeConsents, purpose) && vendorConsent);
        if (!passes)
        {
            OS_LogFormat("hasConsentOrLegitimateInterestFor: denied for purpose #%d", purpose);
            return false;
        }
    }
    return true;
}

bool adsAllowedByConsent()
{
    return AdsAllowedByConsentFor({1});
}

bool personalisedAdsAllowedByConsent()
{
    return AdsAllowedByConsentFor({1, 3, 4});
}
