// The game's maths, sorting, string, colour and screen helpers in the running game: one table of
// cases over the plain functions, the generator's sequence and seeds, the sort with comparators,
// the splitters' pieces, the view's edges for several camera views, and the pixels of the
// full-screen fill with the camera scrolled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "GLTest.h"
#include "GameFixture.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;
using gamefixture::TextOfValue;

// A game function called with the global object as self and other, its arguments as values.
RValue HelpersCall(CompiledScriptFunction function, std::vector<RValue> args = {})
{
    // The pointers refer to this function's own copies of the arguments, so they stay valid
    // through the call. They are taken only once the vector has its final size, as growing it
    // would move the values.
    std::vector<RValue*> pointers;
    for (RValue& arg : args)
        pointers.push_back(&arg);
    QFLObject* self = g_pGlobal;
    RValue result;
    // Without arguments the count is 0 and the pointer null, which lets the same helper call
    // functions such as get_screen_left.
    function(self, self, &result, static_cast<int32_t>(pointers.size()), pointers.empty() ? nullptr : pointers.data());
    return result;
}

// The array is created at its full size and then filled by index, so an empty list gives an array
// of length 0.
RValue HelpersArray(const std::vector<RValue>& items)
{
    RValue array = Builtin("array_create", {qfl::Real(static_cast<double>(items.size()))});
    for (size_t i = 0; i < items.size(); ++i)
        Builtin("array_set", {array, qfl::Real(static_cast<double>(i)), items[i]});
    return array;
}

// Reads the length once and turns each entry into text in order, so a test can compare the whole
// array, its size included, in one expectation.
std::vector<std::string> HelpersTexts(const RValue& array)
{
    std::vector<std::string> texts;
    const int32_t n = gamefixture::Number(Builtin("array_length", {array}));
    for (int32_t i = 0; i < n; ++i)
        texts.push_back(TextOfValue(Builtin("array_get", {array, qfl::Real(i)})));
    return texts;
}

std::vector<double> HelpersReals(const RValue& array)
{
    std::vector<double> reals;
    const int32_t n = gamefixture::Number(Builtin("array_length", {array}));
    for (int32_t i = 0; i < n; ++i)
        reals.push_back(Real(Builtin("array_get", {array, qfl::Real(i)})));
    return reals;
}

// The pieces of a list, which is destroyed.
std::vector<std::string> HelpersListTexts(const RValue& list)
{
    std::vector<std::string> texts;
    const int32_t n = gamefixture::Number(Builtin("ds_list_size", {list}));
    for (int32_t i = 0; i < n; ++i)
        texts.push_back(TextOfValue(Builtin("ds_list_find_value", {list, qfl::Real(i)})));
    // Data structure lists live until they are destroyed, unlike arrays. The handle must not be
    // used after this helper, and a list can therefore be read only once.
    Builtin("ds_list_destroy", {list});
    return texts;
}

// The test comparators: (element, pivot) -> element < pivot, or element > pivot; each call counted.
int& HelpersComparisons()
{
    // One counter serves both comparators, so a test has to set it to 0 before the sort that it
    // wants to measure.
    static int count = 0;
    return count;
}
void HelpersAscending(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ++HelpersComparisons();
    *result = RValue::MakeBool(Real(args[0]) < Real(args[1]));
}
void HelpersDescending(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ++HelpersComparisons();
    *result = RValue::MakeBool(Real(args[0]) > Real(args[1]));
}
// Quicksort takes its comparator as a function value, so the C++ function is registered as a
// two-argument built-in and its id handed over. The name is looked up first so that a second call
// does not register it twice; an existing name keeps the function it was added with.
RValue HelpersComparator(const char* name, void (*function)(RValue*, QFLObject*, QFLObject*, int32_t, RValue*))
{
    int32_t id = -1;
    if (!Code_Function_Find(name, &id)) Code_Function_Add(name, function, 2);
    return gamefixture::BuiltinId(name);
}

// The camera of view 0, whose position and size the screen helpers are tested against.
RValue HelpersCamera()
{
    return qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
}
} // namespace

