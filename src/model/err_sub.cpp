#include "model/err_sub.hpp"

#include <string>

#include "console/console.hpp"
#include "model/run_scratch.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {
// Unit of the error file.  The "FIRST TIME" call marks it started in the
// unit table; until then (and once it is closed) reports go to the screen.
constexpr int kErrorUnit = 3;

// The report the active run owes at its end, kept with the run's state.
struct OwedReport {
    void (*report)() = nullptr;
};
}  // namespace

bool err_file_started() { return units().started(kErrorUnit); }

void set_end_report(void (*report)()) { run_scratch().area<OwedReport>().report = report; }

void write_end_report() {
    // Forgotten first: the report's own lines go through err_sub.
    OwedReport& owed = run_scratch().area<OwedReport>();
    void (*const report)() = owed.report;
    owed.report = nullptr;
    if (report != nullptr) report();
}

void err_file_fatal(std::span<const std::string> lines) {
    if (!err_file_started()) return;
    write_end_report();
    for (const auto& l : lines) units().write_line(kErrorUnit, l);
    units().write_line(kErrorUnit, " ....TERMINATING PROGRAM....");
    units().flush(kErrorUnit);
}

void screen_fatal(std::span<const std::string> lines) {
    for (const auto& l : lines) screen_line(l);
    err_file_fatal(lines);
    units().flush_all();
    terminate_run(1);
}

void err_sub(std::string_view tag, std::string_view text, int severity, int nvalues, double v1,
             double v2) {
    const int err_unit = kErrorUnit;
    if (tag.size() >= 10 && tag.substr(0, 10) == "FIRST TIME") {
        units().mark_started(err_unit);
        units().write_line(err_unit, "Error file");
        units().write_line(err_unit, "==========");
        units().flush(err_unit);
        return;
    }

    std::string report = "ERROR in: ";
    report += tag;
    report += ": ";
    report += text;

    // Before the error file exists every report goes to the screen and ends
    // the run.
    if (!err_file_started()) {
        screen_line(report);
        terminate_run(1);
    }

    const bool fatal = severity == -1;
    if (fatal) write_end_report();
    units().write_line(err_unit, report);
    if (fatal) screen_line(report);

    std::string values;
    if (nvalues == 1)
        values = fio::format("(10x,g14.6)", v1);
    else if (nvalues == 2)
        values = fio::format("(10x,g14.6,', ',g14.6,', ')", v1, v2);
    if (!values.empty()) {
        units().write_line(err_unit, values);
        if (fatal) screen_line(values);
    }
    units().flush(err_unit);
    if (!fatal) return;

    const char* last = " ....TERMINATING PROGRAM....";
    units().write_line(err_unit, last);
    units().flush(err_unit);
    screen_line(last);
    terminate_run(1);
}

}  // namespace zephra
