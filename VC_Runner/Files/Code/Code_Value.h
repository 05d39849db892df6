// RValue: the 16-byte value that every engine and game function passes. It holds a number, a
// reference-counted string, a reference-counted array, a collected object or one of a few other
// kinds. The copy, assignment and release rules and the script operators live here, inline,
// because compiled game code instantiates them at every call site. Numbers never allocate.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_String.h"
#include "Code/GC_Bookkeeping.h"
#include "Support/DS_Compare.h"

class QFLObject;

enum RValueKind : uint32_t
{
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_REF = 15,
    VALUE_UNSET = 0x00FFFFFF,
};

// The kind is the low 24 bits of the kind word; the top byte is zero in every value.
constexpr uint32_t KIND_MASK = 0x00FFFFFFu;
// Kinds that own a reference {string, array, object}: only these are released.
constexpr uint32_t KIND_MASK_OWNS_REF = 0x46u;
// Numeric kinds {real, int32, int64, bool}, tested on the whole kind word.
constexpr uint32_t KIND_MASK_NUMERIC = 0x2481u;
// Kinds that carry an object for dropped-reference bookkeeping {array, object, accessor}.
constexpr uint32_t KIND_MASK_DROPPABLE = 0x844u;

// Flag bits of a value.
constexpr uint32_t VALUE_FLAG_ENUMERABLE = 0x1u;
constexpr uint32_t VALUE_FLAG_CONFIGURABLE = 0x2u;
constexpr uint32_t VALUE_FLAG_WRITABLE = 0x4u;
constexpr uint32_t VALUE_FLAG_OWNED_PTR = 0x8u;

// True when `kind` (a kind number) is in the set `mask`. The bit of the kind's low five bits is
// tested first: for most kinds outside the set that one test decides, and only a kind whose bit is
// set is then tested for the range.
inline bool KindIn(uint32_t kind, uint32_t mask)
{
    return ((mask >> (kind & 31u)) & 1u) != 0 && kind < 32;
}

// Base of native objects that a ptr value can own (flag bit 3): RValue::Release deletes them.
class QFLNativeObject
{
  public:
    virtual ~QFLNativeObject() = default;
};

// The math epsilon used by the comparison operators (changed by the maths built-ins).
extern double g_MathEpsilon;
void Code_SetMathEpsilon(double epsilon);

// Raises "invalid type for <op> lhs=... (type=..), rhs=... (type=..)".
void RValue_OperatorTypeError(const char* op, const RValue* left, const RValue* right);
// The object a value designates: an object value's object, or the instance a number or an
// instance/object reference names; null for anything else.
QFLObject* RValue_ToObject(const RValue* value);

namespace rvalue_detail
{
// Integer arithmetic wraps in two's complement (done on the unsigned type, so it is never undefined).
template <typename T> inline T Add(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}
template <typename T> inline T Sub(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}
template <typename T> inline T Mul(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
}
// Quotients truncate toward zero; the most negative integer divided by -1 stays itself.
template <typename T> inline T Div(T a, T b)
{
    return (b == -1) ? Sub<T>(0, a) : a / b;
}
// Remainders take the sign of the dividend; by -1 they are 0.
template <typename T> inline T Rem(T a, T b)
{
    return (b == -1) ? 0 : a % b;
}
} // namespace rvalue_detail

struct RValue
{
    union
    {
        double val;  // real, bool
        int32_t v32; // int32 (low 4 bytes)
        int64_t v64; // int64, ref
        void* ptr;   // ptr
        QFLString* pString;
        QFLArray* pArray;
        QFLObject* pObj; // object, accessor
    };
    uint32_t flags;
    uint32_t kind;

    // An undefined value.
    RValue() : v64(0), flags(0), kind(VALUE_UNDEFINED) {}
    // Copy into an uninitialised value: flags, kind and payload, plus the reference a copy takes.
    // Both keep only the kind test inline: the reference work of the kinds that own one runs out of
    // line, so that the compiler inlines the test into every caller however large it is.
    RValue(const RValue& source) : v64(source.v64), flags(source.flags), kind(source.kind)
    {
        if (KindIn(kind & KIND_MASK, KIND_MASK_OWNS_REF)) TakeOwnedRef();
    }
    ~RValue()
    {
        if (KindIn(kind & KIND_MASK, KIND_MASK_OWNS_REF)) ReleaseOwnedOutOfLine();
    }

