// The unlock rules: the tests of characters, rotodiscs, backgrounds and modes, the three unlocks and
// their refusals, the prices by the number owned, the mode thresholds, and the ticket rewards with
// the dated bonus event, on test dates of the host's calendar clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ctime>
#include <string>
#include <vector>

#include "GLTest.h"
#include "PlayerField.h"
#include "host/Clock.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;
using gamefixture::TextOfValue;

// Element i holds the number i, so an array of n stands for a save that owns items 0 to n - 1, and
// item i can be removed by deleting position i. With n = 0 the array stays empty.
RValue UnlocksArray(int n)
{
    const RValue array = Builtin("array_create", {qfl::Real(n)});
    for (int i = 0; i < n; ++i)
        Builtin("array_set", {array, qfl::Real(i), qfl::Real(i)});
    return array;
}
// Reads the global on each call, so a caller works on the save that is current at that moment and
// keeps no pointer across unlocks or games.
QFLObject* UnlocksSave()
{
    return qfl::ToObject(qfl::Global(game::glob::saveData));
}
// Microseconds since the epoch of a UTC date and time.
int64_t UnlocksDate(int year, int month, int day, int hour = 12, int minute = 0)
{
    // The zeroed struct leaves the seconds at 0. The year counts from 1900 and the month from 0,
    // so October 2026 is stored as 126 and 9.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // timegm takes the fields as UTC whatever TZ says, so the zone a test sets does not shift its
    // dates; mktime would shift them. The cast comes before the multiplication so that the
    // microseconds are computed in 64 bits.
    return static_cast<int64_t>(timegm(&tm)) * 1'000'000;
}
// The process's time zone while it lives (a POSIX TZ value), the one before afterwards.
class UnlocksZone
{
  public:
    // The old value is copied into a string before setenv, because the pointer from getenv may no
    // longer be valid once the variable is changed. tzset makes the C library take up the new
    // zone.
    explicit UnlocksZone(const char* zone)
    {
        const char* before = std::getenv("TZ");
        // Kept apart from the text, since a TZ that is unset and a TZ that is set but empty are
        // different states and each has to be put back as it was.
        m_had = before != nullptr;
        if (m_had) m_before = before;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Two zones in one test nest: the later one is destroyed first and gives back the earlier
    // one's value, then the earlier one gives back the process's own.
    ~UnlocksZone()
    {
        if (m_had)
            setenv("TZ", m_before.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the environment a second time, at the end of its own life, so copying
    // is ruled out.
    UnlocksZone(const UnlocksZone&) = delete;
    UnlocksZone& operator=(const UnlocksZone&) = delete;

  private:
    bool m_had = false;
    std::string m_before;
};
} // namespace

// A new save, three unlocks and their refusals, and a save whose lists are no arrays.
TEST(GameUnlocks, TheTestsUnlocksAndRefusalsFollowTheSaveLists)
{
    playerfield::PlayerField field;
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    auto owns = [&](CompiledScriptFunction test, double index) {
        return qfl::Truth(f.Call(test, qfl::Real(index)));
    };
    auto price = [&](CompiledScriptFunction cost) { return Real(f.Call(cost)); };
    // One question to an ownership test, with the answer expected on a new save (fresh) and the
    // one expected after the save's lists have been replaced by a number (noArray).
    struct OwnCase
    {
        CompiledScriptFunction test;
        double index;
        bool fresh, noArray;
    };
    // Characters 44 and 45 are true in both columns because they count as owned without being in
    // the list. Item 0 of the other kinds is owned only through the list, so it turns false with
    // it. The noArray value of the mode rows is not read: the later loop leaves modes out.
    const OwnCase owned[] = {
        {game::qfl_Script_is_character_unlocked, 0, true, false},
        {game::qfl_Script_is_character_unlocked, 1, false, false},
        {game::qfl_Script_is_character_unlocked, 44, true, true},
        {game::qfl_Script_is_character_unlocked, 45, true, true},
        {game::qfl_Script_is_rotodisc_unlocked, 0, true, false},
        {game::qfl_Script_is_rotodisc_unlocked, 1, false, false},
        {game::qfl_Script_is_background_unlocked, 0, true, false},
        {game::qfl_Script_is_background_unlocked, 1, false, false},
        {game::qfl_Script_is_mode_unlocked, 0, true, false},
        {game::qfl_Script_is_mode_unlocked, 1, false, false},
        {game::qfl_Script_is_mode_unlocked, 2, false, false},
    };
    for (const OwnCase& c : owned)
        EXPECT_EQ(owns(c.test, c.index), c.fresh) << c.index;
    // A new save owns one item of each kind, item 0, so the prices are already one step up: 5 + 5
    // for a character, 10 + 5 for a rotodisc or a background.
    EXPECT_EQ(price(game::qfl_Script_get_unlock_cost), 10);
    EXPECT_EQ(price(game::qfl_Script_get_rotodisc_unlock_cost), 15);
    EXPECT_EQ(price(game::qfl_Script_get_background_unlock_cost), 15);

    // Three unlocks: the list grows at its end, only a character counts, each posts one 71 with an
    // empty struct; a second unlock (or a premium character) throws and changes and posts nothing.
    field.DrainBus();
    // The refusal text is also the trace label of the case. The field counted is the save's
    // unlockCount expected after the unlock, not the length of the list.
    struct UnlockCase
    {
        CompiledScriptFunction unlock, test, cost;
        const qfl::MemberName* list;
        double index, counted, priceAfter;
        const char* refusal;
    };
    // The rows share one save and their order matters: the character goes first and raises
    // unlockCount from 0 to 1, and the other two must leave it at 1.
    const UnlockCase unlocks[] = {
        {game::qfl_Script_unlock_character, game::qfl_Script_is_character_unlocked, game::qfl_Script_get_unlock_cost,
         &game::var::unlockedCharacters, 7, 1, 15, "Character already unlocked"},
        {game::qfl_Script_unlock_rotodisc, game::qfl_Script_is_rotodisc_unlocked,
         game::qfl_Script_get_rotodisc_unlock_cost, &game::var::unlockedRotodiscs, 9, 1, 20, "Rotodisc already unlocked"},
        {game::qfl_Script_unlock_background, game::qfl_Script_is_background_unlocked,
         game::qfl_Script_get_background_unlock_cost, &game::var::unlockedBackgrounds, 3, 1, 20,
         "Background already unlocked"},
    };
    for (const UnlockCase& c : unlocks)
    {
        SCOPED_TRACE(c.refusal);
        f.Call(c.unlock, qfl::Real(c.index));
        // Fetched from the save after the unlock, so the check sees what the save now holds.
        const RValue list = qfl::Get(UnlocksSave(), *c.list);
        // Item 0 of the new save plus the new one. This is an assertion because the next line
        // reads element 1.
        ASSERT_EQ(Number(Builtin("array_length", {list})), 2);
        EXPECT_EQ(Real(Builtin("array_get", {list, qfl::Real(1)})), c.index);
        EXPECT_EQ(Real(qfl::Get(UnlocksSave(), game::var::unlockCount)), c.counted);
        EXPECT_TRUE(owns(c.test, c.index));
        EXPECT_EQ(price(c.cost), c.priceAfter);
        // Draining also empties the bus, which is what lets the refusals below expect that nothing
        // was posted.
        auto posted = field.DrainBus();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].evt, 71);
        EXPECT_EQ(posted[0].text, "");
        // First the item just unlocked, then one owned from the start: 44 for characters, which is
        // owned without a list entry, and 0 for the other kinds, which is in the list of a new
        // save.
        for (double again : {c.index, c.unlock == game::qfl_Script_unlock_character ? 44.0 : 0.0})
        {
            std::string raised;
            // If nothing is thrown, raised stays empty and the comparison with the refusal text
            // fails, so a silent second unlock is caught too.
            qfl::TryCatch([&] { f.Call(c.unlock, qfl::Real(again)); },
                          [&](const RValue& error) { raised = TextOfValue(error); });
            EXPECT_EQ(raised, c.refusal) << again;
            EXPECT_EQ(Number(Builtin("array_length", {qfl::Get(UnlocksSave(), *c.list)})), 2);
            EXPECT_EQ(Real(qfl::Get(UnlocksSave(), game::var::unlockCount)), 1);
            EXPECT_TRUE(field.DrainBus().empty());
        }
    }

