/*
 * Creates and frees the arrays of the model state, sized by the extents the input gave: sections,
 * points, series rows, rivers, internal boundaries, size fractions, layers, tubes and
 * contaminants. allocate_arrays first compares a coarse byte estimate from state_bytes_needed with
 * the memory budget. It then allocates group by group through one Allocator, which charges every
 * request against the same budget and refuses any array whose element count passes INT_MAX. Each
 * group runs inside a statement, which names the group in the report of a failure.
 * set_memory_budget, called before allocate_arrays, replaces physical memory as the budget, and
 * deallocate_arrays releases the arrays again.
 */
#include "model/allocate_arrays.hpp"

#include <unistd.h>

#include <algorithm>
#include <utility>
#include <climits>
#include <cstdint>
#include <new>
#include <string>

#include "model/err_sub.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"

namespace zephra {

namespace {

// Fixed extents: roughness zones per section, flows per rating-curve
// station, coefficients of a transport equation.
constexpr int max_rr_zones = 60;
constexpr int max_rating_flows = 60;
constexpr int n_eq_coef = 10;

// Limits checked before anything is allocated, so that absurd sizes from
// the input give a clear report instead of a crash: one array may hold no
// more elements than its int strides can address, and the whole state may
// not exceed the memory budget (at most 256 GiB; a large run needs a few).
constexpr std::uint64_t max_elements = INT_MAX;
// 2^38 bytes is the 256 GiB cap; physical_memory also returns it when the system cannot report its
// memory.
constexpr std::uint64_t max_state_bytes = std::uint64_t{1} << 38;

// Set by set_memory_budget and read on each call of memory_budget, so a new value reaches only
// checks made after the call.
std::uint64_t g_budget = 0;  // 0: the machine's physical memory

// Pages times page size, both from sysconf. A failed or non-positive answer for either gives
// max_state_bytes, so the budget falls back to the fixed cap.
std::uint64_t physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0) return max_state_bytes;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

// A zero or negative size becomes an empty dimension, which allocates nothing and charges no
// bytes.
int extent(int n) { return n > 0 ? n : 0; }

// Allocates arrays with size checks and keeps the running total of the
// state's memory.  A refused size is reported like a failed allocation, by
// throwing std::bad_alloc.
class Allocator {
public:
    // Charges the array's bytes before creating it, so a refused size throws bad_alloc before
    // a.allocate runs and leaves a untouched.
    template <class T, int R, class... N>
    void operator()(FArray<T, R>& a, N... n) {
        static_assert(sizeof...(N) == R, "one size per dimension");
        reserve(element_count(extent(n)...), sizeof(T));
        a.allocate(extent(n)...);
    }

    // A text array: every element blank-padded to len characters.
    template <int R, class... N>
    void text(FArray<std::string, R>& a, int len, N... n) {
        static_assert(sizeof...(N) == R, "one size per dimension");
        // Per element it charges the string object plus len characters and a terminator. For len
        // 20 and a 32-byte string object that is 53 bytes.
        const std::size_t bytes = sizeof(std::string) + static_cast<std::size_t>(len) + 1;
        reserve(element_count(extent(n)...), bytes);
        a.allocate(extent(n)...);
        // Every element starts as exactly len blanks.
        a.fill(std::string(static_cast<std::size_t>(len), ' '));
    }

private:
    // Multiplies the extents one at a time and throws as soon as the running product passes
    // INT_MAX. Before each step the product is at most INT_MAX, so no step can overflow 64 bits.
    // Extents 50000 and 50000 give 2.5e9 at the second factor, which is refused. A zero extent
    // gives 0, which is never refused.
    template <class... N>
    static std::uint64_t element_count(N... n) {
        std::uint64_t count = 1;
        for (const int e : {n...}) {
            count *= static_cast<std::uint64_t>(e);  // both factors <= INT_MAX
            if (count > max_elements) throw std::bad_alloc();
        }
        return count;
    }

