// The string built-ins of the Math family (text forms, formatting, searching, editing, splitting,
// trimming, iteration), their errors, malformed UTF-8, and the UTF-8 helpers.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "Code/Code_CompiledValues.h"
#include "ScriptTest.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Value.h"
#include "Function/Function_Math.h"
#include "Support/Support_UTF8.h"
#include "Object/QFLArrayObject.h"
#include "ObjectCleanup.h"
#include "EngineReset.h"

namespace
{
// Builds a script array value from the items, copying them in order. The raw pointer is used only
// while v holds the array.
RValue Array(std::vector<RValue> items)
{
    RValue v;
    QFLArray* array = Array_Create();
    RValue_SetArray(&v, array);
    // An empty list skips the resize and leaves the array as created, with no elements.
    if (!items.empty()) Array_Resize(array, static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        array->items[i] = items[i];
    return v;
}

// A string value holding exactly these bytes (its block is length + 1 bytes, so reading past the
// terminator is caught).
RValue Bytes(const std::string& bytes)
{
    RValue v;
    // The length is passed explicitly, so cut or invalid sequences arrive byte for byte as the
    // test wrote them.
    RValue_SetStringLength(&v, bytes.data(), static_cast<int64_t>(bytes.size()));
    return v;
}

// Reads the text only when the result really is a string. Otherwise it records a failure and
// returns a marker that no test expects, so the caller can go on comparing.
std::string Text(const char* name, std::vector<RValue> args)
{
    RValue r = Call(name, std::move(args));
    EXPECT_EQ(r.Kind(), VALUE_STRING) << name;
    return r.Kind() == VALUE_STRING ? std::string(RValue_StringText(&r)) : std::string("<not a string>");
}

// Turns an array into the text forms of its elements for easy comparison. This loses their kinds,
// so a test that cares whether an element is a number or a string must look at items itself.
std::vector<std::string> Elements(const RValue& array)
{
    std::vector<std::string> out;
    if (array.Kind() != VALUE_ARRAY || array.pArray == nullptr) return {"<not an array>"};
    for (int32_t i = 0; i < array.pArray->length; ++i)
        out.push_back(TextOf(array.pArray->items[i]));
    return out;
}

// What string_foreach's callback saw.
std::vector<std::pair<std::string, double>> g_visits;

// A native function standing in for a script callback. string_foreach passes the character and its
// position; a call with any other argument count records nothing and shows up as a missing visit.
void Collect(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc == 2) g_visits.emplace_back(RValue_StringText(&args[0]), args[1].val);
}

class MathStrings : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The C library's character classes and case mapping follow LC_CTYPE, and the "C" locale a
        // program starts in knows only plain ASCII letters.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        InitMathFunctions();
        Code_Function_Add("test_collect", Collect, 2);
        // The function just added is the last one, so its index is the count minus one.
        // Registering anything between these two lines would make m_collect point at the wrong
        // function.
        m_collect = Code_Function_Count() - 1;
        // The list is global and outlives the fixture, so visits from an earlier test have to be
        // dropped.
        g_visits.clear();
    }
    void TearDown() override { Nursery_Reset(); }
    EngineReset m_reset;
    // Tests pass this index to string_foreach as a plain number to name the callback.
    int32_t m_collect = -1;
};

struct TextCase
{
    const char* name;
    std::vector<RValue> args;
    std::string expected; // the result's text form
    // Compared separately because the text form hides it: real 1, true and the string "1" all read
    // as "1".
    uint32_t kind;
};

// Runs each row and checks the kind and the text form. The label spells out the whole call, since
// many rows share a function name and differ only in arguments.
void ExpectCases(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases)
    {
        RValue r = Call(c.name, c.args);
        std::string label = std::string(c.name) + "(";
        for (const RValue& a : c.args)
            label += TextOf(a) + ",";
        label += ")";
        EXPECT_EQ(r.Kind(), c.kind) << label;
        EXPECT_EQ(TextOf(r), c.expected) << label;
    }
}