    // Lists that are no arrays: nothing owned but the premium two, the lowest prices, the next
    // unlock written as element 0.
    for (const qfl::MemberName* list :
         {&game::var::unlockedCharacters, &game::var::unlockedRotodiscs, &game::var::unlockedBackgrounds})
        qfl::Set(UnlocksSave(), *list, qfl::Real(3));
    // Modes are kept in unlockedModes, which was not replaced, so their rows say nothing here.
    for (const OwnCase& c : owned)
        if (c.test != game::qfl_Script_is_mode_unlocked)
        {
            EXPECT_EQ(owns(c.test, c.index), c.noArray) << c.index;
        }
    // With a value that is no array the number owned counts as 0, which leaves the base prices 5,
    // 10 and 10.
    EXPECT_EQ(price(game::qfl_Script_get_unlock_cost), 5);
    EXPECT_EQ(price(game::qfl_Script_get_rotodisc_unlock_cost), 10);
    EXPECT_EQ(price(game::qfl_Script_get_background_unlock_cost), 10);
    // The number 3 in the save gives way to a new one-element array, so an unlock repairs the list
    // instead of failing on it.
    f.Call(game::qfl_Script_unlock_rotodisc, qfl::Real(4));
    const RValue rebuilt = qfl::Get(UnlocksSave(), game::var::unlockedRotodiscs);
    EXPECT_EQ(Number(Builtin("array_length", {rebuilt})), 1);
    EXPECT_EQ(Real(Builtin("array_get", {rebuilt, qfl::Real(0)})), 4);
}

