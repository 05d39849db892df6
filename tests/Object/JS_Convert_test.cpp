/*
 * Checks the JavaScript-style conversions of script values: to number, to string, to primitive, to
 * boolean and to 32-bit integers, along with the number formatter and the Unicode categories.
 * Object cases use structs whose "valueOf" or "toString" is a native method that returns the
 * struct's own "answer" member, so a test picks the result by setting that member. Each conversion
 * writes to an out value and returns a status, and many tests preload the out value to show
 * whether it was written.
 */
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Support/Unicode_Properties.h"
#include "Object/JS_Convert.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares doubles by pattern, because == never matches a NaN and cannot tell -0 from 0.
uint64_t Bits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, sizeof(b));
    return b;
}

double FromBits(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof(d));
    return d;
}

RValue ArrayValue()
{
    RValue v;
    RValue_SetArray(&v, Array_Create());
    return v;
}

// The size argument is only what the formatter is told; the real buffer is always 1024 bytes, so
// small limits can be tried. The returned pointer must stand on the terminator, and a refusal
// becomes "<null>".
std::string Text(double d, int32_t precision = 0, size_t size = 256)
{
    char buffer[1024];
    char* end = JS_NumberToText(buffer, &d, precision, size);
    if (end == nullptr) return "<null>";
    EXPECT_EQ(static_cast<size_t>(end - buffer), std::strlen(buffer));
    return buffer;
}

// Failures and wrong kinds become marker texts, so one string comparison checks status, kind and
// content.
std::string StringOf(const RValue& v)
{
    RValue out;
    int32_t status = JS_ToString(&out, &v);
    if (status != 0) return "<status " + std::to_string(status) + ">";
    return (out.kind == VALUE_STRING) ? RValue_StringText(&out) : "<not a string>";
}

// ---- Structs whose conversion members are native methods -----------------------------------------

// What a conversion method returns: its self's member "answer" (undefined when missing).
QFLObject* g_convertSelf = nullptr;
// Both globals keep the objects of the latest call only, so they have to be read right after the
// conversion under test.
QFLObject* g_convertOther = nullptr;
// The answer is looked up on self, so a method bound to another struct returns that struct's
// answer. Without the member the result is left as the caller passed it.
void ReturnAnswer(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue*)
{
    g_convertSelf = self;
    g_convertOther = other;
    RValue* answer = self->FindMember("answer");
    if (answer != nullptr) *result = *answer;
}

// A struct whose member `name` is a method returning the struct's "answer" (when given).
QFLObject* ConvertibleStruct(const char* name, const RValue* answer)
{
    RValue v;
    QFLObject* object = RValue_NewStruct(&v);
    Struct_InitPlain(object);
    // The method and its answer are independent: a name without an answer gives a method returning
    // undefined, and an answer without a name is never returned by a conversion.
    if (name != nullptr) object->SetMemberObject(name, JS_CreateFunctionObject(ReturnAnswer, 0, false), 6);
    if (answer != nullptr) object->SetMemberValue("answer", answer, 7);
    return object;
}
} // namespace