    RValue& operator=(const RValue& source);
    // Identical to operator=; compiled code assigns its constants through it.
    RValue& AssignStatic(const RValue& source) { return *this = source; }

    // Takes the reference that a copy of `source` needs; flags and kind are already copied.
    void AddRef(const RValue& source) { TakeRef(kind & KIND_MASK, source.v64); }
    // Releases the payload by kind; an owned ptr value's native object is deleted.
    void Release();

    static RValue MakeReal(double d)
    {
        RValue v;
        v.val = d;
        v.kind = VALUE_REAL;
        return v;
    }
    static RValue MakeInt32(int32_t i)
    {
        RValue v;
        v.v64 = i;
        v.kind = VALUE_INT32;
        return v;
    }
    static RValue MakeInt64(int64_t i)
    {
        RValue v;
        v.v64 = i;
        v.kind = VALUE_INT64;
        return v;
    }
    static RValue MakeBool(bool b)
    {
        RValue v;
        v.val = b ? 1.0 : 0.0;
        v.kind = VALUE_BOOL;
        return v;
    }
    static RValue MakePtr(void* p)
    {
        RValue v;
        v.ptr = p;
        v.kind = VALUE_PTR;
        return v;
    }
    static RValue MakeUnset()
    {
        RValue v;
        v.kind = VALUE_UNSET;
        return v;
    }
    // A reference value: type id in the high 32 bits, index in the low 32 bits.
    static RValue MakeRef(int32_t type, int32_t index)
    {
        RValue v;
        v.v64 = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) |
                                     static_cast<uint32_t>(index));
        v.kind = VALUE_REF;
        return v;
    }

    uint32_t Kind() const { return kind & KIND_MASK; }
    // The whole kind word is a numeric kind (real, int32, int64, bool).
    bool IsNumber() const { return KindIn(kind, KIND_MASK_NUMERIC); }

    // Raw writers for values that own nothing (the old payload is not released).
    void SetReal(double d)
    {
        val = d;
        kind = VALUE_REAL;
    }
    void SetInt32(int32_t i)
    {
        v64 = i;
        kind = VALUE_INT32;
    }
    void SetInt64(int64_t i)
    {
        v64 = i;
        kind = VALUE_INT64;
    }
    void SetUndefined()
    {
        v64 = 0;
        flags = 0;
        kind = VALUE_UNDEFINED;
    }
    // Releases what the value owns and makes it undefined. Forced inline: every call's result is
    // cleared first, and a value that owns nothing needs only its kind tested.
    [[gnu::always_inline]] void Clear()
    {
        if (KindIn(kind & KIND_MASK, KIND_MASK_OWNS_REF)) ReleaseOwned();
        SetUndefined();
    }

    // The release of a value held by an object that is being retired: a string drops its reference,
    // an array record is not touched (it may belong to an array that dies in the same collection;
    // its count then only stays high, which costs at most one extra copy on write), and the value
    // becomes undefined.
    void DropForRetire()
    {
        if ((kind & KIND_MASK) == VALUE_STRING && pString != nullptr) QFLString::Release(pString);
        SetUndefined();
    }

    // Script arithmetic, in place; each returns the left value.
    // The right operand of += is a value, an int or a double (see AddOperand).
    template <typename Right> RValue& operator+=(const Right& r);
    RValue& operator-=(const RValue& r);
    RValue& operator*=(const RValue& r);
    RValue& operator/=(const RValue& r);
    RValue& operator%=(const RValue& r);
    RValue& operator|=(int r);
    RValue& operator++();
    RValue& operator--();
    RValue operator++(int);
    RValue operator--(int);

    RValue operator+(const RValue& r) const;
    RValue operator+(int r) const;
    RValue operator+(double r) const;
    RValue operator+(float r) const;
    RValue operator-(const RValue& r) const;
    RValue operator-(int r) const;
    RValue operator-(double r) const;
    RValue operator-(int64_t r) const;
    RValue operator*(const RValue& r) const;
    RValue operator*(int r) const;
    RValue operator*(double r) const;
    RValue operator/(const RValue& r) const;
    RValue operator/(double r) const;
    RValue operator%(const RValue& r) const;
    RValue operator%(int r) const;

    // Comparisons with a plain right operand (RValue_Compare with the math epsilon).
    bool operator==(int r) const;
    bool operator==(int64_t r) const;
    bool operator<(int r) const;
    bool operator<(double r) const;
    bool operator<(int64_t r) const;
    bool operator<=(int r) const;
    bool operator<=(double r) const;
    bool operator>(int r) const;
    bool operator>(double r) const;
    bool operator>=(int r) const;
    bool operator>=(double r) const;
    bool operator>=(int64_t r) const;

    // Element i of an array value for reading: null (and a script error) when out of range; the
    // value itself (and a script error) when it is not an array.
    RValue* operator[](int index);
    // Element i for writing: makes the value a writable array with room for it and pushes its
    // holder on the collector context stack (the caller pops it when done).
    RValue* ArrayElementForWrite(int index);

    // The reference-owning part of a release (strings and arrays; objects are collected).
    void ReleaseOwned()
    {
        uint32_t k = kind & KIND_MASK;
        if (k == VALUE_STRING)
        {
            if (pString != nullptr) QFLString::Release(pString);
            pString = nullptr;
        }
        else if (k == VALUE_ARRAY)
        {
            if (g_ArrayCopyOnWrite && pArray != nullptr)
            {
                --pArray->refCount;
                if (pArray->owner == nullptr) pArray->owner = g_pArrayOwner;
            }
        }
    }

  private:
    __attribute__((noinline)) void ReleaseOwnedOutOfLine() { ReleaseOwned(); }
    __attribute__((noinline)) void TakeOwnedRef() { TakeRef(kind & KIND_MASK, v64); }
    void TakeRef(uint32_t k, int64_t payload)
    {
        v64 = payload;
        if (k == VALUE_STRING)
        {
            if (pString != nullptr) ++pString->refCount;
        }
        else if (k == VALUE_OBJECT)
        {
            if (pObj != nullptr) GC_WriteBarrier(GC_CurrentContext(), pObj);
        }
        else if (k == VALUE_ARRAY)
        {
            if (pArray != nullptr)
            {
                if (g_ArrayCopyOnWrite)
                {
                    ++pArray->refCount;
                    if (pArray->owner == nullptr) pArray->owner = g_pArrayOwner;
                }
                if (g_GCEnabled && g_GCContextStack.count > 0)
                    GC_WriteBarrierArray(GC_CurrentContext(), pArray);
            }
        }
    }
    // R as real: its double when it is a real, else the conversion.
    static double AsReal(const RValue& r)
    {
        return (r.kind & KIND_MASK) == VALUE_REAL ? r.val : RValue_ToReal(&r);
    }
    // A string left operand becomes a real (its record released).
    void BecomeReal(double d)
    {
        ReleaseOwned();
        SetReal(d);
    }
};
static_assert(sizeof(RValue) == 16, "RValue is a 16-byte value");

