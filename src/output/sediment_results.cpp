// Concentration, bed-layer, bed-fraction, porosity, sediment-load and
// capacity result files.
#include "output/sediment_results.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "model/model_state.hpp"
#include "support/fortran_format.hpp"
#include "support/units.hpp"

namespace zephra {
namespace {

using fio::FItem;

// Line layouts of the six files.
constexpr std::string_view kConcLine = "(1x,g16.9,1x,i3,i5,1x,g16.9,100(e14.4e3))";
// Unlike the other line layouts, the layer line puts a tube number (i3) where xt would be, and it
// has room for 20 layer values.
constexpr std::string_view kLayerLine = "(1x,g16.9,1x,i3,i5,i3,20e14.4e3)";
constexpr std::string_view kFractionLine = "(1x,g16.9,1x,i3,i5,g16.9,100(e14.4e3))";
constexpr std::string_view kPorosityLine = "(1x,g16.9,1x,i3,i5,100(e14.4e3))";
constexpr std::string_view kLoadLine = "(1x,g16.9,1x,i3,i5,1x,g16.9,100(1x,e16.8e3))";
// The capacity line is the only layout with a blank between the river number and the section
// number.
constexpr std::string_view kCapacityLine = "(1x,g16.9,1x,i3,1x,i5,100(e15.6e3))";

// Column-name lines: the fixed leading names, then one group per pair.
constexpr std::string_view kTubeClassNames = "(a,100(a6,i2.2,a1,i2.2,a1))";
// Each layer column name is ",zlay" followed by the layer number in two digits, so layer 3 gives
// ",zlay03".
constexpr std::string_view kLayerNames = "(a,20(a5,i2.2))";
// The a4 edit keeps only ",pn_" of the name, so layer 1, class 2 gives the column ",pn_01_02".
constexpr std::string_view kFractionNames = "(a,100(a4,i2.2,a1,i2.2))";
// Plain a edits print the whole text, so layer 2, class 0 gives ",porsty02_00".
constexpr std::string_view kPorosityNames = "(a,100(a,i2.2,a,i2.2))";

// Number of bed layers reported: the deepest stack of any section less the
// active layer, at most 5 (5 when the model has no sections).
int reported_layers(const ModelState& s) {
    // With no sections there is no stack to measure, so the fixed maximum is used.
    if (s.nxc <= 0) return 5;
    // The scan starts from section 1 and takes the largest nlay over sections 2..nxc.
    int deepest = s.nlay(1);
    for (int i = 2; i <= s.nxc; ++i) deepest = std::max(deepest, static_cast<int>(s.nlay(i)));
    // For example, a deepest stack of 4 gives 3 layers and a stack of 8 gives 5. A stack of 1
    // gives 0 or less, and then the layer loops add no columns.
    return std::min(deepest - 1, 5);
}

// Each header line is written exactly as given, one record per line.
void write_header(int unit, std::span<const std::string_view> lines) {
    for (std::string_view l : lines) units().write_line(unit, l);
}

// " t,riv,xc,xt,<tag>jj_mm)..." for the tubes of river 1 and classes 0..nf.
void write_tube_class_names(int unit, const ModelState& s, std::string_view tag) {
    // A tag of six characters fits the a6 edit exactly, so ",conc(" with tube 1 and class 0 gives
    // ",conc(01_00)".
    std::vector<FItem> items{FItem(" t,riv,xc,xt")};
    // Column names follow the tube count of river 1 only. When there are no rivers, only the
    // leading names are written.
    const int ntube = s.nriv > 0 ? s.nstube(1) : 0;
    for (int j = 1; j <= ntube; ++j) {
        // Class 0 names the total column that the data lines put before the classes.
        for (int m = 0; m <= s.nf; ++m) {
            items.emplace_back(tag);
            items.emplace_back(j);
            items.emplace_back("_");
            items.emplace_back(m);
            items.emplace_back(")");
        }
    }
    // All the items go into one record. The repeated group takes five items per tube and class
    // pair.
    units().write(unit, kTubeClassNames, items);
}

// Runs f(r, i, local) over the sections of every river in order.
template <class F>
void for_each_section(const ModelState& s, F&& f) {
    for (int r = 1; r <= s.nriv; ++r) {
        const int first = s.locriv(r);
        // A river's sections are the consecutive global indices from locriv(r) to
        // locriv(r)+nsta(r)-1. For example, locriv 11 and nsta 3 visit i = 11, 12, 13 with local
        // numbers 1, 2, 3.
        for (int i = first; i <= first + s.nsta(r) - 1; ++i) f(r, i, i - first + 1);
    }
}

// The leading values tt, r, local number, xt of a section line.
void start_line(std::vector<FItem>& items, double tt, int r, int local, double xt) {
    // The buffer is shared by all the writers, so the previous line's items are dropped here.
    items.clear();
    items.emplace_back(tt);
    items.emplace_back(r);
    items.emplace_back(local);
    items.emplace_back(xt);
}

// Writes one line per section. Each tube gets its total and then one column per class, and the
// dissolved substances follow after all the tubes.
void write_concentration(int unit, bool first, double tt, const ModelState& s,
                         std::vector<FItem>& items) {
    if (first) {
        static constexpr std::array<std::string_view, 8> head{
            "# TITLE= \"concentration\"",
            "# concentration in each sub-channel",
            "# t  = time(hr)",
            "# riv  = river number",
            "# xc = cross section number",
            "# xt = cross section location (ft or m)",
            "# conc(j,0) = total concentration in sub-channel j (mg/l)",
            "# conc(j,m) = concentration of size m in sub-channel j (mg/l)",
        };
        write_header(unit, head);
        write_tube_class_names(unit, s, ",conc(");
    }
    // Every product of relative concentration and concentration is scaled by 1e6 times sg. For
    // example, sg 2.65 gives a factor of 2.65e6.
    const double to_mgl = 1.0e6 * s.sg;
    for_each_section(s, [&](int r, int i, int local) {
        start_line(items, tt, r, local, s.xc(i).xt);
        for (int j = 1; j <= s.nstube(r); ++j) {
            double sum = 0.0;
            // The total column is the sum over classes 1..nf of the same products that are written
            // next, so it equals the sum of the class columns.
            for (int m = 1; m <= s.nf; ++m) sum += s.rel_sed_conc(i, j, m) * s.conc(i, j, m);
            items.emplace_back(to_mgl * sum);
            for (int m = 1; m <= s.nf; ++m)
                items.emplace_back(to_mgl * s.rel_sed_conc(i, j, m) * s.conc(i, j, m));
        }
        // Dissolved substances as held, after all the sediment columns.
        for (int j = 1; j <= s.nstube(r); ++j)
            for (int c = 1; c <= s.ncontam; ++c) items.emplace_back(s.conc_tox(i, j, c));
        // One record per section holds all of that section's tubes.
        units().write(unit, kConcLine, items);
    });
}

// Writes one line per tube of each section. The line carries the tube number instead of xt and
// lists the first nl layer thicknesses.
void write_bed_layers(int unit, bool first, double tt, int nl, const ModelState& s,
                      std::vector<FItem>& items) {
    if (first) {
        static constexpr std::array<std::string_view, 7> head{
            "# TITLE= \"bed thickness\"",
            "# bed thickness",
            "# t = time(hr)",
            "# riv  = river number",
            "# xc = cross section number",
            "# st = sub-channel j",
            "# zlay = bed layer thickness at station i, sub-channel j, layer k (ft or m)",
        };
        write_header(unit, head);
        items.clear();
        items.emplace_back(" t,riv,xc,st");
        // The column names use the same nl as the data lines, so names and values line up.
        for (int n = 1; n <= nl; ++n) {
            items.emplace_back(",zlay");
            items.emplace_back(n);
        }
        units().write(unit, kLayerNames, items);
    }
    for_each_section(s, [&](int r, int i, int local) {
        for (int j = 1; j <= s.nstube(r); ++j) {
            items.clear();
            items.emplace_back(tt);
            items.emplace_back(r);
            items.emplace_back(local);
            items.emplace_back(j);
            for (int n = 1; n <= nl; ++n) items.emplace_back(s.zlay(i, j, n));
            units().write(unit, kLayerLine, items);
        }
    });
}

// Bed fraction and porosity list a river's sections once per tube, without
// the tube number on the line.
template <class F>
void for_each_tube_run(const ModelState& s, F&& f) {
    // The tube loop is outside the section loop. A river with 2 tubes and 3 sections writes tube 1
    // for sections 1..3, then tube 2 for sections 1..3.
    for (int r = 1; r <= s.nriv; ++r) {
        const int first = s.locriv(r);
        for (int j = 1; j <= s.nstube(r); ++j)
            for (int i = first; i <= first + s.nsta(r) - 1; ++i) f(r, j, i, i - first + 1);
    }
}

void write_bed_fractions(int unit, bool first, double tt, int nl, const ModelState& s,
                         std::vector<FItem>& items) {
    if (first) {
        static constexpr std::array<std::string_view, 7> head{
            "# TITLE= \"bed fraction\"",
            "# bed fraction by mass in each sub-channel",
            "# t = time(hr)",
            "# riv  = river number",
            "# xc = cross seciton number",
            "# xt = cross seciton location (ft or m)",
            "# pn_mass(n,m) = bed fraction by mass of layer n and size m (1/1)",
        };
        write_header(unit, head);
        items.clear();
        items.emplace_back(" t,riv,xc,xt");
        for (int n = 1; n <= nl; ++n) {
            for (int m = 1; m <= s.nf; ++m) {
                items.emplace_back(",pn_mass");  // A4 keeps ",pn_"
                items.emplace_back(n);
                items.emplace_back("_");
                items.emplace_back(m);
            }
        }
        units().write(unit, kFractionNames, items);
    }
    for_each_tube_run(s, [&](int r, int j, int i, int local) {
        start_line(items, tt, r, local, s.xc(i).xt);
        // Layers 1..nl and classes 1..nf only; unlike the porosity file, there is no total column
        // per layer.
        for (int n = 1; n <= nl; ++n)
            for (int m = 1; m <= s.nf; ++m) items.emplace_back(s.pn(i, j, n, m));
        units().write(unit, kFractionLine, items);
    });
}

void write_porosity(int unit, bool first, double tt, int nl, const ModelState& s,
                    std::vector<FItem>& items) {
    if (first) {
        static constexpr std::array<std::string_view, 8> head{
            "# TITLE= \"porosity of each layer\"",
            "# maximum porosity in each sub-channel and layer of bed",
            "# t=time(hr)",
            "# riv  = river number",
            "# xc=cross seciton number",
            "# xt=cross seciton location (ft or m)",
            "# porsty(n,0) = porosity in bed layer n (-)",
            "# porsty(n,m) = relative porosity in bed of size m in layer n (-)",
        };
        write_header(unit, head);
        items.clear();
        items.emplace_back(" t,riv,xc,xt");
        for (int n = 1; n <= nl; ++n) {
            // Class 0 names the total porosity of the layer, which comes before the per-class
            // columns.
            for (int m = 0; m <= s.nf; ++m) {
                items.emplace_back(",porsty");
                items.emplace_back(n);
                items.emplace_back("_");
                items.emplace_back(m);
            }
        }
        units().write(unit, kPorosityNames, items);
    }
    for_each_tube_run(s, [&](int r, int j, int i, int local) {
        start_line(items, tt, r, local, s.xc(i).xt);
        for (int n = 1; n <= nl; ++n) {
            double solids = 0.0;
            // The solids share is the sum of fraction times eta, and porosity is one minus that
            // share. With pn 0.6 and 0.4 and eta 0.7 and 0.5, the solids share is 0.62 and the
            // porosity is 0.38.
            for (int m = 1; m <= s.nf; ++m) solids += s.pn(i, j, n, m) * s.eta(i, j, n, m);
            items.emplace_back(1.0 - solids);
            // Each class reports one minus its own eta.
            for (int m = 1; m <= s.nf; ++m) items.emplace_back(1.0 - s.eta(i, j, n, m));
        }
        units().write(unit, kPorosityLine, items);
    });
}

// Per tube: the sum over the classes, then each class of a (nxc, maxtube,
// nf) array.  Used by the sediment-load and capacity files.
void write_tube_class_lines(int unit, std::string_view layout, double tt, const ModelState& s,
                            const FArray<double, 3>& a, std::vector<FItem>& items) {
    // Writes one record per section. For each tube it gives the class sum first, then the nf class
    // values of a.
    for_each_section(s, [&](int r, int i, int local) {
        start_line(items, tt, r, local, s.xc(i).xt);
        for (int j = 1; j <= s.nstube(r); ++j) {
            double sum = 0.0;
            for (int m = 1; m <= s.nf; ++m) sum += a(i, j, m);
            items.emplace_back(sum);
            for (int m = 1; m <= s.nf; ++m) items.emplace_back(a(i, j, m));
        }
        units().write(unit, layout, items);
    });
}

void write_sediment_load(int unit, bool first, double tt, const ModelState& s,
                         std::vector<FItem>& items) {
    if (first) {
        static constexpr std::array<std::string_view, 8> head{
            "# TITLE = \"sediment load\"",
            "# cumulative sediment load passing cross section in each sub-channel",
            "# t  = time(hr)",
            "# riv  = river number",
            "# xc = cross seciton number",
            "# xt = cross seciton location (ft or m)",
            "# ssed(j,0) = cumulative sediment load passing in sub-channel j (tons or metric tons)",
            "# ssed(j,m) = cumulative sediment load passing for size fraction m in sub-channel j "
            "(tons or metric tons)",
        };
        write_header(unit, head);
        write_tube_class_names(unit, s, ",ssed(");
    }
    // The cumulative load array feeds the generic per-tube writer, after the header when nstep is
    // 0.
    write_tube_class_lines(unit, kLoadLine, tt, s, s.cum_ssed_load, items);
}

void write_capacity(int unit, bool first, double tt, const ModelState& s,
                    std::vector<FItem>& items) {
    if (first) {
        static constexpr std::array<std::string_view, 8> head{
            "# TITLE = \"sediment transport capacity\"",
            "# sediment transport capacity rate at each cross section in each sub-channel",
            "# t = time(hr)",
            "# riv  = river number",
            "# xc = cross seciton number",
            "# xt = cross seciton location (ft or m)",
            "# pcti_load(j,0) = sediment transport capacity rate in sub-channel j (tons or metric "
            "tons per day)",
            "# pcti_load(j,m) = sediment transport capacity rate for size fraction m in "
            "sub-channel j (tons or metric tons per day)",
        };
        write_header(unit, head);
        write_tube_class_names(unit, s, ",pcti(");
    }
    // Same line shape as the load file but with the capacity layout and pcti_load.
    write_tube_class_lines(unit, kCapacityLine, tt, s, s.pcti_load, items);
}

}  // namespace

void write_sediment_results(std::int32_t nstep, double tt, std::span<const int> out_units) {
    const ModelState& s = state();
    const bool first = nstep == 0;
    // One layer count serves the layer, fraction and porosity files, so their column names and
    // values agree.
    const int nl = reported_layers(s);
    // out_units entries 6 to 11.
    const int u_conc = out_units[5];
    // Element k of out_units is result entry k+1, so elements 5..10 are entries 6..11.
    const int u_layer = out_units[6];
    const int u_fraction = out_units[7];
    const int u_porosity = out_units[8];
    const int u_load = out_units[9];
    const int u_capacity = out_units[10];

    // A single item buffer is reused by every writer. Each data line clears it first.
    std::vector<FItem> items;
    // This call order fixes the order of the six files' blocks; the header lists the same order.
    write_concentration(u_conc, first, tt, s, items);
    write_bed_layers(u_layer, first, tt, nl, s, items);
    write_bed_fractions(u_fraction, first, tt, nl, s, items);
    write_porosity(u_porosity, first, tt, nl, s, items);
    write_sediment_load(u_load, first, tt, s, items);
    write_capacity(u_capacity, first, tt, s, items);

    // Indices 5..10 are exactly the six units written above.
    for (int k = 5; k <= 10; ++k) units().flush_soon(out_units[k]);
}

}  // namespace zephra
