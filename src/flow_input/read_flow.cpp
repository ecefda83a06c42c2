/*
 * Reads the flow and geometry records in two passes. count_flow_records scans every record up to
 * END and tallies sections, points, areas, series rows and internal conditions into the model
 * state and a FlowCounts. read_flow then refuses short rivers, rewinds both units, writes a
 * summary, allocates the model arrays and reads the records again river by river. The arrays are
 * sized from the first pass's totals, so that pass must finish before allocation. check_junctions
 * runs once every river is read, and finish_flow_input reports the run's modes and derives reach
 * and control-volume lengths.
 */
#include "flow_input/read_flow.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "flow_input/commchk.hpp"
#include "flow_input/flow_counts.hpp"
#include "flow_input/junctions.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "flow_input/record_reader.hpp"
#include "model/allocate_arrays.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "model/wall_clock.hpp"
#include "support/fortran_format.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// True when key equals any entry of keys, found by a linear search.
bool key_in(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Reads the items of the current record of the counting pass; a failure
// reports the record under key and ends the run.
template <class... A>
void count_items_of(RecordReader& rd, std::string_view key, A&... a) {
    rd.set_key(key);
    if (rd.try_items(a...) != 0) rd.fail();
}

const std::string kStars(75, '*');

}  // namespace

// Counting pass. The record is matched by several independent if-chains, so one key can feed more
// than one tally. LNF, for example, adds to nibc_total and also closes series. maxtube, maxpts and
// maxnbp start at floors of 1, 2 and 5 rather than 0.
FlowCounts count_flow_records(RecordReader& rd) {
    ModelState& s = state();
    s.nxc = 0;
    s.maxnts = 0;
    s.nibc_total = 0;
    s.maxarea = 0;
    s.nf = 0;
    s.maxlay = 0;
    s.floodplain_option = 0;
    s.veg_switch = 0;
    s.maxtube = 1;
    s.maxpts = 2;
    s.maxnbp = 5;

    FlowCounts c;
    // Indexed by the order of the UFB records; back() is the river being counted, so an XST adds
    // to the river whose UFB came last.
    std::vector<int> xst_per_river;  // grows with every UFB record
    std::vector<int> ni_per_river;

    // Tallies of the section being counted.
    int points = 0, dead = 0, pdead = 0, levee = 0, block = 0, riprap = 0;
    // Each section starts at 2 boundary points per end, so maxnbp becomes 2 plus the items of that
    // section's XBU or XBD records.
    int bp_up = 2, bp_down = 2;
    // Series tallies: upstream, downstream, internal, lateral rows.
    int nu = 0, nd = 0, ni = 0, nl = 0;
    int n_ydt = 0, n_tmp = 0;
    // Default taken when no YST record sets item 1; at END, maxlay is raised to at least this.
    int n_bed_layers = 3;
    // Blank-filled to 8 characters so it can be compared with the padded "FIXED   " after the
    // read.
    std::string sbs_method(8, ' ');

    // Folds the tallies of the section just counted into the running maxima. It is called when the
    // next XST begins and again at END. The call at the first XST sees only zeros, which leaves
    // every maximum unchanged.
    auto close_section = [&] {
        s.maxpts = std::max(s.maxpts, points);
        c.max_dead = std::max(c.max_dead, dead);
        c.max_pdead = std::max(c.max_pdead, pdead);
        c.max_levee = std::max(c.max_levee, levee);
        c.max_block = std::max(c.max_block, block);
        c.max_riprap = std::max(c.max_riprap, riprap);
        s.maxnbp = std::max({s.maxnbp, bp_up, bp_down});
    };

    for (;;) {
        rd.next();
        if (rd.is("END")) break;
        const std::string_view k = rd.record_key();
        const int n = rd.nitems();

        // Sections and their lists.
        if (k == "UFB") {
            xst_per_river.push_back(0);
            ni_per_river.push_back(0);
        } else if (k == "XST") {
            double v1 = 0.0, v2 = 0.0, v3 = 0.0, v4 = 0.0;
            int n_interp = 0;
            count_items_of(rd, "XST", v1, v2, v3, v4, n_interp);
            if (xst_per_river.empty())
                err_sub("read_flow", "ERROR: check input data, no UFB record was found", -1);
            // A negative count would shrink the section slots below the
            // sections read.
            if (n_interp < 0)
                err_sub("read_flow",
                        "ERROR: negative number of sections to interpolate in record XST, line:",
                        -1, 1, rd.lineno());
            // The slot count must stay a 4-byte integer.
            if (static_cast<long long>(s.nxc) + 1 + n_interp > std::numeric_limits<int>::max() / 2)
                err_sub("read_flow",
                        "ERROR: too many sections to interpolate in record XST, line:", -1, 1,
                        rd.lineno());
            // Closes the previous section before this XST's counts start.
            close_section();
            xst_per_river.back() += 1;
            ni_per_river.back() += n_interp;
            // Each XST takes one slot plus the sections interpolated after it: an XST with 3 to
            // interpolate adds 4.
            s.nxc += 1 + n_interp;
            if (n_interp > 0) c.interpolation = true;
            points = dead = pdead = levee = block = riprap = 0;
            bp_up = bp_down = 2;
        } else if (k == "XSP") {
            // XSP items are pairs, one pair per point: 10 items give 5 points. Integer division
            // drops an odd trailing item.
            points += n / 2;
        } else if (key_in(k, {"XIX", "XII"})) {
            // Three items per ineffective area; the levee and blocked lists below count the same
            // way, riprap in pairs.
            dead += n / 3;
        } else if (key_in(k, {"XPX", "XPI"})) {
            pdead += n / 3;
        } else if (key_in(k, {"XLX", "XLI"})) {
            levee += n / 3;
        } else if (key_in(k, {"XBX", "XBI"})) {
            block += n / 3;
        } else if (key_in(k, {"XRX", "XRI"})) {
            riprap += n / 2;
        } else if (k == "XBU") {
            bp_up += n;
        } else if (k == "XBD") {
            bp_down += n;
        }

        // Sizes and switches read on the way.
        if (key_in(k, {"INF", "LNF", "LNS"})) {
            int count = 0;
            count_items_of(rd, k, count);
            // Refused here, on its own line: a negative count would shrink
            // the total that an earlier river's record is checked against.
            if (count < 0)
                err_sub("read_flow",
                        "error in read_flow: negative count in record " + std::string(k) +
                            ", line:",
                        -1, 1, rd.lineno());
            // Comparing with INT_MAX/2 minus the running total keeps the sum at or below INT_MAX/2
            // without ever overflowing in the test.
            if (count > std::numeric_limits<int>::max() / 2 - s.nibc_total)
                err_sub("read_flow",
                        "error in read_flow: count too large in record " + std::string(k) +
                            ", line:",
                        -1, 1, rd.lineno());
            s.nibc_total += count;
        } else if (k == "YFP") {
            count_items_of(rd, "YFP", s.floodplain_option);
        } else if (k == "YST") {
            count_items_of(rd, "YST", n_bed_layers, s.yst_r2, s.n_sed_sub, s.yst_i4, s.yst_r5,
                           s.yst_r6, s.maxlay);
        } else if (k == "VEG") {
            count_items_of(rd, "VEG", s.veg_switch);
        } else if (k == "SBS") {
            // Binds the 8-character text so the list read fills sbs_method in place.
            auto method = fio::fixed_char(sbs_method, 8);
            count_items_of(rd, "SBS", method);
            sbs_method = to_upper(sbs_method);
            // A method other than FIXED, when no positive layer count has been read yet, gets 30
            // layers and the two YST defaults. A later YST still overwrites them.
            if (sbs_method != "FIXED   " && s.maxlay <= 0) {
                s.maxlay = 30;
                s.yst_r5 = 0.01f;
                s.yst_r6 = 2.0;
            }
        } else if (k == "YSG") {
            ++s.nf;
        } else if (k == "YDT") {
            ++n_ydt;
        } else if (k == "TMP") {
            ++n_tmp;
        }

        // Rows of the time series.
        if (k == "U00") {
            // Junction records add one row per river item; the other upstream records add one row
            // each.
            nu += n;
        } else if (key_in(k, {"U01", "U02", "US3", "US4", "US5"})) {
            nu += 1;
        } else if (k == "D00") {
            nd += n;
        } else if (key_in(k, {"D01", "D02", "D03", "D05", "DLA", "DLB", "DLC"})) {
            nd += 1;
        } else if (k == "D04") {
            // D04 counts as 4 rows and D09 as 3, matching the fixed row counts used for them here.
            nd += 4;
        } else if (k == "D09") {
            nd += 3;
        } else if (key_in(k, {"I01", "I02", "I03", "I05", "I6A", "I8A", "IBG"})) {
            ni += 1;
        } else if (k == "I04") {
            ni += 4;
        } else if (key_in(k, {"I06", "I08"})) {
            ni += 8;
        } else if (k == "I8B") {
            ni += 7;
        } else if (key_in(k, {"LFD", "LS2", "LS3", "LS4", "LS5"})) {
            nl += 1;
        }

        // Records that close series.
        if (key_in(k, {"IFB", "LNF"})) {
            // IFB and LNF close a run of series: maxnts takes the largest count seen so far, and
            // only the internal count restarts.
            s.maxnts = std::max({s.maxnts, nd, nu, ni});
            ni = 0;
        }
        if (key_in(k, {"LFL", "XIN", "LSL", "BTT"})) {
            s.maxnts = std::max({s.maxnts, nu, nl});
            nu = 0;
            nl = 0;
        }
        if (k == "LNS") {
            s.maxnts = std::max(s.maxnts, nu);
            nu = 0;
        }
    }

    // Derivations at END, in this order.
    s.maxlay = std::max(s.maxlay, n_bed_layers);
    // Folds the last section's tallies in, since no further XST follows it.
    close_section();
    s.nriv = static_cast<int>(xst_per_river.size());
    // At least 1, so arrays sized by maxarea are never empty.
    s.maxarea = std::max({1, c.max_dead, c.max_pdead, c.max_levee, c.max_block, c.max_riprap});
    // Leaves room around the largest section: 20 points become 44 with interpolation or 22
    // without.
    s.maxpts = c.interpolation ? 2 * s.maxpts + 4 : s.maxpts + 2;
    s.maxnts = std::max({3, s.maxnts, n_ydt, n_tmp});
    // One spare slot per river, matching the nsta+1 spacing of locriv and the xc(l+1) that
    // finish_flow_input writes.
    s.nxc += s.nriv;
    // Options 1 and 3 use three sub channels, 0 and 2 use one; any other YFP value is reported
    // through err_sub.
    if (s.floodplain_option == 1 || s.floodplain_option == 3) {
        s.maxtube = 3;
    } else if (s.floodplain_option == 0 || s.floodplain_option == 2) {
        s.maxtube = 1;
    } else {
        err_sub("read_flow", "improper values at record YFP", 1, 1, 0.0);
    }

    // Copied into 1-based arrays: the r-th UFB record's counts go to index r.
    c.xst_per_river.allocate(s.nriv);
    c.ni_per_river.allocate(s.nriv);
    for (int r = 1; r <= s.nriv; ++r) {
        c.xst_per_river(r) = xst_per_river[r - 1];
        c.ni_per_river(r) = ni_per_river[r - 1];
    }
    return c;
}

