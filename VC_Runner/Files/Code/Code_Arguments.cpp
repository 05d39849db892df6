/*
 * Turns a built-in's raw argument values into the C types it works with, reporting a mistyped one.
 * A getter first resolves its slot through Argument, so a missing argument takes the same path as
 * an undefined one, and then switches on the masked kind. The numeric getters share this shape:
 * objects and digit-led strings are converted to a number, which goes through the same switch
 * again. Reference getters build on KQGetRefRaw, which yields an index that KQGetRef or
 * KQGetRefValidated then checks. The code depends on two globals: the current built-in, for the
 * messages, and the block of the call in progress, for the argument count.
 */
#include "Code/Code_Arguments.h"

#include <cmath>
#include <cstring>

#include "Code/Code_Call.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Value.h"
#include "Code/Code_Method.h"
#include "Object/JS_Convert.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"

namespace
{
// Compared in KQGetMethod with the high 32 bits of a reference's payload; a callable reference
// with this type is turned into a method from its index.
constexpr int32_t kArgumentsRefScript = 0x1000005;

const char* BuiltinName()
{
    return Code_Function_GetName(g_pCurrentBuiltin);
}

// Argument i, or the shared undefined value when i is negative or at or past the count of the
// built-in call in progress whose block this is.
const RValue* Argument(const RValue* args, int32_t i)
{
    if (args == nullptr || i < 0) return &g_undefinedRV;
    // The count belongs to one block only, so it is applied when args is exactly that block's
    // start. With another pointer there is no upper check, and the caller must keep i in range.
    if (args == g_BuiltinCallArguments.args && i >= g_BuiltinCallArguments.count) return &g_undefinedRV;
    return args + i;
}

// Drops the bits of the kind word outside KIND_MASK, so the switches below see the bare kind.
// KQGetStruct and part of KQGetMethod look at the unmasked word instead.
uint32_t Kind(const RValue* v)
{
    return v->kind & KIND_MASK;
}

// A string value whose record and text are present and whose first byte is an ASCII digit.
bool IsDigitLed(const RValue* v)
{
    if (Kind(v) != VALUE_STRING || v->pString == nullptr || v->pString->text == nullptr) return false;
    char c = v->pString->text[0];
    // Only the first byte decides: "12abc" passes on to JS_ToNumber, while ".5", " 5" and "-5" do
    // not.
    return c >= '0' && c <= '9';
}

// A string of at least two bytes: '-' then an ASCII digit.
bool IsMinusDigit(const RValue* v)
{
    if (Kind(v) != VALUE_STRING || v->pString == nullptr || v->pString->text == nullptr) return false;
    const char* t = v->pString->text;
    // t[1] is read only once t[0] is '-', so an empty text stops at its terminator; a lone "-"
    // fails because its second byte is 0.
    return t[0] == '-' && t[1] >= '0' && t[1] <= '9';
}

// The value converted by JS_ToNumber (a real, or an int64 for a wide hexadecimal text).
RValue ToNumber(const RValue* v)
{
    RValue number;
    JS_ToNumber(&number, v, false);
    return number;
}

// Truncation of a non-negative double toward zero into uint32, saturating (NaN gives 0).
uint32_t TruncToUint32(double d)
{
    // Both ends are handled before the cast, since casting a NaN or an out-of-range double to
    // uint32_t is undefined behaviour. For example 3.9 gives 3 and 5000000000.0 gives UINT32_MAX.
    if (std::isnan(d) || d <= 0.0) return 0;
    if (d >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(d);
}

// ---- The getters on one value, `i` the argument index for the messages ---------------------------

double RealOf(const RValue* v, int32_t i)
{
    switch (Kind(v))
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            return v->val;
        case VALUE_INT32:
        case VALUE_REF:
            return static_cast<double>(v->v32);
        case VALUE_INT64:
            return static_cast<double>(v->v64);
        case VALUE_OBJECT:
        {
            // The converted number goes through the switch a second time, with i unchanged so that
            // a report would still carry the caller's argument number.
            RValue number = ToNumber(v);
            return RealOf(&number, i);
        }
        case VALUE_STRING:
            // "12" becomes 12.0 here, but "-5" is not digit-led and falls through to the report;
            // FloatOf is the one that also takes it.
            if (IsDigitLed(v))
            {
                RValue number = ToNumber(v);
                return RealOf(&number, i);
            }
            break;
        default:
            break;
    }
    KQError("%s argument %d incorrect type (%s) expecting a Number (KQGR)", BuiltinName(), i + 1,
            RValue_KindName(v));
    return 0.0;
}

float FloatOf(const RValue* v, int32_t i)
{
    switch (Kind(v))
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            return static_cast<float>(v->val);
        case VALUE_INT32:
        case VALUE_REF:
            return static_cast<float>(v->v32);
        case VALUE_INT64:
            return static_cast<float>(v->v64);
        case VALUE_OBJECT:
        {
            RValue number = ToNumber(v);
            return FloatOf(&number, i);
        }
        case VALUE_STRING:
            if (IsDigitLed(v) || IsMinusDigit(v))
            {
                RValue number = ToNumber(v);
                return FloatOf(&number, i);
            }
            break;
        default:
            break;
    }
    KQError("%s argument %d incorrect type (%s) expecting a Number (KQGF)", BuiltinName(), i + 1,
            RValue_KindName(v));
    return 0.0f;
}

