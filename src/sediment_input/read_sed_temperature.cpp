// Water temperature series of one river: TMP rows (time in hours,
// temperature as given), gathered per river and stored after the last.
#include <algorithm>
#include <string>

#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

// Reads consecutive TMP records until another key appears; times must not go backwards and the
// count per river is capped at maxnts.
void read_temperatures(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const int r = si.r;
    const std::string key = "TMP";
    int n = 0;
    for (;;) {
        rd.next();
        if (!rd.is(key)) break;
        rd.set_key(key);
        check_record(rd, key, 2);
        ++n;
        if (n > s.maxnts)
            fatal(message("Too many ", key, " records, limit number of temperature input to ",
                          s.maxnts, " for each river, line: "),
                  rd.lineno());
        read_items(rd, si.ttinTmp(n, r), si.tempTmp(n, r));
        rd.echo("50f12.4", si.ttinTmp(n, r), si.tempTmp(n, r));
        check_values(rd, key, {si.ttinTmp(n, r), si.tempTmp(n, r)});
        if (n > 1) check_row_order(rd, key, 1, si.ttinTmp(n - 1, r), si.ttinTmp(n, r));
    }
    // At least one TMP record is required: the foreign record is stepped back and reported as the
    // failure.
    if (n == 0) {
        rd.step_back();
        rd.set_key(key);
        rd.fail_stepped_back();
    }
    // Puts back the first record that is not TMP so the next reader sees it.
    rd.step_back();
    s.ntemp(r) = n;
    // The largest count over all rivers sizes the arrays in store_temperatures.
    s.maxtemp = std::max(s.maxtemp, n);
}

// Must run after every river is read: it copies maxtemp rows of each river and then frees the
// temporary arrays.
void store_temperatures(SedInput& si) {
    ModelState& s = state();
    allocate_or_stop("ttin", [&] { s.ttin.allocate(s.maxtemp, s.nriv); });
    allocate_or_stop("temp", [&] { s.temp.allocate(s.maxtemp, s.nriv); });
    for (int r = 1; r <= s.nriv; ++r)
        for (int n = 1; n <= s.maxtemp; ++n) {
            s.ttin(n, r) = si.ttinTmp(n, r);
            s.temp(n, r) = si.tempTmp(n, r);
        }
    si.ttinTmp.deallocate();
    si.tempTmp.deallocate();
}

}  // namespace zephra
