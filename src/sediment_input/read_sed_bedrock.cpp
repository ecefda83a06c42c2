// Bedrock of one river: RST records naming the sections with bedrock, each
// followed by RSP rows of its surface points (a section named without
// points has no bedrock); when any point was given,
// the scour parameters (RSH group) and the gradation of the scoured
// material (RPL group).
#include <string>
#include <vector>

#include "flow_input/read_help.hpp"
#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

namespace {

// RSP rows after an RST record: the points of section m's bedrock.
// Returns true when at least one row was read.
bool read_rock_points(RecordReader& rd, SedInput& si, int m) {
    ModelState& s = state();
    bed_rock_record& b = s.bed_rock(m);
    const std::string key = "RSP";
    bool any = false;
    int count = 0;
    for (;;) {
        rd.next();
        if (!rd.is(key)) break;
        rd.set_key(key);
        any = true;
        const int k = rd.nitems();
        if (k % 2 != 0) rd.fail();
        const int n = k / 2;
        if (count + n > s.maxpts) rd.fail();
        fio::ListReader in(rd.data(), fio::RealValues::finite);
        for (int p = count + 1; p <= count + n; ++p) {
            if (si.l_station_first) {
                in.read(b.rock_sta(p));
                in.read(b.rock_z(p));
            } else {
                in.read(b.rock_z(p));
                in.read(b.rock_sta(p));
            }
        }
        if (in.status() != 0) rd.fail();
        std::vector<double> row;
        for (int p = count + 1; p <= count + n; ++p) {
            row.push_back(b.rock_sta(p));
            row.push_back(b.rock_z(p));
        }
        echo_row(rd, "f12.2", row);
        count += n;
    }
    rd.step_back();
    if (any) b.nrock = count;
    return any;
}

}  // namespace

void read_bedrock(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    bool any_points = false;
    for (;;) {
        if (!rd.optional("RST")) break;
        check_record(rd, "RST", 1);
        double x = 0.0;
        if (rd.try_items(x) != 0) rd.fail();
        rd.echo("50f12.2", x);
        const int m = nearest_section(si, x);
        if (m == 0)
            fatal(message("ERROR at RST: no matching cross section for bed rock location"),
                  rd.lineno());
        // Only points make bedrock: an RST record without RSP rows declares
        // none (and leaves what an earlier RST gave the section).
        if (read_rock_points(rd, si, m)) {
            s.bed_rock(m).l_rock = true;
            any_points = true;
        }
    }
    if (!any_points) return;

    // Scour parameters.
    read_group(rd, si, "RSH", 5);
    for (int i = si.first; i <= si.last; ++i) {
        bed_rock_record& b = s.bed_rock(i);
        b.shear_coef = si.xyz(i, 1);
        b.tau_crit = si.xyz(i, 2);
        b.abr_div = si.xyz(i, 3);
        b.abr_mult = si.xyz(i, 4);
        b.abr_str = si.xyz(i, 5);
    }
    for (int i = si.first; i <= si.last; ++i) {
        s.bed_rock(i).rock_eros_dt = 0.0;
        s.bed_rock(i).rock_eros = 0.0;
    }

    // Gradation of the scoured material, as fractions or percentages.
    const std::string key = "RPL";
    HelpSources src;
    read_group(rd, si, key, s.nf, &src);
    auto sum_of = [](const std::vector<double>& row) {
        double sum = 0.0;
        for (double v : row) sum += v;
        return sum;
    };
    auto bad = [&](const std::vector<double>& row) {
        return !in_band(sum_of(row), 0.97f, 1.03f, 97.0, 103.0);
    };
    for (int i = si.first; i <= si.last; ++i) {
        double sum = 0.0;
        for (int k = 1; k <= s.nf; ++k) sum += si.xyz(i, k);
        if (!in_band(sum, 0.97f, 1.03f, 97.0, 103.0))
            fatal(message("Bed rock scour fractions do not add up to 100 or 1, record: ", key,
                          ", line: "),
                  src.line_of(i, si.first, bad));
        for (int k = 1; k <= s.nf; ++k) s.bed_rock(i).rock_frac(k) = si.xyz(i, k) / sum;
    }
}

}  // namespace zephra
