// Upstream records of one river: the sediment boundary (USB, US0 to US5),
// its gradation table (USS rows) and the dissolved substances (UTB, UT0,
// UT5 rows).
#include <algorithm>
#include <string>
#include <vector>

#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

namespace {

// Table of the upstream load, key US3, US4 or US5: a first column (water
// discharge or time) and ncol - 1 loads per row, at least one row.
void read_load_table(RecordReader& rd, int r, const std::string& key, int ncol) {
    // Each row fills tin(j, r) and then qsi(j, 1..ncol-1, r); US3 and US4 use ncol 2, US5 one load
    // per class.
    ModelState& s = state();
    std::vector<double*> targets;
    std::vector<double> row;
    const int n = read_rows(rd, key, ncol, [&](int j) {
        if (j > s.maxnts)
            fatal(message("too many ", key, " records, increase maxnts, line: "), rd.lineno());
        targets.assign(1, &s.tin(j, r));
        for (int m = 1; m < ncol; ++m) targets.push_back(&s.qsi(j, m, r));
        read_values(rd, targets);
        echo_targets(rd, "f12.4", targets, row);
        check_values(rd, key, row);
        if (j > 1) check_row_order(rd, key, 1, s.tin(j - 1, r), s.tin(j, r));
    });
    // A row count here; the rating forms store 0, -1 or -2 in nts instead.
    s.nts(r) = n;
    // Loads are converted after all rows are echoed and checked, so messages and echo show the
    // values as given.
    const double f = ton_to_volume();
    for (int k = 1; k <= n; ++k)
        for (int m = 1; m < ncol; ++m) s.qsi(k, m, r) *= f;
}

// USS rows of river r: water discharge and the share of every class,
// normalised to sum 1; the discharges ascending.
void read_gradation_table(RecordReader& rd, SedInput& si, int r) {
    ModelState& s = state();
    const std::string key = "USS";
    std::vector<double*> targets;
    std::vector<double> row;
    // A row beyond the table's room is refused before its items are counted.
    const auto room = [&](int n) {
        if (n > kMaxTableRows)
            fatal(message("ERROR: too many ", key, " records limit number of USS records to ",
                          kMaxTableRows, " for each river"),
                  rd.lineno());
    };
    const int n = read_rows(rd, key, s.nf + 1, room, [&](int j) {
        targets.assign(1, &si.qicTmp(j, r));
        for (int m = 1; m <= s.nf; ++m) targets.push_back(&si.pisedTmp(j, m, r));
        read_values(rd, targets);
        echo_targets(rd, "f12.4", targets, row);

        // Each row's shares are divided by their sum so they total 1; given as percentages, 30, 50
        // and 20 sum to 100 and become 0.3, 0.5 and 0.2.
        double sum = 0.0;
        for (int m = 1; m <= s.nf; ++m) sum += si.pisedTmp(j, m, r);
        if (!in_band(sum, 0.98f, 1.02f, 98.0, 102.0))
            fatal(message("Improper fraction designation in record USS, line:"), rd.lineno());
        for (int m = 1; m <= s.nf; ++m) si.pisedTmp(j, m, r) /= sum;
        // The split interpolates between rows by discharge.
        if (j > 1 && si.qicTmp(j, r) < si.qicTmp(j - 1, r))
            fatal(message("discharges must be given in ascending order, record: ", key,
                          ", line:"),
                  rd.lineno());
        check_values(rd, key, row);
    });
    // The largest row count over all rivers sizes the arrays in store_upstream_gradations.
    s.maxdisch = std::max(s.maxdisch, n);
    s.ndisch(r) = n;
    // Echoes the table by class: one line per class with its share at each discharge.
    for (int m = 1; m <= s.nf; ++m) {
        units().write(rd.unit_echo(), "(40x,a)", "m,(pised(i,m,jj),i=1,ndisch(jj))");
        std::vector<double> shares;
        for (int i = 1; i <= n; ++i) shares.push_back(si.pisedTmp(i, m, r));
        units().write(rd.unit_echo(), "(40x,i4,100f14.4)", m, shares);
    }
}

}  // namespace

