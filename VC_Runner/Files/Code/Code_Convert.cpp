/*
 * Turns tagged RValue values into C++ numbers, booleans, pointers, hash keys and text, and maps
 * reference types to names and back. The converters branch on the kind word under KIND_MASK, and
 * an object given to a number converter goes through JS_ToNumber first and then through the same
 * converter again. Kinds that cannot be converted go to KQError, which may return, so a neutral
 * result follows the call. The text writer calls itself for array elements and sends its output
 * through one growing buffer whose cursor, base and capacity belong to the caller. Its nesting
 * counter and the visited marks are shared state, kept balanced by scope objects even when a
 * script method throws.
 */
#include "Code/Code_Convert.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <strings.h>

#include "Buffer/IBuffer.h"
#include "Code/Code_Parse.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/Code_Visited.h"
#include "Object/JS_Convert.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/CRC32.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Platform/RadixText.h"

namespace
{
// Installed by the asset directory.
constinit CodeAssetFinder g_CodeAssetFinder = nullptr;

// Printing state of the value-to-text writer.
int32_t g_printDepth = 0;
// Above zero while the writer is inside an array or object, and strings then get quotes. The
// string a is written bare at the top level but as "a" inside an array.
int32_t g_quoteDepth = 0;

struct RefTypeRow
{
    const char* name;
    int32_t id;
};
// Searched from the top in both directions, by id and by name. An id is the upper half of a
// reference's 64-bit payload. Code_AssetRefFromName builds its ids by setting 0x1000000 on the
// finder's type, so a finder type of 1 gives 0x1000001, the "sprite" row; new asset rows have to
// follow that scheme.
const RefTypeRow kRefTypes[] = {
    {"instance", 0x4000001},
    {"ds_list", 0x2000001},
    {"ds_map", 0x2000002},
    {"ds_grid", 0x2000004},
    {"ds_queue", 0x2000008},
    {"ds_stack", 0x2000010},
    {"ds_priority", 0x2000020},
    {"object", 0x1000000},
    {"sprite", 0x1000001},
    {"sound", 0x1000002},
    {"room", 0x1000003},
    {"path", 0x1000004},
    {"script", 0x1000005},
    {"font", 0x1000006},
    {"timeline", 0x1000007},
    {"shader", 0x1000008},
    {"sequence", 0x1000009},
    {"animcurve", 0x100000A},
    {"particle_system_resource", 0x100000B},
    {"dbgref", 0x4000002},
    {"particle_system_instance", 0x4000004},
    {"particle_emitter", 0x4000008},
    {"particle_type", 0x4000010},
    {"buffer", 0x8000001},
    {"vertex_buffer", 0x8000002},
    {"vertex_format", 0x8000003},
    {"surface", 0x8000004},
    {"time_source", 0x8000005},
    {"layer", 0x8000006},
    {"flexpanel", 0x8000007},
    {"tilemap", 0x100000C},
    {"tileset", 0x100000D},
};

// Converts an object through JS_ToNumber into `out`.
void ObjectToNumber(RValue* out, const RValue* value)
{
    JS_ToNumber(out, value, false);
}

// Raises a counter for the lifetime of the scope. The destructor also runs on a break out of the
// switch and when a script method throws, so a failed print cannot leave later top-level strings
// quoted.
struct DepthScope
{
    int32_t& depth;
    explicit DepthScope(int32_t& d) : depth(d) { ++depth; }
    ~DepthScope() { --depth; }
};

// Marks a container only while its own contents are being written. An array that appears twice
// side by side is therefore printed twice, and only one reached from inside itself meets the
// recursion warning. The scope does not test for an earlier mark, so Code_IsVisited has to be
// asked before it is created.
struct VisitedScope
{
    const void* p;
    explicit VisitedScope(const void* pointer) : p(pointer) { Code_VisitedAdd(p); }
    ~VisitedScope() { Code_VisitedRemove(p); }
};

// Adds n bytes and a terminator, growing the block to twice its size or to the needed size,
// whichever is larger. With capacity 16 and 10 bytes used, adding 10 needs 21 and grows to 32,
// while adding 40 needs 51 and grows to 52. The three caller variables change together, so no
// caller may keep its own copy of the base or cursor across a call.
void Append(char** cursor, char** base, int32_t* capacity, const char* text, size_t n)
{
    // A null base is a valid start. The first block holds the text plus 16 bytes, so the growth
    // test below does not fire for this same append.
    if (*base == nullptr)
    {
        int32_t c = static_cast<int32_t>(n + 16);
        *base = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(c)));
        (*base)[0] = 0;
        *cursor = *base;
        *capacity = c;
    }
    // Kept as an offset because Reallocate may move the block; the cursor is rebuilt from the new
    // base afterwards.
    size_t used = static_cast<size_t>(*cursor - *base);
    if (static_cast<size_t>(*capacity) < used + n + 1)
    {
        size_t grown = static_cast<size_t>(*capacity) * 2;
        if (grown < used + n + 2) grown = used + n + 2;
        // Doubling can pass the int32 limit while the text itself still fits. A capacity of
        // 0x50000000 doubles to 0xA0000000 and is clamped to 0x7FFFFFFF here instead of being
        // refused.
        if (grown > 0x7FFFFFFFu && used + n + 2 <= 0x7FFFFFFFu) grown = 0x7FFFFFFFu;
        if (grown > 0x7FFFFFFFu)
        {
            // The text cannot grow past what an int32 capacity describes: this append is dropped.
            KQError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                    static_cast<unsigned long long>(grown));
            // Reached when KQError returns. Cursor, base and capacity are untouched, so the buffer
            // still holds the earlier text and a later, shorter append can succeed.
            return;
        }
        *base = static_cast<char*>(MemoryManager::Reallocate(*base, grown, __FILE__, __LINE__));
        *capacity = static_cast<int32_t>(grown);
        *cursor = *base + used;
    }
    std::memcpy(*cursor, text, n);
    *cursor += n;
    **cursor = 0;
}