// Whole numbers print without decimals and others with two, so 2.5 gives "2.50". Functions that
// expect text convert numbers the same way first: string_length(0.5) measures "0.50" and gives 4,
// and ord(65) takes the character "6", which is 54.
TEST_F(MathStrings, Formatting)
{
    RValue inner = Array({R(2)});
    // {0} stands for the first argument after the template. A placeholder without a matching
    // argument, or with anything but a plain index inside, stays as written. The first number
    // given to string_format is the width of the part before the point, sign included: 3.14159
    // with 5 and 2 gives four blanks, "3", then ".14". Too small a width cuts nothing off.
    // ansi_char uses the low byte, so 321 - 256 = 65 gives "A".
    ExpectCases({
        {"string", {R(5)}, "5", VALUE_STRING},
        {"string", {R(2.5)}, "2.50", VALUE_STRING},
        {"string", {R(-0.25)}, "-0.25", VALUE_STRING},
        {"string", {gs_constTrue}, "1", VALUE_STRING},
        {"string", {Kind(VALUE_UNDEFINED)}, "undefined", VALUE_STRING},
        {"string", {Array({R(1), Str("a"), inner})}, "[ 1,\"a\",[ 2 ] ]", VALUE_STRING},
        {"string", {}, "", VALUE_STRING},
        {"string", {Str("{0}-{1}-{0}"), R(7), R(8)}, "7-8-7", VALUE_STRING},
        {"string", {Str("{2}{1}"), R(7), R(8)}, "{2}8", VALUE_STRING},
        {"string", {Str("{01}{1x}{}{"), R(7), R(8)}, "{01}{1x}{}{", VALUE_STRING},
        {"string", {Str("{{0}}"), Str("{1}"), R(8)}, "{{1}}", VALUE_STRING}, // produced text is not rescanned
        {"string", {R(12), R(13)}, "12", VALUE_STRING},
        {"string_ext", {Str("{1}{0}"), Array({Str("a"), Str("b")})}, "ba", VALUE_STRING},
        {"string_ext", {Str("{0}"), Array({})}, "{0}", VALUE_STRING},
        {"string_format", {R(3.14159), R(5), R(2)}, "    3.14", VALUE_STRING},
        {"string_format", {R(7), R(3), R(0)}, "  7", VALUE_STRING},
        {"string_format", {R(-1.5), R(3), R(1)}, " -1.5", VALUE_STRING},
        {"string_format", {R(123456), R(2), R(0)}, "123456", VALUE_STRING},
        {"string_format", {Str("as is"), R(9), R(9)}, "as is", VALUE_STRING},
        {"chr", {R(65)}, "A", VALUE_STRING},
        {"chr", {R(0x20AC)}, "\xE2\x82\xAC", VALUE_STRING},
        {"chr", {R(0)}, "", VALUE_STRING},
        {"chr", {R(0x1F600)}, "\xF0\x9F\x98\x80", VALUE_STRING},
        {"ansi_char", {R(321)}, "A", VALUE_STRING},
        {"ord", {Str("")}, "0", VALUE_REAL},
        {"ord", {R(65)}, "54", VALUE_REAL},
        {"ord", {Str("\xE2\x82\xAC")}, "8364", VALUE_REAL},
        {"string_length", {Str("\xC3\xA9")}, "1", VALUE_REAL},
        {"string_byte_length", {Str("\xC3\xA9")}, "2", VALUE_REAL},
        {"string_length", {R(0.5)}, "4", VALUE_REAL},
        {"string_length", {Str("")}, "0", VALUE_REAL},
    });
}

