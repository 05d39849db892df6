#include "Object/JS_Convert.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "Code/Code_Value.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"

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

namespace
{
bool IsPrimitive(uint32_t k)
{
    return k == VALUE_REAL || k == VALUE_STRING || k == VALUE_UNDEFINED || k == VALUE_INT32 ||
           k == VALUE_INT64 || k == VALUE_NULL || k == VALUE_BOOL || k == VALUE_REF;
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

double NotANumber()
{
    int64_t bits = 0x7FFFFFFFFFFFFFFFll;
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    return d;
}

int32_t StringToNumber(RValue* out, const char* text, bool preferInt64)
{
    out->Clear();
    out->SetReal(0.0);
    if (text == nullptr) return 0;
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    if (*p == 0) return 0;
    const char* end = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        const char* q = p + 2;
        if (!std::isxdigit(static_cast<unsigned char>(*q)))
        {
            out->SetReal(NotANumber());
            return 0;
        }
        uint64_t value = 0;
        while (std::isxdigit(static_cast<unsigned char>(*q)))
        {
            int digit =
                std::isdigit(static_cast<unsigned char>(*q)) ? *q - '0' : (std::tolower(*q) - 'a' + 10);
            value = value * 16 + static_cast<uint64_t>(digit);
            ++q;
        }
        end = q;
        int64_t signedValue = static_cast<int64_t>(value);
        if (preferInt64 || signedValue < INT32_MIN || signedValue > INT32_MAX)
            out->SetInt64(signedValue);
        else
            out->SetReal(static_cast<double>(signedValue));
    }
    else if (std::strncmp(p, "+Infinity", 9) == 0 || std::strncmp(p, "-Infinity", 9) == 0 ||
             std::strncmp(p, "Infinity", 8) == 0)
    {
        bool negative = *p == '-';
        end = p + (*p == '+' || *p == '-' ? 9 : 8);
        out->SetReal(negative ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity());
    }
    else if (*p == '+' || *p == '-' || *p == '.' || std::isdigit(static_cast<unsigned char>(*p)))
    {
        char* stop = nullptr;
        double d = std::strtod(p, &stop);
        end = stop;
        out->SetReal(d);
    }
    const char* q = end;
    while (IsSpace(*q))
        ++q;
    if (*q != 0 || end == p) out->SetReal(NotANumber());
    return 0;
}
} // namespace

int32_t JS_ToNumber(RValue* out, const RValue* value, bool preferInt64)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            out->Clear();
            out->SetReal(value->val);
            return 0;
        case VALUE_INT32:
        case VALUE_REF:
            out->Clear();
            out->SetReal(static_cast<double>(value->v32));
            return 0;
        case VALUE_INT64:
            out->Clear();
            out->SetReal(static_cast<double>(value->v64));
            return 0;
        case VALUE_NULL:
        case VALUE_UNDEFINED:
            out->Clear();
            out->SetReal(0.0);
            return 0;
        case VALUE_STRING:
            return StringToNumber(out, value->pString ? value->pString->text : nullptr, preferInt64);
        case VALUE_OBJECT:
        {
            QFLObject* object = value->pObj;
            if (object == nullptr)
            {
                out->Clear();
                out->SetReal(0.0);
                return 0;
            }
            // "valueOf" when it is a method, else NaN.
            RValue valueOf;
            JS_GetProperty(object, &valueOf, "valueOf");
            bool callable = (valueOf.kind & KIND_MASK) == VALUE_OBJECT && valueOf.pObj != nullptr &&
                            valueOf.pObj->m_objectKind == OBJECT_KIND_METHOD;
            RValue method;
            if (callable) method = valueOf; // a reference of our own for the call
            valueOf.v64 = 0;
            valueOf.kind = VALUE_UNSET;
            if (callable)
            {
                RValue result;
                int32_t status = JS_CallMethod(object, &result, &method, 0, nullptr);
                if (status == 2) return 2;
                if (IsPrimitive(result.kind & KIND_MASK)) return JS_ToNumber(out, &result, false);
            }
            out->Clear();
            out->SetReal(NotANumber());
            return 0;
        }
        default:
            return 0;
    }
}

