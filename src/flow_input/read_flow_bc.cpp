// River-end conditions, lateral inflows and the river name of one river:
// the UFB and DFB groups, the LNF group with its LFL and LFD rows, and NAM.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "flow_input/commchk.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "flow_input/value_check.hpp"
#include "model/cal_functions.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "model/power_law_slots.hpp"
#include "model/reservoir_slots.hpp"
#include "model/weir_slots.hpp"
#include "support/fortran_format.hpp"
#include "support/list_read.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr std::size_t kMessageLen = 500;

// Fatal report of the flow reader with the line number as its value.
[[noreturn]] void fatal(std::string_view text, int lineno) {
    err_sub("read_flow", text, -1, 1, static_cast<double>(lineno));
    terminate_run(1);  // not reached: a fatal report ends the run
}

// A message built from parts is handed over in a 500-character text.
std::string message_text(std::string text) {
    text.resize(std::max(text.size(), kMessageLen), ' ');
    return text;
}

// A condition the reader does not offer: one console line, then the end.
// The error file gets the line with the river, record and line number.
[[noreturn]] void stop_not_available(const RecordReader& rd, int r, std::string_view text) {
    screen_line(" " + std::string(text));
    const std::string where =
        fio::format("(a,a,a,i0,a,a,a,i0)", "ERROR in: read_flow: ", text, " river ", r,
                    ", record ", rd.record_key(), ", line ", rd.lineno());
    err_file_fatal(std::span<const std::string>(&where, 1));
    units().flush_all();
    terminate_run(1);
}

// Checks the current line's key, item count and read status.
void check_record(const RecordReader& rd, std::string_view key, int nexp, int ios) {
    data_err_num(key, nexp, rd.nitems(), ios, rd.line(), rd.lineno(), rd.unit_echo());
}

// Junction record (U00 or D00): the numbers of the joined rivers, as many as
// the line holds, fewer than nriv, each a river of the input with the sign
// of its way through the junction.
void read_junction(RecordReader& rd, series_type& bc, std::string_view key,
                   std::string_view too_many) {
    rd.mandatory(key);
    const int n = rd.nitems();
    const int nriv = state().nriv;
    bc.npts = n;
    if (n >= nriv) fatal(too_many, rd.lineno());

    fio::ListReader items(rd.data(), fio::RealValues::finite);
    for (int i = 1; i <= n; ++i) items.read(bc.jriv(i));
    if (items.status() != 0) rd.fail();
    // The sign tells how a river meets the junction (flowing in or out);
    // the number must be a river of the input.
    for (int i = 1; i <= n; ++i) {
        const int v = bc.jriv(i);
        if (v == 0 || std::abs(v) > nriv) {
            fatal(fio::format("('junction river number ',i0,' outside 1 to ',i0,' in record ',a,"
                              "', line: ')",
                              v, nriv, key),
                  rd.lineno());
        }
    }

    // Two numbers per line; further numbers on lines of their own, aligned
    // under the first two.
    std::vector<fio::FItem> values{rd.lineno(), rd.record_key()};
    for (int i = 1; i <= n; ++i) values.emplace_back(bc.jriv(i));
    units().write_line(rd.unit_echo(),
                       fio::format("(i7,3x,a3,2x,2i12.2:/(15x,2i12.2))", values));
}

// Upstream series rows (U01 or U02): time and value, times never decreasing.
void read_upstream_rows(RecordReader& rd, series_type& bc, std::string_view key) {
    const int maxnts = state().maxnts;
    int n = 0;
    for (;;) {
        rd.next();
        if (!rd.is(key)) break;
        rd.set_key(key);
        check_record(rd, key, 2, 0);
        ++n;
        if (n > maxnts)
            fatal(message_text("too many " + std::string(key) + " records, line: "), rd.lineno());
        rd.items(bc.xtab(n), bc.ytab(n));
        if (n > 1 && bc.xtab(n - 1) > bc.xtab(n))
            fatal("please input time in ascending order in upstream b.c., line: ", rd.lineno());
        rd.echo("2f12.2", bc.xtab(n), bc.ytab(n));
        check_values(rd, key, {bc.xtab(n), bc.ytab(n)});
    }
    if (n == 0) data_err(rd.record_key(), rd.line(), rd.lineno(), rd.unit_echo());
    rd.step_back();
    bc.npts = n;
}