void AppendText(char** cursor, char** base, int32_t* capacity, const char* text)
{
    Append(cursor, base, capacity, text, std::strlen(text));
}

void AppendReal(char** cursor, char** base, int32_t* capacity, double d)
{
    if (std::isnan(d))
    {
        AppendText(cursor, base, capacity, "NaN");
        return;
    }
    if (std::isinf(d))
    {
        AppendText(cursor, base, capacity, d < 0 ? "-inf" : "inf");
        return;
    }
    char small[64];
    // The range is tested before the cast because converting an out-of-range double to int64 is
    // undefined. The upper bound is exclusive: it is 2^63, one more than the largest int64.
    if (d >= -9.2233720368547758e18 && d < 9.2233720368547758e18 &&
        d == static_cast<double>(static_cast<int64_t>(d)))
    {
        std::snprintf(small, sizeof(small), "%lld", static_cast<long long>(static_cast<int64_t>(d)));
        AppendText(cursor, base, capacity, small);
        return;
    }
    // The return value is the length the full text needs, even when it was cut. A value like 1e300
    // needs 304 characters, so it is formatted again into a heap block of exactly that size plus
    // the terminator.
    int n = std::snprintf(small, sizeof(small), "%.2f", d);
    if (n >= 0 && n < static_cast<int>(sizeof(small)))
    {
        AppendText(cursor, base, capacity, small);
        return;
    }
    char* big = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(n) + 1));
    std::snprintf(big, static_cast<size_t>(n) + 1, "%.2f", d);
    AppendText(cursor, base, capacity, big);
    MEM_FREE(big);
}

// The member `slot` of the object or the first prototype that has it.
const RValue* FindAlongChain(QFLObject* object, int32_t slot)
{
    for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
        if (const RValue* cell = p->FindOwnSlot(slot)) return cell;
    return nullptr;
}
} // namespace

// ---- Conversions ---------------------------------------------------------------------------------

