// Restart file layout: a sequence of records, each framed by its length in
// bytes (8-byte integer) before and after it.  Record 0 holds a mark and
// the sizes of the model the file was written for; records 1 to 8 hold the
// state, every array preceded by its number of elements (8-byte integer)
// and stored whole in storage order:
//   1  step (4-byte integer), time tt (8-byte real)
//   2  rows 1 to 3 of the abscissa column of every internal condition
//   3  the first-step flags of sediment routing and dissolved substances
//   4  eta, etan, conc
//   5  npt, crosloc, bottom, crosloc0, bottom0, zb0
//   6  sumex, sumin, sumlt
//   7  pn, pnn_mass, zlayn, zlay, conc (again), pconc, conc_tox
//   8  the cumulative volume and load budgets
// The reader checks the whole file before it changes anything.
#include "model/hotstart.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/farray.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr char kMark[8] = {'Z', 'E', 'P', 'H', 'R', 'S', 'T', '1'};
constexpr int kEchoUnit = 2;
constexpr int kSavedRows = 3;  // abscissa rows kept per internal condition

// The sizes a restart file fits.
std::array<std::int64_t, 11> model_sizes() {
    const ModelState& s = state();
    return {s.nriv, s.nxc, s.maxpts, s.maxtube, s.maxlay, s.nf, s.ncontam, s.nibc_total,
            s.maxnts, s.maxarea, s.maxnbp};
}

// Builds one record in memory.
class RecordOut {
public:
    template <class T>
    void put(const T& v) {
        const auto* p = reinterpret_cast<const char*>(&v);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
    }
    template <class T, int R>
    void put_array(const FArray<T, R>& a) {
        put(static_cast<std::int64_t>(a.size()));
        if (a.size() == 0) return;
        const auto* p = reinterpret_cast<const char*>(a.begin());
        bytes_.insert(bytes_.end(), p, p + a.size() * sizeof(T));
    }
    void write_to(std::ofstream& out) const {
        const auto n = static_cast<std::int64_t>(bytes_.size());
        out.write(reinterpret_cast<const char*>(&n), sizeof n);
        out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
        out.write(reinterpret_cast<const char*>(&n), sizeof n);
    }

private:
    std::vector<char> bytes_;
};

// Reads the records of a file held in memory.  With apply false it only
// checks; every get returns false on a mismatch or at the end of the data.
class RecordIn {
public:
    RecordIn(const std::vector<char>& data, bool apply) : data_(data), apply_(apply) {}

    // Enters the next record.
    bool begin_record() {
        if (!raw(&len_, sizeof len_) || len_ < 0) return false;
        end_ = pos_ + static_cast<std::size_t>(len_);
        return end_ + sizeof len_ <= data_.size();
    }
    // Leaves it: its contents used up and the closing length equal.
    bool end_record() {
        std::int64_t tail = -1;
        return pos_ == end_ && raw(&tail, sizeof tail) && tail == len_;
    }
    // A value of the model state (set only when applying) or of the file's
    // own framing (always set).
    template <class T>
    bool get(T& v) {
        T tmp{};
        if (!take(tmp)) return false;
        if (apply_) v = tmp;
        return true;
    }
    template <class T>
    bool take(T& v) {
        return in_record(sizeof(T)) && raw(&v, sizeof(T));
    }
    // An array of the model state: its element count must be the array's.
    template <class T, int R>
    bool get_array(FArray<T, R>& a) {
        std::int64_t n = -1;
        if (!take(n) || n != static_cast<std::int64_t>(a.size())) return false;
        const std::size_t bytes = a.size() * sizeof(T);
        if (!in_record(bytes)) return false;
        if (apply_ && bytes > 0) std::memcpy(static_cast<void*>(a.begin()), &data_[pos_], bytes);
        pos_ += bytes;
        return true;
    }
    // An array read into a buffer of n elements (n checked as above).
    template <class T>
    bool get_buffer(std::vector<T>& b, std::size_t n) {
        std::int64_t count = -1;
        if (!take(count) || count != static_cast<std::int64_t>(n)) return false;
        if (!in_record(n * sizeof(T))) return false;
        b.resize(n);
        if (n > 0) std::memcpy(b.data(), &data_[pos_], n * sizeof(T));
        pos_ += n * sizeof(T);
        return true;
    }

private:
    bool in_record(std::size_t n) const { return pos_ + n <= end_; }
    bool raw(void* to, std::size_t n) {
        if (pos_ + n > data_.size()) return false;
        std::memcpy(to, &data_[pos_], n);
        pos_ += n;
        return true;
    }
    const std::vector<char>& data_;
    bool apply_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::int64_t len_ = 0;
};