inline RValue* QFLArray::GetElement(int32_t index) const
{
    return items + index;
}

// Shared read-only values: undefined, true and false.
extern const RValue g_undefinedRV;
extern const RValue gs_constTrue;
extern const RValue gs_constFalse;

// The runtime entry of the copy constructor for compiled code: zeroes the target first.
void RValue_CopyConstruct(RValue* target, const RValue* source);

// ---- Assignment and release ----------------------------------------------------------------------

inline RValue& RValue::operator=(const RValue& source)
{
    if (this == &source) return *this;
    const int64_t payload = source.v64;
    const uint32_t newFlags = source.flags;
    const uint32_t newKind = source.kind;
    const uint32_t oldKind = kind & KIND_MASK;
    const int64_t oldPayload = v64;
    if (KindIn(oldKind, KIND_MASK_OWNS_REF)) ReleaseOwned();
    flags = newFlags;
    kind = newKind;
    const uint32_t k = newKind & KIND_MASK;
    if (KindIn(k, KIND_MASK_OWNS_REF))
    {
        TakeRef(k, payload);
        return *this;
    }
    if (k == VALUE_UNDEFINED && KindIn(oldKind, KIND_MASK_DROPPABLE))
        GC_NoteDroppedValue(oldKind, oldPayload);
    v64 = payload;
    return *this;
}

inline void RValue::Release()
{
    switch (kind & KIND_MASK)
    {
        case VALUE_STRING:
        case VALUE_ARRAY:
            ReleaseOwned();
            break;
        case VALUE_PTR:
            if ((flags & VALUE_FLAG_OWNED_PTR) != 0 && ptr != nullptr)
            {
                delete static_cast<QFLNativeObject*>(ptr);
                ptr = nullptr;
            }
            break;
        default:
            break;
    }
}