    // Tests the room left, limit_ - total_, instead of adding first; total_ never exceeds limit_,
    // so the subtraction cannot wrap. Accepted bytes stay counted even if the allocation that
    // follows fails.
    void reserve(std::uint64_t count, std::size_t element_bytes) {
        const std::uint64_t bytes = count * element_bytes;
        if (bytes > limit_ - total_) throw std::bad_alloc();
        total_ += bytes;
    }

    std::uint64_t total_ = 0;
    // Fixed when the Allocator is built, as the smaller of the cap and the budget at that moment.
    // total_ sums every request this Allocator has accepted.
    std::uint64_t limit_ = std::min(max_state_bytes, memory_budget());
};

// One allocation statement: a failure ends the run with its message.
template <class F>
void statement(const char* message, F&& body) {
    // The routine name passed on is always allocate_arrays; message names the group of arrays that
    // body allocates.
    allocate_or_stop("allocate_arrays", message, std::forward<F>(body));
}

// Calls deallocate on each argument, left to right in the order given.
template <class... A>
void release(A&... a) {
    (a.deallocate(), ...);
}

}  // namespace

// 0 restores the default, the machine's physical memory.
void set_memory_budget(std::uint64_t bytes) { g_budget = bytes; }

// Callers cap this value at max_state_bytes themselves; it is not capped here.
std::uint64_t memory_budget() { return g_budget > 0 ? g_budget : physical_memory(); }

// Works in double, so products of large extents cannot overflow, and counts negative extents as 0.
// Each term follows the shapes that allocate_arrays gives its arrays.
double state_bytes_needed(const ModelState& s) {
    auto n = [](int v) { return v > 0 ? static_cast<double>(v) : 0.0; };
    const double X = n(s.nxc), P = n(s.maxpts), A = n(s.maxarea), B = n(s.maxnbp),
                 T = n(s.maxnts), I = n(s.nibc_total), R = n(s.nriv), F = n(s.nf),
                 L = n(s.maxlay), U = n(s.maxtube), C = n(s.ncontam);
    const double d = sizeof(double), i4 = sizeof(std::int32_t);
    double b = 0.0;
    // Per section: its records, their area and breakpoint lists, and the
    // point arrays (stations, elevations, roughness, map coordinates ...).
    b += X * (sizeof(xc_type) + sizeof(bed_rock_type) + d * (14.0 * A + 2.0 * B));
    // Per point of each section: eleven doubles and seven ints. For 1000 sections of 200 points
    // this is 1000*200*(88 + 28) = 23.2e6 bytes.
    b += X * P * (9.0 * d + 6.0 * i4 + 2.0 * d + i4);
    // Layered point arrays: pnn_mass and etan with one double per fraction each, and zlayn with
    // one double, per layer; wpm per tube.
    b += X * (P * L * (2.0 * F * d + d) + P * U * d);
    // Per tube: ten arrays of one double per fraction, then eta and pn per layer and fraction,
    // with zlay per layer.
    b += X * U * (10.0 * F * d + L * (2.0 * F * d + d));
    // dth_xs per series row, rating_curve_station plus rating_curve_flows (1 + 60 = 61 per river),
    // and loc_rr with sect_rr over 60 zones.
    b += X * (T * i4 + R * 61.0 * d + 60.0 * (d + i4));
    // River ends, internal boundaries and their series.
    b += R * (4.0 * sizeof(series_type) + T * 16.0 * d + 3.0 * R * i4);
    // Each internal boundary has its record, four table columns (xtab and three ytabs) and one
    // river list.
    b += I * (sizeof(series_type) + 4.0 * T * d + R * i4);
    // t3, st3 and t4 count 3; st4 adds one per fraction and st5 one per contaminant. All run over
    // series rows, internal boundaries and rivers.
    b += T * I * R * d * (3.0 + F + C);
    return b;
}

