// Lateral sediment sources of one river: LNS, then for each source LSL and
// the load records of its type.  Whatever the type, a loaded source ends
// as one table of rows (time in hours; solids volume per second of every
// class) in t4 and st4.
#include <cmath>
#include <string>
#include <vector>

#include "model/bc_interp.hpp"
#include "sediment/inflow.hpp"
#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

namespace {

// Storage of the source being read.
struct SourceTables {
    double ls2_a = 0.0, ls2_b = 0.0;
    int n_ls3 = 0;
    double ls3_q[kMaxTableRows] = {};
    double ls3_qs[kMaxTableRows] = {};
    int n_lss = 0;
    double lss_q[kMaxTableRows] = {};
    FArray<double, 2> lss_frac;  // (100, nf)
};

[[noreturn]] void too_many_rows(const RecordReader& rd, const std::string& key) {
    fatal(message("Too many ", key, " records, increase maxnts, line:"), rd.lineno());
}

[[noreturn]] void not_ascending(const RecordReader& rd, const std::string& key) {
    fatal(message("please input time in ascending order, record: ", key, ", line:"),
          rd.lineno());
}

// LS5 rows: time, the load of every class and of every dissolved substance.
void read_class_loads(RecordReader& rd, int k, int r) {
    ModelState& s = state();
    const std::string key = "LS5";
    std::vector<double*> targets;
    std::vector<double> row;
    const int n = read_rows(rd, key, 1 + s.nf + s.ncontam, [&](int j) {
        if (j > s.maxnts) too_many_rows(rd, key);
        targets.assign(1, &s.t4(j, k, r));
        for (int m = 1; m <= s.nf; ++m) targets.push_back(&s.st4(j, m, k, r));
        for (int c = 1; c <= s.ncontam; ++c) targets.push_back(&s.st5(j, c, k, r));
        read_values(rd, targets);
        if (j > 1 && s.t4(j - 1, k, r) >= s.t4(j, k, r)) not_ascending(rd, key);
        echo_targets(rd, "g14.6", targets, row);
        check_values(rd, key, row);
    });
    s.nqs(k, r) = n;
    const double f = ton_to_volume();
    for (int m = 1; m <= s.nf; ++m)
        for (int j = 1; j <= s.maxnts; ++j) s.st4(j, m, k, r) *= f;
}

// The total load of a source of type 2, 3 or 4 (LS2, LS3 rows or LS4 rows).
void read_total_load(RecordReader& rd, SourceTables& tab, int type, int k, int r) {
    ModelState& s = state();
    const double f = ton_to_volume();
    if (type == 4) {
        const std::string key = "LS4";
        s.nqs(k, r) = read_rows(rd, key, 2, [&](int j) {
            if (j > s.maxnts) too_many_rows(rd, key);
            read_items(rd, s.t4(j, k, r), s.st4(j, 1, k, r));
            // The lateral discharge of each row is found by its time.
            if (j > 1 && s.t4(j - 1, k, r) >= s.t4(j, k, r)) not_ascending(rd, key);
            echo_row(rd, "f12.4", std::vector<double>{s.t4(j, k, r), s.st4(j, 1, k, r)});
            check_values(rd, key, {s.t4(j, k, r), s.st4(j, 1, k, r)});
        });
        for (int m = 1; m <= s.nf; ++m)
            for (int j = 1; j <= s.maxnts; ++j) s.st4(j, m, k, r) *= f;
        return;
    }
    if (type == 3) {
        const std::string key = "LS3";
        tab.n_ls3 = read_rows(rd, key, 2, [&](int j) {
            if (j > s.maxnts) too_many_rows(rd, key);
            if (j > kMaxTableRows)
                fatal(message("ERROR: too many ", key, " records limit number of LS3 records to ",
                              kMaxTableRows, " for each river, line:"),
                      rd.lineno());
            read_items(rd, tab.ls3_q[j - 1], tab.ls3_qs[j - 1]);
            echo_row(rd, "g14.6", std::vector<double>{tab.ls3_q[j - 1], tab.ls3_qs[j - 1]});
            check_values(rd, key, {tab.ls3_q[j - 1], tab.ls3_qs[j - 1]});
            if (j > 1) check_row_order(rd, key, 1, tab.ls3_q[j - 2], tab.ls3_q[j - 1]);
        });
        for (double& v : tab.ls3_qs) v *= f;
    } else {
        rd.mandatory("LS2", 2);
        read_items(rd, tab.ls2_a, tab.ls2_b);
        rd.echo("2f12.2", tab.ls2_a, tab.ls2_b);
        check_values(rd, "LS2", {tab.ls2_a, tab.ls2_b});
        tab.ls2_a *= f;
    }
    // Types 2 and 3 take the times and rows of the lateral inflow.
    s.nqs(k, r) = s.nqf(k, r);
    for (int j = 1; j <= s.maxnts; ++j) s.t4(j, k, r) = s.t3(j, k, r);
}

// LSS rows: water discharge and the fraction of every class, normalised to
// sum 1; the discharges ascending.
void read_lateral_gradation(RecordReader& rd, SourceTables& tab) {
    const ModelState& s = state();
    const std::string key = "LSS";
    std::vector<double*> targets;
    std::vector<double> row;
    tab.n_lss = read_rows(rd, key, s.nf + 1, [&](int i) {
        if (i > kMaxTableRows)
            fatal(message("ERROR: too many ", key, " records limit number of LSS records to ",
                          kMaxTableRows, " for each river, line:"),
                  rd.lineno());
        targets.assign(1, &tab.lss_q[i - 1]);
        for (int m = 1; m <= s.nf; ++m) targets.push_back(&tab.lss_frac(i, m));
        read_values(rd, targets);
        echo_targets(rd, "f12.4", targets, row);

        double sum = 0.0;
        for (int m = 1; m <= s.nf; ++m) sum += tab.lss_frac(i, m);
        if (!in_band(sum, 0.97f, 1.03f, 97.0, 103.0))
            fatal(message("Incoming sediment fractions do not add up to 100 or 1, record: ", key,
                          ", line: "),
                  rd.lineno());
        for (int m = 1; m <= s.nf; ++m) tab.lss_frac(i, m) /= sum;
        // The split interpolates between rows by discharge.
        if (i > 1 && tab.lss_q[i - 1] < tab.lss_q[i - 2])
            fatal(message("discharges must be given in ascending order, record: ", key,
                          ", line:"),
                  rd.lineno());
        check_values(rd, key, row);
    });
}

// Splits the total load of every row of source k into the classes by the
// LSS table at the row's lateral water discharge.
void split_rows(SedInput& si, const SourceTables& tab, int type, int k, int r) {
    ModelState& s = state();
    for (int j = 1; j <= s.nqs(k, r); ++j) {
        double q = 0.0, qs = 0.0;
        if (type == 2) {
            q = s.st3(j, k, r);
            // No sediment enters with water that leaves the river.
            qs = q > 0.0 ? tab.ls2_a * std::pow(q, tab.ls2_b) : 0.0;
        } else if (type == 3) {
            q = s.st3(j, k, r);
            qs = bc_interp(tab.ls3_qs, tab.ls3_q, q, tab.n_ls3, 2);
        } else {
            q = bc_interp(&s.st3(1, k, r), &s.t3(1, k, r), s.t4(j, k, r), s.nqf(k, r), s.isolve);
            qs = s.st4(j, 1, k, r);
        }
        inflow(q, qs, tab.lss_q, tab.lss_frac.data(), si.lat_frac.data(), s.nf, tab.n_lss,
               kMaxTableRows, 0);
        for (int m = 1; m <= s.nf; ++m) s.st4(j, m, k, r) = si.lat_frac(m);
    }
}

}  // namespace