// now holds year, month, day, zone offset in minutes, then hour, minute, second and millisecond.
void write_flow_summary(int unit_echo, const std::string& version, const FlowCounts& counts,
                        const ClockReading& now) {
    const ModelState& s = state();
    // Date as yyyymmdd, time as hhmmss.sss, zone as +hhmm.
    const std::string run_date = fio::format("(i4.4,2i2.2)", now[0], now[1], now[2]);
    const std::string run_time = fio::format("(3i2.2,'.',i3.3)", now[4], now[5], now[6], now[7]);
    // The offset is in minutes: -330 gives sign "-", 5 and 30, written "-0530".
    const int offset = now[3];
    const std::string run_zone = fio::format("(a1,2i2.2)", offset < 0 ? "-" : "+",
                                             std::abs(offset) / 60, std::abs(offset) % 60);
    std::string ver = version;
    // Padded to 10 so the 5-character substring below always exists, even for a short version
    // text.
    ver.resize(10, ' ');

    UnitTable& u = units();
    u.write_line(unit_echo, "****************************SUMMARY****************************************");
    u.write(unit_echo, "(a70,1x,a5)", "ZEPHRA VERSION =", ver.substr(0, 5));
    u.write(unit_echo, "(a70,1x,a8)", "Simulation Date =", run_date.substr(0, 8));
    u.write(unit_echo, "(a70,1x,a6,1x,a5)", "Simulation Time =", run_time.substr(0, 6),
            run_zone.substr(0, 5));
    u.write(unit_echo, "(a70,i5)", "Number of rivers =", s.nriv);
    for (int r = 1; r <= s.nriv; ++r)
        u.write(unit_echo, "(a66,i2,a2,i5)", "Number of cross sections in river ", r, " =",
                counts.xst_per_river(r));
    const auto line = [&](const char* label, int value) {
        u.write(unit_echo, "(a70,i5)", label, value);
    };
    // Subtracts the spare slot per river added at END, leaving the sections actually read.
    line("Total number of cross sections used in simulation =", s.nxc - s.nriv);
    line("Max number of sub channels =", s.maxtube);
    line("Max number of points in each cross section =", s.maxpts);
    line("Max number of ineffective area in each cross section =", counts.max_dead);
    line("Max number of permanent ineffective area in each cross section =", counts.max_pdead);
    line("Max number of levee area in each cross section =", counts.max_levee);
    line("Max number of blocked area in each cross section =", counts.max_block);
    line("Total number of internal boundary conditions =", s.nibc_total);
    line("Number of sediment classes =", s.nf);
    line("Number of sediment input bed layers =", s.maxlay);
    u.write_line(unit_echo, kStars);
}