int64_t Real_TruncToInt64(double d)
{
    // NaN has to be caught first: every comparison with it is false, so it would pass both limit
    // tests and reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

int32_t Real_TruncToInt32(double d)
{
    if (std::isnan(d)) return 0;
    // Both int32 limits are exact as doubles, so saturating at them gives the same result as
    // truncation for values just past them: 2147483647.5 gives 2147483647 either way.
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

float Real_ToFloat(double d)
{
    // FLT_MAX plus half its last place: from there on the rounding goes to infinity.
    constexpr double kOverflow = 340282356779733661637539395458142568448.0; // 2^128 - 2^103
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d >= kOverflow) return std::numeric_limits<float>::infinity();
    if (d <= -kOverflow) return -std::numeric_limits<float>::infinity();
    // Values between the largest float and kOverflow round down to the largest float: 3.4028235e38
    // ends here, while 3.5e38 has already become infinite above. With these four tests the cast
    // below sees only values in float range, or NaN, which passes through as NaN.
    if (d > kMax) return std::numeric_limits<float>::max();
    if (d < -kMax) return -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

// Undefined values and arrays have no case of their own and end in the default branch, which names
// the kind in the error.
double RValue_ToReal(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            return value->val;
        case VALUE_STRING:
        {
            const char* text = RValue_StringTextOrNull(value);
            if (text == nullptr) return 0.0;
            double d = 0.0;
            if (!ParseReal(text, &d)) KQError("unable to convert string \"%s\" to number", text);
            return d;
        }
        case VALUE_INT32:
        case VALUE_REF:
            // Only the index of a reference counts and its type is dropped, so a reference to
            // sprite 5 becomes 5.0, as does one to sound 5.
            return static_cast<double>(value->v32);
        case VALUE_INT64:
            // Doubles hold integers exactly only up to 2^53, so larger values may be rounded:
            // 9007199254740993 becomes 9007199254740992.
            return static_cast<double>(value->v64);
        case VALUE_OBJECT:
        {
            RValue number;
            ObjectToNumber(&number, value);
            return RValue_ToReal(&number);
        }
        case VALUE_UNSET:
            KQError("REAL argument is unset");
            return 0.0;
        default:
            KQError("REAL argument incorrect type %s", RValue_KindName(value));
            return 0.0;
    }
}

int32_t RValue_ToInt32(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            return Real_TruncToInt32(value->val);
        case VALUE_STRING:
        {
            const char* text = RValue_StringTextOrNull(value);
            if (text == nullptr) return 0;
            int32_t i = 0;
            if (!ParseInt32(text, &i)) KQError("unable to convert string \"%s\" to integer", text);
            return i;
        }
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_REF:
        case VALUE_PTR:
            // Takes the 32-bit payload without saturating, unlike the real case above. The int64
            // 4294967301 (0x100000005) gives 5, whereas the real 4294967301.0 gives INT32_MAX.
            return value->v32;
        case VALUE_OBJECT:
        {
            RValue number;
            ObjectToNumber(&number, value);
            return RValue_ToInt32(&number);
        }
        case VALUE_UNDEFINED:
            KQError("I32 argument is undefined");
            return 0;
        case VALUE_ARRAY:
            KQError("I32 argument is array");
            return 0;
        case VALUE_UNSET:
            KQError("I32 argument is unset");
            return 0;
        default:
            KQError("I32 argument incorrect type %d", static_cast<int>(value->kind & KIND_MASK));
            return 0;
    }
}

int64_t RValue_ToInt64(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            return Real_TruncToInt64(value->val);
        case VALUE_STRING:
        {
            const char* text = RValue_StringTextOrNull(value);
            if (text == nullptr) return 0;
            int64_t i = 0;
            if (!ParseInt64(text, &i)) KQError("unable to convert string \"%s\" to int64", text);
            return i;
        }
        case VALUE_INT32:
        case VALUE_REF:
            // The int32 result widens with its sign, so -1 stays -1 as an int64.
            return value->v32;
        case VALUE_INT64:
        case VALUE_PTR:
            return value->v64;
        case VALUE_OBJECT:
        {
            RValue number;
            ObjectToNumber(&number, value);
            return RValue_ToInt64(&number);
        }
        case VALUE_UNDEFINED:
            KQError("I64 argument is undefined");
            return 0;
        case VALUE_ARRAY:
            KQError("INT64 argument is array");
            return 0;
        case VALUE_UNSET:
            KQError("I64 argument is unset");
            return 0;
        default:
            KQError("I64 argument incorrect type %d", static_cast<int>(value->kind & KIND_MASK));
            return 0;
    }
}

bool RValue_ToBool(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            // The threshold is one half, not zero: 0.5 and -1 are false, 0.51 is true, and NaN is
            // false because the comparison fails.
            return value->val > 0.5;
        case VALUE_STRING:
        {
            const char* text = RValue_StringTextOrNull(value);
            bool b = false;
            if (!ParseBool(text ? text : "", &b))
            {
                KQError("unable to convert string \"%s\" to bool", text ? text : "");
                return false;
            }
            return b;
        }
        case VALUE_INT32:
        case VALUE_REF:
            // Only positive values are true, so negative numbers and a reference with index 0 are
            // false.
            return value->v32 > 0;
        case VALUE_INT64:
            return value->v64 > 0;
        case VALUE_PTR:
        case VALUE_OBJECT:
            // An object is judged by its pointer alone. Unlike the number converters, this runs no
            // conversion on it.
            return value->ptr != nullptr;
        case VALUE_UNDEFINED:
            // Undefined is simply false here, while RValue_ToInt32 and RValue_ToInt64 raise an
            // error for it.
            return false;
        case VALUE_ARRAY:
            KQError("bool argument is array");
            return false;
        case VALUE_UNSET:
            KQError("bool argument is unset");
            return false;
        default:
            KQError("bool argument incorrect type %d", static_cast<int>(value->kind & KIND_MASK));
            return false;
    }
}

