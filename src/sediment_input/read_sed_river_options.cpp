// Channel adjustment of one river: the FI group (station and elevation
// limits, erodible-width coefficients), the DST dredging operations and
// the SMN minimization method.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow_input/read_help.hpp"
#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

namespace {

// Key of the FI group's value lines (FIM, FIW or FIF), found by reading the
// lines after the header as raw text; the input is then put back so that
// the next read returns the header again.
std::string find_limit_form(RecordReader& rd) {
    // Counts the raw lines consumed; the loop below steps back once per counted line plus once
    // more for the FI0, FI1 or FI2 header that read_adjustment_limits already read, so a value
    // line right after the header gives read 1 and two step-backs.
    int read = 0;
    std::string raw;
    std::string form;
    for (;;) {
        ++read;
        const int ios = rd.next_raw(raw);
        // A negative status is the end of the file; any other nonzero status is a read error.
        if (ios < 0) end_of_file_err("FIM or FIW or FIF", rd.lineno() - 1, rd.unit_echo());
        if (ios != 0) fatal(message("Error reading file at line:"), rd.lineno());
        // The key is the line's first three characters in upper case, so a line shorter than three
        // characters can never match.
        const std::string key = to_upper(raw.substr(0, std::min<std::size_t>(3, raw.size())));
        if (key == "FIM" || key == "FIW" || key == "FIF") {
            form = key;
            break;
        }
    }
    for (int k = 0; k <= read; ++k) rd.step_back();
    return form;
}

}  // namespace

void read_adjustment_limits(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    rd.next();
    // The group must open with an FI0, FI1 or FI2 header before its value lines are looked for.
    if (!(rd.is("FI0") || rd.is("FI1") || rd.is("FI2")))
        data_err(rd.record_key(), rd.line(), rd.lineno(), rd.unit_echo());
    const std::string key = find_limit_form(rd);
    // Values per row for read_group: FIM 6, FIW 8 (six limits and two width coefficients), FIF 4.
    const int m = key == "FIM" ? 6 : key == "FIW" ? 8 : 4;
    // Without FIW rows every section in first..last gets a = -1 and b = 0; the FIW branch below
    // overwrites both from columns 7 and 8.
    if (key != "FIW")
        for (int i = si.first; i <= si.last; ++i) {
            s.sed_parm(i).er_width_a = -1.0;
            s.sed_parm(i).er_width_b = 0.0;
        }
    // Records where each row was read, so a failing section can be reported by its input line.
    HelpSources src;
    read_group(rd, si, key, m, &src);

    if (key == "FIW") {
        for (int i = si.first; i <= si.last; ++i) {
            s.sed_parm(i).er_width_a = si.xyz(i, 7);
            s.sed_parm(i).er_width_b = si.xyz(i, 8);
        }
        // The erodible width a*|Q|^b needs both coefficients positive.
        auto bad = [](const std::vector<double>& row) { return row[6] < 1e-10 || row[7] < 1e-10; };
        for (int i = si.first; i <= si.last; ++i)
            if (s.sed_parm(i).er_width_a < 1e-10 || s.sed_parm(i).er_width_b < 1e-10)
                fatal(message("er_width_a and er_width_b must be positive, record ", key,
                              ", line: "),
                      src.line_of(i, si.first, bad));
    }

    for (int i = si.first; i <= si.last; ++i) {
        // FIF rows give only the second limits and the bottom limits; the first limits come from
        // the section's own coordinates at its lob and rob points, with an index below 1 raised to
        // the first point.
        if (key == "FIF") {
            s.crosmin2(i) = si.xyz(i, 1);
            s.crosmax2(i) = si.xyz(i, 2);
            s.botmin(i) = si.xyz(i, 3);
            s.botmax(i) = si.xyz(i, 4);
            s.crosmin(i) = s.crosloc(std::max(s.xc(i).lob_point, 1), i);
            s.crosmax(i) = s.crosloc(std::max(s.xc(i).rob_point, 1), i);
        } else {
            // FIM and FIW rows give the six limits in columns 1 to 6.
            s.crosmin(i) = si.xyz(i, 1);
            s.crosmax(i) = si.xyz(i, 2);
            s.crosmin2(i) = si.xyz(i, 3);
            s.crosmax2(i) = si.xyz(i, 4);
            s.botmin(i) = si.xyz(i, 5);
            s.botmax(i) = si.xyz(i, 6);
        }
    }
}