// Reads the sizes from s once into locals. Arrays of records are sized in two passes: the record
// array first, then each element's own arrays in a loop.
void allocate_arrays(ModelState& s) {
    // Sizes that cannot fit are refused before the first array is created.
    const double needed = state_bytes_needed(s);
    // The same smaller-of-cap-and-budget limit that the Allocator uses, so the estimate and the
    // per-array checks share one limit.
    const double budget = static_cast<double>(std::min(max_state_bytes, memory_budget()));
    if (needed > budget) {
        // Reports the sizes with the needed and available memory in MiB, bytes divided by 1048576.
        // If the run goes on after err_sub, the Allocator still refuses any request beyond the
        // budget.
        err_sub("allocate_arrays",
                fio::format("(a,i0,a,i0,a,i0,a,i0,a,i0,a)",
                            "the input's sizes need more memory than this machine has: ", s.nxc,
                            " cross sections, ", s.maxpts, " points per section, ", s.nibc_total,
                            " internal boundaries, ", s.maxnts, " series rows, ", s.nriv,
                            " rivers; MiB needed, MiB available ="),
                -1, 2, needed / 1048576.0, budget / 1048576.0);
    }
    // One Allocator for the whole call, so its running total covers every array allocated below.
    Allocator alloc;
    const int nriv = s.nriv;
    const int nxc = s.nxc;
    const int maxpts = s.maxpts;
    const int maxarea = s.maxarea;
    const int maxnbp = s.maxnbp;
    const int maxtube = s.maxtube;
    const int maxnts = s.maxnts;
    const int nibc_total = s.nibc_total;
    const int maxlay = s.maxlay;
    const int nf = s.nf;
    const int ncontam = s.ncontam;

    statement("nsta array", [&] { alloc(s.nsta, nriv); });
    statement("dredge array", [&] { alloc(s.dredge, nxc); });
    statement("bed_rock array", [&] { alloc(s.bed_rock, nxc); });
    // Runs over the extent actually allocated, which is 0 when nxc is not positive; no element is
    // touched then.
    for (int i = 1; i <= s.bed_rock.extent(1); ++i) {
        bed_rock_type& b = s.bed_rock(i);
        // Each section's rock record gets three point arrays of maxpts entries and one entry per
        // size fraction, all four reported under the same message.
        statement("bed_rock array", [&] { alloc(b.rock_sta, maxpts); });
        statement("bed_rock array", [&] { alloc(b.rock_z, maxpts); });
        statement("bed_rock array", [&] { alloc(b.on_rock, maxpts); });
        statement("bed_rock array", [&] { alloc(b.rock_frac, nf); });
    }
    statement("xc array", [&] { alloc(s.xc, nxc); });
    for (int i = 1; i <= s.xc.extent(1); ++i) {
        xc_type& c = s.xc(i);
        // The area lists of each section hold maxarea entries and its breakpoint lists maxnbp. A
        // failure anywhere in a group is reported with that group's one message.
        statement("xc array", [&] {
            alloc(c.levee_1, maxarea);
            alloc(c.levee_2, maxarea);
            alloc(c.levee_3, maxarea);
        });
        statement("xc array", [&] {
            alloc(c.dead_1, maxarea);
            alloc(c.dead_2, maxarea);
            alloc(c.dead_3, maxarea);
        });
        statement("xc array", [&] {
            alloc(c.pdead_1, maxarea);
            alloc(c.pdead_2, maxarea);
            alloc(c.pdead_3, maxarea);
        });
        statement("xc array", [&] {
            alloc(c.block_1, maxarea);
            alloc(c.block_2, maxarea);
            alloc(c.block_3, maxarea);
        });
        statement("xc array", [&] {
            alloc(c.riprap_1, maxarea);
            alloc(c.riprap_2, maxarea);
        });
        statement("xc array", [&] {
            alloc(c.bpu, maxnbp);
            alloc(c.bpd, maxnbp);
        });
    }
    statement("ity_sess,ity_ser,ity_mess,ity_mer array", [&] {
        alloc(s.ity_sess, nriv);
        alloc(s.ity_ser, nriv);
    });
    statement("nstube array", [&] { alloc(s.nstube, nriv); });
    // n_eq_coef = 10 coefficients per river.
    statement("eq_coef array", [&] { alloc(s.eq_coef, n_eq_coef, nriv); });
    statement("eta_i array", [&] { alloc(s.eta_i, nxc, nf); });
    statement("densityClay0 array", [&] { alloc(s.densityClay0, nxc, maxlay); });
    statement("wfrac array", [&] {
        alloc(s.wfrac, nriv);
        alloc(s.wfrac3, nriv);
        alloc(s.wfrac2, nriv);
    });
    // The river-end and internal-boundary record arrays are created together, before the loops
    // below size each record's tables.
    statement("us_bc array", [&] {
        alloc(s.us_bc, nriv);
        alloc(s.ds_bc, nriv);
        alloc(s.ds_bc2, nriv);
        alloc(s.ds_bc3, nriv);
        alloc(s.in_bc, nibc_total);
    });
    // The river-end records get only the columns their conditions use.
    for (int r = 1; r <= nriv; ++r) {
        // After the statement above, all four river-end record arrays have nriv elements; the
        // checks bound r by each array's own extent.
        if (r <= s.us_bc.extent(1)) {
            series_type& b = s.us_bc(r);
            statement("us_bc array", [&] {
                alloc(b.xtab, maxnts);
                alloc(b.ytab, maxnts);
                alloc(b.jriv, nriv);
            });
        }
        // Downstream records get xtab, ytab to ytab4 and a river list.
        if (r <= s.ds_bc.extent(1)) {
            series_type& b = s.ds_bc(r);
            statement("ds_bc array", [&] {
                alloc(b.xtab, maxnts);
                alloc(b.ytab, maxnts);
                alloc(b.ytab2, maxnts);
                alloc(b.ytab3, maxnts);
                alloc(b.ytab4, maxnts);
                alloc(b.jriv, nriv);
            });
        }
        if (r <= s.ds_bc2.extent(1)) {
            series_type& b = s.ds_bc2(r);
            statement("ds_bc2 array", [&] {
                alloc(b.xtab, maxnts);
                alloc(b.ytab, maxnts);
                alloc(b.ytab2, maxnts);
                alloc(b.ytab3, maxnts);
                alloc(b.jriv, nriv);
            });
        }
        // ds_bc3 records get xtab and ytab to ytab4 but no river list.
        if (r <= s.ds_bc3.extent(1)) {
            series_type& b = s.ds_bc3(r);
            statement("ds_bc3 array", [&] {
                alloc(b.xtab, maxnts);
                alloc(b.ytab, maxnts);
                alloc(b.ytab2, maxnts);
                alloc(b.ytab3, maxnts);
                alloc(b.ytab4, maxnts);
            });
        }
    }
    // Each internal boundary gets xtab and three ytab columns of maxnts rows, and a river list of
    // nriv entries.
    for (int i = 1; i <= s.in_bc.extent(1); ++i) {
        series_type& b = s.in_bc(i);
        statement("in_bc array", [&] {
            alloc(b.xtab, maxnts);
            alloc(b.ytab, maxnts);
            alloc(b.ytab2, maxnts);
            alloc(b.ytab3, maxnts);
            alloc(b.jriv, nriv);
        });
    }
    statement("kus array", [&] { alloc(s.kus, nriv); });
    statement("kut array", [&] { alloc(s.kut, nriv); });
    statement("xc_id array", [&] { alloc(s.xc_id, nxc); });
    statement("ised and iactive array", [&] {
        // The text columns are blank-padded to text_len_ised characters per river. sr1_values is
        // numeric and shares the group's message.
        alloc.text(s.ised, text_len_ised, nriv);
        alloc.text(s.iactive, text_len_ised, nriv);
        alloc.text(s.kwd_method, text_len_ised, nriv);
        alloc(s.sr1_values, nriv);
    });
    statement("ntemp array", [&] { alloc(s.ntemp, nriv); });
    statement("nts array", [&] { alloc(s.nts, nriv); });
    statement("ntt array", [&] { alloc(s.ntt, nriv); });
    statement("locriv array", [&] { alloc(s.locriv, nriv); });
    statement("locxc array", [&] { alloc(s.locxc, nxc); });
    statement("dth array", [&] {
        alloc(s.dth, maxnts);
        alloc(s.dth_dt, maxnts);
        alloc(s.dth_out1, maxnts);
        alloc(s.dth_out2, maxnts);
        // dth_xs is the only array of this group sized per section, nxc by maxnts.
        alloc(s.dth_xs, nxc, maxnts);
    });
    statement("riverName array", [&] { alloc.text(s.riverName, text_len_riverName, nriv); });
    statement("nkqf array", [&] { alloc(s.nkqf, nriv); });
    statement("nqf array", [&] { alloc(s.nqf, nibc_total, nriv); });
    statement("x1qf,x2qf array", [&] {
        alloc(s.x1qf, nibc_total, nriv);
        alloc(s.x2qf, nibc_total, nriv);
    });
    // t3, st3 and t4 are maxnts by nibc_total by nriv. st4 adds a fraction dimension and st5 a
    // contaminant dimension.
    statement("t3 array", [&] { alloc(s.t3, maxnts, nibc_total, nriv); });
    statement("st3 array", [&] { alloc(s.st3, maxnts, nibc_total, nriv); });
    statement("nkqs array", [&] { alloc(s.nkqs, nriv); });
    statement("nqs array", [&] { alloc(s.nqs, nibc_total, nriv); });
    statement("x1qs,x2qs, typeqs array", [&] {
        alloc(s.x1qs, nibc_total, nriv);
        alloc(s.x2qs, nibc_total, nriv);
        alloc(s.typeqs, nibc_total, nriv);
    });
    statement("t4 array", [&] { alloc(s.t4, maxnts, nibc_total, nriv); });
    statement("st4 array", [&] { alloc(s.st4, maxnts, nf, nibc_total, nriv); });
    statement("st5 array", [&] { alloc(s.st5, maxnts, ncontam, nibc_total, nriv); });
    // Of these series tables only st5 is zeroed; t3, st3, t4 and st4 are left as allocate makes
    // them.
    s.st5.fill(0.0);
    statement("num_station_rating_curve,num_flows_rating_curve array", [&] {
        alloc(s.num_station_rating_curve, nriv);
        alloc(s.num_flows_rating_curve, nriv);
    });
    statement("rating_curve_station,rating_curve_flows array", [&] {
        alloc(s.rating_curve_station, nxc, nriv);
        // rating_curve_flows holds max_rating_flows = 60 flows for each section and river.
        alloc(s.rating_curve_flows, nxc, max_rating_flows, nriv);
    });
    statement("qsi array", [&] { alloc(s.qsi, maxnts, nf, nriv); });
    statement("qti array", [&] { alloc(s.qti, maxnts, ncontam, nriv); });
    statement("tin array", [&] { alloc(s.tin, maxnts, nriv); });
    statement("ttoxin array", [&] { alloc(s.ttoxin, maxnts, nriv); });
    statement("ndisch array", [&] { alloc(s.ndisch, nriv); });
    statement("aqrc array", [&] { alloc(s.aqrc, nriv); });
    statement("bqrc array", [&] { alloc(s.bqrc, nriv); });
    statement("transverse_flow array", [&] { alloc(s.transverse_flow, nriv); });
    statement("transverse_diffusion array", [&] { alloc(s.transverse_diffusion, nriv); });
    statement("longitudinal_diffusion array", [&] { alloc(s.longitudinal_diffusion, nriv); });
    statement("minimize array", [&] { alloc(s.minimize, nriv); });
    statement("bottom array", [&] { alloc(s.bottom, maxpts, nxc); });
    statement("nlay array", [&] { alloc(s.nlay, nxc); });
    statement("bottom0 array", [&] { alloc(s.bottom0, maxpts, nxc); });
    statement("crosloc array", [&] { alloc(s.crosloc, maxpts, nxc); });
    // crosloc and rr are zeroed right after allocation; bottom, bottom0 and crosloc0 are not.
    s.crosloc.fill(0.0);
    statement("crosloc0 array", [&] { alloc(s.crosloc0, maxpts, nxc); });
    statement("zb0 array", [&] { alloc(s.zb0, nxc); });
    statement("zba array", [&] { alloc(s.zba, nxc); });
    statement("npt array", [&] { alloc(s.npt, nxc); });
    statement("npt0 array", [&] { alloc(s.npt0, nxc); });
    statement("rr array", [&] { alloc(s.rr, maxpts, nxc); });
    s.rr.fill(0.0);
    // loc_rr and sect_rr hold max_rr_zones = 60 entries per section.
    statement("loc_rr array", [&] { alloc(s.loc_rr, max_rr_zones, nxc); });
    statement("sect_rr array", [&] { alloc(s.sect_rr, max_rr_zones, nxc); });
    statement("num_rr array", [&] { alloc(s.num_rr, nxc); });
    statement("n_cut, loc_cut arrays", [&] {
        alloc(s.n_cut, nxc);
        alloc(s.loc_cut, maxpts, nxc);
        alloc(s.loc_cut_y, maxpts, nxc);
    });
    statement("x_gis, y_gis arrays", [&] {
        alloc(s.x_gis, maxpts, nxc);
        alloc(s.y_gis, maxpts, nxc);
    });
    statement("crosmin array", [&] {
        alloc(s.crosmin, nxc);
        alloc(s.crosmin2, nxc);
    });
    statement("crosmax array", [&] {
        alloc(s.crosmax, nxc);
        alloc(s.crosmax2, nxc);
    });
    statement("botmin array", [&] { alloc(s.botmin, nxc); });
    statement("botmax array", [&] { alloc(s.botmax, nxc); });
    // No limits of the channel adjustment until the sediment input gives some.
    s.crosmin.fill(-999999.0);
    s.crosmin2.fill(-999999.0);
    s.botmin.fill(-999999.0);
    s.crosmax.fill(999999.0);
    s.crosmax2.fill(999999.0);
    s.botmax.fill(999999.0);
    statement("sed_parm array", [&] { alloc(s.sed_parm, nxc); });
    statement("rel_sed_conc array", [&] {
        alloc(s.rel_sed_conc, nxc, maxtube, nf);
        alloc(s.rel_sed_vel, nxc, maxtube, nf);
        alloc(s.tau_ero_surf_tube, nxc, maxtube);
        alloc(s.tau_ero_mass_tube, nxc, maxtube);
    });
    statement("pnn_mass,etan array", [&] {
        alloc(s.pnn_mass, maxpts, nxc, maxlay, nf);
        alloc(s.etan, maxpts, nxc, maxlay, nf);
    });
    s.pnn_mass.fill(0.0);
    s.etan.fill(0.0);
    statement("x array", [&] { alloc(s.x, nf); });
    statement("sumex array", [&] { alloc(s.sumex, maxtube, nf, nriv); });
    s.sumex.fill(0.0);
    statement("sumin array", [&] { alloc(s.sumin, maxtube, nf, nriv); });
    s.sumin.fill(0.0);
    statement("sumlt array", [&] { alloc(s.sumlt, maxtube, nf, nriv); });
    s.sumlt.fill(0.0);
    statement("d array", [&] { alloc(s.d, nf); });
    statement("drl array", [&] { alloc(s.drl, nf); });
    statement("dru array", [&] { alloc(s.dru, nf); });
    statement("dsweight array", [&] { alloc(s.dsweight, nf); });
    statement("qlats array", [&] { alloc(s.qlats, nxc, nf); });
    statement("qlatt array", [&] { alloc(s.qlatt, nxc, ncontam); });
    statement("base_rate array", [&] { alloc(s.base_rate, nxc); });
    statement("IDXC array", [&] { alloc(s.idxc, nxc); });
    // Every section id starts as the text "####", and nxm and iHotC start at 0.
    s.idxc.fill("####");
    statement("nxm array", [&] { alloc(s.nxm, nxc); });
    s.nxm.fill(0);
    statement("iHotC array", [&] { alloc(s.iHotC, nxc); });
    s.iHotC.fill(0);
    statement("eta array", [&] {
        // eta and pn are sections by tubes by layers by fractions. eta_tube and pn_tube have the
        // same shape without the layer dimension.
        alloc(s.eta, nxc, maxtube, maxlay, nf);
        alloc(s.eta_tube, nxc, maxtube, nf);
    });
    // Only eta is zeroed here; eta_tube is left as allocate makes it, and the same holds for pn
    // and pn_tube below.
    s.eta.fill(0.0);
    statement("pn array", [&] {
        alloc(s.pn, nxc, maxtube, maxlay, nf);
        alloc(s.pn_tube, nxc, maxtube, nf);
    });
    s.pn.fill(0.0);
    statement("zlayn array", [&] { alloc(s.zlayn, maxpts, nxc, maxlay); });
    s.zlayn.fill(0.0);
    statement("zlay array", [&] { alloc(s.zlay, nxc, maxtube, maxlay); });
    s.zlay.fill(0.0);
    statement("wpm array", [&] { alloc(s.wpm, maxpts, nxc, maxtube); });
    s.wpm.fill(0.0);
    statement("conc array", [&] { alloc(s.conc, nxc, maxtube, nf); });
    s.conc.fill(0.0);
    statement("pconc array", [&] { alloc(s.pconc, nxc, maxtube, nf); });
    s.pconc.fill(0.0);
    statement("pcti_load array", [&] { alloc(s.pcti_load, nxc, maxtube, nf); });
    s.pcti_load.fill(0.0);
    statement("conc_tox array", [&] { alloc(s.conc_tox, nxc, maxtube, ncontam); });
    s.conc_tox.fill(0.0);
    statement("cum_ arrays", [&] {
        alloc(s.cum_ssum_mat, nxc, maxtube);
        alloc(s.cum_ssum, nxc, maxtube);
        alloc(s.cum_bank_eros, nxc, maxtube);
        alloc(s.cum_ssumM_mat, nxc, maxtube);
        alloc(s.cum_ssumM, nxc, maxtube);
        alloc(s.cum_ssumCT, nxc, maxtube);
    });
    s.cum_ssum_mat.fill(0.0);
    s.cum_ssum.fill(0.0);
    s.cum_bank_eros.fill(0.0);
    s.cum_ssumM_mat.fill(0.0);
    s.cum_ssumM.fill(0.0);
    s.cum_ssumCT.fill(0.0);
    statement("sse,ssV array", [&] {
        // vol_water, one value per section, is created in the same group as the per-fraction sums.
        alloc(s.vol_water, nxc);
        alloc(s.cum_ss_mat, nxc, maxtube, nf);
        alloc(s.cum_ss, nxc, maxtube, nf);
        alloc(s.cum_ssed_load, nxc, maxtube, nf);
    });
    s.cum_ss_mat.fill(0.0);
    s.cum_ss.fill(0.0);
    s.cum_ssed_load.fill(0.0);
    // The point flags dry, block, dead, pdead, fixed_e and fixed_d are maxpts by nxc, and each is
    // zeroed after allocation.
    statement("dry array", [&] { alloc(s.dry, maxpts, nxc); });
    s.dry.fill(0);
    statement("block array", [&] { alloc(s.block, maxpts, nxc); });
    s.block.fill(0);
    statement("dead array", [&] { alloc(s.dead, maxpts, nxc); });
    s.dead.fill(0);
    statement("pdead array", [&] { alloc(s.pdead, maxpts, nxc); });
    s.pdead.fill(0);
    statement("fixed_e and fixed_d array", [&] {
        alloc(s.fixed_e, maxpts, nxc);
        alloc(s.fixed_d, maxpts, nxc);
    });
    s.fixed_e.fill(0);
    s.fixed_d.fill(0);
}