double saved_row(const series_type& bc, int k) {
    return k <= bc.xtab.extent(1) ? bc.xtab(k) : 0.0;
}

[[noreturn]] void refuse(const std::string& text) {
    err_sub("hotStartRead", text, -1);
    terminate_run(1);  // not reached: a fatal report ends the run
}

enum class ReadResult { ok, sizes, damaged };

// Reads (apply true) or checks (apply false) the records of data.
ReadResult read_records(const std::vector<char>& data, bool apply, std::int32_t& step,
                        double& tt) {
    ModelState& s = state();
    RecordIn in(data, apply);
    // Record 0: the mark and the sizes.
    if (!in.begin_record()) return ReadResult::damaged;
    char mark[sizeof kMark] = {};
    for (char& c : mark)
        if (!in.take(c)) return ReadResult::damaged;
    if (std::memcmp(mark, kMark, sizeof kMark) != 0) return ReadResult::damaged;
    for (std::int64_t want : model_sizes()) {
        std::int64_t got = -1;
        if (!in.take(got)) return ReadResult::damaged;
        if (got != want) return ReadResult::sizes;
    }
    if (!in.end_record()) return ReadResult::damaged;

    bool ok = true;
    auto record = [&](auto&& body) {
        ok = ok && in.begin_record();
        if (ok) body();
        ok = ok && in.end_record();
    };
    std::vector<double> gates;
    std::vector<std::int32_t> npt;
    std::vector<double> crosloc, bottom;
    record([&] { ok = in.get(step) && in.get(tt); });
    record([&] {
        ok = in.get_buffer(gates, static_cast<std::size_t>(kSavedRows) * s.in_bc.size());
    });
    record([&] { ok = in.get(s.sed_first) && in.get(s.tox_first); });
    record([&] { ok = in.get_array(s.eta) && in.get_array(s.etan) && in.get_array(s.conc); });
    record([&] {
        ok = in.get_buffer(npt, s.npt.size()) && in.get_buffer(crosloc, s.crosloc.size()) &&
             in.get_buffer(bottom, s.bottom.size()) && in.get_array(s.crosloc0) &&
             in.get_array(s.bottom0) && in.get_array(s.zb0);
    });
    record([&] {
        ok = in.get_array(s.sumex) && in.get_array(s.sumin) && in.get_array(s.sumlt);
    });
    record([&] {
        ok = in.get_array(s.pn) && in.get_array(s.pnn_mass) && in.get_array(s.zlayn) &&
             in.get_array(s.zlay) && in.get_array(s.conc) && in.get_array(s.pconc) &&
             in.get_array(s.conc_tox);
    });
    record([&] {
        ok = in.get_array(s.cum_ssed_load) && in.get_array(s.cum_ss_mat) &&
             in.get_array(s.cum_ss) && in.get_array(s.cum_ssum_mat) &&
             in.get_array(s.cum_ssum) && in.get_array(s.cum_ssumM_mat) &&
             in.get_array(s.cum_ssumM) && in.get_array(s.cum_ssumCT);
    });
    if (!ok) return ReadResult::damaged;
    if (!apply) return ReadResult::ok;

    // Radial gates take their saved abscissas; the other internal
    // conditions keep their tables.
    for (int i = 1; i <= s.in_bc.extent(1); ++i) {
        series_type& bc = s.in_bc(i);
        if (bc.bc_type != 8) continue;
        for (int k = 1; k <= std::min(kSavedRows, bc.xtab.extent(1)); ++k)
            bc.xtab(k) = gates[static_cast<std::size_t>((i - 1) * kSavedRows + k - 1)];
    }
    // Sections flagged 0 take the saved geometry; the others keep the input's.
    const int maxpts = s.crosloc.extent(1);
    for (int i = 1; i <= s.npt.extent(1); ++i) {
        if (s.iHotC(i) != 0) continue;
        const auto col = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(maxpts);
        s.npt(i) = npt[static_cast<std::size_t>(i - 1)];
        for (int p = 1; p <= std::min(s.npt(i), maxpts); ++p) {
            s.crosloc(p, i) = crosloc[col + static_cast<std::size_t>(p - 1)];
            s.bottom(p, i) = bottom[col + static_cast<std::size_t>(p - 1)];
        }
    }
    return ReadResult::ok;
}

}  // namespace

