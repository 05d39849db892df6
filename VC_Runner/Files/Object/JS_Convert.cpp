/*
 * Converts script values to primitives, numbers, text, booleans and 32-bit integers. Objects first
 * become a primitive through F_JS_ToPrimitive, which runs the object's own "valueOf" or "toString"
 * method, and the primitive is then converted in a second pass. Text is parsed by StringToNumber,
 * and JS_NumberToText lays numbers out again from their decimal digits. Except in JS_ToBoolean,
 * the conversions of values return a status: 0 for done, 1 for no conversion and 2 for a pending
 * script exception, which callers must hand on before using the result.
 */
#include "Object/JS_Convert.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "Code/Code_Value.h"
#include "Support/Support_UTF8.h"
#include "Support/Unicode_Properties.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Variable/Variable_Access.h"

namespace
{
// A reference counts as primitive, while unset, pointer and array kinds do not. A conversion
// method that returns one of those is therefore treated as having given no usable result.
bool IsPrimitive(uint32_t k)
{
    return k == VALUE_REAL || k == VALUE_STRING || k == VALUE_UNDEFINED || k == VALUE_INT32 ||
           k == VALUE_INT64 || k == VALUE_NULL || k == VALUE_BOOL || k == VALUE_REF;
}

double RealFromBits(uint64_t bits)
{
    // Copying the bytes keeps the exact NaN pattern; a cast would convert the integer's value
    // instead.
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    return d;
}

// The NaN of a text that is not a number, and the NaN of an object without a numeric value.
constexpr uint64_t kTextNaNBits = 0x7FFFFFFFFFFFFFFFull;
constexpr uint64_t kObjectNaNBits = 0x7FF8000000000000ull;

void SetReal(RValue* out, double d)
{
    // Clear lets go of what `out` held before the number is stored. A caller must therefore not
    // pass an `out` whose old string or object it still has to read.
    out->Clear();
    out->SetReal(d);
}

// ---- Blanks --------------------------------------------------------------------------------------

bool IsBlankCodePoint(uint32_t c)
{
    // These are settled without the property table, and the next test ends every other code below
    // 0xA1 as well as values past the last Unicode code point, so the table is asked only for
    // codes from 0xA1 to 0x10FFFF.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x2028) return true;
    if (c < 0xA1 || c > 0x10FFFF) return false;
    switch (Unicode_GetProperties(c)->category)
    {
        case UNICODE_ZS:
        case UNICODE_ZL:
        case UNICODE_ZP:
        case UNICODE_CC:
        case UNICODE_CF:
        case UNICODE_CS:
        case UNICODE_CO:
        case UNICODE_MC:
            return true;
        default:
            return false;
    }
}

// The first character at or after `p` that is not a blank (the terminator at the latest).
const char* SkipBlanks(const char* p)
{
    while (*p != 0)
    {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b < 0x80)
        {
            if (!IsBlankCodePoint(b)) break;
            ++p;
            continue;
        }
        // Decoding moves `next`, not `p`, so a character that turns out not to be blank is left
        // for the caller to parse.
        const char* next = p;
        if (!IsBlankCodePoint(UTF8_DecodeChar(&next))) break;
        p = next;
    }
    return p;
}

// ---- Number text ---------------------------------------------------------------------------------

