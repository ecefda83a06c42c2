// The records of one cross section: XIN, XST, XSP rows, the area lists XIX,
// XPX, XLX, XBX and the riprap rows XRX, the breakpoints XBU and XBD, the
// roughness zones XRH, XNM, the bank stations XOX, the skew XSK, the loss
// coefficients XFL and the cut line XSL, read into one slot of the model
// state; then the points are placed on the map along the cut line.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "flow_input/commchk.hpp"
#include "flow_input/convert2gis.hpp"
#include "flow_input/read_flow_parts.hpp"
#include "flow_input/value_check.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/fortran_format.hpp"
#include "support/list_read.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr std::string_view kTag = "read_flow";

// Breakpoint stations one side of a section may give.
constexpr int kMaxBreakpoints = 200;
// Roughness zones of one section (the first extent of loc_rr and sect_rr).
constexpr int kMaxZones = 60;

// Ends the run with a message and one value.
void fatal(const std::string& text, double value) { err_sub(kTag, text, -1, 1, value); }

// A message in free format (list-directed), without trailing blanks.
template <class... A>
std::string free_text(const A&... a) {
    std::string s = fio::list_write(a...);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Largest magnitude of a station, elevation, location or length: beyond it
// areas, conveyances and their squares leave the range of a double.
constexpr double kMaxMagnitude = 1e15;

// Refuses a value beyond kMaxMagnitude, naming the record and its line.
void check_magnitude(const RecordReader& rd, double v) {
    if (std::abs(v) <= kMaxMagnitude) return;
    fatal(fio::format("(a,a,a)", "ERROR: value beyond +-1e15 in record ", rd.record_key(),
                      ", line:"),
          rd.lineno());
}

// The n items of the current record as reals; a value that cannot be read
// reports the record, and so does one beyond kMaxMagnitude.
std::vector<double> read_reals(RecordReader& rd, int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    fio::ListReader in(rd.data(), fio::RealValues::finite);
    for (double& d : v) in.read(d);
    if (in.status() != 0) rd.fail();
    for (const double d : v) check_magnitude(rd, d);
    return v;
}

// Echo line of the current record: each value by the format of its
// position (the formats repeat), all on the record's line.
void echo_values(const RecordReader& rd, const std::vector<double>& v,
                 std::initializer_list<std::string_view> formats) {
    std::string s = rd.echo_head();
    const auto* f = formats.begin();
    for (double d : v) {
        s += fio::format(*f, d);
        if (++f == formats.end()) f = formats.begin();
    }
    units().write_line(rd.unit_echo(), s);
}

// Index of the point whose station is nearest to b, starting from the given
// distance: only a strictly smaller distance replaces it, so of equally
// near points the lower index wins.  0 when no point is nearer than start.
int nearest_point(const ModelState& s, int i, double b, double start) {
    double best = start;
    int k_best = 0;
    for (int k = 1; k <= s.npt(i); ++k) {
        const double d = std::abs(s.crosloc(k, i) - b);
        if (d < best) {
            best = d;
            k_best = k;
        }
    }
    return k_best;
}

// XIN: identifier, initial water surface, initial discharge.
void read_ident(RecordReader& rd, xc_type& xc) {
    rd.mandatory("XIN", 3);
    std::string id;
    auto id_item = fio::fixed_char(id, text_len_xcid);
    rd.items(id_item, xc.z_init, xc.q_init);
    xc.xcid = id;
    rd.echo("a30,1x,2f12.2", xc.xcid, xc.z_init, xc.q_init);
}

// XST: location, overbank reach lengths, elevation shift, interpolation
// count, hot-start flag, base-level rate.  Returns the elevation shift.
double read_station(RecordReader& rd, int r, int j, int i) {
    ModelState& s = state();
    xc_type& xc = s.xc(i);
    rd.mandatory("XST", 7);
    double shift = 0.0;
    rd.items(xc.xt, xc.len_l, xc.len_r, shift, s.nxm(i), s.iHotC(i), s.base_rate(i));
    rd.echo("4f12.2,2i12,f12.2", xc.xt, xc.len_l, xc.len_r, shift, s.nxm(i), s.iHotC(i),
            s.base_rate(i));
    for (const double v : {xc.xt * s.xfactor, xc.len_l, xc.len_r, shift, s.base_rate(i)})
        check_magnitude(rd, v);

    if (j == s.nsta(r) && s.nxm(i) != 0) {
        fatal("No cross section intropolation at the last cross section, line: ", rd.lineno());
    }
    if (j >= 2 && std::abs(xc.xt - s.xc(i - 1).xt) * s.xfactor < static_cast<double>(0.001f)) {
        rd.refuse("location along the river (XST item 1) = " + value_text(xc.xt) +
                  " lies within 0.001 of the previous section's " + value_text(s.xc(i - 1).xt) +
                  fio::format("(a,i0,a,i0,a)", ": the distance between cross sections ", j - 1,
                              " and ", j, " is too small"));
    }
    // The river's sections run one way, as its first two set it: a section
    // that turns back would count its reach twice.
    if (j >= 3) {
        const std::string problem =
            direction_problem(InputFile::main, "XST", 1, s.xc(i - j + 1).xt,
                              s.xc(i - j + 2).xt, s.xc(i - 1).xt, xc.xt);
        if (!problem.empty()) rd.refuse(problem);
    }
    check_values(rd, "XST",
                 {xc.xt, xc.len_l, xc.len_r, shift, double(s.nxm(i)), double(s.iHotC(i)),
                  s.base_rate(i)});
    return shift;
}

// XSP rows: the points, then the spacing of their stations and the
// elevation shift.
void read_points(RecordReader& rd, const FlowInput& fi, int i, double shift) {
    ModelState& s = state();
    int n = 0;
    std::string last_text;
    int last_lineno = 0;
    while (rd.optional("XSP")) {
        if (rd.nitems() % 2 != 0) rd.fail();
        if (n + rd.nitems() / 2 > s.maxpts) rd.fail();
        const std::vector<double> v = read_reals(rd, rd.nitems());
        std::vector<double> shown;
        for (std::size_t p = 0; p + 1 < v.size(); p += 2) {
            ++n;
            const double sta = fi.l_station_first ? v[p] : v[p + 1];
            const double elev = fi.l_station_first ? v[p + 1] : v[p];
            s.crosloc(n, i) = sta;
            s.bottom(n, i) = elev;
            shown.push_back(sta);
            shown.push_back(elev);
        }
        echo_values(rd, shown, {"(f12.2)"});
        // Stations run from left to right (a vertical wall repeats one).
        const int first_point = n - static_cast<int>(v.size() / 2) + 1;
        for (int k = std::max(first_point, 2); k <= n; ++k) {
            const int item = 2 * (k - first_point) + (fi.l_station_first ? 1 : 2);
            check_row_order(rd, "XSP", item, s.crosloc(k - 1, i), s.crosloc(k, i));
        }
        last_text = rd.line();
        last_lineno = rd.lineno();
    }
    if (n == 0) rd.fail_stepped_back();
    s.npt(i) = n;
    // A section without width carries no flow and has no top width to put
    // a water surface on.
    const double width = s.crosloc(n, i) - s.crosloc(1, i);
    if (!(width > 0.0)) {
        data_err_value("XSP",
                       "width of the section (last XSP station minus the first) = " +
                           value_text(width) + " must be above 0",
                       last_text, last_lineno, rd.unit_echo());
    }

    // Interior points closer than eps to a neighbour are moved apart:
    // forward from point 2, then backward down to point 3.  The end points
    // stay.
    const double eps = static_cast<double>(0.001f);
    for (int k = 2; k <= n - 1; ++k) {
        const double d = s.crosloc(k, i) - s.crosloc(k - 1, i);
        if (d < eps) s.crosloc(k, i) += eps - d;
    }
    for (int k = n - 1; k >= 3; --k) {
        const double d = s.crosloc(k + 1, i) - s.crosloc(k, i);
        if (d < eps) s.crosloc(k, i) -= eps - d;
    }

    for (int k = 1; k <= s.bottom.extent(1); ++k) s.bottom(k, i) += shift;
    s.xc(i).z_init += shift;
}

// One area-list family (XIX, XPX, XLX or XBX): triples of left station,
// right station and elevation.
struct AreaFamily {
    std::string_view key;
    FArray<double, 1>& left;
    FArray<double, 1>& right;
    FArray<double, 1>& elev;
    std::int32_t& count;
    int max;
    std::string_view text;  // message when the family exceeds its maximum
};

void read_area_family(RecordReader& rd, const AreaFamily& f, int r, int i) {
    std::vector<double> all;
    while (rd.optional(f.key)) {
        if (rd.nitems() % 3 != 0) rd.fail();
        const std::vector<double> v = read_reals(rd, rd.nitems());
        for (std::size_t t = 0; t + 2 < v.size(); t += 3)
            if (v[t] > v[t + 1]) rd.fail();
        echo_values(rd, v, {"(f12.2)"});
        all.insert(all.end(), v.begin(), v.end());
    }
    const int n = static_cast<int>(all.size() / 3);
    f.count = n;
    if (n == 0) f.elev.fill(0.0);
    if (n > f.max || n > f.left.extent(1)) fatal(free_text(f.text, i, r), rd.lineno());
    for (int t = 0; t < n; ++t) {
        f.left(t + 1) = all[3 * t];
        f.right(t + 1) = all[3 * t + 1];
        f.elev(t + 1) = all[3 * t + 2];
    }
}

// XRX rows: riprap locations, pairs of left and right station, at most 2.
void read_riprap(RecordReader& rd, int r, int i) {
    xc_type& xc = state().xc(i);
    std::vector<double> all;
    while (rd.optional("XRX")) {
        if (rd.nitems() % 2 != 0) rd.fail();
        const std::vector<double> v = read_reals(rd, rd.nitems());
        for (std::size_t p = 0; p + 1 < v.size(); p += 2)
            if (v[p] > v[p + 1] + 1e-10) rd.fail();
        echo_values(rd, v, {"(f12.2)"});
        all.insert(all.end(), v.begin(), v.end());
    }
    const int n = static_cast<int>(all.size() / 2);
    xc.nriprap = n;
    if (n > 2) fatal("nriprap > 2 at section,ii = ", i);
    if (n > xc.riprap_1.extent(1)) {
        fatal(free_text("ERROR in read_xc: nriprap > maxarea at section:", i, r, " line: "),
              rd.lineno());
    }
    for (int p = 0; p < n; ++p) {
        xc.riprap_1(p + 1) = all[2 * p];
        xc.riprap_2(p + 1) = all[2 * p + 1];
    }
}

// The search for a breakpoint's nearest point starts at this distance.
constexpr double kBreakpointReach = 999999.0;

// XBU or XBD rows: breakpoint stations, at most kMaxBreakpoints.  A station
// with no point within reach would have no point to stand for it.
std::vector<double> read_breakpoint_rows(RecordReader& rd, std::string_view key, int r, int i) {
    const ModelState& s = state();
    std::vector<double> b;
    while (rd.optional(key)) {
        if (static_cast<int>(b.size()) + rd.nitems() > kMaxBreakpoints) {
            fatal(free_text("ERROR in read_xc: more than 200 breakpoint stations in record " +
                                std::string(key) + " at section:",
                            i, r, " line: "),
                  rd.lineno());
        }
        const std::vector<double> v = read_reals(rd, rd.nitems());
        echo_values(rd, v, {"(f14.1)"});
        for (double station : v) {
            if (nearest_point(s, i, station, kBreakpointReach) == 0) {
                fatal(free_text("ERROR in read_xc: breakpoint station", station,
                                "in record " + std::string(key) +
                                    " is not near any point of the section at section:",
                                i, r, " line: "),
                      rd.lineno());
            }
        }
        b.insert(b.end(), v.begin(), v.end());
    }
    return b;
}

// XBU then XBD rows: the breakpoints, as indices of the nearest points.
void read_breakpoints(RecordReader& rd, int r, int j, int i) {
    ModelState& s = state();
    xc_type& xc = s.xc(i);

    const std::vector<double> up = read_breakpoint_rows(rd, "XBU", r, i);
    xc.nbpu = static_cast<int>(up.size());
    if (xc.nbpu > s.maxnbp || xc.nbpu > xc.bpu.extent(1)) {
        fatal(free_text("ERROR in read_xc: nbpu > maxnbp at section:", i, r, " line: "),
              rd.lineno());
    }

    const std::vector<double> down = read_breakpoint_rows(rd, "XBD", r, i);
    xc.nbpd = static_cast<int>(down.size());
    if (xc.nbpd > s.maxnbp || xc.nbpd > xc.bpd.extent(1)) {
        fatal(free_text("ERROR in read_xc: nbpd > maxnbp at section:", i, r), rd.lineno());
    }

    if (j >= 2 && xc.nbpu != s.xc(i - 1).nbpd) {
        fatal(free_text("ERROR in input: number of upstream breakpoints at cross section", i,
                        " do not match downstream breakpoints of previous section", " line: "),
              rd.lineno());
    }

    for (int b = 1; b <= xc.nbpd; ++b)
        xc.bpd(b) = nearest_point(s, i, down[b - 1], kBreakpointReach);
    for (int b = 1; b <= xc.nbpu; ++b)
        xc.bpu(b) = nearest_point(s, i, up[b - 1], kBreakpointReach);
}

// XRH rows: roughness zones (start station, Manning n), then the n of every
// point.
void read_roughness(RecordReader& rd, int r, int i) {
    ModelState& s = state();
    if (!rd.optional("XRH")) rd.fail_stepped_back();
    int n = 0;
    do {
        if (rd.nitems() % 2 != 0) rd.fail();
        if (n + rd.nitems() / 2 > kMaxZones) {
            fatal(free_text("ERROR in read_flow: more than 60 roughness zones in record XRH at "
                            "section:",
                            i, r, " line: "),
                  rd.lineno());
        }
        const std::vector<double> v = read_reals(rd, rd.nitems());
        for (std::size_t p = 0; p + 1 < v.size(); p += 2) {
            ++n;
            s.loc_rr(n, i) = v[p];
            s.sect_rr(n, i) = v[p + 1];
        }
        echo_values(rd, v, {"(f12.2)", "(f12.4)"});
        // The conveyance takes an n below 0.01 as 0.01: a zone of n 0 or
        // below would change the result unseen.
        for (int z = n - static_cast<int>(v.size() / 2) + 1; z <= n; ++z) {
            if (!(s.sect_rr(z, i) > 0.0)) {
                const int j = i - s.locriv(r) + 1;
                std::string id = s.xc(i).xcid;
                id.erase(id.find_last_not_of(' ') + 1);
                std::string sta = fio::format("(f12.2)", s.loc_rr(z, i));
                sta.erase(0, sta.find_first_not_of(' '));
                rd.refuse(fio::format("('Manning n of roughness zone ',i0,' (from station ',a,"
                                      "') at cross section ',i0,' (',a,') of river ',i0,"
                                      "' must be above 0')",
                                      z, sta, j, id, r));
            }
        }
        for (int z = 1; z <= n - 1; ++z) {
            if (s.loc_rr(z, i) > s.loc_rr(z + 1, i)) {
                fatal(free_text("ERROR in read_flow: input location of roughness in ascending "
                                "order, xc = ",
                                i, r, " line: "),
                      rd.lineno());
            }
        }
    } while (rd.optional("XRH"));
    if (n == 0) rd.fail_stepped_back();
    s.num_rr(i) = n;

    // A point takes the zone of the last zone start at or left of it (within
    // 1e-10); points left of every zone take the first.
    int z = 1;
    for (int k = 1; k <= s.npt(i); ++k) {
        while (z < n && s.crosloc(k, i) >= s.loc_rr(z + 1, i) - 1e-10) ++z;
        s.rr(k, i) = s.sect_rr(z, i);
    }
}

// XNM (optional): one integer.
void read_xnm(RecordReader& rd, xc_type& xc) {
    xc.xnm = 0;
    if (!rd.optional("XNM")) return;
    long long v = 0;
    rd.items(v);
    xc.xnm = v;
    rd.echo("i12", v);
}

// XOX: left and right bank stations, as the nearest points.
void read_banks(RecordReader& rd, int i) {
    ModelState& s = state();
    xc_type& xc = s.xc(i);
    xc.lob_point = 0;
    xc.rob_point = 0;
    rd.mandatory("XOX", 2);
    double left = 0.0, right = 0.0;
    if (rd.try_items(left, right) != 0 || left > right) rd.fail();
    rd.echo("2f12.4", left, right);

    xc.lob_point = nearest_point(s, i, left, 99999.0);
    xc.rob_point = nearest_point(s, i, right, 99999.0);
    if (xc.lob_point == 0) {
        err_sub(kTag, "could not find left overbank point", 0);
        xc.lob_point = 1;
    }
    if (xc.rob_point == 0) {
        err_sub(kTag, "could not find right overbank point", 0);
        xc.rob_point = s.npt(i);
    }
}

// XSK (optional): skew angle in degrees, kept as its cosine.
void read_skew(RecordReader& rd, xc_type& xc) {
    if (!rd.optional("XSK")) {
        xc.cos_skew = 1.0;
        return;
    }
    double angle = 0.0;
    rd.items(angle);
    rd.echo("f12.2", angle);
    check_values(rd, "XSK", {angle});
    xc.cos_skew = std::cos(3.141592653589793 * angle / 180.0);
}

// XFL: expansion, contraction and (optionally) a third loss coefficient.
void read_losses(RecordReader& rd, xc_type& xc) {
    rd.set_key("XFL");
    rd.next();
    const int nexp = rd.nitems() == 2 ? 2 : 3;
    data_err_num("XFL", nexp, rd.nitems(), 0, rd.line(), rd.lineno(), rd.unit_echo());
    if (nexp == 2) {
        rd.items(xc.cexp, xc.ccon);
        rd.echo("2f12.4", xc.cexp, xc.ccon);
        check_values(rd, "XFL", {xc.cexp, xc.ccon});
    } else {
        rd.items(xc.cexp, xc.ccon, xc.closs);
        rd.echo("3f12.4", xc.cexp, xc.ccon, xc.closs);
        check_values(rd, "XFL", {xc.cexp, xc.ccon, xc.closs});
    }
}

// XSL rows: the vertices of the cut line.
void read_cut_line(RecordReader& rd, int r, int i) {
    ModelState& s = state();
    int n = 0;
    while (rd.optional("XSL")) {
        if (rd.nitems() % 2 != 0) rd.fail();
        if (n + rd.nitems() / 2 > s.loc_cut.extent(1)) {
            fatal(free_text("ERROR in read_flow: more cut-line coordinates than maxpts in record "
                            "XSL at section:",
                            i, r, " line: "),
                  rd.lineno());
        }
        const std::vector<double> v = read_reals(rd, rd.nitems());
        for (std::size_t p = 0; p + 1 < v.size(); p += 2) {
            ++n;
            s.loc_cut(n, i) = v[p];
            s.loc_cut_y(n, i) = v[p + 1];
        }
        echo_values(rd, v, {"(f12.2)"});
    }
    s.n_cut(i) = n;
}

// A column of a (point, slot) array as a span of its first n entries.
template <class T>
std::span<T> column(FArray<T, 2>& a, int i, int n) {
    if (n <= 0) return {};
    return std::span<T>(a.ptr(1, i), static_cast<std::size_t>(n));
}

}  // namespace