TEST_F(MathStrings, FormattingHasNoFixedSizeLimits)
{
    // A field of 10,000 blanks and digits.
    std::string wide = Text("string_format", {R(1.5), R(10000), R(3)});
    // 10000 places before the point, the point itself and 3 decimals make 10004.
    EXPECT_EQ(wide.size(), 10004u);
    EXPECT_EQ(wide.substr(wide.size() - 5), "1.500");
    // The first character that is not a blank must be the "1" of "1.500", so the padding is blanks
    // all the way.
    EXPECT_EQ(wide.find_first_not_of(' '), wide.size() - 5);
    std::string precise = Text("string_format", {R(1), R(0), R(400)});
    // One digit, the point and 400 decimals.
    EXPECT_EQ(precise.size(), 402u);
    // A two-billion-character field must raise an error instead of producing text. Only the
    // presence of a message is checked, not its wording.
    EXPECT_NE(ErrorOfCall("string_format", {R(1), R(2000000000), R(0)}), "");

    // Placeholders past 999.
    std::vector<RValue> items;
    // Item i holds 2 * i, so {1000} gives 2000 and {1199}, the last item, gives 2398. Index 1200
    // has no item and stays as a placeholder.
    for (int i = 0; i < 1200; ++i)
        items.push_back(R(i * 2));
    EXPECT_EQ(Text("string_ext", {Str("{1000}/{1199}/{1200}"), Array(items)}), "2000/2398/{1200}");
}

