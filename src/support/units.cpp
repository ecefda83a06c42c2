/*
 * Keeps the run's numbered units in a std::map, each entry owning either the whole text of an
 * input file, read into memory at open and served from a line position, or an output FILE* with a
 * 16384-byte buffer of its own. Writes reach a unit's stream through for_writing, which can open
 * fort.N on the way. flush_soon marks units and starts one shared timer that flush_due checks
 * before flushing the marked units. A unit's stream must be closed before its entry goes, because
 * the entry owns the stream's buffer.
 */
#include "support/units.hpp"

#include <fstream>

namespace zephra {

namespace {
constexpr std::size_t kBufferBytes = std::size_t{16} << 10;  // output units' stream buffers
}  // namespace

// A function-local static, built at the first call; its destructor closes every unit still open
// when the program ends normally.
UnitTable& units() {
    static UnitTable table;
    return table;
}

UnitTable::~UnitTable() { close_all(); }

UnitTable::Unit* UnitTable::find(int unit) {
    auto it = units_.find(unit);
    return it == units_.end() ? nullptr : &it->second;
}

const UnitTable::Unit* UnitTable::find(int unit) const {
    auto it = units_.find(unit);
    return it == units_.end() ? nullptr : &it->second;
}

bool UnitTable::open(int unit, const std::string& path, UnitMode mode) {
    // Closing first means a failed open leaves the unit closed rather than on its old file; the
    // new Unit enters the map only on success, at the end.
    close(unit);
    Unit u;
    u.path = path;
    u.mode = mode;
    if (mode == UnitMode::read) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            u.lines.push_back(std::move(line));
        }
        // getline ends at the end of the file with failbit and eofbit; only badbit marks a read
        // error, and that fails the open.
        if (in.bad()) return false;
    } else {
        u.out = std::fopen(path.c_str(), mode == UnitMode::write ? "w" : "a");
        if (!u.out) return false;
        // A larger buffer than the system's block: fewer, larger writes.
        u.buffer.reset(new char[kBufferBytes]);
        // setvbuf must come before any output on the stream; the buffer lives in the Unit's
        // unique_ptr, whose move into the map keeps its address, so the stream's buffer stays
        // valid while the unit is open.
        std::setvbuf(u.out, u.buffer.get(), _IOFBF, kBufferBytes);
    }
    units_.emplace(unit, std::move(u));
    return true;
}

bool UnitTable::is_open(int unit) const { return find(unit) != nullptr; }

const std::string& UnitTable::path(int unit) const {
    static const std::string none;
    const Unit* u = find(unit);
    return u ? u->path : none;
}

void UnitTable::close(int unit) {
    Unit* u = find(unit);
    if (!u) return;
    // fclose before erase: erasing frees the buffer the stream still flushes into.
    if (u->out) std::fclose(u->out);
    units_.erase(unit);
}

void UnitTable::mark_started(int unit) {
    if (Unit* u = find(unit)) u->started = true;
}

bool UnitTable::started(int unit) const {
    const Unit* u = find(unit);
    return u && u->started;
}

void UnitTable::close_all() {
    for (auto& [n, u] : units_)
        if (u.out) std::fclose(u.out);
    units_.clear();
}

void UnitTable::flush_all() {
    for (auto& [n, u] : units_)
        if (u.out) std::fflush(u.out);
}

int UnitTable::read_line(int unit, std::string& line) {
    Unit* u = find(unit);
    if (!u || u->mode != UnitMode::read) return 1;
    // With 3 lines, the fourth read returns -1 and sets pos to 4; later reads return -1 and leave
    // it at 4, and after two backspaces the next read gives the last line again.
    if (u->pos >= u->lines.size()) {
        // Like a Fortran read at the end: the position moves past the end,
        // so a step back returns to the last line.
        if (u->pos == u->lines.size()) ++u->pos;
        return -1;
    }
    line = u->lines[u->pos++];
    return 0;
}

void UnitTable::backspace(int unit) {
    Unit* u = find(unit);
    if (u && u->mode == UnitMode::read && u->pos > 0) --u->pos;
}

void UnitTable::rewind(int unit) {
    Unit* u = find(unit);
    if (!u) return;
    if (u->mode == UnitMode::read) {
        u->pos = 0;
    } else {
        // "w" truncates append units too; when freopen fails it has already given up the old
        // stream, so the entry and its buffer are dropped and the unit is closed.
        std::FILE* f = std::freopen(u->path.c_str(), "w", u->out);
        u->out = f;
        if (!f) units_.erase(unit);
        else if (u->buffer) std::setvbuf(f, u->buffer.get(), _IOFBF, kBufferBytes);
    }
}

std::FILE* UnitTable::for_writing(int unit) {
    Unit* u = find(unit);
    if (u && u->out) return u->out;
    // A unit open for reading keeps its input: the text goes to standard
    // error instead.
    if (u) return stderr;
    // Nobody opened this unit for writing: Fortran writes to fort.N.
    if (open(unit, "fort." + std::to_string(unit), UnitMode::write)) return find(unit)->out;
    // Nowhere to write: keep the text on standard error rather than lose it.
    return stderr;
}

void UnitTable::write_line(int unit, std::string_view text) {
    std::FILE* f = for_writing(unit);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
}

void UnitTable::write_items(int unit, std::string_view fmt, std::span<const fio::FItem> items) {
    thread_local std::string line;
    line.clear();
    fio::format_append(line, fmt, items);
    write_line(unit, line);
}

bool UnitTable::write_failed(int unit) {
    Unit* u = find(unit);
    if (!u || !u->out) return false;
    // Flushing first lets a failed write of buffered text show in the error indicator; closed
    // units and input units give false.
    return std::fflush(u->out) != 0 || std::ferror(u->out) != 0;
}

void UnitTable::flush(int unit) {
    Unit* u = find(unit);
    if (u && u->out) std::fflush(u->out);
}

void UnitTable::flush_soon(int unit) {
    Unit* u = find(unit);
    if (!u || !u->out) return;
    u->pending = true;
    // The timer starts at the first mark since the last flush, and units marked later go with it:
    // with the 1 s interval, units marked at 0 s and 0.9 s are both flushed by the first flush_due
    // at or after 1 s.
    if (!any_pending_) {
        any_pending_ = true;
        pending_since_ = std::chrono::steady_clock::now();
    }
    flush_due();
}

void UnitTable::flush_due() {
    if (!any_pending_ || std::chrono::steady_clock::now() - pending_since_ < flush_interval_) return;
    for (auto& [n, u] : units_) {
        if (!u.pending) continue;
        u.pending = false;
        if (u.out) std::fflush(u.out);
    }
    any_pending_ = false;
}

}  // namespace zephra
