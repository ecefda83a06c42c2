#include "model/cal_functions.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "model/err_sub.hpp"

namespace zephra {

namespace {

// The Julian day number in 64 bits, so that large years and days cannot
// overflow the intermediate sums.
std::int64_t julday_wide(std::int64_t month, std::int64_t day, std::int64_t year) {
    if (year == 0) err_sub("julday", "there is no year zero", -1);

    std::int64_t jy = year;
    if (jy < 0) ++jy;
    std::int64_t jm = 0;
    if (month > 2) {
        jm = month + 1;
    } else {
        --jy;
        jm = month + 13;
    }
    std::int64_t jul = static_cast<std::int64_t>(std::floor(365.25 * static_cast<double>(jy))) +
                       static_cast<std::int64_t>(std::floor(30.6001 * static_cast<double>(jm))) +
                       day + 1720995;
    // 15 October 1582 or later: Gregorian correction.  The test takes the
    // year as given, not the shifted jy.
    constexpr std::int64_t gregorian_start = 15 + 31 * (10 + 12 * 1582);
    if (day + 31 * (month + 12 * year) >= gregorian_start) {
        const auto ja = static_cast<std::int64_t>(std::floor(0.01 * static_cast<double>(jy)));
        jul = jul + 2 - ja + static_cast<std::int64_t>(std::floor(0.25 * static_cast<double>(ja)));
    }
    return jul;
}

}  // namespace

int julday(int month, int day, int year) {
    const std::int64_t jul = julday_wide(month, day, year);
    if (jul < std::numeric_limits<int>::min() || jul > std::numeric_limits<int>::max()) {
        err_sub("julday", "date out of range", -1);
    }
    return static_cast<int>(jul);
}

CalendarDate caldat(int julian_in) {
    constexpr std::int64_t gregorian_start = 2299161;
    const std::int64_t julian = julian_in;

    std::int64_t ja = 0;
    if (julian >= gregorian_start) {
        const auto jalpha = static_cast<std::int64_t>(
            std::trunc((static_cast<double>(julian - 1867216) - 0.25) / 36524.25));
        ja = julian + 1 + jalpha - static_cast<std::int64_t>(std::trunc(0.25 * static_cast<double>(jalpha)));
    } else if (julian < 0) {
        // Shift by whole centuries of the Julian calendar (36525 days) into
        // positive numbers; the year is shifted back below.
        ja = julian + 36525 * (1 - julian / 36525);
    } else {
        ja = julian;
    }
    const std::int64_t jb = ja + 1524;
    const auto jc = static_cast<std::int64_t>(
        std::trunc(6680.0 + (static_cast<double>(jb - 2439870) - 122.1) / 365.25));
    const std::int64_t jd = 365 * jc + static_cast<std::int64_t>(std::trunc(0.25 * static_cast<double>(jc)));
    const auto je = static_cast<std::int64_t>(std::trunc(static_cast<double>(jb - jd) / 30.6001));

    CalendarDate d;
    const std::int64_t day = jb - jd - static_cast<std::int64_t>(std::trunc(30.6001 * static_cast<double>(je)));
    std::int64_t month = je - 1;
    if (month > 12) month -= 12;
    std::int64_t year = jc - 4715;
    if (month > 2) --year;
    if (year <= 0) --year;
    if (julian < 0) year -= 100 * (1 - julian / 36525);

    d.month = static_cast<int>(month);
    d.day = static_cast<int>(day);
    d.year = static_cast<int>(year);
    // 1 January of the year may lie below the 4-byte range when julian is
    // near its lower end; the difference always fits.
    d.day_of_year = static_cast<int>(julian - julday_wide(1, 1, year) + 1);
    return d;
}

void caldat(int julian, int& month, int& day, int& year, int& day_of_year) {
    const CalendarDate d = caldat(julian);
    month = d.month;
    day = d.day;
    year = d.year;
    day_of_year = d.day_of_year;
}

}  // namespace zephra