int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Empty, blank or null text gives 0. Otherwise one number must fill the whole text apart from
// blanks on either side: " 12 " gives 12, "12px" gives NaN. Bad text is no failure, the status is
// 0 either way. `preferInt64` matters only for hexadecimal text.
int32_t StringToNumber(RValue* out, const char* text, bool preferInt64)
{
    SetReal(out, 0.0);
    if (text == nullptr) return 0;
    const char* p = SkipBlanks(text);
    if (*p == 0) return 0;
    const char* end = p; // past the number read; p when nothing was read
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        const char* q = p + 2;
        // At least one digit must follow the prefix, so "0x" alone is NaN. The terminator is no
        // digit either, which also ends the loop below.
        if (HexDigit(*q) < 0)
        {
            out->SetReal(RealFromBits(kTextNaNBits));
            return 0;
        }
        uint64_t value = 0;
        for (; HexDigit(*q) >= 0; ++q)
            value = value * 16 + static_cast<uint64_t>(HexDigit(*q));
        end = q;
        // More than 16 significant digits wrap modulo 2^64, and the top bit becomes the sign.
        // "0x10" gives the real 16; "0xFFFFFFFF" is 4294967295, above INT32_MAX, and is stored as
        // a 64-bit integer.
        const int64_t signedValue = static_cast<int64_t>(value);
        if (preferInt64 || signedValue < INT32_MIN || signedValue > INT32_MAX)
            out->SetInt64(signedValue);
        else
            out->SetReal(static_cast<double>(signedValue));
    }
    else if (std::strncmp(p, "Infinity", 8) == 0 || std::strncmp(p, "+Infinity", 9) == 0 ||
             std::strncmp(p, "-Infinity", 9) == 0)
    {
        const bool signed_ = *p == '+' || *p == '-';
        end = p + (signed_ ? 9 : 8);
        const double infinity = std::numeric_limits<double>::infinity();
        out->SetReal(*p == '-' ? -infinity : infinity);
    }
    else if (*p == '+' || *p == '-' || *p == '.' || (*p >= '0' && *p <= '9'))
    {
        // When strtod finds no number, as in "+" or ".", it sets `stop` to `p`, and the test after
        // the branches turns that into NaN.
        char* stop = nullptr;
        const double d = std::strtod(p, &stop);
        end = stop;
        out->SetReal(d);
    }
    // Also replaces a number already stored: "0x12z" has put 18 in `out` by now, and the "z" left
    // over makes it NaN.
    if (end == p || *SkipBlanks(end) != 0)
    {
        out->Clear();
        out->SetReal(RealFromBits(kTextNaNBits));
    }
    return 0;
}

// The decimal digits of a finite, non-zero, positive value without trailing zeros, and k with
// value = 0.digits x 10^k: the shortest digits that read back as the value for precision <= 0, else
// `precision` significant digits, correctly rounded.
void DecimalDigits(double value, int32_t precision, std::string* digits, int32_t* k)
{
    // No double has more than 767 significant decimal digits: beyond that every digit is 0.
    constexpr int32_t kMostDigits = 800;
    // Room for 800 digits, with 32 more for the point, the exponent and its sign.
    char text[kMostDigits + 32];
    std::to_chars_result written;
    if (precision <= 0)
        written = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    else
    {
        const int32_t p = precision < kMostDigits ? precision : kMostDigits;
        // The count given to to_chars is of digits after the point, one fewer than the significant
        // digits. 1234 with precision 3 is written "1.23e+03", giving digits "123" and k = 4.
        written = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific, p - 1);
    }
    const char* const stop = written.ptr;
    digits->clear();
    const char* c = text;
    for (; c < stop && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') digits->push_back(*c);
    int32_t exponent = 0;
    if (c < stop && *c == 'e')
    {
        // from_chars does not accept a leading plus, so it is stepped over; a minus is read as
        // part of the number.
        ++c;
        if (c < stop && *c == '+') ++c;
        std::from_chars(c, stop, exponent);
    }
    // One digit always stays, since LayOut reads d[0].
    while (digits->size() > 1 && digits->back() == '0')
        digits->pop_back();
    *k = exponent + 1;
}

// The layout of a finite non-zero number's digits d with exponent k.
void LayOut(std::string* text, const std::string& d, int32_t k)
{
    // The switch to exponent form depends on the digit count as well as on size. 1e21 has n = 1
    // and k = 22, above 21, and becomes "1e+21"; 1.2e21 has n = 2 and the same k, and is written
    // out in full.
    const int32_t n = static_cast<int32_t>(d.size());
    if (k < -5 || k > n + 20)
    {
        text->push_back(d[0]);
        if (n > 1)
        {
            text->push_back('.');
            text->append(d, 1, std::string::npos);
        }
        // The value is 0.d x 10^k, but one digit now stands before the point, so the printed
        // exponent is k - 1. Digits "15" with k = -6 give "1.5e-7".
        text->push_back('e');
        if (k <= 0)
        {
            text->push_back('-');
            text->append(std::to_string(1 - k));
        }
        else
        {
            text->push_back('+');
            text->append(std::to_string(k - 1));
        }
    }
    else if (k <= 0)
    {
        // Digits "15" with k = -1 give "0.015": one zero after the point, then the digits.
        text->append("0.");
        text->append(static_cast<size_t>(-k), '0');
        text->append(d);
    }
    else if (n > k)
    {
        // The point falls inside the digits: "1234" with k = 2 gives "12.34".
        text->append(d, 0, static_cast<size_t>(k));
        text->push_back('.');
        text->append(d, static_cast<size_t>(k), std::string::npos);
    }
    else
    {
        // A whole number gets back the zeros that DecimalDigits stripped: "12" with k = 4 gives
        // "1200".
        text->append(d);
        text->append(static_cast<size_t>(k - n), '0');
    }
}