// Runs after every river's sections are read, since it walks all of xc through locriv and nsta.
void finish_flow_input(int unit_echo) {
    ModelState& s = state();
    UnitTable& u = units();
    u.write(unit_echo, "(45x,a)", "END OF FLOW INPUT");

    auto mode = [&](const char* text) {
        screen_line(text);
        u.write(unit_echo, "(45x,a)", text);
    };
    if (s.isolve == 1) mode("STEADY FLOW");
    if (s.isolve > 1) mode("UNSTEADY FLOW");
    if (s.sed_method == 0) mode("NO SEDIMENT TRANSPORT");
    if (s.sed_method == 1) mode("EXNER SEDIMENT ROUTING");
    if (s.sed_method > 1) mode("UNSTEADY SEDIMENT ROUTING");
    if (s.veg_switch > 0) mode("VEGETATION");

    // Stations are scaled before the lengths are taken, so the lengths come out in the scaled
    // units, as the lateral positions do in read_laterals.
    for (int i = 1; i <= s.nxc; ++i) s.xc(i).xt *= s.xfactor;

    for (int r = 1; r <= s.nriv; ++r) {
        // River r holds slots f to l; slot l+1 is its spare slot.
        const int f = s.locriv(r);
        const int l = f + s.nsta(r) - 1;
        auto xt = [&](int j) { return s.xc(j).xt; };

        // Channel lengths: to the next section, and the control length
        // halfway to each neighbour.
        s.xc(f).len_ch = std::abs(xt(f + 1) - xt(f));
        // Example: stations 0, 100, 300 give f a length of 100 and a control length of 50. The
        // middle section gets 200 and 0.5*300 = 150, and the last gets 100 for both.
        s.xc(f).cvlen_ch = 0.5 * std::abs(xt(f + 1) - xt(f));
        for (int j = f + 1; j < l; ++j) {
            s.xc(j).len_ch = std::abs(xt(j + 1) - xt(j));
            s.xc(j).cvlen_ch = 0.5 * std::abs(xt(j + 1) - xt(j - 1));
        }
        const double half_last = 0.5 * std::abs(xt(l) - xt(l - 1));
        s.xc(l).len_ch = s.xc(l).cvlen_ch = half_last;
        // The spare slot gets the same half length as the last section.
        s.xc(l + 1).len_ch = s.xc(l + 1).cvlen_ch = half_last;

        // Overbank lengths: the channel length where none was given.
        if (s.nsta(r) < 1) continue;
        for (int j = f; j <= l; ++j) {
            // An overbank length below 1e-10 counts as not given.
            if (s.xc(j).len_l < 1e-10) s.xc(j).len_l = s.xc(j).len_ch;
            if (s.xc(j).len_r < 1e-10) s.xc(j).len_r = s.xc(j).len_ch;
        }
        s.xc(f).cvlen_l = 0.5 * s.xc(f).len_l;
        s.xc(f).cvlen_r = 0.5 * s.xc(f).len_r;
        for (int j = f + 1; j < l; ++j) {
            // Averages the overbank reaches on both sides: len_l of j-1 is the reach from j-1 to
            // j. Reaches of 80 and 120 give 100.
            s.xc(j).cvlen_l = 0.5 * (s.xc(j - 1).len_l + s.xc(j).len_l);
            s.xc(j).cvlen_r = 0.5 * (s.xc(j - 1).len_r + s.xc(j).len_r);
        }
        s.xc(l).cvlen_l = 0.5 * s.xc(l - 1).len_l;
        s.xc(l).cvlen_r = 0.5 * s.xc(l - 1).len_r;
    }
}

