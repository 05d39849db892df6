// The consent strings (the Transparency and Consent Framework's purpose and vendor flags) that the
// consent service leaves in the user defaults, and what they allow: ads, personalised ads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The consent strings' flags: character i - 1 of the text is "1" (none, i below 1 and a text
// shorter than i are not set).
bool tcfFlagIsSet(const std::optional<std::string>& flags, int32_t i);
// Every purpose of the list consented (the first refusal is logged), then the vendor's consent.
bool hasConsentFor(const std::vector<int32_t>& purposes, const std::optional<std::string>& purposeConsents,
                   bool vendorConsent);
// Every purpose of the list allowed by legitimate interest (with the vendor's) or by consent (with
// the vendor's); the first that is not is logged. True for an empty list.
bool hasConsentOrLegitimateInterestFor(const std::vector<int32_t>& purposes,
                                       const std::optional<std::string>& purposeConsents,
                                       const std::optional<std::string>& purposeLegitimateInterests,
                                       bool vendorConsent, bool vendorLegitimateInterest);
// From the consent strings in the user defaults (missing ones set no flag): the basic purpose (1),
// or the personalised ones (1, 3, 4), then purposes 2, 7, 9 and 10 for the ad vendor (755).
bool adsAllowedByConsent();
bool personalisedAdsAllowedByConsent();
