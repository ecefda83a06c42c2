// File units: the model names its files by unit numbers (1 input, 2 echo,
// 3 errors, 21 to 33 results, ...).  The unit table maps a number to an open
// file.  Input files are read line by line with a step back of one line;
// output files are written line by line.  A write to a unit that nobody
// opened goes to "fort.N" in the working directory, as a Fortran program's
// would.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/fortran_format.hpp"

namespace zephra {

enum class UnitMode {
    read,    // must exist; read only
    write,   // created or truncated; written from the first line
    append,  // created when missing; positioned at its end
};

class UnitTable {
public:
    UnitTable() = default;
    UnitTable(const UnitTable&) = delete;
    UnitTable& operator=(const UnitTable&) = delete;
    ~UnitTable();

    // Opens path on the unit (closing what the unit had).  False when the
    // file cannot be opened; the unit is then closed.
    bool open(int unit, const std::string& path, UnitMode mode);
    bool is_open(int unit) const;
    const std::string& path(int unit) const;  // empty when not open
    void close(int unit);                      // closing a closed unit does nothing
    void close_all();
    void flush_all();

    // Reads the next line (without its line end; a trailing CR is dropped).
    // Returns 0, -1 at the end of the file, 1 when the unit is not open for
    // reading.
    int read_line(int unit, std::string& line);
    // Steps back one line (no effect at the first line).
    void backspace(int unit);
    // An input file is read again from its start; an output file is
    // truncated and written again from its start.
    void rewind(int unit);

    // Writes one record (a line end is added).  A text holding '\n'
    // writes several records.
    void write_line(int unit, std::string_view text);
    // Writes the records of a Fortran format with its items (built in a
    // buffer kept from record to record).
    void write_items(int unit, std::string_view fmt, std::span<const fio::FItem> items);
    template <class... A>
    void write(int unit, std::string_view fmt, const A&... a) {
        fio::detail::with_items([&](std::span<const fio::FItem> items) { write_items(unit, fmt, items); }, a...);
    }
    // List-directed write (write(unit,*) ...).
    template <class... A>
    void write_list(int unit, const A&... a) {
        write_line(unit, fio::list_write(a...));
    }
    void flush(int unit);
    // Result files: the unit's lines reach its file once the flush interval
    // (a second of wall clock) has passed, at the next flush_soon or
    // flush_due, rather than at once, so a run that writes results at every
    // step makes a few large writes a second, not one per file and step.
    // The time loop calls flush_due at every step; closing a unit flushes
    // it.
    void flush_soon(int unit);
    void flush_due();
    // The flush interval in seconds (1 unless set).
    void set_flush_interval(double seconds) { flush_interval_ = std::chrono::duration<double>(seconds); }
    // Flushes the unit and tells whether a write to it has failed.
    bool write_failed(int unit);

    // A mark that the file of an open unit has been started (the error
    // file's header written); it goes when the unit is closed or reopened.
    void mark_started(int unit);
    bool started(int unit) const;

private:
    struct Unit {
        std::string path;
        UnitMode mode = UnitMode::read;
        std::FILE* out = nullptr;           // output units
        std::vector<std::string> lines;     // input units: the whole file
        std::size_t pos = 0;                // next line to read
        bool started = false;               // see mark_started
        bool pending = false;               // see flush_soon
        std::unique_ptr<char[]> buffer;     // output units: the stream's buffer
    };
    Unit* find(int unit);
    const Unit* find(int unit) const;
    std::FILE* for_writing(int unit);
    std::map<int, Unit> units_;
    bool any_pending_ = false;
    std::chrono::steady_clock::time_point pending_since_{};
    std::chrono::duration<double> flush_interval_{1.0};
};

// The one unit table of the run.
UnitTable& units();

}  // namespace zephra
