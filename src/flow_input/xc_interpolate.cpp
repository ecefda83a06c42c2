/*
 * Turns the cross sections as read into the full set of computational sections. After checking the
 * counts, it completes each section's breakpoint lists and renumbers the slots so that each given
 * section is followed by as many empty slots as its nxm asks for. It then moves every per-section
 * array into those slots, working from the end backwards. Each empty slot is filled by
 * Intermediate, which merges the point profiles of its two given neighbours and blends their
 * scalar and list data with a weight taken from the slot's location. Finally every section, given
 * or intermediate, gets its tube bed fractions and its reach and control-volume lengths.
 */
#include "flow_input/xc_interpolate.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "flow_input/interpolate_section.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"

namespace zephra {

// Reads a(i) and a(j) before writing a(k), so k may equal either of them; r = 1 yields a(i) and r
// = 0 yields a(j).
void insertx(FArray<double, 1>& a, double r, int i, int j, int k, [[maybe_unused]] int n) {
    a(k) = r * a(i) + (1.0 - r) * a(j);
}

namespace {

// Tag passed to err_sub with every refusal in this file.
constexpr const char* kTag = "xc_interpolate";

// Point tolerance factor of the profile merges and the start of the
// thalweg search, both single-precision constants.
constexpr double kMergeTol = 1e-6f;
// A bottom at or above this never replaces the starting point, so a section with no lower point
// keeps point 1 as its thalweg.
constexpr double kNoBottom = 1e10f;

// Locations closer than this count as one: the blending weight is then 1.
constexpr double kSameLocation = 1e-10;

// Identifier given to every intermediate section: the word padded with blanks to the fixed width
// text_len_xcid, which id_of trims back to the bare word.
const std::string kInterpId = "interp" + std::string(text_len_xcid - 6, ' ');

// Ends the run with a message (and up to two values).
[[noreturn]] void refuse(const std::string& text, int nvalues = 0, double v1 = 0.0,
                         double v2 = 0.0) {
    err_sub(kTag, text, -1, nvalues, v1, v2);
    terminate_run();  // a fatal report does not return
}

std::string str(long long v) { return std::to_string(v); }

// Identifier of a section without its trailing blanks.
std::string id_of(const xc_type& c) {
    // Finds the last non-blank character; an identifier of blanks only yields an empty string
    // instead of a substring ending at npos + 1.
    const auto end = c.xcid.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : c.xcid.substr(0, end + 1);
}

// Column j of a (point, section) array, or of a deeper array with the
// point index first.
template <class... I>
std::span<double> column(FArray<double, sizeof...(I) + 1>& a, I... j) {
    // An array with no point rows yields an empty span, so ptr is never asked for an element that
    // does not exist.
    if (a.extent(1) == 0) return {};
    // The span covers extent(1) consecutive elements starting at point 1, so it relies on the
    // point index varying fastest in FArray's storage; the trailing indices select the section,
    // and the layer and fraction where present.
    return {a.ptr(1, j...), static_cast<std::size_t>(a.extent(1))};
}

template <class T>
std::span<const T> list_of(const FArray<T, 1>& a) {
    return {a.data(), a.size()};
}

std::span<double> list_of(FArray<double, 1>& a) { return {a.data(), a.size()}; }

// ---------------------------------------------------------------------------
// Checks of the sections as read
// ---------------------------------------------------------------------------

// Every river has at least two sections in slots 1..nxc, the rivers follow
// one another without overlap, and each section's points, bank points and
// breakpoint counts fit their arrays.
void check_sections_as_read(const ModelState& s) {
    // Every section's point count is bounded by the first extent of crosloc, the point dimension
    // shared by the per-point arrays.
    const int maxpts = s.crosloc.extent(1);
    for (int r = 1; r <= s.nriv; ++r) {
        const int f = s.locriv(r);
        const int n = s.nsta(r);
        if (n < 2)
            refuse("ERROR: river " + str(r) + " has " + str(n) +
                   " cross sections; every river needs at least two");
        // Example: a river whose first slot is 5 and which has 3 sections needs slots 5 to 7, so
        // nxc must be at least 7.
        if (f < 1 || f + n - 1 > s.nxc)
            refuse("ERROR: the cross sections of river " + str(r) + " (slots " + str(f) + " to " +
                   str(f + n - 1) + ") lie outside the " + str(s.nxc) + " section slots");
        // Rivers must come in ascending slot order: if river 1 holds slots 1 to 5, river 2 may not
        // start before slot 6.
        if (r > 1 && f < s.locriv(r - 1) + s.nsta(r - 1))
            refuse("ERROR: the cross sections of river " + str(r) + " overlap those of river " +
                   str(r - 1));
        for (int i = f; i <= f + n - 1; ++i) {
            const xc_type& c = s.xc(i);
            const std::string where = " at cross section " + str(i) + " (" + id_of(c) + ")";
            if (s.npt(i) < 1 || s.npt(i) > maxpts)
                refuse("ERROR: " + str(s.npt(i)) + " points" + where +
                       ", expecting 1 to maxpts = " + str(maxpts));
            if (c.lob_point < 1 || c.lob_point > s.npt(i) || c.rob_point < 1 ||
                c.rob_point > s.npt(i))
                refuse("ERROR: bank points " + str(c.lob_point) + " and " + str(c.rob_point) +
                       where + " are not points of the section");
            if (c.nbpu < 0 || c.nbpu > c.bpu.extent(1) || c.nbpd < 0 || c.nbpd > c.bpd.extent(1))
                refuse("ERROR: breakpoint counts" + where +
                       " exceed maxnbp = " + str(c.bpd.extent(1)));
            // nxm is checked only for sections that have a successor in their river, because only
            // those get intermediate sections after them.
            if (i < f + n - 1 && s.nxm(i) < 0)
                refuse("ERROR: negative number of intermediate sections" + where);
        }
    }
}

// ---------------------------------------------------------------------------
// Breakpoint completion
// ---------------------------------------------------------------------------

// A list always starts at the section's first point and ends at its last;
// an empty list becomes first point, left bank, thalweg, right bank, last
// point.
void complete_list(FArray<std::int32_t, 1>& list, std::int32_t& count, int thalweg,
                   const xc_type& c, int npt, int slot, const char* side) {
    // room is the capacity of the list array; need ends the run before any write past it.
    const int room = list.extent(1);
    auto need = [&](int n) {
        if (n > room)
            refuse("ERROR: the " + std::string(side) + " breakpoints of cross section " +
                   str(slot) + " (" + id_of(c) + ") need " + str(n) +
                   " entries, more than maxnbp = " + str(room));
    };
    // Example of the default list: with banks at points 3 and 8, the lowest bottom at point 5 and
    // 10 points, the list becomes 1, 3, 5, 8, 10.
    if (count == 0) {
        need(5);
        list(1) = 1;
        list(2) = c.lob_point;
        list(3) = thalweg;
        list(4) = c.rob_point;
        list(5) = npt;
        count = 5;
        return;
    }
    if (list(1) != 1) {
        need(count + 1);
        // Shifts from the last entry downwards, so each entry is copied before it is overwritten;
        // for example, count 3 with 2, 4, 7 becomes 1, 2, 4, 7.
        for (int k = count; k >= 1; --k) list(k + 1) = list(k);
        list(1) = 1;
        ++count;
    }
    // Tested after the prepend, so count refers to the grown list; with npt 9, the list above
    // becomes 1, 2, 4, 7, 9 with count 5.
    if (list(count) != npt) {
        need(count + 1);
        ++count;
        list(count) = npt;
    }
}

void complete_breakpoints(ModelState& s, int i) {
    int thalweg = 1;
    double lowest = kNoBottom;
    // The strict comparison keeps the first of several equally low points as the thalweg.
    for (int k = 1; k <= s.npt(i); ++k) {
        if (s.bottom(k, i) < lowest) {
            lowest = s.bottom(k, i);
            thalweg = k;
        }
    }
    xc_type& c = s.xc(i);
    // Both lists are completed with the same thalweg; a non-empty list only gains its missing
    // first and last points, never the thalweg or the banks.
    complete_list(c.bpd, c.nbpd, thalweg, c, s.npt(i), i, "downstream");
    complete_list(c.bpu, c.nbpu, thalweg, c, s.npt(i), i, "upstream");
}

// ---------------------------------------------------------------------------
// Moving a section to its new slot
// ---------------------------------------------------------------------------

void move_section(ModelState& s, int from, int to) {
    // Copies every per-section quantity of slot from into slot to and leaves slot from unchanged;
    // xc_interpolate only moves towards a later slot, working backwards from the end.
    s.xc(to) = s.xc(from);
    s.npt(to) = s.npt(from);
    for (FArray<double, 2>* a : {&s.crosloc, &s.bottom, &s.rr, &s.x_gis, &s.y_gis, &s.loc_cut,
                                 &s.loc_cut_y, &s.loc_rr, &s.sect_rr})
        for (int k = 1; k <= a->extent(1); ++k) (*a)(k, to) = (*a)(k, from);
    s.n_cut(to) = s.n_cut(from);
    s.xc_id(to) = s.xc_id(from);
    s.num_rr(to) = s.num_rr(from);
    for (FArray<double, 1>* a :
         {&s.base_rate, &s.crosmin, &s.crosmax, &s.crosmin2, &s.crosmax2, &s.botmin, &s.botmax})
        (*a)(to) = (*a)(from);
    s.sed_parm(to) = s.sed_parm(from);
    s.bed_rock(to) = s.bed_rock(from);
    s.dredge(to) = s.dredge(from);
    // zlay and densityClay0 take the section as their first index, whereas zlayn and pnn_mass take
    // the point first and the section second.
    for (int l = 1; l <= s.zlay.extent(3); ++l)
        for (int t = 1; t <= s.zlay.extent(2); ++t) s.zlay(to, t, l) = s.zlay(from, t, l);
    for (int l = 1; l <= s.densityClay0.extent(2); ++l)
        s.densityClay0(to, l) = s.densityClay0(from, l);
    for (int l = 1; l <= s.zlayn.extent(3); ++l)
        for (int k = 1; k <= s.zlayn.extent(1); ++k) s.zlayn(k, to, l) = s.zlayn(k, from, l);
    for (int c = 1; c <= s.pnn_mass.extent(4); ++c)
        for (int l = 1; l <= s.pnn_mass.extent(3); ++l)
            for (int k = 1; k <= s.pnn_mass.extent(1); ++k)
                s.pnn_mass(k, to, l, c) = s.pnn_mass(k, from, l, c);
}

// ---------------------------------------------------------------------------
// An intermediate section
// ---------------------------------------------------------------------------

// Scalar parameters of the sediment record that intermediate sections blend.
constexpr double sed_parm_record::*kSedParms[] = {
    &sed_parm_record::densC_i,       &sed_parm_record::densC_f,
    &sed_parm_record::densC_e,       &sed_parm_record::csc_item4,
    &sed_parm_record::etaC_i,        &sed_parm_record::etaC_f,
    &sed_parm_record::etaC_e,        &sed_parm_record::er_width_a,
    &sed_parm_record::er_width_b,    &sed_parm_record::repose_dry,
    &sed_parm_record::repose_wet,    &sed_parm_record::active_coef,
    &sed_parm_record::trans_diff,    &sed_parm_record::long_diff,
    &sed_parm_record::sat_item6,     &sed_parm_record::ALPHAD,
    &sed_parm_record::ALPHAS,        &sed_parm_record::sat_item5,
    &sed_parm_record::tau_dep_full,  &sed_parm_record::tau_dep_part,
    &sed_parm_record::conc_eq_part,  &sed_parm_record::ER_LIM,
    &sed_parm_record::tau_ero_surf,  &sed_parm_record::tau_ero_mass,
    &sed_parm_record::ero_rate_surf, &sed_parm_record::ero_rate_mass,
};

// Scour parameters of the bedrock record.
constexpr double bed_rock_type::*kRockParms[] = {
    &bed_rock_type::shear_coef, &bed_rock_type::abr_div,  &bed_rock_type::abr_mult,
    &bed_rock_type::abr_str,    &bed_rock_type::tau_crit,
};

// The area lists of a section record, which intermediate sections take
// entry by entry from their neighbours, and the two halves of the message
// when the neighbours' counts differ.
struct AreaList {
    // Member pointer to this list's entry count within xc_type.
    std::int32_t xc_type::*count;
    // Parallel entry arrays of the list, all blended over the same count.
    std::vector<FArray<double, 1> xc_type::*> entries;
    // first and second are joined into the refusal text when the neighbours' counts differ.
    const char* first;
    const char* second;
};

// Built once, on the first call, as a function-local static, and shared by check_counts and lists.
const std::vector<AreaList>& area_lists() {
    static const std::vector<AreaList> lists = {
        {&xc_type::nlevee,
         {&xc_type::levee_1, &xc_type::levee_2, &xc_type::levee_3},
         "the number of levees at upstream and downstream sections",
         " must be the same to interpolate between them, xc = "},
        {&xc_type::ndead,
         {&xc_type::dead_1, &xc_type::dead_2, &xc_type::dead_3},
         "the number of ineffective flow areas at upstream",
         " and downstream sections must be the same to interpolate between them, xc = "},
        {&xc_type::npdead,
         {&xc_type::pdead_1, &xc_type::pdead_2, &xc_type::pdead_3},
         "the number of permanent ineffective flow areas at upstream",
         " and downstream sections must be the same to interpolate between them, xc = "},
        {&xc_type::nblock,
         {&xc_type::block_1, &xc_type::block_2, &xc_type::block_3},
         "the number of blocked flow areas at upstream and downstream",
         " sections must be the same to interpolate between them, xc = "},
        {&xc_type::nriprap,
         {&xc_type::riprap_1, &xc_type::riprap_2},
         "the number of riprap locations at upstream and downstream",
         " sections must be the same to interpolate between them, xc = "},
    };
    return lists;
}

// The neighbours a and b of an intermediate section differ in the count of
// one of their lists.
[[noreturn]] void lists_differ(const ModelState& s, const char* first, const char* second, int a,
                               int b) {
    // fio::list_write formats the joined text followed by the two slot numbers; the result is cut
    // to 240 characters before it is reported.
    std::string text = fio::list_write(std::string(first) + second, a, b);
    if (text.size() > 240) text.resize(240);
    refuse(text, 2, s.nriv, a);
}

// Point of section i nearest to the station x; the first of equally near.
int nearest_point(const ModelState& s, int i, double x) {
    // Starts from point 1 and switches only on a strictly smaller distance, which keeps the first
    // of equally near points.
    int best = 1;
    double dist = std::abs(s.crosloc(1, i) - x);
    for (int k = 2; k <= s.npt(i); ++k) {
        const double d = std::abs(s.crosloc(k, i) - x);
        if (d < dist) {
            dist = d;
            best = k;
        }
    }
    return best;
}

// Fills the slots strictly between two consecutive given sections a and b of one river. One object
// serves every slot of the pair: fill sets i_ and the weight r_ for each slot in turn, and every
// merge reads a's downstream and b's upstream breakpoint lists.
class Intermediate {
public:
    // work is a shared scratch buffer that receives the merged stations when a merge is run only
    // for its per-point values; last is the river's last slot after renumbering.
    Intermediate(ModelState& s, int river, int a, int b, int last, std::vector<double>& work)
        : s_(s), river_(river), a_(a), b_(b), last_(last), work_(work) {}