// Each row of the table is one call. The view cases at the end change the running game's camera,
// so its old values are read first and written back afterwards.
TEST(GameHelpers, TheMathsColourAndScreenHelpersAnswerTheCaseTable)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.Call();
    const RValue four = HelpersArray({qfl::Text("e0"), qfl::Text("e1"), qfl::Text("e2"), qfl::Text("e3")});
    const RValue someStruct = game.Keep(game.Call().frame.New(game::cls::Message));
    // A struct is neither below nor above a number; is_between has to answer false for it instead
    // of failing.
    struct Case
    {
        const char* what;
        CompiledScriptFunction function;
        std::vector<RValue> args;
        RValue expected; // compared as a number, or as text for a string
    };
    auto R = [](double d) { return qfl::Real(d); };
    // map_range takes its value last, interpolate takes it third: 2.5 of 0..10 is a quarter, and a
    // quarter of the way from 100 to 200 is 125. interpolate_cubic is a Bezier curve with t first:
    // at 0.25 with points 0, 1, 1, 0 the inner terms are 0.421875 and 0.140625, together 0.5625.
    // For posterize, t = 1 must still give the last entry and not one past it.
    const Case cases[] = {
        {"map_range noise to 0..140", game::qfl_Script_map_range, {R(-1), R(1), R(0), R(140), R(0)}, R(70)},
        {"map_range extrapolates", game::qfl_Script_map_range, {R(0), R(10), R(0), R(1), R(20)}, R(2)},
        {"map_range falling", game::qfl_Script_map_range, {R(0), R(10), R(100), R(0), R(2.5)}, R(75)},
        {"interpolate", game::qfl_Script_interpolate, {R(0), R(10), R(2.5), R(100), R(200)}, R(125)},
        {"interpolate_cubic middle", game::qfl_Script_interpolate_cubic, {R(0.5), R(0), R(0), R(1), R(1)}, R(0.5)},
        {"interpolate_cubic t 0 is p0", game::qfl_Script_interpolate_cubic, {R(0), R(3), R(8), R(-4), R(9)}, R(3)},
        {"interpolate_cubic t 1 is p3", game::qfl_Script_interpolate_cubic, {R(1), R(3), R(8), R(-4), R(9)}, R(9)},
        {"interpolate_cubic quarter", game::qfl_Script_interpolate_cubic, {R(0.25), R(0), R(1), R(1), R(0)}, R(0.5625)},
        {"is_between at low", game::qfl_Script_is_between, {R(5), R(5), R(10)}, qfl::Bool(true)},
        {"is_between within the epsilon above high", game::qfl_Script_is_between, {R(10.000001), R(0), R(10)}, qfl::Bool(true)},
        {"is_between below", game::qfl_Script_is_between, {R(4.99), R(5), R(10)}, qfl::Bool(false)},
        {"is_between above", game::qfl_Script_is_between, {R(10.01), R(0), R(10)}, qfl::Bool(false)},
        {"is_between a struct", game::qfl_Script_is_between, {someStruct, R(0), R(10)}, qfl::Bool(false)},
        {"posterize t 0", game::qfl_Script_posterize, {four, R(0)}, qfl::Text("e0")},
        {"posterize t 0.3", game::qfl_Script_posterize, {four, R(0.3)}, qfl::Text("e1")},
        {"posterize t 0.74", game::qfl_Script_posterize, {four, R(0.74)}, qfl::Text("e2")},
        {"posterize t 1", game::qfl_Script_posterize, {four, R(1)}, qfl::Text("e3")},
        {"qf_color swaps red and blue", game::qfl_Script_qf_color, {R(0x112233)}, R(0x332211)},
        {"qf_color white", game::qfl_Script_qf_color, {R(0xFFFFFF)}, R(0xFFFFFF)},
        {"qf_color black", game::qfl_Script_qf_color, {R(0)}, R(0)},
        {"qf_color green", game::qfl_Script_qf_color, {R(0x00FF00)}, R(0x00FF00)},
        {"qf_color drops bits above blue", game::qfl_Script_qf_color, {R(0x7F0000FF)}, R(0xFF0000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue got = HelpersCall(c.function, c.args);
        // Only the posterize rows expect text. The other results are compared as numbers, so a
        // boolean counts as 1 or 0 and an integer result may match a real.
        if (c.expected.Kind() == VALUE_STRING)
            EXPECT_EQ(TextOfValue(got), TextOfValue(c.expected));
        else
            EXPECT_DOUBLE_EQ(gamefixture::Real(got), gamefixture::Real(c.expected));
    }

    // qf_color is its own inverse and hands back a 64-bit integer.
    for (const double colour : {0.0, 1.0, 255.0, 65280.0, 1710618.0, 11259375.0, 16777215.0})
    {
        // The first result is fed back as it is, so the function must also accept the integer type
        // that it returns. A colour of 1 becomes 65536 and then 1 again; 1710618 is 0x1A1A1A,
        // which the swap leaves unchanged.
        const RValue once = HelpersCall(game::qfl_Script_qf_color, {qfl::Real(colour)});
        EXPECT_EQ(once.Kind(), VALUE_INT64);
        EXPECT_EQ(gamefixture::Real(HelpersCall(game::qfl_Script_qf_color, {once})), colour);
    }

    // The normalised channels: a new four-element array, red from the low byte.
    struct ColourCase
    {
        double colour, alpha;
        std::vector<double> expected;
    };
    // 0x804020 tells the channels apart: its low byte 0x20 must come first as red and 0x80 third
    // as blue, each divided by 255. Alpha is passed through without scaling.
    const ColourCase colours[] = {
        {0xFFFFFF, 0.5, {1, 1, 1, 0.5}},
        {0x0000FF, 1, {1, 0, 0, 1}},
        {0x804020, 0.25, {0x20 / 255.0, 0x40 / 255.0, 0x80 / 255.0, 0.25}},
    };
    for (const ColourCase& c : colours)
    {
        const RValue channels =
            HelpersCall(game::qfl_Script_get_normalized_color_from_hex, {qfl::Real(c.colour), qfl::Real(c.alpha)});
        const std::vector<double> got = HelpersReals(channels);
        // The size is asserted before the loop because the loop indexes four entries.
        ASSERT_EQ(got.size(), 4u) << c.colour;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << c.colour << " channel " << i;
    }

    // The view's edges and the design band's offset, for camera views set directly.
    struct ViewCase
    {
        double x, y, w, h;
        // offsetY is half of what the view's height has over 320: 400 gives 40 and 300 gives -10.
        // It does not depend on the view's position, while the centres do: x = 100 with a width of
        // 180 gives 190.
        double offsetY, centerX, centerY;
    };
    const RValue camera = HelpersCamera();
    // Kept so that the camera can be put back after the cases; it belongs to the running game and
    // not to this test.
    const double oldW = Real(Builtin("camera_get_view_width", {camera}));
    const double oldH = Real(Builtin("camera_get_view_height", {camera}));
    const double oldX = Real(Builtin("camera_get_view_x", {camera}));
    const double oldY = Real(Builtin("camera_get_view_y", {camera}));
    const ViewCase views[] = {
        {0, 0, 180, 320, 0, 90, 160},
        {0, 0, 180, 400, 40, 90, 200},
        {0, 0, 180, 300, -10, 90, 150},
        {100, 20, 180, 320, 0, 190, 180},
        {-50, -30, 568, 320, 0, 234, 130},
    };
    for (const ViewCase& v : views)
    {
        SCOPED_TRACE(std::to_string(v.x) + "," + std::to_string(v.y) + " " + std::to_string(v.w) + "x" +
                     std::to_string(v.h));
        // Both size and position are set for each case, so no case depends on the one before it.
        Builtin("camera_set_view_size", {camera, qfl::Real(v.w), qfl::Real(v.h)});
        Builtin("camera_set_view_pos", {camera, qfl::Real(v.x), qfl::Real(v.y)});
        EXPECT_EQ(gamefixture::Real(HelpersCall(game::qfl_Script_get_screen_left)), v.x);
        EXPECT_EQ(gamefixture::Real(HelpersCall(game::qfl_Script_get_screen_top)), v.y);
        EXPECT_EQ(gamefixture::Real(HelpersCall(game::qfl_Script_get_screen_right)), v.x + v.w);
        EXPECT_EQ(gamefixture::Real(HelpersCall(game::qfl_Script_get_screen_bottom)), v.y + v.h);
        EXPECT_EQ(gamefixture::Real(HelpersCall(game::qfl_Script_get_screen_center_x)), v.centerX);
        EXPECT_EQ(gamefixture::Real(HelpersCall(game::qfl_Script_get_screen_center_y)), v.centerY);
        EXPECT_EQ(gamefixture::Real(HelpersCall(game::qfl_Script_get_offset_y)), v.offsetY);
    }
    Builtin("camera_set_view_size", {camera, qfl::Real(oldW), qfl::Real(oldH)});
    Builtin("camera_set_view_pos", {camera, qfl::Real(oldX), qfl::Real(oldY)});
}

// The generator multiplies its state by 48271 modulo 2147483647 and answers the state divided by
// that modulus. The steps share the first generator, so their order matters: the zero-state check
// uses what the last seed in the table leaves behind.
TEST(GameHelpers, TheGeneratorRunsItsSequenceFromItsSeed)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    const RValue a = game.Keep(f.New(game::cls::PRNG));
    const RValue b = game.Keep(f.New(game::cls::PRNG));
    QFLObject* first = qfl::ToObject(a);
    QFLObject* second = qfl::ToObject(b);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Real(qfl::Get(first, game::var::state)), 1);
    // Comparing the object pointers shows that two instances hold the very same function and not
    // equal copies.
    EXPECT_EQ(qfl::Get(first, game::var::Get).pObj, qfl::Get(second, game::var::Get).pObj)
        << "the methods are made once and shared";
    EXPECT_EQ(qfl::Get(first, game::var::SetSeed).pObj, qfl::Get(second, game::var::SetSeed).pObj);

    // The first values of a new generator, computed beside it with integers.
    int64_t state = 1;
    for (int i = 0; i < 5; ++i)
    {
        // The largest product is about 1.04e14. That needs 64 bits here but stays below 2^53, so
        // the game's reals hold it exactly and the comparisons need no tolerance. The state goes
        // from 1 to 48271 and then to 182605794.
        state = state * 48271 % 2147483647;
        const double got = Real(f.CallMember(first, game::var::Get));
        EXPECT_EQ(got, static_cast<double>(state) / 2147483647.0) << i;
        // The modulus is prime, so a state that starts above 0 never reaches 0, and it stays below
        // the modulus; the quotient therefore lies strictly between 0 and 1.
        EXPECT_GT(got, 0);
        EXPECT_LT(got, 1);
        EXPECT_EQ(Real(qfl::Get(first, game::var::state)), static_cast<double>(state)) << i;
        EXPECT_EQ(Real(qfl::Get(first, game::var::result)), got) << i;
    }

    // Seeds: a whole number s from 0 up gives the state s + 1; the top seed wraps to a new
    // generator's state; two generators with one seed give one sequence.
    struct SeedCase
    {
        double seed, state;
    };
    // These values fit a state of seed modulo 2147483646, plus 1. So 2147483646 leaves 0 and gives
    // 1, and 2147483656 leaves 10 and gives 11. Seeds from 0 up cannot reach the dead state 0 this
    // way, but -1 keeps its sign in the remainder and does. It has to be the last entry, for the
    // loop that follows.
    const SeedCase seeds[] = {{0, 1}, {41, 42}, {2147483645, 2147483646}, {2147483646, 1}, {2147483647 + 9.0, 11}, {-1, 0}};
    for (const SeedCase& s : seeds)
    {
        f.CallMember(first, game::var::SetSeed, qfl::Real(s.seed));
        EXPECT_EQ(Real(qfl::Get(first, game::var::state)), s.state) << s.seed;
    }
    // The generator still has the state 0 from seed -1, and 0 times the multiplier is 0 again.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Real(f.CallMember(first, game::var::Get)), 0) << "a state of 0 stays 0";

    // Seeding the first generator also brings it back from the state 0, and both then start from
    // 123457.
    f.CallMember(first, game::var::SetSeed, qfl::Real(123456));
    f.CallMember(second, game::var::SetSeed, qfl::Real(123456));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Real(f.CallMember(first, game::var::Get)), Real(f.CallMember(second, game::var::Get))) << i;
    // The top seed gives the sequence of a new generator again.
    f.CallMember(first, game::var::SetSeed, qfl::Real(2147483646));
    // The top seed gives the state 1, so the first answer is one multiplication away from it.
    EXPECT_EQ(Real(f.CallMember(first, game::var::Get)), 48271.0 / 2147483647.0);
}