int32_t Int32Of(const RValue* v, int32_t i)
{
    switch (Kind(v))
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            // Going through int64 makes values beyond the int32 range wrap instead of saturate:
            // 4294967297.0 gives 1 and 3000000000.0 gives -1294967296. The unsigned casts keep
            // just the low 32 bits.
            return static_cast<int32_t>(
                static_cast<uint32_t>(static_cast<uint64_t>(Real_TruncToInt64(v->val))));
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_REF:
            // An int64 is cut to its low half, so 4294967301 reads as 5; a reference gives its
            // index and its type is ignored.
            return v->v32;
        case VALUE_OBJECT:
        {
            RValue number = ToNumber(v);
            return Int32Of(&number, i);
        }
        case VALUE_STRING:
            if (IsDigitLed(v))
            {
                RValue number = ToNumber(v);
                return Int32Of(&number, i);
            }
            break;
        default:
            break;
    }
    KQError("%s argument %d incorrect type (%s) expecting a Number (KQGI32)", BuiltinName(), i + 1,
            RValue_KindName(v));
    return 0;
}

uint32_t Uint32Of(const RValue* v, int32_t i)
{
    switch (Kind(v))
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            // Negative reals keep their two's complement bits: -1.0 gives 4294967295, and -0.5
            // truncates to 0. Positive ones saturate, unlike in Int32Of: 5000000000.0 gives
            // 4294967295 here but 705032704 there.
            if (v->val < 0.0) return static_cast<uint32_t>(Real_TruncToInt32(v->val));
            return TruncToUint32(v->val);
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_REF:
            return static_cast<uint32_t>(v->v32);
        case VALUE_OBJECT:
        {
            RValue number = ToNumber(v);
            return Uint32Of(&number, i);
        }
        case VALUE_STRING:
            if (IsDigitLed(v))
            {
                RValue number = ToNumber(v);
                return Uint32Of(&number, i);
            }
            break;
        default:
            break;
    }
    KQError("%s argument %d incorrect type (%s) expecting a Number (KQGU32)", BuiltinName(), i + 1,
            RValue_KindName(v));
    return 0;
}

int64_t Int64Of(const RValue* v, int32_t i)
{
    switch (Kind(v))
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            // The full 64 bits are kept, so 4294967297.0 stays 4294967297 where Int32Of would give
            // 1.
            return Real_TruncToInt64(v->val);
        case VALUE_INT32:
        case VALUE_REF:
            return static_cast<int64_t>(v->v32);
        case VALUE_INT64:
            return v->v64;
        case VALUE_OBJECT:
        {
            RValue number = ToNumber(v);
            return Int64Of(&number, i);
        }
        case VALUE_STRING:
            if (IsDigitLed(v))
            {
                RValue number = ToNumber(v);
                return Int64Of(&number, i);
            }
            break;
        default:
            break;
    }
    KQError("%s argument %d incorrect type (%s) expecting a Number", BuiltinName(), i + 1,
            RValue_KindName(v));
    return 0;
}

// The "expecting a <type>" report of a reference read, `received` naming what was given.
void ReportRefType(int32_t i, const char* received, int32_t type)
{
    KQError("%s argument %d incorrect type (%s) expecting a %s", BuiltinName(), i + 1, received,
            Ref_TypeName(type));
}
} // namespace

double KQGetReal(const RValue* args, int32_t i)
{
    const RValue* v = Argument(args, i);
    // A plain real skips the switch; RealOf would return the same value for it.
    if (Kind(v) == VALUE_REAL) [[likely]]
        return v->val;
    return RealOf(v, i);
}

float KQGetFloat(const RValue* args, int32_t i)
{
    return FloatOf(Argument(args, i), i);
}

int32_t KQGetInt32(const RValue* args, int32_t i)
{
    const RValue* v = Argument(args, i);
    // A real inside the int64 range truncates directly; NaN and the saturating ends take the full
    // conversion.
    if (Kind(v) == VALUE_REAL && v->val > -9.2233720368547758e18 && v->val < 9.2233720368547758e18) [[likely]]
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v->val))));
    return Int32Of(v, i);
}