namespace {

// Clears the river-end records of river r before its records are read.
void reset_river_bcs(int r) {
    ModelState& s = state();
    // The three tables that use junction lists and coefficients are cleared alike. Only coef slots
    // up to coef_slots_in_use are reset.
    for (auto* arr : {&s.us_bc, &s.ds_bc, &s.ds_bc2}) {
        series_type& bc = (*arr)(r);
        bc.npts = 0;
        bc.jriv.fill(0);
        bc.xtab.fill(0.0);
        bc.ytab.fill(0.0);
        for (int k = 1; k <= coef_slots_in_use; ++k) bc.coef(k) = 0.0;
    }
    series_type& bc3 = s.ds_bc3(r);
    bc3.npts = 0;
    bc3.xtab.fill(0.0);
    bc3.ytab.fill(0.0);
    bc3.ytab2.fill(0.0);
    bc3.ytab3.fill(0.0);
}

// Initial values of the arrays that the second pass fills in part.
void set_initial_values(const FlowCounts& c) {
    ModelState& s = state();
    s.base_rate.fill(0.0);
    s.bottom.fill(0.0);
    s.crosloc.fill(0.0);
    // Same option rule as maxtube in the counting pass.
    const int tubes = (s.floodplain_option == 1 || s.floodplain_option == 3) ? 3 : 1;
    s.nstube.fill(tubes);
    for (int r = 1; r <= s.nriv; ++r) s.nsta(r) = c.xst_per_river(r);
    if (s.nriv >= 1) s.locriv(1) = 1;
    // Each river starts after the previous river's sections and its spare slot: nsta of 5 and 4
    // give locriv 1 and 7.
    for (int r = 1; r < s.nriv; ++r) s.locriv(r + 1) = s.locriv(r) + s.nsta(r) + 1;
    for (int i = 1; i <= s.nxc; ++i) {
        s.dredge(i).l_dredge = false;
        s.bed_rock(i).l_rock = false;
        s.bed_rock(i).rock_frac.fill(0.0);
    }
}

}  // namespace

