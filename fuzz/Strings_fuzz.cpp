// Feeds arbitrary bytes to the string built-ins: the input is cut into a text, a second text (the
// substring, delimiter or format) and small numbers for positions and counts, and every text walker
// runs over them. Each text sits in a block of exactly its size, so a walk past the terminator is
// caught.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Value.h"
#include "Function/Function_Math.h"
#include "Support/Support_UTF8.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Code/GC_ObjectTable.h"
#include "Quillfire.h"

namespace
{
// The objects that live for the whole run (prototypes, the cached method of the callback).
std::unordered_set<QFLObject*> g_fuzzKeep;

// Frees what one input made, as a full collection would.
void FreeObjects()
{
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
        if (QFLObject* o = g_GCObjectTable.slots[i])
            if (g_fuzzKeep.count(o) == 0) QFLObject::Free(o, false);
    QFLObject::DrainFreeLists();
}

int32_t g_fuzzCallback = -1;

void FuzzCallback(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

void FuzzCall(const char* name, std::vector<RValue> args)
{
    int32_t id = -1;
    if (!Code_Function_Find(name, &id)) __builtin_trap();
    RValue result;
    Code_Function_Call(id, &result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    Error_ClearMarked();
}

RValue FuzzText(const uint8_t* data, size_t size)
{
    RValue v;
    RValue_SetStringLength(&v, reinterpret_cast<const char*>(data), static_cast<int64_t>(size));
    return v;
}

RValue FuzzNumber(int v)
{
    return RValue::MakeReal(static_cast<double>(v));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        Quillfire_MarkMainThread();
        InitMathFunctions();
        Code_Function_Add("fuzz_callback", FuzzCallback, 2);
        g_fuzzCallback = Code_Function_Count() - 1;
        // One call makes the method objects the callback needs; they stay.
        {
            ErrorQuietScope quiet;
            FuzzCall("string_foreach",
                     {FuzzText(reinterpret_cast<const uint8_t*>("a"), 1), FuzzNumber(g_fuzzCallback)});
        }
        Nursery_Reset();
        for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
            if (QFLObject* o = g_GCObjectTable.slots[i]) g_fuzzKeep.insert(o);
        return true;
    }();
    (void)ready;
    if (size < 3) return 0;
    // Two signed numbers, then the first text up to a zero byte, then the second text.
    const int a = static_cast<int8_t>(data[0]);
    const int b = static_cast<int8_t>(data[1]);
    const uint8_t* rest = data + 2;
    size_t restSize = size - 2;
    const uint8_t* cut = static_cast<const uint8_t*>(std::memchr(rest, 0, restSize));
    size_t firstSize = cut != nullptr ? static_cast<size_t>(cut - rest) : restSize;
    const uint8_t* second = cut != nullptr ? cut + 1 : rest + restSize;
    size_t secondSize = static_cast<size_t>(rest + restSize - second);
    {
        ErrorQuietScope quiet;
        RValue s = FuzzText(rest, firstSize);
        RValue t = FuzzText(second, secondSize);
        RValue na = FuzzNumber(a), nb = FuzzNumber(b);
        for (const char* name : {"string_length", "string_byte_length", "ord", "string_upper", "string_lower",
                                 "string_letters", "string_digits", "string_lettersdigits", "string_trim",
                                 "string_trim_start", "string_trim_end", "string_hash_to_newline", "string"})
            FuzzCall(name, {s});
        for (const char* name : {"string_pos", "string_last_pos", "string_count"})
            FuzzCall(name, {t, s});
        for (const char* name : {"string_pos_ext", "string_last_pos_ext", "string_insert"})
            FuzzCall(name, {t, s, na});
        for (const char* name : {"string_copy", "string_delete", "string_set_byte_at"})
            FuzzCall(name, {s, na, nb});
        for (const char* name :
             {"string_char_at", "string_ord_at", "string_byte_at", "string_starts_with", "string_ends_with"})
            FuzzCall(name, {s, na});
        FuzzCall("string_ends_with", {s, t});
        FuzzCall("string_replace", {s, t, s});
        FuzzCall("string_replace_all", {s, t, t});
        FuzzCall("string_split", {s, t, RValue::MakeBool(a & 1), nb});
        RValue delimiters;
        QFLArray* array = Array_Create();
        RValue_SetArray(&delimiters, array);
        Array_Resize(array, 2);
        array->items[0] = t;
        array->items[1] = FuzzText(second, secondSize > 0 ? 1 : 0);
        FuzzCall("string_split_ext", {s, delimiters, RValue::MakeBool(b & 1), na});
        FuzzCall("string_trim", {s, delimiters});
        FuzzCall("string", {t, s, na});
        FuzzCall("string_ext", {t, delimiters});
        FuzzCall("string_foreach", {s, FuzzNumber(g_fuzzCallback), na, nb});
        FuzzCall("string_format", {FuzzNumber(a * 1000 + b), na, nb});
        const char* text = RValue_StringText(&s);
        UTF8_Length(text);
        UTF8_FindLastOf(text, '/', '\\');
        UTF8_IsWhitespace(text);
    }
    Nursery_Reset();
    FreeObjects();
    return 0;
}