// One downstream row of m values (2, 3 or 5) into the columns of bc at the
// next count n; the first column strictly increasing.
void read_downstream_row(RecordReader& rd, series_type& bc, int& n, int m) {
    const std::string key(rd.record_key());
    rd.set_key(key);
    ++n;
    if (n > state().maxnts) fatal(message_text("too many records: " + key), rd.lineno());
    int ios = 0;
    switch (m) {
        case 2: ios = rd.try_items(bc.xtab(n), bc.ytab(n)); break;
        case 3: ios = rd.try_items(bc.xtab(n), bc.ytab(n), bc.ytab2(n)); break;
        default: ios = rd.try_items(bc.xtab(n), bc.ytab(n), bc.ytab2(n), bc.ytab3(n), bc.ytab4(n));
    }
    check_record(rd, key, m, ios);
    if (n > 1 && bc.xtab(n - 1) >= bc.xtab(n))
        fatal("please input time in ascending order, line:", rd.lineno());

    std::vector<double> values{bc.xtab(n), bc.ytab(n)};
    if (m >= 3) values.push_back(bc.ytab2(n));
    if (m >= 5) {
        values.push_back(bc.ytab3(n));
        values.push_back(bc.ytab4(n));
    }
    rd.echo("5f15.5", values);
    check_values(rd, key, values);
    // A rating's stage must not fall as its discharge rises.
    if (n > 1) check_row_order(rd, key, 2, bc.ytab(n - 1), bc.ytab(n));
}

// Three values of a record read under whatever key the line carries (the
// weir, the power law, the reservoir-operation constants) into coef 1 to 3.
void read_three_coefs(RecordReader& rd, series_type& bc) {
    static_assert(weir_slot::crest == 1 && weir_slot::length == 3 &&
                  power_law_slot::multiplier == 1 && power_law_slot::constant == 3 &&
                  reservoir_slot::rate == 1 && reservoir_slot::third == 3);
    rd.next();
    const std::string key(rd.record_key());
    rd.set_key(key);
    check_record(rd, key, 3, 0);
    rd.items(bc.coef(1), bc.coef(2), bc.coef(3));
    rd.echo("3e12.5", bc.coef(1), bc.coef(2), bc.coef(3));
}

// Hours from 00:00 of the simulation's start day to 00:00 of a date.
double hours_from_start(int month, int day, int year) {
    return 24.0 * static_cast<double>(julday(month, day, year) - state().start_julday);
}

// The first three characters of a text, blank padded.
std::string first3(std::string_view s) {
    std::string t(s.substr(0, std::min<std::size_t>(3, s.size())));
    t.resize(3, ' ');
    return t;
}

// A forecast row (DLC) of a reservoir operation: month/day/year, a period
// word and three reals.  Only the period MAR-JUN with a forecast value of at
// least 0 is kept; the count n then includes it.
void read_forecast_row(RecordReader& rd, int r, series_type& bc, int& n) {
    const std::string key = "DLC";
    rd.set_key(key);
    ++n;
    if (n > state().maxnts) fatal(message_text("too many records: " + key), rd.lineno());

    // A dropped row leaves the table as it was.
    const double kept[4] = {bc.xtab(n), bc.ytab(n), bc.ytab2(n), bc.ytab3(n)};
    auto drop = [&] {
        bc.xtab(n) = kept[0];
        bc.ytab(n) = kept[1];
        bc.ytab2(n) = kept[2];
        bc.ytab3(n) = kept[3];
        --n;
    };

    // The date month/day/year: each part is read after the "/" before it.
    int month = 0, day = 0, year = 0;
    std::string word;
    std::string_view text = rd.data();
    int ios = fio::list_read_finite(text, month);
    auto after_slash = [](std::string_view t) {
        const std::size_t k = t.find('/');
        return k == std::string_view::npos ? t : t.substr(k + 1);
    };
    text = after_slash(text);
    const int ios_day = fio::list_read_finite(text, day);
    text = after_slash(text);
    const int ios_rest = fio::list_read_finite(text, year, word, bc.ytab(n), bc.ytab2(n), bc.ytab3(n));
    if (ios == 0) ios = ios_day;
    if (ios == 0) ios = ios_rest;

    if (bc.ytab3(n) < 0.0) {
        drop();
        return;
    }
    bc.xtab(n) = hours_from_start(month, day, year);
    if (bc.xtab(n) < 0.0)
        fatal(message_text(
                  "researvoir prediction date should be later than your model starting day " + key),
              rd.lineno());

    const std::string from = first3(word);
    if (from == "MAR") {
        bc.ytab(n) = hours_from_start(3, 1, year);
        const std::size_t dash = word.find('-');
        const std::string to =
            dash == std::string::npos ? first3(word) : first3(std::string_view(word).substr(dash + 1));
        if (to == "JUN") {
            bc.ytab2(n) = hours_from_start(7, 1, year) - 24.0;
        } else if (to == "MAR" || to == "APR" || to == "MAY" || to == "JUL") {
            drop();
            return;
        } else {
            stop_not_available(rd, r, "d/s b.c. not available. exiting...");
        }
    } else if (from == "APR" || from == "MAY" || from == "JUN" || from == "JUL") {
        drop();
        return;
    } else {
        stop_not_available(rd, r, "d/s b.c. not available. exiting...");
    }

    check_record(rd, key, 5, ios);
    std::string word10 = word.substr(0, std::min<std::size_t>(10, word.size()));
    word10.resize(10, ' ');
    rd.echo("i2,'/',i2,'/',i4,2x,a10,2x,f15.5", month, day, year, word10, bc.ytab2(n));
}

}  // namespace