void read_flow(int unit_in, int unit_echo, int& lineno, const std::string& version,
               bool& l_station_first) {
    ModelState& s = state();
    RecordReader rd(unit_in, unit_echo, lineno);

    // Reads through to END; the units are rewound below for the second pass.
    FlowCounts counts = count_flow_records(rd);

    // The hydraulics and the reach lengths look at a section's neighbours
    // within its river, so every river needs two sections at least.
    for (int r = 1; r <= s.nriv; ++r) {
        // Checked before the summary and allocation, so a short river stops the run before
        // anything is sized for it.
        if (counts.xst_per_river(r) < 2)
            err_sub("read_flow", "ERROR: a river needs at least two cross sections, river:", -1,
                    1, static_cast<double>(r));
    }

    units().rewind(unit_in);
    units().rewind(unit_echo);
    // The second pass numbers lines from the top again and overwrites the echo of the first pass.
    lineno = 0;
    write_flow_summary(unit_echo, version, counts, wall_clock());

    FlowInput fi;
    // At least 1 each, so the per-section area lists are never zero-sized.
    fi.maxdead = std::max(1, counts.max_dead);
    fi.maxpdead = std::max(1, counts.max_pdead);
    fi.maxlev = std::max(1, counts.max_levee);
    fi.maxblock = std::max(1, counts.max_block);
    fi.xst_per_river = counts.xst_per_river;
    fi.ni_per_river = counts.ni_per_river;

    read_titles(rd);
    // The model's arrays first: their allocation refuses sizes beyond the
    // machine's memory before anything of such a size is taken.
    allocate_arrays();
    fi.ibc_loc.allocate(std::max(0, s.nibc_total));
    fi.up_line.allocate(s.nriv);
    fi.down_line.allocate(s.nriv);
    set_initial_values(counts);

    // Second pass, in the fixed record order.
    read_run_control(rd, fi);
    s.xc_id.fill(0);
    fi.ninf = 0;
    for (int r = 1; r <= s.nriv; ++r) {
        reset_river_bcs(r);
        read_rating_points(rd, r);
        // The lines of the end records are kept for the messages of check_junctions.
        fi.up_line(r) = read_upstream_bc(rd, r);
        fi.down_line(r) = read_downstream_bc(rd, r);
        // An outlet weir's record is the last one read: its crest is checked
        // once the river's sections are read.
        fi.outlet_record = {};
        // Taken straight after read_downstream_bc, while the current line is still the weir's
        // coefficient record.
        if (s.ds_bc(r).bc_type == bc_code::weir) fi.outlet_record = {rd.line(), rd.lineno()};
        // Index of the first internal condition that this river's records add, used to attach and
        // check only this river's conditions.
        const int first_ibc = fi.ninf + 1;
        read_internal_bcs(rd, fi, r);
        read_laterals(rd, r);
        read_river_name(rd, r);
        // Section j of river r goes to slot locriv(r)+j-1, leaving slot locriv(r)+nsta(r) as the
        // spare.
        for (int j = 1; j <= s.nsta(r); ++j) read_section(rd, fi, r, j, s.locriv(r) + j - 1);
        attach_internal_bcs(fi, r, first_ibc);
        check_structure_elevations(rd, fi, r, first_ibc);
        check_bridge_roads(fi, r, first_ibc);
    }
    // Runs only after all rivers are read, since each junction list is compared with those of the
    // other rivers.
    check_junctions(fi.up_line, fi.down_line);

    finish_flow_input(unit_echo);
    l_station_first = fi.l_station_first;
}

}  // namespace zephra