// Positions count characters from 1, not bytes, and 0 means not found. A search for "b" after two
// two-byte characters therefore gives 3, not 5. The string_byte functions are the exception and
// work on single bytes: set_byte_at keeps the low byte, so 0x14A writes 0x4A, "J", and writing 0
// ends the text there.
TEST_F(MathStrings, Manipulation)
{
    // Two bytes but one character, so any row that mixed up byte and character positions would
    // give a different answer.
    const std::string e = "\xC3\xA9"; // é
    // In string_delete a negative start counts from the end and a negative count removes
    // backwards, including the start: "abcdef" with 3 and -2 loses "b" and "c". A start past the
    // end means the last character. string_count finds overlapping matches, so "aa" occurs 3 times
    // in "aaaa", while string_replace_all moves past each match and makes "bb". Replaced text is
    // not searched again, so "aaa" with "a" to "aa" ends at six letters. For joins, offset -1 with
    // length -2 walks back from the last element: "3,2".
    ExpectCases({
        {"string_pos", {Str(""), Str("abc")}, "1", VALUE_REAL},
        {"string_pos", {Str("abcd"), Str("abc")}, "0", VALUE_REAL},
        {"string_pos", {R(1), R(2134)}, "2", VALUE_REAL},
        {"string_pos", {Str("b"), Bytes(e + e + "b")}, "3", VALUE_REAL},
        {"string_pos_ext", {Str("a"), Str("banana"), R(3)}, "4", VALUE_REAL},
        {"string_pos_ext", {Str("a"), Str("banana"), R(0)}, "2", VALUE_REAL},
        {"string_pos_ext", {Str("a"), Str("banana"), R(-1)}, "0", VALUE_REAL},
        {"string_pos_ext", {Str("a"), Str("banana"), R(99)}, "0", VALUE_REAL},
        {"string_last_pos", {Str("a"), Str("banana")}, "6", VALUE_REAL},
        {"string_last_pos", {Str(""), Str("banana")}, "6", VALUE_REAL},
        {"string_last_pos", {Str("a"), Str("")}, "0", VALUE_REAL},
        {"string_last_pos", {Str("x"), Bytes(e + "x" + e)}, "2", VALUE_REAL},
        {"string_last_pos_ext", {Str("a"), Str("banana"), R(5)}, "4", VALUE_REAL},
        {"string_last_pos_ext", {Str("a"), Str("banana"), R(100)}, "6", VALUE_REAL},
        {"string_last_pos_ext", {Str("b"), Str("banana"), R(1)}, "1", VALUE_REAL},
        {"string_last_pos_ext", {Str("a"), Str("banana"), R(0)}, "0", VALUE_REAL},
        {"string_copy", {Str("hello"), R(0), R(2)}, "he", VALUE_STRING},
        {"string_copy", {Str("hello"), R(4), R(10)}, "lo", VALUE_STRING},
        {"string_copy", {Str("hello"), R(6), R(1)}, "", VALUE_STRING},
        {"string_copy", {Str("hello"), R(2), R(-1)}, "", VALUE_STRING},
        {"string_copy", {Bytes("a" + e + "b"), R(2), R(1)}, e, VALUE_STRING},
        {"string_char_at", {Str("hello"), R(6)}, "", VALUE_STRING},
        {"string_char_at", {Str("hello"), R(-3)}, "h", VALUE_STRING},
        {"string_ord_at", {Str("hello"), R(6)}, "-1", VALUE_REAL},
        {"string_ord_at", {Bytes("a" + e), R(2)}, "233", VALUE_REAL},
        {"string_byte_at", {Str("hello"), R(99)}, "111", VALUE_REAL},
        {"string_byte_at", {Str("hello"), R(-5)}, "104", VALUE_REAL},
        {"string_byte_at", {Str(""), R(1)}, "0", VALUE_REAL},
        {"string_set_byte_at", {Str("hello"), R(1), R(0x14A)}, "Jello", VALUE_STRING},
        {"string_set_byte_at", {Str("hello"), R(3), R(0)}, "he", VALUE_STRING},
        {"string_delete", {Str("abcdef"), R(2), R(3)}, "aef", VALUE_STRING},
        {"string_delete", {Str("abcdef"), R(-1), R(1)}, "abcde", VALUE_STRING},
        {"string_delete", {Str("abcdef"), R(3), R(-2)}, "adef", VALUE_STRING},
        {"string_delete", {Str("abc"), R(10), R(1)}, "ab", VALUE_STRING},
        {"string_delete", {Str("abc"), R(0), R(1)}, "bc", VALUE_STRING},
        {"string_delete", {Str("abc"), R(-10), R(-5)}, "bc", VALUE_STRING},
        {"string_delete", {Str(""), R(1), R(1)}, "", VALUE_STRING},
        {"string_insert", {Str("X"), Str("abc"), R(0)}, "Xabc", VALUE_STRING},
        {"string_insert", {Str("X"), Str("abc"), R(99)}, "abcX", VALUE_STRING},
        {"string_insert", {Str("X"), Str("abc"), R(-2)}, "Xabc", VALUE_STRING},
        {"string_insert", {Str("X"), Bytes(e + e), R(2)}, e + "X" + e, VALUE_STRING},
        {"string_upper", {Str("abc-1")}, "ABC-1", VALUE_STRING},
        {"string_upper", {Str("\xC3\xA9")}, "\xC3\x89", VALUE_STRING},
        {"string_lower", {Str("\xC3\x89T\xC3\xA9")}, "\xC3\xA9t\xC3\xA9", VALUE_STRING},
        {"string_upper", {Str("\xC4\xB1")}, "I", VALUE_STRING}, // dotless i maps to a shorter text
        {"string_repeat", {Str("ab"), R(3)}, "ababab", VALUE_STRING},
        {"string_repeat", {Str("ab"), R(0)}, "", VALUE_STRING},
        {"string_letters", {Str("a1-b2")}, "ab", VALUE_STRING},
        {"string_letters", {Bytes("x" + e + "7")}, "x" + e, VALUE_STRING},
        {"string_digits", {Str("a1-b2")}, "12", VALUE_STRING},
        {"string_lettersdigits", {Str("a1-b2")}, "a1b2", VALUE_STRING},
        {"string_replace", {Str("abc"), Str(""), Str("x")}, "abc", VALUE_STRING},
        {"string_replace", {Str("abab"), Str("b"), Str("X")}, "aXab", VALUE_STRING},
        {"string_replace_all", {Str("aaa"), Str("a"), Str("aa")}, "aaaaaa", VALUE_STRING},
        {"string_replace_all", {Str("aaa"), Str(""), Str("x")}, "aaa", VALUE_STRING},
        {"string_replace_all", {Str("aaaa"), Str("aa"), Str("b")}, "bb", VALUE_STRING},
        {"string_replace_all", {Bytes(e + "." + e), Str(e.c_str()), Str("e")}, "e.e", VALUE_STRING},
        {"string_count", {Str("aa"), Str("aaaa")}, "3", VALUE_REAL},
        {"string_count", {Str(""), Str("aaaa")}, "0", VALUE_REAL},
        {"string_hash_to_newline", {Str("a#b\\#c")}, "a\r\nb#c", VALUE_STRING},
        {"string_trim", {Str(" \t\n ")}, "", VALUE_STRING},
        {"string_trim", {Str("\xE3\x80\x80 ab c \xC2\xA0")}, "ab c", VALUE_STRING},
        {"string_trim_start", {Str("  ab  ")}, "ab  ", VALUE_STRING},
        {"string_trim_end", {Str("  ab  ")}, "  ab", VALUE_STRING},
        {"string_trim", {Str("xyxyabxy"), Array({Str("y"), Str("x")})}, "ab", VALUE_STRING},
        {"string_trim_start", {Str("xxab"), Array({Str(""), Str("x")})}, "ab", VALUE_STRING},
        {"string_trim", {Str("ab"), Array({Str("")})}, "ab", VALUE_STRING},
        {"string_starts_with", {Str("hello"), Str("he")}, "1", VALUE_BOOL},
        {"string_starts_with", {Str("hello"), Str("")}, "1", VALUE_BOOL},
        {"string_ends_with", {Str("hello"), Str("hello!")}, "0", VALUE_BOOL},
        {"string_ends_with", {Str("hello"), Str("lo")}, "1", VALUE_BOOL},
        {"string_join", {Str("-"), R(1), R(2.5)}, "1-2.50", VALUE_STRING},
        {"string_join", {Str("-"), Str("one")}, "one", VALUE_STRING},
        {"string_join", {Str("-")}, "", VALUE_STRING},
        {"string_join_ext", {Str(","), Array({R(1), R(2), R(3)}), R(-1), R(-2)}, "3,2", VALUE_STRING},
        {"string_join_ext", {Str(","), Array({R(1), R(2), R(3)}), R(1)}, "2,3", VALUE_STRING},
        {"string_concat", {Str("a"), R(1), gs_constTrue}, "a11", VALUE_STRING},
        {"string_concat_ext", {Array({Str("a"), Str("b"), Str("c")}), R(1), R(5)}, "bc", VALUE_STRING},
        {"string_concat_ext", {Array({})}, "", VALUE_STRING},
    });
}