// ---- In-place arithmetic -------------------------------------------------------------------------

namespace rvalue_detail
{
// What += reads of its right operand: a value reads its own kind and payload; an int reads as an
// int32 value, a double as a real one.
template <typename Right> struct AddOperand;
template <> struct AddOperand<RValue>
{
    static uint32_t Kind(const RValue& r) { return r.kind & KIND_MASK; }
    static int32_t Int32(const RValue& r) { return RValue_ToInt32(&r); }
    static int64_t Int64(const RValue& r) { return RValue_ToInt64(&r); }
    static double Real(const RValue& r) { return r.val; }
    // The right operand as the error message shows it.
    static const RValue& Shown(const RValue& r) { return r; }
};
template <> struct AddOperand<int>
{
    static uint32_t Kind(int) { return VALUE_INT32; }
    static int32_t Int32(int r) { return r; }
    static int64_t Int64(int r) { return r; }
    static double Real(int r) { return r; }
    static RValue Shown(int r) { return RValue::MakeReal(r); }
};
template <> struct AddOperand<double>
{
    static uint32_t Kind(double) { return VALUE_REAL; }
    static int32_t Int32(double) { return 0; }
    static int64_t Int64(double) { return 0; }
    static double Real(double r) { return r; }
    static RValue Shown(double r) { return RValue::MakeReal(r); }
};
} // namespace rvalue_detail

template <typename Right> inline RValue& RValue::operator+=(const Right& r)
{
    using namespace rvalue_detail;
    using Operand = AddOperand<Right>;
    const uint32_t rk = Operand::Kind(r);
    switch (kind & KIND_MASK)
    {
        case VALUE_STRING:
            if constexpr (std::is_same_v<Right, RValue>)
            {
                if (rk == VALUE_STRING)
                {
                    RValue_ConcatString(this, &r);
                    break;
                }
            }
            KQError("unable to add a number to string");
            break;
        case VALUE_INT32:
            if (rk == VALUE_INT64)
                SetInt64(Add<int64_t>(v32, Operand::Int64(r)));
            else if (rk == VALUE_REAL)
                SetReal(static_cast<double>(v32) + Operand::Real(r));
            else
                SetInt32(Add<int32_t>(v32, Operand::Int32(r)));
            break;
        case VALUE_INT64:
            if (rk == VALUE_REAL)
                SetReal(static_cast<double>(v64) + Operand::Real(r));
            else
                SetInt64(Add<int64_t>(v64, Operand::Int64(r)));
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            if constexpr (std::is_same_v<Right, RValue>)
                SetReal(val + AsReal(r));
            else
                SetReal(val + Operand::Real(r));
            break;
        default:
        {
            const RValue& right = Operand::Shown(r);
            RValue_OperatorTypeError("+=", this, &right);
            break;
        }
    }
    return *this;
}

inline RValue& RValue::operator-=(const RValue& r)
{
    using namespace rvalue_detail;
    const uint32_t rk = r.kind & KIND_MASK;
    switch (kind & KIND_MASK)
    {
        case VALUE_STRING:
        {
            double left = RValue_ToReal(this);
            double right = AsReal(r);
            BecomeReal(left - right);
            break;
        }
        case VALUE_INT32:
            if (rk == VALUE_INT64)
                SetInt64(Sub<int64_t>(v32, r.v64));
            else if (rk == VALUE_REAL)
                SetReal(static_cast<double>(v32) - r.val);
            else
                SetInt32(Sub<int32_t>(v32, RValue_ToInt32(&r)));
            break;
        case VALUE_INT64:
            if (rk == VALUE_REAL)
                SetReal(static_cast<double>(v64) - r.val);
            else
                SetInt64(Sub<int64_t>(v64, RValue_ToInt64(&r)));
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            SetReal(val - AsReal(r));
            break;
        default:
            RValue_OperatorTypeError("-=", this, &r);
            break;
    }
    return *this;
}