    void fill(int i);

private:
    // One merge of a per-point quantity of a and b into i, on the merged
    // stations; returns the merged point count.
    int merge(std::span<const double> sta_a, std::span<const double> sta_b,
              std::span<double> sta_out, std::span<const double> z_a, std::span<const double> z_b,
              std::span<double> z_out) {
        // interpolate_section receives a single breakpoint count, a's nbpd, for both lists;
        // check_counts has already ended the run unless b's nbpu is equal to it.
        const xc_type& ca = s_.xc(a_);
        int count = 0;
        interpolate_section(r_, sta_a, sta_b, sta_out, z_a, z_b, z_out, count, ca.nbpd,
                            list_of(ca.bpd), list_of(s_.xc(b_).bpu), kMergeTol, s_.maxpts);
        return count;
    }
    // Merges a per-point array of a and b into slot i's column while sending the merged stations
    // to work_, so the crosloc of slot i written by the first merge stays in place.
    int merge_points(FArray<double, 2>& a) {
        return merge(column(s_.crosloc, a_), column(s_.crosloc, b_), work_, column(a, a_),
                     column(a, b_), column(a, i_));
    }
    // r_ = 1 gives a's value and r_ = 0 gives b's; for example, r_ = 0.75 with 10 and 20 gives
    // 12.5.
    double blend(double va, double vb) const { return r_ * va + (1.0 - r_) * vb; }