void* RValue_ToPtr(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            return reinterpret_cast<void*>(static_cast<intptr_t>(Real_TruncToInt64(value->val)));
        case VALUE_STRING:
        {
            const char* text = RValue_StringTextOrNull(value);
            if (text == nullptr) return nullptr;
            // Parsing stops at the first character that is not a hexadecimal digit and raises no
            // error. "ff" and "0xff" both give 255, "12z" gives 0x12, and text without leading
            // digits gives null.
            return reinterpret_cast<void*>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 16)));
        }
        case VALUE_INT32:
        case VALUE_REF:
            return reinterpret_cast<void*>(static_cast<intptr_t>(value->v32));
        case VALUE_INT64:
            return reinterpret_cast<void*>(static_cast<intptr_t>(value->v64));
        case VALUE_PTR:
            return value->ptr;
        case VALUE_OBJECT:
            // The object's own pointer is returned and no reference is taken here, so it is good
            // only as long as something else keeps the object alive. The same holds for the array
            // below.
            return value->pObj;
        case VALUE_ARRAY:
            return value->pArray;
        case VALUE_UNDEFINED:
            KQError("PTR argument is undefined");
            return nullptr;
        case VALUE_UNSET:
            KQError("PTR argument is unset");
            return nullptr;
        default:
            KQError("PTR argument incorrect type %d", static_cast<int>(value->kind & KIND_MASK));
            return nullptr;
    }
}

// Equal keys do not prove equal values: undefined and the int64 1 both give 1. A caller still has
// to compare the values themselves.
uint64_t RValue_ToHash(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_STRING:
            return value->pString != nullptr ? CRC32_String(value->pString->text) : 0;
        case VALUE_UNDEFINED:
            return 1;
        case VALUE_INT32:
            // Sign extension makes an int32 agree with the int64 of the same value, so both forms
            // of -1 give 0xFFFFFFFFFFFFFFFF. A real is hashed by its bit pattern, so 1.0 and the
            // int32 1 differ.
            return static_cast<uint64_t>(static_cast<int64_t>(value->v32));
        case VALUE_UNSET:
            KQError("HASH argument is unset");
            return static_cast<uint64_t>(value->v64);
        default:
            return static_cast<uint64_t>(value->v64);
    }
}

char* VM_IntToString(int32_t value, char* buffer, int radix)
{
    return IntToRadixString(value, buffer, radix);
}

void Code_SetAssetFinder(CodeAssetFinder finder)
{
    g_CodeAssetFinder = finder;
}

bool Code_AssetRefFromName(const char* name, RValue* out)
{
    out->Clear();
    // The failure result is stored first, so each early return below leaves -1.0 in the output.
    out->SetReal(-1.0);
    if (name == nullptr || g_CodeAssetFinder == nullptr) return false;
    // Starts negative so that a finder which returns an index without setting a type is refused by
    // the test below. Index 3 with type 1 becomes a reference that prints as "ref sprite 3".
    int32_t type = -1;
    int32_t index = g_CodeAssetFinder(name, &type);
    if (index < 0 || type < 0) return false;
    *out = RValue::MakeRef(0x1000000 | type, index);
    return true;
}

const char* RValue_KindName(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
            return "number";
        case VALUE_STRING:
            return "string";
        case VALUE_ARRAY:
            return "array";
        case VALUE_PTR:
            return "ptr";
        case VALUE_VEC3:
            return "vec3";
        case VALUE_UNDEFINED:
            return "undefined";
        case VALUE_OBJECT:
            // A null object pointer still counts as "struct"; the pointer is tested before the
            // object kind is read.
            return (value->pObj != nullptr && value->pObj->m_objectKind == OBJECT_KIND_METHOD) ? "method"
                                                                                               : "struct";
        case VALUE_INT32:
            return "int32";
        case VALUE_VEC4:
            return "vec4";
        case VALUE_VEC44:
            return "vec44";
        case VALUE_INT64:
            return "int64";
        case VALUE_ACCESSOR:
            return "accessor";
        case VALUE_NULL:
            return "null";
        case VALUE_BOOL:
            return "bool";
        case VALUE_ITERATOR:
            return "iterator";
        case VALUE_REF:
            return "ref";
        default:
            return "unknown";
    }
}