// The optional third argument drops empty pieces and the fourth limits the number of cuts: with 1,
// "a,b,,c" becomes "a" and "b,,c", the rest staying whole. An empty delimiter never cuts.
TEST_F(MathStrings, Splitting)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        std::vector<std::string> pieces;
    };
    // Dropping empty pieces can leave no pieces at all: splitting "" gives one empty piece
    // normally and an empty array with the flag set. The _ext form cuts at whichever delimiter
    // matches, takes the number 1 as the text "1" and passes over an empty entry.
    const Case cases[] = {
        {"string_split", {Str("a,b,,c"), Str(",")}, {"a", "b", "", "c"}},
        {"string_split", {Str("a,b,,c"), Str(","), gs_constTrue}, {"a", "b", "c"}},
        {"string_split", {Str("a,b,,c"), Str(","), gs_constFalse, R(1)}, {"a", "b,,c"}},
        {"string_split", {Str(""), Str(",")}, {""}},
        {"string_split", {Str(""), Str(","), gs_constTrue}, {}},
        {"string_split", {Str("a,b"), Str("")}, {"a,b"}},
        {"string_split", {R(1.5), Str(","), gs_constFalse, R(0)}, {"1.50"}}, // the argument as it was
        {"string_split", {Str("a::b::"), Str("::")}, {"a", "b", ""}},
        {"string_split_ext", {Str("a,b;c"), Array({Str(","), Str(";")})}, {"a", "b", "c"}},
        {"string_split_ext", {Str("a1b"), Array({R(1), Str("")})}, {"a", "b"}},
        {"string_split_ext", {Str("a,;b"), Array({Str(","), Str(";")}), gs_constTrue}, {"a", "b"}},
        {"string_split_ext", {Str("abc"), Array({})}, {"abc"}},
    };
    for (const Case& c : cases)
    {
        RValue r = Call(c.name, c.args);
        std::vector<std::string> expected;
        for (const std::string& p : c.pieces)
            expected.push_back(p);
        EXPECT_EQ(Elements(r), expected) << c.name << " " << TextOf(c.args[0]);
    }
    // The kept first argument keeps its kind.
    RValue kept = Call("string_split", {R(1.5), Str(","), gs_constFalse, R(0)});
    // Stops the test before items[0] is read from an array that may be empty.
    ASSERT_EQ(Elements(kept).size(), 1u);
    EXPECT_EQ(kept.pArray->items[0].Kind(), VALUE_REAL);
}