// Each release call passes its arrays to deallocate from left to right. The order here does not
// follow the order of allocate_arrays.
void deallocate_arrays(ModelState& s) {
    // A record array goes with the components of its elements.
    release(s.bed_rock, s.dredge);
    release(s.ity_sess, s.ity_ser);
    release(s.nstube);
    release(s.nlay);
    release(s.wfrac, s.wfrac3, s.wfrac2);
    release(s.kus);
    release(s.kut);
    release(s.xc_id);
    release(s.ised, s.iactive, s.kwd_method, s.sr1_values);
    release(s.eq_coef);
    release(s.densityClay0);
    release(s.ntemp);
    release(s.nts);
    release(s.ntt);
    release(s.us_bc, s.ds_bc, s.in_bc);
    release(s.st3);
    release(s.st4);
    release(s.st5);
    release(s.t3);
    release(s.t4);
    release(s.nkqf, s.nqf, s.x1qf, s.x2qf);
    release(s.nkqs, s.nqs, s.x1qs, s.x2qs, s.typeqs);
    release(s.qsi);
    release(s.qti);
    release(s.tin);
    release(s.ttoxin);
    release(s.ndisch);
    release(s.qic, s.pised, s.ttin, s.temp);
    release(s.nsta);
    release(s.aqrc);
    release(s.bqrc);
    release(s.minimize);
    release(s.transverse_flow);
    release(s.transverse_diffusion);
    release(s.longitudinal_diffusion);
    release(s.bottom);
    release(s.bottom0);
    release(s.crosloc);
    release(s.crosloc0);
    release(s.zb0);
    release(s.zba);
    release(s.rr);
    release(s.loc_rr);
    release(s.sect_rr);
    release(s.num_rr);
    release(s.base_rate);
    release(s.npt);
    release(s.npt0);
    release(s.n_cut, s.loc_cut, s.loc_cut_y);
    release(s.x_gis, s.y_gis);
    release(s.crosmin, s.crosmin2);
    release(s.crosmax, s.crosmax2);
    release(s.botmin);
    release(s.botmax);
    release(s.sed_parm);
    release(s.tau_ero_surf_tube, s.tau_ero_mass_tube);
    release(s.rel_sed_conc, s.rel_sed_vel);
    release(s.dsweight);
    release(s.drl);
    release(s.dru);
    release(s.x);
    release(s.sumex);
    release(s.sumin);
    release(s.sumlt);
    release(s.d);
    release(s.qlats);
    release(s.qlatt);
    release(s.idxc);
    release(s.nxm);
    release(s.iHotC);
    release(s.locriv);
    release(s.locxc);
    release(s.eta, s.eta_tube);
    release(s.zlayn);
    release(s.zlay);
    release(s.pn, s.pn_tube);
    release(s.pnn_mass, s.etan);
    release(s.wpm);
    release(s.conc);
    release(s.pconc);
    release(s.conc_tox);
    release(s.cum_ss_mat, s.cum_ss, s.cum_ssed_load, s.cum_ssum_mat, s.cum_ssum, s.cum_bank_eros);
    release(s.vol_water, s.cum_ssumM_mat, s.cum_ssumM, s.cum_ssumCT);
    release(s.dead);
    release(s.pdead);
    release(s.dry);
    release(s.block);
    release(s.fixed_e, s.fixed_d);
    // The section records go last of the main group, together with each element's area and
    // breakpoint lists.
    release(s.xc);
    // Also the arrays that would otherwise live until the program ends.
    release(s.ds_bc2, s.ds_bc3, s.eta_i);
    release(s.num_station_rating_curve, s.num_flows_rating_curve, s.rating_curve_station,
            s.rating_curve_flows);
    release(s.dth, s.dth_dt, s.dth_out1, s.dth_out2, s.dth_xs);
    release(s.riverName, s.pcti_load);
}

// Both forms without arguments work on the global state returned by state().
void allocate_arrays() { allocate_arrays(state()); }

void deallocate_arrays() { deallocate_arrays(state()); }

}  // namespace zephra