uint32_t KQGetUint32(const RValue* args, int32_t i)
{
    return Uint32Of(Argument(args, i), i);
}

int64_t KQGetInt64(const RValue* args, int32_t i)
{
    return Int64Of(Argument(args, i), i);
}

bool KQGetBool(const RValue* args, int32_t i)
{
    const RValue* v = Argument(args, i);
    switch (Kind(v))
    {
        case VALUE_REAL:
            // The threshold is one half, not zero: 0.5 and -1.0 are false, 0.6 is true. The
            // integer kinds below test for greater than zero, so a negative integer is false too.
            return v->val > 0.5;
        case VALUE_BOOL:
            return v->val != 0.0; // a NaN counts as true
        case VALUE_INT32:
        case VALUE_REF:
            return v->v32 > 0;
        case VALUE_INT64:
            return v->v64 > 0;
        case VALUE_PTR:
        case VALUE_OBJECT:
            return v->ptr != nullptr;
        // An omitted argument therefore reads as false with no report, whereas the numeric getters
        // report undefined as a wrong type.
        case VALUE_UNDEFINED:
            return false;
        default:
            break;
    }
    KQError("%s argument %d incorrect type (%s) expecting a Boolean (KQGB)", BuiltinName(), i + 1,
            RValue_KindName(v));
    return false;
}

void* KQGetPtr(const RValue* args, int32_t i)
{
    const RValue* v = Argument(args, i);
    if (Kind(v) == VALUE_PTR) return v->ptr;
    KQError("%s argument %d incorrect type (%s) expecting a Pointer", BuiltinName(), i + 1,
            RValue_KindName(v));
    return nullptr;
}

int64_t KQGetPtrOrInt(const RValue* args, int32_t i)
{
    const RValue* v = Argument(args, i);
    switch (Kind(v))
    {
        case VALUE_REAL:
            return Real_TruncToInt64(v->val);
        case VALUE_PTR:
        case VALUE_INT64:
            return v->v64;
        case VALUE_INT32:
        case VALUE_REF:
            return static_cast<int64_t>(v->v32);
        default:
            break;
    }
    KQError("%s argument %d incorrect type (%s) expecting a Number or Pointer", BuiltinName(), i + 1,
            RValue_KindName(v));
    // A valid argument can also be -1, so this result alone does not tell a caller that the read
    // failed.
    return -1;
}

const char* KQGetString(const RValue* args, int32_t i)
{
    const RValue* v = Argument(args, i);
    switch (Kind(v))
    {
        case VALUE_STRING:
            // No copy is made: the pointer is into the string's own record and lasts no longer
            // than that text does.
            return (v->pString != nullptr && v->pString->text != nullptr) ? v->pString->text : "";
        case VALUE_REAL:
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_UNDEFINED:
        case VALUE_OBJECT:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
        {
            int32_t capacity = 16;
            size_t used = 0;
            // The conversion hands back a heap buffer that must be released here. Its text is
            // moved to the nursery so that the built-in gets a pointer it never has to free.
            char* base = RValue_ToNewText(v, &capacity, &used);
            if (base == nullptr) return "";
            // The larger of the capacity and used + 1 leaves room for the terminator: capacity 16
            // with 5 bytes used allocates 16, with 16 bytes used it allocates 17.
            size_t size = static_cast<size_t>(capacity) > used ? static_cast<size_t>(capacity) : used + 1;
            char* text = static_cast<char*>(Nursery_Alloc(static_cast<int32_t>(size)));
            std::memcpy(text, base, used);
            text[used] = 0;
            MEM_FREE(base);
            return text;
        }
        default:
            break;
    }
    KQError("%s argument %d incorrect type (%s) expecting a String (KQGS)", BuiltinName(), i + 1,
            RValue_KindName(v));
    return "";
}

QFLObject* KQGetStruct(const RValue* args, int32_t i)
{
    const RValue* v = Argument(args, i);
    // The whole kind word must match, so an object value with extra bits set is refused. The null
    // test has to come before m_objectKind is read.
    if (v->kind == VALUE_OBJECT && v->pObj != nullptr && v->pObj->m_objectKind != OBJECT_KIND_INSTANCE)
        return v->pObj;
    KQError("%s argument %d incorrect type (%s) needs to be a struct", BuiltinName(), i + 1,
            RValue_KindName(v));
    return nullptr;
}

