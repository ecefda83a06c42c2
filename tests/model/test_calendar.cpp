/*
 * Tests the conversions between calendar dates and Julian day numbers: julday takes month, day and
 * year, and caldat turns a number back into a date with its day of year. Fixed dates are checked
 * both ways, and two long day-by-day walks compare each step with calendar rules written here on
 * their own. The round trip is also checked at the ends of the int range. The last fixture resets
 * the run scratch state around calls that must end the run, and reads what they print to stdout.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "model/run_scratch.hpp"
#include "model/cal_functions.hpp"
#include "model/err_sub.hpp"
#include "support/termination.hpp"

namespace zephra {
namespace {

// Years are civil: negative means BC, and there is no year zero, so -1 is 1 BC.
struct KnownDate {
    int month, day, year;
    int julian;
};

// Numbers of well-known dates, including both sides of the Gregorian switch
// and of the missing year zero.
constexpr KnownDate known_dates[] = {
    {1, 1, 2000, 2451545},    {2, 29, 2000, 2451604},  {3, 1, 2000, 2451605},
    {12, 31, 2000, 2451910},  {12, 31, 1999, 2451544}, {2, 28, 1900, 2415079},
    {3, 1, 1900, 2415080},    {10, 15, 1582, 2299161}, {10, 4, 1582, 2299160},
    {1, 1, 1, 1721424},       {12, 31, -1, 1721423},   {1, 1, -4713, 0},
    {1, 1, 1970, 2440588},    {5, 23, 1968, 2440000},  {2, 29, -1, 1721117},
};

// Each date is checked both ways, so a number that julday gets wrong and caldat undoes the same
// way still fails.
TEST(Calendar, KnownJulianDayNumbers) {
    for (const auto& k : known_dates) {
        SCOPED_TRACE(std::to_string(k.year) + "-" + std::to_string(k.month) + "-" +
                     std::to_string(k.day));
        EXPECT_EQ(julday(k.month, k.day, k.year), k.julian);
        const CalendarDate d = caldat(k.julian);
        EXPECT_EQ(d.month, k.month);
        EXPECT_EQ(d.day, k.day);
        EXPECT_EQ(d.year, k.year);
    }
}

TEST(Calendar, DayOfYear) {
    struct Case {
        int julian, day_of_year;
    };
    const Case cases[] = {
        {2451545, 1},    // 1 Jan 2000
        {2451910, 366},  // 31 Dec 2000, a leap year
        {2451544, 365},  // 31 Dec 1999
        {2415080, 60},   // 1 Mar 1900, no leap year
        {2299161, 278},  // 15 Oct 1582: ten days left out
        {2299160, 277},  // 4 Oct 1582
        {1721423, 366},  // 31 Dec 1 BC, a leap year of the Julian calendar
    };
    for (const auto& c : cases) {
        int m = 0, d = 0, y = 0, doy = 0;
        // The out-parameter form of caldat must give the same day of year as the struct form.
        caldat(c.julian, m, d, y, doy);
        EXPECT_EQ(doy, c.day_of_year) << c.julian;
        EXPECT_EQ(caldat(c.julian).day_of_year, c.day_of_year) << c.julian;
    }
}

// Days out of range carry into the next or previous month: day 0 of March 2001 is 28 February,
// since 2001 is not a leap year.
TEST(Calendar, MonthAndDayOutsideTheirRangesCarryOver) {
    EXPECT_EQ(julday(1, 32, 2001), julday(2, 1, 2001));
    EXPECT_EQ(julday(3, 0, 2001), julday(2, 28, 2001));
}

// Civil calendar rules written independently of the conversion formulas.
bool is_leap(int year, bool gregorian) {
    // Example: year -1 gives astronomical 0, which divides by 4, so 1 BC is a leap year; this
    // matches 31 Dec 1 BC being day 366.
    const int astro = year < 0 ? year + 1 : year;  // 1 BC is astronomical year 0
    if (!gregorian) return astro % 4 == 0;
    return (astro % 4 == 0 && astro % 100 != 0) || astro % 400 == 0;
}

int days_in_month(int month, int year, bool gregorian) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap(year, gregorian)) return 29;
    return days[month - 1];
}

// Walk day by day over a long span and check that both conversions follow
// the calendar: each number is the day after the previous one's date.
void walk(int first_julian, int last_julian) {
    // The start is taken from caldat itself, so a walk checks only the step from each day to the
    // next.
    CalendarDate expected = caldat(first_julian);
    for (int n = first_julian; n <= last_julian; ++n) {
        const CalendarDate d = caldat(n);
        if (d.month != expected.month || d.day != expected.day || d.year != expected.year ||
            d.day_of_year != expected.day_of_year) {
            // FAIL returns from walk, so the first mismatch stops it instead of reporting every
            // day after it.
            FAIL() << "caldat(" << n << ") = " << d.year << "-" << d.month << "-" << d.day
                   << " doy " << d.day_of_year << ", expected " << expected.year << "-"
                   << expected.month << "-" << expected.day << " doy "
                   << expected.day_of_year;
        }
        if (julday(d.month, d.day, d.year) != n) {
            FAIL() << "julday(caldat(" << n << ")) = " << julday(d.month, d.day, d.year);
        }

        // The next day in the civil calendar.
        const bool gregorian = n >= 2299161;
        // Day 2299160 is 4 October 1582 and the next number is 15 October. The day of year counts
        // only days that exist, so it goes from 277 to 278.
        if (n == 2299160) {  // 4 October 1582 is followed by 15 October
            expected.day = 15;
            expected.day_of_year += 1;
            continue;
        }
        if (expected.day < days_in_month(expected.month, expected.year, gregorian)) {
            ++expected.day;
            ++expected.day_of_year;
        } else if (expected.month < 12) {
            ++expected.month;
            expected.day = 1;
            ++expected.day_of_year;
        } else {
            // The year after 1 BC is AD 1.
            expected.year = expected.year == -1 ? 1 : expected.year + 1;
            expected.month = 1;
            expected.day = 1;
            expected.day_of_year = 1;
        }
    }
}

TEST(Calendar, DayByDayAcrossBCAndTheGregorianSwitch) {
    // 1 January 4713 BC is day 0; start well before it (negative numbers).
    EXPECT_EQ(caldat(-1).year, -4714);
    // The first walk crosses day 0 and the BC/AD boundary at 1721424. The second crosses the
    // Gregorian switch at 2299161 and the years 1900 and 2000.
    walk(-800000, 800000);
    walk(1500000, 2600000);
}

TEST(Calendar, RoundTripAtTheEndsOfTheIntegerRange) {
    // At the ends of the int range the round trip must still hold, and each field must stay within
    // its calendar range.
    for (int n : {std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 400,
                  std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 400,
                  -100000000, 100000000}) {
        const CalendarDate d = caldat(n);
        EXPECT_NE(d.year, 0) << n;
        EXPECT_GE(d.month, 1) << n;
        EXPECT_LE(d.month, 12) << n;
        EXPECT_GE(d.day, 1) << n;
        EXPECT_LE(d.day, 31) << n;
        EXPECT_GE(d.day_of_year, 1) << n;
        EXPECT_LE(d.day_of_year, 366) << n;
        EXPECT_EQ(julday(d.month, d.day, d.year), n);
    }
}

struct CalendarErrors : ::testing::Test {
    // Errors leave state in run_scratch, so it is reset both before and after each test.
    void SetUp() override { run_scratch().reset(); }
    void TearDown() override { run_scratch().reset(); }
};

TEST_F(CalendarErrors, YearZeroEndsTheRun) {
    ::testing::internal::CaptureStdout();
    // The error names the routine and the cause on stdout before it throws.
    EXPECT_THROW(julday(6, 1, 0), RunTerminated);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("julday"), std::string::npos) << out;
    EXPECT_NE(out.find("there is no year zero"), std::string::npos) << out;
}

TEST_F(CalendarErrors, NumberBeyondFourByteRangeEndsTheRun) {
    ::testing::internal::CaptureStdout();
    // About 6 million years of days, roughly 2.2e9, is more than a four-byte int can hold, so both
    // signs end the run. The same holds for a day of INT_MAX.
    EXPECT_THROW(julday(1, 1, 6000000), RunTerminated);
    EXPECT_THROW(julday(1, 1, -6000000), RunTerminated);
    EXPECT_THROW(julday(1, std::numeric_limits<int>::max(), 2000), RunTerminated);
    ::testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace zephra