// The prices by the number owned: 5 more each, capped at 200, without a step at the branch.
TEST(GameUnlocks, ThePricesRiseByFivePerItemUpTo200)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    struct PriceCase
    {
        CompiledScriptFunction cost;
        const qfl::MemberName* list;
        int owned;
        double price;
    };
    // A character costs 5 + 5n with n owned, the other kinds 10 + 5n, up to 200. So 38 characters
    // give 195, 39 give 200, and 50 would give 255 but stay at 200; the others reach 200 one item
    // earlier, at 38. The neighbouring pairs 18 and 19 (95, 100) and 7 and 8 (45, 50) check that
    // the rise stays even there.
    const PriceCase cases[] = {
        {game::qfl_Script_get_unlock_cost, &game::var::unlockedCharacters, 0, 5},
        {game::qfl_Script_get_unlock_cost, &game::var::unlockedCharacters, 1, 10},
        {game::qfl_Script_get_unlock_cost, &game::var::unlockedCharacters, 18, 95},
        {game::qfl_Script_get_unlock_cost, &game::var::unlockedCharacters, 19, 100},
        {game::qfl_Script_get_unlock_cost, &game::var::unlockedCharacters, 38, 195},
        {game::qfl_Script_get_unlock_cost, &game::var::unlockedCharacters, 39, 200},
        {game::qfl_Script_get_unlock_cost, &game::var::unlockedCharacters, 50, 200},
        {game::qfl_Script_get_rotodisc_unlock_cost, &game::var::unlockedRotodiscs, 7, 45},
        {game::qfl_Script_get_rotodisc_unlock_cost, &game::var::unlockedRotodiscs, 8, 50},
        {game::qfl_Script_get_rotodisc_unlock_cost, &game::var::unlockedRotodiscs, 37, 195},
        {game::qfl_Script_get_rotodisc_unlock_cost, &game::var::unlockedRotodiscs, 38, 200},
        {game::qfl_Script_get_background_unlock_cost, &game::var::unlockedBackgrounds, 24, 130},
    };
    for (const PriceCase& c : cases)
    {
        // The whole list is replaced for each case, so no case depends on the one before.
        qfl::Set(UnlocksSave(), *c.list, UnlocksArray(c.owned));
        EXPECT_EQ(Real(f.Call(c.cost)), c.price) << c.owned;
    }
}