TEST_F(MathStrings, ForeachVisitsTheSelectedCharacters)
{
    struct Case
    {
        // The optional start position and length, appended after the text and the callback.
        std::vector<RValue> extra;
        std::vector<std::pair<std::string, double>> visits;
    };
    // A negative start counts from the end and a negative length walks backwards, so -1 and -3
    // visit positions 3, 2, 1. The position reported is the place in the text, not the number of
    // the visit. Start 0 is treated as 1 and 99 as the last character, while length 0 visits
    // nothing.
    const Case cases[] = {
        {{}, {{"a", 1}, {"\xC3\xA9", 2}, {"c", 3}}},
        {{R(-1), R(-3)}, {{"c", 3}, {"\xC3\xA9", 2}, {"a", 1}}},
        {{R(2)}, {{"\xC3\xA9", 2}, {"c", 3}}},
        {{R(0), R(1)}, {{"a", 1}}},
        {{R(99), R(-1)}, {{"c", 3}}},
        {{R(1), R(0)}, {}},
    };
    for (const Case& c : cases)
    {
        // Each row compares the complete list, so visits from the row before must go first.
        g_visits.clear();
        // The literal is split in two because a hex escape takes every hex digit that follows:
        // written as one, \xA9c would be read as a single escape.
        std::vector<RValue> args = {Str("a\xC3\xA9"
                                        "c"),
                                    R(m_collect)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RValue r = Call("string_foreach", args);
        EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(g_visits, c.visits) << c.extra.size();
    }
    g_visits.clear();
    Call("string_foreach", {Str(""), R(m_collect)});
    EXPECT_TRUE(g_visits.empty());
}

// Compares complete messages, including the varying space before the double colon, which scripts
// can see.
TEST_F(MathStrings, Errors)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // The _ext messages number arguments from 0, while the type error from string_length numbers
    // them from 1. For string_set_byte_at the valid positions are 1 to the length, so 0 and 4 both
    // fail on "abc".
    const Case cases[] = {
        {"string_ext", {R(5), Array({})}, "string_ext :: argument 0 is not a string"},
        {"string_ext", {Str("{0}"), R(5)}, "string_ext :: argument 1 is not an array"},
        {"string_set_byte_at", {Str("abc"), R(4), R(65)}, "string_set_byte_at : index beyond end of string"},
        {"string_set_byte_at", {Str("abc"), R(0), R(65)}, "string_set_byte_at : index beyond end of string"},
        {"string_trim_start", {}, "string_trim_start:: function expects either 1 or 2 arguments"},
        {"string_trim_end",
         {Str("a"), Array({}), R(1)},
         "string_trim_end:: function expects either 1 or 2 arguments"},
        {"string_trim", {}, "string_trim:: function expects either 1 or 2 arguments"},
        {"string_trim_start",
         {Str("a"), Array({R(1)})},
         "string_trim_start :: argument1 should be an array of strings"},
        {"string_trim_end",
         {Str("a"), Array({Str("a"), R(1)})},
         "string_trim_end :: argument1 should be an array of strings"},
        {"string_trim",
         {Str("a"), Array({Kind(VALUE_UNDEFINED)})},
         "string_trim :: argument1 should be an array of strings"},
        {"string_split_ext", {Str("a"), Str(",")}, "string_split_ext :: argument 1 is not an array"},
        {"string_join_ext", {Str(","), R(1)}, "string_join_ext :: argument 1 is not an array"},
        {"string_concat", {}, "string_concat :: needs at least 1 argument to operate on"},
        {"string_concat_ext", {Str("a")}, "string_concat_ext :: argument 0 is not an array"},
        {"string_length",
         {Kind(VALUE_NULL)},
         "string_length argument 1 incorrect type (null) expecting a String (KQGS)"},
        {"string", {Kind(VALUE_UNSET)}, "STRING argument is unset"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall(c.name, c.args), c.message) << c.name;

    // Inside a try: the unchanged copy, and an empty array from string_split_ext.
    ErrorQuietScope quiet;
    EXPECT_EQ(Text("string_set_byte_at", {Str("abc"), R(9), R(65)}), "abc");
    RValue split = Call("string_split_ext", {Str("a"), Str(",")});
    EXPECT_EQ(Elements(split), std::vector<std::string>{});
    // A rejected string_trim or string_concat produces no value, unlike the two calls above, which
    // still return something usable.
    EXPECT_EQ(Call("string_trim", {Str("a"), Array({R(1)})}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("string_concat", {}).Kind(), VALUE_UNDEFINED);
    // The calls above marked errors; they are cleared so that none is left pending when the test
    // ends.
    Error_ClearMarked();
}

// Characters are walked by their lead byte, which in these texts promises more bytes than exist or
// is no lead at all. The calls in the loop check nothing about their results; a memory checker
// reports a walk that leaves the block.
TEST_F(MathStrings, MalformedTextStaysInBounds)
{
    const std::string texts[] = {
        "ab\xE2\x82",          // a sequence cut off at the end
        "\xF0",                // a lone four-byte lead
        "\x80\x80x\xBF",       // lone continuation bytes
        "\xFF\xFEz",           // bytes that never start UTF-8
        "\xC3",                // a cut two-byte sequence
        "x\xF0\x9F\x98",       // a cut four-byte sequence
        "\xE2\x82\xE2\x82 ,#", // leads that swallow the next lead
    };
    for (const std::string& bytes : texts)
    {
        // Each text gets a block of its own that ends right after the terminator, so even one byte
        // read too far is outside it.
        RValue s = Bytes(bytes);
        Call("string_length", {s});
        Call("string_copy", {s, R(1), R(10)});
        Call("string_copy", {s, R(3), R(1)});
        Call("string_char_at", {s, R(2)});
        Call("string_ord_at", {s, R(1)});
        Call("string_pos", {Str("x"), s});
        // A lone continuation byte as the search text can match in the middle of a character,
        // where a walk by characters never stops.
        Call("string_pos", {Bytes("\x82"), s});
        Call("string_pos_ext", {Str(","), s, R(2)});
        Call("string_last_pos", {Bytes("\x82"), s});
        Call("string_last_pos_ext", {Str("z"), s, R(9)});
        // Counts and positions larger than the text push the walk against both ends, backwards
        // here and forwards in the next call.
        Call("string_delete", {s, R(2), R(-5)});
        Call("string_delete", {s, R(-1), R(9)});
        Call("string_insert", {Str("-"), s, R(3)});
        Call("string_split", {s, Str(",")});
        Call("string_split", {s, Bytes("\x82")});
        Call("string_split_ext", {s, Array({Str(","), Bytes("\xE2")})});
        Call("string_upper", {s});
        Call("string_lower", {s});
        Call("string_letters", {s});
        Call("string_trim", {s});
        Call("string_trim_end", {s});
        Call("string_replace_all", {s, Bytes("\x82"), Str("?")});
        Call("string_count", {Bytes("\x80"), s});
        Call("string", {s, R(1)});
        Call("string_ext", {s, Array({R(1)})});
        // Starts at the last character and asks for nine steps back, more than any of these texts
        // has.
        Call("string_foreach", {s, R(m_collect), R(-1), R(-9)});
        Call("string_foreach", {s, R(m_collect)});
    }
    // What the walks give for a cut sequence: the cut character counts once and holds its bytes.
    RValue cut = Bytes("ab\xE2\x82");
    // The two leftover bytes after "b" come back as one piece, neither dropped nor completed.
    EXPECT_EQ(Elements(Call("string_split", {cut, Str("b")})), (std::vector<std::string>{"a", "\xE2\x82"}));
    // Only one character is left at position 3, so the count of 5 is cut down to it.
    EXPECT_EQ(Text("string_copy", {cut, R(3), R(5)}), "\xE2\x82");
    EXPECT_EQ(Text("string_upper", {cut}), "AB\xE2\x82");
}

TEST_F(MathStrings, UTF8Helpers)
{
    struct EncodeCase
    {
        uint32_t c;
        std::string bytes;
    };
    // Zero encodes as one zero byte, and a surrogate such as 0xD800 as an ordinary three-byte
    // sequence. Values too large for four bytes keep their low 21 bits, so 0xFFFFFFFF gives F7 BF
    // BF BF.
    const EncodeCase encodes[] = {
        {0x41, "A"},
        {0, std::string(1, '\0')},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xFFFFFFFFu, "\xF7\xBF\xBF\xBF"},
    };
    for (const EncodeCase& c : encodes)
    {
        // Four bytes is the longest encoding. No terminator is written, so the length comes from
        // how far the cursor moved.
        char buffer[4];
        char* cursor = buffer;
        UTF8_EncodeChar(&cursor, c.c);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(cursor - buffer)), c.bytes) << c.c;
        // Decoding back is tried only for code points within the Unicode range, and not for 0,
        // whose byte looks like the end of the text.
        if (c.c != 0 && c.c <= 0x10FFFF)
        {
            std::string text = c.bytes;
            const char* read = text.c_str();
            EXPECT_EQ(UTF8_DecodeChar(&read), c.c);
        }
    }

    // Length over blocks of every size and offset: whole words are read only inside the text.
    const std::string sample = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z0123456789";
    // The letter "a", one character each of two, three and four bytes, "z" and ten digits: 15
    // characters in 21 bytes.
    const int32_t sampleChars = 15;
    // Offsets 0 to 7 place the text at every alignment within an eight-byte word, and the lengths
    // reach from empty to the full sample, including cuts inside a character.
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t n = 0; n <= sample.size(); ++n)
        {
            // Allocates just enough for offset, text and terminator, so a word read across the end
            // would leave the block.
            char* block = static_cast<char*>(std::malloc(offset + n + 1));
            std::memcpy(block + offset, sample.data(), n);
            block[offset + n] = 0;
            // Counts the bytes that do not have the form 10xxxxxx. A character cut by n still
            // counts once, through its lead byte.
            int32_t expected = 0;
            for (size_t k = 0; k < n; ++k)
                expected += (static_cast<unsigned char>(sample[k]) & 0xC0) != 0x80;
            EXPECT_EQ(UTF8_Length(block + offset), expected) << offset << " " << n;
            std::free(block);
        }
    EXPECT_EQ(UTF8_Length(sample.c_str()), sampleChars);
    // A null pointer counts as empty text.
    EXPECT_EQ(UTF8_Length(nullptr), 0);

    struct SpaceCase
    {
        const char* text;
        int white;
    };
    // Beyond the ASCII blanks this takes in U+0085, U+00A0, U+1680, U+3000, the joiner U+200D and
    // the byte order mark U+FEFF. U+200E, right after the joiner, does not count, and neither does
    // the empty string.
    const SpaceCase spaces[] = {
        {" ", 1},
        {"\t", 1},
        {"\r", 1},
        {"a", 0},
        {"", 0},
        {"\xC2\x85", 1},
        {"\xC2\xA0", 1},
        {"\xE1\x9A\x80", 1},
        {"\xE2\x80\x8D", 1},
        {"\xE2\x80\x8E", 0},
        {"\xE3\x80\x80", 1},
        {"\xEF\xBB\xBF", 1},
        {"\xC3\xA9", 0},
    };
    for (const SpaceCase& c : spaces)
        EXPECT_EQ(UTF8_IsWhitespace(c.text), c.white) << c.text;
}
} // namespace
