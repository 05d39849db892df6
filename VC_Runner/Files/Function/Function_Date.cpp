/*
 * Turns date numbers into calendar fields and back for scripts, and registers the built-ins that
 * do so. A built-in that needs fields goes through DateBreak, then either reads them (DateRead,
 * DateCompareParts, DateString) or changes them and rebuilds a date with DateBuild (DateChange).
 * The spans and the full comparison work on the numbers alone. One flag, g_dateZoneLocal, picks
 * local time or UTC for breaking down and rebuilding alike, so both halves of a change must run
 * under the same setting.
 */
#include "Function/Function_Date.h"

#include <cmath>
#include <cstdlib>

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "host/Clock.h"

namespace
{
// The date number of 1 January 1970 00:00, where the C library's seconds start.
constexpr double kDateUnixEpoch = 25569.0;
constexpr double kDateSecondsPerDay = 86400.0;
constexpr int32_t kDateMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Shared by every conversion here. A date number carries no zone, so switching the flag changes
// how dates already held by scripts are read, not their value.
bool g_dateZoneLocal = true;

// 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
bool DateLeap(int32_t year)
{
    return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
}

// The month is 0-based and must be 0 to 11, because it indexes the table unchecked.
int32_t DateMonthLength(int32_t year, int32_t month0)
{
    return month0 == 1 && DateLeap(year) ? 29 : kDateMonthDays[month0];
}

// The date broken down in the current mode; false when the C library cannot.
bool DateBreak(double date, std::tm* out)
{
    // NaN and the infinities have no integer value, so they are refused before any arithmetic.
    if (!std::isfinite(date)) return false;
    // Converting a double outside the int64 range is undefined, so the same product that
    // Date_ToSeconds forms is tested first. The bounds lie just inside the limit of about 9.22e18.
    const double seconds = (date - kDateUnixEpoch) * kDateSecondsPerDay;
    if (!(seconds > -9.2e18 && seconds < 9.2e18)) return false;
    const auto t = static_cast<std::time_t>(Date_ToSeconds(date));
    *out = std::tm{};
    // The library gives null when the year does not fit the int field of std::tm, which a date
    // inside the range above can still cause.
    return (g_dateZoneLocal ? localtime_r(&t, out) : gmtime_r(&t, out)) != nullptr;
}

// The fields converted back in the current mode (daylight saving decided by the library).
std::time_t DateBuild(std::tm fields)
{
    // The fields are a copy because mktime and timegm normalise their argument in place. The -1
    // makes mktime work out daylight saving for the new moment; a flag left from the breakdown
    // could shift the result by an hour after a change of season.
    fields.tm_isdst = -1;
    return g_dateZoneLocal ? std::mktime(&fields) : timegm(&fields);
}

// The 1-based day of the year from the calendar table.
int32_t DateDayOfYear(const std::tm& tm)
{
    // For 1 March of a leap year the sum is 1 + 31 + 29 = 61.
    const int32_t year = tm.tm_year + 1900;
    int32_t d = tm.tm_mday;
    for (int32_t m = 0; m < tm.tm_mon && m < 12; ++m)
        d += DateMonthLength(year, m);
    return d;
}

// Counts by clock fields, not elapsed time, so an hour skipped or repeated by daylight saving does
// not shift it. Midnight on 2 January gives 86400.
int64_t DateSecondOfYear(const std::tm& tm)
{
    return static_cast<int64_t>(DateDayOfYear(tm) - 1) * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// The host's date in whole seconds since the epoch (a test date while one is set).
std::time_t DateNow()
{
    // Rounds down on both sides of zero, where plain division would round towards it: -1
    // microsecond gives -(1000000 / 1000000) = -1, and -1000000 gives -(1999999 / 1000000) = -1.
    const int64_t micros = host::Clock_DateMicros();
    return static_cast<std::time_t>(micros >= 0 ? micros / 1'000'000 : -((-micros + 999'999) / 1'000'000));
}

void F_DateCurrentDatetime(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(Date_FromSeconds(DateNow()));
}

void F_DateCreateDatetime(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    std::tm fields{};
    const int32_t year = KQGetInt32(args, 0);
    // Years before 1900 are raised to 1900, and std::tm counts from there. The other fields are
    // not range-checked: the library carries them over, so month 13 of 2023 becomes January 2024.
    fields.tm_year = (year < 1900 ? 1900 : year) - 1900;
    fields.tm_mon = KQGetInt32(args, 1) - 1;
    fields.tm_mday = KQGetInt32(args, 2);
    fields.tm_hour = KQGetInt32(args, 3);
    fields.tm_min = KQGetInt32(args, 4);
    fields.tm_sec = KQGetInt32(args, 5);
    // Set before the conversion so that the error path leaves 0 as the result.
    result->SetReal(0.0);
    const std::time_t t = DateBuild(fields);
    if (t == -1)
    {
        KQError("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    result->SetReal(Date_FromSeconds(t));
}

void F_DateValidDatetime(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t year = KQGetInt32(args, 0);
    const int32_t month = KQGetInt32(args, 1);
    const int32_t day = KQGetInt32(args, 2);
    const int32_t hour = KQGetInt32(args, 3);
    const int32_t minute = KQGetInt32(args, 4);
    const int32_t second = KQGetInt32(args, 5);
    // The order matters: the month is checked before DateMonthLength uses it as an index. Unlike
    // date_create_datetime nothing is carried over, so 29 February 2023 is invalid.
    const bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 &&
                       day <= DateMonthLength(year, month - 1) && hour >= 0 && hour <= 23 && minute >= 0 &&
                       minute <= 59 && second >= 0 && second <= 59;
    result->SetReal(valid ? 1.0 : 0.0);
}

// Field arithmetic: break down, change, rebuild; -1 when the date cannot be broken down.
template <typename Change> void DateChange(RValue* result, double date, Change change)
{
    // The change may push a field out of its range, since DateBuild normalises it. One month added
    // to 31 January 2023 makes 31 February, which comes out as 3 March.
    std::tm tm;
    result->SetReal(-1.0);
    if (!DateBreak(date, &tm)) return;
    change(tm);
    result->SetReal(Date_FromSeconds(DateBuild(tm)));
}

// The step is added to a clock field, so in local time a day added across a daylight saving switch
// keeps the hour although that day lasts 23 or 25 hours. A negative count steps back.
#define QF_DATE_INC(NAME, FIELD, FACTOR)                                                                       \
    void NAME(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)                                 \
    {                                                                                                        \
        const double date = KQGetReal(args, 0);                                                              \
        const int32_t n = KQGetInt32(args, 1);                                                               \
        DateChange(result, date, [n](std::tm& tm) { tm.FIELD += n * (FACTOR); });                            \
    }
QF_DATE_INC(F_DateIncYear, tm_year, 1)
QF_DATE_INC(F_DateIncMonth, tm_mon, 1)
QF_DATE_INC(F_DateIncWeek, tm_mday, 7)
QF_DATE_INC(F_DateIncDay, tm_mday, 1)
QF_DATE_INC(F_DateIncHour, tm_hour, 1)
QF_DATE_INC(F_DateIncMinute, tm_min, 1)
QF_DATE_INC(F_DateIncSecond, tm_sec, 1)
#undef QF_DATE_INC

// A field read: `fail` when the date cannot be broken down.
template <typename Read> void DateRead(RValue* result, const RValue* args, double fail, Read read)
{
    std::tm tm;
    result->SetReal(DateBreak(KQGetReal(args, 0), &tm) ? static_cast<double>(read(tm)) : fail);
}

// FAIL differs by built-in: -1 for most calendar fields, 0 for the counts within the year, the
// month length and the leap test, and 365 for the days in the year.
#define QF_DATE_GET(NAME, FAIL, EXPR)                                                                          \
    void NAME(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)                                 \
    {                                                                                                        \
        DateRead(result, args, FAIL, [](const std::tm& tm) { return EXPR; });                                \
    }
// Fields are shifted from the std::tm bases: years from 1900, months from 0. The weekday is passed
// on as it is, 0 being Sunday. The week is the 1-based day divided by 7, so days 1 to 6 are week 0
// and day 7 starts week 1.
QF_DATE_GET(F_DateGetYear, -1, tm.tm_year + 1900)
QF_DATE_GET(F_DateGetMonth, -1, tm.tm_mon + 1)
QF_DATE_GET(F_DateGetDay, -1, tm.tm_mday)
QF_DATE_GET(F_DateGetHour, -1, tm.tm_hour)
QF_DATE_GET(F_DateGetMinute, -1, tm.tm_min)
QF_DATE_GET(F_DateGetSecond, -1, tm.tm_sec)
QF_DATE_GET(F_DateGetWeekday, -1, tm.tm_wday)
QF_DATE_GET(F_DateGetDayOfYear, 0, DateDayOfYear(tm))
QF_DATE_GET(F_DateGetWeek, -1, DateDayOfYear(tm) / 7)
QF_DATE_GET(F_DateGetHourOfYear, 0, DateSecondOfYear(tm) / 3600)
QF_DATE_GET(F_DateGetMinuteOfYear, 0, DateSecondOfYear(tm) / 60)
QF_DATE_GET(F_DateGetSecondOfYear, 0, DateSecondOfYear(tm))
QF_DATE_GET(F_DateDaysInMonth, 0, DateMonthLength(tm.tm_year + 1900, tm.tm_mon))
QF_DATE_GET(F_DateDaysInYear, 365, DateLeap(tm.tm_year + 1900) ? 366 : 365)
QF_DATE_GET(F_DateLeapYear, 0, DateLeap(tm.tm_year + 1900) ? 1 : 0)
#undef QF_DATE_GET

double DateSpan(const RValue* args)
{
    return std::fabs(KQGetReal(args, 0) - KQGetReal(args, 1));
}

#define QF_DATE_SPAN(NAME, FACTOR)                                                                             \
    void NAME(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)                                 \
    {                                                                                                        \
        result->SetReal(DateSpan(args) * (FACTOR));                                                          \
    }
// Results keep their fraction. A span of 365.25 days gives 1 year and 12 months, so 365 days come
// out as about 0.9993 years.
QF_DATE_SPAN(F_DateYearSpan, 0.0027378507871321013)
QF_DATE_SPAN(F_DateMonthSpan, 0.03285420944558522)
QF_DATE_SPAN(F_DateWeekSpan, 1.0 / 7.0)
QF_DATE_SPAN(F_DateDaySpan, 1.0)
QF_DATE_SPAN(F_DateHourSpan, 24.0)
QF_DATE_SPAN(F_DateMinuteSpan, 1440.0)
QF_DATE_SPAN(F_DateSecondSpan, 86400.0)
#undef QF_DATE_SPAN

double DateSign(int64_t a, int64_t b)
{
    return a == b ? 0.0 : a > b ? 1.0 : -1.0;
}

void F_DateCompareDatetime(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Compares the raw numbers, so differences below a second count. Dates made from whole seconds
    // all carry the same half second and compare equal when their seconds are equal.
    const double a = KQGetReal(args, 0);
    const double b = KQGetReal(args, 1);
    result->SetReal(a == b ? 0.0 : a > b ? 1.0 : -1.0);
}

// Comparing by parts: a date that cannot be broken down counts as earlier than any that can.
template <typename Weigh> void DateCompareParts(RValue* result, const RValue* args, Weigh weigh)
{
    std::tm a, b;
    const bool okA = DateBreak(KQGetReal(args, 0), &a);
    const bool okB = DateBreak(KQGetReal(args, 1), &b);
    if (!okA || !okB)
    {
        // Two dates that both fail are equal (0); with only the first failing the result is
        // DateSign(0, 1) = -1.
        result->SetReal(DateSign(okA ? 1 : 0, okB ? 1 : 0));
        return;
    }
    result->SetReal(DateSign(weigh(a), weigh(b)));
}

void F_DateCompareDate(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    DateCompareParts(result, args, [](const std::tm& tm) {
        return static_cast<int64_t>(tm.tm_mday) + 31 * (tm.tm_mon + 1) + 366LL * (tm.tm_year + 1900);
    });
}

// Weighs only the seconds since midnight in the current zone, so 01:00:00 on any day weighs 3600.
void F_DateCompareTime(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    DateCompareParts(result, args,
                     [](const std::tm& tm) { return static_cast<int64_t>(tm.tm_sec) + 60 * tm.tm_min + 3600 * tm.tm_hour; });
}

// Gives midnight in the current zone. The result still carries the half second of
// Date_FromSeconds: in UTC, 45000.5 becomes about 45000.000006, not exactly 45000.
void F_DateDateOf(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    DateChange(result, KQGetReal(args, 0), [](std::tm& tm) { tm.tm_hour = tm.tm_min = tm.tm_sec = 0; });
}

void F_DateTimeOf(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Only the day is replaced, by 1 January 1970 (year 70 counted from 1900). In UTC, 06:00 of
    // any day thus gives about 25569.25.
    DateChange(result, KQGetReal(args, 0), [](std::tm& tm) {
        tm.tm_mday = 1;
        tm.tm_mon = 0;
        tm.tm_year = 70;
    });
}

void DateString(RValue* result, const RValue* args, const char* format)
{
    std::tm tm;
    char text[1024];
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified, so the
    // buffer is used only after a non-zero return.
    if (!DateBreak(KQGetReal(args, 0), &tm) || std::strftime(text, sizeof(text), format, &tm) == 0)
    {
        RValue_SetString(result, "invalid time");
        return;
    }
    RValue_SetString(result, text);
}

void F_DateDatetimeString(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    DateString(result, args, "%c");
}

void F_DateDateString(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    DateString(result, args, "%x");
}

void F_DateTimeString(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    DateString(result, args, "%X");
}

void F_DateIsToday(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    std::tm tm;
    const std::tm now = Date_GetCurrentTm();
    // Both sides are broken down in the same zone, so "today" follows the zone setting. The failed
    // breakdown must be tested first, as the fields are then not to be read.
    const bool today = DateBreak(KQGetReal(args, 0), &tm) && tm.tm_year == now.tm_year && tm.tm_mon == now.tm_mon &&
                       tm.tm_yday == now.tm_yday;
    result->SetReal(today ? 1.0 : 0.0);
}

void F_DateSetTimezone(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Only 0 selects local time; any other number selects UTC and is read back as 1.
    Date_SetTimezoneLocal(KQGetInt32(args, 0) == 0);
    result->SetReal(0.0);
}

void F_DateGetTimezone(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(g_dateZoneLocal ? 0.0 : 1.0);
}
} // namespace

std::tm Date_GetCurrentTm()
{
    const std::time_t now = DateNow();
    std::tm broken{};
    if (g_dateZoneLocal)
        localtime_r(&now, &broken);
    else
        gmtime_r(&now, &broken);
    return broken;
}

void Date_SetTimezoneLocal(bool local)
{
    g_dateZoneLocal = local;
}

bool Date_GetTimezoneLocal()
{
    return g_dateZoneLocal;
}

double Date_FromSeconds(int64_t t)
{
    // The half second keeps rounding in the division from dropping the value below its whole
    // second. For t = 86400 the date is about 25570.0000058, which Date_ToSeconds turns into some
    // 86400.5 and cuts to 86400.
    return (static_cast<double>(t) + 0.5) / kDateSecondsPerDay + kDateUnixEpoch;
}

int64_t Date_ToSeconds(double date)
{
    // The caller must keep the date finite and in range, as DateBreak does before calling; the
    // cast itself checks nothing.
    return static_cast<int64_t>((date - kDateUnixEpoch) * kDateSecondsPerDay);
}

void InitDateFunctions()
{
    // The last number is the argument count. The built-ins ignore the count passed to them and
    // index args directly, so it must cover the highest index they read, such as 5 for the six
    // fields of date_create_datetime.
    Code_Function_Add("date_current_datetime", F_DateCurrentDatetime, 0);
    Code_Function_Add("date_create_datetime", F_DateCreateDatetime, 6);
    Code_Function_Add("date_valid_datetime", F_DateValidDatetime, 6);
    Code_Function_Add("date_inc_year", F_DateIncYear, 2);
    Code_Function_Add("date_inc_month", F_DateIncMonth, 2);
    Code_Function_Add("date_inc_week", F_DateIncWeek, 2);
    Code_Function_Add("date_inc_day", F_DateIncDay, 2);
    Code_Function_Add("date_inc_hour", F_DateIncHour, 2);
    Code_Function_Add("date_inc_minute", F_DateIncMinute, 2);
    Code_Function_Add("date_inc_second", F_DateIncSecond, 2);
    Code_Function_Add("date_get_year", F_DateGetYear, 1);
    Code_Function_Add("date_get_month", F_DateGetMonth, 1);
    Code_Function_Add("date_get_week", F_DateGetWeek, 1);
    Code_Function_Add("date_get_day", F_DateGetDay, 1);
    Code_Function_Add("date_get_hour", F_DateGetHour, 1);
    Code_Function_Add("date_get_minute", F_DateGetMinute, 1);
    Code_Function_Add("date_get_second", F_DateGetSecond, 1);
    Code_Function_Add("date_get_weekday", F_DateGetWeekday, 1);
    Code_Function_Add("date_get_day_of_year", F_DateGetDayOfYear, 1);
    Code_Function_Add("date_get_hour_of_year", F_DateGetHourOfYear, 1);
    Code_Function_Add("date_get_minute_of_year", F_DateGetMinuteOfYear, 1);
    Code_Function_Add("date_get_second_of_year", F_DateGetSecondOfYear, 1);
    Code_Function_Add("date_year_span", F_DateYearSpan, 2);
    Code_Function_Add("date_month_span", F_DateMonthSpan, 2);
    Code_Function_Add("date_week_span", F_DateWeekSpan, 2);
    Code_Function_Add("date_day_span", F_DateDaySpan, 2);
    Code_Function_Add("date_hour_span", F_DateHourSpan, 2);
    Code_Function_Add("date_minute_span", F_DateMinuteSpan, 2);
    Code_Function_Add("date_second_span", F_DateSecondSpan, 2);
    Code_Function_Add("date_compare_datetime", F_DateCompareDatetime, 2);
    Code_Function_Add("date_compare_date", F_DateCompareDate, 2);
    Code_Function_Add("date_compare_time", F_DateCompareTime, 2);
    Code_Function_Add("date_date_of", F_DateDateOf, 1);
    Code_Function_Add("date_time_of", F_DateTimeOf, 1);
    Code_Function_Add("date_datetime_string", F_DateDatetimeString, 1);
    Code_Function_Add("date_date_string", F_DateDateString, 1);
    Code_Function_Add("date_time_string", F_DateTimeString, 1);
    Code_Function_Add("date_days_in_month", F_DateDaysInMonth, 1);
    Code_Function_Add("date_days_in_year", F_DateDaysInYear, 1);
    Code_Function_Add("date_leap_year", F_DateLeapYear, 1);
    Code_Function_Add("date_is_today", F_DateIsToday, 1);
    Code_Function_Add("date_set_timezone", F_DateSetTimezone, 1);
    Code_Function_Add("date_get_timezone", F_DateGetTimezone, 0);
}