// The mode bits and the thresholds of the phantom and barrage unlocks.
TEST(GameUnlocks, ModesOpenByTheirBitsAndTheirThresholds)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    // Returns four answers: modes 0, 1 and 2, then whether all of them are open.
    auto modes = [&] {
        std::vector<bool> open;
        for (double mode : {0.0, 1.0, 2.0})
            open.push_back(qfl::Truth(f.Call(game::qfl_Script_is_mode_unlocked, qfl::Real(mode))));
        open.push_back(qfl::Truth(f.Call(game::qfl_Script_has_unlocked_all_modes)));
        return open;
    };
    // Mode m is open when bit m is set: 5 is binary 101, so modes 0 and 2 are open and mode 1 is
    // not.
    qfl::Set(UnlocksSave(), game::var::unlockedModes, qfl::Real(5));
    EXPECT_EQ(modes(), std::vector<bool>({true, false, true, false}));
    qfl::Set(UnlocksSave(), game::var::unlockedModes, qfl::Real(7.0));
    EXPECT_EQ(modes(), std::vector<bool>({true, true, true, true}));
    // The same mask held as a 64-bit integer instead of a real has to give the same answers.
    RValue bits;
    bits.SetInt64(7);
    qfl::Set(UnlocksSave(), game::var::unlockedModes, bits);
    EXPECT_EQ(modes(), std::vector<bool>({true, true, true, true}));

    // The field modes is the mask of modes already open before the question, mode is the one asked
    // about. The scores are RValues so that a case can put text where a number is expected.
    struct DueCase
    {
        double mode, modes;
        RValue highscore, phantom, rotos;
        bool due;
    };
    // Mode 1 is due from a highscore of 40 and 1000 rotos, mode 2 from 1945 rotos with 55 in
    // either the highscore or the phantom highscore. A mode whose bit is set is not due again:
    // mask 3 holds bit 1, mask 5 holds bit 2. Text in a score refuses the unlock, even "40", and
    // even in the phantom score when the highscore alone would do. Modes 0 and 3 are not due at
    // any of these scores.
    const DueCase cases[] = {
        {1, 1, qfl::Real(40), qfl::Real(0), qfl::Real(1000), true},
        {1, 1, qfl::Real(39), qfl::Real(0), qfl::Real(1000), false},
        {1, 1, qfl::Real(40), qfl::Real(0), qfl::Real(999), false},
        {1, 3, qfl::Real(40), qfl::Real(0), qfl::Real(1000), false},
        {1, 1, qfl::Text("40"), qfl::Real(0), qfl::Real(1000), false},
        {2, 1, qfl::Real(10), qfl::Real(55), qfl::Real(1945), true},
        {2, 1, qfl::Real(10), qfl::Real(55), qfl::Real(1944), false},
        {2, 1, qfl::Real(55), qfl::Real(0), qfl::Real(2000), true},
        {2, 5, qfl::Real(100), qfl::Real(100), qfl::Real(5000), false},
        {2, 1, qfl::Real(55), qfl::Text("x"), qfl::Real(2000), false},
        {0, 0, qfl::Real(100), qfl::Real(100), qfl::Real(5000), false},
        {3, 1, qfl::Real(100), qfl::Real(100), qfl::Real(5000), false},
    };
    for (const DueCase& c : cases)
    {
        // All four inputs are written for each case, as the save keeps the values of the case
        // before.
        qfl::Set(UnlocksSave(), game::var::unlockedModes, qfl::Real(c.modes));
        qfl::Set(UnlocksSave(), game::var::highscore, c.highscore);
        qfl::Set(UnlocksSave(), game::var::phantomHighscore, c.phantom);
        qfl::Set(UnlocksSave(), game::var::totalRotos, c.rotos);
        EXPECT_EQ(qfl::Truth(f.Call(game::qfl_Script_should_unlock_mode, qfl::Real(c.mode))), c.due)
            << c.mode << " " << TextOfValue(c.highscore) << " " << TextOfValue(c.phantom) << " " << TextOfValue(c.rotos);
    }
}