TEST(JSToNumber, TextsFollowTheNumberGrammar)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Hexadecimal texts stay reals up to 0x7FFFFFFF and become int64 from 0x80000000 on. A prefix
    // without digits, or anything left over after the number, makes the whole text NaN, while an
    // empty or blank text is 0. "Infinity" is case-sensitive.
    struct Case
    {
        const char* text;
        uint32_t kind;
        double real;  // for reals (NaN: the text's NaN pattern)
        int64_t wide; // for int64
    } cases[] = {
        {" 0x1F ", VALUE_REAL, 31, 0},
        {"0X1f", VALUE_REAL, 31, 0},
        {"0x7FFFFFFF", VALUE_REAL, 2147483647.0, 0},
        {"0x80000000", VALUE_INT64, 0, 2147483648ll},
        {"0xFFFFFFFFF", VALUE_INT64, 0, 68719476735ll},
        {"0x", VALUE_REAL, nan, 0},
        {"0xG", VALUE_REAL, nan, 0},
        {"0x1FG", VALUE_REAL, nan, 0},
        {"12abc", VALUE_REAL, nan, 0},
        {"", VALUE_REAL, 0, 0},
        {"  ", VALUE_REAL, 0, 0},
        {"-Infinity", VALUE_REAL, -kInf, 0},
        {"+Infinity ", VALUE_REAL, kInf, 0},
        {"Infinity", VALUE_REAL, kInf, 0},
        {"infinity", VALUE_REAL, nan, 0},
        {"Infinityx", VALUE_REAL, nan, 0},
        {"1e3", VALUE_REAL, 1000, 0},
        {"\t\n 1.5e-2\r\f\v", VALUE_REAL, 0.015, 0},
        {".5", VALUE_REAL, 0.5, 0},
        {"-12.25", VALUE_REAL, -12.25, 0},
        {"1e", VALUE_REAL, nan, 0},
        {"-", VALUE_REAL, nan, 0},
        {".", VALUE_REAL, nan, 0},
        {"+ 5", VALUE_REAL, nan, 0},
        {"1 2", VALUE_REAL, nan, 0},
        {"abc", VALUE_REAL, nan, 0},
        // Blanks beyond ASCII: no-break space, ideographic space (Zs), zero-width space and byte-order
        // mark (Cf), line and paragraph separators; letters and U+0085 (below U+00A1) are not blanks.
        {"\u00A012\u3000", VALUE_REAL, 12, 0},
        {"\u200B7\uFEFF", VALUE_REAL, 7, 0},
        {"\u20288\u2029", VALUE_REAL, 8, 0},
        {"\u00C55", VALUE_REAL, nan, 0},
        {"\xC2\x85"
         "5",
         VALUE_REAL, nan, 0},
        {"5\u00C5", VALUE_REAL, nan, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        RValue text = Str(c.text);
        // The preset -99 would show up if a conversion returned 0 without writing its result.
        RValue out = RValue::MakeReal(-99);
        ASSERT_EQ(JS_ToNumber(&out, &text, false), 0);
        ASSERT_EQ(out.kind, c.kind);
        if (c.kind == VALUE_INT64)
            EXPECT_EQ(out.v64, c.wide);
        else if (std::isnan(c.real))
            EXPECT_EQ(Bits(out.val), 0x7FFFFFFFFFFFFFFFull);
        else
            EXPECT_EQ(out.val, c.real);
    }

    // Prefer-int64 makes every hexadecimal text an int64; a missing record or text is 0; the value
    // may be its own out value.
    RValue sixteen = Str("0x10");
    RValue out;
    JS_ToNumber(&out, &sixteen, true);
    EXPECT_EQ(out.kind, VALUE_INT64);
    EXPECT_EQ(out.v64, 16);
    RValue empty;
    empty.kind = VALUE_STRING;
    // A string value may have no record at all; it converts like an empty text, to 0.
    empty.pString = nullptr;
    JS_ToNumber(&out, &empty, false);
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.val, 0.0);
    RValue self = Str(" 42 ");
    JS_ToNumber(&self, &self, false);
    EXPECT_EQ(self.kind, VALUE_REAL);
    EXPECT_EQ(self.val, 42.0);
}

