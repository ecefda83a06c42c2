// Pieces shared by the readers of the internal boundary conditions and
// structures: description lines of the echo, coefficient records read into
// `coef` slots, and tables of rows read into the columns of a series.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "flow_input/commchk.hpp"
#include "flow_input/record_reader.hpp"
#include "flow_input/value_check.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/fortran_format.hpp"
#include "support/list_read.hpp"
#include "support/units.hpp"

namespace zephra::flow_rows {

// The values of coef slots first .. first+n-1, in the echo layout of the
// structure records: fixed-point, 12 columns, 2 decimals, all on one line.
inline void echo_slots(const RecordReader& rd, const series_type& bc, int first, int n) {
    rd.echo(std::to_string(n) + "f12.2",
         std::span<const double>(&bc.coef(first), static_cast<std::size_t>(n)));
}

// Reads the n items of the current record into coef slots first ..
// first+n-1 and echoes them.  The item count has been checked.
inline void read_slots(RecordReader& rd, series_type& bc, int first, int n) {
    fio::ListReader lr(rd.data(), fio::RealValues::finite);
    for (int k = 0; k < n; ++k) lr.read(bc.coef(first + k));
    if (lr.status() != 0) rd.fail();
    echo_slots(rd, bc, first, n);
}

// Checks the values of coef slots first .. first+n-1, items 1 to n of the
// current record of key, against their ranges.
inline void check_slots(const RecordReader& rd, std::string_view key, const series_type& bc,
                        int first, int n) {
    check_values(rd, key, std::span<const double>(&bc.coef(first), static_cast<std::size_t>(n)));
}

// The mandatory record key with exactly n items, into slots first ..
// first+n-1, echoed.
inline void read_slot_record(RecordReader& rd, series_type& bc, std::string_view key, int first,
                             int n) {
    rd.mandatory(key, n);
    read_slots(rd, bc, first, n);
}

// Reads the rows of key that follow into xtab, ytab (and ytab2 when ncol is
// 3) of bc, in the order read, echoing each; the first line with another
// key is stepped back.  A row beyond maxnts ends the run with "ERROR: too
// many " key tail.  check(n) is called for each row n once it is read,
// while its line is current, before its echo.  Returns the number of rows.
// When none is found the run ends with the unexpected-record report naming
// key.
template <class RowCheck>
int read_rows(RecordReader& rd, series_type& bc, std::string_view key, int ncol,
              std::string_view tail, RowCheck&& check) {
    int n = 0;
    for (;;) {
        rd.next();
        if (!rd.is(key)) {
            if (n == 0) data_err(key, rd.line(), rd.lineno(), rd.unit_echo());
            rd.step_back();
            return n;
        }
        rd.set_key(key);
        ++n;
        if (n > state().maxnts) {
            err_sub("read_flow", "ERROR: too many " + std::string(key) + std::string(tail), -1, 1,
                    rd.lineno());
        }
        data_err_num(key, ncol, rd.nitems(), 0, rd.line(), rd.lineno(), rd.unit_echo());
        if (ncol == 3) {
            rd.items(bc.xtab(n), bc.ytab(n), bc.ytab2(n));
            check(n);
            rd.echo("3f12.2", bc.xtab(n), bc.ytab(n), bc.ytab2(n));
            check_values(rd, key, {bc.xtab(n), bc.ytab(n), bc.ytab2(n)});
        } else {
            rd.items(bc.xtab(n), bc.ytab(n));
            check(n);
            rd.echo("2f12.2", bc.xtab(n), bc.ytab(n));
            check_values(rd, key, {bc.xtab(n), bc.ytab(n)});
        }
        if (n > 1) check_row_order(rd, key, 1, bc.xtab(n - 1), bc.xtab(n));
    }
}

// The rows of key without a check of their values.
inline int read_rows(RecordReader& rd, series_type& bc, std::string_view key, int ncol,
                     std::string_view tail = " records, increase maxnts, line:") {
    return read_rows(rd, bc, key, ncol, tail, [](int) {});
}

}  // namespace zephra::flow_rows