// ---- Objects -------------------------------------------------------------------------------------

// Calls the member `name` of the object for a conversion when it is a method object (its bound self
// when bound, else the object, as self; the object as other; no arguments). 1 when it is not
// callable, 2 when a byte-code exception became pending, 0 with the call's result in `result`.
int32_t CallConversionMember(QFLObject* object, const char* name, RValue* result)
{
    RValue member;
    {
        // The property read borrows the member's payload: take a reference of our own at once, so
        // that nothing below (a report, the call) can release what the member still holds.
        RValue borrowed;
        JS_GetProperty(object, &borrowed, name);
        member = borrowed;
        borrowed.v64 = 0;
        borrowed.kind = VALUE_UNSET;
    }
    if (!JS_IsCallable(&member)) return 1;
    // The cast relies on JS_IsCallable having accepted only a non-null object of the method kind.
    QFLMethod* function = static_cast<QFLMethod*>(member.pObj);
    QFLObject* self = object;
    if ((function->m_boundSelf.kind & KIND_MASK) == VALUE_OBJECT && function->m_boundSelf.pObj != nullptr)
        self = function->m_boundSelf.pObj;
    return JS_CallFunction(self, object, result, function, 0, nullptr) == 2 ? 2 : 0;
}

// Number hints: "valueOf" or NaN.
int32_t DefaultNumber(QFLObject* object, RValue* out)
{
    // "toString" is not tried here. A missing "valueOf", or one that returns an object, gives NaN
    // with status 0, so a pending exception is the one way this fails.
    RValue result;
    const int32_t status = CallConversionMember(object, "valueOf", &result);
    if (status == 2) return 2;
    if (status == 0 && IsPrimitive(result.kind & KIND_MASK))
    {
        *out = result;
        return 0;
    }
    SetReal(out, RealFromBits(kObjectNaNBits));
    return 0;
}

// The string hint: "toString", then "valueOf"; 1 when neither gives a primitive.
int32_t DefaultString(QFLObject* object, RValue* out)
{
    // An exception in "toString" ends the conversion at once, without trying "valueOf". When both
    // give nothing usable, `out` is left as it was.
    for (const char* name : {"toString", "valueOf"})
    {
        RValue result;
        const int32_t status = CallConversionMember(object, name, &result);
        if (status == 2) return 2;
        if (status == 0 && IsPrimitive(result.kind & KIND_MASK))
        {
            *out = result;
            return 0;
        }
    }
    return 1;
}

// Modulo 2^32 of a number truncated toward zero; NaN and the infinities give 0.
uint32_t Modulo32(double d)
{
    if (!std::isfinite(d)) return 0;
    double m = std::fmod(std::trunc(d), 4294967296.0);
    // fmod keeps the sign of its first argument, and converting a negative double to an unsigned
    // type is undefined. -1 becomes 4294967295 here; 4294967298.7 was truncated and reduced to 2.
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

// The 32 low bits of JS_ToNumber's number.
int32_t ToBits32(uint32_t* out, const RValue* value)
{
    *out = 0;
    // Starts unset because JS_ToNumber returns 0 without writing for kinds it does not know. The
    // switch below then reaches its default and reports 1.
    RValue number = RValue::MakeUnset();
    const int32_t status = JS_ToNumber(&number, value, false);
    if (status != 0) return status;
    switch (number.kind & KIND_MASK)
    {
        case VALUE_REAL:
            *out = Modulo32(number.val);
            return 0;
        // JS_ToNumber leaves a 64-bit integer only for hexadecimal text; integer values come back
        // as reals.
        case VALUE_INT64:
            *out = static_cast<uint32_t>(number.v64);
            return 0;
        default:
            return 1;
    }
}
} // namespace

