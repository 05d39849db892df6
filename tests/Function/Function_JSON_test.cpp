// The JSON built-ins and conversions: markers and numbers both ways, parse errors and the trailing
// text check, structs and cycles, the reviver and the filter, deep data, the save record's round
// trip, the data-structure flavour (json_encode/json_decode and the map texts), and the parser's
// refusal off the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <json-c/json.h>

#include "BuiltinCall.h"
#include "EngineReset.h"
#include "SaveDataStruct.h"
#include "ScriptTest.h"

#include "Code/Code_Convert.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_RefValid.h"
#include "Code/Code_String.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_JSON.h"
#include "Support/DS_Container.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/Support_JSON.h"

namespace
{
std::string JsonText(const RValue& value)
{
    return RValue_StringText(&value);
}

std::vector<std::string> g_JsonTestNames;

// A reviver and filter that record the names they see and give the value back; the filter blanks
// the member "secret".
void JsonTestRecorder(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const std::string name = RValue_StringText(&args[0]);
    g_JsonTestNames.push_back(name);
    if (name != "secret") *result = args[1];
}

class Json : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitJSONFunctions();
        InitDSFunctions();
        DS_DestroyAll();
        g_JsonTestNames.clear();
    }
    void TearDown() override
    {
        JSON_SetTrailingCheck(true);
        DS_DestroyAll();
        Nursery_Reset();
    }

    static std::string Stringify(const RValue& value, bool pretty = false)
    {
        return JsonText((Call("json_stringify", {value, RValue::MakeBool(pretty)})));
    }
    static CDsMap* MapOf(const RValue& reference)
    {
        return DsTable_Get(&g_DsMapTable, static_cast<int32_t>(reference.v64 & 0xFFFFFFFF));
    }
    static const RValue* Entry(const CDsMap* map, const char* key)
    {
        RValue name = Str(key);
        const DsMapEntry* entry = map->Find(&name);
        return entry != nullptr ? &entry->value : nullptr;
    }

    EngineReset m_reset;
};

// The two texts hold the same JSON (member order aside: a struct's order is its member table's).
::testing::AssertionResult JsonSameTree(const std::string& text, const char* expected)
{
    json_object* a = json_tokener_parse(text.c_str());
    json_object* b = json_tokener_parse(expected);
    const bool same = a != nullptr && b != nullptr && json_object_equal(a, b) != 0;
    json_object_put(a);
    json_object_put(b);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text << " is not " << expected;
}

bool JsonSameValue(const RValue& a, const RValue& b)
{
    if (a.Kind() != b.Kind()) return false;
    if (a.Kind() == VALUE_REAL) return std::isnan(a.val) ? std::isnan(b.val) : a.val == b.val;
    if (a.Kind() == VALUE_STRING) return std::string(RValue_StringText(&a)) == RValue_StringText(&b);
    return a.v64 == b.v64;
}