inline RValue& RValue::operator*=(const RValue& r)
{
    using namespace rvalue_detail;
    const uint32_t rk = r.kind & KIND_MASK;
    if (rk == VALUE_STRING && IsNumber())
    {
        String_Repeat(this, &r);
        return *this;
    }
    switch (kind & KIND_MASK)
    {
        case VALUE_INT32:
            if (rk == VALUE_INT32)
                SetInt32(Mul<int32_t>(v32, r.v32));
            else if (rk == VALUE_INT64)
                SetInt64(Mul<int64_t>(v32, r.v64));
            else
                SetReal(static_cast<double>(v32) * AsReal(r));
            break;
        case VALUE_INT64:
            if (rk == VALUE_INT32)
                SetInt64(Mul<int64_t>(v64, r.v32));
            else if (rk == VALUE_INT64)
                SetInt64(Mul<int64_t>(v64, r.v64));
            else
                SetReal(static_cast<double>(v64) * AsReal(r));
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            SetReal(val * AsReal(r));
            break;
        default: // strings and every non-number
            RValue_OperatorTypeError("*=", this, &r);
            break;
    }
    return *this;
}

inline RValue& RValue::operator/=(const RValue& r)
{
    using namespace rvalue_detail;
    const uint32_t rk = r.kind & KIND_MASK;
    switch (kind & KIND_MASK)
    {
        case VALUE_STRING:
        {
            double left = RValue_ToReal(this);
            double right = AsReal(r);
            BecomeReal(left / right);
            break;
        }
        case VALUE_INT32:
            if (rk == VALUE_INT32)
            {
                if (r.v32 == 0)
                {
                    KQError("divide by zero");
                    SetInt32(0);
                }
                else
                    SetInt32(Div<int32_t>(v32, r.v32));
            }
            else if (rk == VALUE_INT64)
            {
                if (r.v64 == 0)
                {
                    KQError("divide by zero");
                    SetInt64(0);
                }
                else
                    SetInt64(Div<int64_t>(v32, r.v64));
            }
            else
                SetReal(static_cast<double>(v32) / AsReal(r));
            break;
        case VALUE_INT64:
            if (rk == VALUE_PTR)
                RValue_OperatorTypeError("/=", this, &r);
            else if (rk == VALUE_INT32 || rk == VALUE_INT64)
            {
                int64_t d = (rk == VALUE_INT32) ? r.v32 : r.v64;
                if (d == 0)
                {
                    KQError("divide by zero");
                    SetInt64(0);
                }
                else
                    SetInt64(Div<int64_t>(v64, d));
            }
            else
                SetReal(static_cast<double>(v64) / AsReal(r));
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            if (rk == VALUE_PTR)
                RValue_OperatorTypeError("/=", this, &r);
            else
                SetReal(val / AsReal(r));
            break;
        default:
            RValue_OperatorTypeError("/=", this, &r);
            break;
    }
    return *this;
}

inline RValue& RValue::operator%=(const RValue& r)
{
    using namespace rvalue_detail;
    const uint32_t rk = r.kind & KIND_MASK;
    switch (kind & KIND_MASK)
    {
        case VALUE_STRING:
        {
            double left = RValue_ToReal(this);
            double right = AsReal(r);
            if (right == 0.0)
            {
                KQError("unable to mod by 0");
                break;
            }
            BecomeReal(std::fmod(left, right));
            break;
        }
        case VALUE_INT32:
            if (rk == VALUE_PTR)
                RValue_OperatorTypeError("%=", this, &r);
            else if (rk == VALUE_INT32)
            {
                if (r.v32 != 0) SetInt32(Rem<int32_t>(v32, r.v32));
            }
            else if (rk == VALUE_INT64)
            {
                if (r.v64 != 0) SetInt64(Rem<int64_t>(v32, r.v64));
            }
            else
            {
                double right = AsReal(r);
                if (right == 0.0)
                    KQError("unable to mod by 0");
                else
                    SetReal(std::fmod(static_cast<double>(v32), right));
            }
            break;
        case VALUE_INT64:
            if (rk == VALUE_PTR)
                RValue_OperatorTypeError("%=", this, &r);
            else if (rk == VALUE_INT32 || rk == VALUE_INT64)
            {
                int64_t d = (rk == VALUE_INT32) ? r.v32 : r.v64;
                if (d != 0) SetInt64(Rem<int64_t>(v64, d));
            }
            else
            {
                double right = AsReal(r);
                if (right == 0.0)
                    KQError("unable to mod by 0");
                else
                    SetReal(std::fmod(static_cast<double>(v64), right));
            }
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            if (rk == VALUE_PTR)
                RValue_OperatorTypeError("%=", this, &r);
            else
            {
                double right = AsReal(r);
                if (right == 0.0)
                    KQError("unable to mod by 0");
                else
                    SetReal(std::fmod(val, right));
            }
            break;
        default:
            RValue_OperatorTypeError("%=", this, &r);
            break;
    }
    return *this;
}