// Kinds that hold plain data are listed one by one, so that a kind outside the list is reported on
// the console as well as refused.
bool JS_IsCallable(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_OBJECT:
            return value->pObj != nullptr && value->pObj->m_objectKind == OBJECT_KIND_METHOD;
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
        case VALUE_REF:
        case VALUE_UNSET:
            return false;
        default:
            KQError("unhandled type for JS_IsCallable %d", static_cast<int>(value->kind & KIND_MASK));
            return false;
    }
}

bool JS_IsNonFinite(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // An exponent field of all ones marks both infinities and every NaN. The mask drops the sign
    // and the fraction, so they need no separate tests.
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

// `out` may be `value` itself. It is written only when the kind is known and the conversion
// succeeds; otherwise it keeps its content and the status is not 0.
int32_t F_JS_ToPrimitive(RValue* out, const RValue* value, int32_t hint)
{
    const uint32_t k = value->kind & KIND_MASK;
    if (IsPrimitive(k))
    {
        if (out != value) *out = *value;
        return 0;
    }
    if (k == VALUE_OBJECT)
    {
        QFLObject* object = value->pObj;
        if (object == nullptr)
        {
            // An object value without an object is the null object.
            out->Clear();
            out->kind = VALUE_NULL;
            return 0;
        }
        return JS_Object_DefaultValue(object, out, hint);
    }
    KQError("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(k));
    return 1;
}

int32_t JS_Object_DefaultValue(QFLObject* object, RValue* out, int32_t hint)
{
    // Any other hint means no preference: a "Date" object then converts as text, every other
    // object as a number.
    if (hint != JS_HINT_NUMBER && hint != JS_HINT_STRING && hint != JS_HINT_INT32 && hint != JS_HINT_INT64)
    {
        const bool date = object->m_className != nullptr && std::strcmp(object->m_className, "Date") == 0;
        hint = date ? JS_HINT_STRING : JS_HINT_NUMBER;
    }
    switch (hint)
    {
        case JS_HINT_NUMBER:
        case JS_HINT_INT32:
        case JS_HINT_INT64:
            return DefaultNumber(object, out);
        case JS_HINT_STRING:
            return DefaultString(object, out);
        default:
            KQError("unhandled type for JS_Object_DefaultValue");
            return 1;
    }
}

int32_t JS_ToNumber(RValue* out, const RValue* value, bool preferInt64)
{
    // Storing the result clears `out` first, which could release the very string or object being
    // read. The copy holds it until the conversion is done.
    if (out == value)
    {
        const RValue copy(*value);
        return JS_ToNumber(out, &copy, preferInt64);
    }
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            SetReal(out, value->val);
            return 0;
        case VALUE_INT32:
        case VALUE_REF:
            SetReal(out, static_cast<double>(value->v32));
            return 0;
        case VALUE_INT64:
            SetReal(out, static_cast<double>(value->v64));
            return 0;
        case VALUE_NULL:
        case VALUE_UNDEFINED:
            SetReal(out, 0.0);
            return 0;
        case VALUE_STRING:
            return StringToNumber(out, value->pString != nullptr ? value->pString->text : nullptr,
                                  preferInt64);
        case VALUE_OBJECT:
        {
            // An instance stands for its id.
            if (value->pObj != nullptr && value->pObj->m_objectKind == OBJECT_KIND_INSTANCE &&
                g_VariableInstanceHooks.id != nullptr)
            {
                // This comes before any method lookup, so a "valueOf" on an instance is not
                // consulted for numbers.
                SetReal(out, static_cast<double>(g_VariableInstanceHooks.id(value->pObj)));
                return 0;
            }
            RValue primitive;
            const int32_t status = F_JS_ToPrimitive(&primitive, value, JS_HINT_NUMBER);
            if (status != 0) return status;
            // Goes one level deep at most, because a successful F_JS_ToPrimitive never leaves an
            // object. `preferInt64` is not passed on, so "0x10" returned by "valueOf" becomes the
            // real 16.
            return JS_ToNumber(out, &primitive, false);
        }
        default:
            // `out` is left untouched here although the status is 0; ToBits32 detects this by its
            // unset start value.
            return 0;
    }
}

int32_t JS_ToString(RValue* out, const RValue* value)
{
    // `out` is cleared before `value` is read, so converting in place needs a copy that keeps the
    // source alive.
    if (out == value)
    {
        const RValue copy(*value);
        return JS_ToString(out, &copy);
    }
    out->Clear();
    out->kind = VALUE_UNSET;
    double number = 0.0;
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
            number = value->val;
            break;
        case VALUE_INT32:
        case VALUE_REF:
            number = static_cast<double>(value->v32);
            break;
        case VALUE_INT64:
            number = static_cast<double>(value->v64);
            break;
        case VALUE_STRING:
            *out = *value;
            return 0;
        case VALUE_UNDEFINED:
            RValue_SetConstString(out, "undefined");
            return 0;
        case VALUE_NULL:
            RValue_SetConstString(out, "null");
            return 0;
        case VALUE_BOOL:
            RValue_SetConstString(out, value->val == 0.0 ? "false" : "true");
            return 0;
        case VALUE_OBJECT:
        {
            RValue primitive;
            const int32_t status = F_JS_ToPrimitive(&primitive, value, JS_HINT_STRING);
            if (status != 0) return status;
            return JS_ToString(out, &primitive) == 1 ? 1 : 0;
        }
        default:
            RValue_SetConstString(out, "[[unknown]]");
            return 0;
    }
    // NaN, the infinities and zero get constant strings. Negative zero compares equal to 0.0 and
    // reads "0" here, whereas JS_NumberToText writes "-0".
    if (std::isnan(number))
        RValue_SetConstString(out, "NaN");
    else if (std::isinf(number))
        RValue_SetConstString(out, number > 0 ? "Infinity" : "-Infinity");
    else if (number == 0.0)
        RValue_SetConstString(out, "0");
    else
    {
        // Precision 0 gives at most 17 digits, and LayOut adds at most 20 zeros to them, so the
        // text stays far below 256 characters and the call does not return null.
        char text[256];
        JS_NumberToText(text, &number, 0, sizeof(text));
        RValue_SetString(out, text);
    }
    return 0;
}

