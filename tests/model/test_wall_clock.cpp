// time_diff: the real elapsed minutes between two wall-clock readings, also
// across month, year and leap-day ends and a change of UTC offset.
#include <gtest/gtest.h>

#include "model/wall_clock.hpp"

namespace {

using zephra::ClockReading;

// time_diff writes its result through the third argument, and its sign follows the order of the
// two readings.
TEST(TimeDiff, TrueElapsedMinutesAcrossCalendarEnds) {
    struct Case {
        const char* what;
        // The offset is in minutes and is removed before comparing. In the summer-time case, 03:00
        // at +120 is 01:00 UTC and 01:59 at +60 is 00:59 UTC, so the difference is 1 minute.
        ClockReading later, earlier;  // year, month, day, offset, h, min, s, ms
        double minutes;
    };
    const Case cases[] = {
        {"same day", {2024, 5, 3, 0, 10, 30, 15, 500}, {2024, 5, 3, 0, 10, 0, 0, 0}, 30.2583333333},
        {"across a 31-day month end", {2024, 2, 1, 0, 0, 5, 0, 0}, {2024, 1, 31, 0, 23, 55, 0, 0},
         10.0},
        {"across a 30-day month end", {2024, 5, 1, 0, 0, 1, 0, 0}, {2024, 4, 30, 0, 23, 59, 0, 0},
         2.0},
        {"across the leap day", {2024, 3, 1, 0, 0, 0, 0, 0}, {2024, 2, 28, 0, 0, 0, 0, 0},
         2.0 * 1440.0},
        {"across February of a common year", {2023, 3, 1, 0, 0, 0, 0, 0},
         {2023, 2, 28, 0, 0, 0, 0, 0}, 1440.0},
        {"across the year end", {2025, 1, 1, 0, 0, 3, 30, 0}, {2024, 12, 31, 0, 23, 58, 0, 0},
         5.5},
        {"offset change (summer time starts)", {2024, 3, 31, 120, 3, 0, 0, 0},
         {2024, 3, 31, 60, 1, 59, 0, 0}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The -1 preset makes a call that writes nothing show up as a failure.
        double minutes = -1.0;
        zephra::time_diff(c.later, c.earlier, minutes);
        EXPECT_NEAR(minutes, c.minutes, 1e-6);
        // Swapping the readings must give exactly the negated value.
        zephra::time_diff(c.earlier, c.later, minutes);
        EXPECT_NEAR(minutes, -c.minutes, 1e-6);
    }
}

TEST(WallClock, ReadingsAreInRangeAndDoNotGoBack) {
    const ClockReading a = zephra::wall_clock();
    const ClockReading b = zephra::wall_clock();
    EXPECT_GE(a[0], 2020);
    EXPECT_TRUE(a[1] >= 1 && a[1] <= 12);
    EXPECT_TRUE(a[2] >= 1 && a[2] <= 31);
    EXPECT_TRUE(a[4] >= 0 && a[4] <= 23);
    EXPECT_TRUE(a[5] >= 0 && a[5] <= 59);
    // Allows 60 seconds, which covers a leap second.
    EXPECT_TRUE(a[6] >= 0 && a[6] <= 60);
    EXPECT_TRUE(a[7] >= 0 && a[7] <= 999);
    double minutes = -1.0;
    zephra::time_diff(b, a, minutes);
    EXPECT_GE(minutes, 0.0);
    // The two readings are taken back to back, so they should be less than a minute apart.
    EXPECT_LT(minutes, 1.0);
}

}  // namespace