namespace
{
// The decimal digits of a finite non-zero |value| without trailing zeros, and k with
// |value| = 0.digits x 10^k.
void DecimalDigits(double value, int32_t precision, std::string* digits, int32_t* k)
{
    char text[64];
    if (precision <= 0)
    {
        for (int p = 1; p <= 17; ++p)
        {
            std::snprintf(text, sizeof(text), "%.*e", p - 1, value);
            if (std::strtod(text, nullptr) == value) break;
        }
    }
    else
        std::snprintf(text, sizeof(text), "%.*e", precision > 40 ? 39 : precision - 1, value);
    digits->clear();
    const char* p = text;
    for (; *p != 'e' && *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9') *digits += *p;
    int32_t exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    while (digits->size() > 1 && digits->back() == '0')
        digits->pop_back();
    *k = exponent + 1;
}
} // namespace

char* JS_NumberToText(char* buffer, double value, int32_t precision, size_t size)
{
    size_t least = static_cast<size_t>(precision > 0 ? precision : 0) + 10;
    if (buffer == nullptr || size < least) return nullptr;
    std::string text;
    if (std::isnan(value))
        text = "NaN";
    else if (std::isinf(value))
        text = value < 0 ? "-Infinity" : "Infinity";
    else if (value == 0.0)
        text = std::signbit(value) ? "-0" : "0";
    else
    {
        if (value < 0) text = "-";
        std::string d;
        int32_t k = 0;
        DecimalDigits(std::fabs(value), precision, &d, &k);
        int32_t n = static_cast<int32_t>(d.size());
        if (k < -5 || k > n + 20)
        {
            text += d[0];
            if (n > 1) text += "." + d.substr(1);
            text += "e";
            text += k <= 0 ? "-" + std::to_string(1 - k) : "+" + std::to_string(k - 1);
        }
        else if (k <= 0)
            text += "0." + std::string(static_cast<size_t>(-k), '0') + d;
        else if (n > k)
            text += d.substr(0, static_cast<size_t>(k)) + "." + d.substr(static_cast<size_t>(k));
        else
            text += d + std::string(static_cast<size_t>(k - n), '0');
    }
    if (text.size() + 1 > size) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

int32_t JS_ToString(RValue* out, const RValue* value)
{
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
            RValue_SetString(out, "undefined");
            return 0;
        case VALUE_NULL:
            RValue_SetString(out, "null");
            return 0;
        case VALUE_BOOL:
            RValue_SetString(out, value->val == 0.0 ? "false" : "true");
            return 0;
        case VALUE_OBJECT:
        {
            QFLObject* object = value->pObj;
            if (object == nullptr) return 1;
            // The string hint: "toString" first, then "valueOf"; the first method that gives a
            // primitive decides.
            for (const char* name : {"toString", "valueOf"})
            {
                RValue member;
                JS_GetProperty(object, &member, name);
                bool callable = (member.kind & KIND_MASK) == VALUE_OBJECT && member.pObj != nullptr &&
                                member.pObj->m_objectKind == OBJECT_KIND_METHOD;
                RValue method;
                if (callable) method = member; // a reference of our own for the call
                member.v64 = 0;
                member.kind = VALUE_UNSET;
                if (!callable) continue;
                RValue result;
                int32_t status = JS_CallMethod(object, &result, &method, 0, nullptr);
                if (status == 2) return 2;
                uint32_t k = result.kind & KIND_MASK;
                if (IsPrimitive(k)) return JS_ToString(out, &result) == 1 ? 1 : 0;
            }
            return 1;
        }
        default:
            RValue_SetString(out, "[[unknown]]");
            return 0;
    }
    char text[256];
    if (std::isnan(number))
        RValue_SetString(out, "NaN");
    else if (number == 0.0)
        RValue_SetString(out, "0");
    else
        RValue_SetString(out, JS_NumberToText(text, number, 0, sizeof(text)));
    return 0;
}
