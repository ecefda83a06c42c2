// The frame of the sediment input: the path without sediment, the general
// records, the block of records of every river in river order, and END.
#include "sediment_input/read_sed.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/console.hpp"
#include "flow_input/read_help.hpp"
#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

namespace {

// Size limits in millimetres to model length units (literals held in
// single precision).
double size_limit_factor() { return state().l_si_units ? double{0.001f} : double{0.003281f}; }

void set_size_limit_defaults() {
    ModelState& s = state();
    s.d_clay_silt = 0.004f;
    s.d_cohesive_max = 0.0625;
    s.d_sand_max = 2.0;
    s.conc_max = 0.15f;
    s.sg = 2.65f;
}

void convert_size_limits() {
    ModelState& s = state();
    const double f = size_limit_factor();
    s.d_clay_silt *= f;
    s.d_cohesive_max *= f;
    s.d_sand_max *= f;
}

// Sediment off: defaults that later users rely on, no record read.
void no_sediment(int unit_echo) {
    ModelState& s = state();
    units().write_list(unit_echo, "No sediment transport performed");
    s.pnn_mass.fill(1.0);
    s.dsweight.fill(1.0);
    s.nlay.fill(s.maxlay);
    set_size_limit_defaults();
    convert_size_limits();
    allocate_or_stop("ttin", [&] { s.ttin.allocate(1, s.nriv); });
    allocate_or_stop("temp", [&] { s.temp.allocate(1, s.nriv); });
    allocate_or_stop("qic", [&] { s.qic.allocate(1, s.nriv); });
    allocate_or_stop("pised", [&] { s.pised.allocate(1, 1, s.nriv); });
}

// YST (optional, exactly 7 items): bed layers and the parameters of the
// sediment step.  Whatever the counting pass left is replaced.
void read_bed_layer_control(RecordReader& rd) {
    ModelState& s = state();
    s.nlay.fill(3);
    s.yst_r2 = 1.0;
    s.n_sed_sub = 1;
    s.yst_i4 = 10;
    s.yst_r6 = 10.0;
    s.yst_r5 = 0.1;
    if (rd.optional("YST")) {
        if (rd.nitems() != 7) rd.fail();
        int nlay1 = 0;
        if (rd.try_items(nlay1, s.yst_r2, s.n_sed_sub, s.yst_i4, s.yst_r5, s.yst_r6, s.maxlay) != 0)
            rd.fail();
        s.nlay.fill(nlay1);
        rd.echo("i4,1x,f12.4,2i12,2f12.4", nlay1, s.yst_r2, s.n_sed_sub, s.yst_i4, s.yst_r5,
                s.yst_r6, s.maxlay);
        check_values(rd, "YST",
                     {double(nlay1), s.yst_r2, double(s.n_sed_sub), double(s.yst_i4), s.yst_r5,
                      s.yst_r6, double(s.maxlay)});
    }
    const int nlay1 = s.nlay.size() > 0 ? s.nlay(1) : 3;
    s.nlay.fill(nlay1);
    s.maxlay = std::max(s.maxlay, nlay1);
    if (nlay1 < 2) fatal(message("cannot enter less than 2 bed layers, line:"), rd.lineno());
    // The bed arrays were sized by the counting pass, which read this same
    // record; a layer count beyond them cannot be stored.
    if (nlay1 > s.zlay.extent(3))
        fatal(message("too many bed layers in record YST, line:"), rd.lineno());
}

// YSP (optional, 5 items): size limits (mm), largest concentration and
// specific gravity.
void read_size_limits(RecordReader& rd) {
    ModelState& s = state();
    if (rd.optional("YSP")) {
        check_record(rd, "YSP", 5);
        read_items(rd, s.d_clay_silt, s.d_cohesive_max, s.d_sand_max, s.conc_max, s.sg);
        rd.echo("5f12.4", s.d_clay_silt, s.d_cohesive_max, s.d_sand_max, s.conc_max, s.sg);
        check_values(rd, "YSP", {s.d_clay_silt, s.d_cohesive_max, s.d_sand_max, s.conc_max, s.sg});
    } else {
        set_size_limit_defaults();
    }
    convert_size_limits();
}

// YFP (optional, 1 item): floodplain option; without it the counting
// pass's value stays.
void read_floodplain_option(RecordReader& rd) {
    ModelState& s = state();
    if (!rd.optional("YFP")) return;
    check_record(rd, "YFP", 1);
    read_items(rd, s.floodplain_option);
    rd.echo("i12", s.floodplain_option);
}

// YSG (one per size class, 3 items): class limits (mm) and deposit unit
// weight.  The classes come finest first.
void read_size_classes(RecordReader& rd) {
    ModelState& s = state();
    s.has_fines = 0;
    const double to_length = s.l_si_units ? 0.001 : 0.00328;
    for (int m = 1; m <= s.nf; ++m) {
        rd.mandatory("YSG", 3);
        read_items(rd, s.drl(m), s.dru(m), s.dsweight(m));
        check_values(rd, "YSG", {s.drl(m), s.dru(m), s.dsweight(m)});
        s.drl(m) = std::max(0.00024, s.drl(m));
        s.dru(m) = std::max(0.00024, s.dru(m));
        rd.echo("i12.4,3f12.4", m, s.drl(m), s.dru(m), s.dsweight(m));
        s.x(m) = std::sqrt(s.drl(m) * s.dru(m));
        s.d(m) = s.x(m) * to_length;
        // Representative diameters, gradations and the capacity of each
        // class take the classes in ascending order of size.
        if (m > 1 && s.d(m) <= s.d(m - 1))
            fatal(message("size classes must be given in ascending order of diameter, record: ",
                          "YSG", ", line:"),
                  rd.lineno());
        if (s.d(m) < s.d_cohesive_max) s.has_fines = 1;
        if (s.dsweight(m) < 1e-10) {
            s.dsweight(m) = s.gamma_dep;
            // The default is a sand's (porosity 0.4 at specific gravity
            // 2.65): grains too light for it would give the bed of a class
            // that takes its porosity from it a porosity below 0.
            if (s.d(m) > s.d_cohesive_max) {
                const double record[] = {s.drl(m), s.dru(m), s.dsweight(m)};
                const std::string problem =
                    range_problem(InputFile::main, "YSG", record, range_context());
                if (!problem.empty())
                    rd.refuse(problem + " (the default that 0 takes): give the unit weight");
            }
        }
    }
}

// END (0 items) after the last river: echo, repose angles to radians.
void read_end(RecordReader& rd) {
    ModelState& s = state();
    rd.mandatory("END", 0);
    units().write(rd.unit_echo(), "(i7,3x,a)", rd.lineno(), "END");
    units().write(rd.unit_echo(), "(45x,a)", "END OF SEDIMENT INPUT");
    for (int i = 1; i <= s.sed_parm.extent(1); ++i) {
        s.sed_parm(i).repose_dry = s.sed_parm(i).repose_dry * 3.141592653589793 / 180.0;
        s.sed_parm(i).repose_wet = s.sed_parm(i).repose_wet * 3.141592653589793 / 180.0;
    }
}

void allocate_work(SedInput& si) {
    const ModelState& s = state();
    allocate_or_stop("bgsta", [&] { si.bgsta.allocate(s.nxc); });
    allocate_or_stop("ptmp", [&] { si.ptmp.allocate(s.nxc, s.nf); });
    allocate_or_stop("itsta", [&] { si.itsta.allocate(s.nxc); });
    allocate_or_stop("lat_frac", [&] { si.lat_frac.allocate(s.nf); });
    allocate_or_stop("xyz", [&] { si.xyz.allocate(s.nxc, kMaxHelpValues); });
    allocate_or_stop("qicTmp", [&] { si.qicTmp.allocate(kMaxTableRows, s.nriv); });
    allocate_or_stop("pisedTmp", [&] { si.pisedTmp.allocate(kMaxTableRows, s.nf, s.nriv); });
    allocate_or_stop("ttinTmp", [&] { si.ttinTmp.allocate(s.maxnts, s.nriv); });
    allocate_or_stop("tempTmp", [&] { si.tempTmp.allocate(s.maxnts, s.nriv); });
    allocate_or_stop("xt", [&] { si.xt = section_locations(s.xc); });
}

}  // namespace

