// The record groups of the sediment input, called by read_sed in the fixed
// record order, the work storage they share and the reading steps common
// to all of them.
#pragma once

#include <array>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flow_input/commchk.hpp"
#include "flow_input/read_help.hpp"
#include "flow_input/record_reader.hpp"
#include "flow_input/value_check.hpp"
#include "model/allocate_arrays.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"
#include "support/fortran_format.hpp"
#include "support/list_read.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra {

// Work storage of one read of the sediment records, shared by the groups.
struct SedInput {
    // The river being read: its number, first and last section slot.
    int r = 0;
    int first = 0;
    int last = 0;
    bool l_station_first = false;

    // Location xt of every section slot.
    FArray<double, 1> xt;
    // Values of a distributed-parameter group per section (read_help).
    FArray<double, 2> xyz;   // (nxc, 60)
    // Initial bed: section numbers or locations of the gradation entries,
    // and the gradation of each entry for the layer being read.
    FArray<int, 1> itsta;    // (nxc)
    FArray<double, 1> bgsta; // (nxc)
    FArray<double, 2> ptmp;  // (nxc, nf)
    // Class loads of one split row.
    FArray<double, 1> lat_frac;  // (nf)
    // Upstream gradation rows of every river, moved into qic and pised
    // after the last river's upstream records.
    FArray<double, 2> qicTmp;    // (100, nriv)
    FArray<double, 3> pisedTmp;  // (100, nf, nriv)
    // Temperature rows of every river, moved into ttin and temp after the
    // last river's rows.
    FArray<double, 2> ttinTmp;  // (maxnts, nriv)
    FArray<double, 2> tempTmp;  // (maxnts, nriv)
    // The latest DST record; it carries over from one record to the next.
    dredge_record dredge_work;
    // Settling option of the latest CF0 record, -99 after CF1.
    int fvform = 0;
};

namespace sed_input {

inline constexpr std::string_view kTag = "read_sed";

// Most rows of a gradation table (USS, LSS) and of an LS3 table.
inline constexpr int kMaxTableRows = 100;

// Most dredging times of one DST record (the room of dredge_record).
inline constexpr int kMaxDredgeTimes = 50;

// Values on one echo line; more continue on the next, in the same columns.
inline constexpr int kEchoPerLine = 50;

// A message of the reader, composed as list output (a leading blank, the
// pieces joined, numbers in their list layout), in a 500-character text.
template <class... A>
std::string message(const A&... a) {
    std::string text = fio::list_write(a...);
    if (text.size() < kLineLen) text.resize(kLineLen, ' ');
    return text;
}

// Fatal report of the reader with the line number as its value.
[[noreturn]] inline void fatal(const std::string& text, int lineno) {
    err_sub(kTag, text, -1, 1, static_cast<double>(lineno));
    terminate_run(1);  // not reached: a fatal report ends the run
}

// Runs one allocation; a failure ends the run, naming the array.
template <class F>
void allocate_or_stop(std::string_view name, F&& body) {
    zephra::allocate_or_stop(kTag, std::string(name) + " array", std::forward<F>(body));
}

// Checks the key and item count of the current line against key and nexp.
inline void check_record(const RecordReader& rd, std::string_view key, int nexp) {
    data_err_num(key, nexp, rd.nitems(), 0, rd.line(), rd.lineno(), rd.unit_echo());
}

// Reads the items of the current record; an unreadable item ends the run
// with the "Could not read line" report.
template <class... A>
void read_items(RecordReader& rd, A&&... a) {
    const int ios = rd.try_items(std::forward<A>(a)...);
    data_err_num(rd.key(), rd.nitems(), rd.nitems(), ios, rd.line(), rd.lineno(),
                 rd.unit_echo());
}

// Reads the items of the current record into the values one after the
// other; an unreadable item ends the run as above.
inline void read_values(RecordReader& rd, std::span<double* const> targets) {
    fio::ListReader in(rd.data(), fio::RealValues::finite);
    for (double* t : targets) in.read(*t);
    data_err_num(rd.key(), rd.nitems(), rd.nitems(), in.status(), rd.line(), rd.lineno(),
                 rd.unit_echo());
}

// Echo of a record with a row of values by the descriptor desc (such as
// "f12.4"), kEchoPerLine on the record's line and as many on each further
// line, under the first value.
inline void echo_row(const RecordReader& rd, std::string_view desc,
                     std::span<const double> values) {
    const std::string n = std::to_string(kEchoPerLine);
    const std::string d(desc);
    rd.echo(n + d + ":/(15x," + n + d + ")", values);
}

// The values just read into targets, echoed as a row by echo_row; row is
// the caller's scratch, reused from one record to the next.
inline void echo_targets(const RecordReader& rd, std::string_view desc,
                         std::span<double* const> targets, std::vector<double>& row) {
    row.clear();
    for (const double* t : targets) row.push_back(*t);
    echo_row(rd, desc, row);
}

// Reads the rows of key that follow, at least one.  For each row n (from
// 1) first(n) runs, the item count is checked against nexp, then row(n)
// reads and checks the row while its line is current.  The first line with
// another key is stepped back over.  Returns the number of rows.
template <class First, class Row>
int read_rows(RecordReader& rd, const std::string& key, int nexp, First&& first, Row&& row) {
    int n = 0;
    for (;;) {
        rd.next();
        if (!rd.is(key)) break;
        rd.set_key(key);
        ++n;
        first(n);
        check_record(rd, key, nexp);
        row(n);
    }
    if (n == 0) data_err(key, rd.line(), rd.lineno(), rd.unit_echo());
    rd.step_back();
    return n;
}

// The rows of key as above, the item count checked first.
template <class Row>
int read_rows(RecordReader& rd, const std::string& key, int nexp, Row&& row) {
    return read_rows(rd, key, nexp, [](int) {}, std::forward<Row>(row));
}

// Echo of a record without values: the line number and the key.
inline void echo_key(const RecordReader& rd) {
    units().write(rd.unit_echo(), "(i7,3x,a)", rd.lineno(), rd.record_key());
}

// Sums of fraction rows given as fractions or as percentages: inside the
// band around 1 (bounds held in single precision) or the one around 100,
// both bounds excluded.
inline bool in_band(double sum, float lo1, float hi1, double lo100, double hi100) {
    return (sum > double{lo1} && sum < double{hi1}) || (sum > lo100 && sum < hi100);
}

// The per-section group of key for the sections of river si.r, into
// si.xyz: m values per section, or with m 0 as many as the records give,
// each value record checked against the ranges of its items.  Returns the
// count read; sources, when given, receives where each row came from.
inline int read_group(RecordReader& rd, SedInput& si, const std::string& key, int m,
                      HelpSources* sources = nullptr) {
    const ModelState& s = state();
    rd.set_key(key);
    read_help(rd, key, si.xyz, si.xt, s.xfactor, si.first, si.last, s.nxc, s.nsta(si.r), m,
              sources, InputFile::main);
    return m;
}

// Volume of solids per second of one ton per day.
inline double ton_to_volume() {
    const ModelState& s = state();
    return s.ton_rate / (s.sg * s.gamma_w);
}

// Default coefficients 1 to 3 of the transport equation named by ised
// (upper case, blank-padded or not).
std::array<double, 3> equation_defaults(std::string_view ised);

}  // namespace sed_input

