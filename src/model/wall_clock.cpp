/*
 * Reads the local wall clock with its offset from universal time, and measures minutes between two
 * readings by converting each to universal minutes since the epoch.
 */
#include "model/wall_clock.hpp"

#include <chrono>
#include <ctime>

namespace zephra {

ClockReading wall_clock() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The milliseconds come from the full clock count, as to_time_t drops the fraction of a
    // second.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            static_cast<int>(local.tm_gmtoff / 60), local.tm_hour, local.tm_min,
            local.tm_sec, static_cast<int>(ms)};
}

namespace {
// Minutes since 1970-01-01 00:00 universal time of a reading.
double utc_minutes(const ClockReading& r) {
    using namespace std::chrono;
    const sys_days day = year_month_day{year{r[0]}, month{static_cast<unsigned>(r[1])},
                                        std::chrono::day{static_cast<unsigned>(r[2])}};
    const double days = static_cast<double>(day.time_since_epoch().count());
    // Subtracting the offset turns local into universal minutes: 12:00 at offset 60 gives 660
    // minutes into the day.
    return days * 1440.0 + r[4] * 60.0 + r[5] + r[6] / 60.0 + r[7] / 60000.0 - r[3];
}
}  // namespace

void time_diff(const ClockReading& later, const ClockReading& earlier, double& minutes) {
    minutes = utc_minutes(later) - utc_minutes(earlier);
}

}  // namespace zephra
