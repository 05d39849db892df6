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
bool hasConsentFor(const std::vector<int32_t>& purposes, const std::optional<std::string>& purposeConsents,
                   bool vendorConsent);
bool hasConsentOrLegitimateInterestFor(const std::vector<int32_t>& purposes,
                                       const std::optional<std::string>& purposeConsents,
                                       const std::optional<std::string>& purposeLegitimateInterests,
                                       bool vendorConsent, bool vendorLegitimateInterest);
// From the consent strings in the user defaults.
bool adsAllowedByConsent();
bool personalisedAdsAllowedByConsent();
