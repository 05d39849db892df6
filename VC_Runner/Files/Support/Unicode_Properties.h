// The Unicode property table: the general category of every code point (Unicode 15.0).
#pragma once

#include <cstdint>

// General categories, numbered in the order of the Unicode character database with 0 for
// unassigned code points.
enum UnicodeCategory : uint8_t
{
    UNICODE_CN = 0, // unassigned
    UNICODE_LU = 1,
    UNICODE_LL = 2,
    UNICODE_LT = 3,
    UNICODE_LM = 4,
    UNICODE_LO = 5,
    UNICODE_MN = 6,
    UNICODE_MC = 7,
    UNICODE_ME = 8,
    UNICODE_ND = 9,
    UNICODE_NL = 10,
    UNICODE_NO = 11,
    UNICODE_PC = 12,
    UNICODE_PD = 13,
    UNICODE_PS = 14,
    UNICODE_PE = 15,
    UNICODE_PI = 16,
    UNICODE_PF = 17,
    UNICODE_PO = 18,
    UNICODE_SM = 19,
    UNICODE_SC = 20,
    UNICODE_SK = 21,
    UNICODE_SO = 22,
    UNICODE_ZS = 23,
    UNICODE_ZL = 24,
    UNICODE_ZP = 25,
    UNICODE_CC = 26,
    UNICODE_CF = 27,
    UNICODE_CS = 28,
    UNICODE_CO = 29,
    UNICODE_CATEGORY_COUNT = 30,
};

// The properties of a code point. So far only the general category.
struct UnicodeProperties
{
    uint8_t category; // UnicodeCategory
};

// The property record of a code point. Code points above U+10FFFF get the first record (unassigned).
const UnicodeProperties* Unicode_GetProperties(uint32_t codePoint);