int read_upstream_bc(RecordReader& rd, int r) {
    ModelState& s = state();
    series_type& bc = s.us_bc(r);

    rd.mandatory("UFB", 1);
    int line = rd.lineno();
    rd.items(bc.bc_type);
    rd.echo("i12.2", bc.bc_type);

    switch (bc.bc_type) {
        case bc_code::junction:
            rd.describe("Upstream boundary: Junction");
            read_junction(rd, bc, "U00", "too many junctions input, line: ");
            line = rd.lineno();
            break;
        case bc_code::stage:
            rd.describe("Upstream boundary: fixed depth");
            read_upstream_rows(rd, bc, "U01");
            break;
        case bc_code::flow:
            rd.describe("Upstream boundary: fixed flow rate");
            read_upstream_rows(rd, bc, "U02");
            break;
        default:
            stop_not_available(rd, r, "u/s b.c. not available. exiting...");
    }
    if (bc.npts > s.maxnts)
        fatal("Error in reading number of , increase MAXNTS, line: ", rd.lineno());
    return line;
}

int read_downstream_bc(RecordReader& rd, int r) {
    ModelState& s = state();
    series_type& bc = s.ds_bc(r);

    rd.mandatory("DFB", 1);
    int line = rd.lineno();
    rd.items(bc.bc_type);
    rd.echo("i12.2", bc.bc_type);

    switch (bc.bc_type) {
        case bc_code::junction:
            rd.describe("Downstream boundary: Junction");
            read_junction(rd, bc, "D00", "too many junction river at downstream, line: ");
            line = rd.lineno();
            break;
        case bc_code::stage:
        case bc_code::flow:
        case bc_code::rating_table: {
            static constexpr std::string_view sentences[] = {
                "Downstream boundary: fixed depth", "Downstream boundary: fixed flow rate",
                "Downstream boundary: rating curve table"};
            rd.describe(sentences[bc.bc_type - 1]);
            const std::string key = "D0" + std::to_string(bc.bc_type);
            int n = 0;
            for (;;) {
                rd.next();
                if (!rd.is(key)) break;
                read_downstream_row(rd, bc, n, 2);
            }
            if (n == 0) data_err(rd.record_key(), rd.line(), rd.lineno(), rd.unit_echo());
            rd.step_back();
            bc.npts = n;
            break;
        }
        case bc_code::weir:
        case bc_code::power_law:
            read_three_coefs(rd, bc);
            bc.npts = rd.nitems();
            // The steady solvers find the head on the weir from q / (C L).
            if (bc.bc_type == bc_code::weir &&
                !(bc.coef(weir_slot::coefficient) * bc.coef(weir_slot::length) > 0.0))
                fatal("downstream weir coefficient times crest length (D04 items 2 and 3) must "
                      "be positive, line: ",
                      rd.lineno());
            // The unsteady solvers (methods 2 to 4) raise the head to the
            // power 1 / exponent; a steady run takes exponent 0 as a fixed
            // stage.
            if (bc.bc_type == bc_code::power_law && bc.coef(power_law_slot::exponent) == 0.0 && s.isolve >= 2 && s.isolve <= 4)
                fatal("power-law exponent (D09 item 2) must not be 0 in an unsteady run, line: ",
                      rd.lineno());
            // The stage is coef 1 * q ** exponent + coef 3 (and the unsteady
            // solvers take the head to the power 1 / exponent): beyond 50 the
            // power overflows for flows or heads above 1e6.
            if (bc.bc_type == 9 &&
                (std::abs(bc.coef(2)) > 50.0 ||
                 (s.isolve >= 2 && s.isolve <= 4 && std::abs(1.0 / bc.coef(2)) > 50.0)))
                fatal("power-law exponent (D09 item 2) too large or too small: the power "
                      "overflows, line: ",
                      rd.lineno());
            if (bc.bc_type == 9 && (std::abs(bc.coef(1)) > 1e15 || std::abs(bc.coef(3)) > 1e15))
                fatal("power-law coefficient (D09 item 1 or 3) beyond +-1e15, line: ",
                      rd.lineno());
            check_values(rd, bc.bc_type == bc_code::weir ? "D04" : "D09",
                         {bc.coef(1), bc.coef(2), bc.coef(3)});
            break;
        case bc_code::controlled_outlet: {
            rd.describe("Downstream boundary: controlled outlet with maximum rating curve");
            series_type& rating = s.ds_bc2(r);
            int nrelease = 0, nrating = 0;
            for (;;) {
                rd.next();
                if (rd.is("D02"))
                    read_downstream_row(rd, bc, nrelease, 2);
                else if (rd.is("D03"))
                    read_downstream_row(rd, rating, nrating, 2);
                else
                    break;
            }
            if (nrelease == 0) data_err("D02", rd.line(), rd.lineno(), rd.unit_echo());
            rd.step_back();
            bc.npts = nrelease;
            rating.npts = nrating;
            break;
        }
        case bc_code::reservoir: {
            rd.describe("Downstream boundary: min and max wse and flow rate with maximum rating curve");
            read_three_coefs(rd, bc);
            check_values(rd, "D12", {bc.coef(1), bc.coef(2), bc.coef(3)});
            series_type& rating = s.ds_bc2(r);
            series_type& forecast = s.ds_bc3(r);
            int nrule = 0, nrating = 0, nforecast = 0;
            for (;;) {
                rd.next();
                if (rd.is("DLA"))
                    read_downstream_row(rd, bc, nrule, 5);
                else if (rd.is("DLB"))
                    read_downstream_row(rd, rating, nrating, 3);
                else if (rd.is("DLC"))
                    read_forecast_row(rd, r, forecast, nforecast);
                else
                    break;
            }
            if (nrule == 0) data_err("DLA", rd.line(), rd.lineno(), rd.unit_echo());
            rd.step_back();
            bc.npts = nrule;
            rating.npts = nrating;
            forecast.npts = nforecast;
            break;
        }
        default:
            stop_not_available(rd, r, "d/s b.c. not available. exiting...");
    }
    if (bc.npts > s.maxnts)
        fatal("Error in reading dowream b.c., increase MAXNTS, line:", rd.lineno());
    return line;
}

