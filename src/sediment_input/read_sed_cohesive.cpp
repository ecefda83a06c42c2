// Cohesive sediment of one river: deposition thresholds (CSD group),
// erosion thresholds and rates (CER group), the settling table (CF0 or
// CF1), the consolidation densities (CSC) and the initial dry density of
// every bed layer (CDI group).  Without fine classes fixed values stand.
#include <algorithm>
#include <string>
#include <vector>

#include "flow_input/read_help.hpp"
#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

namespace {

// Literals held in single precision.
constexpr double sp(float v) { return double{v}; }

void set_table(sed_parm_record& p, const double (&c)[4], const double (&w)[4]) {
    for (int k = 1; k <= 4; ++k) {
        p.fv_conc(k) = c[k - 1];
        p.fv_vel(k) = w[k - 1];
    }
}

void set_without_fines(SedInput& si) {
    ModelState& s = state();
    for (int i = si.first; i <= si.last; ++i) {
        sed_parm_record& p = s.sed_parm(i);
        p.tau_dep_full = sp(0.01f);
        p.tau_dep_part = sp(0.005f);
        p.conc_eq_part = sp(0.2f);
        p.ER_LIM = sp(0.1f);
        p.tau_ero_surf = sp(0.05f);
        p.tau_ero_mass = 3.0;
        p.ero_rate_mass = sp(0.4f);
        p.ero_rate_surf = sp(0.06f);
        for (int k = 1; k <= 6; ++k) p.cer_coef(k) = 0.0;
        p.densC_i = p.densC_f = p.densC_e = p.csc_item4 = 0.0;
        for (int k = 1; k <= 4; ++k) p.fv_conc(k) = p.fv_vel(k) = 0.0;
    }
    s.densityClay0.fill(0.0);
}

// CSD group: deposition thresholds and the erosion-limit fraction.
void read_deposition(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const std::string key = "CSD";
    read_group(rd, si, key, 4);
    for (int i = si.first; i <= si.last; ++i) {
        sed_parm_record& p = s.sed_parm(i);
        p.tau_dep_full = si.xyz(i, 1);
        p.tau_dep_part = si.xyz(i, 2);
        p.conc_eq_part = si.xyz(i, 3);
        p.ER_LIM = si.xyz(i, 4);
    }
    // ER_LIM above 1 is refused at its value record by the range table.
}

// CER group: four values (thresholds and rates) or eight (coefficients of
// the laws of the critical stresses and the rates).
void read_erosion(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const int r = si.r;
    const std::string key = "CER";
    HelpSources src;
    const int m = read_group(rd, si, key, 0, &src);
    if (m == 4) {
        for (int i = si.first; i <= si.last; ++i) {
            sed_parm_record& p = s.sed_parm(i);
            p.tau_ero_surf = si.xyz(i, 1);
            p.ero_rate_surf = si.xyz(i, 2);
            p.tau_ero_mass = si.xyz(i, 3);
            p.ero_rate_mass = si.xyz(i, 4);
        }
        // The erosion rate divides by the gap between the two stresses.
        auto bad = [](const std::vector<double>& row) { return !(row[0] < row[2]); };
        for (int i = si.first; i <= si.last; ++i)
            if (!(s.sed_parm(i).tau_ero_surf < s.sed_parm(i).tau_ero_mass))
                fatal(message("tau_ero_surf should be smaller than tau_ero_mass, record: ", key,
                              ", line: "),
                      src.line_of(i, si.first, bad));
    } else if (m == 8) {
        for (int i = si.first; i <= si.last; ++i) {
            sed_parm_record& p = s.sed_parm(i);
            for (int k = 1; k <= 4; ++k) p.cer_coef(k) = si.xyz(i, k);
            p.ero_rate_surf = si.xyz(i, 5);
            p.cer_coef(5) = si.xyz(i, 6);
            p.cer_coef(6) = si.xyz(i, 7);
            p.ero_rate_mass = si.xyz(i, 8);
        }
        s.ity_sess(r) = 1;
        for (int i = si.first; i <= si.last; ++i) s.sed_parm(i).tau_ero_surf = 0.0;
        s.ity_ser(r) = 1;
        for (int i = si.first; i <= si.last; ++i) s.sed_parm(i).tau_ero_mass = 0.0;
    } else {
        // Every value line holds the count of the first, which is at fault.
        fatal(message("Check the variable numbers in record: ", key, ", line: "),
              src.lines.empty() ? rd.lineno() : src.lines.front());
    }
}

// CF0 (a predefined table) or CF1 (the table itself) into the record of
// the river's first section.
void read_settling(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    sed_parm_record& p = s.sed_parm(si.first);
    rd.next();
    if (rd.is("CF0")) {
        rd.set_key("CF0");
        check_record(rd, "CF0", 1);
        int option = 0;
        read_items(rd, option);
        si.fvform = option;
        rd.echo("i3", option);
        if (option == 99) {
            set_table(p, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0});
        } else if (option == 1) {
            set_table(p, {sp(0.2f), 6.0, 20.0, 100.0},
                      {sp(0.012f), sp(0.15f), sp(0.15f), sp(0.012f)});
        } else if (option == 4) {
            set_table(p, {sp(0.09f), 2.0, 9.0, 90.0},
                      {sp(0.025f), 2.0, sp(2.2f), sp(0.028f)});
        } else {
            fatal(message("fall velocity not defined at record: ", "CF0", ", line: "),
                  rd.lineno());
        }
    } else if (rd.is("CF1")) {
        rd.set_key("CF1");
        check_record(rd, "CF1", 8);
        read_items(rd, p.fv_conc(1), p.fv_vel(1), p.fv_conc(2), p.fv_vel(2), p.fv_conc(3),
                   p.fv_vel(3), p.fv_conc(4), p.fv_vel(4));
        check_values(rd, "CF1",
                     {p.fv_conc(1), p.fv_vel(1), p.fv_conc(2), p.fv_vel(2), p.fv_conc(3),
                      p.fv_vel(3), p.fv_conc(4), p.fv_vel(4)});
        const double c0[4] = {sp(0.2f), 6.0, 20.0, 100.0};
        const double w0[4] = {sp(0.012f), sp(0.15f), sp(0.15f), sp(0.012f)};
        for (int k = 1; k <= 4; ++k) {
            if (p.fv_conc(k) < 1e-10) p.fv_conc(k) = c0[k - 1];
            if (p.fv_vel(k) < 1e-10) p.fv_vel(k) = w0[k - 1];
        }
        // The table is interpolated between neighbouring points, so the
        // concentrations in force must not descend; equal neighbours are
        // never interpolated between.
        if (p.fv_conc(1) > p.fv_conc(2) || p.fv_conc(2) > p.fv_conc(3) ||
            p.fv_conc(3) > p.fv_conc(4))
            data_err("CF1", rd.line(), rd.lineno(), rd.unit_echo());
        si.fvform = -99;
        rd.echo("8e12.4", p.fv_conc(1), p.fv_vel(1), p.fv_conc(2), p.fv_vel(2), p.fv_conc(3),
                p.fv_vel(3), p.fv_conc(4), p.fv_vel(4));
    } else {
        fatal(message("Error defining fall velocity at line: "), rd.lineno());
    }
}