void read_sed_upstream(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const int r = si.r;
    rd.mandatory("USB", 1);
    read_items(rd, s.kus(r));
    rd.echo("i12", s.kus(r));

    // The USB value selects the form: 0 none, 1 and 2 rating coefficients, 3 and 4 a single-load
    // table, 5 a load table per class.
    switch (s.kus(r)) {
        case 0:
            rd.mandatory("US0", 0);
            echo_key(rd);
            s.nts(r) = 0;
            break;
        case 1:
            rd.mandatory("US1", 1);
            read_items(rd, s.aqrc(r));
            rd.echo("f12.2", s.aqrc(r));
            check_values(rd, "US1", {s.aqrc(r)});
            s.nts(r) = -1;
            break;
        case 2:
            rd.mandatory("US2", 2);
            read_items(rd, s.aqrc(r), s.bqrc(r));
            rd.echo("2f12.2", s.aqrc(r), s.bqrc(r));
            check_values(rd, "US2", {s.aqrc(r), s.bqrc(r)});
            // Only the coefficient a is converted, after its echo and check; b is kept as given.
            s.aqrc(r) *= ton_to_volume();
            s.nts(r) = -2;
            break;
        case 3:
        case 4:
            read_load_table(rd, r, "US" + std::to_string(s.kus(r)), 2);
            break;
        case 5:
            read_load_table(rd, r, "US5", s.nf + 1);
            break;
        default:
            fatal(message("Improper sediment boundary condition in record USB, river ", r,
                          ", line:"),
                  rd.lineno());
    }

    // Only forms 2 to 4 need USS rows to split their single load among the classes; form 5 gives
    // per-class loads itself.
    if (s.kus(r) >= 2 && s.kus(r) <= 4) read_gradation_table(rd, si, r);
}

// Must run after every river is read; rivers with fewer USS rows than maxdisch copy their
// temporary rows beyond their own count too.
void store_upstream_gradations(SedInput& si) {
    ModelState& s = state();
    allocate_or_stop("qic", [&] { s.qic.allocate(s.maxdisch, s.nriv); });
    allocate_or_stop("pised", [&] { s.pised.allocate(s.maxdisch, s.nf, s.nriv); });
    for (int r = 1; r <= s.nriv; ++r)
        for (int i = 1; i <= s.maxdisch; ++i) {
            s.qic(i, r) = si.qicTmp(i, r);
            for (int m = 1; m <= s.nf; ++m) s.pised(i, m, r) = si.pisedTmp(i, m, r);
        }
}

// UTB accepts 0, with an empty UT0 record, or 5, with UT5 rows of a time and one value per
// dissolved substance; any other value stops the run.
void read_dissolved_upstream(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const int r = si.r;
    rd.mandatory("UTB", 1);
    read_items(rd, s.kut(r));
    rd.echo("i12", s.kut(r));

    if (s.kut(r) == 0) {
        rd.mandatory("UT0", 0);
        echo_key(rd);
    } else if (s.kut(r) == 5) {
        const std::string key = "UT5";
        std::vector<double*> targets;
        std::vector<double> row;
        const int n = read_rows(rd, key, s.ncontam + 1, [&](int j) {
            if (j > s.maxnts)
                fatal(message("ERROR: too many ", key, " records, increase maxnts, line:"),
                      rd.lineno());
            targets.assign(1, &s.ttoxin(j, r));
            for (int c = 1; c <= s.ncontam; ++c) targets.push_back(&s.qti(j, c, r));
            read_values(rd, targets);
            echo_targets(rd, "f12.4", targets, row);
        });
        // Row count of the UT5 table for this river.
        s.ntt(r) = n;
    } else {
        fatal(message("Improper upstream boundary condition for dissolved subtance, line:"),
              rd.lineno());
    }
}

}  // namespace zephra