void read_dredging(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const std::string key = "DST";
    dredge_record& w = si.dredge_work;
    for (;;) {
        // Each pass consumes one DST record; the loop ends at the first record with another key.
        if (!rd.optional(key)) return;
        // The six leading items are x, z, station, width, slope and one more value; the rest are
        // times, so 9 items give 3 times.
        const int k = rd.nitems();
        if (k < 6) check_record(rd, key, 6);
        const int ntimes = k - 6;
        // The record holds room for a fixed number of times.
        if (ntimes > kMaxDredgeTimes)
            fatal(message("too many dredging times in record ", key, ", at most ",
                          std::to_string(kMaxDredgeTimes), ", line: "),
                  rd.lineno());
        w.ndredge = ntimes;
        double item6 = 0.0;
        fio::ListReader in(rd.data(), fio::RealValues::finite);
        in.read(w.dredge_x);
        in.read(w.dredge_z);
        in.read(w.dredge_sta);
        in.read(w.dredge_width);
        in.read(w.dredge_slope);
        in.read(item6);
        for (int t = 1; t <= ntimes; ++t) in.read(w.dredge_t(t));
        // Checks that all k items were read as finite values.
        data_err_num(key, k, k, in.status(), rd.line(), rd.lineno(), rd.unit_echo());
        w.l_dredge = true;

        // The row is rebuilt from the stored values so the echo and the value check see exactly
        // what was read.
        std::vector<double> row = {w.dredge_x,     w.dredge_z,     w.dredge_sta,
                                   w.dredge_width, w.dredge_slope, item6};
        for (int t = 1; t <= ntimes; ++t) row.push_back(w.dredge_t(t));
        echo_row(rd, "f12.2", row);
        check_values(rd, key, row);

        // The record is copied whole into the nearest section, so a later DST record for the same
        // section replaces an earlier one.
        const int m = nearest_section(si, w.dredge_x);
        if (m == 0)
            fatal(message("ERROR at DST: no matching cross section for dredge location"),
                  rd.lineno());
        s.dredge(m) = w;
    }
}

void read_minimization(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const int r = si.r;
    // Defaults for a river without an SMN record: minimize 0 and fractions 0.8, 0.0 and 1.0.
    s.wfrac(r) = 0.8;
    s.wfrac2(r) = 0.0;
    s.wfrac3(r) = 1.0;
    s.minimize(r) = 0;
    if (!rd.optional("SMN")) return;
    check_record(rd, "SMN", 4);
    read_items(rd, s.minimize(r), s.wfrac(r), s.wfrac2(r), s.wfrac3(r));
    rd.echo("i12,6f6.2", s.minimize(r), s.wfrac(r), s.wfrac2(r), s.wfrac3(r));
}

// Returns the section in first..last closest to x, the first one on a tie, or 0 when there is none
// or the distance exceeds the reach length |xt(first) - xt(last)|; with sections at 0, 100 and
// 250, x = 400 matches 250 (distance 150), while x = 600 gives 0 (350 > 250).
int nearest_section(const SedInput& si, double x) {
    double best = 1e10;
    int match = 0;
    for (int i = si.first; i <= si.last; ++i) {
        const double d = std::abs(x - si.xt(i));
        if (d < best) {
            best = d;
            match = i;
        }
    }
    if (match == 0 || best > std::abs(si.xt(si.first) - si.xt(si.last))) return 0;
    return match;
}

}  // namespace zephra
