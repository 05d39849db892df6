#include "Code/Code_Parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Code/Code_Error.h"

bool g_StrictNumberParsing = true;

void Code_SetStrictNumberParsing(bool strict)
{
    g_StrictNumberParsing = strict;
}

namespace
{
bool IsDigitOfBase(char c, int base)
{
    if (base == 16) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (base == 2) return c == '0' || c == '1';
    return c >= '0' && c <= '9';
}

int DigitValue(char c)
{
    return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : c - '0';
}

// Digit-separator groups after a number read up to `*end`: value = value * base^digits + group.
// A separator followed by the end of the text ends the number there successfully; one followed by
// anything that does not continue a number of the base stops the number at the separator. Groups
// are read digit by digit (only the digits of IsDigitOfBase, no sign, blank or prefix), in
// unsigned arithmetic that wraps.
template <typename U> void ReadGroups(const char** end, U* value, int base)
{
    const char* p = *end;
    while (*p == '_')
    {
        const char* q = p;
        while (*q == '_')
            ++q;
        if (*q == 0)
        {
            *end = q;
            return;
        }
        if (!IsDigitOfBase(*q, base))
        {
            *end = p;
            return;
        }
        U group = 0;
        U scale = 1;
        for (; IsDigitOfBase(*q, base); ++q)
        {
            group = static_cast<U>(group * static_cast<U>(base) + static_cast<U>(DigitValue(*q)));
            scale = static_cast<U>(scale * static_cast<U>(base));
        }
        *value = static_cast<U>(*value * scale + group);
        p = q;
    }
    *end = p;
}

// The shared integer grammar: 0x.. hexadecimal, 0b.. binary (both unsigned), else decimal with a
// sign; digit groups separated by underscores. `*end` is where the number stopped; false when
// nothing was read.
template <typename U> bool ReadInteger(const char* text, U* out, const char** end, bool* prefixed)
{
    int base = 10;
    const char* p = text;
    *prefixed = false;
    if (p[0] == '0' && p[1] == 'x')
    {
        base = 16;
        p += 2;
        *prefixed = true;
    }
    else if (p[0] == '0' && p[1] == 'b')
    {
        base = 2;
        p += 2;
        *prefixed = true;
    }
    char* stop = nullptr;
    errno = 0;
    U value;
    if (base == 10)
        value = static_cast<U>(std::strtoll(p, &stop, 10));
    else
        value = static_cast<U>(std::strtoull(p, &stop, base));
    if (stop == p)
    {
        *end = p;
        *out = 0;
        return false;
    }
    const char* e = stop;
    ReadGroups<U>(&e, &value, base);
    *out = value;
    *end = e;
    return true;
}

// The integer grammar over the text: true when a number was read that ends the text (or, with
// `allowTail`, that starts it).
template <typename U, typename S> bool ParseIntegerText(const char* text, S* out, bool allowTail)
{
    *out = 0;
    if (text == nullptr) return false;
    const char* end = nullptr;
    bool prefixed = false;
    U value = 0;
    bool read = ReadInteger<U>(text, &value, &end, &prefixed);
    *out = static_cast<S>(value);
    return read && (allowTail || *end == 0);
}
} // namespace

bool ParseInt32(const char* text, int32_t* out)
{
    return ParseIntegerText<uint32_t>(text, out, false);
}

bool ParseInt64(const char* text, int64_t* out)
{
    return ParseIntegerText<uint64_t>(text, out, !g_StrictNumberParsing);
}

bool ParseReal(const char* text, double* out)
{
    *out = 0.0;
    if (text == nullptr) return false;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'b'))
    {
        const char* end = nullptr;
        bool prefixed = false;
        uint64_t value = 0;
        bool read = ReadInteger<uint64_t>(text, &value, &end, &prefixed);
        *out = static_cast<double>(value);
        return read && (!g_StrictNumberParsing || *end == 0);
    }
    char* end = nullptr;
    double d = std::strtod(text, &end);
    if (end == text && std::strncmp(text, "ref ", 4) == 0)
    {
        const char* rest = text + 4;
        d = std::strtod(rest, &end);
        if (end == rest) return false;
    }
    else if (end == text)
    {
        return false;
    }
    *out = d;
    return !g_StrictNumberParsing || *end == 0;
}

bool ParseBool(const char* text, bool* out)
{
    *out = false;
    if (text == nullptr) return false;
    double d = 0.0;
    if (ParseReal(text, &d))
    {
        *out = d > 0.5;
        return true;
    }
    if (strcasecmp(text, "true") == 0)
    {
        *out = true;
        return true;
    }
    if (strcasecmp(text, "false") == 0) return true;
    return false;
}

double String_ToReal(const char* text, bool report, uint8_t* failed)
{
    *failed = 0;
    double d = 0.0;
    if (!ParseReal(text ? text : "", &d))
    {
        *failed = 1;
        if (report) KQError("unable to convert string \"%s\" to float", text ? text : "");
    }
    return d;
}

int64_t String_ToInt64(const char* text, bool report, uint8_t* failed)
{
    *failed = 0;
    int64_t i = 0;
    if (!ParseInt64(text ? text : "", &i))
    {
        *failed = 1;
        if (report) KQError("unable to convert string \"%s\" to int64", text ? text : "");
    }
    return i;
}

bool String_ToBool(const char* text, bool report, uint8_t* failed)
{
    *failed = 0;
    bool b = false;
    if (!ParseBool(text ? text : "", &b))
    {
        *failed = 1;
        if (report) KQError("unable to convert string \"%s\" to bool", text ? text : "");
        return false;
    }
    return b;
}
