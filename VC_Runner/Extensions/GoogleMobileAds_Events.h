// The ads extension's event data: the values of an event's dictionary as the platform types them,
// and their conversion into the entries of the event's map.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A value of an event's dictionary: a text, a number with its type code ('B' bool, 'C' char, 'i'
// 's' 'I' 'S' 32-bit and narrower, 'q' signed and 'Q' unsigned 64-bit, 'f' 'd' floating), a
// dictionary, an array, or any other object (which has only its description).
struct AdEventValue
{
    enum class Kind : int32_t
    {
        Text,
        Number,
        Dictionary,
        Array,
        Other,
    };
    Kind kind = Kind::Text;
    std::string text; // Text; Other: its description
    char typeCode = 'd';
    double real = 0;
    int64_t signedValue = 0;
    uint64_t unsignedValue = 0;
    std::vector<std::pair<std::string, AdEventValue>> members; // Dictionary, in its own order
    std::vector<AdEventValue> items;                           // Array

    // Out of line: the members hold pairs of this type, which are complete only once it is.
    AdEventValue();
    AdEventValue(const AdEventValue&);
    AdEventValue(AdEventValue&&) noexcept;
    AdEventValue& operator=(const AdEventValue&);
    AdEventValue& operator=(AdEventValue&&) noexcept;
    ~AdEventValue();

    static AdEventValue Text(std::string text);
    static AdEventValue Int32(int32_t value);
    static AdEventValue Int64(int64_t value);
    static AdEventValue UInt64(uint64_t value);
    static AdEventValue Real(double value);
    static AdEventValue Bool(bool value);
    static AdEventValue Dictionary(std::vector<std::pair<std::string, AdEventValue>> members);
    static AdEventValue Array(std::vector<AdEventValue> items);
    static AdEventValue Other(std::string description);
};
using AdEventDictionary = std::vector<std::pair<std::string, AdEventValue>>;

// One entry of an event's map, as it is added: an integer (Ext_DsMapAddInt), a real or a text.
struct AdEventMapEntry
{
    enum class Kind : int32_t
    {
        Int,
        Real,
        Text,
    };
    std::string key;
    Kind kind = Kind::Real;
    double number = 0;
    std::string text;
};
// The entries of an event's map for the dictionary's keys ("type" not included): dictionaries and
// arrays as their JSON text ("{}" or "[]", logged, when they cannot be written), numbers by their
// type code, 64-bit numbers beyond 2^53 as "@i64@<hex>$i64$", other objects as their description.
std::vector<AdEventMapEntry> GoogleMobileAds_EventEntries(const AdEventDictionary& dictionary);