// Sorting, partitioning and the two splitters are checked in turn. The sort works in place, so the
// cases build a new array each time and read it back after the call.
TEST(GameHelpers, QuicksortSortsTheSliceByTheComparatorAndSplittersCutAtEverySeparator)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.Call();
    // The comparators answer whether the element belongs before the pivot; swapping one for the
    // other is what reverses the sort.
    const RValue ascending = HelpersComparator("test_helpers_ascending", HelpersAscending);
    const RValue descending = HelpersComparator("test_helpers_descending", HelpersDescending);
    auto reals = [](std::vector<double> values)
    {
        std::vector<RValue> items;
        for (double v : values)
            items.push_back(qfl::Real(v));
        return HelpersArray(items);
    };
    struct SortCase
    {
        const char* what;
        std::vector<double> values;
        // Both bounds are indices and both are included, so eight values are sorted with 0 and 7.
        double low, high;
        bool up;
        std::vector<double> expected;
    };
    // The slice case shows the bounds at work: of 9, 8, 7, 6, 5, 4 only indices 2 to 4 change,
    // giving 9, 8, 5, 6, 7, 4. The last three cases must leave the array as it was, because the
    // range has a single entry, is empty or starts below 0.
    const SortCase sorts[] = {
        {"ascending", {5, 3, 9, 1, 7, 3, 8, 2}, 0, 7, true, {1, 2, 3, 3, 5, 7, 8, 9}},
        {"descending, the pivot still by the natural order", {5, 3, 9, 1, 7, 3, 8, 2}, 0, 7, false, {9, 8, 7, 5, 3, 3, 2, 1}},
        {"sorted input", {1, 2, 3, 4, 5, 6}, 0, 5, true, {1, 2, 3, 4, 5, 6}},
        {"reversed input", {6, 5, 4, 3, 2, 1}, 0, 5, true, {1, 2, 3, 4, 5, 6}},
        {"all equal", {4, 4, 4, 4}, 0, 3, true, {4, 4, 4, 4}},
        {"two", {2, 1}, 0, 1, true, {1, 2}},
        {"only the slice 2..4", {9, 8, 7, 6, 5, 4}, 2, 4, true, {9, 8, 5, 6, 7, 4}},
        {"low equal to high", {3, 1, 2}, 1, 1, true, {3, 1, 2}},
        {"low above high", {3, 1, 2}, 2, 0, true, {3, 1, 2}},
        {"negative low", {3, 1, 2}, -1, 2, true, {3, 1, 2}},
    };
    for (const SortCase& s : sorts)
    {
        SCOPED_TRACE(s.what);
        const RValue array = reals(s.values);
        // Reset for each case, so a count of 0 afterwards speaks for this sort alone.
        HelpersComparisons() = 0;
        HelpersCall(game::qfl_Script_quicksort_array,
                    {array, qfl::Real(s.low), qfl::Real(s.high), s.up ? ascending : descending});
        EXPECT_EQ(HelpersReals(array), s.expected);
        // A range that needs no sorting must return before the comparator is called, and not
        // merely end with the same array.
        if (s.low >= s.high || s.low < 0) { EXPECT_EQ(HelpersComparisons(), 0) << "nothing is compared"; }
    }
    // partition hands back the pivot's final place: the median of three, here 5, lands at 2.
    {
        // The first, middle and last values are 9, 5 and 2, so the median is 5. Two values are
        // smaller, which puts it at index 2.
        const RValue array = reals({9, 1, 5, 7, 2});
        EXPECT_EQ(Real(HelpersCall(game::qfl_Script_partition,
                                   {array, qfl::Real(0), qfl::Real(4), ascending})),
                  2);
        const std::vector<double> after = HelpersReals(array);
        EXPECT_EQ(after[2], 5);
        // Partitioning promises only the side of the pivot and no order within a side, so the
        // pairs are checked by their largest and smallest value.
        EXPECT_LT(std::max(after[0], after[1]), 5);
        EXPECT_GT(std::min(after[3], after[4]), 5);
    }

    // string_split_list: a list per call, a piece for every separator plus one, none for "".
    struct SplitCase
    {
        const char* text;
        const char* separator;
        std::vector<std::string> expected;
    };
    // Two separators in "a,b," make three pieces, the last one empty, and ",," makes three empty
    // ones. The empty text is the exception with no piece at all. The last case checks that
    // multi-byte UTF-8 text on both sides of the separator comes through whole.
    const SplitCase splits[] = {
        {"a,b,", ",", {"a", "b", ""}},
        {"", ",", {}},
        {"whole text", ",", {"whole text"}},
        {",,", ",", {"", "", ""}},
        {",x", ",", {"", "x"}},
        {"key|one|two|three", "|", {"key", "one", "two", "three"}},
        {"caf\xC3\xA9|\xE6\x97\xA5\xE6\x9C\xAC", "|", {"caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"}},
    };
    for (const SplitCase& s : splits)
    {
        SCOPED_TRACE(std::string("split \"") + s.text + "\"");
        const RValue list =
            HelpersCall(game::qfl_Script_string_split_list, {qfl::Text(s.text), qfl::Text(s.separator)});
        // The helper destroys the list after reading it, so the cases leave none behind.
        EXPECT_EQ(HelpersListTexts(list), s.expected);
    }

    // to_string_array: a word between every single space, one empty word for "".
    struct WordsCase
    {
        const char* text;
        std::vector<std::string> expected;
    };
    // Two spaces in a row enclose an empty word, and a space at either end adds one there. The
    // empty text gives one empty word here, whereas string_split_list gives no piece for it.
    const WordsCase words[] = {
        {"a  b", {"a", "", "b"}},
        {"", {""}},
        {"give 10 coins", {"give", "10", "coins"}},
        {" lead", {"", "lead"}},
        {"trail ", {"trail", ""}},
    };
    for (const WordsCase& w : words)
    {
        SCOPED_TRACE(std::string("words \"") + w.text + "\"");
        // The words come back as an array and not as a list, so there is nothing to destroy.
        EXPECT_EQ(HelpersTexts(HelpersCall(game::qfl_Script_to_string_array, {qfl::Text(w.text)})), w.expected);
    }
}

