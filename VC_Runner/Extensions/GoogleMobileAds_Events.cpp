/*
 * Turns the typed values of an event's dictionary into the flat entries of its map. The factories
 * build the values, each filling the fields that go with its type code, and the conversion then
 * walks the dictionary in order and makes one entry per key. Nested dictionaries and arrays
 * collapse into one JSON text, written by a recursive serialiser; direct numbers become an
 * integer, a real or a marked text, whichever keeps their value. A value that cannot be serialised
 * costs only its own key's content, not the event.
 */
#include "Extensions/GoogleMobileAds_Events.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "App/OS_Log.h"

namespace
{
// Up to 2^53 a double holds every integer exactly; above it neighbouring integers start to share
// one value.
constexpr double kAdsTwoTo53 = 9007199254740992.0;

// ---- JSON text of dictionaries and arrays, as the platform's serialiser writes it: compact, "/"
// escaped, integers as integers. False for what it cannot write (other objects, NaN, infinities).
bool AppendAdsJson(const AdEventValue& value, std::string& out, std::string& error);

void AppendAdsJsonString(const std::string& text, std::string& out)
{
    out += '"';
    // Read as unsigned so that the bytes of non-ASCII UTF-8 text (0x80 and up) are not negative:
    // they would otherwise pass the test below 0x20 and be escaped one by one. They are copied
    // unchanged.
    for (const unsigned char c : text)
    {
        switch (c)
        {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += "\\/";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20)
                {
                    char escaped[8];
                    std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
                    out += escaped;
                }
                else
                    out += static_cast<char>(c);
        }
    }
    out += '"';
}

// The type code picks the field to read, so integers are written with all their digits, even
// beyond 2^53, and never pass through a double. On false nothing has been added to the output.
bool AppendAdsJsonNumber(const AdEventValue& value, std::string& out, std::string& error)
{
    char buffer[64];
    switch (value.typeCode)
    {
        case 'B':
            out += value.signedValue != 0 ? "true" : "false";
            return true;
        case 'Q':
            out += std::to_string(value.unsignedValue);
            return true;
        case 'c':
        case 'C':
        case 'i':
        case 's':
        case 'I':
        case 'S':
        case 'q':
            out += std::to_string(value.signedValue);
            return true;
        default:
            break;
    }
    // Only the floating codes, and codes not listed above, get here. JSON has no form for NaN or
    // the infinities, so these fail the whole text.
    if (!std::isfinite(value.real))
    {
        error = "Invalid number value (" + std::string(std::isnan(value.real) ? "NaN" : "infinite") +
                ") in JSON write";
        return false;
    }
    // Gives the shortest text that reads back as the same double, whatever the locale: 0.1 stays
    // "0.1" and 2.0 becomes "2". The longest such text is well under 64 characters, so the
    // result's error code needs no test.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value.real);
    out.append(buffer, result.ptr);
    return true;
}

// Recurses through members and items and stops at the first value it cannot write. On false the
// output keeps the part written so far, without its closing brackets, so the caller has to discard
// it.
bool AppendAdsJson(const AdEventValue& value, std::string& out, std::string& error)
{
    switch (value.kind)
    {
        case AdEventValue::Kind::Text:
            AppendAdsJsonString(value.text, out);
            return true;
        case AdEventValue::Kind::Number:
            return AppendAdsJsonNumber(value, out, error);
        case AdEventValue::Kind::Dictionary:
            out += '{';
            for (size_t i = 0; i < value.members.size(); ++i)
            {
                if (i > 0) out += ',';
                AppendAdsJsonString(value.members[i].first, out);
                out += ':';
                if (!AppendAdsJson(value.members[i].second, out, error)) return false;
            }
            out += '}';
            return true;
        case AdEventValue::Kind::Array:
            out += '[';
            for (size_t i = 0; i < value.items.size(); ++i)
            {
                if (i > 0) out += ',';
                if (!AppendAdsJson(value.items[i], out, error)) return false;
            }
            out += ']';
            return true;
        case AdEventValue::Kind::Other:
            break;
    }
    error = "Invalid type in JSON write (" + value.text + ")";
    return false;
}

AdEventMapEntry AdsEntry(const std::string& key, AdEventMapEntry::Kind kind, double number,
                         std::string text = "")
{
    AdEventMapEntry e;
    e.key = key;
    e.kind = kind;
    e.number = number;
    e.text = std::move(text);
    return e;
}

// Writes the 64-bit pattern in lower-case hex without leading zeros. A negative number appears in
// two's complement: -1 gives "@i64@ffffffffffffffff$i64$", 26 characters and so well inside the
// buffer.
std::string AdsInt64Text(uint64_t pattern)
{
    char text[48];
    std::snprintf(text, sizeof(text), "@i64@%llx$i64$", static_cast<unsigned long long>(pattern));
    return text;
}