// General records: YST, YSP, YFP and the YSG size classes.
void read_sed_general(RecordReader& rd);

// Upstream sediment boundary of river si.r: USB, US0 to US5, USS rows.
void read_sed_upstream(RecordReader& rd, SedInput& si);
// After the last river's upstream records: the gradation tables qic and
// pised from the work tables.
void store_upstream_gradations(SedInput& si);

// Upstream dissolved substances of river si.r: UTB, UT0 or UT5 rows.
void read_dissolved_upstream(RecordReader& rd, SedInput& si);

// Lateral sediment sources of river si.r: LNS, then LSL with LS2 or the
// LS3, LS4 or LS5 rows and the LSS rows of each source.
void read_sed_laterals(RecordReader& rd, SedInput& si);

// Initial bed: thickness and gradation defaults before the first river,
// then per river the BTT group, BP0, BP1 or BP2, and the BPL records.
void set_bed_defaults();
void read_initial_bed(RecordReader& rd, SedInput& si);

// Water temperature rows (TMP) of river si.r; after the last river, the
// tables ttin and temp from the work tables.
void read_temperatures(RecordReader& rd, SedInput& si);
void store_temperatures(SedInput& si);

// The section of river si.r nearest to location x (the first of equally
// near ones), or 0 when none lies within the river's length of x.
int nearest_section(const SedInput& si, double x);

// Channel adjustment of river si.r: the FI group, DST rows, SMN.
void read_adjustment_limits(RecordReader& rd, SedInput& si);
void read_dredging(RecordReader& rd, SedInput& si);
void read_minimization(RecordReader& rd, SedInput& si);

// Transport equation and active layer of river si.r: SEQ, SE1, SBS and SB1,
// KWD and SR1.
void read_transport_equation(RecordReader& rd, SedInput& si);

// Adaptation, repose and diffusion of river si.r: the SA group.
void read_adaptation(RecordReader& rd, SedInput& si);

// Cohesive sediment of river si.r: fixed values without fine classes, else
// the CSD and CER groups, CF0 or CF1, CSC and the CDI group.
void read_cohesive(RecordReader& rd, SedInput& si);

// Bedrock of river si.r: RST with its RSP rows, the RSH and RPL groups.
void read_bedrock(RecordReader& rd, SedInput& si);

}  // namespace zephra
