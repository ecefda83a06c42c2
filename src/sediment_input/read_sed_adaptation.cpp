// Adaptation, repose and diffusion of one river: the SA group, eight values
// per section (repose angles dry and wet, ALPHAD, ALPHAS, the fifth and sixth
// value, longitudinal and transverse diffusion).
#include <algorithm>
#include <string>
#include <vector>

#include "flow_input/read_help.hpp"
#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

void read_adaptation(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const int r = si.r;
    // Relative concentration and velocity factors start at 1 for all tubes and classes of the
    // river's sections; sum_sed multiplies loads by rel_sed_conc in unsteady runs.
    for (int m = 1; m <= s.rel_sed_conc.extent(3); ++m)
        for (int j = 1; j <= s.rel_sed_conc.extent(2); ++j)
            for (int i = si.first; i <= si.last; ++i) {
                s.rel_sed_conc(i, j, m) = 1.0;
                s.rel_sed_vel(i, j, m) = 1.0;
            }
    // These river flags start off and are switched on only by the section values checked below.
    s.longitudinal_diffusion(r) = 0;
    s.transverse_flow(r) = 0;
    s.transverse_diffusion(r) = 0;

    const std::string key = "SAT";
    HelpSources src;
    // Leaves eight values per section in si.xyz; src keeps the record lines so a bad value can be
    // reported with its line.
    read_group(rd, si, key, 8, &src);

    for (int i = si.first; i <= si.last; ++i) {
        sed_parm_record& p = s.sed_parm(i);
        p.repose_dry = si.xyz(i, 1);
        p.repose_wet = si.xyz(i, 2);
        p.ALPHAD = si.xyz(i, 3);
        p.ALPHAS = si.xyz(i, 4);
        p.sat_item5 = si.xyz(i, 5);
        p.sat_item6 = si.xyz(i, 6);
        p.long_diff = si.xyz(i, 7);
        p.trans_diff = si.xyz(i, 8);
    }

    // Steepest angle of repose, degrees (held in single precision).
    const double steepest = double{89.9f};
    // Each predicate tests the raw record row (0-based, so row[2] is ALPHAD) to pick out the line
    // that gave the offending value.
    auto bad_alphad = [](const std::vector<double>& row) { return row[2] > 1e10; };
    auto bad_alphas = [](const std::vector<double>& row) { return row[3] > 1e10; };
    auto bad_trans = [](const std::vector<double>& row) { return row[7] > 1e-10; };
    for (int i = si.first; i <= si.last; ++i) {
        sed_parm_record& p = s.sed_parm(i);
        // A zero angle or one past 89.9 degrees becomes 89.9. read_end later converts the angles
        // to radians.
        if (p.repose_dry < 1e-10 || p.repose_dry > steepest) p.repose_dry = steepest;
        if (p.repose_wet < 1e-10 || p.repose_wet > steepest) p.repose_wet = steepest;
        if (p.ALPHAD < 1e-10) p.ALPHAD = 0.25;
        if (p.ALPHAS < 1e-10) p.ALPHAS = 1.0;
        if (p.ALPHAD > 1e10)
            fatal(message("improper value for ALPHAD, at record: ", key, ", line: "),
                  src.line_of(i, si.first, bad_alphad));
        if (p.ALPHAS > 1e10)
            fatal(message("improper value for ALPHAS, at record: ", key, ", line: "),
                  src.line_of(i, si.first, bad_alphas));
        // sat_item5 is clamped to [1e-10, 1e10].
        p.sat_item5 = std::min(1e10, std::max(1e-10, p.sat_item5));
        // Any section with positive transverse diffusion in a river of more than one tube sets
        // both flags, then stops the run at that line.
        if (p.trans_diff > 1e-10 && s.nstube(r) > 1) {
            s.transverse_diffusion(r) = 1;
            s.transverse_flow(r) = 1;
            fatal(message("transverse flow and transport is not presently functioning, line: "),
                  src.line_of(i, si.first, bad_trans));
        }
        // One section with longitudinal diffusion is enough to turn it on for the whole river.
        if (p.long_diff > 1e-10) s.longitudinal_diffusion(r) = 1;
    }

    for (int i = si.first; i <= si.last; ++i) {
        const sed_parm_record& p = s.sed_parm(i);
        // The echo follows the defaults and clamps, so it shows the values in effect.
        units().write_line(rd.unit_echo(),
                           fio::format("(40x,i3,100f14.3)", i, p.repose_dry, p.repose_wet,
                                       p.ALPHAD, p.ALPHAS, p.sat_item5, p.sat_item6, p.long_diff,
                                       p.trans_diff));
    }
}

}  // namespace zephra