QFLArray* KQGetArray(const RValue* args, int32_t i, bool refuseImmutable)
{
    const RValue* v = Argument(args, i);
    if (Kind(v) != VALUE_ARRAY)
    {
        KQError("%s :: argument %d is not an array", BuiltinName(), i);
        return nullptr;
    }
    // An array value with a null record passes this test and is returned as null without a report,
    // so a null result does not always mean that an error was raised.
    if (refuseImmutable && v->pArray != nullptr && (v->pArray->flags & QFLARRAY_IMMUTABLE) != 0)
    {
        KQError("%s :: argument %d cannot be an immutable array", BuiltinName(), i);
        return nullptr;
    }
    return v->pArray;
}

RValue* KQGetMethod(RValue* args, int32_t i, QFLObject* self, QFLObject* other)
{
    const RValue* v = Argument(args, i);
    if (!KQIsCallable(v))
    {
        KQError("%s :: argument %d is neither a method or a function", BuiltinName(), i);
        return nullptr;
    }
    // The type sits in the high 32 bits of the payload and the index in the low 32. The shift is
    // done unsigned so that no sign bits are drawn in.
    const bool scriptRef =
        Kind(v) == VALUE_REF && static_cast<int32_t>(static_cast<uint64_t>(v->v64) >> 32) == kArgumentsRefScript;
    // Callable and not a number: a method object, returned itself. (Never the shared undefined value:
    // that is not callable.)
    if (v->kind > 15 || (!v->IsNumber() && !scriptRef)) return const_cast<RValue*>(v);
    // Only numbers and script references get this far; both are reduced to a function index.
    int32_t n = RValue_ToInt32(v);
    RValue* method = Nursery_AllocValue();
    RValue callArgs[2];
    // F_Method takes the function as its second argument, as a real, so index 7 is passed as 7.0.
    // Slot 0 is left as constructed.
    callArgs[1].SetReal(static_cast<double>(n));
    F_Method(method, self, other, 2, callArgs);
    return method;
}

int64_t KQGetRefRaw(const RValue* args, int32_t i, int32_t type, bool silent)
{
    const RValue* v = Argument(args, i);
    // An index given as a real (the usual case) truncates as KQGetInt32 does, without the full
    // conversion.
    if (Kind(v) == VALUE_REAL && v->val > -9.2233720368547758e18 && v->val < 9.2233720368547758e18) [[likely]]
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v->val))));
    switch (Kind(v))
    {
        case VALUE_REF:
        {
            int32_t received = static_cast<int32_t>(static_cast<uint64_t>(v->v64) >> 32);
            // The type stays in the returned value: type 2 with index 5 comes back as 8589934597.
            // KQGetRef and KQGetRefValidated cast to int32_t to get the 5.
            if (received == type) return v->v64;
            if (!silent) ReportRefType(i, Ref_TypeName(received), type);
            return -1;
        }
        // Caught before the default branch, where Int32Of would try to convert an object to a
        // number and would report undefined as a missing Number rather than a missing reference.
        case VALUE_UNDEFINED:
        case VALUE_OBJECT:
            if (!silent) ReportRefType(i, RValue_KindName(v), type);
            return -1;
        default:
            // silent is not passed on, so a kind that Int32Of refuses, such as an array, is still
            // reported, and the result is then 0 rather than -1.
            return Int32Of(v, i);
    }
}

int32_t KQGetRef(const RValue* args, int32_t i, int32_t type, int32_t max, void* const* table, bool unchecked,
                 bool silent)
{
    int32_t idx = static_cast<int32_t>(KQGetRefRaw(args, i, type, silent));
    // Skips every check, so the caller may receive the -1 of a mismatched reference or an index
    // beyond max.
    if (unchecked) return idx;
    // The range tests must come first, as they guard the table read. With max 10, index 10 is
    // refused, and 9 passes if there is no table or table[9] is set. The -1 of a type mismatch
    // also ends up here and is reported even when silent.
    if (idx < 0 || idx >= max || (table != nullptr && table[idx] == nullptr))
    {
        KQError("%s argument %d invalid reference to (%s) - requested %d max is %d", BuiltinName(), i + 1,
                Ref_TypeName(type), idx, max);
        return -1;
    }
    return idx;
}

int32_t KQGetRefValidated(const RValue* args, int32_t i, int32_t type, bool (*validator)(int32_t index),
                          bool unchecked, bool silent)
{
    int32_t idx = static_cast<int32_t>(KQGetRefRaw(args, i, type, silent));
    if (validator == nullptr || unchecked) return idx;
    // The validator sees the index unfiltered, including -1 from a mismatched reference, so it
    // must cope with negative and oversized values itself.
    if (!validator(idx))
    {
        KQError("%s argument %d invalid reference to (%s) - requested %d", BuiltinName(), i + 1,
                Ref_TypeName(type), idx);
        return -1;
    }
    return idx;
}