// The reward of a run: a tenth of the score, doubled for the phantom mode from 27 to 31 October of
// any year; the event and its description; the date in local time or in UTC.
TEST(GameUnlocks, TicketsDoubleForPhantomRunsInLateOctober)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    // Under UTC0 local time and UTC agree, so the table below holds whichever of the two the date
    // functions use.
    UnlocksZone utc("UTC0");
    host::TestWallClock wall(UnlocksDate(2026, 6, 1));
    struct TicketCase
    {
        int year, month, day;
        double score, mode, tickets;
    };
    // A score of 37 gives 3.7, or 7.4 when doubled. The 27th and the 31st are the first and last
    // doubled days, the 26th and 1 November the nearest plain ones. On 28 October modes 0 and 2
    // still get a plain tenth, 5 for a score of 50.
    const TicketCase cases[] = {
        {2026, 6, 1, 37, 0, 3.7},     {2026, 10, 31, 37, 1, 7.4},  {2026, 10, 26, 37, 1, 3.7},
        {2026, 11, 1, 37, 1, 3.7},    {2026, 10, 28, 50, 2, 5},    {2026, 10, 28, 50, 0, 5},
        {2026, 10, 28, 0, 1, 0},      {2031, 10, 31, 37, 1, 7.4},  {2026, 10, 27, 37, 1, 7.4},
    };
    for (const TicketCase& c : cases)
    {
        wall.Set(UnlocksDate(c.year, c.month, c.day));
        // Tenths such as 3.7 have no exact binary form, hence the small tolerance.
        EXPECT_NEAR(Real(f.Call(game::qfl_Script_get_rewarded_tickets, qfl::Real(c.score), qfl::Real(c.mode))),
                    c.tickets, 1e-9)
            << c.year << "-" << c.month << "-" << c.day << " mode " << c.mode;
    }

    // The first day of the event, at noon UTC. Mode 1 has to get the very entry kept at the head
    // of the global event table.
    wall.Set(UnlocksDate(2026, 10, 27));
    const RValue event = f.Call(game::qfl_Script_get_ticket_bonus_event, qfl::Real(1));
    ASSERT_TRUE(qfl::Truth(Builtin("is_struct", {event})));
    EXPECT_TRUE(qfl::Equal(event, Builtin("array_get", {qfl::Global(game::glob::ticketBonusEvents), qfl::Real(0)})));
    EXPECT_EQ(TextOfValue(f.CallMember(event, game::var::GetDescription)), "event_halloween@en");
    // The same event struct now answers in another language, so its description is looked up when
    // it is asked for and not stored with the event. The locale stays changed for the rest of the
    // test, which compares only numbers from here on.
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(2));
    EXPECT_EQ(TextOfValue(f.CallMember(event, game::var::GetDescription)), "event_halloween@de");
    // Another mode, or no mode at all, gives undefined even on a day of the event.
    EXPECT_TRUE(qfl::IsUndefined(f.Call(game::qfl_Script_get_ticket_bonus_event, qfl::Real(2))));
    EXPECT_TRUE(qfl::IsUndefined(f.Call(game::qfl_Script_get_ticket_bonus_event)));

    // 30 October 23:30 UTC is already the 31st two hours east.
    UnlocksZone east("UTC-2");
    // The date setting outlives a single call, so the value found here is put back at the end.
    const double before = Real(Builtin("date_get_timezone"));
    // POSIX writes zones with the sign reversed: "UTC-2" lies two hours east of UTC, so local time
    // is 01:30 on the 31st.
    wall.Set(UnlocksDate(2026, 10, 30, 23, 30));
    // Setting 0 makes the date functions use local time, setting 1 makes them use UTC.
    Builtin("date_set_timezone", {qfl::Real(0)});
    EXPECT_NEAR(Real(f.Call(game::qfl_Script_get_rewarded_tickets, qfl::Real(37), qfl::Real(1))), 7.4, 1e-9);
    Builtin("date_set_timezone", {qfl::Real(1)});
    EXPECT_NEAR(Real(f.Call(game::qfl_Script_get_rewarded_tickets, qfl::Real(37), qfl::Real(1))), 7.4, 1e-9)
        << "30 October 23:30 UTC is still within the 27th to 31st";
    // This moment tells the two settings apart: it is 01:30 on the 27th in local time, which
    // doubles 3.7 to 7.4, but still the 26th in UTC. The earlier moment falls within the event
    // either way.
    wall.Set(UnlocksDate(2026, 10, 26, 23, 30));
    Builtin("date_set_timezone", {qfl::Real(0)});
    EXPECT_NEAR(Real(f.Call(game::qfl_Script_get_rewarded_tickets, qfl::Real(37), qfl::Real(1))), 7.4, 1e-9)
        << "the 27th two hours east";
    Builtin("date_set_timezone", {qfl::Real(1)});
    EXPECT_NEAR(Real(f.Call(game::qfl_Script_get_rewarded_tickets, qfl::Real(37), qfl::Real(1))), 3.7, 1e-9)
        << "still the 26th in UTC";
    Builtin("date_set_timezone", {qfl::Real(before)});
}

// The date built-ins read the host's calendar clock: a test date while one is set, the real date
// afterwards.
TEST(GameUnlocks, TheDateBuiltinsReadTheTestDate)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    UnlocksZone utc("UTC0");
    const double before = Real(Builtin("date_get_timezone"));
    // In UTC, the setting under which the test date's fields come back exactly as they were given.
    Builtin("date_set_timezone", {qfl::Real(1)});
    // Taken before the test clock exists, to compare with once it is gone.
    const double real = Real(Builtin("date_current_datetime"));
    {
        // The clock lives only in this block; its end is what brings the real date back.
        host::TestWallClock wall(UnlocksDate(2024, 10, 17, 8, 15));
        const double expected = Real(Builtin("date_create_datetime", {qfl::Real(2024), qfl::Real(10), qfl::Real(17),
                                                                      qfl::Real(8), qfl::Real(15), qfl::Real(0)}));
        EXPECT_NEAR(Real(Builtin("date_current_datetime")), expected, 1e-9);
        // The day and month variables must follow the test date as well as the function does.
        EXPECT_EQ(Real(qfl::GetBuiltin(g_pGlobal, game::builtin::current_day)), 17);
        EXPECT_EQ(Real(qfl::GetBuiltin(g_pGlobal, game::builtin::current_month)), 10);
    }
    // Datetimes count in days, so 1.0 / 24 allows an hour for the time that passes between the two
    // readings.
    EXPECT_NEAR(Real(Builtin("date_current_datetime")), real, 1.0 / 24) << "the real date again";
    Builtin("date_set_timezone", {qfl::Real(before)});
}

namespace
{
// The three pickers.
double UnlocksPick(gamefixture::Game& game, CompiledScriptFunction picker)
{
    return Real(game.Call().frame.Call(picker));
}
// Calls of a picker until one differs from the first: whether the pick is random among several.
bool UnlocksVaries(gamefixture::Game& game, CompiledScriptFunction picker)
{
    const double first = UnlocksPick(game, picker);
    // Up to 40 further draws. Even with just two equally likely items, all of them matching the
    // first has a chance of one in 2 to the 40th, so false means in practice that the pick is
    // fixed.
    for (int i = 0; i < 40; ++i)
        if (UnlocksPick(game, picker) != first) return true;
    return false;
}
} // namespace

