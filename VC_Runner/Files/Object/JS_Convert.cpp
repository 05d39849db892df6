#include "Object/JS_Convert.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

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