inline RValue& RValue::operator|=(int r)
{
    switch (kind & KIND_MASK)
    {
        case VALUE_INT32:
            SetInt32(v32 | r);
            break;
        case VALUE_INT64:
            SetInt64(v64 | static_cast<int64_t>(r));
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            SetReal(static_cast<double>(Real_TruncToInt64(val) | static_cast<int64_t>(r)));
            break;
        default:
        {
            RValue right = MakeReal(r);
            RValue_OperatorTypeError("|=", this, &right);
            break;
        }
    }
    return *this;
}

inline RValue& RValue::operator++()
{
    using namespace rvalue_detail;
    switch (kind & KIND_MASK)
    {
        case VALUE_STRING:
            BecomeReal(RValue_ToReal(this) + 1.0);
            break;
        case VALUE_INT32:
            SetInt32(Add<int32_t>(v32, 1));
            break;
        case VALUE_INT64:
            SetInt64(Add<int64_t>(v64, 1));
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            SetReal(val + 1.0);
            break;
        default:
            RValue_OperatorTypeError("++", this, this);
            break;
    }
    return *this;
}

inline RValue& RValue::operator--()
{
    using namespace rvalue_detail;
    switch (kind & KIND_MASK)
    {
        case VALUE_STRING:
            BecomeReal(RValue_ToReal(this) - 1.0);
            break;
        case VALUE_INT32:
            SetInt32(Sub<int32_t>(v32, 1));
            break;
        case VALUE_INT64:
            SetInt64(Sub<int64_t>(v64, 1));
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            SetReal(val - 1.0);
            break;
        default:
            RValue_OperatorTypeError("--", this, this);
            break;
    }
    return *this;
}

inline RValue RValue::operator++(int)
{
    RValue old(*this);
    ++*this;
    return old;
}

inline RValue RValue::operator--(int)
{
    RValue old(*this);
    --*this;
    return old;
}

// ---- Two-operand forms: copy the left operand, apply the in-place operation, return the copy -------

inline RValue RValue::operator+(const RValue& r) const
{
    RValue t(*this);
    t += r;
    return t;
}
inline RValue RValue::operator+(int r) const
{
    RValue t(*this);
    t += r;
    return t;
}
inline RValue RValue::operator+(double r) const
{
    RValue t(*this);
    t += r;
    return t;
}
inline RValue RValue::operator+(float r) const
{
    RValue t(*this);
    t += static_cast<double>(r);
    return t;
}
inline RValue operator+(int l, const RValue& r)
{
    RValue t = RValue::MakeReal(l);
    t += r;
    return t;
}
inline RValue operator+(double l, const RValue& r)
{
    RValue t = RValue::MakeReal(l);
    t += r;
    return t;
}
inline RValue operator+(int64_t l, const RValue& r)
{
    RValue t = RValue::MakeInt64(l);
    t += r;
    return t;
}
inline RValue RValue::operator-(const RValue& r) const
{
    RValue t(*this);
    t -= r;
    return t;
}
inline RValue RValue::operator-(int r) const
{
    RValue t(*this);
    t -= MakeReal(r);
    return t;
}
inline RValue RValue::operator-(double r) const
{
    RValue t(*this);
    t -= MakeReal(r);
    return t;
}
inline RValue RValue::operator-(int64_t r) const
{
    RValue t(*this);
    t -= MakeInt64(r);
    return t;
}
inline RValue operator-(int l, const RValue& r)
{
    RValue t = RValue::MakeReal(l);
    t -= r;
    return t;
}
inline RValue operator-(double l, const RValue& r)
{
    RValue t = RValue::MakeReal(l);
    t -= r;
    return t;
}
inline RValue RValue::operator*(const RValue& r) const
{
    RValue t(*this);
    t *= r;
    return t;
}
inline RValue RValue::operator*(int r) const
{
    RValue t(*this);
    t *= MakeReal(r);
    return t;
}
inline RValue RValue::operator*(double r) const
{
    RValue t(*this);
    t *= MakeReal(r);
    return t;
}
inline RValue operator*(int l, const RValue& r)
{
    RValue t = RValue::MakeReal(l);
    t *= r;
    return t;
}
inline RValue operator*(double l, const RValue& r)
{
    RValue t = RValue::MakeReal(l);
    t *= r;
    return t;
}
inline RValue RValue::operator/(const RValue& r) const
{
    RValue t(*this);
    t /= r;
    return t;
}
inline RValue RValue::operator/(double r) const
{
    RValue t(*this);
    t /= MakeReal(r);
    return t;
}
inline RValue operator/(double l, const RValue& r)
{
    RValue t = RValue::MakeReal(l);
    t /= r;
    return t;
}
inline RValue RValue::operator%(const RValue& r) const
{
    RValue t(*this);
    t %= r;
    return t;
}
inline RValue RValue::operator%(int r) const
{
    RValue t(*this);
    t %= MakeReal(r);
    return t;
}