const char* Ref_TypeName(int32_t type)
{
    for (const RefTypeRow& row : kRefTypes)
        if (row.id == type) return row.name;
    return "unknown";
}

int32_t Ref_TypeFromName(const char* name)
{
    // The match is exact and case-sensitive, so "Sprite" gives -1 although "sprite" is in the
    // table.
    if (name == nullptr) return -1;
    for (const RefTypeRow& row : kRefTypes)
        if (std::strcmp(row.name, name) == 0) return row.id;
    return -1;
}

// ---- Value text ----------------------------------------------------------------------------------

void RValue_ToStringBuffer(char** cursor, char** base, int32_t* capacity, const RValue* value)
{
    DepthScope printing(g_printDepth);
    char small[64];
    // Kinds without a case, such as the vectors, add nothing and raise no error. The text before
    // the cursor stays as it was, which lets the array case put its own brackets and commas around
    // the recursive calls.
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
            AppendReal(cursor, base, capacity, value->val);
            break;
        case VALUE_STRING:
        {
            const char* text = RValue_StringTextOrNull(value);
            // A string without text adds nothing at all, not even a pair of quotes in nested
            // output.
            if (text == nullptr) break;
            if (g_quoteDepth > 0) Append(cursor, base, capacity, "\"", 1);
            // The length comes from the string record rather than from a scan for the terminator.
            Append(cursor, base, capacity, text, static_cast<size_t>(value->pString->Length()));
            if (g_quoteDepth > 0) Append(cursor, base, capacity, "\"", 1);
            break;
        }
        case VALUE_ARRAY:
        {
            DepthScope quoting(g_quoteDepth);
            QFLArray* array = value->pArray;
            // A null array gets the same warning text as a recursive one. The check must come
            // before the VisitedScope below, which would otherwise mark the array and make it look
            // recursive to itself.
            if (array == nullptr || Code_IsVisited(array))
            {
                AppendText(cursor, base, capacity, "\"Warning: recursive array found\"");
                break;
            }
            VisitedScope visited(array);
            AppendText(cursor, base, capacity, "[ ");
            if (array->items != nullptr)
            {
                // An array of 1, "a" and 2.5 comes out as [ 1,"a",2.50 ], and an empty one as two
                // brackets with two blanks between them. The length is read again on each pass,
                // because printing an element can run a script's toString.
                for (int32_t i = 0; i < array->length; ++i)
                {
                    if (i > 0) AppendText(cursor, base, capacity, ",");
                    RValue element;
                    Array_GetElement(&element, const_cast<RValue*>(value), nullptr, i, false, false);
                    RValue_ToStringBuffer(cursor, base, capacity, &element);
                }
            }
            AppendText(cursor, base, capacity, " ]");
            break;
        }
        case VALUE_PTR:
            if (value->ptr == nullptr)
                AppendText(cursor, base, capacity, "null");
            else
            {
                std::snprintf(small, sizeof(small), "%p", value->ptr);
                AppendText(cursor, base, capacity, small);
            }
            break;
        case VALUE_UNDEFINED:
            AppendText(cursor, base, capacity, "undefined");
            break;
        case VALUE_OBJECT:
        {
            QFLObject* object = value->pObj;
            if (object == nullptr)
            {
                AppendText(cursor, base, capacity, "null");
                break;
            }
            DepthScope quoting(g_quoteDepth);
            if (Code_IsVisited(object))
            {
                AppendText(cursor, base, capacity, "\"Warning: recursive struct found\"");
                break;
            }
            VisitedScope visited(object);
            // A negative slot means the name has no variable slot, and the chain is then not
            // searched. An object without a callable toString adds no text.
            int32_t slot = Code_Variable_FindSlot("toString");
            const RValue* member = slot >= 0 ? FindAlongChain(object, slot) : nullptr;
            if (member != nullptr && JS_IsCallable(member))
            {
                // The call works on a local value rather than on the member cell, which the script
                // may overwrite or remove while its toString runs.
                RValue method(*member);
                int32_t savedQuote = g_quoteDepth;
                // The method starts at quote depth zero, so text it builds itself is not quoted
                // just because its object sits in an array. Both exits restore the depth;
                // otherwise the enclosing scope would count down from 0 to -1 and strings in the
                // next array would lose their quotes.
                g_quoteDepth = 0;
                RValue result;
                try
                {
                    JS_CallMethod(object, &result, &method, 0, nullptr);
                }
                catch (...)
                {
                    g_quoteDepth = savedQuote;
                    throw;
                }
                g_quoteDepth = savedQuote;
                // Any other result is ignored. The returned text goes in without quotes, even when
                // the object is an array element.
                if ((result.kind & KIND_MASK) == VALUE_STRING && RValue_StringTextOrNull(&result) != nullptr)
                    Append(cursor, base, capacity, result.pString->text,
                           static_cast<size_t>(result.pString->Length()));
            }
            break;
        }
        case VALUE_INT32:
            std::snprintf(small, sizeof(small), "%d", value->v32);
            AppendText(cursor, base, capacity, small);
            break;
        case VALUE_INT64:
            std::snprintf(small, sizeof(small), "%lld", static_cast<long long>(value->v64));
            AppendText(cursor, base, capacity, small);
            break;
        case VALUE_BOOL:
            // Any non-zero payload prints as 1, which is a wider test than the one-half threshold
            // of RValue_ToBool.
            AppendText(cursor, base, capacity, value->val != 0.0 ? "1" : "0");
            break;
        case VALUE_REF:
        {
            char text[96];
            // The type sits in the upper 32 bits and the index in the lower: 0x0100000100000005
            // splits into 0x1000001 and 5 and prints "ref sprite 5". The longest name in the table
            // has 24 characters, so the text fits its buffer with room to spare.
            int32_t type = static_cast<int32_t>(static_cast<uint64_t>(value->v64) >> 32);
            std::snprintf(text, sizeof(text), "ref %s %d", Ref_TypeName(type), value->v32);
            AppendText(cursor, base, capacity, text);
            break;
        }
        case VALUE_UNSET:
            KQError("STRING argument is unset");
            break;
        default:
            break;
    }
}