// CSC: consolidation densities and time, then the river's settling table
// and densities to every section.
void read_consolidation(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    sed_parm_record& p = s.sed_parm(si.first);
    const std::string key = "CSC";
    rd.mandatory(key, 4);
    read_items(rd, p.densC_i, p.densC_f, p.densC_e, p.csc_item4);
    if (!(p.densC_i < p.densC_e))
        fatal(message("densC_i should be smaller than densC_e at record:", key, " at line: "),
              rd.lineno());
    if (!(p.densC_e < p.densC_f))
        fatal(message("densC_e should be smaller than densC_f at record:", key, " at line: "),
              rd.lineno());
    // The consolidation rate divides by this time.
    if (!(p.csc_item4 > 0.0))
        fatal(message("csc_item4 should be greater than 0 at record:", key, " at line: "),
              rd.lineno());
    rd.echo("4e12.4", p.densC_i, p.densC_f, p.densC_e, p.csc_item4);
    check_values(rd, key, {p.densC_i, p.densC_f, p.densC_e, p.csc_item4});
    for (int i = si.first + 1; i <= si.last; ++i) {
        sed_parm_record& q = s.sed_parm(i);
        q.fv_conc = p.fv_conc;
        q.fv_vel = p.fv_vel;
        q.densC_i = p.densC_i;
        q.densC_f = p.densC_f;
        q.densC_e = p.densC_e;
        q.csc_item4 = p.csc_item4;
    }
}

// CDI group: initial dry density of every bed layer.
void read_layer_density(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const std::string key = "CDI";
    const int n = s.nlay(si.first);
    read_group(rd, si, key, n);
    for (int k = 1; k <= n; ++k)
        for (int i = si.first; i <= si.last; ++i) s.densityClay0(i, k) = si.xyz(i, k);
    units().write(rd.unit_echo(), "(40x,a)", "ii,(densityClay0(ii,n),n=1,nlay)");
    for (int i = si.first; i <= si.last; ++i) {
        std::vector<double> row;
        for (int k = 1; k <= n; ++k) row.push_back(s.densityClay0(i, k));
        units().write(rd.unit_echo(), "(40x,i3,100f14.3)", i, row);
    }
}

}  // namespace

void read_cohesive(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    for (int i = si.first; i <= si.last; ++i) {
        sed_parm_record& p = s.sed_parm(i);
        for (int k = 1; k <= 6; ++k) p.cer_coef(k) = 0.0;
        p.tau_dep_full = sp(0.02f);
        p.tau_dep_part = sp(0.05f);
        p.conc_eq_part = 1.0;
        p.ER_LIM = 1.0;
    }
    s.ity_sess(si.r) = 0;
    s.ity_ser(si.r) = 0;
    if (s.has_fines != 1) {
        set_without_fines(si);
        return;
    }
    read_deposition(rd, si);
    read_erosion(rd, si);
    read_settling(rd, si);
    read_consolidation(rd, si);
    read_layer_density(rd, si);
}

}  // namespace zephra