// ---- Comparisons ---------------------------------------------------------------------------------

inline bool RValue::operator==(int r) const
{
    RValue right = MakeReal(r);
    return RValue_Compare(this, &right, 0, g_MathEpsilon) == 0;
}
inline bool RValue::operator==(int64_t r) const
{
    RValue right = MakeInt64(r);
    return RValue_Compare(this, &right, 0, g_MathEpsilon) == 0;
}
inline bool RValue::operator<(int r) const
{
    RValue right = MakeReal(r);
    return RValue_Compare(this, &right, 1, g_MathEpsilon) == -1;
}
inline bool RValue::operator<(double r) const
{
    RValue right = MakeReal(r);
    return RValue_Compare(this, &right, 1, g_MathEpsilon) == -1;
}
inline bool RValue::operator<(int64_t r) const
{
    RValue right = MakeInt64(r);
    return RValue_Compare(this, &right, 1, g_MathEpsilon) == -1;
}
inline bool RValue::operator<=(int r) const
{
    RValue right = MakeReal(r);
    int32_t c = RValue_Compare(this, &right, 1, g_MathEpsilon);
    return c == -1 || c == 0;
}
inline bool RValue::operator<=(double r) const
{
    RValue right = MakeReal(r);
    int32_t c = RValue_Compare(this, &right, 1, g_MathEpsilon);
    return c == -1 || c == 0;
}
inline bool RValue::operator>(int r) const
{
    RValue right = MakeReal(r);
    return RValue_Compare(this, &right, 1, g_MathEpsilon) == 1;
}
inline bool RValue::operator>(double r) const
{
    RValue right = MakeReal(r);
    return RValue_Compare(this, &right, 1, g_MathEpsilon) == 1;
}
inline bool RValue::operator>=(int r) const
{
    RValue right = MakeReal(r);
    int32_t c = RValue_Compare(this, &right, 1, g_MathEpsilon);
    return c == 0 || c == 1;
}
inline bool RValue::operator>=(double r) const
{
    RValue right = MakeReal(r);
    int32_t c = RValue_Compare(this, &right, 1, g_MathEpsilon);
    return c == 0 || c == 1;
}
inline bool RValue::operator>=(int64_t r) const
{
    RValue right = MakeInt64(r);
    int32_t c = RValue_Compare(this, &right, 1, g_MathEpsilon);
    return c == 0 || c == 1;
}

// ---- Element access ------------------------------------------------------------------------------

inline RValue* RValue::operator[](int index)
{
    if ((kind & KIND_MASK) != VALUE_ARRAY || pArray == nullptr)
    {
        KQError("trying to index variable that is not an array");
        return this;
    }
    if (index < 0 || index >= pArray->length)
    {
        KQError("index out of bounds request %d maximum size is %d", index, pArray->length);
        return nullptr;
    }
    return pArray->items + index;
}

// ---- Argument block ------------------------------------------------------------------------------

// The local argument block of a compiled function: max(passed, declared minimum) values, copies of
// the passed arguments followed by undefined values, with a pointer to each.
class ArgumentArray
{
  public:
    ArgumentArray(int32_t passed, int32_t minimum, RValue** arguments);
    ~ArgumentArray();
    ArgumentArray(const ArgumentArray&) = delete;
    ArgumentArray& operator=(const ArgumentArray&) = delete;

    int32_t Count() const { return m_count; }
    RValue** Pointers() const { return static_cast<RValue**>(m_block); }
    RValue& operator[](int32_t i) const { return *Pointers()[i]; }

  private:
    int32_t m_count;
    void* m_block;
};