char* RValue_ToNewText(const RValue* value, int32_t* capacity, size_t* length)
{
    *length = 0;
    char* base = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(*capacity)));
    if (base == nullptr) return nullptr;
    // Writes a terminator at once, so the caller must ask for at least one byte. Values that add
    // no text then still yield a valid empty string.
    base[0] = 0;
    char* cursor = base;
    try
    {
        RValue_ToStringBuffer(&cursor, &base, capacity, value);
    }
    catch (...)
    {
        // A script's toString can throw in the middle of printing. The writer updates the base
        // through its address, so this frees the current block even if the text had already been
        // moved by growth.
        MEM_FREE(base);
        throw;
    }
    *length = static_cast<size_t>(cursor - base);
    return base;
}

void String_Repeat(RValue* number, const RValue* string)
{
    // The count is read before the number value is replaced by the result.
    int32_t n = RValue_ToInt32(number);
    const char* text =
        ((string->kind & KIND_MASK) == VALUE_STRING) ? RValue_StringTextOrNull(string) : nullptr;
    int64_t length = (text != nullptr) ? string->pString->Length() : 0;
    // Computed in 64 bits, so 100000 bytes repeated 100000 times is compared as 10000000000 with
    // the limit instead of wrapping round.
    int64_t total = (n > 0) ? length * n : 0;
    if (total > QFLSTRING_MAX_LENGTH)
    {
        KQError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                static_cast<unsigned long long>(total + 1));
        // When KQError returns, the number value keeps its old contents.
        return;
    }
    char* repeated = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(total) + 1));
    // For "ab" and 3 the total is 6 and the copies land at offsets 0, 2 and 4, with the terminator
    // at 6. The length test ends the loop at once for an empty text, which would otherwise spin
    // through the whole count and hand a null pointer to memcpy.
    for (int64_t i = 0; i < (n > 0 ? n : 0) && length > 0; ++i)
        std::memcpy(repeated + i * length, text, static_cast<size_t>(length));
    repeated[total] = 0;
    // The number may itself be a string such as "3" that owns a record, so that is released before
    // the new string is stored over it. The repeated text is complete by then.
    if (KindIn(number->kind & KIND_MASK, KIND_MASK_OWNS_REF)) number->ReleaseOwned();
    try
    {
        RValue_SetStringLength(number, repeated, total);
    }
    catch (...)
    {
        MEM_FREE(repeated);
        throw;
    }
    MEM_FREE(repeated);
}
