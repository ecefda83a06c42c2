#include "model/water_properties.hpp"

#include "model/model_state.hpp"

namespace zephra {

// The coefficients are single-precision values widened to double, as the
// model has always used them.
WaterPropertyValues water_property_values(double temperature, bool si_units, double grav) {
    const double tc = si_units ? temperature
                               : (temperature - double{32.0f}) * double{5.0f} / double{9.0f};

    double nu = double{1.792e-6f} /
                ((double{0.000221f} * tc + double{0.0337f}) * tc + double{1.0f});
    if (!si_units) nu = nu * double{10.758f};

    // Pure-water density polynomial of the UNESCO 1980 equation of state.
    const double t2 = tc * tc;
    const double t3 = t2 * tc;
    const double t4 = t2 * t2;
    const double t5 = t4 * tc;
    double rho = double{999.842594f} + double{0.06793952f} * tc - double{0.00909529f} * t2 +
                 double{1.001685e-4f} * t3 - double{1.120083e-6f} * t4 +
                 double{6.536332e-9f} * t5;
    // kg/m3 to lb/ft3, then to slug/ft3.
    if (!si_units) rho = rho * double{0.06243f} / grav;

    return {rho, nu};
}

void water_properties(double temperature, bool l_si_units) {
    ModelState& s = state();
    const WaterPropertyValues w = water_property_values(temperature, l_si_units, s.grav);
    s.nu_water = w.nu;
    s.rho_water = w.rho;
}

}  // namespace zephra
