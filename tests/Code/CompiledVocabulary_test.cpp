// The script vocabulary of game code: truth, value comparisons, named targets, the object
// conversion, repeat and switch, try blocks that end the function or a loop, and the frame's trace
// record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Compiled.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "ObjectCleanup.h"
#include "Platform/MemoryManager.h"
#include "ScriptTest.h"

namespace
{
const qfl::FunctionInfo kTestFunction{"qfl_Script_vocabulary_test", 0};

TEST(CompiledVocabulary, TruthIsAboveOneHalfAndStringsMustSpellABoolean)
{
    struct Case
    {
        RValue value;
        bool truth;
    };
    const Case cases[] = {
        {qfl::Real(0.5), false},   {qfl::Real(0.6), true},    {qfl::Real(-1), false},
        {qfl::Bool(true), true},   {qfl::Text("true"), true}, {qfl::Text("false"), false},
        {qfl::Undefined(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qfl::Truth(c.value), c.truth) << TextOf(c.value);
    EXPECT_EQ(ErrorOf([] { qfl::Truth(qfl::Text("maybe")); }), "unable to convert string \"maybe\" to bool");
    EXPECT_TRUE(qfl::IsUndefined(qfl::Undefined()));
    EXPECT_FALSE(qfl::IsUndefined(qfl::Unset()));
    EXPECT_FALSE(qfl::IsUndefined(qfl::Real(0)));
}

TEST(CompiledVocabulary, ComparisonsFollowTheScriptRules)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const double kNaN = std::nan("");
    struct Case
    {
        RValue a;
        RValue b;
        bool equal;
        bool less;
        bool greater;
    };
    const Case cases[] = {
        {qfl::Real(1), qfl::Real(1.000001), true, false, false}, // within the epsilon
        {qfl::Real(1), qfl::Real(1.001), false, true, false},
        {qfl::Real(-2), qfl::Real(-1), false, true, false},
        {qfl::Real(-1), qfl::Real(-2), false, false, true},
        // Two infinities of one sign are equal; a NaN difference counts as apart, above either way.
        {qfl::Real(kInfinity), qfl::Real(kInfinity), true, false, false},
        {qfl::Real(-kInfinity), qfl::Real(kInfinity), false, true, false},
        {qfl::Real(kNaN), qfl::Real(0), false, false, true},
        {qfl::Real(0), qfl::Real(kNaN), false, false, true},
        {qfl::Bool(true), qfl::Real(1), true, false, false},
        {qfl::Text("a"), qfl::Text("b"), false, true, false},
        {qfl::Text("b"), qfl::Text("a"), false, false, true},
        {qfl::Text("abc"), qfl::Text("abc"), true, false, false},
        {qfl::Real(2), qfl::Text("2"), true, false, false}, // the string is converted
        {qfl::Real(3), qfl::Text("10"), false, true, false},
        {qfl::Undefined(), qfl::Undefined(), true, false, false},
        {qfl::Undefined(), qfl::Real(0), false, false, false}, // not ordered
    };
    for (const Case& c : cases)
    {
        const std::string what = TextOf(c.a) + " vs " + TextOf(c.b);
        EXPECT_EQ(qfl::Equal(c.a, c.b), c.equal) << what;
        EXPECT_EQ(qfl::NotEqual(c.a, c.b), !c.equal) << what;
        EXPECT_EQ(qfl::Less(c.a, c.b), c.less) << what;
        EXPECT_EQ(qfl::Greater(c.a, c.b), c.greater) << what;
        EXPECT_EQ(qfl::LessEqual(c.a, c.b), c.less || c.equal) << what;
        EXPECT_EQ(qfl::GreaterEqual(c.a, c.b), c.greater || c.equal) << what;
    }
    // An order test of a number against a string that is no number raises; equality does not.
    EXPECT_FALSE(qfl::Equal(qfl::Real(1), qfl::Text("one")));
    EXPECT_NE(ErrorOf([] { qfl::Less(qfl::Real(1), qfl::Text("one")); }), "");
}

TEST(CompiledVocabulary, NamedTargetsAreTheEngineNumbers)
{
    EXPECT_EQ(TextOf(qfl::target::self), "-1");
    EXPECT_EQ(TextOf(qfl::target::other), "-2");
    EXPECT_EQ(TextOf(qfl::target::all), "-3");
    EXPECT_EQ(TextOf(qfl::target::noone), "-4");
    EXPECT_EQ(TextOf(qfl::target::global), "-5");
}

// A literal is made once: every use hands out the same record without an allocation, copies of it
// keep their text after they are released, and two literals are two texts.
TEST(CompiledVocabulary, ALiteralIsMadeOnceAndSharedByEveryUse)
{
    auto jump = [] { return qfl::Literal<"jump">(); };
    const RValue first = jump();
    const int64_t allocations = MemoryManager::AllocationCount();
    RValue copies[3] = {jump(), jump(), qfl::Literal<"jump">()};
    EXPECT_EQ(MemoryManager::AllocationCount(), allocations);
    for (const RValue& copy : copies)
        EXPECT_EQ(copy.pString, first.pString);
    for (RValue& copy : copies)
        copy = RValue();
    EXPECT_EQ(TextOf(jump()), "jump");
    EXPECT_EQ(TextOf(qfl::Literal<"left">()), "left");
    EXPECT_NE(qfl::Literal<"left">().pString, first.pString);
    EXPECT_TRUE(qfl::Equal(qfl::Literal<"jump">(), qfl::Text("jump")));
}

TEST(CompiledVocabulary, ToObjectGivesTheStructOrReportsWhatTheValueIs)
{
    RValue holder;
    QFLObject* object = RValue_NewStruct(&holder);
    EXPECT_EQ(qfl::ToObject(holder), object);
    // A number is looked up as an instance id or object index, which reports what it did not find.
    EXPECT_EQ(ErrorOf([] { qfl::ToObject(qfl::Real(123456)); }).rfind("Unable to find any instance", 0), 0u);
    EXPECT_EQ(ErrorOf([] { qfl::ToObject(qfl::Undefined()); }), "Unable to find instance for undefined");
    ErrorQuietScope quiet;
    EXPECT_EQ(qfl::ToObject(qfl::Text("x")), nullptr);
}

TEST(CompiledVocabulary, RepeatTakesItsCountOnceAndMatchFindsTheFirstEqualCase)
{
    for (double count : {3.0, 2.7, 0.0, -2.0})
    {
        RValue n = qfl::Real(count);
        int32_t runs = 0;
        for (qfl::Repeat r(n); r.Next();)
        {
            ++runs;
            n = qfl::Real(100); // the count was taken already
        }
        EXPECT_EQ(runs, count > 0 ? static_cast<int32_t>(count) : 0) << count;
    }

    EXPECT_EQ(qfl::Match(qfl::Real(2), qfl::Real(1), qfl::Real(2.0000001), qfl::Real(2)), 1);
    EXPECT_EQ(qfl::Match(qfl::Text("b"), qfl::Text("a"), qfl::Text("b")), 1);
    EXPECT_EQ(qfl::Match(qfl::Real(-3), qfl::Real(0), qfl::target::all), 1);
    EXPECT_EQ(qfl::Match(qfl::Real(7), qfl::Real(1), qfl::Text("7x")), -1);
    EXPECT_EQ(qfl::Match(qfl::Real(7)), -1);
    // The script's fall-through: case 1 runs on into case 2.
    std::vector<int> ran;
    switch (qfl::Match(qfl::Text("one"), qfl::Text("zero"), qfl::Text("one"), qfl::Text("two")))
    {
        case 0:
            ran.push_back(0);
            break;
        case 1:
            ran.push_back(1);
            [[fallthrough]];
        case 2:
            ran.push_back(2);
            break;
        default:
            ran.push_back(-1);
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(CompiledVocabulary, MatchNumberFindsWhatMatchFindsWithTheSameCases)
{
    const double cases[] = {4, 9, 30, -1, std::numeric_limits<double>::infinity()};
    auto match = [&](const RValue& v)
    {
        return qfl::Match(v, qfl::Real(cases[0]), qfl::Real(cases[1]), qfl::Real(cases[2]),
                          qfl::Real(cases[3]), qfl::Real(cases[4]));
    };
    const RValue values[] = {qfl::Real(9),
                             qfl::Real(9.0000001),
                             qfl::Real(9.001),
                             RValue::MakeInt64(30),
                             RValue::MakeInt32(4),
                             qfl::Text("30"),
                             qfl::Text("x"),
                             qfl::Bool(true),
                             qfl::Real(std::numeric_limits<double>::infinity()),
                             qfl::Real(-std::numeric_limits<double>::infinity()),
                             qfl::Real(std::nan("")),
                             qfl::Undefined(),
                             qfl::Real(-1)};
    for (const RValue& v : values)
        EXPECT_EQ(qfl::MatchNumber(v, cases), match(v)) << TextOf(v);
    EXPECT_EQ(qfl::MatchNumber(qfl::Real(9.0000001), cases), 1);
    EXPECT_EQ(qfl::MatchNumber(RValue::MakeInt64(30), cases), 2);
    EXPECT_EQ(qfl::MatchNumber(qfl::Real(12), cases), -1);
}

// Case lists for the table form: whole numbers (a repeated one, a negative one) switched through
// its table, and lists it must leave to the scan (a fraction, a span too wide, an infinity).
constexpr double kWholeCases[] = {4, 9, 30, -1, 9, 0};
constexpr double kFractionCases[] = {4, 9.5, 30};
constexpr double kWideCases[] = {0, 5000, 7};
constexpr double kInfiniteCases[] = {3, std::numeric_limits<double>::infinity()};

// The table form gives the index the scan gives, for every value kind, whole and near-whole numbers
// inside and outside the span (past int64's range too, and -2^63, which the truncation of such a
// number also gives), fractions within 1 of its ends and farther out, and math epsilons
// that keep the table (0, 0.5 and 0.9) or do not (1 and above, and below 0, which matches nothing).
TEST(CompiledVocabulary, MatchNumberOverAConstantListFindsWhatTheScanFinds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const RValue values[] = {
        qfl::Real(9),       qfl::Real(9.0000001),    qfl::Real(9.4),        qfl::Real(9.5),
        qfl::Real(-1),      qfl::Real(-0.0),         qfl::Real(0.6),        qfl::Real(31),
        qfl::Real(-2),      qfl::Real(5000),         qfl::Real(1e12),       qfl::Real(inf),
        qfl::Real(-inf),    qfl::Real(std::nan("")), RValue::MakeInt64(30), RValue::MakeInt32(4),
        qfl::Text("30"),    qfl::Bool(true),         qfl::Undefined(),      qfl::Real(30.5),
        qfl::Real(30.9),    qfl::Real(-1.5),         qfl::Real(-1.95),      qfl::Real(31.5),
        qfl::Real(-2.5),    qfl::Real(5000.5),       qfl::Real(4999.5),     qfl::Real(-0.5),
        qfl::Real(-0x1p63), qfl::Real(0x1p63),       qfl::Real(1e300),      qfl::Real(-1e19)};
    const double saved = g_MathEpsilon;
    for (const double epsilon : {1e-5, 0.0, 0.5, 0.9, 1.0, 2.5, -1.0})
    {
        Code_SetMathEpsilon(epsilon);
        for (const RValue& v : values)
        {
            EXPECT_EQ(qfl::MatchNumber<kWholeCases>(v), qfl::MatchNumber(v, kWholeCases))
                << TextOf(v) << " epsilon " << epsilon;
            EXPECT_EQ(qfl::MatchNumber<kFractionCases>(v), qfl::MatchNumber(v, kFractionCases))
                << TextOf(v) << " epsilon " << epsilon;
            EXPECT_EQ(qfl::MatchNumber<kWideCases>(v), qfl::MatchNumber(v, kWideCases))
                << TextOf(v) << " epsilon " << epsilon;
            EXPECT_EQ(qfl::MatchNumber<kInfiniteCases>(v), qfl::MatchNumber(v, kInfiniteCases))
                << TextOf(v) << " epsilon " << epsilon;
            // Before a frame only a real is switched; the handler reads any other value again.
            EXPECT_EQ(qfl::OwnCase<kWholeCases>(&v),
                      v.Kind() == VALUE_REAL ? qfl::MatchNumber(v, kWholeCases) : qfl::kCaseUnread)
                << TextOf(v) << " epsilon " << epsilon;
            // The table alone answers a real that is a whole number of the span [-1, 30] or lies 1
            // or more outside it, while the epsilon is in [0, 1), as the scan answers it; it leaves
            // every other value, and every value of a list it cannot hold, to the scan.
            const int32_t table = qfl::MatchNumberTable<kWholeCases>(v);
            const bool answered =
                v.Kind() == VALUE_REAL && epsilon >= 0 && epsilon < 1 &&
                ((v.val >= -1 && v.val <= 30 && v.val == std::floor(v.val)) || v.val <= -2 || v.val >= 31);
            EXPECT_EQ(table != qfl::kNumberUnmatched, answered) << TextOf(v) << " epsilon " << epsilon;
            if (answered)
            {
                EXPECT_EQ(table, qfl::MatchNumber(v, kWholeCases)) << TextOf(v) << " epsilon " << epsilon;
            }
            EXPECT_EQ(qfl::MatchNumberTable<kFractionCases>(v), qfl::kNumberUnmatched) << TextOf(v);
            EXPECT_EQ(qfl::MatchNumberTable<kWideCases>(v), qfl::kNumberUnmatched) << TextOf(v);
        }
    }
    EXPECT_EQ(qfl::OwnCase<kWholeCases>(nullptr), qfl::kCaseUnread);
    Code_SetMathEpsilon(saved);
    static_assert(qfl::detail::NumberSwitch<kWholeCases>::kDense);
    static_assert(!qfl::detail::NumberSwitch<kFractionCases>::kDense);
    static_assert(!qfl::detail::NumberSwitch<kWideCases>::kDense);
    static_assert(!qfl::detail::NumberSwitch<kInfiniteCases>::kDense);
    // The first of two equal cases, and a case found within the epsilon around a whole number.
    EXPECT_EQ(qfl::MatchNumber<kWholeCases>(qfl::Real(9)), 1);
    EXPECT_EQ(qfl::MatchNumber<kWholeCases>(qfl::Real(9.0000001)), 1);
    EXPECT_EQ(qfl::MatchNumber<kWholeCases>(qfl::Real(-0.0)), 5);
    EXPECT_EQ(qfl::MatchNumber<kWholeCases>(qfl::Real(12)), -1);
}

// The table takes the epsilon by its bits: the smallest positive one and the largest below 1 keep
// it, -0, a NaN, an infinity and a tiny negative one leave every value to the scan, and the switch
// answers as the scan does under each.
TEST(CompiledVocabulary, MatchNumberTableKeepsOnlyAnEpsilonFromZeroUpToBelowOne)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double epsilon;
        bool table;
    } cases[] = {{std::numeric_limits<double>::denorm_min(), true},
                 {std::nextafter(1.0, 0.0), true},
                 {-0.0, false},
                 {std::nan(""), false},
                 {-std::nan(""), false},
                 {inf, false},
                 {-1e-300, false}};
    const RValue values[] = {qfl::Real(9),   qfl::Real(-1),   qfl::Real(31), qfl::Real(-5),
                             qfl::Real(9.5), qfl::Real(30.5), qfl::Real(inf)};
    const double saved = g_MathEpsilon;
    for (const auto& row : cases)
    {
        Code_SetMathEpsilon(row.epsilon);
        for (const RValue& v : values)
        {
            const bool whole = v.val == std::floor(v.val) || std::isinf(v.val);
            EXPECT_EQ(qfl::MatchNumberTable<kWholeCases>(v) != qfl::kNumberUnmatched, row.table && whole)
                << TextOf(v) << " epsilon " << row.epsilon;
            EXPECT_EQ(qfl::MatchNumber<kWholeCases>(v), qfl::MatchNumber(v, kWholeCases))
                << TextOf(v) << " epsilon " << row.epsilon;
        }
    }
    Code_SetMathEpsilon(saved);
}

// An array value holding copies of `values`.
RValue VocabularyArray(const std::vector<RValue>& values)
{
    RValue array;
    RValue_SetArray(&array, Array_Create());
    for (size_t i = 0; i < values.size(); ++i)
        Array_SetElement(&array, &values[i], nullptr, static_cast<int32_t>(i));
    return array;
}

// The in-place array reads give what the script's loop `for (i < array_length(a)) if (a[i] == v)`
// gives over copies of the elements, for every kind of element and value and for epsilons that
// make a NaN difference equal (0) or not.
TEST(CompiledVocabulary, ArrayReadsInPlaceFindWhatTheScriptLoopFinds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const RValue elements = VocabularyArray({qfl::Real(3), qfl::Real(7.25), qfl::Text("9"), qfl::Real(inf),
                                             RValue::MakeInt64(12), qfl::Bool(true), qfl::Undefined()});
    const RValue nanElement = VocabularyArray({qfl::Real(5), qfl::Real(std::nan(""))});
    const RValue empty = VocabularyArray({});
    const RValue values[] = {qfl::Real(3),  qfl::Real(3.000001), qfl::Real(7), qfl::Real(9),
                             qfl::Real(inf), qfl::Real(-inf),    qfl::Real(std::nan("")), qfl::Real(12),
                             qfl::Real(1),  qfl::Real(4),        qfl::Text("3"), qfl::Text("x"),
                             RValue::MakeInt32(3), qfl::Undefined()};
    const double saved = g_MathEpsilon;
    for (const double epsilon : {1e-5, 0.0, 0.5, -1.0})
    {
        Code_SetMathEpsilon(epsilon);
        for (const RValue* array : {&elements, &nanElement, &empty})
            for (const RValue& v : values)
            {
                bool looped = false;
                for (int32_t i = 0; i < qfl::ArrayLength(*array) && !looped; ++i)
                    looped = qfl::Equal(qfl::At(*array, i), v);
                EXPECT_EQ(qfl::ArrayHolds(*array, v), looped) << TextOf(v) << " epsilon " << epsilon;
            }
    }
    // The walk that answers for a run of whole numbers at once holds what ArrayHolds holds of each,
    // also where the epsilon window or a non-real element reaches several numbers.
    const RValue numbers = VocabularyArray({qfl::Real(3), qfl::Real(7.4), qfl::Real(-2), qfl::Text("5"),
                                            RValue::MakeInt64(9), qfl::Bool(true), qfl::Real(inf),
                                            qfl::Real(std::nan("")), qfl::Real(11.0000001), qfl::Undefined()});
    for (const double epsilon : {1e-5, 0.0, 0.5, 0.6, 2.5, -1.0, inf})
    {
        Code_SetMathEpsilon(epsilon);
        for (const RValue* array : {&numbers, &elements, &nanElement, &empty})
            for (const int32_t first : {-3, 0, 4})
            {
                bool held[12];
                qfl::ArrayHeldNumbers(*array, first, 12, held);
                for (int32_t k = 0; k < 12; ++k)
                    EXPECT_EQ(held[k], qfl::ArrayHolds(*array, qfl::Real(first + k)))
                        << "number " << first + k << " epsilon " << epsilon;
            }
    }
    Code_SetMathEpsilon(saved);
    EXPECT_EQ(qfl::ArrayLength(elements), 7);
    EXPECT_TRUE(qfl::IsArray(empty));
    EXPECT_EQ(qfl::ArrayLength(empty), 0);
    // Anything but an array has no length and holds nothing; an index outside reads nothing.
    for (const RValue& other : {qfl::Real(3), qfl::Text("3"), qfl::Undefined()})
    {
        EXPECT_FALSE(qfl::IsArray(other));
        EXPECT_EQ(qfl::ArrayLength(other), 0);
        EXPECT_FALSE(qfl::ArrayHolds(other, qfl::Real(3)));
        EXPECT_EQ(qfl::ElementAt(other, 0), nullptr);
    }
    EXPECT_EQ(qfl::ElementAt(elements, 1), &elements.pArray->items[1]);
    EXPECT_EQ(qfl::ElementAt(elements, 7), nullptr);
    EXPECT_EQ(qfl::ElementAt(elements, -1), nullptr);
    EXPECT_TRUE(qfl::IsUndefined(qfl::At(elements, 7)));
    EXPECT_EQ(ErrorOf([] { qfl::ElementAt(qfl::Unset(), 0); }), "ARRAY argument is unset");
}

// A member store gives what the store through the collector's context gives, for every kind over
// every kind and over a missing member: the same kind, flags and payload, the same references held
// by the stored string and array, the dropped-object note, and the context stack as it was.
TEST(CompiledVocabulary, MemberStoresOfEveryKindOverEveryKindGiveTheContextStore)
{
    RValue objectHolder;
    RValue_NewStruct(&objectHolder);
    const RValue text = qfl::Text("stored text");
    const RValue array = VocabularyArray({qfl::Real(1)});
    RValue ptr;
    ptr.kind = VALUE_PTR;
    ptr.ptr = &ptr;
    RValue flagged = qfl::Real(2);
    flagged.flags = VALUE_FLAG_WRITABLE | VALUE_FLAG_ENUMERABLE;
    const std::vector<std::pair<const char*, RValue>> values = {
        {"real", qfl::Real(1.5)},     {"flagged real", flagged},
        {"int32", RValue::MakeInt32(-4)}, {"int64", RValue::MakeInt64(1LL << 40)},
        {"bool", qfl::Bool(true)},    {"undefined", qfl::Undefined()},
        {"unset", Kind(VALUE_UNSET)}, {"ptr", ptr},
        {"text", text},               {"array", array},
        {"object", objectHolder}};
    const VariableNameRecord member{"compiled_store_member",
                                    Code_Variable_FindOrAdd("compiled_store_member")};
    const auto refs = [&] { return std::pair{text.pString->refCount, array.pArray->refCount}; };
    const int32_t depth = g_GCContextStack.count;
    for (size_t old = 0; old <= values.size(); ++old) // values.size(): the member is missing
        for (const auto& [name, value] : values)
        {
            const std::string label =
                std::string(name) + " over " + (old < values.size() ? values[old].first : "nothing");
            RValue fastHolder, trackedHolder;
            QFLObject* fast = RValue_NewStruct(&fastHolder);
            QFLObject* tracked = RValue_NewStruct(&trackedHolder);
            if (old < values.size())
                for (QFLObject* o : {fast, tracked})
                    qfl::detail::SetTracked(o, member.slot, values[old].second);
            const auto refsBefore = refs();
            g_GCDroppedMark = -1;
            qfl::Set(fast, member, value);
            const auto refsFast = refs();
            const int32_t droppedFast = g_GCDroppedMark;
            g_GCDroppedMark = -1;
            qfl::detail::SetTracked(tracked, member.slot, value);
            EXPECT_EQ(g_GCDroppedMark, droppedFast) << label;
            const RValue& a = qfl::Get(fast, member);
            const RValue& b = qfl::Get(tracked, member);
            EXPECT_EQ(a.kind, b.kind) << label;
            EXPECT_EQ(a.flags, b.flags) << label;
            EXPECT_EQ(a.v64, b.v64) << label;
            // The tracked store took (and the old value released) as many references as the first.
            EXPECT_EQ(refs().first - refsFast.first, refsFast.first - refsBefore.first) << label;
            EXPECT_EQ(refs().second - refsFast.second, refsFast.second - refsBefore.second) << label;
            EXPECT_EQ(g_GCContextStack.count, depth) << label;
        }
}

// A property getter for the bucket test: the owner's member "bucket_base" plus one.
RValue* VocabularyBasePlusOne(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    const RValue* base = self->FindMember("bucket_base");
    *result = RValue::MakeReal(base != nullptr ? base->val + 1 : -1);
    return result;
}

// One member name read and stored on structs of different layouts in turn, its bucket carried from
// each to the next, gives what the lookups without a bucket give: an own member wherever it sits in
// the hash (the name's first member, behind others, in a grown hash), a member the struct lacks
// (read through the prototype, or made by the read), an accessor (its getter's value), a struct
// with no hash, and a global through a global name. Set stores where the plain store would.
TEST(CompiledVocabulary, MemberReadsThroughANamesBucketFindWhatThePlainLookupFinds)
{
    const qfl::MemberName name{{"bucket_member", Code_Variable_FindOrAdd("bucket_member")}};
    const auto other = [](int32_t i) { return Code_Variable_FindOrAdd(("bucket_other_" + std::to_string(i)).c_str()); };
    RValue protoHolder;
    QFLObject* proto = RValue_NewStruct(&protoHolder);
    *proto->GetMemberForWrite(name.slot) = qfl::Real(-5);
    using Others = std::function<int32_t(int32_t)>;
    struct Form
    {
        const char* name;
        void (*fill)(QFLObject* o, int32_t slot, const Others& other);
        bool inherits;
    };
    const Form forms[] = {
        {"the only member", [](QFLObject* o, int32_t slot, const Others&) { *o->GetMemberForWrite(slot) = qfl::Real(1); },
         false},
        {"behind three others",
         [](QFLObject* o, int32_t slot, const Others& other)
         {
             for (int32_t i = 0; i < 3; ++i)
                 *o->GetMemberForWrite(other(i)) = qfl::Real(10 + i);
             *o->GetMemberForWrite(slot) = qfl::Real(2);
         },
         false},
        {"in a grown hash",
         [](QFLObject* o, int32_t slot, const Others& other)
         {
             *o->GetMemberForWrite(slot) = qfl::Real(3);
             for (int32_t i = 0; i < 24; ++i)
                 *o->GetMemberForWrite(other(i)) = qfl::Real(20 + i);
         },
         false},
        {"missing, read through the prototype",
         [](QFLObject* o, int32_t, const Others& other) { *o->GetMemberForWrite(other(1)) = qfl::Real(4); }, true},
        {"missing everywhere", [](QFLObject* o, int32_t, const Others& other) { *o->GetMemberForWrite(other(2)) = qfl::Real(4); },
         false},
        {"an accessor",
         [](QFLObject* o, int32_t, const Others&)
         {
             o->SetMemberReal("bucket_base", 41, 7);
             o->AddProperty("bucket_member", false, VocabularyBasePlusOne, nullptr, 0);
         },
         false},
        {"no members", [](QFLObject*, int32_t, const Others&) {}, false},
    };
    for (int32_t pass = 0; pass < 2; ++pass) // the second pass starts from the buckets the first left
        for (const Form& form : forms)
        {
            SCOPED_TRACE(std::string(form.name) + (pass == 0 ? "" : ", again"));
            RValue aHolder, bHolder;
            QFLObject* a = RValue_NewStruct(&aHolder);
            QFLObject* b = RValue_NewStruct(&bHolder);
            for (QFLObject* o : {a, b})
            {
                if (form.inherits) o->m_prototype = proto;
                form.fill(o, name.slot, other);
            }
            const RValue* own = a->FindOwnSlot(name.slot);
            EXPECT_EQ(qfl::OwnCell(a, name), own != nullptr && !qfl_object_detail::IsPropertyValue(own) ? own : nullptr);
            // Get through the name, against the read by slot alone on the twin struct.
            const RValue& got = qfl::Get(a, name);
            const RValue* plain = b->ReadMember(name.slot);
            EXPECT_EQ(got.kind, plain->kind);
            EXPECT_EQ(got.v64, plain->v64);
            if (own != nullptr && !qfl_object_detail::IsPropertyValue(own))
            {
                EXPECT_EQ(&got, own);
            }
            if (form.inherits)
            {
                EXPECT_EQ(&got, proto->FindOwnSlot(name.slot));
            }
            if (own == nullptr || !qfl_object_detail::IsPropertyValue(own))
            {
                EXPECT_EQ(&qfl::View(qfl::Object(a), name), &qfl::Get(a, name));
            }
            // Set through the name and by slot alone store the same member.
            qfl::Set(a, name, qfl::Real(77));
            qfl::Set(b, static_cast<const VariableNameRecord&>(name), qfl::Real(77));
            EXPECT_EQ(a->FindOwnSlot(name.slot) != nullptr, b->FindOwnSlot(name.slot) != nullptr);
            EXPECT_EQ(qfl::Get(a, name).val, b->ReadMember(name.slot)->val);
            EXPECT_EQ(proto->FindOwnSlot(name.slot)->val, -5);
        }

    // A global name over a global object of its own.
    QFLObject* const saved = g_pGlobal;
    RValue globalHolder;
    JS_SetGlobal(RValue_NewStruct(&globalHolder));
    const qfl::GlobalName global{{"bucket_global", Code_Variable_FindOrAdd("bucket_global")}};
    for (int32_t i = 0; i < 12; ++i)
        *g_pGlobal->GetMemberForWrite(other(i)) = qfl::Real(i);
    // A read of a missing global makes it, as ReadMember does; later reads find that cell.
    const RValue* made = &qfl::Global(global);
    EXPECT_EQ(made, g_pGlobal->FindOwnSlot(global.slot));
    EXPECT_EQ(&qfl::Global(global), made);
    qfl::SetGlobal(global, qfl::Real(8));
    EXPECT_EQ(g_pGlobal->FindOwnSlot(global.slot)->val, 8);
    EXPECT_EQ(qfl::Global(global).val, 8);
    JS_SetGlobal(saved);
}

// A frame of its own for the try tests: self and other are its own variables.
class CompiledTry : public ::testing::Test
{
  protected:
    QFLObject* m_self = nullptr;
    QFLObject* m_other = nullptr;
    RValue m_result;
};

TEST_F(CompiledTry, BodiesAndHandlersEndTheLoopOrTheFunctionAndFinallyRunsOnEveryPath)
{
    // for (i = 0; i < 5; i++) try { if (i == 1) continue; if (i == 3) break; throw i; }
    //                          catch (e) { visited += e; } finally { finallies += 1; }
    std::vector<int> caught;
    int finallies = 0;
    int i = 0;
    for (; i < 5; ++i)
    {
        const qfl::Flow flow = qfl::TryCatchFinally(
            [&]() -> qfl::Flow
            {
                if (i == 1) return qfl::Flow::Continue;
                if (i == 3) return qfl::Flow::Break;
                qfl::Throw(qfl::Real(i));
            },
            [&](const RValue& e) { caught.push_back(static_cast<int>(e.val)); }, [&] { ++finallies; });
        if (flow == qfl::Flow::Break) break;
        if (flow == qfl::Flow::Continue) continue;
    }
    EXPECT_EQ(i, 3);
    EXPECT_EQ(caught, (std::vector<int>{0, 2}));
    EXPECT_EQ(finallies, 4);

    // A return in the handler, and a finally block whose own return replaces it.
    qfl::ScriptFrame frame(kTestFunction, m_self, m_other, &m_result, 0, nullptr);
    qfl::Flow flow = qfl::TryCatch([&] { qfl::Throw(qfl::Text("x")); },
                                   [&](const RValue&) -> qfl::Flow { return frame.Return(qfl::Real(1)); });
    EXPECT_EQ(flow, qfl::Flow::Return);
    EXPECT_EQ(TextOf(*frame.Result()), "1");
    flow = qfl::TryFinally([&]() -> qfl::Flow { return frame.Return(qfl::Real(2)); },
                           [&]() -> qfl::Flow { return frame.Return(qfl::Real(3)); });
    EXPECT_EQ(flow, qfl::Flow::Return);
    EXPECT_EQ(TextOf(*frame.Result()), "3");
    // A finally block that returns drops the error the body raised.
    EXPECT_EQ(ErrorOf(
                  [&]
                  {
                      flow = qfl::TryFinally([&] { qfl::Throw(qfl::Text("lost")); },
                                             [&]() -> qfl::Flow { return frame.Return(); });
                  }),
              "");
    EXPECT_EQ(flow, qfl::Flow::Return);
}

TEST_F(CompiledTry, AnErrorInTheHandlerRunsFinallyAndGoesOnWithTheContextStackAsTheTryFoundIt)
{
    RValue holder;
    QFLObject* outer = RValue_NewStruct(&holder);
    const int32_t depth = g_GCContextStack.count;
    std::vector<std::string> order;
    EXPECT_EQ(ErrorOf(
                  [&]
                  {
                      qfl::TryCatchFinally(
                          [&]
                          {
                              GC_PushContext(outer); // left pushed by the error, as compiled stores do
                              order.push_back("body");
                              qfl::Throw(qfl::Text("first"));
                          },
                          [&](const RValue& e)
                          {
                              order.push_back("handler " + TextOf(e));
                              EXPECT_EQ(g_GCContextStack.count, depth);
                              GC_PushContext(outer);
                              qfl::Throw(qfl::Text("second"));
                          },
                          [&]
                          {
                              order.push_back("finally");
                              EXPECT_EQ(g_GCContextStack.count, depth);
                          });
                  }),
              "second");
    EXPECT_EQ(order, (std::vector<std::string>{"body", "handler first", "finally"}));
    EXPECT_EQ(g_GCContextStack.count, depth);
}

TEST(CompiledFrame, TheTraceRecordNamesTheFunctionItsSourceFileAndTheLine)
{
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    RValue result = qfl::Text("old");
    RValue arg = qfl::Real(4);
    RValue* args[] = {&arg};
    {
        qfl::ScriptFrame frame(kTestFunction, self, other, &result, 1, args);
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        ASSERT_NE(g_pStackTrace, nullptr);
        EXPECT_STREQ(g_pStackTrace->name, "qfl_Script_vocabulary_test");
        EXPECT_EQ(g_pStackTrace->line, __LINE__ - 4);
        EXPECT_NE(std::string(g_pStackTrace->file).find("CompiledVocabulary_test.cpp"), std::string::npos);
        frame.Line();
        EXPECT_EQ(g_pStackTrace->line, __LINE__);
        frame.Line(77);
        EXPECT_EQ(g_pStackTrace->line, 77);
        EXPECT_EQ(TextOf(frame.Arg(0)), "4");
        EXPECT_EQ(&frame.Arg(1), &g_undefinedRV);
        EXPECT_EQ(&frame.Arg(-1), &g_undefinedRV);
        {
            qfl::EventFrame inner(kTestFunction, self, other);
            EXPECT_EQ(g_pStackTrace->line, 0);
        }
        EXPECT_EQ(g_pStackTrace->line, 77);
    }
    EXPECT_EQ(g_pStackTrace, nullptr);
}

// `return` of a temporary text moves its record into the result (the record keeps one reference);
// a named value is copied and keeps its own; a later return replaces the first.
TEST(CompiledFrame, ReturnOfATemporaryMovesItsReferenceIntoTheResult)
{
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    RValue result;
    qfl::ScriptFrame frame(kTestFunction, self, other, &result, 0, nullptr);
    RValue temporary = qfl::Text("moved");
    QFLString* record = temporary.pString;
    frame.Return(std::move(temporary));
    EXPECT_EQ(temporary.Kind(), VALUE_UNDEFINED);
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_EQ(result.pString, record);
    EXPECT_EQ(record->refCount, 1);
    const RValue named = qfl::Text("named");
    frame.Return(named);
    EXPECT_EQ(TextOf(result), "named");
    EXPECT_EQ(named.pString->refCount, 2);
    frame.Return(qfl::Text("last"));
    EXPECT_EQ(TextOf(result), "last");
    EXPECT_EQ(named.pString->refCount, 1);
}
} // namespace