void hotstartwrite(std::int32_t step, double tt, const std::string& path, int debug) {
    ModelState& s = state();
    if (debug > 0) units().write_list(kEchoUnit, "entry HOTSATRTWRITE");
    std::array<RecordOut, 9> r;
    for (char c : kMark) r[0].put(c);
    for (std::int64_t v : model_sizes()) r[0].put(v);
    r[1].put(step);
    r[1].put(tt);
    r[2].put(static_cast<std::int64_t>(kSavedRows) * static_cast<std::int64_t>(s.in_bc.size()));
    for (int i = 1; i <= s.in_bc.extent(1); ++i)
        for (int k = 1; k <= kSavedRows; ++k) r[2].put(saved_row(s.in_bc(i), k));
    r[3].put(s.sed_first);
    r[3].put(s.tox_first);
    r[4].put_array(s.eta);
    r[4].put_array(s.etan);
    r[4].put_array(s.conc);
    r[5].put_array(s.npt);
    r[5].put_array(s.crosloc);
    r[5].put_array(s.bottom);
    r[5].put_array(s.crosloc0);
    r[5].put_array(s.bottom0);
    r[5].put_array(s.zb0);
    r[6].put_array(s.sumex);
    r[6].put_array(s.sumin);
    r[6].put_array(s.sumlt);
    r[7].put_array(s.pn);
    r[7].put_array(s.pnn_mass);
    r[7].put_array(s.zlayn);
    r[7].put_array(s.zlay);
    r[7].put_array(s.conc);
    r[7].put_array(s.pconc);
    r[7].put_array(s.conc_tox);
    r[8].put_array(s.cum_ssed_load);
    r[8].put_array(s.cum_ss_mat);
    r[8].put_array(s.cum_ss);
    r[8].put_array(s.cum_ssum_mat);
    r[8].put_array(s.cum_ssum);
    r[8].put_array(s.cum_ssumM_mat);
    r[8].put_array(s.cum_ssumM);
    r[8].put_array(s.cum_ssumCT);

    // One snapshot per file: every call replaces the contents.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        err_sub("hotStartWrite", ("could not open file: " + path).substr(0, 80), -1);
        terminate_run(1);
    }
    for (const RecordOut& rec : r) rec.write_to(out);
    out.flush();
    if (!out) {
        err_sub("hotStartWrite", ("could not write file: " + path).substr(0, 80), -1);
        terminate_run(1);
    }
    if (debug > 0) units().write_list(kEchoUnit, "exit  HOTSATRTWRITE");
}

void hotstartread(const std::string& path, std::int32_t& step, double& tt, int debug) {
    if (debug > 0) units().write_list(kEchoUnit, "entry HOTSATRTREAD");
    std::ifstream in(path, std::ios::binary);
    if (!in) refuse(("could not open file: " + path).substr(0, 80));
    const std::vector<char> data((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    std::int32_t step_read = 0;
    double tt_read = 0.0;
    switch (read_records(data, false, step_read, tt_read)) {
        case ReadResult::sizes:
            refuse("restart file of a model of other sizes: " + path);
        case ReadResult::damaged:
            refuse("restart file damaged or cut short: " + path);
        case ReadResult::ok:
            break;
    }
    read_records(data, true, step, tt);
    if (debug > 0) units().write_list(kEchoUnit, "exit  HOTSATRTREAD");
}

}  // namespace zephra