bool JS_ToBoolean(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            // NaN needs its own test, since it compares unequal to 0.0 and would otherwise count
            // as true.
            return value->val != 0.0 && !std::isnan(value->val);
        case VALUE_INT32:
            return value->v32 != 0;
        case VALUE_INT64:
            return value->v64 != 0;
        case VALUE_STRING:
            // Only the length counts, not the content: the text "0" is true.
            return value->pString != nullptr && value->pString->text != nullptr &&
                   value->pString->text[0] != 0;
        case VALUE_OBJECT:
        case VALUE_PTR:
        case VALUE_ARRAY:
            return value->ptr != nullptr;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
        case VALUE_UNSET:
            return false;
        default: // references, vec kinds, accessors and iterators are things, never nothing
            return true;
    }
}

// The same 32 bits as JS_ToUint32, read as signed: 4294967295 gives -1. On a failing status `out`
// is 0.
int32_t JS_ToInt32(int32_t* out, const RValue* value)
{
    uint32_t bits = 0;
    const int32_t status = ToBits32(&bits, value);
    *out = static_cast<int32_t>(bits);
    return status;
}

int32_t JS_ToUint32(uint32_t* out, const RValue* value)
{
    return ToBits32(out, value);
}

// Returns the position of the terminating zero, so a caller can append there, or null with the
// buffer unchanged when it is too small.
char* JS_NumberToText(char* buffer, const double* value, int32_t precision, size_t size)
{
    // The buffer must hold `precision` + 10 bytes even if the text would be shorter: with
    // precision 5, a size of 14 is refused even for 0.
    const size_t least = static_cast<size_t>(precision > 0 ? precision : 0) + 10;
    if (buffer == nullptr || value == nullptr || size < least) return nullptr;
    const double v = *value;
    std::string text;
    if (std::isnan(v))
        text = "NaN";
    else if (std::isinf(v))
        text = v < 0 ? "-Infinity" : "Infinity";
    else if (v == 0.0)
        text = std::signbit(v) ? "-0" : "0";
    else
    {
        // The sign is written first because DecimalDigits takes positive values only.
        if (v < 0) text.push_back('-');
        std::string digits;
        int32_t k = 0;
        DecimalDigits(std::fabs(v), precision, &digits, &k);
        LayOut(&text, digits, k);
    }
    // The minimum size alone is not enough, as a large number written out with its zeros can be
    // longer; the exact length with its zero byte is checked before anything is copied.
    if (text.size() + 1 > size) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer + text.size();
}