// The dated specials: each applies on its dates while its item is locked, in table order, and the
// pick is random among the locked items on other dates.
TEST(GameUnlocks, ThePickersGiveTheDatedSpecialsWhileTheyAreLocked)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    UnlocksZone utc("UTC0");
    host::TestWallClock wall(UnlocksDate(2026, 2, 2));
    const CompiledScriptFunction character = game::qfl_Script_get_random_locked_character;
    const CompiledScriptFunction rotodisc = game::qfl_Script_get_random_locked_rotodisc;
    const CompiledScriptFunction background = game::qfl_Script_get_random_locked_background;
    struct DateCase
    {
        int year, month, day;
        CompiledScriptFunction picker;
        double index; // -2: a random pick
    };
    // Where records overlap, the earlier one in the table wins: 34 on 25 December, 39 on the days
    // around it. The rotodisc record of 2024 runs from 17 to 24 October, so the 16th, the 25th and
    // the same day in 2025 give a random pick. The August record starts on the 26th and still
    // holds on the 31st.
    const DateCase cases[] = {
        {2026, 8, 9, character, 30},    {2026, 8, 9, background, 6},     {2026, 12, 25, character, 34},
        {2026, 12, 24, character, 39},  {2026, 12, 26, character, 39},   {2025, 6, 10, background, 12},
        {2024, 10, 17, rotodisc, 37},   {2024, 10, 24, rotodisc, 37},    {2024, 10, 16, rotodisc, -2},
        {2024, 10, 25, rotodisc, -2},   {2025, 10, 17, rotodisc, -2},    {2026, 8, 25, character, -2},
        {2026, 8, 25, background, -2},  {2026, 8, 26, character, 37},    {2026, 8, 31, character, 37},
        {2026, 8, 31, background, 13},  {2026, 10, 31, character, 33},   {2026, 10, 31, background, 14},
        {2026, 10, 30, character, -2},  {2025, 3, 5, rotodisc, 42},      {2025, 5, 5, character, 43},
        {2026, 6, 1, rotodisc, 24},     {2026, 2, 2, background, -2},
    };
    for (const DateCase& c : cases)
    {
        wall.Set(UnlocksDate(c.year, c.month, c.day));
        const std::string when = std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
        // The mark -2 cannot be mistaken for a result, as the pickers answer -1 when nothing is
        // locked. A dated pick is drawn five times, so that a random pick that happens to hit the
        // index once does not pass.
        if (c.index == -2)
            EXPECT_TRUE(UnlocksVaries(game, c.picker)) << when;
        else
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(UnlocksPick(game, c.picker), c.index) << when;
    }
    // Unlocking the special's item hands the preference to the next record.
    wall.Set(UnlocksDate(2026, 12, 25));
    // From here on the steps change the save, so they have to follow the table above, which needs
    // the specials still locked.
    f.Call(game::qfl_Script_unlock_character, qfl::Real(34));
    EXPECT_EQ(UnlocksPick(game, character), 39);
    // Backgrounds 12 and 23 share this date: once 12 is owned, the pick moves on to 23.
    wall.Set(UnlocksDate(2025, 6, 10));
    f.Call(game::qfl_Script_unlock_background, qfl::Real(12));
    EXPECT_EQ(UnlocksPick(game, background), 23);
    // Background 23 is still locked here, yet the pick varies, so its record is tied to its year
    // as well.
    wall.Set(UnlocksDate(2026, 6, 10));
    EXPECT_TRUE(UnlocksVaries(game, background)) << "June 2026: the 2025 record does not apply";
    // Four rotodisc records cover this day. Each round checks the current one and then unlocks it,
    // and after 40 no dated record is left, so the pick turns random.
    wall.Set(UnlocksDate(2024, 10, 20));
    for (double next : {37.0, 38.0, 39.0, 40.0})
    {
        EXPECT_EQ(UnlocksPick(game, rotodisc), next);
        f.Call(game::qfl_Script_unlock_rotodisc, qfl::Real(next));
    }
    EXPECT_TRUE(UnlocksVaries(game, rotodisc));

    // Each specials array: six records in table order.
    const std::pair<const qfl::GlobalName*, std::vector<double>> tables[] = {
        {&game::glob::specialCharacterUnlocks, {30, 33, 34, 37, 39, 43}},
        {&game::glob::specialRotodiscsUnlocks, {24, 37, 38, 39, 40, 42}},
        {&game::glob::specialBackgroundUnlocks, {6, 12, 13, 14, 17, 23}}};
    // The order is checked and not just the contents, because the first record that applies
    // decides the pick.
    for (const auto& [global, order] : tables)
    {
        std::vector<double> got;
        const RValue specials = qfl::Global(*global);
        for (int k = 0; k < Number(Builtin("array_length", {specials})); ++k)
            got.push_back(Real(f.CallMember(Builtin("array_get", {specials, qfl::Real(k)}), game::var::GetIndex)));
        EXPECT_EQ(got, order);
    }
}

