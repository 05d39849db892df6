// The date built-ins in UTC mode: the epoch's date, weeks and days of the year, month overflow,
// validity, month lengths, spans, comparisons and the mode switch.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "EngineReset.h"
#include "Function/Function_Date.h"

namespace
{
// Registers the date built-ins and selects mode 1 before each test, so a test that changes the
// mode does not affect the next. Date and Get reach the built-ins by name and return the plain
// number, which lets results be compared exactly.
class DateFunctions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitDateFunctions();
        Call("date_set_timezone", {R(1)});
    }
    static double Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
    {
        return Call("date_create_datetime", {R(y), R(mo), R(d), R(h), R(mi), R(s)}).val;
    }
    static double Get(const char* name, double date) { return Call(name, {R(date)}).val; }
    EngineReset m_reset;
};

TEST_F(DateFunctions, TheEpochWeeksAndDaysOfTheYear)
{
    // A created date lies half a second into its second, written as a fraction of a day.
    EXPECT_EQ(Date(1970, 1, 1), 25569 + 0.5 / 86400);
    EXPECT_EQ(Get("date_get_year", Date(1970, 1, 1)), 1970);
    for (int year : {2023, 2024, 2100})
    {
        // Weeks follow the day of the year divided by seven, not the weekday: 6 / 7 gives 0 and 7
        // / 7 gives 1 in all three years.
        EXPECT_EQ(Get("date_get_week", Date(year, 1, 6)), 0) << year;
        EXPECT_EQ(Get("date_get_week", Date(year, 1, 7)), 1) << year;
    }
    // Days of the year count from one, hours and seconds of the year from zero.
    EXPECT_EQ(Get("date_get_day_of_year", Date(2024, 12, 31)), 366);
    EXPECT_EQ(Get("date_get_hour_of_year", Date(2024, 1, 1, 5)), 5);
    EXPECT_EQ(Get("date_get_second_of_year", Date(2024, 1, 1)), 0);
    EXPECT_EQ(Get("date_get_weekday", Date(1970, 1, 1)), 4) << "a Thursday";
}

TEST_F(DateFunctions, AddingAMonthCarriesAndMonthLengths)
{
    const double march = Call("date_inc_month", {R(Date(2023, 1, 31, 10, 20, 30)), R(1)}).val;
    // February 31 does not exist: with 28 days in 2023, three are left over, giving March 3. In
    // 2024 two are left over, giving March 2.
    EXPECT_EQ(march, Date(2023, 3, 3, 10, 20, 30));
    EXPECT_EQ(Call("date_inc_month", {R(Date(2024, 1, 31)), R(1)}).val, Date(2024, 3, 2));
    // 2100 divides by 100 but not by 400, so it is no leap year; 2000 is one.
    EXPECT_EQ(Get("date_days_in_month", Date(2100, 2, 10)), 28);
    EXPECT_EQ(Get("date_days_in_month", Date(2000, 2, 10)), 29);
    EXPECT_EQ(Get("date_date_of", Date(2024, 5, 6, 7, 8, 9)), Date(2024, 5, 6));
    // The time alone is returned as that time on the epoch's day.
    EXPECT_EQ(Get("date_time_of", Date(2024, 5, 6, 7, 8, 9)), Date(1970, 1, 1, 7, 8, 9));
    EXPECT_EQ(Call("date_datetime_string", {R(-1e300)}).pString->text, std::string("invalid time"));
}

TEST_F(DateFunctions, ValidDates)
{
    const struct
    {
        int y, mo, d, h, mi, s;
        double valid;
    } cases[] = {
        {2024, 2, 29, 0, 0, 0, 1},  {2023, 2, 29, 0, 0, 0, 0},  {1969, 12, 31, 0, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0, 0},  {2024, 13, 1, 0, 0, 0, 0},  {2024, 4, 31, 0, 0, 0, 0},
        {2100, 2, 29, 0, 0, 0, 0},  {2000, 2, 29, 23, 59, 59, 1}, {-5, 1, 1, 0, 0, 0, 0},
    };
    // Dates before 1970 count as invalid even when they exist, and hour 24 is refused.
    for (const auto& c : cases)
        EXPECT_EQ(Call("date_valid_datetime", {R(c.y), R(c.mo), R(c.d), R(c.h), R(c.mi), R(c.s)}).val, c.valid)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

TEST_F(DateFunctions, SpansComparisonsAndTheMode)
{
    const double a = Date(2024, 1, 1);
    EXPECT_EQ(Call("date_day_span", {R(a), R(a + 1.5)}).val, 1.5);
    EXPECT_EQ(Call("date_year_span", {R(a), R(a + 365.25)}).val, 1);
    EXPECT_NE(Call("date_compare_datetime", {R(a), R(a + 0.001 / 86400)}).val, 0);
    EXPECT_EQ(Call("date_compare_date", {R(Date(2024, 1, 1, 23)), R(Date(2024, 1, 1, 1))}).val, 0);
    // Only the time of day counts here: 23:00 in 2024 ranks after 01:00 in 2025.
    EXPECT_EQ(Call("date_compare_time", {R(Date(2024, 1, 1, 23)), R(Date(2025, 1, 1, 1))}).val, 1);
    EXPECT_EQ(Call("date_get_timezone").val, 1);
    Call("date_set_timezone", {R(0)});
    EXPECT_EQ(Call("date_get_timezone").val, 0);
}
} // namespace