void read_sed_laterals(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const int r = si.r;
    rd.mandatory("LNS", 1);
    read_items(rd, s.nkqs(r));
    rd.echo("i12", s.nkqs(r));
    if (s.nkqs(r) != s.nkqf(r))
        fatal(message("Sediment lateral incoming number is not the same as the flow lateral "
                      "number, line:"),
              rd.lineno());
    if (s.nkqs(r) > s.nibc_total)
        fatal(message("Too many lateral sediment sources, line:"), rd.lineno());

    SourceTables tab;
    allocate_or_stop("lss_frac", [&] { tab.lss_frac.allocate(kMaxTableRows, s.nf); });
    for (int k = 1; k <= s.nkqs(r); ++k) {
        rd.mandatory("LSL", 3);
        read_items(rd, s.x1qs(k, r), s.x2qs(k, r), s.typeqs(k, r));
        s.x1qs(k, r) *= s.xfactor;
        s.x2qs(k, r) *= s.xfactor;
        if (std::abs(s.x1qs(k, r) - s.x1qf(k, r)) > 1e-10 ||
            std::abs(s.x2qs(k, r) - s.x2qf(k, r)) > 1e-10)
            fatal(message("Sediment lateral incoming location is not the same as the flow: "
                          "record ",
                          "LSL", " line:"),
                  rd.lineno());
        rd.echo("2f12.2,i12", s.x1qs(k, r), s.x2qs(k, r), s.typeqs(k, r));

        const int type = s.typeqs(k, r);
        if (type == 0) {
            s.nqs(k, r) = 0;
        } else if (type == 5) {
            read_class_loads(rd, k, r);
        } else if (type >= 2 && type <= 4) {
            read_total_load(rd, tab, type, k, r);
            read_lateral_gradation(rd, tab);
            split_rows(si, tab, type, k, r);
        } else {
            units().write_list(rd.unit_echo(), "no such lateral inflow input allowed, line =",
                               rd.lineno());
            fatal(message("no such lateral inflow input allowed, line ="), rd.lineno());
        }
    }
}

}  // namespace zephra