// The same scene is drawn twice, first with only a red underlay and then with the fill over it.
// Any pixel that the fill misses stays red, so a gap shows up anywhere in the frame.
TEST(GameHelpers, TheFullScreenQuadCoversExactlyTheVisibleAreaOfTheScrolledCamera)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    // A state that draws a red underlay far larger than the view, then (when asked) the fill.
    bool fill = false;
    // Written by the draw hook and read after the frames. The start value -1 differs from both
    // expected edges, so a hook that never ran fails the test.
    double left = -1, top = -1;
    const RValue state = game.State("quad", false);
    // The key joins the state's name and its event. The hook reaches fill, left and top by
    // reference, so the state has to be popped before this test returns.
    gamefixture::Hooks()["quad:OnDraw"] = [&](QFLObject*)
    {
        // The underlay starts at -2000 and is scaled by 6000, far past the view on each side. Its
        // colour 0x0000FF is red, as the low byte is red.
        Builtin("draw_sprite_ext", {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-2000), qfl::Real(-2000),
                                    qfl::Real(6000), qfl::Real(6000), qfl::Real(0), qfl::Real(0x0000FF), qfl::Real(1)});
        // The edges are read during the draw itself, which confirms that the scroll was in force
        // when the fill was placed.
        left = Real(game.Call().frame.Call(game::qfl_Script_get_screen_left));
        top = Real(game.Call().frame.Call(game::qfl_Script_get_screen_top));
        if (fill) game.Call().frame.Call(game::qfl_Script_draw_fullscreen_quad, qfl::Real(0x1A1A1A), qfl::Real(1));
    };
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
    host::FrameCapture capture;
    // The view keeps a pointer to this local capture, so it must be removed again before the
    // function ends.
    EAGLView_Get()->AddSink(&capture);
    // With the camera at the origin a fill that ignored the scroll would pass as well. At (50, 30)
    // it would leave a red strip 50 wide on the right and 30 high at the bottom.
    Builtin("camera_set_view_pos", {HelpersCamera(), qfl::Real(50), qfl::Real(30)});
    // The round without the fill comes first: it proves that the underlay reaches the whole frame,
    // without which the second round would say little.
    for (const bool withFill : {false, true})
    {
        SCOPED_TRACE(withFill ? "with the fill" : "the underlay alone");
        fill = withFill;
        game.Frames(2);
        EXPECT_EQ(left, 50);
        EXPECT_EQ(top, 30);
        const host::FrameImage frame = capture.Last();
        // A frame without pixels would give the region check nothing to compare, so the size is
        // asserted first.
        ASSERT_GT(frame.width, 0);
        ASSERT_GT(frame.height, 0);
        if (withFill) GLTest_WritePng(frame, "scrolled-50-30");
        // The expected values are packed with alpha in the top byte and red in the lowest, so
        // 0xFF0000FF is opaque red. The region is the full frame, edges included.
        EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, frame.width, frame.height, withFill ? 0xFF1A1A1Au : 0xFF0000FFu));
    }
    EAGLView_Get()->RemoveSink(&capture);
    // Takes the test's state off again, so that its draw hook is no longer called for it.
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PopState);
}