    void check_counts(int nlay);
    void lengths_and_weight();
    void blends(int nlay);
    void new_record(int npt);
    void bank_points();
    void lists();
    void bedrock();

    ModelState& s_;
    int river_, a_, b_, last_;
    std::vector<double>& work_;
    // Slot being filled, set by each call to fill.
    int i_ = 0;
    // Weight of section a, set by lengths_and_weight; it is 1 until the first fill.
    double r_ = 1.0;
};

// The order of steps matters. Every merge and blend needs the weight, and the first merge sets
// slot i's stations and bottom. The bank points are searched on those stations, and new_record
// clears the lists that lists then refills.
void Intermediate::fill(int i) {
    i_ = i;
    const int nlay = s_.nlay(a_);
    check_counts(nlay);
    lengths_and_weight();

    // The only merge that writes the merged stations into slot i itself.
    int npt = merge(column(s_.crosloc, a_), column(s_.crosloc, b_), column(s_.crosloc, i_),
                    column(s_.bottom, a_), column(s_.bottom, b_), column(s_.bottom, i_));
    // The roughness merge runs on the same two profiles, and its count replaces the one from the
    // bottom merge as the point count from here on.
    npt = merge_points(s_.rr);

    // The GIS coordinates and cut locations of every point slot of i are set to -9999 and its cut
    // count to 0, rather than blended.
    for (FArray<double, 2>* a : {&s_.x_gis, &s_.y_gis, &s_.loc_cut, &s_.loc_cut_y})
        for (int k = 1; k <= a->extent(1); ++k) (*a)(k, i_) = -9999.0;
    s_.n_cut(i_) = 0;

    // The number of layers is taken from section a; each layer's zlayn profile is merged point by
    // point, and so are its pnn_mass values for each size fraction.
    for (int l = 1; l <= nlay; ++l) {
        for (int c = 1; c <= s_.nf; ++c)
            npt = merge(column(s_.crosloc, a_), column(s_.crosloc, b_), work_,
                        column(s_.pnn_mass, a_, l, c), column(s_.pnn_mass, b_, l, c),
                        column(s_.pnn_mass, i_, l, c));
        npt = merge(column(s_.crosloc, a_), column(s_.crosloc, b_), work_, column(s_.zlayn, a_, l),
                    column(s_.zlayn, b_, l), column(s_.zlayn, i_, l));
    }
    // zlay has no point index, so it is blended directly for each stream tube of the river.
    for (int l = 1; l <= nlay; ++l)
        for (int t = 1; t <= s_.nstube(river_); ++t)
            s_.zlay(i_, t, l) = blend(s_.zlay(a_, t, l), s_.zlay(b_, t, l));

    blends(nlay);
    new_record(npt);
    bank_points();
    lists();
    bedrock();
}

// Counts that index the arrays of the blend: breakpoints, layers, tubes,
// zones, list entries and bedrock classes must fit.
void Intermediate::check_counts(int nlay) {
    // Each check guards an index that fill, blends, lists or bedrock uses later, so a bad count
    // ends the run with a message instead of writing outside an array.
    const xc_type& ca = s_.xc(a_);
    const xc_type& cb = s_.xc(b_);
    if (ca.nbpd != cb.nbpu)
        refuse("ERROR: cross section " + str(a_) + " (" + id_of(ca) + ") has " + str(ca.nbpd) +
                   " downstream breakpoints and the next cross section " + str(b_) + " (" +
                   id_of(cb) + ") " + str(cb.nbpu) +
                   " upstream breakpoints; they must be the same to interpolate between them",
               2, a_, b_);
    // nlay from section a must fit every array that is blended per layer, since all of them are
    // looped to the same count.
    if (nlay < 0 || nlay > s_.pnn_mass.extent(3) || nlay > s_.zlayn.extent(3) ||
        nlay > s_.zlay.extent(3) || nlay > s_.densityClay0.extent(2))
        refuse("ERROR: " + str(nlay) + " bed layers at cross section " + str(a_) +
               ", more than maxlay = " + str(s_.zlayn.extent(3)));
    if (s_.nstube(river_) < 0 || s_.nstube(river_) > s_.zlay.extent(2))
        refuse("ERROR: " + str(s_.nstube(river_)) + " stream tubes in river " + str(river_) +
               ", more than maxtube = " + str(s_.zlay.extent(2)));
    // Both neighbours are checked because the blends read entries of a and b up to a's counts.
    for (int slot : {a_, b_}) {
        if (s_.num_rr(slot) < 0 || s_.num_rr(slot) > s_.loc_rr.extent(1))
            refuse("ERROR: " + str(s_.num_rr(slot)) + " roughness zones at cross section " +
                   str(slot) + ", more than " + str(s_.loc_rr.extent(1)));
        const xc_type& c = s_.xc(slot);
        for (const AreaList& list : area_lists())
            for (auto entries : list.entries)
                if (c.*list.count < 0 || c.*list.count > (c.*entries).extent(1))
                    refuse("ERROR: " + str(c.*list.count) +
                           " entries in an area list of cross section " + str(slot) +
                           ", more than maxarea = " + str((c.*entries).extent(1)));
    }
    // rock_frac is blended over a's extent, so the arrays of b and i must be at least that long.
    const int nfrac = s_.bed_rock(a_).rock_frac.extent(1);
    if (s_.bed_rock(b_).rock_frac.extent(1) < nfrac || s_.bed_rock(i_).rock_frac.extent(1) < nfrac)
        refuse("ERROR: bedrock gradations of unequal size at cross sections " + str(a_) + " and " +
               str(b_));
}

// Location, overbank reach lengths and the blending weight r.
void Intermediate::lengths_and_weight() {
    // Example: with a = 10 and b = 14 (m = 4), and xt 100 at a and 200 at b, slot 11 gets xt 125,
    // a quarter of a's overbank lengths, and r = |125 - 200| / 100 = 0.75.
    xc_type& ca = s_.xc(a_);
    xc_type& cb = s_.xc(b_);
    xc_type& ci = s_.xc(i_);
    const int m = b_ - a_;
    ci.xt = ca.xt + (cb.xt - ca.xt) * (i_ - a_) / m;
    const double len_l = ca.len_l / m;
    const double len_r = ca.len_r / m;
    ci.len_l = len_l;
    ci.len_r = len_r;
    // a's own lengths are cut to len / m only while the last slot before b is filled, after every
    // earlier slot has divided a's unchanged lengths; cutting them sooner would divide them again.
    // If b closes the river, it takes the same lengths.
    if (i_ == b_ - 1) {
        ca.len_l = len_l;
        ca.len_r = len_r;
        if (b_ == last_) {
            cb.len_l = len_l;
            cb.len_r = len_r;
        }
    }
    const double apart = std::abs(ca.xt - cb.xt);
    // Coincident neighbours would divide by zero; r is then 1, which copies a.
    r_ = apart <= kSameLocation ? 1.0 : std::abs(ci.xt - cb.xt) / apart;
}

void Intermediate::blends(int nlay) {
    const int nxc = s_.nxc;
    const double r = r_;
    // Calls insertx with i = a, j = b and k = the slot being filled; the slot count passed last is
    // not used.
    for (FArray<double, 1>* a :
         {&s_.crosmin, &s_.crosmax, &s_.crosmin2, &s_.crosmax2, &s_.botmin, &s_.botmax})
        insertx(*a, r, a_, b_, i_, nxc);
    for (double xc_type::*f : {&xc_type::cos_skew, &xc_type::cexp, &xc_type::ccon, &xc_type::closs,
                               &xc_type::z_init, &xc_type::q_init})
        insertx(s_.xc, f, r, a_, b_, i_, nxc);
    for (double bed_rock_type::*f : kRockParms) insertx(s_.bed_rock, f, r, a_, b_, i_, nxc);
    // rock_frac is blended here for every slot; bedrock blends it again only when both neighbours
    // have bedrock.
    for (int c = 1; c <= s_.bed_rock(a_).rock_frac.extent(1); ++c)
        s_.bed_rock(i_).rock_frac(c) =
            blend(s_.bed_rock(a_).rock_frac(c), s_.bed_rock(b_).rock_frac(c));
    insertx(s_.base_rate, r, a_, b_, i_, nxc);
    for (double sed_parm_record::*f : kSedParms) insertx(s_.sed_parm, f, r, a_, b_, i_, nxc);
    sed_parm_record& pi = s_.sed_parm(i_);
    const sed_parm_record& pa = s_.sed_parm(a_);
    const sed_parm_record& pb = s_.sed_parm(b_);
    // Fixed lengths of the sediment record's coefficient arrays: 6, 4 and 4 entries.
    for (int k = 1; k <= 6; ++k) pi.cer_coef(k) = blend(pa.cer_coef(k), pb.cer_coef(k));
    for (int k = 1; k <= 4; ++k) pi.fv_conc(k) = blend(pa.fv_conc(k), pb.fv_conc(k));
    for (int k = 1; k <= 4; ++k) pi.fv_vel(k) = blend(pa.fv_vel(k), pb.fv_vel(k));
    for (int l = 1; l <= nlay; ++l)
        s_.densityClay0(i_, l) = blend(s_.densityClay0(a_, l), s_.densityClay0(b_, l));
}

// An intermediate section has no breakpoints, area lists (until they are
// blended below), internal boundary, dredging or bedrock of its own.
void Intermediate::new_record(int npt) {
    // Stores the point count of the last merge. The breakpoint arrays are filled with 1 and
    // counted as empty, and the area-list counts are zeroed.
    s_.npt(i_) = npt;
    xc_type& ci = s_.xc(i_);
    ci.nbpu = 0;
    ci.nbpd = 0;
    ci.bpu.fill(1);
    ci.bpd.fill(1);
    s_.bed_rock(i_).l_rock = false;
    ci.ndead = 0;
    ci.npdead = 0;
    ci.nlevee = 0;
    ci.nblock = 0;
    ci.nriprap = 0;
    s_.xc_id(i_) = 0;
    s_.dredge(i_).l_dredge = false;
    ci.xcid = kInterpId;
}

void Intermediate::bank_points() {
    const xc_type& ca = s_.xc(a_);
    const xc_type& cb = s_.xc(b_);
    // The bank stations are blended between the neighbours and snapped to the nearest merged point
    // of slot i, so the bank points index slot i's own profile.
    const double left = blend(s_.crosloc(ca.lob_point, a_), s_.crosloc(cb.lob_point, b_));
    const double right = blend(s_.crosloc(ca.rob_point, a_), s_.crosloc(cb.rob_point, b_));
    s_.xc(i_).lob_point = nearest_point(s_, i_, left);
    s_.xc(i_).rob_point = nearest_point(s_, i_, right);
}

void Intermediate::lists() {
    // Roughness zone counts must match as well; unequal counts end the run through lists_differ.
    if (s_.num_rr(a_) != s_.num_rr(b_))
        lists_differ(s_, "the number of roughness zones at upstream and downstream",
                     " sectionsmust be the same to interpolate between them, xc = ", a_, b_);
    s_.num_rr(i_) = s_.num_rr(a_);
    for (int z = 1; z <= s_.num_rr(a_); ++z) {
        s_.sect_rr(z, i_) = blend(s_.sect_rr(z, a_), s_.sect_rr(z, b_));
        s_.loc_rr(z, i_) = blend(s_.loc_rr(z, a_), s_.loc_rr(z, b_));
    }
    // Each area list must have equal counts at a and b; slot i takes a's count and blends every
    // entry array entry by entry.
    for (const AreaList& list : area_lists()) {
        xc_type& ca = s_.xc(a_);
        xc_type& cb = s_.xc(b_);
        xc_type& ci = s_.xc(i_);
        if (ca.*list.count != cb.*list.count) lists_differ(s_, list.first, list.second, a_, b_);
        ci.*list.count = ca.*list.count;
        for (auto entries : list.entries)
            for (int k = 1; k <= ca.*list.count; ++k)
                (ci.*entries)(k) = blend((ca.*entries)(k), (cb.*entries)(k));
    }
}

// Bedrock only where both neighbours have it.
void Intermediate::bedrock() {
    bed_rock_type& ra = s_.bed_rock(a_);
    bed_rock_type& rb = s_.bed_rock(b_);
    bed_rock_type& ri = s_.bed_rock(i_);
    // If either neighbour lacks bedrock, slot i keeps the l_rock false set by new_record.
    if (!ra.l_rock || !rb.l_rock) return;
    // The rock profile is merged with the sections' breakpoint lists in the same way as the point
    // profiles, and its merged point count becomes nrock.
    ri.nrock = merge(list_of(ra.rock_sta), list_of(rb.rock_sta), list_of(ri.rock_sta),
                     list_of(ra.rock_z), list_of(rb.rock_z), list_of(ri.rock_z));
    ri.l_rock = true;
    for (double bed_rock_type::*f : kRockParms) insertx(s_.bed_rock, f, r_, a_, b_, i_, s_.nxc);
    for (int c = 1; c <= ra.rock_frac.extent(1); ++c)
        ri.rock_frac(c) = blend(ra.rock_frac(c), rb.rock_frac(c));
}

// ---------------------------------------------------------------------------
// Bed fractions and lengths of every section
// ---------------------------------------------------------------------------

void bed_fractions(ModelState& s, int i) {
    // Copies point 1's layer fractions from pnn_mass to every tube of pn, then layer 1 of pn to
    // pn_tube; nlay is first checked against both layer extents.
    const int nlay = s.nlay(i);
    if (nlay < 0 || nlay > s.pn.extent(3) || nlay > s.pnn_mass.extent(3))
        refuse("ERROR: " + str(nlay) + " bed layers at cross section " + str(i) +
               ", more than maxlay = " + str(s.pn.extent(3)));
    for (int l = 1; l <= nlay; ++l)
        for (int c = 1; c <= s.nf; ++c)
            for (int t = 1; t <= s.pn.extent(2); ++t) s.pn(i, t, l, c) = s.pnn_mass(1, i, l, c);
    // Guards the read of layer 1 below when pn has no layer dimension.
    if (s.pn.extent(3) < 1) return;  // no bed layers at all
    for (int c = 1; c <= s.nf; ++c)
        for (int t = 1; t <= s.pn_tube.extent(2); ++t) s.pn_tube(i, t, c) = s.pn(i, t, 1, c);
}

// Example: three sections at xt 0, 100 and 300 give len_ch 100, 200 and 100 (the last being half
// the last gap) and cvlen_ch 50, 150 and 100. This needs at least two sections, as
// check_sections_as_read ensures; with exactly two, the middle loop does not run.
void river_lengths(ModelState& s, int f, int last) {
    auto xt = [&](int j) { return s.xc(j).xt; };
    xc_type& cf = s.xc(f);
    cf.len_ch = std::abs(xt(f + 1) - xt(f));
    cf.cvlen_ch = cf.len_ch / 2.0;
    cf.cvlen_l = cf.len_l / 2.0;
    cf.cvlen_r = cf.len_r / 2.0;
    for (int j = f + 1; j < last; ++j) {
        xc_type& c = s.xc(j);
        c.len_ch = std::abs(xt(j + 1) - xt(j));
        c.cvlen_ch = std::abs(xt(j + 1) - xt(j - 1)) / 2.0;
        // Each overbank control length averages the section's own reach length and that of the
        // section upstream.
        c.cvlen_l = (c.len_l + s.xc(j - 1).len_l) / 2.0;
        c.cvlen_r = (c.len_r + s.xc(j - 1).len_r) / 2.0;
    }
    xc_type& cl = s.xc(last);
    cl.len_ch = std::abs(xt(last) - xt(last - 1)) / 2.0;
    cl.cvlen_ch = cl.len_ch;
    cl.cvlen_l = s.xc(last - 1).len_l / 2.0;
    cl.cvlen_r = s.xc(last - 1).len_r / 2.0;
}

}  // namespace

void xc_interpolate() {
    ModelState& s = state();
    const int nriv = s.nriv;

    // Runs before anything is written, so the slot arithmetic below can rely on in-range counts
    // and non-negative nxm.
    check_sections_as_read(s);

    // Breakpoint completion of every section as read.
    for (int r = 1; r <= nriv; ++r)
        for (int i = s.locriv(r); i < s.locriv(r) + s.nsta(r); ++i) complete_breakpoints(s, i);

    // Counts and first slots as read.
    std::vector<int> nsta_read(static_cast<std::size_t>(nriv) + 1);
    // The renumbering overwrites nsta and locriv, so their values as read are kept for the moves
    // and for pairing the neighbours.
    std::vector<int> locriv_read(static_cast<std::size_t>(nriv) + 1);
    for (int r = 1; r <= nriv; ++r) {
        nsta_read[r] = s.nsta(r);
        locriv_read[r] = s.locriv(r);
    }
    // locxc maps an old slot to its new one; 0 marks slots that hold no given section.
    s.locxc.fill(0);

    // New slots: each section is followed by its intermediate sections.
    // Slot sums in 64 bits: counts of intermediate sections near the integer
    // limit are refused below instead of wrapping around.
    for (int r = 1; r <= nriv; ++r) {
        // River 1 keeps its first slot; each later river starts one slot past the new end of the
        // river before it. Example: river 1, read at slots 1 to 3 with nxm 2 and 1, gets slots 1,
        // 4 and 6 and ends at 6, so river 2 starts at 8.
        if (r > 1) s.locriv(r) = s.locriv(r - 1) + s.nsta(r - 1) + 1;
        std::int64_t slot = s.locriv(r);
        std::int64_t added = 0;
        for (int j = 1; j <= nsta_read[r]; ++j) {
            const int old = locriv_read[r] + j - 1;
            // The moves run from the end backwards, so a move to an earlier slot could overwrite a
            // section that has not yet moved.
            if (slot < old)
                refuse("ERROR: cross section " + str(old) + " of river " + str(r) +
                       " would move to the earlier slot " + str(slot));
            // Slots past nxc are not recorded; the check after the loop ends the run for such a
            // river.
            if (slot <= s.nxc) s.locxc(old) = static_cast<int>(slot);
            if (j < nsta_read[r]) {
                slot += 1 + std::int64_t{s.nxm(old)};
                added += s.nxm(old);
            }
        }
        const std::int64_t last = s.locriv(r) + nsta_read[r] + added - 1;
        if (last > s.nxc)
            refuse("ERROR: river " + str(r) + " with its intermediate cross sections needs slots " +
                   str(s.locriv(r)) + " to " + str(last) + ", but nxc = " + str(s.nxc));
        s.nsta(r) = static_cast<int>(nsta_read[r] + added);
    }

    // Move from the end, so that no section is overwritten before it moved.
    for (int r = nriv; r >= 1; --r) {
        for (int j = nsta_read[r]; j >= 1; --j) {
            const int old = locriv_read[r] + j - 1;
            const int slot = s.locxc(old);
            if (slot != old) move_section(s, old, slot);
            // The idxc of a given section's new slot records its ordinal j within its river as
            // read, in an i4 field; intermediate slots get none here.
            s.idxc(slot) = fio::format("(i4)", j);
        }
    }

    // Intermediate sections, each from its two neighbouring given sections.
    std::vector<double> work(static_cast<std::size_t>(s.maxpts > 0 ? s.maxpts : 0));
    for (int r = 1; r <= nriv; ++r) {
        const int last = s.locriv(r) + s.nsta(r) - 1;
        for (int j = 1; j < nsta_read[r]; ++j) {
            // a and b are the new slots of consecutive given sections; the slots strictly between
            // them are filled in order, each from a and b only.
            const int a = s.locxc(locriv_read[r] + j - 1);
            const int b = s.locxc(locriv_read[r] + j);
            Intermediate between(s, r, a, b, last, work);
            for (int i = a + 1; i < b; ++i) between.fill(i);
        }
    }

    // Runs over every slot of each river after the fills, so intermediate sections also get tube
    // fractions, taken from their merged pnn_mass.
    for (int r = 1; r <= nriv; ++r)
        for (int i = s.locriv(r); i < s.locriv(r) + s.nsta(r); ++i) bed_fractions(s, i);

    for (int r = 1; r <= nriv; ++r) river_lengths(s, s.locriv(r), s.locriv(r) + s.nsta(r) - 1);
}

}  // namespace zephra