TEST(JSToNumber, OtherKindsAndObjects)
{
    struct Case
    {
        RValue value;
        double expected;
    } cases[] = {
        {RValue::MakeReal(2.5), 2.5},         {gs_constTrue, 1},
        {RValue::MakeInt32(-5), -5},          {RValue::MakeInt64(1ll << 40), 1099511627776.0},
        {RValue::MakeRef(0x1000005, -3), -3}, {RValue(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(TextOf(c.value));
        // The out value starts as a string, so the conversion has to replace both its kind and its
        // content.
        RValue out = Str("old");
        ASSERT_EQ(JS_ToNumber(&out, &c.value, false), 0);
        EXPECT_EQ(out.kind, VALUE_REAL);
        EXPECT_EQ(out.val, c.expected);
    }
    RValue null;
    null.kind = VALUE_NULL;
    RValue out;
    JS_ToNumber(&out, &null, false);
    EXPECT_EQ(out.val, 0.0);

    // Kinds without a number leave the out value alone.
    for (RValue v : {ArrayValue(), RValue::MakePtr(&out), RValue::MakeUnset()})
    {
        // The status is 0 here too, so only the untouched 77 shows that nothing was converted.
        // JS_ToInt32 differs: it reports status 1 for an array.
        RValue kept = RValue::MakeReal(77);
        EXPECT_EQ(JS_ToNumber(&kept, &v, false), 0);
        EXPECT_EQ(kept.kind, VALUE_REAL);
        EXPECT_EQ(kept.val, 77.0);
    }

    // Objects: a primitive "valueOf" result (itself converted), else NaN of the object pattern.
    RValue five = RValue::MakeReal(5), hex = Str("0x20");
    // A "valueOf" that returns this struct has given no primitive, so the number becomes NaN.
    RValue inner = ObjectValue(ConvertibleStruct(nullptr, nullptr));
    // The "0x20" case needs two steps: "valueOf" returns the text, and the text is then converted
    // to 32. A struct with only "toString" still gives NaN.
    struct ObjectCase
    {
        QFLObject* object;
        uint64_t bits;
    } objects[] = {
        {ConvertibleStruct("valueOf", &five), Bits(5)},
        {ConvertibleStruct("valueOf", &hex), Bits(32)},
        {ConvertibleStruct("valueOf", &inner), 0x7FF8000000000000ull},
        {ConvertibleStruct("valueOf", nullptr), Bits(0.0)}, // undefined is a primitive
        {ConvertibleStruct(nullptr, &five), 0x7FF8000000000000ull},
        {ConvertibleStruct("toString", &five), 0x7FF8000000000000ull}, // no toString for numbers
    };
    for (const ObjectCase& c : objects)
    {
        RValue v = ObjectValue(c.object);
        RValue result;
        ASSERT_EQ(JS_ToNumber(&result, &v, false), 0);
        EXPECT_EQ(result.kind, VALUE_REAL);
        EXPECT_EQ(Bits(result.val), c.bits);
    }
    // An object value without an object is null.
    RValue nothing = ObjectValue(nullptr);
    JS_ToNumber(&out, &nothing, false);
    EXPECT_EQ(out.val, 0.0);

    // A "valueOf" of a kind that cannot be called reports it.
    RValue v;
    // The value is tested while its "valueOf" is an array, which is neither callable nor quietly
    // skipped: the callability check raises its error out of JS_ToNumber.
    QFLObject* object = ConvertibleStruct(nullptr, nullptr);
    v = ObjectValue(object);
    RValue array = ArrayValue();
    object->SetMemberValue("valueOf", &array, 7);
    EXPECT_EQ(ErrorOf([&] { JS_ToNumber(&out, &v, false); }), "unhandled type for JS_IsCallable 2");
}

TEST(JSToString, KindsAndObjects)
{
    RValue null;
    null.kind = VALUE_NULL;
    // Negative zero loses its sign here, although JS_NumberToText writes "-0" for the same double.
    // Arrays and unset values get a placeholder text with status 0 instead of failing.
    struct Case
    {
        RValue value;
        const char* text;
    } cases[] = {
        {RValue::MakeReal(0.1), "0.1"},
        {RValue::MakeReal(-0.0), "0"},
        {RValue::MakeReal(std::nan("")), "NaN"},
        {RValue::MakeReal(kInf), "Infinity"},
        {RValue::MakeReal(-kInf), "-Infinity"},
        {RValue::MakeReal(1e21), "1e+21"},
        {RValue::MakeInt32(-7), "-7"},
        {RValue::MakeInt64(1ll << 53), "9007199254740992"},
        {RValue::MakeRef(0x1000005, 12), "12"},
        {Str("as is"), "as is"},
        {RValue(), "undefined"},
        {null, "null"},
        {gs_constTrue, "true"},
        {gs_constFalse, "false"},
        {ArrayValue(), "[[unknown]]"},
        {RValue::MakeUnset(), "[[unknown]]"},
        {ObjectValue(nullptr), "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringOf(c.value), c.text) << c.text;

    // A string keeps its record.
    RValue s = Str("shared");
    RValue out;
    JS_ToString(&out, &s);
    EXPECT_EQ(out.pString, s.pString);
    // The two references are s and out: the text is shared, not copied.
    EXPECT_EQ(s.pString->refCount, 2);

    // Objects: "toString" first, then "valueOf"; neither gives 1 with the out value unset. Plain
    // structs inherit the struct text as "toString", so the "valueOf" case uses a struct without a
    // prototype.
    RValue seven = Str("7"), three = RValue::MakeReal(3);
    RValue other = ObjectValue(ConvertibleStruct(nullptr, nullptr));
    EXPECT_EQ(StringOf(ObjectValue(ConvertibleStruct("toString", &seven))), "7");
    QFLObject* onlyValueOf = ConvertibleStruct("valueOf", &three);
    // Members are listed in their hash order, which follows the names' slots.
    const std::string listed = StringOf(ObjectValue(onlyValueOf));
    EXPECT_TRUE(listed == "{ answer : 3, valueOf : function }" || listed == "{ valueOf : function, answer : 3 }")
        << listed;
    // Removing the prototype takes away the inherited "toString", so the conversion falls through
    // to "valueOf" and gives "3" instead of the member listing.
    onlyValueOf->m_prototype = nullptr;
    EXPECT_EQ(StringOf(ObjectValue(onlyValueOf)), "3");
    // The struct's own "toString" returns an object, and there is no "valueOf" to fall back on,
    // hence status 1.
    EXPECT_EQ(StringOf(ObjectValue(ConvertibleStruct("toString", &other))), "<status 1>");
    QFLObject* both = ConvertibleStruct("toString", &other);
    // Both methods read the same "answer", which is a struct, so neither yields a primitive and
    // the conversion fails.
    both->SetMemberObject("valueOf", JS_CreateFunctionObject(ReturnAnswer, 0, false), 6);
    RValue bothValue = ObjectValue(both);
    EXPECT_EQ(JS_ToString(&out, &bothValue), 1);
    // The out value held the text "shared" from the earlier call, so this also shows that a
    // failure clears the old content.
    EXPECT_EQ(out.kind, VALUE_UNSET);
}

TEST(JSToPrimitive, HintsAndBoundMethods)
{
    // A struct with both members: "toString" answers "S" through a method bound to another struct.
    RValue nine = RValue::MakeReal(9), s = Str("S");
    QFLObject* object = ConvertibleStruct("valueOf", &nine);
    QFLObject* holder = ConvertibleStruct(nullptr, &s);
    QFLObject* toString = JS_CreateFunctionObject(ReturnAnswer, 0, false);
    // Binding makes "toString" read the holder's "S" while "valueOf" still reads the object's own
    // 9. The text of the result therefore tells which method was chosen.
    static_cast<QFLMethod*>(toString)->m_boundSelf = ObjectValue(holder);
    object->SetMemberObject("toString", toString, 6);

    // The three numeric hints choose "valueOf" and the string hint chooses "toString". Hint 5
    // leaves it to the class name: "Object" gives 9 and "Date" gives S, but an explicit number
    // hint gives 9 for "Date" as well.
    struct Case
    {
        const char* className;
        int32_t hint;
        const char* text;
    } cases[] = {
        {"Object", JS_HINT_NUMBER, "9"},
        {"Object", JS_HINT_INT32, "9"},
        {"Object", JS_HINT_INT64, "9"},
        {"Object", JS_HINT_STRING, "S"},
        {"Object", 5, "9"},
        {"Date", 5, "S"},
        {"Date", JS_HINT_NUMBER, "9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.hint));
        object->m_className = c.className;
        RValue out;
        ASSERT_EQ(JS_Object_DefaultValue(object, &out, c.hint), 0);
        EXPECT_EQ(TextOf(out), c.text);
    }
    // The bound method runs on its bound object, with the converted object as other.
    RValue out;
    // The last table case ran "valueOf" on the object itself, so the string conversion is repeated
    // to leave the bound call in the recording globals.
    JS_Object_DefaultValue(object, &out, JS_HINT_STRING);
    EXPECT_EQ(g_convertSelf, holder);
    EXPECT_EQ(g_convertOther, object);

    // Primitives are copied; other kinds report.
    RValue text = Str("p");
    ASSERT_EQ(F_JS_ToPrimitive(&out, &text, JS_HINT_NUMBER), 0);
    EXPECT_EQ(out.pString, text.pString);
    RValue array = ArrayValue();
    EXPECT_EQ(ErrorOf([&] { F_JS_ToPrimitive(&out, &array, JS_HINT_NUMBER); }),
              "unhandled type for F_JS_ToPrimitive (2)");
    {
        // With errors quieted the call comes back and its status 1 can be seen; above, the same
        // call was judged by its message.
        ErrorQuietScope quiet;
        EXPECT_EQ(F_JS_ToPrimitive(&out, &array, JS_HINT_NUMBER), 1);
    }
    // Keeps an error mark left by the failed conversions from reaching later tests.
    Error_ClearMarked();
}

TEST(JSNumberToText, LayoutOfTheShortestDigits)
{
    // Precision 0 or below asks for the shortest digits that read back; a positive one asks for
    // that many significant digits. With n digits and the decimal point after position k, large
    // values turn to exponent form when k exceeds n + 20. 1e21 has n = 1 and k = 22, so 22 > 21
    // gives "1e+21"; 1.5e21 has n = 2, so 22 is not above 22 and it is written out. On the small
    // side 1e-6 is written out and 1e-7 is not.
    struct Case
    {
        double value;
        int32_t precision;
        const char* text;
    } cases[] = {
        {1e21, 0, "1e+21"},
        {1.5e21, 0, "1500000000000000000000"},
        {0x1p70, 0, "1180591620717411300000"}, // k = 22 is not above 17 digits + 20
        {0.00000123, 0, "0.00000123"},
        {1e-6, 0, "0.000001"},
        {1e-7, 0, "1e-7"},
        {-1.5e-7, 0, "-1.5e-7"},
        {0.1, 0, "0.1"},
        {-0.0, 0, "-0"},
        {0.0, 0, "0"},
        {std::nan(""), 0, "NaN"},
        {kInf, 0, "Infinity"},
        {-kInf, 0, "-Infinity"},
        {100, 0, "100"},
        {123.456, 0, "123.456"},
        {-42, 0, "-42"},
        {1e300, 0, "1e+300"},
        {5e-324, 0, "5e-324"},
        {1.7976931348623157e308, 0, "1.7976931348623157e+308"},
        {123456789012345680000.0, 0, "123456789012345680000"},
        // Significant digits, correctly rounded, trailing zeros dropped.
        {1.0 / 3, 3, "0.333"},
        {2.0 / 3, 3, "0.667"},
        {1234.5, 2, "1200"},
        {0.5, 1, "0.5"},
        {0.126, 2, "0.13"},
        {1e21, 3, "1e+21"},
        {0.1, 25, "0.1000000000000000055511151"},
        {-1, -4, "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.value, c.precision), c.text) << c.text;

    // The buffer must hold max(precision, 0) + 10 bytes, and then the text with its terminator.
    EXPECT_EQ(Text(1, 0, 9), "<null>");
    // Precision 0 needs 0 + 10 bytes even for a one-character text, so 10 is the first size
    // accepted.
    EXPECT_EQ(Text(1, 0, 10), "1");
    // Precision 5 needs 15 bytes, so 14 is refused although "1" would fit.
    EXPECT_EQ(Text(1, 5, 14), "<null>");
    // Here the first rule asks for only 11 bytes, so it is the length of the text that decides: 21
    // bytes fail and 22 succeed.
    EXPECT_EQ(Text(1e20, 1, 21), "<null>"); // 21 digits and the terminator
    EXPECT_EQ(Text(1e20, 1, 22), "100000000000000000000");
    // A sign, 17 digits, a point and a three-digit exponent make 24 characters, well above the
    // 10-byte minimum. The two checks below therefore test room for the terminator alone.
    const std::string longest = Text(-1.2345678901234567e-300);
    ASSERT_GT(longest.size(), 20u);
    EXPECT_EQ(Text(-1.2345678901234567e-300, 0, longest.size()), "<null>");
    EXPECT_EQ(Text(-1.2345678901234567e-300, 0, longest.size() + 1), longest);
    EXPECT_EQ(JS_NumberToText(nullptr, nullptr, 0, 100), nullptr);
}

TEST(JSNumberToText, RandomDoublesReadBackExactlyFromTheirShortestText)
{
    // The fixed seed repeats the same sequence of doubles, so a failure can be reproduced.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Odd turns give multiples of 0.001 up to 1000, positive when i % 4 is 1 and negative when it
    // is 3.
    for (int32_t i = 0; i < 200000; ++i)
    {
        // Half arbitrary bit patterns (every exponent), half decimals of everyday size.
        double d =
            (i % 2 == 0) ? FromBits(random()) : std::round(unit(random) * 1e6) / 1e3 * (i % 4 == 1 ? 1 : -1);
        // Random bit patterns also produce infinities and NaNs, which have no digits to read back.
        if (!std::isfinite(d)) continue;
        const std::string text = Text(d);
        ASSERT_EQ(Bits(std::strtod(text.c_str(), nullptr)), Bits(d)) << text;

        // Shortest: one significant digit fewer no longer reads back (checked on a sample).
        if (i % 16 == 0 && d != 0.0)
        {
            // Reduces the text to its significant digits: the exponent, sign and point are
            // dropped, then the zeros at both ends. "-0.00120" would leave "12", and "1500" leaves
            // "15".
            std::string digits;
            for (char c : text.substr(0, text.find('e')))
                if (c >= '0' && c <= '9') digits += c;
            digits.erase(0, digits.find_first_not_of('0'));
            digits.erase(digits.find_last_not_of('0') + 1);
            const int32_t n = static_cast<int32_t>(digits.size());
            // 17 significant digits are enough to identify any double, so a shortest text never
            // needs more.
            ASSERT_LE(n, 17) << text;
            // A single digit cannot be shortened, and n - 1 would be 0, which asks for the
            // shortest text again.
            if (n > 1)
            {
                // Correct rounding makes this the closest text with one digit fewer; if it misses
                // the double, the longer text was needed.
                const std::string shorter = Text(d, n - 1);
                EXPECT_NE(Bits(std::strtod(shorter.c_str(), nullptr)), Bits(d)) << text << " / " << shorter;
            }
        }

        // The string conversion reads back through the number conversion as well.
        if (i % 64 == 0)
        {
            const RValue number = RValue::MakeReal(d);
            RValue s;
            JS_ToString(&s, &number);
            RValue back;
            JS_ToNumber(&back, &s, false);
            // Compared by value and not by bits, because JS_ToString writes -0 as "0" and the sign
            // does not come back.
            ASSERT_EQ(back.val, d) << RValue_StringText(&s);
        }
    }
}

TEST(JSConvert, BooleanIntegersCallabilityAndFiniteness)
{
    RValue null;
    null.kind = VALUE_NULL;
    RValue method;
    RValue_NewMethodObject(&method);
    RValue structValue;
    RValue_NewStruct(&structValue);
    // Integers are truncated toward zero and then wrapped to 32 bits. 2^32 + 1.9 becomes
    // 4294967297 and wraps to 1, 2^31 wraps to INT32_MIN, and -2^40 has 32 zero low bits and gives
    // 0 although it is true as a boolean. The text "0xFFFFFFFFF" becomes an int64 whose low 32
    // bits are all ones, hence -1. NaN and infinity give 0, yet only infinity is true.
    struct Case
    {
        const char* what;
        RValue value;
        bool boolean;
        int32_t int32; // JS_ToInt32; 0 with status 1 for kinds without a number
        int32_t status;
        bool callable;
    } cases[] = {
        {"0", RValue::MakeReal(0.0), false, 0, 0, false},
        {"-0", RValue::MakeReal(-0.0), false, 0, 0, false},
        {"NaN", RValue::MakeReal(std::nan("")), false, 0, 0, false},
        {"2^32 + 1.9", RValue::MakeReal(4294967297.9), true, 1, 0, false},
        {"-1.5", RValue::MakeReal(-1.5), true, -1, 0, false},
        {"2^31", RValue::MakeReal(2147483648.0), true, INT32_MIN, 0, false},
        {"infinity", RValue::MakeReal(kInf), true, 0, 0, false},
        {"int32 0", RValue::MakeInt32(0), false, 0, 0, false},
        {"int64 -2^40", RValue::MakeInt64(-1ll << 40), true, 0, 0, false},
        {"true", gs_constTrue, true, 1, 0, false},
        {"empty text", Str(""), false, 0, 0, false},
        {"0x1F", Str("0x1F"), true, 31, 0, false},
        {"0xFFFFFFFFF", Str("0xFFFFFFFFF"), true, -1, 0, false},
        {"abc", Str("abc"), true, 0, 0, false},
        {"undefined", RValue(), false, 0, 0, false},
        {"null", null, false, 0, 0, false},
        {"unset", RValue::MakeUnset(), false, 0, 1, false},
        {"no object", ObjectValue(nullptr), false, 0, 0, false},
        {"struct", structValue, true, 0, 0, false},
        {"method", method, true, 0, 0, true},
        {"reference 3", RValue::MakeRef(0x1000005, 3), true, 3, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JS_ToBoolean(&c.value), c.boolean);
        // Starting at 99 shows that 0 is written even when the status is 1, as for the unset
        // value.
        int32_t i = 99;
        EXPECT_EQ(JS_ToInt32(&i, &c.value), c.status);
        EXPECT_EQ(i, c.int32);
        uint32_t u = 99;
        EXPECT_EQ(JS_ToUint32(&u, &c.value), c.status);
        // The unsigned result has the same 32 bits: where the signed one is -1, this one is
        // 4294967295.
        EXPECT_EQ(u, static_cast<uint32_t>(c.int32));
        EXPECT_EQ(JS_IsCallable(&c.value), c.callable);
    }
    RValue array = ArrayValue();
    // An array is true as a boolean although it has no integer value and makes JS_ToInt32 return
    // status 1.
    EXPECT_TRUE(JS_ToBoolean(&array));
    int32_t i = 99;
    EXPECT_EQ(JS_ToInt32(&i, &array), 1);
    EXPECT_EQ(i, 0);
    RValue vec;
    // Only the kind is set, since the callability check reports this kind by its number without
    // needing a payload.
    vec.kind = VALUE_VEC3;
    EXPECT_EQ(ErrorOf([&] { JS_IsCallable(&array); }), "unhandled type for JS_IsCallable 2");
    EXPECT_EQ(ErrorOf([&] { JS_IsCallable(&vec); }), "unhandled type for JS_IsCallable 4");

    // NaN counts as non-finite along with both infinities, whatever its bit pattern, including the
    // one number texts produce.
    for (double d : {kInf, -kInf, std::nan(""), FromBits(0x7FFFFFFFFFFFFFFFull)})
        EXPECT_TRUE(JS_IsNonFinite(d));
    // The largest finite double and the smallest subnormal mark the two ends of the finite range.
    for (double d : {0.0, -1.0, 1.7976931348623157e308, 5e-324})
        EXPECT_FALSE(JS_IsNonFinite(d));
}

TEST(UnicodeProperties, GeneralCategories)
{
    // Covers the first and last surrogate and the last valid code point. Unassigned ones such as
    // 0x0378 and values past 0x10FFFF, up to 0xFFFFFFFF, share the category UNICODE_CN.
    struct Case
    {
        uint32_t codePoint;
        uint8_t category;
    } cases[] = {
        {0x0000, UNICODE_CC},   {0x0020, UNICODE_ZS},   {0x0030, UNICODE_ND},     {0x0041, UNICODE_LU},
        {0x0061, UNICODE_LL},   {0x00A0, UNICODE_ZS},   {0x00AD, UNICODE_CF},     {0x01C5, UNICODE_LT},
        {0x0378, UNICODE_CN},   {0x0903, UNICODE_MC},   {0x0300, UNICODE_MN},     {0x2028, UNICODE_ZL},
        {0x2029, UNICODE_ZP},   {0x3000, UNICODE_ZS},   {0xD800, UNICODE_CS},     {0xDFFF, UNICODE_CS},
        {0xE000, UNICODE_CO},   {0xFEFF, UNICODE_CF},   {0x1F600, UNICODE_SO},    {0x10FFFD, UNICODE_CO},
        {0x10FFFF, UNICODE_CN}, {0x110000, UNICODE_CN}, {0xFFFFFFFF, UNICODE_CN},
    };
    // The result is dereferenced unchecked, so the lookup has to return a record for every 32-bit
    // input, even one that is no code point.
    for (const Case& c : cases)
        EXPECT_EQ(Unicode_GetProperties(c.codePoint)->category, c.category) << std::hex << c.codePoint;
}