void read_laterals(RecordReader& rd, int r) {
    ModelState& s = state();

    rd.mandatory("LNF", 1);
    rd.items(s.nkqf(r));
    rd.echo("i12", s.nkqf(r));
    const int count = s.nkqf(r);
    if (count > s.nibc_total) fatal("too many non-point source flows, line: ", rd.lineno());

    for (int k = 1; k <= count; ++k) {
        rd.mandatory("LFL", 2);
        rd.items(s.x1qf(k, r), s.x2qf(k, r));
        s.x1qf(k, r) *= s.xfactor;
        s.x2qf(k, r) *= s.xfactor;
        rd.echo("2f12.2", s.x1qf(k, r), s.x2qf(k, r));

        int n = 0;
        for (;;) {
            rd.next();
            if (!rd.is("LFD")) break;
            rd.set_key("LFD");
            check_record(rd, "LFD", 2, 0);
            ++n;
            if (n > s.maxnts)
                fatal("too many LFD records, increase maxnts, line: ", rd.lineno());
            rd.items(s.t3(n, k, r), s.st3(n, k, r));
            if (n > 1 && s.t3(n - 1, k, r) > s.t3(n, k, r)) {
                fatal(message_text(fio::format(
                          "(a,i0)",
                          " please input time in ascending order in lateral inflow, lateral "
                          "number: ",
                          k)),
                      rd.lineno());
            }
            rd.echo("i12,2f12.2", n, s.t3(n, k, r), s.st3(n, k, r));
        }
        if (n == 0) data_err("LFD", rd.line(), rd.lineno(), rd.unit_echo());
        rd.step_back();
        s.nqf(k, r) = n;
    }
}

void read_river_name(RecordReader& rd, int r) {
    ModelState& s = state();
    std::string& name = s.riverName(r);
    name.assign(text_len_riverName, ' ');

    rd.next();
    if (!rd.is("NAM")) {
        rd.step_back();
        return;
    }
    rd.set_key("NAM");

    int number = 0;
    const int ios = fio::list_read_finite(rd.data(), number);

    // The data with leading blanks removed, at most 80 characters.
    std::string_view text = rd.data();
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    text = text.substr(0, std::min<std::size_t>(text.size(), text_len_riverName));

    if (ios != 0 || number != r) rd.fail();

    // The name is what follows the first word and the blanks after it.
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        text = {};
    } else {
        text.remove_prefix(blank);
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    }
    name.replace(0, text.size(), text);

    units().write_line(rd.unit_echo(),
                       fio::format("(i7,3x,a3,i2,3x,a80)", rd.lineno(), rd.record_key(), number,
                                   name));
}

}  // namespace zephra
