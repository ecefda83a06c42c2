// temperature.txt: the TMP records (model time in hours, temperature), in
// increasing time, echoed to temp_out.txt, then END or the end of the file.
#include <new>
#include <string>

#include "support/fortran_format.hpp"
#include "support/list_read.hpp"
#include "support/value_ranges.hpp"
#include "veg_main.hpp"

namespace kavu {

void read_temp(int unit_in, int unit_echo, int /*debug*/) {
    VegLibrary& L = lib();
    std::string line(500, ' ');
    int lineno = 0;
    int nitems = 0;

    // Counting pass: the TMP lines up to END or the end of the file.
    int n = 0;
    for (;;) {
        commchk(line, lineno, nitems, unit_in, unit_echo);
        if (line.compare(0, 3, "END") == 0) break;
        if (line.compare(0, 3, "TMP") == 0) ++n;
    }
    L.units.rewind(unit_in);

    L.n_temp = n;
    try {
        L.temp_time.assign(static_cast<std::size_t>(n), 0.0);
        L.temp_value.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        err_sub("read_temp", "ERROR allocating memory for time,temp");
    }

    lineno = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        commchk(line, lineno, nitems, unit_in, unit_echo);
        const int ios = zephra::fio::list_read_finite(data_part(line), L.temp_time[i],
                                                      L.temp_value[i]);
        data_err_num("TMP", 2, nitems, ios, line, lineno, unit_echo);
        L.units.write_line(unit_echo, zephra::fio::format("(a3,2x,f10.2,f10.2)", "TMP",
                                                          L.temp_time[i], L.temp_value[i]));
        // The degree days are interpolated in time: the times must increase.
        if (i > 0 && !(L.temp_time[i] > L.temp_time[i - 1]))
            err_sub("read_temp", "TMP times must increase, line " + std::to_string(lineno));
        const double values[] = {L.temp_time[i], L.temp_value[i]};
        const std::string problem = zephra::range_problem(zephra::InputFile::temperature, "TMP",
                                                          values, L.si_units);
        if (!problem.empty()) data_err_value("read_temp", "TMP", problem, line, lineno, unit_echo);
    }
    // The rows end at END or at the end of the file: a line of another key
    // (a file cut off in the middle of a line) would be lost unseen.
    commchk(line, lineno, nitems, unit_in, unit_echo);
    data_err_num("END", 0, nitems, 0, line, lineno, unit_echo);
    L.units.flush(unit_echo);
}

}  // namespace kavu