// Nothing locked gives -1 on any date, one locked item comes back every time, the premium two never;
// on a new save the picks are uniform over the locked items; the picks leave no list behind.
TEST(GameUnlocks, ThePickersDrawUniformlyAmongTheLockedItems)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    UnlocksZone utc("UTC0");
    // No special applies on 2 February, so the draws below are spread over all the locked items.
    host::TestWallClock wall(UnlocksDate(2026, 2, 2));
    struct KindCase
    {
        const char* what;
        CompiledScriptFunction picker;
        const qfl::MemberName* list;
        int locked; // 1 to `locked` on a new save
    };
    // A new save leaves characters 1 to 43 locked, since 0 is in the list and 44 and 45 count as
    // owned; for the other kinds all but item 0 are locked.
    const KindCase kinds[] = {
        {"characters", game::qfl_Script_get_random_locked_character, &game::var::unlockedCharacters, 43},
        {"rotodiscs", game::qfl_Script_get_random_locked_rotodisc, &game::var::unlockedRotodiscs, 46},
        {"backgrounds", game::qfl_Script_get_random_locked_background, &game::var::unlockedBackgrounds, 24},
    };
    // The fixed seed makes the counts the same on each run. The 15 percent band below is only a
    // little over three standard deviations wide on each side, so another seed could put a count
    // outside it.
    Builtin("random_set_seed", {qfl::Real(1234)});
    for (const KindCase& k : kinds)
    {
        SCOPED_TRACE(k.what);
        // One slot more than the locked items, so that an item's number is its index; slot 0 stays
        // unused.
        std::vector<int> counts(k.locked + 1, 0);
        const int draws = 20000;
        for (int i = 0; i < draws; ++i)
        {
            const int got = static_cast<int>(UnlocksPick(game, k.picker));
            // Has to stop the test at a bad value, because got is the index into counts on the
            // next line.
            ASSERT_TRUE(got >= 1 && got <= k.locked) << got;
            ++counts[got];
        }
        // For 43 characters the mean is about 465 draws each, so a count may be off by about 70.
        const double mean = static_cast<double>(draws) / k.locked;
        for (int i = 1; i <= k.locked; ++i)
            EXPECT_NEAR(counts[i], mean, mean * 0.15) << i;

        // Items 0 to locked are now all owned. 25 December is a special date for characters, and
        // it must not bring back an item that is already owned.
        qfl::Set(UnlocksSave(), *k.list, UnlocksArray(k.locked + 1));
        for (int month : {2, 12})
        {
            wall.Set(UnlocksDate(2026, month, 25));
            EXPECT_EQ(UnlocksPick(game, k.picker), -1);
        }
        // Back to the day without specials, both for the single-item check and for the draws of
        // the next kind.
        wall.Set(UnlocksDate(2026, 2, 2));
        RValue list = UnlocksArray(k.locked + 1);
        // Position 5 holds item 5, so this leaves 5 as the only locked item. The array is changed
        // in place and then stored in the save.
        Builtin("array_delete", {list, qfl::Real(5), qfl::Real(1)});
        qfl::Set(UnlocksSave(), *k.list, list);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(UnlocksPick(game, k.picker), 5);
    }

    // The picks destroy the lists they make: the next list made takes the same index as before.
    const RValue before = Builtin("ds_list_create");
    // Frees the index just seen, so it is the one a later list takes. A list left behind by a pick
    // would occupy it and push the next one further up.
    Builtin("ds_list_destroy", {before});
    for (int i = 0; i < 1000; ++i)
        UnlocksPick(game, game::qfl_Script_get_random_locked_character);
    const RValue after = Builtin("ds_list_create");
    EXPECT_EQ(Number(after), Number(before));
    EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {qfl::Real(Number(after) + 1), qfl::Real(2)})));
    Builtin("ds_list_destroy", {after});
}