AdEventMapEntry AdsNumberEntry(const std::string& key, const AdEventValue& v)
{
    using K = AdEventMapEntry::Kind;
    switch (v.typeCode)
    {
        case 'B':
        case 'C':
            return AdsEntry(key, K::Int, v.signedValue != 0 || v.unsignedValue != 0 ? 1 : 0);
        case 'i':
        case 's':
            return AdsEntry(key, K::Int, static_cast<int32_t>(v.signedValue));
        case 'I':
        case 'S':
            return AdsEntry(key, K::Int, static_cast<int32_t>(static_cast<uint32_t>(v.unsignedValue)));
        case 'f':
        case 'd':
            return AdsEntry(key, K::Real, v.real);
        case 'q':
        {
            const int64_t q = v.signedValue;
            // Signed 64-bit numbers take the narrowest exact form: 5 becomes an integer entry,
            // 3000000000 a real, and anything beyond 2^53 in either direction a text.
            if (q >= std::numeric_limits<int32_t>::min() && q <= std::numeric_limits<int32_t>::max())
                return AdsEntry(key, K::Int, static_cast<int32_t>(q));
            // Negated in unsigned arithmetic, because the lowest int64 has no positive counterpart
            // and negating it as signed would overflow; here it gives 2^63.
            const uint64_t magnitude = q < 0 ? 0 - static_cast<uint64_t>(q) : static_cast<uint64_t>(q);
            // The integer comparison is the one that decides at the edge: 2^53 + 1 rounds to 2^53
            // as a double and would pass the first test.
            if (static_cast<double>(magnitude) > kAdsTwoTo53 || magnitude > (uint64_t(1) << 53))
                return AdsEntry(key, K::Text, 0, AdsInt64Text(static_cast<uint64_t>(q)));
            return AdsEntry(key, K::Real, static_cast<double>(q));
        }
        case 'Q':
        {
            const uint64_t u = v.unsignedValue;
            // The same three steps without a sign: 2147483647 is still an integer entry,
            // 2147483648 becomes a real, and so does 2^53 itself, while 2^53 + 1 becomes
            // "@i64@20000000000001$i64$".
            if (u < (uint64_t(1) << 31)) return AdsEntry(key, K::Int, static_cast<int32_t>(u));
            if (u > (uint64_t(1) << 53)) return AdsEntry(key, K::Text, 0, AdsInt64Text(u));
            return AdsEntry(key, K::Real, static_cast<double>(u));
        }
        default:
            return AdsEntry(key, K::Real, v.real);
    }
}
} // namespace

// ---- event values ------------------------------------------------------------------------------

AdEventValue::AdEventValue() = default;
AdEventValue::AdEventValue(const AdEventValue&) = default;
AdEventValue::AdEventValue(AdEventValue&&) noexcept = default;
AdEventValue& AdEventValue::operator=(const AdEventValue&) = default;
AdEventValue& AdEventValue::operator=(AdEventValue&&) noexcept = default;
AdEventValue::~AdEventValue() = default;

AdEventValue AdEventValue::Text(std::string text)
{
    AdEventValue v;
    v.kind = Kind::Text;
    v.text = std::move(text);
    return v;
}

AdEventValue AdEventValue::Int32(int32_t value)
{
    AdEventValue v;
    v.kind = Kind::Number;
    v.typeCode = 'i';
    v.signedValue = value;
    v.real = value;
    return v;
}

AdEventValue AdEventValue::Int64(int64_t value)
{
    AdEventValue v;
    v.kind = Kind::Number;
    v.typeCode = 'q';
    v.signedValue = value;
    v.real = static_cast<double>(value);
    return v;
}

// Only unsignedValue is exact, and both conversions read it for code 'Q'. The real copy may be
// rounded, and signedValue stays 0.
AdEventValue AdEventValue::UInt64(uint64_t value)
{
    AdEventValue v;
    v.kind = Kind::Number;
    v.typeCode = 'Q';
    v.unsignedValue = value;
    v.real = static_cast<double>(value);
    return v;
}

// Takes NaN and infinities too. As a direct value of the event they go into a real entry as they
// are; inside a dictionary or array they make its JSON fail.
AdEventValue AdEventValue::Real(double value)
{
    AdEventValue v;
    v.kind = Kind::Number;
    v.typeCode = 'd';
    v.real = value;
    return v;
}

AdEventValue AdEventValue::Bool(bool value)
{
    AdEventValue v;
    v.kind = Kind::Number;
    v.typeCode = 'B';
    v.signedValue = value ? 1 : 0;
    v.real = v.signedValue;
    return v;
}

// Keeps the order and any duplicate keys, and the JSON text shows both.
AdEventValue AdEventValue::Dictionary(std::vector<std::pair<std::string, AdEventValue>> members)
{
    AdEventValue v;
    v.kind = Kind::Dictionary;
    v.members = std::move(members);
    return v;
}

AdEventValue AdEventValue::Array(std::vector<AdEventValue> items)
{
    AdEventValue v;
    v.kind = Kind::Array;
    v.items = std::move(items);
    return v;
}

// As a direct value of the event the description is sent as text; nested in a dictionary or array
// it makes that whole container unwritable.
AdEventValue AdEventValue::Other(std::string description)
{
    AdEventValue v;
    v.kind = Kind::Other;
    v.text = std::move(description);
    return v;
}

std::vector<AdEventMapEntry> GoogleMobileAds_EventEntries(const AdEventDictionary& dictionary)
{
    using K = AdEventMapEntry::Kind;
    std::vector<AdEventMapEntry> entries;
    for (const auto& [key, value] : dictionary)
    {
        switch (value.kind)
        {
            case AdEventValue::Kind::Dictionary:
            case AdEventValue::Kind::Array:
            {
                std::string json, error;
                if (!AppendAdsJson(value, json, error))
                {
                    OS_LogFormat("JSON serialization failed for key '%s' with error: %s", key.c_str(),
                                 error.c_str());
                    // Replaces the partial text left by the failed write. One bad value empties
                    // its whole container: {"a":1,"b":NaN} is sent as "{}", and the keys around it
                    // in the event are unaffected.
                    json = value.kind == AdEventValue::Kind::Dictionary ? "{}" : "[]";
                }
                entries.push_back(AdsEntry(key, K::Text, 0, json));
                break;
            }
            case AdEventValue::Kind::Text:
                entries.push_back(AdsEntry(key, K::Text, 0, value.text));
                break;
            case AdEventValue::Kind::Number:
                entries.push_back(AdsNumberEntry(key, value));
                break;
            case AdEventValue::Kind::Other:
                entries.push_back(AdsEntry(key, K::Text, 0, value.text));
                break;
        }
    }
    return entries;
}