TEST_F(Json, MarkersAndNumbersTravelBothWays)
{
    struct Case
    {
        RValue value;
        const char* text;       // what json_stringify writes
        RValue back;            // what json_parse reads
        const char* noMarkers;  // the string read with the no-marker flag (null: same as back)
    };
    const Case cases[] = {
        {R(std::nan("")), "\"@@nan$$\"", R(std::nan("")), "@@nan$$"},
        {R(INFINITY), "\"@@infinity$$\"", R(INFINITY), "@@infinity$$"},
        {R(-INFINITY), "\"@@-infinity$$\"", R(-INFINITY), "@@-infinity$$"},
        {RValue::MakeInt64((1LL << 53) + 1), "\"@i64@20000000000001$i64$\"", RValue::MakeInt64((1LL << 53) + 1),
         "@i64@20000000000001$i64$"},
        {RValue::MakeInt64(-1), "-1", R(-1), nullptr},
        // 2^31 - 1 lies outside -2147483647 .. 2147483646: a double, read back as an int64.
        {RValue::MakeInt64(2147483647), "2147483647.0", R(2147483647), nullptr},
        {RValue::MakeInt64(3000000000LL), "3000000000.0", R(3000000000.0), nullptr},
        {R(5), "5.0", R(5), nullptr},
        {RValue::MakeBool(true), "true", RValue::MakeBool(true), nullptr},
        {Str("@i64@12"), "\"@i64@12\"", Str("@i64@12"), nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string text = Stringify(c.value);
        EXPECT_EQ(text, c.text);
        const RValue back = Call("json_parse", {Str(text.c_str())});
        EXPECT_TRUE(JsonSameValue(back, c.back)) << text << " read as " << TextOf(back);
        const RValue plain = Call("json_parse", {Str(text.c_str()), RValue(), RValue::MakeBool(true)});
        if (c.noMarkers != nullptr)
        {
            EXPECT_EQ(plain.Kind(), static_cast<uint32_t>(VALUE_STRING)) << text;
            EXPECT_STREQ(RValue_StringText(&plain), c.noMarkers);
        }
    }

    // Integers of the text: beyond 32 bits an int64, else a real.
    const RValue big = Call("json_parse", {Str("3000000000")});
    EXPECT_EQ(big.Kind(), static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(big.v64, 3000000000LL);
    const RValue five = Call("json_parse", {Str("5")});
    EXPECT_EQ(five.Kind(), static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(five.val, 5);
}

TEST_F(Json, ParseErrorsAndTrailingText)
{
    struct Case
    {
        const char* text;
        const char* error; // "" when it parses
    };
    const Case cases[] = {
        {"1 2", "JSON parse error : extra characters at the end of JSON"},
        {"{\"a\":1} x", "JSON parse error : extra characters at the end of JSON"},
        {"[1,", "JSON parse error : unexpected end of data"},
        {"{\"a\" 1}", "JSON parse error : object property name separator ':' expected"},
        {"  [1]  \n", ""},
        {"null", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall("json_parse", {Str(c.text)}), c.error) << c.text;
    EXPECT_EQ(Call("json_parse", {Str("null")}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(ErrorOfCall("json_parse", {R(1)}), "json_parse : expects a string argument");
    EXPECT_EQ(ErrorOfCall("json_stringify", {}), "json_stringify expects a parameter");

    // With the check off the value before the trailing text is the result.
    JSON_SetTrailingCheck(false);
    EXPECT_EQ(Call("json_parse", {Str("1 2")}).val, 1);
}

TEST_F(Json, StructsCyclesAndPrettyText)
{
    RValue s = NewPlainStruct();
    s.pObj->SetMemberReal("a", 1, 0);
    s.pObj->SetMemberString("b", "x", 0);
    EXPECT_TRUE(JsonSameTree(Stringify(s), "{\"a\":1.0,\"b\":\"x\"}"));
    const std::string pretty = Stringify(s, true);
    EXPECT_TRUE(JsonSameTree(pretty, "{\"a\":1.0,\"b\":\"x\"}"));
    EXPECT_NE(pretty.find("{\n  \""), std::string::npos) << pretty;
    EXPECT_NE(pretty.find("\"a\":1.0"), std::string::npos) << pretty;

    s.pObj->SetMemberValue("self", &s, 0);
    RValue array = Arr({R(1)});
    Array_SetElement(&array, &array, nullptr, 1);
    EXPECT_TRUE(JsonSameTree(Stringify(s), "{\"a\":1.0,\"b\":\"x\",\"self\":null}"));
    EXPECT_EQ(Stringify(array), "[1.0,null]");

    const RValue parsed = Call("json_parse", {Str("{\"k\":[true,{\"z\":\"w\"}],\"n\":null}")});
    ASSERT_EQ(parsed.Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_STREQ(parsed.pObj->m_className, "___struct___");
    // JSON null comes back as an undefined member, written as null again.
    EXPECT_TRUE(JsonSameTree(Stringify(parsed), "{\"k\":[true,{\"z\":\"w\"}],\"n\":null}"));
}

TEST_F(Json, ReviverSeesChildrenFirstAndArraysFromTheEnd)
{
    const RValue recorder = NewNativeMethod(JsonTestRecorder);
    const RValue parsed = Call("json_parse", {Str("{\"a\":[10,20,30],\"b\":{\"c\":1}}"), recorder});
    const std::vector<std::string> order = {"2", "1", "0", "a", "c", "b", ""};
    EXPECT_EQ(g_JsonTestNames, order);
    EXPECT_TRUE(JsonSameTree(Stringify(parsed), "{\"a\":[10.0,20.0,30.0],\"b\":{\"c\":1.0}}"));

    // The filter sees each name and its result is written in place of the value.
    g_JsonTestNames.clear();
    RValue s = NewPlainStruct();
    s.pObj->SetMemberReal("open", 1, 0);
    s.pObj->SetMemberString("secret", "pin", 0);
    const RValue text = Call("json_stringify", {s, RValue::MakeBool(false), recorder});
    const std::string written = RValue_StringText(&text);
    EXPECT_NE(written.find("\"open\":1.0"), std::string::npos) << written;
    EXPECT_NE(written.find("\"secret\":null"), std::string::npos) << written;
    std::sort(g_JsonTestNames.begin() + 1, g_JsonTestNames.end());
    const std::vector<std::string> filtered = {"", "open", "secret"};
    EXPECT_EQ(g_JsonTestNames, filtered);
}

// Plain JSON is read without json-c's tree, anything else through it: either way a text gives the
// values (and the errors) that the tree gives. A reviver that hands each value back makes the parse
// go through the tree, so each text is read both ways and the results compared, with and without
// markers and with the trailing-text check on and off.
TEST_F(Json, TheDirectReaderGivesTheTreesValues)
{
    const RValue viaTree = NewNativeMethod(JsonTestRecorder);
    const std::string deep65 = std::string(65, '[') + "1" + std::string(65, ']');
    const std::string deep64 = std::string(64, '[') + "1" + std::string(64, ']');
    const std::string texts[] = {
        R"({"a":1,"b":-2.5e3,"c":[1,2,[3,{}]],"d":"x\"y\\n\/\b\f\n\r\t","e":true,"f":false,"g":null})",
        "[0,-0,-0.0,2147483647,2147483648,-2147483648,-2147483647,999999999999999999,-999999999999999999]",
        "[1e308,5e-324,0.1,1E5,2.5e+3,123456789012345678901,-9223372036854775808,1e400,1e-400]",
        R"j(["@@nan$$","@@infinity$$","@@-infinity$$","@i64@20000000000001$i64$","@ref ds_map(1)","@x"])j",
        R"({"k":1,"k":[2],"@k":"@@nan$$"})",
        " \t\r\n{\"s\" : [ ] , \"t\":{ } } \n",
        "5", "\"text\"", "null", "true", "-12.75",
        "[1,]", "{\"a\":01}", "'x'", "[NaN]", "[Infinity]", "[TRUE]", "[1e]", "[-]", "[1.]", "[.5]", "[+1]",
        R"({"u":"\u00e9\ud83d\ude00\u0000z"})", "\"caf\xc3\xa9\"", "\"\x01\"", "\"\x7f\"", "[\v1]", "[\f1]",
        "// note\n[1]", "/* note */[1]", "[1] x", "[1] ]", "[1]\v", "", "   ", "[", "{\"a\"}", "{\"a\":}", "[1 2]",
        "{a:1}", "{\"a\":1,}", "[\"open", "nul", "truex", "[1]]", deep64, deep65,
    };
    for (const bool trailing : {true, false})
        for (const bool noMarkers : {false, true})
            for (const std::string& text : texts)
            {
                SCOPED_TRACE(testing::Message() << "text " << text << (noMarkers ? " without markers" : "")
                                                << (trailing ? "" : " without the trailing check"));
                JSON_SetTrailingCheck(trailing);
                const std::vector<RValue> direct = {Str(text.c_str()), RValue(), RValue::MakeBool(noMarkers)};
                const std::vector<RValue> tree = {Str(text.c_str()), viaTree, RValue::MakeBool(noMarkers)};
                const std::string error = ErrorOfCall("json_parse", direct);
                ASSERT_EQ(error, ErrorOfCall("json_parse", tree));
                if (!error.empty()) continue;
                const RValue a = Call("json_parse", direct);
                const RValue b = Call("json_parse", tree);
                EXPECT_EQ(a.Kind(), b.Kind());
                EXPECT_EQ(Stringify(a), Stringify(b));
            }
}

// Without pretty text or a filter json_stringify writes its text without json-c's tree: every value
// gives the tree's plain print byte for byte (escapes, real digits, member order, nulls for cycles,
// depth and what JSON cannot hold, marked maps and lists), and a value deeper than the limit too.
TEST_F(Json, TheDirectWriterPrintsTheTreesText)
{
    const auto treeText = [](const RValue& value) {
        json_object* node = JSON_FromRValue(nullptr, &value);
        const std::string text = node != nullptr ? json_object_to_json_string_ext(node, JSON_C_TO_STRING_PLAIN)
                                                 : "null";
        json_object_put(node);
        return text;
    };
    std::string bytes;
    for (int c = 1; c < 256; ++c) bytes.push_back(static_cast<char>(c));
    const RValue decoded = Call("json_decode", {Str("{\"l\":[1,\"two\",{\"m\":null}],\"k\":{\"n\":0.5}}")});
    RValue markedMap = R(static_cast<double>(decoded.v64 & 0xFFFFFFFF));
    markedMap.kind |= DS_MARK_MAP;
    RValue markedList = R(999);
    markedList.kind |= DS_MARK_LIST;

    RValue inner = NewPlainStruct();
    inner.pObj->SetMemberReal("z", -0.0, 0);
    RValue s = NewPlainStruct();
    s.pObj->SetMemberString("text", bytes.c_str(), 0);
    s.pObj->SetMemberValue("inner", &inner, 0);
    RValue empty = NewPlainStruct();
    s.pObj->SetMemberValue("empty", &empty, 0);
    s.pObj->SetMemberValue("self", &s, 0);
    RValue array = Arr({R(1), Str("a/b\"c\\"), RValue(), RValue::MakeBool(false), inner, markedMap, markedList,
                        RValue::MakeRef(0x01000001, 3), RValue::MakeRef(DS_TYPE_MAP, 7),
                        RValue::MakePtr(&bytes), RValue::MakePtr(nullptr), Arr({})});
    Array_SetElement(&array, &array, nullptr, 12);
    s.pObj->SetMemberValue("array", &array, 0);
    RValue deep = Arr({});
    for (int i = 0; i < 200; ++i) deep = Arr({deep});

    std::vector<RValue> values = {
        s, array, deep, Str(""), Str(bytes.c_str()), RValue(), RValue::MakeBool(true), savedata::Struct(1),
        RValue::MakeInt32(-2147483647 - 1), RValue::MakeInt32(7), RValue::MakeInt64(-2147483647),
        RValue::MakeInt64(-2147483648LL), RValue::MakeInt64(2147483646), RValue::MakeInt64(1LL << 53),
        RValue::MakeInt64((1LL << 53) + 1), RValue::MakeInt64(INT64_MIN), RValue::MakeInt64(INT64_MAX),
        R(0), R(-0.0), R(0.1), R(1e21), R(1e22), R(1e-7), R(123456789012345678.0), R(5e-324),
        R(1.7976931348623157e308), R(-2.5), R(100), R(std::nan("")), R(-INFINITY),
    };
    // Reals of every magnitude, from seeded random bit patterns.
    uint64_t bits = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 3000; ++i)
    {
        bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
        double d = 0;
        std::memcpy(&d, &bits, sizeof(d));
        values.push_back(R(i % 2 == 0 ? d : static_cast<double>(static_cast<int64_t>(bits >> 20)) / 1000.0));
    }
    for (const RValue& value : values) EXPECT_EQ(Stringify(value), treeText(value));
}

TEST_F(Json, DeepDataIsBoundedBothWays)
{
    // Ten thousand nested arrays: written with null below the parser's limit, so the text reads back.
    RValue root = Arr({});
    RValue inner = root;
    for (int i = 0; i < 10000; ++i)
    {
        RValue next = Arr({});
        Array_SetElement(&inner, &next, nullptr, 0);
        inner = next;
    }
    const std::string text = Stringify(root);
    EXPECT_EQ(text.find("[[[[null]]]]") != std::string::npos, true);
    EXPECT_EQ(ErrorOfCall("json_parse", {Str(text.c_str())}), "");

    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    EXPECT_EQ(ErrorOfCall("json_parse", {Str(deep.c_str())}), "JSON parse error : nesting too deep");
    const RValue decoded = Call("json_decode", {Str(deep.c_str())});
    const RValue* fallback = Entry(MapOf(decoded), "default");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->Kind(), static_cast<uint32_t>(VALUE_STRING));
}

TEST_F(Json, SaveRecordRoundTripsExactly)
{
    const RValue record = savedata::Struct(1);
    const std::string text = Stringify(record);
    EXPECT_GT(text.size(), 4000u);
    const RValue back = Call("json_parse", {Str(text.c_str())});
    EXPECT_EQ(Stringify(back), text);
    QFLObject* object = back.pObj;
    RValue* playTime = object->FindMember("play_time_ms");
    ASSERT_NE(playTime, nullptr);
    EXPECT_EQ(playTime->Kind(), static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(playTime->v64, 9007199254740993LL);
}

TEST_F(Json, DataStructureFlavour)
{
    // A list under "default": marked, holding its elements.
    const RValue wrapped = Call("json_decode", {Str("[1,2]")});
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint64_t>(wrapped.v64) >> 32), DS_TYPE_MAP);
    const RValue* list = Entry(MapOf(wrapped), "default");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind & DS_MARKS, DS_MARK_LIST);
    const CDsList* elements = DsTable_Get(&g_DsListTable, static_cast<int32_t>(list->val));
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->Size(), 2);
    EXPECT_EQ(elements->GetItem(1)->val, 2);

    struct Case
    {
        RValue argument;
        std::string text; // of "default"
        double real;      // when it is no string
    };
    const Case cases[] = {
        {Str("plain words"), "plain words", 0},
        {Str("\"quoted\""), "quoted", 0},
        {Str(""), "", 0},
        {R(7), "", 7},
    };
    for (const Case& c : cases)
    {
        const RValue* value = Entry(MapOf(Call("json_decode", {c.argument})), "default");
        ASSERT_NE(value, nullptr) << c.text;
        if (value->Kind() == VALUE_STRING)
            EXPECT_EQ(RValue_StringText(value), c.text);
        else
            EXPECT_EQ(value->val, c.real);
    }

    // Nested maps and lists, integers beyond 32 bits kept, and the text back.
    const char* nested = "{\"a\":{\"b\":[1,{\"c\":3000000000}]},\"t\":true,\"n\":null}";
    const RValue map = Call("json_decode", {Str(nested)});
    const RValue* a = Entry(MapOf(map), "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind & DS_MARKS, DS_MARK_MAP);
    const CDsMap* inner = DsTable_Get(&g_DsMapTable, static_cast<int32_t>(a->val));
    const CDsList* b = DsTable_Get(&g_DsListTable, static_cast<int32_t>(Entry(inner, "b")->val));
    const CDsMap* c = DsTable_Get(&g_DsMapTable, static_cast<int32_t>(b->GetItem(1)->val));
    EXPECT_EQ(Entry(c, "c")->val, 3000000000.0);
    const RValue encoded = Call("json_encode", {map});
    const RValue again = Call("json_encode", {Call("json_decode", {encoded})});
    EXPECT_STREQ(RValue_StringText(&encoded), RValue_StringText(&again));
    EXPECT_NE(std::string(RValue_StringText(&encoded)).find("3000000000"), std::string::npos);
    EXPECT_EQ(JsonText(Call("json_encode", {R(999)})), "");
    // A map that holds itself is written with null where it recurs.
    const RValue self = Call("ds_map_create");
    Call("ds_map_add_map", {self, Str("self"), self});
    EXPECT_EQ(JsonText(Call("json_encode", {self})), "{\"self\":null}");

    // The map texts: a new map, or entries added to a live one (keys present keep their values).
    char* text = nullptr;
    DsMap_ToJSONText(999, &text);
    EXPECT_EQ(text, nullptr);
    const int32_t made = DsMap_FromJSONText("{\"x\":1,\"y\":\"two\"}", -1);
    ASSERT_GE(made, 0);
    EXPECT_EQ(DsMap_FromJSONText("{\"x\":5,\"z\":3}", made), -1);
    EXPECT_EQ(DsMap_FromJSONText("[1]", -1), -1);
    DsMap_ToJSONText(made, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "{ \"z\": 3.0, \"x\": 1.0, \"y\": \"two\" }");
    MEM_FREE(text);
}

TEST_F(Json, ReferencesTravelAsMarkers)
{
    const RValue map = Call("ds_map_create");
    const std::string text = Stringify(map);
    EXPECT_EQ(text, "\"@ref ds_map(0)\"");
    const RValue back = Call("json_parse", {Str(text.c_str())});
    EXPECT_EQ(back.Kind(), static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(back.v64, map.v64);
    // An index that names no map reads as undefined.
    EXPECT_EQ(Call("json_parse", {Str("\"@ref ds_map(42)\"")}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));

    // Assets travel by name: found by the asset directory, and valid, they come back by index; an
    // asset of another kind, or one the directory refuses, comes back with index -1.
    JSON_SetAssetNamer([](int32_t index, int32_t type) -> const char* {
        return type == 1 && index == 3 ? "spr_player" : nullptr;
    });
    Code_SetAssetFinder([](const char* name, int32_t* type) -> int32_t {
        if (std::string(name) != "spr_player") return -1;
        *type = 1;
        return 3;
    });
    Ref_SetValidator(REF_GROUP_ASSET, [](int32_t, int32_t index) { return index == 3; });
    struct Case
    {
        RValue value;
        const char* text;
        int64_t back; // the reference read back
    };
    const Case cases[] = {
        {RValue::MakeRef(0x01000001, 3), "\"@ref sprite(spr_player)\"", (0x01000001LL << 32) | 3},
        {RValue::MakeRef(0x01000001, 4), "\"@ref sprite(-1)\"", (0x01000001LL << 32) | 0xFFFFFFFFLL},
    };
    for (const Case& c : cases)
    {
        const std::string written = Stringify(c.value);
        EXPECT_EQ(written, c.text);
        EXPECT_EQ(Call("json_parse", {Str(written.c_str())}).v64, c.back) << written;
    }
    const RValue otherKind = Call("json_parse", {Str("\"@ref sound(spr_player)\"")});
    EXPECT_EQ(otherKind.v64, (0x01000002LL << 32) | 0xFFFFFFFFLL);
    Ref_SetValidator(REF_GROUP_ASSET, nullptr);
    Code_SetAssetFinder(nullptr);
    JSON_SetAssetNamer(nullptr);
}

TEST_F(Json, ParsingIsRefusedOffTheMainThread)
{
    bool parsed = true;
    std::thread worker([&] {
        RValue result;
        parsed = JSON_ParseText(&result, "{\"a\":1}");
    });
    worker.join();
    EXPECT_FALSE(parsed);
    EXPECT_STREQ(JSON_LastParseError(), "JSON can only be parsed on the main thread");
}

TEST(StringBuilderText, AppendsTextAndIntegers)
{
    StringBuilder builder;
    StringBuilder_Append(&builder, "@ref ");
    StringBuilder_Append(&builder, nullptr);
    StringBuilder_AppendInt(&builder, -2147483647 - 1);
    for (int i = 0; i < 100; ++i)
        StringBuilder_AppendInt(&builder, i % 10);
    EXPECT_EQ(std::string(builder.Text()).substr(0, 16), "@ref -2147483648");
    EXPECT_EQ(builder.length, 116);
    EXPECT_GT(builder.capacity, builder.length);
    StringBuilder_Free(&builder);
}
} // namespace