// The glitch character's sprite becomes the same animation of a random character 0 to 44; every
// such name exists in the data file.
TEST(GameUnlocks, TheGlitchSpriteBecomesARandomCharactersSprite)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    const RValue instance = game.Listener();
    QFLObject* self = qfl::ToObject(instance);
    // The function starts from the sprite of the instance it runs on, so the instance is given the
    // glitch character's run animation first.
    qfl::SetBuiltin(self, game::builtin::sprite_index, game::spr::s_DeVuziroRun.Ref());
    std::map<std::string, int> seen;
    for (int i = 0; i < 2000; ++i)
    {
        RValue result;
        // Called with the instance as both self and other; the sprite comes back through result.
        qfl::CallScript(game::qfl_Script_get_random_character_sprite, self, self, &result);
        ++seen[TextOfValue(Builtin("sprite_get_name", {result}))];
    }
    // With 45 characters and 2000 draws, a given one is missed with a chance of (44/45) to the
    // power 2000, far below one in a billion, so a missing name points to a character that cannot
    // be drawn.
    EXPECT_EQ(seen.size(), 45u);
    EXPECT_EQ(seen.count("s_DoriziRazazRun"), 1u);
    EXPECT_EQ(seen.count("s_DeVuziroRun"), 0u);
    // The animation has to stay the same, so each name must end as the starting sprite's does.
    for (const auto& [name, n] : seen)
        EXPECT_EQ(name.substr(name.size() - 3), "Run") << name;

    // The replacement is found by name, so each of the eight animations must exist for the glitch
    // character and for all 45 others, 360 names in all. asset_get_index gives -1 for a name it
    // does not know.
    for (const char* tail : {"Idle", "Run", "Jump", "Fall", "Land", "LandRun", "Dead", "DoubleJump"})
    {
        ASSERT_NE(Number(Builtin("asset_get_index", {qfl::Text((std::string("s_DeVuziro") + tail).c_str())})), -1);
        for (int k = 0; k <= 44; ++k)
        {
            const std::string name =
                "s_" + TextOfValue(f.Call(game::qfl_Script_get_character_asset_name, qfl::Real(k))) + tail;
            EXPECT_NE(Number(Builtin("asset_get_index", {qfl::Text(name.c_str())})), -1) << name;
        }
    }
}

// Every function of the unlock rules, the tickets and the pickers is found by its name and runs
// when called through the name.
TEST(GameUnlocks, EveryRuleIsCalledByItsName)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    // Results are compared as text, so that numbers and undefined fit in one column; a yes or no
    // reads as "1" or "0".
    struct NamedCase
    {
        const char* name;
        std::vector<RValue> args;
        std::string result;
    };
    // The cases share one save, so the prices are asked before the unlocks would raise them. An
    // unlock that succeeds returns undefined, while a refusal would throw. No test date is set:
    // mode 0 is not doubled and mode 2 has no event, so the ticket rows do not hang on the day of
    // the run.
    const NamedCase cases[] = {
        {"is_character_unlocked", {qfl::Real(44)}, "1"},
        {"is_rotodisc_unlocked", {qfl::Real(0)}, "1"},
        {"is_background_unlocked", {qfl::Real(1)}, "0"},
        {"is_mode_unlocked", {qfl::Real(0)}, "1"},
        {"get_unlock_cost", {}, "10"},
        {"get_rotodisc_unlock_cost", {}, "15"},
        {"get_background_unlock_cost", {}, "15"},
        {"should_unlock_mode", {qfl::Real(1)}, "0"},
        {"has_unlocked_all_modes", {}, "0"},
        {"get_rewarded_tickets", {qfl::Real(50), qfl::Real(0)}, "5"},
        {"get_ticket_bonus_event", {qfl::Real(2)}, "undefined"},
        {"unlock_character", {qfl::Real(9)}, "undefined"},
        {"unlock_rotodisc", {qfl::Real(9)}, "undefined"},
        {"unlock_background", {qfl::Real(9)}, "undefined"},
    };
    for (const NamedCase& c : cases)
    {
        const RValue script = Builtin("asset_get_index", {qfl::Text(c.name)});
        ASSERT_TRUE(qfl::Truth(Builtin("script_exists", {script}))) << c.name;
        // script_execute takes the script first and its arguments after it.
        std::vector<RValue> args = {script};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RValue result = Builtin("script_execute", args);
        EXPECT_EQ(TextOfValue(result), c.result) << c.name;
    }
    for (const char* picker : {"get_random_locked_character", "get_random_locked_rotodisc",
                               "get_random_locked_background"})
    {
        // The pick depends on the real date here, so the check asks only for some locked item: -1
        // would mean that none was found.
        const RValue got = Builtin("script_execute", {Builtin("asset_get_index", {qfl::Text(picker)})});
        EXPECT_GE(Real(got), 1) << picker;
    }
    // Only looked up and not run, because it works on the sprite of a calling instance and there
    // is none here.
    EXPECT_TRUE(qfl::Truth(
        Builtin("script_exists", {Builtin("asset_get_index", {qfl::Text("get_random_character_sprite")})})));
}