void read_section(RecordReader& rd, FlowInput& fi, int r, int j, int slot) {
    ModelState& s = state();
    const int i = slot;
    xc_type& xc = s.xc(i);

    read_ident(rd, xc);
    const double shift = read_station(rd, r, j, i);
    read_points(rd, fi, i, shift);

    const AreaFamily families[] = {
        {"XIX", xc.dead_1, xc.dead_2, xc.dead_3, xc.ndead, fi.maxdead,
         "ERROR in read_xc: ndead > maxdead at section:"},
        {"XPX", xc.pdead_1, xc.pdead_2, xc.pdead_3, xc.npdead, fi.maxpdead,
         "ERROR in read_xc: npdead > maxpdead at section:"},
        {"XLX", xc.levee_1, xc.levee_2, xc.levee_3, xc.nlevee, fi.maxlev,
         "ERROR in read_xc: nlevee > maxlev at section:"},
        {"XBX", xc.block_1, xc.block_2, xc.block_3, xc.nblock, fi.maxblock,
         "ERROR in read_xc: nblock > maxblock at section:"},
    };
    for (const AreaFamily& f : families) read_area_family(rd, f, r, i);
    read_riprap(rd, r, i);

    read_breakpoints(rd, r, j, i);
    read_roughness(rd, r, i);
    read_xnm(rd, xc);
    read_banks(rd, i);
    read_skew(rd, xc);
    read_losses(rd, xc);
    read_cut_line(rd, r, i);

    const int np = s.npt(i);
    const int nc = s.n_cut(i);
    convert2gis(np, nc, column(s.crosloc, i, np), column(s.loc_cut, i, nc),
                column(s.loc_cut_y, i, nc), column(s.x_gis, i, np), column(s.y_gis, i, np),
                s.l_si_units, s.l_ysl8);
}

}  // namespace zephra