void read_sed_general(RecordReader& rd) {
    read_bed_layer_control(rd);
    read_size_limits(rd);
    read_floodplain_option(rd);
    read_size_classes(rd);
}

void read_sed(int unit_in, int unit_echo, int& lineno, bool& l_station_first) {
    ModelState& s = state();
    if (s.nf <= 0 || s.sed_method <= 0) {
        no_sediment(unit_echo);
        return;
    }

    RecordReader rd(unit_in, unit_echo, lineno);
    SedInput si;
    allocate_work(si);
    s.maxdisch = 0;
    s.maxtemp = 0;

    read_sed_general(rd);

    // The block of every river, in the order of the file.
    for (int r = 1; r <= s.nriv; ++r) {
        si.r = r;
        si.first = s.locriv(r);
        si.last = s.locriv(r) + s.nsta(r) - 1;
        si.l_station_first = l_station_first;

        read_sed_upstream(rd, si);
        if (r == s.nriv) store_upstream_gradations(si);
        if (s.ncontam > 0) read_dissolved_upstream(rd, si);
        read_sed_laterals(rd, si);
        if (r == 1) set_bed_defaults();
        read_initial_bed(rd, si);
        read_temperatures(rd, si);
        if (r == s.nriv) store_temperatures(si);
        read_adjustment_limits(rd, si);
        read_dredging(rd, si);
        read_minimization(rd, si);
        read_transport_equation(rd, si);
        read_adaptation(rd, si);
        read_cohesive(rd, si);
        read_bedrock(rd, si);
    }
    // The upstream work tables are done with once the last river's block
    // (its cohesive records included) has been read.
    si.qicTmp.deallocate();
    si.pisedTmp.deallocate();
    si.lat_frac.deallocate();

    read_end(rd);
}

}  // namespace zephra
